#!/usr/bin/python3
"""Reference |F|^2 of a displacively modulated phase, by brute force: every
atom of every symmetry image in every cell of the commensurate supercell
is placed with its displacement, and F is summed in P1 over the supercell
(normalised to one basic cell).  The image of atom x under operator g in
cell n sits at R_g x + t_g + n + sum_m T_g u_m, with u_m = (R cos(theta) +
I sin(theta)) / (a, b, c) and theta = 2 pi (k_m . n + shift_g + psi_m);
the centric phase adds, with half weight each, the inverted images at
n - (R_g x + t_g) - sum_m T_g u_m(theta - 2 pi (k1 + k2 + k3)).
Neutron scattering lengths.

The "site" lines add a refinable anomalous scatterer without waves: its
amplitude a1 exp(-b1 s^2) + c + p19 + i p20 is complex, the imaginary part
scattering as f'' does, so the "srefl" lines give, for the phase with the
site, the Friedel average |F_r|^2 + |F_i|^2 (F = F_r + i F_i, F_r summing
the real amplitudes, F_i the imaginary ones) and |F|^2 itself.

Writes refinement/engine/structure_factors/tests/data/modulated_reference.txt.

Run:  /usr/bin/python3 tools/structure_factors/make_modulated_reference.py
"""
import math
import os

import numpy as np

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "refinement", "engine",
                   "structure_factors", "tests", "data", "modulated_reference.txt")

CELL = (5.1, 6.3, 7.4, 90.0, 101.5, 90.0)
KVECS = [(0.5, 0.0, 0.0), (1.0 / 3.0, 0.0, 0.0)]
OPS = [  # rotation, translation, displacement matrix, its phase shift
    ([1, 0, 0, 0, 1, 0, 0, 0, 1], [0, 0, 0], [1, 0, 0, 0, 1, 0, 0, 0, 1], 0.0),
    ([-1, 0, 0, 0, -1, 0, 0, 0, 1], [0.5, 0, 0.5], [-1, 0, 0, 0, -1, 0, 0, 0, 1], 0.1),
]
ATOMS = [  # x, Biso, occ, b (fm), modes (vector, R, I, psi)
    ((0.11, 0.23, 0.37), 0.4, 1.0, 0.945,
     [(1, (0.05, -0.02, 0.03), (0.0, 0.04, -0.01), 0.13), (2, (0.02, 0.03, 0.0), (0.01, 0.0, 0.02), -0.2)]),
    ((0.61, 0.05, 0.82), 0.6, 0.8, 0.5803, [(2, (-0.03, 0.01, 0.04), (0.02, -0.02, 0.0), 0.31)]),
]
# x, Biso, occ, p19, p20, a1, b1, c
SITE = ((0.27, 0.64, 0.12), 0.5, 0.7, 1.5, 0.8, 1.0, 4.0, 0.2)
HKL = [(1, 0, 0), (0, 1, 1), (1, 1, 0), (2, 1, -1), (0, 0, 2), (1, -2, 3), (-1, 1, 2)]


def metric():
    a, b, c, al, be, ga = CELL
    al, be, ga = (math.radians(x) for x in (al, be, ga))
    g = np.array([[a * a, a * b * math.cos(ga), a * c * math.cos(be)],
                  [a * b * math.cos(ga), b * b, b * c * math.cos(al)],
                  [a * c * math.cos(be), b * c * math.cos(al), c * c]])
    return np.linalg.inv(g)


def F(Q, icent, site=False):
    """|F|^2 and F of the phase; with the site, the Friedel average, |F|^2
    and F."""
    s2 = 0.25 * Q @ metric() @ Q
    L = [6, 1, 1]
    cells = [np.array([i, j, k]) for i in range(L[0]) for j in range(L[1]) for k in range(L[2])]
    lengths = np.array(CELL[:3])
    total = 0j
    imaginary = 0j
    atoms = [(x, biso, occ, b, modes, 0.0) for x, biso, occ, b, modes in ATOMS]
    if site:
        x, biso, occ, p19, p20, a1, b1, c = SITE
        atoms.append((x, biso, occ, a1 * math.exp(-b1 * s2) + c + p19, [], p20))
    for x, biso, occ, b, modes, b_im in atoms:
        w = occ * b * math.exp(-biso * s2)
        w_im = occ * b_im * math.exp(-biso * s2)
        for R, t, T, shift in OPS:
            R = np.array(R, float).reshape(3, 3); t = np.array(t); T = np.array(T, float).reshape(3, 3)
            for n in cells:
                def displacement(extra):
                    d = np.zeros(3)
                    for v, Rm, Im, psi in modes:
                        k = np.array(KVECS[v - 1])
                        theta = 2 * math.pi * (k @ n + shift + psi) - extra * 2 * math.pi * k.sum()
                        d += T @ ((np.array(Rm) * math.cos(theta) + np.array(Im) * math.sin(theta)) / lengths)
                    return d
                xg = R @ np.array(x) + t
                weight = 1.0 / (len(cells) * icent)
                total += w * weight * np.exp(2j * math.pi * (Q @ (xg + n + displacement(0))))
                imaginary += w_im * weight * np.exp(2j * math.pi * (Q @ (xg + n + displacement(0))))
                if icent == 2:
                    total += w * 0.5 / len(cells) * np.exp(2j * math.pi * (Q @ (n - xg - displacement(1))))
                    imaginary += w_im * 0.5 / len(cells) * np.exp(
                        2j * math.pi * (Q @ (n - xg - displacement(1))))
    if site:
        amp = total + 1j * imaginary
        return abs(total) ** 2 + abs(imaginary) ** 2, abs(amp) ** 2, amp
    return abs(total) ** 2, total


def main():
    with open(OUT, "w") as out:
        out.write("# Made by tools/structure_factors/make_modulated_reference.py\n")
        out.write("cell " + " ".join(str(v) for v in CELL) + "\n")
        for k in KVECS:
            out.write("kvec " + " ".join(f"{v:.8f}" for v in k) + "\n")
        for R, t, T, shift in OPS:
            out.write("op " + " ".join(str(v) for v in R) + " " + " ".join(str(v) for v in t) + " "
                      + " ".join(str(v) for v in T) + f" {shift}\n")
        for x, biso, occ, b, modes in ATOMS:
            out.write(f"atom {x[0]} {x[1]} {x[2]} {biso} {occ} {b} {len(modes)}\n")
            for v, Rm, Im, psi in modes:
                out.write(f"mode {v} " + " ".join(str(c) for c in (*Rm, *Im)) + f" {psi}\n")
        for icent in (1, 2):
            for kv in (0, 1, 2):
                for H in HKL:
                    Q = np.array(H, float) + (np.array(KVECS[kv - 1]) if kv else 0)
                    f2, amp = F(Q, icent)
                    out.write(f"refl {icent} {H[0]} {H[1]} {H[2]} {kv} {f2:.9e} {amp.real:.9e} {amp.imag:.9e}\n")
        x, biso, occ, p19, p20, a1, b1, c = SITE
        out.write(f"site {x[0]} {x[1]} {x[2]} {biso} {occ} {p19} {p20} {a1} {b1} {c}\n")
        for icent in (1, 2):
            for kv in (0, 1, 2):
                for H in HKL:
                    Q = np.array(H, float) + (np.array(KVECS[kv - 1]) if kv else 0)
                    friedel, f2, amp = F(Q, icent, site=True)
                    out.write(f"srefl {icent} {H[0]} {H[1]} {H[2]} {kv} {friedel:.9e} {f2:.9e} "
                              f"{amp.real:.9e} {amp.imag:.9e}\n")


if __name__ == "__main__":
    main()
