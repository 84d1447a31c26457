#!/usr/bin/python3
"""Simulated polarised-neutron flipping ratios for whole refinement runs.

A ferromagnet in P 21/c: an "MPOL" iron whose spin density has the
spherical form factor C0 <j0>(s) of Fe3+ (the analytic <j0> coefficients
A a B b C c D = 0.3972 13.2442 0.6295 4.9034 -0.0314 0.3496 0.0044 of the
magnetic form-factor tables, s = sin(theta)/lambda), times 0.2696 (1e-12 cm
per Bohr magneton), and oxygen.  With the nuclear structure factor FN (Fe
0.945, O 0.5803) and the magnetic FM, both summed with numpy over the four
operators, the beam polarisations P+ 0.95 and P- 0.92 and q2 = sin^2(alpha)
of each reflection:
    I+- = |FN|^2 + q2 |FM|^2 +- 2 P+- q2 Re(FN FM*)      (no extinction)
and, with the isotropic Shelx-like extinction y(I) = (1 + g 0.001 lambda^3 I /
sin 2theta)^(-1/2) of the intensity of each of the three terms, their
structure factors summed over the two operators that the control file lists
(the centre of symmetry at the origin left out: FN/2 and FM/2, as the
engine sums them; the ratio without extinction is the same either way),
    N1,2 = |FN|^2 + q2^2 |FM|^2 +- 2 q2 Re(FN FM*),  S = q2 (1 - q2) |FM|^2,
    y1,2 = y(N1,2 + S) (= y(|FN|^2 + q2 |FM|^2 +- 2 q2 Re(FN FM*))),  y3 = y(S),
    I+ = (1+P+)/2 y1 N1 + (1-P+)/2 y2 N2 + y3 S,
    I- = (1-P-)/2 y1 N1 + (1+P-)/2 y2 N2 + y3 S;
R = I+/I-.  The reflections of scale code 2 have FM times 0.8.  Noise of a
fixed seed, sigma = 0.004 R.

Run from the source root: tools/observed_data/make_flipping_run.py
Writes refinement/console/tests/data/sxtal/flip_<case>.int (the
integrated-intensity layout for flipping ratios), flip_truth.txt:
  case NAME EXT_MODEL 0 COUNT
  value NAME GENERATING_VALUE
  agreement RFLIP RFLIPW R1FLIP R1FLIPW CHI2   (against the generating R)
and flip_structure_factors.txt, the structure factors of the reflections
of the first case, FM of code 2 times its scale:
  refl h k l Re(FN) Im(FN) Re(FM) Im(FM)
"""
import math
import os

import numpy as np

from make_sxtal_run import absent, reflections, stl2  # the same cell and group

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "refinement", "console", "tests", "data", "sxtal")

LAMBDA = 0.84
P_PLUS, P_MINUS = 0.95, 0.92
J0_FE3 = (0.3972, 13.2442, 0.6295, 4.9034, -0.0314, 0.3496, 0.0044)
C0 = 2.2
SCALE2 = 0.8
ATOMS = [("Fe", 0.945, True, 0.1234, 0.2311, 0.3412, 0.4),
         ("O", 0.5803, False, 0.4321, 0.1111, 0.2222, 0.6)]
OPS = [(np.diag([1, 1, 1]), np.array([0, 0, 0])),
       (np.diag([-1, 1, -1]), np.array([0, 0.5, 0.5])),
       (np.diag([-1, -1, -1]), np.array([0, 0, 0])),
       (np.diag([1, -1, 1]), np.array([0, 0.5, 0.5]))]
ICENT = 2  # the centre of symmetry of P 21/c
CASES = [("plain", 0, 0.0), ("shelx", 1, 1600.0)]


def j0(s2):
    A, a, B, b, C, c, D = J0_FE3
    return A * math.exp(-a * s2) + B * math.exp(-b * s2) + C * math.exp(-c * s2) + D


def structure_factors(h):
    h = np.asarray(h, dtype=float)
    s2 = stl2(h)
    FN, FM = 0j, 0j
    for _, b, magnetic, x, y, z, biso in ATOMS:
        r = np.array([x, y, z])
        T = math.exp(-biso * s2)
        for R, t in OPS:
            e = np.exp(2j * math.pi * (float((R.T @ h) @ r) + float(h @ t)))
            FN += b * T * e
            if magnetic:
                FM += 0.2696 * C0 * j0(s2) * T * e
    return FN, FM


def ratio(FN, FM, q2, h, g):
    FN, FM = FN / ICENT, FM / ICENT
    n2, m2 = abs(FN) ** 2, abs(FM) ** 2
    X = (FN * FM.conjugate()).real
    if g == 0.0:
        return (n2 + q2 * m2 + 2 * P_PLUS * q2 * X) / (n2 + q2 * m2 - 2 * P_MINUS * q2 * X)
    sl2 = stl2(h) * LAMBDA ** 2
    sin_2t = 2.0 * math.sqrt(sl2 * (1.0 - sl2))

    def y(I):
        return (1.0 + g * 0.001 * LAMBDA ** 3 * I / sin_2t) ** -0.5

    N1 = n2 + q2 * q2 * m2 + 2 * q2 * X
    N2 = n2 + q2 * q2 * m2 - 2 * q2 * X
    S = q2 * (1 - q2) * m2
    y1, y2, y3 = y(N1 + S), y(N2 + S), y(S)
    Ip = 0.5 * (1 + P_PLUS) * y1 * N1 + 0.5 * (1 - P_PLUS) * y2 * N2 + y3 * S
    Im = 0.5 * (1 - P_MINUS) * y1 * N1 + 0.5 * (1 + P_MINUS) * y2 * N2 + y3 * S
    return Ip / Im


def main():
    os.makedirs(OUT, exist_ok=True)
    rng = np.random.RandomState(4711)
    truth = []
    factors = []
    for name, model, g in CASES:
        rows = []
        for hkl in reflections(4, 5, 6, 0.35):
            FN, FM = structure_factors(hkl)
            if abs(FN) ** 2 < 0.5:
                continue
            code = 2 if sum(hkl) % 3 == 0 else 1
            if code == 2:
                FM *= SCALE2
            if not truth:
                factors.append("refl %d %d %d %.6f %.6f %.6f %.6f" %
                               (hkl + (FN.real, FN.imag, FM.real, FM.imag)))
            q2 = round(float(rng.uniform(0.3, 1.0)), 4)
            R = ratio(FN, FM, q2, hkl, g)
            sigma = 0.004 * R
            fo = R + sigma * rng.standard_normal()
            rows.append((hkl, round(fo, 5), round(sigma, 5), code, q2, R))
        lines = ["Simulated flipping ratios: %s" % name,
                 "(3i4,2f10.5,i4,5f8.4)",
                 "  %.4f   2   0   %.4f   %.4f   0   0   0" % (LAMBDA, P_PLUS, P_MINUS)]
        for h, fo, sigma, code, q2, _ in rows:
            lines.append("%4d%4d%4d%10.5f%10.5f%4d%8.4f%8.4f%8.4f%8.4f%8.4f" %
                         (h + (fo, sigma, code, q2, 0, 0, 0, 0)))
        with open(os.path.join(OUT, "flip_%s.int" % name), "w") as f:
            f.write("\n".join(lines) + "\n")
        fo = np.array([r[1] for r in rows])
        sg = np.array([r[2] for r in rows])
        fc = np.array([r[5] for r in rows])
        w = 1.0 / sg ** 2
        d = fo - fc
        rflip = 100 * np.sum(np.abs(d)) / max(1.0, np.sum(fo))
        rflipw = 100 * math.sqrt(np.sum(w * d * d) / max(1.0, np.sum((fo / sg) ** 2)))
        r1 = 100 * np.sum(np.abs(d)) / np.sum(np.abs(fo - 1.0))
        r1w = 100 * math.sqrt(np.sum(w * d * d) / np.sum(w * (fo - 1.0) ** 2))
        chi2 = np.sum(w * d * d) / len(rows)
        truth.append("case %s %d 0.0000 %d" % (name, model, len(rows)))
        truth.append("value FF1_Fe3a %.6f" % C0)
        truth.append("value Scale2 %.6f" % SCALE2)
        if model:
            truth.append("value Ext1 %.6f" % g)
        truth.append("agreement %.6f %.6f %.6f %.6f %.6f" % (rflip, rflipw, r1, r1w, chi2))
    with open(os.path.join(OUT, "flip_truth.txt"), "w") as f:
        f.write("\n".join(truth) + "\n")
    with open(os.path.join(OUT, "flip_structure_factors.txt"), "w") as f:
        f.write("\n".join(factors) + "\n")


if __name__ == "__main__":
    main()
