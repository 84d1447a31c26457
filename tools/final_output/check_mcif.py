#!/usr/bin/python3
"""Checks a magnetic CIF in P1 written by the engine against the structure
it describes, built here independently.

Usage: check_mcif.py MCIF DESCRIPTION
DESCRIPTION: "cell a b c alpha beta gamma", "k kx ky kz", "centring X"
(P, I, C, F ...) and one "atom LABEL x y z mx my mz" line per atom of the
nuclear cell (moments along the unit vectors of the axes).  The reference
magnetic cell repeats the nuclear one 2 times along each axis whose k
component is 1/2; the moment at r + L (L a lattice or centring
translation) is m cos(2 pi k.L).  The MCIF is read with gemmi's CIF
parser (its site labels must be unique and the moments' loop must name
them in order); both structures go to spglib's magnetic symmetry search.
PyCifRW must read the file too.  Prints
"BNS <number of the file> <number of the reference> ATOMS <n> <n>" and
exits 0 when the numbers and the atom counts agree.
"""
import math
import sys

import gemmi
import numpy as np
import spglib


def lattice(a, b, c, al, be, ga):
    al, be, ga = (math.radians(x) for x in (al, be, ga))
    cy = c * (math.cos(al) - math.cos(be) * math.cos(ga)) / math.sin(ga)
    cz = math.sqrt(c * c - (c * math.cos(be)) ** 2 - cy * cy)
    return np.array([[a, 0, 0], [b * math.cos(ga), b * math.sin(ga), 0], [c * math.cos(be), cy, cz]])


def bns(cell, positions, types, moments_cart):
    data = spglib.get_magnetic_symmetry_dataset((cell, positions, types, moments_cart), symprec=1e-3,
                                                mag_symprec=1e-2)
    if data is None:
        return None
    uni = data["uni_number"] if isinstance(data, dict) else data.uni_number
    t = spglib.get_magnetic_spacegroup_type(uni)
    return t["bns_number"] if isinstance(t, dict) else t.bns_number


def number(text):
    return float(text.split("(")[0])


def from_mcif(path):
    block = gemmi.cif.read_file(path).sole_block()
    abc = [number(block.find_value(f"_magnetic_cell_length_{x}")) for x in "abc"]
    ang = [number(block.find_value(f"_magnetic_cell_angle_{x}")) for x in ("alpha", "beta", "gamma")]
    sites = block.find("_magnetic_atom_site_", ["label", "type_symbol", "fract_x", "fract_y", "fract_z"])
    moms = block.find("_magnetic_atom_site_moment_", ["label", "crystalaxis_mx", "crystalaxis_my",
                                                      "crystalaxis_mz"])
    labels = [r[0] for r in sites]
    # Every site once, its moment under the same label.
    if len(set(labels)) != len(labels) or [r[0] for r in moms] != labels:
        print("labels of the sites and moments: %s / %s" % (labels, [r[0] for r in moms]))
        sys.exit(1)
    pos = np.array([[float(r[2]), float(r[3]), float(r[4])] for r in sites])
    m = np.array([[float(r[1]), float(r[2]), float(r[3])] for r in moms])
    # The images of one atom of the nuclear cell are numbered after its
    # label (Fe1_1, Fe1_2, ...): they are one kind of atom.
    types = [hash(r[0].rsplit("_", 1)[0]) % 1000 for r in sites]
    return lattice(*abc, *ang), pos, types, m


def reference(path):
    cell, k, centring, atoms = None, np.zeros(3), "P", []
    for line in open(path):
        w = line.split()
        if not w:
            continue
        if w[0] == "cell":
            cell = [float(v) for v in w[1:7]]
        elif w[0] == "k":
            k = np.array([float(v) for v in w[1:4]])
        elif w[0] == "centring":
            centring = w[1]
        elif w[0] == "atom":
            atoms.append((w[1], np.array([float(v) for v in w[2:5]]), np.array([float(v) for v in w[5:8]])))
    vectors = {"P": [], "I": [[0.5, 0.5, 0.5]], "C": [[0.5, 0.5, 0]], "A": [[0, 0.5, 0.5]],
               "B": [[0.5, 0, 0.5]], "F": [[0.5, 0.5, 0], [0.5, 0, 0.5], [0, 0.5, 0.5]]}[centring]
    n = np.array([2 if abs(abs(x) % 1 - 0.5) < 1e-6 else 1 for x in k])
    translations = []
    for i in range(n[0]):
        for j in range(n[1]):
            for l in range(n[2]):
                for c in [[0, 0, 0]] + vectors:
                    translations.append(np.array([i, j, l]) + np.array(c))
    pos, mom, types = [], [], []
    for label, x, m in atoms:
        for T in translations:
            pos.append(((x + T) / n) % 1.0)
            mom.append(m * math.cos(2 * math.pi * (k @ T)))
            types.append(hash(label) % 1000)
    abc = np.array(cell[:3]) * n
    return lattice(*abc, *cell[3:]), np.array(pos), types, np.array(mom)


def cartesian(latt, m, abc):
    # components along the unit vectors of the axes -> Cartesian
    unit = latt / np.linalg.norm(latt, axis=1)[:, None]
    return m @ unit


def main():
    import warnings
    warnings.simplefilter("ignore")
    import CifFile
    if not CifFile.ReadCif(sys.argv[1]).keys():
        print("PyCifRW reads no block")
        sys.exit(1)
    latt, pos, types, m = from_mcif(sys.argv[1])
    rl, rp, rt, rm = reference(sys.argv[2])
    got = bns(latt, pos, types, cartesian(latt, m, None))
    want = bns(rl, rp, rt, cartesian(rl, rm, None))
    print(f"BNS {got} {want} ATOMS {len(pos)} {len(rp)}")
    sys.exit(0 if got == want and got is not None and len(pos) == len(rp) else 1)


if __name__ == "__main__":
    main()
