#!/usr/bin/python3
"""Reference moments of the viewer's magnetic atoms.

    /usr/bin/python3 tools/structure_viewer/moments.py \
        > structure_viewer/vistrelle/tests/data/moments.txt

For each case: the sites s = reduce(R p + t + L) of the atom for every
centring vector L (outer) and symmetry operator (inner), the coefficient of
every moment set at each, C = (M Re Sk + i M Im Sk) exp(-2 pi i (k . (s -
R p - t) + phi)), and the moment of each site image at translation T,
m = Re[C exp(-2 pi i (k . T + phase))] with phase = given phase + k .
(reduce(p) - p), along the unit cell vectors and in Cartesian components
(a along x, b in the x-y plane).  Operators are read by gemmi.Op; a moment
operator u,v,w is read as x,y,z.  Envelope points: (scale / 2) times the sum
over the sets of Re[C exp(-2 pi i (phase + q / 200))], Cartesian.
"""
import math

import gemmi
import numpy as np

CENTRING = {"P": [(0, 0, 0)], "C": [(0, 0, 0), (0.5, 0.5, 0)]}

CASES = [
    # name, lattice, cell, k vectors, (symm, msym) pairs, position, scale, sets
    ("k_zero", "P", (4.0, 5.0, 6.0, 90, 90, 90), [(0, 0, 0)], [("x,y,z", "u,v,w,0.0")],
     (0.1, 0.2, 0.3), 1.0, [(1, 1, (1, 0, 0), (0, 0, 0), 0.0)]),
    ("k_half", "P", (4.0, 5.0, 6.0, 90, 90, 90), [(0.5, 0, 0)], [("x,y,z", "u,v,w,0.0")],
     (0.1, 0.2, 0.3), 1.0, [(1, 1, (1, 0, 0), (0, 0, 0), 0.0)]),
    ("helix_envelope", "P", (4.0, 5.0, 6.0, 90, 90, 90), [(1.0 / 3, 0, 0)],
     [("x,y,z", "u,v,w,0.0")], (0.1, 0.2, 0.3), 2.0, [(1, 1, (1, 0, 0), (0, 1, 0), 0.0)]),
    ("c_lattice", "C", (5.0, 6.0, 7.0, 90, 100.0, 90), [(0, 0, 0.5), (0.25, 0, 0)],
     [("x,y,z", "u,v,w,0.0"), ("-x,y,-z+1/2", "-u,v,-w,0.25")], (1.1, 0.2, -0.3), 1.5,
     [(1, 1, (1, 0.5, 0), (0, 0, 0.3), 0.1), (2, 1, (0, 0, 2), (0.5, 0, 0), 0.0)]),
]


def reduce(x):
    return np.array([v + 10 - math.trunc(v + 10) for v in x])


def op(text):
    o = gemmi.Op(text.replace("u", "x").replace("v", "y").replace("w", "z"))
    return np.array(o.rot) / gemmi.Op.DEN, np.array(o.tran) / gemmi.Op.DEN


def unit_orth(cell):
    a, b, c, al, be, ga = cell
    ca, cb, cg = (math.cos(math.radians(t)) for t in (al, be, ga))
    sg = math.sin(math.radians(ga))
    v = math.sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg)
    return np.array([[1, cg, cb], [0, sg, (ca - cb * cg) / sg], [0, 0, v / sg]])


def main():
    print("# Moments from tools/structure_viewer/moments.py (numpy, gemmi %s)" % gemmi.__version__)
    for name, lattice, cell, ks, ops, pos, scale, sets in CASES:
        print("CASE", name)
        print("LATTICE", lattice)
        print("CELL", *cell)
        for k in ks:
            print("K", *("%.8f" % x for x in k))
        for s, m in ops:
            print("OP", s, m)
        print("ATOM", *pos, scale)
        for ki, mi, re, im, ph in sets:
            print("SET", ki, mi, *re, *im, ph)
        p = np.array(pos, float)
        rp = reduce(p)
        uo = unit_orth(cell)
        coeffs = []  # per site: per set
        sites = []
        for L in CENTRING[lattice]:
            for s, m in ops:
                R, t = op(s)
                M, _ = op(m.rsplit(",", 1)[0])
                phi = float(m.rsplit(",", 1)[1])
                q = R @ rp + t
                site = reduce(q + np.array(L))
                delta = site - q
                sites.append(site)
                row = []
                for ki, mi, re, im, ph in sets:
                    k = np.array(ks[ki - 1])
                    sk = np.array(re) + 1j * np.array(im)
                    row.append((M @ sk) * np.exp(-2j * math.pi * (k @ delta + phi)))
                coeffs.append(row)
        phases = [ph + np.array(ks[ki - 1]) @ (rp - p) for ki, mi, re, im, ph in sets]
        for c, site in enumerate(sites):
            print("SITE", c, *("%.7f" % x for x in site))
            for T in [(0, 0, 0), (1, 0, 0), (2, 0, 0), (-1, 1, 0), (0, 0, 1), (1, 1, 1)]:
                for j, (ki, mi, re, im, ph) in enumerate(sets):
                    k = np.array(ks[ki - 1])
                    mom = np.real(coeffs[c][j] * np.exp(-2j * math.pi * (k @ np.array(T) + phases[j])))
                    print("IMAGE", c, *T, j, *("%.7f" % x for x in mom),
                          *("%.7f" % x for x in uo @ mom))
            for qv in (0, 50, 100, 150, 200):
                tot = sum(np.real(coeffs[c][j] * np.exp(-2j * math.pi * (phases[j] + qv / 200.0)))
                          for j in range(len(sets)))
                print("ENVELOPE", c, qv, *("%.7f" % x for x in 0.5 * scale * (uo @ tot)))
        print("END")


if __name__ == "__main__":
    main()
