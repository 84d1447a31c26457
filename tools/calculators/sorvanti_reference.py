#!/usr/bin/python3
"""Reference data of the symmetry and metrics calculator's tests.

    tools/calculators/sorvanti_reference.py

For each case (a group by symbol or by generators, and a setting
"basis;origin"), gemmi gives the operators of the group in its standard
setting (from generators: numpy closes the set under products); numpy
puts them into the new setting, x' = P^-1 (x - p) with the columns of P
the new basis vectors, adding the centring translations that whole
lattice vectors of the old cell become.  Listed: the number of lattice
translations, the crystal system (spglib's point group) and the centre of
the group in the setting, every operator (rotation
rows, translation reduced into [0,1)), the reflections of an hkl box that
the group forbids (gemmi's is_systematically_absent in the standard
setting, carried to the new one as h' = h P; for the generators, a phase
h.t that is not whole on an operator that keeps h), and the orbit of a
general point.

For the standard settings, every special Wyckoff representative of the
library's table (library/symmetry/orbx_group_tables_wyckoff.inc) is given
values for its free coordinates, its orbit is built with gemmi and
spglib names the Wyckoff letter of the site (beside a general orbit of a
second kind of atom, so that the group is not found larger); the line
says whether spglib's standard cell and origin are the given ones, where
alone its letters are those of the given setting.

numpy's metric tensor and gemmi's reciprocal cell of three cells are
listed for the metrics report.

Writes calculators/sorvanti/tests/data/sorvanti_reference.txt.
"""
import itertools
import os
import re
from fractions import Fraction

import gemmi
import numpy as np
import spglib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
OUT = os.path.join(ROOT, "calculators", "sorvanti", "tests", "data", "sorvanti_reference.txt")
WYCKOFF = os.path.join(ROOT, "library", "symmetry", "orbx_group_tables_wyckoff.inc")

POINT = (0.1234, 0.2345, 0.3456)

# name, how the group is given (symbol or generators), gemmi's symbol of the
# standard setting (None: from the generators), setting.
CASES = [
    ("p21c", "P 21/c", "P 1 21/c 1", "a,b,c;0,0,0"),
    ("c2c_nonstandard", "C 2/c", "C 1 2/c 1", "c,-b,a+c;1/4,0,0"),
    ("ia-3d", "I a -3 d", "I a -3 d", "a,b,c;0,0,0"),
    ("p63mmc", "P 63/m m c", "P 63/m m c", "a,b,c;0,0,0"),
    ("r-3c_hexagonal", "R -3 c", "R -3 c:H", "a,b,c;0,0,0"),
    ("r-3c_rhombohedral", "R -3 c:R", "R -3 c:R", "a,b,c;0,0,0"),
    ("generators", "x+1/2,-y+1/2,-z; -x,y+1/2,-z+1/2; -x,-y,-z", None, "a,b,c;0,0,0"),
    # Settings a user types as they stand: the unique axis c, C 2/m in its
    # I setting (typed, and made by a change of basis), R -3 on both axes.
    ("p1121a", "P 1 1 21/a", "P 1 1 21/a", "a,b,c;0,0,0"),
    ("i12m1", "I 1 2/m 1", "I 1 2/m 1", "a,b,c;0,0,0"),
    ("c2m_to_i", "C 2/m", "C 1 2/m 1", "c,b,-a-c;0,0,0"),
    ("r-3_hexagonal", "R -3", "R -3:H", "a,b,c;0,0,0"),
    ("r-3_rhombohedral", "R -3:R", "R -3:R", "a,b,c;0,0,0"),
    # The unique axis c of a C-centred cell, which the table does not name
    # (gemmi from the Hall symbol), a Hall symbol that also reads as a
    # Hermann-Mauguin one, and generators whose products are translations
    # (the squares of the screw axis and of the mirror, (0,0,1/2) and
    # (1/2,1/2,0), beside the given (1/2,1/2,1/2)).
    ("c112", "C 1 1 2", "Hall:C 2", "a,b,c;0,0,0"),
    ("p2_hall", "Hall: P 2", "Hall:P 2", "a,b,c;0,0,0"),
    ("generators_lattice", "x+1/2,y+1/2,z+1/2; -x,-y,z+1/4; x,-y,-z; -x,-y,-z", None,
     "a,b,c;0,0,0"),
    # Tetragonal groups on the C and F cells of the table, a cell twice the
    # standard one, whose conditions mix the centring and the glides.
    ("c4221", "C 4 2 21", "Hall:C 4b 2", "a,b,c;0,0,0"),
    ("c-4b2", "C -4 B 2", "Hall:C -4 2b", "a,b,c;0,0,0"),
    ("f-4d2", "F -4 D 2", "Hall:F -4 -2cd", "a,b,c;0,0,0"),
]

# Table symbol, gemmi symbol, cell of the Wyckoff checks.
WYCKOFF_GROUPS = [
    ("P 21/C", "P 1 21/c 1", (5.9, 7.4, 8.1, 90, 104.3, 90)),
    ("C 2/C", "C 1 2/c 1", (9.7, 8.9, 5.25, 90, 105.8, 90)),
    ("I A -3 D", "I a -3 d", (12.0, 12.0, 12.0, 90, 90, 90)),
    ("P 63/M M C", "P 63/m m c", (3.2, 3.2, 5.2, 90, 90, 120)),
    ("R -3 C", "R -3 c:H", (4.99, 4.99, 17.06, 90, 90, 120)),
]

CELLS = [(5.0, 5.0, 5.0, 90, 90, 90), (5.91, 7.42, 8.13, 90, 104.3, 90),
         (4.1, 5.3, 6.7, 81.2, 97.5, 113.9),
         # triclinic near 60 and near 120 degrees, a 100 A cube
         (3.99, 4.0, 3.98, 60.3, 59.8, 60.1), (6.0, 6.2, 6.4, 119.6, 119.8, 90.4),
         (100.0, 100.0, 100.0, 90, 90, 90)]


def frac(text):
    return float(Fraction(text.strip()))


def parse_setting(text):
    basis, origin = text.split(";")
    rows = []
    for part in basis.split(","):
        coef = [0.0, 0.0, 0.0]
        for sign, num, sym in re.findall(r"([+-]?)(\d*(?:/\d+)?)([abc])", part):
            v = frac(num) if num and "/" in num else (float(num) if num else 1.0)
            coef["abc".index(sym)] += -v if sign == "-" else v
        rows.append(coef)
    p = np.array([frac(x) for x in origin.split(",")])
    return np.array(rows).T, p  # columns: the new basis vectors


def ops_of_triplets(texts):
    ops = []
    for t in texts:
        op = gemmi.Op(t.strip())
        r = np.array(op.rot) / gemmi.Op.DEN
        tr = np.array(op.tran) / gemmi.Op.DEN
        ops.append((r, tr))
    return ops


def close(ops):
    key = lambda r, t: (tuple(np.rint(r).astype(int).ravel()), tuple(np.round(t % 1.0, 6) % 1.0))
    seen = {}
    for r, t in ops + [(np.eye(3), np.zeros(3))]:
        seen[key(r, t)] = (r, t % 1.0)
    grew = True
    while grew:
        grew = False
        items = list(seen.values())
        for (r1, t1), (r2, t2) in itertools.product(items, items):
            r, t = r1 @ r2, (r1 @ t2 + t1) % 1.0
            k = key(r, t)
            if k not in seen:
                seen[k] = (r, t)
                grew = True
    return list(seen.values())


def group_ops(symbol):
    """gemmi's operations of a symbol, or of "Hall:<Hall symbol>"."""
    if symbol.startswith("Hall:"):
        return gemmi.symops_from_hall(symbol[5:])
    return gemmi.SpaceGroup(symbol).operations()


def standard_ops(symbol, generators):
    if generators is not None:
        return close(ops_of_triplets(generators.split(";")))
    return [(np.array(op.rot) / gemmi.Op.DEN, np.array(op.tran) / gemmi.Op.DEN)
            for op in group_ops(symbol)]


# spglib's point groups by crystal system.
SYSTEMS = {
    "Triclinic": ("1", "-1"), "Monoclinic": ("2", "m", "2/m"),
    "Orthorhombic": ("222", "mm2", "mmm"),
    "Tetragonal": ("4", "-4", "4/m", "422", "4mm", "-42m", "4/mmm"),
    "Trigonal": ("3", "-3", "32", "3m", "-3m"),
    "Hexagonal": ("6", "-6", "6/m", "622", "6mm", "-6m2", "6/mmm"),
    "Cubic": ("23", "m-3", "432", "-43m", "m-3m")}


def labels(ops):
    """The number of lattice translations of the whole group (the null one
    included), its crystal system by spglib's point group, and whether it
    holds an inversion."""
    translations = {tuple(np.round(t % 1.0, 6) % 1.0) for r, t in ops
                    if np.allclose(r, np.eye(3))}
    rotations = sorted({tuple(np.rint(r).astype(int).ravel()) for r, t in ops})
    pg = spglib.get_pointgroup([np.array(r).reshape(3, 3) for r in rotations])[0].strip()
    system = [k for k, v in SYSTEMS.items() if pg in v][0]
    centric = any(np.allclose(r, -np.eye(3)) for r, t in ops)
    return len(translations), system, int(centric), len(ops)


def transformed(ops, P, p):
    Pi = np.linalg.inv(P)
    # Old lattice vectors that are fractional in the new cell.
    cent = {(0.0, 0.0, 0.0)}
    for v in itertools.product(range(-2, 3), repeat=3):
        w = (Pi @ np.array(v, float)) % 1.0
        w = np.round(w, 6) % 1.0
        cent.add(tuple(w))
    out = {}
    for r, t in ops:
        rn = Pi @ r @ P
        tn = Pi @ (r @ p + t - p)
        for c in cent:
            tt = np.round((tn + np.array(c)) % 1.0, 6) % 1.0
            out[(tuple(np.rint(rn).astype(int).ravel()), tuple(tt))] = True
    return sorted(out.keys())


def main():
    lines = []
    for name, given, symbol, setting in CASES:
        P, p = parse_setting(setting)
        generators = given if symbol is None else None
        ops = standard_ops(symbol, generators)
        new = transformed(ops, P, p)
        lines.append("case %s|%s|%s" % (name, given, setting))
        new_ops = [(np.array(r, float).reshape(3, 3), np.array(t)) for r, t in new]
        lines.append("labels %d %s %d %d" % labels(new_ops))
        for r, t in new:
            lines.append("op " + " ".join(str(x) for x in r) + " " + " ".join("%.6f" % x for x in t))
        Pi = np.linalg.inv(P)
        for hn in itertools.product(range(-4, 5), repeat=3):
            if hn == (0, 0, 0):
                continue
            h = np.array(hn, float) @ Pi
            if np.any(np.abs(h - np.rint(h)) > 1e-6):
                lines.append("absent %d %d %d" % hn)  # no reciprocal-lattice vector of the old cell
                continue
            hi = [int(x) for x in np.rint(h)]
            if symbol is not None:
                absent = group_ops(symbol).is_systematically_absent(hi)
            else:
                absent = False
                for r, t in ops:
                    if np.array_equal(np.array(hi) @ r, np.array(hi)):
                        ph = float(np.array(hi) @ t)
                        if abs(ph - round(ph)) > 1e-4:
                            absent = True
                            break
            if absent:
                lines.append("absent %d %d %d" % hn)
        x = np.array(POINT)
        orbit = set()
        for (rv, tv) in new:
            r = np.array(rv, float).reshape(3, 3)
            y = np.round((r @ x + np.array(tv)) % 1.0, 6) % 1.0
            orbit.add(tuple(y))
        for y in sorted(orbit):
            lines.append("orbit %.6f %.6f %.6f" % y)
    # The Wyckoff letters of the special positions.
    reps = {}
    pat = re.compile(r'^\s*\{"([^"]+)",\s*(\d+),\s*\{(.*)\}\},')
    with open(WYCKOFF) as f:
        for line in f:
            m = pat.match(line)
            if m:
                reps[m.group(1)] = re.findall(r'"([^"]*)"', m.group(3))
    values = {"x": 0.1123, "y": 0.2234, "z": 0.3345}
    for table_symbol, gsym, cell in WYCKOFF_GROUPS:
        g = gemmi.SpaceGroup(gsym)
        uc = gemmi.UnitCell(*cell)
        lattice = np.array(uc.orthogonalization_matrix.tolist()).T
        for k, rep in enumerate(reps[table_symbol]):
            expr = re.sub(r"(\d)([xyz])", r"\1*\2", rep)
            pt = [float(eval(e, {}, values)) for e in expr.split(",")]
            site = set()
            for op in g.operations():
                y = np.array(op.apply_to_xyz(pt)) % 1.0
                site.add(tuple(np.round(y, 6) % 1.0))
            positions = sorted(site)
            # A general orbit of a second kind pins the group: a special
            # orbit alone may have more symmetry than the group.
            general = set()
            for op in g.operations():
                y = np.array(op.apply_to_xyz(list(POINT))) % 1.0
                general.add(tuple(np.round(y, 6) % 1.0))
            cell_atoms = positions + sorted(general)
            kinds = [1] * len(positions) + [2] * len(general)
            ds = spglib.get_symmetry_dataset((lattice, cell_atoms, kinds), symprec=1e-4)
            letter = ds["wyckoffs"][0]
            # spglib names the letters in its standardised cell; where that
            # is another cell or origin the letter may be another of the
            # same site set (the normaliser's images) and is marked so.
            same = (np.allclose(ds["transformation_matrix"], np.eye(3)) and
                    np.allclose(np.array(ds["origin_shift"]) % 1.0, 0.0, atol=1e-6) and
                    ds["number"] == g.number)
            lines.append("wyckoff %s|%d|%s|%s|%d|%d" % (table_symbol, k + 1, rep, letter,
                                                      len(positions), 1 if same else 0))
    for cell in CELLS:
        uc = gemmi.UnitCell(*cell)
        a, b, c, al, be, ga = cell
        ca, cb, cg = (np.cos(np.radians(x)) for x in (al, be, ga))
        G = np.array([[a * a, a * b * cg, a * c * cb], [a * b * cg, b * b, b * c * ca],
                      [a * c * cb, b * c * ca, c * c]])
        GR = np.linalg.inv(G)
        r = uc.reciprocal()
        lines.append("metric " + " ".join("%.6f" % x for x in cell) + " | " +
                     " ".join("%.8f" % x for x in G.ravel()) + " | " +
                     " ".join("%.10f" % x for x in GR.ravel()) + " | " +
                     " ".join("%.8f" % x for x in (r.a, r.b, r.c, r.alpha, r.beta, r.gamma)) +
                     " | %.6f %.10f" % (uc.volume, 1.0 / uc.volume))
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
