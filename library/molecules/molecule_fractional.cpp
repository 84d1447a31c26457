// Fractional and Cartesian coordinates of a molecule.
//
// A positioned molecule's Cartesian coordinates are those of its own frame
// about its centre: x_frac = Centre + Orth_Cr_cel * E * x_cart, with E the
// rotation of its orientation angles (Euler_Matrix); the way back takes the
// offset from the centre into ångström and turns it by E transposed.  A
// molecule that is not positioned is taken into Cartesian space as it stands
// and then put into the frame of its atoms 1, 2 and 3.
#include "orbx_molecules_internal.h"

namespace ORBX_Molecules {

namespace {

Vec3 Times(const Mat3& m, const Vec3& v) {
  Vec3 r{};
  for (int j = 0; j < 3; ++j) r[j] = m[j][0] * v[0] + m[j][1] * v[1] + m[j][2] * v[2];
  return r;
}

Vec3 Transpose_Times(const Mat3& m, const Vec3& v) {
  Vec3 r{};
  for (int k = 0; k < 3; ++k) r[k] = m[0][k] * v[0] + m[1][k] * v[1] + m[2][k] * v[2];
  return r;
}

// The stored rotation, or the one of the angles (then stored).
const Mat3& Rotation(Molecule_Record& w) {
  if (!w.Euler_Matrix_Set) {
    Molecule_Rotation_Matrix(w.Orientation_Type, w.Orientation[0], w.Orientation[1],
                             w.Orientation[2], w.Euler_Matrix);
    w.Euler_Matrix_Set = true;
  }
  return w.Euler_Matrix;
}

}  // namespace

void Fractional_to_Cartesian(Molecule_Record& mol, const ORBX_Cell::Cell_Type& cell,
                             Molecule_Record* new_mol) {
  static constexpr Internal::Conversion_Texts texts{
      "Fractional_to_Cartesian",
      "Error in Fractional_to_Cartesian: the input molecule is not in fractional coordinates",
      "Error in Fractional_to_Cartesian: No atoms are defined",
      "Error in Fractional to Cartesian: The optional variable was not dimensioned!"};
  Internal::Run_Conversion(mol, new_mol, 'F', 'C', texts, [&](Molecule_Record& w) {
    if (!w.Is_Positioned) {
      for (Vec3& x : w.Atom_Coords) x = Times(cell.Cr_Orth_cel, x);
      // A frame that cannot be fixed (fewer than three atoms, collinear ones)
      // stays reported while the conversion completes with the coordinates
      // taken into Cartesian space.
      Fix_Orient_Cartesian(w);
      return true;
    }
    const Mat3& e = Rotation(w);
    for (Vec3& x : w.Atom_Coords) {
      const Vec3 d{x[0] - w.Centre[0], x[1] - w.Centre[1], x[2] - w.Centre[2]};
      x = Transpose_Times(e, Times(cell.Cr_Orth_cel, d));
    }
    return true;
  });
}

void Cartesian_to_Fractional(Molecule_Record& mol, const ORBX_Cell::Cell_Type& cell,
                             Molecule_Record* new_mol) {
  static constexpr Internal::Conversion_Texts texts{
      "Cartesian_to_Fractional",
      "Error in Cartesian_to_Fractional: the input molecule is not in Cartesian coordinates",
      "Error in Cartesian_to_Fractional: No atoms are defined on molecule variable",
      "Error in Cartesian_to_Fractional: The optional variable was not dimensioned!"};
  Internal::Run_Conversion(mol, new_mol, 'C', 'F', texts, [&](Molecule_Record& w) {
    if (!w.Is_Positioned) {
      Internal::Fail(
          "Error in Cartesian_to_Fractional: the input molecule haven't crystal information");
      return false;
    }
    const Mat3& e = Rotation(w);
    for (Vec3& x : w.Atom_Coords) {
      const Vec3 f = Times(cell.Orth_Cr_cel, Times(e, x));
      x = {w.Centre[0] + f[0], w.Centre[1] + f[1], w.Centre[2] + f[2]};
    }
    return true;
  });
}

}  // namespace ORBX_Molecules
