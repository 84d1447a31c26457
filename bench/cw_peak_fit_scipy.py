#!/usr/bin/python3
"""The yardstick of the plotter's constant-wavelength fit benchmark.

Writes a synthetic pattern of 20 Cu K-alpha doublets over 10 000 points
(straight background, Poisson noise, fixed seed) with the starting values,
then times scipy.optimize.curve_fit of the same model (numpy, the
plotter's model with the asymmetry off) from those values: the median of
REPEATS fits.  Output file: "SECONDS NFEV CHI2 CPU_SECONDS".

Usage: cw_peak_fit_scipy.py DATA_OUT RESULT_OUT REPEATS
"""
import sys
import time

import os

import numpy as np
from scipy.optimize import curve_fit

# The same area-normalised pseudo-Voigt as the test reference.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools", "plotter"))
from cw_peak_fit_reference import L1, L2, pv  # noqa: E402
X1, X2 = 20.0, 120.0
NPK = 20


def model(x, *p):
    b1, b2, U, V, W, eta0, X = p[:7]
    R = 0.5
    y = b1 + (x - X1) / (X2 - X1) * (b2 - b1)
    for n in range(NPK):
        P, I = p[7 + 2 * n], p[8 + 2 * n]
        t1 = np.radians(P / 2.0)
        h1 = np.sqrt((U * np.tan(t1) + V) * np.tan(t1) + W)
        t2 = np.arcsin(L2 / L1 * np.sin(t1))
        c2 = 2.0 * np.degrees(t2)
        h2 = np.sqrt((U * np.tan(t2) + V) * np.tan(t2) + W)
        y = y + I / (1 + R) * pv(x, P, h1, eta0 + X * P) + I * R / (1 + R) * pv(x, c2, h2, eta0 + X * c2, False)
    return y


def main(data_out, result_out, repeats):
    rng = np.random.default_rng(2820)
    x = X1 + 0.01 * (np.arange(10000) + 0.5)
    truth = [300.0, 180.0, 0.012, -0.008, 0.006, 0.35, 0.003]
    start = [290.0, 190.0, 0.015, -0.009, 0.007, 0.38, 0.002]
    for n in range(NPK):
        P, I = 23.0 + 4.8 * n + 0.37 * (n % 3), 300.0 + 47.0 * ((n * 7) % 11)
        truth += [P, I]
        start += [P + 0.01, 1.08 * I]
    y = rng.poisson(model(x, *truth)).astype(np.float64)
    var = np.maximum(y, 1.0)
    with open(data_out, "w") as f:
        f.write(" ".join("%.8g" % v for v in start) + "\n")
        for a, b, c in zip(x, y, var):
            f.write("%.6f %.1f %.1f\n" % (a, b, c))
    times, cpus = [], []
    for _ in range(repeats):
        t0, c0 = time.perf_counter(), time.process_time()
        popt, _, info, _, _ = curve_fit(model, x, y, p0=start, sigma=np.sqrt(var), absolute_sigma=True,
                                        full_output=True, maxfev=100000)
        times.append(time.perf_counter() - t0)
        cpus.append(time.process_time() - c0)
    chi2 = float(np.sum((y - model(x, *popt)) ** 2 / var))
    with open(result_out, "w") as f:
        f.write("%.6f %d %.8g %.6f\n" % (float(np.median(times)), info["nfev"], chi2, float(np.median(cpus))))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], int(sys.argv[3]))
