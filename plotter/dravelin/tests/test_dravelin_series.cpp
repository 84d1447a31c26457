// The pattern grid of the series views, its smoothing, the contour and 3D
// view rules, and the generic mode's two file readers, without a window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "geometry_maps/orbx_density_grids.h"
#include "plotter/dravelin/generic_files.h"
#include "plotter/dravelin/model3d_scene.h"
#include "plotter/dravelin/preferences.h"
#include "plotter/dravelin/profile_calculations.h"
#include "plotter/dravelin/sequential_run.h"
#include "plotter/dravelin/profile_list.h"
#include "plotter/dravelin/series_grid.h"
#include "plotter/dravelin/tests/dravelin_runs.h"
#include "text_math/kit_text.h"

namespace {

using namespace Dravelin;

// Two kinds of input are read from this directory: the twenty pattern files that Series_Grid
// loads, and the reference texts that the contour and low-pass tests compare their results with.
// The other tests build their data in memory.
const std::filesystem::path Series_Data = Dravelin_Runs::Data / "series";

// Loads n profiles of `points` points x0, x0 + 1, ... with the given
// temperatures into the list (y = 100 k + i).
void Load_Series(int n, int points, std::vector<float> temps, std::string space = "2theta") {
  // The profile list is one shared object reached through List(), so each load starts by resetting
  // it; patterns of an earlier case would otherwise stay behind the new ones.
  Reset_All_Profiles();
  Profile_List& l = List();
  // Profiles are numbered from 1 while the temperatures sit in a vector counted from 0, hence
  // temps[k - 1] for pattern k.
  for (int k = 1; k <= n; ++k) {
    Diffraction_Pattern& p = l.Profiles[k];
    p.X.resize(static_cast<std::size_t>(points));
    p.Y.resize(static_cast<std::size_t>(points));
    for (int i = 0; i < points; ++i) {
      // With 20 points x runs from 10 to 29. The value names its own origin as long as a pattern
      // has at most 100 points: 307 can only be pattern 3 at i = 7, where x is 17.
      p.X[i] = 10.0f + i;
      p.Y[i] = 100.0f * k + i;
    }
    p.Npts = points;
    // Patterns beyond the end of the vector get temperature 0, so an empty vector gives the whole
    // list one equal temperature.
    p.TSample = k <= static_cast<int>(temps.size()) ? temps[k - 1] : 0.0f;
  }
  l.nperfiles = n;
  l.X_Space_Name = space;
}

// Each case loads a fresh list, asks for a grid over an x range and a run of patterns, and checks
// either the refusal text or the row values, the title and the number of columns. A case with a
// message is a refusal; the fields after it then keep their defaults and are not looked at.
TEST(Pattern_Grid, MessagesRangesAndRowValues) {
  struct Case {
    const char* what;
    int n, points;
    std::vector<float> temps;
    std::string space;
    float x_min, x_max;
    int first, last;
    std::string message;  // empty: built
    std::vector<float> y{};
    std::string title{};
    int nx = 0;
  };
  // The range ends are exclusive: 10 to 20 leaves x = 11 ... 19, nine columns and one too few,
  // while 10 to 21 leaves 11 ... 20, the ten that are needed. Rows carry temperatures when these
  // rise strictly or fall with repeats allowed, as in 50, 50, 40, 30. The order is judged over the
  // whole list: patterns 3 to 8 of the last case rise, but the tenth temperature drops back to 1,
  // so pattern numbers are used.
  const std::vector<Case> cases = {
      {"d-space refused", 4, 20, {}, "d-space", 0, 100, 1, 4, "Graphic type not permitted in present xspace"},
      {"three rows", 3, 20, {}, "2theta", 0, 100, 1, 3, "Data points along Y < 4"},
      {"both faults: the rows first", 3, 20, {}, "2theta", 0, 12, 1, 3, "Data points along Y < 4"},
      {"nine columns", 4, 20, {}, "2theta", 10, 20, 1, 4, "Data points along X < 10"},
      {"range above the data: one column", 4, 20, {}, "TOF", 500, 600, 1, 4, "Data points along X < 10"},
      {"ends on points not taken", 4, 20, {}, "mono", 10, 21, 1, 4, "", {1, 2, 3, 4}, "Pattern", 10},
      {"rising temperatures", 4, 20, {10, 20, 30, 40}, "2theta", 0, 100, 1, 4, "",
       {10, 20, 30, 40}, "Temperature", 20},
      {"a repeated temperature", 4, 20, {10, 20, 20, 40}, "2theta", 0, 100, 1, 4, "",
       {1, 2, 3, 4}, "Pattern", 20},
      {"falling temperatures", 4, 20, {50, 50, 40, 30}, "2theta", 0, 100, 1, 4, "",
       {50, 50, 40, 30}, "Temperature", 20},
      {"part of a list not monotonic", 10, 20, {1, 2, 3, 4, 5, 6, 7, 8, 9, 1}, "2theta", 0, 100, 3, 8,
       "", {3, 4, 5, 6, 7, 8}, "Pattern", 20},
  };
  for (const Case& c : cases) {
    Load_Series(c.n, c.points, c.temps, c.space);
    // The grid is shared like the list. Emptying it and planting a title shows afterwards whether
    // a refused call wrote to it.
    Grid() = {};
    Grid().y_title = "before";
    // Neither start value is one the call gives back, so a status of 0 or -1 must have been set by
    // it, and a message still reading "untouched" shows that success leaves the text alone.
    int status = 99;
    std::string message = "untouched";
    Prepare_Grid_Data(c.x_min, c.x_max, c.first, c.last, status, message);
    if (!c.message.empty()) {
      EXPECT_EQ(status, -1) << c.what;
      EXPECT_EQ(message, c.message) << c.what;
      EXPECT_EQ(Grid().y_title, "before") << c.what;
      continue;
    }
    EXPECT_EQ(status, 0) << c.what;
    EXPECT_EQ(message, "untouched") << c.what;
    EXPECT_EQ(Grid().y, c.y) << c.what;
    EXPECT_EQ(std::string(ORBX_Kit::Trim_Right(Grid().y_title)), c.title) << c.what;
    // The title is held padded with blanks to 30 characters, which is why it is trimmed before it
    // is compared.
    EXPECT_EQ(Grid().y_title.size(), 30u) << c.what;
    // This one is an ASSERT because the index below is formed from c.nx; with fewer columns At
    // would be asked for a point outside the grid.
    ASSERT_EQ(Grid().nx(), c.nx) << c.what;
    // z(i, k) is pattern first+k-1 at the column's own point.
    const int ix1 = static_cast<int>(Grid().x[0] - 10.0f);
    // At counts both indices from 0. For the range 10 to 21 the first column is x = 11, so ix1 is
    // 1, and the last column of pattern 4 must hold 400 + 1 + 9 = 410, the value loaded at x = 20.
    // A grid that lost the offset of its first column would give 409.
    EXPECT_EQ(Grid().At(c.nx - 1, c.last - c.first),
              100.0f * c.last + ix1 + c.nx - 1)
        << c.what;
  }
}

TEST(Pattern_Grid, UnequalPatternsAreRefusedWhateverTheRange) {
  Load_Series(4, 20, {});
  // Pattern 2 gets one more x than the others, yet only patterns 3 and 4 are asked for. The
  // refusal shows that the lengths are compared over all loaded patterns and not just over the
  // chosen ones.
  List().Profiles[2].X.push_back(30.0f);
  int status = 0;
  std::string message;
  Prepare_Grid_Data(0, 100, 3, 4, status, message);
  EXPECT_EQ(message, "X Size mismatch data");
  Load_Series(4, 20, {});
  // nextafter moves one x by the smallest step a float can take, so the comparison must be exact,
  // without a tolerance.
  List().Profiles[3].X[7] = std::nextafter(List().Profiles[3].X[7], 100.0f);
  Prepare_Grid_Data(0, 100, 1, 2 + 2, status, message);
  EXPECT_EQ(message, "X-values of different patterns are not equal ");
  Load_Series(4, 20, {});
  // Both patterns hold NaN at the same place. NaN is unequal to itself, so they still count as
  // different; a test written as "not less and not greater" would let them pass.
  List().Profiles[1].X[0] = List().Profiles[2].X[0] = std::nanf("");
  Prepare_Grid_Data(0, 100, 1, 4, status, message);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(message, "X-values of different patterns are not equal ");
}

// The committed series: the views' grid of 20 patterns over (38, 56).
Pattern_Grid Series_Grid() {
  Reset_All_Profiles();
  Profile_List& l = List();
  for (int k = 1; k <= 20; ++k) {
    char name[32];
    // The number is padded to two digits, so pattern 7 is read from pattern_07.xy.
    std::snprintf(name, sizeof name, "pattern_%02d.xy", k);
    std::ifstream in(Series_Data / name);
    std::string line;
    Diffraction_Pattern& p = l.Profiles[k];
    // The first six lines are the heading, of which only the TEMP line is used. The counter is
    // tested before getline is called, so no seventh line is consumed and the first data row is
    // still there for the loop below.
    for (int i = 0; i < 6 && std::getline(in, line); ++i)
      if (line.rfind("TEMP", 0) == 0) p.TSample = std::stof(line.substr(4));
    float x, y, s;
    // Every point has three numbers. The third must be read to keep the columns in step, but it is
    // not stored.
    while (in >> x >> y >> s) {
      p.X.push_back(x);
      p.Y.push_back(y);
    }
  }
  l.nperfiles = 20;
  l.X_Space_Name = "2theta";
  int status = -1;
  std::string message;
  Prepare_Grid_Data(38.0f, 56.0f, 1, 20, status, message);
  // EXPECT is used since the ASSERT macros return without a value and cannot stand in a function
  // that returns a grid.
  EXPECT_EQ(status, 0) << message;
  // The caller gets a copy, while the shared grid stays filled. The low-pass test depends on the
  // second effect: it drops the returned copy and goes on with Grid().
  return Grid();
}

// Reads a reference file into rows of numbers. The first line is handed back as text and is not
// among the rows, so rows[0] is the file's second line. Lines that begin with `head` become empty
// rows, which keeps the row count in step with the file; with an empty `head` no line is treated
// as a marker.
std::vector<std::vector<double>> Numbers_After(const std::filesystem::path& file, std::string head,
                                               std::string& first_line) {
  std::ifstream in(file);
  std::getline(in, first_line);
  std::vector<std::vector<double>> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (!head.empty() && line.rfind(head, 0) == 0) {
      rows.push_back({});  // a marker row
      continue;
    }
    // Extraction stops at the first word that is not a number, so a row holds the numbers up to
    // that point, and a blank line gives an empty row.
    std::istringstream s(line);
    std::vector<double> v;
    double d;
    while (s >> d) v.push_back(d);
    rows.push_back(v);
  }
  return rows;
}

// Compares in both directions: each reference vertex must have a crossing near it, and each
// crossing on a cell edge must have a vertex near it. The first alone would miss surplus
// crossings, the second alone missing ones. The reference rows are ny rows of grid values, the
// VERTICES marker at rows[ny], then one vertex a row.
TEST(Pattern_Grid, SeriesContourCrossingsMatchTheIndependentTracer) {
  const Pattern_Grid g = Series_Grid();
  std::string head;
  const auto rows = Numbers_After(Series_Data / "contour_reference.txt", "VERTICES", head);
  int nx = 0, ny = 0;
  float level = 0;
  ASSERT_EQ(std::sscanf(head.c_str(), "NX %d NY %d LEVEL %f", &nx, &ny, &level), 3);
  // The sizes are asserted first because rows[k][i] is then read without a bounds check. The grid
  // values are compared next, so a failure further down points to the tracing and not to different
  // input.
  ASSERT_EQ(g.nx(), nx);
  ASSERT_EQ(g.ny(), ny);
  EXPECT_EQ(std::string(ORBX_Kit::Trim_Right(g.y_title)), "Temperature");
  EXPECT_FLOAT_EQ(g.y.front(), 10.0f);
  EXPECT_FLOAT_EQ(g.y.back(), 200.0f);
  for (int k = 0; k < ny; ++k)
    for (int i = 0; i < nx; ++i) ASSERT_FLOAT_EQ(g.At(i, k), rows[k][i]) << i << " " << k;
  // The crossings in grid index units.
  std::vector<float> xi(static_cast<std::size_t>(nx)), yi(static_cast<std::size_t>(ny));
  // The axes are plain indices, so a crossing at (12.4, 7) lies between columns 12 and 13 on row
  // 7. The tolerance of 1e-3 below is therefore a thousandth of a cell, whatever the units of x
  // and temperature.
  for (int i = 0; i < nx; ++i) xi[i] = static_cast<float>(i);
  for (int k = 0; k < ny; ++k) yi[k] = static_cast<float>(k);
  std::vector<ORBX_Density_Grids::Contour_Point> points;
  int count = 0;
  const std::vector<float> levels = {level};
  // The bounds are given from 1 to nx and from 1 to ny, although the vectors count from 0.
  ORBX_Density_Grids::Contour_Lines(g.z, 1, nx, 1, ny, xi, yi, levels, count, points);
  ASSERT_GT(count, 100);
  std::size_t reference = 0, on_edges = 0;
  // Starts at ny + 1 to step over the grid rows and the empty marker row.
  for (std::size_t r = static_cast<std::size_t>(ny) + 1; r < rows.size(); ++r) {
    ASSERT_EQ(rows[r].size(), 2u);
    ++reference;
    // The start value is far larger than any distance in the grid, so a vertex that finds no near
    // crossing fails the check below.
    double best = 1e9;
    for (int p = 0; p < count; ++p)
      best = std::min(best, std::hypot(points[p][0] - rows[r][0], points[p][1] - rows[r][1]));
    EXPECT_LT(best, 1e-3) << "vertex " << rows[r][0] << " " << rows[r][1];
  }
  // Every crossing on a cell edge is one of the reference's vertices.
  for (int p = 0; p < count; ++p) {
    // A point on a cell edge has at least one whole coordinate: (12.4, 7) has fy = 0 and is
    // checked, while (12.5, 7.5) has two fractions and is passed over.
    const double fx = points[p][0] - std::floor(points[p][0]), fy = points[p][1] - std::floor(points[p][1]);
    if (fx > 1e-5 && fy > 1e-5) continue;  // a crossing inside a cell (about its centre)
    ++on_edges;
    double best = 1e9;
    for (std::size_t r = static_cast<std::size_t>(ny) + 1; r < rows.size(); ++r)
      best = std::min(best, std::hypot(points[p][0] - rows[r][0], points[p][1] - rows[r][1]));
    EXPECT_LT(best, 1e-3) << "crossing " << points[p][0] << " " << points[p][1];
  }
  // Without these counts the two loops could succeed by having compared nothing.
  EXPECT_GT(reference, 100u);
  EXPECT_GT(on_edges, 100u);
}

TEST(Pattern_Grid, LowPassFilterEqualsTheQuadraticSmoothOnInteriorPoints) {
  Series_Grid();
  std::string head;
  const auto rows = Numbers_After(Series_Data / "lowpass_reference.txt", "", head);
  // A copy, taken before the filter runs, because the filter changes the shared grid in place; the
  // corner check needs the values from before.
  const Pattern_Grid raw = Grid();
  Model3D_LowPass_Filter();
  const Pattern_Grid& g = Grid();
  const int nx = g.nx(), ny = g.ny();
  // Two rows and two columns at each border are left out, as the reference is compared on interior
  // points only.
  for (int k = 2; k < ny - 2; ++k)
    for (int i = 2; i < nx - 2; ++i)
      ASSERT_NEAR(g.At(i, k), rows[k][i], 2e-3 * std::max(1.0, std::abs(rows[k][i]))) << i << " " << k;
  // The corners keep their raw values; a second pass smooths further.
  EXPECT_EQ(g.At(0, 0), raw.At(0, 0));
  // g refers to the shared grid, which the second pass overwrites, so the value after one pass is
  // stored as a number of its own.
  const float once = g.At(nx / 2, ny / 2);
  Model3D_LowPass_Filter();
  EXPECT_NE(Grid().At(nx / 2, ny / 2), once);
}

TEST(Pattern_Grid, FourPatternsAreSmoothedAlongXOnly) {
  Load_Series(4, 20, {});
  // The remainder makes a jagged pattern that smoothing must change: pattern 1 begins 3, 10, 6.
  // The values also differ from pattern to pattern, so any smoothing across patterns would show
  // up.
  for (int k = 1; k <= 4; ++k)
    for (int i = 0; i < 20; ++i) List().Profiles[k].Y[i] = static_cast<float>((i * 7 + k * 3) % 11);
  int status = -1;
  std::string message;
  Prepare_Grid_Data(0, 100, 1, 4, status, message);
  ASSERT_EQ(status, 0);
  // The expected result is made from a copy of the unsmoothed grid, so this must come before the
  // filter call. Pattern k occupies 20 consecutive values from 20 * k, which lets each row be
  // smoothed by itself. Equality is exact: the filter must give the same floats as the
  // one-dimensional smoothing.
  std::vector<float> rows = Grid().z;
  for (int k = 0; k < 4; ++k) Smooth_Real_Array(rows.data() + 20 * k, 20, 1);
  Model3D_LowPass_Filter();
  EXPECT_EQ(Grid().z, rows);
}

TEST(Series_View_Rules, CustomContourCountsKeyLabelsAndAngles) {
  const std::vector<std::array<int, 4>> counts = {
      // levels, colours -> levels, colours
      {1, 6, 3, 4}, {30, 13, 30, 12}, {60, 25, 50, 20}, {4, 4, 4, 4}, {3, 20, 3, 20}};
  for (const auto& c : counts) {
    // Levels are held within 3 ... 50: 1 becomes 3 and 60 becomes 50. The colours 6, 13 and 25
    // come back as 4, 12 and 20, all multiples of four, while 4 and 20 are kept. The two counts do
    // not limit each other, as 3 levels with 20 colours pass unchanged.
    const Custom_Contour_Counts r = Clamp_Custom_Contour(c[0], c[1]);
    EXPECT_EQ(r.levels, c[2]) << c[0];
    EXPECT_EQ(r.colours, c[3]) << c[1];
  }
  EXPECT_EQ(Contour_Key_Labels(4), (std::vector<std::string>{"1 Min", "2", "3", "4 Max"}));
  EXPECT_EQ(Contour_Key_Labels(12).back(), "12 Max");
  // An angle of a full turn or more is drawn as 0 and is not reduced: 370 gives 0, not 10, and
  // -400 gives 0, not 320. A negative angle within one turn has 360 added, so -30 gives 330.
  const std::vector<std::array<float, 2>> rotations = {{370, 0}, {-30, 330}, {360, 0}, {-360, 0}, {10, 10}, {-400, 0}};
  for (const auto& r : rotations) EXPECT_EQ(Drawn_Rotation(r[0]), r[1]) << r[0];
  // Elevations are cut to 0 ... 45 degrees, with values between them unchanged.
  const std::vector<std::array<float, 2>> elevations = {{60, 45}, {-5, 0}, {22, 22}};
  for (const auto& e : elevations) EXPECT_EQ(Drawn_Elevation(e[0]), e[1]) << e[0];
}

// ---- generic data files ----------------------------------------------------

std::vector<std::string> Lines_Of(std::string_view text) {
  // A final newline adds no empty line, and empty text gives no lines at all, which is how the
  // readers' "No lines could be read" cases are formed.
  std::vector<std::string> lines;
  std::istringstream in{std::string(text)};
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// The two blocks differ on purpose: the first has its option before the points and three numbers a
// row, the second has its option after the points and only two numbers.
const char* const Example_Gdf =
    "TITLE Temperature series\n"
    "N_PLOTS 2\n"
    "LEGEND_X T (K)\n"
    "LEGEND_Y Intensity\n"
    "PLOT_TYPE polyline\n"
    "{/ First run\n"
    "errbar\n"
    "N_POINTS 2\n"
    "10.0 5.2 0.4\n"
    "20.0 6.1 0.5\n"
    "/}\n"
    "{/ Second run\n"
    "N_POINTS 2\n"
    "10.0 4.8\n"
    "20.0 5.5\n"
    "scatter\n"
    "/}\n";

TEST(Gdf_Reader, TheExampleFileGivesItsTwoCurvesAndOptions) {
  Generic_Graph_State g;
  int status = -1;
  std::string message;
  const auto lines = Lines_Of(Example_Gdf);
  ASSERT_EQ(lines.size(), 17u);
  Read_Gdf_Lines(lines, "example.gdf", g, status, message);
  ASSERT_EQ(status, 0) << message;
  EXPECT_EQ(g.title, "Temperature series");
  EXPECT_EQ(g.legend_x, "T (K)");
  EXPECT_EQ(g.legend_y, "Intensity");
  // The plot type is kept as its first five characters, so code that compares it must use "polyl"
  // and not "polyline".
  EXPECT_EQ(g.plot_type, "polyl");
  EXPECT_EQ(g.n_plots, 2);
  EXPECT_EQ(g.n_points[0], 2);
  EXPECT_EQ(g.n_points[1], 2);
  EXPECT_EQ(g.legend_text[0], "First run");
  EXPECT_EQ(g.legend_text[1], "Second run");
  EXPECT_TRUE(g.errbar_on[0]);
  EXPECT_FALSE(g.marker_on[0]);
  // The word scatter switches on the markers as well as its own flag, whereas errbar in the first
  // curve leaves the markers off.
  EXPECT_TRUE(g.marker_on[1] && g.scatter_on[1]);
  EXPECT_FALSE(g.errbar_on[1]);
  // The accessors take the point first and the curve second, both from 0: X(1, 0) is the second
  // point of the first curve.
  EXPECT_FLOAT_EQ(g.X(1, 0), 20.0f);
  EXPECT_FLOAT_EQ(g.Y(1, 0), 6.1f);
  EXPECT_FLOAT_EQ(g.E(1, 0), 0.5f);
  EXPECT_FLOAT_EQ(g.Y(0, 1), 4.8f);
  EXPECT_FLOAT_EQ(g.E(0, 1), 0.0f);  // two numbers: no error value
}

TEST(Gdf_Reader, EachFaultGivesItsTextAndEmptiesThePlot) {
  const std::string ok = Example_Gdf;
  // Changes only the first occurrence. The text looked for must be present in the example, since a
  // failed find makes replace throw instead of giving a case.
  const auto replace = [&](std::string from, std::string to) {
    std::string t = ok;
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  std::string long_count = "N_PLOTS 1\n{/ a\nN_POINTS 50\n1 2\n/}\n";
  std::string forty_one = "N_PLOTS 1\n";
  for (int k = 0; k < 41; ++k) forty_one += "{/ c\nN_POINTS 1\n1 2\n/}\n";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "No lines could be read"},
      {replace("N_PLOTS 2", "N_PLOTS 2 3"), "Error reading the number of Plots!"},
      {replace("N_PLOTS 2", "! N_PLOTS 2"), "Error reading the number of Plots!"},
      {replace("N_PLOTS 2", "N_PLOTS 0"), "Number of plots to draw is zero!"},
      {replace("N_PLOTS 2", "N_PLOTS 1"), "Plot information incompatible with the number of curves!"},
      {replace("{/ Second run", "Second run"), "Plot information incompatible with the number of curves!"},
      {replace("N_POINTS 2\n10.0 4.8", "N_POINTS two\n10.0 4.8"),
       "Error in the number of points for this data set"},
      {replace("10.0 4.8", "ten four"), "Error reading data!"},
      {long_count, "runs.gdf, line 3: N_POINTS 50 runs past the last line of the file"},
      {forty_one, "runs.gdf, line 162: more than 40 curve blocks"},
      {replace("N_PLOTS 2", "N_PLOTS 41"), "runs.gdf, line 2: more than 40 curves (N_PLOTS 41)"},
      // A legend holding N_POINTS: the arrays are sized by the "{/" line's
      // count, the points read by the next line's.
      // (Five points: past the three values the state held before.)
      {"N_PLOTS 1\n{/ N_POINTS 1\nN_POINTS 5\n1 2\n3 4\n5 6\n7 8\n9 0\n/}\n",
       "runs.gdf, line 3: N_POINTS 5 disagrees with the N_POINTS 1 on line 2, the curve's \"{/\" line"},
      {"N_PLOTS 2\n{/ N_POINTS 1 2\nN_POINTS 5\n1 2\n3 4\n5 6\n7 8\n9 0\n/}\n{/ b\nN_POINTS 1\n7 8\n/}\n",
       "runs.gdf, line 3: N_POINTS 5 disagrees with the unreadable N_POINTS on line 2, the curve's \"{/\" line"},
  };
  for (const auto& [text, expected] : cases) {
    Generic_Graph_State g;
    // The state starts with a plot in it, so the empty result checked below has to come from the
    // reader clearing it on a fault.
    g.n_plots = 3;
    g.rows = 1;
    g.x_values = g.y_values = g.e_values = {1, 2, 3};
    int status = 0;
    std::string message;
    Read_Gdf_Lines(Lines_Of(text), "runs.gdf", g, status, message);
    EXPECT_EQ(status, 1) << expected;
    EXPECT_EQ(message, expected);
    EXPECT_EQ(g.n_plots, 0) << expected;
    EXPECT_TRUE(g.x_values.empty()) << expected;
  }
  // No block with a point count at all.
  Generic_Graph_State g;
  int status = 0;
  std::string message;
  Read_Gdf_Lines(Lines_Of("N_PLOTS 1\n{/ a\n1 2\n/}\n"), "x.gdf", g, status, message);
  EXPECT_EQ(message, "Error reading the maximum points for curves!");
}

TEST(Gdf_Reader, KeywordsOptionsAndPieLabels) {
  Generic_Graph_State g;
  int status = -1;
  std::string message;
  // Keywords in any case; "markers" is not "marker"; the plot type held
  // stays when the file gives none.
  g.plot_type = "histo";
  Read_Gdf_Lines(Lines_Of("title lower case\nn_plots 1\n{/ A\nmarkers\nN_POINTS 1\n1 2 3 4\n/}\n"), "a.gdf", g,
                 status, message);
  ASSERT_EQ(status, 0) << message;
  EXPECT_EQ(g.title, "lower case");
  EXPECT_EQ(g.plot_type, "histo");
  EXPECT_FALSE(g.marker_on[0]);
  // The third number of a row is the error value; the fourth is ignored.
  EXPECT_FLOAT_EQ(g.E(0, 0), 3.0f);
  // A legend holding the block's own count is read as before.
  Read_Gdf_Lines(Lines_Of("N_PLOTS 1\n{/ N_POINTS 2\nN_POINTS 2\n1 2\n3 4\n/}\n"), "a.gdf", g, status, message);
  ASSERT_EQ(status, 0) << message;
  EXPECT_EQ(g.legend_text[0], "N_POINTS 2");
  EXPECT_FLOAT_EQ(g.Y(1, 0), 4.0f);
  Generic_Graph_State pie;
  Read_Gdf_Lines(Lines_Of("N_PLOTS 1\nPLOT_TYPE PieChart\n{/ metals\nN_POINTS 2\n1 25.0 Iron\n2 75.0 Copper\n/}\n"),
                 "p.gdf", pie, status, message);
  ASSERT_EQ(status, 0) << message;
  EXPECT_EQ(pie.plot_type, "piech");
  // In a pie chart each slice takes its legend from the text after its two numbers, and the
  // block's own heading "metals" is not used.
  EXPECT_EQ(pie.legend_text[0], "Iron");
  EXPECT_EQ(pie.legend_text[1], "Copper");
  EXPECT_FLOAT_EQ(pie.Y(0, 0), 25.0f);
  // The second field must be a number even in a pie chart, so a row with only a position and a
  // label is refused.
  Read_Gdf_Lines(Lines_Of("N_PLOTS 1\nPLOT_TYPE piech\n{/ m\nN_POINTS 1\n1 Iron\n/}\n"), "p.gdf", pie, status,
                 message);
  EXPECT_EQ(message, "Error reading data!");
  std::string slices = "N_PLOTS 1\nPLOT_TYPE piech\n{/ m\nN_POINTS 41\n";
  for (int k = 0; k < 41; ++k) slices += "1 2 s\n";
  Read_Gdf_Lines(Lines_Of(slices + "/}\n"), "p.gdf", pie, status, message);
  EXPECT_EQ(message, "p.gdf, line 4: more than 40 pie slices");
  // The result always has four characters: the dot and what follows it, in small letters, cut or
  // filled with blanks. So .gdfx is treated as .gdf, and a name without a dot gives four blanks.
  EXPECT_EQ(Generic_Extension("/a/b/run.SEQ"), ".seq");
  EXPECT_EQ(Generic_Extension("run.gdfx"), ".gdf");
  EXPECT_EQ(Generic_Extension("run.g"), ".g  ");
  EXPECT_EQ(Generic_Extension("run"), "    ");
}

// ---- sequential summaries ----------------------------------------------------

// A summary of `blocks` runs with two phases and ten parameters, as the
// refinement program writes it; block b at temperature 100 + 10 b.
std::string Seq_Text(int blocks, int short_block = -1) {
  std::string t;
  for (int b = 1; b <= blocks; ++b) {
    t += "NEW_REFINEMENT       run" + std::to_string(b) + ".dat\n";
    t += "NUMPAR    10\nN_PATT     1\nNPHASE     2\n";
    t += "PARVAL     " + std::to_string(b) + "    " + std::to_string(100 + 10 * b) + ".0000        " +
         std::to_string(b) + "\n";
    t += "GLOBAL_CHI_2      " + std::to_string(1.5 + b) + "\n";
    for (int ph = 1; ph <= 2; ++ph) {
      t += "     " + std::to_string(ph) + "         R_Bragg(%):  " + std::to_string(3 + ph + b) + "  0.5\n";
      t += "     " + std::to_string(ph) + "   Unit_Cell_Volume:  " + std::to_string(100 + b) + ".5  0.01\n";
      t += "     " + std::to_string(ph) + "    Weight_Fraction:  0.5  0.02\n";
    }
    // The default of -1 matches no block, so all blocks are then complete. A short block ends
    // after its fourth parameter, and the next block follows at once.
    const int pars = b == short_block ? 4 : 10;
    for (int p = 1; p <= pars; ++p)
      t += "  " + std::to_string(p) + "   Par_" + std::to_string(p) + "  " + std::to_string(p * b) + ".25  0.0" +
           std::to_string(p % 10) + "\n";
  }
  return t;
}

TEST(Seq_Reader, QuantitiesOfTwoPhasesAndTenParametersAndOnePointPerBlock) {
  Generic_Graph_State g;
  int status = -1;
  std::string message;
  Read_Seq_Lines(Lines_Of(Seq_Text(3)), "run.seq", g, status, message);
  ASSERT_EQ(status, 0) << message;
  EXPECT_EQ(g.n_blocks, 3);
  EXPECT_EQ(g.n_phases, 2);
  // Fifteen is the temperature, the global chi-square, three phase quantities and ten parameters.
  // The phase quantities are listed once, not once per phase.
  ASSERT_EQ(g.n_names, 15);
  EXPECT_EQ(g.param_names[0], "Temperature");
  EXPECT_EQ(g.param_names[1], "Global Chi**2");
  EXPECT_EQ(g.param_names[2], "R_Bragg(%)");
  EXPECT_EQ(g.param_names[3], "Unit_Cell_Volume");
  EXPECT_EQ(g.param_names[4], "Weight_Fraction");
  EXPECT_EQ(g.param_names[5], "Par_1");
  EXPECT_EQ(g.param_names[14], "Par_10");
  EXPECT_EQ(g.title, "run1.dat");
  // After reading, the temperature is already chosen as the abscissa.
  EXPECT_EQ(g.select_x, (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // Cell volume and parameter 10 against the temperature, chi2 too.
  g.select_y[1] = g.select_y[3] = g.select_y[14] = 1;
  // The selections are indexed by quantity, but the curves are numbered in the order of the chosen
  // quantities: 1, 3 and 14 become curves 0, 1 and 2. That is why select_err[3] shows up as
  // errbar_on[1] and select_legend[14] as legend_on[2].
  g.select_err[3] = 1;
  g.select_legend[14] = 1;
  Build_Seq_Curves(g, "run.seq", status, message);
  ASSERT_EQ(status, 0) << message;
  EXPECT_EQ(g.n_plots, 3);
  EXPECT_EQ(g.n_points[0], 3);
  EXPECT_EQ(g.legend_text[1], "Unit_Cell_Volume");
  EXPECT_TRUE(g.errbar_on[1]);
  EXPECT_TRUE(g.legend_on[2]);
  for (int b = 0; b < 3; ++b) {
    EXPECT_FLOAT_EQ(g.X(b, 0), 110.0f + 10 * b);
    EXPECT_FLOAT_EQ(g.X(b, 2), 110.0f + 10 * b);
    EXPECT_FLOAT_EQ(g.Y(b, 0), 2.5f + b);        // Global Chi**2, no deviation
    EXPECT_FLOAT_EQ(g.E(b, 0), 0.0f);
    EXPECT_FLOAT_EQ(g.Y(b, 1), 101.5f + b);      // phase 1's volume only
    EXPECT_FLOAT_EQ(g.E(b, 1), 0.01f);
    EXPECT_FLOAT_EQ(g.Y(b, 2), 10.0f * (b + 1) + 0.25f);
  }
  // No abscissa checked: the run's number in the series.
  g.select_x.assign(15, 0);
  // The curves are built again from the blocks already held in g, so a changed selection needs no
  // second reading.
  Build_Seq_Curves(g, "run.seq", status, message);
  EXPECT_FLOAT_EQ(g.X(2, 0), 3.0f);
}

TEST(Seq_Reader, FaultsAndShortBlocksAreRefused) {
  const std::string ok = Seq_Text(2);
  const auto replace = [&](std::string from, std::string to) {
    std::string t = ok;
    // Only the first occurrence is changed, so each of these faults falls in block 1.
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "No lines could be read"},
      {"only\nlines\n", "No Sequential Blocks was found!"},
      {replace("NUMPAR    10", "NUMPAR"), "Error reading the number of Parameters!"},
      {replace("N_PATT     1", "N_PAT"), "Error reading the number of Patterns!"},
      {replace("NPHASE     2", "NPHASE 2 2"), "Error reading the number of Phases!"},
      {replace("R_Bragg(%):  5  0.5", "R_Bragg(%):  0.5"), "Error reading the Phase Parameters!"},
      {replace("Par_3  3.25", "Par_3"), "Error reading the Plot Parameters!"},
  };
  for (const auto& [text, expected] : cases) {
    Generic_Graph_State g;
    int status = 0;
    std::string message;
    Read_Seq_Lines(Lines_Of(text), "run.seq", g, status, message);
    EXPECT_EQ(status, 1) << expected;
    EXPECT_EQ(message, expected);
  }
  // The second block stops after four parameters: its tenth is not read
  // from the next block's lines.
  Generic_Graph_State g;
  int status = -1;
  std::string message;
  Read_Seq_Lines(Lines_Of(Seq_Text(3, 2)), "run.seq", g, status, message);
  // Reading accepts the short block. The fault appears only when curves are built from a quantity
  // that the block lacks.
  ASSERT_EQ(status, 0) << message;
  g.select_y[14] = 1;
  Build_Seq_Curves(g, "run.seq", status, message);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(message, "run.seq, line 23: this block is shorter than the first block's layout (no line for "
                     "\"Par_10\")");
  EXPECT_EQ(g.n_plots, 0);
  // Its first parameter is there.
  g.select_y.assign(15, 0);
  // Index 5 is Par_1, which the short block does have. The refused build before it emptied the
  // plot but kept the blocks, so this one can succeed on the same state.
  g.select_y[5] = 1;
  Build_Seq_Curves(g, "run.seq", status, message);
  EXPECT_EQ(status, 0) << message;
}

// ---- the 3D model's scene and view rules ---------------------------------------

Pattern_Grid Small_Grid(int nx, int ny, float x0, float x1, bool flat = false) {
  // Makes a grid with evenly spaced x, so nx must be at least 2 for the division. Unless flat, z
  // is i + 3k, with its lowest value at the first point and its highest at the last: 0 and 18 for
  // 10 by 4.
  Pattern_Grid g;
  for (int i = 0; i < nx; ++i) g.x.push_back(x0 + (x1 - x0) * i / (nx - 1));
  for (int k = 0; k < ny; ++k) g.y.push_back(100.0f + 10 * k);
  for (int k = 0; k < ny; ++k)
    for (int i = 0; i < nx; ++i) g.z.push_back(flat ? 7.0f : static_cast<float>(i + 3 * k));
  g.y_title = ORBX_Kit::Padded_To_Width("Temperature", 30);
  return g;
}

TEST(Model3D_Scene, LandscapeFacetsRodsAndLabels) {
  Model3D_State st;
  const Pattern_Grid g = Small_Grid(10, 4, 10, 100);
  const Model3D_Scene s = Build_Model3D_Scene(g, st, "2theta (deg)", 4);
  EXPECT_EQ(s.x.size(), 40u);
  // Each facet spans one cell between neighbouring columns and patterns, so there are 9 * 3 = 27.
  // Its corners are vertex numbers counted from 1, and the first is repeated to close the outline.
  ASSERT_EQ(s.facets.size(), 27u);
  EXPECT_EQ(s.facets[0], (std::array<int, 5>{1, 2, 12, 11, 1}));
  EXPECT_EQ(s.facets[9], (std::array<int, 5>{11, 12, 22, 21, 11}));
  EXPECT_EQ(s.max_vertices, 120);
  EXPECT_EQ(s.max_facets, 360);
  // L = 3, W = 2, H = 2.5, h = H/3: the lowest point on the floor, the
  // highest at 2H/3, the first pattern at the back.
  EXPECT_FLOAT_EQ(s.y[0], -2.5f / 3);
  EXPECT_FLOAT_EQ(s.y[39], 2 * 2.5f / 3);
  EXPECT_FLOAT_EQ(s.x[0], -1.5f);
  EXPECT_FLOAT_EQ(s.x[9], 1.5f);
  EXPECT_FLOAT_EQ(s.z[0], -1.0f);
  EXPECT_FLOAT_EQ(s.z[39], 1.0f);
  // The texts come in a fixed order that the indices below rely on: five x labels, the x title,
  // five row labels and the row title.
  ASSERT_EQ(s.texts.size(), 12u);
  const std::vector<std::string> x_labels = {"10.0", "32.5", "55.0", "77.5", "100.0"};
  for (int q = 0; q < 5; ++q) {
    EXPECT_EQ(s.texts[q].text, x_labels[q]);
    EXPECT_FLOAT_EQ(s.texts[q].anchor[0], -1.5f + 0.75f * q);
    EXPECT_FLOAT_EQ(s.texts[q].anchor[2], 0.625f * 2);
  }
  EXPECT_EQ(s.texts[5].text, "2theta (deg)");
  // Four patterns: only the first and the last value beside the rod.
  const std::vector<std::string> four = {"130.0", "", "", "", "100.0"};
  // The row labels run from the last pattern to the first, so 130.0 comes before 100.0.
  for (int q = 0; q < 5; ++q) EXPECT_EQ(s.texts[6 + q].text, four[q]) << q;
  EXPECT_EQ(s.texts[11].text, "Temperature");
  const Model3D_Scene five = Build_Model3D_Scene(Small_Grid(10, 5, 10, 100), st, "x", 5);
  // Rows ny, 3 ny/4, ny/2, ny/4 and 1 in integer division: 5, 3, 2, 1, 1.
  const std::vector<std::string> all = {"140.0", "120.0", "110.0", "100.0", "100.0"};
  for (int q = 0; q < 5; ++q) EXPECT_EQ(five.texts[6 + q].text, all[q]) << q;
  // The rods: along x at y = -h, z = 0.55 W, and along z at x = -0.55 L.
  ASSERT_EQ(s.rods.size(), 2u * 19 * 8 * 6);
  float x_lo = 1e9, x_hi = -1e9, y_mid = 0, z_mid = 0;
  // The first half of the rod points belongs to the rod along x, the second to the rod along z.
  // The extremes give a rod's ends, and the mean over its points gives the position of its axis.
  const std::size_t half = s.rods.size() / 2;
  for (std::size_t r = 0; r < half; ++r) {
    x_lo = std::min(x_lo, s.rods[r][0]);
    x_hi = std::max(x_hi, s.rods[r][0]);
    y_mid += s.rods[r][1] / half;
    z_mid += s.rods[r][2] / half;
  }
  EXPECT_NEAR(x_lo, -1.5f, 1e-5);
  EXPECT_NEAR(x_hi, 1.5f, 1e-5);
  EXPECT_NEAR(y_mid, -2.5f / 3, 1e-4);
  EXPECT_NEAR(z_mid, 1.1f, 1e-4);
  float px = 0, z_lo = 1e9, z_hi = -1e9;
  for (std::size_t r = half; r < s.rods.size(); ++r) {
    px += s.rods[r][0] / half;
    z_lo = std::min(z_lo, s.rods[r][2]);
    z_hi = std::max(z_hi, s.rods[r][2]);
  }
  EXPECT_NEAR(px, -0.55f * 3, 1e-4);
  EXPECT_NEAR(z_lo, -1.0f, 1e-5);
  EXPECT_NEAR(z_hi, 1.0f, 1e-5);
  EXPECT_EQ(s.materials[1], 160 + 256 * 50 + 65536 * 192);
  EXPECT_EQ(s.materials[6], 0);
}

TEST(Model3D_Scene, AFlatGridLiesOnTheFloorAndScaleYDoublesTheHeight) {
  Model3D_State st;
  const Model3D_Scene flat = Build_Model3D_Scene(Small_Grid(10, 4, 0, 9, true), st, "x", 4);
  // A flat grid has no span between lowest and highest value to scale by; all its points must land
  // on the floor and stay finite.
  for (float y : flat.y) EXPECT_FLOAT_EQ(y, -2.5f / 3);
  st.scale_y = 2;
  const Model3D_Scene tall = Build_Model3D_Scene(Small_Grid(10, 4, 0, 9), st, "x", 4);
  // The factor doubles H to 5, so the floor moves to -5/3 and the top to 10/3. The labels are
  // anchored to the floor and must move with it.
  EXPECT_FLOAT_EQ(tall.y[0], -5.0f / 3);
  EXPECT_FLOAT_EQ(tall.y[39], 10.0f / 3);
  EXPECT_FLOAT_EQ(tall.texts[0].anchor[1], -5.0f / 3);
}

TEST(Model3D_View, WheelDragAnimationAndScaleLimits) {
  Model3D_State s;
  // More steps are taken than the range needs, in both directions, to show that the distance stops
  // at 30 and at 2. The distance held for the dialog follows.
  for (int k = 0; k < 15; ++k) Wheel_Step(s, true);
  EXPECT_EQ(s.view_distance, 30.0f);
  for (int k = 0; k < 40; ++k) Wheel_Step(s, false);
  EXPECT_EQ(s.view_distance, 2.0f);
  EXPECT_EQ(s.view_dialog_distance, 2);
  // A drag across the whole width turns by 180 degrees; past -180 it goes
  // on from +180.
  s.view_rotation = -170;
  s.drag_x = 0;
  s.drag_y = 400;
  // A move of 120 in a width of 1200 is a tenth of 180 degrees: -170 - 18 = -188, which becomes
  // 172.
  Drag_Rotation(s, 120, 400, 1200, 800);
  EXPECT_NEAR(s.view_rotation, 172.0f, 1e-4);
  Drag_Rotation(s, 120, 2400, 1200, 800);  // far upwards: the elevation stops
  EXPECT_FLOAT_EQ(s.view_elevation, -89.9f);
  Drag_Rotation(s, 120, -4000, 1200, 800);
  EXPECT_FLOAT_EQ(s.view_elevation, 89.9f);
  // The viewer's position from its angles.
  s.view_elevation = 0;
  s.view_rotation = 90;
  s.view_distance = 10;
  Update_View_Position(s);
  EXPECT_NEAR(s.eye_x, 10, 1e-4);
  EXPECT_NEAR(s.eye_z, 0, 1e-4);
  // The animation wraps from the opposite end.
  const std::vector<std::array<float, 3>> steps = {{178, 5, -175}, {179, 5, -175}, {-178, -5, 175}, {10, 2, 12}};
  for (const auto& a : steps) {
    // Passing the limit restarts from the opposite end plus one step, so the overshoot is lost:
    // 178 + 5 and 179 + 5 both give -175.
    s.view_rotation = a[0];
    s.animation_step = a[1];
    Animation_Step(s);
    EXPECT_FLOAT_EQ(s.view_rotation, a[2]) << a[0];
  }
  // The limits 0.2 and 5 are themselves allowed. The two refused calls both ask for a y factor of
  // 1, so the 5 found at the end shows that a refusal stores nothing.
  EXPECT_TRUE(Set_Scale_Factors(s, 0.2f, 5.0f, 1.0f));
  EXPECT_FALSE(Set_Scale_Factors(s, 0.19f, 1, 1));
  EXPECT_FALSE(Set_Scale_Factors(s, 1, 1, 5.01f));
  EXPECT_FLOAT_EQ(s.scale_y, 5.0f);
}

// ---- the sequential run ------------------------------------------------------------

TEST(Sequential_Run, ArgumentTextAndArgumentVector) {
  Sequential_Run r;
  r.pcr_code = "C:\\work\\sample";
  r.data_code = "run";
  r.first = 1;
  r.last = 40;
  r.save_prf = true;
  // In the text each number fills six places after a blank. A number of seven digits does not fit
  // and is shown as asterisks, as 1234567 is further down, so this text cannot stand in for the
  // argument vector.
  EXPECT_EQ(Sequential_Arguments(r), "cyc C:\\work\\sample run      1     40 Y N N N N");
  r.temperature_file = "temps.dat";
  r.last = 1234567;
  r.calc_files = true;
  EXPECT_EQ(Sequential_Arguments(r), "cyc C:\\work\\sample run      1 ****** Y N N N Y -temp temps.dat");
  // One word each, the numbers whole; a console build is told not to wait
  // for Enter at the end, a windowed one is not.
  Preferences().Kestrano_Exe = "/opt/k/KestranoC";
  // The blank in this name must stay inside one argument; splitting the joined text at blanks
  // would break it in two.
  r.pcr_code = "my run/sample";
  const Program_Start console = Sequential_Start(r);
  EXPECT_EQ(console.argv, (std::vector<std::string>{"/opt/k/KestranoC", "cyc", "my run/sample", "run", "1",
                                                     "1234567", "Y", "N", "N", "N", "Y", "N", "-temp", "temps.dat"}));
  EXPECT_TRUE(console.wait);
  Preferences().Kestrano_Exe = "/opt/k/KestranoW";
  EXPECT_EQ(Sequential_Start(r).argv.size(), console.argv.size() - 1);
  // The preferences are shared by all tests in the program, so the defaults are put back. The
  // checks above are EXPECTs, which do not leave the test, so a failed one does not skip this
  // line.
  Preferences() = Plotter_Preferences{};
}

}  // namespace
