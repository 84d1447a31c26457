// What the sources of ORBX_Atoms share.
#pragma once

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "atoms_files/orbx_atoms.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_numerics.h"

namespace ORBX_Atoms::Internal {

// The kit's cut to a field width and trimming.
inline std::string Cut(std::string_view text, std::size_t width) {
  return ORBX_Kit::Cut_Text(text, width);
}
using ORBX_Kit::Trim_Right;

// Label of the k-th copy of an atom: the label, "_" and k, cut to the label
// width.
inline std::string Numbered_Label(std::string_view label, int k) {
  return Cut(std::string(Trim_Right(label)) + "_" + std::to_string(k), Label_Width);
}

// x brought into [0, 1) component by component.
inline Vec3 Reduced_Position(const Vec3& x) {
  const std::vector<float> r = ORBX_Numerics::Reduce_Into_Cell(x);
  return {r[0], r[1], r[2]};
}

// a - b with every component brought to the nearest lattice vector, so that
// 0.999999 and 0.0 lie 1e-6 apart.
inline Vec3 Lattice_Difference(const Vec3& a, const Vec3& b) {
  Vec3 d;
  for (int i = 0; i < 3; ++i) {
    d[i] = a[i] - b[i];
    d[i] -= std::nearbyint(d[i]);
  }
  return d;
}

// The per-atom arrays of a cell-atoms record grown to hold n atoms (the
// neighbour arrays keep their layout).
inline void Grow_Cell_Atoms(Cell_Atoms_Record& rec, std::size_t n) {
  if (rec.labels.size() >= n) return;
  rec.labels.resize(n);
  rec.xyz.resize(n);
  rec.charge.resize(n);
  rec.moment.resize(n);
  rec.vars.resize(n);
  rec.n_neighbours.resize(n);
}

}  // namespace ORBX_Atoms::Internal
