// Four-circle building blocks: angle reduction, rotations, frames of a
// vector, laboratory scattering vectors, the B matrix and Bragg angles.
#include <cmath>

#include "orbx_four_circle_internal.h"

namespace ORBX_Four_Circle {

using namespace Internal;

// Whole turns are added or removed until the angle lies in -180 to 180. Both ends stay as they
// are: 540 gives 180, -540 gives -180 and 190 gives -170.
float Angle_In_180(float a) {
  for (;;) {
    if (a > 180.0f) {
      a -= 360.0f;
    } else if (a < -180.0f) {
      a += 360.0f;
    } else {
      return a;
    }
  }
}

// Positive a turns x towards -y: at a = 90, (1, 0, 0) becomes (0, -1, 0). The same matrix serves
// omega and phi, so a change of sign here reaches every setting calculation.
void Phi_Rotation_Matrix(float a, Mat3& M) {
  const float c = Cosd(a), s = Sind(a);
  M = {{{c, s, 0.0f}, {-s, c, 0.0f}, {0.0f, 0.0f, 1.0f}}};
}

// Positive a turns z towards x: at a = 90, (0, 0, 1) becomes (1, 0, 0).
void Chi_Rotation_Matrix(float a, Mat3& M) {
  const float c = Cosd(a), s = Sind(a);
  M = {{{c, 0.0f, s}, {0.0f, 1.0f, 0.0f}, {-s, 0.0f, c}}};
}

void X_Rotation_Matrix(float a, Mat3& M) {
  const float c = Cosd(a), s = Sind(a);
  M = {{{1.0f, 0.0f, 0.0f}, {0.0f, c, -s}, {0.0f, s, c}}};
}

void Rotate_Z_Forward(const Vec3& v, float a, Vec3& out) {
  Mat3 M;
  Phi_Rotation_Matrix(a, M);
  out = Apply(M, v);
}

void Rotate_Z_Inverse(const Vec3& v, float a, Vec3& out) {
  Mat3 M;
  Phi_Rotation_Matrix(a, M);
  out = Apply_Transposed(M, v);
}

void Rotate_Z_Then_Y(const Vec3& v, float chi, float phi, Vec3& out) {
  Mat3 P, X;
  Phi_Rotation_Matrix(phi, P);
  Chi_Rotation_Matrix(chi, X);
  out = Apply(X, Apply(P, v));
}

// Undoes Rotate_Z_Then_Y with the same angles: the transposes are the inverse rotations, and they
// must run in reverse order, chi before phi.
void Rotate_Y_Then_Z(const Vec3& v, float chi, float phi, Vec3& out) {
  Mat3 P, X;
  Phi_Rotation_Matrix(phi, P);
  Chi_Rotation_Matrix(chi, X);
  out = Apply_Transposed(P, Apply_Transposed(X, v));
}

void Phi_Frame_To_Lab(const Vec3& z1, float omega, float chi, float phi, Vec3& out) {
  Vec3 t;
  Rotate_Z_Then_Y(z1, chi, phi, t);
  Rotate_Z_Forward(t, omega, out);
}

void Lab_To_Phi_Frame(const Vec3& v, float omega, float chi, float phi, Vec3& out) {
  Vec3 t;
  Rotate_Z_Inverse(v, omega, t);
  Rotate_Y_Then_Z(t, chi, phi, out);
}

// Diffracted minus incident wave vector, each of length 1/lambda, with the incident beam along +y.
// At gamma = nu = 0 the two cancel and the result is zero.
void Lab_Scattering_Vector(float lambda, float gamma, float nu, Vec3& out) {
  const float cn = Cosd(nu);
  out = {Sind(gamma) * cn / lambda, (Cosd(gamma) * cn - 1.0f) / lambda, Sind(nu) / lambda};
}

void Z4_From_Lifting_Setting(float lambda, float gamma, float omega, float nu, Vec3& out) {
  Vec3 h;
  Lab_Scattering_Vector(lambda, gamma, nu, h);
  Rotate_Z_Inverse(h, omega, out);
}

void Z1_From_Lifting_Setting(float lambda, float chi, float phi, float gamma, float omega,
                             float nu, Vec3& out) {
  Vec3 h;
  Lab_Scattering_Vector(lambda, gamma, nu, h);
  Lab_To_Phi_Frame(h, omega, chi, phi, out);
}

void Z1_From_Equatorial_Setting(float lambda, float gamma, float omega, float chi, float phi,
                                Vec3& out) {
  Z1_From_Lifting_Setting(lambda, chi, phi, gamma, omega, 0.0f, out);
}

// Closed form of Z1_From_Lifting_Setting for gamma = two_theta and nu = 0. The rotation back by
// omega leaves q * (cos(delta), sin(delta), 0), so delta = 0 is the bisecting position.
void Z1_From_Four_Circle(float lambda, float two_theta, float omega, float chi, float phi,
                         Vec3& out) {
  const float theta = 0.5f * two_theta;
  const float q = 2.0f * Sind(theta) / lambda;
  const float delta = omega - theta;
  const float cp = Cosd(phi), sp = Sind(phi), cc = Cosd(chi), sc = Sind(chi);
  const float cd = Cosd(delta), sd = Sind(delta);
  out = {q * (cp * cc * cd - sp * sd), q * (sp * cc * cd + cp * sd), q * sc * cd};
}

void Normalize_Vector(Vec3& v, int& ierr) {
  const float n2 = Dot(v, v);
  // The negated test also catches NaN. The vector is left unscaled in that case.
  if (!(n2 > 0.0f)) {
    ierr = -1;
    return;
  }
  v = Scaled(v, 1.0f / std::sqrt(n2));
  ierr = 0;
}

// Builds a right-handed orthonormal frame whose columns are a, the part of b at right angles to a,
// and their normal. Both inputs are overwritten: a = (2, 0, 0), b = (1, 1, 0) end as (1, 0, 0) and
// (0, 1, 0).
void Frame_From_Vector(Vec3& a, Vec3& b, Mat3& M, int& ierr) {
  int flag = 0;
  Normalize_Vector(a, flag);
  Vec3 w = Cross(a, b);
  Normalize_Vector(w, flag);
  Vec3 u = Cross(w, a);
  // A zero a or b, or parallel ones, makes the cross products vanish, so this one test covers the
  // flags not looked at above. M is not written on this path.
  if (!(Dot(u, u) > 0.0f)) {
    b = u;
    ierr = -1;
    return;
  }
  Normalize_Vector(u, flag);
  b = u;
  ierr = 0;
  for (int i = 0; i < 3; ++i) M[i] = {a[i], u[i], w[i]};
}

void Reference_Axes_Lab(const Vec3& d, const Mat3& M, Vec3& r, Vec3& e, int& ierr) {
  if (std::fabs(d[0]) + std::fabs(d[1]) + std::fabs(d[2]) < 1.0e-4f) {
    ierr = -1;
    return;
  }
  ierr = 0;
  const Vec3 t = Cross(d, Lab_Vertical);
  // A direction d along the vertical cannot use the vertical as its reference, so y takes its
  // place.
  const Vec3 ref = std::fabs(t[0]) + std::fabs(t[1]) + std::fabs(t[2]) <= 1.0e-4f
                       ? Vec3{0.0f, 1.0f, 0.0f}
                       : Lab_Vertical;
  r = Apply(M, ref);
  e = Lab_Vertical;
}

// Finds the chi and phi with which Rotate_Z_Then_Y brings v onto +x. The root is not negative, so
// chi stays within -90 to 90; v = (0, 2, 2) gives phi = 90, chi = 45.
void Chi_Phi_From_Vector(const Vec3& v, float& chi, float& phi) {
  // On the z axis phi is undetermined and is set to 0.
  if (v[0] == 0.0f && v[1] == 0.0f) {
    phi = 0.0f;
    chi = v[2] < 0.0f ? -90.0f : 90.0f;
    return;
  }
  phi = Atan2d(v[1], v[0]);
  chi = Atan2d(v[2], std::sqrt(v[0] * v[0] + v[1] * v[1]));
}

void B_Matrix_From_Cell(const ORBX_Cell::Cell_Type& cell, Mat3& B) {
  const auto& rl = cell.recip_lengths;
  const auto& ra = cell.recip_angles;
  // Upper triangular: a* lies along x and b* in the xy plane. With all angles 90 it reduces to the
  // diagonal 1/a, 1/b, 1/c.
  B = {{{rl[0], rl[1] * Cosd(ra[2]), rl[2] * Cosd(ra[1])},
        {0.0f, rl[1] * Sind(ra[2]), -rl[2] * Sind(ra[1]) * Cosd(cell.angles[0])},
        {0.0f, 0.0f, 1.0f / cell.lengths[2]}}};
}

void Bragg_Theta_D(float lambda, const Vec3& z, float& d, float& theta, int& ierr) {
  const float q = Norm(z);
  if (q <= 1.0e-4f) {
    ierr = 1;
    d = 0.0f;
    theta = 0.0f;
    return;
  }
  d = 1.0f / q;
  const float s = 0.5f * lambda * q;
  // The reflection is out of reach at this wavelength, but d is already set and remains valid.
  // With lambda = 1 and q = 1, s is 0.5 and theta 30.
  if (std::fabs(s) > 1.0f) {
    ierr = 2;
    theta = 0.0f;
    return;
  }
  ierr = 0;
  theta = Asind(s);
}

void D_Theta_From_Cell(float lambda, const Vec3& hkl, const std::array<float, 6>& cell, float& d,
                       float& theta, int& ierr) {
  const float x = hkl[0] / cell[0], y = hkl[1] / cell[1], z = hkl[2] / cell[2];
  const float ca = Cosd(cell[3]), cb = Cosd(cell[4]), cg = Cosd(cell[5]);
  // Squared volume of a cell with unit edges; it is zero when the three axes lie in one plane.
  const float v2 = 1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg;
  if (v2 == 0.0f) {
    ierr = -1;
    d = 0.0f;
    theta = 0.0f;
    return;
  }
  const float q = (x * x * (1.0f - ca * ca) + y * y * (1.0f - cb * cb) + z * z * (1.0f - cg * cg) +
                   2.0f * x * y * (ca * cb - cg) + 2.0f * x * z * (ca * cg - cb) +
                   2.0f * y * z * (cb * cg - ca)) /
                  v2;
  if (q <= 0.0f) {
    d = q;
    ierr = 1;
    theta = 0.0f;
    return;
  }
  float r = 1.0f / std::sqrt(q);
  // One Newton step refines the inverse square root. For a cubic cell of edge 2 and hkl = (1, 0,
  // 0), q is 0.25 and d is 2.
  r = 0.5f * r * (3.0f - q * r * r);
  d = r;
  const float s = lambda / (2.0f * d);
  if (std::fabs(s) > 1.0f) {
    ierr = 2;
    theta = 0.0f;
    return;
  }
  theta = Asind(s);
}

}  // namespace ORBX_Four_Circle
