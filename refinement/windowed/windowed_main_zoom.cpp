// The main window's plot messages: the zoom with a rubber band, the
// restore of the full range, the repaint on expose and the redraw on
// resize.
#include <cmath>

#include "engine/run/front_end_state.h"
#include "window_kit/window_kit.h"
#include "windowed/live_plot.h"
#include "windowed_main_internal.h"

namespace Windowed_Front_End::Internal {

namespace {

namespace wk = Window_Kit;
namespace lp = Windowed_Live_Plot;

// A release closer than this to the press, in fractions of the pane, is a
// click: it ends the zoom and leaves the limits as they were.
constexpr double Least_Zoom_Move = 0.001;

struct Zoom {
  bool active = false;
  int x0 = 0, y0 = 0;  // the press, in pixels of the pane
  int x1 = 0, y1 = 0;  // the corner drawn last
};

Zoom& Zoom_State() {
  static Zoom zoom;
  return zoom;
}

// The rubber band is drawn in the pane's pixels, so that it needs no plot
// frame; drawing it again in exclusive-or mode removes it.
void Band(int x0, int y0, int x1, int y1) {
  const int window = lp::Plot_State().plot_window;
  wk::Select_Drawing(window);
  wk::Set_Area(0.0, 0.0, 1.0, 1.0);
  wk::Set_Units(0.0, wk::Drawing_Height(window), wk::Drawing_Width(window), 0.0);
  wk::Set_Fill(wk::Fill_Style::Outline);
  wk::Draw_Rectangle(x0, y0, x1, y1);
}

void Redraw() {
  lp::Setup_Plot_Frame();
  lp::Draw_Pattern(1);
}

}  // namespace

void Plot_Message(const wk::Message& m) {
  const int window = lp::Plot_State().plot_window;
  if (!wk::Has_Drawing_Pane(window) || !Run_Services::Front_End().loaded) return;
  Zoom& z = Zoom_State();
  switch (m.kind) {
    case wk::Message_Kind::Mouse_Down:
      if (m.window != window) return;
      if (m.value == wk::Left_Button) {
        wk::Set_Drawing_Mode(wk::Drawing_Mode::Exclusive_Or);
        wk::Set_Colour(wk::Red);
        z = {.active = true, .x0 = m.x, .y0 = m.y, .x1 = m.x, .y1 = m.y};
        Band(z.x0, z.y0, z.x1, z.y1);
      } else if (m.value == wk::Right_Button) {
        lp::Compute_Plot_Limits();
        Redraw();
      }
      return;
    case wk::Message_Kind::Mouse_Move:
      if (!z.active) return;
      Band(z.x0, z.y0, z.x1, z.y1);
      z.x1 = m.x;
      z.y1 = m.y;
      Band(z.x0, z.y0, z.x1, z.y1);
      return;
    case wk::Message_Kind::Mouse_Up: {
      if (!z.active || m.value != wk::Left_Button) return;
      Band(z.x0, z.y0, z.x1, z.y1);
      wk::Set_Drawing_Mode(wk::Drawing_Mode::Normal);
      z.active = false;
      const double dx = std::abs(m.x - z.x0) / static_cast<double>(wk::Drawing_Width(window));
      const double dy = std::abs(m.y - z.y0) / static_cast<double>(wk::Drawing_Height(window));
      if (dx <= Least_Zoom_Move && dy <= Least_Zoom_Move) return;
      const lp::Plot_Point a = lp::Plot_Units_At_Pixel(z.x0, z.y0);
      const lp::Plot_Point b = lp::Plot_Units_At_Pixel(m.x, m.y);
      lp::Plot_Limits_Values& l = lp::Plot_State().Plot_Limits;
      l.x_min = static_cast<float>(std::min(a.x, b.x));
      l.x_max = static_cast<float>(std::max(a.x, b.x));
      l.y_min = static_cast<float>(std::min(a.y, b.y));
      l.y_max = static_cast<float>(std::max(a.y, b.y));
      l.y_offset = lp::Offset_Share * (l.y_max - l.y_min);
      Redraw();
      return;
    }
    case wk::Message_Kind::Expose:
      lp::Repaint_Plot();
      return;
    case wk::Message_Kind::Resize:
      Redraw();
      return;
    default:
      return;
  }
}

}  // namespace Windowed_Front_End::Internal
