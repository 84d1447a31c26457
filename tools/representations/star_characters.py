#!/usr/bin/python3
"""Characters of the physically irreducible representations of the full
space group at a star of k, made independently of the program: the
operators come from gemmi, the allowed irreps of G_k from
little_group_characters.py, the irreps of the group are induced from them
over the left cosets g_a G_k,

    chi(x) = sum over a with g_a^-1 x g_a in G_k of chi_small(g_a^-1 x g_a),

and each is kept as it is when it is real (Herring's sum over the elements
that carry an arm k_a to -k_a gives 1), or as 2 Re chi when it is complex
(its conjugate of the same star, which gives the same, is not kept
twice; a star without -k is joined with the star of -k) or pseudo-real.

    /usr/bin/python3 tools/representations/star_characters.py > \
        representations/gquendal/tests/data/star_characters.txt

Output, per case: "CASE <symbol>|k1 k2 k3", "STAR <arms>", "OPS n" and n
lines of the nine rotation entries and three translations of the
operators, "PIRS m" and m lines of the n real characters.
"""
import os
import sys

import numpy as np
import gemmi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import little_group_characters as lgc  # noqa: E402

CASES = [
    ("P m -3 m", (0, 0, 0.5)), ("P m -3 m", (0, 0.5, 0.5)), ("P 4/m m m", (0, 0.5, 0)),
    ("F m -3 m", (0, 0, 1)), ("F m -3 m", (0, 0.5, 1)), ("F m -3 m", (0.5, 0.5, 0.5)),
    ("P 6/m m m", (1 / 3, 1 / 3, 0)), ("P -6", (1 / 3, 1 / 3, 0)), ("P 63/m m c", (1 / 3, 1 / 3, 0)),
    ("I m -3 m", (0.5, 0.5, 0.5)), ("I 21 3", (0.5, 0.5, 0.5)), ("I a -3 d", (0, 0, 1)),
    ("P 43 3 2", (0.5, 0.5, 0.5)), ("P 41 3 2", (0.5, 0.5, 0.5)), ("P 4/n c c:2", (0, 0.5, 0)),
    # Lines, planes and general points (k with free parameters).
    ("P 21/c", (0, 0.3, 0)), ("P 21/c", (0.3, 0, 0.2)), ("P 21/c", (0.5, 0.3, 0)), ("P 21/c", (0.1, 0.2, 0.3)),
    ("P 21 21 21", (0.5, 0.3, 0)), ("P 21 21 21", (0.1, 0.2, 0.3)),
    ("P m -3 m", (0, 0.3, 0)), ("P m -3 m", (0.3, 0.3, 0)), ("P m -3 m", (0.2, 0.2, 0.2)),
    ("P m -3 m", (0.5, 0.3, 0)), ("P m -3 m", (0.1, 0.2, 0)), ("P m -3 m", (0.1, 0.2, 0.3)),
    ("F m -3 m", (0, 0.3, 0)), ("F m -3 m", (0.2, 0.2, 0.2)), ("I a -3 d", (0, 0.3, 0)),
    ("I a -3 d", (0.2, 0.5, 0.5)),
    ("P 43 3 2", (0.2, 0.2, 0.2)), ("P 41 3 2", (0, 0.3, 0)),
    ("P 63/m m c", (0, 0, 0.3)), ("P 63/m m c", (1 / 3, 1 / 3, 0.3)), ("P -6", (0.1, 0.2, 0)),
    # Stars of several arms without -k (joined with the star of -k).
    ("P 21 3", (0.2, 0.2, 0.2)), ("I 21 3", (0.2, 0.2, 0.2)), ("P 43 3 2", (0.1, 0.2, 0.3)),
    # A second point of the line of I a -3 d through (1/12,1/2,1/2).
    ("I a -3 d", (0.35, 0.5, 0.5)),
]


def inverse(op):
    R, t = op
    Ri = np.round(np.linalg.inv(R)).astype(int)
    return Ri, -Ri @ t


def product(a, b):
    return a[0] @ b[0], a[0] @ b[1] + a[1]


def main():
    rng = np.random.default_rng(75)
    for symbol, k in CASES:
        k = np.array(k, dtype=float)
        ops = gemmi.SpaceGroup(symbol).operations()
        group = [(np.array(op.rot) // 24, np.array(op.tran) / 24.0) for op in ops.sym_ops]
        gk, cen = lgc.little_group(symbol, k)
        small = lgc.characters(gk, k, rng)
        gk_rot = [R for R, _ in gk]

        def small_character(chi, x):
            m = next(m for m, R in enumerate(gk_rot) if np.array_equal(R, x[0]))
            return np.exp(2j * np.pi * np.dot(k, x[1] - gk[m][1])) * chi[m]

        def in_gk(x):
            return any(np.array_equal(R, x[0]) for R in gk_rot)

        cosets = []
        for g in group:
            if not any(in_gk(product(inverse(c), g)) for c in cosets):
                cosets.append(g)
        arms = [k @ inverse(c)[0] for c in cosets]
        minus_in_star = any(lgc.in_reciprocal_lattice(a + k, cen) for a in arms)
        opposite = [next((b for b, q in enumerate(arms) if lgc.in_reciprocal_lattice(a + q, cen)), -1)
                    for a in arms]
        pirs, kept = [], []
        for chi in small:
            # The character block by block: c[a][x] from the arm a.
            c = np.zeros((len(cosets), len(group)), dtype=complex)
            for j, x in enumerate(group):
                for a, g in enumerate(cosets):
                    y = product(product(inverse(g), x), g)
                    if in_gk(y):
                        c[a, j] = small_character(chi, y)
            ind = c.sum(axis=0)
            fs = 0
            if minus_in_star:
                for h in group:
                    hh = product(h, h)
                    for g, a in zip(cosets, arms):
                        if lgc.in_reciprocal_lattice(a @ inverse(h)[0] + a, cen):
                            fs += small_character(chi, product(product(inverse(g), hh), g))
                fs = round((fs / len(group)).real)
            if fs == 1:
                assert np.allclose(ind.imag, 0, atol=1e-6)
            # A complex irrep whose conjugate (of the same star: its blocks
            # are the conjugates of those of the opposite arms) is kept.
            if minus_in_star and fs == 0 and any(
                    np.allclose(c, np.conj(q[opposite, :]), atol=1e-6) for q in kept):
                continue
            kept.append(c)
            pirs.append(ind.real if fs == 1 else 2 * ind.real)
        print("CASE %s|%.10f %.10f %.10f" % (symbol, *k))
        print("STAR %d" % len(cosets))
        print("OPS %d" % len(group))
        for R, t in group:
            print(" ".join(str(int(x)) for x in R.flatten()) + " " + " ".join("%.10f" % x for x in t))
        print("PIRS %d" % len(pirs))
        for p in pirs:
            print(" ".join("%.8f" % x for x in p))


if __name__ == "__main__":
    main()
