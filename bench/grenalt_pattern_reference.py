#!/usr/bin/python3
"""Times cctbx's neutron structure factors of a supercell's atoms plus a
numpy sum of the same pseudo-Voigt peaks, for bench_grenalt.

Usage: grenalt_pattern_reference.py JOB OUTPUT
JOB: "cell a b c alpha beta gamma", "grid tmin step tmax lambda U V W X Ls Gs",
"b ELEMENT LENGTH" lines (Fermi lengths), then "atom EL x y z B" lines and
"refl h k l m" lines (the reflection list of the run).
Writes "SECONDS COUNT SUM CPU_SECONDS": the time of one structure-factor
pass and one peak sum, the reflection count and the sum of the pattern.
"""
import math
import sys
import time

import numpy as np
from cctbx import crystal, miller, xray
from cctbx.array_family import flex
from cctbx.eltbx import xray_scattering as xs_tables


def main():
    job, output = sys.argv[1], sys.argv[2]
    atoms, refl, blen = [], [], {}
    for line in open(job):
        w = line.split()
        if w[0] == "cell":
            cell = tuple(float(v) for v in w[1:])
        elif w[0] == "grid":
            tmin, step, tmax, lam, U, V, W, X, Ls, Gs = (float(v) for v in w[1:])
        elif w[0] == "b":
            blen[w[1]] = float(w[2])
        elif w[0] == "atom":
            atoms.append((w[1], float(w[2]), float(w[3]), float(w[4]), float(w[5])))
        elif w[0] == "refl":
            refl.append(tuple(int(v) for v in w[1:5]))
    cs = crystal.symmetry(unit_cell=cell, space_group_symbol="P 1")
    sc = flex.xray_scatterer()
    for el, x, y, z, b in atoms:
        sc.append(xray.scatterer(label=el, site=(x, y, z), b=b, scattering_type=el))
    st = xray.structure(crystal_symmetry=cs, scatterers=sc)
    st.scattering_type_registry(custom_dict={el: xs_tables.gaussian(v) for el, v in blen.items()})
    hkl = flex.miller_index([r[:3] for r in refl])
    mult = np.array([r[3] for r in refl], dtype=float)
    ms = miller.set(cs, hkl, anomalous_flag=False)
    c0, w0 = time.process_time(), time.perf_counter()
    f = ms.structure_factors_from_scatterers(st, algorithm="direct").f_calc()
    f2 = np.abs(np.array(f.data())) ** 2
    d = np.array(ms.d_spacings().data())
    sn = lam / (2 * d)
    cs_ = np.sqrt(np.abs(1 - sn * sn))
    tn = sn / cs_
    tth = 2 * np.degrees(np.arcsin(sn))
    g = lam * 57.29577951308232 / Gs
    l = lam * 57.29577951308232 / Ls
    hg = np.sqrt(g * g / cs_ ** 2 + W + (U * tn + V) * tn)
    hl = l / cs_ + X * tn
    H = (hg ** 5 + 2.69269 * hg ** 4 * hl + 2.42843 * hg ** 3 * hl ** 2 + 4.47163 * hg ** 2 * hl ** 3
         + 0.07842 * hg * hl ** 4 + hl ** 5) ** 0.2
    q = hl / H
    eta = np.maximum(1.36603 * q - 0.47719 * q * q + 0.11116 * q ** 3, 1e-6)
    k = np.floor(10 * eta + 0.5)
    fr = np.where(k <= 2, 25.0, np.where(k <= 5, 45.0, np.where(k <= 7, 60.0, 90.0)))
    inten = mult / cs.unit_cell().volume() * f2 * 0.5 / (cs_ * sn * sn)
    n = int((tmax - tmin) / step + 1.02)
    x = tmin + step * np.arange(n)
    y = np.zeros(n)
    for i in range(len(tth)):
        i1 = max(int(np.searchsorted(x, tth[i] - fr[i] * H[i])) - 1, 0)
        i2 = min(int(np.searchsorted(x, tth[i] + fr[i] * H[i])), n)
        dx = x[i1:i2] - tth[i]
        u = dx * dx / (H[i] * H[i])
        G = 0.93943727 / H[i] * np.exp(-2.7725887 * u)
        L = 0.63661975 / H[i] / (1 + 4 * u)
        y[i1:i2] += inten[i] * ((1 - eta[i]) * G + eta[i] * L)
    seconds, cpu = time.perf_counter() - w0, time.process_time() - c0
    with open(output, "w") as out:
        out.write(f"{seconds} {len(refl)} {y.sum()} {cpu}\n")


if __name__ == "__main__":
    main()
