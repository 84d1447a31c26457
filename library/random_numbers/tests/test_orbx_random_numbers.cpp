// Tests of the random-number module: every generator's law against SciPy's
// (a Kolmogorov-Smirnov statistic and the moments of 100 000 draws from an
// explicit seed; tests/data/random_reference.txt, made by
// tools/random_numbers/make_random_reference.py), the kept set-ups, the
// messages of bad parameters, and the values the module defines at its
// edges.
#include "random_numbers/orbx_random_numbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "os/tests/support/run_tag.h"
#include "os/uniform_random.h"
#include "random_numbers/orbx_random_numbers_internal.h"
#include "reflections_patterns/tests/support/reference_data.h"
#include "text_math/file_units.h"

using namespace ORBX_Random_Numbers;
using Test_Support::Number;

namespace {

// Samples the generators from fixed seeds and holds the samples against reference records, the
// distribution through Ks_Continuous or Ks_Discrete and the moments through Expect_Moments. Seed
// restarts the one uniform stream that the generators share, and the case tables pass first as
// true on draw 0 alone, so later draws run on the set-up kept in Internal. Expect_Nothing_Drawn
// shows that a path left the stream unread. Error state, set-ups and stream are globals, so the
// order of calls within a test is part of what it checks.
constexpr int Draws = 100000;

// Held in a function static, so the file is read at the first use and shared by the tests that
// follow in the process.
const auto& Reference() {
  static const auto r = Test_Support::Read_Reference("random_reference.txt");
  return r;
}

// A missing name is a test failure but not an abort: the caller gets an empty record, on which
// Expect_Moments stops. The static keeps the returned reference valid after the return.
const std::vector<std::string>& Record(const std::string& tag, const std::string& name) {
  for (const auto& fields : Reference().at(tag))
    if (fields[0] == name) return fields;
  ADD_FAILURE() << "no " << tag << " record for " << name;
  static const std::vector<std::string> none;
  return none;
}

// One threshold serves all the laws because the samples compared with it hold Draws values. The
// distance expected by chance shrinks as a sample grows, so Draws and this record have to change
// together.
double Ks_Critical() { return Number(Reference().at("ks")[0][1]); }

void Seed(int a, int b) {
  const std::array<int, 2> s = {a, b};
  Set_Random_Seeds(s);
}

// The draws of the case's mean, variance and fourth central moment agree
// with the law's within five standard errors (where the law has them).
void Expect_Moments(const std::vector<double>& x, const std::string& name) {
  const auto& m = Record("moments", name);
  if (m.empty()) return;
  const double mean = Number(m[1]), var = Number(m[2]), mu4 = Number(m[3]);
  const double n = static_cast<double>(x.size());
  // A law without a finite mean, such as the Cauchy, leaves nothing to compare.
  if (!std::isfinite(mean)) return;
  const double xm = std::accumulate(x.begin(), x.end(), 0.0) / n;
  EXPECT_NEAR(xm, mean, 5 * std::sqrt(var / n) + 1e-12) << name << " mean";
  // The scatter of a sample variance depends on the fourth moment. Student's t with three degrees
  // has variance 3 but no finite fourth moment, so no tolerance could be set.
  if (!std::isfinite(var) || !std::isfinite(mu4)) return;
  double s2 = 0;
  for (double v : x) s2 += (v - xm) * (v - xm);
  // For a standard normal, var = 1 and mu4 = 3 give 5 sqrt(2 / 100000), a tolerance of about
  // 0.022.
  EXPECT_NEAR(s2 / (n - 1), var, 5 * std::sqrt((mu4 - var * var) / n) + 1e-12) << name << " var";
}

// The largest distance between the draws' distribution function and the
// law's at its 499 quantiles.
double Ks_Continuous(std::vector<double> x, const std::string& name) {
  const auto& q = Record("quantiles", name);
  // x is a copy taken by value, so sorting leaves the caller's draw order alone; upper_bound needs
  // the sorted order.
  std::sort(x.begin(), x.end());
  double d = 0;
  // Field 0 is the name, so q[i] is the quantile of probability i / 500. At the median, i = 250,
  // 50300 of 100000 draws at or below it give a distance of 0.003.
  for (std::size_t i = 1; i < q.size(); ++i) {
    const double at = Number(q[i]);
    const double below = static_cast<double>(std::upper_bound(x.begin(), x.end(), at) - x.begin());
    d = std::max(d, std::abs(below / static_cast<double>(x.size()) - static_cast<double>(i) / 500));
  }
  return d;
}

// The same for a discrete law at the integers of its table; every draw must
// lie where the law has mass.
double Ks_Discrete(const std::vector<int>& x, const std::string& name) {
  const auto& c = Record("cdf", name);
  // The record holds the name, the first integer k0, then cumulative probabilities from index 2
  // on.
  const int k0 = std::stoi(c[1]);
  std::map<int, int> count;
  for (int v : x) ++count[v];
  double cum = 0, d = 0;
  // Draws below the table enter the running sum first, so they show up in the distance at k0
  // instead of being lost.
  for (const auto& [k, n] : count)
    if (k < k0) cum += n;
  for (std::size_t i = 2; i < c.size(); ++i) {
    const int k = k0 + static_cast<int>(i) - 2;
    // The lookup comes first because count[k] would insert keys that were never drawn, and lo and
    // hi below would take them for draws.
    if (count.count(k)) cum += count[k];
    d = std::max(d, std::abs(cum / static_cast<double>(x.size()) - Number(c[i])));
  }
  // x must not be empty, since both ends of the map are dereferenced.
  const int lo = count.begin()->first, hi = count.rbegin()->first;
  EXPECT_GE(lo, 0) << name;
  // With k0 = 5 and 12 fields the last index is 11, which stands for 5 + 11 - 2 = 14, the same as
  // 5 + 12 - 3.
  EXPECT_LE(hi, k0 + static_cast<int>(c.size()) - 3) << name << ": a draw beyond the law's table";
  return d;
}

// law names the reference record and generator only labels failures, so several generators can be
// held against one law. draw receives first and may ignore it when the generator keeps no set-up
// or, like Random_Student_T, tracks its own.
struct Continuous_Case {
  std::string law;
  std::string generator;
  std::function<float(bool first)> draw;
};

// Integer counterpart, kept apart because counts are compared with a cumulative table at integers
// and not at quantiles.
struct Discrete_Case {
  std::string law;
  std::string generator;
  std::function<int(bool first)> draw;
};

// The next uniform value is the one a fresh stream of the seed gives first:
// nothing was drawn since the seed was set.
void Expect_Nothing_Drawn(int a, int b) {
  // The next value has to be taken before the seed is set again. Afterwards the stream stands one
  // value past the seed, which is where later draws in the same test begin.
  const float next = Uniform_Random::Draw();
  Seed(a, b);
  EXPECT_EQ(next, Uniform_Random::Draw());
}

}  // namespace

// ---------------------------------------------------------------------------
// Laws of the continuous deviates
// ---------------------------------------------------------------------------

TEST(RandomLaws, ContinuousDeviatesFollowTheirLaws) {
  // The parameters are picked to reach different branches. Beta (0.5, 3) swaps its shapes and the
  // other beta rows do not; (0.7, 0.4) has a smaller shape below 1, (2, 2) and (5, 1.5) above it.
  // Student 1 and 2 skip the quick rejection that 3 and 5 use. Von Mises 0.3 has a single
  // interval, 2 has trunc(5) = 5 and 9.9 has 20. The gamma rows go both through Random_Gamma and
  // straight to the method it selects. Weibull -2 is the power -1/2 of an exponential.
  const std::vector<Continuous_Case> cases = {
      {"normal", "Random_Normal", [](bool) { return Random_Normal(); }},
      {"normal", "Random_Normal_By_Method(2)", [](bool) { return Random_Normal_By_Method(2); }},
      {"normal", "Random_Normal_By_Method(3)", [](bool) { return Random_Normal_By_Method(3); }},
      {"gamma_3.7", "Random_Gamma(3.7)", [](bool f) { return Random_Gamma(3.7f, f); }},
      {"gamma_3.7", "Random_Gamma_Large(3.7)", [](bool f) { return Random_Gamma_Large(3.7f, f); }},
      {"gamma_0.35", "Random_Gamma(0.35)", [](bool f) { return Random_Gamma(0.35f, f); }},
      {"gamma_0.35", "Random_Gamma_Small(0.35)",
       [](bool f) { return Random_Gamma_Small(0.35f, f); }},
      {"chisq_5", "Random_Chi_Square(5)", [](bool f) { return Random_Chi_Square(5, f); }},
      {"chisq_1", "Random_Chi_Square(1)", [](bool f) { return Random_Chi_Square(1, f); }},
      {"exponential", "Random_Exponential", [](bool) { return Random_Exponential(); }},
      {"exponential", "Random_Gamma(1)", [](bool f) { return Random_Gamma(1.0f, f); }},
      {"weibull_1.7", "Random_Weibull(1.7)", [](bool) { return Random_Weibull(1.7f); }},
      {"weibull_-2", "Random_Weibull(-2)", [](bool) { return Random_Weibull(-2.0f); }},
      {"beta_2_2", "Random_Beta(2,2)", [](bool f) { return Random_Beta(2, 2, f); }},
      {"beta_0.5_3", "Random_Beta(0.5,3)", [](bool f) { return Random_Beta(0.5f, 3, f); }},
      {"beta_0.7_0.4", "Random_Beta(0.7,0.4)", [](bool f) { return Random_Beta(0.7f, 0.4f, f); }},
      {"beta_5_1.5", "Random_Beta(5,1.5)", [](bool f) { return Random_Beta(5, 1.5f, f); }},
      {"student_1", "Random_Student_T(1)", [](bool) { return Random_Student_T(1); }},
      {"student_2", "Random_Student_T(2)", [](bool) { return Random_Student_T(2); }},
      {"student_3", "Random_Student_T(3)", [](bool) { return Random_Student_T(3); }},
      {"student_5", "Random_Student_T(5)", [](bool) { return Random_Student_T(5); }},
      {"cauchy", "Random_Cauchy", [](bool) { return Random_Cauchy(); }},
      {"gig_0.5_1.2", "Random_Inverse_Gaussian(0.5,1.2)",
       [](bool f) { return Random_Inverse_Gaussian(0.5f, 1.2f, f); }},
      {"gig_2.5_0.8", "Random_Inverse_Gaussian(2.5,0.8)",
       [](bool f) { return Random_Inverse_Gaussian(2.5f, 0.8f, f); }},
      {"gig_0_3", "Random_Inverse_Gaussian(0,3)",
       [](bool f) { return Random_Inverse_Gaussian(0.0f, 3.0f, f); }},
      {"vonmises_0.3", "random_von_Mises(0.3)", [](bool f) { return random_von_Mises(0.3f, f); }},
      {"vonmises_2", "random_von_Mises(2)", [](bool f) { return random_von_Mises(2.0f, f); }},
      {"vonmises_9.9", "random_von_Mises(9.9)", [](bool f) { return random_von_Mises(9.9f, f); }},
  };
  int seed = 1000;
  for (const auto& c : cases) {
    // Reseeding per case makes a row's sample independent of how many uniforms earlier rows used.
    // A row inserted in the middle still moves the seeds of the rows after it.
    Seed(++seed, 77);
    std::vector<double> x;
    x.reserve(Draws);
    // Draw 0 must pass true: the kept set-up may still belong to the row before, as when gamma 3.7
    // is followed by chi-square 5, which shares gamma_large.
    for (int i = 0; i < Draws; ++i) x.push_back(c.draw(i == 0));
    EXPECT_FALSE(Err_Random) << c.generator << ": " << Err_Random_Mess;
    EXPECT_LT(Ks_Continuous(x, c.law), Ks_Critical()) << c.generator;
    Expect_Moments(x, c.law);
  }
}

TEST(RandomLaws, DiscreteDeviatesFollowTheirLaws) {
  // Poisson 29.9 and 30 stand on either side of the switch away from the product method; 150 goes
  // through Random_Poisson_Normal_Approx with method 3 and mode 1, and 2000 takes the plain
  // normal. Binomial 1000, 0.4 is drawn by both binomial generators against one record.
  const std::vector<Discrete_Case> cases = {
      {"poisson_0.7", "Random_Poisson(0.7)", [](bool) { return Random_Poisson(0.7f); }},
      {"poisson_12.5", "Random_Poisson(12.5)", [](bool) { return Random_Poisson(12.5f); }},
      {"poisson_12.5", "Random_Poisson_Product(12.5)",
       [](bool) { return Random_Poisson_Product(12.5f); }},
      // Below 30 the exact product method; the square-root approximation of
      // 30 and above differs from the Poisson law by 0.012 at most, beyond
      // what the test lets through.
      {"poisson_29.9", "Random_Poisson(29.9)", [](bool) { return Random_Poisson(29.9f); }},
      {"poisson_30", "Random_Poisson(30)", [](bool) { return Random_Poisson(30.0f); }},
      {"poisson_150", "Random_Poisson(150)", [](bool) { return Random_Poisson(150.0f); }},
      {"poisson_2000", "Random_Poisson(2000)", [](bool) { return Random_Poisson(2000.0f); }},
      {"binomial_20_0.3", "Random_Binomial_Mode_Search(20,0.3)",
       [](bool f) { return Random_Binomial_Mode_Search(20, 0.3f, f); }},
      {"binomial_200_0.85", "Random_Binomial_Mode_Search(200,0.85)",
       [](bool f) { return Random_Binomial_Mode_Search(200, 0.85f, f); }},
      {"binomial_50_0.2", "Random_Binomial_BTPE(50,0.2)",
       [](bool f) { return Random_Binomial_BTPE(50, 0.2f, f); }},
      {"binomial_30_0.8", "Random_Binomial_BTPE(30,0.8)",
       [](bool f) { return Random_Binomial_BTPE(30, 0.8f, f); }},
      {"binomial_1000_0.4", "Random_Binomial_BTPE(1000,0.4)",
       [](bool f) { return Random_Binomial_BTPE(1000, 0.4f, f); }},
      {"binomial_500_0.9", "Random_Binomial_BTPE(500,0.9)",
       [](bool f) { return Random_Binomial_BTPE(500, 0.9f, f); }},
      {"binomial_100000_0.5", "Random_Binomial_BTPE(100000,0.5)",
       [](bool f) { return Random_Binomial_BTPE(100000, 0.5f, f); }},
      {"binomial_1000_0.4", "Random_Binomial_Mode_Search(1000,0.4)",
       [](bool f) { return Random_Binomial_Mode_Search(1000, 0.4f, f); }},
      {"negbinomial_3.5_0.8", "Random_Negative_Binomial(3.5,0.8)",
       [](bool) { return Random_Negative_Binomial(3.5f, 0.8f); }},
      {"negbinomial_2_0.4", "Random_Negative_Binomial(2,0.4)",
       [](bool) { return Random_Negative_Binomial(2.0f, 0.4f); }},
  };
  int seed = 2000;
  for (const auto& c : cases) {
    Seed(++seed, -9);
    std::vector<int> x;
    x.reserve(Draws);
    for (int i = 0; i < Draws; ++i) x.push_back(c.draw(i == 0));
    EXPECT_FALSE(Err_Random) << c.generator << ": " << Err_Random_Mess;
    EXPECT_LT(Ks_Discrete(x, c.law), Ks_Critical()) << c.generator;
    // The braces build a vector of doubles from the integer counts, the type Expect_Moments takes.
    Expect_Moments({x.begin(), x.end()}, c.law);
  }
}

// ---------------------------------------------------------------------------
// Kept set-ups
// ---------------------------------------------------------------------------

TEST(RandomSetups, GammaSetUpServesEveryEntryOfItsRegime) {
  // Chi-square 5 is gamma 2.5 doubled; with first false the shape given is
  // not read again.
  Seed(31, 41);
  std::vector<double> x;
  // Leaves the set-up of shape 2.5 in gamma_large: b = 1.5 and h = sqrt(6.75), about 2.6. The
  // value it returns is not part of the sample.
  Random_Chi_Square(5, true);
  // 99 matters only in being above 1, which sends the call to the large-shape method; doubling the
  // gamma then gives chi-square.
  for (int i = 0; i < Draws; ++i) x.push_back(2.0 * Random_Gamma(99.0f, false));
  EXPECT_LT(Ks_Continuous(x, "chisq_5"), Ks_Critical());
  Random_Gamma_Small(0.35f, true);
  x.clear();
  // 0.9 likewise only selects the small-shape method, whose kept values, such as a = 0.65, still
  // belong to 0.35. That set-up is an object of its own, so the large-shape one does not disturb
  // it.
  for (int i = 0; i < Draws; ++i) x.push_back(Random_Gamma(0.9f, false));
  EXPECT_LT(Ks_Continuous(x, "gamma_0.35"), Ks_Critical());
}

// Random_Student_T has no first flag and compares m with the kept degrees instead. Alternating 1
// and 5 makes it renew the constants at each change; stale ones would pull both samples off their
// laws.
TEST(RandomSetups, StudentRecomputesWhenTheDegreesChange) {
  Seed(5, 6);
  std::vector<double> one, five;
  for (int i = 0; i < Draws; ++i) {
    one.push_back(Random_Student_T(1));
    five.push_back(Random_Student_T(5));
  }
  EXPECT_LT(Ks_Continuous(one, "student_1"), Ks_Critical());
  EXPECT_LT(Ks_Continuous(five, "student_5"), Ks_Critical());
  // The loop ended on a call with 5, so those are the degrees kept.
  EXPECT_EQ(Internal::student.m, 5);
  Random_Student_T(1);
  // At one degree the general formula for g would divide by s - 1 = 0, so the set-up fixes it at
  // 1.
  EXPECT_EQ(Internal::student.g, 1.0f);
}

TEST(RandomSetups, VonMisesIntervals) {
  Seed(1, 2);
  // k up to 0.5 takes the branch with one interval from 0 to pi and probability 1.
  random_von_Mises(0.3f, true);
  EXPECT_EQ(Internal::von_mises.nk, 1);
  EXPECT_FLOAT_EQ(Internal::von_mises.theta[1], 3.1415927f);
  random_von_Mises(0.5f, true);  // trunc(2k + 1) = 2, still one interval
  EXPECT_EQ(Internal::von_mises.nk, 1);
  random_von_Mises(9.9f, true);
  // trunc(2 * 9.9 + 1) = trunc(20.8) = 20, the highest index the arrays have.
  EXPECT_EQ(Internal::von_mises.nk, 20);
  float total = 0;
  // Intervals count from 1; p[0] is unused and theta[0] is the lower end 0.
  for (int j = 1; j <= 20; ++j) total += Internal::von_mises.p[j];
  EXPECT_NEAR(total, 1.0f, 1e-6f);
  EXPECT_FLOAT_EQ(Internal::von_mises.theta[20], 3.1415927f);
  // Interval ends step the cosine by 1 / k, so the first lies at acos(0.899), about 0.453.
  EXPECT_FLOAT_EQ(Internal::von_mises.theta[1], std::acos(1.0f - 1.0f / 9.9f));
  for (int i = 0; i < 1000; ++i) {
    // k is passed unchanged with first false, because the acceptance step reads the argument and
    // not a kept copy.
    const float a = random_von_Mises(9.9f, false);
    ASSERT_GE(a, -3.1415927f);
    ASSERT_LE(a, 3.1415927f);
  }
}

TEST(RandomSetups, MultivariateNormalFactorAndMoments) {
  // n = 1, d = (4): f = (2) and x = h + 2 z.
  std::vector<float> h = {1.5f}, d = {4.0f}, f(1), x(1);
  // Starts at a value the function does not write, so the 0 below shows that it was set.
  int ier = -1;
  Seed(3, 3);
  Random_Multivariate_Normal(1, h, d, f, true, x, ier);
  EXPECT_EQ(ier, 0);
  EXPECT_EQ(f[0], 2.0f);
  // Restarting the stream makes Random_Normal return the very deviate that went into x[0].
  Seed(3, 3);
  EXPECT_FLOAT_EQ(x[0], 1.5f + 2.0f * Random_Normal());

  // Three variables: the factor in its packed layout and the covariance of
  // the draws.  D by columns: (1,1) (1,2) (2,2) (1,3) (2,3) (3,3).
  const double D[3][3] = {{4, 2, -1}, {2, 5, 1.5}, {-1, 1.5, 3}};
  // d3 holds the upper triangle by columns: D(1,3) sits at 3 * 2 / 2 + 1 - 1 = 3, the value -1. f3
  // holds the lower triangle by columns with nn = 6: F(2,2) sits at 1 * 4 / 2 + 2 - 1 = 3 and
  // F(3,3) at 2 * 3 / 2 + 3 - 1 = 5.
  std::vector<float> d3 = {4, 2, 5, -1, 1.5f, 3}, f3(6), h3 = {1, -2, 0.5f}, x3(3);
  Seed(8, 9);
  Random_Multivariate_Normal(3, h3, d3, f3, true, x3, ier);
  ASSERT_EQ(ier, 0);
  // L by columns: (1,1) (2,1) (3,1) (2,2) (3,2) (3,3); L L^T = D.
  const double L[3][3] = {{f3[0], 0, 0}, {f3[1], f3[3], 0}, {f3[2], f3[4], f3[5]}};
  // Multiplying the factor back out checks values and layout together, since an entry read from
  // the wrong place would spoil the product.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0;
      for (int k = 0; k < 3; ++k) s += L[i][k] * L[j][k];
      EXPECT_NEAR(s, D[i][j], 1e-5);
    }
  double mean[3] = {}, cov[3][3] = {};
  std::vector<std::array<double, 3>> all;
  for (int n = 0; n < Draws; ++n) {
    // With first false d is neither read nor measured, so an empty span will do. f3 must be left
    // as the first call filled it, and the size kept in Internal::multivariate_nn must still be
    // that of n = 3.
    Random_Multivariate_Normal(3, h3, {}, f3, false, x3, ier);
    all.push_back({x3[0], x3[1], x3[2]});
    for (int i = 0; i < 3; ++i) mean[i] += x3[i] / Draws;
  }
  // The covariances need the finished means, so the draws are stored and passed over a second
  // time.
  for (const auto& v : all)
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) cov[i][j] += (v[i] - mean[i]) * (v[j] - mean[j]) / Draws;
  for (int i = 0; i < 3; ++i) {
    // For the first variable, with variance 4, this allows 5 sqrt(4 / 100000), about 0.032.
    EXPECT_NEAR(mean[i], h3[i], 5 * std::sqrt(D[i][i] / Draws));
    // The sampling variance of a covariance of normals is (Dii Djj + Dij^2) / n. For variables 1
    // and 2 that is 24 / 100000, a tolerance of about 0.077.
    for (int j = 0; j < 3; ++j)
      EXPECT_NEAR(cov[i][j], D[i][j],
                  5 * std::sqrt((D[i][i] * D[j][j] + D[i][j] * D[i][j]) / Draws));
  }
}

TEST(RandomSetups, MultivariateNormalRefusals) {
  std::vector<float> h = {7, 8}, f(3), x = {-1, -1};
  int ier = 0;
  // Not positive definite: ier 1, x untouched, no error.
  for (const std::vector<float>& d : {std::vector<float>{-1, 0, 1}, {1, 2, 1}}) {
    // The first matrix fails at once on its negative corner. The second gives F(1,1) = 1 and
    // F(2,1) = 2, and then the pivot 1 - 4 = -3 is refused. x is written only after a complete
    // factor, so it keeps its -1 values.
    Random_Multivariate_Normal(2, h, d, f, true, x, ier);
    EXPECT_EQ(ier, 1);
    EXPECT_FALSE(Err_Random);
    EXPECT_EQ(x, (std::vector<float>{-1, -1}));
  }
  // A marker value: the refusals below return before ier is written, so callers have to look at
  // Err_Random as well.
  ier = 5;
  Random_Multivariate_Normal(0, h, {}, f, true, x, ier);
  EXPECT_TRUE(Err_Random);
  EXPECT_EQ(Err_Random_Mess, "Size Of Vector Is Non Positive");
  EXPECT_EQ(ier, 5);
  // Arrays shorter than n claims are refused rather than overrun.
  std::vector<float> d3 = {1, 0, 1, 0, 0, 1}, short_f(3), x3(3), h3(3);
  // d3 has the six entries needed, so f is what fails: column 2 starts from base 1 * (6 - 2) / 2 =
  // 2 and reaches 2 + 3 = 5, past the three places given.
  Random_Multivariate_Normal(3, h3, d3, short_f, true, x3, ier);
  EXPECT_TRUE(Err_Random);
  EXPECT_EQ(Err_Random_Mess, "Arrays too short for a vector of size 3");
}

// ---------------------------------------------------------------------------
// Bad parameters
// ---------------------------------------------------------------------------

TEST(RandomErrors, BadParametersSetTheirMessagesAndAGoodCallClearsThem) {
  // The calls are wrapped so that generators with different signatures fit one table; message is
  // compared exactly, capitals and leading blanks included.
  struct Case {
    std::function<void()> call;
    std::string message;
  };
  // Some rows pass the first range check and fail in the set-up: 1e-39 is positive but below Tiny,
  // and for b = 1e-30 the square underflows to 0 in single precision, which makes ym 0. Errors
  // raised by an inner generator reach the caller because Random_Gamma clears the state only on
  // entry, before handing over.
  const std::vector<Case> cases = {
      {[] { Random_Gamma(0.0f, true); }, "Shape Parameter Value Must Be Positive"},
      {[] { Random_Chi_Square(0, true); }, "Shape Parameter Value Must Be Positive"},
      {[] { Random_Gamma_Large(1.0f, true); }, "Impermissible Shape Parameter Value"},
      {[] { Random_Gamma_Small(1.0f, true); }, "Shape Parameter Value Outside Permitted Range"},
      {[] { Random_Gamma_Small(0.0f, true); }, "Shape Parameter Value Outside Permitted Range"},
      {[] { Random_Gamma_Small(1e-39f, true); }, "Shape Parameter Value Too Small"},
      {[] { Random_Gamma(1e-39f, true); }, "Shape Parameter Value Too Small"},
      {[] { Random_Weibull(0.0f); }, "Impermissible Shape Parameter Value"},
      {[] { Random_Beta(0.0f, 2.0f, true); }, "Impermissible Shape Parameter Value(s)"},
      {[] { Random_Beta(2.0f, -1.0f, true); }, "Impermissible Shape Parameter Value(s)"},
      {[] { Random_Student_T(0); }, "Impermissible Degrees Of Freedom"},
      {[] { Random_Inverse_Gaussian(-0.1f, 1.0f, true); },
       "Impermissible Distribution Parameter Values"},
      {[] { Random_Inverse_Gaussian(1.0f, 0.0f, true); },
       "Impermissible Distribution Parameter Values"},
      {[] { Random_Inverse_Gaussian(1e20f, 1.0f, true); }, "The Ratio H:B Is Too Small"},
      {[] { Random_Inverse_Gaussian(0.0f, 1e-30f, true); }, "The Value Of B Is Too Small"},
      {[] { random_von_Mises(10.0f, true); }, "Error in argument k for random_von_Mises"},
      {[] { random_von_Mises(-1.0f, true); }, "Error in argument k for random_von_Mises"},
      {[] { Random_Negative_Binomial(1.0f, 1.0f); }, "impermissible distribution parameter values"},
      {[] { Random_Negative_Binomial(0.0f, 0.5f); }, "impermissible distribution parameter values"},
      {[] { Random_Negative_Binomial(2.0f, 0.0f); }, "impermissible distribution parameter values"},
      {[] { Random_Negative_Binomial(200.0f, 0.6f); }, " P Is Too Large For This Value Of Sk"},
  };
  for (const auto& c : cases) {
    Seed(4, 4);
    c.call();
    EXPECT_TRUE(Err_Random) << c.message;
    EXPECT_EQ(Err_Random_Mess, c.message);
    // Shape 2 is valid, so the only message that could remain is the one from the bad call before
    // it.
    Random_Gamma(2.0f, true);
    EXPECT_FALSE(Err_Random) << "a checking generator clears the state on entry";
    EXPECT_TRUE(Err_Random_Mess.empty());
  }
  Seed(4, 4);
  // Parameters are checked before the first uniform is taken, so a refused call does not shift the
  // numbers that later draws receive.
  Random_Beta(0.0f, 2.0f, true);
  Expect_Nothing_Drawn(4, 4);
}

TEST(RandomErrors, GeneratorsWithoutChecksLeaveTheStateAlone) {
  // A marker message set by hand. The calls below must neither clear nor replace it, which means
  // that a caller of these functions cannot read the state as their outcome.
  Internal::Set_Error("kept");
  Random_Normal();
  Random_Normal_By_Method(2);
  Random_Exponential();
  Random_Cauchy();
  Random_Poisson(3.0f);
  // Even a negative mean sets no error here; it is returned truncated.
  Random_Poisson(-1.0f);
  Random_Binomial_BTPE(10, 0.5f, true);
  Random_Binomial_Mode_Search(10, 0.5f, true);
  Log_Gamma(3.0);
  EXPECT_TRUE(Err_Random);
  EXPECT_EQ(Err_Random_Mess, "kept");
  // Tests the reset itself and also leaves a clear state for whatever test runs next.
  Reset_Error_Random();
  EXPECT_FALSE(Err_Random);
  EXPECT_TRUE(Err_Random_Mess.empty());
}

// ---------------------------------------------------------------------------
// Values at the edges
// ---------------------------------------------------------------------------

TEST(RandomEdges, PoissonMeans) {
  Seed(11, 12);
  // exp(0) = 1 is the limit, and a uniform below 1 ends the product at once.
  for (int i = 0; i < 100; ++i) EXPECT_EQ(Random_Poisson(0.0f), 0);
  // The hundred calls above used up uniforms, so the stream is restarted before the negative
  // means, which must not draw.
  Seed(11, 12);
  EXPECT_EQ(Random_Poisson(-2.7f), -2);
  EXPECT_EQ(Random_Poisson(-0.4f), 0);
  EXPECT_EQ(Random_Poisson(-3e20f), INT_MIN) << "held at the integer range";
  Expect_Nothing_Drawn(11, 12);
  // A mean of a million: values near it with a spread of about 1000.
  std::vector<double> x;
  for (int i = 0; i < 20000; ++i) x.push_back(Random_Poisson(1e6f));
  const double m = std::accumulate(x.begin(), x.end(), 0.0) / x.size();
  double v = 0;
  for (double y : x) v += (y - m) * (y - m) / x.size();
  // The standard error of the mean is 1000 / sqrt(20000), about 7, so 40 is more than five of
  // them.
  EXPECT_NEAR(m, 1e6, 40);
  // The standard error of the spread is about 1000 / sqrt(40000) = 5, which makes 30 six of them.
  EXPECT_NEAR(std::sqrt(v), 1000, 30);
  EXPECT_GE(*std::min_element(x.begin(), x.end()), 0.0);
  // Counts beyond the integer range are held at its limit, not wrapped.
  EXPECT_EQ(Random_Poisson(1e30f), INT_MAX);
}

TEST(RandomEdges, PoissonNormalApproximationModesAndMethods) {
  Seed(13, 14);
  // A mode above 1 returns 0 before the normal deviate is asked for.
  EXPECT_EQ(Random_Poisson_Normal_Approx(50.0f, 2, 2), 0);
  // An unknown method draws nothing: z = 0.
  EXPECT_EQ(Random_Poisson_Normal_Approx(7.6f, 7, 0), 8);
  EXPECT_EQ(Random_Poisson_Normal_Approx(7.6f, 7, 1), 7);  // nint(7.6 - 0.33)
  EXPECT_EQ(Random_Poisson_Normal_Approx(0.1f, 7, 1), 0);  // nint(-0.23), held at 0
  Expect_Nothing_Drawn(13, 14);
  // At mean 0.5 a deviate of -2 gives 0.5 - 1.41 = -0.91, which rounds to -1 and has to be held at
  // 0.
  for (int i = 0; i < 2000; ++i) ASSERT_GE(Random_Poisson_Normal_Approx(0.5f, 3, 0), 0);
}

TEST(RandomEdges, BinomialInversionStaysWithin110AndReflects) {
  Seed(15, 16);
  int top = 0;
  Random_Binomial_BTPE(1500, 0.02f, true);  // n r = 30: inversion
  // first is false after the set-up call above, so the 20000 draws run on the kept values.
  for (int i = 0; i < 20000; ++i) top = std::max(top, Random_Binomial_BTPE(1500, 0.02f, false));
  EXPECT_LE(top, 110);
  // The mean is 30 and the standard deviation about 5.4, so among this many draws some must pass
  // 40; a generator stuck at low counts would fail here.
  EXPECT_GT(top, 40);
  // With p = 0.98 the same draws come out as n minus them.
  Seed(15, 16);
  const int low = Random_Binomial_BTPE(1500, 0.02f, true);
  Seed(15, 16);
  EXPECT_EQ(Random_Binomial_BTPE(1500, 0.98f, true), 1500 - low);
}

TEST(RandomEdges, BinomialDegenerateProbabilities) {
  Seed(17, 18);
  // p = 0 and p = 1 give 0 and n (0^0 = 1 in the probability of the mode),
  // and (n + 1) p rounded above n is held at n.
  EXPECT_EQ(Random_Binomial_Mode_Search(12, 0.0f, true), 0);
  EXPECT_EQ(Random_Binomial_Mode_Search(12, 1.0f, true), 12);
  for (int i = 0; i < 1000; ++i) {
    // This is the largest float below 1. The expected number of failures in a million trials is
    // about 0.06, so a count under 999990 would need more than ten.
    const int k = Random_Binomial_Mode_Search(1000000, 0.99999994f, i == 0);
    ASSERT_GE(k, 999990);
    ASSERT_LE(k, 1000000);
  }
  EXPECT_EQ(Random_Binomial_BTPE(12, 0.0f, true), 0);
  EXPECT_EQ(Random_Binomial_BTPE(12, 1.0f, true), 12);
  // Exact comparison is meant: certain and impossible outcomes must give 1 and 0 without rounding.
  EXPECT_EQ(Binomial_Probability(5, 0.0f, 0), 1.0f);
  EXPECT_EQ(Binomial_Probability(5, 1.0f, 5), 1.0f);
  EXPECT_EQ(Binomial_Probability(5, 0.0f, 2), 0.0f);
}

TEST(RandomEdges, NegativeBinomialSplitsLargeProbabilities) {
  // (3.5, 0.8): three geometric deviates, then inversion for 0.5.  The law
  // test covers the sum; here the pieces' guards: an integral sk leaves
  // nothing to invert.
  Seed(19, 20);
  std::vector<double> x;
  for (int i = 0; i < Draws; ++i) x.push_back(Random_Negative_Binomial(3.0f, 0.8f));
  const double m = std::accumulate(x.begin(), x.end(), 0.0) / x.size();
  // The mean is 12 and the variance 60, so the tolerance is 5 sqrt(60 / 100000), about 0.12.
  EXPECT_NEAR(m, 3 * 0.8 / 0.2, 5 * std::sqrt(3 * 0.8 / 0.04 / Draws));
}

TEST(RandomEdges, PermutationsAreUniform) {
  // Old contents of another length, to show that the vector is resized and refilled and not
  // appended to.
  std::vector<int> order = {9, 9};
  Seed(21, 22);
  // The exchange loop runs from n down to 2, so one element needs no uniform.
  Random_Permutation(order, 1);
  EXPECT_EQ(order, std::vector<int>{1});
  Expect_Nothing_Drawn(21, 22);
  Random_Permutation(order, 0);
  EXPECT_TRUE(order.empty());
  Random_Permutation(order, 50);
  // Sorting a copy and comparing it with 1 to 50 shows that no number is lost or repeated.
  std::vector<int> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  std::vector<int> one_to_50(50);
  std::iota(one_to_50.begin(), one_to_50.end(), 1);
  EXPECT_EQ(sorted, one_to_50);
  // The 24 orders of four elements are equally likely.
  std::map<std::vector<int>, int> seen;
  // 48000 permutations over 24 orders make 2000 expected for each, the figure used in the sum
  // below.
  for (int i = 0; i < 48000; ++i) {
    Random_Permutation(order, 4);
    ++seen[order];
  }
  // Checked separately because an order that never came up has no entry in seen and would add
  // nothing to chi2.
  EXPECT_EQ(seen.size(), 24u);
  double chi2 = 0;
  for (const auto& [p, n] : seen) chi2 += (n - 2000.0) * (n - 2000.0) / 2000.0;
  EXPECT_LT(chi2, 49.7);  // chi-square of 23 degrees of freedom at 0.001
}

// ---------------------------------------------------------------------------
// Auxiliary functions
// ---------------------------------------------------------------------------

TEST(RandomAuxiliary, LogGammaAgainstScipy) {
  // The tolerance is relative for large values and absolute below 1, since the logarithm passes
  // through zero at x = 1 and x = 2.
  for (const auto& r : Reference().at("lgamma"))
    EXPECT_NEAR(Log_Gamma(Number(r[0])), Number(r[1]),
                1e-12 * std::max(1.0, std::abs(Number(r[1]))))
        << "x = " << r[0];
  // At these poles the function returns the defined value 0 instead of an infinity.
  for (double x : {0.0, -2.0, -7.0}) EXPECT_EQ(Log_Gamma(x), 0.0) << x;
  EXPECT_NEAR(Log_Gamma(1.0), 0.0, 1e-14);
  EXPECT_NEAR(Log_Gamma(2.0), 0.0, 1e-14);
  // The gamma function at -1.5 is 4 sqrt(pi) / 3, about 2.363, whose logarithm is 0.8600.
  EXPECT_NEAR(Log_Gamma(-1.5), 0.8600470, 1e-7);
}

TEST(RandomAuxiliary, BinomialProbabilityAgainstScipy) {
  // r ln p and (n - r) ln(1 - p) are single precision: their rounding,
  // twice the float spacing of their magnitudes, bounds the relative error.
  for (const auto& r : Reference().at("binpmf")) {
    // Fields are n, p, k and the expected probability. p is parsed as float so that the test
    // rounds it just as the function's argument is rounded.
    const int n = std::stoi(r[0]), k = std::stoi(r[2]);
    const float p = std::stof(r[1]);
    // Terms adding up to 100 allow a relative error of 200 * 2^-23, about 2.4e-5, plus the fixed
    // 1e-6.
    const double terms = std::abs(k * std::log(p)) + std::abs((n - k) * std::log(1.0f - p));
    EXPECT_NEAR(Binomial_Probability(n, p, k), Number(r[3]),
                (2 * terms * 0x1p-23 + 1e-6) * Number(r[3]))
        << r[0] << " " << r[1] << " " << r[2];
  }
}

TEST(RandomAuxiliary, SixPointRuleAgainstQuadrature) {
  for (const auto& r : Reference().at("expcos")) {
    // The ends are passed in single precision and the concentration in double, as the signature
    // takes them. The integrand is positive, so a relative tolerance makes sense.
    const float v = Integrate_Exp_K_Cos(std::stof(r[0]), std::stof(r[1]), Number(r[2]));
    EXPECT_NEAR(v, Number(r[3]), 2e-4 * Number(r[3])) << r[0] << " " << r[1] << " " << r[2];
  }
}

// ---------------------------------------------------------------------------
// Seeds
// ---------------------------------------------------------------------------

namespace {

// Files of the running test case alone: CTest runs the cases side by side.
std::string Case_File(const std::string& what) {
  // GoogleTest gives a null pointer when no test is running, so names can only be built inside a
  // test body.
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return ::testing::TempDir() + "orbx_seeds_" + info->name() + "_" + what + "_" + Test_Run::Tag() +
         ".txt";
}

// Gives a seed prompt an input file with the given text and an empty output file, both opened as
// units. The names are the same for every object within one test, so Echo has to be called before
// the next object is built: it closes the units and removes the input file.
struct Seed_Files {
  std::string in = Case_File("in");
  std::string out = Case_File("out");
  int in_unit = 0, out_unit = 0;
  explicit Seed_Files(const std::string& text) {
    std::FILE* f = std::fopen(in.c_str(), "w");
    std::fputs(text.c_str(), f);
    // Closed before the unit is opened on it, so that the whole text is on disk and not in the
    // stream's buffer.
    std::fclose(f);
    in_unit = File_Units::Free_Unit(30, 99);
    File_Units::Open(in_unit, in,
                     {.status = File_Units::Status::Old, .action = File_Units::Action::Read});
    out_unit = File_Units::Free_Unit(30, 99);
    File_Units::Open(out_unit, out,
                     {.status = File_Units::Status::Replace, .action = File_Units::Action::Write});
  }
  std::vector<std::string> Echo() {
    // Both units are closed first so that the echo is written out before the same file is opened
    // again for reading.
    File_Units::Close(in_unit);
    File_Units::Close(out_unit);
    std::vector<std::string> lines;
    File_Units::Open(out_unit, out,
                     {.status = File_Units::Status::Old, .action = File_Units::Action::Read});
    for (std::string l; File_Units::Read_Line(out_unit, l) == 0;) lines.push_back(l);
    File_Units::Close(out_unit, true);
    std::remove(in.c_str());
    return lines;
  }
};

}  // namespace

TEST(RandomSeeds, PromptReadsFreeFormatIntegersAndEchoesThem) {
  EXPECT_EQ(Random_Seed_Size(), 2);
  // The first line yields one integer, so the reader asks for more; the blank line adds nothing
  // and the third completes the pair. Words after the second integer are not looked at.
  Seed_Files files("  17,\n\n   -4  trailing words\n");
  // The prompt itself goes to standard output even when an output unit is given; only the echo
  // goes to that unit.
  testing::internal::CaptureStdout();
  Prompt_Random_Seeds(files.in_unit, files.out_unit);
  // Text still buffered in the unit would be missing from the capture, so it is flushed before the
  // capture ends.
  File_Units::Flush(File_Units::Stdout_Unit);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " Enter  2 integers for random no. seeds: \n");
  EXPECT_FALSE(Err_Random) << Err_Random_Mess;
  EXPECT_EQ(files.Echo(), std::vector<std::string>{" Random no. seeds:         17        -4"});
  // Taken before the stream is reseeded by hand; equality with the draw after Seed(17, -4) proves
  // that the prompt set these seeds in this order.
  const float first = Uniform_Random::Draw();
  Seed(17, -4);
  EXPECT_EQ(Uniform_Random::Draw(), first);
}

TEST(RandomSeeds, PromptRefusesInputThatIsNotTheIntegers) {
  // One text with a word in place of the second integer, one that ends too early and one with no
  // line at all; the three leave the reading loop by different ways but share one message.
  for (const std::string text : {"12 abc\n", "12\n", ""}) {
    Seed(1, 1);
    Seed_Files files(text);
    testing::internal::CaptureStdout();
    Prompt_Random_Seeds(files.in_unit, files.out_unit);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(Err_Random) << text;
    EXPECT_EQ(Err_Random_Mess,
              "Random no. seeds: 2 integers expected on unit " + std::to_string(files.in_unit));
    // The echo is written only once both integers are read, so a refusal leaves the output file
    // empty.
    EXPECT_TRUE(files.Echo().empty());
    Expect_Nothing_Drawn(1, 1);
    // Prompt_Random_Seeds does not clear the state on entry. Without this reset the flag from one
    // text would satisfy the check for the next.
    Reset_Error_Random();
  }
}
