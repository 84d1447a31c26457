// ORBX_Space_Groups: the symmetry constraints of anisotropic displacement
// parameters.
#include <array>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "orbx_space_groups_internal.h"

namespace ORBX_Space_Groups {

using namespace Internal;

// ===========================================================================
// Symmetry constraints of anisotropic displacement parameters
// ===========================================================================

namespace {

// The rows of beta -> R beta R^T - beta on the six components (b11, b22,
// b33, b12, b13, b23), for the displacement tensor in fractional
// coordinates, which a symmetry operation x -> R x carries to R beta R^T.
std::array<std::array<long long, 6>, 6> Beta_Map_Rows(const Int_Matrix3& R) {
  static constexpr int pairs[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}};
  std::array<std::array<long long, 6>, 6> a{};
  for (int p = 0; p < 6; ++p) {
    const std::size_t i = static_cast<std::size_t>(pairs[p][0]),
                      j = static_cast<std::size_t>(pairs[p][1]);
    for (int q = 0; q < 6; ++q) {
      const std::size_t k = static_cast<std::size_t>(pairs[q][0]),
                        l = static_cast<std::size_t>(pairs[q][1]);
      long long c = static_cast<long long>(R[i][k]) * R[j][l];
      if (k != l) c += static_cast<long long>(R[i][l]) * R[j][k];
      a[static_cast<std::size_t>(p)][static_cast<std::size_t>(q)] = c - (p == q ? 1 : 0);
    }
  }
  return a;
}

}  // namespace

void Aniso_Symmetry_Constraints(std::span<const Int_Matrix3> Rotations, std::array<int, 6>& Code,
                                std::array<float, 6>& Mult) {
  Reset_Symmetry_Error();
  Code.fill(-1);
  Mult.fill(0.0f);
  // A rotation with elements beyond any crystallographic one, or an
  // elimination that would not fit 64-bit fractions, constrains nothing
  // that can be trusted: every code stays -1.
  const auto fail = [&]() {
    Code.fill(-1);
    Mult.fill(0.0f);
    Set_Symmetry_Error("Symmetry relations in B Factors are wrong! ");
  };
  for (const Int_Matrix3& R : Rotations)
    for (const auto& row : R)
      for (int x : row)
        if (x > 1000 || x < -1000) return fail();
  // The equations of all rotations, reduced by exact elimination with the
  // pivots taken from the last component backwards, so that every
  // dependent component is expressed through the first free ones (b22 = b11,
  // b23 = b12, ...).
  std::vector<std::array<Rational, 6>> rows;
  for (const Int_Matrix3& R : Rotations)
    for (const auto& row : Beta_Map_Rows(R)) {
      std::array<Rational, 6> r{};
      for (std::size_t q = 0; q < 6; ++q) r[q] = Rational(row[q]);
      rows.push_back(r);
    }
  std::array<int, 6> pivot_row;
  pivot_row.fill(-1);
  std::size_t next = 0;
  for (int col = 5; col >= 0 && next < rows.size(); --col) {
    const std::size_t c = static_cast<std::size_t>(col);
    std::size_t r = next;
    while (r < rows.size() && rows[r][c].Is_Zero()) ++r;
    if (r == rows.size()) continue;
    std::swap(rows[r], rows[next]);
    const Rational lead = rows[next][c];
    for (Rational& x : rows[next]) x = x / lead;
    for (std::size_t o = 0; o < rows.size(); ++o) {
      if (o == next || rows[o][c].Is_Zero()) continue;
      const Rational f = rows[o][c];
      for (std::size_t q = 0; q < 6; ++q) rows[o][q] = rows[o][q] - f * rows[next][q];
    }
    pivot_row[c] = static_cast<int>(next++);
  }
  for (const auto& row : rows)
    for (const Rational& x : row)
      if (x.Overflowed()) return fail();
  bool bad = false;
  for (std::size_t k = 0; k < 6; ++k) {
    if (pivot_row[k] < 0) {
      Code[k] = static_cast<int>(k) + 1;
      Mult[k] = 1.0f;
      continue;
    }
    const auto& row = rows[static_cast<std::size_t>(pivot_row[k])];
    int terms = 0;
    for (std::size_t f = 0; f < 6; ++f) {
      if (f == k || row[f].Is_Zero()) continue;
      ++terms;
      Code[k] = static_cast<int>(f) + 1;
      Mult[k] = (Rational(0) - row[f]).Value();
    }
    if (terms == 0) {
      Code[k] = static_cast<int>(k) + 1;
      Mult[k] = 0.0f;
    } else if (terms > 1) {  // a component that follows two free ones
      Code[k] = -1;
      Mult[k] = 0.0f;
      bad = true;
    }
  }
  if (bad) Set_Symmetry_Error("Symmetry relations in B Factors are wrong! ");
}

void Aniso_Symmetry_Constraints(const Int_Matrix3& R, std::array<int, 6>& Code,
                                std::array<float, 6>& Mult) {
  Aniso_Symmetry_Constraints(std::span<const Int_Matrix3>(&R, 1), Code, Mult);
}

void Aniso_Symmetry_Constraints_Text(std::string_view Text, std::array<int, 6>& Code,
                                     std::array<float, 6>& Mult) {
  Int_Matrix3 r{};
  Real_Vector3 t{};
  Parse_Operator_Text(Text, 1, r, &t, true);
  Aniso_Symmetry_Constraints(r, Code, Mult);
}

}  // namespace ORBX_Space_Groups
