#!/usr/bin/python3
"""Simulated Laue (neutron, wavelength band) data sets for whole refinement runs.

A P 21 21 21 structure (Fe, O, C with isotropic displacements) gets its
squared structure factors from cctbx (neutron scattering lengths Fe 0.945,
O 0.5803, C 0.6646 as constant form factors).  Every unique reflection with
0.08 <= sin(theta)/lambda <= 0.55 is observed once or twice, each time as a
random symmetry equivalent (or its Friedel mate) at a random wavelength of
the band 0.85 .. 1.95 A (sin(theta) below 0.9) and a random detector angle
beta of 0 .. 35 degrees.  In numpy each observation is

  I = scale * L * y * Phi * E * F^2

with L = 1/sin^2(theta) = 4 (d/lambda)^2, the extinction of model 1
y = (1 + Ext1 0.001 F^2 lambda^3 / sin 2theta)^(-1/2), and, with the
reduced wavelength x = 2 (lambda - m)/(lambda_max - lambda_min) (m the mid
band) and x0 its value at lambda_norm:
  case "cheb":  Phi = exp(-sum f_n (T_n(x) - T_n(x0))), E = 1 + sum e_n
                (T_n(x) - T_n(x0)) / cos(beta) (Chebyshev polynomials T_n);
  case "table": Phi linear between the points of a tabulated spectrum
                (written as the spectrum file), E = 1/cos(beta);
  case "twin":  the form of twinned data, which has no Lorentz factor,
                spectrum or efficiency: I = scale t1 y F^2, each observation
                of the first domain (fraction t1 = 0.7), y at its own
                wavelength;
and Gaussian noise of a fixed seed, sigma = sqrt(4 + (0.02 I)^2).  The
"table" file carries the phase column (1).

Run from the source root: tools/observed_data/make_laue_run.py
Writes refinement/console/tests/data/laue/:
  <case>.int          the reflection file (title line, then the reflections)
  flux.his            the tabulated spectrum of case "table"
  <case>_factors.txt  (cheb, table) per observation in file order: lambda Phi E y (numpy)
  <case>_histogram.txt  (cheb, table) the 100 counts of the observed wavelengths on the grid
                      lambda_min + (i - 1)(lambda_max - lambda_min)/99, an
                      observation in interval j when grid(j) < lambda <=
                      grid(j + 1) (first and last open to the ends)
  cheb_ical.txt       per observation of case "cheb" in file order: h k l I
                      (I without noise)
  cheb_fourier5.txt   per observation of case "cheb" in file order, the Fourier
                      record of layout 5 at the generating values: h k l |Fc|
                      phase(deg) |Fo| sigma(|Fo|) sin(theta)/lambda, with
                      |Fc| and the phase of the observed indices by cctbx,
                      |Fo| = sqrt(Fo/(scale C)) (C = L y Phi E from the file's
                      d and lambda), sigma(|Fo|) = sigma/(2 sqrt(Fo scale C))
                      (sqrt(sigma/(scale C)) for Fo = 0, at least 0.001 |Fo|)
  truth.txt           case NAME N_OBSERVATIONS, then value NAME VALUE lines
"""
import math
import os

import numpy as np
from cctbx import crystal, miller, xray
from cctbx.array_family import flex
from cctbx.eltbx import xray_scattering

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "refinement", "console", "tests", "data", "laue")

CELL = (5.2, 6.1, 7.3, 90, 90, 90)
GROUP = "P 21 21 21"
B_LEN = {"Fe": 0.945, "O": 0.5803, "C": 0.6646}
ATOMS = [("Fe1", "Fe", (0.1234, 0.2311, 0.3412), 0.5),
         ("O1", "O", (0.4321, 0.1111, 0.2222), 0.8),
         ("C1", "C", (0.7000, 0.3300, 0.0500), 1.1)]
LAMBDA_MIN, LAMBDA_MAX, LAMBDA_NORM = 0.8, 2.0, 1.4
SCALE, EXT1 = 50.0, 1.5
TWIN_FRACTION = 0.7
FLUX = [0.35, -0.15, 0.08]
EFF = [0.06, -0.04]
S_MIN, S_MAX = 0.08, 0.55


def structure():
    cs = crystal.symmetry(unit_cell=CELL, space_group_symbol=GROUP)
    scatterers = flex.xray_scatterer()
    for label, typ, site, b in ATOMS:
        scatterers.append(xray.scatterer(label=label, site=site, b=b, scattering_type=typ))
    xs = xray.structure(crystal_symmetry=cs, scatterers=scatterers)
    xs.scattering_type_registry(
        custom_dict={t: xray_scattering.gaussian(b) for t, b in B_LEN.items()})
    return xs


def cheb(n, x):
    return np.polynomial.chebyshev.chebval(x, [0] * n + [1])


def reduced(lam):
    return 2.0 * (lam - 0.5 * (LAMBDA_MIN + LAMBDA_MAX)) / (LAMBDA_MAX - LAMBDA_MIN)


def cheb_flux(lam):
    x, x0 = reduced(lam), reduced(LAMBDA_NORM)
    return math.exp(-sum(f * (cheb(n + 1, x) - cheb(n + 1, x0)) for n, f in enumerate(FLUX)))


def cheb_eff(lam, beta):
    x, x0 = reduced(lam), reduced(LAMBDA_NORM)
    s = sum(e * (cheb(n + 1, x) - cheb(n + 1, x0)) for n, e in enumerate(EFF))
    return 1.0 + s / math.cos(math.radians(beta))


# The tabulated spectrum: 25 points of a smooth curve over the band.
TABLE_L = np.linspace(LAMBDA_MIN, LAMBDA_MAX, 25)
TABLE_F = np.round(1.0 + 0.6 * np.exp(-((TABLE_L - 1.2) / 0.4) ** 2), 5)


def table_flux(lam):
    return float(np.interp(lam, TABLE_L, TABLE_F))


def extinction(f2, lam, stl):
    sin_2t = math.sin(2.0 * math.asin(stl * lam))
    return (1.0 + EXT1 * 0.001 * f2 * lam ** 3 / sin_2t) ** -0.5


def histogram(lams):
    step = (LAMBDA_MAX - LAMBDA_MIN) / 99.0
    grid = LAMBDA_MIN + step * np.arange(100, dtype=np.float32)
    j = np.searchsorted(grid, np.asarray(lams, dtype=np.float32), side="left")
    j = np.clip(j, 1, 100)  # interval j (1-based) holds grid(j) < lambda <= grid(j+1)
    return np.bincount(j - 1, minlength=100)[:100]


def simulate(name, kind, seed):
    rng = np.random.default_rng(seed)
    xs = structure()
    ms = miller.build_set(xs.crystal_symmetry(), anomalous_flag=False, d_min=0.5 / S_MAX)
    f2s = xs.structure_factors(d_min=0.5 / S_MAX, algorithm="direct").f_calc().intensities()
    f2 = dict(zip(f2s.indices(), f2s.data()))
    ops = [op for op in xs.space_group()]
    lines, factors, lams, records = [], [], [], []
    for hkl in ms.indices():
        d = ms.unit_cell().d(hkl)
        s = 0.5 / d
        if s < S_MIN:
            continue
        for _ in range(1 + int(rng.random() < 0.4)):
            op = ops[int(rng.integers(len(ops)))]
            h = op.r().as_double()  # rotation part, row-major
            R = np.array(h).reshape(3, 3)
            eq = np.rint(np.array(hkl) @ R).astype(int) * (1 if rng.random() < 0.5 else -1)
            lam_max = min(LAMBDA_MAX - 0.05, 0.9 / s)
            lam = float(rng.uniform(LAMBDA_MIN + 0.05, lam_max))
            beta = float(rng.uniform(0.0, 35.0))
            lam, beta = round(lam, 5), round(beta, 3)
            F2 = float(f2[hkl])
            L = 4.0 * (d / lam) ** 2
            y = extinction(F2, lam, s)
            if kind == "cheb":
                phi, eff = cheb_flux(lam), cheb_eff(lam, beta)
            elif kind == "table":
                phi, eff = table_flux(lam), 1.0 / math.cos(math.radians(beta))
            else:
                phi, eff, L = TWIN_FRACTION, 1.0, 1.0
            I = SCALE * L * y * phi * eff * F2
            sig = math.sqrt(4.0 + (0.02 * I) ** 2)
            # A negative value would join the next observation as a group member.
            obs = max(I + sig * rng.standard_normal(), 0.0)
            row = "%4d%4d%4d %12.3f %10.3f %8.3f %9.5f %8.3f %8.3f %9.5f %8.3f %8.3f" % (
                eq[0], eq[1], eq[2], obs, sig, 0.0, d, 0.0, beta, lam, 0.0, 0.0)
            if kind == "table":
                row += "   1"
            lines.append(row)
            records.append((tuple(int(v) for v in eq), I, float("%.3f" % obs), float("%.3f" % sig),
                            float("%.5f" % d), lam, phi * eff * extinction(F2, lam, s)))
            factors.append("%10.5f %12.6f %12.6f %12.6f" % (lam, phi, eff, y))
            lams.append(lam)
    with open(os.path.join(OUT, name + ".int"), "w") as f:
        f.write("Simulated Laue data, %s, P 21 21 21, neutrons\n" % name)
        f.write("! h   k   l       F2        sigma     c7        d       c9     beta   lambda   c12   c13\n")
        f.write("\n".join(lines) + "\n")
    if kind == "twin":
        return len(lines)
    with open(os.path.join(OUT, name + "_factors.txt"), "w") as f:
        f.write("\n".join(factors) + "\n")
    if kind == "cheb":
        with open(os.path.join(OUT, name + "_ical.txt"), "w") as f:
            f.write("".join("%4d%4d%4d %16.6f\n" % (r[0] + (r[1],)) for r in records))
        write_fourier5(os.path.join(OUT, name + "_fourier5.txt"), xs, records)
    with open(os.path.join(OUT, name + "_histogram.txt"), "w") as f:
        f.write(" ".join(str(int(c)) for c in histogram(lams)) + "\n")
    return len(lines)


def write_fourier5(path, xs, records):
    """Layout 5 of the Fourier file at the generating values."""
    indices = flex.miller_index([r[0] for r in records])
    ms = miller.set(xs.crystal_symmetry(), indices, anomalous_flag=True)
    fc = ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc()
    amp = np.array(fc.amplitudes().data())
    phase = np.array(fc.phases(deg=True).data())
    with open(path, "w") as f:
        for r, a, ph in zip(records, amp, phase):
            hkl, _, fo, sig, d, lam, rest = r
            corr = SCALE * 4.0 * (d / lam) ** 2 * rest
            if fo > 0:
                mod = math.sqrt(fo / corr)
                sf = max(0.001 * mod, sig / (2.0 * math.sqrt(fo * corr)))
            else:
                mod, sf = 0.0, math.sqrt(sig / corr)
            f.write("%4d%4d%4d %14.6f %14.6f %14.6f %14.6f %14.6f\n" % (
                hkl + (a, ph, mod, sf, 0.5 / d)))


def main():
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, "flux.his"), "w") as f:
        f.write("! wavelength  flux\n")
        for l, v in zip(TABLE_L, TABLE_F):
            f.write("%10.5f %10.5f\n" % (l, v))
    with open(os.path.join(OUT, "truth.txt"), "w") as t:
        for name, kind, seed in (("cheb", "cheb", 4201), ("table", "table", 4202),
                                 ("twin", "twin", 4203)):
            n = simulate(name, kind, seed)
            t.write("case %s %d\n" % (name, n))
            t.write("value Scale1 %g\nvalue Ext1 %g\n" % (SCALE, EXT1))
            if kind == "cheb":
                for i, f in enumerate(FLUX):
                    t.write("value Laue_flux_%d_pat1 %g\n" % (i + 1, f))
                for i, e in enumerate(EFF):
                    t.write("value Laue_DEff_%d_pat1 %g\n" % (i + 1, e))


if __name__ == "__main__":
    main()
