#!/usr/bin/python3
"""Simulated single-crystal neutron data sets for whole refinement runs.

A P 21/c structure (Fe with anisotropic displacements, O and C isotropic)
is summed directly with numpy over the four operators of the group
(x,y,z; -x,y+1/2,-z+1/2; -x,-y,-z; x,-y+1/2,z+1/2), with the neutron
scattering lengths Fe 0.945, O 0.5803, C 0.6646 (1e-12 cm) and
T = exp(-B s^2) or exp(-sum_ij beta_ij h_i h_j) (off-diagonal terms twice).
Each data set is I = scale * y * F^2 (+ the lambda/2 harmonic
x * y2 * F^2(2h) where it is on), with the extinction y of one model:
  1  (1 + g 0.001 lambda^3 F^2 / sin 2theta)^(-1/2)
  2  Becker-Coppens, Gaussian mosaic; 3 Lorentzian mosaic: with
     R = 2000 lambda^3 / (sin 2theta V^2), v = lambda / sin 2theta,
     a = 1.5 r / v, ym = (1 + a^2/(2 g^2))^(-1/2) or 1 / (1 + a/(1.5 g)),
     x = (2/3) R F^2 a ym, y = (1 + 2x + A x^2/(1 + B x))^(-1/2) with the
     angular coefficients of the model at c = |cos 2theta|:
     Gaussian A = 0.58 + 0.48 c + 0.24 c^2, B = 0.02 - 0.025 c;
     Lorentzian A = 0.025 + 0.285 c, B = 0.15 - 0.2 (0.75 - c)^2 (c > 0)
  4  (1 + 1e-3 lambda^3 F^2 d^2 / sin 2theta * sum e_i t_i)^(-1/2),
     t = (h^2, k^2, l^2, hk, hl, kl)
and Gaussian noise of a fixed seed, sigma = sqrt(4 + (0.02 I)^2).  The
agreement factors of the written observations against the generating
intensities (RF2, RF2w, RF, chi^2 = sum w D^2 / N with w = 1/sigma^2 as the
file gives sigma to two decimals) are written beside them.

Run from the source root: tools/observed_data/make_sxtal_run.py
Writes refinement/console/tests/data/sxtal/<case>.int and truth.txt:
  case NAME MODEL HARMONIC
  value NAME GENERATING_VALUE
  agreement RF2 RF2w RF CHI2
"""
import math
import os

import numpy as np

# The cell of the structure-factor references and its metric.
from make_sxtal_reference import VOLUME, stl2

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "refinement", "console", "tests", "data", "sxtal")

LAMBDA = 1.2
B_LEN = {"Fe": 0.945, "O": 0.5803, "C": 0.6646}
# label, type, x, y, z, Biso, betas (None: isotropic)
ATOMS = [
    ("Fe1", "Fe", 0.1234, 0.2311, 0.3412, 0.0, (0.004, 0.003, 0.0025, 0.0004, 0.0008, -0.0003)),
    ("O1", "O", 0.4321, 0.1111, 0.2222, 0.6, None),
    ("C1", "C", 0.7000, 0.3300, 0.0500, 1.1, None),
]
OPS = [(np.diag([1, 1, 1]), np.array([0, 0, 0])),
       (np.diag([-1, 1, -1]), np.array([0, 0.5, 0.5])),
       (np.diag([-1, -1, -1]), np.array([0, 0, 0])),
       (np.diag([1, -1, 1]), np.array([0, 0.5, 0.5]))]
SCALE = 30.0
CASES = [
    # name, model, harmonic fraction, Ext1..Ext6
    ("shelx", 1, 0.0, [3.0, 0, 0, 0, 0, 0]),
    ("gauss", 2, 0.0, [0.5, 0.4, 0, 0, 0, 0]),
    ("lorentz", 3, 0.0, [0.5, 0.4, 0, 0, 0, 0]),
    ("aniso", 4, 0.0, [0.30, 0.20, 0.15, 0.02, 0.03, 0.01]),
    ("half", 1, 0.08, [3.0, 0, 0, 0, 0, 0]),
]


def f2(h):
    h = np.asarray(h, dtype=float)
    s2 = stl2(h)
    F = 0j
    for _, typ, x, y, z, biso, beta in ATOMS:
        r = np.array([x, y, z])
        for R, t in OPS:
            hr = R.T @ h  # h . (R r) = (R^T h) . r
            if beta is None:
                T = math.exp(-biso * s2)
            else:
                b11, b22, b33, b12, b13, b23 = beta
                B = np.array([[b11, b12, b13], [b12, b22, b23], [b13, b23, b33]])
                T = math.exp(-float(hr @ B @ hr))
            F += B_LEN[typ] * T * np.exp(2j * math.pi * (float(hr @ r) + float(h @ t)))
    return abs(F) ** 2


def absent(h):
    hh, kk, ll = h
    return (kk == 0 and ll % 2 != 0) or (hh == 0 and ll == 0 and kk % 2 != 0)


def extinction(model, lam, F2, h, e):
    s2 = stl2(h)
    sin_t = lam * math.sqrt(s2)
    sin_2t = math.sin(2.0 * math.asin(sin_t))
    if model == 1:
        return (1.0 + e[0] * 0.001 * lam ** 3 * F2 / sin_2t) ** -0.5
    if model == 4:
        hh, kk, ll = h
        t = np.array([hh * hh, kk * kk, ll * ll, hh * kk, hh * ll, kk * ll], dtype=float)
        return (1.0 + 1e-3 * lam ** 3 * F2 / (4.0 * s2) / sin_2t * float(np.dot(e, t))) ** -0.5
    c = math.sqrt(abs(1.0 - sin_2t * sin_2t))
    if model == 2:
        A, B = 0.58 + 0.48 * c + 0.24 * c * c, 0.02 - 0.025 * c
    else:
        A = 0.025 + 0.285 * c
        B = 0.15 - 0.2 * (0.75 - c) ** 2 if c > 0 else -0.45 * c
    R = 2000.0 * lam ** 3 / (sin_2t * VOLUME ** 2)
    a = 1.5 * e[0] / (lam / sin_2t)
    g = e[1]
    ym = (1.0 + a * a / (2.0 * g * g)) ** -0.5 if model == 2 else 1.0 / (1.0 + a / (1.5 * g))
    x = (2.0 / 3.0) * R * F2 * a * ym
    return (1.0 + 2.0 * x + A * x * x / (1.0 + B * x)) ** -0.5


def reflections(h_max=6, k_max=8, l_max=10, s_max=0.42):
    """The unique reflections present in P 21/c up to sin(theta)/lambda s_max."""
    out = []
    for h in range(0, h_max + 1):
        for k in range(0, k_max + 1):
            for l in range(-l_max, l_max + 1):
                if h == 0 and (k < 0 or (k == 0 and l <= 0)):
                    continue
                hkl = (h, k, l)
                if absent(hkl) or math.sqrt(stl2(hkl)) > s_max:
                    continue
                out.append(hkl)
    return out


def agreement(fo, sigma, fc):
    """RF2, RF2w, RF and chi^2 of observations fo (sigma) against fc."""
    fo, sg, fc = np.array(fo), np.array(sigma), np.array(fc)
    w = 1.0 / sg ** 2
    d = fo - fc
    rf2 = 100 * np.sum(np.abs(d)) / np.sum(fo)
    rf2w = 100 * math.sqrt(np.sum(w * d * d) / np.sum(w * fo * fo))
    rf = 100 * np.sum(np.abs(np.sqrt(fo) - np.sqrt(fc))) / np.sum(np.sqrt(fo))
    chi2 = np.sum(w * d * d) / len(fo)
    return rf2, rf2w, rf, chi2


def main():
    os.makedirs(OUT, exist_ok=True)
    rng = np.random.RandomState(20261227)
    truth = []
    for name, model, half, e in CASES:
        e = np.array(e, dtype=float)
        rows = []
        for h in reflections():
            F2 = f2(h)
            I = SCALE * extinction(model, LAMBDA, F2, h, e) * F2
            twice = tuple(2 * x for x in h)
            if half > 0.0 and not absent(twice):
                F22 = f2(twice)
                I += SCALE * half * extinction(model, 0.5 * LAMBDA, F22, twice, e) * F22
            sigma = math.sqrt(4.0 + (0.02 * I) ** 2)
            fo = I + sigma * rng.standard_normal()
            if fo < 3.0 * sigma:
                continue
            rows.append((h, round(fo, 2), round(sigma, 2), I))
        ext_kind = {2: 1, 3: 2}.get(model, 0)
        lines = ["Simulated single-crystal neutron data: %s" % name,
                 "(3i4,2f12.2,i5,3f8.4)",
                 "  %.4f   0   0   0.0000   0.0000   0   %d   0" % (LAMBDA, ext_kind)]
        for h, fo, sigma, _ in rows:
            lines.append("%4d%4d%4d%12.2f%12.2f%5d%8.4f%8.4f%8.4f" % (h + (fo, sigma, 1, 0, 0, 0)))
        with open(os.path.join(OUT, name + ".int"), "w") as f:
            f.write("\n".join(lines) + "\n")
        rf2, rf2w, rf, chi2 = agreement([r[1] for r in rows], [r[2] for r in rows],
                                         [r[3] for r in rows])
        truth.append("case %s %d %.4f %d" % (name, model, half, len(rows)))
        truth.append("value Scale1 %.6f" % SCALE)
        for i in range({1: 1, 2: 2, 3: 2, 4: 6}[model]):
            truth.append("value Ext%d %.6f" % (i + 1, e[i]))
        if half > 0:
            truth.append("value x-Lambda/2 %.6f" % half)
        truth.append("agreement %.6f %.6f %.6f %.6f" % (rf2, rf2w, rf, chi2))
    with open(os.path.join(OUT, "truth.txt"), "w") as f:
        f.write("\n".join(truth) + "\n")


if __name__ == "__main__":
    main()
