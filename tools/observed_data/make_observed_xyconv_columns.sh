#!/bin/sh
# Cross-reads the vendor fixtures of the observed-data reader tests with
# xyconv and writes the columns it finds beside them, in
# refinement/engine/observed_data/tests/data/xyconv/<fixture>.xy.  The
# tests compare the engine's readers with these columns; they never run
# xyconv.  xyconv reads no JCAMP-DX and no GSAS file.
#
# Regenerate (after apt-get install libxy-bin):
#   tools/observed_data/make_observed_xyconv_columns.sh
set -e
tools="$(cd "$(dirname "$0")/.." && pwd)"
"$tools/xyconv/write_xyconv_columns.sh" \
  "$tools/../refinement/engine/observed_data/tests/data" \
  instr9_counts.uxd:uxd instr9_theta_cps.uxd:uxd instr13_scan.csv:csv \
  instr13_scan.udf:philips_udf instr13_scan.xrdml:xrdml instr8_dmc.dat:riet7
