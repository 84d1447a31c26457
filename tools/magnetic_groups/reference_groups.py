#!/usr/bin/python3
"""Writes, for a few magnetic groups, spglib's numbers and operators, one
line per group and one per operator, as the reference that Pellucor's data
base is tested against:
  G uni bns_label og_label type
  O r11 r12 ... r33 t1 t2 t3 time_reversal(0/1)
Usage: reference_groups.py <output file>
"""
import sys
import spglib

GROUPS = [1, 2, 3, 101, 435, 1000, 1200, 1651]

with open(sys.argv[1], "w") as out:
    for uni in GROUPS:
        t = spglib.get_magnetic_spacegroup_type(uni)
        out.write(f"G {uni} {t['bns_number']} {t['og_number']} {t['type']}\n")
        s = spglib.get_magnetic_symmetry_from_database(uni)
        for r, tr, p in zip(s["rotations"], s["translations"], s["time_reversals"]):
            out.write("O " + " ".join(str(int(v)) for v in r.ravel()) + " " +
                      " ".join(f"{v:.6f}" for v in tr) + f" {int(p)}\n")
