// Sorvanti on a real X server (xvfb-run, Qt's xcb platform): the form with
// a group shown, as the screen shows it, held against its own rendering.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "calculators/sorvanti/sorvanti_window.h"
#include "calculators/test_support/screen_checks.h"
#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"

namespace {

namespace fs = std::filesystem;
namespace seam = Window_Kit::Test_Seam;

const fs::path Start_Directory = fs::current_path();

// The form after Go on a symbol, and after a report button when one is
// given, as the screen shows it.
void Expect_Form_Painted(const std::string& symbol, int report_button, const std::string& name) {
  seam::Clear_Records();
  seam::Script_Fill(Sorvanti::Form, {Sorvanti::Field::Symbol, symbol});
  seam::Script_Button(Sorvanti::Form, Sorvanti::Field::Go);
  if (report_button != 0) seam::Script_Button(Sorvanti::Form, report_button);
  seam::Screen_Picture picture;
  // One more turn of the loop: the grid's new rows are laid out and painted.
  seam::Script_Action([] {});
  seam::Script_Action([&] { picture = seam::Grab_Dialog_On_Screen(Sorvanti::Form); });
  EXPECT_EQ(Sorvanti::Sorvanti_Main(), 0);
  Calculator_Test::Expect_Painted(picture, 1000, Start_Directory, name);
}

TEST(Sorvanti_Screen, TheFormWithAGroupIsPaintedOnTheScreen) {
  Expect_Form_Painted("I a -3 d", 0, "sorvanti");
}

// The Wyckoff list in the report box, in its fixed-pitch font.
TEST(Sorvanti_Screen, TheWyckoffListIsPaintedOnTheScreen) {
  Expect_Form_Painted("P 21/c", Sorvanti::Field::Wyckoff, "sorvanti_wyckoff");
}

}  // namespace
