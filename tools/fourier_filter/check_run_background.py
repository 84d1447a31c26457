#!/usr/bin/python3
"""What numpy's low-pass filter would still add to the background of a run
with Fourier-filtered background (kind -2), read from its profile file.

After every cycle the run adds to its background BK twice the filtered
residual Y - YC - BK (YC without background); a converged run stands at a
fixed point, where the filter of its final residual gives (nearly) nothing.
The filter is the one of make_filter_reference.py (numpy's real FFT of the
residual, zero-padded to half the smallest power of two m not below
int(2 n + 2 window), the weights w_k = max(0, 1 - k^2 (window/m)^2)).

Usage: check_run_background.py PRF WINDOW OUT
writes to OUT one line "points largest mean": the number of points, and the
largest and mean absolute value of 2 F(Y - Ycal) over them, where Ycal is
the profile file's calculated column (background included).
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_filter_reference import filtered  # noqa: E402


def columns(prf):
    lines = open(prf).read().split("\n")
    start = next(i for i, l in enumerate(lines) if l.startswith(" 2Theta"))
    rows = []
    for line in lines[start + 1:]:
        f = line.split("\t")
        if len(f) < 5 or not f[1].strip():
            break
        rows.append((float(f[1]), float(f[2])))
    return np.array(rows)


def main():
    prf, window, out = sys.argv[1], float(sys.argv[2]), sys.argv[3]
    y, ycal = columns(prf).T
    n = len(y)
    added = 2.0 * filtered(y - ycal, 2 * n, window)[:n]
    with open(out, "w") as f:
        f.write(f"{n} {np.abs(added).max():.6g} {np.abs(added).mean():.6g}\n")


if __name__ == "__main__":
    main()
