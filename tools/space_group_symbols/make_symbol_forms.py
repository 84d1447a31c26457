#!/usr/bin/python3
"""Reference data for the reading of space-group symbols as users and files
write them: compact ("P21/c", "Fd-3m", "Pnnn:1") and with an origin-choice
or axes suffix ("P n n n:2", "F d -3 m :1", "R 3:H", "R 3 :R").

Reads the settings table from the library's constant table, writes for each
of its 612 rows its compact form and, for the rows of groups tabulated with
two origin choices or with hexagonal and rhombohedral axes, the forms with a
suffix; then asks gemmi and cctbx which group each form names.  A group is
given as the Hall symbol of the first row of the table whose group the same
package finds equal (all operations, translations modulo 1):

  F <row> | <form> | <gemmi's row Hall symbol> | <cctbx's row Hall symbol>

"-" where the package reads no group from the form, "?" where it reads a
group that no row of the table holds.

Usage: /usr/bin/python3 make_symbol_forms.py  (from anywhere; paths are
relative to the repository; Debian's python3-gemmi and python3-cctbx).
Output: library/symmetry/tests/data/space_group_symbol_forms.txt
"""
import os
import re

import gemmi
from cctbx import sgtbx

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..'))
SYM = os.path.join(ROOT, 'library', 'symmetry')
OUT = os.path.join(SYM, 'tests', 'data', 'space_group_symbol_forms.txt')


def c_strings(line):
    return [s.replace('\\"', '"') for s in re.findall(r'"((?:[^"\\]|\\.)*)"', line)]


def settings_rows():
    rows = []
    for line in open(os.path.join(SYM, 'orbx_group_tables_settings.inc')):
        if line.lstrip().startswith('{'):
            s = c_strings(line)
            rows.append((s[0], s[1]))
    return rows


def as_written(hm):
    """The table's upper-case symbol as users write it: the lattice letter and
    the suffix in upper case, the glide and mirror letters in lower case."""
    base, _, suffix = hm.partition(':')
    text = base[0] + base[1:].lower()
    return text + (':' + suffix if suffix else '')


def compact(text):
    return text.replace(' ', '')


def gemmi_ops(ops):
    return frozenset(op.wrap().triplet() for op in ops)


def cctbx_ops(group):
    return frozenset(op.as_xyz() for op in group.all_ops(mod=1))


def gemmi_of(form):
    try:
        g = gemmi.find_spacegroup_by_name(form)
    except Exception:
        return None
    return gemmi_ops(g.operations()) if g is not None else None


def cctbx_of(form):
    try:
        info = sgtbx.space_group_info(symbol=form)
    except Exception:
        return None
    return cctbx_ops(info.group())


def main():
    rows = settings_rows()
    gemmi_groups, cctbx_groups = {}, {}
    for hm, hall in rows:
        gemmi_groups.setdefault(gemmi_ops(gemmi.symops_from_hall(hall)), hall)
        cctbx_groups.setdefault(cctbx_ops(sgtbx.space_group_info(symbol='Hall: ' + hall).group()), hall)
    bases = {}
    for hm, _ in rows:
        base, _, suffix = hm.partition(':')
        bases.setdefault(base, set()).add(suffix)

    lines = ['# Space-group symbols as users write them and the group that gemmi %s and '
             'cctbx read from each, made by tools/space_group_symbols/make_symbol_forms.py'
             % gemmi.__version__]
    for k, (hm, hall) in enumerate(rows, start=1):
        written = as_written(hm)
        base, _, suffix = written.partition(':')
        forms = [compact(written)]
        choices = bases[hm.partition(':')[0]]
        if '1' in choices:  # origin choices 1 and 2
            other = suffix or '2'
            forms += [base + ':' + other, base + ' :' + other, compact(base) + ':' + other]
        elif 'R' in choices:  # rhombohedral and hexagonal axes
            other = suffix or 'H'
            forms += [base + ':' + other, base + ' :' + other, compact(base) + ':' + other]
        for form in forms:
            g, c = gemmi_of(form), cctbx_of(form)
            gh = '-' if g is None else gemmi_groups.get(g, '?')
            ch = '-' if c is None else cctbx_groups.get(c, '?')
            lines.append('F %d | %s | %s | %s' % (k, form, gh, ch))
    with open(OUT, 'w') as f:
        f.write('\n'.join(lines) + '\n')
    print('wrote', OUT, len(lines), 'lines')


if __name__ == '__main__':
    main()
