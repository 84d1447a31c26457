// ORBX_Numerics: the general-mathematics module of the library.
//
// Comparisons within a tolerance, degree trigonometry, Bessel and integer
// functions, vector norms and searches, LU decomposition and inversion,
// eigenvalues of symmetric and Hermitian matrices, singular values and rank,
// linear dependence, splines, smoothing, sorting and exchanges.
//
// Conventions of this interface
// - Reals are single precision (float) unless a routine's name ends in _dp.
// - Vectors are passed as std::span (any std::vector or std::array binds).
// - General matrices are ORBX_Numerics::Matrix<T> (row-major, 0-based
//   element access m(i, j)).  The comparison tests and the traces also take
//   fixed std::array<std::array<T, C>, R> matrices.
// - Every index that a routine returns or stores as a number (positions of
//   extremes, interval indices, LU row-exchange vectors, sort index vectors)
//   is 1-based, as the numbers are shown to users and stored in files.
// - Failures are reported through Maths_Error_Flag / Maths_Error_Message
//   (cleared by Reset_Error_Maths) or through a logical argument; nothing
//   here throws or stops the program.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ORBX_Numerics {

// ---------------------------------------------------------------------------
// Dense matrix
// ---------------------------------------------------------------------------

// A dense rows x cols matrix stored by rows.  m(i, j) is 0-based.
template <class T>
struct Matrix {
  int Rows = 0;
  int Cols = 0;
  std::vector<T> Data;

  Matrix() = default;
  Matrix(int rows, int cols, T value = T{})
      : Rows(rows < 0 ? 0 : rows),
        Cols(cols < 0 ? 0 : cols),
        Data(static_cast<std::size_t>(Rows) * static_cast<std::size_t>(Cols), value) {}
  // Matrix<float> m{{1, 2}, {3, 4}}: the inner lists are the rows.
  Matrix(std::initializer_list<std::initializer_list<T>> rows) {
    Rows = static_cast<int>(rows.size());
    Cols = 0;
    for (const auto& r : rows) Cols = std::max(Cols, static_cast<int>(r.size()));
    Data.assign(static_cast<std::size_t>(Rows) * static_cast<std::size_t>(Cols), T{});
    int i = 0;
    for (const auto& r : rows) {
      int j = 0;
      for (const auto& v : r) (*this)(i, j++) = v;
      ++i;
    }
  }

  int rows() const { return Rows; }
  int cols() const { return Cols; }
  std::size_t size() const { return Data.size(); }
  bool empty() const { return Data.empty(); }

  typename std::vector<T>::reference operator()(int i, int j) {
    return Data[static_cast<std::size_t>(i) * static_cast<std::size_t>(Cols) +
                static_cast<std::size_t>(j)];
  }
  typename std::vector<T>::const_reference operator()(int i, int j) const {
    return Data[static_cast<std::size_t>(i) * static_cast<std::size_t>(Cols) +
                static_cast<std::size_t>(j)];
  }

  // Reshape to rows x cols, every element set to value (in the storage the
  // matrix holds, when it is large enough).
  void Assign(int rows, int cols, T value = T{}) {
    Rows = rows < 0 ? 0 : rows;
    Cols = cols < 0 ? 0 : cols;
    Data.assign(static_cast<std::size_t>(Rows) * static_cast<std::size_t>(Cols), value);
  }

  static Matrix Identity(int n) {
    Matrix m(n, n);
    for (int i = 0; i < n; ++i) m(i, i) = T(1);
    return m;
  }

  bool operator==(const Matrix&) const = default;
};

using Real_Matrix = Matrix<float>;
using Double_Matrix = Matrix<double>;
using Int_Matrix = Matrix<int>;
using Complex_Matrix = Matrix<std::complex<float>>;

// Uniform access to the two matrix forms the tests and traces accept.
template <class T>
int Matrix_Rows(const Matrix<T>& m) {
  return m.Rows;
}
template <class T>
int Matrix_Cols(const Matrix<T>& m) {
  return m.Cols;
}
template <class T>
auto Matrix_At(const Matrix<T>& m, int i, int j) {
  return m(i, j);
}
template <class T, std::size_t C, std::size_t R>
int Matrix_Rows(const std::array<std::array<T, C>, R>&) {
  return static_cast<int>(R);
}
template <class T, std::size_t C, std::size_t R>
int Matrix_Cols(const std::array<std::array<T, C>, R>&) {
  return static_cast<int>(C);
}
template <class T, std::size_t C, std::size_t R>
T Matrix_At(const std::array<std::array<T, C>, R>& m, int i, int j) {
  return m[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
}

template <class M>
concept Matrix_Like = requires(const M& m) {
  { Matrix_Rows(m) } -> std::convertible_to<int>;
  { Matrix_Cols(m) } -> std::convertible_to<int>;
  Matrix_At(m, 0, 0);
};

// ---------------------------------------------------------------------------
// Module state
// ---------------------------------------------------------------------------

inline bool Maths_Error_Flag = false;
inline std::string Maths_Error_Message;  // at most ORBX_Kit::Error_Message_Length; empty = blank

namespace Internal {
inline float comparison_tolerance = 1.0e-5f;
constexpr std::array<int, 1000> first_primes() {
  std::array<int, 1000> p{};
  int count = 0;
  for (int c = 2; count < 1000; ++c) {
    bool prime = true;
    for (int k = 0;
         k < count && p[static_cast<std::size_t>(k)] * p[static_cast<std::size_t>(k)] <= c; ++k)
      if (c % p[static_cast<std::size_t>(k)] == 0) {
        prime = false;
        break;
      }
    if (prime) p[static_cast<std::size_t>(count++)] = c;
  }
  return p;
}
}  // namespace Internal

// Absolute tolerance of the comparison tests; read-only here, changed only
// by Set_Comparison_Tolerance and Reset_Comparison_Tolerance.
inline const float& Comparison_Tolerance = Internal::comparison_tolerance;

// The first 1000 primes, 2 ... 7919; Prime_Table[k-1] is the k-th prime.
inline constexpr std::array<int, 1000> Prime_Table = Internal::first_primes();

void Set_Comparison_Tolerance(float tol);
void Reset_Comparison_Tolerance();  // back to 1.0e-5
void Reset_Error_Maths();           // flag false, message blank

// ---------------------------------------------------------------------------
// Comparison tests (all magnitudes "not greater than" Comparison_Tolerance)
// ---------------------------------------------------------------------------

bool Real_Near_Zero(float x);
bool Complex_Near_Zero(std::complex<float> z);
bool Real_Near_Integer(float x);
bool Vector_Near_Integer(std::span<const float> v);
// x truncated toward zero, as a conversion to an integer truncates it, when
// the result fits an int; nothing for NaN, infinities and values beyond the
// int range (a count or a code read as a real must be checked so before it
// is used as an int).
std::optional<int> Truncated_Int(double x);

template <Matrix_Like M>
bool Matrix_Near_Integer(const M& m) {
  for (int i = 0; i < Matrix_Rows(m); ++i)
    for (int j = 0; j < Matrix_Cols(m); ++j)
      if (!Real_Near_Integer(static_cast<float>(Matrix_At(m, i, j)))) return false;
  return true;
}

// n leading elements (n <= 0: true).  When n exceeds the length of either
// vector the test is false.
bool Int_Vectors_Equal(std::span<const int> a, std::span<const int> b, int n);
bool Real_Vectors_Close(std::span<const float> a, std::span<const float> b, int n);

// Leading n x n blocks (n <= 0: true; n beyond an extent: false).
template <Matrix_Like MA, Matrix_Like MB>
bool Int_Matrices_Equal(const MA& a, const MB& b, int n) {
  if (n <= 0) return true;
  if (n > Matrix_Rows(a) || n > Matrix_Cols(a) || n > Matrix_Rows(b) || n > Matrix_Cols(b))
    return false;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      if (Matrix_At(a, i, j) != Matrix_At(b, i, j)) return false;
  return true;
}
template <Matrix_Like MA, Matrix_Like MB>
bool Real_Matrices_Close(const MA& a, const MB& b, int n) {
  if (n <= 0) return true;
  if (n > Matrix_Rows(a) || n > Matrix_Cols(a) || n > Matrix_Rows(b) || n > Matrix_Cols(b))
    return false;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const float d =
          static_cast<float>(Matrix_At(a, i, j)) - static_cast<float>(Matrix_At(b, i, j));
      if (!(std::fabs(d) <= Comparison_Tolerance)) return false;
    }
  return true;
}

bool Int_Vectors_Proportional(std::span<const int> a, std::span<const int> b, int n);
bool Real_Vectors_Proportional(std::span<const float> a, std::span<const float> b, int n);
bool Complex_Vectors_Proportional(std::span<const std::complex<float>> a,
                                  std::span<const std::complex<float>> b, int n);

bool Int_Components_Coprime(std::span<const int> v, std::optional<int> bound = std::nullopt);

// ---------------------------------------------------------------------------
// Degree trigonometry, polar angle, Bessel and integer functions
// ---------------------------------------------------------------------------

double Arccos_Degrees_dp(double x);
float Arccos_Degrees_sp(float x);
double Arcsin_Degrees_dp(double x);
float Arcsin_Degrees_sp(float x);
double Arctan2_Degrees_dp(double y, double x);
float Arctan2_Degrees_sp(float y, float x);
double Arctan_Degrees_dp(double x);
float Arctan_Degrees_sp(float x);
double Cosine_Degrees_dp(double angle);
float Cosine_Degrees_sp(float angle);
double Sine_Degrees_dp(double angle);
float Sine_Degrees_sp(float angle);
double Tangent_Degrees_dp(double angle);
float Tangent_Degrees_sp(float angle);

// Angle of the vector (x, y): radians, or degrees when degrees is true.
void Polar_Angle_2D_dp(double y, double x, double& angle, bool degrees = false);
void Polar_Angle_2D_sp(float y, float x, float& angle, bool degrees = false);

float Bessel_J0_sp(float x);
float Bessel_J1_sp(float x);
float Bessel_Jn_sp(int n, float x);  // n >= 0 (a negative order gives 0)

int Integer_Factorial(int n);               // abs(n)!, abs(n) <= 12 (larger: 0)
int Greatest_Common_Divisor(int a, int b);  // a, b > 0 (otherwise 0)
int Least_Common_Multiple(int a, int b);
// w = v / common factor; w takes the length of v.
void Reduce_Integer_Vector(std::span<const int> v, std::vector<int>& w);
void Reduce_Integer_Vector(std::span<const int> v, std::vector<int>& w, int& factor);

// ---------------------------------------------------------------------------
// Vector norms, searches, limits, cell reduction
// ---------------------------------------------------------------------------

// Euclidean norm of x(1..n) with scaling against overflow and underflow.
float Scaled_Norm(int n, std::span<const float> x);

// 1-based position of the first largest / smallest element (empty: 1).
int Locate_Max_Int(std::span<const int> v);
int Locate_Max_Real(std::span<const float> v);
int Locate_Min_Int(std::span<const int> v);
int Locate_Min_Real(std::span<const float> v);

// lim is 2 x n: row 0 the lower, row 1 the upper limits.  A limit matrix
// with fewer than n columns, or a vector shorter than n, gives false.
bool Vector_Within_Limits_Int(int n, const Int_Matrix& lim, std::span<const int> v);
bool Vector_Within_Limits(int n, const Real_Matrix& lim, std::span<const float> v);
bool Vector_Within_Limits_dp(int n, const Double_Matrix& lim, std::span<const double> v);

// 1-based index j with a(j) < x <= a(j+1) in an ascending table (1 when x is
// not above a(1), n when x is not below a(n)).  n is clamped to the length
// of a; an empty table gives 0.
int Bisect_Interval_Index_Int(std::span<const int> a, int n, int x);
int Bisect_Interval_Whole_Array_Int(std::span<const int> a, int x);
int Bisect_Interval_Index(std::span<const float> a, int n, float x);
int Bisect_Interval_Whole_Array(std::span<const float> a, float x);

// Fractional coordinates into [0, 1) (for values >= -10).
std::vector<float> Reduce_Into_Cell(std::span<const float> v);

// Length and scalar product in the metric g (n x n, n = length of v);
// 1.1754944e-38 on mismatched sizes.
float Metric_Norm_Int(std::span<const int> v, const Real_Matrix& g);
float Metric_Norm_Real(std::span<const float> v, const Real_Matrix& g);
float Metric_Scalar_Product_Int(std::span<const int> u, std::span<const int> v,
                                const Real_Matrix& g);
float Metric_Scalar_Product_Real(std::span<const float> u, std::span<const float> v,
                                 const Real_Matrix& g);

// ---------------------------------------------------------------------------
// LU decomposition, inversion, determinants (single precision)
// ---------------------------------------------------------------------------

// a (n x n) is replaced by its LU factors: the multipliers of L below the
// diagonal, U on and above it, both of the row-permuted matrix.  d is the
// parity of the row exchanges.  indx (resized to n) receives, for each step
// j, the 1-based row exchanged with row j (steps that a singular
// decomposition did not reach: the row's own number).  A matrix with a zero
// row, or one that is not square, is reported singular and left unchanged,
// and so is indx.
void LU_Decomposition(Real_Matrix& a, float& d, bool& singular);
void LU_Decomposition(Real_Matrix& a, float& d, bool& singular, std::vector<int>& indx);

// b = inverse of a (a and b may be the same object).  On a singular result
// b holds the partial LU factors and must not be used.  perm (resized to n)
// receives the 1-based row-exchange vector.
void Invert_Matrix_LU(const Real_Matrix& a, Real_Matrix& b, bool& singular);
void Invert_Matrix_LU(const Real_Matrix& a, Real_Matrix& b, bool& singular, std::vector<int>& perm);

// Determinant of the leading n x n block (0 when singular or when n exceeds
// an extent of a).
void Real_Matrix_Determinant(const Real_Matrix& a, int n, float& det);
// Determinant of the real 2n x 2n form (Re, -Im; Im, Re): |det a|^2.
void Complex_Matrix_Determinant(const Complex_Matrix& a, int n, float& det);

// Solves A x = b from the factors and the 1-based exchange vector of
// LU_Decomposition; n is the number of rows of the factors.  Factors that
// are not square, vectors shorter than n or exchange entries outside 1..n
// leave b unchanged.
void LU_Back_Substitution(const Real_Matrix& a, std::span<const int> indx, std::span<float> b);
// In-place Gauss-Jordan inversion with full pivoting of the leading n x n
// block (n is limited to the extents of a).
void Invert_Matrix_Gauss_Jordan(Real_Matrix& a, int n);

// ---------------------------------------------------------------------------
// Eigenvalues of symmetric and Hermitian matrices (single precision)
// ---------------------------------------------------------------------------

// Eigenvalues in descending order (the vector is grown to n when shorter);
// eigenvector j in column j of the leading n x n block of eigenvectors
// (grown to n x n when smaller).
void Diagonalize_SYMM(const Real_Matrix& a, int n, std::vector<float>& eigenvalues);
void Diagonalize_SYMM(const Real_Matrix& a, int n, std::vector<float>& eigenvalues,
                      Real_Matrix& eigenvectors);
void Diagonalize_HERM(const Complex_Matrix& a, int n, std::vector<float>& eigenvalues);
void Diagonalize_HERM(const Complex_Matrix& a, int n, std::vector<float>& eigenvalues,
                      Complex_Matrix& eigenvectors);

// Householder reduction of the leading n x n block to tridiagonal form
// d (diagonal) and e (subdiagonal, e[0] = 0, e[i] couples rows i-1 and i);
// d and e are grown to n.  The second form leaves the orthogonal
// transformation in a.
void Tridiagonal_Reduction1(Real_Matrix& a, int n, std::vector<float>& d, std::vector<float>& e);
void Tridiagonal_Reduction2(Real_Matrix& a, int n, std::vector<float>& d, std::vector<float>& e);
// QL with implicit shifts on the tridiagonal form; eigenvalues replace d
// (unsorted), e is destroyed; TQLI2 applies the rotations to z.
void TQLI1(std::vector<float>& d, std::vector<float>& e, int n);
void TQLI2(std::vector<float>& d, std::vector<float>& e, int n, Real_Matrix& z);
// Descending selection sort of d[0..n-1]; option 1 moves the columns of v.
void Sort_Eigenvalues(std::span<float> d, Real_Matrix& v, int n, int option);

// ---------------------------------------------------------------------------
// Singular-value decomposition, rank, linear dependence
// ---------------------------------------------------------------------------

// a (m x n) = U W V^T: a is replaced by U, w (n elements) receives the
// singular values (unsorted), v (n x n) receives V.  w and v must already
// have those sizes, otherwise the dimension error is reported.
void SVDcmp_dp(Double_Matrix& a, std::vector<double>& w, Double_Matrix& v);
void SVDcmp_sp(Real_Matrix& a, std::vector<float>& w, Real_Matrix& v);
double Hypotenuse_dp(double a, double b);
float Hypotenuse_sp(float a, float b);
Double_Matrix Outer_Product_dp(std::span<const double> x, std::span<const double> y);
Real_Matrix Outer_Product_sp(std::span<const float> x, std::span<const float> y);

// Number of singular values strictly above tolerance (0 after a failure).
void Rank_by_SVD(const Double_Matrix& matrix, double tolerance, int& rank);
void Rank_by_SVD_sp(const Real_Matrix& matrix, float tolerance, int& rank);

// result = true when the vector (na elements used) with the nr rows or the
// nc columns of the matrix is linearly dependent, or after an error.
void Linear_DependentI(std::span<const int> vector, int na, const Int_Matrix& matrix, int nr,
                       int nc, bool& result);
void Linear_DependentR(std::span<const float> vector, int na, const Real_Matrix& matrix, int nr,
                       int nc, bool& result);
void Linear_DependentC(std::span<const std::complex<float>> vector, int na,
                       const Complex_Matrix& matrix, int nr, int nc, bool& result);

// ---------------------------------------------------------------------------
// Splines, smoothing, spline derivative
// ---------------------------------------------------------------------------

// Second derivatives y2 (grown to n) of the cubic spline through
// (x(i), y(i)); a slope above 1.0e30 asks for a natural end.  Nothing is
// computed when n < 2 or the tables are shorter than n.
void Spline_Setup(std::span<const float> x, std::span<const float> y, int n, float yp1, float ypn,
                  std::vector<float>& y2);
void Spline_Setup_Fixed(std::span<const float> x, std::span<const float> y, int n,
                        std::vector<float>& y2);
void Spline_Interpolate(std::span<const float> xa, std::span<const float> ya,
                        std::span<const float> y2a, int n, float x, float& y);
// Seven-point smoothing, passes times (needs n >= 6; otherwise nothing).
void Smooth_Curve(std::span<float> y, int n, int passes);
void Smooth_Curve(std::span<float> y, int n, int passes, std::vector<float>& ys);
// Slope of the spline at every tabulated point (d grown to n).
void Derivative_Spline(std::span<const float> x, std::span<const float> y, int n,
                       std::span<const float> y2, std::vector<float>& d);
// sorted[0..n-1] = ind ordered by ascending keys(ind(i)), stable; ind holds
// 1-based positions in keys.  Keys spread over more than 2^24 values are
// ordered by comparisons instead of a counter per value (same result).
void Counting_Sort_Indices(std::span<const int> keys, int n, std::span<const int> ind,
                           std::vector<int>& sorted);

// ---------------------------------------------------------------------------
// Sorting, exchanges, traces
// ---------------------------------------------------------------------------

// Ascending index vector (1-based) of arr(1..n); indx is grown to n.
void SORT_Int_Index(std::span<const int> arr, int n, std::vector<int>& indx);
void SORT_Real_Index(std::span<const float> arr, int n, std::vector<int>& indx);
inline void SORT(std::span<const int> arr, int n, std::vector<int>& indx) {
  SORT_Int_Index(arr, n, indx);
}
inline void SORT(std::span<const float> arr, int n, std::vector<int>& indx) {
  SORT_Real_Index(arr, n, indx);
}

// Ascending order of character codes, the shorter operand blank-padded.
void Sort_Strings(std::span<std::string> list);
void Partition_Strings(std::span<std::string> list, int& marker);  // marker 1-based

template <Matrix_Like M>
auto Matrix_Trace(const M& a) {
  using T = decltype(Matrix_At(a, 0, 0));
  T s{};
  const int k = std::min(Matrix_Rows(a), Matrix_Cols(a));
  for (int i = 0; i < k; ++i) s += Matrix_At(a, i, i);
  return s;
}
template <Matrix_Like M>
float Matrix_Trace_Real(const M& a) {
  return static_cast<float>(Matrix_Trace(a));
}
template <Matrix_Like M>
int Matrix_Trace_Int(const M& a) {
  return static_cast<int>(Matrix_Trace(a));
}
template <Matrix_Like M>
std::complex<float> Matrix_Trace_Complex(const M& a) {
  return static_cast<std::complex<float>>(Matrix_Trace(a));
}

// Exchanges.  The vector forms exchange the common leading elements; the
// matrix forms exchange the whole matrices.
template <class T>
void Swap_Values(T& a, T& b) {
  T t = a;
  a = b;
  b = t;
}
template <class T>
void Swap_Vectors(std::span<T> a, std::span<T> b) {
  const std::size_t k = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < k; ++i) Swap_Values(a[i], b[i]);
}
inline void Swap_Integers(int& a, int& b) { Swap_Values(a, b); }
inline void Swap_Reals(float& a, float& b) { Swap_Values(a, b); }
inline void Swap_Complex(std::complex<float>& a, std::complex<float>& b) { Swap_Values(a, b); }
inline void Swap_Integer_Vectors(std::span<int> a, std::span<int> b) { Swap_Vectors(a, b); }
inline void Swap_Real_Vectors(std::span<float> a, std::span<float> b) { Swap_Vectors(a, b); }
inline void Swap_Complex_Vectors(std::span<std::complex<float>> a,
                                 std::span<std::complex<float>> b) {
  Swap_Vectors(a, b);
}
inline void Swap_Integer_Matrices(Int_Matrix& a, Int_Matrix& b) { Swap_Values(a, b); }
inline void Swap_Real_Matrices(Real_Matrix& a, Real_Matrix& b) { Swap_Values(a, b); }
inline void Swap_Complex_Matrices(Complex_Matrix& a, Complex_Matrix& b) { Swap_Values(a, b); }
inline void Swap_Reals_Masked(float& a, float& b, bool mask) {
  if (mask) Swap_Values(a, b);
}
// Elements exchanged where mask is true (over the common length / shape).
void Swap_Real_Vectors_Masked(std::span<float> a, std::span<float> b,
                              const std::vector<bool>& mask);
void Swap_Real_Matrices_Masked(Real_Matrix& a, Real_Matrix& b, const Matrix<bool>& mask);

// ---------------------------------------------------------------------------
// Points on a plane segment
// ---------------------------------------------------------------------------

// n evenly spaced points from p1 to p2 into the columns of pts (2 rows);
// pts is cleared first and grown to 2 x n when smaller.
void Points_Between_2D(const std::array<float, 2>& p1, const std::array<float, 2>& p2, int n,
                       Real_Matrix& pts);

}  // namespace ORBX_Numerics
