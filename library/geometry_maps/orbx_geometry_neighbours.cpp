// The neighbour search shared by the distance listings and the
// coordination arrays, and the operator and centring lists they search.
#include <algorithm>
#include <cmath>
#include <tuple>

#include "orbx_geometry.h"
#include "orbx_geometry_internal.h"

namespace ORBX_Geometry {

using namespace Internal;

namespace {

// Bins are at least half as wide as the reach of the lower bound, so that
// the neighbours of a position lie within two bins of its own.
constexpr int Bin_Reach = 2;

int bins_for(float width) {
  if (!(width > 0.0f)) return 64;
  const float n = std::floor(static_cast<float>(Bin_Reach) / (width * 1.0001f + 1.0e-4f));
  return static_cast<int>(std::clamp(n, 1.0f, 64.0f));
}

int bin_of(float y, int n) {
  const int b = static_cast<int>(y * static_cast<float>(n));
  return std::clamp(b, 0, n - 1);
}

}  // namespace

Neighbour_Search::Neighbour_Search(const Cell_Type& cell, float dmax,
                                   std::span<const Vec3> coordinates,
                                   std::span<const ORBX_Space_Groups::Symmetry_Operator> operators,
                                   std::span<const Vec3> centrings)
    : cell_(cell), dmax_(dmax), centrings_(centrings.begin(), centrings.end()) {
  if (centrings_.empty()) centrings_.push_back({0, 0, 0});
  width_ = Fractional_Reach(cell, dmax);
  for (int l = 0; l < 3; ++l) {
    q_[l] = 1.0f / cell.recip_lengths[l];
    bins_[l] = bins_for(width_[l]);
  }
  const int nops = static_cast<int>(operators.size());
  std::vector<Image> all;
  all.reserve(coordinates.size() * static_cast<std::size_t>(std::max(nops, 1)) * centrings_.size());
  for (int k = 0; k < static_cast<int>(coordinates.size()); ++k)
    for (int j = 0; j < std::max(nops, 1); ++j) {
      const Vec3 xx = nops == 0 ? coordinates[static_cast<std::size_t>(k)]
                                : ORBX_Space_Groups::Apply_Symmetry_Op(
                                      operators[static_cast<std::size_t>(j)],
                                      coordinates[static_cast<std::size_t>(k)]);
      for (int c = 0; c < static_cast<int>(centrings_.size()); ++c) {
        const Vec3 y0 = Plus(xx, centrings_[static_cast<std::size_t>(c)]);
        Vec3 y{};
        for (int l = 0; l < 3; ++l) y[l] = y0[l] - std::floor(y0[l]);
        all.push_back({k, j, c, xx, y});
      }
    }
  const std::size_t nb = static_cast<std::size_t>(bins_[0]) * static_cast<std::size_t>(bins_[1]) *
                         static_cast<std::size_t>(bins_[2]);
  auto bin = [&](const Vec3& y) {
    return static_cast<std::size_t>(bin_of(y[0], bins_[0])) +
           static_cast<std::size_t>(bins_[0]) *
               (static_cast<std::size_t>(bin_of(y[1], bins_[1])) +
                static_cast<std::size_t>(bins_[1]) *
                    static_cast<std::size_t>(bin_of(y[2], bins_[2])));
  };
  bin_start_.assign(nb + 1, 0);
  for (const Image& im : all) ++bin_start_[bin(im.y) + 1];
  for (std::size_t b = 0; b < nb; ++b) bin_start_[b + 1] += bin_start_[b];
  images_.resize(all.size());
  std::vector<int> fill(bin_start_.begin(), bin_start_.end() - 1);
  for (const Image& im : all) images_[static_cast<std::size_t>(fill[bin(im.y)]++)] = im;
  for (int l = 0; l < 3; ++l) {
    reduced_[l].resize(images_.size());
    for (std::size_t m = 0; m < images_.size(); ++m) reduced_[l][m] = images_[m].y[l];
  }
}

void Neighbour_Search::Around(const Vec3& xo, std::vector<Neighbour>& out) const {
  out.clear();
  std::vector<Neighbour>& found = scratch_;
  found.clear();
  Vec3 yo{};
  for (int l = 0; l < 3; ++l) yo[l] = xo[l] - std::floor(xo[l]);
  // The bins within Bin_Reach of xo's along each axis (every bin when
  // there are no more).
  constexpr int span = 2 * Bin_Reach + 1;
  std::array<std::array<int, span>, 3> near{};
  std::array<int, 3> n_near{};
  for (int l = 0; l < 3; ++l) {
    const int n = bins_[l];
    if (n <= span) {
      for (int b = 0; b < n; ++b) near[l][static_cast<std::size_t>(n_near[l]++)] = b;
    } else {
      const int b0 = bin_of(yo[l], n);
      for (int d = -Bin_Reach; d <= Bin_Reach; ++d)
        near[l][static_cast<std::size_t>(n_near[l]++)] = ((b0 + d) % n + n) % n;
    }
  }
  constexpr float slack = 1.0e-3f;  // fractions: rounding of the ranges below
  const Vec3 reach = {width_[0] + slack, width_[1] + slack, width_[2] + slack};
  // Along x the bins of a row follow each other in memory: the images of a
  // row are taken as one or two runs (two where the row wraps).
  std::array<std::pair<int, int>, 2> runs{};
  int n_runs = 0;
  if (n_near[0] == bins_[0]) {
    runs[0] = {0, bins_[0] - 1};
    n_runs = 1;
  } else {
    const int first = near[0][0], last = near[0][static_cast<std::size_t>(n_near[0] - 1)];
    if (first <= last) {
      runs[0] = {first, last};
      n_runs = 1;
    } else {
      runs[0] = {first, bins_[0] - 1};
      runs[1] = {0, last};
      n_runs = 2;
    }
  }
  for (int iz = 0; iz < n_near[2]; ++iz)
    for (int iy = 0; iy < n_near[1]; ++iy)
      for (int r = 0; r < n_runs; ++r) {
        const int by = near[1][static_cast<std::size_t>(iy)],
                  bz = near[2][static_cast<std::size_t>(iz)];
        const std::size_t row = static_cast<std::size_t>(bins_[0]) *
                                (static_cast<std::size_t>(by) +
                                 static_cast<std::size_t>(bins_[1]) * static_cast<std::size_t>(bz));
        const int begin =
            bin_start_[row + static_cast<std::size_t>(runs[static_cast<std::size_t>(r)].first)];
        const int end =
            bin_start_[row + static_cast<std::size_t>(runs[static_cast<std::size_t>(r)].second) +
                       1];
        for (int m = begin; m < end; ++m) {
          // Quick rejection on the reduced positions: the circular distance
          // along an axis beyond the reach of the lower bound.
          const auto mi = static_cast<std::size_t>(m);
          const float gx = std::fabs(reduced_[0][mi] - yo[0]),
                      gy = std::fabs(reduced_[1][mi] - yo[1]),
                      gz = std::fabs(reduced_[2][mi] - yo[2]);
          if ((std::min(gx, 1.0f - gx) > reach[0]) | (std::min(gy, 1.0f - gy) > reach[1]) |
              (std::min(gz, 1.0f - gz) > reach[2]))
            continue;
          const Image& im = images_[mi];
          const Vec3& L = centrings_[static_cast<std::size_t>(im.centring)];
          // The whole-cell translations that can pass the lower bound: all
          // of them, also for images of atoms near 0 or 1 or outside the
          // cell, which a fixed range about 0 once dropped.
          Int3 lo{}, hi{};
          bool empty = false;
          for (int l = 0; l < 3; ++l) {
            std::tie(lo[l], hi[l]) = Translation_Range(xo[l], im.xx[l] + L[l], width_[l] + slack);
            if (lo[l] > hi[l]) empty = true;
          }
          if (empty) continue;
          for (int t1 = lo[0]; t1 <= hi[0]; ++t1)
            for (int t2 = lo[1]; t2 <= hi[1]; ++t2)
              for (int t3 = lo[2]; t3 <= hi[2]; ++t3) {
                const Vec3 tn = {static_cast<float>(t1) + L[0], static_cast<float>(t2) + L[1],
                                 static_cast<float>(t3) + L[2]};
                const Vec3 x1 = Plus(im.xx, tn);
                bool far = false;
                for (int l = 0; l < 3; ++l)
                  if (std::fabs(x1[l] - xo[l]) * q_[l] > dmax_) far = true;
                if (far) continue;
                const float d = Norm(Times(cell_.Cr_Orth_cel, Minus(x1, xo)));
                if (d > dmax_ || d < 0.001f) continue;
                found.push_back({im.atom, im.op, im.centring, {t1, t2, t3}, tn, x1, d});
              }
        }
      }
  std::sort(found.begin(), found.end(), [](const Neighbour& a, const Neighbour& b) {
    if (a.atom != b.atom) return a.atom < b.atom;
    if (a.op != b.op) return a.op < b.op;
    if (a.t != b.t) return a.t < b.t;
    return a.centring < b.centring;
  });
  // Repeats of xo or of a position accepted before for the same atom (the
  // accepted ones of an atom are the last ones of `out`).
  for (const Neighbour& c : found) {
    auto repeats = [&](const Vec3& p) {
      return std::fabs(p[0] - c.x1[0]) + std::fabs(p[1] - c.x1[1]) + std::fabs(p[2] - c.x1[2]) <=
             0.001f;
    };
    bool repeat = repeats(xo);
    for (std::size_t a = out.size(); a > 0 && !repeat && out[a - 1].atom == c.atom; --a)
      repeat = repeats(out[a - 1].x1);
    if (!repeat) out.push_back(c);
  }
}

Vec3 Fractional_Reach(const Cell_Type& cell, float d) {
  return {d * cell.recip_lengths[0], d * cell.recip_lengths[1], d * cell.recip_lengths[2]};
}

std::pair<int, int> Translation_Range(float xo, float x, float reach) {
  const float base = xo - x;
  // Far beyond any cell the range is empty rather than an overflow.
  if (!(std::fabs(base) + reach < 1.0e8f)) return {1, 0};
  return {static_cast<int>(std::ceil(base - reach)), static_cast<int>(std::floor(base + reach))};
}

std::vector<ORBX_Space_Groups::Symmetry_Operator> Internal::Reduced_Operators(
    const SpaceGroup_Record& group) {
  const int n = group.Centrosymmetry_Code == 2 ? 2 * group.Reduced_Count : group.Reduced_Count;
  const int m = std::min(n, static_cast<int>(group.Operators.size()));
  return {group.Operators.begin(), group.Operators.begin() + m};
}

std::vector<Vec3> Internal::Centring_Translations(const SpaceGroup_Record& group) {
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(group.Centring_Count, 1)),
                                 group.Centring_Vectors.size());
  std::vector<Vec3> c(group.Centring_Vectors.begin(),
                      group.Centring_Vectors.begin() + static_cast<std::ptrdiff_t>(n));
  if (c.empty()) c.push_back({0, 0, 0});
  return c;
}

}  // namespace ORBX_Geometry
