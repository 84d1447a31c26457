#!/usr/bin/python3
"""Z-matrices of real molecules and a molecular crystal, for the tests.

Writes, under library/molecules/tests/data/:

  zmatrix_reference.txt   blocks of "name rows columns" followed by the rows
  molecular_crystal.cfl   a triclinic CFL file: free atoms and one MOLEX
                          block in each coordinate kind (C, F, S, Z)

Molecules: water, ethanol and benzene from ase's G2 set, 4'-butoxy-
acetophenone (30 atoms) built in 3D by Open Babel from its SMILES, and
benzene with its atoms in reverse order (renumbered by the walk).  Open
Babel's 3D build differs from run to run; every block comes from the same
run, so a new run gives new data that the tests take as they are.  For
each, "<name>_atoms" holds atomic number and Cartesian position per atom.
The reference atoms are chosen here by the bond rule the library
documents (bonded within 0.6 to 3.0 Å unless both are hydrogen, the walk
that renumbers the atoms when an atom has no bonded atom below it, atoms
bonded to nothing appended after the walk), and "<name>_zmatrix" holds per
atom of the new order: its old number, N1, N2, N3, then ase's
get_distance, get_angle and get_dihedral for those references, the
dihedral with its sign changed into (-180, 180] (the library's torsion
turns the other way).  "<name>_openbabel" holds the positions Open Babel
builds from the same Z-matrix read as Gaussian Z-matrix input.

The crystal: the cell and its matrices (a along x, b in the xy plane), a
placed molecule's centre and Euler angles, "placed_fractional" the
fractional atoms of ethanol placed there (Centre + Orth_Cr E x), and
"crystal_atoms" the fractional atoms of molecular_crystal.cfl in order
(free atoms, then each molecule's), computed with numpy from the numbers
as the file writes them, in the cell of "cfl_cr_orth" (the frame the
CFL reader builds, a along x).  "frame_zmatrix" is ethanol in its own Z-matrix
frame (atom 1 at the origin, 2 on +x, 3 in the xy plane): the same molecule
in every kind, for the table of conversions.

Run from the repository root:
  /usr/bin/python3 tools/molecules/make_zmatrix_reference.py
"""
import math
import os
import sys

import numpy as np
from ase import Atoms
from ase.build import molecule
from openbabel import pybel

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_conversion_reference import (block_writer, cell_matrix, rotation,  # noqa: E402
                                       spherical, zmatrix_to_cartesian)

DATA = os.path.join("library", "molecules", "tests", "data")
CELL = (7.1, 8.3, 9.2, 78.0, 95.0, 103.0)
CENTRE = (0.31, 0.42, 0.27)
EULER = (30.0, 45.0, 60.0)
SMILES_30 = "CC(=O)c1ccc(cc1)OCCCC"
DMIN, DMAX = 0.6, 3.0


def distance32(a, b):
    """|a - b| in single precision, term by term as the library forms it, so
    that equal distances tie here as they tie there."""
    a, b = np.asarray(a, dtype=np.float32), np.asarray(b, dtype=np.float32)
    d = a - b
    return float(np.sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2], dtype=np.float32))


def bonds(symbols, x):
    n = len(x)
    partners = [[] for _ in range(n)]
    for i in range(n - 1):
        for j in range(i + 1, n):
            d = distance32(x[j], x[i])
            if DMIN <= d <= DMAX and not (symbols[i] == "H" and symbols[j] == "H"):
                partners[i].append((j, d))
                partners[j].append((i, d))
    return partners


def nearest(partners, x, below, skip=()):
    best, best_d = -1, 0.0
    for m, d in sorted(partners[x]):
        if m >= below or m in skip:
            continue
        if best < 0 or d < best_d:
            best, best_d = m, d
    return best


def count_below(partners, x, below, skip=()):
    return sum(1 for m, _ in partners[x] if m < below and m not in skip)


def connectivity(symbols, x):
    """(new order as old indices, references per atom of the new order), 0-based."""
    n = len(x)
    p = bonds(symbols, x)
    order = list(range(n))
    if any(count_below(p, r, r) == 0 for r in range(1, n)):
        order = [0]
        for i in range(n):
            for m, _ in sorted(p[i]):
                if m not in order:
                    order.append(m)
        order += [i for i in range(n) if i not in order]
        symbols = [symbols[i] for i in order]
        x = x[order]
        p = bonds(symbols, x)
    refs = [(-1, -1, -1)]
    for k in range(1, n):
        n1 = nearest(p, k, k)
        n1 = 0 if n1 < 0 else n1
        n2 = n3 = -1
        if k >= 2:
            if count_below(p, n1, n1) >= 1:
                n2 = nearest(p, n1, k)
            elif count_below(p, k, k, (n1,)) >= 1:
                n2 = nearest(p, k, k, (n1,))
            else:
                n2 = 0 if n1 != 0 else 1
        if k >= 3:
            skip = (n1, n2)
            if count_below(p, n2, n2, (n1,)) >= 1:
                n3 = nearest(p, n2, k, skip)
            elif count_below(p, n1, n1, (n2,)) >= 1:
                n3 = nearest(p, n1, k, skip)
            elif count_below(p, k, k, skip) >= 1:
                n3 = nearest(p, k, k, skip)
            else:
                n3 = min(m for m in range(k) if m not in skip)
        refs.append((n1, n2, n3))
    # Atom 3 on atom 1 or atom 2, as the Z-matrix takes it.
    if n >= 3:
        refs[2] = (0, 1, -1) if refs[2][0] == 0 else (1, 0, -1)
    return order, refs


def zmatrix_rows(symbols, x):
    order, refs = connectivity(symbols, x)
    atoms = Atoms(symbols=[symbols[i] for i in order], positions=x[order])
    rows = []
    for k, (n1, n2, n3) in enumerate(refs):
        d = atoms.get_distance(k, n1) if n1 >= 0 else 0.0
        a = atoms.get_angle(k, n1, n2) if n2 >= 0 else 0.0
        t = 0.0
        if n3 >= 0:
            t = -atoms.get_dihedral(k, n1, n2, n3)
            t = (t + 180.0) % 360.0 - 180.0
            if t <= -180.0 + 1e-9:
                t = 180.0
        rows.append([order[k] + 1, n1 + 1, n2 + 1, n3 + 1, d, a, t])
    return rows, [symbols[i] for i in order]


def openbabel_positions(symbols, rows):
    lines = ["#", "", "reference", "", "0 1"]
    for k, (_, n1, n2, n3, d, a, t) in enumerate(rows):
        s = symbols[k]
        if k == 0:
            lines.append(s)
        elif k == 1:
            lines.append(f"{s} {n1} {d:.8f}")
        elif k == 2:
            lines.append(f"{s} {n1} {d:.8f} {n2} {a:.8f}")
        else:
            lines.append(f"{s} {n1} {d:.8f} {n2} {a:.8f} {n3} {-t:.8f}")
    m = pybel.readstring("gzmat", "\n".join(lines) + "\n\n")
    return np.array([a.coords for a in m.atoms])


def distances(x):
    return np.linalg.norm(x[:, None, :] - x[None, :, :], axis=2)


def thirty_atoms():
    m = pybel.readstring("smi", SMILES_30)
    m.addh()
    m.make3D()
    symbols = [pybel.ob.GetSymbol(a.atomicnum) for a in m.atoms]
    return symbols, np.array([a.coords for a in m.atoms])


def main():
    blocks = []
    block = block_writer(blocks)

    molecules = {}
    for name, g2 in (("water", "H2O"), ("ethanol", "CH3CH2OH"), ("benzene", "C6H6")):
        a = molecule(g2)
        molecules[name] = (a.get_chemical_symbols(), a.positions.copy())
    # Benzene with its atoms in reverse order (hydrogens first): the atoms
    # are renumbered before their references are chosen.
    symbols, x = molecules["benzene"]
    molecules["benzene_reversed"] = (symbols[::-1], x[::-1].copy())
    molecules["butoxyacetophenone"] = thirty_atoms()
    assert len(molecules["butoxyacetophenone"][0]) == 30

    from ase.data import atomic_numbers
    for name, (symbols, x) in molecules.items():
        block(f"{name}_atoms", [[atomic_numbers[s], *p] for s, p in zip(symbols, x)])
        rows, ordered = zmatrix_rows(symbols, x)
        block(f"{name}_zmatrix", rows)
        ob_x = openbabel_positions(ordered, rows)
        # Open Babel's positions keep the molecule's distances: the sign of
        # the torsions handed to it is the right one.
        assert np.abs(distances(ob_x) - distances(x[[r[0] - 1 for r in rows]])).max() < 1e-5
        block(f"{name}_openbabel", ob_x)

    cr = cell_matrix(*CELL)
    orth = np.linalg.inv(cr)
    e = rotation("E", EULER)
    block("cell", [CELL])
    block("cr_orth", cr)
    block("orth_cr", orth)
    block("centre", [CENTRE])
    block("euler", [EULER])
    symbols, x = molecules["ethanol"]
    block("placed_fractional", np.asarray(CENTRE) + (orth @ e @ x.T).T)

    # Ethanol in its own Z-matrix frame.
    rows, ordered = zmatrix_rows(symbols, x)
    z = [(d, a, t, n1, n2, n3) for (_, n1, n2, n3, d, a, t) in rows]
    frame = zmatrix_to_cartesian(z)
    again, _ = zmatrix_rows(ordered, frame)
    assert [r[:4] for r in again] == [[k + 1, *r[1:4]] for k, r in enumerate(rows)]
    block("frame_types", [[atomic_numbers[s]] for s in ordered])
    block("frame_zmatrix", [[d, a, t, n1, n2, n3] for (d, a, t, n1, n2, n3) in z])
    block("frame_cartesian", frame)
    block("frame_fractional", np.asarray(CENTRE) + (orth @ e @ frame.T).T)
    block("frame_spherical", spherical(frame))

    write_crystal(block, molecules, cr, orth)

    with open(os.path.join(DATA, "zmatrix_reference.txt"), "w") as f:
        f.write("# Made by tools/molecules/make_zmatrix_reference.py (numpy, ase, openbabel)\n")
        f.write("\n".join(blocks) + "\n")


def fmt(v):
    return f"{v:.6f}"


def write_crystal(block, molecules, cr, orth):
    """The CFL file and the fractional atoms it describes (in the cell of
    the reader's frame: a along x, b in the xy plane)."""
    block("cfl_cr_orth", cr)
    lines = ["TITLE Ethanol in four coordinate kinds",
             "Cell " + " ".join(f"{v:.4f}" for v in CELL), "Spgr P 1"]
    free = [("Fe1", "Fe", (0.125, 0.25, 0.375)), ("O9", "O", (0.6, 0.7, 0.8))]
    expected = []
    for label, sym, f in free:
        lines.append(f"ATOM {label} {sym} " + " ".join(fmt(v) for v in f) + " 0.5 1.0")
        expected.append(f)

    def placed(kind, name, centre, angles, orient, atoms):
        lines.append(f"MOLEX {len(atoms)} {name} {kind}")
        lines.append(" ".join(fmt(v) for v in centre) + " " + " ".join(fmt(v) for v in angles) +
                     f" {orient} none")
        lines.append("0 0 0 0 0 0")
        lines.extend(atoms)

    def rounded(v):
        return np.array([float(fmt(t)) for t in v])

    def place(centre, angles, orient, cart):
        e = rotation(orient, angles)
        return np.asarray(centre) + (orth @ e @ np.asarray(cart).T).T

    symbols, x = molecules["ethanol"]
    # Cartesian, about an atom that is not at the origin.
    c1, a1 = (0.1, 0.2, 0.3), (10.0, 20.0, 30.0)
    cart = [rounded(p + np.array([0.4, -0.3, 0.2])) for p in x]
    placed("C", "ethanol_c", c1, a1, "E",
           [f"C{k + 1} {s} " + " ".join(fmt(v) for v in p) for k, (s, p) in enumerate(zip(symbols, cart))])
    expected.extend(place(c1, a1, "E", cart))
    # Fractional: copied as given.
    frac = [rounded(f) for f in place((0.6, 0.5, 0.4), (40.0, 50.0, 60.0), "P", x)]
    placed("F", "ethanol_f", (0.6, 0.5, 0.4), (40.0, 50.0, 60.0), "P",
           [f"F{k + 1} {s} " + " ".join(fmt(v) for v in p) for k, (s, p) in enumerate(zip(symbols, frac))])
    expected.extend(frac)
    # Spherical.
    sph = [rounded(s) for s in spherical(x)]
    sph_cart = [np.array([r * math.sin(math.radians(t)) * math.cos(math.radians(p)),
                          r * math.sin(math.radians(t)) * math.sin(math.radians(p)),
                          r * math.cos(math.radians(t))]) for r, t, p in sph]
    c3, a3 = (0.2, 0.7, 0.55), (-20.0, 100.0, 15.0)
    placed("S", "ethanol_s", c3, a3, "P",
           [f"S{k + 1} {s} " + " ".join(fmt(v) for v in p) for k, (s, p) in enumerate(zip(symbols, sph))])
    expected.extend(place(c3, a3, "P", sph_cart))
    # Z-matrix.
    rows, ordered = zmatrix_rows(symbols, x)
    z = [(float(fmt(d)), float(fmt(a)), float(fmt(t)), n1, n2, n3) for (_, n1, n2, n3, d, a, t) in rows]
    c4, a4 = (0.8, 0.15, 0.65), (70.0, 35.0, -110.0)
    placed("Z", "ethanol_z", c4, a4, "E",
           [f"Z{k + 1} {s} {fmt(d)} {fmt(a)} {fmt(t)} {n1} {n2} {n3}"
            for k, (s, (d, a, t, n1, n2, n3)) in enumerate(zip(ordered, z))])
    expected.extend(place(c4, a4, "E", zmatrix_to_cartesian(z)))
    with open(os.path.join(DATA, "molecular_crystal.cfl"), "w") as f:
        f.write("\n".join(lines) + "\n")
    block("crystal_atoms", expected)


if __name__ == "__main__":
    main()
