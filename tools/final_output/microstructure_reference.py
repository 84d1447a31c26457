#!/usr/bin/python3
"""Reference values of the micro-structural analysis of three reflections.

The inputs are those that refinement/engine/final_output/tests/
test_reflection_outputs.cpp gives the reflections (widths, positions,
instrumental terms, the phase's U, X, Y and GauSiz).  The integral breadths
are computed by numerical integration of the pseudo-Voigt profiles
(scipy.integrate.quad), not by the closed formula; sizes and strains follow
from the size and strain breadths.  Writes microstructure_reference.txt
beside the test.

Run: /usr/bin/python3 tools/final_output/microstructure_reference.py
"""
import math
import os

import numpy as np
from scipy import integrate

LAMBDA = 1.54056
U, X, Y, GAUSIZ, Z = 0.01, 0.02, 0.03, 0.004, 0.0
# 2theta, H, eta, d, HALFG, HALFL, GGI, CCI
REFLECTIONS = [
    (30.0, 0.12, 0.5, 2.98, 0.10, 0.05, 0.06**2, 0.02),
    (60.0, 0.15, 0.6, 1.54, 0.12, 0.07, 0.07**2, 0.03),
    (80.0, 0.16, 0.4, 1.20, 0.13, 0.01, 0.08**2, 0.02),
]


def tch(hg, hl):
    h = (hg**5 + 2.69269 * hg**4 * hl + 2.42843 * hg**3 * hl**2 + 4.47163 * hg**2 * hl**3
         + 0.07842 * hg * hl**4 + hl**5) ** 0.2
    q = hl / h if h > 0 else 0.0
    return h, max(1.36603 * q - 0.47719 * q * q + 0.11116 * q**3, 1e-6)


def pv_breadth(w, eta):
    """Integral breadth (area over peak) of the pseudo-Voigt eta L + (1 - eta) G
    of normalised Lorentzian and Gaussian profiles of FWHM w."""
    if w <= 0:
        return 0.0
    cg = 2 * math.sqrt(math.log(2) / math.pi) / w
    g = lambda x: cg * math.exp(-4 * math.log(2) * (x / w) ** 2)
    lo = lambda x: 2 / (math.pi * w) / (1.0 + 4 * (x / w) ** 2)
    f = lambda x: eta * lo(x) + (1 - eta) * g(x)
    cut = 50 * w
    # The Lorentzian tail beyond the cut in closed form.
    area = 2 * (integrate.quad(f, 0, cut, limit=400)[0]
                + eta * (1 / math.pi) * (math.pi / 2 - math.atan(2 * cut / w)))
    return area / f(0.0)


def reference(r):
    tt, H, eta, d, halfg, halfl, ggi, cci = r
    hgo, hgi, hlo, hli = halfg, math.sqrt(ggi), halfl, cci
    hg2, hl = hgo**2 - hgi**2, hlo - hli
    s = 1 / d
    if hg2 < 0 or hl < 0:
        return ("limited", s, hgo, hgi, hlo, hli, hg2, hl)
    th = math.radians(tt / 2)
    q = math.cos(th) / LAMBDA
    deg = math.pi / 180
    hgs = math.tan(th) * math.sqrt(abs(U))
    hls = X * math.tan(th)
    hlz = Y / math.cos(th)
    hgz = math.sqrt(abs(GAUSIZ)) / math.cos(th)
    bs = pv_breadth(*tch(hgs, hls)) * deg * q
    bz = pv_breadth(*tch(hgz, hlz)) * deg * q
    bt = pv_breadth(*tch(math.sqrt(abs(hg2)), hl)) * deg * q
    bvo = pv_breadth(H, eta) * deg * q
    # Gaussian and Lorentzian sample breadths: sqrt(pi/ln2)/2 and pi/2 of
    # their widths, in reciprocal units.
    bg = math.sqrt(abs((hgo * deg) ** 2 - (hgi * deg) ** 2)) * 0.5 * math.sqrt(math.pi / math.log(2)) * q
    bl = hl * deg * math.pi / 2 * q
    k = abs(bl / (math.sqrt(math.pi) * bg))
    beta = bg / ((-math.sqrt(math.pi) / 2 - 0.234 * math.exp(-2.176 * k)) * k
                 + 0.5 * math.sqrt(math.pi * k * k + 4))
    size = 1 / bz
    strain = 0.5 * bs * d * 1e4
    return ("normal", s, hgo, hgi, hlo, hli, bg * 1e3, bl * 1e3, beta * 1e3, bvo * 1e3, size,
            strain, bt * 1e3)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, "..", "..", "refinement", "engine", "final_output", "tests", "data",
                       "microstructure_reference.txt")
    rows = [reference(r) for r in REFLECTIONS]
    sizes = np.array([r[10] for r in rows if r[0] == "normal"])
    strains = np.array([r[11] for r in rows if r[0] == "normal"])
    with open(out, "w") as f:
        f.write("# kind s HGo HGi HLo HLi (betaG betaL beta betaVo size strain betaT | HG2 HL)\n")
        for r in rows:
            f.write(r[0] + " " + " ".join("%.7g" % v for v in r[1:]) + "\n")
        f.write("average %.7g %.7g %.7g %.7g\n" % (sizes.mean(), sizes.std(), strains.mean(), strains.std()))


if __name__ == "__main__":
    main()
