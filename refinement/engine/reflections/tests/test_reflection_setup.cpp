// The reflections of powder phases: instrumental terms from the resolution
// file, the per-reflection set-up, generation against gemmi's lists, the
// satellites of propagation vectors, and reflection files.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"
#include "engine/data_model/reflection_records.h"
#include "engine/reflection_terms/reflection_terms.h"
#include "engine/reflections/reflection_lists.h"
#include "engine/run/front_end_state.h"
#include "engine/run_services/message_sink.h"
#include "engine/tests/support/engine_test_support.h"
#include "engine/tests/support/reflection_fixtures.h"
#include "reflections_patterns/orbx_hkl.h"
#include "text_math/file_units.h"

namespace {

using namespace Data_Model;
using namespace Reflection_Lists;
namespace sink = Run_Services::Message_Sink;
namespace Slot = Phase_Slot;

// Degrees to radians in single precision. The expected values multiply by it before sin and tan,
// or divide by it to return to degrees.
constexpr float Deg = 0.017453292f;
// The same limit is given to Start_Run, which sizes the run, and to the generation and
// file-reading calls, so the limit those calls work to agrees with what the run was set up for.
constexpr int Capacity = 400;

// Common state of the tests: one pattern, two phases, listing unit 7 on run.out and an empty
// message sink. Tests read the results back from the global arrays and from the listing. The phase
// itself is left to the test or to the derived fixture, whose SetUp must run this one first.
class Setup_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    sink::Set_Echo(false);
    sink::Clear();
    Engine_Test::Start_Run({.patterns = 1, .phases = 2, .max_reflections = Capacity});
    // The default reflection file name is built on this code, which is why the file tests write
    // run1.hkl when the phase names no file.
    Run_Services::Front_End().pcr_code = "run";
    Pattern_Record& p = Pattern(1);
    p.IXUNIT = 0;
    p.JOBTYP = 1;  // neutrons: no polarisation
    // A second wavelength of 0 means a single-wavelength pattern, so a reflection gives one entry.
    // The two-wavelength tests set Lambda2 themselves.
    p.Lambda1 = 1.5406f, p.Lambda2 = 0.0f;
    p.Thmin = 10.0f, p.Thmax = 120.0f;
    p.Wdt = 8.0f;
    // Replace matters because some tests call SetUp again in mid-test: the listing then starts
    // afresh, and text from the earlier generation cannot satisfy the later checks.
    File_Units::Open(7, "run.out", {.status = File_Units::Status::Replace});
  }
  void TearDown() override {
    File_Units::Close(7);
    Deallocate_Arrays();
  }
  static Dynamic_Arrays& A() { return Arrays(); }
  // IREFS packs phase, wavelength and h, k, l into one signed integer. Entries are numbered from
  // 1, and the second index is the pattern.
  static Reflection_Terms::Reflection_Code Code(int i) {
    return Reflection_Terms::Decode_Reflection(A().IREFS(i, 1));
  }
  // Unit 7 is still open for writing while a test reads the listing, so it is flushed first;
  // otherwise buffered lines could be absent from what is read.
  std::vector<std::string> Listing() {
    File_Units::Flush(7);
    return Engine_Test::Read_Lines("run.out");
  }
  // Compares whole lines, padding included, so the column layout of the listing is tested along
  // with its numbers. On failure the lines are printed in brackets to make leading and trailing
  // blanks visible.
  static ::testing::AssertionResult Has(const std::vector<std::string>& lines,
                                        const std::string& line) {
    if (std::find(lines.begin(), lines.end(), line) != lines.end())
      return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure() << "[" << line << "] not among:";
    for (const auto& l : lines) failure << "\n[" << l << "]";
    return failure;
  }
  // As a member it is constructed before SetUp opens run.out and destroyed after TearDown has
  // closed it.
  Engine_Test::Scratch_Directory scratch_;
};

// ---- instrumental terms -------------------------------------------------------------

TEST_F(Setup_Test, InstrumentalTermsOfTheAnalyticKinds) {
  Resolution_Record& r = Pattern(1).Resolution;
  // The first value of each pair belongs to wavelength 1, the second to wavelength 2. For
  // wavelength 2 U alone is nonzero, so the last check of this test can expect 0.2 tan^2(theta)
  // with nothing added.
  r.U_inst = {0.1f, 0.2f}, r.V_inst = {-0.05f, 0.0f}, r.W_inst = {0.02f, 0.0f};
  r.X_inst = {0.01f, 0.0f}, r.Y_inst = {0.03f, 0.0f}, r.Z_inst = {0.004f, 0.0f};
  // s is 2theta in degrees, whereas t and c are taken at theta = 20 degrees. Mixing up the two
  // angles would change the expected values of all three kinds.
  const float s = 40.0f, t = std::tan(20.0f * Deg), c = std::cos(20.0f * Deg);
  struct Case {
    int kind;
    float ggi, cci;
  };
  // Kind 1 uses tan and 1/cos for both terms, kind 2 keeps that Gaussian but makes the Lorentzian
  // a quadratic in 2theta, and kind 3 uses quadratics for both. For kind 3, GGI = (0.1*40 -
  // 0.05)*40 + 0.02 = 158.02 and CCI = (0.01*40 + 0.03)*40 + 0.004 = 17.204.
  const Case cases[] = {
      {1, 0.1f * t * t - 0.05f * t + 0.02f, 0.01f * t + 0.03f / c + 0.004f},
      {2, 0.1f * t * t - 0.05f * t + 0.02f, (0.01f * s + 0.03f) * s + 0.004f},
      {3, (0.1f * s - 0.05f) * s + 0.02f, (0.01f * s + 0.03f) * s + 0.004f},
  };
  for (const auto& k : cases) {
    Pattern(1).IRESO = k.kind;
    // The arguments are pattern, wavelength, entry, 2theta, tan^2, tan and cos. The caller
    // supplies the trigonometric terms, so they have to belong to the same angle as s.
    Instrumental_Widths_CW(1, 1, 3, s, t * t, t, c);
    EXPECT_FLOAT_EQ(A().GGI(3, 1), k.ggi) << k.kind;
    EXPECT_FLOAT_EQ(A().CCI(3, 1), k.cci) << k.kind;
  }
  // Energy data: E^2, E and 1 in place of the angle terms.
  Pattern(1).IRESO = 1;
  // With E = 30 in the place of tan and 1 in the place of cos, the kind 1 formula gives 0.3 + 0.03
  // + 0.004 = 0.334.
  Instrumental_Widths_CW(1, 1, 3, 30.0f, 900.0f, 30.0f, 1.0f);
  EXPECT_FLOAT_EQ(A().CCI(3, 1), 0.01f * 30.0f + 0.03f + 0.004f);
  // Kinds 5, 6 and 7 leave the terms; ASYM gives S_L and D_L.
  A().GGI(3, 1) = 7.0f;
  // The 7.0 stored just before is a marker: if one of these kinds wrote a Gaussian term, the value
  // would no longer be 7.
  for (int kind : {5, 6, 7}) {
    Pattern(1).IRESO = kind;
    Instrumental_Widths_CW(1, 1, 3, s, t * t, t, c);
    EXPECT_FLOAT_EQ(A().GGI(3, 1), 7.0f);
  }
  Pattern(1).IRESO = 2;
  r.Asym_From_Irf = true, r.Lut_SL[1] = 0.02f, r.Lut_DL[1] = 0.01f;
  Instrumental_Widths_CW(1, 2, 4, s, t * t, t, c);
  EXPECT_FLOAT_EQ(A().SL_I(4, 1), 0.02f);
  EXPECT_FLOAT_EQ(A().GGI(4, 1), 0.2f * t * t) << "the second wavelength's terms";
}

TEST_F(Setup_Test, PseudoVoigtKindSplitsItsWidth) {
  // Here the total width H and the mixing eta are given instead of separate Gaussian and
  // Lorentzian terms, and the routine must split them. GGI is a squared width and CCI a plain one,
  // hence the square root in the Gaussian check and none in the Lorentzian one.
  Resolution_Record& r = Pattern(1).Resolution;
  Pattern(1).IRESO = -1;
  // These arrays are indexed from 1, so [1] is the first wavelength, the one named in the call
  // below. With U and V at 0, H^2 = 0.04 whatever the angle.
  r.U_inst[1] = 0.0f, r.V_inst[1] = 0.0f, r.W_inst[1] = 0.04f;  // H = 0.2
  r.X_inst[1] = 0.0f, r.Y_inst[1] = 0.0f;                       // eta = 0: all Gaussian
  Instrumental_Widths_CW(1, 1, 1, 50.0f, 0.2f, 0.4f, 0.9f);
  // The split is an approximation: to a few parts in 1000 at its ends.
  EXPECT_NEAR(std::sqrt(A().GGI(1, 1)), 0.2f, 2e-3f);
  EXPECT_LT(A().CCI(1, 1), 1e-3f);
  r.X_inst[1] = 1.0f;  // eta = 1: all Lorentzian
  Instrumental_Widths_CW(1, 1, 1, 50.0f, 0.2f, 0.4f, 0.9f);
  EXPECT_NEAR(A().CCI(1, 1), 0.2f, 2e-3f);
  EXPECT_LT(A().GGI(1, 1), 1e-3f);
}

TEST_F(Setup_Test, TableKindsInterpolateAndHoldTheirEnds) {
  Resolution_Record& r = Pattern(1).Resolution;
  Pattern(1).IRESO = 8;
  // The tables are filled from index 1 to Lut_Count, with Lut_X ascending.
  r.Lut_Count = 3;
  // The spacing is uneven on purpose of the arithmetic: s = 15 lies halfway between 10 and 20, and
  // s = 30 halfway between 20 and 40, so the interpolation has to use the width of the interval it
  // is in.
  const float xs[3] = {10, 20, 40}, gs[3] = {0.1f, 0.2f, 0.4f}, ls[3] = {1, 2, 4},
              sl[3] = {0.5f, 0.6f, 0.7f};
  for (int i = 1; i <= 3; ++i)
    r.Lut_X[i] = xs[i - 1], r.Lut_Gauss[i] = gs[i - 1], r.Lut_Lorentz[i] = ls[i - 1],
    r.Lut_SL[i] = sl[i - 1], r.Lut_DL[i] = 2 * sl[i - 1];
  struct Case {
    float s, g, l, sl;
  };
  // 5 and 50 lie outside the table and take the end values instead of extrapolated ones; 10 and 40
  // lie exactly on the ends. In between, s = 15 gives a Gaussian width of 0.15, a Lorentzian one
  // of 1.5 and S_L = 0.55.
  const Case cases[] = {{5, 0.1f, 1, 0.5f},   {10, 0.1f, 1, 0.5f}, {15, 0.15f, 1.5f, 0.55f},
                        {30, 0.3f, 3, 0.65f}, {40, 0.4f, 4, 0.7f}, {50, 0.4f, 4, 0.7f}};
  for (const auto& c : cases) {
    // The call names the second wavelength, yet the same table values are expected: the table does
    // not depend on the wavelength.
    Instrumental_Widths_CW(1, 2, 2, c.s, 0, 0, 1);
    // The table holds the Gaussian width, while GGI holds its square: 0.15 in the table becomes
    // 0.0225.
    EXPECT_FLOAT_EQ(A().GGI(2, 1), c.g * c.g) << c.s;
    EXPECT_FLOAT_EQ(A().CCI(2, 1), c.l) << c.s;
    EXPECT_FLOAT_EQ(A().SL_I(2, 1), c.sl) << c.s;
    EXPECT_FLOAT_EQ(A().DL_I(2, 1), 2 * c.sl) << c.s;
  }
  // One point leaves no interval to interpolate in, so its value has to be returned directly. At s
  // = 33 the Lorentzian term is 1, the first point, although the other points are still stored
  // behind it.
  r.Lut_Count = 1;
  Instrumental_Widths_CW(1, 1, 2, 33.0f, 0, 0, 1);
  EXPECT_FLOAT_EQ(A().CCI(2, 1), 1.0f) << "a single point for every reflection";
}

TEST_F(Setup_Test, TimeOfFlightTables) {
  Resolution_Record& r = Pattern(1).Resolution;
  r.Lut_Count = 2;
  r.Lut_X[1] = 1.0f, r.Lut_X[2] = 2.0f;
  r.Lut_Gauss[1] = 10.0f, r.Lut_Gauss[2] = 20.0f;
  r.Lut_Lorentz[1] = 1.0f, r.Lut_Lorentz[2] = 3.0f;
  r.Lut_Alpha[1] = 0.1f, r.Lut_Alpha[2] = 0.3f;
  r.Lut_Shift[1] = 5.0f, r.Lut_Shift[2] = 7.0f;
  // Flags, not the contents of the tables, decide what is used. Lut_Alpha is filled as well, but
  // no flag is set for it, so ALFI stays 0.
  r.SigGam_Table = true, r.Shift_Table = true;
  // d = 1.5 is midway between the two points, giving 15, 2 and a shift of 6. Time-of-flight data
  // carry the shift in SL_I, the array that holds S_L for constant-wavelength data.
  Instrumental_Widths_TOF(1, 1, 1.5f);
  EXPECT_FLOAT_EQ(A().GGI(1, 1), 15.0f) << "sigma^2 is not squared again";
  EXPECT_FLOAT_EQ(A().CCI(1, 1), 2.0f);
  EXPECT_FLOAT_EQ(A().SL_I(1, 1), 6.0f);
  EXPECT_FLOAT_EQ(A().ALFI(1, 1), 0.0f) << "no alpha/beta table";
}

// ---- generation against gemmi --------------------------------------------------------

struct Reference_Case {
  // One reference list: the cell, the two wavelengths, the 2theta range and the lines expected in
  // it.
  std::string name, symbol;
  float cell[6];
  float l1, l2, tmin, tmax;
  struct Row {
    ORBX_Hkl::Int3 h;
    // component is the number of the wavelength, 1 or 2, and is compared with the wavelength
    // decoded from IREFS.
    int mult, component;
    float two_theta;
  };
  std::vector<Row> rows;
};

std::vector<Reference_Case> Reference_Cases() {
  std::vector<Reference_Case> cases;
  // A line tagged "case" opens a new list and the lines after it are its rows. A row also starts
  // with a tag word, which is read and dropped, so its indices begin at the second word.
  for (const std::string& line :
       Engine_Test::Reference_Lines(ORBX_TEST_DATA_DIR, "powder_list_reference.txt")) {
    std::istringstream in(line);
    std::string tag;
    in >> tag;
    if (tag == "case") {
      Reference_Case c;
      in >> c.name >> c.symbol;
      for (float& x : c.cell) in >> x;
      in >> c.l1 >> c.l2 >> c.tmin >> c.tmax;
      // Stream input stops at blanks, so the symbol is stored with underscores: P_m_-3_m becomes
      // "P m -3 m" here.
      for (char& ch : c.symbol)
        if (ch == '_') ch = ' ';
      cases.push_back(c);
    } else {
      Reference_Case::Row r;
      in >> r.h[0] >> r.h[1] >> r.h[2] >> r.mult >> r.component >> r.two_theta;
      // Rows go to the most recent case, so the data must begin with a case line; back() on an
      // empty vector is undefined.
      cases.back().rows.push_back(r);
    }
  }
  return cases;
}

TEST_F(Setup_Test, GeneratedPositionsAndMultiplicitiesAgreeWithGemmi) {
  const auto cases = Reference_Cases();
  // Without this check a missing or empty data file would make the loop do nothing and the test
  // pass.
  ASSERT_EQ(cases.size(), 5u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Runs the set-up again for each case, so that its count and entries do not build on those of
    // the case before. The pattern reference is taken after it.
    SetUp();
    Pattern_Record& p = Pattern(1);
    p.Lambda1 = c.l1, p.Lambda2 = c.l2, p.Thmin = c.tmin, p.Thmax = c.tmax;
    Global().NPHASE = 1;
    Engine_Test::Set_Phase(1, c.symbol, c.cell[0], c.cell[1], c.cell[2], c.cell[3], c.cell[4],
                           c.cell[5], 5);
    // No width: the range ends at the last point.
    for (int slot : {Slot::U, Slot::V, Slot::W}) Phase_Pattern(1, 1).Phase_Values[slot] = 0.0f;
    Generate_Phase_Reflections(1, Capacity, 1);
    const int n = Phase_Pattern(1, 1).Reflection_Counts;
    ASSERT_EQ(n, static_cast<int>(c.rows.size()));
    // A reference row may be matched once. Together with the equal counts checked above, this
    // makes the matching one to one, so a duplicated entry cannot hide a lost one.
    std::vector<bool> used(c.rows.size(), false);
    const auto& group = Phase(1).Phase_SpaceGroup;
    for (int i = 1; i <= n; ++i) {
      const auto code = Code(i);
      const ORBX_Hkl::Int3 h{code.h, code.k, code.l};
      bool found = false;
      // Neither the order nor the chosen indices can be compared directly. The generator may list
      // another equivalent of the same reflection, and lines that coincide may come in either
      // order: in a cubic cell (3 0 0) and (2 2 1) have the same d but are not equivalent. A match
      // therefore needs wavelength, position and equivalence together.
      for (std::size_t j = 0; j < c.rows.size() && !found; ++j) {
        const auto& r = c.rows[j];
        if (used[j] || r.component != code.wavelength ||
            std::abs(r.two_theta - A().REFS(i, 2, 1)) > 2e-3f ||
            !ORBX_Hkl::Hkl_Equivalent_Int(h, r.h, group, true))
          continue;
        used[j] = found = true;
        EXPECT_EQ(A().MLT(i, 1), r.mult) << h[0] << " " << h[1] << " " << h[2];
      }
      EXPECT_TRUE(found) << "entry " << i << ": " << h[0] << " " << h[1] << " " << h[2] << " at "
                         << A().REFS(i, 2, 1);
      // Equal neighbours are allowed, because different reflections can share one position.
      if (i > 1) {
        EXPECT_LE(A().REFS(i - 1, 2, 1), A().REFS(i, 2, 1)) << "ordered";
      }
    }
  }
}

// ---- the test phase: cubic, one propagation vector, two wavelengths ---------------------

class Magnetic_Test : public Setup_Test {
 protected:
  void SetUp() override {
    Setup_Test::SetUp();
    Pattern_Record& p = Pattern(1);
    p.Lambda1 = 1.5406f, p.Lambda2 = 1.5444f;
    p.Ratio = {1.0f, 0.5f};
    p.Thmin = 10.0f, p.Thmax = 50.0f;
    Global().NPHASE = 1;
    Engine_Test::Set_Phase(1, "P m -3 m", 4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f, 7);
    Phase(1).JBT = 1;
    Phase(1).Nvk = 1;
    // Vector 1, third component: k = (0 0 1/2). Here -k differs from k by the lattice vector (0 0
    // 1), so the two are equivalent and the vector counts as single, not as a +-k pair.
    Phase(1).Kvec_Values(1, 3) = 0.5f;
    Phase(1).Nvk_Pair_Flag = "N";
    auto& v = Phase_Pattern(1, 1).Phase_Values;
    // All five width terms are nonzero, so an omitted one would show up in the widths worked out
    // by hand below.
    v[Slot::U] = 0.01f, v[Slot::V] = -0.01f, v[Slot::W] = 0.02f;
    v[Slot::X] = 0.01f, v[Slot::Y] = 0.02f;
  }
};

TEST_F(Magnetic_Test, CountsCodesPositionsFactorsAndWidths) {
  Generate_Phase_Reflections(1, Capacity, 1);
  const int n = Phase_Pattern(1, 1).Reflection_Counts;
  // The satellite (0 0 1/2) of the origin, then every reflection and its
  // satellites, two wavelengths each.
  ASSERT_GT(n, 10);
  // Both wavelengths of a reflection stay in the list, as entries beyond the range are kept when
  // the phase has propagation vectors. A line near Thmax therefore cannot lose just one of its two
  // entries.
  EXPECT_EQ(n % 2, 0) << "two entries per vector";
  std::map<std::array<float, 3>, int> entries;
  bool origin = false;
  for (int i = 1; i <= n; ++i) {
    const auto c = Code(i);
    // IHKL holds the number of the propagation vector, 0 for a fundamental reflection; the indices
    // in the code are those before k is added. This satellite has 1/d = 0.5/4 = 0.125 and lies at
    // 2theta of about 11.05 degrees, just above Thmin = 10.
    if (A().IHKL(i, 1) == 1 && c.h == 0 && c.k == 0 && c.l == 0) {
      origin = true;
      EXPECT_EQ(A().MLT(i, 1), 2) << "not a +-k pair";
      EXPECT_GT(A().IREFS(i, 1), 0);
    }
    if (i > 1) {
      EXPECT_LE(A().REFS(i - 1, 2, 1), A().REFS(i, 2, 1));
    }
  }
  EXPECT_TRUE(origin);

  // One entry by hand: (1 0 0) with the first wavelength.
  int e = 0;
  // Takes the first match and leaves e at 0 if there is none. Entries start at 1, so the assertion
  // after the loop stops the test before index 0 is used.
  for (int i = 1; i <= n && e == 0; ++i) {
    const auto c = Code(i);
    if (c.h == 1 && c.k == 0 && c.l == 0 && A().IHKL(i, 1) == 0 && c.wavelength == 1) e = i;
  }
  ASSERT_GT(e, 0);
  // sin(theta) = lambda / (2d) with d = 4, which is 0.192575 and puts the line at 2theta of about
  // 22.21 degrees.
  const float sin_t = 1.5406f / 8.0f, sin2 = sin_t * sin_t, cos_t = std::sqrt(1 - sin2),
              tan_t = sin_t / cos_t;
  // In REFS the second index selects the quantity: 1 the width, 2 the position, 3 the intensity
  // factor and 4 sin^2(theta) for angle data. The third index is the pattern.
  EXPECT_NEAR(A().REFS(e, 2, 1), 2.0f * std::asin(sin_t) / Deg, 1e-4f);
  EXPECT_FLOAT_EQ(A().REFS(e, 4, 1), sin2);
  EXPECT_NEAR(A().REFS(e, 3, 1), 1.0f / (2.0f * sin2 * cos_t), 1e-3f) << "neutron Lorentz factor";
  EXPECT_EQ(A().MLT(e, 1), 6);
  // U tan^2 + V tan + W = 0.000385 - 0.001962 + 0.02 = 0.018423, so the Gaussian width is about
  // 0.1357 degrees. In the Lorentzian one Y goes with 1/cos and X with tan, about 0.0223.
  const float hg = std::sqrt(0.01f * tan_t * tan_t - 0.01f * tan_t + 0.02f);
  const float hl = 0.02f / cos_t + 0.01f * tan_t;
  EXPECT_NEAR(A().HALFG(e, 1), hg, 1e-6f);
  EXPECT_NEAR(A().HALFL(e, 1), hl, 1e-6f);
  // The total width combines both parts, so with a nonzero Lorentzian part it must exceed the
  // Gaussian one, and the mixing must lie strictly between 0 and 1.
  EXPECT_GT(A().REFS(e, 1, 1), hg);
  EXPECT_GT(A().GAM(e, 1), 0.0f);
  EXPECT_LT(A().GAM(e, 1), 1.0f);
  EXPECT_EQ(A().IREFS(e, 1), Reflection_Terms::Encode_Reflection({1, 1, 1, 0, 0}));

  // The same reflection with the second wavelength.
  int e2 = 0;
  for (int i = 1; i <= n && e2 == 0; ++i) {
    const auto c = Code(i);
    if (c.h == 1 && c.k == 0 && c.l == 0 && A().IHKL(i, 1) == 0 && c.wavelength == 2) e2 = i;
  }
  ASSERT_GT(e2, 0);
  EXPECT_NEAR(A().REFS(e2, 2, 1), 2.0f * std::asin(1.5444f / 8.0f) / Deg, 1e-4f);
}

TEST_F(Magnetic_Test, SatellitesAreGeneratedOncePerVector) {
  Pattern(1).Lambda2 = 0.0f;
  Phase(1).Kvec_Values(1, 3) = 0.3f;  // no equal images by symmetry
  Generate_Phase_Reflections(1, Capacity, 1);
  const int n = Phase_Pattern(1, 1).Reflection_Counts;
  // Every reflection gives h, h + k and -h + k.
  const auto count_of = [&](int h, int k, int l, int v) {
    int c = 0;
    for (int i = 1; i <= n; ++i) {
      const auto code = Code(i);
      c += code.h == h && code.k == k && code.l == l && A().IHKL(i, 1) == v ? 1 : 0;
    }
    return c;
  };
  EXPECT_EQ(count_of(1, 1, 1, 0), 1);
  EXPECT_EQ(count_of(1, 1, 1, 1), 1);
  // The satellite -h + k is stored under the negated indices with the same vector number, which
  // keeps it apart from h + k.
  EXPECT_EQ(count_of(-1, -1, -1, 1), 1);
  EXPECT_EQ(count_of(1, 0, 0, 1), 1);
  EXPECT_EQ(count_of(-1, 0, 0, 1), 1);
  // The satellites lie off the scattering variable's range as well.
  Phase_Pattern(1, 1).Irf = -1;
  // Generates again for the same phase. The check below also shows that the list is rebuilt from
  // the start: fundamental reflections left from the first run would have vector number 0.
  Generate_Phase_Reflections(1, Capacity, 1);
  for (int i = 1; i <= Phase_Pattern(1, 1).Reflection_Counts; ++i)
    EXPECT_EQ(A().IHKL(i, 1), 1) << "only satellites with IRF -1";
}

TEST_F(Magnetic_Test, PhaseWithoutVectorsAndIrfMinus1GetsNothing) {
  // The components of the vector are still set from the fixture; the count Nvk alone decides that
  // there are no satellites.
  Phase(1).Nvk = 0;
  Phase_Pattern(1, 1).Irf = -1;
  Generate_Phase_Reflections(1, Capacity, 1);
  EXPECT_EQ(Phase_Pattern(1, 1).Reflection_Counts, 0);
}

// ---- limits and groups --------------------------------------------------------------------

TEST_F(Setup_Test, TwoThetaLimitsWithTwoWavelengthsAndAUserDmin) {
  Engine_Test::Set_Phase(1, "P m -3 m", 4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f, 5);
  Global().NPHASE = 1;
  Pattern(1).Lambda1 = 1.54f;
  // With d > 1 the limit is sin(theta) = 1.54/2 = 0.77, which is 2theta = 100.71 degrees. That is
  // below Thmax = 120, so dlim is the limit that takes effect.
  Phase_Pattern(1, 1).dlim = 1.0f;
  Generate_Phase_Reflections(1, Capacity, 1);
  const auto out = Listing();
  EXPECT_TRUE(Has(out,
                  "  => Generation of reflections limited by user to d > dmin:    1.00000000     "
                  " Angstroms"));
  EXPECT_TRUE(Has(out,
                  "                                          2Theta(max) =    100.707771      "
                  "degrees "));
  for (int i = 1; i <= Phase_Pattern(1, 1).Reflection_Counts; ++i)
    EXPECT_LE(A().REFS(i, 2, 1), 100.71f);
  // With a second wavelength smin widens by lambda1/lambda2 and both
  // components are set up.
  SetUp();
  Engine_Test::Set_Phase(1, "P m -3 m", 4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f, 5);
  Global().NPHASE = 1;
  Pattern(1).Lambda2 = 1.5444f;
  Pattern(1).Thmax = 60.0f;
  Generate_Phase_Reflections(1, Capacity, 1);
  EXPECT_EQ(Phase_Pattern(1, 1).Reflection_Counts % 2, 0);
  const auto lines = Listing();
  const std::string smin = " => Reflections generated between S(1/d)min:";
  bool found = false;
  for (const auto& l : lines)
    if (l.find(smin) != std::string::npos) {
      found = true;
      // stof reads the first number after the colon and ignores the rest of the line, where the
      // upper limit follows.
      const float sdmin = std::stof(l.substr(l.find(':') + 1));
      // At a given angle the longer wavelength reaches smaller 1/d. The factor lambda1/lambda2
      // turns 2 sin(5)/lambda1 = 0.11314 into 2 sin(5)/lambda2 = 0.11287; without it the first
      // lines of the second wavelength could be missed.
      EXPECT_NEAR(sdmin, 2.0f * std::sin(5.0f * Deg) / 1.5406f * 1.5406f / 1.5444f, 1e-6f);
    }
  EXPECT_TRUE(found);
}

TEST_F(Setup_Test, MagneticGroupGeneratesWithTheLatticeConditionsOnly) {
  Engine_Test::Set_Phase(1, "P n m a", 5.0f, 6.0f, 7.0f, 90.0f, 90.0f, 90.0f, 5);
  Global().NPHASE = 1;
  Phase(1).JBT = 10;
  Phase(1).Mag_Mark = 1;
  Generate_Phase_Reflections(1, Capacity, 1);
  bool glide_forbidden = false;
  for (int i = 1; i <= Phase_Pattern(1, 1).Reflection_Counts; ++i) {
    const auto c = Code(i);
    // 0 k l with k + l odd is forbidden by the n glide of P n m a.
    if (c.h == 0 && (c.k + c.l) % 2 != 0) glide_forbidden = true;
  }
  EXPECT_TRUE(glide_forbidden);
  const auto out = Listing();
  EXPECT_TRUE(
      Has(out, "  => Laue symmetry mmm   will be used to generate HKL for pattern#            1"));
  EXPECT_TRUE(Has(out, "  => Only Lattice reflection conditions are considered (magnetic phase)"));
}

TEST_F(Setup_Test, TriclinicSymbolOfAPhaseGivenByOperators) {
  Engine_Test::Set_Phase(1, "C 1", 5.0f, 6.0f, 7.0f, 90.0f, 95.0f, 90.0f, 5);
  Global().NPHASE = 1;
  Phase(1).Isy = 1;
  Phase(1).JBT = 5;
  Generate_Phase_Reflections(1, Capacity, 1);
  // The symbol is replaced by the centrosymmetric triclinic one, with the lattice letter C kept.
  EXPECT_EQ(Phase(1).SG_Symbol, "C -1");
  EXPECT_TRUE(Has(Listing(),
                  "  => A new file with relevant HKLs for the present model will be "
                  "written    because isym/=0"));
}

TEST_F(Setup_Test, LimitsCappedNearBackscattering) {
  Engine_Test::Set_Phase(1, "P m -3 m", 4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f, 5);
  Global().NPHASE = 1;
  // The Lorentz factor 1/(2 sin^2 cos) grows without bound towards theta = 90 degrees, so the
  // generation stops at 2theta = 179 although the pattern goes on to 179.5.
  Pattern(1).Thmax = 179.5f;
  Generate_Phase_Reflections(1, Capacity, 1);
  const auto out = Listing();
  EXPECT_TRUE(Has(out, "  => The max. scatt. variable (gen.ref.) is:    179.000000    "));
  float smax = 0.0f;
  // The listing gives 1/d = 2 sin(theta)/lambda, so it is halved to compare with
  // sin(theta)/lambda. The angle 1.5620697 rad is theta = 89.5 degrees, half of the capped 179.
  for (const auto& l : out)
    if (l.find("S(1/d)max:") != std::string::npos)
      smax = 0.5f * std::stof(l.substr(l.find("max:") + 4));
  EXPECT_NEAR(smax, std::sin(1.5620697f) / 1.5406f, 1e-6f);
}

TEST_F(Setup_Test, TimeOfFlightGeneratesToArbitrarilyLargeD) {
  Pattern_Record& p = Pattern(1);
  p.IXUNIT = 1;
  p.Dtt1_Eff = 5000.0f;
  p.Thmin = 3000.0f, p.Thmax = 20000.0f;  // d from 0.6 - 0.1 = 0.5 to 4
  p.NPROF = 9;
  p.NEXCRG = 1;
  // The region covers Thmin = 3000, so the pattern effectively starts at its upper end: 4000/5000
  // = 0.8. The listed dmin of 0.65 is this value less 0.15, not the 0.5 that Thmin alone would
  // give.
  p.Excl_Low[1] = 2000.0f, p.Excl_High[1] = 4000.0f;  // moves x1 to 4000: t = 0.8 - 0.15
  p.GLB_Value[9] = 2.0f * std::sin(72.5f * Deg);
  Engine_Test::Set_Phase(1, "P m -3 m", 4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f, 9);
  Global().NPHASE = 1;
  Phase(1).Nvk = 1;
  Phase(1).Kvec_Values(1, 1) = 0.1f;  // a satellite of 0 0 0 at d = 20
  Generate_Phase_Reflections(1, Capacity, 1);
  bool large = false;
  // For time-of-flight data REFS(i, 4) holds d, not sin^2(theta). The comparison is strict because
  // (1 0 0) lies at d = 4 itself, exactly at Thmax.
  for (int i = 1; i <= Phase_Pattern(1, 1).Reflection_Counts; ++i)
    if (A().REFS(i, 4, 1) > 4.0f) large = true;
  EXPECT_TRUE(large) << "kept beyond Thmax with propagation vectors";
  const auto out = Listing();
  EXPECT_TRUE(Has(out,
                  "  =>                                    dmax:   4.00000000      A   and      "
                  "dmin:  0.649999976      A"));
}

// The energy limit moves to the start of the last excluded region when the
// pattern ends inside it, and the reflections beyond either end are
// generated as far as their peaks reach into the pattern: twice Wdt = 8
// widths of H = 0.2 keV, from 40 to 43.2 keV and from 10 down to 6.8 keV
// (d = 62 / E).
TEST_F(Setup_Test, EnergyLimitMovesToTheLastExcludedRegion) {
  Pattern_Record& p = Pattern(1);
  p.IXUNIT = 2;
  p.Dtt1_Eff = 62.0f;  // d = 62 / E
  p.Thmin = 10.0f, p.Thmax = 50.0f;
  p.NEXCRG = 2;
  // The region from 40 to 60 contains Thmax = 50, so the usable data end at 40 and the reach of
  // the peaks is added to 40, not to 50.
  p.Excl_Low[2] = 40.0f, p.Excl_High[2] = 60.0f;
  Engine_Test::Set_Phase(1, "P m -3 m", 4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f, 5);
  auto& v = Phase_Pattern(1, 1).Phase_Values;
  // With W alone left, H = sqrt(0.04) = 0.2 at any energy, so the reach is 2 * 8 * 0.2 = 3.2 keV
  // at both ends.
  v[Slot::U] = v[Slot::V] = v[Slot::GauSiz] = 0.0f;
  v[Slot::W] = 0.04f;
  Global().NPHASE = 1;
  Generate_Phase_Reflections(1, Capacity, 1);
  float dmax = 0.0f, dmin = 0.0f, xmax = 0.0f;
  for (const auto& l : Listing()) {
    if (l.find("dmax:") != std::string::npos) {
      dmax = std::stof(l.substr(l.find("dmax:") + 5));
      dmin = std::stof(l.substr(l.find("dmin:") + 5));
    }
    if (l.find("(gen.ref.) is:") != std::string::npos)
      xmax = std::stof(l.substr(l.find("is:") + 3));
  }
  // d falls as the energy rises, so the low-energy end gives dmax, 62/6.8 = 9.118, and the
  // high-energy end gives dmin, 62/43.2 = 1.435.
  EXPECT_NEAR(dmax, 62.0f / 6.8f, 1e-5f);
  EXPECT_NEAR(dmin, 62.0f / 43.2f, 1e-5f);
  EXPECT_NEAR(xmax, 50.0f, 1e-4f);  // the accepted ones: up to the end of the pattern
}

// ---- the set-up of one entry -----------------------------------------------------------

class Entry_Test : public Setup_Test {
 protected:
  // Calls Set_Reflection_Entry directly, without the generation. The range of 0 to 180 is wide
  // open, so a test that wants a rejection by range has to narrow it.
  void SetUp() override {
    Setup_Test::SetUp();
    Engine_Test::Set_Phase(1, "P m -3 m", 4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f, 5);
    Global().NPHASE = 1;
    ctx.pattern = 1, ctx.phase = 1;
    ctx.xmin = 0.0f, ctx.xmax = 180.0f;
  }
  // Builds a candidate by hand and returns whether it was accepted. Accepted entries are stored
  // one after another through ctx, so the first success is entry 1, the second entry 2, and a
  // rejected one uses no number. The multiplicity is 6 for any indices passed.
  bool Set(std::array<int, 3> h, int v = 0, int w = 1) {
    Entry_Candidate e;
    e.h = h;
    e.H = {static_cast<float>(h[0]), static_cast<float>(h[1]), static_cast<float>(h[2])};
    if (v > 0)
      for (int c = 0; c < 3; ++c) e.H[c] += Phase(1).Kvec_Values(v, c + 1);
    e.v = v;
    e.mult = 6;
    e.component = w;
    // s is sin(theta)/lambda = 1/(2d), taken from H with the propagation vector already added; for
    // (1 0 0) and a = 4 it is 0.125.
    e.s = ORBX_Hkl::Hkl_Length_Real(e.H, Phase(1).Phase_Cell);
    return Set_Reflection_Entry(e, ctx);
  }
  Entry_Context ctx;
};

TEST_F(Entry_Test, BackscatteringIsRejectedAndRangeAppliesWithoutVectors) {
  // d = 2, so sin(theta) = 4/(2*2) = 1 and cos(theta) = 0, by which the Lorentz factor would
  // divide. The entry is refused although xmax is 180.
  Pattern(1).Lambda1 = 4.0f;  // (2 0 0) at sin(theta) = 1
  EXPECT_FALSE(Set({2, 0, 0}));
  EXPECT_EQ(ctx.n, 0);
  Pattern(1).Lambda1 = 1.5406f;
  // (2 0 0) lies at 2theta of about 45.3 degrees with this wavelength, well above 30.
  ctx.xmax = 30.0f;
  EXPECT_FALSE(Set({2, 0, 0})) << "beyond the range";
  Phase(1).Nvk = 1;
  EXPECT_TRUE(Set({2, 0, 0})) << "kept with propagation vectors";
  ctx.from_file = true;
  EXPECT_FALSE(Set({2, 0, 0})) << "a reflection file's range applies to every entry";
}

TEST_F(Entry_Test, SpecialReflectionsAndPhase10) {
  Global().NPHASE = 2;
  Engine_Test::Set_Phase(2, "P m -3 m", 4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f, 5);
  Phase(2).Phase_Param_Count = 120;
  Phase_Pattern(2, 1).Nsp_Ref = 3;
  Phase_Pattern(2, 1).Special_Reflections = {{2, 0, 0, 0}, {1, 1, 0, 0}, {1, 0, 0, 0}};
  ctx.phase = 2;
  // Number of special reflections that come before those of this phase. The reflection (1 0 0) set
  // below is the third in the list of phase 2, while (1 1 1) is not in it.
  ctx.sp_ref_offset = 2;
  ASSERT_TRUE(Set({1, 0, 0}));
  EXPECT_TRUE(A().SPEC_REF(1, 1));
  EXPECT_EQ(A().ICOD(1, 1), 5 * 2 + 120 + 10 + 1);
  ASSERT_TRUE(Set({1, 1, 1}));
  EXPECT_FALSE(A().SPEC_REF(2, 1));

  // Phase 10: p' = 2 and a negative code; its origin satellites positive.
  Global().NPHASE = 10;
  Engine_Test::Set_Phase(10, "P m -3 m", 4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f, 5);
  ctx.phase = 10;
  ASSERT_TRUE(Set({1, 1, 0}));
  // The sign of the code carries part of the phase number, so code that unpacks IREFS has to go
  // through Decode_Reflection, which returns 10 here. The entry number is 3 because ctx goes on
  // counting across phases.
  EXPECT_LT(A().IREFS(3, 1), 0);
  EXPECT_EQ(Code(3).phase, 10);
  Phase(10).Nvk = 1;
  Phase(10).Kvec_Values(1, 3) = 0.5f;
  Entry_Candidate o;
  o.H = {0.0f, 0.0f, 0.5f};
  o.v = 1;
  o.origin = true;
  // k = (0 0 1/2) in a cell of 4 gives 1/d = 0.125 and s = 0.0625. The candidate is built by hand
  // because the helper does not set origin.
  o.s = 0.0625f;
  ASSERT_TRUE(Set_Reflection_Entry(o, ctx));
  EXPECT_GT(A().IREFS(4, 1), 0);
  // The low 24 bits hold h, k and l in one byte each, with 128 added so that negative indices fit;
  // an index of 0 is stored as 128.
  EXPECT_EQ(A().IREFS(4, 1) % (1 << 24), 128 * 65536 + 128 * 256 + 128);
}

TEST_F(Entry_Test, LayerAxisMultipliesTheReflectionsOnIt) {
  Engine_Test::Set_Phase(1, "P 4/m m m", 4.0f, 4.0f, 12.0f, 90.0f, 90.0f, 90.0f, 5);
  // Axis 3 selects the reflections (0 0 l). Those with l divisible by the supercell order 3 have
  // their factor multiplied by 3, so (0 0 3) and (0 0 6) change; (0 0 1) fails the division and (1
  // 0 3) is off the axis.
  Phase(1).Layer_Axis = 3;
  Phase(1).Supercell_Order = 3;
  ASSERT_TRUE(Set({0, 0, 1}));
  const float base = A().REFS(1, 3, 1);  // (0 0 1): not a multiple of 3
  ASSERT_TRUE(Set({0, 0, 3}));
  ASSERT_TRUE(Set({0, 0, 6}));
  ASSERT_TRUE(Set({1, 0, 3}));
  // The plain neutron Lorentz factor as a function of s = 1/(2d). It rises steeply at low angle,
  // to about 121.6 for (0 0 1), which is why the absolute tolerance is widest there.
  const auto lp = [](float s) {
    const float st = 1.5406f * s, ct = std::sqrt(1 - st * st);
    return 1.0f / (2 * st * st * ct);
  };
  EXPECT_NEAR(A().REFS(2, 3, 1), 3.0f * lp(3.0f / 24.0f), 1e-2f);
  EXPECT_NEAR(A().REFS(3, 3, 1), 3.0f * lp(6.0f / 24.0f), 1e-3f);
  EXPECT_NEAR(A().REFS(4, 3, 1), lp(std::sqrt(1.0f / 16 + 9.0f / 144) / 2), 1e-3f);
  EXPECT_NEAR(base, lp(1.0f / 24.0f), 1e-1f);
}

TEST_F(Entry_Test, WidthsOfEachKindOfData) {
  auto& v = Phase_Pattern(1, 1).Phase_Values;
  v[Slot::U] = 0.02f, v[Slot::V] = -0.01f, v[Slot::W] = 0.03f, v[Slot::GauSiz] = 0.001f;
  const float st = 1.5406f / 8.0f, ct = std::sqrt(1 - st * st), t = st / ct;
  // Profile 5: the one width.
  ASSERT_TRUE(Set({1, 0, 0}));
  // The size term is added under the root with 1/cos^2, as a squared width like U, V and W.
  EXPECT_NEAR(A().REFS(1, 1, 1), std::sqrt(0.02f * t * t - 0.01f * t + 0.03f + 0.001f / (ct * ct)),
              1e-6f);
  // Profile 11: left and right widths, a_R beyond 90 degrees.
  Phase_Pattern(1, 1).Npr = 11;
  // The left and right sides have their own U, V and W but share the size term. Extra1 enters the
  // left side alone, divided by tan^2. The left width goes to REFS(i, 1) and the right one to
  // HALFL.
  v[Slot::Ur] = 0.05f, v[Slot::Vr] = 0.0f, v[Slot::Wr] = 0.01f, v[Slot::Extra1] = 0.002f;
  ASSERT_TRUE(Set({1, 0, 0}));
  EXPECT_NEAR(A().REFS(2, 1, 1),
              std::sqrt(0.02f * t * t - 0.01f * t + 0.03f + 0.001f / (ct * ct) + 0.002f / (t * t)),
              1e-6f);
  EXPECT_NEAR(A().HALFL(2, 1), std::sqrt(0.05f * t * t + 0.01f + 0.001f / (ct * ct)), 1e-6f);

  // Energy data, profile 5: sqrt(((U + SG) E + V) E + W + IG + SL).
  Pattern(1).IXUNIT = 2;
  // The energy is Dtt1_Eff / d = 6.2/4 = 1.55. There is no angle here, so the size term is added
  // without its 1/cos^2.
  Pattern(1).Dtt1_Eff = 6.2f;
  Phase_Pattern(1, 1).Npr = 5;
  ASSERT_TRUE(Set({1, 0, 0}));
  const float E = 6.2f / 4.0f;
  EXPECT_NEAR(A().REFS(3, 2, 1), E, 1e-6f);
  EXPECT_NEAR(A().REFS(3, 1, 1), std::sqrt((0.02f * E - 0.01f) * E + 0.03f + 0.001f), 1e-6f);
  EXPECT_NEAR(A().REFS(3, 3, 1), 16.0f, 1e-4f) << "d^2";

  // Q and 1/d data.
  Pattern(1).IXUNIT = 3;
  ASSERT_TRUE(Set({1, 0, 0}));
  // Q = 2 pi / d, about 1.5708. The width below is 2 pi times the polynomial in 1/d itself, not
  // its square root, and the absolute value keeps it positive when the V term outweighs the
  // others.
  EXPECT_NEAR(A().REFS(4, 2, 1), 6.2831853f / 4.0f, 1e-6f);
  EXPECT_NEAR(A().REFS(4, 1, 1), 6.2831853f * std::abs(0.02f / 16 - 0.01f / 4 + 0.03f + 0.001f),
              1e-6f);
  Pattern(1).IXUNIT = 4;
  ASSERT_TRUE(Set({1, 0, 0}));
  EXPECT_NEAR(A().REFS(5, 2, 1), 0.25f, 1e-7f);
}

// The hkl-dependent strain, size and shift terms come from the cycles'
// models, which take 1/d^2 (not s^2 = 1/(4 d^2)): (1 0 0) and (0 1 0) of the
// cubic cell have one d but lie along and across each model's axis.
TEST_F(Entry_Test, StrainSizeAndShiftOfTheHklModels) {
  Phase_Record& ph = Phase(1);
  auto& v = Phase_Pattern(1, 1).Phase_Values;
  const float st = 1.5406f / 8.0f, ct = std::sqrt(1 - st * st), t = st / ct;
  const float inv_d2 = 1.0f / 16.0f;
  // Clears the ordinary width terms, so that what remains comes from the model under test. Each
  // model is switched off again before the next one is tried.
  for (const int slot :
       {Slot::U, Slot::V, Slot::W, Slot::GauSiz, Slot::X, Slot::Y, Slot::Lorentz_Strain})
    v[slot] = 0.0f;

  // Strain law 8: V_s = 1.8203743e-4 S1^2 (h^2 + hk + k^2)^2 / (1/d^2)^2,
  // into the Gaussian width of profile 5.
  ph.Strain_Model = 8;
  v[18] = 0.5f, v[Slot::W] = 0.03f;
  ASSERT_TRUE(Set({1, 0, 0}));
  ASSERT_TRUE(Set({0, 0, 1}));
  // For (1 0 0) the index factor is 1 and the term is 1.8203743e-4 * 0.25 * 256 = 0.01165. Passing
  // s^2 = 1/64 in place of 1/d^2 = 1/16 would make it 16 times larger.
  const float sg = 1.8203743e-4f * 0.25f / (inv_d2 * inv_d2);
  EXPECT_NEAR(A().REFS(1, 1, 1), std::sqrt(sg * t * t + 0.03f), 1e-6f);
  EXPECT_NEAR(A().REFS(2, 1, 1), std::sqrt(0.03f), 1e-6f) << "l alone carries no S1 term";
  ph.Strain_Model = 0;

  // Size model 30: Y_s = 0.036475625 lambda c1 h^2 / (1/d^2), into the
  // Lorentzian width of profile 7.
  ph.Size_Model = 30;
  // Profile 7 has a Lorentzian width to receive the size term, which is read from HALFL. The
  // expected value for (1 0 0) is about 0.183; (0 1 0) has h = 0 and gets nothing.
  Phase_Pattern(1, 1).Npr = 7;
  v[51] = 0.2f;
  ASSERT_TRUE(Set({1, 0, 0}));
  ASSERT_TRUE(Set({0, 1, 0}));
  EXPECT_NEAR(A().HALFL(3, 1), 0.036475625f * 1.5406f * 0.2f / inv_d2 / ct, 1e-5f);
  EXPECT_NEAR(A().HALFL(4, 1), 0.0f, 1e-7f);
  ph.Size_Model = 0;

  // Shift model 1 along a: the position moves by the shift parameter times
  // |cos phi| to the axis.
  ph.ModS = 1;
  // The fourth element is 1/d^2 of the axis, needed to normalise the cosine. It has to be kept in
  // step with the three indices: 1/16 for (1 0 0) in this cell.
  ph.Shift_Axis = {1.0f, 0.0f, 0.0f, inv_d2};
  v[38] = 0.05f;
  ASSERT_TRUE(Set({1, 0, 0}));
  ASSERT_TRUE(Set({0, 1, 0}));
  const float two_theta = 2.0f * std::asin(st) / Deg;
  EXPECT_NEAR(A().REFS(5, 2, 1), two_theta + 0.05f, 1e-4f);
  EXPECT_NEAR(A().REFS(6, 2, 1), two_theta, 1e-4f);
}

// Preferred orientation of a hexagonal phase along a*: (0 1 0) lies at 60
// degrees to a* only through the hk coefficient D of the 1/d^2 form, which
// the control file holds in slot 11 (slots 9-11: F, E, D for kl, hl, hk).
// Read from slot 9 (0 here) it would stand at 90 degrees.  The same metric
// serves the set-up of a generated entry and a reflection file.
TEST_F(Entry_Test, HexagonalPreferredOrientationTakesTheHkCoefficientOfSlot11) {
  constexpr float a = 3.0f, c = 5.0f, G1 = 0.5f;
  Engine_Test::Set_Phase(1, "P 6/m m m", a, a, c, 90.0f, 90.0f, 120.0f, 5);
  auto& v = Phase_Pattern(1, 1).Phase_Values;
  const float a_star2 = 4.0f / (3.0f * a * a);
  v[6] = a_star2, v[7] = a_star2, v[8] = 1.0f / (c * c);
  // The hk coefficient is 2 a* b* cos(60) = a*^2. Half of it is the scalar product of (1 0 0) and
  // (0 1 0), so cos psi = 1/2 and the angle is 60 degrees.
  v[9] = 0.0f, v[10] = 0.0f, v[11] = a_star2;
  v[Slot::Pref1] = G1, v[Slot::Pref2] = 0.0f;
  Pattern(1).NORI = 0;
  auto& axis = Phase_Pattern(1, 1).PO_Axis_Hkl;
  axis(1, 1) = 1.0f, axis(2, 1) = 0.0f, axis(3, 1) = 0.0f, axis(4, 1) = a_star2;
  // exp(G1 psi^2): psi = 0 for (1 0 0), pi/3 for (0 1 0).
  const float expected = std::exp(G1 * 3.14159265f * 3.14159265f / 9.0f);

  Phase(1).JBT = 2;
  ASSERT_TRUE(Set({1, 0, 0}));
  ASSERT_TRUE(Set({0, 1, 0}));
  EXPECT_NEAR(A().CORR(1, 1), 1.0f, 1e-6f) << "set-up";
  EXPECT_NEAR(A().CORR(2, 1), expected, 1e-4f) << "set-up";

  Phase(1).JBT = 3;
  Phase_Pattern(1, 1).Irf = 2;
  Engine_Test::Write_Text_File(
      "run1.hkl", "title\n! a comment header\n header\n 1 0 0 6 10.0\n 0 1 0 6 10.0\n");
  // The result is an optional message: empty when the file was read, otherwise the text of the
  // stop. ASSERT_FALSE therefore means success. The read fills the list from entry 1 again,
  // replacing the two entries set up above.
  ASSERT_FALSE(Read_Reflection_File_Checked(1, Capacity, 1));
  ASSERT_EQ(Phase_Pattern(1, 1).Reflection_Counts, 2);
  EXPECT_NEAR(A().CORR(1, 1), 1.0f, 1e-6f) << "reflection file";
  EXPECT_NEAR(A().CORR(2, 1), expected, 1e-4f) << "reflection file";
}

TEST_F(Entry_Test, TimeOfFlightWidthsAndShapeTerms) {
  Pattern_Record& p = Pattern(1);
  p.IXUNIT = 1;
  p.Dtt1_Eff = 5000.0f;
  p.NPROF = 9;
  p.GLB_Value[9] = 2.0f * std::sin(72.5f * Deg);
  Phase_Pattern(1, 1).Npr = 9;
  auto& v = Phase_Pattern(1, 1).Phase_Values;
  v[Slot::U] = 2.0f, v[Slot::V] = 5.0f, v[Slot::W] = 1.0f;  // sigma2, sigma1, sigma0
  v[Slot::Ur] = 0.1f, v[Slot::Vr] = 0.5f, v[Slot::Wr] = 0.0f;
  v[Slot::Asy1] = 0.1f, v[Slot::Asy2] = 0.02f, v[Slot::Asy3] = 0.3f, v[Slot::Asy4] = 0.04f;
  // The instrumental sigma0 is added to the one of the phase: 1 + 4 = 5.
  p.Resolution.Sig0_i = 4.0f;
  // Positions are now times: (1 0 0) lies at 5000 * 4 = 20000, which the fixture's upper limit of
  // 180 would reject.
  ctx.xmax = 1e6f;
  ASSERT_TRUE(Set({1, 0, 0}));
  const float d = 4.0f;
  EXPECT_NEAR(A().REFS(1, 2, 1), 5000.0f * d, 1e-2f);
  // HALFG holds sigma^2 here, not a width: (2*16 + 5)*16 + 5 = 597. The Lorentzian gamma is 0.1*16
  // + 0.5*4 = 3.6.
  EXPECT_NEAR(A().HALFG(1, 1), (2.0f * d * d + 5.0f) * d * d + 5.0f, 1e-3f);
  EXPECT_NEAR(A().HALFL(1, 1), 0.1f * d * d + 0.5f * d, 1e-5f);
  // The shape terms go with different powers of d: 0.1 + 0.3/4 = 0.175 for the first, 0.02 +
  // 0.04/256 = 0.02016 for the second.
  EXPECT_NEAR(A().REFS(1, 5, 1), 0.1f + 0.3f / d, 1e-6f);
  EXPECT_NEAR(A().REFS(1, 6, 1), 0.02f + 0.04f / (d * d * d * d), 1e-7f);
  EXPECT_FLOAT_EQ(A().REFS(1, 4, 1), d);
  // Profiles below 8 carry no shape terms.
  Phase_Pattern(1, 1).Npr = 5;
  ASSERT_TRUE(Set({1, 0, 0}));
  EXPECT_NEAR(A().REFS(2, 5, 1), 0.0f, 1e-7f);
}

TEST_F(Entry_Test, ProfileMatchingStartsFromTheObservedHeight) {
  Phase(1).JBT = 2;
  Pattern(1).NPTS = 5;
  Pattern(1).ConstantStep = 1;
  // Five points from 20 to 24 degrees, with counts from 100 to 500 over a background of 10. The
  // last point gives the net height 500 - 10 = 490 used in the check.
  Pattern(1).Thmin = 20.0f, Pattern(1).Step = 1.0f;
  for (int i = 1; i <= 5; ++i) {
    A().Y(i, 1) = 100.0f * i;
    A().BK(i, 1) = 10.0f;
  }
  Phase_Pattern(1, 1).Phase_Values[Slot::Scale] = 2.0f;
  ASSERT_TRUE(Set({0, 1, 1}));  // 2theta 31.6: beyond the data, the last point
  const float factor = A().REFS(1, 3, 1), H = A().REFS(1, 1, 1);
  // The starting value turns height into intensity by multiplying with the width H, then divides
  // by Lorentz factor, scale, correction and multiplicity. The 6 is the multiplicity set by the
  // helper, not that of (0 1 1).
  EXPECT_NEAR(A().FF(1, 1), 490.0f * H / (factor * 2.0f * A().CORR(1, 1) * 6.0f), 1e-3f);
  EXPECT_FLOAT_EQ(A().CORR(1, 1), 1.0f);
}

// ---- reflection files --------------------------------------------------------------------

class Hkl_Test : public Setup_Test {
 protected:
  void SetUp() override {
    Setup_Test::SetUp();
    Engine_Test::Set_Phase(1, "P m -3 m", 4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f, 5);
    Global().NPHASE = 1;
    Phase_Pattern(1, 1).Irf = 2;
    Pattern(1).Thmax = 60.0f;
  }
};

TEST_F(Hkl_Test, StructureFactorsFromTheDefaultFile) {
  Engine_Test::Write_Text_File("run1.hkl",
                               "title\n! a comment header\n header ATZ:  1234.5\n"
                               " 1 0 0 6  10.0  12.5\n 1 1 0 12\n 20.0\n 2 0 0 6 30.0\n"
                               " 5 0 0 6 40.0\n");
  // An optional comment line starting with ! stands between title and header. Irf = 2 records hold
  // h, k, l, the multiplicity and a value; a record may run on to the next line, as (1 1 0) does.
  ASSERT_FALSE(Read_Reflection_File_Checked(1, Capacity, 1));
  EXPECT_FLOAT_EQ(Phase(1).ATZ, 1234.5f);
  // (5 0 0) would lie at 2theta of about 149 degrees, far above Thmax = 60.
  ASSERT_EQ(Phase_Pattern(1, 1).Reflection_Counts, 3) << "(5 0 0) beyond the range";
  EXPECT_EQ(A().MLT(2, 1), 12) << "a record over two lines";
  const float st = 1.5406f / 8.0f, ct = std::sqrt(1 - st * st);
  EXPECT_NEAR(A().REFS(1, 3, 1), 10.0f / (2 * st * st * ct), 1e-3f) << "F times the factor";
  const auto out = Listing();
  EXPECT_TRUE(Has(out, " => Given Laue symmetry m-3m  Indices are read from file"));
  EXPECT_TRUE(
      Has(out, " => The Number of Reflections read for phase     1 and pattern#   1 is:      3"));
}

TEST_F(Hkl_Test, HeaderWithVectorsAndTheNuclearSkipLines) {
  Phase_Pattern(1, 1).Irf = 1;
  Phase(1).JBT = 1;
  Phase(1).Nvk = 1;
  Phase(1).Kvec_Values(1, 3) = 0.5f;
  Engine_Test::Write_Text_File("run1.hkl",
                               "title\nheader\n Number of propagation vectors:  1\nskipped\n"
                               " 1 0.0 0.0 0.5001\nskipped too\n 1 0 0 0 6\n 1 0 0 1 6\n");
  sink::Clear();
  // With propagation vectors a record has the vector number between l and the multiplicity, so (1
  // 0 0) appears as a fundamental reflection and as a satellite. A line is skipped before and
  // after the list of vectors.
  ASSERT_FALSE(Read_Reflection_File_Checked(1, Capacity, 1));
  EXPECT_EQ(Phase_Pattern(1, 1).Reflection_Counts, 2);
  Engine_Test::Write_Text_File("run1.hkl",
                               "title\nheader\n Number of propagation vectors:  1\nskipped\n"
                               " 1 0.0 0.1 0.5\nskipped too\n 1 0 0 0 6\n");
  sink::Clear();
  // A vector that differs from that of the phase, 0.1 against 0 in its second component, gives a
  // warning and the reading goes on. A wrong number of vectors, tried next, stops it.
  ASSERT_FALSE(Read_Reflection_File_Checked(1, Capacity, 1));
  const auto lines = sink::Lines();
  EXPECT_TRUE(Has(lines, " => Warning! difference between read and supplied K-vectors:       1"));

  Engine_Test::Write_Text_File("run1.hkl", "title\nheader\n Number of propagation vectors:  2\n");
  sink::Clear();
  EXPECT_EQ(Read_Reflection_File_Checked(1, Capacity, 1).value_or(""),
            " Wrong number of k-vectors!! ");
  EXPECT_TRUE(Has(sink::Lines(), " => Header: header"));
}

TEST_F(Hkl_Test, NegativeIrfReadsAsItsAbsoluteValueWithTheNamedFile) {
  Phase_Pattern(1, 1).Irf = -3;
  Phase(1).JBT = 2;
  // A name given for the phase takes precedence over the default; run1.hkl is not written in this
  // test.
  Phase_Pattern(1, 1).Phase_Reflection_File = "named.hkl";
  Engine_Test::Write_Text_File("named.hkl", "t\nh\n 1 0 0 6 1.5 -0.5\n 1 1 0 12 2.5 0.5\n");
  ASSERT_FALSE(Read_Reflection_File_Checked(1, Capacity, 1));
  ASSERT_EQ(Phase_Pattern(1, 1).Reflection_Counts, 2);
  // Records of kind 3 hold two values after the multiplicity, the first going to ASFA and the
  // second, sign included, to BSFA.
  EXPECT_FLOAT_EQ(A().ASFA(1, 1), 1.5f);
  EXPECT_FLOAT_EQ(A().BSFA(2, 1), 0.5f);
  EXPECT_TRUE(Has(Listing(), " => Reflections file name: named.hkl"));
  Phase_Pattern(1, 1).Phase_Reflection_File = "missing.hkl";
  EXPECT_EQ(Read_Reflection_File_Checked(1, Capacity, 1).value_or(""),
            " => Error opening the file missing.hkl");
}

TEST_F(Hkl_Test, EmptyListAndUnreadableRecords) {
  Engine_Test::Write_Text_File("run1.hkl", "t\nh\n");
  // A file that ends after its header is a valid empty list, not an error: the count becomes 0 and
  // is still listed.
  ASSERT_FALSE(Read_Reflection_File_Checked(1, Capacity, 1));
  EXPECT_EQ(Phase_Pattern(1, 1).Reflection_Counts, 0);
  EXPECT_TRUE(Has(
      Listing(), " => The Number of Reflections read for phase     1 and pattern#   1 is:      0"));
  Engine_Test::Write_Text_File("run1.hkl", "t\nh\n 1 0 0 6 1.0\n one two\n");
  const auto stop = Read_Reflection_File_Checked(1, Capacity, 1);
  ASSERT_TRUE(stop);
  // The line number counts from the top of the file: title 1, header 2, the good record 3 and the
  // bad one 4.
  EXPECT_EQ(*stop,
            " => Error reading the reflection file run1.hkl at line 4: the record does not "
            "read as numbers");
}

TEST_F(Hkl_Test, RangeExtendedByTheProfileExceptForProfileMatching) {
  // (2 0 0) at 2theta = 60.2, beyond Thmax = 60 by less than the extension.
  Pattern(1).Lambda1 = std::sin(30.1f * Deg) / 0.25f;
  Engine_Test::Write_Text_File("run1.hkl", "t\nh\n 2 0 0 6 1.0\n");
  ASSERT_FALSE(Read_Reflection_File_Checked(1, Capacity, 1));
  EXPECT_EQ(Phase_Pattern(1, 1).Reflection_Counts, 1);
  Phase(1).JBT = 2;
  ASSERT_FALSE(Read_Reflection_File_Checked(1, Capacity, 1));
  // The count falls back to 0, so the second read replaces the result of the first instead of
  // adding to it.
  EXPECT_EQ(Phase_Pattern(1, 1).Reflection_Counts, 0) << "no extension for profile matching";
}

TEST_F(Hkl_Test, TwoWavelengthsTestTheirRangesApart) {
  Pattern(1).Lambda2 = 1.60f;
  // The limit lies between the two lines. The second one is about 1.2 degrees beyond it, further
  // than the profile extends the range, so it is dropped while the first is kept.
  Pattern(1).Thmax = 46.0f;
  // (2 0 0): 2theta 45.3 with lambda1, 47.2 with lambda2.
  Engine_Test::Write_Text_File("run1.hkl", "t\nh\n 2 0 0 6 1.0\n");
  ASSERT_FALSE(Read_Reflection_File_Checked(1, Capacity, 1));
  ASSERT_EQ(Phase_Pattern(1, 1).Reflection_Counts, 1);
  EXPECT_EQ(Code(1).wavelength, 1);
}

}  // namespace
