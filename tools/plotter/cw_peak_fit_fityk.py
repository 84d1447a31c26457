#!/usr/bin/python3
"""A second reference of the plotter's constant-wavelength fit: fityk's
cfityk (Debian package fityk) on the pattern of cw_peak_fit_reference.txt,
from the same starting values, with the doublets tied by variables:
each component a PseudoVoigtA of area I/(1+R) (K-alpha1) or R I/(1+R)
(K-alpha2 at 2 asin(lambda2/lambda1 sin T)), FWHM sqrt((U tan T + V) tan T + W),
shape Eta0 + X 2T, on the straight line through the two background
heights; R = 0.5 fixed.  Unlike the plotter, fityk computes every
component over the whole range (no 40-width window).

Output: "PARAM name fitted sigma" lines for the refined parameters.

Usage: cw_peak_fit_fityk.py REFERENCE OUTPUT
"""
import os
import re
import subprocess
import sys
import tempfile
import time

L1, L2 = 1.54060, 1.54439
X1, X2 = 24.0, 76.0


def fityk_fit(data, start, x1, x2, names, errors=True):
    """cfityk on (x, y, sigma) rows from the starting values (by the
    plotter's names); the fitted values (and errors, with errors) by name
    and the seconds of the fit alone: the run's time less that of the same
    run without the fit (start-up, reading, the model and the printing),
    the errors printed only in the run kept for its values."""
    with tempfile.TemporaryDirectory() as tmp:
        dat = os.path.join(tmp, "pattern.dat")
        with open(dat, "w") as f:
            for x, y, s in data:
                f.write("%.6f %.1f %.6f\n" % (x, y, s))
        npk = sum(1 for k in start if k.startswith("Bragg_Pos_"))
        head = ["set numeric_format = '%.10g'", "@0 < '%s':1:2:3:" % dat]
        for k, v in start.items():
            head.append("$%s = ~%.8g" % (names[k], v))
        head.append("F += Linear(a0=$b1-%g*($b2-$b1)/%g, a1=($b2-$b1)/%g)" % (x1, x2 - x1, x2 - x1))
        for n in range(1, npk + 1):
            p = "$p%d" % n
            c2 = "(360/pi*asin(%.8f*sin(pi*%s/360)))" % (L2 / L1, p)
            for c, area in ((p, "$i%d/1.5" % n), (c2, "$i%d*0.5/1.5" % n)):
                t = "tan(pi*%s/360)" % c
                head.append("F += PseudoVoigtA(area=%s, center=%s, hwhm=sqrt(($U*%s+$V)*%s+$W)/2, shape=$eta0+$X*%s)"
                            % (area, c, t, t, c))
        values = ["print '%s', $%s, 0" % (k, names[k]) for k in start]
        with_errors = ["print '%s', $%s, $%s.error" % (k, names[k], names[k]) for k in start]

        def run(lines):
            fit = os.path.join(tmp, "fit.fit")
            with open(fit, "w") as f:
                f.write("\n".join(lines) + "\n")
            t0 = time.perf_counter()
            done = subprocess.run(["cfityk", "-n", "-q", fit], capture_output=True, text=True, check=True)
            return done.stdout, time.perf_counter() - t0

        _, without_fit = run(head + values)
        stdout, with_fit = run(head + ["fit 200"] + values)
        seconds = max(with_fit - without_fit, 0.0)
        if errors:
            stdout, _ = run(head + ["fit 200"] + with_errors)
    rows = {}
    for name, v, e in re.findall(r"^(\S+) (\S+) (\S+)$", stdout, re.M):
        try:
            rows[name] = (float(v), float(e))
        except ValueError:
            pass
    return rows, seconds


def variable_names(npk):
    names = {"background_1": "b1", "background_2": "b2", "U-Caglioti": "U", "V-Caglioti": "V",
             "W-Caglioti": "W", "Eta0-PV": "eta0", "X-PV": "X"}
    for n in range(1, npk + 1):
        names["Bragg_Pos_%d" % n] = "p%d" % n
        names["Intensity_%d" % n] = "i%d" % n
    return names


def main(reference, out):
    start, data = {}, []
    for line in open(reference):
        w = line.split()
        if w[0] == "PARAM" and float(w[4]) != 0.0:
            start[w[1]] = float(w[2])
        elif w[0] == "DATA":
            data.append((float(w[1]), float(w[2]), float(w[3]) ** 0.5))
    npk = sum(1 for k in start if k.startswith("Bragg_Pos_"))
    rows, _ = fityk_fit(data, start, X1, X2, variable_names(npk))
    with open(out, "w") as f:
        for name in start:
            f.write("PARAM %-14s %.8g %.8g\n" % (name, rows[name][0], rows[name][1]))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
