// The preferences dialog on a real X server (xvfb-run, Qt's xcb platform):
// the Profiles Data page as the screen shows it, each row's line colour at
// its swatch, row under row, beside the column of marker swatches.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include "engine/tests/support/engine_test_support.h"
#include "plotter/dravelin/preferences.h"
#include "plotter/dravelin/preferences_dialog.h"
#include "plotter/dravelin/root_window.h"
#include "support/pixel_checks.h"
#include "text_math/file_units.h"
#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"

namespace {

namespace fs = std::filesystem;
namespace wk = Window_Kit;
namespace seam = Window_Kit::Test_Seam;
using namespace Dravelin;

const fs::path Start_Directory = fs::current_path();

// Where a colour lies in a picture: its pixels and their mean place.
struct Spot {
  long pixels = 0;
  double x = 0, y = 0;
};
Spot Spot_Of(const seam::Image& image, wk::Colour c) {
  Spot s;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (Pixel_Checks::Distance(image.At(x, y), c) <= 6) {
        ++s.pixels;
        s.x += x;
        s.y += y;
      }
  if (s.pixels > 0) {
    s.x /= static_cast<double>(s.pixels);
    s.y /= static_cast<double>(s.pixels);
  }
  return s;
}

TEST(Dravelin_Preferences_Screen, TheProfilesDataPageShowsEachRowsLineColourAtItsSwatch) {
  Engine_Test::Scratch_Directory scratch;
  Engine_Test::Env_Setting home{"HOME", scratch.Path().string()};
  Engine_Test::Env_Setting installation{"KESTRANO", std::nullopt};
  seam::Clear_Records();
  // Twelve line colours apart from one another and from the dialog's
  // greys; the markers all in one more.
  const std::array<wk::Colour, 12> lines{{{255, 0, 0},   {0, 160, 0},   {0, 0, 255},   {255, 140, 0},
                                          {160, 0, 160}, {0, 170, 170}, {200, 200, 0}, {120, 60, 0},
                                          {255, 0, 150}, {0, 90, 40},   {90, 90, 255}, {150, 255, 90}}};
  constexpr wk::Colour Marker{255, 200, 220};
  seam::Screen_Picture picture;
  int page = 0;
  seam::Script_Action([&] {
    for (std::size_t k = 0; k < 12; ++k) {
      Profile_Style& s = Preferences().Profile_Styles[k];
      s.Line_Colour = wk::Colour_Number(lines[k]);
      s.Marker_Colour = wk::Colour_Number(Marker);
      s.Match_Colour = false;
    }
  });
  seam::Script_Menu_Command(40033);
  seam::Script_Action([] { wk::Set_Dialog_Page(Preferences_Dialog_Id, Pref::Page_Profiles); });
  seam::Script_Action([&] {
    page = wk::Dialog_Page(Preferences_Dialog_Id);
    picture = seam::Grab_Dialog_On_Screen(Preferences_Dialog_Id);
  });
  seam::Script_Button(Preferences_Dialog_Id, Pref::Exit);
  seam::Script_Action([] { seam::Queue_Box_Answer(wk::Pressed_Yes); });
  seam::Script_Menu_Command(Command::Exit);
  Dravelin_Main({});
  File_Units::Close_All_Units();
  ASSERT_EQ(page, Pref::Page_Profiles);
  ASSERT_GT(picture.screen.width, 100);
  EXPECT_EQ(picture.screen.width, picture.own.width);
  EXPECT_EQ(Pixel_Checks::Differing_Classes(picture.screen, picture.own, 1), 0);
  const Spot markers = Spot_Of(picture.screen, Marker);
  EXPECT_GT(markers.pixels, 12 * 60);
  double above = -1;
  for (std::size_t k = 0; k < 12; ++k) {
    const Spot s = Spot_Of(picture.screen, lines[k]);
    EXPECT_GT(s.pixels, 60) << "row " << k + 1;
    EXPECT_GT(s.y, above) << "row " << k + 1;  // each row below the one before
    EXPECT_LT(s.x, markers.x) << "row " << k + 1;
    above = s.y;
  }
  if (::testing::Test::HasFailure()) {
    seam::Write_Png(picture.screen, (Start_Directory / "dravelin_profiles_page_screen.png").string());
    seam::Write_Png(picture.own, (Start_Directory / "dravelin_profiles_page_own.png").string());
  }
}

}  // namespace
