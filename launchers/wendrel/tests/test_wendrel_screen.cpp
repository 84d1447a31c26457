// Wendrel on a real X server (xvfb-run, Qt's xcb platform): the built-in
// editor opened by the Editor command on the current file, the main window
// with its tool bar of pictures and the dialogs, read back from the screen
// and held against their own rendering.
#include <gtest/gtest.h>

#include "launchers/tests/launcher_stubs.h"
#include "launchers/wendrel/wendrel.h"
#include "support/pixel_checks.h"
#include "support/small_screen.h"
#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"

namespace {

namespace fs = std::filesystem;
namespace wk = Window_Kit;
namespace seam = Window_Kit::Test_Seam;

const fs::path Start_Directory = fs::current_path();

TEST(Wendrel_Screen, TheBuiltInEditorOnTheCurrentFileIsPaintedOnTheScreen) {
  Launcher_Stubs::Scratch scratch;
  Launcher_Stubs::Env kestrano{"KESTRANO", scratch.Path().string()};
  std::string text;
  for (int i = 1; i <= 30; ++i) text += "COMM line " + std::to_string(i) + " of the control file\n";
  Launcher_Stubs::Write_File(scratch.Path() / "run1.pcr", text);
  seam::Clear_Records();
  seam::Screen_Picture picture;
  std::string title;
  seam::Script_Menu_Command(Wendrel::Command::Editor);
  seam::Script_Action([&] {
    const int w = Wendrel::State().editor_window;
    title = wk::Window_Title(w);
    picture = seam::Grab_Text_Pane_On_Screen(w);
  });
  seam::Script_Menu_Command(Wendrel::Command::Exit);
  Wendrel::Wendrel_Main({(scratch.Path() / "run1.pcr").string()});
  EXPECT_EQ(title, "Kestrano Suite Editor");
  ASSERT_GT(picture.screen.width, 100);
  ASSERT_GT(picture.screen.height, 50);
  EXPECT_GT(Pixel_Checks::Ink_Pixels(picture.screen), 200);
  EXPECT_LT(Pixel_Checks::Differing_Ink_Share(picture), 0.05);
  if (::testing::Test::HasFailure()) {
    seam::Write_Png(picture.screen, (Start_Directory / "wendrel_editor_screen.png").string());
    seam::Write_Png(picture.own, (Start_Directory / "wendrel_editor_own.png").string());
  }
}

// The main window on a file and its dialogs (Settings, Run a Script, the
// dimension file, About), each answered by its close box.
TEST(Wendrel_Screen, TheMainWindowAndItsDialogsArePaintedWholeOnASmallScreen) {
  Launcher_Stubs::Scratch scratch;
  Launcher_Stubs::Env kestrano{"KESTRANO", scratch.Path().string()};
  Launcher_Stubs::Write_File(scratch.Path() / "run1.pcr", "COMM run1\n");
  seam::Clear_Records();
  std::vector<Pixel_Checks::Screen_Look> looks = {
      {"wendrel_main", 0, 0}, {"wendrel_settings", Wendrel::Settings_Dialog, Wendrel::Command::Settings},
      {"wendrel_script", Wendrel::Script_Dialog, Wendrel::Command::Run_Script},
      {"wendrel_dimensions", Wendrel::Dimension_Dialog, Wendrel::Command::Dimensions},
      {"wendrel_about", Wendrel::About_Dialog, Wendrel::Command::About}};
  seam::Script_Action([&] {
    looks[0].picture = seam::Grab_Window_On_Screen(0);
    looks[0].inside = seam::Window_Inside_Screen(0);
  });
  for (Pixel_Checks::Screen_Look& look : looks) {
    if (look.dialog == 0) continue;
    seam::Script_Action([&look] {
      seam::Queue_Dialog_Answer({.dialog = look.dialog, .button = 0, .look = [&look] {
                                   look.picture = seam::Grab_Dialog_On_Screen(look.dialog);
                                   look.inside = seam::Dialog_Inside_Screen(look.dialog);
                                 }});
    });
    seam::Script_Menu_Command(look.command);
  }
  seam::Script_Menu_Command(Wendrel::Command::Exit);
  Wendrel::Wendrel_Main({(scratch.Path() / "run1.pcr").string()});
  EXPECT_EQ(seam::Unanswered_Count(), 0);
  Small_Screen::Expect_Shown_Whole(looks, Start_Directory);
}

}  // namespace
