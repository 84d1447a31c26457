// The calculations over the loaded profiles: the two smoothing filters
// against scipy/numpy, sum, average, difference, multiply and the
// efficiency file with its reader.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "engine/tests/support/engine_test_support.h"
#include "plotter/dravelin/profile_calculations.h"
#include "plotter/dravelin/profile_list.h"
#include "plotter/dravelin/tests/dravelin_runs.h"
#include "text_math/file_units.h"

namespace {

using namespace Dravelin;
namespace fs = std::filesystem;

// Holds the reference table by columns. The Fourier values stay in double, while the input and the
// five-point column are float like the profiles.
struct Smoothing_Reference {
  std::vector<float> windows;
  std::vector<float> x, y, savgol;
  std::vector<std::vector<double>> fourier;  // per window
};

// Turns the reference text into columns. The first line is skipped, the second lists the windows,
// and every later row holds x, y, the five-point value and then one Fourier value per window.
Smoothing_Reference Read_Reference() {
  Smoothing_Reference r;
  const auto lines = Engine_Test::Read_Lines(Dravelin_Runs::Data / "smoothing_reference.txt");
  // The windows begin after an eight-character prefix. The at() call throws if the line is absent,
  // instead of reading past the end.
  std::istringstream w(lines.at(1).substr(8));
  for (float v; w >> v;) r.windows.push_back(v);
  // Must come before the rows are read: the inner loop takes one value for each existing column,
  // so with none it would drop the Fourier values unnoticed.
  r.fourier.resize(r.windows.size());
  for (std::size_t k = 2; k < lines.size(); ++k) {
    std::istringstream s(lines[k]);
    float x, y, g;
    s >> x >> y >> g;
    r.x.push_back(x);
    r.y.push_back(y);
    r.savgol.push_back(g);
    for (auto& c : r.fourier) {
      double v;
      s >> v;
      c.push_back(v);
    }
  }
  return r;
}

TEST(Smoothing, FivePointFilterEqualsSavitzkyGolayOnInteriorPoints) {
  const Smoothing_Reference r = Read_Reference();
  std::vector<float> y = r.y;
  Smooth_Real_Array(y);
  // Every point is compared, the ends included. The tolerance is relative for large values, with
  // an absolute 1e-4 so that values near zero do not demand an exact match.
  for (std::size_t i = 0; i < y.size(); ++i)
    EXPECT_NEAR(y[i], r.savgol[i], 2e-6 * std::abs(r.savgol[i]) + 1e-4) << i;
  // The same filter along a column of a row-major table (stride 3).
  std::vector<float> table(3 * r.y.size(), -1.0f);
  // Only the middle column is filled. The others keep -1, so a filter that ignored the stride
  // would pick up wrong neighbours and change the result.
  for (std::size_t i = 0; i < r.y.size(); ++i) table[3 * i + 1] = r.y[i];
  // The pointer starts at the column's first element, and the count is the number of rows, not the
  // number of floats in the table.
  Smooth_Real_Array(table.data() + 1, static_cast<int>(r.y.size()), 3);
  for (std::size_t i = 0; i < r.y.size(); ++i) {
    // Exact equality is intended, since both calls must do the same arithmetic on the same
    // numbers.
    EXPECT_EQ(table[3 * i + 1], y[i]);
    EXPECT_EQ(table[3 * i], -1.0f);
  }
}

TEST(Smoothing, FivePointFilterAtItsShortestLengths) {
  std::vector<float> four = {1, 9, 2, 7};
  Smooth_Real_Array(four);
  // A point needs two neighbours on each side, which no point of four has, so the array comes back
  // unchanged.
  EXPECT_EQ(four, (std::vector<float>{1, 9, 2, 7}));
  std::vector<float> five = {0, 0, 35, 0, 0};
  Smooth_Real_Array(five);
  // Only the middle point has enough neighbours. Its weight is 17/35, so 35 becomes 17, and the
  // two points at each end are left as they were.
  EXPECT_EQ(five, (std::vector<float>{0, 0, 17, 0, 0}));
}

TEST(Smoothing, FourierWeightsOfWindowFiveOnAThousandPoints) {
  ASSERT_EQ(Fourier_Length(1000, 5.0f), 1024);
  const std::vector<double> g = Fourier_Weights(1024, 5.0f);
  // A real series of 1024 points has 1024 / 2 + 1 = 513 distinct frequencies, from zero to the
  // highest.
  ASSERT_EQ(g.size(), 513u);
  EXPECT_EQ(g[0], 1.0);
  // The expected weights follow 1 - (5 * j / 2048)^2. At j = 409 this is 0.00293 and at j = 410 it
  // would be negative, so from there on the weight is held at 0.
  EXPECT_NEAR(g[409], 0.00293, 1e-5);
  for (int j = 410; j <= 512; ++j) EXPECT_EQ(g[j], 0.0) << j;
  const std::vector<double> one = Fourier_Weights(Fourier_Length(1000, 1.0f), 1.0f);
  // With a window of 1 the curve falls only to about 0.9377 at j = 511, so almost nothing is
  // damped.
  for (int j = 1; j < 512; ++j) EXPECT_GT(one[j], 0.93) << j;
  // The highest frequency has its own weight, 1 - 0.25 * 1 = 0.75, where the curve of the others
  // would give 0.9375.
  EXPECT_EQ(one[512], 0.75);
}

TEST(Smoothing, FourierFilterEqualsNumpyOnThePaddedSeries) {
  const Smoothing_Reference r = Read_Reference();
  for (std::size_t k = 0; k < r.windows.size(); ++k) {
    // The filter works in place, so each window needs a fresh copy of the input.
    std::vector<float> y = r.y;
    Fourier_Smooth_Array(y.data(), static_cast<int>(y.size()), r.windows[k]);
    for (std::size_t i = 0; i < y.size(); ++i)
      ASSERT_NEAR(y[i], r.fourier[k][i], 2e-5 * 3000.0) << "window " << r.windows[k] << " " << i;
    // Each end point takes the smoothed value of its neighbour.
    EXPECT_EQ(y.front(), y[1]);
    EXPECT_EQ(y.back(), y[y.size() - 2]);
  }
}

// The profile list is global, so what one test adds would be visible to the next. SetUp empties
// it, and the tests rely on their first profile being number 1.
class Profile_Arithmetic : public ::testing::Test {
 protected:
  Engine_Test::Scratch_Directory scratch;
  void SetUp() override { Reset_All_Profiles(); }
  // Appends a profile and returns its position. Positions count from 1, hence the increment before
  // the index is used. There is no capacity check, so callers must add only a few.
  static int Add(const std::vector<float>& x, const std::vector<float>& y, const std::string& name,
                 const std::string& kind = "DATA") {
    Profile_List& l = List();
    const int k = ++l.nperfiles;
    Diffraction_Pattern& p = l.Profiles[k];
    p.Npts = static_cast<int>(x.size());
    p.X = x;
    p.Y = y;
    // The sigmas copy the intensities, which differ between profiles, so a result shows whose
    // sigmas it carries.
    p.Sigma = y;
    p.Alloc_X = p.Alloc_Y = p.Alloc_Sigma = true;
    // Has to follow the filling of the points, from which it derives the intensity range.
    Y_Range_From_Points(p);
    l.Companions[k].File_Name = name;
    l.Companions[k].File_Kind = kind;
    return k;
  }
};

TEST_F(Profile_Arithmetic, SumAverageAndDifferenceAsCases) {
  const std::vector<float> x = {1, 2, 3};
  // The next float above 3, larger by about 2.4e-7. It shows that abscissas are compared exactly,
  // without a tolerance.
  const float tiny = std::nextafter(3.0f, 4.0f);
  // One table serves the three operations. In the average case the profile left out has a single
  // point, so lengths may be compared only among the selected ones, and (100 + 300) / 2 = 200
  // shows that the divisor is the number selected.
  struct Case {
    const char* what;
    std::vector<std::vector<float>> xs, ys;
    std::vector<int> selected;  // sum/average: positions; difference: a, b
    int op;                     // 0 sum, 1 average, 2 difference
    std::string message;        // empty: success
    std::vector<float> y;       // the result
    std::string kind, name, title;
  };
  const std::string diff_title = "Difference of profiles: a.xy - b.xy";
  const std::vector<Case> cases = {
      {"sum", {x, x, x}, {{1, 2, 3}, {10, 20, 30}, {100, 200, 300}}, {1, 2, 3}, 0, "",
       {111, 222, 333}, "SUMM      ", "<summation>", "Summation of profiles"},
      {"average of 2 and 3; profile 1 plays no part", {{5}, x, x},
       {{1}, {100, 0, 0}, {300, 0, 6}}, {2, 3}, 1, "", {200, 0, 3}, "AVER      ", "<Average>",
       "Average of profiles"},
      {"none ticked", {x}, {{1, 1, 1}}, {}, 0, "ERROR: No profile selected to make sum/average"},
      {"one ticked", {x, x}, {{1, 1, 1}, {1, 1, 1}}, {2}, 1,
       "ERROR: Only one profile selected to make sum/average"},
      {"lengths", {x, {1, 2}}, {{1, 1, 1}, {1, 1}}, {1, 2}, 0,
       "ERROR: The X step size of selected profiles are not equal"},
      {"positions by one ulp", {x, {1, 2, tiny}}, {{1, 1, 1}, {1, 1, 1}}, {1, 2}, 1,
       "ERROR: The points of selected profiles are at different positions "},
      {"difference", {x, x}, {{5, 7, 9}, {1, 2, 3}}, {1, 2}, 2, "", {4, 5, 6}, "DIFF      ",
       "<difference>", diff_title},
      {"difference swapped", {x, x}, {{5, 7, 9}, {1, 2, 3}}, {2, 1}, 2, "", {-4, -5, -6},
       "DIFF      ", "<difference>", "Difference of profiles: b.xy - a.xy"},
      {"difference of itself", {x}, {{5, 7, 9}}, {1, 1}, 2, "", {0, 0, 0}, "DIFF      ",
       "<difference>", "Difference of profiles: a.xy - a.xy"},
      {"difference sizes", {x, {1, 2}}, {{1, 1, 1}, {1, 1}}, {1, 2}, 2,
       "Size of selected profiles must be the same"},
      {"difference x", {x, {1, 2, tiny}}, {{1, 1, 1}, {1, 1, 1}}, {1, 2}, 2,
       "X arrays of each profiles are diferents"},
      {"difference with a profile file", {x, x}, {{1, 1, 1}, {1, 1, 1}}, {1, 2}, 2,
       "Difference operation in PRF file is not permitted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Results are appended to the list, so it is emptied for each case to keep the positions in
    // selected valid.
    Reset_All_Profiles();
    const char* names[] = {"a.xy", "b.xy", "c.xy"};
    for (std::size_t k = 0; k < c.xs.size(); ++k)
      Add(c.xs[k], c.ys[k], names[k],
          std::string(c.what) == "difference with a profile file" && k == 1 ? "PRF" : "DATA");
    const int before = List().nperfiles;
    int status = 5;
    std::string message;
    if (c.op == 2) Difference_Of(c.selected[0], c.selected[1], status, message);
    else Sum_Average_Selected(c.selected, c.op == 1, status, message);
    // A refused operation must leave the number of profiles unchanged, so no half-made result
    // remains in the list.
    if (!c.message.empty()) {
      EXPECT_EQ(status, -1);
      EXPECT_EQ(message, c.message);
      EXPECT_EQ(List().nperfiles, before);
      continue;
    }
    ASSERT_EQ(status, 0);
    ASSERT_EQ(List().nperfiles, before + 1);
    const Diffraction_Pattern& r = List().Profiles[before + 1];
    EXPECT_EQ(r.Y, c.y);
    EXPECT_EQ(r.Ymax, *std::max_element(c.y.begin(), c.y.end()));
    EXPECT_EQ(r.Ymin, *std::min_element(c.y.begin(), c.y.end()));
    // The sigmas are the first (or A's) profile's, neither added nor subtracted.
    EXPECT_EQ(r.Sigma, List().Profiles[c.selected[0]].Sigma);
    EXPECT_EQ(List().Companions[before + 1].File_Kind, c.kind);
    EXPECT_EQ(List().Companions[before + 1].File_Name, c.name);
    // The title may be padded with blanks, which are removed before comparing. For sums and
    // averages the padded length is 180.
    EXPECT_EQ(std::string(ORBX_Kit::Trim_Right(r.Title)), c.title);
    if (c.op != 2) { EXPECT_EQ(r.Title.size(), 180u); }
  }
}

TEST_F(Profile_Arithmetic, AResultIsRefusedWhenTheListIsFull) {
  Add({1, 2}, {1, 1}, "a.xy");
  Add({1, 2}, {2, 2}, "b.xy");
  // Sets only the count to the limit; the two real profiles stay in their places. They are
  // otherwise fit to combine, so the full list is the one reason left to refuse.
  List().nperfiles = Profile_Capacity;
  int status = 0;
  std::string message;
  Sum_Average_Selected({1, 2}, false, status, message);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(message, Capacity_Message);
  Difference_Of(1, 2, status, message);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(message, Capacity_Message);
  EXPECT_EQ(List().nperfiles, Profile_Capacity);
}

TEST_F(Profile_Arithmetic, TwiceTimesTwoSavesAQuarterAndApplyingItDividesByIt) {
  const int k = Add({1, 2, 3}, {10, 20, 30}, "a.xy");
  Shift_Multiply_Profile(k, 0.5f, 2.0f);
  Shift_Multiply_Profile(k, 0.25f, 2.0f);
  EXPECT_EQ(List().Profiles[k].Y, (std::vector<float>{40, 80, 120}));
  EXPECT_EQ(List().Profiles[k].Ymax, 120.0f);
  const std::vector<std::string> lines = Totals_Lines(1);
  ASSERT_EQ(lines.size(), 1u);
  // The two shifts add up, 0.5 + 0.25 = 0.75. The factors multiply, 2 * 2 = 4, and their
  // reciprocal 0.25 is what gets saved.
  EXPECT_EQ(lines[0], "    1       0.75000       0.25000");
  const fs::path file = scratch.Path() / Efficiency_File;
  ASSERT_TRUE(File_Units::Write_Replacing(file.string(), lines));
  // The lengths tell the reader how many points there are, and the starting values 0 and 1 are
  // what points without a record keep.
  std::vector<float> shift(3, 0.0f), eff(3, 1.0f);
  int status = 5;
  std::string message;
  Read_Efficiency_File(file.string(), shift, eff, status, message);
  ASSERT_EQ(status, 0) << message;
  EXPECT_EQ(shift, (std::vector<float>{0.75f, 0, 0}));
  EXPECT_EQ(eff, (std::vector<float>{0.25f, 1, 1}));
  Apply_Efficiency(shift, eff);
  // Dividing by the efficiency gives 40 / 0.25 = 160 for the first point; the other two have
  // efficiency 1.
  EXPECT_EQ(List().Profiles[k].Y, (std::vector<float>{160, 80, 120}));
  // Multiplying had already moved all points by 0.75. Applying the file moves only the first one
  // again, from 1.75 to 2.5.
  EXPECT_EQ(List().Profiles[k].X, (std::vector<float>{1 + 0.75f + 0.75f, 2.75f, 3.75f}));
  // The totals are global as well, so they are cleared here to keep these shifts out of later
  // tests.
  Totals() = Shift_Totals();
}

TEST_F(Profile_Arithmetic, EfficiencyFileReaderCases) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    int status;
    std::vector<float> shift, eff;
    std::string message = "";
  };
  const std::vector<Case> cases = {
      {"records in any order", {"    3   0.10000   2.00000", "1 0.2 4.0"}, 0, {0.2f, 0, 0.1f, 0},
       {4, 1, 2, 1}},
      {"a record over two lines", {"2", "0.5 0.5"}, 0, {0, 0.5f, 0, 0}, {1, 0.5f, 1, 1}},
      {"stops silently at an unreadable record", {"1 0.1 2", "x y z", "2 0.1 2"}, 0,
       {0.1f, 0, 0, 0}, {2, 1, 1, 1}},
      {"a short last record is dropped", {"1 0.1 2", "2 0.3"}, 0, {0.1f, 0, 0, 0}, {2, 1, 1, 1}},
      {"a point number outside 1 to N", {"1 0 2", "", "5 0 2"}, -1, {0, 0, 0, 0}, {1, 1, 1, 1},
       "ERROR in the efficiency file my.eff, line 3: point number 5 outside 1 to 4"},
      {"point number 0", {"0 0 2"}, -1, {0, 0, 0, 0}, {1, 1, 1, 1},
       "ERROR in the efficiency file my.eff, line 1: point number 0 outside 1 to 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<float> shift(4, 0.0f), eff(4, 1.0f);
    int status = 5;
    std::string message;
    Read_Efficiency_Lines(c.lines, "my.eff", shift, eff, status, message);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(message, c.message);
    // In the rejected cases the arrays must keep their starting values: the good record for point
    // 1 that precedes point 5 is not applied either.
    EXPECT_EQ(shift, c.shift);
    EXPECT_EQ(eff, c.eff);
  }
  int status = 0;
  std::string message;
  std::vector<float> shift(4, 0.0f), eff(4, 1.0f);
  Read_Efficiency_File((scratch.Path() / "none.eff").string(), shift, eff, status, message);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(message, "ERROR opening the file " + (scratch.Path() / "none.eff").string());
}

TEST_F(Profile_Arithmetic, EfficienciesBelowTheFloorLeaveThePointAlone) {
  const int a = Add({1, 2, 3, 4}, {10, 20, 30, 40}, "a.xy");
  const int b = Add({1, 2}, {10, 20}, "b.xy");
  // The first three efficiencies are too small, zero or negative and are not divided by. Only the
  // last one acts: 40 / 0.5 = 80.
  Apply_Efficiency({0, 0, 0, 0}, {0.00005f, 0.0f, -1.0f, 0.5f});
  EXPECT_EQ(List().Profiles[a].Y, (std::vector<float>{10, 20, 30, 80}));
  // The second profile has two points against four entries, so just the first two entries concern
  // it, and both are below the floor.
  EXPECT_EQ(List().Profiles[b].Y, (std::vector<float>{10, 20}));
}

}  // namespace
