// The plot of the main window: the start screen, the rebuild after the
// profile list changed, the redraw and refresh of the present mode, the 2D
// profile plot, the calculation overlays, focus and the hardcopies.
//
// Every plot addresses the window in units 0..1200 across and 0..800 up;
// the plot area is (180, 120)-(1020, 680).  Each picture is drawn into an
// off-screen bitmap of the pane's size and put into the pane in one step.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <cstdio>
#include <limits>
#include <map>

#include "background_file.h"
#include "configuration.h"
#include "fit_selection.h"
#include "peak_lists.h"
#include "preferences.h"
#include "profile_list.h"
#include "quick_view.h"
#include "plot_drawing.h"
#include "root_window.h"
#include "series_views.h"
#include "text_math/kit_text.h"
#include "x_space.h"

namespace Dravelin {

namespace wk = Window_Kit;

namespace {

// Set while a hardcopy is the drawing target: the plot is drawn on it
// instead of into a new bitmap.
bool Drawing_Hardcopy = false;

// All window-unit coordinates below count on this 1200 by 800 space. The area fractions 0.15 and
// 0.85 of Plot_Area give 0.15 * 1200 = 180, 0.85 * 1200 = 1020, 0.15 * 800 = 120 and 0.85 * 800 =
// 680, the rectangle drawn as the frame, so these numbers must change together.
constexpr double Window_X = 1200.0, Window_Y = 800.0;
// Room left free at each side of a title that is too long for its window.
constexpr double Title_Margin = 20.0;

// The sizes the pictures' bitmaps were made at, by bitmap number.
std::map<int, std::pair<int, int>> Picture_Sizes;

}  // namespace

// The kit's Latin-1 texts (µ, Å) as the drawing routines take them.
std::string Latin1_To_Utf8(std::string_view s) {
  // The input must still be Latin-1: a text that is already UTF-8 would have its high bytes
  // encoded a second time. Convert once, at the point of drawing.
  std::string out;
  out.reserve(s.size());
  // The bytes are read as unsigned char, since a signed one above 0x7F would be negative and pass
  // the ASCII test.
  for (unsigned char c : s) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      // The two top bits go into the lead byte and the six low ones into the next. For µ, 0xB5,
      // that gives 0xC0 | 2 = 0xC2 and 0x80 | 0x35 = 0xB5; for Å, 0xC5, it gives 0xC3 0x85.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

void Whole_Window() {
  wk::Set_Area(0, 0, 1, 1);
  wk::Set_Units(0, 0, Window_X, Window_Y);
}

// After this call coordinates are data values, until Whole_Window puts the window units back. The
// limits must differ on both axes, which plot_graph2d and Plot_Prf_Window see to before they draw.
void Plot_Area(double x0, double y0, double x1, double y1) {
  wk::Set_Area(0.15, 0.15, 0.85, 0.85);
  wk::Set_Units(x0, y0, x1, y1);
}

// The bitmap `bitmap` of the window's pane size selected for drawing (or
// the hardcopy of the main window): the one of the last picture while the
// pane keeps its size (every picture begins by clearing the whole bitmap),
// else a new one.
void Begin_Picture(int window, int& bitmap) {
  // On a hardcopy the main window's target is already selected, so neither the target nor the
  // bitmap number may be touched here. End_Picture has the same test, and the two must stay in
  // step.
  if (Drawing_Hardcopy && window == 0) return;
  wk::Select_Drawing(window);
  // A pane that is collapsed to nothing still gets a bitmap of at least one pixel each way.
  const std::pair<int, int> size{std::max(wk::Drawing_Width(window), 1),
                                 std::max(wk::Drawing_Height(window), 1)};
  const bool kept = bitmap != 0 && wk::Bitmap_Exists(bitmap);
  // The size is looked up only for a bitmap that exists. If the map has no entry for it, the
  // lookup yields 0 by 0, which no pane size equals after the clamp above, so the bitmap is made
  // anew.
  if (!kept || Picture_Sizes[bitmap] != size) {
    if (kept) wk::Destroy_Bitmap(bitmap);
    // The old number's entry goes before the number is overwritten, so that no size is left behind
    // for a bitmap that is gone.
    Picture_Sizes.erase(bitmap);
    bitmap = wk::Create_Bitmap(size.first, size.second);
    Picture_Sizes[bitmap] = size;
  }
  wk::Select_Bitmap(bitmap);
  // Counts the main window's off-screen pictures. Hardcopies are not counted, since they have
  // returned above.
  if (window == 0) ++Root().Pictures_Drawn;
}
// Root().Plot_Bitmap is passed by reference, so a newly made bitmap's number is stored where
// End_Picture and Plot_Refresh look for it.
void Begin_Picture() { Begin_Picture(0, Root().Plot_Bitmap); }

void End_Picture(int window, int bitmap) {
  // On a hardcopy there is no bitmap to put, and selecting the window here would send whatever is
  // drawn next, such as the calculation overlay and the signature, to the pane instead of the
  // hardcopy.
  if (Drawing_Hardcopy && window == 0) return;
  wk::Select_Drawing(window);
  wk::Put_Bitmap(bitmap, window, 0, 0);
}
void End_Picture() { End_Picture(0, Root().Plot_Bitmap); }

// Fonts 1 Courier, 2 Helvetica, 3 Times, 4 Symbol; styles 1..9 (normal,
// bold, italic, underlined, opaque, and bold, italic and underlined
// together as B+I, B+I+U, I+U, B+U); a size of s thousandths draws
// characters 2s/1000 of the window high.
wk::Axes_Text_Style Axes_Text(int colour, int font, int style, int size, wk::Axes_Place place) {
  // Fonts other than 1 and 3 end as the sans family, Symbol included. A size below 1 counts as 1,
  // so a text always has some height; a size of 15 gives 2 * 15 / 1000 = 0.03 of the window's
  // height.
  return {.colour = wk::Colour_Of_Number(colour),
          .family = font == 1   ? wk::Font_Family::Mono
                    : font == 3 ? wk::Font_Family::Serif
                                : wk::Font_Family::Sans,
          .size = 2.0 * std::max(size, 1) / 1000.0,
          .bold = style == 2 || style == 6 || style == 7 || style == 9,
          .italic = style == 3 || style == 6 || style == 7 || style == 8,
          .place = place,
          .underline = style == 4 || style == 7 || style == 8 || style == 9,
          .opaque = style == 5};
}

void Set_Font(int font, int style, int size) {
  // The style table lives in Axes_Text alone, so that axes texts and plain texts read a style
  // number the same way. The colour 0 given here is not used: the caller sets the colour itself.
  const wk::Axes_Text_Style t = Axes_Text(0, font, style, size);
  wk::Set_Text_Font(t.family, t.size, t.bold, t.italic, t.underline, t.opaque);
}

wk::Text_Across Turned_Title_Across(int where, int turn) {
  if (where == 1) return wk::Text_Across::Centre;
  // The alignment makes a title at an end of the axis run inwards from that end. At the top a
  // title turned by -90 starts there (Left) and one turned by +90 finishes there (Right); at the
  // foot the two change places.
  return (where == 0) == (turn == 1) ? wk::Text_Across::Left : wk::Text_Across::Right;
}

bool Set_Curve_Line(int line_style, int pitch) {
  // The false result tells the caller to leave out the line; the kit's present line style then
  // stays as it was.
  if (line_style < 0) return false;
  static constexpr wk::Line_Style styles[] = {wk::Line_Style::Solid, wk::Line_Style::Dot,
                                              wk::Line_Style::Dash, wk::Line_Style::Dash_Dot,
                                              wk::Line_Style::Dash_Dot_Dot};
  // Styles 0 to 4 pick a table entry and a larger number takes the last one. The pitch is held to
  // 1..5.
  wk::Set_Line_Style(styles[std::min(line_style, 4)], std::clamp(pitch, 1, 5));
  return true;
}

// Marker types 1 none, 2 circle, 3..8 the six others; false for none.
bool Set_Curve_Marker(int type, int size) {
  if (type <= 1) return false;
  static constexpr wk::Marker shapes[] = {wk::Marker::Circle,   wk::Marker::Square,
                                          wk::Marker::Triangle, wk::Marker::Diamond,
                                          wk::Marker::Plus,     wk::Marker::Cross,
                                          wk::Marker::Star};
  // Type 2 is the first shape and type 8 the seventh; a larger type takes the last. A size of 10
  // gives 1.5 * 10 / 1000 = 0.015.
  wk::Set_Marker(shapes[std::min(type - 2, 6)], 1.5 * std::max(size, 1) / 1000.0);
  return true;
}

namespace {

std::size_t Points_Of(const Diffraction_Pattern& p) {
  // The stated count is not relied on alone: a negative Npts counts as 0, and a count beyond
  // either array is cut to the shorter one. With Npts 500, 500 x values and 480 y values the
  // result is 480, so loops up to it stay inside both arrays.
  return std::min<std::size_t>(static_cast<std::size_t>(std::max(p.Npts, 0)),
                               std::min(p.X.size(), p.Y.size()));
}

// The plot area's limits and the target's size in pixels: markers are
// placed at the centres of the pixels they fall in, and a marker whose
// pixel already holds one of its curve is not drawn again (a dense
// pattern has a hundred points to a pixel column; the picture is the same
// with or without them).
struct Marker_Grid {
  double x0 = 0, x1 = 1, y0 = 0, y1 = 1;
  int width = 1, height = 1;
};
// Begin_Frame fills this for the picture being drawn and Draw_Grid_Markers reads it, so a frame
// must be begun before a curve with markers is drawn. Two pictures cannot be drawn in turns
// without beginning the frame again.
Marker_Grid Grid;
// Switched by Set_Marker_Thinning. When false, points that share a pixel are all passed to the
// kit.
bool Thin_Markers = true;

void Draw_Grid_Markers(std::span<const float> x, std::span<const float> y) {
  const Marker_Grid g = Grid;  // (a copy: the stores below cannot change it)
  const std::size_t n = std::min(x.size(), y.size());
  // The same mapping as Plot_Area, worked out in pixels: the area starts at 0.15 of the target and
  // spans 0.7 of it. With a width of 1000, x0 falls on pixel 150 and x1 on 850. If the fractions
  // in Plot_Area change, these must follow, or the markers leave their lines.
  const double ax = 0.7 * g.width / (g.x1 - g.x0), ay = 0.7 * g.height / (g.y1 - g.y0);
  const double bx = 0.15 * g.width, by = 0.15 * g.height;
  // Static so that their storage is kept from one curve to the next; they must be cleared on
  // entry, and the function cannot run in two threads at once.
  static std::vector<std::int32_t> columns, rows;  // reused
  columns.clear();
  rows.clear();
  // One cell for each pixel row of the picture, and one more for the row just below and the row
  // just above it, hence the + 2. A cell holds the stamp of the last column in which that row got
  // a marker.
  std::vector<std::uint32_t> seen(static_cast<std::size_t>(g.height) + 2, 0);
  // The stamp is raised before its first use, so the zeros in the cells never match it. A new
  // column needs just a new stamp, not a pass that clears all the rows.
  std::uint32_t column_stamp = 0;
  // Points are limited to within 1e9 pixels below, so this start value equals no real column and
  // the first thinned point always opens a new one.
  long last_column = std::numeric_limits<long>::min();
  for (std::size_t i = 0; i < n; ++i) {
    const double px = bx + (x[i] - g.x0) * ax, py = by + (y[i] - g.y0) * ay;
    // A point far off the picture (or not finite) has no marker to see.
    if (!(std::abs(px) < 1e9 && std::abs(py) < 1e9)) continue;
    long ix = static_cast<long>(px), iy = static_cast<long>(py);  // the floors
    // The conversion cuts towards zero, which is the floor for positive values alone. For px =
    // -0.5 it gives 0, and as 0 > -0.5 one is taken off, giving column -1.
    ix -= static_cast<double>(ix) > px;
    iy -= static_cast<double>(iy) > py;
    // The row test keeps the index iy + 1 within 0..height + 1, the bounds of seen. Points further
    // up or down skip the thinning and are still handed on.
    if (Thin_Markers && iy >= -1 && iy <= g.height) {
      // Only the column just before is remembered, which is enough for points in order of x. If x
      // goes back to an earlier column, that column gets a fresh stamp and its markers may be
      // drawn twice, with no harm to the picture.
      if (ix != last_column) {
        last_column = ix;
        ++column_stamp;
      }
      std::uint32_t& cell = seen[static_cast<std::size_t>(iy + 1)];
      if (cell == column_stamp) continue;
      cell = column_stamp;
    }
    // (Rows of the picture count downwards.)
    columns.push_back(static_cast<std::int32_t>(ix));
    // With a height of 800, iy = 0 at the foot becomes row 799 and iy = 799 becomes row 0.
    rows.push_back(static_cast<std::int32_t>(g.height - 1 - iy));
  }
  wk::Draw_Pixel_Markers(columns, rows);
}

void Curve(std::span<const float> x, std::span<const float> y, int colour, int line_style,
           int pitch, int marker, int marker_size, bool line) {
  // Markers and line share this colour. A caller that wants the line in another colour passes line
  // = false and draws the line itself, as plot_graph2d does.
  wk::Set_Colour(colour);
  if (Set_Curve_Marker(marker, marker_size)) {
    // Resets a dashed or dotted style that an earlier curve may have left, before the markers are
    // drawn.
    wk::Set_Line_Style(wk::Line_Style::Solid, 1);
    Draw_Grid_Markers(x, y);
  }
  if (line && Set_Curve_Line(line_style, pitch)) wk::Draw_Polyline(x, y);
}

// The points of increasing x that the view shows, with one neighbour on
// each side for the lines and those whose markers reach into the area.
std::pair<std::size_t, std::size_t> Visible_Points(std::span<const float> x, float x_min,
                                                   float x_max) {
  if (x.empty()) return {0, 0};
  const bool increasing = x.front() <= x.back();
  // The binary searches below need x in rising order. A list that runs downwards is given back
  // whole, which costs time but loses no point.
  if (!increasing) return {0, x.size()};
  // For a view of 10..20 the margin is 0.2: the search takes the points from 9.8 to 20.2 and then
  // one more at each end, so that lines run on to the edge of the area. The result is a half-open
  // range, first included and last not.
  const float margin = 0.02f * (x_max - x_min);
  auto lo = std::lower_bound(x.begin(), x.end(), x_min - margin);
  auto hi = std::upper_bound(lo, x.end(), x_max + margin);
  std::size_t a = static_cast<std::size_t>(lo - x.begin()), b = static_cast<std::size_t>(hi - x.begin());
  if (a > 0) --a;
  if (b < x.size()) ++b;
  return {a, b};
}

// The observed points of a "MONO" profile with their error bars of one
// standard deviation (the record holds variances).
void Error_Bars(const Diffraction_Pattern& p, std::size_t n) {
  // With fewer variances than points nothing is drawn, neither bars nor points.
  if (p.Sigma.size() < n) return;
  std::vector<double> x(n), y(n), e(n);
  for (std::size_t i = 0; i < n; ++i) {
    x[i] = p.X[i];
    y[i] = p.Y[i];
    // A variance of 25 gives a bar of 5 up and 5 down. A negative one is taken as 0, since its
    // root would not be a number.
    e[i] = std::sqrt(std::max(0.0f, p.Sigma[i]));
  }
  wk::Set_Line_Style(wk::Line_Style::Solid, 1);
  wk::Draw_Error_Bars(x, y, e, e);
}

// The title, cut before "CELL:" for a single profile.
std::string Plot_Title(int n) {
  const Plotter_Preferences& pr = Preferences();
  // The single title of the preferences counts only from five characters on; a shorter one gives
  // way to the profile's own title. Profiles are numbered from 1, so Profiles[1] is the first one.
  if (n >= 2) return std::string(ORBX_Kit::Trim_Right(pr.Title_Multi));
  if (n < 1) return "";
  if (ORBX_Kit::Trim_Right(pr.Title_Single).size() >= 5)
    return std::string(ORBX_Kit::Trim_Right(pr.Title_Single));
  std::string t = List().Profiles[1].Title;
  if (const std::size_t at = t.find("CELL:"); at != std::string::npos) t.resize(at);
  return std::string(ORBX_Kit::Trim_Right(t));
}

void Draw_Titles(int n) {
  const Plotter_Preferences& pr = Preferences();
  Root_State& r = Root();
  const Profile_List& l = List();
  Whole_Window();
  wk::Set_Line_Style(wk::Line_Style::Solid, 1);
  // Positions 2, 3 and 4 are left, centre and right, at the x of the plot area's left edge, middle
  // and right edge. Other values leave the title out.
  if (pr.Title_Position >= 2 && pr.Title_Position <= 4) {
    wk::Set_Colour(pr.Title_Colour);
    Set_Font(pr.Title_Font, pr.Title_Style, pr.Title_Size);
    const double x = pr.Title_Position == 2 ? 180 : pr.Title_Position == 3 ? 600 : 1020;
    wk::Set_Text_Alignment(pr.Title_Position == 2   ? wk::Text_Across::Left
                           : pr.Title_Position == 3 ? wk::Text_Across::Centre
                                                    : wk::Text_Across::Right,
                           wk::Text_Upright::Bottom);
    wk::Draw_Text(x, 700, Latin1_To_Utf8(Plot_Title(n)));
  }
  // A profile's own axis titles stand for the x-space's when no
  // profile-file profile is shown.
  if (!l.Prf_In_Memory && n >= 1) {
    // This changes the titles kept in Root, not just this drawing: they stay in force for later
    // pictures until something sets them again. A blank legend leaves the present title alone.
    if (!ORBX_Kit::Trim(l.Profiles[1].Legend_Y).empty()) r.Y_Axis_Title = l.Profiles[1].Legend_Y;
    if (!ORBX_Kit::Trim(l.Profiles[1].Legend_X).empty()) r.X_Axis_Title = l.Profiles[1].Legend_X;
  }
  const int yp = pr.LabelY_Position;
  if (yp >= 2 && yp <= 10) {
    wk::Set_Colour(pr.LabelY_Colour);
    Set_Font(pr.LabelY_Font, pr.LabelY_Style, pr.LabelY_Size);
    // Nine positions packed as place times three plus turn. Position 6 gives 4, so place 1 and
    // turn 1: centred and turned by -90 degrees. Position 8 gives 6, so place 2 and turn 0:
    // upright letters at the foot.
    const int where = (yp - 2) / 3, turn = (yp - 2) % 3;  // top, centre, bottom; vert, -, +
    const double y = where == 0 ? 680 : where == 1 ? 400 : 120;
    const std::string text = Latin1_To_Utf8(ORBX_Kit::Trim_Right(r.Y_Axis_Title));
    if (turn == 0) {
      // Vertical letters, one under the other.
      wk::Set_Text_Alignment(wk::Text_Across::Centre, wk::Text_Upright::Centre);
      // The letter height of Set_Font turned into window units: a size of 20 gives 2 * 20 * 800 /
      // 1000 = 32 units from one letter to the next.
      const double step = 2.0 * pr.LabelY_Size * Window_Y / 1000.0;
      // The letters are cut from the Latin-1 text, where one byte is one character, and converted
      // one at a time. Cutting the UTF-8 text would split µ or Å in two.
      const std::string plain(ORBX_Kit::Trim_Right(r.Y_Axis_Title));
      // The upper edge of the column of letters, set so that it begins at 680, is centred on 400
      // or ends at 120. Four letters of 32 units centred have their top at 400 + 64 = 464, and the
      // first letter's middle lies at 448.
      const double top = where == 0 ? y : where == 1 ? y + 0.5 * step * plain.size()
                                                     : y + step * plain.size();
      for (std::size_t i = 0; i < plain.size(); ++i)
        wk::Draw_Text(30, top - step * (i + 0.5), Latin1_To_Utf8(plain.substr(i, 1)));
    } else {
      wk::Set_Text_Angle(turn == 1 ? -90.0 : 90.0);
      wk::Set_Text_Alignment(Turned_Title_Across(where, turn), wk::Text_Upright::Centre);
      wk::Draw_Text(30, y, text);
      // The angle is put back to 0, or the x title and the legend would be drawn turned as well.
      wk::Set_Text_Angle(0);
    }
  }
  const int xp = pr.LabelX_Position;
  if (xp >= 2 && xp <= 4) {
    wk::Set_Colour(pr.LabelX_Colour);
    Set_Font(pr.LabelX_Font, pr.LabelX_Style, pr.LabelX_Size);
    wk::Set_Text_Alignment(xp == 2   ? wk::Text_Across::Left
                           : xp == 3 ? wk::Text_Across::Centre
                                     : wk::Text_Across::Right,
                           wk::Text_Upright::Bottom);
    wk::Draw_Text(xp == 2 ? 180 : xp == 3 ? 600 : 1020, 30,
                  Latin1_To_Utf8(ORBX_Kit::Trim_Right(r.X_Axis_Title)));
  }
}

void Draw_Legend(int n) {
  const Plotter_Preferences& pr = Preferences();
  // Rows are 0.02 * 800 = 16 units apart from 640 down, so the 32nd lies at 144, still above the
  // foot of the plot area at 120. More profiles than that get no legend at all.
  if (pr.Legend_Position <= 1 || pr.Legend_Position > 4 || n > 32) return;
  const Profile_List& l = List();
  const double x = (pr.Legend_Position == 2 ? 0.18 : pr.Legend_Position == 3 ? 0.7 : 0.87) * Window_X;
  Whole_Window();
  for (int k = 1; k <= n; ++k) {
    // The twelve styles repeat: profile 13 has the style of profile 1. plot_graph2d picks styles
    // by the same rule, so legend and curves agree.
    const Profile_Style& s = pr.Profile_Styles[(k - 1) % 12];
    const float y = static_cast<float>((0.8 - 0.02 * (k - 1)) * Window_Y);
    const float sx[2] = {static_cast<float>(x), static_cast<float>(x + 30)}, sy[2] = {y, y};
    wk::Set_Colour(s.Line_Colour);
    wk::Set_Line_Style(wk::Line_Style::Solid, 1);
    wk::Draw_Polyline(sx, sy);
    const float mx[1] = {static_cast<float>(x + 15)}, my[1] = {y};
    wk::Set_Colour(s.Marker_Colour);
    if (Set_Curve_Marker(s.Marker_Type, s.Marker_Size)) wk::Draw_Markers(mx, my);
    wk::Set_Colour(s.Line_Colour);
    Set_Font(pr.Legend_Font, pr.Legend_Style, pr.Legend_Size);
    wk::Set_Text_Alignment(wk::Text_Across::Left, wk::Text_Upright::Centre);
    wk::Draw_Text(x + 38, y, Latin1_To_Utf8(ORBX_Kit::Trim_Right(l.Companions[k].File_Name)));
  }
}

// The tick-colour table of "Distance" profiles.
int Tick_Colour(int code) {
  static constexpr int table[19] = {
      RGB(0, 255, 0),    RGB(255, 0, 0),   RGB(0, 0, 255),    RGB(255, 255, 0), RGB(255, 0, 255),
      RGB(0, 255, 255),  RGB(0, 0, 0),     RGB(31, 131, 184), RGB(0, 0, 191),   RGB(234, 234, 0),
      RGB(255, 62, 62),  RGB(255, 0, 0),   RGB(249, 87, 9),   RGB(206, 86, 0),  RGB(28, 209, 67),
      RGB(179, 21, 0),   RGB(7, 178, 1),   RGB(41, 130, 0),   RGB(75, 46, 10)};
  // The remainder lies in 1..19 for the 19 entries, with 0 and negative values taken as 1. Code 20
  // gives 0 and so the first colour; code 39 gives 19 and the last.
  int i = code % 20;
  if (i < 1) i = 1;
  return table[i - 1];
}

// The calculated curve and the difference (observed - calculated + zero)
// of a profile-file profile's points first..last, in the profile-file
// styles ("MONO" with their markers).
// The picture's background and plot area filled, the marker grid and the
// plot area's units over the limits.
void Begin_Frame(int window, int background, int area, float x_min, float x_max, float y_min,
                 float y_max) {
  // Set before anything is drawn, so that the markers of this picture use its own limits. The
  // hardcopies are made at the pane's size too, so the same grid holds for them.
  Grid = {x_min, x_max, y_min, y_max, std::max(wk::Drawing_Width(window), 1),
          std::max(wk::Drawing_Height(window), 1)};
  Whole_Window();
  wk::Set_Background(wk::Colour_Of_Number(background));
  // The whole target is cleared, which is what allows Begin_Picture to hand out the previous
  // picture's bitmap again.
  wk::Clear_Drawing();
  wk::Set_Colour(area);
  wk::Set_Fill(wk::Fill_Style::Solid);
  wk::Draw_Rectangle(180, 120, 1020, 680);
  wk::Set_Fill(wk::Fill_Style::Outline);
  // Leaves data units in force, which the curves drawn next rely on.
  Plot_Area(x_min, y_min, x_max, y_max);
}

void Prf_Curves(const Diffraction_Pattern& p, bool mono, std::size_t first, std::size_t last,
                float diff_zero, bool calculated, bool difference) {
  const Plotter_Preferences& pr = Preferences();
  // The range is half open, and last must lie within X, Y and Ycalc alike. Both callers get it by
  // cutting the point count to the length of Ycalc before they ask Visible_Points.
  const std::size_t nc = last - first;
  if (nc == 0) return;
  const std::span<const float> x(p.X.data() + first, nc);
  if (calculated)
    Curve(x, std::span<const float>(p.Ycalc.data() + first, nc), pr.Ycalc_Colour, pr.Ycalc_Line_Style,
          pr.Ycalc_Pitch, mono ? pr.Ycalc_Marker : 1, pr.Ycalc_Marker_Size, true);
  if (difference) {
    std::vector<float> d(nc);
    // The difference is moved to its own zero line below the profile. With observed 120,
    // calculated 100 and a zero of -140 it is drawn at -120.
    for (std::size_t i = 0; i < nc; ++i) d[i] = diff_zero + (p.Y[first + i] - p.Ycalc[first + i]);
    Curve(x, d, pr.Ydif_Colour, pr.Ydif_Line_Style, pr.Ydif_Pitch, mono ? pr.Ydif_Marker : 1,
          pr.Ydif_Marker_Size, true);
  }
}

void Prf_Decorations(int n, float x_min, float x_max, float y_min, float y_max) {
  const Profile_List& l = List();
  const Root_State& r = Root();
  const Plotter_Preferences& pr = Preferences();
  const int k = l.ProfilePRFactive;
  if (k < 1 || k > n) {
    // The rebuild keeps the index in range; a stale one draws nothing.
    std::fprintf(stderr, "Fault /drvlo_graphics/plot_graph2d/%s\n", k < 1 ? "034" : "035");
    return;
  }
  const Diffraction_Pattern& p = l.Profiles[k];
  const Profile_Companion& c = l.Companions[k];
  const bool mono = c.File_Kind == "MONO";
  // Cut to the calculated values as well, since Prf_Curves reads X, Y and Ycalc at the same
  // indices.
  const std::size_t all = std::min(Points_Of(p), p.Ycalc.size());
  const auto [first, last] = Visible_Points(std::span<const float>(p.X.data(), all), x_min, x_max);
  Plot_Area(x_min, y_min, x_max, y_max);
  Prf_Curves(p, mono, first, last, r.Diff_Zero, r.Show_Ycalc, r.Show_Ydif);
  Plot_Area(x_min, y_min, x_max, y_max);
  wk::Set_Colour(pr.Refl_Colour);
  wk::Set_Line_Style(wk::Line_Style::Solid, std::clamp(pr.Refl_Pitch, 1, 5));
  if (!r.Show_Reflections || c.N_Phases <= 0) return;
  const bool distance = ORBX_Kit::Trim_Right(p.Scat_Var) == "Distance";
  // The reflection count is held to the shorter of the position and phase lists, as Npts is in
  // Points_Of.
  const int nr = std::min<int>(c.N_Refl, static_cast<int>(std::min(c.Refl_Pos.size(), c.Refl_Phase.size())));
  for (int j = 0; j < nr; ++j) {
    const int ph = c.Refl_Phase[j];
    // Phases count from 1, and Lay_Out_Ticks sets rows for at most 16 of them, so a reflection
    // outside that range has no row and is passed over.
    if (ph < 1 || ph > std::min(r.N_Phases, 16)) continue;
    // Sets the colour for this tick alone; a "Distance" reflection beyond the end of the code list
    // keeps the colour of the one before it.
    if (distance && j < static_cast<int>(c.Refl_Code.size())) wk::Set_Colour(Tick_Colour(c.Refl_Code[j]));
    wk::Draw_Line(c.Refl_Pos[j], r.Diff_Zero + r.Tick_Top[ph - 1], c.Refl_Pos[j],
                  r.Diff_Zero + r.Tick_Bottom[ph - 1]);
  }
}

// The tick rows of the phases below a zone.
void Lay_Out_Ticks(float zone) {
  Root_State& r = Root();
  if (r.N_Phases <= 0) return;
  // The zone is divided into 8 units for a phase, 7 for the tick and 1 for the gap, and 20 for the
  // margins. With two phases the unit is zone / 36: the first row runs from 26 down to 19 units
  // and the second from 18 to 11. The heights are measured up from Diff_Zero, which is added when
  // the ticks are drawn.
  r.Tick_Unit = zone / static_cast<float>(8 * r.N_Phases + 20);
  for (int p = 1; p <= std::min(r.N_Phases, 16); ++p) {
    r.Tick_Top[p - 1] = zone - static_cast<float>(8 * (p - 1) + 10) * r.Tick_Unit;
    r.Tick_Bottom[p - 1] = zone - static_cast<float>(8 * (p - 1) + 17) * r.Tick_Unit;
  }
}

// The point marker of the overlays: an olive disc under a dark blue one.
void Draw_Point_Marker(double x, double y, double r) {
  // Leaves the colour dark blue and the fill as outline, so a caller that goes on to draw lines
  // must set its colour again. The callers here take the radius as a fraction of the view's x
  // span, so the marker keeps its size when zooming.
  wk::Set_Fill(wk::Fill_Style::Solid);
  wk::Set_Colour(RGB(128, 128, 0));
  wk::Draw_Circle(x, y, 1.2 * r);
  wk::Set_Colour(RGB(0, 0, 200));
  wk::Draw_Circle(x, y, r);
  wk::Set_Fill(wk::Fill_Style::Outline);
}

void Draw_Peak_Lines(float, float, float y_min, float) {
  const Peak_Table& t = Peaks();
  if (t.N_Peaks <= 0) return;
  wk::Set_Colour(RGB(0, 0, 0));
  wk::Set_Line_Style(wk::Line_Style::Solid, 2);
  for (int i = 0; i < std::min(t.N_Peaks, Max_Peaks); ++i)
    wk::Draw_Line(t.Peak_Pos[i], y_min, t.Peak_Pos[i], t.Peak_Int[i]);
}

void Draw_Background_Line(float x_min, float x_max, float, float) {
  const Background_Table& b = Background_Points();
  const int n = std::min(b.N_Bgr_Points, Max_Background_Points);
  // A line needs two points; a single background point shows neither a line nor a marker.
  if (n < 2) return;
  wk::Set_Colour(RGB(0, 0, 255));
  wk::Set_Line_Style(wk::Line_Style::Solid, 2);
  for (int i = 1; i < n; ++i)
    wk::Draw_Line(b.Bgr_Pos[i], b.Bgr_Value[i], b.Bgr_Pos[i - 1], b.Bgr_Value[i - 1]);
  wk::Set_Line_Style(wk::Line_Style::Solid, 1);
  // The markers come after all the segments, so that no line crosses a disc.
  for (int i = 0; i < n; ++i) Draw_Point_Marker(b.Bgr_Pos[i], b.Bgr_Value[i], 0.005 * (x_max - x_min));
}

void Draw_HKL_Lines(float, float, float y_min, float) {
  const HKL_Gen_List& g = Generated_Reflections();
  if (g.N_Refl <= 0) return;
  wk::Set_Colour(RGB(0, 128, 0));
  wk::Set_Line_Style(wk::Line_Style::Solid, 1);
  for (int i = 0; i < std::min(g.N_Refl, Max_Generated_Reflections); ++i)
    wk::Draw_Line(g.Position[i], y_min, g.Position[i], g.Tick_Top[i]);
}

void Draw_Fit_Selection(float x_min, float x_max, float, float) {
  const Fit_Peak_Table& t = Fit_Selection();
  const double r = 0.003 * (x_max - x_min);
  // The selection is built up in order: first point, second point, then peaks. Drawing stops at
  // the first step not yet done.
  if (!t.Bgr_Set1) return;
  Draw_Point_Marker(t.Bgr_X1, t.Bgr_Y1, r);
  if (!t.Bgr_Set2) return;
  Draw_Point_Marker(t.Bgr_X2, t.Bgr_Y2, r);
  // The straight background through the two points, y = a * x + b. With (10, 100) and (20, 300), a
  // is 20 and b is -100, so a peak at 15 has its foot at 200. Two points at the same x would
  // divide by zero and are given slope 0.
  const double a = t.Bgr_X2 != t.Bgr_X1 ? (t.Bgr_Y2 - t.Bgr_Y1) / (t.Bgr_X2 - t.Bgr_X1) : 0.0;
  const double b = t.Bgr_Y1 - a * t.Bgr_X1;
  wk::Set_Colour(RGB(0, 0, 0));
  wk::Set_Line_Style(wk::Line_Style::Solid, 1);
  wk::Draw_Line(t.Bgr_X1, t.Bgr_Y1, t.Bgr_X2, t.Bgr_Y2);
  for (const Fit_Peak& p : t.Peaks) {
    // Peaks fill the table from the front, so the first undefined entry ends the list.
    if (!p.Defined) break;
    Draw_Point_Marker(p.Position, p.Height, r);
    wk::Set_Colour(RGB(0, 0, 255));
    wk::Draw_Line(p.Position, p.Height, p.Position, a * p.Position + b);
    if (p.Width_Defined) {
      Draw_Point_Marker(p.Half_X, p.Half_Y, r);
      // One side of the half width is stored and the other is its mirror image about the peak: a
      // peak at 15 with Half_X 14.5 gets its second marker at 15.5.
      Draw_Point_Marker(2.0 * p.Position - p.Half_X, p.Half_Y, r);
      wk::Set_Colour(RGB(0, 0, 255));
      wk::Draw_Line(p.Half_X, p.Half_Y, 2.0 * p.Position - p.Half_X, p.Half_Y);
    }
  }
}

// The overlay of the present calculation kind.
void Calculation_Overlay() {
  // Called after End_Picture, so on the screen the overlay goes into the pane and not into the
  // bitmap. Plot_Refresh can therefore put the bitmap back, wiping the old overlay, and draw the
  // new one over it. On a hardcopy the target is unchanged and the overlay lands there.
  const Root_State& r = Root();
  if (r.Plot_Mode != "calculation") return;
  const float x0 = r.View_X_Min, x1 = r.View_X_Max, y0 = r.View_Y_Min, y1 = r.View_Y_Max;
  Plot_Area(x0, y0, x1, y1);
  switch (r.Calculation_Sub_Mode) {
    case 1: Draw_Fit_Selection(x0, x1, y0, y1); break;
    case 2: Draw_Peak_Lines(x0, x1, y0, y1); break;
    case 3: Draw_Background_Line(x0, x1, y0, y1); break;
    case 4: Draw_HKL_Lines(x0, x1, y0, y1); break;
    default: break;
  }
  Whole_Window();
  wk::Set_Line_Style(wk::Line_Style::Solid, 1);
}

}  // namespace

void Set_Marker_Thinning(bool on) { Thin_Markers = on; }

void Begin_Window_Picture(int window, int& bitmap) { Begin_Picture(window, bitmap); }

void Plot_Empty_Window() {
  const Plotter_Preferences& p = Preferences();
  const Identity& id = Program_Identity();
  Begin_Picture();
  Whole_Window();
  wk::Set_Background(wk::Colour_Of_Number(p.Start_Background));
  wk::Clear_Drawing();
  wk::Set_Colour(p.Start_Text_Colour);
  wk::Set_Text_Alignment(wk::Text_Across::Centre, wk::Text_Upright::Centre);
  wk::Set_Text_Font(wk::Font_Family::Mono, 0.07, true);
  wk::Draw_Text(600, 480, id.Program_Name);
  wk::Set_Text_Font(wk::Font_Family::Mono, 0.04, true, true);
  wk::Draw_Text(600, 400, id.Program_Subtitle);
  wk::Draw_Text(600, 360, id.Program_Platforms);
  wk::Set_Text_Font(wk::Font_Family::Mono, 0.03, true);
  wk::Draw_Text(600, 160, std::string(ORBX_Kit::Trim(id.Program_Version)) + "  " +
                              std::string(ORBX_Kit::Trim(id.Program_Date)));
  End_Picture();
}

void Trimmed_X_Extent(float& x_min, float& x_max, bool& empty) {
  const Profile_List& l = List();
  // Starting from the reversed extremes, the first profile sets both limits; with no profile they
  // stay reversed and the result is reported as empty.
  x_min = std::numeric_limits<float>::max();
  x_max = -x_min;
  for (int k = 1; k <= l.nperfiles; ++k) {
    const Diffraction_Pattern& p = l.Profiles[k];
    const Profile_Companion& c = l.Companions[k];
    // Regions that reach a side of the profile trim it, those in the middle do not. With data
    // 5..120 and regions 0..10, 10..12 and 110..180, the low limit moves to 10 and then to 12, and
    // the high limit to 110. The regions are taken in list order, each tested against the limit
    // moved so far.
    float lo = p.Xmin, hi = p.Xmax;
    const int ne = std::min(c.N_Excl, Max_Excluded_Regions);
    for (int j = 0; j < ne; ++j)
      if (c.Excl_Low[j] <= 0.0f || c.Excl_Low[j] <= lo) lo = std::max(lo, c.Excl_High[j]);
    for (int j = 0; j < ne; ++j)
      if (c.Excl_High[j] >= hi) hi = std::min(hi, c.Excl_Low[j]);
    // The result spans the trimmed ranges of all profiles together: an end excluded in one profile
    // remains if another has data there.
    x_min = std::min(x_min, lo);
    x_max = std::max(x_max, hi);
  }
  // Written as a negation so that limits that are not numbers count as empty too. The caller must
  // then not use x_min and x_max.
  empty = !(x_min < x_max);
}

void Reset_View_X_Range() {
  Root_State& r = Root();
  const Profile_List& l = List();
  float lo = std::numeric_limits<float>::max(), hi = -lo;
  for (int k = 1; k <= l.nperfiles; ++k) {
    const Diffraction_Pattern& p = l.Profiles[k];
    const std::size_t n = Points_Of(p);
    if (n == 0) continue;
    // Takes the first and last points as the ends of a profile, so no search through its points is
    // needed.
    lo = std::min(lo, p.X[0]);
    hi = std::max(hi, p.X[n - 1]);
  }
  if (Preferences().Ignore_Excl_At_Sides) {
    float t0 = 0, t1 = 0;
    bool empty = true;
    Trimmed_X_Extent(t0, t1, empty);
    if (!empty) {
      lo = t0;
      hi = t1;
    }
  }
  // With no points lo is still above hi and the range becomes 0..1; a single point at 30 gives
  // 30..31. A range of zero width would make the plot's scale divide by zero.
  if (!(lo < hi)) {
    // One point, or none: a unit range about it.
    if (lo > hi) lo = hi = 0;
    hi = lo + 1;
  }
  r.Data_X_Min = lo;
  r.Data_X_Max = hi;
  // The view is set to the full data range as well, so a zoom in x is lost here.
  r.View_X_Min = lo;
  r.View_X_Max = hi;
}

void Plot_ReMake() {
  Root_State& r = Root();
  Profile_List& l = List();
  if (r.Plot_Mode != "none" && r.Plot_Mode != "single" && r.Plot_Mode != "multi") {
    // The menus keep the rebuild out of the other modes: log and go on.
    std::fprintf(stderr, "Fault /drvlo_graphics/Plot_ReMake/02 mode invalid por this subroutine\n");
    return;
  }
  if (l.nperfiles == 0) {
    Plot_Empty_Window();
    return;
  }
  // The y limits follow below, so after a rebuild the view shows all the data again.
  Reset_View_X_Range();
  float y0 = std::numeric_limits<float>::max(), y1 = -y0;
  for (int k = 1; k <= l.nperfiles; ++k) {
    y0 = std::min(y0, l.Profiles[k].Ymin);
    y1 = std::max(y1, l.Profiles[k].Ymax);
  }
  if (!(y0 <= y1)) y0 = y1 = 0;
  r.Data_Y_Min = y0;
  r.Data_Y_Max = y1;
  float dy = y1 - y0;
  // Flat data get a height of their own value, or 1 at least, so that the margins below do not
  // vanish.
  if (dy <= 0) dy = std::max(std::abs(y1), 1.0f);
  r.View_Y_Max = y1 + 0.05f * dy;
  r.View_Y_Min = y0 - 0.05f * dy;
  r.Contour_First = 1;
  r.Contour_Last = l.nperfiles;
  // For data from 0 to 1000 the view is -50..1050, the zone 140, the difference zero -140 and the
  // lowest y -200. With one phase the tick unit is 140 / 28 = 5, so its ticks run from -50 to -85,
  // between the data and the difference curve.
  r.Prf_Zone = 0.14f * dy;
  r.Diff_Zero = y0 - 0.14f * dy;
  r.Prf_Y_Min = y0 - 0.2f * dy;
  wk::Set_Menu_Enabled(40016, true);
  // Has to come before ProfilePRFactive is used as an index just below and in the drawing.
  Recompute_Prf_Active();
  if (l.Prf_In_Memory) {
    // N_Phases must be set before Lay_Out_Ticks, which divides the zone by it, and is held to the
    // 16 rows that the tick arrays are used for.
    r.N_Phases = std::min(l.Companions[l.ProfilePRFactive].N_Phases, 16);
    r.View_Y_Min = r.Prf_Y_Min;
    Lay_Out_Ticks(r.Prf_Zone);
  } else {
    r.N_Phases = 0;
  }
  // The x-space commands back to the variable of origin only while every
  // profile has the first one's.
  r.Mixed_Scat_Var = false;
  const std::string first(ORBX_Kit::Trim_Right(l.Profiles[1].Scat_Var));
  for (int k = 1; k <= l.nperfiles; ++k)
    if (ORBX_Kit::Trim_Right(l.Profiles[k].Scat_Var) != first) {
      r.Mixed_Scat_Var = true;
      break;
    }
  wk::Set_Menu_Enabled(40042, !r.Mixed_Scat_Var && first == "2theta");
  wk::Set_Menu_Enabled(40043, !r.Mixed_Scat_Var && first == "TOF");
  // A single profile starts with empty calculation tables, since peaks, background points and
  // generated reflections of the profile shown before would be drawn over it. Setting the counts
  // to 0 is enough: the drawing routines read no further than the counts.
  if (l.nperfiles == 1) {
    Menu_State_Calculation(0);
    Menu_State_Single();
    Peaks().N_Peaks = 0;
    Background_Points().N_Bgr_Points = 0;
    Generated_Reflections().N_Refl = 0;
    if (l.Prf_In_Memory)
      for (int c : {40095, 40099, 40138, 40139, 40154}) wk::Set_Menu_Enabled(c, false);
  } else {
    Menu_State_Multi();
  }
  plot_graph2d(l.nperfiles, r.View_X_Min, r.View_X_Max, r.View_Y_Min, r.View_Y_Max);
}

void plot_graph2d(int n, float x_min, float x_max, float y_min, float y_max) {
  const Profile_List& l = List();
  const Plotter_Preferences& pr = Preferences();
  Root_State& r = Root();
  // A range of no width, reversed or not a number becomes one unit wide, since the marker grid
  // divides by it. The limits kept in Root's view are not changed, only those drawn.
  if (!(x_max > x_min)) x_max = x_min + 1;
  if (!(y_max > y_min)) y_max = y_min + 1;
  Begin_Picture();
  // The limits actually used, after the correction above, which can differ from the View_ values.
  r.Drawn_X_Min = x_min;
  r.Drawn_X_Max = x_max;
  r.Drawn_Y_Min = y_min;
  r.Drawn_Y_Max = y_max;
  Begin_Frame(0, pr.Graph2D_Background, pr.Graph2D_Foreground, x_min, x_max, y_min, y_max);
  for (int k = 1; k <= n; ++k) {
    // A hidden profile keeps its number, so the others do not change their styles when one is
    // switched off.
    if (!l.Profile_Shown[k]) continue;
    const Diffraction_Pattern& p = l.Profiles[k];
    const Profile_Companion& c = l.Companions[k];
    const Profile_Style& s = pr.Profile_Styles[(k - 1) % 12];
    const std::size_t all = Points_Of(p);
    // Works on the points in view plus neighbours; first and last also index Ycalc further down,
    // so the parts drawn stay matched point for point.
    const auto [first, last] = Visible_Points(std::span<const float>(p.X.data(), all), x_min, x_max);
    const std::size_t np = last - first;
    const std::span<const float> x(p.X.data() + first, np), y(p.Y.data() + first, np);
    const bool mono = c.File_Kind == "MONO";
    // Markers only; the line follows separately because it has a colour of its own.
    Curve(x, y, s.Marker_Colour, s.Line_Style, s.Line_Pitch, s.Marker_Type, s.Marker_Size, false);
    wk::Set_Colour(s.Line_Colour);
    // A "MONO" profile has error bars in place of a connecting line, over all its points and not
    // just the visible ones.
    if (mono) Error_Bars(p, all);
    else if (Set_Curve_Line(s.Line_Style, s.Line_Pitch)) wk::Draw_Polyline(x, y);
    // The active profile-file profile has its calculated curve drawn by Prf_Decorations, where it
    // can be switched off, so it is left out here.
    const bool prf_profile = l.Prf_In_Memory && k == l.ProfilePRFactive;
    // Only a profile whose reader (or a fit) gave it calculated values:
    // every pattern has the array, most of them all zeros.
    if (l.Rietveld_Flags[k] && !prf_profile && p.Ycalc.size() >= all) {
      wk::Set_Colour(pr.Ycalc_Colour);
      if (Set_Curve_Line(pr.Ycalc_Line_Style, pr.Ycalc_Pitch))
        wk::Draw_Polyline(x, std::span<const float>(p.Ycalc.data() + first, np));
    }
    if (pr.Show_Excl && c.N_Excl > 0 && np > 0) {
      for (int j = 0; j < std::min(c.N_Excl, Max_Excluded_Regions); ++j) {
        const float lo = c.Excl_Low[j], hi = c.Excl_High[j];
        // Skips regions that do not touch the view or the visible points. The test reads x[0] and
        // x[np - 1], which is why np > 0 is required above.
        if (!(lo <= hi && lo < x_max && hi > x_min && lo <= x[np - 1] && hi >= x[0])) continue;
        std::size_t i1 = 0, i2 = np - 1;
        while (i1 < np && !(x[i1] >= lo && x[i1] <= hi)) ++i1;
        while (i2 > i1 && !(x[i2] >= lo && x[i2] <= hi)) --i2;
        // At least two visible points must lie in the region. With points 1, 2, 3, 4, 5 and a
        // region 1.5..4.2, i1 stops at 1 and i2 at 3, and the three points 2, 3, 4 are drawn again
        // in the colour of excluded regions over the normal curve.
        if (i1 >= np || i2 < i1 + 1) continue;
        const auto sx = x.subspan(i1, i2 - i1 + 1), sy = y.subspan(i1, i2 - i1 + 1);
        Curve(sx, sy, pr.Excl_Colour, s.Line_Style, s.Line_Pitch, s.Marker_Type, s.Marker_Size,
              !mono);
      }
    }
  }
  // The frame with the y axis; to hide the y numbers under zero beside a
  // profile file's difference zone, the left margin below 0; then the x
  // axis, each axis in its own scale settings.
  Plot_Area(x_min, y_min, x_max, y_max);
  wk::Set_Colour(pr.ScaleY_Colour);
  wk::Set_Line_Style(wk::Line_Style::Solid, 1);
  Set_Font(pr.ScaleY_Font, pr.ScaleY_Style, pr.ScaleY_Size);
  wk::Draw_Axes({.x_axis = false});
  if (l.Prf_In_Memory && pr.Hide_Negative) {
    // The height of y = 0 in window units. With a view of -200..1050 it is 120 + 560 * 200 / 1250
    // = 209.6, and the margin is covered up to 0.9 of that, about 189, which leaves the 0 itself
    // readable. If zero lies at or below the foot of the area there is nothing to cover.
    const double b = 120.0 + 560.0 * (0.0 - y_min) / (y_max - y_min);
    if (b > 120.0) {
      Whole_Window();
      wk::Set_Colour(pr.Graph2D_Background);
      wk::Set_Fill(wk::Fill_Style::Solid);
      // The strip lies left of the plot area, in the margin, so clipping is off for this one
      // rectangle and must come back on afterwards.
      wk::Set_Clipping(false);
      wk::Draw_Rectangle(0, 108, 179, std::min(0.9 * b, 800.0));
      wk::Set_Clipping(true);
      wk::Set_Fill(wk::Fill_Style::Outline);
    }
  }
  Plot_Area(x_min, y_min, x_max, y_max);
  wk::Set_Colour(pr.ScaleX_Colour);
  wk::Set_Line_Style(wk::Line_Style::Solid, 1);
  Set_Font(pr.ScaleX_Font, pr.ScaleX_Style, pr.ScaleX_Size);
  wk::Draw_Axes({.frame = false, .y_axis = false});
  Draw_Titles(n);
  if (l.Prf_In_Memory) Prf_Decorations(n, x_min, x_max, y_min, y_max);
  // Prf_Decorations leaves data units in force; the target and the frame below are given in window
  // units.
  Whole_Window();
  wk::Set_Line_Style(wk::Line_Style::Solid, 1);
  if (r.Target_At_Centre) {
    wk::Set_Colour(RGB(0, 0, 0));
    wk::Draw_Line(600, 120, 600, 680);
    wk::Draw_Line(180, 400, 1020, 400);
    wk::Draw_Rectangle(500, 320, 700, 480);
    wk::Draw_Rectangle(400, 240, 800, 560);
  }
  wk::Set_Colour(RGB(0, 0, 0));
  wk::Set_Line_Style(wk::Line_Style::Solid, 2);
  // The frame is drawn again over the curves, ticks and axes, whose lines may have run across its
  // edge.
  wk::Draw_Rectangle(180, 120, 1020, 680);
  wk::Set_Line_Style(wk::Line_Style::Solid, 1);
  Draw_Legend(n);
  End_Picture();
}

void Plot_Redraw() {
  const Root_State& r = Root();
  const Profile_List& l = List();
  if (r.Plot_Mode == "none" || l.nperfiles == 0) {
    Plot_Empty_Window();
    return;
  }
  if (r.Plot_Mode == "single" || r.Plot_Mode == "multi" || r.Plot_Mode == "calculation") {
    plot_graph2d(l.nperfiles, r.View_X_Min, r.View_X_Max, r.View_Y_Min, r.View_Y_Max);
    // Must follow plot_graph2d, which has cleared the target and put the finished picture in the
    // pane.
    Calculation_Overlay();
  }
  const Series_View_State& s = Series();
  if (r.Plot_Mode == "graph2dcontour")
    Plot_Graph2DContour(l.nperfiles, r.View_X_Min, r.View_X_Max, r.Contour_First, r.Contour_Last);
  // The 3D plot is given the full data limits, not the zoomed view, while the contour plot follows
  // the view in x and its own range of profiles.
  if (r.Plot_Mode == "graph3d")
    Plot_Graph3D(l.nperfiles, r.Data_X_Min, r.Data_X_Max, r.Data_Y_Min, r.Data_Y_Max, s.rotation,
                 s.elevation);
  if (r.Plot_Mode == "graph3dsurf") Plot_Graph3DSurface(s.rotation, s.elevation);
}

void Plot_Refresh() {
  const Root_State& r = Root();
  if (QuickView().qv_open) QuickView_Refresh();
  // Without a bitmap to put back, before the first picture for instance, the plot is drawn in
  // full, which includes the overlay.
  if (r.Plot_Bitmap == 0 || !wk::Bitmap_Exists(r.Plot_Bitmap)) return Plot_Redraw();
  wk::Select_Drawing(0);
  wk::Put_Bitmap(r.Plot_Bitmap, 0, 0, 0);
  Calculation_Overlay();
}

void Focus_Y_Range() {
  Root_State& r = Root();
  const Profile_List& l = List();
  // Started the wrong way round on purpose: if no point lies in the view, lo stays at or above hi,
  // and the test after the loop leaves the view as it is.
  float lo = r.Data_Y_Max, hi = r.Data_Y_Min;
  for (int k = 1; k <= l.nperfiles; ++k) {
    const Diffraction_Pattern& p = l.Profiles[k];
    const std::size_t n = Points_Of(p);
    for (std::size_t i = 0; i < n; ++i)
      if (p.X[i] > r.View_X_Min && p.X[i] < r.View_X_Max) {
        lo = std::min(lo, p.Y[i]);
        hi = std::max(hi, p.Y[i]);
      }
  }
  if (lo >= hi) return;
  const float d = hi - lo;
  r.View_Y_Max = hi + 0.05f * d;
  float bottom = lo - 0.05f * d;
  if (l.Prf_In_Memory) {
    // The difference zone is laid out again for the new height. With data of 0..100 in view, the
    // top is 105, the bottom -5 and h 110, so the zone is 15.4, the difference zero -20.4 and
    // Prf_Y_Min -27. Only the state changes here; a redraw must follow to show it.
    const float h = r.View_Y_Max - bottom, zone = 0.14f * h;
    r.Diff_Zero = bottom - zone;
    r.Prf_Y_Min = bottom - 0.2f * h;
    Lay_Out_Ticks(zone);
    // The view goes down just as far as something is shown: to Prf_Y_Min for the difference curve,
    // to the foot of the last tick row for reflections alone, and otherwise no lower than the
    // data's margin.
    if (r.Show_Ydif) bottom = r.Prf_Y_Min;
    else if (r.Show_Reflections)
      bottom = r.N_Phases > 0 ? r.Diff_Zero + r.Tick_Bottom[std::min(r.N_Phases, 16) - 1]
                              : r.Diff_Zero;  // no rows: down to the difference zero
  }
  r.View_Y_Min = bottom;
}

void Draw_Plot_Signature() {
  const Identity& id = Program_Identity();
  Whole_Window();
  wk::Set_Colour(RGB(0, 0, 255));
  wk::Set_Text_Alignment(wk::Text_Across::Right, wk::Text_Upright::Baseline);
  wk::Set_Text_Font(wk::Font_Family::Mono, 0.015);
  wk::Draw_Text(1200 - 0.01 * 1200, 0.02 * 800,
                std::string(ORBX_Kit::Trim(id.Program_Name)) + " " +
                    std::string(ORBX_Kit::Trim(id.Program_Version)));
}

namespace {

// The present mode drawn again on the hardcopy, with the signature.
void Draw_Hardcopy() {
  // While this is set, Begin_Picture and End_Picture do nothing for window 0, so the ordinary
  // redraw lands on the hardcopy. It must be cleared afterwards, or the pane would no longer be
  // updated. The signature comes last because Plot_Redraw clears the target.
  Drawing_Hardcopy = true;
  Plot_Redraw();
  Draw_Plot_Signature();
  Drawing_Hardcopy = false;
}

}  // namespace

void Print_Plot() { Print_Picture(0, Draw_Hardcopy, "Incorrect Filename"); }

void Save_Graphic_File() { Save_Picture_File(0, Draw_Hardcopy, true); }

namespace {

// The hardcopy options: the file's name, which may still be changed; the
// name trimmed, nullopt when cancelled.
std::optional<std::string> Hardcopy_Options(const std::string& name) {
  wk::Load_Dialog({.id = Hardcopy_Options_Dialog,
                   .title = "Hardcopy Options",
                   .fields = {{.id = 0, .kind = wk::Field_Kind::Label, .text = "File name :",
                               .row = 0, .column = 0},
                              {.id = Hardcopy_File_Field, .kind = wk::Field_Kind::Text,
                               .row = 0, .column = 1, .column_span = 2},
                              {.id = wk::OK_Button, .kind = wk::Field_Kind::Push_Button,
                               .text = "OK", .row = 1, .column = 1, .closes = true},
                              {.id = wk::Cancel_Button, .kind = wk::Field_Kind::Push_Button,
                               .text = "Cancel", .row = 1, .column = 2, .closes = true}},
                   .default_button = wk::OK_Button});
  wk::Set_Field_Text(Hardcopy_Options_Dialog, Hardcopy_File_Field, name);
  const int options = wk::Run_Dialog(Hardcopy_Options_Dialog);
  // The field is read before the dialog is unloaded. An empty name is a valid result here,
  // different from nullopt, and the callers report it.
  std::string chosen(ORBX_Kit::Trim(wk::Field_Text(Hardcopy_Options_Dialog, Hardcopy_File_Field)));
  wk::Unload_Dialog(Hardcopy_Options_Dialog);
  if (options != wk::OK_Button) return std::nullopt;
  return chosen;
}

// The hardcopy of the window's size into the file, drawn by `draw`.
void Write_Hardcopy(int window, const std::string& name, wk::Export_Format format,
                    const std::function<void()>& draw) {
  // The hardcopy has to be open before draw runs, as it is the target drawn on. If it cannot be
  // opened nothing is drawn and End_Hardcopy is not called.
  if (!wk::Begin_Hardcopy(name, format, std::max(wk::Drawing_Width(window), 1),
                          std::max(wk::Drawing_Height(window), 1)))
    return Show_Error_Box("Incorrect Filename ");
  draw();
  // A failure while writing shows up only on closing, so the result is tested here and the kit's
  // reason is passed on to the user.
  if (!wk::End_Hardcopy())
    Show_Error_Box("The graphic file could not be written: " + name + "\r" + wk::Hardcopy_Failure());
}

std::string Lower_Extension(const std::string& name) {
  const std::size_t slash = name.find_last_of('/');
  const std::size_t dot = name.find_last_of('.');
  // A dot before the last slash belongs to a directory: "runs.old/scan" has no extension, while
  // "runs.old/Scan.PS" gives ".ps".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string extension = name.substr(dot);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

}  // namespace

void Print_Picture(int window, const std::function<void()>& draw, std::string_view blank_name) {
  const std::string& os = Program_Identity().OS_Word;
  // On Windows the system's own printing takes the picture; on Linux and macOS a PostScript file
  // is written instead. Another word is reported as an error before any dialog opens.
  if (os == "WIND") {
    if (!wk::Begin_Printed_Hardcopy("Print", std::max(wk::Drawing_Width(window), 1),
                                    std::max(wk::Drawing_Height(window), 1)))
      return;
    draw();
    wk::End_Hardcopy();
    return;
  }
  if (os != "LINU" && os != "MACO") return Show_Error_Box("Error detecting the Operating System");
  // The PostScript printer: a file of the name the options give.
  const auto name = Hardcopy_Options("filename.ps");
  // Cancelling ends without a message, while an empty name is reported with the text the caller
  // chose.
  if (!name) return;
  if (name->empty()) return Show_Error_Box(std::string(blank_name));
  Write_Hardcopy(window, *name, wk::Export_Format::PostScript, draw);
}

void Save_Picture_File(int window, const std::function<void()>& draw, bool file_selector) {
  wk::Load_Dialog({.id = Graphic_Format_Dialog,
                   .title = "Select Graphic Format File",
                   .fields = {{.id = Graphic_Format_Radio,
                               .kind = wk::Field_Kind::Radio_Group,
                               .text = "Format to export",
                               .row = 0,
                               .column = 0,
                               .column_span = 2,
                               .items = {"PostScript (PS)", "Scalable Vector Graphics (SVG)",
                                         "BMP, PCX or PNG", "Autocad (DXF)",
                                         "Computer Graphics Metafile (CGM)",
                                         "Windows Metafile (XMF, EMF)"}},
                              {.id = wk::OK_Button, .kind = wk::Field_Kind::Push_Button,
                               .text = "OK", .row = 1, .column = 0, .closes = true},
                              {.id = wk::Cancel_Button, .kind = wk::Field_Kind::Push_Button,
                               .text = "Cancel", .row = 1, .column = 1, .closes = true}},
                   .default_button = wk::OK_Button});
  // Windows metafiles belong to that system's hardcopies.
  wk::Enable_Field_Item(Graphic_Format_Dialog, Graphic_Format_Radio,
                        Graphic_Format_Windows_Metafile, Program_Identity().OS_Word == "WIND");
  // No format is chosen beforehand: OK with none ends the save.
  wk::Set_Field_Choice(Graphic_Format_Dialog, Graphic_Format_Radio, 0);
  const int button = wk::Run_Dialog(Graphic_Format_Dialog);
  const int choice = wk::Field_Choice(Graphic_Format_Dialog, Graphic_Format_Radio);
  wk::Unload_Dialog(Graphic_Format_Dialog);
  // A choice of 0 means that no format was picked. The test also keeps choice - 1 inside the three
  // tables below.
  if (button != wk::OK_Button || choice < 1 || choice > 6) return;
  // This table, the extensions and the patterns follow the order of the radio items, so a new
  // format needs an entry at the same place in all four lists.
  static constexpr wk::Export_Format formats[] = {
      wk::Export_Format::PostScript, wk::Export_Format::Svg, wk::Export_Format::Png,
      wk::Export_Format::Dxf,        wk::Export_Format::Cgm, wk::Export_Format::Emf};
  static constexpr const char* extensions[] = {".ps", ".svg", ".png", ".dxf", ".cgm", ".emf"};
  static constexpr const char* patterns[] = {"*.ps", "*.svg", "*.png; *.bmp; *.pcx",
                                             "*.dxf", "*.cgm", "*.emf; *.xmf"};
  std::string name = "filename";
  if (file_selector) {
    const auto chosen =
        wk::Select_File(wk::File_Mode::Save,
                        "Saving Graphics|" + std::string(patterns[choice - 1]) + "|",
                        "Exporting Graphics", name);
    if (!chosen) return;
    name = *chosen;
  }
  const auto typed = Hardcopy_Options(name);
  if (!typed) return;
  name = *typed;
  if (name.empty()) return Show_Error_Box("Incorrect Filename ");
  std::string extension = Lower_Extension(name);
  // The assignment on the right is done first, so extension is set too and the test below sees it.
  // With choice 2, "scan" becomes "scan.svg". An extension already typed is kept, and the format
  // still follows the choice, apart from ".bmp" under choice 3.
  if (extension.empty()) name += extension = extensions[choice - 1];
  // The bitmap: BMP by the name, PNG otherwise.
  const wk::Export_Format format = choice == 3 && extension == ".bmp" ? wk::Export_Format::Bmp
                                                                      : formats[choice - 1];
  Write_Hardcopy(window, name, format, draw);
}

namespace {

std::pair<std::string, std::string> Quick_View_Axis_Titles(std::string_view scat_var) {
  // Trailing blanks are cut so that a padded name still matches.
  const std::string var(ORBX_Kit::Trim_Right(scat_var));
  if (var == "2theta") return {"2Theta", "Intensity (arb. units)"};
  if (var == "TOF") return {"TOF (usec)", "Intensity (arb. units)"};
  // Integrated intensities are drawn against sin(theta)/lambda, and the
  // axis is named so (not as an intensity); other kinds get no titles.
  if (var == "mono") return {"sin(theta)/lambda", "Fcalc. - Fobs."};
  return {" ", " "};
}

}  // namespace

void Plot_Prf_Window(int window, int& bitmap, const Diffraction_Pattern& p,
                     const Profile_Companion& c, float x_min, float x_max, float y_min,
                     float y_max) {
  // Works from its arguments and the preferences and leaves the view and tick rows in Root alone,
  // so a profile can be shown here without disturbing the main plot. The shared marker grid is
  // overwritten by Begin_Frame.
  const Plotter_Preferences& pr = Preferences();
  if (!(x_max > x_min)) x_max = x_min + 1;
  if (!(y_max > y_min)) y_max = y_min + 1;
  Begin_Picture(window, bitmap);
  Begin_Frame(window, pr.QuickView_Background, pr.QuickView_Foreground, x_min, x_max, y_min, y_max);
  const bool mono = ORBX_Kit::Trim_Right(c.File_Kind) == "MONO";
  const std::size_t all = std::min(Points_Of(p), p.Ycalc.size());
  const auto [first, last] = Visible_Points(std::span<const float>(p.X.data(), all), x_min, x_max);
  // The observed points as marks, in the first profile's style.
  const Profile_Style& s = pr.Profile_Styles[0];
  // The marker type is raised to at least 2, the circle, since the observed points have no line
  // here and would vanish with type 1.
  Curve(std::span<const float>(p.X.data() + first, last - first),
        std::span<const float>(p.Y.data() + first, last - first), s.Marker_Colour, s.Line_Style,
        s.Line_Pitch, std::max(s.Marker_Type, 2), s.Marker_Size, false);
  // The difference zero and the tick rows hang below the profile's own
  // intensity range, whatever the view.
  const float d = p.Ymin - 0.14f * (p.Ymax - p.Ymin);
  Prf_Curves(p, mono, first, last, d, true, true);
  wk::Set_Colour(RGB(0, 128, 0));
  wk::Set_Line_Style(wk::Line_Style::Solid, 1);
  const int nr = std::min<int>(c.N_Refl, static_cast<int>(std::min(c.Refl_Pos.size(), c.Refl_Phase.size())));
  for (int j = 0; j < nr; ++j) {
    const float m = 0.3f + 0.1f * static_cast<float>(c.Refl_Phase[j] - 1), pos = c.Refl_Pos[j];
    // A tick is drawn only if it lies inside the view in x and its upper end is above the view's
    // foot; its lower end is then cut at the foot.
    if (!(x_min < pos && pos < x_max && y_min < m * d)) continue;
    wk::Draw_Line(pos, m * d, pos, std::max((m + 0.085f) * d, y_min));
  }
  // This setting governs the hatching of the excluded regions; the reflection ticks above are
  // drawn whatever its value.
  if (pr.QuickView_Show_Refl) {
    wk::Set_Colour(pr.QuickView_Refl_Colour);
    wk::Set_Fill(wk::Fill_Style::Hatch_Cross);
    for (int j = 0; j < std::min(c.N_Excl, Max_Excluded_Regions); ++j)
      wk::Draw_Rectangle(c.Excl_Low[j], y_min, c.Excl_High[j], y_max);
    wk::Set_Fill(wk::Fill_Style::Outline);
  }
  wk::Set_Colour(pr.ScaleY_Colour);
  Set_Font(pr.ScaleY_Font, pr.ScaleY_Style, pr.ScaleY_Size);
  wk::Draw_Axes({});
  Whole_Window();
  wk::Set_Colour(pr.Title_Colour);
  Set_Font(pr.Title_Font, pr.Title_Style, pr.Title_Size);
  wk::Set_Text_Alignment(wk::Text_Across::Centre, wk::Text_Upright::Bottom);
  // The title whole where the window is wide enough, else shortened with
  // an ellipsis inside the window.
  wk::Draw_Text(600, 700, wk::Fitted_Text(Latin1_To_Utf8(ORBX_Kit::Trim(ORBX_Kit::Cut_Text(p.Title, 180))),
                                          Window_X - 2 * Title_Margin));
  const auto [x_title, y_title] = Quick_View_Axis_Titles(p.Scat_Var);
  wk::Set_Colour(pr.LabelX_Colour);
  Set_Font(pr.LabelX_Font, pr.LabelX_Style, pr.LabelX_Size);
  wk::Draw_Text(600, 30, x_title);
  wk::Set_Colour(pr.LabelY_Colour);
  Set_Font(pr.LabelY_Font, pr.LabelY_Style, pr.LabelY_Size);
  // The x title has to be drawn before the angle is set, and the angle goes back to 0 afterwards
  // so that later texts are level.
  wk::Set_Text_Angle(90.0);
  wk::Set_Text_Alignment(wk::Text_Across::Centre, wk::Text_Upright::Centre);
  wk::Draw_Text(40, 400, y_title);
  wk::Set_Text_Angle(0);
  wk::Set_Colour(RGB(0, 0, 0));
  wk::Set_Line_Style(wk::Line_Style::Solid, 2);
  wk::Draw_Rectangle(180, 120, 1020, 680);
  wk::Set_Line_Style(wk::Line_Style::Solid, 1);
  // The picture reaches the window only here, in one step, so the user does not see it being built
  // up.
  End_Picture(window, bitmap);
}

}  // namespace Dravelin
