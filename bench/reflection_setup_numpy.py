#!/usr/bin/python3
"""Times the set-up of a powder reflection list in numpy beside gemmi.

Usage: reflection_setup_numpy.py REPEATS OUTPUT
The unique reflections of F d -3 m (a = 25 angstrom) up to 2theta = 150
degrees at 1.54 angstrom (gemmi's make_miller_array, multiplicities from
its epsilon factors), then, vectorised in numpy, what the engine's set-up
computes for each: 2theta, the Lorentz-polarisation factor of a
Bragg-Brentano X-ray pattern, the Gaussian and Lorentzian widths and the
Thompson-Cox-Hastings width and mixing, and the order by 2theta.  Writes
"SECONDS COUNT" to OUTPUT: the median time over REPEATS runs and the number
of reflections.  Called by bench_reflection_setup in the same run.
"""
import statistics
import sys
import time

import gemmi
import numpy as np

LAMBDA, TWO_THETA_MAX = 1.54, 150.0
U, V, W, X, Y, CTHM = 0.004133, -0.007618, 0.006255, 0.018961, 0.0, 0.8


def set_up(sg, cell):
    ops = sg.operations()
    d_min = LAMBDA / (2 * np.sin(np.radians(TWO_THETA_MAX / 2)))
    hkl = gemmi.make_miller_array(cell, sg, d_min, 0.0, True)
    eps = ops.epsilon_factor_without_centering_array(hkl)
    centric = ops.centric_flag_array(hkl)
    mult = len(ops.sym_ops) // eps * np.where(centric, 1, 2)
    d = cell.calculate_d_array(hkl)
    sin_t = LAMBDA / (2 * d)
    keep = sin_t < 1
    sin_t, mult = sin_t[keep], mult[keep]
    theta = np.arcsin(sin_t)
    two_theta = np.degrees(2 * theta)
    cos_t, tan_t = np.cos(theta), np.tan(theta)
    c2 = (1 - 2 * sin_t**2)**2
    lp = (1 + CTHM * c2) / (2 * sin_t**2 * cos_t)
    hg = np.sqrt(np.maximum(U * tan_t**2 + V * tan_t + W, 0))
    hl = X * tan_t + Y / cos_t
    h = (hg**5 + 2.69269 * hg**4 * hl + 2.42843 * hg**3 * hl**2 + 4.47163 * hg**2 * hl**3 +
         0.07842 * hg * hl**4 + hl**5)**0.2
    q = hl / h
    eta = 1.36603 * q - 0.47719 * q**2 + 0.11116 * q**3
    order = np.argsort(two_theta, kind="stable")
    return two_theta[order], mult[order], lp[order], h[order], eta[order]


def main():
    repeats, output = int(sys.argv[1]), sys.argv[2]
    sg = gemmi.SpaceGroup("F d -3 m")
    cell = gemmi.UnitCell(25.0, 25.0, 25.0, 90.0, 90.0, 90.0)
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        two_theta, *_ = set_up(sg, cell)
        times.append(time.perf_counter() - start)
    with open(output, "w") as f:
        f.write("%.9g %d\n" % (statistics.median(times), len(two_theta)))


if __name__ == "__main__":
    main()
