#!/usr/bin/python3
"""Reference ratios of |F|^2 for the bundled NaCl example (F m -3 m,
a = 5.6442 A, Na at 0 0 0 with B = 0.64, Cl at 1/2 1/2 1/2 with B = 0.82,
Cu K-alpha) when the control file supplies the scattering factor, or the
neutron scattering length, of Na.

For every reflection up to 2theta = 110 degrees (lambda 1.54056 A), with
s = sin(theta)/lambda = 1/(2d),
  F = f_Na(s) exp(-B_Na s^2) +/- f_Cl(s) exp(-B_Cl s^2)
(+ when h, k, l are all even, - when all odd; the common factor 4 and the
occupancies cancel in the ratios).  f_Cl, and f_Na of the run without
supplied factors, are the four-Gaussian coefficients of our X-ray table
with f', f'' of the anomalous table's Cu column (both read from
library/scattering_tables).  The supplied Na factors, each with
f' = 0.5 and f'' = 0.3:
  table        linear interpolation of (x, f) = (0, 20), (500, 15),
               (2000, 12), x = 2000 s (end values beyond the last point)
  coefficients a = (6, 4, 0, 0), b = (2, 10, 0, 0), c = 1
For neutrons f is the Fermi length of our element table, and the
supplied length of Na is 0.5 (10^-12 cm).

Writes refinement/engine/run_setup/tests/data/additional_scattering_reference.txt:
  refl H K L RATIO_TABLE RATIO_COEFFICIENTS RATIO_NEUTRON
each ratio |F_supplied|^2 / |F_internal|^2.
Run: /usr/bin/python3 tools/run_setup/make_additional_scattering_reference.py
"""
import math
import os
import re

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.join(HERE, "..", "..")
TABLES = os.path.join(TOP, "library", "scattering_tables")
OUT = os.path.join(TOP, "refinement", "engine", "run_setup", "tests", "data",
                   "additional_scattering_reference.txt")

A = 5.6442
LAMBDA = 1.54056
TWO_THETA_MAX = 110.0
B_NA, B_CL = 0.64, 0.82
CU_COLUMN = 2  # 0-based: Cr, Fe, Cu, Mo, Ag


def numbers(text):
    return [float(v) for v in re.findall(r"-?\d+(?:\.\d*)?(?:[eE]-?\d+)?", text)]


def xray_row(label):
    with open(os.path.join(TABLES, "orbx_element_data_xray.inc")) as f:
        for line in f:
            if line.startswith('{"%-4s"' % label):
                v = numbers(line[len('{"%-4s",' % label):])
                return v[1:5], v[5:9], v[9]
    raise KeyError(label)


def anomalous(label):
    with open(os.path.join(TABLES, "orbx_element_data_anomalous.inc")) as f:
        for line in f:
            if line.startswith('{"%s",' % label):
                v = numbers(line[len('{"%s",' % label):])
                return v[CU_COLUMN] + 1j * v[5 + CU_COLUMN]
    raise KeyError(label)


def fermi_length(symbol):
    with open(os.path.join(TABLES, "orbx_element_data_elements.inc")) as f:
        for line in f:
            if line.startswith('{"%s",' % symbol):
                # the number after the two braced arrays
                return numbers(line.split("},")[2])[0]
    raise KeyError(symbol)


def gaussians(a, b, c, s):
    return c + sum(ai * np.exp(-bi * s * s) for ai, bi in zip(a, b))


def main():
    s_max = math.sin(math.radians(TWO_THETA_MAX / 2)) / LAMBDA
    hkl = [(h, k, l) for h in range(12) for k in range(h + 1) for l in range(k + 1)
           if (h % 2 == k % 2 == l % 2) and (h, k, l) != (0, 0, 0)
           and math.sqrt(h * h + k * k + l * l) / (2 * A) <= s_max]
    hkl.sort(key=lambda t: t[0] ** 2 + t[1] ** 2 + t[2] ** 2)
    h = np.array(hkl, dtype=float)
    s = np.sqrt((h ** 2).sum(axis=1)) / (2 * A)
    f_na = gaussians(*xray_row("na"), s) + anomalous("na")
    f_cl = gaussians(*xray_row("cl"), s) + anomalous("cl")
    supplied = 0.5 + 0.3j
    f_table = np.interp(2000 * s, [0, 500, 2000], [20, 15, 12]) + supplied
    f_coefficients = gaussians([6, 4, 0, 0], [2, 10, 0, 0], 1, s) + supplied
    sign = np.where(h[:, 0] % 2 == 0, 1.0, -1.0)
    t_na, t_cl = np.exp(-B_NA * s * s), np.exp(-B_CL * s * s)

    def f2(f):
        return np.abs(f * t_na + sign * f_cl * t_cl) ** 2

    internal = f2(f_na)
    b_cl = fermi_length("CL")

    def neutron_f2(b_na):
        return (b_na * t_na + sign * b_cl * t_cl) ** 2

    neutron = neutron_f2(0.5) / neutron_f2(fermi_length("NA"))
    with open(OUT, "w") as out:
        for (hh, kk, ll), rt, rc, rn in zip(hkl, f2(f_table) / internal,
                                            f2(f_coefficients) / internal, neutron):
            out.write("refl %d %d %d %.6f %.6f %.6f\n" % (hh, kk, ll, rt, rc, rn))


if __name__ == "__main__":
    main()
