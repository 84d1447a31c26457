#!/usr/bin/python3
"""Reference fit of the plotter's constant-wavelength model with a peak
whose shape is thinner-tailed than a Gaussian, so that its mixing wants to
go below the lower bound of a pseudo-Voigt.

Two Cu K-alpha1/K-alpha2 doublets on a straight background (Poisson
noise, fixed seed): the first drawn with mixing -0.05, the second with
0.5.  Free: the two background heights, W, each peak's position,
intensity and mixing shift E_n (U = V = Z = Eta0 = X = G_n = 0, R = 0.5
fixed), weights 1/sigma^2 with sigma^2 = the counts.

scipy.optimize.least_squares with the mixing bounded to [1e-6, 1] finds
the first peak's mixing at its lower bound; the reference is then the
curve_fit (absolute_sigma=True) of the other parameters with that mixing
held at the bound: its values, its standard deviations (the held one 0)
and chi2.  The unbounded fit's mixing of the first peak is written as
"UNBOUNDED" to show that the fixture needs the bound.

Output: "CHI2 chi2 NOBS n", "UNBOUNDED eta sigma", "PARAM name start
fitted sigma" lines in the plotter's order, "DATA x y sigma2" lines.

Usage: cw_mixing_bound_reference.py OUTPUT
"""
import sys

import numpy as np
from scipy.optimize import least_squares

from cw_peak_fit_reference import L1, L2, pv
from weighted_fit import param_row, weighted_fit

X1, X2 = 40.0, 50.0
R = 0.5
FLOOR = 1.0e-6


def model(x, p, floored=True):
    """The plotter's model; unfloored, the K-alpha1 mixing as it is."""
    b1, b2, W = p[:3]
    y = b1 + (x - X1) / (X2 - X1) * (b2 - b1)
    for n in range((len(p) - 3) // 3):
        P, I, E = p[3 + 3 * n:6 + 3 * n]
        t1 = np.radians(P / 2.0)
        h = np.sqrt(W)
        c2 = 2.0 * np.degrees(np.arcsin(L2 / L1 * np.sin(t1)))
        e1 = max(E, FLOOR) if floored else E
        y = y + I / (1 + R) * pv(x, P, h, e1) + I * R / (1 + R) * pv(x, c2, h, E, False)
    return y


def main(out):
    rng = np.random.default_rng(4102)
    x = np.arange(X1 + 0.01, X2, 0.02)
    truth = [200.0, 180.0, 0.01, 43.30, 3000.0, -0.05, 46.80, 2000.0, 0.5]
    # The drawn pattern with the first peak's negative mixing in both components.
    clean = model(x, np.array(truth), False)
    y = rng.poisson(np.maximum(clean, 0.0)).astype(np.float64)
    var = np.maximum(y, 1.0)
    sig = np.sqrt(var)
    start = [190.0, 190.0, 0.012, 43.31, 3300.0, 0.3, 46.79, 2200.0, 0.4]

    # Unbounded: the first mixing goes below zero (model without the floor).
    def raw(p):
        return (y - model(x, np.array(p), False)) / sig

    free = least_squares(raw, start, method="lm")
    jac = free.jac
    cov = np.linalg.inv(jac.T @ jac)
    unbounded = (free.x[5], np.sqrt(cov[5, 5]))

    lo = [-np.inf] * 9
    hi = [np.inf] * 9
    for k in (5, 8):
        lo[k], hi[k] = FLOOR, 1.0
    bounded = least_squares(lambda p: (y - model(x, p)) / sig, start, bounds=(lo, hi),
                            method="trf", x_scale="jac", xtol=1e-14, ftol=1e-14, gtol=1e-14)
    assert abs(bounded.x[5] - FLOOR) < 1e-9, bounded.x[5]
    assert bounded.x[8] > 0.1

    held = [0, 1, 2, 3, 4, 6, 7, 8]
    def f(xx, *q):
        p = np.empty(9)
        p[held] = q
        p[5] = FLOOR
        return model(xx, p)
    popt, perr, chi2 = weighted_fit(f, x, y, var, [bounded.x[k] for k in held])
    fitted = np.empty(9)
    fitted[held] = popt
    fitted[5] = FLOOR
    assert np.allclose(fitted, bounded.x, rtol=1e-5, atol=1e-7), (fitted, bounded.x)
    sigma = np.zeros(9)
    sigma[held] = perr
    row = param_row
    with open(out, "w") as o:
        o.write("CHI2 %.8g NOBS %d\n" % (chi2, x.size))
        o.write("UNBOUNDED %.6g %.6g\n" % unbounded)
        o.write(row("Ka2/Ka1-ratio", R, R, 0))
        for name in ("Asym-1(S_L)", "Asym-2(D_L)", "U-Caglioti", "V-Caglioti"):
            o.write(row(name, 0, 0, 0))
        o.write(row("W-Caglioti", start[2], fitted[2], sigma[2]))
        for name in ("Z-parameter", "Eta0-PV", "X-PV"):
            o.write(row(name, 0, 0, 0))
        o.write(row("background_1", start[0], fitted[0], sigma[0]))
        o.write(row("background_2", start[1], fitted[1], sigma[1]))
        for n in range(2):
            k = 3 + 3 * n
            o.write(row("Bragg_Pos_%d" % (n + 1), start[k], fitted[k], sigma[k]))
            o.write(row("Intensity_%d" % (n + 1), start[k + 1], fitted[k + 1], sigma[k + 1]))
            o.write(row("Shf_Gamma_%d" % (n + 1), 0, 0, 0))
            o.write(row("Shf_EtaPV_%d" % (n + 1), start[k + 2], fitted[k + 2], sigma[k + 2]))
        for a, b, c in zip(x, y, var):
            o.write("DATA %.6f %.1f %.1f\n" % (a, b, c))


if __name__ == "__main__":
    main(sys.argv[1])
