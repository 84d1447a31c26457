#!/usr/bin/python3
"""Reference reflections of the plotter's hkl generator, by gemmi.

For each trial crystal (a cubic F m -3 m, a hexagonal P 63/m m c and a
monoclinic P 1 21/c 1 cell) the unique reflections that are not
systematically absent with sin(theta)/lambda between the limits of a 2theta
window at lambda 1.5406 (10..110 degrees), from
gemmi.make_miller_array and GroupOps.is_systematically_absent, with their
d-spacings.  Output lines:
  "CASE name symbol a b c alpha beta gamma count"
  then "h k l d" for each reflection, sorted by d descending.

Usage: hklgen_reference.py OUTPUT
"""
import math
import sys

import gemmi

LAMBDA = 1.5406
TT_MIN, TT_MAX = 10.0, 110.0
CASES = [
    ("cubic", "F m -3 m", (4.0495, 4.0495, 4.0495, 90, 90, 90)),
    ("hexagonal", "P 63/m m c", (3.2094, 3.2094, 5.2108, 90, 90, 120)),
    ("monoclinic", "P 1 21/c 1", (5.104, 7.312, 8.897, 90, 101.3, 90)),
]


def main(out):
    s_lo = math.sin(math.radians(TT_MIN / 2)) / LAMBDA
    s_hi = math.sin(math.radians(TT_MAX / 2)) / LAMBDA
    d_min, d_max = 1 / (2 * s_hi), 1 / (2 * s_lo)
    with open(out, "w") as f:
        for name, symbol, p in CASES:
            cell = gemmi.UnitCell(*p)
            sg = gemmi.SpaceGroup(symbol)
            ops = sg.operations()
            rows = []
            for hkl in gemmi.make_miller_array(cell, sg, d_min, d_max, unique=True):
                hkl = [int(v) for v in hkl]
                if ops.is_systematically_absent(hkl):
                    continue
                d = cell.calculate_d(hkl)
                if d_min <= d <= d_max:
                    rows.append((d, hkl))
            rows.sort(key=lambda r: -r[0])
            f.write("CASE %s %s %s %d\n" % (name, symbol.replace(" ", "_"), " ".join("%g" % v for v in p), len(rows)))
            for d, (h, k, l) in rows:
                f.write("%d %d %d %.8f\n" % (h, k, l, d))


if __name__ == "__main__":
    main(sys.argv[1])
