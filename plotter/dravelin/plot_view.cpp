// The plot of the main window as the file side needs it: the empty
// window, the rebuild after the list changed (which also finds the profile
// read from a profile file) and the redraw of the current view: observed
// points, calculated curve, difference and one row of reflection ticks per
// phase.
#include <algorithm>
#include <cmath>
#include <limits>

#include "preferences.h"
#include "profile_list.h"
#include "root_window.h"
#include "text_math/kit_text.h"

namespace Dravelin {

namespace wk = Window_Kit;

void Plot_Empty_Window() {
  const Plotter_Preferences& p = Preferences();
  wk::Select_Drawing(0);
  wk::Set_Area(0, 0, 1, 1);
  wk::Set_Units(0, 0, 1, 1);
  wk::Set_Background(wk::Colour_Of_Number(p.Start_Background));
  wk::Clear_Drawing();
  wk::Set_Colour(p.Start_Text_Colour);
  wk::Set_Text_Font(wk::Font_Family::Sans, 0.06, true);
  wk::Set_Text_Alignment(wk::Text_Across::Centre, wk::Text_Upright::Centre);
  wk::Draw_Text(0.5, 0.6, "Dravelin-2006");
  wk::Set_Text_Font(wk::Font_Family::Sans, 0.035);
  wk::Draw_Text(0.5, 0.45, "a Powder Diffraction graphic tool");
}

void Focus_Full_Range() {
  Root_State& r = Root();
  const Profile_List& l = List();
  float x0 = std::numeric_limits<float>::max(), x1 = -x0, y0 = x0, y1 = -x0;
  for (int k = 1; k <= l.nperfiles; ++k) {
    if (!l.Profile_Shown[k]) continue;
    const Diffraction_Pattern& p = l.Profiles[k];
    const int n = std::min<int>(p.Npts, static_cast<int>(p.X.size()));
    for (int i = 0; i < n; ++i) {
      x0 = std::min(x0, p.X[i]);
      x1 = std::max(x1, p.X[i]);
      y0 = std::min(y0, p.Y[i]);
      y1 = std::max(y1, p.Y[i]);
      if (i < static_cast<int>(p.Ycalc.size())) {
        y0 = std::min(y0, p.Ycalc[i]);
        y1 = std::max(y1, p.Ycalc[i]);
      }
    }
  }
  if (x0 > x1) {
    x0 = 0;
    x1 = 1;
    y0 = 0;
    y1 = 1;
  }
  if (x1 <= x0) x1 = x0 + 1;
  if (l.Prf_In_Memory) y0 -= 0.35f * (y1 - y0);  // room for the difference and the ticks
  if (y1 <= y0) y1 = y0 + 1;
  r.Data_X_Min = x0;
  r.Data_X_Max = x1;
  r.View_X_Min = x0;
  r.View_X_Max = x1;
  r.View_Y_Min = y0;
  r.View_Y_Max = y1 + 0.05f * (y1 - y0);
}

void Plot_ReMake() {
  Profile_List& l = List();
  if (l.nperfiles == 0) {
    Plot_Empty_Window();
    return;
  }
  Recompute_Prf_Active();
  Focus_Full_Range();
  int shown = 0;
  for (int k = 1; k <= l.nperfiles; ++k) shown += l.Profile_Shown[k];
  if (Root().Plot_Mode != "calculation") {
    if (shown > 1) Menu_State_Multi();
    else Menu_State_Single();
  }
  Plot_Redraw();
}

void Plot_Redraw() {
  const Profile_List& l = List();
  if (l.nperfiles == 0) {
    Plot_Empty_Window();
    return;
  }
  const Plotter_Preferences& pr = Preferences();
  const Root_State& r = Root();
  wk::Select_Drawing(0);
  wk::Set_Area(0, 0, 1, 1);
  wk::Set_Background(wk::Colour_Of_Number(pr.Graph2D_Foreground));
  wk::Clear_Drawing();
  wk::Set_Area(0.1, 0.12, 0.97, 0.92);
  wk::Set_Units(r.View_X_Min, r.View_Y_Min, r.View_X_Max, r.View_Y_Max);
  wk::Set_Colour(pr.Graph2D_Background);
  wk::Set_Fill(wk::Fill_Style::Solid);
  wk::Draw_Rectangle(r.View_X_Min, r.View_Y_Min, r.View_X_Max, r.View_Y_Max);
  wk::Set_Fill(wk::Fill_Style::Outline);
  int shown = 0;
  for (int k = 1; k <= l.nperfiles; ++k) shown += l.Profile_Shown[k];
  const Diffraction_Pattern* first = nullptr;
  for (int k = 1; k <= l.nperfiles; ++k)
    if (l.Profile_Shown[k] && !first) first = &l.Profiles[k];
  wk::Set_Colour(pr.Title_Colour);
  wk::Set_Line_Style(wk::Line_Style::Solid, 1);
  wk::Set_Text_Font(wk::Font_Family::Sans, 0.035);
  wk::Draw_Axes({.x_label = first ? first->Scat_Var : "",
                 .y_label = "Intensity",
                 .title = shown > 1 ? pr.Title_Multi
                                    : (first ? std::string(ORBX_Kit::Trim(first->Title)) : "")});
  const float span = r.View_Y_Max - r.View_Y_Min;
  for (int k = 1; k <= l.nperfiles; ++k) {
    if (!l.Profile_Shown[k]) continue;
    const Diffraction_Pattern& p = l.Profiles[k];
    const Profile_Companion& c = l.Companions[k];
    const std::size_t n = std::min<std::size_t>(std::max(p.Npts, 0), p.X.size());
    const std::span<const float> x(p.X.data(), n), y(p.Y.data(), std::min(n, p.Y.size()));
    const Profile_Style& st = pr.Profile_Styles[(k - 1) % 12];
    const bool prf = c.File_Kind == "PRF" || c.File_Kind == "MONO";
    if (prf) {
      wk::Set_Colour(st.Marker_Colour);
      wk::Set_Marker(wk::Marker::Plus, 0.008);
      wk::Draw_Markers(x, y);
      const std::size_t nc = std::min(n, p.Ycalc.size());
      wk::Set_Colour(pr.Ycalc_Colour);
      wk::Set_Line_Style(wk::Line_Style::Solid, std::max(pr.Ycalc_Pitch, 1));
      wk::Draw_Polyline(x.first(nc), std::span<const float>(p.Ycalc.data(), nc));
      // The difference below the pattern, the tick rows below it.
      const float base = r.View_Y_Min + 0.2f * span;
      std::vector<float> d(nc);
      for (std::size_t i = 0; i < nc; ++i) d[i] = base + p.Y[i] - p.Ycalc[i];
      wk::Set_Colour(pr.Ydif_Colour);
      wk::Set_Line_Style(wk::Line_Style::Solid, std::max(pr.Ydif_Pitch, 1));
      wk::Draw_Polyline(x.first(nc), std::span<const float>(d));
      wk::Set_Colour(pr.Refl_Colour);
      wk::Set_Line_Style(wk::Line_Style::Solid, std::max(pr.Refl_Pitch, 1));
      const float row = 0.025f * span;
      for (int j = 0; j < c.N_Refl && j < static_cast<int>(c.Refl_Pos.size()); ++j) {
        const float y0 = r.View_Y_Min + 0.1f * span - (c.Refl_Phase[j] - 1) * row * 1.5f;
        wk::Draw_Line(c.Refl_Pos[j], y0, c.Refl_Pos[j], y0 + row);
      }
    } else {
      wk::Set_Colour(st.Line_Colour);
      wk::Set_Line_Style(wk::Line_Style::Solid, std::max(st.Line_Pitch, 1));
      wk::Draw_Polyline(x, y);
    }
  }
}

}  // namespace Dravelin
