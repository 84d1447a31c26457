// Quaternion arithmetic of the view.
#include <cmath>
#include <numbers>

#include "text_math/orbx_vector_algebra.h"
#include "vtl_scene.h"

namespace Vtl_Scene {

namespace {
constexpr float Radians_Per_Degree = std::numbers::pi_v<float> / 180.0f;
Vec3 Vector_Part(const Quaternion& q) { return {q[1], q[2], q[3]}; }
}  // namespace

// The scalar part comes first in a quaternion here. Order matters: used with Rotate_By_Quaternion,
// a product a b turns by b first and then by a.
Quaternion Quaternion_Multiply(const Quaternion& a, const Quaternion& b) {
  const Vec3 av = Vector_Part(a), bv = Vector_Part(b);
  const Vec3 c = ORBX_Vector_Algebra::Vector_Cross_Product(av, bv);
  Quaternion r{a[0] * b[0] - Scene_Lists::Vector_Dot(av, bv), 0, 0, 0};
  for (int i = 0; i < 3; ++i) r[i + 1] = bv[i] * a[0] + c[i] + av[i] * b[0];
  return r;
}

Quaternion Axis_Angle_To_Quaternion(float angle, const Vec3& axis) {
  const float n = Scene_Lists::Vector_Norm(axis);
  // An axis of no length defines no rotation; returning the identity also avoids a division by
  // zero.
  if (n < 1.0e-8f) return {1, 0, 0, 0};
  // Dividing by the norm lets the axis have any length. An angle of 90 degrees about (0, 0, 2)
  // gives (0.7071, 0, 0, 0.7071).
  const float h = 0.5f * angle * Radians_Per_Degree, s = std::sin(h) / n;
  return {std::cos(h), axis[0] * s, axis[1] * s, axis[2] * s};
}

Vec3 Rotate_By_Quaternion(const Quaternion& q, const Vec3& v) {
  // The conjugate equals the inverse only for a unit quaternion; with any other, the vector is
  // also scaled by the squared norm.
  const Quaternion conj{q[0], -q[1], -q[2], -q[3]};
  return Vector_Part(Quaternion_Multiply(Quaternion_Multiply(q, {0, v[0], v[1], v[2]}), conj));
}

void Quaternion_To_Axis_Angle(const Quaternion& q, float& angle, Vec3& axis) {
  // Rounding can push the scalar part slightly past 1, where acos would return NaN. The angle
  // comes out in degrees, from 0 to 360.
  angle = 2.0f * std::acos(std::fmax(-1.0f, std::fmin(1.0f, q[0]))) / Radians_Per_Degree;
  const float s = std::sin(0.5f * angle * Radians_Per_Degree);
  axis = Vector_Part(q);
  // Near a zero rotation the axis is undefined and keeps the tiny vector part undivided, so
  // callers must not expect unit length there.
  if (std::fabs(s) > 1.0e-10f)
    for (float& c : axis) c /= s;
}

// Expects a unit quaternion. The elements are listed column by column, each row of text being one
// column of the rotation matrix for column vectors; reading them row by row would give the
// opposite rotation.
Matrix4 Quaternion_To_Matrix(const Quaternion& q) {
  const float w = q[0], x = q[1], y = q[2], z = q[3];
  return {1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w), 0,
          2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w), 0,
          2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y), 0,
          0, 0, 0, 1};
}

}  // namespace Vtl_Scene
