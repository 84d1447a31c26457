#!/usr/bin/python3
"""Reference powder reflection lists for the reflection generator, from gemmi.

For each case gemmi builds the space group and the cell, lists every
reflection that is not systematically absent with d between the limits of
the case's 2theta range (one per set of equivalents under the point group
with Friedel's law), and gives its 2theta for each wavelength and its
multiplicity (the distinct images h R and -h R over gemmi's operators).

Writes refinement/engine/reflections/tests/data/powder_list_reference.txt:
  case NAME SYMBOL A B C ALPHA BETA GAMMA LAMBDA1 LAMBDA2 THMIN THMAX
                               (the engine's symbol, blanks as _)
  refl H K L MULT COMPONENT TWOTHETA      (one line per wavelength component)
Each case's limits lie at least 0.05 degrees from every reflection.
Run: tools/reflections/make_powder_list_reference.py
"""
import math
import os

import gemmi

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "refinement", "engine", "reflections",
                   "tests", "data", "powder_list_reference.txt")

# name, gemmi's symbol, the engine's symbol, cell, lambda1, lambda2, 2theta range
CASES = [
    ("diamond_like", "F d -3 m", "F d -3 m", (8.0, 8.0, 8.0, 90, 90, 90), 1.5406, 0.0, 10.0,
     120.0),
    ("hexagonal", "P 63/m m c", "P 63/m m c", (3.2, 3.2, 5.2, 90, 90, 120), 1.5406, 0.0, 15.0,
     130.0),
    ("monoclinic", "P 1 21/c 1", "P 1 21/c 1", (5.0, 7.0, 9.0, 90, 100, 90), 1.5406, 0.0, 10.0,
     60.0),
    ("two_wavelengths", "I a -3", "I a -3", (9.4, 9.4, 9.4, 90, 90, 90), 1.5406, 1.5444, 12.0,
     70.0),
    ("trigonal_hex_axes", "R -3 m:H", "R -3 m", (4.9, 4.9, 14.0, 90, 90, 120), 1.5406, 0.0, 10.0,
     90.0),
]


def two_theta(d, lam):
    x = lam / (2 * d)
    return math.degrees(2 * math.asin(x)) if x < 1 else None


def multiplicity(ops, hkl):
    images = set()
    for op in ops.sym_ops:
        h = tuple(op.apply_to_hkl(list(hkl)))
        images.add(h)
        images.add(tuple(-x for x in h))
    return len(images)


def main():
    with open(OUT, "w") as f:
        f.write("# Written by tools/reflections/make_powder_list_reference.py (gemmi %s)\n" %
                gemmi.__version__)
        for name, symbol, own_symbol, cell_p, l1, l2, t_min, t_max in CASES:
            sg = gemmi.find_spacegroup_by_name(symbol)
            cell = gemmi.UnitCell(*cell_p)
            ops = sg.operations()
            lams = [l1] + ([l2] if l2 > 0 else [])
            d_min = min(lams) / (2 * math.sin(math.radians(t_max / 2)))
            asu = gemmi.ReciprocalAsu(sg)
            seen = set()
            rows = []
            hmax = [int(2 / d_min * x) + 2 for x in (cell.a, cell.b, cell.c)]
            for h in range(-hmax[0], hmax[0] + 1):
                for k in range(-hmax[1], hmax[1] + 1):
                    for l in range(-hmax[2], hmax[2] + 1):
                        if (h, k, l) == (0, 0, 0) or ops.is_systematically_absent([h, k, l]):
                            continue
                        if not asu.is_in([h, k, l]):
                            continue
                        d = cell.calculate_d([h, k, l])
                        key = frozenset(tuple(op.apply_to_hkl([h, k, l])) for op in ops.sym_ops)
                        key = key | frozenset(tuple(-x for x in y) for y in key)
                        if key in seen:
                            continue
                        for c, lam in enumerate(lams, 1):
                            tt = two_theta(d, lam)
                            if tt is None:
                                continue
                            margin = min(abs(tt - t_min), abs(tt - t_max))
                            assert margin > 0.05, (name, h, k, l, tt)
                            if t_min <= tt <= t_max:
                                seen.add(key)
                                rows.append((h, k, l, multiplicity(ops, (h, k, l)), c, tt))
            f.write("case %s %s %g %g %g %g %g %g %.6f %.6f %g %g\n" % (
                name, own_symbol.replace(" ", "_"), *cell_p, l1, l2, t_min, t_max))
            for r in sorted(rows, key=lambda r: (r[5], r[4])):
                f.write("refl %d %d %d %d %d %.5f\n" % r)


if __name__ == "__main__":
    main()
