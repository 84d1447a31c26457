// The 2D mode's computations on the synthetic numors against the numpy and
// scipy references of tools/plotter/detector2d_fixtures.py.
#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <sstream>

#include "detector2d_fixtures.h"
#include "plotter/dravelin/detector2d.h"
#include "raw_data/orbx_raw_data.h"

namespace {

using namespace Dravelin;
using namespace Detector2D_Tests;
namespace rd = ORBX_Raw_Data;

// Loaded appends path to Data_Root(), Read_Reference takes ref, and item goes to
// Instrument_Of_Item, so the three must describe the same numor.
struct Numor_Case {
  const char* path;
  const char* ref;
  int item;  // of the instrument list
};
const Numor_Case Cases[] = {{"data/QH/000101", "000101.ref", 3},
                            {"262/qh/qh_0/000301", "000301.ref", 4},
                            {"data/QM8/000401", "000401.ref", 6}};

// The state with one numor read and current, its geometry set.
TwoD_Mode_State Loaded(const Numor_Case& c) {
  TwoD_Mode_State s;
  const Instrument_Choice i = Instrument_Of_Item(c.item);
  s.instrument_name = i.name;
  s.pixels_x = i.pixels_x;
  s.pixels_y = i.pixels_y;
  // The geometry is filled in by hand from the instrument's entry, since no panel runs here to
  // choose it.
  s.pixels_per_frame = i.pixels_x * i.pixels_y;
  s.has_geometry = true;
  s.numors.resize(1);
  rd::Read_SXTAL_Numor((Data_Root() / c.path).string(), i.name, s.numors[0]);
  // EXPECT, not ASSERT: a function that returns a value cannot hold a fatal gtest assertion. After
  // a failed read the test therefore goes on with whatever the record holds.
  EXPECT_FALSE(rd::Numor_Error) << rd::Numor_Error_Message;
  s.numors_read = 1;
  // Indices of numors count from 1, so 1 means numors[0].
  s.current_index = 1;
  s.frame_count = s.numors[0].n_frames;
  Set_Numor_Geometry(s);
  return s;
}

// The tolerance is absolute up to a wanted value of 1 and relative above it: with tol 1e-6 a
// wanted 5000 may be off by 0.005. A failure leaves only this function, and the calling test goes
// on.
void Expect_Near_All(const std::vector<float>& got, const std::vector<double>& want, double tol,
                     const std::string& what) {
  // Must be fatal: the loop below indexes want by the size of got.
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i)
    ASSERT_NEAR(got[i], want[i], tol * std::max(1.0, std::fabs(want[i]))) << what << " at " << i;
}

TEST(Detector2D, StrongestPixelIsTheFirstOfTiesAndPixelHklEqualsNumpy) {
  for (const Numor_Case& c : Cases) {
    SCOPED_TRACE(c.path);
    TwoD_Mode_State s = Loaded(c);
    const Reference r = Read_Reference(c.ref);
    int pixel = 0, frame = 0;
    Strongest_Pixel(s.numors[0], pixel, frame);
    EXPECT_EQ(pixel, r["strongest"][0]);
    EXPECT_EQ(frame, r["strongest"][1]);
    // The keys hkl#1, hkl#2, ... are read until one has no numbers. Each holds the three whole
    // arguments of Pixel_HKL, then the h, k, l expected from them.
    for (int k = 1; !r["hkl#" + std::to_string(k)].empty(); ++k) {
      const auto& v = r["hkl#" + std::to_string(k)];
      const auto h = Pixel_HKL(s.numors[0], int(v[0]), int(v[1]), int(v[2]));
      for (int a = 0; a < 3; ++a)
        EXPECT_NEAR(h[a], v[3 + a], 2e-5) << "pixel " << v[0] << " " << v[1];
    }
  }
  rd::SXTAL_Numor_Record empty;
  // Both start at 0, so the 1 expected for a record without counts shows that the function writes
  // its outputs in that case too.
  int pixel = 0, frame = 0;
  Strongest_Pixel(empty, pixel, frame);
  EXPECT_EQ(pixel, 1);
  EXPECT_EQ(frame, 1);
}

TEST(Detector2D, VolumeEqualsNumpyHistogramOfEveryPixel) {
  for (const Numor_Case& c : {Cases[0], Cases[1]}) {
    SCOPED_TRACE(c.path);
    TwoD_Mode_State s = Loaded(c);
    const Reference r = Read_Reference(c.ref);
    ::testing::internal::CaptureStdout();
    // The natural steps are checked from what this call prints, the scaled ones from the state it
    // fills.
    Build_Reciprocal_Volume(s);
    const std::string listing = ::testing::internal::GetCapturedStdout();
    // The listing's steps are the natural ones, before the volume's
    // scaling; in reciprocal angstroms each is scaled by its axis' length.
    std::array<double, 3> rlu{}, per_angstrom{};
    {
      // Gives the text behind a label. The labels include their leading blanks, so the listing's
      // layout is checked along with its numbers.
      const auto after = [&](const std::string& label) {
        return listing.substr(listing.find(label) + label.size());
      };
      std::istringstream a(after("     h-steps(r.l.u.) : ")), b(after("   h-steps(1/angstr) : "));
      a >> rlu[0] >> rlu[1] >> rlu[2];
      b >> per_angstrom[0] >> per_angstrom[1] >> per_angstrom[2];
    }
    for (int a = 0; a < 3; ++a) {
      const auto& ub = ORBX_Raw_Data::Current_Orient.UB;
      // The length of column a of UB, the reciprocal axis in 1/angstrom. A column (0.3, 0, 0.4)
      // has length 0.5, so a step of 0.02 r.l.u. would be listed as 0.01.
      const double length = std::sqrt(ub[0][a] * ub[0][a] + ub[1][a] * ub[1][a] + ub[2][a] * ub[2][a]);
      EXPECT_NEAR(per_angstrom[a], rlu[a] * length, 1e-4 * rlu[a] * length + 1e-7) << a;
    }
    // The sizes come first and are fatal, since the steps and cells below mean nothing on another
    // grid.
    ASSERT_EQ(s.n_h, r["grid_n"][0]);
    ASSERT_EQ(s.n_k, r["grid_n"][1]);
    ASSERT_EQ(s.n_l, r["grid_n"][2]);
    for (int a = 0; a < 3; ++a) {
      EXPECT_NEAR(s.hkl_min[a], r["grid_min"][a], 2e-5);
      EXPECT_NEAR(s.hkl_step[a], r["grid_step"][a], 2e-5);
    }
    // The last of n values lies n - 1 steps after the first. An error in the step is multiplied by
    // that count, hence a wider tolerance than for the step itself.
    EXPECT_NEAR(s.h_values.back(), r["grid_min"][0] + (s.n_h - 1) * r["grid_step"][0], 1e-4);
    // Single against double precision: a pixel within rounding of a cell
    // boundary may fall into the neighbouring cell.
    const auto& want = r["volume"];
    ASSERT_EQ(s.volume.size(), want.size());
    int differ = 0;
    double total = 0, total_want = 0;
    for (std::size_t i = 0; i < want.size(); ++i) {
      if (std::fabs(s.volume[i] - want[i]) > 1e-3 * std::max(1.0, want[i])) ++differ;
      total += s.volume[i];
      total_want += want[i];
    }
    // Whole-number division: 10000 cells allow 20 + 2 that differ, and fewer than 500 cells still
    // allow 2.
    EXPECT_LE(differ, int(want.size() / 500) + 2);
    // A pixel that lands in the next cell hardly changes the sum, while counts dropped or entered
    // twice would.
    EXPECT_NEAR(total, total_want, 1e-3 * total_want);
  }
}

// The box runs from the numor's hkl up to its scan end, widened by the
// pixels' corners: an hkl away from the pixels does not raise the maximum.
TEST(Detector2D, TheBoxStartsFromTheHklAsMinimumAndTheScanEndAsMaximum) {
  for (const Numor_Case& c : Cases) {
    SCOPED_TRACE(c.path);
    TwoD_Mode_State s = Loaded(c);
    const Reference r = Read_Reference(c.ref);
    // Set after the read and before the build. For h and l the minimum is above the maximum, so a
    // box that first sorted the two ends would give other limits.
    s.numors[0].hkl_min = {1.0f, 0.0f, 2.0f};
    s.numors[0].hkl_max = {0.0f, 0.0f, 0.0f};
    ::testing::internal::CaptureStdout();
    Build_Reciprocal_Volume(s);
    const std::string listing = ::testing::internal::GetCapturedStdout();
    const auto three = [&](const std::string& label) {
      std::array<double, 3> v{};
      std::istringstream in(listing.substr(listing.find(label) + label.size()));
      in >> v[0] >> v[1] >> v[2];
      return v;
    };
    const auto lo = three("       h-min(r.l.u.) : "), hi = three("       h-max(r.l.u.) : "),
               div = three("   Initial divisions : ");
    for (int a = 0; a < 3; ++a) {
      EXPECT_NEAR(lo[a], r["far_min"][a], 1e-4) << a;
      EXPECT_NEAR(hi[a], r["far_max"][a], 1e-4) << a;
      EXPECT_EQ(div[a], r["far_divisions"][a]) << a;
      // The minimum kept in the state must be the one listed, not only the printed text.
      EXPECT_NEAR(s.hkl_min[a], r["far_min"][a], 1e-4) << a;
    }
  }
}

TEST(Detector2D, CutsAndProjectionsAreSlicesAndSumsOfTheVolume) {
  const Reference r = Read_Reference("000101.ref");
  TwoD_Mode_State s;
  s.n_h = int(r["grid_n"][0]);
  s.n_k = int(r["grid_n"][1]);
  s.n_l = int(r["grid_n"][2]);
  // The volume comes from the reference and not from Build_Reciprocal_Volume, so a failure here
  // lies in the slicing or summing alone.
  s.volume.assign(r["volume"].begin(), r["volume"].end());
  // The axes must be filled before the view cases below, which take their expected lengths from
  // them. Only the first entry names std::tuple; the others take its type.
  for (auto [axis, n, a] :
       {std::tuple{&s.h_values, s.n_h, 0}, {&s.k_values, s.n_k, 1}, {&s.l_values, s.n_l, 2}})
    for (int i = 0; i < n; ++i) axis->push_back(float(r["grid_min"][a] + i * r["grid_step"][a]));
  // nx is the length of the horizontal axis: h for the L and K views, k for the H view.
  struct View_Case {
    char view;
    bool projection;
    int slice;
    const char* key;
    std::size_t nx;
  };
  for (const View_Case& v : {View_Case{'L', false, 5, "cut_L_5", s.h_values.size()},
                             {'K', false, 3, "cut_K_3", s.h_values.size()},
                             {'H', false, 7, "cut_H_7", s.k_values.size()},
                             {'L', true, 1, "projection_L", s.h_values.size()},
                             {'K', true, 1, "projection_K", s.h_values.size()},
                             {'H', true, 1, "projection_H", s.k_values.size()}}) {
    s.l_view = v.view == 'L';
    s.k_view = v.view == 'K';
    s.h_view = v.view == 'H';
    s.projection = v.projection;
    s.current_frame = v.slice;
    Build_Reciprocal_Image(s);
    Expect_Near_All(s.image, r[v.key], 1e-5, v.key);
    EXPECT_EQ(s.image_x.size(), v.nx);
    EXPECT_EQ(s.x_first, s.image_x.front());
    EXPECT_EQ(s.y_last, s.image_y.back());
  }
  // The L view wins whatever the other flags hold.
  s.h_view = s.k_view = s.l_view = true;
  // The last case of the loop left the projection on; the cut needs it off again.
  s.projection = false;
  s.current_frame = 5;
  Build_Reciprocal_Image(s);
  Expect_Near_All(s.image, r["cut_L_5"], 1e-5, "L over the others");
}

TEST(Detector2D, FrameAndAllFrameImagesWithTheirScalesEqualNumpy) {
  TwoD_Mode_State s = Loaded(Cases[0]);
  const Reference r = Read_Reference("000101.ref");
  s.current_frame = int(r["image_frame"][0]);
  for (auto [scale, key] : {std::pair{0, "image"}, {1, "image_log"}, {2, "image_sqrt"}}) {
    s.intensity_scale = scale;
    // The image is built anew from the counts for each scale. Scaling the previous image instead
    // would make the third one a root of logarithms.
    Build_Detector_Image(s);
    Expect_Near_All(s.image, r[key], 1e-6, key);
  }
  s.intensity_scale = 0;
  s.projection = true;
  Build_Detector_Image(s);
  Expect_Near_All(s.image, r["image_all"], 1e-6, "all frames");
  // The scales' edges: below 1 no logarithm, at or below 0 no root.
  std::vector<float> v{0.5f, 1.0f, -4.0f, 0.0f, std::exp(2.0f)};
  // Copied before the first call, which changes its vector in place.
  std::vector<float> w = v;
  Apply_Intensity_Scale(v, 1);
  Expect_Near_All(v, {0, 0, 0, 0, 2}, 1e-6, "log");
  Apply_Intensity_Scale(w, 2);
  Expect_Near_All(w, {std::sqrt(0.5), 1, 0, 0, std::exp(1.0)}, 1e-6, "sqrt");
}

TEST(Detector2D, CrossSectionsEqualScipyMapCoordinatesInPixelAndReciprocalAxes) {
  const Reference r = Read_Reference("section.ref");
  TwoD_Mode_State s = Loaded(Cases[0]);
  s.current_frame = 3;
  Build_Detector_Image(s);
  s.image_x.clear();
  s.image_y.clear();
  // Pixel axes numbered from 1, so that the lines' ends are given in pixel numbers.
  for (int i = 1; i <= 32; ++i) s.image_x.push_back(float(i)), s.image_y.push_back(float(i));
  // A reference line holds the start (x, y), the end (x, y) and then one expected value for each
  // section point, which is why those begin at index 4.
  const auto run = [&](const std::vector<double>& line, const char* what) {
    for (int i = 0; i < Section_Points; ++i) {
      // Dividing by Section_Points - 1 puts the first point on the line's start and the last on
      // its end.
      const double t = i / double(Section_Points - 1);
      s.section_points[i] = {float(line[0] + t * (line[2] - line[0])),
                             float(line[1] + t * (line[3] - line[1]))};
    }
    // Every instrument gets its profile (QM8 too: no stale curve).
    s.instrument_name = "QM8";
    Compute_Section_Profile(s);
    for (int i = 0; i < Section_Points; ++i)
      ASSERT_NEAR(s.section_values[i], line[4 + i], 2e-3 * std::max(1.0, std::fabs(line[4 + i])))
          << what << " point " << i;
  };
  for (int k = 1; k <= 3; ++k) run(r["pixel_line#" + std::to_string(k)], "pixel line");
  // A small image with axes of its own: the line's ends are now axis values, which the profile has
  // to turn into places in the image.
  s.image.assign(r["small_image"].begin(), r["small_image"].end());
  s.image_x.assign(r["small_x"].begin(), r["small_x"].end());
  s.image_y.assign(r["small_y"].begin(), r["small_y"].end());
  for (int k = 1; k <= 2; ++k) run(r["axis_line#" + std::to_string(k)], "axis line");
}

TEST(Detector2D, TheSurfaceZoneIsPixelsOrTheCellsOfTheReciprocalAxes) {
  TwoD_Mode_State s;
  for (int i = 1; i <= 32; ++i) s.image_x.push_back(float(i)), s.image_y.push_back(float(i));
  // The zone is x from, x to, y from, y to. In pixels the ends go to the nearest one, 4.6 to 5 and
  // 8.4 to 8, and are held inside the image, 0.2 to 1 and 40 to 32.
  s.zone = {4.6f, 8.4f, 0.2f, 40.0f};
  EXPECT_EQ(Zone_Indices(s), (std::array<int, 4>{5, 8, 1, 32}));
  // Axes of 0.25 r.l.u. from -1: the zone's r.l.u. become their cells.
  s.reciprocal_space = true;
  s.image_x.clear();
  s.image_y.clear();
  for (int i = 0; i < 9; ++i) s.image_x.push_back(-1.0f + 0.25f * i);
  for (int i = 0; i < 5; ++i) s.image_y.push_back(0.5f + 0.25f * i);
  // Here an end belongs to the cell that begins at or below it: (-0.6 + 1) / 0.25 = 1.6 lies in
  // the second cell and 1.3 / 0.25 = 5.2 in the sixth. Taking the nearest axis value would give 3
  // for the first. The upper y end, 1.5, is the last axis value and gives cell 5.
  s.zone = {-0.6f, 0.3f, 0.5f, 1.5f};
  EXPECT_EQ(Zone_Indices(s), (std::array<int, 4>{2, 6, 1, 5}));
}

TEST(Detector2D, OmegaProfileIsThePerFrameSumScaled) {
  TwoD_Mode_State s = Loaded(Cases[0]);
  const Reference r = Read_Reference("000101.ref");
  // With this display kind Compute_Section_Profile fills omega_values.
  s.display_kind = 1;
  Compute_Section_Profile(s);
  Expect_Near_All(s.omega_values, r["omega_sums"], 1e-6, "sums");
  // Column 1 is the second frame. Its value must then be exactly 0 at both scales, not the minus
  // infinity of a logarithm of 0.
  s.numors[0].frame_params(2, 1) = 0.0f;
  for (int scale : {1, 2}) {
    s.intensity_scale = scale;
    Compute_Section_Profile(s);
    EXPECT_EQ(s.omega_values[1], 0.0f);
    EXPECT_NEAR(s.omega_values[0],
                scale == 1 ? std::log(r["omega_sums"][0]) : std::sqrt(r["omega_sums"][0]), 1e-4);
  }
  // Without frames the list must be emptied, not left with the values of the call before.
  s.frame_count = 0;
  Compute_Section_Profile(s);
  EXPECT_TRUE(s.omega_values.empty());
}

TEST(Detector2D, UbTextReadsThreeRowsAndKeepsTheRowsThatFail) {
  struct Case {
    const char* text;
    bool all;
    rd::Matrix3 want;
  };
  // Nines stand in no input text, so a 9 in the result marks a row left as it was.
  const rd::Matrix3 start{{{9, 9, 9}, {9, 9, 9}, {9, 9, 9}}};
  // Blanks or commas separate the numbers, and lines may end in CR LF. A bad row does not stop the
  // reading: after "foo" the third row is still taken, though the result is false.
  for (const Case& c : {Case{"1 2 3\n4 5 6\n7 8 9", true, {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}}},
                        Case{" 0.1, 0.2 0.3\r\n-1e-1 0 2\r\n0.5 0.25 -0.125\r\n",
                             true,
                             {{{0.1f, 0.2f, 0.3f}, {-0.1f, 0, 2}, {0.5f, 0.25f, -0.125f}}}},
                        Case{"1 2 3", false, {{{1, 2, 3}, {9, 9, 9}, {9, 9, 9}}}},
                        Case{"1 2 3\nfoo\n7 8 9", false, {{{1, 2, 3}, {9, 9, 9}, {7, 8, 9}}}},
                        Case{"", false, start}}) {
    rd::Matrix3 ub = start;
    EXPECT_EQ(Read_UB_Text(c.text, ub), c.all) << c.text;
    EXPECT_EQ(ub, c.want) << c.text;
  }
  const rd::Matrix3 ub{{{-0.099f, 0.005f, -0.159f}, {0.067f, -0.149f, -0.046f}, {1, 2, 3}}};
  EXPECT_EQ(UB_Text(ub, "\n"),
            " -0.099000  0.005000 -0.159000\n  0.067000 -0.149000 -0.046000\n"
            "  1.000000  2.000000  3.000000");
  // The exact comparison holds because these values have at most three decimals, and the six that
  // are printed read back as the same floats.
  rd::Matrix3 back{};
  EXPECT_TRUE(Read_UB_Text(UB_Text(ub, "\r\n"), back));
  EXPECT_EQ(back, ub);
}

TEST(Detector2D, FileNamesGiveNumorsAndPanelTextsHaveTheirLayouts) {
  // The whole name must be a number that fits an int, apart from blanks around it: "12a" and the
  // eleven nines give -1, " 42 " gives 42.
  for (auto [name, n] : {std::pair{"0123", 123},
                         {"readme", -1},
                         {"000101", 101},
                         {"", -1},
                         {"12a", -1},
                         {"99999999999", -1},
                         {"-5", -5},
                         {" 42 ", 42}})
    EXPECT_EQ(Numor_Of_File_Name(name), n) << name;
  rd::SXTAL_Numor_Record num;
  num.scan_type = "omega";
  // An omega scan shows whole indices: 1.6 becomes 2, -0.4 becomes 0 without a minus sign, and the
  // half in 2.5 goes up to 3.
  num.hkl_min = {1.6f, -0.4f, 2.5f};
  num.hkl_max = {0, 0, 0};
  num.angles = {10, 20, 30, 40, 0};
  num.frame_params.Assign(7, 2, 0.0f);
  // Row 3, column 1 is the angle of frame 2, which the omega line shows in place of the stored 30.
  // The line lists the first four angles in reverse order.
  num.frame_params(3, 1) = 31.5f;
  EXPECT_EQ(Reflection_Line(num), " ===> hkl: (   2   0   3)");
  EXPECT_EQ(Angles_Line(num, 2), "     40.0000     31.5000     20.0000     10.0000");
  num.scan_type = "Omega";  // not "omega": the stored angles
  EXPECT_EQ(Angles_Line(num, 2), "     40.0000     30.0000     20.0000     10.0000");
  num.scan_type = "q-scan";
  // 3.25 is exact in binary, so one decimal gives 3.2 by rounding the tie to even.
  num.hkl_max = {2.0f, 0.0f, 3.25f};
  EXPECT_EQ(Reflection_Line(num), " => Q-scan: (  1.6 -0.4  2.5) --> (  2.0  0.0  3.2)");
  EXPECT_EQ(Instrument_Of_Item(4).name, "QH");
  EXPECT_EQ(Instrument_Of_Item(4).pixels_x, 128);
  EXPECT_EQ(Detector_Window_Of("QM8").across, 640);
  EXPECT_EQ(Detector_Window_Of("qhnew").across, 128);
  EXPECT_EQ(Detector_Window_Of("2DMatrix").across, 32);
}

// One cell at level 0.5: a plain crossing (two corners below) and the
// saddle (the opposite corners below), whose four crossings are joined
// bottom-right and top-left.
TEST(Contour_Lines_Test, ACellsCrossingsAreJoinedInTheirEdgesOrder) {
  struct Case {
    const char* what;
    std::array<float, 4> v;  // rows from the bottom: a b / d c
    // The ends of the segments, in pairs: entries 0 and 1 are the first segment, 2 and 3 the
    // second. Both are in units of the cell's sides.
    std::vector<double> x, y;
  };
  const Case cases[] = {
      {"left below", {0, 1, 0, 1}, {0.5, 0.5}, {0, 1}},
      {"saddle", {1, 0, 0, 1}, {0.5, 1, 0.5, 0}, {0, 0.5, 1, 0.5}},
      {"none crossed", {1, 1, 1, 1}, {}, {}},
  };
  for (const Case& c : cases) {
    std::vector<Contour_Segments> got;
    // The cell is 1 wide and 2 high, so exchanged axes would show; the expected y values are
    // doubled to match.
    Contour_Lines(c.v.data(), 2, {0, 1}, {0, 2}, {0.5}, 1, got);
    ASSERT_EQ(got.size(), 1u) << c.what;
    std::vector<double> y;
    for (double t : c.y) y.push_back(2 * t);
    EXPECT_EQ(got[0].x, c.x) << c.what;
    EXPECT_EQ(got[0].y, y) << c.what;
  }
}

// A noisy zone (rows longer than it, values on the levels too) cut into
// any number of bands gives the segments of one band, and every segment
// joins two crossings of its level on a cell's edges.
TEST(Contour_Lines_Test, AnyNumberOfBandsGivesTheSegmentsOfOne) {
  // Each row holds three values more than the zone is wide. A walk that ignored the stride would
  // read them as data.
  const int nx = 37, ny = 41, stride = 40;
  std::vector<float> v(std::size_t(stride) * ny);
  for (std::size_t k = 0; k < v.size(); ++k) v[k] = float((k * 7919 + k * k * 31) % 23);
  std::vector<double> x(nx), y(ny), levels;
  for (int i = 0; i < nx; ++i) x[std::size_t(i)] = 1.0 + 0.5 * i;
  for (int j = 0; j < ny; ++j) y[std::size_t(j)] = -3.0 + 0.25 * j;
  // The values are whole numbers from 0 to 22. The last level, 11, meets some exactly and is also
  // out of ascending order.
  for (int k = 1; k <= 10; ++k) levels.push_back(k < 10 ? 2.3 * k : 11.0);
  std::vector<Contour_Segments> one;
  Contour_Lines(v.data(), stride, x, y, levels, 1, one);
  ASSERT_EQ(one.size(), levels.size());
  std::size_t total = 0;
  for (const auto& o : one) {
    ASSERT_EQ(o.x.size(), o.y.size());
    ASSERT_EQ(o.x.size() % 2, 0u);
    total += o.x.size() / 2;
    for (std::size_t k = 0; k < o.x.size(); k += 2) {
      // Both ends in one cell, each on a line of the grid.
      EXPECT_LE(std::abs(o.x[k] - o.x[k + 1]), 0.5);
      EXPECT_LE(std::abs(o.y[k] - o.y[k + 1]), 0.25);
      for (std::size_t e : {k, k + 1}) {
        // Back to grid indices. The steps are powers of two, so an end on a grid line gives
        // exactly a whole number and needs no tolerance.
        const double fi = (o.x[e] - 1.0) / 0.5, fj = (o.y[e] + 3.0) / 0.25;
        EXPECT_TRUE(fi == std::round(fi) || fj == std::round(fj)) << e;
      }
    }
  }
  // Keeps the comparisons below from passing on empty lists.
  EXPECT_GT(total, 1000u);
  // 41 rows of values make 40 rows of cells: 40 bands get one row each, and 100 are more than
  // there are rows.
  for (int bands : {2, 3, 7, 40, 100}) {
    std::vector<Contour_Segments> got;
    Contour_Lines(v.data(), stride, x, y, levels, bands, got);
    ASSERT_EQ(got.size(), one.size()) << bands;
    for (std::size_t m = 0; m < one.size(); ++m) {
      // Exact and in order: the bands' pieces must be joined as a single walk would have written
      // them.
      EXPECT_EQ(got[m].x, one[m].x) << bands << " level " << m;
      EXPECT_EQ(got[m].y, one[m].y) << bands << " level " << m;
    }
  }
  // Levels 2 .. 10 into one list: each its own segments, in the cells'
  // order.
  const std::vector<int> into = {0, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  std::vector<Contour_Segments> grouped, grouped_one;
  Contour_Lines(v.data(), stride, x, y, levels, 5, grouped, into);
  // The shared list follows the cells and not the levels, so its order is compared with a one-band
  // run of the same grouping. Against the separate lists only the number of ends can be compared,
  // as done below.
  Contour_Lines(v.data(), stride, x, y, levels, 1, grouped_one, into);
  ASSERT_EQ(grouped.size(), 2u);
  EXPECT_EQ(grouped[0].x, one[0].x);
  EXPECT_EQ(grouped[1].x, grouped_one[1].x);
  EXPECT_EQ(grouped[1].y, grouped_one[1].y);
  std::size_t rest = 0;
  for (std::size_t m = 1; m < one.size(); ++m) rest += one[m].x.size();
  EXPECT_EQ(grouped[1].x.size(), rest);
}

}  // namespace

