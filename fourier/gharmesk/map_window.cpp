// The graphics part: tool bars and commands, the section picture
// (contours, filled contours, the 3D contour surface) with its frame,
// atoms and legend, the iso-surface picture, the pointer read-out and the
// status line.
#include <algorithm>
#include <cmath>
#include <deque>
#include <unordered_map>
#include <limits>

#include "fourier/gharmesk/gharmesk_window.h"
#include "gharmesk_window_internal.h"
#include "fourier/gharmesk/isosurface.h"
#include "fourier/gharmesk/sections.h"
#include "geometry_maps/orbx_density_grids.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "text_math/kit_view.h"
#include "text_math/orbx_messages.h"
#include "text_math/orbx_text.h"
#include "window_kit/window_kit.h"

namespace GHarmesk {

namespace wk = Window_Kit;

namespace {

// Slack on the limit tests for atoms and the pointer, so that a coordinate equal to a limit still
// counts as inside after float rounding. The same number serves fractional coordinates and plane
// coordinates.
constexpr float Tol = 1.0e-4f;

// State kept between messages. A bitmap of 0 means none exists. The mouse position is held in plot
// units, not pixels, so it has meaning only together with the frame of the last picture. The
// drawing functions write section and frame, and the pointer read-out relies on both describing
// the picture on show.
struct Graphics_State {
  int bitmap = 0;
  int mouse_button = 0;
  float mouse_x = 0, mouse_y = 0;
  bool running = false;
  // Runs parallel to Saved_Items: entry i holds the enabled state of Saved_Items[i], so the two
  // sizes must stay equal.
  std::array<bool, 5> saved_menu{};
  Section_Grid section;  // the last section drawn, for the read-out
  Plot_Frame frame{};
};
Graphics_State& G() {
  static Graphics_State g;
  return g;
}

// The graphics part's buttons, each with a painted picture of a few
// letters; a colour per group of commands.
constexpr int View_Colour = 0x8A4A1F, Layer_Colour = 0x2E7D32, Tool_Colour = 0x6A3D9A,
              Output_Colour = 0x1F5FAF, Setting_Colour = 0x505050;
constexpr auto B = wk::Painted_Button;
// A default-constructed button, placed between the groups of the bars below.
const wk::Tool_Button Gap{};

wk::Tool_Bar Bar_1() {
  return {.buttons = {B(Command::Contour_2D, "Contour 2D", "2D", View_Colour),
                      B(Command::Fill_Contour_2D, "Fill Contour 2D", "F2", View_Colour),
                      B(Command::Contour_3D, "Contour 3D", "3D", View_Colour),
                      B(Command::Isosurface, "Isosurface", "Iso", View_Colour), Gap,
                      B(Command::Perspective, "X, Y, Z Perspective", "XYZ", Layer_Colour),
                      B(Command::Layer_Up, "Actual Layer +1", "+1", Layer_Colour),
                      B(Command::Layer_Down, "Actual Layer -1", "-1", Layer_Colour),
                      B(Command::Add_Layers, "Adding layers to one", "Sum", Layer_Colour),
                      B(Command::Simulation, "Simulation Show", "Run", Layer_Colour), Gap,
                      B(Command::Pointer, "Active the Pointer", "Ptr", Tool_Colour),
                      B(Command::Atoms_View, "Active the Atoms Representation", "At", Tool_Colour), Gap,
                      B(Command::Print_View, "Print the actual view", "Prt", Output_Colour),
                      B(Command::Export_Wmf, "Create a Windows Metafile of the actual vision", "WMF", Output_Colour),
                      B(Command::Export_Ps, "Create a Postscript File of the actual vision", "PS", Output_Colour),
                      B(Command::Export_Asc, "Create an ASCII File of the actual vision", "Txt", Output_Colour),
                      Gap,
                      B(Command::Reset_View, "Initialize all graphics parameters", "Ini", Setting_Colour), Gap,
                      B(Command::Exit_Graphics, "Exit on Graphics part", "Ex", Setting_Colour)},
          .image_size = 16};
}
wk::Tool_Bar Bar_2() {
  return {.buttons = {B(Command::Limits, "Limits of the Fourier Map", "Lim", Setting_Colour),
                      B(Command::Plane, "Defining a Plane", "Pl", Setting_Colour),
                      B(Command::Levels, "Defining Levels on Maps", "Lev", Setting_Colour),
                      B(Command::Perspective_3D, "Defining Perspective of Graphics", "Per", Setting_Colour),
                      Gap, B(Command::Legends, "On/OFF Legends", "Leg", Tool_Colour), Gap,
                      B(Command::Background, "Background colours", "Bg", Output_Colour),
                      B(Command::Foreground, "Foreground Colours", "Fg", Output_Colour)},
          .image_size = 16,
          .own_row = true};
}

// The order matters, because Save_Menu_States and Restore_Menu_States match these commands to
// saved_menu by index.
constexpr std::array<int, 5> Saved_Items = {Command::Edit_Menu, Command::Plot, Command::Save,
                                            Command::Print_File, Command::Fourier_Program};
// Commands that act on a section or its annotations. They are switched off while the iso-surface
// (Draw_Mode 4) is on show and switched on again in the other modes.
constexpr std::array<int, 11> Iso_Disabled = {Command::Perspective, Command::Layer_Up, Command::Layer_Down,
                                              Command::Add_Layers,  Command::Simulation, Command::Pointer,
                                              Command::Atoms_View,  Command::Export_Asc, Command::Legends,
                                              Command::Plane,       Command::Foreground};

void Mouse_Tracking(bool on) {
  wk::Set_Message_Enabled(wk::Message_Kind::Mouse_Move, on);
  wk::Set_Message_Enabled(wk::Message_Kind::Mouse_Up, on);
}

// The enabled commands and the mouse messages of the view's state.
void Apply_State_Rules() {
  const Map_View& v = Session().View;
  // This loop also enables Pointer in mode 3, so the line for Pointer further down must come after
  // it to switch that command off again.
  for (int c : Iso_Disabled) wk::Set_Menu_Enabled(c, v.Draw_Mode != 4);
  wk::Set_Menu_Enabled(Command::Perspective_3D, false);
  if (v.Draw_Mode != 4) wk::Set_Menu_Enabled(Command::Pointer, v.Draw_Mode != 3);
  // The 3D surface has neither pointer read-out nor atoms, so its command stays disabled until
  // both are off.
  wk::Set_Menu_Enabled(Command::Contour_3D, !(v.Pointer_On || v.Show_Atoms));
  // Modes 3 and 4 need move messages for dragging the view, and modes 1 and 2 need them just for
  // the read-out. With the pointer off in a flat section, mouse moves cause no work.
  Mouse_Tracking(v.Draw_Mode >= 3 || (v.Pointer_On && v.Draw_Mode <= 2));
  for (int c : {Command::Contour_2D, Command::Fill_Contour_2D, Command::Contour_3D, Command::Isosurface})
    wk::Set_Menu_Checked(c, c == (v.Draw_Mode == 1   ? Command::Contour_2D
                                  : v.Draw_Mode == 2 ? Command::Fill_Contour_2D
                                  : v.Draw_Mode == 3 ? Command::Contour_3D
                                                     : Command::Isosurface));
  wk::Set_Menu_Checked(Command::Pointer, v.Pointer_On);
  wk::Set_Menu_Checked(Command::Atoms_View, v.Show_Atoms);
  wk::Set_Menu_Checked(Command::Legends, v.Show_Legends);
  wk::Set_Cursor(0, v.Pointer_On && v.Draw_Mode <= 2 ? wk::Cursor_Shape::Cross : wk::Cursor_Shape::Arrow);
}

wk::Colour Palette(int i) { return wk::Palette_Colour(i); }

// Replaces the off-screen bitmap by one of the pane's present size. The floor of 64 pixels keeps
// the size positive when the pane is collapsed. Draw_Map and Draw_Isosurface apply the same floor,
// so the picture is laid out for the size the bitmap really has.
void Make_Bitmap() {
  Graphics_State& g = G();
  if (g.bitmap != 0) wk::Destroy_Bitmap(g.bitmap);
  g.bitmap = wk::Create_Bitmap(std::max(wk::Drawing_Width(0), 64), std::max(wk::Drawing_Height(0), 64));
}

// ---- the section picture ------------------------------------------------------

using Frame = Plot_Frame;

// The first four values place the plot as fractions of the drawing, and the last four give the
// world coordinates of that area's edges.
void Set_Frame(const Frame& f) {
  wk::Set_Area(f.x0, f.y0, f.x1, f.y1);
  wk::Set_Units(f.wx0, f.wy0, f.wx1, f.wy1);
}

// Type 1 and unknown types fall to the default and give a solid line.
wk::Line_Style Style_Of(int type) {
  switch (type) {
    case 2: return wk::Line_Style::Dot;
    case 3: return wk::Line_Style::Dash;
    case 4: return wk::Line_Style::Dash_Dot;
    default: return wk::Line_Style::Solid;
  }
}

// The outline of the section with its ticks and, when asked for, its
// limits and axis titles; `pixel` is the size of a pixel in world units.
void Draw_Section_Frame(const Map_View& v, double pixel, const char* const* titles) {
  // Corner order used below: corner 0 is (U0, V0), corner 1 is (U0, V1), corner 2 is (U1, V1) and
  // corner 3 is (U1, V0). Edge 0-3 therefore carries the first axis and edge 0-1 the second.
  std::vector<double> x, y;
  for (int c = 0; c < 4; ++c) {
    x.push_back(v.Outline[c][0]);
    y.push_back(v.Outline[c][1]);
  }
  // Repeating the first corner closes the polyline.
  x.push_back(x[0]);
  y.push_back(y[0]);
  wk::Set_Palette_Index(120);
  wk::Draw_Polyline(std::span<const double>(x), std::span<const double>(y));
  const double tick = 4 * pixel, gap = 15 * pixel;
  // Eleven ticks divide each of the two axis edges into tenths, going down from edge 0-3 and left
  // from edge 0-1. Positions are interpolated between the corners, so the ticks follow a slanted
  // edge.
  for (int i = 0; i <= 10; ++i) {
    const double t = i / 10.0;
    const double ax = x[0] + t * (x[3] - x[0]), ay = y[0] + t * (y[3] - y[0]);
    wk::Draw_Line(ax, ay, ax, ay - tick);
    const double bx = x[0] + t * (x[1] - x[0]), by = y[0] + t * (y[1] - y[0]);
    wk::Draw_Line(bx, by, bx - tick, by);
  }
  if (titles == nullptr) return;
  wk::Set_Text_Alignment(wk::Text_Across::Centre, wk::Text_Upright::Top);
  wk::Draw_Text(x[0], y[0] - gap, Format_IO::Write("(f4.1)", v.Sec_U0));
  wk::Draw_Text(x[3], y[3] - gap, Format_IO::Write("(f4.1)", v.Sec_U1));
  // The titles by the middle of their edges, clear of the corners' limits.
  wk::Draw_Text(0.5 * (x[0] + x[3]), 0.5 * (y[0] + y[3]) - gap, titles[0]);
  wk::Set_Text_Alignment(wk::Text_Across::Right, wk::Text_Upright::Centre);
  wk::Draw_Text(x[0] - gap, y[0], Format_IO::Write("(f4.1)", v.Sec_V0));
  wk::Draw_Text(x[1] - gap, y[1], Format_IO::Write("(f4.1)", v.Sec_V1));
  wk::Draw_Text(0.5 * (x[0] + x[1]) - gap, 0.5 * (y[0] + y[1]), titles[1]);
  // Left and baseline is the alignment the other drawing code expects to find, so it is put back
  // after the titles.
  wk::Set_Text_Alignment(wk::Text_Across::Left, wk::Text_Upright::Baseline);
}

// Paints the two triangles between the slanted outline and its surrounding rectangle in the
// background colour. It must follow the contours and atoms, which it covers, and precede the
// frame, whose lines would otherwise be partly painted over.
void Mask_Oblique_Corners(const Map_View& v) {
  const auto& o = v.Outline;
  auto tri = [](std::array<float, 2> a, std::array<float, 2> b, std::array<float, 2> c) {
    const double x[3] = {a[0], b[0], c[0]}, y[3] = {a[1], b[1], c[1]};
    wk::Draw_Polygon(std::span<const double>(x, 3), std::span<const double>(y, 3));
  };
  wk::Set_Fill(wk::Fill_Style::Solid);
  wk::Set_Palette_Index(0);
  // Here edges 0-1 and 2-3 are the slanted ones. With corners (0,0), (0.5,1), (1.5,1), (1,0) the
  // outline leans right, so P is (0,1) and Q is (1.5,0): the upper left and lower right triangles
  // are masked. Leaning left selects the opposite two corners.
  if (v.Outline_Kind != 1) {
    const auto c1 = o[0], c2 = o[1], c3 = o[2], c4 = o[3];
    const std::array<float, 2> P = c2[0] >= c1[0] ? std::array<float, 2>{std::min(c1[0], c2[0]), std::max(c1[1], c2[1])}
                                                  : std::array<float, 2>{std::min(c1[0], c2[0]), std::min(c1[1], c2[1])};
    const std::array<float, 2> Q = c3[0] >= c4[0] ? std::array<float, 2>{std::max(c3[0], c4[0]), std::min(c3[1], c4[1])}
                                                  : std::array<float, 2>{std::max(c3[0], c4[0]), std::max(c3[1], c4[1])};
    tri(c1, c2, P);
    tri(c3, c4, Q);
  } else {
    // Here edges 0-3 and 1-2 are the slanted ones. With corner 0 at (0,0) and corner 3 at (1,0.5)
    // the bottom edge rises, so P is (1,0), the lower right corner. A falling edge puts P at the
    // lower left.
    const auto c1 = o[0], c2 = o[1], c3 = o[2], c4 = o[3];
    const std::array<float, 2> P = c4[1] >= c1[1] ? std::array<float, 2>{std::max(c1[0], c4[0]), std::min(c1[1], c4[1])}
                                                  : std::array<float, 2>{std::min(c1[0], c4[0]), std::min(c1[1], c4[1])};
    const std::array<float, 2> Q = c3[1] >= c2[1] ? std::array<float, 2>{std::min(c2[0], c3[0]), std::max(c2[1], c3[1])}
                                                  : std::array<float, 2>{std::max(c2[0], c3[0]), std::max(c2[1], c3[1])};
    tri(c1, c4, P);
    tri(c2, c3, Q);
  }
  wk::Set_Fill(wk::Fill_Style::Outline);
  wk::Set_Palette_Index(120);
}

void Draw_Section_Atoms(GHarmesk_Session& s, const Frame& f, double pixel_width) {
  Map_View& v = s.View;
  // The expanded atom list is built once and reused by later redraws, which matters while layers
  // are stepped or animated. Code that changes the atoms, the space group or the map's peaks must
  // clear Cell_Atoms_Ready, or the old list stays on the picture.
  if (!v.Cell_Atoms_Ready) {
    ORBX_Atoms::Expand_Atoms_Numbered(s.Input.SpG, s.Input.Atoms, v.Cell_Atoms, true);
    // The peaks of the map file, when asked for, with the atoms.
    for (int i = 0; i < s.Map.Peaks.natoms; ++i) {
      const auto& p = s.Map.Peaks.atom[static_cast<std::size_t>(i)];
      if (ORBX_Text::Upper_Case_Copy(p.label).rfind("PK", 0) == 0) {
        // Peaks are appended as they stand, without the symmetry expansion given to the atoms. The
        // count natoms is raised with the vector, since the drawing loop below runs to natoms.
        v.Cell_Atoms.atom.push_back(p);
        ++v.Cell_Atoms.natoms;
      }
    }
    v.Cell_Atoms_Ready = true;
  }
  // ax[0] and ax[1] are the cell axes drawn across and upright, and ax[2] is the axis that the
  // layers are stacked along.
  const auto ax = Section_Axes(v.Section_Kind);
  const bool oblique = s.Map.Oblique[static_cast<std::size_t>(v.Section_Kind - 1)] != 0;
  const int L = v.Layer[ax[2]];
  // Layers count from 1. With Sec_W0 = 0, Sec_Dw = 0.05 and layer 3, w_layer is 0.10, and atoms
  // between 0.05 and 0.15 are shown, one step to either side. For a sum of layers the summed range
  // takes the place of this window.
  const float w_layer = v.Sec_W0 + static_cast<float>(L - 1) * v.Sec_Dw;
  float w_lo = w_layer - v.Sec_Dw, w_hi = w_layer + v.Sec_Dw;
  if (v.Sum_Active) {
    w_lo = v.Sum_From;
    w_hi = v.Sum_To;
  }
  // Turns 15 pixels into world units: pixel_width is one pixel as a fraction of the drawing, and
  // the quotient is world units per fraction. For a drawing 600 pixels wide, a plot area 0.5 wide
  // and a world range of 1, the radius is 15/600 * 1/0.5 = 0.05.
  const double radius = 15 * pixel_width * (f.wx1 - f.wx0) / (f.x1 - f.x0);
  const auto& lim = s.Map.Map_Lim;
  // Cell translations tried for an atom. A plane uses -1 to 1 on all axes. Otherwise they come
  // from the map's limits: limits 0 to 2 give -1 to 2, so x = 0.25 is tried at -0.75, 0.25, 1.25
  // and 2.25, and the range tests below drop what lies outside.
  std::array<int, 3> t_lo{-1, -1, -1}, t_hi{1, 1, 1};
  if (!v.Plane_Mode)
    for (int a = 0; a < 3; ++a) {
      t_lo[a] = static_cast<int>(std::lround(lim[2 * a])) - 1;
      t_hi[a] = static_cast<int>(std::lround(lim[2 * a + 1]));
    }
  for (int n = 0; n < v.Cell_Atoms.natoms; ++n) {
    const auto& atom = v.Cell_Atoms.atom[static_cast<std::size_t>(n)];
    if (ORBX_Text::Upper_Case_Copy(atom.label).rfind("PK", 0) == 0 && !v.Show_Peaks) continue;
    for (int i = t_lo[0]; i <= t_hi[0]; ++i)
      for (int j = t_lo[1]; j <= t_hi[1]; ++j)
        for (int k = t_lo[2]; k <= t_hi[2]; ++k) {
          const Vec3 x{atom.x[0] + i, atom.x[1] + j, atom.x[2] + k};
          double px, py, m;
          if (v.Plane_Mode) {
            // In the plane's own axes the third coordinate runs along the normal, so an atom is
            // kept when it lies within 0.1 of the plane's shift and inside the plane's rectangle.
            const Vec3 p = Cartesian_To_Plane(v, Frac_To_Cartesian(s.Input.Cell, x));
            if (p[0] < v.Plane_Umin || p[0] > v.Plane_Umax + Tol || p[1] < v.Plane_Vmin ||
                p[1] > v.Plane_Vmax + Tol || p[2] < v.Plane_Shift - 0.1f || p[2] > v.Plane_Shift + 0.1f + Tol)
              continue;
            px = p[0];
            py = p[1];
            m = p[2] - v.Plane_Shift;
          } else {
            const float u = x[ax[0]], vv = x[ax[1]], w = x[ax[2]];
            if (u < v.Sec_U0 || u > v.Sec_U1 + Tol || vv < v.Sec_V0 || vv > v.Sec_V1 + Tol || w < w_lo ||
                w > w_hi + Tol)
              continue;
            // The limits were tested on fractional coordinates, but an oblique section is drawn in
            // Cartesian ones. The centre is converted after the test, or the atom would be placed
            // on the wrong scale.
            if (oblique) {
              const Vec3 X = Frac_To_Cartesian(s.Input.Cell, x);
              px = X[ax[0]];
              py = X[ax[1]];
            } else {
              px = u;
              py = vv;
            }
            m = w - w_layer;
          }
          // The colour shows the side of the section: 16 for an atom on it, 128 for one below and
          // 192 for one above. During a sum the reference is still the current layer, not the
          // middle of the summed range.
          wk::Set_Palette_Index(std::fabs(m) <= Tol ? 16 : m < 0 ? 128 : 192);
          wk::Set_Fill(wk::Fill_Style::Solid);
          wk::Draw_Circle(px, py, radius);
          wk::Set_Fill(wk::Fill_Style::Outline);
          wk::Set_Palette_Index(120);
          wk::Draw_Text(px, py, Trimmed(atom.label).substr(0, 20));
        }
  }
}

// The segments (pairs of points) of level k joined into polylines: ends
// that agree within (qx, qy) are one point.
std::vector<std::pair<std::vector<double>, std::vector<double>>> Join_Segments(
    const std::vector<ORBX_Density_Grids::Contour_Point>& points, int k, double qx, double qy) {
  // Segment p has its ends at points p and p + 1, and the third component of the first end holds
  // the level number, counted from 1. The test p + 1 < size also covers an empty list.
  std::vector<std::size_t> seg;
  for (std::size_t p = 0; p + 1 < points.size(); p += 2)
    if (static_cast<int>(points[p][2]) == k) seg.push_back(p);
  // Ends are compared by rounded grid cell rather than by float equality, because neighbouring
  // cells may compute a shared point with slightly different rounding. With qx = 0.001, x values
  // 0.2503 and 0.2498 both give key 250.
  auto key = [&](const ORBX_Density_Grids::Contour_Point& q) {
    return std::pair<long long, long long>{std::llround(q[0] / qx), std::llround(q[1] / qy)};
  };
  // Mixes the two integers into one hash. Different keys that collide are still told apart by the
  // map's equality test, so a collision costs time and does not join lines wrongly.
  struct Key_Hash {
    std::size_t operator()(const std::pair<long long, long long>& k) const {
      return std::hash<long long>()(k.first * 1000003LL ^ k.second);
    }
  };
  std::unordered_map<std::pair<long long, long long>, std::vector<std::size_t>, Key_Hash> ends;
  ends.reserve(2 * seg.size());
  for (std::size_t i = 0; i < seg.size(); ++i) {
    // Both ends are indexed, because a segment may be reached from either side and its direction
    // in the list has no meaning.
    ends[key(points[seg[i]])].push_back(i);
    ends[key(points[seg[i] + 1])].push_back(i);
  }
  std::vector<bool> used(seg.size(), false);
  std::vector<std::pair<std::vector<double>, std::vector<double>>> lines;
  // The next unused segment at the point q, and its far end.
  auto next = [&](const ORBX_Density_Grids::Contour_Point& q, const ORBX_Density_Grids::Contour_Point*& far) {
    const auto it = ends.find(key(q));
    if (it == ends.end()) return false;
    for (std::size_t i : it->second)
      if (!used[i]) {
        // Marking the segment when it is handed out puts it in one polyline at most and makes the
        // extension loops end, also on a closed contour. Where more than two segments meet, the
        // first unused one is followed and the others are left for another line.
        used[i] = true;
        const auto& a = points[seg[i]];
        const auto& b = points[seg[i] + 1];
        far = key(a) == key(q) ? &b : &a;
        return true;
      }
    return false;
  };
  for (std::size_t i = 0; i < seg.size(); ++i) {
    if (used[i]) continue;
    used[i] = true;
    // The line grows from its last point until no unused segment meets it, then from its first. A
    // closed contour is used up by the first loop. The deque holds pointers into points, so that
    // vector must not be changed while lines are being built.
    std::deque<const ORBX_Density_Grids::Contour_Point*> line{&points[seg[i]], &points[seg[i] + 1]};
    const ORBX_Density_Grids::Contour_Point* far = nullptr;
    while (next(*line.back(), far)) line.push_back(far);
    while (next(*line.front(), far)) line.push_front(far);
    std::pair<std::vector<double>, std::vector<double>> xy;
    for (const auto* q : line) {
      xy.first.push_back((*q)[0]);
      xy.second.push_back((*q)[1]);
    }
    lines.push_back(std::move(xy));
  }
  return lines;
}

// Draws the section as a wire mesh with height for density. No hidden lines are removed. Line
// colours come from v.Level, which Draw_Map_Figures must have filled for the present limits
// beforehand.
void Draw_Surface_3D(const Section_Grid& sec, const Map_View& v, float lo, float hi) {
  const ORBX_Kit::Turn_Tilt_View view =
      ORBX_Kit::Make_Turn_Tilt_View(v.View_Azimuth * M_PI / 180.0, v.View_Elevation * M_PI / 180.0);
  // Maps 1-based grid indices and a value into a box centred on the origin. With nv = 5, j = 1, 3,
  // 5 gives -0.5, 0, 0.5. Height runs from -0.4 at lo to 0.4 at hi, the same range
  // Draw_Surface_Axes uses for its scale. The guards keep a one-point grid and a constant map from
  // dividing by zero.
  auto project = [&](int i, int j, float value, double& x, double& y) {
    const double u = (j - 1) / std::max(1.0, sec.nv - 1.0) - 0.5;  // v across
    const double d = (i - 1) / std::max(1.0, sec.nu - 1.0) - 0.5;  // u in depth
    const double h = hi > lo ? (value - lo) / (hi - lo) - 0.5 : 0.0;
    const ORBX_Kit::Turned_Point p = ORBX_Kit::Turn_And_Tilt(view, u, d, 0.8 * h);
    x = p.across;
    y = p.up;
  };
  // Counts the levels below the value and uses that as the style index. With levels 1, 2, 3 a
  // value of 2.5 takes the third style, and 3.5 is clamped to the third as well, since there is no
  // fourth.
  auto colour = [&](float value) {
    int k = 0;
    while (k < v.N_Levels && value > v.Level[static_cast<std::size_t>(k)]) ++k;
    wk::Set_Palette_Index(v.Level_Style[static_cast<std::size_t>(std::min(k, v.N_Levels - 1))].Colour);
  };
  // Each grid point draws its links to the next point in i and in j, so a mesh edge is drawn once.
  // An edge takes its colour from the mean of its two end values.
  for (int j = 1; j <= sec.nv; ++j)
    for (int i = 1; i <= sec.nu; ++i) {
      double x0, y0, x1, y1;
      project(i, j, sec(i, j), x0, y0);
      if (i < sec.nu) {
        project(i + 1, j, sec(i + 1, j), x1, y1);
        colour(0.5f * (sec(i, j) + sec(i + 1, j)));
        wk::Draw_Line(x0, y0, x1, y1);
      }
      if (j < sec.nv) {
        project(i, j + 1, sec(i, j + 1), x1, y1);
        colour(0.5f * (sec(i, j) + sec(i, j + 1)));
        wk::Draw_Line(x0, y0, x1, y1);
      }
    }
}

// The three axes of the surface along edges of its box, in the surface's
// projection: `across` and `depth` are the world ranges of the horizontal
// axes (ticks at the high limit minus k tenths of the range, numbered every
// other one), the height axis runs from lo to hi in palette colour 60.
// Titles, when given, are across, depth, height.
void Draw_Surface_Axes(const Map_View& v, std::array<double, 2> across, std::array<double, 2> depth, float lo,
                       float hi, const std::array<const char*, 3>* titles) {
  // Built from the same angles as in Draw_Surface_3D. The two views must agree, or the axes would
  // leave the edges of the surface's box.
  const ORBX_Kit::Turn_Tilt_View view =
      ORBX_Kit::Make_Turn_Tilt_View(v.View_Azimuth * M_PI / 180.0, v.View_Elevation * M_PI / 180.0);
  auto at = [&](double u, double d, double h) {
    const ORBX_Kit::Turned_Point p = ORBX_Kit::Turn_And_Tilt(view, u, d, h);
    return std::pair<double, double>{p.across, p.up};
  };
  auto line = [&](std::array<double, 3> a, std::array<double, 3> b) {
    const auto [x0, y0] = at(a[0], a[1], a[2]);
    const auto [x1, y1] = at(b[0], b[1], b[2]);
    wk::Draw_Line(x0, y0, x1, y1);
  };
  auto text = [&](std::array<double, 3> a, const std::string& t) {
    const auto [x, y] = at(a[0], a[1], a[2]);
    wk::Draw_Text(x, y, t);
  };
  auto number = [](double x) { return Trimmed(Format_IO::Write("(f10.2)", x)); };
  // The ends of the height axis in box units. They equal the 0.8 height factor of the surface's
  // projection, halved to either side of zero, and have to change with it.
  const double base = -0.4, top = 0.4, tick = 0.03;
  // Ticks and numbers stand outside the box and could be cut off at the plot area. Clipping is
  // switched on again at the end.
  wk::Set_Clipping(false);
  wk::Set_Text_Alignment(wk::Text_Across::Centre, wk::Text_Upright::Centre);
  wk::Set_Palette_Index(120);
  line({-0.5, -0.5, base}, {0.5, -0.5, base});
  line({0.5, -0.5, base}, {0.5, 0.5, base});
  for (int k = 0; k <= 10; ++k) {
    // Counts down from the high limit. For a range of 0 to 1, k = 2 stands at 0.3 in box units and
    // is numbered 0.80, which is the same point, as 0.3 + 0.5 = 0.8.
    const double t = 0.5 - k / 10.0;
    line({t, -0.5, base}, {t, -0.5 - tick, base});
    line({0.5, t, base}, {0.5 + tick, t, base});
    if (k % 2 != 0) continue;
    text({t, -0.5 - 3 * tick, base}, number(across[1] - k * (across[1] - across[0]) / 10));
    text({0.5 + 4 * tick, t, base}, number(depth[1] - k * (depth[1] - depth[0]) / 10));
  }
  if (titles != nullptr) {
    text({0.0, -0.5 - 7 * tick, base}, (*titles)[0]);
    text({0.5 + 9 * tick, 0.0, base}, (*titles)[1]);
  }
  // The height scale at the corner that neither horizontal axis uses,
  // upright whatever the view: its ticks and numbers right of the axis on
  // the picture.
  wk::Set_Palette_Index(60);
  line({-0.5, 0.5, base}, {-0.5, 0.5, top});
  wk::Set_Text_Alignment(wk::Text_Across::Left, wk::Text_Upright::Centre);
  for (int k = 0; k <= 4; ++k) {
    // Five marks at quarters of the height: with lo = 0 and hi = 8 they read 0, 2, 4, 6 and 8. The
    // offsets for tick and number are added after projection, so they stay horizontal on the
    // picture.
    const auto [x, y] = at(-0.5, 0.5, base + (top - base) * k / 4);
    wk::Draw_Line(x, y, x + tick, y);
    wk::Draw_Text(x + 2 * tick, y, number(lo + (hi - lo) * k / 4.0));
  }
  wk::Set_Text_Alignment(wk::Text_Across::Centre, wk::Text_Upright::Bottom);
  if (titles != nullptr) text({-0.5, 0.5, top + tick}, (*titles)[2]);
  wk::Set_Palette_Index(120);
  wk::Set_Text_Alignment(wk::Text_Across::Left, wk::Text_Upright::Baseline);
  wk::Set_Clipping(true);
}

}  // namespace

// The section picture on the selected target of width x height pixels.
void Draw_Map_Figures(int width, int height) {
  GHarmesk_Session& s = Session();
  Map_View& v = s.View;
  wk::Set_Area(0, 0, 1, 1);
  wk::Set_Units(0, 0, 1, 1);
  wk::Set_Background(Palette(0));
  wk::Clear_Drawing();
  // Without a loaded map the result is a cleared background. The stored frame and section keep
  // their earlier contents.
  if (s.Map.Rho.values.empty()) return;
  // Must come first: the limits, plot extents and outline read from the view below belong to the
  // section this call sets up.
  Build_Section_Frame(s);
  const bool oblique = !v.Plane_Mode && s.Map.Oblique[static_cast<std::size_t>(v.Section_Kind - 1)] != 0;
  const double W = width, H = height;
  // With legends shown the map gets less width and moves left of centre, leaving room for the
  // colour bars that start at 0.85.
  const double usable_w = (v.Show_Legends ? 0.68 : 0.75) * W, centre = v.Show_Legends ? 0.45 : 0.5;
  double hx, hy;
  Frame f{};
  if (v.Plane_Mode || oblique) {
    const double ex = v.Plane_Mode ? v.Plane_Umax - v.Plane_Umin : v.Plot_Xmax - v.Plot_Xmin;
    const double ey = v.Plane_Mode ? v.Plane_Vmax - v.Plane_Vmin : v.Plot_Ymax - v.Plot_Ymin;
    // The extents here are lengths, so one scale serves both directions. It is half the pixels per
    // unit, because hx and hy are half sizes. For a 1000 x 1000 picture without legends and a 10 x
    // 5 area, it is 0.5 * min(75, 136) = 37.5, so hx = 0.375 and hy = 0.1875. The 1e-6 guards
    // against an empty extent.
    const double sc = 0.5 * std::min(usable_w / std::max(ex, 1e-6), 0.68 * H / std::max(ey, 1e-6));
    hx = ex * sc / W;
    hy = ey * sc / H;
    f.wx0 = v.Plane_Mode ? v.Plane_Umin : v.Plot_Xmin;
    f.wx1 = v.Plane_Mode ? v.Plane_Umax : v.Plot_Xmax;
    f.wy0 = v.Plane_Mode ? v.Plane_Vmin : v.Plot_Ymin;
    f.wy1 = v.Plane_Mode ? v.Plane_Vmax : v.Plot_Ymax;
  } else {
    const auto ax = Section_Axes(v.Section_Kind);
    // The world units stay fractional, but the shape of the plot area uses the cell lengths. A
    // full section with edges of 10 and 20 is thus drawn twice as high as it is wide, although
    // both axes run from 0 to 1.
    const double ex = std::fabs(v.Sec_U1 - v.Sec_U0) * s.Input.Cell.lengths[ax[0]];
    const double ey = std::fabs(v.Sec_V1 - v.Sec_V0) * s.Input.Cell.lengths[ax[1]];
    const double sc = std::min(usable_w / std::max(ex, 1e-6), 0.68 * H / std::max(ey, 1e-6));
    hx = 0.5 * ex * sc / W;
    hy = 0.5 * ey * sc / H;
    f.wx0 = v.Sec_U0;
    f.wx1 = v.Sec_U1;
    f.wy0 = v.Sec_V0;
    f.wy1 = v.Sec_V1;
  }
  f.x0 = centre - hx;
  f.x1 = centre + hx;
  f.y0 = 0.5 - hy;
  f.y1 = 0.5 + hy;
  // Kept for the conversion of pixels into plot units when the mouse moves. In mode 3 this is
  // still the section's frame and not the projection window set later, which suffices because
  // dragging there uses just the sign of the movement.
  G().frame = f;
  // A reference into the shared state, so filling it also gives the pointer read-out the values
  // that are being drawn.
  Section_Grid& sec = G().section;
  sec = Fill_Section(s);
  // Level limits.
  float lo = std::numeric_limits<float>::max(), hi = -std::numeric_limits<float>::max();
  if (v.User_Limits) {
    lo = v.Levels_In_Sigma ? v.User_Low_Sigma : v.User_Low;
    hi = v.Levels_In_Sigma ? v.User_High_Sigma : v.User_High;
  } else {
    for (float x : s.Map.Rho.values) {
      lo = std::min(lo, x);
      hi = std::max(hi, x);
    }
  }
  // The sum has its own value range, so its extremes replace both the limits of the whole map and
  // those set by the user.
  if (v.Sum_Active) {
    lo = std::numeric_limits<float>::max();
    hi = -lo;
    for (float x : sec.values) {
      lo = std::min(lo, x);
      hi = std::max(hi, x);
    }
  }
  // At least one level is kept, so the divisions by N below are defined, and the level arrays are
  // not overrun.
  const int N = std::clamp(v.N_Levels, 1, Max_Levels);
  // Levels lie strictly inside the limits when lo < hi: with lo = 0, hi = 10 and N = 4 they are 2,
  // 4, 6 and 8. They are written back into the view on each drawing, where the surface and the
  // legend read them.
  for (int k = 1; k <= N; ++k)
    v.Level[static_cast<std::size_t>(k - 1)] = lo + (hi - lo) * static_cast<float>(k) / static_cast<float>(N + 1);
  // Grid coordinates.
  std::vector<float> gx(static_cast<std::size_t>(sec.nu)), gy(static_cast<std::size_t>(sec.nv));
  // Grid points are spread evenly over the frame, with the first and last on its edges. A grid
  // with a single point is placed at the low edge instead of dividing by zero.
  for (int i = 0; i < sec.nu; ++i)
    gx[static_cast<std::size_t>(i)] = static_cast<float>(f.wx0 + (f.wx1 - f.wx0) * i / std::max(1, sec.nu - 1));
  for (int j = 0; j < sec.nv; ++j)
    gy[static_cast<std::size_t>(j)] = static_cast<float>(f.wy0 + (f.wy1 - f.wy0) * j / std::max(1, sec.nv - 1));
  if (v.Draw_Mode == 3) {
    // The surface is drawn in its own box units. A unit square turned about its centre reaches at
    // most 0.707 sideways, which fits within 0.75.
    Set_Frame({f.x0, f.y0, f.x1, f.y1, -0.75, -0.75, 0.75, 0.75});
    Draw_Surface_3D(sec, v, lo, hi);
    wk::Set_Text_Font(wk::Font_Family::Sans, 0.025);
    // Indexed by section kind. The first title is the section's second axis, because
    // Draw_Surface_3D puts v across and u in depth. The order is therefore the reverse of the flat
    // section's titles further down.
    static constexpr std::array<const char*, 3> Surface_Titles[3] = {
        {"y/b", "x/a", "Density"}, {"z/c", "y/b", "Density"}, {"x/a", "z/c", "Density"}};
    if (v.Plane_Mode)
      Draw_Surface_Axes(v, {v.Plane_Vmin, v.Plane_Vmax}, {v.Plane_Umin, v.Plane_Umax}, lo, hi, nullptr);
    else
      Draw_Surface_Axes(v, {v.Sec_V0, v.Sec_V1}, {v.Sec_U0, v.Sec_U1}, lo, hi, &Surface_Titles[v.Section_Kind - 1]);
  } else {
    Set_Frame(f);
    if (v.Draw_Mode == 2) {
      wk::Set_Fill(wk::Fill_Style::Solid);
      for (int j = 1; j < sec.nv; ++j)
        for (int i = 1; i < sec.nu; ++i) {
          // A grid cell is filled in one colour, chosen from the mean of its four corners. With
          // levels 2, 4, 6, 8 and corners 3, 5, 5, 7 the mean is 5, two levels lie below it, and
          // the cell takes the second level's colour.
          const float m = 0.25f * (sec(i, j) + sec(i + 1, j) + sec(i, j + 1) + sec(i + 1, j + 1));
          int k = 0;
          while (k < N && m > v.Level[static_cast<std::size_t>(k)]) ++k;
          if (k == 0) continue;  // below the first level: the background shows
          wk::Set_Palette_Index(v.Level_Style[static_cast<std::size_t>(k - 1)].Colour);
          wk::Draw_Rectangle(gx[static_cast<std::size_t>(i - 1)], gy[static_cast<std::size_t>(j - 1)],
                             gx[static_cast<std::size_t>(i)], gy[static_cast<std::size_t>(j)]);
        }
      wk::Set_Fill(wk::Fill_Style::Outline);
    } else {
      int count = 0;
      std::vector<ORBX_Density_Grids::Contour_Point> points;
      ORBX_Density_Grids::Contour_Lines(sec.values, 1, sec.nu, 1, sec.nv, gx, gy,
                                        std::span<const float>(v.Level.data(), static_cast<std::size_t>(N)),
                                        count, points);
      // The segments of each level joined into polylines where their ends
      // meet (one figure per line instead of one per segment).
      const double qx = 1e-3 * std::fabs(gx.back() - gx.front()) / std::max(1, sec.nu - 1);
      const double qy = 1e-3 * std::fabs(gy.back() - gy.front()) / std::max(1, sec.nv - 1);
      for (int k = 1; k <= N; ++k) {
        const auto& style = v.Level_Style[static_cast<std::size_t>(k - 1)];
        wk::Set_Palette_Index(style.Colour);
        wk::Set_Line_Style(Style_Of(style.Line_Type), std::max(1, style.Line_Width));
        for (const auto& line : Join_Segments(points, k, qx, qy)) {
          if (line.first.size() == 2) wk::Draw_Line(line.first[0], line.second[0], line.first[1], line.second[1]);
          else wk::Draw_Polyline(std::span<const double>(line.first), std::span<const double>(line.second));
        }
      }
      // Back to a thin solid line, so that the atoms, axes and frame do not inherit the style of
      // the last level.
      wk::Set_Line_Style(wk::Line_Style::Solid, 1);
    }
    // Atoms come after the contours to lie on top of them, and before the mask, so that parts of
    // circles and labels in the masked corners are covered too.
    if (v.Show_Atoms) Draw_Section_Atoms(s, f, 1.0 / W);
    if (oblique) Mask_Oblique_Corners(v);
  }
  // Axes.
  wk::Set_Palette_Index(120);
  wk::Set_Text_Font(wk::Font_Family::Sans, 0.025);
  static constexpr const char* Titles[3][2] = {{"x/a", "y/b"}, {"y/b", "z/c"}, {"z/c", "x/a"}};
  const auto& titles = Titles[v.Section_Kind - 1];
  // The surface has drawn its own projected axes, so the flat ones are left out in mode 3.
  if (v.Draw_Mode != 3) {
    if (v.Plane_Mode || oblique) {
      // The ticks, limits and title stand outside the map's area.
      wk::Set_Clipping(false);
      // The second argument is the size of a pixel in world units. One value serves both
      // directions, since plane and oblique sections are drawn to equal scale. A plane passes no
      // titles, as its edges are not cell axes.
      Draw_Section_Frame(v, (f.wx1 - f.wx0) / ((f.x1 - f.x0) * W), v.Plane_Mode ? nullptr : titles);
      wk::Set_Clipping(true);
    } else {
      wk::Draw_Axes({.x_label = titles[0], .y_label = titles[1]});
    }
  }
  // Legend.
  if (v.Show_Legends) {
    // The legend is placed in fractions of the whole drawing, not in the map's units.
    wk::Set_Area(0, 0, 1, 1);
    wk::Set_Units(0, 0, 1, 1);
    wk::Set_Palette_Index(120);
    wk::Set_Text_Alignment(wk::Text_Across::Left, wk::Text_Upright::Top);
    wk::Draw_Text(0.02, 0.97, Trimmed(s.Input.Title));
    wk::Set_Text_Alignment(wk::Text_Across::Left, wk::Text_Upright::Centre);
    for (int k = 0; k < N; ++k) {
      v.Level_Text[static_cast<std::size_t>(k)] = Format_IO::Write("(f10.3)", v.Level[static_cast<std::size_t>(k)]);
      // Rows share the band from 0.1 to 0.9 with the lowest level at the bottom. With N = 4 a row
      // is 0.2 high, the first centre is 0.2, and its bar spans 0.14 to 0.26, which leaves gaps
      // between the bars.
      const double y = 0.1 + 0.8 * (k + 0.5) / N;
      wk::Set_Palette_Index(v.Level_Style[static_cast<std::size_t>(k)].Colour);
      wk::Set_Fill(wk::Fill_Style::Solid);
      wk::Draw_Rectangle(0.85, y - 0.3 * 0.8 / N, 0.88, y + 0.3 * 0.8 / N);
      wk::Set_Fill(wk::Fill_Style::Outline);
      wk::Set_Palette_Index(120);
      wk::Draw_Text(0.885, y, Trimmed(v.Level_Text[static_cast<std::size_t>(k)]));
    }
    wk::Set_Text_Alignment(wk::Text_Across::Left, wk::Text_Upright::Baseline);
  }
  wk::Set_Area(0, 0, 1, 1);
  wk::Set_Units(0, 0, 1, 1);
}

// The plot window of the surface on a picture of width x height pixels:
// the shorter side of the window is widened about its centre so that an
// angstrom is as long across as upright (the cell keeps its shape whatever
// the window's shape).
Plot_Frame Iso_Frame(const Map_View& v, int width, int height) {
  // An empty or reversed range is replaced by one of width 1, so the ratios below are defined.
  double x0 = v.Plot_Xmin, x1 = v.Plot_Xmax > v.Plot_Xmin ? v.Plot_Xmax : v.Plot_Xmin + 1;
  double y0 = v.Plot_Ymin, y1 = v.Plot_Ymax > v.Plot_Ymin ? v.Plot_Ymax : v.Plot_Ymin + 1;
  const double aspect = static_cast<double>(std::max(width, 1)) / std::max(height, 1);
  // For a window of 10 x 10 on 800 x 400 pixels the aspect is 2 and the ratio 1, so x is widened:
  // half = 10 about the middle, and a range of 0 to 10 becomes -5 to 15. The other branch enlarges
  // y in the same way.
  if ((x1 - x0) / (y1 - y0) < aspect) {
    const double half = 0.5 * (y1 - y0) * aspect, mid = 0.5 * (x0 + x1);
    x0 = mid - half;
    x1 = mid + half;
  } else {
    const double half = 0.5 * (x1 - x0) / aspect, mid = 0.5 * (y0 + y1);
    y0 = mid - half;
    y1 = mid + half;
  }
  return {0, 0, 1, 1, x0, y0, x1, y1};
}

// The iso-surface picture on the selected target.
void Draw_Iso_Figures(int width, int height) {
  GHarmesk_Session& s = Session();
  const Map_View& v = s.View;
  const Iso_View& iso = s.Iso;
  wk::Set_Area(0, 0, 1, 1);
  wk::Set_Units(0, 0, 1, 1);
  wk::Set_Background(Palette(0));
  wk::Clear_Drawing();
  // Stored so that mouse positions are converted with the widened window that is really used for
  // drawing.
  G().frame = Iso_Frame(v, width, height);
  wk::Set_Units(G().frame.wx0, G().frame.wy0, G().frame.wx1, G().frame.wy1);
  if (v.Iso_Frame_Fixed) {
    // The links are visited in order of rising z of their first atom, so that lines from atoms
    // with larger z are drawn over the earlier ones.
    std::vector<int> order(iso.Cluster_Cart.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return iso.Cluster_Cart[a][2] < iso.Cluster_Cart[b][2]; });
    wk::Set_Palette_Index(120);
    for (int h : order)
      for (int k : iso.Cluster_Links[static_cast<std::size_t>(h)].Neighbours) {
        const Vec3& p = iso.Cluster_Cart[static_cast<std::size_t>(h)];
        const Vec3& q = iso.Cluster_Cart[static_cast<std::size_t>(k - 1)];
        // When two atoms list each other as neighbours, this draws their link from the lower one.
        // Atoms at equal height draw it from both sides, which gives the same line. Neighbour
        // numbers count from 1, hence k - 1 above.
        if (q[2] >= p[2]) wk::Draw_Line(p[0], p[1], q[0], q[1]);
      }
  }
  // The depth range of the vertices, used to shade them. With no vertices the limits stay
  // inverted, but the drawing loop is then not entered.
  float lo = std::numeric_limits<float>::max(), hi = -lo;
  for (int i = 0; i < iso.Iso_Vertex_Count; ++i) {
    lo = std::min(lo, iso.Iso_Vertices[static_cast<std::size_t>(i)][2]);
    hi = std::max(hi, iso.Iso_Vertices[static_cast<std::size_t>(i)][2]);
  }
  for (int i = 83; i <= 95; ++i) {
    // Index 83 gives g = 90 and the colour (255, 255, 255), and index 95 gives g = 234 and (111,
    // 111, 255). The steps between fade from white to blue.
    const int g = 90 + (i - 83) * 12;  // far (95) dark, near (83) light
    wk::Set_Palette_Colour(i, {255 - g + 90, 255 - g + 90, 255});
  }
  float xs[4], ys[4];
  // The vertex list is a run of groups of varying length. The fourth component of a group's first
  // vertex tells its kind and so how many vertices to take. An unknown code counts as one vertex
  // and draws nothing.
  int i = 0;
  while (i < iso.Iso_Vertex_Count) {
    const auto& first = iso.Iso_Vertices[static_cast<std::size_t>(i)];
    const int code = static_cast<int>(std::lround(first[3]));
    const int size = code == 1 ? 3 : code == 2 ? 4 : code == 3 ? 7 : code == 4 ? 10 : code == 5 ? 4 : code == 6 ? 7 : 1;
    // A group cut short at the end of the list stops the loop, so the polygon code does not read
    // past the vertex count.
    if (i + size > iso.Iso_Vertex_Count) break;
    // The whole group has one shade, taken from the depth of its first vertex.
    wk::Set_Palette_Index(Level_Colour_Index(first[2], lo, hi));
    // Copies n vertices, starting at offset from within the group, into xs and ys. Those buffers
    // hold four entries, so n must not exceed 4.
    auto polygon = [&](int from, int n) {
      for (int c = 0; c < n; ++c) {
        xs[c] = iso.Iso_Vertices[static_cast<std::size_t>(i + from + c)][0];
        ys[c] = iso.Iso_Vertices[static_cast<std::size_t>(i + from + c)][1];
      }
      wk::Draw_Polygon(std::span<const float>(xs, static_cast<std::size_t>(n)), std::span<const float>(ys, static_cast<std::size_t>(n)));
    };
    // A line from the last polygon's first vertex, where its closed outline
    // ends, to the group's last vertex.
    auto line_to = [&](int from, int to) {
      const auto& a = iso.Iso_Vertices[static_cast<std::size_t>(i + from)];
      const auto& b = iso.Iso_Vertices[static_cast<std::size_t>(i + to)];
      wk::Draw_Line(a[0], a[1], b[0], b[1]);
    };
    // The offsets have to add up to the sizes chosen above. Code 4, for instance, uses vertices
    // 0-2, 3-5 and 6-9, ten in total.
    if (code == 1) polygon(0, 3);
    else if (code == 2) polygon(0, 4);
    else if (code == 3) { polygon(0, 3); polygon(3, 4); }
    else if (code == 4) { polygon(0, 3); polygon(3, 3); polygon(6, 4); }
    else if (code == 5) { polygon(0, 3); line_to(0, 3); }
    else if (code == 6) { polygon(0, 3); polygon(3, 3); line_to(3, 6); }
    i += size;
  }
  wk::Set_Palette_Index(120);
  wk::Set_Units(0, 0, 1, 1);
}

namespace {

void Redraw();

}  // namespace

void Draw_Map() {
  Graphics_State& g = G();
  // Covers the first drawing as well as a bitmap that has been destroyed in the meantime.
  if (g.bitmap == 0 || !wk::Bitmap_Exists(g.bitmap)) Make_Bitmap();
  // The picture is built in the bitmap and copied to the pane in one step, so a half-finished map
  // is not shown. The pane must be selected again before the copy, or later drawing would go on
  // into the bitmap.
  wk::Select_Bitmap(g.bitmap);
  Draw_Map_Figures(std::max(wk::Drawing_Width(0), 64), std::max(wk::Drawing_Height(0), 64));
  wk::Select_Drawing(0);
  wk::Put_Bitmap(g.bitmap, 0);
  Show_Section_Status();
}

void Draw_Isosurface() {
  Graphics_State& g = G();
  if (g.bitmap == 0 || !wk::Bitmap_Exists(g.bitmap)) Make_Bitmap();
  wk::Select_Bitmap(g.bitmap);
  Draw_Iso_Figures(std::max(wk::Drawing_Width(0), 64), std::max(wk::Drawing_Height(0), 64));
  wk::Select_Drawing(0);
  wk::Put_Bitmap(g.bitmap, 0);
}

std::string Plane_Status_Text(const Map_View& v) {
  // The plane through the point (0, 0, Plane_Shift) of its own axes, with
  // the Cartesian normal: n . X = n . X0.
  const Vec3 X0 = Plane_To_Cartesian(v, {0.0f, 0.0f, v.Plane_Shift});
  // A normal of three zeros means that none was given; the direction is then taken from the
  // plane's own third axis.
  const bool given = v.Plane_Normal[0] != 0 || v.Plane_Normal[1] != 0 || v.Plane_Normal[2] != 0;
  const Vec3 n = given ? v.Plane_Normal : Plane_To_Cartesian(v, {0.0f, 0.0f, 1.0f});
  // A negative value keeps its sign even where it prints as zero; only a
  // zero of negative sign is written as zero.
  auto zero = [](float x) { return x == 0.0f ? 0.0f : x; };
  // The constant is minus n . X0. For n = (0, 0, 1) and X0 = (0, 0, 2.5) it is -2.5, and the text
  // ends in -2.500 = 0.
  const float constant = zero(-(n[0] * X0[0] + n[1] * X0[1] + n[2] * X0[2]));
  // A value not below zero gets "+ " before its field.
  auto term = [&](float x, const char* form) {
    const std::string f = Format_IO::Write(form, x);
    return x < 0 ? f : "+ " + f;
  };
  // Every piece after the first number follows the last non-blank character.
  std::string t = "Plane " + Format_IO::Write("(f10.3)", zero(n[0]));
  auto append = [&t](const std::string& piece) { t = std::string(ORBX_Kit::Trim_Right(t)) + piece; };
  append("X");
  append(term(zero(n[1]), "(f10.3)"));
  append("Y");
  append(term(zero(n[2]), "(f10.3)"));
  append("Z");
  append(term(constant, "(f12.3)"));
  append(" = 0");
  return t;
}

void Show_Section_Status() {
  const GHarmesk_Session& s = Session();
  const Map_View& v = s.View;
  std::string text;
  static constexpr const char* Axis_Name[3] = {"X", "Y", "Z"};
  const auto ax = Section_Axes(v.Section_Kind);
  const int w = ax[2];
  const int n = w == 0 ? s.Map.Rho.nx : w == 1 ? s.Map.Rho.ny : s.Map.Rho.nz;
  if (!v.Plane_Mode && !v.Sum_Active) {
    // The position of the layer along its axis, counted from 1: with a step of 0.02, a low limit
    // of 0 and layer 6 it is 0.10. The total is shown as n + 1 because the closed grid repeats the
    // boundary.
    const float level = static_cast<float>(v.Layer[w] - 1) * s.Map.Map_Step[w] + s.Map.Map_Lim[2 * w];
    text = Format_IO::Write("(a,i3,a,i3,10x,a,f7.4)", std::string(" Layer ") + Axis_Name[w] + ": ", v.Layer[w],
                            "/", n + 1, std::string(" ") + Axis_Name[w] + ": ", level);
  } else if (!v.Plane_Mode) {
    text = Format_IO::Write("(a,10x,f7.4,a,f7.4)", std::string(" Add Layers ") + Axis_Name[w] + " ", v.Sum_From,
                            " <->", v.Sum_To);
  } else if (!v.Sum_Active) {
    // A sum in plane mode matches none of the branches, and the empty text then clears the status
    // field.
    text = Plane_Status_Text(v);
  }
  wk::Set_Status_Text(1, text);
}

// Takes the pointer in plot units of the last picture. In modes 3 and 4 a move with a button held
// turns the view, and in modes 1 and 2 it feeds the read-out.
void Track_Mouse_Move(float x, float y) {
  GHarmesk_Session& s = Session();
  Map_View& v = s.View;
  Graphics_State& g = G();
  if (v.Draw_Mode == 3 || v.Draw_Mode == 4) {
    const float dx = x - g.mouse_x, dy = y - g.mouse_y;
    // Updated on moves without a button too, so the next difference is measured from the latest
    // position.
    g.mouse_x = x;
    g.mouse_y = y;
    if (v.Draw_Mode == 3) {
      if (g.mouse_button != 1) return;
      // One message turns by a fixed degree, whatever the distance moved, so the speed depends on
      // how many messages arrive. The elevation is held between 0 and 45 degrees.
      v.View_Azimuth = std::fmod(v.View_Azimuth + (dx > 0 ? 1.0f : -1.0f), 360.0f);
      v.View_Elevation = dy > 0 ? std::min(v.View_Elevation + 0.75f, 45.0f) : std::max(v.View_Elevation - 0.75f, 0.0f);
      Draw_Map();
      return;
    }
    // Dragging by the full plot range turns the view by 45 degrees: with W = 20 a move of 4 gives
    // -9 degrees about axis 1. The tests for zero keep the division defined.
    const float W = v.Plot_Xmax - v.Plot_Xmin, H = v.Plot_Ymax - v.Plot_Ymin;
    if (g.mouse_button == 1) {
      if (dx != 0 && W != 0) Turn_Iso_View(s, 1, -45.0f * dx / W);
      if (dy != 0 && H != 0) Turn_Iso_View(s, 0, 45.0f * dy / H);
      Draw_Isosurface();
    } else if (g.mouse_button == 3) {
      if (dx != 0 && W != 0) Turn_Iso_View(s, 2, -45.0f * dx / W);
      // Zooms by five per cent per message, with the direction taken from the sign of dy.
      if (dy != 0) Zoom_Iso_View(s, dy > 0 ? 1.05f : 0.95f);
      Draw_Isosurface();
    }
    return;
  }
  if (!v.Pointer_On) return;
  // Stays empty while the pointer is outside the map, in which case the normal layer or plane text
  // is shown instead of coordinates.
  std::optional<float> density;
  Vec3 xyz{};
  const auto ax = Section_Axes(v.Section_Kind);
  const int w = ax[2];
  if (v.Plane_Mode) {
    if (x >= v.Plane_Umin && x <= v.Plane_Umax && y >= v.Plane_Vmin && y <= v.Plane_Vmax) {
      density = Section_Density_At(s, g.section, x, y);
      xyz = Cartesian_To_Frac(s.Input.Cell, Plane_To_Cartesian(v, {x, y, v.Plane_Shift}));
    }
  } else {
    float u = x, vv = y;
    const float layer_w = static_cast<float>(v.Layer[w] - 1) * v.Sec_Dw + v.Sec_W0;
    if (s.Map.Oblique[static_cast<std::size_t>(v.Section_Kind - 1)]) {
      // In an oblique section the pointer supplies two Cartesian components. The third is taken
      // from the point at the layer's fraction on the third axis, and the full point is then
      // converted back. The limits can thus be tested on fractional values, as for a straight
      // section.
      Vec3 f0{};
      f0[w] = layer_w;
      Vec3 X{};
      X[ax[0]] = x;
      X[ax[1]] = y;
      X[w] = Frac_To_Cartesian(s.Input.Cell, f0)[w];
      const Vec3 f = Cartesian_To_Frac(s.Input.Cell, X);
      u = f[ax[0]];
      vv = f[ax[1]];
    }
    if (u >= v.Sec_U0 - Tol && u <= v.Sec_U1 + Tol && vv >= v.Sec_V0 - Tol && vv <= v.Sec_V1 + Tol) {
      // The density is looked up with the plot coordinates x and y, since the stored section is
      // laid out on the plot's grid, while the displayed position uses the fractional u and vv.
      density = Section_Density_At(s, g.section, x, y);
      xyz[ax[0]] = u;
      xyz[ax[1]] = vv;
      xyz[w] = static_cast<float>(v.Layer[w] - 1) * s.Map.Map_Step[w] + s.Map.Map_Lim[2 * w];
    }
  }
  if (!density) {
    Show_Section_Status();
    return;
  }
  wk::Set_Status_Text(1, Format_IO::Write("('X:',f7.3,3x,'Y:',f7.3,3x,'Z:',f7.3,3x,'Density:',f9.3)", xyz[0],
                                          xyz[1], xyz[2], *density));
}

namespace {

void Redraw() {
  if (Session().View.Draw_Mode == 4) Draw_Isosurface();
  else Draw_Map();
}

// Serves the section modes 1 to 3; the iso-surface is entered through Enter_Isosurface_Mode. The
// rules are applied after the mode is stored, because they read it from the view.
void Set_Draw_Mode(int m) {
  Map_View& v = Session().View;
  if (v.Draw_Mode == m) return;
  if (v.Draw_Mode == 4) v.Iso_Box_Active = false;
  v.Draw_Mode = m;
  Apply_State_Rules();
  Draw_Map();
}

// Goes round the kinds 1, 2, 3 and back to 1. Plane mode and the layer sum, with its options, are
// reset, as they were chosen for the previous direction.
void Cycle_Section_Kind() {
  Map_View& v = Session().View;
  v.Sum_Active = v.Plane_Mode = false;
  v.Sum_Range_Count = 1;
  v.Sum_All = true;
  v.Sum_Positive = v.Sum_Negative = false;
  v.Section_Kind = v.Section_Kind % 3 + 1;
  Draw_Map();
}

int Layer_Points(const GHarmesk_Session& s, int axis) {
  return axis == 0 ? s.Map.Rho.nx : axis == 1 ? s.Map.Rho.ny : s.Map.Rho.nz;
}

// Stepping ends a layer sum. A plane is shifted by 0.1 along its normal without a limit. A layer
// is held between 1 and the number of grid points plus one, so with 50 points the last layer is
// 51, the closing one.
void Step_Layer(int step) {
  GHarmesk_Session& s = Session();
  Map_View& v = s.View;
  v.Sum_Active = false;
  v.Sum_Range_Count = 1;
  if (v.Plane_Mode) {
    v.Plane_Shift += 0.1f * static_cast<float>(step);
  } else {
    const int w = Section_Axes(v.Section_Kind)[2];
    v.Layer[w] = std::clamp(v.Layer[w] + step, 1, Layer_Points(s, w) + 1);
  }
  Draw_Map();
}

// Draws the layers one after another inside this call, so messages wait until it is done. Legends
// are switched off, in the view and in the menu, and stay off afterwards.
void Animate_Layers() {
  GHarmesk_Session& s = Session();
  Map_View& v = s.View;
  v.Sum_Active = false;
  v.Sum_Range_Count = 1;
  v.Show_Legends = false;
  wk::Set_Menu_Checked(Command::Legends, false);
  if (v.Plane_Mode) {
    const float start = v.Plane_Shift;
    // Covers 21 positions from 1.0 below the starting shift to 1.0 above it. Each is computed from
    // start, so rounding does not build up and the shift can be restored exactly.
    for (int k = -10; k <= 10; ++k) {
      v.Plane_Shift = start + 0.1f * static_cast<float>(k);
      Draw_Map();
    }
    v.Plane_Shift = start;
    return;
  }
  const int w = Section_Axes(v.Section_Kind)[2];
  for (int L = 1; L <= Layer_Points(s, w) + 1; ++L) {
    v.Layer[w] = L;
    Draw_Map();
  }
}

// No redraw is needed: the picture is unchanged, and the rules switch the mouse messages, the
// cursor and the 3D command.
void Toggle_Pointer() {
  Map_View& v = Session().View;
  v.Pointer_On = !v.Pointer_On;
  Apply_State_Rules();
}

void Toggle_Atoms() {
  Map_View& v = Session().View;
  if (!v.Show_Atoms) {
    // The question is put when the atoms are switched on. The cached list holds the peaks either
    // way, so the answer just decides whether they are skipped while drawing.
    wk::Message_Box(wk::Box_Buttons::Yes_No, wk::Box_Icon::Question, "Do you want plot also Peaks? ",
                    "Showing Peaks");
    v.Show_Peaks = wk::Last_Box_Button() == wk::Pressed_Yes;
    v.Show_Atoms = true;
  } else {
    v.Show_Atoms = false;
  }
  Apply_State_Rules();
  Draw_Map();
}

void Choose_Window_Colour(bool background) {
  GHarmesk_Session& s = Session();
  // A reference into the session, so the assignment below changes the stored setting. Palette
  // entry 0 is the background and entry 120 the foreground, the entries the drawing code selects.
  // A cancelled dialog changes nothing.
  int& colour = background ? s.View.Background_Colour : s.View.Foreground_Colour;
  const auto chosen = wk::Choose_Colour(wk::Colour_Of_Number(colour), background ? "Background colours" : "Foreground Colours");
  if (!chosen) return;
  colour = wk::Colour_Number(*chosen);
  wk::Set_Palette_Colour(background ? 0 : 120, *chosen);
  s.State.Settings_Changed = true;
  Redraw();
}

void Save_Menu_States() {
  for (std::size_t i = 0; i < Saved_Items.size(); ++i) G().saved_menu[i] = wk::Menu_Enabled(Saved_Items[i]);
}

void Restore_Menu_States() {
  for (std::size_t i = 0; i < Saved_Items.size(); ++i) wk::Set_Menu_Enabled(Saved_Items[i], G().saved_menu[i]);
}

}  // namespace

// Runs the graphics part with its own message loop and returns when it is left. Menu states and
// status texts are saved before the window is rebuilt and put back afterwards, in that order,
// since opening the root window replaces what they describe.
void Map_Graphics_Window() {
  GHarmesk_Session& s = Session();
  Graphics_State& g = G();
  Save_Menu_States();
  const bool edit = wk::Menu_Enabled(Command::Edit_Menu), calc = wk::Menu_Enabled(Command::Calc_Menu),
             output = wk::Menu_Enabled(Command::Output_Fourier);
  // The graphics part rebuilds the window: the file and date it showed come
  // back with the main menu.
  const std::string file_status = wk::Status_Text(2), date_status = wk::Status_Text(3);
  wk::Open_Root_Window({.title = "GHarmesk Program: " + Trimmed(s.Input.Title),
                        .menu = {},
                        .tool_bars = {Bar_1(), Bar_2()},
                        .status_parts = {5000, 3000}});
  wk::Make_Drawing_Pane(0);
  // Each entry starts with a black background and a white foreground; Apply_Palette must follow
  // for the palette to take these values.
  s.View.Background_Colour = 0;
  s.View.Foreground_Colour = 0xFFFFFF;
  Apply_Palette();
  // Re-entering applies the rules of the state the view was left in.
  Apply_State_Rules();
  Make_Bitmap();
  g.running = true;
  g.mouse_button = 0;
  // The mode is set to 1 first, so that the iso-surface is entered from a section view as it is by
  // its button, rather than from mode 4 itself.
  if (s.View.Draw_Mode == 4) {
    s.View.Draw_Mode = 1;
    Enter_Isosurface_Mode();
  } else {
    Draw_Map();
  }
  wk::Loop_Handlers h;
  h.commands[Command::Contour_2D] = [] { Set_Draw_Mode(1); };
  h.commands[Command::Fill_Contour_2D] = [] { Set_Draw_Mode(2); };
  h.commands[Command::Contour_3D] = [] { Set_Draw_Mode(3); };
  h.commands[Command::Isosurface] = Enter_Isosurface_Mode;
  h.commands[Command::Perspective] = Cycle_Section_Kind;
  h.commands[Command::Layer_Up] = [] { Step_Layer(1); };
  h.commands[Command::Layer_Down] = [] { Step_Layer(-1); };
  h.commands[Command::Add_Layers] = Add_Layers_Dialog;
  h.commands[Command::Simulation] = Animate_Layers;
  h.commands[Command::Pointer] = Toggle_Pointer;
  h.commands[Command::Atoms_View] = Toggle_Atoms;
  h.commands[Command::Print_View] = Print_View;
  h.commands[Command::Export_Wmf] = [] { Export_View(wk::Export_Format::Wmf); };
  h.commands[Command::Export_Ps] = [] { Export_View(wk::Export_Format::PostScript); };
  h.commands[Command::Export_Asc] = Export_Section_Text;
  h.commands[Command::Reset_View] = Reset_Graphics_Parameters;
  h.commands[Command::Exit_Graphics] = [] { wk::End_Message_Loop(); };
  h.commands[Command::Limits] = Set_Map_Limits;
  h.commands[Command::Plane] = Define_Plane;
  h.commands[Command::Levels] = Define_Levels;
  h.commands[Command::Legends] = [] {
    Session().View.Show_Legends = !Session().View.Show_Legends;
    wk::Set_Menu_Checked(Command::Legends, Session().View.Show_Legends);
    Redraw();
  };
  h.commands[Command::Background] = [] { Choose_Window_Colour(true); };
  h.commands[Command::Foreground] = [] { Choose_Window_Colour(false); };
  // The window's close box leaves the graphics part, as its Exit button
  // does.  The program's own Exit (the session ending while a map is on
  // show) leaves too and is passed on to the main part.
  bool program_exit = false;
  h.commands[Command::Exit] = [&program_exit] {
    program_exit = true;
    wk::End_Message_Loop();
  };
  h.exit_command = Command::Exit_Graphics;
  h.other = [](const wk::Message& m) {
    Graphics_State& gs = G();
    // The pointer in the plot's units (those of the last picture).
    const Plot_Frame& f = gs.frame;
    const double W = std::max(wk::Drawing_Width(0), 1), H = std::max(wk::Drawing_Height(0), 1);
    // Uses the centre of the pixel and turns y over, as pixels count downwards and plot units
    // upwards. With W = 800, pixel 400 gives fx = 0.500625. The result is then scaled from the
    // plot area to world units, with guards against an area of no size.
    const double fx = (m.x + 0.5) / W, fy = 1.0 - (m.y + 0.5) / H;
    const float px = static_cast<float>(f.wx0 + (fx - f.x0) / std::max(f.x1 - f.x0, 1e-9) * (f.wx1 - f.wx0));
    const float py = static_cast<float>(f.wy0 + (fy - f.y0) / std::max(f.y1 - f.y0, 1e-9) * (f.wy1 - f.wy0));
    switch (m.kind) {
      // The position is recorded at the press, so the first move of a drag is measured from there.
      case wk::Message_Kind::Mouse_Down:
        gs.mouse_button = m.value;
        gs.mouse_x = px;
        gs.mouse_y = py;
        break;
      case wk::Message_Kind::Mouse_Up:
        gs.mouse_button = 0;
        break;
      case wk::Message_Kind::Mouse_Move:
        Track_Mouse_Move(px, py);
        break;
      case wk::Message_Kind::Resize:
      case wk::Message_Kind::Expose:
        // The bitmap is made anew before drawing, so that it matches the pane's present size.
        if (m.window == 0) {
          Make_Bitmap();
          Redraw();
        }
        break;
      case wk::Message_Kind::Close_Request:
        // A request from another window closes that window alone. If it was the output window, its
        // stored number is set to -1, so that it is not used after closing.
        if (m.window != 0) {
          wk::Close_Window(m.window);
          if (m.window == Session().State.Output_Window) Session().State.Output_Window = -1;
        }
        break;
      default:
        break;
    }
  };
  wk::Run_Message_Loop(h);
  // Drops the expanded atoms, so the next entry builds them from the structure and peaks loaded
  // then.
  s.View.Cell_Atoms = {};
  s.View.Cell_Atoms_Ready = false;
  if (g.bitmap != 0) wk::Destroy_Bitmap(g.bitmap);
  // Zero marks the bitmap as gone; a later Draw_Map then creates a new one instead of selecting a
  // destroyed one.
  g.bitmap = 0;
  g.running = false;
  // The view's rules may have left the mouse messages off, and that setting would otherwise
  // outlast the graphics part.
  Mouse_Tracking(true);
  wk::Set_Cursor(0, wk::Cursor_Shape::Arrow);
  // The main menus must be back before the enabled states are restored, so that the saved states
  // are applied last.
  Show_Main_Menus();
  Restore_Menu_States();
  wk::Set_Menu_Enabled(Command::Edit_Menu, edit);
  wk::Set_Menu_Enabled(Command::Calc_Menu, calc);
  wk::Set_Menu_Enabled(Command::Output_Fourier, output);
  wk::Set_Status_Text(1, "");
  wk::Set_Status_Text(2, file_status);
  wk::Set_Status_Text(3, date_status);
  // Posted after this loop has ended, so the message is left for the caller's loop and the program
  // exit is handled there.
  if (program_exit) wk::Post_Message({.kind = wk::Message_Kind::Menu_Command, .value = Command::Exit});
}

// The picture the window shows, for the exports.
void Redraw_Figures(int width, int height) {
  // Draws straight onto the target selected by the caller, without the window's bitmap. The stored
  // frame and section are overwritten for the given size, so the window needs its own redraw
  // before pointer positions fit it again.
  if (Session().View.Draw_Mode == 4) Draw_Iso_Figures(width, height);
  else Draw_Map_Figures(width, height);
}

// Gives the other sources of the window access to Apply_State_Rules, which is local to this one.
void Enter_Isosurface_Mode_State() { Apply_State_Rules(); }

Plot_Frame Last_Plot_Frame() { return G().frame; }
// The reference stays valid for the whole run, but the contents change with the next section
// drawn. A caller that needs the old values must copy them.
const Section_Grid& Last_Section() { return G().section; }

}  // namespace GHarmesk
