// A unit cell from the measured 3D points: short spot and inter-spot
// vectors, their parallel groups, reciprocal bases of three of them, the
// Niggli and conventional cells, ranked by how well they index the vectors.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <numeric>
#include <string>
#include <vector>

#include "oculane_proc_internal.h"
#include "raw_data/orbx_four_circle.h"
#include "reciprocal_viewer/oculane/oculane_proc.h"
#include "symmetry/orbx_cell.h"
#include "text_math/format_io.h"
#include "text_math/orbx_numerics.h"
#include "text_math/orbx_vector_algebra.h"

namespace Oculane {

namespace {

using Internal::Length;
using Internal::Product;
using Internal::Times;

namespace VA = ORBX_Vector_Algebra;
namespace NU = ORBX_Numerics;

// Finds a unit cell from the visible 3D points and indexes the points with it, or builds a cell
// from three reflections of known indices. The search narrows in stages: vectors sorted by length,
// groups of like direction, one mean per group, triples of means as trial bases, and conventional
// cells ranked by RFactor. The viewer state is written only after a cell has been accepted, so an
// unsuccessful search leaves it unchanged. Both entry points rely on Conventional_Cell to reduce
// and name the lattice.
constexpr float Shortest_Vector = 0.008f;
constexpr float Parallel_Angle = 5.0f;
constexpr float Antiparallel_Angle = 175.0f;
// Bounds on the direct volume, the inverse of the determinant of a reciprocal basis: 40
// corresponds to 0.025 and 8000 to 0.000125.
constexpr float Volume_Low = 40.0f;
constexpr float Volume_High = 8000.0f;
// Relative to a cell already kept: beside a volume of 100, trials strictly between 95 and 105 are
// dropped.
constexpr float Same_Volume_Percent = 5.0f;
// RFactor adds the deviations of three indices, so it runs from 0 to 1.5, and 0.2 allows about
// 0.067 per index on average.
constexpr float RFactor_Limit = 0.2f;
constexpr int Max_Cells = 50;
constexpr float Twofold_Tolerance = 5.0f;
constexpr float Classification_Tolerance = 0.4f;
// Number, from 1, of the plane whose U2_Length limits the vectors; with fewer planes the last one
// serves.
constexpr int Length_Limit_Plane = 10;

struct Candidate_Cell {
  float volume = 0.0f;
  std::array<float, 6> parameters{};
  // Numbers, from 1, of the three mean vectors, from which the basis matrix is built again for the
  // reduction.
  std::array<int, 3> basis{};
};

struct Distinct_Cell {
  std::array<float, 6> parameters{};
  // Turns a reciprocal vector into its indices in this cell.
  Mat3 s{};
  float rfactor = 0.0f;
  std::string type;
};

int Nint(float x) { return static_cast<int>(std::round(x)); }

// Mean over the vectors of the distance of their indices from integers.
float RFactor(const Mat3& m, const std::vector<Vec3>& vectors) {
  if (vectors.empty()) return 0.0f;
  float sum = 0.0f;
  for (const Vec3& w : vectors) {
    const Vec3 h = Times(m, w);
    // Indices 1.1, 2.0 and -0.9 add 0.1 + 0 + 0.1 = 0.2 for their vector.
    for (float c : h) sum += std::fabs(c - std::round(c));
  }
  return sum / static_cast<float>(vectors.size());
}

// With the vectors as columns, the matrix takes indices to a position, and its inverse takes a
// position to indices.
Mat3 Columns(const Vec3& a, const Vec3& b, const Vec3& c) {
  return {{{a[0], b[0], c[0]}, {a[1], b[1], c[1]}, {a[2], b[2], c[2]}}};
}

Mat3 Real_Of(const ORBX_Cell::Int_Mat3& t) {
  Mat3 m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = static_cast<float>(t[i][j]);
  return m;
}

std::string Trim_Right(std::string t) {
  const auto e = t.find_last_not_of(' ');
  return e == std::string::npos ? std::string() : t.substr(0, e + 1);
}

// The conventional cell of a Niggli-reduced basis and its transformation
// from the basis given (rows: new direct axes in the old ones); false when
// the classification fails.
bool Conventional_Cell(std::array<float, 6>& parameters, float twofold_tolerance,
                       float classification_tolerance, Mat3& p, std::string& type,
                       std::ostream* listing) {
  // The error flag is shared state, so one left by an earlier trial must be cleared before it is
  // read below.
  ORBX_Cell::Reset_Cell_Error();
  ORBX_Cell::Cell_Type niggli;
  Mat3 n{};
  ORBX_Cell::Niggli_From_Cell_Parameters(parameters, nullptr, &niggli, &n);
  if (ORBX_Cell::Cell_Error) return false;
  if (listing)
    *listing << Format_IO::Write("(a,6f10.4)", "Niggli Cell: ", parameters[0], parameters[1],
                                 parameters[2], parameters[3], parameters[4], parameters[5])
             << "\n";
  ORBX_Cell::Twofold_Axes axes;
  ORBX_Cell::Search_Twofold_Axes(niggli, twofold_tolerance, axes);
  // Without a twofold axis no symmetry above triclinic is left to look for, so the Niggli
  // transformation is the result.
  if (axes.count == 0) {
    type = "Triclinic cell (Niggli Cell)";
    p = n;
    return true;
  }
  ORBX_Cell::Cell_Type conventional;
  ORBX_Cell::Int_Mat3 t{};
  bool ok = false;
  type.clear();
  ORBX_Cell::Classify_Lattice_Twofold(axes, conventional, t, type, ok, classification_tolerance);
  // type stays as the classifier left it; GET_CELL_FROM_3REFLECTIONS passes its message here and
  // supplies a text of its own only if this one is empty.
  if (!ok) return false;
  parameters = {conventional.lengths[0], conventional.lengths[1], conventional.lengths[2],
                conventional.angles[0],  conventional.angles[1],  conventional.angles[2]};
  // n leads from the given basis to the Niggli cell and t from there to the conventional one, so t
  // must stand on the left.
  p = Product(Real_Of(t), n);
  return true;
}

}  // namespace

void SEARCH_SHORTEST_VECTORS(bool& found) { SEARCH_SHORTEST_VECTORS(found, std::cout); }

void SEARCH_SHORTEST_VECTORS(bool& found, std::ostream& out) {
  Viewer_State& s = State();
  found = false;
  // A D_min of 2 gives a limit of 0.5. A D_min of 0 gives 0, which lies below Shortest_Vector, so
  // no vector passes unless the planes set the limit.
  float limit = s.D_min > 0.0f ? 1.0f / s.D_min : 0.0f;
  if (s.ED_Data && s.N_ED_Planes > 0)
    limit = s.ED_Planes[static_cast<std::size_t>(std::min(s.N_ED_Planes, Length_Limit_Plane) - 1)]
                .U2_Length;

  // Spot and inter-spot vectors.
  const int n_points = std::min<int>(s.N_Points_3D, static_cast<int>(s.Points_3D.size()));
  // Hidden points take no part in the search but are still indexed at the end.
  std::vector<int> visible;
  for (int i = 0; i < n_points; ++i)
    if (s.Point_Visible[static_cast<std::size_t>(i)]) visible.push_back(i);
  auto position = [&](int i) {
    const auto& p = s.Points_3D[static_cast<std::size_t>(i)];
    return Vec3{p[0], p[1], p[2]};
  };
  std::vector<Vec3> vectors;
  std::vector<float> lengths;
  auto offer = [&](const Vec3& v) {
    const float len = Length(v);
    // The lower bound also keeps zero lengths out of the divisions of the angle test.
    if (len >= Shortest_Vector && len <= limit) {
      vectors.push_back(v);
      lengths.push_back(len);
    }
  };
  for (int i : visible) offer(position(i));
  for (std::size_t a = 0; a < visible.size(); ++a) {
    const Vec3 xa = position(visible[a]);
    // Each pair is taken once, as the opposite difference would only join the same group. With 100
    // visible points, 100 + 4950 = 5050 vectors are offered.
    for (std::size_t b = a + 1; b < visible.size(); ++b) {
      const Vec3 xb = position(visible[b]);
      offer({xa[0] - xb[0], xa[1] - xb[1], xa[2] - xb[2]});
    }
  }
  const int n_cand = static_cast<int>(vectors.size());
  {
    std::vector<int> order;
    // Ascending length makes the shortest member of a group its representative and puts short
    // vectors first in the basis search. order counts from 1, hence the - 1 below.
    NU::SORT_Real_Index(lengths, n_cand, order);
    std::vector<Vec3> v2(vectors.size());
    std::vector<float> l2(lengths.size());
    for (int k = 0; k < n_cand; ++k) {
      v2[static_cast<std::size_t>(k)] = vectors[static_cast<std::size_t>(order[k] - 1)];
      l2[static_cast<std::size_t>(k)] = lengths[static_cast<std::size_t>(order[k] - 1)];
    }
    vectors.swap(v2);
    lengths.swap(l2);
  }
  out << Format_IO::Write("(a,i6)", " => Number of spot + inter-spot vectors: ", n_cand) << "\n";

  // Parallel groups (indices from 1; the sign marks antiparallel members).
  std::vector<int> group(static_cast<std::size_t>(n_cand), 0);
  std::vector<int> representatives;
  for (int i = 1; i <= n_cand; ++i) {
    int& gi = group[static_cast<std::size_t>(i - 1)];
    if (gi == 0) gi = i;
    // Vector 5 with group 2 or -2 already belongs to vector 2 and starts no group; one that has
    // just received its own number goes on as a representative.
    if (std::abs(gi) < i) continue;
    representatives.push_back(i);
    const Vec3& vi = vectors[static_cast<std::size_t>(i - 1)];
    const float li = lengths[static_cast<std::size_t>(i - 1)];
    for (int j = i + 1; j <= n_cand; ++j) {
      int& gj = group[static_cast<std::size_t>(j - 1)];
      // The first claim stands: a vector taken by a shorter representative is not moved to a later
      // one.
      if (gj != 0) continue;
      const Vec3& vj = vectors[static_cast<std::size_t>(j - 1)];
      // Rounding can push the cosine of parallel vectors just past 1, where the arccosine is
      // undefined.
      const float c = std::clamp((vi[0] * vj[0] + vi[1] * vj[1] + vi[2] * vj[2]) / li /
                                     lengths[static_cast<std::size_t>(j - 1)],
                                 -1.0f, 1.0f);
      const float angle = NU::Arccos_Degrees_sp(c);
      if (angle < Parallel_Angle)
        gj = i;
      else if (angle > Antiparallel_Angle)
        gj = -i;
    }
  }
  const int n_rep = static_cast<int>(representatives.size());
  out << Format_IO::Write("(a,i6,a)", " => There are ", n_rep, " non-parallel vectors") << "\n";

  // Mean vector of each group, without the longer multiples.
  std::vector<Vec3> mean(static_cast<std::size_t>(n_rep));
  for (int b = 0; b < n_rep; ++b) {
    const int r = representatives[static_cast<std::size_t>(b)];
    const float lr = lengths[static_cast<std::size_t>(r - 1)];
    Vec3 sum{};
    float len = 0.0f;
    int members = 0;
    for (int j = 1; j <= n_cand; ++j) {
      const int g = group[static_cast<std::size_t>(j - 1)];
      if (std::abs(g) != r) continue;
      const float lj = lengths[static_cast<std::size_t>(j - 1)];
      // Only members about as long as the representative are averaged: beside one of 0.1, a
      // multiple of 0.2 would falsify the mean.
      if (!(std::fabs(lj - lr) < Shortest_Vector)) continue;
      // Antiparallel members are turned round, so that they add to the sum instead of cancelling
      // it.
      const float sign = g < 0 ? -1.0f : 1.0f;
      for (std::size_t c = 0; c < 3; ++c)
        sum[c] += sign * vectors[static_cast<std::size_t>(j - 1)][c];
      len += lj;
      ++members;
    }
    members = std::max(members, 1);
    for (float& c : sum) c /= static_cast<float>(members);
    len /= static_cast<float>(members);
    mean[static_cast<std::size_t>(b)] = sum;
    out << Format_IO::Write("(2i6,f10.4,a,3f10.4,a)", b + 1, members, len, ": [", sum[0], sum[1],
                            sum[2], "]")
        << "\n";
  }

  // Reciprocal bases of three short non-parallel vectors.
  std::vector<Candidate_Cell> cells;
  bool full = false;
  // The first vector comes from the four shortest groups, the second from the five that follow it,
  // and the third from all later ones. Reaching Max_Cells ends all three loops through full.
  for (int i = 1; i <= 4 && i <= n_rep && !full; ++i)
    for (int j = i + 1; j <= i + 5 && j <= n_rep && !full; ++j)
      for (int k = j + 1; k <= n_rep && !full; ++k) {
        const Mat3 a =
            Columns(mean[static_cast<std::size_t>(i - 1)], mean[static_cast<std::size_t>(j - 1)],
                    mean[static_cast<std::size_t>(k - 1)]);
        const float det = VA::Determinant_Real3(a);
        if (!(std::fabs(det) > 0.0f)) continue;  // coplanar: no cell
        // A determinant of 0.002, of either sign, gives a volume of 500, which is within the
        // bounds.
        const float v = 1.0f / std::fabs(det);
        if (!(v >= Volume_Low && v <= Volume_High)) continue;
        const bool known = std::any_of(cells.begin(), cells.end(), [&](const Candidate_Cell& c) {
          return 100.0f * std::fabs(v - c.volume) / c.volume < Same_Volume_Percent;
        });
        if (known) continue;
        std::array<float, 6> direct{};
        ORBX_Four_Circle::Write_UB_Info(a, std::nullopt, &direct);
        // A trial rejected here is not stored, so a later triple of similar volume still gets its
        // chance.
        if (RFactor(VA::Invert_Matrix3_Plain(a), mean) > RFactor_Limit) continue;
        cells.push_back({v, direct, {i, j, k}});
        if (static_cast<int>(cells.size()) == Max_Cells) full = true;
      }
  out << Format_IO::Write("(a,i4,a)", " => A total of ", static_cast<int>(cells.size()),
                          " different cells has been found")
      << "\n";

  // Niggli and conventional cells.
  std::vector<Distinct_Cell> distinct;
  for (const Candidate_Cell& c : cells) {
    const Mat3 a = Columns(mean[static_cast<std::size_t>(c.basis[0] - 1)],
                           mean[static_cast<std::size_t>(c.basis[1] - 1)],
                           mean[static_cast<std::size_t>(c.basis[2] - 1)]);
    std::array<float, 6> parameters = c.parameters;
    Mat3 p{};
    std::string type;
    if (!Conventional_Cell(parameters, Twofold_Tolerance, Classification_Tolerance, p, type, &out))
      continue;
    // Indices transform like the direct axes, so p applied after the inverse basis gives indices
    // in the conventional cell.
    const Mat3 sm = Product(p, VA::Invert_Matrix3_Plain(a));
    const float r = RFactor(sm, mean);
    // Tested again because the indices now refer to other axes; the negated form drops a NaN as
    // well.
    if (!(r <= RFactor_Limit)) continue;
    distinct.push_back({parameters, sm, r, Trim_Right(type)});
  }
  if (distinct.empty()) return;
  // Stable, so cells with equal RFactor keep the order in which they were found.
  std::stable_sort(
      distinct.begin(), distinct.end(),
      [](const Distinct_Cell& x, const Distinct_Cell& y) { return x.rfactor < y.rfactor; });
  out << " => Printing the list of distinct cells\n";
  for (std::size_t b = 0; b < distinct.size(); ++b) {
    const Distinct_Cell& d = distinct[b];
    out << Format_IO::Write("(a,i4,a,3f8.3,3f8.2,a,f8.4,a)", " -> Cell #", static_cast<int>(b + 1),
                            ": ", d.parameters[0], d.parameters[1], d.parameters[2],
                            d.parameters[3], d.parameters[4], d.parameters[5],
                            "  RFactor: ", d.rfactor, "  Cell-Type: " + d.type)
        << "\n";
  }

  // The best cell becomes cell 1 and indexes every point.
  const Distinct_Cell& best = distinct.front();
  ORBX_Cell::Build_Cell_Metrics({best.parameters[0], best.parameters[1], best.parameters[2]},
                                {best.parameters[3], best.parameters[4], best.parameters[5]},
                                s.Cells[0]);
  // Only the first cell is replaced; a larger count, with its other cells, stays.
  s.N_Cells = std::max(s.N_Cells, 1);
  for (int i = 0; i < n_points; ++i) {
    const Vec3 h = Times(best.s, position(i));
    s.Point_HKL[static_cast<std::size_t>(i)] = {Nint(h[0]), Nint(h[1]), Nint(h[2])};
  }
  if (s.ED_Data) {
    for (int p = 0; p < std::min(s.N_ED_Planes, Max_ED_Planes); ++p) {
      ED_Plane& pl = s.ED_Planes[static_cast<std::size_t>(p)];
      // Spot numbers count from 1, so anything outside 1 to n_points would read past the point
      // arrays.
      if (pl.Spot_1 <= 0 || pl.Spot_2 <= 0 || pl.Spot_1 > n_points || pl.Spot_2 > n_points)
        continue;
      if (!s.Point_Visible[static_cast<std::size_t>(pl.Spot_2 - 1)]) continue;
      pl.Basis_HKL_1 = s.Point_HKL[static_cast<std::size_t>(pl.Spot_1 - 1)];
      pl.Basis_HKL_2 = s.Point_HKL[static_cast<std::size_t>(pl.Spot_2 - 1)];
      // The zone axis is normal to both basis reflections: (1,0,0) and (0,2,0) give (0,0,2) before
      // the reduction.
      const Int3 uvw = VA::Vector_Cross_Product_Int(pl.Basis_HKL_1, pl.Basis_HKL_2);
      std::vector<int> reduced;
      NU::Reduce_Integer_Vector(uvw, reduced);
      Int3& zone = s.Plane_Zone_Axes[static_cast<std::size_t>(p)];
      // Falls back on the plain cross product when the reduction does not return three numbers.
      for (std::size_t c = 0; c < 3; ++c) zone[c] = reduced.size() == 3 ? reduced[c] : uvw[c];
      const Int3& h1 = pl.Basis_HKL_1;
      const Int3& h2 = pl.Basis_HKL_2;
      out << Format_IO::Write("(a,i3,3(a,3i5),a)", "  Reciprocal plane #", p + 1,
                              "  basis indices: (", h1[0], h1[1], h1[2], ")  (", h2[0], h2[1],
                              h2[2], ")    uvw =[", zone[0], zone[1], zone[2], "]")
          << "\n";
    }
  }
  found = true;
}

// Sets the first reflection along x, the second in the xy plane at ang3 from it, and the third by
// its angles ang1 to x and ang2 to y. d1, d2 and d3 are used directly as the lengths of these
// vectors. cell and trans are written only on success.
void GET_CELL_FROM_3REFLECTIONS(float d1, float d2, float d3, float ang1, float ang2, float ang3,
                                const Int3& h1, const Int3& h2, const Int3& h3,
                                ORBX_Cell::Cell_Type& cell, Mat3& trans, bool& ok,
                                std::string& message) {
  ok = false;
  message.clear();
  const float c1 = NU::Cosine_Degrees_sp(ang1), c2 = NU::Cosine_Degrees_sp(ang2);
  // Squared direction cosines add up to 1: angles of 60 and 60 leave 0.5 for z, while 30 and 30
  // leave -0.5 and are refused.
  const float z2 = 1.0f - c1 * c1 - c2 * c2;
  if (!(z2 >= 0.0f)) {
    message = "The angles of the third reflection to x and y give no direction";
    return;
  }
  const Vec3 s1{d1, 0, 0};
  const Vec3 s2{d2 * NU::Cosine_Degrees_sp(ang3), d2 * NU::Sine_Degrees_sp(ang3), 0};
  // The positive root puts the third reflection on the positive z side, which fixes the hand of
  // the three vectors.
  const Vec3 s3{d3 * c1, d3 * c2, d3 * std::sqrt(z2)};
  const Mat3 a = Columns(s1, s2, s3);
  const Mat3 h = Columns({float(h1[0]), float(h1[1]), float(h1[2])},
                         {float(h2[0]), float(h2[1]), float(h2[2])},
                         {float(h3[0]), float(h3[1]), float(h3[2])});
  const float det_a = VA::Determinant_Real3(a);
  const float det_h = VA::Determinant_Real3(h);
  // Dependent directions and dependent indices are both refused, since the first give no volume
  // and the second leave h without an inverse.
  if (!(std::fabs(det_a) > 0.0f) || !(std::fabs(det_h) > 0.0f) || !std::isfinite(det_a)) {
    message = "The three reflections are coplanar: they give no cell";
    return;
  }
  // The vectors equal m times their indices, so m is a times the inverse of h, with the reciprocal
  // axes as its columns.
  const Mat3 m = Product(a, VA::Invert_Matrix3_Plain(h));
  std::array<float, 6> parameters{};
  ORBX_Four_Circle::Write_UB_Info(m, std::nullopt, &parameters);
  Mat3 p{};
  // Uses tighter tolerances than the search, 3 and 0.3 against 5 and 0.4. On success message holds
  // the lattice type, not an error.
  if (!Conventional_Cell(parameters, 3.0f, 0.3f, p, message, nullptr)) {
    if (message.empty()) message = "The lattice of the three reflections could not be classified";
    return;
  }
  ORBX_Cell::Build_Cell_Metrics({parameters[0], parameters[1], parameters[2]},
                                {parameters[3], parameters[4], parameters[5]}, cell);
  trans = p;
  ok = true;
}

}  // namespace Oculane
