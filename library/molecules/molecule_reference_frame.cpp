// The reference atoms of a molecule and its internal Cartesian frame.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "orbx_molecules_internal.h"
#include "text_math/orbx_vector_algebra.h"

namespace ORBX_Molecules {

namespace {

using Internal::Fail;
using Internal::Length;

// Below this, the sine of the angle 2-1-3 (or a length relative to the
// molecule's size) leaves the frame undefined in single precision.
constexpr float Frame_Tolerance = 1e-5f;

}  // namespace

void Fix_Reference(Molecule_Record& mol, Molecule_Record* new_mol, std::optional<int> n1,
                   std::optional<int> n2, std::optional<int> n3) {
  if (Internal::Result_Is_Input(mol, new_mol, "Fix_Reference")) return;
  if (new_mol) Internal::Empty_Molecule(*new_mol);
  std::array<int, 3> m{n1.value_or(1), n2.value_or(2), n3.value_or(3)};
  Reset_Error_Molecules();
  if (m[0] == m[1]) return Fail("The atom defining origin and X axis is the same");
  if (m[2] == m[0] || m[2] == m[1]) {
    return Fail("The atom defining the Plane XY is equal to the origin or that define the X axis");
  }
  const int n = std::max(mol.N_Atoms, 0);
  // order[j]: the old number of the atom that ends in place j + 1.  Each move
  // takes atom M to place k and shifts places k..M-1 up by one; the later
  // numbers follow the atoms they name.
  std::vector<int> order(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), 1);
  for (int k = 1; k <= 3; ++k) {
    const int here = m[static_cast<std::size_t>(k - 1)];
    if (here == k) continue;
    if (here < k || here > n) {
      return Fail("Error in Fix_Reference: atom " + std::to_string(here) +
                  " is not an atom of the molecule of " + std::to_string(n) + " atoms");
    }
    std::rotate(order.begin() + (k - 1), order.begin() + (here - 1), order.begin() + here);
    for (int j = k; j < 3; ++j) {
      int& later = m[static_cast<std::size_t>(j)];
      if (later < here && later >= k) ++later;
    }
  }
  Molecule_Record work = mol;
  Internal::For_Each_Atom_Array(work, [&](auto& array) {
    auto old = array;
    for (std::size_t j = 0; j < order.size(); ++j) {
      array[j] = old[static_cast<std::size_t>(order[j] - 1)];
    }
  });
  if (work.Connectivity_Valid) {
    std::vector<int> new_number(static_cast<std::size_t>(n) + 1, 0);
    for (std::size_t j = 0; j < order.size(); ++j) {
      new_number[static_cast<std::size_t>(order[j])] = static_cast<int>(j) + 1;
    }
    for (auto& c : work.Atom_Connectivity) {
      for (int& r : c) {
        if (r >= 1 && r <= n) r = new_number[static_cast<std::size_t>(r)];
      }
    }
  }
  if (new_mol) {
    Setup_Molecule_Arrays(*new_mol, work.N_Atoms);
    if (new_mol->N_Atoms < 1) {
      return Fail("Error in Fix_Reference: The optional variable was not dimensioned!");
    }
    *new_mol = std::move(work);
  } else {
    mol = std::move(work);
  }
}

void Fix_Orient_Cartesian(Molecule_Record& mol, Molecule_Record* new_mol, std::optional<int> n1,
                          std::optional<int> n2, std::optional<int> n3, Mat3* axes) {
  if (Internal::Result_Is_Input(mol, new_mol, "Fix_Orient_Cartesian")) return;
  if (new_mol) Internal::Empty_Molecule(*new_mol);
  Molecule_Record work;
  Fix_Reference(mol, &work, n1.value_or(1), n2.value_or(2), n3.value_or(3));
  if (Molecules_Error) return;
  if (work.N_Atoms < 3) {
    return Fail(
        "Error in Fix_Orient_Cartesian: three atoms are needed to fix the frame, the "
        "molecule has " +
        std::to_string(work.N_Atoms));
  }
  auto& r = work.Atom_Coords;
  const Vec3 origin = r[0];
  for (auto& p : r) p = {p[0] - origin[0], p[1] - origin[1], p[2] - origin[2]};
  const Vec3 p2 = r[1], p3 = r[2];
  const float l2 = Length(p2), l3 = Length(p3);
  const Vec3 e1{p2[0] / l2, p2[1] / l2, p2[2] / l2};
  const Vec3 c = ORBX_Vector_Algebra::Vector_Cross_Product(e1, p3);
  const float lc = Length(c);
  // Coincident or collinear reference atoms (or coordinates that are not
  // finite) leave an axis undefined: refused before anything is divided by
  // the zero length.
  if (!(l2 > 0.0f) || !(l3 > 0.0f) || !(lc > Frame_Tolerance * l3) || !std::isfinite(lc)) {
    return Fail("Error in Fix_Orient_Cartesian: the reference atoms are coincident or collinear");
  }
  const Vec3 e3{c[0] / lc, c[1] / lc, c[2] / lc};
  const Vec3 e2 = ORBX_Vector_Algebra::Vector_Cross_Product(e3, e1);
  if (axes) {
    for (int i = 0; i < 3; ++i) (*axes)[i] = {e1[i], e2[i], e3[i]};
  }
  auto dot = [](const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
  for (std::size_t i = 1; i < r.size(); ++i) r[i] = {dot(e1, r[i]), dot(e2, r[i]), dot(e3, r[i])};
  r[0] = {0, 0, 0};
  if (new_mol) {
    *new_mol = std::move(work);
  } else {
    mol = std::move(work);
  }
}

}  // namespace ORBX_Molecules
