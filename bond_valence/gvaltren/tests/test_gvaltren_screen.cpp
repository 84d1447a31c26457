// GValtren on a real X server (xvfb-run, Qt's xcb platform): the form with
// a file loaded, read back from the screen and held against the dialog's
// own rendering.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "bond_valence/gvaltren/gvaltren.h"
#include "support/pixel_checks.h"
#include "support/test_files.h"
#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"

namespace {

namespace fs = std::filesystem;
namespace wk = Window_Kit;
namespace seam = Window_Kit::Test_Seam;

TEST(GValtren_Screen, TheFormWithAFileLoadedIsPaintedOnTheScreen) {
  const fs::path start = fs::current_path();
  const fs::path dir = Test_Files::Temp_Dir("gvaltren_screen");
  fs::current_path(dir);
  std::ofstream("ni.cfl") << "Title Nickel oxide\nCell 4.17 4.17 4.17 90 90 90\nSpgr F m -3 m\n"
                          << "Atom Ni Ni+2 0 0 0 0.3 1\nAtom O O-2 0.5 0.5 0.5 0.4 1\nDMAX 3 0\n";
  seam::Clear_Records();
  seam::Screen_Picture picture;
  std::string title;
  seam::Script_Action([&] {
    picture = seam::Grab_Dialog_On_Screen(GValtren::Form_Dialog);
    title = wk::Field_Text(GValtren::Form_Dialog, GValtren::Field::Title);
  });
  seam::Script_Menu_Command(GValtren::Command::Exit);
  GValtren::GValtren_Main({"ni.cfl"});
  fs::current_path(start);
  EXPECT_EQ(title, "Nickel oxide");
  ASSERT_GT(picture.screen.width, 100);
  ASSERT_GT(picture.screen.height, 100);
  const std::set<std::uint32_t> colours(picture.screen.pixels.begin(), picture.screen.pixels.end());
  EXPECT_GT(colours.size(), 8u);
  EXPECT_GT(Pixel_Checks::Ink_Pixels(picture.screen), 500);
  EXPECT_LT(Pixel_Checks::Differing_Ink_Share(picture), 0.05);
  if (::testing::Test::HasFailure()) {
    seam::Write_Png(picture.screen, (start / "gvaltren_screen.png").string());
    seam::Write_Png(picture.own, (start / "gvaltren_own.png").string());
  }
  fs::remove_all(dir);
}

}  // namespace
