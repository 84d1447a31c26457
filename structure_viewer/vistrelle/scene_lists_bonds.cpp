// The bond search between two groups of atoms.
#include "scene_lists.h"
#include "text_math/kit_matrix.h"

namespace Scene_Lists {

namespace {
// Positions this close (fractional, plain numbers) are one site; bonds this
// short (angstrom) are none.
constexpr float Same_Site_Distance = 0.01f;
constexpr float Shortest_Bond = 0.01f;

}  // namespace

std::vector<Bond_Pair> Find_Bonds_In_Range(const std::vector<Atom_Entry>& group_a,
                                           const std::vector<Atom_Entry>& group_b, float d_min,
                                           float d_max, bool species_mode,
                                           std::optional<Colour> colour, const Mat3& cr_orth) {
  std::vector<Bond_Pair> pairs;
  if (group_a.empty() || group_b.empty()) return pairs;
  const bool same_group = species_mode ? group_a[0].Species == group_b[0].Species
                                       : group_a[0].Label == group_b[0].Label;
  for (std::size_t i = 0; i < group_a.size(); ++i) {
    const Atom_Entry& a = group_a[i];
    const std::size_t nj = same_group ? i + 1 : group_b.size();
    for (std::size_t j = 0; j < nj; ++j) {
      const Atom_Entry& b = group_b[j];
      Bond_Pair pair;
      pair.Colour1 = colour ? *colour : a.Colour_;
      pair.Colour2 = colour ? *colour : b.Colour_;
      const Vec3 gap{a.Position[0] - b.Position[0], a.Position[1] - b.Position[1],
                     a.Position[2] - b.Position[2]};
      const bool same_site = Vector_Norm(gap) <= Same_Site_Distance;
      for (int p = 0; p < a.Equivalent_Count(); ++p) {
        const Vec3& pa = a.Equivalents[p];
        for (int t1 = -1; t1 <= 1; ++t1)
          for (int t2 = -1; t2 <= 1; ++t2)
            for (int t3 = -1; t3 <= 1; ++t3) {
              const int nq = same_site ? std::min(p + 1, b.Equivalent_Count())
                                       : b.Equivalent_Count();
              for (int q = 0; q < nq; ++q) {
                const Vec3& pb = b.Equivalents[q];
                const Vec3 end{pb[0] + t1, pb[1] + t2, pb[2] + t3};
                const float d =
                    Vector_Norm(ORBX_Kit::Product(cr_orth, ORBX_Kit::Difference(pa, end)));
                if (d >= d_min && d <= d_max && d > Shortest_Bond)
                  pair.Segments.push_back({pa[0], pa[1], pa[2], end[0], end[1], end[2]});
              }
            }
      }
      if (pair.Segments.empty()) pair.Segments.push_back({});
      pairs.push_back(std::move(pair));
    }
  }
  return pairs;
}

}  // namespace Scene_Lists
