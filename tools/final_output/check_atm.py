#!/usr/bin/env python3
"""Checks the positions of an atom-coordinate file (.atm) against gemmi's
expansion of the same structure.

usage: check_atm.py [--modulo-centring] FILE.atm LABEL X Y Z [LABEL X Y Z ...]

The group is the file's SPGR line, read by gemmi; every atom given is
expanded by all operators of the group (centring included), reduced into
the cell and kept once (within 2e-4, across the cell's edges).  The file's
records "LABEL_n x y z" of each atom must be that set, each position once.
With --modulo-centring positions that differ by a centring vector count
as one (the file then holds one of each such class).
Exit status 0 when they are, 1 with the differences otherwise.
"""
import sys

import gemmi
import numpy as np

TOL = 2e-4


def same(a, b):
    d = np.abs(np.asarray(a) - np.asarray(b))
    d = np.minimum(d, 1.0 - d)
    return bool(np.all(d <= TOL))


def orbit(group, x, centring):
    kept = []
    for op in group.operations():
        y = np.asarray(op.apply_to_xyz(list(x))) % 1.0
        if not any(same(y, k + c) for k in kept for c in centring):
            kept.append(y)
    return kept


def main(argv):
    modulo = argv[1] == "--modulo-centring"
    if modulo:
        argv = argv[1:]
    path, atoms = argv[1], argv[2:]
    records, symbol = {}, None
    for line in open(path):
        if line.startswith("SPGR "):
            symbol = line[5:].strip()
        elif line[:5] in ("TITLE", "CELL ") or not line.strip():
            continue
        else:
            name = line[:8].strip()
            label = name.rsplit("_", 1)[0]
            records.setdefault(label, []).append([float(v) for v in line[9:].split()])
    group = gemmi.SpaceGroup(symbol)
    centring = [np.zeros(3)]
    if modulo:
        centring = [np.asarray(c, dtype=float) / gemmi.Op.DEN for c in group.operations().cen_ops]
    failures = []
    for i in range(0, len(atoms), 4):
        label, x = atoms[i], [float(v) for v in atoms[i + 1:i + 4]]
        want = orbit(group, x, centring)
        got = records.get(label, [])
        if len(got) != len(want):
            failures.append(f"{label}: {len(got)} positions, gemmi {len(want)}")
        for g in got:
            if not any(same(g, w + c) for w in want for c in centring):
                failures.append(f"{label}: {g} is not in gemmi's orbit")
        for w in want:
            if not any(same(g, w + c) for g in got for c in centring):
                failures.append(f"{label}: gemmi's {list(w)} is missing")
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
