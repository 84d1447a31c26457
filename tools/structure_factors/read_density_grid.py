#!/usr/bin/python3
"""Reads a density grid (.vts) with VTK's own XML reader and writes what it
found, for the tests that check the grids the programs write.

usage: read_density_grid.py GRID.vts OUT.txt [i j k ...]

OUT.txt gets
  dims NX NY NZ
  points N
  sum S                  (the sum of the "density" field)
and for each index triple (0-based, first index fastest)
  i j k X Y Z VALUE      (the Cartesian point and its density)
The exit code is 1 when VTK reads no grid or no "density" field.
"""
import sys

import numpy as np
import vtk
from vtk.util.numpy_support import vtk_to_numpy


def main():
    path, out = sys.argv[1], sys.argv[2]
    idx = [int(v) for v in sys.argv[3:]]
    reader = vtk.vtkXMLStructuredGridReader()
    reader.SetFileName(path)
    reader.Update()
    grid = reader.GetOutput()
    if grid is None or grid.GetNumberOfPoints() == 0:
        return 1
    field = grid.GetPointData().GetArray("density")
    if field is None:
        return 1
    nx, ny, nz = grid.GetDimensions()
    points = vtk_to_numpy(grid.GetPoints().GetData()).astype(np.float64)
    values = vtk_to_numpy(field).astype(np.float64)
    with open(out, "w") as f:
        f.write(f"dims {nx} {ny} {nz}\n")
        f.write(f"points {grid.GetNumberOfPoints()}\n")
        f.write(f"sum {values.sum():.9e}\n")
        for n in range(0, len(idx) - 2, 3):
            i, j, k = idx[n:n + 3]
            p = i + nx * (j + ny * k)
            x, y, z = points[p]
            f.write(f"{i} {j} {k} {x:.6f} {y:.6f} {z:.6f} {values[p]:.9e}\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
