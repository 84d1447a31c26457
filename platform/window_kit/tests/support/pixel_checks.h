// Checks of pictures by their pixels, shared by the window kit's tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"

namespace Pixel_Checks {

// The largest difference of one channel.
inline int Distance(const Window_Kit::Colour& a, const Window_Kit::Colour& b) {
  return std::max(
      {std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)});
}

inline ::testing::AssertionResult Pixel_Is(const Window_Kit::Test_Seam::Image& image, int x, int y,
                                           const Window_Kit::Colour& expected, int tolerance = 8) {
  const Window_Kit::Colour got = image.At(x, y);
  if (Distance(got, expected) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "pixel (" << x << ", " << y << ") is (" << got.red << ", " << got.green << ", "
         << got.blue << "), expected (" << expected.red << ", " << expected.green << ", "
         << expected.blue << ")";
}

// Pixels of `a` that differ by more than `tolerance` in some channel from
// every pixel of `b` within `reach` pixels of the same place (reach 0: the
// same pixel; 1 forgives edges that a renderer smooths or moves by one
// pixel); -1 when the sizes differ.
inline long Differing_Pixels(const Window_Kit::Test_Seam::Image& a,
                             const Window_Kit::Test_Seam::Image& b, int tolerance, int reach = 0) {
  if (a.width != b.width || a.height != b.height) return -1;
  long count = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      bool matched = false;
      for (int dy = -reach; dy <= reach && !matched; ++dy) {
        for (int dx = -reach; dx <= reach && !matched; ++dx) {
          const int u = x + dx;
          const int v = y + dy;
          matched = u >= 0 && v >= 0 && u < b.width && v < b.height &&
                    Distance(a.At(x, y), b.At(u, v)) <= tolerance;
        }
      }
      if (!matched) ++count;
    }
  }
  return count;
}

// Square blocks of `block` pixels whose mean colours in two pictures of one
// size differ by more than `tolerance` in some channel: the same picture
// drawn sharp and drawn smoothed agrees block by block, a figure missing or
// moved does not.  -1 when the sizes differ.
inline long Differing_Blocks(const Window_Kit::Test_Seam::Image& a,
                             const Window_Kit::Test_Seam::Image& b, int block, int tolerance) {
  if (a.width != b.width || a.height != b.height) return -1;
  long count = 0;
  for (int y0 = 0; y0 < a.height; y0 += block) {
    for (int x0 = 0; x0 < a.width; x0 += block) {
      long sa[3] = {0, 0, 0}, sb[3] = {0, 0, 0};
      long n = 0;
      for (int y = y0; y < std::min(a.height, y0 + block); ++y) {
        for (int x = x0; x < std::min(a.width, x0 + block); ++x) {
          const Window_Kit::Colour p = a.At(x, y);
          const Window_Kit::Colour q = b.At(x, y);
          sa[0] += p.red, sa[1] += p.green, sa[2] += p.blue;
          sb[0] += q.red, sb[1] += q.green, sb[2] += q.blue;
          ++n;
        }
      }
      for (int c = 0; c < 3; ++c) {
        if (std::abs(sa[c] - sb[c]) > tolerance * n) {
          ++count;
          break;
        }
      }
    }
  }
  return count;
}

// Pixels of a picture within `tolerance` of a colour.
inline long Pixels_Of(const Window_Kit::Test_Seam::Image& image, const Window_Kit::Colour& colour,
                      int tolerance = 8) {
  long count = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (Distance(image.At(x, y), colour) <= tolerance) ++count;
    }
  }
  return count;
}

}  // namespace Pixel_Checks
