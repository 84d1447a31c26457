// Conversions through Cartesian coordinates: two conversions in a row on a
// copy of the molecule.
#include "orbx_molecules_internal.h"

namespace ORBX_Molecules {

namespace {

// Each step is judged by the flag alone, so a flag already set on entry
// counts as a failed first step; with judge false the steps are not
// judged and what a failed step set stays reported.
template <class First, class Second>
auto Chain(First first, Second second, bool judge, std::string_view fail_one,
           std::string_view fail_two) {
  return [=](Molecule_Record& w) {
    first(w);
    if (judge && Molecules_Error) {
      Internal::Fail(fail_one);
      return false;
    }
    second(w);
    if (judge && Molecules_Error) {
      Internal::Fail(fail_two);
      return false;
    }
    return true;
  };
}

}  // namespace

void Spherical_to_Fractional(Molecule_Record& mol, const ORBX_Cell::Cell_Type& cell,
                             Molecule_Record* new_mol) {
  static constexpr Internal::Conversion_Texts texts{
      "Spherical_to_Fractional",
      "Error in Spherical_to_Fractional: the input molecule is not in Spherical coordinates",
      "Error in Spherical_to_Fractional: No atoms are defined",
      "Error in Spherical to Fractional: The optional variable was not dimensioned!"};
  Internal::Run_Conversion(
      mol, new_mol, 'S', 'F', texts,
      Chain([](Molecule_Record& w) { Spherical_to_Cartesian(w); },
            [&cell](Molecule_Record& w) { Cartesian_to_Fractional(w, cell); }, true,
            "Error in Spherical_to_Fractional: Intermediate procedure fail (I)!",
            "Error in Spherical_to_Fractional: Intermediate procedure fail (II)!"));
}

void Zmatrix_to_Fractional(Molecule_Record& mol, const ORBX_Cell::Cell_Type& cell,
                           Molecule_Record* new_mol) {
  static constexpr Internal::Conversion_Texts texts{
      "Zmatrix_to_Fractional",
      "Error in Zmatrix_to_Fractional: the input molecule is not in Zmatrix coordinates",
      "Error in Zmatrix_to_Fractional: No atoms found",
      "Error in ZMatrix_to_Fractional: The optional variable was not dimensioned!"};
  // A step that fails here leaves its own message; the steps convert in place
  // only on success, so the kind tells whether both went through, and a
  // failed step delivers nothing (the molecule stays as it was).
  Internal::Run_Conversion(mol, new_mol, 'Z', 'F', texts, [&cell](Molecule_Record& w) {
    Zmatrix_to_Cartesian(w);
    if (w.Coordinates_Type != 'C') return false;
    Cartesian_to_Fractional(w, cell);
    return w.Coordinates_Type == 'F';
  });
}

void Fractional_to_Spherical(Molecule_Record& mol, const ORBX_Cell::Cell_Type& cell,
                             Molecule_Record* new_mol) {
  static constexpr Internal::Conversion_Texts texts{
      "Fractional_to_Spherical",
      "Error in Fractional_to_Spherical: the input molecule is not in Fractional coordinates",
      "Error in Fractional_to_Spherical: No atoms are defined",
      "Error in Fractional to Spherical: The optional variable was not dimensioned!"};
  Internal::Run_Conversion(
      mol, new_mol, 'F', 'S', texts,
      Chain([&cell](Molecule_Record& w) { Fractional_to_Cartesian(w, cell); },
            [](Molecule_Record& w) { Cartesian_to_Spherical(w); }, true,
            "Error in Fractional_to_Spherical: Intermediate procedure fail (I)!",
            "Error in Fractional_to_Spherical: Intermediate procedure fail (II)!"));
}

void Spherical_to_ZMatrix(Molecule_Record& mol, Molecule_Record* new_mol,
                          const ORBX_Cell::Cell_Type* cell) {
  static constexpr Internal::Conversion_Texts texts{
      "Spherical_to_ZMatrix",
      "Error in Spherical_to_ZMatrix: the input molecule is not in Spherical coordinates",
      "Error in Spherical_to_ZMatrix: No atoms are defined",
      "Error in Spherical to ZMatrix: The optional variable was not dimensioned!"};
  Internal::Run_Conversion(
      mol, new_mol, 'S', 'Z', texts,
      Chain([](Molecule_Record& w) { Spherical_to_Cartesian(w); },
            [cell](Molecule_Record& w) { Cartesian_to_Zmatrix(w, nullptr, cell); }, true,
            "Error in Spherical_to_Zmatrix: Intermediate procedure fail (I)!",
            "Error in Spherical_to_Zmatrix: Intermediate procedure fail (II)!"));
}

void Zmatrix_to_Spherical(Molecule_Record& mol, Molecule_Record* new_mol) {
  static constexpr Internal::Conversion_Texts texts{
      "Zmatrix_to_Spherical",
      "Error in Zmatrix_to_Spherical: the input molecule is not in Zmatrix coordinates",
      "Error in Zmatrix_to_Spherical: No atoms found",
      "Error in Zmatrix_to_Spherical: The optional variable was not dimensioned!"};
  Internal::Run_Conversion(
      mol, new_mol, 'Z', 'S', texts,
      Chain([](Molecule_Record& w) { Zmatrix_to_Cartesian(w); },
            [](Molecule_Record& w) { Cartesian_to_Spherical(w); }, true,
            "Error in Zmatrix_to_Spherical: Intermediate procedure fail (I)!",
            "Error in Zmatrix_to_Spherical: Intermediate procedure fail (II)!"));
}

void Fractional_to_Zmatrix(Molecule_Record& mol, const ORBX_Cell::Cell_Type& cell,
                           Molecule_Record* new_mol) {
  static constexpr Internal::Conversion_Texts texts{
      "Fractional_to_Zmatrix",
      "Error in Fractional_to_Zmatrix: the input molecule is not in Fractional coordinates",
      "Error in Fractional_to_Zmatrix: No atoms are defined",
      "Error in Fractional_to_Zmatrix: The optional variable was not dimensioned!"};
  // The first step clears a stale flag for a molecule that is not
  // positioned (fixing its frame starts afresh), not for a positioned one.
  Internal::Run_Conversion(
      mol, new_mol, 'F', 'Z', texts,
      Chain([&cell](Molecule_Record& w) { Fractional_to_Cartesian(w, cell); },
            [&cell](Molecule_Record& w) { Cartesian_to_Zmatrix(w, nullptr, &cell); }, true,
            "Error in Fractional_to_Zmatrix: Intermediate procedure fail (I)!",
            "Error in Fractional_to_Zmatrix: Intermediate procedure fail (II)!"));
}

}  // namespace ORBX_Molecules
