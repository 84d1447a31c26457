// Sections of the loaded map and the view geometry.
#include "fourier/gharmesk/sections.h"

#include <algorithm>
#include <cmath>

namespace GHarmesk {

namespace {

// Samples a periodic three-dimensional grid of values into a flat grid for plotting, and converts
// points between fractional, Cartesian and tilted-plane coordinates. Build_Section_Frame writes
// limits, steps and outline into the session's view; Fill_Section and Section_Density_At later
// read them there, so the frame has to be current before either runs. Three sampling routes exist:
// direct copying of layers, bilinear resampling of an oblique layer, and trilinear sampling of a
// free plane. The sampling routes add to a grid that starts at zero, so several layers simply sum.
constexpr float Tol = 1.0e-4f;
constexpr float Deg = 0.017453292519943295f;

Vec3 Snap(Vec3 v) {
  for (float& x : v)
    if (std::fabs(x) <= Tol) x = 0.0f;
  return v;
}
Vec3 Times(const ORBX_Cell::Mat3& m, const Vec3& x) {
  Vec3 r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * x[0] + m[i][1] * x[1] + m[i][2] * x[2];
  return r;
}

// Cell k (from 1) and fraction of a coordinate in [0, 1) on a periodic
// axis of n points; the upper neighbour of the last cell is point 1.
struct Cell_Of {
  int k = 1, k1 = 1;
  float f = 0.0f;
};
Cell_Of Periodic_Cell(float x, int n) {
  Cell_Of c;
  const float fn = static_cast<float>(n);
  if (std::fabs(x) <= Tol) {
    c.k = 1;
  } else {
    c.k = static_cast<int>(std::ceil(x * fn));
    if (c.k < 1) c.k = 1;
    if (c.k > n) c.k = n;
  }
  // Closes the period: with n = 8, x = 0.9375 lies in cell 8 and blends points 8 and 1.
  c.k1 = c.k == n ? 1 : c.k + 1;
  c.f = (x - static_cast<float>(c.k - 1) / fn) * fn;
  if (std::fabs(c.f) <= Tol) c.f = 0.0f;
  return c;
}

// The flags combine as alternatives, and zero counts as positive. With none of them set nothing
// passes and the section stays at zero.
bool Passes(const Map_View& v, float value) {
  return v.Sum_All || (v.Sum_Positive && value >= 0.0f) || (v.Sum_Negative && value < 0.0f);
}

}  // namespace

// Adding 10 leaves the fraction unchanged: -0.25 becomes 9.75 - 9 = 0.75, and 1.25 becomes 0.25.
float Wrap_Unit(float x) { return x + 10.0f - std::floor(x + 10.0f); }

Vec3 Frac_To_Cartesian(const ORBX_Cell::Cell_Type& cell, const Vec3& x) {
  return Snap(Times(cell.Cr_Orth_cel, x));
}
Vec3 Cartesian_To_Frac(const ORBX_Cell::Cell_Type& cell, const Vec3& X) {
  return Snap(Times(cell.Orth_Cr_cel, X));
}
Axis_Rotation Make_Axis_Rotation(int axis, float a) {
  return {axis, std::cos(a * Deg), std::sin(a * Deg)};
}
// Any axis other than 0 or 1 is treated as z. The signs turn the coordinate axes by the positive
// angle, so the point appears to move the other way: 90 degrees about z takes (1, 0, 0) to (0, -1,
// 0).
Vec3 Axis_Rotation::operator()(const Vec3& v) const {
  if (axis == 0) return Snap({v[0], c * v[1] + s * v[2], -s * v[1] + c * v[2]});
  if (axis == 1) return Snap({c * v[0] - s * v[2], v[1], s * v[0] + c * v[2]});
  return Snap({c * v[0] + s * v[1], -s * v[0] + c * v[1], v[2]});
}
Vec3 Map_Rotation_X(const Vec3& v, float a) { return Make_Axis_Rotation(0, a)(v); }
Vec3 Map_Rotation_Y(const Vec3& v, float a) { return Make_Axis_Rotation(1, a)(v); }
Vec3 Map_Rotation_Z(const Vec3& v, float a) { return Make_Axis_Rotation(2, a)(v); }
// Turns about y first, then about z, so the plane normal (0, 0, 1) ends at polar angle
// View_Angle_Y and azimuth View_Angle_Z. With 90 and 0 degrees the normal becomes (1, 0, 0).
Vec3 Plane_To_Cartesian(const Map_View& view, const Vec3& p) {
  const float cb = std::cos(view.View_Angle_Y * Deg), sb = std::sin(view.View_Angle_Y * Deg);
  const float cf = std::cos(view.View_Angle_Z * Deg), sf = std::sin(view.View_Angle_Z * Deg);
  const Vec3 t{cb * p[0] + sb * p[2], p[1], -sb * p[0] + cb * p[2]};
  return Snap({cf * t[0] - sf * t[1], sf * t[0] + cf * t[1], t[2]});
}
// Inverse of Plane_To_Cartesian: it undoes the z turn before the y turn, and swapping the two
// would break the round trip.
Vec3 Cartesian_To_Plane(const Map_View& view, const Vec3& X) {
  const float cb = std::cos(view.View_Angle_Y * Deg), sb = std::sin(view.View_Angle_Y * Deg);
  const float cf = std::cos(view.View_Angle_Z * Deg), sf = std::sin(view.View_Angle_Z * Deg);
  const Vec3 t{cf * X[0] + sf * X[1], -sf * X[0] + cf * X[1], X[2]};
  return Snap({cb * t[0] - sb * t[2], t[1], sb * t[0] + cb * t[2]});
}

// The three orders are cyclic, which keeps u, v, w right-handed when a, b, c are. Values other
// than 2 and 3 give the order of kind 1.
std::array<int, 3> Section_Axes(int kind) {
  if (kind == 2) return {1, 2, 0};
  if (kind == 3) return {2, 0, 1};
  return {0, 1, 2};
}

void Build_Section_Frame(GHarmesk_Session& s) {
  Map_View& v = s.View;
  const Loaded_Map& m = s.Map;
  const std::array<int, 3> n{m.Rho.nx, m.Rho.ny, m.Rho.nz};
  if (v.Plane_Mode) {
    v.Outline = {{{v.Plane_Umin, v.Plane_Vmin}, {v.Plane_Umin, v.Plane_Vmax},
                  {v.Plane_Umax, v.Plane_Vmax}, {v.Plane_Umax, v.Plane_Vmin}}};
    v.Outline_Kind = 2;
    return;
  }
  const auto ax = Section_Axes(v.Section_Kind);
  // n intervals span the limits, so n + 1 points include both ends: limits 0 to 1 with n = 50 give
  // a step of 0.02. An empty axis gets step 0, which later code takes as having no usable grid.
  auto frame = [&](int axis, float& first, float& last, float& step) {
    first = m.Map_Lim[2 * axis];
    last = m.Map_Lim[2 * axis + 1];
    step = n[axis] > 0 ? std::fabs(last - first) / static_cast<float>(n[axis]) : 0.0f;
  };
  frame(ax[0], v.Sec_U0, v.Sec_U1, v.Sec_Du);
  frame(ax[1], v.Sec_V0, v.Sec_V1, v.Sec_Dv);
  frame(ax[2], v.Sec_W0, v.Sec_W1, v.Sec_Dw);
  if (!m.Oblique[static_cast<std::size_t>(v.Section_Kind - 1)]) return;
  const int L = v.Layer[ax[2]];
  const float w = v.Sec_W0 + static_cast<float>(L - 1) * v.Sec_Dw;
  // The corners run round the perimeter, so 0-3 is an edge along u and 0-1 an edge along v. The
  // Outline_Kind test below depends on this order.
  const std::array<std::array<float, 2>, 4> corners{
      {{v.Sec_U0, v.Sec_V0}, {v.Sec_U0, v.Sec_V1}, {v.Sec_U1, v.Sec_V1}, {v.Sec_U1, v.Sec_V0}}};
  v.Plot_Xmin = v.Plot_Ymin = 1.0e30f;
  v.Plot_Xmax = v.Plot_Ymax = -1.0e30f;
  for (int c = 0; c < 4; ++c) {
    Vec3 f{};
    f[ax[0]] = corners[c][0];
    f[ax[1]] = corners[c][1];
    f[ax[2]] = w;
    const Vec3 X = Frac_To_Cartesian(s.Input.Cell, f);
    v.Outline[c] = {X[ax[0]], X[ax[1]]};
    v.Plot_Xmin = std::min(v.Plot_Xmin, X[ax[0]]);
    v.Plot_Xmax = std::max(v.Plot_Xmax, X[ax[0]]);
    v.Plot_Ymin = std::min(v.Plot_Ymin, X[ax[1]]);
    v.Plot_Ymax = std::max(v.Plot_Ymax, X[ax[1]]);
  }
  // 2n intervals across the bounding box match the 2n + 1 points per axis that Fill_Section
  // allocates; change both together.
  v.Plot_Xstep = (v.Plot_Xmax - v.Plot_Xmin) / static_cast<float>(2 * n[ax[0]]);
  v.Plot_Ystep = (v.Plot_Ymax - v.Plot_Ymin) / static_cast<float>(2 * n[ax[1]]);
  // 2 means the u edges are horizontal in the plot, 1 that the v edges are vertical, 0 neither. If
  // both hold, 2 wins.
  if (std::fabs(v.Outline[0][1] - v.Outline[3][1]) <= Tol) v.Outline_Kind = 2;
  else if (std::fabs(v.Outline[0][0] - v.Outline[1][0]) <= Tol) v.Outline_Kind = 1;
  else v.Outline_Kind = 0;
}

// With Sec_W0 = 0 and Sec_Dw = 0.1, the range 0.25 to 0.5 gives layers 4 to 6, at 0.3, 0.4 and
// 0.5. Tol keeps a layer that sits on a limit despite rounding. A range falling between two layers
// gives first > last, and the caller's loop then adds nothing.
std::array<int, 2> Sum_Range_Layers(const Map_View& v, float low, float high, int n_w) {
  if (v.Sec_Dw <= 0.0f) return {1, 1};
  int first = static_cast<int>(std::ceil((low - v.Sec_W0) / v.Sec_Dw - Tol)) + 1;
  int last = static_cast<int>(std::floor((high - v.Sec_W0) / v.Sec_Dw + Tol)) + 1;
  first = std::max(std::min(first, n_w), 1);
  last = std::max(std::min(last, n_w), 1);
  return {first, last};
}

namespace {

// Adds plane m (along w) of an oblique grid plane to the section.
void Interpolate_Section(const GHarmesk_Session& s, int m_layer, Section_Grid& sec) {
  const Map_View& v = s.View;
  const auto& R = s.Map.Rho;
  const std::array<int, 3> n{R.nx, R.ny, R.nz};
  const auto ax = Section_Axes(v.Section_Kind);
  // Layer n + 1 reads the same grid plane as layer 1, while the position below keeps the unwrapped
  // layer number.
  const int plane = (m_layer - 1) % n[ax[2]] + 1;
  Vec3 f0{};
  f0[ax[0]] = v.Sec_U0;
  f0[ax[1]] = v.Sec_V0;
  f0[ax[2]] = v.Sec_W0 + static_cast<float>(m_layer - 1) * v.Sec_Dw;
  const float across = Frac_To_Cartesian(s.Input.Cell, f0)[ax[2]];
  for (int j = 1; j <= sec.nv; ++j)
    for (int i = 1; i <= sec.nu; ++i) {
      Vec3 X{};
      X[ax[0]] = v.Plot_Xmin + static_cast<float>(i - 1) * v.Plot_Xstep;
      X[ax[1]] = v.Plot_Ymin + static_cast<float>(j - 1) * v.Plot_Ystep;
      X[ax[2]] = across;
      // Samples in the corners of the bounding box can fall outside the outline; wrapping fills
      // them from the periodic repeat.
      const Vec3 f = Cartesian_To_Frac(s.Input.Cell, X);
      const Cell_Of cu = Periodic_Cell(Wrap_Unit(f[ax[0]]) >= 1.0f ? 0.0f : Wrap_Unit(f[ax[0]]), n[ax[0]]);
      const Cell_Of cv = Periodic_Cell(Wrap_Unit(f[ax[1]]) >= 1.0f ? 0.0f : Wrap_Unit(f[ax[1]]), n[ax[1]]);
      auto at = [&](int a, int b) {
        std::array<int, 3> idx{};
        idx[ax[0]] = a;
        idx[ax[1]] = b;
        idx[ax[2]] = plane;
        return R(idx[0], idx[1], idx[2]);
      };
      const float value = (1 - cu.f) * ((1 - cv.f) * at(cu.k, cv.k) + cv.f * at(cu.k, cv.k1)) +
                          cu.f * ((1 - cv.f) * at(cu.k1, cv.k) + cv.f * at(cu.k1, cv.k1));
      // The sign filter judges the interpolated value, not the four grid points behind it.
      if (Passes(v, value)) sec(i, j) += value;
    }
}

// Adds the user plane (or the slab around it) to the 50 x 50 section.
void Compute_Plane_Section(const GHarmesk_Session& s, Section_Grid& sec) {
  const Map_View& v = s.View;
  const auto& R = s.Map.Rho;
  const std::array<int, 3> n{R.nx, R.ny, R.nz};
  float du = std::fabs(v.Plane_Umax - v.Plane_Umin) / 49.0f;
  float dv = std::fabs(v.Plane_Vmax - v.Plane_Vmin) / 49.0f;
  if (du <= Tol) du = 1.0f;
  if (dv <= Tol) dv = 1.0f;
  // Without summing, s0 equals s1, ds falls back to 1 and the second pass breaks out, leaving a
  // single plane. With shift 0, Sum_From 1 and Sum_To 2, eleven planes run from -1 to 2 in steps
  // of 0.3. Their values are added, not averaged.
  float s0 = v.Plane_Shift, s1 = v.Plane_Shift;
  if (v.Sum_Active) {
    s0 = v.Plane_Shift - std::fabs(v.Sum_From);
    s1 = v.Plane_Shift + std::fabs(v.Sum_To);
  }
  float ds = std::fabs(s1 - s0) / 10.0f;
  if (ds <= Tol) ds = 1.0f;
  for (int t = 1; t <= 11; ++t) {
    const float pn = s0 + static_cast<float>(t - 1) * ds;
    // The small slack keeps the eleventh plane when rounding puts it just above s1.
    if (pn > s1 + Tol * 0.01f) break;
    for (int j = 1; j <= 50; ++j)
      for (int i = 1; i <= 50; ++i) {
        const Vec3 X = Plane_To_Cartesian(
            v, {v.Plane_Umin + static_cast<float>(i - 1) * du, v.Plane_Vmin + static_cast<float>(j - 1) * dv, pn});
        Vec3 f = Cartesian_To_Frac(s.Input.Cell, X);
        std::array<Cell_Of, 3> c;
        for (int a = 0; a < 3; ++a) {
          float x = Wrap_Unit(f[a]);
          if (x >= 1.0f) x = 0.0f;
          c[a] = Periodic_Cell(x, n[a]);
        }
        float value = 0.0f;
        // The bits of corner pick the lower or upper neighbour on a, b and c: 5 (binary 101) is
        // upper, lower, upper. The eight weights sum to 1.
        for (int corner = 0; corner < 8; ++corner) {
          const int b1 = corner >> 2 & 1, b2 = corner >> 1 & 1, b3 = corner & 1;
          const float w = (b1 ? c[0].f : 1 - c[0].f) * (b2 ? c[1].f : 1 - c[1].f) * (b3 ? c[2].f : 1 - c[2].f);
          value += w * R(b1 ? c[0].k1 : c[0].k, b2 ? c[1].k1 : c[1].k, b3 ? c[2].k1 : c[2].k);
        }
        sec(i, j) += value;
      }
  }
}

}  // namespace

Section_Grid Fill_Section(const GHarmesk_Session& s) {
  const Map_View& v = s.View;
  const Loaded_Map& m = s.Map;
  const std::array<int, 3> n{m.Rho.nx, m.Rho.ny, m.Rho.nz};
  const auto ax = Section_Axes(v.Section_Kind);
  const bool oblique = m.Oblique[static_cast<std::size_t>(v.Section_Kind - 1)] != 0;
  Section_Grid sec;
  if (v.Plane_Mode) {
    sec.nu = sec.nv = 50;
  } else if (oblique) {
    sec.nu = 2 * n[ax[0]] + 1;
    sec.nv = 2 * n[ax[1]] + 1;
  } else {
    sec.nu = n[ax[0]] + 1;
    sec.nv = n[ax[1]] + 1;
  }
  sec.values.assign(static_cast<std::size_t>(sec.nu) * sec.nv, 0.0f);
  if (n[0] < 1 || n[1] < 1 || n[2] < 1) return sec;
  if (v.Plane_Mode) {
    Compute_Plane_Section(s, sec);
    return sec;
  }
  // Layers covered by both ranges are added twice.
  const int ranges = v.Sum_Active ? std::clamp(v.Sum_Range_Count, 1, 2) : 1;
  for (int r = 0; r < ranges; ++r) {
    int first = v.Layer[ax[2]], last = first;
    if (v.Sum_Active) {
      const auto fl = Sum_Range_Layers(v, v.Sum_Range_Low[r], v.Sum_Range_High[r], n[ax[2]]);
      first = fl[0];
      last = fl[1];
    }
    for (int L = first; L <= last; ++L) {
      if (oblique) {
        Interpolate_Section(s, L, sec);
        continue;
      }
      for (int j = 1; j <= sec.nv; ++j)
        for (int i = 1; i <= sec.nu; ++i) {
          // Puts i, j and L back into a, b, c order, the inverse of Section_Axes. Since i and j
          // reach n + 1, Rho_Box has to accept that closing index.
          const float value = v.Section_Kind == 1   ? m.Rho_Box(i, j, L)
                              : v.Section_Kind == 2 ? m.Rho_Box(L, i, j)
                                                    : m.Rho_Box(j, L, i);
          if (Passes(v, value)) sec(i, j) += value;
        }
    }
  }
  return sec;
}

Section_Grid Build_Section(GHarmesk_Session& s) {
  Build_Section_Frame(s);
  return Fill_Section(s);
}

// Needs the section built from the view's present state, because origin and steps are taken from
// the view again. For h0 = 0 and dh = 0.1, h = 0.25 gives a = 2.5, hence i = 3 and fa = 0.5.
std::optional<float> Section_Density_At(const GHarmesk_Session& s, const Section_Grid& sec, float h,
                                        float vv) {
  const Map_View& v = s.View;
  float h0 = v.Sec_U0, dh = v.Sec_Du, v0 = v.Sec_V0, dv = v.Sec_Dv;
  if (v.Plane_Mode) {
    h0 = v.Plane_Umin;
    v0 = v.Plane_Vmin;
    dh = std::fabs(v.Plane_Umax - v.Plane_Umin) / 49.0f;
    dv = std::fabs(v.Plane_Vmax - v.Plane_Vmin) / 49.0f;
  } else if (s.Map.Oblique[static_cast<std::size_t>(v.Section_Kind - 1)]) {
    h0 = v.Plot_Xmin;
    v0 = v.Plot_Ymin;
    dh = v.Plot_Xstep;
    dv = v.Plot_Ystep;
  }
  if (dh <= 0.0f || dv <= 0.0f || sec.nu < 2 || sec.nv < 2) return std::nullopt;
  const float a = (h - h0) / dh, b = (vv - v0) / dv;
  if (a < -Tol || b < -Tol || a > static_cast<float>(sec.nu - 1) + Tol ||
      b > static_cast<float>(sec.nv - 1) + Tol)
    return std::nullopt;
  // Stopping at nu - 1 keeps i + 1 inside the grid. On the far edge with nu = 11, a = 10 gives i =
  // 10 and fa = 1, so column 11 takes the full weight.
  const int i = std::clamp(static_cast<int>(std::floor(a + Tol)) + 1, 1, sec.nu - 1);
  const int j = std::clamp(static_cast<int>(std::floor(b + Tol)) + 1, 1, sec.nv - 1);
  const float fa = std::clamp(a - static_cast<float>(i - 1), 0.0f, 1.0f);
  const float fb = std::clamp(b - static_cast<float>(j - 1), 0.0f, 1.0f);
  return (1 - fa) * ((1 - fb) * sec(i, j) + fb * sec(i, j + 1)) +
         fa * ((1 - fb) * sec(i + 1, j) + fb * sec(i + 1, j + 1));
}

}  // namespace GHarmesk
