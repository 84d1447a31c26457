#!/usr/bin/python3
"""Reference data for the tests of the built-in space-group tables.

Reads the Hall symbols of the settings table and the Wyckoff representatives
from the library's constant tables, and computes with gemmi (Hall-symbol
interpretation, operators) and spglib (space-group type from operators):

  H <number> <order> <centrings> | <Hall symbol>
      for every distinct Hall symbol: the space-group number that spglib
      identifies from gemmi's operators, the number of operations in the
      conventional cell (centring included) and the number of lattice points;
  S <triplet> ...
      the operators of one lattice point (coset representatives), as texts;
  C <a b c> ...
      the centring vectors in 24ths;
  W <position> <m1> <m2> ... | <symbol>
      for every Wyckoff row: the number of points in the conventional cell of
      each representative's orbit, free parameters set to random values;
  Z <number> <Schoenflies symbol as spglib writes it>

Usage: /usr/bin/python3 make_reference.py  (from anywhere; paths are relative
to the repository).  Output: library/symmetry/tests/data/group_tables_reference.txt
"""
import math
import os
import re

import gemmi
import numpy as np
import spglib

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..'))
SYM = os.path.join(ROOT, 'library', 'symmetry')
OUT = os.path.join(SYM, 'tests', 'data', 'group_tables_reference.txt')


def c_strings(line):
    return [s.replace('\\"', '"') for s in re.findall(r'"((?:[^"\\]|\\.)*)"', line)]


def table_rows(name):
    """Each row of a constant table file (a line that opens with a brace) with
    its string literals."""
    for line in open(os.path.join(SYM, name)):
        if line.lstrip().startswith('{'):
            yield line, c_strings(line)


def settings_rows():
    rows = []
    for line, s in table_rows('orbx_group_tables_settings.inc'):
        laue = int(re.match(r'\s*\{\s*\d+,\s*"(?:[^"\\]|\\.)*",\s*"(?:[^"\\]|\\.)*",\s*(\d+)', line).group(1))
        rows.append((s[0], s[1], laue))
    return rows


def wyckoff_rows():
    return [(s[0], s[1:]) for _, s in table_rows('orbx_group_tables_wyckoff.inc')]


def metric(laue):
    """A metric compatible with the rotations, for spglib's tolerance."""
    if laue in (1, 2, 3):
        return np.diag([1.0, 1.1, 1.2])
    if laue in (4, 5):
        return np.diag([1.0, 1.0, 1.3])
    if laue in (6, 7):
        a = math.radians(70.0)
        cy = (math.cos(a) - math.cos(a) ** 2) / math.sin(a)
        return np.array([[1.0, 0.0, 0.0], [math.cos(a), math.sin(a), 0.0],
                         [math.cos(a), cy, math.sqrt(1.0 - math.cos(a) ** 2 - cy ** 2)]])
    if 8 <= laue <= 12:
        return np.array([[1.0, 0.0, 0.0], [-0.5, math.sqrt(3.0) / 2.0, 0.0], [0.0, 0.0, 1.6]])
    return np.eye(3)


def full_ops(g):
    res = []
    for op in g:
        res.append((np.array(op.rot) // gemmi.Op.DEN, np.array(op.tran) / gemmi.Op.DEN))
    return res


def parse_position(text, params):
    """Point of a representative text for given values of x, y, z."""
    vals = {'x': params[0], 'y': params[1], 'z': params[2]}
    point = []
    for comp in text.split(','):
        expr = re.sub(r'(\d)([xyz])', r'\1*\2', comp)
        point.append(eval(expr, {'__builtins__': {}}, vals))
    return np.array(point, dtype=float)


def orbit_size(ops, p):
    pts = []
    for R, t in ops:
        q = R @ p + t
        q = q - np.floor(q + 1e-9)
        for r in pts:
            d = q - r
            d -= np.round(d)
            if np.all(np.abs(d) < 1e-6):
                break
        else:
            pts.append(q)
    return len(pts)


def main():
    settings = settings_rows()
    lines = ['# Reference data of the space-group tables, made by '
             'tools/group_tables_reference/make_reference.py with gemmi %s and spglib %s'
             % (gemmi.__version__, spglib.__version__)]
    seen = set()
    for hm, hall, laue in settings:
        if hall in seen:
            continue
        seen.add(hall)
        g = gemmi.symops_from_hall(hall)
        ops = full_ops(g)
        rot = np.array([o[0] for o in ops], dtype='intc')
        tr = np.array([o[1] for o in ops], dtype='double')
        t = spglib.get_spacegroup_type_from_symmetry(rot, tr, metric(laue))
        number = t['number'] if t else 0
        lines.append('H %d %d %d | %s' % (number, len(g), len(g.cen_ops), hall))
        lines.append('S ' + ' '.join(op.triplet() for op in g.sym_ops))
        lines.append('C ' + ' '.join('%d,%d,%d' % tuple(c) for c in g.cen_ops))

    hall_of = {}
    for hm, hall, laue in settings:
        hall_of.setdefault(hm, hall)
    rng = np.random.default_rng(20240611)
    for pos, (symbol, reps) in enumerate(wyckoff_rows(), start=1):
        ops = full_ops(gemmi.symops_from_hall(hall_of[symbol]))
        sizes = []
        for text in reps:
            params = 0.05 + 0.4 * rng.random(3) + np.array([0.0, 0.013, 0.027])
            sizes.append(orbit_size(ops, parse_position(text, params)))
        lines.append('W %d %s | %s' % (pos, ' '.join(str(m) for m in sizes), symbol))

    for n in range(1, 231):
        hall_number = next(h for h in range(1, 531) if spglib.get_spacegroup_type(h)['number'] == n)
        lines.append('Z %d %s' % (n, spglib.get_spacegroup_type(hall_number)['schoenflies']))

    with open(OUT, 'w') as f:
        f.write('\n'.join(lines) + '\n')
    print('wrote', OUT, len(lines), 'lines')


if __name__ == '__main__':
    main()
