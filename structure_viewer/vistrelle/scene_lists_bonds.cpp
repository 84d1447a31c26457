// The bond search between two groups of atoms.
//
// The sites of group B at the 27 translations -1, 0, 1 are put into a grid
// of cubes of the longest bond's edge, so that each site of group A meets
// only the images in the 27 cubes around it: the bonds found are those of
// the plain search over every pair and translation, in the same order, at a
// cost that grows with the number of atoms instead of its square.
#include <algorithm>
#include <cmath>
#include <limits>

#include "scene_lists.h"
#include "text_math/kit_matrix.h"

namespace Scene_Lists {

namespace {

// Positions this close (fractional, plain numbers) are one site; bonds this
// short (angstrom) are none.
constexpr float Same_Site_Distance = 0.01f;
constexpr float Shortest_Bond = 0.01f;
// The grid never has more cubes than this; longer edges keep it there.
constexpr long Most_Cubes = 1L << 21;

// One image of a site of group B: its atom, site, translation (0..26, the
// first -1 outermost) and position.
struct Image {
  int atom, site, shift;
  Vec3 end;   // fractional
  Vec3 cart;  // angstrom
};

// A bond found, with the place the plain search would find it at.
struct Found {
  int site, shift, other_site;
  std::array<float, 6> segment;
  bool operator<(const Found& f) const {
    return std::tie(site, shift, other_site) < std::tie(f.site, f.shift, f.other_site);
  }
};

class Image_Grid {
 public:
  Image_Grid(std::vector<Image> images, float edge) : images_(std::move(images)) {
    if (images_.empty()) return;
    lo_ = hi_ = images_.front().cart;
    for (const Image& m : images_)
      for (int k = 0; k < 3; ++k) {
        lo_[k] = std::min(lo_[k], m.cart[k]);
        hi_[k] = std::max(hi_[k], m.cart[k]);
      }
    edge_ = std::max(edge, 1e-3f);
    bool finite = true;
    for (int k = 0; k < 3; ++k) finite = finite && std::isfinite(hi_[k] - lo_[k]);
    if (!finite) {
      // Images spread past the reals' range: one cube holds them all.
      edge_ = std::numeric_limits<float>::infinity();
    } else {
      for (;;) {
        double cubes = 1;
        for (int k = 0; k < 3; ++k) {
          const double cells = std::min<double>(Most_Cubes, (double(hi_[k]) - lo_[k]) / edge_);
          n_[k] = static_cast<int>(cells) + 1;
          cubes *= n_[k];
        }
        if (cubes <= Most_Cubes) break;
        edge_ *= 2;
      }
    }
    first_.assign(static_cast<std::size_t>(n_[0]) * n_[1] * n_[2], -1);
    next_.assign(images_.size(), -1);
    for (int m = static_cast<int>(images_.size()) - 1; m >= 0; --m) {
      // An image's own cube, its index kept inside the grid where rounding
      // puts a point of the far face one cube beyond.
      std::array<int, 3> i = Index(images_[m].cart);
      for (int k = 0; k < 3; ++k) i[k] = std::clamp(i[k], 0, n_[k] - 1);
      const std::size_t c = Cube(i);
      next_[m] = first_[c];
      first_[c] = m;
    }
  }

  // Calls visit(image) for every image in the cubes next to a point.
  template <class Visit>
  void Near(const Vec3& p, Visit visit) const {
    if (images_.empty()) return;
    const std::array<int, 3> c = Index(p);
    for (int a = c[0] - 1; a <= c[0] + 1; ++a) {
      if (a < 0 || a >= n_[0]) continue;
      for (int b = c[1] - 1; b <= c[1] + 1; ++b) {
        if (b < 0 || b >= n_[1]) continue;
        for (int d = c[2] - 1; d <= c[2] + 1; ++d) {
          if (d < 0 || d >= n_[2]) continue;
          for (int m = first_[Cube({a, b, d})]; m >= 0; m = next_[m]) visit(images_[m]);
        }
      }
    }
  }

 private:
  std::array<int, 3> Index(const Vec3& p) const {
    std::array<int, 3> c{};
    for (int k = 0; k < 3; ++k) {
      const float f = std::floor((p[k] - lo_[k]) / edge_);
      c[k] = !std::isfinite(f) ? 0 : f < -2 ? -2 : f > n_[k] + 1 ? n_[k] + 1 : static_cast<int>(f);
    }
    return c;
  }
  std::size_t Cube(const std::array<int, 3>& c) const {
    return (static_cast<std::size_t>(c[0]) * n_[1] + c[1]) * n_[2] + c[2];
  }
  std::vector<Image> images_;
  Vec3 lo_{}, hi_{};
  float edge_ = 1;
  std::array<int, 3> n_{1, 1, 1};
  std::vector<int> first_, next_;
};

}  // namespace

std::vector<Bond_Pair> Find_Bonds_In_Range(const std::vector<Atom_Entry>& group_a,
                                           const std::vector<Atom_Entry>& group_b, float d_min,
                                           float d_max, bool species_mode,
                                           std::optional<Colour> colour, const Mat3& cr_orth) {
  std::vector<Bond_Pair> pairs;
  if (group_a.empty() || group_b.empty()) return pairs;
  const bool same_group = species_mode ? group_a[0].Species == group_b[0].Species
                                       : group_a[0].Label == group_b[0].Label;
  // A range that holds no bond leaves every pair with its empty record.
  const bool searched = d_max >= d_min && d_max > Shortest_Bond;
  std::vector<Image> images;
  for (std::size_t j = 0; searched && j < group_b.size(); ++j)
    for (int q = 0; q < group_b[j].Equivalent_Count(); ++q) {
      const Vec3& pb = group_b[j].Equivalents[q];
      int shift = 0;
      for (int t1 = -1; t1 <= 1; ++t1)
        for (int t2 = -1; t2 <= 1; ++t2)
          for (int t3 = -1; t3 <= 1; ++t3, ++shift) {
            const Vec3 end{pb[0] + t1, pb[1] + t2, pb[2] + t3};
            images.push_back({static_cast<int>(j), q, shift, end, ORBX_Kit::Product(cr_orth, end)});
          }
    }
  const Image_Grid grid(std::move(images), d_max);

  const std::size_t n_pairs =
      same_group ? group_a.size() * (group_a.size() + 1) / 2 : group_a.size() * group_b.size();
  pairs.reserve(n_pairs);
  std::vector<std::vector<Found>> found(group_b.size());  // by atom of group B
  for (std::size_t i = 0; i < group_a.size(); ++i) {
    const Atom_Entry& a = group_a[i];
    const std::size_t n_b = same_group ? i + 1 : group_b.size();
    for (std::size_t j = 0; j < n_b; ++j) found[j].clear();
    for (int p = 0; searched && p < a.Equivalent_Count(); ++p) {
      const Vec3& pa = a.Equivalents[p];
      const Vec3 ca = ORBX_Kit::Product(cr_orth, pa);
      grid.Near(ca, [&](const Image& m) {
        // Each unordered pair of one group once, with each atom itself.
        if (same_group && m.atom > static_cast<int>(i)) return;
        const Atom_Entry& b = group_b[m.atom];
        // Atoms on one site: one of the two mirror pairs of sites.
        if (m.site > p && Vector_Norm(ORBX_Kit::Difference(a.Position, b.Position)) <=
                              Same_Site_Distance)
          return;
        const float d = Vector_Norm(ORBX_Kit::Product(cr_orth, ORBX_Kit::Difference(pa, m.end)));
        if (d >= d_min && d <= d_max && d > Shortest_Bond)
          found[static_cast<std::size_t>(m.atom)].push_back(
              {p, m.shift, m.site, {pa[0], pa[1], pa[2], m.end[0], m.end[1], m.end[2]}});
      });
    }
    for (std::size_t j = 0; j < n_b; ++j) {
      std::vector<Found>& bonds = found[j];
      std::sort(bonds.begin(), bonds.end());
      Bond_Pair pair;
      pair.Colour1 = colour ? *colour : a.Colour_;
      pair.Colour2 = colour ? *colour : group_b[j].Colour_;
      // A pair without a bond holds one segment of zeros.
      if (bonds.empty()) pair.Segments.push_back({});
      for (const Found& f : bonds) pair.Segments.push_back(f.segment);
      pairs.push_back(std::move(pair));
    }
  }
  return pairs;
}

}  // namespace Scene_Lists
