#!/usr/bin/env python3
"""A neutron powder pattern of a nuclear phase and its magnetic partner.

The structural phase (Mn at the origin, O at the body centre of an
orthorhombic P1 cell) and the magnetic phase (the Mn moments, propagation
vector k = (0, 0, 1/2), moments alternating along c) are summed by brute
force over every scattering vector Q in the range, each with its own
weight one:
    y(2theta) = b0 + S sum_Q L(theta_Q) |F(Q)|^2 pV(2theta - 2theta_Q)
with L = 1 / (2 sin^2 theta cos theta), the pseudo-Voigt of FWHM
H^2 = U tan^2 theta + V tan theta + W and mixing eta, normalised in degrees
and cut at Wdt H on either side of the peak.  The magnetic |F|^2 is that of
the supercell sum of make_magnetic_reference.py (|M_perp|^2 per
conventional cell, with 0.2696 <j0> exp(-B s^2)).  Counts get Poisson noise
of a fixed seed.

Writes, beside the console tests:
  magph_pattern.dat        the noisy pattern (header line, start step end,
                           counts ten to a line);
  magph_reference.txt      per magnetic line (d, sum of |M_perp|^2 over the
                           Q of that d) and the magnetic Bragg R-factor of
                           the generating model against the noisy counts;
  magdom_pattern.dat       the same phases with two magnetic domains, the
                           moments as they are (population 0.7) and with
                           their a and b components exchanged (0.3).

Run:  /usr/bin/python3 tools/structure_factors/make_magnetic_pattern.py
"""
import math
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(__file__))
from make_magnetic_reference import case_result  # noqa: E402

HERE = os.path.join(os.path.dirname(__file__), "..", "..", "refinement", "console", "tests", "data")

# The generating model.
CELL = (4.2, 4.6, 5.1)
SCALE = 30.0
BACK = 100.0
LAMBDA = 2.4
U, V, W, ETA, WDT = 0.1, -0.1, 0.1, 0.3, 8.0
START, STEP, END = 10.0, 0.05, 120.0
B_MN, B_O = -0.373, 0.5803          # coherent lengths, 1e-12 cm
BISO_MN, BISO_O = 0.3, 0.5
MOMENT = [3.0, 0.0, 1.0]            # along the axes, Bohr magnetons
MMN2 = [0.422, 17.684, 0.5948, 6.005, 0.0043, -0.609, -0.0219]  # the engine's <j0> of Mn2+
SEED = 20261227


SWAP_AB = [0, 1, 0, 1, 0, 0, 0, 0, 1]
DOMAINS = [(None, 0.7), (SWAP_AB, 0.3)]


def magnetic_case(domain=None):
    ident = {"R": [1, 0, 0, 0, 1, 0, 0, 0, 1], "t": [0, 0, 0], "M": [[1, 0, 0, 0, 1, 0, 0, 0, 1]],
             "phase": [0.0]}
    mn = {"x": [0.0, 0.0, 0.0], "biso": BISO_MN, "occ": 1.0, "R": MOMENT, "I": [0, 0, 0],
          "magph": 0.0, "j0": MMN2}
    case = {"cell": [*CELL, 90, 90, 90], "jbt": 1, "icent": 1, "kvecs": [[0, 0, 0.5]],
            "equiv": [1], "ops": [ident], "atoms": [mn]}
    if domain is not None:
        case.update(domain=domain, kind="N")
    return case


def scattering_vectors(shift):
    """Every Q = H + shift with a Bragg angle, and its d-spacing."""
    qmax = 2.0 / LAMBDA
    n = [int(qmax * a) + 2 for a in CELL]
    out = []
    for h in range(-n[0], n[0] + 1):
        for k in range(-n[1], n[1] + 1):
            for l in range(-n[2], n[2] + 1):
                q = np.array([h, k, l], float) + shift
                inv_d2 = sum((q[i] / CELL[i]) ** 2 for i in range(3))
                if inv_d2 == 0.0 or 0.25 * LAMBDA * LAMBDA * inv_d2 >= 1.0:
                    continue
                out.append(([h, k, l], 1.0 / math.sqrt(inv_d2)))
    return out


def peak(d):
    sin_t = LAMBDA / (2.0 * d)
    theta = math.asin(sin_t)
    tan_t = math.tan(theta)
    H = math.sqrt(W + (V + U * tan_t) * tan_t)
    lorentz = 1.0 / (2.0 * sin_t * sin_t * math.cos(theta))
    return 2.0 * math.degrees(theta), H, lorentz


def profile(x, x0, H):
    t = (x - x0) / H
    g = 2.0 * math.sqrt(math.log(2.0) / math.pi) / H * np.exp(-4.0 * math.log(2.0) * t * t)
    lo = 2.0 / (math.pi * H) / (1.0 + 4.0 * t * t)
    return np.where(np.abs(x - x0) <= WDT * H, ETA * lo + (1.0 - ETA) * g, 0.0)


def simulate(domains):
    """The lines of both phases and the noisy pattern; the magnetic share is
    the populations' sum over the domains."""
    x = START + STEP * np.arange(int(round((END - START) / STEP)) + 1)
    # Structural reflections.
    nuclear = []
    for hkl, d in scattering_vectors(np.zeros(3)):
        s2 = 0.25 / (d * d)
        F = (B_MN * math.exp(-BISO_MN * s2)
             + B_O * math.exp(-BISO_O * s2) * math.cos(math.pi * sum(hkl)))
        nuclear.append((d, F * F))
    # Magnetic satellites: the supercell sum of every Q = H + k.
    magnetic = []
    for hkl, d in scattering_vectors(np.array([0.0, 0.0, 0.5])):
        perp2 = sum(pop * case_result(magnetic_case(D), {"hkl": hkl, "kvec": 1})[0]
                    for D, pop in domains)
        magnetic.append((d, perp2))
    y_nuc = np.zeros_like(x)
    y_mag = np.zeros_like(x)
    mag_peaks = []
    for lines, y in ((nuclear, y_nuc), (magnetic, y_mag)):
        for d, f2 in lines:
            tt, H, lor = peak(d)
            omega = profile(x, tt, H)
            y += SCALE * lor * f2 * omega
            if lines is magnetic:
                mag_peaks.append((d, f2, SCALE * lor * f2, omega))
    y_calc = BACK + y_nuc + y_mag
    rng = np.random.default_rng(SEED)
    counts = rng.poisson(y_calc)
    return magnetic, mag_peaks, y_calc, counts


def write_pattern(name, counts):
    with open(os.path.join(HERE, name), "w") as f:
        f.write("Simulated neutron pattern: a nuclear phase and its magnetic partner\n")
        f.write(f"{START:.4f} {STEP:.4f} {END:.4f}\n")
        for i in range(0, len(counts), 10):
            f.write(" ".join(str(c) for c in counts[i:i + 10]) + "\n")


def main():
    magnetic, mag_peaks, y_calc, counts = simulate([(None, 1.0)])
    write_pattern("magph_pattern.dat", counts)
    # The magnetic Bragg R-factor of the generating model: the observed
    # share of each reflection is its profile times (y_obs - b) / (y_calc - b)
    # at the generating values.
    # (Where the calculated net count is below 1e-6 of the highest count
    # the share is the calculated one.)
    yc = y_calc - BACK
    small = np.abs(yc) < 1e-6 * counts.max()
    net = np.where(small, 1.0, (counts - BACK) / np.where(small, 1.0, yc))
    sum_obs = sum_diff = 0.0
    for d, f2, ic, omega in mag_peaks:
        w = float(np.sum(STEP * omega))
        a = float(np.sum(STEP * omega * net))
        iobs, icalc = max(1e-8, ic * a), ic * w
        sum_obs += iobs
        sum_diff += abs(iobs - icalc)
    # The lines: Q of the same d summed.
    by_d = {}
    for d, f2 in magnetic:
        key = round(d, 5)
        by_d[key] = by_d.get(key, 0.0) + f2
    with open(os.path.join(HERE, "magph_reference.txt"), "w") as f:
        f.write("# Made by tools/structure_factors/make_magnetic_pattern.py\n")
        f.write(f"magnetic_r {100.0 * sum_diff / sum_obs:.6f}\n")
        for d in sorted(by_d, reverse=True):
            f.write(f"line {d:.5f} {by_d[d]:.6e}\n")
    write_pattern("magdom_pattern.dat", simulate(DOMAINS)[3])


if __name__ == "__main__":
    main()
