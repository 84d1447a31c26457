// GValtren on a real X server (xvfb-run, Qt's xcb platform): the form with
// a file loaded, read back from the screen and held against the dialog's
// own rendering.
#include <gtest/gtest.h>

#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "bond_valence/gvaltren/gvaltren.h"
#include "support/pixel_checks.h"
#include "support/test_files.h"
#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"

namespace {

namespace fs = std::filesystem;
namespace wk = Window_Kit;
namespace seam = Window_Kit::Test_Seam;

void Write_Nickel_Oxide() {
  std::ofstream("ni.cfl") << "Title Nickel oxide\nCell 4.17 4.17 4.17 90 90 90\nSpgr F m -3 m\n"
                          << "Atom Ni Ni+2 0 0 0 0.3 1\nAtom O O-2 0.5 0.5 0.5 0.4 1\nDMAX 3 0\n";
}

TEST(GValtren_Screen, TheFormWithAFileLoadedIsPaintedOnTheScreen) {
  const fs::path start = fs::current_path();
  const fs::path dir = Test_Files::Temp_Dir("gvaltren_screen");
  fs::current_path(dir);
  Write_Nickel_Oxide();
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

// While valtren runs, the box that says so is painted on the screen (a
// valtren that waits, with a generous bound, until the test has seen it);
// then its listing in the editor window.
TEST(GValtren_Screen, TheRunningBoxWhileValtrenRunsThenItsListingArePainted) {
  const fs::path start = fs::current_path();
  const fs::path dir = Test_Files::Temp_Dir("gvaltren_running");
  fs::current_path(dir);
  Write_Nickel_Oxide();
  fs::create_directories("bin");
  std::ofstream("bin/valtren")
      << "#!/bin/sh\n: > started\ni=0\n"
      << "while [ ! -e seen ] && [ $i -lt 1200 ]; do sleep 0.1; i=$((i+1)); done\n"
      << "printf ' => Bond-valence sums of the nickel oxide\\n' > \"$1.bvs\"\n";
  fs::permissions("bin/valtren", fs::perms::owner_all);
  const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", ((dir / "bin").string() + ":" + old_path).c_str(), 1);
  seam::Clear_Records();
  seam::Screen_Picture picture, listing;
  int turns = 0;
  QTimer timer;
  seam::Script_Action([&] {
    QObject::connect(&timer, &QTimer::timeout, [&] {
      // A few turns after valtren started: the box has been laid out.
      if (fs::exists(dir / "seen") || !fs::exists(dir / "started") || ++turns < 5) return;
      picture = seam::Grab_Dialog_On_Screen(GValtren::Running_Dialog);
      std::ofstream(dir / "seen") << "";
    });
    timer.start(20);
  });
  seam::Script_Menu_Command(GValtren::Command::Run);
  seam::Script_Action([&] {
    timer.stop();
    // The listing valtren wrote, in its editor window.
    for (const int w : wk::Child_Windows()) {
      if (wk::Window_Title(w) == "Valtren Text Editor") listing = seam::Grab_Text_Pane_On_Screen(w);
      wk::Post_Message({.kind = wk::Message_Kind::Close_Request, .window = w});
    }
  });
  seam::Script_Menu_Command(GValtren::Command::Exit);
  GValtren::GValtren_Main({"ni.cfl"});
  ::setenv("PATH", old_path.c_str(), 1);
  fs::current_path(start);
  ASSERT_GT(picture.screen.width, 100);
  ASSERT_GT(picture.screen.height, 30);
  // The red text of the box, beside its grey.
  int red = 0;
  for (const std::uint32_t p : picture.screen.pixels) {
    const int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
    if (r > 150 && g < 90 && b < 90) ++red;
  }
  EXPECT_GT(red, 100);
  EXPECT_LT(Pixel_Checks::Differing_Ink_Share(picture), 0.05);
  ASSERT_GT(listing.screen.width, 100);
  EXPECT_GT(Pixel_Checks::Ink_Pixels(listing.screen), 200);
  EXPECT_LT(Pixel_Checks::Differing_Ink_Share(listing), 0.05);
  if (::testing::Test::HasFailure()) {
    seam::Write_Png(picture.screen, (start / "gvaltren_running_screen.png").string());
    seam::Write_Png(picture.own, (start / "gvaltren_running_own.png").string());
    seam::Write_Png(listing.screen, (start / "gvaltren_listing_screen.png").string());
  }
  fs::remove_all(dir);
}

}  // namespace
