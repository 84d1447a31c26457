// ORBX_Cell: unit cell, metrics, conversions, reductions and lattice
// classification.
#include "symmetry/orbx_cell.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <span>
#include <vector>

#include "text_math/file_units.h"
#include "text_math/kit_error.h"
#include "text_math/kit_math.h"
#include "text_math/kit_matrix.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_numerics.h"
#include "text_math/orbx_text.h"
#include "text_math/orbx_vector_algebra.h"

namespace ORBX_Cell {

namespace {

namespace NU = ORBX_Numerics;
namespace VA = ORBX_Vector_Algebra;

float Cosd(float x) { return NU::Cosine_Degrees_sp(x); }
float Sind(float x) { return NU::Sine_Degrees_sp(x); }
float Acosd(float x) { return NU::Arccos_Degrees_sp(x); }

using Error = ORBX_Kit::Module_Error<Cell_Error, Cell_Error_Message>;

// The frame letter of an optional frame argument: its first character (a
// blank for an empty text), 'C' when there is no argument.
char Frame_Letter(const std::optional<std::string_view>& frame) {
  if (!frame) return 'C';
  return frame->empty() ? ' ' : (*frame)[0];
}

// Frame A's letter, read without regard to case.
bool Is_Frame_A(char letter) { return letter == 'A' || letter == 'a'; }

// Products, transposes and dot products in the kit's order of evaluation,
// ((m1 v1 + m2 v2) + m3 v3).
using ORBX_Kit::Dot;
using ORBX_Kit::Product;
using ORBX_Kit::Transposed;

float Norm(const Vec3& a) { return std::sqrt(Dot(a, a)); }

Vec3 Column(const Mat3& m, int j) { return {m[0][j], m[1][j], m[2][j]}; }

constexpr Mat3 Identity3 = ORBX_Kit::Identity3<float>();

bool All_Finite(const Mat3& m) {
  for (const auto& r : m)
    for (float x : r)
      if (!std::isfinite(x)) return false;
  return true;
}

// Checked inversion; true when the matrix is singular.
bool Invert_Checked(const Mat3& a, Mat3& inv) {
  int ifail = 0;
  VA::Invert_Matrix3_Checked(a, inv, ifail);
  return ifail != 0;
}

// A vector of integers is reducible when its components are all zero, all
// even or all multiples of 3.
bool Reducible(const Int3& v) { return !NU::Int_Components_Coprime(std::span<const int>(v), 3); }

using ORBX_Kit::Added;

// Lengths and angles of the cell whose metric has the diagonal (aa, bb, cc)
// and the off-diagonal elements (bc, ac, ab).
void Parameters_From_Products(float aa, float bb, float cc, float bc, float ac, float ab,
                              Vec3& lengths, Vec3& angles) {
  lengths = {std::sqrt(aa), std::sqrt(bb), std::sqrt(cc)};
  angles[0] = Acosd(bc / (lengths[1] * lengths[2]));
  angles[1] = Acosd(ac / (lengths[2] * lengths[0]));
  angles[2] = Acosd(ab / (lengths[0] * lengths[1]));
}

// Lengths and angles of the cell of metric g.
void Parameters_From_Metric(const Mat3& g, Vec3& lengths, Vec3& angles) {
  Parameters_From_Products(g[0][0], g[1][1], g[2][2], g[1][2], g[0][2], g[0][1], lengths, angles);
}

// Lengths and angles of the cell on three basis vectors.
void Parameters_From_Vectors(const Vec3& a, const Vec3& b, const Vec3& c, Vec3& lengths,
                             Vec3& angles) {
  Parameters_From_Products(Dot(a, a), Dot(b, b), Dot(c, c), Dot(b, c), Dot(a, c), Dot(a, b),
                           lengths, angles);
}

// Lengths and angles of the cell of a Niggli matrix written as (A, B, C, xi,
// eta, zeta) with xi = 2 b c cos(alpha) etc.
void Parameters_From_Niggli(float A, float B, float C, float xi, float eta, float zeta,
                            Vec3& lengths, Vec3& angles) {
  Parameters_From_Products(A, B, C, 0.5f * xi, 0.5f * eta, 0.5f * zeta, lengths, angles);
}

// The angles as a cell built from them stores them: below 1.0e-5 read as 90.
void Stored_Angles(Vec3& angles) {
  for (float& x : angles)
    if (x < 1.0e-5f) x = 90.0f;
}

// t . g . t^T
Mat3 Transformed_Metric(const Mat3& g, const Mat3& t) {
  return Product(Product(t, g), Transposed(t));
}

}  // namespace

// ===========================================================================
// Error state
// ===========================================================================

void Reset_Cell_Error() { Error::Clear(); }

// ===========================================================================
// Cell record and constructor
// ===========================================================================

namespace {

// Cosines and sines of three angles in degrees, computed once per cell.
struct Angle_Trig {
  Vec3 c{}, s{};
  explicit Angle_Trig(const Vec3& angles) {
    for (int i = 0; i < 3; ++i) {
      c[i] = Cosd(angles[i]);
      s[i] = Sind(angles[i]);
    }
  }
};

void Reciprocal_From_Trig(const Vec3& lengths, const Angle_Trig& tr, Vec3& recip_lengths,
                          Vec3& recip_angles, float& volume, float& recip_volume) {
  const float c1 = tr.c[0], c2 = tr.c[1], c3 = tr.c[2];
  const float s1 = tr.s[0], s2 = tr.s[1], s3 = tr.s[2];
  const float t = ((1.0f - c1 * c1) - c2 * c2) - c3 * c3;
  const float p = c1 * c2 * c3;
  volume = std::sqrt(std::fabs(2.0f * p + t)) * lengths[0] * lengths[1] * lengths[2];
  recip_volume = 1.0f / volume;
  recip_lengths[0] = lengths[1] * lengths[2] * s1 / volume;
  recip_lengths[1] = lengths[2] * lengths[0] * s2 / volume;
  recip_lengths[2] = lengths[0] * lengths[1] * s3 / volume;
  recip_angles[0] = Acosd((c2 * c3 - c1) / (s2 * s3));
  recip_angles[1] = Acosd((c1 * c3 - c2) / (s1 * s3));
  recip_angles[2] = Acosd((c1 * c2 - c3) / (s1 * s2));
}

void Cartesian_Matrix(const Vec3& lengths, const Angle_Trig& tr, bool frame_a, Mat3& m) {
  const float a = lengths[0], b = lengths[1], c = lengths[2];
  const float ca = tr.c[0], cb = tr.c[1], cg = tr.c[2];
  const float sa = tr.s[0], sb = tr.s[1], sg = tr.s[2];
  m = Mat3{};
  if (frame_a) {
    // x along a, y in the ab plane, z = x ^ y.
    const float cas = (cb * cg - ca) / (sb * sg);
    m[0][0] = a;
    m[0][1] = b * cg;
    m[1][1] = b * sg;
    m[0][2] = c * cb;
    m[1][2] = -c * sb * cas;
    m[2][2] = c * sb * std::sqrt(1.0f - cas * cas);
  } else {
    // z along c, y in the bc plane, x = y ^ z (x along a*).
    const float cgs = (ca * cb - cg) / (sa * sb);
    m[0][0] = a * sb * std::sqrt(1.0f - cgs * cgs);
    m[1][0] = -a * sb * cgs;
    m[2][0] = a * cb;
    m[1][1] = b * sa;
    m[2][1] = b * ca;
    m[2][2] = c;
  }
}

Mat3 Metric_From(const Vec3& l, const Vec3& cosines) {
  const float a = l[0], b = l[1], c = l[2];
  const float ca = cosines[0], cb = cosines[1], cg = cosines[2];
  return {{{a * a, a * b * cg, a * c * cb},
           {a * b * cg, b * b, b * c * ca},
           {a * c * cb, b * c * ca, c * c}}};
}

}  // namespace

void Reciprocal_Cell(const Vec3& lengths, const Vec3& angles, Vec3& recip_lengths,
                     Vec3& recip_angles, float& volume, float& recip_volume) {
  Reciprocal_From_Trig(lengths, Angle_Trig(angles), recip_lengths, recip_angles, volume,
                       recip_volume);
}

void Cell_Cartesian_Matrices(const Vec3& lengths, const Vec3& angles, Mat3& m,
                             std::optional<std::string_view> frame) {
  Cartesian_Matrix(lengths, Angle_Trig(angles), Is_Frame_A(Frame_Letter(frame)), m);
}

void Build_Cell_Metrics(const Vec3& lengths, const Vec3& angles, Cell_Type& cell,
                        std::optional<std::string_view> frame,
                        const std::optional<Vec3>& length_sigmas,
                        const std::optional<Vec3>& angle_sigmas) {
  Reset_Cell_Error();
  if (length_sigmas && angle_sigmas) {
    cell.length_sigmas = *length_sigmas;
    cell.angle_sigmas = *angle_sigmas;
  } else {
    cell.length_sigmas = {};
    cell.angle_sigmas = {};
    cell.reserved = {};
  }
  cell.lengths = lengths;
  cell.angles = angles;
  Stored_Angles(cell.angles);
  const Angle_Trig tr(cell.angles);

  Reciprocal_From_Trig(cell.lengths, tr, cell.recip_lengths, cell.recip_angles, cell.volume,
                       cell.recip_volume);

  cell.frame = Frame_Letter(frame);
  Cartesian_Matrix(cell.lengths, tr, Is_Frame_A(cell.frame), cell.Cr_Orth_cel);

  // Angles that cannot form a cell leave undefined (not finite) elements.
  if (!All_Finite(cell.Cr_Orth_cel) || Invert_Checked(cell.Cr_Orth_cel, cell.Orth_Cr_cel)) {
    Error::Set(" Bad cell parameters ");
    return;
  }

  cell.GD = Metric_From(cell.lengths, tr.c);
  const Angle_Trig rtr(cell.recip_angles);
  cell.GR = Metric_From(cell.recip_lengths, rtr.c);

  // Busing-Levy matrices.  In frame C the Cartesian x lies along a*, so B is
  // the transposed inverse of the Cartesian matrix; only the upper-case
  // letter takes that path: any other stored letter, 'c' with it, has B
  // built explicitly from the reciprocal cell (the same matrix, rounded
  // otherwise).
  if (cell.frame == 'C') {
    cell.BL_M = Transposed(cell.Orth_Cr_cel);
    cell.BL_Minv = Transposed(cell.Cr_Orth_cel);
    return;
  }
  const float ar = cell.recip_lengths[0], br = cell.recip_lengths[1], cr = cell.recip_lengths[2];
  cell.BL_M = {{{ar, br * rtr.c[2], cr * rtr.c[1]},
                {0.0f, br * rtr.s[2], -cr * rtr.s[1] * tr.c[0]},
                {0.0f, 0.0f, 1.0f / cell.lengths[2]}}};
  if (!All_Finite(cell.BL_M) || Invert_Checked(cell.BL_M, cell.BL_Minv))
    Error::Set(" Bad cell parameters ");
}

void Cartesian_Matrix_Derivatives(const Cell_Type& cell, std::array<Mat3, 6>& d,
                                  std::optional<std::string_view> frame) {
  for (auto& m : d) m = Mat3{};
  const float a = cell.lengths[0], b = cell.lengths[1], c = cell.lengths[2];
  const Angle_Trig tr(cell.angles);
  const float ca = tr.c[0], cb = tr.c[1], cg = tr.c[2];
  const float sa = tr.s[0], sb = tr.s[1], sg = tr.s[2];
  if (Is_Frame_A(Frame_Letter(frame))) {
    const float h = (ca - cb * cg) / sg;
    const float v = std::sqrt(sb * sb - h * h);
    d[0][0][0] = 1.0f;
    d[1][0][1] = cg;
    d[1][1][1] = sg;
    d[2][0][2] = cb;
    d[2][1][2] = h;
    d[2][2][2] = v;
    d[3][1][2] = -c * sa / sg;
    d[3][2][2] = c * h * sa / (sg * v);
    d[4][0][2] = -c * sb;
    d[4][1][2] = c * sb * cg / sg;
    d[4][2][2] = c * (sb * cb - h * sb * cg / sg) / v;
    const float q = (cb - ca * cg) / (sg * sg);
    d[5][0][1] = -b * sg;
    d[5][1][1] = b * cg;
    d[5][1][2] = c * q;
    d[5][2][2] = -c * h * q / v;
  } else {
    const float h = (cg - ca * cb) / sa;
    const float v = std::sqrt(sb * sb - h * h);
    d[0][0][0] = v;
    d[0][1][0] = h;
    d[0][2][0] = cb;
    d[1][1][1] = sa;
    d[1][2][1] = ca;
    d[2][2][2] = 1.0f;
    const float q = (cb - ca * cg) / (sa * sa);
    d[3][0][0] = -a * h * q / v;
    d[3][1][0] = a * q;
    d[3][1][1] = b * ca;
    d[3][2][1] = -b * sa;
    d[4][0][0] = a * (sb * cb - h * ca * sb / sa) / v;
    d[4][1][0] = a * ca * sb / sa;
    d[4][2][0] = -a * sb;
    d[5][0][0] = a * h * sg / (sa * v);
    d[5][1][0] = -a * sg / sa;
  }
}

void Cell_Volume_Sigma(const Vec3& lengths, const Vec3& angles, const Vec3& length_sigmas,
                       const Vec3& angle_sigmas, float& volume, float& sigma) {
  const float a = lengths[0], b = lengths[1], c = lengths[2];
  const Angle_Trig tr(angles);
  const float ca = tr.c[0], cb = tr.c[1], cg = tr.c[2];
  const float q = 1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg;
  const float rq = std::sqrt(q);
  volume = a * b * c * rq;
  sigma = 0.0f;
  const float sl =
      std::fabs(length_sigmas[0]) + std::fabs(length_sigmas[1]) + std::fabs(length_sigmas[2]);
  const float sn =
      std::fabs(angle_sigmas[0]) + std::fabs(angle_sigmas[1]) + std::fabs(angle_sigmas[2]);
  if (sl < 1.0e-5f && sn < 1.0e-5f) return;
  const float t1 = b * c * rq * length_sigmas[0];
  const float t2 = a * c * rq * length_sigmas[1];
  const float t3 = a * b * rq * length_sigmas[2];
  const float s_len = t1 * t1 + t2 * t2 + t3 * t3;
  const float abc = a * b * c;
  const float sa = tr.s[0], sb = tr.s[1], sg = tr.s[2];
  const double u1 = static_cast<double>(abc * sa * (ca - cb * cg) / rq * angle_sigmas[0]) *
                    ORBX_Kit::Degrees_To_Radians;
  const double u2 = static_cast<double>(abc * sb * (cb - ca * cg) / rq * angle_sigmas[1]) *
                    ORBX_Kit::Degrees_To_Radians;
  const double u3 = static_cast<double>(abc * sg * (cg - ca * cb) / rq * angle_sigmas[2]) *
                    ORBX_Kit::Degrees_To_Radians;
  const double s_ang = u1 * u1 + u2 * u2 + u3 * u3;
  sigma = std::sqrt(static_cast<float>(static_cast<double>(s_len) + s_ang));
}

float Volume_Sigma_Of_Cell(const Cell_Type& cell) {
  const Vec3& sl = cell.length_sigmas;
  const Vec3& sn = cell.angle_sigmas;
  const float sum_l = std::fabs(sl[0]) + std::fabs(sl[1]) + std::fabs(sl[2]);
  const float sum_a = std::fabs(sn[0]) + std::fabs(sn[1]) + std::fabs(sn[2]);
  if (sum_l < 1.0e-5f && sum_a < 1.0e-5f) return 0.0f;
  float s = 0.0f;
  for (int i = 0; i < 3; ++i) {
    const float r = sl[i] / cell.lengths[i];
    s += r * r;
  }
  if (sum_a > 1.0e-5f) {
    const Angle_Trig tr(cell.angles);
    const float ca = tr.c[0], cb = tr.c[1], cg = tr.c[2];
    const double dca = ca, dcb = cb, dcg = cg;
    const double q = 1.0 - dca * dca - dcb * dcb - dcg * dcg + 2.0 * dca * dcb * dcg;
    const float f[3] = {ca - cb * cg, cb - ca * cg, cg - ca * cb};
    // (dV/V)^2 of an angle is (sin * f * sigma)^2 / Q^2: dV/d(angle) =
    // a b c sin * f / sqrt(Q), and V = a b c sqrt(Q).
    for (int i = 0; i < 3; ++i) {
      const double x = static_cast<double>(sn[i]) * ORBX_Kit::Degrees_To_Radians;
      const float w = static_cast<float>(x * x / (q * q));
      s += w * tr.s[i] * tr.s[i] * f[i] * f[i];
    }
  }
  return std::sqrt(s) * cell.volume;
}

// ===========================================================================
// Vector-space and displacement-parameter conversions
// ===========================================================================

Vec3 Convert_Vector_Space(std::string_view code, const Vec3& v, const Cell_Type& cell) {
  code = ORBX_Kit::Trim_Right(code);
  if (code == "d" || code == "D") return Product(cell.Cr_Orth_cel, v);
  if (code == "r" || code == "R") return Product(cell.Cr_Orth_cel, Product(cell.GR, v));
  if (code == "bl" || code == "BL") return Product(cell.BL_M, v);
  if (code == "bld" || code == "BLD") return Product(cell.BL_M, Product(cell.GD, v));
  return Vec3{};
}

Vec3 Convert_Vector_Space_Unit(std::string_view code, const Vec3& v, const Cell_Type& cell) {
  Vec3 r = Convert_Vector_Space(code, v, cell);
  const float n = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
  if (n > 0.0f)
    for (float& x : r) x /= n;
  return r;
}

namespace {

constexpr float Eight_Pi2 = 78.95683f;
constexpr float Two_Pi2 = 19.739208f;
constexpr int Pair_I[6] = {0, 1, 2, 0, 0, 1};
constexpr int Pair_J[6] = {0, 1, 2, 1, 2, 2};

// factor * x(k) * a*_i * a*_j (the diagonal through GR(i,i)).
Aniso6 Scale_By_Reciprocal(const Aniso6& x, const Cell_Type& cell, float factor) {
  Aniso6 r{};
  for (int k = 0; k < 3; ++k) r[k] = x[k] * factor * cell.GR[k][k];
  for (int k = 3; k < 6; ++k)
    r[k] = x[k] * factor * cell.recip_lengths[Pair_I[k]] * cell.recip_lengths[Pair_J[k]];
  return r;
}

}  // namespace

Aniso6 Aniso_B_to_Beta(const Aniso6& b, const Cell_Type& cell) {
  return Scale_By_Reciprocal(b, cell, 0.25f);
}
Aniso6 Aniso_U_to_Beta(const Aniso6& u, const Cell_Type& cell) {
  return Scale_By_Reciprocal(u, cell, Two_Pi2);
}

Aniso6 Aniso_B_to_U(const Aniso6& b) {
  Aniso6 r{};
  for (int k = 0; k < 6; ++k) r[k] = b[k] / Eight_Pi2;
  return r;
}

Aniso6 Aniso_U_to_B(const Aniso6& u) {
  Aniso6 r{};
  for (int k = 0; k < 6; ++k) r[k] = u[k] * Eight_Pi2;
  return r;
}

Aniso6 Aniso_Beta_to_B(const Aniso6& beta, const Cell_Type& cell) {
  Aniso6 r{};
  for (int k = 0; k < 3; ++k) r[k] = 4.0f * beta[k] / cell.GR[k][k];
  for (int k = 3; k < 6; ++k)
    r[k] = 4.0f * beta[k] / (cell.recip_lengths[Pair_I[k]] * cell.recip_lengths[Pair_J[k]]);
  return r;
}

Aniso6 Aniso_Beta_to_U(const Aniso6& beta, const Cell_Type& cell) {
  Aniso6 r{};
  for (int k = 0; k < 3; ++k) r[k] = beta[k] / (cell.GR[k][k] * Two_Pi2);
  for (int k = 3; k < 6; ++k)
    r[k] = beta[k] / (cell.recip_lengths[Pair_I[k]] * Two_Pi2 * cell.recip_lengths[Pair_J[k]]);
  return r;
}

Aniso6 Beta_From_Isotropic_B(float b, const Cell_Type& cell) {
  const float h = 0.25f * b;
  const Mat3& o = cell.Orth_Cr_cel;
  Aniso6 r{};
  for (int k = 0; k < 6; ++k) {
    const int i = Pair_I[k], j = Pair_J[k];
    r[k] = h * (o[i][0] * o[j][0] + o[i][1] * o[j][1] + o[i][2] * o[j][2]);
  }
  return r;
}

Mat3 Metric_From_Parameters(const Vec3& lengths, const Vec3& angles) {
  return Metric_From(lengths, Angle_Trig(angles).c);
}

Mat3 Rotation_Matrix_About_Axis(const Vec3& axis, float angle) {
  const float n = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
  Vec3 u{0.0f, 0.0f, 1.0f};
  if (!(n < 1.1754944e-38f)) u = {axis[0] / n, axis[1] / n, axis[2] / n};
  const float c = Cosd(angle), s = Sind(angle), t = 1.0f - c;
  const float x = u[0], y = u[1], z = u[2];
  return {{{x * x * t + c, x * y * t - s * z, x * z * t + s * y},
           {x * y * t + s * z, y * y * t + c, y * z * t - s * x},
           {x * z * t - s * y, y * z * t + s * x, z * z * t + c}}};
}

Mat3 Rotation_Matrix_About_Axis(const Vec3& axis, float angle, const Cell_Type& cell) {
  return Rotation_Matrix_About_Axis(Product(cell.Cr_Orth_cel, axis), angle);
}

float Equivalent_Isotropic_U(const Cell_Type& cell, const Aniso6& u) {
  const float a = cell.lengths[0], b = cell.lengths[1], c = cell.lengths[2];
  const float as = cell.recip_lengths[0], bs = cell.recip_lengths[1], cs = cell.recip_lengths[2];
  const Angle_Trig tr(cell.angles);
  const float ca = tr.c[0], cb = tr.c[1], cg = tr.c[2];
  const float s = a * as * (as * a * u[0] + cg * bs * b * 2.0f * u[3] + cb * cs * c * 2.0f * u[4]) +
                  b * bs * (bs * b * u[1] + ca * cs * c * 2.0f * u[5]) + cs * cs * c * c * u[2];
  return 0.33333334f * s;
}

// ===========================================================================
// Cell transformation and Niggli reduction
// ===========================================================================

void Transform_Cell_By_Matrix(const Cell_Type& old_cell, const Mat3& t, Cell_Type& new_cell,
                              std::optional<std::string_view> option) {
  const bool use_transpose =
      option && (option->substr(0, 2) == "it" || option->substr(0, 2) == "IT");
  const Mat3 g = Transformed_Metric(old_cell.GD, use_transpose ? Transposed(t) : t);
  Vec3 lengths{}, angles{};
  Parameters_From_Metric(g, lengths, angles);
  Build_Cell_Metrics(lengths, angles, new_cell);
}

void Primitive_Cell_From_Centring(std::string_view centring, const Cell_Type& centred,
                                  Cell_Type& primitive, Mat3& t) {
  constexpr float H = 0.5f, T1 = 0.33333334f, T2 = 0.6666667f;
  const std::string_view given = ORBX_Kit::Trim_Left(centring);
  const char letter = given.empty() ? ' ' : ORBX_Text::Upper_Case_Copy(given.substr(0, 1))[0];
  switch (letter) {
    case 'A':
      t = {{{1, 0, 0}, {0, H, H}, {0, -H, H}}};
      break;
    case 'B':
      t = {{{H, 0, H}, {0, 1, 0}, {-H, 0, H}}};
      break;
    case 'C':
      t = {{{H, H, 0}, {-H, H, 0}, {0, 0, 1}}};
      break;
    case 'I':
      t = {{{1, 0, 0}, {0, 1, 0}, {H, H, H}}};
      break;
    case 'R':
      t = {{{T2, T1, T1}, {-T1, T1, T1}, {-T1, -T2, T1}}};
      break;
    case 'F':
      t = {{{H, 0, H}, {H, H, 0}, {0, H, H}}};
      break;
    default:
      t = Identity3;
      primitive = centred;
      return;
  }
  Vec3 lengths{}, angles{};
  Parameters_From_Vectors(Product(centred.Cr_Orth_cel, t[0]), Product(centred.Cr_Orth_cel, t[1]),
                          Product(centred.Cr_Orth_cel, t[2]), lengths, angles);
  Build_Cell_Metrics(lengths, angles, primitive);
}

namespace {

// The first unimodular integer matrix with elements in -2..2 (enumerated
// with element (1,1) in the outermost loop, then (2,1), (3,1), (1,2), ...,
// (3,3) innermost, each counting up) that takes the cell of metric g to the
// target parameters within tol.  The determinant is expanded along the
// third column, whose cofactors are fixed once the first two columns are.
// Each candidate is compared with the parameters of the cell
// Transform_Cell_By_Matrix would build.  last receives the last candidate
// examined.
bool Search_Unimodular(const Mat3& g, const Cell_Parameters& target, float tol, Mat3& last) {
  int m[3][3];
  auto& [m11, m12, m13] = m[0];
  auto& [m21, m22, m23] = m[1];
  auto& [m31, m32, m33] = m[2];
  for (m11 = -2; m11 <= 2; ++m11)
    for (m21 = -2; m21 <= 2; ++m21)
      for (m31 = -2; m31 <= 2; ++m31)
        for (m12 = -2; m12 <= 2; ++m12)
          for (m22 = -2; m22 <= 2; ++m22)
            for (m32 = -2; m32 <= 2; ++m32) {
              const int c13 = m21 * m32 - m31 * m22;
              const int c23 = m31 * m12 - m11 * m32;
              const int c33 = m11 * m22 - m21 * m12;
              if (c13 == 0 && c23 == 0 && c33 == 0) continue;
              for (m13 = -2; m13 <= 2; ++m13)
                for (m23 = -2; m23 <= 2; ++m23)
                  for (m33 = -2; m33 <= 2; ++m33) {
                    if (m13 * c13 + m23 * c23 + m33 * c33 != 1) continue;
                    for (int i = 0; i < 3; ++i)
                      for (int j = 0; j < 3; ++j) last[i][j] = static_cast<float>(m[i][j]);
                    Vec3 lengths{}, angles{};
                    Parameters_From_Metric(Transformed_Metric(g, last), lengths, angles);
                    Stored_Angles(angles);
                    const float d =
                        std::fabs(lengths[0] - target[0]) + std::fabs(lengths[1] - target[1]) +
                        std::fabs(lengths[2] - target[2]) + std::fabs(angles[0] - target[3]) +
                        std::fabs(angles[1] - target[4]) + std::fabs(angles[2] - target[5]);
                    if (d < tol) return true;
                  }
            }
  return false;
}

}  // namespace

void Find_Cell_Transformation(const Cell_Type& cell, const Cell_Parameters& target, Mat3& t,
                              bool& found, float tol) {
  t = Mat3{};
  found = Search_Unimodular(cell.GD, target, tol, t);
}

void Niggli_Cell_NiggliMat(Niggli_Matrix& n, Niggli_Parameters* normalised, Cell_Type* reduced,
                           Mat3* trans) {
  float A = n[0][0], B = n[0][1], C = n[0][2];
  float xi = 2.0f * n[1][0], eta = 2.0f * n[1][1], zeta = 2.0f * n[1][2];
  const float eps = 1.0e-4f * std::pow(A * B * C, 0.16666667f);

  // The cell before the reduction, from which the transformation is found.
  Cell_Type start;
  if (trans) {
    Vec3 lengths{}, angles{};
    Parameters_From_Niggli(A, B, C, xi, eta, zeta, lengths, angles);
    Build_Cell_Metrics(lengths, angles, start);
  }

  // x is greater than y, and x lies within eps of y.
  auto gt = [eps](float x, float y) { return x - eps > y; };
  auto near = [&gt](float x, float y) { return !gt(x, y) && !gt(y, x); };
  auto sign_of = [eps](float x) { return std::fabs(x) < eps ? 0 : (x < -eps ? -1 : 1); };
  auto sigma_of = [eps](float x) { return x < -eps ? -1.0f : 1.0f; };

  int passes = 0;
  bool reduced_ok = false;
  while (true) {
    if (++passes > 100) break;
    // Order A <= B <= C with the tie rules on |xi|, |eta|, |zeta|.
    if (gt(A, B) || (near(A, B) && gt(std::fabs(xi), std::fabs(eta)))) {
      std::swap(A, B);
      std::swap(xi, eta);
    }
    if (gt(B, C) || (near(B, C) && gt(std::fabs(eta), std::fabs(zeta)))) {
      std::swap(B, C);
      std::swap(eta, zeta);
      continue;
    }
    // All acute or all non-acute.
    if (sign_of(xi) * sign_of(eta) * sign_of(zeta) > 0) {
      xi = std::fabs(xi);
      eta = std::fabs(eta);
      zeta = std::fabs(zeta);
    } else {
      xi = -std::fabs(xi);
      eta = -std::fabs(eta);
      zeta = -std::fabs(zeta);
    }
    // Shorten by the edge of square `limit`: x the product with that edge,
    // y and z the other two products (ties), `big` the square that changes.
    auto shorten = [&](float& x, float limit, float y, float& z, float& big) {
      if (!(gt(std::fabs(x), limit) || (near(x, limit) && gt(y, 2.0f * z)) ||
            (near(x, -limit) && y < -eps)))
        return false;
      const float s = sigma_of(x);
      big = (big + limit) - s * x;
      z = z - s * y;
      x = x - 2.0f * s * limit;
      return true;
    };
    if (shorten(xi, B, zeta, eta, C)) continue;
    if (shorten(eta, A, zeta, xi, C)) continue;
    if (shorten(zeta, A, eta, xi, B)) continue;
    const float sum = B + xi + eta + zeta + A;
    if (sum < -eps || (std::fabs(sum) < eps && 2.0f * (A + eta) + zeta > eps)) {
      C = C + B + xi + eta + zeta + A;
      xi = 2.0f * B + xi + zeta;
      eta = eta + zeta + 2.0f * A;
      continue;
    }
    reduced_ok = true;
    break;
  }

  n[0] = {A, B, C};
  n[1] = {0.5f * xi, 0.5f * eta, 0.5f * zeta};
  if (!reduced_ok) {
    Error::Set(" The limit of iterations in Niggli_Cell_NiggliMat has been reached!");
    return;
  }
  if (normalised) *normalised = {A / C, B / C, xi / C, eta / C, zeta / C};
  if (!reduced) return;

  Vec3 lengths{}, angles{};
  Parameters_From_Niggli(A, B, C, xi, eta, zeta, lengths, angles);
  Build_Cell_Metrics(lengths, angles, *reduced);
  if (!trans || Cell_Error) return;

  const Cell_Parameters target{reduced->lengths[0], reduced->lengths[1], reduced->lengths[2],
                               reduced->angles[0],  reduced->angles[1],  reduced->angles[2]};
  Mat3 t{};
  *trans = Search_Unimodular(start.GD, target, 0.3f, t) ? t : Identity3;
}

void Niggli_From_Cell_Parameters(Cell_Parameters& params, Niggli_Parameters* normalised,
                                 Cell_Type* reduced, Mat3* trans) {
  const float a = params[0], b = params[1], c = params[2];
  Niggli_Matrix n{{{a * a, b * b, c * c},
                   {b * c * Cosd(params[3]), c * a * Cosd(params[4]), a * b * Cosd(params[5])}}};
  Cell_Type cell;
  Niggli_Cell_NiggliMat(n, normalised, &cell, trans);
  if (Cell_Error) return;
  if (reduced) *reduced = cell;
  Vec3 lengths{}, angles{};
  Parameters_From_Products(n[0][0], n[0][1], n[0][2], n[1][0], n[1][1], n[1][2], lengths, angles);
  params = {lengths[0], lengths[1], lengths[2], angles[0], angles[1], angles[2]};
}

// ===========================================================================
// Niggli cell from scalars, a cell or basis vectors
// ===========================================================================

namespace {

Niggli_Matrix Niggli_Matrix_Of(const Mat3& gd) {
  return {{{gd[0][0], gd[1][1], gd[2][2]}, {gd[1][2], gd[0][2], gd[0][1]}}};
}

}  // namespace

void Niggli_Cell_From_Scalars(float& a, float& b, float& c, float& alpha, float& beta, float& gamma,
                              Niggli_Parameters* normalised, Cell_Type* reduced, Mat3* trans) {
  Reset_Cell_Error();
  if (gamma + 1.0f > alpha + beta || beta + 1.0f > alpha + gamma || alpha + 1.0f > beta + gamma) {
    Error::Set(" The provided angles cannot set a unit cell!");
    return;
  }
  Cell_Type cell;
  Build_Cell_Metrics({a, b, c}, {alpha, beta, gamma}, cell);
  if (Cell_Error) return;
  Niggli_Matrix n = Niggli_Matrix_Of(cell.GD);
  Niggli_Cell_NiggliMat(n, normalised, &cell, trans);
  if (Cell_Error) return;
  if (reduced) {
    *reduced = cell;
    return;
  }
  a = cell.lengths[0];
  b = cell.lengths[1];
  c = cell.lengths[2];
  alpha = cell.angles[0];
  beta = cell.angles[1];
  gamma = cell.angles[2];
}

void Niggli_Cell_Of_Cell(Cell_Type& cell, Niggli_Parameters* normalised, Cell_Type* reduced,
                         Mat3* trans) {
  Reset_Cell_Error();
  Cell_Type work = cell;
  Niggli_Matrix n = Niggli_Matrix_Of(work.GD);
  Niggli_Cell_NiggliMat(n, normalised, &work, trans);
  if (Cell_Error) return;
  if (reduced)
    *reduced = work;
  else
    cell = work;
}

void Niggli_Cell_From_Vectors(const Vec3& v1, const Vec3& v2, const Vec3& v3,
                              Niggli_Parameters* normalised, Cell_Type* reduced, Mat3* trans) {
  if (std::fabs(VA::Triple_Product_Real(v1, v2, v3)) < 1.0e-4f) {
    Error::Set(" The three input vectors are nor linearly independent!");
    return;
  }
  Niggli_Matrix n{
      {{Dot(v1, v1), Dot(v2, v2), Dot(v3, v3)}, {Dot(v2, v3), Dot(v1, v3), Dot(v1, v2)}}};
  Cell_Type cell;
  Niggli_Cell_NiggliMat(n, normalised, &cell, trans);
  if (!Cell_Error && reduced) *reduced = cell;
}

// ===========================================================================
// Lattice classification by two-fold axes
// ===========================================================================

namespace {

Vec3 Cross(const Vec3& a, const Vec3& b) { return VA::Vector_Cross_Product(a, b); }

Vec3 Combine(const Mat3& frame, const Int3& v) {
  const Vec3 r{static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
  return Product(frame, r);
}

// Angle between two vectors, degrees.
float Angle_Between(const Vec3& u, const Vec3& v) { return Acosd(Dot(u, v) / (Norm(u) * Norm(v))); }

}  // namespace

void Search_Twofold_Axes(const Cell_Type& cell, float tolerance, Twofold_Axes& axes) {
  axes = Twofold_Axes{};
  axes.frame = cell.Cr_Orth_cel;
  const Vec3 a = Column(cell.Cr_Orth_cel, 0), b = Column(cell.Cr_Orth_cel, 1),
             c = Column(cell.Cr_Orth_cel, 2);
  const float v = cell.volume;
  auto scaled = [v](Vec3 x) {
    for (float& e : x) e /= v;
    return x;
  };
  const Vec3 as = scaled(Cross(b, c)), bs = scaled(Cross(c, a)), cs = scaled(Cross(a, b));

  struct Found {
    Vec3 cart;
    Int3 uvw, hkl;
    int dot;
    float deviation, length;
  };
  std::vector<Found> kept;
  kept.reserve(Max_Twofold_Axes);
  const Int3 probe{17, 41, 71};
  bool full = false;
  for (int u = 2; u >= 0 && !full; --u)
    for (int vv = 2; vv >= -2 && !full; --vv)
      for (int w = 2; w >= -2 && !full; --w) {
        const Int3 uvw{u, vv, w};
        if (Reducible(uvw)) continue;
        for (int h = 2; h >= 0 && !full; --h)
          for (int k = 2; k >= -2 && !full; --k)
            for (int l = 2; l >= -2 && !full; --l) {
              const Int3 hkl{h, k, l};
              if (Reducible(hkl)) continue;
              const int dot = std::abs(u * h + vv * k + w * l);
              if (dot != 1 && dot != 2) continue;
              Vec3 t{}, r{};
              for (int i = 0; i < 3; ++i) {
                t[i] = u * a[i] + vv * b[i] + w * c[i];
                r[i] = h * as[i] + k * bs[i] + l * cs[i];
              }
              const float deviation =
                  NU::Arctan_Degrees_sp(Norm(Cross(t, r)) / static_cast<float>(dot));
              if (deviation > tolerance) continue;
              const bool parallel = std::any_of(kept.begin(), kept.end(), [&](const Found& f) {
                return VA::Triple_Product_Int(probe, uvw, f.uvw) == 0;
              });
              if (parallel) continue;
              kept.push_back({t, uvw, hkl, dot, deviation, Norm(t)});
              // The record holds 12 axes: the search ends with the 12th.
              full = static_cast<int>(kept.size()) == Max_Twofold_Axes;
            }
      }

  std::vector<float> lengths(kept.size());
  for (std::size_t i = 0; i < kept.size(); ++i) lengths[i] = kept[i].length;
  std::vector<int> order;
  NU::SORT_Real_Index(lengths, static_cast<int>(lengths.size()), order);
  axes.count = static_cast<int>(kept.size());
  axes.tolerance = tolerance;
  for (int i = 0; i < axes.count; ++i) {
    const Found& f = kept[static_cast<std::size_t>(order[static_cast<std::size_t>(i)] - 1)];
    axes.cartesian_axes[i] = f.cart;
    axes.direct_indices[i] = f.uvw;
    axes.reciprocal_indices[i] = f.hkl;
    axes.dot[i] = f.dot;
    axes.deviation[i] = f.deviation;
    axes.length[i] = f.length;
  }
}

namespace {

constexpr int Max_Monoclinic_Candidates = 48;

// The centring named by which of b+c, a+b+c, a+b, a+c is a lattice vector
// of the primitive cell (reducible); 0 when none is.
char Centring_Letter(const Int_Mat3& t, bool test_b_face) {
  const Int3 &a = t[0], &b = t[1], &c = t[2];
  if (Reducible(Added(b, c))) return 'A';
  if (Reducible(Added(Added(a, b), c))) return 'I';
  if (Reducible(Added(a, b))) return 'C';
  if (test_b_face && Reducible(Added(a, c))) return 'B';
  return 0;
}

Int3 Negated(const Int3& v) { return {-v[0], -v[1], -v[2]}; }

// "<system>, X-centred cell" for a doubled cell, X named by centring_of
// (the message is left as it was when no centring vector is found).
void Two_Point_Message(std::string_view system, const Int_Mat3& t, bool test_b_face,
                       std::string& message) {
  const char letter = Centring_Letter(t, test_b_face);
  if (letter != 0) message = std::string(system) + ", " + letter + "-centred cell";
}

// Orthorhombic and cubic cells named by the number d of lattice points in
// the conventional cell.
void Orthogonal_Cell_Message(std::string_view system, const Int_Mat3& t, int d,
                             std::string& message) {
  if (d == 1)
    message = std::string(system) + ", Primitive cell";
  else if (d == 2)
    Two_Point_Message(system, t, true, message);
  else if (d > 2)
    message = std::string(system) + ", F-centred cell";
}

}  // namespace

void Classify_Lattice_Twofold(const Twofold_Axes& axes, Cell_Type& conventional, Int_Mat3& t,
                              std::string& message, bool& ok, std::optional<float> delta_arg) {
  t = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  ok = true;
  const float tau = axes.tolerance;
  const float delta = delta_arg.value_or(0.2f);
  const float cos_perp = Cosd(90.0f - tau);
  const Mat3& frame = axes.frame;
  auto cart = [&frame](const Int3& v) { return Combine(frame, v); };
  auto perpendicular = [&](const Vec3& u, const Vec3& v) {
    return std::fabs(Dot(u, v) / (Norm(u) * Norm(v))) < cos_perp;
  };
  auto fail = [&](std::string_view text) {
    message.assign(text);
    ok = false;
  };
  // The candidate lattice vectors [ijk], i, j = -3..3, k = 0..3.
  auto for_each_candidate = [](auto&& visit) {
    for (int i = -3; i <= 3; ++i)
      for (int j = -3; j <= 3; ++j)
        for (int k = 0; k <= 3; ++k) {
          const Int3 v{i, j, k};
          if (Reducible(v)) continue;
          if (!visit(v)) return;
        }
  };
  auto det_t = [&t]() { return VA::Determinant_Int3(t); };
  // Rows a, b, c from the axes i, j, k; c turned to make the basis
  // right-handed; returns |det T|.
  auto take_axes = [&](int i, int j, int k) {
    t = {axes.direct_indices[i], axes.direct_indices[j], axes.direct_indices[k]};
    if (det_t() < 0) t[2] = Negated(t[2]);
    return std::abs(det_t());
  };
  const int count = axes.count;
  const std::array<Int3, Max_Twofold_Axes>& uvw = axes.direct_indices;
  std::array<Vec3, Max_Twofold_Axes> ax{};
  for (int i = 0; i < Max_Twofold_Axes; ++i) ax[i] = cart(uvw[i]);

  switch (count) {
    case 1: {  // monoclinic: b along the axis
      t[1] = uvw[0];
      const Vec3 bv = ax[0];
      std::vector<Int3> listed;
      std::vector<float> len;
      bool overflow = false;
      for_each_candidate([&](const Int3& v) {
        const Vec3 cv = cart(v);
        if (!perpendicular(cv, bv)) return true;
        for (const Int3& l : listed)
          if (NU::Int_Vectors_Proportional(std::span<const int>(v), std::span<const int>(l), 3))
            return true;
        if (static_cast<int>(listed.size()) == Max_Monoclinic_Candidates) {
          overflow = true;
          return false;
        }
        listed.push_back(v);
        len.push_back(Norm(cv));
        return true;
      });
      if (overflow) {
        fail(
            "More than 48 lattice vectors perpendicular to the two-fold axis: tolerance too large");
        return;
      }
      if (listed.size() < 2) {
        fail("Lattice vectors perpendicular to the two-fold axis not found!");
        return;
      }
      std::size_t ia = 0;
      for (std::size_t i = 1; i < listed.size(); ++i)
        if (len[i] < len[ia]) ia = i;
      std::size_t ic = ia == 0 ? 1 : 0;
      for (std::size_t i = 0; i < listed.size(); ++i)
        if (i != ia && len[i] < len[ic]) ic = i;
      t[0] = listed[ia];
      t[2] = listed[ic];
      if (det_t() < 0) t[1] = Negated(t[1]);
      if (Dot(cart(t[0]), cart(t[2])) > 0.0f) {
        t[1] = Negated(t[1]);
        t[2] = Negated(t[2]);
      }
      const int d = std::abs(det_t());
      if (d == 1) {
        message = "Monoclinic, primitive cell";
      } else if (d == 2) {
        Two_Point_Message("Monoclinic", t, false, message);
      } else if (d > 2) {
        fail("Error in monoclinic cell");
      }
      break;
    }
    case 3: {
      int ia = 0, ic = 0;
      for (int i = 1; i < 3; ++i) {
        if (axes.length[i] < axes.length[ia]) ia = i;
        if (axes.length[i] > axes.length[ic]) ic = i;
      }
      int ib = 3 - ia - ic;
      if (ia == ic) {
        ia = 0;
        ib = 1;
        ic = 2;
      }
      t[0] = uvw[ia];
      t[1] = uvw[ib];
      t[2] = uvw[ic];
      const Vec3 a = ax[ia], b = ax[ib], c = ax[ic];
      if (perpendicular(b, c) && perpendicular(c, a) && perpendicular(a, b)) {
        Orthogonal_Cell_Message("Orthorhombic", t, take_axes(ia, ib, ic), message);
        break;
      }
      // Trigonal test: two axes at 120 (or 60) degrees.
      constexpr std::string_view trigonal_failed =
          "Trigonal/Rhombohedral test failed! Supply only one two-fold axis";
      const std::array<std::array<Int3, 2>, 3> pairs{{{t[1], t[2]}, {t[2], t[0]}, {t[0], t[1]}}};
      std::array<float, 3> theta{};
      for (int k = 0; k < 3; ++k) theta[k] = Angle_Between(cart(pairs[k][0]), cart(pairs[k][1]));
      int kk = -1, s = 1;
      for (int k = 0; k < 3 && kk < 0; ++k)
        if (std::fabs(theta[k] - 120.0f) < tau) kk = k;
      if (kk < 0) {
        s = -1;
        for (int k = 0; k < 3 && kk < 0; ++k)
          if (std::fabs(theta[k] - 60.0f) < tau) kk = k;
      }
      if (kk < 0) {
        fail(trigonal_failed);
        return;
      }
      const Int3 p = pairs[kk][0], q = pairs[kk][1];
      const bool p_shorter = Norm(cart(p)) <= Norm(cart(q));
      const Int3 na = p_shorter ? p : q;
      const Int3 nb = p_shorter ? q : p;
      t[0] = na;
      t[1] = s > 0 ? nb : Negated(nb);
      const Vec3 va = cart(t[0]), vb = cart(t[1]);
      bool have_c = false;
      for_each_candidate([&](const Int3& v) {
        const Vec3 cv = cart(v);
        if (perpendicular(cv, va) && perpendicular(cv, vb)) {
          t[2] = v;
          have_c = true;
          return false;
        }
        return true;
      });
      if (!have_c) {
        fail(trigonal_failed);
        return;
      }
      if (det_t() < 0) t[2] = Negated(t[2]);
      const int d = std::abs(det_t());
      if (d == 1) {
        message = "Primitive hexagonal cell";
      } else if (d == 3) {
        const Int3 r = Added(Added(Added(t[0], t[0]), t[1]), t[2]);
        message = Reducible(r) ? "Rhombohedral, obverse setting cell"
                               : "Rhombohedral, reverse setting cell";
      }
      break;
    }
    case 5: {  // tetragonal: a and b at 45 degrees to the diagonals
      std::array<bool, 5> marked{};
      int ia = -1, ib = -1;
      for (int i = 0; i < 5; ++i)
        for (int j = i + 1; j < 5; ++j) {
          const float ang = Angle_Between(ax[i], ax[j]);
          if (std::fabs(ang - 45.0f) < tau || std::fabs(ang - 135.0f) < tau) {
            marked[i] = marked[j] = true;
            const int pick = axes.length[j] < axes.length[i] ? j : i;
            if (ia < 0)
              ia = pick;
            else
              ib = pick;
          }
        }
      if (ia < 0 || ib < 0) {
        fail("Basis vectors a-b not found!");
        return;
      }
      int ic = -1;
      for (int i = 0; i < 5 && ic < 0; ++i)
        if (!marked[i]) ic = i;
      if (ic < 0) {
        fail("The c-axis of a tetragonal cell was not found!");
        return;
      }
      const int d = take_axes(ia, ib, ic);
      if (d == 1) {
        message = "Tetragonal, Primitive cell";
      } else if (d == 2) {
        message = "Tetragonal, I-centred cell";
      } else if (d > 2) {
        fail("Error in tetragonal cell");
        return;
      }
      break;
    }
    case 7: {  // hexagonal
      int ia = -1, ib = -1;
      for (int i = 0; i < 7 && ia < 0; ++i)
        for (int j = i + 1; j < 7; ++j)
          if (std::fabs(Angle_Between(ax[i], ax[j]) - 120.0f) < tau &&
              std::fabs(axes.length[i] - axes.length[j]) < delta) {
            ia = i;
            ib = j;
            break;
          }
      if (ia < 0) {
        ok = false;
        return;
      }
      int ic = -1;
      for (int i = 0; i < 7 && ic < 0; ++i)
        if (perpendicular(ax[i], ax[ia]) && perpendicular(ax[i], ax[ib])) ic = i;
      if (ic < 0) {
        fail("The c-axis of a hexagonal cell was not found!");
        return;
      }
      const int d = take_axes(ia, ib, ic);
      if (d == 1)
        message = "Hexagonal, Primitive cell";
      else if (d > 1)
        message = "Hexagonal, centred cell? possible mistake";
      break;
    }
    case 9: {  // cubic
      int ia = -1, ib = -1, ic = -1;
      for (int i = 0; i < 9 && ia < 0; ++i)
        for (int j = i + 1; j < 9 && ia < 0; ++j)
          for (int k = j + 1; k < 9; ++k) {
            const float li = axes.length[i], lj = axes.length[j], lk = axes.length[k];
            if (perpendicular(ax[i], ax[j]) && perpendicular(ax[j], ax[k]) &&
                perpendicular(ax[i], ax[k]) && std::fabs(li - lj) < delta &&
                std::fabs(li - lk) < delta && std::fabs(lj - lk) < delta) {
              ia = i;
              ib = j;
              ic = k;
              break;
            }
          }
      if (ia < 0) {
        fail("Pseudo-cubic but tolerance too small ... ");
        return;
      }
      Orthogonal_Cell_Message("Cubic", t, take_axes(ia, ib, ic), message);
      break;
    }
    default:
      fail("Wrong number of two-fold axes! " + Format_IO::Write("(i3)", count));
      return;
  }

  Vec3 lengths{}, angles{};
  Parameters_From_Vectors(cart(t[0]), cart(t[1]), cart(t[2]), lengths, angles);
  Build_Cell_Metrics(lengths, angles, conventional);
}

void Crystal_Family_From_Cell(const Vec3& lengths, const Vec3& angles, std::string& family,
                              std::string& symbol, std::string& system) {
  family.clear();
  symbol.clear();
  system.clear();
  auto eq = [](float x, float y) { return std::fabs(x - y) <= 1.0e-4f; };
  const float a = lengths[0], b = lengths[1], c = lengths[2];
  const float al = angles[0], be = angles[1], ga = angles[2];
  const int nl = 1 + (eq(b, a) ? 1 : 0) + (eq(c, a) ? 1 : 0);
  const int na = 1 + (eq(be, al) ? 1 : 0) + (eq(ga, al) ? 1 : 0);
  auto set = [&](const char* f, const char* s, const char* y) {
    family = f;
    symbol = s;
    system = y;
  };
  if (na == 1 && nl == 1) {
    set("Triclinic", "a", "Triclinic");
  } else if (na == 2 && eq(be, al) && eq(ga, 120.0f) && eq(a, b)) {
    set("Hexagonal", "h", "Hexagonal");
  } else if (na == 2 && eq(be, al) && !eq(ga, 120.0f)) {
    set("Monoclinic", "m", "Monoclinic");
  } else if (na == 2 && !eq(be, al) && eq(al, 90.0f)) {
    set("Monoclinic", "m", "Monoclinic");
  } else if (na == 3 && !eq(al, 90.0f) && nl == 3) {
    set("Hexagonal", "h", "Trigonal");
  } else if (na == 3 && eq(al, 90.0f) && nl == 1) {
    set("Orthorhombic", "o", "Orthorhombic");
  } else if (na == 3 && eq(al, 90.0f) && nl == 2 && eq(a, b)) {
    set("Tetragonal", "t", "Tetragonal");
  } else if (na == 3 && eq(al, 90.0f) && nl == 3) {
    set("Cubic", "c", "Cubic");
  } else {
    Error::Set(" Error obtaining Crystal Familiy");
  }
}

// ===========================================================================
// Binary cell block and metrics listing
// ===========================================================================

namespace {

// Little-endian single-precision reals and one letter, in the block order.
class Block_Writer {
 public:
  explicit Block_Writer(std::array<std::byte, Cell_Binary_Size>& b) : buf_(b) {}
  void Put(float x) {
    std::uint32_t u = std::bit_cast<std::uint32_t>(x);
    for (int k = 0; k < 4; ++k) buf_[pos_++] = static_cast<std::byte>((u >> (8 * k)) & 0xffu);
  }
  void Put(const Vec3& v) {
    for (float x : v) Put(x);
  }
  void Put(const Mat3& m) {  // column by column
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) Put(m[i][j]);
  }
  void Put(char c) { buf_[pos_++] = static_cast<std::byte>(c); }

 private:
  std::array<std::byte, Cell_Binary_Size>& buf_;
  std::size_t pos_ = 0;
};

class Block_Reader {
 public:
  explicit Block_Reader(const std::array<std::byte, Cell_Binary_Size>& b) : buf_(b) {}
  void Get(float& x) {
    std::uint32_t u = 0;
    for (int k = 0; k < 4; ++k) u |= static_cast<std::uint32_t>(buf_[pos_++]) << (8 * k);
    x = std::bit_cast<float>(u);
  }
  void Get(Vec3& v) {
    for (float& x : v) Get(x);
  }
  void Get(Mat3& m) {
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) Get(m[i][j]);
  }
  void Get(char& c) { c = static_cast<char>(buf_[pos_++]); }

 private:
  const std::array<std::byte, Cell_Binary_Size>& buf_;
  std::size_t pos_ = 0;
};

// The fields of the block in their order, for writing and for reading.
template <class Cell, class Io>
void Transfer_Block(Cell& cell, Io& io) {
  for (auto* v : {&cell.lengths, &cell.angles, &cell.length_sigmas, &cell.angle_sigmas,
                  &cell.recip_lengths, &cell.recip_angles})
    io(*v);
  for (auto* m :
       {&cell.GD, &cell.GR, &cell.Cr_Orth_cel, &cell.Orth_Cr_cel, &cell.BL_M, &cell.BL_Minv})
    io(*m);
  io(cell.volume);
  io(cell.recip_volume);
  io(cell.frame);
}

}  // namespace

void Write_Cell_Binary(const Cell_Type& cell, int unit) {
  std::array<std::byte, Cell_Binary_Size> buf{};
  Block_Writer w(buf);
  auto io = [&w](const auto& x) { w.Put(x); };
  Transfer_Block(cell, io);
  File_Units::Write_Bytes(unit, buf);
}

void Read_Cell_Binary(Cell_Type& cell, int unit, bool& ok) {
  ok = true;
  std::array<std::byte, Cell_Binary_Size> buf{};
  if (File_Units::Read_Bytes(unit, buf) != 0) {
    ok = false;  // the record keeps what it held
    return;
  }
  Block_Reader r(buf);
  auto io = [&r](auto& x) { r.Get(x); };
  Transfer_Block(cell, io);
}

void Write_Cell_Metrics(const Cell_Type& cell, int unit) {
  auto line = [unit](std::string_view text) { File_Units::Write(unit, "(a)", text); };
  auto rows = [unit](std::string_view fmt, const Mat3& left, const Mat3& right) {
    for (int i = 0; i < 3; ++i) File_Units::Write(unit, fmt, left[i], right[i]);
  };
  const Vec3& l = cell.lengths;
  const Vec3& g = cell.angles;
  const Vec3& rl = cell.recip_lengths;
  const Vec3& rg = cell.recip_angles;
  line("");
  line("        Metric information:");
  line("        -------------------");
  line("");
  line(" => Direct cell parameters:");
  line("");
  File_Units::Write(unit, "(a,f12.4,a,f12.4,a,f12.4)", "         a = ", l[0], "      b = ", l[1],
                    "      c = ", l[2]);
  File_Units::Write(unit, "(a,f12.3,a,f12.3,a,f12.3)", "     alpha = ", g[0], "   beta = ", g[1],
                    "  gamma = ", g[2]);
  File_Units::Write(unit, "(a,f12.4)",
                    "                        Direct Cell Volume = ", cell.volume);
  line("");
  line(" => Reciprocal cell parameters:");
  line("");
  File_Units::Write(unit, "(a,f12.6,a,f12.6,a,f12.6)", "         a*= ", rl[0], "      b*= ", rl[1],
                    "      c*= ", rl[2]);
  File_Units::Write(unit, "(a,f12.3,a,f12.3,a,f12.3)", "     alpha*= ", rg[0], "   beta*= ", rg[1],
                    "  gamma*= ", rg[2]);
  File_Units::Write(unit, "(a,f12.8)",
                    "                    Reciprocal Cell Volume = ", 1.0f / cell.volume);
  line("");
  line(" => Direct and Reciprocal Metric Tensors:");
  line("");
  line("                   GD                                       GR");
  rows("(3f12.4,6x,3f12.6)", cell.GD, cell.GR);
  line("");
  if (Is_Frame_A(cell.frame))
    line(" =>  Cartesian frame: x // a; y is in the ab-plane; z is x ^ y   ");
  else
    line(" =>  Cartesian frame: z // c; y is in the bc-plane; x is y ^ z   ");
  line("");
  line("     Crystal_to_Orthonormal_Matrix              Orthonormal_to_Crystal Matrix");
  line("              Cr_Orth_cel                               Orth_Cr_cel  ");
  rows("(3f12.4,6x,3f12.6)", cell.Cr_Orth_cel, cell.Orth_Cr_cel);
  line("");
  line("     Busing-Levy B-matrix: Hc=B.H            Inverse of the Busing-Levy B-matrix");
  line("                BL_M                                      BL_Minv  ");
  rows("(3f12.6,6x,3f12.4)", cell.BL_M, cell.BL_Minv);
}

// ===========================================================================
// Shortest lattice vectors in a zone or plane
// ===========================================================================

void Plane_Lattice_Basis(float limit, const Int3& n, const Cell_Type& cell, Plane_Basis& basis,
                         bool& found, bool in_plane) {
  basis.leading = 0;
  basis.n = n;
  found = false;
  Int3 v1{71, 121, 113}, v2{117, 91, -111};
  float k1 = 100000.0f, k2 = 100000.0f;

  int m = 0;
  for (int j = 1; j < 3; ++j)
    if (std::abs(n[j]) > std::abs(n[m])) m = j;
  Int3 nn = n;
  if (nn[m] < 0) nn = Negated(nn);
  const int outer = m == 0 ? 1 : 0;
  const int inner = m == 2 ? 1 : 2;
  const int d = 3 * std::abs(nn[m]);

  const Mat3& g = in_plane ? cell.GD : cell.GR;
  const float kmax = in_plane ? limit * limit : 1.0f / (limit * limit);
  auto range = [&](int j) {
    const float x = in_plane ? limit / cell.lengths[j] + 1.0f : cell.lengths[j] / limit + 1.0f;
    // Ranges at or beyond D (an infinite or undefined one too) are D, and a
    // negative one (an empty range) is cut to -(D + 1), so that the rounding
    // never overflows.
    if (!(x < static_cast<float>(d))) return d;
    return std::min(d, static_cast<int>(std::lround(std::max(x, -static_cast<float>(d + 1)))));
  };
  const int r_outer = range(outer), r_inner = range(inner);

  int n_first = 0, n_second = 0;
  if (nn[m] != 0) {
    for (int o = r_outer; o >= -r_outer; --o)
      for (int p = r_inner; p >= -r_inner; --p) {
        if (o == 0 && p == 0) continue;
        const int num = -(o * nn[outer] + p * nn[inner]);
        if (num % nn[m] != 0) continue;
        Int3 t{};
        t[outer] = o;
        t[inner] = p;
        t[m] = num / nn[m];
        float k = 0.0f;
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j)
            k += static_cast<float>(t[i]) * g[i][j] * static_cast<float>(t[j]);
        if (k > kmax || k < 1.0e-20f) continue;
        const bool prop =
            NU::Int_Vectors_Proportional(std::span<const int>(t), std::span<const int>(v1), 3);
        if (k < k1) {
          if (!prop) {
            v2 = v1;
            k2 = k1;
            if (n_first > 0) ++n_second;
          }
          v1 = t;
          k1 = k;
          ++n_first;
        } else if (k < k2 && !prop) {
          v2 = t;
          k2 = k;
          ++n_second;
        }
      }
  }
  found = n_first > 0 && n_second > 0;

  auto normalise_sign = [](Int3& v) {
    int negative = 0, zero = 0;
    for (int x : v) {
      if (x < 0) ++negative;
      if (x == 0) ++zero;
    }
    if (negative >= 2 || (negative == 1 && zero == 2)) v = Negated(v);
  };
  normalise_sign(v1);
  normalise_sign(v2);
  basis.v1 = v1;
  basis.v2 = v2;
}

}  // namespace ORBX_Cell
