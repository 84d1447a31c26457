// Vector operations of the viewer's geometry.
#include <cmath>

#include "scene_lists.h"

namespace Scene_Lists {

namespace {
constexpr float Degrees_Per_Radian = 57.29578f;
}

float Vector_Norm(const Vec3& u) { return std::sqrt((u[0] * u[0] + u[1] * u[1]) + u[2] * u[2]); }

Vec3 Vector_Normalize(const Vec3& u) {
  const float n = Vector_Norm(u);
  return {u[0] / n, u[1] / n, u[2] / n};
}

float Vector_Dot(const Vec3& u, const Vec3& w) { return (u[0] * w[0] + u[1] * w[1]) + u[2] * w[2]; }

Vec3 Vector_To_Azimuth_Elevation(const Vec3& u) {
  const float r = Vector_Norm(u);
  const float azimuth =
      (u[0] == 0.0f && u[1] == 0.0f) ? 0.0f : std::atan2(u[1], u[0]) * Degrees_Per_Radian;
  // The cosine is clamped: rounding may carry |z| / r a little past 1.
  const float elevation =
      r == 0.0f ? 90.0f
                : 90.0f - std::acos(std::fmax(-1.0f, std::fmin(1.0f, u[2] / r))) *
                              Degrees_Per_Radian;
  return {r, azimuth, elevation};
}

}  // namespace Scene_Lists
