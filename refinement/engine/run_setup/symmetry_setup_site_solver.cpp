// The stabilizer of a site and the constraints of its positions from the
// linear equations of the stabilizer's rotations.
#include <cstdlib>
#include <numeric>
#include <vector>

#include "engine/run_setup/symmetry_setup.h"

namespace Run_Setup {

namespace sg = ORBX_Space_Groups;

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
