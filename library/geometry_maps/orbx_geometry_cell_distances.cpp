// Distances of the atoms of a whole cell with the neighbouring matrix, and
// the distances of an asymmetric unit listed with their operators.
#include <algorithm>
#include <cmath>
#include <string>

#include "orbx_geometry.h"
#include "orbx_geometry_internal.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"

namespace ORBX_Geometry {

using namespace Internal;

namespace {

void line(int u, std::string_view t) { File_Units::Write_Line(u, t); }

// The matrix is stored by rows, n entries each. The repeat count is written into the format text
// because it depends on n, and the five blanks before the column numbers match the width of "i3"
// plus two blanks in front of each row.
void write_matrix(int u, int n, const std::vector<int>& matrix) {
  line(u, "");
  line(u, "");
  line(u, " -------------------");
  line(u, " Neighbouring matrix");
  line(u, " -------------------");
  line(u, "");
  // A list without atoms has no columns: the block keeps its heading only.
  if (n >= 1) {
    const std::string count = Format_IO::Write("(i4)", n);
    std::vector<int> numbers(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) numbers[static_cast<std::size_t>(k)] = k + 1;
    line(u, Format_IO::Write("(a," + count + "i3)", "     ", numbers));
    line(u, "");
    for (int i = 0; i < n; ++i) {
      const std::vector<int> row(matrix.begin() + static_cast<std::ptrdiff_t>(i) * n,
                                 matrix.begin() + static_cast<std::ptrdiff_t>(i + 1) * n);
      line(u, Format_IO::Write("(i3,a," + count + "i3)", i + 1, "  ", row));
    }
  } else {
    line(u, "");
  }
  line(u, "");
}

}  // namespace

// The arrays of the record other than n_neighbours must have been sized by the caller, as only
// that one is enlarged here. Each return of -1 leaves the entries stored so far in place and skips
// the neighbouring matrix.
int P1_dist(float dmax, const Cell_Type& cell, const SpaceGroup_Record& group,
            ORBX_Atoms::Cell_Atoms_Record& rec, std::optional<int> unit) {
  Reset_Error_Geom();
  const bool print = unit && *unit > 0;
  const int u = print ? *unit : 0;
  // The smallest of the three sizes keeps every index into xyz and labels in range when natoms
  // disagrees with the arrays.
  const int n =
      std::min({rec.natoms, static_cast<int>(rec.xyz.size()), static_cast<int>(rec.labels.size())});
  // The cube makes the limit grow with the volume searched: dmax = 3.3 gives 0.74048 * 27 = 19.99,
  // rounded to 20, and a limit of 60.
  const int limit = 3 * static_cast<int>(std::lround(0.74048f * std::pow(dmax / 1.1f, 3.0f)));
  const int slots = rec.neighbour_capacity;
  // The operator list is empty because the record already holds the atoms of a whole cell;
  // Write_Symmetry_Distances, which starts from the asymmetric unit, passes the reduced operators
  // instead.
  const Neighbour_Search search(cell, dmax, rec.xyz, {}, Centring_Translations(group));
  std::vector<int> matrix(
      static_cast<std::size_t>(std::max(n, 0)) * static_cast<std::size_t>(std::max(n, 0)), 0);
  if (static_cast<int>(rec.n_neighbours.size()) < n)
    rec.n_neighbours.resize(static_cast<std::size_t>(n));
  auto label6 = [&](int k) { return Padded(rec.labels[static_cast<std::size_t>(k)], 6); };
  int distinct = 0;
  std::vector<Neighbour> found;
  for (int j = 0; j < n; ++j) {
    const Vec3& x0 = rec.xyz[static_cast<std::size_t>(j)];
    if (print)
      Write_Atom_Heading(u, dmax, label6(j), x0,
                         " Orig. extr.                    Distance     tx   ty   tz       x_ext   "
                         "y_ext   z_ext");
    search.Around(x0, found);
    int m = 0;
    for (const Neighbour& nb : found) {
      const int l = nb.atom;
      if (print)
        line(u, Format_IO::Write("(a,2i4,a,a,a,a,a,f10.4,a,t62,3F8.4)", " ", j + 1, l + 1, "   (",
                                 label6(j), ")-(", label6(l), "):", nb.d,
                                 "  " + Translation_Text(nb.tn), nb.x1));
      // Row j is the centre and column l the neighbour. This is a count, not a mark: two images of
      // l within dmax give 2, and the matrix need not hold only 0 and 1.
      ++matrix[static_cast<std::size_t>(j) * static_cast<std::size_t>(n) +
               static_cast<std::size_t>(l)];
      ++m;
      // m already includes the current neighbour, so exactly limit neighbours are accepted and the
      // next one ends the search.
      if (m > limit) {
        Set_Error("Too many connected atoms! in sub. P1_dist");
        return -1;
      }
      // The record's slots are fixed when it is allocated: a neighbour
      // beyond them is reported instead of written past the arrays.
      if (m > slots) {
        Set_Error("Too many connected atoms! in sub. P1_dist: more than " + std::to_string(slots) +
                  " neighbour slots");
        return -1;
      }
      // With 20 slots per atom, the first neighbour (m = 1) of the third atom (j = 2) goes to
      // element 40.
      const std::size_t slot = static_cast<std::size_t>(j) * static_cast<std::size_t>(slots) +
                               static_cast<std::size_t>(m - 1);
      // The stored atom number is 1-based, while l and nb.atom count from 0.
      rec.neighbour_index[slot] = l + 1;
      rec.neighbour_dist[slot] = nb.d;
      rec.neighbour_trans[slot] = nb.tn;
      bool known = false;
      // A distance is compared with the stored ones only, not with those that were skipped: after
      // 1.5000 is stored, 1.5008 counts as known, but 1.5016 for the same labels opens a new
      // entry.
      for (int k = 0; k < distinct && !known; ++k) {
        // The stored text holds two names of four characters. Padding it to 8 keeps substr(4, 4)
        // within the text when the second name is short or absent.
        const std::string& pair = rec.distance_labels[static_cast<std::size_t>(k)];
        const std::array<std::string, 2> names = {
            std::string(Trimmed(Padded(pair, 8).substr(0, 4))),
            std::string(Trimmed(Padded(pair, 8).substr(4, 4)))};
        known = std::fabs(nb.d - rec.distances[static_cast<std::size_t>(k)]) <= 0.001f &&
                ORBX_Atoms::Match_Label_Pair(label6(j), label6(l), names);
      }
      if (known) continue;
      // Both arrays are filled at the same index, so the shorter one sets the room.
      if (distinct >=
          static_cast<int>(std::min(rec.distances.size(), rec.distance_labels.size()))) {
        Set_Error("Too many connected atoms! in sub. P1_dist: more than " +
                  std::to_string(distinct) + " distinct distances");
        return -1;
      }
      rec.distances[static_cast<std::size_t>(distinct)] = nb.d;
      rec.distance_labels[static_cast<std::size_t>(distinct)] =
          ORBX_Atoms::Label_Pair_Text(label6(j), label6(l));
      ++distinct;
    }
    // The count is written once the atom is complete; after a failure, the atom being searched and
    // those after it keep the counts they had before.
    rec.n_neighbours[static_cast<std::size_t>(j)] = m;
  }
  if (print) write_matrix(u, n, matrix);
  // Only the first distinct entries of distances and distance_labels belong to this search, so the
  // caller has to keep this number.
  return distinct;
}

// The error state is neither cleared nor set here, and the unit is used without a test, unlike in
// P1_dist.
void Write_Symmetry_Distances(int unit, float dmax, const Cell_Type& cell,
                              const SpaceGroup_Record& group, const Atom_Array& atoms) {
  const int n = std::min(atoms.natoms, static_cast<int>(atoms.atom.size()));
  std::vector<Vec3> xyz;
  // The coordinates are copied in list order, so nb.atom can index the labels of the atom list
  // directly.
  for (int k = 0; k < n; ++k) xyz.push_back(atoms.atom[static_cast<std::size_t>(k)].x);
  if (group.Centrosymmetry_Code == 2) {
    line(unit, " => Symmetry operators combined with inversion centre:");
    Write_Combined_Operators(unit, group);
  }
  const auto ops = Reduced_Operators(group);
  const Neighbour_Search search(cell, dmax, xyz, ops, Centring_Translations(group));
  auto label5 = [&](int k) { return Padded(atoms.atom[static_cast<std::size_t>(k)].label, 5); };
  std::vector<Neighbour> found;
  for (int i = 0; i < n; ++i) {
    const Vec3& x0 = xyz[static_cast<std::size_t>(i)];
    Write_Atom_Heading(unit, dmax, label5(i), x0,
                       " Orig. extr. p.equiv.           Distance     tx   ty   tz       x_ext   "
                       "y_ext   z_ext");
    search.Around(x0, found);
    // Nothing is stored, so no limit on the number of neighbours applies. Atom and operator
    // numbers are printed from 1, and the tab to column 66 lines up the image coordinates whatever
    // the length of the translation text before it.
    for (const Neighbour& nb : found)
      line(unit, Format_IO::Write("(a,3i4,a,a,a,a,a,f10.4,a,t66,3F8.4)", " ", i + 1, nb.atom + 1,
                                  nb.op + 1, "   (", label5(i), ")-(", label5(nb.atom), "):", nb.d,
                                  "  " + Translation_Text(nb.tn), nb.x1));
  }
}

}  // namespace ORBX_Geometry
