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


def fityk_fit(data, start, x1, x2, names):
    """cfityk on (x, y, sigma) rows from the starting values (by the
    plotter's names); the fitted values and errors by name and the seconds
    the run took."""
    with tempfile.TemporaryDirectory() as tmp:
        dat = os.path.join(tmp, "pattern.dat")
        with open(dat, "w") as f:
            for x, y, s in data:
                f.write("%.6f %.1f %.6f\n" % (x, y, s))
        npk = sum(1 for k in start if k.startswith("Bragg_Pos_"))
        script = ["set numeric_format = '%.10g'", "@0 < '%s':1:2:3:" % dat]
        for k, v in start.items():
            script.append("$%s = ~%.8g" % (names[k], v))
        script.append("F += Linear(a0=$b1-%g*($b2-$b1)/%g, a1=($b2-$b1)/%g)" % (x1, x2 - x1, x2 - x1))
        for n in range(1, npk + 1):
            p = "$p%d" % n
            c2 = "(360/pi*asin(%.8f*sin(pi*%s/360)))" % (L2 / L1, p)
            for c, area in ((p, "$i%d/1.5" % n), (c2, "$i%d*0.5/1.5" % n)):
                t = "tan(pi*%s/360)" % c
                script.append("F += PseudoVoigtA(area=%s, center=%s, hwhm=sqrt(($U*%s+$V)*%s+$W)/2, shape=$eta0+$X*%s)"
                              % (area, c, t, t, c))
        script.append("fit 200")
        for k in start:
            script.append("print '%s', $%s, $%s.error" % (k, names[k], names[k]))
        fit = os.path.join(tmp, "fit.fit")
        with open(fit, "w") as f:
            f.write("\n".join(script) + "\n")
        t0 = time.perf_counter()
        run = subprocess.run(["cfityk", "-n", "-q", fit], capture_output=True, text=True, check=True)
        seconds = time.perf_counter() - t0
    rows = {}
    for name, v, e in re.findall(r"^(\S+) (\S+) (\S+)$", run.stdout, re.M):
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
