#!/usr/bin/python3
"""Reference of the merging of equivalent reflections, by cctbx.

Reads the Fourier records (3I4, 5F14.6: h k l Fcalc Phase Y sigma s) that a
Laue run with Fou -5 writes (refinement/console/tests/data/laue/
merge_input.fou, P 21 21 21, neutrons: Friedel pairs are one set), raises a
sigma below 1e-6 max(|Y|, 1) to that floor, and merges the Y values with
cctbx's miller.array.merge_equivalents (weights 1/sigma^2).  For every set
it writes the weighted mean and the indices of its members as the file gives
them; then numpy evaluates on the sets of two or more members
  R-internal = 100 sum|<Y> - Y| / max(1, sum Y)
  R-weighted = 100 sqrt(sum (1/W)(<Y> - Y)^2/sigma^2 / max(1, sum (1/W)(Y/sigma)^2))
(W the sum of 1/sigma^2 of the set) and counts their members.

Run from the source root: tools/least_squares/make_merge_reference.py
Writes refinement/console/tests/data/laue/merge_reference.txt:
  group MEAN h k l [h k l ...]
  r_internal R, r_weighted R, equivalent N
"""
import math
import os
from collections import defaultdict

import numpy as np
from cctbx import crystal, miller
from cctbx.array_family import flex

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "..", "refinement", "console", "tests", "data", "laue")


def main():
    rows = []
    for line in open(os.path.join(DATA, "merge_input.fou")):
        if len(line.rstrip("\n")) < 12 + 5 * 14:
            continue
        h = tuple(int(line[4 * i:4 * i + 4]) for i in range(3))
        v = [float(line[12 + 14 * i:26 + 14 * i]) for i in range(5)]
        y, sig = v[2], v[3]
        sig = max(sig, 1e-6 * max(abs(y), 1.0))
        rows.append((h, y, sig))
    cs = crystal.symmetry(unit_cell=(5.2, 6.1, 7.3, 90, 90, 90), space_group_symbol="P 21 21 21")
    ms = miller.set(cs, flex.miller_index([r[0] for r in rows]), anomalous_flag=False)
    arr = miller.array(ms, data=flex.double([r[1] for r in rows]),
                       sigmas=flex.double([r[2] for r in rows]))
    merged = arr.merge_equivalents().array()
    mean = dict(zip(merged.indices(), merged.data()))
    asu = arr.map_to_asu().indices()
    members = defaultdict(list)
    for (h, y, s), a in zip(rows, asu):
        members[a].append((h, y, s))
    a1 = a2 = b1 = b2 = 0.0
    n_eq = 0
    out = []
    for a, ms_ in members.items():
        m = mean[a]
        out.append("group %.10g " % m + " ".join("%d %d %d" % h for h, _, _ in ms_))
        if len(ms_) < 2:
            continue
        W = sum(1.0 / s ** 2 for _, _, s in ms_)
        for _, y, s in ms_:
            a1 += abs(m - y)
            a2 += y
            b1 += (1.0 / W) * (m - y) ** 2 / s ** 2
            b2 += (1.0 / W) * (y / s) ** 2
            n_eq += 1
    with open(os.path.join(DATA, "merge_reference.txt"), "w") as f:
        f.write("\n".join(out) + "\n")
        f.write("r_internal %.6f\n" % (100 * a1 / max(1.0, a2)))
        f.write("r_weighted %.6f\n" % (100 * math.sqrt(b1 / max(1.0, b2))))
        f.write("equivalent %d\n" % n_eq)


if __name__ == "__main__":
    main()
