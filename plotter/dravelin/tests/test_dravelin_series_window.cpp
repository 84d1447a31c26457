// The views of a pattern series in Dravelin's main window (contour map,
// stacked 3D graph, 3D surface and their mouse), the generic graphics mode
// with its plot types and files, and the sequential run, driven through
// the window kit's seam and read back by their pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/tests/support/engine_test_support.h"
#include "plotter/dravelin/generic_files.h"
#include "plotter/dravelin/generic_mode.h"
#include "plotter/dravelin/preferences.h"
#include "plotter/dravelin/profile_list.h"
#include "plotter/dravelin/root_window.h"
#include "plotter/dravelin/series_grid.h"
#include "plotter/dravelin/series_views.h"
#include "plotter/dravelin/tests/dravelin_runs.h"
#include "plotter/dravelin/tests/dravelin_window_test.h"
#include "support/pixel_checks.h"
#include "text_math/kit_text.h"
#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"

namespace {

namespace fs = std::filesystem;
namespace wk = Window_Kit;
namespace seam = Window_Kit::Test_Seam;
using namespace Dravelin;
using seam::Mouse_Action;

const fs::path Series_Data = Dravelin_Runs::Data / "series";

class Series_Window : public Dravelin_Tests::Window_Test {
 protected:
  // The committed temperature series, opened as the File menu does.
  static void Open_Series() {
    std::vector<std::string> paths;
    for (int k = 1; k <= 20; ++k) {
      char name[32];
      std::snprintf(name, sizeof name, "pattern_%02d.xy", k);
      paths.push_back((Series_Data / name).string());
    }
    Open_Pattern_List(paths, 9);
    Plot_ReMake();
  }
  static bool Box_Shown(const std::string& text) {
    for (const auto& b : seam::Shown_Boxes())
      if (ORBX_Kit::Trim_Right(b.text) == ORBX_Kit::Trim_Right(text)) return true;
    return false;
  }
};

// The pixel of a grid point of the contour map in a picture.
struct Contour_Map {
  int width, height;
  float x0, x1, y0, y1;
  static Contour_Map Now(const seam::Image& image) {
    const Series_View_State& s = Series();
    return {image.width, image.height, s.unit_x_min, s.unit_x_max, s.unit_y_min, s.unit_y_max};
  }
  int Px(double x) const { return static_cast<int>(std::floor(width * (0.15 + 0.7 * (x - x0) / (x1 - x0)))); }
  int Py(double y) const { return static_cast<int>(std::floor(height * (0.85 - 0.7 * (y - y0) / (y1 - y0)))); }
};

bool Near(const seam::Image& image, int x, int y, wk::Colour colour, int reach = 2, int tolerance = 40) {
  for (int dy = -reach; dy <= reach; ++dy)
    for (int dx = -reach; dx <= reach; ++dx)
      if (Pixel_Checks::Distance(image.At(x + dx, y + dy), colour) <= tolerance) return true;
  return false;
}

TEST_F(Series_Window, ContourFillsLinesAndTheCustomBandsAtCellsOfKnownValue) {
  seam::Image lines, fill, custom;
  Contour_Map at{};
  double top_x = 0, top_y = 0;
  std::string mode;
  Plotter_Preferences after;
  seam::Script_Action([] { Open_Series(); });
  seam::Script_Menu_Command(40031);
  seam::Script_Action([&] {
    mode = Root().Plot_Mode;
    lines = seam::Grab_Drawing(0);
    Preferences().Contour_Type = 3;
    Plot_Redraw();
    fill = seam::Grab_Drawing(0);
    at = Contour_Map::Now(fill);
    const Pattern_Grid& g = Grid();
    int it = 0, kt = 0;
    for (int k = 0; k < g.ny(); ++k)
      for (int i = 0; i < g.nx(); ++i)
        if (g.At(i, k) > g.At(it, kt)) it = i, kt = k;
    top_x = g.x[it];
    top_y = g.y[kt];
    Preferences().Contour_Type = 5;
    Preferences().Contour_Levels = 1;
    Preferences().Contour_Granularity = 6;
    Plot_Redraw();
    custom = seam::Grab_Drawing(0);
    after = Preferences();
  });
  Run();
  EXPECT_EQ(mode, "graph2dcontour");
  const Plotter_Preferences p;
  const wk::Colour low = wk::Colour_Of_Number(p.Contour_Min_Z_Colour),
                   high = wk::Colour_Of_Number(p.Contour_Max_Z_Colour);
  // Lines: the lowest level's colour where the first pattern's peak rises
  // (at 40 degrees, 10 K), none of it far from the peaks.
  EXPECT_GT(Pixel_Checks::Pixels_Of(lines, low, 30), 20);
  EXPECT_FALSE(Near(lines, at.Px(20), at.Py(100), low, 3, 30));
  // Filled: the background in the lowest band, the grid's highest cell
  // (where the two peaks part, about 4000 counts) in the highest; between
  // the parted peaks at 190 K (46.8 and 52.2 degrees) the lowest again.
  EXPECT_TRUE(Near(fill, at.Px(20), at.Py(50), low, 1, 20));
  EXPECT_TRUE(Near(fill, at.Px(top_x), at.Py(top_y), high, 2, 30)) << top_x << " " << top_y;
  EXPECT_TRUE(Near(fill, at.Px(49.5), at.Py(190), low, 1, 20));
  // Custom: level count 1 becomes 3, colour count 6 becomes 4; band 1 in
  // custom colour 1, the peak's top in colour 4.
  EXPECT_EQ(after.Contour_Levels, 3);
  EXPECT_EQ(after.Contour_Granularity, 4);
  EXPECT_TRUE(Near(custom, at.Px(20), at.Py(50), wk::Colour_Of_Number(p.Contour_Colours[0]), 1, 20));
  EXPECT_TRUE(Near(custom, at.Px(top_x), at.Py(top_y), wk::Colour_Of_Number(p.Contour_Colours[3]), 2, 20));
  // The key beside the map shows the four colours.
  for (int k = 0; k < 4; ++k)
    EXPECT_TRUE(Near(custom, custom.width * 1055 / 1200, static_cast<int>(custom.height * (1 - (120 + (k + 0.5) * 140) / 800.0)),
                     wk::Colour_Of_Number(p.Contour_Colours[k]), 1, 10))
        << k;
}

TEST_F(Series_Window, ContourMouseReadsOutZoomsWithABandAndComesBackOnTheRightButton) {
  std::vector<std::string> readout;
  float view_min = 0, view_max = 0;
  int first = 0, last = 0;
  int grid_nx = 0, full_nx = 0;
  seam::Script_Action([] {
    Open_Series();
    // Temperatures that do not rise: the map's y is the pattern number.
    for (int k = 1; k <= List().nperfiles; ++k) List().Profiles[k].TSample = 5;
  });
  seam::Script_Menu_Command(40031);
  seam::Script_Action([&] {
    const int w = wk::Drawing_Width(0), h = wk::Drawing_Height(0);
    const Contour_Map at{w, h, Series().unit_x_min, Series().unit_x_max, Series().unit_y_min, Series().unit_y_max};
    full_nx = Grid().nx();
    seam::Send_Mouse(0, Mouse_Action::Move, at.Px(40.0), at.Py(2.4));
  });
  seam::Script_Action([&] {
    readout = {wk::Status_Text(3), wk::Status_Text(4)};
    const int w = wk::Drawing_Width(0), h = wk::Drawing_Height(0);
    const Contour_Map at{w, h, Series().unit_x_min, Series().unit_x_max, Series().unit_y_min, Series().unit_y_max};
    seam::Send_Mouse(0, Mouse_Action::Move, at.Px(40.0), at.Py(2.6));
  });
  seam::Script_Action([&] {
    readout.push_back(wk::Status_Text(4));
    const int w = wk::Drawing_Width(0), h = wk::Drawing_Height(0);
    const Contour_Map at{w, h, Series().unit_x_min, Series().unit_x_max, Series().unit_y_min, Series().unit_y_max};
    seam::Send_Mouse(0, Mouse_Action::Press, at.Px(30.0), at.Py(3.2));
  });
  seam::Script_Action([&] {
    const Contour_Map at{wk::Drawing_Width(0), wk::Drawing_Height(0), Series().unit_x_min, Series().unit_x_max,
                        Series().unit_y_min, Series().unit_y_max};
    seam::Send_Mouse(0, Mouse_Action::Move, at.Px(45.0), at.Py(9.7));
  });
  seam::Script_Action([&] {
    const Contour_Map at{wk::Drawing_Width(0), wk::Drawing_Height(0), Series().unit_x_min, Series().unit_x_max,
                        Series().unit_y_min, Series().unit_y_max};
    seam::Send_Mouse(0, Mouse_Action::Release, at.Px(60.0), at.Py(12.8));
  });
  seam::Script_Action([&] {
    view_min = Root().View_X_Min;
    view_max = Root().View_X_Max;
    first = Root().Contour_First;
    last = Root().Contour_Last;
    grid_nx = Grid().nx();
    seam::Send_Mouse(0, Mouse_Action::Press, 300, 300, wk::Right_Button);
  });
  int back_first = 0, back_last = 0, back_nx = 0;
  seam::Script_Action([&] {
    back_first = Root().Contour_First;
    back_last = Root().Contour_Last;
    back_nx = Grid().nx();
  });
  Run();
  ASSERT_EQ(readout.size(), 3u);
  ASSERT_EQ(readout[0].substr(0, 4), " X= ");
  EXPECT_NEAR(std::stod(readout[0].substr(4)), 40.0, 0.2);
  EXPECT_EQ(readout[1], " Pattern: 2");
  EXPECT_EQ(readout[2], " Pattern: 3");
  EXPECT_NEAR(view_min, 30.0f, 0.2f);
  EXPECT_NEAR(view_max, 60.0f, 0.2f);
  EXPECT_EQ(first, 3);
  EXPECT_EQ(last, 13);
  EXPECT_NEAR(grid_nx, 300, 3);
  EXPECT_EQ(back_first, 1);
  EXPECT_EQ(back_last, 20);
  EXPECT_EQ(back_nx, full_nx);
}

TEST_F(Series_Window, AContourOfTooFewPatternsIsRefusedAndTheModeStays) {
  std::string mode;
  seam::Script_Action([] {
    std::vector<std::string> paths;
    for (int k = 1; k <= 3; ++k) paths.push_back((Series_Data / ("pattern_0" + std::to_string(k) + ".xy")).string());
    Open_Pattern_List(paths, 9);
    Plot_ReMake();
  });
  seam::Script_Menu_Command(40031);
  seam::Script_Menu_Command(40125);
  seam::Script_Action([&] { mode = Root().Plot_Mode; });
  Run();
  EXPECT_TRUE(Box_Shown("**** ERROR: ERROR: Data points along Y < 4") || Box_Shown("ERROR: Data points along Y < 4"));
  EXPECT_EQ(mode, "multi");
}

TEST_F(Series_Window, StackedGraphPutsTheHighestPointWhereTheViewProjectsItAndTheMouseTurnsIt) {
  seam::Image picture, surface;
  int k_top = 0;
  std::size_t j_top = 0;
  float rotation = 0, elevation = 0;
  std::vector<std::string> angles;
  std::string mode_3d, mode_surf;
  seam::Script_Action([] { Open_Series(); });
  seam::Script_Menu_Command(40028);
  seam::Script_Action([&] {
    mode_3d = Root().Plot_Mode;
    picture = seam::Grab_Drawing(0);
    angles = {wk::Status_Text(3), wk::Status_Text(4)};
    float best = -1;
    for (int k = 1; k <= 20; ++k)
      for (std::size_t j = 0; j < List().Profiles[k].Y.size(); ++j)
        if (List().Profiles[k].Y[j] > best) {
          best = List().Profiles[k].Y[j];
          k_top = k;
          j_top = j;
        }
    // A drag: three moves to the right and up, then one straight down.
    seam::Send_Mouse(0, Mouse_Action::Press, 400, 300);
  });
  seam::Script_Action([] {
    seam::Send_Mouse(0, Mouse_Action::Move, 410, 290);
    seam::Send_Mouse(0, Mouse_Action::Move, 420, 280);
    seam::Send_Mouse(0, Mouse_Action::Move, 430, 270);
    seam::Send_Mouse(0, Mouse_Action::Move, 430, 280);
  });
  seam::Script_Action([] { seam::Send_Mouse(0, Mouse_Action::Release, 430, 280); });
  seam::Script_Action([&] {
    rotation = Series().rotation;
    elevation = Series().elevation;
  });
  seam::Script_Menu_Command(40125);
  seam::Script_Action([&] {
    mode_surf = Root().Plot_Mode;
    surface = seam::Grab_Drawing(0);
  });
  Run();
  EXPECT_EQ(mode_3d, "graph3d");
  EXPECT_EQ(angles, (std::vector<std::string>{" Rotation : 0.00", " Elevation : 22.00"}));
  ASSERT_GT(picture.width, 100);
  const Root_State& r = Root();
  const Diffraction_Pattern& p = List().Profiles[k_top];
  const double u = (p.X[j_top] - r.View_X_Min) / (r.View_X_Max - r.View_X_Min);
  const double w = (p.Y[j_top] - r.Data_Y_Min) / (r.Data_Y_Max - r.Data_Y_Min);
  const Projected_Point q = Project_3D(u, (k_top - 1) / 19.0, w, 0, 22);
  const int px = static_cast<int>(q.gx / 1200 * picture.width), py = static_cast<int>((1 - q.gy / 800) * picture.height);
  const Plotter_Preferences pr;
  EXPECT_TRUE(Near(picture, px, py, wk::Colour_Of_Number(pr.Profile_Styles[(k_top - 1) % 12].Line_Colour), 2, 30))
      << px << " " << py;
  // Right and up three times (+3, +3), then down at the same x (-1, -1).
  EXPECT_EQ(rotation, 2.0f);
  EXPECT_EQ(elevation, 24.0f);
  // The surface: its highest point in the maximum-z colour.
  EXPECT_EQ(mode_surf, "graph3dsurf");
  const Pattern_Grid& g = Grid();
  int i_top = 0, k_grid = 0;
  for (int k = 0; k < g.ny(); ++k)
    for (int i = 0; i < g.nx(); ++i)
      if (g.At(i, k) > g.At(i_top, k_grid)) i_top = i, k_grid = k;
  // The list holds the files from the last to the first: the rows run
  // from 200 K down to 10 K, the surface's axis from the least to the
  // largest.
  const auto [y_lo, y_hi] = std::minmax_element(g.y.begin(), g.y.end());
  const Projected_Point s = Project_3D((g.x[i_top] - g.x.front()) / (g.x.back() - g.x.front()),
                                       (g.y[k_grid] - *y_lo) / (*y_hi - *y_lo), 1.0, 0, 22);
  // The highest painted pixel of the surface's colours (red above blue,
  // from the minimum-z dark red to the maximum-z yellow, or the lattice
  // drawn round its cells) in the columns
  // about it is the projected top (the surface paints one column in five
  // of this grid, with the block's largest height).
  const int sx = static_cast<int>(s.gx / 1200 * surface.width), sy = static_cast<int>((1 - s.gy / 800) * surface.height);
  int highest = surface.height;
  for (int x = sx - 6; x <= sx + 6; ++x)
    for (int y = surface.height / 8; y < surface.height; ++y) {
      const wk::Colour c = surface.At(x, y);
      if ((c.red > 100 && c.blue < 60) ||
          Pixel_Checks::Distance(c, wk::Colour_Of_Number(pr.Surface_Lattice)) <= 30) {
        highest = std::min(highest, y);
        break;
      }
    }
  EXPECT_NEAR(highest, sy, 4) << sx;
}

}  // namespace
