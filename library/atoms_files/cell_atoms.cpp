// The atoms of a whole cell in column form, with room for neighbour lists.
#include <algorithm>
#include <cmath>

#include "orbx_atoms_internal.h"

namespace ORBX_Atoms {

void Allocate_Cell_Atoms(int n_asym, int mult, float dmax, Cell_Atoms_Record& cell_atoms) {
  // Spheres of radius 1.1 A at the close-packing density (0.74048) in a
  // sphere of radius dmax: the neighbours an atom can have within dmax.
  const double ratio = static_cast<double>(dmax) / 1.1;
  int m = static_cast<int>(std::lround(0.74048 * ratio * ratio * ratio));
  const int n = std::max(n_asym * mult, 0);
  m = std::max(m, n);
  // Arrays keep their shape when it holds n atoms of m slots and grow
  // otherwise, so that a second call for more atoms never leaves them too
  // small.  The neighbour arrays are indexed [i * m + j]: a larger m lays
  // them out anew.
  const std::size_t rows = std::max(static_cast<std::size_t>(n), cell_atoms.labels.size());
  cell_atoms.neighbour_capacity = std::max(cell_atoms.neighbour_capacity, m);
  const std::size_t slots = rows * static_cast<std::size_t>(cell_atoms.neighbour_capacity);
  auto fit = [](auto& v, std::size_t size, auto value) { v.assign(size, value); };
  fit(cell_atoms.labels, rows, std::string());
  fit(cell_atoms.xyz, rows, Vec3{});
  fit(cell_atoms.charge, rows, 0.0f);
  fit(cell_atoms.moment, rows, 0.0f);
  fit(cell_atoms.vars, rows, std::array<float, 10>{});
  fit(cell_atoms.n_neighbours, rows, 0);
  fit(cell_atoms.neighbour_index, slots, 0);
  fit(cell_atoms.neighbour_dist, slots, 0.0f);
  fit(cell_atoms.neighbour_trans, slots, Vec3{});
  fit(cell_atoms.distances, slots, 0.0f);
  fit(cell_atoms.distance_labels, slots, std::string());
  cell_atoms.natoms = n;
}

void Free_Cell_Atoms(Cell_Atoms_Record& cell_atoms) { cell_atoms = Cell_Atoms_Record{}; }

void Cell_Atoms_To_Atom_List(const Cell_Atoms_Record& cell_atoms, Atom_Array& atoms) {
  atoms.natoms = cell_atoms.natoms;
  if (cell_atoms.natoms < 1) return;
  const std::size_t n = static_cast<std::size_t>(cell_atoms.natoms);
  if (atoms.atom.size() < n) atoms.atom.resize(n);
  for (std::size_t i = 0; i < n && i < cell_atoms.labels.size(); ++i) {
    Atom_Record& a = atoms.atom[i];
    a.label = cell_atoms.labels[i];
    a.chem_symbol = Internal::Cut(a.label, Chem_Symbol_Width);
    a.x = cell_atoms.xyz[i];
    a.occ = 1.0f;
    a.biso = 0.0f;
    a.mult = 1;
    a.int_tag = 0;
    a.vars = cell_atoms.vars[i];
    a.charge = cell_atoms.charge[i];
    a.moment = cell_atoms.moment[i];
  }
}

void Atom_List_To_Cell_Atoms(const Atom_Array& atoms, Cell_Atoms_Record& cell_atoms) {
  if (atoms.natoms < 1) {
    cell_atoms.natoms = atoms.natoms;
    return;
  }
  const std::size_t n = std::min<std::size_t>(atoms.natoms, atoms.atom.size());
  Internal::Grow_Cell_Atoms(cell_atoms, n);  // a record sized for fewer atoms grows
  cell_atoms.natoms = static_cast<int>(n);
  for (std::size_t i = 0; i < n; ++i) {
    cell_atoms.labels[i] = atoms.atom[i].label;
    cell_atoms.xyz[i] = atoms.atom[i].x;
    cell_atoms.vars[i] = atoms.atom[i].vars;
  }
}

}  // namespace ORBX_Atoms
