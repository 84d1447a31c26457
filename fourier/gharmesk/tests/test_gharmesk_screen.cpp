// GHarmesk on a real X server (xvfb-run, Qt's xcb platform) with a binary
// map from the real Fourier program named on its command line: what the
// screen shows of the section, read back from the X server and held
// against the drawing pane's own rendering.
#include <gtest/gtest.h>

#include "fourier/gharmesk/control_file.h"
#include "fourier/gharmesk/tests/gharmesk_window_test.h"
#include "os/os.h"
#include "support/pixel_checks.h"

namespace {

using namespace GHarmesk_Tests;
using namespace GHarmesk;
namespace wk = Window_Kit;
namespace seam = Window_Kit::Test_Seam;

TEST_F(Window_Test, TheSectionOnTheScreenIsThePanesOwnDrawing) {
  ASSERT_TRUE(Write_P21c_Control(work(), 32));
  ASSERT_EQ(OS::Run_Program({"fourier", "p21c.inp"}, true), 0);
  seam::Screen_Picture picture;
  seam::Script_Action([&] { picture = seam::Grab_Drawing_On_Screen(0); });
  seam::Script_Menu_Command(Command::Exit_Graphics);
  Run({"p21c.bin"});
  ASSERT_GT(picture.screen.width, 100);
  EXPECT_EQ(picture.screen.width, picture.own.width);
  EXPECT_EQ(Pixel_Checks::Differing_Classes(picture.screen, picture.own, 1), 0);
  long level = 0;
  for (int k = 0; k < 20; ++k) level += Pixel_Checks::Pixels_Of(picture.screen, wk::Palette_Colour(197 + k), 10);
  EXPECT_GT(level, 1000);
  if (::testing::Test::HasFailure()) {
    seam::Write_Png(picture.screen, (start / "gharmesk_screen.png").string());
    seam::Write_Png(picture.own, (start / "gharmesk_own.png").string());
  }
}

}  // namespace
