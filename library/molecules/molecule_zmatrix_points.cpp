// One atom between Cartesian positions and Z-matrix coordinates against its
// three reference atoms A (N1), B (N2) and C (N3).
#include <cmath>

#include "geometry_maps/orbx_geometry.h"
#include "orbx_molecules_internal.h"
#include "text_math/orbx_numerics.h"
#include "text_math/orbx_vector_algebra.h"

namespace ORBX_Molecules {

namespace {

using Internal::Length;
using Internal::Minus;

// Converts one atom between its position and (distance, angle, torsion) against three reference
// atoms. Zmatrix_Point_Coordinates measures the three values; Zmatrix_Point_Position rebuilds the
// point on axes made from the references, after Frame_Defined has confirmed that they span a
// plane. Both report failure by returning false and leave the error state alone.
float Dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Relative size below which two reference atoms count as coincident, or
// three as collinear, in single precision.
constexpr float Reference_Tolerance = 1e-5f;

}  // namespace

namespace Internal {

bool Frame_Defined(const Vec3& a, const Vec3& b, const Vec3& c) {
  const Vec3 ab = Minus(b, a), bc = Minus(c, b);
  const float lab = Length(ab), lbc = Length(bc);
  const float ln = Length(ORBX_Vector_Algebra::Vector_Cross_Product(ab, bc));
  // ln is lab * lbc * sine of the angle between them, so the test is independent of scale; C on B
  // gives 0 > 0 and fails.
  return lab > 0.0f && ln > Reference_Tolerance * lab * lbc && std::isfinite(ln);
}

float Angle_Between(const Vec3& a, const Vec3& b) {
  return ORBX_Numerics::Arccos_Degrees_sp(Dot(a, b) / (Length(a) * Length(b)));
}

}  // namespace Internal

bool Zmatrix_Point_Coordinates(Vec3& dtt, const Vec3& P, const Vec3& A, const Vec3& B,
                               const Vec3& C) {
  const Vec3 u = Minus(P, A), v = Minus(B, A);
  const float d = Length(u), lv = Length(v);
  dtt = {0, 0, 0};
  // The negated comparisons also catch NaN, before the divisions below.
  if (!(d > 0.0f) || !(lv > 0.0f) || !std::isfinite(d) || !std::isfinite(lv)) return false;
  const float theta = ORBX_Numerics::Arccos_Degrees_sp(Dot(u, v) / d / lv);
  float tau = ORBX_Geometry::Dihedral_Angle_Points(P, A, B, C);
  // Both signs name the same torsion: -179.9995 is stored as 180.
  if (std::fabs(tau + 180.0f) <= 0.001f) tau = 180.0f;
  dtt = {d, theta, tau};
  return true;
}

bool Zmatrix_Point_Position(const Vec3& dtt, Vec3& P, const Vec3& A, const Vec3& B, const Vec3& C) {
  // P is written before dtt is read, so dtt must not be the same object; Zmatrix_to_Cartesian
  // passes a copy.
  P = A;
  if (!Internal::Frame_Defined(A, B, C)) return false;
  using ORBX_Numerics::Cosine_Degrees_sp;
  const float d = dtt[0];
  // fabs guards the root against a slightly negative argument from rounding.
  const float ct = Cosine_Degrees_sp(dtt[1]), st = std::sqrt(std::fabs(1.0f - ct * ct));
  const float cp = Cosine_Degrees_sp(dtt[2]);
  const float sp = (dtt[2] < 0.0f ? -1.0f : 1.0f) * std::sqrt(std::fabs(1.0f - cp * cp));
  const float q1 = d * ct, q2 = d * st * cp, q3 = d * st * sp;
  const Vec3 ab = Minus(B, A);
  const float lab = Length(ab);
  const Vec3 e1{ab[0] / lab, ab[1] / lab, ab[2] / lab};
  Vec3 n = ORBX_Vector_Algebra::Vector_Cross_Product(ab, Minus(C, B));
  const float ln = Length(n);
  n = {n[0] / ln, n[1] / ln, n[2] / ln};
  const Vec3 m = ORBX_Vector_Algebra::Vector_Cross_Product(n, e1);
  // With A (0,0,0), B (1,0,0), C (1,1,0) and dtt (2, 90, 90), n is +z and P is about (0, 0, 2).
  for (int k = 0; k < 3; ++k) P[k] = A[k] + q1 * e1[k] + q2 * m[k] + q3 * n[k];
  return true;
}

}  // namespace ORBX_Molecules
