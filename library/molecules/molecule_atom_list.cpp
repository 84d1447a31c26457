// Molecules and molecular crystals as atom lists.
#include <algorithm>

#include "orbx_molecules_internal.h"
#include "scattering_tables/orbx_element_data.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_numerics.h"

namespace ORBX_Molecules {

namespace {

using ORBX_Cell::Cell_Type;

// A molecule's refinement code as the atom record's integer (truncated; 0
// for a value no integer holds).
int Code(float c) { return ORBX_Numerics::Truncated_Int(c).value_or(0); }

// The conversion from the stored kind to the target, run on w in place;
// false (and the failure set) when it needs the cell and has none.
bool Convert_In_Place(Molecule_Record& w, char target, const Cell_Type* cell) {
  const char stored = w.Coordinates_Type;
  // An unknown letter on either side, or a target equal to the stored kind, counts as success and
  // leaves w as it is, so the caller gets the coordinates in their stored kind and no error.
  if (target == stored || std::string_view("CFSZ").find(target) == std::string_view::npos ||
      std::string_view("CFSZ").find(stored) == std::string_view::npos) {
    return true;
  }
  // Only conversions into or out of fractional coordinates depend on the cell's axes; the others
  // run with a null cell.
  const bool needs_cell = target == 'F' || stored == 'F';
  if (needs_cell && !cell) {
    Internal::Fail("You need the Cell_Type on this routine");
    return false;
  }
  switch (target) {
    case 'C':
      if (stored == 'F') Fractional_to_Cartesian(w, *cell);
      if (stored == 'S') Spherical_to_Cartesian(w);
      if (stored == 'Z') Zmatrix_to_Cartesian(w);
      break;
    case 'F':
      if (stored == 'C') Cartesian_to_Fractional(w, *cell);
      if (stored == 'S') Spherical_to_Fractional(w, *cell);
      if (stored == 'Z') Zmatrix_to_Fractional(w, *cell);
      break;
    case 'S':
      if (stored == 'C') Cartesian_to_Spherical(w);
      if (stored == 'F') Fractional_to_Spherical(w, *cell);
      if (stored == 'Z') Zmatrix_to_Spherical(w);
      break;
    default:  // 'Z'
      // The null second argument makes the conversion work on w itself. The cell stays optional
      // here, but Cartesian_to_Zmatrix fails without one when a positioned molecule has its first
      // atom off the origin.
      if (stored == 'C') Cartesian_to_Zmatrix(w, nullptr, cell);
      if (stored == 'F') Fractional_to_Zmatrix(w, *cell);
      if (stored == 'S') Spherical_to_ZMatrix(w, nullptr, cell);
      break;
  }
  // The conversions return nothing, so their outcome is read from the shared error flag.
  return !Molecules_Error;
}

}  // namespace

// Replaces atoms with the molecule's list, leaving it empty on failure. Without a kind the target
// is fractional, so a molecule stored in another known kind then needs a cell.
void Convert_Molecule_Coordinates(const Molecule_Record& mol, ORBX_Atoms::Atom_Array& atoms,
                                  std::optional<std::string_view> kind, const Cell_Type* cell) {
  atoms = ORBX_Atoms::Atom_Array{};
  if (mol.N_Atoms <= 0) return;
  char target = 'F';
  if (kind) {
    const std::string_view k = ORBX_Kit::Trim_Left(*kind);
    // Only the first non-blank letter counts, and case matters: " Cart" gives C, while "cart" or a
    // blank text matches no kind and keeps the stored one.
    target = k.empty() ? ' ' : k[0];
  }
  // The conversion overwrites its record, so it runs on a copy and mol stays unchanged.
  Molecule_Record w = mol;
  if (!Convert_In_Place(w, target, cell)) return;
  int status = 0;
  ORBX_Atoms::Allocate_Atom_List(w.N_Atoms, atoms, &status);
  if (status != 0 || atoms.natoms != w.N_Atoms) {
    atoms = ORBX_Atoms::Atom_Array{};
    return Internal::Fail("Error in Convert_Molecule_Coordinates: no room for the list of " +
                          std::to_string(w.N_Atoms) + " atoms");
  }
  // The molecule's arrays must hold at least N_Atoms entries; only Atom_Aux_A may be shorter, and
  // atoms beyond its end keep the int_tag they were allocated with.
  for (std::size_t i = 0; i < static_cast<std::size_t>(w.N_Atoms); ++i) {
    ORBX_Atoms::Atom_Record& a = atoms.atom[i];
    a.label = ORBX_Kit::Padded_To_Width(w.Atom_Names[i], ORBX_Atoms::Label_Width);
    a.scatt_symbol = ORBX_Kit::Padded_To_Width(w.Atom_Types[i], Molecule_Atom_Type_Width);
    ORBX_Element_Data::Element_From_Label(w.Atom_Types[i], a.chem_symbol);
    if (i < w.Atom_Aux_A.size()) a.int_tag = w.Atom_Aux_A[i];
    a.occ = w.Atom_Occ[i];
    a.occ_code = Code(w.Atom_Occ_Codes[i]);
    a.occ_mult = static_cast<float>(w.Atom_Occ_Aux[i]);
    a.biso = w.Atom_Biso[i];
    a.biso_code = Code(w.Atom_Biso_Codes[i]);
    a.biso_mult = static_cast<float>(w.Atom_Biso_Aux[i]);
    for (std::size_t k = 0; k < 3; ++k) {
      a.x[k] = w.Atom_Coords[i][k];
      a.x_code[k] = Code(w.Atom_Coord_Codes[i][k]);
      a.x_mult[k] = static_cast<float>(w.Atom_Coord_Aux[i][k]);
    }
  }
}

void Molecular_Crystal_To_Atom_List(const Molecular_Crystal_Record& crystal,
                                    ORBX_Atoms::Atom_Array& atoms) {
  atoms = ORBX_Atoms::Atom_Array{};
  // The stated counts are held to what is stored: 5 free atoms claimed with 3 present gives 3, and
  // a negative count gives 0.
  const int n_free = std::clamp(crystal.N_Free, 0, static_cast<int>(crystal.Free_Atoms.size()));
  const int n_mol = std::clamp(crystal.N_Mol, 0, static_cast<int>(crystal.Molecules.size()));
  for (int i = 0; i < n_free; ++i) atoms.atom.push_back(crystal.Free_Atoms[std::size_t(i)]);
  int total = n_free;
  for (int k = 0; k < n_mol; ++k) total += std::max(crystal.Molecules[std::size_t(k)].N_Atoms, 0);
  for (int k = 0; k < n_mol; ++k) {
    const Molecule_Record& mol = crystal.Molecules[std::size_t(k)];
    // Fractional coordinates depend on the molecule's centre and orientation, so one without a
    // position adds no atoms.
    if (mol.N_Atoms <= 0 || !mol.Is_Positioned) continue;
    ORBX_Atoms::Atom_Array one;
    Convert_Molecule_Coordinates(mol, one, "F", &crystal.Cell);
    if (Molecules_Error) {
      // A list cut short by a failed conversion keeps its full length: the
      // atoms converted so far, then initial records.
      ORBX_Atoms::Atom_Record blank;
      ORBX_Atoms::Init_Atom_Record(blank);
      // With 2 free atoms and molecules of 3 and 4 atoms, total is 9; if the second molecule
      // fails, 5 atoms are present and 4 blank ones follow. The maximum keeps resize from dropping
      // converted atoms.
      atoms.atom.resize(static_cast<std::size_t>(std::max<int>(total, atoms.atom.size())), blank);
      break;
    }
    atoms.atom.insert(atoms.atom.end(), one.atom.begin(), one.atom.end());
  }
  // Appending to the vector does not update natoms, so it is set once here, after either way out
  // of the loop.
  atoms.natoms = static_cast<int>(atoms.atom.size());
}

}  // namespace ORBX_Molecules
