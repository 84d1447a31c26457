// Oculane's plane picture: scale, lattice nodes, absences, intensity and
// resolution circles, the axis legend and the title.
#include "reciprocal_viewer/oculane/oculane_plot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <vector>

#include "geometry_maps/orbx_density_grids.h"
#include "reciprocal_viewer/oculane/oculane_proc.h"
#include "reflections_patterns/orbx_hkl.h"
#include "text_math/kit_view.h"
#include "window_kit/window_kit.h"

namespace Oculane {

namespace {

namespace wk = Window_Kit;
// Draws the plane view, the 3D view and the contour window from the shared state. SET_SCALE_LIMITS
// has to run before either main view is drawn: it sets Plot_Scale and the units in which one unit
// is one pixel, and the drawing routines multiply their coordinates by that scale. Titles and the
// axis legend switch to a unit square for a moment and then restore the saved units. The 3D view
// is composed in a bitmap and then copied to the pane, while PLOT_CONTOUR works in its own window
// and selects the main one again at the end.
constexpr int Blue = Rgb(0, 0, 255);

// The coordinates given to the edges of the drawing area.
struct Units {
  double left, bottom, right, top;
};
// The units last set through Use_Units. PLOT_CONTOUR sets its own units directly in the kit, so
// the main view's values are still here afterwards.
Units Current_Units = {0.0, 0.0, 1.0, 1.0};

void Use_Units(const Units& u) {
  Current_Units = u;
  wk::Set_Units(u.left, u.bottom, u.right, u.top);
}

// Uses the reciprocal metric of the first cell, whichever cells are on show. The qualified call
// reaches the version with three arguments.
float Metric_Dot(const Vec3& a, const Vec3& b) {
  return Oculane::Metric_Dot(a, b, State().Cells[0].GR);
}

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
int Nint(double x) { return static_cast<int>(std::round(x)); }

// Right-aligns the number in the width and fills the field with stars when it does not fit: at
// width 4, 12 becomes "  12" and 12345 becomes "****".
std::string Int_Field(int value, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%*d", width, value);
  std::string t(buf);
  if (static_cast<int>(t.size()) > width) t.assign(static_cast<std::size_t>(width), '*');
  return t;
}

std::string Trim(std::string t) {
  const auto b = t.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return t.substr(b, t.find_last_not_of(' ') - b + 1);
}

// Fields of four characters, outer blanks removed: (1,-1,0) gives "1  -1   0".
std::string Triple_Text(const Int3& v) {
  return Trim(Int_Field(v[0], 4) + Int_Field(v[1], 4) + Int_Field(v[2], 4));
}

// x minimum, x maximum, y minimum and y maximum of the first n points.
template <class Points>
std::array<float, 4> XY_Extent(const Points& points, int n) {
  // The first point is read unconditionally, so callers must make sure that n is at least 1.
  std::array<float, 4> lim{points[0][0], points[0][0], points[0][1], points[0][1]};
  for (int i = 1; i < n; ++i) {
    const auto& x = points[static_cast<std::size_t>(i)];
    lim[0] = std::min(lim[0], x[0]);
    lim[1] = std::max(lim[1], x[0]);
    lim[2] = std::min(lim[2], x[1]);
    lim[3] = std::max(lim[3], x[1]);
  }
  return lim;
}

}  // namespace

// The drawing is selected first, because the calls after it act on the selected one.
void INIT_DISPLAY() {
  wk::Select_Drawing(0);
  wk::Set_Background(wk::Colour_Of_Number(0));
  wk::Set_Area(0.0, 0.0, 1.0, 1.0);
  Use_Units({0.0, 0.0, 1.0, 1.0});
  wk::Clear_Drawing();
}

// Leaves the unit square as the current units, so SET_SCALE_LIMITS must run again before a plot is
// drawn.
void WRITE_LOGO_OCULANE() {
  wk::Set_Background(wk::Colour_Of_Number(0));
  wk::Clear_Drawing();
  Use_Units({0.0, 0.0, 1.0, 1.0});
  wk::Set_Colour(Rgb(255, 255, 0));
  wk::Set_Text_Alignment(wk::Text_Across::Centre);
  wk::Set_Text_Font(wk::Font_Family::Serif, 0.06, true, false, false, false, 0.04);
  wk::Draw_Text(0.5, 0.65, "Oculane");
  wk::Set_Text_Font(wk::Font_Family::Sans, 0.03, true, false, false, false, 0.015);
  wk::Draw_Text(0.5, 0.35, std::string(Program_Version) + "  " + std::string(Program_Date));
  wk::Set_Text_Font(wk::Font_Family::Sans, 0.03);
}

// Fits the extent into the window with one scale for both directions, so circles stay round. For a
// 1000 x 800 window and limits of -1 to 1 both ways: the scale is min(450, 360) = 360, the margins
// are 140 and 40, and the units run from -500 to 500 and from -400 to 400.
void SET_SCALE_LIMITS(int width, int height) {
  Viewer_State& s = State();
  s.Plot_Scale = 1.0f;
  // A size of zero or less means the present size of the main drawing.
  const double W = width > 0 ? width : std::max(1, wk::Drawing_Width(0));
  const double H = height > 0 ? height : std::max(1, wk::Drawing_Height(0));
  auto& lim = s.Plot_Limits;
  if (s.Plot_2D) {
    const int n = std::min<int>(s.Plane_List.NRef, static_cast<int>(s.Plane_Cartesian.size()));
    if (n > 0) {
      lim = XY_Extent(s.Plane_Cartesian, n);
    } else {
      const float r = 1.0f / s.D_min;
      lim = {-r, r, -r, r};
    }
  }
  if (s.Plot_3D) {
    const float r = 1.0f / std::max(s.D_min, 1.0e-6f);
    const int n = std::min<int>(s.N_Points_3D, static_cast<int>(s.Points_3D.size()));
    // Without points, or with electron-diffraction data, the view spans the sphere of radius
    // 1/D_min.
    if (s.ED_Data || n == 0) {
      lim = {-r, r, -r, r};
    } else {
      lim = XY_Extent(s.Points_3D, n);
      // Makes each range symmetric about zero, so that the origin sits in the middle of the 3D
      // view. A range of -0.4 to 0.7 becomes -0.7 to 0.7.
      for (int k : {0, 2}) {
        if (std::fabs(lim[k + 1]) <= std::fabs(lim[k]))
          lim[k + 1] = -lim[k];
        else
          lim[k] = -lim[k + 1];
      }
    }
  }
  // A degenerate extent (one point, a line) keeps a range of its own.
  const float r = 1.0f / std::max(s.D_min, 1.0e-6f);
  // A single point at x = 0.3 with D_min = 1 gets the range -0.7 to 1.3; without this the scale
  // below would divide by zero.
  if (!(lim[1] - lim[0] > 0.0f)) lim[0] -= r, lim[1] += r;
  if (!(lim[3] - lim[2] > 0.0f)) lim[2] -= r, lim[3] += r;
  const double dx = lim[1] - lim[0];
  const double dy = lim[3] - lim[2];
  // The factor 0.9 leaves a margin of 5 percent at either end of the tighter direction.
  s.Plot_Scale = static_cast<float>(std::min(0.9 * W / dx, 0.9 * H / dy));
  const double sc = s.Plot_Scale;
  const double mx = (W - dx * sc) / 2.0;
  const double my = (H - dy * sc) / 2.0;
  wk::Set_Area(0.0, 0.0, 1.0, 1.0);
  Use_Units({lim[0] * sc - mx, lim[2] * sc - my, lim[1] * sc + mx, lim[3] * sc + my});
}

// For views 1 to 3 the title names the fixed index and its layer, as in "L= 2"; view 4 names the
// zone axis, and any other value gives an empty title.
std::string Plane_Title() {
  const Viewer_State& s = State();
  const int axis = s.View_Axis;
  if (axis >= 1 && axis <= 3) {
    static constexpr const char* Names[] = {"H= ", "K= ", "L= "};
    return Names[axis - 1] + Trim(Int_Field(s.Layer[static_cast<std::size_t>(axis - 1)], 4));
  }
  if (axis == 4) return "View [uvw]= " + Triple_Text(s.Zone_Axis);
  return {};
}

// Later items cover earlier ones, so the grid lies beneath the nodes and the intensity circles
// above them. The stored units are handed to the kit again first, since other drawing may have
// changed them.
void DRAW_PLOT() {
  Viewer_State& s = State();
  wk::Set_Background(wk::Colour_Of_Number(0));
  wk::Clear_Drawing();
  wk::Set_Units(Current_Units.left, Current_Units.bottom, Current_Units.right, Current_Units.top);
  if (s.Plot_Recip_Cell) PLOT_RECCELL_GRID(s.Plane_Axes[0], s.Plane_Axes[1], s.D_min);
  PLOT_RECHKL_PLANE();
  if (s.Show_Observed) PLOT_INTENSITY_CIRCLES(s.Intensity_Mode);
  if (s.Show_Absences) PLOT_RECHKLABS_PLANE();
  if (s.Show_Resolution_Circles) PLOT_RESOLUTION_CIRCLES();
  PLOT_SYSTEM();
  s.Plot_Title = Plane_Title();
  WRITE_INFO_INPLOT(s.Plot_Title);
}

// The text is placed in the unit square, so its position does not depend on the plot's scale. The
// caller's units are put back at the end.
void WRITE_INFO_INPLOT(std::string_view text) {
  const Units saved = Current_Units;
  Use_Units({0.0, 0.0, 1.0, 1.0});
  wk::Set_Text_Alignment(wk::Text_Across::Right);
  wk::Set_Text_Font(wk::Font_Family::Sans, 0.03, true);
  wk::Set_Colour(Rgb(255, 255, 0));
  wk::Draw_Text(0.95, 0.95, text);
  wk::Set_Text_Font(wk::Font_Family::Sans, 0.033333);
  Use_Units(saved);
}

// Draws the lattice of u and v with u along the horizontal. A dmin or a vector length that is not
// positive draws nothing.
void PLOT_RECCELL_GRID(const Vec3& u, const Vec3& v, float dmin) {
  const Viewer_State& s = State();
  const float lu = std::sqrt(Metric_Dot(u, u));
  const float lv = std::sqrt(Metric_Dot(v, v));
  if (!(dmin > 0.0f) || !(lu > 0.0f) || !(lv > 0.0f)) return;
  // Enough steps to reach 1/dmin along the vector, plus one: with dmin = 1 and a length of 0.2 it
  // is 5 + 1 = 6.
  const int nu = Nint(1.0 / (dmin * lu)) + 1;
  const int nv = Nint(1.0 / (dmin * lv)) + 1;
  // The squared cosine is held to 1, because rounding could push it above and make the square root
  // below fail.
  const float c = std::min(1.0f, std::pow(Metric_Dot(u, v) / (lu * lv), 2.0f));
  const float cg = Metric_Dot(u, v) / (lu * lv);
  const float sg = std::sqrt(1.0f - c);
  const double ax = lu, ay = 0.0, bx = lv * cg, by = lv * sg;
  const double sc = s.Plot_Scale;
  wk::Set_Line_Style(wk::Line_Style::Solid, 1);
  for (int i = -nu; i <= nu; ++i) {
    for (int j = -nv; j <= nv; ++j) {
      const double px = i * ax + j * bx, py = i * ay + j * by;
      // The two segments that start at the origin are blue and so mark the axes.
      wk::Set_Colour(i == 0 && j == 0 ? Blue : s.Cell_Grid_Colour);
      // Each node draws only its forward segments, so no segment is drawn twice; the tests stop
      // the grid at its last row and column.
      if (i < nu) wk::Draw_Line(px * sc, py * sc, (px + ax) * sc, (py + ay) * sc);
      if (j < nv) wk::Draw_Line(px * sc, py * sc, (px + bx) * sc, (py + by) * sc);
    }
  }
}

// The index along the view axis comes from the chosen layer, not from the list: axis 3 with layer
// 2 turns a listed (1,1,0) into (1,1,2). The absence tests need this full triple.
Int3 Plane_Node_Hkl(int i) {
  const Viewer_State& s = State();
  Int3 h = s.Plane_List.Ref[static_cast<std::size_t>(i)].H;
  if (s.View_Axis >= 1 && s.View_Axis <= 3)
    h[static_cast<std::size_t>(s.View_Axis - 1)] =
        s.Layer[static_cast<std::size_t>(s.View_Axis - 1)];
  return h;
}

namespace {
// Bounded by both lists, since callers use one index for the reflection and for its Cartesian
// position.
int Plane_Count() {
  const Viewer_State& s = State();
  return std::min<int>(s.Plane_List.NRef, static_cast<int>(std::min(s.Plane_List.Ref.size(),
                                                                    s.Plane_Cartesian.size())));
}
}  // namespace

// Draws only the nodes that the space group allows, then a plus sign at the origin.
// PLOT_RECHKLABS_PLANE marks the others.
void PLOT_RECHKL_PLANE() {
  const Viewer_State& s = State();
  wk::Set_Colour(s.Node_Colour);
  wk::Set_Fill(wk::Fill_Style::Solid);
  const double sc = s.Plot_Scale;
  for (int i = 0; i < Plane_Count(); ++i) {
    if (ORBX_Hkl::Hkl_Absent(Plane_Node_Hkl(i), s.Space_Group)) continue;
    const auto& x = s.Plane_Cartesian[static_cast<std::size_t>(i)];
    // One pixel in radius: a dot that every renderer shows.
    wk::Draw_Circle(x[0] * sc, x[1] * sc, 1.0);
  }
  // Back to outlines, which the absence and resolution circles drawn later depend on.
  wk::Set_Fill(wk::Fill_Style::Outline);
  wk::Set_Colour(Blue);
  wk::Set_Marker(wk::Marker::Plus, 0.02);
  const double zero = 0.0;
  wk::Draw_Markers(std::span<const double>(&zero, 1), std::span<const double>(&zero, 1));
}

void PLOT_RECHKLABS_PLANE() {
  const Viewer_State& s = State();
  wk::Set_Colour(s.Absence_Colour);
  const double sc = s.Plot_Scale;
  for (int i = 0; i < Plane_Count(); ++i) {
    // S is compared as a spacing: nodes below D_min are left out.
    if (!(s.Plane_List.Ref[static_cast<std::size_t>(i)].S >= s.D_min)) continue;
    if (!ORBX_Hkl::Hkl_Absent(Plane_Node_Hkl(i), s.Space_Group)) continue;
    const auto& x = s.Plane_Cartesian[static_cast<std::size_t>(i)];
    // The radius is set in reciprocal units and scaled, so these circles grow with the plot,
    // unlike the one-pixel nodes.
    wk::Draw_Circle(x[0] * sc, x[1] * sc, 0.15 * s.Spot_Base_Length * sc);
  }
}

Legend Legend_Axes() {
  const Viewer_State& s = State();
  // The plane's own axes, so that the legend shows what the plot shows.
  Vec3 first = s.Plane_Axes[0];
  Vec3 second = s.Plane_Axes[1];
  static constexpr const char* Axis_Names[] = {"a*", "b*", "c*"};
  // An axis exactly equal to a unit vector gets its name, such as a*; another is written as
  // rounded indices, so (1,1,0) reads "1   1   0".
  auto label = [&](const Vec3& v) -> std::string {
    for (std::size_t k = 0; k < 3; ++k) {
      Vec3 e{};
      e[k] = 1.0f;
      if (v == e) return Axis_Names[k];
    }
    return Triple_Text({Nint(v[0]), Nint(v[1]), Nint(v[2])});
  };
  // Axes without length, as after a reset, are replaced by a* and b* for the legend.
  if (!(Metric_Dot(first, first) > 0.0f) || !(Metric_Dot(second, second) > 0.0f)) {
    first = {1, 0, 0};
    second = {0, 1, 0};
  }
  return {label(first), label(second),
          Metric_Dot(first, second) /
              (std::sqrt(Metric_Dot(first, first)) * std::sqrt(Metric_Dot(second, second)))};
}

// Draws the first axis horizontally and the second at its true angle from the same corner. At 60
// degrees the second arrow ends near (0.06, 0.089).
void PLOT_SYSTEM() {
  const Units saved = Current_Units;
  Use_Units({0.0, 0.0, 1.0, 1.0});
  wk::Set_Colour(Rgb(255, 255, 255));
  wk::Set_Text_Alignment(wk::Text_Across::Left);
  wk::Set_Text_Font(wk::Font_Family::Sans, 0.02, true, true);
  const Legend legend = Legend_Axes();
  const float cg = legend.cos_angle;
  // The floor at zero protects the root when rounding takes the cosine slightly past 1.
  const float sg = std::sqrt(std::max(0.0f, 1.0f - cg * cg));
  wk::Set_Marker(wk::Marker::Dot, 0.015);
  wk::Draw_Arrow(0.02, 0.02, 0.08, 0.02);
  wk::Draw_Text(0.09, 0.02, legend.first);
  const double tx = 0.02 + 0.08 * cg, ty = 0.02 + 0.08 * sg;
  wk::Draw_Arrow(0.02, 0.02, tx, ty);
  wk::Draw_Text(tx + 0.01, ty, legend.second);
  wk::Set_Text_Font(wk::Font_Family::Sans, 0.033333);
  Use_Units(saved);
}

// Rounds to the nearest of 18 classes. For values from 0 to 180 a class is 10 wide: 14 gives 1, 15
// gives 2, and 0 is raised from class 0 to 1.
int Intensity_Class(float value, float vmin, float vmax) {
  const float w = std::fabs(vmax - vmin) / 18.0f;
  if (!(w > 0.0f)) return 1;  // equal values: the first class
  return std::clamp(Nint((value - vmin) / w), 1, 18);
}

// Mode 1 shows Fc, mode 2 the difference Fo - Fc, and any other mode Fo. Mode 2 stores the
// difference in Aux_3 of the shared list, overwriting what was there.
void PLOT_INTENSITY_CIRCLES(int mode) {
  Viewer_State& s = State();
  const int n_obs =
      std::min<int>(s.Obs_Reflections.NRef, static_cast<int>(s.Obs_Reflections.Ref.size()));
  if (n_obs <= 0) return;
  auto value = [&](const ORBX_Hkl::Reflection_Sf_Record& r) {
    return mode == 1 ? r.Fc : mode == 2 ? r.Aux_3 : r.Fo;
  };
  if (mode == 2)
    for (int j = 0; j < n_obs; ++j) {
      auto& r = s.Obs_Reflections.Ref[static_cast<std::size_t>(j)];
      r.Aux_3 = r.Fo - r.Fc;
    }
  // The range covers all observations, not just this layer, so a colour means the same value in
  // each layer.
  float vmin = value(s.Obs_Reflections.Ref[0]), vmax = vmin;
  for (int j = 1; j < n_obs; ++j) {
    vmin = std::min(vmin, value(s.Obs_Reflections.Ref[static_cast<std::size_t>(j)]));
    vmax = std::max(vmax, value(s.Obs_Reflections.Ref[static_cast<std::size_t>(j)]));
  }
  // The radius grows evenly with the class: class 9 gets a quarter of Spot_Base_Length and class
  // 18 a half.
  std::array<float, 18> radius{};
  for (int k = 0; k < 18; ++k)
    radius[static_cast<std::size_t>(k)] = s.Spot_Base_Length * 0.5f * 0.055555556f * (k + 1);
  wk::Set_Fill(wk::Fill_Style::Solid);
  const double sc = s.Plot_Scale;
  const int axis = s.View_Axis;
  for (int j = 0; j < n_obs; ++j) {
    const auto& o = s.Obs_Reflections.Ref[static_cast<std::size_t>(j)];
    if (axis >= 1 && axis <= 3 &&
        o.H[static_cast<std::size_t>(axis - 1)] != s.Layer[static_cast<std::size_t>(axis - 1)])
      continue;
    for (int i = 0; i < Plane_Count(); ++i) {
      const Int3& p = s.Plane_List.Ref[static_cast<std::size_t>(i)].H;
      bool match = true;
      // In views 1 to 3 the index along the view axis is skipped, since the layer test above has
      // settled it. In a zone view no index is skipped and all three must agree.
      for (int c = 0; c < 3; ++c)
        if (c != axis - 1 && p[static_cast<std::size_t>(c)] != o.H[static_cast<std::size_t>(c)])
          match = false;
      if (!match) continue;
      const int cls = Intensity_Class(value(o), vmin, vmax);
      wk::Set_Colour(s.Intensity_Colours[static_cast<std::size_t>(cls - 1)]);
      const auto& x = s.Plane_Cartesian[static_cast<std::size_t>(i)];
      wk::Draw_Circle(x[0] * sc, x[1] * sc, radius[static_cast<std::size_t>(cls - 1)] * sc);
    }
  }
  wk::Set_Fill(wk::Fill_Style::Outline);
}

// Each circle passes through a node of the plane: the first one within 0.001 of the wanted
// spacing, otherwise the one nearest to it. Its radius is that node's distance from the origin.
void PLOT_RESOLUTION_CIRCLES() {
  const Viewer_State& s = State();
  const int n = Plane_Count();
  if (n <= 0) return;
  for (int k = 0; k < std::min(s.N_Resolution_Circles, 10); ++k) {
    const auto& circle = s.Resolution_Circles[static_cast<std::size_t>(k)];
    // This also passes over unused slots, whose spacing is -1.
    if (!(circle.D_Spacing >= s.D_min)) continue;
    wk::Set_Colour(circle.Colour);
    float best = 10000.0f;
    int pick = 0;
    for (int i = 0; i < n; ++i) {
      const float diff =
          std::fabs(s.Plane_List.Ref[static_cast<std::size_t>(i)].S - circle.D_Spacing);
      if (diff <= 0.001f) {
        pick = i;
        break;
      }
      if (diff < best) {
        best = diff;
        pick = i;
      }
    }
    const auto& x = s.Plane_Cartesian[static_cast<std::size_t>(pick)];
    const double r = std::sqrt(double(x[0]) * x[0] + double(x[1]) * x[1] + double(x[2]) * x[2]);
    wk::Draw_Circle(0.0, 0.0, r * s.Plot_Scale);
  }
}

}  // namespace Oculane

namespace Oculane {

namespace {

// The projection of a Cartesian point into the 3D view's units.
struct Projected {
  double x, y;
};
// A parallel projection along z, which is simply dropped. The translation is added before scaling,
// so it is in the units of the points and not in pixels.
Projected Project(const Vec3& v) {
  const Viewer_State& s = State();
  return {(s.Translate_X + v[0]) * double(s.Plot_Scale),
          (s.Translate_Y + v[1]) * double(s.Plot_Scale)};
}

void Line_3D(const Vec3& a, const Vec3& b) {
  const Projected p = Project(a), q = Project(b);
  wk::Draw_Line(p.x, p.y, q.x, q.y);
}

Vec3 Combination(int h, const Vec3& a, int k, const Vec3& b, int l, const Vec3& c) {
  return {h * a[0] + k * b[0] + l * c[0], h * a[1] + k * b[1] + l * c[1],
          h * a[2] + k * b[2] + l * c[2]};
}

// Rows i, columns the vectors 2, 3, 4 of the set, times Rotation_Matrix.
Mat3 Axes_Times_Rotation(const std::array<Vec3, 4>& v) {
  const Mat3& r = State().Rotation_Matrix;
  Mat3 out{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      float t = 0.0f;
      // The axes are entries 1 to 3 of the set; entry 0 takes no part.
      for (int k = 0; k < 3; ++k) t += v[static_cast<std::size_t>(k + 1)][i] * r[k][j];
      out[i][j] = t;
    }
  return out;
}

}  // namespace

// The rounded value is clamped while still a double, so a very large one cannot overflow the
// conversion to int. For values from 0 to 100 a class is 5 wide: 50 gives class 10, and 0 is
// raised to class 1.
int Intensity_Class_3D(float value, float vmin, float vmax) {
  const float w = std::fabs(vmax - vmin) / 20.0f;
  if (!(w > 0.0f)) return 1;  // all values equal
  const double c = std::round(double(value - vmin) / w);
  return static_cast<int>(std::clamp(c, 1.0, 20.0));
}

// View_Matrix is formed from set A of the first cell and Cell_Matrix from set B; both use the
// present Rotation_Matrix and must be formed again after it changes.
void GET_ROTMAT() { State().View_Matrix = Axes_Times_Rotation(State().Cell_Vectors_A[0]); }
void GET_ROTCELL() { State().Cell_Matrix = Axes_Times_Rotation(State().Cell_Vectors_B[0]); }

// Cells are numbered from 1 here. Besides drawing the three axes it refreshes Cell_Matrix, for the
// first cell whatever the argument.
void PLOT_SYSTEM_3D(int cell) {
  Viewer_State& s = State();
  const auto c = static_cast<std::size_t>(cell - 1);
  for (std::size_t j = 0; j < 3; ++j) {
    wk::Set_Colour(s.Cell_Colours[c][j]);
    Line_3D({0, 0, 0}, s.Cell_Vectors_B[c][j + 1]);
  }
  GET_ROTCELL();
}

void PLOT_RECCELL_3D(int cell) {
  const Viewer_State& s = State();
  const auto c = static_cast<std::size_t>(cell - 1);
  const Vec3& a = s.Cell_Vectors_B[c][1];
  const Vec3& b = s.Cell_Vectors_B[c][2];
  const Vec3& cs = s.Cell_Vectors_B[c][3];
  // Lowest and highest h, then k, then l. Each line spans the full range in one stroke: -3 to 3
  // throughout gives 49 lines per direction, 147 in all.
  const auto& r = s.Cell_Ranges[c];
  wk::Set_Colour(s.Cell_Colours[c][0]);
  for (int l = r[4]; l <= r[5]; ++l)
    for (int k = r[2]; k <= r[3]; ++k)
      Line_3D(Combination(r[0], a, k, b, l, cs), Combination(r[1], a, k, b, l, cs));
  wk::Set_Colour(s.Cell_Colours[c][1]);
  for (int l = r[4]; l <= r[5]; ++l)
    for (int h = r[0]; h <= r[1]; ++h)
      Line_3D(Combination(h, a, r[2], b, l, cs), Combination(h, a, r[3], b, l, cs));
  wk::Set_Colour(s.Cell_Colours[c][2]);
  for (int h = r[0]; h <= r[1]; ++h)
    for (int k = r[2]; k <= r[3]; ++k)
      Line_3D(Combination(h, a, k, b, r[4], cs), Combination(h, a, k, b, r[5], cs));
}

// Everything goes to an off-screen bitmap first and reaches the pane in one copy, so a half-drawn
// picture is not seen.
void DRAW_PLOT_3D() {
  Viewer_State& s = State();
  if (s.Bitmap_3D <= 0 || !wk::Bitmap_Exists(s.Bitmap_3D))
    s.Bitmap_3D =
        wk::Create_Bitmap(std::max(1, wk::Drawing_Width(0)), std::max(1, wk::Drawing_Height(0)));
  wk::Select_Bitmap(s.Bitmap_3D);
  wk::Set_Background(wk::Colour_Of_Number(0));
  wk::Clear_Drawing();
  // The units are given again after the bitmap has been selected, so that drawing in it uses the
  // main view's coordinates.
  wk::Set_Units(Current_Units.left, Current_Units.bottom, Current_Units.right, Current_Units.top);
  wk::Set_Colour(Rgb(255, 255, 255));
  wk::Set_Fill(wk::Fill_Style::Solid);
  const int n = std::min<int>(s.N_Points_3D, static_cast<int>(s.Points_3D.size()));
  if (s.Show_Observed && n > 0) {
    // The range includes points that the test below leaves out, so hiding points does not recolour
    // the rest.
    float vmin = s.Points_3D[0][3], vmax = vmin;
    std::vector<float> z(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      const auto& p = s.Points_3D[static_cast<std::size_t>(i)];
      vmin = std::min(vmin, p[3]);
      vmax = std::max(vmax, p[3]);
      z[static_cast<std::size_t>(i)] = p[2];
    }
    // The points in ascending z, equal z in their own order.
    std::vector<int> order(static_cast<std::size_t>(n));
    // The order holds numbers from 1, hence the minus one wherever it is used as an index.
    std::iota(order.begin(), order.end(), 1);
    std::stable_sort(order.begin(), order.end(), [&z](int a, int b) {
      return z[static_cast<std::size_t>(a - 1)] < z[static_cast<std::size_t>(b - 1)];
    });
    // Dots of radius 0.004 1/A, drawn as markers of their own colours in
    // the order of z (one unit of the view is one pixel).
    const double radius = 0.004 * s.Plot_Scale;
    const int height = std::max(1, wk::Drawing_Height(0));
    // The marker size is the dot's diameter as a fraction of the height: a scale of 360 gives a
    // radius of 1.44 pixels and, at height 800, a size of 0.0036.
    wk::Set_Marker(wk::Marker::Filled_Circle, 2.0 * radius / height);
    std::vector<float> dot_x, dot_y;
    std::vector<int> dot_colour;
    dot_x.reserve(static_cast<std::size_t>(n));
    dot_y.reserve(static_cast<std::size_t>(n));
    dot_colour.reserve(static_cast<std::size_t>(n));
    for (int o = 0; o < n; ++o) {
      const auto j = static_cast<std::size_t>(order[static_cast<std::size_t>(o)] - 1);
      const auto& p = s.Points_3D[j];
      // Points with a spacing below D_min or marked not visible are skipped here, after sorting,
      // so j still indexes both lists.
      if (!(p[4] >= s.D_min) || !s.Point_Visible[j]) continue;
      const int c = Intensity_Class_3D(p[3], vmin, vmax);
      const Projected q = Project({p[0], p[1], p[2]});
      dot_x.push_back(static_cast<float>(q.x));
      dot_y.push_back(static_cast<float>(q.y));
      dot_colour.push_back(s.Intensity_Colours[static_cast<std::size_t>(c - 1)]);
    }
    wk::Draw_Markers(dot_x, dot_y, dot_colour);
  }
  wk::Set_Fill(wk::Fill_Style::Outline);
  for (int c = 1; c <= std::clamp(s.N_Cells, 0, 3); ++c) {
    // The axes of the first cell are drawn even when its lattice is switched off.
    if (c == 1) PLOT_SYSTEM_3D(1);
    if (s.Cell_Shown[static_cast<std::size_t>(c - 1)]) PLOT_RECCELL_3D(c);
  }
  // The pane must be selected again, or later drawing would still go to the bitmap.
  wk::Select_Drawing(0);
  wk::Put_Bitmap(s.Bitmap_3D, 0);
}

}  // namespace Oculane

// ---- the contour and surface window of a reflection -----------------------------------

namespace Oculane {

namespace {

// Marks grid nodes without a value. It is only assigned and never calculated, so exact comparison
// finds it.
constexpr float Missing_Value = -100000.0f;
constexpr int Grid_Nodes = 50;

std::string Contour_Title(const Int3& hkl) {
  std::string t = "HKL ";
  for (std::size_t k = 0; k < 3; ++k) {
    if (k) t += "  ";
    t += Trim(Int_Field(hkl[k], 5));
  }
  return t;
}

// Ten bands from blue to red for the map.
constexpr std::array<int, 10> Map_Colours{
    Rgb(0, 0, 255),   Rgb(0, 96, 255),  Rgb(0, 176, 255), Rgb(0, 224, 160), Rgb(0, 255, 0),
    Rgb(160, 255, 0), Rgb(255, 224, 0), Rgb(255, 160, 0), Rgb(255, 80, 0),  Rgb(255, 0, 0)};
// Seven bands of the surface, in the order of the sets.
constexpr std::array<int, 7> Surface_Colours{Rgb(255, 0, 0),    Rgb(255, 255, 0), Rgb(0, 255, 0),
                                             Rgb(0, 0, 255),    Rgb(0, 255, 255), Rgb(255, 0, 255),
                                             Rgb(255, 255, 255)};

// Values from 0 to 100 in 10 bands: 35 falls in band 3, and 100 is brought back from 10 to 9. A
// flat range gives band 0.
int Band(float z, float zmin, float zmax, int bands) {
  if (!(zmax > zmin)) return 0;
  const int b = static_cast<int>((z - zmin) / (zmax - zmin) * static_cast<float>(bands));
  return std::clamp(b, 0, bands - 1);
}

}  // namespace

// Mode 0 draws a coloured map with level lines, any other mode a surface. The window is opened at
// first use or when its pane has gone, and is used again otherwise.
void PLOT_CONTOUR(const Int3& hkl, int mode) {
  Viewer_State& s = State();
  if (s.Contour_Window < 0 || !wk::Has_Drawing_Pane(s.Contour_Window)) {
    s.Contour_Window = wk::Open_Child_Window("HKL", 400, 400);
    if (s.Contour_Window > 0) wk::Make_Drawing_Pane(s.Contour_Window);
  }
  // Number 0 is the main window, so the routine gives up instead of drawing over it.
  if (s.Contour_Window <= 0) return;
  wk::Select_Drawing(s.Contour_Window);
  wk::Set_Background(wk::Colour_Of_Number(0));
  wk::Set_Area(0.0, 0.0, 1.0, 1.0);
  wk::Clear_Drawing();
  wk::Set_Window_Title(s.Contour_Window, Contour_Title(hkl));
  s.Contour_Spots = Contour_Spots(hkl);
  const auto& pts = s.Contour_Spots;
  // Without spots the grid stays empty and the window shows only its title and background.
  s.Contour_Grid.clear();
  if (!pts.empty()) {
    std::array<float, 4> r = XY_Extent(pts, static_cast<int>(pts.size()));
    // A direction without spread keeps a step of 0.2 (of an index).
    const float dx = std::max((r[1] - r[0]) / 20.0f, 0.2f),
                dy = std::max((r[3] - r[2]) / 20.0f, 0.2f);
    if (!(r[1] > r[0])) r[0] -= dx, r[1] += dx;
    if (!(r[3] > r[2])) r[2] -= dy, r[3] += dy;
    s.Contour_Range = r;
    // The range was widened first, so neither direction has zero width when the grid steps are
    // divided.
    Grid_Spots_Linear(pts, Grid_Nodes, Grid_Nodes, r, Missing_Value, s.Contour_Grid);
    // Both limits stay 0 if no node has a value, as when the spots form no triangle.
    float zmin = 0.0f, zmax = 0.0f;
    bool any = false;
    for (float z : s.Contour_Grid)
      if (z != Missing_Value) {
        zmin = any ? std::min(zmin, z) : z;
        zmax = any ? std::max(zmax, z) : z;
        any = true;
      }
    wk::Set_Area(0.05, 0.05, 0.95, 0.95);
    const float hx = (r[1] - r[0]) / float(Grid_Nodes - 1),
                hy = (r[3] - r[2]) / float(Grid_Nodes - 1);
    auto node = [&](int i, int j) {
      return s.Contour_Grid[static_cast<std::size_t>(i + j * Grid_Nodes)];
    };
    wk::Set_Fill(wk::Fill_Style::Solid);
    if (mode == 0) {
      wk::Set_Units(r[0], r[2], r[1], r[3]);
      for (int j = 0; j < Grid_Nodes; ++j)
        for (int i = 0; i < Grid_Nodes; ++i) {
          const float z = node(i, j);
          if (z == Missing_Value) continue;
          wk::Set_Colour(Map_Colours[static_cast<std::size_t>(Band(z, zmin, zmax, 10))]);
          const double x = r[0] + i * hx, y = r[2] + j * hy;
          // Each rectangle is centred on its node and one step wide, so neighbours meet without
          // gaps.
          wk::Draw_Rectangle(x - 0.5 * hx, y - 0.5 * hy, x + 0.5 * hx, y + 0.5 * hy);
        }
      // The level lines between the bands.
      if (zmax > zmin) {
        std::vector<float> grid = s.Contour_Grid;
        // Missing nodes are put one full range below the minimum, under all nine levels. With
        // values from 10 to 110 they become -90 while the levels run from 20 to 100.
        for (float& z : grid)
          if (z == Missing_Value) z = zmin - (zmax - zmin);
        std::vector<float> xs(Grid_Nodes), ys(Grid_Nodes), levels;
        for (int k = 0; k < Grid_Nodes; ++k)
          xs[static_cast<std::size_t>(k)] = r[0] + k * hx,
          ys[static_cast<std::size_t>(k)] = r[2] + k * hy;
        for (int k = 1; k < 10; ++k) levels.push_back(zmin + (zmax - zmin) * float(k) / 10.0f);
        std::vector<ORBX_Density_Grids::Contour_Point> segments;
        int count = 0;
        ORBX_Density_Grids::Contour_Lines(grid, 1, Grid_Nodes, 1, Grid_Nodes, xs, ys, levels, count,
                                          segments);
        wk::Set_Colour(Rgb(0, 0, 0));
        // Two successive points form one segment, so the loop moves by pairs and ignores an
        // unpaired last point.
        for (int k = 0; k + 1 < count; k += 2)
          wk::Draw_Line(segments[static_cast<std::size_t>(k)][0],
                        segments[static_cast<std::size_t>(k)][1],
                        segments[static_cast<std::size_t>(k + 1)][0],
                        segments[static_cast<std::size_t>(k + 1)][1]);
      }
    } else {
      // The surface: nodes in a unit box, turned by the azimuth about the
      // vertical and tilted by the elevation, drawn from the back.
      const ORBX_Kit::Turn_Tilt_View view = ORBX_Kit::Make_Turn_Tilt_View(
          s.Contour_Azimuth * M_PI / 180.0, s.Contour_Elevation * M_PI / 180.0);
      // Nodes span -0.5 to 0.5 across and heights 0 to 0.5; a flat surface gets height 0 instead
      // of a division by zero.
      auto project = [&](int i, int j, float z) {
        const double u = double(i) / (Grid_Nodes - 1) - 0.5, v = double(j) / (Grid_Nodes - 1) - 0.5;
        const double w = zmax > zmin ? (z - zmin) / (zmax - zmin) * 0.5 : 0.0;
        return ORBX_Kit::Turn_And_Tilt(view, u, v, w);
      };
      wk::Set_Units(-0.8, -0.6, 0.8, 1.0);
      struct Quad {
        double depth;
        std::array<float, 4> x, y;
        int colour;
      };
      std::vector<Quad> quads;
      for (int j = 0; j + 1 < Grid_Nodes; ++j)
        for (int i = 0; i + 1 < Grid_Nodes; ++i) {
          const std::array<std::array<int, 2>, 4> c{
              {{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j + 1}}};
          Quad q{0.0, {}, {}, 0};
          float mean = 0.0f;
          bool missing = false;
          for (std::size_t k = 0; k < 4; ++k) {
            const float z = node(c[k][0], c[k][1]);
            // One missing corner drops the whole quad. The minimum stands in for its height until
            // the test after the loop.
            if (z == Missing_Value) missing = true;
            const ORBX_Kit::Turned_Point p =
                project(c[k][0], c[k][1], z == Missing_Value ? zmin : z);
            q.x[k] = static_cast<float>(p.across), q.y[k] = static_cast<float>(p.up);
            q.depth += p.depth / 4.0;
            mean += z / 4.0f;
          }
          if (missing) continue;
          q.colour = Surface_Colours[static_cast<std::size_t>(Band(mean, zmin, zmax, 7))];
          quads.push_back(q);
        }
      // Greatest depth first, so nearer quads are painted over farther ones. Depth is the mean of
      // the four corners.
      std::sort(quads.begin(), quads.end(),
                [](const Quad& a, const Quad& b) { return a.depth > b.depth; });
      for (const Quad& q : quads) {
        wk::Set_Colour(q.colour);
        wk::Draw_Polygon(q.x, q.y);
      }
    }
  }
  // Back to the main window and its units.
  wk::Set_Fill(wk::Fill_Style::Outline);
  wk::Set_Area(0.0, 0.0, 1.0, 1.0);
  Use_Units(Current_Units);
  wk::Select_Drawing(0);
}

}  // namespace Oculane
