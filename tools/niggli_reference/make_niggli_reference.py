#!/usr/bin/python3
"""Reference Niggli cells for the cell-module tests, computed with spglib.

Writes library/symmetry/tests/data/cell_niggli_reference.txt: one line per
cell with the input parameters (single-precision values), the parameters of
the Niggli cell found by spglib.niggli_reduce, a uniqueness flag and the
integer transformation (rows: reduced basis vectors in terms of the input
basis).

The transformation is flagged unique (1) when exactly one unimodular integer
matrix with elements in -2..2 takes the input cell to the reduced parameters
within 0.3 (sum of absolute differences of lengths in angstrom and angles in
degrees) and that matrix is the one spglib's reduced basis gives (up to the
overall sign, which leaves the metric unchanged).  Otherwise the flag is 0 and
only the parameters are to be compared.

Run with Debian's python3 and python3-spglib:
    /usr/bin/python3 tools/niggli_reference/make_niggli_reference.py
"""
import itertools
import os
import sys

import numpy as np
import spglib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "library", "symmetry", "tests", "data",
                   "cell_niggli_reference.txt")

rng = np.random.default_rng(20240611)


def lattice(p):
    a, b, c, al, be, ga = [float(x) for x in p]
    ca, cb, cg = np.cos(np.radians([al, be, ga]))
    sg = np.sin(np.radians(ga))
    cy = c * (ca - cb * cg) / sg
    cz2 = c * c - (c * cb) ** 2 - cy ** 2
    if cz2 <= 1e-6 * c * c:
        return None
    return np.array([[a, 0.0, 0.0], [b * cg, b * sg, 0.0], [c * cb, cy, np.sqrt(cz2)]])


def params(lat):
    g = lat @ lat.T
    l = np.sqrt(np.diag(g))
    al = np.degrees(np.arccos(g[1, 2] / (l[1] * l[2])))
    be = np.degrees(np.arccos(g[0, 2] / (l[0] * l[2])))
    ga = np.degrees(np.arccos(g[0, 1] / (l[0] * l[1])))
    return np.array([l[0], l[1], l[2], al, be, ga])


def as_float32(p):
    return np.array(p, dtype=np.float32).astype(np.float64)


# Unimodular candidates in the enumeration order of the cell module's search:
# element (1,1) outermost, then (2,1), (3,1), (1,2), (2,2), (3,2), (1,3), (2,3),
# (3,3) innermost, each from -2 to 2.
def unimodular_candidates():
    grid = np.array(list(itertools.product(range(-2, 3), repeat=9)), dtype=np.int64)
    order = [(0, 0), (1, 0), (2, 0), (0, 1), (1, 1), (2, 1), (0, 2), (1, 2), (2, 2)]
    m = np.zeros((grid.shape[0], 3, 3), dtype=np.int64)
    for k, (i, j) in enumerate(order):
        m[:, i, j] = grid[:, k]
    det = np.rint(np.linalg.det(m.astype(np.float64))).astype(np.int64)
    return m[det == 1]


CANDIDATES = unimodular_candidates()
CAND_F = CANDIDATES.astype(np.float64)


def matches(p_in, p_red, tol=0.3):
    g = lattice(p_in)
    g = g @ g.T
    gp = np.einsum("nij,jk,nlk->nil", CAND_F, g, CAND_F)
    l = np.sqrt(np.stack([gp[:, 0, 0], gp[:, 1, 1], gp[:, 2, 2]], axis=1))
    with np.errstate(invalid="ignore"):
        al = np.degrees(np.arccos(np.clip(gp[:, 1, 2] / (l[:, 1] * l[:, 2]), -1, 1)))
        be = np.degrees(np.arccos(np.clip(gp[:, 0, 2] / (l[:, 0] * l[:, 2]), -1, 1)))
        ga = np.degrees(np.arccos(np.clip(gp[:, 0, 1] / (l[:, 0] * l[:, 1]), -1, 1)))
    d = (np.abs(l - p_red[:3]).sum(axis=1) + np.abs(al - p_red[3]) + np.abs(be - p_red[4])
         + np.abs(ga - p_red[5]))
    return np.nonzero(d < tol)[0]


CENTRINGS = {
    "P": np.eye(3),
    "I": np.array([[-0.5, 0.5, 0.5], [0.5, -0.5, 0.5], [0.5, 0.5, -0.5]]),
    "F": np.array([[0, 0.5, 0.5], [0.5, 0, 0.5], [0.5, 0.5, 0]]),
    "C": np.array([[0.5, 0.5, 0], [-0.5, 0.5, 0], [0, 0, 1]]),
    "A": np.array([[1, 0, 0], [0, 0.5, 0.5], [0, -0.5, 0.5]]),
    "R": np.array([[2 / 3, 1 / 3, 1 / 3], [-1 / 3, 1 / 3, 1 / 3], [-1 / 3, -2 / 3, 1 / 3]]),
}

# Conventional cells of the Bravais lattices with their centrings.
BRAVAIS = [
    ("cP", (5.0, 5.0, 5.0, 90, 90, 90), "P"),
    ("cI", (4.2, 4.2, 4.2, 90, 90, 90), "I"),
    ("cF", (5.43, 5.43, 5.43, 90, 90, 90), "F"),
    ("tP", (4.0, 4.0, 6.5, 90, 90, 90), "P"),
    ("tI", (3.9, 3.9, 9.7, 90, 90, 90), "I"),
    ("tI", (5.2, 5.2, 3.1, 90, 90, 90), "I"),
    ("oP", (4.1, 5.3, 7.7, 90, 90, 90), "P"),
    ("oC", (4.3, 6.1, 8.2, 90, 90, 90), "C"),
    ("oI", (4.4, 5.6, 6.9, 90, 90, 90), "I"),
    ("oF", (4.5, 6.3, 9.1, 90, 90, 90), "F"),
    ("oA", (5.1, 6.2, 7.3, 90, 90, 90), "A"),
    ("hP", (3.2, 3.2, 5.1, 90, 90, 120), "P"),
    ("hR", (4.9, 4.9, 13.6, 90, 90, 120), "R"),
    ("hR", (3.8, 3.8, 6.0, 90, 90, 120), "R"),
    ("mP", (5.1, 6.3, 7.2, 90, 103.5, 90), "P"),
    ("mC", (9.6, 5.4, 6.6, 90, 112.0, 90), "C"),
    ("mC", (5.8, 8.9, 5.1, 90, 95.3, 90), "C"),
    ("aP", (5.0, 5.5, 6.0, 80.0, 85.0, 75.0), "P"),
]


def random_unimodular(steps):
    """A product of elementary shears and signed permutations (det +1)."""
    m = np.eye(3, dtype=np.int64)
    for _ in range(steps):
        i, j = rng.choice(3, size=2, replace=False)
        e = np.eye(3, dtype=np.int64)
        e[i, j] = rng.choice([-1, 1])
        m = e @ m
    perm = rng.permutation(3)
    p = np.eye(3, dtype=np.int64)[perm]
    if round(np.linalg.det(p)) < 0:
        p[0] = -p[0]
    return p @ m


def cases():
    out = []
    # Random triclinic cells, as they stand and skewed by a unimodular matrix.
    while len(out) < 140:
        p = np.concatenate([rng.uniform(3.0, 12.0, 3), rng.uniform(55.0, 125.0, 3)])
        lat = lattice(p)
        if lat is None or abs(np.linalg.det(lat)) < 0.3 * np.prod(p[:3]):
            continue
        if len(out) % 2 == 1:
            lat = random_unimodular(int(rng.integers(1, 4))) @ lat
        out.append(("random", as_float32(params(lat))))
    # Bravais lattices: the primitive cell as it stands, then skewed.
    for name, conv, cent in BRAVAIS:
        lat_conv = lattice(conv)
        prim = CENTRINGS[cent] @ lat_conv
        out.append((name, as_float32(params(prim))))
        for _ in range(4):
            lat = random_unimodular(int(rng.integers(1, 4))) @ prim
            out.append((name, as_float32(params(lat))))
    # Cells on the boundaries of the reduced domain.
    boundary = [
        (5.0, 5.0, 5.0, 60, 60, 60), (5.0, 5.0, 5.0, 90, 90, 90), (4.0, 4.0, 4.0, 109.47122, 109.47122, 109.47122),
        (3.0, 3.0, 5.0, 90, 90, 60), (3.0, 3.0, 5.0, 90, 90, 120), (4.0, 5.0, 6.0, 90, 90, 90),
        (4.0, 4.0, 6.0, 90, 90, 90), (4.0, 6.0, 6.0, 90, 90, 90), (5.0, 5.0, 7.0, 80.0, 80.0, 60.0),
        (4.0, 5.0, 6.0, 90, 90, 66.421822), (4.0, 5.0, 5.0, 60, 90, 90), (6.0, 6.0, 6.0, 100, 100, 100),
    ]
    # Cells with a = 3, b = 4, c = 5 on each special boundary of the
    # reduction: xi = +-B, eta = +-A, zeta = +-A (with the tie conditions
    # on the other two products) and A + B + xi + eta + zeta = 0.
    def acosd(x):
        return float(np.degrees(np.arccos(x)))
    boundary += [
        (3, 4, 5, acosd(0.4), 85, 70), (3, 4, 5, acosd(-0.4), 95, 100),
        (3, 4, 5, 85, acosd(0.3), 70), (3, 4, 5, 95, acosd(-0.3), 100),
        (3, 4, 5, acosd(0.05), acosd(8 / 30), acosd(0.375)), (3, 4, 5, 95, 100, acosd(-0.375)),
        (3, 4, 5, acosd(0.4), 80, 89), (3, 4, 5, 85, acosd(0.3), 89), (3, 4, 5, 85, 89, acosd(0.375)),
        (3, 4, 5, acosd(-15.5 / 40), acosd(-4 / 30), acosd(-5.5 / 24)),
        (3, 4, 5, acosd(-15.5 / 40), acosd(-7.76 / 30), acosd(-1.74 / 24)),
        # Ties a = b with |xi| > |eta|, and b = c with |eta| > |zeta|.
        (4, 4, 5, 70, 80, 85), (3, 5, 5, 80, 75, 85),
    ]
    for p in boundary:
        out.append(("boundary", as_float32(p)))
    return out


def main():
    lines = ["# Niggli reduction reference (spglib %s): made by tools/niggli_reference/make_niggli_reference.py"
             % spglib.__version__,
             "# kind  a b c alpha beta gamma  |  reduced a b c alpha beta gamma  |  unique  t11 t12 t13 t21 t22 t23 t31 t32 t33"]
    n_unique = 0
    for kind, p in cases():
        lat = lattice(p)
        # The tolerance of the cell module's reduction, 1e-4 (abc)^(1/3): the
        # inputs are single-precision values, so cells on the boundaries of
        # the reduced domain are only that close to them.
        red = spglib.niggli_reduce(lat, eps=1e-4 * np.cbrt(np.prod(p[:3])))
        if red is None:
            sys.exit("spglib failed on %s" % p)
        pr = params(red)
        t = red @ np.linalg.inv(lat)
        ti = np.rint(t).astype(np.int64)
        if np.abs(t - ti).max() > 1e-6:
            sys.exit("non-integer transformation for %s" % p)
        if round(np.linalg.det(ti)) < 0:
            ti = -ti
        hits = matches(p, pr)
        unique = int(len(hits) == 1 and np.array_equal(CANDIDATES[hits[0]], ti))
        n_unique += unique
        fields = [kind] + ["%.9g" % x for x in p] + ["|"] + ["%.6f" % x for x in pr] + ["|", str(unique)]
        fields += [str(x) for x in ti.flatten()]
        lines.append(" ".join(fields))
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")
    print("%d cells, %d with a unique transformation -> %s" % (len(lines) - 2, n_unique, os.path.normpath(OUT)))


if __name__ == "__main__":
    main()
