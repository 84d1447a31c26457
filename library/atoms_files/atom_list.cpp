// Atom records and atom lists: initialisation, allocation, copies, labels.
#include <new>

#include "orbx_atoms_internal.h"

namespace ORBX_Atoms {

void Reset_Error_Atoms() {
  Atoms_Error = false;
  Atoms_Error_Message.clear();
}

void Init_Atom_Record(Atom_Record& atom) { atom = Atom_Record{}; }

void Allocate_Atom_List(int n, Atom_Array& list, int* err) {
  list.natoms = n;
  if (err) *err = 0;
  list.atom.clear();
  list.atom.shrink_to_fit();
  try {
    list.atom.resize(static_cast<std::size_t>(std::max(n, 0)));
  } catch (const std::bad_alloc&) {
    list.natoms = 0;
    if (err) *err = -1;
  } catch (const std::length_error&) {
    list.natoms = 0;
    if (err) *err = -1;
  }
}

void Free_Atom_List(Atom_Array& list) {
  list.atom.clear();
  list.atom.shrink_to_fit();
}

void Copy_Atom_List(const Atom_Array& from, Atom_Array& to) {
  if (&from == &to) return;
  const int n = std::max(from.natoms, 0);
  // Records beyond natoms are not part of the list; fewer records than
  // natoms (a caller that raised the count) are completed with defaults.
  std::vector<Atom_Record> copy(static_cast<std::size_t>(n));
  for (int i = 0; i < n && i < static_cast<int>(from.atom.size()); ++i) copy[i] = from.atom[i];
  to.atom = std::move(copy);
  to.natoms = from.natoms;
}

void Set_Atom_List_Uequiv(const ORBX_Cell::Cell_Type& cell, Atom_Array& list) {
  const int n = std::min<int>(list.natoms, static_cast<int>(list.atom.size()));
  for (int i = 0; i < n; ++i) {
    list.atom[i].u_equiv = ORBX_Cell::Equivalent_Isotropic_U(cell, list.atom[i].u);
  }
}

namespace {

constexpr std::size_t Pair_Name_Width = 4;

// The text before the first "_", or nothing when the label has none.
std::optional<std::string_view> Leading_Part(std::string_view label) {
  const std::size_t k = label.find('_');
  if (k == std::string_view::npos) return std::nullopt;
  return label.substr(0, k);
}

// A leading part matches a name when both are equal within the four
// characters of a name: longer leading parts never match.
bool Part_Matches(std::string_view part, std::string_view name) {
  if (part.size() > Pair_Name_Width) return false;
  return part == Internal::Trim_Right(name.substr(0, Pair_Name_Width));
}

}  // namespace

bool Match_Label_Pair(std::string_view label1, std::string_view label2,
                      const std::array<std::string, 2>& names) {
  const auto p1 = Leading_Part(label1);
  const auto p2 = Leading_Part(label2);
  if (!p1 || !p2) return false;
  return (Part_Matches(*p1, names[0]) && Part_Matches(*p2, names[1])) ||
         (Part_Matches(*p1, names[1]) && Part_Matches(*p2, names[0]));
}

std::string Label_Pair_Text(std::string_view label1, std::string_view label2) {
  std::string text(2 * Pair_Name_Width, ' ');
  auto put = [&](std::string_view label, std::size_t at) {
    std::string_view part = Leading_Part(label).value_or(label);
    part = part.substr(0, Pair_Name_Width);
    text.replace(at, part.size(), part);
  };
  put(label1, 0);
  put(label2, Pair_Name_Width);
  return text;
}

void Init_Extended_Atom_Record(Extended_Atom_Record& atom) { atom = Extended_Atom_Record{}; }

void Allocate_Extended_Atom_List(int n, Extended_Atom_List& list) {
  list.natoms = n;
  list.atom.clear();
  try {
    list.atom.resize(static_cast<std::size_t>(std::max(n, 0)));
  } catch (const std::bad_alloc&) {
    list.atom.clear();
  } catch (const std::length_error&) {
    list.atom.clear();
  }
}

void Free_Extended_Atom_List(Extended_Atom_List& list) {
  list.atom.clear();
  list.atom.shrink_to_fit();
}

}  // namespace ORBX_Atoms
