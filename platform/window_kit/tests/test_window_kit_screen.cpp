// What a real X server (xvfb-run, Qt's xcb platform) shows of the kit's
// panes and boxes while a program computes on the GUI thread and never
// waits for a message: the screen's pixels against each widget's own
// rendering.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "support/picture_series.h"
#include "support/pixel_checks.h"
#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"

namespace wk = Window_Kit;
namespace seam = Window_Kit::Test_Seam;

namespace {

class Screen_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    seam::Clear_Records();
    // A root window with a text pane above a drawing pane, opened and
    // written to at once, with no wait for a message in between: as a
    // program that computes from its command line.
    wk::Open_Root_Window({.title = "Screen", .width = 896, .height = 717});
    wk::Make_Split_Panes(0, wk::Split::Text_Above, 0.35, wk::Pane_Mode::Read_Only);
  }
  void TearDown() override {
    EXPECT_EQ(seam::Unanswered_Count(), 0);
    wk::Close_Root_Window();
    while (wk::Poll_Message()) {
    }
  }
};

// Lines written while the program computes are laid out and painted as
// they come: the screen shows the last of them under the box that follows,
// and the box itself with its text.
TEST_F(Screen_Test, LinesWrittenBeforeABoxAreOnTheScreenWithTheBox) {
  // Each line as long as its number, so that lines from different places
  // of the text look different.
  for (int k = 1; k <= 60; ++k) wk::Add_Pane_Line(0, std::string(static_cast<std::size_t>(k), '#'));
  seam::Screen_Picture pane, box;
  seam::Queue_Box_Look([&] {
    pane = seam::Grab_Text_Pane_On_Screen(0);
    box = seam::Grab_Box_On_Screen();
  });
  wk::Message_Box(wk::Box_Buttons::OK, wk::Box_Icon::Stop, "Singular Matrix!!", "Stop", 1);
  ASSERT_EQ(seam::Shown_Boxes().size(), 1u);
  EXPECT_LT(Pixel_Checks::Differing_Ink_Share(pane), 0.05);
  EXPECT_LT(Pixel_Checks::Differing_Ink_Share(box), 0.05);
  const std::set<std::uint32_t> colours(box.screen.pixels.begin(), box.screen.pixels.end());
  EXPECT_GT(colours.size(), 8u);
}

// A picture put into the drawing pane while the program computes is on the
// screen at once.
TEST_F(Screen_Test, APicturePutWhileComputingIsOnTheScreenAtOnce) {
  // The pane's size is the one it is laid out to, also before any wait.
  const int width = wk::Drawing_Width(0), height = wk::Drawing_Height(0);
  const int bitmap = wk::Create_Bitmap(width, height);
  wk::Select_Bitmap(bitmap);
  wk::Set_Area(0, 0, 1, 1);
  wk::Set_Units(0, 0, 1, 1);
  wk::Set_Background(wk::White);
  wk::Clear_Drawing();
  wk::Set_Colour(wk::Red);
  wk::Set_Fill(wk::Fill_Style::Solid);
  wk::Draw_Rectangle(0.2, 0.2, 0.6, 0.7);
  wk::Put_Bitmap(bitmap, 0);
  const seam::Screen_Picture p = seam::Grab_Drawing_On_Screen(0);
  ASSERT_GT(p.screen.width, 100);
  EXPECT_EQ(p.screen.width, width);
  EXPECT_EQ(p.screen.height, height);
  EXPECT_LT(Pixel_Checks::Differing_Ink_Share(p), 0.05);
  EXPECT_GT(Pixel_Checks::Pixels_Of(p.screen, wk::Red), p.screen.width * p.screen.height / 10);
  wk::Set_Fill(wk::Fill_Style::Outline);
  wk::Destroy_Bitmap(bitmap);
}

// Pictures of one bitmap put one after another, each repainted only where
// it or the one before drew: the screen shows each picture whole, pixel
// for pixel.
TEST_F(Screen_Test, PicturesRepaintedWhereTheyDrewAreOnTheScreenWhole) {
  const int width = wk::Drawing_Width(0), height = wk::Drawing_Height(0);
  const int bitmap = wk::Create_Bitmap(width, height);
  for (const int k : {0, 1, 0, 3, 7, 4, 2, 5, 1}) {
    SCOPED_TRACE("picture " + std::to_string(k));
    wk::Select_Bitmap(bitmap);
    Picture_Series::Draw(k, width, height);
    wk::Put_Bitmap(bitmap, 0);
    const seam::Screen_Picture p = seam::Grab_Drawing_On_Screen(0);
    ASSERT_EQ(p.screen.width, width);
    EXPECT_EQ(Pixel_Checks::Differing_Pixels(p.screen, seam::Grab_Bitmap(bitmap), 0), 0);
  }
  wk::Destroy_Bitmap(bitmap);
}

}  // namespace
