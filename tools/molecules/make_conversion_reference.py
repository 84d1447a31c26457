#!/usr/bin/python3
"""Molecule conversions computed with numpy, scipy and ase, for the tests.

Writes library/molecules/tests/data/conversion_reference.txt: blocks of
"name rows columns" followed by the rows.  The formulas are those the
library documents (orbx_molecules.h and the sources of each conversion):

  rotation      intrinsic ZYZ rotation of scipy, Rz(A) Ry(B) Rz(C); Euler
                angles ("E") as A + 90, B, C - 90
  positioned    x_frac = Centre + Orth_Cr * E * x_cart (and back)
  unplaced      x_cart = Cr_Orth * x_frac, then the frame of atoms 1, 2, 3:
                origin on 1, x towards 2, atom 3 in xy at positive y
  spherical     r, arccos(z / r), atan2(y, x) in degrees
  Z-matrix      atom by atom, a positive torsion turning the atom towards
                (N2 - N1) x (N3 - N2); ase's Z-matrix parser, given the
                torsions with their sign changed, gives the same geometry
                (written as ase_positions for a comparison of distances)

The cell is triclinic, with a along x and b in the xy plane (the
conversions read only its two matrices, written here).

Run from the repository root:
  /usr/bin/python3 tools/molecules/make_conversion_reference.py
"""
import math
import os

import numpy as np
from ase.io.zmatrix import parse_zmatrix
from scipy.spatial.transform import Rotation

OUT = os.path.join("library", "molecules", "tests", "data", "conversion_reference.txt")

# The cell: lengths in ångström, angles in degrees.
CELL = (7.1, 8.3, 9.2, 78.0, 95.0, 103.0)

# A Z-matrix: distance, bond angle, torsion, N1, N2, N3 (atom 3 bonded to
# atom 2; atom 6 bonded to atom 1, so that N1 is not the previous atom).
ZMATRIX = [
    (0.0, 0.0, 0.0, 0, 0, 0),
    (1.52, 0.0, 0.0, 1, 0, 0),
    (1.43, 109.5, 0.0, 2, 1, 0),
    (1.09, 110.0, 60.0, 3, 2, 1),
    (1.09, 108.0, -65.0, 3, 2, 1),
    (1.10, 111.0, 175.0, 1, 2, 3),
]

CENTRE = (0.31, 0.42, 0.27)
ORIENTATIONS = {"E": (30.0, 45.0, 60.0), "P": (20.0, 70.0, -40.0)}
ROTATION_CASES = [("P", (0, 0, 0)), ("E", (0, 0, 0)), ("P", (30, 0, 60)), ("P", (0, 90, 0)),
                  ("E", (10, 20, 30)), ("P", (123, 77, -41)), ("E", (-35, 150, 200))]

# A molecule given in fractional coordinates, not placed in the crystal.
UNPLACED = [(0.10, 0.20, 0.30), (0.25, 0.18, 0.33), (0.12, 0.35, 0.28), (0.05, 0.22, 0.45),
            (0.30, 0.30, 0.10)]


def cell_matrix(a, b, c, al, be, ga):
    al, be, ga = (math.radians(x) for x in (al, be, ga))
    ax = np.array([a, 0.0, 0.0])
    bx = np.array([b * math.cos(ga), b * math.sin(ga), 0.0])
    cx = c * math.cos(be)
    cy = c * (math.cos(al) - math.cos(be) * math.cos(ga)) / math.sin(ga)
    cz = math.sqrt(c * c - cx * cx - cy * cy)
    return np.column_stack([ax, bx, np.array([cx, cy, cz])])


def rotation(kind, angles):
    a, b, c = angles
    if kind == "E":
        a, c = a + 90.0, c - 90.0
    return Rotation.from_euler("ZYZ", [a, b, c], degrees=True).as_matrix()


def zmatrix_to_cartesian(z):
    n = len(z)
    x = np.zeros((n, 3))
    x[1] = (z[1][0], 0, 0)
    d, th = z[2][0], math.radians(z[2][1])
    if z[2][3] == 1:
        x[2] = (d * math.cos(th), d * math.sin(th), 0)
    else:
        x[2] = (x[1][0] + d * math.cos(math.pi - th), d * math.sin(math.pi - th), 0)
    for i in range(3, n):
        d, th, ph, j1, j2, j3 = z[i]
        a, b, c = x[j1 - 1], x[j2 - 1], x[j3 - 1]
        u = (b - a) / np.linalg.norm(b - a)
        w = np.cross(b - a, c - b)
        w /= np.linalg.norm(w)
        v = np.cross(w, u)
        th, ph = math.radians(th), math.radians(ph)
        x[i] = a + d * math.cos(th) * u + d * math.sin(th) * (math.cos(ph) * v + math.sin(ph) * w)
    return x


def ase_positions(z):
    # ase counts the dihedral in the usual sense: the torsions change sign.
    lines = ["C"]
    for i, (d, th, ph, j1, j2, j3) in enumerate(z[1:], start=2):
        if i == 2:
            lines.append(f"C {j1} {d}")
        elif i == 3:
            lines.append(f"C {j1} {d} {j1 % 2 + 1} {th}")
        else:
            lines.append(f"C {j1} {d} {j2} {th} {j3} {-ph}")
    return parse_zmatrix("\n".join(lines)).positions


def internal_frame(x):
    x = x - x[0]
    e1 = x[1] / np.linalg.norm(x[1])
    e3 = np.cross(e1, x[2])
    e3 /= np.linalg.norm(e3)
    e2 = np.cross(e3, e1)
    return x @ np.column_stack([e1, e2, e3])


def spherical(x):
    r = np.linalg.norm(x, axis=1)
    theta = np.degrees(np.arccos(np.clip(np.divide(x[:, 2], r, where=r > 0,
                                                   out=np.zeros_like(r)), -1, 1)))
    phi = np.degrees(np.arctan2(x[:, 1], x[:, 0]))
    phi[(theta < 1e-5) | (np.abs(theta - 180) < 1e-5)] = 0.0
    return np.column_stack([r, theta, phi])


def block_writer(blocks):
    """block(name, rows): appends the block's lines ("name rows columns",
    then the rows) to the list."""
    def block(name, rows):
        rows = np.atleast_2d(np.asarray(rows, dtype=float))
        blocks.append(f"{name} {rows.shape[0]} {rows.shape[1]}")
        blocks.extend(" ".join(f"{v:.10g}" for v in row) for row in rows)
    return block


def main():
    blocks = []
    block = block_writer(blocks)

    cr = cell_matrix(*CELL)
    orth = np.linalg.inv(cr)
    block("cr_orth", cr)
    block("orth_cr", orth)
    for kind, angles in ROTATION_CASES:
        block(f"rotation_{kind}", [list(angles)] + list(rotation(kind, angles)))

    block("zmatrix", ZMATRIX)
    cart = zmatrix_to_cartesian(ZMATRIX)
    block("zmatrix_cartesian", cart)
    block("ase_positions", ase_positions(ZMATRIX))
    block("zmatrix_spherical", spherical(cart))
    block("centre", [CENTRE])
    for kind, angles in ORIENTATIONS.items():
        e = rotation(kind, angles)
        block(f"orientation_{kind}", [angles])
        block(f"placed_fractional_{kind}", (np.asarray(CENTRE) + (orth @ e @ cart.T).T))

    frac = np.asarray(UNPLACED)
    block("unplaced_fractional", frac)
    unplaced_cart = internal_frame((cr @ frac.T).T)
    block("unplaced_cartesian", unplaced_cart)
    block("unplaced_spherical", spherical(unplaced_cart))

    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "w") as f:
        f.write("# Made by tools/molecules/make_conversion_reference.py (numpy, scipy, ase)\n")
        f.write("\n".join(blocks) + "\n")


if __name__ == "__main__":
    main()
