// Rotation matrices about the axes, Euler and four-circle angles, the
// orientation frame of three points, the rotation between two vectors and
// the axis and angle of a rotation.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "orbx_geometry.h"
#include "orbx_geometry_internal.h"
#include "symmetry/orbx_cell.h"
#include "text_math/kit_math.h"
#include "text_math/orbx_numerics.h"
#include "text_math/orbx_vector_algebra.h"

namespace ORBX_Geometry {

using namespace Internal;
using ORBX_Numerics::Arccos_Degrees_sp;
using ORBX_Vector_Algebra::Vector_Cross_Product;

namespace {

// The single-precision value of pi that the angle routines return for a
// half turn.
using ORBX_Kit::Pi_sp;

float radians_of(float angle, std::string_view flag) {
  return Flag_Degrees(flag) ? To_Radians(angle) : angle;
}

// Summed |M^T M - I| over all nine entries, within 5e-5.
bool orthogonal(const Mat3& m) {
  float s = 0.0f;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const float p = m[0][i] * m[0][j] + m[1][i] * m[1][j] + m[2][i] * m[2][j];
      s += std::fabs(p - (i == j ? 1.0f : 0.0f));
    }
  return s <= 5.0e-5f;
}

float clamped_acos(float x) { return std::acos(std::clamp(x, -1.0f, 1.0f)); }

}  // namespace

Mat3 Rotation_About_X_Opt(float angle, std::string_view flag) {
  const float a = radians_of(angle, flag), s = std::sin(a), c = std::cos(a);
  return {{{1, 0, 0}, {0, c, -s}, {0, s, c}}};
}

Mat3 Rotation_About_Y_Opt(float angle, std::string_view flag) {
  const float a = radians_of(angle, flag), s = std::sin(a), c = std::cos(a);
  return {{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
}

Mat3 Rotation_About_Z_Opt(float angle, std::string_view flag) {
  const float a = radians_of(angle, flag), s = std::sin(a), c = std::cos(a);
  return {{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}};
}

void Rotation_From_XYZ_Angles(const Vec3& angles, Mat3& rotation) {
  const Mat3 rx = Rotation_About_X_Opt(angles[0], "D");
  const Mat3 ry = Rotation_About_Y_Opt(angles[1], "D");
  const Mat3 rz = Rotation_About_Z_Opt(angles[2], "D");
  Mat3 yz{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      yz[i][j] = ry[i][0] * rz[0][j] + ry[i][1] * rz[1][j] + ry[i][2] * rz[2][j];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      rotation[i][j] = rx[i][0] * yz[0][j] + rx[i][1] * yz[1][j] + rx[i][2] * yz[2][j];
}

Mat3 Rotation_From_PhiTheChi(float phi, float theta, float chi, std::string_view flag) {
  const float a1 = radians_of(phi, flag), a2 = radians_of(theta, flag), a3 = radians_of(chi, flag);
  const float c1 = std::cos(a1), s1 = std::sin(a1), c2 = std::cos(a2), s2 = std::sin(a2),
              c3 = std::cos(a3), s3 = std::sin(a3);
  return {{{c1 * c2 * c3 - s1 * s3, -c1 * c2 * s3 - s1 * c3, c1 * s2},
           {s1 * c2 * c3 + c1 * s3, c1 * c3 - s1 * c2 * s3, s1 * s2},
           {-s2 * c3, s2 * s3, c2}}};
}

void Get_PhiTheChi(const Mat3& M, float& phi, float& theta, float& chi, std::string_view flag) {
  if (!orthogonal(M)) {
    Set_Error(" Error in Get_PhiTheChi ... the input matrix is not orthogonal! ");
    return;
  }
  float p, t, c;
  if (std::fabs(M[2][2] - 1.0f) < 1.0e-5f) {
    // Rz(chi) alone: the turn is read with its sign (an arc cosine of
    // M(1,1) would lose it).
    p = 0.0f;
    t = 0.0f;
    c = std::atan2(M[1][0], M[0][0]);
  } else if (std::fabs(M[2][2] + 1.0f) < 1.0e-5f) {
    // Ry(pi) Rz(chi): first row (-cos chi, sin chi, 0).
    p = 0.0f;
    t = Pi_sp;
    c = std::atan2(M[0][1], -M[0][0]);
  } else {
    t = clamped_acos(M[2][2]);
    p = std::atan2(M[1][2], M[0][2]);
    c = std::atan2(M[2][1], -M[2][0]);
  }
  if (Flag_Degrees(flag)) {
    p = To_Degrees(p);
    t = To_Degrees(t);
    c = To_Degrees(c);
  }
  phi = p;
  theta = t;
  chi = c;
}

void Get_OmegaChiPhi(const Mat3& M, float& omega, float& chi, float& phi, std::string_view flag) {
  if (!orthogonal(M)) {
    Set_Error(" Error in Get_OmegaChiPhi ... the input matrix is not orthogonal! ");
    return;
  }
  float o, c, p;
  if (std::fabs(M[2][2] - 1.0f) < 1.0e-5f) {
    o = 0.0f;
    c = 0.0f;
    p = std::atan2(M[0][1], M[0][0]);
  } else if (std::fabs(M[2][2] + 1.0f) < 1.0e-5f) {
    // X(pi) Phi(phi): first row (-cos phi, -sin phi, 0).
    o = 0.0f;
    c = Pi_sp;
    p = std::atan2(-M[0][1], -M[0][0]);
  } else {
    o = std::atan2(-M[1][2], M[0][2]);
    c = std::atan2(std::sqrt(M[2][0] * M[2][0] + M[2][1] * M[2][1]), M[2][2]);
    p = std::atan2(-M[2][1], -M[2][0]);
  }
  if (Flag_Degrees(flag)) {
    o = To_Degrees(o);
    c = To_Degrees(c);
    p = To_Degrees(p);
  }
  omega = o;
  chi = c;
  phi = p;
}

void Molecule_Orientation_Angles(const Vec3& A, const Vec3& B, const Vec3& O, const Mat3& T,
                                 float& phi, float& theta, float& chi, Mat3* F,
                                 std::string_view flag) {
  const Vec3 a = Times(T, Minus(A, O)), b = Times(T, Minus(B, O));
  const float na = Norm(a), nb = Norm(b);
  const Vec3 z = {a[0] / na, a[1] / na, a[2] / na};
  const Vec3 bu = {b[0] / nb, b[1] / nb, b[2] / nb};
  const Vec3 y0 = Vector_Cross_Product(z, bu);
  const float ny = Norm(y0);
  // Points that make no plane (A or B at O, or B on the line OA) have no
  // frame: reported instead of dividing by zero.
  if (!(na > 0.0f) || !(nb > 0.0f) || !(ny > 1.0e-6f)) {
    Set_Error(" Error in Molecule_Orientation_Angles ... the three points do not define a frame! ");
    return;
  }
  const Vec3 y = {y0[0] / ny, y0[1] / ny, y0[2] / ny};
  const Vec3 x = Vector_Cross_Product(y, z);
  const Mat3 frame = {{{x[0], y[0], z[0]}, {x[1], y[1], z[1]}, {x[2], y[2], z[2]}}};
  if (F) *F = frame;
  Get_PhiTheChi(frame, phi, theta, chi, flag);
}

void Rotation_Between_Vectors(const Vec3& u, const Vec3& v, Mat3& R, Vec3* axis, float* angle) {
  if (angle) *angle = 0.0f;
  if (axis) *axis = {0.0f, 0.0f, 0.0f};
  R = Identity();
  auto largest = [](const Vec3& w) {
    int k = 0;
    for (int i = 1; i < 3; ++i)
      if (std::fabs(w[i]) > std::fabs(w[k])) k = i;
    return k;
  };
  const float nu = Norm(u), nv = Norm(v);
  if (!(nu > 0.0f) || !(nv > 0.0f)) return;  // no direction: nothing to turn
  const int ku = largest(u), kv = largest(v);
  bool parallel = false;
  if (ku == kv) {
    if (std::fabs(v[kv]) <= 1.0e-5f) {
      parallel = true;
    } else {
      const float r = u[ku] / v[kv];
      parallel = true;
      for (int i = 0; i < 3; ++i)
        if (std::fabs(u[i] - r * v[i]) > 1.0e-5f) parallel = false;
    }
  }
  const Vec3 w = Vector_Cross_Product(u, v);
  if (!parallel && !(Norm(w) > 0.0f)) parallel = true;  // parallel to the last bit
  if (parallel) {
    if (Dot(u, v) >= 0.0f) return;
    // Antiparallel: the half turn 2 n n^T - I about a unit axis n
    // perpendicular to u (minus the identity would be an inversion, not a
    // rotation).  n is u crossed with the coordinate axis along which u is
    // smallest.
    int k = 0;
    for (int i = 1; i < 3; ++i)
      if (std::fabs(u[i]) < std::fabs(u[k])) k = i;
    Vec3 e{};
    e[k] = 1.0f;
    const Vec3 p = Vector_Cross_Product(u, e);
    const float np = Norm(p);
    const Vec3 n = {p[0] / np, p[1] / np, p[2] / np};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) R[i][j] = 2.0f * n[i] * n[j] - (i == j ? 1.0f : 0.0f);
    if (axis) *axis = n;
    if (angle) *angle = 180.0f;
    return;
  }
  const float c = Dot(u, v) / nu / nv;
  const float ang = Arccos_Degrees_sp(c);
  R = ORBX_Cell::Rotation_Matrix_About_Axis(w, ang);
  if (angle) *angle = ang;
  if (axis) *axis = w;
}

void Axis_Angle_From_Matrix(const Mat3& M, Vec3& axis, float& angle) {
  // For M = R(n, t): M - M^T = 2 sin t [n]x and M + M^T = 2 cos t I + 2 (1 - cos t) n n^T.
  // The angle from both parts (exact near 0 and 180 where an arc cosine of
  // the trace is not), the axis from the antisymmetric part, or near a half
  // turn from the largest column of the symmetric part, its sign set by the
  // antisymmetric part.
  const Vec3 w = {M[2][1] - M[1][2], M[0][2] - M[2][0], M[1][0] - M[0][1]};
  const float s2 = Norm(w);                                                        // 2 sin t
  const float c2 = std::clamp((M[0][0] - 1.0f + M[1][1] + M[2][2]), -2.0f, 2.0f);  // 2 cos t
  angle = To_Degrees(std::atan2(s2, c2));
  axis = {0.0f, 0.0f, 0.0f};
  if (c2 > -1.0f) {
    if (s2 > 1.0e-6f) axis = {w[0] / s2, w[1] / s2, w[2] / s2};
    return;
  }
  const float one_minus_c = 1.0f - 0.5f * c2;
  Mat3 b{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) b[i][j] = 0.5f * (M[i][j] + M[j][i]) - (i == j ? 0.5f * c2 : 0.0f);
  int k = 0;
  for (int i = 1; i < 3; ++i)
    if (b[i][i] > b[k][k]) k = i;
  const float nk = std::sqrt(std::max(b[k][k], 0.0f) * one_minus_c);
  if (!(nk > 0.0f)) return;
  Vec3 n = {b[k][0] / nk, b[k][1] / nk, b[k][2] / nk};
  const float len = Norm(n);
  n = {n[0] / len, n[1] / len, n[2] / len};
  if (Dot(n, w) < 0.0f) n = {-n[0], -n[1], -n[2]};
  axis = n;
}

}  // namespace ORBX_Geometry
