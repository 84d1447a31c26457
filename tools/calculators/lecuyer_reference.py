#!/usr/bin/python3
"""The first uniform numbers of the supercell's random generator.

    tools/calculators/lecuyer_reference.py > calculators/grenalt/tests/data/lecuyer_12345_678.txt

L'Ecuyer's combined multiplicative congruential generator (moduli
2147483563 and 2147483399, multipliers 40014 and 40692), computed with
numpy's 64-bit integers: u = (z - 1) / 2147483563 on [0, 1), with
z = s1 - s2 brought into 1 .. 2147483562.
"""
import numpy as np

M1, M2 = np.int64(2147483563), np.int64(2147483399)
A1, A2 = np.int64(40014), np.int64(40692)


def uniforms(s1, s2, n):
    s1, s2 = np.int64(s1), np.int64(s2)
    out = []
    for _ in range(n):
        s1 = (A1 * s1) % M1
        s2 = (A2 * s2) % M2
        z = s1 - s2
        if z < 1:
            z += M1 - 1
        out.append(float(z - 1) / float(M1))
    return out


if __name__ == "__main__":
    for u in uniforms(12345, 678, 3 * 2 * 12):
        print(f"{u:.12f}")
