// Laue_Intensities: observed integrated intensities measured with a band of
// wavelengths (Laue patterns, IXUNIT 10) and their calculation.
//
//   Read_Laue_Raw_Intensities     the reflection files of a pattern into the
//                                 top of its reflection arrays
//   Setup_Wavelength_Histogram    the reflections of every Laue phase in the
//                                 sin(theta)/lambda window, sorted; the
//                                 indexing of each Laue pattern
//   Index_Laue_Pattern            each observation matched to a generated
//                                 reflection (KR), the wavelength histogram
//                                 "exp_wavelength_histogram.dat"
//   Incident_Spectrum_Interpolate the correction product L y Phi E of one
//                                 observation and its logarithmic derivatives
//   Calc_Laue_Intensities_Deriv,  the calculated intensities of a pattern
//   Calc_Laue_Intensities_Deriv_Alt   added to the normal equations (the
//                                 second form for twin domains)
//   Laue_R_Factors                the agreement factors (modes 2, 0, 1) and
//                                 the final listings and files
//
// Conventions as in Sxtal_Intensities: single precision, everything counts
// from 1, the observations of pattern p lie at the top of its reflection
// arrays, phase 1 highest, in the order the files give them.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data_model/pattern_calculation.h"
#include "engine/integrated/sxtal_intensities.h"

namespace Laue_Intensities {

using Real3 = std::array<float, 3>;
using Int3 = std::array<int, 3>;

// ---- the reflection files ---------------------------------------------------------

// One data line of a reflection file: h k l [m] F2 sigma c7 d c9 beta lambda
// c12 c13 [phase].
struct Laue_Line {
  int h = 0, k = 0, l = 0, m = 0;
  float F2 = 0, sigma = 0, c7 = 0, d = 0, c9 = 0, beta = 0, lambda = 0, c12 = 0, c13 = 0;
  int phase = 0;
};
enum class Line_Kind { Data, Comment, End, Fault };
// The kind of one line and, for Data, its values.  `vectors`: the line has
// the satellite column m; `multiphase`: the phase column.  Fault names what
// is wrong in `why` (too few numbers, a value that does not read, indices
// the packed reflection code cannot hold).
Line_Kind Parse_Laue_Line(std::string_view text, bool vectors, bool multiphase, Laue_Line& out,
                          std::string* why = nullptr);

// Reads the files of pattern p when ph is its first phase with |IRF| 4
// (every run reads them again), stores and reports phase ph's share.
// Stops the run (Run_Fault) on a file without a title line, a faulty line,
// more reflections than the arrays hold, or none at all.
// The forms with records R read and write those (the run set-up's); those
// without R, the process's records.
void Read_Laue_Raw_Intensities(Data_Model::Engine_Records& R, int pattern, int phase);
void Read_Laue_Raw_Intensities(int pattern, int phase);

// ---- generated reflections and indexing -------------------------------------------

struct Generated_Reflection {
  Int3 hkl{};
  float stl = 0.0f;
  bool measured = false;
  int kvec = 0;
  float store = 0.0f;  // F^2 of the last calculation
};
// One report slot of the correction factors of a pattern.
struct Correction_Entry {
  Int3 hkl{};
  float lambda = 0.0f, flux = 1.0f, absorption = 1.0f, efficiency = 1.0f, extinction = 1.0f;
};
inline constexpr int Histogram_Points = 100;

// The module data of the Laue calculations, made anew at each set-up.
struct Laue_State {
  std::array<int, 17> Laue_Phase{};   // 1 for a phase of a Laue pattern
  int N_Laue_Phases = 0;
  std::array<int, 17> Laue_Column{};  // its column among the flagged phases
  std::array<int, 17> Ngen_Laue{};
  int Max_Gen = 0;
  std::vector<std::vector<Generated_Reflection>> columns;  // [column - 1][j - 1]
  std::vector<Correction_Entry> corrections;               // N_Corr = size (report slots)
  int N_Corr = 0;
  std::array<float, Histogram_Points> Lambda_Grid{};
  std::array<int, Histogram_Points> Lambda_Histogram{};
  struct Counts {
    int assigned = 0, unassigned = 0, non_measured = 0;
  };
  std::array<Counts, 17> counts{};  // of the last indexing, by phase
  float Max_Dif_Sig_Laue = 0.0f;
  // The wavelengths of the tabulated incident spectra by pattern (Inc_Spect
  // 2; the fluxes are the first points of the pattern's BK column).
  std::vector<std::vector<float>> spectra;
  std::vector<float> no_spectrum;
};
Laue_State& Laue();

// `spectra`: the wavelengths of each pattern's tabulated spectrum ([p - 1]).
void Setup_Wavelength_Histogram(Data_Model::Engine_Records& R,
                                std::vector<std::vector<float>> spectra = {});
void Setup_Wavelength_Histogram(std::vector<std::vector<float>> spectra = {});
void Index_Laue_Pattern(Data_Model::Engine_Records& R, int pattern);
void Index_Laue_Pattern(int pattern);

// ---- corrections --------------------------------------------------------------------

// CORR(i, c.p) = L y Phi E of observation i of phase ph (H its vector, s
// sin(theta)/lambda, lambda its wavelength, F2 the calculated |F|^2), the
// factors into report slot b (1-based, ignored beyond the list), and
// DERIV(number) = d ln(CORR) / d(parameter) of the refined extinction, flux
// and efficiency parameters (times their multipliers).  A negative Ext1 of
// the isotropic model is used as 1e-5; the records are only read here, so the
// cycle stores that value (Sxtal_Intensities::Clamp_Shelx_Extinction) before
// each calculation.
void Incident_Spectrum_Interpolate(const Data_Model::Pattern_Calculation& c, int i, int ph,
                                   const Real3& H, float s, float lambda, float F2, int b,
                                   Sxtal_Intensities::Extinction_Warning& warning);

// ---- calculated intensities -----------------------------------------------------------

Sxtal_Intensities::Extinction_Warning Calculate_Laue_Observations(
    const Data_Model::Pattern_Calculation& c, int nparref, bool twins,
    const Sxtal_Intensities::Observation_Sink& sink);
Sxtal_Intensities::Extinction_Warning Calc_Laue_Intensities_Deriv(
    const Data_Model::Pattern_Calculation& c, int nparref);
Sxtal_Intensities::Extinction_Warning Calc_Laue_Intensities_Deriv_Alt(
    const Data_Model::Pattern_Calculation& c, int nparref);

// The ratio of observed to calculated intensities of each phase of a Laue
// pattern ([phase], 0 when nothing is calculated): the calculated intensity
// of an observation is its scale (by its code) times |F|^2 times its
// extinction, summed over a group as in the refinement; unobserved groups
// are left out.
Sxtal_Intensities::Extinction_Warning Laue_Scale_Ratio(const Data_Model::Pattern_Calculation& c,
                                                       std::vector<float>& ratio);

// ---- agreement factors ---------------------------------------------------------------

// Mode 2 stores chi^2 and RF2; mode 0 also lists them and sets
// Max_Dif_Sig_Laue; mode 1 writes the final table, the profile list, the
// bad-reflection file and "correction_file.inf".
// On the records R; without R on the process's.
Sxtal_Intensities::Sxtal_Agreement Laue_R_Factors(Data_Model::Engine_Records& R, int pattern,
                                                  int phase, int mode, int cycle);
Sxtal_Intensities::Sxtal_Agreement Laue_R_Factors(int pattern, int phase, int mode, int cycle);

}  // namespace Laue_Intensities
