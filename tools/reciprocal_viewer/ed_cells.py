#!/usr/bin/python3
"""Electron-diffraction tilt series of known cells, for the cell search of
the reciprocal-space viewer, with the Niggli cells from gemmi.

For each cell (a face-centred cubic, a C-centred orthorhombic and a
primitive monoclinic one) the reciprocal lattice of the primitive cell is
built with numpy; the shortest reciprocal vector t is the tilt axis, and
every lattice plane through t spanned by t and one of the shorter lattice
vectors is one measured plane: its basis (t, u2), u2 the shortest vector of
the plane's nearest row beside t, the angle between them and the plane's
rotation about t from a fixed reference.  Lengths and the basis angle get a
relative noise of up to 0.2 %, the rotation up to 0.1 degree; t, the one
axis of the whole series, is measured once.

Output, per cell: "cell name a b c alpha beta gamma centring", "niggli" and
the six parameters of gemmi's Niggli reduction of the generating cell, then
"plane u1 u2 angle rotation" lines and "end".

    /usr/bin/python3 tools/reciprocal_viewer/ed_cells.py \
        > reciprocal_viewer/oculane/tests/data/ed_cells.txt
"""
import itertools
import math

import gemmi
import numpy as np

RNG = np.random.default_rng(2471)
CELLS = [
    ("cubic_F", (7.5, 7.5, 7.5, 90.0, 90.0, 90.0), "F"),
    ("orthorhombic_C", (6.2, 9.4, 5.1, 90.0, 90.0, 90.0), "C"),
    ("monoclinic_P", (5.4, 7.1, 6.3, 90.0, 104.5, 90.0), "P"),
]
CENTRING = {
    "P": np.eye(3),
    "C": np.array([[0.5, -0.5, 0.0], [0.5, 0.5, 0.0], [0.0, 0.0, 1.0]]),
    "F": np.array([[0.0, 0.5, 0.5], [0.5, 0.0, 0.5], [0.5, 0.5, 0.0]]),
}
PLANES = 8


def direct_matrix(a, b, c, al, be, ga):
    """Rows: the direct axes in Cartesian components."""
    al, be, ga = (math.radians(x) for x in (al, be, ga))
    ax = np.array([a, 0.0, 0.0])
    bx = np.array([b * math.cos(ga), b * math.sin(ga), 0.0])
    cx = c * math.cos(be)
    cy = c * (math.cos(al) - math.cos(be) * math.cos(ga)) / math.sin(ga)
    cz = math.sqrt(c * c - cx * cx - cy * cy)
    return np.array([ax, bx, [cx, cy, cz]])


def planes_of(recip):
    """Measured planes through the shortest vector of the lattice."""
    vectors = []
    for hkl in itertools.product(range(-4, 5), repeat=3):
        if hkl != (0, 0, 0):
            vectors.append(np.array(hkl, dtype=float) @ recip)
    vectors.sort(key=lambda v: float(np.linalg.norm(v)))
    t = vectors[0]
    tn = t / np.linalg.norm(t)
    ref = np.cross(tn, [0.0, 0.0, 1.0])
    if np.linalg.norm(ref) < 1e-6:
        ref = np.cross(tn, [0.0, 1.0, 0.0])
    ey = ref / np.linalg.norm(ref)
    ez = np.cross(tn, ey)
    normals, planes = [], []
    for v in vectors:
        n = np.cross(t, v)
        if np.linalg.norm(n) < 1e-9:
            continue
        n /= np.linalg.norm(n)
        if any(abs(abs(float(n @ m)) - 1.0) < 1e-9 for m in normals):
            continue
        normals.append(n)
        in_plane = [w for w in vectors if abs(float(w @ n)) < 1e-9]
        perp = [np.linalg.norm(w - (w @ tn) * tn) for w in in_plane]
        row = min(p for p in perp if p > 1e-9)
        row_vectors = [w for w, p in zip(in_plane, perp) if abs(p - row) < 1e-9]
        u2 = min(row_vectors, key=lambda w: (float(np.linalg.norm(w)), -float(w @ tn)))
        gamma = math.degrees(math.acos(float(u2 @ tn) / np.linalg.norm(u2)))
        side = u2 - (u2 @ tn) * tn
        rotation = math.degrees(math.atan2(float(side @ ez), float(side @ ey)))
        planes.append((np.linalg.norm(t), np.linalg.norm(u2), gamma, rotation))
        if len(planes) == PLANES:
            break
    return planes


def main():
    for name, params, centring in CELLS:
        direct = direct_matrix(*params)
        primitive = CENTRING[centring] @ direct
        recip = np.linalg.inv(primitive).T
        print(f"cell {name} " + " ".join(f"{p:.4f}" for p in params) + f" {centring}")
        gv = gemmi.GruberVector(gemmi.UnitCell(*params), centring, True)
        gv.niggli_reduce()
        print("niggli " + " ".join(f"{p:.5f}" for p in gv.cell_parameters()))
        tilt_axis_noise = 1.0 + RNG.uniform(-0.002, 0.002)
        for u1, u2, gamma, rotation in planes_of(recip):
            u1 *= tilt_axis_noise
            u2 *= 1.0 + RNG.uniform(-0.002, 0.002)
            gamma *= 1.0 + RNG.uniform(-0.002, 0.002)
            rotation += RNG.uniform(-0.1, 0.1)
            print(f"plane {u1:.6f} {u2:.6f} {gamma:.4f} {rotation:.4f}")
        print("end")


if __name__ == "__main__":
    main()
