// Reference atoms of a Cartesian molecule from its bonds.
//
// The bonds are kept as one list of bonded partners per atom (number and
// distance), which gives the choices a full distance table would give
// without its square size.  "The nearest of x among 1..k-1" is the bonded
// partner of x of smallest distance with a number below k; on equal
// distances the lower number.
#include <algorithm>
#include <numeric>
#include <span>

#include "geometry_maps/orbx_geometry.h"
#include "orbx_molecules_internal.h"
#include "text_math/kit_text.h"

namespace ORBX_Molecules {

namespace {

constexpr float Default_Minimum = 0.6f;
constexpr float Default_Maximum = 3.0f;

struct Partner {
  int atom;  // 1-based
  float distance;
};

// partners[i]: the atoms bonded to atom i (1-based index; entry 0 unused),
// in increasing number.
using Bond_Lists = std::vector<std::vector<Partner>>;

// Two atoms are bonded at a distance within [dmin, dmax] unless both are
// hydrogen.
Bond_Lists Bonds(std::span<const Vec3> coords, const std::vector<bool>& hydrogen, float dmin,
                 float dmax) {
  const int n = static_cast<int>(coords.size());
  Bond_Lists bonds(static_cast<std::size_t>(n) + 1);
  for (int i = 1; i < n; ++i) {
    for (int j = i + 1; j <= n; ++j) {
      const float d = ORBX_Geometry::Distance_Cartesian_Or_Spherical(coords[std::size_t(i - 1)],
                                                                     coords[std::size_t(j - 1)]);
      if (!(d >= dmin && d <= dmax) ||
          (hydrogen[std::size_t(i - 1)] && hydrogen[std::size_t(j - 1)]))
        continue;
      bonds[std::size_t(i)].push_back({j, d});
      bonds[std::size_t(j)].push_back({i, d});
    }
  }
  return bonds;
}

// Hydrogen is the type "H" alone (blank-padded to four): not "h", "D" or
// "H1".
std::vector<bool> Hydrogen_Types(const Molecule_Record& mol) {
  std::vector<bool> h;
  for (int i = 0; i < mol.N_Atoms; ++i)
    h.push_back(ORBX_Kit::Padded_To_Width(mol.Atom_Types[static_cast<std::size_t>(i)],
                                          Molecule_Atom_Type_Width) == "H   ");
  return h;
}

Bond_Lists Bonds(const Molecule_Record& mol, float dmin, float dmax) {
  return Bonds(std::span<const Vec3>(mol.Atom_Coords.data(), static_cast<std::size_t>(mol.N_Atoms)),
               Hydrogen_Types(mol), dmin, dmax);
}

// The nearest bonded partner of x numbered below `below` and other than the
// excluded atoms; 0 when there is none.
int Nearest(const Bond_Lists& bonds, int x, int below, int skip1 = 0, int skip2 = 0) {
  int best = 0;
  float best_d = 0.0f;
  for (const Partner& p : bonds[std::size_t(x)]) {
    if (p.atom >= below || p.atom == skip1 || p.atom == skip2) continue;
    if (best == 0 || p.distance < best_d) {  // increasing numbers: ties keep the lower
      best = p.atom;
      best_d = p.distance;
    }
  }
  return best;
}

// The number of partners of x numbered below `below` and other than the
// excluded atoms.
int Count_Below(const Bond_Lists& bonds, int x, int below, int skip1 = 0, int skip2 = 0) {
  return static_cast<int>(std::count_if(
      bonds[std::size_t(x)].begin(), bonds[std::size_t(x)].end(),
      [&](const Partner& p) { return p.atom < below && p.atom != skip1 && p.atom != skip2; }));
}

// The new order: atom 1, then the walk over the bonds of atoms 1..n in
// their own numbers, then every atom the walk did not reach (bonded to
// nothing, or only within a group that nothing joins to atom 1's) in
// increasing number.
std::vector<int> Walk_Order(const Bond_Lists& bonds, int n) {
  std::vector<int> order{1};
  std::vector<bool> placed(std::size_t(n) + 1, false);
  placed[1] = true;
  for (int i = 1; i <= n; ++i) {
    for (const Partner& p : bonds[std::size_t(i)]) {
      if (!placed[std::size_t(p.atom)]) {
        placed[std::size_t(p.atom)] = true;
        order.push_back(p.atom);
      }
    }
  }
  for (int i = 2; i <= n; ++i) {
    if (!placed[std::size_t(i)]) order.push_back(i);
  }
  return order;
}

// N1, N2, N3 of atoms 1..n from their bonds; false when one stays 0.
bool Select_References(const Bond_Lists& bonds, int n, std::vector<std::array<int, 3>>& refs) {
  refs.assign(static_cast<std::size_t>(std::max(n, 0)), {0, 0, 0});
  for (int k = 2; k <= n; ++k) {
    int n1 = Nearest(bonds, k, k);
    if (n1 == 0) n1 = 1;
    int n2 = 0, n3 = 0;
    if (k >= 3) {
      if (Count_Below(bonds, n1, n1) >= 1) {
        n2 = Nearest(bonds, n1, k);
      } else if (Count_Below(bonds, k, k, n1) >= 1) {
        n2 = Nearest(bonds, k, k, n1);
      } else {
        n2 = n1 != 1 ? 1 : 2;
      }
    }
    if (k >= 4) {
      if (Count_Below(bonds, n2, n2, n1) >= 1) {
        n3 = Nearest(bonds, n2, k, n1, n2);
      } else if (Count_Below(bonds, n1, n1, n2) >= 1) {
        n3 = Nearest(bonds, n1, k, n1, n2);
      } else if (Count_Below(bonds, k, k, n1, n2) >= 1) {
        n3 = Nearest(bonds, k, k, n1, n2);
      } else {
        for (int m = 1; m < k && n3 == 0; ++m) {
          if (m != n1 && m != n2) n3 = m;
        }
      }
    }
    const bool complete = n1 != 0 && (k < 3 || n2 != 0) && (k < 4 || n3 != 0);
    if (!complete) return false;
    refs[std::size_t(k - 1)] = {n1, k >= 3 ? n2 : 0, k >= 4 ? n3 : 0};
  }
  return true;
}

}  // namespace

void Connectivity(Molecule_Record& mol, std::optional<float> dmin_in,
                  std::optional<float> dmax_in) {
  if (mol.Coordinates_Type != 'C') {
    return Internal::Fail(
        "Error in Connectivity: the input molecule is not in Cartesian coordinates");
  }
  const int n = mol.N_Atoms;
  if (n <= 0) return;
  const float dmin = dmin_in.value_or(Default_Minimum), dmax = dmax_in.value_or(Default_Maximum);
  Bond_Lists bonds = Bonds(mol, dmin, dmax);
  bool renumber = false;
  for (int r = 2; r <= n && !renumber; ++r) renumber = Count_Below(bonds, r, r) == 0;
  if (renumber) {
    const std::vector<int> order = Walk_Order(bonds, n);
    Molecule_Record work = mol;
    Internal::For_Each_Atom_Array(work, [&](auto& array) {
      auto old = array;
      for (std::size_t k = 0; k < order.size(); ++k) {
        array[k] = old[static_cast<std::size_t>(order[k] - 1)];
      }
    });
    mol = std::move(work);
    bonds = Bonds(mol, dmin, dmax);
  }
  std::vector<std::array<int, 3>> refs;
  if (!Select_References(bonds, n, refs))
    return Internal::Fail("Error in Connectivity: Some Index are zeros");
  mol.Atom_Connectivity = std::move(refs);
}

bool Reference_Atoms(std::span<const Vec3> coords, const std::vector<bool>& hydrogen,
                     std::optional<float> dmin, std::optional<float> dmax,
                     std::vector<std::array<int, 3>>& refs) {
  const Bond_Lists bonds = Bonds(coords, hydrogen, dmin.value_or(Default_Minimum),
                                 dmax.value_or(Default_Maximum));
  return Select_References(bonds, static_cast<int>(coords.size()), refs);
}

}  // namespace ORBX_Molecules
