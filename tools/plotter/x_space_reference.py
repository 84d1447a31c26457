#!/usr/bin/python3
"""Reference table of the plotter's x-space conversions, computed by numpy.

Each line: kind, two constants, the x value read and its image, in the
order of the points as read.  Kinds: TT2D (2theta -> d at wavelength p1),
D2TT (d -> 2theta), D2Q, D2S, S2Q and TOF2D (time of flight -> d with
dtt1 = p1, dtt2 = p2: the root of dtt2 d^2 + dtt1 d - t = 0 nearest t/dtt1,
from numpy.roots).

Usage: x_space_reference.py OUTPUT
"""
import sys

import numpy as np


def f32(v):
    return float(np.float32(v))


def main(out_name):
    rows = []
    for lam, lo, hi, step in ((1.5406, 10.0, 150.0, 0.5), (0.7093, 5.0, 60.0, 0.25)):
        tt = np.float32(np.arange(lo, hi + step / 2, step))
        d = lam / (2.0 * np.sin(np.radians(np.float64(tt)) / 2.0))
        rows += [("TT2D", lam, 0.0, f32(a), f32(b)) for a, b in zip(tt, d)]
    for lam in (1.5406,):
        d = np.float32(np.linspace(0.8, 8.8, 161))
        tt = 2.0 * np.degrees(np.arcsin(lam / (2.0 * np.float64(d))))
        rows += [("D2TT", lam, 0.0, f32(a), f32(b)) for a, b in zip(d, tt)]
    d = np.float32(np.linspace(0.5, 10.0, 96))
    rows += [("D2Q", 0.0, 0.0, f32(a), f32(2 * np.pi / np.float64(a))) for a in d]
    rows += [("D2S", 0.0, 0.0, f32(a), f32(1.0 / np.float64(a))) for a in d]
    s = np.float32(np.linspace(0.1, 2.0, 39))
    rows += [("S2Q", 0.0, 0.0, f32(a), f32(2 * np.pi * np.float64(a))) for a in s]
    for dtt1, dtt2, times in ((100.0, -2.0, np.arange(50.0, 1201.0, 50.0)),
                              (5000.0, -2.0, np.arange(10000.0, 40001.0, 2500.0)),
                              (7000.0, 3.0, np.arange(2000.0, 30001.0, 2000.0)),
                              (4000.0, 0.0, np.arange(3000.0, 20001.0, 1000.0))):
        for t in times:
            if dtt2 == 0.0:
                d = t / dtt1
            else:
                roots = np.roots([dtt2, dtt1, -t])
                roots = roots[np.isreal(roots)].real
                d = roots[np.argmin(np.abs(roots - t / dtt1))]
            rows.append(("TOF2D", dtt1, dtt2, f32(t), f32(d)))
    with open(out_name, "w") as out:
        out.write("# kind p1 p2 x image (numpy %s)\n" % np.__version__.split(".")[0])
        for kind, p1, p2, a, b in rows:
            out.write("%s %.9g %.9g %.9g %.9g\n" % (kind, p1, p2, a, b))


if __name__ == "__main__":
    main(sys.argv[1])
