// The coordination arrays: allocation, release, and their filling without
// a listing for a whole atom list or around one atom that moved.
#include <algorithm>
#include <cmath>
#include <string>

#include "orbx_geometry.h"
#include "orbx_geometry_internal.h"

namespace ORBX_Geometry {

using namespace Internal;

// Sizes, fills and refreshes the shared Coordination_Info arrays, one list of neighbours per atom.
// Room must be allocated first: the two filling routines only compare the atom count with
// Num_Centres and stop with an error when it is too small. Both build one Coordination_Search over
// the whole atom list, then send atoms through search_atom, which writes entries by
// Store_Neighbour and sets the count last. Atom numbers in the arrays run from 1, those of the
// search from 0.
void Allocate_Coordination(int n, int m, float dmax, int& max_out) {
  Deallocate_Coordination();
  const int nn = std::max(n, 0);
  long max = static_cast<long>(n) * m;
  // The bound is the larger of n * m and (dmax / 0.4) cubed: 10 atoms with m = 8 give 80, but dmax
  // = 2 gives 5 cubed, so 125 is taken. The cap of 2.0e9 keeps the cube within an int.
  const double cube = std::pow(static_cast<double>(dmax) / 0.4, 3);
  if (cube > static_cast<double>(max)) max = static_cast<long>(std::min(cube, 2.0e9));
  max = std::max(max, 0L);
  max_out = static_cast<int>(max);
  auto& c = Coordination_Info;
  c.Num_Centres = nn;
  c.Max_Neighbours = max_out;
  // The per-atom arrays grow with the entries stored, so that the room
  // reserved by the bound above costs nothing until it is used.
  const auto un = static_cast<std::size_t>(nn);
  c.Neighbour_Count.assign(un, 0);
  c.Neighbour_Atom.assign(un, {});
  c.Neighbour_Operator.assign(un, {});
  c.Neighbour_Distance.assign(un, {});
  c.Neighbour_Sigma.assign(un, {});
  c.Neighbour_Shift.assign(un, {});
}

// Assigning a fresh value replaces every field at once, so no count or entry of an earlier
// allocation survives into the next.
void Deallocate_Coordination() { Coordination_Info = Coordination_Type{}; }

void Internal::Store_Neighbour(int i, int e, int atom, int op, float d, const float* sigma,
                               const Vec3* shift) {
  auto& c = Coordination_Info;
  const auto a = static_cast<std::size_t>(i - 1), k = static_cast<std::size_t>(e - 1);
  // Grows but never shrinks, so rewriting a low entry keeps the higher ones. Neighbour_Count is
  // left to the caller.
  auto grow = [&](auto& v) {
    if (v[a].size() <= k) v[a].resize(k + 1);
  };
  grow(c.Neighbour_Atom);
  grow(c.Neighbour_Operator);
  grow(c.Neighbour_Distance);
  grow(c.Neighbour_Sigma);
  grow(c.Neighbour_Shift);
  c.Neighbour_Atom[a][k] = atom;
  c.Neighbour_Operator[a][k] = op;
  c.Neighbour_Distance[a][k] = d;
  if (sigma) c.Neighbour_Sigma[a][k] = *sigma;
  if (shift) c.Neighbour_Shift[a][k] = *shift;
}

namespace {

// The order of the members matters: xyz takes over the coordinates first, and search is then built
// from xyz, since coords has been moved from. The search keeps a reference to the cell, which must
// outlive this object.
struct Coordination_Search {
  std::vector<Vec3> xyz;
  Neighbour_Search search;
  Coordination_Search(float dmax, const Cell_Type& cell, const SpaceGroup_Record& group,
                      std::vector<Vec3> coords)
      : xyz(std::move(coords)),
        search(cell, dmax, xyz,
               std::span(group.Operators.data(),
                         std::min(static_cast<std::size_t>(std::max(group.Multiplicity, 0)),
                                  group.Operators.size())),
               {}) {}
};

std::vector<Vec3> coordinates(const Atom_Array& atoms) {
  std::vector<Vec3> xyz;
  // The smaller of the two sizes is used, so a natoms beyond the stored atoms reads nothing past
  // the end.
  const int n = std::min(atoms.natoms, static_cast<int>(atoms.atom.size()));
  for (int k = 0; k < n; ++k) xyz.push_back(atoms.atom[static_cast<std::size_t>(k)].x);
  return xyz;
}

// The search around atom i (1-based) into the arrays; false (and the
// error) when it has more neighbours than the room.
bool search_atom(const Coordination_Search& s, int i, int limit, bool shifts,
                 std::vector<Neighbour>& found) {
  s.search.Around(s.xyz[static_cast<std::size_t>(i - 1)], found);
  // Tested before anything is written: on overflow the old entries stay, but the count of 0 hides
  // them.
  if (static_cast<int>(found.size()) > limit) {
    Coordination_Info.Neighbour_Count[static_cast<std::size_t>(i - 1)] = 0;
    Set_Error(" => Too many neighbours around atom " + std::to_string(i) + ": more than " +
              std::to_string(limit));
    return false;
  }
  auto& c = Coordination_Info;
  const auto a = static_cast<std::size_t>(i - 1);
  // One resize to the final length spares Store_Neighbour from growing entry by entry. Testing
  // Neighbour_Atom is enough because the five arrays grow together.
  if (c.Neighbour_Atom[a].size() < found.size()) {
    c.Neighbour_Atom[a].resize(found.size());
    c.Neighbour_Operator[a].resize(found.size());
    c.Neighbour_Distance[a].resize(found.size());
    c.Neighbour_Sigma[a].resize(found.size());
    c.Neighbour_Shift[a].resize(found.size());
  }
  for (std::size_t e = 0; e < found.size(); ++e) {
    const Neighbour& nb = found[e];
    const Vec3 t = {static_cast<float>(nb.t[0]), static_cast<float>(nb.t[1]),
                    static_cast<float>(nb.t[2])};
    // Neighbour_Sigma is not written: entries keep what a listing gave them.
    Store_Neighbour(i, static_cast<int>(e) + 1, nb.atom + 1, nb.op + 1, nb.d, nullptr,
                    shifts ? &t : nullptr);
  }
  // Only the count bounds the valid entries: when a list falls from 8 to 6, entries 7 and 8 are
  // still stored but no longer counted.
  Coordination_Info.Neighbour_Count[static_cast<std::size_t>(i - 1)] =
      static_cast<int>(found.size());
  return true;
}

bool arrays_hold(int n) {
  if (Coordination_Info.Num_Centres >= n) return true;
  Set_Error(" => The coordination arrays are allocated for " +
            std::to_string(Coordination_Info.Num_Centres) + " atoms, not " + std::to_string(n));
  return false;
}

}  // namespace

void Compute_Coordination(int max_coor, float dmax, const Cell_Type& cell,
                          const SpaceGroup_Record& group, const Atom_Array& atoms) {
  const Coordination_Search s(dmax, cell, group, coordinates(atoms));
  const int n = static_cast<int>(s.xyz.size());
  if (!arrays_hold(n)) return;
  const int limit = std::min(max_coor, Coordination_Info.Max_Neighbours);
  std::vector<Neighbour> found;
  // Stops at the first atom with too many neighbours; the atoms before it keep their new lists.
  for (int i = 1; i <= n; ++i)
    if (!search_atom(s, i, limit, true, found)) return;
}

void Update_Coordination_Around(int m, int max_coor, float dmax, const Cell_Type& cell,
                                const SpaceGroup_Record& group, const Atom_Array& atoms) {
  const Coordination_Search s(dmax, cell, group, coordinates(atoms));
  const int n = static_cast<int>(s.xyz.size());
  if (!arrays_hold(n)) return;
  if (m < 1 || m > n) {
    Set_Error(" => Update_Coordination_Around: no atom " + std::to_string(m) + " in the list");
    return;
  }
  const int limit = std::min(max_coor, Coordination_Info.Max_Neighbours);
  auto& c = Coordination_Info;
  // Flags the atoms whose lists may change: those that had atom m as a neighbour and those that
  // have it now. If m = 3 had neighbours 1 and 5 and now has 5 and 7, atoms 1, 5 and 7 are
  // searched again.
  std::vector<int> old_flag(static_cast<std::size_t>(n), 0),
      new_flag(static_cast<std::size_t>(n), 0);
  const auto mi = static_cast<std::size_t>(m - 1);
  old_flag[mi] = 1;
  // The old list must be read here, before search_atom overwrites it with the new one.
  for (int e = 0; e < c.Neighbour_Count[mi]; ++e) {
    const int k = c.Neighbour_Atom[mi][static_cast<std::size_t>(e)];
    if (k >= 1 && k <= n) old_flag[static_cast<std::size_t>(k - 1)] = 1;
  }
  std::vector<Neighbour> found;
  if (!search_atom(s, m, limit, false, found)) return;
  old_flag[mi] = new_flag[mi] = 0;
  // Copied into flags because the loop below reuses found for each atom it searches.
  for (const Neighbour& nb : found) new_flag[static_cast<std::size_t>(nb.atom)] = 1;
  for (int i = 1; i <= n; ++i)
    if (old_flag[static_cast<std::size_t>(i - 1)] || new_flag[static_cast<std::size_t>(i - 1)])
      if (!search_atom(s, i, limit, false, found)) return;
}

}  // namespace ORBX_Geometry
