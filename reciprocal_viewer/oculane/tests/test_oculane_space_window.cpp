// Oculane's 3D view driven as a user drives it: files of electron-
// diffraction planes and of diffractometer angles opened into the real main
// window, mouse drags, the settings dialogs and the cell determination.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "reciprocal_viewer/oculane/oculane_init.h"
#include "reciprocal_viewer/oculane/oculane_main.h"
#include "reciprocal_viewer/oculane/oculane_param.h"
#include "reciprocal_viewer/oculane/oculane_plot.h"
#include "reciprocal_viewer/oculane/tests/oculane_fixtures.h"
#include "reciprocal_viewer/oculane/tests/oculane_window_fixture.h"
#include "support/pixel_checks.h"
#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"

namespace {

namespace fs = std::filesystem;
namespace wk = Window_Kit;
namespace seam = Window_Kit::Test_Seam;
using namespace Oculane;
using namespace Oculane_Fixtures;

// Two square nets of 0.05 1/A about the tilt axis x, the second turned by
// 90 degrees into the xz plane; spots to d = 4 A.
const std::string Two_Nets_Cfl = "CELL 20 20 20 90 90 90\nSPGR P 1\nD_MIN 4.0\nELDFIL nets.eld\n";
const std::string Two_Nets_Eld =
    "reciprocal_bases\n0.05 0.05 90 0\n0.05 0.05 90 90\nend_reciprocal_bases\n";

const wk::Colour Black{0, 0, 0};

class Oculane_Space : public Window_Test {
 protected:
  fs::path Two_Nets() {
    Write_File(scratch.Path(), "nets.eld", Two_Nets_Eld);
    return Write_File(scratch.Path(), "nets.cfl", Two_Nets_Cfl);
  }
  // A primitive cubic lattice of a = 10 A seen in three planes about a*,
  // read through the input file `cfl` (which names "cube.eld").
  fs::path Cube(const std::string& cfl) {
    Write_File(scratch.Path(), "cube.eld",
               "reciprocal_bases\n0.1 0.1 90 0\n0.1 0.1414214 45 90\n0.1 0.1 90 90\n"
               "end_reciprocal_bases\n");
    return Write_File(scratch.Path(), "cube.cfl", cfl);
  }
};

// The point of the 3D view's projection, with the pan offsets.
Pixel Pixel_3D(double x, double y) {
  const auto& s = State();
  return Pixel_Of(s.Translate_X + x, s.Translate_Y + y);
}

wk::Colour Class_Colour(int c) { return wk::Colour_Of_Number(State().Intensity_Colours[c - 1]); }

// The index of the point nearest to (x, y, z).
int Point_At(float x, float y, float z) {
  const auto& s = State();
  for (int i = 0; i < s.N_Points_3D; ++i) {
    const auto& p = s.Points_3D[static_cast<std::size_t>(i)];
    if (std::fabs(p[0] - x) < 1e-4f && std::fabs(p[1] - y) < 1e-4f && std::fabs(p[2] - z) < 1e-4f)
      return i;
  }
  return -1;
}

TEST_F(Oculane_Space, AnElectronDiffractionFileOpensInTheThreeDimensionalView) {
  Open(Two_Nets());
  seam::Image picture;
  Pixel first_net, second_net_above, origin_axis;
  bool bar = false, checked_3d = false, checked_rotate = false, greyed_2d = false, observed = false;
  int points = 0;
  std::string status;
  seam::Script_Action([&] {
    picture = seam::Grab_Drawing(0);
    first_net = Pixel_3D(0.0, 0.1);         // (0, 2) of the first net
    second_net_above = Pixel_3D(0.1, 0.0);  // (2, 0) of both nets, the first drawn first
    origin_axis = Pixel_3D(0.025, 0.0);     // on the a* axis, between the spots
    bar = wk::Tool_Bar_Shown(Space_Bar) && !wk::Tool_Bar_Shown(Plane_Bar);
    checked_3d = wk::Menu_Checked(Command::View_3D);
    checked_rotate = wk::Menu_Checked(Command::Rotate_XY);
    greyed_2d = !wk::Menu_Enabled(Command::View_2D);
    observed = wk::Menu_Checked(Command::Observed) && State().Show_Observed;
    points = State().N_Points_3D;
    status = wk::Status_Text(2);
  });
  Oculane_Main({});
  EXPECT_TRUE(bar);
  EXPECT_TRUE(checked_3d);
  EXPECT_TRUE(checked_rotate);
  EXPECT_TRUE(greyed_2d);
  EXPECT_TRUE(observed);
  // Each net: (2*6+1)^2 - 1 nodes inside the index square, 80 within 0.25.
  EXPECT_EQ(points, 2 * 80);
  EXPECT_EQ(status, "     20.0000     20.0000     20.0000   90.00   90.00   90.00");
  ASSERT_GT(picture.width, 200);
  // Column 4 is 10 for the first net, 20 for the second: classes 1 and 20.
  EXPECT_TRUE(
      Pixel_Checks::Pixel_Is(picture, first_net.column, first_net.row, Class_Colour(1), 60));
  EXPECT_TRUE(Pixel_Checks::Pixel_Is(picture, origin_axis.column, origin_axis.row,
                                     wk::Colour{0, 0, 255}, 80));  // a* of cell 1
  EXPECT_EQ(seam::Unanswered_Count(), 0);
}

TEST_F(Oculane_Space, AVerticalDragOfHalfTheHeightTurnsEverythingByNinetyDegreesAboutX) {
  Open(Two_Nets());
  seam::Image before, after;
  Pixel target;
  int chosen = -1;
  int w = 0, h = 0;
  seam::Script_Action([&] {
    before = seam::Grab_Drawing(0);
    w = wk::Drawing_Width(0);
    h = wk::Drawing_Height(0);
    chosen = Point_At(0, 0, 0.1f);  // (0, 2) of the second net
    seam::Send_Mouse(0, seam::Mouse_Action::Press, w / 2, h / 4);
    seam::Send_Mouse(0, seam::Mouse_Action::Move, w / 2, h / 4 + h / 2);
  });
  seam::Script_Action(
      [&] { seam::Send_Mouse(0, seam::Mouse_Action::Release, w / 2, h / 4 + h / 2); });
  std::array<float, 5> moved{};
  Vec3 a_star{}, c_star{};
  bool dragging = true;
  seam::Script_Action([&] {
    after = seam::Grab_Drawing(0);
    moved = State().Points_3D[static_cast<std::size_t>(chosen)];
    target = Pixel_3D(moved[0], moved[1]);
    a_star = State().Cell_Vectors_B[0][1];
    c_star = State().Cell_Vectors_A[0][3];
    dragging = State().Mouse_Drag;
  });
  Oculane_Main({});
  ASSERT_GE(chosen, 0);
  const float angle = 180.0f / static_cast<float>(h) * static_cast<float>(h / 2);
  const float c = std::cos(angle * static_cast<float>(M_PI) / 180.0f);
  const float s = std::sin(angle * static_cast<float>(M_PI) / 180.0f);
  // (0, 0, 0.1) turned by the angle about x: (0, -0.1 s, 0.1 c).
  EXPECT_NEAR(moved[0], 0.0f, 1e-6f);
  EXPECT_NEAR(moved[1], -0.1f * s, 1e-5f);
  EXPECT_NEAR(moved[2], 0.1f * c, 1e-5f);
  EXPECT_EQ(moved[3], 20.0f);            // the intensity stays
  EXPECT_NEAR(a_star[0], 0.05f, 1e-6f);  // a* lies on the axis
  EXPECT_NEAR(c_star[1], -0.05f * s, 1e-5f);
  EXPECT_FALSE(dragging);
  // The chosen dot (class 20) now sits where the rotation put it; before
  // the drag a dot of the first net (class 1) was there.
  EXPECT_TRUE(Pixel_Checks::Pixel_Is(before, target.column, target.row, Class_Colour(1), 60));
  EXPECT_TRUE(Pixel_Checks::Pixel_Is(after, target.column, target.row, Class_Colour(20), 60));
}

struct Drag_Case {
  const char* name;
  int keys;
  bool points_turn, reference_turns, drawn_turns;
};

TEST_F(Oculane_Space, CtrlAndShiftChooseWhatAHorizontalDragTurns) {
  const std::vector<Drag_Case> cases = {
      {"left button alone", 0, true, true, true},
      {"with Ctrl: the drawn cells only", wk::Held_Ctrl, false, false, true},
      {"with Shift: the points and the reference axes", wk::Held_Shift, true, true, false},
  };
  const fs::path cfl = Two_Nets();
  for (const Drag_Case& d : cases) {
    SCOPED_TRACE(d.name);
    seam::Clear_Records();
    Open(cfl);
    std::array<float, 5> point{};
    Vec3 reference{}, drawn{};
    seam::Script_Action([&] {
      const int w = wk::Drawing_Width(0), h = wk::Drawing_Height(0);
      seam::Send_Mouse(0, seam::Mouse_Action::Press, w / 4, h / 2, wk::Left_Button, d.keys);
      seam::Send_Mouse(0, seam::Mouse_Action::Move, w / 4 + w / 2, h / 2, wk::Left_Button, d.keys);
      seam::Send_Mouse(0, seam::Mouse_Action::Release, w / 4 + w / 2, h / 2, wk::Left_Button,
                       d.keys);
    });
    seam::Script_Action([&] {
      point = State().Points_3D[static_cast<std::size_t>(State().ED_Planes[0].Spot_1 - 1)];
      reference = State().Cell_Vectors_A[0][1];
      drawn = State().Cell_Vectors_B[0][1];
    });
    Oculane_Main({});
    // About y, (0.05, 0, 0) goes towards -z.
    EXPECT_NEAR(point[0], d.points_turn ? 0.0f : 0.05f, 2e-3f);
    EXPECT_NEAR(reference[0], d.reference_turns ? 0.0f : 0.05f, 2e-3f);
    EXPECT_NEAR(drawn[0], d.drawn_turns ? 0.0f : 0.05f, 2e-3f);
    if (d.drawn_turns) { EXPECT_NEAR(drawn[2], -0.05f, 2e-3f); }
  }
}

TEST_F(Oculane_Space, PanZoomAndTheViewWithoutObservedPoints) {
  Open(Two_Nets());
  seam::Script_Menu_Command(Command::Translate);
  float scale = 0.0f, tx = 0.0f, ty = 0.0f, zoom_up = 0.0f, zoom_down = 0.0f, zoom_flat = 0.0f;
  std::array<float, 5> point{}, zoomed{};
  Vec3 drawn{};
  bool only_zoom = false;
  std::array<float, 5> hidden_after{};
  seam::Script_Action([&] {
    scale = State().Plot_Scale;
    point = State().Points_3D[0];
    seam::Send_Mouse(0, seam::Mouse_Action::Press, 100, 100);
    seam::Send_Mouse(0, seam::Mouse_Action::Move, 140, 80);
    seam::Send_Mouse(0, seam::Mouse_Action::Release, 140, 80);
  });
  seam::Script_Action([&] {
    tx = State().Translate_X;
    ty = State().Translate_Y;
  });
  seam::Script_Menu_Command(Command::Zoom);
  seam::Script_Action([&] {
    only_zoom = State().Mode_Zoom && !State().Mode_Translate && !State().Mode_Rotate_XY &&
                wk::Menu_Checked(Command::Zoom) && !wk::Menu_Checked(Command::Translate);
    seam::Send_Mouse(0, seam::Mouse_Action::Press, 100, 100);
    seam::Send_Mouse(0, seam::Mouse_Action::Move, 100, 99);
  });
  seam::Script_Action([&] {
    zoom_up = State().Zoom_3D;
    zoomed = State().Points_3D[0];
    drawn = State().Cell_Vectors_B[0][1];
    seam::Send_Mouse(0, seam::Mouse_Action::Move, 105, 99);
  });
  seam::Script_Action([&] {
    zoom_flat = State().Zoom_3D;
    seam::Send_Mouse(0, seam::Mouse_Action::Move, 105, 100);
    seam::Send_Mouse(0, seam::Mouse_Action::Release, 105, 100);
  });
  seam::Script_Action([&] { zoom_down = State().Zoom_3D; });
  // Observed points hidden: a rotation does nothing.
  seam::Script_Menu_Command(Command::Observed);
  seam::Script_Menu_Command(Command::Rotate_XY);
  seam::Script_Action([&] {
    seam::Send_Mouse(0, seam::Mouse_Action::Press, 100, 100);
    seam::Send_Mouse(0, seam::Mouse_Action::Move, 300, 250);
    seam::Send_Mouse(0, seam::Mouse_Action::Release, 300, 250);
  });
  seam::Script_Action([&] { hidden_after = State().Points_3D[0]; });
  Oculane_Main({});
  ASSERT_GT(scale, 0.0f);
  // 40 pixels right and 20 up, one unit per pixel.
  EXPECT_NEAR(tx, 40.0f / scale, 1e-4f);
  EXPECT_NEAR(ty, 20.0f / scale, 1e-4f);
  EXPECT_TRUE(only_zoom);
  EXPECT_FLOAT_EQ(zoom_up, 1.1f);
  EXPECT_FLOAT_EQ(zoom_flat, 1.1f);
  EXPECT_FLOAT_EQ(zoom_down, 1.1f * 0.9f);
  // The zoom scales the first four columns; the fifth keeps its value.
  ASSERT_NE(point[3], 0.0f);
  for (std::size_t k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(zoomed[k], 1.1f * point[k]) << k;
  EXPECT_EQ(zoomed[4], point[4]);
  EXPECT_FLOAT_EQ(drawn[0], 1.1f * 0.05f);
  for (std::size_t k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(hidden_after[k], 0.99f * point[k]) << k;
}

TEST_F(Oculane_Space, TheDMinDialogUndoesTheZoomAndRebuildsTheTurnedPoints) {
  Open(Two_Nets());
  seam::Script_Menu_Command(Command::Zoom);
  std::array<float, 5> unzoomed{};
  seam::Script_Action([&] {
    unzoomed = State().Points_3D[5];
    seam::Send_Mouse(0, seam::Mouse_Action::Press, 100, 100);
    seam::Send_Mouse(0, seam::Mouse_Action::Move, 100, 99);
    seam::Send_Mouse(0, seam::Mouse_Action::Release, 100, 99);
  });
  seam::Script_Action([] { seam::Queue_Dialog_Answer({Dmin_Dialog, {}, wk::Cancel_Button}); });
  seam::Script_Menu_Command(Command::Change_D_Min);
  float zoom_after_cancel = 0.0f, limit_after_cancel = 0.0f;
  Vec3 drawn_after_cancel{};
  std::array<float, 5> point_after_cancel{};
  seam::Script_Action([&] {
    zoom_after_cancel = State().Zoom_3D;
    point_after_cancel = State().Points_3D[5];
    drawn_after_cancel = State().Cell_Vectors_B[0][1];
    limit_after_cancel = State().XYZ_Limits[0][1];
    seam::Queue_Dialog_Answer({Dmin_Dialog, {{Dialog_Field::D_Min, 2.0}}, wk::OK_Button});
  });
  seam::Script_Menu_Command(Command::Change_D_Min);
  float d_min = 0.0f, limit = 0.0f;
  int points = 0;
  seam::Script_Action([&] {
    d_min = State().D_min;
    limit = State().XYZ_Limits[0][1];
    points = State().N_Points_3D;
  });
  Oculane_Main({});
  EXPECT_FLOAT_EQ(zoom_after_cancel, 1.0f);
  // Cancelled: the cell and the points are back at their size together.
  EXPECT_NEAR(drawn_after_cancel[0], 0.05f, 1e-6f);
  for (std::size_t k = 0; k < 5; ++k) EXPECT_NEAR(point_after_cancel[k], unzoomed[k], 1e-6f);
  EXPECT_FLOAT_EQ(limit_after_cancel, 0.25f);
  EXPECT_FLOAT_EQ(d_min, 2.0f);
  EXPECT_FLOAT_EQ(limit, 0.5f);  // a smaller d_min widens the limits
  // Each net to 0.5 1/A: 316 nodes; the rebuilt points are the new net.
  EXPECT_EQ(points, 2 * 316);
}

// The search installs the cell it finds as cell 1 and nothing more: the
// drawn axes the user turned, the status bar and the picture stay as they
// were until the user rebuilds the view.
TEST_F(Oculane_Space, DetermineUnitCellInstallsTheCellAndLeavesTheView) {
  Open(Cube("CELL 6 7 8 90 90 90\nSPGR P 1\nD_MIN 2.5\nELDFIL cube.eld\n"));
  std::string status_before, status;
  std::array<Vec3, 4> drawn_before{}, drawn{};
  Vec3 lengths{};
  Turn_Drawn_Cells(status_before, drawn_before);
  seam::Script_Menu_Command(Command::Determine_Cell);
  seam::Script_Action([&] {
    status = wk::Status_Text(2);
    drawn = State().Cell_Vectors_B[0];
    lengths = State().Cells[0].lengths;
  });
  Oculane_Main({});
  for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(lengths[k], 10.0f, 1e-3f);
  EXPECT_EQ(status_before.substr(0, 36), "      6.0000      7.0000      8.0000") << status_before;
  EXPECT_EQ(status, status_before);
  ASSERT_GT(std::fabs(drawn_before[1][2]), 1e-3f);  // the drag did turn the drawn a*
  for (std::size_t v = 0; v < 4; ++v)
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(drawn[v][k], drawn_before[v][k]) << v << k;
}

// Planes measured on a crystal of unknown cell: the file has no CELL line,
// opens in the 3D view with no cell, and the search finds the cubic cell
// of a = 10 A that the three planes about a* show.
TEST_F(Oculane_Space, PlanesWithoutACellOpenAndTheSearchFindsTheCell) {
  Open(Cube("TITLE unknown crystal\nD_MIN 2.5\nELDFIL cube.eld\n"));
  int cells_read = -1, points = 0, cells_found = -1;
  bool space_view = false, read_failed = true;
  seam::Script_Action([&] {
    read_failed = State().Input_Error;
    cells_read = State().N_Cells;
    points = State().N_Points_3D;
    space_view = wk::Tool_Bar_Shown(Space_Bar) && wk::Menu_Checked(Command::View_3D);
  });
  seam::Script_Menu_Command(Command::Determine_Cell);
  Vec3 lengths{};
  seam::Script_Action([&] {
    cells_found = State().N_Cells;
    lengths = State().Cells[0].lengths;
  });
  Oculane_Main({});
  EXPECT_TRUE(seam::Shown_Boxes().empty());
  EXPECT_FALSE(read_failed);
  EXPECT_EQ(cells_read, 0);
  EXPECT_TRUE(space_view);
  EXPECT_GT(points, 0);
  EXPECT_EQ(cells_found, 1);
  for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(lengths[k], 10.0f, 1e-3f);
}

// Angles measured on a crystal of unknown cell open in the 3D view too.
TEST_F(Oculane_Space, AnglesWithoutACellOpenWithTheirPoints) {
  Write_File(scratch.Path(), "m.ang", "60 30 0 0\n40 10 0 0\n");
  const fs::path cfl = Write_File(scratch.Path(), "m.cfl", "WAVE 1.0\nDIFGEOM 1\nANGFIL m.ang\n");
  Open(cfl);
  int points = 0, cells = -1;
  bool space_view = false;
  seam::Script_Action([&] {
    points = State().N_Points_3D;
    cells = State().N_Cells;
    space_view = wk::Tool_Bar_Shown(Space_Bar) && wk::Menu_Checked(Command::View_3D);
  });
  Oculane_Main({});
  EXPECT_TRUE(seam::Shown_Boxes().empty());
  EXPECT_EQ(cells, 0);
  EXPECT_TRUE(space_view);
  EXPECT_EQ(points, 2);
}

TEST_F(Oculane_Space, AnAnglesFileShowsItsMeasuredPointsAtOnce) {
  Write_File(scratch.Path(), "m.ang", "60 30 0 0\n40 10 0 0\n");
  const fs::path cfl =
      Write_File(scratch.Path(), "m.cfl",
                 "CELL 4 4 4 90 90 90\nSPGR P 1\nWAVE 1.0\nDIFGEOM 1\nANGFIL m.ang\n");
  Open(cfl);
  int points = 0;
  bool observed = false, plane_greyed = false;
  std::array<float, 5> first{};
  seam::Image picture;
  Pixel spot;
  seam::Script_Action([&] {
    points = State().N_Points_3D;
    observed = State().Show_Observed && wk::Menu_Checked(Command::Observed);
    plane_greyed = !wk::Menu_Enabled(Command::View_2D);
    first = State().Points_3D[0];
    picture = seam::Grab_Drawing(0);
    spot = Pixel_3D(first[0], first[1]);
  });
  Oculane_Main({});
  EXPECT_EQ(points, 2);
  EXPECT_TRUE(observed);
  EXPECT_TRUE(plane_greyed);
  EXPECT_NEAR(first[0], -1.0f, 1e-5f);
  EXPECT_NEAR(first[4], 1.0f, 1e-5f);
  // Every measured point has the value 100: class 1.
  EXPECT_TRUE(Pixel_Checks::Pixel_Is(picture, spot.column, spot.row, Class_Colour(1), 60));
}

TEST_F(Oculane_Space, APlaneFileSwitchesToTheWholeLatticeAndBack) {
  const fs::path cfl = Write_File(scratch.Path(), "bcc.cfl", Centred_Cubic);
  Write_File(scratch.Path(), "bcc.hkl", Centred_Cubic_Hkl);
  Open(cfl);
  seam::Script_Menu_Command(Command::View_3D);
  bool space = false;
  int points = 0;
  seam::Script_Action([&] {
    space = State().Plot_3D && !State().Plot_2D && wk::Bitmap_Exists(State().Bitmap_3D) &&
            wk::Tool_Bar_Shown(Space_Bar) && wk::Menu_Checked(Command::Rotate_XY);
    points = State().N_Points_3D;
  });
  seam::Script_Menu_Command(Command::View_3D);  // already checked: nothing
  seam::Script_Menu_Command(Command::View_2D);
  bool plane = false;
  seam::Script_Action([&] {
    plane = State().Plot_2D && !State().Plot_3D && State().Bitmap_3D == 0 &&
            wk::Tool_Bar_Shown(Plane_Bar) && wk::Menu_Checked(Command::View_2D);
  });
  Oculane_Main({});
  EXPECT_TRUE(space);
  EXPECT_EQ(points, 5);  // the observed reflections
  EXPECT_TRUE(plane);
}

TEST_F(Oculane_Space, AResizeRedrawsThePictureAtTheNewSize) {
  Open(Two_Nets());
  seam::Script_Resize(0, 700, 520);
  seam::Image picture;
  Pixel spot;
  int bitmap_width = 0;
  seam::Script_Action([&] {
    picture = seam::Grab_Drawing(0);
    spot = Pixel_3D(0.0, 0.1);
    bitmap_width = seam::Grab_Bitmap(State().Bitmap_3D).width;
  });
  Oculane_Main({});
  EXPECT_EQ(bitmap_width, picture.width);
  EXPECT_TRUE(Pixel_Checks::Pixel_Is(picture, spot.column, spot.row, Class_Colour(1), 60));
}

}  // namespace

namespace {

TEST_F(Oculane_Space, ARightClickShowsTheMapOfThePickedReflectionAndADragTurnsItsSurface) {
  // The spots of the reference gridding about (1 0 -2), in a cubic cell.
  std::ifstream in(std::string(ORBX_TEST_DATA_DIR) + "/tests/data/contour_grid.txt");
  std::string spots, line;
  while (std::getline(in, line))
    if (line.rfind("spot ", 0) == 0) spots += line.substr(5) + "\n";
  Write_File(scratch.Path(), "s.spt", spots);
  Write_File(scratch.Path(), "c.hkl", "1 0 -2 10.0 1.0\n");
  const fs::path cfl = Write_File(scratch.Path(), "c.cfl",
                                  "CELL 4 4 4 90 90 90\nSPGR P 1\nHKLFIL c.hkl\nREFFIL s.spt\n");
  Open(cfl);
  seam::Script_Menu_Command(Command::B_Star);
  seam::Script_Action([] {
    const auto& s = State();
    for (int i = 0; i < s.Plane_List.NRef; ++i)
      if (s.Plane_List.Ref[static_cast<std::size_t>(i)].H == Int3{1, 0, -2}) {
        const auto& x = s.Plane_Cartesian[static_cast<std::size_t>(i)];
        const Pixel p = Pixel_Of(x[0], x[1]);
        seam::Send_Mouse(0, seam::Mouse_Action::Move, p.column, p.row);
        seam::Send_Mouse(0, seam::Mouse_Action::Press, p.column, p.row, wk::Left_Button);
        seam::Send_Mouse(0, seam::Mouse_Action::Release, p.column, p.row, wk::Left_Button);
        seam::Send_Mouse(0, seam::Mouse_Action::Press, p.column, p.row, wk::Right_Button);
        seam::Send_Mouse(0, seam::Mouse_Action::Release, p.column, p.row, wk::Right_Button);
      }
  });
  std::string title;
  int window = -1;
  std::size_t points = 0;
  seam::Image map;
  seam::Script_Action([&] {
    window = State().Contour_Window;
    if (window > 0) {
      title = wk::Window_Title(window);
      map = seam::Grab_Drawing(window);
      points = State().Contour_Spots.size();
      seam::Send_Mouse(window, seam::Mouse_Action::Press, 200, 200);
      seam::Send_Mouse(window, seam::Mouse_Action::Move, 200, 150);
    }
  });
  float azimuth = 1.0f, elevation = 0.0f;
  seam::Image surface;
  std::string status;
  seam::Script_Action([&] {
    status = wk::Status_Text(6);
    azimuth = State().Contour_Azimuth;
    elevation = State().Contour_Elevation;
    if (window > 0) surface = seam::Grab_Drawing(window);
  });
  Oculane_Main({});
  ASSERT_GT(window, 0);
  EXPECT_EQ(title, "HKL 1  0  -2");
  EXPECT_EQ(points, 60u);
  // The peak at the centre of the map is in the top band (red), the
  // corners outside the spots' hull stay black.
  long top_band = 0;
  for (int dy = -40; dy <= 40; ++dy)
    for (int dx = -40; dx <= 40; ++dx)
      if (Pixel_Checks::Distance(map.At(map.width / 2 + dx, map.height / 2 + dy),
                                 wk::Colour{255, 0, 0}) <= 40)
        ++top_band;
  EXPECT_GT(top_band, 50);
  EXPECT_TRUE(Pixel_Checks::Pixel_Is(map, 3, 3, Black, 10));
  // A purely vertical move still turns the azimuth by -2; the pointer went
  // up, so the elevation grows.
  EXPECT_FLOAT_EQ(azimuth, -2.0f);
  EXPECT_FLOAT_EQ(elevation, 24.5f);
  EXPECT_GT(Pixel_Checks::Pixels_Of(surface, wk::Colour{255, 0, 0}, 40), 20);
  EXPECT_EQ(status, "1  0  -2");
}

}  // namespace

namespace {

// The surface of a spot lands where the turn and tilt put it.  Four spots
// of intensity 0 at the corners of the index square about (1 0 -2) in the
// h-k plane and one of 100 on the node (34, 20) of the 50 x 50 grid, at
// h = 0.5 + 34/49, k = -0.5 + 20/49: the linear gridding peaks on that node,
// the only one of height 0.5.  Worked by hand for azimuth 30, elevation 22.5:
// the node is u = 34/49 - 0.5 = 0.193878, v = 20/49 - 0.5 = -0.091837 in
// the unit box; turned,
//   across = u cos(30) - v sin(30)             = 0.213821,
//   floor  = u sin(30) + v cos(30)             = 0.017406,
//   up     = 0.5 cos(22.5) + floor sin(22.5)   = 0.468601,
// drawn over units -0.8..0.8 across and -0.6..1.0 up in 0.05..0.95 of the
// W x H window: x = W (0.05 + 0.9 (across + 0.8) / 1.6), y = H (0.95 - 0.9
// (up + 0.6) / 1.6); 248.1 and 139.6 in 400 x 400.  The rest of the surface
// is at most 0.5 sin(22.5) + 0.5 cos(22.5) below that height, lower in the
// picture, so the topmost lit pixel is the peak.  A left-right mirror puts
// it 96 px further left.
TEST_F(Oculane_Space, TheSurfacePeakLandsAtTheHandWorkedPixel) {
  int width = 0, height = 0;
  Pixel_Checks::Topmost_Ink_Row top;
  seam::Script_Action([&] {
    Viewer_State& s = State();
    s.View_Axis = 3;
    s.Spot_List.clear();
    const double h = 0.5 + 34.0 / 49.0, k = -0.5 + 20.0 / 49.0;
    for (const auto& spot : std::vector<std::array<double, 3>>{
             {0.5, -0.5, 0}, {1.5, -0.5, 0}, {1.5, 0.5, 0}, {0.5, 0.5, 0}, {h, k, 100}})
      s.Spot_List.push_back({static_cast<float>(spot[0]), static_cast<float>(spot[1]), -2.0f, 0, 0,
                             0, static_cast<float>(spot[2])});
    s.N_Spots = static_cast<int>(s.Spot_List.size());
    s.Contour_Azimuth = 30;
    s.Contour_Elevation = 22.5f;
    PLOT_CONTOUR({1, 0, -2}, 1);
  });
  seam::Script_Action([&] {
    if (State().Contour_Window <= 0) return;
    const seam::Image image = seam::Grab_Drawing(State().Contour_Window);
    width = image.width;
    height = image.height;
    top = Pixel_Checks::Topmost_Ink(image, Black);
  });
  Oculane_Main({});
  ASSERT_GT(width, 200);
  ASSERT_GT(height, 200);
  EXPECT_EQ(State().Contour_Spots.size(), 5u);
  EXPECT_NEAR(top.column, width * (0.05 + 0.9 * (0.213821 + 0.8) / 1.6), 1.5)
      << width << " x " << height;
  EXPECT_NEAR(top.row, height * (0.95 - 0.9 * (0.468601 + 0.6) / 1.6), 1.5)
      << width << " x " << height;
  EXPECT_LE(top.count, 3);  // a point, not an edge
}

}  // namespace
