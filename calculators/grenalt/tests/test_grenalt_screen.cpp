// Grenalt on a real X server (xvfb-run, Qt's xcb platform): the job dialog
// with the template job, as the screen shows it, held against its own
// rendering.
#include <gtest/gtest.h>

#include <filesystem>

#include "calculators/grenalt/grenalt_window.h"
#include "calculators/test_support/calculator_test_support.h"
#include "calculators/test_support/screen_checks.h"
#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"

namespace {

namespace fs = std::filesystem;
namespace seam = Window_Kit::Test_Seam;

const fs::path Start_Directory = fs::current_path();

TEST(Grenalt_Screen, TheJobDialogIsPaintedOnTheScreen) {
  Calculator_Test::Scratch_Dir dir("grenalt_screen");
  seam::Clear_Records();
  seam::Script_Action(
      [] { seam::Queue_File_Answer({(fs::current_path() / "SrTiO3_Template.cfl").string()}); });
  seam::Script_Menu_Command(Grenalt_Window::Command::Template);
  seam::Script_Action([] {});
  seam::Screen_Picture picture;
  seam::Script_Action([&] { picture = seam::Grab_Dialog_On_Screen(Grenalt_Window::Job_Dialog); });
  EXPECT_EQ(Grenalt_Window::Grenalt_Main(), 0);
  // It fits a 1280 x 800 screen with the window's frame and a panel.
  EXPECT_LE(picture.screen.width, 1280);
  EXPECT_LE(picture.screen.height, 740);
  Calculator_Test::Expect_Painted(picture, 1000, Start_Directory, "grenalt");
}

}  // namespace
