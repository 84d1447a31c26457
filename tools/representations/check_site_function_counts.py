#!/usr/bin/python3
"""A second, independent check of the whole-orbit counts in
representations/quendal/tests/data/site_function_counts.txt (written by
site_function_counts.py from gemmi's operators and the twisted group
algebra of G_k).  Here the operators come from spglib, and G_k is made an
ordinary finite group: the elements (h, p) = {R_h|t_h + L} with k.L = p/M,
M the order of the phases k.L that the products of the operators
{R_h|t_h} take (a quotient of a subgroup of G_k by translations that act
as 1), of order |G_k/T| M.  Its whole character table comes from
the central idempotents of its regular representation (the eigenspaces of
a random combination of class sums), with no factor system at all.  The
magnetic (axial) or mechanical (polar) representation of the whole orbit
of the atom (one point per primitive cell) is built on Bloch sums,
checked to be a representation of the finite group, and decomposed by the
character formula over all its irreps:

    n_nu = 1/|G| sum_g conj(chi_nu(g)) tr Gamma(g).

Only irreps whose translations act as Gamma's do can occur; the count of
an irrep is d_nu n_nu.  For every case of the file the counts, and the
characters of the irreps that occur on the operators {R_h|t_h} listed
there, must be those of the file; the script stops with a message when
they are not and otherwise prints one line per case.

    /usr/bin/python3 tools/representations/check_site_function_counts.py
"""
import itertools
import math
import os
import sys
from fractions import Fraction

import numpy as np
import spglib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
# The orbit of one point per primitive cell and the test of a lattice
# vector only (no operators, no characters).
from site_projection_spans import lattice_vector, orbit  # noqa: E402
DATA = os.path.join(HERE, "..", "..", "representations", "quendal", "tests", "data",
                    "site_function_counts.txt")


def hall_number(symbol):
    """The standard setting (origin choice 2, unique axis b) of a symbol
    written with blanks."""
    want = symbol.replace(" ", "")
    for h in range(1, 531):
        t = spglib.get_spacegroup_type(h)
        if t["international_short"].replace("_", "") == want and t["choice"] not in ("1", "R"):
            return h
    raise SystemExit("no Hall number for " + symbol)


def operators(symbol):
    """Rotations and translations of one representative per coset of the
    centred lattice, and the centring vectors (the null vector first)."""
    sym = spglib.get_symmetry_from_database(hall_number(symbol))
    cen, ops = [], []
    for R, t in zip(sym["rotations"], sym["translations"]):
        if np.array_equal(R, np.eye(3, dtype=int)):
            cen.append(np.array(t, dtype=float) % 1.0)
    cen.sort(key=lambda c: np.abs(c).sum())
    for R, t in zip(sym["rotations"], sym["translations"]):
        if not any(np.array_equal(R, Q) for Q, _ in ops):
            ops.append((np.array(R, dtype=int), np.array(t, dtype=float) % 1.0))
    return ops, cen


def finite_group(ops, cen, k):
    """The operators {R_h|t_h} of G_k, the order M of the phases k.L their
    products take ({R_i|t_i}{R_j|t_j} = {E|L}{R_m|t_m}) and the product
    table of the elements (h, p), indexed h M + p."""
    gk = [(R, t) for R, t in ops
          if np.allclose(k @ R - k, np.round(k @ R - k), atol=1e-8)
          and all(abs(np.dot(k @ R - k, c) - round(np.dot(k @ R - k, c))) < 1e-8 for c in cen)]
    n = len(gk)
    product, phase = {}, {}
    for i, (Ri, ti) in enumerate(gk):
        for j, (Rj, tj) in enumerate(gk):
            m = next(m for m, (Rm, _) in enumerate(gk) if np.array_equal(Rm, Ri @ Rj))
            L = Ri @ tj + ti - gk[m][1]
            assert lattice_vector(L, cen) is not None
            product[i, j] = m
            phase[i, j] = Fraction(float(np.dot(k, L))).limit_denominator(1000) % 1
    M = math.lcm(1, *(f.denominator for f in phase.values()))
    table = np.zeros((n * M, n * M), dtype=int)
    for (i, j), m in product.items():
        shift = int(phase[i, j] * M)
        for p, q in itertools.product(range(M), range(M)):
            table[i * M + p, j * M + q] = m * M + (p + q + shift) % M
    return gk, M, table


def character_table(table, rng):
    """The characters of all irreps of the group of the product table, as
    rows over its elements."""
    N = len(table)
    inverse = [int(np.nonzero(table[g] == 0)[0][0]) for g in range(N)]
    classes, seen = [], set()
    for g in range(N):
        if g in seen:
            continue
        c = sorted({int(table[table[x, g], inverse[x]]) for x in range(N)})
        seen.update(c)
        classes.append(c)
    left = np.zeros((N, N, N))
    for g in range(N):
        left[g][table[g], np.arange(N)] = 1.0
    Z = sum((rng.normal() + 1j * rng.normal()) * sum(left[g] for g in c) for c in classes)
    w, V = np.linalg.eig(Z)
    order = np.argsort(w.real + 1e-3 * w.imag)
    w, V = w[order], V[:, order]
    chars, start = [], 0
    while start < N:
        end = start
        while end < N and abs(w[end] - w[start]) < 1e-6:
            end += 1
        # The orthogonal projector on the eigenspace (Z is normal).
        Q, _ = np.linalg.qr(V[:, start:end])
        P = Q @ Q.conj().T
        d = round(math.sqrt(end - start))
        assert d * d == end - start
        chars.append(np.array([np.trace(left[g] @ P) / d for g in range(N)]))
        start = end
    assert len(chars) == len(classes)
    assert abs(sum(round(c[0].real) ** 2 for c in chars) - N) == 0
    return chars


def bloch_matrix(R, t, atoms, cen, k, axial):
    """The operator {R|t} on the Bloch sums e_(a, alpha) of the moments
    (alpha at atom a + L, times exp(-2 pi i k.L), as the program writes its
    functions): it carries atom a to atom b + L_a, and the sum by
    exp(2 pi i k.L_a) to that of atom b; a translation L acts by
    exp(2 pi i k.L)."""
    V = (round(np.linalg.det(R)) if axial else 1) * R
    G = np.zeros((3 * len(atoms), 3 * len(atoms)), dtype=complex)
    for a, xa in enumerate(atoms):
        y = R @ xa + t
        b = next(b for b, xb in enumerate(atoms) if lattice_vector(y - xb, cen) is not None)
        L = y - atoms[b]
        G[3 * b:3 * b + 3, 3 * a:3 * a + 3] = V * np.exp(2j * np.pi * np.dot(k, L))
    return G


def read_cases(path):
    cases = []
    with open(path) as f:
        words = iter(f.read().split("\n"))
        for line in words:
            if not line.startswith("CASE "):
                continue
            symbol, k, x, kind = line[5:].split("|")
            n = int(next(words).split()[1])
            ops = []
            for _ in range(n):
                v = next(words).split()
                ops.append((np.array([int(a) for a in v[:9]]).reshape(3, 3),
                            np.array([float(a) for a in v[9:]])))
            atoms = int(next(words).split()[1])
            m = int(next(words).split()[1])
            irreps = []
            for _ in range(m):
                v = next(words).split()
                chi = [complex(float(v[1 + 2 * g]), float(v[2 + 2 * g])) for g in range(n)]
                irreps.append((int(v[0]), np.array(chi)))
            cases.append((symbol, np.array([float(a) for a in k.split()]), [float(a) for a in x.split()],
                          kind == "AXIAL", ops, atoms, irreps))
    return cases


def main():
    rng = np.random.default_rng(97)
    cases = read_cases(DATA)
    for symbol, k, x, axial, file_ops, file_atoms, file_irreps in cases:
        ops, cen = operators(symbol)
        gk, M, table = finite_group(ops, cen, k)
        atoms = orbit(ops, x, cen)
        where = "%s k=(%s) x=(%s)" % (symbol, " ".join("%g" % v for v in k), " ".join("%g" % v for v in x))
        if len(atoms) != file_atoms:
            raise SystemExit("%s: %d atoms, the file %d" % (where, len(atoms), file_atoms))
        # Gamma of every element (h, p) = {R_h|t_h + L}, k.L = p/M.
        base = [bloch_matrix(R, t, atoms, cen, k, axial) for R, t in gk]
        G = [base[g // M] * np.exp(2j * np.pi * (g % M) / M) for g in range(len(table))]
        # The elements (h, p) are those (h, 0) times a phase: their products suffice.
        for i, j in itertools.product(range(len(gk)), repeat=2):
            assert np.allclose(G[i * M] @ G[j * M], G[table[i * M, j * M]], atol=1e-9), where
        trace = np.array([np.trace(g) for g in G])
        found = []
        for chi in character_table(table, rng):
            nu = np.sum(np.conj(chi) * trace) / len(table)
            assert abs(nu - round(nu.real)) < 1e-6, (where, nu)
            if round(nu.real):
                found.append((round(chi[0].real) * round(nu.real), chi))
        if sum(c for c, _ in found) != 3 * len(atoms):
            raise SystemExit(where + ": the counts do not add up to 3 na")
        # The file's irreps by their characters on its operators {R|t}:
        # those of {R_h|t_h} times exp(2 pi i k.L), t = t_h + L.
        at, turn = [], []
        for R, t in file_ops:
            h = next(h for h, (Rh, _) in enumerate(gk) if np.array_equal(Rh, R))
            assert lattice_vector(t - gk[h][1], cen) is not None, where
            at.append(h * M)
            turn.append(np.exp(2j * np.pi * np.dot(k, t - gk[h][1])))
        held = [(c, chi[at] * np.array(turn)) for c, chi in found]
        for c, chi in file_irreps:
            if not c:
                continue
            match = next((i for i, (d, z) in enumerate(held)
                          if d == c and np.allclose(z, chi, atol=2e-4)), None)
            if match is None:
                raise SystemExit(where + ": no irrep of count %d with the file's characters" % c)
            del held[match]
        if held:
            raise SystemExit(where + ": irreps the file does not count")
        print("%-48s %-5s G_k %2d, |G| %3d, %2d atoms: counts %s" %
              (where, "AXIAL" if axial else "POLAR", len(gk), len(table), len(atoms),
               " ".join(str(c) for c, _ in sorted(found, key=lambda f: -f[0]))))
    print("%d cases agree with %s" % (len(cases), os.path.relpath(DATA)))


if __name__ == "__main__":
    main()
