// GQuendal on a real X server (xvfb-run, Qt's xcb platform): the form with
// a file open, the main window and the text window of the results, read
// back from the screen and held against their own rendering.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "representations/gquendal/gquendal_window.h"
#include "support/pixel_checks.h"
#include "support/small_screen.h"
#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"

namespace {

namespace fs = std::filesystem;
namespace wk = Window_Kit;
namespace seam = Window_Kit::Test_Seam;

// The process id in the folder name keeps two runs of the test at the same time from sharing
// files.
TEST(GQuendal_Screen, The_Form_With_A_File_Open_Is_Painted_On_The_Screen) {
  const fs::path dir = fs::path(::testing::TempDir()) / ("gquendal_screen_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // Taken before the move into the scratch folder, so that the pictures of a failure can go where
  // the test was started and outlive that folder.
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  {
    std::ofstream smb("fe.smb");
    smb << "TITLE Fe at k = (1/2,0,1/2)\nSPGR  P 21/c\nKVEC   0.5000  0.0000  0.5000 E\nBASIR AXIAL\n"
           "ATOM Fe   Fe    0.10000  0.20000  0.30000\n";
  }
  seam::Clear_Records();
  seam::Screen_Picture form;
  std::string code, group;
  // Only queued here: the action runs inside GQuendal_Main, while the form exists, and fills the
  // locals it holds by reference. They are therefore checked only after GQuendal_Main has
  // returned.
  seam::Script_Action([&] {
    form = seam::Grab_Dialog_On_Screen(GQuendal::Form_Dialog);
    code = wk::Field_Text(GQuendal::Form_Dialog, GQuendal::Code_Field);
    group = wk::Field_Text(GQuendal::Form_Dialog, GQuendal::Group_Field);
  });
  EXPECT_EQ(GQuendal::GQuendal_Main({(dir / "fe.smb").string()}), 0);
  fs::current_path(here);
  EXPECT_EQ(code, "fe");
  EXPECT_EQ(group, "P 21/c");
  // An empty or tiny grab ends the test here, before the checks that need pixels.
  ASSERT_GT(form.screen.width, 100);
  ASSERT_GT(form.screen.height, 100);
  // A form left blank would give a single colour; more than eight distinct values are asked for.
  const std::set<std::uint32_t> colours(form.screen.pixels.begin(), form.screen.pixels.end());
  EXPECT_GT(colours.size(), 8u);
  EXPECT_GT(Pixel_Checks::Ink_Pixels(form.screen), 500);
  // Near-black may cover less than a quarter of the picture: at 400 by 300 that is fewer than
  // 30000 pixels.
  EXPECT_LT(Pixel_Checks::Pixels_Of(form.screen, wk::Black, 8), form.screen.width * form.screen.height / 4);
  EXPECT_LT(Pixel_Checks::Differing_Ink_Share(form), 0.05);
  if (::testing::Test::HasFailure()) {
    seam::Write_Png(form.screen, (here / "gquendal_form_screen.png").string());
    seam::Write_Png(form.own, (here / "gquendal_form_own.png").string());
  }
  fs::remove_all(dir);
}

TEST(GQuendal_Screen, The_Main_Window_And_The_Results_Window_Are_Painted_Whole_On_A_Small_Screen) {
  const fs::path dir = fs::path(::testing::TempDir()) / ("gquendal_screen_main_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  // The temporary stream closes at the end of this statement, so the file is complete before
  // GQuendal opens it.
  std::ofstream("fe.smb") << "TITLE Fe\nSPGR  P 21/c\nKVEC   0.5000  0.0000  0.5000 E\nBASIR AXIAL\n"
                             "ATOM Fe   Fe    0.10000  0.20000  0.30000\n";
  {
    // The listing is written by hand under the code of the input file, so the results window has
    // text to show without a run of quendal.
    std::ofstream qdl("fe.qdl");
    for (int i = 1; i <= 40; ++i) qdl << " => Line " << i << " of the listing of the representations\n";
  }
  seam::Clear_Records();
  std::vector<Pixel_Checks::Screen_Look> looks = {{"gquendal_main", 0, 0},
                                                  {"gquendal_results", 0, GQuendal::Qdl_Command}};
  seam::Script_Action([&] {
    looks[0].picture = seam::Grab_Window_On_Screen(0);
    looks[0].inside = seam::Window_Inside_Screen(0);
  });
  seam::Script_Menu_Command(GQuendal::Qdl_Command);
  seam::Script_Action([&] {
    // The window's number is read inside the action, since the menu command queued before it is
    // what opens the window.
    const int w = GQuendal::State().Editor_Window;
    looks[1].picture = seam::Grab_Window_On_Screen(w);
    looks[1].inside = seam::Window_Inside_Screen(w);
    // Posted after both grabs, as the window must still be open for them.
    wk::Post_Message({wk::Message_Kind::Close_Request, w});
  });
  EXPECT_EQ(GQuendal::GQuendal_Main({(dir / "fe.smb").string()}), 0);
  fs::current_path(here);
  Small_Screen::Expect_Shown_Whole(looks, here);
  fs::remove_all(dir);
}

}  // namespace
