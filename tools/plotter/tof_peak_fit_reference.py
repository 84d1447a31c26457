#!/usr/bin/python3
"""Reference fit of the plotter's time-of-flight profile model.

A synthetic pattern of five peaks on a straight background (Poisson noise,
fixed seed): each a back-to-back exponential (rise alpha, decay beta)
convoluted with a Gaussian,
  N (exp(u) erfc(y) + exp(v) erfc(z)),  N = alpha beta / (2 (alpha + beta)),
  u = alpha (alpha s2 + 2 D)/2, v = beta (beta s2 - 2 D)/2,
  y = (alpha s2 + D)/sqrt(2 s2), z = (beta s2 - D)/sqrt(2 s2),
with s2 = H^2/(8 ln 2), H = 2.35482 sqrt|sigma^2|, sigma^2 = (S2 d^2 + S1) d^2 + S0,
d = T/DTT, computed only within |D| <= 15 (ln 4 / r + H) (r = alpha below
the peak, beta above), scipy.special.erfcx keeping the products finite.
scipy.optimize.curve_fit fits the same model: free are the background
heights, alpha, beta, Sig-1, Sig-0 and each peak's position and intensity
(Sig-2, eta and the shifts fixed at 0), weights 1/counts.  With the option
"lorentzian" the peaks are (1 - eta) times that plus eta times the same
exponentials convoluted with a Lorentzian of full width H,
  -2N/pi Im(exp(z1) E1(z1) + exp(z2) E1(z2)),  z1 = alpha D + i alpha H/2,
  z2 = -beta D + i beta H/2  (scipy.special.exp1 of complex argument),
and Global-eta is refined as well.

Output: "DTT v", "CHI2 chi2 NOBS n", "PARAM name start fitted sigma" in the
plotter's parameter order, then "DATA x y sigma2" lines.

Usage: tof_peak_fit_reference.py OUTPUT [lorentzian]
"""
import sys

import numpy as np

from weighted_fit import param_row, weighted_fit
from scipy.special import erfcx, exp1

DTT = 7000.0
X1, X2 = 9000.0, 16000.0


def term(a, b):
    # exp(a) erfc(b) without overflow.
    return np.where(b > 0, np.exp(a - b * b) * erfcx(np.maximum(b, 0)), np.exp(a) * (2.0 - erfcx(-np.minimum(b, 0)) * np.exp(-b * b)))


def btb(D, alpha, beta, H):
    s2 = H * H / (8.0 * np.log(2.0))
    N = alpha * beta / (2.0 * (alpha + beta))
    u = alpha * (alpha * s2 + 2.0 * D) / 2.0
    v = beta * (beta * s2 - 2.0 * D) / 2.0
    y = (alpha * s2 + D) / np.sqrt(2.0 * s2)
    z = (beta * s2 - D) / np.sqrt(2.0 * s2)
    return N * (term(u, y) + term(v, z))


def lorentzian(D, alpha, beta, H):
    N = alpha * beta / (2.0 * (alpha + beta))
    z1 = alpha * D + 0.5j * alpha * H
    z2 = -beta * D + 0.5j * beta * H
    return -2.0 * N / np.pi * np.imag(np.exp(z1) * exp1(z1) + np.exp(z2) * exp1(z2))


LORENTZIAN = False


def model(x, npk, p):
    b1, b2, alpha, beta, S1, S0 = p[:6]
    eta = p[-1] if LORENTZIAN else 0.0
    S2 = 0.0
    y = b1 + (x - X1) / (X2 - X1) * (b2 - b1)
    for n in range(npk):
        T, I = p[6 + 2 * n], p[7 + 2 * n]
        d = T / DTT
        sig2 = (S2 * d * d + S1) * d * d + S0
        H = 2.35482 * np.sqrt(abs(sig2))
        D = x - T
        r = np.where(D <= 0, alpha, beta)
        inside = np.abs(D) <= 15.0 * (1.3862944 / r + H)
        omega = btb(D, alpha, beta, H)
        if LORENTZIAN:
            omega = (1.0 - eta) * omega + eta * lorentzian(D, alpha, beta, H)
        y = y + np.where(inside, I * omega, 0.0)
    return y


def main(out):
    rng = np.random.default_rng(105)
    x = np.arange(X1 + 1.0, X2, 2.0)
    peaks = [(9800.0, 30000.0), (11250.0, 22000.0), (12600.0, 40000.0), (14100.0, 18000.0), (15300.0, 26000.0)]
    npk = len(peaks)
    truth = [400.0, 320.0, 0.09, 0.035, 22.0, 15.0]
    start = [380.0, 340.0, 0.08, 0.04, 18.0, 20.0]
    for T, I in peaks:
        truth += [T, I]
        start += [T + 3.0, 0.9 * I]
    if LORENTZIAN:
        truth += [0.3]
        start += [0.2]
    y = rng.poisson(model(x, npk, np.array(truth))).astype(np.float64)
    var = np.maximum(y, 1.0)
    f = lambda xx, *p: model(xx, npk, np.array(p))
    popt, perr, chi2 = weighted_fit(f, x, y, var, start)

    row = param_row
    with open(out, "w") as o:
        o.write("DTT %.8g\n" % DTT)
        o.write("CHI2 %.8g NOBS %d\n" % (chi2, x.size))
        o.write(row("Global-alpha", start[2], popt[2], perr[2]))
        o.write(row("Global-beta", start[3], popt[3], perr[3]))
        o.write(row("Global-Sig-2", 0, 0, 0))
        o.write(row("Global-Sig-1", start[4], popt[4], perr[4]))
        o.write(row("Global-Sig-0", start[5], popt[5], perr[5]))
        if LORENTZIAN:
            o.write(row("Global-eta", start[-1], popt[-1], perr[-1]))
        else:
            o.write(row("Global-eta", 0, 0, 0))
        o.write(row("background_1", start[0], popt[0], perr[0]))
        o.write(row("background_2", start[1], popt[1], perr[1]))
        for n in range(npk):
            k = 6 + 2 * n
            o.write(row("TOF___Pos_%d" % (n + 1), start[k], popt[k], perr[k]))
            o.write(row("Intensity_%d" % (n + 1), start[k + 1], popt[k + 1], perr[k + 1]))
            for s in ("Shf_Sigma_", "Shf_Alpha_", "Shf__Beta_", "Shf___Eta_"):
                o.write(row(s + str(n + 1), 0, 0, 0))
        for a, b, c in zip(x, y, var):
            o.write("DATA %.3f %.1f %.1f\n" % (a, b, c))


if __name__ == "__main__":
    LORENTZIAN = len(sys.argv) > 2 and sys.argv[2] == "lorentzian"
    main(sys.argv[1])
