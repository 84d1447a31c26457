// Vectors given by a modulus and angles, or by Cartesian components,
// turned into components along other axes.  Angles in degrees; a 3x3
// matrix M is M[i][j], row i (i, j from 0).  No state, no failure.
#pragma once

#include <array>

namespace Results {

using Vector3 = std::array<float, 3>;
using Matrix3 = std::array<std::array<float, 3>, 3>;

// The components of a vector of length r at polar angle theta from the
// third axis and azimuth phi, along two axes of the first plane that make
// the angle gamma (0 < gamma < 180; the first at azimuth 0) and the third.
Vector3 Angles_To_Vector(float r, float phi, float theta, float gamma);
// (M v)_i s_i with v = r (sin theta cos phi, sin theta sin phi, cos theta):
// with the Cartesian-to-crystal matrix of a cell and s = (a, b, c), the
// components of a moment along the unit vectors of the axes.
Vector3 Spherical_To_Crystal(float r, float phi, float theta, const Matrix3& M, const Vector3& s);
// M v + k t.
Vector3 Cartesian_To_Crystal(const Matrix3& M, const Vector3& v, const Vector3& t, int k);
// x <- M^T (x - o), in place.
void Apply_Matrix_Vector(const Matrix3& M, const Vector3& o, Vector3& x);

}  // namespace Results
