#!/usr/bin/python3
"""Energy-dispersive X-ray patterns of NaCl whose ends lie just beside a
strong reflection, for whole KestranoC runs: the program's calculated
pattern at the generating values is held to these over the whole range,
and most of all at the ends.  Both end at Emax = 50 keV, where the tail of
(4 0 0), 0.45 keV past the end, carries most of the counts; the first
starts at 30 keV, clear of the tails of the reflections below it, the
second at 36 keV, where the tail of (2 2 0), 0.35 keV before the start,
carries most of the counts of the first points.

The model is that of make_tof_examples.py's energy pattern (cctbx's |F|^2
with the International Tables 1992 form factors and the engine's f', f''
of the pattern's column; Lorentz factor d^2 times the multiplicity; the
Thompson-Cox-Hastings pseudo-Voigt of unit area cut at Wdt = 10 widths with
HG^2 = U E0^2 + V E0 + W and HL = X E0 + Y, E0 = StE1/d, at E = Zero + E0 +
StE2/d^2; the Chebyshev background over the energy range), with every
reflection whose cut profile reaches the range, wherever its peak lies.
No noise: the counts are the model itself (three decimals), so that the
observed column of the run's profile file is the reference.

Writes refinement/console/tests/data/tof/nacl_energy_edge.dat (30 to 50
keV) and nacl_energy_low_edge.dat (36 to 50 keV): title, range line,
counts ten to a line.
Run: tools/refinement_examples/make_energy_edge_pattern.py
"""
import math
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from make_tof_examples import ENERGY, OUT, tch, xray_reflections  # noqa: E402

STEP = 0.01
WDT = 10.0
# file, first and last energy, title
PATTERNS = [
    ("nacl_energy_edge.dat", 30.0, 50.0,
     "NaCl, energy-dispersive pattern ending below (4 0 0) (make_energy_edge_pattern.py)"),
    ("nacl_energy_low_edge.dat", 36.0, 50.0,
     "NaCl, energy-dispersive pattern starting above (2 2 0) and ending below (4 0 0) "
     "(make_energy_edge_pattern.py)"),
]


def write_pattern(name, emin, emax, title):
    e = ENERGY
    x_e = np.arange(emin, emax + 0.5 * STEP, STEP)
    x = np.clip(2.0 * (x_e - 0.5 * (emin + emax)) / (emax - emin), -1.0, 1.0)
    model = np.full_like(x_e, e["bck"][0])
    for m, c in enumerate(e["bck"][1:], start=1):
        model += c * np.cos(m * np.arccos(x))
    outside = []
    for d, mult, f2 in xray_reflections(e["ste1"] / (emax + 10.0)):
        e0 = e["ste1"] / d
        E = e["zero"] + e0 + e["ste2"] / d ** 2
        hg = math.sqrt(e["U"] * e0 ** 2 + e["V"] * e0 + e["W"])
        H, eta = tch(hg, e["X"] * e0 + e["Y"])
        if E - WDT * H > emax or E + WDT * H < emin:
            continue
        t = (x_e - E) / H
        pv = (np.abs(t) <= WDT) * (eta * 2.0 / (math.pi * H) / (1.0 + 4.0 * t * t)
              + (1.0 - eta) * 2.0 * math.sqrt(math.log(2.0) / math.pi) / H
              * np.exp(-4.0 * math.log(2.0) * t * t))
        model += e["scale"] * mult * f2 * d * d * pv
        if E > emax or E < emin:
            outside.append((E, H))
    assert any(E > emax for E, _ in outside), "no reflection past the end reaches the range"
    with open(os.path.join(OUT, name), "w") as f:
        f.write(title + "\n")
        f.write("%.4f %.4f %.4f\n" % (x_e[0], STEP, x_e[-1]))
        for i in range(0, len(model), 10):
            f.write(" ".join("%.3f" % v for v in model[i:i + 10]) + "\n")
    for E, H in outside:
        print("%s: outside the range: E = %.3f keV, H = %.4f keV" % (name, E, H))


def main():
    for pattern in PATTERNS:
        write_pattern(*pattern)


if __name__ == "__main__":
    main()
