#!/usr/bin/python3
"""Reference positions and |F|^2 of the rigid-body tests, with numpy alone.

The model of the tests (refinement/engine/rigid_bodies/tests/
test_rigid_bodies.cpp, Build_Rigid): a six-ring standard group C1..C6
(spherical internal coordinates), a satellite O1, O2 hanging on C2 with the
ring's axis, a TLS group N1..N3 (Cartesian internal coordinates, TLS about
its centre of mass) and a free anisotropic atom, in an orthogonal, a
monoclinic and a hexagonal cell.  Every atom is built here from the group
parameters independently of the engine:
    x = centre + W d,  d = Rz(phi) Ry(theta) Rz(chi) u,
W the inverse of the crystal-to-Cartesian matrix of frame A (x along a, y in
the ab plane), u the internal Cartesian position.  A TLS atom at offset r
from the centre of mass gets
    U = T + A L A^T + A S + (A S)^T,  A = [[0, r3, -r2], [-r3, 0, r1], [r2, -r1, 0]],
S22 = -(S11 + S33), and beta = 2 pi^2 W U W^T.  Unit scattering lengths
(the engine's unit scatterer), so no table enters; F is summed over every
operator of the group, |F|^2 of F(h) (no anomalous terms).

Writes refinement/engine/rigid_bodies/tests/data/rigid_body_reference.txt:
    model SYMBOL
    atom N x y z
    refl h k l F2
Run from the source root: /usr/bin/python3 tools/rigid_bodies/make_rigid_body_reference.py
"""
import math
import os

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "refinement", "engine", "rigid_bodies", "tests", "data",
                   "rigid_body_reference.txt")
DEG = math.pi / 180

MODELS = [
    ("P 21 21 21", (7.5, 8.2, 9.4, 90, 90, 90),
     [("x,y,z"), ("-x+1/2,-y,z+1/2"), ("-x,y+1/2,-z+1/2"), ("x+1/2,-y+1/2,-z")]),
    ("P 1 21/c 1", (7.2, 9.1, 10.3, 90, 104.5, 90),
     [("x,y,z"), ("-x,y+1/2,-z+1/2"), ("-x,-y,-z"), ("x,-y+1/2,z+1/2")]),
    ("P 63", (8.1, 8.1, 6.3, 90, 90, 120),
     [("x,y,z"), ("-y,x-y,z"), ("-x+y,-x,z"), ("-x,-y,z+1/2"), ("y,-x+y,z+1/2"),
      ("x-y,x,z+1/2")]),
]
REFLECTIONS = [(1, 2, 3), (2, -1, 1), (0, 3, 2), (3, 1, -2), (1, 1, 0), (2, 2, 2), (4, 0, -1),
               (-1, 3, 4), (0, 0, 2), (3, -2, 1), (1, 4, -3), (5, 1, 2)]


def operator(text):
    rot = np.zeros((3, 3))
    tr = np.zeros(3)
    for i, part in enumerate(text.split(",")):
        term = ""
        for ch in part + "+":
            if ch in "+-" and term:
                sign = -1.0 if term[0] == "-" else 1.0
                body = term.lstrip("+-")
                if body in "xyz":
                    rot[i, "xyz".index(body)] = sign
                else:
                    num, den = body.split("/")
                    tr[i] = sign * float(num) / float(den)
                term = ch
            else:
                term += ch
    return rot, tr


def cartesian_matrix(a, b, c, al, be, ga):
    al, be, ga = al * DEG, be * DEG, ga * DEG
    v = a * b * c * math.sqrt(1 - math.cos(al)**2 - math.cos(be)**2 - math.cos(ga)**2 +
                              2 * math.cos(al) * math.cos(be) * math.cos(ga))
    return np.array([[a, b * math.cos(ga), c * math.cos(be)],
                     [0, b * math.sin(ga), c * (math.cos(al) - math.cos(be) * math.cos(ga)) / math.sin(ga)],
                     [0, 0, v / (a * b * math.sin(ga))]])


def rz(t):
    return np.array([[math.cos(t), -math.sin(t), 0], [math.sin(t), math.cos(t), 0], [0, 0, 1]])


def ry(t):
    return np.array([[math.cos(t), 0, math.sin(t)], [0, 1, 0], [-math.sin(t), 0, math.cos(t)]])


def spherical(r, t, p):
    return np.array([r * math.sin(t) * math.cos(p), r * math.sin(t) * math.sin(p), r * math.cos(t)])


def model_atoms(W):
    """(label, position, beta or None, B) of the twelve atoms, float32 inputs as the test."""
    f = lambda x: float(np.float32(x))
    atoms = []
    # Ring: centre, theta, phi, chi of C1.
    centre = np.array([f(0.21), f(0.33), f(0.41)])
    M = rz(f(0.7)) @ ry(f(0.4)) @ rz(f(0.25))
    ring_d = []
    for j in range(6):
        d = M @ spherical(f(1.39), f(90 * DEG), f(f(60.0 * j * DEG) + 0.1))
        ring_d.append(d)
        atoms.append(centre + W @ d)
    # Satellite on C2: centre = C2, axis of the ring (theta, phi), own chi.
    sat_centre = atoms[1]
    Ms = rz(f(0.7)) @ ry(f(0.4)) @ rz(f(0.3))
    for (r, t, p) in [(1.25, 20 * DEG, 40 * DEG), (2.3, 35 * DEG, -70 * DEG)]:
        atoms.append(sat_centre + W @ (Ms @ spherical(f(r), f(t), f(p))))
    # TLS group.
    tcentre = np.array([f(0.62), f(0.15), f(0.77)])
    Mt = rz(f(-0.5)) @ ry(f(1.1)) @ rz(f(0.2))
    tls_d = [Mt @ np.array([f(x) for x in u])
             for u in [(0.3, -0.2, 0.1), (1.2, 0.4, -0.3), (-0.5, 1.1, 0.6)]]
    com = sum(tls_d) / 3
    block = [0.012, 0.015, 0.010, 0.002, -0.001, 0.0015, 0.0020, 0.0015, 0.0025, 0.0004, -0.0003,
             0.0002, 0.0010, 0.0, -0.0004, 0.0006, -0.0005, 0.0003, 0.0002, -0.0007, 0.0004]
    block = [f(x) for x in block]
    T = np.array([[block[0], block[3], block[4]], [block[3], block[1], block[5]],
                  [block[4], block[5], block[2]]])
    L = np.array([[block[6], block[9], block[10]], [block[9], block[7], block[11]],
                  [block[10], block[11], block[8]]])
    s22 = -(block[12] + block[14])
    S = np.array([[block[12], block[15], block[16]], [block[18], s22, block[17]],
                  [block[19], block[20], block[14]]])
    betas = [None] * 8
    for d in tls_d:
        r = d - com
        A = np.array([[0, r[2], -r[1]], [-r[2], 0, r[0]], [r[1], -r[0], 0]])
        U = T + A @ L @ A.T + A @ S + (A @ S).T
        betas.append(2 * math.pi**2 * W @ U @ W.T)
        atoms.append(tcentre + W @ d)
    b = [f(0.004), f(0.003), f(0.005), f(0.0005), f(-0.0007), f(0.0004)]
    betas.append(np.array([[b[0], b[3], b[4]], [b[3], b[1], b[5]], [b[4], b[5], b[2]]]))
    atoms.append(np.array([f(0.13), f(0.71), f(0.38)]))
    biso = [f(0.8 + 0.05 * a) for a in range(1, 13)]
    return atoms, betas, biso


def main():
    lines = []
    for symbol, cell, ops in MODELS:
        C = cartesian_matrix(*cell)
        W = np.linalg.inv(C)
        G_star = W @ W.T  # reciprocal metric: |h|^2 = h^T W W^T h
        atoms, betas, biso = model_atoms(W)
        lines.append(f"model {symbol}")
        for n, x in enumerate(atoms, 1):
            lines.append(f"atom {n} {x[0]:.8f} {x[1]:.8f} {x[2]:.8f}")
        operators = [operator(o) for o in ops]
        for h in REFLECTIONS:
            h = np.array(h, dtype=float)
            s2 = 0.25 * h @ G_star @ h
            F = 0j
            for x, beta, B in zip(atoms, betas, biso):
                for R, t in operators:
                    hr = h @ R
                    T = 1.0 if beta is None else math.exp(-(hr @ beta @ hr))
                    F += math.exp(-B * s2) * T * np.exp(2j * math.pi * (hr @ x + h @ t))
            lines.append(f"refl {int(h[0])} {int(h[1])} {int(h[2])} {abs(F)**2:.6f}")
    with open(OUT, "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
