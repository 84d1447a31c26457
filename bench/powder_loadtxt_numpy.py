#!/usr/bin/python3
"""Times numpy.loadtxt on a pattern file written by bench_powder_data.

Usage: powder_loadtxt_numpy.py KIND FILE REPEATS OUTPUT
KIND: "free" (one head line, then ten intensities a line) or "xysigma" (the
six XYDATA lines, "!" comment lines, then x, y, sigma a line).  Writes
"SECONDS VALUES" to OUTPUT: the median time of one loadtxt over REPEATS
runs and the number of values read.  Called by bench_powder_data in the
same run, on the same file.
"""
import statistics
import sys
import time

import numpy as np


def load(kind, path):
    if kind == "free":
        return np.loadtxt(path, skiprows=1, dtype=np.float32)
    return np.loadtxt(path, skiprows=6, comments="!", dtype=np.float32)


def main():
    kind, path, repeats, output = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
    times = []
    values = 0
    for _ in range(repeats):
        start = time.perf_counter()
        a = load(kind, path)
        times.append(time.perf_counter() - start)
        values = a.size
    with open(output, "w") as f:
        f.write(f"{statistics.median(times)} {values}\n")


if __name__ == "__main__":
    main()
