#!/usr/bin/python3
"""Reference values of four-circle geometry, computed with numpy alone.

Frame: laboratory y along the beam, z up, x = y x z; the phi-axis vector z1 of
a reflection lies in the laboratory at Om(omega).Chi(chi).Phi(phi).z1, with
Phi(a) = [[c, s, 0], [-s, c, 0], [0, 0, 1]] and Chi(a) = [[c, 0, s], [0, 1, 0],
[-s, 0, c]].  Reciprocal vectors without 2 pi.

B is built from the metric tensors (Busing and Levy, 1967, eq. 3); UB from two
reflections measured in the horizontal plane (chi = phi = 0) by the triads of
Busing and Levy (eqs. 23-27); the bisecting angles of mode 1 from the
direction of z1, those of mode 2 by turning chi past 90.

Writes library/raw_data/tests/data/four_circle_reference.txt:
  cell a b c alpha beta gamma
  recip a* b* c* alpha* beta* gamma* (gemmi's reciprocal cell)
  lambda L
  B (3 rows)
  pair h1(3) h2(3) omega
  UB (3 rows)
  n N, then N lines: h k l z1x z1y z1z two_theta chi1 phi1 chi2 phi2
"""
import os
import gemmi
import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "library", "raw_data", "tests", "data",
                   "four_circle_reference.txt")


def b_matrix(a, b, c, al, be, ga):
    al, be, ga = np.radians([al, be, ga])
    g = np.array([[a * a, a * b * np.cos(ga), a * c * np.cos(be)],
                  [a * b * np.cos(ga), b * b, b * c * np.cos(al)],
                  [a * c * np.cos(be), b * c * np.cos(al), c * c]])
    gr = np.linalg.inv(g)
    ra, rb, rc = np.sqrt(np.diag(gr))
    ral = np.arccos(gr[1, 2] / (rb * rc))
    rbe = np.arccos(gr[0, 2] / (ra * rc))
    rga = np.arccos(gr[0, 1] / (ra * rb))
    B = np.array([[ra, rb * np.cos(rga), rc * np.cos(rbe)],
                  [0.0, rb * np.sin(rga), -rc * np.sin(rbe) * np.cos(al)],
                  [0.0, 0.0, 1.0 / c]])
    # Busing-Levy B reproduces the reciprocal metric.
    assert np.allclose(B.T @ B, gr)
    return B, gr


def rot_z_plus(w):
    """Turn by +w about z (the transpose of the Phi form)."""
    c, s = np.cos(np.radians(w)), np.sin(np.radians(w))
    return np.array([[c, -s, 0], [s, c, 0], [0, 0, 1.0]])


def triad(v1, v2):
    t1 = v1 / np.linalg.norm(v1)
    t3 = np.cross(v1, v2)
    t3 /= np.linalg.norm(t3)
    t2 = np.cross(t3, t1)
    return np.column_stack([t1, t2, t3])


def ub_two(lam, B, gr, h1, h2, omega):
    q1, q2 = np.sqrt(h1 @ gr @ h1), np.sqrt(h2 @ gr @ h2)
    t1, t2 = np.degrees(np.arcsin(0.5 * lam * q1)), np.degrees(np.arcsin(0.5 * lam * q2))
    a12 = np.degrees(np.arccos(h1 @ gr @ h2 / (q1 * q2)))

    def lab(q, th, w):
        return q * rot_z_plus(w) @ np.array([np.cos(np.radians(th)), -np.sin(np.radians(th)), 0])

    l2 = lab(q2, t2, omega)
    l1 = lab(q1, t1, omega + a12 + t1 - t2)
    U = triad(l1, l2) @ triad(B @ h1, B @ h2).T
    return U @ B


def phi_m(a):
    c, s = np.cos(np.radians(a)), np.sin(np.radians(a))
    return np.array([[c, s, 0], [-s, c, 0], [0, 0, 1.0]])


def chi_m(a):
    c, s = np.cos(np.radians(a)), np.sin(np.radians(a))
    return np.array([[c, 0, s], [0, 1.0, 0], [-s, 0, c]])


def lab_vector(lam, gamma, nu):
    g, n = np.radians(gamma), np.radians(nu)
    return np.array([np.sin(g) * np.cos(n), np.cos(g) * np.cos(n) - 1, np.sin(n)]) / lam


def wrap(x):
    return (x + 180.0) % 360.0 - 180.0


def main():
    rng = np.random.default_rng(20261227)
    cases = [((7.1, 9.3, 11.2, 90.0, 104.5, 90.0), 0.8, (1, 0, 0), (0, 1, 1), 12.5),
             ((5.3, 6.7, 8.9, 82.0, 97.0, 105.0), 0.71, (1, 1, 0), (0, 1, 2), -20.0)]
    lines = []
    for cell, lam, h1, h2, omega in cases:
        B, gr = b_matrix(*cell)
        UB = ub_two(lam, B, gr, np.array(h1, float), np.array(h2, float), omega)
        lines.append("cell " + " ".join(f"{v:.6f}" for v in cell))
        r = gemmi.UnitCell(*cell).reciprocal()
        lines.append("recip " + " ".join(f"{v:.10e}" for v in (r.a, r.b, r.c, r.alpha, r.beta,
                                                                 r.gamma)))
        lines.append(f"lambda {lam:.6f}")
        lines += [" ".join(f"{v:.10e}" for v in row) for row in B]
        lines.append("pair " + " ".join(str(v) for v in h1 + h2) + f" {omega:.6f}")
        lines += [" ".join(f"{v:.10e}" for v in row) for row in UB]
        rows = []
        while len(rows) < 200:
            h = rng.integers(-6, 7, size=3)
            if not h.any():
                continue
            z = UB @ h
            q = np.linalg.norm(z)
            s = 0.5 * lam * q
            if s >= 0.98:
                continue
            th = np.degrees(np.arcsin(s))
            chi1 = np.degrees(np.arcsin(z[2] / q))
            phi1 = np.degrees(np.arctan2(z[1], z[0]))
            # Forward model: the bisecting setting puts z1 on the scattering vector.
            hl = phi_m(th) @ chi_m(chi1) @ phi_m(phi1) @ z
            assert np.allclose(hl, lab_vector(lam, 2 * th, 0.0), atol=1e-10)
            chi2, phi2 = 180.0 - chi1, wrap(phi1 + 180.0)
            hl2 = phi_m(th) @ chi_m(chi2) @ phi_m(phi2) @ z
            assert np.allclose(hl2, lab_vector(lam, 2 * th, 0.0), atol=1e-10)
            rows.append(" ".join(str(int(v)) for v in h) + " " +
                        " ".join(f"{v:.10e}" for v in z) + " " +
                        " ".join(f"{v:.8f}" for v in (2 * th, chi1, phi1, chi2, phi2)))
        lines.append(f"n {len(rows)}")
        lines += rows
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()


# ---------------------------------------------------------------------------
# Scattering vectors of the pixels of single-crystal frames
# ---------------------------------------------------------------------------
# Window: 32 x 32 pixels, 2.0 mm horizontal and 1.8 mm vertical steps at
# 488 mm, offsets (x, y, z) = (1.5, -2.0, 3.0) from the instrument; the
# current orientation's wavelength 1.1 A.  Kinds: 1 cylinder about a
# horizontal axis, 2 flat, 3 cylinder about the vertical axis.
WINDOW = dict(distance=488.0, h_step=2.0, v_step=1.8, n=32, offsets=(1.5, -2.0, 3.0))
SCAN_WAVE = 1.1
DETECTOR_OUT = os.path.join(HERE, "..", "..", "library", "raw_data", "tests", "data",
                            "four_circle_detector_reference.txt")


def pixel_angles(kind, col, row, gamma_det):
    w = WINDOW
    xo, yo, zo = w["offsets"]
    c = 0.5 * (w["n"] - 1)
    x = xo + (c - col) * w["h_step"]
    if kind == 1:
        a = (c - row) * w["v_step"] / w["distance"]
        y = w["distance"] * np.cos(a) + yo
        z = w["distance"] * np.sin(a) + zo
    else:
        y = w["distance"] + yo
        z = zo - (c - row) * w["v_step"] if kind == 2 else zo + (c - row) * w["v_step"]
    if kind == 3:
        return gamma_det + np.degrees(x / y), np.degrees(np.arctan2(z, y))
    return gamma_det + np.degrees(np.arctan2(x, y)), np.degrees(np.arctan2(z, np.hypot(x, y)))


def qm8_numor(name):
    """Angles and frame angles of a committed QM8 scan (<name>.num)."""
    path = os.path.join(os.path.dirname(DETECTOR_OUT), name + ".expected")
    values = {}
    for line in open(path):
        if ":" in line and "|" not in line:
            k, v = line.split(":", 1)
            values[k.strip()] = [float(t) for t in v.split()]
    n_frames = int(values["n_frames"][0])
    fp = np.array(values["frame_params"]).reshape(-1, n_frames)
    angles = values["angles"][:4]
    return angles, [list(fp[3:, f]) for f in range(n_frames)]


def scan_numors():
    for scan, name in (("omega", "qm8"), ("phi", "qm8_phi"), ("q-scan", "qm8_qscan")):
        angles, frames = qm8_numor(name)
        yield scan, angles, frames


def scan_vector(scan, angles, frame_angles, kind, row, col):
    phi, chi, omega, gamma_det = angles
    if scan == "omega":
        omega = frame_angles[0]
    elif scan == "phi":
        phi = frame_angles[0]
    elif scan == "q-scan":
        gamma_det, omega, chi, phi = frame_angles
    gamma, nu = pixel_angles(kind, col, row, gamma_det)
    h = lab_vector(SCAN_WAVE, gamma, nu)
    return (phi_m(omega) @ chi_m(chi) @ phi_m(phi)).T @ h


def detector_main():
    lines = []
    for scan, angles, frames in scan_numors():
        lines.append(f"numor {scan} " + " ".join(f"{a:.6f}" for a in angles) + f" {len(frames)}")
        for fa in frames:
            lines.append("frame " + " ".join(f"{a:.6f}" for a in fa))
        for kind in (1, 2, 3):
            for frame in (1, len(frames)):
                for row in range(32):
                    for col in range(32):
                        if kind != 2 and (row % 5 or col % 5):
                            continue
                        z = scan_vector(scan, angles, frames[frame - 1], kind, row, col)
                        lines.append(f"{kind} {frame} {row} {col} " +
                                     " ".join(f"{v:.9e}" for v in z))
    with open(DETECTOR_OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    detector_main()
