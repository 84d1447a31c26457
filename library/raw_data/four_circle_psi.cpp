// Azimuthal (psi) settings: the azimuth of a setting, the setting at a
// chosen azimuth, psi scans within motor limits and the flat-cone setting.
#include <cmath>
#include <string>

#include "geometry_maps/orbx_geometry.h"
#include "orbx_four_circle_internal.h"
#include "text_math/file_units.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_vector_algebra.h"

namespace ORBX_Four_Circle {

using namespace Internal;

namespace {

// The crystal frame of the reflection and its reference vector, and the
// laboratory frame of its scattering vector and the vertical, at a setting.
struct Psi_Frames {
  // The columns of Mz and Ml are the axes built by Frame_From_Vector, with the scattering
  // direction first. A turn about that first axis is the psi rotation.
  Mat3 Mz{}, Ml{}, R{};  // R = Om(omega).Chi(chi).Phi(phi)
};

// The rightmost factor acts first, so phi, chi, omega follow the same order as in
// Phi_Frame_To_Lab.
Mat3 Setting_Matrix(float omega, float chi, float phi) {
  Mat3 O, X, P;
  Phi_Rotation_Matrix(omega, O);
  Chi_Rotation_Matrix(chi, X);
  Phi_Rotation_Matrix(phi, P);
  return Product(O, Product(X, P));
}

int Build_Psi_Frames(const Vec3& d, const Vec3& z1, float omega, float chi, float phi,
                     const Mat3& M, Psi_Frames& f, Vec3& h_lab) {
  f.R = Setting_Matrix(omega, chi, phi);
  h_lab = Apply(f.R, z1);
  Vec3 r{}, e{};
  int ierr = 0;
  Reference_Axes_Lab(d, M, r, e, ierr);
  if (ierr != 0) return -1;
  // Copies, because Frame_From_Vector normalises its first argument in place and the caller still
  // needs h_lab.
  Vec3 a = z1, h = h_lab;
  Frame_From_Vector(a, r, f.Mz, ierr);
  if (ierr != 0) return -1;
  // Fails when the scattering vector is zero or parallel to the vertical, since no azimuth can
  // then be defined.
  Frame_From_Vector(h, e, f.Ml, ierr);
  return ierr != 0 ? -1 : 0;
}

}  // namespace

void Psi_From_Angles(const Vec3& d, const Vec3& z1, float omega, float chi, float phi,
                     const Mat3& M, float& psi, int& ierr) {
  Psi_Frames f;
  Vec3 h{};
  ierr = Build_Psi_Frames(d, z1, omega, chi, phi, M, f, h);
  if (ierr != 0) return;
  // With the setting expressed between the two frames, what remains is X_Rotation_Matrix(psi); the
  // next line reads psi from its cosine and minus sine entries.
  const Mat3 T = Product(Transposed(f.Ml), Product(f.R, f.Mz));
  psi = Atan2d(-T[1][2], T[1][1]);
}

// omega, chi and phi are also inputs: the setting they hold fixes the laboratory direction of the
// scattering vector, and the new setting keeps that direction while turning the crystal to psi.
void Angles_From_Psi(const Vec3& d, const Vec3& z1, float psi, const Mat3& M, float& omega,
                     float& chi, float& phi, int& ierr) {
  Psi_Frames f;
  Vec3 h{};
  ierr = Build_Psi_Frames(d, z1, omega, chi, phi, M, f, h);
  if (ierr != 0) return;
  Mat3 Rx;
  X_Rotation_Matrix(psi, Rx);
  const Mat3 P = Product(f.Ml, Product(Rx, Transposed(f.Mz)));
  // Entry [2][2] is cos(chi). While chi is neither 0 nor 180, omega comes from the third column
  // and phi from the third row. The positive root selects the solution with chi between 0 and 180.
  if (std::fabs(P[2][2]) < 1.0f) {
    omega = Atan2d(-P[1][2], P[0][2]);
    chi = Atan2d(std::sqrt(P[0][2] * P[0][2] + P[1][2] * P[1][2]), P[2][2]);
    phi = Atan2d(-P[2][1], -P[2][0]);
    return;
  }
  // At chi = 0 only omega + phi is determined, and at 180 only omega - phi, so omega is fixed from
  // the scattering vector and phi takes the rest. If the Atan2d below gives 50 and omega is 30,
  // phi is 20 at chi = 0 and -20 at chi = 180.
  omega = Atan2d(-h[1], h[0]) + 90.0f;
  const float sigma = P[2][2] < 0.0f ? -1.0f : 1.0f;
  chi = P[2][2] > 0.0f ? 0.0f : 180.0f;
  phi = Angle_Truncated_180(sigma * (Atan2d(P[0][1], P[1][1]) - omega));
}

// Flag -1 marks a step that fits the limits. With flag 0 the step holds either its first solution,
// outside the limits and with x left at 0, or all zeros if the decomposition failed.
void Psi_Scan_Angles(const Vec3& z, float psi0, float x_start, float x_end, int n,
                     const std::array<std::array<float, 2>, 3>& limits, std::span<float> x,
                     std::span<float> omega, std::span<float> chi, std::span<float> phi,
                     std::span<int> flag, Mat3* M0) {
  for (auto* s : {&x, &omega, &chi, &phi})
    for (float& v : *s) v = 0.0f;
  for (int& v : flag) v = 0;
  const Vec3 w{0.0f, Sind(psi0), Cosd(psi0)};
  Mat3 R0{};
  ORBX_Geometry::Rotation_Between_Vectors(z, w, R0);
  if (M0) *M0 = R0;
  const std::size_t room = std::min({x.size(), omega.size(), chi.size(), phi.size(), flag.size()});
  // The shortest span bounds the scan. The step below still uses n, so a cut scan keeps its
  // spacing.
  const int steps = std::min(n, static_cast<int>(room));
  // A one-point scan is its start.
  const float step = n > 1 ? (x_end - x_start) / static_cast<float>(n - 1) : 0.0f;
  ORBX_Numerics::Real_Matrix lim(2, 3);
  for (int i = 0; i < 3; ++i) {
    lim(0, i) = limits[i][0];
    lim(1, i) = limits[i][1];
  }
  for (int i = 0; i < steps; ++i) {
    const float xi = x_start + static_cast<float>(i) * step;
    // R0 acts first, then the turn by xi about w; only this second factor changes along the scan.
    const Mat3 P = Product(ORBX_Cell::Rotation_Matrix_About_Axis(w, xi), R0);
    // Each decomposition starts from a clear state, so that one failed step
    // does not skip the rest of the scan.
    ORBX_Geometry::Reset_Error_Geom();
    float o = 0.0f, c = 0.0f, p = 0.0f;
    ORBX_Geometry::Get_OmegaChiPhi(P, o, c, p, "D");
    if (ORBX_Geometry::Err_Geom) {
      File_Units::Write_Line(File_Units::Stdout_Unit,
                             std::string(ORBX_Kit::Trim_Right(ORBX_Geometry::Err_Geom_Mess)));
      continue;
    }
    const std::array<float, 3> first{o, c, p};
    // The same orientation reached the other way round: (10, 40, -20) becomes (-170, -40, 160).
    // The order omega, chi, phi must match that of limits.
    const std::array<float, 3> second{Angle_In_180(o + 180.0f), Angle_In_180(-c),
                                      Angle_In_180(p + 180.0f)};
    const std::size_t k = static_cast<std::size_t>(i);
    if (ORBX_Numerics::Vector_Within_Limits(3, lim, first)) {
      x[k] = xi;
      omega[k] = o;
      chi[k] = c;
      phi[k] = p;
      flag[k] = -1;
    } else if (ORBX_Numerics::Vector_Within_Limits(3, lim, second)) {
      x[k] = xi;
      omega[k] = second[0];
      chi[k] = second[1];
      phi[k] = second[2];
      flag[k] = -1;
    } else {
      omega[k] = o;
      chi[k] = c;
      phi[k] = p;
    }
  }
}

void Flat_Cone_Angles(float lambda, const Vec3& z1, const Mat3& UB, Vec3& uvw, float& psi,
                      float& chi, float& phi, float& gamma, float& omega, float& nu, int& ierr) {
  const auto fail = [&](int code) {
    ierr = code;
    psi = chi = phi = gamma = omega = nu = 0.0f;
  };
  // The direct-lattice direction uvw in the phi-axis frame. Its scalar product with UB * hkl is hu
  // + kv + lw.
  Vec3 n = Apply(ORBX_Vector_Algebra::Invert_Matrix3_Plain(Transposed(UB)), uvw);
  const float n2 = Dot(n, n);
  if (!(n2 > 0.0f)) return fail(-1);
  n = Scaled(n, 1.0f / std::sqrt(n2));
  float s = Dot(n, z1);
  // Keeps the layer height s from being negative, so gamma is not negative either. The caller's
  // uvw is reversed too.
  if (s < 0.0f) {
    n = Scaled(n, -1.0f);
    uvw = Scaled(uvw, -1.0f);
    s = -s;
  }
  const float q = Norm(z1);
  if (q <= 1.0e-4f) return fail(1);
  const float st = 0.5f * lambda * q;
  if (std::fabs(st) > 1.0f) return fail(2);
  ierr = 0;
  const float theta = Asind(st);
  const float t = lambda * s;
  if (t > 1.0f) return fail(-1);
  // sin(gamma) = lambda * s puts the diffracted beam at right angles to n. Beyond theta = 45,
  // cos(2 theta) is negative, so gamma must pass 90 for cos(nu) to come out positive.
  gamma = std::fabs(theta) > 45.0f ? 180.0f - Asind(t) : Asind(t);
  // From cos(2 theta) = cos(gamma) * cos(nu). At t = 1 gamma is 90 and the division is impossible.
  // For gamma = 30 and theta = 20 the ratio is 0.885 and nu about 27.8.
  if (t < 1.0f) {
    const float c = Cosd(2.0f * theta) / Cosd(gamma);
    if (std::fabs(c) > 1.0f) return fail(-2);
    nu = Acosd(c);
  } else {
    nu = 0.0f;
  }
  // These angles bring n onto +x, so with omega = gamma it lies in the horizontal plane, normal to
  // the diffracted beam.
  Chi_Phi_From_Vector(n, chi, phi);
  float psi0 = 0.0f;
  Psi_From_Angles(uvw, n, gamma, chi, phi, UB, psi0, ierr);
  if (ierr != 0) return fail(ierr);
  Vec3 w;
  Rotate_Z_Then_Y(z1, chi, phi, w);
  // Azimuth of the reflection about n before the turn; beta is the azimuth it must have to
  // diffract. Their difference is added to the starting psi0.
  const float alpha = Atan2d(w[2], w[1]);
  Vec3 h, p;
  Lab_Scattering_Vector(lambda, gamma, nu, h);
  Rotate_Z_Inverse(h, gamma, p);
  const float beta = Atan2d(p[2], p[1]);
  psi = Angle_Truncated_180(beta + psi0 - alpha);
  // Must come before the call, which reads omega, chi and phi as its starting setting.
  omega = gamma;
  Angles_From_Psi(uvw, n, psi, UB, omega, chi, phi, ierr);
  if (ierr != 0) fail(ierr);
}

}  // namespace ORBX_Four_Circle
