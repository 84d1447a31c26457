#!/usr/bin/python3
"""Times numpy.loadtxt on the files of bench_dravelin_files, in the same run.

Usage: plotter_loadtxt_numpy.py KIND REPEATS OUTPUT FILE...
KIND "prf": one tabbed profile file of layout +3 (title, header, count
line, headings, then the point lines and the reflection lines): loadtxt of
the five point columns and of the reflections' position and tick.
KIND "xy": one XY file (two heading lines, then x, y and sigma a line).
KIND "dat": many free-format files (one head line, ten intensities a
line), each loaded in turn.
Writes "SECONDS VALUES" to OUTPUT: the median over REPEATS runs of one
loading of all the files, and the number of values read.
"""
import statistics
import sys
import time

import numpy as np


def load_prf(path):
    with open(path) as f:
        head = [next(f) for _ in range(2)]
    npts = int(head[1].split()[1])
    points = np.loadtxt(path, skiprows=4, max_rows=npts, delimiter="\t", dtype=np.float32)
    refl = np.loadtxt(path, skiprows=4 + npts, delimiter="\t", usecols=(0, 5), dtype=np.float32)
    return points.size + refl.size


def load_xy(path):
    return np.loadtxt(path, skiprows=2, dtype=np.float32).size


def load_dat(paths):
    return sum(np.loadtxt(p, skiprows=1, dtype=np.float32).size for p in paths)


def main():
    kind, repeats, output, files = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4:]
    times, values = [], 0
    for _ in range(repeats):
        start = time.perf_counter()
        if kind == "prf":
            values = load_prf(files[0])
        elif kind == "xy":
            values = load_xy(files[0])
        else:
            values = load_dat(files)
        times.append(time.perf_counter() - start)
    with open(output, "w") as f:
        f.write(f"{statistics.median(times)} {values}\n")


if __name__ == "__main__":
    main()
