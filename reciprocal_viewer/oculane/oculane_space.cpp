// Oculane's 3D frame: the reciprocal axes of the cells, and the 3D points of
// diffractometer angle records and of electron-diffraction planes.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <string>

#include "geometry_maps/orbx_geometry.h"
#include "oculane_proc_internal.h"
#include "reciprocal_viewer/oculane/oculane_proc.h"
#include "text_math/format_io.h"
#include "text_math/orbx_numerics.h"
#include "text_math/orbx_vector_algebra.h"

namespace Oculane {

namespace {

using Internal::Length;
using Internal::Product;
using Internal::Times;
using Internal::Times_Transposed;

namespace GM = ORBX_Geometry;

constexpr Mat3 Unit{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// Turns the positions of the filled points by the rotation.
void Rotate_Points(const Mat3& rotation) {
  Viewer_State& s = State();
  for (int i = 0; i < s.N_Points_3D; ++i) {
    auto& p = s.Points_3D[static_cast<std::size_t>(i)];
    const Vec3 x = Times(rotation, {p[0], p[1], p[2]});
    p[0] = x[0], p[1] = x[1], p[2] = x[2];
  }
}

}  // namespace

void RECIP_CELL_3D() {
  Viewer_State& s = State();
  Mat3 first = Unit;
  const int n = std::clamp(s.N_Cells, 0, 3);
  for (int i = 0; i < n; ++i) {
    Mat3 r{};
    GET_RECIP_TO_CART({1, 0, 0}, {0, 1, 0}, s.Cells[static_cast<std::size_t>(i)], r);
    auto& v = s.Cell_Vectors_A[static_cast<std::size_t>(i)];
    v[0] = {0, 0, 0};
    for (std::size_t k = 0; k < 3; ++k) v[k + 1] = {r[0][k], r[1][k], r[2][k]};
    if (i == 0) first = r;
  }
  // Without a cell the reference axes are the Cartesian ones, so that the
  // view's rotation is still followed.
  if (n == 0) s.Cell_Vectors_A[0] = {Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}};
  const float det = ORBX_Vector_Algebra::Determinant_Real3(first);
  s.Rotation_Matrix = std::isfinite(det) && std::fabs(det) > 0.0f
                          ? ORBX_Vector_Algebra::Invert_Matrix3_Plain(first)
                          : Unit;
  s.Cell_Vectors_B = s.Cell_Vectors_A;
}

void Rebuild_Point_Set(int capacity) {
  Viewer_State& s = State();
  const auto n = static_cast<std::size_t>(std::max(capacity, 0));
  s.Points_3D.assign(n, {});
  s.Point_HKL.assign(n, Int3{});
  s.Point_Visible.assign(n, false);
  s.N_Points_3D = 0;
  s.Points_3D_Capacity = static_cast<int>(n);
}

bool Inside_XYZ_Limits(const Vec3& x) {
  const Viewer_State& s = State();
  for (std::size_t c = 0; c < 3; ++c)
    if (x[c] < s.XYZ_Limits[c][0] || x[c] > s.XYZ_Limits[c][1]) return false;
  return true;
}

void REFLEC_ANG_3D(const Mat3* rotation) {
  Viewer_State& s = State();
  // The count is shared with the spot list and may exceed the records.
  const int n = std::min<int>(s.N_Spots, static_cast<int>(s.Angle_Records.size()));
  const Vec3 k_i{0, 1, 0};
  const int code = s.Geometry_Code;
  for (int i = 0; i < n; ++i) {
    auto& rec = s.Angle_Records[static_cast<std::size_t>(i)];
    Vec3 f0{0, 1, 0};
    if (code == 2 || code == 4 || code == 5) {
      const Vec3 p{rec[5], s.Detector_Distance, rec[6]};
      const float norm = Length(p);
      // A spot without a direction (no distance, at the centre) is taken
      // along the detector's normal.
      if (norm > 0.0f && std::isfinite(norm)) f0 = {p[0] / norm, p[1] / norm, p[2] / norm};
    }
    Mat3 det{};
    if (code == 0)
      det = GM::Rotation_About_Z_Opt(2.0f * rec[2], "D");
    else if (code == 1 || code == 2)
      det = GM::Rotation_About_Z_Opt(rec[0], "D");
    // The normal-beam detector is lifted by nu out of the equatorial plane
    // about the beam-perpendicular x axis, then turned by gamma about z.
    else
      det = Product(GM::Rotation_About_Z_Opt(rec[0], "D"), GM::Rotation_About_X_Opt(rec[1], "D"));
    const Vec3 k_f = Times(det, f0);
    const float lambda = s.Wavelength;
    Vec3 u{};
    if (lambda > 0.0f)
      for (std::size_t c = 0; c < 3; ++c) u[c] = (k_f[c] - k_i[c]) / lambda;
    const Mat3 q = code <= 2 ? Product(GM::Rotation_About_Z_Opt(rec[2], "D"),
                                       Product(GM::Rotation_About_Y_Opt(rec[3], "D"),
                                               GM::Rotation_About_Z_Opt(rec[4], "D")))
                             : GM::Rotation_About_Z_Opt(rec[2], "D");
    const Vec3 h = Times_Transposed(q, u);
    rec[7] = h[0], rec[8] = h[1], rec[9] = h[2];
  }
  Rebuild_Point_Set(n);
  for (int i = 0; i < n; ++i) {
    const auto ui = static_cast<std::size_t>(i);
    const auto& rec = s.Angle_Records[ui];
    auto& p = s.Points_3D[ui];
    p[0] = rec[7], p[1] = rec[8], p[2] = rec[9];
    p[3] = 100.0f;
    s.Point_HKL[ui] = {0, 0, 0};
    s.Point_Visible[ui] = Inside_XYZ_Limits({p[0], p[1], p[2]});
    const float len = Length({p[0], p[1], p[2]});
    // The direct beam (2 theta = 0) measures no vector: its d passes every
    // limit without a division by zero.
    p[4] = len > 0.0f ? 1.0f / len : std::numeric_limits<float>::max();
  }
  s.N_Points_3D = n;
  if (rotation) Rotate_Points(*rotation);
}

void GEN_CARTESIAN_ED(std::array<ED_Plane, Max_ED_Planes>& planes, int n_planes, float d_min,
                      const Mat3* rotation) {
  GEN_CARTESIAN_ED(planes, n_planes, d_min, rotation, std::cout);
}

void GEN_CARTESIAN_ED(std::array<ED_Plane, Max_ED_Planes>& planes, int n_planes, float d_min,
                      const Mat3* rotation, std::ostream& out) {
  Viewer_State& s = State();
  const float s_max = d_min > 0.0f ? 1.0f / d_min : 0.0f;
  for (auto& p : planes) p.Spot_1 = p.Spot_2 = 0;
  n_planes = std::clamp(n_planes, 0, Max_ED_Planes);
  // A plane without positive basis lengths (a centring letter not known)
  // has no lattice and takes no part.
  auto in_use = [&](const ED_Plane& p) {
    return p.Plane_Active && p.U1_Length > 0.0f && p.U2_Length > 0.0f && s_max > 0.0f;
  };
  auto range = [&](float length) { return std::trunc(std::round(double(s_max) / length)) + 1.0; };
  double estimate = 0.0;
  for (int p = 0; p < n_planes; ++p) {
    const ED_Plane& pl = planes[static_cast<std::size_t>(p)];
    if (in_use(pl))
      estimate += (2.0 * range(pl.U1_Length) + 1.0) * (2.0 * range(pl.U2_Length) + 1.0);
  }
  if (estimate > static_cast<double>(Max_List_Entries)) {
    Report_Input_Error("Too many electron-diffraction spots estimated (" +
                       std::to_string(static_cast<long long>(estimate)) + "): raise D_MIN");
    estimate = 0.0;
    n_planes = 0;
  }
  Rebuild_Point_Set(static_cast<int>(estimate));
  int count = 0;
  const float s2 = s_max * s_max;
  for (int p = 0; p < n_planes; ++p) {
    ED_Plane& pl = planes[static_cast<std::size_t>(p)];
    if (!in_use(pl)) continue;
    const int n1 = static_cast<int>(range(pl.U1_Length));
    const int n2 = static_cast<int>(range(pl.U2_Length));
    const Vec3 u1{pl.U1_Length, 0, 0};
    const float cg = ORBX_Numerics::Cosine_Degrees_sp(pl.Basis_Angle);
    const float sg = ORBX_Numerics::Sine_Degrees_sp(pl.Basis_Angle);
    const Vec3 u2{pl.U2_Length * cg, pl.U2_Length * sg, 0};
    const Mat3 t = GM::Rotation_About_X_Opt(pl.Reference_Angle, "D");
    for (int i = -n1; i <= n1; ++i)
      for (int j = -n2; j <= n2; ++j) {
        if (i == 0 && j == 0) continue;
        const Vec3 v{i * u1[0] + j * u2[0], i * u1[1] + j * u2[1], 0.0f};
        const float q = v[0] * v[0] + v[1] * v[1];
        if (!(q <= s2) || count >= s.Points_3D_Capacity) continue;
        ++count;
        if (i == 1 && j == 0) pl.Spot_1 = count;
        if (i == 0 && j == 1) pl.Spot_2 = count;
        const Vec3 x = Times(t, v);
        const auto k = static_cast<std::size_t>(count - 1);
        s.Points_3D[k] = {x[0], x[1], x[2], 10.0f * static_cast<float>(p + 1), 1.0f / std::sqrt(q)};
        s.Point_Visible[k] = Inside_XYZ_Limits(x);
      }
  }
  s.N_Points_3D = count;
  if (rotation) Rotate_Points(*rotation);
  out << Format_IO::Write("(a,f8.3,a,i6)", " => D_min=", d_min, "   N_refobs=", count) << "\n";
}

}  // namespace Oculane
