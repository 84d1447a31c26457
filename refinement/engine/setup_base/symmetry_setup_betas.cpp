// Symmetry constraints on the anisotropic displacement parameters of an
// atom (beta11, beta22, beta33, beta12, beta13, beta23): the pattern of a
// test tensor symmetrised over the site's stabilizer, looked up in the
// table of patterns, and the codewords and values that follow; and the
// betas of an isotropic B.
#include <cmath>
#include <string_view>

#include "engine/data_model/phase_record.h"
#include "engine/setup_base/codewords.h"
#include "engine/setup_base/symmetry_setup.h"

namespace Run_Setup {

namespace sg = ORBX_Space_Groups;

namespace {

using Tensor = std::array<std::array<long long, 3>, 3>;

// Diagonal 17, 13, 11 and off-diagonal 7, 3, 5: values that no symmetry
// makes equal by chance.
constexpr Tensor Test_Tensor = {{{17, 7, 3}, {7, 13, 5}, {3, 5, 11}}};

// A row of the table: letters a-f name the beta a beta follows (its own
// letter: free), "0" a beta fixed at zero; the multipliers of the six.
struct Beta_Pattern {
  std::string_view letters;
  std::array<float, 6> multipliers;
};

constexpr std::array<float, 6> Ones{1, 1, 1, 1, 1, 1};

Beta_Relations Relations_Of(const Beta_Pattern& p) {
  Beta_Relations out{};
  for (std::size_t k = 0; k < 6; ++k) {
    const char c = p.letters[k];
    if (c == '0')
      out[k] = {Site_Relation::Fixed, 0, 0.0f};
    else if (static_cast<std::size_t>(c - 'a') != k)
      out[k] = {Site_Relation::Follows, c - 'a' + 1, p.multipliers[k]};
  }
  return out;
}

// The table of the patterns of the symmetrised tensor (components times
// 1000, rounded): the first row whose condition holds within the group of
// its diagonal.  h(X) is X / 2 truncated.
std::optional<Beta_Pattern> Pattern_Of(long long t11, long long t22, long long t33, long long t12,
                                       long long t13, long long t23) {
  const auto h = [](long long v) { return v / 2; };
  if (t11 == t22 && t22 == t33) {
    if (t12 == 0 && t13 == 0 && t23 == 0) return Beta_Pattern{"aaa000", {1, 1, 1, 0, 0, 0}};
    if (t12 == t13 && t13 == t23) return Beta_Pattern{"aaaddd", Ones};
    if (t13 == -t12 && t23 == -t12) return Beta_Pattern{"aaaddd", {1, 1, 1, 1, -1, -1}};
    if (t13 == -t12 && t23 == t12) return Beta_Pattern{"aaaddd", {1, 1, 1, 1, -1, 1}};
    if (t13 == t12 && t23 == -t12) return Beta_Pattern{"aaaddd", {1, 1, 1, 1, 1, -1}};
    return std::nullopt;
  }
  if (t11 == t22) {
    if (t12 == 0 && t13 == 0 && t23 == 0) return Beta_Pattern{"aac000", {1, 1, 1, 0, 0, 0}};
    if (t13 == 0 && t23 == 0 && t12 == h(t11)) return Beta_Pattern{"aaca00", {1, 1, 1, 0.5f, 0, 0}};
    if (t13 == 0 && t23 == 0) return Beta_Pattern{"aacd00", {1, 1, 1, 1, 0, 0}};
    if (t13 == t23) return Beta_Pattern{"aacdee", Ones};
    if (t23 == -t13) return Beta_Pattern{"aacdee", {1, 1, 1, 1, 1, -1}};
    return std::nullopt;
  }
  if (t11 == t33) {
    if (t12 == 0 && t23 == 0 && t13 == 0) return Beta_Pattern{"aba000", {1, 1, 1, 0, 0, 0}};
    if (t12 == 0 && t23 == 0) return Beta_Pattern{"aba0e0", {1, 1, 1, 0, 1, 0}};
    if (t12 == t23) return Beta_Pattern{"abaded", Ones};
    if (t23 == -t12) return Beta_Pattern{"abaded", {1, 1, 1, 1, 1, -1}};
    return std::nullopt;
  }
  if (t22 == t33) {
    if (t12 == 0 && t13 == 0 && t23 == 0) return Beta_Pattern{"abb000", {1, 1, 1, 0, 0, 0}};
    if (t12 == 0 && t13 == 0) return Beta_Pattern{"abb00f", {1, 1, 1, 0, 0, 1}};
    if (t13 == t12) return Beta_Pattern{"abbddf", Ones};
    if (t13 == -t12) return Beta_Pattern{"abbddf", {1, 1, 1, 1, -1, 1}};
    return std::nullopt;
  }
  if (t12 == 0 && t13 == 0 && t23 == 0) return Beta_Pattern{"abc000", {1, 1, 1, 0, 0, 0}};
  if (t12 == 0 && t13 == 0) return Beta_Pattern{"abc00f", {1, 1, 1, 0, 0, 1}};
  if (t13 == 0 && t23 == 0 && t12 == h(t11)) return Beta_Pattern{"abca00", {1, 1, 1, 0.5f, 0, 0}};
  if (t13 == 0 && t23 == 0 && t12 == h(t22)) return Beta_Pattern{"abcb00", {1, 1, 1, 0.5f, 0, 0}};
  if (t13 == 0 && t23 == 0) return Beta_Pattern{"abcd00", {1, 1, 1, 1, 0, 0}};
  if (t12 == 0 && t23 == 0) return Beta_Pattern{"abc0e0", {1, 1, 1, 0, 1, 0}};
  if (t12 == h(t11) && t13 == 0) return Beta_Pattern{"abca0f", {1, 1, 1, 0.5f, 0, 1}};
  if (t12 == h(t22) && t23 == 0) return Beta_Pattern{"abcbe0", {1, 1, 1, 0.5f, 1, 0}};
  if (t12 == h(t22) && t13 == h(t23)) return Beta_Pattern{"abcbff", {1, 1, 1, 0.5f, 0.5f, 1}};
  if (t12 == h(t11) && t23 == h(t13)) return Beta_Pattern{"abcaee", {1, 1, 1, 0.5f, 1, 0.5f}};
  return std::nullopt;
}

const sg::Int_Matrix3& Rotation_Of(const sg::SpaceGroup_Record& g, int op) {
  return g.Operators[static_cast<std::size_t>(op - 1)].Rotation;
}

}  // namespace

std::optional<Beta_Relations> Table_Beta_Relations(const sg::SpaceGroup_Record& g,
                                                   const Site_Stabilizer& s) {
  // B0 + sum of R B0 R^T over the stabilizer without its identity.
  Tensor total = Test_Tensor;
  for (int k = 2; k <= s.count && k <= static_cast<int>(s.operators.size()); ++k) {
    const sg::Int_Matrix3& r = Rotation_Of(g, s.operators[static_cast<std::size_t>(k - 1)]);
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j = 0; j < 3; ++j) {
        long long sum = 0;
        for (std::size_t p = 0; p < 3; ++p)
          for (std::size_t q = 0; q < 3; ++q) sum += r[i][p] * Test_Tensor[p][q] * r[j][q];
        total[i][j] += sum;
      }
  }
  const auto t = [&](std::size_t i, std::size_t j) { return 1000 * total[i][j]; };
  const auto p = Pattern_Of(t(0, 0), t(1, 1), t(2, 2), t(0, 1), t(0, 2), t(1, 2));
  if (!p) return std::nullopt;
  return Relations_Of(*p);
}

std::optional<Beta_Relations> Solve_Beta_Relations(const sg::SpaceGroup_Record& g,
                                                   const Site_Stabilizer& s) {
  std::vector<sg::Int_Matrix3> rotations;
  for (int k = 2; k <= s.count && k <= static_cast<int>(s.operators.size()); ++k)
    rotations.push_back(Rotation_Of(g, s.operators[static_cast<std::size_t>(k - 1)]));
  if (rotations.empty()) return Beta_Relations{};
  std::array<int, 6> code{};
  std::array<float, 6> mult{};
  sg::Aniso_Symmetry_Constraints(rotations, code, mult);
  const bool failed = sg::Symmetry_Error;
  sg::Reset_Symmetry_Error();
  if (failed) return std::nullopt;
  Beta_Relations out{};
  for (std::size_t k = 0; k < 6; ++k) {
    const int j = code[k];
    if (j == static_cast<int>(k) + 1)
      out[k] = mult[k] == 0.0f ? Site_Relation{Site_Relation::Fixed, 0, 0.0f} : Site_Relation{};
    else
      out[k] = {Site_Relation::Follows, j, mult[k]};
  }
  return out;
}

void get_atombet_ctr(const Site_Position& x, std::array<float, 6>& betas,
                     const sg::SpaceGroup_Record& g, int& maximum_lcode,
                     std::array<float, 6>& codes, const Site_Stabilizer* stabilizer) {
  std::array<int, 6> n{};
  std::array<float, 6> m{};
  float total = 0.0f;
  for (std::size_t k = 0; k < 6; ++k) {
    n[k] = Codeword_Number(codes[k]);
    // The remainder keeps the sign of the code.
    m[k] = codes[k] - 10.0f * std::trunc(codes[k] / 10.0f);
    total += std::fabs(codes[k]);
  }
  for (std::size_t k = 0; k < 6; ++k)
    if (n[k] < 1 && std::fabs(m[k]) > 0.01f) n[k] = ++maximum_lcode;
  if (total < 0.01f) return;
  const Site_Stabilizer s = stabilizer ? *stabilizer : Stabilizer_Of(x, g);
  // The table's pattern, or the solver's relations where the table lists
  // no pattern or its row is not the site's.
  std::optional<Beta_Relations> relations = Table_Beta_Relations(g, s);
  if (const auto solved = Solve_Beta_Relations(g, s);
      solved && !(relations && Same_Constraints(*relations, *solved)))
    relations = solved;
  if (!relations) relations = Beta_Relations{};
  std::array<int, 6> n_out = n;
  std::array<float, 6> multiplier{1, 1, 1, 1, 1, 1};
  for (std::size_t k = 0; k < 6; ++k) {
    const Site_Relation& r = (*relations)[k];
    if (r.kind == Site_Relation::Fixed) {
      betas[k] = 0.0f;
      n_out[k] = 0;
    } else if (r.kind == Site_Relation::Follows) {
      const std::size_t j = static_cast<std::size_t>(r.follows - 1);
      betas[k] = r.factor * betas[j];
      n_out[k] = n[j];
      multiplier[k] = r.factor;
    }
  }
  // Only the presence of an input multiplier counts: the output sign and
  // size come from the site.
  for (std::size_t k = 0; k < 6; ++k) {
    const bool fixed = (*relations)[k].kind == Site_Relation::Fixed;
    codes[k] =
        std::fabs(m[k]) < 0.01f || fixed ? 0.0f : Make_Codeword(std::abs(n_out[k]), multiplier[k]);
  }
}

void Biso_To_Betas(Data_Model::Engine_Records& R, int phase, float b, float b_code,
                   std::array<float, 6>& betas, std::array<float, 6>& codes) {
  const ORBX_Cell::Mat3& m = Data_Model::Phase(R, phase).Phase_Cell.Orth_Cr_cel;
  // G* = M M^T for M the Cartesian-to-fractional matrix; beta = (B/4) G*.
  const auto g = [&](std::size_t i, std::size_t j) {
    return (m[i][0] * m[j][0] + m[i][1] * m[j][1]) + m[i][2] * m[j][2];
  };
  betas = {b / 4 * g(0, 0), b / 4 * g(1, 1), b / 4 * g(2, 2),
           b / 4 * g(0, 1), b / 4 * g(0, 2), b / 4 * g(1, 2)};
  codes = {b_code, 1, 1, 1, 1, 1};
}

}  // namespace Run_Setup
