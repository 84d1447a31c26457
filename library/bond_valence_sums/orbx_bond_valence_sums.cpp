// Bond-valence sums, polyhedron distortions, the deviations from the
// valence-sum and equal-valence rules (Brown, The Chemical Bond in Inorganic
// Chemistry, 2002), the global instability indices and the two cost
// functions of trial structures.
#include <cmath>

#include "geometry_maps/orbx_geometry.h"
#include "orbx_bond_valence_internal.h"

namespace ORBX_Bond_Valence {

namespace {

// A charge of exactly 0 counts as positive, so a neutral atom bonds to anions and forms same-sign
// pairs with cations.
int Sign(float charge) { return charge < 0.0f ? -1 : 1; }

// The species number of an atom and whether it indexes the tables.
int Species_Of(const Bvs_Atom_List& A, int atom) {
  // The number must fit both the parameter tables and the radii. 0 marks an atom whose bonds are
  // left out of the valence sums.
  const int p = A.Atom[static_cast<std::size_t>(atom - 1)].indices[0];
  return p >= 1 && p <= Table_d0.Rows && p <= static_cast<int>(A.Radius.size()) ? p : 0;
}

float Radius_Of(const Bvs_Atom_List& A, int p) {
  return p >= 1 && p <= static_cast<int>(A.Radius.size())
             ? A.Radius[static_cast<std::size_t>(p - 1)]
             : 0.0f;
}

// The neighbours of atom i (1-based) that exist in Atom.
template <class Visit>
void For_Each_Neighbour(const Bvs_Atom_List& A, const Bvs_Neighbour_Lists& lists, int i,
                        Visit visit) {
  if (i > static_cast<int>(lists.Of_Atom.size())) return;
  for (const auto& nb : lists.Of_Atom[static_cast<std::size_t>(i - 1)])
    if (nb.Atom >= 1 && nb.Atom <= static_cast<int>(A.Atom.size())) visit(nb);
}

float Ratio(float a, float b) { return b != 0.0f ? a / b : 0.0f; }

// The shared loop of the two costs: GII(a) and GII(c) sums and the
// same-sign pairs.
template <class Same_Sign>
void Cost_Sums(Bvs_Atom_List& A, const Bvs_Neighbour_Lists& lists, float& a2, float& a4,
               Same_Sign same) {
  const float f = Radius_Factor(A);
  const int natoms = std::min(A.Natoms, static_cast<int>(A.Atom.size()));
  a2 = a4 = 0.0f;
  for (int i = 1; i <= natoms; ++i) {
    auto& atom = A.Atom[static_cast<std::size_t>(i - 1)];
    const int p = Species_Of(A, i);
    float v = 0.0f, n_eff = 0.0f;
    For_Each_Neighbour(A, lists, i, [&](const Bvs_Neighbour& nb) {
      const auto& t = A.Atom[static_cast<std::size_t>(nb.Atom - 1)];
      const int pt = Species_Of(A, nb.Atom);
      const float rr = Radius_Of(A, p) + Radius_Of(A, pt);
      // Same-sign pairs go to the callback at whatever distance the list holds, since the radius
      // limit applies to bonds alone. An opposite-sign pair beyond the limit adds nothing.
      if (Sign(atom.charge) == Sign(t.charge)) {
        same(atom, t, rr, nb.Distance);
      } else if (nb.Distance <= rr * f && p > 0 && pt > 0) {
        v +=
            t.vars[0] * std::exp((Table_d0(p - 1, pt - 1) - nb.Distance) / Table_B0(p - 1, pt - 1));
        n_eff += t.vars[0];
      }
    });
    // The effective coordination number is stored back in the atom, which is why the cost
    // functions take a modifiable list.
    atom.vars[2] = n_eff;
    // An atom with no bonds has v = 0 and enters the costs with its full |charge|, unlike in
    // Compute_Sums, where such an atom adds nothing to the indices.
    const float r1 = v - std::fabs(atom.charge);
    const float weight = static_cast<float>(atom.mult) * atom.vars[0];
    a2 += std::fabs(r1) * weight;
    a4 += r1 * r1 * weight;
  }
}

}  // namespace

// Turns the percentage tolerance into the factor on the sum of two radii up to which a pair counts
// as bonded: 35 gives 1.35. A tolerance close to 0 or below falls back to 20 percent, so 0 gives
// 1.2.
float Radius_Factor(const Bvs_Atom_List& A) {
  const float tau = A.Tolerance / 100.0f;
  return 1.0f + (tau > 0.001f ? tau : 0.2f);
}

namespace Internal {

// Builds one Atom_Result per atom and the four indices without changing A. Atoms without bonds
// keep a default result, so that results and atoms stay in step.
Bvs_Results Compute_Sums(const Bvs_Atom_List& A, const Bvs_Neighbour_Lists& lists) {
  Bvs_Results out;
  const float f = Radius_Factor(A);
  const int natoms = std::min(A.Natoms, static_cast<int>(A.Atom.size()));
  float a1 = 0, a2 = 0, a3 = 0, a4 = 0;
  for (int i = 1; i <= natoms; ++i) {
    const auto& atom = A.Atom[static_cast<std::size_t>(i - 1)];
    const int p = Species_Of(A, i);
    Atom_Result r;
    float sum_d = 0, sum_d2 = 0, sum_sd2 = 0, sum_v2 = 0, sum_sv2 = 0;
    int last = 0;
    For_Each_Neighbour(A, lists, i, [&](const Bvs_Neighbour& nb) {
      const auto& t = A.Atom[static_cast<std::size_t>(nb.Atom - 1)];
      const int pt = Species_Of(A, nb.Atom);
      if (p == 0 || pt == 0 || Sign(atom.charge) == Sign(t.charge)) return;
      if (nb.Distance > (Radius_Of(A, p) + Radius_Of(A, pt)) * f) return;
      const float b0 = Table_B0(p - 1, pt - 1);
      const float s = std::exp((Table_d0(p - 1, pt - 1) - nb.Distance) / b0);
      const float w = t.vars[0];
      // The error of the distance carries over as sigma_v = v * sigma / B0: v = 1, sigma = 0.01
      // and B0 = 0.37 give 0.027.
      const Bond_Result b = {nb.Atom, nb.Distance, nb.Sigma, w * s, w * s * nb.Sigma / b0};
      ++r.n;
      r.n_eff += w;
      sum_d += b.d;
      sum_d2 += b.d * b.d;
      sum_sd2 += b.sigma_d * b.sigma_d;
      r.valence_sum += b.v;
      sum_v2 += b.v * b.v;
      sum_sv2 += b.sigma_v * b.sigma_v;
      last = pt;
      r.bonds.push_back(b);
    });
    if (r.n > 0) {
      const float n = static_cast<float>(r.n);
      const float q = std::fabs(atom.charge);
      r.mean_d = sum_d / n;
      // Mean square over squared mean, minus 1, in units of 1e-4. Distances 1.9 and 2.1 give 4.01
      // / 4.00 - 1 = 0.0025, hence 25.
      r.distortion = ((sum_d2 / n) / (r.mean_d * r.mean_d) - 1.0f) * 1.0e4f;
      r.sigma_mean_d = static_cast<int>(1.0e4f * std::sqrt(sum_sd2) / n + 0.5f);
      r.sigma_sum = static_cast<int>(1.0e3f * std::sqrt(sum_sv2) + 0.5f);
      r.r1 = r.valence_sum - q;
      r.percent = 100.0f * std::fabs(Ratio(r.r1, atom.charge));
      const float mean_s = r.valence_sum / n;
      // Spread of the bond valences about their mean: 0.5 and 1.0 give sqrt(0.625 - 0.5625) =
      // 0.25. fabs keeps a tiny negative rounding result out of the root.
      r.r2 = std::sqrt(std::fabs(sum_v2 / n - mean_s * mean_s));
      // Weights of zero leave no effective coordination: no single bond
      // valence and no predicted distance then.
      r.single_s = Ratio(q, r.n_eff);
      // Solves s = exp((d0 - d) / B0) for d. The parameters are those of the last bonded
      // neighbour, and last is at least 1 here because r.n > 0.
      r.predicted_d = r.single_s > 0.0f ? Table_d0(p - 1, last - 1) -
                                              Table_B0(p - 1, last - 1) * std::log(r.single_s)
                                        : 0.0f;
      const float weight = static_cast<float>(atom.mult) * atom.vars[0];
      // a1 counts the atoms equally, while a2 to a4 weight each by multiplicity and occupancy. The
      // divisors differ accordingly: natoms for a1, Total_Atoms for the others.
      a1 += r.r1 * r.r1;
      a2 += std::fabs(r.r1) * weight;
      a3 += r.percent * weight;
      a4 += r.r1 * r.r1 * weight;
    }
    out.atoms.push_back(std::move(r));
  }
  // An empty list or cell has no index: 0 rather than a division by zero.
  out.gii = natoms > 0 ? 100.0f * std::sqrt(a1 / static_cast<float>(natoms)) : 0.0f;
  out.gii_a = 100.0f * Ratio(a2, A.Total_Atoms);
  out.gii_b = Ratio(a3, A.Total_Atoms);
  out.gii_c = 100.0f * std::sqrt(Ratio(a4, A.Total_Atoms));
  return out;
}

}  // namespace Internal

void Calc_BVS(const Bvs_Atom_List& A, const Bvs_Neighbour_Lists& neighbours, int Listing_Unit,
              const Calc_BVS_Options& options) {
  Reset_Error_Bvs();
  Internal::Write_Sums_Header(Listing_Unit, options.N_Pairs.has_value());
  // The pair lines must be in the tables before Compute_Sums reads them.
  if (options.N_Pairs && options.Pair_Lines)
    Set_Bond_Valence_Pairs(A, *options.N_Pairs, *options.Pair_Lines);
  const Internal::Bvs_Results results = Internal::Compute_Sums(A, neighbours);
  Internal::Write_Sums_Listing(A, results, Listing_Unit);
  std::string file = "summary.bvs";
  if (options.File_Code) {
    file = std::string(ORBX_Kit::Trim_Right(*options.File_Code)) + "_sum.bvs";
  }
  // An error already recorded is remembered so that a failed summary file does not overwrite its
  // message.
  const bool pairs_failed = Err_Bvs;
  if (!Internal::Write_Sums_Summary(A, results, file, options.File_Code) && !pairs_failed)
    Internal::Set_Error("Summary file " + file + " cannot be written");
}

// Copies the shared coordination lists into the form the sums take. A count larger than the stored
// neighbours is cut short, and a distance without a stored sigma gets 0.
Bvs_Neighbour_Lists Neighbours_From_Coordination() {
  const auto& c = ORBX_Geometry::Coordination_Info;
  Bvs_Neighbour_Lists lists;
  lists.Of_Atom.resize(c.Neighbour_Count.size());
  for (std::size_t i = 0; i < c.Neighbour_Count.size(); ++i) {
    const int n = c.Neighbour_Count[i];
    for (int e = 0; e < n; ++e) {
      const std::size_t k = static_cast<std::size_t>(e);
      if (i >= c.Neighbour_Atom.size() || k >= c.Neighbour_Atom[i].size()) break;
      const float sigma = i < c.Neighbour_Sigma.size() && k < c.Neighbour_Sigma[i].size()
                              ? c.Neighbour_Sigma[i][k]
                              : 0.0f;
      lists.Of_Atom[i].push_back({c.Neighbour_Atom[i][k], c.Neighbour_Distance[i][k], sigma});
    }
  }
  return lists;
}

void Calc_BVS(const Bvs_Atom_List& A, int Listing_Unit, const Calc_BVS_Options& options) {
  Calc_BVS(A, Neighbours_From_Coordination(), Listing_Unit, options);
}

void Bvs_Global_Cost(Bvs_Atom_List& A, float& GII, float* Repulsion, bool Rms) {
  Bvs_Global_Cost(A, Neighbours_From_Coordination(), GII, Repulsion, Rms);
}

void Bvs_Coulomb_Cost(Bvs_Atom_List& A, float& GII, float& Energy) {
  Bvs_Coulomb_Cost(A, Neighbours_From_Coordination(), GII, Energy);
}

void Bvs_Global_Cost(Bvs_Atom_List& A, const Bvs_Neighbour_Lists& neighbours, float& GII,
                     float* Repulsion, bool Rms) {
  float r = 0.0f, a2 = 0.0f, a4 = 0.0f;
  Cost_Sums(A, neighbours, a2, a4,
            [&](const ORBX_Atoms::Atom_Record&, const ORBX_Atoms::Atom_Record&, float rr, float d) {
              // Falls off steeply with distance: at d = 0.8 * rr a pair adds 1, at d = rr about
              // 0.018.
              r += std::pow(0.8f * rr / d, 18.0f);
            });
  if (Repulsion) *Repulsion = r;
  GII = Rms ? 100.0f * std::sqrt(Ratio(a4, A.Total_Atoms)) : 100.0f * Ratio(a2, A.Total_Atoms);
}

void Bvs_Coulomb_Cost(Bvs_Atom_List& A, const Bvs_Neighbour_Lists& neighbours, float& GII,
                      float& Energy) {
  // Energy is zeroed first because the callback adds to it directly. Only same-sign pairs arrive
  // there, so the charge product is not negative and attraction does not enter.
  Energy = 0.0f;
  float a2 = 0.0f, a4 = 0.0f;
  Cost_Sums(A, neighbours, a2, a4,
            [&](const ORBX_Atoms::Atom_Record& atom, const ORBX_Atoms::Atom_Record& t, float rr,
                float d) { Energy += atom.charge * t.charge / d + std::pow(rr / d, 18.0f); });
  GII = 100.0f * Ratio(a2, A.Total_Atoms);
}

}  // namespace ORBX_Bond_Valence
