#!/usr/bin/python3
"""Single-crystal data of the rigid-body runs, and the minimum of their cost, with numpy and scipy.

Two whole KestranoC runs of refinement/engine/rigid_bodies/tests/
test_rigid_body_run.cpp (Numpy_Sxtal_Case) refine a rigid-body phase of
P 21 21 21 (a 7.5, b 8.2, c 9.4) on neutron F^2 (lambda 1.2) written here:

  tls         one TLS group of four N atoms (Cartesian internal
              coordinates, TLS about their centre of mass), Shelx
              isotropic extinction Ext1 = 4 kept fixed (y down to 0.6);
  satellites  one standard group of the same four atoms, propagation
              vector k = (0, 0.5, 0.5): the fundamentals h and the
              satellites h + k, no extinction.

A third minimum, satellites_k, is that of the satellites' observations
with the components ky and kz of the vector refined as well (the
satellites' real indices H = h + k move with them).

The model is built here from the group parameters independently of the
engine:
    x = centre + W d,  d = Rz(phi) Ry(theta) Rz(chi) u,
W the inverse of the crystal-to-Cartesian matrix (x along a, y in the ab
plane; diagonal for this cell), u the internal position.  A TLS atom at
offset r = d - (mean of the four d) from the centre of mass gets
    U = T + A L A^T + A S + (A S)^T,  A = [[0, r3, -r2], [-r3, 0, r1], [r2, -r1, 0]],
S22 = -(S11 + S33), beta = 2 pi^2 W U W^T, and its copy under the operator
(R, t) the position R x + t and beta' = R beta R^T.  F(H) = sum of
b exp(-B s^2) exp(-H^T beta' H) exp(2 pi i H.(R x + t)) over the atoms and
the four operators, at the real indices H (H = h + k for a satellite),
b(N) = 0.936 (10^-12 cm), s^2 = (sin(theta)/lambda)^2 = |W^T H|^2 / 4.
Extinction y = (1 + Ext1 0.001 lambda^3 |F|^2 / sin(2 theta))^(-1/2); the
calculated value is Scale y |F|^2.

The observations are the calculated values at the generating parameters
with normal noise of sigma 0.03 F^2 + 0.5 (seed fixed), written with two
decimals (and never below 0).  scipy's least_squares then minimises the
engine's cost sum ((Fo - Fc) / sigma)^2 of the written numbers over the
refined parameters, from the generating values; the minimum and the
deviations sqrt(diag((J^T J)^-1)) are the reference of the runs.

For the powder run of the standard group with the same vector, |F|^2 (no
scale, no extinction) of every H = h, h + k and h - k with h, k, l in
-9..9 up to sin(theta)/lambda 0.47, keyed by 2H (integers for this k).

Writes into refinement/engine/rigid_bodies/tests/data/:
    rigid_body_sxtal_<case>.int            the observations (the engine's format)
    rigid_body_sxtal_<case>_calc.txt       h k l ivk Fc at the generating values
    rigid_body_sxtal_minimum.txt           case NAME / param NAME truth minimum sigma
    rigid_body_powder_satellites_f2.txt    2h 2k 2l |F|^2
Run from anywhere: /usr/bin/python3 tools/rigid_bodies/make_rigid_body_sxtal_runs.py
"""
import math
import os
import sys

import numpy as np
from scipy.optimize import least_squares

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_rigid_body_reference import cartesian_matrix, operator, ry, rz  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "..", "refinement", "engine", "rigid_bodies", "tests", "data")

CELL = (7.5, 8.2, 9.4, 90, 90, 90)
OPS = [operator(o) for o in ("x,y,z", "-x+1/2,-y,z+1/2", "-x,y+1/2,-z+1/2", "x+1/2,-y+1/2,-z")]
LAMBDA = 1.2
B_N = 0.936
INTERNAL = [(0.0, 0.0, 0.0), (1.45, 0.0, 0.0), (-0.4, 1.3, 0.2), (0.3, -0.6, 1.2)]
BISO = 0.3
EXT1 = 4.0
K_VECTOR = np.array([0.0, 0.5, 0.5])

# Generating values of every parameter of the cases (the names of the
# engine's listing); the refined ones of each case follow.
TRUTH = {
    "Scale1": 2.0, "X_RGB_N1": 0.21, "Y_RGB_N1": 0.33, "Z_RGB_N1": 0.41,
    "ThRGB_N1": 0.6, "PhRGB_N1": 0.9, "ChRGB_N1": 0.3,
    "T11": 0.020, "T22": 0.025, "T33": 0.018, "T12": 0.002, "T13": -0.001, "T23": 0.0015,
    "L11": 0.0020, "L22": 0.0015, "L33": 0.0025, "L12": 0.0004, "L13": -0.0003, "L23": 0.0002,
    "S11": 0.0010, "S33": -0.0004, "S12": 0.0006, "S13": -0.0005, "S23": 0.0003,
    "S21": 0.0002, "S31": -0.0007, "S32": 0.0004,
    "Ky_1": K_VECTOR[1], "Kz_1": K_VECTOR[2],
}
CASES = {
    "tls": ["Scale1", "X_RGB_N1", "Y_RGB_N1", "Z_RGB_N1", "ThRGB_N1", "PhRGB_N1", "ChRGB_N1",
            "T11", "T22", "T33", "T12", "T13", "T23", "L11", "L22", "L33", "S11", "S12"],
    "satellites": ["Scale1", "X_RGB_N1", "Y_RGB_N1", "Z_RGB_N1", "ThRGB_N1", "PhRGB_N1",
                   "ChRGB_N1"],
}
# Minima of a case's observations over more parameters: name -> (case, refined).
MORE_MINIMA = {"satellites_k": ("satellites", CASES["satellites"] + ["Ky_1", "Kz_1"])}


def reflections(with_satellites, stl_max):
    """(h, k, l, ivk) of h, k, l >= 0 without the screw axes' absences, and
    the satellites h + k of every h, k >= 0 and any l, up to stl_max."""
    W = np.linalg.inv(cartesian_matrix(*CELL))
    out = []
    for h in range(0, 10):
        for k in range(0, 10):
            for l in range(-12, 13):
                H = np.array([h, k, l], dtype=float)
                if l >= 0 and (h, k, l) != (0, 0, 0):
                    absent = ((k == 0 and l == 0 and h % 2) or (h == 0 and l == 0 and k % 2)
                              or (h == 0 and k == 0 and l % 2))
                    if not absent and np.linalg.norm(W.T @ H) / 2 <= stl_max:
                        out.append((h, k, l, 0))
                if with_satellites and np.linalg.norm(W.T @ (H + K_VECTOR)) / 2 <= stl_max:
                    out.append((h, k, l, 1))
    return out


def calculated(p, refl, tls, extinction, k_vector=K_VECTOR):
    """Scale y |F|^2 of every reflection (h, k, l, ivk) for the parameters p
    (a dict); H = h + ivk k_vector, whose components y and z are Ky_1 and
    Kz_1 of p."""
    k_vector = np.array([k_vector[0], p["Ky_1"], p["Kz_1"]])
    C = cartesian_matrix(*CELL)
    W = np.linalg.inv(C)
    centre = np.array([p["X_RGB_N1"], p["Y_RGB_N1"], p["Z_RGB_N1"]])
    M = rz(p["PhRGB_N1"]) @ ry(p["ThRGB_N1"]) @ rz(p["ChRGB_N1"])
    T = np.array([[p["T11"], p["T12"], p["T13"]], [p["T12"], p["T22"], p["T23"]],
                  [p["T13"], p["T23"], p["T33"]]])
    L = np.array([[p["L11"], p["L12"], p["L13"]], [p["L12"], p["L22"], p["L23"]],
                  [p["L13"], p["L23"], p["L33"]]])
    S = np.array([[p["S11"], p["S12"], p["S13"]], [p["S21"], -(p["S11"] + p["S33"]), p["S23"]],
                  [p["S31"], p["S32"], p["S33"]]])
    atoms = []
    offsets = [M @ np.array(u) for u in INTERNAL]
    com = sum(offsets) / len(offsets)
    for d in offsets:
        beta = np.zeros((3, 3))
        if tls:
            r = d - com
            A = np.array([[0, r[2], -r[1]], [-r[2], 0, r[0]], [r[1], -r[0], 0]])
            U = T + A @ L @ A.T + A @ S + (A @ S).T
            beta = 2 * math.pi**2 * W @ U @ W.T
        atoms.append((centre + W @ d, beta))
    out = []
    for h, k, l, ivk in refl:
        H = np.array([h, k, l], dtype=float) + ivk * k_vector
        s2 = 0.25 * float(np.sum((W.T @ H)**2))
        F = 0j
        for x, beta in atoms:
            for R, t in OPS:
                b = R @ beta @ R.T
                F += B_N * math.exp(-BISO * s2) * math.exp(-(H @ b @ H)) * \
                    np.exp(2j * math.pi * (H @ (R @ x + t)))
        F2 = abs(F)**2
        y = 1.0
        if extinction:
            sin_t = LAMBDA * math.sqrt(s2)
            sin_2t = math.sin(2 * math.asin(sin_t))
            y = (1 + EXT1 * 0.001 * LAMBDA**3 * F2 / sin_2t)**-0.5
        out.append(p["Scale1"] * y * F2)
    return np.array(out)


def write_int(path, title, refl, fo, sigma, satellites):
    with open(path, "w") as f:
        f.write(title + "\n")
        f.write("(4i4,2f12.2,i5,3f8.4)\n" if satellites else "(3i4,2f12.2,i5,3f8.4)\n")
        f.write("  1.2000   0   0   0.0000   0.0000   0   0   0\n")
        if satellites:
            f.write("   1\n   1   0.0000   0.5000   0.5000\n")
        for (h, k, l, ivk), o, s in zip(refl, fo, sigma):
            index = f"{h:4d}{k:4d}{l:4d}" + (f"{ivk:4d}" if satellites else "")
            f.write(f"{index}{o:12.2f}{s:12.2f}{1:5d}  0.0000  0.0000  0.0000\n")


def minimum(name, refined, refl, fo, sigma, tls):
    """The lines of the minimum of the cost of observations fo over the
    refined parameters, from the generating values."""
    def residuals(x):
        p = dict(TRUTH)
        p.update(zip(refined, x))
        return (fo - calculated(p, refl, tls, tls)) / sigma

    x0 = np.array([TRUTH[n] for n in refined])
    fit = least_squares(residuals, x0, method="lm", x_scale="jac", xtol=1e-14, ftol=1e-14,
                        gtol=1e-14)
    cov = np.linalg.inv(fit.jac.T @ fit.jac)
    lines = [f"case {name} {len(refl)} {2 * fit.cost:.6f}"]
    for n, t, m, s in zip(refined, x0, fit.x, np.sqrt(np.diag(cov))):
        lines.append(f"param {n} {t:.8f} {m:.10f} {s:.10f}")
    return lines


def main():
    summary = []
    observed = {}
    for seed, (case, refined) in enumerate(CASES.items(), 4111):
        tls = case == "tls"
        satellites = case == "satellites"
        refl = reflections(satellites, 0.55 if tls else 0.45)
        fc = calculated(TRUTH, refl, tls, tls)
        rng = np.random.RandomState(seed)
        sigma = np.round(0.03 * fc + 0.5, 2)
        fo = np.round(np.maximum(0.0, fc + rng.normal(0.0, 1.0, len(fc)) * sigma), 2)
        write_int(os.path.join(DATA, f"rigid_body_sxtal_{case}.int"),
                  f"Rigid-body model ({case}), numpy single-crystal intensities", refl, fo,
                  sigma, satellites)
        with open(os.path.join(DATA, f"rigid_body_sxtal_{case}_calc.txt"), "w") as f:
            for (h, k, l, ivk), c in zip(refl, fc):
                f.write(f"{h} {k} {l} {ivk} {c:.6f}\n")
        observed[case] = (refl, fo, sigma, tls)
        summary += minimum(case, refined, refl, fo, sigma, tls)
    for name, (case, refined) in MORE_MINIMA.items():
        summary += minimum(name, refined, *observed[case])
    with open(os.path.join(DATA, "rigid_body_sxtal_minimum.txt"), "w") as f:
        f.write("\n".join(summary) + "\n")

    W = np.linalg.inv(cartesian_matrix(*CELL))
    powder = sorted({(h, k, l, s) for h in range(-9, 10) for k in range(-9, 10)
                     for l in range(-9, 10) for s in (-1, 0, 1)
                     if (h, k, l) != (0, 0, 0) and
                     np.linalg.norm(W.T @ (np.array([h, k, l]) + s * K_VECTOR)) / 2 <= 0.47})
    unit = dict(TRUTH, Scale1=1.0)
    f2 = calculated(unit, powder, False, False)
    rows = {}
    for (h, k, l, s), v in zip(powder, f2):
        H2 = np.rint(2 * (np.array([h, k, l]) + s * K_VECTOR)).astype(int)
        rows[tuple(H2)] = v
    with open(os.path.join(DATA, "rigid_body_powder_satellites_f2.txt"), "w") as f:
        for H2, v in sorted(rows.items()):
            f.write(f"{H2[0]} {H2[1]} {H2[2]} {v:.6f}\n")


if __name__ == "__main__":
    main()
