// Symmetry expansion of an asymmetric unit into the atoms of a cell.
//
// Positions are compared modulo lattice translations: an image that reduces
// to 0.999999 along an axis where a kept position has 0.0 is the same site.
// Comparing reduced coordinates alone would count such a site twice and
// double its occupancy in the cell.
#include <cmath>

#include "orbx_atoms_internal.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/orbx_numerics.h"
#include "text_math/orbx_vector_algebra.h"

namespace ORBX_Atoms {

namespace SG = ORBX_Space_Groups;

namespace {

// Operators applied by the expansion and the primitive listing.
int Operators_Used(const SG::SpaceGroup_Record& group, bool conventional) {
  // The conventional cell takes every operator. The primitive one takes the reduced set, doubled
  // when the centrosymmetry code is 2: a Reduced_Count of 24 gives 48, even where Multiplicity is
  // 192.
  int n = conventional ? group.Multiplicity
                       : group.Reduced_Count * (group.Centrosymmetry_Code == 2 ? 2 : 1);
  // Keeps the index into Operators valid when fewer operators are stored than the counts declare.
  return std::min<int>(n, static_cast<int>(group.Operators.size()));
}

Vec3 Image(const SG::SpaceGroup_Record& group, int op, const Vec3& x) {
  return Internal::Reduced_Position(SG::Apply_Symmetry_Op(group.Operators[op], x));
}

// Same site within the library's comparison tolerance, modulo the lattice
// translations of the letter ("P": whole cell edges only).
bool Same_Site(const Vec3& a, const Vec3& b, const std::string& lattice) {
  // The plain difference is enough, as whole cell edges count as translations: 0.999999 against
  // 0.0 is the same site. With the letter "I", positions half a cell apart along all three axes
  // are the same site too.
  const Vec3 d{a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return SG::Is_Lattice_Translation(d, lattice);
}

// Cuts or fills with blanks to exactly width characters, so that the columns after a label stay
// aligned.
std::string Padded(std::string_view text, std::size_t width) {
  std::string s(text.substr(0, width));
  s.resize(width, ' ');
  return s;
}

// Stores cell atom i (0-based), growing the record when the caller sized it
// for fewer positions than the group produces.
void Put_Cell_Atom(Cell_Atoms_Record& rec, std::size_t i, const std::string& label, const Vec3& x,
                   float charge, float moment) {
  // Doubling keeps repeated growth cheap: with 10 places, index 10 asks for max(11, 20) = 20. The
  // i + 1 covers an empty record, where doubling would give 0. The size of labels stands for all
  // four arrays, so they must be kept equally long.
  if (rec.labels.size() <= i)
    Internal::Grow_Cell_Atoms(rec, std::max(i + 1, 2 * rec.labels.size()));
  rec.labels[i] = label;
  rec.xyz[i] = x;
  rec.charge[i] = charge;
  rec.moment[i] = moment;
}

}  // namespace

// Gives each active atom followed by its distinct images. The result is built apart and moved over
// at the end, so cell_atoms may be the same object as atoms; what it held before is replaced.
void Expand_Atoms_Numbered(const SG::SpaceGroup_Record& group, const Atom_Array& atoms,
                           Atom_Array& cell_atoms, bool conventional) {
  const int n_ops = Operators_Used(group, conventional);
  // The conventional cell keeps the centring copies as atoms of their own;
  // a primitive cell holds one of them.
  const std::string lattice =
      conventional || group.Lattice_Letter.empty() ? "P" : group.Lattice_Letter;
  // Takes the smaller of the declared and the stored count, so a natoms that is too large cannot
  // lead past the end of the list.
  const int n_atoms = std::min<int>(atoms.natoms, static_cast<int>(atoms.atom.size()));
  std::vector<Atom_Record> work;
  for (int a = 0; a < n_atoms; ++a) {
    const Atom_Record& source = atoms.atom[a];
    if (!source.active) continue;
    // Images are compared only with positions from this atom onwards. Different atoms sharing a
    // site, as in mixed occupancy, therefore stay separate entries.
    const std::size_t first = work.size();
    work.push_back(source);
    work.back().x = Internal::Reduced_Position(source.x);
    // A copy and not a reference, because the push_back calls below may move the elements of work.
    const Vec3 xr = work.back().x;
    int copies = 1;
    // Starts at 1 because the position itself is already stored; operator 0 is taken to be the
    // identity.
    for (int op = 1; op < n_ops; ++op) {
      const Vec3 xn = Image(group, op, xr);
      bool repeated = false;
      for (std::size_t j = first; j < work.size(); ++j) {
        if (Same_Site(xn, work[j].x, lattice)) {
          // An operator that leads back to a kept site adds its share of occupancy there. With 8
          // operators, 4 distinct positions and an occupancy of 0.125, each position is met twice
          // and ends with 0.25.
          work[j].occ += source.occ;
          repeated = true;
          break;
        }
      }
      if (repeated) continue;
      // The source atom is number 1 and keeps its own label, so the first new image is numbered 2.
      ++copies;
      Atom_Record copy = source;
      copy.x = xn;
      copy.active = true;
      copy.mult = 1;
      copy.label = Internal::Numbered_Label(source.label, copies);
      work.push_back(std::move(copy));
    }
  }
  // The count must be read before the move, which empties work.
  cell_atoms.natoms = static_cast<int>(work.size());
  cell_atoms.atom = std::move(work);
}

// Fills cell_record whether or not it prints; print governs only the lines written to unit. It
// also changes the caller's atoms, by setting mult.
void List_Cell_Atoms(int unit, bool print, bool conventional, const SG::SpaceGroup_Record& group,
                     Atom_Array& atoms, Cell_Atoms_Record& cell_record) {
  auto line = [&](std::string_view text) {
    if (print) File_Units::Write_Line(unit, text);
  };
  if (conventional) {
    line("");
    line("     LIST OF ATOMS INSIDE THE CONVENTIONAL UNIT CELL ");
    line("     =============================================== ");
    line("");
  } else {
    line("");
    line("     LIST OF ATOMS CONTAINED IN A PRIMITIVE CELL ");
    line("     =========================================== ");
    line("");
  }
  const int n_ops = Operators_Used(group, conventional);
  const std::string lattice = group.Lattice_Letter.empty() ? "P" : group.Lattice_Letter;
  const int n_atoms = std::min<int>(atoms.natoms, static_cast<int>(atoms.atom.size()));
  // Runs on across all atoms: it is the next free index in cell_record and, at the end, its
  // natoms.
  std::size_t total = 0;
  for (int a = 0; a < n_atoms; ++a) {
    Atom_Record& atom = atoms.atom[a];
    line("");
    line(" => Equivalent positions of atom: " + Padded(atom.label, 5));
    // The atom's own position is listed as given, while images come reduced to the cell. The
    // comparison ignores lattice translations, so the two can be mixed.
    std::vector<Vec3> kept{atom.x};
    auto add = [&](const Vec3& x, int k) {
      const std::string label = Internal::Numbered_Label(atom.label, k);
      Put_Cell_Atom(cell_record, total++, label, x, atom.charge, atom.moment);
      if (print) {
        File_Units::Write_Line(
            unit, Format_IO::Write("(a,a5,a,3f10.5,a,f6.3,a,f6.3)", "       ", Padded(label, 5),
                                   "  ", x, "   M = ", atom.moment, " Q = ", atom.charge));
      }
    };
    add(atom.x, 1);
    for (int op = 1; op < n_ops; ++op) {
      const Vec3 xn = Image(group, op, atom.x);
      bool repeated = false;
      for (const Vec3& k : kept) {
        if (Same_Site(xn, k, lattice)) {
          repeated = true;
          break;
        }
      }
      if (repeated) continue;
      kept.push_back(xn);
      // xn is already in kept, so the size is its number: the first image after the atom itself
      // gets 2.
      add(xn, static_cast<int>(kept.size()));
    }
    // The number of distinct positions found replaces whatever multiplicity the atom had.
    atom.mult = static_cast<int>(kept.size());
  }
  line("");
  line("");
  cell_record.natoms = static_cast<int>(total);
}

// Collects the distinct positions of each atom over the full Multiplicity, and prints them only
// when a unit is given. Earlier contents of equiv_list are discarded.
void List_Equivalent_Positions(const SG::SpaceGroup_Record& group, const ORBX_Cell::Cell_Type& cell,
                               const Atom_Array& atoms, Atom_Equiv_List& equiv_list,
                               std::optional<int> unit) {
  auto line = [&](std::string_view text) {
    if (unit) File_Units::Write_Line(*unit, text);
  };
  // The lower bound of 0 matters because the count becomes an unsigned size below: -1 would ask
  // for an enormous list.
  const int n_atoms = std::max(0, std::min<int>(atoms.natoms, static_cast<int>(atoms.atom.size())));
  equiv_list.natoms = n_atoms;
  equiv_list.atom.assign(static_cast<std::size_t>(n_atoms), Atom_Equiv_Record{});
  line("");
  line("     LIST OF ATOMS INSIDE THE CONVENTIONAL UNIT CELL ");
  line("     =============================================== ");
  line("");
  const int n_ops = std::min<int>(group.Multiplicity, static_cast<int>(group.Operators.size()));
  for (int a = 0; a < n_atoms; ++a) {
    const Atom_Record& atom = atoms.atom[a];
    Atom_Equiv_Record& rec = equiv_list.atom[a];
    rec.chem_symbol = atom.chem_symbol;
    line("");
    line(" => Equivalent positions of atom: " + Padded(atom.label, Label_Width));
    line(
        "                                    x         y         z          Xc        Yc        "
        "Zc");
    auto add = [&](const Vec3& x) {
      rec.xyz.push_back(x);
      // Numbered after the position is stored, so the first label gets 1.
      rec.labels.push_back(Internal::Numbered_Label(atom.label, static_cast<int>(rec.xyz.size())));
      if (unit) {
        // The converted coordinates are only printed and never stored, so they are worked out only
        // when there is a unit.
        const Vec3 xc = ORBX_Cell::Convert_Vector_Space("d", x, cell);
        line(Format_IO::Write("(a,a,a,3f10.5,a,3f10.5)", "       ",
                              Padded(rec.labels.back(), Label_Width), "  ", x, "  ", xc));
      }
    };
    const Vec3 x0 = Internal::Reduced_Position(atom.x);
    add(x0);
    // Besides the operators, the fixed limit on positions per atom ends the loop; further images
    // are then left out.
    for (int op = 1; op < n_ops && rec.xyz.size() < Max_Equivalent_Positions; ++op) {
      const Vec3 xn = Image(group, op, x0);
      bool repeated = false;
      for (const Vec3& k : rec.xyz) {
        const Vec3 d = Internal::Lattice_Difference(xn, k);
        // The three differences are summed: 0.0005 on each axis gives 0.0015 and is the same site,
        // while 0.001 on each gives 0.003 and is a new one. No lattice letter enters here, so
        // centring copies count as positions of their own.
        if (std::fabs(d[0]) + std::fabs(d[1]) + std::fabs(d[2]) < 0.002f) {
          repeated = true;
          break;
        }
      }
      if (!repeated) add(xn);
    }
    rec.n_pos = static_cast<int>(rec.xyz.size());
  }
  line("");
  line("");
}

}  // namespace ORBX_Atoms
