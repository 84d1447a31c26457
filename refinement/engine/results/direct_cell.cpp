// The direct cell and its standard deviations from the refined reciprocal
// metric A..F and the inverse normal matrix, by the analytic gradients of
// the direct metric G = (G*)^-1: dG = -G dG* G.
#include <cmath>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_slot.h"
#include "engine/profiles/profiles.h"
#include "engine/results/agreement.h"

namespace Agreement {

namespace {

using M3 = std::array<std::array<double, 3>, 3>;

// Inverts by cofactors over the determinant. The cyclic indices (j+1, j+2 and i+1, i+2, mod 3)
// give both the transposition and the cofactor signs: r[0][1] comes out as (a[2][1]*a[0][2] -
// a[2][2]*a[0][1]) / det, with no separate sign factor.
M3 Inverse(const M3& a, double& det) {
  det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
        a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
        a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  M3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
      r[i][j] = (a[i1][j1] * a[i2][j2] - a[i1][j2] * a[i2][j1]) / det;
    }
  return r;
}

// dG*/dM_k for M = (A, B, C, D, E, F).
M3 Unit_Change(int k) {
  M3 e{};
  switch (k) {
    case 0:
      e[0][0] = 1;
      break;
    case 1:
      e[1][1] = 1;
      break;
    case 2:
      e[2][2] = 1;
      break;
    case 3:
      // D, E and F multiply the mixed products once, while the symmetric matrix holds each of them
      // in two places, so a unit change of D moves [1][2] and [2][1] by 0.5 each. This must match
      // the halves used to build Gs.
      e[1][2] = e[2][1] = 0.5;
      break;
    case 4:
      e[0][2] = e[2][0] = 0.5;
      break;
    default:
      e[0][1] = e[1][0] = 0.5;
      break;
  }
  return e;
}

// Variance of a quantity with gradient g over the six coefficients, g C g; the off-diagonal terms
// of c bring in the covariances.
double Quadratic(const std::array<double, 6>& g, const std::array<std::array<double, 6>, 6>& c) {
  double s = 0;
  for (int k = 0; k < 6; ++k)
    for (int l = 0; l < 6; ++l) s += g[k] * c[k][l] * g[l];
  return s;
}

}  // namespace

// Works in double and narrows to float at the end. On return the diagonal of `sigmas` holds the
// deviations of a, b, c, alpha, beta, gamma, while its off-diagonal terms are still covariances of
// A..F.
void Direct_Cell_And_Sigmas(Data_Model::Engine_Records& R, int pattern, Matrix6& sigmas,
                            Cell6& cell, int phase) {
  const Data_Model::Phase_Pattern_Record& pp = Data_Model::Phase_Pattern(R, phase, pattern);
  const Data_Model::Dynamic_Arrays& A = Data_Model::Arrays();
  const auto& v = pp.Phase_Values;
  std::array<std::array<double, 6>, 6> C{};
  for (int k = 0; k < 6; ++k)
    for (int l = 0; l < 6; ++l) {
      const int nk = pp.Phase_Numbers[Data_Model::Phase_Slot::Cell(k + 1)],
                nl = pp.Phase_Numbers[Data_Model::Phase_Slot::Cell(l + 1)];
      // The multipliers turn parameter covariances into coefficient covariances. Coefficients tied
      // to one parameter come out fully correlated: A and B with number n and multipliers 1 both
      // read RJAC(n, n), also for their cross term. Number 0 means not refined and contributes
      // nothing.
      C[k][l] = nk != 0 && nl != 0
                    ? static_cast<double>(pp.Phase_Codes[Data_Model::Phase_Slot::Cell(k + 1)]) *
                          pp.Phase_Codes[Data_Model::Phase_Slot::Cell(l + 1)] * A.RJAC(nk, nl)
                    : 0.0;
    }
  const M3 Gs = {
      {{v[Data_Model::Phase_Slot::Metric(1)], 0.5 * v[Data_Model::Phase_Slot::Metric(6)],
        0.5 * v[Data_Model::Phase_Slot::Metric(5)]},
       {0.5 * v[Data_Model::Phase_Slot::Metric(6)], v[Data_Model::Phase_Slot::Metric(2)],
        0.5 * v[Data_Model::Phase_Slot::Metric(4)]},
       {0.5 * v[Data_Model::Phase_Slot::Metric(5)], 0.5 * v[Data_Model::Phase_Slot::Metric(4)],
        v[Data_Model::Phase_Slot::Metric(3)]}}};
  double det;
  const M3 G = Inverse(Gs, det);
  std::array<M3, 6> dG;
  for (int k = 0; k < 6; ++k) {
    const M3 e = Unit_Change(k);
    M3 t{}, r{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int m = 0; m < 3; ++m) t[i][j] += e[i][m] * G[m][j];
    // The subtraction supplies the minus sign of -G dG* G.
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int m = 0; m < 3; ++m) r[i][j] -= G[i][m] * t[m][j];
    dG[static_cast<std::size_t>(k)] = r;
  }
  // Must precede the final loop, which overwrites the diagonal with the cell deviations.
  for (int k = 0; k < 6; ++k)
    for (int l = 0; l < 6; ++l)
      sigmas[static_cast<std::size_t>(k)][static_cast<std::size_t>(l)] =
          static_cast<float>(C[k][l]);
  std::array<double, 3> len{}, sig_len{};
  for (int i = 0; i < 3; ++i) {
    const double a2 = std::abs(G[i][i]);
    len[i] = std::sqrt(a2);
    std::array<double, 6> grad{};
    for (int k = 0; k < 6; ++k) grad[k] = (G[i][i] < 0 ? -1.0 : 1.0) * dG[k][i][i];
    // G[i][i] is the squared length, so sigma(a) = sigma(a^2) / (2a): a^2 = 25 with deviation 0.01
    // gives a = 5 with 0.001. The max keeps a slightly negative rounded variance out of the root.
    sig_len[i] = len[i] > 0 ? std::sqrt(std::max(0.0, Quadratic(grad, C))) / (2.0 * len[i]) : 0.0;
  }
  std::array<double, 3> ang{}, sig_ang{};
  // Angle i lies between axes j and k; its off-diagonal coefficient is D
  // (alpha), E (beta) or F (gamma).
  constexpr int Off_Diagonal[3] = {3, 4, 5};
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3, k = (i + 2) % 3;
    const double num = G[j][k], den = G[j][j] * G[k][k];
    const double c2 = den != 0 ? num * num / den : 0.0;
    // Within about 1e-5 of zero cosine the angle is set to exactly 90 with no deviation; this also
    // keeps c2 = 0 out of the divisions below.
    if (std::abs(c2) <= 1e-10) {
      ang[i] = 90.0;
      sig_ang[i] = 0.0;
      continue;
    }
    // The squared cosine loses the sign, so this gives the acute angle and num restores the obtuse
    // one: num = -0.5 with den = 1 gives c2 = 0.25, atan(1.732) = 60, hence 120.
    double a = std::atan(std::sqrt(std::abs(1.0 - c2) / c2)) * 180.0 / 3.1415927;
    if (num < 0) a = 180.0 - a;
    ang[i] = a;
    std::array<double, 6> grad{};
    // Quotient rule on c2 = num^2 / den for coefficient q.
    for (int q = 0; q < 6; ++q)
      grad[q] = (2.0 * num * dG[q][j][k] * den -
                 num * num * (dG[q][j][j] * G[k][k] + G[j][j] * dG[q][k][k])) /
                (den * den);
    // The derivative of cos^2 is -2 sin cos, so the deviation of c2 is divided by 2 |sin cos| and
    // turned into degrees.
    sig_ang[i] = std::sqrt(std::max(0.0, Quadratic(grad, C))) /
                 (2.0 * std::sqrt(std::abs(c2 * (1.0 - c2)))) * 180.0 / 3.1415927;
    // An angle whose own coefficient has practically no variance is reported without deviation,
    // whatever the other coefficients would contribute.
    if (C[Off_Diagonal[i]][Off_Diagonal[i]] <= 1e-30) sig_ang[i] = 0.0;
  }
  // When a and b agree, a takes the deviation of b, so the pair is listed with one value.
  if (std::abs(len[0] - len[1]) < 1e-9) sig_len[0] = sig_len[1];
  for (int i = 0; i < 3; ++i) {
    cell[static_cast<std::size_t>(i)] = static_cast<float>(len[i]);
    cell[static_cast<std::size_t>(i + 3)] = static_cast<float>(ang[i]);
    sigmas[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)] =
        static_cast<float>(sig_len[i]);
    sigmas[static_cast<std::size_t>(i + 3)][static_cast<std::size_t>(i + 3)] =
        static_cast<float>(sig_ang[i]);
  }
}

}  // namespace Agreement
