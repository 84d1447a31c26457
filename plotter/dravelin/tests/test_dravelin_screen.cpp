// Dravelin on a real X server (xvfb-run, Qt's xcb platform) with the
// profile file of a KestranoC run loaded from its command line: what the
// screen shows of the plot, read back from the X server and held against
// the drawing pane's own rendering.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/tests/support/engine_test_support.h"
#include "plotter/dravelin/preferences.h"
#include "plotter/dravelin/profile_list.h"
#include "plotter/dravelin/root_window.h"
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

const fs::path Start_Directory = fs::current_path();

TEST(Dravelin_Screen, TheProfileFileOnTheScreenIsThePlotsOwnDrawing) {
  Engine_Test::Scratch_Directory scratch;
  Engine_Test::Env_Setting home{"HOME", scratch.Path().string()};
  Engine_Test::Env_Setting installation{"KESTRANO", std::nullopt};
  const fs::path prf = Dravelin_Runs::Run_Example(scratch.Path() / "run",
                                                  Dravelin_Runs::Example::Two_Phase, 3);
  seam::Screen_Picture picture;
  int loaded = 0;
  seam::Script_Action([&] {
    loaded = List().nperfiles;
    picture = seam::Grab_Drawing_On_Screen(0);
  });
  seam::Script_Action([] { seam::Queue_Box_Answer(wk::Pressed_Yes); });
  seam::Script_Menu_Command(Command::Exit);
  Dravelin_Main({prf.string()});
  File_Units::Close_All_Units();
  ASSERT_EQ(loaded, 1);
  ASSERT_GT(picture.screen.width, 100);
  EXPECT_EQ(picture.screen.width, picture.own.width);
  EXPECT_EQ(Pixel_Checks::Differing_Classes(picture.screen, picture.own, 1), 0);
  // The observed points, the calculated and difference curves and the
  // reflection ticks in their colours.
  const Plotter_Preferences p;
  EXPECT_GT(Pixel_Checks::Pixels_Of(picture.screen, wk::Colour_Of_Number(p.Profile_Styles[0].Marker_Colour), 40), 50);
  EXPECT_GT(Pixel_Checks::Pixels_Of(picture.screen, wk::Colour_Of_Number(p.Ycalc_Colour), 40), 50);
  EXPECT_GT(Pixel_Checks::Pixels_Of(picture.screen, wk::Colour_Of_Number(p.Ydif_Colour), 40), 50);
  EXPECT_GT(Pixel_Checks::Pixels_Of(picture.screen, wk::Colour_Of_Number(p.Refl_Colour), 40), 20);
  if (::testing::Test::HasFailure()) {
    seam::Write_Png(picture.screen, (Start_Directory / "dravelin_plot_screen.png").string());
    seam::Write_Png(picture.own, (Start_Directory / "dravelin_plot_own.png").string());
  }
}

}  // namespace
