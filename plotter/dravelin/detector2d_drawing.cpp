// The 2D mode's pictures: the image of a frame, cut or projection with
// its colour fill or contour lines, the cross-section and omega-scan
// plots, the mouse's zoom, line and read-out, the tool bar and the redraw.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "detector2d.h"
#include "detector2d_window.h"
#include "geometry_maps/orbx_density_grids.h"
#include "plot_drawing.h"
#include "preferences.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_numerics.h"
#include "window_kit/window_kit.h"

namespace Dravelin {

namespace wk = Window_Kit;
namespace rd = ORBX_Raw_Data;
namespace P = Layout_Pair;

namespace {

// The graphics units of the pane, as the main plot's.
using P::Units_H;
using P::Units_W;

std::uint32_t Argb(int colour_number) {
  const wk::Colour c = wk::Colour_Of_Number(colour_number);
  return 0xFF000000u | (std::uint32_t(c.red) << 16) | (std::uint32_t(c.green) << 8) |
         std::uint32_t(c.blue);
}
std::uint32_t Blend(int from, int to, double t) {
  const wk::Colour a = wk::Colour_Of_Number(from), b = wk::Colour_Of_Number(to);
  t = std::clamp(t, 0.0, 1.0);
  const auto mix = [t](int x, int y) { return int(std::lround(x + t * (y - x))); };
  return 0xFF000000u | (std::uint32_t(mix(a.red, b.red)) << 16) |
         (std::uint32_t(mix(a.green, b.green)) << 8) | std::uint32_t(mix(a.blue, b.blue));
}

// The values of a zone of the image: ny rows of nx, `stride` apart.
struct Zone_Values {
  const float* first;
  int nx, ny, stride;
  const float* Row(int j) const { return first + std::size_t(j) * stride; }
};

// The least and the largest value.
std::array<float, 2> Value_Range(const Zone_Values& z) {
  // Eight running bounds side by side.
  constexpr int Lanes = 8;
  std::array<float, Lanes> lo, hi;
  lo.fill(z.first[0]);
  hi.fill(z.first[0]);
  for (int j = 0; j < z.ny; ++j) {
    const float* row = z.Row(j);
    int i = 0;
    for (; i + Lanes <= z.nx; i += Lanes)
      for (int k = 0; k < Lanes; ++k) {
        const float t = row[i + k];
        lo[k] = t < lo[k] ? t : lo[k];
        hi[k] = hi[k] < t ? t : hi[k];
      }
    for (; i < z.nx; ++i) {
      lo[0] = row[i] < lo[0] ? row[i] : lo[0];
      hi[0] = hi[0] < row[i] ? row[i] : hi[0];
    }
  }
  return {*std::min_element(lo.begin(), lo.end()), *std::max_element(hi.begin(), hi.end())};
}

// The cells of the fills (types 3, 4 and 5) in 0xAARRGGBB, rows from the
// top: each value's colour from a table made for the zone's range.  A row
// is done in pieces, the table indices of a piece first (a loop the
// compiler vectorises), then their colours.
void Colour_Cells(const Zone_Values& z, float zmin, double span, int type, int n_sets,
                  const Plotter_Preferences& pref, std::vector<std::uint32_t>& cells) {
  constexpr int Piece = 64;
  std::array<int, Piece> index{};
  const auto fill = [&](const std::uint32_t* colours, auto index_of, auto settle) {
    for (int j = 0; j < z.ny; ++j) {
      const float* row = z.Row(j);
      std::uint32_t* out = cells.data() + std::size_t(z.ny - 1 - j) * z.nx;
      for (int i0 = 0; i0 < z.nx; i0 += Piece) {
        const int n = std::min(Piece, z.nx - i0);
        if (n == Piece) {
          // A count known here lets the loop be vectorised.
          for (int i = 0; i < Piece; ++i) index[std::size_t(i)] = index_of(row[i0 + i]);
        } else {
          for (int i = 0; i < n; ++i) index[std::size_t(i)] = index_of(row[i0 + i]);
        }
        settle(row + i0, n);
        for (int i = 0; i < n; ++i) out[i0 + i] = colours[index[std::size_t(i)]];
      }
    }
  };
  const auto settled = [](const float*, int) {};
  if (type == 3) {
    // Ten steps from the least colour to the largest: step
    // floor(min((t - zmin) / span, 0.999) 10), never below 0 as zmin is the
    // least value of the zone.
    std::array<std::uint32_t, 10> steps{};
    for (int m = 0; m < 10; ++m)
      steps[std::size_t(m)] = Blend(pref.Contour_Min_Z_Colour, pref.Contour_Max_Z_Colour, m / 9.0);
    fill(
        steps.data(),
        [&](float t) {
          const double q = std::min((t - zmin) / span, 0.999) * 10.0;
          return q >= 0.0 ? int(q) : 0;
        },
        settled);
  } else if (type == 4) {
    // The graded colours through a table of 1024 steps.
    constexpr int Steps = 1024;
    std::array<std::uint32_t, Steps + 1> table{};
    for (int k = 0; k <= Steps; ++k)
      table[std::size_t(k)] =
          Blend(pref.Contour_Min_Z_Colour, pref.Contour_Max_Z_Colour, double(k) / Steps);
    const float to_step = float(Steps / span), top = float(Steps);
    // The step is never below 0 either.
    fill(
        table.data(),
        [=](float t) {
          const float q = (t - zmin) * to_step + 0.5f;
          return int(q < top ? q : top);
        },
        settled);
  } else if (type == 5) {
    // Set k (from 1) holds the values up to zmin + k (zmax - zmin) / n:
    // the first set whose bound is not below the value.  For a float t,
    // t > b holds exactly when t is above the largest float not above b.
    std::array<std::uint32_t, 20> colours{};
    std::array<float, 21> bound{};
    for (int k = 0; k < n_sets; ++k)
      colours[std::size_t(k)] = Argb(pref.Contour_Colours[std::size_t(k)]);
    for (int k = 0; k <= n_sets; ++k) {
      const double b = zmin + k * span / n_sets;
      float f = float(b);
      if (double(f) > b) f = std::nextafter(f, -std::numeric_limits<float>::infinity());
      bound[std::size_t(k)] = f;
    }
    const float per_set = float(n_sets / span * (1.0 - 0x1p-20)), top = float(n_sets - 1);
    fill(
        colours.data(),
        // From the quotient (a set from 0, a value on a bound in the lower
        // set) ...
        [=](float t) {
          float q = (t - zmin) * per_set;
          q = q > 0.0f ? q : 0.0f;
          return int(q < top ? q : top);
        },
        // ... settled on the bounds themselves (set k from 0 holds the
        // values above bound k up to bound k + 1), which seldom move it.
        [&](const float* row, int n) {
          const int last = n_sets - 1;
          for (int i = 0; i < n; ++i) {
            const float t = row[i];
            int k = index[std::size_t(i)];
            if ((k > 0 && !(t > bound[std::size_t(k)])) ||
                (k < last && t > bound[std::size_t(k + 1)])) {
              while (k > 0 && !(t > bound[std::size_t(k)])) --k;
              while (k < last && t > bound[std::size_t(k + 1)]) ++k;
              index[std::size_t(i)] = k;
            }
          }
        });
  }
}

// Whether the line contours of a zone's values, cells and levels are those
// made from a source (the values compared bit for bit).
bool Same_Contour_Source(const TwoD_Mode_State::Contour_Source& source, const Zone_Values& z,
                         const std::vector<double>& x, const std::vector<double>& y,
                         const std::vector<double>& levels) {
  if (source.x != x || source.y != y || source.levels != levels ||
      source.values.size() != std::size_t(z.nx) * std::size_t(z.ny))
    return false;
  for (int j = 0; j < z.ny; ++j)
    if (std::memcmp(z.Row(j), source.values.data() + std::size_t(j) * z.nx,
                    std::size_t(z.nx) * sizeof(float)) != 0)
      return false;
  return true;
}

void Keep_Contour_Source(TwoD_Mode_State::Contour_Source& source, const Zone_Values& z,
                         const std::vector<double>& x, const std::vector<double>& y,
                         const std::vector<double>& levels) {
  source.x = x, source.y = y, source.levels = levels;
  source.values.resize(std::size_t(z.nx) * std::size_t(z.ny));
  for (int j = 0; j < z.ny; ++j)
    std::copy_n(z.Row(j), z.nx, source.values.data() + std::size_t(j) * z.nx);
}

// Row bands of the line contours worked on side by side: one per 16 rows,
// at most as many as the kit sets segments on (the cores the process may
// run on, at most 8).
int Contour_Bands(int rows) { return std::clamp(rows / 16, 1, wk::Segment_Threads()); }

// The plot-units point of a pane pixel in a layout view.
std::array<double, 2> Data_Point(const View_Layout& v, int window, int px, int py) {
  const double w = std::max(wk::Drawing_Width(window), 1),
               h = std::max(wk::Drawing_Height(window), 1);
  const double fx = px / w, fy = 1.0 - py / h;
  const auto& a = v.pair[P::Plot_X];
  const auto& b = v.pair[P::Plot_Y];
  const auto& dx = v.pair[P::Data_X];
  const auto& dy = v.pair[P::Data_Y];
  return {dx[0] + (fx - a[0]) / (a[1] - a[0]) * (dx[1] - dx[0]),
          dy[0] + (fy - b[0]) / (b[1] - b[0]) * (dy[1] - dy[0])};
}

bool Inside(const std::array<float, 4>& shown, double x, double y) {
  return shown[0] <= x && x <= shown[1] && shown[2] <= y && y <= shown[3];
}

// The interval index (from 1) of a value in an axis.
int Axis_Index(const std::vector<float>& axis, double x) {
  return ORBX_Numerics::Bisect_Interval_Whole_Array(axis, float(x));
}

void Set_Plot_Area(const View_Layout& v) {
  wk::Set_Area(v.pair[P::Plot_X][0], v.pair[P::Plot_Y][0], v.pair[P::Plot_X][1],
               v.pair[P::Plot_Y][1]);
  wk::Set_Units(v.pair[P::Data_X][0], v.pair[P::Data_Y][0], v.pair[P::Data_X][1],
                v.pair[P::Data_Y][1]);
}

// The rubber band in the pane's pixels (exclusive-or: drawn twice, gone).
void Draw_Band(const TwoD_Mode_State& s, const std::array<double, 2>& a,
               const std::array<double, 2>& b) {
  wk::Select_Drawing(s.graphics_pane);
  wk::Set_Area(0, 0, 1, 1);
  wk::Set_Units(0, wk::Drawing_Height(s.graphics_pane), wk::Drawing_Width(s.graphics_pane), 0);
  wk::Set_Drawing_Mode(wk::Drawing_Mode::Exclusive_Or);
  wk::Set_Colour(wk::Yellow);
  wk::Set_Line_Style(wk::Line_Style::Dot);
  wk::Set_Fill(wk::Fill_Style::Outline);
  if (s.select_tool == 0)
    wk::Draw_Rectangle(a[0], a[1], b[0], b[1]);
  else
    wk::Draw_Line(a[0], a[1], b[0], b[1]);
  wk::Set_Drawing_Mode(wk::Drawing_Mode::Normal);
  wk::Set_Line_Style(wk::Line_Style::Solid);
}

std::string Trimmed_Right(const std::string& s) { return std::string(ORBX_Kit::Trim_Right(s)); }

// The whole target in the pane's graphics units.
void Whole_Units() {
  wk::Set_Area(0, 0, 1, 1);
  wk::Set_Units(0, 0, Units_W, Units_H);
}

// The line round the whole picture.
void Draw_Pane_Frame() {
  Whole_Units();
  wk::Set_Colour(wk::Black);
  wk::Set_Fill(wk::Fill_Style::Outline);
  wk::Draw_Rectangle(0, 0, Units_W, Units_H);
}

// The places of the titles: 1 none, 2 to 4 left, centre, right; the y
// title's 1 none, then top, centre or bottom by its first letter (T, C,
// B) and its letters by the second: V upright one under the other, R
// turned a quarter turn clockwise (reading down), 9 counter-clockwise
// (reading up).
wk::Axes_Place Title_Place(int position) {
  return position == 2 ? wk::Axes_Place::Start : position == 4 ? wk::Axes_Place::End : wk::Axes_Place::Centre;
}

wk::Axes_Reading Y_Title_Reading(int position) {
  const int letter = (std::clamp(position, 2, 10) - 2) % 3;
  return letter == 0 ? wk::Axes_Reading::Stacked
         : letter == 1 ? wk::Axes_Reading::Downwards
                       : wk::Axes_Reading::Upwards;
}

wk::Axes_Text_Style X_Title_Style(const Plotter_Preferences& pref) {
  return Axes_Text(pref.LabelX_Colour, pref.LabelX_Font, pref.LabelX_Style, pref.LabelX_Size,
                   Title_Place(pref.LabelX_Position));
}

wk::Axes_Text_Style Y_Title_Style(const Plotter_Preferences& pref) {
  const int p = pref.LabelY_Position;
  const wk::Axes_Place place = p >= 2 && p <= 4 ? wk::Axes_Place::End
                               : p >= 8         ? wk::Axes_Place::Start
                                                : wk::Axes_Place::Centre;
  return Axes_Text(pref.LabelY_Colour, pref.LabelY_Font, pref.LabelY_Style, pref.LabelY_Size, place);
}

// What lies under an image's cells, into the bitmap selected: the
// background, the plot's colour, the axes with their numbers and labels,
// the key of the stepped colours and the frame.  The cells, the axes' lines
// over their edges and the title are drawn over a copy of it.
void Draw_Image_Backdrop(const Image_Backdrop_Layout& b) {
  const Plotter_Preferences& pref = Preferences();
  const auto& area = b.area;
  Whole_Units();
  wk::Set_Line_Style(wk::Line_Style::Solid, 1);
  wk::Set_Background(wk::Colour_Of_Number(pref.Contour_Background));
  wk::Clear_Drawing();
  wk::Set_Colour(pref.Contour_Foreground);
  wk::Set_Fill(wk::Fill_Style::Solid);
  wk::Draw_Rectangle(area[0] * Units_W, area[1] * Units_H, area[2] * Units_W, area[3] * Units_H);
  wk::Set_Area(area[0], area[1], area[2], area[3]);
  wk::Set_Units(b.extent[0], b.extent[2], b.extent[1], b.extent[3]);
  wk::Set_Colour(0);
  wk::Draw_Axes({.x_label = b.x_title,
                 .y_label = b.y_title,
                 .x_label_style = X_Title_Style(pref),
                 .y_label_style = Y_Title_Style(pref),
                 .x_numbers_style = Axes_Text(pref.ScaleX_Colour, pref.ScaleX_Font, pref.ScaleX_Style, pref.ScaleX_Size),
                 .y_numbers_style = Axes_Text(pref.ScaleY_Colour, pref.ScaleY_Font, pref.ScaleY_Style, pref.ScaleY_Size),
                 .y_label_reading = Y_Title_Reading(pref.LabelY_Position)});
  if (b.type == 5) {
    // The key: a box per set with its label, beside the plot.
    const int n_sets = b.sets;
    Whole_Units();
    Set_Font(pref.ScaleY_Font, pref.ScaleY_Style, int(0.8 * pref.ScaleY_Size));
    const double x0 = (area[2] + 0.01) * Units_W, bh = (area[3] - area[1]) * Units_H / n_sets;
    for (int k = 1; k <= n_sets; ++k) {
      wk::Set_Colour(pref.Contour_Colours[std::size_t(k - 1)]);
      wk::Set_Fill(wk::Fill_Style::Solid);
      const double y0 = area[1] * Units_H + (k - 1) * bh;
      wk::Draw_Rectangle(x0, y0, x0 + 20, y0 + bh);
      wk::Set_Colour(pref.ScaleY_Colour);
      const std::string label =
          k == 1        ? "1 Min"
          : k == n_sets ? std::string(ORBX_Kit::Trim(Format_IO::Write("(i3)", k))) + " Max"
                        : std::string(ORBX_Kit::Trim(Format_IO::Write("(i3)", k)));
      wk::Draw_Text(x0 + 25, y0 + 0.3 * bh, label);
    }
  }
  Draw_Pane_Frame();
}

void Open_Side_Window(int& window, const char* title, bool gl) {
  if (window > 0 && wk::Window_Exists(window)) return;
  window = wk::Open_Child_Window(title, 220, 280);
  if (!gl) return wk::Make_Drawing_Pane(window);
  if (wk::Make_GL_Pane(window)) return;
  wk::Close_Window(window);
  window = -1;
}

}  // namespace

void Draw_TwoD_Image(float x_min, float x_max, float y_min, float y_max) {
  TwoD_Mode_State& s = TwoD();
  Plotter_Preferences& pref = Preferences();
  s.shown = {x_min, x_max, y_min, y_max};
  const int nx_all = static_cast<int>(s.image_x.size()),
            ny_all = static_cast<int>(s.image_y.size());
  if (nx_all < 1 || ny_all < 1 || s.image.size() < std::size_t(nx_all) * ny_all) return;
  int i1, i2, j1, j2;
  if (!s.reciprocal_space) {
    i1 = int(std::lround(x_min)), i2 = int(std::lround(x_max));
    j1 = int(std::lround(y_min)), j2 = int(std::lround(y_max));
  } else {
    i1 = Axis_Index(s.image_x, x_min), i2 = Axis_Index(s.image_x, x_max);
    j1 = Axis_Index(s.image_y, y_min), j2 = Axis_Index(s.image_y, y_max);
  }
  i1 = std::clamp(i1, 1, nx_all), i2 = std::clamp(i2, i1, nx_all);
  j1 = std::clamp(j1, 1, ny_all), j2 = std::clamp(j2, j1, ny_all);
  const int nx = i2 - i1 + 1, ny = j2 - j1 + 1;
  wk::Select_Drawing(s.graphics_pane);
  const int w = std::max(wk::Drawing_Width(s.graphics_pane), 1);
  const int h = std::max(wk::Drawing_Height(s.graphics_pane), 1);
  View_Layout& v = s.views[0];
  v.pair[P::Area_X] = {0, 1};
  v.pair[P::Area_Y] = {0, 1};
  v.pair[P::Units_X] = {0, float(Units_W)};
  v.pair[P::Units_Y] = {0, float(Units_H)};
  // Side margins as wide as the bottom one; the top stays.
  auto& area = s.plot_area;
  area[0] = area[1];
  area[2] = 1.0f - area[1];
  // The zone's values (rows of nx within the image's rows) and their range.
  const Zone_Values z{s.image.data() + std::size_t(j1 - 1) * nx_all + (i1 - 1), nx, ny, nx_all};
  const auto [zmin, zmax] = Value_Range(z);
  // The cells centred on their axis values.
  const auto edge = [](const std::vector<float>& a, int i, int step) {
    const int n = int(a.size());
    const double d = n > 1 ? (i + step >= 1 && i + step <= n ? a[i + step - 1] - a[i - 1]
                                                             : a[i - 1] - a[i - step - 1])
                           : 1.0;
    return a[i - 1] + 0.5 * d;
  };
  const double ux0 = edge(s.image_x, i1, -1), ux1 = edge(s.image_x, i2, +1);
  const double uy0 = edge(s.image_y, j1, -1), uy1 = edge(s.image_y, j2, +1);
  // The plot spans the zone itself (1 to 32 for a detector of 32 pixels):
  // the cells at its sides show the halves inside it.  A zone of no width
  // spans its cell.
  const double dx0 = x_min < x_max ? x_min : ux0, dx1 = x_min < x_max ? x_max : ux1;
  const double dy0 = y_min < y_max ? y_min : uy0, dy1 = y_min < y_max ? y_max : uy1;
  v.pair[P::Plot_X] = {area[0], area[2]};
  v.pair[P::Plot_Y] = {area[1], area[3]};
  v.pair[P::Data_X] = {float(dx0), float(dx1)};
  v.pair[P::Data_Y] = {float(dy0), float(dy1)};
  v.pair[P::Data_Z] = {zmin, zmax};
  const int type = pref.Contour_Type;
  int n_sets = 0;
  if (type == 5) {
    n_sets = std::clamp(pref.Contour_Granularity, 4, 20) / 4 * 4;
    pref.Contour_Granularity = n_sets;
    pref.Contour_Levels = std::clamp(pref.Contour_Levels, 3, 50);
  }
  s.x_title = !s.reciprocal_space                  ? "X-Horizontal PIXEL"
              : s.h_view && !s.l_view && !s.k_view ? " K-(r.l.u.)"
                                                   : " H-(r.l.u.)";
  s.y_title = !s.reciprocal_space ? "Y-Vertical PIXEL" : s.l_view ? " K-(r.l.u.)" : " L-(r.l.u.)";
  // The picture under the cells, drawn again only for another layout.
  Image_Backdrop_Layout layout{.width = w,
                               .height = h,
                               .type = type,
                               .sets = n_sets,
                               .area = area,
                               .extent = {dx0, dx1, dy0, dy1},
                               .settings = {pref.Contour_Background, pref.Contour_Foreground,
                                            pref.LabelX_Colour, pref.LabelX_Position, pref.LabelX_Font,
                                            pref.LabelX_Style, pref.LabelX_Size, pref.LabelY_Colour,
                                            pref.LabelY_Position, pref.LabelY_Font, pref.LabelY_Style,
                                            pref.LabelY_Size, pref.ScaleX_Colour, pref.ScaleX_Font,
                                            pref.ScaleX_Style, pref.ScaleX_Size, pref.ScaleY_Colour,
                                            pref.ScaleY_Font, pref.ScaleY_Style, pref.ScaleY_Size},
                               .x_title = pref.LabelX_Position == 1 ? std::string() : s.x_title,
                               .y_title = pref.LabelY_Position == 1 ? std::string() : s.y_title};
  std::copy_n(pref.Contour_Colours.begin(), n_sets, layout.set_colours.begin());
  // One picture at a time: the one shown before goes first.
  if (s.bitmap > 0 && wk::Bitmap_Exists(s.bitmap)) wk::Destroy_Bitmap(s.bitmap);
  const int bitmap = wk::Create_Bitmap(w, h);
  s.bitmap = bitmap;
  wk::Select_Bitmap(bitmap);
  Draw_Image_Backdrop(layout);
  const bool filled = type >= 3 && type <= 5;
  wk::Set_Background(wk::Colour_Of_Number(pref.Contour_Background));
  const double span = zmax > zmin ? double(zmax) - zmin : 1.0;
  wk::Set_Area(area[0], area[1], area[2], area[3]);
  wk::Set_Units(dx0, dy0, dx1, dy1);
  if (type == 1 || type == 2) {
    // Ten levels through the middles of ten steps of the range, all found
    // in one pass over the cells and drawn level by level, the first in the
    // lowest value's colour, the second in the highest's, the other eight
    // (in colour 0, over them) as one figure.
    std::vector<double> cx(nx), cy(ny), levels(10);
    for (int i = 0; i < nx; ++i) cx[i] = s.image_x[i1 - 1 + i];
    for (int j = 0; j < ny; ++j) cy[j] = s.image_y[j1 - 1 + j];
    for (int k = 1; k <= 10; ++k) levels[std::size_t(k - 1)] = zmin + (k - 0.5) * span / 10.0;
    const std::vector<int> into{0, 1, 2, 2, 2, 2, 2, 2, 2, 2};
    const int colours[3] = {pref.Contour_Min_Z_Colour, pref.Contour_Max_Z_Colour, 0};
    wk::Set_Line_Style(wk::Line_Style::Solid, type == 2 ? 2 : 1);
    // Set straight into the picture as the cells are walked, each band of
    // its rows from the rows of cells that reach into it; where that
    // cannot give the picture the segments' lists give (wide lines, cells
    // larger than two pixels), the lists drawn level by level.
    const std::array<wk::Colour, 3> set_colours{wk::Colour_Of_Number(colours[0]),
                                                wk::Colour_Of_Number(colours[1]),
                                                wk::Colour_Of_Number(colours[2])};
    // The same values, cells and levels as the lines set last: the kit's
    // pixels of them (it checks the picture, units and colours).
    TwoD_Mode_State::Contour_Source& source = s.contours_set;
    const bool same = source.serial != 0 && Same_Contour_Source(source, z, cx, cy, levels);
    const bool set = wk::Set_Segment_Sets(
        set_colours,
        [&](double low, double high, wk::Segment_Sink& sink) {
          // Cells whose pixels their neighbours have set already are left
          // out, and the levels of a cell whose pixels hold them: the walk
          // takes every other row first, those between after.
          const auto walk = [&](int row0, int row1) {
            ORBX_Density_Grids::For_Each_Contour_Segment<
                ORBX_Density_Grids::Cell_Cut::Crossed_Edges>(
                z.first, std::size_t(z.stride), cx, cy, levels, row0, row1,
                [&](int m, double xa, double ya, double xb, double yb) {
                  sink.Add(into[std::size_t(m)], xa, ya, xb, yb);
                },
                [&](int m0, int m1, double x_low, double y_low, double x_high,
                    double y_high) {
                  // (into ascends with the levels.)
                  const int from = sink.Unsettled_From(into[std::size_t(m0)],
                                                       into[std::size_t(m1 - 1)], x_low, y_low,
                                                       x_high, y_high);
                  int m = m0;
                  while (m < m1 && into[std::size_t(m)] < from) ++m;
                  return m;
                });
          };
          // The runs of rows with a point between low and high.
          int start = -1;
          for (int j = 0; j + 1 < ny; ++j) {
            const bool meets = !(std::max(cy[std::size_t(j)], cy[std::size_t(j) + 1]) < low ||
                                 std::min(cy[std::size_t(j)], cy[std::size_t(j) + 1]) > high);
            if (meets && start < 0) start = j;
            if (!meets && start >= 0) walk(start, j), start = -1;
          }
          if (start >= 0) walk(start, ny - 1);
        },
        same ? source.serial : 0);
    if (set && !same) Keep_Contour_Source(source, z, cx, cy, levels);
    if (set) source.serial = wk::Segment_Sets_Serial();
    if (!set) {
      static std::vector<Contour_Segments> segments;  // kept for the next frame
      Contour_Lines(z.first, z.stride, cx, cy, levels, Contour_Bands(ny - 1), segments, into);
      for (int k = 0; k < 3; ++k) {
        wk::Set_Colour(colours[k]);
        wk::Draw_Segments(segments[std::size_t(k)].x, segments[std::size_t(k)].y);
      }
    }
  } else if (filled) {
    static std::vector<std::uint32_t> cells;
    cells.resize(std::size_t(nx) * ny);
    Colour_Cells(z, zmin, span, type, n_sets, pref, cells);
    wk::Draw_Pixels(ux0, uy0, ux1, uy1, nx, ny, cells);
  }
  // The frame and ticks again over the cells' edges, and the title.
  wk::Set_Line_Style(wk::Line_Style::Solid, 1);
  wk::Set_Colour(0);
  wk::Draw_Axes({.title = pref.Title_Position == 1 ? std::string() : Trimmed_Right(s.plot_title),
                 .numbers = false,
                 .title_style = Axes_Text(pref.Title_Colour, pref.Title_Font, pref.Title_Style, pref.Title_Size,
                                          Title_Place(pref.Title_Position))});
  Draw_Pane_Frame();
  wk::Select_Drawing(s.graphics_pane);
  wk::Put_Bitmap(bitmap, s.graphics_pane, 0, 0);
}

void Draw_Section_Plot() {
  TwoD_Mode_State& s = TwoD();
  const bool omega = s.display_kind == 1;
  std::vector<double> x, y;
  if (omega) {
    for (std::size_t k = 0; k < s.omega_values.size(); ++k)
      x.push_back(double(k + 1)), y.push_back(s.omega_values[k]);
  } else {
    for (int i = 0; i < Section_Points; ++i) {
      x.push_back(s.section_points[std::size_t(i)][0]);
      y.push_back(s.section_values[std::size_t(i)]);
    }
  }
  double x0 = 1, x1 = 1, y0 = 0, y1 = 1;
  if (!x.empty()) {
    x0 = *std::min_element(x.begin(), x.end());
    x1 = *std::max_element(x.begin(), x.end());
    const double lo = *std::min_element(y.begin(), y.end()),
                 hi = *std::max_element(y.begin(), y.end());
    // The section's range always holds 0; the frames' counts span theirs.
    y0 = (omega ? lo : std::min(0.0, lo)) * 0.9;
    y1 = (omega ? hi : std::max(0.0, hi)) * 1.1;
  }
  if (x1 <= x0) x1 = x0 + 1;
  if (y1 <= y0) y1 = y0 + 1;
  View_Layout& v = s.views[omega ? 1 : 2];
  v.Reset();
  v.pair[P::Plot_X] = {0.15f, 0.9f};
  v.pair[P::Plot_Y] = {0.15f, 0.9f};
  v.pair[P::Data_X] = {float(x0), float(x1)};
  v.pair[P::Data_Y] = {float(y0), float(y1)};
  if (omega) s.shown = {float(x0), float(x1), float(y0), float(y1)};
  wk::Set_Background(wk::White);
  wk::Clear_Drawing();
  Set_Plot_Area(v);
  wk::Set_Colour(0);
  wk::Set_Text_Font(wk::Font_Family::Sans, 0.04);
  wk::Set_Line_Style(wk::Line_Style::Solid);
  wk::Draw_Axes({.x_label = omega ? "Frames" : "Pixels",
                 .y_label = "Intensity",
                 .title = omega ? "Omega Scan" : "Cross Section"});
  wk::Set_Colour(wk::Colour{131, 0, 0});
  wk::Draw_Polyline(x, y);
}

void Build_Contour_View() {
  TwoD_Mode_State& s = TwoD();
  if (!s.reciprocal_space) {
    const rd::SXTAL_Numor_Record* num = s.Current();
    s.plot_title = s.projection ? "2D contour plot of projection for all frames"
                                : Format_IO::Write("(a,i7,a,i3)",
                                                   "2D contour plot, Numor: ", num ? num->numor : 0,
                                                   "  Frame: ", s.current_frame);
    if (s.image_x.size() != std::size_t(std::max(s.pixels_x, 0)) ||
        s.image_y.size() != std::size_t(std::max(s.pixels_y, 0))) {
      s.image_x.clear();
      s.image_y.clear();
      for (int i = 1; i <= s.pixels_x; ++i) s.image_x.push_back(float(i));
      for (int i = 1; i <= s.pixels_y; ++i) s.image_y.push_back(float(i));
      s.x_first = s.y_first = 1;
      s.x_last = float(s.pixels_x);
      s.y_last = float(s.pixels_y);
    }
    Build_Detector_Image(s);
  } else {
    const char axis = s.l_view ? 'L' : s.k_view ? 'K' : 'H';
    const std::vector<float>& values = s.l_view ? s.l_values : s.k_view ? s.k_values : s.h_values;
    const float at = s.current_frame >= 1 && s.current_frame <= int(values.size())
                         ? values[std::size_t(s.current_frame - 1)]
                         : 0.0f;
    s.plot_title =
        s.projection ? std::string("Reciprocal Space contour plot projection along ") + axis + ":"
                     : Format_IO::Write(
                           "(a,f8.3)",
                           std::string("Reciprocal Space contour plot cut at q") + axis + ":", at);
    Build_Reciprocal_Image(s);
  }
  // The whole image; the zone (the surface's) is the mouse's to set.
  Draw_TwoD_Image(s.x_first, s.x_last, s.y_first, s.y_last);
  s.plot_drawn = true;
}

void Draw_Cross_Section_Window() {
  TwoD_Mode_State& s = TwoD();
  if (s.cross_section_window <= 0) return;
  wk::Select_Drawing(s.cross_section_window);
  Compute_Section_Profile(s);
  Draw_Section_Plot();
  s.plot_drawn = true;
  wk::Select_Drawing(s.graphics_pane);
}

void TwoD_Redraw() {
  TwoD_Mode_State& s = TwoD();
  if (s.display_kind == 0) {
    Build_Contour_View();
  } else {
    wk::Select_Drawing(s.graphics_pane);
    Compute_Section_Profile(s);
    Draw_Section_Plot();
    s.plot_drawn = true;
  }
  if (s.side_view == 1) Draw_Cross_Section_Window();
  wk::Select_Drawing(s.graphics_pane);
  if (s.side_view == 2 && s.surface_window > 0) Surface3D_View();
}

void TwoD_Toolbar_Command(int command) {
  TwoD_Mode_State& s = TwoD();
  const int w = s.mode_window;
  const auto mark = [w](int c, bool on) { wk::Set_Tool_Checked(w, c, on); };
  switch (command) {
    case 40189:
      s.display_kind = 0;
      mark(40189, true), mark(40190, false);
      s.side_view = 0;
      mark(40181, false), mark(40182, false);
      s.select_tool = 0;
      mark(40186, true), mark(40187, false);
      if (const rd::SXTAL_Numor_Record* num = s.Current()) {
        Strongest_Pixel(*num, s.max_pixel, s.max_frame);
        // In reciprocal space the frame counts slices.
        s.current_frame = std::clamp(s.max_frame, 1, std::max(s.frame_count, 1));
      }
      Show_Frame_Controls();
      wk::Enable_Field(TwoD_Panel, TwoD_Field::Frame, true);
      wk::Enable_Field(TwoD_Panel, TwoD_Field::Strongest, true);
      Show_Numor_Info();
      return TwoD_Redraw();
    case 40190:
      s.display_kind = 1;
      mark(40190, true), mark(40189, false);
      s.side_view = 0;
      mark(40181, false), mark(40182, false);
      s.select_tool = 0;
      mark(40186, true), mark(40187, false);
      s.current_frame = 1;
      wk::Set_Field_Integer(TwoD_Panel, TwoD_Field::Frame, 1);
      for (int f : {TwoD_Field::First_Frame, TwoD_Field::Previous_Frame, TwoD_Field::Next_Frame,
                    TwoD_Field::Last_Frame, TwoD_Field::Strongest, TwoD_Field::Frame})
        wk::Enable_Field(TwoD_Panel, f, false);
      return TwoD_Redraw();
    case 40181:
      if (s.display_kind == 1) return;
      if (!wk::Tool_Checked(w, 40181)) {
        s.side_view = 1;
        mark(40181, true), mark(40182, false);
        s.select_tool = 1;
        mark(40186, false), mark(40187, true);
      } else {
        s.side_view = 0;
        mark(40181, false);
        s.select_tool = 0;
        mark(40186, true), mark(40187, false);
        Close_Side_Window(s.cross_section_window);
      }
      return;
    case 40182:
      if (s.display_kind == 1) return;
      if (!wk::Tool_Checked(w, 40182) && !wk::GL_Available()) {
        // The surface is drawn with OpenGL: without it the view stays off.
        wk::Message_Box(wk::Box_Buttons::OK, wk::Box_Icon::Exclamation, wk::No_GL_Text,
                        "Information Message");
        return;
      }
      if (!wk::Tool_Checked(w, 40182)) {
        s.side_view = 2;
        mark(40181, false), mark(40182, true);
        s.select_tool = 0;
        mark(40186, true), mark(40187, false);
      } else {
        s.side_view = 0;
        mark(40182, false);
        Close_Side_Window(s.surface_window);
      }
      return;
    case 40183:
    case 40185:
    case 40184:
      s.intensity_scale = command == 40183 ? 0 : command == 40185 ? 1 : 2;
      mark(40183, command == 40183), mark(40185, command == 40185), mark(40184, command == 40184);
      return TwoD_Redraw();
    default:
      return;
  }
}

void TwoD_Mouse_Event(const wk::Message& m) {
  TwoD_Mode_State& s = TwoD();
  using K = wk::Message_Kind;
  const bool on_pane = m.window == s.graphics_pane;
  const View_Layout& v = s.views[s.display_kind == 1 ? 1 : 0];
  const std::array<double, 2> g{double(m.x), double(m.y)};
  const auto d = Data_Point(v, s.graphics_pane, m.x, m.y);
  const bool inside = on_pane && s.plot_drawn && Inside(s.shown, d[0], d[1]);
  if (m.kind == K::Mouse_Down) {
    if (m.value == wk::Left_Button && inside) {
      wk::Set_Message_Enabled(K::Mouse_Up, true);
      s.dragging = 1;
      s.drag_start = s.drag_end = g;
      Draw_Band(s, s.drag_start, g);
    } else if (m.value == wk::Right_Button) {
      if (on_pane && s.plot_drawn && s.display_kind == 0) {
        s.zone = {s.x_first, s.x_last, s.y_first, s.y_last};
        Draw_TwoD_Image(s.zone[0], s.zone[1], s.zone[2], s.zone[3]);
      } else {
        Close_Side_Window(m.window);
      }
    }
    return;
  }
  if (m.kind == K::Mouse_Up) {
    if (s.dragging != 1) return;
    wk::Set_Message_Enabled(K::Mouse_Up, false);
    s.dragging = 0;
    Draw_Band(s, s.drag_start, s.drag_end);
    if (!inside) return;
    const auto d0 = Data_Point(v, s.graphics_pane, int(s.drag_start[0]), int(s.drag_start[1]));
    const double x0 = d0[0], y0 = d0[1], x1 = d[0], y1 = d[1];
    if (s.display_kind == 1) {
      wk::Select_Drawing(s.graphics_pane);
      return Draw_Section_Plot();
    }
    if (s.side_view == 0 || s.side_view == 2) {
      std::array<float, 4> z = s.shown;
      if (std::fabs(x1 - x0) > 0.02) {
        z = {float(std::max<double>(s.shown[0], std::min(x0, x1))),
             float(std::min<double>(s.shown[1], std::max(x0, x1))),
             float(std::max<double>(s.y_first, std::min(y0, y1))),
             float(std::min<double>(s.y_last, std::max(y0, y1)))};
      }
      s.zone = z;
      if (s.side_view == 0) return Draw_TwoD_Image(z[0], z[1], z[2], z[3]);
      // The zone is the surface's; the main view is drawn again as it is.
      Open_Side_Window(s.surface_window, "3D Surface", true);
      return TwoD_Redraw();
    }
    // Cross section: 50 points along the line (a click keeps the last).
    if (std::hypot(x1 - x0, y1 - y0) > 1e-4) {
      ORBX_Numerics::Real_Matrix pts;
      ORBX_Numerics::Points_Between_2D({float(x0), float(y0)}, {float(x1), float(y1)},
                                       Section_Points, pts);
      for (int i = 0; i < Section_Points; ++i)
        s.section_points[std::size_t(i)] = {pts(0, i), pts(1, i)};
    }
    Open_Side_Window(s.cross_section_window, "Cross Section", false);
    Build_Contour_View();
    return Draw_Cross_Section_Window();
  }
  // Mouse moved.
  if (s.dragging == 1) {
    Draw_Band(s, s.drag_start, s.drag_end);
    Draw_Band(s, s.drag_start, g);
    s.drag_end = g;
  }
  const int mw = s.mode_window;
  if (!inside) {
    for (int p = 1; p <= 4; ++p) wk::Set_Window_Status_Text(mw, p, " ");
    return;
  }
  if (s.display_kind == 1) {
    wk::Set_Window_Status_Text(mw, 1, Format_IO::Write("(a,i8)", " Numor= ", s.current_numor));
    wk::Set_Window_Status_Text(mw, 2,
                               Format_IO::Write("(a,i4)", " Frame= ", int(std::lround(d[0]))));
    wk::Set_Window_Status_Text(mw, 3, Format_IO::Write("(a,f10.2)", " Int= ", d[1]));
    return;
  }
  wk::Set_Window_Status_Text(mw, 3, Trimmed_Right(Format_IO::Write("(a,f10.4)", " X= ", d[0])));
  wk::Set_Window_Status_Text(mw, 4, Trimmed_Right(Format_IO::Write("(a,f10.4)", " Y= ", d[1])));
  const int nx = int(s.image_x.size()), ny = int(s.image_y.size());
  int i = 0, j = 0;
  if (!s.reciprocal_space) {
    i = int(std::lround(d[0])), j = int(std::lround(d[1]));
  } else {
    i = Axis_Index(s.image_x, d[0]), j = Axis_Index(s.image_y, d[1]);
  }
  i = std::clamp(i, 1, std::max(nx, 1)), j = std::clamp(j, 1, std::max(ny, 1));
  if (s.image.size() >= std::size_t(nx) * ny && nx > 0)
    wk::Set_Window_Status_Text(
        mw, 2, Format_IO::Write("(a,f10.2)", " Int= ", s.image[std::size_t(j - 1) * nx + i - 1]));
  if (!s.has_geometry) return;
  const rd::SXTAL_Numor_Record* num = s.Current();
  if (!s.reciprocal_space) {
    if (!num) return;
    s.last_hkl = Pixel_HKL(*num, i, j, s.current_frame);
  } else {
    const auto slice = [&](const std::vector<float>& a) {
      return s.current_frame >= 1 && s.current_frame <= int(a.size())
                 ? a[std::size_t(s.current_frame - 1)]
                 : 0.0f;
    };
    s.last_hkl = s.l_view   ? std::array<float, 3>{float(d[0]), float(d[1]), slice(s.l_values)}
                 : s.k_view ? std::array<float, 3>{float(d[0]), slice(s.k_values), float(d[1])}
                            : std::array<float, 3>{slice(s.h_values), float(d[0]), float(d[1])};
  }
  wk::Set_Window_Status_Text(mw, 1,
                             Format_IO::Write("(a,3f10.3)", " Last (h,k,l)-real :", s.last_hkl));
}

}  // namespace Dravelin
