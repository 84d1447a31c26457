#!/bin/sh
# Cross-reads the vendor and three-line-header fixtures of the powder-data
# tests with xyconv (Debian package libxy-bin, an independent reader of the
# same formats) and writes the x and y columns it finds beside them, in
# tests/data/powder/xyconv/<fixture>.xy.  The tests compare the library's
# readers with these columns; they never run xyconv.
#
# Regenerate (after apt-get install libxy-bin):
#   tools/reflections_patterns/make_powder_xyconv_columns.sh
set -e
cd "$(dirname "$0")/../../library/reflections_patterns/tests/data/powder"
mkdir -p xyconv
for pair in socabim_counts.uxd:uxd socabim_cps.uxd:uxd scan.csv:csv scan.udf:philips_udf \
            scan.xrdml:xrdml dmc.dat:riet7; do
  file=${pair%%:*}
  type=${pair##*:}
  {
    echo "# xyconv $(xyconv -v 2>&1 | head -1) -s -t $type $file"
    # Rows without an x (nan) are header lines that the generic CSV reader
    # takes for data.
    xyconv -s -t "$type" "$file" - | grep -v -e '^#' -e '^nan'
  } > "xyconv/$file.xy"
done
