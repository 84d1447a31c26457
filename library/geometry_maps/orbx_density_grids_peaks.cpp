// The peak search of density maps with merging of symmetry-equivalent
// positions, the addition of one peak, and map statistics.
#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry_maps/orbx_geometry.h"
#include "orbx_density_grids.h"
#include "orbx_density_grids_internal.h"

namespace ORBX_Density_Grids {

using namespace Internal;

namespace {

float reduce(float c) { return (c + 10.0f) - std::floor(c + 10.0f); }

Vec3 reduced_image(const ORBX_Space_Groups::Symmetry_Operator& op, const Vec3& p) {
  const Vec3 q = ORBX_Space_Groups::Apply_Symmetry_Op(op, p);
  return {reduce(q[0]), reduce(q[1]), reduce(q[2])};
}

// The first image of p by the operators, in order, inside the asymmetric
// unit (its upper limits with a tolerance of 1e-5); the image by the last
// operator when none is.
Vec3 asymmetric_image(const Vec3& p, const SpaceGroup_Record& group) {
  const auto& lo = group.Asym_Unit[0];
  const auto& hi = group.Asym_Unit[1];
  Vec3 q = {reduce(p[0]), reduce(p[1]), reduce(p[2])};
  for (const auto& op : group.Operators) {
    q = reduced_image(op, p);
    if (lo[0] <= q[0] && q[0] <= hi[0] + 1.0e-5f && lo[1] <= q[1] && q[1] <= hi[1] + 1.0e-5f &&
        lo[2] <= q[2] && q[2] <= hi[2] + 1.0e-5f)
      return q;
  }
  return q;
}

// Whether q lies within 0.25 A of an image of a stored peak.  The distance
// is taken to the nearest lattice translate of the image (each difference
// brought into [-1/2, 1/2]): peaks at x = 0.99 and x = 0.01 are one peak.
bool duplicate(const Vec3& q, const SpaceGroup_Record& group, const Cell_Type& cell, int npeaks,
               const std::vector<Map_Peak>& pks) {
  for (int p = 0; p < npeaks; ++p) {
    const Map_Peak& pk = pks[static_cast<std::size_t>(p)];
    const Vec3 stored = {pk[0], pk[1], pk[2]};
    for (const auto& op : group.Operators) {
      const Vec3 r = reduced_image(op, stored);
      Vec3 near = r;
      for (int a = 0; a < 3; ++a) near[a] = q[a] + (r[a] - q[a] - std::round(r[a] - q[a]));
      if (ORBX_Geometry::Distance_In_Cell(q, near, cell) <= 0.25f) return true;
    }
  }
  return false;
}

// Appends (q, height) unless it repeats a stored peak; false when it did.
bool add_if_unique(const Vec3& q, float height, const SpaceGroup_Record& group,
                   const Cell_Type& cell, int& npeaks, std::vector<Map_Peak>& pks) {
  if (npeaks > 0 && duplicate(q, group, cell, npeaks, pks)) return false;
  pks[static_cast<std::size_t>(npeaks)] = {q[0], q[1], q[2], height};
  ++npeaks;
  return true;
}

// First and last grid index scanned along an axis for the asymmetric-unit
// limits lo..hi (indices below 1 are read one period up).
void index_range(float lo, float hi, int n, int& first, int& last) {
  const auto nint = [](float x) { return static_cast<int>(std::lround(x)); };
  const float nf = static_cast<float>(n);
  first = lo >= 0.0f ? nint(lo * nf) + 1 : nint(lo * nf);
  last = std::min(nint(hi * nf) + 1, n);
}

}  // namespace

void Add_Unique_Peak(const Map_Peak& peak, const SpaceGroup_Record& group, const Cell_Type& cell,
                     int& npeaks, std::vector<Map_Peak>& Pks) {
  if (npeaks < 0 || npeaks >= static_cast<int>(Pks.size())) return;  // a full list takes no more
  const Vec3 q = asymmetric_image({peak[0], peak[1], peak[2]}, group);
  add_if_unique(q, peak[3], group, cell, npeaks, Pks);
}

void Search_Density_Peaks(const Map_Values& Rho, const SpaceGroup_Record& group,
                          const Cell_Type& cell, int& npeaks, std::vector<Map_Peak>& Pks,
                          bool absolute) {
  Reset_Error_MapCal();
  const int wanted = std::max(npeaks, 0);
  Pks.assign(static_cast<std::size_t>(wanted), Map_Peak{});
  npeaks = 0;
  const int nx = Rho.nx, ny = Rho.ny, nz = Rho.nz;
  if (wanted == 0 || Rho.values.empty()) return;

  const auto [mn, mx] = std::minmax_element(Rho.values.begin(), Rho.values.end());
  const float top = std::max(*mx, std::fabs(*mn));
  // An all-zero map has no maximum (and no scale): no peaks.
  if (!(top > 0.0f)) return;
  const float s = 1000.0f / top;
  Count_Map M(nx, ny, nz);
  for (std::size_t p = 0; p < Rho.values.size(); ++p) {
    const int v = static_cast<int>(std::lround(Rho.values[p] * s));
    M.values[p] = absolute ? std::abs(v) : v;
  }

  Int3 first{}, last{};
  const Int3 n = {nx, ny, nz};
  for (int a = 0; a < 3; ++a)
    index_range(group.Asym_Unit[0][a], group.Asym_Unit[1][a], n[a], first[a], last[a]);
  auto wrap_low = [](int i, int nn) { return i < 1 ? i + nn : i; };

  // The local maxima in scan order (z outermost, x innermost): strictly
  // above the 9 neighbours scanned before them, at least equal to the 9
  // after (faces and edges, not corners), so a flat top counts once.
  struct Candidate {
    int i, j, k, v;
  };
  static constexpr std::array<Int3, 9> before = {{{-1, 0, 0},
                                                  {0, -1, 0},
                                                  {-1, -1, 0},
                                                  {1, -1, 0},
                                                  {0, 0, -1},
                                                  {-1, 0, -1},
                                                  {1, 0, -1},
                                                  {0, -1, -1},
                                                  {0, 1, -1}}};
  std::vector<Candidate> maxima;
  for (int kk = first[2]; kk <= last[2]; ++kk)
    for (int jj = first[1]; jj <= last[1]; ++jj)
      for (int ii = first[0]; ii <= last[0]; ++ii) {
        const int i = Wrap(wrap_low(ii, nx), nx), j = Wrap(wrap_low(jj, ny), ny),
                  k = Wrap(wrap_low(kk, nz), nz);
        const int v = M(i, j, k);
        if (v <= 0) continue;  // never above the last threshold, 0
        bool top_here = true;
        for (const Int3& o : before) {
          if (M(Wrap(i + o[0], nx), Wrap(j + o[1], ny), Wrap(k + o[2], nz)) >= v ||
              M(Wrap(i - o[0], nx), Wrap(j - o[1], ny), Wrap(k - o[2], nz)) > v) {
            top_here = false;
            break;
          }
        }
        if (top_here) maxima.push_back({i, j, k, v});
      }

  // The passes with thresholds 1000, 990, ..., 0 meet a maximum of value v
  // first in the pass of threshold 10 ceil(v/10) - 10 and again in every
  // later one, where the uniqueness test turns it away (it or its
  // equivalent is stored by then, or was already).  So the maxima are taken
  // band by band, highest first, in scan order within a band.
  auto band = [](int v) { return (v + 9) / 10; };
  std::stable_sort(maxima.begin(), maxima.end(),
                   [&](const Candidate& a, const Candidate& b) { return band(a.v) > band(b.v); });
  for (const Candidate& c : maxima) {
    const Vec3 x = Refine_Peak_Position(M, c.i, c.j, c.k);
    const Vec3 q = asymmetric_image(x, group);
    add_if_unique(q, Rho(c.i, c.j, c.k), group, cell, npeaks, Pks);
    if (npeaks >= wanted) break;
  }
}

void Map_Statistics(const Map_Values& Rho, float& maximum, float& minimum, float& mean,
                    float& deviation) {
  Reset_Error_MapCal();
  if (Rho.nx <= 0 || Rho.ny <= 0 || Rho.nz <= 0 || Rho.values.empty()) {
    Set_Error("Some dimension on Rho is zero");
    return;
  }
  const auto [mn, mx] = std::minmax_element(Rho.values.begin(), Rho.values.end());
  // Sums in single precision, x outermost and z innermost.
  float s1 = 0.0f, s2 = 0.0f;
  for (int i = 1; i <= Rho.nx; ++i)
    for (int j = 1; j <= Rho.ny; ++j)
      for (int k = 1; k <= Rho.nz; ++k) {
        const float v = Rho(i, j, k);
        s1 += v;
        s2 += v * v;
      }
  const float count = static_cast<float>(Rho.values.size());
  maximum = *mx;
  minimum = *mn;
  mean = s1 / count;
  const float var = s2 / count - mean * mean;
  deviation = var > 1.0e-4f ? std::sqrt(var) : 0.0f;
}

}  // namespace ORBX_Density_Grids
