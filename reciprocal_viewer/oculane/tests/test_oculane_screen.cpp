// Oculane on a real X server (xvfb-run, Qt's xcb platform): the start
// screen and the plane of a centred group as the screen shows them, held
// against the drawing pane's own rendering.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "reciprocal_viewer/oculane/oculane_init.h"
#include "reciprocal_viewer/oculane/oculane_main.h"
#include "reciprocal_viewer/oculane/oculane_param.h"
#include "reciprocal_viewer/oculane/oculane_plot.h"
#include "reciprocal_viewer/oculane/tests/oculane_fixtures.h"
#include "support/pixel_checks.h"
#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"

namespace {

namespace fs = std::filesystem;
namespace wk = Window_Kit;
namespace seam = Window_Kit::Test_Seam;
using namespace Oculane_Fixtures;

const fs::path Start_Directory = fs::current_path();

// Runs the program through what is scripted, then grabs its drawing pane
// on the screen and with its own rendering, and closes.
seam::Screen_Picture Drawing_On_Screen_At_The_End() {
  seam::Screen_Picture picture;
  seam::Script_Action([&] { picture = seam::Grab_Drawing_On_Screen(0); });
  Oculane::Oculane_Main({});
  fs::current_path(Start_Directory);
  return picture;
}

// The screen shows what the pane drew itself; on failure both are kept
// as pictures named after `name`.
void Expect_Screen_Is_Own(const seam::Screen_Picture& picture, const std::string& name) {
  EXPECT_EQ(picture.screen.width, picture.own.width);
  EXPECT_EQ(Pixel_Checks::Differing_Classes(picture.screen, picture.own, 1), 0);
  if (::testing::Test::HasFailure()) {
    seam::Write_Png(picture.screen, (Start_Directory / (name + "_screen.png")).string());
    seam::Write_Png(picture.own, (Start_Directory / (name + "_own.png")).string());
  }
}

TEST(Oculane_Screen, TheCentredPlaneOnTheScreenIsThePlotsOwnDrawing) {
  Scratch_Directory scratch;
  Env_Setting home{"HOME", scratch.Path().string()};
  Env_Setting installation{"KESTRANO", std::nullopt};
  const fs::path cfl = Write_File(scratch.Path(), "bcc.cfl", Centred_Cubic);
  Write_File(scratch.Path(), "bcc.hkl", Centred_Cubic_Hkl);
  seam::Script_Action([cfl] { seam::Queue_File_Answer({cfl.string()}); });
  seam::Script_Menu_Command(Oculane::Command::Open);
  seam::Script_Menu_Command(Oculane::Command::Absences);
  const seam::Screen_Picture picture = Drawing_On_Screen_At_The_End();
  ASSERT_GT(picture.screen.width, 100);
  EXPECT_GT(Pixel_Checks::Pixels_Of(picture.screen, wk::Colour{255, 0, 255}, 40), 50);
  EXPECT_GT(Pixel_Checks::Pixels_Of(picture.screen, wk::Colour{255, 255, 255}, 40), 10);
  Expect_Screen_Is_Own(picture, "oculane_plane");
}

// The start screen as the X server shows it: the pane's own drawing, the
// name's letters widened to 0.04 of the width on average.
TEST(Oculane_Screen, TheStartScreenOnTheScreenIsItsOwnDrawingAtItsLetterWidths) {
  Scratch_Directory scratch;
  Env_Setting home{"HOME", scratch.Path().string()};
  Env_Setting installation{"KESTRANO", std::nullopt};
  const seam::Screen_Picture picture = Drawing_On_Screen_At_The_End();
  ASSERT_GT(picture.screen.width, 300);
  const Pixel_Checks::Ink_Box name =
      Pixel_Checks::Box_Of(picture.screen, 0, picture.screen.height / 2, wk::Colour{255, 255, 0});
  EXPECT_GT(name.count, 200);
  EXPECT_NEAR((name.x1 + 1 - name.x0) / (7 * 0.04 * picture.screen.width), 1.0, 0.03);
  Expect_Screen_Is_Own(picture, "oculane_start");
}

// The 3D view of two electron-diffraction nets with the lattice of cell 1:
// the screen shows the bitmap the view drew, dots and lattice lines at the
// pixels the projection gives.
TEST(Oculane_Screen, TheSpaceViewOnTheScreenIsTheBitmapItDrew) {
  Scratch_Directory scratch;
  Env_Setting home{"HOME", scratch.Path().string()};
  Env_Setting installation{"KESTRANO", std::nullopt};
  Write_File(scratch.Path(), "nets.eld",
             "reciprocal_bases\n0.05 0.05 90 0\n0.05 0.05 90 90\nend_reciprocal_bases\n");
  const fs::path cfl = Write_File(scratch.Path(), "nets.cfl",
                                  "CELL 20 20 20 90 90 90\nSPGR P 1\nD_MIN 4.0\nELDFIL nets.eld\n");
  seam::Script_Action([cfl] { seam::Queue_File_Answer({cfl.string()}); });
  seam::Script_Menu_Command(Oculane::Command::Open);
  // The lattice on, its settings dialog closed again: the lattice stays.
  seam::Script_Menu_Command(Oculane::Command::Recip_Cell);
  seam::Script_Button(Oculane::Recip_Cells_Dialog, Oculane::Dialog_Field::Exit_Button);
  seam::Screen_Picture picture;
  Pixel spot, line;
  seam::Script_Action([&] {
    picture = seam::Grab_Drawing_On_Screen(0);
    spot = Pixel_Of(0.0, 0.2);     // (0, 4) of the first net, beyond the lattice
    line = Pixel_Of(0.125, 0.15);  // on the line k = 3 of the a* family
  });
  Oculane::Oculane_Main({});
  fs::current_path(Start_Directory);
  ASSERT_GT(picture.screen.width, 100);
  EXPECT_EQ(picture.screen.width, picture.own.width);
  EXPECT_EQ(Pixel_Checks::Differing_Classes(picture.screen, picture.own, 1), 0);
  const auto& colours = Oculane::State().Intensity_Colours;
  EXPECT_TRUE(Pixel_Checks::Pixel_Is(picture.screen, spot.column, spot.row,
                                     wk::Colour_Of_Number(colours[0]), 60));
  long blue = 0;
  for (int dy = -1; dy <= 1; ++dy)
    if (Pixel_Checks::Distance(picture.screen.At(line.column, line.row + dy),
                               wk::Colour{0, 0, 255}) <= 80)
      ++blue;
  EXPECT_GT(blue, 0);
  if (::testing::Test::HasFailure()) {
    seam::Write_Png(picture.screen, (Start_Directory / "oculane_space_screen.png").string());
    seam::Write_Png(picture.own, (Start_Directory / "oculane_space_own.png").string());
  }
}

// The main window with its file and the main dialogs (cells, space
// group, resolution circles), as the X server shows them: painted whole
// and inside the screen.
TEST(Oculane_Screen, TheWindowAndItsDialogsArePaintedWholeOnTheScreen) {
  Scratch_Directory scratch;
  Env_Setting home{"HOME", scratch.Path().string()};
  Env_Setting installation{"KESTRANO", std::nullopt};
  const fs::path cfl = Write_File(scratch.Path(), "bcc.cfl", Centred_Cubic);
  Write_File(scratch.Path(), "bcc.hkl", Centred_Cubic_Hkl);
  using Shown = Pixel_Checks::Screen_Look;
  std::vector<Shown> shown = {{"oculane_main", 0, 0},
                              {"oculane_cells", Oculane::Cell_Dialog, Oculane::Command::Change_Cells},
                              {"oculane_group", Oculane::Group_Dialog, Oculane::Command::Change_Group},
                              {"oculane_circles", Oculane::Circles_Dialog, Oculane::Command::Circles_Settings}};
  std::vector<std::string> hidden_tools{"not looked at"};
  seam::Script_Action([cfl] { seam::Queue_File_Answer({cfl.string()}); });
  seam::Script_Menu_Command(Oculane::Command::Open);
  seam::Script_Action([&] {
    shown[0].picture = seam::Grab_Window_On_Screen(0);
    shown[0].inside = seam::Window_Inside_Screen(0);
    hidden_tools = seam::Tool_Buttons_Out_Of_Sight(0);
  });
  for (std::size_t k = 1; k < shown.size(); ++k) {
    seam::Script_Action([&shown, k] {
      Shown& d = shown[k];
      seam::Queue_Dialog_Answer({.dialog = d.dialog, .button = wk::Cancel_Button, .look = [&d] {
                                   d.picture = seam::Grab_Dialog_On_Screen(d.dialog);
                                   d.inside = seam::Dialog_Inside_Screen(d.dialog);
                                 }});
    });
    seam::Script_Menu_Command(shown[k].command);
  }
  Oculane::Oculane_Main({});
  fs::current_path(Start_Directory);
  EXPECT_TRUE(hidden_tools.empty()) << hidden_tools.front();
  for (const Shown& d : shown) {
    EXPECT_TRUE(d.inside) << d.name;
    Pixel_Checks::Expect_Painted_Whole(d.picture, d.name, Start_Directory);
  }
}

}  // namespace
