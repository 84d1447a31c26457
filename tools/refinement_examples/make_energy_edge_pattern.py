#!/usr/bin/python3
"""An energy-dispersive X-ray pattern of NaCl that ends just below a strong
reflection, for a whole KestranoC run: the program's calculated pattern at
the generating values is held to this one over the whole range, and most
of all at the end, where the tail of (4 0 0), 0.45 keV past Emax = 50 keV,
carries most of the counts.  The range starts at 30 keV, clear of the
tails of the reflections below it.

The model is that of make_tof_examples.py's energy pattern (cctbx's |F|^2
with the International Tables 1992 form factors and the engine's f', f''
of the pattern's column; Lorentz factor d^2 times the multiplicity; the
Thompson-Cox-Hastings pseudo-Voigt of unit area cut at Wdt = 10 widths with
HG^2 = U E0^2 + V E0 + W and HL = X E0 + Y, E0 = StE1/d, at E = Zero + E0 +
StE2/d^2; the Chebyshev background over the energy range), with every
reflection whose cut profile reaches the range, wherever its peak lies.
No noise: the counts are the model itself (three decimals), so that the
observed column of the run's profile file is the reference.

Writes refinement/console/tests/data/tof/nacl_energy_edge.dat (title,
range line, counts ten to a line).
Run: tools/refinement_examples/make_energy_edge_pattern.py
"""
import math
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from make_tof_examples import ENERGY, OUT, tch, xray_reflections  # noqa: E402

EMIN, STEP, EMAX = 30.0, 0.01, 50.0
WDT = 10.0


def main():
    e = ENERGY
    x_e = np.arange(EMIN, EMAX + 0.5 * STEP, STEP)
    x = np.clip(2.0 * (x_e - 0.5 * (EMIN + EMAX)) / (EMAX - EMIN), -1.0, 1.0)
    model = np.full_like(x_e, e["bck"][0])
    for m, c in enumerate(e["bck"][1:], start=1):
        model += c * np.cos(m * np.arccos(x))
    reached = []
    for d, mult, f2 in xray_reflections(e["ste1"] / (EMAX + 10.0)):
        e0 = e["ste1"] / d
        E = e["zero"] + e0 + e["ste2"] / d ** 2
        hg = math.sqrt(e["U"] * e0 ** 2 + e["V"] * e0 + e["W"])
        H, eta = tch(hg, e["X"] * e0 + e["Y"])
        if E - WDT * H > EMAX or E + WDT * H < EMIN:
            continue
        # (The start of the range is clear of tails: the program, as for
        # angle patterns, generates nothing below it.)
        assert E > EMIN
        t = (x_e - E) / H
        pv = (np.abs(t) <= WDT) * (eta * 2.0 / (math.pi * H) / (1.0 + 4.0 * t * t)
              + (1.0 - eta) * 2.0 * math.sqrt(math.log(2.0) / math.pi) / H
              * np.exp(-4.0 * math.log(2.0) * t * t))
        model += e["scale"] * mult * f2 * d * d * pv
        if E > EMAX:
            reached.append((E, H))
    assert reached, "no reflection past the end reaches the range"
    with open(os.path.join(OUT, "nacl_energy_edge.dat"), "w") as f:
        f.write("NaCl, energy-dispersive pattern ending below (4 0 0) "
                "(make_energy_edge_pattern.py)\n")
        f.write("%.4f %.4f %.4f\n" % (x_e[0], STEP, x_e[-1]))
        for i in range(0, len(model), 10):
            f.write(" ".join("%.3f" % v for v in model[i:i + 10]) + "\n")
    for E, H in reached:
        print("past the end: E = %.3f keV, H = %.4f keV" % (E, H))


if __name__ == "__main__":
    main()
