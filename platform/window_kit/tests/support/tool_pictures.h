// The tool bar of a window as a user sees it: every button shows a picture
// of its own (a square of colour with white letters, as the kit paints
// them) at the bar's size, and its tip.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/pixel_checks.h"
#include "window_kit/window_kit_test_seam.h"

namespace Tool_Pictures {

// The buttons by command with their tips ("": the tip is not looked at).
using Buttons = std::vector<std::pair<int, std::string>>;

// Called while the window is shown (from a scripted action).
inline void Expect_Pictures_And_Tips(int window, const Buttons& buttons, int size) {
  namespace seam = Window_Kit::Test_Seam;
  std::vector<seam::Image> pictures;
  for (const auto& [command, tip] : buttons) {
    SCOPED_TRACE(command);
    const seam::Image p = seam::Tool_Button_Picture(window, command);
    ASSERT_EQ(p.width, size);
    ASSERT_EQ(p.height, size);
    const long letters = Pixel_Checks::Pixels_Of(p, Window_Kit::White, 40);
    EXPECT_GT(letters, size / 4);
    EXPECT_GT(size * size - letters - Pixel_Checks::Pixels_Of(p, {239, 239, 239}, 10),
              size * size / 3);  // the square of colour
    for (const seam::Image& q : pictures) EXPECT_NE(p.pixels, q.pixels);
    pictures.push_back(p);
    if (!tip.empty()) EXPECT_EQ(seam::Tool_Button_Tip(window, command), tip);
  }
}

}  // namespace Tool_Pictures
