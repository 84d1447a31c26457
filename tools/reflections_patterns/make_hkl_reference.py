#!/usr/bin/python3
"""Reference reflection lists of the reflection tests, from gemmi.

For every space-group type in its reference setting and a few other
settings, gemmi builds the group from the Hall symbol and lists, for a cell
of the group's crystal system up to a sin(theta)/lambda limit, the unique
reflections that are not systematically absent (gemmi's own asymmetric
unit), each with its multiplicity under Friedel's law, and marks which
reflections of the box -4..4 are systematically absent.

Then, for every row of the library's settings table
(library/symmetry/orbx_group_tables_settings.inc) whose operators are not
among those above, gemmi builds the group from the row's Hall symbol and
lists one reflection of each set of equivalent reflections (the orbits of
gemmi's GroupOps under Friedel's law), not systematically absent, up to a
smaller limit, on a cell of the setting's axes (rhombohedral axes for the
":R" rows).  These go to hkl_settings_reference.txt in the same records,
the setting given by the library's own Hall symbol.

Writes library/reflections_patterns/tests/data/hkl_reference.txt:
  setting HALL_WITH_UNDERSCORES           (gemmi's Hall symbol, blanks as _)
  number N                                (its space-group number)
  cell A B C ALPHA BETA GAMMA
  smax S                                  (no reflection within 1e-4 of it)
  absent HEX    729 bits, h then k then l from -4 to 4 (l fastest), first
                index in the most significant bit of the first digit
  refl H K L MULT                         (gemmi's representatives)
Run: tools/reflections_patterns/make_hkl_reference.py
"""
import itertools
import math
import os
import re

import gemmi

ROOT = os.path.join(os.path.dirname(__file__), "..", "..")
OUT = os.path.join(ROOT, "library", "reflections_patterns", "tests", "data", "hkl_reference.txt")
OUT_SETTINGS = os.path.join(ROOT, "library", "reflections_patterns", "tests", "data",
                            "hkl_settings_reference.txt")
SETTINGS_TABLE = os.path.join(ROOT, "library", "symmetry", "orbx_group_tables_settings.inc")
OTHER_SETTINGS = ["P 1 1 2", "P 2 1 1", "P 1 1 21/b", "P 21/b 1 1", "A 1 2/n 1", "I 1 2/a 1",
                  "B 1 1 2/b", "P b n m", "P c m n", "C c c b", "A e m a", "F d d d:2",
                  "I 41/a:2", "P 4/n:2", "P 42/n c m:2", "F d -3 m:2", "P n -3:2", "I a -3 d"]


def rotations(sg):
    return ops_rotations(sg.operations())


def ops_rotations(ops):
    return [[[r // 24 for r in row] for row in op.rot] for op in ops.sym_ops]


def unique_axis(sg):
    return unique_axis_of(rotations(sg))


def unique_axis_of(rots):
    for r in rots:
        det = (r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1]) -
               r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0]) +
               r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0]))
        # A two-fold rotation (determinant 1, trace -1) keeps its axis; a
        # mirror (determinant -1, trace 1) reverses its normal.
        if det * (r[0][0] + r[1][1] + r[2][2]) == -1:
            return [det * r[i][i] for i in range(3)].index(1)
    return 1


def cell_of(sg):
    return cell_of_system(sg.crystal_system_str(), rotations(sg))


def system_of_number(n):
    for top, name in ((2, "triclinic"), (15, "monoclinic"), (74, "orthorhombic"),
                      (142, "tetragonal"), (167, "trigonal"), (194, "hexagonal")):
        if n <= top:
            return name
    return "cubic"


def rhombohedral_axes(rots):
    # The three-fold along [111] permutes the axes cyclically.
    return [[0, 0, 1], [1, 0, 0], [0, 1, 0]] in rots or [[0, 1, 0], [0, 0, 1], [1, 0, 0]] in rots


def cell_of_system(system, rots):
    if system == "trigonal" and rhombohedral_axes(rots):
        return (5.9, 5.9, 5.9, 76.0, 76.0, 76.0)
    if system == "triclinic":
        return (5.1, 5.7, 6.3, 80.0, 85.0, 95.0)
    if system == "monoclinic":
        angles = [90.0, 90.0, 90.0]
        angles[unique_axis_of(rots)] = 100.0
        return (5.1, 5.7, 6.3, *angles)
    if system == "orthorhombic":
        return (5.1, 5.7, 6.3, 90.0, 90.0, 90.0)
    if system == "tetragonal":
        return (5.3, 5.3, 6.1, 90.0, 90.0, 90.0)
    if system in ("trigonal", "hexagonal"):
        return (5.3, 5.3, 6.7, 90.0, 90.0, 120.0)
    return (7.9, 7.9, 7.9, 90.0, 90.0, 90.0)


def laue_orbit(h, rots):
    out = set()
    for r in rots:
        hp = tuple(sum(h[m] * r[m][j] for m in range(3)) for j in range(3))
        out.add(hp)
        out.add(tuple(-x for x in hp))
    return out


def clear_limit(cell, smax):
    # Keep every reflection well away from the limit (single precision in
    # the library): nudge the limit until none lies within 1e-4 of it.
    while True:
        close = False
        for h in itertools.product(range(-25, 26), repeat=3):
            s = 0.5 / cell.calculate_d(list(h)) if h != (0, 0, 0) else 0.0
            if abs(s - smax) < 1e-4:
                close = True
                break
        if not close:
            return smax
        smax *= 1.0007


def block(sg):
    cell = gemmi.UnitCell(*cell_of(sg))
    rots = rotations(sg)
    order = len(laue_orbit((1, 2, 3), rots))
    smax = clear_limit(cell, min(0.8, 0.32 * (order / 2.0) ** (1.0 / 3.0)))
    dmin = 0.5 / smax
    ops = sg.operations()
    lines = ["setting " + sg.hall.replace(" ", "_"), "number %d" % sg.number,
             "cell %g %g %g %g %g %g" % cell_of(sg), "smax %.9g" % smax]
    bits = "".join("1" if ops.is_systematically_absent(list(h)) else "0"
                   for h in itertools.product(range(-4, 5), repeat=3))
    bits += "0" * (-len(bits) % 4)
    lines.append("absent " + "".join("%x" % int(bits[i:i + 4], 2) for i in range(0, len(bits), 4)))
    for h in gemmi.make_miller_array(cell, sg, dmin, 0.0, True):
        h = tuple(int(x) for x in h)
        lines.append("refl %d %d %d %d" % (*h, len(laue_orbit(h, rots))))
    return lines


def library_settings():
    """(number, Hall symbol) of every row of the library's settings table."""
    rows = []
    pattern = re.compile(r'\{\s*(\d+),\s*"((?:[^"\\]|\\.)*)",\s*"((?:[^"\\]|\\.)*)"')
    with open(SETTINGS_TABLE) as f:
        for line in f:
            m = pattern.match(line.strip())
            if m:
                rows.append((int(m.group(1)), m.group(3).replace('\\"', '"')))
    return rows


def op_key(ops):
    return frozenset(op.triplet() for op in ops)


def orbit_block(number, hall):
    """The records of one library setting: gemmi's orbits of its operators."""
    ops = gemmi.symops_from_hall(hall)
    rots = ops_rotations(ops)
    cell_parameters = cell_of_system(system_of_number(number), rots)
    cell = gemmi.UnitCell(*cell_parameters)
    order = len(laue_orbit((1, 2, 3), rots))
    smax = clear_limit(cell, min(0.6, 0.24 * (order / 2.0) ** (1.0 / 3.0)))
    lines = ["setting " + hall.replace(" ", "_"), "number %d" % number,
             "cell %g %g %g %g %g %g" % cell_parameters, "smax %.9g" % smax]
    bits = "".join("1" if ops.is_systematically_absent(list(h)) else "0"
                   for h in itertools.product(range(-4, 5), repeat=3))
    bits += "0" * (-len(bits) % 4)
    lines.append("absent " + "".join("%x" % int(bits[i:i + 4], 2) for i in range(0, len(bits), 4)))
    seen = set()
    m = [int(2 * smax * cell_parameters[i]) + 3 for i in range(3)]
    for h in itertools.product(*(range(-x, x + 1) for x in m)):
        if h == (0, 0, 0) or 0.5 / cell.calculate_d(list(h)) > smax:
            continue
        orbit = laue_orbit(h, rots)
        key = max(orbit)
        if key in seen or ops.is_systematically_absent(list(h)):
            continue
        seen.add(key)
        lines.append("refl %d %d %d %d" % (*key, len(orbit)))
    return lines


def main():
    groups = [gemmi.find_spacegroup_by_number(n) for n in range(1, 231)]
    groups += [gemmi.find_spacegroup_by_name(name) for name in OTHER_SETTINGS]
    lines = ["# Generated by tools/reflections_patterns/make_hkl_reference.py (gemmi %s);"
             " do not edit." % gemmi.__version__]
    for sg in groups:
        lines += block(sg)
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")
    done = {op_key(sg.operations()) for sg in groups}
    lines = ["# Generated by tools/reflections_patterns/make_hkl_reference.py (gemmi %s);"
             " do not edit." % gemmi.__version__]
    for number, hall in library_settings():
        key = op_key(gemmi.symops_from_hall(hall))
        if key in done:
            continue
        done.add(key)
        lines += orbit_block(number, hall)
    with open(OUT_SETTINGS, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
