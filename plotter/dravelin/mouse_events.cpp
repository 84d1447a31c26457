// The default mouse handler of the main plot and the choice of handler.
#include "mouse_events.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "configuration.h"
#include "fit_selection.h"
#include "preferences.h"
#include "profile_list.h"
#include "root_window.h"
#include "series_views.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_numerics.h"

namespace Dravelin {

namespace wk = Window_Kit;

// Turns mouse messages over the main plot into zooms, resets, read-outs and reflection searches.
// Plot_Mouse_Message picks a handler from the plot mode and move mode; Mouse_Event_Handler
// converts the pixel to graphics units, then to data, and acts on the message kind. A press opens
// a rubber band, moves redraw it, and the release decides between zoom and click. Moves without a
// band run the searches, whose stored hits a later click can copy to the ClipBoard dialog. What
// must last between messages lives in the one Mouse_State held here.
Mouse_State& Mouse() {
  static Mouse_State m;
  return m;
}

// Scales the pixel by the pane's size and turns y over, as pixels count down and graphics units
// count up. In a pane of 600 by 400, pixel (300, 100) gives (600, 600). The size is held to at
// least 1 so that an empty pane causes no division by zero.
Graphics_Point Pixel_To_Graphics(int px, int py, int window) {
  const int w = std::max(wk::Drawing_Width(window), 1), h = std::max(wk::Drawing_Height(window), 1);
  return {1200.0 * px / w, 800.0 * (1.0 - static_cast<double>(py) / h)};
}

// Straight-line map in which the frame's left edge 180 gives x_min and its right edge 1020 gives
// x_max; 600 lies halfway, since 420 / 840 = 0.5. Nothing is clamped, so a point outside the frame
// gives a value beyond the limits.
double Graphics_To_Data_X(double gx, float x_min, float x_max) {
  return x_min + (gx - 180.0) / 840.0 * (static_cast<double>(x_max) - x_min);
}
double Graphics_To_Data_Y(double gy, float y_min, float y_max) {
  return y_min + (gy - 120.0) / 560.0 * (static_cast<double>(y_max) - y_min);
}
// Uses the drawn limits, not the view limits: the view may already hold new values while the
// picture under the cursor still shows the old ones.
double Graphics_To_Data_X(double gx) {
  return Graphics_To_Data_X(gx, Root().Drawn_X_Min, Root().Drawn_X_Max);
}
double Graphics_To_Data_Y(double gy) {
  return Graphics_To_Data_Y(gy, Root().Drawn_Y_Min, Root().Drawn_Y_Max);
}
double Data_To_Graphics_X(double x) {
  const Root_State& r = Root();
  return 180.0 + 840.0 * (x - r.Drawn_X_Min) / (static_cast<double>(r.Drawn_X_Max) - r.Drawn_X_Min);
}
double Data_To_Graphics_Y(double y) {
  const Root_State& r = Root();
  return 120.0 + 560.0 * (y - r.Drawn_Y_Min) / (static_cast<double>(r.Drawn_Y_Max) - r.Drawn_Y_Min);
}

void Select_Graphics_Units() {
  wk::Select_Drawing(0);
  wk::Set_Area(0, 0, 1, 1);
  wk::Set_Units(0, 0, 1200, 800);
}

bool Cursor_Readout(double x, double y) {
  const Root_State& r = Root();
  // Written as a negated test so that a NaN coordinate, for which these comparisons are false,
  // also blanks the read-out.
  if (!(x >= r.Drawn_X_Min && x <= r.Drawn_X_Max && y >= r.Drawn_Y_Min && y <= r.Drawn_Y_Max)) {
    wk::Set_Status_Text(3, " ");
    wk::Set_Status_Text(4, " ");
    return false;
  }
  Mouse_State& s = Mouse();
  s.Readout_X = Format_IO::Write("(f12.4)", static_cast<float>(x));
  s.Readout_Y = Format_IO::Write("(f12.1)", static_cast<float>(y));
  wk::Set_Status_Text(3, " X= " + std::string(ORBX_Kit::Trim(s.Readout_X)));
  wk::Set_Status_Text(4, " Y= " + std::string(ORBX_Kit::Trim(s.Readout_Y)));
  return true;
}

namespace {

void Graphics_Units() { Select_Graphics_Units(); }

void Data_Units() {
  const Root_State& r = Root();
  wk::Select_Drawing(0);
  // The area is the frame as fractions of the pane: 180 / 1200 and 120 / 800 are 0.15, 1020 / 1200
  // and 680 / 800 are 0.85. These fractions and the constants in the conversions must change
  // together, or marks and cursor positions would no longer agree.
  wk::Set_Area(0.15, 0.15, 0.85, 0.85);
  wk::Set_Units(r.Drawn_X_Min, r.Drawn_Y_Min, r.Drawn_X_Max, r.Drawn_Y_Max);
}

// The band: an outline from the anchor to the corner.
void Band_Rectangle() {
  const Mouse_State& s = Mouse();
  wk::Draw_Rectangle(s.Band_Anchor_Gx, s.Band_Anchor_Gy, s.Band_Corner_Gx, s.Band_Corner_Gy);
}

// The found hits under their own bookkeeping (shown flag, previous list
// and count), as both live searches share it.
void Bookkeep(const Found_List& found, int count, bool& shown, Found_List& previous,
              int& previous_count, bool& changed, bool& erase) {
  changed = erase = false;
  if (!shown) {
    if (count > 0) {
      changed = true;
      shown = true;
      previous = found;
      previous_count = count;
    }
    return;
  }
  if (count == 0) {
    erase = true;
    shown = false;
    previous.fill(0);
    previous_count = 0;
    return;
  }
  // Compares place by place. A longer list is noticed too, because the callers' lists hold 0 after
  // the last hit and a hit is at least 1: {4, 5, 6} against {4, 5, 0} differs in the third place.
  for (int i = 0; i < count; ++i)
    if (found[i] != previous[i]) changed = true;
  previous = found;
  previous_count = count;
}

// The found reflections' ticks drawn again thicker, and a box of their
// labels beside the cursor.
void Draw_Marks(const std::vector<float>& positions, float bottom, float top) {
  Data_Units();
  wk::Set_Colour(RGB(255, 0, 0));
  wk::Set_Line_Style(wk::Line_Style::Solid, 2);
  for (float p : positions) wk::Draw_Line(p, bottom, p, top);
  wk::Set_Line_Style(wk::Line_Style::Solid, 1);
}

void Draw_Label_Box(float x, float y, const std::vector<std::string>& labels, int width) {
  Graphics_Units();
  const double gx = Data_To_Graphics_X(x), gy = Data_To_Graphics_Y(y);
  const double line = 16.0, w = 9.0 * width + 10.0, h = line * static_cast<double>(labels.size()) + 8.0;
  // Puts the box right of the cursor, or left of it when it would pass the pane's edge at 1200. A
  // width of 30 gives w = 280, so the box changes sides once gx is above 910. Its top stops at
  // 800, so near the upper edge it slides down.
  const double left = gx + w + 10.0 > 1200.0 ? gx - w - 10.0 : gx + 10.0;
  const double top = std::min(gy + 10.0 + h, 800.0);
  wk::Set_Colour(RGB(255, 255, 225));
  wk::Set_Fill(wk::Fill_Style::Solid);
  wk::Draw_Rectangle(left, top - h, left + w, top);
  wk::Set_Fill(wk::Fill_Style::Outline);
  wk::Set_Colour(RGB(0, 0, 0));
  wk::Draw_Rectangle(left, top - h, left + w, top);
  wk::Set_Text_Font(wk::Font_Family::Mono, 0.018);
  wk::Set_Text_Alignment(wk::Text_Across::Left, wk::Text_Upright::Top);
  for (std::size_t i = 0; i < labels.size(); ++i)
    wk::Draw_Text(left + 5.0, top - 4.0 - line * static_cast<double>(i), labels[i]);
}

void Live_Search_Prf(float x, float y) {
  if (!Preferences().Live_Mode || !List().Prf_In_Memory || !Root().Show_Reflections) return;
  bool changed = false, erase = false;
  int count = 0;
  Found_List found{};
  Search_PRF_Refl(x, y, changed, erase, count, found);
  if (erase) Plot_Refresh();
  if (changed && count > 0) {
    const Profile_List& l = List();
    const Profile_Companion& c = l.Companions[l.ProfilePRFactive];
    const Root_State& r = Root();
    std::vector<std::string> labels;
    std::vector<float> positions;
    for (int i = 0; i < count; ++i) {
      const int j = found[i] - 1;
      labels.push_back(ORBX_Kit::Cut_Text(c.Refl_Label[j], 30));
      positions.push_back(c.Refl_Pos[j]);
    }
    Plot_Refresh();
    Draw_Marks(positions, r.Diff_Zero + r.Tick_Bottom[std::max(r.N_Phases, 1) - 1],
               r.Diff_Zero + r.Tick_Top[0]);
    Draw_Label_Box(x, y, labels, 30);
  }
}

void Live_Search_Hkl(float x, float y) {
  const HKL_Gen_List& g = Generated_Reflections();
  if (!g.Active || g.N_Refl < 1) return;
  bool changed = false, erase = false;
  int count = 0;
  Found_List found{};
  Search_HKLGen_Refl(x, y, changed, erase, count, found);
  if (erase) Plot_Refresh();
  if (changed && count > 0) {
    std::vector<std::string> labels;
    std::vector<float> positions;
    for (int i = 0; i < count; ++i) {
      const int j = found[i] - 1;
      positions.push_back(g.Position[j]);
      // The mark's " h k l" (its position when it has none).
      labels.push_back(static_cast<std::size_t>(j) < g.Label.size()
                           ? std::string(ORBX_Kit::Trim_Right(g.Label[static_cast<std::size_t>(j)]))
                           : Format_IO::Write("(f12.4)", g.Position[j]));
    }
    Plot_Refresh();
    Draw_Marks(positions, Root().View_Y_Min, Root().View_Y_Max);
    Draw_Label_Box(x, y, labels, 12);
  }
}

void Click_Actions(float x1, float y1) {
  Root_State& r = Root();
  Mouse_State& s = Mouse();
  const Profile_List& l = List();
  if (r.Plot_Mode == "single" || r.Plot_Mode == "multi") {
    if (Preferences().Live_Mode) {
      // Copies the hits that the last live search stored and does not search again at the click;
      // with no hits stored the call returns without opening the dialog.
      if (l.Prf_In_Memory && r.Show_Reflections) Show_Reflections_Clipboard(s.Prf_Count, s.Prf_Previous);
      else plot_graph2d(l.nperfiles, r.View_X_Min, r.View_X_Max, r.View_Y_Min, r.View_Y_Max);
    } else if (r.Plot_Bitmap != 0 && wk::Bitmap_Exists(r.Plot_Bitmap)) {
      wk::Select_Drawing(0);
      wk::Put_Bitmap(r.Plot_Bitmap, 0, 0, 0);
    }
    if (r.Plot_Mode == "multi") {
      const int k = Find_Pointed_Pattern(x1, y1);
      s.Pointed_Text = Format_IO::Write("(a,i4)", "Pointed Pattern ", k);
      wk::Set_Status_Text(2, s.Pointed_Text);
    }
  } else if (r.Plot_Mode == "calculation" && s.Cursor_Inside) {
    Calculation_Click(x1, y1);
  }
}

}  // namespace

void Mouse_Event_Handler(const wk::Message& m) {
  Root_State& r = Root();
  Mouse_State& s = Mouse();
  const Profile_List& l = List();
  const Graphics_Point g = Pixel_To_Graphics(m.x, m.y);
  const float x = static_cast<float>(Graphics_To_Data_X(g.gx)), y = static_cast<float>(Graphics_To_Data_Y(g.gy));
  switch (m.kind) {
    case wk::Message_Kind::Mouse_Move: {
      s.Cursor_Inside = Cursor_Readout(x, y);
      // Drawing a shape twice in exclusive-or mode restores the picture beneath, so the first
      // Band_Rectangle removes the old outline and the second draws the new one. The return skips
      // the live searches, whose refresh would spoil that pairing.
      if (s.Band_Active == 1) {
        Graphics_Units();
        wk::Set_Drawing_Mode(wk::Drawing_Mode::Exclusive_Or);
        wk::Set_Fill(wk::Fill_Style::Outline);
        wk::Set_Colour(RGB(255, 255, 0));
        Band_Rectangle();
        s.Band_Corner_Gx = g.gx;
        s.Band_Corner_Gy = g.gy;
        Band_Rectangle();
        return;
      }
      Live_Search_Prf(x, y);
      Live_Search_Hkl(x, y);
      return;
    }
    case wk::Message_Kind::Mouse_Down:
      if (m.value == wk::Left_Button) {
        wk::Set_Message_Enabled(wk::Message_Kind::Mouse_Up, true);
        s.Band_Active = 1;
        // Anchor and corner start equal, so the first move erases exactly the point-sized outline
        // drawn here.
        s.Band_Anchor_Gx = s.Band_Corner_Gx = g.gx;
        s.Band_Anchor_Gy = s.Band_Corner_Gy = g.gy;
        Graphics_Units();
        wk::Set_Colour(RGB(255, 255, 0));
        wk::Set_Drawing_Mode(wk::Drawing_Mode::Exclusive_Or);
        wk::Set_Fill(wk::Fill_Style::Outline);
        Band_Rectangle();
      } else if (m.value == wk::Right_Button) {
        if (r.Plot_Mode == "calculation") {
          // Full data range with 5% of its height added above and below: data from 0 to 1000 gives
          // a view from -50 to 1050.
          const float dy = r.Data_Y_Max - r.Data_Y_Min;
          r.View_X_Min = r.Data_X_Min;
          r.View_X_Max = r.Data_X_Max;
          r.View_Y_Min = r.Data_Y_Min - 0.05f * dy;
          r.View_Y_Max = r.Data_Y_Max + 0.05f * dy;
          Plot_Redraw();
        } else {
          Plot_ReMake();
        }
      }
      return;
    case wk::Message_Kind::Mouse_Up: {
      if (m.value != wk::Left_Button || s.Band_Active != 1) return;
      s.Band_Active = 0;
      wk::Set_Message_Enabled(wk::Message_Kind::Mouse_Up, false);
      Graphics_Units();
      wk::Set_Colour(RGB(255, 255, 0));
      wk::Set_Fill(wk::Fill_Style::Outline);
      // Still in exclusive-or mode from the press, so this erases the last outline. It must come
      // before the change to normal mode, in which the final outline is drawn to stay until the
      // next redraw.
      Band_Rectangle();
      wk::Set_Drawing_Mode(wk::Drawing_Mode::Normal);
      s.Band_Corner_Gx = g.gx;
      s.Band_Corner_Gy = g.gy;
      Band_Rectangle();
      const float x1 = static_cast<float>(Graphics_To_Data_X(s.Band_Anchor_Gx));
      const float y1 = static_cast<float>(Graphics_To_Data_Y(s.Band_Anchor_Gy));
      const float x2 = x, y2 = y;
      // Widths up to 0.002 in x count as a click, whatever the height: 20.000 to 20.001 is a
      // click, 20.000 to 20.010 a zoom. Min and max let the band be pulled in either direction.
      if (std::abs(x1 - x2) > 0.002f) {
        r.View_X_Min = std::min(x1, x2);
        r.View_X_Max = std::max(x1, x2);
        r.View_Y_Min = std::min(y1, y2);
        r.View_Y_Max = std::max(y1, y2);
        plot_graph2d(l.nperfiles, r.View_X_Min, r.View_X_Max, r.View_Y_Min, r.View_Y_Max);
        if (r.Plot_Mode == "calculation") Plot_Redraw();
      } else {
        // The view returns to what is drawn before the click is handled, because the click may
        // plot again from the view limits.
        r.View_X_Min = r.Drawn_X_Min;
        r.View_X_Max = r.Drawn_X_Max;
        r.View_Y_Min = r.Drawn_Y_Min;
        r.View_Y_Max = r.Drawn_Y_Max;
        Click_Actions(x1, y1);
      }
      return;
    }
    default: return;
  }
}

// Move_Mode matters just for the single and multi plots; a calculation plot goes to the default
// handler whatever its value. A plot mode without a branch here leaves the message unanswered.
void Plot_Mouse_Message(const wk::Message& m) {
  const Root_State& r = Root();
  const std::string& mode = r.Plot_Mode;
  if (mode == "single" || mode == "multi") {
    switch (r.Move_Mode) {
      case 0: return Mouse_Event_Handler(m);
      case 1: return MouseMovement_DragPlot(m);
      case 2: return MouseMovement_SelExclReg(m);
      case 3: return MouseMovement_OffsetAlign(m);
      case 4: return MouseMovement_ScaleY(m);
      case 5: return MouseMovement_ScaleX(m);
      default:
        std::fprintf(stderr, "Fault: /drvlo_win_root/Ihand_WinRoot/17 Unknown MoveMode \n");
        std::exit(1);
    }
  }
  if (mode == "calculation") Mouse_Event_Handler(m);
  if (mode == "graph2dcontour") MouseMovement_graph2dcontour(m);
  if (mode == "graph3d" || mode == "graph3dsurf") MouseMovement_Rotate3D(m);
}

void Search_PRF_Refl(float x, float y, bool& changed, bool& erase, int& count, Found_List& list) {
  const Root_State& r = Root();
  const Profile_List& l = List();
  Mouse_State& s = Mouse();
  list.fill(0);
  count = 0;
  const int k = l.ProfilePRFactive;
  if (k < 1 || k > l.nperfiles) {
    std::fprintf(stderr, "Fault: drvlo_mousebehavior/Search_PRF_Refl/011 %s\n",
                 k < 1 ? "ProfilePRFactive=0" : "ProfilePRFactive>nperfiles");
    changed = erase = false;
    return;
  }
  const Profile_Companion& c = l.Companions[k];
  // Catch distance of 2% of the view width to either side: a view from 10 to 110 gives t = 2, so a
  // reflection at 50 is found for x between 48 and 52, both ends excluded. It shrinks as the user
  // zooms in.
  const float t = 0.02f * (r.View_X_Max - r.View_X_Min);
  const int np = std::clamp(r.N_Phases, 1, 16);
  const int nr = std::min<int>(c.N_Refl, static_cast<int>(c.Refl_Pos.size()));
  // The band reaches from the bottom of the last phase's ticks to the top of the first phase's,
  // both shifted by Diff_Zero.
  const bool in_band = y >= r.Diff_Zero + r.Tick_Bottom[np - 1] && y <= r.Diff_Zero + r.Tick_Top[0];
  if (nr > 0 && x >= r.View_X_Min && x <= r.View_X_Max && in_band)
    for (int i = 0; i < nr && count < Max_Found_Reflections; ++i)
      if (x - t < c.Refl_Pos[i] && c.Refl_Pos[i] < x + t) list[count++] = i + 1;
  Bookkeep(list, count, s.Prf_Shown, s.Prf_Previous, s.Prf_Count, changed, erase);
}

void Search_HKLGen_Refl(float x, float y, bool& changed, bool& erase, int& count, Found_List& list) {
  const Root_State& r = Root();
  const HKL_Gen_List& g = Generated_Reflections();
  Mouse_State& s = Mouse();
  list.fill(0);
  count = 0;
  const float t = 0.01f * (r.View_X_Max - r.View_X_Min);
  const int n = std::clamp(g.N_Refl, 0, Max_Generated_Reflections);
  // Ticks here have their own heights, so besides lying within 1% of the view width of x, a hit
  // must reach above the cursor. Indices are stored from 1, which leaves 0 for an empty place.
  if (x >= r.View_X_Min && x <= r.View_X_Max && y >= r.View_Y_Min && y <= r.View_Y_Max)
    for (int i = 0; i < n && count < Max_Found_Reflections; ++i)
      if (x - t < g.Position[i] && g.Position[i] < x + t && g.Tick_Top[i] > y) list[count++] = i + 1;
  Bookkeep(list, count, s.Hkl_Shown, s.Hkl_Previous, s.Hkl_Count, changed, erase);
}

void Show_Reflections_Clipboard(int count, const Found_List& list) {
  if (count <= 0) return;
  const Profile_List& l = List();
  const int k = l.ProfilePRFactive;
  if (k < 1 || k > l.nperfiles) return;
  const Profile_Companion& c = l.Companions[k];
  Open_ClipBoard_Dialog();
  std::string old = wk::Field_Text(ClipBoard_Dialog, ClipBoard_Text);
  if (old.size() > 10000) old.resize(10000);
  const std::string& lb = Program_Identity().Line_Break;
  std::string block;
  for (int i = 1; i <= std::min(count, Max_Found_Reflections); ++i) {
    const int j = list[i - 1] - 1;
    if (j < 0 || j >= static_cast<int>(c.Refl_Pos.size())) continue;
    const std::string label = j < static_cast<int>(c.Refl_Label.size()) ? c.Refl_Label[j] : "";
    // The new line goes in front of the block built so far, so three hits end up as 3), 2), 1),
    // then the dashes and the old text. The number is the place in the list, and a skipped entry
    // leaves a gap.
    block = std::string(ORBX_Kit::Trim(Format_IO::Write("(i4)", i))) + ") " +
            Format_IO::Write("(f10.4)", c.Refl_Pos[j]) + std::string(ORBX_Kit::Trim_Right(label)) + lb +
            std::string(ORBX_Kit::Trim_Right(block));
  }
  const std::string text = std::string(ORBX_Kit::Trim_Right(block)) + "---------" + lb +
                           std::string(ORBX_Kit::Trim_Right(old));
  wk::Set_Field_Text(ClipBoard_Dialog, ClipBoard_Text, text);
}

int Find_Pointed_Pattern(float x, float y) {
  const Profile_List& l = List();
  int best = 0;
  float distance = 1e30f;
  for (int k = 1; k <= l.nperfiles; ++k) {
    const Diffraction_Pattern& p = l.Profiles[k];
    const int n = std::min<int>(p.Npts, static_cast<int>(std::min(p.X.size(), p.Y.size())));
    if (n < 1 || !(p.X[0] <= x && x <= p.X[n - 1])) continue;
    const int j = ORBX_Numerics::Bisect_Interval_Index(p.X, n, x);
    if (j < 1) continue;
    // Takes the height of the stored point at the returned index, counted from 1, without
    // interpolation. With y at 125 and curves at 100 and 140 the distances are 25 and 15, and the
    // second wins; on a tie the earlier profile stays.
    const float d = std::abs(p.Y[j - 1] - y);
    if (d < distance) {
      distance = d;
      best = k;
    }
  }
  return best;
}

}  // namespace Dravelin
