#!/usr/bin/python3
"""Reference backgrounds of the run set-up, computed with numpy and scipy.

Writes refinement/engine/run_setup/tests/data/background_reference.txt: for
each case the background kind Nba, the pattern's unit, polynomial origin,
wavelength and range, its abscissae, coefficients B(1..k), interpolation
positions, and the background at every point as numpy computes it:

  Nba 0, -1, -3  sum B(k) w^(k-1) (k = 1..9), w = x/origin - 1, plus B(10)/x,
                 B(11)/x^2, B(12)/x^3 (numpy.polynomial.polynomial.polyval);
                 Nba -1 adds Bc(k) sinc(q D(k)), q = 4 pi sin(theta)/lambda
  Nba -4         B(1) + sum B(n+1) cos(n u degrees), u = x (180/x_last for TOF)
  Nba -5         Chebyshev series in t = 2(x - centre)/width
                 (numpy.polynomial.chebyshev.chebval)
  Nba >= 2       linear interpolation between the points (numpy.interp), the
                 last abscissa appended when the points end before it; the
                 last point takes the value of the one before it
  Nba <= -6      natural cubic spline through the points
                 (scipy.interpolate.CubicSpline), the last abscissa appended

Run from the repository root:  /usr/bin/python3 tools/run_setup/make_background_reference.py
"""
import pathlib

import numpy as np
from numpy.polynomial import chebyshev, polynomial
from scipy.interpolate import CubicSpline

OUT = pathlib.Path("refinement/engine/run_setup/tests/data/background_reference.txt")
rng = np.random.default_rng(27)


def f32(a):
    return np.asarray(a, dtype=np.float32).astype(np.float64)


def polynomial_kind(x, b, origin):
    w = x / origin - 1.0
    y = polynomial.polyval(w, b[:9])
    for k, c in enumerate(b[9:12], start=1):
        y = y + c / x**k
    return y


def debye(x, b, lam):
    q = 4.0 * np.pi * np.sin(np.radians(x / 2.0)) / lam
    y = np.zeros_like(x)
    for k in range(6):
        a = b[18 + k] * q
        y += b[12 + k] * np.sinc(a / np.pi)
    return y


def cosine(x, b, tof):
    f = 180.0 / x[-1] if tof else 1.0
    n = np.arange(1, 18)
    return b[0] + np.cos(np.radians(np.outer(f * x, n))) @ b[1:18]


def chebyshev_kind(x, b):
    t = np.clip(2.0 * (x - (x[-1] + x[0]) / 2.0) / (x[-1] - x[0]), -1.0, 1.0)
    return chebyshev.chebval(t, b[:24])


def nodes(x, pos, b, strict):
    px, py = list(pos), list(b[: len(pos)])
    if (x[-1] > px[-1]) if strict else (px[-1] <= x[-1]):
        px.append(x[-1])
        py.append(py[-1])
    return np.array(px), np.array(py)


cases = []


def add(name, nba, x, b, pos=(), unit=0, origin=40.0, lam=1.5406, step=None):
    x, b, pos = f32(x), f32(b), f32(pos)
    if nba in (0, -1, -3):
        y = polynomial_kind(x, b, origin)
        if nba == -1:
            y = y + debye(x, b, lam)
    elif nba == -4:
        y = cosine(x, b, unit == 1)
    elif nba == -5:
        y = chebyshev_kind(x, b)
    elif nba >= 2:
        px, py = nodes(x, pos, b, strict=False)
        y = np.interp(x, px, py)
        if step is None and pos[0] > x[0]:
            # With unequal steps the set-up interpolates from the point
            # below P(1) that bisection finds, on the line of the first
            # segment.
            j = np.searchsorted(x, pos[0]) - 1
            g = (py[1] - py[0]) / (px[1] - px[0])
            y[j] = py[0] + (x[j] - px[0]) * g
        y[-1] = y[-2]
    else:
        px, py = nodes(x, pos, b, strict=True)
        y = CubicSpline(px, py, bc_type="natural")(x)
        y = np.where(x <= pos[0], b[0], y)
    cases.append((name, nba, unit, origin, lam, step, x, b, pos, y))


grid = np.arange(10.0, 120.0 + 1e-9, 0.25)
tof = np.linspace(2000.0, 18000.0, 401)
# Polynomial coefficients of a typical scale (counts of some hundreds).
add("polynomial", 0, grid, [210.0, -35.0, 12.0, 4.0, -1.5, 0.6], origin=55.0, step=0.25)
add("debye_polynomial", -1,
    grid,
    [150.0, -20.0, 6.0, 0, 0, 0] + [0] * 6 + [40.0, 25.0, -10.0, 5.0, 3.0, 1.0]
    + [1.9, 2.8, 3.6, 4.4, 5.5, 7.1], origin=60.0, lam=1.5406, step=0.25)
add("polynomial_12", -3, grid,
    [180.0, -22.0, 7.5, 3.0, -1.2, 0.4, 0.15, -0.05, 0.01, 900.0, -4000.0, 25000.0],
    origin=50.0, step=0.25)
add("cosine_series", -4, grid, list(rng.normal(0.0, 20.0, 18) * np.r_[5.0, np.ones(17)]),
    step=0.25)
add("cosine_series_tof", -4, tof, list(rng.normal(0.0, 15.0, 18) * np.r_[6.0, np.ones(17)]),
    unit=1, step=float(tof[1] - tof[0]))
add("chebyshev_series", -5, grid, list(rng.normal(0.0, 10.0, 24) * np.r_[12.0, np.ones(23)]),
    step=0.25)
# Interpolation points on grid points, the first above the first abscissa,
# the last inside the range (the last abscissa is appended).
pos = [15.0, 27.5, 40.0, 61.25, 80.0, 99.5]
heights = [300.0, 240.0, 260.0, 180.0, 150.0, 170.0]
add("linear_points", 6, grid, heights, pos=pos, step=0.25)
add("spline_points", -6, grid, heights, pos=pos, step=0.25)
# Unequal steps: the first interpolated point found by bisection.
uneven = np.cumsum(np.r_[10.0, np.linspace(0.1, 0.5, 300)])
add("linear_uneven", 4, uneven, [120.0, 95.0, 130.0, 110.0],
    pos=[float(uneven[20]), 35.0, 60.0, float(uneven[-1]) + 5.0])

with OUT.open("w") as f:
    f.write("# Reference backgrounds: tools/run_setup/make_background_reference.py "
            "(numpy %s)\n" % np.__version__)
    for name, nba, unit, origin, lam, step, x, b, pos, y in cases:
        f.write("case %s %d %d %.9g %.9g %.9g\n" % (name, nba, unit, origin, lam,
                                                   0.0 if step is None else step))
        for tag, v in (("x", x), ("b", b), ("p", pos), ("bk", y)):
            f.write("%s %d %s\n" % (tag, len(v), " ".join("%.9g" % t for t in v)))
