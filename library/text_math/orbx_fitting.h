// ORBX_Fitting: the least-squares module of the library.
//
// Fits a model with up to 3000 parameters to weighted observations, by
// Marquardt's method (normal equations damped by lambda, with cycle tables
// and a final listing) or by the Levenberg-Marquardt method with QR
// factorisation and a trust region (analytic or forward-difference
// Jacobians), and writes the listings that users read to judge a fit.
//
// Conventions of this interface
// - Reals are single precision (float), sums included, unless stated.
// - Model parameters, observations and free parameters are numbered from 1
//   wherever a number is shown or passed to a model routine (the observation
//   number i of a Marquardt model routine, parameter numbers in listings and
//   messages, the pivot numbers in ipvt).  The C++ containers are 0-based:
//   model parameter i is element [i-1] of the Fit_State vectors, observation
//   i is element [i-1] of the data arrays.
// - Two rules map model parameters to free parameters:
//   running rule (Codes_Are_Numbers false; the only rule of the Marquardt
//   routines): every nonzero code is free, numbered 1, 2, ... in increasing
//   model-parameter number; numbered rule (Codes_Are_Numbers true; the
//   Levenberg-Marquardt drivers): code k is free parameter k, shared by all
//   model parameters that carry it, each moving by its multiplier times the
//   change of k.
// - The module's matrices are sized to the problem: Curvature_Matrix and
//   Correlation_Matrix hold the n x n block of the last fit (n = free
//   parameters), 0-based, Curvature_Matrix(l-1, k-1) for free parameters l, k.
// - Errors are reported through the Ifail / info codes of the routines and
//   the module's Fitting_Error / Fitting_Error_Message, which no routine of
//   this module clears.  Nothing here throws or stops the program.
// - One fit at a time: the module's work areas are shared without locking.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "text_math/orbx_numerics.h"

namespace ORBX_Fitting {

// Capacity of every per-parameter array (model and free parameters).
inline constexpr int Max_Fit_Params = 3000;
// Length of a parameter name in listings.
inline constexpr int Fit_Name_Length = 40;

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

// The state vector of a fit.  The vectors have room for Max_Fit_Params
// parameters; only the first Param_Count are used.
struct Fit_State {
  int Param_Count = 0;
  bool Codes_Are_Numbers = false;
  std::vector<float> Multipliers = std::vector<float>(Max_Fit_Params, 0.0f);
  std::vector<float> Values = std::vector<float>(Max_Fit_Params, 0.0f);
  std::vector<float> Sigmas = std::vector<float>(Max_Fit_Params, 0.0f);
  // Filled by a state-form model routine: d y_calc / d Values[k].
  std::vector<float> Derivatives = std::vector<float>(Max_Fit_Params, 0.0f);
  std::vector<std::int16_t> Codes = std::vector<std::int16_t>(Max_Fit_Params, 0);
  std::vector<std::string> Names = std::vector<std::string>(Max_Fit_Params);
};

// The conditions and outcome of a fit.
struct Fit_Conditions {
  bool Restore_Diverging = false;   // Marquardt: put back diverging parameters
  bool Converged = false;           // output
  int Corr_Threshold = 50;          // percent; larger correlations are listed
  int Cycles = 0;                   // Marquardt: cycles; LM: evaluation limit
  int Free_Count = 0;               // number of free parameters
  int Weight_Scheme = 0;            // 1: weights 1/y_calc at each derivative pass
  int Print_Every = 0;              // LM: progress call every so many iterations
  float Tolerance = 0.0f;           // LM: relative tolerance (negative: error)
  float Max_Change_Percent = 0.0f;  // limit of the relative change, percent
};

// Observations of a fit; element [i-1] is observation i.  Weights are 1/sigma^2.
struct Fit_Data {
  int Obs_Count = 0;
  std::vector<float> X, Y_Obs, Weights, Y_Calc;
};

// ---------------------------------------------------------------------------
// Module state
// ---------------------------------------------------------------------------

inline bool Fitting_Error = false;
inline std::string Fitting_Error_Message;  // at most ORBX_Kit::Error_Message_Length characters
// Normal (curvature) matrix of the last derivative pass, n x n.
inline ORBX_Numerics::Real_Matrix Curvature_Matrix;
// The scaled, damped curvature inverted in place (the final listings turn it
// into correlations in percent), n x n.
inline ORBX_Numerics::Real_Matrix Correlation_Matrix;
// Name of the free parameter at each position of the free vector ([j-1] for
// position j); a parameter put back after divergence carries "-*".
inline std::vector<std::string> Free_Names = std::vector<std::string>(Max_Fit_Params);
// Value proposed by the last cycle for each model parameter, and its change.
inline std::vector<float> New_Values = std::vector<float>(Max_Fit_Params, 0.0f);
inline std::vector<float> Shifts = std::vector<float>(Max_Fit_Params, 0.0f);
// n and m of the forward-difference Jacobian being formed.
inline int Difference_Param_Count = 0;
inline int Difference_Residual_Count = 0;
// Run-time layout of the diagnostic listing of LM_Numeric_Der (20 characters).
inline std::string LM_Listing_Format;

// ---------------------------------------------------------------------------
// Model routines
// ---------------------------------------------------------------------------

// Packed form (Marquardt_Step): observation i (1-based) at abscissa x gives
// y_calc from the free values `vector`.  `derivatives` has n elements in the
// derivative pass (store d y_calc / d vector[l] in [l]) and is empty in the
// trial passes.
using Model_Routine =
    std::function<void(int i, const float& x, float& y_calc, std::span<const float> vector,
                       std::span<float> derivatives)>;

// State form (Marquardt_Step_State): the routine reads state.Values and, when
// want_derivatives is true, writes state.Derivatives for every model parameter.
using Model_Routine_State = std::function<void(int i, const float& x, float& y_calc,
                                               Fit_State& state, bool want_derivatives)>;

// A column-major m x n matrix: the Jacobians and their QR factors.
// a(i, j) is 0-based: residual i+1, parameter j+1.
struct Jacobian_Matrix {
  int Rows = 0;
  int Cols = 0;
  std::vector<float> Data;

  Jacobian_Matrix() = default;
  Jacobian_Matrix(int rows, int cols)
      : Rows(rows < 0 ? 0 : rows),
        Cols(cols < 0 ? 0 : cols),
        Data(static_cast<std::size_t>(Rows) * static_cast<std::size_t>(Cols), 0.0f) {}
  float& operator()(int i, int j) {
    return Data[static_cast<std::size_t>(j) * static_cast<std::size_t>(Rows) +
                static_cast<std::size_t>(i)];
  }
  float operator()(int i, int j) const {
    return Data[static_cast<std::size_t>(j) * static_cast<std::size_t>(Rows) +
                static_cast<std::size_t>(i)];
  }
  float* Column(int j) {
    return Data.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(Rows);
  }
  const float* Column(int j) const {
    return Data.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(Rows);
  }
};

// Residuals and Jacobian (Levenberg-Marquardt with analytic derivatives):
// iflag 1: fvec = residuals at x; iflag 2: fjac = Jacobian at x
// (fjac(i, j) = d fvec[i] / d x[j]); iflag 0: progress call with the current
// x, fvec and fjac.  Leave what is not asked for unchanged; set iflag
// negative to stop the fit.  Minimised: the sum of fvec[i]^2.
using Residual_Jacobian_Routine =
    std::function<void(int m, int n, std::span<const float> x, std::span<float> fvec,
                       Jacobian_Matrix& fjac, int& iflag)>;

// Residuals only (forward-difference Jacobian): iflag 1 at the start or a
// trial point, 2 inside a difference Jacobian, 0 a progress call (leave fvec
// unchanged).  Set iflag negative to stop the fit.
using Residual_Routine =
    std::function<void(int m, int n, std::span<const float> x, std::span<float> fvec, int& iflag)>;

// ---------------------------------------------------------------------------
// Marquardt's method
// ---------------------------------------------------------------------------

// One Marquardt cycle on the packed free vector.  Ifail: 0 success, 1 lambda
// rose too far (or the trial limit), 2 singular matrix, 3 no more
// observations than free parameters (nothing is evaluated).  Nobs is bounded
// by the lengths of X, Y, W and Yc.
void Marquardt_Step(const Model_Routine& Model, std::span<const float> X, std::span<const float> Y,
                    std::span<float> W, int Nobs, const Fit_Conditions& Cond,
                    std::span<float> Vector, std::span<float> Sigma, float& Lambda,
                    std::span<float> Yc, float& Chi2, int& Ifail, int& Ntrials);

// The same cycle on a whole Fit_State and Fit_Data; writes New_Values,
// Shifts and State.Sigmas, never State.Values.
void Marquardt_Step_State(const Model_Routine_State& Model, Fit_Data& Data,
                          const Fit_Conditions& Cond, Fit_State& State, float& Lambda, float& Chi2,
                          int& Ifail, int& Ntrials);

// Cycle table of one cycle (after New_Values, Shifts and Sigmas are set and
// before Values receive the new values).
void Marquardt_Cycle_Listing(int Cycle, int Unit, float Chi2, const Fit_State& State);

// Agreement factors, final lambda, strong correlations, final list and chi2.
// Write_Xy true also writes the file "LM_fit.xy" (on a free unit); a failure
// to write it sets Fitting_Error.
void Marquardt_Final_Output(float Chi2, float Lambda, int Nobs, std::span<const float> X,
                            std::span<const float> Y, std::span<const float> Yc,
                            std::span<const float> W, int Unit, const Fit_Conditions& Cond,
                            const Fit_State& State, bool Write_Xy = false);

// The Marquardt fit from start to end (up to Cond.Cycles cycles); it has
// converged when chi2 changes by less than 1e-4 per cent of its new value
// (two equal values, also two zeros, are no change).  Progress
// and closing messages go to standard output, or, when Output_Lines is
// given, into its lines (each first emptied; the lines hold the messages
// without trailing blanks; no more lines are stored than it has).  Chi2 is
// in/out: with Cycles <= 0 the value passed in is listed.
void Marquardt_Fit_Driver(const Model_Routine& Model, std::span<const float> X,
                          std::span<const float> Y, std::span<float> W, std::span<float> Yc,
                          int Nobs, Fit_Conditions& Cond, Fit_State& State, int Unit, float& Chi2);
void Marquardt_Fit_Driver(const Model_Routine& Model, std::span<const float> X,
                          std::span<const float> Y, std::span<float> W, std::span<float> Yc,
                          int Nobs, Fit_Conditions& Cond, Fit_State& State, int Unit, float& Chi2,
                          std::span<std::string> Output_Lines);

void Marquardt_Fit_Data_Driver(const Model_Routine_State& Model, Fit_Data& Data,
                               Fit_Conditions& Cond, Fit_State& State, int Unit, float& Chi2);
void Marquardt_Fit_Data_Driver(const Model_Routine_State& Model, Fit_Data& Data,
                               Fit_Conditions& Cond, Fit_State& State, int Unit, float& Chi2,
                               std::span<std::string> Output_Lines);

// ---------------------------------------------------------------------------
// Levenberg-Marquardt kernels
// ---------------------------------------------------------------------------

// Householder QR of the m x n matrix a, with column pivoting when pivot is
// true (ipvt then receives the 1-based pivots; otherwise it is untouched).
// a returns the Householder vectors on and below the diagonal and the strict
// upper triangle of R; rdiag the diagonal of R; acnorm the input column norms.
// Nothing is done when m or n is below 1, a has fewer than m rows or n
// columns, or a vector is shorter than n.
void Qr_Factor(int m, int n, Jacobian_Matrix& a, bool pivot, std::span<int> ipvt,
               std::span<float> rdiag, std::span<float> acnorm);

// The Levenberg-Marquardt parameter for the trust region delta and the step x.
// r: the full R (n x n upper triangle); its strict lower triangle is work
// space.  ipvt 1-based.  diag must be nonzero, delta positive.
// Lm_Parameter and Qr_Solve do nothing when n is below 1, r is smaller than
// n x n, a vector is shorter than n or a pivot lies outside 1..n.
void Lm_Parameter(int n, Jacobian_Matrix& r, std::span<const int> ipvt, std::span<const float> diag,
                  std::span<const float> qtb, float delta, float& par, std::span<float> x,
                  std::span<float> sdiag);

// Least-squares solution of A x = b, D x = 0 from the QR factors of A.
void Qr_Solve(int n, Jacobian_Matrix& r, std::span<const int> ipvt, std::span<const float> diag,
              std::span<const float> qtb, std::span<float> x, std::span<float> sdiag);

// Forward-difference Jacobian of fcn at x (fvec = residuals at x); nothing
// is evaluated when x is shorter than n or fvec shorter than m.
void Forward_Difference_Jacobian(const Residual_Routine& fcn, int m, int n, std::span<float> x,
                                 std::span<const float> fvec, Jacobian_Matrix& fjac, int& iflag,
                                 float epsfcn);

// ---------------------------------------------------------------------------
// Levenberg-Marquardt cores and short forms
// ---------------------------------------------------------------------------

// info: negative = the model stopped the fit; 0 improper input; 1 sum of
// squares converged within ftol; 2 x within xtol; 3 both; 4 gradient within
// gtol; 5 maxfev reached; 6 ftol too small; 7 xtol too small; 8 gtol too small.
// fjac is resized to m x n; x, fvec and ipvt shorter than n, m and n are
// improper input.  mode 1 scales by the Jacobian's column norms; any other
// mode leaves every scale factor at 1.
void Lm_Der_Core(const Residual_Jacobian_Routine& fcn, int m, int n, std::span<float> x,
                 std::span<float> fvec, Jacobian_Matrix& fjac, float ftol, float xtol, float gtol,
                 int maxfev, int mode, float factor, int nprint, int& info, int& nfev, int& njev,
                 std::span<int> ipvt);

void Lm_Numeric_Core(const Residual_Routine& fcn, int m, int n, std::span<float> x,
                     std::span<float> fvec, float ftol, float xtol, float gtol, int maxfev,
                     float epsfcn, int mode, float factor, int nprint, int& info, int& nfev,
                     Jacobian_Matrix& fjac, std::span<int> ipvt);

// Default settings around the cores (tol for ftol and xtol); 8 comes back as 4.
void Lm_Der_Simple(const Residual_Jacobian_Routine& fcn, int m, int n, std::span<float> x,
                   std::span<float> fvec, Jacobian_Matrix& fjac, float tol, int nprint, int& info,
                   std::span<int> ipvt);
void Lm_Numeric_Simple(const Residual_Routine& fcn, int m, int n, std::span<float> x,
                       std::span<float> fvec, float tol, int nprint, int& info,
                       std::span<int> ipvt);

// ---------------------------------------------------------------------------
// Levenberg-Marquardt drivers
// ---------------------------------------------------------------------------

// State form: free parameters from and back to the Fit_State (evaluation
// limit Cycles as given).  info_text receives the outcome text (without
// trailing blanks; empty when none).  fvec, when not empty, receives the
// final residuals.  flag has no effect.
void LM_Der(const Residual_Jacobian_Routine& model, int m, Fit_Conditions& cond, Fit_State& state,
            float& chi2, bool flag, std::string& info_text, std::span<float> fvec = {});

// Array form: x holds the free values in and out, sx their standard
// deviations; a Cycles below 5n is replaced by 100(n+1).
void LM_Der(const Residual_Jacobian_Routine& model, int m, Fit_Conditions& cond, std::span<float> x,
            std::span<float> sx, float& chi2, bool flag, std::string& info_text,
            std::span<float> fvec = {});

// Forward differences, state form; a Cycles below 5n is replaced by
// 200(n+1).  With a unit, a diagnostic listing of the final matrices.
void LM_Numeric_Der(const Residual_Routine& model, int m, Fit_Conditions& cond, Fit_State& state,
                    float& chi2, std::string& info_text, std::span<float> fvec = {},
                    std::optional<int> unit = std::nullopt);

// ---------------------------------------------------------------------------
// Listings and helpers for every fit
// ---------------------------------------------------------------------------

// Strong correlations, final list and chi2 after a Levenberg-Marquardt fit
// (converts the inverted block in Correlation_Matrix to percent: call once).
void Write_LSQ_Results(float chi2, int unit, const Fit_Conditions& cond,
                       std::span<const float> values, std::span<const float> sigmas,
                       std::span<const std::string> names);
void Write_LSQ_Results_State(float chi2, int unit, const Fit_Conditions& cond,
                             const Fit_State& state);

// Sum of w (obs - calc)^2 over n points divided by nf (undivided when nf is 0).
float Weighted_Chi2(int nf, int n, std::span<const float> obs, std::span<const float> w,
                    std::span<const float> calc);

// Puts back every free parameter whose relative change exceeds
// Max_Change_Percent, marks its name "-*" and clears its sigma and shift.
void Check_Local_Divergence(std::span<float> vector, std::span<float> sigma, bool& diverged,
                            const Fit_Conditions& cond, const Fit_State& state);

}  // namespace ORBX_Fitting
