#!/usr/bin/python3
"""Times the reference computations of bench_geometry_maps in the same run.

Usage: geometry_maps_reference.py neighbours INPUT REPEATS OUTPUT
       geometry_maps_reference.py isosurface INPUT REPEATS OUTPUT
neighbours: INPUT holds "cell a b c alpha beta gamma", "group <H-M symbol>"
and one "x y z" line per atom of the asymmetric unit; gemmi's
NeighborSearch finds every neighbour within 3.5 A of each atom.
isosurface: INPUT holds "nx ny nz level" and then the grid as raw
little-endian float32 values, first index fastest; scikit-image's marching
cubes builds the mesh.  OUTPUT receives "SECONDS COUNT": the median time of
one computation over REPEATS runs (Python's start-up and the reading of the
input not counted) and the number of neighbours or vertices.
"""
import statistics
import sys
import time

import numpy as np


def neighbours(path):
    import gemmi
    with open(path) as f:
        lines = f.read().split("\n")
    st = gemmi.SmallStructure()
    st.cell = gemmi.UnitCell(*[float(v) for v in lines[0].split()[1:]])
    st.spacegroup_hm = lines[1].split(None, 1)[1]
    for n, line in enumerate(l for l in lines[2:] if l.strip()):
        s = gemmi.SmallStructure.Site()
        s.label, s.type_symbol, s.element = "C%d" % n, "C", gemmi.Element("C")
        s.fract = gemmi.Fractional(*[float(v) for v in line.split()])
        s.occ = 1.0
        st.add_site(s)

    def run():
        st.setup_cell_images()
        ns = gemmi.NeighborSearch(st, 3.5).populate()
        return sum(len(ns.find_site_neighbors(site, min_dist=0.001, max_dist=3.5))
                   for site in st.sites)
    return run


def isosurface(path):
    from skimage import measure
    with open(path, "rb") as f:
        nx, ny, nz, level = f.readline().split()
        grid = np.fromfile(f, dtype="<f4").reshape((int(nx), int(ny), int(nz)), order="F")
    level = float(level)

    def run():
        verts, _, _, _ = measure.marching_cubes(grid, level)
        return len(verts)
    return run


def main():
    kind, path, repeats, output = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
    run = neighbours(path) if kind == "neighbours" else isosurface(path)
    times, count = [], 0
    for _ in range(repeats):
        start = time.perf_counter()
        count = run()
        times.append(time.perf_counter() - start)
    with open(output, "w") as f:
        f.write("%.9g %d\n" % (statistics.median(times), count))


if __name__ == "__main__":
    main()
