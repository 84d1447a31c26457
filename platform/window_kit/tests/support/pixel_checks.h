// Checks of pictures by their pixels, shared by the window kit's tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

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

// The box of the pixels of rows [row0, row1) of a picture within
// `tolerance` of a colour, and their count: where a text or a mark landed.
struct Ink_Box {
  int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
  long count = 0;
};
inline Ink_Box Box_Of(const Window_Kit::Test_Seam::Image& image, int row0, int row1,
                      const Window_Kit::Colour& colour, int tolerance = 60) {
  Ink_Box b;
  for (int y = std::max(row0, 0); y < std::min(row1, image.height); ++y)
    for (int x = 0; x < image.width; ++x)
      if (Distance(image.At(x, y), colour) <= tolerance) {
        b.x0 = std::min(b.x0, x);
        b.x1 = std::max(b.x1, x);
        b.y0 = std::min(b.y0, y);
        b.y1 = std::max(b.y1, y);
        ++b.count;
      }
  return b;
}

// The topmost row holding pixels farther than `tolerance` from `background`,
// the mean column of those pixels and their count: where the highest point
// of a drawing lands.  Row -1 for a blank picture.
struct Topmost_Ink_Row {
  int row = -1;
  double column = -1;
  int count = 0;
};
inline Topmost_Ink_Row Topmost_Ink(const Window_Kit::Test_Seam::Image& image,
                                   const Window_Kit::Colour& background, int tolerance = 40) {
  Topmost_Ink_Row top;
  for (int y = 0; y < image.height && top.row < 0; ++y) {
    double sum = 0;
    for (int x = 0; x < image.width; ++x)
      if (Distance(image.At(x, y), background) > tolerance) {
        sum += x;
        ++top.count;
      }
    if (top.count > 0) {
      top.row = y;
      top.column = sum / top.count;
    }
  }
  return top;
}

// Pixels of a picture that differ by more than `tolerance` from its most
// frequent colour (its background): the ink of text, lines and icons.
inline long Ink_Pixels(const Window_Kit::Test_Seam::Image& image, int tolerance = 48) {
  std::map<std::uint32_t, long> counts;
  for (const std::uint32_t p : image.pixels) ++counts[p];
  if (counts.empty()) return 0;
  const std::uint32_t b =
      std::max_element(counts.begin(), counts.end(), [](const auto& x, const auto& y) {
        return x.second < y.second;
      })->first;
  const Window_Kit::Colour background{static_cast<int>((b >> 16) & 0xFF),
                                      static_cast<int>((b >> 8) & 0xFF),
                                      static_cast<int>(b & 0xFF)};
  return static_cast<long>(image.pixels.size()) - Pixels_Of(image, background, tolerance);
}

// The pixels that differ between what the screen shows and the widget's own
// rendering by more than a smoothed edge does (within a pixel), those of
// the screen or those of the rendering, whichever are more, as a share of
// the ink of the rendering: near 0 when the screen shows the widget as it
// is, large when it shows nothing or other text.  1 when either is missing.
inline double Differing_Ink_Share(const Window_Kit::Test_Seam::Screen_Picture& p) {
  const long n =
      std::max(Differing_Pixels(p.screen, p.own, 48, 1), Differing_Pixels(p.own, p.screen, 48, 1));
  const long ink = Ink_Pixels(p.own);
  if (n < 0 || p.screen.pixels.empty() || ink == 0) return 1.0;
  return static_cast<double>(n) / static_cast<double>(ink);
}

// The class of a pixel's colour, for pictures of one drawing made by two
// renderers (the screen's and the kit's own), which differ in the shades
// of smoothed edges and text but not in which colour a pixel has: white,
// black and the greys between, the six pure hues, and what lies between
// those classes.  The classes of the exclusive-or fringes, what white and
// the drawing colours give when combined bit by bit, are the hues that the
// colour wheel puts opposite red, green and blue: cyan, magenta, yellow.
enum class Colour_Class { Grey, Red, Green, Blue, Cyan, Magenta, Yellow, Other };

inline Colour_Class Class_Of(const Window_Kit::Colour& c) {
  const int hi = std::max({c.red, c.green, c.blue}), lo = std::min({c.red, c.green, c.blue});
  if (hi - lo < 48) return Colour_Class::Grey;
  // A channel counts as lit when it is nearer the brightest than the
  // dimmest one.
  const int mid = (hi + lo) / 2;
  const bool r = c.red > mid, g = c.green > mid, b = c.blue > mid;
  if (r && !g && !b) return Colour_Class::Red;
  if (!r && g && !b) return Colour_Class::Green;
  if (!r && !g && b) return Colour_Class::Blue;
  if (!r && g && b) return Colour_Class::Cyan;
  if (r && !g && b) return Colour_Class::Magenta;
  if (r && g && !b) return Colour_Class::Yellow;
  return Colour_Class::Other;
}

inline bool Is_Fringe(Colour_Class k) {
  return k == Colour_Class::Cyan || k == Colour_Class::Magenta || k == Colour_Class::Yellow;
}

// Pixels of `a` whose colour class no pixel of `b` within `reach` pixels
// of the same place has; -1 when the sizes differ.
inline long Differing_Classes(const Window_Kit::Test_Seam::Image& a,
                              const Window_Kit::Test_Seam::Image& b, int reach = 1) {
  if (a.width != b.width || a.height != b.height) return -1;
  long count = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      const Colour_Class k = Class_Of(a.At(x, y));
      bool matched = false;
      for (int dy = -reach; dy <= reach && !matched; ++dy)
        for (int dx = -reach; dx <= reach && !matched; ++dx)
          matched = x + dx >= 0 && y + dy >= 0 && x + dx < b.width && y + dy < b.height &&
                    Class_Of(b.At(x + dx, y + dy)) == k;
      if (!matched) ++count;
    }
  }
  return count;
}

// Pixels of a picture in the fringe classes.
inline long Fringe_Pixels(const Window_Kit::Test_Seam::Image& image) {
  long count = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (Is_Fringe(Class_Of(image.At(x, y)))) ++count;
  return count;
}

// What a test looks at on the screen: a window or dialog by its number,
// the command that shows it, and what the screen showed of it.
struct Screen_Look {
  std::string name;
  int dialog = 0;  // 0: the main window
  int command = 0;
  Window_Kit::Test_Seam::Screen_Picture picture{};
  bool inside = false;  // wholly on the screen
};

// A window or dialog as the screen shows it, painted whole: of a fair size,
// with text and colours on it, and as it renders itself (a part left
// unpainted, black or stale, differs from its own rendering).  On a failure both pictures are written into `folder` as
// `name`_screen.png and `name`_own.png.
inline void Expect_Painted_Whole(const Window_Kit::Test_Seam::Screen_Picture& p,
                                 const std::string& name, const std::filesystem::path& folder) {
  SCOPED_TRACE(name);
  const bool had = ::testing::Test::HasFailure();
  EXPECT_GT(p.screen.width, 100);
  EXPECT_GT(p.screen.height, 50);
  EXPECT_GT(Ink_Pixels(p.screen), 300);
  EXPECT_LT(Differing_Ink_Share(p), 0.05);
  if (!had && ::testing::Test::HasFailure()) {
    Window_Kit::Test_Seam::Write_Png(p.screen, (folder / (name + "_screen.png")).string());
    Window_Kit::Test_Seam::Write_Png(p.own, (folder / (name + "_own.png")).string());
  }
}

}  // namespace Pixel_Checks
