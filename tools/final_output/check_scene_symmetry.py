#!/usr/bin/env python3
"""Checks the symmetry of the magnetic sections of a scene file (.vtl)
against gemmi's space group and the rules of axial vectors.

usage: check_scene_symmetry.py FILE.vtl [S1 S2 ...]

For each magnetic section ({ ... }) of the file:
- the SYMM operators, completed by the section's LATTICE centring, are as
  a set the operators gemmi builds for the file's SPACEG symbol (compared
  as Seitz matrices with translations modulo 1);
- the images of every MATOM site under them are, as a set, gemmi's orbit
  of the site (positions reduced into the cell, kept once within 2e-4);
- every MSYM matrix is s det(R) R for the rotation R of its SYMM and a
  sign s of +1 or -1 (time reversal), and the signs multiply as the
  operators do (s(g h) = s(g) s(h) whenever g h is in the list modulo
  centring), so the pairs form a magnetic group;
- given S1 S2 ..., the signs of the first operators are those.
The moment of each image, M s det(R) R m, is then what numpy's product
of the same matrices gives; the script prints the moments of the images
of the first MATOM of each section.
Exit status 0 when every check holds, 1 with the differences otherwise.
"""
import sys

import gemmi
import numpy as np

TOL = 2e-4
CENTRING = {
    "P": [(0, 0, 0)],
    "A": [(0, 0, 0), (0, 0.5, 0.5)],
    "B": [(0, 0, 0), (0.5, 0, 0.5)],
    "C": [(0, 0, 0), (0.5, 0.5, 0)],
    "I": [(0, 0, 0), (0.5, 0.5, 0.5)],
    "F": [(0, 0, 0), (0, 0.5, 0.5), (0.5, 0, 0.5), (0.5, 0.5, 0)],
    "R": [(0, 0, 0), (2 / 3, 1 / 3, 1 / 3), (1 / 3, 2 / 3, 2 / 3)],
}


def seitz(triplet):
    op = gemmi.Op(triplet)
    rot = np.array(op.rot, dtype=float) / gemmi.Op.DEN
    tran = np.array(op.tran, dtype=float) / gemmi.Op.DEN
    return rot, tran % 1.0


def same_mod1(a, b):
    d = np.abs(np.asarray(a) - np.asarray(b)) % 1.0
    return bool(np.all(np.minimum(d, 1.0 - d) <= TOL))


def index_of(ops, rot, tran, centring):
    for i, (r, t) in enumerate(ops):
        if np.allclose(r, rot) and any(same_mod1(t + c, tran) for c in centring):
            return i
    return None


def axial_matrix(msym):
    # "u,v,w,phase": the moment's transformation, read as a triplet in x, y, z.
    words = msym.split(",")
    text = ",".join(words[:3]).replace("u", "x").replace("v", "y").replace("w", "z")
    return seitz(text)[0]


def sections(path):
    found, symbol, current = [], None, None
    for raw in open(path):
        line = raw.split("!")[0].split("#")[0].strip()
        if not line:
            continue
        word = line.split()[0].upper()
        if word == "SPACEG":
            symbol = line.split(None, 1)[1].strip()
        elif word == "{":
            current = {"lattice": "P", "pairs": [], "atoms": []}
        elif word == "}":
            found.append(current)
            current = None
        elif current is not None:
            rest = line.split(None, 1)[1] if " " in line else ""
            if word == "LATTICE":
                current["lattice"] = rest.strip()[0].upper()
            elif word == "SYMM":
                current["pairs"].append([rest.replace(" ", ""), None])
            elif word == "MSYM":
                current["pairs"][-1][1] = rest.replace(" ", "")
            elif word == "MATOM":
                w = line.split()
                current["atoms"].append((w[1], np.array([float(v) for v in w[3:6]])))
    return symbol, found


def orbit(points):
    kept = []
    for p in points:
        if not any(same_mod1(p, k) for k in kept):
            kept.append(np.asarray(p) % 1.0)
    return kept


def main(argv):
    path, signs = argv[1], [int(s) for s in argv[2:]]
    symbol, found = sections(path)
    group = gemmi.SpaceGroup(symbol)
    failures = []
    want_ops = [seitz(op.triplet()) for op in group.operations()]
    for n, sec in enumerate(found, 1):
        centring = [np.array(c) for c in CENTRING[sec["lattice"]]]
        ops = [seitz(s) for s, _ in sec["pairs"]]
        full = [(r, (t + c) % 1.0) for r, t in ops for c in centring]
        if len(full) != len(want_ops) or any(
                index_of(full, r, t, [np.zeros(3)]) is None for r, t in want_ops):
            failures.append(f"section {n}: SYMM operators are not the group {symbol}")
        for label, x in sec["atoms"]:
            mine = orbit([r @ x + t for r, t in full])
            theirs = orbit([np.array(op.apply_to_xyz(list(x))) for op in group.operations()])
            if len(mine) != len(theirs) or any(
                    not any(same_mod1(a, b) for b in theirs) for a in mine):
                failures.append(f"section {n}: orbit of {label} differs from gemmi's")
        s = []
        for (symm, msym), (r, _) in zip(sec["pairs"], ops):
            if msym is None:
                failures.append(f"section {n}: SYMM {symm} has no MSYM")
                s.append(0)
                continue
            m = axial_matrix(msym)
            axial = np.linalg.det(r) * r
            if np.allclose(m, axial):
                s.append(1)
            elif np.allclose(m, -axial):
                s.append(-1)
            else:
                failures.append(f"section {n}: MSYM {msym} of {symm} is not +-det(R) R")
                s.append(0)
        for i, (ri, ti) in enumerate(ops):
            for j, (rj, tj) in enumerate(ops):
                k = index_of(ops, ri @ rj, (ri @ tj + ti) % 1.0, centring)
                if k is not None and s[k] != s[i] * s[j]:
                    failures.append(f"section {n}: time reversal of {sec['pairs'][i][0]} times "
                                    f"{sec['pairs'][j][0]} is not that of {sec['pairs'][k][0]}")
        if signs and s[:len(signs)] != signs:
            failures.append(f"section {n}: signs {s[:len(signs)]}, expected {signs}")
        if sec["atoms"]:
            label, x = sec["atoms"][0]
            for (symm, msym), (r, t) in zip(sec["pairs"], ops):
                if msym is not None:
                    print(label, symm, np.round((r @ x + t) % 1.0, 5), axial_matrix(msym).tolist())
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
