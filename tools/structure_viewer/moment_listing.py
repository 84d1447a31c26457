#!/usr/bin/python3
"""Reference listings of the viewer's magnetic moments.

    /usr/bin/python3 tools/structure_viewer/moment_listing.py \
        > structure_viewer/vistrelle/tests/data/moment_listing.txt

For each case: "CASE name", the scene file's lines ("SCENE " and the line),
then the listing's lines ("LIST " and the line).  The sites and the
coefficient of every moment set at each are those of moments.py (numpy,
gemmi's operators); the moment at translation T is Re[C exp(-2 pi i (k . T
+ phase))] along the cell axes, the total their sum and Mtot the length of
the total in Cartesian components.  A site is listed at every translation
from trunc(min) - 1 to trunc(max) + 1 that keeps it in the box (limits
inclusive).
"""
import math
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from moments import op, reduce, unit_orth  # noqa: E402

DEFAULT_BOX = (-0.15, 1.15, -0.15, 1.15, -0.15, 1.15)

CASES = [
    # name, lattice letter or None, cell, box or None, k vectors, (symm, msym), atoms:
    # (label, species, position, [(k, set, re, im, phase)])
    ("k_half_sign_change", "P", (4.0, 5.0, 6.0, 90, 90, 90), None, [(0.5, 0, 0)],
     [("x,y,z", "u,v,w,0.0")],
     [("Fe1", "Fe", (0.1, 0.5, 0.9), [(1, 1, (1, 0, 0), (0, 0, 0), 0.0)])]),
    ("phase_quarter", None, (4.0, 4.0, 4.0, 90, 90, 90), (-0.1, 0.9, -0.1, 0.9, -0.1, 0.9),
     [(0, 0, 0)], [("x,y,z", "u,v,w,0.0")],
     [("Mn1", "Mn", (0.5, 0.5, 0.5), [(1, 1, (0, 0, 0), (0, 0, 2), 0.25)])]),
    ("hexagonal_two_sites", "P", (5.0, 5.0, 7.0, 90, 90, 120), None, [(0, 0, 0), (0, 0, 0.5)],
     [("x,y,z", "u,v,w,0.0"), ("-x,-y,z+1/2", "-u,-v,w,0.0")],
     [("Co1", "Co", (0.3, 0.1, 0.25),
       [(1, 1, (1, 1, 0), (0, 0, 0), 0.0), (2, 1, (0, 0, 0.5), (0, 0.3, 0), 0.1)]),
      ("Ni1", "Ni", (0.0, 0.5, 0.5), [(1, 1, (0, 1, 0), (0, 0, 0), 0.0)]),
      ("Cu1", "Cu", (0.6, 0.2, 0.1), [(1, 1, (1, 1, 0), (0, 0, 0), 0.0)])]),
    ("no_moments", "C", (4.0, 4.0, 4.0, 90, 90, 90), None, [(0, 0, 0)],
     [("x,y,z", "u,v,w,0.0")], []),
]


def scene_lines(lattice, cell, box, ks, ops, atoms):
    out = ["CELL %g %g %g %g %g %g" % cell]
    if box:
        out.append("BOX %g %g %g %g %g %g" % box)
    out.append("{")
    if lattice:
        out.append("LATTICE " + lattice)
    for k in ks:
        out.append("K %.6f %.6f %.6f" % k)
    for s, m in ops:
        out += ["SYMM " + s, "MSYM " + m]
    for label, species, pos, sets in atoms:
        out.append("MATOM %s %s %g %g %g" % (label, species, *pos))
        for ki, mi, re, im, ph in sets:
            out.append("SKP %d %d %g %g %g %g %g %g %g COLOR 0 0 1 1" % (ki, mi, *re, *im, ph))
    out.append("}")
    return out


def listing(lattice, cell, box, ks, ops, atoms):
    if not atoms:
        return ["No moments found"]
    box = box or DEFAULT_BOX
    out = []
    if lattice:
        out.append(" Magnetic lattice type : " + lattice)
    out.append(" ")
    out.append(" Magnetic k-vectors :")
    out += ["%8.3f%8.3f%8.3f" % k for k in ks]
    out.append(" ")
    out.append(" Symmetry operations :")
    for s, m in ops:
        out += [("SYMM " + s).ljust(85), m.ljust(80)]
    out.append(" ")
    uo = unit_orth(cell)
    ranges = [range(math.trunc(box[2 * i]) - 1, math.trunc(box[2 * i + 1]) + 2) for i in range(3)]
    for label, species, pos, sets in atoms:
        out.append("Atom : " + label.ljust(10) + species.ljust(2))
        out.append("-" * 84)
        out.append("        x        y        z        Translation    k MSYM     m(a)     m(b)"
                   "     m(c)     Mtot")
        p = np.array(pos, float)
        rp = reduce(p)
        phases = [ph + np.array(ks[ki - 1]) @ (rp - p) for ki, mi, re, im, ph in sets]
        for s, m in ops:
            R, t = op(s)
            M, _ = op(m.rsplit(",", 1)[0])
            phi = float(m.rsplit(",", 1)[1])
            q = R @ rp + t
            site = reduce(q)
            delta = site - q
            coeffs = []
            for ki, mi, re, im, ph in sets:
                k = np.array(ks[ki - 1])
                sk = np.array(re) + 1j * np.array(im)
                coeffs.append((M @ sk) * np.exp(-2j * math.pi * (k @ delta + phi)))
            out.append("%9.3f%9.3f%9.3f" % tuple(site))
            for tx in ranges[0]:
                for ty in ranges[1]:
                    for tz in ranges[2]:
                        T = np.array((tx, ty, tz))
                        x = site + T
                        if not all(box[2 * i] <= x[i] <= box[2 * i + 1] for i in range(3)):
                            continue
                        out.append(" " * 30 + ("(%4d,%4d,%4d)" % (tx, ty, tz)).ljust(80))
                        total = np.zeros(3)
                        for j, (ki, mi, re, im, ph) in enumerate(sets):
                            k = np.array(ks[ki - 1])
                            mom = np.real(coeffs[j] * np.exp(-2j * math.pi * (k @ T + phases[j])))
                            total += mom
                            out.append(" " * 46 + "%5d%5d%9.3f%9.3f%9.3f" % (ki, mi, *mom))
                        out.append(" " * 56 + "-" * 36)
                        out.append(" " * 56 + "%9.3f%9.3f%9.3f%9.3f"
                                   % (*total, np.linalg.norm(uo @ total)))
    return out


def main():
    for name, *case in CASES:
        print("CASE", name)
        for line in scene_lines(*case):
            print("SCENE", line)
        for line in listing(*case):
            print("LIST", line)


main()
