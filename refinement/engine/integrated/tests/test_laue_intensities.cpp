// Laue intensities: the reflection files and their faults, the indexing,
// every derivative of the corrections and of the calculated intensities
// against central differences, groups of observations, the twin-domain
// form, and the agreement factors of empty sums.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/reflection_records.h"
#include "engine/integrated/laue_intensities.h"
#include "engine/integrated/sxtal_intensities_internal.h"
#include "engine/reflection_terms/reflection_terms.h"
#include "engine/reflections/reflection_lists.h"
#include "engine/run/front_end_state.h"
#include "engine/run_services/message_sink.h"
#include "engine/run_services/run_files.h"
#include "engine/tests/support/calculation_fixture.h"
#include "engine/tests/support/engine_test_support.h"
#include "engine/tests/support/fault_text.h"
#include "engine/tests/support/recorded_observations.h"

namespace {

using namespace Data_Model;
namespace lx = Laue_Intensities;
namespace sx = Sxtal_Intensities;
using Engine_Test::Phase_Setup;
using Engine_Test::Site;

// Observations fill the reflection arrays from slot MaxREFLT downwards, so 400 puts the first at
// slot 400 and the third at 398. GroupedObservationsFormOneTerm writes these slot numbers out and
// must change with this value.
const Dynamic_Limits Limits_Laue{
    .NPAT = 1, .MaxPOINT = 400, .MaxREFLT = 400, .MaxPARAM = 40, .MaxOVERL = 5};

// The P 21 21 21 structure of the simulated runs, as a neutron Laue pattern
// with the Chebyshev spectrum (band 0.8 .. 2.0, norm 1.4) and efficiency.
void Build(int max_reflt = 400) {
  Site fe{"Fe1", "Fe", 0.1234f, 0.2311f, 0.3412f, 0.5f};
  Site o{"O1", "O", 0.4321f, 0.1111f, 0.2222f, 0.8f};
  Site c{"C1", "C", 0.70f, 0.33f, 0.05f, 1.1f};
  Phase_Setup p{"P 21 21 21", {5.2f, 6.1f, 7.3f, 90, 90, 90}, {fe, o, c}};
  p.jtyp = 1;
  Engine_Test::Pattern_Setup pattern;
  pattern.jobtyp = 1;
  // A copy, so that one test can shrink the arrays: the reader's fault cases build with room for
  // three reflections.
  Dynamic_Limits limits = Limits_Laue;
  limits.MaxREFLT = max_reflt;
  Engine_Test::Build_Calculation({p}, {pattern}, limits);
  Pattern_Record& r = Pattern(1);
  r.IXUNIT = X_Unit::Integrated_Intensities;
  r.Pattern_Used = 1;
  r.Thmin = 0.05f, r.Thmax = 0.6f, r.Delta_Stl = 0.005f;
  r.Inc_Spect = 1, r.Det_Eff = 1, r.Abs_Model = 0;
  r.Lambda_min = 0.8f, r.Lambda_max = 2.0f, r.Lambda_norm = 1.4f;
  // Slots 41 to 43 hold the flux coefficients f1 to f3, slots 1 and 2 the efficiency coefficients
  // e1 and e2. f1 must not be 0 here, since a zero f1 ends the series and the flux would be 1 at
  // every wavelength.
  r.GLB_Value[41] = 0.35f, r.GLB_Value[42] = -0.15f, r.GLB_Value[43] = 0.08f;
  r.GLB_Value[1] = 0.06f, r.GLB_Value[2] = -0.04f;
  r.W_PAT = 1.0f;
  r.IWGT = 0;
  Phase_Pattern_Record& pp = Phase_Pattern(1, 1);
  pp.Irf = 4;
  pp.Jtyp = 1;
  // Tests that need a weak observation left out raise RMub to 1; an Fo of 0 with sigma 5 then no
  // longer counts.
  pp.RMua = 1.0f, pp.RMub = 0.0f;
  pp.Phase_Contributes = 1;
  pp.Phase_Values[1] = 50.0f;
  pp.Phase_Values[sx::Slot::Ext(1)] = 1.5f;
  // Clears NREF_INT, the counter from which Add_Observation derives its slot, so a test that
  // builds again starts once more at slot MaxREFLT.
  pp.Int_Stats = {};
  Phase(1).Ext_Model = 1;
  Global().ICRYG = 1;
}

// Stl2 gives the square, so the root is sin(theta)/lambda itself. The metric comes from the
// phase's record in the pattern, so Build must have run.
float Stl(int h, int k, int l) {
  return std::sqrt(sx::Internal::Stl2(Phase_Pattern(1, 1),
                                      {static_cast<float>(h), static_cast<float>(k),
                                       static_cast<float>(l)}));
}

// Observation n (1, 2, ...) of phase 1 at wavelength lambda and detector
// angle beta: slot MaxREFLT - n + 1.
int Add_Observation(int h, int k, int l, float fo, float lambda, float beta = 10.0f,
                    float sigma = 1.0f, int icod = 1) {
  Phase_Pattern_Record& pp = Phase_Pattern(1, 1);
  // The observation count is also the allocator: raising it first makes n = 1 for the first
  // observation, which lands in slot 400 when MaxREFLT is 400.
  const int n = ++pp.Int_Stats.NREF_INT;
  const int s = Limits().MaxREFLT - n + 1;
  Dynamic_Arrays& A = Arrays();
  // Since sin(theta)/lambda = 1/(2d), d is 0.5/stl. The indices 0 0 0 would divide by zero; a test
  // that wants the origin adds another reflection and then replaces its indices.
  const float stl = Stl(h, k, l), d = 0.5f / stl;
  A.IREFS(s, 1) = Reflection_Terms::Encode_Reflection({1, 1, h, k, l});
  A.ICOD(s, 1) = icod;
  // 0 marks a fundamental reflection. Tests that need a satellite overwrite this entry in the
  // returned slot with the number of the propagation vector.
  A.IHKL(s, 1) = 0;
  A.Code_ph(s, 1) = 1;
  // An Fo of -1 marks a member of a group of overlapping reflections; the next observation with a
  // real Fo closes the group and carries its total.
  A.FOBS(s, 1) = fo;
  A.SIGM(s, 1) = sigma;
  // The Lorentz factor 1/sin^2(theta), written through Bragg's law as 4 (d/lambda)^2: with d = 1.5
  // and lambda = 1.2 it is 6.25.
  A.REFS(s, 3, 1) = 4.0f * (d / lambda) * (d / lambda);
  A.REFS(s, 4, 1) = stl;
  A.REFS(s, 5, 1) = lambda;
  A.BETI(s, 1) = beta;
  return s;
}

using Recorded = Engine_Test::Recorded_Observation;

std::vector<Recorded> Observations(bool twins = false) {
  return Engine_Test::Record_Observations(lx::Calculate_Laue_Observations, twins);
}

// The calculated value of observation i.
double G_Of(std::size_t i, bool twins = false) {
  // Runs the calculation with the parameter values of the moment, which lets a central difference
  // change a parameter in place and ask for the value again.
  return Engine_Test::Calculated_Value(lx::Calculate_Laue_Observations, i, twins);
}

class Laue_Test : public Engine_Test::Quiet_Test<> {
 protected:
  Engine_Test::Scratch_Directory scratch;  // the histogram file of the indexing
};

// ---- corrections ----------------------------------------------------------------------

// ln CORR of slot s, with DERIV cleared first; `deriv` receives DERIV.
double Log_Corr(int s, float F2, std::vector<float>* deriv = nullptr) {
  Dynamic_Arrays& A = Arrays();
  // The derivative terms are added into DERIV, so what an earlier call left there would be counted
  // again.
  A.DERIV.Fill(0.0f);
  // The indices come from the packed code of the slot and not from the caller, so a test can
  // change the reflection by rewriting IREFS alone.
  const Reflection_Terms::Reflection_Code c = Reflection_Terms::Decode_Reflection(A.IREFS(s, 1));
  sx::Extinction_Warning w;
  lx::Incident_Spectrum_Interpolate(
      Run_Pattern_Calculation(1), s, 1,
      {static_cast<float>(c.h), static_cast<float>(c.k), static_cast<float>(c.l)}, A.REFS(s, 4, 1),
      A.REFS(s, 5, 1), F2, 0, w);
  // Parameter numbers start at 1, so the derivative for number n is element n - 1 of the copy.
  if (deriv) deriv->assign(A.DERIV.All().begin(), A.DERIV.All().begin() + Global().NREF_Count);
  // DERIV holds derivatives of ln CORR, so the logarithm is what the differences must be taken of.
  // It needs a positive CORR; callers with a zero or negative flux read CORR directly instead.
  return std::log(A.CORR(s, 1));
}

TEST_F(Laue_Test, EveryCorrectionDerivativeEqualsCentralDifferences) {
  struct Case {
    const char* what;
    int inc_spect, det_eff, ext_model;
    std::vector<int> global_slots;  // refined
    std::vector<int> ext_slots;     // Ext1..6 refined
  };
  // Each row turns on the model under test and refines only the parameters of that model, so a
  // failure points to one correction. The extinction rows keep one spectrum or efficiency model
  // active, which checks extinction in a product with other factors.
  const Case cases[] = {
      {"Chebyshev flux f1..f3", 1, 0, 0, {41, 42, 43}, {}},
      {"efficiency e1..e12", 0, 1, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {}},
      {"histogram fluxes", 5, 0, 0, {41, 42, 43, 44, 45}, {}},
      {"isotropic extinction", 1, 1, 1, {}, {1}},
      {"anisotropic extinction", 0, 1, 4, {}, {1, 2, 3, 4, 5, 6}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Build();
    Pattern_Record& r = Pattern(1);
    r.Inc_Spect = k.inc_spect, r.Det_Eff = k.det_eff;
    // Gives e3 to e12 small values of both signs, none of them zero: 0.015 for j = 3, -0.015 for j
    // = 4, -0.005 for j = 5 and 0.005 for j = 6.
    for (int j = 3; j <= 12; ++j) r.GLB_Value[j] = 0.01f * static_cast<float>(j % 4) - 0.015f;
    if (k.inc_spect == 5)
      for (int j = 1; j <= 5; ++j) {
        // The five points lie at 0.8, 1.1, 1.4, 1.7 and 2.0, so the test wavelength 1.13 falls
        // inside an interval, away from the points where the slope changes.
        r.Bkg_Position[j] = 0.8f + 0.3f * static_cast<float>(j - 1);
        r.GLB_Value[40 + j] = 1.0f + 0.2f * static_cast<float>(j % 3);
      }
    Phase(1).Ext_Model = k.ext_model;
    Phase_Pattern_Record& pp = Phase_Pattern(1, 1);
    for (int e = 1; e <= 6; ++e)
      pp.Phase_Values[sx::Slot::Ext(e)] = k.ext_model == 4 ? (e <= 3 ? 0.02f * e : 0.002f * e) : 1.5f;
    // Pairs the address of a live parameter with its refinement number. The addresses point into
    // the records of the current Build, so the list is made anew for each case.
    std::vector<std::pair<float*, int>> refined;
    // Slot 2 gets the code -0.5 in place of 1, which shows that the stored derivative is
    // multiplied by the code of the parameter.
    for (int s : k.global_slots) refined.push_back({&r.GLB_Value[s], Engine_Test::Refine_Global(1, s, s == 2 ? -0.5f : 1.0f)});
    for (int e : k.ext_slots)
      refined.push_back({&pp.Phase_Values[sx::Slot::Ext(e)], Engine_Test::Refine_Phase(1, 1, sx::Slot::Ext(e))});
    // All three indices are nonzero and l is negative, so the mixed terms of the anisotropic
    // extinction take part, with both signs.
    const int s = Add_Observation(2, 3, -4, 100.0f, 1.13f, 22.0f);
    std::vector<float> d;
    // The analytic derivatives are copied out before any parameter moves, because each later
    // Log_Corr call clears and refills DERIV.
    Log_Corr(s, 2500.0f, &d);
    for (const auto& [value, number] : refined) {
      const float m = number <= 0 ? 0.0f : 1.0f;
      // One per cent of the value, but at least 0.001, so that small coefficients still change the
      // single-precision result measurably: 1.5 moves by 0.015, 0.005 by 0.001.
      const float step = std::max(1e-3f, 1e-2f * std::abs(*value));
      const int slot_code = number;
      const double fd = Engine_Test::Central_Difference(*value, step, [&] { return Log_Corr(s, 2500.0f); });
      // The difference is taken by the bare parameter, so it is multiplied by the same code that
      // was given when slot 2 was refined.
      const float multiplier = value == &r.GLB_Value[2] ? -0.5f : 1.0f;
      EXPECT_NEAR(d[static_cast<std::size_t>(slot_code - 1)], multiplier * fd, 2e-3 * std::abs(fd) + 2e-5)
          << "parameter " << number << " m " << m;
    }
  }
}

TEST_F(Laue_Test, FluxAndEfficiencyAreOneAtTheNormalisingWavelength) {
  Build();
  Dynamic_Arrays& A = Arrays();
  Phase(1).Ext_Model = 0;
  const int s = Add_Observation(1, 2, 3, 100.0f, 1.4f, 0.0f);
  Log_Corr(s, 100.0f);
  EXPECT_NEAR(A.CORR(s, 1), A.REFS(s, 3, 1), 1e-5f * A.REFS(s, 3, 1));  // L Phi E = L
  // f1 = 0 ends the series: Phi = 1 even with later coefficients.
  Pattern(1).GLB_Value[41] = 0.0f;
  Pattern(1).Det_Eff = 2;  // no efficiency model
  // A wavelength away from the normalising 1.4, so that a flux of 1 can only come from the series
  // ending at f1 = 0.
  A.REFS(s, 5, 1) = 1.9f;
  Log_Corr(s, 100.0f);
  EXPECT_FLOAT_EQ(A.CORR(s, 1), A.REFS(s, 3, 1));
  // The origin: the Lorentz factor alone.
  const int o = Add_Observation(1, 0, 0, 1.0f, 1.2f);
  // Only the indices become 0 0 0. The Lorentz factor stays that of 1 0 0, which keeps it finite
  // and gives the check a definite value.
  A.IREFS(o, 1) = Reflection_Terms::Encode_Reflection({1, 1, 0, 0, 0});
  Log_Corr(o, 100.0f);
  EXPECT_FLOAT_EQ(A.CORR(o, 1), A.REFS(o, 3, 1));
}

TEST_F(Laue_Test, TabulatedFluxExtendsItsFirstIntervalAndEndsAtItsLastOrdinate) {
  struct Case {
    float lambda, flux;
  };
  // Points at 1.0, 1.5, 2.0 with fluxes 2, 4, 3.  Below the first point the
  // line through the first two goes on, down to a flux of 0 and below it;
  // past the last point its ordinate (never a value past the table).
  const Case cases[] = {{0.9f, 1.6f},   {0.5f, 0.0f},  {0.4f, -0.4f}, {1.0f, 2.0f},
                        {1.25f, 3.0f},  {1.5f, 4.0f},  {1.75f, 3.5f}, {2.0f, 3.0f},
                        {2.4f, 3.0f}};
  Build();
  // Without efficiency and extinction, CORR is the Lorentz factor times the flux, so dividing by
  // REFS(s, 3, 1) leaves the flux alone.
  Pattern(1).Inc_Spect = 2, Pattern(1).Det_Eff = 2;
  Phase(1).Ext_Model = 0;
  Dynamic_Arrays& A = Arrays();
  for (int j = 1; j <= 4; ++j) A.BK(j, 1) = 99.0f;  // one point past the table
  A.BK(1, 1) = 2.0f, A.BK(2, 1) = 4.0f, A.BK(3, 1) = 3.0f;
  lx::Laue().spectra = {{1.0f, 1.5f, 2.0f}};
  const int s = Add_Observation(1, 2, 3, 100.0f, 1.2f);
  for (const Case& c : cases) {
    A.REFS(s, 5, 1) = c.lambda;
    // Called for the CORR it stores; the returned logarithm has no meaning at fluxes of 0 or
    // below. The first interval has slope 4, so 0.9 gives 2 - 0.1 * 4 = 1.6 and 0.4 gives 2 - 0.6
    // * 4 = -0.4.
    Log_Corr(s, 100.0f);
    EXPECT_NEAR(A.CORR(s, 1) / A.REFS(s, 3, 1), c.flux, 1e-5f) << c.lambda;
  }
}

// ---- indexing and calculated intensities -------------------------------------------

TEST_F(Laue_Test, IndexingMatchesEquivalentsAndWritesTheHistogram) {
  Build();
  const int a = Add_Observation(-1, 2, 3, 100.0f, 0.8f);   // at the first grid point
  const int b = Add_Observation(1, -2, 3, 100.0f, 2.0f);   // at the last
  const int c = Add_Observation(0, 0, 1, 100.0f, 1.4f);    // absent in P 21 21 21: not generated
  const int d = Add_Observation(2, 1, 1, 100.0f, 2.5f);    // beyond the band: counted in 100
  Arrays().IHKL(Add_Observation(1, 1, 1, 5.0f, 1.0f), 1) = 1;  // a satellite: not counted
  lx::Setup_Wavelength_Histogram();
  const Dynamic_Arrays& A = Arrays();
  const lx::Laue_State& L = lx::Laue();
  ASSERT_EQ(L.N_Laue_Phases, 1);
  // Must come before the comparison of a and b, which two unindexed observations would also pass
  // with 0 = 0.
  ASSERT_GT(A.KR(a, 1), 0);
  EXPECT_EQ(A.KR(a, 1), A.KR(b, 1));  // equivalents, one generated reflection
  EXPECT_EQ(A.KR(c, 1), 0);
  EXPECT_GT(A.KR(d, 1), 0);
  // a, b and d are assigned, although d lies beyond the band; c has no generated reflection. The
  // satellite is in neither count.
  EXPECT_EQ(L.counts[1].assigned, 3);
  EXPECT_EQ(L.counts[1].unassigned, 1);
  // Three assigned observations cover only two generated reflections, because a and b share one.
  EXPECT_EQ(L.counts[1].non_measured, L.Ngen_Laue[1] - 2);
  const auto lines = Engine_Test::Read_Lines("exp_wavelength_histogram.dat");
  // One header line and ten rows of ten intervals, each count eight characters wide.
  ASSERT_EQ(lines.size(), 11u);
  // The step is (2.0 - 0.8)/99 = 0.01212: the 100 intervals start at the grid points, the last of
  // them at 2.0 itself.
  EXPECT_EQ(lines[0], "     0.80000     0.01212     2.00000  !  Histogram of observed wavelengths");
  EXPECT_EQ(lines[1].substr(0, 8), "       1");  // 0.8 in interval 1
  // Row 5 holds intervals 41 to 50, and these 16 characters are the last two. Interval 50 starts
  // at 0.8 + 49 * 0.01212 = 1.394, so 1.4 falls in it. This is observation c, counted although it
  // was not assigned.
  EXPECT_EQ(lines[5].substr(64, 16), "       0       1");  // 1.4 in interval 50
  EXPECT_EQ(lines[10].substr(72, 8), "       2");  // 2.0 and 2.5 in interval 100
}

TEST_F(Laue_Test, CalculatedIntensityDerivativesEqualCentralDifferences) {
  Build();
  Pattern_Record& r = Pattern(1);
  Phase_Pattern_Record& pp = Phase_Pattern(1, 1);
  std::vector<std::pair<float*, int>> refined = {
      {&pp.Phase_Values[1], Engine_Test::Refine_Phase(1, 1, 1)},
      {&pp.Phase_Values[sx::Slot::Ext(1)], Engine_Test::Refine_Phase(1, 1, sx::Slot::Ext(1))},
      {&r.GLB_Value[41], Engine_Test::Refine_Global(1, 41)},
      {&r.GLB_Value[1], Engine_Test::Refine_Global(1, 1)},
      {&Atom(1).Atom_Values[1], Engine_Test::Refine_Atom(1, 1)},
      {&Atom(2).Atom_Values[4], Engine_Test::Refine_Atom(2, 4)},
  };
  Add_Observation(2, 3, 1, 100.0f, 1.1f, 15.0f);
  Add_Observation(-2, 3, 1, 100.0f, 1.7f, 25.0f);  // the same generated reflection
  // Links each observation to its generated reflection, so it has to follow the last
  // Add_Observation and precede the calculation.
  lx::Setup_Wavelength_Histogram();
  const auto obs = Observations();
  ASSERT_EQ(obs.size(), 2u);
  // Equivalent observations share the squared structure factor, while their corrections differ
  // through wavelength and detector angle.
  EXPECT_EQ(Arrays().FF(obs[0].slot, 1), Arrays().FF(obs[1].slot, 1));
  EXPECT_NE(Arrays().CORR(obs[0].slot, 1), Arrays().CORR(obs[1].slot, 1));
  for (std::size_t i = 0; i < obs.size(); ++i)
    for (const auto& [value, number] : refined) {
      // One per cent of the value with a floor of 0.0002: the scale 50 moves by 0.5, the
      // coefficient 0.35 by 0.0035.
      const float step = std::max(2e-4f, 1e-2f * std::abs(*value));
      const double fd = Engine_Test::Central_Difference(*value, step, [&] { return G_Of(i); });
      EXPECT_NEAR(obs[i].d[static_cast<std::size_t>(number - 1)], fd, 3e-3 * std::abs(fd) + 1e-3)
          << "observation " << i << " parameter " << number;
    }
}

TEST_F(Laue_Test, GroupedObservationsFormOneTerm) {
  Build();
  const int n = Engine_Test::Refine_Phase(1, 1, 1);
  Add_Observation(2, 3, 1, -1.0f, 1.1f);
  Add_Observation(1, 1, 2, -1.0f, 1.2f);
  Add_Observation(3, 1, 1, 300.0f, 1.3f);
  Add_Observation(1, 2, 2, 0.0f, 1.3f, 10.0f, 5.0f);  // unobserved (Rmub 1): no term
  // Fo = 0 is below 1 * 5 for the fourth observation, so only the group remains and one term is
  // expected.
  Phase_Pattern(1, 1).RMub = 1.0f;
  lx::Setup_Wavelength_Histogram();
  const auto obs = Observations();
  ASSERT_EQ(obs.size(), 1u);
  const Dynamic_Arrays& A = Arrays();
  double sum = 0.0;
  // The group's three members, in slots 400 to 398, each with the scale 50. Slot 397 is the
  // observation left out.
  for (int s = 400; s >= 398; --s) sum += 50.0 * A.CORR(s, 1) * A.FF(s, 1);
  EXPECT_NEAR(obs[0].G, sum, 1e-4 * sum);
  EXPECT_EQ(obs[0].fo, 300.0f);
  // The calculated value is proportional to the scale, so its derivative is the sum divided by the
  // scale.
  EXPECT_NEAR(obs[0].d[static_cast<std::size_t>(n - 1)], sum / 50.0, 1e-4 * sum / 50.0);
}

TEST_F(Laue_Test, TwinDomainFormDerivativesEqualCentralDifferences) {
  Build();
  Phase(1).N_Domains = 2;
  Phase_Pattern_Record& pp = Phase_Pattern(1, 1);
  pp.Phase_Values[2] = 0.3f;  // domain 1; domain 2 has 0.7
  const int s_scale = Engine_Test::Refine_Phase(1, 1, 1);
  // Domain 2 has the complement 1 - f of this fraction, so the one parameter acts on both domains,
  // with opposite signs.
  const int s_frac = Engine_Test::Refine_Phase(1, 1, 2);
  const int s_ext = Engine_Test::Refine_Phase(1, 1, sx::Slot::Ext(1));
  Add_Observation(2, 3, 1, 100.0f, 1.1f, 10.0f, 1.0f, 1);
  // The last argument is the code 2, which places this observation in the second domain; the first
  // one is in domain 1.
  Add_Observation(1, 2, 3, 100.0f, 1.5f, 10.0f, 1.0f, 2);
  for (std::size_t i = 0; i < 2; ++i) {
    const auto obs = Observations(true);
    ASSERT_EQ(obs.size(), 2u);
    for (const auto& [value, number] : std::vector<std::pair<float*, int>>{
             {&pp.Phase_Values[1], s_scale}, {&pp.Phase_Values[2], s_frac},
             {&pp.Phase_Values[sx::Slot::Ext(1)], s_ext}}) {
      const float step = 1e-2f * std::abs(*value);
      const double fd = Engine_Test::Central_Difference(*value, step, [&] { return G_Of(i, true); });
      EXPECT_NEAR(obs[i].d[static_cast<std::size_t>(number - 1)], fd, 3e-3 * std::abs(fd) + 1e-4)
          << "observation " << i << " parameter " << number;
    }
  }
}

// The scale ratio of a phase: observed over calculated intensities, each
// scale by its code and each observation with its extinction only, groups
// as in the refinement, unobserved ones left out. With every observation
// equal to its calculated intensity the ratio is 1; halving the scales
// doubles it; a phase without calculated intensities gets 0.
TEST_F(Laue_Test, ScaleRatioIsObservedOverCalculatedIntensity) {
  Build();
  Phase_Pattern_Record& pp = Phase_Pattern(1, 1);
  pp.RMub = 1.0f;
  // A scale different from the 50 of code 1, so that using the wrong scale for an observation
  // would change the ratio.
  pp.Phase_Values[sx::Slot::Scale_Slot_Table[2]] = 80.0f;  // the scale of code 2
  const int g1 = Add_Observation(2, 3, 1, -1.0f, 1.1f);
  const int g2 = Add_Observation(1, 1, 2, -1.0f, 1.2f);
  const int g3 = Add_Observation(3, 1, 1, 1.0f, 1.3f);
  const int single = Add_Observation(1, 2, 3, 1.0f, 1.5f, 10.0f, 1.0f, 2);
  const int unobserved = Add_Observation(1, 2, 2, 0.5f, 1.3f, 10.0f, 5.0f);
  lx::Setup_Wavelength_Histogram();
  std::vector<float> ratio;
  // The first call is made for the FF and CORR it leaves in the slots; the observed values are
  // built from them further down.
  lx::Laue_Scale_Ratio(Run_Pattern_Calculation(1), ratio);
  Dynamic_Arrays& A = Arrays();
  const auto ical = [&](int s, float scale) { return scale * A.FF(s, 1) * A.CORR(s, 1); };
  for (int s : {g1, g2, g3, single, unobserved}) ASSERT_GT(A.FF(s, 1), 0.0f) << s;
  // Extinction only: the corrections of the spectrum are not applied.
  sx::Extinction_Warning w;
  const float stl = A.REFS(single, 4, 1);
  sx::Extinction_Correction(Run_Pattern_Calculation(1), single, 1, {1.0f, 2.0f, 3.0f}, stl * stl,
                            1.5f, w);
  // Kept before the next call, which writes CORR again and must arrive at the same extinction
  // alone.
  const float extinction = A.CORR(single, 1);
  lx::Laue_Scale_Ratio(Run_Pattern_Calculation(1), ratio);
  EXPECT_FLOAT_EQ(A.CORR(single, 1), extinction);
  // Only the closing member carries the group's total; g1 and g2 keep their -1.
  A.FOBS(g3, 1) = ical(g1, 50.0f) + ical(g2, 50.0f) + ical(g3, 50.0f);
  A.FOBS(single, 1) = ical(single, 80.0f);
  lx::Laue_Scale_Ratio(Run_Pattern_Calculation(1), ratio);
  // The vector is indexed by phase number, so one phase needs two elements and element 0 stands
  // for no phase.
  ASSERT_EQ(ratio.size(), 2u);
  EXPECT_NEAR(ratio[1], 1.0f, 1e-5f);
  pp.Phase_Values[1] = 25.0f;
  pp.Phase_Values[sx::Slot::Scale_Slot_Table[2]] = 40.0f;
  lx::Laue_Scale_Ratio(Run_Pattern_Calculation(1), ratio);
  EXPECT_NEAR(ratio[1], 2.0f, 2e-5f);
  // With both scales 0 the calculated sum is 0, and the ratio is expected to be 0 instead of a
  // division by zero.
  pp.Phase_Values[1] = 0.0f;
  pp.Phase_Values[sx::Slot::Scale_Slot_Table[2]] = 0.0f;
  lx::Laue_Scale_Ratio(Run_Pattern_Calculation(1), ratio);
  EXPECT_EQ(ratio[1], 0.0f);
}

// Three observations -1, -1, 300 are one term of the sums: the observation
// against the sum of the three calculated intensities.
TEST_F(Laue_Test, AGroupIsOneTermOfTheAgreement) {
  Build();
  Add_Observation(2, 3, 1, -1.0f, 1.1f);
  Add_Observation(1, 1, 2, -1.0f, 1.2f);
  Add_Observation(3, 1, 1, 300.0f, 1.3f, 10.0f, 4.0f);
  Intensity_Statistics& st = Phase_Pattern(1, 1).Int_Stats;
  // The reader normally collects these sums; here the observations are made by hand, so the
  // denominators of the factors are set by hand too. The group counts as one observation of 300.
  st.SumF2 = 300.0f, st.SumF = std::sqrt(300.0f), st.Nobserv = 1;
  lx::Setup_Wavelength_Histogram();
  const auto obs = Observations();
  ASSERT_EQ(obs.size(), 1u);
  const sx::Sxtal_Agreement a = lx::Laue_R_Factors(1, 1, 0, 1);
  EXPECT_EQ(a.accepted, 1);
  EXPECT_NEAR(a.RF2, 100.0 * std::abs(300.0 - obs[0].G) / 300.0, 1e-3);
  EXPECT_NEAR(a.max_dif_sig, std::abs(300.0 - obs[0].G) / 4.0, 1e-3);
  // With IWGT 0 the weight is 1/sigma^2, so the closing observation's sigma 4 gives 300^2/16 =
  // 5625.
  EXPECT_NEAR(Phase_Pattern(1, 1).Int_Stats.SumF2w, 300.0 * 300.0 / 16.0, 1e-2);
}

TEST_F(Laue_Test, AgreementOfAPhaseWithoutObservationsIsZero) {
  Build();
  lx::Setup_Wavelength_Histogram();
  // With nothing observed the sums are empty, and the factors must come out as 0 and not as the
  // NaN of 0/0.
  const sx::Sxtal_Agreement a = lx::Laue_R_Factors(1, 1, 2, 1);
  for (float v : {a.RF2, a.RF2w, a.RF, a.chi2}) EXPECT_EQ(v, 0.0f);
}

// ---- the reflection files ----------------------------------------------------------

void Write(const std::string& name, const std::string& text) { std::ofstream(name) << text; }

void Read_Files(const std::vector<std::string>& files) {
  Pattern_Record& r = Pattern(1);
  // The number of sets and the list of names are separate fields and have to agree.
  r.Laue_Sets = static_cast<int>(files.size());
  r.Intensity_Files = files;
  // Reflections with d below 0.8 are dropped; a d of exactly 0.8 is kept, which the file of the
  // first reader test relies on.
  Phase_Pattern(1, 1).dlim = 0.8f;
  lx::Read_Laue_Raw_Intensities(1, 1);
}

TEST_F(Laue_Test, ReaderStoresWhatTheFilesGive) {
  Build();
  // The row of zero indices ends the file, so 3 3 3 after it is not read. Of the rows before it 2
  // 1 2 is dropped for its d, which leaves four observations; absent reflections and those outside
  // the band are stored with code 0.
  Write("a.int", "title\n! h k l F2 s c7 d c9 beta lambda c12 c13\n"
                 "  1  2  3  100.0  0.0  7.0  1.5  9.0  12.5  1.2  0.12  0.13\n"
                 "# a comment\n"
                 "  0  0  1  10.0  2.0  0  3.65  0  1  1.3  0  0\n"     // absent: code 0
                 "  2  1  0  10.0  2.0  0  0.8  0  1  0.8  0  0\n"       // d = dlim, lambda = min
                 "  2  1  1  10.0  2.0  0  1.0  0  1  2.1  0  0\n"       // outside the band
                 "  2  1  2  10.0  2.0  0  0.7  0  1  1.1  0  0\n"       // d < dlim: dropped
                 "  0  0  0  0 0 0 1 0 0 1 0 0\n"
                 "  3  3  3  10.0  2.0  0  1.0  0  1  1.1  0  0\n");
  Write("b.int", "second\n  1  1  1  50.0  5.0  0  2.5  0  0  1.0  0  0\n");
  Read_Files({"a.int", "b.int"});
  const Dynamic_Arrays& A = Arrays();
  const Intensity_Statistics& st = Phase_Pattern(1, 1).Int_Stats;
  // Four from the first file and one from the second, in consecutive slots downwards from top.
  ASSERT_EQ(st.NREF_INT, 5);
  const int top = Limits().MaxREFLT;
  EXPECT_EQ(A.SIGM(top, 1), 2.0f);  // sigma 0
  EXPECT_FLOAT_EQ(A.REFS(top, 3, 1), 4.0f * (1.5f / 1.2f) * (1.5f / 1.2f));
  EXPECT_FLOAT_EQ(A.REFS(top, 4, 1), 0.5f / 1.5f);
  EXPECT_EQ(A.BETI(top, 1), 12.5f);
  EXPECT_EQ(A.HALFG(top, 1), 7.0f);
  EXPECT_EQ(A.DL_I(top, 1), 0.13f);
  EXPECT_EQ(A.ICOD(top, 1), 1);
  EXPECT_EQ(A.ICOD(top - 1, 1), 0);
  EXPECT_EQ(A.ICOD(top - 2, 1), 1);
  EXPECT_EQ(A.ICOD(top - 3, 1), 0);
  EXPECT_EQ(A.IWW(top - 4, 1), 2);  // the second file
  // Only observations with a nonzero code enter the statistics: 100, 10 and 50, which sum to 160.
  EXPECT_EQ(st.Nobserv, 3);
  EXPECT_FLOAT_EQ(st.SumF2, 160.0f);
  EXPECT_FLOAT_EQ(st.SumF, 10.0f + std::sqrt(10.0f) + std::sqrt(50.0f));
  // The first variance is 4 because its sigma of 0 was replaced by 2; the mean is 33/3 = 11.
  EXPECT_FLOAT_EQ(st.Mean_Variance, (4.0f + 4.0f + 25.0f) / 3.0f);
}

// Every run reads its files again (a second run of the same pattern in
// the same program gets its own data).
TEST_F(Laue_Test, EveryRunReadsItsFiles) {
  for (const float f2 : {100.0f, 250.0f}) {
    Build();
    Write("a.int", "t\n  1  2  3  " + std::to_string(f2) + "  1.0  0  1.5  0  12.5  1.2  0  0\n");
    Read_Files({"a.int"});
    EXPECT_EQ(Phase_Pattern(1, 1).Int_Stats.NREF_INT, 1);
    EXPECT_EQ(Arrays().FOBS(Limits().MaxREFLT, 1), f2);
  }
}

TEST_F(Laue_Test, ReaderRefusesBadFilesNamingFileAndLine) {
  struct Case {
    const char* what;
    std::string text;
    const char* said;
  };
  const std::string good = "  1  2  3  100.0  1.0  0  1.5  0  12.5  1.2  0  0\n";
  const Case cases[] = {
      {"no title line", "", "The Laue reflection file a.int is empty"},
      {"short line", "t\n" + good + "  1 2 3 100.0 1.0 0 1.5\n", "a.int, line 3: too few values"},
      {"garbled value", "t\n  1 2 3 100.0 x 0 1.5 0 12.5 1.2 0 0\n", "a.int, line 2: a value does not read"},
      {"indices beyond the code", "t\n  1 200 3 100.0 1 0 1.5 0 12.5 1.2 0 0\n", "line 2: indices lie outside"},
      {"no reflection", "t\n  0 0 0 0 0 0 1 0 0 1 0 0\n", "Zero reflections!!"},
      {"more than the arrays hold",
       "t\n" + good + good + good + "  3  2  1  999.0  1.0  0  1.5  0  12.5  1.2  0  0\n",
       "Too many reflections"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Room for three reflections is enough for the other rows and makes the last one overflow.
    Build(3);
    Write("a.int", c.text);
    EXPECT_THAT(Engine_Test::Fault_Text([] { Read_Files({"a.int"}); }), ::testing::HasSubstr(c.said));
    // Nothing stored past the arrays' room (over the first slot).
    EXPECT_NE(Arrays().FOBS(1, 1), 999.0f);
  }
}

TEST_F(Laue_Test, PhaseColumnTagsTheObservations) {
  Build();
  // The flag makes the reader expect a 14th column with the phase of each observation; a row
  // without it has too few values.
  Pattern(1).Multiphase_Flag = true;
  Write("a.int", "t\n  1  2  3  100.0  1.0  0  1.5  0  12.5  1.2  0  0  2.0\n"
                 "  1  1  1  100.0  1.0  0  1.5  0  12.5  1.2  0  0\n");
  EXPECT_THAT(Engine_Test::Fault_Text([] { Read_Files({"a.int"}); }),
              ::testing::HasSubstr("line 3: too few values"));
  Write("a.int", "t\n  1  2  3  100.0  1.0  0  1.5  0  12.5  1.2  0  0  2.0\n");
  Read_Files({"a.int"});
  EXPECT_EQ(Arrays().Code_ph(Limits().MaxREFLT, 1), 2);
}

// The calculated-intensity file of a simulation with a propagation vector:
// its format line declares the widths written, and the integrated-intensity
// reader gives back the reflections, satellites and values.
TEST_F(Laue_Test, SimulatedIntensityFileWithVectorsReadsBack) {
  Build();
  Pattern(1).IXUNIT = 0;
  Phase(1).Nvk = 1;
  Phase(1).Kvec_Values(1, 3) = 0.5f;
  Phase_Pattern_Record& pp = Phase_Pattern(1, 1);
  pp.Lambda = 1.2f;
  Global().Title = "COMM simulated";
  Run_Services::Front_End().pcr_code = "simk";
  Run_Services::Front_End().data_name[1] = "simk";
  Run_Services::Front_End().data_ext[1] = ".int";
  Run_Services::Run_Files() = Run_Services::Run_File_State{};
  Dynamic_Arrays& A = Arrays();
  const std::vector<std::array<int, 4>> hkl = {{1, 0, 0, 0}, {1, 1, 0, 1}, {0, 1, 2, 1}};
  for (std::size_t i = 0; i < hkl.size(); ++i) {
    const int s = Add_Observation(hkl[i][0], hkl[i][1], hkl[i][2], 10.0f * static_cast<float>(i + 1), 1.2f);
    // Set after Add_Observation, which stores 0 here, to turn the second and third reflections
    // into satellites of vector 1.
    A.IHKL(s, 1) = hkl[i][3];
    A.CORR(s, 1) = 0.9f;
  }
  pp.Reflection_Counts = static_cast<int>(hkl.size());
  sx::Write_Int_File(1, 1);
  const auto lines = Engine_Test::Read_Lines("simk.int");
  // Six lines of title, format and vector data, one more line, then one line for each reflection;
  // the first reflection is therefore lines[7].
  ASSERT_EQ(lines.size(), 6u + 1u + hkl.size());
  EXPECT_EQ(lines[0], "COMM simulated");
  EXPECT_EQ(lines[1], "(4i4,2f13.4,i3,2f14.4,4x,3f9.4)");
  EXPECT_EQ(lines[4], "    1");
  EXPECT_EQ(lines[5], "    1   0.00000   0.00000   0.50000");
  EXPECT_EQ(lines[7], "   1   0   0   0      10.0000       0.1000  1        0.9000        0.0000       1.0000   0.0000   0.0000");
  // Read back as the phase's observations.
  pp.Int_Stats = {};
  // The reader stores into the same slots from which the file was written, so without clearing
  // them the old intensities could pass for values read back.
  for (int s = 1; s <= Limits().MaxREFLT; ++s) A.FOBS(s, 1) = 0.0f;
  // An empty result means that the file was read without a fault.
  ASSERT_FALSE(Reflection_Lists::Read_Int_Intensities_Checked(1, 1).has_value());
  ASSERT_EQ(pp.Int_Stats.NREF_INT, static_cast<int>(hkl.size()));
  for (std::size_t i = 0; i < hkl.size(); ++i) {
    const int s = Limits().MaxREFLT - static_cast<int>(i);
    const Reflection_Terms::Reflection_Code c = Reflection_Terms::Decode_Reflection(A.IREFS(s, 1));
    EXPECT_EQ((std::array<int, 4>{c.h, c.k, c.l, A.IHKL(s, 1)}), hkl[i]) << i;
    EXPECT_FLOAT_EQ(A.FOBS(s, 1), 10.0f * static_cast<float>(i + 1)) << i;
    // The sigma in the file is 0.1, not the 1.0 that Add_Observation stored, so this value can
    // only come from the file.
    EXPECT_FLOAT_EQ(A.SIGM(s, 1), 0.1f) << i;
  }
}

}  // namespace
