#!/usr/bin/python3
"""Simulated constant-wavelength powder patterns with counting noise for the
end-to-end refinement tests and the demo.

The intensities are cctbx's structure factors (direct summation,
International Tables 1992 form factors, the Cu K-alpha f' and f'' of the
engine's anomalous table), averaged over Friedel pairs, times the
multiplicity and the phase's scale; each reflection's peak (Lorentz-
polarisation factor, Thompson-Cox-Hastings pseudo-Voigt of unit area at
2theta + Zero, cut at WDT half widths, two wavelengths) is added by
add_reflection of tools/least_squares/make_simulated_pattern.py; the
background is the polynomial sum_k b_k (2theta/Bkpos - 1)^k.  The observed
counts are Poisson deviates of the model (numpy's default generator, fixed
seed), so that the refined values scatter about the generating ones within
their standard deviations.

The scales of the two-phase pattern are chosen for weight fractions of 65 %
and 35 % by Hill and Howard's relation (J. Appl. Cryst. 20 (1987) 467),
    W_k = S_k (ZM)_k V_k / sum_j S_j (ZM)_j V_j,
with ZM the formula mass times Z (standard atomic weights).

Writes, under refinement/engine/final_output/tests/data/:
  simulated_nacl_noisy.txt       NaCl alone
  simulated_nacl_mgo.txt         NaCl and MgO
each as
  value NAME VALUE    (the generating values; per phase NAME1, NAME2)
  point 2THETA COUNTS
and the bundled example of the console program, refinement/console/examples/nacl/:
  nacl.dat   the NaCl counts in the free format (title, range line, counts)
  nacl.pcr   its control file, every parameter refined from moved starts
and, under refinement/console/tests/data/backgrounds/, one NaCl pattern per
background kind (polynomial, interpolation points, Chebyshev polynomials, a
background file scaled and shifted, Fourier filtering): <kind>.dat, <kind>.pcr
(the background and the scale refined from moved starts), <kind>.bac for the
kinds read from a file, and <kind>_reference.txt with the generating values
of the refined background slots ("value slotN") and the background at every
20th point ("point").
Run: tools/refinement_examples/make_simulated_examples.py
"""
import math
import os

import sys

import numpy as np
from cctbx import crystal, miller, xray
from cctbx.array_family import flex

HERE = os.path.dirname(os.path.abspath(__file__))
# The Thompson-Cox-Hastings width and mixing of the cycle tests' generator.
sys.path.insert(0, os.path.join(HERE, "..", "least_squares"))
from make_simulated_pattern import add_reflection  # noqa: E402
OUT = os.path.join(HERE, "..", "..", "refinement", "engine", "final_output", "tests", "data")

LAMBDA = (1.54056, 1.54439)
RATIO = 0.5
CTHM = 0.8
ZERO = -0.012
BKPOS = 70.0
WDT = 10.0
U, V, W, X, Y = 0.012, -0.007, 0.006, 0.035, 0.018

# name, symbol, a, sites (label, type, xyz, B, f', f''), Z x formula mass
NACL = ("NaCl", "F m -3 m", 5.6402,
        [("Na1", "Na", (0, 0, 0), 0.64, 0.13, 0.124),
         ("Cl1", "Cl", (0.5, 0.5, 0.5), 0.82, 0.347, 0.702)],
        4 * (22.98977 + 35.453))
MGO = ("MgO", "F m -3 m", 4.2112,
       [("Mg1", "Mg", (0, 0, 0), 0.31, 0.165, 0.177),
        ("O1", "O", (0.5, 0.5, 0.5), 0.45, 0.046, 0.032)],
       4 * (24.305 + 15.9994))


def structure_factors(phase, d_min):
    _, symbol, a, sites, _ = phase
    cs = crystal.symmetry(unit_cell=(a, a, a, 90, 90, 90), space_group_symbol=symbol)
    sc = flex.xray_scatterer([
        xray.scatterer(label, site=xyz, b=b, scattering_type=typ, fp=fp, fdp=fdp)
        for label, typ, xyz, b, fp, fdp in sites])
    xs = xray.structure(crystal_symmetry=cs, scatterers=sc)
    xs.scattering_type_registry(table="it1992")
    ms = miller.build_set(cs, anomalous_flag=True, d_min=d_min)
    f = ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc()
    amp = {tuple(h): abs(complex(v)) ** 2 for h, v in zip(f.indices(), f.data())}
    unique = miller.build_set(cs, anomalous_flag=False, d_min=d_min)
    out = []
    for h, m, d in zip(unique.indices(), unique.multiplicities().data(), unique.d_spacings().data()):
        h = tuple(h)
        mh = tuple(-v for v in h)
        out.append((m, d, 0.5 * (amp[h] + amp.get(mh, amp[h]))))
    return out


def polynomial(x, background):
    t = x / BKPOS - 1.0
    return sum(b * t ** k for k, b in enumerate(background))


def pattern(x, phases, scales, background):
    return add_peaks(polynomial(x, background), x, phases, scales)


def add_peaks(y, x, phases, scales):
    for phase, scale in zip(phases, scales):
        for (mult, d, f2) in structure_factors(phase, 0.8):
            for w, lam in enumerate(LAMBDA):
                s = lam / (2.0 * d)
                if s >= 1.0:
                    continue
                add_reflection(y, x, math.asin(s), scale * mult * f2 * (1.0 if w == 0 else RATIO),
                               CTHM, (U, V, W), (X, Y), ZERO, WDT)
    return y


# The whole-run tests of the background kinds: one NaCl pattern per kind on
# 10..110 degrees in steps of 0.05, whose background is that kind's
# function, refined (with the scale) from moved starts; profile, cell and
# zero are the generating ones and fixed.
BACKGROUNDS = os.path.join(HERE, "..", "..", "refinement", "console", "tests", "data",
                           "backgrounds")
BG_X = 10.0 + 0.05 * np.arange(2001)
BG_SCALE = 0.01
# Interpolation points: position, height.
BG_POINTS = [(10.0, 520.0), (25.0, 430.0), (40.0, 380.0), (55.0, 350.0), (70.0, 400.0),
             (90.0, 450.0), (110.0, 520.0)]
BG_CHEBYSHEV = (420.0, 60.0, -35.0, 20.0)
BG_FILE_SHAPE = (300.0, -40.0, 70.0)     # the curve of the file, a polynomial
BG_FILE_TRANSFORM = (1.25, 35.0)          # background = a * file + b


def chebyshev(x, coefficients):
    t = np.clip(2.0 * (x - 0.5 * (BG_X[0] + BG_X[-1])) / (BG_X[-1] - BG_X[0]), -1.0, 1.0)
    a = np.arccos(t)
    return sum(c * np.cos(n * a) for n, c in enumerate(coefficients))


def interpolated(x, points):
    px, py = zip(*points)
    return np.interp(x, px, py)


BG_HEAD = """COMM NaCl, background kind {kind}, simulated with counting noise
! Files => DAT-file: {kind},  PCR-file: {kind}
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   0   7   1 {nba:3d}   0   0   0   0   0   0   1   0   0   0   0   0   0   0   0
!
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   1   1   0   0   0   0   3   0   0   0   0   0   0   0
!
! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR -> Patt# 1
 1.540560 1.544390  {ratio:.5f}   {bkpos:.3f} {wdt:.4f}  {cthm:.4f}  0.0000    0.00    0.0000  0.0000
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
 20  0.05  1.00  1.00  1.00  1.00    10.0000   0.050000   110.0000   0.000   0.000
{points}!
!
{nref:8d}    !Number of refined parameters
!
!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# 1
 {zero:7.4f}   0.00  0.00000   0.00  0.00000   0.00 0.000000    0.00   0
{coefficients}"""

def six(values, codes):
    return ("".join("%12.3f" % v for v in values) + "\n" +
            "".join("%12.2f" % c for c in codes) + "\n")


def background_kinds():
    """(kind, Nba, the background on BG_X, the generating values of the refined
    slots as (slot, value), the points block, the coefficients block, the
    refined count, the background file's curve or None)."""
    kinds = []
    # Polynomial of 6th degree, three coefficients refined.
    poly = (400.0, -60.0, 90.0)
    start = (poly[0] * 1.1, poly[1] * 0.8, poly[2] * 1.2, 0, 0, 0)
    coef = ("!   Background coefficients/codes  for Pattern#  1  (Polynomial of 6th degree)\n" +
            six(start, (21, 31, 41, 0, 0, 0)))
    kinds.append(("polynomial", 0, polynomial(BG_X, poly),
                  [(14 + k, v) for k, v in enumerate(poly)], "", coef, 4, None))
    # Seven interpolation points, every height refined.
    block = "!2Theta/TOF/E(Kev)   Background  for Pattern#  1\n"
    for k, (px, py) in enumerate(BG_POINTS):
        block += "%14.4f %14.4f %14.2f\n" % (px, py * (0.85 if k % 2 else 1.15), 10 * (k + 2) + 1)
    kinds.append(("points", len(BG_POINTS), interpolated(BG_X, BG_POINTS),
                  [(14 + k, py) for k, (_, py) in enumerate(BG_POINTS)], block, "",
                  1 + len(BG_POINTS), None))
    # Chebyshev polynomials, four coefficients refined.
    start = [c * f for c, f in zip(BG_CHEBYSHEV, (0.9, 1.3, 0.7, 1.4))] + [0.0] * 20
    codes = [21, 31, 41, 51] + [0] * 20
    coef = ("!\n!   Background coefficients/codes  for Pattern#  1  "
            "(Chebychev polynomials, up to 24 coefficients)\n" +
            "".join(six(start[6 * g:6 * g + 6], codes[6 * g:6 * g + 6]) for g in range(4)))
    kinds.append(("chebyshev", -5, chebyshev(BG_X, BG_CHEBYSHEV),
                  [(14 + k, v) for k, v in enumerate(BG_CHEBYSHEV)], "", coef, 5, None))
    # A background file whose curve is scaled and shifted: a and b refined.
    shape = polynomial(BG_X, BG_FILE_SHAPE)
    a, b = BG_FILE_TRANSFORM
    coef = ("!   Background Tranf_coefficients/codes for Pattern#  1\n" +
            "%14.5f%14.5f%14.5f%14.5f\n%14.5f%14.5f%14.5f%14.5f\n" %
            (1.0, 0.0, 0.0, 0.0, 21.0, 31.0, 0.0, 0.0))
    kinds.append(("file", 1, a * shape + b, [(14, a), (15, b)], "", coef, 3, shape))
    # Fourier filtering from a flat start in the file: nothing refined but
    # the scale; the filter follows the polynomial.
    flat = np.full(BG_X.shape, 300.0)
    coef = "!  Window for Fourier filtering\n   {:.2f}\n".format(300.0)
    kinds.append(("fourier", -2, polynomial(BG_X, poly), [], "", coef, 1, flat))
    return kinds


def write_background_examples(rng):
    os.makedirs(BACKGROUNDS, exist_ok=True)
    for kind, nba, bg, slots, points, coefficients, nref, curve in background_kinds():
        y = add_peaks(bg.copy(), BG_X, [NACL], [BG_SCALE])
        counts = rng.poisson(y)
        write_counts(os.path.join(BACKGROUNDS, kind + ".dat"),
                     "NaCl, background kind %s (make_simulated_examples.py)" % kind, BG_X, counts)
        if curve is not None:
            with open(os.path.join(BACKGROUNDS, kind + ".bac"), "w") as f:
                f.write("Background curve of kind %s (make_simulated_examples.py)\n" % kind)
                for i in range(0, len(curve), 10):
                    f.write(" ".join("%.4f" % c for c in curve[i:i + 10]) + "\n")
        with open(os.path.join(BACKGROUNDS, kind + ".pcr"), "w") as f:
            f.write(BG_HEAD.format(kind=kind, nba=nba, ratio=RATIO, bkpos=BKPOS, wdt=WDT,
                                   cthm=CTHM, points=points, nref=nref, zero=ZERO,
                                   coefficients=coefficients))
            f.write(PHASE.format(atz=NACL[4], scale=BG_SCALE * 1.1, u=U, v=V, w=W, x=X, y=Y,
                                 a=NACL[2], profile_codes=FIXED_PROFILE, cell_codes=FIXED_CELL))
        # The generating values of the refined slots and the background at
        # every 20th point.
        with open(os.path.join(BACKGROUNDS, kind + "_reference.txt"), "w") as f:
            f.write("# Generated by tools/refinement_examples/make_simulated_examples.py "
                    "(cctbx, numpy %s)\n" % np.__version__)
            f.write("value nba %d\n" % nba)
            for slot, value in slots:
                f.write("value slot%d %.9g\n" % (slot, value))
            for i in range(0, len(BG_X), 20):
                f.write("point %.4f %.6f\n" % (BG_X[i], bg[i]))


def write(name, x, counts, values):
    with open(os.path.join(OUT, name), "w") as f:
        f.write("# Generated by tools/refinement_examples/make_simulated_examples.py "
                "(cctbx, numpy %s)\n" % np.__version__)
        for key, value in values:
            f.write("value %s %.9g\n" % (key, value))
        for xi, yi in zip(x, counts):
            f.write("point %.4f %d\n" % (xi, yi))


EXAMPLE = os.path.join(HERE, "..", "..", "refinement", "console", "examples", "nacl")

PCR = """COMM NaCl, simulated Cu K-alpha pattern with counting noise
! Files => DAT-file: nacl,  PCR-file: nacl
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   0   7   1   0   0   0   0   0   0   0   1   0   0   0   0   0   0   0   0
!
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   1   1   0  -4   0   0   3   0   0   0   0   0   0   0
!
! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR -> Patt# 1
 1.540560 1.544390  {ratio:.5f}   {bkpos:.3f} {wdt:.4f}  {cthm:.4f}  0.0000    0.00    0.0000  0.0000
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
 30  0.10  1.00  1.00  1.00  1.00    10.0000   0.020000   110.0000   0.000   0.000
!
!
      11    !Number of refined parameters
!
!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# 1
 {zero:7.4f}  81.00  0.00000   0.00  0.00000   0.00 0.000000    0.00   0
!   Background coefficients/codes  for Pattern#  1  (Polynomial of 6th degree)
  {b0:.2f}  {b1:.2f}  {b2:.2f}  0.00  0.00  0.00
   91.00  101.00  111.00  0.00  0.00  0.00
"""

PHASE = """!-------------------------------------------------------------------------------
!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00
!-------------------------------------------------------------------------------
NaCl
!
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   2   0   0 0.0 0.0 1.0   0   0   0   0   0      {atz:.3f}   0   7   0
!
F m -3 m                 <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
Na1    NA      0.00000  0.00000  0.00000  0.64000  0.020833   0   0   0    0
                   0.00     0.00     0.00     0.00     0.00
Cl1    CL      0.50000  0.50000  0.50000  0.82000  0.020833   0   0   0    0
                   0.00     0.00     0.00     0.00     0.00
!-------> Profile Parameters for Pattern #  1
!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model
  {scale:.6f}   0.0000   0.00000   0.00000   0.00000   0.00000       0
    11.00000     0.000     0.000     0.000     0.000     0.000
!       U         V          W           X          Y        GauSiz   LorSiz Size-Model
   {u:.6f}  {v:.6f}   {w:.6f}   {x:.6f}   {y:.6f}   0.000000   0.000000    0
{profile_codes}
!     a          b         c        alpha      beta       gamma      #Cell Info
   {a:.6f}   {a:.6f}   {a:.6f}  90.000000  90.000000  90.000000
{cell_codes}
!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L
  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000
     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00
!  2Th1/TOF1    2Th2/TOF2  Pattern to plot
     10.000    110.000       1
"""


# The code lines of the phase block: the example refines the profile and
# the cell, the background patterns keep them fixed.
PROFILE_CODES = "      31.000     41.000     51.000     61.000     71.000      0.000      0.000"
CELL_CODES = "    21.00000   21.00000   21.00000    0.00000    0.00000    0.00000"
FIXED_PROFILE = "       0.000      0.000      0.000      0.000      0.000      0.000      0.000"
FIXED_CELL = "     0.00000    0.00000    0.00000    0.00000    0.00000    0.00000"


def write_counts(path, title, x, counts):
    """A data file in the free format: title, range line, ten counts a line."""
    with open(path, "w") as f:
        f.write(title + "\n")
        f.write("%.4f %.4f %.4f\n" % (x[0], x[1] - x[0], x[-1]))
        for i in range(0, len(counts), 10):
            f.write(" ".join("%d" % c for c in counts[i:i + 10]) + "\n")


def write_example(x, counts, scale, background):
    os.makedirs(EXAMPLE, exist_ok=True)
    write_counts(os.path.join(EXAMPLE, "nacl.dat"),
                 "NaCl, simulated Cu K-alpha pattern (make_simulated_examples.py)", x, counts)
    # The starts of the tests: scale +15 %, a +0.004, the profile and
    # background moved by tens of per cent, the zero by 0.02 degrees.
    with open(os.path.join(EXAMPLE, "nacl.pcr"), "w") as f:
        f.write(PCR.format(ratio=RATIO, bkpos=BKPOS, wdt=WDT, cthm=CTHM, zero=ZERO + 0.02,
                           b0=background[0] * 1.1, b1=background[1] * 0.8,
                           b2=background[2] * 1.2))
        f.write(PHASE.format(atz=NACL[4], scale=scale * 1.15, u=U * 1.3, v=V * 0.7, w=W * 1.2,
                             x=X * 1.4, y=Y * 0.6, a=NACL[2] + 0.004, profile_codes=PROFILE_CODES,
                             cell_codes=CELL_CODES))


def common_values():
    return [("U", U), ("V", V), ("W", W), ("X", X), ("Y", Y), ("zero", ZERO)]


def main():
    rng = np.random.default_rng(20261219)
    x = 10.0 + 0.02 * np.arange(5001)
    background = (400.0, -60.0, 90.0)

    scale = 0.01
    y = pattern(x, [NACL], [scale], background)
    values = [("a1", NACL[2]), ("scale1", scale)] + common_values() + [
        ("bck0", background[0]), ("bck1", background[1]), ("bck2", background[2])]
    counts = rng.poisson(y)
    write("simulated_nacl_noisy.txt", x, counts, values)
    write_example(x, counts, scale, background)

    fractions = (0.65, 0.35)
    volumes = [p[2] ** 3 for p in (NACL, MGO)]
    zm = [NACL[4], MGO[4]]
    # S_k proportional to W_k / (ZM_k V_k), with NaCl's scale fixed.
    base = fractions[0] / (zm[0] * volumes[0])
    scales = [scale, scale * (fractions[1] / (zm[1] * volumes[1])) / base]
    y = pattern(x, [NACL, MGO], scales, background)
    values = [("a1", NACL[2]), ("a2", MGO[2]), ("scale1", scales[0]), ("scale2", scales[1]),
              ("atz1", zm[0]), ("atz2", zm[1]), ("fraction1", 100 * fractions[0]),
              ("fraction2", 100 * fractions[1])] + common_values() + [
        ("bck0", background[0]), ("bck1", background[1]), ("bck2", background[2])]
    write("simulated_nacl_mgo.txt", x, rng.poisson(y), values)

    write_background_examples(np.random.default_rng(20261227))


if __name__ == "__main__":
    main()
