// The gestures of the move modes: dragging the view, the excluded-region
// band, the offset arrow and the two scaling arrows, and the changes they
// make to the selected profiles once confirmed.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "excluded_regions.h"
#include "mouse_events.h"
#include "preferences.h"
#include "profile_adjustments.h"
#include "profile_list.h"
#include "root_window.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"

namespace Dravelin {

namespace wk = Window_Kit;
using K = wk::Message_Kind;

namespace {

// Carries out the gestures that move the view, mark an excluded region, or shift and scale the
// selected profiles. A handler first checks the plot mode, converts the pixel to data, and then
// treats press, move and release; the state between messages lives in Mouse(). Bands and arrows
// are drawn in exclusive-or mode, so the old shape must be drawn again unchanged before its
// coordinates are overwritten. Except for the drag, a finished or cancelled gesture goes through
// End_Gesture, which hands the mouse back to the default handler. Offsets and scalings change the
// profiles after the user confirms.
constexpr int Yellow = RGB(255, 255, 0), Black = RGB(0, 0, 0);

void Graphics_Units() { Select_Graphics_Units(); }
bool Readout(double x, double y) { return Cursor_Readout(x, y); }

// Ends the program in a plot mode other than single or multi. Plot_Mouse_Message calls these
// handlers in just those two modes, so this guards against a call from elsewhere.
void Check_Mode(const char* fault) {
  const std::string& m = Root().Plot_Mode;
  if (m == "single" || m == "multi") return;
  std::fprintf(stderr, "%s\n", fault);
  std::exit(1);
}

// Move_Mode 0 sends the following messages to Mouse_Event_Handler. Line style and drawing mode are
// put back because later drawing would otherwise inherit exclusive-or; the fill style and the
// pressed flags are left to the caller.
void End_Gesture() {
  Root().Move_Mode = 0;
  wk::Set_Message_Enabled(K::Mouse_Up, false);
  wk::Set_Line_Style(wk::Line_Style::Solid, 1);
  wk::Set_Drawing_Mode(wk::Drawing_Mode::Normal);
}

// The confirmation box over the selected profiles' names.
bool Confirm(const std::string& head, const std::vector<int>& selection) {
  const Profile_List& l = List();
  std::string text = head;
  // Profiles count from 1 and selection entries from 0, so profile k belongs to selection[k - 1];
  // the loop stops at the shorter of the two lists.
  for (int k = 1; k <= l.nperfiles && k <= static_cast<int>(selection.size()); ++k)
    if (selection[k - 1] == 1) text += std::string(ORBX_Kit::Trim(l.Companions[k].File_Name)) + "\r";
  // The cut shortens the question alone; with many names the last are not shown, but the caller
  // still passes on the whole selection.
  if (text.size() > 500) text.resize(500);
  return wk::Message_Box(wk::Box_Buttons::Yes_No, wk::Box_Icon::Question, text, "Confirmation") ==
         wk::Pressed_Yes;
}

}  // namespace

void MouseMovement_DragPlot(const wk::Message& m) {
  Check_Mode("Fault /drvlo_win_root/MouseMovement_DragPlot/026 operation not permited");
  Root_State& r = Root();
  Mouse_State& s = Mouse();
  const Graphics_Point g = Pixel_To_Graphics(m.x, m.y);
  const float x = static_cast<float>(Graphics_To_Data_X(g.gx)), y = static_cast<float>(Graphics_To_Data_Y(g.gy));
  const bool inside = r.View_X_Min < x && x < r.View_X_Max && r.View_Y_Min < y && y < r.View_Y_Max;
  switch (m.kind) {
    case K::Mouse_Down:
      if (m.value == wk::Left_Button) {
        if (!inside) return;
        wk::Set_Message_Enabled(K::Mouse_Up, true);
        s.Drag_Active = true;
        s.Drag_Prev_X = x;
        s.Drag_Prev_Y = y;
      } else if (m.value == wk::Right_Button) {
        r.Move_Mode = 0;
        wk::Set_Cursor(0, wk::Cursor_Shape::Arrow);
        wk::Set_Menu_Enabled(40113, false);
        wk::Set_Menu_Enabled(40105, true);
      }
      return;
    case K::Mouse_Move:
      if (inside && s.Drag_Active) {
        // Previous minus current makes the plot follow the cursor, at half its step. Moving from x
        // = 30 to 32 gives dx = -1, so a view from 10 to 60 becomes 9 to 59 and keeps its width.
        const float dx = (s.Drag_Prev_X - x) * 0.5f, dy = (s.Drag_Prev_Y - y) * 0.5f;
        r.View_X_Min += dx;
        r.View_X_Max += dx;
        r.View_Y_Min += dy;
        r.View_Y_Max += dy;
        Plot_Redraw();
      }
      // Updated on moves outside the view as well, so a drag that comes back in goes on from the
      // last position and does not jump.
      s.Drag_Prev_X = x;
      s.Drag_Prev_Y = y;
      return;
    case K::Mouse_Up:
      wk::Set_Message_Enabled(K::Mouse_Up, false);
      // Move_Mode stays as it is, so the next press starts another drag; the right button leaves
      // the mode.
      s.Drag_Active = false;
      return;
    default: return;
  }
}

namespace {

// Where the band's edge stands for a cursor at data x and graphics gx.
double Band_Edge(double x, double gx) {
  const Root_State& r = Root();
  // An x below 0 puts the edge at data 0, and another x left of the plot puts it on the frame.
  // With limits -10 to 90, x = -3 gives 180 + 840 * 10 / 100 = 264; with limits 10 to 110, x = 5
  // gives 180 and x = 120 gives 1020.
  double edge = x < 0 ? Data_To_Graphics_X(0.0) : x < r.Drawn_X_Min ? 180.0 : gx;
  if (x > r.Drawn_X_Max) edge = 1020.0;
  return edge;
}

void Band() {
  const Mouse_State& s = Mouse();
  wk::Draw_Rectangle(s.Excl_Start_Gx, 120, s.Excl_End_Gx, 680);
}

void Band_Style() {
  Graphics_Units();
  wk::Set_Colour(Yellow);
  wk::Set_Drawing_Mode(wk::Drawing_Mode::Exclusive_Or);
  wk::Set_Fill(wk::Fill_Style::Hatch_Up);
}

}  // namespace

void MouseMovement_SelExclReg(const wk::Message& m) {
  Check_Mode("Fault /drvlo_win_root/MouseMovement_SelExclReg/028 mode invalid for this subroutine");
  Mouse_State& s = Mouse();
  const Graphics_Point g = Pixel_To_Graphics(m.x, m.y);
  const double x = Graphics_To_Data_X(g.gx), y = Graphics_To_Data_Y(g.gy);
  switch (m.kind) {
    case K::Mouse_Move:
      Readout(x, y);
      if (s.Excl_Band_Active != 1) return;
      Band_Style();
      Band();
      s.Excl_End_Gx = Band_Edge(x, g.gx);
      Band();
      return;
    case K::Mouse_Down:
      if (m.value == wk::Left_Button) {
        wk::Set_Message_Enabled(K::Mouse_Up, true);
        s.Excl_Band_Active = 1;
        s.Excl_Start_Gx = s.Excl_End_Gx = Band_Edge(x, g.gx);
        Band_Style();
        Band();
      } else if (m.value == wk::Right_Button) {
        s.Excl_Band_Active = 0;
        wk::Set_Menu_Enabled(40110, true);
        End_Gesture();
        wk::Set_Fill(wk::Fill_Style::Outline);
      }
      return;
    case K::Mouse_Up: {
      if (m.value != wk::Left_Button || s.Excl_Band_Active != 1) return;
      s.Excl_Band_Active = 0;
      wk::Set_Menu_Enabled(40110, true);
      End_Gesture();
      wk::Set_Fill(wk::Fill_Style::Outline);
      const float x1 = static_cast<float>(Graphics_To_Data_X(s.Excl_Start_Gx));
      const float x2 = static_cast<float>(Graphics_To_Data_X(s.Excl_End_Gx));
      Profile_List& l = List();
      if (l.nperfiles == 1) {
        Profile_Companion& c = l.Companions[1];
        // N_Excl is both the count and the next free place, so it must be below
        // Max_Excluded_Regions before the write.
        if (c.N_Excl >= Max_Excluded_Regions) {
          Show_Error_Box("Profile No " + std::string(ORBX_Kit::Trim(c.File_Name)) +
                         "has too much number of Excluded Regions");
        } else {
          c.Excl_Low[c.N_Excl] = std::min(x1, x2);
          c.Excl_High[c.N_Excl] = std::max(x1, x2);
          ++c.N_Excl;
        }
      } else {
        // Starting at -1 makes a call that leaves the status untouched count as a failure. The
        // message Cancelled brings no error box.
        int status = -1;
        std::string message;
        ExclRegions_Insert(x1, x2, status, message);
        if (status != 0 && ORBX_Kit::Trim_Right(message) != "Cancelled") Show_Error_Box(ORBX_Kit::Trim_Right(message));
      }
      if (Preferences().Ignore_Excl_At_Sides) Plot_ReMake();
      else Plot_Redraw();
      return;
    }
    default: return;
  }
}

void MouseMovement_OffsetAlign(const wk::Message& m) {
  Check_Mode("Fault /drvlo_win_root/MouseMovement_OffsetAlign/029 mode invalid for this subroutine");
  Root_State& r = Root();
  Mouse_State& s = Mouse();
  const Graphics_Point g = Pixel_To_Graphics(m.x, m.y);
  const double x = Graphics_To_Data_X(g.gx), y = Graphics_To_Data_Y(g.gy);
  const auto arrow = [&s] { wk::Draw_Arrow(s.Arrow_Start_Gx, s.Arrow_Start_Gy, s.Arrow_End_Gx, s.Arrow_End_Gy); };
  const auto style = [] {
    Graphics_Units();
    wk::Set_Colour(Yellow);
    wk::Set_Drawing_Mode(wk::Drawing_Mode::Exclusive_Or);
    wk::Set_Line_Style(wk::Line_Style::Solid, 2);
  };
  switch (m.kind) {
    case K::Mouse_Move: {
      // Arrow_Inside is refreshed on moves and read by the press, so the press relies on the move
      // before it.
      s.Arrow_Inside = Readout(x, y);
      if (s.Arrow_Pressed != 1) return;
      style();
      arrow();
      if (s.Arrow_Inside) {
        s.Arrow_End_Gx = g.gx;
        s.Arrow_End_Gy = g.gy;
      } else {
        // Outside the drawn limits the tip stops at the edge of the view: with x from 10 to 110, a
        // cursor at 130 leaves it at 110.
        s.Arrow_End_Gx = Data_To_Graphics_X(std::clamp<double>(x, r.View_X_Min, r.View_X_Max));
        s.Arrow_End_Gy = Data_To_Graphics_Y(std::clamp<double>(y, r.View_Y_Min, r.View_Y_Max));
      }
      arrow();
      return;
    }
    case K::Mouse_Down:
      if (m.value == wk::Left_Button) {
        if (!s.Arrow_Inside) return;
        wk::Set_Message_Enabled(K::Mouse_Up, true);
        s.Arrow_Pressed = 1;
        s.Arrow_Start_Gx = s.Arrow_End_Gx = g.gx;
        s.Arrow_Start_Gy = s.Arrow_End_Gy = g.gy;
        style();
        arrow();
      } else if (m.value == wk::Right_Button) {
        s.Arrow_Pressed = 0;
        End_Gesture();
      }
      return;
    case K::Mouse_Up: {
      if (m.value != wk::Left_Button || s.Arrow_Pressed != 1) return;
      s.Arrow_Pressed = 0;
      // Drawing mode, line style and Move_Mode are restored before the question opens, so they
      // hold whatever the answer is.
      End_Gesture();
      // Difference of two data positions, so the lower limit drops out. With 100 data units across
      // the frame, an arrow 84 graphics units to the right gives 84 / 840 * 100 = 10.
      const float dx = static_cast<float>(Graphics_To_Data_X(s.Arrow_End_Gx) - Graphics_To_Data_X(s.Arrow_Start_Gx));
      const float dy = static_cast<float>(Graphics_To_Data_Y(s.Arrow_End_Gy) - Graphics_To_Data_Y(s.Arrow_Start_Gy));
      const std::string head = "The following profiles will be shift to\rthe relative position: " +
                               std::string(ORBX_Kit::Trim(Format_IO::Write("(f8.3)", dx))) + " , " +
                               std::string(ORBX_Kit::Trim(Format_IO::Write("(f8.1)", dy))) + "\r";
      if (Confirm(head, s.Selection)) Offset_Profiles(s.Selection, dx, dy);
      Plot_Redraw();
      return;
    }
    default: return;
  }
}

namespace {

// Scale X (along x, vertical lines) or scale Y (along y, horizontal lines).
void Scale_Gesture(const wk::Message& m, bool along_x) {
  Check_Mode("Fault /drvlo_win_root/MouseMovement_OffsetAlign/029 mode invalid for this subroutine");
  Root_State& r = Root();
  // The gesture has two rounds told apart by Reference_Set. A first press and release picks the
  // reference and sets the flag; a second press, drag and release fixes the start and end values
  // whose quotient is the factor.
  Mouse_State& s = Mouse();
  const char* axis = along_x ? "X" : "Y";
  const std::string pivot = std::string("Select pivot reference point to scaling ") + axis + ".";
  const std::string factor_prompt = std::string("Select multiply factor to scaling ") + axis + ".";
  const Graphics_Point g = Pixel_To_Graphics(m.x, m.y);
  const double x = Graphics_To_Data_X(g.gx), y = Graphics_To_Data_Y(g.gy);
  // A line across the frame at graphics value v of the scaled axis.
  const auto line = [along_x](double v) {
    if (along_x) wk::Draw_Line(v, 120, v, 680);
    else wk::Draw_Line(180, v, 1020, v);
  };
  const auto arrow = [&s] { wk::Draw_Arrow(s.Arrow_Start_Gx, s.Arrow_Start_Gy, s.Arrow_End_Gx, s.Arrow_End_Gy); };
  const auto data_of = [along_x](double gx, double gy) {
    return along_x ? Graphics_To_Data_X(gx) : Graphics_To_Data_Y(gy);
  };
  const auto cancel = [&] {
    s.Arrow_Pressed = 0;
    s.Reference_Set = false;
    wk::Set_Status_Text(1, " ");
    End_Gesture();
  };
  switch (m.kind) {
    case K::Mouse_Move: {
      s.Arrow_Inside = Readout(x, y);
      wk::Set_Status_Text(1, !s.Arrow_Inside ? "Warning, out of plotting zone."
                             : s.Reference_Set ? factor_prompt : pivot);
      if (s.Arrow_Pressed != 1 || !s.Reference_Set) return;
      Graphics_Units();
      wk::Set_Colour(Yellow);
      wk::Set_Drawing_Mode(wk::Drawing_Mode::Exclusive_Or);
      wk::Set_Line_Style(wk::Line_Style::Solid, 2);
      // Erases the old arrow and line with the widths they were drawn with, 2 and 1; another width
      // would leave traces in exclusive-or mode.
      arrow();
      wk::Set_Line_Style(wk::Line_Style::Solid, 1);
      line(s.End_Line_G);
      double v = along_x ? x : y;
      if (!s.Arrow_Inside)
        v = along_x ? std::clamp<double>(v, r.View_X_Min, r.View_X_Max)
                    : std::clamp<double>(v, r.View_Y_Min, r.View_Y_Max);
      // Holds the end on the start's side of zero: from a start at 20, a cursor at -5 sets v to 0
      // and shows the warning. A start at 0 counts as not positive.
      if (s.Start_Positive && v <= 0) {
        v = 0;
        wk::Set_Status_Text(1, std::string("Warning, ") + axis + " final value can't be lower that " + axis +
                                   " ref selected.");
      } else if (!s.Start_Positive && v >= 0) {
        v = 0;
        wk::Set_Status_Text(1, std::string("Warning, ") + axis + " final value can't be upper that " + axis +
                                   " ref selected.");
      }
      // The arrow runs along the scaled axis, so the other coordinate is copied from its start.
      // End_Line_G keeps the line's place for the next erase.
      if (along_x) {
        s.Arrow_End_Gx = Data_To_Graphics_X(v);
        s.Arrow_End_Gy = s.Arrow_Start_Gy;
        s.End_Line_G = s.Arrow_End_Gx;
      } else {
        s.Arrow_End_Gy = Data_To_Graphics_Y(v);
        s.Arrow_End_Gx = s.Arrow_Start_Gx;
        s.End_Line_G = s.Arrow_End_Gy;
      }
      wk::Set_Line_Style(wk::Line_Style::Solid, 2);
      arrow();
      wk::Set_Line_Style(wk::Line_Style::Solid, 1);
      line(s.End_Line_G);
      return;
    }
    case K::Mouse_Down:
      if (m.value == wk::Right_Button) return cancel();
      if (m.value != wk::Left_Button || !s.Arrow_Inside) return;
      s.Arrow_Start_Gx = s.Arrow_End_Gx = g.gx;
      s.Arrow_Start_Gy = s.Arrow_End_Gy = g.gy;
      wk::Set_Message_Enabled(K::Mouse_Up, true);
      s.Arrow_Pressed = 1;
      if (!s.Reference_Set) {
        wk::Set_Status_Text(1, factor_prompt);
        return;
      }
      s.Start_Positive = data_of(g.gx, g.gy) > 0;
      Graphics_Units();
      wk::Set_Drawing_Mode(wk::Drawing_Mode::Normal);
      wk::Set_Colour(Black);
      wk::Set_Line_Style(wk::Line_Style::Solid, 1);
      // The black start line is drawn in normal mode and stays; the exclusive-or arrow and end
      // line follow on top, and End_Line_G must match that end line or the next move could not
      // erase it.
      line(along_x ? g.gx : g.gy);
      wk::Set_Colour(Yellow);
      wk::Set_Drawing_Mode(wk::Drawing_Mode::Exclusive_Or);
      wk::Set_Line_Style(wk::Line_Style::Solid, 2);
      arrow();
      wk::Set_Line_Style(wk::Line_Style::Solid, 1);
      s.End_Line_G = along_x ? g.gx : g.gy;
      line(s.End_Line_G);
      return;
    case K::Mouse_Up: {
      if (m.value != wk::Left_Button || s.Arrow_Pressed != 1 || !s.Arrow_Inside) return;
      if (!s.Reference_Set) {
        s.Arrow_Pressed = 0;
        wk::Set_Message_Enabled(K::Mouse_Up, false);
        s.Arrow_End_Gx = g.gx;
        s.Arrow_End_Gy = g.gy;
        // Measures the drift on the axis that is not scaled: for X, the change in Y between press
        // and release. Above 0.02 data units the pick is refused and Reference_Set stays false, so
        // the user picks again.
        const double across = along_x ? Graphics_To_Data_Y(s.Arrow_Start_Gy) - Graphics_To_Data_Y(g.gy)
                                      : Graphics_To_Data_X(s.Arrow_Start_Gx) - Graphics_To_Data_X(g.gx);
        if (std::abs(across) > 0.02) {
          Show_Error_Box(std::string("Error selecting ") + axis + " ref. Try again!");
          return;
        }
        Graphics_Units();
        wk::Set_Drawing_Mode(wk::Drawing_Mode::Normal);
        wk::Set_Colour(Black);
        wk::Set_Line_Style(wk::Line_Style::Dash, 2);
        line(along_x ? g.gx : g.gy);
        wk::Set_Line_Style(wk::Line_Style::Solid, 1);
        s.Reference_Set = true;
        return;
      }
      // Cleared before the checks and boxes below, so each way out leaves the gesture ready to
      // start afresh.
      s.Arrow_Pressed = 0;
      s.Reference_Set = false;
      wk::Set_Status_Text(1, " ");
      End_Gesture();
      // The factor is the end value over the start value: a drag from 20 to 30 gives 1.5, shown as
      // X' = 1.5000 X + 0.0000. A start at 0 is turned away before the division.
      const double start = data_of(s.Arrow_Start_Gx, s.Arrow_Start_Gy);
      const double end = data_of(s.Arrow_End_Gx, s.Arrow_End_Gy);
      if (start == 0.0) {
        // No finite factor from a start at zero.
        Show_Error_Box(std::string("The ") + axis + " start value 0 gives no scaling factor.");
        Plot_Redraw();
        return;
      }
      const float f = static_cast<float>(end / start);
      if (f == 0.0f) {
        // Every value would become 0: refused.
        Show_Error_Box(std::string("A scaling factor of 0 is refused: the ") + axis +
                       " values would all become 0.");
        Plot_Redraw();
        return;
      }
      const std::string equation = std::string(axis) + "' = " +
                                   std::string(ORBX_Kit::Trim(Format_IO::Write("(f12.4)", f))) + " " + axis +
                                   " + " + std::string(ORBX_Kit::Trim(Format_IO::Write("(f12.4)", 0.0f)));
      const std::string head = std::string("The following profiles will be scaling at ") + axis +
                               " according\rto following equation: " + equation + "\r";
      if (Confirm(head, s.Selection)) {
        if (along_x) Map_Profiles_X(s.Selection, f, 0.0f);
        else Map_Profiles_Y(s.Selection, f, 0.0f);
      }
      Plot_Redraw();
      return;
    }
    default: return;
  }
}

}  // namespace

// Both entries differ in the axis flag alone and share the state in Mouse(); Move_Mode 5 leads to
// X and 4 to Y.
void MouseMovement_ScaleX(const wk::Message& m) { Scale_Gesture(m, true); }
void MouseMovement_ScaleY(const wk::Message& m) { Scale_Gesture(m, false); }

}  // namespace Dravelin
