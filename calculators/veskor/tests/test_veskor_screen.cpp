// Veskor on a real X server (xvfb-run, Qt's xcb platform): the dialog, and
// after a run on its keyword file the report in the Info Window, as the
// screen shows them, held against their own rendering.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "calculators/test_support/calculator_test_support.h"
#include "calculators/test_support/screen_checks.h"
#include "calculators/veskor/veskor_window.h"
#include "text_math/orbx_messages.h"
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

// Started on its keyword file and run: the dialog with the job, and the
// report in the Info Window, as the screen shows them.
TEST(Veskor_Screen, TheJobAndItsReportArePaintedOnTheScreen) {
  Calculator_Test::Scratch_Dir dir("veskor_screen_run");
  fs::copy_file(Calculator_Test::Data("pnma_powder.int"), "pnma.int");
  Calculator_Test::Write_File("pnma.cfl",
                              "TITL Pnma powder\nFILE pnma.int\nsyst o\nCENT Y\nPOWD\n"
                              "LAMB 1.5406\nCELL 7.48 5.62 5.33 90 90 90\nANGM 60\nDFWH 1.5\n");
  seam::Clear_Records();
  seam::Screen_Picture dialog, report;
  seam::Script_Action([&] { dialog = seam::Grab_Dialog_On_Screen(Veskor::Main_Dialog); });
  seam::Script_Button(Veskor::Main_Dialog, Veskor::Field::Run);
  seam::Script_Action([] {});
  seam::Script_Action([&] {
    for (const int w : wk::Child_Windows())
      if (wk::Window_Title(w) == "Info Window") report = seam::Grab_Text_Pane_On_Screen(w);
  });
  seam::Script_Button(Veskor::Main_Dialog, Veskor::Field::Exit);
  EXPECT_EQ(Veskor::Veskor_Main({(fs::current_path() / "pnma").string()}), 0);
  ORBX_Messages::Close_Info_Window();
  for (const int w : wk::Child_Windows()) wk::Close_Window(w);
  Calculator_Test::Expect_Painted(dialog, 500, Start_Directory, "veskor_job");
  Calculator_Test::Expect_Painted(report, 1000, Start_Directory, "veskor_report");
  EXPECT_TRUE(seam::Shown_Boxes().empty());
}

}  // namespace
