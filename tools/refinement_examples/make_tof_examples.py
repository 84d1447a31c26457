#!/usr/bin/python3
"""Simulated two-bank time-of-flight patterns of NaCl for whole refinement
runs of KestranoC.

|F|^2 from cctbx (direct summation, neutron scattering lengths Na 0.363 and
Cl 0.9577 in 1e-12 cm, isotropic B), times the multiplicity and the
time-of-flight Lorentz factor 0.5 (2 sin theta) d^4 of the bank and the
phase's scale.  Each peak is this program's own evaluation of the
back-to-back exponentials (rise alpha = alph0 + alph1/d, decay beta =
beta0 + beta1/d^4) convoluted with the pseudo-Voigt of total width H and
mixing eta (Thompson-Cox-Hastings relations from the Gaussian variance
sigma^2 = Sig-0 + Sig-1 d^2 + Sig-2 d^4 and the Lorentzian width
gamma = Gam-0 + Gam-1 d + Gam-2 d^2):
  Omega_G = N [exp(u) erfc(y) + exp(v) erfc(z)],  N = alpha beta / (2 (alpha + beta)),
    u = alpha/2 (alpha s2 + 2 D), y = (D + alpha s2)/sqrt(2 s2),
    v = beta/2 (beta s2 - 2 D),  z = (beta s2 - D)/sqrt(2 s2),  s2 = H^2/(8 ln 2);
  Omega_L = -(2/pi) N Im[exp(p) E1(p) + exp(q) E1(q)],
    p = alpha D + i alpha H/2,  q = -beta D + i beta H/2   (scipy's erfcx, exp1);
  Omega = (1 - eta) Omega_G + eta Omega_L,
at D = t - T, T = Zero + Dtt1 d + Dtt2 d^2.  The background is the
Chebyshev series b0 + sum_m b_m cos(m arccos x), x the time scaled to
[-1, 1] over the bank's range.  Counts are Poisson deviates of the model
(numpy's generator, fixed seed).

Writes, under refinement/console/tests/data/tof/:
  nacl_banks.his   both banks in the multi-bank format (fac_y 1, deviations)
  nacl_banks.gsa   both banks in the GSAS format (CONST, ESD)
  truth.txt        value NAME VALUE (per bank NAME1, NAME2)
and an energy-dispersive X-ray pattern of the same phase (cctbx's |F|^2
with the International Tables 1992 form factors and the Ag K-alpha f', f''
of the engine's table, the column of a pattern without a wavelength;
Lorentz factor d^2 times the multiplicity; the Thompson-Cox-Hastings
pseudo-Voigt of unit area, cut at 10 widths, with HG^2 = U E0^2 + V E0 + W and
HL = X E0 + Y, E0 = StE1/d, at E = Zero + E0 + StE2/d^2, of every
reflection whose tail reaches the range, wherever its peak lies; the same Chebyshev
background over the energy range):
  nacl_energy.dat  the counts in the free format (title, range line, counts)
  energy_truth.txt value NAME VALUE
Run: tools/refinement_examples/make_tof_examples.py
"""
import math
import os

import numpy as np
from scipy import special
from cctbx import crystal, miller, xray
from cctbx.array_family import flex
from cctbx.eltbx import xray_scattering

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "refinement", "console", "tests", "data", "tof")

A = 5.6402
SITES = [("Na1", "Na", (0, 0, 0), 0.64), ("Cl1", "Cl", (0.5, 0.5, 0.5), 0.82)]
B_LEN = {"Na": 0.363, "Cl": 0.9577}
SCALE = 20.0
# Per bank: 2theta, TOF range and step, Zero, Dtt1, Dtt2, widths, exponentials, background.
BANKS = [
    dict(two_theta=150.0, tmin=5000.0, step=4.0, tmax=18000.0, zero=4.0, dtt1=7000.0, dtt2=-1.5,
         sig2=3.0, sig1=45.0, sig0=20.0, gam2=0.4, gam1=2.5, gam0=0.0,
         alph0=0.0, alph1=0.2, beta0=0.03, beta1=0.006,
         bck=[120.0, -15.0, 6.0, -2.0]),
    dict(two_theta=90.0, tmin=3500.0, step=4.0, tmax=12500.0, zero=-3.0, dtt1=4600.0, dtt2=-0.8,
         sig2=2.0, sig1=30.0, sig0=15.0, gam2=0.3, gam1=2.0, gam0=0.0,
         alph0=0.0, alph1=0.18, beta0=0.035, beta1=0.005,
         bck=[90.0, 10.0, -4.0, 1.5]),
]


def reflections(d_min):
    cs = crystal.symmetry(unit_cell=(A, A, A, 90, 90, 90), space_group_symbol="F m -3 m")
    sc = flex.xray_scatterer([xray.scatterer(l, site=xyz, b=b, scattering_type=t)
                              for l, t, xyz, b in SITES])
    xs = xray.structure(crystal_symmetry=cs, scatterers=sc)
    xs.scattering_type_registry(custom_dict={
        t: xray_scattering.gaussian(B_LEN[t]) for t in B_LEN})
    ms = miller.build_set(cs, anomalous_flag=False, d_min=d_min)
    f = ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc()
    return [(d, m, abs(v) ** 2) for d, m, v in
            zip(ms.d_spacings().data(), ms.multiplicities().data(), f.data())]


def xray_reflections(d_min):
    cs = crystal.symmetry(unit_cell=(A, A, A, 90, 90, 90), space_group_symbol="F m -3 m")
    sc = flex.xray_scatterer([xray.scatterer(l, site=xyz, b=b, scattering_type=t,
                                             fp=MO_ANOMALOUS[t][0], fdp=MO_ANOMALOUS[t][1])
                              for l, t, xyz, b in SITES])
    xs = xray.structure(crystal_symmetry=cs, scatterers=sc)
    xs.scattering_type_registry(table="it1992")
    ms = miller.build_set(cs, anomalous_flag=False, d_min=d_min)
    f = ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc()
    return [(d, m, abs(v) ** 2) for d, m, v in
            zip(ms.d_spacings().data(), ms.multiplicities().data(), f.data())]


# f' and f'' of the engine's anomalous table at Mo K-alpha: an energy
# pattern has the wavelength 1.0 of its record, and the column is the first
# whose line is shorter than the wavelength plus 0.1.
MO_ANOMALOUS = {"Na": (0.031, 0.025), "Cl": (0.132, 0.158)}
ENERGY = dict(emin=22.0, step=0.01, emax=58.0, zero=0.03, ste1=71.1, ste2=0.0,
              U=4e-5, V=1e-3, W=0.02, X=0.002, Y=0.01, scale=0.02,
              bck=[150.0, -20.0, 8.0, -3.0])


def energy_pattern(rng):
    e = ENERGY
    x_e = np.arange(e["emin"], e["emax"] + 0.5 * e["step"], e["step"])
    x = np.clip(2.0 * (x_e - 0.5 * (e["emin"] + e["emax"])) / (e["emax"] - e["emin"]), -1.0, 1.0)
    model = np.full_like(x_e, e["bck"][0])
    for m, c in enumerate(e["bck"][1:], start=1):
        model += c * np.cos(m * np.arccos(x))
    for d, mult, f2 in xray_reflections(e["ste1"] / (e["emax"] + 10.0)):
        e0 = e["ste1"] / d
        E = e["zero"] + e0 + e["ste2"] / d ** 2
        hg = math.sqrt(e["U"] * e0 ** 2 + e["V"] * e0 + e["W"])
        H, eta = tch(hg, e["X"] * e0 + e["Y"])
        # Every reflection whose tail reaches the range, before its start
        # and past its end too.
        if E + 10.0 * H < e["emin"] or E - 10.0 * H > e["emax"]:
            continue
        t = (x_e - E) / H
        # Cut at WDT = 10 widths, as the control file's peak range.
        pv = (np.abs(t) <= 10.0) * (eta * 2.0 / (math.pi * H) / (1.0 + 4.0 * t * t)
              + (1.0 - eta) * 2.0 * math.sqrt(math.log(2.0) / math.pi) / H
              * np.exp(-4.0 * math.log(2.0) * t * t))
        model += e["scale"] * mult * f2 * d * d * pv
    return x_e, model, rng.poisson(model).astype(float)


def tch(hg, hl):
    h = (hg ** 5 + 2.69269 * hg ** 4 * hl + 2.42843 * hg ** 3 * hl ** 2
         + 4.47163 * hg ** 2 * hl ** 3 + 0.07842 * hg * hl ** 4 + hl ** 5) ** 0.2
    q = hl / h
    return h, 1.36603 * q - 0.47719 * q * q + 0.11116 * q ** 3


def exp_e1(z):
    """exp(z) E1(z), by scipy where it is finite, else the asymptotic series."""
    out = np.empty_like(z)
    big = np.abs(z) > 50.0
    zs = z[~big]
    out[~big] = np.exp(zs) * special.exp1(zs)
    zb = z[big]
    out[big] = (1.0 - 1.0 / zb + 2.0 / zb ** 2 - 6.0 / zb ** 3) / zb
    return out


def exp_erfc(u, y):
    """exp(u) erfc(y), through erfcx where erfc(y) would underflow."""
    pos = y >= 0.0
    out = np.empty_like(y)
    out[pos] = np.exp(u[pos] - y[pos] ** 2) * special.erfcx(y[pos])
    out[~pos] = np.exp(u[~pos]) * special.erfc(y[~pos])
    return out


def btb_pv(D, alpha, beta, H, eta):
    n = alpha * beta / (2.0 * (alpha + beta))
    s2 = H * H / (8.0 * math.log(2.0))
    r = math.sqrt(2.0 * s2)
    u = alpha / 2.0 * (alpha * s2 + 2.0 * D)
    y = (D + alpha * s2) / r
    v = beta / 2.0 * (beta * s2 - 2.0 * D)
    z = (beta * s2 - D) / r
    g = n * (exp_erfc(u, y) + exp_erfc(v, z))
    p = alpha * D + 1j * alpha * H / 2.0
    q = -beta * D + 1j * beta * H / 2.0
    lor = -2.0 / math.pi * n * (exp_e1(p) + exp_e1(q)).imag
    return (1.0 - eta) * g + eta * lor


def bank_pattern(b, rng):
    t = np.arange(b["tmin"], b["tmax"] + 0.5 * b["step"], b["step"])
    x = 2.0 * (t - 0.5 * (b["tmin"] + b["tmax"])) / (b["tmax"] - b["tmin"])
    x = np.clip(x, -1.0, 1.0)
    model = np.full_like(t, b["bck"][0])
    for m, c in enumerate(b["bck"][1:], start=1):
        model += c * np.cos(m * np.arccos(x))
    g = 2.0 * math.sin(math.radians(b["two_theta"] / 2.0))
    d_min = (b["tmin"] - 400.0) / b["dtt1"]
    for d, mult, f2 in reflections(d_min):
        T = b["zero"] + b["dtt1"] * d + b["dtt2"] * d * d
        if T < b["tmin"] - 400.0 or T > b["tmax"] + 400.0:
            continue
        sig2 = b["sig0"] + b["sig1"] * d ** 2 + b["sig2"] * d ** 4
        gam = b["gam0"] + b["gam1"] * d + b["gam2"] * d ** 2
        H, eta = tch(math.sqrt(8.0 * math.log(2.0) * sig2), gam)
        alpha = b["alph0"] + b["alph1"] / d
        beta = b["beta0"] + b["beta1"] / d ** 4
        window = np.abs(t - T) < 40.0 * (H + 1.0 / beta)
        intensity = SCALE * mult * f2 * 0.5 * g * d ** 4
        model[window] += intensity * btb_pv(t[window] - T, alpha, beta, H, eta)
    return t, model, rng.poisson(model).astype(float)


def main():
    os.makedirs(OUT, exist_ok=True)
    rng = np.random.default_rng(20261227)
    banks = [bank_pattern(b, rng) for b in BANKS]
    with open(os.path.join(OUT, "nacl_banks.his"), "w") as f:
        f.write("Simulated NaCl, two banks T=295.0K\n")
        f.write("Instrument: SIMTOF\n")
        f.write("fac_y 1.0\n")
        for k, (t, _, y) in enumerate(banks, start=1):
            f.write("BANK %d %d %d SLOG %.1f %.1f 0.0 0 FXYE\n" % (k, len(t), len(t), t[0], t[-1]))
            for ti, yi in zip(t, y):
                f.write("%.3f %.1f %.3f\n" % (ti, yi, math.sqrt(max(yi, 1.0))))
    with open(os.path.join(OUT, "nacl_banks.gsa"), "w") as f:
        f.write("%-80s\n" % "Simulated NaCl, two banks")
        for k, (t, _, y) in enumerate(banks, start=1):
            rec = (len(t) + 4) // 5
            f.write("%-80s\n" % ("BANK %d %d %d CONST %.2f %.2f 0 0 ESD"
                                 % (k, len(t), rec, t[0], t[1] - t[0])))
            items = ["%8.0f%8.2f" % (yi, math.sqrt(max(yi, 1.0))) for yi in y]
            for i in range(0, len(items), 5):
                f.write("%-80s\n" % "".join(items[i:i + 5]))
    with open(os.path.join(OUT, "truth.txt"), "w") as f:
        f.write("value scale %.6g\n" % SCALE)
        f.write("value a %.6g\n" % A)
        for k, b in enumerate(BANKS, start=1):
            for name in ("zero", "dtt1", "dtt2", "sig2", "sig1", "sig0", "gam2", "gam1",
                         "alph0", "alph1", "beta0", "beta1", "two_theta", "tmin", "step", "tmax"):
                f.write("value %s%d %.6g\n" % (name, k, b[name]))
            for m, c in enumerate(b["bck"]):
                f.write("value bck%d_%d %.6g\n" % (m, k, c))
    x_e, _, y_e = energy_pattern(rng)
    with open(os.path.join(OUT, "nacl_energy.dat"), "w") as f:
        f.write("NaCl, simulated energy-dispersive pattern (make_tof_examples.py)\n")
        f.write("%.4f %.4f %.4f\n" % (x_e[0], ENERGY["step"], x_e[-1]))
        for i in range(0, len(y_e), 10):
            f.write(" ".join("%d" % v for v in y_e[i:i + 10]) + "\n")
    with open(os.path.join(OUT, "energy_truth.txt"), "w") as f:
        for name, v in ENERGY.items():
            if name != "bck":
                f.write("value %s %.6g\n" % (name, v))
        for m, c in enumerate(ENERGY["bck"]):
            f.write("value bck%d %.6g\n" % (m, c))


if __name__ == "__main__":
    main()
