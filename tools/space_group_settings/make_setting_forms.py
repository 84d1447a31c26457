#!/usr/bin/python3
"""Reference groups and reflection lists of every setting gemmi names, each
as a user may type it, for the tests of the space-group constructor and the
reflection generation.

For each of the settings of gemmi's space-group table, and for the
monoclinic symbols of every lattice letter and unique axis that the table
does not name ("C 1 1 2", "A 2 1 1", "B 1 2 1", ...; their groups built by
gemmi from the Hall symbol written here by the rules of Hall's notation),
the script writes three spellings (the full Hermann-Mauguin symbol, the
compact short symbol and the Hall symbol), gemmi's operators, a cell whose
metric every rotation of the group keeps, and the orbits of the
reflections that are not systematically absent up to a sin(theta)/lambda
limit:

  S <full H-M> | <short symbol> | <Hall symbol> | <number>
  C <a> <b> <c> <alpha> <beta> <gamma> <smax>
  O <coset representatives as triplets, separated by ";">
  L <centring vectors in 24ths, "x y z" separated by ";">
  R <h k l m; ...>

An orbit is written as its largest member (h, then k, then l) under the
rotations and -1 (Friedel's law); m is its size.  No reflection lies within 1e-3 of smax.  The
origin choice and the axes of a setting with a choice are always written
(":1", ":2", ":H", ":R").

Usage: /usr/bin/python3 make_setting_forms.py  (paths relative to the
repository; Debian's python3-gemmi, python3-numpy and python3-spglib)
Output: library/reflections_patterns/tests/data/setting_forms_reference.txt
"""
import itertools
import math
import os

import gemmi
import numpy as np
import spglib

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..'))
OUT = os.path.join(ROOT, 'library', 'reflections_patterns', 'tests', 'data',
                   'setting_forms_reference.txt')

# A cell of no symmetry, made to fit each group by averaging its metric over
# the group's rotations.
TRICLINIC = (5.1, 6.3, 7.2, 80.0, 100.0, 110.0)
SMAX = 0.36


def metric(cell):
    a, b, c = cell[:3]
    al, be, ga = (math.radians(x) for x in cell[3:])
    return np.array([[a * a, a * b * math.cos(ga), a * c * math.cos(be)],
                     [a * b * math.cos(ga), b * b, b * c * math.cos(al)],
                     [a * c * math.cos(be), b * c * math.cos(al), c * c]])


def rotations(ops):
    return [np.array(op.rot) // gemmi.Op.DEN for op in ops.sym_ops]


def cell_of(ops):
    g0 = metric(TRICLINIC)
    rs = rotations(ops)
    g = sum(r.T @ g0 @ r for r in rs) / len(rs)
    a, b, c = (math.sqrt(g[i][i]) for i in range(3))
    al = math.degrees(math.acos(g[1][2] / (b * c)))
    be = math.degrees(math.acos(g[0][2] / (a * c)))
    ga = math.degrees(math.acos(g[0][1] / (a * b)))
    # Written with 6 decimals; the orbits are computed with the written cell.
    return tuple(round(x, 6) for x in (a, b, c, al, be, ga))


def index_box(cell, smax):
    """The indices reaching sin(theta)/lambda = smax: |h| <= 2 smax a."""
    g = metric(cell)
    return [int(2 * smax * math.sqrt(g[i][i])) + 1 for i in range(3)]


def s_of(cell):
    gstar = np.linalg.inv(metric(cell))
    return lambda v: 0.5 * math.sqrt(v @ gstar @ v)


def clear_limit(cell):
    """SMAX, or the first value above it by steps of 1e-3 with no
    reflection within 1e-3 of it."""
    s = s_of(cell)
    values = [s(np.array(h)) for h in itertools.product(
        *(range(-m, m + 1) for m in index_box(cell, SMAX + 0.05))) if h != (0, 0, 0)]
    limit = SMAX
    while any(abs(v - limit) < 1e-3 for v in values):
        limit += 1e-3
    return limit


def orbits(ops, cell, smax):
    s = s_of(cell)
    rs = rotations(ops)
    found = {}
    for h in itertools.product(*(range(-m, m + 1) for m in index_box(cell, smax))):
        v = np.array(h)
        if h == (0, 0, 0) or s(v) > smax or ops.is_systematically_absent(list(h)):
            continue
        point = {tuple(int(x) for x in v @ r) for r in rs}
        laue = point | {tuple(-x for x in p) for p in point}
        found[max(laue)] = len(laue)
    return found


def compact(hm):
    return hm.replace(' ', '')


# Monoclinic symbols of any lattice letter and unique axis: the 2-fold
# along the axis (screw or not) and the plane normal to it (glide or not),
# with the Hall symbol Hall's rules give: the rotation's translation is the
# screw component plus, in the centric groups, the glide's.
AXES = {'a': 'x', 'b': 'y', 'c': 'z'}


def monoclinic_forms():
    for lattice in 'PABCIF':
        for axis in 'abc':
            for kind in ('2', '21', 'm', 'g', '2/m', '21/m', '2/g', '21/g'):
                glides = [g for g in 'abcn' if g != axis] if 'g' in kind else ['']
                for glide in glides:
                    part = kind.replace('g', glide)
                    parts = ['1', '1', '1']
                    parts['abc'.index(axis)] = part
                    full = lattice + ' ' + ' '.join(parts)
                    letters = set()
                    if kind.startswith('21'):
                        letters.add(axis)
                    if glide == 'n':
                        letters ^= set('abc') - {axis}
                    elif glide:
                        letters ^= {glide}
                    t = ''.join(x for x in 'abc' if x in letters)
                    if '/' in kind:
                        hall = '-' + lattice + ' 2' + AXES[axis] + t
                    elif kind.startswith('2'):
                        hall = lattice + ' 2' + AXES[axis] + t
                    else:
                        hall = lattice + ' -2' + AXES[axis] + t
                    yield full, compact(full), hall


def type_number(ops):
    """spglib's space-group type of the orbits of three general points of
    three kinds under the group (a symbol of a centred cell that no table
    names may describe a group of a smaller cell: C 1 1 2 is P 1 1 2)."""
    points, kinds = [], []
    for kind, x in enumerate(([0.1123, 0.2345, 0.3567], [0.4312, 0.0871, 0.1934],
                              [0.2718, 0.3141, 0.0577])):
        orbit = []
        for op in ops:
            p = np.array(op.apply_to_xyz(x)) % 1.0
            if not any(np.allclose((p - q + 0.5) % 1.0 - 0.5, 0, atol=1e-6) for q in orbit):
                orbit.append(p)
        points += orbit
        kinds += [kind + 1] * len(orbit)
    # Rows a, b, c of a Cartesian basis of the metric.
    lattice = np.linalg.cholesky(metric(cell_of(ops)))
    return spglib.get_symmetry_dataset((lattice, points, kinds), symprec=1e-4)['number']


def same_group(a, b):
    return sorted(op.triplet() for op in a) == sorted(op.triplet() for op in b)


def main():
    entries = []
    for sg in gemmi.spacegroup_table():
        ext = sg.ext if sg.ext != '\x00' else ''
        full = sg.xhm()
        if ext:
            short = compact(sg.hm) + ':' + ext
        else:
            short = sg.short_name()
        entries.append((full, short, sg.hall, sg.number, gemmi.symops_from_hall(sg.hall)))
    named = [e[4] for e in entries]
    extra = 0
    for full, short, hall in monoclinic_forms():
        ops = gemmi.symops_from_hall(hall)
        if any(same_group(ops, o) for o in named):
            continue
        entries.append((full, short, hall, type_number(ops), ops))
        named.append(ops)
        extra += 1
    with open(OUT, 'w') as out:
        out.write('# Settings as typed (full H-M | short | Hall | number), gemmi %s\'s operators, a cell\n'
                  '# kept by the rotations and the reflection orbits (largest member, size), made by\n'
                  '# tools/space_group_settings/make_setting_forms.py; %d of gemmi\'s table and %d other\n'
                  '# monoclinic symbols\n' % (gemmi.__version__, len(entries) - extra, extra))
        for full, short, hall, number, ops in entries:
            cell = cell_of(ops)
            smax = clear_limit(cell)
            found = orbits(ops, cell, smax)
            out.write('S %s | %s | %s | %d\n' % (full, short, hall, number))
            out.write('C %s %.4f\n' % (' '.join('%.6f' % x for x in cell), smax))
            out.write('O %s\n' % '; '.join(op.triplet() for op in ops.sym_ops))
            out.write('L %s\n' % '; '.join(' '.join(str(x) for x in c) for c in ops.cen_ops))
            out.write('R %s\n' % '; '.join('%d %d %d %d' % (h + (m,))
                                           for h, m in sorted(found.items())))


if __name__ == '__main__':
    main()
