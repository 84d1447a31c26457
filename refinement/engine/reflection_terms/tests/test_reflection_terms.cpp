// The per-reflection terms: packed codes, Lorentz-polarisation-absorption
// factors against the textbook references, the intensity correction,
// extinction, preferred orientation with the corrections of each kind of
// data (derivatives against central differences), the order of the
// reflections and the terms of integrated intensities.
#include "engine/reflection_terms/reflection_terms.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"
#include "engine/profiles/profiles.h"
#include "engine/run_services/message_sink.h"
#include "engine/tests/support/engine_test_support.h"
#include "engine/tests/support/fault_text.h"
#include "engine/tests/support/reflection_fixtures.h"

namespace {

using namespace Data_Model;
using namespace Reflection_Terms;
namespace sink = Run_Services::Message_Sink;
namespace Slot = Phase_Slot;

// Radians per degree: std::sin and std::cos take radians, while the tests give angles in degrees.
constexpr float Deg = 0.017453292519943295f;

// The tests write straight into the process's records and arrays, so every one of them starts a
// run first and frees the arrays afterwards.
class Reflection_Terms_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    sink::Set_Echo(false);
    sink::Clear();
    Engine_Test::Start_Run({});
  }
  void TearDown() override { Deallocate_Arrays(); }
};

// ---- codes ------------------------------------------------------------------------

TEST(Reflection_Codes, PackAndUnpack) {
  // The cases sit on the borders of the packing: phase 8 is the last positive code, 9 the first
  // negative one and 16 the largest p', and the indices reach both -128 and 127.
  struct Case {
    Reflection_Code c;
    bool negative;
  };
  const Case cases[] = {
      {{1, 1, 0, 0, 1}, false},  {{8, 2, -128, 127, 5}, false},   {{9, 1, 1, 2, 3}, true},
      {{10, 2, -3, 0, 7}, true}, {{16, 2, 127, -128, 127}, true},
  };
  for (const auto& k : cases) {
    const int code = Encode_Reflection(k.c);
    EXPECT_EQ(code < 0, k.negative) << k.c.phase;
    EXPECT_EQ(Decode_Reflection(code), k.c) << k.c.phase;
  }
  // The indices 0 0 1 are stored as the bytes 128, 128 and 129.
  EXPECT_EQ(Encode_Reflection({1, 1, 0, 0, 1}),
            (1 << 27) + (1 << 24) + 128 * 65536 + 128 * 256 + 129);
  // Phase 10 packs p' = 2 with a negative code; its origin satellites keep
  // a positive code whose index bytes are 128.
  EXPECT_EQ(Encode_Reflection({10, 1, 1, 1, 1}), -((2 << 27) + (1 << 24) + 129 * 65793));
  // In the check above, 65793 = 65536 + 256 + 1, so 129 * 65793 puts 129 in each of the three
  // index bytes.
  const int origin = Encode_Origin_Satellite(10, 2);
  EXPECT_GT(origin, 0);
  // The remainder by 2^24 strips the phase and the wavelength and leaves the three index bytes.
  EXPECT_EQ(origin % (1 << 24), 128 * 65536 + 128 * 256 + 128);
  EXPECT_EQ(origin, (2 << 27) + (2 << 24) + 128 * 65536 + 128 * 256 + 128);
}

// ---- Lorentz, polarisation, absorption ---------------------------------------------

TEST_F(Reflection_Terms_Test, LorentzPolarisationAbsorptionAgainstTextbookReferences) {
  const auto lines =
      Engine_Test::Reference_Lines(ORBX_TEST_DATA_DIR, "lorentz_polarisation_reference.txt");
  // Without this check an empty or shortened reference file would let the loop pass with little or
  // nothing compared.
  ASSERT_EQ(lines.size(), 23u);
  Global().NPHASE = 2;
  for (const std::string& line : lines) {
    std::istringstream in(line);
    std::string label;
    int job, ilor, instr, iabs, phase;
    float mur, cthm, rpol, sent0, psd, tt, r1, r2;
    double expected, tol;
    in >> label >> job >> ilor >> instr >> iabs >> mur >> cthm >> rpol >> sent0 >> psd >> tt >>
        phase >> r1 >> r2 >> expected >> tol;
    // A failure inside the loop then names the reference line it belongs to.
    SCOPED_TRACE(label);
    Pattern_Record& p = Pattern(1);
    p.JOBTYP = job, p.ILOR = ilor, p.INSTR = instr, p.Iabscor = iabs, p.muR = mur;
    p.Cthm = cthm, p.Rpolarz = rpol, p.Sent0 = sent0, p.PSD = psd;
    // Both phases get their RMua on every line, so no value from the line before remains in either
    // phase.
    Phase_Pattern(1, 1).RMua = r1;
    Phase_Pattern(2, 1).RMua = r2;
    // tt is 2theta in degrees, hence the half. The routine takes sin^2(theta) as its r for
    // constant wavelength, which is why s * s is passed along with s and c.
    const float s = std::sin(0.5f * tt * Deg), c = std::cos(0.5f * tt * Deg);
    float factor = 0.0f;
    Lorentz_Polar_Absorption(phase, 1, s * s, s, c, tt, factor, 1);
    // The tolerance is relative to the expected factor. Its floor of 2e-6 leaves room for
    // single-precision rounding where the file asks for less.
    EXPECT_NEAR(factor, expected, std::max(tol, 2e-6) * expected);
  }
}

TEST_F(Reflection_Terms_Test, SecondWavelengthTakesItsOwnMuR) {
  Pattern_Record& p = Pattern(1);
  // The two radii differ on purpose: 0 means no absorption for component 1, while component 2 has
  // 0.5. A routine that took muR for both would give the ratio 1.
  p.JOBTYP = 1, p.ILOR = -2, p.Iabscor = 2, p.muR = 0.0f, p.muR_2nd = 0.5f;
  const float s = std::sin(20.0f * Deg), c = std::cos(20.0f * Deg);
  float f1 = 0.0f, f2 = 0.0f;
  Lorentz_Polar_Absorption(1, 1, s * s, s, c, 40.0f, f1, 1);
  Lorentz_Polar_Absorption(1, 1, s * s, s, c, 40.0f, f2, 2);
  EXPECT_FLOAT_EQ(f1, 1.0f / (2.0f * s * s * c));
  // The Lorentz term cancels in the ratio, which leaves the absorption of component 2 alone, with
  // 0.5 as muR and 0.25 as its square. At theta = 20 degrees it is about 0.44.
  EXPECT_NEAR(f2 / f1,
              std::exp(-(1.7133f - 0.0368f * s * s) * 0.5f + (0.0927f + 0.375f * s * s) * 0.25f),
              1e-6f);
}

TEST_F(Reflection_Terms_Test, CylinderSetSwitchesFormulaAtMuR3WithoutAJump) {
  Pattern_Record& p = Pattern(1);
  p.JOBTYP = 1, p.ILOR = -2, p.Iabscor = 4;
  const float s = std::sin(50.0f * Deg), c = std::cos(50.0f * Deg);
  float below = 0.0f, above = 0.0f;
  // The two radii are only 0.0002 apart, so the absorption itself hardly changes between them, and
  // a ratio further than 0.2 % from 1 can only come from a step between the formulas.
  p.muR = 2.9999f;
  Lorentz_Polar_Absorption(1, 1, s * s, s, c, 100.0f, below, 1);
  p.muR = 3.0001f;
  Lorentz_Polar_Absorption(1, 1, s * s, s, c, 100.0f, above, 1);
  EXPECT_NEAR(above / below, 1.0f, 2e-3f);
}

TEST_F(Reflection_Terms_Test, TimeOfFlightAndEnergyFactors) {
  Pattern_Record& p = Pattern(1);
  p.IXUNIT = 1;
  p.GLB_Value[9] = 1.6f;
  // The position 2000 lies halfway between the table's points 1000 and 3000, so the correction is
  // 1.5, midway between 1 and 2.
  p.ICORR = 1;
  p.Correction.Entries = 2;
  p.Correction.First_Column[1] = 1000.0f, p.Correction.First_Column[2] = 3000.0f;
  p.Correction.Second_Column[1] = 1.0f, p.Correction.Second_Column[2] = 2.0f;
  float f = 0.0f;
  Lorentz_Polar_Absorption(1, 1, 1.5f, 0.0f, 0.0f, 2000.0f, f, 1);
  // d = 1.5 gives d^4 = 5.0625, so the factor is 0.5 * 1.6 * 5.0625 * 1.5 = 6.075.
  EXPECT_FLOAT_EQ(f, 0.5f * 1.6f * std::pow(1.5f, 4.0f) * 1.5f);
  p.IXUNIT = 2;
  Lorentz_Polar_Absorption(1, 1, 1.5f, 0.0f, 0.0f, 2000.0f, f, 1);
  // The expected value is d^2 = 1.5^2. The table is still in place, so a factor that used it would
  // be 3.375.
  EXPECT_FLOAT_EQ(f, 2.25f) << "the energy-dispersive factor ignores ICORR";
}

TEST_F(Reflection_Terms_Test, IntensityCorrectionTableAndPolynomial) {
  Pattern_Record& p = Pattern(1);
  auto& c = p.Correction;
  p.ICORR = 1;
  c.Entries = 3;
  const float xs[3] = {10.0f, 20.0f, 40.0f}, ys[3] = {1.0f, 2.0f, 1.0f};
  // The record's columns count from 1 and the local arrays from 0.
  for (int i = 1; i <= 3; ++i) c.First_Column[i] = xs[i - 1], c.Second_Column[i] = ys[i - 1];
  struct Case {
    float x, expected;
  };
  // The slopes are 0.1 up to x = 20 and -0.05 after it. At 5 this gives 1 - 5 * 0.1 = 0.5, and at
  // 50 it gives 1 - 10 * 0.05 = 0.5.
  const Case table[] = {
      {15.0f, 1.5f}, {20.0f, 2.0f},
      {30.0f, 1.5f}, {5.0f, 0.5f},  // below the first point: the first interval extended
      {40.0f, 1.0f},                // at the last point
      {50.0f, 0.5f},                // beyond it: the last interval extended
  };
  for (const auto& k : table)
    EXPECT_FLOAT_EQ(Intensity_Correction_Value(1, k.x), k.expected) << k.x;

  // With ICORR not 1 the value alone is the polynomial of the second
  // column even when no polynomial was given; the factors of the set-up
  // then take no correction.
  p.ICORR = 2;
  // The second column still holds 1 and 2 from the table, now read as the coefficients of 1 + 2x,
  // which is 5 at x = 2.
  c.Entries = 2;
  p.GLB_Value[9] = 2.0f;
  EXPECT_FLOAT_EQ(Intensity_Correction_Value(1, 2.0f), 1.0f + 2.0f * 2.0f);
  float plain = 0.0f;
  Intensity_Correction_Factor(1, 2.0f, 2.0f, plain);
  // q^4 = 16 gives 16 without a correction; had the polynomial's 5 been applied, the factor would
  // be 80.
  EXPECT_FLOAT_EQ(plain, 0.5f * 2.0f * 16.0f) << "no polynomial given";
  c.Entries = 3;
  c.Cor_Polynomial = true;
  c.Second_Column[1] = 2.0f, c.Second_Column[2] = 0.5f, c.Second_Column[3] = -0.1f;
  // The coefficients 2, 0.5 and -0.1 at x = 3 give 2 + 1.5 - 0.9 = 2.6.
  EXPECT_FLOAT_EQ(Intensity_Correction_Value(1, 3.0f), 2.0f + 1.5f - 0.9f);
  // ICORR 0 must take the same polynomial path as ICORR 2; only ICORR 1 reads the table.
  p.ICORR = 0;
  EXPECT_FLOAT_EQ(Intensity_Correction_Value(1, 3.0f), 2.6f);

  p.GLB_Value[9] = 2.0f;
  float f = 0.0f;
  // q = 2 and x = 3 differ so that exchanging the two arguments would show. The result is 16 * 2.6
  // = 41.6.
  Intensity_Correction_Factor(1, 2.0f, 3.0f, f);
  EXPECT_FLOAT_EQ(f, 0.5f * 2.0f * 16.0f * 2.6f);
}

// ---- extinction ---------------------------------------------------------------------

TEST(Extinction_Mosaic, ClosedFormsAndOutputsWrittenOnlyWhereGiven) {
  const Extinction_Geometry plain{2.0f, 0.5f, 0.0f, 0.0f};
  // The -7 is a marker that no expected result equals: a derivative still at -7 was not written.
  float y = 0.0f, d1 = -7.0f, d2 = -7.0f;
  Extinction_Mosaic(3.0f, plain, 0.1f, 0.2f, 0, y, &d1, &d2);
  EXPECT_FLOAT_EQ(y, 1.0f);
  // With no extinction model the derivatives must be set to zero, not left at the marker.
  EXPECT_FLOAT_EQ(d1, 0.0f);
  EXPECT_FLOAT_EQ(d2, 0.0f);
  // A = B = 0: y = (1 + 2x)^(-1/2) with x = K Q f h / 1.5.
  const float f = 1.5f * 0.1f / 0.5f, h = 1.0f / (1.0f + f / (1.5f * 0.2f));
  // By hand f = 0.3 and h = 1 / (1 + 0.3 / 0.3) = 0.5, so x = 6 * 0.3 * 0.5 / 1.5 = 0.6 and y = 1
  // / sqrt(2.2), about 0.674.
  const float x = 2.0f * 3.0f * f * h / 1.5f;
  Extinction_Mosaic(3.0f, plain, 0.1f, 0.2f, 2, y);
  EXPECT_FLOAT_EQ(y, 1.0f / std::sqrt(1.0f + 2.0f * x));
  d1 = -7.0f, d2 = -7.0f;
  // Only the second derivative is asked for. The null pointer for the first must be accepted, and
  // d1 must keep its marker.
  Extinction_Mosaic(3.0f, plain, 0.1f, 0.2f, 1, y, nullptr, &d2);
  EXPECT_NE(d2, -7.0f);
  EXPECT_FLOAT_EQ(d1, -7.0f);
}

TEST(Extinction_Mosaic, DerivativesAgreeWithCentralDifferences) {
  // A and B are not zero here, unlike in the closed-form test, so the derivatives also cover the
  // terms that carry them.
  const Extinction_Geometry g{1.3f, 0.8f, 0.7f, 0.4f};
  for (int model : {1, 2}) {
    for (float Q : {0.5f, 4.0f}) {
      SCOPED_TRACE(model);
      const double g1 = 0.3, g2 = 0.45;
      float y = 0.0f, d1 = 0.0f, d2 = 0.0f;
      Extinction_Mosaic(Q, g, static_cast<float>(g1), static_cast<float>(g2), model, y, &d1, &d2);
      // Called without pointers, the routine gives y alone. The widening to double keeps the
      // difference below from being rounded a second time.
      const auto at = [&](double a, double b) {
        float v = 0.0f;
        Extinction_Mosaic(Q, g, static_cast<float>(a), static_cast<float>(b), model, v);
        return static_cast<double>(v);
      };
      // The step is a compromise: the error of a central difference grows with h^2, while the
      // rounding of the single-precision y is divided by 2h and grows as h shrinks.
      const double h = 1e-3;
      EXPECT_NEAR(d1, (at(g1 + h, g2) - at(g1 - h, g2)) / (2 * h), 2e-3 * std::abs(d1) + 1e-5);
      EXPECT_NEAR(d2, (at(g1, g2 + h) - at(g1, g2 - h)) / (2 * h), 2e-3 * std::abs(d2) + 1e-5);
    }
  }
}

// ---- preferred orientation ----------------------------------------------------------

class Orientation_Test : public Reflection_Terms_Test {
 protected:
  void SetUp() override {
    // The base set-up comes first because it starts the run whose records and arrays the lines
    // below fill.
    Reflection_Terms_Test::SetUp();
    Engine_Test::Set_Phase(1, "P m -3 m", 4.0f, 4.0f, 4.0f);
    Axis(1, 0, 0, 1);
    // Reflection 1 is the one that every helper below passes. The time-of-flight test overwrites
    // this value to vary the absorption.
    Arrays().REFS(1, 4, 1) = 1.0f;
  }
  // Stores preferred axis k as its indices and, in row 4, its 1/d^2. The divisor 16 is the square
  // of the 4 A edge, so (1 1 0) gets 0.125; a test with another cell would need another value.
  static void Axis(int k, float h, float kk, float l) {
    Phase_Pattern_Record& pp = Phase_Pattern(1, 1);
    pp.PO_Axis_Hkl(1, k) = h, pp.PO_Axis_Hkl(2, k) = kk, pp.PO_Axis_Hkl(3, k) = l;
    pp.PO_Axis_Hkl(4, k) = (h * h + kk * kk + l * l) / 16.0f;
  }
  // A reference is returned so that Check_Derivative can shift the very value the routine reads
  // and put it back.
  static float& Value(int slot) { return Phase_Pattern(1, 1).Phase_Values[slot]; }
  // The corrected intensity of reflection h of the 4 A cube, reflection 1.
  static float Cw(std::array<float, 3> h, int w = 1, bool deriv = false) {
    const float inv_d2 = (h[0] * h[0] + h[1] * h[1] + h[2] * h[2]) / 16.0f;
    // Bragg's law, sin(theta) = lambda / (2d), with a wavelength of 1.54 A; (1 0 0) gives 0.1925.
    // The same wavelength is used for w = 2, so the two components differ only in what the routine
    // does with w.
    const float sin_t = 0.5f * 1.54f * std::sqrt(inv_d2);
    // The routine multiplies the intensity it is given, so starting from 1 returns the factor
    // itself.
    float I = 1.0f;
    // 0.25 * inv_d2 is (sin(theta)/lambda)^2, since sin(theta)/lambda = 1 / (2d).
    Pref_Orient_Cw(Data_Model::Run_Pattern_Calculation(1), w, 1, 1, inv_d2, 0.25f * inv_d2, h[0],
                   h[1], h[2], Profiles::Phase_Metric(1, 1), sin_t, I, deriv);
    return I;
  }
  static float Tof(std::array<float, 3> h, bool deriv = false) {
    const float inv_d2 = (h[0] * h[0] + h[1] * h[1] + h[2] * h[2]) / 16.0f;
    float I = 1.0f;
    // Time of flight takes neither a wavelength component nor sin(theta); the rest of the call
    // matches Cw.
    Pref_Orient_Tof(Data_Model::Run_Pattern_Calculation(1), 1, 1, inv_d2, 0.25f * inv_d2, h[0],
                    h[1], h[2], Profiles::Phase_Metric(1, 1), I, deriv);
    return I;
  }
  static float Energy(std::array<float, 3> h, bool deriv = false) {
    const float inv_d2 = (h[0] * h[0] + h[1] * h[1] + h[2] * h[2]) / 16.0f;
    float I = 1.0f;
    Pref_Orient_Energy(Data_Model::Run_Pattern_Calculation(1), 1, 1, inv_d2, 0.25f * inv_d2, h[0],
                       h[1], h[2], Profiles::Phase_Metric(1, 1), I, deriv);
    return I;
  }
};

TEST_F(Orientation_Test, FactorsByHand) {
  const float s2 = 1.0f / 64.0f;  // (sin(theta)/lambda)^2 of (1 0 0)
  Value(Slot::Bov) = 0.8f;
  // The displacement factor is exp(-2 * 0.8 / 64) = exp(-0.025), about 0.975. The checks on (1 0
  // 0) below are expressed relative to it.
  const float T = std::exp(-2.0f * 0.8f * s2);
  EXPECT_FLOAT_EQ(Cw({1, 0, 0}), T) << "neutral";
  EXPECT_FLOAT_EQ(Arrays().CORR(1, 1), T);
  Pattern(1).Ratio[2] = 0.5f;
  EXPECT_FLOAT_EQ(Cw({1, 0, 0}, 2), 0.5f * T) << "the second wavelength carries the ratio";

  // Model 0: along the axis psi = 0, across it psi^2 = (pi/2)^2.
  Value(Slot::Pref1) = 0.3f, Value(Slot::Pref2) = 0.2f;
  // At psi = 0 the exponential is 1, so the factor is 0.2 + 0.8 = 1 and only T remains.
  EXPECT_FLOAT_EQ(Cw({0, 0, 1}), T);
  // 2.4674013 is (pi/2)^2, the squared angle between (1 0 0) and the axis (0 0 1).
  EXPECT_FLOAT_EQ(Cw({1, 0, 0}), T * (0.2f + 0.8f * std::exp(0.3f * 2.4674013f)));
  const float psi = std::atan(1.0f);  // (1 0 1) at 45 degrees
  // (1 0 1) has 1/d^2 = 2/16, so its own displacement factor, with 2/64 in place of 1/64, is
  // divided out.
  EXPECT_NEAR(Cw({1, 0, 1}) / std::exp(-2.0f * 0.8f * 2.0f / 64.0f),
              0.2f + 0.8f * std::exp(0.3f * psi * psi), 1e-6f);

  // Model 1 over the 48 operators of m-3m: a third of the images of (1 0 0)
  // lie along the axis.
  Pattern(1).NORI = 1;
  Value(Slot::Pref1) = 0.8f, Value(Slot::Pref2) = 0.0f;
  // An image along the axis contributes 0.8^-3 = 1.953 and one across it 0.8^1.5 = 0.716. The
  // weights 1/3 and 2/3 give about 1.128.
  const float Pbar = std::pow(0.8f, -3.0f) / 3.0f + 2.0f / 3.0f * std::pow(0.8f, 1.5f);
  EXPECT_NEAR(Cw({1, 0, 0}) / T, Pbar, 2e-6f);
  // With the coefficient at 1 there is no preferred direction, so any reflection must give 1; (1 2
  // 3) has 1/d^2 = 14/16, hence the 14/64.
  Value(Slot::Pref1) = 1.0f;
  EXPECT_NEAR(Cw({1, 2, 3}) / std::exp(-2.0f * 0.8f * 14.0f / 64.0f), 1.0f, 1e-6f);

  // Model 2 with one axis: its fraction is 1, so it is model 1 with G2 = 0.
  Pattern(1).NORI = 2;
  Phase_Pattern(1, 1).naxes = 1;
  Value(Slot::MD_r(1)) = 0.8f;
  Value(Slot::PO_Fraction(1)) = 0.25f;  // not read for the last axis
  EXPECT_NEAR(Cw({1, 0, 0}) / T, Pbar, 2e-6f);
  // Two axes: the second takes 1 - f1.
  Phase_Pattern(1, 1).naxes = 2;
  // The second axis (1 0 0) is equivalent to the first, (0 0 1), in m-3m.
  Axis(2, 1, 0, 0);
  Value(Slot::MD_r(2)) = 0.8f;
  // Each axis alone gives Pbar, so 0.25 * Pbar + 0.75 * Pbar is Pbar again; the check fails if the
  // fractions do not add up to 1.
  EXPECT_NEAR(Cw({1, 0, 0}) / T, Pbar, 2e-6f) << "both axes alike by cubic symmetry";
}

TEST_F(Orientation_Test, AzimuthalModelByHand) {
  // P 1 has the identity as its only operator, so no average over equivalent reflections mixes
  // with the average over azimuths.
  Engine_Test::Set_Phase(1, "P 1", 4.0f, 4.0f, 4.0f);
  Pattern(1).NORI = 3;
  Phase_Pattern(1, 1).naxes = 1;
  Phase_Pattern(1, 1).N_Int_steps = 12;
  Value(Slot::MD_r(1)) = 0.7f;
  // Along the axis every azimuth has c = sin^2(theta).
  const float sin_t = 0.5f * 1.54f / 4.0f, s2 = sin_t * sin_t;
  // sin(theta) = 0.1925 gives m = 0.49 * 0.0371 + 0.9629 / 0.7, about 1.394, and a factor near
  // 0.608. As the azimuth does not matter here, the mean over the 12 steps equals this single
  // value.
  const float m = 0.49f * s2 + (1.0f - s2) / 0.7f;
  EXPECT_NEAR(Cw({0, 0, 1}), std::pow(m, -1.5f), 2e-6f);
}

TEST_F(Orientation_Test, ModelsOutsideAKindsListStop) {
  // The fixture switched the echo off; it is turned on here because the test reads the text of the
  // stop message.
  sink::Set_Echo(true);
  Value(Slot::Pref1) = 0.5f;
  // Model 3 is accepted for constant wavelength, as the azimuthal test shows, but must stop the
  // time-of-flight routine.
  Pattern(1).NORI = 3;
  EXPECT_THAT(Engine_Test::Fault_Text([&] {
                Tof({1, 0, 0});
              }),
              ::testing::ContainsRegex("Illegal value of NORI for TOF"));
  // Model 2 likewise works for constant wavelength and is refused for energy-dispersive data.
  Pattern(1).NORI = 2;
  EXPECT_THAT(Engine_Test::Fault_Text([&] {
                Energy({1, 0, 0});
              }),
              ::testing::ContainsRegex("P.Orient. Model not available"));
  Pattern(1).NORI = 7;
  EXPECT_THAT(Engine_Test::Fault_Text([&] {
                Cw({1, 0, 0});
              }),
              ::testing::ContainsRegex("Illegal value of NORI"));
}

// Central differences of the corrected intensity by one value; the
// routine's DERIV(number) with the intensity's own derivative.
void Check_Derivative(const char* what, float& value, int number, const std::function<float()>& I,
                      const std::function<float()>& with_derivatives, double rel = 2e-3) {
  SCOPED_TRACE(what);
  // The derivatives accumulate, so they are cleared before the single call that fills them. The
  // analytic value is read before the parameter is shifted.
  Engine_Test::Clear_Derivatives();
  with_derivatives();
  const float analytic = Engine_Test::Derivative(number);
  const float v0 = value;
  // The step is 1 % of the value, but at least 2e-4 so that a value at or near zero still moves:
  // 0.6 takes 0.006, while 0.0002 takes 0.0002. The parameter must be the one that I() reads, or
  // both sides give the same intensity.
  const float h = std::max(1e-2f * std::abs(v0), 2e-4f);
  value = v0 + h;
  const double up = I();
  value = v0 - h;
  const double down = I();
  // The value is restored so that the next check starts from the same point.
  value = v0;
  const double numeric = (up - down) / (2.0 * h);
  // The absolute part of the tolerance serves derivatives near zero, for which the relative part
  // would allow almost nothing.
  EXPECT_NEAR(analytic, numeric, rel * std::abs(numeric) + 2e-5) << "at " << v0;
}

TEST_F(Orientation_Test, ConstantWavelengthDerivatives) {
  using Engine_Test::Refine_Global_Slot;
  using Engine_Test::Refine_Phase_Slot;
  const std::array<float, 3> h{1, 2, 3};
  // Every refined slot gets a parameter number of its own, so a derivative added to the wrong
  // slot's number would make a check fail.
  Refine_Phase_Slot(1, 1, Slot::Bov, 1);
  Refine_Phase_Slot(1, 1, Slot::Pref1, 2);
  Refine_Phase_Slot(1, 1, Slot::Pref2, 3);
  Refine_Global_Slot(1, 13, 4);
  Refine_Global_Slot(1, 10, 5);
  Refine_Global_Slot(1, 11, 6);
  Refine_Global_Slot(1, 12, 7);
  Pattern_Record& p = Pattern(1);
  p.JOBTYP = 0, p.ILOR = 0, p.MORE = 1;
  p.GLB_Value[10] = 0.05f, p.GLB_Value[11] = 0.3f, p.GLB_Value[12] = 0.4f;
  p.Ratio[2] = 0.5f;
  Value(Slot::Bov) = 0.6f, Value(Slot::Pref1) = 0.7f, Value(Slot::Pref2) = 0.15f;
  // The second component is used because its intensity carries Ratio[2], whose derivative is
  // checked below.
  const auto I = [&] { return Cw(h, 2); };
  const auto D = [&] { return Cw(h, 2, true); };
  for (int nori : {0, 1}) {
    p.NORI = nori;
    SCOPED_TRACE(nori);
    Check_Derivative("Bov", Value(Slot::Bov), 1, I, D);
    Check_Derivative("Pref1", Value(Slot::Pref1), 2, I, D);
    Check_Derivative("Pref2", Value(Slot::Pref2), 3, I, D);
  }
  // Check_Derivative shifts this local copy, and the lambda writes it into Ratio[2] before each
  // evaluation.
  float ratio = p.Ratio[2];
  Check_Derivative(
      "ratio", ratio, 4,
      [&] {
        p.Ratio[2] = ratio;
        return I();
      },
      D);
  // Only the local copy was restored. The last evaluation left 0.5 - 0.005 = 0.495 in the record,
  // which would change the checks that follow.
  p.Ratio[2] = 0.5f;
  Check_Derivative("P0", p.GLB_Value[10], 5, I, D);
  Check_Derivative("Cp", p.GLB_Value[11], 6, I, D);
  Check_Derivative("Tau", p.GLB_Value[12], 7, I, D);

  // Several axes, with and without the azimuthal average.
  Phase_Pattern(1, 1).naxes = 2;
  Axis(2, 1, 1, 0);
  Value(Slot::MD_r(1)) = 0.8f, Value(Slot::MD_r(2)) = 1.3f, Value(Slot::PO_Fraction(1)) = 0.35f;
  // The number of steps matters for model 3 only; model 2 has no azimuthal average.
  Phase_Pattern(1, 1).N_Int_steps = 16;
  Refine_Phase_Slot(1, 1, Slot::MD_r(1), 8);
  Refine_Phase_Slot(1, 1, Slot::MD_r(2), 9);
  // The second axis takes 1 - f1, so the derivative by the first fraction must include the loss of
  // the second axis as well.
  Refine_Phase_Slot(1, 1, Slot::PO_Fraction(1), 10);
  for (int nori : {2, 3}) {
    p.NORI = nori;
    SCOPED_TRACE(nori);
    Check_Derivative("MD-r 1", Value(Slot::MD_r(1)), 8, I, D);
    Check_Derivative("MD-r 2", Value(Slot::MD_r(2)), 9, I, D);
    Check_Derivative("fraction 1", Value(Slot::PO_Fraction(1)), 10, I, D);
  }
}

TEST_F(Orientation_Test, ChainRuleScalesTheDerivativesOfTheCaller) {
  Global().NREF_Count = 3;
  // Every derivative starts at 2, as if an earlier factor of the chain had been stored there. No
  // slot is refined in this test, so only the scaling by F can change them.
  Engine_Test::Clear_Derivatives(2.0f);
  Value(Slot::Bov) = 0.5f;
  const float F = Cw({1, 1, 0}, 1, true);
  // Parameter 3 is the last of the NREF_Count = 3 that must be scaled; parameter 4, just past it,
  // must stay as it was.
  EXPECT_FLOAT_EQ(Engine_Test::Derivative(3), 2.0f * F);
  EXPECT_FLOAT_EQ(Engine_Test::Derivative(4), 2.0f) << "beyond the refined parameters";
}

TEST_F(Orientation_Test, TimeOfFlightAbsorptionAndExtinctionDerivatives) {
  using Engine_Test::Refine_Phase_Slot;
  Pattern_Record& p = Pattern(1);
  p.IXUNIT = 1;
  // Slot 9 holds twice the sine of the bank's Bragg angle, here about 1.907. The next line passes
  // half of it, as the coefficient set expects the sine itself.
  p.GLB_Value[9] = 2.0f * std::sin(72.5f * Deg);
  Cylinder_Absorption_Coeffs(0.5f * p.GLB_Value[9]);
  Refine_Phase_Slot(1, 1, Slot::Extra1, 1);
  Refine_Phase_Slot(1, 1, Slot::Extra2, 2);
  Refine_Phase_Slot(1, 1, Slot::Shape1, 3);
  Refine_Phase_Slot(1, 1, Slot::Bov, 4);
  Value(Slot::Bov) = 0.4f;
  Arrays().FF(1, 1) = 20.0f;
  Phase(1).Tof_Ext_Reference = 1.5f;
  const std::array<float, 3> h{1, 1, 1};
  const auto I = [&] { return Tof(h); };
  const auto D = [&] { return Tof(h, true); };
  struct Case {
    int iabscor;
    float a1, a2, refs4;
  };
  // The tiny coefficients of the second row are meant for the series form of Iabscor 1, which
  // joins the exponential one at E = 0.001.
  const Case cases[] = {
      {1, 0.3f, 0.1f, 2.3f}, {1, 0.0002f, 0.0001f, 1.0f}, {2, 0.4f, 0.0f, 2.3f},
      {3, 0.4f, 0.0f, 2.3f}, {4, 0.5f, 0.0f, 2.3f},       {4, 1.8f, 0.0f, 2.3f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.iabscor);
    p.Iabscor = c.iabscor;
    Value(Slot::Extra1) = c.a1, Value(Slot::Extra2) = c.a2;
    Arrays().REFS(1, 4, 1) = c.refs4;
    Check_Derivative("a1", Value(Slot::Extra1), 1, I, D);
    // The second coefficient is varied for Iabscor 1 only; the other rows leave it at zero.
    if (c.iabscor == 1) Check_Derivative("a2", Value(Slot::Extra2), 2, I, D);
    Check_Derivative("Bov", Value(Slot::Bov), 4, I, D);
  }
  // The absorption of the last case, Iabscor 4 with 1.8, stays in force, so the extinction
  // derivative is checked while another factor multiplies the intensity.
  for (float ext : {0.01f, 0.2f}) {  // z below and above 1
    Value(Slot::Shape1) = ext;
    Check_Derivative("Extinc", Value(Slot::Shape1), 3, I, D);
  }
  // The series form of Iabscor 1 joins the exponential one at E = 0.001.
  p.Iabscor = 1;
  Value(Slot::Shape1) = 0.0f, Value(Slot::Extra2) = 0.0f, Value(Slot::Bov) = 0.0f;
  // This makes the product of slot 9 and REFS(1, 4, 1) equal to 1, so that E is simply the value
  // of Extra1.
  Arrays().REFS(1, 4, 1) = 1.0f / p.GLB_Value[9];
  Value(Slot::Extra1) = 0.000999f;
  const float series = I();
  Value(Slot::Extra1) = 0.001001f;
  // The expected change is that of (1 - exp(-2E)) / (2E), about 1 - E + 2E^2/3, over a step of
  // 2e-6 in E. The tolerance is close to the spacing of floats near 1, so even a small jump at the
  // join would be seen.
  EXPECT_NEAR(I() - series, -2e-6f * (1.0f - 4.0f * 0.001f / 3.0f), 1e-7f) << "the slope, no step";
}

TEST_F(Orientation_Test, EnergyDispersiveUsesTheReflectionAlone) {
  using Engine_Test::Refine_Phase_Slot;
  Pattern(1).NORI = 1;
  Value(Slot::Pref1) = 0.8f;
  Value(Slot::Bov) = 0.0f;
  // No symmetry average is taken: (1 0 0) gives 0.8^1.5, about 0.716, where the
  // constant-wavelength routine gives 1.128 for the same model.
  EXPECT_NEAR(Energy({1, 0, 0}), std::pow(0.8f, 1.5f), 1e-6f) << "(1 0 0) across the axis";
  Refine_Phase_Slot(1, 1, Slot::Pref1, 1);
  Refine_Phase_Slot(1, 1, Slot::Pref2, 2);
  Value(Slot::Pref2) = 0.1f;
  const auto I = [&] { return Energy({1, 2, 2}); };
  const auto D = [&] { return Energy({1, 2, 2}, true); };
  Check_Derivative("Pref1", Value(Slot::Pref1), 1, I, D);
  Check_Derivative("Pref2", Value(Slot::Pref2), 2, I, D);
}

// ---- order --------------------------------------------------------------------------

class Order_Test : public Reflection_Terms_Test {
 protected:
  // Phase 1 with positions 30, 10, 20, 10; phase 2 with 25, 5.
  void SetUp() override {
    Reflection_Terms_Test::SetUp();
    Global().NPHASE = 2;
    const float pos[6] = {30, 10, 20, 10, 25, 5};
    for (int r = 1; r <= 6; ++r) {
      Arrays().REFS(r, 2, 1) = pos[r - 1];
      // The value encodes its origin: 206 is row 6 of reflection 2. Row 2 is left out because it
      // holds the position used for sorting.
      for (int row : {1, 3, 4, 5, 6}) Arrays().REFS(r, row, 1) = 100.0f * r + row;
      // The code is the reflection's original number, so after a sort Codes() lists which old
      // reflection stands at each place.
      Arrays().IREFS(r, 1) = r;
      Arrays().MLT(r, 1) = 10 * r;
      Arrays().ASFA(r, 1) = 0.5f * r;
      Arrays().HALFL(r, 1) = 0.25f * r;
      Arrays().CCI(r, 1) = 3.0f * r;
    }
    // The counts set the ranges: phase 1 owns reflections 1 to 4 and phase 2 owns 5 and 6.
    Phase_Pattern(1, 1).Reflection_Counts = 4;
    Phase_Pattern(2, 1).Reflection_Counts = 2;
  }
  static std::vector<int> Codes(int n) {
    std::vector<int> v;
    for (int r = 1; r <= n; ++r) v.push_back(Arrays().IREFS(r, 1));
    return v;
  }
};

TEST_F(Order_Test, PhaseRangeIsSortedStably) {
  // Profile 5 is not above Pearson_Vii, so a sort of this phase alone must leave HALFL where it
  // is.
  Phase_Pattern(1, 1).Npr = 5;
  Order_Reflections(1, 40, 1);
  // The positions 30, 10, 20, 10 sort to 10, 10, 20, 30. Reflections 2 and 4 tie and stay in that
  // order, and phase 2 is untouched.
  EXPECT_EQ(Codes(6), (std::vector<int>{2, 4, 3, 1, 5, 6})) << "equal positions keep their order";
  EXPECT_FLOAT_EQ(Arrays().REFS(1, 6, 1), 206.0f);
  // Reflection 1 had the largest position, 30, so its multiplicity 10 ends at place 4.
  EXPECT_EQ(Arrays().MLT(4, 1), 10);
  EXPECT_FLOAT_EQ(Arrays().ASFA(2, 1), 2.0f)
      << "the structure factor read goes with its reflection";
  EXPECT_FLOAT_EQ(Arrays().HALFL(1, 1), 0.25f) << "profile 5: the widths stay";
  EXPECT_FLOAT_EQ(Arrays().CCI(1, 1), 3.0f) << "IRESO 0: the instrumental terms stay";

  Order_Reflections(1, 40, 2);
  // Phase 2 starts at 1 + 4 = 5, and only its two reflections change places.
  EXPECT_EQ(Codes(6), (std::vector<int>{2, 4, 3, 1, 6, 5}));
}

TEST_F(Order_Test, WholePatternInterleavesThePhases) {
  // Any IRESO other than None makes the instrumental terms move with their reflections.
  Pattern(1).IRESO = 1;
  Order_Reflections(1, 40, 1000);
  // All six positions are sorted together: 5, 10, 10, 20, 25, 30. The phases' ranges therefore no
  // longer hold only their own reflections.
  EXPECT_EQ(Codes(6), (std::vector<int>{6, 2, 4, 3, 5, 1}));
  // Reflection 6 comes first, with 0.25 * 6 = 1.5. A whole-pattern sort moves the widths whatever
  // the profile of each phase.
  EXPECT_FLOAT_EQ(Arrays().HALFL(1, 1), 1.5f);
  EXPECT_FLOAT_EQ(Arrays().CCI(1, 1), 18.0f);
}

TEST_F(Order_Test, OneReflectionOrNoneLeavesEverything) {
  // The stored positions are still out of order, so any sort beyond the counts would show in the
  // codes.
  Phase_Pattern(1, 1).Reflection_Counts = 0;
  Phase_Pattern(2, 1).Reflection_Counts = 1;
  Order_Reflections(1, 40, 1);
  Order_Reflections(1, 40, 2);
  // The whole pattern adds up to 0 + 1 = 1 reflection, below the two that a sort needs.
  Order_Reflections(1, 40, 1000);
  EXPECT_EQ(Codes(6), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

// ---- integrated intensities --------------------------------------------------------

TEST(Integrated_Terms, FormulasAtTheirEdges) {
  // Exactly zero gives 0, whereas the smallest positive argument tried already gives 0.0375, so
  // the function has a step there.
  EXPECT_FLOAT_EQ(BC_Lorentz_B(0.0f), 0.0f);
  EXPECT_NEAR(BC_Lorentz_B(1e-7f), 0.0375f, 1e-6f);
  EXPECT_FLOAT_EQ(BC_Lorentz_B(-0.5f), 0.225f);
  EXPECT_FLOAT_EQ(BC_Gauss_A(0.5f), 0.58f + 0.24f + 0.06f);
  EXPECT_FLOAT_EQ(BC_Gauss_B(0.4f), 0.01f);
  EXPECT_FLOAT_EQ(BC_Lorentz_A(0.2f), 0.082f);
  // Unpolarised with C = 1 and K <= 0, no absorption: (1 + cos^2 2theta) / (2 sin^2 cos).
  const float s2 = 0.3f, c = std::sqrt(0.7f), c22 = (1 - 2 * s2) * (1 - 2 * s2);
  // cos(2theta) = 1 - 2 * 0.3 = 0.4, so c22 = 0.16 and the factor is 1.16 / 0.502, about 2.31.
  EXPECT_FLOAT_EQ(Powder_Lp_Absorption(0, 1.0f, 0.0f, 0.0f, s2, c), (1 + c22) / (2 * s2 * c));
  // A positive K weights the two parts as 1 - K and K, so the numerator is 0.1 + 0.9 * 0.16 =
  // 0.244.
  EXPECT_FLOAT_EQ(Powder_Lp_Absorption(0, 1.0f, 0.9f, 0.0f, s2, c),
                  (0.1f + 0.9f * c22) / (2 * s2 * c));
  // With jtyp 1 the polarisation drops out, although K is still 0.9, and the bare Lorentz term of
  // about 1.99 remains.
  EXPECT_FLOAT_EQ(Powder_Lp_Absorption(1, 1.0f, 0.9f, 0.0f, s2, c), 1 / (2 * s2 * c));
}

}  // namespace
