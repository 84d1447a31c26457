// ORBX_Fitting: Marquardt and Levenberg-Marquardt least squares.
#include "text_math/orbx_fitting.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "text_math/file_units.h"
#include "text_math/format_io.h"

namespace ORBX_Fitting {

namespace {

using ORBX_Numerics::Real_Matrix;
using ORBX_Numerics::Scaled_Norm;

constexpr float Epsmch = std::numeric_limits<float>::epsilon();  // 2^-23
constexpr float Dwarf = std::numeric_limits<float>::min();       // 2^-126

std::size_t sz(int i) { return static_cast<std::size_t>(i); }

// Dot product of two columns, accumulated in eight interleaved partial sums
// so that the loop vectorises (the columns of a Jacobian are long).
float dot(const float* a, const float* b, int len) {
  float acc[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  int i = 0;
  for (; i + 8 <= len; i += 8)
    for (int l = 0; l < 8; ++l) acc[l] += a[i + l] * b[i + l];
  float tail = 0.0f;
  for (; i < len; ++i) tail += a[i] * b[i];
  return ((acc[0] + acc[1]) + (acc[2] + acc[3])) + ((acc[4] + acc[5]) + (acc[6] + acc[7])) + tail;
}

std::string rtrim(std::string_view s) {
  std::size_t e = s.find_last_not_of(' ');
  return e == std::string_view::npos ? std::string() : std::string(s.substr(0, e + 1));
}

// A name as a field of exactly Fit_Name_Length characters.
std::string name40(std::string_view s) {
  std::string r(s.substr(0, std::min<std::size_t>(s.size(), Fit_Name_Length)));
  r.resize(Fit_Name_Length, ' ');
  return r;
}

// A name stored in a 40-character variable (cut, trailing blanks dropped).
std::string cut40(std::string_view s) {
  return rtrim(s.substr(0, std::min<std::size_t>(s.size(), Fit_Name_Length)));
}

// A field with its trailing blanks moved to the front (same length).
std::string right_adjusted(std::string_view field) {
  const std::string t = rtrim(field);
  return std::string(field.size() - t.size(), ' ') + t;
}

// Sum of w(i) (y(i) - c(i))^2 over n points, the difference squared before
// it is weighted, in single precision.
float weighted_square_sum(int n, std::span<const float> y, std::span<const float> w,
                          std::span<const float> c) {
  float s = 0.0f;
  for (int i = 0; i < n; ++i) {
    const float e = y[sz(i)] - c[sz(i)];
    s += w[sz(i)] * (e * e);
  }
  return s;
}

void set_error(std::string_view msg) {
  Fitting_Error = true;
  Fitting_Error_Message = std::string(msg.substr(0, std::min<std::size_t>(msg.size(), 150)));
}

template <class... A>
void put(int unit, std::string_view fmt, const A&... a) {
  File_Units::Write(unit, fmt, a...);
}

// Param_Count bounded by the vectors of the record.
int param_count(const Fit_State& s) {
  std::size_t cap = std::min({s.Values.size(), s.Sigmas.size(), s.Codes.size(), s.Names.size(),
                              s.Multipliers.size(), s.Derivatives.size()});
  return std::clamp(s.Param_Count, 0, static_cast<int>(std::min<std::size_t>(cap, Max_Fit_Params)));
}

// Model-parameter indices (0-based) of the free parameters, running rule.
std::vector<int> running_free_list(const Fit_State& s) {
  std::vector<int> pos;
  const int np = param_count(s);
  for (int i = 0; i < np; ++i)
    if (s.Codes[sz(i)] != 0) pos.push_back(i);
  return pos;
}

// Makes a module matrix at least n x n, keeping what it holds.
void ensure_block(Real_Matrix& a, int n) {
  if (a.Rows >= n && a.Cols >= n) return;
  Real_Matrix b(n, n);
  for (int i = 0; i < std::min(a.Rows, n); ++i)
    for (int j = 0; j < std::min(a.Cols, n); ++j) b(i, j) = a(i, j);
  a = std::move(b);
}

// Makes a module matrix n x n of zeros, reusing its storage when it has
// that shape already (the matrices are formed anew every cycle and trial).
void zero_square(Real_Matrix& a, int n) {
  if (a.Rows == n && a.Cols == n)
    std::fill(a.Data.begin(), a.Data.end(), 0.0f);
  else
    a.Assign(n, n, 0.0f);
}

// The divergence test shared by the Marquardt drivers and
// Check_Local_Divergence: a relative change beyond the limit, measured
// against the magnitude of the old value so that negative parameters are
// tested like positive ones.
bool diverges(float old_value, float new_value, float limit) {
  const float a = std::fabs(old_value);
  return a > 1.0e-7f && std::fabs(new_value - old_value) / a > limit;
}

// The nearest integer, halves away from zero, for an integer field: values
// beyond any field width are held at +-1e9 (so the field shows asterisks,
// as for any number too wide) and a NaN gives 0.
int nearest_int(float v) {
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::lround(std::clamp(v, -1.0e9f, 1.0e9f)));
}

// Puts model parameter i (free position j) back to its old value: no
// shift, and its free name marked "-*" (still at most 40 characters).
void put_back(int j, int i, float old_value) {
  New_Values[sz(i)] = old_value;
  Shifts[sz(i)] = 0.0f;
  Free_Names[sz(j)] = cut40(rtrim(Free_Names[sz(j)]) + "-*");
}

void singular_message(int l) {
  const std::string name =
      l >= 1 && l <= Max_Fit_Params ? rtrim(Free_Names[sz(l - 1)]) : std::string();
  set_error(Format_IO::Write("(a,i5,a)", " => Singular matrix!!, problem with parameter no.:", l,
                             " -> ") +
            name);
}

// ---------------------------------------------------------------------------
// Marquardt cycle shared by the packed and the state forms.
//
// deriv_obs(i, d): calls the model for observation i (0-based) in the
// derivative pass, writing Yc[i] and d.  trial_eval(t, T): evaluates Yc at
// the trial values t of trial T.  v: current free values.  On return:
// trials = T reached (or trials started after a failed inversion),
// accepted, t (accepted / last rejected / current values), sigma.
// ---------------------------------------------------------------------------
template <class Deriv_Obs, class Trial_Eval>
void marquardt_cycle(int N, int n, std::span<const float> Y, std::span<float> W,
                     std::span<float> Yc, int weight_scheme, std::span<const float> v,
                     float& lambda, float& chi2, int& ifail, int& trials, bool& accepted,
                     std::vector<float>& t, std::vector<float>& sigma, Deriv_Obs&& deriv_obs,
                     Trial_Eval&& trial_eval) {
  ifail = 0;
  trials = 0;
  accepted = false;
  const int limit = N <= 2000 ? 40 : 20;
  Real_Matrix& C = Curvature_Matrix;
  zero_square(C, n);
  std::vector<float> beta(sz(n), 0.0f), d(sz(n), 0.0f);

  // Derivative pass: gradient and lower triangle of the normal matrix.
  for (int i = 0; i < N; ++i) {
    std::fill(d.begin(), d.end(), 0.0f);
    deriv_obs(i, std::span<float>(d));
    if (weight_scheme == 1 && Yc[sz(i)] != 0.0f) W[sz(i)] = 1.0f / Yc[sz(i)];
    const float r = (Y[sz(i)] - Yc[sz(i)]) * W[sz(i)];
    for (int l = 0; l < n; ++l) {
      beta[sz(l)] += r * d[sz(l)];
      const float wd = d[sz(l)] * W[sz(i)];
      float* row = &C(l, 0);
      for (int k = 0; k <= l; ++k) row[k] += wd * d[sz(k)];
    }
  }
  for (int l = 0; l < n; ++l) {
    if (C(l, l) < 1.0e-30f) {
      singular_message(l + 1);
      ifail = 2;
      return;
    }
  }
  for (int l = 0; l < n; ++l)
    for (int k = 0; k < l; ++k) C(k, l) = C(l, k);

  const float s0 = weighted_square_sum(N, Y, W, Yc);
  const float dof = static_cast<float>(N - n);
  const float r0 = s0 / dof;

  Real_Matrix& M = Correlation_Matrix;
  t.assign(v.begin(), v.begin() + n);
  int T = 1;
  for (;;) {
    trials = T;
    zero_square(M, n);
    for (int l = 0; l < n; ++l)
      for (int k = 0; k < n; ++k)
        M(l, k) = l == k ? 1.0f + lambda : C(l, k) / std::sqrt(C(l, l) * C(k, k));
    bool singular = false;
    ORBX_Numerics::Invert_Matrix_LU(M, M, singular);
    if (singular) {
      int l = n + 1;
      for (int k = 0; k < n; ++k)
        if (M(k, k) < 1.0e-20f) {
          l = k + 1;
          break;
        }
      singular_message(l);
      ifail = 2;
      return;
    }
    if (lambda < 1.0e-20f) {  // final pass: no step is tried
      chi2 = r0;
      std::copy(v.begin(), v.begin() + n, t.begin());
      break;
    }
    for (int l = 0; l < n; ++l) {
      float s = 0.0f;
      for (int k = 0; k < n; ++k) s += M(l, k) * beta[sz(k)] / std::sqrt(C(l, l) * C(k, k));
      t[sz(l)] = v[sz(l)] + s;
    }
    trial_eval(std::span<const float>(t), T);
    chi2 = weighted_square_sum(N, Y, W, Yc) / dof;
    if (T == limit || lambda > 1.0e20f) {
      ifail = 1;
      break;
    }
    if (r0 - chi2 >= 0.0f) {
      accepted = true;
      break;
    }
    lambda *= 10.0f;
    ++T;
  }
  trials = T;
  sigma.assign(sz(n), 0.0f);
  for (int l = 0; l < n; ++l) sigma[sz(l)] = std::sqrt(std::fabs(M(l, l) / C(l, l)));
  lambda /= 10.0f;
}

// No more observations than free parameters: the reduced chi2 has no
// divisor.  Reported as Ifail 3 before anything is evaluated.
bool too_few_observations(int N, int n, int& ifail, int& ntrials) {
  if (N > n) return false;
  zero_square(Curvature_Matrix, n);
  set_error(
      Format_IO::Write("(a,i6,a,i5)", " => Too few observations:", N, " for free parameters:", n));
  ifail = 3;
  ntrials = 0;
  return true;
}

// ---------------------------------------------------------------------------
// Driver messages
// ---------------------------------------------------------------------------

// Progress and closing messages: into the caller's lines (bounded by their
// number) or to standard output.
class Line_Sink {
 public:
  explicit Line_Sink(std::span<std::string>* lines) : lines_(lines) {
    if (lines_)
      for (auto& l : *lines_) l.clear();
  }
  void put_line(std::string_view msg, bool to_stdout = true) {
    std::string m = rtrim(msg.substr(0, std::min<std::size_t>(msg.size(), 180)));
    if (lines_) {
      if (next_ < lines_->size()) (*lines_)[next_++] = std::move(m);
      return;
    }
    if (to_stdout) File_Units::Write_Line(File_Units::Stdout_Unit, m);
  }

 private:
  std::span<std::string>* lines_;
  std::size_t next_ = 0;
};

void write_driver_header(int unit, int cycles, int N, int n, float x1, float xn) {
  put(unit, "(/,a)", " -------------------------------------------------");
  put(unit, "(a,i3,a)", " => Marquardt Least Squares Fitting for ", cycles, " cycles");
  put(unit, "(a,/)", " -------------------------------------------------");
  put(unit, "(a,i6)", " => Number of observations   : ", N);
  put(unit, "(a,i6)", " => Number of free parameters: ", n);
  put(unit, "(2(a,f12.4),a)", " => Range of variable X      : (", x1, ",", xn, ")");
}

void write_restore_message(int unit, float max_change) {
  put(unit, "(/,a,/,a,i2,a)", " => Some parameters have been restored to their initial value ",
      "    because of local divergence (change > ", nearest_int(max_change), "%)");
  put(unit, "(a,/)", "    Look at the above list for parameters having a '*'");
}

std::string progress_line(std::string_view head, int cycle, std::string_view chi2_label, float chi2,
                          float lambda, int ntrials) {
  return Format_IO::Write("(a,i5,2(a,f14.6),a,i3)", head, cycle, chi2_label, chi2,
                          "  Marquardt-Lambda: ", lambda, "  Ntrials: ", ntrials);
}

// Relative change of chi2 in percent of the new value.  Two equal values
// make no change, also when both are 0 (a perfect fit), where the quotient
// would be 0/0.
float chi2_change_percent(float chi2, float chi2_old) {
  return chi2 == chi2_old ? 0.0f : 100.0f * std::fabs(chi2 - chi2_old) / chi2;
}

void write_convergence(Line_Sink& sink, int unit, std::string_view msg) {
  sink.put_line(msg);
  put(unit, "(/,a,/)", msg);
}

void write_ifail_line(Line_Sink& sink, int ifail) {
  sink.put_line(
      Format_IO::Write("(a,i3,a)", " => IFAIL /= 0 : ", ifail, " " + rtrim(Fitting_Error_Message)),
      ifail != 1);
}

// The help lines and the diagonal of the normal matrix after a failed fit.
void write_not_reached_help(int unit, int n) {
  put(unit, "(a)", "    If Chi2 is reasonably low, you may have reached the minimum");
  put(unit, "(a)", "    within the precision of the machine.                       ");
  put(unit, "(a)", "    Otherwise, look at the output file to search for the reason ");
  put(unit, "(a,/)", "    of anomalous behaviour and try to start from new parameters");
  put(unit, "(/,a,/)", " =>  Diagonal elements of LSQ-matrix before inversion");
  const Real_Matrix& C = Curvature_Matrix;
  for (int j = 1; j <= n; ++j) {
    const float c = j <= C.Rows && j <= C.Cols ? C(j - 1, j - 1) : 0.0f;
    put(unit, "(a,i3,a,i3,a,f16.6)", "    " + name40(Free_Names[sz(j - 1)]) + "  (", j, ",", j, ")",
        c);
  }
}

constexpr std::string_view Converged_Text =
    " => Convergence reached! : Chi2(old)-Chi2(new) < 0.000001 * Chi2(old)";
constexpr std::string_view Converged_Settled_Text =
    " => Convergence reached! : Chi2(old)-Chi2(new) < 0.00001 * Chi2(old)";

// ---------------------------------------------------------------------------
// Correlations and final list, shared by the Marquardt and LSQ listings.
// ---------------------------------------------------------------------------

// Turns the leading n x n block of Correlation_Matrix (inverse of the scaled
// curvature) into correlations in percent and lists those above the
// threshold, with first_names[i] and second_names[j] as the pair's names.
// A nonpositive diagonal element (a parameter no observation depends on)
// gives correlations of 0 in its row and column.
void list_correlations(int unit, const Fit_Conditions& cond, int n,
                       const std::vector<std::string>& first_names,
                       const std::vector<std::string>& second_names) {
  put(unit, "(/,a,/)", " => Correlation Matrix: ");
  ensure_block(Correlation_Matrix, n);
  ensure_block(Curvature_Matrix, n);
  Real_Matrix& c = Correlation_Matrix;
  const Real_Matrix& C = Curvature_Matrix;
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j) {
      const float s = C(i, i) * C(j, j);
      const float v = s > 0.0f ? c(i, j) / std::sqrt(s) : 0.0f;
      c(i, j) = v;
      c(j, i) = v;
    }
  for (int i = 0; i < n; ++i) {
    const float t = c(i, i) > 0.0f ? std::sqrt(c(i, i)) : 0.0f;
    for (int j = i; j < n; ++j) {
      const float den = c(j, j) > 0.0f ? t * std::sqrt(c(j, j)) : 0.0f;
      const float r = den > 0.0f ? 100.0f * c(i, j) / den : 0.0f;
      c(i, j) = r;
      c(j, i) = r;
    }
  }
  int count = 0;
  const float threshold = static_cast<float>(cond.Corr_Threshold);
  for (int i = 0; i < n - 1; ++i)
    for (int j = i + 1; j < n; ++j)
      if (c(i, j) > threshold) {
        ++count;
        put(unit, "(a,i4,a,i2,4a)", "    Correlation:", nearest_int(c(i, j)), " > ",
            cond.Corr_Threshold, "% for parameters:   ", first_names[sz(i)], " & ",
            second_names[sz(j)]);
      }
  if (count > 0)
    put(unit, "(/,a,i3,a,i2,a)", " => There are ", count, " values of Correlation > ",
        cond.Corr_Threshold, "%");
  else
    put(unit, "(/,a,i2,a)", " => There is no correlations greater than ", cond.Corr_Threshold,
        "% ");
  put(unit, "(/,/,a,/,a,/)", "      FINAL LIST OF REFINED PARAMETERS AND STANDARD DEVIATIONS",
      "      --------------------------------------------------------");
}

// Final list by model parameter and the final chi2.
void write_state_final_list(int unit, const Fit_State& state, float chi2) {
  put(unit, "(/,a,/)",
      "    #   Parameter name                       No.(Model)         Final-Value   Standard "
      "Deviation");
  const int np = param_count(state);
  int c = 0;
  for (int i = 0; i < np; ++i)
    if (state.Codes[sz(i)] != 0)
      put(unit, "(i5,a,i6,2f20.5)", ++c, "    " + name40(state.Names[sz(i)]), i + 1,
          state.Values[sz(i)], state.Sigmas[sz(i)]);
  put(unit, "(/,a,g13.5)", " => Final value of Chi2: ", chi2);
}

// Free_Names of positions 1..n as 40-character fields; right-adjusted ones
// have their trailing blanks moved to the front.
std::vector<std::string> free_name_fields(int n, bool right_adjust) {
  std::vector<std::string> v(sz(n));
  for (int j = 0; j < n; ++j) {
    const std::string s = name40(Free_Names[sz(j)]);
    v[sz(j)] = right_adjust ? right_adjusted(s) : s;
  }
  return v;
}

// The kernels' common input check: n >= 1, an n x n block in r, n elements
// in every vector, and pivots that are a numbering 1..n (a pivot outside it
// would index past the solution vector).
bool kernel_input_ok(int n, const Jacobian_Matrix& r, std::span<const int> ipvt,
                     std::initializer_list<std::size_t> sizes) {
  if (n <= 0 || r.Rows < n || r.Cols < n || ipvt.size() < sz(n)) return false;
  for (std::size_t s : sizes)
    if (s < sz(n)) return false;
  for (int j = 0; j < n; ++j)
    if (ipvt[sz(j)] < 1 || ipvt[sz(j)] > n) return false;
  return true;
}

int bounded_count(int n, std::initializer_list<std::size_t> sizes) {
  std::size_t m = static_cast<std::size_t>(std::max(n, 0));
  for (std::size_t s : sizes) m = std::min(m, s);
  return static_cast<int>(m);
}

}  // namespace

// ===========================================================================
// Marquardt step
// ===========================================================================

void Marquardt_Step(const Model_Routine& Model, std::span<const float> X, std::span<const float> Y,
                    std::span<float> W, int Nobs, const Fit_Conditions& Cond,
                    std::span<float> Vector, std::span<float> Sigma, float& Lambda,
                    std::span<float> Yc, float& Chi2, int& Ifail, int& Ntrials) {
  const int N = bounded_count(Nobs, {X.size(), Y.size(), W.size(), Yc.size()});
  const int n = bounded_count(Cond.Free_Count, {Vector.size(), Sigma.size(), sz(Max_Fit_Params)});
  Ifail = 0;
  Ntrials = 0;
  if (too_few_observations(N, n, Ifail, Ntrials)) return;
  std::vector<float> v(Vector.begin(), Vector.begin() + n), t, sigma;
  bool accepted = false;
  int trials = 0;
  marquardt_cycle(
      N, n, Y, W, Yc, Cond.Weight_Scheme, v, Lambda, Chi2, Ifail, trials, accepted, t, sigma,
      [&](int i, std::span<float> d) { Model(i + 1, X[sz(i)], Yc[sz(i)], v, d); },
      [&](std::span<const float> tv, int) {
        for (int i = 0; i < N; ++i) Model(i + 1, X[sz(i)], Yc[sz(i)], tv, {});
      });
  if (Ifail == 2) return;
  Ntrials = trials;
  std::copy(sigma.begin(), sigma.end(), Sigma.begin());
  if (accepted) std::copy(t.begin(), t.end(), Vector.begin());
}

void Marquardt_Step_State(const Model_Routine_State& Model, Fit_Data& Data,
                          const Fit_Conditions& Cond, Fit_State& State, float& Lambda, float& Chi2,
                          int& Ifail, int& Ntrials) {
  const int N = bounded_count(
      Data.Obs_Count, {Data.X.size(), Data.Y_Obs.size(), Data.Weights.size(), Data.Y_Calc.size()});
  std::vector<int> pos = running_free_list(State);
  const int n = bounded_count(Cond.Free_Count, {pos.size()});
  Ifail = 0;
  Ntrials = 0;
  if (too_few_observations(N, n, Ifail, Ntrials)) return;
  Fit_State copy = State;
  std::vector<float> v(sz(n)), t, sigma;
  for (int l = 0; l < n; ++l) v[sz(l)] = State.Values[sz(pos[sz(l)])];
  bool accepted = false;
  int trials = 0;
  marquardt_cycle(
      N, n, Data.Y_Obs, Data.Weights, Data.Y_Calc, Cond.Weight_Scheme, v, Lambda, Chi2, Ifail,
      trials, accepted, t, sigma,
      [&](int i, std::span<float> d) {
        Model(i + 1, Data.X[sz(i)], Data.Y_Calc[sz(i)], copy, true);
        for (int l = 0; l < n; ++l) d[sz(l)] = copy.Derivatives[sz(pos[sz(l)])];
      },
      [&](std::span<const float> tv, int T) {
        if (T > 1) copy = State;  // each trial starts from the caller's values
        for (int l = 0; l < n; ++l) copy.Values[sz(pos[sz(l)])] = tv[sz(l)];
        for (int i = 0; i < N; ++i) Model(i + 1, Data.X[sz(i)], Data.Y_Calc[sz(i)], copy, false);
      });
  Ntrials = trials;
  if (Ifail == 2) return;
  const int np = param_count(State);
  for (int k = 0; k < np; ++k) {
    New_Values[sz(k)] = State.Values[sz(k)];
    Shifts[sz(k)] = 0.0f;
    if (State.Codes[sz(k)] == 0) State.Sigmas[sz(k)] = 0.0f;
  }
  for (int l = 0; l < n; ++l) {
    const int k = pos[sz(l)];
    New_Values[sz(k)] = t[sz(l)];
    Shifts[sz(k)] = t[sz(l)] - State.Values[sz(k)];
    if (accepted) State.Sigmas[sz(k)] = sigma[sz(l)];
  }
}

// ===========================================================================
// Marquardt listings
// ===========================================================================

void Marquardt_Cycle_Listing(int Cycle, int Unit, float Chi2, const Fit_State& State) {
  put(Unit, "(/,/,a,i5,a,f14.6)", " => Cycle No.:", Cycle, "  Chi2 =", Chi2);
  put(Unit, "(/,/,a,/)",
      "    Name-Par                 No.      Old-Value          Change        New-Value         "
      "Sigma        "
      "Change/Sigma");
  const int np = param_count(State);
  int j = 0;
  for (int i = 0; i < np; ++i) {
    if (State.Codes[sz(i)] == 0) continue;
    const float s = State.Sigmas[sz(i)];
    const float ratio = s > 1.0e-36f ? Shifts[sz(i)] / s : 0.0f;
    put(Unit, "(a,i6,a,5f16.6)", " " + name40(Free_Names[sz(j)]), i + 1, " ", State.Values[sz(i)],
        Shifts[sz(i)], New_Values[sz(i)], s, ratio);
    ++j;
  }
}

void Marquardt_Final_Output(float Chi2, float Lambda, int Nobs, std::span<const float> X,
                            std::span<const float> Y, std::span<const float> Yc,
                            std::span<const float> W, int Unit, const Fit_Conditions& Cond,
                            const Fit_State& State, bool Write_Xy) {
  const int N = bounded_count(Nobs, {X.size(), Y.size(), Yc.size(), W.size()});
  const int n = std::clamp(Cond.Free_Count, 0, Max_Fit_Params);
  double sy = 0.0, sa = 0.0, sw = 0.0;
  for (int i = 0; i < N; ++i) {
    const float e = Y[sz(i)] - Yc[sz(i)];
    sy += Y[sz(i)];
    sa += std::fabs(e);
    sw += W[sz(i)] * (e * e);
  }
  const float rf = static_cast<float>(100.0 * sa / sy);
  const float rw = static_cast<float>(100.0 * std::sqrt(sw / sy));
  const float rex = static_cast<float>(100.0 * std::sqrt(static_cast<double>(N - n) / sy));
  put(Unit, "(/,3(a,f8.3))", "  Rfact= ", rf, "   Rwfact= ", rw, "   Rex= ", rex);
  put(Unit, "(/,a,f16.3)", "  Final value of Marquardt F-Lambda = ", Lambda);
  const std::vector<std::string> names = free_name_fields(n, false);
  list_correlations(Unit, Cond, n, names, names);
  write_state_final_list(Unit, State, Chi2);

  if (!Write_Xy) return;
  const int u = File_Units::Free_Unit();
  File_Units::Open_Options o;
  o.status = File_Units::Status::Replace;
  o.action = File_Units::Action::Write;
  int ios = u < 0 ? 1 : File_Units::Open(u, "LM_fit.xy", o);
  if (ios == 0)
    ios = File_Units::Write_Line(u, "!        X             Y-obs          Y-calc           Sigma");
  for (int i = 0; i < N && ios == 0; ++i)
    ios =
        File_Units::Write(u, "(4f16.4)", X[sz(i)], Y[sz(i)], Yc[sz(i)], std::sqrt(1.0f / W[sz(i)]));
  if (u >= 0 && File_Units::Is_Connected(u)) {
    const int cs = File_Units::Close(u);
    if (ios == 0) ios = cs;
  }
  if (ios != 0) set_error(" => Error writing the file LM_fit.xy: " + File_Units::Last_Error());
}

// ===========================================================================
// Marquardt drivers
// ===========================================================================

namespace {

// What differs between the two Marquardt drivers:
//   step(lambda, chi2, ifail, ntrials)   one cycle (packed: packs the values)
//   unpack()                             New_Values, Shifts, Sigmas of a cycle
//   not_reached(cycle, chi2, lambda, ntrials, sink)  messages of a failed fit
//   final_pass(lambda, chi2)             the pass at lambda 0 after convergence
//   final_output(chi2, lambda)           the final listing
struct Driver_Ops {
  std::function<void(float&, float&, int&, int&)> step;
  std::function<void()> unpack;
  std::function<void(int, float&, float, int, Line_Sink&)> not_reached;
  std::function<void(float&, float&)> final_pass;
  std::function<void(float, float)> final_output;
};

// The cycles of a Marquardt fit, shared by the two drivers.
void marquardt_cycles(Fit_Conditions& Cond, Fit_State& State, int Unit, float& Chi2,
                      std::span<std::string>* lines, int N, std::span<const float> X,
                      const Driver_Ops& ops) {
  float lambda = 0.001f;
  Cond.Converged = false;
  const std::vector<int> pos = running_free_list(State);
  const int n = static_cast<int>(pos.size());
  for (int j = 0; j < n; ++j) Free_Names[sz(j)] = cut40(State.Names[sz(pos[sz(j)])]);
  Cond.Free_Count = n;
  write_driver_header(Unit, Cond.Cycles, N, n, N > 0 ? X[0] : 0.0f, N > 0 ? X[sz(N - 1)] : 0.0f);
  Line_Sink sink(lines);

  const int np = param_count(State);
  float chi2_old = 1.0e30f;
  int ifail = 0, ntrials = 0, cycle = 0;
  bool converged = false, failed = false;
  for (cycle = 1; cycle <= Cond.Cycles; ++cycle) {
    ops.step(lambda, Chi2, ifail, ntrials);
    if (ifail != 0) {
      failed = true;
      break;
    }
    if (chi2_change_percent(Chi2, chi2_old) < 1.0e-4f) {
      converged = true;
      break;
    }
    chi2_old = Chi2;
    Cond.Converged = false;
    ops.unpack();
    if (Cond.Restore_Diverging) {
      const float limit = Cond.Max_Change_Percent * 0.01f;
      bool any = false;
      for (int j = 0; j < n; ++j) {
        const int i = pos[sz(j)];
        if (!diverges(State.Values[sz(i)], New_Values[sz(i)], limit)) continue;
        put_back(j, i, State.Values[sz(i)]);
        any = true;
      }
      if (any) write_restore_message(Unit, Cond.Max_Change_Percent);
    }
    sink.put_line(progress_line(" => Cycle No.:", cycle, "  Chi2 =", Chi2, lambda, ntrials));
    if (Cond.Cycles <= 50) Marquardt_Cycle_Listing(cycle, Unit, Chi2, State);
    for (int i = 0; i < np; ++i) State.Values[sz(i)] = New_Values[sz(i)];
  }

  if (failed) {
    write_ifail_line(sink, ifail);
    if (ifail == 1 && chi2_change_percent(Chi2, chi2_old) <= 0.001f) {
      write_convergence(sink, Unit, Converged_Settled_Text);
      converged = true;
    } else {
      ops.not_reached(cycle, Chi2, lambda, ntrials, sink);
      write_not_reached_help(Unit, n);
    }
  } else if (converged) {
    write_convergence(sink, Unit, Converged_Text);
  }
  if (converged) {
    Cond.Converged = true;
    lambda = 0.0f;
    ops.final_pass(lambda, Chi2);
  }
  ops.final_output(Chi2, lambda);
}

void packed_driver(const Model_Routine& Model, std::span<const float> X, std::span<const float> Y,
                   std::span<float> W, std::span<float> Yc, int Nobs, Fit_Conditions& Cond,
                   Fit_State& State, int Unit, float& Chi2, std::span<std::string>* lines) {
  const int N = bounded_count(Nobs, {X.size(), Y.size(), W.size(), Yc.size()});
  const std::vector<int> pos = running_free_list(State);
  const int n = static_cast<int>(pos.size()), np = param_count(State);
  // The free vector and its sigmas (the last accepted values at the final pass).
  std::vector<float> vec(sz(std::max(n, 1)), 0.0f), sig(sz(std::max(n, 1)), 0.0f);
  // New_Values, Shifts and Sigmas from the free vector; with set_values the
  // values too (final pass).
  auto unpack = [&](bool set_values) {
    for (int i = 0; i < np; ++i) {
      State.Sigmas[sz(i)] = 0.0f;
      New_Values[sz(i)] = State.Values[sz(i)];
      Shifts[sz(i)] = 0.0f;
    }
    for (int j = 0; j < n; ++j) {
      const int i = pos[sz(j)];
      New_Values[sz(i)] = vec[sz(j)];
      State.Sigmas[sz(i)] = sig[sz(j)];
      Shifts[sz(i)] = vec[sz(j)] - State.Values[sz(i)];
      if (set_values) {
        Free_Names[sz(j)] = cut40(State.Names[sz(i)]);
        State.Values[sz(i)] = vec[sz(j)];
      }
    }
  };
  Driver_Ops ops;
  ops.step = [&](float& lambda, float& chi2, int& ifail, int& ntrials) {
    for (int j = 0; j < n; ++j) vec[sz(j)] = State.Values[sz(pos[sz(j)])];
    Marquardt_Step(Model, X, Y, W, N, Cond, vec, sig, lambda, Yc, chi2, ifail, ntrials);
  };
  ops.unpack = [&] { unpack(false); };
  ops.not_reached = [&](int, float&, float, int, Line_Sink& sink) {
    sink.put_line(
        " => Marquardt convergence not reached (F-lambda increased too much, see output file).");
    put(Unit, "(/,a)", " => Marquardt convergence not reached (F-lambda increased too much).");
  };
  ops.final_pass = [&](float& lambda, float& chi2) {
    int ifail = 0, ntrials = 0;
    Marquardt_Step(Model, X, Y, W, N, Cond, vec, sig, lambda, Yc, chi2, ifail, ntrials);
    unpack(true);
  };
  ops.final_output = [&](float chi2, float lambda) {
    Marquardt_Final_Output(chi2, lambda, N, X, Y, Yc, W, Unit, Cond, State);
  };
  marquardt_cycles(Cond, State, Unit, Chi2, lines, N, X, ops);
}

void data_driver(const Model_Routine_State& Model, Fit_Data& Data, Fit_Conditions& Cond,
                 Fit_State& State, int Unit, float& Chi2, std::span<std::string>* lines) {
  const int N = bounded_count(
      Data.Obs_Count, {Data.X.size(), Data.Y_Obs.size(), Data.Weights.size(), Data.Y_Calc.size()});
  Driver_Ops ops;
  ops.step = [&](float& lambda, float& chi2, int& ifail, int& ntrials) {
    Marquardt_Step_State(Model, Data, Cond, State, lambda, chi2, ifail, ntrials);
  };
  ops.unpack = [] {};  // the step has set New_Values, Shifts and Sigmas
  ops.not_reached = [&](int cycle, float& chi2, float lambda, int ntrials, Line_Sink& sink) {
    // The curve and chi2 of the current values.
    for (int i = 0; i < N; ++i) Model(i + 1, Data.X[sz(i)], Data.Y_Calc[sz(i)], State, false);
    chi2 =
        Weighted_Chi2(std::max(N - Cond.Free_Count, 1), N, Data.Y_Obs, Data.Weights, Data.Y_Calc);
    const std::string msg =
        progress_line(" => Marquardt convergence not reached! Cycle No.:", cycle,
                      "  Last Chi2 =", chi2, lambda, ntrials);
    sink.put_line(msg);
    put(Unit, "(/,a)", rtrim(msg));
  };
  ops.final_pass = [&](float& lambda, float& chi2) {
    int ifail = 0, ntrials = 0;
    Marquardt_Step_State(Model, Data, Cond, State, lambda, chi2, ifail, ntrials);
  };
  ops.final_output = [&](float chi2, float lambda) {
    Marquardt_Final_Output(chi2, lambda, N, Data.X, Data.Y_Obs, Data.Y_Calc, Data.Weights, Unit,
                           Cond, State);
  };
  marquardt_cycles(Cond, State, Unit, Chi2, lines, N, Data.X, ops);
}

}  // namespace

void Marquardt_Fit_Driver(const Model_Routine& Model, std::span<const float> X,
                          std::span<const float> Y, std::span<float> W, std::span<float> Yc,
                          int Nobs, Fit_Conditions& Cond, Fit_State& State, int Unit, float& Chi2) {
  packed_driver(Model, X, Y, W, Yc, Nobs, Cond, State, Unit, Chi2, nullptr);
}

void Marquardt_Fit_Driver(const Model_Routine& Model, std::span<const float> X,
                          std::span<const float> Y, std::span<float> W, std::span<float> Yc,
                          int Nobs, Fit_Conditions& Cond, Fit_State& State, int Unit, float& Chi2,
                          std::span<std::string> Output_Lines) {
  packed_driver(Model, X, Y, W, Yc, Nobs, Cond, State, Unit, Chi2, &Output_Lines);
}

void Marquardt_Fit_Data_Driver(const Model_Routine_State& Model, Fit_Data& Data,
                               Fit_Conditions& Cond, Fit_State& State, int Unit, float& Chi2) {
  data_driver(Model, Data, Cond, State, Unit, Chi2, nullptr);
}

void Marquardt_Fit_Data_Driver(const Model_Routine_State& Model, Fit_Data& Data,
                               Fit_Conditions& Cond, Fit_State& State, int Unit, float& Chi2,
                               std::span<std::string> Output_Lines) {
  data_driver(Model, Data, Cond, State, Unit, Chi2, &Output_Lines);
}

// ===========================================================================
// Listings and helpers for every fit
// ===========================================================================

void Write_LSQ_Results(float chi2, int unit, const Fit_Conditions& cond,
                       std::span<const float> values, std::span<const float> sigmas,
                       std::span<const std::string> names) {
  const int n = bounded_count(cond.Free_Count, {values.size(), sigmas.size(), names.size()});
  std::size_t len = 0;
  for (int j = 0; j < n; ++j) len = std::max(len, names[sz(j)].size());
  std::vector<std::string> left(sz(n)), plain(sz(n));
  for (int j = 0; j < n; ++j) {
    plain[sz(j)] = names[sz(j)];
    plain[sz(j)].resize(len, ' ');
    left[sz(j)] = right_adjusted(plain[sz(j)]);
  }
  list_correlations(unit, cond, n, left, plain);
  put(unit, "(/,a,/)", "    Parameter name     No.(LSQ)         Final-Value   Standard Deviation");
  for (int j = 0; j < n; ++j)
    put(unit, "(a,i6,2f20.5)", "    " + plain[sz(j)], j + 1, values[sz(j)], sigmas[sz(j)]);
  put(unit, "(/,a,g13.5)", " => Final value of Chi2: ", chi2);
}

void Write_LSQ_Results_State(float chi2, int unit, const Fit_Conditions& cond,
                             const Fit_State& state) {
  const int n = std::clamp(cond.Free_Count, 0, Max_Fit_Params);
  list_correlations(unit, cond, n, free_name_fields(n, true), free_name_fields(n, false));
  write_state_final_list(unit, state, chi2);
}

float Weighted_Chi2(int nf, int n, std::span<const float> obs, std::span<const float> w,
                    std::span<const float> calc) {
  const int k = bounded_count(n, {obs.size(), w.size(), calc.size()});
  const float s = weighted_square_sum(k, obs, w, calc);
  return nf == 0 ? s : s / static_cast<float>(nf);
}

void Check_Local_Divergence(std::span<float> vector, std::span<float> sigma, bool& diverged,
                            const Fit_Conditions& cond, const Fit_State& state) {
  diverged = false;
  const float limit = 0.01f * cond.Max_Change_Percent;
  const std::vector<int> pos = running_free_list(state);
  const int n = bounded_count(static_cast<int>(pos.size()), {vector.size(), sigma.size()});
  for (int j = 0; j < n; ++j) {
    const int i = pos[sz(j)];
    const float old = state.Values[sz(i)];
    if (!diverges(old, vector[sz(j)], limit)) continue;
    diverged = true;
    vector[sz(j)] = old;
    sigma[sz(j)] = 0.0f;
    put_back(j, i, old);
  }
}

// ===========================================================================
// Levenberg-Marquardt kernels
// ===========================================================================

void Qr_Factor(int m, int n, Jacobian_Matrix& a, bool pivot, std::span<int> ipvt,
               std::span<float> rdiag, std::span<float> acnorm) {
  if (m <= 0 || n <= 0 || a.Rows < m || a.Cols < n || rdiag.size() < sz(n) ||
      acnorm.size() < sz(n) || (pivot && ipvt.size() < sz(n)))
    return;
  std::vector<float> wa(sz(n));
  for (int j = 0; j < n; ++j) {
    acnorm[sz(j)] = Scaled_Norm(m, std::span<const float>(a.Column(j), sz(m)));
    rdiag[sz(j)] = acnorm[sz(j)];
    wa[sz(j)] = rdiag[sz(j)];
    if (pivot) ipvt[sz(j)] = j + 1;
  }
  const int minmn = std::min(m, n);
  for (int j = 0; j < minmn; ++j) {
    if (pivot) {
      int kmax = j;
      for (int k = j; k < n; ++k)
        if (rdiag[sz(k)] > rdiag[sz(kmax)]) kmax = k;
      if (kmax != j) {
        std::swap_ranges(a.Column(j), a.Column(j) + m, a.Column(kmax));
        rdiag[sz(kmax)] = rdiag[sz(j)];
        wa[sz(kmax)] = wa[sz(j)];
        std::swap(ipvt[sz(j)], ipvt[sz(kmax)]);
      }
    }
    float* aj = a.Column(j);
    float ajnorm = Scaled_Norm(m - j, std::span<const float>(aj + j, sz(m - j)));
    if (ajnorm != 0.0f) {
      if (aj[j] < 0.0f) ajnorm = -ajnorm;
      for (int i = j; i < m; ++i) aj[i] /= ajnorm;
      aj[j] += 1.0f;
      for (int k = j + 1; k < n; ++k) {
        float* ak = a.Column(k);
        const float t = dot(aj + j, ak + j, m - j) / aj[j];
        for (int i = j; i < m; ++i) ak[i] -= t * aj[i];
        if (pivot && rdiag[sz(k)] != 0.0f) {
          const float q = ak[j] / rdiag[sz(k)];
          rdiag[sz(k)] *= std::sqrt(std::max(0.0f, 1.0f - q * q));
          const float r = rdiag[sz(k)] / wa[sz(k)];
          if (0.05f * (r * r) <= Epsmch) {
            rdiag[sz(k)] =
                Scaled_Norm(m - j - 1, std::span<const float>(ak + j + 1, sz(m - j - 1)));
            wa[sz(k)] = rdiag[sz(k)];
          }
        }
      }
    }
    rdiag[sz(j)] = -ajnorm;
  }
}

void Qr_Solve(int n, Jacobian_Matrix& r, std::span<const int> ipvt, std::span<const float> diag,
              std::span<const float> qtb, std::span<float> x, std::span<float> sdiag) {
  if (!kernel_input_ok(n, r, ipvt, {diag.size(), qtb.size(), x.size(), sdiag.size()})) return;
  std::vector<float> wa(sz(n));
  // Copy R to the lower triangle and keep its diagonal in x.
  for (int j = 0; j < n; ++j) {
    for (int i = j; i < n; ++i) r(i, j) = r(j, i);
    x[sz(j)] = r(j, j);
    wa[sz(j)] = qtb[sz(j)];
  }
  // Eliminate the diagonal matrix D by Givens rotations.
  for (int j = 0; j < n; ++j) {
    const int l = ipvt[sz(j)] - 1;
    if (diag[sz(l)] != 0.0f) {
      for (int k = j; k < n; ++k) sdiag[sz(k)] = 0.0f;
      sdiag[sz(j)] = diag[sz(l)];
      float qtbpj = 0.0f;
      for (int k = j; k < n; ++k) {
        if (sdiag[sz(k)] == 0.0f) continue;
        float cs, sn;
        if (std::fabs(r(k, k)) < std::fabs(sdiag[sz(k)])) {
          const float cotan = r(k, k) / sdiag[sz(k)];
          sn = 0.5f / std::sqrt(0.25f + 0.25f * cotan * cotan);
          cs = sn * cotan;
        } else {
          const float tn = sdiag[sz(k)] / r(k, k);
          cs = 0.5f / std::sqrt(0.25f + 0.25f * tn * tn);
          sn = cs * tn;
        }
        r(k, k) = cs * r(k, k) + sn * sdiag[sz(k)];
        const float t = cs * wa[sz(k)] + sn * qtbpj;
        qtbpj = -sn * wa[sz(k)] + cs * qtbpj;
        wa[sz(k)] = t;
        for (int i = k + 1; i < n; ++i) {
          const float u = cs * r(i, k) + sn * sdiag[sz(i)];
          sdiag[sz(i)] = -sn * r(i, k) + cs * sdiag[sz(i)];
          r(i, k) = u;
        }
      }
    }
    sdiag[sz(j)] = r(j, j);
    r(j, j) = x[sz(j)];
  }
  // Solve the triangular system; a singular one gets a least-squares answer.
  int nsing = n;
  for (int j = 0; j < n; ++j) {
    if (sdiag[sz(j)] == 0.0f && nsing == n) nsing = j;
    if (nsing < n) wa[sz(j)] = 0.0f;
  }
  for (int j = nsing - 1; j >= 0; --j) {
    float s = 0.0f;
    for (int i = j + 1; i < nsing; ++i) s += r(i, j) * wa[sz(i)];
    wa[sz(j)] = (wa[sz(j)] - s) / sdiag[sz(j)];
  }
  for (int j = 0; j < n; ++j) x[sz(ipvt[sz(j)] - 1)] = wa[sz(j)];
}

void Lm_Parameter(int n, Jacobian_Matrix& r, std::span<const int> ipvt, std::span<const float> diag,
                  std::span<const float> qtb, float delta, float& par, std::span<float> x,
                  std::span<float> sdiag) {
  if (!kernel_input_ok(n, r, ipvt, {diag.size(), qtb.size(), x.size(), sdiag.size()})) return;
  std::vector<float> wa1(sz(n)), wa2(sz(n));
  auto norm = [n](const std::vector<float>& v) { return Scaled_Norm(n, v); };
  // wa1 = the pivoted, scaled direction D^2 x / |D x| (wa2 holding D x).
  auto scaled_direction = [&](float dxnorm) {
    for (int j = 0; j < n; ++j) {
      const int l = ipvt[sz(j)] - 1;
      wa1[sz(j)] = diag[sz(l)] * (wa2[sz(l)] / dxnorm);
    }
  };
  // Gauss-Newton direction (least squares when R is singular).
  int nsing = n;
  for (int j = 0; j < n; ++j) {
    wa1[sz(j)] = qtb[sz(j)];
    if (r(j, j) == 0.0f && nsing == n) nsing = j;
    if (nsing < n) wa1[sz(j)] = 0.0f;
  }
  for (int j = nsing - 1; j >= 0; --j) {
    wa1[sz(j)] /= r(j, j);
    const float t = wa1[sz(j)];
    for (int i = 0; i < j; ++i) wa1[sz(i)] -= r(i, j) * t;
  }
  for (int j = 0; j < n; ++j) x[sz(ipvt[sz(j)] - 1)] = wa1[sz(j)];

  int iter = 0;
  for (int j = 0; j < n; ++j) wa2[sz(j)] = diag[sz(j)] * x[sz(j)];
  float dxnorm = norm(wa2);
  float fp = dxnorm - delta;
  if (fp > 0.1f * delta) {
    // Lower bound parl of the zero of the secular function.
    float parl = 0.0f;
    if (nsing == n) {
      scaled_direction(dxnorm);
      for (int j = 0; j < n; ++j) {
        float s = 0.0f;
        for (int i = 0; i < j; ++i) s += r(i, j) * wa1[sz(i)];
        wa1[sz(j)] = (wa1[sz(j)] - s) / r(j, j);
      }
      const float t = norm(wa1);
      parl = ((fp / delta) / t) / t;
    }
    // Upper bound paru.
    for (int j = 0; j < n; ++j) {
      float s = 0.0f;
      for (int i = 0; i <= j; ++i) s += r(i, j) * qtb[sz(i)];
      wa1[sz(j)] = s / diag[sz(ipvt[sz(j)] - 1)];
    }
    const float gnorm = norm(wa1);
    float paru = gnorm / delta;
    if (paru == 0.0f) paru = Dwarf / std::min(delta, 0.1f);
    par = std::max(par, parl);
    par = std::min(par, paru);
    if (par == 0.0f) par = gnorm / dxnorm;
    for (;;) {
      ++iter;
      if (par == 0.0f) par = std::max(Dwarf, 0.001f * paru);
      const float sp = std::sqrt(par);
      for (int j = 0; j < n; ++j) wa1[sz(j)] = sp * diag[sz(j)];
      Qr_Solve(n, r, ipvt, wa1, qtb, x, sdiag);
      for (int j = 0; j < n; ++j) wa2[sz(j)] = diag[sz(j)] * x[sz(j)];
      dxnorm = norm(wa2);
      const float temp = fp;
      fp = dxnorm - delta;
      if (std::fabs(fp) <= 0.1f * delta || (parl == 0.0f && fp <= temp && temp < 0.0f) ||
          iter == 10)
        break;
      // Newton correction.
      scaled_direction(dxnorm);
      for (int j = 0; j < n; ++j) {
        wa1[sz(j)] /= sdiag[sz(j)];
        const float t = wa1[sz(j)];
        for (int i = j + 1; i < n; ++i) wa1[sz(i)] -= r(i, j) * t;
      }
      const float t = norm(wa1);
      const float parc = ((fp / delta) / t) / t;
      if (fp > 0.0f) parl = std::max(parl, par);
      if (fp < 0.0f) paru = std::min(paru, par);
      par = std::max(parl, par + parc);
    }
  }
  if (iter == 0) par = 0.0f;
}

void Forward_Difference_Jacobian(const Residual_Routine& fcn, int m, int n, std::span<float> x,
                                 std::span<const float> fvec, Jacobian_Matrix& fjac, int& iflag,
                                 float epsfcn) {
  Difference_Param_Count = n;
  Difference_Residual_Count = m;
  if (m < 0 || n < 0 || x.size() < sz(n) || fvec.size() < sz(m)) return;
  if (fjac.Rows != m || fjac.Cols != n) fjac = Jacobian_Matrix(m, n);
  std::vector<float> wa(sz(std::max(m, 0)));
  const float eps = std::sqrt(std::max(epsfcn, Epsmch));
  for (int j = 0; j < n; ++j) {
    const float t = x[sz(j)];
    float h = eps * std::fabs(t);
    if (h == 0.0f) h = eps;
    x[sz(j)] = t + h;
    fcn(m, n, std::span<const float>(x.data(), sz(n)), std::span<float>(wa), iflag);
    if (iflag < 0) return;
    x[sz(j)] = t;
    float* col = fjac.Column(j);
    for (int i = 0; i < m; ++i) col[i] = (wa[sz(i)] - fvec[sz(i)]) / h;
  }
}

// ===========================================================================
// Levenberg-Marquardt cores
// ===========================================================================

namespace {

// The minimisation shared by the analytic and the finite-difference cores.
// residual(x, f, iflag) evaluates f at x (iflag 1); jacobian(iflag) fills
// fjac at the current x (counting its own evaluations); progress(iflag)
// makes the progress call with the current x, fvec (and fjac).
template <class Residual, class Jacobian, class Progress>
void lm_minimise(int m, int n, std::span<float> x, std::span<float> fvec, Jacobian_Matrix& fjac,
                 float ftol, float xtol, float gtol, int maxfev, int mode, float factor, int nprint,
                 int& info, int& nfev, std::span<int> ipvt, Residual&& residual,
                 Jacobian&& jacobian, Progress&& progress) {
  info = 0;
  nfev = 0;
  int iflag = 0;
  auto finish = [&] {
    if (iflag < 0) info = iflag;
    iflag = 0;
    if (nprint > 0) progress(iflag);
  };
  // Arrays shorter than the problem are improper input too.
  if (n <= 0 || m < n || ftol < 0.0f || xtol < 0.0f || gtol < 0.0f || maxfev <= 0 ||
      factor <= 0.0f || x.size() < sz(n) || fvec.size() < sz(m) || ipvt.size() < sz(n)) {
    finish();
    return;
  }
  if (fjac.Rows != m || fjac.Cols != n) fjac = Jacobian_Matrix(m, n);
  std::vector<float> diag(sz(n), 1.0f), qtf(sz(n)), wa1(sz(n)), wa2(sz(n)), wa3(sz(n)), wa4(sz(m));
  auto nnorm = [n](const std::vector<float>& v) { return Scaled_Norm(n, v); };

  iflag = 1;
  residual(std::span<const float>(x.data(), sz(n)), fvec, iflag);
  nfev = 1;
  if (iflag < 0) {
    finish();
    return;
  }
  float fnorm = Scaled_Norm(m, fvec);
  float par = 0.0f, delta = 0.0f, xnorm = 0.0f;
  int iter = 1;

  for (;;) {  // outer iteration
    iflag = 2;
    jacobian(iflag);
    if (iflag < 0) {
      finish();
      return;
    }
    if (nprint > 0) {
      iflag = 0;
      if ((iter - 1) % nprint == 0) progress(iflag);
      if (iflag < 0) {
        finish();
        return;
      }
    }
    Qr_Factor(m, n, fjac, true, ipvt, wa1, wa2);
    if (iter == 1) {
      if (mode == 1)
        for (int j = 0; j < n; ++j) diag[sz(j)] = wa2[sz(j)] == 0.0f ? 1.0f : wa2[sz(j)];
      for (int j = 0; j < n; ++j) wa3[sz(j)] = diag[sz(j)] * x[sz(j)];
      xnorm = nnorm(wa3);
      delta = factor * xnorm;
      if (delta == 0.0f) delta = factor;
    }
    // qtf = Q^T fvec, and R's diagonal back in place.
    std::copy(fvec.begin(), fvec.begin() + m, wa4.begin());
    for (int j = 0; j < n; ++j) {
      const float* cj = fjac.Column(j);
      if (cj[j] != 0.0f) {
        const float t = -dot(cj + j, wa4.data() + j, m - j) / cj[j];
        for (int i = j; i < m; ++i) wa4[sz(i)] += cj[i] * t;
      }
      fjac(j, j) = wa1[sz(j)];
      qtf[sz(j)] = wa4[sz(j)];
    }
    // Scaled gradient norm.
    float gnorm = 0.0f;
    if (fnorm != 0.0f) {
      for (int j = 0; j < n; ++j) {
        const int l = ipvt[sz(j)] - 1;
        if (wa2[sz(l)] == 0.0f) continue;
        float s = 0.0f;
        for (int i = 0; i <= j; ++i) s += fjac(i, j) * (qtf[sz(i)] / fnorm);
        gnorm = std::max(gnorm, std::fabs(s / wa2[sz(l)]));
      }
    }
    if (gnorm <= gtol) {
      info = 4;
      finish();
      return;
    }
    if (mode == 1)
      for (int j = 0; j < n; ++j) diag[sz(j)] = std::max(diag[sz(j)], wa2[sz(j)]);

    float ratio = 0.0f;
    do {  // inner iteration
      Lm_Parameter(n, fjac, ipvt, diag, qtf, delta, par, wa1, wa2);
      for (int j = 0; j < n; ++j) {
        wa1[sz(j)] = -wa1[sz(j)];
        wa2[sz(j)] = x[sz(j)] + wa1[sz(j)];
        wa3[sz(j)] = diag[sz(j)] * wa1[sz(j)];
      }
      const float pnorm = nnorm(wa3);
      if (iter == 1) delta = std::min(delta, pnorm);
      iflag = 1;
      residual(std::span<const float>(wa2), std::span<float>(wa4), iflag);
      ++nfev;
      if (iflag < 0) {
        finish();
        return;
      }
      const float fnorm1 = Scaled_Norm(m, wa4);
      float actred = -1.0f;
      if (0.1f * fnorm1 < fnorm) {
        const float q = fnorm1 / fnorm;
        actred = 1.0f - q * q;
      }
      for (int j = 0; j < n; ++j) {
        wa3[sz(j)] = 0.0f;
        const float t = wa1[sz(ipvt[sz(j)] - 1)];
        for (int i = 0; i <= j; ++i) wa3[sz(i)] += fjac(i, j) * t;
      }
      const float temp1 = nnorm(wa3) / fnorm;
      const float temp2 = std::sqrt(par) * pnorm / fnorm;
      const float prered = temp1 * temp1 + temp2 * temp2 / 0.5f;
      const float dirder = -(temp1 * temp1 + temp2 * temp2);
      ratio = prered != 0.0f ? actred / prered : 0.0f;
      if (ratio <= 0.25f) {
        float temp = actred >= 0.0f ? 0.5f : 0.5f * dirder / (dirder + 0.5f * actred);
        if (0.1f * fnorm1 >= fnorm || temp < 0.1f) temp = 0.1f;
        delta = temp * std::min(delta, pnorm / 0.1f);
        par = par / temp;
      } else if (par == 0.0f || ratio >= 0.75f) {
        delta = pnorm / 0.5f;
        par = 0.5f * par;
      }
      if (ratio >= 1.0e-4f) {  // successful step
        for (int j = 0; j < n; ++j) {
          x[sz(j)] = wa2[sz(j)];
          wa2[sz(j)] = diag[sz(j)] * x[sz(j)];
        }
        std::copy(wa4.begin(), wa4.end(), fvec.begin());
        xnorm = nnorm(wa2);
        fnorm = fnorm1;
        ++iter;
      }
      const bool f_conv = std::fabs(actred) <= ftol && prered <= ftol && 0.5f * ratio <= 1.0f;
      if (f_conv) info = 1;
      if (delta <= xtol * xnorm) info = 2;
      if (f_conv && info == 2) info = 3;
      if (info != 0) {
        finish();
        return;
      }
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

void Lm_Der_Core(const Residual_Jacobian_Routine& fcn, int m, int n, std::span<float> x,
                 std::span<float> fvec, Jacobian_Matrix& fjac, float ftol, float xtol, float gtol,
                 int maxfev, int mode, float factor, int nprint, int& info, int& nfev, int& njev,
                 std::span<int> ipvt) {
  njev = 0;
  const std::span<const float> xc(x.data(), sz(std::max(n, 0)));
  lm_minimise(
      m, n, x, fvec, fjac, ftol, xtol, gtol, maxfev, mode, factor, nprint, info, nfev, ipvt,
      [&](std::span<const float> at, std::span<float> f, int& iflag) {
        fcn(m, n, at, f, fjac, iflag);
      },
      [&](int& iflag) {
        fcn(m, n, xc, fvec, fjac, iflag);
        ++njev;
      },
      [&](int& iflag) { fcn(m, n, xc, fvec, fjac, iflag); });
}

void Lm_Numeric_Core(const Residual_Routine& fcn, int m, int n, std::span<float> x,
                     std::span<float> fvec, float ftol, float xtol, float gtol, int maxfev,
                     float epsfcn, int mode, float factor, int nprint, int& info, int& nfev,
                     Jacobian_Matrix& fjac, std::span<int> ipvt) {
  const std::span<const float> xc(x.data(), sz(std::max(n, 0)));
  lm_minimise(
      m, n, x, fvec, fjac, ftol, xtol, gtol, maxfev, mode, factor, nprint, info, nfev, ipvt,
      [&](std::span<const float> at, std::span<float> f, int& iflag) { fcn(m, n, at, f, iflag); },
      [&](int& iflag) {
        Forward_Difference_Jacobian(fcn, m, n, x, fvec, fjac, iflag, epsfcn);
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
  Lm_Der_Core(fcn, m, n, x, fvec, fjac, tol, tol, 0.0f, 100 * (n + 1), 1, 100.0f, nprint, info,
              nfev, njev, ipvt);
  if (info == 8) info = 4;
}

void Lm_Numeric_Simple(const Residual_Routine& fcn, int m, int n, std::span<float> x,
                       std::span<float> fvec, float tol, int nprint, int& info,
                       std::span<int> ipvt) {
  info = 0;
  if (n <= 0 || m < n || tol < 0.0f) return;
  Jacobian_Matrix fjac(m, n);
  int nfev = 0;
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
float lm_chi2(float fnorm, int m, int n) {
  return fnorm < 1.0e5f ? fnorm * fnorm / static_cast<float>(std::max(1, m - n)) : fnorm;
}

// Free vector from a Fit_State by its mapping rule; also names the free
// parameters.  Codes outside 1..n under the numbered rule are ignored.
void pack_state(const Fit_State& s, int n, std::vector<float>& x) {
  const int np = param_count(s);
  x.assign(sz(n), 0.0f);
  if (s.Codes_Are_Numbers) {
    for (int k = 1; k <= n; ++k)
      for (int i = 0; i < np; ++i)
        if (s.Codes[sz(i)] == k) {
          x[sz(k - 1)] = s.Values[sz(i)];
          Free_Names[sz(k - 1)] = cut40(s.Names[sz(i)]);
          break;
        }
  } else {
    int j = 0;
    for (int i = 0; i < np && j < n; ++i)
      if (s.Codes[sz(i)] != 0) {
        x[sz(j)] = s.Values[sz(i)];
        Free_Names[sz(j)] = cut40(s.Names[sz(i)]);
        ++j;
      }
  }
}

// Fitted values and standard deviations back into the Fit_State.  A shared
// free parameter moves each model parameter by its multiplier; the standard
// deviation scales by the multiplier's magnitude (never negative).
void unpack_state(Fit_State& s, int n, const std::vector<float>& start_values,
                  const std::vector<float>& x, const std::vector<float>& x0,
                  const std::vector<float>& sigma) {
  const int np = param_count(s);
  int j = 0;
  for (int i = 0; i < np; ++i) {
    const int code = s.Codes[sz(i)];
    if (code == 0) {
      s.Sigmas[sz(i)] = 0.0f;
      continue;
    }
    if (s.Codes_Are_Numbers) {
      if (code < 1 || code > n) continue;
      const float mult = s.Multipliers[sz(i)];
      s.Values[sz(i)] = start_values[sz(i)] + mult * (x[sz(code - 1)] - x0[sz(code - 1)]);
      s.Sigmas[sz(i)] = std::fabs(mult) * sigma[sz(code - 1)];
    } else if (j < n) {
      s.Values[sz(i)] = x[sz(j)];
      s.Sigmas[sz(i)] = sigma[sz(j)];
      ++j;
    }
  }
}

// The diagnostic listing of the finite-difference driver.
void write_values(int unit, const std::vector<float>& v) { put(unit, LM_Listing_Format, v); }

// Standard deviations from the last factorised Jacobian: J^T J rebuilt from
// R and the pivots, scaled to unit diagonal, inverted.  A singular inverse
// sets Fitting_Error.
void lm_sigmas(LM_Form form, int n, const Jacobian_Matrix& fjac, std::span<const int> ipvt,
               std::vector<float>& sigma, int& info, std::string& info_text,
               std::optional<int> unit) {
  sigma.assign(sz(n), 0.0f);
  for (int k = 0; k < n; ++k)
    if (ipvt[sz(k)] < 1 || ipvt[sz(k)] > n) return;  // no factorisation was formed
  Real_Matrix& C = Curvature_Matrix;
  zero_square(C, n);
  for (int k = 0; k < n; ++k)
    for (int l = 0; l < n; ++l) {
      float s = 0.0f;
      for (int i = 0; i <= std::min(k, l); ++i) s += fjac(i, k) * fjac(i, l);
      C(ipvt[sz(k)] - 1, ipvt[sz(l)] - 1) = s;
    }
  std::vector<float> d(sz(n));
  for (int k = 0; k < n; ++k) d[sz(k)] = C(k, k) > 0.0f ? C(k, k) : 1.0f;
  Real_Matrix& M = Correlation_Matrix;
  zero_square(M, n);
  const float diag_value = form == LM_Form::Numeric ? 1.0001f : 1.00001f;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      M(i, j) = i == j ? diag_value : C(i, j) / std::sqrt(d[sz(i)] * d[sz(j)]);
  const bool listing = form == LM_Form::Numeric && unit.has_value();
  if (listing) {
    const int u = *unit;
    LM_Listing_Format = Format_IO::Write("(a,i4,a)", "(", std::clamp(n, 1, 9999), "g10.3)");
    LM_Listing_Format.resize(20, ' ');
    put(u, "(a,i5,a,/)", "  Output pseudo-Jacobian for ", n, " free parameters");
    std::vector<float> row(sz(n));
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) row[sz(j)] = fjac(i, j);
      write_values(u, row);
    }
    put(u, "(/,a,i5,a,/)", "  Diagonal of the calculated Curvature matrix for ", n,
        " free parameters");
    for (int k = 0; k < n; ++k) row[sz(k)] = C(k, k);
    write_values(u, row);
    const auto [mn, mx] = std::minmax_element(M.Data.begin(), M.Data.end());
    put(u, "(a,g14.4)", "  Maxvalue of Correl before inversion: ", *mx);
    put(u, "(a,g14.4)", "  Minvalue of Correl before inversion: ", *mn);
  }
  bool singular = false;
  ORBX_Numerics::Invert_Matrix_LU(M, M, singular);
  if (listing) {
    const int u = *unit;
    std::vector<float> row(sz(n));
    put(u, "(/,a,i5,a,/)", "  Diagonal of the Inverse Correlation matrix for ", n,
        " free parameters");
    for (int k = 0; k < n; ++k) row[sz(k)] = M(k, k);
    write_values(u, row);
    put(u, "(/,a,i5,a,/)", "  Variances for ", n, " free parameters");
    for (int k = 0; k < n; ++k) row[sz(k)] = M(k, k) / C(k, k);
    write_values(u, row);
  }
  if (!singular) {
    for (int k = 0; k < n; ++k) sigma[sz(k)] = std::sqrt(std::fabs(M(k, k) / d[sz(k)]));
    return;
  }
  if (form == LM_Form::Numeric) {
    for (int k = 0; k < n; ++k)
      sigma[sz(k)] = C(k, k) <= 0.0f ? 99999.9f : std::sqrt(std::fabs(M(k, k) / C(k, k)));
    set_error(
        " => Singular Matrix at the end of LM_Der for calculating std deviations ... provided "
        "sigmas are dubious!");
    return;
  }
  for (int k = 0; k < n; ++k)
    if (M(k, k) <= 0.0f) {
      info = 0;
      info_text =
          Format_IO::Write("(a,i3)", "Final Singular Matrix!, problem with parameter #", k + 1);
      break;
    }
  set_error(" Singular Matrix at the end of LM_Der for calculating std deviations ...");
}

// Outcome text and Converged by the outcome code.
void lm_outcome(LM_Form form, int info, float chi2_0, Fit_Conditions& cond,
                std::string& info_text) {
  const std::string lead = form == LM_Form::Numeric ? "    " : "     ";
  const float tol = cond.Tolerance;
  switch (info) {
    case 1:
      info_text = Format_IO::Write(
          "(a,f12.5,a,e12.5)", "Initial Chi2:", chi2_0,
          "     Convergence reached: The relative error in the sum of squares is at most ", tol);
      break;
    case 2:
      info_text = Format_IO::Write(
          "(a,f12.5,a,e12.5)", "Initial Chi2:", chi2_0,
          "     Convergence reached: The relative error between x and the solution is at most ",
          tol);
      break;
    case 3:
      info_text = Format_IO::Write(
          "(a,f12.5,a,e12.5)", "Initial Chi2:", chi2_0,
          lead +
              "Convergence reached: The relative error in the sum of squares and the "
              "difference between x and the solution are both at most ",
          tol);
      break;
    case 4:
    case 8:
      info_text = Format_IO::Write("(a,f12.5,a)", "Initial Chi2:", chi2_0,
                                   lead +
                                       "Convergence reached: Residuals vector is orthogonal to the "
                                       "columns of the Jacobian to machine precision");
      break;
    case 5:
      info_text = Format_IO::Write(
          "(a,i6)",
          "Convergence NOT reached: Number of calls to model function with iflag=1 has reached ",
          cond.Cycles);
      break;
    case 6:
      info_text =
          Format_IO::Write("(a,e12.5,a)", "Convergence NOT reached: Provided tolerance ", tol,
                           " is too small! No further reduction in the sum of squares is possible");
      break;
    case 7:
      info_text = Format_IO::Write(
          "(a,e12.5,a)", "Convergence NOT reached: Provided tolerance ", tol,
          " is too small! No further improvement in the approximate solution x is possible");
      break;
    default:
      break;
  }
  cond.Converged = info == 1 || info == 2 || info == 3 || info == 4 || info == 8;
}

void lm_driver(LM_Form form, const Residual_Jacobian_Routine* der, const Residual_Routine* num,
               int m, Fit_Conditions& cond, Fit_State* state, std::span<float> xa,
               std::span<float> sx, float& chi2, std::string& info_text, std::span<float> fvec_out,
               std::optional<int> unit) {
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
    pack_state(*state, n, x);
  }
  x0 = x;
  std::vector<float> fvec(sz(m), 0.0f);
  Jacobian_Matrix fjac(m, n);
  std::vector<int> ipvt(sz(n), 0);

  int iflag = 1;
  if (der)
    (*der)(m, n, x, fvec, fjac, iflag);
  else
    (*num)(m, n, x, fvec, iflag);
  const float chi2_0 = lm_chi2(Scaled_Norm(m, fvec), m, n);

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
  chi2 = lm_chi2(Scaled_Norm(m, fvec), m, n);

  std::vector<float> sigma;
  lm_sigmas(form, n, fjac, ipvt, sigma, info, info_text, unit);

  if (form == LM_Form::Der_Array) {
    std::copy(x.begin(), x.end(), xa.begin());
    std::fill(sx.begin(), sx.end(), 0.0f);
    std::copy(sigma.begin(),
              sigma.begin() + std::min<std::ptrdiff_t>(n, static_cast<std::ptrdiff_t>(sx.size())),
              sx.begin());
  } else {
    unpack_state(*state, n, start_values, x, x0, sigma);
  }
  lm_outcome(form, info, chi2_0, cond, info_text);
  std::copy(
      fvec.begin(),
      fvec.begin() + std::min<std::ptrdiff_t>(m, static_cast<std::ptrdiff_t>(fvec_out.size())),
      fvec_out.begin());
}

}  // namespace

void LM_Der(const Residual_Jacobian_Routine& model, int m, Fit_Conditions& cond, Fit_State& state,
            float& chi2, bool flag, std::string& info_text, std::span<float> fvec) {
  (void)flag;
  lm_driver(LM_Form::Der_State, &model, nullptr, m, cond, &state, {}, {}, chi2, info_text, fvec,
            std::nullopt);
}

void LM_Der(const Residual_Jacobian_Routine& model, int m, Fit_Conditions& cond, std::span<float> x,
            std::span<float> sx, float& chi2, bool flag, std::string& info_text,
            std::span<float> fvec) {
  (void)flag;
  lm_driver(LM_Form::Der_Array, &model, nullptr, m, cond, nullptr, x, sx, chi2, info_text, fvec,
            std::nullopt);
}

void LM_Numeric_Der(const Residual_Routine& model, int m, Fit_Conditions& cond, Fit_State& state,
                    float& chi2, std::string& info_text, std::span<float> fvec,
                    std::optional<int> unit) {
  lm_driver(LM_Form::Numeric, nullptr, &model, m, cond, &state, {}, {}, chi2, info_text, fvec,
            unit);
}

}  // namespace ORBX_Fitting
