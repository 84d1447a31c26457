#!/usr/bin/python3
"""Reference of two QN5 numors added with their detector calibration and
normalised to a monitor, computed with numpy.

    tools/raw_data/make_qn5_sum_reference.py [DATA_DIR]

DATA_DIR defaults to library/raw_data/tests/data; the script reads the
counts of qn5.expected and the efficiencies of cal_qn5.expected (written
by make_numors.py) and writes qn5_sum_cal.ref: one line per cell, the
angle, the normalised sum y = f * sum_i c_i / e and its variance
f^2 * sum_i c_i / e^2, for the numor added to itself (f = 100000 / the
summed monitor of 200000).
"""
import os
import sys

import numpy as np

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DATA = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "library/raw_data/tests/data")


def values(path, key):
    with open(path) as f:
        for line in f:
            if line.startswith(key + ":"):
                return np.array([float(v) for v in line.split(":", 1)[1].split()])
    raise SystemExit(f"{path}: no {key}")


def main():
    counts = values(os.path.join(DATA, "qn5.expected"), "counts")
    effic = values(os.path.join(DATA, "cal_qn5.expected"), "effic").astype(np.float32)
    monitor = values(os.path.join(DATA, "qn5.expected"), "monitor")[0]
    scan = values(os.path.join(DATA, "qn5.expected"), "scan").astype(np.float32)
    numors = np.array([counts, counts])
    f = 100000.0 / (numors.shape[0] * monitor)
    y = f * (numors / effic).sum(axis=0)
    variance = f * f * (numors / effic.astype(np.float64) ** 2).sum(axis=0)
    x = scan[0] + np.arange(counts.size, dtype=np.float32) * scan[1]
    with open(os.path.join(DATA, "qn5_sum_cal.ref"), "w") as out:
        out.write("# two QN5 numors with their calibration, normalised to 100000: "
                  "x, y, variance\n")
        for xi, yi, vi in zip(x, y, variance):
            out.write(f"{xi:.6f} {yi:.6f} {vi:.6f}\n")


if __name__ == "__main__":
    main()
