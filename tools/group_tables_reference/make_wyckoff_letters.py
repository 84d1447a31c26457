#!/usr/bin/python3
"""Reference Wyckoff letters of the special positions of the Wyckoff table.

The library lists the special positions of each row in letter order (the
first representative is position a).  For every row this script places each
representative at a general value of its free parameters and asks cctbx for
the Wyckoff letter of that point:

  L <position> <text>:<letter> ... | <symbol>
      the row's setting is cctbx's reference setting: each representative
      text with its letter;
  O <position> <text>:<letter> ... / <text>:<letter> ... | <symbol>
      origin choice 1 of a group whose reference setting is origin choice 2:
      the letters through each origin shift p (in eighths) that carries the
      group of origin choice 1 onto the reference one, one reading per
      distinct result.  The Tables' shift is one of these, so a correct row
      agrees with one of the readings;
  R <position> <text>:<letter> ... | <symbol>
      a rhombohedral group on rhombohedral axes: the letters through cctbx's
      change to the hexagonal axes of the reference setting (the axes do not
      change the letters);
  N <position> | <symbol>
      another setting (monoclinic cell choices, axis permutations): the
      letters depend on the transformation chosen and are not compared.

Usage: /usr/bin/python3 make_wyckoff_letters.py  (paths relative to the
repository).  Output: library/symmetry/tests/data/wyckoff_letters_reference.txt
"""
import itertools
import os

import numpy as np
from cctbx import sgtbx

import make_reference as tables

OUT = os.path.join(tables.SYM, 'tests', 'data', 'wyckoff_letters_reference.txt')
# General values of x, y, z: no special value, no simple relation.
PARAMETERS = (0.1123, 0.2347, 0.3761)


def operator_set(group, shift=(0.0, 0.0, 0.0)):
    """The operators of a group about an origin moved by shift (x' = x + p),
    translations in 24ths modulo 1."""
    p = np.array(shift)
    ops = set()
    for op in group.all_ops():
        r = np.array(op.r().as_double()).reshape(3, 3)
        t = np.array(op.t().as_double()) + p - r @ p
        ops.add((tuple(int(v) for v in r.flatten()),
                 tuple(int(round((v % 1.0) * 24)) % 24 for v in t)))
    return ops


def letters(info, reps, shift=(0.0, 0.0, 0.0)):
    cell = info.any_compatible_unit_cell(volume=1000)
    table = info.wyckoff_table()
    out = []
    for text in reps:
        q = tables.parse_position(text, PARAMETERS)
        point = tuple(float(v) + c for v, c in zip(q, shift))
        site = sgtbx.site_symmetry(cell, info.group(), point, 0.001, True)
        out.append('%s:%s' % (text, table.mapping(site).position().letter()))
    return ' '.join(out)


def main():
    hall_of = {}
    for hm, hall, laue in tables.settings_rows():
        hall_of.setdefault(hm, hall)
    lines = ['# Wyckoff letters of the Wyckoff table, made by '
             'tools/group_tables_reference/make_wyckoff_letters.py with python3-cctbx']
    for pos, (symbol, reps) in enumerate(tables.wyckoff_rows(), start=1):
        group = sgtbx.space_group(hall_of[symbol])
        info = sgtbx.space_group_info(group=group)
        if info.change_of_basis_op_to_reference_setting().is_identity_op():
            lines.append('L %d %s | %s' % (pos, letters(info, reps), symbol))
            continue
        if symbol.endswith(':R'):
            lines.append('R %d %s | %s' % (pos, letters(info, reps), symbol))
            continue
        reference = info.reference_setting()
        target = operator_set(reference.group())
        found = []
        if symbol.endswith(':1'):
            for p in itertools.product([i / 8 for i in range(8)], repeat=3):
                if operator_set(group, p) == target:
                    s = letters(reference, reps, p)
                    if s not in found:
                        found.append(s)
        if found:
            lines.append('O %d %s | %s' % (pos, ' / '.join(found), symbol))
        else:
            lines.append('N %d | %s' % (pos, symbol))
    with open(OUT, 'w') as f:
        f.write('\n'.join(lines) + '\n')
    print('wrote', OUT, len(lines), 'lines')


if __name__ == '__main__':
    main()
