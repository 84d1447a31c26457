#!/usr/bin/python3
"""Writes Pellucor's data base magnetic_data.txt.

Numbers, labels, types, BNS operators and lattice translations of the 1651
magnetic space groups come from spglib (in UNI order, which is the BNS
ordering); symbols, the OG block, the OG-BNS transformation and the Wyckoff
positions come from pymatgen's magnetic space-group tables.  Each group's
BNS operators are compared with spglib's modulo the lattice: for the groups
where spglib's operators are in another setting than their BNS symbol
(primes on other axes, another origin; 261 groups) the tables' operators,
which go with the symbol and the Wyckoff positions, are written.  Each
moment matrix is checked invariant under its site's magnetic symmetry among
the operators written.  The point
operators are the library's short-symbol tables, in their order.

Usage: write_magnetic_data.py <output file>
"""
import re
import sqlite3
import sys
from array import array
from fractions import Fraction
from pathlib import Path

import numpy as np
import spglib
import pymatgen.core  # noqa: F401  (the package must be imported before its symmetry tables)
from pymatgen.symmetry import maggroups

ROOT = Path(__file__).resolve().parents[2]
NAMES = ROOT / "library" / "symmetry" / "orbx_space_groups_names.cpp"
DB = Path(maggroups.__file__).with_name("symm_data_magnetic.sqlite")


def library_short_table(name):
    text = NAMES.read_text()
    block = re.search(name + r".*?=\s*\{\{(.*?)\}\};", text, re.S).group(1)
    return re.findall(r'\{"([^"]+)",\s*"([^"]+)"\}', block)


def triplet_matrix(t):
    m = np.zeros((3, 3), dtype=int)
    for r, part in enumerate(t.split(",")):
        for sign, var in re.findall(r"([+-]?)([xyz])", part):
            m[r, "xyz".index(var)] = -1 if sign == "-" else 1
    return m


def q(text):
    return '"' + text + '"'


def mod1(t):
    return tuple(round(float(x) % 1.0, 6) % 1.0 for x in t)


def ops_key(ops):
    return {(tuple(np.asarray(r).ravel()), mod1(t), int(p)) for r, t, p in ops}


def main(out):
    cubic = [(triplet_matrix(c), s, c) for c, s in library_short_table("Cubic_Short_Symbols")]
    hexa = [(triplet_matrix(c), s, c) for c, s in library_short_table("Hexagonal_Short_Symbols")]
    assert len(cubic) == 48 and len(hexa) == 24
    db = sqlite3.connect(DB)
    pm_point = {}
    for idx, hx, _sym, mat, _s in db.execute("select * from point_operators"):
        pm_point[(idx + 1, hx)] = np.array([int(v) for v in mat.split(",")]).reshape(3, 3)
    rows = {}
    for r in db.execute("select * from space_groups"):
        rows[(r[1], r[2])] = r
    lines = []
    differ = []
    for table in (cubic, hexa):
        for i, (m, s, c) in enumerate(table, 1):
            lines.append(f"{i:3d} {q(s)} {q(c)} " + " ".join(str(v) for v in m.ravel()))

    def index_of(table, m):
        for i, (mm, _s, _c) in enumerate(table, 1):
            if np.array_equal(mm, m):
                return i
        raise ValueError("rotation not in the library's tables")

    for uni in range(1, 1652):
        t = spglib.get_magnetic_spacegroup_type(uni)
        b1, b2 = (int(v) for v in t["bns_number"].split("."))
        o1, o2, o3 = (int(v) for v in t["og_number"].split("."))
        row = rows[(b1, b2)]
        assert row[0] == t["type"] and row[6] == o3 == t["litvin_number"]
        hexagonal = 143 <= b1 <= 194
        table = hexa if hexagonal else cubic
        blobs = [array("b", bytes(row[i])).tolist() for i in range(8, 15)]
        tr, bops, blat, bwy, oops, olat, owy = blobs

        def ops(b):
            res = []
            for k in range(0, len(b), 6):
                m = pm_point[(b[k], 1 if hexagonal else 0)]
                res.append((index_of(table, m), m, b[k + 1:k + 4], b[k + 4], b[k + 5]))
            return res

        def lattice(b):
            return [b[k:k + 4] for k in range(0, len(b), 4)]

        def wyckoff(b):
            if not b:
                return []
            n = b[0]
            sites, o = [], 0
            for j in range(1, n + 1):
                m, f = b[1 + o], b[2 + o]
                label = chr(97 + n - j) if n - j <= 25 else "A"
                pos = [b[3 + o + 22 * p:3 + o + 22 * p + 22] for p in range(m)]
                sites.append((m, f * m, label, pos))
                o += m * 22 + 2
            return sites

        bns = ops(bops)
        lat = lattice(blat)
        # BNS operators against spglib's, modulo the lattice translations.
        sg = spglib.get_magnetic_symmetry_from_database(uni)
        ref = ops_key(zip(sg["rotations"], sg["translations"],
                          [-1 if x else 1 for x in sg["time_reversals"]]))
        def expand(keys):
            out = set()
            for r, tv, p in keys:
                for lv in lat + [[0, 0, 0, 1]]:
                    out.add((r, mod1(np.array(tv) + np.array(lv[:3]) / lv[3]), p))
            return out

        mine = expand((tuple(m.ravel()), tuple(np.array(n) / d), p) for _i, m, n, d, p in bns)
        if expand(ref) != mine:
            differ.append(uni)
        # spglib's operators: the pure lattice translations apart, the rest
        # reduced to one representative per lattice coset.
        sg_lat, sg_ops = [], []
        for r, tv, p in zip(sg["rotations"], sg["translations"], sg["time_reversals"]):
            if np.array_equal(r, np.eye(3, dtype=int)) and not p and np.any(mod1(tv)):
                sg_lat.append(tv)
        def frac(v):
            fr = [Fraction(float(x) % 1.0).limit_denominator(12) % 1 for x in v]
            den = int(np.lcm.reduce([f.denominator for f in fr]))
            return [int(f * den) for f in fr], den
        seen = set()
        for r, tv, p in zip(sg["rotations"], sg["translations"], sg["time_reversals"]):
            keys = {(tuple(r.ravel()), mod1(np.array(tv) + lv), p) for lv in sg_lat + [np.zeros(3)]}
            if keys & seen:
                continue
            seen |= keys
            n, d = frac(tv)
            sg_ops.append((index_of(table, r), r, n, d, -1 if p else 1))
        lat_out = []
        for lv in sg_lat:
            n, d = frac(lv)
            lat_out.append(n + [d])
        if uni in differ:
            # spglib gives these groups in another setting than the one
            # their BNS symbol names (axes exchanged, or another origin):
            # the operators that go with the symbol and the Wyckoff
            # positions are the tables' own.
            sg_ops = [(i, m, list(n), d, p) for i, m, n, d, p in bns]
            # the centring translations (the tables list the unit ones too)
            lat_out = [list(lv) for lv in lat if any(v % lv[3] for v in lv[:3])]
        assert len(sg_ops) <= 96 and len(lat_out) <= 6, uni
        sites = wyckoff(bwy)
        # Each moment matrix invariant under its first position's site
        # symmetry, among the operators written.
        for _m, _mult, _lab, pos in sites:
            s = pos[0]
            x0 = np.array(s[0:3]) / s[3]
            M = np.array(s[4:13]).reshape(3, 3).T
            Mm = np.array(s[13:22]).reshape(3, 3).T
            gen = np.random.default_rng(uni).random(3)
            for _i, R, num, den, p in sg_ops:
                for lv in lat_out + [[0, 0, 0, 1]]:
                    t3 = np.array(num) / den + np.array(lv[:3]) / lv[3]
                    x = x0 + M @ gen
                    y = R @ x + t3
                    d = y - x
                    if np.allclose(d - np.round(d), 0, atol=1e-6):
                        Rm = p * round(np.linalg.det(R)) * R
                        assert np.allclose(Rm @ Mm, Mm), uni
        lines.append(f'{b1} {b2} {q(t["bns_number"])} {q(row[3])} {o1} {o2} {o3} '
                     f'{q(t["og_number"])} {q(row[7])}')
        lines.append(str(t["type"]))
        if t["type"] == 4:
            lines.append(" ".join(str(v) for v in tr))

        def block(opl, latl, sitel, wy_src):
            lines.append(str(len(opl)))
            lines.append(" ".join(f"{i} {n[0]} {n[1]} {n[2]} {d} {p}" for i, _m, n, d, p in opl) or " ")
            lines.append(str(len(latl)))
            lines.append(" ".join(" ".join(str(v) for v in l) for l in latl) or " ")
            lines.append(str(len(sitel)))
            for m, mult, lab, pos in sitel:
                lines.append(f"{m} {mult} {lab}")
                for s in pos:
                    lines.append(" ".join(str(v) for v in s))

        block(sg_ops, lat_out, sites, None)
        if t["type"] == 4:
            block(ops(oops), lattice(olat), wyckoff(owy), None)
    Path(out).write_text("\n".join(lines) + "\n")
    print(len(differ), "groups in another setting in spglib, written with the tables' operators:", differ[:20])


if __name__ == "__main__":
    main(sys.argv[1])
