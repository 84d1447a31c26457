// The contour map, the stacked 3D graph and the 3D surface of a pattern
// series, drawn into the main window's off-screen picture, and the answers
// of these views to the mouse.
//
// The 3D box is projected by the views themselves: the x range across,
// the patterns in depth and the intensity up, turned about the vertical
// axis by the rotation and seen from the elevation above the floor; the
// surface is painted from the back to the front.
#include "series_views.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cmath>
#include <numeric>

#include "generic_mode.h"
#include "geometry_maps/orbx_density_grids.h"
#include "mouse_events.h"
#include "plot_drawing.h"
#include "preferences.h"
#include "profile_list.h"
#include "root_window.h"
#include "series_grid.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "text_math/kit_view.h"
#include "text_math/orbx_numerics.h"

namespace Dravelin {

namespace wk = Window_Kit;

Series_View_State& Series() {
  static Series_View_State s;
  return s;
}

namespace {

constexpr double Deg = 0.017453292519943295;

wk::Colour Mix(int low, int high, double t) {
  const wk::Colour a = wk::Colour_Of_Number(low), b = wk::Colour_Of_Number(high);
  const auto m = [t](int p, int q) { return static_cast<int>(std::lround(p + (q - p) * t)); };
  return {m(a.red, b.red), m(a.green, b.green), m(a.blue, b.blue)};
}

void Grid_Range(const std::vector<float>& v, float& lo, float& hi) {
  const auto [a, b] = std::minmax_element(v.begin(), v.end());
  lo = v.empty() ? 0.0f : *a;
  hi = v.empty() ? 1.0f : *b;
}

// The plot area in the grid's units (a flat range widened so that the
// units stay defined).
void Grid_Area(float x0, float x1, float y0, float y1) {
  if (!(x1 > x0)) x1 = x0 + 1.0f;
  if (!(y1 > y0)) y1 = y0 + 1.0f;
  wk::Set_Area(0.15, 0.15, 0.85, 0.85);
  wk::Set_Units(x0, y0, x1, y1);
}

// One triangle of the grid clipped to lo <= z <= hi (z linear on it).
void Clip_Triangle(const std::array<double, 9>& t, double lo, double hi, std::vector<double>& px,
                   std::vector<double>& py) {
  std::vector<std::array<double, 3>> poly = {{t[0], t[1], t[2]}, {t[3], t[4], t[5]}, {t[6], t[7], t[8]}};
  const auto clip = [&](double level, bool keep_above) {
    std::vector<std::array<double, 3>> out;
    const std::size_t n = poly.size();
    for (std::size_t i = 0; i < n; ++i) {
      const auto& a = poly[i];
      const auto& b = poly[(i + 1) % n];
      const bool ia = keep_above ? a[2] >= level : a[2] <= level;
      const bool ib = keep_above ? b[2] >= level : b[2] <= level;
      if (ia) out.push_back(a);
      if (ia != ib) {
        const double f = (level - a[2]) / (b[2] - a[2]);
        out.push_back({a[0] + f * (b[0] - a[0]), a[1] + f * (b[1] - a[1]), level});
      }
    }
    poly = std::move(out);
  };
  clip(lo, true);
  if (poly.size() >= 3) clip(hi, false);
  px.clear();
  py.clear();
  for (const auto& p : poly) {
    px.push_back(p[0]);
    py.push_back(p[1]);
  }
}

// A grid of many more columns than the pixels that show it, sampled at
// `columns` evenly spaced x values (linear between its own columns).
Pattern_Grid Resampled_Columns(const Pattern_Grid& g, int columns) {
  Pattern_Grid r;
  r.y = g.y;
  r.y_title = g.y_title;
  const int nx = g.nx(), ny = g.ny();
  r.x.resize(static_cast<std::size_t>(columns));
  r.z.resize(static_cast<std::size_t>(columns) * ny);
  const double x0 = g.x.front(), x1 = g.x.back();
  std::size_t j = 0;
  for (int c = 0; c < columns; ++c) {
    const double x = x0 + (x1 - x0) * c / (columns - 1);
    r.x[c] = static_cast<float>(x);
    while (j + 2 < static_cast<std::size_t>(nx) && g.x[j + 1] < x) ++j;
    const double span = g.x[j + 1] - g.x[j];
    const double t = span > 0 ? std::clamp((x - g.x[j]) / span, 0.0, 1.0) : 0.0;
    for (int k = 0; k < ny; ++k)
      r.z[static_cast<std::size_t>(c) + static_cast<std::size_t>(columns) * k] =
          static_cast<float>((1 - t) * g.At(static_cast<int>(j), k) + t * g.At(static_cast<int>(j) + 1, k));
  }
  return r;
}

// The grid filled in m bands from zmin to zmax: band k in colour(k).  A
// cell crossed by a band edge is cut about its centre into four triangles
// and each filled band by band; with `by_pixel` (cells about a pixel wide)
// every cell takes the band of its mean.
template <class Colour_Of>
void Fill_Bands(const Pattern_Grid& g, float zmin, float zmax, int m, Colour_Of colour_of, bool by_pixel = false) {
  const int nx = g.nx(), ny = g.ny();
  const double dz = (static_cast<double>(zmax) - zmin) / m;
  const auto band_of = [&](double z) {
    if (!(dz > 0)) return 1;
    return std::clamp(static_cast<int>(std::floor((z - zmin) / dz)) + 1, 1, m);
  };
  wk::Set_Fill(wk::Fill_Style::Solid);
  std::vector<double> px, py;
  for (int k = 0; k + 1 < ny; ++k) {
    int run_start = -1, run_band = 0;
    const auto flush = [&](int end) {
      if (run_start < 0) return;
      wk::Set_Colour(colour_of(run_band));
      wk::Draw_Rectangle(g.x[run_start], g.y[k], g.x[end], g.y[k + 1]);
      run_start = -1;
    };
    for (int i = 0; i + 1 < nx; ++i) {
      const double z00 = g.At(i, k), z10 = g.At(i + 1, k), z01 = g.At(i, k + 1), z11 = g.At(i + 1, k + 1);
      const int b = by_pixel ? band_of(0.25 * (z00 + z10 + z01 + z11)) : band_of(z00);
      if (by_pixel || (b == band_of(z10) && b == band_of(z01) && b == band_of(z11))) {
        if (run_start >= 0 && run_band != b) flush(i);
        if (run_start < 0) {
          run_start = i;
          run_band = b;
        }
        continue;
      }
      flush(i);
      // A mixed cell: four triangles about its centre, each cut in bands.
      const double x0 = g.x[i], x1 = g.x[i + 1], y0 = g.y[k], y1 = g.y[k + 1];
      const double xc = 0.5 * (x0 + x1), yc = 0.5 * (y0 + y1), zc = 0.25 * (z00 + z10 + z01 + z11);
      const std::array<std::array<double, 9>, 4> tris = {{{x0, y0, z00, x1, y0, z10, xc, yc, zc},
                                                          {x1, y0, z10, x1, y1, z11, xc, yc, zc},
                                                          {x1, y1, z11, x0, y1, z01, xc, yc, zc},
                                                          {x0, y1, z01, x0, y0, z00, xc, yc, zc}}};
      const int b_lo = band_of(std::min({z00, z10, z01, z11})), b_hi = band_of(std::max({z00, z10, z01, z11}));
      for (const auto& t : tris)
        for (int band = b_lo; band <= b_hi; ++band) {
          const double lo = band == 1 ? -1e30 : zmin + (band - 1) * dz;
          const double hi = band == m ? 1e30 : zmin + band * dz;
          Clip_Triangle(t, lo, hi, px, py);
          if (px.size() < 3) continue;
          wk::Set_Colour(colour_of(band));
          wk::Draw_Polygon(std::span<const double>(px), std::span<const double>(py));
        }
    }
    flush(nx - 1);
  }
}

// Contour lines at `levels`, each level in its colour; a coarse look
// takes every second column.
void Draw_Contour_Lines(const Pattern_Grid& g, const std::vector<float>& levels, bool coarse,
                        const std::vector<wk::Colour>& colours) {
  const int step = coarse ? 2 : 1;
  const int nx = (g.nx() - 1) / step + 1, ny = g.ny();
  std::vector<float> d(static_cast<std::size_t>(nx) * ny), x(static_cast<std::size_t>(nx));
  for (int i = 0; i < nx; ++i) x[i] = g.x[static_cast<std::size_t>(i * step)];
  for (int k = 0; k < ny; ++k)
    for (int i = 0; i < nx; ++i) d[static_cast<std::size_t>(i + nx * k)] = g.At(i * step, k);
  std::vector<ORBX_Density_Grids::Contour_Point> points;
  int count = 0;
  ORBX_Density_Grids::Contour_Lines(d, 1, nx, 1, ny, x, g.y, levels, count, points);
  wk::Set_Line_Style(wk::Line_Style::Solid, 1);
  for (int p = 0; p + 1 < count; p += 2) {
    const int level = std::clamp(static_cast<int>(points[p][2]), 1, static_cast<int>(colours.size()));
    wk::Set_Colour(colours[static_cast<std::size_t>(level - 1)]);
    wk::Draw_Line(points[p][0], points[p][1], points[p + 1][0], points[p + 1][1]);
  }
}

// The axes of a plot area in the present units: frame, numbers, labels.
void Axes(std::string x_label, std::string y_label, int colour) {
  const Plotter_Preferences& p = Preferences();
  wk::Set_Colour(colour);
  wk::Set_Line_Style(wk::Line_Style::Solid, 1);
  wk::Set_Fill(wk::Fill_Style::Outline);
  Set_Font(p.ScaleX_Font, p.ScaleX_Style, p.ScaleX_Size);
  wk::Draw_Axes({.x_label = Latin1_To_Utf8(x_label), .y_label = std::move(y_label)});
}

void Title(std::string_view text) {
  const Plotter_Preferences& p = Preferences();
  Whole_Window();
  wk::Set_Colour(p.Title_Colour);
  Set_Font(p.Title_Font, p.Title_Style, p.Title_Size);
  const int at = p.Title_Position;
  wk::Set_Text_Alignment(at == 2 ? wk::Text_Across::Left : at == 4 ? wk::Text_Across::Right : wk::Text_Across::Centre,
                         wk::Text_Upright::Bottom);
  wk::Draw_Text(at == 2 ? 180 : at == 4 ? 1020 : 600, 700, Latin1_To_Utf8(ORBX_Kit::Trim(text)));
}

// Each angle in its f8.2 field: the leading blanks of the field stay.
void Status_Angles(float rotation, float elevation) {
  const auto angle = [](float a) {
    return std::string(ORBX_Kit::Trim_Right(Format_IO::Write("(f8.2)", a)));
  };
  wk::Set_Status_Text(3, " Rotation : " + angle(rotation));
  wk::Set_Status_Text(4, " Elevation : " + angle(elevation));
}

// The far sides of the 3D box seen from the view: the wall across the x
// axis stands at the far pattern end, the one across the patterns at the
// far x end.
struct Far_Sides {
  double v, u;
};
Far_Sides Far_Sides_Of(float rotation, float elevation) {
  const auto depth = [&](double u, double v) { return Project_3D(u, v, 0, rotation, elevation).depth; };
  return {depth(0.5, 1) > depth(0.5, 0) ? 1.0 : 0.0, depth(1, 0.5) > depth(0, 0.5) ? 1.0 : 0.0};
}

// The floor and the two far walls of the box, shaded in greys (the wall
// across the x axis darkest, the floor lightest), edged in black.
void Box_Walls(float rotation, float elevation) {
  Whole_Window();
  const Far_Sides far = Far_Sides_Of(rotation, elevation);
  using Corner = std::array<double, 3>;
  const auto face = [&](const std::array<Corner, 4>& c, wk::Colour shade) {
    std::array<double, 4> gx{}, gy{};
    for (int j = 0; j < 4; ++j) {
      const Projected_Point q = Project_3D(c[j][0], c[j][1], c[j][2], rotation, elevation);
      gx[j] = q.gx;
      gy[j] = q.gy;
    }
    wk::Set_Fill(wk::Fill_Style::Solid);
    wk::Set_Colour(shade);
    wk::Draw_Polygon(std::span<const double>(gx), std::span<const double>(gy));
    wk::Set_Fill(wk::Fill_Style::Outline);
    wk::Set_Colour(0);
    wk::Set_Line_Style(wk::Line_Style::Solid, 1);
    wk::Draw_Polygon(std::span<const double>(gx), std::span<const double>(gy));
  };
  face({{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}}, {192, 192, 192});
  face({{{0, far.v, 0}, {1, far.v, 0}, {1, far.v, 1}, {0, far.v, 1}}}, {128, 128, 128});
  face({{{far.u, 0, 0}, {far.u, 1, 0}, {far.u, 1, 1}, {far.u, 0, 1}}}, {160, 160, 160});
}

// The numbers of the x and the intensity axes of the 3D box and its
// titles.
void Box_Texts(float rotation, float elevation, float x_low, float x_high, float z_low, float z_high,
               const std::string& x_title, const std::string& depth_title) {
  Whole_Window();
  wk::Set_Colour(0);
  wk::Set_Text_Font(wk::Font_Family::Mono, 0.025);
  wk::Set_Text_Alignment(wk::Text_Across::Centre, wk::Text_Upright::Top);
  for (int t = 0; t <= 4; ++t) {
    const Projected_Point a = Project_3D(t / 4.0, 0, 0, rotation, elevation);
    wk::Draw_Text(a.gx, a.gy - 8, ORBX_Kit::Trim(Format_IO::Write("(g12.5)", x_low + t / 4.0f * (x_high - x_low))));
    const Projected_Point b = Project_3D(0, 1, t / 4.0, rotation, elevation);
    wk::Set_Text_Alignment(wk::Text_Across::Right, wk::Text_Upright::Centre);
    wk::Draw_Text(b.gx - 8, b.gy, ORBX_Kit::Trim(Format_IO::Write("(g12.5)", z_low + t / 4.0f * (z_high - z_low))));
    wk::Set_Text_Alignment(wk::Text_Across::Centre, wk::Text_Upright::Top);
  }
  wk::Set_Text_Font(wk::Font_Family::Mono, 0.04);
  const Projected_Point xt = Project_3D(0.6, -0.25, 0, rotation, elevation);
  wk::Draw_Text(xt.gx, xt.gy - 10, Latin1_To_Utf8(ORBX_Kit::Trim(x_title)));
  const Projected_Point pt = Project_3D(1.25, 0.6, 0, rotation, elevation);
  wk::Set_Text_Alignment(wk::Text_Across::Left, wk::Text_Upright::Top);
  wk::Draw_Text(pt.gx, pt.gy, ORBX_Kit::Trim(depth_title));
  const Projected_Point it = Project_3D(0, 1, 0.5, rotation, elevation);
  wk::Set_Text_Angle(90);
  wk::Set_Text_Alignment(wk::Text_Across::Centre, wk::Text_Upright::Bottom);
  wk::Draw_Text(std::max(it.gx - 110, 40.0), it.gy, "Intensity (arb. units)");
  wk::Set_Text_Angle(0);
}

struct Box_Ranges {
  float x_low, x_high, y_low, y_high, z_low, z_high;
};

// The surface's main title, the ticks and numbers of its three axes (the
// x numbers turned down by 30 degrees, the pattern numbers up by 30) and
// the axis titles.  The x axis runs along the near floor edge across the
// patterns, the pattern axis along the near one across x and the
// intensity axis up the side corner more to the left.
void Surface_Texts(float rotation, float elevation, const Box_Ranges& r, const std::string& y_title) {
  const Plotter_Preferences& p = Preferences();
  Whole_Window();
  wk::Set_Colour(wk::Blue);
  wk::Set_Text_Font(wk::Font_Family::Serif, 0.04, false, false, false, false, 0.02);
  wk::Set_Text_Alignment(wk::Text_Across::Centre, wk::Text_Upright::Bottom);
  wk::Draw_Text(600, 700, Latin1_To_Utf8(ORBX_Kit::Trim(p.Surface_Title)));
  const Far_Sides far = Far_Sides_Of(rotation, elevation);
  const double near_v = 1 - far.v, near_u = 1 - far.u;
  const auto at = [&](double u, double v, double w) { return Project_3D(u, v, w, rotation, elevation); };
  const auto number = [](float low, float high, double t) {
    return std::string(ORBX_Kit::Trim(Format_IO::Write("(g12.5)", static_cast<float>(low + t * (high - low)))));
  };
  wk::Set_Line_Style(wk::Line_Style::Solid, 1);
  wk::Set_Text_Font(wk::Font_Family::Mono, 0.03, false, false, false, false, 0.015);
  // A floor axis: a tick out from the box at each fifth, the number
  // beyond it at its angle, read away from the box.
  const auto floor_axis = [&](bool along_x, double angle, float low, float high) {
    const double out = along_x ? (near_v > 0.5 ? 1 : -1) : (near_u > 0.5 ? 1 : -1);
    wk::Set_Text_Angle(angle);
    for (int k = 0; k <= 4; ++k) {
      const double t = k / 4.0;
      const auto point = [&](double reach) {
        return along_x ? at(t, near_v + out * reach, 0) : at(near_u + out * reach, t, 0);
      };
      // The tick and the gap are as long on the screen whatever the turn.
      const Projected_Point a = point(0), o = point(0.05);
      const double dx = o.gx - a.gx, dy = o.gy - a.gy, l = std::max(std::hypot(dx, dy), 1e-9);
      wk::Draw_Line(a.gx, a.gy, a.gx + 15 * dx / l, a.gy + 15 * dy / l);
      wk::Set_Text_Alignment(dx >= 0 ? wk::Text_Across::Left : wk::Text_Across::Right, wk::Text_Upright::Centre);
      wk::Draw_Text(a.gx + 25 * dx / l, a.gy + 25 * dy / l, number(low, high, t));
    }
  };
  floor_axis(true, -30, r.x_low, r.x_high);
  floor_axis(false, 30, r.y_low, r.y_high);
  wk::Set_Text_Angle(0);
  const Projected_Point side_a = at(far.u, near_v, 0), side_b = at(near_u, far.v, 0);
  const double corner_u = side_a.gx <= side_b.gx ? far.u : near_u, corner_v = side_a.gx <= side_b.gx ? near_v : far.v;
  wk::Set_Text_Alignment(wk::Text_Across::Right, wk::Text_Upright::Centre);
  for (int k = 0; k <= 4; ++k) {
    const Projected_Point a = at(corner_u, corner_v, k / 4.0);
    wk::Draw_Line(a.gx, a.gy, a.gx - 12, a.gy);
    wk::Draw_Text(a.gx - 18, a.gy, number(r.z_low, r.z_high, k / 4.0));
  }
  // The floor axes' titles beyond their numbers, out from the middle
  // tick; the intensity title up beside its numbers, ending at the top.
  wk::Set_Colour(0);
  wk::Set_Text_Font(wk::Font_Family::Mono, 0.04, false, false, false, false, 0.02);
  const auto beyond = [&](const Projected_Point& a, const Projected_Point& c, const std::string& text) {
    const double dx = c.gx - a.gx, dy = c.gy - a.gy, l = std::max(std::hypot(dx, dy), 1e-9);
    const double ex = dx / l, ey = dy / l;
    wk::Set_Text_Alignment(ex > 0.5 ? wk::Text_Across::Left : ex < -0.5 ? wk::Text_Across::Right : wk::Text_Across::Centre,
                           ey < -0.5 ? wk::Text_Upright::Top : ey > 0.5 ? wk::Text_Upright::Bottom : wk::Text_Upright::Centre);
    // Kept inside the window (a character is 0.02 of its width, 24 units).
    const double length = 24.0 * static_cast<double>(text.size());
    double x = c.gx + ex * 200;
    if (ex > 0.5) x = std::min(x, 1190 - length);
    if (ex < -0.5) x = std::max(x, 10 + length);
    wk::Draw_Text(x, c.gy + ey * 90, text);
  };
  beyond(at(0.5, near_v, 0), at(0.5, near_v + (near_v > 0.5 ? 0.05 : -0.05), 0),
         Latin1_To_Utf8(ORBX_Kit::Trim(Root().X_Axis_Title)));
  // The pattern-axis title where the 2D graph's y title stands: none, or
  // by the last, the middle or the first pattern (its top, middle or
  // bottom there), its letters stacked or turned by -90 or +90 degrees.
  const std::string pattern_title(ORBX_Kit::Trim(y_title));
  const int yp = p.LabelY_Position;
  if (yp >= 2 && yp <= 10 && !pattern_title.empty()) {
    const int where = (yp - 2) / 3, turn = (yp - 2) % 3;  // top, centre, bottom; vert, -, +
    const double v = where == 0 ? 1 : where == 1 ? 0.5 : 0;
    const Projected_Point a = at(near_u, v, 0), c = at(near_u + (near_u > 0.5 ? 0.05 : -0.05), v, 0);
    const double dx = c.gx - a.gx, dy = c.gy - a.gy, l = std::max(std::hypot(dx, dy), 1e-9);
    // Beyond the numbers, and kept inside the window: a turned title is
    // as long up the window as its letters are wide across it.
    const double n = static_cast<double>(pattern_title.size()), step = 0.04 * 800;
    const double aspect = static_cast<double>(std::max(wk::Drawing_Width(0), 1)) / std::max(wk::Drawing_Height(0), 1);
    const double length = turn == 0 ? step * n : 0.02 * 800 * aspect * n;
    const double below = where == 0 ? length : where == 1 ? 0.5 * length : 0;
    const double x = std::clamp(c.gx + dx / l * 150, 60.0, 1140.0);
    const double y = std::clamp(c.gy + dy / l * 150, 10 + below, 790 - (length - below));
    if (turn == 0) {
      wk::Set_Text_Alignment(wk::Text_Across::Centre, wk::Text_Upright::Centre);
      const double first = where == 0 ? y : where == 1 ? y + 0.5 * step * n : y + step * n;
      for (std::size_t i = 0; i < pattern_title.size(); ++i)
        wk::Draw_Text(x, first - step * (static_cast<double>(i) + 0.5), Latin1_To_Utf8(pattern_title.substr(i, 1)));
    } else {
      wk::Set_Text_Angle(turn == 1 ? -90.0 : 90.0);
      wk::Set_Text_Alignment(Turned_Title_Across(where, turn), wk::Text_Upright::Centre);
      wk::Draw_Text(x, y, Latin1_To_Utf8(pattern_title));
      wk::Set_Text_Angle(0);
    }
  }
  const Projected_Point top = at(corner_u, corner_v, 1);
  wk::Set_Text_Angle(90);
  wk::Set_Text_Alignment(wk::Text_Across::Right, wk::Text_Upright::Bottom);
  wk::Draw_Text(std::max(top.gx - 170, 40.0), std::max(top.gy, 720.0), "Intensity (arb. units)");
  wk::Set_Text_Angle(0);
}

// The floor of the 3D box and its vertical edge at the first x and the
// last pattern, with the numbers and the titles.
void Box_3D(float rotation, float elevation, float x_low, float x_high, float z_low, float z_high,
            const std::string& x_title, const std::string& depth_title) {
  Whole_Window();
  wk::Set_Colour(0);
  wk::Set_Line_Style(wk::Line_Style::Solid, 1);
  const auto line = [&](double u0, double v0, double w0, double u1, double v1, double w1) {
    const Projected_Point a = Project_3D(u0, v0, w0, rotation, elevation);
    const Projected_Point b = Project_3D(u1, v1, w1, rotation, elevation);
    wk::Draw_Line(a.gx, a.gy, b.gx, b.gy);
  };
  line(0, 0, 0, 1, 0, 0);
  line(1, 0, 0, 1, 1, 0);
  line(1, 1, 0, 0, 1, 0);
  line(0, 1, 0, 0, 0, 0);
  line(0, 1, 0, 0, 1, 1);
  Box_Texts(rotation, elevation, x_low, x_high, z_low, z_high, x_title, depth_title);
}

}  // namespace

Projected_Point Project_3D(double u, double v, double w, float rotation, float elevation) {
  // Rotation 0 looks at the box across its corner of the first x and the
  // first pattern; the box is 0.6 of its floor's width high.
  const ORBX_Kit::Turn_Tilt_View view = ORBX_Kit::Make_Turn_Tilt_View(
      (Drawn_Rotation(rotation) + 45.0) * Deg, Drawn_Elevation(elevation) * Deg);
  const ORBX_Kit::Turned_Point p = ORBX_Kit::Turn_And_Tilt(view, u - 0.5, v - 0.5, 0.6 * w);
  // The turned box spans at most +-0.71 across and from -0.71 sin(e) to
  // 0.6 cos(e) + 0.71 sin(e) up: fitted into the plot area.  The patterns
  // are painted from the back by their depth on the floor.
  const double lo = -0.7072 * view.sin_elevation,
               hi = 0.6 * view.cos_elevation + 0.7072 * view.sin_elevation;
  return {600.0 + p.across / 1.4144 * 840.0, 120.0 + (p.up - lo) / (hi - lo) * 560.0,
          p.floor_depth};
}

void Plot_Graph2DContour(int, float x_min, float x_max, int first, int last) {
  Series_View_State& s = Series();
  Plotter_Preferences& prefs = Preferences();
  const Plotter_Preferences& p_ = prefs;
  s.drawn_x_min = x_min;
  s.drawn_x_max = x_max;
  s.drawn_first = first;
  s.drawn_last = last;
  Begin_Picture();
  Whole_Window();
  wk::Set_Background(wk::Colour_Of_Number(p_.Contour_Background));
  wk::Clear_Drawing();
  wk::Set_Fill(wk::Fill_Style::Solid);
  wk::Set_Colour(p_.Contour_Foreground);
  wk::Draw_Rectangle(180, 120, 1020, 680);
  const Pattern_Grid& g = Grid();
  float gx0, gx1, gy0, gy1, zmin, zmax;
  Grid_Range(g.x, gx0, gx1);
  Grid_Range(g.y, gy0, gy1);
  Grid_Range(g.z, zmin, zmax);
  s.unit_x_min = gx0;
  s.unit_x_max = gx1;
  s.unit_y_min = gy0;
  s.unit_y_max = gy1;
  const bool ready = g.nx() >= 2 && g.ny() >= 2 && g.z.size() == static_cast<std::size_t>(g.nx()) * g.ny();
  Grid_Area(gx0, gx1, gy0, gy1);
  const int kind = prefs.Contour_Type;
  // A fill of many more columns than pixels is made of the grid sampled
  // at the pixels, each cell in one band (the picture is the same to the
  // pixel).
  const int pixels = std::max(static_cast<int>(0.7 * wk::Drawing_Width(0)), 2);
  const bool by_pixel = ready && g.nx() > 2 * pixels;
  const Pattern_Grid resampled = by_pixel ? Resampled_Columns(g, pixels + 1) : Pattern_Grid{};
  const Pattern_Grid& fill_grid = by_pixel ? resampled : g;
  if (ready && (kind == 1 || kind == 2)) {
    std::vector<float> levels(10);
    std::vector<wk::Colour> colours(10);
    for (int j = 0; j < 10; ++j) {
      levels[j] = zmin + (j + 1) * (zmax - zmin) / 11.0f;
      colours[j] = j == 0 ? wk::Colour_Of_Number(p_.Contour_Min_Z_Colour)
                   : j == 1 ? wk::Colour_Of_Number(p_.Contour_Max_Z_Colour)
                            : wk::Palette_Colour(9 + (j - 2) * 30);
    }
    if (zmax > zmin) Draw_Contour_Lines(g, levels, kind == 2, colours);
  } else if (ready && (kind == 3 || kind == 4)) {
    const int m = kind == 3 ? 10 : 40;
    Fill_Bands(fill_grid, zmin, zmax, m, [&](int band) {
      return Mix(p_.Contour_Min_Z_Colour, p_.Contour_Max_Z_Colour, m > 1 ? (band - 1.0) / (m - 1) : 0.0);
    }, by_pixel);
  } else if (ready && kind == 5) {
    const Custom_Contour_Counts c = Clamp_Custom_Contour(prefs.Contour_Levels, prefs.Contour_Granularity);
    prefs.Contour_Levels = c.levels;
    prefs.Contour_Granularity = c.colours;
    const int m = c.colours;
    Fill_Bands(fill_grid, zmin, zmax, m, [&](int band) {
      return wk::Colour_Of_Number(p_.Contour_Colours[static_cast<std::size_t>(band - 1)]);
    }, by_pixel);
    // The colour key beside the map.
    Whole_Window();
    const std::vector<std::string> labels = Contour_Key_Labels(m);
    const double h = 560.0 / m;
    Set_Font(p_.ScaleY_Font, p_.ScaleY_Style, static_cast<int>(1.6 * p_.ScaleY_Size / 2.0));
    wk::Set_Text_Alignment(wk::Text_Across::Left, wk::Text_Upright::Centre);
    for (int k = 1; k <= m; ++k) {
      wk::Set_Fill(wk::Fill_Style::Solid);
      wk::Set_Colour(p_.Contour_Colours[static_cast<std::size_t>(k - 1)]);
      wk::Draw_Rectangle(1040, 120 + (k - 1) * h, 1070, 120 + k * h);
      wk::Set_Colour(p_.ScaleY_Colour);
      wk::Draw_Text(1078, 120 + (k - 0.5) * h, labels[static_cast<std::size_t>(k - 1)]);
    }
  }
  // The 2D title's position: 1 "-none-", 2 left, 3 centre, 4 right.
  if (prefs.Title_Position >= 2 && prefs.Title_Position <= 4) Title(prefs.Contour_Title);
  Grid_Area(gx0, gx1, gy0, gy1);
  const bool by_pattern = g.y_title.find("Patt") != std::string::npos;
  Axes(Root().X_Axis_Title, by_pattern ? "Pattern" : "Temperature", p_.LabelX_Colour);
  Whole_Window();
  wk::Set_Colour(0);
  wk::Set_Fill(wk::Fill_Style::Outline);
  wk::Set_Line_Style(wk::Line_Style::Solid, 2);
  wk::Draw_Rectangle(180, 120, 1020, 680);
  wk::Set_Line_Style(wk::Line_Style::Solid, 1);
  End_Picture();
}

void Plot_Graph3D(int n, float x_low, float x_high, float z_low, float z_high, float rotation,
                  float elevation) {
  const Plotter_Preferences& p = Preferences();
  const Profile_List& l = List();
  Begin_Picture();
  Whole_Window();
  wk::Set_Background(wk::Colour_Of_Number(p.Graph3D_Background));
  wk::Clear_Drawing();
  std::size_t nmin = n >= 1 ? static_cast<std::size_t>(-1) : 0;
  for (int k = 1; k <= n; ++k)
    nmin = std::min(nmin, std::min(l.Profiles[k].X.size(), l.Profiles[k].Y.size()));
  Box_3D(rotation, elevation, x_low, x_high, z_low, z_high, Root().X_Axis_Title, "Patterns");
  const double dx = static_cast<double>(x_high) - x_low, dz = static_cast<double>(z_high) - z_low;
  std::vector<double> px, py;
  // From the back pattern to the front one, so that the nearer lines lie on top.
  std::vector<int> order(static_cast<std::size_t>(std::max(n, 0)));
  std::iota(order.begin(), order.end(), 1);
  const auto depth_of = [&](int k) {
    return Project_3D(0.5, n > 1 ? (k - 1.0) / (n - 1) : 0.5, 0, rotation, elevation).depth;
  };
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return depth_of(a) > depth_of(b); });
  for (int k : order) {
    const Diffraction_Pattern& pk = l.Profiles[k];
    const double v = n > 1 ? (k - 1.0) / (n - 1) : 0.5;
    px.clear();
    py.clear();
    const auto flush = [&] {
      if (px.size() >= 2) wk::Draw_Polyline(std::span<const double>(px), std::span<const double>(py));
      px.clear();
      py.clear();
    };
    for (std::size_t j = 0; j < nmin; ++j) {
      const double u = dx > 0 ? (pk.X[j] - x_low) / dx : 0.5;
      if (u < 0 || u > 1) {
        flush();
        continue;
      }
      const double w = dz > 0 ? std::clamp((pk.Y[j] - z_low) / dz, 0.0, 1.0) : 0.0;
      const Projected_Point q = Project_3D(u, v, w, rotation, elevation);
      px.push_back(q.gx);
      py.push_back(q.gy);
    }
    const Profile_Style& st = p.Profile_Styles[static_cast<std::size_t>((k - 1) % 12)];
    wk::Set_Colour(st.Line_Colour);
    wk::Set_Line_Style(wk::Line_Style::Solid, 1);
    flush();
  }
  // The graph's own title: in the frame's black, characters 0.013333 of
  // the window wide and 0.04 high, whatever the 2D title's look.
  Whole_Window();
  wk::Set_Colour(wk::Black);
  wk::Set_Text_Font(wk::Font_Family::Mono, 0.04, false, false, false, false, 0.013333);
  wk::Set_Text_Alignment(wk::Text_Across::Centre, wk::Text_Upright::Bottom);
  wk::Draw_Text(600, 700, Latin1_To_Utf8(ORBX_Kit::Trim(p.Graph3D_Title)));
  End_Picture();
}

void Plot_Graph3DSurface(float rotation, float elevation) {
  const Plotter_Preferences& p = Preferences();
  const Pattern_Grid& g = Grid();
  Begin_Picture();
  Whole_Window();
  wk::Set_Background(wk::Colour_Of_Number(p.Surface_Background));
  wk::Clear_Drawing();
  float x0, x1, y0, y1, zmin, zmax;
  Grid_Range(g.x, x0, x1);
  Grid_Range(g.y, y0, y1);
  Grid_Range(g.z, zmin, zmax);
  const int nx = g.nx(), ny = g.ny();
  Box_Walls(rotation, elevation);
  if (nx >= 2 && ny >= 2 && g.z.size() == static_cast<std::size_t>(nx) * ny) {
    // At most 200 columns are painted, more would be finer than the
    // pixels: a block of columns stands at its first column with the
    // largest height of the block, so that no peak is lost.
    const int step = std::max(1, (nx - 1) / 200 + ((nx - 1) % 200 != 0 ? 1 : 0));
    std::vector<int> cols;
    for (int i = 0; i < nx - 1; i += step) cols.push_back(i);
    const double dz = static_cast<double>(zmax) - zmin;
    const auto u_of = [&](int i) { return x1 > x0 ? (g.x[i] - x0) / (x1 - x0) : 0.0; };
    const auto v_of = [&](int k) { return y1 > y0 ? (g.y[k] - y0) / (y1 - y0) : (ny > 1 ? k / (ny - 1.0) : 0.0); };
    const auto w_of = [&](int i, int k) {
      float z = g.At(i, k);
      if (i < nx - 1)
        for (int j = i + 1; j < std::min(i + step, nx - 1); ++j) z = std::max(z, g.At(j, k));
      return dz > 0 ? (z - zmin) / dz : 0.0;
    };
    struct Quad {
      double depth;
      std::array<double, 4> gx, gy;
      double height;
    };
    std::vector<Quad> quads;
    quads.reserve(cols.size() * static_cast<std::size_t>(ny - 1));
    for (int k = 0; k + 1 < ny; ++k)
      for (int i : cols) {
        const int i2 = std::min(i + step, nx - 1);
        const std::array<std::array<int, 2>, 4> c = {{{i, k}, {i2, k}, {i2, k + 1}, {i, k + 1}}};
        Quad q{0, {}, {}, 0};
        for (int j = 0; j < 4; ++j) {
          const double w = w_of(c[j][0], c[j][1]);
          const Projected_Point pp = Project_3D(u_of(c[j][0]), v_of(c[j][1]), w, rotation, elevation);
          q.gx[j] = pp.gx;
          q.gy[j] = pp.gy;
          q.depth += pp.depth / 4;
          q.height += w / 4;
        }
        quads.push_back(q);
      }
    std::stable_sort(quads.begin(), quads.end(), [](const Quad& a, const Quad& b) { return a.depth > b.depth; });
    const int kind = p.Surface_Type;
    const bool lattice = (kind == 1 || kind == 2 || kind == 5) && cols.size() * static_cast<std::size_t>(ny) < 20000;
    for (const Quad& q : quads) {
      wk::Set_Fill(wk::Fill_Style::Solid);
      wk::Set_Colour(kind == 2 ? wk::Colour_Of_Number(p.Surface_Min_Z_Colour)
                               : Mix(p.Surface_Min_Z_Colour, p.Surface_Max_Z_Colour, q.height));
      wk::Draw_Polygon(std::span<const double>(q.gx), std::span<const double>(q.gy));
      if (lattice) {
        wk::Set_Fill(wk::Fill_Style::Outline);
        wk::Set_Colour(p.Surface_Lattice);
        wk::Draw_Polygon(std::span<const double>(q.gx), std::span<const double>(q.gy));
      }
    }
  }
  // The numbers and titles on top of the surface.
  Surface_Texts(rotation, elevation, {x0, x1, y0, y1, zmin, zmax}, g.y_title);
  End_Picture();
}

// ---- mouse -------------------------------------------------------------------

namespace {

void Band_Rectangle() {
  const Series_View_State& s = Series();
  wk::Draw_Rectangle(s.anchor_gx, s.anchor_gy, s.corner_gx, s.corner_gy);
}

void Band_Pen() {
  Select_Graphics_Units();
  wk::Set_Line_Style(wk::Line_Style::Solid, 2);
  wk::Set_Colour(wk::Yellow);
  wk::Set_Fill(wk::Fill_Style::Outline);
}

double Contour_Data_X(double gx) {
  const Series_View_State& s = Series();
  return Graphics_To_Data_X(gx, s.unit_x_min, s.unit_x_max);
}
double Contour_Data_Y(double gy) {
  const Series_View_State& s = Series();
  return Graphics_To_Data_Y(gy, s.unit_y_min, s.unit_y_max);
}

std::vector<float> Temperatures() {
  const Profile_List& l = List();
  std::vector<float> t(static_cast<std::size_t>(l.nperfiles));
  for (int k = 1; k <= l.nperfiles; ++k) t[static_cast<std::size_t>(k - 1)] = l.Profiles[k].TSample;
  return t;
}

// The pattern bounding a temperature: the index j with T(j) < t <= T(j+1)
// on the list's order; a falling series is searched as the rising one it
// mirrors.
int Pattern_At_Temperature(float t) {
  std::vector<float> temps = Temperatures();
  const int n = static_cast<int>(temps.size());
  if (n >= 2 && temps.front() > temps.back()) {
    std::reverse(temps.begin(), temps.end());
    return n + 1 - ORBX_Numerics::Bisect_Interval_Index(temps, n, t);
  }
  return ORBX_Numerics::Bisect_Interval_Index(temps, n, t);
}

}  // namespace

void MouseMovement_graph2dcontour(const wk::Message& m) {
  Root_State& r = Root();
  Series_View_State& s = Series();
  const int n = List().nperfiles;
  if (r.Plot_Mode != "graph2dcontour") {
    std::fprintf(stderr, "Fault : /drvlo_graphics/MouseMovement_graph2dcontour/013\n");
    return;
  }
  const Graphics_Point g = Pixel_To_Graphics(m.x, m.y);
  const double x = Contour_Data_X(g.gx), y = Contour_Data_Y(g.gy);
  switch (m.kind) {
    case wk::Message_Kind::Mouse_Move: {
      if (x >= s.drawn_x_min && x <= s.drawn_x_max && y >= 1 && y <= n) {
        wk::Set_Status_Text(3, " X= " + std::string(ORBX_Kit::Trim(Format_IO::Write("(f12.4)", static_cast<float>(x)))));
        wk::Set_Status_Text(4, " Pattern: " + std::string(ORBX_Kit::Trim(Format_IO::Write("(i3)", static_cast<int>(y + 0.5)))));
        s.cursor_inside = true;
      } else {
        wk::Set_Status_Text(3, " ");
        wk::Set_Status_Text(4, " ");
        s.cursor_inside = false;
      }
      if (s.band_active == 1) {
        Band_Pen();
        wk::Set_Drawing_Mode(wk::Drawing_Mode::Exclusive_Or);
        Band_Rectangle();
        s.corner_gx = g.gx;
        s.corner_gy = g.gy;
        Band_Rectangle();
        wk::Set_Drawing_Mode(wk::Drawing_Mode::Normal);
      }
      return;
    }
    case wk::Message_Kind::Mouse_Down:
      if (m.value == wk::Left_Button) {
        wk::Set_Message_Enabled(wk::Message_Kind::Mouse_Up, true);
        s.band_active = 1;
        s.anchor_gx = s.corner_gx = g.gx;
        s.anchor_gy = s.corner_gy = g.gy;
        Band_Pen();
        wk::Set_Drawing_Mode(wk::Drawing_Mode::Exclusive_Or);
        Band_Rectangle();
        wk::Set_Drawing_Mode(wk::Drawing_Mode::Normal);
      } else if (m.value == wk::Right_Button) {
        Reset_View_X_Range();
        int status = -1;
        std::string message;
        Prepare_Grid_Data(r.Data_X_Min, r.Data_X_Max, 1, n, status, message);
        if (status == 0) {
          r.Contour_First = 1;
          r.Contour_Last = n;
        } else {
          Show_Error_Box("ERROR: " + std::string(ORBX_Kit::Trim(message)));
        }
        Plot_Graph2DContour(n, r.View_X_Min, r.View_X_Max, 1, n);
      }
      return;
    case wk::Message_Kind::Mouse_Up: {
      if (m.value != wk::Left_Button || s.band_active != 1) return;
      s.band_active = 0;
      wk::Set_Message_Enabled(wk::Message_Kind::Mouse_Up, false);
      Band_Pen();
      wk::Set_Drawing_Mode(wk::Drawing_Mode::Exclusive_Or);
      Band_Rectangle();
      wk::Set_Drawing_Mode(wk::Drawing_Mode::Normal);
      s.corner_gx = g.gx;
      s.corner_gy = g.gy;
      Band_Rectangle();
      wk::Set_Line_Style(wk::Line_Style::Solid, 1);
      const double x1 = Contour_Data_X(s.anchor_gx), y1 = Contour_Data_Y(s.anchor_gy);
      const double x2 = x, y2 = y;
      r.View_X_Min = static_cast<float>(std::min(x1, x2));
      r.View_X_Max = static_cast<float>(std::max(x1, x2));
      int& first = r.Contour_First;
      int& last = r.Contour_Last;
      if (Grid().y_title.find("Patt") != std::string::npos) {
        first = static_cast<int>(std::min(y1, y2) + 0.5);
        last = static_cast<int>(std::max(y1, y2) + 0.5);
      } else {
        // On a falling series the lower temperature bounds the later
        // pattern: the band runs between the two, whichever comes first.
        const int low = Pattern_At_Temperature(static_cast<float>(std::min(y1, y2)));
        const int high = Pattern_At_Temperature(static_cast<float>(std::max(y1, y2)));
        first = std::max(std::min(low, high), 1);
        last = std::max(low, high);
        if (last <= 0) last = n;
      }
      if (std::abs(x1 - x2) > 0.02) {
        first = std::max(first, 1);
        last = std::min(last, n);
        r.View_X_Min = std::max(s.drawn_x_min, r.View_X_Min);
        r.View_X_Max = std::min(s.drawn_x_max, r.View_X_Max);
        int status = -1;
        std::string message;
        Prepare_Grid_Data(r.View_X_Min, r.View_X_Max, first, last, status, message);
        if (status != 0) {
          Show_Error_Box("ERROR: " + message);
          r.View_X_Min = s.drawn_x_min;
          r.View_X_Max = s.drawn_x_max;
          first = s.drawn_first;
          last = s.drawn_last;
        }
      } else {
        r.View_X_Min = s.drawn_x_min;
        r.View_X_Max = s.drawn_x_max;
        first = s.drawn_first;
        last = s.drawn_last;
      }
      Plot_Graph2DContour(n, r.View_X_Min, r.View_X_Max, first, last);
      return;
    }
    default: return;
  }
}

void MouseMovement_Rotate3D(const wk::Message& m) {
  Series_View_State& s = Series();
  const Root_State& r = Root();
  const Graphics_Point g = Pixel_To_Graphics(m.x, m.y);
  switch (m.kind) {
    case wk::Message_Kind::Mouse_Down:
      wk::Set_Message_Enabled(wk::Message_Kind::Mouse_Up, true);
      s.rotate_active = true;
      s.previous_gx = g.gx;
      s.previous_gy = g.gy;
      return;
    case wk::Message_Kind::Mouse_Up:
      wk::Set_Message_Enabled(wk::Message_Kind::Mouse_Up, false);
      s.rotate_active = false;
      return;
    case wk::Message_Kind::Mouse_Move:
      if (!s.rotate_active) return;
      if (g.gx > s.previous_gx) {
        if (s.rotation < 180) s.rotation += 1;
      } else if (s.rotation > -180) {
        s.rotation -= 1;
      }
      if (g.gy > s.previous_gy) {
        if (s.elevation < 45) s.elevation += 1;
      } else if (s.elevation > 0) {
        s.elevation -= 1;
      }
      Status_Angles(s.rotation, s.elevation);
      s.previous_gx = g.gx;
      s.previous_gy = g.gy;
      if (r.Plot_Mode == "graph3d")
        Plot_Graph3D(List().nperfiles, r.Data_X_Min, r.Data_X_Max, r.Data_Y_Min, r.Data_Y_Max,
                     s.rotation, s.elevation);
      else if (r.Plot_Mode == "graph3dsurf")
        Plot_Graph3DSurface(s.rotation, s.elevation);
      return;
    default: return;
  }
}

// ---- commands -------------------------------------------------------------------

bool Series_Command(int command) {
  Root_State& r = Root();
  Series_View_State& s = Series();
  const int n = List().nperfiles;
  const auto grid = [&](int first, int last) {
    int status = -1;
    std::string message;
    Prepare_Grid_Data(r.View_X_Min, r.View_X_Max, first, last, status, message);
    if (status != 0) Show_Error_Box("ERROR: " + std::string(ORBX_Kit::Trim_Right(message)));
    return status == 0;
  };
  switch (command) {
    case 40031:
      if (!grid(r.Contour_First, r.Contour_Last)) return true;
      Menu_State_Graph2DContour();
      Plot_Graph2DContour(n, r.View_X_Min, r.View_X_Max, r.Contour_First, r.Contour_Last);
      return true;
    case 40028:
      Menu_State_Graph3D();
      s.rotation = 0;
      s.elevation = 22;
      Plot_Graph3D(n, r.View_X_Min, r.View_X_Max, r.Data_Y_Min, r.Data_Y_Max, s.rotation, s.elevation);
      Status_Angles(s.rotation, s.elevation);
      return true;
    case 40125:
      if (!grid(1, n)) return true;
      Menu_State_Graph3DSurf();
      s.rotation = 0;
      s.elevation = 22;
      Plot_Graph3DSurface(s.rotation, s.elevation);
      Status_Angles(s.rotation, s.elevation);
      return true;
    case 40022:
      if (!grid(r.Contour_First, r.Contour_Last)) return true;
      Model3D_Main();
      return true;
    case 40179:
      Generic_Graphics_Main(false);
      wk::Select_Drawing(0);
      if (r.Plot_Mode == "none" || r.Plot_Mode == "single" || r.Plot_Mode == "multi") Plot_ReMake();
      else Plot_Redraw();
      return true;
    case 40155:
      Generic_Graphics_Main(true);
      return true;
    case 40161:
      Run_Sequential_Refinement();
      return true;
    default:
      return false;
  }
}

}  // namespace Dravelin
