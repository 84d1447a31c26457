#!/usr/bin/python3
"""Reference Lorentz, polarisation and absorption factors of powder reflections.

Each factor is built from the textbook terms, in double precision, without
the engine's formulas:
  Lorentz       1 / (2 sin^2(theta) cos(theta))
  polarisation  (1 + M cos^2(2theta)) for a monochromator with M =
                cos^2(2theta_M); (1 - P) + P cos^2(2theta) for a beam of
                polarisation P; the transmission mixture of both
  absorption    integrated numerically over the sample: a cylinder of
                radius R (Debye-Scherrer; normalised to 1 at muR = 0), the
                depth of a flat plate in transmission and of a thick plate
                at a fixed incidence angle, the depth of stacked layers
  illumination  sin(theta) / sin(Sent0/2) while the beam is wider than the
                sample
The engine's Debye-Scherrer forms are fitted approximations of the cylinder
integral: each case carries the relative tolerance of its approximation
(the other cases are exact up to single precision).  The flat-plate forms
of the engine drop the constant factor 1/muR of the depth integral (it
goes into the scale): the references are multiplied by muR there.

Writes refinement/engine/reflection_terms/tests/data/lorentz_polarisation_reference.txt,
one case a line:
  LABEL JOBTYP ILOR INSTR IABSCOR MUR CTHM RPOLARZ SENT0 PSD TWOTHETA PHASE
        RMUA1 RMUA2 FACTOR RELTOL
Run: tools/reflections/make_lorentz_polarisation_reference.py
"""
import math
import os

import numpy as np

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "refinement", "engine", "reflection_terms",
                   "tests", "data", "lorentz_polarisation_reference.txt")

GL_X, GL_W = np.polynomial.legendre.leggauss(400)


def cylinder_transmission(mu_r, two_theta):
    """(1/pi) * integral over the unit disk of exp(-muR (L_in + L_out))."""
    if mu_r == 0.0:
        return 1.0
    t2 = math.radians(two_theta)
    ux, uy = math.cos(t2), math.sin(t2)
    total = 0.0
    for yi, wy in zip(GL_X, GL_W):
        half = math.sqrt(1.0 - yi * yi)
        xs = half * GL_X
        l_in = xs + half  # the beam comes along +x from x = -half
        pu = xs * ux + yi * uy
        l_out = -pu + np.sqrt(pu * pu - (xs * xs + yi * yi) + 1.0)
        total += wy * half * np.sum(GL_W * np.exp(-mu_r * (l_in + l_out)))
    return total / math.pi


def depth_integral(f, a, b):
    xs = 0.5 * (b - a) * GL_X + 0.5 * (a + b)
    return 0.5 * (b - a) * float(np.sum(GL_W * f(xs)))


def transmission_plate(mu, theta, psi):
    """Plate of thickness 1 hit at angle psi to its surface, the diffracted
    beam leaving the far side at 2theta + psi; times muR."""
    s_in, s_out = math.sin(math.radians(psi)), math.sin(math.radians(2 * theta + psi))
    a = depth_integral(lambda z: np.exp(-mu * z / s_in - mu * (1.0 - z) / s_out), 0.0, 1.0)
    return mu * a / s_in


def thick_plate(theta, psi, mu=1.0):
    """Infinitely thick plate at incidence psi, exit 2theta - psi; times mu."""
    s_in, s_out = math.sin(math.radians(psi)), math.sin(math.radians(2 * theta - psi))
    a = depth_integral(lambda z: np.exp(-mu * z * (1 / s_in + 1 / s_out)), 0.0, 60.0)
    return mu * a / s_in


def layers(theta, rmua, phase):
    """Layer `phase` (1-based) under the layers before it, each of
    thickness-times-mu rmua[k]; the path is 2z/sin(theta) and the volume
    factor 1/sin(theta)."""
    s = math.sin(math.radians(theta))
    above = sum(rmua[: phase - 1])
    own = rmua[phase - 1]
    if own <= 1e-5:
        # A layer without an absorption of its own counts as thick (its
        # sample volume in the scale), as in the engine's convention.
        return math.exp(-2 * above / s)
    a = depth_integral(lambda z: np.exp(-2 * (above + own * z) / s), 0.0, 1.0)
    return a / s


def factor(c):
    theta = 0.5 * c["tt"]
    s = math.sin(math.radians(theta))
    co = math.cos(math.radians(theta))
    c2 = math.cos(math.radians(c["tt"])) ** 2
    lorentz = 1.0 / (2 * s * s * co)
    xray = c["job"] in (0, 2)
    ilor, mu = c["ilor"], c["mur"]
    A = 1.0
    if ilor in (0, 3, -2) and mu >= 1e-6 and c["iabs"] in (2, 4):
        A = cylinder_transmission(mu, c["tt"])
    elif ilor == 2 and mu >= 1e-6:
        # Symmetric transmission: the plate's surface at 90 - theta to both
        # beams; this form keeps the depth integral without the factor muR.
        A = transmission_plate(mu, theta, 90.0 - theta) / mu
    elif ilor == 4 and mu >= 1e-6:
        A = transmission_plate(mu, theta, c["psd"])
    elif ilor == 1:
        A = thick_plate(theta, c["psd"])
    elif ilor in (5, 6):
        A = layers(theta, c["rmua"], c["phase"]) if xray else 1.0
    if ilor == -1:
        lorentz, A = 1.0, 1.0
    f = lorentz * A
    f_ill = 1.0
    if c["sent0"] > 0 and ilor in (0, 3, -1) and xray:
        half = math.sin(math.radians(0.5 * c["sent0"]))
        if half >= s:
            f_ill = s / half
    P, M = c["rpol"], c["cthm"]
    if xray:
        if c["instr"] == 4 and not (c["job"] == 2 and ilor == -1):
            f *= (1 - P) + P * c2
        elif ilor in (0, 1, 6):
            f *= f_ill * (1 + M * c2)
        elif ilor in (2, 4):
            r = math.sqrt(M)
            f *= f_ill * ((1 + M * c2) / (1 + M) * P + (1 + r * c2) / (1 + r) * (1 - P))
        elif ilor in (3, -2):
            f *= (1 - P) + P * c2
    return f


def case(label, job, ilor, tt, instr=0, iabs=0, mur=0.0, cthm=0.0, rpol=0.0, sent0=0.0, psd=0.0,
         phase=1, rmua=(0.0, 0.0), tol=2e-6):
    return dict(label=label, job=job, ilor=ilor, tt=tt, instr=instr, iabs=iabs, mur=mur, cthm=cthm,
                rpol=rpol, sent0=sent0, psd=psd, phase=phase, rmua=list(rmua), tol=tol)


CASES = [
    case("neutron_debye_scherrer", 1, -2, 40.0),
    case("neutron_bragg_brentano", 1, 0, 120.0),
    case("xray_bragg_brentano", 0, 0, 35.0, cthm=0.8),
    case("xray_bb_fixed_slit_wide", 0, 0, 10.0, cthm=0.8, sent0=20.0),
    case("xray_bb_fixed_slit_narrow", 0, 0, 60.0, cthm=0.8, sent0=20.0),
    case("xray_no_lorentz_instr4", 0, -1, 50.0, instr=4, rpol=0.9),
    case("xrc_no_lorentz_instr4", 2, -1, 50.0, instr=4, rpol=0.9),
    case("synchrotron", 0, 3, 25.0, rpol=0.95),
    case("synchrotron_instr4", 0, 3, 25.0, instr=4, rpol=0.95),
    case("psd_thick_plate", 0, 1, 45.0, cthm=0.8, psd=13.5),
    case("transmission_symmetric", 0, 2, 40.0, mur=0.7, cthm=0.8, rpol=0.3),
    case("transmission_at_psi", 0, 4, 30.0, mur=0.5, cthm=0.8, rpol=0.3, psd=20.0),
    case("layer_1_of_2", 0, 5, 30.0, phase=1, rmua=(0.2, 0.4)),
    case("layer_2_of_2", 0, 5, 30.0, phase=2, rmua=(0.2, 0.4)),
    case("layer_thin_own", 0, 5, 30.0, phase=2, rmua=(0.2, 0.0)),
    case("layer_neutrons", 1, 5, 30.0, phase=2, rmua=(0.2, 0.4)),
    # Debye-Scherrer absorption: the 1.7133 form holds to about 0.5 % below
    # muR = 1 and drifts beyond; the set of Iabscor 4 follows the integral
    # to a few parts in 1e4 on both sides of muR = 3.
    case("cylinder_hewat_0.3", 1, -2, 30.0, iabs=2, mur=0.3, tol=2e-3),
    case("cylinder_hewat_0.8_low", 1, -2, 20.0, iabs=2, mur=0.8, tol=6e-3),
    case("cylinder_hewat_0.8_high", 1, -2, 150.0, iabs=2, mur=0.8, tol=6e-3),
    case("cylinder_set_1.5", 1, -2, 60.0, iabs=4, mur=1.5, tol=3e-3),
    case("cylinder_set_2.9", 0, -2, 100.0, iabs=4, mur=2.9, rpol=0.2, tol=3e-3),
    case("cylinder_set_3.1", 0, -2, 100.0, iabs=4, mur=3.1, rpol=0.2, tol=3e-3),
    case("cylinder_set_6", 1, 0, 140.0, iabs=4, mur=6.0, tol=3e-3),
]


def main():
    with open(OUT, "w") as f:
        f.write("# Written by tools/reflections/make_lorentz_polarisation_reference.py\n")
        for c in CASES:
            v = factor(c)
            f.write("%s %d %d %d %d %.6g %.6g %.6g %.6g %.6g %.6g %d %.6g %.6g %.9e %.3g\n" % (
                c["label"], c["job"], c["ilor"], c["instr"], c["iabs"], c["mur"], c["cthm"],
                c["rpol"], c["sent0"], c["psd"], c["tt"], c["phase"], c["rmua"][0], c["rmua"][1],
                v, c["tol"]))


if __name__ == "__main__":
    main()
