// Dravelin's tool bars as a user sees them: every button shows a picture
// of its own, painted on the grey of a tool bar at the program's picture
// size, whatever window the bar belongs to.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "plotter/dravelin/tool_pictures.h"
#include "support/pixel_checks.h"
#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"

namespace Dravelin_Tests {

// The pictures of the bars' buttons in a shown window, by command (called
// from a scripted action); a button without a picture has an empty one.
inline void Grab_Bar_Pictures(int window, const std::vector<Window_Kit::Tool_Bar>& bars,
                              std::map<int, Window_Kit::Test_Seam::Image>& pictures) {
  for (const Window_Kit::Tool_Bar& b : bars)
    for (const Window_Kit::Tool_Button& t : b.buttons)
      if (t.command)
        pictures[t.command] = Window_Kit::Test_Seam::Tool_Button_Picture(window, t.command);
}

// The commands of the bars' buttons.
inline std::set<int> Bar_Commands(const std::vector<Window_Kit::Tool_Bar>& bars) {
  std::set<int> c;
  for (const Window_Kit::Tool_Bar& b : bars)
    for (const Window_Kit::Tool_Button& t : b.buttons)
      if (t.command) c.insert(t.command);
  return c;
}

// Each a square of the picture size with more than a few pixels drawn
// off the bar's grey, and no two alike.
inline void Expect_Drawn_Pictures_Unlike(
    const std::map<int, Window_Kit::Test_Seam::Image>& pictures) {
  const int side = Dravelin::Tool_Picture_Size;
  const Window_Kit::Colour ground{239, 239, 239};
  std::map<std::vector<std::uint32_t>, int> seen;
  for (const auto& [command, p] : pictures) {
    ASSERT_EQ(p.width, side) << command;
    ASSERT_EQ(p.height, side) << command;
    int drawn = 0;
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) drawn += Pixel_Checks::Distance(p.At(x, y), ground) > 40;
    EXPECT_GT(drawn, 12) << command;
    const auto [it, fresh] = seen.emplace(p.pixels, command);
    EXPECT_TRUE(fresh) << command << " looks as " << it->second;
  }
}

}  // namespace Dravelin_Tests
