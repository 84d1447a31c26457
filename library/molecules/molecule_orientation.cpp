// Orientation of a molecule: the matrix of its angles and the angles of a
// frame given by points.
#include <cmath>

#include "molecules/orbx_molecules.h"
#include "text_math/orbx_numerics.h"
#include "text_math/orbx_vector_algebra.h"

namespace ORBX_Molecules {

void Molecule_Rotation_Matrix(char kind, float angle1, float angle2, float angle3, Mat3& m) {
  float a = angle1, b = angle2, c = angle3;
  if (kind == 'E') {  // Euler angles (alpha, beta, gamma) of the same rotation
    a += 90.0f;
    c -= 90.0f;
  }
  const float ca = ORBX_Numerics::Cosine_Degrees_sp(a), sa = ORBX_Numerics::Sine_Degrees_sp(a);
  const float cb = ORBX_Numerics::Cosine_Degrees_sp(b), sb = ORBX_Numerics::Sine_Degrees_sp(b);
  const float cc = ORBX_Numerics::Cosine_Degrees_sp(c), sc = ORBX_Numerics::Sine_Degrees_sp(c);
  m[0] = {ca * cb * cc - sa * sc, -ca * cb * sc - sa * cc, ca * sb};
  m[1] = {sa * cb * cc + ca * sc, ca * cc - sa * cb * sc, sa * sb};
  m[2] = {-sb * cc, sb * sc, cb};
}

namespace {

Vec3 Times(const Mat3& t, const Vec3& v) {
  Vec3 r{};
  for (int i = 0; i < 3; ++i) r[i] = t[i][0] * v[0] + t[i][1] * v[1] + t[i][2] * v[2];
  return r;
}

float Norm(const Vec3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

}  // namespace

void Molecule_Orientation_Angles(const Vec3& a, const Vec3& b, const Vec3& o, const Mat3& t,
                                 float& phi, float& theta, float& chi, Mat3* frame) {
  phi = theta = chi = 0.0f;
  const Vec3 va = Times(t, {a[0] - o[0], a[1] - o[1], a[2] - o[2]});
  const Vec3 vb = Times(t, {b[0] - o[0], b[1] - o[1], b[2] - o[2]});
  const float la = Norm(va), lb = Norm(vb);
  Vec3 y{};
  if (la > 0.0f && lb > 0.0f) {
    const Vec3 z{va[0] / la, va[1] / la, va[2] / la};
    y = ORBX_Vector_Algebra::Vector_Cross_Product(z, Vec3{vb[0] / lb, vb[1] / lb, vb[2] / lb});
  }
  const float ly = Norm(y);
  if (ly < 1.0e-6f) {
    ORBX_Kit::Module_Error<Molecules_Error, Molecules_Error_Message>::Set(
        "The three points of the frame do not define a plane");
    return;
  }
  const Vec3 z{va[0] / la, va[1] / la, va[2] / la};
  y = {y[0] / ly, y[1] / ly, y[2] / ly};
  const Vec3 x = ORBX_Vector_Algebra::Vector_Cross_Product(y, z);
  Mat3 f{};
  for (int i = 0; i < 3; ++i) f[i] = {x[i], y[i], z[i]};
  if (frame) *frame = f;
  // Euler angles (phi, theta, chi) of F = Rz(phi) Ry(theta) Rz(chi).
  constexpr double To_Degrees = 180.0 / 3.141592653589793;
  if (std::fabs(f[2][2] - 1.0f) < 1.0e-5f) {
    chi = static_cast<float>(std::acos(std::clamp(f[0][0], -1.0f, 1.0f)) * To_Degrees);
  } else if (std::fabs(f[2][2] + 1.0f) < 1.0e-5f) {
    theta = 180.0f;
    chi = static_cast<float>(std::acos(std::clamp(-f[0][0], -1.0f, 1.0f)) * To_Degrees);
  } else {
    theta = static_cast<float>(std::acos(std::clamp(f[2][2], -1.0f, 1.0f)) * To_Degrees);
    phi = static_cast<float>(std::atan2(f[1][2], f[0][2]) * To_Degrees);
    chi = static_cast<float>(std::atan2(f[2][1], -f[2][0]) * To_Degrees);
  }
}

}  // namespace ORBX_Molecules
