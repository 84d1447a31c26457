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

// The main window, the input dialog of a control file and the map window
// of its run, as the X server shows them: painted whole, inside the
// screen, the dialog's title above its pages and both tool bars of the
// map window in sight.
TEST_F(Window_Test, TheMainWindowTheInputDialogAndTheMapWindowOnTheScreen) {
  ASSERT_TRUE(Write_P21c_Control(work(), 16));
  seam::Screen_Picture main, dialog, map;
  bool main_inside = false, dialog_inside = false, map_inside = false;
  seam::Place title, pages;
  std::vector<std::string> hidden{"not looked at"};
  seam::Script_Action([&] {
    main = seam::Grab_Window_On_Screen(0);
    main_inside = seam::Window_Inside_Screen(0);
    seam::Queue_File_Answer({(work() / "p21c.inp").string()});
  });
  seam::Script_Menu_Command(Command::Open);
  seam::Script_Action([&] {
    seam::Queue_Dialog_Answer({.dialog = Dialog::Input_Data,
                               .button = wk::Cancel_Button,
                               .look = [&] {
                                 dialog = seam::Grab_Dialog_On_Screen(Dialog::Input_Data);
                                 dialog_inside = seam::Dialog_Inside_Screen(Dialog::Input_Data);
                                 title = seam::Field_Place(Dialog::Input_Data, 1147);
                                 pages = seam::Pages_Place(Dialog::Input_Data);
                               }});
  });
  seam::Script_Menu_Command(Command::Cell);
  seam::Script_Menu_Command(Command::Fourier_Program);
  seam::Script_Action([&] {
    map = seam::Grab_Window_On_Screen(0);
    map_inside = seam::Window_Inside_Screen(0);
    hidden = seam::Tool_Buttons_Out_Of_Sight(0);
  });
  seam::Script_Menu_Command(Command::Exit_Graphics);
  Run();
  Pixel_Checks::Expect_Painted_Whole(main, "gharmesk_main", start);
  Pixel_Checks::Expect_Painted_Whole(dialog, "gharmesk_input", start);
  Pixel_Checks::Expect_Painted_Whole(map, "gharmesk_map", start);
  EXPECT_TRUE(main_inside);
  EXPECT_TRUE(dialog_inside);
  EXPECT_TRUE(map_inside);
  EXPECT_LE(title.y + title.height, pages.y);
  EXPECT_TRUE(hidden.empty()) << hidden.front();
}

}  // namespace
