#!/usr/bin/python3
"""Reference single-crystal intensities with extinction, by numpy.

The squared structure factors are the cctbx values of the P 21/c structure
of the structure-factor tests (sf_reference.txt, made by
tools/structure_factors/make_sf_reference.py): X-rays without anomalous
terms and neutrons.  For each reflection the calculated intensity is

    I = scale * y(F^2) * F^2

with the extinction factor y of four models, written here from their
textbook forms in double precision:
  1  Shelx-like isotropic     y = (1 + g 0.001 lambda^3 F^2 / sin 2theta)^(-1/2)
  2  Becker-Coppens, Gaussian mosaic, and
  3  Lorentzian mosaic        x = (2/3) R F^2 a ym,  a = 1.5 r / (lambda / sin 2theta),
                              ym = (1 + a^2 / (2 g^2))^(-1/2)  or  1 / (1 + a / (1.5 g)),
                              y = (1 + 2x + A x^2 / (1 + B x))^(-1/2)
  4  Shelx-like anisotropic   y = (1 + U lambda^3 F^2 d^2 / sin 2theta * sum e_i t_i)^(-1/2),
                              t = (h^2, k^2, l^2, hk, hl, kl), U = 1e-6 X-rays, 1e-3 neutrons
The Becker-Coppens angular coefficients are polynomials in cos 2theta:
here A and B are fixed numbers per case (the engine's reader fills them),
and R is the extinction length factor 2000 lambda^3 / (sin 2theta V^2).
The derivatives dI/dg are those of the same functions by central
differences in double precision (step 1e-6 relative).

Run from the source root: tools/observed_data/make_sxtal_reference.py
Writes refinement/engine/integrated/tests/data/sxtal_reference.txt:
  case NAME MODEL JTYP LAMBDA SCALE E1 E2 E3 E4 E5 E6 A B
  refl H K L F2 I dI/dE1 dI/dE2 ... dI/dE6
"""
import math
import os

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
SF = os.path.join(ROOT, "refinement", "engine", "structure_factors", "tests", "data",
                  "sf_reference.txt")
OUT = os.path.join(ROOT, "refinement", "engine", "integrated", "tests", "data",
                   "sxtal_reference.txt")

CELL = (7.2, 9.1, 10.3, 90.0, 104.5, 90.0)


def reciprocal_metric(cell):
    a, b, c, al, be, ga = cell
    al, be, ga = (math.radians(x) for x in (al, be, ga))
    G = np.array([[a * a, a * b * math.cos(ga), a * c * math.cos(be)],
                  [a * b * math.cos(ga), b * b, b * c * math.cos(al)],
                  [a * c * math.cos(be), b * c * math.cos(al), c * c]])
    return np.linalg.inv(G), math.sqrt(np.linalg.det(G))


GSTAR, VOLUME = reciprocal_metric(CELL)


def stl2(h):
    h = np.array(h, dtype=float)
    return 0.25 * h @ GSTAR @ h


def extinction(model, jtyp, lam, f2, h, e, A, B):
    s2 = stl2(h)
    sin_t = lam * math.sqrt(s2)
    sin_2t = math.sin(2.0 * math.asin(sin_t))
    if model == 1:
        return (1.0 + e[0] * 0.001 * lam ** 3 * f2 / sin_2t) ** -0.5
    if model == 4:
        unit = 1e-6 if jtyp == 0 else 1e-3
        hh, kk, ll = h
        t = np.array([hh * hh, kk * kk, ll * ll, hh * kk, hh * ll, kk * ll], dtype=float)
        d2 = 1.0 / (4.0 * s2)
        return (1.0 + unit * lam ** 3 * f2 * d2 / sin_2t * float(np.dot(e[:6], t))) ** -0.5
    R = 2000.0 * lam ** 3 / (sin_2t * VOLUME ** 2)
    v = lam / sin_2t
    a = 1.5 * e[0] / v
    g = e[1]
    ym = (1.0 + a * a / (2.0 * g * g)) ** -0.5 if model == 2 else 1.0 / (1.0 + a / (1.5 * g))
    x = (2.0 / 3.0) * R * f2 * a * ym
    return (1.0 + 2.0 * x + A * x * x / (1.0 + B * x)) ** -0.5


def read_f2():
    out = {"xray": [], "neutron": []}
    phase = None
    with open(SF) as f:
        for line in f:
            w = line.split()
            if w[0] == "phase":
                phase = w[1]
            elif w[0] == "refl" and phase == "P21c":
                h = tuple(int(x) for x in w[1:4])
                out["xray"].append((h, float(w[5])))
                out["neutron"].append((h, float(w[7])))
    return out


CASES = [
    # name, model, jtyp, lambda, scale, e1..e6, A, B
    ("shelx_xray", 1, 0, 0.71073, 2.5, [0.8, 0, 0, 0, 0, 0], 0.0, 0.0),
    ("shelx_neutron", 1, 1, 1.2, 40.0, [6.0, 0, 0, 0, 0, 0], 0.0, 0.0),
    ("bc_gauss", 2, 1, 1.2, 40.0, [0.3, 0.8, 0, 0, 0, 0], 0.58, 0.48),
    ("bc_lorentz", 3, 1, 1.2, 40.0, [0.3, 0.8, 0, 0, 0, 0], 0.025, 0.30),
    ("aniso_xray", 4, 0, 0.71073, 2.5, [900.0, 500.0, 400.0, 30.0, 50.0, 20.0], 0.0, 0.0),
    ("aniso_neutron", 4, 1, 1.2, 40.0, [0.9, 0.5, 0.4, 0.03, 0.05, 0.02], 0.0, 0.0),
]


def main():
    f2s = read_f2()
    lines = []
    for name, model, jtyp, lam, scale, e, A, B in CASES:
        e = np.array(e, dtype=float)
        lines.append("case %s %d %d %.6f %.6f %s %.6f %.6f" %
                     (name, model, jtyp, lam, scale, " ".join("%.6f" % x for x in e), A, B))
        count = 0
        for h, f2 in f2s["xray" if jtyp == 0 else "neutron"]:
            if f2 < 1.0 or lam * math.sqrt(stl2(h)) > 0.95:
                continue
            count += 1
            if count % 20 != 0:
                continue
            I = scale * extinction(model, jtyp, lam, f2, h, e, A, B) * f2
            d = []
            for i in range(6):
                step = 1e-6 * max(abs(e[i]), 1e-3)
                ep, em = e.copy(), e.copy()
                ep[i] += step
                em[i] -= step
                d.append(scale * f2 * (extinction(model, jtyp, lam, f2, h, ep, A, B) -
                                       extinction(model, jtyp, lam, f2, h, em, A, B)) / (2 * step))
            lines.append("refl %d %d %d %.9g %.9g %s" %
                         (h[0], h[1], h[2], f2, I, " ".join("%.9g" % x for x in d)))
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
