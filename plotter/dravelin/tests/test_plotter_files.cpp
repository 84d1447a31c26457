// The plotter's own files: the ".dat" and ".xys" exports (against scipy's
// spline, and read back by the library's readers), buffer files, the
// background points and the resolution-file reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include "engine/tests/support/engine_test_support.h"
#include "plotter/dravelin/background_file.h"
#include "plotter/dravelin/buffer_file.h"
#include "plotter/dravelin/pattern_exports.h"
#include "plotter/dravelin/peak_lists.h"
#include "plotter/dravelin/profile_list.h"
#include "plotter/dravelin/resolution_file.h"
#include "plotter/dravelin/tests/dravelin_runs.h"
#include "plotter/dravelin/twoaxis_file.h"
#include "text_math/file_units.h"
#include "text_math/tests/support/text_variants.h"

namespace {

using namespace Dravelin;
namespace pd = ORBX_Powder_Data;
namespace fs = std::filesystem;

// Builds a pattern by hand for the tests below. x must hold at least one value, since front() and
// back() are taken unchecked, and should ascend, since Xmin and Xmax are its ends and not the
// result of a search. The lengths of x and y are not compared, and the y limits are left alone.
Diffraction_Pattern Profile_Of(const std::vector<float>& x, const std::vector<float>& y,
                               const std::string& title = "made up") {
  Diffraction_Pattern p;
  p.Title = title;
  p.Scat_Var = "2theta";
  p.Npts = static_cast<int>(x.size());
  p.X = x;
  p.Y = y;
  p.Alloc_X = p.Alloc_Y = true;
  p.Xmin = x.front();
  p.Xmax = x.back();
  return p;
}

// Reads a table of x and y columns from the test data, one point to a line. Each line must start
// with two numbers, as the extraction is not tested.
Diffraction_Pattern Points_File(const std::string& name) {
  std::vector<float> x, y;
  for (const std::string& l : Engine_Test::Read_Lines(Dravelin_Runs::Data / (name + "_points.txt"))) {
    std::istringstream w(l);
    float a, b;
    w >> a >> b;
    x.push_back(a);
    y.push_back(b);
  }
  return Profile_Of(x, y);
}

// Google Test builds a fresh fixture object for each test, so scratch is new each time. The
// profile list is not part of the object: it is reached through List() and outlives the test.
class Plotter_Files : public ::testing::Test {
 protected:
  Engine_Test::Scratch_Directory scratch;
  // Clears the shared list before the test body, so profiles and file names set by an earlier test
  // cannot show up in what Buffer_Lines or Background_Lines writes.
  void SetUp() override { Reset_All_Profiles(); }
};

TEST_F(Plotter_Files, DatValuesAreScipysSplineOnTheEvenGridWithTheTablesDecimals) {
  // The two tables differ in the decimals their values call for: the first must come out with
  // three, the second with one.
  for (const auto& [name, decimals] : {std::pair{"small", 3}, std::pair{"large", 1}}) {
    SCOPED_TRACE(name);
    const Diffraction_Pattern p = Points_File(name);
    const std::vector<std::string> lines = Dat_Lines(p);
    std::vector<double> want;
    for (const std::string& l : Engine_Test::Read_Lines(Dravelin_Runs::Data / (std::string(name) + "_spline.txt")))
      want.push_back(std::stod(l));
    // One header line, then ten values to a line with the last line possibly short. For 25 values,
    // (25 + 9) / 10 gives 3, so 4 lines are expected.
    ASSERT_EQ(lines.size(), 1 + (want.size() + 9) / 10);
    // The header carries start, step and end in that order, then the title. The step is the range
    // over Npts - 1 intervals, which needs at least two points.
    char head[80];
    std::snprintf(head, sizeof head, " %14.6f %14.6f %14.6f  made up", p.Xmin,
                  (p.Xmax - p.Xmin) / (p.Npts - 1), p.Xmax);
    EXPECT_EQ(lines[0], head);
    std::size_t k = 0;
    // Values fill columns of eight with no separator, so they are cut out by position and not by
    // blanks. k runs on across the lines and ends as the number of values found.
    for (std::size_t r = 1; r < lines.size(); ++r)
      for (std::size_t at = 0; at + 8 <= lines[r].size(); at += 8, ++k) {
        const std::string field = lines[r].substr(at, 8);
        EXPECT_EQ(field.size() - field.find('.') - 1, static_cast<std::size_t>(decimals));
        // The tolerance is one and a half units of the last printed decimal, 0.0015 for three
        // decimals and 0.15 for one. Rounding takes up half a unit of that, and the rest is left
        // for differences in arithmetic.
        EXPECT_NEAR(std::stod(field), want[k], 1.5 * std::pow(10.0, -decimals)) << k;
      }
    // Without this count, values missing at the end of a line would go unnoticed, because the loop
    // compares just the fields it finds.
    EXPECT_EQ(k, want.size());
    // The library's free-format reader reads the file back on the grid.
    ASSERT_TRUE(File_Units::Write_Replacing("back.dat", lines));
    Diffraction_Pattern back;
    pd::Read_Pattern_File("back.dat", back, "FreeFormat");
    ASSERT_FALSE(pd::Pattern_Error) << pd::Pattern_Error_Message;
    ASSERT_EQ(back.Npts, p.Npts);
    // The file holds no x column, so the last position comes from the header. A step rounded to
    // six decimals can be off by 5e-7, which over 100 steps adds up to 5e-5, hence the looser
    // tolerance.
    EXPECT_NEAR(back.X[back.Npts - 1], p.Xmax, 1e-4);
    EXPECT_NEAR(back.Y[3], want[3], 1.5 * std::pow(10.0, -decimals));
  }
}

TEST_F(Plotter_Files, DatDecimalsFollowTheRoundedLargestValue) {
  // The value is rounded to a whole number before the case is chosen: 99.4 becomes 99 and gets
  // four decimals, 99.6 becomes 100 and gets three. This keeps a blank in front of the number in
  // its eight columns, as in " 99.4000" and " 999.400". A value that rounds below zero gets one
  // decimal, while -0.4 rounds to zero and gets four.
  struct Case {
    float largest;
    int decimals;
  } cases[] = {{99.4f, 4}, {99.6f, 3}, {-0.4f, 4}, {-0.6f, 1}, {999.4f, 3}, {999.5f, 2},
               {9999.4f, 2}, {9999.5f, 1}, {0.0f, 4}};
  for (const Case& c : cases) EXPECT_EQ(Dat_Decimals(c.largest), c.decimals) << c.largest;
  // Two points: one line of two values, the step the whole range.
  const std::vector<std::string> two = Dat_Lines(Profile_Of({5.0f, 7.5f}, {1.0f, 2.0f}, "t"));
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0], "       5.000000       2.500000       7.500000  t");
  EXPECT_EQ(two[1], "  1.0000  2.0000");
}

TEST_F(Plotter_Files, XysKeepsTheRangeLessTheLineAndReadsBack) {
  Diffraction_Pattern p = Profile_Of({10, 11, 12, 13}, {100, 200, 400, 900}, "four");
  // Sigma holds variances, not deviations: the 16 and 25 of the two middle points are printed as
  // 4.000 and 5.000.
  p.Sigma = {4, 16, 25, 36};
  p.Alloc_Sigma = true;
  // The range 11 to 12 includes both ends. The last two numbers are the slope and the constant of
  // the line taken off: at 11 the line is 2 * 11 + 1 = 23, so 200 becomes 177, and at 12 it is 25,
  // so 400 becomes 375.
  const std::vector<std::string> lines = Xys_Lines(p, "/w/four.xys", 11.0f, 12.0f, 2.0f, 1.0f);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "XYDATA");
  EXPECT_EQ(lines[1], "TITLE: four");
  EXPECT_EQ(lines[3], "! File name: /w/four.xys");
  EXPECT_EQ(lines[4], "! Scattering variable: 2theta");
  EXPECT_EQ(lines[5], "! 2theta     Intensity");
  EXPECT_EQ(lines[6], "       11.0000         177.000         4.000");
  EXPECT_EQ(lines[7], "       12.0000         375.000         5.000");
  // A range upside down: the header alone.
  EXPECT_EQ(Xys_Lines(p, "x", 12.0f, 11.0f, 0, 0).size(), 6u);
  // Without variances sigma comes from the counts.
  p.Sigma.clear();
  // The array and its flag are changed together, so that the pattern does not claim variances it
  // no longer has.
  p.Alloc_Sigma = false;
  // The range is wider than the data and the line is zero, so the four points come out unchanged.
  // After six header lines the fourth point is at index 9, and its sigma is the root of 900.
  const std::vector<std::string> counts = Xys_Lines(p, "x", 0.0f, 100.0f, 0, 0);
  EXPECT_EQ(counts[9], "       13.0000         900.000        30.000");
  ASSERT_TRUE(File_Units::Write_Replacing("back.xys", counts));
  Diffraction_Pattern back;
  pd::Read_Pattern_File("back.xys", back, "XYSIGMA");
  ASSERT_FALSE(pd::Pattern_Error) << pd::Pattern_Error_Message;
  ASSERT_EQ(back.Npts, 4);
  EXPECT_FLOAT_EQ(back.Y[2], 400.0f);
  // The file holds 30 as the deviation and the reader squares it, so writing and reading bring
  // back a variance of 900.
  EXPECT_NEAR(back.Sigma[3], 900.0f, 1e-2);  // variances again
  // An extension is added just where the file name has none. The ".1" of "run.1" counts as one,
  // but the dot in "./dir" does not, because it belongs to the directory.
  EXPECT_EQ(With_Extension("pattern", ".xys"), "pattern.xys");
  EXPECT_EQ(With_Extension("run.1", ".dat"), "run.1");
  EXPECT_EQ(With_Extension("./dir/pattern", ".dat"), "./dir/pattern.dat");
}

TEST_F(Plotter_Files, BufferHeadersBodyAndTheFirstBlankLine) {
  // The two comments and the COMMENT and TITLE lines make up the four header lines, and the later
  // title replaces the earlier. The blank line ends the reading, so the path after it gives no
  // entry.
  const Buffer_Contents b = Parse_Buffer({"! comment", "  # another", "COMMENT First title",
                                          "TITLE Second title", "/data/a.dat", "b.dat",
                                          "/c.dat", "", "/data/never.dat"},
                                         "/buf");
  EXPECT_EQ(b.title, "Second title");
  EXPECT_EQ(b.header_lines, 4);
  ASSERT_EQ(b.entries.size(), 3u);
  EXPECT_EQ(b.entries[0].path, "/data/a.dat");
  EXPECT_EQ(b.entries[0].directory, "/data");
  // A bare name is completed with the buffer's directory, while the entry's own directory stays
  // empty. "/c.dat", whose one slash is the first character, is treated as a bare name too, so it
  // lands in /buf and not in the root.
  EXPECT_EQ(b.entries[1].path, "/buf/b.dat");
  EXPECT_EQ(b.entries[1].directory, "");
  EXPECT_EQ(b.entries[2].path, "/buf/c.dat");
  // Keywords count in capitals only: "title" is a data file.
  const Buffer_Contents lower = Parse_Buffer({"title mine", "x.dat"}, "/d");
  // The title is tested for presence here. A file with no title keyword has none, which differs
  // from a TITLE keyword with nothing after it.
  EXPECT_FALSE(lower.title);
  EXPECT_EQ(lower.entries.size(), 2u);
  EXPECT_TRUE(Parse_Buffer({"", "a.dat"}, "/d").entries.empty());
  EXPECT_EQ(Parse_Buffer({"TITLE"}, "/d").title, "");
}

TEST_F(Plotter_Files, BufferLinesNameTheDataProfilesOnly) {
  Profile_List& l = List();
  // Slots count from 1, so nperfiles = 3 means slots 1 to 3. The second is of kind PRF and must be
  // left out of the buffer.
  l.nperfiles = 3;
  l.Companions[1].File_Dir = "/d";
  l.Companions[1].File_Name = "a.dat";
  l.Companions[1].File_Kind = "DATA";
  l.Companions[2].File_Name = "r.prf";
  l.Companions[2].File_Kind = "PRF";
  l.Companions[3].File_Name = "bare.dat";
  l.Companions[3].File_Kind = "DATA";
  const std::vector<std::string> lines = Buffer_Lines();
  // Directory and name are joined with a slash even where no directory was set, which gives
  // "/bare.dat". The reader's rule for a single leading slash is what makes that line usable
  // again.
  EXPECT_EQ(lines, (std::vector<std::string>{"/d/a.dat", "/bare.dat"}));
  // What the writer writes, the reader reads: the bare name in the
  // buffer's own directory.
  const Buffer_Contents b = Parse_Buffer(lines, "/buf");
  ASSERT_EQ(b.entries.size(), 2u);
  EXPECT_EQ(b.entries[1].path, "/buf/bare.dat");
}

TEST_F(Plotter_Files, BackgroundPointsInTheOrderTheyWereChosen) {
  Profile_List& l = List();
  l.nperfiles = 1;
  l.Companions[1].File_Dir = "/d";
  l.Companions[1].File_Name = "a.dat";
  l.Profiles[1].Instrument = "0  - FREEFORMAT";
  Background_Table t;
  t.N_Bgr_Points = 2;
  // The positions descend on purpose: the output must keep 30.5 ahead of 12.25 and not sort them.
  // Both columns are 15 wide with five decimals.
  t.Bgr_Pos = {30.5f, 12.25f};
  t.Bgr_Value = {101.0f, 99.5f};
  EXPECT_EQ(Background_Lines(t),
            (std::vector<std::string>{"! Data file : /d/a.dat", "! Format    : 0  - FREEFORMAT",
                                      "! Position      Background_value",
                                      "       30.50000      101.00000",
                                      "       12.25000       99.50000"}));
  // The library's background reader takes the points back (its own
  // straight lines between them).
  t.Bgr_Pos = {12.25f, 30.5f};
  t.Bgr_Value = {99.5f, 101.0f};
  ASSERT_TRUE(File_Units::Write_Replacing("points.bgr", Background_Lines(t)));
  Diffraction_Pattern p = Profile_Of({12.25f, 20.0f, 30.5f}, {1, 1, 1});
  pd::Allocate_Pattern_Arrays(p);
  // X is set again after the arrays are allocated, so the positions are right whatever the
  // allocation did to them.
  p.X = {12.25f, 20.0f, 30.5f};
  pd::Read_Background_File("points.bgr", "INT", p);
  ASSERT_FALSE(pd::Pattern_Error) << pd::Pattern_Error_Message;
  // The first and last positions coincide with the points in the file, so the background there
  // must equal the values given, without depending on how the reader fills in the middle.
  EXPECT_FLOAT_EQ(p.Bgr[0], 99.5f);
  EXPECT_FLOAT_EQ(p.Bgr[2], 101.0f);
}

// A resolution file as users' machines and editors hand it over (CRLF line
// ends, a byte-order mark, trailing blanks, no newline at the end, tabs
// for blanks, indented, comment and blank lines, keywords in any case,
// line ends of a lone CR): the resolution of the plain file.
TEST_F(Plotter_Files, EveryVariantOfAResolutionFileReadsAsThePlainOne) {
  using namespace Text_Variants;
  const std::string plain =
      "Instrument  ireso 6  of the lab\nJOBT XRC\nwave 1.5406 1.5444 0.5\nASYM 0.02 0.03\n"
      "GEOM SYNC 0.25\nPROF 7 0.1 0.2 0.3\nTHRG 10 0.02 120\n1 2 3\n4 5 6\n";
  // The file is written as "v.irf" but asked for as "v", since the reader adds the extension.
  // status starts at 1, so a reader that left it untouched would fail. The lambda returns by
  // value: want is a copy that later reads cannot overwrite.
  const auto read = [](const std::string& text) {
    Engine_Test::Write_Text_File("v.irf", text);
    int status = 1;
    std::string message;
    Read_Irf_File("v", status, message);
    EXPECT_EQ(status, 0) << message;
    return Resolution();
  };
  const Irf_Resolution want = read(plain);
  // Checks that the plain text really filled the record. If it had not, two equally empty records
  // would compare as equal and the variants would prove nothing.
  ASSERT_TRUE(want.Jobt_Given && want.Wave_Given && want.Geom_Given && want.Prof_Given);
  Keyword_File file;
  // Leading tabs and changes of keyword case apply to lines that begin with a letter, so number
  // lines such as "1 2 3" are left out of both.
  file.leading_tab = file.keyword = [](const std::string& l) { return !l.empty() && std::isalpha(l[0]); };
  // Spreads the inserted lines out: for n from 1 to 9, a comment goes in at 4 and 7 and a blank
  // line at 2 and 6, so the two do not meet. The test n > 1 leaves the top of the file, where the
  // title stands, as it is.
  file.comment_after = [](const std::string&, int n) { return n > 1 && n % 3 == 1; };
  file.blank_after = [](const std::string&, int n) { return n > 1 && n % 4 == 2; };
  file.lone_cr_reads = true;
  For_Each_Case(Keyword_File_Cases(file), plain, [&](const Case& c, const std::string& text) {
    Irf_Resolution got = read(text);
    got.Irf_Title = want.Irf_Title;  // the title line as written
    EXPECT_TRUE(got == want && c.reads);
  });
}

TEST_F(Plotter_Files, ResolutionFileKeywordsAndNumberLines) {
  // One file gathers the edge cases: a keyword in small letters, a longer word that begins like
  // WAVE, PROF without its values, number lines of different lengths, and a SIGMA line that ends
  // in text. None of them makes the read fail.
  Engine_Test::Write_Text_File("r.irf",
                               "Instrument  ireso 6  of the lab\n! comment\n\n"
                               "wave 1.5406 1.5444 0.5\nWAVELENGTH 9 9 9\n"
                               "ASYM 0.02 0.03\nD2TOF 7000.5 -1.5\nJOBT XRC NEUT\n"
                               "GEOM SYNC 0.25\nPROF 7\n1 2 3\n4 5\n1 2 3 4 5 6\n12\n"
                               "THRG 10 0.02 120\nTOFRG 1000 2 9000\nSIGMA 1 2 abc\n");
  int status = 1;
  std::string message;
  Read_Irf_File("r", status, message);
  ASSERT_EQ(status, 0);
  const Irf_Resolution& r = Resolution();
  EXPECT_EQ(r.Ireso, 6);
  EXPECT_TRUE(r.Wave_Given);
  // Still the value of the "wave" line: "WAVELENGTH 9 9 9" comes later and must not be taken for
  // the same keyword.
  EXPECT_FLOAT_EQ(r.Wave[1], 1.5444f);
  EXPECT_TRUE(r.Asym_Given);
  EXPECT_FLOAT_EQ(r.Asym[1], 0.03f);
  EXPECT_TRUE(r.D2tof_Given);
  EXPECT_FLOAT_EQ(r.D2tof[1], -1.5f);  // two values with ireso 6
  EXPECT_EQ(r.Job_Code, 3);            // the second word wins
  EXPECT_EQ(r.Geom_Code, 3);
  EXPECT_FLOAT_EQ(r.Geom_Param, 0.25f);
  EXPECT_EQ(r.Prof_Function, 7);
  // "PROF 7" sets the function number, but without further values the flag stays false.
  EXPECT_FALSE(r.Prof_Given);
  // Number lines are told apart by how many values they hold. "1 2 3" counts as a table row, "4 5"
  // does not, six values go to Six_Values and a single 12 to Irf_Integer.
  EXPECT_EQ(r.Irf_Table_Rows, 1);
  EXPECT_TRUE(r.Six_Values_Given);
  EXPECT_FLOAT_EQ(r.Six_Values[0][5], 6.0f);
  EXPECT_EQ(r.Irf_Integer, 12);
  EXPECT_TRUE(r.Thrg_Given && r.Tofrg_Given);
  // THRG and TOFRG both stand in the file; the upper limit found here is the 9000 of TOFRG, the
  // later of the two, and not the 120 of THRG.
  EXPECT_FLOAT_EQ(r.X_Range[2], 9000.0f);
  EXPECT_FALSE(r.Sigma_Given);
  Engine_Test::Write_Text_File("t.irf", "title only\n");
  Read_Irf_File("t", status, message);
  EXPECT_EQ(status, 0);
  // The previous read had set this flag, so a false here shows that a new file does not inherit
  // the wavelength of the one before.
  EXPECT_FALSE(Resolution().Wave_Given);
  Read_Irf_File("missing", status, message);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(message, "Error when openning the IRF File: missing.irf");
  // A file that exists but has no title line gives a message of its own, different from that for a
  // file that cannot be opened. Both name the file with its extension.
  Engine_Test::Write_Text_File("e.irf", "");
  Read_Irf_File("e", status, message);
  EXPECT_EQ(message, "Error reading IRF File: e.irf");
}

TEST_F(Plotter_Files, ProfileRecordsCopySortAndResize) {
  Profile_List& l = List();
  l.nperfiles = 3;
  std::vector<float> keys = {2, 1, 2};
  for (int k = 1; k <= 3; ++k) l.Companions[k].File_Name = "p" + std::to_string(k);
  // Mode 1 sorts ascending and keeps equal keys in their order: p2 with key 1 moves to the front,
  // and p1 stays ahead of p3 although both have key 2. The keys are rearranged along with the
  // profiles, so the next call can use them as they are.
  Sort_Profiles_By_Key(1, keys);
  EXPECT_EQ(l.Companions[1].File_Name, "p2");
  EXPECT_EQ(l.Companions[2].File_Name, "p1");
  EXPECT_EQ(l.Companions[3].File_Name, "p3");
  EXPECT_EQ(keys, (std::vector<float>{1, 2, 2}));
  // Mode 2 sorts descending, which sends p2 with key 1 to the end; p1, the first of the two with
  // key 2, leads.
  Sort_Profiles_By_Key(2, keys);
  EXPECT_EQ(l.Companions[1].File_Name, "p1");
  EXPECT_EQ(l.Companions[3].File_Name, "p2");
  Sort_Profiles_By_Key(3, keys);
  EXPECT_EQ(l.Companions[1].File_Name, "p1");
  Diffraction_Pattern a = Profile_Of({1, 2, 3}, {4, 5, 6});
  Diffraction_Pattern b = Profile_Of({1}, {2});
  b.Ycalc = {9};
  b.Alloc_Ycalc = true;
  // Copies the first argument over the second. An array the source lacks is dropped from the
  // target together with its flag, so no calculated curve from the old profile stays beside the
  // new data.
  Profile_Copy(a, b);
  EXPECT_TRUE(b.Ycalc.empty());
  EXPECT_FALSE(b.Alloc_Ycalc);
  EXPECT_EQ(b.Y, a.Y);
  // Npts is set first because it is the length the arrays are cut to: with 2, the third point
  // goes.
  a.Npts = 2;
  Resize_Profile_Arrays(a);
  EXPECT_EQ(a.X, (std::vector<float>{1, 2}));
  a.Monitor = 7;
  Profile_Reset(a);
  // A reset empties the arrays but keeps the Monitor value.
  EXPECT_EQ(a.Monitor, 7);
  EXPECT_TRUE(a.X.empty());
}

}  // namespace

// Raw two-axis files, made small: 20 detectors (".7kxo").
namespace raw {

std::string Header(const std::string& efficiencies, const std::string& shifts) {
  return "title\nlambda : 1.25\n\n" + efficiencies + "\n" + shifts +
         "\nalpha\nmonitor\nomega\ntemperature\nowner\n\ncolumns\n";
}
// Writes n values from first on in equal steps. A blank follows each number, so results can be
// joined to other text directly; a step of zero repeats the same value.
std::string Numbers(int n, float first, float step) {
  std::string t;
  for (int k = 0; k < n; ++k) t += std::to_string(first + step * k) + " ";
  return t;
}
// Efficiencies of 1 leave the counts as they are. The shifts run from 0 to -19, which gives each
// detector a different angle.
const std::string Effs = Numbers(20, 1.0f, 0.0f), Shifts = Numbers(20, 0.0f, -1.0f);
// A complete data line: the bank angle, counts of 100 to 119 for detectors 1 to 20, then the
// temperature.
std::string Data_Line(float x, float temperature) {
  return std::to_string(x) + " " + Numbers(20, 100.0f, 1.0f) + std::to_string(temperature) + "\n";
}

}  // namespace raw

class Raw_Files : public ::testing::Test {
 protected:
  Engine_Test::Scratch_Directory scratch;
  void SetUp() override { Reset_All_Profiles(); }
  // These tests also change the efficiency switch in the shared list, so it is reset afterwards as
  // well as before.
  void TearDown() override { Reset_All_Profiles(); }
  // Reads text as a ".7kxo" file after `before` profiles.
  bool Read(const std::string& text, std::string& message, int before = 0) {
    // The name matters: its extension makes TwoAxis_Detector_Count return 20, and the name itself
    // appears in the profile titles.
    const fs::path f = scratch.Path() / "scan.7kxo";
    Engine_Test::Write_Text_File(f, text);
    int count = before;
    bool error = false;
    Read_TwoAxis_Raw_File(f.string(), TwoAxis_Detector_Count(f.string()), count, error, message);
    // Checked on every read: the count grows by the 20 detectors on success and keeps its old
    // value on failure, so a refused file adds no profiles.
    EXPECT_EQ(count, error ? before : before + 20);
    return !error;
  }
};

TEST_F(Raw_Files, TheExtensionGivesTheDetectorCount) {
  // The last extension decides, so "a.hd2.7kxo" has 20 detectors and not 70. An extension that is
  // not known gives 50.
  for (const auto& [name, n] : std::vector<std::pair<std::string, int>>{
           {"a.7kx", 50}, {"a.hd2", 70}, {"a.7kxo", 20}, {"a.hd2.7kxo", 20}, {"a.dat", 50}})
    EXPECT_EQ(TwoAxis_Detector_Count(name), n) << name;
}

TEST_F(Raw_Files, AFileThatCannotBeReadIsRefusedWithTheLineThatFailed) {
  using namespace raw;
  const std::string head = Header(Effs, Shifts);
  std::string cut_at_9;
  for (int i = 0, lines = 0; lines < 8; ++i)
    if ((cut_at_9 += head[i]).back() == '\n') ++lines;
  struct Case {
    std::string text, message;
  };
  // Blank lines give no point but still count in the messages: with data on 13 and a blank on 14,
  // the bad line is number 15. "19*0" stands for nineteen zeros. In the last case both numbers fit
  // a float, but 3e38 less -3e38 is 6e38, above the limit of about 3.4e38, so the point itself is
  // refused.
  const std::vector<Case> cases = {
      {"", "ERROR: Reading line #1"},
      {"title\n", "ERROR: Reading line #2: wavelength"},
      {cut_at_9, "ERROR: Reading line #9: sample temperature"},
      {head.substr(0, head.size() - 8), "ERROR: Reading line #12: descriptors"},
      // Too few shifts, or one not a number: no detector takes an undefined angle.
      {Header(Effs, Numbers(19, 0, 1)), "ERROR: Reading line #5: detectors shift"},
      {Header(Effs, Numbers(19, 0, 1) + "x"), "ERROR: Reading line #5: detectors shift"},
      // A data line short of its temperature, with text, or ended by '/':
      // never filled from the line before.
      {head + Data_Line(5, 2) + "\n" + std::to_string(5.1f) + " " + Numbers(20, 1, 1) + "\n",
       "ERROR: Reading line #15: bank angle, counts and temperature"},
      {head + Data_Line(5, 2) + "5.1 1 2 3 x\n",
       "ERROR: Reading line #14: bank angle, counts and temperature"},
      {head + "5.1 1 2 /\n", "ERROR: Reading line #13: bank angle, counts and temperature"},
      // Values beyond the range of reals, or points that come beyond it: an
      // infinite angle less an infinite shift made a point that is no number.
      {Header(Effs, "1e39 19*0"), "ERROR: Reading line #5: detectors shift"},
      {Header(Effs, "-1e39 19*0") + "-1e39 20*1 2\n", "ERROR: Reading line #5: detectors shift"},
      {head + Data_Line(5, 2) + "-1e39 20*1 2\n",
       "ERROR: Reading line #14: bank angle, counts and temperature"},
      {Header(Effs, "0 -3e38 18*0") + "3e38 20*1 2\n",
       "ERROR: Reading line #13: the point of detector 2 is beyond the range of reals"},
  };
  for (const Case& c : cases) {
    std::string message;
    EXPECT_FALSE(Read(c.text, message)) << c.message;
    EXPECT_EQ(message, c.message);
  }
  std::string message;
  int count = 3;
  bool error = false;
  // Called directly because Read would first create the file. The count must stay at 3.
  Read_TwoAxis_Raw_File((scratch.Path() / "none.7kx").string(), 50, count, error, message);
  EXPECT_TRUE(error);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(message, "ERROR 00: File not found");
  // No room for the file's profiles in the list.
  EXPECT_FALSE(Read(Header(Effs, Shifts), message, Profile_Capacity - 19));
  // With 19 places left, a file of 20 detectors is one too many and is refused as a whole.
  EXPECT_EQ(message, Capacity_Message);
}

TEST_F(Raw_Files, TwelveLinesGiveEmptyProfilesAndBlankLinesNoPoint) {
  using namespace raw;
  std::string message;
  // Two profiles are already counted, so detector 1 goes to slot 3. A header without data is
  // accepted.
  ASSERT_TRUE(Read(Header(Effs, Shifts), message, 2)) << message;
  const Diffraction_Pattern& p = List().Profiles[3];
  EXPECT_EQ(p.Title, "Detector No.      1 of scan.7kxo");
  EXPECT_EQ(p.Npts, 0);
  // With no points the limits keep their starting values, the largest float for the minima and its
  // negative for the maxima, so that a first point would replace them.
  EXPECT_EQ(p.Xmin, 3.4028235e38f);
  EXPECT_EQ(p.Ymin, 3.4028235e38f);
  EXPECT_EQ(p.Xmax, -3.4028235e38f);
  EXPECT_EQ(p.Ymax, -3.4028235e38f);
  EXPECT_EQ(p.Lambda1, 1.25f);
  ASSERT_TRUE(Read(Header(Effs, Shifts) + "\n  \n" + Data_Line(5, 2) + "\n" + Data_Line(6, 3) + "\n",
                   message))
      << message;
  const Diffraction_Pattern& q = List().Profiles[20];
  EXPECT_EQ(q.Npts, 2);
  // A detector's angle is the bank angle less its shift: for detector 20 that is 5 - (-19) = 24,
  // then 25.
  EXPECT_EQ(q.X, (std::vector<float>{5.0f + 19, 6.0f + 19}));
  EXPECT_EQ(q.Y, (std::vector<float>{119, 119}));
  EXPECT_EQ(q.TSample, 3.0f);  // the last data line's temperature
}

TEST_F(Raw_Files, EfficienciesAtOrBelowZeroOrTooFewCountOne) {
  using namespace raw;
  // Detectors 1 and 2 get efficiencies that cannot be divided by, and the other eighteen get 2.
  std::string effs = "0 -2 " + Numbers(18, 2.0f, 0.0f);
  for (const bool correct : {true, false}) {
    List().Correct_Efficiency = correct;
    std::string message;
    ASSERT_TRUE(Read(Header(effs, Shifts) + Data_Line(5, 2), message)) << message;
    EXPECT_EQ(List().Profiles[1].Y[0], 100.0f);
    EXPECT_EQ(List().Profiles[2].Y[0], 101.0f);
    // The count of 102 is divided by the efficiency 2 when the switch is on, while detectors 1 and
    // 2 keep their counts either way. Y already holds the corrected value after the read, so the
    // switch must be set before it.
    EXPECT_EQ(List().Profiles[3].Y[0], correct ? 51.0f : 102.0f);
    ASSERT_TRUE(Read(Header(Numbers(19, 2.0f, 0.0f), Shifts) + Data_Line(5, 2), message));
    // One efficiency too few sets aside the whole line: detector 3 keeps 102 even with the switch
    // on, although its own value of 2 was there.
    EXPECT_EQ(List().Profiles[3].Y[0], 102.0f);
  }
  Reset_All_Profiles();
  EXPECT_FALSE(List().Correct_Efficiency);
}

// The five peak-list layouts from one table of peaks, against golden
// files (tests/data/peaks.*): the fields, the wavelength presets by peak
// type and the date text.
class Peak_Lists : public ::testing::Test {
 protected:
  Peak_Table t;
  void SetUp() override {
    t.N_Peaks = 3;
    const float pos[] = {12.3456f, 25.5f, 101.25f}, in[] = {1500.5f, 230.25f, 99999.5f},
                bg[] = {10.0f, 11.5f, 12.125f};
    for (int k = 0; k < 3; ++k) {
      t.Peak_Pos[k] = pos[k];
      t.Peak_Int[k] = in[k];
      t.Peak_Bgr[k] = bg[k];
    }
  }
  static void Expect_Golden(const std::vector<std::string>& lines, const std::string& name) {
    const fs::path golden = Dravelin_Runs::Data / name;
    // A missing golden file fails the test, so it cannot pass unnoticed. The lines produced are
    // written under a "new_" name for inspection, and the comparison is left out.
    if (!fs::exists(golden)) {
      std::string text;
      for (const std::string& l : lines) text += l + "\n";
      Engine_Test::Write_Text_File(fs::path("new_" + name), text);
      ADD_FAILURE() << "no golden file " << golden << "; written new_" << name;
      return;
    }
    EXPECT_EQ(lines, Engine_Test::Read_Lines(golden)) << name;
  }
};

TEST_F(Peak_Lists, TheFiveLayoutsOfOneTable) {
  // A fixed time keeps the dated files the same from run to run. In std::tm months count from 0
  // and years from 1900, so 0 and 126 mean January 2026; the text puts the day before the month.
  const std::tm when{.tm_sec = 5, .tm_min = 7, .tm_hour = 9, .tm_mday = 3, .tm_mon = 0, .tm_year = 126};
  const std::string date = Peak_File_Date(when);
  EXPECT_EQ(date, " 3/ 1/2026 at  9: 7: 5 ");
  Expect_Golden(Free_Peak_Lines(t, "/data/run/lab6.dat", " D1B "), "peaks.aps");
  // The cell and the space group are taken from the title, after "CELL:" and "SPGR:".
  Lumbrest_Input l = Lumbrest_Preset("LaB6 test CELL:  4.1500 4.1500 4.1500 90 90 90 SPGR: P m -3 m",
                                     "2theta", 1.5406f);
  l.output = 2;
  l.special_k = true;
  Expect_Golden(Lumbrest_Lines(t, l, "2theta", "2theta", "/data/run/lab6.dat", date), "peaks.sat");
  Dicvol_Input d;
  d.title = "LaB6 test";
  d.lines = 2;  // fewer than the peaks: card 2 says 2, all three are listed
  d.wave = Preset_Wavelength(3, 1.5f, false);
  Expect_Golden(Dicvol_Lines(t, d, Dicvol_Wave_Line(3, 1.5f), "lab6.dat", "D1B", date), "peaks.dic");
  Expect_Golden(Ito_Lines(t, {.title = "", .wave = Preset_Wavelength(4, 1.5f, true), .zero = 0.01f}),
                "peaks.ito");
  Expect_Golden(Treor_Lines(t, {.title = "LaB6 test", .wave = Preset_Wavelength(2, 1.5f, false)}),
                "peaks.inp");
}

TEST_F(Peak_Lists, PresetsAndTheLinesThatDependOnTheAnswers) {
  // The wavelength presets by peak type.
  EXPECT_EQ(Preset_Wavelength(1, 2.5f, true), 2.5f);
  EXPECT_EQ(Preset_Wavelength(3, 2.5f, true), 0.713540f);
  EXPECT_EQ(Preset_Wavelength(3, 2.5f, false), 0.709260f);
  // Type 1 repeats the one wavelength and ends in 1.0; type 4 gives two different wavelengths and
  // ends in 0.5.
  EXPECT_EQ(Dicvol_Wave_Line(1, 2.5f), (std::array<float, 3>{2.5f, 2.5f, 1.0f}));
  EXPECT_EQ(Dicvol_Wave_Line(4, 2.5f), (std::array<float, 3>{1.788920f, 1.792850f, 0.5f}));
  // Lumbrest presets: no cell, no group; TOF tolerance.
  const Lumbrest_Input plain = Lumbrest_Preset("just a title", "TOF", 1.0f);
  EXPECT_EQ(plain.title, "just a title");
  EXPECT_EQ(plain.space_group, " P");
  EXPECT_EQ(plain.cell, "   5.5000  5.5000  6.0000   90.0   90.0   90.0");
  EXPECT_EQ(plain.tolerance, " 2000.00 ");
  EXPECT_EQ(plain.wavelength, "1.00000");
  // Another x-space: no list header, the peaks still listed.
  const auto sat = Lumbrest_Lines(t, plain, "mono", "energy", "/d/x", "");
  EXPECT_EQ(std::count_if(sat.begin(), sat.end(), [](const std::string& s) { return s.find("_LIST") != std::string::npos; }), 0);
  // The last line is the third peak, which shows that the peaks are written even where the list
  // header is left out.
  EXPECT_EQ(sat.back(), "      101.25000    99999.50000       12.12500");
  // ITO15 without a wavelength; TREOR90 without MONO and MERIT, CEM 0 as 20.
  const auto ito = Ito_Lines(t, {.title = "x", .wave = 0.0f, .zero = 0.0f});
  EXPECT_EQ(ito[1], "9");
  EXPECT_EQ(ito[2], "   0.00000   4.00000  14.00000   0.00000");
  const auto inp = Treor_Lines(t, {.title = "", .edge = 0, .beta = 0, .wave = 1.5f, .fom = 0});
  EXPECT_EQ(inp[0], "Treor input parameters");
  // Comparing the last four lines as a block also shows that nothing stands between CEM and the
  // end mark.
  EXPECT_EQ(std::vector<std::string>(inp.end() - 4, inp.end()),
            (std::vector<std::string>{"  WAVE= 1.50000,", "  VOL=  1500.,", "  CEM=  20.,", "  END*"}));
  // One peak, free list: four lines.
  Peak_Table one = t;
  // Lowering the count is enough to shorten the list; the arrays of the copy still hold three
  // peaks.
  one.N_Peaks = 1;
  EXPECT_EQ(Free_Peak_Lines(one, "d/f", "").size(), 4u);
}
