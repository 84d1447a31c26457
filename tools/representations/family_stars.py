#!/usr/bin/python3
"""The stars of the lines, planes and general points (k with free
parameters) of the Brillouin zone of every space group, made independently
of the program from gemmi's operators: every k of the grid of twelfths
(over M times the conventional cell, M Z^3 in the reciprocal lattice)
that is not a point of symmetry and not equal to -k belongs to the family
k + F of its little co-group H (F the space that every rotation of H
fixes); families are one class when an operator of the group, the
reciprocal lattice, the negation (a star without -k stands for the star of
-k too) or a step along F to the next k of the same co-group carries one
onto the other (union-find over the grid).

    /usr/bin/python3 tools/representations/family_stars.py > \\
        representations/gquendal/tests/data/family_stars.txt

Output, per group: "GROUP <number>" followed by the pairs
"<parameters>:<arms>" of its classes, in increasing order.
"""
import itertools
import os
import sys

import numpy as np
from scipy.sparse import coo_matrix
from scipy.sparse.csgraph import connected_components

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from special_point_stars import group_rotations  # noqa: E402


def main():
    for number in range(1, 231):
        ops, rots = group_rotations(number)
        cen = [np.array(c) for c in ops.cen_ops]  # in 24ths
        m = 1
        for c in cen:
            for x in c:
                if x % 24:
                    m = max(m, 2 if x % 12 == 0 else 3)
        n = 12 * m
        # Points in twelfths; a vector in twelfths is of the lattice when
        # whole and whole on the centrings.
        def lattice(d):
            d = np.asarray(d)
            ok = np.all(d % 12 == 0, axis=-1)
            for c in cen:
                ok &= (d @ c) % (12 * 24) == 0
            return ok
        pts = np.array(list(itertools.product(range(n), repeat=3)))
        shifts = [np.array(s) * 12 for s in itertools.product(range(m), repeat=3) if lattice(np.array(s) * 12)]
        def index(k):
            best = None
            for s in shifts:
                q = (k + s) % n
                code = (q[..., 0] * n + q[..., 1]) * n + q[..., 2]
                best = code if best is None else np.minimum(best, code)
            return best
        masks = np.zeros(len(pts), dtype=np.int64)
        for i, R in enumerate(rots):
            masks |= lattice(pts @ R - pts).astype(np.int64) << i
        special = lattice(2 * pts)
        rank_of, basis_of = {}, {}
        for mk in set(masks.tolist()):
            rows = [rots[i].T - np.eye(3) for i in range(len(rots)) if mk >> i & 1]
            a = np.vstack(rows)
            r = np.linalg.matrix_rank(a)
            rank_of[mk] = r
            _, _, vt = np.linalg.svd(a)
            basis_of[mk] = vt[r:]
        p = np.array([3 - rank_of[mk] for mk in masks.tolist()])
        live = (p > 0) & ~special
        code = index(pts)
        mask_at = np.full(n ** 3, -1, dtype=np.int64)
        mask_at[code] = masks
        js = np.nonzero(live)[0]
        src, dst = [code[js]], [code[js]]
        for R in rots:
            src.append(code[js])
            dst.append(index(pts[js] @ R))
        src.append(code[js])
        dst.append(index(-pts[js]))
        # Along F: the next point of the same co-group in each direction
        # of the grid that F holds.
        for mk in set(masks[js].tolist()):
            sel = js[masks[js] == mk]
            for v in basis_of[mk]:
                v = v / np.max(np.abs(v))
                for den in range(1, 7):
                    if np.allclose(v * den, np.round(v * den), atol=1e-9):
                        break
                step = np.round(v * den).astype(int)
                todo = sel.copy()
                for t in range(1, n * 6):
                    if len(todo) == 0:
                        break
                    c = index(pts[todo] + t * step)
                    hit = mask_at[c] == mk
                    src.append(code[todo[hit]])
                    dst.append(c[hit])
                    todo = todo[~hit]
        graph = coo_matrix((np.ones(sum(len(x) for x in src)), (np.concatenate(src), np.concatenate(dst))),
                           shape=(n ** 3, n ** 3))
        _, label = connected_components(graph, directed=False)
        classes = {}
        for j in js:
            root = label[code[j]]
            if root not in classes:
                classes[root] = (p[j], len(rots) // bin(masks[j]).count("1"))
        print("GROUP %d %s" % (number, " ".join("%d:%d" % c for c in sorted(classes.values()))))


if __name__ == "__main__":
    main()
