// ORBX_Fitting: the Levenberg-Marquardt cores (trust-region iterations on
// an analytic or a forward-difference Jacobian) and the drivers that fit a
// Fit_State or an array of parameters with them.  The diagnostic listing
// and the outcome texts are written by orbx_fitting_listings.cpp.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "orbx_fitting_internal.h"
#include "text_math/format_io.h"

namespace ORBX_Fitting {

using namespace Internal;

// ===========================================================================
// Levenberg-Marquardt cores
// ===========================================================================

namespace {

// The minimisation shared by the analytic and the finite-difference cores.
// residual(x, f, iflag) evaluates f at x (iflag 1); jacobian(iflag) fills
// fjac at the current x (counting its own evaluations); progress(iflag)
// makes the progress call with the current x, fvec (and fjac).
template <class Residual, class Jacobian, class Progress>
void LM_Minimise(int m, int n, std::span<float> x, std::span<float> fvec, Jacobian_Matrix& fjac,
                 float ftol, float xtol, float gtol, int maxfev, int mode, float factor, int nprint,
                 int& info, int& nfev, std::span<int> ipvt, Residual&& residual,
                 Jacobian&& jacobian, Progress&& progress) {
  // info stays 0 when the input is improper. Callers read 0 as "no fit was made", so nothing may
  // set it before the argument test has passed.
  info = 0;
  nfev = 0;
  int iflag = 0;
  // Common exit. A negative iflag, which is how a callback asks to stop, becomes the returned
  // info, and the caller gets one closing progress call with iflag 0 when nprint is positive. That
  // closing call also follows improper input, so a progress routine has to cope with a fit that
  // never started.
  auto finish = [&] {
    if (iflag < 0) info = iflag;
    iflag = 0;
    if (nprint > 0) progress(iflag);
  };
  // Arrays shorter than the problem are improper input too.
  if (n <= 0 || m < n || ftol < 0.0f || xtol < 0.0f || gtol < 0.0f || maxfev <= 0 ||
      factor <= 0.0f || x.size() < Sz(n) || fvec.size() < Sz(m) || ipvt.size() < Sz(n)) {
    finish();
    return;
  }
  // A matrix that already has the right shape is kept, so its storage is reused. Any other shape
  // is replaced before the callbacks write to it.
  if (fjac.Rows != m || fjac.Cols != n) fjac = Jacobian_Matrix(m, n);
  std::vector<float> diag(Sz(n), 1.0f), qtf(Sz(n)), wa1(Sz(n)), wa2(Sz(n)), wa3(Sz(n)), wa4(Sz(m));
  auto nnorm = [n](const std::vector<float>& v) { return Scaled_Norm(n, v); };

  iflag = 1;
  residual(std::span<const float>(x.data(), Sz(n)), fvec, iflag);
  nfev = 1;
  if (iflag < 0) {
    finish();
    return;
  }
  float fnorm = Scaled_Norm(m, fvec);
  float par = 0.0f, delta = 0.0f, xnorm = 0.0f;
  int iter = 1;

  for (;;) {  // outer iteration
    // iflag 2 marks the call as a Jacobian evaluation. An analytic routine uses it to tell this
    // call from the residual calls, which carry 1.
    iflag = 2;
    jacobian(iflag);
    if (iflag < 0) {
      finish();
      return;
    }
    if (nprint > 0) {
      iflag = 0;
      // With nprint 5 the progress call comes at iterations 1, 6, 11 and so on. It stands before
      // Qr_Factor because the factorisation overwrites fjac, and here the routine can still see
      // the plain Jacobian.
      if ((iter - 1) % nprint == 0) progress(iflag);
      if (iflag < 0) {
        finish();
        return;
      }
    }
    // On return wa1 holds the diagonal of R, wa2 the column norms of J in the original order, and
    // ipvt the 1-based pivots. The upper triangle of fjac holds the rest of R, while its lower
    // part with the diagonal holds the Householder vectors.
    Qr_Factor(m, n, fjac, true, ipvt, wa1, wa2);
    if (iter == 1) {
      if (mode == 1)
        for (int j = 0; j < n; ++j) diag[Sz(j)] = wa2[Sz(j)] == 0.0f ? 1.0f : wa2[Sz(j)];
      for (int j = 0; j < n; ++j) wa3[Sz(j)] = diag[Sz(j)] * x[Sz(j)];
      xnorm = nnorm(wa3);
      // The first trust radius is factor times the scaled length of x: factor 100 and |Dx| = 2
      // give 200. A start at the origin would give a radius of 0 and no step at all, so factor
      // itself is used there.
      delta = factor * xnorm;
      if (delta == 0.0f) delta = factor;
    }
    // qtf = Q^T fvec, and R's diagonal back in place.
    std::copy(fvec.begin(), fvec.begin() + m, wa4.begin());
    // Each Householder reflection is applied to the copy of fvec while its vector is still
    // complete. Only then may the diagonal element, which is part of that vector, be replaced by
    // R's. With the two steps swapped, qtf would be wrong.
    for (int j = 0; j < n; ++j) {
      const float* cj = fjac.Column(j);
      if (cj[j] != 0.0f) {
        const float t = -Column_Dot(cj + j, wa4.data() + j, m - j) / cj[j];
        for (int i = j; i < m; ++i) wa4[Sz(i)] += cj[i] * t;
      }
      fjac(j, j) = wa1[Sz(j)];
      qtf[Sz(j)] = wa4[Sz(j)];
    }
    // Scaled gradient norm.
    float gnorm = 0.0f;
    // gnorm is the largest cosine between fvec and a column of J. When fnorm is 0 it stays 0, and
    // as gtol can't be negative the fit ends just below with info 4. The divisions by fnorm in the
    // inner loop rely on this exit.
    if (fnorm != 0.0f) {
      for (int j = 0; j < n; ++j) {
        // Column j of R belongs to parameter l. wa2 is in the original order, so it has to be
        // indexed with l and not with j.
        const int l = ipvt[Sz(j)] - 1;
        if (wa2[Sz(l)] == 0.0f) continue;
        float s = 0.0f;
        for (int i = 0; i <= j; ++i) s += fjac(i, j) * (qtf[Sz(i)] / fnorm);
        gnorm = std::max(gnorm, std::fabs(s / wa2[Sz(l)]));
      }
    }
    if (gnorm <= gtol) {
      info = 4;
      finish();
      return;
    }
    if (mode == 1)
      for (int j = 0; j < n; ++j) diag[Sz(j)] = std::max(diag[Sz(j)], wa2[Sz(j)]);

    float ratio = 0.0f;
    // The inner loop repeats with the same Jacobian until a step is accepted or an exit test
    // fires. A rejected step changes only delta and par, so a retry costs one residual evaluation
    // and no new derivatives.
    do {  // inner iteration
      // wa1 returns the solution of the damped system J p = fvec, so the step is its negative. wa2
      // comes back as work space and is overwritten with the trial point. x itself is left alone
      // until the step is accepted.
      Lm_Parameter(n, fjac, ipvt, diag, qtf, delta, par, wa1, wa2);
      for (int j = 0; j < n; ++j) {
        wa1[Sz(j)] = -wa1[Sz(j)];
        wa2[Sz(j)] = x[Sz(j)] + wa1[Sz(j)];
        wa3[Sz(j)] = diag[Sz(j)] * wa1[Sz(j)];
      }
      const float pnorm = nnorm(wa3);
      // The initial radius was only a guess, so during the first iteration it is cut to the length
      // of the step just computed.
      if (iter == 1) delta = std::min(delta, pnorm);
      iflag = 1;
      residual(std::span<const float>(wa2), std::span<float>(wa4), iflag);
      ++nfev;
      if (iflag < 0) {
        finish();
        return;
      }
      const float fnorm1 = Scaled_Norm(m, wa4);
      // actred is the relative drop of the sum of squares: a norm going from 10 to 8 gives 1 -
      // 0.64 = 0.36. When the trial norm is ten times the old one or more, -1 stands for the
      // failure and the large ratio is never squared.
      float actred = -1.0f;
      if (0.1f * fnorm1 < fnorm) {
        const float q = fnorm1 / fnorm;
        actred = 1.0f - q * q;
      }
      // wa3 becomes R P^T p, the change the linear model predicts. Only the upper triangle of fjac
      // is read, because Qr_Solve uses the lower one as work space.
      for (int j = 0; j < n; ++j) {
        wa3[Sz(j)] = 0.0f;
        const float t = wa1[Sz(ipvt[Sz(j)] - 1)];
        for (int i = 0; i <= j; ++i) wa3[Sz(i)] += fjac(i, j) * t;
      }
      const float temp1 = nnorm(wa3) / fnorm;
      const float temp2 = std::sqrt(par) * pnorm / fnorm;
      const float prered = temp1 * temp1 + temp2 * temp2 / 0.5f;
      const float dirder = -(temp1 * temp1 + temp2 * temp2);
      // ratio compares the actual with the predicted reduction: near 1 the linear model fits well,
      // while a small or negative value means the step went beyond where it holds. It steers both
      // the radius and the acceptance.
      ratio = prered != 0.0f ? actred / prered : 0.0f;
      if (ratio <= 0.25f) {
        // The shrink factor is 0.5 if the norm fell, otherwise it comes from a parabola through
        // the known values, and it is not allowed below 0.1. With actred -1 and dirder -0.1 the
        // formula gives 0.05 / 0.6 = 0.083, so 0.1 is used. par grows by the inverse factor to
        // match the smaller radius.
        float temp = actred >= 0.0f ? 0.5f : 0.5f * dirder / (dirder + 0.5f * actred);
        if (0.1f * fnorm1 >= fnorm || temp < 0.1f) temp = 0.1f;
        delta = temp * std::min(delta, pnorm / 0.1f);
        par = par / temp;
      } else if (par == 0.0f || ratio >= 0.75f) {
        // A good step, or one taken without damping, sets the radius to twice its own length and
        // halves par. For ratios between 0.25 and 0.75 with par above 0, both stay as they are.
        delta = pnorm / 0.5f;
        par = 0.5f * par;
      }
      if (ratio >= 1.0e-4f) {  // successful step
        for (int j = 0; j < n; ++j) {
          // The trial point becomes x before wa2 is reused for D x, which gives the new xnorm.
          // fvec and fnorm change together with x, so after a rejected step all three still
          // describe the last accepted point.
          x[Sz(j)] = wa2[Sz(j)];
          wa2[Sz(j)] = diag[Sz(j)] * x[Sz(j)];
        }
        std::copy(wa4.begin(), wa4.end(), fvec.begin());
        xnorm = nnorm(wa2);
        fnorm = fnorm1;
        ++iter;
      }
      // This test needs the actual and the predicted reduction both within ftol, and a ratio of at
      // most 2, so that a small drop the model did not foresee is not taken for convergence.
      // Together with the radius test below it gives info 3.
      const bool f_conv = std::fabs(actred) <= ftol && prered <= ftol && 0.5f * ratio <= 1.0f;
      if (f_conv) info = 1;
      if (delta <= xtol * xnorm) info = 2;
      if (f_conv && info == 2) info = 3;
      if (info != 0) {
        finish();
        return;
      }
      // The later tests overwrite the earlier ones, so 8 wins over 7, 6 and 5. Codes 6 to 8 mean
      // that the remaining changes are at the level of Epsmch and that tighter tolerances could
      // gain nothing. They are reached only if no convergence test has fired.
      if (nfev >= maxfev) info = 5;
      if (std::fabs(actred) <= Epsmch && prered <= Epsmch && 0.5f * ratio <= 1.0f) info = 6;
      if (delta <= Epsmch * xnorm) info = 7;
      if (gnorm <= Epsmch) info = 8;
      if (info != 0) {
        finish();
        return;
      }
    } while (ratio < 1.0e-4f);
  }
}

}  // namespace

// One user routine serves three purposes, told apart by iflag: 1 for residuals, 2 for the Jacobian
// and 0 for progress. njev counts only the calls with 2.
void Lm_Der_Core(const Residual_Jacobian_Routine& fcn, int m, int n, std::span<float> x,
                 std::span<float> fvec, Jacobian_Matrix& fjac, float ftol, float xtol, float gtol,
                 int maxfev, int mode, float factor, int nprint, int& info, int& nfev, int& njev,
                 std::span<int> ipvt) {
  njev = 0;
  // A negative n is clamped to 0 here, because as an unsigned length it would turn into a huge
  // span before LM_Minimise could reject it.
  const std::span<const float> xc(x.data(), Sz(std::max(n, 0)));
  LM_Minimise(
      m, n, x, fvec, fjac, ftol, xtol, gtol, maxfev, mode, factor, nprint, info, nfev, ipvt,
      [&](std::span<const float> at, std::span<float> f, int& iflag) {
        // fjac is passed here too, but at this point it holds the factor R, which is read again
        // right after the call. The routine must therefore leave it untouched when iflag is 1.
        fcn(m, n, at, f, fjac, iflag);
      },
      [&](int& iflag) {
        fcn(m, n, xc, fvec, fjac, iflag);
        ++njev;
      },
      [&](int& iflag) { fcn(m, n, xc, fvec, fjac, iflag); });
}

// The Jacobian comes from forward differences, so fcn supplies residuals only and gets no matrix.
// During the differencing it is called with iflag 2, at the trial points with 1 and for progress
// with 0.
void Lm_Numeric_Core(const Residual_Routine& fcn, int m, int n, std::span<float> x,
                     std::span<float> fvec, float ftol, float xtol, float gtol, int maxfev,
                     float epsfcn, int mode, float factor, int nprint, int& info, int& nfev,
                     Jacobian_Matrix& fjac, std::span<int> ipvt) {
  const std::span<const float> xc(x.data(), Sz(std::max(n, 0)));
  LM_Minimise(
      m, n, x, fvec, fjac, ftol, xtol, gtol, maxfev, mode, factor, nprint, info, nfev, ipvt,
      [&](std::span<const float> at, std::span<float> f, int& iflag) { fcn(m, n, at, f, iflag); },
      [&](int& iflag) {
        Forward_Difference_Jacobian(fcn, m, n, x, fvec, fjac, iflag, epsfcn);
        // Each difference Jacobian is charged n evaluations, so maxfev limits the total work. With
        // n = 4, an iteration whose first step is accepted costs 5.
        nfev += n;
      },
      [&](int& iflag) { fcn(m, n, xc, fvec, iflag); });
}

void Lm_Der_Simple(const Residual_Jacobian_Routine& fcn, int m, int n, std::span<float> x,
                   std::span<float> fvec, Jacobian_Matrix& fjac, float tol, int nprint, int& info,
                   std::span<int> ipvt) {
  info = 0;
  if (n <= 0 || m < n || tol < 0.0f) return;
  int nfev = 0, njev = 0;
  // One tolerance serves for both the reduction and the radius test, and the gradient test is left
  // at 0. The budget is 100 (n + 1) evaluations, for example 400 for three parameters.
  Lm_Der_Core(fcn, m, n, x, fvec, fjac, tol, tol, 0.0f, 100 * (n + 1), 1, 100.0f, nprint, info,
              nfev, njev, ipvt);
  // Outcome 8 is also a vanishing gradient, so callers of the simple form see a single code for
  // both cases.
  if (info == 8) info = 4;
}

void Lm_Numeric_Simple(const Residual_Routine& fcn, int m, int n, std::span<float> x,
                       std::span<float> fvec, float tol, int nprint, int& info,
                       std::span<int> ipvt) {
  info = 0;
  if (n <= 0 || m < n || tol < 0.0f) return;
  Jacobian_Matrix fjac(m, n);
  int nfev = 0;
  // The budget is twice that of the analytic form because the differences use it up too. An epsfcn
  // of 0 makes Forward_Difference_Jacobian fall back on Epsmch for its step.
  Lm_Numeric_Core(fcn, m, n, x, fvec, tol, tol, 0.0f, 200 * (n + 1), 0.0f, 1, 100.0f, nprint, info,
                  nfev, fjac, ipvt);
  if (info == 8) info = 4;
}

// ===========================================================================
// Levenberg-Marquardt drivers
// ===========================================================================

namespace {

enum class LM_Form { Der_State, Der_Array, Numeric };

// chi2 from a residual norm: the reduced sum of squares, or the norm itself
// when it is too large to square meaningfully.
float LM_Chi2(float fnorm, int m, int n) {
  // A norm of 10 with 20 residuals and 4 parameters gives 100 / 16 = 6.25. The divisor is held at
  // 1 when m equals n.
  return fnorm < 1.0e5f ? fnorm * fnorm / static_cast<float>(std::max(1, m - n)) : fnorm;
}

// Free vector from a Fit_State by its mapping rule; also names the free
// parameters.  Codes outside 1..n under the numbered rule are ignored.
void Pack_State(const Fit_State& s, int n, std::vector<float>& x) {
  const int np = Bounded_Param_Count(s);
  x.assign(Sz(n), 0.0f);
  if (s.Codes_Are_Numbers) {
    // Several model parameters may share code k. The first one supplies the start value and the
    // name, and the others follow it later through Unpack_State. A number that no parameter
    // carries leaves its element at 0.
    for (int k = 1; k <= n; ++k)
      for (int i = 0; i < np; ++i)
        if (s.Codes[Sz(i)] == k) {
          x[Sz(k - 1)] = s.Values[Sz(i)];
          Free_Names[Sz(k - 1)] = Name_Text(s.Names[Sz(i)]);
          break;
        }
  } else {
    int j = 0;
    for (int i = 0; i < np && j < n; ++i)
      if (s.Codes[Sz(i)] != 0) {
        x[Sz(j)] = s.Values[Sz(i)];
        Free_Names[Sz(j)] = Name_Text(s.Names[Sz(i)]);
        ++j;
      }
  }
}

// Fitted values and standard deviations back into the Fit_State.  A shared
// free parameter moves each model parameter by its multiplier, and scales
// its standard deviation by the multiplier with its sign.
void Unpack_State(Fit_State& s, int n, const std::vector<float>& start_values,
                  const std::vector<float>& x, const std::vector<float>& x0,
                  const std::vector<float>& sigma) {
  const int np = Bounded_Param_Count(s);
  int j = 0;
  for (int i = 0; i < np; ++i) {
    const int code = s.Codes[Sz(i)];
    if (code == 0) {
      s.Sigmas[Sz(i)] = 0.0f;
      continue;
    }
    if (s.Codes_Are_Numbers) {
      if (code < 1 || code > n) continue;
      const float mult = s.Multipliers[Sz(i)];
      // The shift is applied, not the value, so that parameters sharing a code keep their own
      // offsets. With start value 3.0, multiplier 0.5 and a free parameter going from 4.0 to 4.4,
      // the result is 3.2.
      s.Values[Sz(i)] = start_values[Sz(i)] + mult * (x[Sz(code - 1)] - x0[Sz(code - 1)]);
      s.Sigmas[Sz(i)] = mult * sigma[Sz(code - 1)];
    } else if (j < n) {
      // The counter j must advance exactly as in Pack_State, over the nonzero codes in order, or
      // the values would land on the wrong parameters.
      s.Values[Sz(i)] = x[Sz(j)];
      s.Sigmas[Sz(i)] = sigma[Sz(j)];
      ++j;
    }
  }
}

// Standard deviations from the last factorised Jacobian: J^T J rebuilt from
// R and the pivots, scaled to unit diagonal, inverted.  A singular inverse
// sets Fitting_Error.
void LM_Sigmas(LM_Form form, int n, const Jacobian_Matrix& fjac, std::span<const int> ipvt,
               std::vector<float>& sigma, int& info, std::string& info_text,
               std::optional<int> unit) {
  sigma.assign(Sz(n), 0.0f);
  for (int k = 0; k < n; ++k)
    if (ipvt[Sz(k)] < 1 || ipvt[Sz(k)] > n) return;  // no factorisation was formed
  Real_Matrix& C = Curvature_Matrix;
  Zero_Square(C, n);
  for (int k = 0; k < n; ++k)
    for (int l = 0; l < n; ++l) {
      float s = 0.0f;
      // R is upper triangular, so the product of columns k and l ends at the smaller index. The
      // pivots put each sum back at its original parameter numbers.
      for (int i = 0; i <= std::min(k, l); ++i) s += fjac(i, k) * fjac(i, l);
      C(ipvt[Sz(k)] - 1, ipvt[Sz(l)] - 1) = s;
    }
  std::vector<float> d(Sz(n));
  for (int k = 0; k < n; ++k) d[Sz(k)] = C(k, k) > 0.0f ? C(k, k) : 1.0f;
  Real_Matrix& M = Correlation_Matrix;
  Zero_Square(M, n);
  // The diagonal is set slightly above 1 so that fully correlated parameters can still be
  // inverted. For two of them with off-diagonal 1, the determinant is about 0.0002 with 1.0001,
  // instead of 0.
  const float diag_value = form == LM_Form::Numeric ? 1.0001f : 1.00001f;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      M(i, j) = i == j ? diag_value : C(i, j) / std::sqrt(d[Sz(i)] * d[Sz(j)]);
  const bool listing = form == LM_Form::Numeric && unit.has_value();
  // This listing has to come before the inversion, which writes its result over the same matrix.
  if (listing) Write_LM_Matrices_Before_Inversion(*unit, n, fjac);
  bool singular = false;
  ORBX_Numerics::Invert_Matrix_LU(M, M, singular);
  if (listing) Write_LM_Variances(*unit, n);
  if (!singular) {
    // Dividing by d undoes the scaling to unit diagonal: an inverse element of 1.5 with d = 600
    // gives sqrt(0.0025) = 0.05. No factor of chi2 enters.
    for (int k = 0; k < n; ++k) sigma[Sz(k)] = std::sqrt(std::fabs(M(k, k) / d[Sz(k)]));
    return;
  }
  if (form == LM_Form::Numeric) {
    // The finite-difference form still reports estimates here, with 99999.9 for a parameter that
    // has no curvature. It leaves info alone, so the fit can still count as converged.
    for (int k = 0; k < n; ++k)
      sigma[Sz(k)] = C(k, k) <= 0.0f ? 99999.9f : std::sqrt(std::fabs(M(k, k) / C(k, k)));
    Error::Set(
        " => Singular Matrix at the end of LM_Der for calculating std deviations ... provided "
        "sigmas are dubious!");
    return;
  }
  for (int k = 0; k < n; ++k)
    if (M(k, k) <= 0.0f) {
      // In the analytic forms a non-positive diagonal element resets info to 0, and
      // Note_Convergence then reports the fit as not converged. The sigmas stay 0.
      info = 0;
      info_text =
          Format_IO::Write("(a,i3)", "Final Singular Matrix!, problem with parameter #", k + 1);
      break;
    }
  Error::Set(" Singular Matrix at the end of LM_Der for calculating std deviations ...");
}

// Converged by the outcome code.
void Note_Convergence(int info, Fit_Conditions& cond) {
  // Codes 5 to 7, which stand for a spent budget or an exhausted precision, do not count as
  // converged. Neither do 0 and the negative codes of a callback that stopped the fit.
  cond.Converged = info == 1 || info == 2 || info == 3 || info == 4 || info == 8;
}

void LM_Driver(LM_Form form, const Residual_Jacobian_Routine* der, const Residual_Routine* num,
               int m, Fit_Conditions& cond, Fit_State* state, std::span<float> xa,
               std::span<float> sx, float& chi2, std::string& info_text, std::span<float> fvec_out,
               std::optional<int> unit) {
  // The outputs are reset before the checks, so a rejected call returns with Converged false and
  // chi2 at 1e35, not with results of an earlier fit.
  cond.Converged = false;
  chi2 = 1.0e35f;
  info_text.clear();
  const int n = cond.Free_Count;
  const bool fits =
      form == LM_Form::Der_Array ? n <= static_cast<int>(xa.size()) : n <= Max_Fit_Params;
  if (n < 1 || m < n || cond.Tolerance < 0.0f || !fits) {
    info_text = Format_IO::Write("(a,2i5,f10.7)",
                                 "Improper input parameters in LM-optimization (n,m,tol):", n, m,
                                 cond.Tolerance);
    return;
  }
  std::vector<float> x, x0, start_values;
  if (form == LM_Form::Der_Array) {
    x.assign(xa.begin(), xa.begin() + n);
  } else {
    start_values.assign(state->Values.begin(), state->Values.end());
    Pack_State(*state, n, x);
  }
  // The core overwrites x, while Unpack_State needs the start vector to work out the shifts.
  x0 = x;
  std::vector<float> fvec(Sz(m), 0.0f);
  Jacobian_Matrix fjac(m, n);
  std::vector<int> ipvt(Sz(n), 0);

  // This extra evaluation yields the starting chi2 for the outcome text. The core evaluates the
  // same point again and does not count this call in nfev.
  int iflag = 1;
  if (der)
    (*der)(m, n, x, fvec, fjac, iflag);
  else
    (*num)(m, n, x, fvec, iflag);
  const float chi2_0 = LM_Chi2(Scaled_Norm(m, fvec), m, n);

  // Cycles acts as the limit on residual evaluations. For n = 4, a value below 20 is raised to 500
  // here or to 1000 for the numeric form, and the new value stays in cond. The state form with
  // analytic derivatives uses the caller's value as it is.
  if (form == LM_Form::Der_Array && cond.Cycles < 5 * n) cond.Cycles = 100 * (n + 1);
  if (form == LM_Form::Numeric && cond.Cycles < 5 * n) cond.Cycles = 200 * (n + 1);

  int info = 0, nfev = 0, njev = 0;
  const float tol = cond.Tolerance;
  if (der)
    Lm_Der_Core(*der, m, n, x, fvec, fjac, tol, tol, 0.0f, cond.Cycles, 1, 100.0f, cond.Print_Every,
                info, nfev, njev, ipvt);
  else
    Lm_Numeric_Core(*num, m, n, x, fvec, tol, tol, 0.0f, cond.Cycles, 0.0f, 1, 100.0f,
                    cond.Print_Every, info, nfev, fjac, ipvt);
  chi2 = LM_Chi2(Scaled_Norm(m, fvec), m, n);

  std::vector<float> sigma;
  // The sigmas come before the outcome text and the convergence flag because LM_Sigmas may reset
  // info to 0.
  LM_Sigmas(form, n, fjac, ipvt, sigma, info, info_text, unit);

  if (form == LM_Form::Der_Array) {
    std::copy(x.begin(), x.end(), xa.begin());
    std::fill(sx.begin(), sx.end(), 0.0f);
    // sx may be shorter or longer than n. Only the part that fits is copied, and the rest has been
    // zeroed above.
    std::copy(sigma.begin(),
              sigma.begin() + std::min<std::ptrdiff_t>(n, static_cast<std::ptrdiff_t>(sx.size())),
              sx.begin());
  } else {
    Unpack_State(*state, n, start_values, x, x0, sigma);
  }
  Outcome_Text(form == LM_Form::Numeric, info, chi2_0, cond, info_text);
  Note_Convergence(info, cond);
  std::copy(
      fvec.begin(),
      fvec.begin() + std::min<std::ptrdiff_t>(m, static_cast<std::ptrdiff_t>(fvec_out.size())),
      fvec_out.begin());
}

}  // namespace

void LM_Der(const Residual_Jacobian_Routine& model, int m, Fit_Conditions& cond, Fit_State& state,
            float& chi2, bool flag, std::string& info_text, std::span<float> fvec) {
  (void)flag;
  LM_Driver(LM_Form::Der_State, &model, nullptr, m, cond, &state, {}, {}, chi2, info_text, fvec,
            std::nullopt);
}

void LM_Der(const Residual_Jacobian_Routine& model, int m, Fit_Conditions& cond, std::span<float> x,
            std::span<float> sx, float& chi2, bool flag, std::string& info_text,
            std::span<float> fvec) {
  (void)flag;
  LM_Driver(LM_Form::Der_Array, &model, nullptr, m, cond, nullptr, x, sx, chi2, info_text, fvec,
            std::nullopt);
}

// This is the only driver that takes a unit. When one is given, LM_Sigmas lists the matrices and
// the variances on it.
void LM_Numeric_Der(const Residual_Routine& model, int m, Fit_Conditions& cond, Fit_State& state,
                    float& chi2, std::string& info_text, std::span<float> fvec,
                    std::optional<int> unit) {
  LM_Driver(LM_Form::Numeric, nullptr, &model, m, cond, &state, {}, {}, chi2, info_text, fvec,
            unit);
}

}  // namespace ORBX_Fitting
