#!/usr/bin/python3
"""Reference plane lists of the reciprocal-space viewer, from numpy and gemmi.

For each case (cell, space group, two in-plane index vectors, d_min) lists
every lattice point i*u1 + j*u2 of the index rectangle
|i| <= trunc(round(s/|u1*|)) + 1, |j| likewise, origin excluded, with
d = 1/|h*| >= d_min, in the order i outer, j inner.  The Cartesian frame is
made from the reciprocal metric alone: u1* along x, u2* in the xy plane,
the third axis on the side that makes the frame right-handed.  Each line:
h k l d x y z absent, absent from gemmi's is_systematically_absent;
before them a line "frame" with the images of a*, b*, c* (three rows).

    /usr/bin/python3 tools/reciprocal_viewer/plane_lists.py \
        > reciprocal_viewer/oculane/tests/data/plane_lists.txt
"""
import math

import gemmi
import numpy as np

CASES = [
    ("cubic", (4.0, 4.0, 4.0, 90.0, 90.0, 90.0), "P 1", (1, 0, 0), (0, 1, 0), 1.0),
    ("monoclinic", (5.1, 7.3, 9.2, 90.0, 103.5, 90.0), "C 1 2/c 1", (1, 0, 0), (0, 0, 1), 1.2),
    ("monoclinic_c", (5.1, 7.3, 9.2, 90.0, 103.5, 90.0), "C 1 2/c 1", (1, 0, 0), (0, 1, 0), 1.2),
    ("triclinic", (5.3, 6.1, 7.4, 81.0, 97.0, 105.0), "P -1", (0, 1, 0), (0, 0, 1), 1.1),
    ("triclinic_110", (5.3, 6.1, 7.4, 81.0, 97.0, 105.0), "P -1", (1, 1, 0), (0, 0, 1), 1.1),
]


def reciprocal_metric(a, b, c, al, be, ga):
    al, be, ga = (math.radians(x) for x in (al, be, ga))
    g = np.array([
        [a * a, a * b * math.cos(ga), a * c * math.cos(be)],
        [a * b * math.cos(ga), b * b, b * c * math.cos(al)],
        [a * c * math.cos(be), b * c * math.cos(al), c * c],
    ])
    return np.linalg.inv(g)


def frame(gr, u1, u2):
    """Rows: Cartesian images of the reciprocal basis a*, b*, c*."""
    chol = np.linalg.cholesky(gr)  # gr = L L^T: rows of L are a basis with this metric
    basis = chol  # basis vector of index e_k is row k of L
    v1 = np.array(u1, float) @ basis
    v2 = np.array(u2, float) @ basis
    x = v1 / np.linalg.norm(v1)
    y = v2 - (v2 @ x) * x
    y /= np.linalg.norm(y)
    z = np.cross(x, y)
    # Right-handed with respect to the lattice: a* b* c* keep their hand.
    if np.linalg.det(basis) < 0:
        z = -z
    rot = np.vstack([x, y, z])
    return basis @ rot.T


LATTICES = [
    ("cubic", (4.0, 4.0, 4.0, 90.0, 90.0, 90.0), 1.0),
    ("monoclinic", (5.1, 7.3, 9.2, 90.0, 103.5, 90.0), 1.6),
    ("triclinic", (5.3, 6.1, 7.4, 81.0, 97.0, 105.0), 1.6),
]


def lattices():
    """The whole lattice down to d_min, h outer, k, l inner, in the frame of
    a* and b*: lines "lattice name cell dmin estimate count", then h k l d x y z."""
    for name, cell, dmin in LATTICES:
        gr = reciprocal_metric(*cell)
        cart = frame(gr, (1, 0, 0), (0, 1, 0))
        n = [int(math.floor(1.0 / dmin / math.sqrt(gr[k, k]) + 0.5)) + 1 for k in range(3)]
        rows = []
        for h in range(-n[0], n[0] + 1):
            for k in range(-n[1], n[1] + 1):
                for l in range(-n[2], n[2] + 1):
                    if h == k == l == 0:
                        continue
                    v = np.array([h, k, l], float)
                    d = 1.0 / math.sqrt(v @ gr @ v)
                    if d < dmin - 1e-6 * dmin:
                        continue
                    rows.append(((h, k, l), d, v @ cart))
        est = (2 * n[0] + 1) * (2 * n[1] + 1) * (2 * n[2] + 1)
        print(f"lattice {name} {' '.join(str(x) for x in cell)} {dmin} {est} {len(rows)}")
        for h, d, p in rows:
            print(f"{h[0]} {h[1]} {h[2]} {d:.6f} {p[0]:.6f} {p[1]:.6f} {p[2]:.6f}")


def main():
    for name, cell, group, u1, u2, dmin in CASES:
        gr = reciprocal_metric(*cell)
        cart = frame(gr, u1, u2)
        ops = gemmi.find_spacegroup_by_name(group).operations()
        l1 = math.sqrt(np.array(u1) @ gr @ np.array(u1))
        l2 = math.sqrt(np.array(u2) @ gr @ np.array(u2))
        n1 = int(math.floor(1.0 / dmin / l1 + 0.5)) + 1
        n2 = int(math.floor(1.0 / dmin / l2 + 0.5)) + 1
        rows = []
        for i in range(-n1, n1 + 1):
            for j in range(-n2, n2 + 1):
                if i == 0 and j == 0:
                    continue
                v = i * np.array(u1, float) + j * np.array(u2, float)
                d = 1.0 / math.sqrt(v @ gr @ v)
                if d < dmin - 1e-6 * dmin:
                    continue
                h = [int(round(x)) for x in v]
                p = v @ cart
                rows.append((h, d, p, ops.is_systematically_absent(h)))
        print(f"case {name} {' '.join(str(x) for x in cell)} {group.replace(' ', '_')} "
              f"{' '.join(map(str, u1))} {' '.join(map(str, u2))} {dmin} "
              f"{(2 * n1 + 1) * (2 * n2 + 1)} {len(rows)} {0.7 * l1:.6f}")
        print("frame " + " ".join(f"{x:.6f}" for x in cart.flatten()))
        for h, d, p, absent in rows:
            print(f"{h[0]} {h[1]} {h[2]} {d:.6f} {p[0]:.6f} {p[1]:.6f} {p[2]:.6f} {int(absent)}")


if __name__ == "__main__":
    main()
    lattices()
