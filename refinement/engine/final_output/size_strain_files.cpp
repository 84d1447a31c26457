// The size and strain files of a phase: the apparent size and the maximum
// strain of the refined broadening model along every direction of a
// one-degree grid of the upper hemisphere, with their deviations, and the
// diagram of each.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/pattern_calculation.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"
#include "engine/final_output/final_output.h"
#include "engine/profiles/profiles.h"
#include "engine/run/front_end_state.h"
#include "final_output_internal.h"

namespace Final_Output {

namespace {

using Detail::Put;
namespace Slot = Data_Model::Phase_Slot;
// Both the size and the strain file use this unit. Open_Table opens it and Direction_Table closes
// it, so one table must be finished before the next is started.
constexpr int Size_Unit = 29;
// Time of flight: the Lorentzian strain LStr in the slot of the right eta.
constexpr int Tof_LStr = Slot::Eta0_Right;
// Magnitude of the change of D with eta, where D = eta/Pi + (1 - eta)/Root_Pi_Ln2. It carries the
// deviation of eta into the size and the strain.
constexpr float Eta_Sensitivity = 0.15140873f;  // 1/sqrt(pi/ln 2) - 1/pi
constexpr float Root_Pi_Ln2 = 2.1289341f;
constexpr float Pi = 3.1415927f;

struct Parameter {
  float value = 0.0f, sigma = 0.0f;
  std::string name;  // 20 blanks when not refined
};
// Reads one slot of the phase. A positive entry in Phase_Numbers is the index of the refined
// parameter, which supplies the deviation and the name; otherwise the deviation stays 0, so a
// fixed parameter adds nothing to the propagated errors.
Parameter Of(const Data_Model::Phase_Pattern_Record& pp, int slot) {
  Parameter q;
  q.value = pp.Phase_Values[slot];
  q.name = std::string(20, ' ');
  const int n = pp.Phase_Numbers[slot];
  if (n > 0) {
    q.sigma = Data_Model::Arrays().SVALX(n);
    q.name = Data_Model::Padded_To_Width(Data_Model::Arrays().NAMPAR(n).View(), 20);
  }
  return q;
}

struct Width_Sigma {
  float H = 0.0f, eta = 0.0f, sH = 0.0f, seta = 0.0f;
};
// The TCH width and mixing of (HG, HL) with their deviations.
Width_Sigma Tch_With_Sigma(float hg, float hl, float shg, float shl) {
  Width_Sigma w;
  // Without measurable broadening all four results stay 0. Callers may still divide by D, since
  // eta = 0 gives D = 0.4697.
  if (std::abs(hl) + std::abs(hg) < 1.0e-6f) return w;
  // Tch_Eta has to run first, because the width it leaves in w.H is an argument of Tch_Fwhm.
  Profiles::Tch_Eta(hg, hl, w.H, w.eta);
  float dh_g = 0, dh_l = 0, de_g = 0, de_l = 0;
  Profiles::Tch_Fwhm(hg, hl, w.H, dh_g, dh_l, de_g, de_l);
  // The two deviations are combined as independent, without a correlation term. With dh_g = 0.8,
  // shg = 0.01, dh_l = 0.5 and shl = 0.02, sH is sqrt(0.000064 + 0.0001) = 0.0128.
  w.sH = std::sqrt((dh_g * shg) * (dh_g * shg) + (dh_l * shl) * (dh_l * shl));
  w.seta = std::sqrt((de_g * shg) * (de_g * shg) + (de_l * shl) * (de_l * shl));
  return w;
}

// The result has no extension: code "sample", "_size_" and phase 2 give "sample_size_2". The
// caller adds its own extension for the table and hands the bare stem to the diagram.
std::string Stem(const char* what, int ph) {
  const std::string& code = Run_Services::Front_End().pcr_code;
  return std::string(ORBX_Kit::Trim_Right(code)) + what + std::to_string(ph);
}

// An existing table of the same name is replaced. The unit stays open on return, since the
// heading, the parameters and the direction rows are all written through it.
void Open_Table(const std::string& name) {
  if (File_Units::Open_Replacing(Size_Unit, name,
                                 {.status = File_Units::Status::Replace,
                                  .action = File_Units::Action::Write}) != 0)
    Run_Services::Fatal_Stop(" => Error opening file: " + name + " " + File_Units::Last_Error());
}

void Cell_Lines(const Data_Model::Phase_Pattern_Record& pp) {
  Put(Size_Unit, "  ");
  Put(Size_Unit, " => Unit cell parameters: ");
  Put(Size_Unit, "(6f10.4)", pp.Cell_Constants[1], pp.Cell_Constants[2], pp.Cell_Constants[3],
      pp.Cell_Constants[4], pp.Cell_Constants[5], pp.Cell_Constants[6]);
}

// Prints count consecutive slots from first and keeps their deviations for the error sums of the
// direction table. The array must hold at least count entries.
void Parameter_Lines(const Data_Model::Phase_Pattern_Record& pp, int first, int count,
                     Profiles::Model_Derivatives& sigmas) {
  // Clearing first matters because the callers sum over the whole array: entries past count stay 0
  // and drop out of the sum.
  sigmas.fill(0.0f);
  for (int k = 1; k <= count; ++k) {
    const Parameter q = Of(pp, first + k - 1);
    Put(Size_Unit, "(a,i2,a,f12.6,a,f12.6,a)", "             P(", k, ")  : ", q.value, "   +/-",
        q.sigma, "    " + q.name);
    // The slots are counted from 1 but the deviations are stored from 0, the index at which they
    // are multiplied by the model derivatives.
    sigmas[static_cast<std::size_t>(k - 1)] = q.sigma;
  }
}

// The direction table: theta 0..90, phi 0..360; `value` gives the value
// and its deviation along the reciprocal components (h, k, l) of a unit
// vector.  The grid is scaled to at most 1/1.05 afterwards.
template <class Model>
void Direction_Table(Data_Model::Engine_Records& R, int ph, Direction_Grid& grid, Model value) {
  const Data_Model::Phase_Record& phase = Data_Model::Phase(R, ph);
  const auto& GD = phase.Phase_Cell.GD;
  const auto& OC = phase.Phase_Cell.Orth_Cr_cel;
  // Theta runs fastest in the grid: the value for (t, f) sits at f * 91 + t. The last direction, t
  // = 90 and f = 360, lands at 32850, the final element.
  grid.assign(91 * 361, 0.0f);
  float largest = 0.0f;
  constexpr float Deg = 0.017453292f;
  for (int t = 0; t <= 90; ++t)
    for (int f = 0; f <= 360; ++f) {
      const float st = std::sin(t * Deg), ct = std::cos(t * Deg);
      const float u[3] = {st * std::cos(f * Deg), st * std::sin(f * Deg), ct};
      float c[3], hkl[3];
      // The Cartesian unit vector u goes through OC into components along the cell axes, and GD
      // then turns these into h, k, l. The two products cannot be swapped.
      for (int i = 0; i < 3; ++i) c[i] = OC[i][0] * u[0] + OC[i][1] * u[1] + OC[i][2] * u[2];
      for (int i = 0; i < 3; ++i) hkl[i] = GD[i][0] * c[0] + GD[i][1] * c[1] + GD[i][2] * c[2];
      float v = 0.0f, s = 0.0f;
      value(hkl[0], hkl[1], hkl[2], v, s);
      Put(Size_Unit, "(2f8.2,2f10.4,3f8.3,6x,3f9.5)", static_cast<float>(t), static_cast<float>(f), v,
          s, hkl[0], hkl[1], hkl[2], u[0], u[1], u[2]);
      grid[static_cast<std::size_t>(f) * 91 + static_cast<std::size_t>(t)] = v;
      largest = std::max(largest, v);
    }
  // The table is complete here and holds the unscaled values; the scaling below touches the grid
  // alone.
  Detail::Close_Checked(Size_Unit);
  // A largest value of 500 is divided by 525 and becomes 0.952. A grid without a positive value is
  // left as it is, which avoids a division by zero.
  if (largest > 0.0f)
    for (float& g : grid) g /= 1.05f * largest;
}

}  // namespace

// Writes the heading and the parameters, then one row per direction, then the diagram.
// Parameter_Lines must come before Direction_Table, because the function evaluated per direction
// uses the deviations it collects.
void Write_Size_File(Data_Model::Engine_Records& R, int ph, int p) {
  const Data_Model::Phase_Pattern_Record& pp = Data_Model::Phase_Pattern(R, ph, p);
  const Data_Model::Pattern_Record& pr = Data_Model::Pattern(R, p);
  const std::string stem = Stem("_size_", ph);
  Open_Table(stem + ".siz");
  Put(Size_Unit, "  FILE containing size/correlation length (Angstroms) along any direction in space");
  Put(Size_Unit, "  " + std::string(80, '-'));
  Cell_Lines(pp);
  Put(Size_Unit, " => Size parameters:  ");
  const Parameter gs = Of(pp, Slot::GauSiz), y = Of(pp, Slot::Y);
  Put(Size_Unit, "(2(a,f10.6))", "        Isotropic   Gaussian size parameter: ", gs.value, "   +/-",
      gs.sigma);
  Put(Size_Unit, "(2(a,f10.6))", "        Isotropic Lorentzian size parameter: ", y.value, "   +/-",
      y.sigma);
  Put(Size_Unit, "    Anisotropic size parameters  : ");
  Profiles::Model_Derivatives sigmas{};
  Parameter_Lines(pp, Slot::Size(1), 9, sigmas);
  Put(Size_Unit, "(/,a)",
      "  Theta     Phi    Size       Sigma      h       k       l             Hc       Kc       Lc");
  Put(Size_Unit, " " + std::string(92, '-'));
  const Data_Model::Pattern_Calculation c = Data_Model::Run_Pattern_Calculation(R, p);
  const Data_Model::Real33 metric = Profiles::Phase_Metric(c, ph);
  // A pattern without wavelength (time of flight) has no size in
  // angstroms: every direction shows the value of no broadening.
  const float conv = pr.Lambda1 != 0.0f ? 0.008726646f / pr.Lambda1 : 0.0f;
  // Kept between directions, so the outcome for a negative F depends on the order in which the
  // grid is walked. 10 serves if the very first direction is negative.
  float last_f = 10.0f;
  Direction_Grid grid;
  Direction_Table(R, ph, grid, [&](float h, float k, float l, float& size, float& sigma) {
    Profiles::Model_Derivatives d{};
    float F = 0.0f;
    Profiles::Size_Broadening(c, 1, 1, h, k, l, ph, F, 1.0f, metric, &d);
    if (F < 0.0f) F = last_f;
    last_f = F;
    const float hl = F + y.value;
    // A negative GauSiz counts by its magnitude, as in the analysis file.
    const float hg = std::sqrt(std::abs(gs.value));
    // The isotropic term is added to F with derivative 1, so its variance enters unweighted; each
    // anisotropic parameter then adds (derivative times deviation) squared.
    double t = static_cast<double>(y.sigma) * y.sigma;
    for (std::size_t i = 0; i < d.size(); ++i)
      t += static_cast<double>(d[i] * sigmas[i]) * (d[i] * sigmas[i]);
    const float shl = static_cast<float>(std::sqrt(t));
    // The deviation of a square root: GauSiz 0.04 with deviation 0.008 gives hg = 0.2 and shg =
    // 0.02. A vanishing hg would divide by zero and gets 0 instead.
    const float shg = hg > 1.0e-9f ? 0.5f * gs.sigma / hg : 0.0f;
    const Width_Sigma w = Tch_With_Sigma(hg, hl, shg, shl);
    // D runs from 0.4697 for a pure Gaussian (eta = 0) to 0.3183 for a pure Lorentzian (eta = 1).
    const float D = w.eta / Pi + (1.0f - w.eta) / Root_Pi_Ln2;
    const float beta = conv * w.H / D;
    // The size is 1/beta, so this caps it near 100000 and also catches zero width and conv = 0.
    // The substitute 99999.0000 just fills the ten columns of the table.
    if (beta < 1.0e-5f) {
      size = 99999.0f;
      sigma = 0.0f;
      return;
    }
    // With Lambda1 = 1.54, H = 0.1 and eta = 0, conv is 0.005667 and the size is 0.4697 /
    // 0.0005667, about 829.
    size = D / (conv * w.H);
    // Magnitudes of the derivatives of the size with respect to H and to eta; their signs vanish
    // in the squares below.
    const float a = D / (conv * w.H * w.H), b = Eta_Sensitivity / (conv * w.H);
    sigma = std::sqrt(w.sH * w.sH * a * a + w.seta * w.seta * b * b);
  });
  Write_Broadening_Diagram(R, ph, grid, stem, "size");
}

// Follows the same sequence as the size file, but first chooses the isotropic terms and the
// factors f and K by the unit of the pattern.
void Write_Strain_File(Data_Model::Engine_Records& R, int ph, int p) {
  const Data_Model::Phase_Pattern_Record& pp = Data_Model::Phase_Pattern(R, ph, p);
  const Data_Model::Pattern_Record& pr = Data_Model::Pattern(R, p);
  const std::string stem = Stem("_strain_", ph);
  Open_Table(stem + ".str");
  // The Gaussian and Lorentzian strain terms by the unit of the pattern.
  Parameter G, L;
  // A unit that is neither two-theta nor time of flight keeps both at 0, so the strain and its
  // deviation come out as 0 in every direction.
  float f = 0.0f, K = 0.0f;
  if (pr.IXUNIT == Data_Model::X_Unit::Two_Theta) {
    G = Of(pp, Slot::U);
    L = Of(pp, Slot::X);
    f = 1.0f;
    K = 21.816616f;
  } else {
    const Parameter gam1 = Of(pp, Slot::Vr), lstr = Of(pp, Tof_LStr);
    L.value = gam1.value + lstr.value;
    L.sigma = pp.Phase_Numbers[Tof_LStr] > 0 ? lstr.sigma : gam1.sigma;
    if (pr.IXUNIT == Data_Model::X_Unit::Time_Of_Flight) {
      G = Of(pp, Slot::V);
      f = 2.35482f;
      K = 1250.0f;
    }
  }
  const Parameter z = Of(pp, Slot::Lorentz_Strain);
  Put(Size_Unit, "  FILE containing strain along any direction in space");
  Put(Size_Unit, "  " + std::string(51, '-'));
  Cell_Lines(pp);
  Put(Size_Unit, " => Strain parameters:  ");
  Put(Size_Unit, "(2(a,f10.6))", "        Isotropic   Gaussian strain: ", G.value, "   +/-", G.sigma);
  Put(Size_Unit, "(2(a,f10.6))", "        Isotropic Lorentzian strain: ", L.value, "   +/-", L.sigma);
  Put(Size_Unit, "(2(a,f10.6))", "    Anisotropic mixing parameter Xi: ", z.value, "   +/-", z.sigma);
  Put(Size_Unit, "    Anisotropic strain parameters  : ");
  Profiles::Model_Derivatives sigmas{};
  Parameter_Lines(pp, Slot::Strain(1), 15, sigmas);
  Put(Size_Unit, "(/,a)",
      "  Theta     Phi    Strain      Sigma     h       k       l            Hc       Kc       Lc");
  Put(Size_Unit, " " + std::string(92, '-'));
  const Data_Model::Pattern_Calculation c = Data_Model::Run_Pattern_Calculation(R, p);
  const Data_Model::Real33 metric = Profiles::Phase_Metric(c, ph);
  Direction_Grid grid;
  Direction_Table(R, ph, grid, [&](float h, float k, float l, float& strain, float& sigma) {
    Profiles::Model_Derivatives d{};
    float dst2 = 0.0f;
    Profiles::STRAIN(c, 1, h, k, l, ph, dst2, 1.0f, metric, &d);
    // Starts at 0, unlike the sum for the size: the deviations of the isotropic terms and of the
    // mixing parameter enter later, in shl and shg.
    double t = 0.0;
    for (std::size_t i = 0; i < d.size(); ++i)
      t += static_cast<double>(d[i] * sigmas[i]) * (d[i] * sigmas[i]);
    // Variance of sqrt(dst2), obtained from the variance t of dst2. For dst2 = 4 and t = 0.16 it
    // is 0.01, a deviation of 0.1 on the root 2.
    const float V = dst2 > 0.0f ? static_cast<float>(0.25 * t / dst2) : 0.0f;
    // The mixing parameter splits the anisotropic strain: zv goes to the Lorentzian part, added
    // linearly to L, and 1 - zv to the Gaussian part, added in squares to G. With dst2 = 4, zv =
    // 0.25, L = 0.1, G = 0 and f = 1, hl is 0.6 and hg is 1.5.
    const float zv = z.value, w1 = 1.0f - zv;
    const float hl = zv * std::sqrt(std::abs(dst2)) + L.value;
    const float shl = std::sqrt(std::abs(dst2 * z.sigma * z.sigma + L.sigma * L.sigma + zv * zv * V));
    const float hg = f * std::sqrt(std::abs(dst2 * w1 * w1 + G.value));
    const float shg = hg > 0.0f ? 0.5f * f *
                                      std::sqrt(std::abs(w1 * w1 * (4.0f * dst2 * dst2 * z.sigma * z.sigma + w1 * w1 * V) +
                                                         G.sigma * G.sigma)) /
                                      hg
                                : 0.0f;
    const Width_Sigma w = Tch_With_Sigma(hg, hl, shg, shl);
    const float D = w.eta / Pi + (1.0f - w.eta) / Root_Pi_Ln2;
    // The width stands in the numerator here, so zero width gives zero strain and needs no cap. In
    // two-theta, H = 0.1 and eta = 0 give 2.1817 / 0.4697, about 4.64.
    strain = K * w.H / D;
    // Derivatives with respect to H and eta. D is now the divisor, hence the D squared in b.
    const float a = K / D, b = K * w.H * Eta_Sensitivity / (D * D);
    sigma = std::sqrt(a * a * w.sH * w.sH + b * b * w.seta * w.seta);
  });
  // The grid has been scaled by now, so the diagram receives relative values; the absolute strains
  // stand in the table.
  Write_Broadening_Diagram(R, ph, grid, stem, "strain");
}

}  // namespace Final_Output
