// The graphics part on an ASCII map of a hexagonal cell: read-out and
// status line, layer sums, planes, levels, the 3D and iso-surface drags,
// the cluster, re-entering in a mode, and the exports.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <tuple>

#include "fourier/gharmesk/control_file.h"
#include "fourier/gharmesk/gharmesk_window_internal.h"
#include "fourier/gharmesk/isosurface.h"
#include "fourier/gharmesk/settings_files.h"
#include "fourier/gharmesk/tests/gharmesk_test_support.h"
#include "fourier/gharmesk/tests/gharmesk_window_test.h"
#include "support/pixel_checks.h"

namespace {

using namespace GHarmesk_Tests;
using namespace GHarmesk;
namespace wk = Window_Kit;
namespace seam = Window_Kit::Test_Seam;

class Views_Test : public Window_Test {
 protected:
  std::string map_name;
  void SetUp() override {
    Window_Test::SetUp();
    const auto blocks = GHarmesk_Test::Reference_Blocks();
    std::ofstream out(work() / "hexa.map");
    out << "! map of the tests\nHexagonal test map\nCell 6 6 7 90 90 120\nSpgr P 63\n"
           "Atom C1 C 0.1 0.2 0.0 0.5 1.0\nAtom O1 O 0.4 0.1 0.125 0.5 1.0\nGRID 12 10 8 0 1 0 1 0 1\n"
           "DENSITY_MAP\n";
    const auto& m = blocks.at("map");
    for (std::size_t i = 0; i < m.size(); ++i) out << m[i] << (i % 8 == 7 ? "\n" : " ");
    out << "\n";
    map_name = (work() / "hexa.map").string();
  }
  // The test map with a cell, a group and atoms of its own, and a cluster
  // file beside it; the map's path.
  std::string Map_With_Atoms(const std::string& name, const std::string& header, const std::string& cluster) {
    std::ifstream in(map_name);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    text.replace(text.find("Cell"), text.find("GRID") - text.find("Cell"), header);
    std::ofstream(work() / (name + ".map")) << text;
    std::ofstream(work() / (name + ".enl")) << cluster;
    return (work() / (name + ".map")).string();
  }
  // The iso-surface box of centre (0.5, 0.5, 0.5) and range 3 A on a map,
  // after the steps `before` scripts in the mode; the records as the dialog
  // left them.
  std::pair<Iso_View, Map_View> Iso_Box_Run(const std::string& map, const std::function<void()>& before) {
    seam::Script_Menu_Command(Command::Isosurface);
    before();
    seam::Script_Action([] {
      seam::Queue_Dialog_Answer({Dialog::Iso_Limits,
                                 {{1261, std::string("0.5")}, {1262, std::string("0.5")},
                                  {1263, std::string("0.5")}, {1260, std::string("3.0")}}});
    });
    seam::Script_Menu_Command(Command::Limits);
    std::pair<Iso_View, Map_View> got;
    seam::Script_Action([&] { got = {Session().Iso, Session().View}; });
    seam::Script_Menu_Command(Command::Exit_Graphics);
    Run({map});
    return got;
  }
};

// Pixel of a world point of the last picture.
std::pair<int, int> Pixel_Of(double wx, double wy) {
  const Plot_Frame f = Last_Plot_Frame();
  const double W = wk::Drawing_Width(0), H = wk::Drawing_Height(0);
  const double fx = f.x0 + (wx - f.wx0) / (f.wx1 - f.wx0) * (f.x1 - f.x0);
  const double fy = f.y0 + (wy - f.wy0) / (f.wy1 - f.wy0) * (f.y1 - f.y0);
  return {static_cast<int>(fx * W), static_cast<int>((1 - fy) * H)};
}

TEST_F(Views_Test, ReadOutStatusLinesAndLayerSums) {
  std::vector<std::string> status;
  bool pointer_disables_3d = false;
  seam::Script_Action([&] { status.push_back(wk::Status_Text(1)); });  // layer 1
  seam::Script_Menu_Command(Command::Pointer);
  seam::Script_Action([&] {
    pointer_disables_3d = !wk::Menu_Enabled(Command::Contour_3D);
    // The cell's origin corner: a point of the section.
    // Fractional (0.3, 0.2) of the oblique a-b section, in Cartesian units.
    const auto [x, y] = Pixel_Of(6 * 0.3 - 3 * 0.2, 6 * std::sin(M_PI / 3) * 0.2);
    seam::Send_Mouse(0, seam::Mouse_Action::Move, x, y);
  });
  seam::Script_Action([&] { status.push_back(wk::Status_Text(1)); });
  seam::Script_Action([&] { seam::Send_Mouse(0, seam::Mouse_Action::Move, 2, 2); });
  seam::Script_Action([&] { status.push_back(wk::Status_Text(1)); });
  seam::Script_Menu_Command(Command::Pointer);
  seam::Script_Menu_Command(Command::Perspective);  // b-c section
  seam::Script_Menu_Command(Command::Layer_Up);
  seam::Script_Menu_Command(Command::Layer_Up);
  seam::Script_Action([&] { status.push_back(wk::Status_Text(1)); });
  seam::Script_Menu_Command(Command::Perspective);
  seam::Script_Menu_Command(Command::Perspective);
  seam::Script_Action([] {
    seam::Queue_Dialog_Answer({Dialog::Add_Layers, {{1115, std::string("0.25")}, {1173, std::string("0.5")}}});
  });
  seam::Script_Menu_Command(Command::Add_Layers);
  seam::Script_Action([&] { status.push_back(wk::Status_Text(1)); });
  seam::Script_Action([] {
    seam::Queue_Dialog_Answer({Dialog::Add_Layers, {{1115, std::string("-0.5")}, {1173, std::string("1.8")}}});
  });
  seam::Script_Menu_Command(Command::Add_Layers);
  seam::Script_Menu_Command(Command::Exit_Graphics);
  Run({map_name});
  ASSERT_EQ(status.size(), 5u);
  EXPECT_EQ(status[0], " Layer Z:   1/  9           Z:  0.0000");
  EXPECT_TRUE(pointer_disables_3d);
  float x = 0, y = 0, z = 0, rho = 0;
  ASSERT_EQ(std::sscanf(status[1].c_str(), "X: %f Y: %f Z: %f Density: %f", &x, &y, &z, &rho), 4) << status[1];
  EXPECT_NEAR(x, 0.3f, 0.01f);  // within a pixel
  EXPECT_NEAR(y, 0.2f, 0.01f);
  EXPECT_EQ(z, 0.0f);
  EXPECT_EQ(status[2], status[0]);
  EXPECT_EQ(status[3], " Layer X:   3/ 13           X:  0.1667");
  EXPECT_EQ(status[4], " Add Layers Z            0.2500 <-> 0.5000");
  ASSERT_EQ(seam::Shown_Boxes().size(), 1u);
  EXPECT_NE(seam::Shown_Boxes()[0].text.find("Interval exceedes 2 units"), std::string::npos);
  EXPECT_EQ(Session().View.Section_Kind, 1);
}

TEST_F(Views_Test, PlanesThroughThreePoints) {
  std::string plane_status;
  auto plane = [](const char* p1, const char* p2, const char* p3) {
    seam::Queue_Dialog_Answer({Dialog::Plane,
                               {{1095, std::string(p1)}, {1096, std::string(p2)}, {1097, std::string(p3)},
                                {1059, std::string("4")}}});
  };
  seam::Script_Action([&] { plane("0 0 0.5", "1 0 0.5", "0 1 0.5"); });
  seam::Script_Menu_Command(Command::Plane);
  seam::Script_Action([&] { plane("0 0 0", "1 1 1", "0.5 0.5 0.5"); });
  seam::Script_Menu_Command(Command::Plane);
  seam::Script_Action([&] { plane("0 0.5 0", "1 0.5 0", "0 0.5 1"); });  // an a-c plane
  seam::Script_Menu_Command(Command::Plane);
  seam::Script_Action([&] { plane_status = wk::Status_Text(1); });
  // The points shown again: each number as F12.4 writes it, the three
  // joined by three blanks, and the line's leading blanks dropped.
  std::vector<std::string> shown;
  seam::Script_Action([&] {
    seam::Queue_Dialog_Answer({.dialog = Dialog::Plane,
                               .button = wk::Cancel_Button,
                               .look = [&] {
                                 for (int f = 1095; f <= 1097; ++f) shown.push_back(wk::Field_Text(Dialog::Plane, f));
                               }});
  });
  seam::Script_Menu_Command(Command::Plane);
  seam::Script_Action([&] { plane("-12.5 0.5 0", "1 0.5 0", "0 0.5 1"); });
  seam::Script_Menu_Command(Command::Plane);
  seam::Script_Menu_Command(Command::Exit_Graphics);
  Run({map_name});
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0], "0.0000         0.5000         0.0000");
  EXPECT_EQ(shown[2], "0.0000         0.5000         1.0000");
  EXPECT_EQ(Session().View.Plane_Point_Text[0], "-12.5000         0.5000         0.0000");
  const auto& boxes = seam::Shown_Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "For these points you don't need define a plane");
  EXPECT_EQ(boxes[1].text, "The points aren't defining a plane");
  const Map_View& v = Session().View;
  EXPECT_TRUE(v.Plane_Mode);
  EXPECT_NEAR(v.View_Angle_Y, 90.0f, 1e-3f);
  EXPECT_NEAR(v.View_Angle_Z, 270.0f, 1e-3f);  // normal along -y
  EXPECT_NEAR(v.Plane_Umax - v.Plane_Umin, 8.0f, 1e-4f);
  // The plane Y = 0.5 b sin(gamma): normal a x c = (0, -42, 0), constant
  // 42 x 2.598076.
  EXPECT_EQ(plane_status, "Plane      0.000X   -42.000Y+      0.000Z+      109.119 = 0") << plane_status;
  EXPECT_EQ(v.Plane_Point_Text[2], "0.0000         0.5000         1.0000");
}

// Each piece of the plane equation follows the last non-blank character of
// the text so far; the numbers keep their field widths.
TEST_F(Views_Test, PlaneEquationKeepsFieldWidths) {
  const std::vector<std::tuple<Vec3, std::string>> cases = {
      {{1.0f, -2.0f, 0.5f}, "Plane      1.000X    -2.000Y+      0.500Z      -0.250 = 0"},
      {{-1.0f, 2.0f, -0.5f}, "Plane     -1.000X+      2.000Y    -0.500Z+        0.250 = 0"},
  };
  std::vector<std::string> got;
  std::string tiny, negative_zero;
  seam::Script_Action([&] {
    Map_View v = Session().View;
    v.Plane_Mode = true;
    v.Plane_Umin = 1, v.Plane_Umax = 3, v.Plane_Vmin = 2, v.Plane_Vmax = 4, v.Plane_Shift = 0.5f;
    for (const auto& [n, text] : cases) {
      v.Plane_Normal = n;
      got.push_back(Plane_Status_Text(v));
    }
    v.Plane_Normal = {1.0f, -1e-7f, 0.5f};
    tiny = Plane_Status_Text(v);
    v.Plane_Normal = {1.0f, -0.0f, 0.5f};
    negative_zero = Plane_Status_Text(v);
  });
  seam::Script_Menu_Command(Command::Exit_Graphics);
  Run({map_name});
  ASSERT_EQ(got.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(got[i], std::get<1>(cases[i]));
  // A small negative component is written negative, in its own field.
  EXPECT_EQ(tiny.rfind("Plane      1.000X    -0.000Y+      0.500Z", 0), 0u) << tiny;
  // A zero of negative sign is written as a zero.
  EXPECT_EQ(negative_zero.rfind("Plane      1.000X+      0.000Y+      0.500Z", 0), 0u) << negative_zero;
}

// Foreground pixels of a picture in a box of pixels.
long Ink_In(const seam::Image& im, int x0, int y0, int x1, int y1) {
  long n = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) n += Pixel_Checks::Distance(im.At(x, y), wk::Palette_Colour(120)) <= 60;
  return n;
}

// The cell face of an oblique section: its four edges, the ticks below the
// first edge and left of the second, the limits beside their corners and the
// two axis titles, all of them in the picture.
TEST_F(Views_Test, TheObliqueFrameShowsEdgesTicksLimitsAndTitles) {
  struct Case {
    const char* cell;
    int kind;
  };
  const std::vector<Case> cases = {{"Cell 6 6 7 90 90 120", 1}, {"Cell 5 6 7 90 110 90", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    {
      std::ifstream in(map_name);
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      text.replace(text.find("Cell 6 6 7 90 90 120"), 20, c.cell);
      std::ofstream(work() / "face.map") << text;
    }
    seam::Image im;
    std::array<std::pair<int, int>, 4> corner{};
    seam::Script_Menu_Command(Command::Plot);
    seam::Script_Action([&] {
      Map_View& v = Session().View;
      v.Section_Kind = c.kind;
      v.Draw_Mode = 1;
      Draw_Map();
      im = seam::Grab_Drawing(0);
      for (int k = 0; k < 4; ++k) corner[static_cast<std::size_t>(k)] = Pixel_Of(v.Outline[k][0], v.Outline[k][1]);
    });
    seam::Script_Menu_Command(Command::Exit_Graphics);
    Run({(work() / "face.map").string()});
    auto at = [&](int a, int b, double t) {
      return std::pair<int, int>{static_cast<int>(std::lround(corner[a].first + t * (corner[b].first - corner[a].first))),
                                 static_cast<int>(std::lround(corner[a].second + t * (corner[b].second - corner[a].second)))};
    };
    // The four edges.
    for (auto [a, b] : {std::pair{0, 1}, std::pair{1, 2}, std::pair{2, 3}, std::pair{3, 0}})
      for (double t : {0.25, 0.5, 0.75}) {
        const auto [x, y] = at(a, b, t);
        EXPECT_GT(Ink_In(im, x - 1, y - 1, x + 1, y + 1), 0) << "edge c" << a + 1 << "-c" << b + 1 << " at " << t;
      }
    // Ticks: 4 pixels down from the first edge, 4 pixels left of the second
    // (between two ticks the strip is empty).
    for (int i = 0; i <= 10; ++i) {
      const auto [x, y] = at(0, 3, i / 10.0);
      EXPECT_GT(Ink_In(im, x - 1, y + 2, x + 1, y + 4), 0) << "tick " << i << " below the first edge";
      const auto [u, w] = at(0, 1, i / 10.0);
      EXPECT_GT(Ink_In(im, u - 4, w - 1, u - 2, w + 1), 0) << "tick " << i << " left of the second edge";
    }
    {
      const auto [x, y] = at(0, 3, 0.05);
      EXPECT_EQ(Ink_In(im, x - 1, y + 2, x + 1, y + 4), 0) << "between ticks";
      const auto [u, w] = at(0, 3, 0.2);
      EXPECT_EQ(Ink_In(im, u - 1, w + 6, u + 1, w + 10), 0) << "a tick is 4 pixels";
      const auto [p, q] = at(0, 1, 0.2);
      EXPECT_EQ(Ink_In(im, p - 10, q - 1, p - 6, q + 1), 0) << "a tick is 4 pixels";
    }
    // The limits 15 pixels below c1 and c4 and left of c1 and c2, and the
    // titles under the middle of the first edge and left of the second.
    for (int k : {0, 3}) {
      const auto [x, y] = corner[static_cast<std::size_t>(k)];
      EXPECT_GT(Ink_In(im, x - 12, y + 15, x + 12, y + 28), 0) << "limit under c" << k + 1;
    }
    for (int k : {0, 1}) {
      const auto [x, y] = corner[static_cast<std::size_t>(k)];
      EXPECT_GT(Ink_In(im, x - 45, y - 6, x - 15, y + 6), 0) << "limit left of c" << k + 1;
    }
    {
      const auto [x, y] = at(0, 3, 0.5);
      EXPECT_GT(Ink_In(im, x - 15, y + 15, x + 15, y + 45), 0) << "horizontal title";
      const auto [u, w] = at(0, 1, 0.5);
      EXPECT_GT(Ink_In(im, u - 50, w - 8, u - 12, w + 8), 0) << "vertical title";
    }
  }
}

TEST_F(Views_Test, LevelsInSigmaAndTheirReset) {
  float sigma = 0;
  seam::Script_Action([&] {
    sigma = Session().Map.Rho_Sigma;
    seam::Queue_Dialog_Answer({Dialog::Levels,
                               {{1179, 2LL}, {1088, 10LL}, {1089, std::string("1")}, {1090, std::string("3")}}});
  });
  seam::Script_Menu_Command(Command::Levels);
  Map_View after{}, reopened{};
  seam::Script_Action([&] {
    after = Session().View;
    seam::Queue_Dialog_Answer({Dialog::Levels, {}});  // OK on what it shows
  });
  seam::Script_Menu_Command(Command::Levels);
  seam::Script_Action([&] { reopened = Session().View; });
  seam::Script_Menu_Command(Command::Reset_View);
  seam::Script_Menu_Command(Command::Exit_Graphics);
  Run({map_name});
  EXPECT_EQ(after.N_Levels, 10);
  EXPECT_TRUE(after.Levels_In_Sigma);
  EXPECT_NEAR(after.User_Low_Sigma, sigma, 1e-5f);
  EXPECT_NEAR(after.User_High_Sigma, 3 * sigma, 1e-5f);
  // Levels lie between the limits, never on them.
  EXPECT_NEAR(after.Level[0], sigma + 2 * sigma / 11, 1e-5f);
  // Shown in sigma units and taken back once: the limits stay.
  EXPECT_NEAR(reopened.User_Low_Sigma, after.User_Low_Sigma, 1e-5f);
  EXPECT_NEAR(reopened.User_High_Sigma, after.User_High_Sigma, 1e-5f);
  EXPECT_FALSE(Session().View.User_Limits);
}

// The line styles: OK takes the level on screen and the dialog stays for
// the next one; Finish takes the last and closes; Cancel closes without
// the level on screen but keeps those taken before it.
TEST_F(Views_Test, LineStylesAreTakenLevelByLevelUntilFinish) {
  auto style = [](int level, int width, int type, int button) {
    seam::Queue_Dialog_Answer(
        {.dialog = 117, .entries = {{1246, static_cast<long long>(level)},
                     {1245, static_cast<long long>(width)},
                     {1247, static_cast<long long>(type)}}, .button = button});
  };
  Map_View before{};
  seam::Script_Action([&] {
    before = Session().View;
    seam::Queue_Dialog_Answer({.dialog = Dialog::Levels, .button = 1244});
    style(3, 4, 3, wk::OK_Button);
    style(7, 2, 2, 1254);
    seam::Queue_Dialog_Answer({.dialog = Dialog::Levels, .button = 1244});
    style(5, 3, 4, wk::OK_Button);
    style(6, 5, 2, wk::Cancel_Button);
    seam::Queue_Dialog_Answer({.dialog = Dialog::Levels});
  });
  seam::Script_Menu_Command(Command::Levels);
  seam::Script_Action([] { seam::Queue_Box_Answer(wk::Pressed_No); });  // save the settings?
  seam::Script_Menu_Command(Command::Exit_Graphics);
  Run({map_name});
  const auto& st = Session().View.Level_Style;
  struct Expected {
    int level, width, type;
  };
  for (const Expected& e : {Expected{3, 4, 3}, Expected{7, 2, 2}, Expected{5, 3, 4}}) {
    EXPECT_EQ(st[static_cast<std::size_t>(e.level - 1)].Line_Width, e.width) << e.level;
    EXPECT_EQ(st[static_cast<std::size_t>(e.level - 1)].Line_Type, e.type) << e.level;
  }
  for (int level : {1, 2, 4, 6, 8, 20}) {
    EXPECT_EQ(st[static_cast<std::size_t>(level - 1)].Line_Width,
              before.Level_Style[static_cast<std::size_t>(level - 1)].Line_Width) << level;
    EXPECT_EQ(st[static_cast<std::size_t>(level - 1)].Line_Type,
              before.Level_Style[static_cast<std::size_t>(level - 1)].Line_Type) << level;
  }
  EXPECT_TRUE(Session().State.Settings_Changed);
  EXPECT_EQ(seam::Unanswered_Count(), 0);
}

// A number outside its field's range, or a text that is no number, shows
// the dialog again and no box: the limits refilled with what was read
// before the bad field (the rest as they were), the other dialogs with
// what was typed.  What the second showing gives is taken.
TEST_F(Views_Test, BadFieldsShowTheDialogAgainWithoutABox) {
  std::vector<std::string> limits_shown, sum_shown, plane_shown;
  auto fields = [](int dialog, std::initializer_list<int> ids, std::vector<std::string>& out) {
    for (int id : ids) out.push_back(wk::Field_Text(dialog, id));
  };
  std::array<float, 6> lim{};
  Map_View after_sum{}, after_plane{};
  seam::Script_Action([&] {
    seam::Queue_Dialog_Answer(
        {.dialog = Dialog::Limits,
         .entries = {{1071, std::string("0.25")}, {1074, std::string("0.75")}, {1072, std::string("0.5")},
                     {1076, std::string("12")}}});
    seam::Queue_Dialog_Answer({.dialog = Dialog::Limits,
                               .entries = {{1075, std::string("abc")}},
                               .look = [&] { fields(Dialog::Limits, {1071, 1074, 1072, 1075, 1073, 1076}, limits_shown); }});
    seam::Queue_Dialog_Answer({.dialog = Dialog::Limits,
                               .entries = {{1075, std::string("1")}, {1076, std::string("0.5")}}});
  });
  seam::Script_Menu_Command(Command::Limits);
  seam::Script_Action([&] {
    lim = Session().Map.Map_Lim;
    seam::Queue_Dialog_Answer({Dialog::Add_Layers, {{1115, std::string("-1.5")}, {1173, std::string("0.5")}}});
    seam::Queue_Dialog_Answer({.dialog = Dialog::Add_Layers,
                               .entries = {{1115, std::string("0.2")}, {1173, std::string("0.6")}},
                               .look = [&] { fields(Dialog::Add_Layers, {1115, 1173}, sum_shown); }});
  });
  seam::Script_Menu_Command(Command::Add_Layers);
  seam::Script_Action([&] {
    after_sum = Session().View;
    seam::Queue_Dialog_Answer({Dialog::Plane,
                               {{1095, std::string("0 0 0")}, {1096, std::string("1 0 0")},
                                {1097, std::string("0 1 1")}, {1059, std::string("-1")}}});
    seam::Queue_Dialog_Answer({.dialog = Dialog::Plane,
                               .button = wk::Cancel_Button,
                               .look = [&] { fields(Dialog::Plane, {1059}, plane_shown); }});
  });
  seam::Script_Menu_Command(Command::Plane);
  std::vector<std::string> levels_shown;
  seam::Script_Action([&] {
    after_plane = Session().View;
    seam::Queue_Dialog_Answer({Dialog::Levels, {{1089, std::string("abc")}, {1090, std::string("3")}}});
    seam::Queue_Dialog_Answer({.dialog = Dialog::Levels,
                               .entries = {{1089, std::string("1")}},
                               .look = [&] { fields(Dialog::Levels, {1089, 1090}, levels_shown); }});
  });
  seam::Script_Menu_Command(Command::Levels);
  seam::Script_Menu_Command(Command::Exit_Graphics);
  Run({map_name});
  EXPECT_EQ(limits_shown, (std::vector<std::string>{"0.250", "0.750", "0.500", "1.000", "0.000", "1.000"}));
  EXPECT_EQ(lim, (std::array<float, 6>{0.25f, 0.75f, 0.5f, 1.0f, 0.0f, 0.5f}));
  EXPECT_EQ(sum_shown, (std::vector<std::string>{"-1.5", "0.5"}));
  EXPECT_TRUE(after_sum.Sum_Active);
  EXPECT_FLOAT_EQ(after_sum.Sum_Range_Low[0], 0.2f);
  EXPECT_FLOAT_EQ(after_sum.Sum_Range_High[0], 0.6f);
  EXPECT_EQ(plane_shown, (std::vector<std::string>{"-1"}));
  EXPECT_FALSE(after_plane.Plane_Mode);
  EXPECT_EQ(levels_shown, (std::vector<std::string>{"abc", "3"}));
  EXPECT_FLOAT_EQ(Session().View.User_Low, 1.0f);
  EXPECT_FLOAT_EQ(Session().View.User_High, 3.0f);
  EXPECT_TRUE(seam::Shown_Boxes().empty()) << seam::Shown_Boxes().front().text;
  EXPECT_EQ(seam::Unanswered_Count(), 0);
}

// A layer sum that cannot be summed keeps the two values as typed, the
// sum on, and the ranges of the sum before it.
TEST(Layer_Sum_Ranges, AFailedSumKeepsTheTypedValuesAndThePreviousRanges) {
  Map_View& v = Session().View;
  std::string message;
  ASSERT_TRUE(Normalise_Sum_Range(0.8f, 1.3f, message));
  for (auto [a, b, text] : {std::tuple{-0.9f, 1.5f, "Interval exceedes 2 units"},
                            std::tuple{-0.2f, 1.5f, "Upper conditions exceedes the unit"}}) {
    message.clear();
    EXPECT_FALSE(Normalise_Sum_Range(a, b, message));
    EXPECT_EQ(message, text);
    EXPECT_FLOAT_EQ(v.Sum_From, a);
    EXPECT_FLOAT_EQ(v.Sum_To, b);
    EXPECT_EQ(v.Sum_Range_Count, 2);
    EXPECT_FLOAT_EQ(v.Sum_Range_Low[0], 0.8f);
    EXPECT_FLOAT_EQ(v.Sum_Range_High[0], 1.0f);
    EXPECT_FLOAT_EQ(v.Sum_Range_Low[1], 0.0f);
    EXPECT_NEAR(v.Sum_Range_High[1], 0.3f, 1e-6f);
  }
}

// The user set's boxes: the box of level 4 opens the colour chooser, and
// the colour chosen becomes that level's colour (palette 200) and the
// user set kept in the settings; a box pressed under a fixed set does
// nothing.
TEST_F(Views_Test, EachBoxOfTheUserSetChoosesItsLevelsColour) {
  const wk::Colour chosen{10, 200, 30};
  seam::Script_Action([&] {
    seam::Queue_Dialog_Answer({.dialog = Dialog::Levels, .button = 1243});
    seam::Queue_Dialog_Answer({.dialog = 112, .entries = {{1198, 1LL}}, .button = 1226});
    seam::Queue_Dialog_Answer({.dialog = 112, .entries = {{1198, 3LL}}, .button = 1225});
    seam::Queue_Dialog_Answer({.dialog = 112});
    seam::Queue_Dialog_Answer({.dialog = Dialog::Levels});
    seam::Queue_Colour_Answer(chosen);
  });
  seam::Script_Menu_Command(Command::Levels);
  Map_View after{};
  wk::Colour palette{};
  long level_pixels = 0;
  seam::Script_Action([&] {
    after = Session().View;
    palette = wk::Palette_Colour(200);
    level_pixels = Pixel_Checks::Pixels_Of(seam::Grab_Drawing(0), chosen, 10);
  });
  seam::Script_Action([] { seam::Queue_Box_Answer(wk::Pressed_No); });  // save the settings?
  seam::Script_Menu_Command(Command::Exit_Graphics);
  Run({map_name});
  ASSERT_EQ(seam::Shown_Colour_Choosers().size(), 1u);
  EXPECT_EQ(seam::Shown_Colour_Choosers()[0].title, "Colour of level 4");
  EXPECT_EQ(after.Colour_Set, 3);
  EXPECT_TRUE(after.User_Colours_Set);
  EXPECT_EQ(after.User_Colours[3], (RGB{10, 200, 30}));
  EXPECT_EQ(after.User_Colours[4], Level_Colour_Set_1()[4]);  // untouched levels keep set 1
  EXPECT_EQ(palette, chosen);
  EXPECT_GT(level_pixels, 20);
  EXPECT_TRUE(Session().State.Settings_Changed);
}

TEST_F(Views_Test, DragsTurnTheSurfaceAndTheIsoSurface) {
  Map_View before{}, after{};
  float zoom = 0;
  float first = 0;
  seam::Script_Menu_Command(Command::Contour_3D);
  seam::Script_Action([&] {
    before = Session().View;
    seam::Send_Mouse(0, seam::Mouse_Action::Press, 100, 100);
    for (int i = 1; i <= 4; ++i) seam::Send_Mouse(0, seam::Mouse_Action::Move, 100 + 5 * i, 100);
    seam::Send_Mouse(0, seam::Mouse_Action::Release, 120, 100);
  });
  seam::Script_Action([&] { after = Session().View; });
  seam::Script_Menu_Command(Command::Isosurface);
  seam::Script_Action([&] {
    first = Session().Iso.Iso_Vertices.at(0)[0];
    seam::Send_Mouse(0, seam::Mouse_Action::Press, 100, 200, wk::Right_Button);
    seam::Send_Mouse(0, seam::Mouse_Action::Move, 100, 190, wk::Right_Button);  // upwards
    seam::Send_Mouse(0, seam::Mouse_Action::Move, 100, 180, wk::Right_Button);
    seam::Send_Mouse(0, seam::Mouse_Action::Release, 100, 180, wk::Right_Button);
  });
  seam::Script_Action([&] { zoom = Session().Iso.Iso_Vertices.at(0)[0] / first; });
  seam::Script_Menu_Command(Command::Exit_Graphics);
  Run({map_name});
  EXPECT_FLOAT_EQ(after.View_Azimuth, before.View_Azimuth + 4);
  EXPECT_FLOAT_EQ(after.View_Elevation, before.View_Elevation - 4 * 0.75f);
  EXPECT_NEAR(zoom, 1.05f * 1.05f, 1e-5f);
}

// Groups of codes 5 and 6: their triangles, then a line to the group's last
// vertex, here across the whole picture (along y = 0 and x = 0).
TEST_F(Views_Test, IsoSurfaceGroupsWithALineToTheirLastVertexAreDrawn) {
  seam::Image picture;
  seam::Script_Menu_Command(Command::Isosurface);
  seam::Script_Action([&] {
    GHarmesk_Session& s = Session();
    s.View.Iso_Frame_Fixed = false;
    s.View.Plot_Xmin = s.View.Plot_Ymin = -10;
    s.View.Plot_Xmax = s.View.Plot_Ymax = 10;
    s.Iso.Iso_Vertices = {{-9, 0, 0, 5}, {-8.5f, 0.5f, 0, 5}, {-9, 0.5f, 0, 5}, {9, 0, 0, 5},
                          {-9, -9, 1, 6}, {-8.5f, -9, 1, 6}, {-9, -8.5f, 1, 6},
                          {0, -9, 1, 6},  {0.5f, -9, 1, 6},  {0.5f, -8.5f, 1, 6}, {0, 9, 1, 6}};
    s.Iso.Iso_Vertex_Count = static_cast<int>(s.Iso.Iso_Vertices.size());
    Draw_Isosurface();
    picture = seam::Grab_Drawing(0);
  });
  seam::Script_Menu_Command(Command::Exit_Graphics);
  Run({map_name});
  ASSERT_GT(picture.width, 100);
  const auto background = picture.At(2, 2);
  // Some pixel within two of (x, y) is drawn.
  const auto inked = [&](int x, int y) {
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx)
        if (picture.At(x + dx, y + dy) != background) return true;
    return false;
  };
  const int w = picture.width, h = picture.height;
  EXPECT_TRUE(inked(w / 4, h / 2)) << "the line of the group of code 5";
  EXPECT_TRUE(inked(3 * w / 4, h / 2)) << "the line of the group of code 5";
  EXPECT_TRUE(inked(w / 2, h / 4)) << "the line of the group of code 6";
  EXPECT_TRUE(inked(w / 2, 3 * h / 4)) << "the line of the group of code 6";
  EXPECT_FALSE(inked(w / 4, h / 4));
}

TEST_F(Views_Test, IsoSurfaceWithClusterBoxLevelAndReset) {
  std::ofstream(work() / "hexa.enl") << "! cluster\n1 1 1 2\n2 2 1 1\n3 1 0\n";
  std::array<float, 6> box{};
  int count_level = 0, count_reset = 0;
  bool plane_disabled = false;
  std::vector<std::string> box_captions;
  std::array<Vec3, 3> axes_after_reset{};
  seam::Script_Menu_Command(Command::Isosurface);
  seam::Script_Action([&] {
    plane_disabled = !wk::Menu_Enabled(Command::Plane);
    seam::Queue_Dialog_Answer({.dialog = Dialog::Iso_Limits,
                               .entries = {{1261, std::string("0.5")}, {1262, std::string("0.5")},
                                           {1263, std::string("0.5")}, {1260, std::string("3")}},
                               .look = [&] { box_captions = seam::Laid_Out_Captions(Dialog::Iso_Limits); }});
  });
  seam::Script_Menu_Command(Command::Limits);
  seam::Script_Action([&] {
    box = Session().Iso.Iso_Box;
    seam::Queue_Dialog_Answer({Dialog::Iso_Level, {{1256, std::string("0.5")}}});
  });
  seam::Script_Menu_Command(Command::Levels);
  seam::Script_Action([&] {
    count_level = Session().Iso.Iso_Vertex_Count;
    Turn_Iso_View(Session(), 1, 30.0f);
  });
  seam::Script_Menu_Command(Command::Reset_View);
  seam::Script_Action([&] {
    count_reset = Session().Iso.Iso_Vertex_Count;
    axes_after_reset = Session().Iso.Iso_Axes;
  });
  seam::Script_Menu_Command(Command::Exit_Graphics);
  Run({map_name});
  // One warning: atom 3 of the cluster is not in the list.
  ASSERT_EQ(seam::Shown_Boxes().size(), 1u);
  EXPECT_NE(seam::Shown_Boxes()[0].text.find("hexa.enl, line 4: atom 3"), std::string::npos);
  EXPECT_TRUE(plane_disabled);
  EXPECT_NE(std::find(box_captions.begin(), box_captions.end(), "Range (\u00c5)"), box_captions.end());
  EXPECT_TRUE(Session().View.Iso_Frame_Fixed);
  // With the cluster the box is its extent: C1 (0.1, 0.2, 0) and O1 by
  // x - y, x, z + 1/2: (0.3, 0.4, 0.625).
  const std::array<float, 6> cluster_box{0.1f, 0.3f, 0.2f, 0.4f, 0.0f, 0.625f};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(box[k], cluster_box[k], 1e-5f) << k;
  EXPECT_GT(count_level, 0);
  EXPECT_GT(count_reset, 0);
  EXPECT_EQ(axes_after_reset[0], (Vec3{1, 0, 0}));
}

// The box dialog with a cluster: the cluster, unturned, is measured from
// the box centre, the box becomes the cluster's fractional extent and the
// window the cluster's own.  Cell 5 x 6 x 7, cluster C1 (0.1, 0.2, 0.3),
// O1 (0.3, 0.1, 0.25) and C1 by x + 1/2, 1/2 - y, -z: (0.6, 0.3, -0.3), in
// angstrom (0.5, 1.2, 2.1), (1.5, 0.6, 1.75), (3.0, 1.8, -2.1); the centre
// (0.5, 0.5, 0.5) is (2.5, 3, 3.5).
TEST_F(Views_Test, TheIsoBoxWithAClusterTakesTheClustersExtent) {
  const std::string map = Map_With_Atoms("ortho",
                                         "Cell 5 6 7 90 90 90\nSpgr P 21 21 21\nAtom C1 C 0.1 0.2 0.3 0.5 1.0\n"
                                         "Atom O1 O 0.3 0.1 0.25 0.5 1.0\n",
                                         "! cluster\n1 1 2 2 3\n2 1 1 1\n1 2 0\n");
  const auto [iso, v] = Iso_Box_Run(map, [] {
    seam::Script_Action([] { Turn_Iso_View(Session(), 1, 30.0f); });
  });
  ASSERT_TRUE(v.Iso_Frame_Fixed);
  ASSERT_EQ(iso.Cluster_Cart.size(), 3u);
  const std::array<float, 6> box{0.1f, 0.6f, 0.1f, 0.3f, -0.3f, 0.3f};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(iso.Iso_Box[k], box[k], 1e-5f) << k;
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(iso.Iso_Centre[k], (Vec3{2.5f, 3.0f, 3.5f})[k], 1e-5f) << k;
  const std::array<Vec3, 3> cart{{{-2.0f, -1.8f, -1.4f}, {-1.0f, -2.4f, -1.75f}, {0.5f, -1.2f, -5.6f}}};
  for (int e = 0; e < 3; ++e)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(iso.Cluster_Cart[e][k], cart[e][k], 1e-4f) << e << " " << k;
  EXPECT_NEAR(v.Plot_Xmin, -2.0f, 1e-4f);
  EXPECT_NEAR(v.Plot_Xmax, 0.5f, 1e-4f);
  EXPECT_NEAR(v.Plot_Ymin, -2.4f, 1e-4f);
  EXPECT_NEAR(v.Plot_Ymax, -1.2f, 1e-4f);
  // The surface in register with the cluster: every vertex, measured from
  // the same centre, lies in the box (0.5..3 x 0.6..1.8 x -2.1..2.1 A).
  ASSERT_GT(iso.Iso_Vertex_Count, 0);
  for (int i = 0; i < iso.Iso_Vertex_Count; ++i) {
    const auto& p = iso.Iso_Vertices[static_cast<std::size_t>(i)];
    ASSERT_TRUE(p[0] + 2.5f > 0.5f - 1e-3f && p[0] + 2.5f < 3.0f + 1e-3f && p[1] + 3.0f > 0.6f - 1e-3f &&
                p[1] + 3.0f < 1.8f + 1e-3f && p[2] + 3.5f > -2.1f - 1e-3f && p[2] + 3.5f < 2.1f + 1e-3f)
        << "vertex " << i << " at " << p[0] << " " << p[1] << " " << p[2];
  }
}

// A cluster whose atoms share one y: the window still takes the cluster's
// extent (of zero height), so the atoms are drawn where the box puts them.
TEST_F(Views_Test, TheIsoWindowOfAFlatClusterIsTheClustersExtent) {
  const std::string map = Map_With_Atoms("flat",
                                         "Cell 5 6 7 90 90 90\nSpgr P 21 21 21\nAtom C1 C 0.1 0.2 0.3 0.5 1.0\n"
                                         "Atom O1 O 0.3 0.1 0.25 0.5 1.0\nAtom N1 N 0.6 0.2 0.1 0.5 1.0\n",
                                         "! two atoms with the same y\n1 1 1 2\n3 1 1 1\n");
  const auto [iso, v] = Iso_Box_Run(map, [] {});
  ASSERT_TRUE(v.Iso_Frame_Fixed);
  ASSERT_EQ(iso.Cluster_Cart.size(), 2u);
  const float y = iso.Cluster_Cart[0][1];
  EXPECT_NEAR(iso.Cluster_Cart[1][1], y, 1e-4f);
  EXPECT_NEAR(v.Plot_Ymin, y, 1e-4f);
  EXPECT_NEAR(v.Plot_Ymax, y, 1e-4f);
  EXPECT_NEAR(v.Plot_Xmin, std::min(iso.Cluster_Cart[0][0], iso.Cluster_Cart[1][0]), 1e-4f);
  EXPECT_NEAR(v.Plot_Xmax, std::max(iso.Cluster_Cart[0][0], iso.Cluster_Cart[1][0]), 1e-4f);
}

// Without a cluster the box is the centre -/+ half the range along each
// axis, and the window is the surface's own extent without margin.
TEST_F(Views_Test, TheIsoBoxWithoutAClusterIsTheRangeAboutTheCentre) {
  const auto [iso, v] = Iso_Box_Run(map_name, [] {
    seam::Script_Action([] { seam::Queue_Dialog_Answer({Dialog::Iso_Level, {{1256, std::string("0.5")}}}); });
    seam::Script_Menu_Command(Command::Levels);
  });
  ASSERT_FALSE(v.Iso_Frame_Fixed);
  EXPECT_TRUE(v.Iso_Box_Active);
  const std::array<float, 6> box{0.25f, 0.75f, 0.25f, 0.75f, 0.5f - 1.5f / 7, 0.5f + 1.5f / 7};  // 1.5 A over 6, 6, 7 A
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(iso.Iso_Box[k], box[k], 1e-5f) << k;
  ASSERT_GT(iso.Iso_Vertex_Count, 0);
  float xmin = 1e30f, xmax = -1e30f, ymin = 1e30f, ymax = -1e30f;
  for (int i = 0; i < iso.Iso_Vertex_Count; ++i) {
    const auto& p = iso.Iso_Vertices[static_cast<std::size_t>(i)];
    xmin = std::min(xmin, p[0]), xmax = std::max(xmax, p[0]), ymin = std::min(ymin, p[1]), ymax = std::max(ymax, p[1]);
  }
  EXPECT_EQ(v.Plot_Xmin, xmin);
  EXPECT_EQ(v.Plot_Xmax, xmax);
  EXPECT_EQ(v.Plot_Ymin, ymin);
  EXPECT_EQ(v.Plot_Ymax, ymax);
}

TEST_F(Views_Test, ReenteringInThreeDAppliesItsRules) {
  bool pointer_enabled = true;
  seam::Script_Menu_Command(Command::Contour_3D);
  seam::Script_Menu_Command(Command::Exit_Graphics);
  seam::Script_Menu_Command(Command::Plot);
  seam::Script_Action([&] { pointer_enabled = wk::Menu_Enabled(Command::Pointer); });
  seam::Script_Menu_Command(Command::Exit_Graphics);
  Run({map_name});
  EXPECT_FALSE(pointer_enabled);
  EXPECT_TRUE(wk::Message_Enabled(wk::Message_Kind::Mouse_Move));
}

// The metafile and PostScript exports and the section's text, each named
// from the proposal with its own extension; the print fitted to the page.
TEST_F(Views_Test, ExportsWmfPsAndTheSectionText) {
  seam::Script_Action([&] { seam::Queue_File_Answer({(work() / "pic").string()}); });
  seam::Script_Menu_Command(Command::Export_Wmf);
  seam::Script_Action([&] {
    Session().Input.Code = std::string(150, ' ');  // no code: the program's own name
    seam::Queue_File_Answer({(work() / "pic.eps").string()});
  });
  seam::Script_Menu_Command(Command::Export_Ps);
  seam::Script_Action([&] { seam::Queue_File_Answer({(work() / "layer").string()}); });
  seam::Script_Menu_Command(Command::Export_Asc);
  std::vector<std::string> tips;
  seam::Script_Action([&] {
    for (int c : {Command::Export_Wmf, Command::Export_Ps}) tips.push_back(seam::Tool_Button_Tip(0, c));
  });
  // Printed from a window twice as wide as high: as wide as the page's
  // shorter side, and half as high.
  seam::Script_Resize(0, 800, 450);
  int pane_w = 0, pane_h = 0;
  seam::Script_Action([&] {
    pane_w = wk::Drawing_Width(0);
    pane_h = wk::Drawing_Height(0);
    seam::Queue_Print_Answer((work() / "printed.pdf").string());
  });
  seam::Script_Menu_Command(Command::Print_View);
  std::pair<int, int> printed{};
  seam::Script_Action([&] { printed = seam::Last_Hardcopy_Size(); });
  seam::Script_Menu_Command(Command::Exit_Graphics);
  Run({map_name});
  const int side = wk::Printable_Page_Side();
  ASSERT_GT(side, 1000);
  ASSERT_GT(pane_w, pane_h);
  EXPECT_EQ(printed.first, side);
  EXPECT_EQ(printed.second, static_cast<int>(std::lround(static_cast<double>(side) * pane_h / pane_w)));
  EXPECT_EQ(tips, (std::vector<std::string>{"Create a Windows Metafile of the actual vision",
                                            "Create a Postscript File of the actual vision"}));
  const auto& selectors = seam::Shown_File_Selectors();
  ASSERT_EQ(selectors.size(), 3u);
  EXPECT_EQ(selectors[0].filter, "Fourier Graphic File|*.wmf|");
  EXPECT_EQ(selectors[1].filter, "Fourier Graphic File|*.ps|");
  EXPECT_EQ(fs::path(selectors[0].start).filename().string(), "hexa.wmf");  // from the code
  EXPECT_EQ(fs::path(selectors[1].start).filename().string(), "gharmesk.ps");
  EXPECT_EQ(selectors[0].title, "Graphics File");
  EXPECT_TRUE(fs::exists(work() / "printed.pdf"));
  EXPECT_FALSE(fs::exists(work() / "pic.eps"));
  // The metafile: its key and the picture's size in its placeable header.
  std::string wmf;
  {
    std::ifstream in(work() / "pic.wmf", std::ios::binary);
    wmf.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GE(wmf.size(), 22u);
  EXPECT_EQ(wmf.substr(0, 4), std::string("\xd7\xcd\xc6\x9a", 4));
  auto le16 = [&](std::size_t at) {
    return static_cast<unsigned char>(wmf[at]) | static_cast<unsigned char>(wmf[at + 1]) << 8;
  };
  const int wmf_w = le16(10), wmf_h = le16(12);
  EXPECT_GT(wmf_w, 0);
  EXPECT_GT(wmf_h, 0);
  // PostScript of the same size: the dark window background is drawn
  // white, the contours in their colours.
  std::vector<std::string> ps;
  ASSERT_TRUE(Read_Text_Lines((work() / "pic.ps").string(), ps));
  ASSERT_FALSE(ps.empty());
  EXPECT_EQ(ps[0].substr(0, 11), "%!PS-Adobe-");
  EXPECT_NE(std::find(ps.begin(), ps.end(),
                      "%%BoundingBox: 0 0 " + std::to_string(wmf_w) + " " + std::to_string(wmf_h)),
            ps.end());
  const fs::path rendered = work() / "ps.png";
  ASSERT_EQ(std::system(("/usr/bin/gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r72 -g" +
                         std::to_string(wmf_w) + "x" + std::to_string(wmf_h) +
                         " -dTextAlphaBits=1 -dGraphicsAlphaBits=1 -sOutputFile='" + rendered.string() + "' '" +
                         (work() / "pic.ps").string() + "' > /dev/null 2>&1")
                            .c_str()),
            0);
  const auto picture = seam::Read_Png(rendered.string());
  ASSERT_TRUE(picture);
  EXPECT_GT(Pixel_Checks::Pixels_Of(*picture, wk::White, 10), wmf_w * wmf_h / 3);
  long level = 0;
  for (int k = 0; k < 20; ++k) level += Pixel_Checks::Pixels_Of(*picture, wk::Palette_Colour(197 + k), 30);
  EXPECT_GT(level, 200);
  std::vector<std::string> lines;
  ASSERT_TRUE(Read_Text_Lines((work() / "layer.asc").string(), lines));
  EXPECT_EQ(lines.size(), 2u + 13 * 11);
  EXPECT_EQ(lines[0], "Hexagonal test map");
}

// A file export starts from the hard-copy size set by the one before (the
// first from the window's own) and fits the window's proportions into it.
TEST_F(Views_Test, AnExportFitsTheWindowIntoTheSizeTheLastOneSet) {
  struct Step {
    std::pair<int, int> pane{}, written{};
  };
  std::vector<Step> steps;
  for (int width : {400, 800, 400}) {
    seam::Script_Resize(0, width, 400);
    seam::Script_Action([&] { seam::Queue_File_Answer({(work() / ("pic" + std::to_string(steps.size()) + ".ps")).string()}); });
    seam::Script_Menu_Command(Command::Export_Ps);
    seam::Script_Action([&] {
      steps.push_back({{wk::Drawing_Width(0), wk::Drawing_Height(0)}, seam::Last_Hardcopy_Size()});
    });
  }
  seam::Script_Menu_Command(Command::Exit_Graphics);
  Run({map_name});
  ASSERT_EQ(steps.size(), 3u);
  const auto [w1, h1] = steps[0].pane;
  const auto [w2, h2] = steps[1].pane;
  ASSERT_EQ(h2, h1);
  ASSERT_EQ(w2, 2 * w1);
  EXPECT_EQ(steps[0].written, steps[0].pane);
  // Twice as wide in the same height: half the width and height of the
  // window; then back: a quarter of the first window's size.
  const std::pair<int, int> half{w1, static_cast<int>(std::lround(0.5 * h1))};
  EXPECT_EQ(steps[1].written, half);
  EXPECT_EQ(steps[2].written, std::make_pair(static_cast<int>(std::lround(0.5 * w1)), half.second));
  EXPECT_EQ(seam::Unanswered_Count(), 0);
  // The oblique section's frame: its four limits beside the corners and
  // the two axis titles, outside the map's own area, are in the file.
  std::vector<std::string> ps, texts;
  ASSERT_TRUE(Read_Text_Lines((work() / "pic0.ps").string(), ps));
  for (const std::string& line : ps)
    if (const auto at = line.find(" M ("); at != std::string::npos && line.ends_with(") show grestore"))
      texts.push_back(line.substr(at + 4, line.size() - at - 4 - 15));
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{" 0.0", " 0.0", " 1.0", " 1.0", "x/a", "y/b"}));
}

// The contour surface gets its three scales: the two horizontal ones with
// their numbers and titles, the height one in its own colour with
// "Density"; on a plane, the numbers without titles.
TEST_F(Views_Test, TheContourSurfaceHasItsThreeScalesAndTitles) {
  long height_pixels = 0;
  std::vector<std::string> heights;
  seam::Script_Menu_Command(Command::Plot);
  seam::Script_Menu_Command(Command::Contour_3D);
  seam::Script_Action([&] {
    const auto& rho = Session().Map.Rho.values;
    const auto [lo, hi] = std::minmax_element(rho.begin(), rho.end());
    for (int k = 0; k <= 4; ++k) heights.push_back(Trimmed(Format_IO::Write("(f10.2)", *lo + (*hi - *lo) * k / 4.0)));
    height_pixels = Pixel_Checks::Pixels_Of(seam::Grab_Drawing(0), wk::Palette_Colour(60), 0);
    seam::Queue_File_Answer({(work() / "grid.ps").string()});
  });
  seam::Script_Menu_Command(Command::Export_Ps);
  seam::Script_Action([&] {
    Map_View& v = Session().View;
    v.Plane_Mode = true;
    v.Plane_Umin = -2, v.Plane_Umax = 3, v.Plane_Vmin = 10, v.Plane_Vmax = 15, v.Plane_Shift = 0.5f;
    seam::Queue_File_Answer({(work() / "plane.ps").string()});
  });
  seam::Script_Menu_Command(Command::Export_Ps);
  seam::Script_Menu_Command(Command::Exit_Graphics);
  Run({map_name});
  EXPECT_GT(height_pixels, 20);
  auto texts_of = [&](const char* name) {
    std::vector<std::string> ps, texts;
    EXPECT_TRUE(Read_Text_Lines((work() / name).string(), ps));
    for (const std::string& line : ps)
      if (const auto at = line.find(" M ("); at != std::string::npos && line.ends_with(") show grestore"))
        texts.push_back(line.substr(at + 4, line.size() - at - 4 - 15));
    return texts;
  };
  auto has = [](const std::vector<std::string>& texts, const std::string& t) {
    return std::count(texts.begin(), texts.end(), t);
  };
  const auto grid = texts_of("grid.ps");
  for (const char* title : {"y/b", "x/a", "Density"}) EXPECT_EQ(has(grid, title), 1) << title;
  // Both horizontal axes run 0..1: every number twice, and the height's
  // five numbers from the map's extremes.
  ASSERT_EQ(heights.size(), 5u);
  for (const char* n : {"0.00", "0.20", "0.40", "0.60", "0.80", "1.00"})
    EXPECT_EQ(has(grid, n), 2 + has(heights, n)) << n;
  for (const std::string& n : heights) EXPECT_GE(has(grid, n), has(heights, n)) << n;
  const auto plane = texts_of("plane.ps");
  for (const char* title : {"y/b", "x/a", "Density"}) EXPECT_EQ(has(plane, title), 0) << title;
  for (const char* n : {"10.00", "12.00", "15.00", "-2.00", "0.00", "3.00"}) EXPECT_EQ(has(plane, n), 1 + has(heights, n)) << n;
}

// The iso-surface keeps its shape whatever the window's: the box of its
// pixels has the same proportions in a wide and in a tall window.
TEST_F(Views_Test, TheIsoSurfaceKeepsItsProportionsInAnyWindow) {
  struct Box {
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
  };
  auto surface_box = [] {
    const seam::Image image = seam::Grab_Drawing(0);
    const wk::Colour background = image.At(0, 0);
    Box b;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x)
        if (Pixel_Checks::Distance(image.At(x, y), background) > 40) {
          b.x0 = std::min(b.x0, x);
          b.x1 = std::max(b.x1, x);
          b.y0 = std::min(b.y0, y);
          b.y1 = std::max(b.y1, y);
        }
    return b;
  };
  Box wide, tall;
  seam::Script_Menu_Command(Command::Isosurface);
  seam::Script_Resize(0, 900, 420);
  seam::Script_Action([&] { wide = surface_box(); });
  seam::Script_Resize(0, 420, 800);
  seam::Script_Action([&] { tall = surface_box(); });
  seam::Script_Menu_Command(Command::Exit_Graphics);
  Run({map_name});
  ASSERT_GT(wide.x1 - wide.x0, 20);
  ASSERT_GT(tall.x1 - tall.x0, 20);
  const double r_wide = static_cast<double>(wide.x1 - wide.x0 + 1) / (wide.y1 - wide.y0 + 1);
  const double r_tall = static_cast<double>(tall.x1 - tall.x0 + 1) / (tall.y1 - tall.y0 + 1);
  EXPECT_NEAR(r_wide / r_tall, 1.0, 0.05) << r_wide << " " << r_tall;
}

}  // namespace

// The contour surface lands where the turn and tilt put it.  A 4 x 4 x 4
// map of a cube of 10 A, zero but one point of height 1 at x = 0.25,
// y = 0.75 on the first layer, is seen from azimuth -60 and elevation 30
// without legends.  Worked by hand: the closed section is 5 x 5 points; the
// peak is v = 0.75 - 0.5 = 0.25 across, u = 0.25 - 0.5 = -0.25 in depth,
// height 0.8 (1 - 0.5) = 0.4; turned,
//   across = 0.25 cos(-60) - (-0.25) sin(-60) = -0.09151,
//   floor  = 0.25 sin(-60) + (-0.25) cos(-60) = -0.34151,
//   up     = 0.4 cos(30) + floor sin(30)      =  0.17566.
// The frame, world -0.75..0.75 both ways, is the cube's 10 x 10 A face at
// s = min(0.75 W / 10, 0.68 H / 10) pixels an angstrom about the middle of
// the W x H drawing: pixel x = W / 2 + 10 s across / 1.5, y = H / 2 - 10 s
// up / 1.5.  Every other point lies at height -0.4, lower in the picture,
// so the topmost drawn pixel left of the height scale is the peak.  A left-right mirror moves it by
// about 60 px here; the tolerance is 1.5 px of a frame some 540 px wide.
TEST_F(Views_Test, TheSurfacePeakLandsAtTheHandWorkedPixel) {
  {
    std::ofstream out(work() / "spike.map");
    out << "! one spike\nSpike\nCell 10 10 10 90 90 90\nSpgr P 1\nGRID 4 4 4 0 1 0 1 0 1\nDENSITY_MAP\n";
    for (int n = 0; n < 64; ++n) out << (n == 1 + 4 * 3 ? "1.0" : "0.0") << (n % 8 == 7 ? "\n" : " ");
  }
  int width = 0, height = 0;
  Pixel_Checks::Topmost_Ink_Row top;
  seam::Script_Menu_Command(Command::Contour_3D);
  seam::Script_Action([] {
    Session().View.Show_Legends = false;
    Session().View.View_Azimuth = -60;
    Session().View.View_Elevation = 30;
  });
  seam::Script_Resize(0, 1000, 800);
  seam::Script_Action([&] {
    seam::Image image = seam::Grab_Drawing(0);
    width = image.width;
    height = image.height;
    // The height scale reaches as high as the peak: it stands at the corner
    // u = -0.5, d = 0.5, across -0.5 cos(-60) - 0.5 sin(-60) = 0.18301, with
    // its numbers to the right and its title some 40 px either side; that
    // part is left out of the search.  (A mirrored peak would fall there too,
    // and the next highest ink lies far lower.)
    const double s = std::min(0.75 * width / 10, 0.68 * height / 10), px = 10 * s / 1.5;
    for (int y = 0; y < height; ++y)
      for (int x = static_cast<int>(width / 2.0 + px * 0.18301) - 45; x < width; ++x)
        image.pixels[static_cast<std::size_t>(y * width + x)] = image.pixels[0];
    top = Pixel_Checks::Topmost_Ink(image, image.At(0, 0));
  });
  seam::Script_Menu_Command(Command::Exit_Graphics);
  Run({(work() / "spike.map").string()});
  ASSERT_GT(width, 600);
  ASSERT_GT(height, 400);
  const double s = std::min(0.75 * width / 10, 0.68 * height / 10), px = 10 * s / 1.5;
  EXPECT_NEAR(top.column, width / 2.0 + px * -0.09151, 1.5) << width << " x " << height;
  EXPECT_NEAR(top.row, height / 2.0 - px * 0.17566, 1.5) << width << " x " << height;
  EXPECT_LE(top.count, 3);  // a point, not an edge
}
