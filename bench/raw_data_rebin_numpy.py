#!/usr/bin/python3
"""Times the numpy/scipy rebinning of tools/raw_data/make_numors.py on the
numors that bench_raw_data wrote.

Usage: raw_data_rebin_numpy.py INPUT REPEATS OUTPUT
INPUT holds int32 (kind, numors[, frames, cells]) then float32 per numor:
kind 1 (QF): monitor, base angle, counts of 9 banks of 64 cells;
kind 2 (QA7): frame angles, frame monitors, counts of each detector over
the frames.  Writes "SECONDS POINTS" to OUTPUT: the median time of one
rebinning (splines set up and read on the grid) over REPEATS runs, and the
number of grid points.  Called by bench_raw_data in the same run.
"""
import importlib.util
import os
import statistics
import sys
import time

import numpy as np

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
found = importlib.util.spec_from_file_location(
    "make_numors", os.path.join(ROOT, "tools/raw_data/make_numors.py"))
make_numors = importlib.util.module_from_spec(found)
found.loader.exec_module(make_numors)


def load(path):
    raw = np.fromfile(path, dtype=np.int32)
    kind, count = int(raw[0]), int(raw[1])
    if kind == 1:
        values = raw[2:].view(np.float32).reshape(count, 2 + 64 * 9)
        numors = [dict(monitor=float(v[0]), base=float(v[1]),
                       counts=v[2:].reshape(9, 64).T.astype(np.float64)) for v in values]
        return numors, make_numors.qf_strips, 0.125
    frames, cells = int(raw[2]), int(raw[3])
    values = raw[4:].view(np.float32).reshape(count, 2 * frames + cells * frames)
    numors = []
    for v in values:
        fp = np.zeros((3, frames))
        fp[2], fp[1] = v[:frames], v[frames:2 * frames]
        numors.append(dict(frame_params=fp, counts=v[2 * frames:].reshape(cells, frames).astype(np.float64)))
    return numors, make_numors.qa7_strips, abs(float(values[0][0]) - float(values[0][1]))


def main():
    path, repeats, output = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    numors, strips_of, step = load(path)
    times = []
    points = 0
    for _ in range(repeats):
        start = time.perf_counter()
        strips, _ = strips_of(numors, None)
        lo = min(float(min(s[0])) for s in strips)
        hi = max(float(max(s[0])) for s in strips)
        xs, _, _, _ = make_numors.rebin(strips, np.float32(lo), np.float32(hi), np.float32(step))
        times.append(time.perf_counter() - start)
        points = len(xs)
    with open(output, "w") as f:
        f.write(f"{statistics.median(times)} {points}\n")


if __name__ == "__main__":
    main()
