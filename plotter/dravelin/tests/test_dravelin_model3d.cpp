// Dravelin's OpenGL 3D model window and the contour map on a real X server
// (xvfb-run, Mesa's software renderer): the scene's material where the
// view puts it, the window's commands and mouse by scripted messages, the
// saved picture, and the contour map as the screen shows it.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <thread>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/tests/support/engine_test_support.h"
#include "plotter/dravelin/model3d_scene.h"
#include "plotter/dravelin/preferences.h"
#include "plotter/dravelin/profile_list.h"
#include "plotter/dravelin/root_window.h"
#include "plotter/dravelin/series_grid.h"
#include "plotter/dravelin/series_views.h"
#include "plotter/dravelin/tests/dravelin_runs.h"
#include "support/pixel_checks.h"
#include "text_math/file_units.h"
#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"

namespace {

namespace fs = std::filesystem;
namespace wk = Window_Kit;
namespace seam = Window_Kit::Test_Seam;
using namespace Dravelin;
using seam::Mouse_Action;

const fs::path Start_Directory = fs::current_path();

class Model3D_Window : public ::testing::Test {
 protected:
  Engine_Test::Scratch_Directory scratch;
  Engine_Test::Env_Setting home{"HOME", scratch.Path().string()};
  Engine_Test::Env_Setting installation{"KESTRANO", std::nullopt};
  void SetUp() override {
    seam::Clear_Records();
    Preferences() = Plotter_Preferences{};
  }
  void TearDown() override { File_Units::Close_All_Units(); }
  void Run() {
    seam::Script_Action([] { seam::Queue_Box_Answer(wk::Pressed_Yes); });
    seam::Script_Menu_Command(Command::Exit);
    Dravelin_Main({});
  }
  // 20 patterns of 30 points, flat at 10 counts but for a block of 500
  // counts over patterns 8..13 and points 12..18.
  static void Load_Block() {
    Profile_List& l = List();
    for (int k = 1; k <= 20; ++k) {
      Diffraction_Pattern& p = l.Profiles[k];
      p = Diffraction_Pattern{};
      p.Scat_Var = "2theta";
      p.Npts = 30;
      for (int i = 0; i < 30; ++i) {
        p.X.push_back(10.0f + i);
        p.Y.push_back(k >= 8 && k <= 13 && i >= 12 && i <= 18 ? 500.0f : 10.0f);
      }
      p.Xmin = 10, p.Xmax = 39, p.Ymin = 10, p.Ymax = 500;
      p.TSample = 10.0f * k;
      Companion_Reset(l.Companions[k]);
      l.Companions[k].File_Kind = "DATA";
      l.Profile_Shown[k] = true;
    }
    l.nperfiles = 20;
    l.X_Space_Name = "2theta";
    Plot_ReMake();
  }
};

// Where the model window's camera puts a point of the scene in a picture of
// w by h pixels (the projection of the renderer: a vertical field of view
// of 19/a degrees, looking at the origin with y up).
std::array<int, 2> Pixel_Of(const Model3D_State& s, double x, double y, double z, int w, int h) {
  const double e[3] = {s.eye_x, s.eye_y, s.eye_z};
  const double n = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
  const double f[3] = {-e[0] / n, -e[1] / n, -e[2] / n};
  double r[3] = {f[1] * 0 - f[2] * 1, f[2] * 0 - f[0] * 0, f[0] * 1 - f[1] * 0};
  const double rn = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
  for (double& c : r) c /= rn;
  const double u[3] = {r[1] * f[2] - r[2] * f[1], r[2] * f[0] - r[0] * f[2], r[0] * f[1] - r[1] * f[0]};
  const double d[3] = {x - e[0], y - e[1], z - e[2]};
  const double xc = r[0] * d[0] + r[1] * d[1] + r[2] * d[2], yc = u[0] * d[0] + u[1] * d[1] + u[2] * d[2],
               zc = f[0] * d[0] + f[1] * d[1] + f[2] * d[2];
  const double a = static_cast<double>(w) / h, t = std::tan(19.0 / a / 2 * 3.141592653589793 / 180);
  const double nx = xc / zc / (a * t), ny = yc / zc / t;
  return {static_cast<int>((nx + 1) / 2 * w), static_cast<int>((1 - ny) / 2 * h)};
}

TEST_F(Model3D_Window, ARaisedBlockShowsTheMaterialWhereTheViewPutsIt) {
  seam::Image unlit, lit;
  Model3D_State state;
  int window = 0;
  std::string mode_after;
  bool closed = false;
  fs::path png = scratch.Path() / "model.png", ps = scratch.Path() / "model.ps",
           printed = scratch.Path() / "printed.ps";
  std::vector<std::string> offered;
  const auto options = [&](const fs::path& name) {
    seam::Queue_Dialog_Answer({.dialog = Hardcopy_Options_Dialog,
                               .entries = {{Hardcopy_File_Field, name.string()}},
                               .look = [&] {
                                 offered.push_back(
                                     wk::Field_Text(Hardcopy_Options_Dialog, Hardcopy_File_Field));
                               }});
  };
  seam::Script_Action([] {
    Load_Block();
    Root().X_Axis_Title = "2Theta (degrees)";
  });
  seam::Script_Menu_Command(40022);
  seam::Script_Action([&] {
    window = Model3D().window;
    lit = seam::Grab_GL(window);
    seam::Click_Tool_Button(window, 40052);  // solid, unlit
  });
  seam::Script_Action([&] {
    unlit = seam::Grab_GL(window);
    state = Model3D();
    // Saved as PNG and as PostScript (the name in the hardcopy options
    // alone), printed into a PostScript file, and the About box.
    seam::Queue_Dialog_Answer({.dialog = Graphic_Format_Dialog, .entries = {{Graphic_Format_Radio, 3LL}}});
    options(png);
    seam::Click_Tool_Button(window, 40032);
  });
  seam::Script_Action([&] {
    seam::Queue_Dialog_Answer(
        {.dialog = Graphic_Format_Dialog, .entries = {{Graphic_Format_Radio, 1LL}}});
    options(ps);
    seam::Click_Tool_Button(window, 40032);
  });
  seam::Script_Action([&] {
    options(printed);
    seam::Click_Tool_Button(window, 40039);
  });
  seam::Script_Action([&] { seam::Click_Tool_Button(window, 40066); });
  seam::Script_Action([&] { seam::Click_Tool_Button(window, 40041); });
  seam::Script_Action([&] {
    closed = !wk::Window_Exists(window);
    mode_after = Root().Plot_Mode;
  });
  Run();
  ASSERT_GT(unlit.width, 100);
  // The block's top (the grid's largest value after the opening's smoothing
  // pass) at x = -L/2 + 15 L/29, z = -W/2 + 10 W/19, y = 2H/3.
  const auto top = Pixel_Of(state, -1.5 + 15 * 3.0 / 29, 2 * 2.5 / 3 - 0.02, -1 + 10 * 2.0 / 19, unlit.width, unlit.height);
  const wk::Colour material{160, 50, 192}, background{192, 192, 192};
  EXPECT_LE(Pixel_Checks::Distance(unlit.At(top[0], top[1]), material), 8) << top[0] << " " << top[1];
  // Above the block the background; the floor in front of it the material.
  const auto above = Pixel_Of(state, -1.5 + 15 * 3.0 / 29, 2 * 2.5 / 3 + 0.4, -1 + 10 * 2.0 / 19, unlit.width, unlit.height);
  EXPECT_LE(Pixel_Checks::Distance(unlit.At(above[0], above[1]), background), 8);
  const auto floor = Pixel_Of(state, 1.0, -2.5 / 3, -0.5, unlit.width, unlit.height);
  EXPECT_LE(Pixel_Checks::Distance(unlit.At(floor[0], floor[1]), material), 8) << floor[0] << " " << floor[1];
  EXPECT_LE(Pixel_Checks::Distance(unlit.At(3, 3), background), 8);
  // The x title on the floor before the model, the pattern title left of
  // it: dark letters round their anchors, none at the floor's far corner.
  // (Past the labels' reach: the numbers end 0.06 beyond their row.)
  const auto dark_near = [&](double x, double y, double z) {
    const auto c = Pixel_Of(state, x, y, z, unlit.width, unlit.height);
    int n = 0;
    for (int dy = -6; dy <= 6; ++dy)
      for (int dx = -30; dx <= 30; ++dx) n += Pixel_Checks::Distance(unlit.At(c[0] + dx, c[1] + dy), wk::Black) <= 70;
    return n;
  };
  EXPECT_GT(dark_near(0, -2.5 / 3, 1.43), 10);
  EXPECT_GT(dark_near(-2.12, -2.5 / 3, 0), 10);
  EXPECT_EQ(dark_near(1.0, -2.5 / 3, -0.5), 0);
  // Lit Gouraud shading at the opening: shaded, not the flat colour, but
  // the landscape there all the same.
  EXPECT_GT(Pixel_Checks::Distance(lit.At(top[0], top[1]), background), 20);
  // The saved picture is the scene's.
  const auto saved = seam::Read_Png(png.string());
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->width, unlit.width);
  EXPECT_LE(Pixel_Checks::Distance(saved->At(top[0], top[1]), material), 8);
  for (const fs::path& f : {ps, printed}) {
    std::ifstream in(f, std::ios::binary);
    std::string head(11, ' ');
    in.read(head.data(), 11);
    EXPECT_EQ(head, "%!PS-Adobe-") << f;
    EXPECT_GT(fs::file_size(f), 2000u) << f;
  }
  EXPECT_EQ(offered, (std::vector<std::string>{"filename", "filename", "filename.ps"}));
  EXPECT_TRUE(seam::Shown_File_Selectors().empty());
  EXPECT_TRUE(seam::Shown_Print_Dialogs().empty());
  bool about = false;
  for (const auto& d : seam::Shown_Dialogs()) about = about || d.dialog == About_Dialog;
  EXPECT_TRUE(about);
  EXPECT_TRUE(closed);
  EXPECT_EQ(mode_after, "multi");
  if (::testing::Test::HasFailure()) seam::Write_Png(unlit, (Start_Directory / "dravelin_model_unlit.png").string());
}

// The ink of a picture within `tolerance` of a colour over a box of
// columns x0..x1 and rows y0..y1: its bounding box and its mask.
// The model saved as a DXF drawing, which holds no images: an error box
// names the file and why, and no file is left.
TEST_F(Model3D_Window, SavingTheModelAsDxfSaysWhyItCannot) {
  const fs::path dxf = scratch.Path() / "model.dxf";
  std::vector<std::string> boxes;
  std::size_t boxes_before = 0;
  int window = 0;
  seam::Script_Action([] { Load_Block(); });
  seam::Script_Menu_Command(40022);
  seam::Script_Action([&] {
    window = Model3D().window;
    boxes_before = seam::Shown_Boxes().size();
    seam::Queue_Dialog_Answer({.dialog = Graphic_Format_Dialog, .entries = {{Graphic_Format_Radio, 4LL}}});
    seam::Queue_Dialog_Answer({.dialog = Hardcopy_Options_Dialog, .entries = {{Hardcopy_File_Field, dxf.string()}}});
    seam::Click_Tool_Button(window, 40032);
  });
  seam::Script_Action([&] {
    for (std::size_t k = boxes_before; k < seam::Shown_Boxes().size(); ++k) boxes.push_back(seam::Shown_Boxes()[k].text);
  });
  seam::Script_Action([&] { seam::Click_Tool_Button(window, 40041); });
  Run();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].rfind("The graphic file could not be written: " + dxf.string(), 0), 0u) << boxes[0];
  EXPECT_NE(boxes[0].find("image"), std::string::npos) << boxes[0];
  EXPECT_FALSE(fs::exists(dxf));
  EXPECT_EQ(seam::Unanswered_Count(), 0);
}

struct Ink {
  int x0 = 1 << 20, x1 = -1, y0 = 1 << 20, y1 = -1;
  std::vector<std::vector<bool>> mask;  // by row, then column, over the whole picture
  bool At(int x, int y) const { return y >= 0 && y < static_cast<int>(mask.size()) && x >= 0 &&
                                       x < static_cast<int>(mask[0].size()) && mask[y][x]; }
  int Width() const { return x1 - x0 + 1; }
  int Height() const { return y1 - y0 + 1; }
};
Ink Ink_Of(const seam::Image& image, int x0, int x1, int y0, int y1, wk::Colour colour, int tolerance) {
  Ink ink;
  ink.mask.assign(image.height, std::vector<bool>(image.width, false));
  for (int y = std::max(y0, 0); y <= std::min(y1, image.height - 1); ++y)
    for (int x = std::max(x0, 0); x <= std::min(x1, image.width - 1); ++x)
      if (Pixel_Checks::Distance(image.At(x, y), colour) <= tolerance) {
        ink.mask[y][x] = true;
        ink.x0 = std::min(ink.x0, x), ink.x1 = std::max(ink.x1, x);
        ink.y0 = std::min(ink.y0, y), ink.y1 = std::max(ink.y1, y);
      }
  return ink;
}

// The axis numbers are text in the kit's face: seen from above, the last
// x label (its floor moved off the rod by a depth factor of 1.5) is as deep
// as its glyphs are made (0.12), centred on its anchor, narrowed to 0.05 /
// 0.12 of the face's proportions, and its ink, stretched over the box of a
// reference drawing of the same text in the same face, falls where the
// reference's does.  (The numbers drawn as line segments fail all but the
// depth.)
TEST_F(Model3D_Window, TheAxisNumbersAreTextInTheKitsFaceOfTheirSizeAtTheirAnchors) {
  seam::Image top, reference;
  Model3D_State state;
  Model3D_Text label;
  int window = 0;
  seam::Script_Action([] { Load_Block(); });
  seam::Script_Menu_Command(40022);
  seam::Script_Action([&] {
    window = Model3D().window;
    seam::Resize_Window(window, 1200, 900);
    seam::Click_Tool_Button(window, 40052);  // solid, unlit
  });
  seam::Script_Action([&] {
    seam::Queue_Dialog_Answer({131, {{1308, 1.0}, {1309, 1.0}, {1310, 1.5}}, wk::OK_Button});
    seam::Click_Tool_Button(window, 40062);
  });
  seam::Script_Action([&] { seam::Click_Tool_Button(window, 40047); });
  seam::Script_Fill(123, {1263, 90LL});
  seam::Script_Fill(123, {1265, 0LL});
  seam::Script_Action([&] {
    top = seam::Grab_GL(window);
    state = Model3D();
    label = Build_Model3D_Scene(Grid(), state, Root().X_Axis_Title, List().nperfiles).texts[4];
    // The same text as the window paints it, before it is laid down.
    std::vector<std::uint32_t> cells;
    ASSERT_TRUE(Paint_Model3D_Text(label.text, cells, reference.width, reference.height));
    reference.pixels = cells;
  });
  seam::Script_Button(123, 1257);
  seam::Script_Action([&] { seam::Click_Close_Box(window); });
  Run();
  ASSERT_GT(top.width, 800);
  ASSERT_GE(label.text.size(), 4u);
  EXPECT_FLOAT_EQ(label.anchor[2], 0.625f * 3);
  const auto at = [&](double x, double z) {
    return Pixel_Of(state, x, label.anchor[1], z, top.width, top.height);
  };
  const auto foot = at(label.anchor[0], label.anchor[2]);
  const auto head = at(label.anchor[0], label.anchor[2] - 0.12);
  const auto left = at(label.anchor[0] - 0.4, label.anchor[2]), right = at(label.anchor[0] + 0.4, label.anchor[2]);
  const double depth = foot[1] - head[1];
  ASSERT_GT(depth, 15) << "the view shows the label too small to be compared";
  // Between the rod (at 0.55 W) and the title (at 0.7 W), the label alone.
  const auto rod = at(label.anchor[0], 0.55 * 3 + 0.03), title = at(label.anchor[0], 0.7 * 3 - 0.09);
  const Ink ink = Ink_Of(top, left[0], right[0], rod[1] + 1, title[1] - 1, wk::Black, 96);
  const Ink ref = Ink_Of(reference, 0, reference.width - 1, 0, reference.height - 1, wk::Black, 127);
  ASSERT_GE(ink.x1, 0) << "no label ink";
  ASSERT_GE(ref.x1, 0);
  EXPECT_NEAR(ink.Height(), depth, 0.1 * depth + 1.5);
  EXPECT_NEAR(0.5 * (ink.x0 + ink.x1 + 1), foot[0], 2.0);
  const double width = depth * ref.Width() / ref.Height() * (0.05 / 0.12);
  EXPECT_NEAR(ink.Width(), width, 0.15 * width + 1.5);
  long agree = 0, inked = 0, reference_inked = 0;
  for (int y = ink.y0; y <= ink.y1; ++y)
    for (int x = ink.x0; x <= ink.x1; ++x) {
      const int rx = ref.x0 + static_cast<int>((x - ink.x0 + 0.5) * ref.Width() / ink.Width());
      const int ry = ref.y0 + static_cast<int>((y - ink.y0 + 0.5) * ref.Height() / ink.Height());
      agree += ink.At(x, y) == ref.At(rx, ry);
      inked += ink.At(x, y);
      reference_inked += ref.At(rx, ry);
    }
  const long cells = static_cast<long>(ink.Width()) * ink.Height();
  EXPECT_GT(agree, 0.8 * cells) << agree << " of " << cells;
  EXPECT_NEAR(static_cast<double>(inked), static_cast<double>(reference_inked), 0.3 * reference_inked);
  if (::testing::Test::HasFailure()) seam::Write_Png(top, (Start_Directory / "dravelin_model_labels.png").string());
}

TEST_F(Model3D_Window, WheelDragScaleAndAnimationByScriptedMessages) {
  int window = 0;
  float after_wheel = 0, after_towards = 0, rotation_drag = 0, elevation_drag = 0;
  float scale_after_bad = 0, scale_after_good = 0;
  float rotation_before = 0, rotation_animated = 0, rotation_stopped = 0, rotation_later = 0;
  bool invalid_box = false;
  seam::Script_Action([] { Load_Block(); });
  seam::Script_Menu_Command(40022);
  seam::Script_Action([&] {
    window = Model3D().window;
    for (int k = 0; k < 15; ++k) seam::Send_Mouse(window, Mouse_Action::Wheel_Away, 100, 100, 4);
  });
  seam::Script_Action([&] {
    after_wheel = Model3D().view_distance;
    for (int k = 0; k < 40; ++k) seam::Send_Mouse(window, Mouse_Action::Wheel_Towards, 100, 100, 5);
  });
  seam::Script_Action([&] {
    after_towards = Model3D().view_distance;
    seam::Send_Mouse(window, Mouse_Action::Press, 400, 300);
  });
  // A quarter of the width to the right: 45 degrees less rotation; a
  // quarter of the height down: 45 degrees more elevation.
  seam::Script_Action([&] {
    const int w = wk::Drawing_Width(window), h = wk::Drawing_Height(window);
    seam::Send_Mouse(window, Mouse_Action::Move, 400 + w / 4, 300 + h / 4);
  });
  seam::Script_Action([&] {
    rotation_drag = Model3D().view_rotation;
    elevation_drag = Model3D().view_elevation;
    seam::Send_Mouse(window, Mouse_Action::Release, 400, 300);
  });
  seam::Script_Action([&] {
    seam::Queue_Dialog_Answer({131, {{1308, 0.19}, {1309, 1.0}, {1310, 1.0}}, wk::OK_Button});
    seam::Click_Tool_Button(window, 40062);
  });
  seam::Script_Action([&] {
    scale_after_bad = Model3D().scale_x;
    invalid_box = !seam::Shown_Boxes().empty() &&
                  seam::Shown_Boxes().back().text.find("Invalid value. Try again.") != std::string::npos;
    seam::Queue_Dialog_Answer({131, {{1308, 0.2}, {1309, 5.0}, {1310, 1.0}}, wk::OK_Button});
    seam::Click_Tool_Button(window, 40062);
  });
  seam::Script_Action([&] {
    scale_after_good = Model3D().scale_y;
    rotation_before = Model3D().view_rotation;
    seam::Click_Tool_Button(window, 40040);  // High: 5 degrees a tick
  });
  // The program serves the timer's ticks between these pauses.
  const auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(40)); };
  for (int k = 0; k < 8; ++k) seam::Script_Action(pause);
  seam::Script_Action([&] {
    rotation_animated = Model3D().view_rotation;
    seam::Click_Tool_Button(window, 40059);
  });
  seam::Script_Action([&] { rotation_stopped = Model3D().view_rotation; });
  for (int k = 0; k < 5; ++k) seam::Script_Action(pause);
  seam::Script_Action([&] {
    rotation_later = Model3D().view_rotation;
    seam::Click_Close_Box(window);
  });
  Run();
  EXPECT_EQ(after_wheel, 30.0f);
  EXPECT_EQ(after_towards, 2.0f);
  EXPECT_NEAR(rotation_drag, -45.0f - 45.0f, 1.0f);
  EXPECT_NEAR(elevation_drag, 22.5f + 45.0f, 1.0f);
  EXPECT_TRUE(invalid_box);
  EXPECT_EQ(scale_after_bad, 1.0f);
  EXPECT_EQ(scale_after_good, 5.0f);
  const float turned = rotation_animated - rotation_before;
  EXPECT_NE(turned, 0.0f);
  EXPECT_NEAR(std::fmod(std::abs(turned), 5.0f), 0.0f, 1e-3);
  EXPECT_EQ(rotation_later, rotation_stopped);
}

// The window's own menu: its items in their popups, the two methods that
// stay greyed, and the check mark on the chosen method alone, from the
// opening (Gouraud) through each method the menu offers.
TEST_F(Model3D_Window, TheMenuChecksTheChosenMethodAndKeepsTwoMethodsOff) {
  int window = 0;
  std::vector<std::string> menu;
  std::vector<std::string> tips;
  struct Case {
    int click;
    int method;   // render_method afterwards
    int checked;  // the one method item checked
  };
  const std::vector<Case> cases = {{0, 4, 40054},     {40052, 2, 40052}, {40053, 3, 40053},
                                   {40051, 3, 40053}, {40050, 0, 40050}, {40055, 0, 40050},
                                   {40054, 4, 40054}};
  std::vector<std::vector<int>> marks;
  std::vector<int> methods;
  seam::Script_Action([] { Load_Block(); });
  seam::Script_Menu_Command(40022);
  seam::Script_Action([&] {
    window = Model3D().window;
    menu = seam::Menu_Lines(seam::Window_Menu(window));
    tips = seam::Tool_Button_Tips(window, 1);
  });
  for (const Case& c : cases) {
    seam::Script_Action([&window, c] {
      if (c.click != 0) seam::Click_Tool_Button(window, c.click);
    });
    seam::Script_Action([&] {
      std::vector<int> on;
      for (int m = 40050; m <= 40055; ++m)
        if (wk::Tool_Checked(window, m)) on.push_back(m);
      marks.push_back(on);
      methods.push_back(Model3D().render_method);
    });
  }
  seam::Script_Action([&] { seam::Click_Tool_Button(window, 40041); });
  Run();
  EXPECT_EQ(menu, (std::vector<std::string>{
                      "0 &File", "  40032 Save as...", "  40039 Print...", "  -", "  40036 Empty", "  -",
                      "  40041 Exit 3D OpenGL Model",
                      "0 &Render",
                      "  40050 Wireframe", "  40051 Wireframe / Hidden lines (off)", "  40052 Solid / unlit",
                      "  40053 Lit / Flat shading", "  40054 Lit / Gouraud shading (checked)",
                      "  40055 Lit / Phong shading (off)",
                      "0 &Options",
                      "  40046 Light position", "  40047 View position", "  40062 Scale factor",
                      "  40061 LowPass Filter", "  -", "  40063 Color of model material",
                      "  40048 Color of edge lines",
                      "0 &Animation",
                      "  40040 High", "  40060 Medium", "  40071 Low", "  -", "  40073 Clockwise",
                      "  40074 Anti Clockwise", "  -", "  40059 Stop",
                      "0 &Help",
                      "  40065 Dravelin-2006/Kestrano Web Site", "  40078 Info model", "  -",
                      "  40066 About..."}));
  EXPECT_TRUE(tips.empty()) << ::testing::PrintToString(tips);
  ASSERT_EQ(marks.size(), cases.size());
  for (std::size_t k = 0; k < cases.size(); ++k) {
    EXPECT_EQ(marks[k], std::vector<int>{cases[k].checked}) << "after " << cases[k].click;
    EXPECT_EQ(methods[k], cases[k].method) << "after " << cases[k].click;
  }
}

// The light and view control dialogs: a light elevation of +90 is used as
// it is, the viewer's is kept within 89.9; the previews' read-outs.
TEST_F(Model3D_Window, TheControlDialogsMoveTheLightAndTheViewer) {
  int window = 0;
  float light_elevation = 0, light_y = 0, view_elevation = 0, distance = 0;
  std::string light_readout, status;
  seam::Script_Action([] { Load_Block(); });
  seam::Script_Menu_Command(40022);
  seam::Script_Action([&] {
    window = Model3D().window;
    seam::Click_Tool_Button(window, 40046);
  });
  seam::Script_Fill(130, {1258, 90LL});
  seam::Script_Action([&] {
    light_elevation = Model3D().light_elevation;
    light_y = Model3D().light_y;
    light_readout = wk::Field_Text(130, 1272);
  });
  seam::Script_Button(130, 1257);
  seam::Script_Action([&] { seam::Click_Tool_Button(window, 40047); });
  seam::Script_Fill(123, {1263, 90LL});
  seam::Script_Fill(123, {1262, 7LL});
  seam::Script_Action([&] {
    view_elevation = Model3D().view_elevation;
    distance = Model3D().view_distance;
    status = wk::Window_Status_Text(window, 4);
  });
  seam::Script_Button(123, 1257);
  seam::Script_Action([&] { seam::Click_Close_Box(window); });
  Run();
  EXPECT_EQ(light_elevation, 90.0f);
  EXPECT_NEAR(light_y, 12.0f, 1e-4);
  EXPECT_EQ(light_readout, "12.00");
  EXPECT_FLOAT_EQ(view_elevation, 89.9f);
  EXPECT_EQ(distance, 7.0f);
  EXPECT_EQ(status, " Elevation : 89.90");
}

// The contour map of the committed series as the screen shows it.
TEST_F(Model3D_Window, TheContourMapOnTheScreenIsItsOwnDrawing) {
  seam::Screen_Picture picture;
  std::string mode;
  seam::Script_Action([] {
    std::vector<std::string> paths;
    for (int k = 1; k <= 20; ++k) {
      char name[32];
      std::snprintf(name, sizeof name, "pattern_%02d.xy", k);
      paths.push_back((Dravelin_Runs::Data / "series" / name).string());
    }
    Open_Pattern_List(paths, 9);
    Plot_ReMake();
    Preferences().Contour_Type = 4;
  });
  seam::Script_Menu_Command(40031);
  seam::Script_Action([&] {
    mode = Root().Plot_Mode;
    picture = seam::Grab_Drawing_On_Screen(0);
  });
  Run();
  EXPECT_EQ(mode, "graph2dcontour");
  ASSERT_GT(picture.screen.width, 100);
  EXPECT_EQ(picture.screen.width, picture.own.width);
  EXPECT_EQ(Pixel_Checks::Differing_Classes(picture.screen, picture.own, 1), 0);
  const Plotter_Preferences p;
  EXPECT_GT(Pixel_Checks::Pixels_Of(picture.screen, wk::Colour_Of_Number(p.Contour_Min_Z_Colour), 20), 10000);
  if (::testing::Test::HasFailure()) {
    seam::Write_Png(picture.screen, (Start_Directory / "dravelin_contour_screen.png").string());
    seam::Write_Png(picture.own, (Start_Directory / "dravelin_contour_own.png").string());
  }
}

}  // namespace
