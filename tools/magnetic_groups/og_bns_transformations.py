#!/usr/bin/python3
"""Writes the OG-to-BNS transformation of every type-4 magnetic group as
checked against spglib's BNS operators, one line per group:

  uni bns_label og_label P11 P12 P13 P21 ... P33 p1 p2 p3 check

P holds the BNS basis vectors in terms of the OG basis as its columns
(a_BNS = P11 a + P21 b + P31 c, ...), p the BNS origin in OG coordinates
(fractions written n/d), so that a point x of the OG setting is
P^-1 (x - p) in the BNS setting.

The OG operators and the 13 numbers of the transformation come from
Pellucor's data base (console_tools/pellucor/data/magnetic_data.txt).  For
each group the two readings of the stored matrix (its columns or its rows
as the new basis) are tried: the OG group (operators and the lattice that
its translations generate) carried to the BNS setting must equal the BNS
group modulo the whole translations of the BNS cell.  The BNS group is
spglib's ("spglib"); for the groups of two origins spglib gives the other
origin, and the data base's BNS operators must be spglib's moved by an
origin shift ("spglib+(1/4,1/4,0)"); for the two groups whose BNS operators
spglib gives in another setting of the symbol the data base's own BNS
operators are the reference ("tables").  The reading that fits is written;
a group for which no reading fits stops the script.  The script prints how
many groups each reading fits.

Usage: og_bns_transformations.py <output file>
"""
import itertools
import sys
from fractions import Fraction
from pathlib import Path

import numpy as np
import spglib

ROOT = Path(__file__).resolve().parents[2]
DATA = ROOT / "console_tools" / "pellucor" / "data" / "magnetic_data.txt"


def tokens(line):
    out, i = [], 0
    while i < len(line):
        c = line[i]
        if c in " ,\t\r":
            i += 1
        elif c in "\"'":
            e = line.find(c, i + 1)
            e = len(line) if e < 0 else e
            out.append(line[i + 1:e])
            i = e + 1
        else:
            e = i
            while e < len(line) and line[e] not in " ,\t\r":
                e += 1
            out.append(line[i:e])
            i = e
    return out


class Reader:
    """Each read starts on a new line and takes as many lines as it needs."""

    def __init__(self, lines):
        self.lines, self.at = lines, 0

    def read(self, n):
        values = []
        if n == 0:
            self.at += 1
            return values
        while len(values) < n:
            values += tokens(self.lines[self.at])
            self.at += 1
        return values[:n]

    def ints(self, n):
        return [int(v) for v in self.read(n)]


def read_setting(r, points):
    n = r.ints(1)[0]
    f = r.ints(6 * n)
    ops = []
    for k in range(n):
        p, a, b, c, d, t = f[6 * k:6 * k + 6]
        ops.append((points[p - 1], np.array([a, b, c]) / d, t))
    m = r.ints(1)[0]
    f = r.ints(4 * m)
    lat = [np.array(f[4 * k:4 * k + 3]) / f[4 * k + 3] for k in range(m)]
    for _ in range(r.ints(1)[0]):
        npos = int(r.read(3)[0])
        for _ in range(npos):
            r.read(22)
    return ops, lat


def read_data_base():
    r = Reader(DATA.read_text().splitlines())
    cubic = [np.array([int(v) for v in r.read(12)[3:]]).reshape(3, 3) for _ in range(48)]
    hexa = [np.array([int(v) for v in r.read(12)[3:]]).reshape(3, 3) for _ in range(24)]
    groups = []
    for uni in range(1, 1652):
        head = r.read(9)
        typ = r.ints(1)[0]
        tr = r.ints(13) if typ == 4 else None
        points = hexa if 143 <= int(head[0]) <= 194 else cubic
        bns = read_setting(r, points)
        og = read_setting(r, points) if typ == 4 else None
        groups.append((uni, head[2], head[7], typ, tr, bns, og))
    return groups


def frac1(x):
    """x modulo 1 as a fraction (denominators up to 24)."""
    return Fraction(float(x)).limit_denominator(24) % 1


def key(rot, t, tr):
    return (tuple(int(v) for v in np.asarray(rot).ravel()), tuple(frac1(x) for x in t), int(tr))


def spglib_group(uni):
    s = spglib.get_magnetic_symmetry_from_database(uni)
    return {key(r, t, -1 if p else 1)
            for r, t, p in zip(s["rotations"], s["translations"], s["time_reversals"])}


def carried(og, p_mat, origin):
    """The OG group in the BNS setting, modulo whole BNS translations."""
    ops, lat = og
    pinv = np.linalg.inv(p_mat)
    # The OG lattice (its list generates it) in BNS coordinates, modulo the
    # whole translations of the BNS cell: closed by adding generators.
    gens = [tuple(frac1(x) for x in pinv @ v) for v in lat]
    shifts = {(Fraction(0), Fraction(0), Fraction(0))}
    grown = True
    while grown:
        grown = False
        for s in list(shifts):
            for g in gens:
                n = tuple((a + b) % 1 for a, b in zip(s, g))
                if n not in shifts:
                    shifts.add(n)
                    grown = True
    out = set()
    for rot, t, tr in ops:
        w = pinv @ rot @ p_mat
        if not np.allclose(w, np.round(w)):
            return None
        base = [frac1(x) for x in pinv @ (rot @ origin + t - origin)]
        rot_key = tuple(int(v) for v in np.round(w).astype(int).ravel())
        for s in shifts:
            out.add((rot_key, tuple((a + b) % 1 for a, b in zip(base, s)), int(tr)))
    return out


def fraction_text(x):
    f = Fraction(x).limit_denominator(24)
    return str(f.numerator) if f.denominator == 1 else f"{f.numerator}/{f.denominator}"


def bns_group(bns):
    ops, lat = bns
    return {key(r, t + s, tr) for r, t, tr in ops for s in [np.zeros(3)] + list(lat)}


def origin_shifted(group, q):
    return {key(np.array(r).reshape(3, 3), np.array([float(x) for x in t]) +
                (np.array(r).reshape(3, 3) - np.eye(3)) @ q, tr) for r, t, tr in group}


def main(out_name):
    groups = read_data_base()
    fits = {"columns": 0, "rows": 0}
    checks = {}
    lines = []
    for uni, bns_label, og_label, typ, tr, bns, og in groups:
        if typ != 4:
            continue
        m = np.array(tr[:9]).reshape(3, 3).T  # m[r][c] = f[3c + r]
        origin = np.array(tr[9:12]) / tr[12]
        target = spglib_group(uni)
        check = "spglib"
        tables = bns_group(bns)
        if tables != target:
            check = "tables"
            for q in itertools.product([Fraction(i, 8) for i in range(8)], repeat=3):
                if origin_shifted(target, np.array([float(x) for x in q])) == tables:
                    check = "spglib+(" + ",".join(fraction_text(x) for x in q) + ")"
                    break
            target = tables
        checks[check[:7]] = checks.get(check[:7], 0) + 1
        good = None
        for name, p_mat in (("columns", m), ("rows", m.T)):
            if carried(og, p_mat.astype(float), origin) == target:
                fits[name] += 1
                if good is None:
                    good = p_mat
        if good is None:
            sys.exit(f"group {uni} ({bns_label}, OG {og_label}): no reading of the transformation "
                     "carries the OG operators onto the BNS operators")
        lines.append(f"{uni} {bns_label} {og_label} " + " ".join(str(int(v)) for v in good.ravel()) + " " +
                     " ".join(fraction_text(x) for x in origin) + " " + check)
    Path(out_name).write_text("\n".join(lines) + "\n")
    print(f"{len(lines)} type-4 groups (BNS operators checked: {checks}); the stored matrix fits "
          f"read by columns for {fits['columns']}, by rows for {fits['rows']}")


if __name__ == "__main__":
    main(sys.argv[1])
