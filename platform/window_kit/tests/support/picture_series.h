// A series of pictures for the window kit's tests of what a bitmap's
// pictures drew: figures of every kind that move from one picture to the
// next.
#pragma once

#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "window_kit/window_kit.h"

namespace Picture_Series {

namespace wk = Window_Kit;

// Picture `k` of a series drawn into the selected bitmap of w x h pixels:
// each draws its figures (of every kind, in and across a drawing area,
// wide lines and markers, turned texts, lines and texts beyond the
// picture's edges) elsewhere, on one of two clear colours; the last is
// cleared only.
inline void Draw(int k, int w, int h) {
  wk::Set_Area(0, 0, 1, 1);
  wk::Set_Units(0, 0, w, h);
  wk::Set_Background(wk::White);
  wk::Clear_Drawing();
  wk::Set_Clipping(false);
  if (k == 2 || k == 6) {
    wk::Set_Background(wk::Colour{200, 220, 255});
    wk::Clear_Drawing();
  }
  if (k == 7) {
    wk::Set_Clipping(true);
    return;
  }
  const double s = 1.0 + 0.45 * k;  // where this picture's figures go
  const double cx = std::fmod(37.0 * s, w - 40.0) + 20.0, cy = std::fmod(23.0 * s, h - 40.0) + 20.0;
  std::vector<double> x, y;
  for (int i = 0; i < 2000; ++i) {
    x.push_back(cx - 60.0 + 0.06 * i);
    y.push_back(cy + 25.0 * std::sin(0.05 * i * s));
  }
  if (k == 5) y[700] = std::nan("");
  wk::Set_Colour(wk::Colour{250, 250, 230});
  wk::Set_Fill(wk::Fill_Style::Solid);
  wk::Draw_Rectangle(cx - 50, cy - 30, cx + 70 - 8 * k, cy + 40);
  wk::Set_Fill(wk::Fill_Style::Outline);
  wk::Set_Colour(wk::Blue);
  wk::Draw_Polyline(std::span<const double>(x), std::span<const double>(y));
  wk::Set_Line_Style(wk::Line_Style::Solid, 1 + k % 4);
  wk::Set_Colour(wk::Red);
  wk::Draw_Line(cx + 10, cy - 70, cx + 90, cy + 5 * k);
  wk::Draw_Line(-30, cy, w / 5.0, h + 40);  // beyond the edges
  wk::Set_Line_Style(wk::Line_Style::Solid, 1);
  wk::Set_Marker(k % 2 ? wk::Marker::Filled_Circle : wk::Marker::Square, 0.02 + 0.02 * (k % 3));
  const double mx[] = {cx, cx + 31}, my[] = {cy + 45, cy - 41};
  wk::Draw_Markers(std::span<const double>(mx), std::span<const double>(my));
  const double ex[] = {3.0}, ey[] = {h - 3.0};  // across the edges
  wk::Draw_Markers(std::span<const double>(ex), std::span<const double>(ey));
  const std::int32_t pc[] = {static_cast<std::int32_t>(cx) - 70, static_cast<std::int32_t>(cx) - 75},
                     pr[] = {static_cast<std::int32_t>(cy), static_cast<std::int32_t>(cy) + 9};
  wk::Draw_Pixel_Markers(pc, pr);
  const std::int32_t ec[] = {w - 1}, er[] = {0};
  wk::Draw_Pixel_Markers(ec, er);
  wk::Set_Colour(wk::Colour{0, 120, 0});
  wk::Set_Text_Font(k % 2 ? wk::Font_Family::Serif : wk::Font_Family::Sans, 0.05 + 0.01 * k, k % 3 == 0, k == 4);
  wk::Set_Text_Angle(k % 3 == 1 ? 90.0 : k % 3 == 2 ? 33.0 : 0.0);
  wk::Set_Text_Alignment(static_cast<wk::Text_Across>(k % 3), static_cast<wk::Text_Upright>(k % 4));
  // (Away from the other figures.)
  wk::Draw_Text(std::fmod(cx + 150.0, w - 60.0) + 30.0, std::fmod(cy + 120.0, h - 60.0) + 30.0,
                "Picture " + std::to_string(k));
  wk::Draw_Text(w - 10.0, 8.0, "edge");  // across the picture's edge
  wk::Set_Text_Angle(0.0);
  // Within a drawing area, in its units.
  wk::Set_Area(0.1, 0.1, 0.6, 0.5);
  wk::Set_Units(0, 0, 10, 10);
  wk::Set_Clipping(true);
  wk::Set_Colour(wk::Colour{150, 0, 150});
  wk::Draw_Circle(2.0 + k, 9.0, 3.0);
  wk::Set_Background(wk::Colour{255, 255, 0});
  if (k == 3) wk::Clear_Area();
  const double bx[] = {-5, 3, 8, 15}, by[] = {1, 12, -4, 6};
  wk::Draw_Polyline(std::span<const double>(bx), std::span<const double>(by));
  wk::Set_Clipping(false);
  wk::Set_Area(0, 0, 1, 1);
  wk::Set_Units(0, 0, w, h);
  const std::vector<std::uint32_t> cells(6 * 4, 0xFF00A0A0u);
  wk::Draw_Pixels(cx - 80, cy - 80, cx - 60, cy - 65, 6, 4, cells);
  wk::Set_Drawing_Mode(wk::Drawing_Mode::Exclusive_Or);
  wk::Draw_Rectangle(cx - 20, cy - 20, cx + 20, cy + 20);
  wk::Set_Drawing_Mode(wk::Drawing_Mode::Normal);
  wk::Set_Clipping(true);
}

}  // namespace Picture_Series
