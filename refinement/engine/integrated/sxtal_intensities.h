// Sxtal_Intensities: the calculated integrated intensities of single
// crystals (and of integrated powder peak clusters), with their extinction,
// their derivatives and their agreement factors.
//
//   Extinction_Correction          the extinction factor y of one reflection
//                                  (CORR) and the derivative terms of the
//                                  refined extinction parameters (DERIV)
//   Sxtal_Sf_Dispatch              |F|^2 of one reflection by the phase's
//                                  job type, derivatives added to DERIV
//   Calc_Sxtal_Intensities_Deriv,  the calculated values of a pattern, added
//   Calc_Sxtal_Intensities_Deriv_Alt   to the normal equations (the second
//                                  form for phases with twin domains)
//   Sxtal_R_Factors                the agreement factors of one phase in one
//                                  pattern: stored for the cycle's chi^2
//                                  (mode 2) and listed (mode 0)
//
// Conventions
// - Single precision.  Patterns, phases, reflection slots and parameter
//   numbers count from 1.  The integrated intensities of a pattern lie at
//   the top of its reflection arrays, phase 1 highest (Intensity_Range).
// - The numerical routines take the records of one pattern as a
//   Data_Model::Pattern_Calculation (c.p the pattern) and write only its
//   column of the arrays and its derivative vector and normal equations.
// - A derivative of a phase parameter is written times the multiplier of
//   its code (Phase_Codes after decoding), as its shift is applied.
#pragma once

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data_model/pattern_calculation.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_slot.h"

namespace Structure_Factors {
struct Sf_Workspace;
}

namespace Sxtal_Intensities {

using Real3 = std::array<float, 3>;

// ---- the slots of the phase parameters that these routines read ---------------

namespace Slot {
// Ext1 .. Ext7 of an integrated-intensity pattern (the slots of the profile
// parameters 13 .. 19 in powder patterns).
inline constexpr int Ext(int i) { return Data_Model::Phase_Slot::Extinction(i); }
inline constexpr int Lambda_Half = Data_Model::Phase_Slot::Lambda_Half;  // "x-Lambda/2"
inline constexpr int Chiral_Fraction = Data_Model::Phase_Slot::Chiral_Fraction;
inline constexpr int Max_Scale_Number = Data_Model::Phase_Slot::Max_Scale_Factors;
// Scale factor number g = 0 .. 24 -> its slot (0 and 1 both the first).
inline constexpr std::array<int, Max_Scale_Number + 1> Scale_Slot_Table = [] {
  std::array<int, Max_Scale_Number + 1> slots{};
  slots[0] = Data_Model::Phase_Slot::Scale;
  for (int g = 1; g <= Max_Scale_Number; ++g)
    slots[static_cast<std::size_t>(g)] = Data_Model::Phase_Slot::Scale_Factor(g);
  return slots;
}();
// The slot of a reflection's scale-factor number whatever its sign (beyond
// 24: the last).
inline int Scale_Slot(int number) {
  return Scale_Slot_Table[static_cast<std::size_t>(std::clamp(std::abs(number), 0, Max_Scale_Number))];
}
// Twin domains of the alternative calculation: at most 24.  The fractions
// of domains 1 .. 23 are the scale slots of numbers 2 .. 24; the last
// domain's is the complement of the others, so a 24th needs no slot.
inline constexpr int Max_Twin_Domains = 24;
inline constexpr int Twin_Fraction_Slots = 23;
}  // namespace Slot

// The range of slots first .. last that phase `phase` of pattern c.p holds
// in the top of the reflection arrays, and the pattern's total count.
struct Intensity_Range {
  int first = 1, last = 0, total = 0;
};
Intensity_Range Phase_Intensity_Range(const Data_Model::Pattern_Calculation& c, int phase);

// ---- extinction ----------------------------------------------------------------

// The warning of a reflection whose cell does not fit (sin(theta) > 1): the
// last one's line, shown once by the intensity routine when pending.
struct Extinction_Warning {
  static constexpr std::size_t Line_Width = 120;
  std::string line;
  bool pending = false;
  // The last flipping ratio whose I- was 0 (its R taken as 1).
  std::string zero_minus_line;
  bool zero_minus = false;
  // A flipping ratio whose code names no scale factor (|ICOD| outside 1..6):
  // its magnetic scale is taken as 0.
  bool unknown_scale = false;
  static constexpr std::string_view Unknown_Scale_Line =
      "  Warning!!, Integer identifying scale factor larger than 6. A zero is assumed.";
  // The lines to show once the routine that collected them is done.
  std::vector<std::string> Lines() const {
    std::vector<std::string> l;
    if (pending) l.push_back(line);
    if (zero_minus) l.push_back(zero_minus_line);
    if (unknown_scale) l.emplace_back(Unknown_Scale_Line);
    return l;
  }
};

// CORR(reflection, c.p) = s y of reflection `reflection` of phase `phase`
// (hkl its real indices, stl2 = (sin(theta)/lambda)^2, lambda the
// wavelength, for time of flight the reflection's own); the derivatives of
// F^2 that DERIV holds are turned into those of y F^2 over y (times
// 1 + (F^2 / y) dy/dF^2), then for every refined extinction parameter m,
// DERIV(m) = multiplier F^2 (dy/dExt) / y (overwritten); the caller
// multiplies them by the scale and CORR.  A negative Ext1 of model 1 is used as 1e-5 (the caller
// stores it back: Clamp_Shelx_Extinction).
void Extinction_Correction(const Data_Model::Pattern_Calculation& c, int reflection, int phase,
                           const Real3& hkl, float stl2, float lambda, Extinction_Warning& warning);
// Ext1 = 1e-5 in the records when it is negative under model 1.
void Clamp_Shelx_Extinction(Data_Model::Engine_Records& R, int pattern, int phase);
void Clamp_Shelx_Extinction(int pattern, int phase);

// ---- flipping ratios --------------------------------------------------------------

// The extinction factors of the three intensity terms of a flipping ratio
// (the two interference signs and the magnetic term), their derivatives
// by Ext1 .. Ext6 (dy[term][k - 1]) and by the magnetic structure factor
// (dy_fm: dy1/dRe, dy1/dIm, dy2/dRe, dy2/dIm, dy3/dRe, dy3/dIm).
struct Polarised_Extinction {
  std::array<float, 3> y{1.0f, 1.0f, 1.0f};
  std::array<std::array<float, 6>, 3> dy{};
  std::array<float, 6> dy_fm{};
};
// Factors of 1 for the origin, powder clusters, no model, and a cell that
// does not fit the reflection (then with the warning line).
Polarised_Extinction Flipping_Ratio_Extinction(const Data_Model::Pattern_Calculation& c,
                                               int reflection, int phase, const Real3& hkl,
                                               float s2, float fn_re, float fn_im, float fm_re,
                                               float fm_im, Extinction_Warning& warning);
// R = I+/I- of reflection `reflection` of phase `phase` (its first `nsym`
// operators, `nat` atoms after `first_atom`, icent 1 acentric): nuclear and
// magnetic structure factors of the atoms ("MPOL" and the aspherical
// orbital and multipole atoms magnetic), the magnetic one times the scale
// ICOD selects (1..5 and 6: slot 12), q2 = GAM, the beam polarisations,
// the extinction, all of the whole cell (the sums over the operators times
// the phase's amplitude multiplier).  Writes GGI, CCI (nuclear), ASFA,
// BSFA (magnetic), FF_Mag = |FM|^2 and FHASEN when Fou asks; with `derivatives`
// adds dR by the scale, extinction and form-factor parameters to c.deriv.
float Flipping_Ratio_Sf(const Data_Model::Pattern_Calculation& c, int reflection, int phase,
                        int nsym, int nat, int first_atom, int icent, const Real3& h, float s2,
                        Extinction_Warning& warning, bool derivatives);

// ---- structure factors -----------------------------------------------------------

// |F|^2 of reflection slot `slot` of phase `phase` (hkl_int the indices,
// hkl the real indices, s2 = (sin(theta)/lambda)^2) by the phase's job
// type; the services add their derivatives into c.deriv.  Returns false
// (result untouched) for a job type that has no service here.
bool Sxtal_Sf_Dispatch(const Data_Model::Pattern_Calculation& c, int slot, int phase,
                       const std::array<int, 3>& hkl_int, const Real3& hkl, float s2,
                       float& result, Structure_Factors::Sf_Workspace& work,
                       Extinction_Warning& warning);

// ---- the calculated intensities of a pattern ------------------------------------------

// Faults of the codes that would leave the slot tables: the reflection's
// scale number or domain beyond its table, the phase's N_Domains, or no room
// for the slots of the lambda/2 harmonics.  Empty when the pattern is sound.
std::string Check_Intensity_Codes(const Data_Model::Pattern_Calculation& c);

// The lambda/2 harmonic of a reflection of phase `phase` (hkl_int its
// indices, hkl its real indices with vector kv, lambda its wavelength),
// evaluated in scratch slot L as a fundamental at twice the indices: |F|^2
// into FF(L) and the extinction factor at lambda/2 into CORR(L), both
// returned.  `deriv` is cleared and receives the derivatives of the
// services, with `vector_slopes` those by the refined components of kv too.
struct Harmonic {
  float f2 = 0.0f, y = 1.0f;
};
Harmonic Evaluate_Harmonic(const Data_Model::Pattern_Calculation& c, int L, int phase, int kv,
                           const std::array<int, 3>& hkl_int, const Real3& hkl, float lambda,
                           std::span<float> deriv, bool vector_slopes,
                           Structure_Factors::Sf_Workspace& work, Extinction_Warning& warning);
// Whether the lambda/2 harmonics of a phase's reflections are calculated:
// its fraction refined or above 1e-4.
inline bool Harmonic_Switch(const Data_Model::Phase_Pattern_Record& pp) {
  return pp.Phase_Numbers[Slot::Lambda_Half] != 0 || pp.Phase_Values[Slot::Lambda_Half] > 0.0001f;
}
// The scratch slot of the n-th harmonic (n = 1, 2, ... within a phase) of a
// pattern of `total` integrated-intensity reflections: directly below them.
inline int Harmonic_Slot(const Data_Model::Pattern_Calculation& c, int total, int n) {
  return c.limits.MaxREFLT - total - n;
}

// FF and CORR of every integrated-intensity reflection of pattern c.p, the
// harmonics in their scratch slots, and each observation added to c.vx
// and c.rjac (upper triangle).  Returns the extinction warning (shown by
// the caller once when pending).
// One observation of the least-squares sums: the slot that closes its
// group, the observed and calculated values, the weight and the
// derivatives of the calculated value (DERIV(q) = derivatives[q - 1]).
struct Observation {
  int slot = 0;
  float fo = 0, G = 0, w = 0;
  std::span<const float> derivatives;
};
using Observation_Sink = std::function<void(const Observation&)>;
// The calculation of a pattern's integrated intensities, each observation
// handed to the sink (the normal equations; a test or a benchmark).
Extinction_Warning Calculate_Observations(const Data_Model::Pattern_Calculation& c, int nparref,
                                          bool twins, const Observation_Sink& sink);
// The observations that `calculate` hands to its sink added to the normal
// equations c.rjac and c.vx, in blocks of rows by the optimised BLAS (the
// same observations in the same order give the same bits).
Extinction_Warning Add_Observations_To_Normal_Equations(
    const Data_Model::Pattern_Calculation& c, int nparref,
    const std::function<Extinction_Warning(const Observation_Sink&)>& calculate);

Extinction_Warning Calc_Sxtal_Intensities_Deriv(const Data_Model::Pattern_Calculation& c,
                                                int nparref);
Extinction_Warning Calc_Sxtal_Intensities_Deriv_Alt(const Data_Model::Pattern_Calculation& c,
                                                    int nparref);

// ---- agreement factors ------------------------------------------------------------

struct Sxtal_Agreement {
  int phase = 0;
  float RF2 = 0, RF2w = 0, RF = 0, chi2 = 0;
  // Flipping ratios.
  float RFlip = 0, RFlipW = 0, R1_Flip = 0, R1_FlipW = 0;
  // Fundamental and satellite reflections (phases with propagation vectors).
  float RF_Fund = 0, RF2_Fund = 0, RF2w_Fund = 0;
  float RF_Sat = 0, RF2_Sat = 0, RF2w_Sat = 0;
  float max_dif_sig = 0;  // largest |Fo - Fc| sqrt(w)
  int accepted = 0;
};
// The agreement of phase `phase` in pattern `pattern`; stores Chi2_Integrated,
// R_Bragg and the weighted sums of the phase.  Mode 0 also writes the
// factors to the screen and the listing and keeps the largest weighted
// difference (Max_Dif_Sig); mode 1, the final call, writes the banner and
// factors on the listing and the summary, the table of every reflection on
// the listing, the flipping ratios on the hkl file (JLKH 2), the sorted
// list on the profile file (PL_PRF not 0) and "<code>_bad_refl.hkl" with
// the reflections whose |weighted difference| exceeds 0.6 Max_Dif_Sig;
// mode 2 writes nothing.  With LST2 4 (and Ipr not negative) every mode
// puts Fobs and Fcalc of the accepted observations against sin(theta)/lambda
// into Y, YC and TXV of an integrated-intensity pattern; for the plotted
// pattern NPTS becomes their number and the live plot is called with
// `plot_number`.
// On the records R; without R on the process's.
Sxtal_Agreement Sxtal_R_Factors(Data_Model::Engine_Records& R, int pattern, int phase, int mode,
                                int plot_number = 0);
Sxtal_Agreement Sxtal_R_Factors(int pattern, int phase, int mode, int plot_number = 0);
// The largest |Fo - Fc| sqrt(w) of the last mode-0 call.
float& Max_Dif_Sig();
// The refined parameters of a phase (the P of the chi^2's N - P): the
// distinct numbers of its parameter slots in the pattern of c and of its
// atoms.  The pattern's own refined parameters (a Laue spectrum, efficiency
// or absorption) do not count.
int Phase_Parameter_Count(const Data_Model::Pattern_Calculation& c, int phase);

// "<code>.int": the values of a simulation run (FOBS) of phase `phase` in
// pattern `pattern` as an integrated-intensity file (title, format line,
// wavelength and kind, the UB matrix and vectors when the phase has them,
// then one line per reflection of the top NREFL_PH slots, pseudo sigma
// 0.1, code 1).  Written at the end of every agreement call of a
// simulation run; the file is closed when complete.
void Write_Int_File(Data_Model::Engine_Records& R, int phase, int pattern);
void Write_Int_File(int phase, int pattern);

}  // namespace Sxtal_Intensities
