// ORBX_Fitting: the Levenberg-Marquardt kernels: QR factorisation with
// column pivoting, the least-squares solution of the damped system, the
// Levenberg-Marquardt parameter and the forward-difference Jacobian.
#include <algorithm>
#include <cmath>
#include <vector>

#include "orbx_fitting_internal.h"

namespace ORBX_Fitting {

using namespace Internal;

// ===========================================================================
// Levenberg-Marquardt kernels
// ===========================================================================

void Qr_Factor(int m, int n, Jacobian_Matrix& a, bool pivot, std::span<int> ipvt,
               std::span<float> rdiag, std::span<float> acnorm) {
  // Unsuitable sizes return with all arguments untouched, so a caller has to check its dimensions
  // beforehand.
  if (m <= 0 || n <= 0 || a.Rows < m || a.Cols < n || rdiag.size() < Sz(n) ||
      acnorm.size() < Sz(n) || (pivot && ipvt.size() < Sz(n)))
    return;
  std::vector<float> wa(Sz(n));
  for (int j = 0; j < n; ++j) {
    // Three copies of each column norm are kept: acnorm stays in the original order for the
    // caller, rdiag is reduced as rows are eliminated, and wa remembers the last norm that was
    // computed exactly.
    acnorm[Sz(j)] = Scaled_Norm(m, std::span<const float>(a.Column(j), Sz(m)));
    rdiag[Sz(j)] = acnorm[Sz(j)];
    wa[Sz(j)] = rdiag[Sz(j)];
    if (pivot) ipvt[Sz(j)] = j + 1;
  }
  const int minmn = std::min(m, n);
  for (int j = 0; j < minmn; ++j) {
    if (pivot) {
      // The remaining column with the largest norm comes next, and the leftmost one wins a tie.
      // Small or dependent columns thus end up last, where the solvers look for a zero diagonal.
      int kmax = j;
      for (int k = j; k < n; ++k)
        if (rdiag[Sz(k)] > rdiag[Sz(kmax)]) kmax = k;
      if (kmax != j) {
        std::swap_ranges(a.Column(j), a.Column(j) + m, a.Column(kmax));
        // Only slot kmax needs the old values, as slot j is about to receive the diagonal of R.
        rdiag[Sz(kmax)] = rdiag[Sz(j)];
        wa[Sz(kmax)] = wa[Sz(j)];
        std::swap(ipvt[Sz(j)], ipvt[Sz(kmax)]);
      }
    }
    float* aj = a.Column(j);
    float ajnorm = Scaled_Norm(m - j, std::span<const float>(aj + j, Sz(m - j)));
    if (ajnorm != 0.0f) {
      // The norm takes the sign of the leading element, so adding 1 below can't cancel. The column
      // (3, 4) gives 5, then (0.6, 0.8), then (1.6, 0.8), and the diagonal of R becomes -5.
      if (aj[j] < 0.0f) ajnorm = -ajnorm;
      for (int i = j; i < m; ++i) aj[i] /= ajnorm;
      aj[j] += 1.0f;
      for (int k = j + 1; k < n; ++k) {
        float* ak = a.Column(k);
        const float t = Column_Dot(aj + j, ak + j, m - j) / aj[j];
        for (int i = j; i < m; ++i) ak[i] -= t * aj[i];
        if (pivot && rdiag[Sz(k)] != 0.0f) {
          const float q = ak[j] / rdiag[Sz(k)];
          // The norm is updated by removing the row just finished: a norm of 5 whose element in
          // row j is 3 becomes 5 sqrt(1 - 0.36) = 4.
          rdiag[Sz(k)] *= std::sqrt(std::max(0.0f, 1.0f - q * q));
          const float r = rdiag[Sz(k)] / wa[Sz(k)];
          // Repeated updates lose digits by cancellation. Once the norm has become tiny against
          // its last exact value, it is computed afresh from the rows that are left.
          if (0.05f * (r * r) <= Epsmch) {
            rdiag[Sz(k)] =
                Scaled_Norm(m - j - 1, std::span<const float>(ak + j + 1, Sz(m - j - 1)));
            wa[Sz(k)] = rdiag[Sz(k)];
          }
        }
      }
    }
    // For a zero column no reflection is made and the zero stays on the diagonal of a. LM_Minimise
    // tests that element before it divides by it.
    rdiag[Sz(j)] = -ajnorm;
  }
}

// Solves R P^T x = qtb together with D x = 0 in the least-squares sense. The upper triangle of r
// survives, while the strict lower triangle returns the transposed factor S of the damped system
// and sdiag its diagonal. Lm_Parameter uses both.
void Qr_Solve(int n, Jacobian_Matrix& r, std::span<const int> ipvt, std::span<const float> diag,
              std::span<const float> qtb, std::span<float> x, std::span<float> sdiag) {
  if (!Kernel_Input_Ok(n, r, ipvt, {diag.size(), qtb.size(), x.size(), sdiag.size()})) return;
  std::vector<float> wa(Sz(n));
  // Copy R to the lower triangle and keep its diagonal in x.
  for (int j = 0; j < n; ++j) {
    for (int i = j; i < n; ++i) r(i, j) = r(j, i);
    x[Sz(j)] = r(j, j);
    wa[Sz(j)] = qtb[Sz(j)];
  }
  // Eliminate the diagonal matrix D by Givens rotations.
  for (int j = 0; j < n; ++j) {
    const int l = ipvt[Sz(j)] - 1;
    if (diag[Sz(l)] != 0.0f) {
      for (int k = j; k < n; ++k) sdiag[Sz(k)] = 0.0f;
      sdiag[Sz(j)] = diag[Sz(l)];
      // The rows added by D have zero right-hand sides, so the extra element starts at 0 and picks
      // up a part of qtb with each rotation.
      float qtbpj = 0.0f;
      for (int k = j; k < n; ++k) {
        if (sdiag[Sz(k)] == 0.0f) continue;
        float cs, sn;
        // Dividing the smaller by the larger element keeps the quotient within 1. For r = 3 and
        // sdiag = 4, cotan is 0.75, sn 0.8 and cs 0.6, and the new diagonal is 1.8 + 3.2 = 5.
        if (std::fabs(r(k, k)) < std::fabs(sdiag[Sz(k)])) {
          const float cotan = r(k, k) / sdiag[Sz(k)];
          sn = 0.5f / std::sqrt(0.25f + 0.25f * cotan * cotan);
          cs = sn * cotan;
        } else {
          const float tn = sdiag[Sz(k)] / r(k, k);
          cs = 0.5f / std::sqrt(0.25f + 0.25f * tn * tn);
          sn = cs * tn;
        }
        r(k, k) = cs * r(k, k) + sn * sdiag[Sz(k)];
        const float t = cs * wa[Sz(k)] + sn * qtbpj;
        qtbpj = -sn * wa[Sz(k)] + cs * qtbpj;
        wa[Sz(k)] = t;
        for (int i = k + 1; i < n; ++i) {
          const float u = cs * r(i, k) + sn * sdiag[Sz(i)];
          sdiag[Sz(i)] = -sn * r(i, k) + cs * sdiag[Sz(i)];
          r(i, k) = u;
        }
      }
    }
    // The diagonal of S moves to sdiag and that of R goes back into place, so that the next call
    // with another damping starts from the same R.
    sdiag[Sz(j)] = r(j, j);
    r(j, j) = x[Sz(j)];
  }
  // Solve the triangular system; a singular one gets a least-squares answer.
  int nsing = n;
  for (int j = 0; j < n; ++j) {
    // From the first zero diagonal on, the solution elements are set to 0, which also keeps those
    // zeros out of the divisions below.
    if (sdiag[Sz(j)] == 0.0f && nsing == n) nsing = j;
    if (nsing < n) wa[Sz(j)] = 0.0f;
  }
  for (int j = nsing - 1; j >= 0; --j) {
    float s = 0.0f;
    // S is stored transposed below the diagonal, so r(i, j) with i > j is its element in row j and
    // column i.
    for (int i = j + 1; i < nsing; ++i) s += r(i, j) * wa[Sz(i)];
    wa[Sz(j)] = (wa[Sz(j)] - s) / sdiag[Sz(j)];
  }
  for (int j = 0; j < n; ++j) x[Sz(ipvt[Sz(j)] - 1)] = wa[Sz(j)];
}

// Looks for the damping par at which the scaled step length |D x| is within 10 percent of delta.
// The incoming par, left from the previous call, is the first guess and is forced into the bracket
// parl..paru.
void Lm_Parameter(int n, Jacobian_Matrix& r, std::span<const int> ipvt, std::span<const float> diag,
                  std::span<const float> qtb, float delta, float& par, std::span<float> x,
                  std::span<float> sdiag) {
  if (!Kernel_Input_Ok(n, r, ipvt, {diag.size(), qtb.size(), x.size(), sdiag.size()})) return;
  std::vector<float> wa1(Sz(n)), wa2(Sz(n));
  auto norm = [n](const std::vector<float>& v) { return Scaled_Norm(n, v); };
  // wa1 = the pivoted, scaled direction D^2 x / |D x| (wa2 holding D x).
  auto scaled_direction = [&](float dxnorm) {
    for (int j = 0; j < n; ++j) {
      const int l = ipvt[Sz(j)] - 1;
      wa1[Sz(j)] = diag[Sz(l)] * (wa2[Sz(l)] / dxnorm);
    }
  };
  // Gauss-Newton direction (least squares when R is singular).
  int nsing = n;
  for (int j = 0; j < n; ++j) {
    wa1[Sz(j)] = qtb[Sz(j)];
    if (r(j, j) == 0.0f && nsing == n) nsing = j;
    if (nsing < n) wa1[Sz(j)] = 0.0f;
  }
  for (int j = nsing - 1; j >= 0; --j) {
    wa1[Sz(j)] /= r(j, j);
    const float t = wa1[Sz(j)];
    for (int i = 0; i < j; ++i) wa1[Sz(i)] -= r(i, j) * t;
  }
  for (int j = 0; j < n; ++j) x[Sz(ipvt[Sz(j)] - 1)] = wa1[Sz(j)];

  int iter = 0;
  for (int j = 0; j < n; ++j) wa2[Sz(j)] = diag[Sz(j)] * x[Sz(j)];
  float dxnorm = norm(wa2);
  float fp = dxnorm - delta;
  // A Gauss-Newton step that is short enough is taken undamped. With delta 2 a length of 2.1
  // passes, while 2.5 starts the search.
  if (fp > 0.1f * delta) {
    // Lower bound parl of the zero of the secular function.
    float parl = 0.0f;
    // The Newton bound divides by the diagonal of R, so it needs full rank. Otherwise the lower
    // bound stays 0.
    if (nsing == n) {
      scaled_direction(dxnorm);
      for (int j = 0; j < n; ++j) {
        float s = 0.0f;
        for (int i = 0; i < j; ++i) s += r(i, j) * wa1[Sz(i)];
        wa1[Sz(j)] = (wa1[Sz(j)] - s) / r(j, j);
      }
      const float t = norm(wa1);
      parl = ((fp / delta) / t) / t;
    }
    // Upper bound paru.
    for (int j = 0; j < n; ++j) {
      float s = 0.0f;
      for (int i = 0; i <= j; ++i) s += r(i, j) * qtb[Sz(i)];
      wa1[Sz(j)] = s / diag[Sz(ipvt[Sz(j)] - 1)];
    }
    const float gnorm = norm(wa1);
    float paru = gnorm / delta;
    if (paru == 0.0f) paru = Dwarf / std::min(delta, 0.1f);
    par = std::max(par, parl);
    par = std::min(par, paru);
    if (par == 0.0f) par = gnorm / dxnorm;
    for (;;) {
      ++iter;
      // A par of 0 would repeat the undamped system, so a small positive value replaces it.
      if (par == 0.0f) par = std::max(Dwarf, 0.001f * paru);
      const float sp = std::sqrt(par);
      for (int j = 0; j < n; ++j) wa1[Sz(j)] = sp * diag[Sz(j)];
      Qr_Solve(n, r, ipvt, wa1, qtb, x, sdiag);
      for (int j = 0; j < n; ++j) wa2[Sz(j)] = diag[Sz(j)] * x[Sz(j)];
      dxnorm = norm(wa2);
      const float temp = fp;
      fp = dxnorm - delta;
      // The search ends when the length fits, after ten rounds, or when there is no positive lower
      // bound and the step is already too short and getting shorter.
      if (std::fabs(fp) <= 0.1f * delta || (parl == 0.0f && fp <= temp && temp < 0.0f) ||
          iter == 10)
        break;
      // Newton correction.
      scaled_direction(dxnorm);
      for (int j = 0; j < n; ++j) {
        // This forward substitution works on the factor S that the Qr_Solve call above left in
        // sdiag and below the diagonal of r, so no other use of r may come between them.
        wa1[Sz(j)] /= sdiag[Sz(j)];
        const float t = wa1[Sz(j)];
        for (int i = j + 1; i < n; ++i) wa1[Sz(i)] -= r(i, j) * t;
      }
      const float t = norm(wa1);
      const float parc = ((fp / delta) / t) / t;
      // A step that is too long means too little damping, so par becomes the new lower bound. One
      // that is too short lowers the upper bound.
      if (fp > 0.0f) parl = std::max(parl, par);
      if (fp < 0.0f) paru = std::min(paru, par);
      par = std::max(parl, par + parc);
    }
  }
  // An iteration count of 0 means that the undamped step was accepted, and the guess left in par
  // must not reach the caller.
  if (iter == 0) par = 0.0f;
}

void Forward_Difference_Jacobian(const Residual_Routine& fcn, int m, int n, std::span<float> x,
                                 std::span<const float> fvec, Jacobian_Matrix& fjac, int& iflag,
                                 float epsfcn) {
  Difference_Param_Count = n;
  Difference_Residual_Count = m;
  if (m < 0 || n < 0 || x.size() < Sz(n) || fvec.size() < Sz(m)) return;
  if (fjac.Rows != m || fjac.Cols != n) fjac = Jacobian_Matrix(m, n);
  std::vector<float> wa(Sz(std::max(m, 0)));
  // epsfcn is the relative error of the residuals, and its square root balances rounding against
  // truncation error. Values below Epsmch are raised to it.
  const float eps = std::sqrt(std::max(epsfcn, Epsmch));
  for (int j = 0; j < n; ++j) {
    const float t = x[Sz(j)];
    // The step is relative to the parameter. If eps is 0.001, a value of 50 is moved by 0.05, and
    // a value of 0 by eps itself.
    float h = eps * std::fabs(t);
    if (h == 0.0f) h = eps;
    x[Sz(j)] = t + h;
    fcn(m, n, std::span<const float>(x.data(), Sz(n)), std::span<float>(wa), iflag);
    if (iflag < 0) return;
    // The parameter is put back before the next one is shifted, so each column reflects one change
    // only.
    x[Sz(j)] = t;
    float* col = fjac.Column(j);
    for (int i = 0; i < m; ++i) col[i] = (wa[Sz(i)] - fvec[Sz(i)]) / h;
  }
}

}  // namespace ORBX_Fitting
