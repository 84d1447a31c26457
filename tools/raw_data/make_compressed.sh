#!/bin/sh
# The ".Z" fixture of library/raw_data/tests made once by the compress of
# ncompress (apt-get install ncompress), beside the ones the tests write
# with libarchive's compress writer:
#     tools/raw_data/make_compressed.sh
set -e
DATA="$(dirname "$0")/../../library/raw_data/tests/data"
compress -c "$DATA/qh.num" > "$DATA/qh_ncompress.Z"
