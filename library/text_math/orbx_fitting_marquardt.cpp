// ORBX_Fitting: Marquardt's method: one damped cycle on the normal
// equations, and the drivers that repeat it until chi2 settles.  Their
// listings and messages are written by orbx_fitting_listings.cpp.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "orbx_fitting_internal.h"
#include "text_math/format_io.h"

namespace ORBX_Fitting {

using namespace Internal;

// ---------------------------------------------------------------------------
// Marquardt cycle shared by the packed and the state forms.
//
// deriv_obs(i, d): calls the model for observation i (0-based) in the
// derivative pass, writing Yc[i] and d.  trial_eval(t, T): evaluates Yc at
// the trial values t of trial T.  v: current free values.  On return:
// trials = T reached (or trials started after a failed inversion),
// accepted, t (accepted / last rejected / current values), sigma.
// ---------------------------------------------------------------------------
namespace {

// Inverts the damped normal matrix and raises lambda until chi2 no longer gets worse. ifail
// returns 0 for success, 1 for a search that ran out and 2 for a singular matrix. The curvature
// and correlation matrices are shared objects, so every call overwrites those of the last one.
template <class Deriv_Obs, class Trial_Eval>
void Marquardt_Cycle(int N, int n, std::span<const float> Y, std::span<float> W,
                     std::span<float> Yc, int weight_scheme, std::span<const float> v,
                     float& lambda, float& chi2, int& ifail, int& trials, bool& accepted,
                     std::vector<float>& t, std::vector<float>& sigma, Deriv_Obs&& deriv_obs,
                     Trial_Eval&& trial_eval) {
  ifail = 0;
  trials = 0;
  accepted = false;
  // Long data sets get half as many trials, since each one evaluates the model at all N
  // observations.
  const int limit = N <= 2000 ? 40 : 20;
  Real_Matrix& C = Curvature_Matrix;
  Zero_Square(C, n);
  std::vector<float> beta(Sz(n), 0.0f), d(Sz(n), 0.0f);

  // Derivative pass: gradient and lower triangle of the normal matrix.
  for (int i = 0; i < N; ++i) {
    std::fill(d.begin(), d.end(), 0.0f);
    deriv_obs(i, std::span<float>(d));
    // Under scheme 1 the weight is taken from the calculated value, so 25 gives 0.04. This changes
    // the caller's W, and the new weights hold for all trials of the cycle. A calculated value of
    // 0 keeps the old weight.
    if (weight_scheme == 1 && Yc[Sz(i)] != 0.0f) W[Sz(i)] = 1.0f / Yc[Sz(i)];
    const float r = (Y[Sz(i)] - Yc[Sz(i)]) * W[Sz(i)];
    for (int l = 0; l < n; ++l) {
      beta[Sz(l)] += r * d[Sz(l)];
      const float wd = d[Sz(l)] * W[Sz(i)];
      float* row = &C(l, 0);
      for (int k = 0; k <= l; ++k) row[k] += wd * d[Sz(k)];
    }
  }
  for (int l = 0; l < n; ++l) {
    // A diagonal this small means that the parameter has no effect on the model. Stopping here
    // avoids dividing by it in the scaling, and t, sigma and chi2 are left unset.
    if (C(l, l) < 1.0e-30f) {
      Singular_Message(l + 1);
      ifail = 2;
      return;
    }
  }
  for (int l = 0; l < n; ++l)
    for (int k = 0; k < l; ++k) C(k, l) = C(l, k);

  const float s0 = Weighted_Square_Sum(N, Y, W, Yc);
  // Both callers have ruled out N <= n through Too_Few_Observations, so the divisor is at least 1.
  const float dof = static_cast<float>(N - n);
  const float r0 = s0 / dof;

  Real_Matrix& M = Correlation_Matrix;
  t.assign(v.begin(), v.begin() + n);
  int T = 1;
  for (;;) {
    trials = T;
    // The inversion overwrites M, so each trial builds it again from C. The scaling gives a unit
    // diagonal, and lambda is added to that, which damps all parameters alike whatever their
    // units.
    Zero_Square(M, n);
    for (int l = 0; l < n; ++l)
      for (int k = 0; k < n; ++k)
        M(l, k) = l == k ? 1.0f + lambda : C(l, k) / std::sqrt(C(l, l) * C(k, k));
    bool singular = false;
    ORBX_Numerics::Invert_Matrix_LU(M, M, singular);
    if (singular) {
      // n + 1 remains if no diagonal element is small enough to blame a particular parameter.
      int l = n + 1;
      for (int k = 0; k < n; ++k)
        if (M(k, k) < 1.0e-20f) {
          l = k + 1;
          break;
        }
      Singular_Message(l);
      ifail = 2;
      return;
    }
    // At lambda 0 the undamped inverse serves only for the correlations and sigmas. t equals v,
    // accepted stays false, and Yc keeps the curve of the derivative pass.
    if (lambda < 1.0e-20f) {  // final pass: no step is tried
      chi2 = r0;
      std::copy(v.begin(), v.begin() + n, t.begin());
      break;
    }
    for (int l = 0; l < n; ++l) {
      float s = 0.0f;
      // The square root turns the inverse of the scaled matrix back into that of the normal matrix
      // before it multiplies the gradient.
      for (int k = 0; k < n; ++k) s += M(l, k) * beta[Sz(k)] / std::sqrt(C(l, l) * C(k, k));
      t[Sz(l)] = v[Sz(l)] + s;
    }
    trial_eval(std::span<const float>(t), T);
    chi2 = Weighted_Square_Sum(N, Y, W, Yc) / dof;
    // This test comes before the acceptance test, so a trial at the limit ends with ifail 1
    // whatever its chi2.
    if (T == limit || lambda > 1.0e20f) {
      ifail = 1;
      break;
    }
    // An unchanged chi2 counts as accepted, so a fit that already sits at its minimum ends the
    // cycle instead of raising lambda up to the limit.
    if (r0 - chi2 >= 0.0f) {
      accepted = true;
      break;
    }
    lambda *= 10.0f;
    ++T;
  }
  trials = T;
  sigma.assign(Sz(n), 0.0f);
  for (int l = 0; l < n; ++l) sigma[Sz(l)] = std::sqrt(std::fabs(M(l, l) / C(l, l)));
  // The next cycle starts with ten times less damping. From 0.001, three rejections lead to 1, and
  // the cycle hands back 0.1.
  lambda /= 10.0f;
}

// No more observations than free parameters: the reduced chi2 has no
// divisor.  Reported as Ifail 3 before anything is evaluated.
bool Too_Few_Observations(int N, int n, int& ifail, int& ntrials) {
  if (N > n) return false;
  // The matrix is cleared so that no values of an earlier fit remain in its n by n part.
  Zero_Square(Curvature_Matrix, n);
  Error::Set(
      Format_IO::Write("(a,i6,a,i5)", " => Too few observations:", N, " for free parameters:", n));
  ifail = 3;
  ntrials = 0;
  return true;
}

}  // namespace

// ===========================================================================
// Marquardt step
// ===========================================================================

void Marquardt_Step(const Model_Routine& Model, std::span<const float> X, std::span<const float> Y,
                    std::span<float> W, int Nobs, const Fit_Conditions& Cond,
                    std::span<float> Vector, std::span<float> Sigma, float& Lambda,
                    std::span<float> Yc, float& Chi2, int& Ifail, int& Ntrials) {
  const int N = Bounded_Count(Nobs, {X.size(), Y.size(), W.size(), Yc.size()});
  const int n = Bounded_Count(Cond.Free_Count, {Vector.size(), Sigma.size(), Sz(Max_Fit_Params)});
  Ifail = 0;
  Ntrials = 0;
  if (Too_Few_Observations(N, n, Ifail, Ntrials)) return;
  // The model sees a copy of the start values in the derivative pass, so Vector changes only
  // through the copy at the end.
  std::vector<float> v(Vector.begin(), Vector.begin() + n), t, sigma;
  bool accepted = false;
  int trials = 0;
  Marquardt_Cycle(
      N, n, Y, W, Yc, Cond.Weight_Scheme, v, Lambda, Chi2, Ifail, trials, accepted, t, sigma,
      [&](int i, std::span<float> d) { Model(i + 1, X[Sz(i)], Yc[Sz(i)], v, d); },
      [&](std::span<const float> tv, int) {
        // An empty derivative span tells the model that only the calculated value is wanted, so it
        // has to check the span before writing to it.
        for (int i = 0; i < N; ++i) Model(i + 1, X[Sz(i)], Yc[Sz(i)], tv, {});
      });
  // After a singular matrix sigma may be empty, so Vector and Sigma keep the caller's values and
  // Ntrials stays 0.
  if (Ifail == 2) return;
  Ntrials = trials;
  std::copy(sigma.begin(), sigma.end(), Sigma.begin());
  // After a rejected search the old values stay in Vector, although Sigma has already been
  // replaced and Yc holds the curve of the last trial.
  if (accepted) std::copy(t.begin(), t.end(), Vector.begin());
}

void Marquardt_Step_State(const Model_Routine_State& Model, Fit_Data& Data,
                          const Fit_Conditions& Cond, Fit_State& State, float& Lambda, float& Chi2,
                          int& Ifail, int& Ntrials) {
  const int N = Bounded_Count(
      Data.Obs_Count, {Data.X.size(), Data.Y_Obs.size(), Data.Weights.size(), Data.Y_Calc.size()});
  // pos lists the positions of the free parameters in the state. It translates between the free
  // vector of the cycle and the full parameter list.
  std::vector<int> pos = Running_Free_List(State);
  const int n = Bounded_Count(Cond.Free_Count, {pos.size()});
  Ifail = 0;
  Ntrials = 0;
  if (Too_Few_Observations(N, n, Ifail, Ntrials)) return;
  // The model gets a working copy, as it writes the derivatives into the state it is given. The
  // caller's State keeps its values throughout.
  Fit_State copy = State;
  std::vector<float> v(Sz(n)), t, sigma;
  for (int l = 0; l < n; ++l) v[Sz(l)] = State.Values[Sz(pos[Sz(l)])];
  bool accepted = false;
  int trials = 0;
  Marquardt_Cycle(
      N, n, Data.Y_Obs, Data.Weights, Data.Y_Calc, Cond.Weight_Scheme, v, Lambda, Chi2, Ifail,
      trials, accepted, t, sigma,
      [&](int i, std::span<float> d) {
        Model(i + 1, Data.X[Sz(i)], Data.Y_Calc[Sz(i)], copy, true);
        for (int l = 0; l < n; ++l) d[Sz(l)] = copy.Derivatives[Sz(pos[Sz(l)])];
      },
      [&](std::span<const float> tv, int T) {
        if (T > 1) copy = State;  // each trial starts from the caller's values
        for (int l = 0; l < n; ++l) copy.Values[Sz(pos[Sz(l)])] = tv[Sz(l)];
        for (int i = 0; i < N; ++i) Model(i + 1, Data.X[Sz(i)], Data.Y_Calc[Sz(i)], copy, false);
      });
  // Set before the test below, so in this form a failed inversion also reports the trials that
  // were started.
  Ntrials = trials;
  if (Ifail == 2) return;
  const int np = Bounded_Param_Count(State);
  // These defaults give fixed parameters their old value, a zero shift and a zero sigma. The loop
  // over the free ones then overwrites its own entries.
  for (int k = 0; k < np; ++k) {
    New_Values[Sz(k)] = State.Values[Sz(k)];
    Shifts[Sz(k)] = 0.0f;
    if (State.Codes[Sz(k)] == 0) State.Sigmas[Sz(k)] = 0.0f;
  }
  for (int l = 0; l < n; ++l) {
    const int k = pos[Sz(l)];
    New_Values[Sz(k)] = t[Sz(l)];
    Shifts[Sz(k)] = t[Sz(l)] - State.Values[Sz(k)];
    // A rejected search and the pass at lambda 0 both leave accepted false, so the sigmas of the
    // last accepted cycle remain.
    if (accepted) State.Sigmas[Sz(k)] = sigma[Sz(l)];
  }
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
  // chi2 is passed by reference because the data driver recomputes it for the current values
  // before it prints the message.
  std::function<void(int, float&, float, int, Line_Sink&)> not_reached;
  std::function<void(float&, float&)> final_pass;
  std::function<void(float, float)> final_output;
};

// The cycles of a Marquardt fit, shared by the two drivers.
void Marquardt_Cycles(Fit_Conditions& Cond, Fit_State& State, int Unit, float& Chi2,
                      std::span<std::string>* lines, int N, std::span<const float> X,
                      const Driver_Ops& ops) {
  // lambda lives across the cycles: each step hands back the value with which the next one begins.
  float lambda = 0.001f;
  Cond.Converged = false;
  const std::vector<int> pos = Running_Free_List(State);
  const int n = static_cast<int>(pos.size());
  for (int j = 0; j < n; ++j) Free_Names[Sz(j)] = Name_Text(State.Names[Sz(pos[Sz(j)])]);
  // The count from the state replaces the caller's. This must be done before the first step, which
  // takes its number of parameters from Cond.
  Cond.Free_Count = n;
  Write_Driver_Header(Unit, Cond.Cycles, N, n, N > 0 ? X[0] : 0.0f, N > 0 ? X[Sz(N - 1)] : 0.0f);
  Line_Sink sink(lines);

  const int np = Bounded_Param_Count(State);
  float chi2_old = 1.0e30f;
  int ifail = 0, ntrials = 0, cycle = 0;
  bool converged = false, failed = false;
  for (cycle = 1; cycle <= Cond.Cycles; ++cycle) {
    ops.step(lambda, Chi2, ifail, ntrials);
    if (ifail != 0) {
      failed = true;
      break;
    }
    // The test stands before unpack, so the shifts of the converging cycle do not reach State
    // here. If all cycles run without this test or a failure firing, the fit ends unconverged with
    // only the final output.
    if (Chi2_Change_Percent(Chi2, chi2_old) < 1.0e-4f) {
      converged = true;
      break;
    }
    chi2_old = Chi2;
    Cond.Converged = false;
    ops.unpack();
    // The percentage becomes a fraction, 20 giving 0.2. New values that moved too far are put back
    // before they are listed and stored, so the next cycle starts from the old ones.
    if (Cond.Restore_Diverging) {
      const float limit = Cond.Max_Change_Percent * 0.01f;
      bool any = false;
      for (int j = 0; j < n; ++j) {
        const int i = pos[Sz(j)];
        if (!Diverges(State.Values[Sz(i)], New_Values[Sz(i)], limit)) continue;
        Put_Back(j, i, State.Values[Sz(i)]);
        any = true;
      }
      if (any) Write_Restore_Message(Unit, Cond.Max_Change_Percent);
    }
    Write_Cycle_Progress(sink, cycle, Chi2, lambda, ntrials);
    // The listing needs the old values in State next to the new ones in New_Values, so it comes
    // before the copy below. Fits allowed more than 50 cycles skip it.
    if (Cond.Cycles <= 50) Marquardt_Cycle_Listing(cycle, Unit, Chi2, State);
    for (int i = 0; i < np; ++i) State.Values[Sz(i)] = New_Values[Sz(i)];
  }

  if (failed) {
    Write_Ifail_Line(sink, ifail);
    // When no better step is found but chi2 differs from the last cycle by no more than 0.001
    // percent, the fit is taken to be at its minimum and goes on to the final pass.
    if (ifail == 1 && Chi2_Change_Percent(Chi2, chi2_old) <= 0.001f) {
      Write_Convergence(sink, Unit, Converged_Settled_Text);
      converged = true;
    } else {
      ops.not_reached(cycle, Chi2, lambda, ntrials, sink);
      Write_Not_Reached_Help(Unit, n);
    }
  } else if (converged) {
    Write_Convergence(sink, Unit, Converged_Text);
  }
  if (converged) {
    Cond.Converged = true;
    // A lambda of 0 selects the branch of Marquardt_Cycle that tries no step.
    lambda = 0.0f;
    ops.final_pass(lambda, Chi2);
  }
  ops.final_output(Chi2, lambda);
}

void Packed_Driver(const Model_Routine& Model, std::span<const float> X, std::span<const float> Y,
                   std::span<float> W, std::span<float> Yc, int Nobs, Fit_Conditions& Cond,
                   Fit_State& State, int Unit, float& Chi2, std::span<std::string>* lines) {
  const int N = Bounded_Count(Nobs, {X.size(), Y.size(), W.size(), Yc.size()});
  const std::vector<int> pos = Running_Free_List(State);
  const int n = static_cast<int>(pos.size()), np = Bounded_Param_Count(State);
  // The free vector and its sigmas (the last accepted values at the final pass).
  std::vector<float> vec(Sz(std::max(n, 1)), 0.0f), sig(Sz(std::max(n, 1)), 0.0f);
  // New_Values, Shifts and Sigmas from the free vector; with set_values the
  // values too (final pass).
  auto unpack = [&](bool set_values) {
    for (int i = 0; i < np; ++i) {
      State.Sigmas[Sz(i)] = 0.0f;
      New_Values[Sz(i)] = State.Values[Sz(i)];
      Shifts[Sz(i)] = 0.0f;
    }
    for (int j = 0; j < n; ++j) {
      const int i = pos[Sz(j)];
      New_Values[Sz(i)] = vec[Sz(j)];
      State.Sigmas[Sz(i)] = sig[Sz(j)];
      // The shift must be taken before set_values overwrites the old value two lines further down.
      Shifts[Sz(i)] = vec[Sz(j)] - State.Values[Sz(i)];
      if (set_values) {
        Free_Names[Sz(j)] = Name_Text(State.Names[Sz(i)]);
        State.Values[Sz(i)] = vec[Sz(j)];
      }
    }
  };
  Driver_Ops ops;
  ops.step = [&](float& lambda, float& chi2, int& ifail, int& ntrials) {
    // The free vector is loaded anew for every cycle, so values that were put back after the last
    // one take effect.
    for (int j = 0; j < n; ++j) vec[Sz(j)] = State.Values[Sz(pos[Sz(j)])];
    Marquardt_Step(Model, X, Y, W, N, Cond, vec, sig, lambda, Yc, chi2, ifail, ntrials);
  };
  ops.unpack = [&] { unpack(false); };
  ops.not_reached = [&](int, float&, float, int, Line_Sink& sink) {
    Write_Lambda_Too_Large(sink, Unit);
  };
  ops.final_pass = [&](float& lambda, float& chi2) {
    int ifail = 0, ntrials = 0;
    // This pass starts from vec, which still holds the values accepted in the converging cycle,
    // and unpack(true) then stores them in State.
    Marquardt_Step(Model, X, Y, W, N, Cond, vec, sig, lambda, Yc, chi2, ifail, ntrials);
    unpack(true);
  };
  ops.final_output = [&](float chi2, float lambda) {
    Marquardt_Final_Output(chi2, lambda, N, X, Y, Yc, W, Unit, Cond, State);
  };
  Marquardt_Cycles(Cond, State, Unit, Chi2, lines, N, X, ops);
}

void Data_Driver(const Model_Routine_State& Model, Fit_Data& Data, Fit_Conditions& Cond,
                 Fit_State& State, int Unit, float& Chi2, std::span<std::string>* lines) {
  const int N = Bounded_Count(
      Data.Obs_Count, {Data.X.size(), Data.Y_Obs.size(), Data.Weights.size(), Data.Y_Calc.size()});
  Driver_Ops ops;
  ops.step = [&](float& lambda, float& chi2, int& ifail, int& ntrials) {
    Marquardt_Step_State(Model, Data, Cond, State, lambda, chi2, ifail, ntrials);
  };
  ops.unpack = [] {};  // the step has set New_Values, Shifts and Sigmas
  ops.not_reached = [&](int cycle, float& chi2, float lambda, int ntrials, Line_Sink& sink) {
    // The curve and chi2 of the current values.
    for (int i = 0; i < N; ++i) Model(i + 1, Data.X[Sz(i)], Data.Y_Calc[Sz(i)], State, false);
    // After a failed cycle Y_Calc belongs to a rejected trial, so curve and chi2 are recalculated
    // for the values State really holds. The divisor is kept at 1 or more.
    chi2 =
        Weighted_Chi2(std::max(N - Cond.Free_Count, 1), N, Data.Y_Obs, Data.Weights, Data.Y_Calc);
    Write_Not_Reached_Progress(sink, Unit, cycle, chi2, lambda, ntrials);
  };
  ops.final_pass = [&](float& lambda, float& chi2) {
    int ifail = 0, ntrials = 0;
    Marquardt_Step_State(Model, Data, Cond, State, lambda, chi2, ifail, ntrials);
  };
  ops.final_output = [&](float chi2, float lambda) {
    Marquardt_Final_Output(chi2, lambda, N, Data.X, Data.Y_Obs, Data.Y_Calc, Data.Weights, Unit,
                           Cond, State);
  };
  Marquardt_Cycles(Cond, State, Unit, Chi2, lines, N, Data.X, ops);
}

}  // namespace

void Marquardt_Fit_Driver(const Model_Routine& Model, std::span<const float> X,
                          std::span<const float> Y, std::span<float> W, std::span<float> Yc,
                          int Nobs, Fit_Conditions& Cond, Fit_State& State, int Unit, float& Chi2) {
  Packed_Driver(Model, X, Y, W, Yc, Nobs, Cond, State, Unit, Chi2, nullptr);
}

void Marquardt_Fit_Driver(const Model_Routine& Model, std::span<const float> X,
                          std::span<const float> Y, std::span<float> W, std::span<float> Yc,
                          int Nobs, Fit_Conditions& Cond, Fit_State& State, int Unit, float& Chi2,
                          std::span<std::string> Output_Lines) {
  // The sink works through the address of this local span. That is sound because the driver
  // finishes with it before this function returns.
  Packed_Driver(Model, X, Y, W, Yc, Nobs, Cond, State, Unit, Chi2, &Output_Lines);
}

void Marquardt_Fit_Data_Driver(const Model_Routine_State& Model, Fit_Data& Data,
                               Fit_Conditions& Cond, Fit_State& State, int Unit, float& Chi2) {
  Data_Driver(Model, Data, Cond, State, Unit, Chi2, nullptr);
}

void Marquardt_Fit_Data_Driver(const Model_Routine_State& Model, Fit_Data& Data,
                               Fit_Conditions& Cond, Fit_State& State, int Unit, float& Chi2,
                               std::span<std::string> Output_Lines) {
  Data_Driver(Model, Data, Cond, State, Unit, Chi2, &Output_Lines);
}

}  // namespace ORBX_Fitting
