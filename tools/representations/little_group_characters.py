#!/usr/bin/python3
"""Characters of the allowed irreps of the little group G_k, made
independently of the program: the operators come from gemmi, G_k is the set
of translational coset representatives {R|t} with k R = k modulo the
reciprocal lattice of the centred cell, and the irreps are those of the
twisted group algebra of G_k with the multiplier

    g_i g_j = {1|L} g_m   ->   w(i, j) = exp(2 pi i k.L),

found by decomposing its left regular representation: a random Hermitian
element of the right regular algebra (the commutant) has eigenspaces that
carry one irrep each; the trace of the left action on them is its character.

    /usr/bin/python3 tools/representations/little_group_characters.py > \
        representations/quendal/tests/data/little_group_characters.txt

Output, per case: "CASE <symbol>|k1 k2 k3", "OPS n" and n lines of the nine
rotation entries and three translations of the operators, "IRREPS m" and m
lines of the n characters as real and imaginary parts.
"""
import numpy as np
import gemmi

CASES = [
    ("P 21/c", (0, 0, 0)), ("P 21/c", (0, 0.5, 0)), ("P 21/c", (0, 0, 0.5)),
    ("P 21/c", (0.5, 0, 0.5)), ("P 21/c", (0.123, 0, 0)),
    ("P 21 21 21", (0.5, 0.5, 0)), ("P 21 21 21", (0.5, 0.5, 0.5)),
    ("P m -3 m", (0, 0, 0)), ("P m -3 m", (0.5, 0, 0)), ("P m -3 m", (0.5, 0.5, 0.5)),
    ("F m -3 m", (0, 0, 0)), ("F m -3 m", (1, 0, 0)), ("F m -3 m", (0.5, 0.5, 0.5)),
    ("I 4/m m m", (0.5, 0.5, 0)),
    ("P 63/m m c", (0, 0, 0)), ("P 63/m m c", (1 / 3, 1 / 3, 0)), ("P 63/m m c", (0.5, 0, 0)),
    ("P 63/m m c", (0, 0, 0.5)),
    ("P 42/m n m", (0.5, 0.5, 0.5)),
    ("P 43 3 2", (0.5, 0.5, 0.5)),
    # k.L of a centring's lattice vector off the 24ths of a turn.
    ("I a -3 d", (0, 0.3, 0)), ("I a -3 d", (0.125, 0, 0)),
]


def in_reciprocal_lattice(K, centrings):
    if np.max(np.abs(K - np.round(K))) > 1e-6:
        return False
    return all(abs(np.dot(K, c) - round(np.dot(K, c))) < 1e-6 for c in centrings)


def little_group(symbol, k):
    ops = gemmi.SpaceGroup(symbol).operations()
    cen = [np.array(c) / 24.0 for c in ops.cen_ops]
    k = np.array(k, dtype=float)
    gk = []
    for op in ops.sym_ops:
        R = np.array(op.rot) // 24
        t = np.array(op.tran) / 24.0
        if in_reciprocal_lattice(k @ R - k, cen):
            gk.append((R, t % 1.0))
    return gk, cen


def characters(gk, k, rng):
    n = len(gk)
    k = np.array(k, dtype=float)
    table = np.zeros((n, n), dtype=int)
    omega = np.zeros((n, n), dtype=complex)
    for i, (Ri, ti) in enumerate(gk):
        for j, (Rj, tj) in enumerate(gk):
            R = Ri @ Rj
            t = Ri @ tj + ti
            m = next(m for m, (Rm, _) in enumerate(gk) if np.array_equal(Rm, R))
            L = t - gk[m][1]
            table[i, j] = m
            omega[i, j] = np.exp(2j * np.pi * np.dot(k, L))
    left = np.zeros((n, n, n), dtype=complex)   # left[i] e_j = w(i,j) e_{ij}
    right = np.zeros((n, n, n), dtype=complex)  # right[i] e_j = w(j,i) e_{ji}
    for i in range(n):
        for j in range(n):
            left[i][table[i, j], j] = omega[i, j]
            right[i][table[j, i], j] = omega[j, i]
    c = rng.normal(size=n) + 1j * rng.normal(size=n)
    A = sum(c[i] * right[i] for i in range(n))
    H = A + A.conj().T
    w, v = np.linalg.eigh(H)
    chars = []
    start = 0
    while start < n:
        stop = start + 1
        while stop < n and abs(w[stop] - w[start]) < 1e-6:
            stop += 1
        P = v[:, start:stop]
        chi = np.array([np.trace(P.conj().T @ left[i] @ P) for i in range(n)])
        if not any(np.allclose(chi, x, atol=1e-6) for x in chars):
            chars.append(chi)
        start = stop
    dims = [round(x[0].real) for x in chars]
    assert sum(d * d for d in dims) == n, (dims, n)
    return chars


def main():
    rng = np.random.default_rng(74)
    for symbol, k in CASES:
        gk, _ = little_group(symbol, k)
        chars = characters(gk, k, rng)
        print("CASE %s|%.10f %.10f %.10f" % (symbol, *k))
        print("OPS %d" % len(gk))
        for R, t in gk:
            print(" ".join(str(int(x)) for x in R.flatten()) + " " + " ".join("%.10f" % x for x in t))
        print("IRREPS %d" % len(chars))
        for chi in chars:
            print(" ".join("%.8f %.8f" % (z.real, z.imag) for z in chi))


if __name__ == "__main__":
    main()
