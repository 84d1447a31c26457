// The profile-file reader on small files that show each rule: the layouts'
// fields, the corrections, the phases from the tick rows, the reflection
// codes and labels, and every failure with its message.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/tests/support/engine_test_support.h"
#include "plotter/dravelin/prf_reader.h"
#include "plotter/dravelin/tests/dravelin_runs.h"
#include "text_math/file_units.h"

namespace {

using namespace Dravelin;
namespace fs = std::filesystem;

// Carries what one call of the reader hands back through its reference arguments, so that a test
// can check pattern, companion, status and message together.
struct Read_Result {
  Diffraction_Pattern p;
  Profile_Companion c;
  // The tests expect 0 for success and -1 for failure. Starting at 1 makes a reader that returns
  // without setting the status fail either check.
  int status = 1;
  std::string message;
};

// Calls that give no name reuse t.prf, the name whose unit the failure test looks up, so a test
// reading twice must take what it needs from each returned result, not from the file.
Read_Result Read_Text(const std::string& text, const std::string& name = "t.prf") {
  Engine_Test::Write_Text_File(name, text);
  Read_Result r;
  Read_Prf_File(name, r.p, r.c, r.status, r.message);
  return r;
}

// The fixtures are read where they lie in the data directory, so the companion gets a full path
// here, unlike the bare name that Read_Text passes.
Read_Result Read_Fixture(const std::string& name) {
  Read_Result r;
  Read_Prf_File((Dravelin_Runs::Data / name).string(), r.p, r.c, r.status, r.message);
  return r;
}

// Builds a point line of five tab-separated columns in the order of Headings_Plus. The fourth is
// derived: 1600 observed and 1590 calculated give 10.0. No newline is added, so callers must join
// the lines themselves.
std::string Point(float x, float y, float yc, float bg) {
  char b[80];
  std::snprintf(b, sizeof b, "%12.4f\t%8.1f\t%8.1f\t%8.1f\t%8.1f", x, y, yc, y - yc, bg);
  return b;
}
// Builds a reflection line of the +3 layout. The position stands in the 2Theta column and four
// blank fields keep the places of the intensities, so that the tick still falls under Posr. The
// last argument, kv, is the number of the propagation vector, 0 for none.
std::string Reflection(float x, int tick, int h, int k, int l, int kv = 0) {
  char b[120];
  std::snprintf(b, sizeof b, "%12.4f\t        \t        \t        \t        \t%8d\t(%3d%3d%3d)\t%3d  1",
                x, tick, h, k, l, kv);
  return b;
}
// The reader tells the two layouts apart by this line. Under these headings all the points come
// first and the reflections follow on lines of their own.
const std::string Headings_Plus = " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK";
// The additional Bragg column holds a reflection's position, so one line can carry a point and a
// reflection that are unrelated except by their order in the file.
const std::string Headings_Minus = " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tBragg\tPosr\t(hkl)\tK";

// A +3 file of two phases: 4 points, reflections at ticks 0 and -step.
std::string Two_Phase_File(int second_tick, const std::string& header =
                                                "  2      4     1.54056     1.54439     0.00000"
                                                "     0.00000     0.00000    0") {
  // The counts line gives one reflection for each phase, then a vector count for each phase, then
  // the number of excluded regions. The largest intensity, 1600, divided by 16 sets the tick rows
  // 100 apart, so a second_tick near -100 means phase 2 and one near 0 means phase 1.
  return "Title: two phases\n" + header + "\n" + "     1     1     0     0     0\n" +
         Headings_Plus + "\n" + Point(10.0f, 100, 90, 5) + "\n" + Point(10.5f, 1600, 1590, 5) +
         "\n" + Point(11.0f, 300, 310, 5) + "\n" + Point(11.5f, 50, 40, 5) + "\n" +
         Reflection(10.5f, 0, 1, 1, 1) + "\n" + Reflection(11.0f, second_tick, 2, 0, 0) + "\n";
}

// GoogleTest constructs the fixture anew for each test, so every test has a scratch directory of
// its own.
class Prf_Reader : public ::testing::Test {
 protected:
  Engine_Test::Scratch_Directory scratch;
};

TEST_F(Prf_Reader, TheFixturesOfTheSpecialLayoutsReadAsTheReferenceParserReadsThem) {
  // Each stem names a pair: the .prf file given to the reader and the .ref file holding the values
  // it must produce.
  for (const char* stem : {"cubic_mono", "cubic_pdf"}) {
    SCOPED_TRACE(stem);
    const Read_Result r = Read_Fixture(std::string(stem) + ".prf");
    ASSERT_EQ(r.status, 0) << r.message;
    Dravelin_Runs::Expect_Matches(
        r.p, r.c, Dravelin_Runs::Parse_Reference(Dravelin_Runs::Data / (std::string(stem) + ".ref")));
  }
}

TEST_F(Prf_Reader, IntegratedIntensitiesAreOneProfileOfKindMono) {
  const Read_Result r = Read_Fixture("cubic_mono.prf");
  const Diffraction_Pattern& p = r.p;
  const Profile_Companion& c = r.c;
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(p.Scat_Var, "mono");
  EXPECT_EQ(c.File_Kind, "MONO");
  EXPECT_EQ(c.N_Phases, 1);
  EXPECT_EQ(p.Npts, 7);
  EXPECT_TRUE(p.Alloc_Sigma);
  EXPECT_EQ(p.Xmin, p.X.front());
  // Only the two header lines: no points, and still a success.
  const Read_Result empty = Read_Text("t\n Sin(theta)/lambda\n");
  // An empty profile is accepted in this layout, whereas the layouts with a header line report
  // npts <= 0 as an error.
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.p.Npts, 0);
}

TEST_F(Prf_Reader, PairDistributionsScaleTheirValuesAndNumberPhasesByReflectionFile) {
  const Read_Result r = Read_Fixture("cubic_pdf.prf");
  const Diffraction_Pattern& p = r.p;
  const Profile_Companion& c = r.c;
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(p.Scat_Var, "Distance");
  // The reader multiplies by 1000 here: 0.0125 becomes 12.5.
  EXPECT_FLOAT_EQ(p.Sigma[0], 12.5f);  // 0.0125 in the file
  // Three "Pairs" lines (one blank): 3 + 2 + 4 reflections.
  EXPECT_EQ(c.N_Phases, 3);
  ASSERT_EQ(c.N_Refl, 9);
  // The first three reflections, indices 0 to 2, come from the first entry. The blank entry has no
  // reflections but still uses up number 2, which is why index 3 jumps to phase 3.
  EXPECT_EQ(c.Refl_Phase[0], 1);
  EXPECT_EQ(c.Refl_Phase[3], 3);  // the third entry's file
  // In this layout the code is the phase's number within its own reflection file, not a packed
  // value. The third file's first phase fills indices 3 and 4, and its second starts at index 5.
  EXPECT_EQ(c.Refl_Code[3], 1);
  EXPECT_EQ(c.Refl_Code[5], 2);   // its second phase
  EXPECT_EQ(c.Refl_Label[5], " d=  4.2420 Cubic-C mult=   6");
}

TEST_F(Prf_Reader, TitleHeaderAndTheShiftOfTheAbscissas) {
  const Read_Result r =
      Read_Text("   Title: NaCl at 300K\n" + std::string("  1      1     1.54056     1.54439     0.01000     0.02000     0.00000    0\n") +
                "     0     0     0\n" + Headings_Plus + "\n" + Point(60.0f, 10, 9, 1) + "\n");
  ASSERT_EQ(r.status, 0) << r.message;
  // The title starts right after the colon, so the blank that follows it is kept while the blanks
  // before the word are dropped.
  EXPECT_EQ(r.p.Title, " NaCl at 300K");
  EXPECT_EQ(r.p.Scat_Var, "2theta");
  EXPECT_FLOAT_EQ(r.p.Lambda1, 1.54056f);
  // The header's fifth value is a constant zero shift and its sixth is weighted by the cosine of
  // half the angle. For 60 degrees that is 0.01 + 0.02 * 0.8660 = 0.02732, so the stored abscissa
  // is about 59.97268.
  EXPECT_NEAR(r.p.X[0], 60.0 - (0.01 + 0.02 * std::cos(30.0 * M_PI / 180.0)), 1e-5);
  // The file was opened by a bare name, which has no directory part.
  EXPECT_EQ(r.c.File_Dir, "");
  // The flag is set even though this file declares no vectors.
  EXPECT_TRUE(r.c.K_Vectors_Allocated);
  EXPECT_EQ(r.c.N_Refl, 0);
}

// The first two rows share a seventh value of -1, yet only the row without an eighth value reads
// as time of flight: when the flag is present, it decides. In time of flight Lambda1 comes from
// the sixth value instead of the third.
TEST_F(Prf_Reader, TimeOfFlightByTheHeadersFlagOrItsSeventhValue) {
  struct Case {
    const char* header;
    const char* scat_var;
    float lambda1;
  } cases[] = {
      {"  1      1     1.00000     1.00000     5.00000 12000.00000    -1.00000", "TOF", 12000.0f},
      {"  1      1     1.00000     1.00000     5.00000    12.00000    -1.00000    0", "2theta", 1.0f},
      {"  1      1     1.00000     1.00000     5.00000  6000.00000    -1.00000    1", "TOF", 6000.0f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.header);
    const Read_Result r = Read_Text("t\n" + std::string(k.header) + "\n     0     0     0\n" +
                                    Headings_Plus + "\n" + Point(2000.0f, 10, 9, 1) + "\n");
    ASSERT_EQ(r.status, 0) << r.message;
    EXPECT_EQ(r.p.Scat_Var, k.scat_var);
    EXPECT_FLOAT_EQ(r.p.Lambda1, k.lambda1);
    // In time of flight only the zero is subtracted.
    if (std::string(k.scat_var) == "TOF") {
      // 2000 - 5 = 1995. If the sixth value entered the shift as it does for angles, a term in the
      // thousands would move the point far away.
      EXPECT_FLOAT_EQ(r.p.X[0], 1995.0f);
    }
  }
}

TEST_F(Prf_Reader, PhasesComeFromTheNearestTickRowOnEveryRead) {
  // Intensities up to 1600: rows 100 apart.  A tick of -97 (not exactly a
  // row, as a rounded scale gives) is phase 2.
  const Read_Result r = Read_Text(Two_Phase_File(-97));
  ASSERT_EQ(r.status, 0) << r.message;
  ASSERT_EQ(r.c.N_Refl, 2);
  EXPECT_EQ(r.c.Refl_Phase, (std::vector<int>{1, 2}));
  // The expected code is built with the reader's own packing function; the packing itself is
  // checked against plain numbers in a separate test.
  EXPECT_EQ(r.c.Refl_Code[1], Reflection_Code(2, 2, 0, 0));
  EXPECT_EQ(r.c.Refl_Label[0], " (  1  1  1) ph: 1");
  // The next file's reflections owe nothing to this one's.
  const Read_Result again = Read_Text(Two_Phase_File(0));
  // With both ticks at 0 the two reflections fall on the first row. A row spacing or phase kept
  // from the read before would show up as a 2 here.
  EXPECT_EQ(again.c.Refl_Phase, (std::vector<int>{1, 1}));
}

TEST_F(Prf_Reader, AllNegativeIntensitiesSetTheTickRowsFromTheLargestOfThem) {
  // Y and Ycalc -100 to -150: the step is trunc(-100 / 16) = -6, so the
  // second phase's row lies at +6, above the first.
  std::string text = "t\n  2      2     1.50000     1.50000     0.00000     0.00000     0.00000\n";
  // Phase 1 declares no reflections and phase 2 declares one, so the total is one and the tick of
  // +6 has to lead to phase 2.
  text += "     0     1     0     0     0\n" + Headings_Plus + "\n";
  text += Point(10.0f, -100, -100, 0) + "\n" + Point(11.0f, -150, -150, 0) + "\n";
  text += Reflection(10.5f, 6, 1, 0, 0) + "\n";
  const Read_Result r = Read_Text(text);
  ASSERT_EQ(r.status, 0) << r.message;
  ASSERT_EQ(r.c.N_Refl, 1);
  EXPECT_EQ(r.c.Refl_Phase[0], 2);
  EXPECT_EQ(r.c.Refl_Code[0], Reflection_Code(2, 1, 0, 0));
}

// A -3 file with fewer points than reflections: the combined lines are all
// it reads; the reflections past them stay zero.
TEST_F(Prf_Reader, AMinusThreeFileWithMoreReflectionsThanPointsStopsAfterItsPoints) {
  std::string text = "t\n  1      2     1.54056     1.54439     0.00000     0.00000     0.00000\n";
  // Ten reflections are declared against the two points of the header, with no vectors and no
  // excluded regions.
  text += "    10     0     0\n" + Headings_Minus + "\n";
  for (int i = 0; i < 2; ++i) {
    char b[160];
    // Each line pairs point i with reflection i: the abscissa 10 + i, then the Bragg position
    // 10.25 + i, tick 0 and the indices (1 + i, 0, 0).
    std::snprintf(b, sizeof b,
                  "%12.4f\t%8.1f\t%8.1f\t%8.1f\t%8.1f\t%12.4f\t%8d\t(%3d%3d%3d)\t%3d  1", 10.0 + i,
                  100.0 + i, 99.0, 1.0, 5.0, 10.25 + i, 0, 1 + i, 0, 0, 0);
    text += std::string(b) + "\n";
  }
  const Read_Result r = Read_Text(text);
  ASSERT_EQ(r.status, 0) << r.message;
  EXPECT_EQ(r.p.Npts, 2);
  EXPECT_FLOAT_EQ(r.p.Y[1], 101.0f);
  ASSERT_EQ(r.c.N_Refl, 10);
  // The array has the declared length of ten, not the number of reflections found, so code that
  // walks N_Refl entries also meets the zero ones.
  EXPECT_EQ(r.c.Refl_Pos, (std::vector<float>{10.25f, 11.25f, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(r.c.Refl_Label[1], " (  2  0  0) ph: 1");
}

TEST_F(Prf_Reader, ExcludedRegionsKeepTheirPointsOutOfTheLargestIntensity) {
  std::string text = Two_Phase_File(-100);
  // Raises the last count, the number of excluded regions, from 0 to 1. The replaced text is five
  // fields of six characters, hence the 30.
  text.replace(text.find("     1     1     0     0     0"), 30, "     1     1     0     0     1");
  // The region lines belong between the counts and the headings, each giving a lower and an upper
  // bound.
  text.insert(text.find(Headings_Plus), "      10.40000      10.60000\n");
  const Read_Result r = Read_Text(text);
  ASSERT_EQ(r.status, 0) << r.message;
  EXPECT_EQ(r.c.N_Excl, 1);
  // The limits cover observed and calculated values alike: 310 is the calculated value at 11.0,
  // above its observed 300, and the smallest, 40, is the calculated one at 11.5.
  EXPECT_FLOAT_EQ(r.p.Ymax, 310.0f);  // the 1600 at 10.5 is excluded
  EXPECT_FLOAT_EQ(r.p.Ymin, 40.0f);
  EXPECT_FLOAT_EQ(r.p.Xmin, 10.0f);
  EXPECT_FLOAT_EQ(r.p.Xmax, 11.5f);
}

TEST_F(Prf_Reader, NinePhasesTakeTwoCountReadsAndVectorsLabelTheirReflections) {
  std::string text = "t\n  9      2     1.54056     1.54439     0.00000     0.00000     0.00000    0\n";
  // ic 1..8 then nvk 1..8, then ic(9) nvk(9) and the regions on a new line.
  text += "     0     0     0     0     0     0     0     0     0     0     0     0     0     0     0     0\n";
  text += "     1     1     0\n";
  text += "   0.50000   0.00000   0.50000\n";  // the vector of phase 9
  text += Headings_Minus + "\n";
  char b[160];
  // The intensity of 1600 makes the row step 100, so the tick of -800 lies eight rows below the
  // first and means phase 9. The last field before the closing 1 selects vector 1.
  std::snprintf(b, sizeof b, "%12.4f\t%8.1f\t%8.1f\t%8.1f\t%8.1f\t%12.4f\t%8d\t(%3d%3d%3d)\t%3d  1",
                20.0, 1600.0, 1600.0, 0.0, 1.0, 20.5, -800, 1, 0, 0, 1);
  text += std::string(b) + "\n" + Point(21.0f, 5, 5, 1) + "\n";
  const Read_Result r = Read_Text(text);
  ASSERT_EQ(r.status, 0) << r.message;
  EXPECT_EQ(r.c.N_Phases, 9);
  ASSERT_EQ(r.c.N_Refl, 1);
  EXPECT_EQ(r.c.Refl_Phase[0], 9);  // 8 steps of 100 down
  EXPECT_EQ(r.c.Refl_Kvec[0], 1);
  EXPECT_LT(r.c.Refl_Code[0], 0);   // phase code 8 - 9 = -1
  // A reflection with a vector number gets that vector's three components appended to its label.
  EXPECT_EQ(r.c.Refl_Label[0], " (  1  0  0) ph: 9, nvk[ 0.5000 0.0000 0.5000]");
  EXPECT_EQ(r.p.Npts, 2);           // the second point on a line of its own
}

TEST_F(Prf_Reader, ReflectionCodesPackThePhaseAndTheIndices) {
  // Each index is stored with 128 added: h = 1 gives 129, k = 0 gives 128 and l = 2 gives 130,
  // each in a byte of its own, so small negative indices stay representable.
  EXPECT_EQ(Reflection_Code(2, 1, 0, 2), 134217728 * 2 + 16777216 + 129 * 65536 + 128 * 256 + 130);
  // Phases above 8 are coded as 8 minus the phase, so 11 becomes -3. Used directly, phase 16 would
  // give 16 * 134217728 = 2147483648, one more than a 32-bit int can hold.
  EXPECT_EQ(Reflection_Code(11, 1, 0, 2), -3 * 134217728 + 16777216 + 129 * 65536 + 128 * 256 + 130);
  EXPECT_EQ(Phase_Code(11), -3);
  // A run of blanks and tabs counts as one separator, and leading or trailing ones add no column.
  EXPECT_EQ(Count_Columns("   1  2\t x   "), 3);
  EXPECT_EQ(Count_Columns("   "), 0);
}

TEST_F(Prf_Reader, TheOldLayoutDecodesItsCodesAndItsGrid) {
  // Two reflections of phases 2 and 9 on an 3-point grid from 10 by 0.05.
  const int c2 = 134217728 * 2 + 16777216 + 129 * 65536 + 128 * 256 + 130;
  // Here the whole code is negated, indices included, while Reflection_Code adds a positive index
  // part to a negative phase code. Both reflections must still come out as (1 0 2), so the decoder
  // has to handle the sign before it unpacks the indices.
  const int c9 = -(134217728 + 129 * 65536 + 128 * 256 + 130);
  char codes[40];
  // The second code takes all ten characters with its sign, so no blank separates it from the
  // first. The line can only be split by field width.
  std::snprintf(codes, sizeof codes, "%10d%10d", c2, c9);
  // The third line gives the upper limit, the lower limit and the step. This layout stores no
  // abscissas: they are computed, as in 10 + 2 * 0.05 = 10.1 for the last point.
  std::string text = "t\n3111   1.0000   0.0000\n  10.100  10.000 0.05000       8       0\n";
  text += "  9      3   1.54056   1.54439   0.00000   0.00000   0.00000\n";
  text += "    0    1    0    0    0    0    0    0    0    0    0    0    0    0    0    0\n";
  text += "    1    0    0\n";
  // All observed values come first and the calculated ones follow as a second block, so Ycalc[1]
  // is 210.
  text += "  100.0   200.0   150.0 \n   90.0   210.0   140.0 \n";
  text += std::string(codes) + "\n  10.050  10.090\n       0\n";
  const Read_Result r = Read_Text(text);
  ASSERT_EQ(r.status, 0) << r.message;
  EXPECT_FLOAT_EQ(r.p.X[2], 10.1f);
  EXPECT_FLOAT_EQ(r.p.Xmax, 10.1f);
  EXPECT_EQ(r.c.Refl_Phase, (std::vector<int>{2, 9}));
  EXPECT_EQ(r.c.Refl_Label[0], " (  1  0  2) ph: 2");
  EXPECT_EQ(r.c.Refl_Label[1], " (  1  0  2) ph: 9");
  EXPECT_FLOAT_EQ(r.p.Ycalc[1], 210.0f);
  EXPECT_EQ(r.p.Scat_Var, "2theta");
}

TEST_F(Prf_Reader, EachFailureHasItsMessageAndTheFileIsLeftClosed) {
  // A valid header of seven values for one phase and two points. The cases below append to it, so
  // that each one fails at one chosen later step.
  const std::string h7 = "  1      2     1.54056     1.54439     0.00000     0.00000     0.00000";
  const std::string counts = "     1     0     0\n";
  const std::string p2 = Point(10, 1, 1, 1) + "\n" + Point(11, 1, 1, 1) + "\n";
  const std::string old_head = "t\n3111\n  10.100  10.000 0.05000       8\n";
  // Each case is a complete file text with the full message expected for it. The capacity cases
  // use one more than the limit: 17 phases, 1000001 reflections and 101 regions.
  struct Case {
    const char* name;
    std::string text;
    std::string message;
  } cases[] = {
      {"empty", "", "ERROR: Reading line 1"},
      {"igor", "IGOR\nx\n", "ERROR: file type IGOR"},
      {"one line", "t\n", "ERROR: Reading line 2"},
      {"six values", "t\n 1 2 3 4 5 6\n", "Error in number of columns"},
      {"bad header", "t\n  1      2     1.54056     1.54439     0.00000     0.00000          x0\n",
       "Error reading (col=7): nphases,npts,lambda1,lambda2, glb1, ..."},
      {"no points", "t\n  1      0     1.54056     1.54439     0.00000     0.00000     0.00000\n",
       "ERROR Format Special: npts <= 0"},
      {"no counts", "t\n" + h7 + "\n", "Error reading: ic, nvk"},
      {"17 phases", "t\n 17      2     1.54056     1.54439     0.00000     0.00000     0.00000\n",
       "ERROR: the file holds more than 16 phases (the most the plotter keeps)"},
      {"a million and one reflections", "t\n" + h7 + "\n 1000001     0     0\n",
       "ERROR: the file holds more than 1000000 reflections (the most the plotter keeps)"},
      {"101 regions", "t\n" + h7 + "\n     1     0   101\n",
       "ERROR: the file holds more than 100 excluded regions (the most the plotter keeps)"},
      {"bad region", "t\n" + h7 + "\n     1     0     1\n   abc\n", "Error reading excluded regions"},
      {"no headings", "t\n" + h7 + "\n" + counts, "Error reading headings of columns"},
      {"other headings", "t\n" + h7 + "\n" + counts + " 2Theta Yobs\n",
       "Error! Prf is not => Prf=+3 or Prf=-3!\rLine read: 2Theta Yobs"},
      {"short profile", "t\n" + h7 + "\n" + counts + Headings_Plus + "\n" + Point(10, 1, 1, 1) + "\n",
       "Error reading profile for Prf=+3"},
      {"no reflections", "t\n" + h7 + "\n     3     0     0\n" + Headings_Plus + "\n" + p2,
       "Error reading reflections for Prf=+3"},
      {"short reflections", "t\n" + h7 + "\n" + counts + Headings_Plus + "\n" + p2,
       "Error reading reflections for Prf=+3"},
      {"500 reflections, one present",
       "t\n" + h7 + "\n   500     0     0\n" + Headings_Plus + "\n" + p2 +
           Reflection(10.5f, 0, 1, 1, 1) + "\n",
       "Error reading reflections for Prf=+3"},
      {"short minus 3", "t\n" + h7 + "\n" + counts + Headings_Minus + "\n",
       "Error reading profile for Prf=-3"},
      {"old line 3", "t\n3111\n  abc\n", "ERROR: thmax,thmin,ste,ivers"},
      {"old line 4", old_head, "ERROR: nphases,npts,lambda1,lambda2,glb1,glb8,glb9"},
      {"old no points", old_head + "  1      0   1.54056\n", "ERROR: npts <= 0"},
      {"old counts", old_head + "  1      3   1.54056\n", "ERROR: reading nphases <= 8"},
      {"old short block", old_head + "  1      9   1.54056\n    1    0\n  100.0\n",
       "ERROR: reading Yobs values"},
      {"pdf without count", "t\n# R  G(R)\n! Pairs: a.hkl\n", 
       "ERROR: the pair-distribution file ends before its number of points"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const Read_Result r = Read_Text(k.text);
    EXPECT_EQ(r.status, -1);
    EXPECT_EQ(r.message, k.message);
    // A unit of -1 means the file is no longer open, so the next case can write t.prf again.
    EXPECT_EQ(File_Units::Unit_Of_File("t.prf"), -1);
    EXPECT_GE(Prf_Error_Line(), 1);
  }
  // Where the reading stopped: the missing second point after line 5.
  const Read_Result short_profile = Read_Text(
      "t\n" + h7 + "\n" + counts + Headings_Plus + "\n" + Point(10, 1, 1, 1) + "\n");
  EXPECT_EQ(short_profile.message, "Error reading profile for Prf=+3");
  // Title, header, counts, headings and the single point make five lines, so 5 is the last line
  // that was there to read.
  EXPECT_EQ(Prf_Error_Line(), 5);
  Read_Result missing;
  Read_Prf_File("nothing.prf", missing.p, missing.c, missing.status, missing.message);
  EXPECT_EQ(missing.message, "ERROR 00: File not found");
  // The failed opening must put the line number back to 0; otherwise the 5 of the read before
  // would still be reported.
  EXPECT_EQ(Prf_Error_Line(), 0);
}

}  // namespace
