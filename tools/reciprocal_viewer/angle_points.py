#!/usr/bin/python3
"""Reference measured vectors of the reciprocal-space viewer, from numpy.

A forward model of the diffractometer: for a crystal of known orientation
(UB) each reflection h_c = UB.hkl is turned by the sample circles into the
laboratory, the sample rotation omega is chosen so that the reflection lies
on the Ewald sphere, and the detector angles (and for an area detector the
spot's x, z on a flat detector at distance D) are read off the scattered
beam.  The viewer must recover h_c from the angle record alone.

Laboratory frame: z vertical, the beam along +y; Rz, Ry, Rx right-handed.
Geometries: 0 bisecting (omega, chi, phi), 1 four-circle single detector
(2theta, omega, chi, phi), 2 four-circle area detector (gamma, omega, chi,
phi, x, z), 3 normal beam single detector (gamma, nu, omega), 4 normal beam
area detector (gamma, nu, omega, x, z); nu is the detector's elevation out of
the equatorial plane: k_f = Rz(gamma).Rx(nu).(0, 1, 0).

Output lines: "geometry code lambda D", then "record v1 ... v7 hx hy hz"
with the seven record values (zero where the geometry has none).

    /usr/bin/python3 tools/reciprocal_viewer/angle_points.py \
        > reciprocal_viewer/oculane/tests/data/angle_points.txt
"""
import math

import numpy as np

RNG = np.random.default_rng(71)
LAMBDA = 0.8
DISTANCE = 120.0


def rz(a):
    c, s = math.cos(math.radians(a)), math.sin(math.radians(a))
    return np.array([[c, -s, 0.0], [s, c, 0.0], [0.0, 0.0, 1.0]])


def ry(a):
    c, s = math.cos(math.radians(a)), math.sin(math.radians(a))
    return np.array([[c, 0.0, s], [0.0, 1.0, 0.0], [-s, 0.0, c]])


def rx(a):
    c, s = math.cos(math.radians(a)), math.sin(math.radians(a))
    return np.array([[1.0, 0.0, 0.0], [0.0, c, -s], [0.0, s, c]])


def ub_matrix():
    a, b, c, be = 5.2, 6.7, 8.1, 101.0
    cb, sb = math.cos(math.radians(be)), math.sin(math.radians(be))
    direct = np.array([[a, 0.0, c * cb], [0.0, b, 0.0], [0.0, 0.0, c * sb]])
    recip = np.linalg.inv(direct).T
    q, _ = np.linalg.qr(RNG.normal(size=(3, 3)))
    if np.linalg.det(q) < 0:
        q[:, 0] = -q[:, 0]
    return q @ recip


def ewald_omega(w):
    """omega putting Rz(omega).w on the Ewald sphere, or None."""
    r = math.hypot(w[0], w[1])
    need = -LAMBDA * float(w @ w) / 2.0
    if r == 0.0 or abs(need) > r:
        return None
    delta = math.degrees(math.atan2(w[0], w[1]))
    return delta + math.degrees(math.acos(need / r))


def scattered(u):
    return np.array([0.0, 1.0, 0.0]) + LAMBDA * u


def flat_spot(f0):
    return f0[0] * DISTANCE / f0[1], f0[2] * DISTANCE / f0[1]


def record(code, h):
    if code == 0:
        phi = math.degrees(math.atan2(-h[1], h[0])) + 180.0
        v = rz(phi) @ h
        chi = math.degrees(math.atan2(-v[2], math.hypot(v[0], v[1])))
        theta = math.degrees(math.asin(LAMBDA * np.linalg.norm(h) / 2.0))
        return [0, 0, theta, chi, phi, 0, 0]
    if code in (1, 2):
        phi = RNG.uniform(-180, 180)
        v = rz(phi) @ h
        chi = math.degrees(math.atan2(v[2], v[0])) if code == 1 else RNG.uniform(-60, 60)
        w = ry(chi) @ v
        omega = ewald_omega(w)
        if omega is None:
            return None
        kf = scattered(rz(omega) @ w)
        gamma = math.degrees(math.atan2(-kf[0], kf[1]))
        if code == 1:
            return [gamma, 0, omega, chi, phi, 0, 0]
        arm = gamma + RNG.uniform(-5, 5)
        f0 = rz(arm).T @ kf
        x, z = flat_spot(f0)
        return [arm, 0, omega, chi, phi, x, z]
    omega = ewald_omega(h)
    if omega is None:
        return None
    kf = scattered(rz(omega) @ h)
    nu = math.degrees(math.asin(kf[2]))
    gamma = math.degrees(math.atan2(-kf[0], kf[1]))
    if code == 3:
        return [gamma, nu, omega, 0, 0, 0, 0]
    arm, lift = gamma + RNG.uniform(-5, 5), nu + RNG.uniform(-5, 5)
    f0 = rx(lift).T @ rz(arm).T @ kf
    x, z = flat_spot(f0)
    return [arm, lift, omega, 0, 0, x, z]


def main():
    ub = ub_matrix()
    indices = [(1, 0, 0), (0, 2, 1), (-1, 1, 2), (2, -1, 0), (1, 1, -3), (-2, 0, 2), (0, -3, 1)]
    for code in range(5):
        print(f"geometry {code} {LAMBDA:.6f} {DISTANCE:.6f}")
        for hkl in indices:
            h = ub @ np.array(hkl, dtype=float)
            rec = record(code, h)
            if rec is None:
                continue
            print("record " + " ".join(f"{v:.6f}" for v in rec) + " " +
                  " ".join(f"{v:.7f}" for v in h))


if __name__ == "__main__":
    main()
