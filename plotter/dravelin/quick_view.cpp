// The Quick View window: its opening, the scan of a directory's profile
// files, browsing, the mouse zoom, the copy into the main window and its
// closing.
#include "quick_view.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "mouse_events.h"
#include "preferences.h"
#include "prf_reader.h"
#include "root_window.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "tool_pictures.h"
#include "x_space_commands.h"

namespace Dravelin {

namespace wk = Window_Kit;
namespace qc = QuickView_Command;

// One state object is shared by the whole window and lives as long as the program, so values
// outlast a closed window; QuickView_Open therefore resets the count, index, file list, band and
// limits. qv_profile and qv_companion hold a single file at a time, the last one read.
QuickView_State& QuickView() {
  static QuickView_State q;
  return q;
}

namespace {

constexpr char Separator = '/';

// Acts on the tool bar of qv_window, so the window must be open before a command can be switched
// on or off.
void Enable(int command, bool on) { wk::Set_Tool_Enabled(QuickView().qv_window, command, on); }

void Put_Picture() { QuickView_Refresh(); }

// The names of the directory's files ending in ".prf", sorted.
std::vector<std::string> Prf_Names(const std::string& directory) {
  // A directory that cannot be opened sets the error code, the loop ends at once and the caller
  // gets an empty list. The test on the ending is case-sensitive, and a name that is just ".prf"
  // is left out by the length test.
  std::vector<std::string> names;
  std::error_code e;
  for (std::filesystem::directory_iterator it(directory, e), end; !e && it != end; it.increment(e)) {
    const std::string name = it->path().filename().string();
    if (name.size() > 4 && name.ends_with(".prf") && it->is_regular_file(e)) names.push_back(name);
  }
  // Directory iteration comes in no particular order; sorting makes the browsing order, and which
  // names survive the cut to QuickView_Max_Files, repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

// The I2 format right-aligns in two columns, so 7 is written as " 7" and trimmed to "7", while 12
// stays "12".
std::string Two_Digits(int n) { return std::string(ORBX_Kit::Trim(Format_IO::Write("(I2)", n))); }

// Step 4 of a scan or a browse: the status bar, the full view and the plot.
void Show_File(const std::string& position) {
  // Works from qv_profile and qv_companion, so Read_Into_View has to run first.
  QuickView_State& q = QuickView();
  const Diffraction_Pattern& p = q.qv_profile;
  wk::Set_Window_Status_Text(q.qv_window, 1,
                             std::string(ORBX_Kit::Trim(q.qv_companion.File_Dir)) + Separator +
                                 std::string(ORBX_Kit::Trim(q.qv_companion.File_Name)));
  wk::Set_Window_Status_Text(q.qv_window, 2, position);
  // A fifth of the height is added below the lowest point: with Ymin 0 and Ymax 1000 the view runs
  // from -200 to 1000. These full limits are also what a right click returns to.
  q.qv_full_limits = {p.Xmin, p.Xmax, p.Ymin - 0.2f * (p.Ymax - p.Ymin), p.Ymax};
  q.qv_view_limits = q.qv_full_limits;
  const auto& v = q.qv_view_limits;
  QuickView_Plot_Entry(v[0], v[1], v[2], v[3]);
}

// Overwrites the one shared profile and companion. The status starts at -1, and the callers that
// test it take only 0 as success.
void Read_Into_View(const std::string& name, int& status, std::string& message) {
  QuickView_State& q = QuickView();
  const std::string path = std::string(ORBX_Kit::Trim(q.qv_directory)) + Separator +
                           std::string(ORBX_Kit::Trim(name));
  status = -1;
  Read_Prf_File(path, q.qv_profile, q.qv_companion, status, message);
}

void Choose_Directory() {
  QuickView_State& q = QuickView();
  const auto chosen = wk::Select_File(wk::File_Mode::Directory, "", "Select Directory to Search");
  if (!chosen) return;
  q.qv_directory = ORBX_Kit::Cut_Text(*chosen, 250);
  // With the count at 0, browsing and mouse messages are ignored while the scan reuses the shared
  // profile. The count is set again only after the last file has been tried.
  q.qv_count = 0;
  q.qv_files.clear();
  q.qv_failed.clear();
  std::vector<std::string> names = Prf_Names(std::string(ORBX_Kit::Trim(q.qv_directory)));
  if (names.empty()) return Show_Error_Box("No PRF file in the selected directory ");
  if (names.size() > QuickView_Max_Files) names.resize(QuickView_Max_Files);
  const int n = static_cast<int>(names.size());
  wk::Load_Dialog({.id = QuickView_Progress_Dialog,
                   .title = "Reading PRF files",
                   .fields = {{.id = QuickView_Progress_Bar, .kind = wk::Field_Kind::Track_Bar,
                               .row = 0, .column = 0, .minimum = 1.0, .maximum = double(n)}}});
  wk::Show_Dialog(QuickView_Progress_Dialog);
  // Each file is read in full just to learn whether it can be, and only readable names go into
  // qv_files. The loop counts from 1 to match the bar's range.
  for (int i = 1; i <= n; ++i) {
    wk::Set_Field_Integer(QuickView_Progress_Dialog, QuickView_Progress_Bar, i);
    int status = -1;
    std::string message;
    Read_Into_View(names[static_cast<std::size_t>(i - 1)], status, message);
    // Each failed name brings its own line break in front, so the list starts below the heading of
    // the box and an empty string means nothing failed.
    if (status != 0) q.qv_failed += "\r" + names[static_cast<std::size_t>(i - 1)];
    else q.qv_files.push_back(names[static_cast<std::size_t>(i - 1)]);
  }
  wk::Unload_Dialog(QuickView_Progress_Dialog);
  Put_Picture();
  q.qv_count = static_cast<int>(q.qv_files.size());
  if (!q.qv_failed.empty())
    wk::Message_Box(wk::Box_Buttons::OK, wk::Box_Icon::Exclamation,
                    "Unkown format files:\r" + q.qv_failed, "Attention");
  if (q.qv_count == 0) {
    Enable(qc::Previous, false);
    Enable(qc::Next, false);
    Enable(qc::To_Main, false);
    return Show_Error_Box("No valid PRF file in the selected directory");
  }
  q.qv_index = 1;
  Enable(qc::Previous, false);
  Enable(qc::Next, q.qv_count > 1);
  Enable(qc::To_Main, true);
  int status = -1;
  std::string message;
  // The scan left the last file tried in the shared profile, so the first valid one is read again
  // before it is shown.
  Read_Into_View(q.qv_files[0], status, message);
  Show_File("( 1 / " + Two_Digits(q.qv_count) + " )");
  wk::Set_Message_Enabled(wk::Message_Kind::Mouse_Move, true);
  wk::Set_Message_Enabled(wk::Message_Kind::Mouse_Down, true);
  // Button releases are not wanted until a left press starts a band; Mouse_Down switches them on
  // and Mouse_Up off again.
  wk::Set_Message_Enabled(wk::Message_Kind::Mouse_Up, false);
}

void Browse(int step) {
  QuickView_State& q = QuickView();
  if (q.qv_count < 1) return;
  Enable(step < 0 ? qc::Next : qc::Previous, true);
  // The index is 1-based and held in range: at 3 of 3 a step forward stays at 3. The two lines
  // below then set the buttons from the new index, so at either end the button leading outwards is
  // off.
  q.qv_index = std::clamp(q.qv_index + step, 1, q.qv_count);
  Enable(qc::Previous, q.qv_index > 1);
  Enable(qc::Next, q.qv_index < q.qv_count);
  int status = -1;
  std::string message;  // read once already: a failure is not reported again
  Read_Into_View(q.qv_files[static_cast<std::size_t>(q.qv_index - 1)], status, message);
  Show_File("( " + Two_Digits(q.qv_index) + " / " + Two_Digits(q.qv_count) + " )");
}

void Copy_To_Main() {
  QuickView_State& q = QuickView();
  // Only these three modes of the main window accept a further profile from here; in the others
  // the user is told and nothing is copied.
  const std::string& mode = Root().Plot_Mode;
  if (mode != "none" && mode != "single" && mode != "multi") {
    wk::Message_Box(wk::Box_Buttons::OK, wk::Box_Icon::Exclamation,
                    "Unable to add profile to main\rwindow in mode 2D contour, 3D, 3D Surf\r"
                    "or fitting",
                    "Warning");
    return;
  }
  wk::Select_Drawing(0);
  // The checks work on a copy in the list's work entry: the window keeps
  // the file as it was read.
  Profile_List& l = List();
  // Entry 0 lies outside the counted profiles, which are numbered from 1, so a failed check leaves
  // none of them altered.
  Diffraction_Pattern& p = l.Profiles[0];
  Profile_Companion& c = l.Companions[0];
  Profile_Reset(p);
  Companion_Reset(c);
  Profile_Copy(q.qv_profile, p);
  Profile_Companion_Copy(q.qv_companion, c);
  bool failed = true;
  std::string message;
  Add_Profile_Checked(p, c, failed, message);
  if (failed) return Show_Error_Box(ORBX_Kit::Trim_Right(message));
  // The main plot is redrawn only when the profile was really placed.
  if (Place_Prf_Profile(p, c)) Plot_ReMake();
}

// The band in the window's graphics units, drawn in exclusive-or.
void Band_Rectangle() {
  const QuickView_State& q = QuickView();
  wk::Draw_Rectangle(q.Band_Anchor_Gx, q.Band_Anchor_Gy, q.Band_Corner_Gx, q.Band_Corner_Gy);
}

// Called before each drawing of the band, because other drawing may have selected another target
// or other units in between. The band's corners are kept in these 1200 by 800 units.
void Band_Units() {
  wk::Select_Drawing(QuickView().qv_window);
  wk::Set_Area(0, 0, 1, 1);
  wk::Set_Units(0, 0, 1200, 800);
  wk::Set_Colour(RGB(255, 255, 0));
  wk::Set_Fill(wk::Fill_Style::Outline);
}

// A left press fixes the anchor, moves drag the opposite corner, and the release turns the
// rectangle into new view limits. It does nothing until a scan has found a file.
void Mouse_Message(const wk::Message& m) {
  QuickView_State& q = QuickView();
  if (q.qv_count < 1) return;
  const Graphics_Point g = Pixel_To_Graphics(m.x, m.y, q.qv_window);
  const auto& d = q.qv_drawn_limits;
  switch (m.kind) {
    case wk::Message_Kind::Mouse_Down:
      if (m.value == wk::Right_Button) {
        q.qv_view_limits = q.qv_full_limits;
        const auto& v = q.qv_view_limits;
        return QuickView_Plot_Entry(v[0], v[1], v[2], v[3]);
      }
      if (m.value != wk::Left_Button) return;
      wk::Set_Message_Enabled(wk::Message_Kind::Mouse_Up, true);
      q.qv_band_active = 1;
      q.Band_Anchor_Gx = q.Band_Corner_Gx = g.gx;
      q.Band_Anchor_Gy = q.Band_Corner_Gy = g.gy;
      Band_Units();
      // Exclusive-or stays on until the release, since drawing the same rectangle a second time
      // then restores what was beneath it.
      wk::Set_Drawing_Mode(wk::Drawing_Mode::Exclusive_Or);
      Band_Rectangle();
      return;
    case wk::Message_Kind::Mouse_Move:
      if (q.qv_band_active != 1) return;
      Band_Units();
      // The first call erases the band at its old corner, so it must come before the corner is
      // changed; the second draws it at the new one.
      Band_Rectangle();
      q.Band_Corner_Gx = g.gx;
      q.Band_Corner_Gy = g.gy;
      Band_Rectangle();
      return;
    case wk::Message_Kind::Mouse_Up: {
      if (m.value != wk::Left_Button || q.qv_band_active != 1) return;
      q.qv_band_active = 0;
      wk::Set_Message_Enabled(wk::Message_Kind::Mouse_Up, false);
      Band_Units();
      // Erases the last band while exclusive-or is still on; only then may the normal mode return.
      Band_Rectangle();
      wk::Set_Drawing_Mode(wk::Drawing_Mode::Normal);
      q.Band_Corner_Gx = g.gx;
      q.Band_Corner_Gy = g.gy;
      // Converted with the limits actually drawn, not the full ones, so a zoom inside a zoom lands
      // on the right data.
      const double x1 = Graphics_To_Data_X(q.Band_Anchor_Gx, d[0], d[1]);
      const double x2 = Graphics_To_Data_X(q.Band_Corner_Gx, d[0], d[1]);
      const double y1 = Graphics_To_Data_Y(q.Band_Anchor_Gy, d[2], d[3]);
      const double y2 = Graphics_To_Data_Y(q.Band_Corner_Gy, d[2], d[3]);
      // Only the width in x decides. A drag from 12.0 back to 10.5 gives the view 10.5 to 12.0, as
      // the corners are put in order; one from 10.00 to 10.01 counts as a click and redraws the
      // same limits.
      if (std::abs(x1 - x2) > 0.02)
        q.qv_view_limits = {static_cast<float>(std::min(x1, x2)), static_cast<float>(std::max(x1, x2)),
                            static_cast<float>(std::min(y1, y2)), static_cast<float>(std::max(y1, y2))};
      else
        q.qv_view_limits = q.qv_drawn_limits;
      const auto& v = q.qv_view_limits;
      return QuickView_Plot_Entry(v[0], v[1], v[2], v[3]);
    }
    default: return;
  }
}

}  // namespace

// The argument is true when the window itself asks to close and false from the tool bar's button.
// Mouse messages are switched off only in the first case, and only when the main window shows no
// plot.
void Close_QuickView(bool close_request) {
  QuickView_State& q = QuickView();
  wk::Select_Drawing(0);
  wk::Set_Menu_Enabled(qc::Open, true);
  q.qv_open = false;
  if (close_request && Root().Plot_Mode == "none") {
    wk::Set_Message_Enabled(wk::Message_Kind::Mouse_Move, false);
    wk::Set_Message_Enabled(wk::Message_Kind::Mouse_Up, false);
    wk::Set_Message_Enabled(wk::Message_Kind::Mouse_Down, false);
  }
  if (wk::Window_Exists(q.qv_window)) wk::Close_Window(q.qv_window);
  if (q.qv_bitmap != 0 && wk::Bitmap_Exists(q.qv_bitmap)) wk::Destroy_Bitmap(q.qv_bitmap);
  // A zero bitmap makes a later QuickView_Refresh do nothing.
  q.qv_bitmap = 0;
  q.qv_window = 0;
}

// Puts back the stored picture without plotting again, which is enough when the window is merely
// uncovered.
void QuickView_Refresh() {
  const QuickView_State& q = QuickView();
  if (q.qv_bitmap != 0 && wk::Bitmap_Exists(q.qv_bitmap)) wk::Put_Bitmap(q.qv_bitmap, q.qv_window, 0, 0);
}

// Draws the prompt into the bitmap, then selects the window again before copying it there. In the
// unit square, 0.5 and 0.5 is the centre at whatever size.
void QuickView_Empty() {
  QuickView_State& q = QuickView();
  Begin_Window_Picture(q.qv_window, q.qv_bitmap);
  wk::Set_Area(0, 0, 1, 1);
  wk::Set_Units(0, 0, 1, 1);
  wk::Set_Background(wk::Colour_Of_Number(Preferences().QuickView_Background));
  wk::Clear_Drawing();
  wk::Set_Colour(RGB(0, 0, 0));
  wk::Set_Text_Alignment(wk::Text_Across::Centre, wk::Text_Upright::Centre);
  wk::Set_Text_Font(wk::Font_Family::Mono, 0.05);
  wk::Draw_Text(0.5, 0.5, "Select the directory to view");
  wk::Select_Drawing(q.qv_window);
  Put_Picture();
}

wk::Tool_Bar QuickView_Tool_Bar() {
  // The directory, previous and next buttons have no tips.
  return Pictured_Tool_Bar({{qc::Directory, ""},
                            {qc::Previous, ""},
                            {qc::Next, ""},
                            {qc::To_Main, "Set PRF file to Main Window"},
                            {0},
                            {qc::Close, "Close QuickView PRF window"}});
}

void QuickView_Open() {
  QuickView_State& q = QuickView();
  wk::Tool_Bar bar = QuickView_Tool_Bar();
  bar.strip_bitmap = Tool_Picture_Strip();
  q.qv_window = wk::Open_Child_Window({.title = "Quick View PRF Window",
                                       .width = 760,
                                       .height = 520,
                                       .tool_bar = bar,
                                       .status_parts = {8000}});
  wk::Make_Drawing_Pane(q.qv_window);
  q.qv_count = 0;
  q.qv_index = 0;
  q.qv_files.clear();
  q.qv_band_active = 0;
  q.qv_full_limits = q.qv_view_limits = q.qv_drawn_limits = {};
  Enable(qc::Previous, false);
  Enable(qc::Next, false);
  Enable(qc::To_Main, false);
  QuickView_Empty();
}

// Draws the given limits and remembers them as the drawn ones, which the mouse needs to turn
// positions into data. The view limits are left to the callers.
void QuickView_Plot_Entry(float x_min, float x_max, float y_min, float y_max) {
  QuickView_State& q = QuickView();
  if (!q.qv_open || !wk::Window_Exists(q.qv_window)) return;
  if (q.qv_count < 1) return QuickView_Empty();
  wk::Set_Message_Enabled(wk::Message_Kind::Mouse_Move, true);
  q.qv_drawn_limits = {x_min, x_max, y_min, y_max};
  Plot_Prf_Window(q.qv_window, q.qv_bitmap, q.qv_profile, q.qv_companion, x_min, x_max, y_min,
                  y_max);
}

// A resize plots afresh with the current view limits, so a zoom survives it, while an expose only
// copies the stored bitmap.
void ihand_winqvprf(const wk::Message& m) {
  QuickView_State& q = QuickView();
  using K = wk::Message_Kind;
  switch (m.kind) {
    case K::Menu_Command:
      switch (m.value) {
        case qc::Directory: return Choose_Directory();
        case qc::Previous: return Browse(-1);
        case qc::Next: return Browse(1);
        case qc::To_Main: return Copy_To_Main();
        case qc::Close: return Close_QuickView(false);
        default: return;
      }
    case K::Close_Request: return Close_QuickView(true);
    case K::Expose: return Put_Picture();
    case K::Resize:
      if (q.qv_count >= 1) {
        const auto& v = q.qv_view_limits;
        return QuickView_Plot_Entry(v[0], v[1], v[2], v[3]);
      }
      return QuickView_Empty();
    case K::Mouse_Down:
    case K::Mouse_Up:
    case K::Mouse_Move: return Mouse_Message(m);
    default: return;
  }
}

}  // namespace Dravelin
