#!/usr/bin/python3
"""Decompositions of the magnetic representation of one site into the
physically irreducible representations of the space group, made
independently of the program: the operators and the characters of the
irreps of G_k come from little_group_characters.py (gemmi and numpy), GAMMA
is the representation of site_projection_spans.py (for k) on the orbit of
the atom under the whole group in the primitive cell (positions apart by a
centring translation are one atom), and by Frobenius' reciprocity the
irrep of the group induced from the irrep sigma of G_k is contained in the
representation of the star

    m = 1/|G_k| sum over G_k of GAMMA(g) conj(chi(g))

times.  A physically irreducible representation is, for k equivalent to -k
(every arm its own opposite), the induced irrep of a real sigma (counted m
times, dimension d a, a the number of arms), of a complex sigma joined with
its conjugate (one pair counted m times, dimension 2 d a) or of a
pseudo-real one joined with itself (m/2 times, dimension 2 d a), the kind
told by the Frobenius-Schur sum 1/|G_k| sum w(g,g) chi(g g) (1, 0 or -1);
for a star of one arm k unlike -k every sigma is joined with the conjugate
irrep of -k (m times, dimension 2d).

    /usr/bin/python3 tools/representations/physical_decompositions.py > \
        representations/gquendal/tests/data/physical_decompositions.txt

Output, per case: "CASE <symbol of the suite>|k1 k2 k3|x y z|<atoms>",
then one line "PIR <dimension> <count>" per physically irreducible
representation of non-zero count, in increasing order.
"""
import os
import sys

import gemmi
import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from little_group_characters import characters, in_reciprocal_lattice, little_group  # noqa: E402
from site_projection_spans import gamma, orbit  # noqa: E402

# (symbol as the suite reads it, the same group for gemmi, k, atom)
CASES = [
    ("P -3", "P -3", (0, 0, 0), (0.0, 0.0, 0.2)),
    ("P 4/m", "P 4/m", (0, 0, 0), (0.1, 0.2, 0.3)),
    ("P 4/m", "P 4/m", (0, 0, 0), (0.0, 0.5, 0.0)),
    ("P 21 21 21", "P 21 21 21", (0.5, 0.5, 0), (0.1, 0.2, 0.3)),
    ("P n m a", "P n m a", (0.5, 0, 0.5), (0.1, 0.25, 0.3)),
    ("P 43 3 2", "P 43 3 2", (0.5, 0.5, 0.5), (0.125, 0.125, 0.125)),
    ("P 43 3 2", "P 43 3 2", (0.5, 0.5, 0.5), (0.1, 0.2, 0.3)),
    # Stars of three arms, each its own opposite.
    ("P 43 3 2", "P 43 3 2", (0, 0.5, 0.5), (0.125, 0.125, 0.125)),
    ("P m -3 m", "P m -3 m", (0, 0, 0.5), (0.0, 0.0, 0.0)),
    ("P -6", "P -6", (1 / 3, 1 / 3, 0), (0.1, 0.2, 0.0)),
    ("P -6", "P -6", (1 / 3, 1 / 3, 0), (0.0, 0.0, 0.0)),
    # The suite's plain symbol is origin choice 2 (gemmi's plain one is 1).
    ("F d -3 m", "F d -3 m:2", (0, 0, 0), (0.0, 0.0, 0.0)),
    ("F d -3 m", "F d -3 m:2", (0, 0, 0), (0.125, 0.125, 0.125)),
]


def main():
    rng = np.random.default_rng(76)
    for suite_symbol, symbol, k, x in CASES:
        gk, cen = little_group(symbol, k)
        chars = characters(gk, k, rng)
        k = np.array(k, dtype=float)
        n = len(gk)
        group = [(np.array(op.rot) // 24, np.array(op.tran) / 24.0)
                 for op in gemmi.SpaceGroup(symbol).operations().sym_ops]
        arms = len(group) // n
        cen = [np.zeros(3)] + [c for c in cen if np.any(c)]
        atoms = orbit(group, x, cen)
        G = [gamma(R, t, atoms, k, True, cen) for R, t in gk]
        gamma_chi = [np.trace(g) for g in G]
        # w(g,g) chi(h) for g g = {1|L} h.
        squares = []
        for R, t in gk:
            m = next(m for m, (Rm, _) in enumerate(gk) if np.array_equal(Rm, R @ R))
            L = R @ t + t - gk[m][1]
            squares.append((m, np.exp(2j * np.pi * np.dot(k, L))))
        minus_k = in_reciprocal_lattice(2 * k, cen)
        assert minus_k or arms == 1
        pirs = {}
        used = set()
        total = 0
        for s, chi in enumerate(chars):
            d = round(chi[0].real)
            m = sum(gamma_chi[g] * np.conj(chi[g]) for g in range(n)) / n
            assert abs(m - round(m.real)) < 1e-6, m
            m = round(m.real)
            total += m * d
            if not minus_k:
                count, dim = m, 2 * d
            else:
                fs = sum(w * chi[h] for h, w in squares) / n
                assert abs(fs - round(fs.real)) < 1e-6 and round(fs.real) in (-1, 0, 1), fs
                fs = round(fs.real)
                if fs == 1:
                    count, dim = m, d * arms
                elif fs == -1:
                    assert m % 2 == 0
                    count, dim = m // 2, 2 * d * arms
                else:
                    # One of a conjugate pair; the partner is not counted again.
                    partner = next(p for p, c in enumerate(chars) if np.allclose(c, np.conj(chi), atol=1e-6))
                    if partner in used:
                        continue
                    count, dim = m, 2 * d * arms
            used.add(s)
            if count:
                pirs[dim] = pirs.get(dim, []) + [count]
        assert total == 3 * len(atoms)
        print("CASE %s|%.10f %.10f %.10f|%.10f %.10f %.10f|%d" % (suite_symbol, *k, *x, len(atoms)))
        for dim in sorted(pirs):
            for count in sorted(pirs[dim]):
                print("PIR %d %d" % (dim, count))


if __name__ == "__main__":
    main()
