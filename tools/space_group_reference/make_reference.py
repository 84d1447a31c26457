#!/usr/bin/python3
"""Reference classification of the space groups of the settings table.

For every distinct Hall symbol of the library's settings table, gemmi gives
the operators and spglib the space-group type and its point group; this
script then names the point group and the Laue class in the orientation of
the setting (mm2 / m2m / 2mm, -42m / -4m2, -62m / -6m2, 32 / 312 with Laue
-3m1 / -31m, and the rhombohedral-axes classes -3 R and -3m R), and writes:

  <Hall symbol>;<centrosymmetry>;<point group>;<Laue class>;<crystal system>

centrosymmetry: 2 when the inversion at the origin is an operation, 0 when
the group is centric with no inversion at the origin, 1 when acentric.  The
operators themselves, the orders and the centrings are in
group_tables_reference.txt (tools/group_tables_reference), which the tests
read beside this file.

Usage: /usr/bin/python3 make_reference.py   (paths relative to the repository)
Output: library/symmetry/tests/data/space_group_reference.txt
"""
import sys
import math
import os

import gemmi
import numpy as np
import spglib

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..'))
SYM = os.path.join(ROOT, 'library', 'symmetry')
OUT = os.path.join(SYM, 'tests', 'data', 'space_group_reference.txt')


# The reader of the C string constants of the table sources, shared with the
# reference script of the tables.
sys.path.insert(0, os.path.join(ROOT, 'tools', 'group_tables_reference'))
import make_reference as _tables_module  # noqa: E402

c_strings = _tables_module.c_strings


def halls():
    seen, rows = set(), []
    for line in open(os.path.join(SYM, 'orbx_group_tables_settings.inc')):
        if not line.lstrip().startswith('{'):
            continue
        hall = c_strings(line)[1]
        if hall not in seen:
            seen.add(hall)
            rows.append(hall)
    return rows


def operations(hall):
    g = gemmi.symops_from_hall(hall)
    return [(np.array(op.rot) // gemmi.Op.DEN, np.array(op.tran) / gemmi.Op.DEN) for op in g]


def axis_of(r):
    """Direction (integers, first non-zero positive) of the 2-fold axis of the
    proper part of an order-2 operation."""
    p = r if round(np.linalg.det(r)) > 0 else -r
    w, v = np.linalg.eig(p.astype(float))
    d = np.real(v[:, np.argmin(abs(w - 1.0))])
    d = d / max(abs(d))
    d = np.round(d * 2) / 2
    d = (d * 2).astype(int)
    g = math.gcd(math.gcd(abs(d[0]), abs(d[1])), abs(d[2]))
    d = d // g
    for x in d:
        if x != 0:
            if x < 0:
                d = -d
            break
    return tuple(int(x) for x in d)


def metric(kind):
    if kind == 'hex':
        return np.array([[1.0, 0.0, 0.0], [-0.5, math.sqrt(3.0) / 2.0, 0.0], [0.0, 0.0, 1.6]])
    if kind == 'rho':
        a = math.radians(70.0)
        cy = (math.cos(a) - math.cos(a) ** 2) / math.sin(a)
        return np.array([[1.0, 0.0, 0.0], [math.cos(a), math.sin(a), 0.0],
                         [math.cos(a), cy, math.sqrt(1.0 - math.cos(a) ** 2 - cy ** 2)]])
    if kind == 'tet':
        return np.diag([1.0, 1.0, 1.3])
    if kind == 'cub':
        return np.eye(3)
    return np.diag([1.0, 1.1, 1.2])


LAUE = {'1': '-1', '-1': '-1', '2': '2/m', 'm': '2/m', '2/m': '2/m',
        '222': 'mmm', 'mm2': 'mmm', 'mmm': 'mmm',
        '4': '4/m', '-4': '4/m', '4/m': '4/m',
        '422': '4/mmm', '4mm': '4/mmm', '-42m': '4/mmm', '4/mmm': '4/mmm',
        '3': '-3', '-3': '-3', '32': '-3m', '3m': '-3m', '-3m': '-3m',
        '6': '6/m', '-6': '6/m', '6/m': '6/m',
        '622': '6/mmm', '6mm': '6/mmm', '-6m2': '6/mmm', '6/mmm': '6/mmm',
        '23': 'm-3', 'm-3': 'm-3', '432': 'm-3m', '-43m': 'm-3m', 'm-3m': 'm-3m'}


def system_of(number):
    for top, name in ((2, 'Triclinic'), (15, 'Monoclinic'), (74, 'Orthorhombic'), (142, 'Tetragonal'),
                      (167, 'Trigonal'), (194, 'Hexagonal'), (230, 'Cubic')):
        if number <= top:
            return name


def classify(hall):
    ops = operations(hall)
    rots = []
    for r, _ in ops:
        if not any((r == q).all() for q in rots):
            rots.append(r)
    minus = -np.eye(3, dtype=int)
    inv = [t for r, t in ops if (r == minus).all()]
    if not inv:
        centro = 1
    elif any(np.allclose(t - np.round(t), 0.0) for t in inv):
        centro = 2
    else:
        centro = 0
    def proper_trace(r):
        return int(np.trace(round(np.linalg.det(r)) * r))

    hexagonal = any(abs(r[:, 0]).sum() > 1 or abs(r[:, 1]).sum() > 1 for r in rots)
    threefold = [r for r in rots if proper_trace(r) == 0]
    if hexagonal:
        kind = 'hex'          # three- or six-fold axis along c
    elif len(threefold) >= 8:
        kind = 'cub'
    elif threefold:
        kind = 'rho'          # three-fold axis along a+b+c
    elif any(proper_trace(r) == 1 for r in rots):
        kind = 'tet'
    else:
        kind = 'tri'
    rot = np.array([o[0] for o in ops], dtype='intc')
    tr = np.array([o[1] for o in ops], dtype='double')
    t = spglib.get_spacegroup_type_from_symmetry(rot, tr, metric(kind))
    pg = t['pointgroup_international']
    number = t['number']
    laue = LAUE[pg]
    twofolds = [axis_of(r) for r in rots if np.trace(round(np.linalg.det(r)) * r) == -1]
    proper2 = [axis_of(r) for r in rots if round(np.linalg.det(r)) > 0 and np.trace(r) == -1]
    if pg == 'mm2':
        pg = {(1, 0, 0): '2mm', (0, 1, 0): 'm2m'}.get(proper2[0], 'mm2')
    elif pg == '-42m':
        pg = '-42m' if any(a in ((1, 0, 0), (0, 1, 0)) for a in proper2) else '-4m2'
    elif pg == '-6m2':
        pg = '-62m' if any(a in ((1, 0, 0), (0, 1, 0), (1, 1, 0)) for a in proper2) else '-6m2'
    if 143 <= number <= 167:
        if not hexagonal:
            laue = {'-3': '-3 R', '-3m': '-3m R'}[laue]
        elif laue == '-3m':
            secondary = any(a in ((1, 0, 0), (0, 1, 0), (1, 1, 0)) for a in twofolds)
            laue = '-3m1' if secondary else '-31m'
            if not secondary:
                pg = {'32': '312', '3m': '31m', '-3m': '-31m'}[pg]
    return '%s;%d;%s;%s;%s' % (hall, centro, pg, laue, system_of(number))


def main():
    lines = ['# Point groups, Laue classes, crystal systems and centrosymmetry of the Hall symbols of the',
             '# settings table, made by tools/space_group_reference/make_reference.py with gemmi %s and spglib %s'
             % (gemmi.__version__, spglib.__version__),
             '# <Hall symbol>;<centrosymmetry 0/1/2>;<point group>;<Laue class>;<crystal system>']
    lines += [classify(h) for h in halls()]
    with open(OUT, 'w') as f:
        f.write('\n'.join(lines) + '\n')
    print('wrote', OUT, len(lines), 'lines')


if __name__ == '__main__':
    main()
