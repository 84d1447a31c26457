// Z-matrix to Cartesian coordinates.
//
// Atom 1 at the origin, atom 2 on +x, atom 3 in the xy plane (bonded to atom
// 1 when its N1 is 1, else to atom 2), every later atom by
// Zmatrix_Point_Position from the distance d to N1, the angle theta at N1
// towards N2 and the torsion phi about N1-N2: with u = (N2 - N1)/|N2 - N1|,
// w along (N2 - N1) x (N3 - N2) and v = w x u, P = N1 + d cos(theta) u +
// d sin(theta) cos(phi) v + sign(phi) d sin(theta) |sin(phi)| w.  A positive
// phi thus turns P towards +w: the usual dihedral (P, N1, N2, N3) is -phi.
// phi is not reduced: its sign picks the side.
#include "orbx_molecules_internal.h"
#include "text_math/orbx_numerics.h"

namespace ORBX_Molecules {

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
      if (!Zmatrix_Point_Position(Vec3(p), p, a, b, c)) {
        Internal::Fail("Error in Zmatrix_to_Cartesian: the reference atoms of atom " +
                       std::to_string(i) + " are coincident or collinear");
        return false;
      }
    }
    return true;
  });
}

}  // namespace ORBX_Molecules
