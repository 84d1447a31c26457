// Molecule records, the module's error state and the small helpers its
// sources share.
#include <algorithm>
#include <cmath>

#include "orbx_molecules_internal.h"
#include "text_math/orbx_text.h"

namespace ORBX_Molecules {

// Holds the error state and record set-up that the conversions share. A failure recorded by Fail
// stays until Reset_Error_Molecules clears flag and text together. Result_Is_Input has to run
// before Empty_Molecule, which would wipe a molecule passed as its own result.
void Reset_Error_Molecules() {
  Molecules_Error = false;
  Molecules_Error_Message.clear();
}

void Setup_Molecule_Arrays(Molecule_Record& mol, int n) {
  mol = Molecule_Record{};
  // Clamped before the unsigned cast, so n = -2 gives zero atoms and not a huge size.
  const std::size_t k = static_cast<std::size_t>(std::max(n, 0));
  mol.N_Atoms = static_cast<int>(k);
  Internal::For_Each_Atom_Array(mol, [k](auto& array) {
    array.assign(k, typename std::decay_t<decltype(array)>::value_type{});
  });
}

namespace Internal {

void Fail(std::string_view message) {
  ORBX_Kit::Module_Error<Molecules_Error, Molecules_Error_Message>::Set(message);
}

void Empty_Molecule(Molecule_Record& mol) {
  mol = Molecule_Record{};
  // Replaces the ' ' of a fresh record, so an emptied record differs from one set up for zero
  // atoms.
  mol.Orientation_Type = '\0';
  mol.Coordinates_Type = '\0';
}

std::vector<float> Numbers(std::string_view text, int capacity) {
  std::vector<float> v(static_cast<std::size_t>(capacity));
  std::vector<int> iv(static_cast<std::size_t>(capacity));
  int n = 0;
  ORBX_Text::GETNUM(text, v, iv, n);
  // Keeps at most capacity values; a count of zero or less gives an empty vector.
  v.resize(static_cast<std::size_t>(std::clamp(n, 0, capacity)));
  return v;
}

float Length(const Vec3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

bool Result_Is_Input(const Molecule_Record& mol, const Molecule_Record* new_mol,
                     std::string_view routine) {
  if (new_mol != &mol) return false;
  Fail("Error in " + std::string(routine) + ": the result record is the molecule itself");
  return true;
}

}  // namespace Internal

}  // namespace ORBX_Molecules
