#!/usr/bin/python3
"""Reference fit of the plotter's constant-wavelength model with the
axial-divergence asymmetry on.

Each pseudo-Voigt component is convoluted with the axial-divergence weight
of S_L and D_L (the weight W(2phi) = S_L + D_L - h or 2 min(S_L, D_L) below
the inflection, h = sqrt(cos^2 2phi / cos^2 2theta - 1), the kernel
W / (h cos 2phi) between 2phi_min and 2theta), integrated here in numpy by
Gauss-Legendre on u = sqrt(2theta - 2phi), which removes the kernel's
singularity; the result is normalised to unit area and, as in the plotter,
computed within 40 widths of the centre.  A synthetic low-angle pattern of
three Cu K-alpha doublets on a straight background (Poisson noise, fixed
seed) is fitted by scipy.optimize.curve_fit: free are the background
heights, W, Eta0, S_L, D_L and each peak's position and intensity (R = 0.5,
U = V = Z = X = 0 and the shifts fixed).

Output: "CHI2 chi2 NOBS n", "PARAM name start fitted sigma" in the plotter's
order, then "DATA x y sigma2" lines.

Usage: cw_asymmetric_fit_reference.py OUTPUT
"""
import sys

import numpy as np

from cw_peak_fit_reference import L1, L2, pv
from weighted_fit import param_row, weighted_fit

X1, X2 = 9.0, 30.0
U_NODES, U_WEIGHTS = np.polynomial.legendre.leggauss(400)


def asymmetric(x, tt, H, eta, SL, DL, strict):
    t = np.radians(tt)
    c2 = np.cos(t)
    cmin = c2 * np.sqrt((SL + DL) ** 2 + 1.0)
    inside = np.abs(2.0 * (x - tt) / H)
    inside = inside < 80.0 if strict else inside <= 80.0
    if cmin >= 1.0:
        return np.where(inside, pv(x, tt, H, eta), 0.0)
    phimin = np.arccos(cmin)
    phiinfl = np.arccos(min(c2 * np.sqrt((SL - DL) ** 2 + 1.0), 1.0))
    umax = np.sqrt(t - phimin)
    u = 0.5 * umax * (U_NODES + 1.0)
    w = 0.5 * umax * U_WEIGHTS
    phi = t - u * u
    h = np.sqrt(np.maximum(np.cos(phi) ** 2 / c2 ** 2 - 1.0, 1e-300))
    W = np.where(phi >= phiinfl, 2.0 * min(SL, DL), SL + DL - h)
    kern = w * W / (h * np.cos(phi)) * 2.0 * u
    vals = pv(x[:, None], np.degrees(phi)[None, :], H, eta) @ kern / kern.sum()
    return np.where(inside, vals, 0.0)


def model(x, npk, p):
    b1, b2, W, eta0, SL, DL = p[:6]
    R = 0.5
    y = b1 + (x - X1) / (X2 - X1) * (b2 - b1)
    for n in range(npk):
        P, I = p[6 + 2 * n], p[7 + 2 * n]
        h = np.sqrt(W)
        c2 = 2.0 * np.degrees(np.arcsin(L2 / L1 * np.sin(np.radians(P / 2.0))))
        y = y + I / (1 + R) * asymmetric(x, P, h, eta0, SL, DL, True) \
            + I * R / (1 + R) * asymmetric(x, c2, h, eta0, SL, DL, False)
    return y


def main(out):
    rng = np.random.default_rng(104)
    x = np.arange(X1 + 0.005, X2, 0.01)
    peaks = [(12.30, 600.0), (18.45, 450.0), (25.10, 500.0)]
    npk = len(peaks)
    truth = [250.0, 180.0, 0.008, 0.35, 0.035, 0.025]
    start = [240.0, 190.0, 0.01, 0.4, 0.03, 0.02]
    for P, I in peaks:
        truth += [P, I]
        start += [P + 0.01, 1.1 * I]
    y = rng.poisson(model(x, npk, np.array(truth))).astype(np.float64)
    var = np.maximum(y, 1.0)
    popt, perr, chi2 = weighted_fit(lambda xx, *p: model(xx, npk, np.array(p)), x, y, var, start)
    fixed = lambda name, v=0: param_row(name, v, v, 0)
    with open(out, "w") as o:
        o.write("CHI2 %.8g NOBS %d\n" % (chi2, x.size))
        o.write(fixed("Ka2/Ka1-ratio", 0.5))
        o.write(param_row("Asym-1(S_L)", start[4], popt[4], perr[4]))
        o.write(param_row("Asym-2(D_L)", start[5], popt[5], perr[5]))
        o.write(fixed("U-Caglioti") + fixed("V-Caglioti"))
        o.write(param_row("W-Caglioti", start[2], popt[2], perr[2]))
        o.write(fixed("Z-parameter"))
        o.write(param_row("Eta0-PV", start[3], popt[3], perr[3]))
        o.write(fixed("X-PV"))
        o.write(param_row("background_1", start[0], popt[0], perr[0]))
        o.write(param_row("background_2", start[1], popt[1], perr[1]))
        for n in range(npk):
            k = 6 + 2 * n
            o.write(param_row("Bragg_Pos_%d" % (n + 1), start[k], popt[k], perr[k]))
            o.write(param_row("Intensity_%d" % (n + 1), start[k + 1], popt[k + 1], perr[k + 1]))
            o.write(fixed("Shf_Gamma_%d" % (n + 1)) + fixed("Shf_EtaPV_%d" % (n + 1)))
        for a, b, c in zip(x, y, var):
            o.write("DATA %.6f %.1f %.1f\n" % (a, b, c))


if __name__ == "__main__":
    main(sys.argv[1])
