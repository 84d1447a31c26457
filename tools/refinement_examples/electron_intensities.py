#!/usr/bin/python3
"""|F|^2 of the NaCl phase of the constant-wavelength runs for electrons,
evaluated with numpy, as a reference for the intensities that a Job 4 run
lists (refinement/console/tests/test_cw_runs.cpp).

The electron scattering factor of each atom is the Mott-Bethe one,
    fe(s) = 0.023934 (Z - fx(s)) / s^2,   s = sin(theta)/lambda = 1/(2d),
from the X-ray factor fx(s) = sum_i a_i exp(-b_i s^2) + c with the
coefficients the run lists for NA and CL (International Tables C,
6.1.1.4); no dispersion terms for electrons.  The structure factor sums
the whole F-centred cell,
    F(h) = sum_j fe_j(s) exp(-B_j s^2) exp(2 pi i h.r_j),
Na at 0 0 0 and Cl at 1/2 1/2 1/2 with their centring translations, for the
cubic cell a = 5.6402 A and B(Na) = 0.64, B(Cl) = 0.82 A^2.

Usage:
  tools/refinement_examples/electron_intensities.py \\
      refinement/console/tests/data/nacl_electron_reference.txt
"""
import sys

import numpy as np

COEFFICIENTS = {  # a1 b1 a2 b2 a3 b3 a4 b4 c, Z
    "NA": ([4.7626, 3.2850, 3.1736, 8.8422, 1.2674, 0.3136, 1.1128, 129.4240, 0.6760], 11),
    "CL": ([11.4604, 0.0104, 7.1964, 1.1662, 6.2556, 18.5194, 1.6455, 47.7784, -9.5574], 17),
}
ATOMS = [("NA", (0.0, 0.0, 0.0), 0.64), ("CL", (0.5, 0.5, 0.5), 0.82)]
CENTRING = np.array([(0, 0, 0), (0, 0.5, 0.5), (0.5, 0, 0.5), (0.5, 0.5, 0)])
A_CELL = 5.6402
REFLECTIONS = [(1, 1, 1), (2, 0, 0), (2, 2, 0), (3, 1, 1), (2, 2, 2), (4, 0, 0), (3, 3, 1),
               (4, 2, 0), (4, 2, 2), (4, 4, 0)]


def electron_factor(species, s2):
    c, z = COEFFICIENTS[species]
    fx = sum(c[2 * i] * np.exp(-c[2 * i + 1] * s2) for i in range(4)) + c[8]
    return 0.023934 * (z - fx) / s2


def structure_factor(h):
    h = np.array(h, dtype=np.float64)
    s2 = np.dot(h, h) / (4.0 * A_CELL * A_CELL)
    f = 0.0j
    for species, r, b in ATOMS:
        phases = np.exp(2j * np.pi * ((CENTRING + np.array(r)) @ h))
        f += electron_factor(species, s2) * np.exp(-b * s2) * phases.sum()
    return f


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    with open(sys.argv[1], "w") as out:
        out.write("# |F|^2 of NaCl for electrons (Mott-Bethe), by\n")
        out.write("# tools/refinement_examples/electron_intensities.py (numpy)\n")
        for h in REFLECTIONS:
            out.write("%d %d %d %.8g\n" % (*h, abs(structure_factor(h)) ** 2))


if __name__ == "__main__":
    main()
