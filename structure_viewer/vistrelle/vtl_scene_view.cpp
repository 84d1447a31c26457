// The viewport, the pan and the virtual trackball.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "text_math/orbx_vector_algebra.h"
#include "vtl_scene.h"

namespace Vtl_Scene {

std::array<int, 4> Scene_Viewport(const View_State& v) {
  // Square, centred along both axes of the window (a tall window as well as
  // a wide one shows the scene in its middle).
  const int s = std::max(v.Window_Width, v.Window_Height);
  return {v.Pan[0] + (v.Window_Width - s) / 2, v.Pan[1] + (v.Window_Height - s) / 2, s, s};
}

double View_Half_Width(const Scene& s) {
  const double extent = s.Box_Extent > 0 ? s.Box_Extent : 1.0;
  return s.View.Zoom * extent;
}

void Pan_View(View_State& v, int x_old, int y_old, int x_new, int y_new) {
  v.Pan[0] += x_new - x_old;
  v.Pan[1] += y_old - y_new;
}

Vec3 Trackball_Project(int x, int y, int width, int height) {
  const float w = static_cast<float>(std::max(width, 1)), h = static_cast<float>(std::max(height, 1));
  const float u = x < 0 ? -1.0f : x > width ? 1.0f : (2.0f * x - w) / w;
  const float v = y < 0 ? 1.0f : y > height ? -1.0f : (h - 2.0f * y) / h;
  const float d = std::sqrt(u * u + v * v);
  if (d > 1.0f) return {u / d, v / d, 0.0f};
  return {u, v, std::sqrt(1.0f - d * d)};
}

Quaternion Trackball_Rotation(const Vec3& p1, const Vec3& p2) {
  const Vec3 gap{p1[0] - p2[0], p1[1] - p2[1], p1[2] - p2[2]};
  const float delta = Scene_Lists::Vector_Norm(gap);
  if (delta <= 1.0e-8f) return {1, 0, 0, 0};
  Vec3 axis = ORBX_Vector_Algebra::Vector_Cross_Product(p1, p2);
  if (Scene_Lists::Vector_Norm(axis) <= 1.0e-8f) {
    // Opposite points: any axis normal to p1 turns one onto the other; the
    // one normal to p1 and to z (or to x for p1 along z) is taken.
    axis = ORBX_Vector_Algebra::Vector_Cross_Product(
        p1, std::fabs(p1[2]) < 0.9f ? Vec3{0, 0, 1} : Vec3{1, 0, 0});
  }
  axis = Scene_Lists::Vector_Normalize(axis);
  const double half = 112.5 * delta * std::numbers::pi / 360.0;
  const float s = static_cast<float>(std::sin(half));
  return {static_cast<float>(std::cos(half)), axis[0] * s, axis[1] * s, axis[2] * s};
}

void Apply_View_Rotation(View_State& v, const Quaternion& increment) {
  v.View = Quaternion_Multiply(increment, v.View);
  const float n = std::sqrt(v.View[0] * v.View[0] + v.View[1] * v.View[1] +
                            v.View[2] * v.View[2] + v.View[3] * v.View[3]);
  if (n > 0)
    for (float& c : v.View) c /= n;
  v.Rotation = Quaternion_To_Matrix(v.View);
}

void Reset_View_Rotation(View_State& v) {
  v.View = {1, 0, 0, 0};
  v.Rotation = Quaternion_To_Matrix(v.View);
}

}  // namespace Vtl_Scene
