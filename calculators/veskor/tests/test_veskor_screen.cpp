// Veskor on a real X server (xvfb-run, Qt's xcb platform): the dialog as
// the screen shows it, held against the dialog's own rendering.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "calculators/test_support/calculator_test_support.h"
#include "calculators/veskor/veskor_window.h"
#include "support/pixel_checks.h"
#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"

namespace {

namespace fs = std::filesystem;
namespace wk = Window_Kit;
namespace seam = Window_Kit::Test_Seam;

const fs::path Start_Directory = fs::current_path();

TEST(Veskor_Screen, TheDialogIsPaintedOnTheScreen) {
  Calculator_Test::Scratch_Dir dir("veskor_screen");
  seam::Clear_Records();
  seam::Screen_Picture picture;
  seam::Script_Action([&] { picture = seam::Grab_Dialog_On_Screen(Veskor::Main_Dialog); });
  EXPECT_EQ(Veskor::Veskor_Main({}), 0);
  ASSERT_GT(picture.screen.width, 100);
  ASSERT_GT(picture.screen.height, 50);
  const std::set<std::uint32_t> colours(picture.screen.pixels.begin(), picture.screen.pixels.end());
  EXPECT_GT(colours.size(), 8u);
  EXPECT_GT(Pixel_Checks::Ink_Pixels(picture.screen), 500);
  EXPECT_LT(Pixel_Checks::Differing_Ink_Share(picture), 0.05);
  if (::testing::Test::HasFailure()) {
    seam::Write_Png(picture.screen, (Start_Directory / "veskor_screen.png").string());
    seam::Write_Png(picture.own, (Start_Directory / "veskor_own.png").string());
  }
}

}  // namespace
