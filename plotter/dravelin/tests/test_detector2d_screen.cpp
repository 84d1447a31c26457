// Dravelin's 2D mode on a real X server (xvfb-run, Mesa): the 3D surface
// of a zone in its OpenGL window (facets, the refusal of a small zone, the
// hot block where the view puts it and the turn of a drag), and the image
// pane on the screen against its own drawing.
#include "detector2d_window_test.h"
#include "plotter/dravelin/detector2d_window.h"
#include "support/pixel_checks.h"

namespace {

using namespace Dravelin;
using namespace Detector2D_Tests;
namespace wk = Window_Kit;

// Mean column of the surface's steep facets: the blue material lit from
// the eye turns dark where a facet stands across the view (the walls of a
// block); -1 when there are none.
double Mean_Column_Of_Walls(const seam::Image& img, long& count) {
  double sum = 0;
  count = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const wk::Colour c = img.At(x, y);
      if (c.red < 30 && c.green < 30 && c.blue > 10 && c.blue < 160) sum += x, ++count;
    }
  return count ? sum / count : -1;
}

// Pixels of the surface in the material's blue, at any brightness.
long Blue_Pixels(const seam::Image& img) {
  long n = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const wk::Colour c = img.At(x, y);
      n += c.red < 30 && c.green < 30 && c.blue > 10;
    }
  return n;
}

TEST_F(Mode_Test, TheSurfaceOfAZoneHasItsFacetsItsHotBlockAndTurnsWithADrag) {
  int facets_4 = -1, facets_3 = -1;
  double before = -1, after = -1, width = 0;
  long hot_before = 0, hot_after = 0;
  seam::Screen_Picture pane;
  long blue = 0, other = 0;
  std::vector<int> unreachable;
  Enter(3);
  Read(101, 101);
  seam::Script_Action([&] {
    pane = seam::Grab_Drawing_On_Screen(TwoD().mode_window);
    // After the read the tool bar is on the screen, every button in reach.
    for (const wk::Tool_Button& t : TwoD_Mode_Tool_Bar().buttons)
      if (t.command && !seam::Tool_Button_Reachable(TwoD().mode_window, t.command))
        unreachable.push_back(t.command);
  });
  seam::Script_Action([] { seam::Click_Tool_Button(TwoD().mode_window, 40182); });
  // A zone of 4 x 4 pixels: 3 x 3 facets.
  Band(18, 7, 21, 10);
  std::array<float, 4> shown_with_surface{}, zone{};
  seam::Script_Action([&] {
    facets_4 = TwoD().surface_facets;
    // The main view stays the whole image; the zone is the surface's.
    shown_with_surface = TwoD().shown;
    zone = TwoD().zone;
    seam::Click_Close_Box(TwoD().surface_window);
  });
  // 3 x 3 pixels: too small.
  Band(18.3, 7.3, 20.2, 9.2);
  seam::Script_Action([&] { facets_3 = TwoD().surface_facets; });
  // The whole image again.
  seam::Script_Action([] {
    const auto c = Pane_Pixel(19, 8);
    seam::Send_Mouse(TwoD().mode_window, seam::Mouse_Action::Press, c[0], c[1], wk::Right_Button);
  });
  // A hot block right of the zone's centre, seen from above, then from
  // below after a drag across the window's full width.
  // (Put into the numor's counts of the frame shown: the surface's
  // redraw builds the image from them again.)
  seam::Script_Action([] {
    TwoD_Mode_State& s = TwoD();
    auto* num = const_cast<ORBX_Raw_Data::SXTAL_Numor_Record*>(s.Current());
    for (int y = 8; y <= 10; ++y)
      for (int x = 21; x <= 23; ++x) num->counts((y - 1) * 32 + x - 1, s.current_frame - 1) = 9000;
    ++s.numors_generation;
  });
  Band(15, 5, 25, 13);
  seam::Script_Action([&] {
    const int w = TwoD().surface_window;
    const seam::Image img = seam::Grab_GL(w);
    before = Mean_Column_Of_Walls(img, hot_before);
    blue = Blue_Pixels(img);
    // Everything else is the background.
    const wk::Colour bg = wk::Colour_Of_Number(Preferences().Surface_Background);
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) other += Pixel_Checks::Distance(img.At(x, y), bg) > 24;
    other -= blue;
    width = wk::Drawing_Width(w);
    seam::Send_Mouse(w, seam::Mouse_Action::Press, 0, 100);
  });
  seam::Script_Action(
      [&] { seam::Send_Mouse(TwoD().surface_window, seam::Mouse_Action::Move, int(width), 100); });
  seam::Script_Action([&] {
    const int w = TwoD().surface_window;
    seam::Send_Mouse(w, seam::Mouse_Action::Release, int(width), 100);
  });
  seam::Script_Action([&] {
    after = Mean_Column_Of_Walls(seam::Grab_GL(TwoD().surface_window), hot_after);
    seam::Click_Close_Box(TwoD().surface_window);
  });
  Leave_And_Run();
  EXPECT_EQ(unreachable, std::vector<int>{});
  EXPECT_EQ(facets_4, 9);
  EXPECT_EQ(facets_3, 0);
  bool refused = false;
  for (const auto& b : seam::Shown_Boxes())
    refused |= b.text == "You need to increase the zone to PLOT";
  EXPECT_TRUE(refused);
  // One material, blue: the surface has no other colour.
  EXPECT_GT(blue, 1000);
  EXPECT_EQ(other, 0);
  ASSERT_GT(hot_before, 10);
  ASSERT_GT(hot_after, 10);
  EXPECT_GT(before, width / 2 + 5);  // +x to the right from above
  EXPECT_LT(after, width / 2 - 5);   // mirrored from below
  const auto& R = TwoD().surface_rotation;
  EXPECT_NEAR(R[0], -1.0, 1e-6);
  EXPECT_NEAR(R[10], -1.0, 1e-6);
  // The image pane on the screen is its own drawing.
  ASSERT_GT(pane.screen.width, 100);
  EXPECT_EQ(pane.screen.width, pane.own.width);
  EXPECT_EQ(Pixel_Checks::Differing_Classes(pane.screen, pane.own, 1), 0);
  EXPECT_EQ(shown_with_surface, (std::array<float, 4>{1, 32, 1, 32}));
  EXPECT_NEAR(zone[0], 18, 0.6);
  EXPECT_NEAR(zone[1], 21, 0.6);
}

// The image's titles on the screen as its own drawing shows them: the y
// title in upright letters one under the other ("Cent/Vert"), the x title
// underlined and the plot title bold and underlined ("B+U"), opaque numbers.
TEST_F(Mode_Test, TheImagesUprightUnderlinedAndOpaqueTitlesAreOnTheScreen) {
  const wk::Colour blue{0, 0, 220}, green{0, 160, 0};
  seam::Screen_Picture pane;
  Enter(3);
  Read(101, 101);
  seam::Script_Action([&] {
    Plotter_Preferences& p = Preferences();
    p.Contour_Type = 4;
    p.LabelY_Colour = wk::Colour_Number(blue), p.LabelY_Position = 5;
    p.LabelX_Colour = wk::Colour_Number(green), p.LabelX_Style = 4;
    p.Title_Style = 9;
    p.ScaleX_Style = 5;
    TwoD_Redraw();
  });
  int left = 0;
  seam::Script_Action([&] {
    pane = seam::Grab_Drawing_On_Screen(TwoD().mode_window);
    left = Pane_Pixel(TwoD().views[0].pair[Layout_Pair::Data_X][0], 1)[0];
  });
  Leave_And_Run();
  ASSERT_GT(pane.screen.width, 100);
  EXPECT_EQ(pane.screen.width, pane.own.width);
  EXPECT_EQ(Pixel_Checks::Differing_Classes(pane.screen, pane.own, 1), 0);
  // The upright column of blue letters, one letter wide and many high.
  int x0 = pane.screen.width, x1 = -1, y0 = pane.screen.height, y1 = -1;
  for (int y = 0; y < pane.screen.height; ++y)
    for (int x = 0; x < left; ++x)
      if (Pixel_Checks::Distance(pane.screen.At(x, y), blue) <= 60)
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  ASSERT_GT(left, 20);
  EXPECT_GT(y1 - y0, 10 * (x1 - x0));
  EXPECT_GT(Pixel_Checks::Pixels_Of(pane.screen, green, 60), 200);
  if (::testing::Test::HasFailure()) {
    seam::Write_Png(pane.screen, "detector_titles_screen.png");
    seam::Write_Png(pane.own, "detector_titles_own.png");
  }
}

}  // namespace
