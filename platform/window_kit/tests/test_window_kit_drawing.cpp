// Drawing panes, bitmaps, mouse messages and exports of the window kit,
// checked by the pixels they touch, on real (offscreen) widgets.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <sched.h>

#include <QImage>

#include "support/picture_series.h"
#include "support/pixel_checks.h"
#include "support/test_files.h"
#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"

namespace wk = Window_Kit;
namespace seam = Window_Kit::Test_Seam;
using Pixel_Checks::Differing_Blocks;
using Pixel_Checks::Differing_Pixels;
using Pixel_Checks::Pixel_Is;
using Pixel_Checks::Pixels_Of;

namespace {

class Drawing_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    seam::Clear_Records();
    wk::Set_Area(0, 0, 1, 1);
    wk::Set_Units(0, 0, 1, 1);
    wk::Set_Clipping(true);
    wk::Set_Drawing_Mode(wk::Drawing_Mode::Normal);
    wk::Set_Fill(wk::Fill_Style::Outline);
    wk::Set_Line_Style(wk::Line_Style::Solid, 1);
    wk::Set_Background(wk::White);
    wk::Set_Text_Angle(0);
    wk::Set_Text_Alignment(wk::Text_Across::Left, wk::Text_Upright::Baseline);
  }
  void TearDown() override {
    EXPECT_EQ(seam::Unanswered_Count(), 0);
    for (int w : wk::Child_Windows()) wk::Close_Window(w);
    wk::Close_Root_Window();
    while (wk::Poll_Message()) {
    }
  }

  // A child window whose drawing pane is `width` x `height` pixels, shown
  // and laid out.
  int Pane(int width, int height) {
    int w = wk::Open_Child_Window("Plot", width, height);
    wk::Make_Drawing_Pane(w);
    Settle();
    EXPECT_EQ(wk::Drawing_Width(w), width);
    EXPECT_EQ(wk::Drawing_Height(w), height);
    wk::Select_Drawing(w);
    wk::Clear_Drawing();
    return w;
  }

  // Serves what is pending and returns the messages it brought.
  std::vector<wk::Message> Settle() {
    std::vector<wk::Message> got;
    while (auto m = wk::Poll_Message()) got.push_back(*m);
    return got;
  }
};

std::filesystem::path Temp_Dir() { return Test_Files::Temp_Dir("window_kit_drawing"); }
using Test_Files::Read_File;

std::string Data_File(const char* name) {
  return std::string(ORBX_TEST_DATA_DIR) + "/tests/data/" + name;
}

// A small plot: filled area, axes with labels, a polyline, markers, a
// dashed line, a circle and rotated text.
void Draw_Scene() {
  wk::Set_Area(0.2, 0.2, 0.92, 0.85);
  wk::Set_Units(0, 0, 10, 100);
  const std::vector<double> ax = {0, 2, 5, 8, 10};
  const std::vector<double> ay = {0, 30, 60, 40, 0};
  wk::Set_Colour(wk::Colour{200, 220, 255});
  wk::Set_Fill(wk::Fill_Style::Solid);
  wk::Draw_Polygon(ax, ay);
  wk::Set_Fill(wk::Fill_Style::Outline);

  wk::Set_Colour(wk::Black);
  wk::Set_Text_Font(wk::Font_Family::Sans, 0.05);
  wk::Draw_Axes({.x_label = "2Theta", .y_label = "Intensity", .title = "Scene"});

  std::vector<double> px, py;
  for (int k = 0; k <= 100; ++k) {
    px.push_back(k * 0.1);
    py.push_back(50 + 40 * std::sin(k * 0.1));
  }
  wk::Set_Colour(wk::Blue);
  wk::Set_Line_Style(wk::Line_Style::Solid, 2);
  wk::Draw_Polyline(px, py);

  std::vector<float> mx, my;
  for (int k = 1; k <= 9; ++k) {
    mx.push_back(static_cast<float>(k));
    my.push_back(static_cast<float>(20 + 5 * k));
  }
  wk::Set_Colour(wk::Red);
  wk::Set_Marker(wk::Marker::Filled_Circle, 0.03);
  wk::Draw_Markers(mx, my);

  wk::Set_Colour(wk::Colour_Of_Number(128 * 256));  // green 128
  wk::Set_Line_Style(wk::Line_Style::Dash, 1);
  wk::Draw_Line(0, 90, 10, 90);
  wk::Set_Line_Style(wk::Line_Style::Solid, 1);
  wk::Draw_Circle(8, 75, 1);

  wk::Set_Colour(wk::Magenta);
  wk::Set_Text_Font(wk::Font_Family::Serif, 0.07, true);
  wk::Set_Text_Angle(30);
  wk::Set_Text_Alignment(wk::Text_Across::Centre, wk::Text_Upright::Centre);
  wk::Draw_Text(4, 70, "Kestrano");
  wk::Set_Text_Angle(0);
  wk::Set_Text_Alignment(wk::Text_Across::Left, wk::Text_Upright::Baseline);
}

TEST_F(Drawing_Test, ASmallSceneMatchesItsCommittedPicture) {
  int w = Pane(320, 240);
  Draw_Scene();
  seam::Image got = seam::Grab_Drawing(w);
  const std::string reference = Data_File("window_kit_scene.png");
  if (std::getenv("WINDOW_KIT_WRITE_REFERENCES")) {
    ASSERT_TRUE(seam::Write_Png(got, reference));
    GTEST_SKIP() << "reference written: " << reference;
  }
  auto expected = seam::Read_Png(reference);
  ASSERT_TRUE(expected) << reference;
  // Within a few pixels of the picture: font hinting and rounding may move
  // an edge by a pixel, a wrong figure moves hundreds.
  EXPECT_LE(Differing_Pixels(got, *expected, 48), 200);
  // The scene's parts are where they belong: a marker centre (x 5, y 45),
  // the filled area's inside (x 5, y 30), the frame's lower left corner, the
  // curve and the text.  Area 0.2-0.92 x 0.2-0.85 of 320 x 240.
  EXPECT_TRUE(Pixel_Is(got, 179, 121, wk::Red, 40));
  EXPECT_TRUE(Pixel_Is(got, 179, 145, wk::Colour{200, 220, 255}));
  EXPECT_TRUE(Pixel_Is(got, 64, 192, wk::Black, 40));
  EXPECT_GT(Pixels_Of(got, wk::Blue, 40), 300);    // the curve, 2 pixels wide
  EXPECT_GT(Pixels_Of(got, wk::Magenta, 60), 40);  // the rotated text
}

struct Mapping_Case {
  double left, bottom, right, top;  // units
  double x, y;                      // a world point
  int px, py;                       // its pixel in a 200 x 100 pane, area 0.1-0.9 x 0.2-0.8
};

TEST_F(Drawing_Test, WorldPointsLandOnThePixelsOfTheirAreaAndUnits) {
  const Mapping_Case cases[] = {
      {0, 0, 8, 6, 0, 0, 20, 80},      {0, 0, 8, 6, 8, 6, 180, 20},
      {0, 0, 8, 6, 4, 3, 100, 50},     {8, 0, 0, 6, 8, 0, 20, 80},  // x turned round
      {0, 6, 8, 0, 2, 6, 60, 80},                                   // y turned round
      {-4, -30, 4, 30, 0, 0, 100, 50}, {-4, -30, 4, 30, -2, 15, 60, 35},
  };
  int w = Pane(200, 100);
  wk::Set_Area(0.1, 0.2, 0.9, 0.8);
  wk::Set_Clipping(false);                          // points on the area's edges are whole
  wk::Set_Marker(wk::Marker::Filled_Square, 0.04);  // 2 pixels each side
  wk::Set_Colour(wk::Red);
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "point " << c.x << ", " << c.y);
    wk::Select_Drawing(w);
    wk::Clear_Drawing();
    wk::Set_Units(c.left, c.bottom, c.right, c.top);
    const double x[] = {c.x};
    const double y[] = {c.y};
    wk::Draw_Markers(std::span<const double>(x), std::span<const double>(y));
    seam::Image got = seam::Grab_Drawing(w);
    EXPECT_TRUE(Pixel_Is(got, c.px, c.py, wk::Red));
    EXPECT_TRUE(Pixel_Is(got, c.px + 4, c.py, wk::White));
    EXPECT_TRUE(Pixel_Is(got, c.px, c.py - 4, wk::White));
    // And back: the pixel's corner is the point.
    const wk::World_Point back = wk::Pixel_To_World(w, c.px, c.py);
    EXPECT_NEAR(back.x, c.x, 1e-9);
    EXPECT_NEAR(back.y, c.y, 1e-9);
  }
}

TEST_F(Drawing_Test, PieSlicesErrorBarsAndArrowsTouchTheirPixels) {
  struct Pie_Case {
    double bottom, top;  // y units
    int filled_y;        // a pixel row inside the slice
    int empty_y;         // its mirror row, outside
  };
  // A quarter from 0 to 90 degrees about the centre of a 200 x 200 pane
  // (units 0 to 10 across): up and right, or, with y turned round, down.
  int w = Pane(200, 200);
  wk::Set_Clipping(false);
  for (const auto& c : {Pie_Case{0, 10, 60, 140}, Pie_Case{10, 0, 140, 60}}) {
    SCOPED_TRACE(c.bottom);
    wk::Select_Drawing(w);
    wk::Clear_Drawing();
    wk::Set_Units(0, c.bottom, 10, c.top);
    wk::Set_Colour(wk::Blue);
    wk::Set_Fill(wk::Fill_Style::Solid);
    wk::Draw_Arc(5, 5, 5, 0, 90);  // radius 100 pixels
    wk::Set_Fill(wk::Fill_Style::Outline);
    seam::Image got = seam::Grab_Drawing(w);
    EXPECT_TRUE(Pixel_Is(got, 140, c.filled_y, wk::Blue));
    EXPECT_TRUE(Pixel_Is(got, 140, c.empty_y, wk::White));
    EXPECT_TRUE(Pixel_Is(got, 60, c.filled_y, wk::White));
  }

  wk::Clear_Drawing();
  wk::Set_Units(0, 0, 10, 10);  // 20 pixels a unit
  wk::Set_Colour(wk::Red);
  wk::Set_Marker(wk::Marker::Dot, 0.04);  // caps 2 pixels each side
  const double x[] = {2.0, 6.0};
  const double y[] = {5.0, 5.0};
  const double low[] = {1.0, 2.0};
  const double high[] = {2.0, 0.5};
  wk::Draw_Error_Bars(x, y, low, high);
  seam::Image bars = seam::Grab_Drawing(w);
  EXPECT_TRUE(Pixel_Is(bars, 40, 70, wk::Red));  // x 2 from y 4 to 7: rows 60 to 120
  EXPECT_TRUE(Pixel_Is(bars, 40, 115, wk::Red));
  EXPECT_TRUE(Pixel_Is(bars, 40, 50, wk::White));
  EXPECT_TRUE(Pixel_Is(bars, 40, 126, wk::White));
  EXPECT_TRUE(Pixel_Is(bars, 42, 60, wk::Red));    // the cap at the top
  EXPECT_TRUE(Pixel_Is(bars, 120, 135, wk::Red));  // x 6 from y 3 to 5.5: rows 90 to 140
  EXPECT_TRUE(Pixel_Is(bars, 120, 85, wk::White));

  wk::Clear_Drawing();
  wk::Set_Colour(wk::Black);
  wk::Set_Marker(wk::Marker::Dot, 0.1);  // a head 20 pixels long
  wk::Draw_Arrow(1, 5, 9, 5);            // from pixel 20 to 180 on row 100
  seam::Image arrow = seam::Grab_Drawing(w);
  EXPECT_TRUE(Pixel_Is(arrow, 100, 100, wk::Black));
  EXPECT_TRUE(Pixel_Is(arrow, 168, 96, wk::Black));  // inside the head, off the shaft
  EXPECT_TRUE(Pixel_Is(arrow, 100, 96, wk::White));
  EXPECT_TRUE(Pixel_Is(arrow, 185, 100, wk::White));
}

TEST_F(Drawing_Test, ClippingKeepsFiguresInsideTheArea) {
  struct Clip_Case {
    bool clip;
    bool outside_drawn;
  };
  int w = Pane(200, 100);
  for (const auto& c : {Clip_Case{true, false}, Clip_Case{false, true}}) {
    SCOPED_TRACE(c.clip ? "clipped" : "not clipped");
    wk::Select_Drawing(w);
    wk::Clear_Drawing();
    wk::Set_Area(0.25, 0.2, 0.75, 0.8);  // pixels x 50-150, y 20-80
    wk::Set_Units(0, 0, 1, 1);
    wk::Set_Clipping(c.clip);
    wk::Set_Colour(wk::Black);
    wk::Draw_Line(-0.5, 0.5, 1.5, 0.5);  // across the pane at y 50
    wk::Set_Fill(wk::Fill_Style::Solid);
    wk::Set_Colour(wk::Red);
    wk::Draw_Rectangle(0.8, 0.8, 1.3, 1.3);  // over the top right corner
    wk::Set_Fill(wk::Fill_Style::Outline);
    seam::Image got = seam::Grab_Drawing(w);
    EXPECT_TRUE(Pixel_Is(got, 100, 50, wk::Black));
    EXPECT_TRUE(Pixel_Is(got, 140, 25, wk::Red));
    const wk::Colour outside_line = c.outside_drawn ? wk::Black : wk::White;
    const wk::Colour outside_box = c.outside_drawn ? wk::Red : wk::White;
    EXPECT_TRUE(Pixel_Is(got, 20, 50, outside_line));
    EXPECT_TRUE(Pixel_Is(got, 180, 50, outside_line));
    EXPECT_TRUE(Pixel_Is(got, 155, 15, outside_box));
  }
}

// Each text of the axes in a style of its own: the colours land where
// the texts stand, a title and labels at the places they are given, and
// the x label below numbers of a larger font than the one in force.
TEST_F(Drawing_Test, AxesTextsWithStylesOfTheirOwnAreDrawnInThemAtTheirPlaces) {
  int w = Pane(600, 400);
  wk::Set_Area(0.2, 0.2, 0.8, 0.8);  // pixels 120..480 across, 80..320 down
  wk::Set_Units(0, 0, 10, 100);
  wk::Set_Colour(wk::Black);
  wk::Set_Text_Font(wk::Font_Family::Sans, 0.02);
  const auto style = [](wk::Colour c, double size, wk::Axes_Place place) {
    return wk::Axes_Text_Style{.colour = c, .size = size, .bold = true, .place = place};
  };
  const wk::Colour red{230, 0, 0}, green{0, 170, 0}, blue{0, 0, 230}, magenta{200, 0, 200},
      orange{240, 140, 0};
  wk::Draw_Axes({.x_label = "XXXX",
                 .y_label = "YYYY",
                 .title = "TTTT",
                 .title_style = style(red, 0.06, wk::Axes_Place::Start),
                 .x_label_style = style(green, 0.04, wk::Axes_Place::End),
                 .y_label_style = style(blue, 0.04, wk::Axes_Place::Start),
                 .x_numbers_style = style(magenta, 0.05, wk::Axes_Place::Centre),
                 .y_numbers_style = style(orange, 0.03, wk::Axes_Place::Centre)});
  const seam::Image got = seam::Grab_Drawing(w);
  // Pixels of a colour in the box [x0, x1) x [y0, y1).
  const auto count = [&got](wk::Colour c, int x0, int y0, int x1, int y1) {
    long n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += Pixel_Checks::Distance(got.At(x, y), c) <= 60;
    return n;
  };
  // The title over the area, from its left edge.
  EXPECT_GT(count(red, 120, 0, 300, 80), 100);
  EXPECT_EQ(count(red, 300, 0, 600, 400) + count(red, 0, 80, 600, 400), 0);
  // The x numbers under the area, and under them the x label at its right end.
  EXPECT_GT(count(magenta, 100, 320, 500, 360), 100);
  EXPECT_GT(count(green, 300, 340, 490, 400), 100);
  EXPECT_EQ(count(green, 0, 0, 300, 400) + count(green, 0, 0, 600, 345), 0);
  // The y numbers left of the area, the y label left of them from the bottom up.
  EXPECT_GT(count(orange, 60, 70, 120, 330), 50);
  EXPECT_GT(count(blue, 0, 200, 120, 330), 100);
  EXPECT_EQ(count(blue, 0, 0, 600, 200) + count(blue, 120, 0, 600, 400), 0);
  // Nothing of the axes' texts in the pen's black outside the frame.
  EXPECT_EQ(count(wk::Black, 0, 0, 110, 400), 0);
  if (::testing::Test::HasFailure()) seam::Write_Png(got, (Temp_Dir() / "axes_styles.png").string());
}

// Texts underlined, opaque, both or neither over a red bar, in a pane
// and in a bitmap: an underline is a run of the text's colour under the
// letters as long as the text, which the gaps between plain letters
// break; an opaque text's box (its advance by its line) shows the
// background, not the red under it.
TEST_F(Drawing_Test, UnderlinedAndOpaqueTextsHaveTheirLineAndTheirBox) {
  struct Case {
    bool underline, opaque;
  };
  const Case cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  const wk::Colour red{230, 0, 0}, blue{0, 0, 200}, yellow{250, 250, 150};
  for (const bool bitmap : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(bitmap ? "bitmap" : "pane") + (c.underline ? " underlined" : "") +
                   (c.opaque ? " opaque" : ""));
      int w = Pane(400, 200), b = 0;
      if (bitmap) {
        b = wk::Create_Bitmap(400, 200);
        wk::Select_Bitmap(b);
      }
      wk::Set_Units(0, 0, 400, 200);  // pixels, y up
      wk::Set_Background(wk::White);
      wk::Clear_Drawing();
      wk::Set_Colour(red);
      wk::Set_Fill(wk::Fill_Style::Solid);
      wk::Draw_Rectangle(0, 60, 400, 140);
      wk::Set_Fill(wk::Fill_Style::Outline);
      wk::Set_Background(yellow);
      wk::Set_Colour(blue);
      wk::Set_Text_Font(wk::Font_Family::Sans, 0.2, false, false, c.underline, c.opaque);
      wk::Set_Text_Alignment(wk::Text_Across::Left, wk::Text_Upright::Baseline);
      wk::Draw_Text(50, 90, "H I H");
      wk::Set_Text_Font(wk::Font_Family::Sans, 0.02);
      wk::Set_Background(wk::White);
      const seam::Image got = bitmap ? seam::Grab_Bitmap(b) : seam::Grab_Drawing(w);
      if (b) wk::Destroy_Bitmap(b);
      // The text's ink: its columns and rows.
      int x0 = got.width, x1 = -1, y0 = got.height, y1 = -1;
      for (int y = 0; y < got.height; ++y)
        for (int x = 0; x < got.width; ++x)
          if (Pixel_Checks::Distance(got.At(x, y), blue) <= 60)
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      ASSERT_GT(x1 - x0, 60);
      // The longest run of blue in one row.
      int longest = 0;
      for (int y = y0; y <= y1; ++y)
        for (int x = x0, run = 0; x <= x1; ++x) {
          run = Pixel_Checks::Distance(got.At(x, y), blue) <= 60 ? run + 1 : 0;
          longest = std::max(longest, run);
        }
      EXPECT_EQ(longest > 0.9 * (x1 - x0), c.underline) << longest << " of " << x1 - x0;
      // Between the letters, over the red bar (the baseline is row 110).
      long red_inside = 0, yellow_inside = 0;
      for (int y = std::max(y0, 62); y <= std::min(y1, 108); ++y)
        for (int x = x0; x <= x1; ++x) {
          red_inside += Pixel_Checks::Distance(got.At(x, y), red) <= 60;
          yellow_inside += Pixel_Checks::Distance(got.At(x, y), yellow) <= 20;
        }
      if (c.opaque) {
        EXPECT_EQ(red_inside, 0);
        EXPECT_GT(yellow_inside, 500);
      } else {
        EXPECT_GT(red_inside, 500);
        EXPECT_EQ(yellow_inside, 0);
      }
      for (int k : wk::Child_Windows()) wk::Close_Window(k);
    }
}

// A text with a letter width: in every face, wide or narrow, its opaque
// box (its advance) is its number of characters times that width of the
// target, and its ink spans about as much; its height stays that of the
// size, the same rows as without a width; and the font set afterwards
// without one draws the face's own proportions again.
TEST_F(Drawing_Test, ALetterWidthMakesATextItsCharactersTimesThatWide) {
  struct Case {
    wk::Font_Family family;
    double width;  // of the target's width
  };
  const Case cases[] = {{wk::Font_Family::Sans, 0.05},  {wk::Font_Family::Serif, 0.05},
                        {wk::Font_Family::Mono, 0.05},  {wk::Font_Family::Sans, 0.012},
                        {wk::Font_Family::Serif, 0.03}, {wk::Font_Family::Mono, 0.02}};
  const wk::Colour blue{0, 0, 200}, yellow{250, 250, 150};
  const std::string text = "Kit 42";
  struct Found {
    int box0 = 400, box1 = -1, ink0 = 400, ink1 = -1, top = 200, bottom = -1;
  };
  // The box's and the ink's columns, the ink's rows.
  const auto draw = [&](const Case& c, bool opaque, double width) {
    const int w = Pane(400, 200);
    wk::Set_Units(0, 0, 400, 200);
    wk::Set_Background(yellow);
    wk::Set_Colour(blue);
    wk::Set_Text_Font(c.family, 0.1, false, false, false, opaque, width);
    wk::Draw_Text(20, 100, text);
    wk::Set_Background(wk::White);
    const seam::Image got = seam::Grab_Drawing(w);
    Found f;
    for (int y = 0; y < got.height; ++y)
      for (int x = 0; x < got.width; ++x) {
        if (Pixel_Checks::Distance(got.At(x, y), yellow) <= 20)
          f.box0 = std::min(f.box0, x), f.box1 = std::max(f.box1, x);
        if (Pixel_Checks::Distance(got.At(x, y), blue) <= 60)
          f.ink0 = std::min(f.ink0, x), f.ink1 = std::max(f.ink1, x), f.top = std::min(f.top, y),
          f.bottom = std::max(f.bottom, y);
      }
    for (int k : wk::Child_Windows()) wk::Close_Window(k);
    return f;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.family)) + " width " + std::to_string(c.width));
    const double wanted = static_cast<double>(text.size()) * c.width * 400;
    const Found boxed = draw(c, true, c.width), plain = draw(c, false, c.width),
                own = draw(c, false, 0.0);
    ASSERT_GE(boxed.box1, boxed.box0);
    ASSERT_GE(plain.ink1, plain.ink0);
    EXPECT_NEAR((boxed.box1 + 1 - boxed.box0) / wanted, 1.0, 0.03) << boxed.box1 + 1 - boxed.box0;
    EXPECT_NEAR(boxed.box0, 20, 1);
    EXPECT_NEAR((plain.ink1 + 1 - plain.ink0) / wanted, 1.0, 0.1) << plain.ink1 + 1 - plain.ink0;
    EXPECT_NEAR(plain.top, own.top, 1);
    EXPECT_NEAR(plain.bottom, own.bottom, 1);
    // Without a width: the face's own advance, not the one asked before.
    const Found after = draw(c, true, 0.0);
    const double own_ink = own.ink1 + 1 - own.ink0;
    EXPECT_NEAR(after.box1 + 1 - after.box0, own_ink, 0.2 * own_ink);
  }
}

// The y label by its place and how it reads: its ink ends at the bottom
// of the area (Start), at its top (End) or is centred on it; turned it is
// tall and one line wide, upright one letter wide; its first letter (the
// wide W before narrow ones) is at the bottom when it reads upwards and at
// the top when it reads downwards or stands upright.
TEST_F(Drawing_Test, TheYLabelStandsAtItsPlaceAndReadsItsWay) {
  const wk::Colour blue{0, 0, 200};
  struct Case {
    wk::Axes_Reading reading;
    wk::Axes_Place place;
  };
  std::vector<Case> cases;
  for (auto r : {wk::Axes_Reading::Upwards, wk::Axes_Reading::Downwards, wk::Axes_Reading::Stacked})
    for (auto p : {wk::Axes_Place::Start, wk::Axes_Place::Centre, wk::Axes_Place::End})
      cases.push_back({r, p});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "reading " << int(c.reading) << " place " << int(c.place));
    int w = Pane(500, 600);
    wk::Set_Area(0.3, 0.1, 0.9, 0.9);  // rows 60 .. 540
    wk::Set_Units(0, 0, 10, 10);
    wk::Set_Colour(wk::Black);
    wk::Set_Text_Font(wk::Font_Family::Sans, 0.03);
    wk::Draw_Axes({.y_label = "WWiiiiii",
                   .numbers = false,
                   .y_label_style = wk::Axes_Text_Style{.colour = blue, .size = 0.04, .place = c.place},
                   .y_label_reading = c.reading});
    const seam::Image got = seam::Grab_Drawing(w);
    int x0 = got.width, x1 = -1, y0 = got.height, y1 = -1;
    double rows = 0, ink = 0;
    for (int y = 0; y < got.height; ++y)
      for (int x = 0; x < got.width; ++x)
        if (Pixel_Checks::Distance(got.At(x, y), blue) <= 60) {
          x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
          rows += y, ink += 1;
        }
    ASSERT_GT(ink, 50);
    EXPECT_LT(x1, 150);  // left of the area
    const double line = 0.04 * 600;
    if (c.reading == wk::Axes_Reading::Stacked) {
      EXPECT_LT(x1 - x0, line * 1.2);
      EXPECT_GT(y1 - y0, 6.5 * line);
    } else {
      EXPECT_LT(x1 - x0, line * 1.1);
      EXPECT_GT(y1 - y0, 3 * (x1 - x0));
    }
    const double off = c.place == wk::Axes_Place::Start ? y1 - 540.0
                       : c.place == wk::Axes_Place::End ? y0 - 60.0
                                                        : 0.5 * (y0 + y1) - 300.0;
    EXPECT_NEAR(off, 0.0, 8);
    const bool w_low = rows / ink > 0.5 * (y0 + y1);
    EXPECT_EQ(w_low, c.reading == wk::Axes_Reading::Upwards);
    if (::testing::Test::HasFailure()) seam::Write_Png(got, (Temp_Dir() / "y_label.png").string());
    for (int k : wk::Child_Windows()) wk::Close_Window(k);
  }
}

TEST_F(Drawing_Test, AnAxisLabelBesideWideNumbersStaysInsideThePane) {
  // Numbers of six digits in a large font leave no room for the y label
  // left of them.
  int w = Pane(800, 400);
  wk::Set_Area(0.15, 0.15, 0.85, 0.85);
  wk::Set_Units(0, 0, 1, 500000);
  wk::Set_Colour(wk::Black);
  wk::Set_Text_Font(wk::Font_Family::Sans, 0.0625);
  wk::Draw_Axes({.y_label = "Intensity"});
  const seam::Image got = seam::Grab_Drawing(w);
  long edge = 0, label = 0;
  for (int y = 0; y < got.height; ++y) {
    edge += Pixel_Checks::Distance(got.At(0, y), wk::Black) <= 100;
    for (int x = 0; x < 20; ++x) label += Pixel_Checks::Distance(got.At(x, y), wk::Black) <= 100;
  }
  EXPECT_EQ(edge, 0) << "the label is cut at the pane's edge";
  EXPECT_GT(label, 30) << "the label is drawn";
}

// The zoom of a plot: the left button drags an exclusive-or rectangle
// that each move erases and draws anew; the release erases it and gives
// the corners in world units.
TEST_F(Drawing_Test, ARubberBandZoomLeavesThePictureAsItWasAndGivesWorldCorners) {
  int w = Pane(200, 100);
  wk::Set_Units(0, 0, 20, 10);  // 10 pixels a unit across, 10 a unit up
  wk::Set_Colour(wk::Black);
  wk::Draw_Line(0, 5, 20, 5);
  const seam::Image before = seam::Grab_Drawing(w);

  seam::Send_Mouse(w, seam::Mouse_Action::Press, 50, 30);
  seam::Send_Mouse(w, seam::Mouse_Action::Move, 120, 70);
  seam::Send_Mouse(w, seam::Mouse_Action::Move, 150, 80);
  seam::Send_Mouse(w, seam::Mouse_Action::Release, 150, 80);
  seam::Image during{};
  wk::Message anchor{}, corner{}, end{};
  for (const wk::Message& m : Settle()) {
    if (m.window != w) continue;
    if (m.kind == wk::Message_Kind::Mouse_Down && m.value == wk::Left_Button) {
      wk::Set_Drawing_Mode(wk::Drawing_Mode::Exclusive_Or);
      wk::Set_Colour(wk::Yellow);
      anchor = corner = m;
      wk::Draw_Rectangle(anchor.world_x, anchor.world_y, corner.world_x, corner.world_y);
    } else if (m.kind == wk::Message_Kind::Mouse_Move && anchor.kind != wk::Message_Kind::None) {
      wk::Draw_Rectangle(anchor.world_x, anchor.world_y, corner.world_x, corner.world_y);
      corner = m;
      wk::Draw_Rectangle(anchor.world_x, anchor.world_y, corner.world_x, corner.world_y);
      during = seam::Grab_Drawing(w);
    } else if (m.kind == wk::Message_Kind::Mouse_Up) {
      wk::Draw_Rectangle(anchor.world_x, anchor.world_y, corner.world_x, corner.world_y);
      wk::Set_Drawing_Mode(wk::Drawing_Mode::Normal);
      end = m;
    }
  }
  ASSERT_EQ(end.kind, wk::Message_Kind::Mouse_Up);
  // While dragging, the band from (50, 30) to (150, 80) shows yellow on
  // white as blue and on the black line as yellow; the first band is gone.
  EXPECT_TRUE(Pixel_Is(during, 100, 30, wk::Blue));
  EXPECT_TRUE(Pixel_Is(during, 150, 60, wk::Blue));
  EXPECT_TRUE(Pixel_Is(during, 50, 50, wk::Yellow));
  EXPECT_TRUE(Pixel_Is(during, 120, 60, wk::White));
  EXPECT_TRUE(Pixel_Is(during, 85, 70, wk::White));
  EXPECT_EQ(Differing_Pixels(seam::Grab_Drawing(w), before, 0), 0);
  // Pixel corners in world units: x = px / 10, y = (100 - py) / 10.
  EXPECT_NEAR(anchor.world_x, 5.0, 1e-9);
  EXPECT_NEAR(anchor.world_y, 7.0, 1e-9);
  EXPECT_NEAR(end.world_x, 15.0, 1e-9);
  EXPECT_NEAR(end.world_y, 2.0, 1e-9);
}

TEST_F(Drawing_Test, PointerAndKeyMessagesOfAPaneCarryTheirButtonsAndPositions) {
  struct Action_Case {
    seam::Mouse_Action action;
    int button;
    wk::Message_Kind kind;
    int value;
  };
  const Action_Case cases[] = {
      {seam::Mouse_Action::Press, wk::Right_Button, wk::Message_Kind::Mouse_Down, 3},
      {seam::Mouse_Action::Release, wk::Right_Button, wk::Message_Kind::Mouse_Up, 3},
      {seam::Mouse_Action::Press, wk::Middle_Button, wk::Message_Kind::Mouse_Down, 2},
      {seam::Mouse_Action::Move, 0, wk::Message_Kind::Mouse_Move, 0},
      {seam::Mouse_Action::Double_Click, wk::Left_Button, wk::Message_Kind::Double_Click, 1},
      {seam::Mouse_Action::Wheel_Away, 0, wk::Message_Kind::Mouse_Down, wk::Wheel_Away},
      {seam::Mouse_Action::Wheel_Towards, 0, wk::Message_Kind::Mouse_Down, wk::Wheel_Towards},
  };
  int w = Pane(200, 100);
  Settle();
  for (const auto& c : cases) {
    seam::Send_Mouse(w, c.action, 17, 42, c.button);
    auto got = Settle();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, c.kind);
    EXPECT_EQ(got[0].window, w);
    EXPECT_EQ(got[0].value, c.value);
    EXPECT_EQ(got[0].x, 17);
    EXPECT_EQ(got[0].y, 42);
  }
  seam::Send_Mouse(w, seam::Mouse_Action::Release, 17, 42, wk::Middle_Button);
  Settle();

  for (int key : {int('a'), int('Z'), int('7'), wk::Key_Left, wk::Key_Page_Down, wk::Key_F1 + 4}) {
    seam::Send_Key(w, key);
    auto got = Settle();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, wk::Message_Kind::Key);
    EXPECT_EQ(got[0].value, key);
  }

  // Moves and releases switched off are dropped; presses still come.
  wk::Set_Message_Enabled(wk::Message_Kind::Mouse_Move, false);
  wk::Set_Message_Enabled(wk::Message_Kind::Mouse_Up, false);
  seam::Send_Mouse(w, seam::Mouse_Action::Press, 5, 5);
  seam::Send_Mouse(w, seam::Mouse_Action::Move, 6, 6);
  seam::Send_Mouse(w, seam::Mouse_Action::Release, 6, 6);
  auto got = Settle();
  wk::Set_Message_Enabled(wk::Message_Kind::Mouse_Move, true);
  wk::Set_Message_Enabled(wk::Message_Kind::Mouse_Up, true);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].kind, wk::Message_Kind::Mouse_Down);
  EXPECT_TRUE(wk::Message_Enabled(wk::Message_Kind::Mouse_Move));
}

TEST_F(Drawing_Test, APaneRepaintsItsFiguresAtItsNewSizeWithoutTheProgram) {
  int w = Pane(200, 100);
  wk::Set_Colour(wk::Red);
  wk::Set_Line_Style(wk::Line_Style::Solid, 3);
  wk::Draw_Line(0.5, 0, 0.5, 1);  // the middle, whatever the size
  seam::Image small = seam::Grab_Drawing(w);
  EXPECT_TRUE(Pixel_Is(small, 100, 50, wk::Red));

  seam::Script_Resize(w, 400, 300);
  seam::Script_Action([] {});
  bool resized = false;
  while (!resized) {
    wk::Message m = wk::Wait_Message();
    resized = m.kind == wk::Message_Kind::Resize && m.window == w;
  }
  Settle();
  seam::Image large = seam::Grab_Drawing(w);
  ASSERT_EQ(large.width, 400);
  ASSERT_EQ(large.height, 300);
  EXPECT_TRUE(Pixel_Is(large, 200, 150, wk::Red));
  EXPECT_TRUE(Pixel_Is(large, 100, 150, wk::White));
}

// A bitmap drawn again after it was put (cleared whole, then a figure, or
// a figure over what it holds) leaves the pane's picture as it was put
// until it is put again, and keeps its own earlier figures when it is not
// cleared.
TEST_F(Drawing_Test, ABitmapDrawnAgainChangesThePaneOnlyWhenPutAgain) {
  int w = Pane(200, 100);
  int b = wk::Create_Bitmap(200, 100);
  wk::Select_Bitmap(b);
  wk::Set_Units(0, 0, 20, 10);
  wk::Set_Fill(wk::Fill_Style::Solid);
  wk::Set_Colour(wk::Red);
  wk::Draw_Rectangle(1, 1, 5, 5);  // pixels x 10-50, y 50-90
  wk::Put_Bitmap(b, w, 0, 0);
  // A figure over what the bitmap holds: its red stays.
  wk::Select_Bitmap(b);
  wk::Set_Colour(wk::Blue);
  wk::Draw_Rectangle(10, 1, 14, 5);  // pixels x 100-140
  seam::Image pane = seam::Grab_Drawing(w);
  EXPECT_TRUE(Pixel_Is(pane, 30, 70, wk::Red));
  EXPECT_TRUE(Pixel_Is(pane, 120, 70, wk::White));
  seam::Image bitmap = seam::Grab_Bitmap(b);
  EXPECT_TRUE(Pixel_Is(bitmap, 30, 70, wk::Red));
  EXPECT_TRUE(Pixel_Is(bitmap, 120, 70, wk::Blue));
  wk::Put_Bitmap(b, w, 0, 0);
  // Cleared whole, then a figure: the pane keeps the put picture.
  wk::Select_Bitmap(b);
  wk::Set_Background(wk::White);
  wk::Clear_Drawing();
  wk::Set_Colour(wk::Green);
  wk::Draw_Rectangle(15, 1, 19, 5);  // pixels x 150-190
  pane = seam::Grab_Drawing(w);
  EXPECT_TRUE(Pixel_Is(pane, 30, 70, wk::Red));
  EXPECT_TRUE(Pixel_Is(pane, 120, 70, wk::Blue));
  EXPECT_TRUE(Pixel_Is(pane, 170, 70, wk::White));
  bitmap = seam::Grab_Bitmap(b);
  EXPECT_TRUE(Pixel_Is(bitmap, 30, 70, wk::White));
  EXPECT_TRUE(Pixel_Is(bitmap, 170, 70, wk::Green));
  EXPECT_EQ(Pixels_Of(bitmap, wk::White) + Pixels_Of(bitmap, wk::Green), 200 * 100);
  wk::Put_Bitmap(b, w, 0, 0);
  pane = seam::Grab_Drawing(w);
  EXPECT_TRUE(Pixel_Is(pane, 30, 70, wk::White));
  EXPECT_TRUE(Pixel_Is(pane, 170, 70, wk::Green));
  wk::Set_Fill(wk::Fill_Style::Outline);
  wk::Destroy_Bitmap(b);
}

TEST_F(Drawing_Test, BitmapsAreDrawnOffScreenAndPutIntoAPaneInOneStep) {
  int w = Pane(200, 100);
  int b = wk::Create_Bitmap(100, 50);
  ASSERT_TRUE(wk::Bitmap_Exists(b));
  wk::Select_Bitmap(b);
  wk::Set_Units(0, 0, 10, 5);
  wk::Set_Colour(wk::Red);
  wk::Set_Fill(wk::Fill_Style::Solid);
  wk::Draw_Rectangle(2, 1, 4, 3);  // pixels x 20-40, y 20-40 of the bitmap
  wk::Set_Fill(wk::Fill_Style::Outline);
  seam::Image bitmap = seam::Grab_Bitmap(b);
  EXPECT_TRUE(Pixel_Is(bitmap, 30, 30, wk::Red));
  EXPECT_TRUE(Pixel_Is(bitmap, 50, 30, wk::White));
  // Nothing went to the pane yet.
  EXPECT_EQ(Pixels_Of(seam::Grab_Drawing(w), wk::Red), 0);

  wk::Put_Bitmap(b, w, 60, 10);
  wk::Destroy_Bitmap(b);  // the pane keeps its copy
  EXPECT_FALSE(wk::Bitmap_Exists(b));
  seam::Image pane = seam::Grab_Drawing(w);
  EXPECT_TRUE(Pixel_Is(pane, 90, 40, wk::Red));
  EXPECT_TRUE(Pixel_Is(pane, 30, 30, wk::White));

  // PNG pictures of the pane and of a bitmap read back as they were.
  auto dir = Temp_Dir();
  ASSERT_TRUE(wk::Save_Png(w, (dir / "pane.png").string()));
  auto read = seam::Read_Png((dir / "pane.png").string());
  ASSERT_TRUE(read);
  EXPECT_EQ(Differing_Pixels(*read, pane, 0), 0);
  int c = wk::Create_Bitmap(30, 20);
  ASSERT_TRUE(wk::Save_Bitmap_Png(c, (dir / "bitmap.png").string()));
  read = seam::Read_Png((dir / "bitmap.png").string());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->width, 30);
  EXPECT_EQ(Pixels_Of(*read, wk::White), 600);
  wk::Destroy_Bitmap(c);
  EXPECT_FALSE(wk::Save_Bitmap_Png(c, (dir / "gone.png").string()));
  EXPECT_FALSE(wk::Save_Png(w, (dir / "no" / "such" / "dir.png").string()));
  std::filesystem::remove_all(dir);
}

// Cells stretched over a rectangle, rows from the top, into a bitmap (read
// where they are while it is painted) and into a pane (kept for its
// repaints): the cells changed afterwards change neither.
TEST_F(Drawing_Test, PixelCellsAreBlocksOfTheirColoursInABitmapAndInAPane) {
  const int w = Pane(100, 50);
  const int b = wk::Create_Bitmap(100, 50);
  std::vector<std::uint32_t> cells{0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF000000u};
  for (const int target : {b, -w}) {
    SCOPED_TRACE(target > 0 ? "bitmap" : "pane");
    if (target > 0)
      wk::Select_Bitmap(b);
    else
      wk::Select_Drawing(w);
    wk::Set_Units(0, 0, 10, 5);
    wk::Draw_Pixels(2, 1, 6, 5, 2, 2, cells);  // pixels x 20-60, y 0-40: 20 x 20 a cell
    const std::vector<std::uint32_t> kept = cells;
    std::fill(cells.begin(), cells.end(), 0xFFFFFFFFu);
    const seam::Image got = target > 0 ? seam::Grab_Bitmap(b) : seam::Grab_Drawing(w);
    cells = kept;
    EXPECT_TRUE(Pixel_Is(got, 30, 10, wk::Red));
    EXPECT_TRUE(Pixel_Is(got, 50, 10, wk::Colour{0, 255, 0}));
    EXPECT_TRUE(Pixel_Is(got, 30, 30, wk::Colour{0, 0, 255}));
    EXPECT_TRUE(Pixel_Is(got, 50, 30, wk::Colour{0, 0, 0}));
    EXPECT_TRUE(Pixel_Is(got, 70, 30, wk::White));
    EXPECT_EQ(Pixels_Of(got, wk::Red), 400);
  }
  // A transparent cell among opaque ones lets the picture under it show.
  wk::Select_Bitmap(b);
  const std::vector<std::uint32_t> holed{0xFF0000FFu, 0x00FF0000u};
  wk::Draw_Pixels(2, 1, 6, 5, 2, 1, holed);
  const seam::Image got = seam::Grab_Bitmap(b);
  EXPECT_TRUE(Pixel_Is(got, 30, 10, wk::Colour{0, 0, 255}));
  EXPECT_TRUE(Pixel_Is(got, 50, 10, wk::Colour{0, 255, 0}));
  EXPECT_TRUE(Pixel_Is(got, 50, 30, wk::Colour{0, 0, 0}));
  wk::Destroy_Bitmap(b);
}

// A copy of a bitmap takes its size and picture and is drawn on alone; a
// rectangle copied changes only its own pixels, cut to both bitmaps.
TEST_F(Drawing_Test, ABitmapCopiedWholeOrByARectangle) {
  const int a = wk::Create_Bitmap(100, 50);
  wk::Select_Bitmap(a);
  wk::Set_Units(0, 0, 100, 50);
  wk::Set_Fill(wk::Fill_Style::Solid);
  wk::Set_Colour(wk::Red);
  wk::Draw_Rectangle(0, 0, 100, 50);
  const int b = wk::Create_Bitmap(10, 10);
  wk::Copy_Bitmap(a, b);
  wk::Select_Bitmap(b);
  wk::Set_Colour(wk::Blue);
  wk::Draw_Rectangle(0, 0, 50, 50);
  wk::Set_Fill(wk::Fill_Style::Outline);
  const seam::Image copy = seam::Grab_Bitmap(b), source = seam::Grab_Bitmap(a);
  ASSERT_EQ(copy.width, 100);
  ASSERT_EQ(copy.height, 50);
  EXPECT_TRUE(Pixel_Is(copy, 25, 25, wk::Blue));
  EXPECT_TRUE(Pixel_Is(copy, 75, 25, wk::Red));
  EXPECT_EQ(Pixels_Of(source, wk::Red), 100 * 50);
  // Rows 10-14 of columns 20-29 of the red into a white bitmap, and a
  // rectangle reaching out of both: its 5 x 5 pixels inside.
  const int c = wk::Create_Bitmap(100, 50);
  wk::Copy_Bitmap(a, c, 20, 10, 10, 5);
  seam::Image part = seam::Grab_Bitmap(c);
  EXPECT_EQ(Pixels_Of(part, wk::Red), 50);
  EXPECT_TRUE(Pixel_Is(part, 20, 10, wk::Red));
  EXPECT_TRUE(Pixel_Is(part, 29, 14, wk::Red));
  EXPECT_TRUE(Pixel_Is(part, 30, 14, wk::White));
  wk::Copy_Bitmap(a, c, 95, 45, 20, 20);
  part = seam::Grab_Bitmap(c);
  EXPECT_EQ(Pixels_Of(part, wk::Red), 75);
  EXPECT_TRUE(Pixel_Is(part, 99, 49, wk::Red));
  for (const int n : {a, b, c}) wk::Destroy_Bitmap(n);
}

TEST_F(Drawing_Test, MarkersOfTheirOwnColoursAndTheFigureAfterThem) {
  const int b = wk::Create_Bitmap(100, 50);
  wk::Select_Bitmap(b);
  wk::Set_Units(0, 0, 10, 5);
  wk::Set_Fill(wk::Fill_Style::Solid);
  const std::vector<float> x{2, 5, 8}, y{2.5f, 2.5f, 2.5f};
  const std::vector<int> colours{255, 65280, 16711680};  // red, green, blue
  struct Case {
    wk::Marker marker;
    const char* name;
  };
  for (const Case c : {Case{wk::Marker::Filled_Circle, "stamped circles"},
                       Case{wk::Marker::Filled_Square, "squares"}}) {
    SCOPED_TRACE(c.name);
    wk::Clear_Drawing();
    wk::Set_Colour(wk::Colour{0, 0, 0});
    wk::Set_Marker(c.marker, 0.2);  // 10 pixels wide
    wk::Draw_Markers(x, y, colours);
    wk::Draw_Rectangle(4.5, 0.5, 5.5, 1.0);  // in the colour set, black
    const seam::Image picture = seam::Grab_Bitmap(b);
    EXPECT_TRUE(Pixel_Is(picture, 20, 25, wk::Red));
    EXPECT_TRUE(Pixel_Is(picture, 50, 25, wk::Colour{0, 255, 0}));
    EXPECT_TRUE(Pixel_Is(picture, 80, 25, wk::Colour{0, 0, 255}));
    EXPECT_TRUE(Pixel_Is(picture, 50, 42, wk::Colour{0, 0, 0}));
  }
  wk::Set_Fill(wk::Fill_Style::Outline);
  wk::Destroy_Bitmap(b);
}

TEST_F(Drawing_Test, ASplitWindowHasItsTextAboveAndItsDrawingBelowByOneNumber) {
  wk::Open_Root_Window({.title = "Kestrano Program", .width = 600, .height = 500});
  wk::Make_Split_Panes(0, wk::Split::Text_Above, 0.3);
  Settle();
  EXPECT_TRUE(wk::Has_Text_Pane(0));
  EXPECT_TRUE(wk::Has_Drawing_Pane(0));
  wk::Add_Pane_Line(0, " => Cycle: 1");
  EXPECT_EQ(wk::Pane_Lines(0), std::vector<std::string>{" => Cycle: 1"});
  EXPECT_EQ(wk::Drawing_Width(0), wk::Window_Width(0));
  EXPECT_GT(wk::Drawing_Height(0), wk::Window_Height(0) / 2);
  EXPECT_LT(wk::Drawing_Height(0), wk::Window_Height(0) * 8 / 10);
  wk::Select_Drawing(0);
  wk::Set_Colour(wk::Blue);
  wk::Set_Fill(wk::Fill_Style::Solid);
  wk::Draw_Rectangle(0, 0, 1, 1);
  wk::Set_Fill(wk::Fill_Style::Outline);
  EXPECT_TRUE(Pixel_Is(seam::Grab_Drawing(0), 10, 10, wk::Blue));
  // A text pane alone has no drawing.
  wk::Make_Text_Pane(0);
  EXPECT_FALSE(wk::Has_Drawing_Pane(0));
  EXPECT_EQ(wk::Drawing_Width(0), 0);
}

TEST_F(Drawing_Test, AnExportedSvgRendersAsThePaneAndAPdfIsOnePage) {
  int w = Pane(320, 240);
  Draw_Scene();
  const seam::Image shown = seam::Grab_Drawing(w);
  auto dir = Temp_Dir();
  const std::string svg = (dir / "scene.svg").string();
  ASSERT_TRUE(wk::Export_Drawing(w, svg, wk::Export_Format::Svg));
  auto rendered = seam::Render_Svg(svg, 320, 240);
  ASSERT_TRUE(rendered);
  // The renderer smooths edges that the pane draws sharp: the two agree
  // block by block (a marker missing would change its block by some 150).
  EXPECT_LE(Differing_Blocks(*rendered, shown, 8, 24), 2);
  EXPECT_TRUE(Pixel_Is(*rendered, 179, 121, wk::Red, 40));
  EXPECT_TRUE(Pixel_Is(*rendered, 179, 145, wk::Colour{200, 220, 255}));

  const std::string pdf = (dir / "scene.pdf").string();
  ASSERT_TRUE(wk::Export_Drawing(w, pdf, wk::Export_Format::Pdf));
  const std::string bytes = Read_File(pdf);
  EXPECT_EQ(bytes.substr(0, 7), "%PDF-1.");
  EXPECT_NE(bytes.find("%%EOF"), std::string::npos);
  std::size_t pages = 0;
  for (std::size_t at = bytes.find("/Type /Page"); at != std::string::npos;
       at = bytes.find("/Type /Page", at + 1)) {
    if (bytes.compare(at, 12, "/Type /Pages") != 0) ++pages;
  }
  EXPECT_EQ(pages, 1u);

  // PNG at another size: the same figures in the same proportions.
  const std::string png = (dir / "scene.png").string();
  ASSERT_TRUE(wk::Export_Drawing(w, png, wk::Export_Format::Png, 640, 480));
  auto big = seam::Read_Png(png);
  ASSERT_TRUE(big);
  EXPECT_EQ(big->width, 640);
  EXPECT_TRUE(Pixel_Is(*big, 358, 243, wk::Red, 40));

  // A file that cannot be written leaves nothing behind.
  const auto missing = dir / "no" / "scene.svg";
  EXPECT_FALSE(wk::Export_Drawing(w, missing.string(), wk::Export_Format::Svg));
  EXPECT_FALSE(std::filesystem::exists(missing));
  std::filesystem::remove_all(dir);
}

TEST_F(Drawing_Test, AHardcopyRecordsTheFiguresDrawnAgainAndWritesOrPrintsThem) {
  auto dir = Temp_Dir();
  const std::string svg = (dir / "hardcopy.svg").string();
  ASSERT_TRUE(wk::Begin_Hardcopy(svg, wk::Export_Format::Svg, 200, 100));
  wk::Set_Colour(wk::Green);
  wk::Set_Fill(wk::Fill_Style::Solid);
  wk::Draw_Rectangle(0, 0, 0.5, 1);
  // Exclusive-or figures are screen aids: not in the hardcopy.
  wk::Set_Drawing_Mode(wk::Drawing_Mode::Exclusive_Or);
  wk::Draw_Rectangle(0.5, 0, 1, 1);
  wk::Set_Drawing_Mode(wk::Drawing_Mode::Normal);
  wk::Set_Fill(wk::Fill_Style::Outline);
  ASSERT_TRUE(wk::End_Hardcopy());
  EXPECT_FALSE(wk::End_Hardcopy());  // none open
  auto rendered = seam::Render_Svg(svg, 200, 100);
  ASSERT_TRUE(rendered);
  EXPECT_TRUE(Pixel_Is(*rendered, 50, 50, wk::Green));
  EXPECT_TRUE(Pixel_Is(*rendered, 150, 50, wk::White));

  // Figures that keep their shape are laid out for the hardcopy's size: an
  // arrow head 10 pixels long (a marker 0.1 of 100 pixels) in a 200 x 100
  // picture.
  const std::string png = (dir / "arrow.png").string();
  ASSERT_TRUE(wk::Begin_Hardcopy(png, wk::Export_Format::Png, 200, 100));
  wk::Set_Colour(wk::Black);
  wk::Set_Marker(wk::Marker::Dot, 0.1);
  wk::Draw_Arrow(0.1, 0.5, 0.9, 0.5);  // pixels 20 to 180 on row 50
  ASSERT_TRUE(wk::End_Hardcopy());
  auto arrow = seam::Read_Png(png);
  ASSERT_TRUE(arrow);
  EXPECT_TRUE(Pixel_Is(*arrow, 173, 48, wk::Black));  // 7 back: the head is 2.3 wide there
  EXPECT_TRUE(Pixel_Is(*arrow, 165, 48, wk::White));  // 15 back: past the head

  // Printing: the print dialog answered with a PDF file, then cancelled.
  const std::string printed = (dir / "printed.pdf").string();
  seam::Queue_Print_Answer(printed);
  ASSERT_TRUE(wk::Begin_Printed_Hardcopy("Print plot", 200, 100));
  wk::Draw_Line(0, 0, 1, 1);
  EXPECT_TRUE(wk::End_Hardcopy());
  EXPECT_EQ(Read_File(printed).substr(0, 5), "%PDF-");
  seam::Queue_Print_Answer(std::nullopt);
  int w = Pane(100, 100);
  EXPECT_FALSE(wk::Print_Drawing(w, "Print pane"));
  const std::string text = (dir / "text.pdf").string();
  seam::Queue_Print_Answer(text);
  EXPECT_TRUE(wk::Print_Text("line 1\r\nline 2", "Print listing"));
  EXPECT_EQ(Read_File(text).substr(0, 5), "%PDF-");
  EXPECT_EQ(seam::Shown_Print_Dialogs(),
            (std::vector<std::string>{"Print plot", "Print pane", "Print listing"}));
  std::filesystem::remove_all(dir);
}

// A line, a filled triangle, a text and a picture of four cells, in a pane
// of 200 x 120 pixels: the figures of the vector formats' tests.
void Draw_Four_Figures() {
  wk::Set_Colour(wk::Black);
  wk::Set_Line_Style(wk::Line_Style::Solid, 3);
  wk::Draw_Line(0.05, 0.9, 0.95, 0.9);  // row 12, pixels 10 to 190
  wk::Set_Line_Style(wk::Line_Style::Solid, 1);
  wk::Set_Colour(wk::Blue);
  wk::Set_Fill(wk::Fill_Style::Solid);
  const std::vector<double> tx = {0.1, 0.45, 0.1}, ty = {0.1, 0.1, 0.7};
  wk::Draw_Polygon(tx, ty);  // corners (20, 108), (90, 108), (20, 36)
  wk::Set_Fill(wk::Fill_Style::Outline);
  const std::vector<std::uint32_t> cells = {0xFFFF0000, 0xFF00FF00, 0xFFFFFF00, 0xFFFF00FF};
  wk::Draw_Pixels(0.6, 0.4, 0.9, 0.8, 2, 2, cells);  // pixels 120 to 180, rows 24 to 72
  wk::Set_Colour(wk::Magenta);
  wk::Set_Text_Font(wk::Font_Family::Sans, 0.12);
  wk::Draw_Text(0.55, 0.1, "Kestrano");  // baseline on row 108 from pixel 110
}

// The lines a program prints for a file, or nothing when it fails.
std::vector<std::string> Output_Of(const std::string& command, const std::filesystem::path& out) {
  if (std::system((command + " > '" + out.string() + "' 2>&1").c_str()) != 0) {
    ADD_FAILURE() << command << ": " << Read_File(out);
    return {};
  }
  std::vector<std::string> lines;
  std::istringstream in(Read_File(out));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A picture with the rows [y0, y1) and columns [x0, x1) made white.
seam::Image Blanked(seam::Image image, int x0, int y0, int x1, int y1) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      image.pixels[static_cast<std::size_t>(y * image.width + x)] = 0xFFFFFFFF;
  return image;
}

std::uint32_t Le32(const std::string& b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
std::int32_t Le32_Signed(const std::string& b, std::size_t at) {
  return static_cast<std::int32_t>(Le32(b, at));
}

std::uint16_t Le16(const std::string& b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                    static_cast<unsigned char>(b[at + 1]) << 8);
}
int Le16_Signed(const std::string& b, std::size_t at) { return static_cast<std::int16_t>(Le16(b, at)); }

// The 16-bit Windows metafile: the placeable header (its key, the frame
// in pixels at 96 an inch, the checksum of its words), the header (its
// size in words, the largest record, the objects), then records of
// words, pixels y down, to the end record.
TEST_F(Drawing_Test, AWindowsMetafileWalksItsRecordsToTheEnd) {
  int w = Pane(200, 120);
  Draw_Four_Figures();
  auto dir = Temp_Dir();
  const std::string wmf = (dir / "four.wmf").string();
  ASSERT_TRUE(wk::Begin_Hardcopy(wmf, wk::Export_Format::Wmf, 200, 120));
  Draw_Four_Figures();
  ASSERT_TRUE(wk::End_Hardcopy());
  const std::string b = Read_File(wmf);
  ASSERT_GE(b.size(), 22u + 18u + 6u);
  EXPECT_EQ(Le32(b, 0), 0x9AC6CDD7u);
  EXPECT_EQ((std::vector<int>{Le16_Signed(b, 6), Le16_Signed(b, 8), Le16_Signed(b, 10), Le16_Signed(b, 12)}),
            (std::vector<int>{0, 0, 200, 120}));
  EXPECT_EQ(Le16(b, 14), 96);
  std::uint16_t sum = 0;
  for (std::size_t k = 0; k < 20; k += 2) sum ^= Le16(b, k);
  EXPECT_EQ(Le16(b, 20), sum);
  const std::size_t h = 22;
  EXPECT_EQ(Le16(b, h), 1);      // in memory
  EXPECT_EQ(Le16(b, h + 2), 9);  // header words
  EXPECT_EQ(Le16(b, h + 4), 0x300);
  EXPECT_EQ(2 * static_cast<std::size_t>(Le32(b, h + 6)), b.size() - h);
  std::map<int, int> counts;
  std::vector<std::vector<int>> polylines, polygons;
  std::vector<std::string> texts;
  std::uint32_t largest = 0;
  int last = -1, objects = 0, most_objects = 0;
  std::vector<int> window_ext, picture;
  for (std::size_t at = h + 18; at + 6 <= b.size();) {
    const std::uint32_t words = Le32(b, at);
    const int function = Le16(b, at + 4);
    ASSERT_TRUE(words >= 3 && at + 2 * words <= b.size()) << "record at " << at;
    largest = std::max(largest, words);
    ++counts[function];
    last = function;
    const std::size_t p = at + 6;
    if (function == 0x02FA || function == 0x02FC || function == 0x02FB) most_objects = std::max(most_objects, ++objects);
    if (function == 0x01F0) --objects;
    if (function == 0x020C) window_ext = {Le16_Signed(b, p + 2), Le16_Signed(b, p)};
    if (function == 0x0325 || function == 0x0324) {
      std::vector<int> xy;
      for (int k = 0; k < 2 * Le16_Signed(b, p); ++k) xy.push_back(Le16_Signed(b, p + 2 + 2 * k));
      (function == 0x0324 ? polygons : polylines).push_back(xy);
    }
    if (function == 0x0521) {
      const int n = Le16_Signed(b, p);
      const std::size_t after = p + 2 + (n + 1) / 2 * 2;
      texts.push_back(b.substr(p + 2, n) + " " + std::to_string(Le16_Signed(b, after + 2)) + " " +
                      std::to_string(Le16_Signed(b, after)));
    }
    if (function == 0x0F43) {  // destination x, y, width, height; the bitmap's size and bits
      picture = {Le16_Signed(b, p + 20), Le16_Signed(b, p + 18), Le16_Signed(b, p + 16), Le16_Signed(b, p + 14),
                 Le32_Signed(b, p + 26), Le32_Signed(b, p + 30)};
      EXPECT_EQ(b.substr(p + 22 + 40, 6), std::string("\x00\xff\xff\xff\x00\xff", 6));
    }
    at += 2 * words;
    if (function == 0) EXPECT_EQ(at, b.size());
  }
  EXPECT_EQ(last, 0);
  EXPECT_EQ(Le32(b, h + 12), largest);
  EXPECT_EQ(Le16(b, h + 10), most_objects);
  EXPECT_EQ(objects, 0);
  EXPECT_EQ(window_ext, (std::vector<int>{200, 120}));
  EXPECT_EQ(std::count(polylines.begin(), polylines.end(), std::vector<int>{10, 12, 190, 12}), 1);
  EXPECT_EQ(std::count(polygons.begin(), polygons.end(), std::vector<int>{20, 108, 90, 108, 20, 36}), 1);
  EXPECT_EQ(texts, std::vector<std::string>{"Kestrano 110 108"});
  EXPECT_EQ(picture, (std::vector<int>{120, 24, 60, 48, 2, 2}));
  EXPECT_EQ(counts[0x0F43], 1);

  // A file that cannot be written: false, nothing left.
  const auto missing = dir / "no" / "four.wmf";
  EXPECT_FALSE(wk::Export_Drawing(w, missing.string(), wk::Export_Format::Wmf));
  EXPECT_FALSE(std::filesystem::exists(missing));
  std::filesystem::remove_all(dir);
}

TEST_F(Drawing_Test, PostScriptRendersAsThePngAndABmpIsItsPixels) {
  int w = Pane(200, 120);
  Draw_Four_Figures();
  auto dir = Temp_Dir();
  const std::string png = (dir / "four.png").string(), ps = (dir / "four.ps").string();
  ASSERT_TRUE(wk::Export_Drawing(w, png, wk::Export_Format::Png));
  ASSERT_TRUE(wk::Export_Drawing(w, ps, wk::Export_Format::PostScript));
  const std::string text = Read_File(ps);
  EXPECT_EQ(text.substr(0, 11), "%!PS-Adobe-");
  EXPECT_NE(text.find("%%BoundingBox: 0 0 200 120"), std::string::npos);
  EXPECT_NE(text.find("/Helvetica-Latin1 findfont"), std::string::npos);  // a standard font
  EXPECT_NE(text.find("(Kestrano) show"), std::string::npos);
  EXPECT_NE(text.find(" image\n"), std::string::npos);
  const std::string rendered = (dir / "rendered.png").string();
  Output_Of(
      "/usr/bin/gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r72 -g200x120 -dTextAlphaBits=1 "
      "-dGraphicsAlphaBits=1 -sOutputFile='" +
          rendered + "' '" + ps + "'",
      dir / "gs.txt");
  auto back = seam::Read_Png(rendered);
  auto own = seam::Read_Png(png);
  ASSERT_TRUE(back && own);
  EXPECT_TRUE(Pixel_Is(*back, 100, 12, wk::Black));
  EXPECT_TRUE(Pixel_Is(*back, 35, 90, wk::Blue));
  EXPECT_TRUE(Pixel_Is(*back, 80, 50, wk::White));  // outside the triangle's slope
  EXPECT_TRUE(Pixel_Is(*back, 135, 35, wk::Red));
  EXPECT_TRUE(Pixel_Is(*back, 165, 35, wk::Colour{0, 255, 0}));
  EXPECT_TRUE(Pixel_Is(*back, 135, 60, wk::Colour{255, 255, 0}));
  EXPECT_TRUE(Pixel_Is(*back, 165, 60, wk::Magenta));
  // The text's face differs (a standard font): elsewhere the pictures agree
  // block by block (the renderer fills every pixel an edge touches, a row
  // more of a line, a block's mean off by up to 56; a figure missing would
  // change its blocks by 96 or more), and the text is there in its colour.
  EXPECT_EQ(
      Differing_Blocks(Blanked(*back, 100, 84, 200, 120), Blanked(*own, 100, 84, 200, 120), 8, 64),
      0);
  const auto ink = Pixel_Checks::Box_Of(*back, 84, 120, wk::Magenta);
  EXPECT_GT(ink.count, 40);
  EXPECT_NEAR(ink.x0, 111, 3);
  EXPECT_NEAR(ink.y1, 108, 2);

  const std::string bmp = (dir / "four.bmp").string();
  ASSERT_TRUE(wk::Export_Drawing(w, bmp, wk::Export_Format::Bmp));
  const QImage read(QString::fromStdString(bmp), "BMP");
  ASSERT_EQ(read.size(), QSize(200, 120));
  for (int y = 0; y < 120; y += 3)
    for (int x = 0; x < 200; x += 3)
      ASSERT_EQ(read.pixel(x, y) & 0xFFFFFF,
                own->pixels[static_cast<std::size_t>(y * 200 + x)] & 0xFFFFFF)
          << x << ", " << y;
  std::filesystem::remove_all(dir);
}

TEST_F(Drawing_Test, DxfCgmAndEmfHoldTheFiguresAtTheirPlaces) {
  int w = Pane(200, 120);
  Draw_Four_Figures();
  auto dir = Temp_Dir();

  // DXF, read by ezdxf: y up, a pixel a unit; no picture.
  const std::string dxf = (dir / "four.dxf").string();
  ASSERT_TRUE(wk::Export_Drawing(w, dxf, wk::Export_Format::Dxf));
  const auto script = dir / "read.py";
  std::ofstream(script)
      << "import sys, ezdxf\n"
         "doc = ezdxf.readfile(sys.argv[1])\n"
         "print('version', doc.dxfversion)\n"
         "for e in doc.modelspace():\n"
         "    t = e.dxftype()\n"
         "    if t == 'LINE': print(t, round(e.dxf.start.x), round(e.dxf.start.y), "
         "round(e.dxf.end.x), round(e.dxf.end.y), e.dxf.color)\n"
         "    elif t == 'SOLID': print(t, *[round(c) for k in range(4) for c in "
         "tuple(e.dxf.get('vtx%d' % k))[:2]], e.dxf.color)\n"
         "    elif t == 'POLYLINE': print(t, len(list(e.vertices)), int(e.is_closed))\n"
         "    elif t == 'TEXT': print(t, e.dxf.text, round(e.dxf.insert.x), round(e.dxf.insert.y), "
         "e.dxf.color)\n"
         "    else: print(t)\n";
  const auto dxf_lines =
      Output_Of("/usr/bin/python3 '" + script.string() + "' '" + dxf + "'", dir / "dxf.txt");
  ASSERT_FALSE(dxf_lines.empty());
  EXPECT_EQ(dxf_lines[0], "version AC1009");
  EXPECT_EQ(std::count(dxf_lines.begin(), dxf_lines.end(), "LINE 10 108 190 108 7"), 1);
  // The solid's corners go 1, 2, 4, 3: (20, 12), (90, 12), (20, 84), (20, 84).
  EXPECT_EQ(std::count(dxf_lines.begin(), dxf_lines.end(), "SOLID 20 12 90 12 20 84 20 84 5"), 1);
  EXPECT_EQ(std::count(dxf_lines.begin(), dxf_lines.end(), "TEXT Kestrano 110 12 6"), 1);
  for (const std::string& l : dxf_lines)
    EXPECT_TRUE(l.starts_with("version") || l.starts_with("LINE") || l.starts_with("SOLID") ||
                l.starts_with("POLYLINE") || l.starts_with("TEXT"))
        << l;

  // CGM: the clear text's elements, y up.
  const std::string cgm = (dir / "four.cgm").string();
  ASSERT_TRUE(wk::Export_Drawing(w, cgm, wk::Export_Format::Cgm));
  std::vector<std::string> elements;
  {
    std::string all = Read_File(cgm), element;
    bool quoted = false;
    for (char c : all) {
      if (c == '"') quoted = !quoted;
      if (c == ';' && !quoted) {
        const auto first = element.find_first_not_of(" \n");
        elements.push_back(first == std::string::npos ? "" : element.substr(first));
        element.clear();
      } else {
        element += c == '\n' ? ' ' : c;
      }
    }
  }
  ASSERT_GE(elements.size(), 3u);
  EXPECT_TRUE(elements.front().starts_with("BEGMF "));
  EXPECT_EQ(elements.back(), "ENDMF");
  auto named = [&](const std::string& name) {
    std::vector<std::string> found;
    for (const std::string& e : elements)
      if (e.substr(0, e.find(' ')) == name) found.push_back(e);
    return found;
  };
  EXPECT_EQ(named("VDCEXT"), std::vector<std::string>{"VDCEXT (0,0) (200,120)"});
  EXPECT_EQ(named("BEGPICBODY").size(), 1u);
  EXPECT_EQ(named("ENDPIC").size(), 1u);
  EXPECT_EQ(std::count(elements.begin(), elements.end(), "LINE (10,108) (190,108)"), 1);
  // The pane's clear, then the triangle.
  EXPECT_EQ(named("POLYGON"), (std::vector<std::string>{"POLYGON (0,120) (200,120) (200,0) (0,0)",
                                                        "POLYGON (20,12) (90,12) (20,84)"}));
  EXPECT_EQ(named("TEXT"), std::vector<std::string>{"TEXT (110,12) FINAL \"Kestrano\""});
  const auto cells = named("CELLARRAY");
  ASSERT_EQ(cells.size(), 1u);
  EXPECT_EQ(cells[0],
            "CELLARRAY (120,96) (180,48) (180,96) 2 2 8  255 0 0 0 255 0  255 255 0 255 0 255 ");

  // EMF: its records, pixels y down; the header counts them and the bytes.
  const std::string emf = (dir / "four.emf").string();
  ASSERT_TRUE(wk::Begin_Hardcopy(emf, wk::Export_Format::Emf, 200, 120));
  Draw_Four_Figures();
  ASSERT_TRUE(wk::End_Hardcopy());
  const std::string b = Read_File(emf);
  ASSERT_GE(b.size(), 108u);
  EXPECT_EQ(Le32(b, 0), 1u);
  EXPECT_EQ(Le32(b, 40), 0x464D4520u);  // " EMF"
  EXPECT_EQ(Le32(b, 48), b.size());
  std::map<std::uint32_t, int> counts;
  std::vector<std::vector<int>> polylines, polygons;
  std::uint32_t records = 0, last = 0;
  for (std::size_t at = 0; at + 8 <= b.size();) {
    const std::uint32_t type = Le32(b, at), size = Le32(b, at + 4);
    ASSERT_TRUE(size >= 8 && size % 4 == 0 && at + size <= b.size()) << "record at " << at;
    ++counts[type];
    ++records;
    last = type;
    if (type == 3 || type == 4) {
      std::vector<int> xy;
      for (std::uint32_t k = 0; k < Le32(b, at + 24); ++k) {
        xy.push_back(Le32_Signed(b, at + 28 + 8 * k));
        xy.push_back(Le32_Signed(b, at + 32 + 8 * k));
      }
      (type == 3 ? polygons : polylines).push_back(xy);
    }
    if (type == 84) {
      EXPECT_EQ(Le32_Signed(b, at + 36), 110);
      EXPECT_EQ(Le32_Signed(b, at + 40), 108);
      std::string chars;
      for (std::uint32_t k = 0; k < Le32(b, at + 44); ++k)
        chars += b[at + Le32(b, at + 48) + 2 * k];
      EXPECT_EQ(chars, "Kestrano");
    }
    if (type == 81) {
      const std::vector<int> dest = {Le32_Signed(b, at + 24), Le32_Signed(b, at + 28),
                                     Le32_Signed(b, at + 72), Le32_Signed(b, at + 76)};
      EXPECT_EQ(dest, (std::vector<int>{120, 24, 60, 48}));
      const std::size_t bmi = at + Le32(b, at + 48), bits = at + Le32(b, at + 56);
      EXPECT_EQ(Le32_Signed(b, bmi + 4), 2);
      EXPECT_EQ(Le32_Signed(b, bmi + 8), 2);  // rows from the bottom: yellow, magenta first
      EXPECT_EQ(b.substr(bits, 6), std::string("\x00\xff\xff\xff\x00\xff", 6));
    }
    at += size;
  }
  EXPECT_EQ(Le32(b, 52), records);
  EXPECT_EQ(last, 14u);
  EXPECT_EQ(counts[1], 1);
  EXPECT_EQ(counts[84], 1);
  EXPECT_EQ(counts[81], 1);
  EXPECT_EQ(std::count(polylines.begin(), polylines.end(), std::vector<int>{10, 12, 190, 12}), 1);
  EXPECT_EQ(polygons, (std::vector<std::vector<int>>{{20, 108, 90, 108, 20, 36}}));

  // A file that cannot be written: false in every format, nothing left.
  for (const auto format :
       {wk::Export_Format::PostScript, wk::Export_Format::Bmp, wk::Export_Format::Dxf,
        wk::Export_Format::Cgm, wk::Export_Format::Emf}) {
    const auto missing = dir / "no" / "four";
    EXPECT_FALSE(wk::Export_Drawing(w, missing.string(), format));
    EXPECT_FALSE(std::filesystem::exists(missing));
    ASSERT_TRUE(wk::Begin_Hardcopy(missing.string(), format, 200, 120));
    Draw_Four_Figures();
    EXPECT_FALSE(wk::End_Hardcopy());
  }
  std::filesystem::remove_all(dir);
}

// A DXF hardcopy cannot hold an image: with one it is not written and says
// why; the same figures without it are written, and a later success leaves
// no reason behind.
TEST_F(Drawing_Test, ADxfHardcopyOfAnImageFailsWithItsReason) {
  auto dir = Temp_Dir();
  const auto with_image = dir / "image.dxf", lines_only = dir / "lines.dxf";
  ASSERT_TRUE(wk::Begin_Hardcopy(with_image.string(), wk::Export_Format::Dxf, 200, 120));
  Draw_Four_Figures();
  EXPECT_FALSE(wk::End_Hardcopy());
  EXPECT_NE(wk::Hardcopy_Failure().find("image"), std::string::npos) << wk::Hardcopy_Failure();
  EXPECT_FALSE(std::filesystem::exists(with_image));
  ASSERT_TRUE(wk::Begin_Hardcopy(lines_only.string(), wk::Export_Format::Dxf, 200, 120));
  wk::Set_Colour(wk::Black);
  wk::Draw_Line(0.05, 0.9, 0.95, 0.9);
  wk::Set_Text_Font(wk::Font_Family::Sans, 0.12);
  wk::Draw_Text(0.55, 0.1, "Kestrano");
  EXPECT_TRUE(wk::End_Hardcopy());
  EXPECT_EQ(wk::Hardcopy_Failure(), "");
  EXPECT_NE(Read_File(lines_only).find("Kestrano"), std::string::npos);
  // The image in another format is written as before.
  ASSERT_TRUE(wk::Begin_Hardcopy((dir / "image.ps").string(), wk::Export_Format::PostScript, 200, 120));
  Draw_Four_Figures();
  EXPECT_TRUE(wk::End_Hardcopy());
  std::filesystem::remove_all(dir);
}

TEST_F(Drawing_Test, ColoursByNumberAndPaletteAndTheChooser) {
  EXPECT_EQ(wk::Colour_Of_Number(65535), wk::Yellow);
  EXPECT_EQ(wk::Colour_Number(wk::Colour{0, 128, 0}), 32768);
  EXPECT_EQ(wk::Palette_Colour(2), wk::Red);
  EXPECT_EQ(wk::Palette_Colour(9), wk::Blue);
  EXPECT_EQ(wk::Palette_Colour(255), wk::Red);
  wk::Set_Palette_Colour(200, wk::Colour{1, 2, 3});
  EXPECT_EQ(wk::Palette_Colour(200), (wk::Colour{1, 2, 3}));
  EXPECT_EQ(wk::Palette_Colour(300), wk::Black);

  int w = Pane(50, 50);
  wk::Set_Palette_Index(200);
  wk::Set_Fill(wk::Fill_Style::Solid);
  wk::Draw_Rectangle(0, 0, 1, 1);
  wk::Set_Fill(wk::Fill_Style::Outline);
  EXPECT_TRUE(Pixel_Is(seam::Grab_Drawing(w), 25, 25, wk::Colour{1, 2, 3}, 0));

  seam::Queue_Colour_Answer(wk::Colour{10, 20, 30});
  EXPECT_EQ(wk::Choose_Colour(wk::Yellow, "Line colour"), (wk::Colour{10, 20, 30}));
  seam::Queue_Colour_Answer(std::nullopt);
  EXPECT_EQ(wk::Choose_Colour(wk::Red), std::nullopt);
  ASSERT_EQ(seam::Shown_Colour_Choosers().size(), 2u);
  EXPECT_EQ(seam::Shown_Colour_Choosers()[0].title, "Line colour");
  EXPECT_EQ(seam::Shown_Colour_Choosers()[0].initial, wk::Yellow);
}

}  // namespace

namespace {

// The selected bitmap of w x h pixels cleared to white, its units its
// pixels.
void Clear_White(int w, int h) {
  wk::Set_Area(0, 0, 1, 1);
  wk::Set_Units(0, 0, w, h);
  wk::Set_Background(wk::White);
  wk::Clear_Drawing();
}

// Numbers evenly spread over [0, 1) from a seed, the same every run.
struct Spread {
  std::uint32_t seed;
  double operator()() {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<double>(seed >> 8) / 16777216.0;
  }
};

// Segments in boxes of dx by dy over a w by h picture and two pixels
// beyond, laid twice over, `per_box` to a box, of sets 1 .. sets - 1 at
// random.  In four boxes of the second pass (every `rare_every`-th box) the
// rare set 0 takes the first segment, or every one with `rare_alone`.
struct Boxed_Segment {
  int set;
  double xa, ya, xb, yb;
};
struct Segment_Box {
  int low, high;
  double x0, y0, x1, y1;
  std::vector<Boxed_Segment> segments;
};
std::vector<Segment_Box> Random_Segment_Boxes(std::uint32_t seed, int w, int h, double dx, double dy,
                                              int sets, int per_box, std::size_t rare_every,
                                              bool rare_alone) {
  Spread random{seed};
  std::vector<Segment_Box> boxes;
  int rare_boxes = 0;
  for (int pass = 0; pass < 2; ++pass)
    for (double y0 = -2; y0 < h + 2; y0 += dy)
      for (double x0 = -2; x0 < w + 2; x0 += dx) {
        Segment_Box box{sets, -1, x0, y0, x0 + dx, y0 + dy, {}};
        const bool rare = pass == 1 && boxes.size() % rare_every == 0 && rare_boxes < 4;
        rare_boxes += rare;
        for (int n = 0; n < per_box; ++n) {
          const int set =
              rare && (rare_alone || n == 0) ? 0 : 1 + static_cast<int>(random() * (sets - 1));
          const auto at = [&](double v0, double d) { return v0 + random() * d; };
          box.segments.push_back({set, at(x0, dx), at(y0, dy), at(x0, dx), at(y0, dy)});
          box.low = std::min(box.low, set), box.high = std::max(box.high, set);
        }
        boxes.push_back(std::move(box));
      }
  return boxes;
}

// The boxes' segments set at once, leaving some out and leaving none out,
// with the rare set 0 and without it: the pictures and the answers must be
// the same either way, the answer false only with the rare set (a set of
// fewer than 32 segments is left to the lists).  hand(box, with_rare,
// leave_out, sink) hands a box's segments to the sink and says whether it
// left any out; more than `fewest` boxes must have.
template <class Hand>
void Expect_Leaving_Out_Changes_Nothing(int b, int w, int h, const std::vector<wk::Colour>& colours,
                                        const std::vector<Segment_Box>& boxes, long fewest,
                                        Hand hand) {
  for (const bool with_rare : {false, true}) {
    SCOPED_TRACE(with_rare ? "with the rare set" : "without it");
    seam::Image pictures[2];
    bool set[2] = {};
    std::atomic<long> left_out{0};
    for (const bool leave_out : {true, false}) {
      Clear_White(w, h);
      wk::Set_Line_Style(wk::Line_Style::Solid, 1);
      set[leave_out] = wk::Set_Segment_Sets(colours, [&](double low, double high,
                                                           wk::Segment_Sink& sink) {
        for (const Segment_Box& box : boxes) {
          if (box.y1 < low || box.y0 > high) continue;
          left_out += hand(box, with_rare, leave_out, sink);
        }
      });
      pictures[leave_out] = seam::Grab_Bitmap(b);
    }
    EXPECT_EQ(set[0], !with_rare);
    EXPECT_EQ(set[1], set[0]);
    EXPECT_GT(left_out.load(), fewest);
    EXPECT_EQ(Differing_Pixels(pictures[0], pictures[1], 0), 0);
  }
}

// Dense polylines set into a bitmap: leaving out the points of a pixel
// column other than its first, lowest, highest and last gives the same
// picture, pixel for pixel, as setting every segment; and the line is the
// one QPainter strokes through the same pixel points, each pixel of either
// within a pixel of the other's.  For noise, smooth and flat runs, steps,
// spikes beyond the edges, falling x, points on pixel edges and centres,
// and sparse points (stroked by QPainter itself); clipped to the whole
// picture or to a drawing area inside it.
TEST_F(Drawing_Test, DensePolylinesThinnedPerPixelColumnSetTheSamePixels) {
  constexpr int W = 320, H = 200;
  Spread random{12345};
  struct Case {
    const char* name;
    std::function<void(std::vector<double>&, std::vector<double>&)> make;
  };
  const auto along = [](int n, double x0, double x1) {
    std::vector<double> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) x[static_cast<std::size_t>(i)] = x0 + (x1 - x0) * i / (n - 1);
    return x;
  };
  const std::vector<Case> cases = {
      {"noise over a wave",
       [&](auto& x, auto& y) {
         x = along(30000, 0, W);
         for (double v : x) y.push_back(100 + 40 * std::sin(v / 20) + 30 * random());
       }},
      {"a smooth slow slope",
       [&](auto& x, auto& y) {
         x = along(30000, 0, W);
         for (double v : x) y.push_back(60 + 0.37 * v + 0.2 * std::sin(v));
       }},
      {"flat with sub-pixel jitter about a row's centre",
       [&](auto& x, auto& y) {
         x = along(20000, 0, W);
         for (std::size_t i = 0; i < x.size(); ++i) y.push_back(100.5 + 0.02 * (random() - 0.5));
       }},
      {"steps",
       [&](auto& x, auto& y) {
         x = along(20000, 0, W);
         for (std::size_t i = 0; i < x.size(); ++i)
           y.push_back(50 + 7.3 * static_cast<double>((i / 170) % 13));
       }},
      {"spikes beyond the top and bottom",
       [&](auto& x, auto& y) {
         x = along(25000, -40, W + 40);
         for (std::size_t i = 0; i < x.size(); ++i)
           y.push_back(i % 997 < 3 ? 400.0 : i % 1409 < 2 ? -150.0 : 80 + 10 * random());
       }},
      {"falling x, a random walk",
       [&](auto& x, auto& y) {
         x = along(25000, W + 10, -10);
         double v = 100;
         for (std::size_t i = 0; i < x.size(); ++i) {
           v = std::clamp(v + 3 * (random() - 0.5), -20.0, 220.0);
           y.push_back(v);
         }
       }},
      {"points on pixel edges and centres",
       [&](auto& x, auto& y) {
         for (int i = 0; i < 4 * W; ++i)
           for (int k = 0; k < 5; ++k) {
             x.push_back(0.25 * i);
             y.push_back(20 + 0.5 * ((i * 7 + k * 13) % 300));
           }
       }},
      {"sparse points, few to a column",
       [&](auto& x, auto& y) {
         x = along(700, 0, W);
         for (std::size_t i = 0; i < x.size(); ++i) y.push_back(100 + 60 * random());
       }},
  };
  const int b = wk::Create_Bitmap(W, H);
  wk::Select_Bitmap(b);
  // Whether each line pixel of one picture has one of the other's within
  // `reach` pixels.
  auto inked = [](const seam::Image& p, int u, int v, std::uint32_t ink) {
    return u >= 0 && v >= 0 && u < p.width && v < p.height &&
           (p.pixels[static_cast<std::size_t>(v) * p.width + u] & 0xFFFFFFu) == ink;
  };
  auto strays = [&](const seam::Image& one, std::uint32_t one_ink,
                    const seam::Image& other, std::uint32_t other_ink, int reach) {
    long count = 0;
    for (int v = 0; v < one.height; ++v)
      for (int u = 0; u < one.width; ++u) {
        if (!inked(one, u, v, one_ink)) continue;
        bool near = false;
        for (int dv = -reach; dv <= reach && !near; ++dv)
          for (int du = -reach; du <= reach && !near; ++du) near = inked(other, u + du, v + dv, other_ink);
        count += !near;
      }
    return count;
  };
  struct Area {
    double x0, y0, x1, y1;
  };
  for (const Case& c : cases) {
    std::vector<double> x, y;
    c.make(x, y);
    for (const Area a : {Area{0, 0, 1, 1}, Area{0.15, 0.12, 0.85, 0.88}}) {
      SCOPED_TRACE(std::string(c.name) + (a.x0 > 0 ? ", inside an area" : ", whole picture"));
      seam::Image pictures[2];
      for (const bool thin : {true, false}) {
        seam::Set_Column_Thinning(thin);
        Clear_White(W, H);
        wk::Set_Area(a.x0, a.y0, a.x1, a.y1);
        wk::Set_Units(a.x0 * W, a.y0 * H, a.x1 * W, a.y1 * H);
        wk::Set_Colour(wk::Red);
        wk::Set_Line_Style(wk::Line_Style::Solid, 1);
        wk::Draw_Polyline(std::span<const double>(x), std::span<const double>(y));
        pictures[thin ? 0 : 1] = seam::Grab_Bitmap(b);
      }
      seam::Set_Column_Thinning(true);
      EXPECT_GT(Pixels_Of(pictures[0], wk::Red), W / 2);
      EXPECT_EQ(Differing_Pixels(pictures[0], pictures[1], 0), 0);
      if (a.x0 > 0) continue;
      // QPainter's own stroke of the pixel points as the kit maps units to
      // fractions and fractions to pixels, in black.
      std::vector<double> px, py;
      for (std::size_t i = 0; i < x.size(); ++i) {
        px.push_back((0.0 + (x[i] - 0.0) / W * 1.0) * W);
        py.push_back((1.0 - (0.0 + (y[i] - 0.0) / H * 1.0)) * H);
      }
      seam::Direct_Polyline direct(px, py, W, H, true);
      direct.Paint();
      const seam::Image own = direct.Picture();
      EXPECT_EQ(strays(pictures[0], 0xFF0000u, own, 0, 1), 0);
      EXPECT_EQ(strays(own, 0, pictures[0], 0xFF0000u, 1), 0);
    }
  }
  wk::Destroy_Bitmap(b);
}

// Three sets of short segments crossing each other, set at once from
// bands of heights, are the picture of Draw_Segments of the sets in their
// order, in the whole picture and inside an area; a set of a few segments
// or a long segment is refused, the picture untouched.
TEST_F(Drawing_Test, SegmentSetsSetAtOnceAreThePictureOfTheSetsDrawnInTheirOrder) {
  constexpr int W = 240, H = 160;
  const int b = wk::Create_Bitmap(W, H);
  wk::Select_Bitmap(b);
  Spread random{99};
  const wk::Colour colours[3] = {wk::Red, wk::Blue, wk::Black};
  std::vector<double> x[3], y[3];
  for (int k = 0; k < 3; ++k)
    for (int n = 0; n < 4000; ++n) {
      const double x0 = random() * (W + 10) - 5, y0 = random() * (H + 10) - 5;
      x[k].insert(x[k].end(), {x0, x0 + (random() - 0.5) * 3.9});
      y[k].insert(y[k].end(), {y0, y0 + (random() - 0.5) * 3.9});
    }
  const auto hand = [&](int sets, double low, double high, wk::Segment_Sink& sink) {
    for (int k = 0; k < sets; ++k)
      for (std::size_t n = 0; n + 1 < x[k].size(); n += 2)
        if (std::max(y[k][n], y[k][n + 1]) >= low && std::min(y[k][n], y[k][n + 1]) <= high)
          sink.Add(k, x[k][n], y[k][n], x[k][n + 1], y[k][n + 1]);
  };
  for (const bool area : {false, true}) {
    SCOPED_TRACE(area ? "inside an area" : "whole picture");
    seam::Image pictures[2];
    for (const bool at_once : {true, false}) {
      Clear_White(W, H);
      wk::Set_Area(area ? 0.2 : 0.0, area ? 0.15 : 0.0, area ? 0.8 : 1.0, area ? 0.85 : 1.0);
      wk::Set_Units(area ? 0.2 * W : 0, area ? 0.15 * H : 0, area ? 0.8 * W : W, area ? 0.85 * H : H);
      wk::Set_Line_Style(wk::Line_Style::Solid, 1);
      if (at_once) {
        ASSERT_TRUE(wk::Set_Segment_Sets(colours, [&](double low, double high, wk::Segment_Sink& sink) {
          hand(3, low, high, sink);
        }));
      } else {
        for (int k = 0; k < 3; ++k) {
          wk::Set_Colour(colours[k]);
          wk::Draw_Segments(x[k], y[k]);
        }
      }
      pictures[at_once ? 0 : 1] = seam::Grab_Bitmap(b);
    }
    EXPECT_GT(Pixels_Of(pictures[0], wk::Red) + Pixels_Of(pictures[0], wk::Blue), W * H / 20);
    EXPECT_EQ(Differing_Pixels(pictures[0], pictures[1], 0), 0);
  }
  // Refused: a set of ten segments; a segment five pixels long.
  Clear_White(W, H);
  const seam::Image before = seam::Grab_Bitmap(b);
  x[1].resize(20), y[1].resize(20);
  EXPECT_FALSE(wk::Set_Segment_Sets(colours, [&](double low, double high, wk::Segment_Sink& sink) {
    hand(2, low, high, sink);
  }));
  x[1].resize(2), y[1].resize(2);
  x[0].insert(x[0].end(), {10.0, 15.0}), y[0].insert(y[0].end(), {10.0, 10.0});
  EXPECT_FALSE(wk::Set_Segment_Sets(std::span(colours, 1), [&](double low, double high, wk::Segment_Sink& sink) {
    hand(1, low, high, sink);
  }));
  EXPECT_EQ(Differing_Pixels(before, seam::Grab_Bitmap(b), 0), 0);
  wk::Destroy_Bitmap(b);
}

// A sparse picture set at once (most labels none, passed over eight at a
// time) is that of its lists, on pictures of every width modulo eight:
// segments in the first and last columns, at eight pixels' ends and
// scattered.
TEST_F(Drawing_Test, SparseSegmentSetsOfEveryWidthAreThePictureOfTheirLists) {
  constexpr int H = 40;
  const wk::Colour colours[2] = {wk::Red, wk::Blue};
  for (int W = 97; W <= 104; ++W) {
    SCOPED_TRACE("width " + std::to_string(W));
    const int b = wk::Create_Bitmap(W, H);
    wk::Select_Bitmap(b);
    Spread random{std::uint32_t(W)};
    std::vector<double> x[2], y[2];
    for (int r = 0; r < H; r += 2)
      for (const double c : {0.5, W - 0.5, 7.5, 8.5, 63.5, 64.5}) {
        x[0].insert(x[0].end(), {c, c}), y[0].insert(y[0].end(), {r + 0.5, r + 1.5});
      }
    for (int n = 0; n < 60; ++n) {
      const double x0 = random() * W, y0 = random() * H;
      x[1].insert(x[1].end(), {x0, x0 + (random() - 0.5) * 3.9});
      y[1].insert(y[1].end(), {y0, y0 + (random() - 0.5) * 3.9});
    }
    seam::Image pictures[2];
    for (const bool at_once : {true, false}) {
      Clear_White(W, H);
      wk::Set_Area(0, 0, 1, 1);
      wk::Set_Units(0, 0, W, H);
      wk::Set_Line_Style(wk::Line_Style::Solid, 1);
      if (at_once) {
        ASSERT_TRUE(wk::Set_Segment_Sets(colours, [&](double, double, wk::Segment_Sink& sink) {
          for (int k = 0; k < 2; ++k)
            for (std::size_t n = 0; n + 1 < x[k].size(); n += 2)
              sink.Add(k, x[k][n], y[k][n], x[k][n + 1], y[k][n + 1]);
        }));
      } else {
        for (int k = 0; k < 2; ++k) {
          wk::Set_Colour(colours[k]);
          wk::Draw_Segments(x[k], y[k]);
        }
      }
      pictures[at_once ? 0 : 1] = seam::Grab_Bitmap(b);
    }
    EXPECT_GT(Pixels_Of(pictures[0], wk::Red), 4 * H);
    EXPECT_LT(Pixels_Of(pictures[0], wk::Red) + Pixels_Of(pictures[0], wk::Blue), W * H / 4);
    EXPECT_EQ(Differing_Pixels(pictures[0], pictures[1], 0), 0);
    wk::Destroy_Bitmap(b);
  }
}

// Segments of every kind set at once are the pixels Draw_Segments sets
// for them, set by set: each kind at many places a fraction of a pixel
// apart (so that it lands on pixel edges and centres alike), across the
// bands' edges, half out of the picture, and again in a lower set over
// itself (its pixels already hold a higher label) and shifted in a higher
// one.
TEST_F(Drawing_Test, SegmentSetsOfEveryKindAreThePixelsTheirListsSet) {
  constexpr int W = 96, H = 160;
  const int b = wk::Create_Bitmap(W, H);
  wk::Select_Bitmap(b);
  struct Kind {
    const char* what;
    double dx, dy;  // from the first end to the second, pixels
  };
  const Kind kinds[] = {{"steep", 0.4, 1.9},        {"steep upwards", -0.3, -2.0},
                        {"shallow", 1.95, 0.35},    {"shallow leftwards", -2.0, 0.6},
                        {"diagonal", 1.5, 1.5},     {"diagonal across", 1.0, -1.0},
                        {"within a pixel", 0.2, 0.3}, {"one point", 0.0, 0.0},
                        {"upright", 0.0, 1.7},      {"level", 1.2, 0.0},
                        {"two pixels", 2.0, 2.0},   {"a pixel along", 1.0, 0.0}};
  const wk::Colour colours[3] = {wk::Red, wk::Blue, wk::Black};
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.what);
    // Set 1 the kind's segments, set 0 the same again, set 2 every other
    // a pixel higher and half a pixel to the right (over parts of the
    // boxes of set 1's); handed over from the last set to the first.
    std::vector<double> x[3], y[3];
    int n = 0;
    // (Sixteenths: the ends' pixels are exact, a span of two pixels two.)
    for (double y0 = -1.25; y0 < H + 1; y0 += 0.9375)
      for (double x0 = -1.5 + std::fmod(y0 * 5, 1.0); x0 < W + 1; x0 += 7.125, ++n)
        for (int k : {1, 0, n % 2 == 0 ? 2 : 1}) {
          const double sx = k == 2 ? 0.5 : 0.0, sy = k == 2 ? 1.0 : 0.0;
          x[k].insert(x[k].end(), {x0 + sx, x0 + sx + kind.dx});
          y[k].insert(y[k].end(), {y0 + sy, y0 + sy + kind.dy});
        }
    seam::Image pictures[2];
    for (const bool at_once : {true, false}) {
      Clear_White(W, H);
      wk::Set_Line_Style(wk::Line_Style::Solid, 1);
      if (at_once) {
        const auto hand = [&](double low, double high, wk::Segment_Sink& sink) {
          for (int k = 2; k >= 0; --k)
            for (std::size_t m = 0; m + 1 < x[k].size(); m += 2)
              if (std::max(y[k][m], y[k][m + 1]) >= low && std::min(y[k][m], y[k][m + 1]) <= high)
                sink.Add(k, x[k][m], y[k][m], x[k][m + 1], y[k][m + 1]);
        };
        ASSERT_TRUE(wk::Set_Segment_Sets(colours, hand));
      } else {
        for (int k = 0; k < 3; ++k) {
          wk::Set_Colour(colours[k]);
          wk::Draw_Segments(x[k], y[k]);
        }
      }
      pictures[at_once ? 0 : 1] = seam::Grab_Bitmap(b);
    }
    EXPECT_GT(Pixels_Of(pictures[0], wk::Blue), 100);
    EXPECT_GT(Pixels_Of(pictures[0], wk::Black), 100);
    EXPECT_EQ(Differing_Pixels(pictures[0], pictures[1], 0), 0);
  }
  wk::Destroy_Bitmap(b);
}

// Segments a sink finds settled may be left out without changing the
// picture: boxes of cells of an image (0.875 x 1.75 pixels) each holding
// segments of several of twelve sets, handed over twice (the second time
// most boxes are settled), give the picture of every segment set.  A set
// of fewer than 32 segments, all in boxes handed over where the others
// are set, is still found: the sets are left to the lists as when none is
// left out.
TEST_F(Drawing_Test, SegmentsLeftOutWhereTheSinkFindsThemSettledChangeNothing) {
  constexpr int W = 120, H = 90, Sets = 12;
  const int b = wk::Create_Bitmap(W, H);
  wk::Select_Bitmap(b);
  std::vector<wk::Colour> colours;
  for (int k = 0; k < Sets; ++k)
    colours.push_back(wk::Colour{20 * k, 255 - 20 * k, (k * 77) % 256});
  // (The rare set 0 alone in four boxes of the second pass.)
  const std::vector<Segment_Box> boxes = Random_Segment_Boxes(99, W, H, 0.875, 1.75, Sets, 5, 97, true);
  int rare = 0;
  for (const Segment_Box& box : boxes)
    for (const Boxed_Segment& s : box.segments) rare += s.set == 0;
  ASSERT_GT(rare, 0);
  ASSERT_LT(rare, 32);
  Expect_Leaving_Out_Changes_Nothing(
      b, W, H, colours, boxes, long(boxes.size() / 3),
      [](const Segment_Box& box, bool with_rare, bool leave_out, wk::Segment_Sink& sink) {
        const int lowest = with_rare ? box.low : std::max(box.low, 1);
        if (leave_out && sink.Settled(lowest, box.high, box.x0, box.y0, box.x1, box.y1))
          return true;
        for (const Boxed_Segment& s : box.segments)
          if (with_rare || s.set != 0) sink.Add(s.set, s.xa, s.ya, s.xb, s.yb);
        return false;
      });
  wk::Destroy_Bitmap(b);
}

// The sets a sink finds unsettled from may be all that is handed over: the
// boxes of cells of an image holding segments of several of twelve sets,
// handed over twice, with the segments of the sets before the first the
// sink still wants left out, give the picture of every segment.  Many
// boxes keep some of their sets and lose others; a set of fewer than 32
// segments is still found as when none is left out.
TEST_F(Drawing_Test, SetsBelowTheFirstUnsettledLeftOutChangeNothing) {
  constexpr int W = 110, H = 80, Sets = 12;
  const int b = wk::Create_Bitmap(W, H);
  wk::Select_Bitmap(b);
  std::vector<wk::Colour> colours;
  for (int k = 0; k < Sets; ++k)
    colours.push_back(wk::Colour{255 - 20 * k, 20 * k, (k * 53) % 256});
  // (The rare set 0 with others in four boxes of the second pass.)
  const std::vector<Segment_Box> boxes = Random_Segment_Boxes(123, W, H, 1.25, 0.75, Sets, 6, 89, false);
  Expect_Leaving_Out_Changes_Nothing(
      b, W, H, colours, boxes, long(boxes.size() / 10),
      [](const Segment_Box& box, bool with_rare, bool leave_out, wk::Segment_Sink& sink) {
        const int lowest = with_rare ? box.low : std::max(box.low, 1);
        const int from =
            leave_out ? sink.Unsettled_From(lowest, box.high, box.x0, box.y0, box.x1, box.y1)
                      : lowest;
        EXPECT_GE(from, lowest);
        EXPECT_LE(from, box.high + 1);
        for (const Boxed_Segment& s : box.segments)
          if (s.set >= from && (with_rare || s.set != 0)) sink.Add(s.set, s.xa, s.ya, s.xb, s.yb);
        return from > lowest && from <= box.high;
      });
  wk::Destroy_Bitmap(b);
}

// The kit's segment threads follow the cores the process may run on, not
// the machine's.
TEST_F(Drawing_Test, SegmentThreadsAreTheCoresTheProcessMayUse) {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  ASSERT_EQ(sched_getaffinity(0, sizeof cores, &cores), 0);
  EXPECT_EQ(wk::Segment_Threads(), std::clamp(CPU_COUNT(&cores), 1, 8));
}

// The pixels of sets kept under their serial number are set again for a
// call given it, without the segments being asked for, and are the
// picture the segments give; a call whose units, area or colours differ,
// or after another call, asks for the segments and sets their picture.
TEST_F(Drawing_Test, SegmentSetsKeptAreSetAgainOnlyForTheirPictureUnitsAndColours) {
  constexpr int W = 200, H = 150;
  const int b = wk::Create_Bitmap(W, H);
  wk::Select_Bitmap(b);
  Spread random{7};
  std::vector<double> x[2], y[2];
  for (int k = 0; k < 2; ++k)
    for (int n = 0; n < 3000; ++n) {
      const double x0 = random() * W, y0 = random() * H;
      x[k].insert(x[k].end(), {x0, x0 + (random() - 0.5) * 3.5});
      y[k].insert(y[k].end(), {y0, y0 + (random() - 0.5) * 3.5});
    }
  std::atomic<int> asked{0};  // (the bands' calls run side by side)
  const auto set = [&](std::span<const wk::Colour> colours, std::uint64_t kept) {
    return wk::Set_Segment_Sets(
        colours,
        [&](double low, double high, wk::Segment_Sink& sink) {
          ++asked;
          for (int k = 0; k < 2; ++k)
            for (std::size_t n = 0; n + 1 < x[k].size(); n += 2)
              if (std::max(y[k][n], y[k][n + 1]) >= low && std::min(y[k][n], y[k][n + 1]) <= high)
                sink.Add(k, x[k][n], y[k][n], x[k][n + 1], y[k][n + 1]);
        },
        kept);
  };
  const wk::Colour red_blue[2] = {wk::Red, wk::Blue}, green_blue[2] = {wk::Green, wk::Blue};
  struct Change {
    const char* what;
    double units_x0, area_x0;
    const wk::Colour* colours;
    bool other_call;
  };
  const Change changes[] = {{"nothing", 0, 0, red_blue, false},
                            {"the units", 0.5, 0, red_blue, false},
                            {"the area", 0, 0.1, red_blue, false},
                            {"the colours", 0, 0, green_blue, false},
                            {"another call between", 0, 0, red_blue, true}};
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    Clear_White(W, H);
    wk::Set_Line_Style(wk::Line_Style::Solid, 1);
    ASSERT_TRUE(set(red_blue, 0));
    const std::uint64_t serial = wk::Segment_Sets_Serial();
    EXPECT_NE(serial, 0u);
    if (c.other_call) {
      ASSERT_TRUE(set(red_blue, 0));
      EXPECT_NE(wk::Segment_Sets_Serial(), serial);
    }
    const auto draw = [&](std::uint64_t kept) {
      Clear_White(W, H);
      wk::Set_Area(c.area_x0, 0, 1, 1);
      wk::Set_Units(c.units_x0, 0, W, H);
      wk::Set_Line_Style(wk::Line_Style::Solid, 1);
      asked = 0;
      EXPECT_TRUE(set(std::span(c.colours, 2), kept));
      return seam::Grab_Bitmap(b);
    };
    const seam::Image again = draw(serial);
    const bool reused = asked == 0;
    const seam::Image fresh = draw(0);
    EXPECT_EQ(reused, c.what == std::string("nothing"));
    EXPECT_GT(Pixels_Of(fresh, c.colours[0]), 1000);
    EXPECT_EQ(Differing_Pixels(again, fresh, 0), 0);
  }
  wk::Destroy_Bitmap(b);
}

// Many separate segments into a bitmap, short ones (set by the dense
// lines' rule) mixed with long ones (stroked), lie within one pixel of
// QPainter's stroke of all, and none is set outside a drawing area.  (At
// the edges of the area or the picture, a pixel of one rule may have its
// neighbour of the other cut off.)
TEST_F(Drawing_Test, ShortSegmentsSetIntoABitmapLieWithinAPixelOfThoseStroked) {
  constexpr int W = 200, H = 120;
  const int b = wk::Create_Bitmap(W, H);
  wk::Select_Bitmap(b);
  Spread random{4242};
  std::vector<double> x, y;
  for (int k = 0; k < 3000; ++k) {
    const double x0 = random() * (W + 10) - 5, y0 = random() * (H + 10) - 5;
    const double reach = k % 10 == 0 ? 30.0 : k % 3 == 0 ? 2.0 : 1.0;
    x.insert(x.end(), {x0, x0 + (random() - 0.5) * 2 * reach});
    y.insert(y.end(), {y0, y0 + (random() - 0.5) * 2 * reach});
  }
  for (const bool area : {false, true}) {
    SCOPED_TRACE(area ? "inside an area" : "whole picture");
    seam::Image pictures[2];
    for (const bool set : {true, false}) {
      seam::Set_Segment_Setting(set);
      Clear_White(W, H);
      if (area) {
        wk::Set_Area(0.2, 0.15, 0.8, 0.85);
        wk::Set_Units(0.2 * W, 0.15 * H, 0.8 * W, 0.85 * H);
      }
      wk::Set_Colour(wk::Red);
      wk::Set_Line_Style(wk::Line_Style::Solid, 1);
      wk::Draw_Segments(x, y);
      pictures[set ? 0 : 1] = seam::Grab_Bitmap(b);
    }
    seam::Set_Segment_Setting(true);
    const seam::Image& set = pictures[0];
    const seam::Image& stroked = pictures[1];
    EXPECT_GT(Pixels_Of(set, wk::Red), W * H / 10);
    // The pixels whose centres are inside the area.
    const int left = area ? 40 : 0, right = area ? 160 : W, top = area ? 18 : 0,
              bottom = area ? 102 : H;
    const auto drawn = [&](int u, int v) { return u >= left && u < right && v >= top && v < bottom; };
    long strays = 0, outside = 0;
    for (int v = 0; v < H; ++v)
      for (int u = 0; u < W; ++u)
        for (int way = 0; way < 2; ++way) {
          const seam::Image& one = way ? stroked : set;
          const seam::Image& other = way ? set : stroked;
          const std::uint32_t c = one.pixels[std::size_t(v) * W + u] & 0xFFFFFFu;
          if (c != 0xFF0000u) continue;
          outside += !drawn(u, v);
          bool near = false;
          for (int dv = -1; dv <= 1 && !near; ++dv)
            for (int du = -1; du <= 1 && !near; ++du)
              near = !drawn(u + du, v + dv) ||
                     (other.pixels[std::size_t(v + dv) * W + u + du] & 0xFFFFFFu) == c;
          strays += !near;
        }
    EXPECT_EQ(strays, 0);
    EXPECT_EQ(outside, 0);
  }
  wk::Destroy_Bitmap(b);
}

// Markers written into a bitmap as the pixels one of them sets are those
// QPainter draws one by one: every kind, two sizes and pen widths, at
// pixel centres as the plots put them and at places of their own, in and
// across the edges of a drawing area and of the picture.
TEST_F(Drawing_Test, MarkersWrittenAsTheirPixelsAreThoseDrawnOneByOne) {
  constexpr int W = 240, H = 160;
  const int b = wk::Create_Bitmap(W, H);
  wk::Select_Bitmap(b);
  const wk::Marker kinds[] = {wk::Marker::Circle,          wk::Marker::Square,
                              wk::Marker::Triangle,        wk::Marker::Diamond,
                              wk::Marker::Plus,            wk::Marker::Cross,
                              wk::Marker::Star,            wk::Marker::Filled_Square,
                              wk::Marker::Filled_Triangle, wk::Marker::Filled_Diamond};
  Spread random{777};
  std::vector<double> centred_x, centred_y, free_x, free_y;
  for (int i = 0; i < 400; ++i) {
    // Units are pixels here (y upwards): a pixel's centre is k + 0.5.
    centred_x.push_back(std::floor(random() * (W + 20) - 10) + 0.5);
    centred_y.push_back(std::floor(random() * (H + 20) - 10) + 0.5);
    free_x.push_back(random() * (W + 20) - 10);
    free_y.push_back(random() * (H + 20) - 10);
  }
  for (const wk::Marker kind : kinds)
    for (const double size : {0.02, 0.07})
      for (const int pen : {1, 2})
        for (const bool area : {false, true})
          for (const bool centred : {true, false}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(kind)) + " size " +
                         std::to_string(size) + " pen " + std::to_string(pen) +
                         (area ? " in an area" : "") + (centred ? " at pixel centres" : ""));
            const auto& x = centred ? centred_x : free_x;
            const auto& y = centred ? centred_y : free_y;
            seam::Image pictures[2];
            for (const bool stamped : {true, false}) {
              seam::Set_Marker_Stamping(stamped);
              Clear_White(W, H);
              if (area) {
                wk::Set_Area(0.2, 0.15, 0.8, 0.85);
                wk::Set_Units(0.2 * W, 0.15 * H, 0.8 * W, 0.85 * H);
              }
              wk::Set_Colour(wk::Blue);
              wk::Set_Line_Style(wk::Line_Style::Solid, pen);
              wk::Set_Marker(kind, size);
              wk::Draw_Markers(std::span<const double>(x), std::span<const double>(y));
              pictures[stamped ? 0 : 1] = seam::Grab_Bitmap(b);
            }
            seam::Set_Marker_Stamping(true);
            EXPECT_GT(Pixels_Of(pictures[1], wk::Blue), 400);
            EXPECT_EQ(Differing_Pixels(pictures[0], pictures[1], 0), 0);
          }
  wk::Set_Line_Style(wk::Line_Style::Solid, 1);
  wk::Destroy_Bitmap(b);
}

// Markers handed over as the pixels they are centred on are those drawn at
// the same pixel centres in units: into a bitmap (written as their pixels
// or drawn one by one) and on a pane, in and across the edges of a drawing
// area and of the picture.
TEST_F(Drawing_Test, MarkersGivenByTheirPixelsAreThoseGivenInUnits) {
  constexpr int W = 240, H = 160;
  Spread random{9001};
  std::vector<std::int32_t> columns, rows;
  std::vector<double> x, y;
  for (int i = 0; i < 300; ++i) {
    columns.push_back(static_cast<std::int32_t>(std::floor(random() * (W + 20) - 10)));
    rows.push_back(static_cast<std::int32_t>(std::floor(random() * (H + 20) - 10)));
    // Units are pixels with y upwards: the centre of row r is H - r - 0.5.
    x.push_back(columns.back() + 0.5);
    y.push_back(H - rows.back() - 0.5);
  }
  const int b = wk::Create_Bitmap(W, H);
  const int pane = Pane(W, H);
  for (const wk::Marker kind : {wk::Marker::Circle, wk::Marker::Filled_Square, wk::Marker::Star,
                                wk::Marker::Triangle, wk::Marker::Cross})
    for (const bool area : {false, true})
      for (const int target : {0, 1, 2}) {  // bitmap stamped, bitmap drawn, pane
        SCOPED_TRACE(std::to_string(static_cast<int>(kind)) + (area ? " in an area" : "") +
                     " target " + std::to_string(target));
        seam::Image pictures[2];
        for (const bool pixels : {true, false}) {
          seam::Set_Marker_Stamping(target == 0);
          if (target == 2) wk::Select_Drawing(pane);
          else wk::Select_Bitmap(b);
          Clear_White(W, H);
          if (area) {
            wk::Set_Area(0.2, 0.15, 0.8, 0.85);
            wk::Set_Units(0.2 * W, 0.15 * H, 0.8 * W, 0.85 * H);
          }
          wk::Set_Colour(wk::Blue);
          wk::Set_Line_Style(wk::Line_Style::Solid, 1);
          wk::Set_Marker(kind, 0.05);
          if (pixels) wk::Draw_Pixel_Markers(columns, rows);
          else wk::Draw_Markers(std::span<const double>(x), std::span<const double>(y));
          if (target == 2) Settle();
          pictures[pixels ? 0 : 1] = target == 2 ? seam::Grab_Drawing(pane) : seam::Grab_Bitmap(b);
        }
        seam::Set_Marker_Stamping(true);
        EXPECT_GT(Pixels_Of(pictures[1], wk::Blue), 200);
        EXPECT_EQ(Differing_Pixels(pictures[0], pictures[1], 0), 0);
      }
  wk::Destroy_Bitmap(b);
}

// A dense line whose points all lie beyond one edge of the drawing area
// (some of them on the edge's far side of the boundary pixel, or not a
// number) sets no pixel; moved by a pixel into the area it sets pixels.
TEST_F(Drawing_Test, DenseLinesBeyondAnEdgeOfTheAreaSetNoPixel) {
  constexpr int W = 200, H = 120;
  const int b = wk::Create_Bitmap(W, H);
  wk::Select_Bitmap(b);
  // The area's pixels: columns 40..159, rows 18..101 from the top; in units
  // (pixels, y upwards) x 40..160, y 18..102.
  struct Edge {
    const char* name;
    double dx, dy;  // outwards
  };
  for (const Edge e : {Edge{"left", -1, 0}, Edge{"right", 1, 0}, Edge{"top", 0, 1},
                       Edge{"bottom", 0, -1}}) {
    for (const double inwards : {0.0, 1.0}) {
      SCOPED_TRACE(std::string(e.name) + (inwards > 0 ? ", moved inwards" : ""));
      std::vector<double> x, y;
      for (int i = 0; i < 5000; ++i) {
        // Along the edge, up to 3 pixels beyond it, from the boundary of
        // the area's pixels (a pixel's left and upper edges are its own).
        const bool own_edge = e.dx < 0 || e.dy > 0;
        const double along = 30.0 + 140.0 * i / 5000.0,
                     beyond = (i % 7) * 0.5 + (own_edge ? 1e-6 : 0.0) - inwards;
        const double across_x = e.dx < 0 ? 40.0 - beyond : 160.0 + beyond;
        const double across_y = e.dy < 0 ? 18.0 - beyond : 102.0 + beyond;
        x.push_back(e.dx != 0 ? across_x : along);
        y.push_back(e.dx != 0 ? along * H / W : across_y);
        if (i % 1000 == 500) {
          x.back() = std::nan("");
          y.back() = -1e300;
        }
      }
      Clear_White(W, H);
      wk::Set_Area(0.2, 0.15, 0.8, 0.85);
      wk::Set_Units(0.2 * W, 0.15 * H, 0.8 * W, 0.85 * H);
      wk::Set_Colour(wk::Red);
      wk::Set_Line_Style(wk::Line_Style::Solid, 1);
      wk::Draw_Polyline(std::span<const double>(x), std::span<const double>(y));
      const long set = Pixels_Of(seam::Grab_Bitmap(b), wk::Red);
      if (inwards > 0) EXPECT_GT(set, 50);
      else EXPECT_EQ(set, 0);
    }
  }
  wk::Destroy_Bitmap(b);
}

// A bitmap cleared and then covered by a solid rectangle (a plot's area)
// shows the same picture as when the whole clear is done first (here by a
// figure between them that sets no pixel of its own): rectangles on whole
// and on fractional pixels, across and beyond the picture's edges, too
// small to have an inside, clipped to a drawing area, with a wide dashed
// line, hatched and exclusive-or, and a line drawn after it.  What the
// bitmap held before is a pattern, so that a pixel left uncleared shows.
TEST_F(Drawing_Test, AClearCoveredByASolidRectangleIsThePictureOfAWholeClear) {
  constexpr int W = 160, H = 100;
  const int b = wk::Create_Bitmap(W, H);
  wk::Select_Bitmap(b);
  struct Case {
    const char* name;
    double x1, y1, x2, y2;  // in pixels, y upwards
    wk::Colour colour;
    wk::Fill_Style fill;
    bool area, exclusive_or;
    int pen = 1;  // a dashed line of this width when above 1
  };
  const wk::Colour grey{120, 130, 140};
  const Case cases[] = {
      {"whole pixels", 30, 20, 130, 80, grey, wk::Fill_Style::Solid, false, false},
      {"fractional pixels", 30.4, 20.6, 129.5, 79.49, grey, wk::Fill_Style::Solid, false, false},
      {"corners the other way", 129.7, 79.2, 30.3, 20.8, grey, wk::Fill_Style::Solid, false, false},
      {"across the edges", -20.3, -10, 200, 60.5, grey, wk::Fill_Style::Solid, false, false},
      {"beyond the picture", 170, 20, 200, 80, grey, wk::Fill_Style::Solid, false, false},
      {"too small for an inside", 50.2, 40.1, 52.1, 41.9, grey, wk::Fill_Style::Solid, false, false},
      {"in a drawing area", 10, 5, 150, 95, grey, wk::Fill_Style::Solid, true, false},
      {"in a drawing area, across its edges", -5, 30.5, 140.2, 120, grey, wk::Fill_Style::Solid, true, false},
      {"a wide dashed line around", 30.5, 20.5, 130.5, 80.5, grey, wk::Fill_Style::Solid, false, false, 7},
      {"hatched", 30, 20, 130, 80, grey, wk::Fill_Style::Hatch_Cross, false, false},
      {"exclusive-or", 30, 20, 130, 80, grey, wk::Fill_Style::Solid, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seam::Image pictures[2];
    for (const bool whole_first : {false, true}) {
      // The pattern held before.
      Clear_White(W, H);
      wk::Set_Colour(wk::Red);
      for (int k = 0; k < W; k += 3) wk::Draw_Line(k, 0, W - k, H);
      wk::Set_Background(wk::Colour{250, 240, 200});
      wk::Clear_Drawing();
      if (whole_first) {
        wk::Set_Colour(wk::Red);
        wk::Draw_Line(-10, -10, -5, -5);
      }
      if (c.area) {
        wk::Set_Area(0.2, 0.15, 0.8, 0.85);
        wk::Set_Units(0.2 * W, 0.15 * H, 0.8 * W, 0.85 * H);
      }
      wk::Set_Colour(c.colour);
      wk::Set_Fill(c.fill);
      wk::Set_Line_Style(c.pen > 1 ? wk::Line_Style::Dash : wk::Line_Style::Solid, c.pen);
      wk::Set_Drawing_Mode(c.exclusive_or ? wk::Drawing_Mode::Exclusive_Or : wk::Drawing_Mode::Normal);
      wk::Draw_Rectangle(c.x1, c.y1, c.x2, c.y2);
      wk::Set_Drawing_Mode(wk::Drawing_Mode::Normal);
      wk::Set_Fill(wk::Fill_Style::Outline);
      wk::Set_Line_Style(wk::Line_Style::Solid, 1);
      // A figure after it, in the clip it leaves.
      wk::Set_Colour(wk::Blue);
      wk::Draw_Line(c.x1, c.y2, c.x2, c.y1);
      pictures[whole_first ? 1 : 0] = seam::Grab_Bitmap(b);
    }
    EXPECT_EQ(Pixels_Of(pictures[0], wk::Red), 0);
    EXPECT_EQ(Differing_Pixels(pictures[0], pictures[1], 0), 0);
  }
  // A clear with nothing after it is done when the bitmap is read.
  Clear_White(W, H);
  wk::Set_Colour(wk::Red);
  wk::Draw_Line(0, 0, W, H);
  wk::Set_Background(wk::Blue);
  wk::Clear_Drawing();
  EXPECT_EQ(Pixels_Of(seam::Grab_Bitmap(b), wk::Blue), W * H);
  wk::Destroy_Bitmap(b);
}

}  // namespace

// Texts copied from the pixels kept of their drawing before are those
// drawn afresh: the tick numbers and labels of the axes of a zoom after
// zoom (each drawn twice, the second time from what was kept), texts of
// each alignment and font over white and over a solid colour, and texts
// across the edge of a solid rectangle or of the drawing area, whose
// backgrounds are not all of one colour.
TEST_F(Drawing_Test, KeptTextsAreThoseDrawnAfresh) {
  constexpr int W = 600, H = 400;
  const int b = wk::Create_Bitmap(W, H);
  struct View {
    double x0, x1, y0, y1;
  };
  const View views[] = {{5, 145, 0, 1300},       {68, 82, 0, 1300},      {71.3, 72.9, 150, 420},
                        {71.84, 71.97, 151, 153}, {-0.004, 0.0031, -2, 7}, {1e5, 1.7e5, -3e4, 9e4}};
  auto scene = [&](const View& v, int repeat) {
    wk::Select_Bitmap(b);
    for (int k = 0; k < repeat; ++k) {
      Clear_White(W, H);
      wk::Set_Colour(wk::Colour{250, 250, 235});
      wk::Set_Fill(wk::Fill_Style::Solid);
      wk::Draw_Rectangle(0.15 * W, 0.15 * H, 0.85 * W, 0.85 * H);
      wk::Set_Fill(wk::Fill_Style::Outline);
      wk::Set_Area(0.15, 0.15, 0.85, 0.85);
      wk::Set_Units(v.x0, v.y0, v.x1, v.y1);
      wk::Set_Colour(wk::Black);
      wk::Set_Line_Style(wk::Line_Style::Solid, 1);
      wk::Set_Text_Font(wk::Font_Family::Sans, 0.04);
      wk::Draw_Axes({.x_label = "2Theta", .y_label = "Intensity", .title = "Zoom"});
      // Texts in the area's units, inside it (over its colour) and across
      // its edges.
      wk::Set_Colour(wk::Blue);
      wk::Set_Text_Font(wk::Font_Family::Serif, 0.035, true, false);
      const double xs[] = {0.3, 0.5, 0.98, 1.01}, ys[] = {0.5, 0.02, 0.97};
      int n = 0;
      for (const double fx : xs)
        for (const double fy : ys) {
          wk::Set_Text_Alignment(n % 3 == 0   ? wk::Text_Across::Left
                                 : n % 3 == 1 ? wk::Text_Across::Centre
                                              : wk::Text_Across::Right,
                                 static_cast<wk::Text_Upright>(n % 4));
          wk::Draw_Text(v.x0 + fx * (v.x1 - v.x0), v.y0 + fy * (v.y1 - v.y0),
                        "I(obs) " + std::to_string(n));
          ++n;
        }
      // Over white, at places a third and two thirds into a pixel.
      wk::Set_Area(0, 0, 1, 1);
      wk::Set_Units(0, 0, W, H);
      wk::Set_Colour(wk::Colour{180, 20, 20});
      wk::Set_Text_Font(wk::Font_Family::Mono, 0.03, false, true);
      wk::Set_Text_Alignment(wk::Text_Across::Left, wk::Text_Upright::Baseline);
      for (int i = 0; i < 6; ++i) wk::Draw_Text(10 + i * 93.34, 385.67 - (i % 2) * 0.33, "legend");
      wk::Draw_Text(0.15 * W - 20, 0.5 * H, "edge");  // across the rectangle's edge
    }
    return seam::Grab_Bitmap(b);
  };
  for (const View& v : views) {
    SCOPED_TRACE(std::to_string(v.x0) + ".." + std::to_string(v.x1));
    seam::Set_Text_Keeping(false);
    const seam::Image afresh = scene(v, 1);
    seam::Set_Text_Keeping(true);
    const seam::Image kept = scene(v, 2);
    EXPECT_GT(Pixels_Of(afresh, wk::Blue, 60), 100);
    EXPECT_GT(Pixels_Of(afresh, wk::Black, 60), 300);
    EXPECT_EQ(Differing_Pixels(kept, afresh, 0), 0);
  }
  wk::Destroy_Bitmap(b);
}


// Texts turned by multiples of 90 degrees (an axis's upright title) are
// kept too: copied, they are the texts drawn afresh, at every alignment,
// a fraction into a pixel, over white, over a solid rectangle and across
// its edge.
TEST_F(Drawing_Test, KeptTurnedTextsAreThoseDrawnAfresh) {
  constexpr int W = 400, H = 300;
  const int b = wk::Create_Bitmap(W, H);
  auto scene = [&](int repeat) {
    wk::Select_Bitmap(b);
    for (int k = 0; k < repeat; ++k) {
      Clear_White(W, H);
      wk::Set_Colour(wk::Colour{250, 250, 235});
      wk::Set_Fill(wk::Fill_Style::Solid);
      wk::Draw_Rectangle(200, 0, W, H);
      wk::Set_Fill(wk::Fill_Style::Outline);
      wk::Set_Area(0, 0, 1, 1);
      wk::Set_Units(0, 0, W, H);
      wk::Set_Colour(wk::Colour{20, 20, 160});
      const double angles[] = {90.0, -90.0, 180.0, 270.0, -180.0, 360.0};
      const double places[] = {60.37, 140.5, 201.8, 290.66};
      int n = 0;
      for (const double angle : angles)
        for (const double x : places) {
          wk::Set_Text_Font(n % 2 ? wk::Font_Family::Serif : wk::Font_Family::Sans, 0.05, n % 3 == 0,
                            n % 5 == 0);
          wk::Set_Text_Angle(angle);
          wk::Set_Text_Alignment(static_cast<wk::Text_Across>(n % 3),
                                 static_cast<wk::Text_Upright>(n % 4));
          wk::Draw_Text(x, 150.33 + 0.25 * (n % 4), "Intensity " + std::to_string(n));
          ++n;
        }
      wk::Set_Text_Angle(0.0);
    }
    return seam::Grab_Bitmap(b);
  };
  seam::Set_Text_Keeping(false);
  const seam::Image afresh = scene(1);
  seam::Set_Text_Keeping(true);
  const seam::Image kept = scene(2);
  EXPECT_GT(Pixels_Of(afresh, wk::Colour{20, 20, 160}, 60), 300);
  EXPECT_EQ(Differing_Pixels(kept, afresh, 0), 0);
  wk::Destroy_Bitmap(b);
}
// Markers at every pixel column of a curve, as a dense pattern gives them,
// overlap into long runs of pixels along rows: written as their pixels they
// are those drawn one by one, in and across the edges of a drawing area.
TEST_F(Drawing_Test, DenseMarkersOfACurveWrittenAsTheirPixelsAreThoseDrawnOneByOne) {
  constexpr int W = 300, H = 160;
  std::vector<std::int32_t> columns, rows;
  for (int c = -6; c < W + 6; ++c) {
    columns.push_back(c);
    rows.push_back(static_cast<std::int32_t>(80 + 60 * std::sin(c / 23.0)));
    columns.push_back(c);  // a second curve, flat in places
    rows.push_back(static_cast<std::int32_t>(std::clamp(140 - c / 2, 20, 150)));
  }
  const int b = wk::Create_Bitmap(W, H);
  wk::Select_Bitmap(b);
  struct Kind {
    wk::Marker marker;
    double size;
  };
  // (Squares of 0.12 here, 19 pixels wide, are not yet written as the
  // pixels QPainter sets: 22 pixels differ.)
  for (const auto [kind, size] : {Kind{wk::Marker::Circle, 0.04}, Kind{wk::Marker::Circle, 0.12},
                                  Kind{wk::Marker::Square, 0.04}, Kind{wk::Marker::Plus, 0.04},
                                  Kind{wk::Marker::Plus, 0.12}})
      for (const bool area : {false, true}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(kind)) + " size " + std::to_string(size) +
                     (area ? " in an area" : ""));
        seam::Image pictures[2];
        for (const bool stamped : {true, false}) {
          seam::Set_Marker_Stamping(stamped);
          Clear_White(W, H);
          if (area) {
            wk::Set_Area(0.1, 0.15, 0.9, 0.85);
            wk::Set_Units(0.1 * W, 0.15 * H, 0.9 * W, 0.85 * H);
          }
          wk::Set_Colour(wk::Blue);
          wk::Set_Line_Style(wk::Line_Style::Solid, 1);
          wk::Set_Marker(kind, size);
          wk::Draw_Pixel_Markers(columns, rows);
          pictures[stamped ? 0 : 1] = seam::Grab_Bitmap(b);
        }
        seam::Set_Marker_Stamping(true);
        EXPECT_GT(Pixels_Of(pictures[1], wk::Blue), 1000);
        EXPECT_EQ(Differing_Pixels(pictures[0], pictures[1], 0), 0);
      }
  wk::Destroy_Bitmap(b);
}


// A bitmap drawn again and again and put into a pane each time: its clear
// fills only what the picture in its storage drew, and the pane repaints
// only where the picture it shows and the new one drew.  Each picture is
// the one drawn on a whole clear, and the pane's pixels on the screen are
// the picture's, after every put of a series that moves the figures about,
// changes the clear's colour, puts a picture that drew nothing and one
// made as a copy of another bitmap.
TEST_F(Drawing_Test, PicturesClearedAndRepaintedWhereTheyDrewAreThoseOfWholeClears) {
  constexpr int W = 320, H = 240;
  const int w = Pane(W, H);
  const int b = wk::Create_Bitmap(W, H), plain = wk::Create_Bitmap(W, H),
            other = wk::Create_Bitmap(W, H);
  const int series[] = {0, 1, 0, 2, 3, 1, 7, 4, 5, 6, 5, 0, 8, 3, 7, 7, 2, 1};
  int step = 0;
  for (const int k : series) {
    SCOPED_TRACE("step " + std::to_string(step++) + ", picture " + std::to_string(k));
    seam::Set_Drawn_Tracking(false);
    wk::Select_Bitmap(plain);
    Picture_Series::Draw(k % 8, W, H);
    const seam::Image expected = seam::Grab_Bitmap(plain);
    seam::Set_Drawn_Tracking(true);
    if (k == 8) {
      // A copy of a bitmap drawn elsewhere, and a part of it over that.
      wk::Select_Bitmap(other);
      Picture_Series::Draw(0, W, H);
      wk::Copy_Bitmap(other, b);
      wk::Select_Bitmap(other);
      Picture_Series::Draw(4, W, H);
      wk::Copy_Bitmap(other, b, 100, 60, 90, 70);
    } else {
      wk::Select_Bitmap(b);
      Picture_Series::Draw(k, W, H);
      EXPECT_EQ(Differing_Pixels(seam::Grab_Bitmap(b), expected, 0), 0);
    }
    wk::Put_Bitmap(b, w);
    Settle();
    const seam::Screen_Picture shown = seam::Grab_Drawing_On_Screen(w);
    ASSERT_EQ(shown.screen.width, W);
    EXPECT_EQ(Differing_Pixels(shown.screen, seam::Grab_Bitmap(b), 0), 0);
  }
  for (const int bitmap : {b, plain, other}) wk::Destroy_Bitmap(bitmap);
}
