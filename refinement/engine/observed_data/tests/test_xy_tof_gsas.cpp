// The X-Y-sigma reader (INSTR 10), the multi-bank time-of-flight reader
// (INSTR 14) and the GSAS reader (INSTR 12): fixtures, shared files of
// several banks, multipliers, resampling, binning, the time-of-flight
// range and the stops.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "observed_fixture_cases.h"
#include "reflections_patterns/orbx_powder_data.h"

namespace {

using namespace Observed_Cases;
namespace od = Observed_Data;

// A std::string copy of the text, so that it can fill both the plain string and the optional box
// members of the case tables below. The other stop texts are converted with std::string(...) where
// a table needs them.
const std::string Instr_Error(od::Instr_Error_Text);

// ---- X, Y, sigma ------------------------------------------------------------------

TEST(XY_Sigma, Heading_And_Plain_Fixtures) {
  // Mean over the six points of variance over count. The first gives 100/100 = 1, and the 144 and
  // 169 counts with variance 1 give 1/144 and 1/169. The three counts replaced by 1e-5 add 1000
  // each, not the 100000 that a plain 1/1e-5 would give.
  const float c_heading = (1.0f + 3000.0f + 1.0f / 144.0f + 1.0f / 169.0f) / 6.0f;
  // The expected step is the range over the number of intervals, not a spacing found in the file.
  // Six points from 10.0 to 10.25 give 0.25/5 = 0.05, and three points from 20.0 to 20.3 give
  // 0.3/2 = 0.15.
  const Fixture_Case cases[] = {
      {"instr10_heading.xys",
       10,
       6,
       10.0f,
       0.05f,
       10.25f,
       0,
       c_heading,
       295.5f,
       1,
       {{1, 10.0f, 100, 100},
        {2, 10.05f, 1.0e-5f, 1},  // no count: 1e-5 with variance 1
        {3, 10.1f, 1.0e-5f, 1},   // 10.10 0 0 stays (its x is not 0)
        {4, 10.15f, 144, 1},      // no sigma: variance 1
        {5, 10.2f, 1.0e-5f, 1},   // a negative count
        {6, 10.25f, 169, 1}},     // a sigma whose square is below 1e-5
       {" => Heading of input data file X,Y,sigma", " -> INTER    1.0    1.0 0 0.0",
        " -> Input X-values multiplied internally by       1.0000",
        " -> Input Y & Sigma-values multiplied internally by       1.0000"}},
      {"instr10_plain.xys",
       10,
       3,
       20.0f,
       0.15f,
       20.3f,
       0,
       1.0f,
       4.5f,
       0,
       {{1, 20.0f, 50, 50}, {3, 20.3f, 70, 70}},  // no sigma anywhere: variance = count
       {" -> No recognizable heading in input data file X,Y,sigma",
        "    First 6 lines are considered as COMMENTS (except for TSAMP keyword)",
        " -> COMMENT: Nickel, no heading", " -> COMMENT: six"}},
  };
  for (const Fixture_Case& c : cases) Check_Fixture(c);
}

// The heading word is matched by case, and the INTER factors scale x, and y together with sigma.
// Each table row changes the six leading lines and keeps the same two data lines, so a difference
// in the first point comes from the heading.
TEST(XY_Sigma, Heading_Word_And_Multipliers) {
  struct Case {
    std::string name, text;
    int npts;
    float x1, y1, var1;
    std::vector<std::string> listing;
  };
  const std::string data = "10.0 100.0 10.0\n10.5 200.0 10.0\n";
  const Case cases[] = {
      // The word in lower case: six comment lines, data from line 7.
      {"lower case",
       "xydata\n2\n3\n4\n5\n6\n" + data,
       2,
       10.0f,
       100.0f,
       100.0f,
       {" -> COMMENT: xydata"}},
      {"multipliers",
       "XYDATA\nINTER 2.0 0.5 0 0.0\n3\n4\n5\n6\n" + data,
       2,
       20.0f,
       50.0f,
       25.0f,
       {" -> Input X-values multiplied internally by       2.0000"}},
      {"multipliers of zero or less",
       "XYDATA\nINTER 0.0 -2.0 0 0.0\n3\n4\n5\n6\n" + data,
       2,
       10.0f,
       100.0f,
       100.0f,
       {" -> Input X-values multiplied internally by       1.0000",
        " -> Input Y & Sigma-values multiplied internally by       1.0000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Observed_Run run({.patterns = {{.INSTR = 10}}});
    run.Write("data.dat", c.text);
    // Read returns an empty optional on success and the stop otherwise. ASSERT leaves the whole
    // test body on failure, so the element accesses below don't run on columns that were not
    // filled, and the remaining cases are skipped too.
    ASSERT_EQ(run.Read(1), std::nullopt);
    EXPECT_EQ(run.Pattern(1).NPTS, c.npts);
    EXPECT_FLOAT_EQ(run.TXV(1)[0], c.x1);
    EXPECT_FLOAT_EQ(run.Y(1)[0], c.y1);
    EXPECT_FLOAT_EQ(run.VAR(1)[0], c.var1);
    for (const auto& l : c.listing) EXPECT_TRUE(Has_Line(run.Listing(), l)) << l;
  }
}

// With JCIL set to 1, reading a pattern also writes a DATT line. Its 295.50 is the temperature
// that the heading fixture gives, so the test ties the temperature line of the data file to the
// text that comes out at the far end.
TEST(XY_Sigma, Temp_Line_Gives_Tsamp_And_A_Datt_Line) {
  Observed_Run run({.patterns = {{.INSTR = 10}}, .JCIL = 1});
  run.Copy_In(Observed_Fixture("instr10_heading.xys"), "data.dat");
  ASSERT_EQ(run.Read(1), std::nullopt);
  EXPECT_EQ(od::Reader().DataSetNumber, 1);
  EXPECT_EQ(run.Rpa(), (std::vector<std::string>{"DATT        1   1      295.50"}));
}

TEST(XY_Sigma, Resampling_Onto_A_Constant_Step) {
  // x from 10.00 to 19.98 by 0.02, y = 2x, sigma 0.5.
  std::string text = "XYDATA\nINTER 1.0 1.0 1 0.05\n3\n4\n5\n6\n";
  for (int i = 0; i < 500; ++i) {
    // The abscissa is built from the index rather than by adding 0.02 repeatedly, so rounding does
    // not pile up over 500 points. Both columns are written with the six decimals of
    // std::to_string, which the tolerances further down must absorb.
    const float x = 10.0f + 0.02f * static_cast<float>(i);
    text += std::to_string(x) + " " + std::to_string(2.0f * x) + " 0.5\n";
  }
  Observed_Run run({.patterns = {{.INSTR = 10}}});
  run.Write("data.dat", text);
  ASSERT_EQ(run.Read(1), std::nullopt);
  const auto& p = run.Pattern(1);
  EXPECT_EQ(p.NPTS, 200);  // int(9.98 / 0.05 + 1.05)
  EXPECT_EQ(p.ConstantStep, 1);
  EXPECT_FLOAT_EQ(p.Step, 0.05f);
  // The new grid starts at the first x and has 200 points, so it ends at 10 + 199 * 0.05 = 19.95,
  // short of the last point read at 19.98. The grid does not reach past the data.
  EXPECT_NEAR(p.Thmax, 19.95f, 1e-4);
  // Cnorm is the ratio of the points as read: 0.25 / (2x).
  double ratio = 0.0;
  // Cnorm must be formed before resampling. Taken from the resampled points, whose variances are
  // raised to 1, the ratio would come out about four times larger than this sum with 0.25.
  for (int i = 0; i < 500; ++i) ratio += 0.25 / (2.0 * (10.0 + 0.02 * i));
  EXPECT_NEAR(p.Cnorm, ratio / 500.0, 1e-6);
  const auto y = run.Y(1), var = run.VAR(1);
  for (int i = 0; i < 200; ++i) {
    // The input is a straight line, so interpolation between neighbours has to give back y = 2x at
    // the new abscissas, whichever input points it uses. A curved input would need a wider
    // tolerance.
    EXPECT_NEAR(y[static_cast<std::size_t>(i)], 2.0 * (10.0 + 0.05 * i), 2e-3) << i;
    EXPECT_EQ(var[static_cast<std::size_t>(i)], 1.0f) << i;  // 0.25 raised to 1
  }
  EXPECT_EQ(Data_Model::Arrays().BK(1, 1), 0.0f);
  EXPECT_TRUE(Has_Line(run.Listing(), " -> Internal interpolation for constant STEP =  0.05000"));
}

TEST(XY_Sigma, Resampling_Requests_That_Cannot_Be_Met_Are_Refused) {
  struct Case {
    std::string name, inter;
    int max_point;
    std::string box;
    std::string data = "10.0 1 1\n10.5 2 1\n11.0 3 1\n";
  };
  // The data default spans 10.0 to 11.0, so a step of 0.001 asks for about 1001 points against a
  // limit of 100. The last row replaces the data with points whose first and last x are equal,
  // which gives no spacing to work with.
  const Case cases[] = {
      {"a step of zero", "INTER 1.0 1.0 1 0.0", 100, Instr_Error},
      {"a negative step", "INTER 1.0 1.0 1 -0.1", 100, Instr_Error},
      {"more points than MaxPOINT", "INTER 1.0 1.0 1 0.001", 100,
       std::string(od::Too_Many_Points_Text)},
      // Code 2 without a step takes the spacing of the points, which these
      // do not have.
      {"a constant step from points that do not increase", "INTER 1.0 1.0 2 0.0", 100, Instr_Error,
       "10.0 1 1\n10.5 2 1\n10.0 3 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The helper gets the whole file text, the INSTR number, the file extension and the point
    // limit, and returns the stop as Read does. The small limit is what lets the 0.001 step
    // overflow.
    const auto stop = Read_Beside_Sentinels("XYDATA\n" + c.inter + "\n3\n4\n5\n6\n" + c.data, 10,
                                            ".dat", c.max_point);
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->Box_Text, c.box);
  }
}

TEST(XY_Sigma, Time_Of_Flight_Range_Drops_Points_Outside) {
  struct Case {
    float tof_min, tof_max;
    std::vector<float> x;
  };
  // Both limits are inclusive: 1000 and 20000 stay while 999 and 20001 go. The second row shows
  // that limits of 1 switch the range off, for otherwise no point of the file would lie between
  // them.
  const Case cases[] = {
      {1000.0f, 20000.0f, {1000.0f, 20000.0f}},
      {1.0f, 1.0f, {999.0f, 1000.0f, 20000.0f, 20001.0f}},  // limits of 1 or less: none
  };
  for (const Case& c : cases) {
    Observed_Run run({.patterns = {{.INSTR = 10, .Tof_min = c.tof_min, .Tof_max = c.tof_max}}});
    run.Write("data.dat", "XYDATA\n2\n3\n4\n5\n6\n999 5 1\n1000 5 1\n20000 5 1\n20001 5 1\n");
    ASSERT_EQ(run.Read(1), std::nullopt);
    EXPECT_EQ(run.TXV(1), c.x);
  }
}

TEST(XY_Sigma, Data_Lines_That_Do_Not_Decode_Stop_With_The_Reader_Lines) {
  Observed_Run run({.patterns = {{.INSTR = 10}}});
  run.Write("data.dat", "XYDATA\n2\n3\n4\n5\n6\n10.0 1 1\n! comment\n10.5 x2 1\n");
  const auto stop = run.Read(1);
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->Box_Text, od::Program_Interrupted_Text);
  ASSERT_GE(stop->Screen_Lines.size(), 2u);
  EXPECT_EQ(stop->Screen_Lines.front(), " Error reading a profile DATA file:");
  // The line number counts every line of the file, the six heading lines and the skipped comment
  // included: the first data line is 7, the comment 8 and the faulty value 9. A counter of data
  // lines alone would name the wrong place.
  EXPECT_EQ(stop->Screen_Lines.back(), " => Please check your input file at line:      9 !");
}

TEST(XY_Sigma, Files_Of_The_Library_Writer_Read_Back) {
  namespace pd = ORBX_Powder_Data;
  // The two passes take different paths through the reader. The even spacing goes through the
  // resampling, while the uneven one, with gaps of 0.5, 1 and 1.5, must come back with its points
  // as they are.
  for (bool constant : {false, true}) {
    SCOPED_TRACE(constant);
    pd::Diffraction_Pattern p;
    pd::Allocate_Pattern_Arrays(p, 4);
    p.Title = "from the library";
    p.Scat_Var = "2theta";
    p.Constant_Step = constant;
    const std::vector<float> x =
        constant ? std::vector<float>{10, 10.5, 11, 11.5} : std::vector<float>{10, 10.5, 11.5, 13};
    for (std::size_t i = 0; i < 4; ++i) {
      p.X[i] = x[i];
      p.Y[i] = 100.0f * static_cast<float>(i + 1);
      p.Sigma[i] = 4.0f * static_cast<float>(i + 1);  // variances
    }
    p.TSample = 295.5f;
    Observed_Run run({.patterns = {{.INSTR = 10}}});
    // The writer gets the same bare file name that the run reads, so both have to resolve it to
    // one directory. The library reports failure through its own flag and not a return value,
    // hence the check before reading.
    pd::Write_Pattern_XYSigma("data.dat", p);
    ASSERT_FALSE(pd::Pattern_Error);
    ASSERT_EQ(run.Read(1), std::nullopt);
    const auto& q = run.Pattern(1);
    EXPECT_EQ(q.ConstantStep, constant ? 1 : 0);
    EXPECT_FLOAT_EQ(q.TSAMP, 295.5f);
    ASSERT_EQ(q.NPTS, 4);
    EXPECT_EQ(run.TXV(1), x);
    if (constant) {
      // Code 2 without a step: the step of the points, on which the
      // resampling keeps them.
      EXPECT_FLOAT_EQ(q.Step, 0.5f);
      for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(run.Y(1)[i], p.Y[i], 1e-3);
    } else {
      EXPECT_EQ(run.Y(1), (std::vector<float>{100, 200, 300, 400}));
      // The reader squares the third column, so getting back the variances 4, 8, 12 and 16 shows
      // that the writer put out their square roots. The tolerance covers the rounding of those
      // roots in the file.
      for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(run.VAR(1)[i], p.Sigma[i], 1e-4);
      // For uneven points the step is the mean spacing, (13 - 10) / 3 = 1, although just one of
      // the three gaps has that size.
      EXPECT_FLOAT_EQ(q.Step, 1.0f);
    }
  }
}

// ---- multi-bank time of flight --------------------------------------------------------

TEST(Multi_Bank, Two_Banks_Of_One_File) {
  // Both patterns use the same data file, the second with INSTR -14. The reads must run in pattern
  // order, since the second goes on to the bank after the one the first has taken.
  Observed_Run run(
      {.patterns = {{.INSTR = 14, .data_ext = ".his"}, {.INSTR = -14, .data_ext = ".his"}}});
  run.Copy_In(Observed_Fixture("instr14_banks.his"), "data.his");
  ASSERT_EQ(run.Read(1), std::nullopt);
  ASSERT_EQ(run.Read(2), std::nullopt);
  const auto& b1 = run.Pattern(1);
  EXPECT_EQ(b1.NPTS, 4);
  EXPECT_EQ(b1.ConstantStep, 0);
  EXPECT_FLOAT_EQ(b1.Thmin, 1000.0f);
  EXPECT_FLOAT_EQ(b1.Thmax, 1040.0f);
  EXPECT_FLOAT_EQ(b1.Step, 40.0f / 3.0f);
  EXPECT_FLOAT_EQ(b1.TSAMP, 310.0f);  // the title's, then TSAMP's, then TEMP2's
  EXPECT_EQ(b1.NUMOR, 12345);
  EXPECT_EQ(run.Y(1), (std::vector<float>{100, 200, 1.0e-5f, 300}));
  EXPECT_EQ(run.VAR(1), (std::vector<float>{25, 1000, 1000, 900}));
  // The expected weights follow count over variance with a minimum of 1: 100/25 = 4 for the first
  // point, while 200/1000, 1e-5/1000 and 300/900 fall below 1 and give 1.
  EXPECT_EQ(run.IWW(1), (std::vector<int>{4, 1, 1, 1}));
  const auto& b2 = run.Pattern(2);
  EXPECT_EQ(b2.NPTS, 3);  // the line of zeros ends the bank
  EXPECT_FLOAT_EQ(b2.Step, 15.0f);
  EXPECT_EQ(run.Y(2), (std::vector<float>{500, 600, 700}));  // fac_y 1000 kept
  const auto listing = run.Listing();
  for (const char* l :
       {" -> Format ISIS multi-bank", " -> Title: HRPD nickel at T=300.5K",
        " -> Temperature read in Kelvin:  300.50", " -> COMMENT: Instrument: HRPD",
        "    Sum of variances:   0.132500E+04", "    Maximum R-expected:       8.6066",
        "    Maximum R-expected:      10.0000"})
    EXPECT_TRUE(Has_Line(listing, l)) << l;
}

TEST(Multi_Bank, Ralf_Binning_Per_File) {
  // The first pattern reads ralf.dat and the second keeps the default name data.dat. Two separate
  // files are needed to see that the binning mode, which lives in the shared reader state, is
  // cleared when a new file is started.
  Observed_Run run({.patterns = {{.INSTR = 14, .data_name = "ralf"}, {.INSTR = 14}}});
  run.Copy_In(Observed_Fixture("instr14_ralf.his"), "ralf.dat");
  run.Write("data.dat", "plain\nBANK 1 3\n1000 40 4\n1002 80 8\n1006 90 9\n");
  ASSERT_EQ(run.Read(1), std::nullopt);
  // Points at 1000, 1002 and 1006: divided by 2 and 4, variances by 4 and
  // 16, the last point dropped; fac_y 1 from the heading.
  EXPECT_EQ(run.Pattern(1).NPTS, 2);
  EXPECT_EQ(run.Y(1), (std::vector<float>{20, 20}));
  EXPECT_EQ(run.VAR(1), (std::vector<float>{4, 4}));
  EXPECT_EQ(run.IWW(1), (std::vector<int>{5, 5}));
  EXPECT_FLOAT_EQ(run.Pattern(1).Step, 6.0f);
  EXPECT_FLOAT_EQ(run.Pattern(1).Thmax, 1002.0f);
  EXPECT_TRUE(
      Has_Line(run.Listing(), " => Input Data for RALF binning type are internally modified"));
  // A file of its own starts without the binning of the one before.
  ASSERT_EQ(run.Read(2), std::nullopt);
  EXPECT_FALSE(od::Reader().RalfMode);
  EXPECT_EQ(run.Pattern(2).NPTS, 3);
  // No fac_y stands in this file, so the factor is 1000 again and not the 1 of the file before: 40
  // becomes 40000. All three points stay, because the last one is dropped for RALF binning alone.
  EXPECT_EQ(run.Y(2), (std::vector<float>{40000, 80000, 90000}));
}

TEST(Multi_Bank, Heading_Factor_Zero_Sigmas_Range_And_Errors) {
  struct Case {
    std::string name, text;
    float tof_min = 0, tof_max = 0;
    std::optional<std::string> box;
    std::vector<float> y = {}, var = {};
    std::string listing = "";
  };
  // Without a fac_y line counts and sigmas are multiplied by 1000, so a count of 1 with sigma 1
  // gives 1000 and a variance of 1000 * 1000 = 1e6. The range from 1005 to 1025 keeps 1010 and
  // 1020. A count of -1 becomes 1e-5 and its variance 1000, not 1e6.
  const Case cases[] = {
      {"sigmas all zero",
       "t\nBANK\n1000 1 0\n1010 2 0\n",
       0,
       0,
       std::nullopt,
       {1000, 2000},
       {1000, 2000},
       "    Warning! Problem reading variances! => Variance assumed to be equal to Intensity"},
      {"time-of-flight range",
       "t\nBANK\n1000 1 1\n1010 2 1\n1020 3 1\n1030 4 1\n",
       1005,
       1025,
       std::nullopt,
       {2000, 3000},
       {1.0e6f, 1.0e6f}},
      {"a count below 1e-5",
       "t\nBANK\n1000 -1 1\n1010 2 1\n",
       0,
       0,
       std::nullopt,
       {1.0e-5f, 2000},
       {1000, 1.0e6f}},
      {"no BANK line", "t\nheading\n", 0, 0, Instr_Error},
      {"fac_y unreadable", "t\nfac_y x\nBANK\n1 1 1\n2 2 2\n", 0, 0, Instr_Error},
      {"one point", "t\nBANK\n1000 1 1\n", 0, 0, Instr_Error},
      {"a line the format reader rejects", "t\nBANK\n1000 1 1\n10x0 1 1\n", 0, 0,
       std::string(od::Program_Interrupted_Text)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Observed_Run run({.patterns = {{.INSTR = 14, .Tof_min = c.tof_min, .Tof_max = c.tof_max}}});
    run.Write("data.dat", c.text);
    // A row with a box text expects a stop and has no columns to compare, so the loop moves on to
    // the next row. Rows with std::nullopt fall through to the comparisons.
    if (!Read_As_Expected(run, c.box)) continue;
    EXPECT_EQ(run.Y(1), c.y);
    EXPECT_EQ(run.VAR(1), c.var);
    if (!c.listing.empty()) {
      EXPECT_TRUE(Has_Line(run.Listing(), c.listing));
    }
  }
}

TEST(Multi_Bank, A_Heading_Factor_Holds_For_Every_Bank_Of_The_File) {
  Observed_Run run({.patterns = {{.INSTR = 14}, {.INSTR = 14}}});
  run.Write("data.dat", "t\nfac_y 1.0\nBANK 1\n1 5 1\n2 6 1\nBANK 2\n1 7 1\n2 8 1\n");
  // The factor is read once, ahead of bank 1, and has to outlive that read. Were it put back to
  // 1000 between banks, the second pattern would hold 7000 and 8000 instead of 7 and 8.
  ASSERT_EQ(run.Read(1), std::nullopt);
  ASSERT_EQ(run.Read(2), std::nullopt);
  EXPECT_EQ(run.Y(1), (std::vector<float>{5, 6}));
  EXPECT_EQ(run.Y(2), (std::vector<float>{7, 8}));
}

// A bank of more lines than MaxPOINT stops with the point limit (it was
// cut at the limit without a word), writing nothing past MaxPOINT; one of
// MaxPOINT lines is read.
TEST(Multi_Bank, More_Than_MaxPOINT_Lines_Stop_With_The_Point_Limit) {
  std::string text = "t\nBANK\n";
  for (int i = 0; i < 20; ++i) text += std::to_string(1000 + i) + " 1 1\n";
  // Exactly 20 lines under a limit of 20 must pass. The same text is then extended by ten lines
  // and read again, so the two calls differ in length alone and pin the limit from both sides.
  EXPECT_EQ(Read_Beside_Sentinels(text, 14, ".dat", 20), std::nullopt);
  for (int i = 20; i < 30; ++i) text += std::to_string(1000 + i) + " 1 1\n";
  const auto stop = Read_Beside_Sentinels(text, 14, ".dat", 20);
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->Box_Text, od::Too_Many_Points_Text);
}

// A heading that cannot be read stops naming its line and why.
TEST(Multi_Bank, A_Heading_That_Cannot_Be_Read_Says_Why) {
  const struct {
    std::string text, where, why;
  } cases[] = {
      {"", "end of file before any line", " => The file has no title line"},
      {"t\nheading\n", "end of file after line 2", " => The heading ends before a BANK line"},
      {"t\nfac_y x\nBANK\n", "line 2", " => No number follows fac_y"},
      {"t\nRun number : x\nBANK\n", "line 2", " => No run number follows \"Run number :\""},
      {"t\nTEMP2 x\nBANK\n", "line 2", " => No temperature follows TEMP2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Observed_Run run({.patterns = {{.INSTR = 14}}});
    run.Write("data.dat", c.text);
    const auto stop = run.Read(1);
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->Box_Text, Instr_Error);
    EXPECT_EQ(stop->Screen_Lines,
              (std::vector<std::string>{" => Data file: data.dat, " + c.where, c.why}));
  }
}

// The limit is on the points the bank keeps: comment lines and lines
// outside the time-of-flight range are read past without counting.
TEST(Multi_Bank, Lines_The_Bank_Does_Not_Keep_Do_Not_Count_Against_MaxPOINT) {
  const auto points = [](int from, int n) {
    std::string t;
    for (int i = from; i < from + n; ++i) t += std::to_string(i) + " 1 1\n";
    return t;
  };
  // Each text leaves exactly 20 kept points under a limit of 20, so a single skipped line that was
  // counted would cause a stop. The second holds 25 data lines, of which 900 to 904 lie below 950.
  struct Case {
    const char* name;
    std::string text;
    float tof_min = 0;
  } cases[] = {
      {"comments", "t\nBANK\n! c\n# c\n" + points(1000, 10) + "! c\n" + points(1010, 10)},
      {"below the range", "t\nBANK\n" + points(900, 5) + points(1000, 20), 950},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Observed_Run run({.patterns = {{.INSTR = 14, .Tof_min = c.tof_min}}, .max_point = 20});
    run.Write("data.dat", c.text);
    ASSERT_EQ(run.Read(1), std::nullopt);
    EXPECT_EQ(run.Pattern(1).NPTS, 20);
    EXPECT_FLOAT_EQ(run.Pattern(1).Thmin, 1000.0f);
    EXPECT_FLOAT_EQ(run.Pattern(1).Thmax, 1019.0f);
  }
}

// The binning of a file is that of its first bank line: a later bank line
// of the same file neither turns it on nor off.
TEST(Multi_Bank, The_First_Bank_Line_Gives_The_Binning_Of_Every_Bank_Of_The_File) {
  // The factor 1000 applies to both banks. Read without binning, the counts 1, 2 and 3 of bank 2
  // give 1000, 2000 and 3000. Read with RALF binning, the plain bank gives 0.1 * 1000 / 10 = 10
  // and 0.2 * 1000 / 10 = 20, and its last point, having no interval after it, is dropped.
  const std::string plain = "BANK 1\n1000 0.1 0.01\n1010 0.2 0.01\n1020 0.3 0.01\n";
  const std::string ralf = "BANK 2 RALF\n3000 1 0.1\n3010 2 0.1\n3030 3 0.1\n";
  struct Case {
    const char* name;
    std::string text;
    bool ralf;
    std::vector<float> y2;
  } cases[] = {
      {"plain then RALF", "title\n" + plain + ralf, false, {1000, 2000, 3000}},
      {"RALF then plain", "title\n" + ralf + plain, true, {10, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Observed_Run run({.patterns = {{.INSTR = 14}, {.INSTR = 14}}});
    run.Write("data.dat", c.text);
    ASSERT_EQ(run.Read(1), std::nullopt);
    ASSERT_EQ(run.Read(2), std::nullopt);
    EXPECT_EQ(od::Reader().RalfMode, c.ralf);
    EXPECT_EQ(run.Pattern(2).NPTS, static_cast<int>(c.y2.size()));
    const auto y = run.Y(2);
    ASSERT_EQ(y.size(), c.y2.size());
    for (std::size_t i = 0; i < y.size(); ++i) EXPECT_FLOAT_EQ(y[i], c.y2[i]) << i;
  }
}

// ---- GSAS -----------------------------------------------------------------------------

TEST(Gsas, Two_Banks_Of_One_File) {
  // JOBTYP changes for the second pattern alone. With 0 its bank line is in centidegrees, so 2000
  // and 10 become 20.0 and 0.1; with -1 they are times and stay as written. The first pattern must
  // come out the same in both passes.
  for (int jobtyp : {0, -1}) {
    SCOPED_TRACE(jobtyp);
    Observed_Run run({.patterns = {{.INSTR = 12, .data_ext = ".gsa"},
                                   {.INSTR = 12, .JOBTYP = jobtyp, .data_ext = ".gsa"}}});
    run.Copy_In(Observed_Fixture("instr12_banks.gsa"), "data.gsa");
    ASSERT_EQ(run.Read(1), std::nullopt);
    ASSERT_EQ(run.Read(2), std::nullopt);
    // Bank 1, STD at constant wavelength: centidegrees.
    const auto& b1 = run.Pattern(1);
    EXPECT_EQ(b1.NPTS, 20);
    EXPECT_FLOAT_EQ(b1.Thmin, 10.0f);
    EXPECT_FLOAT_EQ(b1.Step, 0.05f);
    EXPECT_FLOAT_EQ(b1.Thmax, 10.95f);
    EXPECT_EQ(b1.ConstantStep, 1);
    EXPECT_EQ(b1.Cnorm, 1.0f);
    const auto y = run.Y(1), var = run.VAR(1);
    const auto iww = run.IWW(1);
    EXPECT_EQ(y[0], 1.0f);  // a count of 0
    EXPECT_EQ(iww[0], 2);
    // The variance is the count over its number of counters. A count of 0 is first raised to 1,
    // and with two counters this gives 1/2 = 0.5, so a channel without counts still has a variance
    // above zero.
    EXPECT_EQ(var[0], 0.5f);
    EXPECT_EQ(iww[1], 1);  // no counters
    EXPECT_EQ(var[1], 50.0f);
    EXPECT_FLOAT_EQ(var[2], 302.0f / 3.0f);
    // Bank 2, ESD: read on after bank 1, its bank line taken directly.
    const auto& b2 = run.Pattern(2);
    EXPECT_EQ(b2.NPTS, 10);
    EXPECT_FLOAT_EQ(b2.Thmin, jobtyp >= 0 ? 20.0f : 2000.0f);
    EXPECT_FLOAT_EQ(b2.Step, jobtyp >= 0 ? 0.1f : 10.0f);
    EXPECT_EQ(run.VAR(2), std::vector<float>(10, 400.0f));
    double ratio = 0.0;
    // The ESD bank holds counts 400, 410, ... 490 with a variance of 400 each. Cnorm is the mean
    // of the ten ratios, not the ratio of the sums.
    for (int i = 0; i < 10; ++i) ratio += 400.0 / (400.0 + 10.0 * i);
    EXPECT_NEAR(b2.Cnorm, ratio / 10.0, 1e-6);
    const auto listing = run.Listing();
    for (const char* l :
         {" => Heading of GSAS file:", "    GSAS two banks",
          " => Number of items read in BANK line:  9", " -> IBANK,NCHAN,NREC:     1   20    2",
          " -> BINTYP          : CONST",
          " -> COEFFS          :       1000.000         5.000         0.000         0.000",
          " -> DATTYP          : STD", " -> DATTYP          : ESD"})
      EXPECT_TRUE(Has_Line(listing, l)) << l;
  }
}

TEST(Gsas, Ralf_Time_Of_Flight_And_Its_Range) {
  struct Case {
    float tof_min, tof_max;
    std::vector<float> x;
    float thmin, thmax;
  };
  // Times 32000 + 64 i (i + 1) over 32: 1000, 1004, 1012, ... 1112; the
  // last point has no interval and is dropped.
  const Case cases[] = {
      {0.0f, 0.0f, {1000, 1004, 1012, 1024, 1040, 1060, 1084}, 1000.0f, 1084.0f},
      {1010.0f, 1070.0f, {1012, 1024, 1040, 1060}, 1012.0f, 1060.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tof_min);
    Observed_Run run(
        {.patterns = {{.INSTR = 12, .JOBTYP = -1, .Tof_min = c.tof_min, .Tof_max = c.tof_max}}});
    run.Copy_In(Observed_Fixture("instr12_ralf.gsa"), "data.dat");
    ASSERT_EQ(run.Read(1), std::nullopt);
    const auto& p = run.Pattern(1);
    EXPECT_EQ(p.ConstantStep, 0);
    EXPECT_EQ(run.TXV(1), c.x);
    EXPECT_FLOAT_EQ(p.Thmin, c.thmin);
    EXPECT_FLOAT_EQ(p.Thmax, c.thmax);
    EXPECT_FLOAT_EQ(p.Step, 2.0f);  // 64 / 32
  }
  Observed_Run run({.patterns = {{.INSTR = 12, .JOBTYP = -1}}});
  run.Copy_In(Observed_Fixture("instr12_ralf.gsa"), "data.dat");
  ASSERT_EQ(run.Read(1), std::nullopt);
  // Counts 10 + i over intervals 4 (i + 1) microseconds, times 1000.
  const auto y = run.Y(1), var = run.VAR(1);
  double ratio = 0.0;
  for (int i = 0; i < 7; ++i) {
    // The gap from point i to the next is 2 (i + 1)(i + 2) - 2 i (i + 1) = 4 (i + 1). For i = 0 a
    // count of 10 becomes 1000 * 10 / 4 = 2500, and a sigma of 1 becomes 250, a variance of 62500.
    const double d = 4.0 * (i + 1), yi = 1000.0 * (10 + i) / d, si = 1000.0 / d;
    EXPECT_NEAR(y[static_cast<std::size_t>(i)], yi, 1e-3);
    EXPECT_NEAR(var[static_cast<std::size_t>(i)], si * si, 1e-2);
    ratio += si * si / yi;
  }
  EXPECT_NEAR(run.Pattern(1).Cnorm, ratio / 7.0, 1e-5);
  EXPECT_TRUE(Has_Line(run.Listing(), "                FMT = 4(F8.0,F7.4,F5.4)"));
}

TEST(Gsas, Bank_Lines_Kinds_And_Binnings) {
  struct Case {
    std::string name, text;
    std::optional<std::string> box;
    int npts = 0;
    std::vector<float> y = {};
  };
  // Builds n lines without the word BANK, so the bank line that follows is line n + 1. Six of them
  // put it on the seventh line, the last one searched, and seven put it just out of reach.
  auto heading = [](int n) {
    std::string t;
    for (int i = 0; i < n; ++i) t += "heading " + std::to_string(i) + "\n";
    return t;
  };
  const std::string not_found = " => Error in the input GSAS-file: BANK not found!";
  // A RALF bank of one point is refused because that point has no interval and would leave
  // nothing. The short STD block keeps its declared four channels, and the two that the file does
  // not fill read as 1, as a count of 0 does. ALT data of CONST binning keep both points and are
  // not divided by an interval.
  const Case cases[] = {
      {"BANK on the seventh line",
       heading(6) + "BANK 1 2 1 CONST 100 10 0 0 STD\n 1   100 1   200\n",
       std::nullopt,
       2,
       {100, 200}},
      {"no BANK in seven lines", heading(7) + "BANK 1 2 1 CONST 100 10 0 0 STD\n", not_found},
      {"bank in lower case", "bank 1 2 1 CONST 100 10 0 0 STD\n", not_found},
      {"eight items: STD",
       "t\nBANK 1 2 1 CONST 100 10 0 0\n 1   100 1   200\n",
       std::nullopt,
       2,
       {100, 200}},
      {"STD of RALF binning", "t\nBANK 1 2 1 RALF 100 10 0 0 STD\n",
       " => Only BINTYP=CONST is allowed for standard data"},
      {"ESD of RALF binning", "t\nBANK 1 2 1 RALF 100 10 0 0 ESD\n",
       " => Only BINTYP=CONST is allowed for ESD data"},
      {"ALT of another binning", "t\nBANK 1 2 1 SLOG 100 10 0 0 ALT\n",
       " => Only BINTYP=RALF or CONST is allowed for ALT data"},
      {"another data kind", "t\nBANK 1 2 1 CONST 100 10 0 0 FXYE\n", Instr_Error},
      {"too few items", "t\nBANK 1 2 1 CONST\n", Instr_Error},
      {"an item that does not read", "t\nBANK 1 x 1 CONST 100 10 0 0 STD\n", Instr_Error},
      {"no point", "t\nBANK 1 0 1 CONST 100 10 0 0 STD\n", Instr_Error},
      {"a RALF bank of one point", "t\nBANK 1 1 1 RALF 100 10 0 0 ALT\n", Instr_Error},
      {"a short data block",
       "t\nBANK 1 4 1 CONST 100 10 0 0 STD\n 1   100 1   200\n",
       std::nullopt,
       4,
       {100, 200, 1, 1}},
      {"ALT of CONST binning",
       "t\nBANK 1 2 1 CONST 1000 10 0 0 ALT\n   32000  10.00 1.00   32320  20.00 2.00\n",
       std::nullopt,
       2,
       {10, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Observed_Run run({.patterns = {{.INSTR = 12}}});
    run.Write("data.dat", c.text);
    if (!Read_As_Expected(run, c.box)) continue;
    EXPECT_EQ(run.Pattern(1).NPTS, c.npts);
    EXPECT_EQ(run.Y(1), c.y);
  }
}

TEST(Gsas, Std_Time_Of_Flight_Reads_Counts_Alone) {
  Observed_Run run({.patterns = {{.INSTR = 12, .JOBTYP = -1}}});
  // At time of flight the STD columns are eight characters wide and hold a count alone, without
  // the number of counters ahead of it, so the weights are all 1. The start 1000 and step 5 are
  // not divided by 100, and the count of 0 again reads as 1.
  run.Write("data.dat", "t\nBANK 1 3 1 CONST 1000 5 0 0 STD\n     100     200       0\n");
  ASSERT_EQ(run.Read(1), std::nullopt);
  EXPECT_FLOAT_EQ(run.Pattern(1).Thmin, 1000.0f);
  EXPECT_FLOAT_EQ(run.Pattern(1).Step, 5.0f);
  EXPECT_EQ(run.Y(1), (std::vector<float>{100, 200, 1}));
  EXPECT_EQ(run.IWW(1), (std::vector<int>{1, 1, 1}));
}

TEST(Gsas, More_Channels_Than_MaxPOINT_Are_Refused) {
  const auto stop =
      Read_Beside_Sentinels(File_Text(Observed_Fixture("instr12_banks.gsa")), 12, ".gsa", 19);
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->Box_Text, od::Too_Many_Points_Text);
}

}  // namespace
