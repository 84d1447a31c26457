#!/usr/bin/python3
"""Spans of the basis functions of each irrep of G_k on one site, made
independently of the program: the operators and the irrep characters come
from little_group_characters.py (gemmi and numpy), the site is the orbit of
one atom under G_k with positions reduced into [0,1), and the space of the
irrep is the image of the character projector

    P = d/n sum_g conj(chi(g)) Gamma(g),

where Gamma(g) sends the vector V on atom a to exp(-2 pi i k.r) V(g) V on
atom b, g(x_a) + r = x_b with r a lattice vector, and V(g) = R (polar
vectors) or det(R) R (axial vectors).  The script checks that Gamma is a
representation with the multiplier of the characters.

    /usr/bin/python3 tools/representations/site_projection_spans.py > \
        representations/quendal/tests/data/site_projection_spans.txt

Output, per case: "CASE <symbol>|k1 k2 k3|x y z|AXIAL or POLAR", "OPS n" and
n lines of rotation entries and translations, "ATOMS na" and na positions,
then per irrep "IRREP <dim> <rank>", a line of the n characters (real,
imaginary) and <rank> lines of an orthonormal basis of its space (3 na
complex components, atom by atom, as real and imaginary parts).
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from little_group_characters import characters, little_group  # noqa: E402

CASES = [
    ("P 21/c", (0.5, 0, 0.5), (0.1, 0.2, 0.3), True),
    ("P 21/c", (0.5, 0, 0.5), (0.0, 0.0, 0.0), True),
    ("P 21/c", (0.123, 0, 0), (0.1, 0.2, 0.3), False),
    ("P 21 21 21", (0.5, 0.5, 0), (0.1, 0.2, 0.3), True),
    ("P m -3 m", (0.5, 0, 0), (0.0, 0.0, 0.0), True),
    ("P m -3 m", (0.5, 0.5, 0.5), (0.0, 0.5, 0.5), True),
    ("P m -3 m", (0, 0, 0), (0.2, 0.2, 0.0), False),
    ("P 42/m n m", (0.5, 0.5, 0.5), (0.3, 0.3, 0.0), True),
    ("P 63/m m c", (1 / 3, 1 / 3, 0), (1 / 3, 2 / 3, 0.25), True),
]


def lattice_vector(d, cen):
    """The centring c (of the list, the null vector first) with d - c whole,
    or None."""
    return next((c for c in cen if np.allclose(d - c, np.round(d - c), atol=1e-6)), None)


def orbit(gk, x, cen=(np.zeros(3),)):
    """The images of x in [0,1), one per point of the primitive cell."""
    atoms = [np.array(x, dtype=float) % 1.0]
    for R, t in gk:
        y = (R @ atoms[0] + t) % 1.0
        if not any(lattice_vector(y - a, cen) is not None for a in atoms):
            atoms.append(y)
    return atoms


def gamma(R, t, atoms, k, axial, cen=(np.zeros(3),)):
    na = len(atoms)
    V = (round(np.linalg.det(R)) if axial else 1) * R
    G = np.zeros((3 * na, 3 * na), dtype=complex)
    for a, xa in enumerate(atoms):
        y = R @ xa + t
        b = next(b for b, xb in enumerate(atoms) if lattice_vector(xb - y, cen) is not None)
        c = lattice_vector(atoms[b] - y, cen)
        r = np.round(atoms[b] - y - c) + c
        G[3 * b:3 * b + 3, 3 * a:3 * a + 3] = V * np.exp(-2j * np.pi * np.dot(k, r))
    return G


def main():
    rng = np.random.default_rng(75)
    for symbol, k, x, axial in CASES:
        gk, _ = little_group(symbol, k)
        chars = characters(gk, k, rng)
        k = np.array(k, dtype=float)
        atoms = orbit(gk, x)
        G = [gamma(R, t, atoms, k, axial) for R, t in gk]
        n = len(gk)
        for i, (Ri, ti) in enumerate(gk):
            for j, (Rj, tj) in enumerate(gk):
                m = next(m for m, (Rm, _) in enumerate(gk) if np.array_equal(Rm, Ri @ Rj))
                L = Ri @ tj + ti - gk[m][1]
                assert np.allclose(G[i] @ G[j], np.exp(2j * np.pi * np.dot(k, L)) * G[m], atol=1e-9)
        print("CASE %s|%.10f %.10f %.10f|%.10f %.10f %.10f|%s" % (symbol, *k, *x, "AXIAL" if axial else "POLAR"))
        print("OPS %d" % n)
        for R, t in gk:
            print(" ".join(str(int(v)) for v in R.flatten()) + " " + " ".join("%.10f" % v for v in t))
        print("ATOMS %d" % len(atoms))
        for a in atoms:
            print(" ".join("%.10f" % v for v in a))
        total = 0
        for chi in chars:
            d = round(chi[0].real)
            P = d / n * sum(np.conj(chi[g]) * G[g] for g in range(n))
            assert np.allclose(P @ P, P, atol=1e-9)
            rank = round(np.trace(P).real)
            total += rank
            u, s, _ = np.linalg.svd(P)
            print("IRREP %d %d" % (d, rank))
            print(" ".join("%.8f %.8f" % (z.real, z.imag) for z in chi))
            for c in range(rank):
                print(" ".join("%.10f %.10f" % (z.real, z.imag) for z in u[:, c]))
        assert total == 3 * len(atoms)


if __name__ == "__main__":
    main()
