#!/usr/bin/python3
"""Synthetic patterns and reference peaks for the plotter's peak search.

Each pattern is a sum of pseudo-Voigt peaks (Cu K-alpha1/K-alpha2 doublets
where asked, K-alpha2 at the 2theta given by lambda2/lambda1 and half the
height) on a curved background, with Poisson noise (fixed seed) unless
noted.  For each pattern the file holds
  "TRUE   x..."      the model's K-alpha1 positions,
  "KA2    x..."      the K-alpha2 positions (doublet patterns),
  "FIND   x..."      scipy.signal.find_peaks on the counts with the
                     prominence set from the noise (8 sigma of the counts
                     minus the model in the peak-free points), as x,
  "SHOULDER x..."    positions of peaks that show only as shoulders,
  then one line per point: x y true_background model (noise-free counts).

Usage: peak_detection_reference.py OUTPUT_DIRECTORY
"""
import os
import sys

import numpy as np
from scipy.signal import find_peaks

L1, L2 = 1.54060, 1.54439


def pv(x, x0, h, fw, eta):
    g = np.exp(-4.0 * np.log(2.0) * ((x - x0) / fw) ** 2)
    lo = 1.0 / (1.0 + 4.0 * ((x - x0) / fw) ** 2)
    return h * (eta * lo + (1.0 - eta) * g)


def ka2(t):
    return 2.0 * np.degrees(np.arcsin(np.sin(np.radians(t / 2.0)) * L2 / L1))


def write(path, x, y, bg, model, rows):
    with open(path, "w") as f:
        for key, vals in rows:
            f.write(key + "".join(" %.6f" % v for v in vals) + "\n")
        for a, b, c, d in zip(x, y, bg, model):
            f.write("%.6f %.6f %.6f %.3f\n" % (a, b, c, d))


def find(x, y, model, peaks_free):
    sigma = np.std((y - model)[peaks_free])
    idx, _ = find_peaks(y, prominence=8.0 * sigma)
    return x[idx]


def main(out):
    os.makedirs(out, exist_ok=True)
    rng = np.random.default_rng(2861)
    x = np.float32(np.arange(20.0, 80.0 + 1e-9, 0.02))
    x64 = x.astype(np.float64)
    bg = 2500.0 + 600.0 * np.cos((x64 - 20.0) / 25.0) + 4.0 * (x64 - 50.0) ** 2 / 10.0

    # Resolved single peaks.
    centres = [24.31, 31.77, 38.05, 45.62, 52.18, 60.93, 68.44, 75.02]
    heights = [40000, 18000, 60000, 25000, 35000, 15000, 30000, 20000]
    model = bg.copy()
    free = np.ones(x.size, bool)
    for c, h in zip(centres, heights):
        fw = 0.10 + 0.0015 * c
        model += pv(x64, c, h, fw, 0.4)
        free &= np.abs(x64 - c) > 6 * fw
    y = rng.poisson(model).astype(np.float32)
    write(os.path.join(out, "peak_search_resolved.txt"), x, y, bg, model,
          [("TRUE  ", centres), ("FIND  ", find(x, y, model, free))])

    # Cu K-alpha doublets, resolved at high angle, overlapping at low angle.
    centres = [28.44, 47.30, 56.12, 69.13, 76.38]
    heights = [50000, 30000, 20000, 12000, 18000]
    model = bg.copy()
    free = np.ones(x.size, bool)
    for c, h in zip(centres, heights):
        fw = 0.08
        model += pv(x64, c, h, fw, 0.3) + pv(x64, ka2(c), 0.5 * h, fw, 0.3)
        free &= np.abs(x64 - c) > 1.0
    y = rng.poisson(model).astype(np.float32)
    write(os.path.join(out, "peak_search_doublets.txt"), x, y, bg, model,
          [("TRUE  ", centres), ("KA2   ", [ka2(c) for c in centres]),
           ("FIND  ", find(x, y, model, free))])

    # A strong peak with a shoulder on each flank.
    xs = np.float32(np.arange(30.0, 40.0 + 1e-9, 0.01))
    xs64 = xs.astype(np.float64)
    bgs = 1500.0 + 20.0 * (xs64 - 35.0)
    model = bgs + pv(xs64, 35.0, 80000, 0.30, 0.2) + pv(xs64, 35.42, 16000, 0.22, 0.2) \
        + pv(xs64, 34.55, 12000, 0.22, 0.2)
    y = rng.poisson(model).astype(np.float32)
    write(os.path.join(out, "peak_search_shoulders.txt"), xs, y, bgs, model,
          [("TRUE  ", [35.0]), ("SHOULDER", [34.55, 35.42])])


if __name__ == "__main__":
    main(sys.argv[1])
