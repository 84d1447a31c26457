// The calculators' window tests: the sizes of the windows a program shows,
// held against a small screen.
#pragma once

#include <QApplication>
#include <QWidget>

#include <algorithm>

namespace Calculator_Test {

// The largest minimum size and the largest size of the shown titled
// windows.
struct Window_Sizes {
  int min_width = 0, min_height = 0, width = 0, height = 0;
};

inline Window_Sizes Shown_Window_Sizes() {
  Window_Sizes s;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible() || top->windowTitle().isEmpty()) continue;
    const QSize m = top->minimumSizeHint().expandedTo(top->minimumSize());
    s.min_width = std::max(s.min_width, m.width());
    s.min_height = std::max(s.min_height, m.height());
    s.width = std::max(s.width, top->width());
    s.height = std::max(s.height, top->height());
  }
  return s;
}

// A screen of 1280 x 800 with a window's title bar and a panel beside it.
inline constexpr int Screen_Width = 1280;
inline constexpr int Screen_Height_Left = 740;

}  // namespace Calculator_Test
