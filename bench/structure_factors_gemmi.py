#!/usr/bin/python3
"""Times gemmi's StructureFactorCalculatorX on the structure and reflections
of bench_engine_structure_factors.

Usage: structure_factors_gemmi.py SITES REFLECTIONS REPEATS OUTPUT
SITES: the cell ("a b c alpha beta gamma") on the first line, then one
"LABEL ELEMENT X Y Z B" line per atom (space group P 1, occupancy 1).
REFLECTIONS: one "H K L" line per reflection.  Writes "SECONDS COUNT SUM"
to OUTPUT: the median time of one pass over the reflections in REPEATS
passes, the number of reflections and the sum of |F|^2 (so that the caller
can check that both programs computed the same thing), then the median
processor time of a pass (on a loaded machine the fairer figure beside the
engine's CPU column).  The Python loop
over the reflections is counted; reading the files is not.
"""
import math
import statistics
import sys
import time

import gemmi


def read_structure(path):
    st = gemmi.SmallStructure()
    st.spacegroup_hm = "P 1"
    with open(path) as f:
        st.cell = gemmi.UnitCell(*(float(v) for v in f.readline().split()))
        for line in f:
            label, element, x, y, z, b = line.split()
            site = gemmi.SmallStructure.Site()
            site.label = label
            site.type_symbol = element
            site.element = gemmi.Element(element)
            site.fract = gemmi.Fractional(float(x), float(y), float(z))
            site.occ = 1.0
            site.u_iso = float(b) / (8 * math.pi ** 2)
            st.add_site(site)
    st.setup_cell_images()
    return st


def main():
    sites, reflections, repeats, output = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
    st = read_structure(sites)
    with open(reflections) as f:
        hkls = [tuple(int(v) for v in line.split()) for line in f if line.strip()]
    calc = gemmi.StructureFactorCalculatorX(st.cell)
    times, cpu_times, total = [], [], 0.0
    for _ in range(repeats):
        start, cpu_start = time.perf_counter(), time.process_time()
        total = sum(abs(calc.calculate_sf_from_small_structure(st, h)) ** 2 for h in hkls)
        times.append(time.perf_counter() - start)
        cpu_times.append(time.process_time() - cpu_start)
    with open(output, "w") as f:
        f.write(
            "%.9g %d %.12g %.9g\n"
            % (statistics.median(times), len(hkls), total, statistics.median(cpu_times))
        )


if __name__ == "__main__":
    main()
