// What the sources of Sxtal_Intensities share.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/data_model/engine_limits.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/integrated/sxtal_intensities.h"

namespace Sxtal_Intensities::Internal {

// The real indices: h k l plus propagation vector v of the phase (0: none).
inline Real3 Real_Indices(const Data_Model::Phase_Record& ph, const std::array<int, 3>& h, int v) {
  Real3 r = {static_cast<float>(h[0]), static_cast<float>(h[1]), static_cast<float>(h[2])};
  if (v >= 1 && v <= Data_Model::N_EQ)
    for (int c = 0; c < 3; ++c) r[static_cast<std::size_t>(c)] += ph.Kvec_Values(v, c + 1);
  return r;
}

// (sin(theta)/lambda)^2 = (A h^2 + B k^2 + C l^2 + D k l + E h l + F h k)/4
// from the reciprocal metric of the phase in the pattern.
inline float Stl2(const Data_Model::Phase_Pattern_Record& pp, const Real3& x) {
  const auto m = [&pp](int k) { return pp.Phase_Values[Data_Model::Phase_Slot::Metric(k)]; };
  const float h = x[0], k = x[1], l = x[2];
  return 0.25f * (m(1) * h * h + m(2) * k * k + m(3) * l * l + m(4) * k * l + m(5) * h * l +
                  m(6) * h * k);
}

// Domain_Fraction(0 .. 24) of a twinned phase: 0, the fractions of domains
// 1 .. 23 from the scale slots of numbers 2 .. 24, the last domain's the
// complement of the others.
inline std::array<float, 25> Domain_Fractions(const Data_Model::Phase_Pattern_Record& pp,
                                              int domains) {
  std::array<float, 25> f{};
  for (int j = 1; j <= Slot::Twin_Fraction_Slots; ++j)
    f[static_cast<std::size_t>(j)] =
        pp.Phase_Values[Slot::Scale_Slot_Table[static_cast<std::size_t>(j + 1)]];
  if (domains >= 1 && domains <= Slot::Max_Twin_Domains) {
    float sum = 0.0f;
    for (int j = 1; j < domains; ++j) sum += f[static_cast<std::size_t>(j)];
    f[static_cast<std::size_t>(domains)] = 1.0f - sum;
  }
  return f;
}

// Whether an observation enters the sums: Fo >= n sigma, and for a flipping
// ratio |Fo - 1| >= n sigma (the rule by which the reader counts them).
inline bool Accepted(bool flipping, float fo, float sigma, float n_sigma) {
  return flipping ? std::abs(fo - 1.0f) >= n_sigma * sigma : fo >= n_sigma * sigma;
}

struct Weight {
  float q = 1.0f, V = 0.0f;
};

// The weighting scheme of an integrated-intensity phase: the factor q and
// the variance V of an observation Fo with sigma, calculated value G and
// sin(theta)/lambda stl.  `scheme2` is the factor of P^2 in scheme 2.  The
// variances of a phase with Rmuc above 0.9 are multiplied by its last chi^2
// once that is above 0.1 (before the first agreement pass it is 0).
struct Observation_Weights {
  int scheme = 0;
  float mean_variance = 0.0f, scheme2 = 0.01f, chi2_factor = 1.0f;
  std::array<float, 6> abcdef{};

  Weight Of(float sigma, float fo, float G, float stl) const {
    Weight w;
    switch (scheme) {
      case 1:
        w.V = mean_variance;
        break;
      case 2: {
        const float P = (fo + 2.0f * G) / 3.0f;
        w.V = sigma * sigma + scheme2 * P * P;
        break;
      }
      case 3: {
        const auto [a, b, c, d, e, f] = abcdef;
        const float P = f * fo + (1.0f - f) * G;
        w.V = sigma * sigma + d + e * stl + (a * P) * (a * P) + b * P;
        if (c < -0.0001f)
          w.q = 1.0f - std::exp(c * stl * stl);
        else if (c > 0.0001f)
          w.q = std::exp(c * stl * stl);
        break;
      }
      default:
        w.V = sigma * sigma;
    }
    w.V *= chi2_factor;
    return w;
  }
};

inline Observation_Weights Weights_Of(const Data_Model::Pattern_Calculation& c, int phase,
                                      float scheme2) {
  const Data_Model::Phase_Pattern_Record& pp = c.phase_patterns[phase];
  Observation_Weights w;
  w.scheme = c.pattern.IWGT;
  w.mean_variance = pp.Int_Stats.Mean_Variance;
  w.scheme2 = scheme2;
  if (pp.RMuc > 0.9f && pp.Chi2_Integrated > 0.1f) w.chi2_factor = pp.Chi2_Integrated;
  const auto& k = c.arrays.WGHT(c.p).Coefficients;
  for (int i = 1; i <= 6; ++i) w.abcdef[static_cast<std::size_t>(i - 1)] = k[i];
  return w;
}

// The magnetic share of reflection `slot` of phase `phase` (its atoms after
// `first_atom`), by the propagation vector IHKL of the slot:
//   Full         job type +-1 and the satellites of +-10: the phase's model
//                (helix, basis functions or operators), summed over the
//                domains of its set (with their opposite chiralities when
//                the set has them) or mixed by the chiral fraction; the
//                derivatives of the populations and of the fraction added
//   Fundamental  the moments on the fundamentals of job type +-10: the
//                helix not consulted, the domains summed by their first
//                populations, no chirality and no population derivatives
//   Modulated    job type +-15: the chiral mixing, no domain sets
// The atom derivatives of each term go to c.deriv times its weight.
// `domains`, when given, receives the structure factor of each domain
// evaluated (and of its opposite chirality) for the domain file.
enum class Share_Kind { Full, Fundamental, Modulated };
struct Domain_Terms {
  int count = 0;  // domains evaluated (0: no domain loop ran)
  bool chiral = false;
  std::array<float, 25> plus{}, minus{};  // by domain 1..count
};
// With a workspace holding the searches' form factors, the structure
// factors are those of the routines without derivatives that read them.
float Magnetic_Share(const Data_Model::Pattern_Calculation& c, int slot, int phase, int first_atom,
                     const Real3& h, float s2, Share_Kind kind, Domain_Terms* domains = nullptr,
                     const Structure_Factors::Sf_Workspace* work = nullptr);

// The Fourier reflection file of the final call of the agreement factors
// (the pattern's Fou not 0; the final-output driver opens the file, kind 7,
// before the calls and closes it after them): the phase line (|Fou| 1 and
// 2), then the entries of each group in the layout of |Fou|.  Each member
// of a group is noted with its scale; the observed reflection that closes
// the group writes the entries of the group's members with a code, from
// its first member on, and its own.
class Fourier_File {
 public:
  Fourier_File(Data_Model::Engine_Records& R, int pattern, int phase);
  void Member(int slot, float scale);
  void Observed(int slot, float scale, float fo, float sigma, float G, bool flipping);

 private:
  int p_ = 0, fou_ = 0, unit_ = 0;
  std::vector<std::pair<int, float>> members_;
};

// ---- the agreement factors ------------------------------------------------------

// 100 n / d, or 0 when the denominator is not positive (sums that hold
// nothing give factors of 0).
inline float Percent(double n, double d) {
  return d > 0.0 ? static_cast<float>(100.0 * n / d) : 0.0f;
}
inline float Percent_Root(double n, double d) {
  return d > 0.0 ? static_cast<float>(100.0 * std::sqrt(n / d)) : 0.0f;
}
struct Sums {
  double A = 0, B = 0, C = 0;
};
// The profile list of a phase in the final call (the profile file of the
// pattern for the phase): opened, with the run's title and the column line;
// a file that does not open stops the run.
int Open_Profile_List(Data_Model::Engine_Records& R, int pattern, int phase);
// The factors on the screen and the listing (mode 0), and the final banner
// and factors on the listing and the summary (mode 1).
void Write_Mode0(const Sxtal_Agreement& r, const Data_Model::Phase_Pattern_Record& pp, bool vectors);
void Write_Mode1(int pattern, const Sxtal_Agreement& r, const Data_Model::Phase_Pattern_Record& pp,
                 bool vectors);

// The unit of the domain file "<code>_mdom.hkl", which the run set-up
// opens with its header when a phase has a domain set and the pattern's
// hkl option is 10.
inline constexpr int Domain_File_Unit = 30;

// Sxtal_Sf_Dispatch, the domain file's record written only when asked (the
// reflection at shifted indices of the derivatives by k writes none).
bool Sf_Of_Job(const Data_Model::Pattern_Calculation& c, int slot, int phase, const std::array<int, 3>& hkl_int,
               const Real3& hkl, float s2, float& result, Structure_Factors::Sf_Workspace& work,
               Extinction_Warning& warning, bool domain_record);

}  // namespace Sxtal_Intensities::Internal
