// The irreps of G_k along the chain of subgroups made by its generators:
// an irrep of G_{i-1} invariant under conjugation by the new generator g
// extends in p ways, one that is not is induced to dimension p d.  The
// matrices carry the phase of k, so that they are the small representations
// of the little group.
#include <cmath>
#include <complex>

#include "little_group.h"
#include "text_math/orbx_vector_algebra.h"

namespace Quendal {

namespace {

using Cx = std::complex<double>;
// Phases in the construction are kept in 24ths of a turn, and this factor turns them into radians.
// A phase of 6, for example, becomes a quarter turn, that is a factor i.
constexpr double Turn24 = 2.0 * M_PI / 24.0;

// One irrep while it is being built. An element's matrix occupies the first d * d entries of its
// array, entry (a, b) at a * d + b with the stride d and not 6, so 36 entries hold dimensions up
// to 6. Element numbers in the rest of the file start at 1, while these vectors are indexed from
// 0.
struct Work_Irrep {
  int d = 1;
  // Per element of Generated_Group: moduli and phases (1/24 turns), row by
  // row with stride d, and the character.
  std::vector<std::array<double, 36>> mod, ph;
  std::vector<double> cmod, cph;
  // The vectors are sized for the whole group from the start. A construction step fills only the
  // elements of the subgroup it has reached, and the later ones stay zero until a further step.
  explicit Work_Irrep(int dim, std::size_t n) : d(dim), mod(n), ph(n), cmod(n, 0.0), cph(n, 0.0) {
    for (auto& m : mod) m.fill(0.0);
    for (auto& m : ph) m.fill(0.0);
  }
};

// Brings a phase into [0, 24): -3 becomes 21. A value less than 1e-4 below 24 is set to 0, so that
// a rounding error just under a full turn does not look like a large phase.
double Wrap24(double p) {
  p = std::fmod(p, 24.0);
  if (p < 0.0) p += 24.0;
  if (24.0 - p < 1e-4) p = 0.0;
  return p;
}

Cx To_Cx(double m, double p) { return std::polar(m, p * Turn24); }

void From_Cx(Cx z, double& m, double& p) { Complex_To_Modulus_Phase(z.real(), z.imag(), m, p); }

// Inverts {R|t} as {R^-1 | -R^-1 t}, staying in integers throughout. The division by the
// determinant is exact because a lattice rotation has determinant 1 or -1. The translation is not
// brought back into the cell, and callers account for whole lattice steps through
// Translation_Phase.
Seitz24 Inverse(const Seitz24& g) {
  const Int_Matrix3 r = Rotation_Of(g);
  const int det = ORBX_Vector_Algebra::Determinant_Int3(r);
  Seitz24 v{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // adjugate (i, j) = cofactor (j, i)
      const int a0 = (i + 1) % 3, a1 = (i + 2) % 3, b0 = (j + 1) % 3, b1 = (j + 2) % 3;
      const int cof = r[static_cast<std::size_t>(b0)][static_cast<std::size_t>(a0)] *
                          r[static_cast<std::size_t>(b1)][static_cast<std::size_t>(a1)] -
                      r[static_cast<std::size_t>(b0)][static_cast<std::size_t>(a1)] *
                          r[static_cast<std::size_t>(b1)][static_cast<std::size_t>(a0)];
      At(v, i, j) = cof / det;
    }
  // This step needs the inverse rotation already in v. The sum starts at 0 and subtracts, which
  // gives the minus sign of -R^-1 t.
  for (int i = 0; i < 3; ++i) {
    int s = 0;
    for (int j = 0; j < 3; ++j) s -= At(v, i, j) * At(g, j, 3);
    At(v, i, 3) = s;
  }
  At(v, 3, 3) = 1;
  return v;
}

// Searches the first n elements only, that is the current subgroup, and returns a position from 1,
// or 0 if there is none. Translations are not compared, so a caller that finds a match must still
// add the phase of the translation by which the two operators differ.
int Same_Rotation_Position(const Seitz24& c, const Seitz24_List& group, int n) {
  for (int b = 1; b <= n; ++b)
    if (Same_Rotation(c, group[static_cast<std::size_t>(b - 1)])) return b;
  return 0;
}

// Gives the matrix of one element in Cartesian form with extra_phase added to each entry.
// Components below 1e-6 become exact zeros, because the elimination in Extend_Invariant_Irrep
// tells pivots from empty columns by comparing with zero.
Complex_Matrix Matrix_Of(const Work_Irrep& w, int element, double extra_phase) {
  Complex_Matrix m;
  m.d = w.d;
  const auto e = static_cast<std::size_t>(element - 1);
  for (int a = 0; a < w.d * w.d; ++a) {
    Cx z = To_Cx(w.mod[e][static_cast<std::size_t>(a)], Wrap24(w.ph[e][static_cast<std::size_t>(a)] + extra_phase));
    double re = z.real(), im = z.imag();
    if (std::fabs(re) < 1e-6) re = 0.0;
    if (std::fabs(im) < 1e-6) im = 0.0;
    m.z[static_cast<std::size_t>(a)] = {re, im};
  }
  return m;
}

}  // namespace

// Finds U with U a[r] = b[r] U for each r, by treating the d * d entries of U as unknowns of a
// homogeneous linear system. It also forms U^p and returns the position, counted from 1, and the
// phase lambda of its first non-zero entry, from which the caller fixes the free phase of U. The
// result is false when only U = 0 solves the system, or when a is empty.
bool Extend_Invariant_Irrep(const std::vector<Complex_Matrix>& a, const std::vector<Complex_Matrix>& b,
                            int p, Complex_Matrix& u, int& r_out, int& c_out, double& lambda) {
  const int d = a.empty() ? 0 : a[0].d;
  const int nr = static_cast<int>(a.size());
  const int nv = d * d;
  auto z = [](const Complex_Matrix& m, int row, int col) {
    const auto& e = m.z[static_cast<std::size_t>(row * m.d + col)];
    return Cx(e[0], e[1]);
  };
  // One row per pair r and entry (i, j), one column per unknown entry of U. For d = 2, the
  // equation r = 1, i = 0, j = 1 sits in row 1 * 4 + 0 * 2 + 1 = 5.
  std::vector<std::vector<Cx>> s(static_cast<std::size_t>(nr * nv), std::vector<Cx>(static_cast<std::size_t>(nv)));
  for (int r = 0; r < nr; ++r)
    for (int i = 0; i < d; ++i)
      for (int j = 0; j < d; ++j) {
        auto& row = s[static_cast<std::size_t>(r * nv + i * d + j)];
        for (int c = 0; c < d; ++c) {
          // The two terms are accumulated, not assigned, because they meet in one coefficient: the
          // unknown U(i, j) receives a(j, j) from the first and -b(i, i) from the second.
          row[static_cast<std::size_t>(i * d + c)] += z(a[static_cast<std::size_t>(r)], c, j);
          row[static_cast<std::size_t>(c * d + j)] -= z(b[static_cast<std::size_t>(r)], i, c);
        }
      }
  // Rounding residues must become exact zeros after each row operation. Otherwise noise would be
  // accepted as a pivot, no column would stay free, and an existing solution would be missed.
  auto clean = [](Cx& v) {
    double re = v.real(), im = v.imag();
    if (std::fabs(re) < 1e-6) re = 0.0;
    if (std::fabs(im) < 1e-6) im = 0.0;
    v = Cx(re, im);
  };
  // Weights for the choice of pivot: each row is judged relative to its largest starting
  // coefficient. A row of zeros gets 1 to avoid a division by zero.
  std::vector<double> scale(s.size(), 1.0);
  for (std::size_t i = 0; i < s.size(); ++i) {
    double big = 0.0;
    for (const Cx& v : s[i]) big = std::max(big, std::abs(v));
    scale[i] = big > 0.0 ? 1.0 / big : 1.0;
  }
  std::vector<int> pivots, frees;
  std::size_t used = 0;
  // Gauss-Jordan elimination, column by column. A column with no usable entry in the remaining
  // rows belongs to a free unknown, and used then stays where it is, so that row q always belongs
  // to column pivots[q].
  for (int col = 0; col < nv; ++col) {
    std::size_t best = used;
    double best_v = 0.0;
    for (std::size_t i = used; i < s.size(); ++i) {
      const double v = std::abs(s[i][static_cast<std::size_t>(col)]) * scale[i];
      if (v > best_v) best_v = v, best = i;
    }
    if (best_v == 0.0) {
      frees.push_back(col);
      continue;
    }
    std::swap(s[used], s[best]);
    // The weight has to travel with its row, or later pivot choices would use the weight of
    // another equation.
    std::swap(scale[used], scale[best]);
    const Cx piv = s[used][static_cast<std::size_t>(col)];
    for (Cx& v : s[used]) v /= piv, clean(v);
    // Rows above the pivot are cleared as well as those below, so the solution can be read off
    // later without back substitution.
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (i == used) continue;
      const Cx f = s[i][static_cast<std::size_t>(col)];
      if (f == Cx(0.0, 0.0)) continue;
      for (int c = 0; c < nv; ++c) {
        s[i][static_cast<std::size_t>(c)] -= f * s[used][static_cast<std::size_t>(c)];
        clean(s[i][static_cast<std::size_t>(c)]);
      }
    }
    pivots.push_back(col);
    ++used;
  }
  // Each unknown has a pivot, so U = 0 is the only solution and the two sets of matrices are not
  // equivalent.
  if (frees.empty()) return false;
  const int f = frees[0];
  std::vector<Cx> x(static_cast<std::size_t>(nv), Cx(0.0, 0.0));
  // The first free unknown is set to -1 and other free ones to 0. Row q then reads x[pivots[q]] -
  // s[q][f] = 0, so the pivot unknown is simply the entry of the free column, without a change of
  // sign.
  x[static_cast<std::size_t>(f)] = Cx(-1.0, 0.0);
  for (std::size_t q = 0; q < pivots.size(); ++q)
    x[static_cast<std::size_t>(pivots[q])] = s[q][static_cast<std::size_t>(f)];
  // For unitary irreps the intertwining matrix is a multiple of a unitary one, so scaling the
  // first row to length 1 makes the whole of U unitary. A vanishing first row leaves U unscaled.
  double norm = 0.0;
  for (int c = 0; c < d; ++c) norm += std::norm(x[static_cast<std::size_t>(c)]);
  norm = std::sqrt(norm);
  if (norm < 1e-6) norm = 1.0;
  u.d = d;
  for (int i = 0; i < nv; ++i) {
    const Cx v = x[static_cast<std::size_t>(i)] / norm;
    u.z[static_cast<std::size_t>(i)] = {v.real(), v.imag()};
  }
  // U^p
  std::vector<Cx> up(static_cast<std::size_t>(nv)), uu(static_cast<std::size_t>(nv));
  for (int i = 0; i < nv; ++i) uu[static_cast<std::size_t>(i)] = up[static_cast<std::size_t>(i)] = Cx(u.z[static_cast<std::size_t>(i)][0], u.z[static_cast<std::size_t>(i)][1]);
  // up starts as U, so p - 1 products are needed: one for p = 2, two for p = 3.
  for (int step = 1; step < p; ++step) {
    std::vector<Cx> t(static_cast<std::size_t>(nv), Cx(0.0, 0.0));
    for (int i = 0; i < d; ++i)
      for (int j = 0; j < d; ++j)
        for (int c = 0; c < d; ++c)
          t[static_cast<std::size_t>(i * d + j)] += up[static_cast<std::size_t>(i * d + c)] * uu[static_cast<std::size_t>(c * d + j)];
    up = t;
  }
  r_out = c_out = 0;
  lambda = 0.0;
  for (int i = 0; i < d && r_out == 0; ++i)
    for (int j = 0; j < d; ++j)
      if (std::norm(up[static_cast<std::size_t>(i * d + j)]) > 0.0) {
        r_out = i + 1;
        c_out = j + 1;
        double m = 0.0;
        // Only the phase of the entry is handed back. Its modulus is dropped, since the caller
        // corrects U by a phase factor alone.
        From_Cx(up[static_cast<std::size_t>(i * d + j)], m, lambda);
        break;
      }
  if (r_out == 0) r_out = c_out = 1;
  return true;
}

// Climbs the chain of subgroups. Generated_Group has to be ordered so that the elements before
// generator i form the subgroup H, followed by its cosets g H and, for index 3, g^2 H, in the same
// order as H. For each generator the irreps in cur are extended or induced into next, and the last
// set is written to the store. On failure it returns false with a message and the store is not yet
// touched.
bool Build_Little_Group_Irreps(const Real_Vector3& k, Little_Group_State& state, std::string& message) {
  const Seitz24_List& G = state.Generated_Group;
  const auto order = G.size();
  const int n_glob = state.Generator_Count;
  const auto& GP = state.Generator_Position;

  std::vector<Work_Irrep> cur;
  // The chain starts from the group of the identity alone, whose single irrep is the number 1.
  // Without generators this is also the final result.
  cur.emplace_back(1, order);
  cur[0].mod[0][0] = 1.0;
  cur[0].cmod[0] = 1.0;

  for (int i = 1; i <= n_glob; ++i) {
    const Seitz24& g = G[static_cast<std::size_t>(GP[static_cast<std::size_t>(i)] - 1)];
    // With generators at positions 2, 3 and 7 in a group of 12, the subgroup orders nH are 1, 2
    // and 6, the orders reached are 2, 6 and 12, and the indices p are 2, 3 and 2.
    const int nH = GP[static_cast<std::size_t>(i)] - 1;
    const int orderGi = i < n_glob ? GP[static_cast<std::size_t>(i + 1)] - 1 : static_cast<int>(order);
    const int p = orderGi / nH;
    // The product test catches an index that is not whole: orders 4 and 10 give p = 2 after
    // truncation, but 2 * 4 is not 10. Indices other than 2 and 3 have no conjugation table or
    // power below.
    if (p < 2 || p > 3 || p * nH != orderGi) {
      message = "The generator " + std::to_string(i) + " of G_k has index " + std::to_string(p) +
                ", which the construction of the irreps does not take";
      return false;
    }
    const Seitz24 ginv = Inverse(g);
    const Seitz24 g2 = Multiply_Seitz24(g, g);
    const Seitz24 ginv2 = Multiply_Seitz24(ginv, ginv);
    // Conjugation tables, rows s = 1..p (index 0 unused).
    std::array<std::vector<int>, 4> ci;
    std::array<std::vector<double>, 4> cp;
    for (int s = 1; s <= p; ++s) {
      ci[static_cast<std::size_t>(s)].assign(static_cast<std::size_t>(nH + 1), 0);
      cp[static_cast<std::size_t>(s)].assign(static_cast<std::size_t>(nH + 1), 0.0);
    }
    for (int j = 1; j <= nH; ++j) ci[1][static_cast<std::size_t>(j)] = j;
    for (int s = 2; s <= p; ++s)
      for (int j = 1; j <= nH; ++j) {
        const Seitz24& h = G[static_cast<std::size_t>(j - 1)];
        const Seitz24 c = s == 2 ? Multiply_Seitz24(ginv, Multiply_Seitz24(h, g))
                                 : Multiply_Seitz24(ginv2, Multiply_Seitz24(h, g2));
        const int b = Same_Rotation_Position(c, G, nH);
        // The conjugate of an element of H must lie in H again. If it does not, H is not normal
        // and neither extension nor induction applies.
        if (b == 0) {
          message = "The subgroup of G_k is not normal under its generator " + std::to_string(i);
          return false;
        }
        ci[static_cast<std::size_t>(s)][static_cast<std::size_t>(j)] = b;
        // The phase of the lattice translation between the conjugate and
        // its listed element, k.L in 24ths of a turn: a whole number only
        // where k.L is a multiple of 1/24, so it is rounded only within
        // the construction's 1e-4 (rounding it always, as the text says,
        // breaks the irreps at a k such as (0, 0.3, 0) of I a -3 d, where
        // L = (1/2,1/2,1/2) gives 3.6).
        const double phase = Translation_Phase(k, c, G[static_cast<std::size_t>(b - 1)]);
        cp[static_cast<std::size_t>(s)][static_cast<std::size_t>(j)] =
            std::fabs(phase - std::round(phase)) < 1e-4 ? std::round(phase) : phase;
      }
    // g^p is the first power of g that falls back into H. Its matrix in an irrep D of H is that of
    // the listed element q times the phase phi_p, and this product fixes the matrix of g in both
    // branches below.
    const Seitz24 gp = p == 2 ? g2 : Multiply_Seitz24(g, g2);
    const int q = Same_Rotation_Position(gp, G, nH);
    if (q == 0) {
      message = "A power of generator " + std::to_string(i) + " of G_k falls outside its subgroup";
      return false;
    }
    const double phi_p = Translation_Phase(k, gp, G[static_cast<std::size_t>(q - 1)]);

    std::vector<Work_Irrep> next;
    // Irreps conjugate to each other give one and the same induced irrep. Once one of them has
    // been used, the others are marked here and skipped, which avoids duplicates.
    std::vector<bool> to_treat(cur.size(), true);
    std::array<int, 4> conj{};
    for (std::size_t l = 0; l < cur.size(); ++l) {
      if (!to_treat[l]) continue;
      const Work_Irrep& D = cur[l];
      const int d = D.d;
      conj = {0, static_cast<int>(l), -1, -1};
      // Looks for the irreps of H equivalent to D conjugated by g^(s-1), comparing characters. The
      // search may start at l, because an earlier irrep of the same orbit would already have
      // marked l as treated.
      for (int s = 2; s <= p; ++s)
        for (std::size_t m = l; m < cur.size(); ++m) {
          if (cur[m].d != d) continue;
          bool agree = true;
          // Compares the character of the conjugated D at element b with that of cur[m]. The phase
          // counts only where the modulus is not near zero, since the phase of a vanishing
          // character is arbitrary.
          auto test_at = [&](int b) {
            const auto cb = static_cast<std::size_t>(ci[static_cast<std::size_t>(s)][static_cast<std::size_t>(b)] - 1);
            const double mod = D.cmod[cb];
            const double ph = Wrap24(D.cph[cb] + cp[static_cast<std::size_t>(s)][static_cast<std::size_t>(b)]);
            const double mm = cur[m].cmod[static_cast<std::size_t>(b - 1)];
            const double pm = cur[m].cph[static_cast<std::size_t>(b - 1)];
            if (std::fabs(mod - mm) >= 1e-4) return false;
            if (mod >= 1e-4) {
              double dp = std::fabs(ph - pm);
              // Distance around the circle: 23.99995 and 0 differ by 0.00005 and not by almost 24.
              dp = std::min(dp, 24.0 - dp);
              if (dp >= 1e-4) return false;
            }
            return true;
          };
          // A one-dimensional irrep is settled by its values at the generators, so those positions
          // suffice. In higher dimensions the character must agree on all of H.
          if (d == 1) {
            for (int r = 0; r < i && agree; ++r) agree = test_at(GP[static_cast<std::size_t>(r)]);
          } else {
            for (int b = 1; b <= nH && agree; ++b) agree = test_at(b);
          }
          if (agree) {
            to_treat[m] = false;
            conj[static_cast<std::size_t>(s)] = static_cast<int>(m);
          }
        }
      // D is equivalent to its own conjugate under g, so it extends to the larger group with the
      // same dimension. Otherwise its p conjugates are joined into one larger irrep.
      if (conj[2] == static_cast<int>(l)) {
        // Extension.
        Complex_Matrix U;
        U.d = d;
        int rr = 1, cc = 1;
        double lambda = 0.0;
        if (d == 1) {
          // Numbers commute, so any phase factor satisfies the intertwining condition and 1 will
          // do, with lambda = 0 and the entry (1, 1) as reference.
          U.z[0] = {1.0, 0.0};
        } else {
          if (d > 3) {
            message = "An invariant irrep of dimension above 3 cannot be extended";
            return false;
          }
          std::vector<Complex_Matrix> A, B;
          // The relation U D(g^-1 h g) = D(h) U is imposed only for the generators h of H. It then
          // holds for their products too, which keeps the linear system small.
          for (int r = 1; r < i; ++r) {
            const int j = GP[static_cast<std::size_t>(r)];
            A.push_back(Matrix_Of(D, ci[2][static_cast<std::size_t>(j)], cp[2][static_cast<std::size_t>(j)]));
            B.push_back(Matrix_Of(D, j, 0.0));
          }
          if (!Extend_Invariant_Irrep(A, B, p, U, rr, cc, lambda)) {
            message = "No intertwining matrix for an invariant irrep of G_k";
            return false;
          }
        }
        const auto qe = static_cast<std::size_t>(q - 1);
        const auto rc = static_cast<std::size_t>((rr - 1) * d + (cc - 1));
        for (int s = 1; s <= p; ++s) {
          // D(g) = U exp(i theta) must satisfy D(g)^p = D(g^p). Comparing phases at one non-zero
          // entry gives p theta, known up to full turns, hence p solutions. With p = 2, a phase of
          // 12 for element q, and lambda and phi_p zero, theta is 6 and 18, that is D(g) = i and
          // -i.
          const double theta = (D.ph[qe][rc] + 24.0 * (s - 1) - lambda + phi_p) / p;
          std::vector<Cx> Dg(static_cast<std::size_t>(d * d));
          for (int a = 0; a < d * d; ++a) {
            const auto& z = U.z[static_cast<std::size_t>(a)];
            Dg[static_cast<std::size_t>(a)] = Cx(z[0], z[1]) * std::polar(1.0, theta * Turn24);
          }
          if (static_cast<int>(next.size()) >= Max_Construction_Irreps) {
            message = "More than 12 irreps in one step of the construction";
            return false;
          }
          next.emplace_back(d, order);
          Work_Irrep& N = next.back();
          // On H the new irrep is D itself, whichever root was taken. The p extensions differ only
          // on the cosets.
          for (int j = 1; j <= nH; ++j) {
            const auto e = static_cast<std::size_t>(j - 1);
            N.mod[e] = D.mod[e];
            N.ph[e] = D.ph[e];
            N.cmod[e] = D.cmod[e];
            N.cph[e] = D.cph[e];
          }
          // Element kk * nH + j is g times element (kk - 1) * nH + j, so kk must rise from 1: each
          // coset is computed from the one before. With nH = 4, kk = 1 and j = 3, index 6 is built
          // from index 2.
          for (int kk = 1; kk <= p - 1; ++kk)
            for (int j = 1; j <= nH; ++j) {
              const auto e = static_cast<std::size_t>(kk * nH + j - 1);
              const auto f = static_cast<std::size_t>((kk - 1) * nH + j - 1);
              Cx tr(0.0, 0.0);
              for (int a = 0; a < d; ++a)
                for (int b = 0; b < d; ++b) {
                  Cx v(0.0, 0.0);
                  for (int c = 0; c < d; ++c)
                    v += Dg[static_cast<std::size_t>(a * d + c)] *
                         To_Cx(N.mod[f][static_cast<std::size_t>(c * d + b)], N.ph[f][static_cast<std::size_t>(c * d + b)]);
                  From_Cx(v, N.mod[e][static_cast<std::size_t>(a * d + b)], N.ph[e][static_cast<std::size_t>(a * d + b)]);
                  if (a == b) tr += v;
                }
              From_Cx(tr, N.cmod[e], N.cph[e]);
            }
        }
      } else {
        // Induction.
        const int nd = p * d;
        // Checked before the new irrep is created, because a matrix of larger dimension would not
        // fit into the fixed arrays of Work_Irrep.
        if (nd > Max_Construction_Dim || static_cast<int>(next.size()) >= Max_Construction_Irreps) {
          message = "An induced irrep of G_k beyond the construction's dimension 6 or 12 irreps";
          return false;
        }
        next.emplace_back(nd, order);
        Work_Irrep& N = next.back();
        // On H the induced matrix is block diagonal, with D conjugated by g^(s-1) as block s.
        // Entries outside the blocks keep the zeros of the constructor. For d = 1 and p = 2 the
        // second block is the single entry 1 * 2 + 1 = 3.
        for (int j = 1; j <= nH; ++j) {
          const auto e = static_cast<std::size_t>(j - 1);
          Cx tr(0.0, 0.0);
          for (int s = 1; s <= p; ++s) {
            const auto src = static_cast<std::size_t>(ci[static_cast<std::size_t>(s)][static_cast<std::size_t>(j)] - 1);
            const double add = cp[static_cast<std::size_t>(s)][static_cast<std::size_t>(j)];
            for (int a = 0; a < d; ++a)
              for (int b = 0; b < d; ++b) {
                const auto to = static_cast<std::size_t>(((s - 1) * d + a) * nd + (s - 1) * d + b);
                N.mod[e][to] = D.mod[src][static_cast<std::size_t>(a * d + b)];
                N.ph[e][to] = Wrap24(D.ph[src][static_cast<std::size_t>(a * d + b)] + add);
                if (a == b) tr += To_Cx(N.mod[e][to], N.ph[e][to]);
              }
          }
          From_Cx(tr, N.cmod[e], N.cph[e]);
        }
        const auto qe = static_cast<std::size_t>(q - 1);
        // C is D(g^p), including the phase phi_p. It enters once in each full cycle of the blocks,
        // so that the p-th power of the matrix of g represents g^p.
        std::vector<Cx> C(static_cast<std::size_t>(d * d));
        for (int a = 0; a < d * d; ++a)
          C[static_cast<std::size_t>(a)] = To_Cx(D.mod[qe][static_cast<std::size_t>(a)], D.ph[qe][static_cast<std::size_t>(a)] + phi_p);
        // Multiplying by g on the left only moves block rows, so no full matrix product is needed.
        // For d = 1 and p = 2 the matrix of g is (0, C; 1, 0), whose square is C times the unit
        // matrix.
        for (int kk = 1; kk <= p - 1; ++kk)
          for (int j = 1; j <= nH; ++j) {
            const auto e = static_cast<std::size_t>(kk * nH + j - 1);
            const auto f = static_cast<std::size_t>((kk - 1) * nH + j - 1);
            // Block row b of f moves to block row b + 1; block row p goes to
            // block row 1 multiplied on the left by C.
            for (int br = 1; br <= p; ++br) {
              const int to_br = br == p ? 1 : br + 1;
              for (int a = 0; a < d; ++a)
                for (int col = 0; col < nd; ++col) {
                  const auto to = static_cast<std::size_t>(((to_br - 1) * d + a) * nd + col);
                  if (br < p) {
                    const auto from = static_cast<std::size_t>(((br - 1) * d + a) * nd + col);
                    N.mod[e][to] = N.mod[f][from];
                    N.ph[e][to] = N.ph[f][from];
                  } else {
                    Cx v(0.0, 0.0);
                    for (int c = 0; c < d; ++c) {
                      const auto from = static_cast<std::size_t>(((p - 1) * d + c) * nd + col);
                      v += C[static_cast<std::size_t>(a * d + c)] * To_Cx(N.mod[f][from], N.ph[f][from]);
                    }
                    From_Cx(v, N.mod[e][to], N.ph[e][to]);
                  }
                }
            }
            // Off H the blocks are shifted cyclically and none stays on the diagonal, so the
            // character is exactly zero.
            N.cmod[e] = 0.0;
            N.cph[e] = 0.0;
          }
      }
    }
    cur = std::move(next);
  }

  // Export into the store.
  std::vector<int> dims;
  for (const Work_Irrep& w : cur) dims.push_back(w.d);
  Little_Group_Store& store = state.Store;
  // The arrays of the store get their sizes here, so this has to come before the writes below.
  Size_Store(store, static_cast<int>(order), dims);
  const Seitz24& e1 = G[0];
  for (std::size_t i = 0; i < order; ++i) {
    // The store keeps phases as fractions of a turn in single precision, hence the divisions by 24
    // here and below: 18 becomes 0.75.
    store.Gk_Phase_Factor[i] = static_cast<float>(Translation_Phase(k, G[i], e1) / 24.0);
    store.Gk_Rotation[i] = Rotation_Of(G[i]);
    store.Gk_Translation[i] = Translation_Of(G[i]);
    for (std::size_t j = 0; j < cur.size(); ++j) {
      const int d = cur[j].d;
      store.Character_Modulus[j][i] = static_cast<float>(cur[j].cmod[i]);
      store.Character_Phase[j][i] = static_cast<float>(cur[j].cph[i] / 24.0);
      for (int a = 0; a < d * d; ++a) {
        store.Irrep_Modulus[j][i][static_cast<std::size_t>(a)] = static_cast<float>(cur[j].mod[i][static_cast<std::size_t>(a)]);
        store.Irrep_Phase[j][i][static_cast<std::size_t>(a)] = static_cast<float>(cur[j].ph[i][static_cast<std::size_t>(a)] / 24.0);
      }
    }
  }
  return true;
}

}  // namespace Quendal
