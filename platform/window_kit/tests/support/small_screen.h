// What a windowed program shows, held to the smallest screen the suite
// serves (1280 x 800, the X server's screen of the tests that use this):
// each window and dialog painted whole (see
// Pixel_Checks::Expect_Painted_Whole), lying on the screen, and small
// enough for it with a title bar and a panel (60 pixels) beside it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "support/pixel_checks.h"

namespace Small_Screen {

inline constexpr int Width = 1280, Height = 800, Title_And_Panel = 60;

inline void Expect_Shown_Whole(const std::vector<Pixel_Checks::Screen_Look>& looks,
                               const std::filesystem::path& folder) {
  ASSERT_EQ(Window_Kit::Screen_Width(), Width);
  ASSERT_EQ(Window_Kit::Screen_Height(), Height);
  for (const Pixel_Checks::Screen_Look& look : looks) {
    SCOPED_TRACE(look.name);
    Pixel_Checks::Expect_Painted_Whole(look.picture, look.name, folder);
    EXPECT_TRUE(look.inside);
    EXPECT_LE(look.picture.screen.width, Width);
    EXPECT_LE(look.picture.screen.height, Height - Title_And_Panel);
  }
}

}  // namespace Small_Screen
