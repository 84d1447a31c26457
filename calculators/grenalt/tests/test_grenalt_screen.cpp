// Grenalt on a real X server (xvfb-run, Qt's xcb platform): the job dialog
// with the template job, as the screen shows it, held against its own
// rendering.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "calculators/grenalt/grenalt_window.h"
#include "calculators/test_support/calculator_test_support.h"
#include "support/pixel_checks.h"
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
  ASSERT_GT(picture.screen.width, 100);
  ASSERT_GT(picture.screen.height, 50);
  const std::set<std::uint32_t> colours(picture.screen.pixels.begin(), picture.screen.pixels.end());
  EXPECT_GT(colours.size(), 8u);
  EXPECT_GT(Pixel_Checks::Ink_Pixels(picture.screen), 1000);
  EXPECT_LT(Pixel_Checks::Differing_Ink_Share(picture), 0.05);
  if (::testing::Test::HasFailure()) {
    seam::Write_Png(picture.screen, (Start_Directory / "grenalt_screen.png").string());
    seam::Write_Png(picture.own, (Start_Directory / "grenalt_own.png").string());
  }
}

}  // namespace
