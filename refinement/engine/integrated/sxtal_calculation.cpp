// The calculated integrated intensities of a pattern: the reflection loop,
// the scale-factor groups (or twin domains), the lambda/2 harmonic, groups
// of overlapped reflections and the normal equations.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/integrated/sxtal_intensities.h"
#include "engine/profiles/profiles.h"
#include "engine/reflection_terms/reflection_terms.h"
#include "engine/rigid_bodies/rigid_bodies.h"
#include "engine/run/run_fault.h"
#include "engine/structure_factors/magnetic_structure_factors.h"
#include "engine/structure_factors/structure_factors.h"
#include "sxtal_intensities_internal.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"

namespace Sxtal_Intensities {

namespace {

using Data_Model::Pattern_Calculation;
namespace Job = Data_Model::Phase_Job;

int Atom_Offset(const Pattern_Calculation& c, int phase) {
  int offset = 0;
  for (int k = 1; k < phase; ++k) offset += c.phases[k].Nat;
  return offset;
}

bool Phase_Selected(const Pattern_Calculation& c, int phase) {
  return std::abs(c.phase_patterns[phase].Irf) ==
             Data_Model::Reflection_Source::Integrated_Intensities ||
         c.global.ICRYG == Data_Model::Run_Kind::Integrated_Intensities;
}

// What the integrated-intensity calculation has no structure factors for,
// and would otherwise take as zero intensities: rigid-body phases of job
// type -4.  The message, or "" when the phase is served.
std::string Unsupported_Job(const Data_Model::Phase_Record& ph) {
  if (ph.JBT == -Job::Rigid_Body) return " has no single-crystal structure factors (use 4)";
  return "";
}

// In the first cycle, one record of the domain file for a phase with a
// domain set (the pattern's hkl option 10): the real indices, the magnetic
// share and each domain's structure factor (then those of the opposite
// chiralities), 48 values a line, the layout taken again from its start
// on the next line.
void Write_Domain_Record(const Pattern_Calculation& c, int phase, const Real3& hkl, float magnetic,
                         const Internal::Domain_Terms& terms) {
  if (c.phases[phase].MagDom_Index == 0 || c.pattern.JLKH != 10 || c.global.Current_Cycle != 1 ||
      !File_Units::Is_Connected(Internal::Domain_File_Unit))
    return;
  std::vector<float> values = {hkl[0], hkl[1], hkl[2], magnetic};
  const std::size_t n = static_cast<std::size_t>(std::clamp(terms.count, 0, 24));
  values.insert(values.end(), terms.plus.begin() + 1, terms.plus.begin() + 1 + static_cast<std::ptrdiff_t>(n));
  if (terms.chiral)
    values.insert(values.end(), terms.minus.begin() + 1,
                  terms.minus.begin() + 1 + static_cast<std::ptrdiff_t>(n));
  File_Units::Write(Internal::Domain_File_Unit, "(3f7.2,48f10.4)", values);
}

using Slot::Scale_Slot;

void Put_Number(std::span<float> deriv, int number, float value) {
  if (number >= 1 && static_cast<std::size_t>(number) <= deriv.size())
    deriv[static_cast<std::size_t>(number - 1)] = value;
}
void Add_Number(std::span<float> deriv, int number, float value) {
  if (number >= 1 && static_cast<std::size_t>(number) <= deriv.size())
    deriv[static_cast<std::size_t>(number - 1)] += value;
}

// The scale of a reflection and the derivatives of the scale parameters,
// standard (scale groups) or twin domains.
struct Scale_Model {
  const Data_Model::Phase_Pattern_Record& pp;
  bool twins = false;
  int domains = 0;
  std::array<float, 25> fraction{};  // Domain_Fraction(0 .. 24)

  float Scale(int number) const {
    if (!twins) return pp.Phase_Values[Scale_Slot(number)];
    return pp.Phase_Values[Data_Model::Phase_Slot::Scale] *
           fraction[static_cast<std::size_t>(std::clamp(number, 0, 24))];
  }
  // After DERIV has been multiplied by u: the scale derivatives of value F
  // (own scale number `own`, 0 for none; `domain` the twin domain).
  void Derivatives(std::span<float> deriv, int own, int domain, float F) const {
    if (!twins) {
      if (own == 0) return;
      const int slot = Scale_Slot(own);
      Put_Number(deriv, pp.Phase_Numbers[slot], pp.Phase_Codes[slot] * F);
      return;
    }
    const float s0 = pp.Phase_Values[Data_Model::Phase_Slot::Scale];
    const std::size_t d = static_cast<std::size_t>(std::clamp(domain, 0, 24));
    Put_Number(deriv, pp.Phase_Numbers[Data_Model::Phase_Slot::Scale],
               pp.Phase_Codes[Data_Model::Phase_Slot::Scale] * fraction[d] * F);
    const auto fraction_slot = [](int i) { return Slot::Scale_Slot_Table[static_cast<std::size_t>(i + 1)]; };
    if (domain != domains) {
      if (domain >= 1 && domain <= Slot::Twin_Fraction_Slots) {
        const int slot = fraction_slot(domain);
        Add_Number(deriv, pp.Phase_Numbers[slot], pp.Phase_Codes[slot] * s0 * F);
      }
    } else {
      for (int i = 1; i < domains; ++i) {
        const int slot = fraction_slot(i);
        Add_Number(deriv, pp.Phase_Numbers[slot], -pp.Phase_Codes[slot] * s0 * F);
      }
    }
  }
};

// Whether the satellites of propagation vector kv depend on it only
// through their real indices H + k (and (sin(theta)/lambda)^2 there): of
// every job type but the displacement modes, whose structure factor takes
// the vectors of its waves themselves (the supercell and the phases of
// the waves); their vectors of the moments alone are taken.  Flipping
// ratios of satellites are ratios of structure factors at H + k too.
bool Vector_Through_Indices(const Data_Model::Phase_Record& ph, int kv) {
  if (kv < 1 || kv > Data_Model::N_EQ) return false;
  return std::abs(ph.JBT) != Job::Displacement_Modes || ph.K_Used[kv] == 1;
}

// The slopes of |F|^2 in slot S at real indices h by the refined
// components of propagation vector kv, h moving by `chain` k (1 for the
// satellite H + k, 2 for its harmonic at 2(H + k)): d|F|^2/dk_e =
// chain d|F|^2/dh_e, taken by central differences of the structure factor
// at h +- 1e-3 along e, as the powder patterns take theirs.  Taken
// before the reflection's own structure factor, whose sums and magnetic
// share are the ones left; the services' derivatives of the shifted
// reflections go to a scratch vector, and they write no domain record.
struct Vector_Slopes {
  std::array<float, 3> d{};
  bool any = false;
};

Vector_Slopes Slopes_By_Vector(const Pattern_Calculation& c, int S, int kv, float chain, int phase,
                               const std::array<int, 3>& hkl_int, const Real3& hkl,
                               Structure_Factors::Sf_Workspace& work, Extinction_Warning& warning) {
  Vector_Slopes out;
  const Data_Model::Phase_Record& ph = c.phases[phase];
  const Data_Model::Phase_Pattern_Record& pp = c.phase_patterns[phase];
  if (!Vector_Through_Indices(ph, kv)) return out;
  std::vector<float> scratch(c.deriv.size(), 0.0f);
  const Pattern_Calculation own = Data_Model::With_Own_Outputs(c, scratch, c.vx, c.rjac, c.objects);
  constexpr float Step = 1.0e-3f;
  for (int e = 1; e <= 3; ++e) {
    const int number = ph.Kvec_Numbers(kv, e);
    if (number < 1 || static_cast<std::size_t>(number) > c.deriv.size()) continue;
    out.any = true;
    float f[2] = {0.0f, 0.0f};
    for (int side = 0; side < 2; ++side) {
      Real3 h = hkl;
      h[static_cast<std::size_t>(e - 1)] += side == 0 ? Step : -Step;
      if (!Internal::Sf_Of_Job(own, S, phase, hkl_int, h, Internal::Stl2(pp, h), f[side], work, warning, false))
        f[side] = 0.0f;
    }
    out.d[static_cast<std::size_t>(e - 1)] = chain * (f[0] - f[1]) / (2.0f * Step);
  }
  return out;
}

void Add_Vector_Derivatives(const Pattern_Calculation& c, int kv, int phase,
                            const Vector_Slopes& slopes, std::span<float> deriv) {
  if (!slopes.any) return;
  const Data_Model::Phase_Record& ph = c.phases[phase];
  for (int e = 1; e <= 3; ++e)
    Add_Number(deriv, ph.Kvec_Numbers(kv, e), ph.Kvec_Codes(kv, e) * slopes.d[static_cast<std::size_t>(e - 1)]);
}

Scale_Model Make_Scale_Model(const Pattern_Calculation& c, int phase, bool twins) {
  Scale_Model m{.pp = c.phase_patterns[phase]};
  if (!twins) return m;
  m.twins = true;
  m.domains = std::clamp(c.phases[phase].N_Domains, 0, Slot::Max_Twin_Domains);
  m.fraction = Internal::Domain_Fractions(m.pp, m.domains);
  return m;
}

}  // namespace

Harmonic Evaluate_Harmonic(const Pattern_Calculation& c, int L, int phase, int kv,
                           const std::array<int, 3>& hkl_int, const Real3& hkl, float lambda,
                           std::span<float> deriv, bool vector_slopes,
                           Structure_Factors::Sf_Workspace& work, Extinction_Warning& warning) {
  Data_Model::Dynamic_Arrays& A = c.arrays;
  const std::array<int, 3> twice = {2 * hkl_int[0], 2 * hkl_int[1], 2 * hkl_int[2]};
  const Real3 hkl2 = {2.0f * hkl[0], 2.0f * hkl[1], 2.0f * hkl[2]};
  const float s22 = Internal::Stl2(c.phase_patterns[phase], hkl2);
  std::fill(deriv.begin(), deriv.end(), 0.0f);
  // The harmonic of a satellite lies at 2(H + k), no satellite of the
  // phase's vectors: it is computed as a fundamental there, and moves by
  // 2 k.
  A.IHKL(L, c.p) = 0;
  const Vector_Slopes k_slopes =
      vector_slopes ? Slopes_By_Vector(c, L, kv, 2.0f, phase, twice, hkl2, work, warning)
                    : Vector_Slopes{};
  Harmonic h;
  if (!Sxtal_Sf_Dispatch(c, L, phase, twice, hkl2, s22, h.f2, work, warning)) h.f2 = 0.0f;
  A.FF(L, c.p) = h.f2;
  Add_Vector_Derivatives(c, kv, phase, k_slopes, deriv);
  Extinction_Correction(c, L, phase, hkl2, s22, 0.5f * lambda, warning);
  h.y = A.CORR(L, c.p);
  return h;
}

Extinction_Warning Calculate_Observations(const Pattern_Calculation& c, int nparref, bool twins,
                                          const Observation_Sink& sink) {
  if (const std::string fault = Check_Intensity_Codes(c); !fault.empty())
    Run_Services::Fatal_Stop(fault);
  Data_Model::Dynamic_Arrays& A = c.arrays;
  const int p = c.p;
  const int npar = std::clamp(nparref, 0, static_cast<int>(c.deriv.size()));
  const std::span<float> deriv = c.deriv.first(static_cast<std::size_t>(npar));
  Extinction_Warning warning;
  std::vector<float> acc(static_cast<std::size_t>(npar), 0.0f);
  Structure_Factors::Sf_Workspace work;
  const int ntot = Phase_Intensity_Range(c, c.global.NPHASE).total;

  for (int phase = 1; phase <= c.global.NPHASE; ++phase) {
    if (!Phase_Selected(c, phase)) continue;
    const Data_Model::Phase_Record& ph = c.phases[phase];
    const Data_Model::Phase_Pattern_Record& pp = c.phase_patterns[phase];
    const Intensity_Range range = Phase_Intensity_Range(c, phase);
    const Scale_Model scales = Make_Scale_Model(c, phase, twins);
    const bool flipping_data = pp.itypd == Data_Model::Intensity_Data::Flipping_Ratios;
    const bool flipping = std::abs(ph.JBT) == Job::Nuclear_Magnetic && flipping_data;
    const bool vector_derivatives = npar > 0;
    const bool harmonic = Harmonic_Switch(pp);
    const float x_half = pp.Phase_Values[Slot::Lambda_Half];
    const int p35 = pp.Phase_Numbers[Slot::Lambda_Half];
    const Internal::Observation_Weights weights = Internal::Weights_Of(c, phase, 0.01f);
    // Time of flight, and every Laue observation (whose phase has no
    // wavelength of its own), take the reflection's wavelength.
    const bool own_wavelength = pp.Jtyp == Data_Model::Job_Type::Neutron_Tof ||
                                c.pattern.IXUNIT == Data_Model::X_Unit::Integrated_Intensities;
    int harmonics = 0;
    std::fill(acc.begin(), acc.end(), 0.0f);
    float G = 0.0f;

    for (int S = range.last; S >= range.first; --S) {
      const Reflection_Terms::Reflection_Code code = Reflection_Terms::Decode_Reflection(A.IREFS(S, p));
      const std::array<int, 3> hkl_int = {code.h, code.k, code.l};
      const int kv = A.IHKL(S, p);
      const Real3 hkl = Internal::Real_Indices(ph, hkl_int, kv);
      const float s2 = Internal::Stl2(pp, hkl);
      std::fill(deriv.begin(), deriv.end(), 0.0f);
      const int icod = A.ICOD(S, p), iww = A.IWW(S, p);
      float lambda = pp.Lambda;
      float u = 0.0f;
      bool contributes = true;
      if (icod != 0) {
        float f2 = 0.0f;
        const Vector_Slopes k_slopes =
            vector_derivatives
                ? Slopes_By_Vector(c, S, kv, 1.0f, phase, hkl_int, hkl, work, warning)
                : Vector_Slopes{};
        if (!Sxtal_Sf_Dispatch(c, S, phase, hkl_int, hkl, s2, f2, work, warning)) f2 = 0.0f;
        A.FF(S, p) = f2;
        Add_Vector_Derivatives(c, kv, phase, k_slopes, deriv);
        if (flipping) {
          A.CORR(S, p) = 1.0f;
          u = 1.0f;
        } else {
          u = scales.Scale(std::abs(icod));
          if (own_wavelength) lambda = A.REFS(S, 5, p);
          Extinction_Correction(c, S, phase, hkl, s2, lambda, warning);
          for (float& d : deriv) d *= u;
          scales.Derivatives(deriv, std::abs(icod), std::abs(icod), f2);
        }
        const float corr = A.CORR(S, p);
        for (std::size_t q = 0; q < acc.size(); ++q) acc[q] += deriv[q] * corr;
      } else {
        A.FF(S, p) = 0.0f;
        A.CORR(S, p) = 1.0f;
        if (!harmonic) {
          contributes = false;
        } else {
          u = scales.Scale(std::abs(iww));
          if (own_wavelength) lambda = A.REFS(S, 5, p);
        }
      }
      float h_term = 0.0f;
      if (contributes && harmonic && iww != 0) {
        ++harmonics;
        const int L = Harmonic_Slot(c, ntot, harmonics);
        const Harmonic half = Evaluate_Harmonic(c, L, phase, kv, hkl_int, hkl, lambda, deriv,
                                                vector_derivatives, work, warning);
        const float f22 = half.f2, y2 = half.y;
        for (float& d : deriv) d *= u;
        // The scale of the harmonic of a code-0 reflection is that of its
        // IWW: it has that scale's derivative too.
        const int own = icod != 0 ? std::abs(icod) : std::abs(iww);
        scales.Derivatives(deriv, own, own, f22);
        for (std::size_t q = 0; q < acc.size(); ++q) acc[q] += deriv[q] * y2 * x_half;
        if (p35 >= 1 && p35 <= npar)
          acc[static_cast<std::size_t>(p35 - 1)] += pp.Phase_Codes[Slot::Lambda_Half] * f22 * u * y2;
        h_term = x_half * f22 * y2;
      }
      if (contributes) G += u * (h_term + A.FF(S, p) * A.CORR(S, p));

      const float fo = A.FOBS(S, p), sigma = A.SIGM(S, p);
      if (fo >= 0.0f && Internal::Accepted(flipping_data, fo, sigma, pp.RMub)) {
        const Internal::Weight wv = weights.Of(sigma, fo, G, A.REFS(S, 4, p));
        const float w = wv.q * pp.RMua * (twins ? 1.0f : c.pattern.W_PAT) / std::max(1e-10f, wv.V);
        sink({.slot = S, .fo = fo, .G = G, .w = w, .derivatives = acc});
        std::fill(acc.begin(), acc.end(), 0.0f);
        G = 0.0f;
      } else if (fo >= 0.0f) {
        std::fill(acc.begin(), acc.end(), 0.0f);
        G = 0.0f;
      }
    }
  }
  return warning;
}

namespace {

Extinction_Warning Calculate(const Pattern_Calculation& c, int nparref, bool twins) {
  return Add_Observations_To_Normal_Equations(c, nparref, [&](const Observation_Sink& sink) {
    return Calculate_Observations(c, nparref, twins, sink);
  });
}

}  // namespace

Extinction_Warning Add_Observations_To_Normal_Equations(
    const Pattern_Calculation& c, int nparref,
    const std::function<Extinction_Warning(const Observation_Sink&)>& calculate) {
  const int npar = std::clamp(nparref, 0, static_cast<int>(c.deriv.size()));
  Profiles::Normal_Block block(npar);
  const Extinction_Warning warning = calculate([&](const Observation& o) {
    if (!o.derivatives.empty()) block.Add(o.derivatives.first(static_cast<std::size_t>(npar)), o.fo - o.G, o.w);
  });
  if (npar > 0) block.Add_To(c.vx, c.rjac, c.limits.MaxPARAM);
  return warning;
}

Intensity_Range Phase_Intensity_Range(const Pattern_Calculation& c, int phase) {
  Intensity_Range r;
  int through = 0;
  for (int k = 1; k <= c.global.NPHASE; ++k) {
    const int n = c.phase_patterns[k].Int_Stats.NREF_INT;
    r.total += n;
    if (k <= phase) through += n;
  }
  const int n = phase >= 1 && phase <= c.global.NPHASE ? c.phase_patterns[phase].Int_Stats.NREF_INT : 0;
  const int base = std::max(0, c.limits.MaxREFLT - through);
  r.first = base + 1;
  r.last = base + n;
  return r;
}

bool Sxtal_Sf_Dispatch(const Pattern_Calculation& c, int slot, int phase,
                       const std::array<int, 3>& hkl_int, const Real3& hkl, float s2,
                       float& result, Structure_Factors::Sf_Workspace& work,
                       Extinction_Warning& warning) {
  return Internal::Sf_Of_Job(c, slot, phase, hkl_int, hkl, s2, result, work, warning, true);
}

namespace Internal {

bool Sf_Of_Job(const Pattern_Calculation& c, int slot, int phase, const std::array<int, 3>& hkl_int,
               const Real3& hkl, float s2, float& result, Structure_Factors::Sf_Workspace& work,
               Extinction_Warning& warning, bool domain_record) {
  using Internal::Share_Kind;
  const Data_Model::Phase_Record& ph = c.phases[phase];
  const int offset = Atom_Offset(c, phase);
  const Structure_Factors::Real3 h = hkl;
  Data_Model::Dynamic_Arrays& A = c.arrays;
  const int kv = A.IHKL(slot, c.p);
  float f2 = 0.0f;
  Internal::Domain_Terms terms;
  const auto record = [&](float magnetic) {
    if (domain_record) Write_Domain_Record(c, phase, hkl, magnetic, terms);
    return magnetic;
  };
  // Every call of a phase with a domain set writes its record; a job type
  // that computes no magnetic part gives 0 there, with no domain values.
  switch (ph.JBT) {
    case Job::Crystal_Structure:
      Structure_Factors::Object_Phase_Sf(c, slot, phase, ph.Nsym, ph.Nat, offset, ph.Cen, h, s2, f2,
                                         &work);
      record(0.0f);
      result = f2;
      return true;
    case Job::Symmetry_Modes:
    case -Job::Symmetry_Modes:
      Structure_Factors::Object_Phase_Sf_Alt(c, slot, phase, ph.Nsym, ph.Nat, offset, ph.Cen, h, s2,
                                             f2, &work);
      record(0.0f);
      result = f2;
      return true;
    case Job::Magnetic:
    case -Job::Magnetic: {
      // A phase whose moments are modulated scatters no magnetic
      // intensity into the fundamentals.
      const float m = record(kv == 0 && ph.Nvk != 0 ? 0.0f
                                                    : Internal::Magnetic_Share(c, slot, phase, offset, h, s2,
                                                                               Share_Kind::Full, &terms, &work));
      A.FF_Mag(slot, c.p) = m;
      result = m;
      return true;
    }
    case Job::Magnetic_Spherical:
    case -Job::Magnetic_Spherical:
      Structure_Factors::Conical_Magnetic_Sf(c, slot, phase, ph.Nsym, ph.Nat, offset, ph.Cen,
                                             hkl_int, h, s2, f2, kv);
      A.FF_Mag(slot, c.p) = record(f2);
      result = f2;
      return true;
    case Job::Nuclear_Magnetic:
    case -Job::Nuclear_Magnetic: {
      if (c.phase_patterns[phase].itypd == Data_Model::Intensity_Data::Flipping_Ratios) {
        const bool derivatives = c.global.NREF_Count > 0 &&
                                 Data_Model::Least_Squares_Run(c.global.ICRYG);
        result = Flipping_Ratio_Sf(c, slot, phase, ph.Nsym, ph.Nat, offset, ph.Cen, hkl, s2,
                                   warning, derivatives);
        record(0.0f);
        return true;
      }
      if (kv != 0) {
        // A satellite: the moments alone.
        const float m =
            record(Internal::Magnetic_Share(c, slot, phase, offset, h, s2, Share_Kind::Full, &terms, &work));
        A.FF_Mag(slot, c.p) = m;
        result = m;
        return true;
      }
      // A fundamental: the nuclear part unless the reflection has none of
      // its own (a code of 0 or below without a harmonic), and the moments
      // of a phase that puts them on the fundamentals.
      const int icod = A.ICOD(slot, c.p), iww = A.IWW(slot, c.p);
      if (icod > 0 || iww > 0)
        Structure_Factors::Object_Phase_Sf(c, slot, phase, ph.Nsym, ph.Nat, offset, ph.Cen, h, s2,
                                           f2, &work);
      float m = 0.0f;
      if ((ph.MagMat > 0 && ph.Nvk == 0) || ph.Mag_Mark == 1)
        m = Internal::Magnetic_Share(c, slot, phase, offset, h, s2, Share_Kind::Fundamental, &terms, &work);
      A.FF_Mag(slot, c.p) = record(m);
      result = f2 + m;
      return true;
    }
    case Job::Rigid_Body:
      Rigid_Bodies::Rigid_Body_Sf(c, slot, phase, ph.Nsym, ph.Nat, offset, ph.Cen, h, s2, f2);
      record(0.0f);
      result = f2;
      return true;
    case Job::Displacement_Modes:
    case -Job::Displacement_Modes: {
      // A satellite of a vector that no displacement wave takes has no
      // nuclear part: H + k is no point of the supercell's lattice.
      if (kv == 0 || (kv >= 1 && kv <= Data_Model::N_EQ && ph.K_Used_15[kv] == 1))
        Structure_Factors::Modulated_Sf(c, slot, phase, ph.Nsym, ph.Nat, offset, ph.Cen, h, s2, f2);
      float m = 0.0f;
      if (ph.MagMat > 0 && kv >= 1 && kv <= Data_Model::N_EQ && ph.K_Used[kv] == 1)
        m = Internal::Magnetic_Share(c, slot, phase, offset, h, s2, Share_Kind::Modulated, &terms, &work);
      A.FF_Mag(slot, c.p) = record(m);
      result = f2 + m;
      return true;
    }
    default:
      return false;
  }
}

}  // namespace Internal

std::string Check_Intensity_Codes(const Pattern_Calculation& c) {
  const Data_Model::Dynamic_Arrays& A = c.arrays;
  const int p = c.p;
  int generated = 0;
  for (int k = 1; k <= c.global.NPHASE; ++k) generated += c.phase_patterns[k].Reflection_Counts;
  for (int phase = 1; phase <= c.global.NPHASE; ++phase) {
    if (!Phase_Selected(c, phase)) continue;
    const Data_Model::Phase_Record& ph = c.phases[phase];
    const Data_Model::Phase_Pattern_Record& pp = c.phase_patterns[phase];
    const Intensity_Range range = Phase_Intensity_Range(c, phase);
    if (const std::string refused = Unsupported_Job(ph); !refused.empty())
      return Format_IO::Write("(a,i3,a,i4,a)", " => Phase", phase, ": job type", ph.JBT, refused);
    if ((ph.N_Domains < 0 || ph.N_Domains > Slot::Max_Twin_Domains))
      return Format_IO::Write("(a,i3,a,i4,a,i3)", " => Phase", phase, ": N_Domains =", ph.N_Domains,
                              " exceeds the largest number of twin domains:", Slot::Max_Twin_Domains);
    const bool harmonic = Harmonic_Switch(pp);
    int harmonics = 0;
    for (int S = range.last; S >= range.first; --S) {
      const int icod = A.ICOD(S, p), iww = A.IWW(S, p);
      // A domain has a fraction slot, or is the last one (the complement).
      const int largest = ph.N_Domains > 0 ? std::max(Slot::Twin_Fraction_Slots, ph.N_Domains)
                                           : Slot::Max_Scale_Number;
      if (std::abs(icod) > largest || std::abs(iww) > largest) {
        const Reflection_Terms::Reflection_Code code = Reflection_Terms::Decode_Reflection(A.IREFS(S, p));
        return Format_IO::Write("(a,3i4,a,i3,a,2i6,a,i3)", " => Reflection", code.h, code.k, code.l,
                                " of phase", phase, ": scale or domain codes", icod, iww,
                                " beyond the largest,", largest);
      }
      if (harmonic && iww != 0 && (icod != 0 || iww != 0)) ++harmonics;
    }
    const int room = c.limits.MaxREFLT - range.total - generated;
    if (harmonics > room)
      return Format_IO::Write("(a,i3,a,i3,a,i8,a)", " => Phase", phase, " of pattern", p,
                              ": no room for the lambda/2 harmonics; raise MaxREFLT by",
                              harmonics - std::max(room, 0), " reflections");
  }
  return {};
}

Extinction_Warning Calc_Sxtal_Intensities_Deriv(const Pattern_Calculation& c, int nparref) {
  return Calculate(c, nparref, false);
}

Extinction_Warning Calc_Sxtal_Intensities_Deriv_Alt(const Pattern_Calculation& c, int nparref) {
  return Calculate(c, nparref, true);
}

}  // namespace Sxtal_Intensities
