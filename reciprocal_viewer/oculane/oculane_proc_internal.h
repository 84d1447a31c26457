// Small vector and matrix products of Oculane's computing routines
// (matrices as rows: m[i][j] row i, column j).
#pragma once

#include <cmath>

#include "text_math/kit_matrix.h"

#include "reciprocal_viewer/oculane/oculane_param.h"

namespace Oculane::Internal {

// The kit's products (its order of summation).
inline Vec3 Times(const Mat3& m, const Vec3& v) { return ORBX_Kit::Product(m, v); }
// m^T v.
inline Vec3 Times_Transposed(const Mat3& m, const Vec3& v) { return ORBX_Kit::Transposed_Product(m, v); }
inline Mat3 Product(const Mat3& a, const Mat3& b) { return ORBX_Kit::Product(a, b); }

inline float Length(const Vec3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

}  // namespace Oculane::Internal
