// The library's kit: the exact symmetry operator.
//
// x' = R x + t held exactly: an integer rotation R and the translation t
// counted in 24ths of the cell edges, each count a residue 0..23 (the
// operator modulo the lattice translations of whole cells).  Every
// translation of a tabulated space group, of its centring vectors and of
// twice its inversion centres is a whole number of 24ths, so that groups
// compared, closed or looked up in this form are compared exactly.
#pragma once

#include <cmath>
#include <tuple>

#include "text_math/kit_matrix.h"

namespace ORBX_Kit {

// Steps of a cell edge in which translations are counted.
inline constexpr int Translation_Steps = 24;

struct Exact_Operator {
  Matrix3<int> R = Identity3<int>();
  Vector3<int> t{};
  bool operator==(const Exact_Operator&) const = default;
  bool operator<(const Exact_Operator& o) const { return std::tie(R, t) < std::tie(o.R, o.t); }
};

// The residue 0..23 of a count.
[[gnu::always_inline]] constexpr int Residue(int v) {
  if (v >= 0 && v < Translation_Steps) return v;
  return ((v % Translation_Steps) + Translation_Steps) % Translation_Steps;
}
constexpr Vector3<int> Residue(const Vector3<int>& v) {
  return {Residue(v[0]), Residue(v[1]), Residue(v[2])};
}

// A real translation in 24ths, NINT(24 t) with halves away from zero, and
// back.
inline Vector3<int> Counts(const Vector3<float>& t) {
  constexpr float d = static_cast<float>(Translation_Steps);
  return {static_cast<int>(std::lround(d * t[0])), static_cast<int>(std::lround(d * t[1])),
          static_cast<int>(std::lround(d * t[2]))};
}
constexpr Vector3<float> From_Counts(const Vector3<int>& v) {
  constexpr float d = static_cast<float>(Translation_Steps);
  return {static_cast<float>(v[0]) / d, static_cast<float>(v[1]) / d, static_cast<float>(v[2]) / d};
}

// The operator (R, t) with t rounded to 24ths.
inline Exact_Operator To_Exact(const Matrix3<int>& r, const Vector3<float>& t) {
  return {r, Residue(Counts(t))};
}

// a.b (b applied first), the translation reduced.
[[gnu::always_inline]] constexpr Exact_Operator Compose(const Exact_Operator& a,
                                                        const Exact_Operator& b) {
  Exact_Operator c;
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& r = a.R[i];
    for (std::size_t j = 0; j < 3; ++j)
      c.R[i][j] = r[0] * b.R[0][j] + r[1] * b.R[1][j] + r[2] * b.R[2][j];
    c.t[i] = Residue(r[0] * b.t[0] + r[1] * b.t[1] + r[2] * b.t[2] + a.t[i]);
  }
  return c;
}

}  // namespace ORBX_Kit
