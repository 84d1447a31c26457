// Bond-length distributions: per ordered pair of element symbols, the
// neighbour distances of the last distance calculation, sorted and grouped.
#include <vector>

#include "geometry_maps/orbx_geometry.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/orbx_numerics.h"
#include "text_math/orbx_text.h"
#include "valtren_listing.h"

namespace Valtren {

// Lists, for each ordered pair of element symbols, the distances held in the shared
// Coordination_Info table, which must already be filled for these same atoms. One pass gives each
// atom a species number, a second marks the pairs that occur, and a third collects, sorts and
// groups the distances of each marked pair. Both orders of a pair are visited, so a bond stored at
// both of its atoms is listed under A - B and again under B - A. No atoms means no output.
void Bond_Distributions(const ORBX_Atoms::Atom_Array& atoms, float dmax, int unit) {
  auto out = [unit](std::string_view s) { File_Units::Write_Line(unit, s); };
  if (atoms.natoms <= 0) return;
  out("");
  out("  ---------------------------------------------");
  out(Format_IO::Write("(a,f6.3,a)", "  {--- BONDS DISTRIBUTIONS (UP TO ", dmax, " ) ---}"));
  out("  ---------------------------------------------");

  // Element symbols of two upper-cased characters, in order of appearance;
  // the species of each atom is kept here, the caller's list is not touched.
  std::vector<std::string> symbols;
  std::vector<int> species(static_cast<std::size_t>(atoms.natoms));
  for (int i = 0; i < atoms.natoms; ++i) {
    std::string s = ORBX_Text::Upper_Case_Copy(atoms.atom[i].chem_symbol.substr(0, 2));
    // Padding makes a one-letter symbol such as "O" compare equal however it was stored, and keeps
    // the printed pair names aligned.
    s.resize(2, ' ');
    int k = 0;
    while (k < static_cast<int>(symbols.size()) && symbols[k] != s) ++k;
    if (k == static_cast<int>(symbols.size())) {
      if (k == Max_Distribution_Species) {
        out("");
        out("Overflow the number of different species the program can use");
        return;
      }
      symbols.push_back(s);
    }
    species[i] = k;
  }
  const auto& co = ORBX_Geometry::Coordination_Info;
  const int ns = static_cast<int>(symbols.size());
  const int centres = std::min(atoms.natoms, co.Num_Centres);
  std::vector<int> pairs(static_cast<std::size_t>(ns * ns), 0);
  for (int i = 0; i < centres; ++i)
    for (int e = 0; e < co.Neighbour_Count[i]; ++e) {
      const int j = co.Neighbour_Atom[i][e] - 1;
      if (j < 0 || j >= atoms.natoms) continue;
      // Marked in both directions although only the centre holds the distance; the counts serve
      // just as a zero test, and a pair left without distances is dropped after collecting.
      ++pairs[species[i] * ns + species[j]];
      ++pairs[species[j] * ns + species[i]];
    }
  std::vector<float> d;
  std::vector<int> order;
  for (int a = 0; a < ns; ++a)
    for (int b = 0; b < ns; ++b) {
      if (pairs[a * ns + b] == 0) continue;
      d.clear();
      for (int i = 0; i < centres; ++i) {
        if (species[i] != a) continue;
        for (int e = 0; e < co.Neighbour_Count[i]; ++e) {
          const int j = co.Neighbour_Atom[i][e] - 1;
          if (j < 0 || j >= atoms.natoms || species[j] != b) continue;
          // Exactly the maximum still fits; one more ends the whole listing, with the pairs
          // already written left in place.
          if (static_cast<int>(d.size()) == Max_Distribution_Distances) {
            out(Format_IO::Write("(a,i6)", "Overflow the number of distances the program can handle: ",
                                 Max_Distribution_Distances));
            out("");
            return;
          }
          d.push_back(co.Neighbour_Distance[i][e]);
        }
      }
      if (d.empty()) continue;
      const int n = static_cast<int>(d.size());
      ORBX_Numerics::SORT_Real_Index(d, n, order);
      out("");
      out(Format_IO::Write("(a30,i4)",
                           " Bond type: " + symbols[a] + " - " + symbols[b] + "      Num: ", n));
      out("  Num. Bonds         Distance");
      int start = 0;
      for (int k = 1; k <= n; ++k) {
        // Compared with the first distance of the group, not the previous one, so a group cannot
        // drift: 1.9500, 1.9506, 1.9512 give 2 at 1.9500 and 1 at 1.9512. k == n closes the last
        // group.
        if (k < n && d[order[k] - 1] - d[order[start] - 1] <= 0.001f) continue;
        out(Format_IO::Write("(3x,i3,12x,f12.4)", k - start, d[order[start] - 1]));
        start = k;
      }
    }
}

}  // namespace Valtren
