// Atoms of a structure merged with the peaks of a density map.
#include "orbx_atoms_internal.h"
#include "text_math/format_io.h"
#include "text_math/orbx_vector_algebra.h"

namespace ORBX_Atoms {

namespace SG = ORBX_Space_Groups;

void Merge_Atoms_With_Peaks(const ORBX_Cell::Cell_Type& cell, const Atom_Array& atoms,
                            std::span<const Map_Peak> peaks, const SG::SpaceGroup_Record& group,
                            Atom_Array& result) {
  constexpr float Match_Distance = 0.25f;  // angstrom
  Free_Atom_List(result);
  result.natoms = 0;
  const int n_atoms = std::max(0, std::min<int>(atoms.natoms, static_cast<int>(atoms.atom.size())));
  const int n_peaks = static_cast<int>(peaks.size());
  const int n_ops = std::min<int>(group.Multiplicity, static_cast<int>(group.Operators.size()));
  std::vector<int> match(static_cast<std::size_t>(n_atoms), 0);
  std::vector<bool> explained(static_cast<std::size_t>(n_peaks), false);
  for (int e = 0; e < n_atoms; ++e) {
    const Vec3 xa = Internal::Reduced_Position(atoms.atom[e].x);
    for (int w = 0; w < n_peaks; ++w) {
      const Vec3 xw{peaks[w][0], peaks[w][1], peaks[w][2]};
      for (int op = 0; op < std::max(n_ops, 1); ++op) {
        const Vec3 xp =
            n_ops > 0 ? Internal::Reduced_Position(SG::Apply_Symmetry_Op(group.Operators[op], xw))
                      : Internal::Reduced_Position(xw);
        // The nearest lattice image counts: a peak at 0.99 and an atom at
        // 0.01 along an axis are 0.02 of the edge apart.
        const Vec3 d = Internal::Lattice_Difference(xp, xa);
        if (ORBX_Vector_Algebra::Transformed_Vector_Length(cell.Cr_Orth_cel, d) <= Match_Distance) {
          match[e] = w + 1;  // the highest-numbered matching peak is kept
          break;
        }
      }
    }
    if (match[e] > 0) explained[match[e] - 1] = true;
  }
  int unexplained = 0;
  for (bool b : explained) unexplained += b ? 0 : 1;
  Allocate_Atom_List(n_atoms + unexplained, result);
  if (result.natoms == 0) return;
  int h = 0;
  for (int e = 0; e < n_atoms; ++e) {
    if (match[e] == 0) continue;
    result.atom[h] = atoms.atom[e];
    result.atom[h].chem_symbol = Format_IO::Write("(i2)", match[e]);
    ++h;
  }
  for (int e = 0; e < n_atoms; ++e) {
    if (match[e] == 0) result.atom[h++] = atoms.atom[e];
  }
  for (int w = 0; w < n_peaks; ++w) {
    if (explained[w]) continue;
    Atom_Record& a = result.atom[h];
    ++h;
    a.label = "Pk_" + std::to_string(h);  // without atoms h is the peak number
    a.chem_symbol = "**";
    a.x = {peaks[w][0], peaks[w][1], peaks[w][2]};
    a.occ = peaks[w][3];
    a.active = true;
    a.mult = SG::Site_Multiplicity(a.x, group);
  }
}

}  // namespace ORBX_Atoms
