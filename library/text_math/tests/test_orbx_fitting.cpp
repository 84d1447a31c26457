// Tests of the least-squares module: Marquardt cycles, drivers and
// listings; Levenberg-Marquardt kernels, cores and drivers (checked against
// cminpack when the test is built with it).
#include "text_math/orbx_fitting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/tests/support/test_files.h"

namespace fs = std::filesystem;
using namespace ORBX_Fitting;
using ORBX_Numerics::Real_Matrix;

namespace {

// The module's dimensions and the tests' loop counters are int, while vectors index by size_t;
// this makes the conversion explicit. A negative argument would wrap to a huge index, so it is
// given only indices and lengths of 0 or more.
std::size_t Sz(int i) { return static_cast<std::size_t>(i); }

using Text_Math_Test_Support::Read_Lines;

// The last line gets its newline too. A search text that starts with "\n" therefore matches a
// whole line from its first column on, except the very first line of a listing, which has no
// newline before it. An empty vector gives an empty string.
std::string Joined(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& l : v) s += l + "\n";
  return s;
}

// A listing file on a free unit, read back after the routine under test.
class Listing {
 public:
  // Status Replace discards a leftover of the same name from an aborted run, so a listing holds
  // just this test's output. The check is EXPECT because a fatal assertion cannot be used in a
  // constructor. Two listings alive at the same time need different names, since the name alone
  // decides the path.
  explicit Listing(const std::string& name)
      : path_(fs::current_path() / ("fitting_" + name + ".lst")) {
    unit_ = File_Units::Free_Unit(30);
    File_Units::Open_Options o;
    o.status = File_Units::Status::Replace;
    o.action = File_Units::Action::Write;
    EXPECT_EQ(File_Units::Open(unit_, path_.string(), o), 0);
  }
  // Runs after lines() has perhaps closed the unit already, so the unit may be closed twice. The
  // close comes before the removal because some platforms refuse to delete an open file.
  ~Listing() {
    File_Units::Close(unit_);
    fs::remove(path_);
  }
  int unit() const { return unit_; }
  // Closing first brings everything written through the unit to disk before it is read back. The
  // unit is gone afterwards, so call this, or text(), once the routine under test has finished
  // writing.
  std::vector<std::string> lines() {
    File_Units::Close(unit_);
    return Read_Lines(path_);
  }
  std::string text() { return Joined(lines()); }

 private:
  fs::path path_;
  int unit_ = -1;
};

bool Contains(const std::string& hay, const std::string& needle) {
  return hay.find(needle) != std::string::npos;
}

// What f writes to standard output.
template <class F>
std::string Stdout_Of(F&& f) {
  // The routine may write through C stdio, whose buffer has to be flushed while the capture is
  // still active; otherwise the tail of the output could appear after the captured text has been
  // taken.
  testing::internal::CaptureStdout();
  f();
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

// One model parameter per start value, with its code and name (names may
// be fewer: the rest stay empty).
Fit_State Make_State(const std::vector<float>& values, const std::vector<short>& codes,
                     const std::vector<std::string>& names = {}) {
  // codes must be at least as long as values, since it is indexed without a check. Only the state
  // is filled: the number of free parameters belongs to Fit_Conditions, and a test that calls a
  // step or a core directly sets it there by hand.
  Fit_State s;
  s.Param_Count = static_cast<int>(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    s.Values[i] = values[i];
    s.Codes[i] = codes[i];
    if (i < names.size()) s.Names[i] = names[i];
  }
  return s;
}

// ---------------------------------------------------------------------------
// Synthetic profile: a Gaussian on a flat background, with fixed pseudo-noise.
// Model parameters: 1 Background, 2 Slope (fixed), 3 Height, 4 Centre, 5 Sigma.
// ---------------------------------------------------------------------------
struct Profile {
  // Four parallel vectors of one length: position, observation, weight and a place for the
  // calculated curve, which the fit overwrites.
  std::vector<float> x, y, w, yc;
};

// Writes three derivatives, by background, centre and width, and leaves the one by height (the
// bare exponential g) to the callers. Example: at x = c + s, u is 1 and g is 0.6065, so d[1] and
// d[2] both equal 0.6065 a / s. A null d asks for the value alone; s must not be 0.
float Gauss_Model(float x, float b, float slope, float a, float c, float s, float* d) {
  const float u = (x - c) / s;
  const float g = std::exp(-0.5f * u * u);
  if (d) {
    d[0] = 1.0f;
    d[1] = a * g * u / s;      // d/dc
    d[2] = a * g * u * u / s;  // d/ds
  }
  return b + slope * x + a * g;
}

// With the default 41 points x runs from 0 to 20 in steps of 0.5. The golden listings and the
// literal 41 in Gauss_Fit depend on this count, on the seed and on the curve's constants, so a
// change to one of them changes the expected files.
Profile Make_Profile(int npts = 41) {
  Profile p;
  unsigned seed = 12345u;
  for (int i = 0; i < npts; ++i) {
    const float x = 0.5f * static_cast<float>(i);
    const float y0 = Gauss_Model(x, 10.0f, 0.0f, 100.0f, 10.3f, 1.5f, nullptr);
    // A linear congruential step in unsigned arithmetic, where overflow wraps by definition. The
    // data are therefore the same in each run, which a library random generator with an
    // unspecified sequence would not promise.
    seed = seed * 1103515245u + 12345u;
    // Bits 16 to 30 give 0 to 32767, hence r between -0.5 and 0.5. Scaled by sqrt(y0), the noise
    // follows counting statistics: on the background of 10 it stays within about 1.6, so y is
    // positive and the weight 1/y below is finite.
    const float r = static_cast<float>((seed >> 16) & 0x7fff) / 32767.0f - 0.5f;
    const float y = y0 + r * std::sqrt(y0);
    p.x.push_back(x);
    p.y.push_back(y);
    p.w.push_back(1.0f / y);
    p.yc.push_back(0.0f);
  }
  return p;
}

// Starts well away from the generating values 10, 0, 100, 10.3 and 1.5, so the fit has real work
// to do. Code 0 keeps the slope at its true value 0 and puts a gap into the numbering: free
// parameters 1 to 4 are model parameters 1, 3, 4 and 5.
Fit_State Gauss_State() {
  return Make_State({5.0f, 0.0f, 50.0f, 9.0f, 2.5f}, {1, 0, 1, 1, 1},
                    {"Background", "Slope", "Height", "Centre", "Sigma"});
}

// Packed-form model over the free parameters (Background, Height, Centre,
// Sigma); the fixed slope comes from the state.
Model_Routine Gauss_Packed(const Fit_State& s) {
  // The state is captured by reference, so it must outlive the routine; the slope is read from it
  // at call time. An empty derivative span marks a trial pass that needs only the curve. In that
  // case dd stays unset and is not read.
  return [&s](int, const float& x, float& yc, std::span<const float> v, std::span<float> d) {
    float dd[3];
    const float u = (x - v[2]) / v[3];
    const float g = std::exp(-0.5f * u * u);
    yc = Gauss_Model(x, v[0], s.Values[1], v[1], v[2], v[3], d.empty() ? nullptr : dd);
    if (!d.empty()) {
      d[0] = 1.0f;
      // The derivative by height is the exponential itself, which Gauss_Model does not return,
      // hence the second evaluation of u and g above.
      d[1] = g;
      d[2] = dd[1];
      d[3] = dd[2];
    }
  };
}

// State-form model of the same profile.
void Gauss_State_Model(int, const float& x, float& yc, Fit_State& s, bool want) {
  // Here derivatives are indexed by model parameter and all five are supplied, the fixed slope
  // included. The step picks out the free ones by their codes, whereas the packed form already
  // receives and returns just the free ones.
  const float* v = s.Values.data();
  float dd[3];
  yc = Gauss_Model(x, v[0], v[1], v[2], v[3], v[4], want ? dd : nullptr);
  if (want) {
    const float u = (x - v[3]) / v[4];
    s.Derivatives[0] = 1.0f;
    s.Derivatives[1] = x;
    s.Derivatives[2] = std::exp(-0.5f * u * u);
    s.Derivatives[3] = dd[1];
    s.Derivatives[4] = dd[2];
  }
}

// The assignments copy the vectors, so a driver that writes Y_Calc leaves the profile as it was
// and the same profile can serve a second fit.
Fit_Data Gauss_Data(const Profile& p) {
  Fit_Data d;
  d.Obs_Count = static_cast<int>(p.x.size());
  d.X = p.x;
  d.Y_Obs = p.y;
  d.Weights = p.w;
  d.Y_Calc = p.yc;
  return d;
}

// The packed-form Gaussian fit from its poor start.
struct Gauss_Fit {
  // Keeps data, state and conditions together because the model routine refers back to s while the
  // driver updates s. A second run() goes on from whatever values the first one left in the state;
  // it does not return to the poor start.
  Profile p = Make_Profile();
  Fit_State s = Gauss_State();
  Fit_Conditions cond;
  float chi2 = 0.0f;
  explicit Gauss_Fit(int cycles) { cond.Cycles = cycles; }
  void run(int unit) {
    // Without a span of lines the driver sends its progress messages to standard output; the
    // overload below collects them in strings instead.
    Marquardt_Fit_Driver(Gauss_Packed(s), p.x, p.y, p.w, p.yc, 41, cond, s, unit, chi2);
  }
  void run(int unit, std::span<std::string> lines) {
    Marquardt_Fit_Driver(Gauss_Packed(s), p.x, p.y, p.w, p.yc, 41, cond, s, unit, chi2, lines);
  }
};

// Compares a produced text with a golden file; on a difference the text
// produced is left beside the build for inspection.
void Expect_Golden(const std::string& name, const std::vector<std::string>& got) {
  // Both texts are compared as one string, so a failure shows the surrounding lines. The fatal
  // assertion leaves only this helper, not the calling test, which then carries on with its next
  // check.
  const fs::path golden = Text_Math_Test_Support::Data_File(name);
  const std::vector<std::string> want = Read_Lines(golden);
  // The produced text is written before the assertions, so it is on disk even when the golden file
  // is absent and can then be inspected.
  if (want != got) {
    std::ofstream(fs::current_path() / (name + ".actual")) << Joined(got);
  }
  ASSERT_FALSE(want.empty()) << "missing golden file " << golden;
  EXPECT_EQ(Joined(want), Joined(got)) << "see " << (fs::current_path() / (name + ".actual"));
}

}  // namespace

// ===========================================================================
// Records
// ===========================================================================

TEST(FittingRecords, DefaultConditionsAndRunningRule) {
  const Fit_Conditions c;
  EXPECT_EQ(c.Corr_Threshold, 50);
  EXPECT_FALSE(c.Restore_Diverging || c.Converged);
  EXPECT_EQ(c.Cycles + c.Free_Count + c.Weight_Scheme + c.Print_Every, 0);
  EXPECT_EQ(c.Tolerance, 0.0f);
  EXPECT_EQ(c.Max_Change_Percent, 0.0f);

  // Codes 0, 1, 1, 0, 7: model parameters 2, 3, 5 are free 1, 2, 3, and the
  // code's value plays no part.  Seen through the Marquardt step: the packed
  // derivative of free position l belongs to model parameter pos(l).
  Fit_State s = Make_State({1.0f, 2.0f, 3.0f, 4.0f, 5.0f}, {0, 1, 1, 0, 7});
  Fit_Data d;
  d.Obs_Count = 6;
  for (int i = 0; i < 6; ++i) {
    // The observations are the model's own values at the start, 2 + 3x + 5x^2 plus the fixed p1 =
    // 1. The proposed values should therefore stay at 2, 3 and 5 within single-precision rounding.
    d.X.push_back(static_cast<float>(i));
    d.Y_Obs.push_back(2.0f + 3.0f * static_cast<float>(i) + 5.0f * static_cast<float>(i * i) +
                      1.0f);
    d.Weights.push_back(1.0f);
    d.Y_Calc.push_back(0.0f);
  }
  // y = p2 + p3 x + p5 x^2 + p1 (p1, p4 fixed)
  auto model = [](int, const float& x, float& yc, Fit_State& st, bool want) {
    const float* v = st.Values.data();
    yc = v[1] + v[2] * x + v[4] * x * x + v[0];
    if (want) {
      // The fixed first parameter has the same derivative as the second, and the fixed fourth one
      // has none. If the step took a fixed column for a free one, the normal matrix would become
      // singular and ifail would not be 0.
      st.Derivatives[0] = 1.0f;
      st.Derivatives[1] = 1.0f;
      st.Derivatives[2] = x;
      st.Derivatives[3] = 0.0f;
      st.Derivatives[4] = x * x;
    }
  };
  Fit_Conditions c2;
  // The drivers count the free parameters from the codes; the bare step relies on the caller for
  // this number, which must agree with the nonzero codes, here 2, 3 and 5.
  c2.Free_Count = 3;
  float lambda = 0.0001f, chi2 = 0.0f;
  int ifail = -1, ntrials = -1;
  // Fixed parameters get an odd sigma beforehand, so that the zeros checked below are known to
  // have been written by the step.
  s.Sigmas[0] = 9.0f;
  s.Sigmas[3] = 9.0f;
  Marquardt_Step_State(model, d, c2, s, lambda, chi2, ifail, ntrials);
  ASSERT_EQ(ifail, 0);
  // New_Values and Shifts are results kept at module level and indexed by model parameter, not by
  // free position. The next step overwrites them, so they must be read before another fit runs.
  EXPECT_NEAR(New_Values[1], 2.0f, 1e-2f);
  EXPECT_NEAR(New_Values[2], 3.0f, 1e-2f);
  EXPECT_NEAR(New_Values[4], 5.0f, 1e-3f);
  for (int i : {0, 3}) {  // fixed: sigma 0, shift 0, proposed value = value
    EXPECT_EQ(s.Sigmas[Sz(i)], 0.0f);
    EXPECT_EQ(Shifts[Sz(i)], 0.0f);
    EXPECT_EQ(New_Values[Sz(i)], s.Values[Sz(i)]);
  }
  EXPECT_EQ(s.Values[1], 2.0f) << "the step never writes Values";
}

// ===========================================================================
// Marquardt step
// ===========================================================================

namespace {

// y = a + b x on n points.  mode: 0 the plain model; 1 trial passes answer
// far off (chi2 always rises); 2 trial passes answer what the derivative
// pass did (chi2 equal); 3 the second parameter has no effect.
struct Line_Case {
  int npts;
  int mode;
};

Model_Routine Line_Model(int mode) {
  return [mode](int, const float& x, float& yc, std::span<const float> v, std::span<float> d) {
    // The emptiness of d is the only sign that tells a trial pass from a derivative pass, and
    // modes 1 and 2 alter trial passes only. Whatever the proposed v, the trial's chi2 is then far
    // too high or exactly the old one.
    const bool deriv = !d.empty();
    const float b = mode == 3 ? 0.0f : v[1];
    yc = v[0] + b * x;
    if (!deriv && mode == 1) yc += 1.0e4f;
    // Holds only for a fit started at intercept 1 and slope 0.5: there this curve repeats the
    // derivative pass to the last bit. From another start the two chi2 values would no longer be
    // equal.
    if (!deriv && mode == 2) yc = 1.0f + 0.5f * x;  // the start values' curve
    if (deriv) {
      d[0] = 1.0f;
      // A zero column gives a zero diagonal element in the normal matrix, which the step has to
      // report as singular for free parameter 2.
      d[1] = mode == 3 ? 0.0f : x;
    }
  };
}

struct Line_Data {
  std::vector<float> x, y, w, yc;
  // Points lie on 3 + 2x with x in steps of 0.01, odd points raised and even points lowered by the
  // noise. Example: i = 1 gives x = 0.01 and y = 3.02 + 0.01 = 3.03. A noise of 0 gives exact data
  // with zero residuals at (3, 2).
  explicit Line_Data(int n, float noise = 0.01f) {
    for (int i = 0; i < n; ++i) {
      const float xi = 0.01f * static_cast<float>(i);
      x.push_back(xi);
      y.push_back(3.0f + 2.0f * xi + (i % 2 ? noise : -noise));
      w.push_back(1.0f);
      yc.push_back(0.0f);
    }
  }
};

// The two free parameters of the line model, named and started at (a, b).
Fit_State Line_State(float a, float b) {
  return Make_State({a, b}, {1, 1}, {"Intercept", "Slope"});
}

}  // namespace

TEST(MarquardtStep, TrialLimitsAndAcceptance) {
  // In the rows with a nonzero lambda, lambda_after is a tenth of the lambda used by the last
  // trial, whether it was accepted or not. Trial 25 used 1e21 and leaves 1e20, trial 20 used 1e16
  // and leaves 1e15, and an accepted first trial turns 0.001 into 0.0001.
  struct Case {
    const char* what;
    int npts, mode;
    float lambda;
    int ifail, ntrials;
    float lambda_after;
    bool moved;
  } cases[] = {
      // lambda first exceeds 1e20 at the 25th trial (1e-3 * 10^24)
      {"rising chi2, N = 2000: lambda limit first", 2000, 1, 0.001f, 1, 25, 1.0e20f, false},
      {"rising chi2, N = 2001: 20 trials", 2001, 1, 0.001f, 1, 20, 1.0e15f, false},
      // from 1e-19 lambda reaches 1e20 only at trial 40: the limit of 40 ends it
      {"rising chi2, N = 2000: 40 trials", 2000, 1, 1.0e-19f, 1, 40, 1.0e19f, false},
      {"equal chi2 is accepted", 50, 2, 0.001f, 0, 1, 0.0001f, true},
      {"lambda 0: final pass only", 50, 0, 0.0f, 0, 1, 0.0f, false},
      {"plain model, one accepted trial", 50, 0, 0.001f, 0, 1, 0.0001f, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Line_Data d(c.npts);
    Fit_Conditions cond;
    cond.Free_Count = 2;
    // The start (1, 0.5) is the one mode 2 of the line model is built for. The sigmas begin
    // negative, so a positive value afterwards shows that the step writes them even when all its
    // trials were rejected.
    std::vector<float> v = {1.0f, 0.5f}, sig = {-1.0f, -1.0f};
    float lambda = c.lambda, chi2 = -1.0f;
    int ifail = -1, ntrials = -1, calls = 0;
    const Model_Routine plain = Line_Model(c.mode);
    // Wraps the model to count evaluations point by point. It refers to plain and calls by
    // reference, so both have to live until the step returns.
    Model_Routine counted = [&](int i, const float& x, float& yc, std::span<const float> vv,
                                std::span<float> dd) {
      ++calls;
      plain(i, x, yc, vv, dd);
    };
    Marquardt_Step(counted, d.x, d.y, d.w, c.npts, cond, v, sig, lambda, d.yc, chi2, ifail,
                   ntrials);
    EXPECT_EQ(ifail, c.ifail);
    EXPECT_EQ(ntrials, c.ntrials);
    // One derivative pass, and one pass per trial unless lambda is 0.
    EXPECT_EQ(calls, c.npts * (c.lambda == 0.0f ? 1 : 1 + c.ntrials));
    EXPECT_NEAR(lambda, c.lambda_after, 1e-5f * c.lambda_after);
    // Compared exactly on purpose: a rejected step must leave the values bit for bit as they were,
    // not just close to them.
    EXPECT_EQ(v[0] != 1.0f || v[1] != 0.5f, c.moved);
    EXPECT_GT(sig[0], 0.0f);
    if (c.mode == 0 && c.lambda == 0.0f) {
      // the reduced chi2 of the current values
      float s = 0.0f;
      for (int i = 0; i < c.npts; ++i)
        s += (d.y[Sz(i)] - 1.0f - 0.5f * d.x[Sz(i)]) * (d.y[Sz(i)] - 1.0f - 0.5f * d.x[Sz(i)]);
      // Two free parameters, so the sum of squares is divided by 50 - 2 = 48. With unit weights no
      // weight appears in the sum.
      EXPECT_FLOAT_EQ(chi2, s / static_cast<float>(c.npts - 2));
    }
    if (c.mode == 0 &&
        c.lambda > 0.0f) {  // a linear model: one step nearly reaches the least-squares line
      // The reference line comes from the closed normal equations in double precision. The
      // products are widened before multiplying, since the difference of large sums in b loses
      // digits that single precision cannot spare.
      double sx = 0, sy = 0, sxx = 0, sxy = 0;
      for (int i = 0; i < c.npts; ++i) {
        sx += d.x[Sz(i)];
        sy += d.y[Sz(i)];
        sxx += double(d.x[Sz(i)]) * d.x[Sz(i)];
        sxy += double(d.x[Sz(i)]) * d.y[Sz(i)];
      }
      const double b = (c.npts * sxy - sx * sy) / (c.npts * sxx - sx * sx),
                   a = (sy - b * sx) / c.npts;
      // damping 0.001 on the scaled matrix leaves a small part of the step
      EXPECT_NEAR(v[0], a, 0.02 * std::fabs(a - 1.0));
      EXPECT_NEAR(v[1], b, 0.02 * std::fabs(b - 0.5));
    }
  }
}

TEST(MarquardtStep, SingularAndTooFewObservations) {
  // The step reports an undetermined parameter by its free position, counted from 1, with the name
  // at that place in Free_Names. No driver runs here to fill the names, so the test does it.
  Free_Names[0] = "Intercept";
  Free_Names[1] = "Dead parameter";
  Line_Data d(20);
  Fit_Conditions cond;
  cond.Free_Count = 2;
  std::vector<float> v = {1.0f, 0.5f}, sig = {7.0f, 7.0f};
  float lambda = 0.001f, chi2 = 0.0f;
  int ifail = 0, ntrials = -1;
  // The error flag is shared module state that an earlier test may have set, so it is cleared
  // before the call that has to raise it.
  Fitting_Error = false;
  Marquardt_Step(Line_Model(3), d.x, d.y, d.w, 20, cond, v, sig, lambda, d.yc, chi2, ifail,
                 ntrials);
  EXPECT_EQ(ifail, 2);
  EXPECT_EQ(ntrials, 0);
  EXPECT_TRUE(Fitting_Error);
  EXPECT_EQ(Fitting_Error_Message,
            " => Singular matrix!!, problem with parameter no.:    2 -> Dead parameter");
  EXPECT_EQ(lambda, 0.001f);
  // On a singular matrix the step returns before its first trial: ntrials is 0, and lambda, values
  // and sigmas keep what the caller passed in.
  EXPECT_EQ(v, (std::vector<float>{1.0f, 0.5f}));
  EXPECT_EQ(sig, (std::vector<float>{7.0f, 7.0f}));

  // All weights zero: every parameter is undetermined.
  std::fill(d.w.begin(), d.w.end(), 0.0f);
  Marquardt_Step(Line_Model(0), d.x, d.y, d.w, 20, cond, v, sig, lambda, d.yc, chi2, ifail,
                 ntrials);
  EXPECT_EQ(ifail, 2);
  EXPECT_TRUE(Contains(Fitting_Error_Message, "no.:    1 -> Intercept"));

  // Two observations for two parameters: nothing evaluated.
  int calls = 0;
  // The model just counts calls. Two observations leave no degree of freedom for two parameters,
  // so the step must return with ifail 3 before it asks the model for a single point.
  Model_Routine counting = [&](int, const float&, float& yc, std::span<const float>,
                               std::span<float>) {
    ++calls;
    yc = 0.0f;
  };
  Marquardt_Step(counting, d.x, d.y, d.w, 2, cond, v, sig, lambda, d.yc, chi2, ifail, ntrials);
  EXPECT_EQ(ifail, 3);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(v, (std::vector<float>{1.0f, 0.5f}));
  EXPECT_EQ(Curvature_Matrix.Rows, 2) << "the normal matrix is sized to the problem";
}

TEST(MarquardtStep, StateFormMatchesPackedForm) {
  const Profile p = Make_Profile();
  Fit_State s = Gauss_State();
  Fit_Conditions cond;
  cond.Free_Count = 4;
  // The packed start values leave out the slope: background, height, centre, sigma. They must
  // equal the state's free values in that order for the two forms to be comparable.
  std::vector<float> v = {5.0f, 50.0f, 9.0f, 2.5f}, sig(4);
  // The packed step writes the calculated curve into the profile, so it works on a copy and the
  // state form below starts from the original.
  Profile pp = p;
  float l1 = 0.001f, chi1 = 0.0f;
  int if1 = -1, nt1 = -1;
  Marquardt_Step(Gauss_Packed(s), pp.x, pp.y, pp.w, 41, cond, v, sig, l1, pp.yc, chi1, if1, nt1);
  ASSERT_EQ(if1, 0);

  Fit_Data d = Gauss_Data(p);
  float l2 = 0.001f, chi2 = 0.0f;
  int if2 = -1, nt2 = -1;
  Marquardt_Step_State(Gauss_State_Model, d, cond, s, l2, chi2, if2, nt2);
  ASSERT_EQ(if2, 0);
  EXPECT_EQ(nt1, nt2);
  // Lambda only passes through multiplications and divisions by 10, so after equal numbers of
  // trials both forms must agree exactly; the fitted values get a few rounding units of tolerance.
  EXPECT_EQ(l1, l2);
  EXPECT_FLOAT_EQ(chi1, chi2);
  // Free position to model index: positions 0 to 3 map to 0, 2, 3 and 4, skipping the fixed slope
  // at index 1.
  const int model_index[] = {0, 2, 3, 4};
  for (int l = 0; l < 4; ++l) {
    const int k = model_index[l];
    EXPECT_FLOAT_EQ(New_Values[Sz(k)], v[Sz(l)]);
    // The packed form overwrites v with the accepted values, while the state form leaves Values
    // alone and puts the proposal into New_Values. The old values are thus still in the state for
    // the shift to be checked against.
    EXPECT_FLOAT_EQ(Shifts[Sz(k)], v[Sz(l)] - s.Values[Sz(k)]);
    EXPECT_FLOAT_EQ(s.Sigmas[Sz(k)], sig[Sz(l)]);
  }
  EXPECT_EQ(s.Values[0], 5.0f);
  EXPECT_EQ(s.Sigmas[1], 0.0f);
  EXPECT_EQ(New_Values[1], s.Values[1]);
}

// ===========================================================================
// Marquardt drivers
// ===========================================================================

TEST(MarquardtDriver, GaussianOnBackgroundGoldenListing) {
  Gauss_Fit g(10);
  Fit_State& s = g.s;
  Fit_Conditions& cond = g.cond;
  // One line per cycle and one for the convergence message, 11 for 10 cycles. The entries begin as
  // "stale": one that the driver neither fills nor clears would pass the empty-line filter below
  // and spoil the golden comparison.
  std::vector<std::string> lines(cond.Cycles + 1, "stale");
  Listing lst("gauss");
  g.run(lst.unit(), lines);
  EXPECT_TRUE(cond.Converged);
  EXPECT_EQ(cond.Free_Count, 4);
  EXPECT_NEAR(s.Values[0], 10.0f, 1.0f);
  EXPECT_NEAR(s.Values[2], 100.0f, 5.0f);
  EXPECT_NEAR(s.Values[3], 10.3f, 0.05f);
  EXPECT_NEAR(s.Values[4], 1.5f, 0.05f);
  EXPECT_EQ(s.Values[1], 0.0f);
  EXPECT_EQ(s.Sigmas[1], 0.0f);
  Expect_Golden("fitting_gauss_listing.txt", lst.lines());
  std::vector<std::string> msgs;
  for (const auto& l : lines)
    if (!l.empty()) msgs.push_back(l);
  Expect_Golden("fitting_gauss_progress.txt", msgs);
}

TEST(MarquardtDriver, DataDriverReachesTheSameFit) {
  Gauss_Fit g(20);
  const Fit_State& packed = g.s;
  const Fit_Conditions& c1 = g.cond;
  std::vector<std::string> lines(21);
  {
    Listing l1("gauss_packed");
    g.run(l1.unit(), lines);
  }
  const float chi1 = g.chi2;
  Fit_State st = Gauss_State();
  Fit_Data d = Gauss_Data(Make_Profile());
  Fit_Conditions c2;
  c2.Cycles = 20;
  float chi2 = 0.0f;
  Listing l2("gauss_data");
  Marquardt_Fit_Data_Driver(Gauss_State_Model, d, c2, st, l2.unit(), chi2, lines);
  EXPECT_TRUE(c1.Converged);
  EXPECT_TRUE(c2.Converged);
  EXPECT_EQ(c2.Free_Count, 4);
  // The two drivers may take slightly different rounding paths to the minimum, so agreement is
  // relative: 0.2 % for values and 2 % for sigmas. The slope is left out because its value is 0,
  // which would make the tolerance 0.
  for (int i : {0, 2, 3, 4}) {
    EXPECT_NEAR(st.Values[Sz(i)], packed.Values[Sz(i)], 2e-3f * std::fabs(packed.Values[Sz(i)]));
    EXPECT_NEAR(st.Sigmas[Sz(i)], packed.Sigmas[Sz(i)], 0.02f * packed.Sigmas[Sz(i)]);
  }
  EXPECT_NEAR(chi2, chi1, 1e-3f * chi1);
  EXPECT_EQ(lines[0].substr(0, 27), " => Cycle No.:    1  Chi2 =");
  EXPECT_TRUE(
      Contains(l2.text(), " => Convergence reached! : Chi2(old)-Chi2(new) < 0.000001 * Chi2(old)"));
}

TEST(MarquardtDriver, CycleTablesOnlyUpToFiftyCycles) {
  // Checks both sides of the limit: with 50 cycles allowed the per-cycle tables are written, with
  // 51 they are not. The number that counts is the one requested, since this fit converges long
  // before either. The final list appears in both cases.
  for (int cycles : {50, 51}) {
    Gauss_Fit g(cycles);
    Listing lst("tables");
    std::vector<std::string> lines(Sz(cycles + 1));
    g.run(lst.unit(), lines);
    const std::string t = lst.text();
    EXPECT_EQ(Contains(t, " => Cycle No.:    1  Chi2 ="), cycles == 50) << cycles;
    EXPECT_TRUE(Contains(t, "FINAL LIST OF REFINED PARAMETERS"));
  }
}

TEST(MarquardtDriver, RestoresDivergingParametersThatWerePositive) {
  // y = a + b x + c x^2; a (positive) and b (negative) move 900 % in the
  // first cycle: a is put back, b, measured against its negative value,
  // stays, as c, which moves 4 %, does.
  std::vector<float> x, y, w, yc;
  for (int i = 0; i < 30; ++i) {
    const float xi = static_cast<float>(i) * 0.2f;
    x.push_back(xi);
    // The true curve has a = 10, b = -3, c = -0.5 and the start below is 1, -0.3, -0.52. One cycle
    // on this linear model nearly reaches it: a changes by 9 / 1 = 900 %, b by -2.7 / -0.3 = 900
    // %, c by 0.02 / 0.52, about 4 %.
    y.push_back(10.0f - 3.0f * xi - 0.5f * xi * xi);
    w.push_back(1.0f);
    yc.push_back(0.0f);
  }
  Model_Routine quad = [](int, const float& xi, float& f, std::span<const float> v,
                          std::span<float> d) {
    f = v[0] + v[1] * xi + v[2] * xi * xi;
    if (!d.empty()) {
      d[0] = 1.0f;
      d[1] = xi;
      d[2] = xi * xi;
    }
  };
  Fit_State s = Make_State({1.0f, -0.3f, -0.52f}, {1, 1, 1}, {"a", "b", "c"});
  Fit_Conditions cond;
  cond.Cycles = 1;
  cond.Restore_Diverging = true;
  cond.Max_Change_Percent = 50.0f;
  float chi2 = 0.0f;
  std::vector<std::string> lines(2);
  Listing lst("restore");
  Marquardt_Fit_Driver(quad, x, y, w, yc, 30, cond, s, lst.unit(), chi2, lines);
  const std::vector<std::string> l = lst.lines();
  const std::string t = Joined(l);
  EXPECT_TRUE(Contains(t,
                       "\n => Some parameters have been restored to their initial value \n"
                       "    because of local divergence (change > 50%)\n"
                       "    Look at the above list for parameters having a '*'\n\n"));
  // Finds the first listing line that begins with the text; rfind with position 0 can match only
  // at the start. It returns an empty string when there is no such row, which the assertions below
  // check before cutting fields out of it.
  auto row = [&](const std::string& start_text) {
    for (const auto& r : l)
      if (r.rfind(start_text, 0) == 0) return r;
    return std::string();
  };
  const std::string ra = row(" a-*  "), rb = row(" b    "), rc = row(" c    ");
  ASSERT_FALSE(ra.empty());
  ASSERT_FALSE(rb.empty()) << "a negative parameter is never put back";
  ASSERT_FALSE(rc.empty());
  // Change column 0 and new value = old value for the restored rows.
  EXPECT_EQ(ra.substr(48, 32), "        1.000000        0.000000");
  EXPECT_NE(rb.substr(64, 16), "        0.000000");
  EXPECT_NE(rc.substr(64, 16), "        0.000000");
  EXPECT_EQ(s.Values[0], 1.0f);
  EXPECT_LT(s.Values[1], -2.0f);
  EXPECT_NE(s.Values[2], -0.52f);
}

namespace {

// Trial passes after the first cycle answer with residuals 4e-6 larger than
// at the current values: every trial is rejected although chi2 has settled.
struct Settling_Model {
  // Points at the observations of the caller's Line_Data, which must outlive the model. The
  // counter and the frozen values carry over from point to point and from pass to pass, so one
  // object serves one fit.
  const std::vector<float>* y;
  int derivative_passes = 0;
  std::vector<float> frozen;
  void operator()(int i, const float& xi, float& f, std::span<const float> v, std::span<float> d) {
    // Points are numbered from 1, so the first point of a derivative pass marks a new cycle. The
    // values seen there are those the following trials are measured against.
    if (!d.empty() && i == 1) {
      ++derivative_passes;
      frozen.assign(v.begin(), v.begin() + 2);
    }
    if (d.empty() && derivative_passes >= 2) {
      const float at = frozen[0] + frozen[1] * xi;
      const float yo = (*y)[Sz(i - 1)];
      // Stretches the current residual by 1 + 4e-6, so the trial's chi2 is larger by a factor of
      // about 1 + 8e-6. That is a rise, and the trial is rejected, but it lies below the 1e-5 at
      // which the driver counts chi2 as settled.
      f = yo - (yo - at) * (1.0f + 4.0e-6f);
      return;
    }
    f = v[0] + v[1] * xi;
    if (!d.empty()) {
      d[0] = 1.0f;
      d[1] = xi;
    }
  }
};

}  // namespace

TEST(MarquardtDriver, FailurePaths) {
  struct Case {
    const char* what;
    int mode;  // Line_Model mode, or 9 for the settling model
    bool converged;
    int ifail;
    const char* unit_text;
  } cases[] = {
      {"singular matrix", 3, false, 2,
       " => Marquardt convergence not reached (F-lambda increased too much)."},
      {"lambda rises too far", 1, false, 1,
       " => Marquardt convergence not reached (F-lambda increased too much)."},
      {"lambda rises after chi2 settled", 9, true, 1,
       "\n => Convergence reached! : Chi2(old)-Chi2(new) < 0.00001 * Chi2(old)\n\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Residuals large beside the rounding of y, so that the settling
    // model's 4e-6 shows in single precision.
    Line_Data d(50, c.mode == 9 ? 1.0f : 0.01f);
    Fit_State s = Line_State(1.0f, 0.5f);
    Fit_Conditions cond;
    cond.Cycles = 5;
    float chi2 = 0.0f;
    Settling_Model settling{&d.y, 0, {}};
    // std::ref hands over the object itself instead of a copy, so there is one counter and one set
    // of frozen values however often the routine object is copied.
    Model_Routine model = c.mode == 9 ? Model_Routine(std::ref(settling)) : Line_Model(c.mode);
    Listing lst("fail");
    const std::string out = Stdout_Of(
        [&] { Marquardt_Fit_Driver(model, d.x, d.y, d.w, d.yc, 50, cond, s, lst.unit(), chi2); });
    const std::string t = lst.text();
    EXPECT_EQ(cond.Converged, c.converged);
    EXPECT_TRUE(Contains(t, c.unit_text)) << t;
    // The IFAIL line goes to standard output unless Ifail is 1.
    EXPECT_EQ(Contains(out, Format_IO::Write("(a,i3)", " => IFAIL /= 0 : ", c.ifail)), c.ifail != 1)
        << out;
    if (!c.converged) {
      EXPECT_TRUE(Contains(out,
                           " => Marquardt convergence not reached (F-lambda increased too much, "
                           "see output file).\n"));
      EXPECT_TRUE(
          Contains(t,
                   "    of anomalous behaviour and try to start from new parameters\n\n\n"
                   " =>  Diagonal elements of LSQ-matrix before inversion\n\n"
                   "    Intercept                                 (  1,  1)       50.000000\n"));
      EXPECT_EQ(s.Values[0], 1.0f) << "the parameters keep their last good values";
      EXPECT_EQ(s.Values[1], 0.5f);
    }
    if (c.ifail == 2) {
      EXPECT_TRUE(Contains(out,
                           " => IFAIL /= 0 :   2  => Singular matrix!!, problem with parameter "
                           "no.:    2 -> Slope\n"));
    }
    if (c.converged) {
      EXPECT_NEAR(s.Values[0], 3.0f, 0.2f);  // the first cycle's values, written back
      EXPECT_GT(s.Sigmas[0], 0.0f);
    }
  }
}

TEST(MarquardtDriver, PerfectFitConvergesOnEqualChi2OfZero) {
  // Exact data from the start values: chi2 is 0 in every cycle; the second
  // cycle repeats the first one's chi2 and the fit has converged.
  Line_Data d(30, 0.0f);
  // The start equals the generating line and the noise is 0, so the model repeats the arithmetic
  // that made the data and the residuals are exactly 0. The printed test alone, 0 < 0.000001 * 0,
  // would be false, so equality has to count as convergence.
  Fit_State s = Line_State(3.0f, 2.0f);
  Fit_Conditions cond;
  cond.Cycles = 5;
  float chi2 = -1.0f;
  std::vector<std::string> lines(6);
  Listing lst("perfect");
  Marquardt_Fit_Driver(Line_Model(0), d.x, d.y, d.w, d.yc, 30, cond, s, lst.unit(), chi2, lines);
  EXPECT_TRUE(cond.Converged);
  EXPECT_EQ(chi2, 0.0f);
  EXPECT_EQ(lines[0].substr(0, 19), " => Cycle No.:    1");
  EXPECT_EQ(lines[1], " => Convergence reached! : Chi2(old)-Chi2(new) < 0.000001 * Chi2(old)");
  EXPECT_EQ(s.Values[0], 3.0f);
  EXPECT_EQ(s.Values[1], 2.0f);
}

TEST(MarquardtDriver, DataDriverFailureRecomputesAtCurrentValues) {
  Fit_Data d = Gauss_Data(Make_Profile());
  Fit_State s = Gauss_State();
  // Freeing the slope and then clearing its derivative in the wrapper below gives a zero column at
  // free position 2. The first cycle fails there, before any value has changed.
  s.Codes[1] = 1;  // the slope, whose derivative this model never gives
  auto model = [](int i, const float& x, float& yc, Fit_State& st, bool want) {
    Gauss_State_Model(i, x, yc, st, want);
    st.Derivatives[1] = 0.0f;
  };
  Fit_Conditions cond;
  cond.Cycles = 3;
  float chi2 = 0.0f;
  std::vector<std::string> lines(4);
  Listing lst("data_fail");
  Marquardt_Fit_Data_Driver(model, d, cond, s, lst.unit(), chi2, lines);
  EXPECT_FALSE(cond.Converged);
  EXPECT_EQ(
      lines[0],
      " => IFAIL /= 0 :   2  => Singular matrix!!, problem with parameter no.:    2 -> Slope");
  EXPECT_EQ(lines[1].substr(0, 67),
            " => Marquardt convergence not reached! Cycle No.:    1  Last Chi2 =");
  EXPECT_TRUE(lines[2].empty());
  // Chi2 and the calculated curve belong to the starting values.
  Fit_State s0 = Gauss_State();
  float sum = 0.0f;
  for (int i = 0; i < d.Obs_Count; ++i) {
    float yc = 0.0f;
    Gauss_State_Model(i + 1, d.X[Sz(i)], yc, s0, false);
    EXPECT_EQ(d.Y_Calc[Sz(i)], yc);
    sum += d.Weights[Sz(i)] * (d.Y_Obs[Sz(i)] - yc) * (d.Y_Obs[Sz(i)] - yc);
  }
  // 41 observations less 5 free parameters, now that the slope is free as well, leave 36.
  EXPECT_FLOAT_EQ(chi2, sum / 36.0f);
  const std::string t = lst.text();
  EXPECT_TRUE(Contains(
      t, "\n" + lines[1] + "\n    If Chi2 is reasonably low, you may have reached the minimum\n"));
}

TEST(MarquardtDriver, NoCyclesAndShortOutputLines) {
  Gauss_Fit g(0);
  Fit_Conditions& cond = g.cond;
  // With no cycle run nothing computes chi2, so the caller's 7.5 has to reach the listing
  // unchanged, along with the starting lambda of 0.001.
  g.chi2 = 7.5f;
  {
    Listing lst("nocycles");
    g.run(lst.unit());
    const std::string t = lst.text();
    EXPECT_TRUE(
        Contains(t, " => Range of variable X      : (      0.0000,     20.0000)\n\n  Rfact= "));
    EXPECT_TRUE(Contains(t, "  Final value of Marquardt F-Lambda =            0.001\n"));
    EXPECT_TRUE(Contains(t, " => Final value of Chi2:    7.5000    \n"));
    EXPECT_FALSE(cond.Converged);
  }
  // Fewer lines than messages: the lines given are filled, no more.
  cond.Cycles = 10;
  // The driver has more messages than this single line can hold: at least one cycle and the
  // convergence. It must fill the one it gets and stop writing there, with no effect on the fit
  // itself.
  std::vector<std::string> one(1, "x");
  Listing lst("shortlines");
  g.run(lst.unit(), one);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].substr(0, 19), " => Cycle No.:    1");
  EXPECT_TRUE(cond.Converged);
}

TEST(MarquardtDriver, ProgressLinesToStandardOutput) {
  Gauss_Fit g(10);
  Listing lst("stdout");
  // Runs the same fit as the golden test but without lines, and compares with the same golden
  // file, so the two outlets for progress messages cannot drift apart.
  const std::string out = Stdout_Of([&] { g.run(lst.unit()); });
  std::vector<std::string> want =
      Read_Lines(Text_Math_Test_Support::Data_File("fitting_gauss_progress.txt"));
  EXPECT_EQ(out, Joined(want));
}

// ===========================================================================
// Final listings
// ===========================================================================

TEST(FinalListings, CorrelationListEdgeCases) {
  // Curvature diag (4, 1, 1, 1) and an inverse whose percent correlations
  // are 82.5 (1,2), -95 (1,3), exactly 50 (2,3) and 82.49 (2,4).
  Curvature_Matrix = Real_Matrix(4, 4);
  const float cd[] = {4.0f, 1.0f, 1.0f, 1.0f};
  for (int i = 0; i < 4; ++i) Curvature_Matrix(i, i) = cd[i];
  const float r[4][4] = {
      {1, 0.825f, -0.95f, 0}, {0.825f, 1, 0.5f, 0.8249f}, {-0.95f, 0.5f, 1, 0}, {0, 0.8249f, 0, 1}};
  Correlation_Matrix = Real_Matrix(4, 4);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      Correlation_Matrix(i, j) = r[i][j];  // the curvature scaling cancels in a correlation
  Fit_Conditions cond;
  cond.Free_Count = 4;
  std::vector<float> v = {1.5f, -2.25f, 1234567.0f, 0.0f}, sg = {0.1f, 0.2f, 0.3f, 0.4f};
  std::vector<std::string> names = {"Alpha", "Beta", "Gamma", "Delta"};
  Listing lst("lsq");
  Write_LSQ_Results(0.123456f, lst.unit(), cond, v, sg, names);
  Expect_Golden("fitting_lsq_results.txt", lst.lines());
  // The listing rescales the matrix in place to percent, so the diagonal reads 100 afterwards. A
  // second listing needs a freshly set matrix, which is why each case below assigns both matrices
  // again.
  EXPECT_FLOAT_EQ(Correlation_Matrix(1, 1), 100.0f);

  struct Case {
    const char* what;
    Real_Matrix correlation, curvature;
    int free_count, threshold;
    const char* line;
  } cases[] = {
      {"one free parameter, threshold 100 (does not fit its I2 field)", Real_Matrix(1, 1, 1.0f),
       Real_Matrix(1, 1, 1.0f), 1, 100, "\n => There is no correlations greater than **% \n"},
      // nearly zero variances beside a large covariance
      {"a correlation that overflows fills its I4 field with asterisks",
       Real_Matrix{{1.0e-20f, 1.0e30f}, {1.0e30f, 1.0e-20f}}, Real_Matrix::Identity(2), 2, 50,
       "\n    Correlation:**** > 50% for parameters:   Alpha & Beta \n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Correlation_Matrix = c.correlation;
    Curvature_Matrix = c.curvature;
    cond.Free_Count = c.free_count;
    cond.Corr_Threshold = c.threshold;
    Listing l("lsq_case");
    Write_LSQ_Results(1.0f, l.unit(), cond, v, sg, names);
    EXPECT_TRUE(Contains(l.text(), c.line));
  }
}

TEST(FinalListings, CycleTableRowsAndChangeOverSigma) {
  // Codes (1, 0, 1, 1): the fixed second parameter has no row, the "No."
  // column is the model-parameter number, and change/sigma is 0 unless the
  // sigma exceeds 1e-36 (1.5e-36 does: the quotient overflows its field).
  const std::vector<float> values = {1.0f, 7.0f, 2.0f, 3.0f};
  Fit_State s = Make_State(values, {1, 0, 1, 1});
  // The third sigma sits on the limit and counts as 0, giving a quotient of 0. The fourth lies
  // just above it: 0.5 / 1.5e-36 is about 3.3e35, which fills its 16-character column with
  // asterisks. Both print as 0.000000 in the sigma column.
  const float shifts[] = {0.25f, 0.0f, 0.5f, 0.5f}, sigmas[] = {0.5f, 0.0f, 1.0e-36f, 1.5e-36f};
  for (int i = 0; i < 4; ++i) {
    s.Sigmas[Sz(i)] = sigmas[i];
    Shifts[Sz(i)] = shifts[i];
    New_Values[Sz(i)] = values[Sz(i)] + shifts[i];
  }
  // Names are looked up by free position, so the three free parameters fill places 0 to 2 without
  // a gap, while Shifts, New_Values and Sigmas keep a place for the fixed second one.
  Free_Names[0] = "A";
  Free_Names[1] = "C";
  Free_Names[2] = "D";
  Listing lst("cycle_table");
  Marquardt_Cycle_Listing(7, lst.unit(), 1.5f, s);
  const std::string pad(39, ' ');
  const std::vector<std::string> want = {
      "",
      "",
      " => Cycle No.:    7  Chi2 =      1.500000",
      "",
      "",
      "    Name-Par                 No.      Old-Value          Change        New-Value         "
      "Sigma        "
      "Change/Sigma",
      "",
      " A" + pad +
          "     1         1.000000        0.250000        1.250000        0.500000        0.500000",
      " C" + pad +
          "     3         2.000000        0.500000        2.500000        0.000000        0.000000",
      " D" + pad +
          "     4         3.000000        0.500000        3.500000        0.000000****************",
  };
  EXPECT_EQ(lst.lines(), want);
}

TEST(FinalListings, CorrelationNamesAndModelNumbers) {
  // Free positions 1 and 2 belong to model parameters 2 and 4.  The state
  // form of the LSQ listing right-adjusts the first name of a pair; the
  // Marquardt final output gives both as 40-character fields.  The final
  // list counts from 1 and shows the model-parameter number.
  const std::string pad(38, ' ');
  struct Case {
    const char* what;
    short code2;  // code of the second model parameter (any nonzero code is free)
    bool marquardt;
    std::string pair;
  } cases[] = {
      {"LSQ state form", 3, false, pad + "P2 & P4"},
      {"Marquardt final output", 1, true, "P2" + pad + " & P4" + pad + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fit_State s;
    s.Param_Count = 4;
    const short codes[] = {0, c.code2, 0, 1};
    for (int i = 0; i < 4; ++i) {
      s.Codes[Sz(i)] = codes[i];
      s.Names[Sz(i)] = "P" + std::to_string(i + 1);
      // Values equal the index, so the rows of the free parameters 2 and 4 must show 1 and 3. A
      // row that mixed up free position and model number would show a different value.
      s.Values[Sz(i)] = static_cast<float>(i);
      s.Sigmas[Sz(i)] = codes[i] ? 0.5f : 0.0f;
    }
    Free_Names[0] = "P2";
    Free_Names[1] = "P4";
    Curvature_Matrix = Real_Matrix::Identity(2);
    Correlation_Matrix = Real_Matrix{{1.0f, 0.9f}, {0.9f, 1.0f}};
    Fit_Conditions cond;
    cond.Free_Count = 2;
    Listing lst("names");
    std::vector<float> x = {1.0f, 2.0f, 3.0f}, w = {1.0f, 1.0f, 1.0f};
    if (c.marquardt)
      Marquardt_Final_Output(0.5f, 0.0f, 3, x, x, x, w, lst.unit(), cond, s);
    else
      Write_LSQ_Results_State(0.5f, lst.unit(), cond, s);
    const std::string t = lst.text();
    EXPECT_TRUE(Contains(t, "\n    Correlation:  90 > 50% for parameters:   " + c.pair)) << t;
    EXPECT_TRUE(Contains(t, "\n => There are   1 values of Correlation > 50%\n")) << t;
    EXPECT_TRUE(Contains(t, "\n    1    P2" + pad +
                                "     2             1.00000             0.50000\n"
                                "    2    P4" +
                                pad + "     4             3.00000             0.50000\n"))
        << t;
  }
}

TEST(FinalListings, XyFileOnAFreeUnitRoundTrips) {
  // The caller holds unit 22; the file goes to another unit.
  const fs::path mine = fs::current_path() / "fitting_unit22.txt";
  File_Units::Open_Options o;
  o.status = File_Units::Status::Replace;
  // Unit 22 is occupied before the call, so a routine that opened a fixed unit 22 would take the
  // caller's file away. The name of the unit and the single line in the file are checked
  // afterwards.
  ASSERT_EQ(File_Units::Open(22, mine.string(), o), 0);
  File_Units::Write_Line(22, "caller's line");
  Fit_State s;
  Fit_Conditions cond;
  std::vector<float> x = {1.0f, 2.5f, 4.0f}, y = {10.0f, 20.0f, 30.0f}, yc = {11.0f, 19.0f, 30.5f},
                     w = {0.25f, 1.0f, 4.0f};
  Listing lst("xy");
  // Removes a file left by an earlier run, so the one read below can only come from this call.
  fs::remove("LM_fit.xy");
  Fitting_Error = false;
  Marquardt_Final_Output(1.0f, 0.0f, 3, x, y, yc, w, lst.unit(), cond, s, true);
  EXPECT_FALSE(Fitting_Error);
  EXPECT_EQ(File_Units::Unit_File_Name(22).find("fitting_unit22.txt") != std::string::npos, true);
  File_Units::Close(22);
  EXPECT_EQ(Read_Lines(mine), std::vector<std::string>{"caller's line"});
  fs::remove(mine);
  const std::vector<std::string> xy = Read_Lines("LM_fit.xy");
  ASSERT_EQ(xy.size(), 4u);
  EXPECT_EQ(xy[0], "!        X             Y-obs          Y-calc           Sigma");
  for (int i = 0; i < 3; ++i) {
    float a[4];
    ASSERT_EQ(Format_IO::Read(xy[Sz(i + 1)], "(4f16.4)", a[0], a[1], a[2], a[3]), 0);
    EXPECT_FLOAT_EQ(a[0], x[Sz(i)]);
    EXPECT_FLOAT_EQ(a[1], y[Sz(i)]);
    EXPECT_FLOAT_EQ(a[2], yc[Sz(i)]);
    // The last column is the standard deviation that belongs to the weight: weights 0.25, 1 and 4
    // give 2, 1 and 0.5.
    EXPECT_FLOAT_EQ(a[3], 1.0f / std::sqrt(w[Sz(i)]));
  }
  // Agreement factors: Rf = 100 * 2.5 / 60, Rw = 100 sqrt(2.25 / 60), Rex = 100 sqrt(3 / 60).
  EXPECT_TRUE(Contains(lst.text(), "  Rfact=    4.167   Rwfact=   19.365   Rex=   22.361\n"));
  fs::remove("LM_fit.xy");
}

TEST(FinalListings, DivergenceCheckAndWeightedChi2) {
  // The change is taken relative to the signed old value: 2 to 3.5 is 75 % and goes back, 2 to 2.9
  // is 45 % and stays. A negative old value gives no positive ratio above the limit, and an old
  // value as small as 5e-8 is not used as a divisor.
  struct Case {
    float old_value, proposed;
    bool put_back;
  } cases[] = {{2.0f, 3.5f, true},
               {2.0f, 2.9f, false},
               {-2.0f, -10.0f, false},  // negative before: never put back
               {-2.0f, -2.5f, false},
               {5.0e-8f, 1.0f, false}};
  for (const auto& c : cases) {
    Fit_State s;
    s.Param_Count = 2;
    // The first parameter is fixed, so free position 0 belongs to model index 1. The check has to
    // restore v[0], sg[0] and Free_Names[0], but Shifts[1].
    s.Codes[0] = 0;
    s.Codes[1] = 1;
    s.Values[1] = c.old_value;
    Free_Names[0] = "Name";
    Shifts[1] = 9.0f;
    New_Values[1] = 9.0f;
    Fit_Conditions cond;
    cond.Max_Change_Percent = 50.0f;
    std::vector<float> v = {c.proposed}, sg = {1.0f};
    bool diverged = false;
    Check_Local_Divergence(v, sg, diverged, cond, s);
    EXPECT_EQ(diverged, c.put_back) << c.old_value << " -> " << c.proposed;
    EXPECT_EQ(v[0], c.put_back ? c.old_value : c.proposed);
    EXPECT_EQ(Free_Names[0], c.put_back ? "Name-*" : "Name");
    EXPECT_EQ(sg[0], c.put_back ? 0.0f : 1.0f);
    EXPECT_EQ(Shifts[1], c.put_back ? 0.0f : 9.0f);
  }
  // The mark keeps to 40 characters.
  for (std::size_t len : {38u, 39u, 40u}) {
    Fit_State s;
    s.Param_Count = 1;
    s.Codes[0] = 1;
    s.Values[0] = 1.0f;
    Free_Names[0] = std::string(len, 'n');
    std::vector<float> v = {3.0f}, sg = {1.0f};
    bool diverged = false;
    Fit_Conditions cond;
    Check_Local_Divergence(v, sg, diverged, cond, s);
    // A name of 38 characters takes the whole mark, one of 39 only its dash, and one of 40 stays
    // as it is. Max_Change_Percent keeps its default of 0 here, so the move from 1 to 3 counts as
    // divergence.
    EXPECT_EQ(Free_Names[0], (std::string(len, 'n') + "-*").substr(0, 40));
  }
  std::vector<float> obs = {1, 2, 3}, w = {1, 2, 0.5f}, calc = {2, 2, 1};
  // Traced: 1 * 1 + 2 * 0 + 0.5 * 4 = 3, divided by the first argument, 2, gives 1.5. With 0
  // points the sum is empty and the result is 0.
  EXPECT_FLOAT_EQ(Weighted_Chi2(2, 3, obs, w, calc), (1.0f + 0.0f + 2.0f) / 2.0f);
  EXPECT_EQ(Weighted_Chi2(5, 0, obs, w, calc), 0.0f);
}

// ===========================================================================
// Levenberg-Marquardt: test problems in both precisions
// ===========================================================================

namespace {

// Each problem evaluates residuals f (when not null) and the column-major
// Jacobian J with leading dimension ld (when not null) at x.
template <class T>
void Rosenbrock(const T* x, T* f, T* J, int ld) {
  // Both residuals vanish at (1, 1), the known minimum. In J the first ld entries belong to x[0]
  // and the next ld to x[1], so J[1] is the derivative of f[1] by x[0].
  if (f) {
    f[0] = T(10) * (x[1] - x[0] * x[0]);
    f[1] = T(1) - x[0];
  }
  if (J) {
    J[0] = T(-20) * x[0];
    J[1] = T(-1);
    J[ld] = T(10);
    J[ld + 1] = T(0);
  }
}

constexpr int Decay_M = 20;
template <class T>
void Decay(const T* x, T* f, T* J, int ld) {  // y = a exp(-b t) + c
  for (int i = 0; i < Decay_M; ++i) {
    const T t = T(0.5) * T(i);
    // The data follow 5 exp(-0.4 t) + 1 with a small sine ripple instead of noise. The minimum is
    // thus near (5, 0.4, 1), but the residuals there are not zero.
    const T y = T(5) * std::exp(T(-0.4) * t) + T(1) + T(0.01) * std::sin(T(i));
    const T e = std::exp(-x[1] * t);
    if (f) f[i] = x[0] * e + x[2] - y;
    if (J) {
      J[i] = e;
      J[ld + i] = -x[0] * t * e;
      J[2 * ld + i] = T(1);
    }
  }
}

constexpr int Peaks_M = 201;
// Two Gaussians on a flat background, weighted residuals (y - f)/sqrt(y).
template <class T>
void Two_Peaks(const T* x, T* f, T* J, int ld) {
  for (int i = 0; i < Peaks_M; ++i) {
    const T xi = T(0.2) * T(i);
    // The generating peaks stand at 15 and 22 with widths 2 and 1.5 and heights 300 and 150 on a
    // background of 20. The ripple of at most 2 keeps y at 18 or more, so its square root is real
    // and the division by s is defined.
    const T u1t = (xi - T(15)) / T(2), u2t = (xi - T(22)) / T(1.5);
    const T y = T(20) + T(300) * std::exp(T(-0.5) * u1t * u1t) +
                T(150) * std::exp(T(-0.5) * u2t * u2t) + T(2) * std::sin(T(0.7) * T(i));
    const T s = std::sqrt(y);
    const T u1 = (xi - x[2]) / x[3], u2 = (xi - x[5]) / x[6];
    const T g1 = std::exp(T(-0.5) * u1 * u1), g2 = std::exp(T(-0.5) * u2 * u2);
    if (f) f[i] = (y - (x[0] + x[1] * g1 + x[4] * g2)) / s;
    if (J) {
      // The residual is observation minus model, so the derivatives carry a minus sign. The
      // columns follow the order of x: background, then height, centre and width of the first
      // peak, then of the second.
      J[i] = T(-1) / s;
      J[ld + i] = -g1 / s;
      J[2 * ld + i] = -x[1] * g1 * u1 / x[3] / s;
      J[3 * ld + i] = -x[1] * g1 * u1 * u1 / x[3] / s;
      J[4 * ld + i] = -g2 / s;
      J[5 * ld + i] = -x[4] * g2 * u2 / x[6] / s;
      J[6 * ld + i] = -x[4] * g2 * u2 * u2 / x[6] / s;
    }
  }
}

struct LM_Problem {
  const char* name;
  int m, n;
  std::vector<double> x0;
  // One template instantiated in two precisions, so the single-precision code under test and the
  // double-precision reference work on the same formulas.
  void (*eval_f)(const float*, float*, float*, int);
  void (*eval_d)(const double*, double*, double*, int);
  // ftol = xtol of the analytic and of the finite-difference core: inside
  // the band of tolerances where single and double precision end with the
  // same outcome (below about 3e-6 they part, as precision sets in).
  float tol;
  float tol_dif;
};

// Tests pick problems by position, 0 and 1 for the finite-difference edges and 2 for the two-peak
// driver test, so a new entry belongs at the end.
const LM_Problem LM_Problems[] = {
    {"Rosenbrock", 2, 2, {-1.2, 1.0}, Rosenbrock<float>, Rosenbrock<double>, 1e-5f, 1e-5f},
    {"exponential Decay", Decay_M, 3, {1.0, 1.0, 0.0}, Decay<float>, Decay<double>, 1e-4f, 1e-4f},
    {"two-peak profile",
     Peaks_M,
     7,
     {15.0, 200.0, 14.2, 2.6, 100.0, 22.6, 1.2},
     Two_Peaks<float>,
     Two_Peaks<double>,
     3e-5f,
     3e-5f},
};

Residual_Jacobian_Routine Der_Routine(const LM_Problem& p) {
  // Follows the calling rule of the cores: iflag 1 asks for residuals, 2 for the Jacobian, and a
  // progress call with 0 changes nothing. The problem is held by reference, which works because
  // the table has static lifetime.
  return
      [&p](int, int, std::span<const float> x, std::span<float> f, Jacobian_Matrix& J, int& iflag) {
        if (iflag == 1) p.eval_f(x.data(), f.data(), nullptr, 0);
        if (iflag == 2) p.eval_f(x.data(), nullptr, J.Data.data(), J.Rows);
      };
}

Residual_Routine Num_Routine(const LM_Problem& p) {
  return [&p](int, int, std::span<const float> x, std::span<float> f, int& iflag) {
    // Evaluates for both nonzero flags: 1 is an ordinary residual call and 2 one made while a
    // difference Jacobian is being formed.
    if (iflag != 0) p.eval_f(x.data(), f.data(), nullptr, 0);
  };
}

}  // namespace

TEST(LMDerivatives, AnalyticJacobiansAgreeWithForwardDifferences) {
  for (const auto& p : LM_Problems) {
    SCOPED_TRACE(p.name);
    std::vector<float> x(p.x0.begin(), p.x0.end()), f(Sz(p.m));
    // The difference quotients subtract these residuals, so they must be evaluated at the same x
    // beforehand; the routine takes them as input and does not compute them.
    p.eval_f(x.data(), f.data(), nullptr, 0);
    Jacobian_Matrix ja(p.m, p.n), jd(p.m, p.n);
    p.eval_f(x.data(), nullptr, ja.Data.data(), p.m);
    int iflag = 2;
    // A larger relative step than the default keeps the single-precision
    // quotient well above rounding.
    Forward_Difference_Jacobian(Num_Routine(p), p.m, p.n, x, f, jd, iflag, 1.0e-6f);
    EXPECT_EQ(Difference_Param_Count, p.n);
    EXPECT_EQ(Difference_Residual_Count, p.m);
    // The tolerance is tied to the largest element of the Jacobian. Small elements come from
    // cancelling differences of residuals, so a relative test on them would measure rounding and
    // not the formulas.
    float scale = 0.0f;
    for (float v : ja.Data) scale = std::max(scale, std::fabs(v));
    for (int j = 0; j < p.n; ++j)
      for (int i = 0; i < p.m; ++i) EXPECT_NEAR(jd(i, j), ja(i, j), 2e-2f * scale) << i << "," << j;
  }
}

TEST(LMKernels, ForwardDifferenceStepAndStop) {
  // epsfcn 0: relative step sqrt(2^-23); a zero parameter moves by that amount.
  std::vector<float> seen;
  int calls = 0;
  Residual_Routine f = [&](int, int, std::span<const float> x, std::span<float> fv, int& iflag) {
    ++calls;
    seen.assign(x.begin(), x.end());
    fv[0] = x[0] + 2.0f * x[1];
    // Asks for a stop during the second evaluation, which belongs to the second column. The first
    // column is already complete by then and its parameter is back at 0.
    if (calls == 2) iflag = -3;
  };
  std::vector<float> x = {0.0f, 4.0f}, fv = {8.0f};
  Jacobian_Matrix J(1, 2);
  int iflag = 2;
  Forward_Difference_Jacobian(f, 1, 2, x, fv, J, iflag, 0.0f);
  // Adding the step to 8 rounds it, so the quotient is not exactly 1. The expected value repeats
  // the same rounding in place of the ideal derivative.
  EXPECT_FLOAT_EQ(J(0, 0), (3.4526698e-4f + 8.0f - 8.0f) / 3.4526698e-4f);
  EXPECT_EQ(iflag, -3);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(x[0], 0.0f);
  EXPECT_FLOAT_EQ(x[1], 4.0f + 4.0f * 3.4526698e-4f)
      << "the column that stopped keeps its displacement";
}

TEST(LMKernels, QrFactorEdgeCases) {
  // No pivoting: ipvt untouched, columns in their order.  A zero column has
  // norm 0 and rdiag 0.  Equal norms: the first column is chosen.
  Jacobian_Matrix a(3, 3);
  // Columns 1 and 3 both have norm 5 and column 2 is zero. With pivoting the first of the equal
  // columns leads, then the other, and the zero column goes last, which gives the 1-based order 1,
  // 3, 2.
  const float cols[3][3] = {{3, 0, 4}, {0, 0, 0}, {0, 5, 0}};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) a(i, j) = cols[j][i];
  std::vector<int> ipvt = {7, 7, 7};
  std::vector<float> rdiag(3), acnorm(3);
  Jacobian_Matrix b = a;
  Qr_Factor(3, 3, b, false, ipvt, rdiag, acnorm);
  EXPECT_EQ(ipvt, (std::vector<int>{7, 7, 7}));
  EXPECT_FLOAT_EQ(acnorm[0], 5.0f);
  EXPECT_EQ(acnorm[1], 0.0f);
  EXPECT_FLOAT_EQ(std::fabs(rdiag[0]), 5.0f);
  EXPECT_EQ(rdiag[1], 0.0f);
  b = a;
  Qr_Factor(3, 3, b, true, ipvt, rdiag, acnorm);
  EXPECT_EQ(ipvt, (std::vector<int>{1, 3, 2})) << "tie between columns 1 and 3 keeps column 1";
  // m < n: only the first m columns are transformed; the rest keep their
  // updated norms.
  Jacobian_Matrix w(1, 3);
  w(0, 0) = 2.0f;
  w(0, 1) = -1.0f;
  w(0, 2) = 0.5f;
  Qr_Factor(1, 3, w, false, ipvt, rdiag, acnorm);
  // The reduction flips the sign of the leading element, so 2 becomes -2. With a single row there
  // is nothing left to reduce, and the other two entries are the column norms 1 and 0.5.
  EXPECT_FLOAT_EQ(rdiag[0], -2.0f);
  EXPECT_FLOAT_EQ(rdiag[1], 1.0f);
  EXPECT_FLOAT_EQ(rdiag[2], 0.5f);
}

TEST(LMKernels, GaussNewtonStepInsideTheRegion) {
  // R = diag(2, 4), qtb = (2, 4): x = (1, 1), |D x| = sqrt(2) < 1.1 delta.
  Jacobian_Matrix r(2, 2);
  r(0, 0) = 2.0f;
  r(1, 1) = 4.0f;
  r(0, 1) = 0.0f;
  std::vector<int> ipvt = {1, 2};
  // sdiag starts at -9 as a marker. The plain step has length 1.414, within 1.1 * 1.3 = 1.43, so
  // the search may accept it with par 0 and without a regularised solve that would overwrite
  // sdiag.
  std::vector<float> diag = {1, 1}, qtb = {2, 4}, x(2), sdiag = {-9, -9};
  float par = 5.0f;
  Lm_Parameter(2, r, ipvt, diag, qtb, 1.3f, par, x, sdiag);
  EXPECT_EQ(par, 0.0f);
  EXPECT_FLOAT_EQ(x[0], 1.0f);
  EXPECT_FLOAT_EQ(x[1], 1.0f);
  EXPECT_EQ(sdiag[0], -9.0f) << "no regularised solve was needed";
  // All scale factors zero: Qr_Solve returns R's own solution, R restored.
  std::vector<float> zero = {0, 0};
  Qr_Solve(2, r, ipvt, zero, qtb, x, sdiag);
  EXPECT_FLOAT_EQ(x[0], 1.0f);
  EXPECT_FLOAT_EQ(x[1], 1.0f);
  // With nothing to eliminate, sdiag is the diagonal of R itself, and R must come back unchanged
  // because the search calls the solve repeatedly on the same matrix.
  EXPECT_EQ(sdiag, (std::vector<float>{2.0f, 4.0f}));
  EXPECT_EQ(r(0, 0), 2.0f);
  EXPECT_EQ(r(1, 1), 4.0f);
}

TEST(LMKernels, ParameterSearchStopsAfterTenIterations) {
  // A badly scaled R where single precision makes the search alternate
  // between two values of par (1.4730243e-10 after odd iterations,
  // 1.2466399e-10 after even ones) without meeting |phi| <= 0.1 delta.
  Jacobian_Matrix r(2, 2);
  r(0, 0) = 0.0013982329983264208f;
  r(0, 1) = -13.867809295654297f;
  r(1, 1) = -5.1302915380802006e-05f;
  // The solve uses part of the matrix as working space, so the input is kept for the independent
  // check at the end.
  const Jacobian_Matrix r_in = r;
  std::vector<int> ipvt = {1, 2};
  std::vector<float> diag = {1.5820887088775635f, 0.0010749840876087546f},
                     qtb = {152.8441925048828f, -0.00044787561637349427f}, x(2), sdiag(2);
  const float delta = 0.03140208497643471f;
  float par = 0.0f;
  Lm_Parameter(2, r, ipvt, diag, qtb, delta, par, x, sdiag);
  EXPECT_NEAR(par, 1.2466399e-10f, 1e-3f * 1.2466399e-10f) << "the tenth iteration's par";
  const float dx = std::hypot(diag[0] * x[0], diag[1] * x[1]);
  EXPECT_GT(std::fabs(dx - delta), 0.1f * delta) << "the accuracy test was not met";
  // x is the regularised solution for that par.
  Jacobian_Matrix r2 = r_in;
  // The regularised system adds the scale factors multiplied by sqrt(par). The same solve with the
  // returned par must repeat x and sdiag exactly, which shows that all three results belong to one
  // iteration.
  std::vector<float> d2 = {std::sqrt(par) * diag[0], std::sqrt(par) * diag[1]}, x2(2), s2(2);
  Qr_Solve(2, r2, ipvt, d2, qtb, x2, s2);
  EXPECT_EQ(x2, x);
  EXPECT_EQ(s2, sdiag);
}

TEST(LMKernels, MalformedArgumentsAreLeftAlone) {
  // Pivots outside 1..n, short vectors or a too small matrix: the kernels
  // write nothing (and read nothing beyond the arrays).
  struct Case {
    const char* what;
    std::vector<int> ipvt;
    std::size_t vec_len;
    int rows;
  } cases[] = {
      {"pivot beyond n", {1, 3}, 2, 2},
      {"pivot 0", {0, 1}, 2, 2},
      {"short vectors", {1, 2}, 1, 2},
      {"matrix smaller than n x n", {1, 2}, 2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Jacobian_Matrix r(c.rows, 2);
    for (float& v : r.Data) v = 1.0f;
    const std::vector<float> ones(c.vec_len, 1.0f);
    // The value -7 marks the outputs; if it is still in place afterwards, the kernel rejected the
    // arguments before its first write.
    std::vector<float> x(c.vec_len, -7.0f), sdiag(c.vec_len, -7.0f);
    float par = 0.5f;
    Lm_Parameter(2, r, c.ipvt, ones, ones, 0.01f, par, x, sdiag);
    Qr_Solve(2, r, c.ipvt, ones, ones, x, sdiag);
    EXPECT_EQ(par, 0.5f);
    EXPECT_EQ(x, std::vector<float>(c.vec_len, -7.0f));
    EXPECT_EQ(sdiag, std::vector<float>(c.vec_len, -7.0f));
    std::vector<int> ip(c.vec_len, 9);
    std::vector<float> rdiag(c.vec_len, -7.0f), acnorm(c.vec_len, -7.0f);
    // Pivots are an output of the factorisation, so the rows with bad pivots would be valid input
    // for it. Only the rows with short vectors or a small matrix apply.
    if (c.ipvt[0] == 1 && c.ipvt[1] == 2) {  // only the sizes matter to the factorisation
      Qr_Factor(2, 2, r, true, ip, rdiag, acnorm);
      EXPECT_EQ(rdiag, std::vector<float>(c.vec_len, -7.0f));
      EXPECT_EQ(ip, std::vector<int>(c.vec_len, 9));
    }
  }
  // A difference Jacobian with fewer residuals at hand than m.
  int calls = 0;
  Residual_Routine f = [&](int, int, std::span<const float>, std::span<float>, int&) { ++calls; };
  // One residual at hand for m = 3: the routine must refuse before the first model call, since the
  // differences would read past the end of fv.
  std::vector<float> x = {1.0f, 2.0f}, fv = {0.0f};
  Jacobian_Matrix J;
  int iflag = 2;
  Forward_Difference_Jacobian(f, 3, 2, x, fv, J, iflag, 0.0f);
  EXPECT_EQ(calls, 0);
}

// ===========================================================================
// Levenberg-Marquardt drivers
// ===========================================================================

namespace {

// A linear least-squares problem r_i = sum_k A(i, k) x_k - y_i, with A given
// column by column as functions of t_i = i / m.  Counts the calls by iflag.
struct Linear_Problem {
  // The routines made by der() and num() hold a pointer to this object, so it must stay in place
  // and outlive them; a copy would count its own calls.
  int m;
  std::vector<std::function<float(float)>> cols;
  std::function<float(float)> y;
  // Indexed by iflag as it arrives, 0, 1 or 2. The counting comes first in the routines, before a
  // stop request can make iflag negative.
  int calls[3] = {0, 0, 0};
  int stop_at_call = -1;  // residual call number that sets iflag = -2
  float t(int i) const { return static_cast<float>(i) / static_cast<float>(m); }
  void residuals(std::span<const float> x, std::span<float> f) const {
    for (int i = 0; i < m; ++i) {
      // Residuals are model minus observation, so the Jacobian columns are the column functions
      // themselves, without a sign.
      float s = -y(t(i));
      for (std::size_t k = 0; k < cols.size(); ++k) s += cols[k](t(i)) * x[k];
      f[Sz(i)] = s;
    }
  }
  Residual_Jacobian_Routine der() {
    return [this](int, int n, std::span<const float> x, std::span<float> f, Jacobian_Matrix& J,
                  int& iflag) {
      ++calls[iflag];
      if (iflag == 1) {
        residuals(x, f);
        // The residuals are filled in before the stop is requested, and the default of -1 cannot
        // match a count. Only der() honours this setting.
        if (calls[1] == stop_at_call) iflag = -2;
      }
      if (iflag == 2)
        for (int k = 0; k < n; ++k)
          for (int i = 0; i < m; ++i) J(i, k) = cols[Sz(k)](t(i));
    };
  }
  Residual_Routine num() {
    return [this](int, int, std::span<const float> x, std::span<float> f, int& iflag) {
      ++calls[iflag];
      if (iflag != 0) residuals(x, f);
    };
  }
};

Linear_Problem Line_Problem(int m, float a, float b) {
  // The ripple keeps the residuals at the minimum from being zero, so a fit ends on its tolerances
  // and not on a perfect match.
  return Linear_Problem{m,
                        {[](float) { return 1.0f; }, [](float t) { return t; }},
                        [a, b](float t) { return a + b * t + 0.01f * std::sin(37.0f * t); }};
}

Fit_Conditions Lm_Conditions(int n, int cycles, float tol) {
  Fit_Conditions c;
  c.Free_Count = n;
  c.Cycles = cycles;
  c.Tolerance = tol;
  return c;
}

Fit_State Free_State(int np) {
  Fit_State s;
  s.Param_Count = np;
  for (int i = 0; i < np; ++i) {
    s.Codes[Sz(i)] = 1;
    s.Names[Sz(i)] = "p" + std::to_string(i + 1);
    s.Values[Sz(i)] = 0.5f;
  }
  return s;
}

}  // namespace

TEST(LMDrivers, StateFormFitsTwoPeaksLikeTheCore) {
  const LM_Problem& p = LM_Problems[2];
  Fit_State s;
  // The fixed parameter in front shifts the free ones: free k is model parameter k + 1. Its preset
  // sigma of 3 must become 0 and its value 42 must survive.
  s.Param_Count = 8;  // one fixed parameter in front of the seven free ones
  s.Codes[0] = 0;
  s.Values[0] = 42.0f;
  s.Sigmas[0] = 3.0f;
  for (int k = 0; k < 7; ++k) {
    s.Codes[Sz(k + 1)] = 1;
    s.Values[Sz(k + 1)] = static_cast<float>(p.x0[Sz(k)]);
    s.Names[Sz(k + 1)] = "q" + std::to_string(k + 1);
  }
  Fit_Conditions cond = Lm_Conditions(7, 800, 1e-5f);
  float chi2 = 0.0f;
  std::string text;
  std::vector<float> fvec(Sz(p.m));
  LM_Der(Der_Routine(p), p.m, cond, s, chi2, false, text, fvec);
  std::vector<float> x(p.x0.begin(), p.x0.end()), f(Sz(p.m));
  Jacobian_Matrix J;
  std::vector<int> ip(7);
  int info = 0, nfev = 0, njev = 0;
  // Runs the core with the settings the driver is expected to pass on: the same tolerance for both
  // tests, 800 evaluations and a step factor of 100. Values and residuals are then compared bit
  // for bit, so a different setting would show.
  Lm_Der_Core(Der_Routine(p), p.m, 7, x, f, J, 1e-5f, 1e-5f, 0.0f, 800, 1, 100.0f, 0, info, nfev,
              njev, ip);
  ASSERT_EQ(info, 3);
  EXPECT_TRUE(cond.Converged);
  for (int k = 0; k < 7; ++k) EXPECT_EQ(s.Values[Sz(k + 1)], x[Sz(k)]);
  EXPECT_EQ(s.Values[0], 42.0f);
  EXPECT_EQ(s.Sigmas[0], 0.0f);
  EXPECT_EQ(fvec, f);
  const float fn = ORBX_Numerics::Scaled_Norm(p.m, f);
  // 201 observations less 7 free parameters leave 194, the divisor that also appears in the
  // initial chi2 of the expected text.
  const float ss = fn * fn / static_cast<float>(p.m - 7);
  EXPECT_FLOAT_EQ(chi2, ss);
  EXPECT_EQ(Free_Names[2], "q3");
  std::vector<float> f0(Sz(p.m));
  std::vector<float> xs(p.x0.begin(), p.x0.end());
  p.eval_f(xs.data(), f0.data(), nullptr, 0);
  const float n0 = ORBX_Numerics::Scaled_Norm(p.m, f0);
  EXPECT_EQ(text, Format_IO::Write(
                      "(a,f12.5,a)", "Initial Chi2:", n0 * n0 / 194.0f,
                      "     Convergence reached: The relative error in the sum of squares and the "
                      "difference between x and the solution are both at most  0.10000E-04"));
  // Standard deviations: sqrt of the diagonal of (J^T J)^-1, checked in
  // double precision from the analytic Jacobian at the minimum.
  std::vector<double> xd(x.begin(), x.end()), jd(Sz(p.m * 7));
  p.eval_d(xd.data(), nullptr, jd.data(), p.m);
  ORBX_Numerics::Double_Matrix jtj(7, 7);
  for (int a = 0; a < 7; ++a)
    for (int b = 0; b < 7; ++b)
      for (int i = 0; i < p.m; ++i) jtj(a, b) += jd[Sz(a * p.m + i)] * jd[Sz(b * p.m + i)];
  // Gauss-Jordan inverse in double.
  ORBX_Numerics::Double_Matrix inv = ORBX_Numerics::Double_Matrix::Identity(7);
  for (int c = 0; c < 7; ++c) {
    const double piv = jtj(c, c);
    for (int k = 0; k < 7; ++k) {
      jtj(c, k) /= piv;
      inv(c, k) /= piv;
    }
    for (int r = 0; r < 7; ++r)
      if (r != c) {
        const double fct = jtj(r, c);
        for (int k = 0; k < 7; ++k) {
          jtj(r, k) -= fct * jtj(c, k);
          inv(r, k) -= fct * inv(c, k);
        }
      }
  }
  for (int k = 0; k < 7; ++k)
    EXPECT_NEAR(s.Sigmas[Sz(k + 1)], std::sqrt(inv(k, k)), 2e-3 * std::sqrt(inv(k, k)));

  // The finite-difference driver reaches the same minimum.
  Fit_State s2 = s;
  // The copied state holds the finished fit, so the start values are put back; otherwise the
  // second driver would begin at the answer.
  for (int k = 0; k < 7; ++k) s2.Values[Sz(k + 1)] = static_cast<float>(p.x0[Sz(k)]);
  Fit_Conditions c2 = cond;
  std::string t2;
  float chi2n = 0.0f;
  LM_Numeric_Der(Num_Routine(p), p.m, c2, s2, chi2n, t2);
  EXPECT_TRUE(c2.Converged) << t2;
  for (int k = 1; k <= 7; ++k) {
    EXPECT_NEAR(s2.Values[Sz(k)], s.Values[Sz(k)],
                1e-3f * std::max(1.0f, std::fabs(s.Values[Sz(k)])));
    EXPECT_NEAR(s2.Sigmas[Sz(k)], s.Sigmas[Sz(k)], 1e-2f * s.Sigmas[Sz(k)]);
  }
  EXPECT_NEAR(chi2n, chi2, 1e-4f * chi2);

  // The final listing of the fit.
  Listing lst("lmstate");
  cond.Corr_Threshold = 1;  // the strong correlations of this fit are negative
  Write_LSQ_Results_State(chi2, lst.unit(), cond, s);
  const std::string lt = lst.text();
  EXPECT_TRUE(Contains(lt, "% for parameters:   ")) << lt;
  // In the final list the first number is the free position and the last the model-parameter
  // number, 1 and 2 for q1 because of the fixed parameter in front.
  EXPECT_TRUE(Contains(lt, "\n    1    q1                                           2"));
}

TEST(LMDrivers, ImproperInputLeavesEverythingAlone) {
  struct Case {
    int n, m;
    float tol;
    const char* text;
  } cases[] = {
      {0, 10, 1e-4f, "Improper input parameters in LM-optimization (n,m,tol):    0   10 0.0001000"},
      {3, 2, 1e-4f, "Improper input parameters in LM-optimization (n,m,tol):    3    2 0.0001000"},
      {2, 10, -1.0f, "Improper input parameters in LM-optimization (n,m,tol):    2   10-1.0000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // All three driver forms must react alike. Converged starts as true and text as "old", so the
    // test sees both being overwritten, while 1e35 in chi2 stands for a fit that was not made.
    for (int form = 0; form < 3; ++form) {
      Linear_Problem lp = Line_Problem(c.m, 1.0f, 2.0f);
      Fit_State s = Free_State(2);
      Fit_Conditions cond;
      cond.Free_Count = c.n;
      cond.Tolerance = c.tol;
      cond.Converged = true;
      float chi2 = 0.0f;
      std::string text = "old";
      std::vector<float> x = {0.5f, 0.5f}, sx = {7.0f, 7.0f};
      if (form == 0) LM_Der(lp.der(), c.m, cond, s, chi2, true, text);
      if (form == 1) LM_Der(lp.der(), c.m, cond, x, sx, chi2, true, text);
      if (form == 2) LM_Numeric_Der(lp.num(), c.m, cond, s, chi2, text);
      EXPECT_EQ(text, c.text);
      EXPECT_EQ(chi2, 1.0e35f);
      EXPECT_FALSE(cond.Converged);
      EXPECT_EQ(lp.calls[1] + lp.calls[2], 0);
      EXPECT_EQ(s.Values[0], 0.5f);
      EXPECT_EQ(sx[0], 7.0f);
    }
  }
}

TEST(LMDrivers, EvaluationLimitAndOutcomeTexts) {
  // Cycles below 5n: 100(n+1) for the array form, 200(n+1) for differences,
  // unchanged for the state form.
  for (int cycles : {0, 20}) {
    // Four columns, so the limit is 5n = 20. A request of 0 is raised to 100 * 5 = 500 or 200 * 5
    // = 1000; a request of 20 is just enough and stays.
    Linear_Problem lp{12,
                      {[](float) { return 1.0f; }, [](float t) { return t; },
                       [](float t) { return t * t; }, [](float t) { return t * t * t; }},
                      [](float t) { return 1.0f + t; }};
    Fit_Conditions cond = Lm_Conditions(4, cycles, 1e-4f);
    float chi2 = 0.0f;
    std::string text;
    // sx has two places more than there are parameters, and the extra ones must be cleared too.
    std::vector<float> x(4, 0.0f), sx(6, 5.0f);
    LM_Der(lp.der(), 12, cond, x, sx, chi2, false, text);
    EXPECT_EQ(cond.Cycles, cycles == 0 ? 500 : 20);
    EXPECT_EQ(sx[4], 0.0f) << "the whole of sx is cleared";
    Fit_State s = Free_State(4);
    // The driver before may have raised the limit inside cond, so the requested number is set
    // again before the next one.
    cond.Cycles = cycles;
    LM_Numeric_Der(lp.num(), 12, cond, s, chi2, text);
    EXPECT_EQ(cond.Cycles, cycles == 0 ? 1000 : 20);
    cond.Cycles = cycles;
    LM_Der(lp.der(), 12, cond, s, chi2, false, text);
    EXPECT_EQ(cond.Cycles, cycles);
  }

  // Each outcome code has its text; the code comes from a core run with the
  // drivers' settings.
  const std::string conv = "Convergence reached: ";
  auto expected_text = [&](int info, bool numeric, float chi2_0, int cycles) -> std::string {
    // The drivers differ by one blank: outcomes 3, 4 and 8 have four blanks before the text in the
    // difference form and five in the analytic one. Outcomes 1 and 2 have five in both.
    const std::string lead = numeric ? "    " : "     ";
    switch (info) {
      case 1:
        return Format_IO::Write(
            "(a,f12.5,a,e12.5)", "Initial Chi2:", chi2_0,
            "     " + conv + "The relative error in the sum of squares is at most ", 1e-4f);
      case 2:
        return Format_IO::Write(
            "(a,f12.5,a,e12.5)", "Initial Chi2:", chi2_0,
            "     " + conv + "The relative error between x and the solution is at most ", 1e-4f);
      case 3:
        return Format_IO::Write(
            "(a,f12.5,a,e12.5)", "Initial Chi2:", chi2_0,
            lead + conv +
                "The relative error in the sum of squares and the difference between x and the "
                "solution are both at most ",
            1e-4f);
      case 4:
      case 8:
        return Format_IO::Write(
            "(a,f12.5,a)", "Initial Chi2:", chi2_0,
            lead + conv +
                "Residuals vector is orthogonal to the columns of the Jacobian to "
                "machine precision");
      case 5:
        return Format_IO::Write(
            "(a,i6)",
            "Convergence NOT reached: Number of calls to model function with iflag=1 has reached ",
            cycles);
      default:
        return "";
    }
  };
  struct Case {
    const char* what;
    int form;  // 0 state, 1 array, 2 differences
    float start, a, b;
    int cycles, stop_at, info;
  } cases[] = {
      {"evaluation limit", 0, 0.5f, 3.0f, -2.0f, 1, -1, 5},
      {"no evaluations allowed", 0, 0.5f, 3.0f, -2.0f, 0, -1, 0},
      {"model stops the fit", 0, 0.5f, 3.0f, -2.0f, 100, 3, -2},
      {"converged, state form", 0, 0.5f, 3.0f, -2.0f, 100, -1, 0},
      {"converged, array form", 1, 0.5f, 3.0f, -2.0f, 100, -1, 0},
      {"converged, differences", 2, 0.5f, 3.0f, -2.0f, 100, -1, 0},
      {"zero residuals at the start", 1, 0.0f, 0.0f, 0.0f, 100, -1, 4},
      {"zero residuals, differences", 2, 0.0f, 0.0f, 0.0f, 100, -1, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto make = [&] {
      Linear_Problem lp = Line_Problem(10, c.a, c.b);
      // Drops the ripple as well, so a start at (0, 0) has residuals of exactly 0. The gradient is
      // then 0 too, and the fit ends with outcome 4 at the start.
      if (c.a == 0.0f) lp.y = [](float) { return 0.0f; };
      lp.stop_at_call = c.stop_at;
      return lp;
    };
    Linear_Problem lp = make();
    Fit_State s = Free_State(2);
    s.Values[0] = s.Values[1] = c.start;
    Fit_Conditions cond;
    cond.Free_Count = 2;
    cond.Cycles = c.cycles;
    cond.Tolerance = 1e-4f;
    float chi2 = 0.0f;
    std::string text = "x";
    std::vector<float> x = {c.start, c.start}, sx(2);
    if (c.form == 0) LM_Der(lp.der(), 10, cond, s, chi2, false, text);
    if (c.form == 1) LM_Der(lp.der(), 10, cond, x, sx, chi2, false, text);
    if (c.form == 2) LM_Numeric_Der(lp.num(), 10, cond, s, chi2, text);
    // The same run through the core.
    Linear_Problem lq = make();
    // A driver evaluates the residuals once itself for the initial chi2. Its third call is
    // therefore the core's second, and the core run must stop one call earlier to take the same
    // path.
    if (lq.stop_at_call > 0) --lq.stop_at_call;  // the driver's own first evaluation comes first
    std::vector<float> xc = {c.start, c.start}, f(10), f0(10);
    lq.residuals(xc, f0);
    const float n0 = ORBX_Numerics::Scaled_Norm(10, f0);
    Jacobian_Matrix J;
    std::vector<int> ip(2);
    int info = -9, nfev = 0, njev = 0;
    // cond.Cycles is read after the driver has run, so the core receives the limit the driver
    // really used, including any adjustment.
    if (c.form == 2)
      Lm_Numeric_Core(lq.num(), 10, 2, xc, f, 1e-4f, 1e-4f, 0.0f, cond.Cycles, 0.0f, 1, 100.0f, 0,
                      info, nfev, J, ip);
    else
      Lm_Der_Core(lq.der(), 10, 2, xc, f, J, 1e-4f, 1e-4f, 0.0f, cond.Cycles, 1, 100.0f, 0, info,
                  nfev, njev, ip);
    if (c.info != 0) {
      EXPECT_EQ(info, c.info);
    }
    EXPECT_EQ(text, expected_text(info, c.form == 2, n0 * n0 / 8.0f, cond.Cycles));
    EXPECT_EQ(cond.Converged, info >= 1 && info <= 4);
    EXPECT_LT(chi2, 1.0e35f) << "chi2 is formed on every path but improper input";
  }
}

TEST(LMDrivers, ChiSquareRules) {
  // m = n: the plain sum of squares; a norm of 1e5 or more: the norm itself,
  // in the initial chi2 of the outcome text too (here 1e5 sqrt(2), which
  // squared would not fit the F12.5 field).
  for (float scale : {1.0f, 1.0e5f, 1.0e6f}) {
    Linear_Problem lp{2,
                      {[](float) { return 1.0f; }, [](float) { return 0.0f; }},
                      [scale](float t) { return scale * (t == 0.0f ? 1.0f : -1.0f); }};
    Fit_Conditions cond = Lm_Conditions(2, 50, 1e-4f);
    float chi2 = 0.0f;
    std::string text;
    std::vector<float> x = {0.0f, 0.0f}, sx(2), fv(2);
    LM_Der(lp.der(), 2, cond, x, sx, chi2, false, text, fv);
    const float fn = std::sqrt(fv[0] * fv[0] + fv[1] * fv[1]);
    if (scale == 1.0f)
      EXPECT_FLOAT_EQ(chi2, fv[0] * fv[0] + fv[1] * fv[1]);
    else
      EXPECT_FLOAT_EQ(chi2, fn);
    EXPECT_NEAR(std::fabs(fv[0]), scale, 1e-3f * scale);
    if (scale == 1.0e5f) {
      ASSERT_EQ(text.substr(0, 13), "Initial Chi2:") << text;
      float chi2_0 = 0.0f;
      ASSERT_EQ(Format_IO::Read(text.substr(13, 12), "(f12.5)", chi2_0), 0) << text;
      EXPECT_NEAR(chi2_0, 141421.36f, 0.02f);
    }
  }
}

TEST(LMDrivers, NumberedRuleSharesFreeParameters) {
  // Codes (1, 1, 0, 2), multipliers (1, 0.5, any, -1), two free parameters;
  // the analytic and the finite-difference driver alike.
  for (const bool numeric : {false, true}) {
    SCOPED_TRACE(numeric ? "LM_Numeric_Der" : "LM_Der");
    Linear_Problem lp = Line_Problem(20, 3.0f, -2.0f);
    Fit_State s;
    s.Param_Count = 4;
    s.Codes_Are_Numbers = true;
    const short codes[] = {1, 1, 0, 2};
    // Free 1 drives parameters 1 and 2, free 2 drives parameter 4, each from its own start. With
    // the solution 3 and -2, parameter 2 ends at 10 + 0.5 * (3 - 1) = 11 and parameter 4 at 0.25 -
    // (-2 - 0.25) = 2.5.
    const float mult[] = {1.0f, 0.5f, 9.0f, -1.0f}, start[] = {1.0f, 10.0f, 7.0f, 0.25f};
    for (int i = 0; i < 4; ++i) {
      s.Codes[Sz(i)] = codes[i];
      s.Multipliers[Sz(i)] = mult[i];
      s.Values[Sz(i)] = start[i];
      s.Sigmas[Sz(i)] = 5.0f;
      s.Names[Sz(i)] = "m" + std::to_string(i + 1);
    }
    Fit_Conditions cond = Lm_Conditions(2, 100, 1e-5f);
    float chi2 = 0.0f;
    std::string text;
    // Overwriting this name shows that the drivers set up Free_Names under the numbered rule as
    // well: free parameter 2 must take the name of model parameter 4.
    Free_Names[1] = "stale";
    if (numeric)
      LM_Numeric_Der(lp.num(), 20, cond, s, chi2, text);
    else
      LM_Der(lp.der(), 20, cond, s, chi2, false, text);
    ASSERT_TRUE(cond.Converged) << text;
    EXPECT_EQ(Free_Names[1], "m4");
    // Free parameter 2 is not stored in the state, so it is worked back from parameter 4: 0.25 +
    // (2.5 - 0.25) / -1 = -2.
    const float x1 = s.Values[0], x2 = 0.25f + (s.Values[3] - 0.25f) / -1.0f;
    EXPECT_NEAR(x1, 3.0f, 0.02f);
    EXPECT_FLOAT_EQ(s.Values[1], 10.0f + 0.5f * (x1 - 1.0f));
    EXPECT_NEAR(x2, -2.0f, 0.05f) << "free parameter 2 started from Values(4)";
    EXPECT_NEAR(s.Values[3], 2.5f, 0.05f);
    EXPECT_EQ(s.Values[2], 7.0f);
    EXPECT_EQ(s.Sigmas[2], 0.0f);
    EXPECT_GT(s.Sigmas[0], 0.0f);
    EXPECT_FLOAT_EQ(s.Sigmas[1], 0.5f * s.Sigmas[0]);
    EXPECT_LT(s.Sigmas[3], 0.0f) << "a negative multiplier gives a negative standard deviation";
  }
}

TEST(LMDrivers, UndeterminedAndSingularParameters) {
  // A parameter on which nothing depends: sigma sqrt(1/1.00001) (analytic)
  // or sqrt(1/1.0001) (differences).
  {
    Linear_Problem lp{
        15,
        {[](float) { return 1.0f; }, [](float) { return 0.0f; }, [](float t) { return t; }},
        [](float t) { return 2.0f + t; }};
    Fit_State s = Free_State(3);
    Fit_Conditions cond = Lm_Conditions(3, 100, 1e-5f);
    float chi2 = 0.0f;
    std::string text;
    LM_Der(lp.der(), 15, cond, s, chi2, false, text);
    // The scaled matrix carries a small excess on its diagonal, 1e-5 here and 1e-4 in the
    // difference form, so a dead column does not make it singular. The inverse element is 1 /
    // 1.00001, and its root is 0.999995.
    EXPECT_NEAR(s.Sigmas[1], 0.999995f, 1e-6f);
    Fit_State s2 = Free_State(3);
    LM_Numeric_Der(lp.num(), 15, cond, s2, chi2, text);
    EXPECT_NEAR(s2.Sigmas[1], 0.99995f, 1e-6f);
  }
  // Twelve parameters entering only through their sum, and one dead one,
  // all starting at 0 (the difference columns are then exactly alike); the
  // model stops the fit at the first trial, so the standard deviations come
  // from the first Jacobian.  The determinant of the scaled matrix, about
  // 12 eps^11 with eps its diagonal excess, is below 1e-36: singular.
  const int nsum = 12, nfree = nsum + 1, m = 30;
  auto residuals = [=](std::span<const float> x, std::span<float> f) {
    float sum = 0.0f;
    for (int k = 0; k < nsum; ++k) sum += x[Sz(k)];
    for (int i = 0; i < m; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(m);
      f[Sz(i)] = t * sum - 4.0f * t;
    }
  };
  for (int form : {0, 2}) {
    int jacobians = 0;
    Residual_Jacobian_Routine der = [&](int, int, std::span<const float> x, std::span<float> f,
                                        Jacobian_Matrix& J, int& iflag) {
      if (iflag == 1) {
        // The stop waits for the first Jacobian, so the driver still has a matrix to form standard
        // deviations from; stopping at the very first evaluation would leave none.
        if (jacobians > 0) iflag = -1;
        residuals(x, f);
      }
      if (iflag == 2) {
        ++jacobians;
        for (int i = 0; i < m; ++i)
          for (int k = 0; k < nfree; ++k)
            J(i, k) = k < nsum ? static_cast<float>(i) / static_cast<float>(m) : 0.0f;
      }
    };
    Residual_Routine num = [&](int, int, std::span<const float> x, std::span<float> f, int& iflag) {
      // In the difference form the Jacobian shows only through calls with iflag 2. The next
      // ordinary call is the first trial, and that is where the fit is stopped.
      if (iflag == 2) jacobians = 1;
      if (iflag == 1 && jacobians > 0) iflag = -1;
      if (iflag != 0) residuals(x, f);
    };
    Fit_State s = Free_State(nfree);
    for (int k = 0; k < nfree; ++k) s.Values[Sz(k)] = 0.0f;
    Fit_Conditions cond = Lm_Conditions(nfree, 200, 1e-5f);
    float chi2 = 0.0f;
    std::string text = "x";
    Fitting_Error = false;
    if (form == 0)
      LM_Der(der, m, cond, s, chi2, false, text);
    else
      LM_Numeric_Der(num, m, cond, s, chi2, text);
    EXPECT_TRUE(Fitting_Error);
    EXPECT_FALSE(cond.Converged);
    EXPECT_EQ(text, "") << "a stopped fit has no outcome text";
    if (form == 0) {
      EXPECT_EQ(Fitting_Error_Message,
                " Singular Matrix at the end of LM_Der for calculating std deviations ...");
      // The two drivers treat a singular matrix differently: the analytic one leaves the sigmas at
      // 0, while the difference one still reports sigmas, marks them as dubious and gives the dead
      // parameter 99999.9.
      for (int k = 0; k < nfree; ++k) EXPECT_EQ(s.Sigmas[Sz(k)], 0.0f);
    } else {
      EXPECT_EQ(Fitting_Error_Message,
                " => Singular Matrix at the end of LM_Der for calculating std deviations ... "
                "provided sigmas are dubious!");
      EXPECT_FLOAT_EQ(s.Sigmas[Sz(nsum)], 99999.9f);
      EXPECT_GT(s.Sigmas[0], 0.0f);
    }
  }
  // The same model left to converge: the final matrix is singular with no
  // inverse diagonal element <= 0, so the core's outcome and its text stand,
  // the error is set and the standard deviations stay 0.
  Residual_Jacobian_Routine der = [&](int, int, std::span<const float> x, std::span<float> f,
                                      Jacobian_Matrix& J, int& iflag) {
    if (iflag == 1) residuals(x, f);
    if (iflag == 2)
      for (int i = 0; i < m; ++i)
        for (int k = 0; k < nfree; ++k)
          J(i, k) = k < nsum ? static_cast<float>(i) / static_cast<float>(m) : 0.0f;
  };
  Fit_State s = Free_State(nfree);
  for (int k = 0; k < nfree; ++k) s.Values[Sz(k)] = 0.0f;
  Fit_Conditions cond = Lm_Conditions(nfree, 200, 1e-5f);
  float chi2 = 0.0f;
  std::string text;
  Fitting_Error = false;
  LM_Der(der, m, cond, s, chi2, false, text);
  EXPECT_TRUE(Fitting_Error);
  EXPECT_TRUE(cond.Converged);
  EXPECT_EQ(text.substr(0, 13), "Initial Chi2:") << text;
  EXPECT_TRUE(Contains(text, "Convergence reached: ")) << text;
  for (int k = 0; k < nfree; ++k) EXPECT_EQ(s.Sigmas[Sz(k)], 0.0f);
}

TEST(LMCores, FiniteDifferenceCoreEdges) {
  struct Case {
    const char* what;
    int problem, maxfev, stop_at_difference;  // stop: iflag -5 at that iflag-2 call
    int info, nfev;                           // -1: not checked
  } cases[] = {
      {"m = n is accepted", 0, 600, 0, -1, -1},
      {"maxfev n + 2: the first trial reaches it", 1, 5, 0, 5, 5},
      {"stop inside the difference Jacobian", 1, 600, 2, -5, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const LM_Problem& p = LM_Problems[c.problem];
    int differences = 0;
    Residual_Routine f = [&](int, int, std::span<const float> x, std::span<float> fv, int& iflag) {
      if (iflag == 0) return;
      p.eval_f(x.data(), fv.data(), nullptr, 0);
      // The count goes up only for calls with iflag 2, because the second operand is skipped
      // otherwise. A setting of 0 does not match, since the first count is already 1.
      if (iflag == 2 && ++differences == c.stop_at_difference) iflag = -5;
    };
    std::vector<float> x(p.x0.begin(), p.x0.end()), fv(Sz(p.m));
    Jacobian_Matrix J;
    std::vector<int> ip(Sz(p.n));
    int info = -9, nfev = -9;
    Lm_Numeric_Core(f, p.m, p.n, x, fv, 1e-5f, 1e-5f, 0.0f, c.maxfev, 0.0f, 1, 100.0f, 0, info,
                    nfev, J, ip);
    if (c.info != -1) {
      EXPECT_EQ(info, c.info);
      EXPECT_EQ(nfev, c.nfev)
          << "the start, n differences and the trial; all n counted after a stop";
    } else {
      EXPECT_GE(info, 1);
      EXPECT_LE(info, 4);
      EXPECT_NEAR(x[0], 1.0f, 1e-3f);
      // On the valley floor x[1] follows x[0] squared, so an error in x[0] appears doubled in
      // x[1]; hence the wider tolerance.
      EXPECT_NEAR(x[1], 1.0f, 2e-3f);
    }
    if (c.stop_at_difference == 2) {
      EXPECT_EQ(x[0], static_cast<float>(p.x0[0]));
      EXPECT_NE(x[1], static_cast<float>(p.x0[1])) << "the column that stopped keeps its step";
    }
  }
}

TEST(LMCores, ShortFormsReportOutcomeEightAsFour) {
  // Residuals (x - 1, x + 1 - 2^-24) with the column (1, 1): their cosine is
  // about 2e-8, nonzero but below the machine precision, so with gtol 0 and
  // tolerances 0 the cores end with 8.
  const float y2 = -(1.0f - 5.9604645e-8f);
  Residual_Jacobian_Routine der = [&](int, int, std::span<const float> x, std::span<float> f,
                                      Jacobian_Matrix& J, int& iflag) {
    if (iflag == 1) {
      // At the start x = 0 the residuals are -1 and 1 - 2^-24. Their product with the column (1,
      // 1) is -2^-24, the smallest imbalance single precision can show here, so the start is
      // already as good as orthogonal.
      f[0] = x[0] - 1.0f;
      f[1] = x[0] - y2;
    }
    if (iflag == 2) J(0, 0) = J(1, 0) = 1.0f;
  };
  Residual_Routine num = [&](int, int, std::span<const float> x, std::span<float> f, int& iflag) {
    if (iflag == 0) return;
    f[0] = x[0] - 1.0f;
    f[1] = x[0] - y2;
  };
  Jacobian_Matrix J;
  std::vector<int> ip(1);
  std::vector<float> f(2), x1 = {0.0f}, x2 = {0.0f}, x3 = {0.0f}, x4 = {0.0f};
  int i1 = -9, i2 = -9, i3 = -9, i4 = -9, nfev = 0, njev = 0;
  Lm_Der_Core(der, 2, 1, x1, f, J, 0.0f, 0.0f, 0.0f, 200, 1, 100.0f, 0, i1, nfev, njev, ip);
  Lm_Numeric_Core(num, 2, 1, x2, f, 0.0f, 0.0f, 0.0f, 400, 0.0f, 1, 100.0f, 0, i2, nfev, J, ip);
  // The short forms take one tolerance and choose the other settings themselves. They run the same
  // problem as the full cores above, so the only difference to be seen is 8 becoming 4.
  Lm_Der_Simple(der, 2, 1, x3, f, J, 0.0f, 0, i3, ip);
  Lm_Numeric_Simple(num, 2, 1, x4, f, 0.0f, 0, i4, ip);
  EXPECT_EQ(i1, 8);
  EXPECT_EQ(i2, 8);
  EXPECT_EQ(i3, 4);
  EXPECT_EQ(i4, 4);
}

TEST(LMDrivers, ProgressCallsAndDiagnosticListing) {
  Linear_Problem lp = Line_Problem(10, 3.0f, -2.0f);
  Fit_State s = Free_State(2);
  Fit_Conditions cond = Lm_Conditions(2, 100, 1e-5f);
  // Asks for a progress call at each iteration. These arrive with iflag 0, for which the model
  // computes nothing, and are counted in calls[0].
  cond.Print_Every = 1;
  float chi2 = 0.0f;
  std::string text;
  Listing lst("lmdiag");
  LM_Numeric_Der(lp.num(), 10, cond, s, chi2, text, {}, lst.unit());
  EXPECT_GE(lp.calls[0], 2) << "a progress call per iteration and a closing one";
  // The format is built for the number of free parameters and padded with blanks to 20 characters,
  // so the trailing blanks are part of the comparison.
  EXPECT_EQ(LM_Listing_Format, "(   2g10.3)         ");
  const std::vector<std::string> l = lst.lines();
  ASSERT_EQ(l.size(), 18u);
  EXPECT_EQ(l[0], "  Output pseudo-Jacobian for     2 free parameters");
  EXPECT_EQ(l[1], "");
  EXPECT_EQ(l[2].size(), 20u) << "one row of two G10.3 fields";
  EXPECT_EQ(l[5], "  Diagonal of the calculated Curvature matrix for     2 free parameters");
  EXPECT_EQ(l[8].substr(0, 39), "  Maxvalue of Correl before inversion: ");
  EXPECT_EQ(l[8].substr(39), "     1.000    ");
  EXPECT_EQ(l[11], "  Diagonal of the Inverse Correlation matrix for     2 free parameters");
  EXPECT_EQ(l[15], "  Variances for     2 free parameters");
  float v1 = 0, v2 = 0;
  ASSERT_EQ(Format_IO::Read(l[17], "(2g10.3)", v1, v2), 0);
  // The listing shows variances, so the root is compared with the sigma. G10.3 keeps three
  // significant digits, which sets the 1 % tolerance.
  EXPECT_NEAR(std::sqrt(v1), s.Sigmas[0], 1e-2f * s.Sigmas[0]);
}

#ifdef ORBX_HAVE_CMINPACK
#include <cminpack.h>

namespace {

// Adapts a problem to the callback of the reference library: the problem travels through the
// untyped pointer, and returning 0 lets the iteration go on, where a negative value would end it.
int Cminpack_Der(void* p, int, int, const double* x, double* f, double* J, int ld, int iflag) {
  const auto* pr = static_cast<const LM_Problem*>(p);
  if (iflag == 1) pr->eval_d(x, f, nullptr, 0);
  if (iflag == 2) pr->eval_d(x, nullptr, J, ld);
  return 0;
}

int Cminpack_Fun(void* p, int, int, const double* x, double* f, int) {
  static_cast<const LM_Problem*>(p)->eval_d(x, f, nullptr, 0);
  return 0;
}

// A fixed 7 x 4 test matrix with distinct column norms.
double Kernel_A(int i, int j) {
  // The added 2 on the diagonal and the growing column factor keep the columns independent and
  // their norms apart, so the pivot order cannot depend on rounding.
  return std::sin(1.3 * i + 0.7 * j * j + 0.2) * (1.0 + j) + (i == j ? 2.0 : 0.0);
}

}  // namespace

TEST(LMKernels, QrFactorParameterAndSolveMatchCminpack) {
  const int m = 7, n = 4;
  Jacobian_Matrix a(m, n);
  std::vector<double> ad(Sz(m * n));
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < m; ++i) ad[Sz(j * m + i)] = a(i, j) = static_cast<float>(Kernel_A(i, j));
  std::vector<int> ip(Sz(n)), ipd(Sz(n));
  std::vector<float> rd(Sz(n)), ac(Sz(n));
  std::vector<double> rdd(Sz(n)), acd(Sz(n)), wad(Sz(n));
  Qr_Factor(m, n, a, true, ip, rd, ac);
  qrfac(m, n, ad.data(), m, 1, ipd.data(), n, rdd.data(), acd.data(), wad.data());
  EXPECT_EQ(ip, ipd);
  for (int j = 0; j < n; ++j) {
    EXPECT_NEAR(rd[Sz(j)], rdd[Sz(j)], 1e-5 * std::fabs(rdd[Sz(j)]));
    EXPECT_NEAR(ac[Sz(j)], acd[Sz(j)], 1e-5 * acd[Sz(j)]);
    // Below the diagonal the factorisation keeps its reflection vectors and above it R, so
    // comparing all elements checks both parts, including their signs.
    for (int i = 0; i < m; ++i) EXPECT_NEAR(a(i, j), ad[Sz(j * m + i)], 2e-5) << i << "," << j;
  }
  // Full R for the parameter search.
  for (int j = 0; j < n; ++j) {
    // The factorisation returns the diagonal of R separately and uses that place in the matrix for
    // the reflections. The parameter search expects a complete R, so the diagonal is put back in
    // both matrices first.
    a(j, j) = rd[Sz(j)];
    ad[Sz(j * m + j)] = rdd[Sz(j)];
  }
  const float qtb[] = {1.5f, -2.0f, 0.75f, 3.0f};
  const double qtbd[] = {1.5, -2.0, 0.75, 3.0};
  for (float delta : {0.05f, 0.3f, 100.0f}) {
    SCOPED_TRACE(delta);
    Jacobian_Matrix r = a;
    std::vector<double> rdbl = ad;
    std::vector<float> x(Sz(n)), sd(Sz(n));
    std::vector<double> xd(Sz(n)), sdd(Sz(n)), w1(Sz(n)), w2(Sz(n));
    float par = 0.0f;
    double pard = 0.0;
    Lm_Parameter(n, r, ip, ac, qtb, delta, par, x, sd);
    lmpar(n, rdbl.data(), m, ipd.data(), acd.data(), qtbd, delta, &pard, xd.data(), sdd.data(),
          w1.data(), w2.data());
    // The lower bound on the scale keeps the tolerance from shrinking to 0 when the reference par
    // is 0, as it is when the plain step lies within the region.
    EXPECT_NEAR(par, pard, 1e-3 * std::max(1e-6, std::fabs(pard)));
    for (int j = 0; j < n; ++j)
      EXPECT_NEAR(x[Sz(j)], xd[Sz(j)], 1e-4 * std::max(1e-3, std::fabs(xd[Sz(j)])));
    // The regularised solve on its own, with a nonzero diagonal.
    std::vector<float> dg = {0.5f, 0.0f, 2.0f, 1.0f};
    std::vector<double> dgd = {0.5, 0.0, 2.0, 1.0};
    Qr_Solve(n, r, ip, dg, qtb, x, sd);
    qrsolv(n, rdbl.data(), m, ipd.data(), dgd.data(), qtbd, xd.data(), sdd.data(), w1.data());
    for (int j = 0; j < n; ++j) {
      EXPECT_NEAR(x[Sz(j)], xd[Sz(j)], 1e-4 * std::max(1.0, std::fabs(xd[Sz(j)])));
      EXPECT_NEAR(sd[Sz(j)], sdd[Sz(j)], 1e-4 * std::max(1.0, std::fabs(sdd[Sz(j)])));
    }
  }
}

TEST(LMCores, SameMinimaAndOutcomesAsCminpack) {
  for (const auto& p : LM_Problems) {
    SCOPED_TRACE(p.name);
    const int m = p.m, n = p.n;
    std::vector<double> xd = p.x0, fd(Sz(m)), jd(Sz(m * n)), diag(Sz(n)), qtf(Sz(n)), w1(Sz(n)),
                        w2(Sz(n)), w3(Sz(n)), w4(Sz(m));
    std::vector<int> ipd(Sz(n));
    int nfevd = 0, njevd = 0;
    // The evaluation limits 100 (n + 1) and 200 (n + 1), scaling mode 1 and step factor 100 equal
    // those given to our cores below. Outcome codes and call counts can only be compared when
    // these settings agree.
    const int infod =
        lmder(Cminpack_Der, const_cast<LM_Problem*>(&p), m, n, xd.data(), fd.data(), jd.data(), m,
              p.tol, p.tol, 0.0, 100 * (n + 1), diag.data(), 1, 100.0, 0, &nfevd, &njevd,
              ipd.data(), qtf.data(), w1.data(), w2.data(), w3.data(), w4.data());
    std::vector<double> xn = p.x0;
    int nfevn = 0;
    const int infon =
        lmdif(Cminpack_Fun, const_cast<LM_Problem*>(&p), m, n, xn.data(), fd.data(), p.tol_dif,
              p.tol_dif, 0.0, 200 * (n + 1), 0.0, diag.data(), 1, 100.0, 0, &nfevn, jd.data(), m,
              ipd.data(), qtf.data(), w1.data(), w2.data(), w3.data(), w4.data());
    // Ours, analytic and finite-difference cores.
    std::vector<float> x(p.x0.begin(), p.x0.end()), f(Sz(m));
    Jacobian_Matrix J;
    std::vector<int> ip(Sz(n));
    int info = -9, nfev = 0, njev = 0;
    Lm_Der_Core(Der_Routine(p), m, n, x, f, J, p.tol, p.tol, 0.0f, 100 * (n + 1), 1, 100.0f, 0,
                info, nfev, njev, ip);
    // For the analytic core even the numbers of evaluations must agree. For differences only the
    // outcome is compared, since the step size follows from the precision and the two iterations
    // need not take the same path.
    EXPECT_EQ(info, infod);
    EXPECT_EQ(nfev, nfevd);
    EXPECT_EQ(njev, njevd);
    std::vector<float> xf(p.x0.begin(), p.x0.end());
    int infof = -9, nfevf = 0;
    Lm_Numeric_Core(Num_Routine(p), m, n, xf, f, p.tol_dif, p.tol_dif, 0.0f, 200 * (n + 1), 0.0f, 1,
                    100.0f, 0, infof, nfevf, J, ip);
    EXPECT_EQ(infof, infon);
    for (int j = 0; j < n; ++j) {
      const double scale = std::max(1.0, std::fabs(xd[Sz(j)]));
      EXPECT_NEAR(x[Sz(j)], xd[Sz(j)], 2e-5 * scale) << "analytic, x" << j + 1;
      EXPECT_NEAR(xf[Sz(j)], xn[Sz(j)], 2e-4 * scale) << "differences, x" << j + 1;
    }
    // The short forms reach the same point.
    std::vector<float> xs(p.x0.begin(), p.x0.end());
    int infos = -9;
    Lm_Der_Simple(Der_Routine(p), m, n, xs, f, J, p.tol, 0, infos, ip);
    EXPECT_EQ(infos, infod == 8 ? 4 : infod);
    // Exact equality: the short form must run the same core with the same limits as the call
    // above, not merely reach a point nearby.
    EXPECT_EQ(xs, x);
    std::vector<float> xs2(p.x0.begin(), p.x0.end());
    Lm_Numeric_Simple(Num_Routine(p), m, n, xs2, f, p.tol_dif, 0, infos, ip);
    EXPECT_EQ(xs2, xf);
  }
}
#endif  // ORBX_HAVE_CMINPACK
