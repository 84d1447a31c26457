// The plot of Dravelin's main window as a user sees it: the profile file
// of the bundled example and made-up profiles drawn on Qt's offscreen
// platform and read back by their pixels, the menu states of every plot
// mode, the x-space commands with their dialogs, focus and the graphic
// files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "engine/tests/support/engine_test_support.h"
#include "plotter/dravelin/background_file.h"
#include "plotter/dravelin/fit_selection.h"
#include "plotter/dravelin/preferences.h"
#include "plotter/dravelin/profile_list.h"
#include "plotter/dravelin/root_window.h"
#include "plotter/dravelin/tests/dravelin_runs.h"
#include "plotter/dravelin/tests/dravelin_window_test.h"
#include "plotter/dravelin/x_space.h"
#include "plotter/dravelin/x_space_commands.h"
#include "support/pixel_checks.h"
#include "text_math/file_units.h"
#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"

namespace {

namespace fs = std::filesystem;
namespace wk = Window_Kit;
namespace seam = Window_Kit::Test_Seam;
using namespace Dravelin;
using namespace Dravelin_Runs;

class Dravelin_Plot : public Dravelin_Tests::Window_Test {
 protected:
  static bool Shown(std::string text) {
    std::replace(text.begin(), text.end(), '\r', '\n');
    for (const auto& b : seam::Shown_Boxes())
      if (b.text == text || std::string(ORBX_Kit::Trim_Right(b.text)) == ORBX_Kit::Trim_Right(text))
        return true;
    return false;
  }
  // Profile k of the list (1-based) as a reader leaves it, admitted by the
  // x-space rule: false when refused (the list then keeps k - 1).
  static bool Add(const std::string& file, const std::string& var, std::vector<float> x,
                  std::vector<float> y, float l1 = 1.5406f, float l2 = 0.0f,
                  const char* kind = "DATA") {
    Profile_List& l = List();
    const int k = l.nperfiles + 1;
    Diffraction_Pattern& p = l.Profiles[k];
    p = Diffraction_Pattern{};
    p.Scat_Var = var;
    p.Npts = static_cast<int>(x.size());
    p.X = std::move(x);
    p.Y = std::move(y);
    p.Xmin = *std::min_element(p.X.begin(), p.X.end());
    p.Xmax = *std::max_element(p.X.begin(), p.X.end());
    p.Ymin = *std::min_element(p.Y.begin(), p.Y.end());
    p.Ymax = *std::max_element(p.Y.begin(), p.Y.end());
    p.Lambda1 = l1;
    p.Lambda2 = l2;
    Companion_Reset(l.Companions[k]);
    l.Companions[k].File_Name = file;
    l.Companions[k].File_Kind = kind;
    Empty_Reflections(l.Companions[k]);
    l.nperfiles = k;
    bool failed = true;
    std::string message;
    Add_Profile_Checked(p, l.Companions[k], failed, message);
    if (failed) {
      Show_Error_Box(message);
      l.nperfiles = k - 1;
    }
    l.Profile_Shown[k] = true;
    return !failed;
  }
  static std::vector<float> Ramp(float x0, float step, int n) {
    std::vector<float> v;
    for (int i = 0; i < n; ++i) v.push_back(x0 + step * static_cast<float>(i));
    return v;
  }
};

// Where the plot area puts a data point in a picture of the pane's size.
struct Mapping {
  int width = 0, height = 0;
  float x0 = 0, x1 = 1, y0 = 0, y1 = 1;
  static Mapping Now(const seam::Image& image) {
    const Root_State& r = Root();
    return {image.width, image.height, r.Drawn_X_Min, r.Drawn_X_Max, r.Drawn_Y_Min, r.Drawn_Y_Max};
  }
  int Px(double x) const { return static_cast<int>(std::floor(width * (0.15 + 0.7 * (x - x0) / (x1 - x0)))); }
  int Py(double y) const {
    return static_cast<int>(std::floor(height * (1.0 - (0.15 + 0.7 * (y - y0) / (y1 - y0)))));
  }
};

// Whether a colour is found within `reach` pixels of a place.
bool Near(const seam::Image& image, int x, int y, int colour, int reach = 2, int tolerance = 40) {
  for (int dy = -reach; dy <= reach; ++dy)
    for (int dx = -reach; dx <= reach; ++dx)
      if (Pixel_Checks::Distance(image.At(x + dx, y + dy), wk::Colour_Of_Number(colour)) <= tolerance)
        return true;
  return false;
}

// The example's profile file named on the command line: the observed
// points, the calculated curve, the difference at its zero and one tick at
// each reflection's x in its row, in their colours.
TEST_F(Dravelin_Plot, TheExamplesProfileFileFromTheCommandLineIsDrawnWhereItsValuesSay) {
  const fs::path run = Run_Example(scratch.Path() / "run", Example::Nacl, 3);
  const fs::path prf = scratch.Path() / "run" / "nacl.prf";
  fs::copy_file(run, prf);
  seam::Image picture;
  Mapping at;
  Root_State seen;
  seam::Script_Action([&] {
    picture = seam::Grab_Drawing(0);
    at = Mapping::Now(picture);
    seen = Root();
  });
  Run({prf.string()});
  ASSERT_GT(picture.width, 100);
  const Reference ref = Reference_Of(prf);
  ASSERT_GT(ref.reflections.size(), 5u);
  const Plotter_Preferences pr;
  EXPECT_EQ(seen.Plot_Mode, "single");
  EXPECT_EQ(seen.N_Phases, 1);
  // The layout below the data: 0.14 dy for the difference and the rows.
  const float dy = seen.Data_Y_Max - seen.Data_Y_Min;
  EXPECT_FLOAT_EQ(seen.Tick_Unit, 0.14f * dy / 28.0f);
  EXPECT_FLOAT_EQ(seen.Diff_Zero, seen.Data_Y_Min - 0.14f * dy);
  EXPECT_FLOAT_EQ(seen.View_Y_Min, seen.Data_Y_Min - 0.2f * dy);
  // Ticks: in the row of phase 1 at each reflection's x, nothing in the
  // row's height half-way between two far-apart reflections.
  const double row = seen.Data_Y_Min - 13.5 * seen.Tick_Unit;
  int found = 0, inside = 0;
  for (const auto& f : ref.reflections) {
    if (f.pos <= at.x0 || f.pos >= at.x1) continue;
    ++inside;
    found += Near(picture, at.Px(f.pos), at.Py(row), pr.Refl_Colour, 1);
  }
  EXPECT_GT(inside, 5);
  EXPECT_EQ(found, inside);
  for (std::size_t j = 1; j < ref.reflections.size(); ++j) {
    const double a = ref.reflections[j - 1].pos, b = ref.reflections[j].pos;
    if (at.Px(b) - at.Px(a) > 20 && a > at.x0 && b < at.x1) {
      EXPECT_FALSE(Near(picture, at.Px(0.5 * (a + b)), at.Py(row), pr.Refl_Colour, 1)) << a;
    }
  }
  // The difference about its zero and the calculated curve at the points.
  int dif = 0, calc = 0, obs = 0, tried = 0;
  for (std::size_t i = 0; i < ref.x.size(); i += ref.x.size() / 40) {
    ++tried;
    dif += Near(picture, at.Px(ref.x[i]), at.Py(seen.Diff_Zero + ref.yobs[i] - ref.ycalc[i]),
                pr.Ydif_Colour);
    calc += Near(picture, at.Px(ref.x[i]), at.Py(ref.ycalc[i]), pr.Ycalc_Colour);
    obs += Near(picture, at.Px(ref.x[i]), at.Py(ref.yobs[i]), pr.Profile_Styles[0].Marker_Colour, 4);
  }
  EXPECT_GE(dif, tried - 1);
  EXPECT_GE(calc, tried - 1);
  EXPECT_GE(obs, tried - 2);
  // The legend "In right": the sample of style 1 at 0.7 of the width and
  // 0.8 of the height, the file's name beside it.
  const int lx = static_cast<int>(0.7125 * picture.width), ly = static_cast<int>(0.2 * picture.height);
  EXPECT_TRUE(Near(picture, lx, ly, pr.Profile_Styles[0].Line_Colour, 1));
  EXPECT_FALSE(Near(picture, lx, ly + static_cast<int>(0.03 * picture.height), pr.Profile_Styles[0].Line_Colour, 1));
  long ink = 0;
  for (int x = static_cast<int>(0.735 * picture.width); x < static_cast<int>(0.8 * picture.width); ++x)
    for (int y = ly - 4; y <= ly + 4; ++y) ink += Near(picture, x, y, pr.Profile_Styles[0].Line_Colour, 0, 80);
  EXPECT_GT(ink, 5);
}

// Six phases: tick_unit = 0.14 dy/68, the rows of phase p from
// -(8p + 2) to -(8p + 9) tick units under the data, the difference's zero
// at -68; each reflection is ticked in its own phase's row only.
TEST_F(Dravelin_Plot, SixPhasesLayTheirTickRowsUnderTheData) {
  seam::Image picture;
  Mapping at;
  Root_State seen;
  seam::Script_Action([&] {
    ASSERT_TRUE(Add("six.prf", "2theta", Ramp(5, 0.1f, 800), std::vector<float>(800, 0.0f)));
    Profile_List& l = List();
    Diffraction_Pattern& p = l.Profiles[1];
    for (int i = 0; i < p.Npts; ++i) p.Y[i] = 100.0f + 900.0f * std::exp(-std::pow((p.X[i] - 40.0f) / 3.0f, 2.0f));
    p.Ycalc = p.Y;
    p.Has_Ycalc = true;
    p.Ymin = 100;
    p.Ymax = 1000;
    Profile_Companion& c = l.Companions[1];
    c.File_Kind = "PRF";
    c.N_Phases = 6;
    for (int ph = 1; ph <= 6; ++ph) {
      c.Refl_Pos.push_back(10.0f * static_cast<float>(ph));
      c.Refl_Phase.push_back(ph);
      c.Refl_Code.push_back(0);
      c.Refl_Kvec.push_back(0);
      c.Refl_Label.push_back("r");
    }
    c.N_Refl = 6;
    Plot_ReMake();
    picture = seam::Grab_Drawing(0);
    at = Mapping::Now(picture);
    seen = Root();
  });
  Run();
  const float tu = 0.14f * 900.0f / 68.0f;
  EXPECT_FLOAT_EQ(seen.Tick_Unit, tu);
  EXPECT_NEAR(seen.Diff_Zero + seen.Tick_Top[0], 100.0f - 10 * tu, 1e-3f);
  EXPECT_NEAR(seen.Diff_Zero + seen.Tick_Bottom[0], 100.0f - 17 * tu, 1e-3f);
  EXPECT_NEAR(seen.Diff_Zero + seen.Tick_Top[5], 100.0f - 50 * tu, 1e-3f);
  EXPECT_NEAR(seen.Diff_Zero + seen.Tick_Bottom[5], 100.0f - 57 * tu, 1e-3f);
  EXPECT_NEAR(seen.Diff_Zero, 100.0f - 68 * tu, 1e-3f);
  const int green = Plotter_Preferences().Refl_Colour;
  for (int ph = 1; ph <= 6; ++ph)
    for (int row = 1; row <= 6; ++row) {
      const bool tick = Near(picture, at.Px(10.0 * ph), at.Py(100.0 - (8 * row + 5.5) * tu), green, 1);
      EXPECT_EQ(tick, row == ph) << "reflection of phase " << ph << " in row " << row;
    }
}

// Profile 13 has the curve style of profile 1; a hidden profile is not
// drawn; the points in an excluded region are drawn in its colour.
TEST_F(Dravelin_Plot, StylesRepeatEveryTwelveProfilesAndExcludedPointsTakeTheirColour) {
  seam::Image picture;
  Mapping at;
  seam::Script_Action([&] {
    Preferences().Legend_Position = 1;
    for (int k = 1; k <= 13; ++k)
      ASSERT_TRUE(Add("p" + std::to_string(k) + ".dat", "2theta", Ramp(10, 1, 81),
                      std::vector<float>(81, 100.0f * static_cast<float>(k))));
    Profile_List& l = List();
    for (int k = 2; k <= 12; ++k) l.Profile_Shown[k] = false;
    l.Companions[13].N_Excl = 1;
    l.Companions[13].Excl_Low[0] = 40;
    l.Companions[13].Excl_High[0] = 60;
    Plot_ReMake();
    picture = seam::Grab_Drawing(0);
    at = Mapping::Now(picture);
  });
  Run();
  const Plotter_Preferences p;
  const int red = p.Profile_Styles[0].Line_Colour, grey = p.Excl_Colour;
  EXPECT_EQ(red, RGB(255, 0, 0));
  EXPECT_EQ(p.Profile_Styles[6].Line_Colour, red);
  for (float x : {15.0f, 30.0f, 70.0f, 85.0f}) {
    EXPECT_TRUE(Near(picture, at.Px(x), at.Py(1300), red)) << x;
    EXPECT_FALSE(Near(picture, at.Px(x), at.Py(1300), grey)) << x;
  }
  for (float x : {45.0f, 50.0f, 55.0f}) {
    EXPECT_TRUE(Near(picture, at.Px(x), at.Py(1300), grey)) << x;
    EXPECT_FALSE(Near(picture, at.Px(x), at.Py(1300), red, 1)) << x;
  }
  // Profile 1 is drawn in red too; profiles 2 (blue) to 12 are hidden.
  EXPECT_TRUE(Near(picture, at.Px(30), at.Py(100), red));
  EXPECT_FALSE(Near(picture, at.Px(30), at.Py(200), p.Profile_Styles[1].Line_Colour));
}

// Each axis takes its own scale colour: the x ticks and numbers under and
// along the bottom edge, the y ones in the left margin and along the left
// edge; neither shows the other's colour.
TEST_F(Dravelin_Plot, EachAxisIsDrawnInItsOwnScaleColour) {
  const int orange = RGB(255, 128, 0), blue = RGB(0, 0, 255);
  seam::Image picture;
  seam::Script_Action([&] {
    Preferences().ScaleX_Colour = orange;
    Preferences().ScaleY_Colour = blue;
    ASSERT_TRUE(Add("a.dat", "2theta", Ramp(10, 1, 81), std::vector<float>(81, 500.0f)));
    Plot_ReMake();
    picture = seam::Grab_Drawing(0);
  });
  Run();
  const auto count = [&](int colour, double fx0, double fx1, double fy0, double fy1) {
    const wk::Colour c = wk::Colour_Of_Number(colour);
    long n = 0;
    for (int y = int(picture.height * fy0); y < int(picture.height * fy1); ++y)
      for (int x = int(picture.width * fx0); x < int(picture.width * fx1); ++x)
        n += Pixel_Checks::Distance(picture.At(x, y), c) <= 40;
    return n;
  };
  // Under the plot area (the x numbers), and the x ticks just above its bottom edge.
  EXPECT_GT(count(orange, 0.16, 0.84, 0.86, 0.95), 20);
  EXPECT_EQ(count(blue, 0.16, 0.84, 0.86, 0.95), 0);
  EXPECT_GT(count(orange, 0.17, 0.83, 0.840, 0.848), 2);
  EXPECT_EQ(count(blue, 0.17, 0.83, 0.840, 0.848), 0);
  // Left of the plot area (the y numbers), and the y ticks just right of its left edge.
  EXPECT_GT(count(blue, 0.02, 0.145, 0.16, 0.84), 20);
  EXPECT_EQ(count(orange, 0.02, 0.145, 0.16, 0.84), 0);
  EXPECT_GT(count(blue, 0.152, 0.156, 0.17, 0.83), 2);
  EXPECT_EQ(count(orange, 0.152, 0.156, 0.17, 0.83), 0);
}

// The menus and tool bars of every plot mode, read back from the window.
TEST_F(Dravelin_Plot, EachPlotModeSetsItsMenuAndToolBars) {
  struct Row {
    std::vector<int> commands;
    std::string states;  // calculation 0..3, surface, 3D, contour, multi, single, none
  };
  const std::vector<Row> rows = {
      {{40014, 40016, 40015, 40157}, "0000" "000111"},
      {{40009, 40122, 40044}, "1111" "111110"},
      {{40021}, "1111" "000110"},
      {{40141, 40026, 40158, 40100, 40101, 40123}, "0000" "000100"},
      {{40149, 40124, 40115, 40105, 40102, 40023, 40025, 40037, 40110, 40151, 40034, 40162,
        40163, 40020, 40154},
       "0000" "000110"},
      {{40113}, "0000" "000000"},
      {{40027}, "0000" "111000"},
      {{40028}, "0000" "101100"},
      {{40031}, "0000" "110100"},
      {{40125}, "0000" "011100"},
      {{40022}, "0000" "111100"},
      {{40095}, "1000" "0000-1"},
      {{40096, 40138}, "1000" "-----1"},
      {{40099, 40150}, "0100" "0000-0"},
      {{40194, 40146}, "0100" "-----0"},
      {{40097, 40092, 40147, 40093, 40094}, "0010" "-----0"},
      {{40139, 40159, 40148, 40144, 40145, 40002}, "0001" "-----0"},
      {{40042, 40043, 40017, 40089, 40081, 40087, 40088}, "----" "-----0"},
  };
  const std::vector<std::string> bars = {"0000", "0000", "0000", "0000", "0010", "0010", "0010",
                                         "0011", "0101", "1000"};
  const auto enter = [](int column) {
    switch (column) {
      case 0: case 1: case 2: case 3: Menu_State_Single(); Menu_State_Calculation(column); break;
      case 4: Menu_State_Graph3DSurf(); break;
      case 5: Menu_State_Graph3D(); break;
      case 6: Menu_State_Graph2DContour(); break;
      case 7: Menu_State_Multi(); break;
      case 8: Menu_State_Single(); break;
      default: Menu_State_None(); break;
    }
  };
  std::vector<std::string> got(10), bars_got(10);
  std::vector<std::string> modes(10);
  for (int column = 0; column < 10; ++column)
    seam::Script_Action([&, column] {
      // Everything on first, so that an untouched item shows as on.
      for (const Row& r : rows)
        for (int c : r.commands) wk::Set_Menu_Enabled(c, true);
      enter(column);
      modes[column] = Root().Plot_Mode;
      EXPECT_EQ(wk::Status_Text(5), modes[column]);
      for (const Row& r : rows)
        for (int c : r.commands) got[column] += wk::Menu_Enabled(c) ? '1' : '0';
      for (int b = 1; b <= 4; ++b) bars_got[column] += wk::Tool_Bar_Shown(b) ? '1' : '0';
    });
  Run();
  EXPECT_EQ(modes, (std::vector<std::string>{"calculation", "calculation", "calculation",
                                             "calculation", "graph3dsurf", "graph3d",
                                             "graph2dcontour", "multi", "single", "none"}));
  for (int column = 0; column < 10; ++column) {
    std::size_t at = 0;
    for (const Row& r : rows) {
      const char want = r.states[column];
      for (int c : r.commands) {
        const char have = got[column][at++];
        EXPECT_EQ(have, want == '-' ? '1' : want) << "command " << c << " in mode " << modes[column] << " " << column;
      }
    }
    // Calculation leaves the tool bars of the single mode it came from.
    EXPECT_EQ(bars_got[column], column < 4 ? "0101" : bars[column]) << modes[column];
  }
}

// Two 2theta files of different wavelengths keep their own; in d-space
// each is converted with its own; a TOF file joins there with its own
// constants, after which 2theta and TOF are refused; Q and s stay free.
TEST_F(Dravelin_Plot, XSpaceKeepsEachProfilesWavelengthAndMixedOriginsStayDerived) {
  std::vector<float> d_a, d_b, d_t, q_a;
  bool e42 = true, e43 = true, checked17 = false, e87 = false, e88 = true, e87_d = true, mixed = false;
  std::string x_title, x_title_d;
  seam::Script_Action([&] {
    ASSERT_TRUE(Add("a.dat", "2theta", {20, 30, 40}, {1, 2, 3}, 1.5406f));
    ASSERT_TRUE(Add("b.dat", "2theta", {20, 30, 40}, {4, 5, 6}, 0.7093f));
    EXPECT_FALSE(Add("t.dat", "TOF", {1000, 2000}, {1, 1}, 4000.0f, -1.0f));
    Plot_ReMake();
    e87 = wk::Menu_Enabled(40087);
    e88 = wk::Menu_Enabled(40088);
    x_title = Root().X_Axis_Title;
    EXPECT_FLOAT_EQ(List().Profiles[1].Lambda1, 1.5406f);
    EXPECT_FLOAT_EQ(List().Profiles[2].Lambda1, 0.7093f);
    Profile_Companion& b = List().Companions[2];
    b.N_Excl = 2;
    b.Excl_Low = {0, 25};
    b.Excl_High = {15, 35};
  });
  seam::Script_Menu_Command(Command::D_Space);
  seam::Script_Action([&] {
    d_a = List().Profiles[1].X;
    d_b = List().Profiles[2].X;
    checked17 = wk::Menu_Checked(40017) && wk::Menu_Enabled(40017);
    e87_d = wk::Menu_Enabled(40087);
    x_title_d = Root().X_Axis_Title;
    ASSERT_TRUE(Add("t.dat", "TOF", {1000, 2000}, {1, 1}, 4000.0f, 0.0f));
    d_t = List().Profiles[3].X;
    Plot_ReMake();
    mixed = Root().Mixed_Scat_Var;
    e42 = wk::Menu_Enabled(40042);
    e43 = wk::Menu_Enabled(40043);
    X_Space_Command(40042);
  });
  seam::Script_Menu_Command(40089);
  seam::Script_Action([&] { q_a = List().Profiles[1].X; });
  Run();
  EXPECT_TRUE(Shown("Present space: 2theta, file in TOF,\r"
                    "It is not possible to merge different scattering variables"));
  EXPECT_TRUE(e87);
  EXPECT_FALSE(e88);
  EXPECT_EQ(x_title, std::string("2theta (deg)") + std::string(18, ' '));
  ASSERT_EQ(d_a.size(), 3u);
  const auto d = [](double lambda, double tt) {
    return static_cast<float>(lambda / (2 * std::sin(tt * 0.5 * 0.017453292519943295)));
  };
  EXPECT_EQ(d_a, (std::vector<float>{d(1.5406f, 40), d(1.5406f, 30), d(1.5406f, 20)}));
  EXPECT_EQ(d_b, (std::vector<float>{d(0.7093f, 40), d(0.7093f, 30), d(0.7093f, 20)}));
  EXPECT_EQ(d_t, (std::vector<float>{0.25f, 0.5f}));
  EXPECT_TRUE(Shown("The excluded region No.   1 of\rb.dat contains an invalid value.\r"
                    "This excluded region will be deleted"));
  EXPECT_TRUE(checked17);
  EXPECT_FALSE(e87_d);
  EXPECT_EQ(x_title_d.substr(0, 14), "d-spacing (\xC5) ");
  EXPECT_TRUE(mixed);
  EXPECT_FALSE(e42);
  EXPECT_FALSE(e43);
  EXPECT_TRUE(Shown(Mixed_Message));
  ASSERT_EQ(q_a.size(), 3u);
  EXPECT_NEAR(q_a[0], 6.283185307179586 / d_a[2], 1e-5);
}

// A 2theta file without wavelength joining Q-space asks for one: Cancel
// refuses it, a value converts it through d; the correction grid of a
// conversion from 2theta refuses what stays invalid.
TEST_F(Dravelin_Plot, MissingWavelengthsAreAskedForOrRefused) {
  std::vector<float> q;
  int count_after_cancel = 0;
  seam::Script_Action([&] {
    ASSERT_TRUE(Add("a.dat", "2theta", {20, 30}, {1, 2}, 1.5406f));
    Plot_ReMake();
  });
  seam::Script_Menu_Command(40089);
  seam::Script_Action([&] {
    seam::Queue_Dialog_Answer({.dialog = Lambda_Prompt_Dialog, .button = wk::Cancel_Button});
    EXPECT_FALSE(Add("zero.dat", "2theta", {20, 30}, {1, 2}, 0.0f));
    count_after_cancel = List().nperfiles;
    seam::Queue_Dialog_Answer({.dialog = Lambda_Prompt_Dialog, .entries = {{Prompt_Lambda, 1.5406}}});
    EXPECT_TRUE(Add("zero.dat", "2theta", {20, 30}, {1, 2}, 0.0f));
    q = List().Profiles[2].X;
  });
  // Back in 2theta: one profile made invalid; OK in the grid leaving it so.
  seam::Script_Menu_Command(40042);
  seam::Script_Action([&] {
    List().Profiles[1].Lambda1 = 0.0f;
    seam::Queue_Dialog_Answer({.dialog = Lambda_Grid_Dialog});
  });
  seam::Script_Menu_Command(Command::D_Space);
  seam::Script_Action([] { seam::Queue_Dialog_Answer({.dialog = Lambda_Grid_Dialog, .button = wk::Cancel_Button}); });
  seam::Script_Menu_Command(Command::D_Space);
  seam::Script_Action([] {
    seam::Queue_Dialog_Answer({.dialog = Lambda_Grid_Dialog,
                               .cells = {{Lambda_Grid, 1, 2, 1.2}}});
  });
  seam::Script_Menu_Command(Command::D_Space);
  std::string space;
  float l1 = 0;
  seam::Script_Action([&] {
    space = List().X_Space_Name;
    l1 = List().Profiles[1].Lambda1;
  });
  Run();
  EXPECT_TRUE(Shown("Load profile cancelled"));
  EXPECT_EQ(count_after_cancel, 1);
  ASSERT_EQ(q.size(), 2u);
  EXPECT_NEAR(q[1], 6.283185307179586 * 2 * std::sin(15 * 0.017453292519943295) / 1.5406, 1e-5);
  EXPECT_TRUE(Shown("Invalid value of wavelength found in:\ra.dat\r"));
  EXPECT_TRUE(Shown("Conversion of xspace cancelled"));
  EXPECT_EQ(space, "d-space");
  EXPECT_FLOAT_EQ(l1, 1.2f);
}

// Focus fits y to the points strictly inside the visible x range; a view
// with no point keeps its limits; with a profile file the lower limit
// leaves room for the difference.
TEST_F(Dravelin_Plot, FocusFitsTheIntensitiesOfTheVisiblePoints) {
  std::vector<float> y;
  for (int i = 0; i < 100; ++i) y.push_back(static_cast<float>(i * i));
  std::array<float, 2> first{}, empty{}, prf{};
  seam::Script_Action([&] {
    ASSERT_TRUE(Add("a.dat", "2theta", Ramp(0, 1, 100), y));
    Plot_ReMake();
    Root().View_X_Min = 10;
    Root().View_X_Max = 20;
  });
  seam::Script_Menu_Command(Command::Focus);
  seam::Script_Action([&] {
    first = {Root().View_Y_Min, Root().View_Y_Max};
    Root().View_X_Min = 10.2f;
    Root().View_X_Max = 10.8f;
  });
  seam::Script_Menu_Command(Command::Focus);
  seam::Script_Action([&] {
    empty = {Root().View_Y_Min, Root().View_Y_Max};
    List().Companions[1].File_Kind = "PRF";
    Plot_ReMake();
    Root().View_X_Min = 10;
    Root().View_X_Max = 20;
  });
  seam::Script_Menu_Command(Command::Focus);
  seam::Script_Action([&] { prf = {Root().View_Y_Min, Root().View_Y_Max}; });
  Run();
  // Points 11..19: y 121..361.
  EXPECT_FLOAT_EQ(first[0], 121 - 0.05f * 240);
  EXPECT_FLOAT_EQ(first[1], 361 + 0.05f * 240);
  EXPECT_EQ(empty, first);
  const float h = first[1] - first[0];
  EXPECT_FLOAT_EQ(prf[1], first[1]);
  EXPECT_FLOAT_EQ(prf[0], first[0] - 0.2f * h);
}

// Save Graphic in each format: the dialog offers the six formats (the
// Windows metafile greyed here), the SVG drawn again equals the pane, the
// PostScript, DXF and CGM files are of their kinds, the bitmap is BMP by
// its name and PNG otherwise and carries the signature in the lower right
// corner; a blank name is refused.
TEST_F(Dravelin_Plot, SaveGraphicWritesEachFormatAndRefusesABlankName) {
  seam::Image pane;
  std::vector<std::string> items;
  bool metafile = true, postscript = false;
  const fs::path dir = scratch.Path();
  seam::Script_Action([&] {
    std::vector<float> y;
    for (int i = 0; i < 200; ++i) y.push_back(100 + 50 * std::sin(0.1f * i));
    ASSERT_TRUE(Add("a.dat", "2theta", Ramp(10, 0.2f, 200), y));
    Plot_ReMake();
    pane = seam::Grab_Drawing(0);
  });
  const auto save = [&](int format, const std::string& name, const std::string& typed) {
    seam::Script_Action([=, &items, &metafile, &postscript] {
      seam::Queue_Dialog_Answer(
          {.dialog = Graphic_Format_Dialog,
           .entries = {{Graphic_Format_Radio, static_cast<long long>(format)}},
           .look = [&] {
             items = wk::Field_Items(Graphic_Format_Dialog, Graphic_Format_Radio);
             metafile = wk::Field_Item_Enabled(Graphic_Format_Dialog, Graphic_Format_Radio, 6);
             postscript = wk::Field_Item_Enabled(Graphic_Format_Dialog, Graphic_Format_Radio, 1);
           }});
      seam::Queue_File_Answer({(dir / name).string()});
      seam::Queue_Dialog_Answer({.dialog = Hardcopy_Options_Dialog, .entries = {{Hardcopy_File_Field, typed}}});
    });
    seam::Script_Menu_Command(40044);
  };
  save(2, "plot.svg", (dir / "plot.svg").string());
  save(1, "plot.ps", (dir / "plot").string());
  save(3, "plot", (dir / "plot").string());
  save(3, "plot.bmp", (dir / "plot.bmp").string());
  save(4, "plot.dxf", (dir / "plot.dxf").string());
  save(5, "plot.cgm", (dir / "plot.cgm").string());
  save(3, "blank.png", "   ");
  seam::Script_Action([] { seam::Queue_Dialog_Answer({.dialog = Graphic_Format_Dialog, .button = wk::Cancel_Button}); });
  seam::Script_Menu_Command(40044);
  Run();
  ASSERT_GT(pane.width, 100);
  const auto svg = seam::Render_Svg((dir / "plot.svg").string(), pane.width, pane.height);
  ASSERT_TRUE(svg);
  EXPECT_LT(Pixel_Checks::Differing_Blocks(*svg, pane, 8, 24), 40);
  EXPECT_EQ(items, (std::vector<std::string>{"PostScript (PS)", "Scalable Vector Graphics (SVG)",
                                             "BMP, PCX or PNG", "Autocad (DXF)",
                                             "Computer Graphics Metafile (CGM)",
                                             "Windows Metafile (XMF, EMF)"}));
  EXPECT_FALSE(metafile);
  EXPECT_TRUE(postscript);
  const auto head = [&](const char* name, std::size_t n) {
    std::ifstream in(dir / name, std::ios::binary);
    std::string b(n, ' ');
    in.read(b.data(), static_cast<std::streamsize>(n));
    return b;
  };
  EXPECT_EQ(head("plot.ps", 11), "%!PS-Adobe-");  // the extension added
  EXPECT_EQ(head("plot.bmp", 2), "BM");
  EXPECT_EQ(head("plot.png", 4), "\x89PNG");
  EXPECT_EQ(head("plot.dxf", 11), "0\nSECTION\n2");
  EXPECT_EQ(head("plot.cgm", 6), "BEGMF ");
  const auto png = seam::Read_Png((dir / "plot.png").string());
  ASSERT_TRUE(png);
  ASSERT_EQ(png->width, pane.width);
  // The signature ends at x = 1188 of 1200, its baseline at y = 16 of 800.
  const auto blue_in = [&](const seam::Image& im, int x0, int x1) {
    long n = 0;
    for (int yy = static_cast<int>(im.height * 0.95); yy < im.height; ++yy)
      for (int xx = x0; xx < x1; ++xx) {
        const wk::Colour c = im.At(xx, yy);
        n += c.blue - c.red > 40 && c.blue - c.green > 40;  // blue ink, smoothed or not
      }
    return n;
  };
  EXPECT_GT(blue_in(*png, static_cast<int>(png->width * 0.8), static_cast<int>(png->width * 0.99)), 10);
  EXPECT_EQ(blue_in(*png, static_cast<int>(png->width * 0.99) + 2, png->width), 0);
  EXPECT_EQ(blue_in(pane, static_cast<int>(pane.width * 0.8), pane.width), 0);
  EXPECT_TRUE(Shown("Incorrect Filename "));
  EXPECT_FALSE(fs::exists(dir / "blank.png"));
  const auto& selectors = seam::Shown_File_Selectors();
  ASSERT_EQ(selectors.size(), 7u);
  EXPECT_EQ(selectors[0].filter, "Saving Graphics|*.svg|");
  EXPECT_EQ(selectors[1].filter, "Saving Graphics|*.ps|");
  EXPECT_EQ(selectors[2].filter, "Saving Graphics|*.png; *.bmp; *.pcx|");
  EXPECT_EQ(selectors[1].title, "Exporting Graphics");
  EXPECT_EQ(selectors[1].start, "filename");
  EXPECT_EQ(seam::Unanswered_Count(), 0);
}

// The format dialog opens with no format chosen, and OK with none chosen
// ends the save there: no file selector, no options, no file, no box.
TEST_F(Dravelin_Plot, SaveGraphicOpensWithNoFormatAndOKWithNoneSavesNothing) {
  int offered = -1;
  std::size_t boxes_before = 0, boxes = 0, selectors = 0;
  std::vector<int> dialogs;
  std::set<std::string> before, after;
  const auto files = [&] {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(scratch.Path())) names.insert(e.path().string());
    return names;
  };
  seam::Script_Action([&] {
    std::vector<float> y;
    for (int i = 0; i < 50; ++i) y.push_back(100 + 5.0f * i);
    ASSERT_TRUE(Add("a.dat", "2theta", Ramp(10, 0.2f, 50), y));
    Plot_ReMake();
    before = files();
    boxes_before = seam::Shown_Boxes().size();
    seam::Queue_Dialog_Answer({.dialog = Graphic_Format_Dialog,
                               .look = [&] { offered = wk::Field_Choice(Graphic_Format_Dialog, Graphic_Format_Radio); }});
  });
  seam::Script_Menu_Command(40044);
  seam::Script_Action([&] {
    after = files();
    boxes = seam::Shown_Boxes().size();
    selectors = seam::Shown_File_Selectors().size();
    for (const auto& d : seam::Shown_Dialogs()) dialogs.push_back(d.dialog);
  });
  Run();
  EXPECT_EQ(offered, 0);
  EXPECT_EQ(dialogs, std::vector<int>{Graphic_Format_Dialog});
  EXPECT_EQ(selectors, 0u);
  EXPECT_EQ(boxes, boxes_before);
  EXPECT_EQ(after, before);
  EXPECT_EQ(seam::Unanswered_Count(), 0);
}

}  // namespace

namespace {

// A dense pattern (a hundred points to a pixel column) draws the same
// picture whether the markers that fall in an already marked pixel are
// left out or not, zoomed or not; a printed plot is a PostScript file of
// the name the hardcopy options give, "filename.ps" to start with, and a
// blank name is refused.
TEST_F(Dravelin_Plot, ThinnedMarkersDrawTheSamePictureAndThePlotPrints) {
  std::vector<seam::Image> thinned, full;
  const fs::path printed = scratch.Path() / "printed.ps";
  std::string offered;
  seam::Script_Action([&] {
    std::vector<float> y;
    for (int i = 0; i < 60000; ++i)
      y.push_back(300.0f + 900.0f * std::exp(-std::pow((0.001f * i - 30.0f) / 0.5f, 2.0f)) +
                  static_cast<float>((i * 7919) % 37));
    ASSERT_TRUE(Add("dense.xy", "2theta", Ramp(0, 0.001f, 60000), y));
    Plot_ReMake();
    for (const float share : {1.0f, 0.1f}) {
      Root().View_X_Min = 30 - 30 * share;
      Root().View_X_Max = 30 + 30 * share;
      Set_Marker_Thinning(true);
      Plot_Redraw();
      thinned.push_back(seam::Grab_Drawing(0));
      Set_Marker_Thinning(false);
      Plot_Redraw();
      full.push_back(seam::Grab_Drawing(0));
    }
    Set_Marker_Thinning(true);
    seam::Queue_Dialog_Answer(
        {.dialog = Hardcopy_Options_Dialog,
         .entries = {{Hardcopy_File_Field, printed.string()}},
         .look = [&] { offered = wk::Field_Text(Hardcopy_Options_Dialog, Hardcopy_File_Field); }});
  });
  seam::Script_Menu_Command(40122);
  seam::Script_Action([] {
    seam::Queue_Dialog_Answer(
        {.dialog = Hardcopy_Options_Dialog, .entries = {{Hardcopy_File_Field, std::string(" ")}}});
  });
  seam::Script_Menu_Command(40122);
  Run();
  ASSERT_EQ(thinned.size(), 2u);
  for (int k = 0; k < 2; ++k) {
    ASSERT_GT(thinned[k].width, 100);
    EXPECT_EQ(Pixel_Checks::Differing_Pixels(thinned[k], full[k], 0), 0) << k;
    EXPECT_GT(Pixel_Checks::Pixels_Of(thinned[k], wk::Colour_Of_Number(RGB(255, 0, 0)), 8), 500);
  }
  EXPECT_EQ(offered, "filename.ps");
  EXPECT_TRUE(seam::Shown_Print_Dialogs().empty());
  ASSERT_TRUE(fs::exists(printed));
  EXPECT_GT(fs::file_size(printed), 1000u);
  std::ifstream ps(printed, std::ios::binary);
  std::string first;
  std::getline(ps, first);
  EXPECT_EQ(first, "%!PS-Adobe-3.0");
  EXPECT_TRUE(Shown("Incorrect Filename"));
}

}  // namespace

namespace {

// A dense pattern's picture, whole and zoomed, line only and with its
// markers: leaving out the points of a pixel column that change none of
// its pixels and writing the markers as the pixels one of them sets give
// the same picture, pixel for pixel, as every segment set and every marker
// drawn by QPainter.
TEST_F(Dravelin_Plot, ThinnedLinesAndStampedMarkersDrawTheSamePicture) {
  std::vector<seam::Image> fast, plain;
  seam::Script_Action([&] {
    std::vector<float> y;
    for (int i = 0; i < 80000; ++i)
      y.push_back(300.0f + 40.0f * std::sin(0.0003f * i) +
                  900.0f * std::exp(-std::pow((0.001f * i - 41.0f) / 0.3f, 2.0f)) +
                  static_cast<float>((i * 7919) % 37));
    ASSERT_TRUE(Add("dense.xy", "2theta", Ramp(1, 0.001f, 80000), y));
    Plot_ReMake();
    const int marker = Preferences().Profile_Styles[0].Marker_Type;
    for (const int type : {1, marker})
      for (const float share : {1.0f, 0.1f}) {
        Preferences().Profile_Styles[0].Marker_Type = type;
        Root().View_X_Min = 41 - 40 * share;
        Root().View_X_Max = 41 + 40 * share;
        for (const bool on : {true, false}) {
          seam::Set_Column_Thinning(on);
          seam::Set_Marker_Stamping(on);
          Plot_Redraw();
          (on ? fast : plain).push_back(seam::Grab_Drawing(0));
        }
      }
    seam::Set_Column_Thinning(true);
    seam::Set_Marker_Stamping(true);
    Preferences().Profile_Styles[0].Marker_Type = marker;
  });
  Run();
  ASSERT_EQ(fast.size(), 4u);
  const wk::Colour line = wk::Colour_Of_Number(Preferences().Profile_Styles[0].Line_Colour);
  for (std::size_t k = 0; k < fast.size(); ++k) {
    ASSERT_GT(fast[k].width, 100);
    EXPECT_EQ(Pixel_Checks::Differing_Pixels(fast[k], plain[k], 0), 0) << k;
    EXPECT_GT(Pixel_Checks::Pixels_Of(fast[k], line, 8), 800) << k;
  }
}

// Integrated intensities: markers and bars of one standard deviation (the
// record holds variances), no line between the points.
TEST_F(Dravelin_Plot, IntegratedIntensitiesHaveErrorBarsOfTheirStandardDeviation) {
  seam::Image picture;
  Mapping at;
  seam::Script_Action([&] {
    ASSERT_TRUE(Add("mono.prf", "mono", {0.1f, 0.2f, 0.3f, 0.4f, 0.5f}, {0, -300, 0, 300, 0}, 0,
                    0, "MONO"));
    Profile_List& l = List();
    Diffraction_Pattern& p = l.Profiles[1];
    p.Sigma = std::vector<float>(5, 400.0f);  // sigma 20
    p.Ycalc = std::vector<float>(5, 0.0f);
    p.Has_Ycalc = true;
    Plot_ReMake();
    picture = seam::Grab_Drawing(0);
    at = Mapping::Now(picture);
  });
  Run();
  const int red = Plotter_Preferences().Profile_Styles[0].Line_Colour;
  for (float x : {0.2f, 0.3f, 0.4f}) {
    const float y = x < 0.25f ? -300.0f : x < 0.35f ? 0.0f : 300.0f;
    EXPECT_TRUE(Near(picture, at.Px(x), at.Py(y + 16), red, 1)) << x;
    EXPECT_TRUE(Near(picture, at.Px(x), at.Py(y - 16), red, 1)) << x;
    EXPECT_FALSE(Near(picture, at.Px(x), at.Py(y + 30), red, 1)) << x;
    EXPECT_FALSE(Near(picture, at.Px(x), at.Py(y - 30), red, 1)) << x;
  }
  // No line joins the points.
  EXPECT_FALSE(Near(picture, at.Px(0.25), at.Py(-150), red, 1));
}

// A command that the menus keep out of the present mode, reaching the
// handler all the same, is written to the standard error and ignored.
TEST_F(Dravelin_Plot, AGuardedCommandOutOfItsModeIsIgnoredAndTheProgramGoesOn) {
  bool after = false;
  std::string mode;
  seam::Script_Action([&] {
    ihand_winroot({.kind = wk::Message_Kind::Menu_Command, .value = Command::Focus});
    ihand_winroot({.kind = wk::Message_Kind::Menu_Command, .value = Command::Left});
    mode = Root().Plot_Mode;
  });
  seam::Script_Action([&] { after = true; });
  testing::internal::CaptureStderr();
  Run();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(after);
  EXPECT_EQ(mode, "none");
  EXPECT_NE(err.find("Fault: drvlo_win_root/ihand_win_root/017 focus no permited"), std::string::npos);
  EXPECT_NE(err.find("/Fault: /drvlo_win_root/ihand_winroot/035 Op. not permitted"), std::string::npos);
}

}  // namespace

namespace {

// The calculation overlays: one background point draws nothing, two a
// segment and their markers; the fitting selection shows end point 1
// alone while end point 2 is unset, and stops at the first undefined peak.
TEST_F(Dravelin_Plot, TheCalculationOverlaysDrawWhatTheirTablesHold) {
  std::vector<seam::Image> pictures;
  Mapping at;
  const auto grab = [&] {
    Plot_Redraw();
    pictures.push_back(seam::Grab_Drawing(0));
    at = Mapping::Now(pictures.back());
  };
  seam::Script_Action([&] {
    ASSERT_TRUE(Add("a.dat", "2theta", Ramp(0, 1, 101), std::vector<float>(101, 100.0f)));
    List().Profiles[1].Ymax = 1000;
    Plot_ReMake();
    Menu_State_Calculation(3);
    Background_Table& b = Background_Points();
    b.N_Bgr_Points = 1;
    b.Bgr_Pos[0] = 20;
    b.Bgr_Value[0] = 500;
    b.Bgr_Pos[1] = 80;
    b.Bgr_Value[1] = 500;
    grab();
    b.N_Bgr_Points = 2;
    grab();
    Menu_State_Calculation(1);
    Fit_Peak_Table& t = Fit_Selection();
    t.Bgr_Set1 = true;
    t.Bgr_X1 = 20;
    t.Bgr_Y1 = 300;
    t.Bgr_X2 = 80;
    t.Bgr_Y2 = 300;
    t.Peaks[0] = {.Position = 40, .Height = 800, .Defined = true};
    t.Peaks[2] = {.Position = 60, .Height = 800, .Defined = true};
    grab();
    t.Bgr_Set2 = true;
    grab();
  });
  Run();
  ASSERT_EQ(pictures.size(), 4u);
  const int dark_blue = RGB(0, 0, 200), blue = RGB(0, 0, 255);
  EXPECT_FALSE(Near(pictures[0], at.Px(20), at.Py(500), dark_blue));
  EXPECT_FALSE(Near(pictures[0], at.Px(50), at.Py(500), blue));
  EXPECT_TRUE(Near(pictures[1], at.Px(20), at.Py(500), dark_blue));
  EXPECT_TRUE(Near(pictures[1], at.Px(80), at.Py(500), dark_blue));
  EXPECT_TRUE(Near(pictures[1], at.Px(50), at.Py(500), blue, 1));
  EXPECT_TRUE(Near(pictures[2], at.Px(20), at.Py(300), dark_blue));
  EXPECT_FALSE(Near(pictures[2], at.Px(80), at.Py(300), dark_blue));
  EXPECT_FALSE(Near(pictures[2], at.Px(40), at.Py(800), dark_blue));
  EXPECT_TRUE(Near(pictures[3], at.Px(80), at.Py(300), dark_blue));
  EXPECT_TRUE(Near(pictures[3], at.Px(40), at.Py(800), dark_blue));
  EXPECT_TRUE(Near(pictures[3], at.Px(40), at.Py(550), blue, 1));  // down to the background line
  EXPECT_FALSE(Near(pictures[3], at.Px(60), at.Py(800), dark_blue));
}

}  // namespace

namespace {

// Moving the mouse over the plot only updates the read-out: no picture is
// drawn anew and the pane keeps what it shows; a resize draws a picture of
// the new size.
TEST_F(Dravelin_Plot, AMouseMoveDrawsNothingAndAResizeDrawsAnew) {
  int before = 0, after_move = 0, after_resize = 0, bitmap = 0, bitmap_after_resize = 0;
  std::string readout;
  seam::Image shown, shown_after_move;
  seam::Script_Action([&] {
    ASSERT_TRUE(Add("a.dat", "2theta", Ramp(0, 1, 101), Ramp(100, 1, 101)));
    Plot_ReMake();
    before = Root().Pictures_Drawn;
    bitmap = Root().Plot_Bitmap;
    shown = seam::Grab_Drawing(0);
    for (int x = 200; x < 400; x += 20) seam::Send_Mouse(0, seam::Mouse_Action::Move, x, 150);
  });
  seam::Script_Action([&] {
    after_move = Root().Pictures_Drawn;
    readout = wk::Status_Text(3);
    shown_after_move = seam::Grab_Drawing(0);
  });
  seam::Script_Resize(0, 900, 600);
  seam::Script_Action([&] {
    after_resize = Root().Pictures_Drawn;
    bitmap_after_resize = Root().Plot_Bitmap;
  });
  Run();
  EXPECT_NE(bitmap, 0);
  EXPECT_GT(before, 0);
  EXPECT_EQ(after_move, before);
  EXPECT_EQ(readout.rfind(" X= ", 0), 0u) << readout;
  EXPECT_EQ(Pixel_Checks::Differing_Pixels(shown, shown_after_move, 0), 0);
  EXPECT_GT(after_resize, before);
  EXPECT_NE(bitmap_after_resize, bitmap);
}

}  // namespace

namespace {

// Twelve profiles with the legend in the plot area and out of it: each
// curve style's legend sample is drawn in its colour, and the name's
// capitals are as high as the legend size gives: 2s/1000 of the window is
// the legend's line (0.73 of it a capital of the kit's font), the row the
// entries stand apart at the default size 10.
TEST_F(Dravelin_Plot, EveryProfilesLegendSampleIsInItsColourAndTheLegendIsItsSize) {
  std::vector<seam::Image> pictures;
  seam::Script_Action([&] {
    for (int k = 1; k <= 12; ++k)
      ASSERT_TRUE(Add("P" + std::to_string(k) + "HX.DAT", "2theta", Ramp(10, 1, 11),
                      std::vector<float>(11, 10.0f * static_cast<float>(k))));
    for (int position : {3, 4}) {
      Preferences().Legend_Position = position;
      Plot_ReMake();
      pictures.push_back(seam::Grab_Drawing(0));
    }
  });
  Run();
  ASSERT_EQ(pictures.size(), 2u);
  const Plotter_Preferences pr;
  const wk::Colour area = wk::Colour_Of_Number(pr.Graph2D_Foreground),
                   window = wk::Colour_Of_Number(pr.Graph2D_Background);
  for (int p = 0; p < 2; ++p) {
    const seam::Image& img = pictures[std::size_t(p)];
    const double x0 = p == 0 ? 0.7 : 0.87;
    for (int k = 1; k <= 12; ++k) {
      SCOPED_TRACE(testing::Message() << "legend " << (p == 0 ? "in" : "out") << " right, entry " << k);
      const wk::Colour c = wk::Colour_Of_Number(pr.Profile_Styles[std::size_t(k - 1)].Line_Colour);
      // The entry's row: its sample from x0, its name after it.
      const int y = static_cast<int>((1.0 - (0.8 - 0.02 * (k - 1))) * img.height);
      const int half = static_cast<int>(0.01 * img.height);
      const wk::Colour under = p == 0 ? area : window;
      int sample = 0, name = 0, top = img.height, bottom = -1;
      for (int x = static_cast<int>(x0 * img.width); x < img.width; ++x)
        for (int v = y - half; v < y + half; ++v) {
          if (x < static_cast<int>((x0 + 0.02) * img.width)) {
            sample += Pixel_Checks::Distance(img.At(x, v), c) <= 8;
          } else if (x > static_cast<int>((x0 + 0.033) * img.width) &&
                     Pixel_Checks::Distance(img.At(x, v), under) > 60) {
            ++name, top = std::min(top, v), bottom = std::max(bottom, v);
          }
        }
      EXPECT_GT(sample, 5);
      // The name's capitals and digits, each row's within its own line.
      EXPECT_GT(name, 20);
      EXPECT_GE(bottom - top + 1, 0.73 * 0.02 * img.height - 1);
    }
  }
}

// The legend: with 32 profiles the last entry stands at 0.18 of the height
// (in style 8's colour, blue), with 33 there is none.
TEST_F(Dravelin_Plot, ThirtyTwoProfilesHaveALegendAndThirtyThreeNone) {
  std::vector<seam::Image> pictures;
  seam::Script_Action([&] {
    for (int k = 1; k <= 33; ++k) {
      ASSERT_TRUE(Add("p" + std::to_string(k) + ".dat", "2theta", Ramp(10, 1, 11),
                      std::vector<float>(11, 10.0f * static_cast<float>(k))));
      if (k >= 32) {
        Plot_ReMake();
        pictures.push_back(seam::Grab_Drawing(0));
      }
    }
  });
  Run();
  ASSERT_EQ(pictures.size(), 2u);
  const int blue = Plotter_Preferences().Profile_Styles[7].Line_Colour;
  EXPECT_EQ(blue, RGB(0, 0, 255));
  for (int k = 0; k < 2; ++k) {
    const seam::Image& p = pictures[k];
    const int x = static_cast<int>(0.71 * p.width), y = static_cast<int>(0.82 * p.height);
    EXPECT_EQ(Near(p, x, y, blue, 1), k == 0) << 32 + k;
  }
}

}  // namespace

namespace {

// A conversion chosen in the calculation mode ends it: the plot is rebuilt
// in the new space with limits of that space.
TEST_F(Dravelin_Plot, AConversionInTheCalculationModeReturnsToThe2DPlot) {
  std::string mode;
  float x1 = 0;
  seam::Script_Action([&] {
    ASSERT_TRUE(Add("a.dat", "2theta", Ramp(20, 1, 61), Ramp(100, 1, 61)));
    Plot_ReMake();
    Menu_State_Calculation(2);
    X_Space_Command(40017);
    mode = Root().Plot_Mode;
    x1 = Root().View_X_Max;
  });
  Run();
  EXPECT_EQ(mode, "single");
  EXPECT_FLOAT_EQ(x1, static_cast<float>(1.5406f / (2 * std::sin(10 * 0.017453292519943295))));
}

}  // namespace

namespace {

// "Hide negative values": beside a profile file's difference zone the
// numbers of the y axis under zero are covered in the left margin, unless
// the preference is off.
TEST_F(Dravelin_Plot, NegativeNumbersBesideTheDifferenceZoneAreHidden) {
  std::vector<seam::Image> pictures;
  seam::Script_Action([&] {
    ASSERT_TRUE(Add("a.prf", "2theta", Ramp(10, 1, 91), Ramp(-300, 1300.0f / 90, 91), 1.5406f, 0,
                    "PRF"));
    for (bool hide : {true, false}) {
      Preferences().Hide_Negative = hide;
      Plot_ReMake();
      pictures.push_back(seam::Grab_Drawing(0));
    }
  });
  Run();
  ASSERT_EQ(pictures.size(), 2u);
  const auto margin_ink = [](const seam::Image& p) {
    long n = 0;
    // Window units x 24..168, y 108..230: the numbers -400 and -200 under
    // the zero at y 313 (the view from -560 to 1065).
    for (int y = static_cast<int>(p.height * (1 - 230.0 / 800)); y < static_cast<int>(p.height * (1 - 108.0 / 800)); ++y)
      for (int x = static_cast<int>(p.width * 0.02); x < static_cast<int>(p.width * 0.14); ++x) {
        const wk::Colour c = p.At(x, y);
        n += c.red + c.green + c.blue < 200;
      }
    return n;
  };
  EXPECT_EQ(margin_ink(pictures[0]), 0);
  EXPECT_GT(margin_ink(pictures[1]), 10);
}

}  // namespace
