// The live plot on a real (offscreen) drawing pane of the window kit: the
// engine's records of a small pattern set up, the plot drawn through its
// hook and the main window's calls, and the pane's pixels read back.
#include "windowed/live_plot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/least_squares/least_squares.h"
#include "engine/profiles/profiles.h"
#include "engine/run/front_end_state.h"
#include "engine/run/run_messages.h"
#include "engine/tests/support/calculation_fixture.h"
#include "engine/tests/support/engine_test_support.h"
#include "engine/tests/support/simulated_examples.h"
#include "support/pixel_checks.h"
#include "text_math/format_io.h"
#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"

namespace {

namespace wk = Window_Kit;
namespace seam = Window_Kit::Test_Seam;
namespace lp = Windowed_Live_Plot;
using Data_Model::Arrays;
using Data_Model::Global;
using Data_Model::Pattern;
using Pixel_Checks::Distance;
using Pixel_Checks::Pixels_Of;

constexpr int Pane_Width = 800;
constexpr int Pane_Height = 900;
constexpr wk::Colour Mark_Green{0, 128, 0};
constexpr int Points = 161;  // x from 10 to 50 by 0.25 (exact in binary)

float X_Of(int i) { return 10.0f + 0.25f * static_cast<float>(i - 1); }
// Observed: a flat 100 with a peak of 400 at x = 30; calculated: a flat 120
// with a peak of 380, so that the three curves lie apart (the difference
// within the band of y_offset under the pattern that the frame holds).
float Observed(float x) { return 100.0f + 400.0f * std::exp(-std::pow((x - 30.0f) / 0.8f, 2.0f)); }
float Calculated(float x) {
  return 120.0f + 380.0f * std::exp(-std::pow((x - 30.0f) / 0.8f, 2.0f));
}

// One pattern of `Points` points, plot window the whole range, pattern 1
// the plot pattern, the data file "demo.dat".
void Build_Pattern() {
  Engine_Test::Fresh_Run(
      {.NPAT = 1, .MaxPOINT = Points + 20, .MaxREFLT = 400, .MaxPARAM = 4, .MaxOVERL = 4});
  Data_Model::Pattern_Record& p = Pattern(1);
  p.NPTS = Points;
  p.Thmin = 10.0f;
  p.Step = 0.25f;
  p.Thmax = 50.0f;
  p.Th1_TOF1 = 10.0f;
  p.Th2_TOF2 = 50.0f;
  for (int i = 1; i <= Points; ++i) {
    Arrays().TXV(i, 1) = X_Of(i);
    Arrays().Y(i, 1) = Observed(X_Of(i));
    Arrays().YC(i, 1) = Calculated(X_Of(i));
  }
  Global().NPHASE = 1;
  Global().Plot_Pattern = 1;
  Global().Current_Cycle = 7;
  p.Statistics.Chi2 = 1.23f;
  Run_Services::Front_End().data_name[1] = "demo";
  Run_Services::Front_End().data_ext[1] = ".dat";
}

// Reflections of pattern 1 at the given positions and phases (the counts
// of each phase set to match).
struct Reflection {
  float x;
  int phase;
};
void Set_Reflections(const std::vector<Reflection>& list) {
  for (int ph = 1; ph <= Data_Model::NPHT; ++ph)
    Data_Model::Phase_Pattern(ph, 1).Reflection_Counts = 0;
  int j = 0;
  for (const Reflection& r : list) {
    ++j;
    Arrays().IREFS(j, 1) = Profiles::Encode_Reflection({r.phase, 1, 1, 1, 0});
    Arrays().REFS(j, 2, 1) = r.x;
    ++Data_Model::Phase_Pattern(r.phase, 1).Reflection_Counts;
  }
}

class Live_Plot_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    seam::Clear_Records();
    Build_Pattern();
    window_ = wk::Open_Child_Window("Plot", Pane_Width, Pane_Height);
    wk::Make_Drawing_Pane(window_);
    Settle();
    ASSERT_EQ(wk::Drawing_Width(window_), Pane_Width);
    ASSERT_EQ(wk::Drawing_Height(window_), Pane_Height);
    lp::Plot_State() = {};
    lp::Set_Plot_Window(window_);
    Run_Services::Front_End().plot_reset = false;
  }
  void TearDown() override {
    EXPECT_EQ(seam::Unanswered_Count(), 0);
    if (wk::Bitmap_Exists(lp::Plot_State().plot_bitmap))
      wk::Destroy_Bitmap(lp::Plot_State().plot_bitmap);
    lp::Plot_State() = {};
    wk::Close_Window(window_);
    Settle();
  }
  static void Settle() {
    while (wk::Poll_Message()) {
    }
  }

  // The pixel of a point in the plot units of the picture shown.
  struct Pixel {
    int x, y;
  };
  static Pixel Pixel_Of(double x, double y) {
    const lp::Plot_Limits_Values& l = lp::Plot_State().frame;
    const double bottom = l.y_min - 3.0 * l.y_offset, top = l.y_max + l.y_offset;
    const double fx = 0.15 + 0.7 * (x - l.x_min) / (l.x_max - l.x_min);
    const double fy = 0.15 + 0.7 * (y - bottom) / (top - bottom);
    return {static_cast<int>(std::floor(fx * Pane_Width)),
            static_cast<int>(std::floor((1.0 - fy) * Pane_Height))};
  }
  // The colour within `reach` pixels of a point (a line of one pixel or a
  // marker's centre may fall on either side of the rounded position).
  static ::testing::AssertionResult Near(const seam::Image& image, double x, double y,
                                         wk::Colour colour, int reach = 1) {
    const Pixel p = Pixel_Of(x, y);
    for (int dy = -reach; dy <= reach; ++dy)
      for (int dx = -reach; dx <= reach; ++dx)
        if (Distance(image.At(p.x + dx, p.y + dy), colour) <= 8)
          return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "no (" << colour.red << ", " << colour.green << ", " << colour.blue
           << ") near pixel (" << p.x << ", " << p.y << ") of (" << x << ", " << y << ")";
  }
  // A mark is a vertical line: the colour at the exact height, one pixel
  // to either side.
  static bool Mark_At(const seam::Image& image, double x, double y) {
    const Pixel p = Pixel_Of(x, y);
    for (int dx = -1; dx <= 1; ++dx)
      if (Distance(image.At(p.x + dx, p.y), Mark_Green) <= 8) return true;
    return false;
  }

  seam::Image Grab() { return seam::Grab_Drawing(window_); }
  int window_ = 0;
};

// ---- limits -------------------------------------------------------------------------

struct Limits_Case {
  const char* name;
  std::function<void()> change;
  lp::Plot_Limits_Values expected;
};

TEST_F(Live_Plot_Test, LimitsFollowTheWindowTheExcludedRegionsAndTheKindOfData) {
  const std::vector<Limits_Case> cases = {
      {"the whole pattern", [] {}, {10.0f, 50.0f, 100.0f, 500.0f, 32.0f}},
      // The window's first and last points are found by bisection: the last
      // is the point below the upper limit.
      {"a narrower window",
       [] {
         Pattern(1).Th1_TOF1 = 20.0f;
         Pattern(1).Th2_TOF2 = 40.0f;
       },
       {20.0f, 39.75f, 100.0f, 500.0f, 32.0f}},
      {"excluded regions at both ends",
       [] {
         Pattern(1).NEXCRG = 2;
         Pattern(1).Excl_Low[1] = 0.0f, Pattern(1).Excl_High[1] = 12.0f;
         Pattern(1).Excl_Low[2] = 45.0f, Pattern(1).Excl_High[2] = 60.0f;
       },
       {12.0f, 45.0f, 100.0f, 500.0f, 32.0f}},
      {"a spike in an excluded region does not set the height",
       [] {
         Arrays().Y(121, 1) = 5000.0f;  // x = 40
         Pattern(1).NEXCRG = 1;
         Pattern(1).Excl_Low[1] = 39.5f, Pattern(1).Excl_High[1] = 40.5f;
       },
       {10.0f, 50.0f, 100.0f, 500.0f, 32.0f}},
      {"the whole window in one excluded region falls back to the data",
       [] {
         Pattern(1).NEXCRG = 1;
         Pattern(1).Excl_Low[1] = 5.0f, Pattern(1).Excl_High[1] = 60.0f;
       },
       {10.0f, 50.0f, 100.0f, 500.0f, 32.0f}},
      {"the window between two excluded regions falls back to the data",
       [] {
         Pattern(1).Th1_TOF1 = 20.0f;
         Pattern(1).Th2_TOF2 = 25.0f;
         Pattern(1).NEXCRG = 2;
         Pattern(1).Excl_Low[1] = 15.0f, Pattern(1).Excl_High[1] = 22.0f;
         Pattern(1).Excl_Low[2] = 22.0f, Pattern(1).Excl_High[2] = 30.0f;
       },
       {10.0f, 50.0f, 100.0f, 500.0f, 32.0f}},
      {"integrated intensities",
       [] { Pattern(1).Int_Flag = true; },
       {9.98f, 50.02f, 0.0f, 500.0f, 40.0f}},
      {"a run kind above 0 plots as integrated intensities",
       [] { Global().ICRYG = 2; },
       {9.98f, 50.02f, 0.0f, 500.0f, 40.0f}},
      {"negative counts: the plot starts at 0",
       [] { Arrays().Y(1, 1) = -50.0f; },
       {10.0f, 50.0f, 0.0f, 500.0f, 40.0f}},
      {"no points: a unit frame", [] { Pattern(1).NPTS = 0; }, {0.0f, 1.0f, 0.0f, 1.0f, 0.08f}},
      {"a flat pattern keeps a height",
       [] {
         for (int i = 1; i <= Points; ++i) Arrays().Y(i, 1) = 100.0f;
       },
       {10.0f, 50.0f, 100.0f, 101.0f, 0.08f}},
  };
  for (const Limits_Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build_Pattern();
    c.change();
    lp::Compute_Plot_Limits();
    const lp::Plot_Limits_Values& l = lp::Plot_State().Plot_Limits;
    EXPECT_NEAR(l.x_min, c.expected.x_min, 1e-4);
    EXPECT_NEAR(l.x_max, c.expected.x_max, 1e-4);
    EXPECT_NEAR(l.y_min, c.expected.y_min, 1e-3);
    EXPECT_NEAR(l.y_max, c.expected.y_max, 1e-3);
    EXPECT_NEAR(l.y_offset, c.expected.y_offset, 1e-3);
  }
}

// ---- the hook of the cycles -------------------------------------------------------------

TEST_F(Live_Plot_Test, ProgressZeroSetsTheFrameUpAndDrawsNothing) {
  lp::Plot_Progress(0);
  EXPECT_TRUE(lp::Plot_State().plot_ready);
  EXPECT_EQ(lp::Plot_State().Plot_Limits.x_min, 10.0f);
  EXPECT_EQ(lp::Plot_State().plot_bitmap, 0);
  const seam::Image blank = Grab();
  EXPECT_EQ(Pixels_Of(blank, wk::White), static_cast<long>(Pane_Width) * Pane_Height);
}

TEST_F(Live_Plot_Test, AZoomHoldsThroughTheCyclesUntilTheNextRunResetsIt) {
  // The engine reaches the plot through its hook.
  Run_Services::Plot_Progress(1);
  ASSERT_TRUE(wk::Bitmap_Exists(lp::Plot_State().plot_bitmap));
  const lp::Plot_Limits_Values zoom{25.0f, 35.0f, 100.0f, 500.0f, 32.0f};
  lp::Plot_State().Plot_Limits = zoom;
  lp::Setup_Plot_Frame();
  lp::Draw_Pattern(1);
  Run_Services::Plot_Progress(2);
  EXPECT_EQ(lp::Plot_State().Plot_Limits, zoom);
  EXPECT_TRUE(Near(Grab(), 30.0f, Observed(30.0f), wk::Red));

  Run_Services::Front_End().plot_reset = true;
  Run_Services::Plot_Progress(3);
  EXPECT_FALSE(Run_Services::Front_End().plot_reset);
  EXPECT_EQ(lp::Plot_State().Plot_Limits.x_min, 10.0f);
  EXPECT_EQ(lp::Plot_State().Plot_Limits.x_max, 50.0f);
  EXPECT_EQ(lp::Plot_State().progress_number, 3);
}

// ---- the picture ------------------------------------------------------------------------------

TEST_F(Live_Plot_Test, ObservedCalculatedAndDifferenceLieWhereTheDataSay) {
  lp::Plot_Progress(1);
  const seam::Image image = Grab();
  const lp::Plot_Limits_Values l = lp::Plot_State().Plot_Limits;
  const float band = l.y_min - 2.0f * l.y_offset;
  int checked = 0;
  for (int i = 5; i <= Points - 4; i += 12) {
    const float x = X_Of(i);
    SCOPED_TRACE(x);
    EXPECT_TRUE(Near(image, x, Observed(x), wk::Red));
    EXPECT_TRUE(Near(image, x, Calculated(x), wk::Black));
    EXPECT_TRUE(Near(image, x, Observed(x) + band - Calculated(x), wk::Blue));
    ++checked;
  }
  EXPECT_GE(checked, 10);
  // Under the flat part of the observed points the calculated curve runs
  // 20 higher and the difference 20 under its band: nothing is drawn where
  // a curve would be with the roles swapped.
  EXPECT_FALSE(Near(image, 15.0f, Calculated(15.0f), wk::Red, 2));
  EXPECT_FALSE(Near(image, 15.0f, Observed(15.0f), wk::Black, 2));
  EXPECT_FALSE(Near(image, 15.0f, band + 20.0f, wk::Blue, 2));
  EXPECT_EQ(Pixels_Of(image, Mark_Green), 0);
}

TEST_F(Live_Plot_Test, TheCyclesAddTheBackgroundAndTheMainWindowDoesNot) {
  // The cycles hold the calculated counts above a background of 60.
  constexpr float Background = 60.0f;
  for (int i = 1; i <= Points; ++i) {
    Arrays().BK(i, 1) = Background;
    Arrays().YC(i, 1) = Calculated(X_Of(i)) - Background;
  }
  lp::Plot_Progress(1);
  seam::Image image = Grab();
  const lp::Plot_Limits_Values l = lp::Plot_State().Plot_Limits;
  const float band = l.y_min - 2.0f * l.y_offset;
  const float x = 15.0f, yo = Observed(x), yc = Calculated(x);
  EXPECT_TRUE(Near(image, x, yc, wk::Black));
  EXPECT_TRUE(Near(image, x, yo + band - yc, wk::Blue));
  EXPECT_FALSE(Near(image, x, yc - Background, wk::Black, 2));

  lp::Draw_Pattern(1);
  image = Grab();
  EXPECT_TRUE(Near(image, x, yc - Background, wk::Black));
  EXPECT_TRUE(Near(image, x, yo + band - yc + Background, wk::Blue));
  EXPECT_FALSE(Near(image, x, yc, wk::Black, 2));
}

TEST_F(Live_Plot_Test, OtherRunKindsDrawProfilesWithoutBackgroundOrMarks) {
  // Cry 2 on a pattern whose output option is negative: the profile curves,
  // no background added, no reflection marks.
  constexpr float Background = 60.0f;
  for (int i = 1; i <= Points; ++i) Arrays().BK(i, 1) = Background;
  Global().ICRYG = 2;
  Pattern(1).IOT = -1;
  Set_Reflections({{20.0f, 1}, {42.0f, 1}});
  lp::Plot_Progress(1);
  const seam::Image image = Grab();
  EXPECT_TRUE(Near(image, 15.0f, Calculated(15.0f), wk::Black));
  EXPECT_TRUE(Near(image, 15.125f, Calculated(15.125f), wk::Black)) << "a line";
  EXPECT_FALSE(Near(image, 15.0f, Calculated(15.0f) + Background, wk::Black, 2));
  EXPECT_EQ(Pixels_Of(image, Mark_Green), 0);
}

TEST_F(Live_Plot_Test, AxisLabelsFollowTheKindOfData) {
  struct Case {
    const char* name;
    int unit;
    bool integrated;
    bool y_label;
  };
  // In order of the x label's length: "2Theta", "TOF (usec)",
  // "Energy (KeV)", "sin(Theta)/Lambda"; a unit without label last.
  const std::vector<Case> cases = {
      {"2theta", 0, false, true},     {"time of flight", 1, false, true},
      {"energy", 2, false, false},    {"integrated intensities", 10, true, true},
      {"no label", 10, false, false},
  };
  // Dark pixels under the axis numbers (the x label) and left of them
  // (the y label, turned upright).
  const int label_rows = Pane_Height * 85 / 100 + Pane_Height * 4 / 100;
  const int label_columns = Pane_Width * 65 / 1000;
  int previous_width = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build_Pattern();
    Pattern(1).IXUNIT = c.unit;
    Pattern(1).Int_Flag = c.integrated;
    lp::Plot_State().plot_ready = false;
    lp::Plot_Progress(1);
    const seam::Image image = Grab();
    int left = Pane_Width, right = -1;
    for (int y = label_rows; y < Pane_Height; ++y)
      for (int x = 0; x < Pane_Width; ++x)
        if (Distance(image.At(x, y), wk::Black) <= 100) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
    long y_dark = 0;
    for (int y = Pane_Height * 15 / 100; y < Pane_Height * 85 / 100; ++y)
      for (int x = 0; x < label_columns; ++x) y_dark += Distance(image.At(x, y), wk::Black) <= 100;
    EXPECT_EQ(y_dark > 50, c.y_label);
    if (std::string(c.name) == "no label") {
      EXPECT_EQ(right, -1);
    } else {
      ASSERT_GE(right, 0);
      EXPECT_GT(right - left, previous_width);
      previous_width = right - left;
      // The label is centred under the frame.
      EXPECT_NEAR((left + right) / 2, Pane_Width / 2, 4);
    }
  }
}

TEST_F(Live_Plot_Test, ReflectionMarksStandInOneRowPerPhase) {
  struct Case {
    const char* name;
    int nphase;
    std::vector<Reflection> reflections;
  };
  // h = y_offset / max(4, NPHASE + 1); the mark of phase r runs from
  // y_min - r h down to y_min - (r + 2) h.
  const std::vector<Case> cases = {
      {"two phases", 2, {{20.0f, 1}, {35.0f, 2}, {42.0f, 1}}},
      {"phases 9 and 10 below those of 1 and 2", 10, {{20.0f, 9}, {35.0f, 10}, {42.0f, 1}}},
      {"phase 16, the last row", 16, {{20.0f, 16}, {42.0f, 8}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build_Pattern();
    Global().NPHASE = c.nphase;
    Set_Reflections(c.reflections);
    lp::Plot_State().plot_ready = false;
    lp::Plot_Progress(1);
    const seam::Image image = Grab();
    const lp::Plot_Limits_Values l = lp::Plot_State().Plot_Limits;
    const float h = l.y_offset / static_cast<float>(std::max(4, c.nphase + 1));
    const auto below = [&](float rows) { return l.y_min - rows * h; };
    for (const Reflection& r : c.reflections) {
      SCOPED_TRACE(r.x);
      const auto phase = static_cast<float>(r.phase);
      EXPECT_TRUE(Mark_At(image, r.x, below(phase + 1.0f)));
      if (c.nphase <= 4) {
        // The rows are wide enough to tell their ends apart.
        EXPECT_FALSE(Mark_At(image, r.x, below(phase - 0.5f)));
        EXPECT_FALSE(Mark_At(image, r.x, below(phase + 2.5f)));
      }
      // Phases 9 to 16 have rows of their own, not those of 1 to 8.
      if (r.phase > 8) {
        EXPECT_FALSE(Mark_At(image, r.x, below(phase - 7.0f)));
      }
      EXPECT_FALSE(Mark_At(image, r.x, l.y_min + 2.0f * h)) << "above the pattern's base";
    }
  }
}

TEST_F(Live_Plot_Test, MarksOfTheSimulatedPhasesStandAtTheirReflections) {
  const Engine_Test::Scratch_Directory scratch;
  const Engine_Test::Simulated_Pattern s = Engine_Test::Read_Simulated_Pattern(
      std::string(ORBX_TEST_DATA_DIR) +
      "/../engine/final_output/tests/data/simulated_nacl_mgo.txt");
  Engine_Test::Build_Simulated_Example(s, 2);
  Global().Plot_Pattern = 1;
  Data_Model::Pattern(1).Th1_TOF1 = Data_Model::Pattern(1).Thmin;
  Data_Model::Pattern(1).Th2_TOF2 = Data_Model::Pattern(1).Thmax;
  // A perfect fit: the difference runs flat under the marks.
  for (int i = 1; i <= Pattern(1).NPTS; ++i) Arrays().YC(i, 1) = Arrays().Y(i, 1);
  lp::Plot_Progress(0);
  lp::Draw_Pattern(1);
  const seam::Image image = Grab();
  const lp::Plot_Limits_Values l = lp::Plot_State().Plot_Limits;
  const float h = l.y_offset / 4.0f;
  int marks = 0;
  for (int j = 1; j <= Profiles::Pattern_Reflection_Count(1); ++j) {
    const float x = Arrays().REFS(j, 2, 1);
    if (!(l.x_min < x && x < l.x_max)) continue;
    const int phase = Profiles::Decode_Reflection(Arrays().IREFS(j, 1)).phase;
    SCOPED_TRACE(x);
    EXPECT_TRUE(Mark_At(image, x, l.y_min - (static_cast<float>(phase) + 1.0f) * h));
    ++marks;
  }
  EXPECT_GE(marks, 10);
}

TEST_F(Live_Plot_Test, ExcludedRegionsAreBlankedOverTheWholeHeight) {
  Pattern(1).NEXCRG = 1;
  Pattern(1).Excl_Low[1] = 26.0f, Pattern(1).Excl_High[1] = 29.0f;
  Set_Reflections({{27.5f, 1}, {40.0f, 1}});
  lp::Plot_Progress(1);
  const seam::Image image = Grab();
  const lp::Plot_Limits_Values l = lp::Plot_State().Plot_Limits;
  // The column at x = 27.5 (points, curves and a mark) is white from the
  // frame's top to its bottom, the frame's own lines apart.
  const Pixel top = Pixel_Of(27.5f, l.y_max + l.y_offset);
  const Pixel bottom = Pixel_Of(27.5f, l.y_min - 3.0f * l.y_offset);
  int white = 0;
  for (int y = top.y + 3; y <= bottom.y - 3; ++y) {
    if (Distance(image.At(top.x, y), wk::White) <= 8) ++white;
  }
  EXPECT_EQ(white, bottom.y - top.y - 5);
  // Outside the region the curves and the mark are drawn.
  EXPECT_TRUE(Near(image, 25.0f, Observed(25.0f), wk::Red));
  EXPECT_TRUE(Mark_At(image, 40.0f, l.y_min - 2.0f * l.y_offset / 4.0f));
}

TEST_F(Live_Plot_Test, IntegratedIntensitiesArePointsOverABaseLine) {
  // Seventeen intensities 2.5 apart, far enough for gaps between markers.
  Pattern(1).NPTS = 17;
  for (int i = 1; i <= 17; ++i) {
    const float x = 10.0f + 2.5f * static_cast<float>(i - 1);
    Arrays().TXV(i, 1) = x;
    Arrays().Y(i, 1) = Observed(x);
    Arrays().YC(i, 1) = Calculated(x);
  }
  Pattern(1).Int_Flag = true;
  Set_Reflections({{16.25f, 1}});
  lp::Plot_Progress(1);
  const seam::Image image = Grab();
  const lp::Plot_Limits_Values l = lp::Plot_State().Plot_Limits;
  EXPECT_EQ(l.y_min, 0.0f);
  const float band = l.y_min - 2.0f * l.y_offset;
  EXPECT_TRUE(Near(image, 15.0f, Calculated(15.0f), wk::Black));
  EXPECT_TRUE(Near(image, 15.0f, Observed(15.0f) + band - Calculated(15.0f), wk::Blue));
  // Markers, not lines: nothing between two points of the calculated
  // values; the base line of the difference runs across; no marks.
  EXPECT_FALSE(Near(image, 16.25f, Calculated(15.0f), wk::Black, 2));
  EXPECT_TRUE(Near(image, 16.25f, band, wk::Blue));
  EXPECT_EQ(Pixels_Of(image, Mark_Green), 0);
}

TEST_F(Live_Plot_Test, ZoomAndRestore) {
  lp::Plot_Progress(1);
  const lp::Plot_Limits_Values full = lp::Plot_State().Plot_Limits;
  lp::Plot_State().Plot_Limits = {25.0f, 35.0f, 100.0f, 500.0f, 32.0f};
  lp::Setup_Plot_Frame();
  lp::Draw_Pattern(1);
  seam::Image image = Grab();
  // x = 30 in the middle of the frame, x = 25.5 near its left edge; the
  // points left of 25 are cut off at the frame.
  EXPECT_TRUE(Near(image, 30.0f, Observed(30.0f), wk::Red));
  EXPECT_TRUE(Near(image, 25.5f, Observed(25.5f), wk::Red));
  long red_outside = 0;
  for (int y = 0; y < Pane_Height; ++y)
    for (int x = 0; x < Pane_Width * 15 / 100 - 1; ++x)
      if (Distance(image.At(x, y), wk::Red) <= 8) ++red_outside;
  EXPECT_EQ(red_outside, 0);
  const lp::Plot_Point centre = lp::Plot_Units_At_Pixel(Pane_Width / 2, Pane_Height / 2);
  EXPECT_NEAR(centre.x, 30.0, 1e-6);
  EXPECT_NEAR(centre.y, (100.0 - 96.0 + 532.0) / 2.0, 1e-6);

  lp::Compute_Plot_Limits();
  lp::Setup_Plot_Frame();
  lp::Draw_Pattern(1);
  EXPECT_EQ(lp::Plot_State().Plot_Limits, full);
  image = Grab();
  EXPECT_TRUE(Near(image, 12.0f, Observed(12.0f), wk::Red));
}

TEST_F(Live_Plot_Test, ExposeRepaintsTheSamePicture) {
  lp::Plot_Progress(1);
  const seam::Image drawn = Grab();
  lp::Setup_Plot_Frame();  // clears the pane
  ASSERT_EQ(Pixels_Of(Grab(), wk::Red), 0);
  lp::Repaint_Plot();
  EXPECT_EQ(Pixel_Checks::Differing_Pixels(Grab(), drawn, 0), 0);
  EXPECT_GT(Pixels_Of(drawn, wk::Red), 100);
}

TEST_F(Live_Plot_Test, TheCyclesDrawTheirFitAsTheyRun) {
  // A whole least-squares refinement of a simulated pattern with the
  // per-cycle redraw asked for: the engine calls the plot's hook itself.
  const Engine_Test::Scratch_Directory scratch;
  const Engine_Test::Simulated_Pattern s = Engine_Test::Read_Simulated_Pattern(
      std::string(ORBX_TEST_DATA_DIR) +
      "/../engine/final_output/tests/data/simulated_nacl_noisy.txt");
  Engine_Test::Build_Simulated_Example(s, 1);
  Engine_Test::Unit_Capture listing(7), summary(8);
  Pattern(1).Th1_TOF1 = Pattern(1).Thmin;
  Pattern(1).Th2_TOF2 = Pattern(1).Thmax;
  Pattern(1).LST2 = 4;
  Run_Services::Front_End().data_name[1] = "sim";
  Run_Services::Front_End().data_ext[1] = ".dat";
  int abnormal = 0, n = Global().NREF_Count;
  Least_Squares::Lsq_Cycles(abnormal, n);
  ASSERT_EQ(abnormal, 0);
  ASSERT_TRUE(lp::Plot_State().plot_ready);
  // The last drawing was made after the cycle that converged (the cycle
  // counter then jumps to NCY to end the loop).
  const int last = lp::Plot_State().progress_number;
  EXPECT_GT(last, 1);
  EXPECT_LT(last, Global().NCY);
  EXPECT_EQ(lp::Plot_State().plot_caption,
            Format_IO::Write("(a,i3,a,g10.3,a)", "Cycle:", last,
                             "     Chi2:", Pattern(1).Statistics.Chi2, "sim.dat"));

  // The strongest peak: its observed point and the calculated curve with
  // the background through it, the difference near its band.
  const seam::Image image = Grab();
  const lp::Plot_Limits_Values l = lp::Plot_State().Plot_Limits;
  int top = 1;
  for (int i = 1; i <= Pattern(1).NPTS; ++i)
    if (Arrays().Y(i, 1) > Arrays().Y(top, 1)) top = i;
  const float x = Arrays().TXV(top, 1);
  const float calc = Arrays().YC(top, 1) + Profiles::Background_At_Point(top, 1);
  EXPECT_TRUE(Near(image, x, Arrays().Y(top, 1), wk::Red, 2));
  EXPECT_TRUE(Near(image, x, calc, wk::Black, 2));
  EXPECT_TRUE(Near(image, x, Arrays().Y(top, 1) + l.y_min - 2.0f * l.y_offset - calc, wk::Blue, 2));
  EXPECT_NEAR(calc, Arrays().Y(top, 1), 0.1f * Arrays().Y(top, 1)) << "a fit";
  EXPECT_GT(Pixels_Of(image, Mark_Green), 50);
}

TEST_F(Live_Plot_Test, APlotWindowWithoutDrawingPaneTouchesNoOtherPicture) {
  lp::Plot_Progress(1);
  const seam::Image drawn = Grab();
  const int text = wk::Open_Child_Window("Text", 300, 200);
  wk::Make_Text_Pane(text);
  Settle();
  lp::Set_Plot_Window(text);
  lp::Plot_State().plot_ready = false;
  Global().Current_Cycle = 8;
  lp::Plot_Progress(2);
  EXPECT_EQ(Pixel_Checks::Differing_Pixels(Grab(), drawn, 0), 0);
  EXPECT_EQ(lp::Plot_State().plot_caption, "Cycle:  8     Chi2:  1.23    demo.dat");
  lp::Set_Plot_Window(window_);
  wk::Close_Window(text);
}

// ---- caption ---------------------------------------------------------------------------------

TEST_F(Live_Plot_Test, CaptionTellsTheCycleAndChiSquared) {
  struct Case {
    int run_kind;
    float temperature;
    int cycle;
    float chi2;
    const char* name;
    const char* ext;
    int number;  // given to the hook
    const char* caption;
  };
  const std::vector<Case> cases = {
      {0, 0.0f, 7, 1.23f, "demo", ".dat", 7, "Cycle:  7     Chi2:  1.23    demo.dat"},
      {0, 0.0f, 12, 2345.6f, "demo", ".dat", 12, "Cycle: 12     Chi2: 0.235E+04demo.dat"},
      {0, 0.0f, 3, 0.05f, "demo", ".dat", 3, "Cycle:  3     Chi2: 0.500E-01demo.dat"},
      {0, 0.0f, 3, 0.1f, "demo", ".dat", 3, "Cycle:  3     Chi2: 0.100    demo.dat"},
      {0, 0.0f, 3, 12.345f, "demo", ".dat", 3, "Cycle:  3     Chi2:  12.3    demo.dat"},
      {0, 0.0f, 3, 999.9f, "demo", ".dat", 3, "Cycle:  3     Chi2: 0.100E+04demo.dat"},
      {0, 0.0f, 100, 1.0f, "a b  ", ".xrdml ", 100, "Cycle:100     Chi2:  1.00    a b.xrdml"},
      {0, 295.15f, 3, 1.5f, "demo", ".dat", 3,
       "Temperature:   295.15    Cycle:  3     Chi2:  1.50    demo.dat"},
      {0, 1.0e-7f, 3, 1.5f, "demo", ".dat", 3, "Cycle:  3     Chi2:  1.50    demo.dat"},
      {3, 295.15f, 3, 1.5f, "demo", ".dat", 1234,
       "Function evaluations:       1234           demo.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    Global().ICRYG = c.run_kind;
    Pattern(1).TSAMP = c.temperature;
    Global().Current_Cycle = c.cycle;
    Pattern(1).Statistics.Chi2 = c.chi2;
    Run_Services::Front_End().data_name[1] = c.name;
    Run_Services::Front_End().data_ext[1] = c.ext;
    lp::Plot_Progress(c.number);
    EXPECT_EQ(lp::Plot_State().plot_caption, c.caption);
  }
}

TEST_F(Live_Plot_Test, CaptionIsDrawnOverTheFrame) {
  lp::Plot_Progress(1);
  const seam::Image with = Grab();
  Run_Services::Front_End().data_name[1] = "a_much_longer_name_of_the_data_file_of_this_run";
  lp::Draw_Pattern(1);
  const seam::Image longer = Grab();
  // The band over the frame holds the caption and nothing else.
  long black_with = 0, black_longer = 0;
  for (int y = 0; y < Pane_Height * 15 / 100 - 2; ++y)
    for (int x = 0; x < Pane_Width; ++x) {
      black_with += Distance(with.At(x, y), wk::Black) <= 100;
      black_longer += Distance(longer.At(x, y), wk::Black) <= 100;
    }
  EXPECT_GT(black_with, 50);
  EXPECT_GT(black_longer, black_with + 50);
}

}  // namespace
