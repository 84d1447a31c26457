// Veskor on a real X server (xvfb-run, Qt's xcb platform): the dialog as
// the screen shows it, held against the dialog's own rendering.
#include <gtest/gtest.h>

#include <filesystem>

#include "calculators/test_support/calculator_test_support.h"
#include "calculators/test_support/screen_checks.h"
#include "calculators/veskor/veskor_window.h"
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
  Calculator_Test::Expect_Painted(picture, 500, Start_Directory, "veskor");
}

}  // namespace
