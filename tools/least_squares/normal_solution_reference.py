#!/usr/bin/python3
"""Reference inverse and solution of a normal matrix, by numpy.linalg.

Writes normal_solution.txt beside the least-squares tests: the matrix
J^T J of a fixed integer Jacobian (24 x 10, entries (7 i + 3 j) mod 11 - 5
plus 6 on the diagonal band), a right-hand side, then numpy's solution and
inverse in float64, all as plain numbers.  The matrix holds integers, so the
single-precision copy the engine reads is exact.
"""
import os

import numpy as np


def main():
    n, rows = 10, 24
    J = np.array([[((7 * i + 3 * j) % 11) - 5 + (6 if i % n == j else 0)
                   for j in range(n)] for i in range(rows)], dtype=np.float64)
    A = J.T @ J
    b = np.array([(k % 5) - 2 + 0.5 * k for k in range(n)], dtype=np.float64)
    x = np.linalg.solve(A, b)
    inv = np.linalg.inv(A)
    out = os.path.join(os.path.dirname(__file__), "..", "..", "refinement", "engine",
                       "least_squares", "tests", "data", "normal_solution.txt")
    with open(out, "w") as f:
        f.write(f"{n}\n")
        for r in range(n):
            f.write(" ".join(f"{v:.1f}" for v in A[r]) + "\n")
        f.write(" ".join(f"{v:.17g}" for v in b) + "\n")
        f.write(" ".join(f"{v:.17g}" for v in x) + "\n")
        for r in range(n):
            f.write(" ".join(f"{v:.17g}" for v in inv[r]) + "\n")


if __name__ == "__main__":
    main()
