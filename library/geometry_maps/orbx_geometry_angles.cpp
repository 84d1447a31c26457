// Error state, torsion angles, angles between vectors, coordinates brought
// into the cell and distances of the geometry module.
#include <cmath>

#include "orbx_geometry.h"
#include "orbx_geometry_internal.h"
#include "text_math/kit_math.h"
#include "text_math/orbx_numerics.h"
#include "text_math/orbx_vector_algebra.h"

namespace ORBX_Geometry {

using namespace Internal;
using ORBX_Numerics::Arccos_Degrees_sp;
using ORBX_Vector_Algebra::Vector_Cross_Product;

void Reset_Error_Geom() {
  Err_Geom = false;
  Err_Geom_Mess.clear();
}

void Internal::Set_Error(std::string_view message) {
  ORBX_Kit::Module_Error<Err_Geom, Err_Geom_Mess>::Set(message);
}

// The angle is the one between a and b, the normals of the planes (u, v) and (v, w). For u =
// (1,0,0), v = (0,1,0), w = (0,0,1), a = (0,0,1) and b = (1,0,0) give c = 0, and m = (0,1,0) gives
// m.v = 1, so the result is -90.
float Dihedral_Angle_Vectors(const Vec3& u, const Vec3& v, const Vec3& w) {
  const Vec3 a = Vector_Cross_Product(u, v);
  const Vec3 b = Vector_Cross_Product(v, w);
  const Vec3 m = Vector_Cross_Product(a, b);
  // m.v = |v|^2 u.(v x w): the sign follows the triple product, with the
  // opposite sense of the clockwise-positive convention (callers that need
  // the other one negate).
  const float s = Dot(m, v) < 0.0f ? -1.0f : 1.0f;
  const float na = Norm(a), nb = Norm(b);
  // These norms are |u||v| and |v||w| times a sine, not lengths: a nearly straight pair and a very
  // short bond both fall under the limit, where no plane is defined and c would divide by almost
  // nothing.
  if (na < 1.0e-5f || nb < 1.0e-5f) return 0.0f;
  const float c = Dot(a, b) / na / nb;
  return -s * Arccos_Degrees_sp(c);
}

float Dihedral_Angle_Points(const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& p4) {
  return Dihedral_Angle_Vectors(Minus(p2, p1), Minus(p3, p2), Minus(p4, p3));
}

// Adding three turns makes the dividend non-negative for a >= -6 pi, so one subtraction is enough
// afterwards. a = 4 leaves the remainder 4, above pi, and becomes -2.283; a = -4 leaves 2.283 and
// is returned unchanged. Below -6 pi the remainder is negative and is not folded.
float Principal_Angle(float a) {
  using ORBX_Kit::Pi;
  // fmod keeps the sign of the dividend, as the truncating remainder does.
  const float r = static_cast<float>(std::fmod(static_cast<double>(a) + 6.0 * Pi, 2.0 * Pi));
  if (static_cast<double>(r) > Pi) return static_cast<float>(static_cast<double>(r) - 2.0 * Pi);
  return r;
}

std::vector<float> Principal_Angles(std::span<const float> a) {
  std::vector<float> r(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) r[i] = Principal_Angle(a[i]);
  return r;
}

namespace {

// nu, nv and u.v in the metric g(i, j) (identity when g is null), then the
// clamped arc cosine.
template <class T, class G>
float angle_between(std::span<const T> u, std::span<const T> v, const G* g) {
  const std::size_t n = u.size();
  if (v.size() != n || n == 0) return 0.0f;
  auto product = [&](std::span<const T> a, std::span<const T> b) {
    float s = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
      if (!g) {
        s += static_cast<float>(a[i]) * static_cast<float>(b[i]);
        continue;
      }
      // Together with the next lines this forms a^T g b. For g = diag(4, 9, 1), u = (1,0,0) and v
      // = (1,1,0) give u.v = 4, nu = 2 and nv = 3.606, hence 56.3 degrees; without a metric the
      // same vectors give 45.
      float gb = 0.0f;
      for (std::size_t j = 0; j < n; ++j) gb += (*g)(i, j) * static_cast<float>(b[j]);
      s += static_cast<float>(a[i]) * gb;
    }
    return s;
  };
  const float nu = std::sqrt(product(u, u)), nv = std::sqrt(product(v, v));
  if (nu < 1.0e-5f || nv < 1.0e-5f) return 0.0f;
  return Arccos_Degrees_sp(product(u, v) / nu / nv);
}

// The overloads without a metric need a type that lets the template compile; they pass a null
// pointer, so this operator is never reached.
struct No_Metric {
  float operator()(std::size_t, std::size_t) const { return 0.0f; }
};
struct Square_Metric {
  const ORBX_Numerics::Real_Matrix& m;
  float operator()(std::size_t i, std::size_t j) const {
    return m(static_cast<int>(i), static_cast<int>(j));
  }
};
struct Mat3_Metric {
  const Mat3& m;
  float operator()(std::size_t i, std::size_t j) const { return m[i][j]; }
};

bool fits(const ORBX_Numerics::Real_Matrix& g, std::size_t n) {
  return static_cast<std::size_t>(g.Rows) == n && static_cast<std::size_t>(g.Cols) == n;
}

}  // namespace

float Angle_Between_Int_Vectors(std::span<const int> u, std::span<const int> v) {
  return angle_between<int, No_Metric>(u, v, nullptr);
}
float Angle_Between_Int_Vectors(std::span<const int> u, std::span<const int> v,
                                const ORBX_Numerics::Real_Matrix& g) {
  // The size of g has to be tested here because angle_between loops over u.size() and compares it
  // only with v.
  if (!fits(g, u.size())) return 0.0f;
  const Square_Metric m{g};
  return angle_between(u, v, &m);
}
float Angle_Between_Int_Vectors(const Int3& u, const Int3& v, const Mat3& g) {
  const Mat3_Metric m{g};
  return angle_between(std::span<const int>(u), std::span<const int>(v), &m);
}
float Angle_Between_Real_Vectors(std::span<const float> u, std::span<const float> v) {
  return angle_between<float, No_Metric>(u, v, nullptr);
}
float Angle_Between_Real_Vectors(std::span<const float> u, std::span<const float> v,
                                 const ORBX_Numerics::Real_Matrix& g) {
  if (!fits(g, u.size())) return 0.0f;
  const Square_Metric m{g};
  return angle_between(u, v, &m);
}
float Angle_Between_Real_Vectors(const Vec3& u, const Vec3& v, const Mat3& g) {
  const Mat3_Metric m{g};
  return angle_between(std::span<const float>(u), std::span<const float>(v), &m);
}

// -0.25 becomes 9.75 and then 0.75. The sum is rounded to the float spacing near 10, about 1e-6,
// so a tiny negative such as -1e-8 gives 0 and not a value just below 1.
float Reduce_Coordinate_Into_Cell(float x) {
  const float y = x + 10.0f;
  return y - std::trunc(y);
}

Vec3 Reduce_Point_Into_Cell(const Vec3& x) {
  return {Reduce_Coordinate_Into_Cell(x[0]), Reduce_Coordinate_Into_Cell(x[1]),
          Reduce_Coordinate_Into_Cell(x[2])};
}

float Distance_In_Cell(const Vec3& x0, const Vec3& x1, const Cell_Type& cell) {
  return Norm(Times(cell.Cr_Orth_cel, Minus(x1, x0)));
}

float Distance_Cartesian_Or_Spherical(const Vec3& p1, const Vec3& p2, std::string_view mode) {
  const char m = mode.empty() ? 'C' : mode[0];
  if (m == 'C' || m == 'c') return Norm(Minus(p2, p1));
  if (m != 'S' && m != 's') return 0.0f;
  // theta (p[1]) is measured from z and phi (p[2]) from x in the xy plane: (1, 90, 0) and (1, 90,
  // 90) become (1,0,0) and (0,1,0), 1.414 apart.
  auto cartesian = [](const Vec3& p) -> Vec3 {
    using ORBX_Numerics::Cosine_Degrees_sp;
    using ORBX_Numerics::Sine_Degrees_sp;
    const float st = Sine_Degrees_sp(p[1]);
    return {p[0] * st * Cosine_Degrees_sp(p[2]), p[0] * st * Sine_Degrees_sp(p[2]),
            p[0] * Cosine_Degrees_sp(p[1])};
  };
  return Norm(Minus(cartesian(p2), cartesian(p1)));
}

}  // namespace ORBX_Geometry
