// The pattern steps of the run set-up one by one: the auxiliary files, the
// corrections of the observed data, the corrected-variance weights, the
// temperature file, the grid of a calculated pattern and its limit, the
// wavelength index, the supplied scattering factors and the histogram of
// an incident spectrum.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/data_model/calculation_records.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/run/front_end_state.h"
#include "engine/run_services/message_sink.h"
#include "engine/run_setup/run_conditions.h"
#include "engine/tests/support/fault_text.h"
#include "engine/tests/support/observed_reading.h"
#include "text_math/file_units.h"

namespace {

using namespace Data_Model;
using Engine_Test::Has_Line;
using Engine_Test::Observed_Run;

// Pattern 1 owns column 1, so the helpers below see that pattern alone. The span counts from 0
// while the engine's point numbers count from 1.
std::span<float> Column(Dynamic_Array<float>& a) { return a.Column(1); }

// Pattern 1 with n points at x = first + (i - 1) step, counts and
// variances given.
void Points(int n, float first, float step, float y, float var) {
  Pattern_Record& r = Pattern(1);
  r.NPTS = n;
  r.Thmin = first;
  r.Step = step;
  // The grid has n points and n - 1 steps: 11 points from 10 with step 1 end at 20, not 21. The
  // range fields and the abscissas below are derived from the same three arguments and so stay
  // consistent.
  r.Thmax = first + step * static_cast<float>(n - 1);
  r.ConstantStep = 1;
  for (int i = 0; i < n; ++i) {
    Column(Arrays().TXV)[static_cast<std::size_t>(i)] = first + step * static_cast<float>(i);
    Column(Arrays().Y)[static_cast<std::size_t>(i)] = y;
    Column(Arrays().VAR)[static_cast<std::size_t>(i)] = var;
  }
}

// Takes the engine's point number, counted from 1, and shifts it for the span; At(a, 1) is the
// first point and At(a, 0) would index outside the column.
float At(Dynamic_Array<float>& a, int i) { return Column(a)[static_cast<std::size_t>(i - 1)]; }

// ---- auxiliary files ------------------------------------------------------------

TEST(Pattern_Files, CorrectionFileOfPairsKeepsAtMost150AndCountsBadRecords) {
  struct Case {
    int pairs;
    bool bad_third;
    int entries;
  };
  // 10 pairs fit, 200 are cut to the 150 the table keeps without a stop, and 5 pairs with an
  // unreadable third one still count as 5.
  for (const Case& c : {Case{10, false, 10}, Case{200, false, 150}, Case{5, true, 5}}) {
    Observed_Run run({});
    Pattern(1).ICORR = 1;
    std::string text = "corrections\n";
    // Pair k is written as k and 2k, so the value in a column tells which record it came from.
    for (int k = 1; k <= c.pairs; ++k)
      text +=
          c.bad_third && k == 3 ? "x y\n" : std::to_string(k) + " " + std::to_string(2 * k) + "\n";
    run.Write("run.cor", text);
    // A setup result is empty when the step went through; when filled it carries the text of the
    // stop in Box_Text.
    ASSERT_FALSE(Run_Setup::Read_Intensity_Corrections(1));
    const Intensity_Correction& t = Pattern(1).Correction;
    EXPECT_EQ(t.Entries, c.entries);
    EXPECT_EQ(t.First_Column[2], 2.0f);
    EXPECT_EQ(t.Second_Column[c.entries], c.bad_third && c.entries == 3 ? 1.0f : 2.0f * c.entries);
    // The unreadable record uses up its place: entry 3 keeps its earlier value 1, and the fifth
    // record still lands in entry 5 with 10 in the second column, so the later pairs are not
    // shifted up.
    if (c.bad_third) {
      EXPECT_EQ(t.First_Column[3], 1.0f);
    }  // kept as it was
  }
}

// The header "2 1 3" gives the layout kind, the form of the function and the number of pairs. The
// pairs are then read as a free stream across line ends: 1.5 0.1, 2.5 0.2, 3.5 0.3. Coefficients
// go to the second column and deviations to the first, so the order in the file is the reverse of
// the column order.
TEST(Pattern_Files, CorrectionFileOfAFunction) {
  Observed_Run run({});
  Pattern(1).ICORR = 2;
  // Kind 2: pairs given as coefficient, then deviation, over any lines.
  run.Write("run.cor", "title\n 2 1 3\n 1.5 0.1 2.5\n 0.2 3.5 0.3\n");
  ASSERT_FALSE(Run_Setup::Read_Intensity_Corrections(1));
  const Intensity_Correction& t = Pattern(1).Correction;
  EXPECT_EQ(t.Layout_Kind, 2);
  EXPECT_EQ(t.Further, 1);
  EXPECT_EQ(t.Entries, 3);
  EXPECT_EQ(t.Second_Column[2], 2.5f);
  EXPECT_EQ(t.First_Column[2], 0.2f);
  EXPECT_EQ(t.First_Column[3], 0.3f);
  // A count the table cannot hold is refused; a missing file stops with
  // the opening's text.
  run.Write("run.cor", "title\n 1 1 151\n");
  // In contrast to the plain list of pairs, which is cut at 150, a declared count of 151 stops the
  // run.
  Run_Setup::Setup_Result stop = Run_Setup::Read_Intensity_Corrections(1);
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->Box_Text, " => Too many entries (151) in the intensity-correction file run.cor");
  run.Write("run.cor", "title\n 1 1 4\n 1 2 x\n");
  stop = Run_Setup::Read_Intensity_Corrections(1);
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->Box_Text, " => Error reading the file run.cor at line 3");
  // With run.cor removed, the text of the stop names cor.cor.
  std::filesystem::remove("run.cor");
  stop = Run_Setup::Read_Intensity_Corrections(1);
  ASSERT_TRUE(stop);
  EXPECT_NE(stop->Box_Text.find("Error opening file: cor.cor"), std::string::npos);
}

// Both patterns ask for the numerical profile and get the same context. The file is replaced
// between the two calls, so a second read would show up as one abscissa in place of three.
TEST(Pattern_Files, NumericalProfileIsReadOnceForAllItsPatterns) {
  Observed_Run run({.patterns = {{}, {}}});
  Pattern(1).NPROF = 8;
  Pattern(2).NPROF = 8;
  // Header values in one record, then one record per point over any lines.
  run.Write("run.shp",
            "numerical profile\n 3 2\n 10. 50.\n -1 0.1 0.2\n 0.3 0.4\n 0 1 1 1 1\n"
            " 1 0.2 0.1 0.4 0.3 more text\n");
  Run_Setup::Setup_Context context;
  Run_Setup::Setup_Pattern_Files(1, context);
  // The profile values of each column go to the calculation's table.
  const Tabulated_Profile_Record& t = Records().Profile_Table;
  EXPECT_EQ(t.Abscissas, 3);
  EXPECT_EQ(t.Columns, 2);
  EXPECT_EQ(t.Two_Theta[2], 50.0f);
  EXPECT_EQ(t.U[1], -1.0f);
  EXPECT_EQ(t.U[3], 1.0f);
  EXPECT_EQ(t.Value(1, 1), 0.1f);
  EXPECT_EQ(t.Value(1, 2), 0.3f);
  EXPECT_EQ(t.Value(3, 2), 0.4f);
  run.Write("run.shp", "changed\n 1 1\n 0\n 0 0 0\n");
  Run_Setup::Setup_Pattern_Files(2, context);
  EXPECT_EQ(Records().Profile_Table.Abscissas, 3);
  // Too many points; a file that ends inside a point.
  run.Write("run.shp", "title\n 1 26\n");
  Run_Setup::Setup_Result stop = Run_Setup::Read_Numerical_Profile(1);
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->Box_Text, " => Too many columns in numerical profile!");
  run.Write("run.shp", "title\n 151 1\n");
  stop = Run_Setup::Read_Numerical_Profile(1);
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->Box_Text, " => Too many points in numerical profile!");
  run.Write("run.shp", "title\n 2 1\n 5\n 0 1 1\n 1 2\n");
  stop = Run_Setup::Read_Numerical_Profile(1);
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->Box_Text, " => Error reading the file run.shp at line 5");
}

// ---- corrections of the observed data ------------------------------------------

TEST(Observed_Adjustments, IncidentFunctionForms) {
  // The correction divides the counts by F and turns the variance into VAR / F^2 + Q / Y, with Y
  // the counts before the division. For the polynomial at x = 2, F = 2 + 0.5 * 2 + 0.25 * 4 = 4
  // and Q = 0.01 + 0.16 + 1.44 = 1.61, so 100 counts become 25 and the variance 6.25 + 0.0161.
  struct Case {
    const char* name;
    int form, n;
    std::vector<float> c, s;  // second and first correction columns
    float x;
    double f, q;  // expected F and Q at x
  };
  const float x = 2.0f;
  // With these numbers e = exp(-0.125) / 32, about 0.0276, so F of the three-term case is close to
  // 3.11.
  const double e = std::exp(-0.5 / 4.0) / 32.0;  // exp(-C3/x^2)/x^5 with C3 = 0.5
  const std::vector<Case> cases = {
      {"polynomial",
       1,
       3,
       {2.0f, 0.5f, 0.25f},
       {0.1f, 0.2f, 0.3f},
       x,
       2 + 1 + 1,
       0.01 + 0.04 * 4 + 0.09 * 16},
      {"exponential, three terms",
       2,
       3,
       {3.0f, 4.0f, 0.5f},
       {0.1f, 0.2f, 0.3f},
       x,
       3 + 4 * e,
       0.01 + e * e * (0.04 - 0.09 * 16 / 4)},
      // N = 4 takes one Gaussian term, whose C(5) was not read: it counts
      // as 0 whatever the table holds there (here an absurd value).
      {"exponential, even count",
       2,
       4,
       {3.0f, 4.0f, 0.5f, 7.0f, -1e30f},
       {0.1f, 0.2f, 0.3f, 0.4f, 1e30f},
       x,
       3 + 4 * e + 7,
       0.01 + e * e * (0.04 - 0.09 * 16 / 4) + (0.16 - 49 * 4)},
      // N = 2 leaves C(3) and S(3) unread: E = 1/x^5.
      {"exponential, two entries",
       2,
       2,
       {3.0f, 4.0f, 1e30f},
       {0.1f, 0.2f, 1e30f},
       x,
       3 + 4.0 / 32,
       0.01 + 0.04 / (32.0 * 32.0)},
      {"exponential, one Gaussian",
       2,
       5,
       {3.0f, 4.0f, 0.5f, 7.0f, 0.25f},
       {0.1f, 0.2f, 0.3f, 0.4f, 0.5f},
       x,
       3 + 4 * e + 7 * std::exp(-1.0),
       0.01 + e * e * (0.04 - 0.09 * 16 / 4) + std::exp(-2.0) * (0.16 - 49 * 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Observed_Run run({});
    // One point is enough since the function is evaluated point by point. Counts and variance are
    // both 100, which gives the plain 100.0 in the expected values below.
    Points(1, c.x, 1.0f, 100.0f, 100.0f);
    Intensity_Correction& t = Pattern(1).Correction;
    // Further selects the form, 1 for the polynomial and 2 for the exponential. It is set
    // directly, so no correction file is involved.
    t.Further = c.form;
    t.Entries = c.n;
    // The case vectors count from 0 and the table from 1. Some cases fill one entry more than
    // Entries announces; those surplus values are huge so that any use of them would spoil the
    // result.
    for (std::size_t k = 0; k < c.c.size(); ++k) t.Second_Column[static_cast<int>(k) + 1] = c.c[k];
    for (std::size_t k = 0; k < c.s.size(); ++k) t.First_Column[static_cast<int>(k) + 1] = c.s[k];
    Run_Setup::Correct_Intensities_Incident(1);
    EXPECT_NEAR(At(Arrays().Y, 1), 100.0 / c.f, 1e-4);
    EXPECT_NEAR(At(Arrays().VAR, 1), 100.0 / (c.f * c.f) + c.q / 100.0, 1e-4);
  }
}

// Three guards on one pattern: an ordinary point, a point with no counts where Q / Y would divide
// by zero, and a point where F itself is zero.
TEST(Observed_Adjustments, ZeroFunctionAndZeroCountsAreGuarded) {
  Observed_Run run({});
  Points(3, 1.0f, 1.0f, 50.0f, 50.0f);
  // Index 1 of the span is point 2, the one with F = 1, so its variance would be unchanged by the
  // division and any Q / Y term would stand out.
  Column(Arrays().Y)[1] = 0.0f;
  Intensity_Correction& t = Pattern(1).Correction;
  t.Further = 1;
  t.Entries = 2;
  // F = 3 - x: 2, 1 and 0 at the three points.
  t.Second_Column[1] = 3.0f;
  t.Second_Column[2] = -1.0f;
  t.First_Column[1] = 0.5f;
  t.First_Column[2] = 0.0f;
  Run_Setup::Correct_Intensities_Incident(1);
  EXPECT_EQ(At(Arrays().Y, 1), 25.0f);
  EXPECT_NEAR(At(Arrays().VAR, 1), 12.5f + 0.25f / 50.0f, 1e-5);
  EXPECT_EQ(At(Arrays().Y, 2), 0.0f);
  EXPECT_EQ(At(Arrays().VAR, 2), 50.0f);  // VAR / F^2 with F = 1, no Q / Y
  EXPECT_EQ(At(Arrays().Y, 3), 50.0f);    // F = 0: left as read
  EXPECT_EQ(At(Arrays().VAR, 3), 50.0f);
  EXPECT_TRUE(Has_Line(run.Listing(),
                       " => WARNING: intensity correction not applied to       1 points "
                       "(correction function zero or not finite)"));
  // The exponential form with two entries, C(3) unread: F = 3 - 1/x^5,
  // 2 at the first point.
  t.Further = 2;
  Run_Setup::Correct_Intensities_Incident(1);
  EXPECT_NEAR(At(Arrays().Y, 1), 12.5f, 1e-5);
  EXPECT_FALSE(Has_Line(run.Listing(), " => WARNING: the exponential intensity correction needs 3 "
                                       "coefficients,   2 given: not applied"));
}

// Eight points from 10 in steps of 0.5 with counts 40 to 47 and a deviation of 3 each. The cases
// vary the weighting and the thinning by ISTEP separately.
TEST(Observed_Adjustments, ReadingWeightsAndListing) {
  std::string data = "XYDATA\n2\n3\n4\n5\n6\n";
  for (int i = 0; i < 8; ++i)
    data += std::to_string(10.0 + 0.5 * i) + " " + std::to_string(40 + i) + " 3\n";
  struct Case {
    int iwgt, istep;
  };
  for (const Case& c : {Case{0, 1}, Case{2, 1}, Case{0, 4}}) {
    Observed_Run run({.patterns = {{.INSTR = 10, .ISTEP = c.istep, .JOBTYP = 1}}});
    run.Write("data.dat", data);
    Pattern(1).IWGT = c.iwgt;
    Run_Setup::Read_Observed_Points(1);
    EXPECT_EQ(Run_Services::Message_Sink::Records().front().text,
              " => Reading intensity file of pattern  1  data.dat");
    EXPECT_EQ(
        Has_Line(run.Listing(), " => The number of data points has been reduced by a factor of  4"),
        c.istep == 4);
    // Thinning changes the number of points and the step, so the values below hold for the
    // unthinned cases alone.
    if (c.istep > 1) continue;
    // Under IWGT 0 the deviation 3 from the file is squared to a variance of 9; under IWGT 2 the
    // deviation is passed over and the variance is 1.
    EXPECT_EQ(At(Arrays().VAR, 2), c.iwgt == 2 ? 1.0f : 9.0f);
    EXPECT_EQ(run.Summary(),
              (std::vector<std::string>{" ==> Angular range, step and number of points:",
                                        "     2Thmin:      10.000000  2Thmax:      13.500000  "
                                        "Step:       0.500000  No. of points:      8"}));
  }
}

// ---- corrected-variance weights ----------------------------------------------------

std::string Table_Text(const std::vector<std::pair<float, float>>& pairs, int kind = 0,
                       float f = 1.0f) {
  // A title, then the kind of scattering variable and the multiplier, then the pairs. The second
  // number of a pair is a deviation c, and the correction that enters the formula is its square:
  // {14, 4} stands for a correction of 16 at 14.
  std::string text = "variance table\n" + std::to_string(kind) + " " + std::to_string(f) + "\n";
  for (const auto& [x, c] : pairs) text += std::to_string(x) + " " + std::to_string(c) + "\n";
  return text;
}

TEST(Corrected_Variances, EveryNodeIsUsedAndVariancesStayPositive) {
  Observed_Run run({});
  Points(11, 10.0f, 1.0f, 100.0f, 100.0f);
  // Five pairs, the last at the last point: c^2 = 9 .. 25, then 100 at 20.
  run.Write("data.wgt", Table_Text({{10, 3}, {12, 3}, {14, 4}, {16, 4}, {20, 10}}, 0, 2.0f));
  // The last node coincides with the last point. A search that stopped one interval short would
  // leave point 11 uncorrected, or corrected with the value of an earlier node.
  Run_Setup::Correct_Variances_From_File(1, 11);
  // Point 20: corr = 100, f corr = 200 > 100: still positive and smaller.
  const float last = At(Arrays().VAR, 11);
  EXPECT_GT(last, 0.0f);
  EXPECT_LT(last, 100.0f);
  EXPECT_FLOAT_EQ(last, Run_Setup::Corrected_Variance(100.0f, 2.0f, 100.0f));
  EXPECT_FLOAT_EQ(At(Arrays().VAR, 1), Run_Setup::Corrected_Variance(100.0f, 2.0f, 9.0f));
  // Between nodes the square is interpolated: 16 + (18 - 16) (100 - 16) / 4.
  EXPECT_FLOAT_EQ(At(Arrays().VAR, 9), Run_Setup::Corrected_Variance(100.0f, 2.0f, 58.0f));
  for (float v : Column(Arrays().VAR).first(11)) EXPECT_GT(v, 0.0f);
  const auto listing = run.Listing();
  EXPECT_TRUE(Has_Line(listing, " => File for modifying variances => data.wgt"));
  EXPECT_TRUE(Has_Line(listing, "    Multiplier factor:     2.0000"));
  EXPECT_TRUE(Has_Line(listing, "    Scattering variable: 2Theta"));
  // Both check files get one line per point.
  EXPECT_EQ(Engine_Test::Read_Lines("test_var.xy").size(), 11u);
  EXPECT_EQ(Engine_Test::Read_Lines("test_var2.xy").size(), 11u);
}

// The checks follow the sign of f * corr. A plain difference var - f * corr would turn negative
// for {100, 5, 100}, giving -400, so the formula must bend away from it while still agreeing with
// it for small corrections.
TEST(Corrected_Variances, FormulaKeepsTheSignOfTheCorrectionAndItsFirstOrder) {
  struct Case {
    float var, f, corr;
  };
  for (const Case& c : {Case{100, 1, 0}, Case{100, 1, 1}, Case{100, 5, 100}, Case{100, -2, 10},
                        Case{1e-3f, 10, 1e6f}, Case{0, 1, 1}, Case{-4, 1, 1}}) {
    const float v = Run_Setup::Corrected_Variance(c.var, c.f, c.corr);
    if (!(c.var > 0)) {
      EXPECT_EQ(v, c.var);  // not positive as read: left to the weighting
      continue;
    }
    EXPECT_GT(v, 0.0f);
    if (c.corr == 0) {
      EXPECT_EQ(v, c.var);
    }
    // A negative product raises the variance and is applied exactly: {100, -2, 10} gives 120.
    if (c.f * c.corr < 0) {
      EXPECT_FLOAT_EQ(v, c.var - c.f * c.corr);
    }
    // Below two per cent of the variance the formula must follow the plain difference: {100, 1, 1}
    // has to lie within 0.1 of 99.
    if (c.f * c.corr > 0 && c.f * c.corr < 0.02f * c.var) {
      EXPECT_NEAR(v, c.var - c.f * c.corr, 0.001f * c.var);
    }
  }
}

TEST(Corrected_Variances, DescendingScatteringValuesKeepTheirCorrections) {
  // Time of flight read against s = 1/d = dtt1/t: s falls along the
  // pattern, and every point inside the table is corrected.
  Observed_Run run({});
  Points(5, 5000.0f, 1000.0f, 10.0f, 10.0f);
  Pattern_Record& r = Pattern(1);
  r.IXUNIT = 1;
  // With times from 5000 to 9000, s = 5000 / t falls from 1 to 0.556, against a table that rises
  // from 0.5 to 1. A search that moved only forward through the nodes would lose the points after
  // the first.
  r.Dtt1_Eff = 5000.0f;  // s = 1, 0.833, 0.714, 0.625, 0.556
  run.Write("data.wgt",
            Table_Text({{0.5f, 1}, {0.6f, 1}, {0.7f, 1}, {0.8f, 1}, {1.0f, 1}}, 2, -1.0f));
  Run_Setup::Correct_Variances_From_File(1, 5);
  // Every node has c = 1 and the multiplier is -1, so each variance becomes 10 + 1 = 11 wherever
  // it falls between the nodes.
  for (int i = 1; i <= 5; ++i) EXPECT_FLOAT_EQ(At(Arrays().VAR, i), 11.0f) << i;
}

// The pattern's own data.wgt comes before the general corr_var.wgt. The two multipliers, -1 and
// -5, show in the variance which table was taken.
TEST(Corrected_Variances, FileChoiceAndUnusableTables) {
  Observed_Run run({});
  Points(6, 10.0f, 1.0f, 100.0f, 100.0f);
  const auto pairs =
      std::vector<std::pair<float, float>>{{10, 1}, {11, 1}, {12, 1}, {13, 1}, {15, 1}};
  run.Write("corr_var.wgt", Table_Text(pairs, 0, -5.0f));
  run.Write("data.wgt", Table_Text(pairs, 0, -1.0f));
  Run_Setup::Correct_Variances_From_File(1, 6);
  EXPECT_FLOAT_EQ(At(Arrays().VAR, 1), 101.0f);  // the pattern's own table
  std::filesystem::remove("data.wgt");
  Run_Setup::Correct_Variances_From_File(1, 6);
  // The corrections add up because each call changes VAR in place: 100 + 1 from the first table,
  // then + 5 from the general one.
  EXPECT_FLOAT_EQ(At(Arrays().VAR, 1), 106.0f);
  struct Case {
    std::string text, warning;
  };
  // Four pairs are one too few, and the second text fails in its header. Either way a warning is
  // written, the run goes on and the variances stay at 106.
  for (const Case& c :
       {Case{Table_Text({{10, 1}, {11, 1}, {12, 1}, {13, 1}}), "too small number of points"},
        Case{"header\nnot numbers\n", "error reading file => corr_var.wgt"}}) {
    run.Write("corr_var.wgt", c.text);
    Run_Setup::Correct_Variances_From_File(1, 6);
    EXPECT_FLOAT_EQ(At(Arrays().VAR, 1), 106.0f);
    const auto listing = run.Listing();
    // The warning is looked for third from the end, so lines written after it would break this
    // check.
    EXPECT_NE(listing[listing.size() - 3].find(c.warning), std::string::npos);
  }
  std::filesystem::remove("corr_var.wgt");
  Run_Setup::Correct_Variances_From_File(1, 6);
  EXPECT_EQ(run.Listing().back(), "");
  EXPECT_TRUE(Has_Line(run.Listing(),
                       " => WARNING: File corr_var.wgt, for correcting variances, not found!"));
}

// In this unit the table is not applied although it covers the points 10 to 13: the variances stay
// at 100, test_var.xy still gets its five lines, and test_var2.xy yields none.
TEST(Corrected_Variances, OtherUnitsWriteBothFilesAndChangeNothing) {
  Observed_Run run({});
  Points(5, 10.0f, 1.0f, 100.0f, 100.0f);
  Pattern(1).IXUNIT = 2;
  run.Write("data.wgt", Table_Text({{9, 2}, {10, 2}, {11, 2}, {12, 2}, {13, 2}}));
  Run_Setup::Correct_Variances_From_File(1, 5);
  EXPECT_EQ(At(Arrays().VAR, 2), 100.0f);
  EXPECT_EQ(Engine_Test::Read_Lines("test_var.xy").size(), 5u);
  EXPECT_TRUE(Engine_Test::Read_Lines("test_var2.xy").empty());
}

// ---- temperature, grid, limits, wavelength -----------------------------------------

TEST(Pattern_Points, TemperatureOfTheDataFile) {
  struct Case {
    std::string file;
    bool found;
    float t;
  };
  const std::vector<Case> cases = {
      {"run1 data.dat TSAMP 296.5\n", true, 296.5f},
      {"other.dat TSAMP 10\nxdata.dat TSAMP 12.25\n", true, 12.25f},  // a substring matches
      {"data.dat TSAMP warm\ndata.dat TSAMP 5\n", false, 0},          // the first line decides
      {"data.dat 300\n", false, 0}};
  for (const Case& c : cases) {
    Observed_Run run({});
    auto& fe = Run_Services::Front_End();
    fe.temp_file = "temps.txt";
    run.Write("temps.txt", c.file);
    // Cleared first, so that a value seen afterwards must come from the file.
    Pattern(1).TSAMP = 0;
    Run_Setup::Read_Sample_Temperature(1);
    const auto listing = run.Listing();
    EXPECT_EQ(listing.front(), " => Trying to read temperature in the external file: temps.txt");
    if (c.found) {
      EXPECT_EQ(Pattern(1).TSAMP, c.t);
      EXPECT_EQ(listing.back(),
                " => The temperature of pattern   1 is " + Format_IO::Write("(f8.2)", c.t));
    } else {
      EXPECT_EQ(listing.back(), " => Unable to read the temperature of pattern   1:  temps.txt");
    }
  }
  Observed_Run run({});
  Run_Services::Front_End().temp_file = "missing.txt";
  Run_Setup::Read_Sample_Temperature(1);
  EXPECT_EQ(run.Listing().back(),
            " => Unable to read the temperature of pattern   1:  missing.txt");
  // The name sits in front-end state reached by reference, not in a local copy, so the test
  // empties it before it ends.
  Run_Services::Front_End().temp_file.clear();
}

TEST(Pattern_Points, GridOfACalculatedPattern) {
  struct Case {
    float thmax;
    int npts;
  };
  // The number of steps is rounded to the nearest integer and one is added. From 10 with step
  // 0.05, 20.02 gives 200.4 steps and 201 points, 20.03 gives 200.6 and 202, and 19.97 gives 199.4
  // and 200.
  for (const Case& c :
       {Case{20.0f, 201}, Case{20.02f, 201}, Case{20.03f, 202}, Case{19.97f, 200}}) {
    Observed_Run run({});
    Pattern_Record& r = Pattern(1);
    r.JOBTYP = 3;
    r.Thmin = 10.0f;
    r.Step = 0.05f;
    r.Thmax = c.thmax;
    Run_Setup::Setup_Context context;
    Run_Setup::Setup_Pattern_Points(1, context);
    EXPECT_EQ(r.NPTS, c.npts) << c.thmax;
    EXPECT_EQ(r.ConstantStep, 1);
    EXPECT_FLOAT_EQ(At(Arrays().TXV, c.npts), 10.0f + 0.05f * (c.npts - 1));
  }
}

TEST(Pattern_Points, PointLimit) {
  // Sets up the range 1 to 100 in steps of 1, which is exactly 100 points, under the given
  // capacity. A capacity of 100 is still accepted; 99 stops the run, and the text must then occur
  // twice in what is captured.
  const auto grid = [](int max_point, bool echo) {
    Observed_Run run({.max_point = max_point});
    Run_Services::Message_Sink::Set_Echo(echo);
    Pattern_Record& r = Pattern(1);
    r.JOBTYP = 2;
    r.Thmin = 1.0f;
    r.Step = 1.0f;
    r.Thmax = 100.0f;
    Run_Setup::Setup_Context context;
    Run_Setup::Setup_Pattern_Points(1, context);
    return r.NPTS;
  };
  EXPECT_EQ(grid(100, false), 100);
  EXPECT_THAT(
      Engine_Test::Fault_Text([&] { grid(99, true); }),
      ::testing::ContainsRegex("Too many data points NPTS>MaxPOINT!.*Too many data points"));
}

TEST(Pattern_Points, WavelengthIndex) {
  struct Case {
    int job;
    float lambda;
    int index;
  };
  // The job type matters as well as the wavelength: 1.5406 gives index 3 for type 0 but 0 for type
  // 1, the neutron case.
  for (const Case& c : {Case{0, 1.5406f, 3}, Case{2, 0.7093f, 4}, Case{0, 2.2897f, 1},
                        Case{-4, 0.3f, 5}, Case{1, 1.5406f, 0}}) {
    Pattern(1).JOBTYP = c.job;
    Pattern(1).Lambda1 = c.lambda;
    Run_Setup::Set_Wavelength_Index(1);
    EXPECT_EQ(Pattern(1).Lambda_Index, c.index) << c.lambda;
  }
}

// The wavelengths of a pattern in 2theta are checked where the control file
// gives them: a pattern of integrated intensities reads no wavelength line
// (its intensity file has the wavelength), so it keeps 0 and is not
// stopped for it.
TEST(Pattern_Points, WavelengthsCheckedWhereTheControlFileGivesThem) {
  struct Case {
    int cry, uni;
    bool int_flag;
    float lambda1;
    bool stops;
  };
  // The first case is the only one to stop: 2theta, no integrated intensities and a zero
  // wavelength. Each later case changes what makes the zero acceptable, or gives a wavelength.
  // Lambda2 stays 0 throughout and does not cause a stop by itself.
  for (const Case& c : {Case{0, 0, false, 0.0f, true}, Case{0, 0, false, 1.5406f, false},
                        Case{0, 0, true, 0.0f, false}, Case{1, 0, true, 0.0f, false},
                        Case{0, 4, true, 0.0f, false}, Case{0, 1, false, 0.0f, false}}) {
    SCOPED_TRACE(testing::Message() << "Cry " << c.cry << " Uni " << c.uni << " Int " << c.int_flag
                                    << " Lambda1 " << c.lambda1);
    Observed_Run run({});
    Global().ICRYG = c.cry;
    Pattern_Record& r = Pattern(1);
    r.IXUNIT = c.uni;
    r.Int_Flag = c.int_flag;
    r.Lambda1 = c.lambda1;
    r.Lambda2 = 0.0f;
    const Run_Setup::Setup_Result stop = Run_Setup::Check_Wavelengths(Records(), 1);
    EXPECT_EQ(stop.has_value(), c.stops);
    if (stop) EXPECT_EQ(stop->Box_Text, " Impossible Lambda1 ");
  }
}

// ---- scattering factors and histogram ---------------------------------------------

TEST(Instrument_Controls, ScatteringFactorsLookedUpAndZeroedByKind) {
  // Kind 2 has its coefficients looked up by label, while kind 0 relies on what was given. For
  // electrons the anomalous values are zeroed in both, although both entries start with non-zero
  // ones.
  Observed_Run run({});
  Global().ICRYG = 1;  // only the scattering part of the block's patterns
  Pattern_Record& r = Pattern(1);
  r.JOBTYP = 4;  // electrons
  r.NSCAT = 2;
  r.Scat_Entry[1] = {.Name = "FE+3", .Values = {0.5f, 0.25f}, .Kind = 2};
  r.Scat_Entry[2] = {.Name = "Ox", .Values = {0.1f, 0.2f}, .Kind = 0};
  Run_Setup::Setup_Opening();
  Run_Setup::Write_Instrument_Controls();
  EXPECT_EQ(r.Scat_Entry[1].Name, "FE+3");
  EXPECT_GT(r.Scat_Entry[1].Coefficients[1], 1.0f);  // a1 of Fe3+ from the table
  EXPECT_EQ(r.Scat_Entry[2].Name, "ox");
  EXPECT_EQ(r.Scat_Entry[1].Values[1], 0.0f);  // the Mott formula has no anomalous terms
  const auto listing = run.Listing();
  EXPECT_TRUE(Has_Line(listing, " -> For FE+3 Dfp=  0.000000 Dfpp=  0.000000"));
  EXPECT_TRUE(Has_Line(listing, " -> For ox   Dfp=  0.000000 Dfpp=  0.000000"));
  // Neutron lengths of kind 0: listed, coefficients cleared.
  r.JOBTYP = 1;
  r.NSCAT = 1;
  r.Scat_Entry[1] = {.Name = "Cl", .Values = {0.9579f, 0.0f}, .Kind = 0};
  r.Scat_Entry[1].Coefficients[4] = 3.0f;
  Run_Setup::Write_Instrument_Controls();
  EXPECT_EQ(r.Scat_Entry[1].Coefficients[4], 0.0f);
  EXPECT_TRUE(Has_Line(run.Listing(), "    For Cl     0.957900  0.000000"));
}

// Kept in a function of its own because it is meant to end in a stop, and the caller captures the
// text. Kind 2 forces the table lookup; the label given as "Qq" is reported in capitals.
void Look_Up_Unknown_Label() {
  Observed_Run run({});
  Run_Services::Message_Sink::Set_Echo(true);
  Pattern(1).JOBTYP = 0;
  Pattern(1).NSCAT = 1;
  Pattern(1).Scat_Entry[1].Name = "Qq";
  Pattern(1).Scat_Entry[1].Kind = 2;
  Run_Setup::Setup_Opening();
  Run_Setup::Write_Instrument_Controls();
}

TEST(Instrument_Controls, UnknownScatteringLabelStops) {
  EXPECT_THAT(Engine_Test::Fault_Text([&] { Look_Up_Unknown_Label(); }),
              ::testing::ContainsRegex("QQ.*Some scattering coefficients NOT FOUND"));
}

TEST(Integrated_Conditions, FixedHistogramSkipsTitlesAndGrowsForLaterPatterns) {
  Observed_Run run({.patterns = {{}, {}}});
  for (int p : {1, 2}) {
    Pattern(p).IXUNIT = 10;
    Pattern(p).Inc_Spect = 2;
    Pattern(p).Histogram_File = "flux" + std::to_string(p) + ".his";
  }
  run.Write("flux1.his", "TITLE of the histogram\nXY pairs\n0.5 10\n1.0 20\n! note\n1.5 30\n");
  // After the values have begun, an unreadable record still takes a place: seven readable pairs
  // and one bad line give 8 points, and 1.8 lands in row 8. The leading titles and the "!" line of
  // the first file take none.
  run.Write("flux2.his", "0.6 1\n0.8 2\nnot a value\n1.0 3\n1.2 4\n1.4 5\n1.6 6\n1.8 7\n");
  Run_Setup::Setup_Context context;
  Run_Setup::Write_Integrated_Conditions(1, context);
  Run_Setup::Write_Integrated_Conditions(2, context);
  EXPECT_EQ(Pattern(1).N_Histogram, 3);
  EXPECT_EQ(Pattern(1).Lambda_max, 1.5f);
  EXPECT_EQ(Pattern(1).Lambda_norm, 1.0f);
  EXPECT_EQ(At(Arrays().BK, 3), 30.0f);
  EXPECT_EQ(Pattern(2).N_Histogram, 8);
  EXPECT_EQ(Pattern(2).Lambda_max, 1.8f);
  const auto& h = Run_Setup::Spectra().Histogram;
  // The table is indexed by point and pattern. The second histogram needs 8 rows where the first
  // needed 3, so column 1 has to be carried over when the table is enlarged.
  EXPECT_EQ(h(2, 1), 1.0f);  // the first pattern's table kept when the table grew
  EXPECT_EQ(h(8, 2), 1.8f);
  EXPECT_TRUE(Has_Line(run.Listing(),
                       "    It contains     3 points between Lambda_min =   "
                       "0.50000 and lambda_max =   1.50000 angstroms"));
}

}  // namespace
