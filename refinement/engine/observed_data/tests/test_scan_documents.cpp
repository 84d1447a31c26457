// The readers of the diffractometer scan documents: Socabim UXD (INSTR 9)
// and the PANalytical and Xcelerator files of INSTR 13 (".jcp", ".udf",
// ".csv", ".xrdml"), chosen by the extension.  The vendor fixtures are
// compared with the columns xyconv read from them
// (tools/observed_data/make_observed_xyconv_columns.sh).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "observed_fixture_cases.h"
#include "text_math/format_io.h"

namespace {

using namespace Observed_Cases;
namespace od = Observed_Data;

// Held as std::string because the case tables below place these texts in string members, the
// optional box text of a case and the box text of an expected Data_Stop.
const std::string Uxd_Error(od::Uxd_Error_Text);
const std::string Interrupted(od::Program_Interrupted_Text);

// The x and y columns that xyconv wrote for a fixture.
std::vector<std::pair<float, float>> Xyconv_Columns(const std::string& fixture) {
  // Rows keep the order of the file. A row that does not read is dropped without a message, so a
  // damaged reference file shows up only through the checks of the caller: an empty result or a
  // row count that differs from NPTS.
  std::vector<std::pair<float, float>> columns;
  for (const std::string& line :
       Engine_Test::Read_Lines(Observed_Fixture("xyconv/" + fixture + ".xy"))) {
    float x = 0.0f, y = 0.0f;
    // Read_List gives 0 when both numbers were read. Empty lines and '#' lines are sorted out
    // before it is called, so a heading that happens to hold numbers cannot become a data row.
    if (line.empty() || line[0] == '#' || Format_IO::Read_List(line, x, y) != 0) continue;
    columns.emplace_back(x, y);
  }
  return columns;
}

// Each fixture is read through the engine and held point by point against its reference columns,
// so angles and counts are checked over the whole scan and not just at a few chosen points.
TEST(Scan_Documents, Vendor_Fixtures_Agree_With_Xyconv) {
  struct Case {
    std::string fixture;
    int instr;
    // For instr9_theta_cps.uxd the next test expects a first intensity of 20. The reference column
    // must therefore hold 10 there, and 2.0 * 10 = 20. A factor of 1 means the engine takes the
    // value as it stands.
    float y_factor;  // the engine's rule on top of the values xyconv reports
  };
  const Case cases[] = {
      {"instr9_counts.uxd", 9, 1.0f},
      {"instr9_theta_cps.uxd", 9, 2.0f},  // counts per second times the step time
      {"instr13_scan.csv", 13, 1.0f},
      {"instr13_scan.udf", 13, 1.0f},
      {"instr13_scan.xrdml", 13, 1.0f},
      {"instr8_dmc.dat", 8, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    const auto columns = Xyconv_Columns(c.fixture);
    // An empty reference would leave the comparison loop with nothing to check, so a fixture whose
    // columns are missing has to fail here.
    ASSERT_FALSE(columns.empty());
    const std::string ext = Extension_Of(c.fixture);
    // The same extension goes into the pattern and into the name of the copied file. For INSTR 13
    // it also selects the reader, so the two must not drift apart.
    Observed_Run run({.patterns = {{.INSTR = c.instr, .data_ext = ext}}});
    run.Copy_In(Observed_Fixture(c.fixture), "data" + ext);
    ASSERT_EQ(run.Read(1), std::nullopt);
    // Has to be an ASSERT: the loop below runs over the reference rows and uses the same index for
    // x and y.
    ASSERT_EQ(run.Pattern(1).NPTS, static_cast<int>(columns.size()));
    const auto x = run.TXV(1), y = run.Y(1);
    for (std::size_t i = 0; i < columns.size(); ++i) {
      // Angles get an absolute tolerance, far below the steps of these scans, because start plus
      // multiples of the step need not round like the printed reference. Intensities must agree to
      // within float rounding.
      EXPECT_NEAR(x[i], columns[i].first, 1e-4) << i;
      EXPECT_FLOAT_EQ(y[i], c.y_factor * columns[i].second) << i;
    }
  }
}

TEST(Scan_Documents, Fixtures_Give_Their_Headings_Variances_And_Listing) {
  std::vector<Point> udf, csv;
  // The UDF fixture is a straight ramp, so all 13 points can be generated. Point i has the angle
  // 10 + 0.02 * (i - 1) and the count 200 + 11 * (i - 1), which gives 200 at 10.00 and 332 at
  // 10.24. No count is 0, so each variance equals its count.
  for (int i = 1; i <= 13; ++i) {
    const float y = static_cast<float>(200 + 11 * (i - 1));
    udf.push_back({i, 10.0f + 0.02f * static_cast<float>(i - 1), y, y});
  }
  // The number of points, first angle, step and last angle of a case depend on each other: last =
  // first + (points - 1) * step. For the XRDML fixture that is 5 + 4000 * 0.02 = 85. Change them
  // together when a fixture changes. The points listed are a selection, numbered from 1, each with
  // angle, intensity and variance.
  const Fixture_Case cases[] = {
      {"instr9_counts.uxd",
       9,
       25,
       10.0f,
       0.02f,
       10.48f,
       1,
       1.0f,
       0.0f,
       0,
       {{1, 10.0f, 100, 100}, {25, 10.48f, 172, 172}},
       {" => Reading intensity in a UXD file, the heading of the file is written below:",
        "    _START = 10.0", "    _COUNTS"}},
      {"instr9_theta_cps.uxd",
       9,
       8,
       20.0f,
       0.05f,
       20.35f,
       1,
       1.0f,
       295.5f,
       0,
       {{1, 20.0f, 20, 20}, {8, 20.35f, 34, 34}}},
      {"instr13_scan.jcp",
       13,
       10,
       10.0f,
       0.02f,
       10.18f,
       0,
       1.0f,
       0.0f,
       0,
       {{1, 10.0f, 100, 100},
        {2, 10.02f, 0, 1},  // a count of 0: variance 1, the count kept
        {5, 10.08f, 140, 140},
        {6, 10.1f, 12.345f, 12.345f},  // 12345 without a point: 3 implied decimals
        {10, 10.18f, 190, 190}},
       {"      Data from PANalytical formats", "      Extension:  .jcp",
        " => Reading a profile DATA file in format: PANalytical-JCP", " -> Title:  Corundum JCAMP",
        " -> K-Alpha1 wavelength:    1.54056", " -> Initial angle:   10.00000",
        " -> Final   angle:   10.18000", " -> Scan step size:   0.020000",
        " -> No. of points:    10"}},
      {"instr13_scan.udf",
       13,
       13,
       10.0f,
       0.02f,
       10.24f,
       1,
       1.0f,
       0.0f,
       0,
       udf,
       {" => Reading a profile DATA file in format: PANalytical-UDF",
        " -> Sample Identification: Corundum UDF ,/", " -> K-Alpha1 wavelength:    1.54056",
        " -> Ratio K-Alpha2/K-Alpha1:    0.50000", " -> Data angle range:   10.00000  10.24000",
        " -> Scan step size:   0.020000", " -> No. of points:    13"}},
      {"instr13_scan.csv",
       13,
       12,
       10.0f,
       0.02f,
       10.22f,
       0,
       1.0f,
       0.0f,
       0,
       {{1, 10.0f, 100, 100}, {6, 10.1f, 0, 1}, {12, 10.22f, 187, 187}},
       {" => Reading a profile DATA file in format: Philips_Xcelerator (csv)",
        " -> Title of data file: ,Corundum standard", " -> Data angle range:   10.00000  10.22000",
        " -> No. of points:    12"}},
      {"instr13_scan.xrdml",
       13,
       4001,
       5.0f,
       0.02f,
       85.0f,
       1,
       1.0f,
       0.0f,
       0,
       {{1, 5.0f, 0, 1}, {2, 5.02f, 112, 112}, {4001, 85.0f, 136, 136}},
       {"      Extension:  .xrdml"}},
  };
  for (const Fixture_Case& c : cases) Check_Fixture(c);
}

// Each case is a small UXD text that differs in one feature, so a failure points to one rule of
// the reader: which keywords open a data block, how fields are separated, what ends a block and
// which headings are refused.
TEST(Scan_Documents, Uxd_Blocks_Separators_And_Heading_Values) {
  struct Case {
    std::string name, text;
    // Empty when the text must read, otherwise the box text of the expected stop. Cases with a box
    // text leave the members below at their defaults, because these are not compared after a stop.
    std::optional<std::string> box;
    std::vector<float> y = {};
    float thmin = 0, step = 0, tsamp = 0;
  };
  // Start 5.0 and step 0.5 are exact in binary, so the expected angles 5, 5.5, 6 and so on carry
  // no rounding of their own.
  const std::string head = "_START=5.0\n_STEPSIZE=0.5\n";
  // Some results are easy to misread. Under _CPS the values stay 1.5 and 2.5 although _STEPTIME=3
  // is given. With a tab in the line the comma no longer separates: "1,5", "2", "3" give 1, 2, 3
  // and the 5 is lost. With an empty _STEPSIZE the expected step of 0.02 comes from nowhere in the
  // text; it is the value that stands when the heading supplies none.
  const Case cases[] = {
      {"counts per second kept",
       head + "_STEPTIME=3\n_CPS\n1.5 2.5\n",
       std::nullopt,
       {1.5f, 2.5f},
       5,
       0.5f},
      {"2theta column and counts",
       head + "_2THETACOUNTS\n50.0 7\n50.5 8\n",
       std::nullopt,
       {7, 8},
       5,
       0.5f},
      {"2theta counts per second without a step time",
       head + "_2THETACPS\n50 7\n",
       std::nullopt,
       {7},
       5,
       0.5f},
      {"semicolons, the line after '=' skipped",
       head + "_COUNTS=\nskipped\n1;2;3\n4;5;6\n",
       std::nullopt,
       {1, 2, 3, 4, 5, 6},
       5,
       0.5f},
      {"a tab before commas", head + "_COUNTS\n1,5\t2\t3\n", std::nullopt, {1, 2, 3}, 5, 0.5f},
      // A data line that does not read stops the reading (the pattern
      // would end there); a line of the heading kind ends the block.
      {"a field that does not read", head + "_COUNTS\n1 2 3\n4 x 6\n7\n", Uxd_Error},
      {"a line that is no number", head + "_COUNTS\n1 2 3\nx\n", Uxd_Error},
      {"a heading line ends the block",
       head + "_COUNTS\n1 2 3\n_RANGE 2\n4\n",
       std::nullopt,
       {1, 2, 3},
       5,
       0.5f},
      {"fewer counts than _STEPCOUNT", head + "_STEPCOUNT=4\n_COUNTS\n1 2 3\n", Uxd_Error},
      {"a step of zero", "_START=5.0\n_STEPSIZE=0\n_COUNTS\n1 2\n", Uxd_Error},
      {"a blank line ends a blank-separated block",
       head + "_COUNTS\n1 2\n\n3\n",
       std::nullopt,
       {1, 2},
       5,
       0.5f},
      {"a blank step leaves it",
       "_START=5.0\n_STEPSIZE=\n_COUNTS\n1 2\n",
       std::nullopt,
       {1, 2},
       5,
       0.02f},
      {"TSAMP", "TSAMP 295.5\n" + head + "_COUNTS\n1\n", std::nullopt, {1}, 5, 0.5f, 295.5f},
      {"TSAMP after a comma",
       "TSAMP, 4.5\n" + head + "_COUNTS\n1\n",
       std::nullopt,
       {1},
       5,
       0.5f,
       4.5f},
      {"TSAMP with '='", "TSAMP= 295.5\n" + head + "_COUNTS\n1\n", Uxd_Error},
      {"a value line without '='", "_START 5.0\n_COUNTS\n1\n", Uxd_Error},
      {"a value that does not read", "_START=five\n_COUNTS\n1\n", Uxd_Error},
      {"no data keyword", head, Uxd_Error},
      {"no data line", head + "_COUNTS\n", Uxd_Error},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Observed_Run run({.patterns = {{.INSTR = 9}}});
    run.Write("data.dat", c.text);
    // After an expected stop there is no pattern to compare, so the case ends here.
    if (!Read_As_Expected(run, c.box)) continue;
    EXPECT_EQ(run.Y(1), c.y);
    EXPECT_FLOAT_EQ(run.Pattern(1).Thmin, c.thmin);
    EXPECT_FLOAT_EQ(run.Pattern(1).Step, c.step);
    EXPECT_FLOAT_EQ(run.Pattern(1).TSAMP, c.tsamp);
    // The x values follow from the start and the step, and counts of 0
    // would get the variance 1.
    for (std::size_t i = 0; i < c.y.size(); ++i)
      EXPECT_FLOAT_EQ(run.TXV(1)[i], c.thmin + static_cast<float>(i) * c.step);
  }
}

// The variance is the count itself except for a count of 0, which gets 1 so that a weight formed
// as 1/variance stays finite. Zeros stand at both ends of the line to show that the rule holds for
// the first and the last point.
TEST(Scan_Documents, Uxd_Zero_Counts_Keep_Their_Value_With_Variance_1) {
  Observed_Run run({.patterns = {{.INSTR = 9}}});
  run.Write("data.dat", "_START=5\n_STEPSIZE=1\n_COUNTS\n0 4 0\n");
  ASSERT_EQ(run.Read(1), std::nullopt);
  // The extra parentheses are needed: the preprocessor would take the commas inside the braces as
  // separators of macro arguments.
  EXPECT_EQ(run.Y(1), (std::vector<float>{0, 4, 0}));
  EXPECT_EQ(run.VAR(1), (std::vector<float>{1, 4, 1}));
}

// Only blanks separate words, and a run of them counts once. A tab does not separate, so "1\t2" is
// one word, while a comma between blanks is a word of its own, so "1 , 2" gives 3. An empty or
// blank line gives 1 and not 0, so a caller cannot recognise an empty line by this count.
TEST(Scan_Documents, Count_Line_Words) {
  struct Case {
    std::string line;
    int words;
  };
  const Case cases[] = {{"", 1},     {"   ", 1},   {"12", 1},          {"  1 2  3", 3},
                        {"1\t2", 1}, {"1 , 2", 3}, {"  a b c d e ", 5}};
  for (const Case& c : cases) EXPECT_EQ(od::Count_Line_Words(c.line), c.words) << c.line;
}

// The fixture is edited one line at a time, and the complete stop is compared, including the line
// number in the message. Adding or removing a line in the fixture therefore shifts the indexes and
// the expected numbers together.
TEST(Scan_Documents, Jcp_Data_Blocks_And_Errors) {
  auto lines = Fixture_Lines("instr13_scan.jcp");
  struct Case {
    std::string name;
    std::vector<std::string> lines;
    std::optional<od::Data_Stop> stop;
    // Compared only when the file reads; cases that expect a stop leave it at 0.
    int npts = 0;
  };
  auto with = [&](int index, const std::string& line) {
    auto l = lines;
    l[static_cast<std::size_t>(index)] = line;
    return l;
  };
  auto without_end = lines;
  without_end.pop_back();
  const Case cases[] = {
      // A data block shorter than the header's count (a file cut short) is
      // refused, as is a data line that does not read.
      {"short block", with(8, "## NPOINTS= 12"),
       od::Data_Stop{{" Error reading a profile JCP-DATA file: the header gives 12 points (## "
                      "NPOINTS=), the data lines cover 10",
                      " => Data file: data.jcp, line 12"},
                     Interrupted}},
      {"a data line that does not read", with(10, "   10.000     1OO.000"),
       od::Data_Stop{{" Error reading a profile JCP-DATA file: the data line does not read",
                      " => Data file: data.jcp, line 11"},
                     Interrupted}},
      {"a step of zero", with(7, "## DELTAX= 0"),
       od::Data_Stop{{" Error reading a profile JCP-DATA file: the step (## DELTAX=) is not above "
                      "zero",
                      " => Data file: data.jcp, line 10"},
                     Interrupted}},
      {"a count that leaves one point on the last line", with(8, "## NPOINTS= 6"), std::nullopt, 6},
      {"no END", without_end,
       od::Data_Stop{{" Error reading a profile JCP-DATA file: end of file!",
                      " => Data file: data.jcp, end of file after line 12"},
                     Interrupted}},
      {"no NPOINTS before the data", with(8, "## OTHER= 10"),
       od::Data_Stop{{" => Data file: data.jcp, line 10", " => The data give no point"},
                     std::string(od::Instr_Error_Text)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Observed_Run run({.patterns = {{.INSTR = 13, .data_ext = ".jcp"}}});
    run.Write("data.jcp", Joined(c.lines));
    const auto stop = run.Read(1);
    // The message prints the stop that was actually returned, since a failed comparison of the two
    // optionals alone may not show its text.
    EXPECT_EQ(stop, c.stop) << (stop ? Joined(stop->Screen_Lines) + stop->Box_Text : std::string("no stop"));
    if (!stop) {
      EXPECT_EQ(run.Pattern(1).NPTS, c.npts);
    }
  }
}

// The UDF heading gives no number of points; it follows from the range and the step, and the
// counts then run over lines of eight. Both expected numbers leave five counts on the last line,
// so a partly filled line is covered.
TEST(Scan_Documents, Udf_Counts_Lines_And_Point_Counts) {
  struct Case {
    std::string range_line, step_line;
    int npts;
  };
  // The number of points is (last - first) / step + 1.2, cut to an integer. The first case gives
  // 20 + 1.2 = 21.2, so 21. The second gives 499.9 + 1.2 = 501.1, so 501, where adding only 1
  // would give 500.
  const Case cases[] = {
      {"DataAngleRange,10.0000,10.4000,/", "ScanStepSize,0.020,/", 21},   // 8 + 8 + 5
      {"DataAngleRange,10.0000,19.9980,/", "ScanStepSize,0.020,/", 501},  // 499.9 + 1.2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.npts);
    std::string text = c.range_line + "\n" + c.step_line + "\nRawScan\n";
    // Counts are eight columns wide and rise by one from 100. A line ends after the eighth count,
    // any other count is followed by a comma, so the closing "/" directly follows the comma of the
    // last count.
    for (int i = 0; i < c.npts; ++i)
      text += Format_IO::Write("(i8)", 100 + i) + (i % 8 == 7 ? "\n" : ",");
    text += "/\n";
    Observed_Run run({.patterns = {{.INSTR = 13, .data_ext = ".udf"}}});
    run.Write("data.udf", text);
    ASSERT_EQ(run.Read(1), std::nullopt);
    EXPECT_EQ(run.Pattern(1).NPTS, c.npts);
    // The last count depends on the position, 120 for 21 points and 600 for 501, so a skipped or
    // repeated line of counts shows up here.
    EXPECT_EQ(run.Y(1).back(), static_cast<float>(100 + c.npts - 1));
  }
  struct Failure {
    std::string name, text;
  };
  // The range and step ask for 21 counts. A missing RawScan line and a list that ends after two
  // counts must both run into the end of the file and stop with the same first message.
  for (const Failure& f :
       {Failure{"no RawScan", "DataAngleRange,10.0,10.4,/\nScanStepSize,0.020,/\n"},
        Failure{"counts cut short",
                "DataAngleRange,10.0,10.4,/\nScanStepSize,0.020,/\nRawScan\n"
                "       1,       2\n"}}) {
    SCOPED_TRACE(f.name);
    Observed_Run run({.patterns = {{.INSTR = 13, .data_ext = ".udf"}}});
    run.Write("data.udf", f.text);
    const auto stop = run.Read(1);
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->Screen_Lines.front(), " Error reading a profile UDF-DATA file: end of file!");
    EXPECT_EQ(stop->Box_Text, Interrupted);
  }
}

TEST(Scan_Documents, Csv_Points_Stop_At_A_Line_That_Does_Not_Read) {
  auto lines = Fixture_Lines("instr13_scan.csv");
  {
    // A blank instead of the comma reads in free format.
    auto edited = lines;
    edited[14] = "10.0600 121";
    Observed_Run run({.patterns = {{.INSTR = 13, .data_ext = ".csv"}}});
    run.Write("data.csv", Joined(edited));
    ASSERT_EQ(run.Read(1), std::nullopt);
    EXPECT_EQ(run.Pattern(1).NPTS, 12);
    EXPECT_FLOAT_EQ(run.TXV(1)[3], 10.06f);
    EXPECT_EQ(run.Y(1)[3], 121);
  }
  // A line whose angle or count does not read, and the end of the file
  // before the header's count, stop the reading naming the line (the
  // pattern ended there without a word).
  const std::string unreadable =
      " Error reading a profile CSV-DATA file: the angle or the count of the line does not read";
  struct Case {
    std::string name;
    std::vector<std::string> lines;
    std::vector<std::string> screen;
  };
  auto with = [&](std::size_t index, const std::string& line) {
    auto l = lines;
    l[index] = line;
    return l;
  };
  auto short_file = lines;
  short_file.resize(14);
  const Case cases[] = {
      {"a count that does not read", with(14, "10.0600,x"),
       {unreadable, " => Data file: data.csv, line 15"}},
      {"an angle that does not read", with(14, "ten,121"),
       {unreadable, " => Data file: data.csv, line 15"}},
      {"fewer lines than points", short_file,
       {" Error reading a profile CSV-DATA file: the header gives 12 points (No. of points), the "
        "file 3",
        " => Data file: data.csv, end of file after line 14"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Observed_Run run({.patterns = {{.INSTR = 13, .data_ext = ".csv"}}});
    run.Write("data.csv", Joined(c.lines));
    EXPECT_EQ(run.Read(1), (od::Data_Stop{c.screen, Interrupted}));
  }
  // Cuts the file before its first data line. The reader then reports a plain end of file and not
  // a shortage of points. This changes the shared lines in place, so it has to follow the cases
  // built from them.
  lines.resize(6);
  Observed_Run run({.patterns = {{.INSTR = 13, .data_ext = ".csv"}}});
  run.Write("data.csv", Joined(lines));
  const auto stop = run.Read(1);
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->Screen_Lines.front(), " Error reading a profile CSV-DATA file: end of file!");
}

// The reader looks for positions, start, end and intensities in this order, each on a later line
// than the one before. The texts are put together from these pieces so that a case can leave out
// or spoil a single element.
TEST(Scan_Documents, Xrdml_Elements_In_Turn) {
  const std::string positions = "<positions axis=\"2Theta\" unit=\"deg\">\n";
  const std::string start = "<startPosition>10.0</startPosition>\n";
  const std::string end = "<endPosition>10.4</endPosition>\n";
  const std::string counts = "<intensities unit=\"counts\">  1 2 3 4 5</intensities>\n";
  const std::string head = " Error reading a profile XRDML-DATA file: ";
  struct Case {
    std::string name, text;
    // Unset means that the file must read; only then are npts and step compared.
    std::optional<std::string> message;  // the first screen line of the stop
    int npts = 0;
    float step = 0;
  };
  // The step is not stored in the file but follows from the range and the counts: (10.4 - 10.0) /
  // (5 - 1) = 0.1. With one count there is no interval to divide by, and the step is 0. Taking the
  // last character off the positions line removes its line break, which puts the start element on
  // the same line, where it is not found.
  const Case cases[] = {
      {"all four", positions + start + end + counts, std::nullopt, 5, 0.1f},
      {"one count: no step",
       positions + start + end + "<intensities unit=\"counts\">7</intensities>\n", std::nullopt, 1,
       0.0f},
      {"no positions", start + end + counts, head + "end of file!"},
      {"start on the positions line",
       positions.substr(0, positions.size() - 1) + start + end + counts,
       head + "<startPosition> string not found!"},
      {"no end", positions + start + counts, head + "<endPosition> string not found!"},
      {"no intensities", positions + start + end,
       head + "<intensities unit=\"counts\"> string not found!"},
      {"counts that do not read",
       positions + start + end + "<intensities unit=\"counts\">1 two 3</intensities>\n",
       head + "error reading the intensities"},
      {"a start that does not read",
       positions + "<startPosition>x</startPosition>\n" + end + counts,
       head + "error reading <startPosition>"},
      {"intensities over two lines",
       positions + start + end + "<intensities unit=\"counts\">1 2\n3</intensities>\n",
       head + "the intensities do not end on their line (at most 256000 characters)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Observed_Run run({.patterns = {{.INSTR = 13, .data_ext = ".xrdml"}}});
    run.Write("data.xrdml", c.text);
    const auto stop = run.Read(1);
    if (c.message) {
      ASSERT_TRUE(stop);
      EXPECT_EQ(stop->Screen_Lines.front(), *c.message);
      EXPECT_EQ(stop->Box_Text, Interrupted);
      continue;
    }
    ASSERT_EQ(stop, std::nullopt);
    EXPECT_EQ(run.Pattern(1).NPTS, c.npts);
    // 10.4 has no exact float value, and the subtraction from it carries an error that is large
    // beside the precision of 0.1. An absolute tolerance is used for that reason.
    EXPECT_NEAR(run.Pattern(1).Step, c.step, 1e-6);
  }
}

// Extensions are matched against particular spellings and not without regard to case: .xrdML is
// read but .xRDML is not, .Jcp is read but .jCP is not. Folding the case in the reader would
// change which files are accepted and break these cases. The content is the same valid fixture
// each time, so only the extension decides.
TEST(Scan_Documents, Readers_By_The_Extension) {
  struct Case {
    std::string ext;
    bool read;
  };
  const std::string xrdml = File_Text(Observed_Fixture("instr13_scan.xrdml"));
  const std::string jcp = File_Text(Observed_Fixture("instr13_scan.jcp"));
  const Case cases[] = {{".XRDml", true}, {".xrdML", true}, {".xRDML", false}, {".XML", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ext);
    Observed_Run run({.patterns = {{.INSTR = 13, .data_ext = c.ext}}});
    run.Write("data" + c.ext, xrdml);
    const auto stop = run.Read(1);
    EXPECT_EQ(!stop, c.read);
    if (c.read) {
      EXPECT_EQ(run.Pattern(1).NPTS, 4001);
    }
  }
  for (const Case& c : {Case{".Jcp", true}, Case{".JCp", true}, Case{".jCP", false}}) {
    SCOPED_TRACE(c.ext);
    Observed_Run run({.patterns = {{.INSTR = 13, .data_ext = c.ext}}});
    run.Write("data" + c.ext, jcp);
    const auto stop = run.Read(1);
    EXPECT_EQ(!stop, c.read);
    if (stop) {
      // An unknown extension is a wrong choice of instrument format and not a damaged file, so the
      // box text differs from the one for interrupted reading. The last screen line repeats the
      // extension exactly as it was given.
      EXPECT_EQ(stop->Box_Text, od::Instr_Error_Text);
      EXPECT_EQ(stop->Screen_Lines.back(),
                " => The extension '" + c.ext +
                    "' is none of .csv, .udf, .jcp, .xrdml (in the cases the readers take)");
    }
  }
}

// The limit is tested from both sides: one point too many must be refused, and a file that fills
// the rows exactly must still read.
TEST(Scan_Documents, Nothing_Is_Written_Past_MaxPOINT) {
  struct Case {
    std::string fixture;
    int instr;
    int max_point;
    bool refused;
  };
  // Each limit is one below the number of points in its fixture, for example 24 for 25 points and
  // 4000 for 4001, so a check that is off by one lets the file through and fails the test.
  const Case cases[] = {
      {"instr9_counts.uxd", 9, 24, true},     {"instr13_scan.jcp", 13, 9, true},
      {"instr13_scan.udf", 13, 12, true},     {"instr13_scan.csv", 13, 11, true},
      {"instr13_scan.xrdml", 13, 4000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture + " " + std::to_string(c.max_point));
    const auto stop = Read_Beside_Sentinels(File_Text(Observed_Fixture(c.fixture)), c.instr,
                                            Extension_Of(c.fixture), c.max_point);
    ASSERT_EQ(stop.has_value(), c.refused);
    if (stop) {
      EXPECT_EQ(stop->Box_Text, od::Too_Many_Points_Text);
    }
  }
  // A JCP count that fills the rows: the counts of the last line beyond it
  // are dropped.
  auto jcp = Fixture_Lines("instr13_scan.jcp");
  // The fixture holds ten counts, five to a line. With 8 points announced and room for 8, the
  // reader takes three from the second line and must leave the remaining two unstored.
  jcp[8] = "## NPOINTS= 8";
  EXPECT_EQ(Read_Beside_Sentinels(Joined(jcp), 13, ".jcp", 8), std::nullopt);
  // A UXD block longer than its step count: the counts are counted, not
  // stored past MaxPOINT.
  std::string text = "_START=1\n_STEPSIZE=1\n_COUNTS\n";
  // Thirty counts on one line against room for 20. The message below has to name 30, which shows
  // that counting goes on to the end of the block after the rows are full.
  for (int i = 0; i < 30; ++i) text += "5 ";
  const auto stop = Read_Beside_Sentinels(text + "\n", 9, ".uxd", 20);
  ASSERT_TRUE(stop);
  EXPECT_EQ(
      stop->Screen_Lines,
      (std::vector<std::string>{" => Data file: data.uxd, end of file after line 4",
                                " => Program can handle   20 points,    30 points were input"}));
}

}  // namespace
