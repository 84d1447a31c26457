#!/usr/bin/python3
"""Reference distances of the geometry tests, from gemmi's space groups and
cell metric.

Usage: python3 tools/geometry_maps/make_distance_reference.py
Writes library/geometry_maps/tests/data/distances_reference.txt: for each
structure (NaCl, corundum, quartz, a molecule in P 21/c, and four with
atoms near 0, near 1 and outside [0, 1) in oblique cells: P -1, P 21/c,
C 2/m and P 63/m m c) its cell, space group and atoms, then every neighbour within 3.5 A of each atom of the
asymmetric unit as the neighbour's label, its position (fractional) and the
distance.  Every image of every atom by gemmi's operators (centring
included) and every lattice translate within reach (the reach along a*
plus the largest coordinate, so that no translate that can come close is
left out) is measured with gemmi's cell; images that coincide are counted once.  (The NeighborSearch of the
gemmi 0.5.7 that Debian ships gives wrong positions for the symmetry marks
of small structures, so the images are enumerated here.)  Needs
python3-gemmi.
"""
import itertools
import os

import gemmi

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "library", "geometry_maps", "tests",
                   "data", "distances_reference.txt")
DMAX = 3.5

STRUCTURES = [
    ("NaCl", "F m -3 m", (5.6402, 5.6402, 5.6402, 90, 90, 90),
     [("Na1", "Na", (0, 0, 0)), ("Cl1", "Cl", (0.5, 0.5, 0.5))]),
    ("corundum", "R -3 c:H", (4.7589, 4.7589, 12.991, 90, 90, 120),
     [("Al1", "Al", (0, 0, 0.35216)), ("O1", "O", (0.30624, 0, 0.25))]),
    ("quartz", "P 32 2 1", (4.9134, 4.9134, 5.4052, 90, 90, 120),
     [("Si1", "Si", (0.4697, 0, 0)), ("O1", "O", (0.4135, 0.2669, 0.1191))]),
    ("molecule", "P 1 21/c 1", (7.1, 9.3, 8.2, 90, 104.5, 90),
     [("C1", "C", (0.12, 0.23, 0.34)), ("C2", "C", (0.25, 0.18, 0.45)),
      ("O1", "O", (0.31, 0.07, 0.41)), ("N1", "N", (0.05, 0.31, 0.22)),
      ("C3", "C", (0.40, 0.25, 0.55)), ("H1", "H", (0.07, 0.36, 0.14))]),
    # Images under -x of atoms near 1, and atoms outside the cell, need
    # translations of two cells and more.
    ("triclinic_edges", "P -1", (5.2, 6.1, 7.3, 68, 103, 81),
     [("O1", "O", (0.95, 0.48, 0.03)), ("C1", "C", (-0.04, 0.97, 1.02)),
      ("C2", "C", (1.31, -0.22, 0.51)), ("N1", "N", (0.5, 0.02, 0.98))]),
    ("monoclinic_outside", "P 1 21/c 1", (6.3, 7.4, 8.8, 90, 117.5, 90),
     [("Fe1", "Fe", (1.12, -0.77, 2.05)), ("O1", "O", (0.98, 0.02, 0.99)),
      ("O2", "O", (-0.35, 1.6, -0.1))]),
    ("centred_oblique", "C 1 2/m 1", (9.8, 5.6, 7.1, 90, 125.0, 90),
     [("K1", "K", (0.97, 0.5, -0.03)), ("O1", "O", (0.02, 0.0, 0.96)),
      ("Si1", "Si", (-0.61, 0.25, 1.4))]),
    ("hexagonal_edges", "P 63/m m c", (3.2, 3.2, 5.2, 90, 90, 120),
     [("Zn1", "Zn", (0.99, 0.01, 0.26)), ("S1", "S", (1.31, 0.61, -0.62))]),
]


def neighbours(cell, sg, atoms, x0):
    """(label, position, distance) of every neighbour of x0 within DMAX."""
    rec = cell.reciprocal()
    far = max(abs(v) for _, _, xyz in atoms + [(None, None, x0)] for v in xyz)
    reach = [int(DMAX * r + 2 * far) + 2 for r in (rec.a, rec.b, rec.c)]
    found = {}
    for label, _, xyz in atoms:
        for op in sg.operations():
            y = op.apply_to_xyz(list(xyz))
            for t in itertools.product(*(range(-r - 1, r + 2) for r in reach)):
                p = [y[0] + t[0], y[1] + t[1], y[2] + t[2]]
                d = cell.orthogonalize(gemmi.Fractional(p[0] - x0[0], p[1] - x0[1],
                                                        p[2] - x0[2])).length()
                if 0.001 <= d <= DMAX:
                    key = (label, round(p[0], 4), round(p[1], 4), round(p[2], 4))
                    found[key] = (label, p, d)
    return sorted(found.values(), key=lambda n: (n[2], n[0], n[1]))


def main():
    with open(OUT, "w") as out:
        out.write("# gemmi %s operators and cell: neighbours within %.1f A\n" % (gemmi.__version__, DMAX))
        for name, symbol, parameters, atoms in STRUCTURES:
            cell = gemmi.UnitCell(*parameters)
            sg = gemmi.SpaceGroup(symbol)
            out.write("structure %s %s\n" % (name, symbol.replace(" ", "_")))
            out.write("cell %s\n" % " ".join("%g" % v for v in parameters))
            for label, _, xyz in atoms:
                out.write("atom %s %.6f %.6f %.6f\n" % ((label,) + xyz))
            for label0, _, xyz0 in atoms:
                for label, p, d in neighbours(cell, sg, atoms, xyz0):
                    out.write("neighbour %s %s %.6f %.6f %.6f %.6f\n" % (label0, label, p[0], p[1],
                                                                         p[2], d))


if __name__ == "__main__":
    main()
