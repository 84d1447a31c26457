// The mouse on Dravelin's main plot as a user moves it: scripted pointer
// sequences on the real program, the view limits, the profiles and the
// status bar checked after each, and the picture by its pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "structure_files/orbx_structure_input.h"
#include "plotter/dravelin/fit_selection.h"
#include "plotter/dravelin/mouse_events.h"
#include "plotter/dravelin/pdf_job_file.h"
#include "plotter/dravelin/preferences.h"
#include "plotter/dravelin/profile_list.h"
#include "plotter/dravelin/root_window.h"
#include "plotter/dravelin/tests/dravelin_window_test.h"
#include "plotter/dravelin/x_space.h"
#include "plotter/dravelin/x_space_commands.h"
#include "text_math/format_io.h"
#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"

namespace {

namespace wk = Window_Kit;
namespace seam = Window_Kit::Test_Seam;
using namespace Dravelin;
using seam::Mouse_Action;

class Dravelin_Mouse : public Dravelin_Tests::Window_Test {
 protected:
  void SetUp() override {
    Window_Test::SetUp();
    Mouse() = Mouse_State{};
  }
  // Profile k of the list: x from x0 by step, y a ramp from y0.
  static void Add(const std::string& file, float x0, float step, int n, float y0, float dy = 1.0f) {
    Profile_List& l = List();
    const int k = l.nperfiles + 1;
    Diffraction_Pattern& p = l.Profiles[k];
    p = Diffraction_Pattern{};
    p.Scat_Var = "2theta";
    p.Npts = n;
    for (int i = 0; i < n; ++i) {
      p.X.push_back(x0 + step * static_cast<float>(i));
      p.Y.push_back(y0 + dy * static_cast<float>(i));
    }
    p.Xmin = p.X.front();
    p.Xmax = p.X.back();
    p.Ymin = std::min(p.Y.front(), p.Y.back());
    p.Ymax = std::max(p.Y.front(), p.Y.back());
    p.Lambda1 = 1.5406f;
    Companion_Reset(l.Companions[k]);
    l.Companions[k].File_Name = file;
    l.Companions[k].File_Kind = "DATA";
    Empty_Reflections(l.Companions[k]);
    l.nperfiles = k;
    l.Profile_Shown[k] = true;
    bool failed = true;
    std::string message;
    Add_Profile_Checked(p, l.Companions[k], failed, message);
    ASSERT_FALSE(failed) << message;
  }
  // The pane pixel of a data point, and the data the plot reads from a pixel.
  static int Px(double x) {
    const Root_State& r = Root();
    return static_cast<int>(std::lround(wk::Drawing_Width(0) *
                                        (0.15 + 0.7 * (x - r.Drawn_X_Min) / (r.Drawn_X_Max - r.Drawn_X_Min))));
  }
  static int Py(double y) {
    const Root_State& r = Root();
    return static_cast<int>(std::lround(
        wk::Drawing_Height(0) * (1.0 - (0.15 + 0.7 * (y - r.Drawn_Y_Min) / (r.Drawn_Y_Max - r.Drawn_Y_Min)))));
  }
  static double X_Of(int px) { return Graphics_To_Data_X(1200.0 * px / wk::Drawing_Width(0)); }
  static double Y_Of(int py) {
    return Graphics_To_Data_Y(800.0 * (1.0 - static_cast<double>(py) / wk::Drawing_Height(0)));
  }
  static int Yellowish(const seam::Image& a) {
    int n = 0;
    for (std::uint32_t p : a.pixels) {
      const int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
      n += r > 200 && g > 200 && b < 80;
    }
    return n;
  }
  static int Differing(const seam::Image& a, const seam::Image& b) {
    if (a.width != b.width || a.height != b.height) return -1;
    int n = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) n += a.pixels[i] != b.pixels[i];
    return n;
  }
};

// A rubber band from one corner to another zooms to the data under them;
// while drawn it shows in the picture, and the zoomed picture carries no
// trace of it.  A right click rebuilds the full view.
TEST_F(Dravelin_Mouse, ARubberBandZoomsToItsCornersAndARightClickGoesBack) {
  Root_State full, zoomed, back;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  int a = 0, b = 0, c = 0, d = 0, band_yellow = 0, after_yellow = 0, after_diff = 0;
  seam::Script_Action([&] {
    Add("a.dat", 0, 0.5f, 201, 100, 5);
    Plot_ReMake();
    full = Root();
    a = Px(20), b = Py(300), c = Px(60), d = Py(700);
    x1 = X_Of(a), y1 = Y_Of(b), x2 = X_Of(c), y2 = Y_Of(d);
  });
  seam::Script_Action([&] { seam::Send_Mouse(0, Mouse_Action::Press, a, b); });
  seam::Script_Action([&] { seam::Send_Mouse(0, Mouse_Action::Move, c, d); });
  seam::Script_Action([&] { band_yellow = Differing(seam::Grab_Drawing(0), seam::Grab_Bitmap(Root().Plot_Bitmap)); });
  seam::Script_Action([&] { seam::Send_Mouse(0, Mouse_Action::Release, c, d); });
  seam::Script_Action([&] {
    zoomed = Root();
    const seam::Image shown = seam::Grab_Drawing(0);
    after_yellow = Yellowish(shown);
    after_diff = Differing(shown, seam::Grab_Bitmap(Root().Plot_Bitmap));
  });
  seam::Script_Mouse(0, Mouse_Action::Press, 300, 300, wk::Right_Button);
  seam::Script_Action([&] { back = Root(); });
  Run();
  EXPECT_GT(band_yellow, 100);
  EXPECT_EQ(after_yellow, 0);
  EXPECT_EQ(after_diff, 0);
  EXPECT_NEAR(zoomed.View_X_Min, std::min(x1, x2), 1e-4);
  EXPECT_NEAR(zoomed.View_X_Max, std::max(x1, x2), 1e-4);
  EXPECT_NEAR(zoomed.View_Y_Min, std::min(y1, y2), 1e-2);
  EXPECT_NEAR(zoomed.View_Y_Max, std::max(y1, y2), 1e-2);
  EXPECT_FLOAT_EQ(zoomed.Drawn_X_Min, zoomed.View_X_Min);
  EXPECT_FLOAT_EQ(back.View_X_Min, full.View_X_Min);
  EXPECT_FLOAT_EQ(back.View_X_Max, full.View_X_Max);
  EXPECT_FLOAT_EQ(back.View_Y_Max, full.View_Y_Max);
}

// The click threshold is 0.002 in x whatever the band's height: on a
// profile 0.1 wide, a band of a few pixels is a click (the view stays and
// the yellow outline is wiped), a wider one zooms.
TEST_F(Dravelin_Mouse, ABandNarrowerThanTheThresholdIsAClick) {
  struct Case {
    int pixels;
    bool zooms;
  };
  for (const Case k : {Case{2, false}, Case{40, true}}) {
    Root_State before, after;
    double width = 0;
    int yellow = -1;
    seam::Clear_Records();
    Mouse() = Mouse_State{};
    seam::Script_Action([&] {
      Reset_All_Profiles();
      Add("a.dat", 10, 0.001f, 101, 100, 5);
      Plot_ReMake();
      before = Root();
      width = X_Of(400 + k.pixels) - X_Of(400);
      seam::Send_Mouse(0, Mouse_Action::Press, 400, 150);
    });
    seam::Script_Action([&] { seam::Send_Mouse(0, Mouse_Action::Move, 400 + k.pixels, 400); });
    seam::Script_Action([&] { seam::Send_Mouse(0, Mouse_Action::Release, 400 + k.pixels, 400); });
    seam::Script_Action([&] {
      after = Root();
      yellow = Differing(seam::Grab_Drawing(0), seam::Grab_Bitmap(Root().Plot_Bitmap));
    });
    Run();
    EXPECT_EQ(width > 0.002, k.zooms) << width;
    EXPECT_EQ(after.View_X_Min != before.View_X_Min, k.zooms) << k.pixels;
    EXPECT_EQ(yellow, 0) << k.pixels;
  }
}

// The read-out: inside the drawn limits (a limit included) " X= " and
// " Y= " with the numbers in (f12.4) and (f12.1); outside, blanks.
TEST_F(Dravelin_Mouse, TheStatusBarReadsOutTheCursorInsideTheDrawnLimits) {
  std::string x_in, y_in, x_out, y_out, x_expected, y_expected;
  seam::Script_Action([&] {
    Add("a.dat", 0, 0.5f, 201, 100, 5);
    Plot_ReMake();
    x_expected = " X= " + std::string(ORBX_Kit::Trim(Format_IO::Write("(f12.4)", static_cast<float>(X_Of(500)))));
    y_expected = " Y= " + std::string(ORBX_Kit::Trim(Format_IO::Write("(f12.1)", static_cast<float>(Y_Of(300)))));
    seam::Send_Mouse(0, Mouse_Action::Move, 500, 300);
  });
  seam::Script_Action([&] {
    x_in = wk::Status_Text(3);
    y_in = wk::Status_Text(4);
    seam::Send_Mouse(0, Mouse_Action::Move, 5, 5);
  });
  seam::Script_Action([&] {
    x_out = wk::Status_Text(3);
    y_out = wk::Status_Text(4);
  });
  Run();
  EXPECT_EQ(x_in, x_expected);
  EXPECT_EQ(y_in, y_expected);
  EXPECT_EQ(x_out, " ");
  EXPECT_EQ(y_out, " ");
}

// In the multi mode a click names the pattern nearest in y at its x, 0
// where no profile has data.
TEST_F(Dravelin_Mouse, AClickInTheMultiModeNamesThePointedPattern) {
  std::vector<std::string> texts;
  std::vector<std::pair<int, int>> at;
  seam::Script_Action([&] {
    Add("low.dat", 0, 1, 51, 100, 0);
    Add("high.dat", 0, 1, 101, 1000, 0);
    Plot_ReMake();
    at = {{Px(20), Py(950)}, {Px(20), Py(150)}, {Px(80), Py(150)}};
    Root().View_X_Max = 120;  // room right of both profiles
    Plot_Redraw();
    at.push_back({Px(110), Py(150)});
  });
  for (int i = 0; i < 4; ++i) {
    seam::Script_Action([&, i] { seam::Send_Mouse(0, Mouse_Action::Press, at[i].first, at[i].second); });
    seam::Script_Action([&, i] { seam::Send_Mouse(0, Mouse_Action::Release, at[i].first, at[i].second); });
    seam::Script_Action([&] { texts.push_back(wk::Status_Text(2)); });
  }
  Run();
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0], "Pointed Pattern    2");
  EXPECT_EQ(texts[1], "Pointed Pattern    1");
  EXPECT_EQ(texts[2], "Pointed Pattern    2");
  EXPECT_EQ(texts[3], "Pointed Pattern    0");
}

// A drag moves the view by half the cursor's travel each step; a press
// outside the view starts nothing; a right click ends the mode.
TEST_F(Dravelin_Mouse, ADragMovesTheViewByHalfTheTravel) {
  Root_State before, after, outside;
  double travel_x = 0, travel_y = 0;
  int mode_after_right = -1;
  seam::Script_Action([&] {
    Add("a.dat", 0, 0.5f, 201, 100, 5);
    Plot_ReMake();
    before = Root();
    travel_x = X_Of(400) - X_Of(460);
    travel_y = Y_Of(300) - Y_Of(330);
  });
  seam::Script_Menu_Command(40105);
  seam::Script_Action([&] { seam::Send_Mouse(0, Mouse_Action::Press, 400, 300); });
  seam::Script_Action([&] { seam::Send_Mouse(0, Mouse_Action::Move, 460, 330); });
  seam::Script_Action([&] { seam::Send_Mouse(0, Mouse_Action::Release, 460, 330); });
  seam::Script_Action([&] {
    after = Root();
    seam::Send_Mouse(0, Mouse_Action::Press, 2, 2);
  });
  seam::Script_Action([&] { seam::Send_Mouse(0, Mouse_Action::Move, 300, 300); });
  seam::Script_Action([&] { outside = Root(); });
  seam::Script_Mouse(0, Mouse_Action::Press, 300, 300, wk::Right_Button);
  seam::Script_Action([&] { mode_after_right = Root().Move_Mode; });
  Run();
  EXPECT_EQ(after.Move_Mode, 1);
  EXPECT_NEAR(after.View_X_Min - before.View_X_Min, 0.5 * travel_x, 1e-3);
  EXPECT_NEAR(after.View_X_Max - before.View_X_Max, 0.5 * travel_x, 1e-3);
  EXPECT_NEAR(after.View_Y_Min - before.View_Y_Min, 0.5 * travel_y, 0.05);
  EXPECT_FLOAT_EQ(outside.View_X_Min, after.View_X_Min);
  EXPECT_EQ(mode_after_right, 0);
}

// The excluded band: dragged past the right edge it stops at the frame,
// the region's upper end is the drawn x max; pressed and released in
// place it adds a region of zero width; a full table refuses with its box.
TEST_F(Dravelin_Mouse, TheExcludedBandAddsARegionToTheProfile) {
  Profile_Companion seen, zero;
  float drawn_max = 0, low_expected = 0;
  int yellow_while = 0, yellow_after = -1;
  seam::Script_Action([&] {
    Add("a.dat", 0, 0.5f, 201, 100, 5);
    Plot_ReMake();
    drawn_max = Root().Drawn_X_Max;
    low_expected = static_cast<float>(X_Of(300));
  });
  seam::Script_Menu_Command(40110);
  seam::Script_Action([&] { seam::Send_Mouse(0, Mouse_Action::Press, 300, 300); });
  seam::Script_Action([&] { seam::Send_Mouse(0, Mouse_Action::Move, wk::Drawing_Width(0) - 3, 300); });
  seam::Script_Action([&] { yellow_while = Differing(seam::Grab_Drawing(0), seam::Grab_Bitmap(Root().Plot_Bitmap)); });
  seam::Script_Action([&] { seam::Send_Mouse(0, Mouse_Action::Release, wk::Drawing_Width(0) - 3, 300); });
  seam::Script_Action([&] {
    seen = List().Companions[1];
    yellow_after = Differing(seam::Grab_Drawing(0), seam::Grab_Bitmap(Root().Plot_Bitmap));
  });
  seam::Script_Menu_Command(40110);
  seam::Script_Action([&] { seam::Send_Mouse(0, Mouse_Action::Press, 400, 300); });
  seam::Script_Action([&] { seam::Send_Mouse(0, Mouse_Action::Release, 400, 300); });
  seam::Script_Action([&] {
    zero = List().Companions[1];
    List().Companions[1].N_Excl = Max_Excluded_Regions;
  });
  seam::Script_Menu_Command(40110);
  seam::Script_Action([&] { seam::Send_Mouse(0, Mouse_Action::Press, 400, 300); });
  seam::Script_Action([&] { seam::Send_Mouse(0, Mouse_Action::Release, 450, 300); });
  Run();
  EXPECT_GT(yellow_while, 100);
  EXPECT_EQ(yellow_after, 0);
  ASSERT_EQ(seen.N_Excl, 1);
  EXPECT_NEAR(seen.Excl_Low[0], low_expected, 1e-4);
  EXPECT_NEAR(seen.Excl_High[0], drawn_max, 1e-4);
  ASSERT_EQ(zero.N_Excl, 2);
  EXPECT_FLOAT_EQ(zero.Excl_Low[1], zero.Excl_High[1]);
  bool refused = false;
  for (const auto& b : seam::Shown_Boxes())
    refused |= b.text.find("Profile No a.dathas too much number of Excluded Regions") != std::string::npos;
  EXPECT_TRUE(refused);
}

// The offset arrow shifts the selected profiles after the confirmation,
// which names the shift and the profiles; declined, nothing changes.
TEST_F(Dravelin_Mouse, TheOffsetArrowShiftsTheSelectedProfilesOnceConfirmed) {
  for (const bool yes : {true, false}) {
    std::vector<float> x1, y1, x2;
    float dx = 0, dy = 0, excl = 0;
    int mode = -1;
    seam::Clear_Records();
    Mouse() = Mouse_State{};
    seam::Script_Action([&] {
      Reset_All_Profiles();
      Add("one.dat", 0, 0.5f, 201, 100, 5);
      Add("two.dat", 0, 0.5f, 201, 300, 5);
      List().Companions[1].N_Excl = 1;
      List().Companions[1].Excl_Low[0] = 10;
      List().Companions[1].Excl_High[0] = 12;
      Plot_ReMake();
      Mouse().Selection = {1, 0};
      Root().Move_Mode = 3;
      dx = static_cast<float>(X_Of(500) - X_Of(400));
      dy = static_cast<float>(Y_Of(250) - Y_Of(300));
      seam::Send_Mouse(0, Mouse_Action::Move, 400, 300);
    });
    seam::Script_Action([&] { seam::Send_Mouse(0, Mouse_Action::Press, 400, 300); });
    seam::Script_Action([&] { seam::Send_Mouse(0, Mouse_Action::Move, 500, 250); });
    seam::Script_Action([&] {
      seam::Queue_Box_Answer(yes ? wk::Pressed_Yes : wk::Pressed_No);
      seam::Send_Mouse(0, Mouse_Action::Release, 500, 250);
    });
    seam::Script_Action([&] {
      x1 = List().Profiles[1].X;
      y1 = List().Profiles[1].Y;
      x2 = List().Profiles[2].X;
      excl = List().Companions[1].Excl_Low[0];
      mode = Root().Move_Mode;
    });
    Run();
    EXPECT_EQ(mode, 0);
    const float s = yes ? 1.0f : 0.0f;
    EXPECT_NEAR(x1[0], s * dx, 1e-4) << yes;
    EXPECT_NEAR(x1[200], 100 + s * dx, 1e-4);
    EXPECT_NEAR(y1[0], 100 + s * dy, 1e-2);
    EXPECT_NEAR(excl, 10 + s * dx, 1e-4);
    EXPECT_FLOAT_EQ(x2[0], 0.0f);
    const auto& boxes = seam::Shown_Boxes();
    const auto found = std::find_if(boxes.begin(), boxes.end(),
                                    [](const seam::Box_Record& b) { return b.title == "Confirmation"; });
    ASSERT_NE(found, boxes.end());
    const seam::Box_Record& box = *found;
    std::string head = "The following profiles will be shift to\nthe relative position: " +
                       std::string(ORBX_Kit::Trim(Format_IO::Write("(f8.3)", dx))) + " , " +
                       std::string(ORBX_Kit::Trim(Format_IO::Write("(f8.1)", dy))) + "\none.dat";
    std::string text = box.text;
    std::replace(text.begin(), text.end(), '\r', '\n');
    EXPECT_EQ(ORBX_Kit::Trim_Right(text, " \n"), head);
  }
}

// Scaling X: the reference line first (a press and release at one
// height), then the factor arrow; the factor multiplies x, the range and
// the regions.  A reference drawn askew is refused and asked again; an
// arrow pulled across zero stops there and the factor 0 is refused.
TEST_F(Dravelin_Mouse, TheScaleXArrowMultipliesTheSelectedXValues) {
  float factor = 0;
  std::vector<float> x_after, x_zero;
  float xmax_after = 0;
  std::string prompt;
  seam::Script_Action([&] {
    Add("one.dat", 10, 0.5f, 201, 100, 5);
    Plot_ReMake();
    Mouse().Selection = {1};
    Root().Move_Mode = 5;
    factor = static_cast<float>(X_Of(600) / X_Of(400));
    seam::Send_Mouse(0, Mouse_Action::Move, 400, 300);
  });
  // Askew: refused.
  seam::Script_Action([&] { seam::Send_Mouse(0, Mouse_Action::Press, 400, 300); });
  seam::Script_Action([&] { seam::Send_Mouse(0, Mouse_Action::Release, 400, 200); });
  // The reference, then the factor.
  seam::Script_Action([&] { seam::Send_Mouse(0, Mouse_Action::Press, 400, 300); });
  seam::Script_Action([&] { seam::Send_Mouse(0, Mouse_Action::Release, 400, 300); });
  seam::Script_Action([&] { seam::Send_Mouse(0, Mouse_Action::Move, 400, 300); });
  seam::Script_Action([&] {
    prompt = wk::Status_Text(1);
    seam::Send_Mouse(0, Mouse_Action::Press, 400, 300);
  });
  seam::Script_Action([&] { seam::Send_Mouse(0, Mouse_Action::Move, 600, 280); });
  seam::Script_Action([&] {
    seam::Queue_Box_Answer(wk::Pressed_Yes);
    seam::Send_Mouse(0, Mouse_Action::Release, 600, 280);
  });
  seam::Script_Action([&] {
    x_after = List().Profiles[1].X;
    xmax_after = List().Profiles[1].Xmax;
  });
  Run();
  bool askew = false, confirmed = false;
  for (const auto& b : seam::Shown_Boxes()) {
    askew |= b.text.find("Error selecting X ref. Try again!") != std::string::npos;
    confirmed |= b.title == "Confirmation" &&
                 b.text.find("X' = " + std::string(ORBX_Kit::Trim(Format_IO::Write("(f12.4)", factor)))) !=
                     std::string::npos;
  }
  EXPECT_TRUE(askew);
  EXPECT_TRUE(confirmed);
  EXPECT_EQ(prompt, "Select multiply factor to scaling X.");
  ASSERT_EQ(x_after.size(), 201u);
  EXPECT_NEAR(x_after[0], 10 * factor, 1e-3);
  EXPECT_NEAR(xmax_after, 110 * factor, 1e-3);
}

// The profile file's reflections under the cursor: found live in the tick
// band within 0.02 of the span (the first 28 in list order), and a click
// lists them in the ClipBoard, the newest block on top.
TEST_F(Dravelin_Mouse, TheReflectionsUnderTheCursorGoToTheClipBoard) {
  std::string text_once, text_twice;
  int count = 0;
  Found_List found{};
  seam::Script_Action([&] {
    Preferences().Live_Mode = true;
    Add("a.prf", 0, 0.5f, 201, 100, 5);
    Profile_List& l = List();
    Diffraction_Pattern& p = l.Profiles[1];
    p.Ycalc = p.Y;
    p.Has_Ycalc = true;
    Profile_Companion& c = l.Companions[1];
    c.File_Kind = "PRF";
    c.N_Phases = 1;
    for (int i = 0; i < 40; ++i) {
      c.Refl_Pos.push_back(50.0f + 0.01f * static_cast<float>(i));
      c.Refl_Phase.push_back(1);
      c.Refl_Code.push_back(0);
      c.Refl_Kvec.push_back(0);
      c.Refl_Label.push_back("(  " + std::to_string(i) + " 0 0)");
    }
    c.Refl_Pos.push_back(80.0f);
    c.Refl_Phase.push_back(1);
    c.Refl_Code.push_back(0);
    c.Refl_Kvec.push_back(0);
    c.Refl_Label.push_back("far");
    c.N_Refl = 41;
    Plot_ReMake();
    const Root_State& r = Root();
    const float row = r.Diff_Zero + 0.5f * (r.Tick_Top[0] + r.Tick_Bottom[0]);
    bool changed = false, erase = false;
    Search_PRF_Refl(50.1f, row, changed, erase, count, found);
    Mouse() = Mouse_State{};
    seam::Send_Mouse(0, Mouse_Action::Move, Px(50.2), Py(row));
  });
  for (int k = 0; k < 2; ++k) {
    seam::Script_Action([&] {
      const Root_State& r = Root();
      const float row = r.Diff_Zero + 0.5f * (r.Tick_Top[0] + r.Tick_Bottom[0]);
      seam::Send_Mouse(0, Mouse_Action::Press, Px(50.2), Py(row));
    });
    seam::Script_Action([&] {
      const Root_State& r = Root();
      const float row = r.Diff_Zero + 0.5f * (r.Tick_Top[0] + r.Tick_Bottom[0]);
      seam::Send_Mouse(0, Mouse_Action::Release, Px(50.2), Py(row));
    });
    seam::Script_Action([&, k] {
      (k == 0 ? text_once : text_twice) = wk::Field_Text(ClipBoard_Dialog, ClipBoard_Text);
    });
  }
  Run();
  EXPECT_EQ(count, 28);
  EXPECT_EQ(found[0], 1);
  EXPECT_EQ(found[27], 28);
  std::string once = text_once, twice = text_twice;
  std::erase(once, '\r');
  std::erase(twice, '\r');
  // 28 lines from the last found to the first, then the separator.
  ASSERT_NE(once.find("---------"), std::string::npos);
  const std::string first_line = once.substr(0, once.find('\n'));
  EXPECT_EQ(first_line, "28) " + Format_IO::Write("(f10.4)", 50.0f + 0.01f * 27.0f) + "(  27 0 0)");
  EXPECT_NE(once.find("1) " + Format_IO::Write("(f10.4)", 50.0f) + "(  0 0 0)\n---------"), std::string::npos);
  EXPECT_EQ(once.find("far"), std::string::npos);
  // Twice: two equal blocks, the newer on top.
  EXPECT_EQ(twice, once + once);
}

// The generated reflections under the cursor: their labels in a box of
// twelve characters' width beside it.
TEST_F(Dravelin_Mouse, TheGeneratedReflectionsUnderTheCursorShowTheirLabelsInANarrowBox) {
  int widest = 0, pane = 0;
  seam::Script_Action([&] {
    Add("a.dat", 0, 0.5f, 201, 100, 5);
    Plot_ReMake();
    HKL_Gen_List& g = Generated_Reflections();
    g.Active = true;
    g.N_Refl = 2;
    g.Position = {50.0f, 50.2f};
    g.Tick_Top = {1000.0f, 1000.0f};
    g.Label = {"   1   1   1", "   2   0   0"};
    seam::Send_Mouse(0, Mouse_Action::Move, Px(50.1), Py(300));
  });
  seam::Script_Action([&] {
    const seam::Image shown = seam::Grab_Drawing(0);
    pane = shown.width;
    for (int y = 0; y < shown.height; ++y)
      for (int x = 0, run = 0; x < shown.width; ++x) {
        run = shown.At(x, y) == wk::Colour{255, 255, 225} ? run + 1 : 0;
        widest = std::max(widest, run);
      }
    Generated_Reflections() = HKL_Gen_List{};
  });
  Run();
  // Twelve characters of 9 units and a margin of 10, of the 1200 across.
  EXPECT_NEAR(widest, pane * (9.0 * 12 + 10.0) / 1200.0, 4.0);
}

}  // namespace

#include "plotter/dravelin/background_file.h"
#include "plotter/dravelin/fit_selection.h"
#include "plotter/dravelin/peak_lists.h"
#include "plotter/dravelin/picking.h"

namespace {

bool Box_Shown(const std::string& text) {
  for (const auto& b : seam::Shown_Boxes()) {
    std::string t = b.text;
    std::replace(t.begin(), t.end(), '\n', '\r');
    if (t.find(text) != std::string::npos) return true;
  }
  return false;
}

// Clicks of the peak search on the plot insert peaks in order of position
// with the background of their neighbours (the lowest y of the view for
// the first); a click within 1 % of the span deletes, one further away is
// refused; the 201st peak is refused.
TEST_F(Dravelin_Mouse, PeakClicksInsertInOrderAndDeleteWithinOnePercent) {
  Peak_Table after_clicks, after_delete;
  float x_a = 0, x_b = 0;
  seam::Script_Action([&] {
    Add("a.dat", 0, 0.5f, 201, 100, 5);  // y from 100 up
    Plot_ReMake();
  });
  seam::Script_Menu_Command(40096);
  seam::Script_Menu_Command(40093);
  seam::Script_Action([&] {
    x_a = static_cast<float>(X_Of(500));
    x_b = static_cast<float>(X_Of(300));
    seam::Send_Mouse(0, Mouse_Action::Move, 500, 300);
  });
  for (const int px : {500, 300}) {
    seam::Script_Action([px] { seam::Send_Mouse(0, Mouse_Action::Press, px, 300); });
    seam::Script_Action([px] { seam::Send_Mouse(0, Mouse_Action::Release, px, 300); });
  }
  seam::Script_Action([&] {
    after_clicks = Peaks();
    // Third peak between: the mean of its neighbours' backgrounds.
    Peaks().Peak_Bgr[0] = 10;
    Peaks().Peak_Bgr[1] = 30;
    Edit_Peak(0.5f * (x_a + x_b), 500, true, false);
    const Root_State& r = Root();
    const float span = r.View_X_Max - r.View_X_Min;
    Edit_Peak(x_b + 0.011f * span, 0, false, true);  // too far: refused
    Edit_Peak(x_b + 0.009f * span, 0, false, true);  // deletes the first
    after_delete = Peaks();
    Peaks().N_Peaks = Max_Peaks;
    Edit_Peak(1, 1, true, false);
    Peaks().N_Peaks = 0;
  });
  Run();
  ASSERT_EQ(after_clicks.N_Peaks, 2);
  EXPECT_NEAR(after_clicks.Peak_Pos[0], x_b, 1e-4);
  EXPECT_NEAR(after_clicks.Peak_Pos[1], x_a, 1e-4);
  // The first into an empty list: the lowest y of the view (the profile's
  // first point, 100); the second, left of it: the last entry's.
  EXPECT_FLOAT_EQ(after_clicks.Peak_Bgr[0], 100.0f);
  EXPECT_FLOAT_EQ(after_clicks.Peak_Bgr[1], 100.0f);
  ASSERT_EQ(after_delete.N_Peaks, 2);
  EXPECT_NEAR(after_delete.Peak_Pos[0], 0.5f * (x_a + x_b), 1e-4);
  EXPECT_FLOAT_EQ(after_delete.Peak_Bgr[0], 20.0f);
  EXPECT_TRUE(Box_Shown("No peaks found in this position for removing"));
  EXPECT_TRUE(Box_Shown("The limit number of peaks has been attained!"));
}

// Background points: appended in order of x; removed only within 1 % of
// both spans; the 301st refused.
TEST_F(Dravelin_Mouse, BackgroundPointsNeedBothCoordinatesWithinOnePercent) {
  Background_Table after;
  seam::Script_Action([&] {
    Add("a.dat", 0, 1, 101, 0, 10);  // view about 0..100 by -50..1050
    Plot_ReMake();
    Background_Points().N_Bgr_Points = 0;
    Edit_Background_Point(60, 500, true, false);
    Edit_Background_Point(20, 300, true, false);
    Edit_Background_Point(40, 400, true, false);
    const Root_State& r = Root();
    const float ty = r.View_Y_Max - r.View_Y_Min;
    Edit_Background_Point(40.5f, 400 + 0.011f * ty, false, true);  // y too far
    Edit_Background_Point(40.5f, 400 + 0.009f * ty, false, true);
    after = Background_Points();
    Background_Points().N_Bgr_Points = Max_Background_Points;
    Edit_Background_Point(1, 1, true, false);
    Background_Points().N_Bgr_Points = 0;
  });
  Run();
  ASSERT_EQ(after.N_Bgr_Points, 2);
  EXPECT_FLOAT_EQ(after.Bgr_Pos[0], 20);
  EXPECT_FLOAT_EQ(after.Bgr_Pos[1], 60);
  EXPECT_FLOAT_EQ(after.Bgr_Value[1], 500);
  EXPECT_TRUE(Box_Shown("No background point found in this position for removing"));
  EXPECT_TRUE(Box_Shown("The limit number of background points has been attained!"));
}

// The fitting selection: a reversed range is refused and asked again; a
// peak inside gets its width at half height over the interpolated
// background; a second click within 0.1 % of the range removes it; a
// click outside the range does nothing; the 101st is refused.
TEST_F(Dravelin_Mouse, FitPeaksNeedTheirRangeAndToggleWithinATenthOfAPercent) {
  Fit_Peak_Table after_add, after_toggle;
  int outside_count = -1;
  std::vector<std::string> prompts;
  seam::Script_Action([&] {
    Profile_List& l = List();
    Add("a.dat", 0, 0.01f, 2001, 0, 0);
    Diffraction_Pattern& p = l.Profiles[1];
    for (int i = 0; i < p.Npts; ++i)  // a triangle 0.2 wide at half height on a flat 10
      p.Y[i] = 10.0f + std::max(0.0f, 100.0f * (1.0f - std::abs(p.X[i] - 13.0f) / 0.2f));
    p.Ymax = 110;
    p.Ymin = 10;
    Plot_ReMake();
    Reset_Peak_Lists();
    Select_Fit_Peak(12, 10, false);
    prompts.push_back(wk::Status_Text(1));
    Select_Fit_Peak(8, 10, false);  // reversed
    prompts.push_back(wk::Status_Text(1));
    Select_Fit_Peak(14, 10, false);
    Select_Fit_Peak(13, 110, false);
    after_add = Fit_Selection();
    prompts.push_back(wk::Status_Text(1));
    Select_Fit_Peak(13.0015f, 110, false);
    after_toggle = Fit_Selection();
    prompts.push_back(wk::Status_Text(1));
    Select_Fit_Peak(15, 50, false);
    outside_count = Fit_Selection().N_Peaks;
    Fit_Selection().N_Peaks = 100;
    Select_Fit_Peak(12.5f, 50, false);
    Reset_Peak_Lists();
  });
  Run();
  EXPECT_EQ(prompts[0], "Select now the upper limit on background points");
  EXPECT_EQ(prompts[1], "From now, you only need add/delete peaks into the range define previously");
  EXPECT_TRUE(Box_Shown("ERROR: The maximal X-value CANNOT\r       be lower than the minimal X-value"));
  EXPECT_FLOAT_EQ(after_add.Bgr_X1, 12);
  EXPECT_FLOAT_EQ(after_add.Bgr_X2, 14);
  ASSERT_EQ(after_add.N_Peaks, 1);
  EXPECT_EQ(prompts[2], "A peak was added");
  EXPECT_NEAR(after_add.Peaks[0].Full_Width, 0.2f, 2e-3);
  EXPECT_NEAR(after_add.Peaks[0].Half_Y, 60.0f, 1e-4);
  EXPECT_TRUE(after_add.Peaks[0].Width_Defined);
  EXPECT_EQ(after_toggle.N_Peaks, 0);
  EXPECT_EQ(prompts[3], "A peak was deleted");
  EXPECT_EQ(outside_count, 0);
  EXPECT_TRUE(Box_Shown("The maximum number of peaks to fit was reached!"));
}

}  // namespace

#include "plotter/dravelin/excluded_regions.h"

namespace {

// The insertion dialog from the menu: the ticked profiles get the region,
// a full one is named in its box and skipped; the refusals give their
// messages, a cancel none.
TEST_F(Dravelin_Mouse, TheInsertionDialogAddsTheRegionToTheTickedProfiles) {
  std::vector<Profile_Companion> after;
  seam::Script_Action([&] {
    for (const char* f : {"a.dat", "b.dat", "c.dat"}) Add(f, 0, 0.5f, 201, 100, 5);
    List().Companions[2].N_Excl = Max_Excluded_Regions;
    Plot_ReMake();
    seam::Queue_Dialog_Answer({.dialog = Excl_Insert_Dialog,
                               .entries = {{Excl_From, 30.0}, {Excl_To, 32.5}},
                               .button = wk::OK_Button,
                               .cells = {{Excl_Grid, 1, 3, true}, {Excl_Grid, 2, 3, true}, {Excl_Grid, 3, 3, true}}});
  });
  seam::Script_Menu_Command(40151);
  seam::Script_Action([&] {
    for (int k = 1; k <= 3; ++k) after.push_back(List().Companions[k]);
    seam::Queue_Dialog_Answer({Excl_Insert_Dialog, {{Excl_From, 5.0}, {Excl_To, 5.0}}, wk::OK_Button,
                               {{Excl_Grid, 1, 3, true}}});
    seam::Queue_Dialog_Answer({Excl_Insert_Dialog, {{Excl_From, 6.0}, {Excl_To, 5.0}}, wk::OK_Button,
                               {{Excl_Grid, 1, 3, true}}});
    seam::Queue_Dialog_Answer({Excl_Insert_Dialog, {{Excl_From, 1.0}, {Excl_To, 5.0}}, wk::OK_Button});
    seam::Queue_Dialog_Answer({Excl_Insert_Dialog, {{Excl_From, 1.0}, {Excl_To, 5.0}}, wk::Cancel_Button,
                               {{Excl_Grid, 1, 3, true}}});
  });
  for (int i = 0; i < 4; ++i) seam::Script_Menu_Command(40151);
  Run();
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[0].N_Excl, 1);
  EXPECT_FLOAT_EQ(after[0].Excl_Low[0], 30.0f);
  EXPECT_FLOAT_EQ(after[0].Excl_High[0], 32.5f);
  EXPECT_EQ(after[1].N_Excl, Max_Excluded_Regions);
  EXPECT_EQ(after[2].N_Excl, 1);
  EXPECT_EQ(List().Companions[1].N_Excl, 1);  // nothing on a refusal
  int refusals[3] = {0, 0, 0};
  for (const auto& b : seam::Shown_Boxes()) {
    refusals[0] += b.text.find("ERROR: minimal X value >= maximal X value") != std::string::npos;
    refusals[1] += b.text.find("ERROR: No profile selected to add excluded region") != std::string::npos;
    refusals[2] += b.text.find("Profile No     2 has too many Excluded Regions") != std::string::npos;
  }
  EXPECT_EQ(refusals[0], 2);
  EXPECT_EQ(refusals[1], 1);
  EXPECT_EQ(refusals[2], 1);
  EXPECT_FALSE(Box_Shown("Cancelled"));
}

// "Insert" of the administration dialog: a profile already holding 100
// regions is named in its box and receives nothing, the other ticked one
// gets the region; the dialog stays open with its tree refilled.
TEST_F(Dravelin_Mouse, InsertFromTheAdministrationDialogKeepsTheHundredRegionLimit) {
  std::vector<std::string> tree;
  seam::Script_Action([&] {
    Add("a.dat", 0, 0.5f, 201, 100, 5);
    Add("b.dat", 0, 0.5f, 201, 100, 5);
    Profile_Companion& full = List().Companions[2];
    full.N_Excl = Max_Excluded_Regions;
    for (int j = 0; j < Max_Excluded_Regions; ++j) {
      full.Excl_Low[static_cast<std::size_t>(j)] = static_cast<float>(j);
      full.Excl_High[static_cast<std::size_t>(j)] = static_cast<float>(j) + 0.5f;
    }
    Plot_ReMake();
    seam::Queue_Dialog_Answer({Excl_Admin_Dialog, {}, Excl_Insert_Button});
    seam::Queue_Dialog_Answer({.dialog = Excl_Insert_Dialog,
                               .entries = {{Excl_From, 30.0}, {Excl_To, 32.5}},
                               .button = wk::OK_Button,
                               .cells = {{Excl_Grid, 1, 3, true}, {Excl_Grid, 2, 3, true}}});
    seam::Queue_Dialog_Answer({Excl_Admin_Dialog, {}, wk::OK_Button});
  });
  seam::Script_Menu_Command(40034);
  Run();
  EXPECT_TRUE(Box_Shown("Profile No     2 has too many Excluded Regions"));
  EXPECT_EQ(List().Companions[1].N_Excl, 1);
  EXPECT_FLOAT_EQ(List().Companions[1].Excl_High[0], 32.5f);
  EXPECT_EQ(List().Companions[2].N_Excl, Max_Excluded_Regions);
  EXPECT_FLOAT_EQ(List().Companions[2].Excl_Low[99], 99.0f);
  // The administration dialog was shown again after the insertion (its
  // tree refilled), then left with OK.
  int admin = 0;
  for (const auto& d : seam::Shown_Dialogs()) admin += d.dialog == Excl_Admin_Dialog;
  EXPECT_EQ(admin, 2);
  EXPECT_EQ(seam::Unanswered_Count(), 0);
}

// The administration dialog: the tree's labels, a deletion of region 2
// of 3 renumbering the rest, a profile's last region leaving "No excluded
// regions", which deletes nothing; "Delete all" clears every profile.
TEST_F(Dravelin_Mouse, TheAdministrationTreeListsRenumbersAndDeletes) {
  std::vector<std::string> first_tree, second_tree;
  std::vector<std::array<int, 2>> second_data;
  Profile_Companion one, two;
  const auto labels = [] {
    std::vector<std::string> v;
    for (int i = 1; i <= wk::Tree_Item_Count(Excl_Admin_Dialog, Excl_Tree); ++i)
      v.push_back(wk::Tree_Item_Label(Excl_Admin_Dialog, Excl_Tree, i));
    return v;
  };
  seam::Script_Action([&] {
    Add("a.dat", 0, 0.5f, 201, 100, 5);
    Add("b.dat", 0, 0.5f, 201, 100, 5);
    Profile_Companion& c = List().Companions[1];
    c.N_Excl = 3;
    c.Excl_Low = {30.0f, 40.0f, 50.0f};
    c.Excl_High = {32.5f, 41.0f, 52.0f};
    List().Companions[2].N_Excl = 1;
    List().Companions[2].Excl_Low[0] = 60;
    List().Companions[2].Excl_High[0] = 61;
    Plot_ReMake();
    // Items: 1 a.dat, 2-4 its regions, 5 b.dat, 6 its region; after the
    // first deletion b.dat is item 4, then its "No excluded regions" 5.
    seam::Queue_Dialog_Answer({Excl_Admin_Dialog, {{Excl_Tree, 3LL}}, Excl_Delete_Button});
    seam::Queue_Box_Answer(wk::Pressed_OK);
    seam::Queue_Dialog_Answer({Excl_Admin_Dialog, {{Excl_Tree, 4LL}}, Excl_Delete_Button});
    seam::Queue_Box_Answer(wk::Pressed_OK);
    seam::Queue_Dialog_Answer({Excl_Admin_Dialog, {{Excl_Tree, 5LL}}, Excl_Delete_Button});
    seam::Queue_Dialog_Answer({Excl_Admin_Dialog, {}, wk::OK_Button});
  });
  seam::Script_Menu_Command(40034);
  seam::Script_Action([&] {
    one = List().Companions[1];
    two = List().Companions[2];
    seam::Queue_Dialog_Answer({Excl_Admin_Dialog, {}, Excl_Delete_All_Button});
    seam::Queue_Box_Answer(wk::Pressed_OK);
    seam::Queue_Dialog_Answer({Excl_Admin_Dialog, {}, wk::OK_Button});
  });
  seam::Script_Menu_Command(40034);
  Run();
  EXPECT_EQ(Excluded_Region_Label(1, 30.0f, 32.5f), "( 1)     30.0000 /     32.5000");
  ASSERT_EQ(one.N_Excl, 2);
  EXPECT_FLOAT_EQ(one.Excl_Low[0], 30.0f);
  EXPECT_FLOAT_EQ(one.Excl_Low[1], 50.0f);
  EXPECT_EQ(two.N_Excl, 0);
  EXPECT_FLOAT_EQ(two.Excl_High[0], 0.0f);
  EXPECT_TRUE(Box_Shown("Do you want to delete the excluded region\rNo   2 of profile: a.dat ?"));
  EXPECT_TRUE(Box_Shown("Do you want to delete ALL excluded regions\rof profile: b.dat ?"));
  EXPECT_TRUE(Box_Shown("Do you want to delete ALL excluded regions\rof ALL profiles?"));
  EXPECT_EQ(List().Companions[1].N_Excl, 0);
  EXPECT_EQ(seam::Unanswered_Count(), 0);
}

// The tree after the deletions, read from inside the dialog.
TEST_F(Dravelin_Mouse, TheTreeShowsEachProfileWithItsRegions) {
  std::vector<std::string> tree;
  std::vector<std::array<int, 2>> data;
  seam::Script_Action([&] {
    Add("a.dat", 0, 0.5f, 201, 100, 5);
    Add("b.dat", 0, 0.5f, 201, 100, 5);
    Profile_Companion& c = List().Companions[1];
    c.N_Excl = 2;
    c.Excl_Low = {30.0f, 40.0f};
    c.Excl_High = {32.5f, 41.0f};
    Plot_ReMake();
    wk::Load_Dialog({.id = Excl_Admin_Dialog,
                     .fields = {{.id = Excl_Tree, .kind = wk::Field_Kind::Tree_View}}});
    ExclRegions_Tree_Refill();
    for (int i = 1; i <= wk::Tree_Item_Count(Excl_Admin_Dialog, Excl_Tree); ++i) {
      tree.push_back(wk::Tree_Item_Label(Excl_Admin_Dialog, Excl_Tree, i));
      data.push_back(wk::Tree_Item_Data(Excl_Admin_Dialog, Excl_Tree, i));
    }
    wk::Unload_Dialog(Excl_Admin_Dialog);
  });
  Run();
  EXPECT_EQ(tree, (std::vector<std::string>{"a.dat", "( 1)     30.0000 /     32.5000",
                                            "( 2)     40.0000 /     41.0000", "b.dat",
                                            "No excluded regions"}));
  EXPECT_EQ(data, (std::vector<std::array<int, 2>>{{1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}}));
}

}  // namespace

#include "plotter/dravelin/profile_adjustments.h"

namespace {

// The offset and scaling dialogs as table cases: the numbers typed with
// the manual box unticked change the ticked profiles (a profile-file row
// is never taken), a choice left manual hands the selection to the
// gesture's move mode, and the refusals give their messages.
TEST_F(Dravelin_Mouse, OffsetAndScalingDialogsChangeTheTickedProfiles) {
  struct Case {
    int command, dialog, grid, manual;
    std::vector<seam::Field_Entry> numbers;
    bool untick;
    float x0, x_last, y0, excl_low;  // profile 1 afterwards (before: 10, 60, 100, 30)
    int move_mode;
    std::string refusal;
  };
  const std::vector<Case> cases = {
      {40149, Offset_Dialog, Offset_Grid, Offset_Manual, {{Offset_X_Field, 1.5}, {Offset_Y_Field, 10.0}}, true,
       11.5f, 61.5f, 110, 31.5f, 0, ""},
      {40124, Scale_X_Dialog_Id, Scale_X_Grid, Scale_X_Manual,
       {{Scale_X_Reference, 0.0}, {Scale_X_Present, 10.0}, {Scale_X_New, 20.0}}, true, 20, 120, 100, 60, 0, ""},
      {40115, Scale_Y_Dialog_Id, Scale_Y_Grid, Scale_Y_Manual,
       {{Scale_Y_Reference, 100.0}, {Scale_Y_Present, 200.0}, {Scale_Y_New, 300.0}}, true, 10, 60, 100, 30, 0,
       ""},
      {40124, Scale_X_Dialog_Id, Scale_X_Grid, Scale_X_Manual,
       {{Scale_X_Reference, 5.0}, {Scale_X_Present, 5.0}, {Scale_X_New, 20.0}}, true, 10, 60, 100, 30, 0,
       "Scaling impossible: the present X value equals the reference value"},
      {40124, Scale_X_Dialog_Id, Scale_X_Grid, Scale_X_Manual, {}, false, 10, 60, 100, 30, 5, ""},
  };
  for (const Case& k : cases) {
    Profile_List seen;
    int mode = -1;
    std::vector<int> selection;
    std::string prompt;
    seam::Clear_Records();
    Mouse() = Mouse_State{};
    seam::Script_Action([&] {
      Reset_All_Profiles();
      Add("one.dat", 10, 0.25f, 201, 100, 1);
      Add("two.dat", 10, 0.25f, 201, 100, 1);
      Add("three.prf", 10, 0.25f, 201, 100, 1);
      List().Companions[3].File_Kind = "PRF";
      List().Companions[1].N_Excl = 1;
      List().Companions[1].Excl_Low[0] = 30;
      List().Companions[1].Excl_High[0] = 32;
      Plot_ReMake();
      seam::Dialog_Answer a{.dialog = k.dialog, .button = wk::OK_Button};
      if (k.untick) a.entries.push_back({k.manual, false});
      for (const auto& e : k.numbers) a.entries.push_back(e);
      a.cells = {{k.grid, 1, 3, true}, {k.grid, 3, 3, true}};
      seam::Queue_Dialog_Answer(a);
    });
    seam::Script_Menu_Command(k.command);
    seam::Script_Action([&] {
      seen.nperfiles = 3;
      for (int p = 1; p <= 3; ++p) {
        seen.Profiles[p] = List().Profiles[p];
        seen.Companions[p] = List().Companions[p];
      }
      mode = Root().Move_Mode;
      selection = Mouse().Selection;
      prompt = wk::Status_Text(1);
    });
    Run();
    const std::string what = std::to_string(k.command) + " " + k.refusal;
    const Diffraction_Pattern& one = seen.Profiles[1];
    EXPECT_NEAR(one.X[0], k.x0, 1e-4) << what;
    EXPECT_NEAR(one.X[200], k.x_last, 1e-3) << what;
    EXPECT_NEAR(one.Xmax, k.x_last, 1e-3) << what;
    EXPECT_NEAR(seen.Companions[1].Excl_Low[0], k.excl_low, 1e-4) << what;
    // Scale Y about 100 by 2: y = 100 + 2 (y - 100).
    const float y_last = k.command == 40115 && k.refusal.empty() ? 500.0f : k.command == 40149 ? 310.0f : 300.0f;
    EXPECT_NEAR(one.Y[0], k.y0, 1e-3) << what;
    EXPECT_NEAR(one.Y[200], y_last, 1e-2) << what;
    EXPECT_NEAR(one.Ymax, y_last, 1e-2) << what;
    // Neither the unticked profile nor the profile-file one moved.
    EXPECT_FLOAT_EQ(seen.Profiles[2].X[0], 10.0f) << what;
    EXPECT_FLOAT_EQ(seen.Profiles[3].X[0], 10.0f) << what;
    EXPECT_EQ(selection, (std::vector<int>{1, 0, 0})) << what;
    EXPECT_EQ(mode, k.move_mode) << what;
    if (k.move_mode == 5) { EXPECT_EQ(prompt, "Select pivot reference point to scaling X"); }
    if (!k.refusal.empty()) { EXPECT_TRUE(Box_Shown(k.refusal)) << what; }
  }
}

TEST_F(Dravelin_Mouse, AnOffsetWithNoProfileTickedIsRefused) {
  seam::Script_Action([&] {
    Add("one.dat", 10, 0.25f, 201, 100, 1);
    Plot_ReMake();
    seam::Queue_Dialog_Answer({Offset_Dialog, {{Offset_Manual, false}}, wk::OK_Button});
  });
  seam::Script_Menu_Command(40149);
  Run();
  EXPECT_TRUE(Box_Shown("No files have been selected for offset/align. Operation cancelled"));
  EXPECT_FLOAT_EQ(List().Profiles[1].X[0], 10.0f);
}

// The shift staggers profile i by (i - 1) steps: a step of 1 twice leaves
// the second confirmation without effect, 2 then moves profile 3 by 2
// more; the steps go back to 0 with the list.
TEST_F(Dravelin_Mouse, TheShiftStaggersTheProfilesByTheChangeOfStep) {
  std::vector<float> third;
  seam::Script_Action([&] {
    for (const char* f : {"a.dat", "b.dat", "c.dat"}) Add(f, 10, 1, 11, 100, 0);
    Plot_ReMake();
    seam::Queue_Dialog_Answer({Shift_Dialog, {{Shift_X_Field, 1.0}, {Shift_Y_Field, 10.0}}, wk::OK_Button});
    seam::Queue_Dialog_Answer({Shift_Dialog, {}, wk::OK_Button});
    seam::Queue_Dialog_Answer({Shift_Dialog, {{Shift_X_Field, 2.0}}, wk::OK_Button});
  });
  for (int i = 0; i < 3; ++i) {
    seam::Script_Menu_Command(40141);
    seam::Script_Action([&] { third.push_back(List().Profiles[3].X[0]); });
  }
  seam::Script_Action([&] {
    third.push_back(List().Profiles[3].Ymax);
    third.push_back(List().Profiles[2].Xmin);
    third.push_back(List().Profiles[1].X[0]);
  });
  Run();
  EXPECT_EQ(third, (std::vector<float>{12, 12, 14, 120, 12, 10}));
}

// Normalisation: monitors 100 and 300 propose 200; the first profile is
// doubled, the second multiplied by 2/3; done again it changes nothing; a
// monitor under 1 typed takes the average.  Refusals: a profile file, a
// non-uniform list, a profile without a monitor.
TEST_F(Dravelin_Mouse, NormalisationBringsTheProfilesToTheCommonMonitor) {
  std::vector<float> after, again, proposed;
  seam::Script_Action([&] {
    Add("a.dat", 10, 1, 11, 100, 0);
    Add("b.dat", 10, 1, 11, 300, 0);
    List().Profiles[1].Monitor = 100;
    List().Profiles[2].Monitor = 300;
    List().Uniform_Profiles = true;
    Plot_ReMake();
    seam::Queue_Dialog_Answer({Normalize_Dialog, {}, wk::OK_Button});
  });
  seam::Script_Menu_Command(40026);
  seam::Script_Action([&] {
    after = {List().Profiles[1].Y[0], List().Profiles[2].Y[0], List().Profiles[1].Ymax, List().Profiles[2].Monitor};
    seam::Queue_Dialog_Answer({Normalize_Dialog, {{Normalization_Monitor_Field, 0.5}}, wk::OK_Button});
  });
  seam::Script_Menu_Command(40026);
  seam::Script_Action([&] {
    again = {List().Profiles[1].Y[0], List().Profiles[2].Y[0]};
    List().Profiles[2].Monitor = 0.5f;
  });
  seam::Script_Menu_Command(40026);
  seam::Script_Action([&] { List().Uniform_Profiles = false; });
  seam::Script_Menu_Command(40026);
  Run();
  EXPECT_EQ(after, (std::vector<float>{200, 200, 200, 200}));
  EXPECT_EQ(again, (std::vector<float>{200, 200}));
  EXPECT_TRUE(Box_Shown("Normalization impossible: some profile has no valid monitor"));
  EXPECT_TRUE(Box_Shown("Normalization impossible: non-uniform profiles"));
}

}  // namespace

#include "plotter/dravelin/profile_list_dialogs.h"
#include "plotter/dravelin/tool_pictures.h"

namespace {

std::vector<std::string> Names() {
  std::vector<std::string> v;
  for (int k = 1; k <= List().nperfiles; ++k) v.push_back(List().Companions[k].File_Name);
  return v;
}

// Deleting 2 and 4 of 5 keeps 1, 3, 5 in order; "No" returns to the grid
// with its ticks; deleting every profile empties the plot.
TEST_F(Dravelin_Mouse, DeletingProfilesKeepsTheOthersInOrder) {
  std::vector<std::string> kept;
  std::string mode;
  int count = -1;
  seam::Script_Action([&] {
    for (const char* f : {"1.dat", "2.dat", "3.dat", "4.dat", "5.dat"}) Add(f, 10, 1, 11, 100, 0);
    Plot_ReMake();
    seam::Queue_Dialog_Answer({Delete_Dialog, {}, wk::OK_Button, {{Delete_Grid, 2, 2, true}, {Delete_Grid, 4, 2, true}}});
    seam::Queue_Box_Answer(wk::Pressed_No);
    seam::Queue_Dialog_Answer({Delete_Dialog, {}, wk::OK_Button});  // the ticks are still there
    seam::Queue_Box_Answer(wk::Pressed_Yes);
  });
  seam::Script_Menu_Command(40037);
  seam::Script_Action([&] {
    kept = Names();
    seam::Queue_Dialog_Answer({Delete_Dialog, {}, Delete_Select_All});
    seam::Queue_Dialog_Answer({Delete_Dialog, {}, wk::OK_Button});
    seam::Queue_Box_Answer(wk::Pressed_Yes);
  });
  seam::Script_Menu_Command(40037);
  seam::Script_Action([&] {
    count = List().nperfiles;
    mode = Root().Plot_Mode;
  });
  Run();
  EXPECT_EQ(kept, (std::vector<std::string>{"1.dat", "3.dat", "5.dat"}));
  EXPECT_TRUE(Box_Shown("The following profiles will be delete:\r\r2.dat\r4.dat\r\rAre you sure?"));
  EXPECT_EQ(count, 0);
  EXPECT_EQ(mode, "none");
}

// Sorting by a custom key 3, 1, 2 ascending brings the former second to
// the top; applied again with the refilled keys 1..n nothing moves; by
// temperature descending the warmest comes first.
TEST_F(Dravelin_Mouse, SortingByAKeyReordersTheList) {
  std::vector<std::string> custom, temperature;
  seam::Script_Action([&] {
    for (const char* f : {"a.dat", "b.dat", "c.dat"}) Add(f, 10, 1, 11, 100, 0);
    List().Profiles[1].TSample = 20;
    List().Profiles[2].TSample = 300;
    List().Profiles[3].TSample = 100;
    Plot_ReMake();
    seam::Queue_Dialog_Answer({Sort_Dialog, {{Sort_Key_Radio, 4LL}}, Sort_Apply,
                               {{Sort_Grid, 1, 4, 3.0}, {Sort_Grid, 2, 4, 1.0}, {Sort_Grid, 3, 4, 2.0}}});
    seam::Queue_Dialog_Answer({Sort_Dialog, {}, Sort_Apply});
    seam::Queue_Dialog_Answer({Sort_Dialog, {}, wk::OK_Button});
  });
  seam::Script_Menu_Command(40025);
  seam::Script_Action([&] {
    custom = Names();
    seam::Queue_Dialog_Answer({Sort_Dialog, {{Sort_Order_Radio, 2LL}}, Sort_Apply});
    seam::Queue_Dialog_Answer({Sort_Dialog, {}, wk::OK_Button});
  });
  seam::Script_Menu_Command(40025);
  seam::Script_Action([&] { temperature = Names(); });
  Run();
  EXPECT_EQ(custom, (std::vector<std::string>{"b.dat", "c.dat", "a.dat"}));
  EXPECT_EQ(temperature, (std::vector<std::string>{"b.dat", "c.dat", "a.dat"}));
}

// The sorting dialog offers the file name and the title as keys it cannot
// take; the playing dialog's buttons are pictures, all different, with
// their words as tips, and its speed bar is labelled at both ends.
TEST_F(Dravelin_Mouse, SortKeysThatCannotBeTakenAndThePlayingPictures) {
  std::vector<bool> choices;
  std::vector<seam::Image> pictures;
  std::vector<std::string> captions, words;
  seam::Script_Action([&] {
    for (const char* f : {"a.dat", "b.dat"}) Add(f, 10, 1, 11, 100, 0);
    Plot_ReMake();
    seam::Queue_Dialog_Answer({.dialog = Sort_Dialog, .button = wk::OK_Button, .look = [&] {
                                 for (int k = 1; k <= 4; ++k)
                                   choices.push_back(wk::Field_Item_Enabled(Sort_Dialog, Sort_Key_Radio, k));
                               }});
  });
  seam::Script_Menu_Command(40025);
  seam::Script_Menu_Command(40158);
  seam::Script_Action([&] {
    for (int b : {Play_Start, Play_Stop, Play_First, Play_Step, Play_Leave}) {
      pictures.push_back(seam::Field_Picture(Play_Dialog, b));
      words.push_back(wk::Field_Text(Play_Dialog, b));
    }
    captions = seam::Laid_Out_Captions(Play_Dialog);
  });
  seam::Script_Button(Play_Dialog, Play_Leave);
  Run();
  EXPECT_EQ(choices, (std::vector<bool>{false, false, true, true}));
  ASSERT_EQ(pictures.size(), 5u);
  for (std::size_t k = 0; k < pictures.size(); ++k) {
    EXPECT_EQ(pictures[k].width, Play_Picture_Size) << k;
    EXPECT_EQ(pictures[k].height, Play_Picture_Size) << k;
    for (std::size_t j = 0; j < k; ++j) EXPECT_NE(pictures[k].pixels, pictures[j].pixels) << j << " " << k;
  }
  EXPECT_EQ(words, std::vector<std::string>(5));
  const auto speed = std::find(captions.begin(), captions.end(), "Speed");
  ASSERT_GE(std::distance(speed, captions.end()), 3);
  EXPECT_EQ(*(speed + 1), "0.2");
  EXPECT_EQ(*(speed + 2), "4");
}

// Show: the unticked profile is not drawn after "Apply"; the display
// switches of a profile-file profile follow their boxes.
TEST_F(Dravelin_Mouse, TheShowDialogChoosesWhatIsDrawn) {
  std::vector<bool> shown;
  bool ycalc = true;
  int differing = -1;
  seam::Image before;
  seam::Script_Action([&] {
    Add("a.dat", 0, 1, 101, 100, 0);
    Add("b.dat", 0, 1, 101, 900, 0);
    Plot_ReMake();
    before = seam::Grab_Drawing(0);
    seam::Queue_Dialog_Answer({Show_Dialog, {}, wk::OK_Button, {{Show_Grid, 2, 3, false}}});
    seam::Queue_Dialog_Answer({Show_Dialog, {}, wk::Cancel_Button});
  });
  seam::Script_Menu_Command(40023);
  seam::Script_Action([&] {
    shown = {List().Profile_Shown[1], List().Profile_Shown[2]};
    ycalc = Root().Show_Ycalc;
    const seam::Image after = seam::Grab_Drawing(0);
    // The row of the hidden profile (y 900) no longer holds its colour.
    const int row = Py(900);
    differing = 0;
    for (int x = Px(10); x < Px(90); ++x) differing += before.At(x, row) != after.At(x, row);
  });
  Run();
  EXPECT_EQ(shown, (std::vector<bool>{true, false}));
  EXPECT_TRUE(ycalc);  // no profile file: the switches stay
  EXPECT_GT(differing, 20);
}

}  // namespace

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/tests/support/engine_test_support.h"
#include "plotter/dravelin/configuration.h"
#include "plotter/dravelin/prf_reader.h"
#include "plotter/dravelin/tests/dravelin_runs.h"

namespace {

namespace fs = std::filesystem;

// A stand-in program: writes its arguments, one a line, to args.txt in
// the working directory and copies `prf` to "<its first argument>.prf".
void Write_Stand_In(const fs::path& program, const fs::path& prf, const std::string& written_as = "$1.prf") {
  fs::create_directories(program.parent_path());
  std::ofstream out(program);
  out << "#!/bin/sh\n: > args.txt\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> args.txt; done\n"
      << "cp '" << prf.string() << "' \"" << written_as << "\"\n";
  out.close();
  fs::permissions(program, fs::perms::owner_all);
}

std::vector<std::string> Lines_Of(const fs::path& f) { return Engine_Test::Read_Lines(f); }

// The windowed build under its default name runs on the code and the data
// by argument vector: a name with blanks and shell characters reaches it
// as one argument, without quotes and without "lprompt"; the profile it
// wrote is loaded and equals the file read directly.
TEST_F(Dravelin_Mouse, TheWindowedRefinementRunLoadsTheProfileItWrote) {
  const fs::path bin = scratch.Path() / "suite";
  const fs::path source = Dravelin_Runs::Data / "cubic_mono.prf";
  Write_Stand_In(bin / "KestranoW", source);
  const fs::path work = scratch.Path() / "work dir";
  fs::create_directories(work);
  const std::string code = "my run; $(touch x)";
  std::ofstream(work / (code + ".pcr")) << "COMM test\n!Job\n   0\n";
  std::ofstream(work / (code + ".dat")) << "1 2 3\n";
  int count = 0;
  std::string last_pcr;
  seam::Script_Action([&] {
    Preferences().Install_Directory = bin.string();
    Preferences().Kestrano_Exe = "KestranoW";
    seam::Queue_File_Answer({(work / (code + ".pcr")).string()});
  });
  seam::Script_Menu_Command(40135);
  seam::Script_Action([&] {
    count = List().nperfiles;
    last_pcr = Dravelin::Start().Last_Pcr_File;
  });
  Run();
  EXPECT_EQ(Lines_Of(work / "args.txt"), (std::vector<std::string>{code, code}));
  EXPECT_FALSE(fs::exists(work / "x"));
  ASSERT_EQ(count, 1);
  EXPECT_EQ(last_pcr, code + ".pcr");
  Diffraction_Pattern direct;
  Profile_Companion direct_c;
  int status = -1;
  std::string message;
  Read_Prf_File(source.string(), direct, direct_c, status, message);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(List().Profiles[1].X, direct.X);
  EXPECT_EQ(List().Profiles[1].Y, direct.Y);
  EXPECT_EQ(List().Profiles[1].Ycalc, direct.Ycalc);
  EXPECT_EQ(List().Companions[1].Refl_Pos, direct_c.Refl_Pos);
}

// A console build behind a prefix of two words gets "lprompt" last; a
// control file of several patterns runs without data and its first
// pattern's profile file is read; a "new" file replaces the control file
// only when confirmed; a missing program is named.
TEST_F(Dravelin_Mouse, TheConsoleRunTakesThePrefixWordsAndTheNewFileIsConfirmed) {
  const fs::path bin = scratch.Path() / "suite";
  const fs::path source = Dravelin_Runs::Data / "cubic_mono.prf";
  Write_Stand_In(bin / "kestrano-console", source, "$1_1.prf");
  const fs::path work = scratch.Path() / "work";
  fs::create_directories(work);
  std::ofstream(work / "multi.pcr") << "COMM two\nNPATT 2 1 1\n";
  std::ofstream(work / "multi.new") << "COMM two, new\nNPATT 2 1 1\n";
  int after_no = -1, after_yes = -1;
  std::vector<std::string> args_after_no;
  seam::Script_Action([&] {
    Preferences().Install_Directory = bin.string();
    Preferences().Kestrano_Exe = "kestrano-console";
    Preferences().Console_Prefix = "env RUN_BY=plotter";
    seam::Queue_File_Answer({(work / "multi.new").string()});
    seam::Queue_Box_Answer(wk::Pressed_No);
  });
  seam::Script_Menu_Command(40135);
  seam::Script_Action([&] {
    after_no = List().nperfiles;
    seam::Queue_File_Answer({(work / "multi.new").string()});
    seam::Queue_Box_Answer(wk::Pressed_Yes);
  });
  seam::Script_Menu_Command(40135);
  seam::Script_Action([&] {
    after_yes = List().nperfiles;
    Preferences().Kestrano_Exe = "not-installed";
    seam::Queue_File_Answer({(work / "multi.pcr").string()});
  });
  seam::Script_Menu_Command(40135);
  Run();
  EXPECT_EQ(after_no, 0);
  EXPECT_EQ(after_yes, 1);
  EXPECT_EQ(Lines_Of(work / "multi.pcr").at(0), "COMM two, new");
  EXPECT_EQ(Lines_Of(work / "args.txt"), (std::vector<std::string>{"multi", "lprompt"}));
  EXPECT_TRUE(Box_Shown("not-installed"));
  EXPECT_EQ(List().nperfiles, 1);
}

// The real console program on a control file and data the test writes:
// started by argument vector, its profile file loaded equal to the file
// read directly.
TEST_F(Dravelin_Mouse, KestranoCRunFromThePlotterLoadsItsProfileFile) {
  const fs::path work = scratch.Path() / "nacl run";
  fs::create_directories(work);
  const fs::path example = Dravelin_Runs::Source / "refinement/console/examples/nacl";
  fs::copy_file(example / "nacl.pcr", work / "nacl.pcr");
  fs::copy_file(example / "nacl.dat", work / "nacl.dat");
  int count = 0;
  seam::Script_Action([&] {
    Preferences().Kestrano_Exe = std::getenv("KESTRANOC");
    Preferences().Console_Prefix = "";
    seam::Queue_File_Answer({(work / "nacl.pcr").string()});
  });
  seam::Script_Menu_Command(40135);
  seam::Script_Action([&] { count = List().nperfiles; });
  Run();
  ASSERT_EQ(count, 1);
  ASSERT_TRUE(fs::exists(work / "nacl.prf"));
  Diffraction_Pattern direct;
  Profile_Companion direct_c;
  int status = -1;
  std::string message;
  Read_Prf_File((work / "nacl.prf").string(), direct, direct_c, status, message);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(List().Profiles[1].Y, direct.Y);
  EXPECT_EQ(List().Profiles[1].Ycalc, direct.Ycalc);
  EXPECT_EQ(List().Companions[1].N_Refl, direct_c.N_Refl);
}

}  // namespace

namespace {

// The pair-distribution program on a chosen job file: a stand-in writes
// the job's profile file, which is loaded; without the program the box
// names it and nothing is loaded.
TEST_F(Dravelin_Mouse, ThePdfProgramRunLoadsTheJobsProfileFile) {
  const fs::path bin = scratch.Path() / "suite";
  Write_Stand_In(bin / "trovask", Dravelin_Runs::Data / "cubic_mono.prf", "$(basename \"$1\" .cfl).prf");
  const fs::path work = scratch.Path() / "pdf";
  fs::create_directories(work);
  std::ofstream(work / "job.cfl") << "TITLE job\n";
  int with = -1, without = -1;
  seam::Script_Action([&] {
    Preferences().Install_Directory = bin.string();
    Preferences().Console_Prefix = "";
    seam::Queue_File_Answer({(work / "job.cfl").string()});
  });
  seam::Script_Menu_Command(40207);
  seam::Script_Action([&] {
    with = List().nperfiles;
    Preferences().Install_Directory = (scratch.Path() / "empty").string();
    seam::Queue_File_Answer({(work / "job.cfl").string()});
  });
  seam::Script_Menu_Command(40207);
  seam::Script_Action([&] { without = List().nperfiles; });
  Run();
  EXPECT_EQ(Lines_Of(work / "args.txt"), std::vector<std::string>{"job.cfl"});
  EXPECT_EQ(with, 1);
  EXPECT_EQ(without, 1);
  EXPECT_TRUE(Box_Shown("The program was not found: " + (scratch.Path() / "empty" / "trovask").string()));
}

// A run started from the plotter empties the plot first: its profile file
// joins whatever x-space the profiles shown were in, the pair-distribution
// one under its y title "G(R) x 1000"; a control file not chosen runs
// nothing and keeps the plot (the box of a load that failed follows).
TEST_F(Dravelin_Mouse, ARunReplacesTheProfilesShownAndThePdfOnesTitleIsTimes1000) {
  const fs::path bin = scratch.Path() / "suite";
  Write_Stand_In(bin / "trovask", Dravelin_Runs::Data / "cubic_pdf.prf", "$(basename \"$1\" .cfl).prf");
  Write_Stand_In(bin / "KestranoW", Dravelin_Runs::Data / "cubic_mono.prf");
  const fs::path work = scratch.Path() / "runs";
  fs::create_directories(work);
  std::ofstream(work / "job.cfl") << "TITLE job\n";
  std::ofstream(work / "cubic.pcr") << "COMM test\n!Job\n  -3\n";
  struct Seen {
    int count = -1;
    std::string space, variable, y_title;
  };
  std::vector<Seen> seen;
  const auto look = [&] {
    seam::Script_Action([&] {
      const Profile_List& l = List();
      seen.push_back({l.nperfiles, l.X_Space_Name, l.nperfiles ? l.Profiles[1].Scat_Var : "",
                      std::string(ORBX_Kit::Trim_Right(Root().Y_Axis_Title))});
    });
  };
  seam::Script_Action([&] {
    Preferences().Install_Directory = bin.string();
    Preferences().Kestrano_Exe = "KestranoW";
    Preferences().Console_Prefix = "";
    Add("a.dat", 10, 0.1f, 50, 100);
    Add("b.dat", 10, 0.1f, 50, 200);
    Plot_ReMake();
    seam::Queue_File_Answer({(work / "job.cfl").string()});
  });
  seam::Script_Menu_Command(40207);
  look();
  seam::Script_Action([&] { seam::Queue_File_Answer({(work / "cubic.pcr").string()}); });
  seam::Script_Menu_Command(40135);
  look();
  seam::Script_Action([&] { seam::Queue_File_Cancel(); });
  seam::Script_Menu_Command(40135);
  look();
  Run();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].count, 1);
  EXPECT_EQ(seen[0].space, "Distance");
  EXPECT_EQ(ORBX_Kit::Trim_Right(seen[0].variable), "Distance");
  EXPECT_EQ(seen[0].y_title, "G(R) x 1000");
  // The refinement's profile file is of integrated intensities.
  EXPECT_EQ(seen[1].count, 1);
  EXPECT_EQ(seen[1].space, "mono");
  EXPECT_EQ(seen[1].y_title, "Fcalc. - Fobs.");
  EXPECT_EQ(seen[2].count, 1);
  EXPECT_EQ(seen[2].space, "mono");
  EXPECT_FALSE(Box_Shown("merge")) << ::testing::PrintToString(Box_Texts());
}

// The job file of the pair-distribution program from a typed structure and
// the dialog's defaults: the title and the calculation's lines as they
// stand, the structure read back by the CFL reader; an atom line without
// its line end is not read, a lower-case "atom" line is.
TEST_F(Dravelin_Mouse, ThePdfJobFileOfATypedStructure) {
  const fs::path work = scratch.Path() / "pdf job";
  fs::create_directories(work);
  const std::string out = (work / "nacl pdf.cfl").string();
  // The atoms are typed in a fixed-pitch face of 11 points, so that the
  // columns of the atom lines stand under the heading's.
  bool fixed_pitch = false;
  double points = 0.0;
  const auto look = [&] {
    fixed_pitch = seam::Field_Fixed_Pitch(Pdf_Dialog, Pdf_Atoms_Field);
    points = seam::Field_Type(Pdf_Dialog, Pdf_Atoms_Field).points;
  };
  seam::Queue_Dialog_Answer({.dialog = Pdf_Dialog,
                             .entries = {{Pdf_Cell_Field, std::string("5.64 5.64 5.64 90 90 90")},
                                         {Pdf_Group_Field, std::string("F m -3 m")},
                                         {Pdf_Atoms_Field, std::string("Atom Na Na 0 0 0 0.5 1\n   atom Cl Cl 0.5 0.5 "
                                                                       "0.5 0.6 1\n\nAtom K K 0.25 0.25 0.25 1 1")},
                                         {Pdf_Output, out}},
                             .button = Pdf_Save,
                             .look = look});
  seam::Script_Menu_Command(40213);
  seam::Script_Menu_Command(40213);  // opened again, then cancelled
  seam::Queue_Dialog_Answer({.dialog = Pdf_Dialog, .button = wk::Cancel_Button});
  int profiles = -1;
  seam::Script_Action([&] { profiles = List().nperfiles; });
  Run();
  EXPECT_EQ(profiles, 0);  // "Save CFL" runs nothing
  EXPECT_TRUE(fixed_pitch);
  EXPECT_EQ(points, 11.0);
  const auto lines = Lines_Of(out);
  ASSERT_GE(lines.size(), 7u);
  EXPECT_EQ(lines.front(), "Title   CFL-file created by Dravelin-2006:");
  const std::vector<std::string> tail(lines.end() - 7, lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"!        Rmin    Rstep     Rmax ", "PDF_R    0.5000   0.0100  20.0000",
                                            "QMAX    30.0000", "DAMP     0.0120", "BROAD    0.0200",
                                            "DELTAS   0.1000   0.2000", "JOBTYPE Neutrons"}));
  ORBX_Cell::Cell_Type cell;
  ORBX_Space_Groups::SpaceGroup_Record group;
  ORBX_Atoms::Atom_Array atoms;
  ORBX_Structure_Input::Read_Structure_File(out, cell, group, atoms, "CFL");
  ASSERT_FALSE(ORBX_Structure_Input::Structure_Input_Error) << ORBX_Structure_Input::Structure_Input_Message;
  EXPECT_FLOAT_EQ(cell.lengths[0], 5.64f);
  EXPECT_EQ(group.Group_Number, 225);
  ASSERT_EQ(atoms.natoms, 2);
  EXPECT_EQ(atoms.atom[1].label, "Cl");
  EXPECT_FLOAT_EQ(atoms.atom[1].biso, 0.6f);
  // The dialog remembers what was saved.
  EXPECT_FLOAT_EQ(Pdf_Job_State().rmax, 20.0f);
  EXPECT_EQ(Pdf_Job_State().output, out);
}

// A CIF imported into the panels equals gemmi's reading; "Run Trovask"
// writes the job file with the imported title and runs the program on it,
// whose profile is loaded.  A file the reader refuses, a bad atoms panel
// and a missing output name are said and write nothing.
TEST_F(Dravelin_Mouse, ThePdfJobFileOfAnImportedCifRunsTheProgram) {
  const fs::path bin = scratch.Path() / "suite";
  Write_Stand_In(bin / "trovask", Dravelin_Runs::Data / "cubic_mono.prf", "$(basename \"$1\" .cfl).prf");
  const fs::path work = scratch.Path() / "pdf import";
  fs::create_directories(work);
  const fs::path cif = work / "pbnm.cif";
  fs::copy_file(Dravelin_Runs::Source / "pcr_editor/zintor/tests/data/pbnm_charged.cif", cif);
  std::ofstream(work / "none.cif") << "data_none\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n"
                                   << "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
                                   << "_symmetry_space_group_name_H-M 'P 1'\n";
  int profiles = -1;
  std::string atoms_panel;
  seam::Script_Action([&] {
    Pdf_Job_State() = Pdf_Job{};
    Preferences().Install_Directory = bin.string();
    Preferences().Console_Prefix = "";
    seam::Queue_File_Answer({(work / "none.cif").string()});
    seam::Queue_File_Answer({cif.string()});
  });
  seam::Queue_Dialog_Answer({.dialog = Pdf_Dialog, .button = Pdf_Import_Cif});
  seam::Queue_Dialog_Answer({.dialog = Pdf_Dialog, .button = Pdf_Import_Cif});
  seam::Queue_Dialog_Answer({.dialog = Pdf_Dialog, .entries = {{Pdf_Output, std::string("")}}, .button = Pdf_Run});
  seam::Queue_Dialog_Answer({.dialog = Pdf_Dialog,
                             .entries = {{Pdf_Output, std::string("perov.cfl")}, {Pdf_Radiation, 2LL}},
                             .button = Pdf_Run});
  seam::Script_Menu_Command(40213);
  seam::Script_Action([&] {
    profiles = List().nperfiles;
    atoms_panel = Pdf_Job_State().atoms_text;
  });
  // A panel that cannot be read keeps the dialog open and writes nothing.
  seam::Queue_Dialog_Answer({.dialog = Pdf_Dialog,
                             .entries = {{Pdf_Atoms_Field, std::string("Atom X\n")}, {Pdf_Output, std::string("bad.cfl")}},
                             .button = Pdf_Save});
  seam::Queue_Dialog_Answer({.dialog = Pdf_Dialog, .button = wk::Cancel_Button});
  seam::Script_Menu_Command(40213);
  Run();
  // The reader's own message, naming the file, before the table's.
  EXPECT_TRUE(Box_Shown(" Error reading atoms (" + (work / "none.cif").string().substr(0, 40)));
  EXPECT_TRUE(Box_Shown("Give the name of the output CFL file!"));
  EXPECT_TRUE(Box_Shown("Error reading the atoms panel!"));
  EXPECT_FALSE(fs::exists(work / "bad.cfl"));
  EXPECT_EQ(profiles, 1);
  EXPECT_EQ(Lines_Of(work / "args.txt"), std::vector<std::string>{"perov.cfl"});
  const auto lines = Lines_Of(work / "perov.cfl");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "Title   CFL-file imported from file:" + cif.string());
  EXPECT_EQ(lines.back(), "JOBTYPE X-rays");

  // The panels against gemmi: one "Atom" line per site (an anisotropic
  // atom adds its U line), in the file's order.
  std::ifstream ref(Dravelin_Runs::Data / "pdf_import_reference.txt");
  std::vector<std::string> want_atoms;
  for (std::string l; std::getline(ref, l);) {
    std::istringstream w(l);
    std::string key, label, element;
    w >> key;
    if (key == "atom") {
      float x, y, z, occ, biso;
      w >> label >> element >> x >> y >> z >> occ >> biso;
      std::string symbol = element;
      symbol.resize(2, ' ');
      want_atoms.push_back("Atom " + label + "  " + symbol + "  " + Format_IO::Write("(5F9.5)", x, y, z, biso, occ));
    } else if (key == "beta") {
      float u[6];
      w >> label >> u[0] >> u[1] >> u[2] >> u[3] >> u[4] >> u[5];
      want_atoms.push_back("beta    " + Format_IO::Write("(6F12.6)", u[0], u[1], u[2], u[3], u[4], u[5]));
    }
  }
  std::vector<std::string> got;
  std::istringstream panel(atoms_panel);
  for (std::string l; std::getline(panel, l);) got.push_back(l);
  EXPECT_EQ(got, want_atoms);
  // The job file's structure is the imported one.
  ORBX_Cell::Cell_Type cell;
  ORBX_Space_Groups::SpaceGroup_Record group;
  ORBX_Atoms::Atom_Array atoms;
  ORBX_Structure_Input::Read_Structure_File((work / "perov.cfl").string(), cell, group, atoms, "CFL");
  ASSERT_FALSE(ORBX_Structure_Input::Structure_Input_Error) << ORBX_Structure_Input::Structure_Input_Message;
  EXPECT_EQ(atoms.natoms, 4);
  EXPECT_EQ(group.Group_Number, 62);
  EXPECT_FLOAT_EQ(cell.lengths[2], 7.61f);
}

}  // namespace

#include <chrono>
#include <thread>

namespace {

// The steps of playing as a table: forward and back, wrapping with "Auto
// repeat", stopping at the ends without it, one profile always itself.
TEST(Dravelin_Play, TheNextPositionWrapsOrStops) {
  struct Case {
    int position, count;
    bool reverse, repeat;
    int next;
  };
  for (const Case c : {Case{1, 5, false, true, 2}, Case{5, 5, false, true, 1}, Case{5, 5, false, false, 0},
                       Case{1, 5, true, true, 5}, Case{1, 5, true, false, 0}, Case{3, 5, true, false, 2},
                       Case{1, 1, false, true, 1}, Case{1, 1, false, false, 0}})
    EXPECT_EQ(Next_Play_Position(c.position, c.count, c.reverse, c.repeat), c.next)
        << c.position << " " << c.count << " " << c.reverse << c.repeat;
}

// Playing on the real window: the step button shows the next profile
// alone; at speed 40 the kit's timer (250 ms) moves on by itself; leaving
// brings back the display flags and the curve styles.
TEST_F(Dravelin_Mouse, PlayingShowsOneProfileAfterAnother) {
  std::vector<std::vector<bool>> frames;
  std::vector<std::string> names;
  int style_during = -1, style_after = -1, style_before = -1;
  const auto frame = [&] {
    const Profile_List& l = List();
    frames.push_back({l.Profile_Shown[1], l.Profile_Shown[2], l.Profile_Shown[3]});
    names.push_back(wk::Field_Text(Play_Dialog, Play_Name));
  };
  seam::Script_Action([&] {
    for (const char* f : {"a.dat", "b.dat", "c.dat"}) Add(f, 10, 1, 11, 100, 0);
    Plot_ReMake();
    style_before = Preferences().Profile_Styles[1].Line_Colour;
  });
  seam::Script_Menu_Command(40158);
  seam::Script_Action(frame);
  seam::Script_Button(Play_Dialog, Play_Step);
  seam::Script_Action([&] {
    frame();
    style_during = Preferences().Profile_Styles[1].Line_Colour;
  });
  seam::Script_Fill(Play_Dialog, {Play_Speed, 40LL});
  seam::Script_Button(Play_Dialog, Play_Start);
  seam::Script_Action([] { std::this_thread::sleep_for(std::chrono::milliseconds(400)); });
  seam::Script_Action(frame);
  seam::Script_Button(Play_Dialog, Play_Leave);
  seam::Script_Action([&] {
    frames.push_back({List().Profile_Shown[1], List().Profile_Shown[2], List().Profile_Shown[3]});
    style_after = Preferences().Profile_Styles[1].Line_Colour;
  });
  Run();
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_EQ(frames[0], (std::vector<bool>{true, false, false}));
  EXPECT_EQ(frames[1], (std::vector<bool>{false, true, false}));
  EXPECT_EQ(names[1], "b.dat");
  // The timer moved on by itself (one tick, or more on a loaded machine),
  // one profile shown at a time.
  EXPECT_NE(frames[2], frames[1]);
  EXPECT_EQ(std::count(frames[2].begin(), frames[2].end(), true), 1);
  EXPECT_EQ(frames[3], (std::vector<bool>{true, true, true}));
  EXPECT_EQ(style_during, Plotter_Preferences().Profile_Styles[0].Line_Colour);
  EXPECT_EQ(style_after, style_before);
}

}  // namespace
