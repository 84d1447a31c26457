#!/usr/bin/python3
"""The second yardstick of the plotter's constant-wavelength fit benchmark:
cfityk (Debian package fityk) on the pattern that cw_peak_fit_scipy.py
wrote, from the same starting values, the doublets tied by variables
(tools/plotter/cw_peak_fit_fityk.py).  The median of REPEATS fits, each
the time of a run of the program less that of the same run without the
fit (start-up, reading, the model and the printing of the values; the
errors are not asked for).  Output: "SECONDS 0 CHI2 SECONDS", CHI2 of the
fitted values by the yardstick's numpy model.

Usage: cw_peak_fit_cfityk.py DATA RESULT_OUT REPEATS
"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "tools", "plotter"))
from cw_peak_fit_fityk import fityk_fit, variable_names  # noqa: E402
from cw_peak_fit_scipy import NPK, X1, X2, model  # noqa: E402


def main(data_file, out, repeats):
    with open(data_file) as f:
        start_values = [float(v) for v in f.readline().split()]
        rows = [tuple(float(v) for v in line.split()) for line in f]
    data = [(x, y, v ** 0.5) for x, y, v in rows]
    order = ["background_1", "background_2", "U-Caglioti", "V-Caglioti", "W-Caglioti", "Eta0-PV", "X-PV"]
    for n in range(1, NPK + 1):
        order += ["Bragg_Pos_%d" % n, "Intensity_%d" % n]
    start = dict(zip(order, start_values))
    times = []
    for _ in range(repeats):
        fitted, seconds = fityk_fit(data, start, X1, X2, variable_names(NPK), errors=False)
        times.append(seconds)
    x = np.array([r[0] for r in rows])
    y = np.array([r[1] for r in rows])
    var = np.array([r[2] for r in rows])
    chi2 = float(np.sum((y - model(x, *[fitted[k][0] for k in order])) ** 2 / var))
    seconds = float(np.median(times))
    with open(out, "w") as f:
        f.write("%.6f 0 %.8g %.6f\n" % (seconds, chi2, seconds))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], int(sys.argv[3]))
