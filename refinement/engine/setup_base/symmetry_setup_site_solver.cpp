// The stabilizer of a site and the constraints of its positions from the
// linear equations of the stabilizer's rotations.
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "engine/setup_base/symmetry_setup.h"

namespace Run_Setup {

namespace sg = ORBX_Space_Groups;

namespace {

// The shifts of the free values, one at a time, and their dependants.
template <std::size_t N>
std::vector<std::array<float, N>> Free_Shifts(const std::array<Site_Relation, N>& r) {
  std::vector<std::array<float, N>> shifts;
  for (std::size_t j = 0; j < N; ++j) {
    if (r[j].kind != Site_Relation::Free) continue;
    std::array<float, N> v{};
    v[j] = 1.0f;
    for (std::size_t k = 0; k < N; ++k)
      if (r[k].kind == Site_Relation::Follows && r[k].follows == static_cast<int>(j) + 1)
        v[k] = r[k].factor;
    shifts.push_back(v);
  }
  return shifts;
}

template <std::size_t N>
bool Obeys(const std::array<float, N>& v, const std::array<Site_Relation, N>& r) {
  for (std::size_t k = 0; k < N; ++k) {
    const Site_Relation& x = r[k];
    if (x.kind == Site_Relation::Fixed && std::fabs(v[k]) > 1e-5f) return false;
    if (x.kind == Site_Relation::Follows &&
        std::fabs(v[k] - x.factor * v[static_cast<std::size_t>(x.follows - 1)]) > 1e-5f)
      return false;
  }
  return true;
}

// Equal spans: as many free values, and every shift of one obeys the other.
template <std::size_t N>
bool Same_Span(const std::array<Site_Relation, N>& a, const std::array<Site_Relation, N>& b) {
  const auto sa = Free_Shifts(a), sb = Free_Shifts(b);
  if (sa.size() != sb.size()) return false;
  for (const auto& v : sa)
    if (!Obeys(v, b)) return false;
  return true;
}

}  // namespace

bool Same_Constraints(const Position_Relations& a, const Position_Relations& b) {
  return Same_Span(a, b);
}
bool Same_Constraints(const Beta_Relations& a, const Beta_Relations& b) { return Same_Span(a, b); }

Site_Stabilizer Stabilizer_Of(const Site_Position& x, const sg::SpaceGroup_Record& g) {
  Site_Stabilizer s;
  sg::Point_Stabilizer_Ops(x, g, s.count, s.operators, s.translations);
  return s;
}

std::optional<Position_Relations> Solve_Position_Relations(const sg::SpaceGroup_Record& g,
                                                           const Site_Stabilizer& s) {
  // A shift d keeps the site on itself under R x + t = x exactly when
  // R d = d: the rows of R - 1, reduced exactly with integers, the pivots
  // taken from z back to x so that a dependent coordinate is expressed
  // through the first free ones (y = x, z = y, ...).
  using Row = std::array<long long, 3>;
  std::vector<Row> rows;
  for (int k = 0; k < s.count && k < static_cast<int>(s.operators.size()); ++k) {
    const int op = s.operators[static_cast<std::size_t>(k)];
    if (op < 1 || op > static_cast<int>(g.Operators.size())) continue;
    const sg::Int_Matrix3& r = g.Operators[static_cast<std::size_t>(op - 1)].Rotation;
    for (std::size_t i = 0; i < 3; ++i) {
      Row row{};
      for (std::size_t j = 0; j < 3; ++j) row[j] = r[i][j] - (i == j ? 1 : 0);
      if (row != Row{}) rows.push_back(row);
    }
  }
  const auto normalise = [](Row& row) {
    const long long d =
        std::gcd(std::gcd(std::llabs(row[0]), std::llabs(row[1])), std::llabs(row[2]));
    if (d > 1)
      for (long long& x : row) x /= d;
  };
  std::array<int, 3> pivot_row{-1, -1, -1};
  std::size_t next = 0;
  for (int col = 2; col >= 0 && next < rows.size(); --col) {
    const std::size_t c = static_cast<std::size_t>(col);
    std::size_t r = next;
    while (r < rows.size() && rows[r][c] == 0) ++r;
    if (r == rows.size()) continue;
    std::swap(rows[r], rows[next]);
    for (std::size_t o = 0; o < rows.size(); ++o) {
      if (o == next || rows[o][c] == 0) continue;
      const long long p = rows[next][c], f = rows[o][c];
      for (std::size_t q = 0; q < 3; ++q) rows[o][q] = rows[o][q] * p - rows[next][q] * f;
      normalise(rows[o]);
    }
    pivot_row[c] = static_cast<int>(next++);
  }
  Position_Relations out{};
  for (std::size_t k = 0; k < 3; ++k) {
    if (pivot_row[k] < 0) continue;  // free
    const Row& row = rows[static_cast<std::size_t>(pivot_row[k])];
    int terms = 0;
    for (std::size_t f = 0; f < 3; ++f) {
      if (f == k || row[f] == 0) continue;
      ++terms;
      out[k] = {Site_Relation::Follows, static_cast<int>(f) + 1,
                -static_cast<float>(row[f]) / static_cast<float>(row[k])};
    }
    if (terms == 0) out[k] = {Site_Relation::Fixed, 0, 0.0f};
    if (terms > 1) return std::nullopt;
  }
  return out;
}

}  // namespace Run_Setup
