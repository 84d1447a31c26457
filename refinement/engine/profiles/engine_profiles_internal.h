// What the sources of the profile module share.
#pragma once

#include <array>
#include <cmath>
#include <functional>
#include <span>
#include <vector>

#include "engine/data_model/calculation_records.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/pattern_calculation.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_slot.h"
#include "engine/profiles/profiles.h"

namespace Profiles {

// The Gaussian width a reflection is given when its square is negative.
inline constexpr float Gaussian_Width_Floor = 1e-10f;

// Two empty lines, the exponent, two empty lines in the listing, then the
// stop box: m < 0.6.
[[noreturn]] void Pearson_Exponent_Failure(float m);
// The Pearson VII exponent of a reflection at `position` (its 2theta, or
// its energy): m = Shape1 + 100 X/position + 10^4 Y/position^2.
inline float Pearson_Vii_Exponent(const Data_Model::Phase_Pattern_Record& pp, float position) {
  namespace Slot = Data_Model::Phase_Slot;
  const auto& v = pp.Phase_Values;
  return v[Slot::Shape1] + 100.0f * v[Slot::X] / position +
         10000.0f * v[Slot::Y] / (position * position);
}
// d(ln Omega)/dm of profile 6 at x = (delta/H)^2, from the constants of m.
inline float Pearson_Vii_Exponent_Factor(const Data_Model::Profile_Shape_State& s, float x) {
  const float D = s.PVII_4W2 * x + 1.0f;
  return x * s.PVII_DEXP / D + s.PVII_DLOGNORM - std::log(D);
}
// Profile 8 at the point's 2theta, from the profile table t.
float Tabulated_Profile(const Data_Model::Tabulated_Profile_Record& t, float x_point,
                        Profile_Work& work);

// What a refined parameter moves in a reflection's profile: the factor of
// its stored coefficient at a point is the logarithmic derivative of the
// profile (times the asymmetry factor) by that quantity.
enum Parameter_Group : unsigned char {
  G_Intensity,  // the intensity itself: factor 1
  G_None,       // a quantity that does not enter this profile: factor 0
  G_Width,      // H^2 (the left width of profile 11)
  G_Width_R,    // the right width^2 of profile 11
  G_Width_LR,   // both widths^2 of profile 11
  G_Position,   // the peak position
  G_Metric,     // the reciprocal metric and propagation vector: twice the position
  G_Asy_Fa,
  G_Asy_Fb,
  G_Eta,  // eta (left eta of profile 11)
  G_Eta_R,
  G_Pearson_M,
  G_Triple_Eta,
  G_Triple_W1,
  G_Triple_W2,
  G_Triple_B,
  G_Triple_W2_Tan,
  G_SL,
  G_DL,
  G_Tch_Gauss,    // HG^2 of profile 7
  G_Tch_Strain,   // the strain slots of profile 7
  G_Tch_P33,      // slot 33 of profile 7
  G_Tch_X,        // X of profile 7
  G_Tch_Lorentz,  // HL of profile 7
  // Time of flight: the Gaussian variance, the Lorentzian width, the strain
  // slots, the Lorentzian strain coefficient, the rise, decay and storage
  // constants.
  G_Tof_Sigma2,
  G_Tof_Gamma,
  G_Tof_Strain,
  G_Tof_Lstrain,
  G_Tof_Alpha,
  G_Tof_Beta,
  G_Tof_Kappa,
  G_Count
};

// The factor of every group at one point, cleared by whole vector lanes:
// the point sums clear one for every reflection at every point, and the
// compiler's string store for an array of this size costs more than the
// factors themselves.
struct alignas(32) Group_Factors {
  static constexpr int Size = (G_Count + 7) / 8 * 8;
  float f[Size];
  void Clear() {
    using Lanes = float __attribute__((vector_size(32)));
    for (int q = 0; q < Size; q += 8) *reinterpret_cast<Lanes*>(f + q) = Lanes{};
  }
  float& operator[](int g) { return f[g]; }
  float operator[](int g) const { return f[g]; }
};

// Adds coefficient c of a refined slot (number n, code multiplier m) to
// the derivative vector (DERIV(n) = deriv[n - 1]).
inline void Add_Derivative(std::span<float> deriv, int n, float multiplier, float c) {
  if (n != 0) deriv[static_cast<std::size_t>(n - 1)] += multiplier * c;
}
inline void Add_Phase_Derivative(std::span<float> deriv, const Data_Model::Phase_Pattern_Record& pp,
                                 int slot, float c) {
  Add_Derivative(deriv, pp.Phase_Numbers[slot], pp.Phase_Codes[slot], c);
}
inline void Add_Global_Derivative(std::span<float> deriv, const Data_Model::Pattern_Record& pr,
                                  int slot, float c) {
  Add_Derivative(deriv, pr.GLB_Number[slot], pr.GLB_Code[slot], c);
}
// The shift model's share, I times the derivatives d of the reflection's
// shift: the first three go to Shift1 to Shift3, all 21 to the model's
// coefficients (those of the hkl conditions among them), so that every
// model reaches its own slots.
inline void Add_Shift_Derivatives(std::span<float> deriv, const Data_Model::Phase_Pattern_Record& pp,
                                  const Model_Derivatives& d, float I) {
  for (int e = 0; e < 3; ++e)
    Add_Phase_Derivative(deriv, pp, Data_Model::Phase_Slot::Axis_Shift(e + 1),
                         I * d[static_cast<std::size_t>(e)]);
  for (int e = 1; e <= 21; ++e)
    Add_Phase_Derivative(deriv, pp, Data_Model::Phase_Slot::Shift(e),
                         I * d[static_cast<std::size_t>(e - 1)]);
}

// e^-a of a profile's Gaussian tail, cut to 0 where it would fall below the
// smallest normal float (a > 87): the far tails never compute subnormals,
// which cost a hundred times a normal value, and lose less than 2e-38.
inline float Gauss_Tail(float a) { return a > 87.0f ? 0.0f : std::exp(-a); }

// The groups of the refined parameters of every phase of pattern c.p
// (state.groups, state.groups_pattern).
void Build_Groups(const Pattern_Calculation& c, Cycle_State& state);
// The groups of one phase's refined parameters: by number, by slot, by a
// range of slots (numbers outside 1..N are left alone).
struct Group_Setter {
  std::vector<unsigned char>& groups;
  const Data_Model::Phase_Pattern_Record& pp;
  int N;
  void Number(int k, Parameter_Group g) const {
    if (k >= 1 && k <= N) groups[static_cast<std::size_t>(k)] = g;
  }
  void Slot(int slot, Parameter_Group g) const { Number(pp.Phase_Numbers[slot], g); }
  void Range(int from, int to, Parameter_Group g) const {
    for (int s = from; s <= to; ++s) Slot(s, g);
  }
};
// Every parameter of every phase of pattern c.p in the intensity group,
// then `phase` for each phase that contributes to the pattern.
void Assign_Groups(const Pattern_Calculation& c, Cycle_State& state,
                   const std::function<void(int phase, const Group_Setter& set)>& phase);
// The groups of the five parameters of every special reflection (D-HG^2,
// D-HL, Shift, Del_U, Del_Y), by the profile number of its phase.
void Special_Reflection_Groups(const Pattern_Calculation& c, Cycle_State& state,
                               const std::function<std::array<Parameter_Group, 5>(int)>& of);

// BK of points from + 1 .. to of a pattern whose background is tabulated
// (Tabulate_Background in ranges of points: each point's background on its
// own).
void Tabulate_Background_Points(const Pattern_Calculation& c, std::size_t from, std::size_t to);

// ---- time-of-flight and energy-dispersive patterns --------------------------------

// A pattern of time of flight or energy: its own peak parameters and point sums.
inline bool Dispersive(const Data_Model::Pattern_Record& pr) {
  return pr.IXUNIT == Data_Model::X_Unit::Time_Of_Flight || pr.IXUNIT == Data_Model::X_Unit::Energy;
}
// The structure-factor intensity of reflection i of phase n by the phase's
// job type (0 for a job type without one); its derivatives go to c.deriv.
float Job_Intensity(const Pattern_Calculation& c, int i, int n, const Structure_Factors::Real3& hr,
                    float s2, Structure_Factors::Sf_Workspace& sf);
// The slope of a satellite's structure-factor intensity I(h + k) (s^2
// following the real indices hr) by each refined component of its
// propagation vector kv: central differences of the phase's own
// structure-factor routine, its derivatives and its workspace's sums
// scratch (the caller computes the reflection's own afterwards).  No
// slope where kv is 0 or nothing is refined.
struct Vector_Slopes {
  bool any = false;
  float d[3] = {};
};
inline constexpr float Vector_Step = 2e-3f;
Vector_Slopes Intensity_Slopes_By_Vector(const Pattern_Calculation& c, int i, int n, int kv,
                                         const float hr[3], Structure_Factors::Sf_Workspace& sf);
// The intensity terms of those components in a reflection's stored terms:
// the slopes times `ratio`, I_c over the structure-factor intensity (the
// preferred orientation and the like).  They stand beside the terms of the
// same numbers that move the peak's position.
void Store_Vector_Intensity_Terms(const Pattern_Calculation& c, int n, int kv,
                                  const Vector_Slopes& slopes, float ratio,
                                  std::vector<Cycle_State::Stored_Term>& terms);
// Peak_Parameters of reflections 1..last: in order on this thread when
// `in_order` (or when the phases' intensities or shapes set up shared
// tables or write lines on the way), else on the point stage's threads,
// each reflection apart, with the same bits, lines and flags.
void Peak_Parameters_Of(const Pattern_Calculation& c, int last, Cycle_State& state, bool in_order);
// The groups of the refined parameters of a dispersive pattern.
void Build_Dispersive_Groups(const Pattern_Calculation& c, Cycle_State& state);
// Position, widths, exponentials, intensity and derivative coefficients of
// reflection i of a time-of-flight or energy pattern.
void Dispersive_Peak_Parameters(const Pattern_Calculation& c, int i, Cycle_State& state);
// The peaks of reflections first..last at x_b of a dispersive pattern, and
// their derivatives added to deriv[1..N]; phi as in Point_Value.
double Dispersive_Point_Sum(const Pattern_Calculation& c, float x_b, int first, int last,
                            const Cycle_State& state, Profile_Work& work, float* deriv,
                            float* phi);

// One point's residual r = y - yc - background and weight w (times the
// pattern's weight; 0 when the point adds no normal-equation terms).
struct Point_Weight {
  float r = 0.0f, w = 0.0f;
};
// YC (and VAR of the weighting that recomputes it) of point b, and its
// derivatives in deriv[0..N-1], from reflections first..last as the
// state's stored terms and constants hold them; work is the caller's.
// Writes nothing else: points apart may be computed at once.
// With `phi` the profile value times the asymmetry factor of reflections
// first..last go to phi[0..last - first] (0 for those beyond their window).
Point_Weight Point_Value(const Pattern_Calculation& c, int b, float x_b, int first, int last,
                         const Cycle_State& state, Profile_Work& work, std::span<float> deriv,
                         float* phi = nullptr);

// The asymmetry factor A = 1 - Sa(z) of a reflection at z = delta/H (the
// phase's Asy1..Asy4 `a`, the reflection's tan(theta) and tan(2theta)):
// Fa and Fb, and dSa/dz; A is 1e-4 (clamped, no slope) where Sa >= 1.
struct Asymmetry_Point {
  float A = 1.0f, fa = 0.0f, fb = 0.0f, dSa_dz = 0.0f;
  bool clamped = false;
};
Asymmetry_Point Asymmetry_Factor(float z, const std::array<float, 4>& a, float tan_t, float tan_2t);

// The peak position of a reflection at two_theta (REFS(k, 2)) of a
// constant-wavelength pattern: the zero, the displacement and transparency
// terms of the pattern and of the phase added.
float Peak_Position(const Data_Model::Pattern_Record& pr, const Data_Model::Phase_Pattern_Record& pp,
                    float two_theta);
// Whether the axial divergence S_L, D_L of a peak at 2theta leaves the
// plain pseudo-Voigt (the asymmetric profile's own test).
bool Axial_Divergence_Collapsed(float sl, float dl, float two_theta, bool sum_form);

// The optimised calculation modes: Calc_Mode 1 and 5 (profiles 5, 7 and
// 12) and 10..18 (profile 7 alone) of a constant-wavelength pattern.
bool Optimised_Mode(int mode);
// Lays out the state's fast table of pattern c.p for reflections 1..last
// after their peak parameters (state.fast.pattern = c.p); false, and no
// table, when the pattern is in no optimised mode or holds a reflection
// of another profile.
bool Build_Fast_Point_Table(const Pattern_Calculation& c, Cycle_State& state, int last);
// Lays out the state's general table of pattern c.p (a constant-wavelength
// pattern) for reflections 1..last after their peak parameters
// (state.general.pattern = c.p).  The peak parameters of any reflection
// drop the table (Reserve_Reflection_Rows).
void Build_General_Point_Table(const Pattern_Calculation& c, Cycle_State& state, int last);
// Point_Value on the fast table: the same YC, derivatives and weight,
// without the general routine's per-reflection work records and branches.
Point_Weight Point_Value_Fast(const Pattern_Calculation& c, int b, float x_b, int first, int last,
                              const Cycle_State& state, std::span<float> deriv, float* phi);
// A point of Point_Values_Fast: its number, abscissa, reflections and
// their profile values (phi[k - first], or none).
struct Fast_Point {
  int b = 0;
  float x = 0.0f;
  int first = 0, last = 0;
  float* phi = nullptr;
};
// Point_Value_Fast at count <= 4 points at once, each point's values to the
// bit: its derivatives in derivs[j N .. j N + N - 1], its weight in
// weights[j]; `lanes` the scratch of 4 (N + 1 + Group_Factors::Size)
// floats, zero at the first call with the state's table.
void Point_Values_Fast(const Pattern_Calculation& c, int count, const Fast_Point* points,
                       const Cycle_State& state, std::span<float> lanes, std::span<float> derivs,
                       Point_Weight* weights);

// The interpolated background at point i: heights low and high (slots
// Bkg_Point(low), Bkg_Point(high) of the global parameters) weighted 1 - t
// and t.
struct Interpolation_Weight {
  int low = 1, high = 1;
  float t = 0.0f;
};
Interpolation_Weight Interpolated_Background_Weight(const Pattern_Calculation& c, int i);

// Q of a pattern's abscissa x for the Debye-like background terms.
float Debye_Q(const Data_Model::Pattern_Record& pr, float x);

// d = 1/sqrt(Q) and the Bragg angle of a reflection.
struct Bragg_Angles {
  float sin2 = 0, cos2 = 0, tan_t = 0, cos_t = 0, sin_t = 0;
  float two_theta_rad = 0, sin_2t = 0, cos_2t = 0, tan_2t = 0;
};
// False when sin^2(theta) = 0.25 lambda^2 Q exceeds 1.
bool Angles_Of(float lambda, float Q, Bragg_Angles& a);

}  // namespace Profiles
