// What the sources of the rigid-body module share: small 3-vector and
// matrix helpers and the set-up's entry with or without its extras.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "engine/rigid_bodies/rigid_bodies.h"
#include "text_math/kit_matrix.h"
#include "text_math/kit_text.h"

namespace Rigid_Bodies {

// A group's label in the field the listings and messages give it.
inline std::string Label_Field(const Group_Record& G) {
  return ORBX_Kit::Padded_To_Width(G.Label, Group_Record::Label_Width);
}

// The kit's products (its order of summation).
inline Real3 Times(const Mat3& m, const Real3& v) { return ORBX_Kit::Product(m, v); }
// m^T v.
inline Real3 Times_Transposed(const Mat3& m, const Real3& v) { return ORBX_Kit::Transposed_Product(m, v); }
inline Mat3 Product(const Mat3& a, const Mat3& b) { return ORBX_Kit::Product(a, b); }
inline float Dot(const Real3& a, const Real3& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
inline Real3 Cross(const Real3& a, const Real3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
// (r sin theta cos phi, r sin theta sin phi, r cos theta).
inline Real3 Spherical_Vector(const Real3& s) {
  return {s[0] * std::sin(s[1]) * std::cos(s[2]), s[0] * std::sin(s[1]) * std::sin(s[2]),
          s[0] * std::cos(s[1])};
}
// W U W^T: a Cartesian tensor in the crystal axes of the positions.
inline Mat3 Crystal_Tensor(const Mat3& W, const Mat3& U) {
  Mat3 B{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double b = 0;
      for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l) b += double(W[i][k]) * U[k][l] * W[j][l];
      B[i][j] = static_cast<float>(b);
    }
  return B;
}
// The TLS group whose tensors atom a takes (its own, or its satellite's
// main group), 0 when none; r its offset from that group's TLS origin.
int Tls_Group_Of(int a, Real3& r);

// The partial derivatives of the unrotated internal position by the
// internal coordinates P9, P10, P11 of an atom of KIND `kind` (0 spherical,
// 1 Cartesian, 2 cylindrical), as the columns d[q].
void Internal_Partials(int kind, const Real3& p, const Real3& spherical, std::array<Real3, 3>& d);

// The TLS block of a listed TLS group on the listing, its principal axes
// also on the summary in the last cycle.
void Write_Tls_Block(const Group_Record& G, int group, const Mat3& W, int listing, int summary,
                     bool last_cycle);

// What the set-up of a phase lists, after it has placed the groups and
// turned the free atoms' Uij into betas (`converted`: the atoms, by global
// number, converted at this set-up): the banner once per program; for the
// groups of negative kind their orientation, atoms, satellite geometry and
// TLS block; the free atoms of negative P6.  Screen lines through the run's
// messages, the listing on `listing`, the principal axes of T and L also on
// `summary` in the last cycle.
void Write_Group_Listing(const Data_Model::Pattern_Calculation& c, int phase, int natoms,
                         int offset, const std::vector<bool>& converted, int listing,
                         int summary);

// The atom file "<code><phase>.ort": for each free atom and each TLS atom
// its position and its betas.
void Write_Ort_File(const Data_Model::Pattern_Calculation& c, int phase, int natoms, int offset,
                    const std::string& code);

// The set-up; `listing` false for the global searches' form (no centres of
// mass, no TLS tensors, no listing).
void Set_Up_Groups(const Data_Model::Pattern_Calculation& c, int phase, int natoms, int offset,
                   bool listing);

// The rows of Atom_Jacobian of an atom of group G: d(offset)/d(theta, phi,
// chi) and d(offset)/d(P9, P10, P11), from its spherical coordinates.
std::array<Real3, 6> Position_Derivatives(const Group_Record& G,
                                          const Data_Model::Atom_Param_Record& at,
                                          const Real3& spherical);

}  // namespace Rigid_Bodies
