// Empirical formula and formula weight of atoms, molecules and molecular
// crystals, counted by element of the element table.
#include <vector>

#include "orbx_molecules_internal.h"
#include "scattering_tables/orbx_element_data.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_text.h"

namespace ORBX_Molecules {

namespace {

namespace Elements = ORBX_Element_Data;

// The element symbol of a molecule's atom type ("FE3+" -> "Fe", "C12" -> "C ").
std::string Type_Symbol(std::string_view type) {
  std::string symbol;
  Elements::Element_From_Label(type, symbol);
  return symbol;
}

// Counts the symbols given by `each` (called with a function taking one
// symbol) and writes the formula and weight.
template <class Each>
void Formula(bool any_atoms, Each&& each, std::string& formula, float* weight) {
  const std::size_t width = formula.size();
  formula.assign(width, ' ');
  if (!any_atoms) {
    if (weight) *weight = 0.0f;
    return;
  }
  Elements::Fill_Element_Table();
  const auto& table = Elements::Element_Table;
  std::vector<int> count(table.size(), 0);
  each([&](std::string_view symbol) {
    const std::string key = ORBX_Text::Upper_Case_Copy(
        ORBX_Kit::Padded_To_Width(symbol, Elements::Element_Record::Symbol_Width));
    for (std::size_t j = 0; j < table.size(); ++j) {
      if (table[j].Symbol == key) {
        ++count[j];
        break;
      }
    }
  });
  std::string text;
  float w = 0.0f;
  for (std::size_t j = 0; j < table.size(); ++j) {
    const int n = count[j];
    if (n == 0) continue;
    std::string symbol = table[j].Symbol;
    symbol[1] = ORBX_Text::Lower_Case_Copy(symbol.substr(1, 1))[0];
    text += ORBX_Kit::Trim_Right(symbol);
    text += n <= 99999 ? std::to_string(n) : std::string(5, '*');
    w += static_cast<float>(n) * table[j].Atomic_Weight;
  }
  Elements::Free_Element_Table();
  // The caller's text keeps its length.
  formula = ORBX_Kit::Padded_To_Width(text, width);
  if (weight) *weight = w;
}

}  // namespace

void Empirical_Formula_Text(const ORBX_Atoms::Atom_Array& atoms, std::string& formula,
                            float* weight) {
  const std::size_t n =
      std::min(static_cast<std::size_t>(std::max(atoms.natoms, 0)), atoms.atom.size());
  Formula(
      atoms.natoms > 0,
      [&](auto&& count) {
        for (std::size_t i = 0; i < n; ++i) count(atoms.atom[i].chem_symbol);
      },
      formula, weight);
}

void Empirical_Formula_Text(const Molecule_Record& mol, std::string& formula, float* weight) {
  Formula(
      mol.N_Atoms > 0,
      [&](auto&& count) {
        for (const std::string& type : mol.Atom_Types) count(Type_Symbol(type));
      },
      formula, weight);
}

// The molecules' atoms, placed or not, are counted by element as in the
// molecule's own formula.
void Empirical_Formula_Text(const Molecular_Crystal_Record& crystal, std::string& formula,
                            float* weight) {
  const std::size_t n_free =
      std::min(static_cast<std::size_t>(std::max(crystal.N_Free, 0)), crystal.Free_Atoms.size());
  const std::size_t n_mol =
      std::min(static_cast<std::size_t>(std::max(crystal.N_Mol, 0)), crystal.Molecules.size());
  Formula(
      crystal.N_Free > 0 || crystal.N_Mol > 0,
      [&](auto&& count) {
        for (std::size_t i = 0; i < n_free; ++i) count(crystal.Free_Atoms[i].chem_symbol);
        for (std::size_t k = 0; k < n_mol; ++k) {
          const Molecule_Record& mol = crystal.Molecules[k];
          if (mol.N_Atoms <= 0) continue;
          for (const std::string& type : mol.Atom_Types) count(Type_Symbol(type));
        }
      },
      formula, weight);
}

}  // namespace ORBX_Molecules
