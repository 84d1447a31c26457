// ORBX_Vector_Algebra: 3D vectors and 3x3 matrices, small geometry, and
// small integer linear systems with free variables.
//
// Conventions of this interface
// - A vector is std::array<T, 3>; a 3x3 matrix is std::array of three rows,
//   m[i][j] the element of row i+1 and column j+1.  A set of points is a
//   span of vectors (point k is element k-1).
// - Each operation is one template over its element type (float, double,
//   int, std::complex<float>, std::complex<double>, as it applies); the
//   names with a type suffix (_sp, _dp, _Int, _Complex_sp, _Complex_dp) are
//   the same template for one type.  The single-precision forms also take
//   braced lists: Vector_Cross_Product({1, 0, 0}, {0, 1, 0}).
// - Complex products are plain products, never conjugated.
// - Angles of the rotations are in degrees.  The coordinate conversions take
//   and give radians, or degrees when their mode text begins with 'D' or 'd'.
// - Variable numbers in the solutions of the linear systems (the `free`
//   arrays) are 1-based: free[j] = k means variable j+1 follows the free
//   value X(k) of variable k; 0 means determined.
// - Failures set Vector_Algebra_Error_Flag and Vector_Algebra_Error_Message
//   (cleared by Reset_Error_Vector_Algebra, and on entry by the routines
//   that can fail).  Nothing here throws.
#pragma once

#include <array>
#include <cmath>
#include <complex>
#include <limits>
#include <span>
#include <string>
#include <string_view>

namespace ORBX_Vector_Algebra {

template <class T>
using Vector3 = std::array<T, 3>;
template <class T>
using Matrix3 = std::array<std::array<T, 3>, 3>;

using Real_Vector3 = Vector3<float>;
using Real_Matrix3 = Matrix3<float>;
using Double_Vector3 = Vector3<double>;
using Double_Matrix3 = Matrix3<double>;
using Int_Vector3 = Vector3<int>;
using Int_Matrix3 = Matrix3<int>;

// ---------------------------------------------------------------------------
// Module state
// ---------------------------------------------------------------------------

inline bool Vector_Algebra_Error_Flag = false;
inline std::string
    Vector_Algebra_Error_Message;  // at most ORBX_Kit::Error_Message_Length; empty = blank

namespace Internal {
inline float vector_algebra_tolerance = 1.0e-5f;
}  // namespace Internal

// Read by the conversions from Cartesian coordinates and by the solvers;
// changed only by Set_Vector_Algebra_Tolerance and Reset_Vector_Algebra_Tolerance.
inline const float& Vector_Algebra_Tolerance = Internal::vector_algebra_tolerance;

void Reset_Error_Vector_Algebra();
void Set_Vector_Algebra_Tolerance(float tol);  // no check of the value
void Reset_Vector_Algebra_Tolerance();         // back to 1.0e-5

// ---------------------------------------------------------------------------
// Products
// ---------------------------------------------------------------------------

// u x v
template <class T>
Vector3<T> Vector_Cross_Product(const Vector3<T>& u, const Vector3<T>& v) {
  return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}
inline Real_Vector3 Vector_Cross_Product(const Real_Vector3& u, const Real_Vector3& v) {
  return Vector_Cross_Product<float>(u, v);
}
inline Double_Vector3 Vector_Cross_Product_dp(const Double_Vector3& u, const Double_Vector3& v) {
  return Vector_Cross_Product<double>(u, v);
}
inline Int_Vector3 Vector_Cross_Product_Int(const Int_Vector3& u, const Int_Vector3& v) {
  return Vector_Cross_Product<int>(u, v);
}
inline Vector3<std::complex<float>> Vector_Cross_Product_Complex_sp(
    const Vector3<std::complex<float>>& u, const Vector3<std::complex<float>>& v) {
  return Vector_Cross_Product<std::complex<float>>(u, v);
}
inline Vector3<std::complex<double>> Vector_Cross_Product_Complex_dp(
    const Vector3<std::complex<double>>& u, const Vector3<std::complex<double>>& v) {
  return Vector_Cross_Product<std::complex<double>>(u, v);
}

// u . (v x w)
template <class T>
T Triple_Product(const Vector3<T>& u, const Vector3<T>& v, const Vector3<T>& w) {
  return u[0] * (v[1] * w[2] - w[1] * v[2]) + u[1] * (v[2] * w[0] - w[2] * v[0]) +
         u[2] * (v[0] * w[1] - w[0] * v[1]);
}
inline int Triple_Product_Int(const Int_Vector3& u, const Int_Vector3& v, const Int_Vector3& w) {
  return Triple_Product<int>(u, v, w);
}
inline float Triple_Product_Real(const Real_Vector3& u, const Real_Vector3& v,
                                 const Real_Vector3& w) {
  return Triple_Product<float>(u, v, w);
}

// Determinants.  The integer one is summed in 64 bits, so that rotations
// with elements of some hundreds (which operator texts may give) keep their
// sign and their being singular or not; a value beyond the int range is
// returned at the end of the range.
int Determinant_Int3(const Int_Matrix3& a);
float Determinant_Real3(const Real_Matrix3& a);  // expansion along the first column

// The skew matrix of v: rows (0, v3, -v2), (-v3, 0, v1), (v2, -v1, 0), so
// that Skew(v) w = w x v.
template <class T>
Matrix3<T> Skew_Matrix(const Vector3<T>& v) {
  const T o{};
  return {{{o, v[2], -v[1]}, {-v[2], o, v[0]}, {v[1], -v[0], o}}};
}
inline Real_Matrix3 Skew_Matrix_sp(const Real_Vector3& v) { return Skew_Matrix<float>(v); }
inline Double_Matrix3 Skew_Matrix_dp(const Double_Vector3& v) { return Skew_Matrix<double>(v); }
inline Int_Matrix3 Skew_Matrix_Int(const Int_Vector3& v) { return Skew_Matrix<int>(v); }
inline Matrix3<std::complex<float>> Skew_Matrix_Complex_sp(const Vector3<std::complex<float>>& v) {
  return Skew_Matrix<std::complex<float>>(v);
}
inline Matrix3<std::complex<double>> Skew_Matrix_Complex_dp(
    const Vector3<std::complex<double>>& v) {
  return Skew_Matrix<std::complex<double>>(v);
}

// M(i, j) = u(i) v(j)
template <class T>
Matrix3<T> Tensor_Product(const Vector3<T>& u, const Vector3<T>& v) {
  Matrix3<T> m{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) m[i][j] = u[i] * v[j];
  return m;
}
inline Real_Matrix3 Tensor_Product_sp(const Real_Vector3& u, const Real_Vector3& v) {
  return Tensor_Product<float>(u, v);
}
inline Double_Matrix3 Tensor_Product_dp(const Double_Vector3& u, const Double_Vector3& v) {
  return Tensor_Product<double>(u, v);
}
inline Int_Matrix3 Tensor_Product_Int(const Int_Vector3& u, const Int_Vector3& v) {
  return Tensor_Product<int>(u, v);
}
inline Matrix3<std::complex<float>> Tensor_Product_Complex_sp(
    const Vector3<std::complex<float>>& u, const Vector3<std::complex<float>>& v) {
  return Tensor_Product<std::complex<float>>(u, v);
}
inline Matrix3<std::complex<double>> Tensor_Product_Complex_dp(
    const Vector3<std::complex<double>>& u, const Vector3<std::complex<double>>& v) {
  return Tensor_Product<std::complex<double>>(u, v);
}

// ---------------------------------------------------------------------------
// 3x3 inverses by cofactors
// ---------------------------------------------------------------------------

// The adjugate (transposed cofactors) and the determinant along the first row.
template <class T>
Matrix3<T> Adjugate3(const Matrix3<T>& a, T& det) {
  Matrix3<T> c{};  // cofactors
  c[0][0] = a[1][1] * a[2][2] - a[1][2] * a[2][1];
  c[0][1] = -(a[1][0] * a[2][2] - a[1][2] * a[2][0]);
  c[0][2] = a[1][0] * a[2][1] - a[1][1] * a[2][0];
  c[1][0] = -(a[0][1] * a[2][2] - a[0][2] * a[2][1]);
  c[1][1] = a[0][0] * a[2][2] - a[0][2] * a[2][0];
  c[1][2] = -(a[0][0] * a[2][1] - a[0][1] * a[2][0]);
  c[2][0] = a[0][1] * a[1][2] - a[0][2] * a[1][1];
  c[2][1] = -(a[0][0] * a[1][2] - a[0][2] * a[1][0]);
  c[2][2] = a[0][0] * a[1][1] - a[0][1] * a[1][0];
  det = a[0][0] * c[0][0] + a[0][1] * c[0][1] + a[0][2] * c[0][2];
  Matrix3<T> adj{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) adj[i][j] = c[j][i];
  return adj;
}

// The inverse, or the zero matrix when |det| is not above the smallest
// normal number of the type.  Reports nothing.
template <class T>
Matrix3<T> Invert_Matrix3_Plain(const Matrix3<T>& a) {
  T det{};
  Matrix3<T> adj = Adjugate3(a, det);
  if (!(std::abs(det) > std::numeric_limits<T>::min())) return Matrix3<T>{};
  for (auto& row : adj)
    for (auto& x : row) x /= det;
  return adj;
}
inline Real_Matrix3 Invert_Matrix3_Plain(const Real_Matrix3& a) {
  return Invert_Matrix3_Plain<float>(a);
}
inline Double_Matrix3 Invert_Matrix3_Plain_dp(const Double_Matrix3& a) {
  return Invert_Matrix3_Plain<double>(a);
}

// ainv = the inverse and ifail = 0; when |det| < 1.0e-20, ainv = the
// adjugate (not divided), ifail = 1 and the error "Singular Matrix:
// inversion imposible".  Clears the error state first.
void Invert_Matrix3_Checked(const Real_Matrix3& a, Real_Matrix3& ainv, int& ifail);

// ---------------------------------------------------------------------------
// Rotations of a vector about the axes (angle in degrees, counter-clockwise
// seen from the positive end of the axis) and transformed length
// ---------------------------------------------------------------------------

Real_Vector3 Rotate_Vector_X(const Real_Vector3& v, float angle);
Real_Vector3 Rotate_Vector_Y(const Real_Vector3& v, float angle);
Real_Vector3 Rotate_Vector_Z(const Real_Vector3& v, float angle);

// |a v|: with a the crystal-to-Cartesian matrix, the Cartesian length of a
// vector in crystal coordinates.
float Transformed_Vector_Length(const Real_Matrix3& a, const Real_Vector3& v);

// ---------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------

// Volume of the convex polyhedron of the first n vertices (n is cut to the
// number given) seen from a centre inside it; faces may be triangles or
// quadrilaterals.  n < 4: 0 and an error.
float Polyhedron_Volume(int n, std::span<const Real_Vector3> vertices, const Real_Vector3& centre);

// centroid: centre of the circle through 3 points, or of the least-squares
// sphere through more; barycentre: their mean.  Both (0, 0, 0) on an error.
void Centroid_Of_Points(int n, std::span<const Real_Vector3> points, Real_Vector3& centroid,
                        Real_Vector3& barycentre);

// a x + b y + c z + d = 0 through the three points (normal not normalised;
// all zero for collinear points).
void Plane_Through_Points(const Real_Vector3& p1, const Real_Vector3& p2, const Real_Vector3& p3,
                          float& a, float& b, float& c, float& d);

// Conversions.  mode beginning with 'D' or 'd': angles in degrees.
template <class T>
void Cylindrical_To_Vector(T rho, T phi, T z, Vector3<T>& v, std::string_view mode = {});
template <class T>
void Vector_To_Cylindrical(const Vector3<T>& v, T& rho, T& phi, T& z, std::string_view mode = {});
template <class T>
void Spherical_To_Vector(T r, T theta, T phi, Vector3<T>& v, std::string_view mode = {});
template <class T>
void Vector_To_Spherical(const Vector3<T>& v, T& r, T& theta, T& phi, std::string_view mode = {});

// v = (rho cos phi, rho sin phi, z)
void Cylindrical_To_Vector_sp(float rho, float phi, float z, Real_Vector3& v,
                              std::string_view mode = {});
void Cylindrical_To_Vector_dp(double rho, double phi, double z, Double_Vector3& v,
                              std::string_view mode = {});
void Vector_To_Cylindrical_sp(const Real_Vector3& v, float& rho, float& phi, float& z,
                              std::string_view mode = {});
void Vector_To_Cylindrical_dp(const Double_Vector3& v, double& rho, double& phi, double& z,
                              std::string_view mode = {});
// v = (r sin theta cos phi, r sin theta sin phi, r cos theta)
void Spherical_To_Vector_sp(float r, float theta, float phi, Real_Vector3& v,
                            std::string_view mode = {});
void Spherical_To_Vector_dp(double r, double theta, double phi, Double_Vector3& v,
                            std::string_view mode = {});
void Vector_To_Spherical(const Real_Vector3& v, float& r, float& theta, float& phi,
                         std::string_view mode = {});
void Vector_To_Spherical_dp(const Double_Vector3& v, double& r, double& theta, double& phi,
                            std::string_view mode = {});

// Eigenvalues (in diagonal order, not sorted) and eigenvectors (column j of
// vectors) of the symmetric matrix given by the upper triangle of a, by
// Jacobi rotations; error " Convergence not reached in diagonalization "
// after 50 sweeps.
void Jacobi_Diagonalize3(const Real_Matrix3& a, Real_Vector3& eigenvalues, Real_Matrix3& vectors);

// ---------------------------------------------------------------------------
// Small integer linear systems: variable j = values[j] + factors[j] X(free[j])
// when free[j] > 0, values[j] when free[j] = 0.
// ---------------------------------------------------------------------------

void Solve_Linear_3x3(const Int_Matrix3& w, const Real_Vector3& t, Real_Vector3& values,
                      Real_Vector3& factors, Int_Vector3& free);
void Solve_Linear_Reduced(const std::array<Int_Vector3, 2>& w, const std::array<float, 2>& t,
                          Real_Vector3& values, Real_Vector3& factors, Int_Vector3& free);
void Solve_Linear_2x2(const std::array<std::array<int, 2>, 2>& w, const std::array<float, 2>& t,
                      std::array<float, 2>& values, std::array<float, 2>& factors,
                      std::array<int, 2>& free);
void Solve_Linear_1x3(const Int_Vector3& a, float t, Real_Vector3& values, Real_Vector3& factors,
                      Int_Vector3& free);
void Solve_Linear_1x2(const std::array<int, 2>& a, float t, std::array<float, 2>& values,
                      std::array<float, 2>& factors, std::array<int, 2>& free);

}  // namespace ORBX_Vector_Algebra
