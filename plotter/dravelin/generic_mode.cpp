// The generic graphics mode: its window and loop, its commands, the
// drawing of its plot types and the summary file's parameter dialog.
//
// The mode's window is a child window with its own menu and tool bar.  The
// plot is exported as PostScript or as an enhanced metafile, and printed
// as the main plot is.
#include "generic_mode.h"

#include <algorithm>
#include <cmath>

#include "configuration.h"
#include "os/os.h"
#include "plot_drawing.h"
#include "preferences.h"
#include "preferences_dialog.h"
#include "root_window.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_messages.h"
#include "window_kit/window_kit.h"

namespace Dravelin {

namespace wk = Window_Kit;

namespace {

// True only while Redraw_Generic_Plot runs for an export or a print. Begin_Generic_Drawing then
// leaves the current drawing target alone instead of selecting the window's pane, so the same
// drawing code serves both. It must go back to false after each hardcopy, or later redraws would
// no longer select the pane.
bool In_Hardcopy = false;

// Shown by both Open and Reload when the extension is neither ".gdf" nor ".seq".
const char* const Incompatible = "Incompatible format for Graphics representation!";

// Each item's command number comes back as the value of a Menu_Command message, which
// Generic_Graphics_Main hands to Generic_Graphics_Command. A new item therefore needs a case
// there, since an unlisted number is silently ignored.
wk::Menu Generic_Menu() {
  namespace gc = Generic_Command;
  return {wk::Popup("&File", {wk::Item(gc::Open, "Open ..."), wk::Separator(), wk::Item(gc::Close, "Close"),
                             wk::Separator(), wk::Item(gc::Print, "Print"), wk::Separator(),
                             wk::Popup("Export Graphics as...",
                                       {wk::Item(gc::Export_Ps, "PostScript File (.ps)", "Save plot as postscript format"),
                                        wk::Item(gc::Export_Emf, "Enhanced Windows Metafile (.emf)")}),
                             wk::Separator(), wk::Item(gc::Exit, "Exit")}),
          wk::Popup("&Options", {wk::Item(gc::Preferences, "Preferences")})};
}

wk::Tool_Bar Generic_Tool_Bar() {
  return {{{Generic_Command::Open, "Open a generic graphics file"},
           {Generic_Command::Close, "Close a generic graphics file"},
           {Generic_Command::Reload, "Reload Information for plots"},
           {0, {}},
           {Generic_Command::Print, "Print the plot"},
           {0, {}},
           {Generic_Command::Exit, "Exit from generic graphics mode"}}};
}

// The target of the drawing: the mode's pane, or the hardcopy being drawn.
void Begin_Generic_Drawing() {
  // During a hardcopy, selecting the pane here would send the picture to the screen instead of the
  // output just begun.
  if (!In_Hardcopy) wk::Select_Drawing(Generic().generic_window);
  // Every plot starts from the whole surface in units of 0 to 1, because the previous drawing may
  // have left its own area and data units set.
  wk::Set_Area(0, 0, 1, 1);
  wk::Set_Units(0, 0, 1, 1);
  wk::Set_Background(wk::White);
  wk::Clear_Drawing();
}

// Curves, and the slices of a pie, share 12 styles in rotation: index 0 and index 12 look the
// same. The legend uses the same lookup, which keeps its colours in step with the plot. k must not
// be negative.
const Profile_Style& Style_Of(int k) {
  return Preferences().Profile_Styles[static_cast<std::size_t>(k % 12)];
}

void Title_Text() {
  const Plotter_Preferences& p = Preferences();
  const Generic_Graph_State& g = Generic();
  // The plot has left its own area and data units set, so the title goes back to the whole
  // surface. This is also why the title is drawn after the curves: anything drawn in data units
  // after this call would land in the wrong place.
  wk::Set_Area(0, 0, 1, 1);
  wk::Set_Units(0, 0, 1, 1);
  wk::Set_Colour(p.Title_Colour);
  Set_Font(p.Title_Font, p.Title_Style, p.Title_Size);
  // Positions 2, 3 and 4 put the title left, centred or right over the plot
  // area; 1 leaves it centred.
  const int at = p.Title_Position;
  wk::Set_Text_Alignment(at == 2 ? wk::Text_Across::Left : at == 4 ? wk::Text_Across::Right : wk::Text_Across::Centre,
                         wk::Text_Upright::Bottom);
  // The abscissas 0.15 and 0.85 are the left and right edges of the area set in Frame_And_Axes,
  // and 0.93 lies above its top edge at 0.85.
  wk::Draw_Text(at == 2 ? 0.15 : at == 4 ? 0.85 : 0.5, 0.93, Latin1_To_Utf8(ORBX_Kit::Trim_Right(g.title)));
}

// The legend box: every data set's text with its colour, when any curve
// asks for it.
void Legend(int sets, bool pie) {
  const Generic_Graph_State& g = Generic();
  // One flag is enough to show the box, and it then lists all the sets, including those whose own
  // flag is off.
  if (std::none_of(g.legend_on.begin(), g.legend_on.end(), [](bool b) { return b; })) return;
  const Plotter_Preferences& p = Preferences();
  wk::Set_Area(0.85, 0.5, 0.95, 0.85);
  wk::Set_Units(0, 0, 1, 1);
  wk::Set_Colour(wk::Black);
  wk::Set_Fill(wk::Fill_Style::Outline);
  // Inside the area by a little, so that no edge falls on its clipped border.
  wk::Draw_Rectangle(0.01, 0.005, 0.99, 0.995);
  Set_Font(p.Legend_Font, p.Legend_Style, p.Legend_Size);
  wk::Set_Text_Alignment(wk::Text_Across::Left, wk::Text_Upright::Centre);
  // A pie passes its number of slices, which can exceed the 40 entries of legend_text, so the
  // count is cut here before the table is indexed.
  const int n = std::min(sets, Max_Generic_Curves);
  for (int k = 0; k < n; ++k) {
    // Each entry sits in the middle of its own share of the height, from the top down. With 4
    // entries the first is at 1 - 0.5/4 = 0.875 and the last at 1 - 3.5/4 = 0.125.
    const double y = 1.0 - (k + 0.5) / std::max(n, 1);
    wk::Set_Colour(Style_Of(k).Line_Colour);
    wk::Set_Fill(wk::Fill_Style::Solid);
    // Filled plots get a colour box that takes 0.6 of the entry's height, leaving a gap to its
    // neighbours; the others get a short line.
    if (pie) wk::Draw_Rectangle(0.05, y - 0.3 / n, 0.2, y + 0.3 / n);
    else wk::Draw_Line(0.05, y, 0.2, y);
    wk::Set_Colour(wk::Black);
    wk::Draw_Text(0.25, y, ORBX_Kit::Trim_Right(g.legend_text[static_cast<std::size_t>(k)]));
  }
}

// Draws the frame and the axes and leaves the plot area and the data units set on return. The
// callers rely on this: they draw their curves or bars straight in data coordinates afterwards.
void Frame_And_Axes(double x0, double y0, double x1, double y1) {
  const Plotter_Preferences& p = Preferences();
  const Generic_Graph_State& g = Generic();
  // A range of zero width is taken as 0 to 1.
  if (!(x1 > x0)) x0 = 0, x1 = 1;
  // The negated comparison also catches inverted limits. A plot without points arrives with a
  // minimum near 1e36 and a maximum near -1e36, and is given the range 0 to 1.
  if (!(y1 > y0)) y0 = 0, y1 = 1;
  wk::Set_Area(0.15, 0.15, 0.85, 0.85);
  wk::Set_Units(x0, y0, x1, y1);
  wk::Set_Colour(wk::Black);
  wk::Set_Fill(wk::Fill_Style::Outline);
  wk::Set_Line_Style(wk::Line_Style::Solid, 2);
  wk::Draw_Rectangle(x0, y0, x1, y1);
  wk::Set_Line_Style(wk::Line_Style::Solid, 1);
  // The black frame stays; each label and number row in its own style.
  wk::Set_Colour(p.ScaleX_Colour);
  wk::Draw_Axes({.x_label = Latin1_To_Utf8(ORBX_Kit::Trim_Right(g.legend_x)),
                 .y_label = Latin1_To_Utf8(ORBX_Kit::Trim_Right(g.legend_y)),
                 .frame = false,
                 .x_label_style = Axes_Text(p.LabelX_Colour, p.LabelX_Font, p.LabelX_Style, p.LabelX_Size),
                 .y_label_style = Axes_Text(p.LabelY_Colour, p.LabelY_Font, p.LabelY_Style, p.LabelY_Size),
                 .x_numbers_style = Axes_Text(p.ScaleX_Colour, p.ScaleX_Font, p.ScaleX_Style, p.ScaleX_Size),
                 .y_numbers_style = Axes_Text(p.ScaleY_Colour, p.ScaleY_Font, p.ScaleY_Style, p.ScaleY_Size)});
}

// Draws both "polyl" and "scatt" plots; what differs between curves comes from their flags, not
// from the plot type. A first pass over all points finds the limits, because the units must be set
// before any curve is drawn, and a second pass draws the curves one by one.
void Draw_Generic_XY() {
  const Generic_Graph_State& g = Generic();
  Begin_Generic_Drawing();
  double x0 = 1e36, x1 = -1e36, y0 = 1e36, y1 = -1e36, m = 0;
  // The count is held to the number of rows because the curves lie one after another in a single
  // array: an index i beyond the rows would read the next curve's values, or run past the end for
  // the last curve.
  for (int k = 0; k < g.n_plots; ++k)
    for (int i = 0; i < std::min(g.n_points[k], g.rows); ++i) {
      x0 = std::min<double>(x0, g.X(i, k));
      x1 = std::max<double>(x1, g.X(i, k));
      y0 = std::min<double>(y0, g.Y(i, k));
      y1 = std::max<double>(y1, g.Y(i, k));
    }
  // The largest error in the table widens the ordinate range at both ends. Ordinates from 2 to 8
  // with a largest error of 1 give an axis from 1 to 9.
  for (float e : g.e_values) m = std::max(m, static_cast<double>(std::abs(e)));
  Frame_And_Axes(x0, y0 - m, x1, y1 + m);
  for (int k = 0; k < g.n_plots; ++k) {
    const Profile_Style& s = Style_Of(k);
    const int n = std::min(g.n_points[k], g.rows);
    std::vector<double> x(static_cast<std::size_t>(n)), y(x.size()), half(x.size());
    for (int i = 0; i < n; ++i) {
      x[i] = g.X(i, k);
      y[i] = g.Y(i, k);
      // The error value is the full length of the bar, so half of it goes to each side: an error
      // of 1 at ordinate 8 is drawn from 7.5 to 8.5.
      half[i] = 0.5 * g.E(i, k);
    }
    Set_Curve_Line(s.Line_Style, s.Line_Pitch);
    wk::Set_Colour(s.Line_Colour);
    // The scatter flag replaces the line by markers, while the marker flag adds markers to the
    // line. When Set_Curve_Marker returns false no markers are drawn, even for a scatter curve.
    if (!g.scatter_on[k]) wk::Draw_Polyline(std::span<const double>(x), std::span<const double>(y));
    if ((g.marker_on[k] || g.scatter_on[k]) && Set_Curve_Marker(s.Marker_Type, s.Marker_Size)) {
      wk::Set_Colour(s.Marker_Colour);
      wk::Draw_Markers(std::span<const double>(x), std::span<const double>(y));
    }
    if (g.errbar_on[k]) {
      wk::Set_Colour(s.Line_Colour);
      wk::Set_Line_Style(wk::Line_Style::Solid, 1);
      wk::Draw_Error_Bars(x, y, half, half);
    }
  }
  wk::Set_Line_Style(wk::Line_Style::Solid, 1);
  Title_Text();
  Legend(g.n_plots, false);
}

// Draws the sets side by side within each row's slot. The bars are placed by row number, so the
// abscissas only decide the range of the axis.
void Draw_Generic_Histogram() {
  const Generic_Graph_State& g = Generic();
  Begin_Generic_Drawing();
  // The minimum starts at zero because the bars stand on zero: values from 3 to 7 give an axis
  // from 0, not from 3.
  double y0 = 0, y1 = -1e36;
  for (float v : g.y_values) {
    y0 = std::min<double>(y0, v);
    y1 = std::max<double>(y1, v);
  }
  // The x axis spans the abscissas; the bars share it evenly, whatever
  // the abscissas are (one abscissa: a range of one about it).
  double x0 = 1e36, x1 = -1e36;
  for (float v : g.x_values) {
    x0 = std::min<double>(x0, v);
    x1 = std::max<double>(x1, v);
  }
  if (!(x1 > x0)) {
    // Without any abscissa the limits are still inverted; they are set to 0 first, which gives an
    // axis from -0.5 to 0.5. A single abscissa of 3 skips this and gives 2.5 to 3.5.
    if (!(x0 <= x1)) x0 = x1 = 0;
    x0 -= 0.5, x1 += 0.5;
  }
  const int bars = g.rows, sets = std::max(g.n_plots, 1);
  Frame_And_Axes(x0, y0, x1, y1);
  wk::Set_Fill(wk::Fill_Style::Solid);
  const double slot = (x1 - x0) / std::max(bars, 1);
  for (int k = 0; k < g.n_plots; ++k) {
    wk::Set_Colour(Style_Of(k).Line_Colour);
    for (int i = 0; i < bars; ++i) {
      // A tenth of the slot is left free on each side and the sets share the remaining 0.8. With
      // an axis from 0 to 10, 5 rows and 2 sets, a slot is 2 wide; the second row's slot runs from
      // 2 to 4, its first bar from 2.2 to 3.0 and its second from 3.0 to 3.8.
      const double left = x0 + slot * (i + 0.1 + 0.8 * k / sets);
      wk::Draw_Rectangle(left, 0, left + slot * 0.8 / sets, g.Y(i, k));
    }
  }
  Title_Text();
  Legend(g.n_plots, true);
}

// Draws the abscissa as the radius and the ordinate as the angle in degrees. The circles and
// spokes go first, so that the points lie on top of them.
void Draw_Generic_Polar() {
  const Generic_Graph_State& g = Generic();
  const Plotter_Preferences& p = Preferences();
  Begin_Generic_Drawing();
  double r = 0;
  for (float v : g.x_values) r = std::max<double>(r, v);
  // Without a positive radius the scale falls back to 1, since a zero radius would give the units
  // no extent.
  if (!(r > 0)) r = 1;
  wk::Set_Area(0.1, 0.1, 0.8, 0.8);
  // The horizontal units are stretched by the width to height ratio so that circles stay round. A
  // drawing of 1000 by 600 gives 1.667, hence abscissas from -1.667 r to 1.667 r against ordinates
  // from -r to r. The bound of 1 prevents a division by zero. An export is begun with this same
  // window size, so the ratio holds there too.
  const double aspect = std::max(wk::Drawing_Width(g.generic_window), 1) * 0.7 /
                        (std::max(wk::Drawing_Height(g.generic_window), 1) * 0.7);
  wk::Set_Units(-r * aspect, -r, r * aspect, r);
  wk::Set_Colour(p.LabelX_Colour);
  wk::Set_Fill(wk::Fill_Style::Outline);
  Set_Font(p.ScaleX_Font, p.ScaleX_Style, p.ScaleX_Size);
  wk::Set_Text_Alignment(wk::Text_Across::Left, wk::Text_Upright::Bottom);
  for (int q = 1; q <= 4; ++q) {
    wk::Draw_Circle(0, 0, r * q / 4);
    wk::Draw_Text(r * q / 4, 0, ORBX_Kit::Trim(std::to_string(r * q / 4).substr(0, 6)));
  }
  for (int a = 0; a < 360; a += 30) {
    wk::Draw_Line(0, 0, r * std::cos(a * 0.017453292519943295), r * std::sin(a * 0.017453292519943295));
    wk::Draw_Text(1.05 * r * std::cos(a * 0.017453292519943295), 1.05 * r * std::sin(a * 0.017453292519943295),
                  std::to_string(a));
  }
  for (int k = 0; k < g.n_plots; ++k) {
    const Profile_Style& s = Style_Of(k);
    const int n = std::min(g.n_points[k], g.rows);
    std::vector<double> x(static_cast<std::size_t>(n)), y(x.size());
    for (int i = 0; i < n; ++i) {
      // The factor is pi / 180, as the cosine and sine take radians. A radius of 2 at 90 degrees
      // lands at 0 across and 2 up.
      const double t = g.Y(i, k) * 0.017453292519943295;
      x[i] = g.X(i, k) * std::cos(t);
      y[i] = g.X(i, k) * std::sin(t);
    }
    // A polar plot has no line to fall back on, so a curve whose style sets no marker is drawn
    // with dots rather than left invisible.
    if (!Set_Curve_Marker(s.Marker_Type, s.Marker_Size)) wk::Set_Marker(wk::Marker::Dot);
    wk::Set_Colour(s.Marker_Colour);
    wk::Draw_Markers(std::span<const double>(x), std::span<const double>(y));
  }
  Title_Text();
  Legend(g.n_plots, false);
}

// Draws the first curve only, one slice per point, each sized by its ordinate's share of the
// total. The abscissas are not used.
void Draw_Generic_Pie() {
  const Generic_Graph_State& g = Generic();
  Begin_Generic_Drawing();
  const int n = g.rows > 0 && g.n_plots > 0 ? std::min(g.n_points[0], g.rows) : 0;
  double total = 0;
  // Negative values count as zero here and in the sweep below, so that the slices add up to 360
  // degrees. The values 3, -1 and 1 give a total of 4 and sweeps of 270, 0 and 90.
  for (int j = 0; j < n; ++j) total += std::max(0.0f, g.Y(j, 0));
  wk::Set_Area(0.2, 0.2, 0.8, 0.8);
  const double aspect = std::max(wk::Drawing_Width(g.generic_window), 1) * 0.6 /
                        (std::max(wk::Drawing_Height(g.generic_window), 1) * 0.6);
  wk::Set_Units(-aspect, -1, aspect, 1);
  double start = 90;
  // A total of zero draws no slice at all, which also keeps the division below from a zero
  // divisor.
  for (int j = 0; j < n && total > 0; ++j) {
    const double sweep = 360.0 * std::max(0.0f, g.Y(j, 0)) / total;
    wk::Set_Fill(wk::Fill_Style::Solid);
    wk::Set_Colour(Style_Of(j).Line_Colour);
    wk::Draw_Arc(0, 0, 0.95, start, sweep);
    start += sweep;
  }
  Title_Text();
  // The legend gets the number of slices, not of curves: in a pie, the text at index j names slice
  // j.
  Legend(n, true);
}

void Error(std::string_view text) { ORBX_Messages::Show_Error_Box(text); }

// Status 0 means that a plot is ready to be drawn. A cancelled file choice gives 1 without any
// message, so that the callers simply skip the redraw.
void Open_Generic_File(int& status) {
  Generic_Graph_State& g = Generic();
  status = 0;
  const std::string proposed = OS::Current_Directory() + Program_Identity().Path_Separator + ".gdf";
  const auto chosen = wk::Select_File(wk::File_Mode::Open, "Generic Data Files|*.gdf;*.seq|",
                                      "Generic Data Files", proposed);
  if (!chosen) {
    status = 1;
    return;
  }
  // The chosen file is the mode's file from here on, read or not: Reload
  // goes back to it.  A file of another kind is not read and the plot stays.
  g.file_name = ORBX_Kit::Cut_Text(ORBX_Kit::Trim_Right(*chosen), 255);
  // The readers take the name as a view, and Read_Gdf_File replaces the whole state, its file_name
  // included. A separate copy stays valid through that.
  const std::string name = g.file_name;
  const std::string ext = Generic_Extension(name);
  if (ext == ".gdf") return Read_Gdf_File(name, status);
  if (ext == ".seq") return Read_Seq_File(name, true, status);
  Error(Incompatible);
  status = 1;
}

// The file name's extension follows the menu command, whatever was typed in the file dialog. A
// cancelled dialog or a blank name ends the export without a message.
void Generic_Graphics_Export(std::string_view extension) {
  const auto chosen = wk::Select_File(wk::File_Mode::Save, "Graphic Plot File|*.ps; *.emf|",
                                      "Export Graphics Files");
  if (!chosen || ORBX_Kit::Trim(*chosen).empty()) return;
  const std::string name = Export_Name(*chosen, extension);
  const int w = Generic().generic_window;
  // The hardcopy takes the window's size in pixels, at least 1 by 1, so that the picture keeps the
  // proportions seen on the screen.
  if (!wk::Begin_Hardcopy(name, extension == "ps" ? wk::Export_Format::PostScript : wk::Export_Format::Emf,
                          std::max(wk::Drawing_Width(w), 1), std::max(wk::Drawing_Height(w), 1)))
    return Error("The graphic file could not be written: " + name);
  In_Hardcopy = true;
  Redraw_Generic_Plot();
  In_Hardcopy = false;
  if (!wk::End_Hardcopy()) Error("The graphic file could not be written: " + name);
}

// The printer of the system: the hardcopy options and the PostScript
// printer's file, or the print dialog where the system has one.
void Print_Generic_Plot() {
  Print_Picture(Generic().generic_window,
                [] {
                  In_Hardcopy = true;
                  Redraw_Generic_Plot();
                  In_Hardcopy = false;
                },
                "Incorrect Filename ");
}

// Leaves the mode open but without a plot. The welcome page is drawn at once here; later exposes
// draw it again because the reset leaves no curve.
void Close_Generic_File() {
  Release_Generic_Work(Generic());
  Reset_Generic_Graph();
  Draw_Generic_Welcome();
}

// Runs one menu command. The status is 0 when done, 1 when a read failed or was cancelled, and -1
// on Exit, which tells Generic_Graphics_Main to return. After a status of 1 no redraw is made
// here.
void Generic_Graphics_Command(int command, int& status) {
  Generic_Graph_State& g = Generic();
  status = 0;
  switch (command) {
    case Generic_Command::Open:
      Open_Generic_File(status);
      if (status == 0) Redraw_Generic_Plot();
      return;
    case Generic_Command::Reload: {
      // With no file chosen yet, Reload acts as Open.
      if (ORBX_Kit::Trim(g.file_name).empty()) {
        Open_Generic_File(status);
      } else {
        const std::string ext = Generic_Extension(g.file_name);
        if (ext == ".gdf") {
          Read_Gdf_File(std::string(g.file_name), status);
        } else if (ext == ".seq") {
          // With reload false the file is not read again: the dialog comes back with the
          // quantities already listed, so that other curves can be chosen from them.
          Read_Seq_File(g.file_name, false, status);
        } else {
          Error(Incompatible);
          status = 1;
        }
      }
      if (status == 0) Redraw_Generic_Plot();
      return;
    }
    case Generic_Command::Close: Close_Generic_File(); return;
    case Generic_Command::Print: Print_Generic_Plot(); return;
    case Generic_Command::Export_Ps: Generic_Graphics_Export("ps"); return;
    case Generic_Command::Export_Emf: Generic_Graphics_Export("emf"); return;
    case Generic_Command::Exit:
      Release_Generic_Work(g);
      if (wk::Window_Exists(g.generic_window)) wk::Close_Window(g.generic_window);
      // The window is already closed at this point, so the caller must leave its loop without
      // drawing again.
      status = -1;
      return;
    case Generic_Command::Preferences:
      // The new settings show at the next redraw (an expose, a read).
      Preferences_Dialog(g.generic_window);
      wk::Set_Background(wk::White);
      if (wk::Window_Exists(g.generic_window)) wk::Select_Drawing(g.generic_window);
      return;
    default: return;
  }
}

// ---- the parameter dialog of a summary file ------------------------------------

void Load_Seq_Dialog(int rows) {
  using F = wk::Field_Kind;
  // The columns are numbered from 1 in the order given here, and Read_Seq_File addresses them by
  // number: 1 is the tick and 2 the name in both grids, and in the ordinate grid 3 is the error
  // bar, 4 the marker and 5 the legend. Reordering them means changing those calls as well.
  wk::Field x_grid{.id = Seq_X_Grid, .kind = F::Grid, .row = 3, .column = 0, .lines = 10};
  x_grid.columns = {{"", wk::Cell_Kind::Check_Box}, {"X Axis Plot", wk::Cell_Kind::Text, -1, {}, false}};
  wk::Field y_grid{.id = Seq_Y_Grid, .kind = F::Grid, .row = 3, .column = 1, .column_span = 2, .lines = 10};
  y_grid.columns = {{"", wk::Cell_Kind::Check_Box},
                    {"Y Axis Plot", wk::Cell_Kind::Text, -1, {}, false},
                    {"E", wk::Cell_Kind::Check_Box},
                    {"M", wk::Cell_Kind::Check_Box},
                    {"L", wk::Cell_Kind::Check_Box}};
  // The order of the plot type items matters: Read_Seq_File takes choice 2 as "histo", 3 as
  // "polar" and anything else as "polyl".
  wk::Load_Dialog({.id = Seq_Dialog,
                   .title = "Generic Graphics Plots",
                   .fields = {{.id = Seq_Type_Radio, .kind = F::Radio_Group, .text = "Plot Type", .row = 0,
                               .column = 0, .row_span = 3, .items = {"PolyLine", "Histogram", "Polar"}},
                              {.id = Seq_Legends_Frame, .kind = F::Group_Box, .text = "Legends", .row = 0,
                               .column = 1, .row_span = 3, .column_span = 2},
                              {.id = 0, .kind = F::Label, .text = "Title:", .row = 0, .column = 1},
                              {.id = Seq_Title, .kind = F::Text, .row = 0, .column = 2},
                              {.id = 0, .kind = F::Label, .text = "X axis:", .row = 1, .column = 1},
                              {.id = Seq_Legend_X, .kind = F::Text, .row = 1, .column = 2},
                              {.id = 0, .kind = F::Label, .text = "Y axis:", .row = 2, .column = 1},
                              {.id = Seq_Legend_Y, .kind = F::Text, .row = 2, .column = 2},
                              {.id = Seq_X_Frame, .kind = F::Group_Box, .text = "X Axis Plot", .row = 3, .column = 0},
                              {.id = Seq_Y_Frame, .kind = F::Group_Box, .text = "Y Axis Plot", .row = 3, .column = 1,
                               .row_span = 2, .column_span = 2},
                              x_grid,
                              y_grid,
                              {.id = 0, .kind = F::Label, .text = "E=Error bar;  M= Marker;   L=Legend",
                               .row = 4, .column = 1},
                              {.id = wk::OK_Button, .kind = F::Push_Button, .text = "OK", .row = 5, .column = 1},
                              {.id = wk::Cancel_Button, .kind = F::Push_Button, .text = "Cancel", .row = 5,
                               .column = 2}},
                   .default_button = wk::OK_Button});
  wk::Set_Grid_Rows(Seq_Dialog, Seq_X_Grid, rows);
  wk::Set_Grid_Rows(Seq_Dialog, Seq_Y_Grid, rows);
}

// Switches the error bar and marker columns, which only the polyline type uses in this dialog. The
// legend column stays as it is for every type.
void Error_And_Info_Columns(bool enabled, int rows) {
  for (int r = 1; r <= rows; ++r)
    for (int c : {3, 4}) wk::Enable_Cell(Seq_Dialog, Seq_Y_Grid, r, c, enabled);
}

}  // namespace

// Replaces the extension of the chosen name, or adds one where there is none. For "ps", both
// "plot" and "plot.dat" give "plot.ps".
std::string Export_Name(std::string_view chosen, std::string_view extension) {
  const std::string name(ORBX_Kit::Trim_Right(chosen));
  const std::size_t slash = name.find_last_of('/');
  const std::size_t dot = name.find_last_of('.');
  // A point before the last slash belongs to a directory, not to an extension: "run.1/plot"
  // becomes "run.1/plot.ps" rather than "run.ps".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return name + "." + std::string(extension);
  return name.substr(0, dot + 1) + std::string(extension);
}

void Reset_Generic_Graph() {
  wk::Set_Background(wk::White);
  Reset_Generic_Plot(Generic());
}

void Draw_Generic_Welcome() {
  const Identity& id = Program_Identity();
  Begin_Generic_Drawing();
  wk::Set_Colour(wk::Blue);
  wk::Set_Text_Alignment(wk::Text_Across::Centre, wk::Text_Upright::Centre);
  wk::Set_Text_Font(wk::Font_Family::Mono, 0.07, true);
  wk::Draw_Text(0.5, 0.6, ORBX_Kit::Trim_Right(id.Program_Name));
  wk::Set_Text_Font(wk::Font_Family::Mono, 0.04, true, true);
  wk::Draw_Text(0.5, 0.5, "Generic Graphics Mode");
  wk::Set_Text_Font(wk::Font_Family::Mono, 0.03, true);
  wk::Draw_Text(0.5, 0.2, std::string(ORBX_Kit::Trim_Right(id.Program_Version)) + "  " +
                              std::string(ORBX_Kit::Trim_Right(id.Program_Date)));
}

// Draws the current plot on whichever target is active, the pane or a hardcopy. A plot type
// outside these five draws nothing and does not clear the surface.
void Redraw_Generic_Plot() {
  const std::string& t = Generic().plot_type;
  if (t == "polyl" || t == "scatt") Draw_Generic_XY();
  else if (t == "histo") Draw_Generic_Histogram();
  else if (t == "polar") Draw_Generic_Polar();
  else if (t == "piech") Draw_Generic_Pie();
}

// The file is read into a copy of the plot, cleared as every file starts
// but for the plot type, which a file without one takes from the plot shown
// before it: a file refused leaves the plot on show for the next expose.
void Read_Gdf_File(std::string_view name, int& status) {
  std::string message;
  Generic_Graph_State read = Generic();
  Reset_Generic_Plot(read);
  read.plot_type = Generic().plot_type;
  read.file_name = Generic().file_name;
  Read_Gdf_Lines(Generic_File_Lines(name), name, read, status, message);
  if (status != 0) return Error(message);
  // Reached only after a successful read. The assignment fills the same shared object, so
  // references to it held elsewhere, such as the one in Generic_Graphics_Main, stay valid and see
  // the new plot.
  Generic() = std::move(read);
}

// Lists the file's quantities, lets the user choose among them in a dialog, and builds the curves
// from the choice. The status is 0 only once the curves are built; a refused file and a cancelled
// dialog both give 1. The caller does the redraw.
void Read_Seq_File(std::string_view name, bool reload, int& status) {
  Generic_Graph_State& g = Generic();
  std::string message;
  status = 1;
  if (reload) {
    // The lines are read straight into the shared state, not into a copy as for a data file, so a
    // refused summary file does not keep the previous plot.
    Read_Seq_Lines(Generic_File_Lines(name), name, g, status, message);
    if (status != 0) return Error(message);
  } else if (g.n_names < 2 || g.select_y.size() != static_cast<std::size_t>(g.n_names)) {
    // An earlier read failed before its quantities were listed.
    return Error(std::string(name) + ": no quantities were read from this file; open it again");
  }
  status = 1;
  // The grids have at least 4 rows, so a short list leaves blank rows at the end. The row tests in
  // the message loop keep those from indexing the selections, which have no entry for them.
  const int n = g.n_names, rows = std::max(4, n);
  Load_Seq_Dialog(rows);
  wk::Set_Field_Choice(Seq_Dialog, Seq_Type_Radio, 1);
  wk::Set_Field_Text(Seq_Dialog, Seq_Title, ORBX_Kit::Trim_Right(g.title));
  if (!ORBX_Kit::Trim(g.legend_x).empty()) wk::Set_Field_Text(Seq_Dialog, Seq_Legend_X, g.legend_x);
  if (!ORBX_Kit::Trim(g.legend_y).empty()) wk::Set_Field_Text(Seq_Dialog, Seq_Legend_Y, g.legend_y);
  const bool polyline = g.plot_type == "polyl";
  for (int i = 1; i <= n; ++i) {
    const std::size_t s = static_cast<std::size_t>(i - 1);
    wk::Set_Cell_Text(Seq_Dialog, Seq_X_Grid, i, 2, g.param_names[s]);
    wk::Set_Cell_Text(Seq_Dialog, Seq_Y_Grid, i, 2, g.param_names[s]);
    wk::Set_Cell_Checked(Seq_Dialog, Seq_X_Grid, i, 1, g.select_x[s] == 1);
    wk::Set_Cell_Checked(Seq_Dialog, Seq_Y_Grid, i, 1, g.select_y[s] == 1);
    wk::Set_Cell_Checked(Seq_Dialog, Seq_Y_Grid, i, 5, g.select_legend[s] == 1);
    if (polyline) {
      wk::Set_Cell_Checked(Seq_Dialog, Seq_Y_Grid, i, 4, g.select_marker[s] == 1);
      wk::Set_Cell_Checked(Seq_Dialog, Seq_Y_Grid, i, 3, g.select_err[s] == 1);
    }
  }
  if (!polyline) Error_And_Info_Columns(false, rows);
  wk::Show_Dialog(Seq_Dialog);
  // The dialog needs the messages of changed fields to react to each tick. The earlier setting is
  // kept and put back after the loop, on OK and on Cancel alike.
  const bool field_messages = wk::Message_Enabled(wk::Message_Kind::Field_Changed);
  wk::Set_Message_Enabled(wk::Message_Kind::Field_Changed, true);
  // Copies one column of ticks into a selection list as 1 or 0, grid row i going to element i - 1.
  // The list must already hold n entries.
  const auto column = [&](int grid, int c, std::vector<int>& into) {
    for (int i = 1; i <= n; ++i) into[static_cast<std::size_t>(i - 1)] = wk::Cell_Checked(Seq_Dialog, grid, i, c) ? 1 : 0;
  };
  bool accepted = false;
  for (;;) {
    const wk::Message m = wk::Wait_Message();
    // The dialog holds the program until it is answered: a message for another window is dropped
    // here, except that an expose leads to Plot_Refresh.
    if (m.window != Seq_Dialog) {
      if (m.kind == wk::Message_Kind::Expose) Plot_Refresh();
      continue;
    }
    if (m.kind == wk::Message_Kind::Close_Request ||
        (m.kind == wk::Message_Kind::Push_Button && m.value == wk::Cancel_Button))
      break;
    if (m.kind == wk::Message_Kind::Push_Button && m.value == wk::OK_Button) {
      accepted = true;
      break;
    }
    if (m.kind != wk::Message_Kind::Field_Changed) continue;
    const int row = m.y;
    if (m.value == Seq_X_Grid && row >= 1 && row <= n) {
      const bool on = wk::Cell_Checked(Seq_Dialog, Seq_X_Grid, row, 1);
      // The abscissa grid allows one tick at most: all rows are cleared and only the row just
      // changed gets its state back. Unticking that row leaves no abscissa chosen, which
      // Build_Seq_Curves accepts.
      std::fill(g.select_x.begin(), g.select_x.end(), 0);
      for (int i = 1; i <= n; ++i) wk::Set_Cell_Checked(Seq_Dialog, Seq_X_Grid, i, 1, false);
      wk::Set_Cell_Checked(Seq_Dialog, Seq_X_Grid, row, 1, on);
      g.select_x[static_cast<std::size_t>(row - 1)] = on ? 1 : 0;
    } else if (m.value == Seq_Y_Grid && m.x == 1 && row >= 1 && row <= n) {
      column(Seq_Y_Grid, 1, g.select_y);
      // The whole column is counted after each change, and the tick that brings it to 41 is taken
      // back in both the list and the grid. The selection thus never exceeds the 40 entries of the
      // curve tables.
      if (std::count(g.select_y.begin(), g.select_y.end(), 1) > Max_Generic_Curves) {
        ORBX_Messages::Show_Info_Box("Maximum number of curves attained!");
        g.select_y[static_cast<std::size_t>(row - 1)] = 0;
        wk::Set_Cell_Checked(Seq_Dialog, Seq_Y_Grid, row, 1, false);
      }
    } else if (m.value == Seq_Type_Radio) {
      Error_And_Info_Columns(wk::Field_Choice(Seq_Dialog, Seq_Type_Radio) == 1, rows);
    }
  }
  if (accepted) {
    const int choice = wk::Field_Choice(Seq_Dialog, Seq_Type_Radio);
    g.plot_type = choice == 2 ? "histo" : choice == 3 ? "polar" : "polyl";
    g.title = ORBX_Kit::Cut_Text(wk::Field_Text(Seq_Dialog, Seq_Title), 132);
    g.legend_x = ORBX_Kit::Cut_Text(wk::Field_Text(Seq_Dialog, Seq_Legend_X), 132);
    g.legend_y = ORBX_Kit::Cut_Text(wk::Field_Text(Seq_Dialog, Seq_Legend_Y), 132);
    column(Seq_X_Grid, 1, g.select_x);
    column(Seq_Y_Grid, 5, g.select_legend);
    // For a histogram or a polar plot the error bar and marker columns are disabled, so their
    // lists keep the earlier choices instead of being overwritten.
    if (g.plot_type == "polyl") {
      column(Seq_Y_Grid, 4, g.select_marker);
      column(Seq_Y_Grid, 3, g.select_err);
    }
    column(Seq_Y_Grid, 1, g.select_y);
  }
  wk::Set_Message_Enabled(wk::Message_Kind::Field_Changed, field_messages);
  // The dialog is unloaded only after its fields and cells have been copied above, since they are
  // read from it by its number.
  wk::Unload_Dialog(Seq_Dialog);
  // The status is still 1 from above, so after a cancel the callers do not redraw.
  if (!accepted) return;
  Build_Seq_Curves(g, name, status, message);
  if (status != 0) Error(message);
}

// ---- the mode ------------------------------------------------------------------------

void Generic_Graphics_Main(bool open_at_start) {
  Generic_Graph_State& g = Generic();
  g.generic_window = wk::Open_Child_Window(
      {.title = "Generic Graphics on Dravelin",
       .width = 1000,
       .height = 600,
       .menu = Generic_Menu(),
       .tool_bar = Generic_Tool_Bar()});
  wk::Make_Drawing_Pane(g.generic_window);
  Reset_Generic_Graph();
  if (!open_at_start) {
    Draw_Generic_Welcome();
  } else {
    int status = 0;
    Open_Generic_File(status);
    if (status == 0) Redraw_Generic_Plot();
  }
  for (;;) {
    const wk::Message m = wk::Wait_Message();
    switch (m.kind) {
      case wk::Message_Kind::Menu_Command: {
        if (m.window != g.generic_window) break;
        int status = 0;
        Generic_Graphics_Command(m.value, status);
        if (status == -1) return;
        break;
      }
      case wk::Message_Kind::Resize:
      case wk::Message_Kind::Expose:
        if (m.window != g.generic_window) break;
        // Without a curve there is nothing to draw and no limits to scale by, so the welcome page
        // stands in for the plot.
        if (g.n_plots < 1) Draw_Generic_Welcome();
        else Redraw_Generic_Plot();
        break;
      case wk::Message_Kind::Close_Request:
        if (m.window == g.generic_window) {
          if (wk::Window_Exists(g.generic_window)) wk::Close_Window(g.generic_window);
          return;
        }
        if (m.window == 0) {
          // The main window's close box ends the mode and then the program.
          if (wk::Window_Exists(g.generic_window)) wk::Close_Window(g.generic_window);
          // This loop has already taken the message from the queue, so it is posted again for the
          // program's own loop to act on once the mode has returned.
          wk::Post_Message(m);
          return;
        }
        break;
      default: break;
    }
  }
}

}  // namespace Dravelin
