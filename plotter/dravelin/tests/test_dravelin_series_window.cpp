// The views of a pattern series in Dravelin's main window (contour map,
// stacked 3D graph, 3D surface and their mouse), the generic graphics mode
// with its plot types and files, and the sequential run, driven through
// the window kit's seam and read back by their pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/tests/support/engine_test_support.h"
#include "plotter/dravelin/generic_files.h"
#include "plotter/dravelin/generic_mode.h"
#include "support/hardcopy_files.h"
#include "support/menu_mnemonics.h"
#include "plotter/dravelin/preferences.h"
#include "plotter/dravelin/preferences_dialog.h"
#include "os/os.h"
#include "plotter/dravelin/configuration.h"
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
  struct View {
    float rotation, elevation;
  };
  // The committed series' surface (command 40125) drawn from each view.
  std::vector<seam::Image> Surface_Pictures(const std::vector<View>& views) {
    std::vector<seam::Image> pictures;
    seam::Script_Action([] { Open_Series(); });
    seam::Script_Menu_Command(40125);
    seam::Script_Action([&] {
      for (const View& v : views) {
        Plot_Graph3DSurface(v.rotation, v.elevation);
        pictures.push_back(seam::Grab_Drawing(0));
      }
    });
    Run();
    return pictures;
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

// A band over a series whose temperatures fall along the list takes the
// patterns between the two temperatures, as a rising series does: 185 K
// falls between patterns 1 and 2, 25 K between patterns 17 and 18.
TEST_F(Series_Window, ABandOverAFallingTemperatureSeriesZoomsOnThePatternsBetween) {
  int first = 0, last = 0;
  seam::Script_Action([] {
    Open_Series();
    for (int k = 1; k <= List().nperfiles; ++k) List().Profiles[k].TSample = 200.0f - 10.0f * k;
  });
  seam::Script_Menu_Command(40031);
  const auto at = [] {
    return Contour_Map{wk::Drawing_Width(0), wk::Drawing_Height(0), Series().unit_x_min, Series().unit_x_max,
                       Series().unit_y_min, Series().unit_y_max};
  };
  seam::Script_Action([&] { seam::Send_Mouse(0, Mouse_Action::Press, at().Px(30.0), at().Py(25.0)); });
  seam::Script_Action([&] { seam::Send_Mouse(0, Mouse_Action::Move, at().Px(50.0), at().Py(100.0)); });
  seam::Script_Action([&] { seam::Send_Mouse(0, Mouse_Action::Release, at().Px(60.0), at().Py(185.0)); });
  seam::Script_Action([&] {
    first = Root().Contour_First;
    last = Root().Contour_Last;
  });
  Run();
  for (const auto& b : seam::Shown_Boxes()) EXPECT_NE(b.text.substr(0, 6), "ERROR:") << b.text;
  EXPECT_EQ(Grid().y_title.substr(0, 11), "Temperature");
  EXPECT_EQ(first, 2);
  EXPECT_EQ(last, 18);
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

// Offscreen there is no OpenGL: the 3D model says so, opens no window, and
// the series stays in the view it was in.
TEST_F(Series_Window, WithoutOpenGLThe3DModelSaysSoAndTheViewStays) {
  std::string mode_before, mode_after;
  int windows_before = -1, windows_after = -1;
  seam::Script_Action([&] {
    Open_Series();
    mode_before = Root().Plot_Mode;
    windows_before = static_cast<int>(wk::Child_Windows().size());
  });
  seam::Script_Menu_Command(40022);
  seam::Script_Action([&] {
    mode_after = Root().Plot_Mode;
    windows_after = static_cast<int>(wk::Child_Windows().size());
  });
  Run();
  EXPECT_TRUE(Box_Shown(std::string(wk::No_GL_Text)));
  EXPECT_EQ(mode_after, mode_before);
  EXPECT_EQ(windows_after, windows_before);
  EXPECT_EQ(seam::Unanswered_Count(), 0);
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
  EXPECT_EQ(angles, (std::vector<std::string>{" Rotation :     0.00", " Elevation :    22.00"}));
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

// The stacked graph's main title is black in the graph's own size: the
// 2D title's colour and size leave it as it is.
TEST_F(Series_Window, TheStackedGraphTitleIsBlackWhateverThe2DTitleSays) {
  std::vector<seam::Image> pictures;
  seam::Script_Action([] { Open_Series(); });
  seam::Script_Menu_Command(40028);
  seam::Script_Action([&] {
    pictures.push_back(seam::Grab_Drawing(0));
    Preferences().Title_Colour = 255;
    Preferences().Title_Size = 40;
    Plot_Graph3D(List().nperfiles, Root().View_X_Min, Root().View_X_Max, Root().Data_Y_Min, Root().Data_Y_Max,
                 Series().rotation, Series().elevation);
    pictures.push_back(seam::Grab_Drawing(0));
  });
  Run();
  ASSERT_EQ(pictures.size(), 2u);
  const wk::Colour background = wk::Colour_Of_Number(Plotter_Preferences{}.Graph3D_Background);
  for (const seam::Image& image : pictures) {
    // Above the plot area: the title alone (edges smoothed, so black
    // there is a share of the background).
    int ink = 0, black = 0, top = image.height, bottom = -1;
    for (int y = 0; y < image.height * 3 / 20; ++y)
      for (int x = 0; x < image.width; ++x) {
        const wk::Colour c = image.At(x, y);
        if (Pixel_Checks::Distance(c, background) <= 30) continue;
        ++ink;
        const double t = (c.red + c.green + c.blue) / double(background.red + background.green + background.blue);
        black += Pixel_Checks::Distance(c, {static_cast<int>(t * background.red), static_cast<int>(t * background.green),
                                            static_cast<int>(t * background.blue)}) <= 30;
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
    EXPECT_GT(ink, 100);
    EXPECT_GE(black, ink * 9 / 10) << ink;
    // Characters 0.04 of the window high.
    EXPECT_LE(bottom - top, image.height * 5 / 100) << top << " " << bottom;
  }
}

// The stacked graph the menu draws after the 2D plot is the one its redraw
// draws: nothing of the 2D plot's markers comes with it (a few patterns of
// a few points, each with its markers in the 2D plot, and the committed
// series).
TEST_F(Series_Window, TheStackedGraphFromThe2DPlotIsTheSameAsItsRedraw) {
  for (const bool few : {true, false}) {
    SCOPED_TRACE(few ? "5 patterns of 11 points" : "the committed series");
    Window_Kit::Test_Seam::Clear_Records();
    std::vector<std::string> files;
    if (few)
      for (int k = 1; k <= 5; ++k)
        files.push_back(Xy_Pattern("few_" + std::to_string(k) + ".xy", "few " + std::to_string(k), 10,
                                   [](int i) { return std::to_string(10 + 0.5 * i); },
                                   [k](int i) {
                                     const double d = 10 + 0.5 * i - 11 - k;
                                     return std::to_string(100 + 500 * std::exp(-0.5 * d * d));
                                   })
                            .string());
    seam::Image command, redraw;
    std::string mode;
    seam::Script_Action([&] {
      if (few) {
        Open_Pattern_List(files, 9);
        Plot_ReMake();
      } else {
        Open_Series();
      }
    });
    seam::Script_Menu_Command(40028);
    seam::Script_Action([&] {
      mode = Root().Plot_Mode;
      command = seam::Grab_Drawing(0);
      Plot_Redraw();
      redraw = seam::Grab_Drawing(0);
    });
    Run();
    EXPECT_EQ(mode, "graph3d");
    ASSERT_GT(command.width, 100);
    ASSERT_EQ(command.width, redraw.width);
    ASSERT_EQ(command.height, redraw.height);
    int differing = 0;
    for (std::size_t i = 0; i < command.pixels.size(); ++i) differing += command.pixels[i] != redraw.pixels[i];
    EXPECT_EQ(differing, 0);
  }
}

// The pixel of a point of the 3D box in a picture.
struct Box_Pixel {
  int x, y;
  static Box_Pixel Of(const seam::Image& image, double u, double v, double w, float rotation, float elevation) {
    const Projected_Point q = Project_3D(u, v, w, rotation, elevation);
    return {static_cast<int>(q.gx / 1200 * image.width), static_cast<int>((1 - q.gy / 800) * image.height)};
  }
};

// The floor corner (u, v) of the box farthest from the eye.
std::pair<double, double> Far_Corner(float rotation, float elevation) {
  const auto depth = [&](double u, double v) { return Project_3D(u, v, 0, rotation, elevation).depth; };
  return {depth(1, 0.5) > depth(0, 0.5) ? 1 : 0, depth(0.5, 1) > depth(0.5, 0) ? 1 : 0};
}

// The surface of the committed series in front of the box's far walls:
// the wall across the x axis in RGB 128, the one across the patterns in
// 160 (which ones are far depends on the turn), their upper parts seen
// above the surface.
TEST_F(Series_Window, TheSurfaceStandsBeforeGreyWallsOnTheFarSides) {
  const std::vector<View> views = {{0, 22}, {40, 30}, {200, 10}, {300, 45}};
  const std::vector<seam::Image> pictures = Surface_Pictures(views);
  ASSERT_EQ(pictures.size(), views.size());
  const wk::Colour across_x{128, 128, 128}, across_patterns{160, 160, 160};
  for (std::size_t n = 0; n < views.size(); ++n) {
    const View& view = views[n];
    SCOPED_TRACE(testing::Message() << "rotation " << view.rotation << " elevation " << view.elevation);
    const seam::Image& image = pictures[n];
    const auto [far_u, far_v] = Far_Corner(view.rotation, view.elevation);
    // Points high on each far wall away from its edges: most show the
    // wall's grey (a peak in front may hide a few).
    int on_x_wall = 0, on_pattern_wall = 0, samples = 0;
    for (double t = 0.2; t < 0.85; t += 0.15)
      for (double w = 0.8; w < 0.96; w += 0.05) {
        ++samples;
        const Box_Pixel a = Box_Pixel::Of(image, t, far_v, w, view.rotation, view.elevation);
        const Box_Pixel b = Box_Pixel::Of(image, far_u, t, w, view.rotation, view.elevation);
        on_x_wall += Pixel_Checks::Distance(image.At(a.x, a.y), across_x) == 0;
        on_pattern_wall += Pixel_Checks::Distance(image.At(b.x, b.y), across_patterns) == 0;
      }
    EXPECT_GE(on_x_wall, samples * 2 / 3) << samples;
    EXPECT_GE(on_pattern_wall, samples * 2 / 3) << samples;
  }
}

// The dark pixels (texts and box edges) of a picture of the box that lie
// off its edges, and of those the ones dark in another picture too.
struct Dark_Pixels {
  int count = 0, also_in_other = 0;
};
Dark_Pixels Dark_Off_The_Edges(const seam::Image& image, const seam::Image& other, float rotation, float elevation) {
  std::vector<std::array<double, 4>> segments;
  for (int a = 0; a < 2; ++a)
    for (int b = 0; b < 2; ++b)
      for (const auto& e : std::vector<std::array<double, 6>>{{0, 1.0 * a, 1.0 * b, 1, 1.0 * a, 1.0 * b},
                                                              {1.0 * a, 0, 1.0 * b, 1.0 * a, 1, 1.0 * b},
                                                              {1.0 * a, 1.0 * b, 0, 1.0 * a, 1.0 * b, 1}}) {
        const Box_Pixel p = Box_Pixel::Of(image, e[0], e[1], e[2], rotation, elevation);
        const Box_Pixel q = Box_Pixel::Of(image, e[3], e[4], e[5], rotation, elevation);
        segments.push_back({1.0 * p.x, 1.0 * p.y, 1.0 * q.x, 1.0 * q.y});
      }
  const auto near_edge = [&](int x, int y) {
    for (const auto& s : segments) {
      const double dx = s[2] - s[0], dy = s[3] - s[1], l2 = dx * dx + dy * dy;
      const double t = l2 > 0 ? std::clamp(((x - s[0]) * dx + (y - s[1]) * dy) / l2, 0.0, 1.0) : 0.0;
      if (std::hypot(x - s[0] - t * dx, y - s[1] - t * dy) <= 4) return true;
    }
    return false;
  };
  const auto dark = [](wk::Colour c) { return std::max({c.red, c.green, c.blue}) < 70; };
  Dark_Pixels d;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (dark(image.At(x, y)) && !near_edge(x, y)) {
        ++d.count;
        d.also_in_other += dark(other.At(x, y));
      }
  return d;
}

// The numbers and titles come after the surface: seen from where the
// committed series' peaks rise in front of some of them, they are all
// there as they are over the empty box (the same ranges, no surface).
TEST_F(Series_Window, TheSurfaceLeavesItsNumbersAndTitlesOnTop) {
  const float rotation = 40, elevation = 30;
  seam::Image with_surface, empty_box;
  seam::Script_Action([] { Open_Series(); });
  seam::Script_Menu_Command(40125);
  seam::Script_Action([&] {
    Plot_Graph3DSurface(rotation, elevation);
    with_surface = seam::Grab_Drawing(0);
    // One value more than the grid's points, its least: the ranges stay
    // and no surface is drawn.
    Pattern_Grid& g = Grid();
    g.z.push_back(*std::min_element(g.z.begin(), g.z.end()));
    Plot_Graph3DSurface(rotation, elevation);
    empty_box = seam::Grab_Drawing(0);
  });
  Run();
  const Dark_Pixels texts = Dark_Off_The_Edges(empty_box, with_surface, rotation, elevation);
  ASSERT_GT(texts.count, 500);
  EXPECT_GE(texts.also_in_other, texts.count * 97 / 100) << texts.count;
}

// The pixels of a colour joined (across gaps of up to 4 pixels) to the
// one of them nearest a point, leaving out those within `keep_off` of
// another point, and the direction (degrees up from the x axis) along
// which they spread most.
struct Ink_Spread {
  int count = 0;
  double angle = 0;
};
Ink_Spread Spread_Of(const seam::Image& image, Box_Pixel from, Box_Pixel off, double keep_off, wk::Colour colour) {
  const auto ink = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < image.width && y < image.height &&
           std::hypot(x - off.x, y - off.y) > keep_off && Pixel_Checks::Distance(image.At(x, y), colour) <= 60;
  };
  int best = -1;
  double best_d = 1e9;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (ink(x, y) && std::hypot(x - from.x, y - from.y) < best_d) {
        best_d = std::hypot(x - from.x, y - from.y);
        best = x + image.width * y;
      }
  if (best < 0 || best_d > 20) return {};
  std::vector<char> seen(static_cast<std::size_t>(image.width) * image.height, 0);
  std::vector<int> queue{best};
  seen[static_cast<std::size_t>(best)] = 1;
  double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
  for (std::size_t q = 0; q < queue.size(); ++q) {
    const int x = queue[q] % image.width, y = queue[q] / image.width;
    const double X = x, Y = -y;
    sx += X, sy += Y, sxx += X * X, syy += Y * Y, sxy += X * Y;
    for (int dy = -4; dy <= 4; ++dy)
      for (int dx = -4; dx <= 4; ++dx) {
        const int u = x + dx, v = y + dy;
        if (!ink(u, v) || seen[static_cast<std::size_t>(u + image.width * v)]) continue;
        seen[static_cast<std::size_t>(u + image.width * v)] = 1;
        queue.push_back(u + image.width * v);
      }
  }
  const double n = static_cast<double>(queue.size());
  const double mxx = sxx / n - sx * sx / n / n, myy = syy / n - sy * sy / n / n, mxy = sxy / n - sx * sy / n / n;
  return {static_cast<int>(queue.size()), 0.5 * std::atan2(2 * mxy, mxx - myy) / 0.017453292519943295};
}

// The surface's numbers are blue, beside ticks on all three axes: the x
// numbers read 30 degrees down, the pattern numbers 30 degrees up.  The
// middle number of each floor axis is looked at beyond its tick.
TEST_F(Series_Window, TheSurfaceNumbersItsFloorAxesAtTheirAngles) {
  const std::vector<View> views = {{0, 22}, {40, 30}, {300, 45}};
  const std::vector<seam::Image> pictures = Surface_Pictures(views);
  ASSERT_EQ(pictures.size(), views.size());
  for (std::size_t n = 0; n < views.size(); ++n) {
    const View& view = views[n];
    SCOPED_TRACE(testing::Message() << "rotation " << view.rotation << " elevation " << view.elevation);
    const seam::Image& image = pictures[n];
    const auto [far_u, far_v] = Far_Corner(view.rotation, view.elevation);
    const double near_v = 1 - far_v, near_u = 1 - far_u;
    const double out_v = near_v > 0.5 ? 1 : -1, out_u = near_u > 0.5 ? 1 : -1;
    struct Axis {
      Box_Pixel tick, start;
      double angle;
    };
    const auto px = [&](double u, double v) { return Box_Pixel::Of(image, u, v, 0, view.rotation, view.elevation); };
    for (const Axis& a : {Axis{px(0.5, near_v), px(0.5, near_v + 0.05 * out_v), -30.0},
                          Axis{px(near_u, 0.5), px(near_u + 0.05 * out_u, 0.5), 30.0}}) {
      SCOPED_TRACE(testing::Message() << "axis at " << a.tick.x << " " << a.tick.y);
      // The middle number, beyond its tick (15 of the window's 1200 units
      // long on the screen, the number 25 out).
      const double l = std::max(std::hypot(a.start.x - a.tick.x, a.start.y - a.tick.y), 1e-9), scale = image.width / 1200.0;
      const Box_Pixel start{static_cast<int>(a.tick.x + (a.start.x - a.tick.x) / l * 25 * scale),
                            static_cast<int>(a.tick.y + (a.start.y - a.tick.y) / l * 25 * scale)};
      const Ink_Spread ink = Spread_Of(image, start, a.tick, 20 * scale, wk::Blue);
      EXPECT_GT(ink.count, 40);
      EXPECT_NEAR(ink.angle, a.angle, 8);
    }
  }
}

// The black ink a picture has and a reference has not, as a set of pixels
// with its extent.
struct Ink {
  std::vector<std::pair<int, int>> pixels;
  int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
  double Centre_X() const { return 0.5 * (left + right); }
};
Ink Ink_Added(const seam::Image& image, const seam::Image& reference) {
  Ink ink;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const wk::Colour c = image.At(x, y);
      if (std::max({c.red, c.green, c.blue}) >= 70 || Pixel_Checks::Distance(c, reference.At(x, y)) <= 60) continue;
      ink.pixels.emplace_back(x, y);
      ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
    }
  return ink;
}
// The share of a's pixels (half turned about its centre when `half_turn`)
// that fall within a pixel of b's, the two laid centre on centre.
double Overlap(const Ink& a, const Ink& b, bool half_turn) {
  std::set<std::pair<int, int>> in_b(b.pixels.begin(), b.pixels.end());
  const int acx = a.left + a.right, acy = a.top + a.bottom, bcx = b.left + b.right, bcy = b.top + b.bottom;
  int hits = 0;
  for (const auto& [x, y] : a.pixels) {
    // Twice the offset from a's centre, to stay on whole pixels.
    const int dx = half_turn ? acx - 2 * x : 2 * x - acx, dy = half_turn ? acy - 2 * y : 2 * y - acy;
    const int bx = (bcx + dx) / 2, by = (bcy + dy) / 2;
    bool hit = false;
    for (int ox = -1; ox <= 1 && !hit; ++ox)
      for (int oy = -1; oy <= 1 && !hit; ++oy) hit = in_b.count({bx + ox, by + oy}) > 0;
    hits += hit;
  }
  return a.pixels.empty() ? 0 : static_cast<double>(hits) / a.pixels.size();
}

// The pattern-axis title goes where the 2D graph's y-title choice says:
// "-none-" draws none; Top, Cent and Bott stand it by the axis' last,
// middle and first pattern (its top, middle or bottom there); Vert stacks
// its letters, Rot- and Rot+ turn it a quarter each way.
TEST_F(Series_Window, TheSurfacePatternTitleStandsAsTheYTitleChoiceSays) {
  const float rotation = 0, elevation = 22;
  std::vector<seam::Image> pictures(11);
  seam::Image untitled;
  seam::Script_Action([] { Open_Series(); });
  seam::Script_Menu_Command(40125);
  seam::Script_Action([&] {
    for (int choice = 1; choice <= 10; ++choice) {
      Preferences().LabelY_Position = choice;
      Plot_Graph3DSurface(rotation, elevation);
      pictures[static_cast<std::size_t>(choice)] = seam::Grab_Drawing(0);
    }
    Grid().y_title = "";
    Plot_Graph3DSurface(rotation, elevation);
    untitled = seam::Grab_Drawing(0);
  });
  Run();
  ASSERT_GT(untitled.width, 100);
  EXPECT_TRUE(Ink_Added(pictures[1], untitled).pixels.empty());
  const auto [far_u, far_v] = Far_Corner(rotation, elevation);
  const double near_u = 1 - far_u;
  const auto axis_at = [&](double v) { return Box_Pixel::Of(untitled, near_u, v, 0, rotation, elevation); };
  struct Place {
    double v;   // the pattern the title stands by
    int first;  // the choice of its stacked letters, then Rot-, Rot+
  };
  std::vector<std::pair<double, double>> anchors;
  for (const Place& place : {Place{1, 2}, Place{0.5, 5}, Place{0, 8}}) {
    SCOPED_TRACE(testing::Message() << "by pattern " << place.v);
    std::vector<Ink> inks;
    for (int c = place.first; c < place.first + 3; ++c) {
      inks.push_back(Ink_Added(pictures[static_cast<std::size_t>(c)], untitled));
      ASSERT_GT(inks.back().pixels.size(), 100u) << c;
    }
    // The line all three turns share: their tops by the last pattern,
    // their middles by the middle one, their bottoms by the first.
    const auto line = [&](const Ink& i) {
      return place.v == 1 ? i.top : place.v == 0 ? i.bottom : 0.5 * (i.top + i.bottom);
    };
    // (The longer column of stacked letters may be moved further to stay
    // inside the window.)
    for (const Ink& i : inks) {
      EXPECT_NEAR(line(i), line(inks[1]), &i == &inks[0] ? 20 : 4);
      EXPECT_NEAR(i.Centre_X(), inks[1].Centre_X(), 8);
      EXPECT_GT(i.bottom - i.top, 3 * (i.right - i.left));
    }
    // Rot- and Rot+ are each other half turned; the stacked letters are
    // neither, turned or not.
    EXPECT_GT(Overlap(inks[1], inks[2], true), 0.8);
    EXPECT_LT(Overlap(inks[1], inks[2], false), 0.6);
    EXPECT_LT(Overlap(inks[0], inks[1], false), 0.6);
    EXPECT_LT(Overlap(inks[0], inks[1], true), 0.6);
    anchors.emplace_back(inks[1].Centre_X(), line(inks[1]));
  }
  // Along the axis from its first pattern to its last: the bottom place
  // first, then the middle, then the top.
  const Box_Pixel first = axis_at(0), last = axis_at(1);
  const auto along = [&](const std::pair<double, double>& a) {
    return (a.first - first.x) * (last.x - first.x) + (a.second - first.y) * (last.y - first.y);
  };
  EXPECT_GT(along(anchors[0]), along(anchors[1]));
  EXPECT_GT(along(anchors[1]), along(anchors[2]));
}

// ---- the generic graphics mode ---------------------------------------------------

// The pixel of a point of a generic plot drawn in units x0..x1, y0..y1 on
// the area (a0, b0)-(a1, b1) of a picture.
struct Generic_Map {
  int width, height;
  double x0, x1, y0, y1, a0 = 0.15, b0 = 0.15, a1 = 0.85, b1 = 0.85;
  int Px(double x) const { return static_cast<int>(std::floor(width * (a0 + (a1 - a0) * (x - x0) / (x1 - x0)))); }
  int Py(double y) const { return static_cast<int>(std::floor(height * (1 - (b0 + (b1 - b0) * (y - y0) / (y1 - y0))))); }
};

const char* const Example_Gdf =
    "TITLE Temperature series\nN_PLOTS 2\nLEGEND_X T (K)\nLEGEND_Y Intensity\nPLOT_TYPE polyline\n"
    "{/ First run\nerrbar\nN_POINTS 2\n10.0 5.2 0.4\n20.0 6.1 0.5\n/}\n"
    "{/ Second run\nN_POINTS 2\n10.0 4.8\n20.0 5.5\nscatter\n/}\n";

TEST_F(Series_Window, GenericModeWindowHasItsMenuAndItsToolBar) {
  std::vector<std::string> menu;
  std::vector<int> on_bar, off_bar;
  std::vector<std::pair<int, int>> commands;
  seam::Script_Menu_Command(40179);
  seam::Script_Action([&] {
    const int w = Generic().generic_window;
    menu = seam::Menu_Lines(seam::Window_Menu(w));
    Menu_Mnemonics::Expect_Alt_Letters(seam::Window_Menu(w));
    for (int c : {40200, 40203, 40198, 40201, 40205, 40195, 40196, 40206})
      (seam::Tool_Button_Reachable(w, c) ? on_bar : off_bar).push_back(c);
    // The menu's Close comes to the mode as the window's command: the
    // welcome screen stays and the window with it.
    seam::Click_Tool_Button(w, Generic_Command::Close);
  });
  seam::Script_Action([&] {
    commands.emplace_back(wk::Window_Exists(Generic().generic_window), 0);
    seam::Click_Tool_Button(Generic().generic_window, Generic_Command::Exit);
  });
  seam::Script_Action([&] { commands.emplace_back(wk::Window_Exists(Generic().generic_window), 1); });
  Run();
  EXPECT_EQ(menu, (std::vector<std::string>{"0 &File", "  40200 Open ...", "  -", "  40203 Close", "  -",
                                            "  40201 Print", "  -", "  0 Export Graphics as...",
                                            "    40195 PostScript File (.ps) | Save plot as postscript format",
                                            "    40196 Enhanced Windows Metafile (.emf)", "  -", "  40205 Exit", "0 &Options",
                                            "  40206 Preferences"}));
  EXPECT_EQ(on_bar, (std::vector<int>{40200, 40203, 40198, 40201, 40205}));
  EXPECT_EQ(off_bar, (std::vector<int>{40195, 40196, 40206}));
  EXPECT_EQ(commands, (std::vector<std::pair<int, int>>{{1, 0}, {0, 1}}));
}

TEST_F(Series_Window, GenericPlotTypesAreDrawnWhereTheirValuesSayAndExportedAsPostScriptAndMetafile) {
  const fs::path xy = scratch.Path() / "example.gdf", histo = scratch.Path() / "bars.gdf",
                 polar = scratch.Path() / "polar.gdf", pie = scratch.Path() / "pie.gdf";
  Engine_Test::Write_Text_File(xy, Example_Gdf);
  Engine_Test::Write_Text_File(histo, "N_PLOTS 1\nPLOT_TYPE histo\n{/ h\nN_POINTS 3\n10 3\n11 1\n14 2\n/}\n");
  Engine_Test::Write_Text_File(polar, "N_PLOTS 1\nPLOT_TYPE polar\n{/ p\nN_POINTS 5\n1 0\n2 90\n3 180\n4 270\n5 0\n/}\n");
  std::string slices = "N_PLOTS 1\nPLOT_TYPE piech\n{/ s\nN_POINTS 14\n";
  for (int j = 1; j <= 14; ++j) slices += std::to_string(j) + " 1.0 slice" + std::to_string(j) + "\n";
  Engine_Test::Write_Text_File(pie, slices + "legend\n/}\n");
  std::vector<seam::Image> pictures;
  int window = 0;
  bool closed = false;
  const auto open = [&](const fs::path& file) {
    seam::Script_Action([&window, file] {
      window = Generic().generic_window;
      seam::Queue_File_Answer({file.string()});
      seam::Click_Tool_Button(window, Generic_Command::Open);
    });
    seam::Script_Action([&] { pictures.push_back(seam::Grab_Drawing(window)); });
  };
  seam::Script_Menu_Command(40179);
  open(xy);
  seam::Script_Action([&] {
    seam::Queue_File_Answer({(scratch.Path() / "plot.emf").string()});
    seam::Click_Tool_Button(window, Generic_Command::Export_Ps);
  });
  seam::Script_Action([&] {
    seam::Queue_File_Answer({(scratch.Path() / "plain").string()});
    seam::Click_Tool_Button(window, Generic_Command::Export_Emf);
  });
  open(histo);
  seam::Script_Action([&] {
    seam::Queue_File_Answer({(scratch.Path() / "bars.svg").string()});
    seam::Click_Tool_Button(window, Generic_Command::Export_Ps);
  });
  open(polar);
  open(pie);
  // Printing goes through the hardcopy options, which start from the
  // PostScript printer's file.
  std::string offered;
  seam::Script_Action([&] {
    seam::Queue_Dialog_Answer({.dialog = Hardcopy_Options_Dialog,
                               .entries = {{Hardcopy_File_Field, (scratch.Path() / "printed.ps").string()}},
                               .look = [&] { offered = wk::Field_Text(Hardcopy_Options_Dialog, Hardcopy_File_Field); }});
    seam::Click_Tool_Button(window, Generic_Command::Print);
  });
  seam::Script_Action([&] { seam::Click_Tool_Button(window, Generic_Command::Exit); });
  seam::Script_Action([&] { closed = !wk::Window_Exists(window); });
  Run();
  ASSERT_EQ(pictures.size(), 4u);
  EXPECT_TRUE(closed);
  const Plotter_Preferences p;
  const wk::Colour c1 = wk::Colour_Of_Number(p.Profile_Styles[0].Line_Colour),
                   c2 = wk::Colour_Of_Number(p.Profile_Styles[1].Line_Colour),
                   m2 = wk::Colour_Of_Number(p.Profile_Styles[1].Marker_Colour);
  // XY: the y range widened by the largest error value, 0.5, both ways;
  // curve 1 a line with bars of half its error value each side, curve 2
  // markers only.
  const seam::Image& a = pictures[0];
  const Generic_Map at{a.width, a.height, 10, 20, 4.3, 6.6};
  EXPECT_TRUE(Near(a, at.Px(15), at.Py(5.65), c1, 1, 30));
  EXPECT_TRUE(Near(a, at.Px(10), at.Py(5.38), c1, 1, 30));  // the bar of 0.4 reaches 5.4
  EXPECT_FALSE(Near(a, at.Px(10), at.Py(5.5), c1, 1, 30));
  EXPECT_TRUE(Near(a, at.Px(10), at.Py(5.02), c1, 1, 30));  // and goes down to 5.0
  EXPECT_FALSE(Near(a, at.Px(10), at.Py(4.93), c1, 1, 30));
  EXPECT_TRUE(Near(a, at.Px(10), at.Py(4.8), m2, 2, 30));
  EXPECT_FALSE(Near(a, at.Px(15), at.Py(5.15), c2, 2, 30));  // no line between the markers
  // The exports: the extension replaced whatever it was, or appended; both
  // from the one selector of the two formats.
  const auto selectors = seam::Shown_File_Selectors();
  ASSERT_GE(selectors.size(), 4u);
  for (std::size_t k : {1u, 2u}) {
    EXPECT_EQ(selectors[k].title, "Export Graphics Files");
    EXPECT_EQ(selectors[k].filter, "Graphic Plot File|*.ps; *.emf|");
    EXPECT_EQ(selectors[k].mode, wk::File_Mode::Save);
    EXPECT_EQ(selectors[k].start, "");
  }
  EXPECT_FALSE(fs::exists(scratch.Path() / "plot.emf"));
  EXPECT_FALSE(fs::exists(scratch.Path() / "bars.svg"));
  const auto read = [](const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  // The PostScript page, rendered a pixel a point, shows curve 1 where the
  // window does.
  ASSERT_TRUE(fs::exists(scratch.Path() / "plot.ps"));
  EXPECT_EQ(read(scratch.Path() / "plot.ps").substr(0, 4), "%!PS");
  const auto page = Hardcopy_Files::Render_PostScript(scratch.Path() / "plot.ps", scratch.Path() / "plot_ps.png");
  ASSERT_TRUE(page.has_value());
  ASSERT_EQ(page->width, a.width);
  EXPECT_TRUE(Near(*page, at.Px(15), at.Py(5.65), c1, 2, 40));
  // The metafile: its header first, its end last, figures between.
  const Hardcopy_Files::Emf_Outline metafile = Hardcopy_Files::Read_Emf(scratch.Path() / "plain.emf");
  EXPECT_TRUE(metafile.header);
  EXPECT_EQ(metafile.last_record, 14u);
  EXPECT_GT(metafile.figures, 3);
  // Printed into the PostScript file the options were given.
  EXPECT_EQ(offered, "filename.ps");
  EXPECT_EQ(read(scratch.Path() / "printed.ps").substr(0, 4), "%!PS");
  EXPECT_TRUE(seam::Shown_Print_Dialogs().empty());
  // The numbers written on the histogram's axes, as its export holds them.
  std::vector<double> numbers;
  {
    const std::string ps = read(scratch.Path() / "bars.ps");
    for (std::size_t end = ps.find(") show"); end != std::string::npos; end = ps.find(") show", end + 1)) {
      const std::size_t begin = ps.rfind('(', end);
      if (begin == std::string::npos) continue;
      try {
        std::size_t used = 0;
        const std::string text = ps.substr(begin + 1, end - begin - 1);
        const double v = std::stod(text, &used);
        if (used == text.size()) numbers.push_back(v);
      } catch (...) {
      }
    }
  }
  const auto written = [&](double v) {
    return std::any_of(numbers.begin(), numbers.end(), [v](double n) { return std::abs(n - v) < 1e-9; });
  };
  EXPECT_TRUE(written(10) && written(14)) << ::testing::PrintToString(numbers);
  EXPECT_FALSE(written(3.5)) << ::testing::PrintToString(numbers);
  // Histogram: the x axis spans the abscissas, 10 to 14, and the three
  // bars of heights 3, 1, 2 from zero share it evenly (the abscissas do
  // not place them).
  const seam::Image& h = pictures[1];
  const Generic_Map hb{h.width, h.height, 10, 14, 0, 3};
  const auto bar = [](int i) { return 10 + (i + 0.5) * 4.0 / 3; };
  EXPECT_TRUE(Near(h, hb.Px(bar(0)), hb.Py(2.5), c1, 0, 20));
  EXPECT_FALSE(Near(h, hb.Px(bar(1)), hb.Py(1.5), c1, 0, 20));
  EXPECT_TRUE(Near(h, hb.Px(bar(1)), hb.Py(0.5), c1, 0, 20));
  EXPECT_TRUE(Near(h, hb.Px(bar(2)), hb.Py(1.5), c1, 0, 20));
  EXPECT_FALSE(Near(h, hb.Px(10.1), hb.Py(0.5), c1, 0, 20));  // a gap before the first bar
  // Polar: a largest radius of 5; the point at radius 2, 90 degrees.
  const seam::Image& q = pictures[2];
  const double aspect = (q.width * 0.7) / (q.height * 0.7);
  const Generic_Map pq{q.width, q.height, -5 * aspect, 5 * aspect, -5, 5, 0.1, 0.1, 0.8, 0.8};
  const wk::Colour mk = wk::Colour_Of_Number(p.Profile_Styles[0].Marker_Colour);
  EXPECT_TRUE(Near(q, pq.Px(0), pq.Py(2), mk, 2, 30));
  EXPECT_TRUE(Near(q, pq.Px(-3), pq.Py(0), mk, 2, 30));
  EXPECT_FALSE(Near(q, pq.Px(0), pq.Py(-2), mk, 2, 30));
  // Pie: 14 equal slices from 90 degrees; 13 and 14 take the colours of 1
  // and 2.
  const seam::Image& e = pictures[3];
  const double ea = (e.width * 0.6) / (e.height * 0.6);
  const Generic_Map pe{e.width, e.height, -ea, ea, -1, 1, 0.2, 0.2, 0.8, 0.8};
  const auto slice = [&](int j) {
    const double t = (90 + (j - 0.5) * 360.0 / 14) * 3.141592653589793 / 180;
    return e.At(pe.Px(0.6 * std::cos(t)), pe.Py(0.6 * std::sin(t)));
  };
  EXPECT_LE(Pixel_Checks::Distance(slice(1), c1), 10);
  EXPECT_LE(Pixel_Checks::Distance(slice(2), c2), 10);
  EXPECT_LE(Pixel_Checks::Distance(slice(13), c1), 10);
  EXPECT_LE(Pixel_Checks::Distance(slice(14), c2), 10);
}

TEST_F(Series_Window, EveryOpenStartsCleanAndAReadErrorLeavesThePlotShownBefore) {
  const fs::path first = scratch.Path() / "first.gdf", second = scratch.Path() / "second.gdf",
                 bad = scratch.Path() / "bad.gdf";
  Engine_Test::Write_Text_File(first, Example_Gdf);
  Engine_Test::Write_Text_File(second, "N_PLOTS 2\n{/ a\nN_POINTS 1\n1 2\n/}\n{/ b\nN_POINTS 1\n1 3\n/}\n");
  Engine_Test::Write_Text_File(bad, "N_PLOTS 1\n{/ a\nN_POINTS 9\n1 2\n/}\n");
  Generic_Graph_State after_second, after_bad;
  int window = 0;
  seam::Script_Menu_Command(40179);
  for (const fs::path* f : {&first, &second, &bad}) {
    seam::Script_Action([&window, f] {
      window = Generic().generic_window;
      seam::Queue_File_Answer({f->string()});
      seam::Click_Tool_Button(window, Generic_Command::Open);
    });
    if (f == &second) seam::Script_Action([&] { after_second = Generic(); });
  }
  seam::Script_Action([&] { after_bad = Generic(); });
  seam::Script_Action([&] { seam::Click_Close_Box(window); });
  Run();
  EXPECT_EQ(after_second.title, "");
  EXPECT_FALSE(after_second.errbar_on[0]);
  EXPECT_FALSE(after_second.scatter_on[1]);
  EXPECT_EQ(after_second.n_plots, 2);
  EXPECT_EQ(after_bad.n_plots, 2);
  EXPECT_EQ(after_bad.y_values, after_second.y_values);
  EXPECT_EQ(after_bad.file_name, bad.string());
  EXPECT_TRUE(Box_Shown("**** ERROR: " + bad.string() + ", line 3: N_POINTS 9 runs past the last line of the file") ||
              Box_Shown(bad.string() + ", line 3: N_POINTS 9 runs past the last line of the file"));
}

// A file whose point count on a curve's "{/" line is not the count of its
// points: the box names the file and the line, and the window keeps the
// plot it showed (the caller draws nothing after a refusal).
TEST_F(Series_Window, AFileWhoseCountsDisagreeIsRefusedAndThePlotStays) {
  const fs::path good = scratch.Path() / "good.gdf", bad = scratch.Path() / "counts.gdf";
  Engine_Test::Write_Text_File(good, Example_Gdf);
  // Six points: past the four values the example left.
  Engine_Test::Write_Text_File(bad, "N_PLOTS 1\n{/ N_POINTS 1\nN_POINTS 6\n1 2\n3 4\n5 6\n7 8\n9 0\n1 1\n/}\n");
  seam::Image before, after;
  int window = 0;
  seam::Script_Menu_Command(40179);
  for (const fs::path* f : {&good, &bad}) {
    seam::Script_Action([&window, f] {
      window = Generic().generic_window;
      seam::Queue_File_Answer({f->string()});
      seam::Click_Tool_Button(window, Generic_Command::Open);
    });
    seam::Script_Action([&, f] { (f == &good ? before : after) = seam::Grab_Drawing(window); });
  }
  // What stays is the plot; the refused file is the mode's file, so a
  // Reload refuses it again and draws nothing.
  seam::Image reloaded;
  seam::Script_Action([&] { seam::Click_Tool_Button(window, Generic_Command::Reload); });
  seam::Script_Action([&] { reloaded = seam::Grab_Drawing(window); });
  seam::Script_Action([&] { seam::Click_Close_Box(window); });
  Run();
  EXPECT_TRUE(Box_Shown(bad.string() +
                        ", line 3: N_POINTS 6 disagrees with the N_POINTS 1 on line 2, the curve's \"{/\" line"));
  ASSERT_GT(before.width, 100);
  // The example's curve is on the picture, and nothing of it changed.
  const Plotter_Preferences p;
  EXPECT_GT(Pixel_Checks::Pixels_Of(before, wk::Colour_Of_Number(p.Profile_Styles[0].Line_Colour), 30), 50);
  EXPECT_EQ(Pixel_Checks::Differing_Pixels(before, after, 0), 0);
  EXPECT_EQ(Pixel_Checks::Differing_Pixels(before, reloaded, 0), 0);
  EXPECT_EQ(Generic().file_name, bad.string());
}

// Each text of a generic plot in its own colour, the frame black, the title
// where its position puts it and the legend box drawn on all four sides.
TEST_F(Series_Window, GenericTextsTakeTheirOwnColoursAndTheFrameAndLegendAreWhole) {
  const fs::path xy = scratch.Path() / "legend.gdf";
  Engine_Test::Write_Text_File(xy, "TITLE A title\nLEGEND_X T (K)\nLEGEND_Y Intensity\nN_PLOTS 1\n{/ one\nlegend\nN_POINTS 2\n10 4.3\n20 6.6\n/}\n");
  const wk::Colour title{200, 0, 0}, label_x{0, 0, 200}, label_y{0, 160, 0}, scale_x{200, 0, 200},
      scale_y{230, 120, 0};
  const auto number = [](wk::Colour c) { return c.red + 256 * c.green + 65536 * c.blue; };
  seam::Image picture;
  seam::Script_Action([&] {
    Plotter_Preferences& p = Preferences();
    p.Title_Colour = number(title), p.Title_Position = 2;
    p.LabelX_Colour = number(label_x), p.LabelY_Colour = number(label_y);
    p.ScaleX_Colour = number(scale_x), p.ScaleY_Colour = number(scale_y);
  });
  seam::Script_Menu_Command(40179);
  seam::Script_Action([&] {
    seam::Queue_File_Answer({xy.string()});
    seam::Click_Tool_Button(Generic().generic_window, Generic_Command::Open);
  });
  seam::Script_Action([&] {
    picture = seam::Grab_Drawing(Generic().generic_window);
    seam::Click_Close_Box(Generic().generic_window);
  });
  Run();
  ASSERT_GT(picture.width, 100);
  for (wk::Colour c : {title, label_x, label_y, scale_x, scale_y})
    EXPECT_GT(Pixel_Checks::Pixels_Of(picture, c, 20), 10) << c.red << " " << c.green << " " << c.blue;
  // The title left-justified at the plot area's left edge.
  int title_right = 0;
  for (int y = 0; y < picture.height * 15 / 100; ++y)
    for (int x = 0; x < picture.width; ++x)
      if (Pixel_Checks::Distance(picture.At(x, y), title) <= 20) title_right = std::max(title_right, x);
  EXPECT_GT(title_right, 0);
  EXPECT_LT(title_right, picture.width / 2);
  // The frame's top edge black from end to end.
  const Generic_Map at{picture.width, picture.height, 10, 20, 4.3, 6.6};
  int black = 0, across = 0;
  for (int x = at.Px(10.5); x < at.Px(19.5); ++x, ++across) black += Near(picture, x, at.Py(6.6), wk::Black, 1, 30);
  EXPECT_EQ(black, across);
  int other = 0;
  for (int x = at.Px(10.5); x < at.Px(19.5); ++x) other += Near(picture, x, at.Py(6.6), label_x, 1, 30);
  EXPECT_EQ(other, 0);
  // The legend box: its right and bottom edges are there as its left one.
  const int right = picture.width * 95 / 100, bottom = picture.height * 50 / 100,
            mid_y = picture.height * 32 / 100, mid_x = picture.width * 90 / 100;
  EXPECT_TRUE(Near(picture, picture.width * 85 / 100, mid_y, wk::Black, 2, 30));
  EXPECT_TRUE(Near(picture, right, mid_y, wk::Black, 2, 30));
  EXPECT_TRUE(Near(picture, mid_x, bottom, wk::Black, 2, 30));
}

// What a new file does not say stays as the plot held it: a file without a
// plot type is read as the pie shown before it; a file of another kind is
// not read and leaves the plot; a file refused is still the mode's file;
// Preferences redraws nothing.  Every Open starts from the current
// directory's ".gdf".
TEST_F(Series_Window, AnOpenKeepsWhatTheNewFileDoesNotSay) {
  const fs::path pie = scratch.Path() / "pie.gdf", untyped = scratch.Path() / "untyped.gdf",
                 other = scratch.Path() / "other.txt", bad = scratch.Path() / "bad.gdf";
  Engine_Test::Write_Text_File(pie, "N_PLOTS 1\nPLOT_TYPE piech\n{/ s\nN_POINTS 2\n1 1.0 Iron\n2 3.0 Zinc\nlegend\n/}\n");
  Engine_Test::Write_Text_File(untyped, "N_PLOTS 1\n{/ A\nN_POINTS 2\n1 2 Alpha\n3 4 Beta\n/}\n");
  Engine_Test::Write_Text_File(other, Example_Gdf);
  Engine_Test::Write_Text_File(bad, "N_PLOTS 1\n{/ a\n/}\n");
  int window = 0, welcome_blue = 0, after_preferences_blue = 0;
  std::string proposed;
  Generic_Graph_State after_untyped, after_other;
  seam::Image untyped_picture, other_picture;
  seam::Script_Menu_Command(40179);
  seam::Script_Action([&] {
    window = Generic().generic_window;
    proposed = OS::Current_Directory() + Program_Identity().Path_Separator + ".gdf";
    welcome_blue = Pixel_Checks::Pixels_Of(seam::Grab_Drawing(window), wk::Blue, 60);
    seam::Click_Tool_Button(window, Generic_Command::Preferences);
  });
  seam::Script_Button(Preferences_Dialog_Id, Pref::Exit);
  seam::Script_Action([&] { after_preferences_blue = Pixel_Checks::Pixels_Of(seam::Grab_Drawing(window), wk::Blue, 60); });
  for (const fs::path* f : {&pie, &untyped, &other, &bad}) {
    seam::Script_Action([&window, f] {
      seam::Queue_File_Answer({f->string()});
      seam::Click_Tool_Button(window, Generic_Command::Open);
    });
    if (f == &untyped) seam::Script_Action([&] { after_untyped = Generic(), untyped_picture = seam::Grab_Drawing(window); });
    if (f == &other) seam::Script_Action([&] { after_other = Generic(), other_picture = seam::Grab_Drawing(window); });
  }
  seam::Script_Action([&] { seam::Click_Close_Box(window); });
  Run();
  EXPECT_GT(welcome_blue, 500);
  EXPECT_EQ(after_preferences_blue, welcome_blue);
  EXPECT_EQ(after_untyped.plot_type, "piech");
  EXPECT_EQ(after_untyped.legend_text[0], "Alpha");
  EXPECT_EQ(after_untyped.legend_text[1], "Beta");
  EXPECT_FLOAT_EQ(after_untyped.Y(1, 0), 4.0f);
  EXPECT_TRUE(Box_Shown("Incompatible format for Graphics representation!"));
  EXPECT_EQ(after_other.file_name, other.string());
  EXPECT_EQ(after_other.n_plots, 1);
  EXPECT_EQ(after_other.legend_text[0], "Alpha");
  EXPECT_EQ(Pixel_Checks::Differing_Pixels(untyped_picture, other_picture, 0), 0);
  EXPECT_TRUE(Box_Shown("Error reading the maximum points for curves!"));
  EXPECT_EQ(Generic().file_name, bad.string());
  const auto& selectors = seam::Shown_File_Selectors();
  ASSERT_EQ(selectors.size(), 4u);
  for (const auto& s : selectors) EXPECT_EQ(s.start, proposed);
}

// A summary of two blocks of one parameter, the title on its first line.
std::string Small_Seq(const std::string& title) {
  std::string t;
  for (int b = 1; b <= 2; ++b)
    t += "NEW_REFINEMENT  " + title + "\nNUMPAR    1\nN_PATT     1\nNPHASE     1\nPARVAL     1    " +
         std::to_string(100 * b) + ".0        1\nGLOBAL_CHI_2      1.5\n     1         R_Bragg(%):  5  0.5\n"
         "     1   Unit_Cell_Volume:  100.5  0.01\n     1    Weight_Fraction:  1.0  0.0\n  1  Scale  2.0  0.1\n";
  return t;
}

// A second summary keeps the title the first one gave the plot.
TEST_F(Series_Window, ASecondSummaryKeepsTheFirstOnesTitle) {
  const fs::path first = scratch.Path() / "first.seq", second = scratch.Path() / "second.seq";
  Engine_Test::Write_Text_File(first, Small_Seq("Sample series"));
  Engine_Test::Write_Text_File(second, Small_Seq("Other title"));
  std::string title_first, field_second;
  seam::Script_Menu_Command(40179);
  for (const fs::path* f : {&first, &second}) {
    seam::Script_Action([f] {
      seam::Queue_File_Answer({f->string()});
      seam::Click_Tool_Button(Generic().generic_window, Generic_Command::Open);
    });
    if (f == &second) seam::Script_Action([&] { field_second = wk::Field_Text(Seq_Dialog, Seq_Title); });
    seam::Script_Fill_Cell(Seq_Dialog, {Seq_Y_Grid, 6, 1, true});
    seam::Script_Button(Seq_Dialog, wk::OK_Button);
    if (f == &first) seam::Script_Action([&] { title_first = Generic().title; });
  }
  seam::Script_Action([] { seam::Click_Close_Box(Generic().generic_window); });
  Run();
  EXPECT_EQ(ORBX_Kit::Trim_Right(title_first), "Sample series");
  EXPECT_EQ(field_second, "Sample series");
  EXPECT_EQ(ORBX_Kit::Trim_Right(Generic().title), "Sample series");
  EXPECT_EQ(Generic().n_plots, 1);
  EXPECT_FLOAT_EQ(Generic().Y(1, 0), 2.0f);
}

// A summary of two blocks with 41 refined parameters, one phase.
std::string Wide_Seq() {
  std::string t;
  for (int b = 1; b <= 2; ++b) {
    t += "NEW_REFINEMENT       wide\nNUMPAR    41\nN_PATT     1\nNPHASE     1\n";
    t += "PARVAL     1    " + std::to_string(100 * b) + ".0        1\nGLOBAL_CHI_2      1.5\n";
    t += "     1         R_Bragg(%):  5  0.5\n     1   Unit_Cell_Volume:  100.5  0.01\n"
         "     1    Weight_Fraction:  1.0  0.0\n";
    for (int p = 1; p <= 41; ++p) t += "  " + std::to_string(p) + "  P" + std::to_string(p) + "  1.0  0.1\n";
  }
  return t;
}

TEST_F(Series_Window, TheParameterDialogKeepsOneAbscissaAndRefusesTheFortyFirstCurve) {
  const fs::path seq = scratch.Path() / "wide.seq";
  Engine_Test::Write_Text_File(seq, Wide_Seq());
  Generic_Graph_State seen;
  bool x_one = false, x_two = true, type_columns = true;
  seam::Script_Action([&] { seam::Queue_File_Answer({seq.string()}); });
  seam::Script_Menu_Command(40155);
  seam::Script_Fill_Cell(Seq_Dialog, {Seq_X_Grid, 3, 1, true});
  std::vector<int> frames;
  seam::Script_Action([&] {
    x_one = wk::Cell_Checked(Seq_Dialog, Seq_X_Grid, 1, 1);
    x_two = wk::Cell_Checked(Seq_Dialog, Seq_X_Grid, 3, 1);
    for (int f : {Seq_Title, Seq_Legend_X, Seq_Legend_Y, Seq_X_Grid, Seq_Y_Grid})
      frames.push_back(seam::Field_Group(Seq_Dialog, f));
  });
  seam::Script_Fill(Seq_Dialog, {Seq_Type_Radio, 2LL});
  seam::Script_Action([&] { type_columns = wk::Cell_Enabled(Seq_Dialog, Seq_Y_Grid, 1, 3); });
  seam::Script_Fill(Seq_Dialog, {Seq_Type_Radio, 1LL});
  for (int row = 1; row <= 41; ++row) seam::Script_Fill_Cell(Seq_Dialog, {Seq_Y_Grid, row, 1, true});
  seam::Script_Button(Seq_Dialog, wk::OK_Button);
  seam::Script_Action([&] {
    seen = Generic();
    seam::Click_Close_Box(Generic().generic_window);
  });
  Run();
  // The legends' three fields in their frame, each grid in its own.
  EXPECT_EQ(frames, (std::vector<int>{Seq_Legends_Frame, Seq_Legends_Frame, Seq_Legends_Frame, Seq_X_Frame,
                                      Seq_Y_Frame}));
  EXPECT_FALSE(x_one);
  EXPECT_TRUE(x_two);
  EXPECT_FALSE(type_columns);
  EXPECT_TRUE(Box_Shown("Maximum number of curves attained!"));
  EXPECT_EQ(seen.n_names, 46);
  EXPECT_EQ(seen.n_plots, 40);
  EXPECT_EQ(seen.n_points[0], 2);
  // The abscissa is the third quantity (R_Bragg), 5 in both blocks.
  EXPECT_FLOAT_EQ(seen.X(1, 0), 5.0f);
  EXPECT_EQ(seen.legend_text[39], "P35");
}

// The sequential run: the dialog's fields start KestranoC by argument
// vector on three numbered data files of the two-phase example at 110.5,
// 120.5 and 130.5 K, and the generic mode draws phase 1's cell volume
// from the summary against the temperature.
TEST_F(Series_Window, ASequentialRunIsStartedWaitedForAndItsSummaryDrawn) {
  const fs::path dir = scratch.Path() / "series";
  fs::create_directories(dir);
  const fs::path bench = Dravelin_Runs::Source / "bench/data";
  std::vector<std::string> pcr = Engine_Test::Read_Lines(bench / "nacl_mgo_20000.pcr");
  for (std::size_t i = 1; i < pcr.size(); ++i)
    if (pcr[i - 1].rfind("!Ipr", 0) == 0) pcr[i].replace(44, 4, "  -3");  // Rpa: a new summary
  std::ofstream(dir / "run.pcr") << [&] {
    std::string t;
    for (const auto& l : pcr) t += l + "\n";
    return t;
  }();
  const std::vector<std::string> data = Engine_Test::Read_Lines(bench / "nacl_mgo_20000.dat");
  for (int k = 1; k <= 3; ++k) {
    std::ofstream out(dir / ("pat" + std::to_string(k) + ".dat"));
    char range[96];
    // A slightly wider step at each temperature: a larger cell.
    const double step = 0.005 * (1 - 0.001 * k);  // 20000 points
    std::snprintf(range, sizeof range, "10.0000 %.7f %.4f  TSAMP %.1f", step, 10 + 19999 * step, 100.5 + 10 * k);
    out << data[0] << "\n" << range << "\n";
    for (std::size_t i = 2; i < data.size(); ++i) out << data[i] << "\n";
  }
  Generic_Graph_State seen;
  seam::Image picture;
  seam::Script_Action([&] {
    Preferences().Kestrano_Exe = std::getenv("KESTRANOC");
    seam::Queue_Dialog_Answer({151,
                               {{1326, std::string("series/run")},
                                {1407, std::string("series/pat")},
                                {1401, 1LL},
                                {1402, 3LL},
                                {1403, false}},
                               wk::OK_Button});
  });
  seam::Script_Menu_Command(40161);
  // (A selector cannot be answered with a file that is not there.)
  seam::Script_Action([&] {
    if (fs::exists(dir / "run.seq")) seam::Queue_File_Answer({(dir / "run.seq").string()});
    else seam::Queue_File_Cancel();
  });
  seam::Script_Menu_Command(40155);
  seam::Script_Fill_Cell(Seq_Dialog, {Seq_Y_Grid, 4, 1, true});
  seam::Script_Button(Seq_Dialog, wk::OK_Button);
  seam::Script_Action([&] {
    seen = Generic();
    picture = seam::Grab_Drawing(Generic().generic_window);
    seam::Click_Close_Box(Generic().generic_window);
  });
  Run();
  ASSERT_TRUE(fs::exists(dir / "run.seq"));
  EXPECT_EQ(seen.n_blocks, 3);
  EXPECT_EQ(seen.n_phases, 2);
  EXPECT_EQ(seen.n_names, 13 + 5);  // the example refines 13 parameters
  ASSERT_EQ(seen.n_plots, 1);
  EXPECT_EQ(seen.legend_text[0], "Unit_Cell_Volume");
  EXPECT_FLOAT_EQ(seen.X(0, 0), 110.5f);
  EXPECT_FLOAT_EQ(seen.X(2, 0), 130.5f);
  EXPECT_GT(seen.Y(2, 0), seen.Y(0, 0));
  EXPECT_NEAR(seen.Y(0, 0), 5.64f * 5.64f * 5.64f, 3.0f);
  // The curve through its first and last points.
  // The frame spans the values and the largest error bar beyond them.
  double m = 0;
  for (float e : seen.e_values) m = std::max(m, static_cast<double>(std::abs(e)));
  const double y0 = *std::min_element(seen.y_values.begin(), seen.y_values.end()) - m,
               y1 = *std::max_element(seen.y_values.begin(), seen.y_values.end()) + m;
  const Generic_Map at{picture.width, picture.height, 110.5, 130.5, y0, y1};
  const wk::Colour c1 = wk::Colour_Of_Number(Plotter_Preferences().Profile_Styles[0].Line_Colour);
  EXPECT_TRUE(Near(picture, at.Px(110.5) + 1, at.Py(seen.Y(0, 0)), c1, 2, 30));
  EXPECT_TRUE(Near(picture, at.Px(130.5) - 1, at.Py(seen.Y(2, 0)), c1, 2, 30));
}

}  // namespace

// Corners of the 3D box in the window's 1200 x 800 units, worked by hand:
// rotation 0 looks across the corner of the first x and the first pattern
// (a turn of 45 degrees), the floor spans 840 units across the middle
// (600) at its widest diagonal, 1.4144, and the box's height range fills 560
// units up from 120.  A rotation of 360 draws as 0, an elevation of 60 as
// the highest, 45.
TEST(Series_Projection, BoxCornersFallWhereTheTurnAndTiltPutThem) {
  const double r2 = std::sqrt(2.0), half_diagonal = r2 / 2 / 1.4144 * 840.0;
  const double lo45 = -0.7072 * r2 / 2, hi45 = 0.6 * r2 / 2 + 0.7072 * r2 / 2;
  struct Case {
    double u, v, w;
    float rotation, elevation;
    double gx, gy, depth;
  };
  const std::vector<Case> cases = {
      {0, 0, 0, 0, 0, 600, 120, -r2 / 2},
      {1, 0, 0, 0, 0, 600 + half_diagonal, 120, 0},
      {0, 0, 1, 0, 0, 600, 680, -r2 / 2},
      {1, 1, 0, 0, 0, 600, 120, r2 / 2},
      {0, 0, 0, 90, 45, 600 + half_diagonal, 120 + (0 - lo45) / (hi45 - lo45) * 560, 0},
      {0, 0, 1, 360, 60, 600, 120 + (0.3 * r2 - 0.5 - lo45) / (hi45 - lo45) * 560, -r2 / 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "point " << c.u << " " << c.v << " " << c.w << " rotation "
                                    << c.rotation << " elevation " << c.elevation);
    const Projected_Point p = Project_3D(c.u, c.v, c.w, c.rotation, c.elevation);
    EXPECT_NEAR(p.gx, c.gx, 1e-9);
    EXPECT_NEAR(p.gy, c.gy, 1e-9);
    EXPECT_NEAR(p.depth, c.depth, 1e-12);
  }
}
