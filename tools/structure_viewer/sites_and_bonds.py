#!/usr/bin/python3
"""Reference sites and bonds of the structure viewer's atom list.

    /usr/bin/python3 tools/structure_viewer/sites_and_bonds.py \
        > structure_viewer/vistrelle/tests/data/sites_and_bonds.txt

The sites of each atom are gemmi's orbit of the site in the unit cell
(SmallStructure.get_all_unit_cell_sites, wrapped into [0, 1)); the bonds are
a numpy search over the 27 translations -1, 0, 1 of every pair of those
sites, lengths from the metric tensor, kept when dmin <= d <= dmax and
d > 0.01 A.  A bond is written once in a canonical form: the segment shifted
so that its first end lies in the cell, the lesser of its two directions,
coordinates rounded to 4 decimals.
"""
import itertools
import math

import gemmi
import numpy as np

CASES = [
    # name, our symbol, gemmi symbol, cell, atoms, bond searches
    ("nacl", "F m -3 m", "F m -3 m", (5.640209, 5.640209, 5.640209, 90, 90, 90),
     [("Na1", "NA", (0.0, 0.0, 0.0)), ("Cl1", "CL", (0.5, 0.5, 0.5))],
     [("Na1", "Cl1", 0.0, 3.0, 0), ("CL", "CL", 0.0, 4.0, 1)]),
    ("monoclinic", "P 21/c", "P 1 21/c 1", (5.1, 6.2, 7.3, 90, 103.5, 90),
     [("Fe1", "FE", (0.1, 0.2, 0.3)), ("O1", "O", (0.25, 0.55, 0.05)),
      ("O2", "O", (0.0, 0.5, 0.0))],
     [("Fe1", "O1", 1.0, 3.4, 0), ("Fe1", "Fe1", 0.0, 4.5, 0), ("O", "O", 0.0, 3.5, 1),
      ("Fe1", "O2", 0.5, 4.0, 0)]),
    ("hexagonal", "P 63/m m c", "P 63/m m c", (3.2, 3.2, 5.2, 90, 90, 120),
     [("Mg1", "MG", (1.0 / 3, 2.0 / 3, 0.25))],
     [("Mg1", "Mg1", 0.0, 3.3, 0)]),
    ("near_face", "P 2", "P 1 2 1", (4.0, 5.0, 6.0, 90, 95.0, 90),
     [("Co1", "CO", (0.00003, 0.25, 0.0)), ("Co2", "CO", (0.5, 0.3, 0.5))],
     [("CO", "CO", 0.0, 5.5, 1)]),
]


def wrap(x):
    x = x - math.floor(x)
    return 0.0 if x >= 1.0 - 1e-9 else x


def orbit(gsym, cell, xyz):
    st = gemmi.SmallStructure()
    st.spacegroup_hm = gsym
    st.cell = gemmi.UnitCell(*cell)
    s = gemmi.SmallStructure.Site()
    s.label = "X"
    s.type_symbol = "C"
    s.fract = gemmi.Fractional(*xyz)
    st.add_site(s)
    st.setup_cell_images()
    return [tuple(wrap(c) for c in (a.fract.x, a.fract.y, a.fract.z))
            for a in st.get_all_unit_cell_sites()]


def metric(cell):
    a, b, c = cell[:3]
    ca, cb, cg = (math.cos(math.radians(t)) for t in cell[3:])
    return np.array([[a * a, a * b * cg, a * c * cb],
                     [a * b * cg, b * b, b * c * ca],
                     [a * c * cb, b * c * ca, c * c]])


def canonical(p, q):
    def shifted(u, v):
        s = np.floor(np.round(u, 4))
        return tuple(np.round(np.concatenate([u - s, v - s]), 4) + 0.0)
    p, q = np.array(p), np.array(q)
    return min(shifted(p, q), shifted(q, p))


def bonds(cell, sites_a, sites_b, dmin, dmax):
    g = metric(cell)
    found = set()
    for p in sites_a:
        for q in sites_b:
            for t in itertools.product((-1, 0, 1), repeat=3):
                end = np.array(q) + np.array(t)
                d = np.array(p) - end
                length = math.sqrt(d @ g @ d)
                if dmin <= length <= dmax and length > 0.01:
                    found.add(canonical(p, end))
    return found


def main():
    print("# Sites and bonds from tools/structure_viewer/sites_and_bonds.py (gemmi %s, numpy)"
          % gemmi.__version__)
    for name, sym, gsym, cell, atoms, searches in CASES:
        print("CASE", name)
        print("GROUP", sym)
        print("CELL", *cell)
        sites = {}
        for label, species, xyz in atoms:
            print("ATOM", label, species, *("%.6f" % c for c in xyz))
            sites[label] = orbit(gsym, cell, xyz)
        for label, species, xyz in atoms:
            print("SITES", label, len(sites[label]))
            for s in sites[label]:
                print(*("%.6f" % c for c in s))
        for n1, n2, dmin, dmax, by_species in searches:
            pick = (lambda n: [a[0] for a in atoms if a[1] == n]) if by_species else \
                   (lambda n: [n])
            found = set()
            for la in pick(n1):
                for lb in pick(n2):
                    found |= bonds(cell, sites[la], sites[lb], dmin, dmax)
            print("BONDS", n1, n2, dmin, dmax, by_species, len(found))
            for b in sorted(found):
                print(*("%.4f" % c for c in b))
        print("END")


if __name__ == "__main__":
    main()
