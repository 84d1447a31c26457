// Z-matrix to Cartesian coordinates.
//
// Atom 1 at the origin, atom 2 on +x, atom 3 in the xy plane (bonded to atom
// 1 when its N1 is 1, else to atom 2), every later atom from the distance d
// to N1, the angle theta at N1 towards N2 and the torsion phi about N1-N2 in
// the frame u = (N2 - N1)/|N2 - N1|, w along (N2 - N1) x (N3 - N2), v = w x u:
// P = N1 + d cos(theta) u + d sin(theta) cos(phi) v + sign(phi) d sin(theta)
// |sin(phi)| w.  A positive phi thus turns P towards +w: the usual dihedral
// (P, N1, N2, N3) is -phi.  phi is not reduced: its sign picks the side.
#include <cmath>

#include "orbx_molecules_internal.h"
#include "text_math/orbx_numerics.h"
#include "text_math/orbx_vector_algebra.h"

namespace ORBX_Molecules {

namespace {

using Internal::Length;
using Internal::Minus;

// Relative size below which two reference atoms count as coincident, or
// three as collinear, in single precision.
constexpr float Reference_Tolerance = 1e-5f;

}  // namespace

void Zmatrix_to_Cartesian(Molecule_Record& mol, Molecule_Record* new_mol) {
  static constexpr Internal::Conversion_Texts texts{
      "Zmatrix_to_Cartesian", "Error in Zmatrix_to_Cartesian: the input molecule is not a Z-matrix",
      "Error in Zmatrix_to_Cartesian: Not atoms are defined",
      "Error in ZMatrix to Cartesian: The optional variable was not dimensioned!"};
  Internal::Run_Conversion(mol, new_mol, 'Z', 'C', texts, [](Molecule_Record& w) {
    using ORBX_Numerics::Cosine_Degrees_sp, ORBX_Numerics::Sine_Degrees_sp;
    auto& x = w.Atom_Coords;
    auto& conn = w.Atom_Connectivity;
    const int n = w.N_Atoms;
    x[0] = {0, 0, 0};
    conn[0] = {0, 0, 0};
    if (n >= 2) {
      x[1] = {x[1][0], 0, 0};
      conn[1] = {1, 0, 0};
    }
    if (n >= 3) {
      const float d = x[2][0], theta = x[2][1];
      if (conn[2][0] == 1) {
        x[2] = {d * Cosine_Degrees_sp(theta), d * Sine_Degrees_sp(theta), 0};
        conn[2] = {1, 2, 0};
      } else {
        x[2] = {x[1][0] + d * Cosine_Degrees_sp(180.0f - theta),
                d * Sine_Degrees_sp(180.0f - theta), 0};
        conn[2] = {2, 1, 0};
      }
    }
    for (int i = 4; i <= n; ++i) {
      Vec3& p = x[static_cast<std::size_t>(i - 1)];
      const std::array<int, 3> j = conn[static_cast<std::size_t>(i - 1)];
      // A zero reference leaves the atom's numbers as they are.
      if (j[0] == 0 || j[1] == 0 || j[2] == 0) continue;
      for (int r : j) {
        if (r < 1 || r >= i) {
          Internal::Fail("Error in Zmatrix_to_Cartesian: atom " + std::to_string(i) +
                         " refers to atom " + std::to_string(r) + ", not an atom before it");
          return false;
        }
      }
      const Vec3 a = x[static_cast<std::size_t>(j[0] - 1)];
      const Vec3 b = x[static_cast<std::size_t>(j[1] - 1)];
      const Vec3 c = x[static_cast<std::size_t>(j[2] - 1)];
      const Vec3 ab = Minus(b, a), bc = Minus(c, b);
      const float lab = Length(ab), lbc = Length(bc);
      const Vec3 nrm = ORBX_Vector_Algebra::Vector_Cross_Product(ab, bc);
      const float ln = Length(nrm);
      if (!(lab > 0.0f) || !(ln > Reference_Tolerance * lab * lbc) || !std::isfinite(ln)) {
        Internal::Fail("Error in Zmatrix_to_Cartesian: the reference atoms of atom " +
                       std::to_string(i) + " are coincident or collinear");
        return false;
      }
      const float d = p[0], theta = p[1], phi = p[2];
      const float ct = Cosine_Degrees_sp(theta), st = std::sqrt(std::fabs(1.0f - ct * ct));
      const float cp = Cosine_Degrees_sp(phi), sign = phi < 0.0f ? -1.0f : 1.0f;
      const float along = d * ct, in_plane = d * st * cp;
      const float out = sign * d * std::sqrt(std::fabs((1.0f - ct * ct) - cp * cp * st * st));
      const Vec3 u{ab[0] / lab, ab[1] / lab, ab[2] / lab};
      const Vec3 wv{nrm[0] / ln, nrm[1] / ln, nrm[2] / ln};
      const Vec3 v = ORBX_Vector_Algebra::Vector_Cross_Product(wv, u);
      for (int k = 0; k < 3; ++k) p[k] = a[k] + along * u[k] + in_plane * v[k] + out * wv[k];
    }
    return true;
  });
}

}  // namespace ORBX_Molecules
