#!/usr/bin/python3
"""A NaCl pattern broadened by a known isotropic crystallite size and
micro-strain, for the whole-run test of the micro-structural analysis.

The instrument is a Thompson-Cox-Hastings pseudo-Voigt of the widths
    HG^2 = Ui tan^2 + Vi tan + Wi,   HL = Xi tan + Yi / cos
(degrees 2theta), written as the run's resolution file.  The sample adds
  - a Lorentzian size width HL_size = (360/pi^2) lambda / (D cos theta), so
    that its integral breadth in reciprocal units, (pi/2) HL (pi/180)
    cos(theta)/lambda, is 1/D (D the apparent size);
  - a Gaussian strain width HG_strain = tan(theta) sqrt(Us), whose integral
    breadth in reciprocal units is beta = 1.0644670 HG (pi/180) cos/lambda
    (1.0644670 = sqrt(pi/ln 2)/2), with the maximum strain e = beta d / 2,
    that is sqrt(Us) = 4 e (180/pi) / 1.0644670.
The widths combine as HG^2 = (Ui + Us) tan^2 + Vi tan + Wi and
HL = Xi tan + (Yi + Ys)/cos, and each reflection is the TCH pseudo-Voigt of
unit area (the TCH total width and mixing, own code below), cut at WDT
widths, times its cctbx intensity (the structure factors of
make_simulated_examples.py), multiplicity, the scale and the
Lorentz-polarisation factor (1 + Cthm cos^2 2theta)/(2 sin^2 theta cos theta),
for both wavelengths; the background is a polynomial in 2theta/Bkpos - 1.
The counts are Poisson deviates (numpy's default generator, fixed seed).

Writes refinement/console/tests/data/size_strain/:
  sizestrain.dat   the counts (title, range line, ten counts a line)
  sizestrain.irf   the resolution file (title, U V W X Y 0 for each wavelength)
  truth.txt        "value NAME VALUE": the size D (Angstrom), the maximum
                   strain e (in 1e-4), the sample's Us and Ys and the
                   generating scale, cell, zero and background
Run: tools/final_output/make_size_strain_pattern.py
"""
import math
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "refinement_examples"))
# The wavelengths, their ratio, monochromator, zero, background position and
# peak range of the simulated examples.
from make_simulated_examples import (BKPOS, CTHM, LAMBDA, NACL, RATIO, WDT, ZERO,  # noqa: E402
                                     structure_factors, write_counts)

OUT = os.path.join(HERE, "..", "..", "refinement", "console", "tests", "data", "size_strain")
INSTRUMENT = (0.004, -0.002, 0.003, 0.0, 0.005)  # Ui Vi Wi Xi Yi
SIZE = 500.0            # Angstrom
STRAIN = 10.0           # maximum strain in 1e-4
SCALE = 0.01
BACKGROUND = (400.0, -60.0, 90.0)
PV_BREADTH = 0.5 * math.sqrt(math.pi / math.log(2.0))  # Gaussian integral breadth / FWHM

US = (4.0 * STRAIN * 1e-4 * 180.0 / math.pi / PV_BREADTH) ** 2
YS = 360.0 * LAMBDA[0] / (math.pi ** 2 * SIZE)


def tch(hg, hl):
    """Total FWHM and mixing of the Thompson-Cox-Hastings pseudo-Voigt."""
    h = (hg ** 5 + 2.69269 * hg ** 4 * hl + 2.42843 * hg ** 3 * hl ** 2 +
         4.47163 * hg ** 2 * hl ** 3 + 0.07842 * hg * hl ** 4 + hl ** 5) ** 0.2
    q = hl / h
    return h, 1.36603 * q - 0.47719 * q * q + 0.11116 * q ** 3


def pseudo_voigt(delta, h, eta):
    """Unit-area pseudo-Voigt of FWHM h at offsets delta."""
    z = (delta / h) ** 2
    gauss = 2.0 * math.sqrt(math.log(2.0) / math.pi) / h * np.exp(-4.0 * math.log(2.0) * z)
    lorentz = 2.0 / (math.pi * h) / (1.0 + 4.0 * z)
    return (1.0 - eta) * gauss + eta * lorentz


def add_peaks(y, x, peaks, lam, ratio, cthm, zero, uvw, xy, wdt):
    """Adds to y(x) each peak (d, strength) at both wavelengths: strength
    times the Lorentz-polarisation factor times the TCH pseudo-Voigt of unit
    area of the widths HG^2 = U tan^2 + V tan + W, HL = X tan + Y/cos, cut
    at wdt widths, at 2theta + zero (the second wavelength times ratio)."""
    for d, strength in peaks:
        for w, l in enumerate(lam):
            s = l / (2.0 * d)
            if s >= 1.0:
                continue
            theta = math.asin(s)
            tt, ct = math.tan(theta), math.cos(theta)
            lp = (1.0 + cthm * math.cos(2.0 * theta) ** 2) / (2.0 * math.sin(theta) ** 2 * ct)
            h, eta = tch(math.sqrt(uvw[0] * tt * tt + uvw[1] * tt + uvw[2]), xy[0] * tt + xy[1] / ct)
            delta = x - (2.0 * math.degrees(theta) + zero)
            inside = np.abs(delta) <= wdt * h
            y[inside] += strength * (1.0 if w == 0 else ratio) * lp * pseudo_voigt(delta[inside], h, eta)
    return y


def calculated(x):
    t = x / BKPOS - 1.0
    y = sum(b * t ** k for k, b in enumerate(BACKGROUND))
    ui, vi, wi, xi, yi = INSTRUMENT
    peaks = [(d, SCALE * mult * f2) for mult, d, f2 in structure_factors(NACL, 0.8)]
    return add_peaks(y, x, peaks, LAMBDA, RATIO, CTHM, ZERO, (ui + US, vi, wi), (xi, yi + YS), WDT)


def main():
    os.makedirs(OUT, exist_ok=True)
    x = 10.0 + 0.02 * np.arange(5001)
    counts = np.random.default_rng(20261227).poisson(calculated(x))
    write_counts(os.path.join(OUT, "sizestrain.dat"),
                 "NaCl broadened by size and strain (make_size_strain_pattern.py)", x, counts)
    with open(os.path.join(OUT, "sizestrain.irf"), "w") as f:
        f.write("Instrumental resolution of the size-strain pattern\n")
        for _ in LAMBDA:
            f.write("".join("%10.6f" % v for v in INSTRUMENT) + "  0.000000\n")
    with open(os.path.join(OUT, "truth.txt"), "w") as f:
        for name, v in (("size", SIZE), ("strain", STRAIN), ("Us", US), ("Ys", YS),
                        ("scale", SCALE), ("a", NACL[2]), ("zero", ZERO),
                        ("bck0", BACKGROUND[0]), ("bck1", BACKGROUND[1]),
                        ("bck2", BACKGROUND[2])):
            f.write("value %s %.9g\n" % (name, v))


if __name__ == "__main__":
    main()
