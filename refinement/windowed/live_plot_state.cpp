// The live plot's state, its hook in the cycles and the pane it draws in.
#include <algorithm>
#include <cstdlib>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/global_search/global_search.h"
#include "engine/run/front_end_state.h"
#include "engine/run/run_messages.h"
#include "live_plot_internal.h"
#include "window_kit/window_kit.h"

namespace Windowed_Live_Plot {

// Keeps the plot's single state record, built at the first call, and ties the engine's cycles to
// the pane through it. The engine's hook passes its number on to Plot_Progress, which renews
// limits and frame when they are due and then draws; the bitmap left in the state serves
// Repaint_Plot. Plot_Data gives the limits and the drawing the same view of the engine's arrays.
Live_Plot_State& Plot_State() {
  static Live_Plot_State state;
  return state;
}

void Set_Plot_Window(int window) { Plot_State().plot_window = window; }

int Plot_Pattern() {
  const int p = Data_Model::Global().Plot_Pattern;
  const auto& txv = Data_Model::Arrays().TXV;
  // A number beyond the columns of TXV, or any number before TXV is allocated, falls back to 1, so
  // callers need no range check of their own.
  return txv.Allocated() && p >= 1 && p <= txv.Columns() ? p : 1;
}

void Plot_Progress(int n) {
  Live_Plot_State& s = Plot_State();
  bool& reset = Run_Services::Front_End().plot_reset;
  if (!s.plot_ready) {
    Compute_Plot_Limits();
    Setup_Plot_Frame();
    s.plot_ready = true;
  } else if (reset) {
    // New limits replace a zoom left in Plot_Limits; between resets the cycles draw in the zoomed
    // limits.
    Compute_Plot_Limits();
    Setup_Plot_Frame();
    reset = false;
  }
  // With n below 1 the frame may be set up, but progress_number and the last picture's bitmap stay
  // as they were.
  if (n < 1) return;
  s.progress_number = n;
  Draw_Pattern();
}

void Repaint_Plot() {
  const Live_Plot_State& s = Plot_State();
  if (Window_Kit::Bitmap_Exists(s.plot_bitmap))
    Window_Kit::Put_Bitmap(s.plot_bitmap, s.plot_window);
}

Plot_Point Plot_Units_At_Pixel(int x, int y) {
  const Live_Plot_State& s = Plot_State();
  const int width = std::max(1, Window_Kit::Drawing_Width(s.plot_window));
  const int height = std::max(1, Window_Kit::Drawing_Height(s.plot_window));
  const Internal::Frame_Units u = Internal::Units_Of(s.frame);
  const double span = Internal::Frame_To - Internal::Frame_From;
  const double fx = (static_cast<double>(x) / width - Internal::Frame_From) / span;
  // Pixel rows count downwards and plot units upwards, hence the 1.0 minus. In a pane 200 high, y
  // = 30 gives (1 - 0.15 - 0.15) / 0.7 = 1, the top of the frame. Pixels outside the frame are not
  // clamped and give values beyond its limits.
  const double fy = (1.0 - static_cast<double>(y) / height - Internal::Frame_From) / span;
  return {u.left + fx * (u.right - u.left), u.bottom + fy * (u.top - u.bottom)};
}

namespace Internal {

Pattern_Data Plot_Data() {
  Pattern_Data d;
  d.pattern = Plot_Pattern();
  const Data_Model::Pattern_Record& p = Data_Model::Pattern(d.pattern);
  d.integrated =
      Data_Model::Global().ICRYG > Data_Model::Run_Kind::Pattern_Refinement || p.Int_Flag;
  const Data_Model::Dynamic_Arrays& a = Data_Model::Arrays();
  if (!a.TXV.Allocated() || !a.Y.Allocated() || !a.YC.Allocated() || d.pattern > a.TXV.Columns() ||
      d.pattern > a.Y.Columns() || d.pattern > a.YC.Columns())
    return d;
  // The shortest of the three columns bounds npts, so that first(n) stays inside each of them even
  // when the point count is larger.
  const long long room = std::min({a.TXV.Column_Size(), a.Y.Column_Size(), a.YC.Column_Size()});
  // An annealing plots the pairs of its last plotted cost.
  const bool annealing = std::abs(Data_Model::Global().ICRYG) == Data_Model::Run_Kind::Simulated_Annealing;
  d.npts = static_cast<int>(
      std::clamp<long long>(annealing ? Global_Search::Plot_Point_Count() : p.NPTS, 0, room));
  const auto n = static_cast<std::size_t>(d.npts);
  d.x = a.TXV.Column(d.pattern).first(n);
  d.y = a.Y.Column(d.pattern).first(n);
  d.yc = a.YC.Column(d.pattern).first(n);
  return d;
}

}  // namespace Internal

}  // namespace Windowed_Live_Plot

// The windowed build's definition of the engine's plot hook.
namespace Run_Services {

void Plot_Progress(int n) { Windowed_Live_Plot::Plot_Progress(n); }

}  // namespace Run_Services
