#!/bin/sh
# Cross-reads the vendor and three-line-header fixtures of the powder-data
# tests with xyconv and writes the columns it finds beside them, in
# tests/data/powder/xyconv/<fixture>.xy.  The tests compare the library's
# readers with these columns; they never run xyconv.
#
# Regenerate (after apt-get install libxy-bin):
#   tools/reflections_patterns/make_powder_xyconv_columns.sh
set -e
tools="$(cd "$(dirname "$0")/.." && pwd)"
"$tools/xyconv/write_xyconv_columns.sh" \
  "$tools/../library/reflections_patterns/tests/data/powder" \
  socabim_counts.uxd:uxd socabim_cps.uxd:uxd scan.csv:csv scan.udf:philips_udf \
  scan.xrdml:xrdml dmc.dat:riet7
