// Orientation of a molecule: the matrix of its angles (the angles of a frame
// given by points are the geometry module's).
#include <cmath>

#include "molecules/orbx_molecules.h"
#include "text_math/orbx_numerics.h"

namespace ORBX_Molecules {

void Molecule_Rotation_Matrix(char kind, float angle1, float angle2, float angle3, Mat3& m) {
  float a = angle1, b = angle2, c = angle3;
  if (kind == 'E') {  // Euler angles (alpha, beta, gamma) of the same rotation
    a += 90.0f;
    c -= 90.0f;
  }
  const float ca = ORBX_Numerics::Cosine_Degrees_sp(a), sa = ORBX_Numerics::Sine_Degrees_sp(a);
  const float cb = ORBX_Numerics::Cosine_Degrees_sp(b), sb = ORBX_Numerics::Sine_Degrees_sp(b);
  const float cc = ORBX_Numerics::Cosine_Degrees_sp(c), sc = ORBX_Numerics::Sine_Degrees_sp(c);
  m[0] = {ca * cb * cc - sa * sc, -ca * cb * sc - sa * cc, ca * sb};
  m[1] = {sa * cb * cc + ca * sc, ca * cc - sa * cb * sc, sa * sb};
  m[2] = {-sb * cc, sb * sc, cb};
}

}  // namespace ORBX_Molecules
