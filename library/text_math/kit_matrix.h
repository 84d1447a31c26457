// The library's kit: products, transposes and conversions of 3x3 matrices
// and 3-vectors held as std::array rows (m[i][j] is element (i+1, j+1)).
//
// Every element of a product is summed left to right,
// ((a_i1 b_1j + a_i2 b_2j) + a_i3 b_3j), as the library's crystallographic
// formulas are written and have always been summed: single-precision
// results are the same to the last bit wherever a routine is built on
// these.  Integer elements are converted to the other operand's type before
// they are multiplied.
#pragma once

#include <array>
#include <cstddef>

namespace ORBX_Kit {

template <class T>
using Matrix3 = std::array<std::array<T, 3>, 3>;
template <class T>
using Vector3 = std::array<T, 3>;

template <class T>
constexpr Matrix3<T> Identity3() {
  return {{{T(1), T(0), T(0)}, {T(0), T(1), T(0)}, {T(0), T(0), T(1)}}};
}

// a.b
template <class T, class U>
[[gnu::always_inline]] constexpr auto Product(const Matrix3<T>& a, const Matrix3<U>& b) {
  using V = decltype(T{} * U{});
  Matrix3<V> c{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j)
      c[i][j] = static_cast<V>(a[i][0]) * static_cast<V>(b[0][j]) +
                static_cast<V>(a[i][1]) * static_cast<V>(b[1][j]) +
                static_cast<V>(a[i][2]) * static_cast<V>(b[2][j]);
  return c;
}

// a.v
template <class T, class U>
[[gnu::always_inline]] constexpr auto Product(const Matrix3<T>& a, const Vector3<U>& v) {
  using V = decltype(T{} * U{});
  Vector3<V> r{};
  for (std::size_t i = 0; i < 3; ++i)
    r[i] = static_cast<V>(a[i][0]) * static_cast<V>(v[0]) +
           static_cast<V>(a[i][1]) * static_cast<V>(v[1]) +
           static_cast<V>(a[i][2]) * static_cast<V>(v[2]);
  return r;
}

// a^T.v, without forming the transpose.
template <class T, class U>
[[gnu::always_inline]] constexpr auto Transposed_Product(const Matrix3<T>& a, const Vector3<U>& v) {
  using V = decltype(T{} * U{});
  Vector3<V> r{};
  for (std::size_t i = 0; i < 3; ++i)
    r[i] = static_cast<V>(a[0][i]) * static_cast<V>(v[0]) +
           static_cast<V>(a[1][i]) * static_cast<V>(v[1]) +
           static_cast<V>(a[2][i]) * static_cast<V>(v[2]);
  return r;
}

template <class T>
constexpr Matrix3<T> Transposed(const Matrix3<T>& a) {
  Matrix3<T> t{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) t[i][j] = a[j][i];
  return t;
}

template <class T>
constexpr Matrix3<T> Negated(const Matrix3<T>& a) {
  Matrix3<T> c{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) c[i][j] = -a[i][j];
  return c;
}

// The elements converted to another type (integer rotations to reals).
template <class To, class T>
constexpr Matrix3<To> Converted(const Matrix3<T>& a) {
  Matrix3<To> c{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) c[i][j] = static_cast<To>(a[i][j]);
  return c;
}

// Vectors: sums, differences, multiples and the dot product.
template <class T>
constexpr Vector3<T> Added(const Vector3<T>& a, const Vector3<T>& b) {
  return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}
template <class T>
constexpr Vector3<T> Difference(const Vector3<T>& a, const Vector3<T>& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
template <class T>
constexpr Vector3<T> Scaled(const Vector3<T>& v, T s) {
  return {s * v[0], s * v[1], s * v[2]};
}
template <class T>
constexpr T Dot(const Vector3<T>& a, const Vector3<T>& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

}  // namespace ORBX_Kit
