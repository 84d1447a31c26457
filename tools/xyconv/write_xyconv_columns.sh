#!/bin/sh
# Cross-reads data files with xyconv (Debian package libxy-bin, an
# independent reader of the vendor formats) and writes the x and y columns
# it finds in <dir>/xyconv/<file>.xy, for tests that compare their readers
# with these columns (the tests never run xyconv).
#
#   tools/xyconv/write_xyconv_columns.sh <dir> <file>:<xyconv type> ...
set -e
cd "$1"
shift
mkdir -p xyconv
for pair in "$@"; do
  file=${pair%%:*}
  type=${pair##*:}
  {
    echo "# xyconv $(xyconv -v 2>&1 | head -1) -s -t $type $file"
    # Rows without an x (nan) are header lines that the generic CSV reader
    # takes for data.
    xyconv -s -t "$type" "$file" - | grep -v -e '^#' -e '^nan'
  } > "xyconv/$file.xy"
done
