// The free format, the counter files, the synchrotron scans, the general
// two-axis format, the fixed-column instrument formats and the variable
// counting time (INSTR 0 to 8 and 11): one fixture each, and the edge
// cases of each format.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/data_model/pattern_record.h"
#include "observed_fixture_cases.h"
#include "reflections_patterns/orbx_powder_data.h"

namespace {

using namespace Observed_Cases;
namespace od = Observed_Data;

// Held as a std::string so that the case tables can put it straight into a
// std::optional<std::string> and the tests can compare it with Box_Text.
const std::string Instr_Error(od::Instr_Error_Text);

// The mean over the points of variance / max(count, 0.001).
float Mean_Ratio(const std::vector<float>& var, const std::vector<float>& y) {
  // The floor keeps a count of 0 from dividing by zero: a variance of 4 over a count of 0 adds 4 /
  // 0.001 = 4000 to the sum. The sum is a double so that such a large term does not swallow the
  // small ones. An empty y gives 0 / 0, so at least one point is needed.
  double s = 0.0;
  for (std::size_t i = 0; i < y.size(); ++i) s += var[i] / std::max(y[i], 0.001f);
  return static_cast<float>(s / static_cast<double>(y.size()));
}

// Blanks fill up a shorter text; a longer one would be cut to the width.
std::string Padded(std::string s, std::size_t width) {
  s.resize(width, ' ');
  return s;
}

// Each x comes from its index and not from adding the step again and again, so no rounding piles
// up. The callers compare with exact equality, which holds for steps such as 0.25 and 0.5 that a
// float represents exactly.
std::vector<float> Range(float first, float step, int n) {
  std::vector<float> v;
  for (int i = 0; i < n; ++i) v.push_back(first + static_cast<float>(i) * step);
  return v;
}

// In the rows of points the last number, where given, is the number of counters summed in that
// point, and it divides the variance: 345 counts over 12 counters give 28.75. A monitor ratio
// scales the variance as well: in the INSTR 6 fixture, 400 counts over 4 counters with a Cnorm of
// 2 give 400 / 4 * 2 = 200.
TEST(Counter_Formats, Each_Fixture_Gives_Its_Points_Variances_And_Normalisation) {
  // INSTR 7: x of 7 columns with two implied decimals, y of 8 with one.
  std::vector<float> y7, var7(12, 8.0f);
  // The field 1234 with its one implied decimal reads as 123.4, and each further point adds 1.0 up
  // to 134.4 in point 12.
  for (int i = 0; i < 12; ++i) y7.push_back(static_cast<float>(1234 + 10 * i) / 10.0f);
  // INSTR 8: a count of 0 in point 1, deviations 2.
  std::vector<float> y8 = {0.0f}, var8(20, 4.0f);
  // The loop starts at 1 because point 1 is the zero already in the vector; point 20 then holds
  // 119. The variance of 4 is the square of the deviation 2.
  for (int i = 1; i < 20; ++i) y8.push_back(static_cast<float>(100 + i));

  // Where a file brings its own deviations, Cnorm is the mean of variance over count. For INSTR 4,
  // 1999 points have a ratio of 1, and points 2 and 3 add 1 / 250 and 25 / 250, which makes
  // 1999.104 over 2001 points. For INSTR 5 the first point alone adds 1 / 1e-4 = 10000, point 3
  // adds 0.01 and the other four add 1 each: 10004.01 over 6.
  const Fixture_Case cases[] = {
      {"instr0_free.dat",
       0,
       2201,
       10.0f,
       0.05f,
       120.0f,
       1,
       1.0f,
       295.5f,
       0,
       {{1, 10.0f, 101, 101}, {2201, 120.0f, 2301, 2301}}},
      {"instr1_qa7.dat",
       1,
       3001,
       10.0f,
       0.05f,
       160.0f,
       1,
       1.0f,
       0.0f,
       0,
       {{1, 10.0f, 345, 28.75f, 12},
        {2, 10.05f, 1, 1},  // no counters and no count
        {3, 10.1f, 1, 1},   // a count of 1e-6
        {3001, 160.0f, 4001, 400.1f, 10}}},
      {"instr2_qb3.dat",
       2,
       400,
       10.0f,
       0.2f,
       89.8f,
       1,
       1.0f,
       12345.0f,
       12345,
       {{1, 10.0f, 202, 202},  // the end cells copy their neighbours
        {11, 12.0f, 211, 211},
        {400, 89.8f, 599, 599}},
       {"  -> Parameters from *.dat file:", "=> Date of experiment: 12-MAR-1994 10:31",
        " => Numor:   12345 Title of experiment: Calibration of the QB3 cells",
        "           monochromator Ge(311)",
        "           " + Padded("sample in a vanadium can", 132) + "IO:    17"}},
      {"instr3_psd.dat",
       3,
       405,
       5.0f,
       0.1f,
       45.4f,
       1,
       1.0f,
       1.5f,
       4321,
       {{1, 5.0f, 1, 1}, {2, 5.1f, 52, 52.0f / 3.0f, 3}, {405, 45.4f, 455, 455}},
       {"     Nset:    2", "       7    4321", " -> Numor & Tsample:   4321  1.5000",
        " => Number of data lines:    41"}},
      {"instr4_bnbl.dat",
       4,
       2001,
       10.0f,
       0.02f,
       50.0f,
       1,
       1999.104f / 2001.0f,
       0.0f,
       0,
       {{1, 10.0f, 100, 100},
        {2, 10.02f, 250, 1},   // a deviation of 0
        {3, 10.04f, 250, 25},  // an empty count repeats the one before
        {4, 10.06f, 9, 9},
        {2001, 50.0f, 121, 121}}},
      {"instr5_general.dat",
       5,
       6,
       20.0f,
       0.1f,
       20.5f,
       1,
       10004.01f / 6.0f,
       10.0f,
       0,
       {{1, 20.0f, 1.0e-4f, 1}, {2, 20.1f, 400, 400}, {3, 20.2f, 100, 1}},
       {" -> Heading of input data:", "   -> ! comment with leading blanks",
        "   -> NPTS:     6 Temperature (Sample & Regul):    10.00   12.00",
        "   -> Standard deviations of Yi read from file"}},
      {"instr6_summed.dat",
       6,
       3190,
       10.0f,
       0.05f,
       169.45f,
       1,
       2.0f,
       4.2f,
       0,
       {{1, 10.0f, 1, 2}, {2, 10.05f, 400, 200, 4}, {3190, 169.45f, 718, 359, 4}},
       {"   ->   Title: QA7 sum of 4 runs TSAMP 4.2", "   ->    Step:  0.050",
        "   ->   Thmin:   10.000", "   -> Monitors:    2000.   1000."}},
      {"instr7_triplets.dat",
       7,
       12,
       10.0f,
       10.06f - 10.0f,
       10.56f,
       0,
       Mean_Ratio(var7, y7),
       1.5f,
       0,
       {{1, 10.0f, 123.4f, 8}, {2, 10.06f, 124.4f, 8}, {12, 10.56f, 134.4f, 8}}},
      {"instr8_dmc.dat",
       8,
       20,
       5.0f,
       0.1f,
       6.9f,
       1,
       Mean_Ratio(var8, y8),
       1.8f,
       0,
       {{1, 5.0f, 0, 4}, {20, 6.9f, 119, 4}},
       {"   -> DMC powder TSAMP 1.8", "   -> second heading"}},
      {"instr11_variable_time.dat",
       11,
       501,
       10.0f,
       0.02f,
       20.0f,
       1,
       1.0f,
       10.0f,
       0,
       {{1, 10.0f, 200, 200}, {501, 20.0f, 200, 200}},
       {"   -> THMIN,STEP,THMAX, NPTS:    10.0000    0.0200   20.0000     501",
        " => Variable time data collection, Normalizing Time:     2.0000"}},
  };
  // The step of INSTR 7 is expected as 10.06f - 10.0f, the difference of the first two x in float
  // arithmetic, which is not the same float as 0.06f.
  for (const Fixture_Case& c : cases) Check_Fixture(c);
}

TEST(Counter_Formats, Instr_Minus_4_Corrects_Dead_Time_And_Continues_The_Scans) {
  Observed_Run run({.patterns = {{.INSTR = -4}}});
  run.Copy_In(Observed_Fixture("instr-4_scans.dat"), "data.dat");
  ASSERT_EQ(run.Read(1), std::nullopt);
  const auto& p = run.Pattern(1);
  // 101 points of the first scan, 50 of the second (its first line repeats
  // the last point of the first and is dropped).
  ASSERT_EQ(p.NPTS, 151);
  EXPECT_FLOAT_EQ(p.Thmin, 5.0f);
  // 150 steps of 0.01 after 5.0: the two scans make one continuous x axis.
  EXPECT_FLOAT_EQ(p.Thmax, 6.5f);
  // With c = 1, e = 0 and monitor - offset = reference, the intensity is
  // the dead-time corrected count r / (1 - tau r), its variance r / D^2.
  const double tau = 2.4621e-6;
  // The counts of the fixture by point: 1000 to 1100 in the first scan, then 3000 to 3049 for
  // points 102 to 151.
  auto count_of = [](int i) { return i <= 101 ? 1000 + (i - 1) : 3000 + (i - 102); };
  const auto y = run.Y(1), var = run.VAR(1), x = run.TXV(1);
  // Sums variance over intensity, which reduces to 1 / D because (r / D^2) / (r / D) = 1 / D. Its
  // mean over the points is the expected Cnorm.
  double ratio_sum = 0.0;
  for (int i = 1; i <= 151; ++i) {
    const std::size_t k = static_cast<std::size_t>(i - 1);
    EXPECT_NEAR(x[k], 5.0 + 0.01 * (i - 1), 1e-4);
    // The fixture breaks the run of counts here, so count_of does not hold for this point. Its
    // ratio of 0 / 1 adds nothing to the sum, but the point still counts among the 151 that the
    // sum is divided by.
    if (i == 51) {  // a count of 0: intensity 1, variance 0
      EXPECT_EQ(y[k], 1.0f);
      EXPECT_EQ(var[k], 0.0f);
      continue;
    }
    // For r = 1000, tau * r is 0.0024621, so the intensity is about 1002.468 and the variance
    // about 1004.942. The tolerance grows with r because the stored values are floats.
    const double r = count_of(i), d = 1.0 - tau * r;
    EXPECT_NEAR(y[k], r / d, 1e-6 * r) << i;
    EXPECT_NEAR(var[k], r / (d * d), 1e-6 * r) << i;
    ratio_sum += 1.0 / d;
  }
  EXPECT_NEAR(p.Cnorm, ratio_sum / 151.0, 1e-6);
  // YMAX takes in every row, so this would also catch the count of the dropped line left behind in
  // a row after the last point.
  EXPECT_LT(p.YMAX, 77777.0f);  // the dropped line
  EXPECT_TRUE(Has_Line(run.Listing(), "Two scans of the same sample"));
}

TEST(Counter_Formats, Instr_4_Reads_The_Last_Pair_Of_Lines_Into_The_Rows_Above) {
  Observed_Run run({.patterns = {{.INSTR = 4}}});
  run.Copy_In(Observed_Fixture("instr4_bnbl.dat"), "data.dat");
  ASSERT_EQ(run.Read(1), std::nullopt);
  // Rows 2002-2010 hold the counts after the last point; they count in
  // YMAX as every row does.
  EXPECT_EQ(run.Whole_Y(1)[2001], 99999.0f);
  EXPECT_EQ(run.Pattern(1).YMAX, 99999.0f);
}

TEST(Counter_Formats, Free_Format_Headings_Bank_Lines_And_Tsamp) {
  // The values after the box matter only for a case that reads to its end. The default tsamp of 12
  // equals the value set before the reading, so a case without a readable TSAMP keyword expects it
  // untouched.
  struct Case {
    std::string name, text;
    std::optional<std::string> box;  // the stop, or none
    int npts = 0;
    float thmin = 0, step = 0, thmax = 0, tsamp = 12.0f;
    int data_set = 0;
  };
  const std::string counts = "1 2 3 4 5\n";
  auto titles = [](int n) {
    std::string t;
    for (int i = 0; i < n; ++i) t += "title line " + std::to_string(i) + "\n";
    return t;
  };
  // The data-set number 3 and the 5 points come first, then blanks up to column 50, where the
  // first x and the step stand. The last x is not in the line; it follows as 5.0 + 4 * 0.1 = 5.4.
  const std::string bank =
      "BANK" + std::string(4, ' ') + "3 5" + std::string(38, ' ') + "5.0 0.1\n";
  // Seven titles are the most that may precede the range line, and comment lines are not counted
  // among them. A line that starts with three numbers is taken as the range even with text behind
  // it: "1 2 3 Ni" runs from 1 to 3 in steps of 2, so two counts are used and the rest of the line
  // is left over. The keyword BANK counts only in capitals; in lower case the line is one more
  // title, and the range line below it decides.
  const Case cases[] = {
      {"seven titles", titles(7) + "10 1 14\n" + counts, std::nullopt, 5, 10, 1, 14},
      {"eight titles", titles(8) + "10 1 14\n" + counts, Instr_Error},
      {"comments do not count", "!a\n#b\n" + titles(7) + "!c\n10 1 14\n" + counts, std::nullopt, 5,
       10, 1, 14},
      {"TSAMP", "10 1 14 TSAMP 295.5\n" + counts, std::nullopt, 5, 10, 1, 14, 295.5f},
      {"TSAMP unreadable", "10 1 14 TSAMP K\n" + counts, std::nullopt, 5, 10, 1, 14, 0.0f},
      {"a title of three numbers", "1 2 3 Ni\n" + counts, std::nullopt, 2, 1, 2, 3},
      {"BANK", bank + counts, std::nullopt, 5, 5.0f, 0.1f, 5.4f, 12.0f, 3},
      {"bank in lower case", "bank" + bank.substr(4) + "10 1 14\n" + counts, std::nullopt, 5, 10, 1,
       14},
      {"BANK unreadable", "BANK x y\n" + counts, Instr_Error},
      {"one point", "10 0.1 10\n7\n", std::nullopt, 1, 10, 0.1f, 10},
      {"end of file before the range", "!only\ntitle\n", std::string(od::End_Of_File_Text)},
      {"counts short", "10 1 14\n1 2 3\n", Instr_Error},
      {"count not a number", "10 1 14\n1 2 x 4 5\n", Instr_Error},
      {"a range of no point", "14 1 10\n1\n", Instr_Error},
      {"a step of zero", "10 0 10\n1\n", Instr_Error},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Observed_Run run({});
    Data_Model::Pattern(1).TSAMP = 12.0f;
    run.Write("data.dat", c.text);
    // A case that expects a stop leaves the fields below at their defaults, so there is nothing to
    // compare for it.
    if (!Read_As_Expected(run, c.box)) continue;
    const auto& p = run.Pattern(1);
    EXPECT_EQ(p.NPTS, c.npts);
    EXPECT_FLOAT_EQ(p.Thmin, c.thmin);
    EXPECT_FLOAT_EQ(p.Step, c.step);
    EXPECT_FLOAT_EQ(p.Thmax, c.thmax);
    EXPECT_FLOAT_EQ(p.TSAMP, c.tsamp);
    // The case after BANK expects 0 again. The free format itself does not reset this number
    // within a run, so every case needs an Observed_Run of its own.
    EXPECT_EQ(od::Reader().DataSetNumber, c.data_set);
  }
}

TEST(Counter_Formats, Free_Format_Bank_Line_Of_2000_Points) {
  Observed_Run run({});
  // The count is three characters longer than in a line with "3 5", so three blanks fewer keep the
  // first x at column 50.
  std::string text = "BANK" + std::string(4, ' ') + "3 2000" + std::string(35, ' ') + "5.0 0.1\n";
  for (int i = 0; i < 2000; ++i) text += "7\n";
  run.Write("data.dat", text);
  ASSERT_EQ(run.Read(1), std::nullopt);
  EXPECT_EQ(run.Pattern(1).NPTS, 2000);
  // 5.0 + 1999 * 0.1: the last x is one step short of 2000 steps.
  EXPECT_FLOAT_EQ(run.Pattern(1).Thmax, 204.9f);
  EXPECT_EQ(od::Reader().DataSetNumber, 3);
}

TEST(Counter_Formats, Psd_Points_Beyond_The_Data_Lines_And_The_Missing_Data_Set_Line) {
  auto lines = Fixture_Lines("instr3_psd.dat");
  // 404 points read 40 lines: points 401-404 are not read.
  auto short_points = lines;
  short_points[4] = " 404 Silicon standard at 1.5 K";
  // The last line is the data-set line, so the last data line is the one before it. Erasing the
  // final line would take away what the reader expects after the data.
  short_points.erase(short_points.end() - 2);  // the 41st data line
  {
    Observed_Run run({.patterns = {{.INSTR = 3}}});
    run.Write("data.dat", Joined(short_points));
    ASSERT_EQ(run.Read(1), std::nullopt);
    EXPECT_EQ(run.Pattern(1).NPTS, 404);
    // Forty lines of ten counts reach point 400. Indices 400 and 403 are points 401 and 404, which
    // no line fills and which come out with a count and a variance of 1.
    EXPECT_EQ(run.Y(1)[400], 1.0f);
    EXPECT_EQ(run.VAR(1)[403], 1.0f);
    EXPECT_EQ(od::Reader().DataSetNumber, 3);
  }
  // Without the data-set line after the data.
  auto no_set = lines;
  no_set.pop_back();
  Observed_Run run({.patterns = {{.INSTR = 3}}});
  run.Write("data.dat", Joined(no_set));
  const auto stop = run.Read(1);
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->Box_Text, Instr_Error);
}

// In the summary the temperature takes eight columns, so 12345.00 fills them all and runs into the
// numor before it without a blank, while 1.50 leaves four blanks.
TEST(Counter_Formats, Psd_And_Qb3_Write_Their_Datt_And_Summary_Lines) {
  // Each pattern reads a file of its own, the first under the default name "data". JCIL = 1 asks
  // for the DATT lines, which are not written when it is 0.
  Observed_Run run({.patterns = {{.INSTR = 3}, {.INSTR = 2, .data_name = "qb3"}}, .JCIL = 1});
  run.Copy_In(Observed_Fixture("instr3_psd.dat"), "data.dat");
  run.Copy_In(Observed_Fixture("instr2_qb3.dat"), "qb3.dat");
  ASSERT_EQ(run.Read(1), std::nullopt);
  ASSERT_EQ(run.Read(2), std::nullopt);
  EXPECT_EQ(run.Rpa(), (std::vector<std::string>{
                           "DATT     4321   1        1.50   2.500   3.500   0.250   0.500   "
                           "0.750   1.000   1.250 Silicon standard at 1.5 K",
                           "DATT    12345   1    12345.00"}));
  // The numor stands in for the temperature of the QB3 file.
  EXPECT_EQ(run.Summary(), (std::vector<std::string>{" => Numor & Tsample:   4321    1.50",
                                                     " -> Numor & Tsample:  1234512345.00"}));
}

TEST(Counter_Formats, Bnbl_Reads_Pairs_Of_Lines_And_Refuses_A_Short_File) {
  // 400 points read 41 pairs of lines, the last always.
  std::string text = "10.0 0.02 17.98\n";
  // The range from 10.0 to 17.98 in steps of 0.02 is 400 points. Forty pairs would hold them at
  // ten to a line, but the number of pairs is 400 / 10 + 1 = 41, so the file ends before the pair
  // that is still due.
  for (int l = 0; l < 40; ++l) text += std::string(10, '4') + "\n" + "     2.0\n";
  Observed_Run run({.patterns = {{.INSTR = 4}}});
  run.Write("data.dat", text);
  const auto stop = run.Read(1);
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->Box_Text, Instr_Error);
  // An end of the file among the comment lines is refused too.
  Observed_Run comments({.patterns = {{.INSTR = 4}}});
  comments.Write("data.dat", "! nothing but comments\n");
  ASSERT_TRUE(comments.Read(1));
}

// Point 1 takes no floor and its ratio counts in the mean over every point,
// whatever its count (a negative one too); a count of 0 there has no ratio
// and is refused at its line.
TEST(Counter_Formats, Bnbl_Point_1_Counts_In_The_Normalisation_As_Read) {
  // Three points need one pair of lines only, so this pair is also the last. Counts and deviations
  // stand in fields of eight columns, and a deviation of 3 gives the variance 9 in every point.
  const std::string range = "10 1 12\n", deviations = "     3.0     3.0     3.0\n";
  // An empty y marks the case that must stop. In the second case the third count of 0 repeats the
  // 10 before it, so points 2 and 3 both have the ratio 0.9; point 1 has no earlier count to
  // repeat.
  struct Case {
    const char* name;
    std::string counts;
    float cnorm = 0;
    std::vector<float> y = {};
  } cases[] = {
      // (9 / -5 + 9 / 10 + 9 / 10) / 3
      {"negative", "      -5      10      10\n", 0.0f, {-5, 10, 10}},
      // Below the floor of the later points: 9 / 1e-6 stays in.
      {"below_the_floor", "0.000001      10       0\n", (9.0e6f + 0.9f + 0.9f) / 3.0f,
       {1.0e-6f, 10, 10}},
      {"zero", "       0      10      10\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Observed_Run run({.patterns = {{.INSTR = 4}}});
    run.Write("data.dat", range + c.counts + deviations);
    const auto stop = run.Read(1);
    if (c.y.empty()) {
      ASSERT_TRUE(stop);
      EXPECT_EQ(stop->Box_Text, std::string(od::Program_Interrupted_Text));
      ASSERT_EQ(stop->Screen_Lines.size(), 2u);
      EXPECT_EQ(stop->Screen_Lines[0], " => Data file: data.dat, line 2");
      EXPECT_NE(stop->Screen_Lines[1].find("count of point 1 is 0"), std::string::npos)
          << stop->Screen_Lines[1];
      continue;
    }
    ASSERT_EQ(stop, std::nullopt);
    // The tolerance is absolute for the expected 0 and relative for large values: about 3 for a
    // Cnorm near 3.0e6, where 1e-6 would be finer than a float can hold.
    EXPECT_NEAR(run.Pattern(1).Cnorm, c.cnorm, 1e-6f * std::max(1.0f, c.cnorm));
    EXPECT_EQ(run.Y(1), c.y);
    EXPECT_EQ(run.VAR(1), (std::vector<float>{9, 9, 9}));
  }
}

TEST(Counter_Formats, Scans_With_An_Unknown_Date_Code_Are_Refused) {
  auto lines = Fixture_Lines("instr-4_scans.dat");
  lines[0] = "MAY99" + lines[0].substr(5);
  Observed_Run run({.patterns = {{.INSTR = -4}}});
  run.Write("data.dat", Joined(lines));
  const auto stop = run.Read(1);
  ASSERT_TRUE(stop);
  EXPECT_EQ(*stop, (od::Data_Stop{{" => Data file: data.dat, line 2",
                                   " => The date code of line 1 is not OCT85, FEB86 or AUG86"},
                                  Instr_Error}));
  EXPECT_TRUE(Has_Line(run.Listing(), "     When was this data taken. OCT85,FEB86 or AUG86 ?"));
}

TEST(Counter_Formats, General_Format_Written_By_The_Library_Reads_Back) {
  namespace pd = ORBX_Powder_Data;
  struct Case {
    float norm_monitor, monitor;
    std::optional<bool> with_sigma;
    float cnorm;
    std::string caption;
  };
  // Cnorm is Norm_Monitor / Monitor, 2000 / 1000 = 2, and multiplies the variances: a count of 100
  // gets 200. A Norm_Monitor of 1 or 0 switches this off, and Cnorm is then 1 and not 0.001 or 0.
  const Case cases[] = {
      {2000.0f, 1000.0f, std::nullopt, 2.0f,
       "   -> Standard deviations of Yi assumed SQRT(Yi*Cnorm/Monitor)"},
      {1.0f, 1000.0f, std::nullopt, 1.0f, "   -> Standard deviations of Yi assumed SQRT(Yi)"},
      {0.0f, 1000.0f, std::nullopt, 1.0f, "   -> Standard deviations of Yi assumed SQRT(Yi)"},
      {2000.0f, 1000.0f, true, 1.0f, "   -> Standard deviations of Yi read from file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    Observed_Run run({.patterns = {{.INSTR = 5}}});
    pd::Diffraction_Pattern p;
    p.Title = "written by the library";
    p.Kind = "neutrons_cw";
    p.Scat_Var = "2theta";
    // The arrays get their five points before the loop below writes to them by index.
    pd::Allocate_Pattern_Arrays(p, 5);
    p.Xmin = 12.0f;
    p.Step = 0.25f;
    p.Xmax = 13.0f;
    p.TSample = 1.5f;
    p.Norm_Monitor = c.norm_monitor;
    p.Monitor = c.monitor;
    const std::vector<float> y = {100, 0, 49, 64, 81};
    for (int i = 0; i < 5; ++i) {
      p.Y[static_cast<std::size_t>(i)] = y[static_cast<std::size_t>(i)];
      // Sigma holds variances here, equal to the counts. The file carries deviations, so 49 goes
      // out as 7 and comes back as 7 * 7 = 49.
      p.Sigma[static_cast<std::size_t>(i)] = y[static_cast<std::size_t>(i)];  // variances
    }
    // The bare name is resolved in the current directory, and the run then reads that same file as
    // its data.dat, which is why no run.Write comes before the reading.
    pd::Write_Pattern_Instrument("data.dat", p, c.with_sigma);
    // The library reports a failure through this flag and not through a return value, so it is
    // checked before the file is read back.
    ASSERT_FALSE(pd::Pattern_Error) << pd::Pattern_Error_Message;
    ASSERT_EQ(run.Read(1), std::nullopt);
    const auto& q = run.Pattern(1);
    EXPECT_EQ(q.NPTS, 5);
    EXPECT_FLOAT_EQ(q.Thmin, 12.0f);
    EXPECT_FLOAT_EQ(q.Step, 0.25f);
    EXPECT_FLOAT_EQ(q.TSAMP, 1.5f);
    EXPECT_TRUE(Has_Line(run.Listing(), c.caption));
    EXPECT_EQ(run.TXV(1), Range(12.0f, 0.25f, 5));
    // This asks whether the option is set at all, not whether it is true: a case with
    // std::optional(false) would go to the other branch.
    if (!c.with_sigma) {
      EXPECT_FLOAT_EQ(q.Cnorm, c.cnorm);
      // No floor: the count of 0 keeps a variance of 0.
      EXPECT_EQ(run.VAR(1),
                (std::vector<float>{100 * c.cnorm, 0, 49 * c.cnorm, 64 * c.cnorm, 81 * c.cnorm}));
      EXPECT_FLOAT_EQ(od::Reader().Constant_One, c.cnorm);
    } else {
      // The deviations written read back as their squares; the count of 0
      // becomes 1e-4, its deviation 0 a variance of 1.
      EXPECT_EQ(run.Y(1)[1], 1.0e-4f);
      EXPECT_EQ(run.VAR(1)[1], 1.0f);
      EXPECT_FLOAT_EQ(run.VAR(1)[2], 49.0f);
    }
  }
}

TEST(Counter_Formats, General_Format_Point_Count_And_Headings) {
  // NPTS of the parameter line decides; THMAX stays as read.  A "!" line
  // before the third heading line is a heading line.
  const std::string text =
      "title\n! second heading\nthird\n 3 1.0 2.0 0 0 0\n10.0 0.5 99.0\n1 2 3\n";
  Observed_Run run({.patterns = {{.INSTR = 5}}});
  run.Write("data.dat", text);
  ASSERT_EQ(run.Read(1), std::nullopt);
  // The range line alone would give (99 - 10) / 0.5 + 1 = 179 points; the 3 of the parameter line
  // wins, and only three counts are needed.
  EXPECT_EQ(run.Pattern(1).NPTS, 3);
  EXPECT_FLOAT_EQ(run.Pattern(1).Thmax, 99.0f);
  EXPECT_EQ(run.TXV(1), Range(10.0f, 0.5f, 3));
  EXPECT_TRUE(Has_Line(run.Listing(), "   -> ! second heading"));
  // A parameter line of five values is refused.
  Observed_Run five({.patterns = {{.INSTR = 5}}});
  five.Write("data.dat", "a\nb\nc\n 3 1.0 2.0 0 0\n10.0 0.5 99.0\n1 2 3\n");
  const auto stop = five.Read(1);
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->Box_Text, Instr_Error);
}

TEST(Counter_Formats, Summed_Counters_Without_A_Second_Monitor) {
  auto lines = Fixture_Lines("instr6_summed.dat");
  lines[3] = "    2000       0";
  Observed_Run run({.patterns = {{.INSTR = 6}}});
  run.Write("data.dat", Joined(lines));
  ASSERT_EQ(run.Read(1), std::nullopt);
  EXPECT_FLOAT_EQ(run.Pattern(1).Cnorm, 1.0f);
  EXPECT_TRUE(Has_Line(run.Listing(), "   -> Monitors:    2000.   2000."));
  // Half of the 200 in the untouched fixture, because the factor of 2 from the monitors is gone.
  EXPECT_FLOAT_EQ(run.VAR(1)[1], 100.0f);  // 400 counts over 4 counters
  // Without the end mark the file ends before its last record.
  lines.pop_back();
  Observed_Run cut({.patterns = {{.INSTR = 6}}});
  cut.Write("data.dat", Joined(lines));
  const auto stop = cut.Read(1);
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->Box_Text, Instr_Error);
}

TEST(Counter_Formats, Dmc_Needs_Twenty_Points_And_Both_Blocks) {
  struct Case {
    std::string range;
    bool ok;
  };
  // From 5.0 in steps of 0.1, 6.8 is the 19th point and 6.9 the 20th, so the two ranges lie on
  // either side of the limit.
  for (const Case& c : {Case{" 5.0 0.1 6.8", false}, Case{" 5.0 0.1 6.9", true}}) {
    SCOPED_TRACE(c.range);
    auto lines = Fixture_Lines("instr8_dmc.dat");
    lines[2] = c.range;
    Observed_Run run({.patterns = {{.INSTR = 8}}});
    run.Write("data.dat", Joined(lines));
    const auto stop = run.Read(1);
    EXPECT_EQ(!stop, c.ok);
    if (stop) {
      EXPECT_EQ(stop->Box_Text, Instr_Error);
    }
  }
  auto lines = Fixture_Lines("instr8_dmc.dat");
  lines.pop_back();  // half of the deviations
  Observed_Run run({.patterns = {{.INSTR = 8}}});
  run.Write("data.dat", Joined(lines));
  ASSERT_TRUE(run.Read(1));
}

TEST(Counter_Formats, Variable_Time_Normalises_To_The_Mean_Time) {
  const std::string head = "title\n2\n3\n4\n10.0 1.0 12.0\n";
  {
    Observed_Run run({.patterns = {{.INSTR = 11}}});
    Data_Model::Pattern(1).TSAMP = 12.0f;
    run.Write("data.dat", head + "     1       100     2       100     3       300\n");
    ASSERT_EQ(run.Read(1), std::nullopt);
    // The mean of the times 1, 2 and 3 is 2, and each count is multiplied by 2 over its own time:
    // 100 * 2 / 1 = 200, 100 * 2 / 2 = 100 and 300 * 2 / 3 = 200. The variances are the normalised
    // counts.
    EXPECT_EQ(run.Y(1), (std::vector<float>{200, 100, 200}));
    EXPECT_EQ(run.VAR(1), (std::vector<float>{200, 100, 200}));
    EXPECT_FLOAT_EQ(run.Pattern(1).TSAMP, 12.0f);  // no TSAMP in line 1
    EXPECT_EQ(Data_Model::Arrays().BK(1, 1), 0.0f);
  }
  Observed_Run zero({.patterns = {{.INSTR = 11}}});
  zero.Write("data.dat", head + "     1       100     0       100     3       300\n");
  const auto stop = zero.Read(1);
  ASSERT_TRUE(stop);
  // The text names the point and not a line of the file: the time is a divisor, so the second
  // record stops the reading.
  EXPECT_EQ(*stop,
            (od::Data_Stop{{" => Data file: data.dat, point 2: a counting time below 1.0e-6"},
                           std::string(od::Zero_Time_Text)}));
}

TEST(Counter_Formats, Nothing_Is_Written_Past_MaxPOINT) {
  struct Case {
    std::string fixture;
    int instr;
    int max_point;
  };
  // The limit is one below the number of points in each fixture, so that a single row too many
  // must be noticed; INSTR 6 has 3190 points against 3000.
  const Case cases[] = {
      {"instr0_free.dat", 0, 2200},
      {"instr1_qa7.dat", 1, 3000},
      {"instr2_qb3.dat", 2, 399},
      {"instr3_psd.dat", 3, 404},
      {"instr4_bnbl.dat", 4, 2000},
      {"instr-4_scans.dat", -4, 150},
      {"instr5_general.dat", 5, 5},
      {"instr6_summed.dat", 6, 3000},
      {"instr7_triplets.dat", 7, 11},
      {"instr8_dmc.dat", 8, 19},
      {"instr11_variable_time.dat", 11, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    const auto stop =
        Read_Beside_Sentinels(File_Text(Observed_Fixture(c.fixture)), c.instr, ".dat", c.max_point);
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->Box_Text, od::Too_Many_Points_Text);
  }
  // The rows a format fills beyond its points (the last pair of lines of
  // INSTR 4, the data lines of INSTR 3) stay within MaxPOINT when the
  // points fit.
  for (const Case& c : {Case{"instr4_bnbl.dat", 4, 2001}, Case{"instr3_psd.dat", 3, 405}}) {
    // The limit now equals the number of points exactly. The last pair of lines of INSTR 4 would
    // reach row 2010 and the 41 data lines of INSTR 3 row 410, so the values past 2001 and 405
    // have no row and must be left out without a stop.
    SCOPED_TRACE(c.fixture);
    EXPECT_EQ(
        Read_Beside_Sentinels(File_Text(Observed_Fixture(c.fixture)), c.instr, ".dat", c.max_point),
        std::nullopt);
  }
}

}  // namespace
