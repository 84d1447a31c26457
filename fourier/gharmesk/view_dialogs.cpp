// The settings dialogs of the graphics part, the iso-surface mode and its
// dialogs, and the print and export commands.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <tuple>
#include <utility>

#include "fourier/gharmesk/gharmesk_window.h"
#include "gharmesk_window_internal.h"
#include "fourier/gharmesk/isosurface.h"
#include "fourier/gharmesk/map_model.h"
#include "fourier/gharmesk/sections.h"
#include "fourier/gharmesk/control_file.h"
#include "fourier/gharmesk/settings_files.h"
#include "text_math/format_io.h"
#include "text_math/orbx_messages.h"
#include "text_math/orbx_text.h"
#include "window_kit/window_kit.h"

namespace GHarmesk {

namespace wk = Window_Kit;
using K = wk::Field_Kind;

namespace {

// Builds the modal dialogs that change the view state of the session, and sends the picture or the
// section to a file or printer. Each dialog command follows one course: load the fields, fill
// them, run until they read or the user cancels, unload, store the values, rebuild what depends on
// them and draw. Draw_Mode 4 is the iso-surface, and the limits, levels and reset commands take a
// separate branch for it. Exports draw the figures again at the hard copy's size under a temporary
// palette and then select the window's drawing again.
constexpr float Tol = 1.0e-4f;

wk::Field Label(int id, int row, int col, std::string text) {
  return {.id = id, .kind = K::Label, .text = std::move(text), .row = row, .column = col};
}
// The bounds given here matter when the dialog is read: Read_Field refuses a number outside them.
wk::Field Real(int id, int row, int col, double lo, double hi, int decimals = -1) {
  return {.id = id, .kind = K::Real, .row = row, .column = col, .minimum = lo, .maximum = hi, .decimals = decimals};
}
std::vector<wk::Field> Ok_Cancel(int row) {
  return {{.id = wk::OK_Button, .kind = K::Push_Button, .text = "OK", .row = row, .column = 0, .closes = true},
          {.id = wk::Cancel_Button, .kind = K::Push_Button, .text = "Cancel", .row = row, .column = 1, .closes = true}};
}
// The format pads the number to its full width, so the blanks are cut off: 0.5 in (f8.3) is shown
// as 0.500.
void Set_Text(int d, int f, std::string_view format, float x) {
  wk::Set_Field_Text(d, f, Trimmed(Format_IO::Write(format, x)));
}

// A number field as the dialog reads it: false, and `value` untouched,
// when it holds no number or one outside the field's range.
bool Read_Field(int dialog, int field, float& value) {
  const std::optional<double> v = wk::Field_Number_Read(dialog, field);
  if (!v) return false;
  value = static_cast<float>(*v);
  return true;
}

// Shows a modal dialog until its fields read cleanly (true) or it is not
// closed with OK (false); a field that does not read shows it again.
template <class Read>
bool Run_Until_Read(int dialog, Read read) {
  // The dialog stays loaded between rounds and after the last one, so the caller unloads it on
  // both outcomes.
  for (;;) {
    if (wk::Run_Dialog(dialog) != wk::OK_Button) return false;
    if (read()) return true;
  }
}

// Draws the window again in whichever of the two kinds of picture is active.
void Redraw() {
  if (Session().View.Draw_Mode == 4) Draw_Isosurface();
  else Draw_Map();
}

// Replaces everything from the first dot of the file name on, and leaves dots in the directory
// alone: /a.b/map.old.wmf with ps becomes /a.b/map.ps.
std::string With_Extension(const std::string& name, const std::string& ext) {
  const std::filesystem::path p(name);
  std::string file = p.filename().string();
  const std::size_t dot = file.find('.');
  file = (dot == std::string::npos ? file : file.substr(0, dot)) + "." + ext;
  return (p.parent_path() / file).string();
}

}  // namespace

// Sets the region that is drawn. In iso-surface mode this is a box given by a centre and an edge
// in ångströms, or the extent of the cluster if one is loaded; otherwise it is a low and a high
// limit per axis, from which the closed grid is sampled again.
void Set_Map_Limits() {
  GHarmesk_Session& s = Session();
  Map_View& v = s.View;
  if (v.Draw_Mode == 4) {
    // The iso-surface box around a centre.
    constexpr int D = Dialog::Iso_Limits;
    std::vector<wk::Field> f{Label(1, 0, 0, "Central Point x/a:"), Real(1261, 0, 1, -10, 10, 4),
                             Label(2, 1, 0, "y/b:"), Real(1262, 1, 1, -10, 10, 4),
                             Label(3, 2, 0, "z/c:"), Real(1263, 2, 1, -10, 10, 4),
                             Label(4, 3, 0, "Range (\u00c5)"), Real(1260, 3, 1, 0, 1000, 2)};
    for (auto& b : Ok_Cancel(4)) f.push_back(b);
    wk::Load_Dialog({.id = D, .title = "IsoSurface Limits", .fields = f, .default_button = wk::OK_Button});
    // The dialog starts from the origin and a range of 3 each time, not from the box in use.
    for (int id : {1261, 1262, 1263}) Set_Text(D, id, "(f8.4)", 0.0f);
    Set_Text(D, 1260, "(f4.2)", 3.0f);
    Vec3 c{};
    float range = 3.0f;
    const bool ok = Run_Until_Read(D, [&] {
      // The fields are read in order up to the first that fails; all four are read again in the
      // next round.
      return Read_Field(D, 1261, c[0]) && Read_Field(D, 1262, c[1]) && Read_Field(D, 1263, c[2]) &&
             Read_Field(D, 1260, range);
    });
    wk::Unload_Dialog(D);
    if (!ok) return;
    const float h = range / 2;
    const auto& L = s.Input.Cell.lengths;
    // Half the edge over the cell length gives the half width as a fraction. For a range of 3 and
    // an axis of 6, h is 1.5 and the box reaches 0.25 to either side of the centre.
    s.Iso.Iso_Box = {c[0] - h / L[0], c[0] + h / L[0], c[1] - h / L[1], c[1] + h / L[1], c[2] - h / L[2], c[2] + h / L[2]};
    v.Iso_Box_Active = true;
    const Vec3 centre = Frac_To_Cartesian(s.Input.Cell, c);
    Iso_View& iso = s.Iso;
    if (v.Iso_Frame_Fixed) {
      // The cluster, unturned, is measured from the box centre, and the
      // surface is built over the cluster's own extent.
      Reset_Cluster_View(s);
      // The atoms are stored relative to Iso_Centre, so the old centre is added and the new one
      // taken off. Iso_Centre must still hold the old value here and is replaced only after this
      // block.
      for (Vec3& p : iso.Cluster_Cart)
        for (int k = 0; k < 3; ++k) p[k] += iso.Iso_Centre[k] - centre[k];
      constexpr float big = std::numeric_limits<float>::max();
      // The limits start inside out, so the first atom sets both ends on each axis. They replace
      // the box worked out from the range above.
      iso.Iso_Box = {big, -big, big, -big, big, -big};
      for (const Vec3& x : iso.Cluster_Frac)
        for (int k = 0; k < 3; ++k) {
          iso.Iso_Box[2 * k] = std::min(iso.Iso_Box[2 * k], x[k]);
          iso.Iso_Box[2 * k + 1] = std::max(iso.Iso_Box[2 * k + 1], x[k]);
        }
      // Without atoms the limits would stay inside out, so the box is opened to the whole range of
      // float instead.
      if (iso.Cluster_Frac.empty()) iso.Iso_Box = {-big, big, -big, big, -big, big};
    }
    iso.Iso_Centre = centre;
    // Needs the new box and the new centre, both of which are set by now.
    Rebuild_Iso_Mesh(s, false);
    // The window without margin round the cluster, or round the surface.
    float xmin = std::numeric_limits<float>::max(), xmax = -xmin, ymin = xmin, ymax = -xmin;
    // Widens the extent by one point; it starts inside out, so with no points at all the test
    // below fails and the window is left as it was.
    auto take = [&](float x, float y) {
      xmin = std::min(xmin, x);
      xmax = std::max(xmax, x);
      ymin = std::min(ymin, y);
      ymax = std::max(ymax, y);
    };
    if (v.Iso_Frame_Fixed)
      for (const Vec3& p : iso.Cluster_Cart) take(p[0], p[1]);
    else
      for (int i = 0; i < iso.Iso_Vertex_Count; ++i)
        take(iso.Iso_Vertices[static_cast<std::size_t>(i)][0], iso.Iso_Vertices[static_cast<std::size_t>(i)][1]);
    // The cluster's extent whatever its size (the drawing copes with a
    // range of zero); without one, a single vertex leaves the window.
    if (v.Iso_Frame_Fixed ? xmin <= xmax && ymin <= ymax : xmin < xmax && ymin < ymax) {
      v.Plot_Xmin = xmin;
      v.Plot_Xmax = xmax;
      v.Plot_Ymin = ymin;
      v.Plot_Ymax = ymax;
    }
    Draw_Isosurface();
    return;
  }
  constexpr int D = Dialog::Limits;
  // Layer and summing go back to their defaults before the dialog opens, so they are reset on
  // Cancel as well. The drawing at the end therefore runs in both cases.
  v.Layer = {1, 1, 1};
  v.Sum_Active = false;
  v.Sum_Range_Count = 1;
  std::vector<wk::Field> f{Label(1, 0, 1, "Low"), Label(2, 0, 2, "High"), Label(3, 1, 0, "X"),
                           Label(4, 2, 0, "Y"),   Label(5, 3, 0, "Z")};
  // Fields 1071 to 1073 hold the low limits of X, Y and Z, and 1074 to 1076 the high ones.
  for (int a = 0; a < 3; ++a) {
    f.push_back(Real(1071 + a, 1 + a, 1, -10, 10, 3));
    f.push_back(Real(1074 + a, 1 + a, 2, -10, 10, 3));
  }
  for (auto& b : Ok_Cancel(4)) f.push_back(b);
  wk::Load_Dialog({.id = D, .title = "Limits of Fourier Map", .fields = f, .default_button = wk::OK_Button});
  for (int a = 0; a < 3; ++a) {
    Set_Text(D, 1071 + a, "(f8.3)", s.Map.Map_Lim[2 * a]);
    Set_Text(D, 1074 + a, "(f8.3)", s.Map.Map_Lim[2 * a + 1]);
  }
  // A field that does not read shows the limits again, those read before
  // it as typed and the others as they were.
  std::array<float, 6> lim = s.Map.Map_Lim;
  const bool ok = Run_Until_Read(D, [&] {
    for (int a = 0; a < 3; ++a)
      if (!Read_Field(D, 1071 + a, lim[2 * a]) || !Read_Field(D, 1074 + a, lim[2 * a + 1])) {
        // All six fields are written again from lim, so the entry that did not read gives way to
        // the last good value.
        for (int k = 0; k < 3; ++k) {
          Set_Text(D, 1071 + k, "(f8.3)", lim[2 * k]);
          Set_Text(D, 1074 + k, "(f8.3)", lim[2 * k + 1]);
        }
        return false;
      }
    return true;
  });
  wk::Unload_Dialog(D);
  if (ok) {
    s.Map.Map_Lim = lim;
    const std::array<int, 3> n{s.Map.Rho.nx, s.Map.Rho.ny, s.Map.Rho.nz};
    for (int a = 0; a < 3; ++a) {
      // The interval is divided by the map's own number of points, so the box keeps as many steps
      // as the cell: 0.1 to 0.6 over 10 points gives 0.05. The absolute value allows for limits
      // typed in reverse order.
      const float step = std::fabs(lim[2 * a + 1] - lim[2 * a]) / static_cast<float>(std::max(n[a], 1));
      // Equal limits would give a step of zero; 1 stands in for it.
      s.Map.Map_Step[a] = step <= Tol ? 1.0f : step;
    }
    // The closed grid is sampled from Map_Lim and Map_Step, so both have to be stored first.
    Build_Closed_Grid(s.Map, s.Input.Cell);
  }
  Draw_Map();
}

// Turns a typed interval of layers into one or two ranges inside the unit cell, using the map's
// periodicity. The ends may come in either order, and the caller's fields limit them to -1 to
// 1.999. Returns false with a message when the interval mixes signs and cannot be folded; the
// ranges are then not changed.
bool Normalise_Sum_Range(float a, float b, std::string& message) {
  Map_View& v = Session().View;
  if (a >= 0 && b >= 0) {
    v.Sum_Range_Count = 1;
    // An interval wholly above 1 is moved down one cell: 1.2 to 1.5 becomes 0.2 to 0.5.
    if (a > 1 && b > 1) {
      a -= std::trunc(a);
      b -= std::trunc(b);
    }
    const float lo = std::min(a, b), hi = std::max(a, b);
    v.Sum_From = lo;
    v.Sum_To = hi;
    // An interval that crosses 1 is split there: 0.8 to 1.3 becomes 0.8 to 1 and 0 to 0.3.
    if (hi > 1) {
      v.Sum_Range_Count = 2;
      v.Sum_Range_Low = {lo, 0.0f};
      v.Sum_Range_High = {1.0f, hi - std::trunc(hi)};
    } else {
      v.Sum_Range_Low = {lo, 0};
      v.Sum_Range_High = {hi, 0};
    }
  } else if (a < 0 && b < 0) {
    // Both ends lie in the cell below, so one cell is added: -0.3 to -0.1 becomes 0.7 to 0.9.
    v.Sum_Range_Count = 1;
    v.Sum_From = a + 1;
    v.Sum_To = b + 1;
    v.Sum_Range_Low = {std::min(a, b) + 1, 0};
    v.Sum_Range_High = {std::max(a, b) + 1, 0};
  } else {
    // Kept as typed, even when the interval cannot be summed (the ranges
    // then stay those of the sum before).
    v.Sum_From = a;
    v.Sum_To = b;
    const float lo = std::min(a, b), hi = std::max(a, b);
    // The width is tested before the upper end, so -1 to 1.5 is reported as too wide, and -0.2 to
    // 1.3 for its upper end.
    if (hi - lo > 2) {
      message = "Interval exceedes 2 units";
      return false;
    }
    if (hi > 1) {
      message = "Upper conditions exceedes the unit";
      return false;
    }
    // An interval across 0 is split there: -0.2 to 0.3 becomes 0 to 0.3 and 0.8 to 1.
    v.Sum_Range_Count = 2;
    v.Sum_Range_Low = {0.0f, lo + 1};
    v.Sum_Range_High = {hi, 1.0f};
  }
  return true;
}

// Asks for an interval along the section's normal and for which densities to add. Cancel switches
// summing off and returns without drawing.
void Add_Layers_Dialog() {
  constexpr int D = Dialog::Add_Layers;
  Map_View& v = Session().View;
  std::vector<wk::Field> f{Label(1, 0, 0, "From:"), Real(1115, 0, 1, -1.0, 1.999, 4), Label(2, 1, 0, "To:"),
                           Real(1173, 1, 1, -1.0, 1.999, 4),
                           {.id = 1098, .kind = K::Radio_Group, .row = 2, .column = 0, .column_span = 2,
                            .items = {"Sum All", "Sum Positive", "Sum Negative"}}};
  for (auto& b : Ok_Cancel(3)) f.push_back(b);
  wk::Load_Dialog({.id = D, .title = "Adding Layers", .fields = f, .default_button = wk::OK_Button});
  Set_Text(D, 1115, "(f6.4)", 0.0f);
  Set_Text(D, 1173, "(f6.4)", 1.0f);
  wk::Set_Field_Choice(D, 1098, 1);
  float a = 0, b = 1;
  const bool ok = Run_Until_Read(D, [&] { return Read_Field(D, 1115, a) && Read_Field(D, 1173, b); });
  // The choice is fetched while the dialog is still loaded, before its fields go away.
  const int which = wk::Field_Choice(D, 1098);
  wk::Unload_Dialog(D);
  if (!ok) {
    v.Sum_Active = false;
    v.Sum_Range_Count = 1;
    return;
  }
  // A choice of 0, when no button is set, counts as Sum All, so exactly one of the three switches
  // is on for the values 0 to 3.
  v.Sum_All = which <= 1;
  v.Sum_Positive = which == 2;
  v.Sum_Negative = which == 3;
  v.Sum_Active = true;
  std::string message;
  if (!Normalise_Sum_Range(a, b, message)) {
    ORBX_Messages::Show_Error_Box(message);
    return;
  }
  Draw_Map();
}

// Defines a section plane through three points given as fractions of the cell. The normal of the
// plane gives the two view angles, and the points, turned into the plane's own axes, give its
// centre and height. Plane_Mode is switched on only after the points have passed both tests.
void Define_Plane() {
  constexpr int D = Dialog::Plane;
  GHarmesk_Session& s = Session();
  Map_View& v = s.View;
  // Happens before the dialog, so Cancel and the two refusals below also leave the angles at zero.
  v.View_Angle_Y = v.View_Angle_Z = 0;
  std::vector<wk::Field> f{Label(1, 0, 0, "P1:"), {.id = 1095, .kind = K::Text, .row = 0, .column = 1},
                           Label(2, 1, 0, "P2:"), {.id = 1096, .kind = K::Text, .row = 1, .column = 1},
                           Label(3, 2, 0, "P3:"), {.id = 1097, .kind = K::Text, .row = 2, .column = 1},
                           Label(4, 3, 0, "Visualization radius:"), Real(1059, 3, 1, 0, 1e6, 2)};
  for (auto& b : Ok_Cancel(4)) f.push_back(b);
  wk::Load_Dialog({.id = D, .title = "Plane defined by 3 points", .fields = f, .default_button = wk::OK_Button});
  for (int i = 0; i < 3; ++i) wk::Set_Field_Text(D, 1095 + i, v.Plane_Point_Text[static_cast<std::size_t>(i)]);
  Set_Text(D, 1059, "(f8.2)", 5.0f);
  std::array<Vec3, 3> P{};
  float radius = 5.0f;
  const bool ok = Run_Until_Read(D, [&] {
    for (int i = 0; i < 3; ++i) {
      std::array<float, 25> r{};
      std::array<int, 25> iv{};
      int n = 0;
      ORBX_Text::GETNUM(ORBX_Kit::Trim(wk::Field_Text(D, 1095 + i).substr(0, 80)), r, iv, n);
      // Only a text with exactly three numbers sets its point; P starts out as zeros. The radius
      // alone decides whether the dialog is shown again.
      if (n == 3) P[static_cast<std::size_t>(i)] = {r[0], r[1], r[2]};
    }
    return Read_Field(D, 1059, radius);
  });
  wk::Unload_Dialog(D);
  if (!ok) return;
  std::array<Vec3, 3> X;
  // The cross product needs orthogonal axes, which the cell's own axes need not be.
  for (int i = 0; i < 3; ++i) X[static_cast<std::size_t>(i)] = Frac_To_Cartesian(s.Input.Cell, P[static_cast<std::size_t>(i)]);
  const Vec3 e1{X[1][0] - X[0][0], X[1][1] - X[0][1], X[1][2] - X[0][2]};
  const Vec3 e2{X[2][0] - X[0][0], X[2][1] - X[0][1], X[2][2] - X[0][2]};
  // The normal is the cross product of two edges from the first point; its length is twice the
  // area of the triangle.
  const Vec3 n{e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
  v.Plane_Normal = n;
  const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  // A normal along z means the plane is parallel to the xy plane, so no tilted section is needed.
  // A zero normal does not pass this test, because its z part is below Tol, and goes on to the
  // next.
  if (std::fabs(n[0]) <= Tol && std::fabs(n[1]) <= Tol && std::fabs(n[2]) >= Tol) {
    ORBX_Messages::Show_Info_Box("For these points you don't need define a plane");
    return;
  }
  // Points on one line or at the same place give no normal. The return also keeps the division by
  // len below away from zero.
  if (len <= Tol) {
    ORBX_Messages::Show_Info_Box("The points aren't defining a plane");
    return;
  }
  // Brings an angle from -180 to 180 degrees into 0 to 360: -90 becomes 270.
  auto wrap360 = [](float a) { return std::fmod(a + 360.0f, 360.0f); };
  // The angle around z and the angle from z, in degrees. A normal along x gives 0 and 90.
  v.View_Angle_Z = wrap360(std::atan2(n[1], n[0]) * 57.29577951f);
  v.View_Angle_Y = wrap360(std::acos(n[2] / len) * 57.29577951f);
  std::array<Vec3, 3> Q;
  // Cartesian_To_Plane takes the angles from the view, so they have to be stored before this.
  for (int i = 0; i < 3; ++i) Q[static_cast<std::size_t>(i)] = Cartesian_To_Plane(v, X[static_cast<std::size_t>(i)]);
  const float umin = std::min({Q[0][0], Q[1][0], Q[2][0]}), umax = std::max({Q[0][0], Q[1][0], Q[2][0]});
  const float vmin = std::min({Q[0][1], Q[1][1], Q[2][1]}), vmax = std::max({Q[0][1], Q[1][1], Q[2][1]});
  // The window is a square of side twice the radius round the middle of the points' extent, so
  // points far apart may lie outside it.
  const float uc = 0.5f * (umin + umax), vc = 0.5f * (vmin + vmax);
  v.Plane_Umin = uc - radius;
  v.Plane_Umax = uc + radius;
  v.Plane_Vmin = vc - radius;
  v.Plane_Vmax = vc + radius;
  // The third plane axis runs along the normal, so all three points share this coordinate up to
  // rounding and any of them would do.
  v.Plane_Shift = Q[2][2];
  v.Plane_Mode = true;
  // Each number keeps the leading blanks of its F12.4 field; only the
  // line as a whole starts at its first character.
  for (int i = 0; i < 3; ++i) {
    std::string t;
    for (int k = 0; k < 3; ++k)
      t += (k ? "   " : "") + std::string(ORBX_Kit::Trim_Right(Format_IO::Write("(f12.4)", P[static_cast<std::size_t>(i)][k])));
    v.Plane_Point_Text[static_cast<std::size_t>(i)] = std::string(ORBX_Kit::Trim_Left(t)).substr(0, 40);
  }
  Draw_Map();
}

namespace {

// The level colour set: the two fixed sets or the user's, whose 20 boxes
// (two rows of ten, levels 1 to 10 above 11 to 20) each open the colour
// chooser for their level while "Use Set User" is chosen.
void Choose_Level_Colours(GHarmesk_Session& s) {
  using K = wk::Field_Kind;
  Map_View& v = s.View;
  // First_Box + k is the button of level k + 1; the handler turns a button number back into a
  // level by subtracting First_Box.
  constexpr int C = 112, First_Box = 1222, User_Set = 3;
  std::vector<wk::Field> cf{{.id = 1198, .kind = K::Radio_Group, .row = 0, .column = 0, .column_span = 10,
                             .items = {"Use Set #1", "Use Set #2", "Use Set User"}}};
  // Index 13, which is level 14, goes to row 2 and column 3.
  for (int k = 0; k < Max_Levels; ++k)
    cf.push_back({.id = First_Box + k, .kind = K::Push_Button, .row = 1 + k / 10, .column = k % 10});
  for (auto& b : Ok_Cancel(3)) cf.push_back(b);
  wk::Load_Dialog({.id = C, .title = "Levels Colours", .fields = cf, .default_button = wk::OK_Button});
  wk::Set_Field_Choice(C, 1198, v.Colour_Set);
  // Edits go to a copy, which starts from the user's colours if some were stored and otherwise
  // from the colours in use.
  std::array<RGB, Max_Levels> working = v.User_Colours_Set ? v.User_Colours : Level_Colours(v);
  auto paint = [&](int k) {
    const RGB& c = working[static_cast<std::size_t>(k)];
    wk::Set_Field_Colour(C, First_Box + k, {c[0], c[1], c[2]});
  };
  for (int k = 0; k < Max_Levels; ++k) paint(k);
  bool edited = false;
  // The handler returns true to end the dialog; after a press on a colour box it returns false and
  // the dialog stays.
  const int button = wk::Run_Dialog(C, [&](const wk::Message& m) {
    if (m.kind != wk::Message_Kind::Push_Button) return false;
    if (m.value == wk::OK_Button || m.value == wk::Cancel_Button) return true;
    const int k = m.value - First_Box;
    // Presses on other buttons, or while a fixed set is chosen, are ignored.
    if (k < 0 || k >= Max_Levels || wk::Field_Choice(C, 1198) != User_Set) return false;
    RGB& c = working[static_cast<std::size_t>(k)];
    const auto chosen = wk::Choose_Colour({c[0], c[1], c[2]}, "Colour of level " + std::to_string(k + 1));
    if (!chosen) return false;
    c = {chosen->red, chosen->green, chosen->blue};
    paint(k);
    edited = true;
    return false;
  });
  if (button == wk::OK_Button) {
    const int set = wk::Field_Choice(C, 1198);
    // The copy is stored when the user's set is newly chosen, a box was changed or no user colours
    // existed yet. Edits are dropped if a fixed set is chosen at OK.
    if (set == User_Set && (set != v.Colour_Set || edited || !v.User_Colours_Set)) {
      v.User_Colours = working;
      v.User_Colours_Set = true;
      s.State.Settings_Changed = true;
    }
    if (set != v.Colour_Set) s.State.Settings_Changed = true;
    v.Colour_Set = set;
    // The palette has to follow the new set before the next drawing.
    Apply_Palette();
  }
  wk::Unload_Dialog(C);
}

}  // namespace

// Sets the contour levels: their number, the lowest and highest value in density or sigma units,
// and through two further dialogs their colours and line styles. For the iso-surface it asks for a
// single sigma level instead.
void Define_Levels() {
  GHarmesk_Session& s = Session();
  Map_View& v = s.View;
  if (v.Draw_Mode == 4) {
    constexpr int D = Dialog::Iso_Level;
    std::vector<wk::Field> f{Label(1, 0, 0, "Sigma Level:"), Real(1256, 0, 1, -1e3, 1e3, 1)};
    for (auto& b : Ok_Cancel(1)) f.push_back(b);
    wk::Load_Dialog({.id = D, .title = "IsoSurface Level", .fields = f, .default_button = wk::OK_Button});
    Set_Text(D, 1256, "(f4.1)", v.Iso_Sigma_Level);
    float level = v.Iso_Sigma_Level;
    const bool ok = Run_Until_Read(D, [&] { return Read_Field(D, 1256, level); });
    wk::Unload_Dialog(D);
    // Without a real change of level the surface is not built again.
    if (!ok || std::fabs(level - v.Iso_Sigma_Level) < Tol) return;
    v.Iso_Sigma_Level = level;
    // A cluster is taken back to its unturned state first, because the rebuilt surface is unturned
    // too; Rotate_View_Points then works on both from the same start.
    if (v.Iso_Frame_Fixed) Reset_Cluster_View(s);
    Rebuild_Iso_Mesh(s);
    Rotate_View_Points(s);
    Draw_Isosurface();
    return;
  }
  constexpr int D = Dialog::Levels;
  // A flat map has sigma 0; using 1 keeps the divisions in fill finite.
  const float sigma = s.Map.Rho_Sigma != 0 ? s.Map.Rho_Sigma : 1.0f;
  // Until the user has set limits, they follow the map's extremes. The sigma pair is also kept in
  // density units and divided by sigma only for display.
  if (!v.User_Limits) {
    v.User_Low = s.Map.Rho_Min;
    v.User_High = s.Map.Rho_Max;
    v.User_Low_Sigma = v.User_Low;
    v.User_High_Sigma = v.User_High;
  }
  std::vector<wk::Field> f{Label(1, 0, 0, "N\u00ba Levels"),
                           {.id = 1088, .kind = K::Integer, .row = 0, .column = 1, .minimum = 1, .maximum = 20, .step = 1},
                           {.id = 1179, .kind = K::Radio_Group, .row = 1, .column = 0, .column_span = 2,
                            .items = {"Density Values", "Sigma Values"}},
                           Label(2, 2, 0, "Minimum:"), Real(1089, 2, 1, -1e30, 1e30, 6),
                           Label(3, 3, 0, "Maximum:"), Real(1090, 3, 1, -1e30, 1e30, 6),
                           Label(4, 4, 0, "Increment:"), Real(1183, 4, 1, -1e30, 1e30, 6),
                           {.id = 1243, .kind = K::Push_Button, .text = "Colours", .row = 5, .column = 0},
                           {.id = 1244, .kind = K::Push_Button, .text = "Style", .row = 5, .column = 1}};
  for (auto& b : Ok_Cancel(6)) f.push_back(b);
  wk::Load_Dialog({.id = D, .title = "Level Density", .fields = f, .default_button = wk::OK_Button});
  // Fills the fields in the chosen unit from the stored values. With sigma 0.5, a stored 1.5 is
  // shown as 3. The increment is for display only and is not read back: 0 to 10 in 20 levels shows
  // 0.5.
  auto fill = [&](bool in_sigma) {
    wk::Set_Field_Integer(D, 1088, v.N_Levels);
    const float lo = in_sigma ? v.User_Low_Sigma / sigma : v.User_Low;
    const float hi = in_sigma ? v.User_High_Sigma / sigma : v.User_High;
    Set_Text(D, 1089, "(f14.6)", lo);
    Set_Text(D, 1090, "(f14.6)", hi);
    Set_Text(D, 1183, "(f12.6)", std::fabs(hi - lo) / static_cast<float>(std::max(v.N_Levels, 1)));
  };
  wk::Set_Field_Choice(D, 1179, v.Levels_In_Sigma ? 2 : 1);
  fill(v.Levels_In_Sigma);
  // Line styles can be edited in draw mode 1 only.
  wk::Enable_Field(D, 1244, v.Draw_Mode == 1);
  const int button = wk::Run_Dialog(D, [&](const wk::Message& m) {
    if (m.kind == wk::Message_Kind::Field_Changed && m.value == 1179) {
      // A change of unit refills the fields from the stored limits, so numbers typed since the
      // dialog opened are replaced.
      fill(wk::Field_Choice(D, 1179) == 2);
      return false;
    }
    if (m.kind != wk::Message_Kind::Push_Button) return false;
    if (m.value == 1243) {
      // The colours are stored when their own dialog closes with OK; a later Cancel of the levels
      // does not undo them.
      Choose_Level_Colours(s);
      return false;
    }
    if (m.value == 1244) {
      constexpr int T = 117;
      std::vector<wk::Field> tf{Label(1, 0, 0, "Level"),
                                {.id = 1246, .kind = K::Integer, .row = 0, .column = 1, .minimum = 1, .maximum = 20, .step = 1},
                                Label(2, 1, 0, "Width"),
                                {.id = 1245, .kind = K::Integer, .row = 1, .column = 1, .minimum = 1, .maximum = 5, .step = 1},
                                {.id = 1247, .kind = K::Radio_Group, .row = 2, .column = 0, .column_span = 2,
                                 .items = {"Solid", "Dots", "Dashes", "Dot/Dash"}}};
      constexpr int Finish = 1254;
      for (auto& b : Ok_Cancel(3)) tf.push_back(b);
      tf.push_back({.id = Finish, .kind = K::Push_Button, .text = "Finish", .row = 3, .column = 2});
      wk::Load_Dialog({.id = T, .title = "Levels Type", .fields = tf, .default_button = wk::OK_Button});
      wk::Set_Field_Integer(T, 1246, 1);
      wk::Set_Field_Integer(T, 1245, 1);
      wk::Set_Field_Choice(T, 1247, 1);
      // OK takes the level on screen and leaves the dialog up for the next
      // one; Finish takes it and closes; Cancel closes without it.
      std::array<Level_Style_Entry, Max_Levels> taken{};
      // Zero marks a level that was not taken; the widths on offer start at 1 and so do the
      // choices.
      for (auto& e : taken) e.Line_Width = e.Line_Type = 0;
      wk::Run_Dialog(T, [&](const wk::Message& m) {
        if (m.kind != wk::Message_Kind::Push_Button) return false;
        if (m.value == wk::Cancel_Button) return true;
        if (m.value != wk::OK_Button && m.value != Finish) return false;
        const int L = static_cast<int>(wk::Field_Integer(T, 1246));
        if (L >= 1 && L <= Max_Levels) {
          auto& e = taken[static_cast<std::size_t>(L - 1)];
          e.Line_Width = static_cast<int>(wk::Field_Integer(T, 1245));
          e.Line_Type = wk::Field_Choice(T, 1247);
        }
        return m.value == Finish;
      });
      wk::Unload_Dialog(T);
      // Runs however the dialog ended, so levels already taken with OK are kept after Cancel.
      // Settings_Changed is raised only for a value that really differs.
      for (int i = 0; i < Max_Levels; ++i) {
        const auto& t = taken[static_cast<std::size_t>(i)];
        auto& e = v.Level_Style[static_cast<std::size_t>(i)];
        if (t.Line_Width > 0 && t.Line_Width != e.Line_Width) {
          e.Line_Width = t.Line_Width;
          s.State.Settings_Changed = true;
        }
        if (t.Line_Type > 0 && t.Line_Type != e.Line_Type) {
          e.Line_Type = t.Line_Type;
          s.State.Settings_Changed = true;
        }
      }
      return false;
    }
    if (m.value == wk::OK_Button) {
      float count = 0, lo = 0, hi = 0;
      // All three numbers are read into locals first, so a bad entry changes nothing and the
      // dialog stays up.
      if (!Read_Field(D, 1088, count) || !Read_Field(D, 1089, lo) || !Read_Field(D, 1090, hi)) return false;
      v.N_Levels = std::clamp(static_cast<int>(std::lround(count)), 1, Max_Levels);
      if (wk::Field_Choice(D, 1179) == 2) {
        // Multiplied by sigma for storage, the reverse of the division in fill.
        v.User_Low_Sigma = lo * sigma;
        v.User_High_Sigma = hi * sigma;
        v.Levels_In_Sigma = true;
      } else {
        v.User_Low = lo;
        v.User_High = hi;
        v.Levels_In_Sigma = false;
      }
      // From now on the limits no longer follow the map's extremes when the dialog opens.
      v.User_Limits = true;
      return true;
    }
    return m.value == wk::Cancel_Button;
  });
  (void)button;
  wk::Unload_Dialog(D);
  // Drawn after Cancel too, since colours or styles may have changed in the inner dialogs.
  Draw_Map();
}

// Puts the view back to its starting state. In iso-surface mode the box, the cluster and the axes
// are reset and the function returns early, so the map limits and viewing angles stay; otherwise
// the map is brought back to the whole cell.
void Reset_Graphics_Parameters() {
  GHarmesk_Session& s = Session();
  Map_View& v = s.View;
  v.Sum_Active = v.Show_Atoms = v.Show_Legends = v.Plane_Mode = false;
  v.Sum_Range_Count = 1;
  v.Layer = {1, 1, 1};
  v.Sum_All = true;
  v.Sum_Positive = v.Sum_Negative = false;
  v.User_Limits = false;
  if (v.Draw_Mode == 4) {
    v.Iso_Box_Active = false;
    if (v.Iso_Frame_Fixed) Reset_Cluster_View(s);
    // The surface comes back unturned, and so do its axes.
    s.Iso.Iso_Axes = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    Rebuild_Iso_Mesh(s, !v.Iso_Frame_Fixed);
    Enter_Isosurface_Mode_State();
    Draw_Isosurface();
    return;
  }
  // The pointer survives the reset only in draw modes up to 2.
  v.Pointer_On = v.Pointer_On && v.Draw_Mode <= 2;
  v.View_Azimuth = -90.0f;
  v.View_Elevation = 22.5f;
  // The closed grid is sampled again only if some limit differs from 0 or 1 by more than Tol.
  bool whole = true;
  for (int a = 0; a < 3; ++a)
    if (std::fabs(s.Map.Map_Lim[2 * a]) > Tol || std::fabs(s.Map.Map_Lim[2 * a + 1] - 1) > Tol) whole = false;
  if (!whole) {
    s.Map.Map_Lim = {0, 1, 0, 1, 0, 1};
    const std::array<int, 3> n{s.Map.Rho.nx, s.Map.Rho.ny, s.Map.Rho.nz};
    for (int a = 0; a < 3; ++a) {
      const float step = 1.0f / static_cast<float>(std::max(n[a], 1));
      s.Map.Map_Step[a] = step <= Tol ? 1.0f : step;
    }
    Build_Closed_Grid(s.Map, s.Input.Cell);
  }
  Enter_Isosurface_Mode_State();
  Draw_Map();
}

// Switches to the iso-surface, with the atom cluster if a file for it exists. Calling it again
// while in that mode does nothing.
void Enter_Isosurface_Mode() {
  GHarmesk_Session& s = Session();
  Map_View& v = s.View;
  if (v.Draw_Mode == 4) return;
  v.Draw_Mode = 4;
  wk::Set_Status_Text(1, " ");
  const std::string cluster = Trimmed(s.Input.Code) + ".enl";
  std::vector<std::string> lines;
  // The cluster file is optional: with no code, or if the file cannot be read, the surface is
  // shown alone without a message.
  if (!Trimmed(s.Input.Code).empty() && Read_Text_Lines(cluster, lines)) {
    std::vector<std::string> warnings;
    Read_Cluster_Lines(lines, cluster, s, warnings);
    if (!warnings.empty()) {
      std::string text;
      // All warnings are gathered into one box, so the user does not have to close one for each
      // bad line.
      for (const std::string& w : warnings) text += w + "\r";
      ORBX_Messages::Show_Warning_Box(text);
    }
  }
  // Comes after the cluster is read, because reading it can set Iso_Frame_Fixed and so change how
  // the view is framed.
  Rebuild_Iso_Mesh(s);
  s.Iso.Iso_Axes = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  Enter_Isosurface_Mode_State();
  Draw_Isosurface();
}

// ---- print and export ------------------------------------------------------------

namespace {

// The hard-copy picture: on a dark window background (packed value up to
// that of 60, 61, 61) it is drawn dark on white.
template <class Body>
void With_Hardcopy_Colours(Body body) {
  const Map_View& v = Session().View;
  // Entries 0 and 120 are the background and foreground; they are saved here so that the window's
  // colours can be put back.
  const wk::Colour back = wk::Palette_Colour(0), fore = wk::Palette_Colour(120);
  const bool dark = v.Background_Colour >= 0 && v.Background_Colour <= 4013372;
  if (dark) {
    wk::Set_Palette_Colour(0, wk::White);
    wk::Set_Palette_Colour(120, wk::Black);
  }
  body();
  // Written back in either case; on a light background this changes nothing. A body that returns
  // early still reaches this point.
  wk::Set_Palette_Colour(0, back);
  wk::Set_Palette_Colour(120, fore);
}

// A W x H window scaled to fit A x B with its proportions, rounded to the
// nearest pixel.
std::pair<int, int> Fitted_Size(int A, int B, int W, int H) {
  // The smaller of the two ratios keeps the picture inside on both sides: 800 x 600 into 1000 x
  // 1000 gives 1.25 and so 1000 x 750. W and H must not be zero, which the callers ensure with a
  // minimum of 64.
  const double s = std::min(static_cast<double>(A) / W, static_cast<double>(B) / H);
  return {static_cast<int>(std::lround(s * W)), static_cast<int>(std::lround(s * H))};
}

}  // namespace

// Draws the view into a file of the given format, WMF or otherwise PostScript, under a name the
// user picks. Cancel in the file selection ends it with nothing changed.
void Export_View(wk::Export_Format format) {
  const GHarmesk_Session& s = Session();
  const std::string ext = format == wk::Export_Format::Wmf ? "wmf" : "ps";
  const std::string code = Trimmed(s.Input.Code);
  const std::string proposed = (code.empty() ? std::string("gharmesk") : code) + "." + ext;
  const auto chosen = wk::Select_File(wk::File_Mode::Save, "Fourier Graphic File|*." + ext + "|", "Graphics File", proposed);
  if (!chosen) return;
  // The extension always follows the format, whatever the user typed.
  const std::string name = With_Extension(*chosen, ext);
  const int W = std::max(wk::Drawing_Width(0), 64), H = std::max(wk::Drawing_Height(0), 64);
  // The size kept from the hard copy before (the window's own for the
  // first), the window's proportions fitted into it.
  auto [A, B] = wk::Current_Hardcopy_Size();
  // No size is kept yet, so the window's own is used and the fit below leaves it as it is.
  if (A < 1 || B < 1) std::tie(A, B) = std::pair(W, H);
  const auto [w, h] = Fitted_Size(A, B, W, H);
  With_Hardcopy_Colours([&] {
    if (!wk::Begin_Hardcopy(name, format, w, h)) {
      ORBX_Messages::Show_Error_Box("The file " + name + " cannot be written");
      // Leaves only the body, so the palette is restored and the window's drawing selected again
      // after a failure too.
      return;
    }
    Redraw_Figures(w, h);
    if (!wk::End_Hardcopy()) ORBX_Messages::Show_Error_Box("The file " + name + " cannot be written");
  });
  wk::Select_Drawing(0);
}

// Prints the view with the same colours and proportions as the file export, then draws the window
// again.
void Print_View() {
  const int W = std::max(wk::Drawing_Width(0), 64), H = std::max(wk::Drawing_Height(0), 64);
  // A square of the page's shorter side takes the picture in either
  // orientation of the page.
  const int page = wk::Printable_Page_Side();
  // If the page reports no usable side, 1000 is taken.
  const int side = page > 0 ? page : 1000;
  const auto [w, h] = Fitted_Size(side, side, W, H);
  With_Hardcopy_Colours([&] {
    // When no print job starts, nothing is drawn for it and no message is shown; the steps after
    // the body still run.
    if (!wk::Begin_Printed_Hardcopy("GHarmesk map", w, h)) return;
    Redraw_Figures(w, h);
    wk::End_Hardcopy();
  });
  wk::Select_Drawing(0);
  Redraw();
}

// Writes the current section as text to a file the user picks. The name is kept in the session
// before writing, so it stays there even when the file cannot be written.
void Export_Section_Text() {
  GHarmesk_Session& s = Session();
  const std::string code = Trimmed(s.Input.Code);
  const auto chosen = wk::Select_File(wk::File_Mode::Save, "Fourier Graphic File|*.asc|", "Graphics File",
                                      (code.empty() ? std::string("gharmesk") : code) + ".asc");
  if (!chosen) return;
  s.State.Ascii_Map_File = With_Extension(*chosen, "asc");
  if (!Write_Map_Section_Ascii(s.State.Ascii_Map_File, s))
    ORBX_Messages::Show_Error_Box("Opening the Ascii File " + s.State.Ascii_Map_File);
}

}  // namespace GHarmesk
