#!/usr/bin/python3
"""How many basis functions each irrep of G_k has on the whole orbit of an
atom, made independently of the program: the operators and the irrep
characters come from little_group_characters.py (gemmi and numpy), the
orbit is that of the atom under the whole space group, one point per
primitive cell, and the magnetic (axial) or mechanical (polar) permutation
representation Gamma of G_k on it (site_projection_spans.py's gamma) is
decomposed into the irreps,

    n_nu = 1/|G_k| sum_g conj(chi_nu(g)) tr Gamma(g),

the count of an irrep being d_nu n_nu (the rank of its projector, which is
checked too).  The program splits the orbit into the sub-orbits of G_k,
one site each; the counts of an irrep over those sites add up to this.

    /usr/bin/python3 tools/representations/site_function_counts.py > \\
        representations/quendal/tests/data/site_function_counts.txt

Output, per case: "CASE <symbol>|k1 k2 k3|x y z|AXIAL or POLAR", "OPS n"
and n lines of rotation entries and translations, "ATOMS na" (the orbit),
"IRREPS m" and m lines of the irrep's count and its n characters (real,
imaginary).
"""
import os
import sys

import numpy as np
import gemmi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from little_group_characters import characters, little_group  # noqa: E402
from site_projection_spans import gamma, orbit  # noqa: E402

CASES = [
    # A line of the cubic zone: twelve sub-orbits of a general position.
    ("P m -3 m", (0.2, 0.5, 0), (0.1, 0.2, 0.3), True),
    ("P m -3 m", (0.2, 0.5, 0), (0.2, 0.0, 0.0), True),
    ("P m -3 m", (0.2, 0.5, 0), (0.5, 0.3, 0.3), False),
    # The general point: one sub-orbit per atom of the orbit.
    ("P m -3 m", (0.1, 0.2, 0.3), (0.1, 0.2, 0.3), True),
    ("F m -3 m", (0, 0.3, 0), (0.11, 0.23, 0.37), True),
    ("F m -3 m", (0.5, 0.5, 0.5), (0.25, 0.25, 0.25), True),
    ("P 21/c", (0.123, 0, 0), (0.1, 0.2, 0.3), False),
    ("P 42/m n m", (0.5, 0.5, 0.5), (0.3, 0.3, 0.0), True),
    ("I a -3 d", (0, 0.3, 0), (0.125, 0, 0.25), True),
    # A line inside the zone, a special site split into sub-orbits of
    # different sizes.
    ("P m -3 m", (0.3, 0, 0), (0.5, 0.3, 0.3), True),
]


def main():
    rng = np.random.default_rng(76)
    for symbol, k, x, axial in CASES:
        ops = gemmi.SpaceGroup(symbol).operations()
        group = [(np.array(op.rot) // 24, np.array(op.tran) / 24.0) for op in ops.sym_ops]
        gk, cen = little_group(symbol, k)
        chars = characters(gk, k, rng)
        k = np.array(k, dtype=float)
        cen = [np.array(c) for c in cen]
        atoms = orbit(group, x, cen)
        G = [gamma(R, t, atoms, k, axial, cen) for R, t in gk]
        n = len(gk)
        print("CASE %s|%.10f %.10f %.10f|%.10f %.10f %.10f|%s" % (symbol, *k, *x, "AXIAL" if axial else "POLAR"))
        print("OPS %d" % n)
        for R, t in gk:
            print(" ".join(str(int(v)) for v in R.flatten()) + " " + " ".join("%.10f" % v for v in t))
        print("ATOMS %d" % len(atoms))
        print("IRREPS %d" % len(chars))
        total = 0
        for chi in chars:
            d = round(chi[0].real)
            nu = sum(np.conj(chi[g]) * np.trace(G[g]) for g in range(n)) / n
            assert abs(nu - round(nu.real)) < 1e-6, nu
            P = d / n * sum(np.conj(chi[g]) * G[g] for g in range(n))
            count = d * round(nu.real)
            assert round(np.trace(P).real) == count
            total += count
            print("%d " % count + " ".join("%.8f %.8f" % (z.real, z.imag) for z in chi))
        assert total == 3 * len(atoms)


if __name__ == "__main__":
    main()
