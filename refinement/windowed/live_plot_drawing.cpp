// The drawing of the plot: frame, curves, reflection marks, excluded
// regions, axes and caption, made in an off-screen bitmap and copied to the
// pane in one step.
#include <algorithm>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/profiles/profiles.h"
#include "engine/run/front_end_state.h"
#include "live_plot_internal.h"
#include "text_math/format_io.h"
#include "window_kit/window_kit.h"

namespace Windowed_Live_Plot {

namespace wk = Window_Kit;

namespace {

constexpr wk::Colour Mark_Green{0, 128, 0};
constexpr double Marker_Size = 0.01;  // of the pane's height
// Axis numbers and labels: 0.04 of the frame's height.
constexpr double Axis_Text_Size = 0.04 * (Internal::Frame_To - Internal::Frame_From);
constexpr int Sa_Run_Kind = 3;  // Cry 3: simulated annealing
constexpr float Temperature_Shown = 1.0e-6f;

struct Axis_Labels {
  const char* x;
  const char* y;
};

Axis_Labels Labels_Of(const Internal::Pattern_Data& d, int ipr, int unit) {
  if (d.integrated && ipr >= 0) return {"sin(Theta)/Lambda", "Intensity (arb. units)"};
  switch (unit) {
    case 0:
      return {"2Theta", "Intensity (arb. units)"};
    case 1:
      return {"TOF (usec)", "Intensity (arb. units)"};
    case 2:
      return {"Energy (KeV)", " "};
    default:
      return {"", ""};
  }
}

// The marks of every reflection inside the x range: one row per phase, h
// high, the row of phase r from y_min - r h down by 2 h.  The phase is the
// reflection's own: the packed code folds phases 9 to 16 onto 1 to 8 (with
// the code negated), and its quotient by 2^27 alone would draw those marks
// over the first eight rows or above the pattern.
void Draw_Reflection_Marks(int pattern, const Plot_Limits_Values& l) {
  const Data_Model::Dynamic_Arrays& a = Data_Model::Arrays();
  if (!a.IREFS.Allocated() || !a.REFS.Allocated() || pattern > a.IREFS.Columns() ||
      pattern > a.REFS.Columns())
    return;
  const long long room = std::min(a.IREFS.Column_Size(), a.REFS.Extent(1));
  const long long count =
      std::clamp<long long>(Profiles::Pattern_Reflection_Count(pattern), 0, room);
  const float h = l.y_offset / static_cast<float>(std::max(4, Data_Model::Global().NPHASE + 1));
  wk::Set_Colour(Mark_Green);
  for (long long j = 1; j <= count; ++j) {
    const float x = a.REFS(j, 2, pattern);
    if (!(l.x_min < x && x < l.x_max)) continue;
    const int r = Profiles::Decode_Reflection(a.IREFS(j, pattern)).phase;
    const float top = l.y_min - static_cast<float>(r) * h;
    wk::Draw_Line(x, top, x, top - 2.0f * h);
  }
}

void Draw_Excluded_Regions(const Data_Model::Pattern_Record& p, const Plot_Limits_Values& l) {
  wk::Set_Colour(wk::White);
  wk::Set_Fill(wk::Fill_Style::Solid);
  const int regions = std::clamp(p.NEXCRG, 0, Data_Model::IEXCL);
  for (int k = 1; k <= regions; ++k) {
    const float lo = p.Excl_Low[k], hi = p.Excl_High[k];
    if (!(lo < l.x_max && hi > l.x_min)) continue;
    wk::Draw_Rectangle(std::max(l.x_min, lo), l.y_min - 3.0f * l.y_offset, std::min(l.x_max, hi),
                       l.y_max + l.y_offset);
  }
  wk::Set_Fill(wk::Fill_Style::Outline);
}

}  // namespace

namespace Internal {

Frame_Units Units_Of(const Plot_Limits_Values& l) {
  Frame_Units u{l.x_min, l.y_min - 3.0 * l.y_offset, l.x_max, l.y_max + l.y_offset};
  // A zoom may be a line (moved in x only): widen it round its value.
  if (!(u.right > u.left)) u = {u.left - 0.5, u.bottom, u.left + 0.5, u.top};
  if (!(u.top > u.bottom)) u = {u.left, u.bottom - 0.5, u.right, u.bottom + 0.5};
  return u;
}

void Apply_Frame() {
  const Frame_Units u = Units_Of(Plot_State().frame);
  wk::Set_Area(Frame_From, Frame_From, Frame_To, Frame_To);
  wk::Set_Units(u.left, u.bottom, u.right, u.top);
}

std::string Caption_Text(int pattern, int number) {
  const Data_Model::Global_Control& g = Data_Model::Global();
  const Data_Model::Pattern_Record& p = Data_Model::Pattern(pattern);
  const Run_Services::Front_End_State& f = Run_Services::Front_End();
  const std::string file = std::string(ORBX_Kit::Trim_Right(f.data_name[pattern])) +
                           std::string(ORBX_Kit::Trim_Right(f.data_ext[pattern]));
  // The cycle the run is at, or ended at (the engine's current cycle
  // becomes the last one allowed when the cycles converge).
  const int cycle = g.Last_Cycle > 0 ? g.Last_Cycle : g.Current_Cycle;
  std::string caption;
  if (g.ICRYG == Sa_Run_Kind)
    caption =
        Format_IO::Write("(a,i10,a,a)", "Function evaluations: ", number, "           ", file);
  else if (p.TSAMP > Temperature_Shown)
    caption = Format_IO::Write("(a,f8.2,a,i3,a,g10.3,a)", "Temperature: ", p.TSAMP,
                               "    Cycle:", cycle, "     Chi2:", p.Statistics.Chi2, file);
  else
    caption = Format_IO::Write("(a,i3,a,g10.3,a)", "Cycle:", cycle, "     Chi2:", p.Statistics.Chi2,
                               file);
  return std::string(Data_Model::Cut_Field(caption, Caption_Width));
}

}  // namespace Internal

void Setup_Plot_Frame() {
  Live_Plot_State& s = Plot_State();
  s.frame = s.Plot_Limits;
  // Without a pane the kit keeps its last target, which may be another
  // window's picture.
  if (!wk::Has_Drawing_Pane(s.plot_window)) return;
  wk::Select_Drawing(s.plot_window);
  wk::Set_Area(0.0, 0.0, 1.0, 1.0);
  wk::Set_Units(0.0, 0.0, 1.0, 1.0);
  wk::Set_Background(wk::White);
  wk::Clear_Drawing();
  Internal::Apply_Frame();
}

void Draw_Pattern(std::optional<int> full) {
  Live_Plot_State& s = Plot_State();
  const Internal::Pattern_Data d = Internal::Plot_Data();
  const Data_Model::Global_Control& g = Data_Model::Global();
  const Data_Model::Pattern_Record& p = Data_Model::Pattern(d.pattern);
  const Plot_Limits_Values& l = s.Plot_Limits;
  s.plot_caption = Internal::Caption_Text(d.pattern, s.progress_number);
  if (!wk::Has_Drawing_Pane(s.plot_window)) return;

  wk::Select_Drawing(s.plot_window);
  if (wk::Bitmap_Exists(s.plot_bitmap)) wk::Destroy_Bitmap(s.plot_bitmap);
  s.plot_bitmap = wk::Create_Bitmap(std::max(1, wk::Drawing_Width(s.plot_window)),
                                    std::max(1, wk::Drawing_Height(s.plot_window)));
  wk::Select_Bitmap(s.plot_bitmap);
  wk::Set_Drawing_Mode(wk::Drawing_Mode::Normal);
  wk::Set_Line_Style(wk::Line_Style::Solid);
  wk::Set_Fill(wk::Fill_Style::Outline);
  wk::Set_Background(wk::White);
  wk::Clear_Drawing();
  // The picture is drawn in the limits it shows, whether or not a frame
  // was set up for them.
  s.frame = l;
  Internal::Apply_Frame();
  wk::Set_Clipping(true);

  wk::Set_Colour(wk::Red);
  wk::Set_Marker(wk::Marker::Plus, Marker_Size);
  wk::Draw_Markers(d.x, d.y);

  const auto n = static_cast<std::size_t>(d.npts);
  const float band = l.y_min - 2.0f * l.y_offset;
  std::vector<float> calc(n), diff(n);
  if (d.integrated && p.IOT >= Data_Model::Point_Output::None) {
    for (std::size_t i = 0; i < n; ++i) diff[i] = d.y[i] + band - d.yc[i];
    wk::Set_Colour(wk::Black);
    wk::Draw_Markers(d.x, d.yc);
    wk::Set_Colour(wk::Blue);
    wk::Draw_Markers(d.x, std::span<const float>(diff));
    wk::Draw_Line(l.x_min, band, l.x_max, band);
  } else {
    const auto& bk = Data_Model::Arrays().BK;
    const bool with_background = !full && g.ICRYG == Data_Model::Run_Kind::Pattern_Refinement &&
                                 bk.Allocated() && d.pattern <= bk.Columns() &&
                                 bk.Column_Size() >= d.npts;
    for (std::size_t i = 0; i < n; ++i) {
      const float b =
          with_background ? Profiles::Background_At_Point(static_cast<int>(i) + 1, d.pattern) : 0;
      calc[i] = d.yc[i] + b;
      diff[i] = d.y[i] + band - d.yc[i] - b;
    }
    wk::Set_Colour(wk::Black);
    wk::Draw_Polyline(d.x, std::span<const float>(calc));
    wk::Set_Colour(wk::Blue);
    wk::Draw_Polyline(d.x, std::span<const float>(diff));
    if (p.IOT >= Data_Model::Point_Output::None ||
        g.ICRYG == Data_Model::Run_Kind::Pattern_Refinement) {
      Draw_Reflection_Marks(d.pattern, l);
      Draw_Excluded_Regions(p, l);
    }
  }

  wk::Set_Colour(wk::Black);
  wk::Set_Text_Font(wk::Font_Family::Sans, Axis_Text_Size);
  const Axis_Labels labels = Labels_Of(d, p.IOT, p.IXUNIT);
  wk::Draw_Axes({.x_label = labels.x, .y_label = labels.y, .title = s.plot_caption});

  wk::Select_Drawing(s.plot_window);
  wk::Put_Bitmap(s.plot_bitmap, s.plot_window, 0, 0);
}

}  // namespace Windowed_Live_Plot
