#!/usr/bin/python3
"""Reference anomalous differences by numpy, for the tests of the
anomalous-difference patterns.

Run from the repository root:
    /usr/bin/python3 tools/anomalous/make_anomalous_reference.py

Two patterns of one sample (a resonant one of 300 points and the reference
of 250, at other wavelengths, zeros and polarisations) are made from two
Gaussian peaks on a background; the file
refinement/engine/results/tests/data/anomalous_reference.txt holds
  "pattern zero lambda rpolarz npts" and npts lines "2theta y yc bk" for each,
then "count start step" and count lines "dobs dcal": the net observed and
calculated intensities corrected by (1 - R + R cos^2 2t)/(2 sin^2 t cos t),
the resonant ones scaled to the reference's calculated sum, both put on the
common grid of 2 sin(t)/lambda by numpy.interp, and their differences.
"""
import numpy as np

rng = np.random.default_rng(7)


def pattern(n, x0, x1, lam, zero, rpol, strength):
    tt = np.linspace(x0, x1, n).astype(np.float32)
    bk = (50.0 + 0.2 * tt).astype(np.float32)
    d = np.array([3.2, 1.9])
    peaks = 2 * np.degrees(np.arcsin(lam / (2 * d)))
    yc = sum(a * np.exp(-0.5 * ((tt - c) / 0.15) ** 2) for a, c in zip(strength, peaks))
    yc = yc.astype(np.float32)
    y = (yc + bk + rng.normal(0, 3, n)).astype(np.float32)
    return dict(tt=tt, y=y, yc=yc, bk=bk, lam=lam, zero=zero, rpol=rpol)


def corrected(p):
    t = np.radians((p["tt"].astype(float) - p["zero"]) / 2)
    L = (1 - p["rpol"] + p["rpol"] * np.cos(2 * t) ** 2) / (2 * np.sin(t) ** 2 * np.cos(t))
    return 2 * np.sin(t) / p["lam"], (p["y"] - p["bk"]) / L, p["yc"] / L


P = pattern(300, 10.0, 70.0, 1.5406, 0.02, 0.1, [900.0, 400.0])
Q = pattern(250, 12.0, 80.0, 1.7000, -0.01, 0.0, [1000.0, 300.0])
xp, op, cp = corrected(P)
xq, oq, cq = corrected(Q)
s = cq.sum() / cp.sum()
op, cp = op * s, cp * s
start, end = max(xp[0], xq[0]), min(xp[-1], xq[-1])
count = max(len(xp), len(xq))
step = (end - start) / (count - 1)
g = start + step * np.arange(count)
dobs = np.interp(g, xp, op) - np.interp(g, xq, oq)
dcal = np.interp(g, xp, cp) - np.interp(g, xq, cq)
with open("refinement/engine/results/tests/data/anomalous_reference.txt", "w") as f:
    for k, p in ((1, P), (2, Q)):
        f.write(f"{k} {p['zero']} {p['lam']} {p['rpol']} {len(p['tt'])}\n")
        for a, b, c, d in zip(p["tt"], p["y"], p["yc"], p["bk"]):
            f.write(f"{float(a):.9g} {float(b):.9g} {float(c):.9g} {float(d):.9g}\n")
    f.write(f"{count} {start:.9g} {step:.9g}\n")
    for a, b in zip(dobs, dcal):
        f.write(f"{a:.9g} {b:.9g}\n")
