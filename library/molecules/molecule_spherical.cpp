// Spherical and Cartesian coordinates of a molecule: distance from the
// origin of its frame, polar angle from +z, azimuth from +x towards +y.
#include "orbx_molecules_internal.h"
#include "text_math/orbx_numerics.h"
#include "text_math/orbx_vector_algebra.h"

namespace ORBX_Molecules {

// Converts each atom's coordinates between (r, theta, phi) in degrees and (x, y, z). Both routines
// hand Run_Conversion the input letter, the output letter, their messages and a lambda that
// rewrites Atom_Coords of the record it is given. The two letter pairs mirror each other, so the
// result of one is valid input for the other.
void Spherical_to_Cartesian(Molecule_Record& mol, Molecule_Record* new_mol) {
  static constexpr Internal::Conversion_Texts texts{
      "Spherical_to_Cartesian",
      "Error in Spherical_to_Cartesian: the input molecule is not in Spherical coordinates",
      "Error in Spherical_to_Cartesian: No atoms are defined",
      "Error in Spherical to Cartesian: The optional variable was not dimensioned!"};
  Internal::Run_Conversion(mol, new_mol, 'S', 'C', texts, [](Molecule_Record& w) {
    using ORBX_Numerics::Cosine_Degrees_sp, ORBX_Numerics::Sine_Degrees_sp;
    for (Vec3& x : w.Atom_Coords) {
      // All sines and cosines are taken before x is overwritten, since x holds the angles. For
      // example (2, 90, 90) becomes (0, 2, 0) within rounding.
      const float r = x[0], st = Sine_Degrees_sp(x[1]), ct = Cosine_Degrees_sp(x[1]);
      const float sp = Sine_Degrees_sp(x[2]), cp = Cosine_Degrees_sp(x[2]);
      x = {r * st * cp, r * st * sp, r * ct};
    }
    return true;
  });
}

void Cartesian_to_Spherical(Molecule_Record& mol, Molecule_Record* new_mol) {
  static constexpr Internal::Conversion_Texts texts{
      "Cartesian_to_Spherical",
      "Error in Cartesian_to_Spherical: the input molecule is not in Cartesian coordinates",
      "Error in Cartesian_to_Spherical: No atoms are defined",
      "Error in Cartesian_to_Spherical: The optional variable was not dimensioned!"};
  Internal::Run_Conversion(mol, new_mol, 'C', 'S', texts, [](Molecule_Record& w) {
    for (Vec3& x : w.Atom_Coords) {
      float r = 0, theta = 0, phi = 0;
      // Results go to locals, so x stays intact as input until the call is done.
      ORBX_Vector_Algebra::Vector_To_Spherical(x, r, theta, phi, "D");
      x = {r, theta, phi};
    }
    return true;
  });
}

}  // namespace ORBX_Molecules
