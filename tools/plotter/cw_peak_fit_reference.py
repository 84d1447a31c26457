#!/usr/bin/python3
"""Reference fit of the plotter's constant-wavelength profile model.

A synthetic pattern of six Cu K-alpha1/K-alpha2 pseudo-Voigt doublets on a
straight background (Poisson noise, fixed seed) is fitted by
scipy.optimize.curve_fit with the same model as the plotter's fit with
the asymmetry off:
  FWHM = sqrt((U tan T + V) tan T + W) + Z / cos T + G_n,
  eta  = eta0 + X 2T + E_n,
each component an area-normalised pseudo-Voigt computed within 40 widths
of its centre, K-alpha2 at
2 asin(lambda2/lambda1 sin T) with R times the K-alpha1 intensity, the
doublet's intensity I_n shared as I_n/(1+R) and R I_n/(1+R).
Free: the two background heights, U, V, W, eta0, X and each peak's
position and intensity (R = 0.5, Z = G_n = E_n = 0 fixed), weights
1/sigma^2 with sigma^2 = the counts.

Output: "PARAM name start fitted sigma" lines in the plotter's parameter
order (fixed parameters with sigma 0), then "DATA x y sigma2" lines.

Usage: cw_peak_fit_reference.py OUTPUT
"""
import sys

import numpy as np

from weighted_fit import param_row, weighted_fit

L1, L2 = 1.54060, 1.54439
X1, X2 = 24.0, 76.0


def pv(x, c, h, eta, strict=True):
    g = 2.0 / h * np.sqrt(np.log(2.0) / np.pi) * np.exp(-4.0 * np.log(2.0) * ((x - c) / h) ** 2)
    lo = 2.0 / (np.pi * h) / (1.0 + 4.0 * ((x - c) / h) ** 2)
    # Each component is computed within 40 widths of its centre only.
    reach = np.abs(2.0 * (x - c) / h)
    inside = reach < 80.0 if strict else reach <= 80.0
    return np.where(inside, eta * lo + (1.0 - eta) * g, 0.0)


def model(x, npk, p):
    b1, b2, U, V, W, eta0, X = p[:7]
    R, Z = 0.5, 0.0
    y = b1 + (x - X1) / (X2 - X1) * (b2 - b1)
    for n in range(npk):
        P, I = p[7 + 2 * n], p[8 + 2 * n]
        t1 = np.radians(P / 2.0)
        h1 = np.sqrt((U * np.tan(t1) + V) * np.tan(t1) + W) + Z / np.cos(t1)
        e1 = eta0 + X * P
        t2 = np.arcsin(L2 / L1 * np.sin(t1))
        c2 = 2.0 * np.degrees(t2)
        h2 = np.sqrt((U * np.tan(t2) + V) * np.tan(t2) + W) + Z / np.cos(t2)
        e2 = eta0 + X * c2
        y = y + I / (1 + R) * pv(x, P, h1, e1) + I * R / (1 + R) * pv(x, c2, h2, e2, False)
    return y


def main(out):
    rng = np.random.default_rng(103)
    x = np.arange(X1 + 0.01, X2, 0.02)
    true_peaks = [(28.44, 900.0), (33.12, 500.0), (47.30, 700.0), (56.12, 400.0), (69.13, 300.0),
                  (73.02, 450.0)]
    npk = len(true_peaks)
    truth = [300.0, 220.0, 0.012, -0.008, 0.006, 0.35, 0.004]
    for P, I in true_peaks:
        truth += [P, I]
    y = rng.poisson(model(x, npk, np.array(truth))).astype(np.float64)
    var = np.maximum(y, 1.0)
    start = [280.0, 240.0, 0.02, -0.01, 0.01, 0.4, 0.002]
    for P, I in true_peaks:
        start += [P + 0.01, I * 1.1]
    f = lambda xx, *p: model(xx, npk, np.array(p))
    popt, perr, chi2 = weighted_fit(f, x, y, var, start)
    # The plotter's order: R S_L D_L U V W Z Eta0 X, background 1 2, peaks.
    row = param_row
    with open(out, "w") as o:
        o.write("CHI2 %.8g NOBS %d\n" % (chi2, x.size))
        o.write(row("Ka2/Ka1-ratio", 0.5, 0.5, 0))
        o.write(row("Asym-1(S_L)", 0, 0, 0))
        o.write(row("Asym-2(D_L)", 0, 0, 0))
        for k, name in ((2, "U-Caglioti"), (3, "V-Caglioti"), (4, "W-Caglioti")):
            o.write(row(name, start[k], popt[k], perr[k]))
        o.write(row("Z-parameter", 0, 0, 0))
        o.write(row("Eta0-PV", start[5], popt[5], perr[5]))
        o.write(row("X-PV", start[6], popt[6], perr[6]))
        o.write(row("background_1", start[0], popt[0], perr[0]))
        o.write(row("background_2", start[1], popt[1], perr[1]))
        for n in range(npk):
            k = 7 + 2 * n
            o.write(row("Bragg_Pos_%d" % (n + 1), start[k], popt[k], perr[k]))
            o.write(row("Intensity_%d" % (n + 1), start[k + 1], popt[k + 1], perr[k + 1]))
            o.write(row("Shf_Gamma_%d" % (n + 1), 0, 0, 0))
            o.write(row("Shf_EtaPV_%d" % (n + 1), 0, 0, 0))
        for a, b, c in zip(x, y, var):
            o.write("DATA %.6f %.1f %.1f\n" % (a, b, c))


if __name__ == "__main__":
    main(sys.argv[1])
