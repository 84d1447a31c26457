// ORBX_Vector_Algebra: 3D vectors and 3x3 matrices, small geometry, and
// small integer linear systems with free variables.
#include "text_math/orbx_vector_algebra.h"
#include "text_math/kit_math.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "text_math/kit_error.h"
#include "text_math/kit_matrix.h"
#include "text_math/orbx_numerics.h"

namespace ORBX_Vector_Algebra {

// ---------------------------------------------------------------------------
// Module state
// ---------------------------------------------------------------------------

using Error = ORBX_Kit::Module_Error<Vector_Algebra_Error_Flag, Vector_Algebra_Error_Message>;

// The inversion, volume, centroid, diagonalization and linear solver routines call this on entry,
// so a caller has to test the flag before the next such call wipes the message.
void Reset_Error_Vector_Algebra() { Error::Clear(); }

void Set_Vector_Algebra_Tolerance(float tol) { Internal::vector_algebra_tolerance = tol; }
void Reset_Vector_Algebra_Tolerance() { Internal::vector_algebra_tolerance = 1.0e-5f; }

namespace {

// The three pairs of distinct indices of a 3x3 matrix.
constexpr std::size_t Index_Pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};

using ORBX_Kit::Added;
using ORBX_Kit::Difference;
using ORBX_Kit::Dot;
using ORBX_Kit::Product;
using ORBX_Kit::Scaled;

// The matrix with column j replaced by b.
Real_Matrix3 With_Column(Real_Matrix3 a, std::size_t j, const Real_Vector3& b) {
  // The matrix arrives by value, so the replacement changes a local copy and the caller can reuse
  // its matrix for the next column.
  for (std::size_t i = 0; i < 3; ++i) a[i][j] = b[i];
  return a;
}

// Solution of a x = b by Cramer's rule when |det a| is above `limit`.
bool Cramer(const Real_Matrix3& a, const Real_Vector3& b, float limit, Real_Vector3& x) {
  const float det = Determinant_Real3(a);
  // The comparison is written negated so that a NaN determinant is rejected too. On this path x is
  // left untouched.
  if (!(std::fabs(det) > limit)) return false;
  // Component j is the determinant with column j replaced by the right-hand side, divided by the
  // determinant of the system.
  for (std::size_t j = 0; j < 3; ++j) x[j] = Determinant_Real3(With_Column(a, j, b)) / det;
  return true;
}

bool In_Degrees(std::string_view mode) {
  // Only the first letter decides: "D", "deg" and "Degrees" select degrees, while an empty text or
  // any other letter means radians.
  return !mode.empty() && (mode[0] == 'D' || mode[0] == 'd');
}

using ORBX_Kit::Degrees_To_Radians;
using ORBX_Kit::Radians_To_Degrees;

template <class T>
T To_Radians(T angle) {
  // The product is formed in double precision, so a float angle is rounded once, on the way back
  // to T.
  return static_cast<T>(static_cast<double>(angle) * Degrees_To_Radians);
}
template <class T>
T To_Degrees(T angle) {
  return static_cast<T>(static_cast<double>(angle) * Radians_To_Degrees);
}

}  // namespace

// ---------------------------------------------------------------------------
// Determinants, inverse, rotations
// ---------------------------------------------------------------------------

int Determinant_Int3(const Int_Matrix3& a) {
  // Exact in 64 bits while every element is below 2^20 (six products of
  // three such elements fit); beyond that, in double precision.
  constexpr int exact_bound = 1 << 20;
  // Each element is compared with both bounds instead of through its absolute value, because
  // negating the lowest int would overflow.
  bool exact = true;
  for (const auto& row : a)
    for (int x : row) exact = exact && x > -exact_bound && x < exact_bound;
  double d = 0.0;
  if (exact) {
    auto e = [&](std::size_t i, std::size_t j) { return static_cast<long long>(a[i][j]); };
    // The conversion to double can round only magnitudes above 2^53. Those lie outside the int
    // range and are cut by the clamp below, so a determinant that fits an int comes out exact.
    d = static_cast<double>((e(1, 1) * e(2, 2) - e(2, 1) * e(1, 2)) * e(0, 0) +
                            (e(1, 0) * e(2, 1) - e(2, 0) * e(1, 1)) * e(0, 2) -
                            e(0, 1) * (e(1, 0) * e(2, 2) - e(2, 0) * e(1, 2)));
  } else {
    auto e = [&](std::size_t i, std::size_t j) { return static_cast<double>(a[i][j]); };
    d = (e(1, 1) * e(2, 2) - e(2, 1) * e(1, 2)) * e(0, 0) +
        (e(1, 0) * e(2, 1) - e(2, 0) * e(1, 1)) * e(0, 2) -
        e(0, 1) * (e(1, 0) * e(2, 2) - e(2, 0) * e(1, 2));
  }
  constexpr double lowest = std::numeric_limits<int>::min();
  constexpr double highest = std::numeric_limits<int>::max();
  // Converting an out-of-range double to int is undefined, so the value saturates first: 2000
  // three times on the diagonal gives 8e9, returned as 2147483647.
  return static_cast<int>(std::clamp(d, lowest, highest));
}

// Expands along the first column. The terms of rows 2 and 3 are summed first and the term of
// a[0][0] is added last.
float Determinant_Real3(const Real_Matrix3& a) {
  const float rest = a[1][0] * (a[2][1] * a[0][2] - a[2][2] * a[0][1]) +
                     a[2][0] * (a[0][1] * a[1][2] - a[1][1] * a[0][2]);
  return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) + rest;
}

// Divides the adjugate by the determinant. ifail is 0 on success and 1 for a determinant below
// 1e-20 in magnitude, in which case the error state is set as well.
void Invert_Matrix3_Checked(const Real_Matrix3& a, Real_Matrix3& ainv, int& ifail) {
  ifail = 0;
  Reset_Error_Vector_Algebra();
  float det = 0.0f;
  ainv = Adjugate3(a, det);
  // The return comes before the division, so after a failure ainv holds what Adjugate3 returned
  // and not an inverse. Callers must look at ifail before using it.
  if (std::fabs(det) < 1.0e-20f) {
    ifail = 1;
    Error::Set("Singular Matrix: inversion imposible");
    return;
  }
  for (auto& row : ainv)
    for (auto& x : row) x /= det;
}

// The angle is in degrees and a positive one turns y towards z: with 90 degrees (c = 0, s = 1) the
// vector (0,1,0) becomes (0,0,1).
Real_Vector3 Rotate_Vector_X(const Real_Vector3& v, float angle) {
  const float c = ORBX_Numerics::Cosine_Degrees_sp(angle),
              s = ORBX_Numerics::Sine_Degrees_sp(angle);
  return Product(Real_Matrix3{{{1.0f, 0.0f, 0.0f}, {0.0f, c, -s}, {0.0f, s, c}}}, v);
}
// The minus sign sits in the lower row here, unlike in the X and Z forms. It keeps the same
// handedness: 90 degrees takes (0,0,1) to (1,0,0).
Real_Vector3 Rotate_Vector_Y(const Real_Vector3& v, float angle) {
  const float c = ORBX_Numerics::Cosine_Degrees_sp(angle),
              s = ORBX_Numerics::Sine_Degrees_sp(angle);
  return Product(Real_Matrix3{{{c, 0.0f, s}, {0.0f, 1.0f, 0.0f}, {-s, 0.0f, c}}}, v);
}
// A positive angle turns x towards y: 90 degrees takes (1,0,0) to (0,1,0).
Real_Vector3 Rotate_Vector_Z(const Real_Vector3& v, float angle) {
  const float c = ORBX_Numerics::Cosine_Degrees_sp(angle),
              s = ORBX_Numerics::Sine_Degrees_sp(angle);
  return Product(Real_Matrix3{{{c, -s, 0.0f}, {s, c, 0.0f}, {0.0f, 0.0f, 1.0f}}}, v);
}

float Transformed_Vector_Length(const Real_Matrix3& a, const Real_Vector3& v) {
  const Real_Vector3 t = Product(a, v);
  return std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
}

// ---------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------

float Polyhedron_Volume(int n, std::span<const Real_Vector3> vertices, const Real_Vector3& centre) {
  // Takes every triple of vertices as a candidate face, keeps those with no vertex beyond their
  // plane, and adds the pyramid from the centre to each. This relies on a convex body, a centre
  // inside it and faces of three or four corners.
  Reset_Error_Vector_Algebra();
  // A count larger than the span is cut to its size, so the loops below cannot run past the
  // vertices.
  n = std::min(n, static_cast<int>(vertices.size()));
  if (n < 4) {
    Error::Set("The number of vertices for polyhedron volume is less than 4");
    return 0.0f;
  }
  const auto count = static_cast<std::size_t>(n);
  std::vector<Real_Vector3> r(count);
  // With the centre moved to the origin, the distance from the centre to a plane reduces to a dot
  // product with any point of that plane.
  for (std::size_t k = 0; k < count; ++k) r[k] = Difference(vertices[k], centre);

  float vol = 0.0f;
  // The indices run i < j < k, so each triple is seen once. The bounds are written as additions
  // because the indices are unsigned.
  for (std::size_t i = 0; i + 2 < count; ++i) {
    for (std::size_t j = i + 1; j + 1 < count; ++j) {
      for (std::size_t k = j + 1; k < count; ++k) {
        const Real_Vector3 normal =
            Vector_Cross_Product(Difference(r[j], r[i]), Difference(r[k], r[i]));
        // The length of the cross product is twice the triangle's area, so multiplying by 0.5 /
        // area, as done below, turns normal into a unit vector and the dot products into
        // distances.
        const float area = 0.5f * std::sqrt(Dot(normal, normal));
        if (!(area > 0.0f)) continue;                     // three vertices on a line bound no face
        const float h = Dot(r[i], normal) * 0.5f / area;  // signed height of the centre
        // A plane through the centre carries a pyramid of no height. Skipping it also avoids
        // taking an orientation from the sign of a height that is mostly rounding.
        if (std::fabs(h) < 1.0e-5f) continue;
        // A pyramid holds area times height over 3. The four triples of a quadrilateral face cover
        // it twice, hence 6 for those. For a cube of edge 2, each face gives 4 triples of area 2
        // at height 1, so 4 * 2 / 6 = 4/3, and six faces give 8.
        float div = 3.0f;
        bool face = true;
        for (std::size_t m = 0; m < count && face; ++m) {
          if (m == i || m == j || m == k) continue;
          // The side of the plane each vertex lies on, seen from the
          // centre, as a distance: scaling it by the centre's height made a
          // plane passing just beside the centre look like a face.
          const float side = Dot(Difference(r[i], r[m]), normal) * 0.5f / area * (h > 0.0f ? 1.0f : -1.0f);
          // A positive side means the vertex lies on the centre's side of the plane. The margin of
          // 0.001 is an absolute distance in the units of the coordinates, so it does not scale
          // with the size of the body.
          if (side < -0.001f)
            face = false;  // a vertex beyond the plane
          else if (std::fabs(side) < 0.001f)
            div = 6.0f;  // a quadrilateral face, counted twice
        }
        if (face) vol += area * std::fabs(h) / div;
      }
    }
  }
  return vol;
}

// For three points the centroid is the centre of the circle through them, and for more it is the
// centre of the least-squares sphere. The barycentre is the plain mean of the points in both
// cases.
void Centroid_Of_Points(int n, std::span<const Real_Vector3> points, Real_Vector3& centroid,
                        Real_Vector3& barycentre) {
  Reset_Error_Vector_Algebra();
  // Both results are zeroed before any test, so each failure below returns with zeros and the
  // error state set.
  centroid = {0.0f, 0.0f, 0.0f};
  barycentre = {0.0f, 0.0f, 0.0f};
  n = std::min(n, static_cast<int>(points.size()));
  if (n <= 2) {
    Error::Set("Centroid calculation needs 3 vertives as minimum");
    return;
  }
  auto norm = [](const Real_Vector3& v) { return ORBX_Numerics::Scaled_Norm(3, v); };
  Real_Vector3 c{};
  if (n == 3) {
    const Real_Vector3 &p1 = points[0], &p2 = points[1], &p3 = points[2];
    const Real_Vector3 d2 = Difference(p2, p1), d3 = Difference(p3, p1);
    const Real_Vector3 normal = Vector_Cross_Product(d2, d3);
    // The cross product has twice the triangle's area as its length, so this catches three points
    // on a line and normally also two coinciding points.
    if (norm(normal) <= 1.0e-4f) {
      Error::Set("Imposible to define a Plane with the three given points ");
      return;
    }
    // The cross product is no longer than the product of the two edges, so once the test above has
    // passed, an edge this short is possible only if the other is longer than 1. It also protects
    // the divisions that follow.
    if (norm(d2) <= 1.0e-4f || norm(d3) <= 1.0e-4f) {
      Error::Set("Check your points! Seems that two of them are equal");
      return;
    }
    const float n2 = norm(d2), n3 = norm(d3);
    const Real_Vector3 e1 = {d2[0] / n2, d2[1] / n2, d2[2] / n2},
                       e2 = {d3[0] / n3, d3[1] / n3, d3[2] / n3};
    const Real_Vector3 m1 = Added(p1, Scaled(d2, 0.5f)), m2 = Added(p1, Scaled(d3, 0.5f));
    // The plane of the points and the two bisecting planes meet at the centre.
    const Real_Matrix3 a = {normal, e1, e2};
    // The right-hand sides are the three planes' dot products with a point on each. For (0,0,0),
    // (2,0,0), (0,2,0) the normal is (0,0,4) and the right-hand side (0,1,1), which gives the
    // centre (1,1,0). The barycentre is (2/3,2/3,0).
    if (!Cramer(a, {Dot(normal, p2), Dot(e1, m1), Dot(e2, m2)}, 1.0e-4f, c)) {
      Error::Set("Determinant is singular to calculate Centroid point");
      return;
    }
    centroid = c;
    barycentre = {(p1[0] + p2[0] + p3[0]) / 3.0f, (p1[1] + p2[1] + p3[1]) / 3.0f,
                  (p1[2] + p2[2] + p3[2]) / 3.0f};
    return;
  }
  // Least-squares sphere: sums of the powers of the coordinates.
  float sx = 0, sy = 0, sz = 0, sxx = 0, syy = 0, szz = 0, sxy = 0, sxz = 0, syz = 0;
  float sxxx = 0, syyy = 0, szzz = 0, sxyy = 0, sxzz = 0, sxxy = 0, syzz = 0, sxxz = 0, syyz = 0;
  for (int k = 0; k < n; ++k) {
    const float x = points[static_cast<std::size_t>(k)][0],
                y = points[static_cast<std::size_t>(k)][1],
                z = points[static_cast<std::size_t>(k)][2];
    // One pass collects all sums up to third order. They are accumulated in single precision from
    // the coordinates as given, without first shifting them to their mean.
    sx += x, sy += y, sz += z;
    sxx += x * x, syy += y * y, szz += z * z;
    sxy += x * y, sxz += x * z, syz += y * z;
    sxxx += x * x * x, syyy += y * y * y, szzz += z * z * z;
    sxyy += x * y * y, sxzz += x * z * z, sxxy += x * x * y;
    syzz += y * z * z, sxxz += x * x * z, syyz += y * y * z;
  }
  const float fn = static_cast<float>(n);
  const float q = sxx + syy + szz;
  // The fit minimizes the sum of (|p|^2 - 2 c.p - k)^2 over the centre c and a constant k.
  // Eliminating k subtracts the products of the means, leaving this symmetric 3x3 system for c.
  const float a11 = sxx - sx * sx / fn, a12 = sxy - sx * sy / fn, a13 = sxz - sx * sz / fn;
  const float a22 = syy - sy * sy / fn, a23 = syz - sy * sz / fn, a33 = szz - sz * sz / fn;
  const Real_Matrix3 a = {{{a11, a12, a13}, {a12, a22, a23}, {a13, a23, a33}}};
  // Half the sums of each coordinate times |p|^2, less the part that eliminating k removes. A
  // point set symmetric about the origin makes these zero and puts the centre there.
  const Real_Vector3 b = {0.5f * (sxxx - sx * q / fn + sxyy + sxzz),
                          0.5f * (syyy - sy * q / fn + sxxy + syzz),
                          0.5f * (szzz - sz * q / fn + sxxz + syyz)};
  // Points lying in one plane leave the sphere's centre undetermined: the four corners of a square
  // at z = 0 make the third row and column zero, so the determinant is 0 and the call fails with
  // both results still zero.
  if (!Cramer(a, b, 1.0e-4f, c)) {
    Error::Set("Determinant is singular to calculate Centroid point");
    return;
  }
  centroid = c;
  barycentre = {sx / fn, sy / fn, sz / fn};
}

// Gives the coefficients of a x + b y + c z + d = 0 with a normal that is not scaled to length 1.
// The points (1,0,0), (0,1,0), (0,0,1) give 1, 1, 1, -1. Points on one line give four zeros, and
// no error is set.
void Plane_Through_Points(const Real_Vector3& p1, const Real_Vector3& p2, const Real_Vector3& p3,
                          float& a, float& b, float& c, float& d) {
  const Real_Vector3 normal = Vector_Cross_Product(Difference(p2, p1), Difference(p3, p1));
  a = normal[0];
  b = normal[1];
  c = normal[2];
  d = -(a * p2[0] + b * p2[1] + c * p2[2]);
}

template <class T>
void Cylindrical_To_Vector(T rho, T phi, T z, Vector3<T>& v, std::string_view mode) {
  // The angle is a by-value parameter, so converting it here does not alter the caller's variable.
  if (In_Degrees(mode)) phi = To_Radians(phi);
  v = {rho * std::cos(phi), rho * std::sin(phi), z};
}

template <class T>
void Vector_To_Cylindrical(const Vector3<T>& v, T& rho, T& phi, T& z, std::string_view mode) {
  const double tol = Vector_Algebra_Tolerance;
  z = v[2];
  rho = std::sqrt(v[0] * v[0] + v[1] * v[1]);
  // Close to the z axis the direction of phi is only noise, so it is reported as 0 when both x and
  // y are within the tolerance. Elsewhere atan2 covers the full circle from -pi to pi.
  phi = (std::abs(v[1]) > tol || std::abs(v[0]) > tol) ? std::atan2(v[1], v[0]) : T(0);
  if (In_Degrees(mode)) phi = To_Degrees(phi);
}

template <class T>
void Spherical_To_Vector(T r, T theta, T phi, Vector3<T>& v, std::string_view mode) {
  // theta is measured from the z axis and phi from x towards y, and the mode applies to both
  // angles.
  if (In_Degrees(mode)) {
    theta = To_Radians(theta);
    phi = To_Radians(phi);
  }
  v = {r * std::sin(theta) * std::cos(phi), r * std::sin(theta) * std::sin(phi),
       r * std::cos(theta)};
}

template <class T>
void Vector_To_Spherical(const Vector3<T>& v, T& r, T& theta, T& phi, std::string_view mode) {
  const double tol = Vector_Algebra_Tolerance;
  r = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // Both angles start at 0 and stay so for the zero vector, which would otherwise lead to a
  // division by zero below.
  theta = phi = T(0);
  if (r > T(0)) {
    T q = v[2] / r;
    // Rounding can push the ratio slightly past 1 for a vector along z, and acos would then return
    // NaN.
    q = std::clamp(q, T(-1), T(1));
    theta = std::acos(q);
    // At either pole phi has no meaning, so theta within the tolerance of 0 or pi gives phi = 0.
    // The test needs theta in radians, which is why the conversion to degrees comes last.
    const bool on_axis = std::abs(static_cast<double>(theta)) < tol ||
                         std::abs(static_cast<double>(theta) - std::numbers::pi) < tol;
    phi = on_axis ? T(0) : std::atan2(v[1], v[0]);
  }
  if (In_Degrees(mode)) {
    theta = To_Degrees(theta);
    phi = To_Degrees(phi);
  }
}

// The template bodies live in this source file, so other translation units can link only against
// the instantiations listed here. A further element type needs its own lines.
template void Cylindrical_To_Vector<float>(float, float, float, Real_Vector3&, std::string_view);
template void Cylindrical_To_Vector<double>(double, double, double, Double_Vector3&,
                                            std::string_view);
template void Vector_To_Cylindrical<float>(const Real_Vector3&, float&, float&, float&,
                                           std::string_view);
template void Vector_To_Cylindrical<double>(const Double_Vector3&, double&, double&, double&,
                                            std::string_view);
template void Spherical_To_Vector<float>(float, float, float, Real_Vector3&, std::string_view);
template void Spherical_To_Vector<double>(double, double, double, Double_Vector3&,
                                          std::string_view);
template void Vector_To_Spherical<float>(const Real_Vector3&, float&, float&, float&,
                                         std::string_view);
template void Vector_To_Spherical<double>(const Double_Vector3&, double&, double&, double&,
                                          std::string_view);

// The functions from here to the spherical pair are plain entry points that fix the element type
// and forward their arguments unchanged.
void Cylindrical_To_Vector_sp(float rho, float phi, float z, Real_Vector3& v,
                              std::string_view mode) {
  Cylindrical_To_Vector<float>(rho, phi, z, v, mode);
}
void Cylindrical_To_Vector_dp(double rho, double phi, double z, Double_Vector3& v,
                              std::string_view mode) {
  Cylindrical_To_Vector<double>(rho, phi, z, v, mode);
}
void Vector_To_Cylindrical_sp(const Real_Vector3& v, float& rho, float& phi, float& z,
                              std::string_view mode) {
  Vector_To_Cylindrical<float>(v, rho, phi, z, mode);
}
void Vector_To_Cylindrical_dp(const Double_Vector3& v, double& rho, double& phi, double& z,
                              std::string_view mode) {
  Vector_To_Cylindrical<double>(v, rho, phi, z, mode);
}
void Spherical_To_Vector_sp(float r, float theta, float phi, Real_Vector3& v,
                            std::string_view mode) {
  Spherical_To_Vector<float>(r, theta, phi, v, mode);
}
void Spherical_To_Vector_dp(double r, double theta, double phi, Double_Vector3& v,
                            std::string_view mode) {
  Spherical_To_Vector<double>(r, theta, phi, v, mode);
}
void Vector_To_Spherical(const Real_Vector3& v, float& r, float& theta, float& phi,
                         std::string_view mode) {
  Vector_To_Spherical<float>(v, r, theta, phi, mode);
}
void Vector_To_Spherical_dp(const Double_Vector3& v, double& r, double& theta, double& phi,
                            std::string_view mode) {
  Vector_To_Spherical<double>(v, r, theta, phi, mode);
}

// Cyclic Jacobi method for a symmetric matrix. Eigenvalue k belongs to column k of vectors, and
// the eigenvalues are returned in the order in which they end up on the diagonal, not sorted.
void Jacobi_Diagonalize3(const Real_Matrix3& a, Real_Vector3& eigenvalues, Real_Matrix3& vectors) {
  Reset_Error_Vector_Algebra();
  Real_Matrix3 w{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = i; j < 3; ++j) w[i][j] = w[j][i] = a[i][j];  // the upper triangle only
  vectors = {{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
  auto diagonal_square = [&w] { return w[0][0] * w[0][0] + w[1][1] * w[1][1] + w[2][2] * w[2][2]; };
  // The transformations keep the sum of squares of all elements and move the off-diagonal part
  // onto the diagonal, so the diagonal sum grows towards a limit. Its relative growth over a sweep
  // serves as the convergence test.
  float b = diagonal_square();
  for (int sweep = 0; sweep < 50; ++sweep) {
    for (const auto& pq : Index_Pairs) {
      const std::size_t p = pq[0], q = pq[1];
      const float d = w[p][p] - w[q][q];
      float c = 0.0f, s = 0.0f;
      // Equal diagonal elements call for a 45 degree transformation, and the general formula would
      // divide by d. For diagonal 2, 2 and off-diagonal 1 it gives 3 and 1.
      if (std::fabs(d) <= 1.0e-7f) {
        c = s = 0.70710677f;  // made even when w(p,q) is already zero
      } else if (std::fabs(w[p][q]) <= 1.0e-7f) {
        // An element this small is dropped without a transformation, which leaves the diagonal and
        // the vectors as they are for this pair.
        w[p][q] = w[q][p] = 0.0f;
        continue;
      } else {
        // The factor |d| / d is the sign of d. With it c and s are the cosine and sine of half the
        // angle whose tangent is x / |d|; c is then at least 0.707, so the division for s is well
        // defined.
        const float x = 2.0f * w[p][q] * std::fabs(d) / d;
        const float g = std::sqrt(d * d + x * x);
        c = std::sqrt((std::fabs(d) / g + 1.0f) * 0.5f);
        s = x / (g * 2.0f * c);
      }
      // W <- T W T with T = rows (c, s), (s, -c) on coordinates p and q.
      for (std::size_t j = 0; j < 3; ++j) {
        // Both old elements are saved first, because the second assignment still needs the value
        // that the first one overwrites.
        const float wp = w[p][j], wq = w[q][j];
        w[p][j] = c * wp + s * wq;
        w[q][j] = s * wp - c * wq;
      }
      for (std::size_t i = 0; i < 3; ++i) {
        const float wp = w[i][p], wq = w[i][q];
        w[i][p] = c * wp + s * wq;
        w[i][q] = s * wp - c * wq;
      }
      // The two passes round differently, so the lower triangle is copied from the upper one to
      // keep the matrix exactly symmetric.
      for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = i + 1; j < 3; ++j) w[j][i] = w[i][j];
      // The transformation is chosen to cancel this element. Storing an exact zero removes the
      // rounding remainder.
      w[p][q] = w[q][p] = 0.0f;
      // The transformation matrix is its own inverse and its own transpose, so multiplying the
      // columns by it accumulates the eigenvectors in step with w.
      for (std::size_t i = 0; i < 3; ++i) {
        const float vp = vectors[i][p], vq = vectors[i][q];
        vectors[i][p] = c * vp + s * vq;
        vectors[i][q] = s * vp - c * vq;
      }
    }
    const float h = diagonal_square();
    if (1.0f - b / h <= 1.0e-7f) {  // never true for the zero matrix (0/0)
      eigenvalues = {w[0][0], w[1][1], w[2][2]};
      return;
    }
    b = h;
  }
  // After 50 sweeps the current diagonal is still handed back together with the error, so the flag
  // is what tells a converged result from an unfinished one.
  eigenvalues = {w[0][0], w[1][1], w[2][2]};
  Error::Set(" Convergence not reached in diagonalization ");
}

// ---------------------------------------------------------------------------
// Small integer linear systems
// ---------------------------------------------------------------------------

namespace {

// Variable j is values[j] + factors[j] * X, where X is the variable numbered free[j], counted from
// 1; free[j] = 0 marks a constant. For 2x + 3y = 6 the result is values (0, 2), factors (1, -2/3),
// free (1, 1): x is free and y = 2 - 2x/3.
template <std::size_t N>
struct Solution {
  std::array<float, N> values;
  std::array<float, N> factors;
  std::array<int, N> free;
};

// The start of every solver: values 0, factors 1, nothing free; error cleared.
template <std::size_t N>
Solution<N> Fresh_Solution() {
  // Nested solvers also start here, so the error state left at the end is that of the last solver
  // run. An inconsistent system detected before any variable is assigned keeps values 0, factors 1
  // and free 0, which reads as a result unless the flag is tested.
  Reset_Error_Vector_Algebra();
  Solution<N> s;
  s.values.fill(0.0f);
  s.factors.fill(1.0f);
  s.free.fill(0);
  return s;
}

// A free variable refers to itself: value 0, factor 1 and its own number, so evaluating it returns
// the chosen X.
template <std::size_t N>
void Set_Free(Solution<N>& s, std::size_t j) {
  s.values[j] = 0.0f;
  s.factors[j] = 1.0f;
  s.free[j] = static_cast<int>(j) + 1;
}
template <std::size_t N>
void Set_Fixed(Solution<N>& s, std::size_t j, float x) {
  s.values[j] = x;
  s.factors[j] = 0.0f;
  s.free[j] = 0;
}
// Variable j follows the free value of variable k: x_j = value + factor X(k).
template <std::size_t N>
void Set_Following(Solution<N>& s, std::size_t j, std::size_t k, float value, float factor) {
  s.values[j] = value;
  s.factors[j] = factor;
  s.free[j] = static_cast<int>(k) + 1;
}

// Puts the solution of a smaller system, whose variables stand for the
// caller's variables idx[0], idx[1], ..., back into the caller's solution.
template <std::size_t M, std::size_t N>
void Map_Back(const Solution<M>& sub, const std::array<std::size_t, M>& idx, Solution<N>& out) {
  for (std::size_t s = 0; s < M; ++s) {
    out.values[idx[s]] = sub.values[s];
    out.factors[idx[s]] = sub.factors[s];
    // The free numbers of the smaller system count its own variables and have to be translated.
    // With idx = {0, 2}, a sub.free of 2 means idx[1] = 2, which is variable 3 for the caller. A 0
    // stays 0, since it marks a constant.
    out.free[idx[s]] =
        sub.free[s] > 0 ? static_cast<int>(idx[static_cast<std::size_t>(sub.free[s] - 1)]) + 1 : 0;
  }
}

template <std::size_t N>
void Copy_Out(const Solution<N>& s, std::array<float, N>& values, std::array<float, N>& factors,
              std::array<int, N>& free) {
  values = s.values;
  factors = s.factors;
  free = s.free;
}

float Fl(int x) { return static_cast<float>(x); }

template <std::size_t N>
int Zero_Count(const std::array<int, N>& a) {
  return static_cast<int>(std::count(a.begin(), a.end(), 0));
}

// Solves a1 x1 + a2 x2 = t. A zero coefficient leaves its variable free and fixes the other. With
// two non-zero coefficients x1 is the free one, a choice the larger solvers count on when they map
// the result back.
Solution<2> Solve_1x2(const std::array<int, 2>& a, float t) {
  auto s = Fresh_Solution<2>();
  const float tol = Vector_Algebra_Tolerance;
  if (a[0] == 0 && a[1] == 0) {
    if (std::fabs(t) < tol) {
      Set_Free(s, 0);
      Set_Free(s, 1);
    } else {
      Error::Set("Inconsistent solution (1x2)");
    }
  } else if (a[0] == 0) {
    Set_Free(s, 0);
    Set_Fixed(s, 1, t / Fl(a[1]));
  } else if (a[1] == 0) {
    Set_Fixed(s, 0, t / Fl(a[0]));
    Set_Free(s, 1);
  } else {
    Set_Free(s, 0);
    Set_Following(s, 1, 0, t / Fl(a[1]), -(Fl(a[0]) / Fl(a[1])));
  }
  return s;
}

Solution<3> Solve_1x3(const Int_Vector3& a, float t) {
  auto s = Fresh_Solution<3>();
  const int z = Zero_Count(a);
  if (z == 3) {
    if (std::fabs(t) < Vector_Algebra_Tolerance) {
      for (std::size_t j = 0; j < 3; ++j) Set_Free(s, j);
    } else {
      Error::Set("Inconsistent solution (1 x 3)");
    }
  } else if (z == 2) {
    for (std::size_t j = 0; j < 3; ++j) {
      if (a[j] != 0)
        Set_Fixed(s, j, t / Fl(a[j]));
      else
        Set_Free(s, j);
    }
  } else if (z == 1) {
    // i is the variable missing from the equation, and j < k are the other two: i = 1 gives 0 and
    // 2. Keeping them in ascending order makes the lower-numbered one the free variable of the 1x2
    // solution.
    const auto i = static_cast<std::size_t>(std::find(a.begin(), a.end(), 0) - a.begin());
    const std::size_t j = i == 0 ? 1 : 0, k = i == 2 ? 1 : 2;
    Set_Free(s, i);
    Map_Back(Solve_1x2({a[j], a[k]}, t), std::array<std::size_t, 2>{j, k}, s);
  } else {
    Error::Set("Inconsistent case ax+by+cz=t (1x3)");  // one free value cannot express it
  }
  return s;
}

Solution<2> Solve_2x2(const std::array<std::array<int, 2>, 2>& w, const std::array<float, 2>& t) {
  auto s = Fresh_Solution<2>();
  const float tol = Vector_Algebra_Tolerance;
  const int det = w[0][0] * w[1][1] - w[0][1] * w[1][0];
  // The determinant is formed in integers, so the test for a unique solution needs no tolerance as
  // long as the products fit an int.
  if (det != 0) {
    Set_Fixed(s, 0, (Fl(w[1][1]) * t[0] - Fl(w[0][1]) * t[1]) / Fl(det));
    Set_Fixed(s, 1, (Fl(w[0][0]) * t[1] - Fl(w[1][0]) * t[0]) / Fl(det));
    return s;
  }
  const bool zero0 = w[0][0] == 0 && w[0][1] == 0, zero1 = w[1][0] == 0 && w[1][1] == 0;
  if (zero0 && zero1) {
    if (std::fabs(t[0]) <= tol && std::fabs(t[1]) <= tol) {
      Set_Free(s, 0);
      Set_Free(s, 1);
    } else {
      Error::Set("Inconsistent solution (2x2)");
    }
    return s;
  }
  if (zero0 || zero1) {
    const std::size_t r = zero0 ? 1 : 0;
    return Solve_1x2(w[r], t[r]);
  }
  for (std::size_t col = 0; col < 2; ++col) {
    if (w[0][col] == 0 && w[1][col] == 0) {
      const std::size_t i = 1 - col;
      Set_Fixed(s, i, w[0][i] != 0 ? t[0] / Fl(w[0][i]) : t[1] / Fl(w[1][i]));
      Set_Free(s, col);
      return s;
    }
  }
  return Solve_1x2(w[0], t[0]);  // proportional rows
}

// Solves two equations in three unknowns. Zero columns are split off first as free variables,
// which shrinks the problem. The remaining cases are told apart by how many zeros each row holds,
// down to at most one free variable.
Solution<3> Solve_Reduced(const std::array<Int_Vector3, 2>& w, const std::array<float, 2>& t) {
  auto s = Fresh_Solution<3>();
  const float tol = Vector_Algebra_Tolerance;
  std::array<bool, 3> zero_col{};
  int nz = 0;
  for (std::size_t j = 0; j < 3; ++j) {
    zero_col[j] = w[0][j] == 0 && w[1][j] == 0;
    nz += zero_col[j] ? 1 : 0;
  }
  if (nz == 3) {
    if (std::fabs(t[0]) <= tol && std::fabs(t[1]) <= tol) {
      for (std::size_t j = 0; j < 3; ++j) Set_Free(s, j);
    } else {
      Error::Set("Inconsistent solution in (2x3)");
    }
    return s;
  }
  if (nz == 2) {
    for (std::size_t j = 0; j < 3; ++j) {
      if (zero_col[j])
        Set_Free(s, j);
      else
        Set_Fixed(s, j, w[0][j] != 0 ? t[0] / Fl(w[0][j]) : t[1] / Fl(w[1][j]));
    }
    return s;
  }
  if (nz == 1) {
    const auto i = static_cast<std::size_t>(std::find(zero_col.begin(), zero_col.end(), true) -
                                            zero_col.begin());
    const std::size_t j = i == 0 ? 1 : 0, k = i == 2 ? 1 : 2;
    Set_Free(s, i);
    // The missing variable is free, and the other two form a 2x2 system whose numbering Map_Back
    // converts to the caller's.
    Map_Back(Solve_2x2({{{w[0][j], w[0][k]}, {w[1][j], w[1][k]}}}, t),
             std::array<std::size_t, 2>{j, k}, s);
    return s;
  }

  // No zero column.
  const int z0 = Zero_Count(w[0]), z1 = Zero_Count(w[1]);
  if (z0 == 3) return Solve_1x3(w[1], t[1]);  // a full row: not expressible
  if (z1 == 3) return Solve_1x3(w[0], t[0]);
  // The row with more zero coefficients first.
  const bool swap = z1 > z0;
  // Rows and right-hand sides are exchanged together, so a1 x = u1 and a2 x = u2 remain matching
  // pairs whatever the order of the input.
  const Int_Vector3& a1 = swap ? w[1] : w[0];
  const Int_Vector3& a2 = swap ? w[0] : w[1];
  const float u1 = swap ? t[1] : t[0], u2 = swap ? t[0] : t[1];
  const int zf = std::max(z0, z1), zs = std::min(z0, z1);
  auto zero_at = [](const Int_Vector3& a) {
    return static_cast<std::size_t>(std::find(a.begin(), a.end(), 0) - a.begin());
  };

  if (zf == 0) return Solve_1x3(a1, u1);  // two full rows: not expressible

  if (zf == 2) {  // the first row fixes one variable; the second row ties the other two
    const auto i = static_cast<std::size_t>(
        std::find_if(a1.begin(), a1.end(), [](int x) { return x != 0; }) - a1.begin());
    const std::size_t j = i == 0 ? 1 : 0, k = i == 2 ? 1 : 2;
    const float xi = u1 / Fl(a1[i]);
    Set_Fixed(s, i, xi);
    // The known x_i moves to the right-hand side. For x2 = 2 (from 2 x2 = 4) and x1 + x2 + x3 = 5
    // this leaves x1 + x3 = 3, so x1 is free and x3 = 3 - x1. Both remaining coefficients are
    // non-zero here, because a zero would have made a zero column.
    Map_Back(Solve_1x2({a2[j], a2[k]}, u2 - Fl(a2[i]) * xi), std::array<std::size_t, 2>{j, k}, s);
    return s;
  }

  // With no zero column the two zeros lie in different columns, so i and k differ and 3 - i - k is
  // the index of the variable that both rows share.
  if (zs == 1) {
    // Row 1 ties x_k to x_s, row 2 ties x_i to x_s; eliminating x_s leaves
    // one equation in x_i and x_k.  Its coefficients are integer quotients
    // when those are exact; otherwise the equation is multiplied through by
    // a1s a2s so that it stays the true elimination.
    const std::size_t i = zero_at(a1), k = zero_at(a2), sv = 3 - i - k;
    int ci = 0, ck = 0;
    float r = 0.0f;
    // For x2 + x3 = 3 and x1 + x3 = 2, i = 0, k = 1 and sv = 2. The quotients give ci = -1, ck = 1
    // and r = 1, that is x2 = 1 + x1, and the second row then gives x3 = 2 - x1.
    if (a2[i] % a2[sv] == 0 && a1[k] % a1[sv] == 0) {
      ci = -(a2[i] / a2[sv]);
      ck = a1[k] / a1[sv];
      r = u1 / Fl(a1[sv]) - u2 / Fl(a2[sv]);
    } else {
      ci = -a2[i] * a1[sv];
      ck = a1[k] * a2[sv];
      r = u1 * Fl(a2[sv]) - u2 * Fl(a1[sv]);
    }
    const std::size_t lo = std::min(i, k), hi = std::max(i, k);
    // Both coefficients are non-zero, so x_lo is the free variable.
    const Solution<2> one = Solve_1x2({lo == i ? ci : ck, hi == i ? ci : ck}, r);
    Set_Free(s, 0);
    // When x1 is the shared variable, each row already ties one other variable to it, so the
    // reduced equation is not needed.
    if (sv == 0) {
      Set_Following(s, i, 0, u2 / Fl(a2[i]), -(Fl(a2[0]) / Fl(a2[i])));
      Set_Following(s, k, 0, u1 / Fl(a1[k]), -(Fl(a1[0]) / Fl(a1[k])));
    } else {
      // With x1 not shared, lo is 0, so the free variable of the reduced equation is x1 itself.
      // x_hi comes from that equation, and the shared variable from the row in which it appears
      // with x1.
      Set_Following(s, hi, 0, one.values[1], one.factors[1]);
      const Int_Vector3& row = lo == k ? a1 : a2;  // the row that holds x1
      const float u = lo == k ? u1 : u2;
      Set_Following(s, sv, 0, u / Fl(row[sv]), -(Fl(row[0]) / Fl(row[sv])));
    }
    return s;
  }

  // zf == 1, zs == 0: the first row has one zero coefficient, at i.
  const std::size_t i = zero_at(a1);
  if (i == 0) {
    // x3 = (u1 - a12 x2) / a13 put into the second row.
    int c1 = 0, c2 = 0;
    float r = 0.0f;
    // The test is on the product and not on each coefficient, because only the quotient a23 a12 /
    // a13 has to be an integer for c2 to be exact.
    if ((a2[2] * a1[1]) % a1[2] == 0) {
      c1 = a2[0];
      c2 = a2[1] - (a2[2] * a1[1]) / a1[2];
      r = u2 - Fl(a2[2]) * u1 / Fl(a1[2]);
    } else {  // multiplied through by a13 to stay exact
      c1 = a2[0] * a1[2];
      c2 = a2[1] * a1[2] - a2[2] * a1[1];
      r = u2 * Fl(a1[2]) - Fl(a2[2]) * u1;
    }
    const Solution<2> one = Solve_1x2({c1, c2}, r);
    // c2 is compared with zero as an integer. For x2 + x3 = 3 and x1 + x2 + x3 = 4 it vanishes: x1
    // = 1 is fixed, and only x3 = 3 - x2 remains.
    if (c2 == 0) {  // x1 is fixed and x2 stays free; x3 follows x2
      Set_Fixed(s, 0, one.values[0]);
      Set_Free(s, 1);
      Set_Following(s, 2, 1, u1 / Fl(a1[2]), -(Fl(a1[1]) / Fl(a1[2])));
      return s;
    }
    const float dd = Fl(a2[1]) - Fl(a2[2]) * Fl(a1[1]) / Fl(a1[2]);
    Set_Free(s, 0);
    // dd is c2 before any multiplying through, so it is non-zero here. For x2 + x3 = 3 and x1 + 2
    // x2 + x3 = 4 it is 1, which gives x2 = 1 - x1 and then x3 = 2 + x1.
    Set_Following(s, 1, 0, (u2 - Fl(a2[2]) * u1 / Fl(a1[2])) / dd, -(Fl(a2[0]) / dd));
    // Puts the expression just stored for x2 into the first row, so x2 must be set before this
    // call.
    Set_Following(s, 2, 0, u1 / Fl(a1[2]) - s.values[1] * Fl(a1[1]) / Fl(a1[2]),
                  -(Fl(a1[1]) / Fl(a1[2])) * s.factors[1]);
    return s;
  }
  // i = 2 or 3: the reduced equation keeps the non-zero coefficient of the
  // second row's other variable, so x1 is always the free variable.
  Set_Free(s, 0);
  if (i == 1) {  // x3 = (u1 - a11 x1) / a13
    // The expression for x3 is put into the second row, which is then divided by its x2
    // coefficient. That row has no zeros in this case, so the division is defined.
    Set_Following(s, 1, 0, (u2 - Fl(a2[2]) * u1 / Fl(a1[2])) / Fl(a2[1]),
                  (Fl(a1[0]) * Fl(a2[2]) / Fl(a1[2]) - Fl(a2[0])) / Fl(a2[1]));
    Set_Following(s, 2, 0, u1 / Fl(a1[2]), -(Fl(a1[0]) / Fl(a1[2])));
  } else {  // x2 = (u1 - a11 x1) / a12
    Set_Following(s, 1, 0, u1 / Fl(a1[1]), -(Fl(a1[0]) / Fl(a1[1])));
    Set_Following(s, 2, 0, (u2 - Fl(a2[1]) * u1 / Fl(a1[1])) / Fl(a2[2]),
                  (Fl(a1[0]) * Fl(a2[1]) / Fl(a1[1]) - Fl(a2[0])) / Fl(a2[2]));
  }
  return s;
}

bool is_zero_row(const Int_Vector3& r) { return r[0] == 0 && r[1] == 0 && r[2] == 0; }

// A zero cross product detects proportional rows whatever the ratio: (2,4,6) and (3,6,9) pass
// although neither is an integer multiple of the other.
bool Parallel(const Int_Vector3& a, const Int_Vector3& b) {
  return is_zero_row(Vector_Cross_Product_Int(a, b));
}

// Row p equals m times row q.
bool Multiple_Of(const Int_Vector3& p, const Int_Vector3& q, int m) {
  return p[0] == m * q[0] && p[1] == m * q[1] && p[2] == m * q[2];
}

// A non-zero determinant gives a unique solution by Cramer's rule. Otherwise zero and proportional
// rows are discarded, and the one or two independent equations left go to Solve_1x3 or
// Solve_Reduced.
Solution<3> Solve_3x3(const Int_Matrix3& w, const Real_Vector3& t) {
  auto s = Fresh_Solution<3>();
  const int det = Determinant_Int3(w);
  if (det != 0) {
    Real_Matrix3 a{};
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j = 0; j < 3; ++j) a[i][j] = Fl(w[i][j]);
    for (std::size_t j = 0; j < 3; ++j)
      Set_Fixed(s, j, Determinant_Real3(With_Column(a, j, t)) / Fl(det));
    return s;
  }
  int nr = 0;
  for (const auto& row : w) nr += is_zero_row(row) ? 1 : 0;
  if (nr == 3) {
    const float tol = Vector_Algebra_Tolerance;
    if (std::fabs(t[0]) < tol && std::fabs(t[1]) < tol && std::fabs(t[2]) < tol) {
      for (std::size_t j = 0; j < 3; ++j) Set_Free(s, j);
    } else {
      Error::Set("Inconsistent system (3 x 3)");
    }
    return s;
  }
  // Exactly one row is non-zero here, so the loop returns on finding it.
  if (nr == 2) {
    for (std::size_t r = 0; r < 3; ++r)
      if (!is_zero_row(w[r])) return Solve_1x3(w[r], t[r]);
  }
  if (nr == 1) {
    std::array<Int_Vector3, 2> rows{};
    std::array<float, 2> rhs{};
    std::size_t n = 0;
    // The two non-zero rows are packed in their original order, each with its own right-hand side.
    for (std::size_t r = 0; r < 3; ++r) {
      if (is_zero_row(w[r])) continue;
      rows[n] = w[r];
      rhs[n++] = t[r];
    }
    return Solve_Reduced(rows, rhs);
  }
  // Merge rows that are integer multiples of each other.
  Int_Matrix3 m = w;
  Real_Vector3 u = t;
  for (const auto& pq : Index_Pairs) {
    const std::size_t p = pq[0], q = pq[1];
    // Each column may supply a trial factor, the larger element over the smaller, which
    // Multiple_Of then checks on the whole row. For (2,4,6) and (1,2,3) the first column gives f =
    // 2 and the simpler row replaces the other. Equal rows match with f = 1.
    for (std::size_t j = 0; j < 3; ++j) {
      if (std::abs(m[q][j]) < std::abs(m[p][j])) {
        if (m[q][j] != 0) {
          const int f = m[p][j] / m[q][j];
          if (f != 0 && Multiple_Of(m[p], m[q], f)) {
            m[p] = m[q];
            u[p] = u[q];
            break;
          }
        }
      } else if (m[p][j] != 0) {
        const int f = m[q][j] / m[p][j];
        if (f != 0 && Multiple_Of(m[q], m[p], f)) {
          m[q] = m[p];
          u[q] = u[p];
          break;
        }
      }
    }
  }
  // Rows proportional by a factor that is not an integer are not merged
  // above; they are still one equation.
  if (Parallel(m[0], m[1])) {
    if (Parallel(m[2], m[0])) return Solve_1x3(m[0], u[0]);
    // Rows 1 and 2 state the same equation, so one of them is passed on together with the third
    // row, which is independent of them.
    return Solve_Reduced({m[1], m[2]}, {u[1], u[2]});
  }
  // Rows 1 and 2 are independent and the determinant is zero, so the coefficients of the third row
  // are a combination of theirs and these two rows carry the system.
  return Solve_Reduced({m[0], m[1]}, {u[0], u[1]});
}

}  // namespace

void Solve_Linear_1x2(const std::array<int, 2>& a, float t, std::array<float, 2>& values,
                      std::array<float, 2>& factors, std::array<int, 2>& free) {
  Copy_Out(Solve_1x2(a, t), values, factors, free);
}

void Solve_Linear_1x3(const Int_Vector3& a, float t, Real_Vector3& values, Real_Vector3& factors,
                      Int_Vector3& free) {
  Copy_Out(Solve_1x3(a, t), values, factors, free);
}

void Solve_Linear_2x2(const std::array<std::array<int, 2>, 2>& w, const std::array<float, 2>& t,
                      std::array<float, 2>& values, std::array<float, 2>& factors,
                      std::array<int, 2>& free) {
  Copy_Out(Solve_2x2(w, t), values, factors, free);
}

void Solve_Linear_Reduced(const std::array<Int_Vector3, 2>& w, const std::array<float, 2>& t,
                          Real_Vector3& values, Real_Vector3& factors, Int_Vector3& free) {
  Copy_Out(Solve_Reduced(w, t), values, factors, free);
}

// Example: rows (1,0,0), (0,1,1), (1,1,1) with t = (1,2,3) have determinant 0. The first two rows
// go to Solve_Reduced, which returns values (1,0,2), factors (0,1,-1) and free (0,2,2): x1 = 1, x2
// free, x3 = 2 - x2.
void Solve_Linear_3x3(const Int_Matrix3& w, const Real_Vector3& t, Real_Vector3& values,
                      Real_Vector3& factors, Int_Vector3& free) {
  Copy_Out(Solve_3x3(w, t), values, factors, free);
}

}  // namespace ORBX_Vector_Algebra
