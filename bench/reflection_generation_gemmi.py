#!/usr/bin/python3
"""Times gemmi's generation of a sorted reflection list with multiplicities.

Usage: reflection_generation_gemmi.py CASE REPEATS OUTPUT
CASE: "Fd-3m" (a = 25 angstrom) or "P1" (15, 17, 19 angstrom, 80, 85, 95
degrees), both to sin(theta)/lambda = 1.  Writes "SECONDS COUNT" to OUTPUT:
the median time of one generation over REPEATS runs and the number of
unique reflections.  Called by bench_reflections_patterns in the same run.
"""
import statistics
import sys
import time

import gemmi
import numpy as np

CASES = {"Fd-3m": ("F d -3 m", (25.0, 25.0, 25.0, 90.0, 90.0, 90.0)),
         "P1": ("P 1", (15.0, 17.0, 19.0, 80.0, 85.0, 95.0))}


def generate(sg, cell):
    """Unique reflections to d = 0.5, their multiplicities under Friedel's
    law, sorted by d descending (stable)."""
    ops = sg.operations()
    hkl = gemmi.make_miller_array(cell, sg, 0.5, 0.0, True)
    eps = ops.epsilon_factor_without_centering_array(hkl)
    centric = ops.centric_flag_array(hkl)
    mult = len(ops.sym_ops) // eps * np.where(centric, 1, 2)
    order = np.argsort(-cell.calculate_d_array(hkl), kind="stable")
    return hkl[order], mult[order]


def main():
    name, repeats, output = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    symbol, parameters = CASES[name]
    sg = gemmi.SpaceGroup(symbol)
    cell = gemmi.UnitCell(*parameters)
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        hkl, _ = generate(sg, cell)
        times.append(time.perf_counter() - start)
    with open(output, "w") as f:
        f.write("%.9g %d\n" % (statistics.median(times), len(hkl)))


if __name__ == "__main__":
    main()
