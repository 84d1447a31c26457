#!/usr/bin/python3
"""Raw two-axis data files and what the plotter must make of them.

Writes three made-up scans into the given directory -- scan.7kx (50
detectors, wavelength on line 2, a zero and a negative efficiency),
scan.hd2 (70 detectors, commas between the numbers, blank lines among the
data lines) and scan.7kxo (20 detectors, too few efficiencies, no
"lambda :" on line 2) -- and twoaxis_reference.txt with, per file, its
wavelength, point count and last temperature, and per detector the points
the plotter gives with and without the efficiency correction, computed
with numpy in single precision:

    FILE <name> <detectors> <npts> <lambda> <tsamp>
    X <k> x_1 ... x_npts          angle - shift of detector k
    R <k> y_1 ... y_npts          the counts
    C <k> y_1 ... y_npts          the counts / efficiency (1 where <= 0
                                  or where line 4 is short)

Run: tools/plotter/twoaxis_fixtures.py <directory>
"""
import os
import sys

import numpy as np

F32 = np.float32


def scan(name, n, npts, lambda_line, short_eff, commas, seed):
    rng = np.random.default_rng(seed)
    # The reader takes 575 characters of a line: the 70 detectors of the
    # comma file are written tightly.
    sep = "," if commas else " "
    spacing, shift_format = (1.0, "%.2f") if commas else (2.5, "%.4f")
    eff_txt = ["%.3f" % v for v in rng.uniform(0.8, 1.2, n)]
    if n >= 5:
        eff_txt[2] = "0.000"
        eff_txt[4] = "-0.500"
    written_eff = eff_txt[: n // 2] if short_eff else eff_txt
    shift_txt = [shift_format % (-spacing * k + rng.uniform(-0.05, 0.05)) for k in range(n)]
    angles = ["%.3f" % (5.0 + 0.05 * i) for i in range(npts)]
    counts = rng.poisson(800.0, size=(npts, n))
    temps = ["%.2f" % (1.5 + 0.01 * i) for i in range(npts)]
    lines = [
        "Made-up scan %s" % os.path.basename(name),
        lambda_line,
        "",
        sep.join(written_eff),
        sep.join(shift_txt),
        "alpha1 : 10.0",
        "monitor : 100000",
        "omega : 0.00",
        "temperature : 1.50",
        "owner : nobody",
        "",
        "angle counts... temperature",
    ]
    for i in range(npts):
        if commas and i in (3, 7):
            lines.append("   ")
        lines.append(sep.join([angles[i]] + [str(c) for c in counts[i]] + [temps[i]]))
    lines.append("")
    assert max(len(t) for t in lines) <= 575
    with open(name, "w") as f:
        f.write("\n".join(lines) + "\n")

    eff = np.array([F32(t) for t in eff_txt], dtype=F32)
    eff = np.where(eff <= 0, F32(1.0), eff).astype(F32)
    if short_eff:
        eff = np.ones(n, dtype=F32)
    shift = np.array([F32(t) for t in shift_txt], dtype=F32)
    x = np.array([F32(t) for t in angles], dtype=F32)
    c = counts.astype(F32)
    lam = F32(lambda_line.split(":", 1)[1]) if "lambda :" in lambda_line else F32(0)
    out = ["FILE %s %d %d %.9g %.9g" % (os.path.basename(name), n, npts, lam, F32(temps[-1]))]
    for k in range(n):
        xs = (x - shift[k]).astype(F32)
        out.append("X %d " % (k + 1) + " ".join("%.9g" % v for v in xs))
        out.append("R %d " % (k + 1) + " ".join("%.9g" % v for v in c[:, k]))
        ys = (c[:, k] / eff[k]).astype(F32)
        out.append("C %d " % (k + 1) + " ".join("%.9g" % v for v in ys))
    return out


def main():
    d = sys.argv[1]
    out = []
    out += scan(os.path.join(d, "scan.7kx"), 50, 30, "lambda : 1.5940", False, False, 1)
    out += scan(os.path.join(d, "scan.hd2"), 70, 12, "Wave lambda : 2.52", False, True, 2)
    out += scan(os.path.join(d, "scan.7kxo"), 20, 8, "no wavelength here", True, False, 3)
    with open(os.path.join(d, "twoaxis_reference.txt"), "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
