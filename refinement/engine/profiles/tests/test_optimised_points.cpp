// The point sums of the optimised calculation modes beside the general
// ones on the same pattern: the fast table is laid out for every profile
// the modes take, and the calculated pattern, the normal matrix and the
// vector come out the same to the last bit; a pattern with a profile the
// modes do not take keeps the general sums.  The general sums on the
// table the point stage lays out give what walking each reflection's
// stored terms gives, to the bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <ostream>
#include <vector>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_slot.h"
#include "engine/profiles/engine_profiles_internal.h"
#include "engine/profiles/profiles.h"
#include "engine/profiles/tests/profile_fixture.h"
#include "engine/reflection_terms/reflection_terms.h"
#include "engine/tests/support/calculation_fixture.h"

namespace {

using namespace Data_Model;
using namespace Profile_Test;
namespace Slot = Phase_Slot;

// One parameter set for the suites that sum a pattern twice, first in the general mode and then in
// `mode`, and compare the results. The initialisers in the instantiations follow this field order:
// {7, 2, 11, true} is profile 7, Jbt 2, mode 11 with asymmetry.
struct Mode_Case {
  int npr, jbt, mode;
  bool asymmetry;
};
void PrintTo(const Mode_Case& m, std::ostream* os) {
  *os << "profile " << m.npr << ", Jbt " << m.jbt << ", mode " << m.mode << (m.asymmetry ? ", asymmetry" : "");
}

// What one run of the point stage leaves behind, copied out so that a second run can overwrite the
// shared arrays. yc[0] is point 1 and vx[0] is parameter 1. rjac is the triangle q <= l packed
// column by column, so three parameters give six values: (1,1), (1,2), (2,2), (1,3), (2,3), (3,3).
struct Cycle_Sums {
  std::vector<float> yc, vx, rjac;
  int fast_pattern = 0;
  int peaks_pattern = 0;  // the pattern whose peak parameters the modes' own routines worked out
};

// Runs the point stage on pattern 1 in the given mode and returns copies of its sums. The
// reflections must already be ordered and the parameters refined. Calc_Mode keeps the given mode
// afterwards, so each caller names the mode of every run.
Cycle_Sums Point_Stage_In(int mode) {
  Pattern(1).Calc_Mode = mode;
  Dynamic_Arrays& A = Arrays();
  const int N = Global().NREF_Count;
  // The vector and the matrix are shared arrays that outlive a run. Clearing them here keeps the
  // sums of the previous mode out of this one, whatever order the modes are run in.
  std::fill(A.VX.All().begin(), A.VX.All().end(), 0.0f);
  std::fill(A.RJAC.All().begin(), A.RJAC.All().end(), 0.0f);
  // A new state for each run: fast.pattern and fast.peaks_pattern then tell what this run laid
  // out, not what an earlier one did.
  Profiles::Cycle_State state;
  const Pattern_Calculation c = Run_Pattern_Calculation(1);
  Profiles::Tabulate_Background(c);
  Profiles::Point_Stage(c, state);
  Cycle_Sums s;
  s.fast_pattern = state.fast.pattern;
  s.peaks_pattern = state.fast.peaks_pattern;
  for (int i = 1; i <= Pattern(1).NPTS; ++i) s.yc.push_back(A.YC(i, 1));
  for (int q = 1; q <= N; ++q) s.vx.push_back(A.VX(q));
  // The triangle with q <= l is all that is compared; the other half of RJAC is not looked at.
  for (int l = 1; l <= N; ++l)
    for (int q = 1; q <= l; ++q) s.rjac.push_back(A.RJAC(q, l));
  return s;
}

class Optimised_Points : public Engine_Test::Quiet_Test<::testing::TestWithParam<Mode_Case>> {};

// Sets up one pattern, sums it in both modes and compares the vectors with == on floats and no
// tolerance. A difference in the last bit fails, and so does a NaN on either side, since a NaN is
// not equal to itself.
TEST_P(Optimised_Points, TheModesSumTheGeneralValuesBitForBit) {
  const Mode_Case& m = GetParam();
  Build_Cubic_Pattern(m.npr, m.jbt, 20.0f, 0.01f, 100.0f, 10.0f);
  Pattern_Record& pr = Pattern(1);
  auto& v = Phase_Pattern(1, 1).Phase_Values;
  v[Slot::Shape1] = 0.4f, v[Slot::X] = 0.03f, v[Slot::Y] = 0.02f;
  if (m.asymmetry) {
    // The limit has to be nonzero once asymmetry is refined, because ordering the reflections
    // stops the run otherwise. At 60 it lies inside the pattern, which runs from 20 to 100.
    pr.AsyLim = 60.0f;
    v[Slot::Asy1] = 0.08f, v[Slot::Asy2] = 0.02f, v[Slot::Asy3] = 0.01f, v[Slot::Asy4] = 0.005f;
    // The two extra terms are left alone for the plain pseudo-Voigt. The refinement of Extra1
    // further down has the same condition and must change with this one.
    if (m.npr != Profile::Pseudo_Voigt) v[Slot::Extra1] = 0.02f, v[Slot::Extra2] = 0.01f;
  }
  pr.Background_Tabulated = true;
  pr.GLB_Value[14] = 20.0f;
  for (int slot : {Slot::Scale, Slot::U, Slot::W, Slot::X, Slot::Shape1}) Engine_Test::Refine_Phase(1, 1, slot);
  if (m.asymmetry)
    for (int slot : {Slot::Asy1, Slot::Asy3}) Engine_Test::Refine_Phase(1, 1, slot);
  if (m.npr == Profile::Tch_Pseudo_Voigt) Engine_Test::Refine_Phase(1, 1, Slot::Y);
  if (m.asymmetry && m.npr != Profile::Pseudo_Voigt) Engine_Test::Refine_Phase(1, 1, Slot::Extra1);
  // The step is 0 because no differences are taken in this test; the parameter is there to put a
  // cell derivative into the sums.
  Refine({"A=B=C", Kind::Metric, 6, 0.0f});
  Engine_Test::Refine_Global(1, 1);
  Engine_Test::Refine_Global(1, 14);
  // Ordered once, after everything is set and before either run, so that both modes work from the
  // same reflection list.
  Profiles::Order_Contributing_Reflections(1, pr.NPTS);
  const Cycle_Sums general = Point_Stage_In(Calculation_Mode::General);
  const Cycle_Sums fast = Point_Stage_In(m.mode);
  // These fields hold a pattern number, with 0 for none. The checks show that the two runs really
  // went different ways; without them a mode that fell back to the general sums would pass the
  // comparisons below.
  EXPECT_EQ(general.fast_pattern, 0);
  EXPECT_EQ(fast.fast_pattern, 1);
  EXPECT_EQ(general.peaks_pattern, 0);
  EXPECT_EQ(fast.peaks_pattern, 1);
  // The smallest case refines five phase parameters, the cell and two globals, which makes 8.
  // Fewer would mean that some parameter got no number and its derivative went untested.
  ASSERT_GE(general.vx.size(), 8u);
  EXPECT_EQ(fast.yc, general.yc);
  EXPECT_EQ(fast.vx, general.vx);
  EXPECT_EQ(fast.rjac, general.rjac);
  // Two empty patterns would also be equal, so the calculated pattern must hold some intensity.
  double sum = 0;
  for (float y : fast.yc) sum += y;
  EXPECT_GT(sum, 0.0);
}

// Modes 15 and 5 are run with Jbt 0, modes 11 and 1 with Jbt 2, and each of the three profiles
// appears with and without asymmetry.
INSTANTIATE_TEST_SUITE_P(
    Profiles, Optimised_Points,
    ::testing::Values(Mode_Case{7, 0, 15, false}, Mode_Case{7, 0, 15, true}, Mode_Case{7, 2, 11, true},
                      Mode_Case{5, 0, 5, false}, Mode_Case{5, 2, 1, true}, Mode_Case{12, 0, 5, true},
                      Mode_Case{12, 2, 1, false}));

// A reflection computed in one cycle and beyond sin^2 theta = 1 in the next
// (the cell that moved, here its indices) reaches no point in any mode:
// the general sums are the optimised ones, and the pattern lost the peak.
class Unreachable_Reflection : public Engine_Test::Quiet_Test<::testing::TestWithParam<Mode_Case>> {};

TEST_P(Unreachable_Reflection, ReachesNoPointInAnyMode) {
  const Mode_Case& m = GetParam();
  Build_Cubic_Pattern(m.npr, m.jbt, 20.0f, 0.01f, 100.0f, 10.0f);
  Phase_Pattern(1, 1).Phase_Values[Slot::Shape1] = 0.4f;
  Engine_Test::Refine_Phase(1, 1, Slot::Scale);
  Engine_Test::Refine_Phase(1, 1, Slot::W);
  Profiles::Order_Contributing_Reflections(1, Pattern(1).NPTS);
  const Cycle_Sums before = Point_Stage_In(Calculation_Mode::General);
  // A reflection from the middle of the list, so that it has neighbours on both sides whose sums
  // must stay the same in both modes.
  const int middle = Profiles::Pattern_Reflection_Count(1) / 2;
  ASSERT_GT(middle, 2);
  // Replaces the code of the reflection after the ordering, which is not run again, so its place
  // in the list remains. With an index of 40 the spacing is a/40 and sin theta = 20 lambda / a,
  // above 1 for a cell edge shorter than 20 wavelengths.
  Arrays().IREFS(middle, 1) = Reflection_Terms::Encode_Reflection({1, 1, 40, 0, 0});
  const Cycle_Sums general = Point_Stage_In(Calculation_Mode::General);
  const Cycle_Sums fast = Point_Stage_In(m.mode);
  EXPECT_EQ(general.yc, fast.yc);
  EXPECT_EQ(general.vx, fast.vx);
  EXPECT_EQ(general.rjac, fast.rjac);
  double lost = 0;
  // Summed over the whole pattern against the run made before the change. A positive total shows
  // that the peak has gone, and that the modes do not agree merely because both still draw it.
  for (std::size_t i = 0; i < before.yc.size(); ++i) lost += before.yc[i] - general.yc[i];
  EXPECT_GT(lost, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Profiles, Unreachable_Reflection,
                         ::testing::Values(Mode_Case{7, 0, 15, false}, Mode_Case{5, 0, 5, false}));

// The peak parameters of the modes beside the general ones on patterns
// that take the branches the modes keep (a size model in mode 10, the
// widths of the second wavelength, axial divergence of some reflections
// alone) and on those the modes' own peak parameters leave to the general
// routine (a strain model, phase shifts, a unit scatterer); the pattern's
// sums are the same to the bit either way.
struct Peak_Case {
  const char* what;
  int npr, jbt, mode;
  // Called after the common set-up and before the reflections are ordered, so it can overwrite
  // common values and refine further parameters.
  std::function<void()> set;
  bool own_peaks;  // the modes' own peak parameters take the pattern
};
void PrintTo(const Peak_Case& m, std::ostream* os) { *os << m.what; }

class Optimised_Peaks : public Engine_Test::Quiet_Test<::testing::TestWithParam<Peak_Case>> {};

// Two separate things are checked: that the fast table is laid out in every case, and whose
// routine worked out the peak parameters that feed it. The sums must equal the general ones in
// both situations.
TEST_P(Optimised_Peaks, TheModesPeakParametersGiveTheGeneralSums) {
  const Peak_Case& m = GetParam();
  Build_Cubic_Pattern(m.npr, m.jbt, 20.0f, 0.01f, 100.0f, 10.0f);
  auto& v = Phase_Pattern(1, 1).Phase_Values;
  v[Slot::Shape1] = 0.4f, v[Slot::X] = 0.03f, v[Slot::Y] = 0.02f;
  Pattern(1).AsyLim = 60.0f;
  v[Slot::Asy1] = 0.05f, v[Slot::Asy2] = 0.01f;
  for (int slot : {Slot::Scale, Slot::U, Slot::W, Slot::X, Slot::Asy1}) Engine_Test::Refine_Phase(1, 1, slot);
  Refine({"A=B=C", Kind::Metric, 6, 0.0f});
  Engine_Test::Refine_Global(1, 1);
  m.set();
  Profiles::Order_Contributing_Reflections(1, Pattern(1).NPTS);
  const Cycle_Sums general = Point_Stage_In(Calculation_Mode::General);
  const Cycle_Sums fast = Point_Stage_In(m.mode);
  EXPECT_EQ(fast.fast_pattern, 1);
  // With own_peaks false the fast table is still in use, as the line above demands, while the peak
  // parameters come from the general routine. That combination gives fast_pattern 1 and
  // peaks_pattern 0.
  EXPECT_EQ(fast.peaks_pattern, m.own_peaks ? 1 : 0);
  ASSERT_GE(general.vx.size(), 6u);
  EXPECT_EQ(fast.yc, general.yc);
  EXPECT_EQ(fast.vx, general.vx);
  EXPECT_EQ(fast.rjac, general.rjac);
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, Optimised_Peaks,
    ::testing::Values(
        Peak_Case{"size model, mode 10", 7, 0, 10,
                  [] {
                    Phase(1).Size_Model = 1;
                    Phase(1).Size_Axis = {0.0f, 0.0f, 0.0f, 1.0f};
                    Phase_Pattern(1, 1).Phase_Values[Slot::Size(1)] = 0.02f;
                    Phase_Pattern(1, 1).Phase_Values[Slot::LorSiz] = 0.01f;
                    Engine_Test::Refine_Phase(1, 1, Slot::Y);
                  },
                  true},
        Peak_Case{"a strain model and its Lorentzian share, mode 5", 7, 0, 5,
                  [] {
                    Phase(1).Str = Microstructure::Models;
                    Phase(1).Strain_Model = Strain_Model::Along_A;
                    auto& v = Phase_Pattern(1, 1).Phase_Values;
                    v[Slot::Strain(1)] = 0.3f, v[Slot::Lorentz_Strain] = 0.4f;
                    Engine_Test::Refine_Phase(1, 1, Slot::Strain(1));
                    Engine_Test::Refine_Phase(1, 1, Slot::Lorentz_Strain);
                    Engine_Test::Refine_Phase(1, 1, Slot::Y);
                  },
                  false},
        Peak_Case{"second wavelength's widths, mode 5", 5, 0, 5,
                  [] {
                    // The flag gives the second wavelength widths of its own, U2, V2 and W2, in
                    // place of sharing those of the first.
                    Pattern(1).Lambda2_UVW = 1;
                    auto& v = Phase_Pattern(1, 1).Phase_Values;
                    v[Slot::U2] = 0.02f, v[Slot::V2] = -0.01f, v[Slot::W2] = 0.012f;
                    Engine_Test::Refine_Phase(1, 1, Slot::U2);
                    Engine_Test::Refine_Phase(1, 1, Slot::W2);
                    Engine_Test::Refine_Global(1, 2);
                  },
                  true},
        Peak_Case{"axial divergence of some reflections, mode 15", 7, 0, 15,
                  [] {
                    Phase_Pattern(1, 1).Phase_Values[Slot::Extra1] = 0.02f;
                    // Every other reflection, 1, 3, 5 and so on, gets a value of its own and those
                    // between keep what the build gave them, so both kinds occur in one pattern.
                    for (int k = 1; k <= Profiles::Pattern_Reflection_Count(1); k += 2)
                      Arrays().DL_I(k, 1) = 0.015f;
                    Engine_Test::Refine_Phase(1, 1, Slot::Extra1);
                  },
                  true},
        Peak_Case{"profile matching, axial divergence, mode 1", 12, 2, 1,
                  [] {
                    auto& v = Phase_Pattern(1, 1).Phase_Values;
                    v[Slot::Extra1] = 0.02f, v[Slot::Extra2] = 0.01f;
                    Engine_Test::Refine_Phase(1, 1, Slot::Extra2);
                  },
                  true},
        Peak_Case{"phase shifts, mode 15", 7, 0, 15,
                  [] {
                    Phase_Pattern(1, 1).Ph_Shift = 1;
                    Phase_Pattern(1, 1).Phase_Values[Slot::Ph_Zero] = 0.01f;
                  },
                  false},
        Peak_Case{"a unit scatterer, mode 5", 5, 0, 5,
                  [] { Atom(1).Atom_Species_Index(1, 1) = 0; }, false}));

// The derivatives of the pattern in the optimised modes against central
// differences of the pattern itself, with the second wavelength's widths,
// asymmetry and the displacement terms.
struct Difference_Case {
  int npr, mode;
};
void PrintTo(const Difference_Case& m, std::ostream* os) { *os << "profile " << m.npr << ", mode " << m.mode; }

class Optimised_Differences : public Engine_Test::Quiet_Test<::testing::TestWithParam<Difference_Case>> {};

// Checks the analytic derivatives against the pattern itself, not against the general mode, so an
// error common to both modes would show here. Every parameter is refined first and then compared
// one at a time.
TEST_P(Optimised_Differences, DerivativesMatchCentralDifferences) {
  const Difference_Case& m = GetParam();
  Build_Cubic_Pattern(m.npr, 0, 25.0f, 0.005f, 75.0f, 12.0f);
  Pattern_Record& pr = Pattern(1);
  // Set directly, because the runs are made inside Compare and not through Point_Stage_In.
  pr.Calc_Mode = m.mode;
  auto& v = Phase_Pattern(1, 1).Phase_Values;
  v[Slot::U] = 0.02f, v[Slot::V] = -0.01f, v[Slot::W] = 0.01f;
  // U2 and W2 differ from U and W, so a derivative taken with the widths of the wrong wavelength
  // does not match by chance.
  v[Slot::U2] = 0.025f, v[Slot::V2] = -0.01f, v[Slot::W2] = 0.012f;
  pr.Lambda2_UVW = 1;
  v[Slot::Shape1] = 0.4f, v[Slot::X] = 0.03f, v[Slot::Y] = 0.02f;
  v[Slot::Asy1] = 0.03f, v[Slot::Asy3] = 0.01f;
  pr.AsyLim = 45.0f;
  pr.GLB_Value[1] = 0.01f, pr.GLB_Value[2] = 0.01f, pr.GLB_Value[3] = 0.005f;
  // Each entry gives name, kind, slot and step; the last one also names atom 2. The steps follow
  // the scale of each parameter, from 1e-6 for the scale factor to 2e-2 for the temperature
  // factor: too large a step adds curvature to the difference, too small a one drowns it in float
  // rounding.
  std::vector<Parameter> params = {
      {"Scale", Kind::Phase, Slot::Scale, 1e-6f}, {"U", Kind::Phase, Slot::U, 2e-4f},
      {"W", Kind::Phase, Slot::W, 2e-4f},         {"U-Lam2", Kind::Phase, Slot::U2, 2e-4f},
      {"X", Kind::Phase, Slot::X, 1e-3f},         {"Zero", Kind::Global, 1, 1e-3f},
      {"SyCos", Kind::Global, 2, 1e-3f},          {"SySin", Kind::Global, 3, 1e-3f},
      {"Asy1", Kind::Phase, Slot::Asy1, 2e-3f},   {"Asy3", Kind::Phase, Slot::Asy3, 2e-3f},
      {"A=B=C", Kind::Metric, 6, 2e-6f},          {"Biso Cl", Kind::Atom, 4, 2e-2f, 2}};
  // Y is varied for the Thompson-Cox-Hastings profile and Shape1 for the others, so each case
  // compares 13 parameters.
  if (m.npr == Profile::Tch_Pseudo_Voigt)
    params.push_back({"Y", Kind::Phase, Slot::Y, 1e-3f});
  else
    params.push_back({"Shape1", Kind::Phase, Slot::Shape1, 1e-3f});
  std::vector<int> numbers;
  // numbers[q] is the refinement number of params[q]; the loop below relies on the two lists
  // staying in step.
  for (const Parameter& p : params) numbers.push_back(Refine(p));
  Profiles::Order_Contributing_Reflections(1, pr.NPTS);
  for (std::size_t q = 0; q < params.size(); ++q) {
    const Difference d = Compare(numbers[q], Mover(params[q]), params[q].step);
    EXPECT_GT(d.largest, 0.0) << params[q].name;
    // The tolerance is 0.4 per cent of the parameter's own largest value, so a largest of 500
    // allows 2. This lets parameters of very different size share one limit. The check above that
    // largest is positive keeps a derivative of zero everywhere from passing.
    EXPECT_LE(d.worst, 4e-3 * d.largest) << params[q].name << " worst " << d.worst << " largest " << d.largest;
  }
}

INSTANTIATE_TEST_SUITE_P(Profiles, Optimised_Differences,
                         ::testing::Values(Difference_Case{5, 5}, Difference_Case{12, 5},
                                           Difference_Case{7, 15}));

// A profile the modes do not take (the split pseudo-Voigt) in a pattern
// marked optimised keeps the general sums.
using Optimised_Points_Other = Engine_Test::Quiet_Test<>;

// The mode asks for the optimised sums, yet fast.pattern must stay 0, which means that no fast
// table was laid out for this profile.
TEST_F(Optimised_Points_Other, AnotherProfileKeepsTheGeneralSums) {
  Build_Cubic_Pattern(11, 2, 20.0f, 0.01f, 100.0f, 10.0f);
  Engine_Test::Refine_Phase(1, 1, Slot::Scale);
  Profiles::Order_Contributing_Reflections(1, Pattern(1).NPTS);
  EXPECT_EQ(Point_Stage_In(Calculation_Mode::Xrays).fast_pattern, 0);
}

// Every point's calculated value, weight and derivatives by the general
// sums, as bit patterns (a NaN compares equal to itself).
std::vector<std::uint32_t> General_Point_Bits(const Pattern_Calculation& c,
                                              const Profiles::Cycle_State& state) {
  const int N = Global().NREF_Count;
  const Profiles::Point_Profiles* profiles = state.Profiles_Of(1);
  std::vector<std::uint32_t> bits;
  std::vector<float> deriv(c.deriv.size());
  Profiles::Profile_Work work;
  // Copies the bytes of the float into an integer. Compared as integers, equal NaNs match and +0
  // differs from -0, which is stricter than == on floats.
  const auto add = [&](float x) {
    std::uint32_t b;
    std::memcpy(&b, &x, sizeof b);
    bits.push_back(b);
  };
  for (int i = 1; i <= Pattern(1).NPTS; ++i) {
    const int first = profiles->first[static_cast<std::size_t>(i)];
    // A first reflection of 0 marks a point that no reflection reaches; it adds nothing to the
    // result. Each other point adds 3 + N words: value, residual, weight and N derivatives.
    if (first == 0) continue;
    const int last = profiles->last[static_cast<std::size_t>(i)];
    const Profiles::Point_Weight w =
        Profiles::Point_Value(c, i, Arrays().TXV(i, 1), first, last, state, work, deriv);
    add(Arrays().YC(i, 1)), add(w.r), add(w.w);
    for (int q = 0; q < N; ++q) add(deriv[static_cast<std::size_t>(q)]);
  }
  return bits;
}

struct Table_Case {
  int npr;
  bool asymmetry;
};
void PrintTo(const Table_Case& m, std::ostream* os) {
  *os << "profile " << m.npr << (m.asymmetry ? ", asymmetry" : "");
}

class General_Table : public Engine_Test::Quiet_Test<::testing::TestWithParam<Table_Case>> {};

// Runs the point stage once, then sums every point twice from the same state, with the laid-out
// table and without it. The state is kept here, not in Point_Stage_In, because the second half of
// the test alters its terms.
TEST_P(General_Table, TheLaidOutTermsSumAsTheStoredOnes) {
  const Table_Case& m = GetParam();
  Build_Cubic_Pattern(m.npr, 2, 20.0f, 0.01f, 100.0f, 10.0f);
  Pattern_Record& pr = Pattern(1);
  auto& v = Phase_Pattern(1, 1).Phase_Values;
  // For Pearson VII the shape is an exponent, which must exceed 0.5 for the peak to have a finite
  // area; for a pseudo-Voigt it is a mixing fraction between 0 and 1.
  v[Slot::Shape1] = m.npr == Profile::Pearson_Vii ? 1.5f : 0.4f;
  v[Slot::X] = 0.03f, v[Slot::Y] = 0.02f;
  if (m.asymmetry) {
    pr.AsyLim = 60.0f;
    v[Slot::Asy1] = 0.08f, v[Slot::Asy2] = 0.02f;
    v[Slot::Extra1] = 0.02f, v[Slot::Extra2] = 0.01f;
    for (int slot : {Slot::Asy1, Slot::Asy2, Slot::Extra1}) Engine_Test::Refine_Phase(1, 1, slot);
  }
  pr.Background_Tabulated = true;
  pr.GLB_Value[14] = 20.0f;
  for (int slot : {Slot::Scale, Slot::U, Slot::W, Slot::X, Slot::Y, Slot::Shape1})
    Engine_Test::Refine_Phase(1, 1, slot);
  Refine({"A=B=C", Kind::Metric, 6, 0.0f});
  Engine_Test::Refine_Global(1, 1);
  Profiles::Order_Contributing_Reflections(1, pr.NPTS);
  Profiles::Cycle_State state;
  const Pattern_Calculation c = Run_Pattern_Calculation(1);
  Profiles::Tabulate_Background(c);
  Profiles::Point_Stage(c, state);
  // Without a laid-out table both ways below would be the same walk and the comparison would prove
  // nothing.
  ASSERT_EQ(state.general.pattern, 1);
  // Captures by reference, so the second call sees the altered terms and the rebuilt table.
  const auto sums_both_ways = [&] {
    const std::vector<std::uint32_t> laid = General_Point_Bits(c, state);
    // The table is switched off in a copy by setting its pattern number to 0, which sends the sums
    // to the stored terms; the table in state stays in use.
    Profiles::Cycle_State walked = state;
    walked.general.pattern = 0;
    EXPECT_EQ(General_Point_Bits(c, walked), laid);
    return laid.size();
  };
  // The cases without asymmetry refine 8 parameters, so each covered point gives 11 words and 91
  // such points are enough to pass 1000.
  EXPECT_GT(sums_both_ways(), 1000u);
  // A coefficient that is not finite: its terms are added where the factor
  // is not zero, as the stored ones.
  const int last = static_cast<int>(state.constants.size());
  // Infinity times a factor of zero is NaN, so the two ways agree only if both leave out the same
  // terms. The NaNs that do arise are the reason for comparing bit patterns.
  for (auto& terms : state.stored_terms)
    if (terms.size() > 2) terms[1].value = std::numeric_limits<float>::infinity();
  // The table was laid out from the terms as they were before, so it has to be built again after
  // they change.
  Profiles::Build_General_Point_Table(c, state, last);
  ASSERT_EQ(state.general.pattern, 1);
  sums_both_ways();
}

INSTANTIATE_TEST_SUITE_P(Profiles, General_Table,
                         ::testing::Values(Table_Case{0, false}, Table_Case{5, true},
                                           Table_Case{6, false}, Table_Case{7, false},
                                           Table_Case{7, true}, Table_Case{11, true},
                                           Table_Case{12, true}, Table_Case{13, false}));

}  // namespace
