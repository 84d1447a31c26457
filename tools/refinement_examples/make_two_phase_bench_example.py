#!/usr/bin/python3
"""The two-phase control file and data file of the refinement benchmark:
NaCl and MgO (65 % and 35 % by weight) over 20 000 points, 2theta 10 to
109.995 degrees by 0.005, simulated as make_simulated_examples.py simulates
its patterns (cctbx structure factors, numpy pseudo-Voigt peaks and
polynomial background, Poisson counts with a fixed seed).  The control file
starts every refined value moved from the generating one and asks for
exactly 10 cycles (Eps far below any shift).  Both phases share one set of
profile codes, as the pattern was made with one set of widths.

Writes bench/data/nacl_mgo_20000.pcr and bench/data/nacl_mgo_20000.dat.
Run: tools/refinement_examples/make_two_phase_bench_example.py
"""
import os

import numpy as np

import make_simulated_examples as ex

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "bench", "data")

HEAD = """COMM NaCl and MgO, simulated Cu K-alpha pattern of 20000 points
! Files => DAT-file: nacl_mgo_20000,  PCR-file: nacl_mgo_20000
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   0   7   2   0   0   0   0   0   0   0   1   0   0   0   0   0   0   0   0
!
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   1   1   0  -4   0   0   3   0   0   0   0   0   0   0
!
! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR -> Patt# 1
 1.540560 1.544390  {ratio:.5f}   {bkpos:.3f} {wdt:.4f}  {cthm:.4f}  0.0000    0.00    0.0000  0.0000
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
 10  0.00001  1.00  1.00  1.00  1.00    10.0000   0.005000   109.9950   0.000   0.000
!
!
      13    !Number of refined parameters
!
!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# 1
 {zero:7.4f}  81.00  0.00000   0.00  0.00000   0.00 0.000000    0.00   0
!   Background coefficients/codes  for Pattern#  1  (Polynomial of 6th degree)
  {b0:.2f}  {b1:.2f}  {b2:.2f}  0.00  0.00  0.00
   91.00  101.00  111.00  0.00  0.00  0.00
"""

PHASE = """!-------------------------------------------------------------------------------
!  Data for PHASE number:   {n}  ==> Current R_Bragg for Pattern#  1:     0.00
!-------------------------------------------------------------------------------
{name}
!
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   2   0   0 0.0 0.0 1.0   0   0   0   0   0      {atz:.3f}   0   7   0
!
{symbol}                 <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
{atoms}!-------> Profile Parameters for Pattern #  1
!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model
  {scale:.8f}   0.0000   0.00000   0.00000   0.00000   0.00000       0
   {scale_code:9.5f}     0.000     0.000     0.000     0.000     0.000
!       U         V          W           X          Y        GauSiz   LorSiz Size-Model
   {u:.6f}  {v:.6f}   {w:.6f}   {x:.6f}   {y:.6f}   0.000000   0.000000    0
      31.000     41.000     51.000     61.000     71.000      0.000      0.000
!     a          b         c        alpha      beta       gamma      #Cell Info
   {a:.6f}   {a:.6f}   {a:.6f}  90.000000  90.000000  90.000000
   {a_code:9.5f}  {a_code:9.5f}  {a_code:9.5f}    0.00000    0.00000    0.00000
!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L
  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000
     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00
"""

TAIL = """!  2Th1/TOF1    2Th2/TOF2  Pattern to plot
     10.000    110.000       1
"""


def atom_lines(phase):
    out = ""
    for label, typ, xyz, b, _, _ in phase[3]:
        out += "%-6s %-6s %8.5f %8.5f %8.5f %8.5f  0.020833   0   0   0    0\n" % (
            label, typ.upper(), xyz[0], xyz[1], xyz[2], b)
        out += "                   0.00     0.00     0.00     0.00     0.00\n"
    return out


def main():
    rng = np.random.default_rng(20261220)
    x = 10.0 + 0.005 * np.arange(20000)
    background = (400.0, -60.0, 90.0)
    fractions = (0.65, 0.35)
    volumes = [p[2] ** 3 for p in (ex.NACL, ex.MGO)]
    zm = [ex.NACL[4], ex.MGO[4]]
    base = fractions[0] / (zm[0] * volumes[0])
    # A quarter of the demo's scale: the finer step puts a quarter of the
    # counts in each point.
    scale = 0.0025
    scales = [scale, scale * (fractions[1] / (zm[1] * volumes[1])) / base]
    counts = rng.poisson(ex.pattern(x, [ex.NACL, ex.MGO], scales, background))
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, "nacl_mgo_20000.dat"), "w") as f:
        f.write("NaCl and MgO, simulated Cu K-alpha pattern (make_two_phase_bench_example.py)\n")
        f.write("%.4f %.4f %.4f\n" % (x[0], 0.005, x[-1]))
        for i in range(0, len(counts), 10):
            f.write(" ".join("%d" % c for c in counts[i:i + 10]) + "\n")
    text = HEAD.format(ratio=ex.RATIO, bkpos=ex.BKPOS, wdt=ex.WDT, cthm=ex.CTHM,
                       zero=ex.ZERO + 0.02, b0=background[0] * 1.1, b1=background[1] * 0.8,
                       b2=background[2] * 1.2)
    for n, (phase, s, scale_code, a_code) in enumerate(
            [(ex.NACL, scales[0], 11.0, 21.0), (ex.MGO, scales[1], 121.0, 131.0)], start=1):
        text += PHASE.format(n=n, name=phase[0], atz=phase[4], symbol=phase[1],
                             atoms=atom_lines(phase), scale=s * 1.15, scale_code=scale_code,
                             u=ex.U * 1.3, v=ex.V * 0.7, w=ex.W * 1.2, x=ex.X * 1.4,
                             y=ex.Y * 0.6, a=phase[2] + 0.004, a_code=a_code)
    text += TAIL
    with open(os.path.join(OUT, "nacl_mgo_20000.pcr"), "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
