// GStovalen on a real X server (xvfb-run, Qt's xcb platform): the input
// dialog with a file open, the main window and the About box, read back
// from the screen and held against their own rendering.
#include <gtest/gtest.h>

#include <set>

#include "launchers/gstovalen/gstovalen.h"
#include "launchers/tests/launcher_stubs.h"
#include "support/pixel_checks.h"
#include "support/small_screen.h"
#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"

namespace {

namespace fs = std::filesystem;
namespace wk = Window_Kit;
namespace seam = Window_Kit::Test_Seam;

// Taken during static initialisation, before a Scratch moves the process into a folder that it
// deletes again, so the pictures written on failure outlive the test.
const fs::path Start_Directory = fs::current_path();

TEST(GStovalen_Screen, TheInputDialogWithAFileOpenIsPaintedOnTheScreen) {
  Launcher_Stubs::Scratch scratch;
  Launcher_Stubs::Write_File(scratch.Path() / "ni.red",
                             "TITLE Nickel\nCELL 3.52 3.52 3.52 90 90 90\nSPGR F m -3 m\nTWIN\n"
                             "TWIN_mat 1 0 0 0 1 0 0 0 1\nTWIN_end\n");
  seam::Clear_Records();
  seam::Screen_Picture picture;
  std::string title;
  // The action is scripted before Stovalen_Main runs and copies what it sees into locals, because
  // the checks come only after the program has returned.
  seam::Script_Action([&] {
    picture = seam::Grab_Dialog_On_Screen(GStovalen::Main_Dialog);
    title = wk::Field_Text(GStovalen::Main_Dialog, GStovalen::Field::Title);
  });
  GStovalen::Stovalen_Main({"ni.red"});
  EXPECT_EQ(title, "Nickel");
  // A picture that is too small ends the test here, before its pixels are counted below.
  ASSERT_GT(picture.screen.width, 100);
  ASSERT_GT(picture.screen.height, 100);
  // The set drops duplicates, so its size is the number of distinct colours: a window left blank
  // gives 1 and fails, while 9 or more pass.
  const std::set<std::uint32_t> colours(picture.screen.pixels.begin(), picture.screen.pixels.end());
  EXPECT_GT(colours.size(), 8u);
  EXPECT_GT(Pixel_Checks::Ink_Pixels(picture.screen), 500);
  EXPECT_LT(Pixel_Checks::Differing_Ink_Share(picture), 0.05);
  // HasFailure also sees the EXPECT failures above; a failed ASSERT has already left the test, so
  // no pictures are written then.
  if (::testing::Test::HasFailure()) {
    seam::Write_Png(picture.screen, (Start_Directory / "gstovalen_screen.png").string());
    seam::Write_Png(picture.own, (Start_Directory / "gstovalen_own.png").string());
  }
}

TEST(GStovalen_Screen, TheMainWindowAndTheAboutBoxArePaintedWholeOnASmallScreen) {
  Launcher_Stubs::Scratch scratch;
  Launcher_Stubs::Write_File(scratch.Path() / "ni.red",
                             "TITLE Nickel\nCELL 3.52 3.52 3.52 90 90 90\nSPGR F m -3 m\n");
  seam::Clear_Records();
  std::vector<Pixel_Checks::Screen_Look> looks = {
      {"gstovalen_main", 0, 0}, {"gstovalen_about", GStovalen::About_Dialog, GStovalen::Command::About}};
  seam::Script_Action([&] {
    looks[0].picture = seam::Grab_Window_On_Screen(0);
    looks[0].inside = seam::Window_Inside_Screen(0);
    // The answer is queued before the About command is sent. Its callback may run after the outer
    // action has returned; that works because looks belongs to the test body.
    seam::Queue_Dialog_Answer({.dialog = looks[1].dialog, .button = 0, .look = [&] {
                                 looks[1].picture = seam::Grab_Dialog_On_Screen(looks[1].dialog);
                                 looks[1].inside = seam::Dialog_Inside_Screen(looks[1].dialog);
                               }});
  });
  seam::Script_Menu_Command(GStovalen::Command::About);
  GStovalen::Stovalen_Main({"ni.red"});
  EXPECT_EQ(seam::Unanswered_Count(), 0);
  Small_Screen::Expect_Shown_Whole(looks, Start_Directory);
}

}  // namespace
