#!/usr/bin/python3
"""numpy's recomputation of the simulated anomalous differences of a run:
the calculated profile of the resonant pattern p and its non-resonant
profile (the same reflections with the squared structure factors of the
reference pattern q), from the two patterns' Hkl 5 files (h k l, Mult,
F^2 and d) and the pattern's profile values, each reflection a
Thompson-Cox-Hastings pseudo-Voigt of unit area (make_size_strain_pattern.py)
at both wavelengths, times scale, Mult, F^2, the Lorentz-polarisation factor
(1 + Cthm cos^2 2theta)/(2 sin^2 theta cos theta) and the intensity ratio
of the second wavelength, cut at WDT widths.

Usage: check_nonresonant_profile.py PGF HKL_P HKL_Q OUT L1 L2 RATIO CTHM ZERO
       U V W X Y SCALE WDT XMAX
PGF is the four-curve graphics file of the run (curve 2: the calculated
profile, curve 3: the non-resonant one, both normalised by the run's
factor s).  numpy's two curves are brought to the run's by one factor (the
least-squares s of the calculated curve); OUT gets one line "calculated
nonresonant": the largest deviation of each curve from numpy's, relative to
the curve's largest value, over the points below XMAX (the Hkl 5 files
list the reflections of the range: the tails of those beyond its end are
left out of the comparison).
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "final_output"))
from make_size_strain_pattern import add_peaks  # noqa: E402


def pgf_curves(path):
    curves = []
    for line in open(path):
        if line.startswith("# >>>>>>>> PATTERN #:"):
            curves.append([])
        elif line.strip() and not line.startswith("#") and curves:
            x, y = line.split()[:2]
            curves[-1].append((float(x), float(y)))
    return [np.array(c) for c in curves]


def squared_factors(path):
    out = {}
    for line in open(path).read().split("\n")[3:]:
        w = line.split()
        if len(w) == 9:
            out[tuple(int(v) for v in w[:3])] = (int(w[3]), float(w[6]), float(w[8]))
    return out


def profile(x, reflections, f2, lam, ratio, cthm, zero, uvw, xy, scale, wdt):
    peaks = [(d, scale * mult * f2[hkl]) for hkl, (mult, d, _) in reflections.items()]
    return add_peaks(np.zeros_like(x), x, peaks, lam, ratio, cthm, zero, uvw, xy, wdt)


def main():
    pgf, hkl_p, hkl_q, out = sys.argv[1:5]
    l1, l2, ratio, cthm, zero, u, v, w, x_, y_, scale, wdt, xmax = map(float, sys.argv[5:18])
    curves = pgf_curves(pgf)
    keep = curves[1][:, 0] < xmax
    x, ycr = curves[1][keep, 0], curves[1][keep, 1]
    ynr = curves[2][keep, 1]
    p, q = squared_factors(hkl_p), squared_factors(hkl_q)
    args = ((l1, l2), ratio, cthm, zero, (u, v, w), (x_, y_), scale, wdt)
    own = profile(x, p, {h: r[2] for h, r in p.items()}, *args)
    reference = profile(x, p, {h: q[h][2] if h in q else 0.0 for h in p}, *args)
    s = float(np.dot(ycr, own) / np.dot(own, own))
    with open(out, "w") as f:
        f.write("%.6g %.6g\n" % (np.abs(ycr - s * own).max() / ycr.max(),
                                 np.abs(ynr - s * reference).max() / ynr.max()))


if __name__ == "__main__":
    main()
