// The amplitude of a thin shell of radius R whose density over the sphere
// is sum c_t H_t(direction): F = (A + iB) sum_t i^l_t c_t H_t(d) j_l_t(QR),
// A = sqrt(4 pi) N f, B = sqrt(4 pi) N f''.
#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "engine/data_model/engine_records.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/atom_block_records.h"
#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/calculation_records.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "reflections_patterns/orbx_hkl.h"
#include "structure_factors_internal.h"
#include "valence_harmonics/orbx_spherical_harmonics.h"

namespace Structure_Factors {

namespace {

// i^l.
std::complex<double> I_Power(int l) {
  // In C++ the remainder of a negative l is negative or zero, so 4 is added and reduced again. For
  // l = -1 the steps give -1, 3 and 3, hence -i, which is indeed i^-1.
  switch (((l % 4) + 4) % 4) {
    case 0:
      return {1.0, 0.0};
    case 1:
      return {0.0, 1.0};
    case 2:
      return {-1.0, 0.0};
    default:
      return {0.0, -1.0};
  }
}

}  // namespace

void Harmonic_Shape_Form_Factor(const Data_Model::Pattern_Calculation& calc, int phase, int species,
                                int atom, float s2, const Real3& h, float& f_re, float& f_im,
                                Site_Derivatives* d_re, Site_Derivatives* d_im) {
  // The slots are cleared before the early return below, so an atom without a usable term set
  // leaves zero derivatives, not those of an earlier call.
  if (d_re) d_re->fill(0.0f);
  if (d_im) d_im->fill(0.0f);
  const Data_Model::Atom_Param_Record& a = calc.atoms[atom];
  const Data_Model::Species_Table_Record& sp = calc.pattern.Species;
  const int n = std::abs(species);
  float f = Analytic_Form_Factor(sp, n, s2);
  if (Data_Model::Electron_Job(calc.phase_patterns[phase].Jtyp)) f = Mott_Bethe(sp, n, f, s2);
  const float f2 = sp.Imag_Part[n];
  // 12.566371 is 4 pi and s2 is (sin theta / lambda)^2, so Q is the length of the scattering
  // vector; s2 = 0.0625 gives Q = 3.1415927.
  const float Q = 12.566371f * std::sqrt(s2);
  const double x = static_cast<double>(Q) * a.Atom_Values[19];
  const float N = a.Atom_Values[20];
  const double A = 3.5449078 * N * f, B = 3.5449078 * N * f2;

  const Data_Model::Atom_Block_Records& blocks = calc.records.Atom_Blocks;
  const int set = a.Spc;
  // Sets count from 1. A number outside the stored sets makes the amplitude zero.
  if (set < 1 || set > blocks.SASH_Count || set > Data_Model::Max_SASH_Records) {
    f_re = f_im = 0.0f;
    return;
  }
  const Data_Model::SASH_Record& hs = blocks.SASH[set];
  const int terms = std::clamp(hs.N, 0, Data_Model::Max_SASH_Terms);
  const ORBX_Cell::Cell_Type& cell = calc.phases[phase].Phase_Cell;
  const Real3 c = ORBX_Hkl::Hkl_To_Cartesian(h, cell);
  Real3 d{};
  for (int i = 1; i <= 3; ++i)
    d[static_cast<std::size_t>(i - 1)] =
        hs.Frame(i, 1) * c[0] + hs.Frame(i, 2) * c[1] + hs.Frame(i, 3) * c[2];
  const bool ylmp = ORBX_Kit::Trim_Right(hs.Kind) == "ylmp";

  // Bessel functions up to the highest order of the set, whatever term
  // carries it; the orders the recurrence does not reach count as zero.
  int l_max = 1;
  // The terms need not be sorted by order, so all of them are scanned for the largest l, which
  // sizes the two Bessel arrays.
  for (int t = 1; t <= terms; ++t) l_max = std::max(l_max, hs.Index(1, t));
  std::vector<double> sj(static_cast<std::size_t>(l_max) + 1, 0.0), dj(sj.size(), 0.0);
  int reached = 0;
  ORBX_Spherical_Harmonics::Spherical_Bessel(l_max, x, reached, sj, dj);
  for (int k = reached + 1; k <= l_max; ++k)
    sj[static_cast<std::size_t>(k)] = dj[static_cast<std::size_t>(k)] = 0.0;

  std::complex<double> S = 0.0, dS = 0.0;
  std::vector<std::complex<double>> term_factor(static_cast<std::size_t>(terms) + 1);
  for (int t = 1; t <= terms; ++t) {
    const int l = hs.Index(1, t);
    const float H = ylmp ? ORBX_Spherical_Harmonics::Real_Spherical_Harmonic(l, hs.Index(2, t),
                                                                             hs.Index(3, t), d)
                         : ORBX_Spherical_Harmonics::Cubic_Harmonic(l, hs.Index(2, t), d);
    // The Bessel arrays start at order 0, so a negative order is read there as order 0.
    const std::size_t li = static_cast<std::size_t>(std::max(l, 0));
    const std::complex<double> ih = I_Power(l) * static_cast<double>(H);
    term_factor[static_cast<std::size_t>(t)] = ih * sj[li];
    // The coefficient of term t lies in slot 20 + t, after the radius in 19 and the shell's
    // multiplier N in 20; term 1 is slot 21.
    const double coef = a.Atom_Values[20 + t];
    S += coef * ih * sj[li];
    // dj is the derivative by x = Q R, so dS still lacks the factor Q that the radius derivative
    // supplies below.
    dS += coef * ih * dj[li];
  }
  const std::complex<double> AB(A, B);
  const std::complex<double> F = AB * S;
  f_re = static_cast<float>(F.real());
  f_im = static_cast<float>(F.imag());

  // Both derivative arrays must be given; with only one of them, just the amplitude is returned.
  if (!(Atom_Derivatives_Wanted(calc, phase) && d_re && d_im)) return;
  const auto put = [&](int slot, std::complex<double> v) {
    (*d_re)[static_cast<std::size_t>(slot - 1)] = static_cast<float>(v.real());
    (*d_im)[static_cast<std::size_t>(slot - 1)] = static_cast<float>(v.imag());
  };
  if (a.Atom_Codes[19] != 0.0f) put(19, static_cast<double>(Q) * AB * dS);
  // F is proportional to N, so its derivative is F with N left out. Building it from f and f2
  // avoids a division by N and holds for N = 0.
  if (a.Atom_Codes[20] != 0.0f) put(20, 3.5449078 * std::complex<double>(f, f2) * S);
  // F is linear in each c_t, so the derivative is the term without its coefficient, and a
  // coefficient that is now zero can still be refined.
  for (int t = 1; t <= terms && 20 + t <= Data_Model::NAT_P; ++t)
    if (a.Atom_Codes[20 + t] != 0.0f) put(20 + t, AB * term_factor[static_cast<std::size_t>(t)]);
}

}  // namespace Structure_Factors
