// The starting background of the run set-up: every kind against numpy and
// scipy (tests/data/background_reference.txt, from
// tools/run_setup/make_background_reference.py), the background file, the
// interpolation points appended within the tables, the additional
// profiles, and the size check of Fourier filtering.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/pattern_record.h"
#include "engine/run_services/message_sink.h"
#include "engine/run_setup/run_conditions.h"
#include "engine/tests/support/engine_test_support.h"
#include "engine/tests/support/fault_text.h"
#include "engine/tests/support/observed_reading.h"
#include "text_math/format_io.h"

namespace {

using namespace Data_Model;
using Engine_Test::Observed_Run;

// One reference case as read from the data file. `nba` carries the kind of background in its size
// and sign together, and a `step` of zero or less stands for a pattern without a constant step.
// The inputs x, b and p are held as float and the expected background `bk` as double, so the
// reference values are not rounded before the comparison.
struct Reference_Case {
  std::string name;
  int nba = 0, unit = 0;
  float origin = 0, lambda = 0, step = 0;
  std::vector<float> x, b, p;
  std::vector<double> bk;
};

// Reads the cases line by line: a "case" line opens a case, and each later line gives a tag, a
// count and that many values for the case opened last. Lines ahead of the first case, blank lines
// and lines starting with # are skipped. A file that cannot be opened gives an empty list, not an
// error, so a caller that loops over the result has to check the count itself.
std::vector<Reference_Case> Reference_Cases() {
  std::ifstream in(std::string(ORBX_TEST_DATA_DIR) + "/tests/data/background_reference.txt");
  std::vector<Reference_Case> cases;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string tag;
    s >> tag;
    if (tag == "case") {
      Reference_Case c;
      s >> c.name >> c.nba >> c.unit >> c.origin >> c.lambda >> c.step;
      cases.push_back(c);
      continue;
    }
    if (cases.empty() || tag.empty() || tag[0] == '#') continue;
    std::size_t n = 0;
    s >> n;
    // Bound by reference so that the values land in the stored case. The reference stays valid
    // because nothing is added to `cases` while it is in use.
    Reference_Case& c = cases.back();
    for (std::size_t i = 0; i < n; ++i) {
      double v = 0;
      s >> v;
      if (tag == "x") c.x.push_back(static_cast<float>(v));
      if (tag == "b") c.b.push_back(static_cast<float>(v));
      if (tag == "p") c.p.push_back(static_cast<float>(v));
      if (tag == "bk") c.bk.push_back(v);
    }
  }
  return cases;
}

// Pattern 1 as the control file and the data reader leave it for a case.
void Set_Pattern(const Reference_Case& c) {
  Pattern_Record& r = Pattern(1);
  // The kind is split into size and sign: -6 becomes NBCKGD 6 with sign -1, while 0 takes the sign
  // 1.
  r.NBCKGD = std::abs(c.nba);
  r.NBCKGD_Sign = c.nba < 0 ? -1 : 1;
  r.IXUNIT = c.unit;
  r.Bkpos = c.origin;
  r.Lambda1 = c.lambda;
  r.NPTS = static_cast<int>(c.x.size());
  // front() and back() need at least one abscissa, so a case without an x line cannot be set up.
  r.Thmin = c.x.front();
  r.Thmax = c.x.back();
  r.Step = c.step;
  r.ConstantStep = c.step > 0 ? 1 : 0;
  // Heights or coefficients start at slot 14 of GLB_Value and positions at slot 1 of Bkg_Position,
  // so point k, counted from 1, is the pair Bkg_Position[k] and GLB_Value[13 + k].
  for (std::size_t k = 0; k < c.b.size(); ++k) r.GLB_Value[14 + static_cast<int>(k)] = c.b[k];
  for (std::size_t k = 0; k < c.p.size(); ++k) r.Bkg_Position[1 + static_cast<int>(k)] = c.p[k];
  // The copy does not check the length: the run has to be set up with a max_point that covers the
  // abscissae of the case.
  auto txv = Arrays().TXV.Column(1);
  std::copy(c.x.begin(), c.x.end(), txv.begin());
}

// Returns a copy of the first n values of the column, which can therefore be kept after the run
// that computed them has ended, as the thread test does with its two results.
std::vector<float> Background(int p, int n) {
  auto bk = Arrays().BK.Column(p);
  return {bk.begin(), bk.begin() + n};
}

TEST(Background, EveryKindAgreesWithNumpy) {
  const std::vector<Reference_Case> cases = Reference_Cases();
  // Without this count a missing or shortened reference file would let the loop below pass with
  // little or nothing compared.
  ASSERT_EQ(cases.size(), 9u);
  for (const Reference_Case& c : cases) {
    SCOPED_TRACE(c.name);
    Observed_Run run({.max_point = 1000});
    Set_Pattern(c);
    // A background left from before must not show through anywhere.
    for (float& v : Arrays().BK.Column(1)) v = -1.0e6f;
    Run_Setup::Compute_Background(1);
    const std::vector<float> bk = Background(1, static_cast<int>(c.x.size()));
    // The tolerance follows the largest reference value but starts from 1, so a background near
    // zero is not held to an impossibly small error. A largest value of 500 allows 0.01; one below
    // 1 still allows 2e-5.
    double scale = 1.0;
    for (double v : c.bk) scale = std::max(scale, std::fabs(v));
    for (std::size_t i = 0; i < c.bk.size(); ++i)
      ASSERT_NEAR(bk[i], c.bk[i], 2e-5 * scale) << "point " << i + 1 << " x " << c.x[i];
  }
}

// The background of a long pattern, computed in pieces on the threads, has
// the bits of the same background on one thread, for every kind.
TEST(Background, LongPatternIsTheSameOnOneAndOnEightThreads) {
  constexpr int Points = 200000;
  // Taken by value because the abscissae are replaced below.
  for (Reference_Case c : Reference_Cases()) {
    SCOPED_TRACE(c.name);
    // The ends have to be read before the resize, which changes what back() returns. The new
    // abscissae then spread evenly over the same range, so the points given for the background
    // still fit it.
    const float first = c.x.front(), last = c.x.back();
    c.x.resize(Points);
    for (int i = 0; i < Points; ++i)
      c.x[static_cast<std::size_t>(i)] =
          first + (last - first) * static_cast<float>(i) / static_cast<float>(Points - 1);
    std::vector<std::vector<float>> bk;
    for (const char* threads : {"1", "8"}) {
      // Declared ahead of the run, so the thread count is in force while the run is set up and is
      // given up only after the run has gone.
      const Engine_Test::Env_Setting count{"KESTRANO_THREADS", threads};
      Observed_Run run({.max_point = Points});
      Set_Pattern(c);
      Run_Setup::Compute_Background(1);
      bk.push_back(Background(1, Points));
    }
    // The bytes are compared, not the values, so even a difference in the last bit, or 0 against
    // -0, fails.
    EXPECT_EQ(std::memcmp(bk[0].data(), bk[1].data(), Points * sizeof(float)), 0);
  }
}

// A pattern of 2theta 10..20 by 0.5 (21 points).
void Small_Pattern(int nba) {
  Pattern_Record& r = Pattern(1);
  r.NBCKGD = std::abs(nba);
  r.NBCKGD_Sign = nba < 0 ? -1 : 1;
  r.NPTS = 21;
  r.Thmin = 10.0f;
  r.Step = 0.5f;
  r.Thmax = 20.0f;
  r.ConstantStep = 1;
  r.Bkpos = 15.0f;
  auto txv = Arrays().TXV.Column(1);
  // Steps of 0.5 from 10 are exact in float, so the last abscissa is exactly 20 and the tests can
  // compare positions without a tolerance.
  for (int i = 0; i < 21; ++i) txv[static_cast<std::size_t>(i)] = 10.0f + 0.5f * i;
}

// The file is written for all four kinds, so for -3 and 0 the test shows that a file at hand is
// ignored and the coefficient 7 is used instead. Point i holds 100 + i in the file, which makes
// the ends 101 and 121.
TEST(Background, FileIsReadForKinds1AndMinus2Only) {
  struct Case {
    int nba;
    bool from_file;
  };
  for (const Case& c : {Case{1, true}, Case{-2, true}, Case{-3, false}, Case{0, false}}) {
    SCOPED_TRACE(c.nba);
    Observed_Run run({});
    // The constant-step file may spread its values over any lines.
    std::string text = "title of the background\n";
    // A line ends after every fourth value: five lines of four and a last one with the single
    // value 121.
    for (int i = 1; i <= 21; ++i) text += std::to_string(100 + i) + (i % 4 == 0 ? "\n" : " ");
    run.Write("run.bac", text + "\n");
    Small_Pattern(c.nba);
    Pattern(1).GLB_Value[14] = 7.0f;  // B(1): a constant polynomial
    Run_Setup::Compute_Background(1);
    const std::vector<float> bk = Background(1, 21);
    EXPECT_EQ(bk.front(), c.from_file ? 101.0f : 7.0f);
    EXPECT_EQ(bk.back(), c.from_file ? 121.0f : 7.0f);
  }
}

// The three good records fill points 1 to 3 in the order read, although 10.7 and 11.9 are not
// abscissae of the pattern. The text line ends the reading, so the 99 after it is not taken up,
// and points 4 and 5 keep the -3 they were filled with.
TEST(Background, VariableStepFileSkipsCommentsAndEndsAtABadLine) {
  Observed_Run run({});
  run.Write("data.bac", "title\n 10.0 5\n   ! a comment\n10.7 6\n11.9 7\nend of values\n13 99\n");
  Small_Pattern(1);
  Pattern(1).ConstantStep = 0;
  for (float& v : Arrays().BK.Column(1)) v = -3.0f;
  Run_Setup::Compute_Background(1);
  const std::vector<float> bk = Background(1, 5);
  EXPECT_EQ(bk, (std::vector<float>{5, 6, 7, -3, -3}));
}

TEST(Background, MissingOrEmptyFileStopsTheRun) {
  EXPECT_THAT(Engine_Test::Fault_Text([&] {
                Observed_Run run({});
                Run_Services::Message_Sink::Set_Echo(true);
                Small_Pattern(1);
                Run_Setup::Compute_Background(1);
              }),
              ::testing::ContainsRegex("Error opening a BAC-file"));
  Observed_Run run({});
  run.Write("run.bac", "only a title\n");
  Small_Pattern(-2);
  // Called directly, the reader hands the stop back as a result that tests true; a result that
  // tests false means that the set-up may go on.
  const Run_Setup::Setup_Result stop = Run_Setup::Read_Background_File(1);
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->Box_Text, " End of file *.BAC ");
}

TEST(Background, LinearInterpolationRepeatsTheLastButOnePointAtTheLast) {
  // Points beyond the last abscissa: no point is appended, and the last
  // point, on the segment at 200, still takes the value of the one before.
  Observed_Run run({});
  Small_Pattern(2);
  Pattern_Record& r = Pattern(1);
  // The two points make the height ten times the abscissa: 19.0 gives 190 and 19.5 gives 195,
  // while the last abscissa, 20, would give 200 if it were interpolated like the others.
  r.Bkg_Position[1] = 10.0f;
  r.Bkg_Position[2] = 30.0f;
  r.GLB_Value[14] = 100.0f;
  r.GLB_Value[15] = 300.0f;
  Run_Setup::Compute_Background(1);
  const std::vector<float> bk = Background(1, 21);
  EXPECT_FLOAT_EQ(bk[18], 190.0f);
  EXPECT_FLOAT_EQ(bk[19], 195.0f);
  EXPECT_FLOAT_EQ(bk[20], 195.0f);
}

// Sizes below IBACP leave a free slot for the appended point; with IBACP points the table is full
// and nothing may be written behind it. Both signs are run, for linear interpolation and for
// splines.
TEST(Background, AppendedPointStaysWithinTheTables) {
  for (int nba : {2, -6, IBACP, -IBACP}) {
    SCOPED_TRACE(nba);
    Observed_Run run({});
    Small_Pattern(nba);
    Pattern_Record& r = Pattern(1);
    const int n = std::abs(nba);
    // Points packed below the last abscissa, heights rising to 50.
    for (int k = 1; k <= n; ++k) {
      // The first point is (10, 40) and the last (18, 50), whatever n is, so the pattern's end at
      // 20 lies past the last point. The division needs n of at least 2.
      r.Bkg_Position[k] = 10.0f + 8.0f * static_cast<float>(k - 1) / static_cast<float>(n - 1);
      r.GLB_Value[13 + k] = 40.0f + 10.0f * static_cast<float>(k - 1) / static_cast<float>(n - 1);
    }
    r.GLB_Value[291] = 0.125f;  // the first additional-profile coefficient
    // A marker behind the last usable slot: if it still holds -5 afterwards, the full table was
    // not overrun.
    r.Bkg_Position[IBACP + 1] = -5.0f;
    Run_Setup::Compute_Background(1);
    const std::vector<float> bk = Background(1, 21);
    // The last abscissa takes the last point's height (a node of the
    // spline); past the last point linear interpolation stays there.
    EXPECT_NEAR(bk[20], 50.0f, 1e-3f);
    // Index 18 is the abscissa 19.0, between the last point and the appended one. Only the linear
    // kind must be flat there; a spline may bend between its nodes.
    if (nba > 0) {
      EXPECT_NEAR(bk[18], 50.0f, 1e-3f);
    }
    EXPECT_EQ(r.GLB_Value[291], 0.125f);
    if (n < IBACP) {
      EXPECT_EQ(r.Bkg_Position[n + 1], 20.0f);
      EXPECT_EQ(r.GLB_Value[13 + n + 1], r.GLB_Value[13 + n]);
    } else {
      EXPECT_EQ(r.Bkg_Position[IBACP + 1], -5.0f);
    }
  }
}

// The second pass has 41 points after a first with 21, so tables left at the earlier length would
// show. The first profile has no code and is read from data_1.bac; the second has one and is read
// from second.bac.
TEST(Background, AdditionalProfilesAreAddedAndResizedForALaterRun) {
  for (int points : {21, 41}) {
    SCOPED_TRACE(points);
    Observed_Run run({.max_point = 100});
    Small_Pattern(0);
    Pattern_Record& r = Pattern(1);
    r.NPTS = points;
    r.MORE = 2;
    r.N_Bkg_Profiles = 2;
    r.GLB_Value[14] = 10.0f;
    r.GLB_Value[291] = 2.0f;
    r.GLB_Value[292] = -1.0f;
    r.Bkg_Profile_Codes[2] = "second";
    auto txv = Arrays().TXV.Column(1);
    for (int i = 0; i < points; ++i) txv[static_cast<std::size_t>(i)] = 10.0f + 0.5f * i;
    std::string one = "title\n", two = "title\n";
    for (int i = 1; i <= points; ++i) {
      one += std::to_string(i) + "\n";
      two += std::to_string(3 * i) + " ";
    }
    run.Write("data_1.bac", one);
    run.Write("second.bac", two);
    const long long figure = Arrays().Array_Memory_Counter;
    ASSERT_FALSE(Run_Setup::Read_Background_Profiles(1));
    // The memory figure counts the profiles as one table of reals for the
    // longest pattern and the most profiles, by pattern, once a reading
    // (each Observed_Run is one).
    const long long counted = 4LL * points * 2 * Limits().NPAT;
    EXPECT_EQ(Arrays().Array_Memory_Counter - figure, counted);
    Run_Setup::Compute_Background(1);
    const std::vector<float> bk = Background(1, points);
    // The constant 10 plus 2 times i minus 1 times 3i is 10 - i: point 1 gives 9 and point 21
    // gives -11. Whole numbers of this size are exact in float, hence the comparison without a
    // tolerance.
    for (int i = 1; i <= points; ++i) ASSERT_EQ(bk[static_cast<std::size_t>(i - 1)], 10.0f - i);
    ASSERT_EQ(r.Background_Profiles.size(), 2u);
    EXPECT_EQ(r.Background_Profiles[1].size(), static_cast<std::size_t>(points));
    const auto listing = run.Listing();
    EXPECT_TRUE(Engine_Test::Has_Line(listing, " => Additional background profiles read :  2"));
    EXPECT_TRUE(Engine_Test::Has_Line(listing, "      2.0000     -1.0000"));
    EXPECT_TRUE(
        Engine_Test::Has_Line(listing, "    Background profile #2 read from file: second.bac"));
    ASSERT_FALSE(Run_Setup::Read_Background_Profiles(1));
    // A second reading within the same run must leave the memory figure where the first one put
    // it.
    EXPECT_EQ(Arrays().Array_Memory_Counter - figure, counted);
  }
}

TEST(Background, ProfileFileFaults) {
  Observed_Run run({});
  Small_Pattern(0);
  Pattern_Record& r = Pattern(1);
  r.MORE = 3;
  r.N_Bkg_Profiles = 1;
  Run_Setup::Setup_Result stop = Run_Setup::Read_Background_Profiles(1);
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->Box_Text, " Error opening additional background file: data_1.bac");
  EXPECT_EQ(stop->Screen_Lines, std::vector<std::string>{" Error opening the file: data_1.bac"});
  // In the free format a value that is not a number stops the set-up, unlike the bad record of the
  // X-Y-sigma file below, which only costs its own point.
  run.Write("data_1.bac", "title\n1 2 3 x\n");
  stop = Run_Setup::Read_Background_Profiles(1);
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->Box_Text, " Error reading background profile in the file: data_1.bac");
  // X-Y-sigma files: six header lines, then pairs; a bad record and every
  // point past the end of the file each get their line.
  r.INSTR = 10;
  run.Write("data_1.bac", "1\n2\n3\n4\n5\n6\n10 4\n10.5 x\n11 6\n");
  // Drops the messages gathered so far, so that the lines compared below come from this reading
  // alone.
  Run_Services::Message_Sink::Clear();
  ASSERT_FALSE(Run_Setup::Read_Background_Profiles(1));
  std::vector<std::string> nullified;
  // Point 2 has the bad record, and the three records end before point 4, which makes 19 lines,
  // one for each zero in the profile below.
  for (int i : {2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21})
    nullified.push_back(" => Read background has been nullified at point: " +
                        Format_IO::Write("(i6)", i));
  EXPECT_EQ(Run_Services::Message_Sink::Lines(), nullified);
  EXPECT_EQ(r.Background_Profiles[0],
            (std::vector<float>{4, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(Background, FourierFilteringNeedsRoomForItsPowerOfTwo) {
  // 1000 points and a window of 24.5 (25): 2 (1000 + 25) = 2050 needs 4096.
  const auto run_with = [](int max_point, bool echo) {
    // The range 1.0 to 100.9 by 0.1 gives the 1000 points. Kind 2 with the sign -1 is what selects
    // Fourier filtering, and so the size check.
    Observed_Run run({.max_point = max_point});
    Run_Services::Message_Sink::Set_Echo(echo);
    Pattern_Record& r = Pattern(1);
    r.JOBTYP = 2;
    r.NBCKGD = 2;
    r.NBCKGD_Sign = -1;
    r.Fourier_Window = 24.5f;
    r.Thmin = 1.0f;
    r.Step = 0.1f;
    r.Thmax = 100.9f;
    Run_Setup::Setup_Context context;
    Run_Setup::Setup_Pattern_Points(1, context);
    return Pattern(1).NPTS;
  };
  // Room for exactly 4096 is enough; with 4000 the 2050 values would fit but the power of two does
  // not, and the run stops.
  EXPECT_EQ(run_with(4096, false), 1000);
  EXPECT_THAT(Engine_Test::Fault_Text([&] { run_with(4000, true); }),
              ::testing::ContainsRegex(
                  "NPTS=    1000.*FWINDOW=   24.50.*M\\(2\\^k\\)=    4096.*should be less than    "
                  "4000.*You should diminish"));
}

}  // namespace
