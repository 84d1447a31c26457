#!/usr/bin/python3
"""Times numpy's evaluation of the time-of-flight profile 9 (back-to-back
exponentials convoluted with the pseudo-Voigt, btb_pv of
tools/refinement_examples/make_tof_examples.py) on the reflections of
bench_tof_cycle at every point of their windows, summed into the pattern.

Usage: tof_profile_numpy.py REFLECTIONS POINTS REPEATS OUTPUT
REFLECTIONS: "T alpha beta H eta weight first last" lines (first, last the
0-based indices of the window's points); POINTS: the times, one a line.
Writes "SECONDS POINTS SUM CPU_SECONDS" to OUTPUT: the median time of one
pass in REPEATS passes.
"""
import os
import statistics
import sys
import time

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools",
                                "refinement_examples"))
from make_tof_examples import btb_pv  # noqa: E402


def one_pass(refl, t):
    y = np.zeros_like(t)
    for T, alpha, beta, H, eta, weight, first, last in refl:
        a, b = int(first), int(last) + 1
        y[a:b] += weight * btb_pv(t[a:b] - T, alpha, beta, H, eta)
    return y


def main():
    refl = np.loadtxt(sys.argv[1], ndmin=2)
    t = np.loadtxt(sys.argv[2])
    repeats = int(sys.argv[3])
    times, cpu = [], []
    for _ in range(repeats):
        c0, w0 = time.process_time(), time.perf_counter()
        y = one_pass(refl, t)
        times.append(time.perf_counter() - w0)
        cpu.append(time.process_time() - c0)
    with open(sys.argv[4], "w") as f:
        f.write("%.9g %d %.9g %.9g\n" % (statistics.median(times), len(t), float(y.sum()),
                                          statistics.median(cpu)))


if __name__ == "__main__":
    main()
