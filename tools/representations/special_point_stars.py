#!/usr/bin/python3
"""The stars of the special points of the Brillouin zone of every space
group, made independently of the program from gemmi's operators: the zone
centre, every k of the grid of sixths over twice the conventional cell of
the reciprocal lattice that is a point of symmetry (only 0 is fixed by the
rotations of its little co-group) or equals -k modulo the reciprocal
lattice of the centred cell, one star of each class (the first k met in
the order of the grid stands for it, and for the star of -k when that is
another star).

    /usr/bin/python3 tools/representations/special_point_stars.py > \\
        representations/gquendal/tests/data/special_point_stars.txt

Output, per group: "GROUP <number> <stars>" and a line per star: the
three components of its first k and the number of its arms.
"""
import itertools

import numpy as np
import gemmi


def group_rotations(number):
    """gemmi's operations of the group of this number and its distinct
    rotations, in their order."""
    ops = gemmi.find_spacegroup_by_number(number).operations()
    rots = []
    for op in ops.sym_ops:
        R = np.array(op.rot) // 24
        if not any(np.array_equal(R, Q) for Q in rots):
            rots.append(R)
    return ops, rots


def main():
    for number in range(1, 231):
        ops, rots = group_rotations(number)
        cen = [np.array(c) / 24.0 for c in ops.cen_ops]

        def lattice(v):
            if np.max(np.abs(v - np.round(v))) > 1e-9:
                return False
            return all(abs(np.dot(v, c) - round(np.dot(v, c))) < 1e-9 for c in cen)

        def equivalent(a, b):
            return lattice(a - b)

        covered, stars = [], []
        for a, b, c in itertools.product(range(12), repeat=3):
            k = np.array([a, b, c]) / 6.0
            special = lattice(2 * k)
            if not special:
                fixed = [R.T - np.eye(3) for R in rots if equivalent(k @ R, k)]
                special = np.linalg.matrix_rank(np.vstack(fixed)) == 3
            if not special or any(equivalent(k, q) for q in covered):
                continue
            star = []
            for R in rots:
                arm = k @ R
                if not any(equivalent(arm, q) for q in star):
                    star.append(arm)
            covered += star
            if not any(equivalent(-k, q) for q in star):
                covered += [-q for q in star]
            stars.append((k, len(star)))
        print("GROUP %d %d" % (number, len(stars)))
        for k, n in stars:
            print("%.6f %.6f %.6f %d" % (k[0], k[1], k[2], n))


if __name__ == "__main__":
    main()
