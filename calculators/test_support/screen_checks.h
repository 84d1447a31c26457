// The calculators' screen tests: a dialog grabbed from the X server is a
// painted picture (not blank or black) and the same as the dialog's own
// rendering; on failure both pictures are kept beside the test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "support/pixel_checks.h"
#include "window_kit/window_kit_test_seam.h"

namespace Calculator_Test {

inline void Expect_Painted(const Window_Kit::Test_Seam::Screen_Picture& picture, int min_ink,
                           const std::filesystem::path& directory, const std::string& name) {
  namespace seam = Window_Kit::Test_Seam;
  ASSERT_GT(picture.screen.width, 100);
  ASSERT_GT(picture.screen.height, 50);
  const std::set<std::uint32_t> colours(picture.screen.pixels.begin(), picture.screen.pixels.end());
  EXPECT_GT(colours.size(), 8u);
  EXPECT_GT(Pixel_Checks::Ink_Pixels(picture.screen), min_ink);
  EXPECT_LT(Pixel_Checks::Differing_Ink_Share(picture), 0.05);
  if (::testing::Test::HasFailure()) {
    seam::Write_Png(picture.screen, (directory / (name + "_screen.png")).string());
    seam::Write_Png(picture.own, (directory / (name + "_own.png")).string());
  }
}

}  // namespace Calculator_Test
