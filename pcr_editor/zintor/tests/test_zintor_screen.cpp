// Zintor on a real X server (xvfb-run, Qt's xcb platform): the main dialog
// with a control file open, read back from the screen and held against the
// dialog's own rendering.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/run/front_end_state.h"
#include "engine/tests/support/engine_test_support.h"
#include "support/pixel_checks.h"
#include "text_math/file_units.h"
#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"
#include "zintor/zintor.h"

namespace {

namespace fs = std::filesystem;
namespace wk = Window_Kit;
namespace seam = Window_Kit::Test_Seam;

const fs::path Start_Directory = fs::current_path();

// The editor in a scratch folder of its own, "cw.pcr" (one pattern, one
// phase) beside it.
class Zintor_Screen : public ::testing::Test {
 protected:
  Engine_Test::Scratch_Directory scratch;
  Engine_Test::Env_Setting home{"HOME", scratch.Path().string()};
  Engine_Test::Env_Setting installation{"KESTRANO", std::nullopt};
  void SetUp() override {
    seam::Clear_Records();
    Run_Services::Front_End() = Run_Services::Front_End_State{};
    Engine_Test::Write_Text_File("kestrano.dim", "MaxPOINT  =  4000 !\nMaxREFLX  =  1000 !\n");
    fs::copy_file(fs::path(PCR_DIR) / "cw_single.pcr", "cw.pcr");
  }
  void TearDown() override {
    File_Units::Close_All_Units();
    Data_Model::Deallocate_Arrays();
  }
};

TEST_F(Zintor_Screen, TheMainDialogWithAFileOpenIsPaintedOnTheScreen) {
  seam::Screen_Picture main;
  std::string status;
  bool general = false;
  seam::Script_Action([&] {
    main = seam::Grab_Dialog_On_Screen(Zintor::Main_Dialog);
    status = wk::Status_Text(1) + "|" + wk::Status_Text(2) + "|" + wk::Status_Text(3);
    general = wk::Field_Enabled(Zintor::Main_Dialog, 1002);
  });
  Zintor::Zintor_Main({"cw.pcr"});
  EXPECT_EQ(status, "cw|Profiles:  1|Phases:  1");
  EXPECT_TRUE(general);
  ASSERT_GT(main.screen.width, 100);
  ASSERT_GT(main.screen.height, 50);
  EXPECT_EQ(main.screen.width, main.own.width);
  EXPECT_EQ(main.screen.height, main.own.height);
  EXPECT_LE(main.own.width, 1280);
  EXPECT_LE(main.own.height, 800);
  // Not a blank or black rectangle: the buttons and their labels, as the
  // dialog renders them itself.
  const std::set<std::uint32_t> colours(main.screen.pixels.begin(), main.screen.pixels.end());
  EXPECT_GT(colours.size(), 8u);
  EXPECT_GT(Pixel_Checks::Ink_Pixels(main.screen), 500);
  EXPECT_LT(Pixel_Checks::Pixels_Of(main.screen, wk::Black, 8),
            main.screen.width * main.screen.height / 4);
  EXPECT_LT(Pixel_Checks::Differing_Ink_Share(main), 0.05);
  if (::testing::Test::HasFailure()) {
    seam::Write_Png(main.screen, (Start_Directory / "zintor_main_screen.png").string());
    seam::Write_Png(main.own, (Start_Directory / "zintor_main_own.png").string());
  }
}

// The main dialogs opened from the main window's buttons on a file, the
// geometry dialog (with its pictures of the resolution functions) from the
// Patterns dialog and the contribution dialog (with its framed groups) from
// the Phases dialog: each painted on the screen as it renders itself,
// with its texts, and wholly on a screen of 1280 x 800.
TEST_F(Zintor_Screen, TheMainDialogsArePaintedOnTheScreen) {
  struct Case {
    int button, dialog;
    const char* name;
  } cases[] = {{1002, 103, "general"},    {1004, 107, "patterns"},    {1005, 101, "phases"},
               {1030, 104, "refinement"}, {1457, 129, "constraints"}, {1006, 139, "restraints"},
               {1008, 326, "output"},     {0, 302, "geometry"},       {0, 168, "contribution"}};
  std::vector<seam::Screen_Picture> pictures(std::size(cases));
  seam::Queue_Dialog_Answer({.dialog = 107, .button = 1039});  // Geometry/IRF first
  seam::Queue_Dialog_Answer({.dialog = 101, .button = 1283});  // Contribution to Patterns first
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    seam::Queue_Dialog_Answer({.dialog = cases[k].dialog,
                               .button = wk::Cancel_Button,
                               .look = [&pictures, k, d = cases[k].dialog] {
                                 pictures[k] = seam::Grab_Dialog_On_Screen(d);
                               }});
    if (cases[k].button != 0) seam::Script_Button(Zintor::Main_Dialog, cases[k].button);
  }
  Zintor::Zintor_Main({"cw.pcr"});
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const seam::Screen_Picture& p = pictures[k];
    const char* name = cases[k].name;
    ASSERT_GT(p.own.width, 50) << name;
    // Wholly on the screen: the screen shows all of it.
    EXPECT_EQ(p.screen.width, p.own.width) << name;
    EXPECT_EQ(p.screen.height, p.own.height) << name;
    EXPECT_LE(p.own.width, 1280) << name;
    EXPECT_LE(p.own.height, 800) << name;
    EXPECT_GT(Pixel_Checks::Ink_Pixels(p.screen), 300) << name;
    EXPECT_LT(Pixel_Checks::Pixels_Of(p.screen, wk::Black, 8), p.screen.width * p.screen.height / 4)
        << name;
    EXPECT_LT(Pixel_Checks::Differing_Ink_Share(p), 0.05) << name;
    if (::testing::Test::HasFailure()) {
      seam::Write_Png(p.screen, (Start_Directory / (std::string(name) + "_screen.png")).string());
      seam::Write_Png(p.own, (Start_Directory / (std::string(name) + "_own.png")).string());
    }
  }
}

}  // namespace
