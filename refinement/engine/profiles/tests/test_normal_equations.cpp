// The solution of the normal equations and what the restraints add to them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/data_model/calculation_records.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/phase_record.h"
#include "engine/least_squares/least_squares.h"
#include "engine/profiles/profiles.h"
#include "engine/run_services/message_sink.h"
#include "engine/tests/support/calculation_fixture.h"
#include "engine/tests/support/fault_text.h"

namespace {

using namespace Data_Model;
namespace ls = Least_Squares;
namespace sink = Run_Services::Message_Sink;

// A column-major matrix with leading dimension ld.
struct System {
  // On entry to the solver b is the right-hand side; on return it holds the solution, and a holds
  // the inverse in place of the matrix.
  int n, ld;
  std::vector<float> a, b;
  // Indices count from 0, unlike the engine's arrays. With n = 2 and ld = 5, A(1, 1) is a[6].
  float& A(int i, int j) { return a[static_cast<std::size_t>(i + j * ld)]; }
};

// The leading dimension is n + 3, so three unused rows of zeros follow each column. A solver that
// took n for the stride would read the wrong elements. The fixed seed gives the same system on
// each run.
System Random_Normal_Matrix(int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  System s{n, n + 3, std::vector<float>(static_cast<std::size_t>((n + 3) * n)),
           std::vector<float>(static_cast<std::size_t>(n))};
  // J^T J of a random Jacobian with twice as many rows: symmetric, positive.
  std::vector<float> J(static_cast<std::size_t>(2 * n * n));
  for (float& x : J) x = u(rng);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      // Summed in double to keep rounding small before the result is stored as float. Elements (i,
      // j) and (j, i) add the same products in the same order, so the stored matrix is exactly
      // symmetric.
      double sum = 0;
      for (int r = 0; r < 2 * n; ++r)
        sum += J[static_cast<std::size_t>(r * n + i)] * J[static_cast<std::size_t>(r * n + j)];
      s.A(i, j) = static_cast<float>(sum);
    }
  for (float& x : s.b) x = u(rng);
  return s;
}

TEST(Normal_Equations, TheSolutionAndTheInverseSolveTheSystem) {
  for (int n : {2, 7, 40}) {
    System s = Random_Normal_Matrix(n, 17u + static_cast<unsigned>(n));
    // The solver overwrites both the matrix and the right-hand side, so the products below need
    // the system as it was.
    const System original = s;
    float condition = 0;
    ls::Solve_Normal_Equations(s.a, s.ld, s.b, n, condition);
    System o = original;
    for (int i = 0; i < n; ++i) {
      // Row i of the original matrix times the solution must give back b(i).
      double ax = 0;
      for (int j = 0; j < n; ++j) ax += o.A(i, j) * s.b[static_cast<std::size_t>(j)];
      EXPECT_NEAR(ax, o.b[static_cast<std::size_t>(i)], 2e-4) << n << " row " << i;
      // The original matrix times the returned one must be the unit matrix. The sum over k reads
      // whole columns of the result, so both triangles of the inverse have to be filled.
      for (int j = 0; j < n; ++j) {
        double ai = 0;
        for (int k = 0; k < n; ++k) ai += o.A(i, k) * s.A(k, j);
        EXPECT_NEAR(ai, i == j ? 1.0 : 0.0, 2e-4) << n << " " << i << " " << j;
      }
    }
    EXPECT_GT(condition, 1.0f);
  }
}

TEST(Normal_Equations, DiagonalOneByOneAndScaledRows) {
  // The diagonal is 4, 0.5, 2, so its inverse is 0.25, 2, 0.5, and with a right-hand side of ones
  // the solution has the same three values.
  System d{3, 3, {4, 0, 0, 0, 0.5f, 0, 0, 0, 2}, {1, 1, 1}};
  float condition = 0;
  ls::Solve_Normal_Equations(d.a, 3, d.b, 3, condition);
  EXPECT_FLOAT_EQ(d.A(0, 0), 0.25f);
  EXPECT_FLOAT_EQ(d.A(1, 1), 2.0f);
  EXPECT_FLOAT_EQ(d.b[2], 0.5f);
  EXPECT_FLOAT_EQ(condition, 4.0f * 2.0f);  // max |a_ii| x max 1/|a_ii|
  // For a single equation 4 x = 2 the inverse is 1/4 and the solution 2/4. The condition is 4 x
  // 1/4 = 1.
  System one{1, 1, {4}, {2}};
  ls::Solve_Normal_Equations(one.a, 1, one.b, 1, condition);
  EXPECT_EQ(one.a[0], 0.25f);
  EXPECT_EQ(one.b[0], 0.5f);
  EXPECT_EQ(condition, 1.0f);
  // With no parameters the call must still return, and it sets the condition to 0 rather than
  // leaving the 1 of the previous call.
  ls::Solve_Normal_Equations(one.a, 1, one.b, 0, condition);
  EXPECT_EQ(condition, 0.0f);
  // The first equation times 1e6: the same solution.
  System s = Random_Normal_Matrix(5, 3u), t = s;
  // Only the row is scaled, not the matching column, so t is no longer symmetric: A(0, j) is 1e6
  // times A(j, 0). The solver may therefore not read one triangle and assume the other.
  for (int j = 0; j < 5; ++j) t.A(0, j) *= 1e6f;
  t.b[0] *= 1e6f;
  ls::Solve_Normal_Equations(s.a, s.ld, s.b, 5, condition);
  ls::Solve_Normal_Equations(t.a, t.ld, t.b, 5, condition);
  // The relative part of the tolerance follows the size of each component; the absolute 1e-5
  // covers components close to 0.
  for (int i = 0; i < 5; ++i)
    EXPECT_NEAR(t.b[static_cast<std::size_t>(i)], s.b[static_cast<std::size_t>(i)],
                1e-4 * std::abs(s.b[static_cast<std::size_t>(i)]) + 1e-5);
}

// One observation's terms against a double-precision sum, for derivatives
// that are all non-zero, in runs of consecutive numbers, scattered, alone
// and none.
TEST(Normal_Equations, AnObservationAddsItsTermsToTheUpperTriangle) {
  // The parameter arrays get n + 2 places, so the derivative vector is shorter than the matrix
  // dimension.
  constexpr int n = 23;
  // Arrays of an earlier test are released first, and the limits are set before the allocation
  // that takes its sizes from them.
  Deallocate_Arrays();
  Limits() = {.NPAT = 1, .MaxPOINT = 10, .MaxREFLT = 10, .MaxPARAM = n + 2, .MaxOVERL = 5};
  Allocate_Arrays();
  struct Case {
    const char* name;
    std::vector<int> nonzero;  // numbers 1..n with a derivative
  };
  std::vector<int> all(n);
  for (int q = 1; q <= n; ++q) all[static_cast<std::size_t>(q - 1)] = q;
  const Case cases[] = {{"dense", all},
                        {"runs", {1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14, 15, 16, 23}},
                        {"scattered", {2, 5, 7, 11, 19, 22}},
                        {"alone", {17}},
                        {"none", {}}};
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> u(-2.0f, 2.0f);
  for (const Case& c : cases) {
    // The terms are added to what is already there, so each case has to start from zero.
    Arrays().RJAC.Fill(0.0f);
    Arrays().VX.Fill(0.0f);
    std::vector<float> d(n, 0.0f);
    // Parameter numbers start at 1 and the derivative vector at 0: parameter 17 of the case
    // "alone" sits in d[16].
    for (int q : c.nonzero) d[static_cast<std::size_t>(q - 1)] = u(rng);
    const float r = 0.7f, w = 1.9f;
    // Declared outside the passes, so the second call receives the scratch vectors as the first
    // one left them and must not be affected by their contents.
    std::vector<int> scratch_numbers;
    std::vector<float> scratch_values;
    // Twice: the terms add up.
    for (int pass = 0; pass < 2; ++pass)
      Profiles::Add_Normal_Equation_Terms(Data_Model::Run_Pattern_Calculation(1), d, r, w,
                                          scratch_numbers, scratch_values);
    for (int l = 1; l <= n; ++l) {
      const double dl = d[static_cast<std::size_t>(l - 1)];
      // Each pass adds w r d(l); two passes give 2 x 0.7 x 1.9 = 2.66 times d(l).
      EXPECT_NEAR(Arrays().VX(l), 2.0 * r * w * dl, 1e-5) << c.name << " " << l;
      for (int i = 1; i <= n; ++i) {
        // The lower triangle must stay at zero, as must each row and column of a parameter without
        // a derivative. In the case "none" the whole matrix is expected to be zero.
        const double want = i <= l ? 2.0 * w * d[static_cast<std::size_t>(i - 1)] * dl : 0.0;
        EXPECT_NEAR(Arrays().RJAC(i, l), want, 1e-5) << c.name << " " << i << " " << l;
      }
    }
  }
}

TEST(Normal_Equations_Fault_Test, ProportionalRowsStopTheRun) {
  // The second row is twice the first: 1 x 4 - 2 x 2 = 0, with no rounding to hide the
  // singularity.
  System s{2, 2, {1, 2, 2, 4}, {1, 1}};
  float condition = 0;
  EXPECT_THAT(
      Engine_Test::Fault_Text([&] {
        // The expected text is two messages in this order; the (.|\n)* of the pattern lets them
        // stand on different lines.
        sink::Set_Echo(true);
        ls::Solve_Normal_Equations(s.a, 2, s.b, 2, condition);
      }),
      ::testing::ContainsRegex("Singular matrix!!, fix some parameters!(.|\n)*Singular Matrix!!"));
}

// The cell is triclinic, with no angle of 90 degrees, so the cross terms of the metric enter each
// distance and angle.
class Restraint_Test : public Engine_Test::Quiet_Test<> {
 protected:
  void SetUp() override {
    Quiet_Test::SetUp();
    Engine_Test::Build_Calculation(
        {{"P 1",
          {5.0f, 6.0f, 7.0f, 80.0f, 95.0f, 105.0f},
          {{"Fe1", "Fe", 0.1f, 0.2f, 0.3f},
           {"O1", "O", 0.3f, 0.1f, 0.2f},
           {"O2", "O", 0.2f, 0.4f, 0.1f}}}},
        {Engine_Test::Pattern_Setup{}},
        {.NPAT = 1, .MaxPOINT = 10, .MaxREFLT = 5, .MaxPARAM = 20, .MaxOVERL = 5});
    // The restraints add to the vector and the matrix, and the tests read the sums directly.
    Arrays().VX.Fill(0.0f);
    Arrays().RJAC.Fill(0.0f);
  }
};

TEST_F(Restraint_Test, LinearRestraints) {
  Global_Control& g = Global();
  g.NREF_Count = 3;
  g.NLIN = 2;
  Arrays().VALX(1) = 1.0f, Arrays().VALX(2) = 2.0f, Arrays().VALX(3) = 3.0f;
  Linear_Restraint& r1 = g.Linear_Restraints[1];
  // One parameter named twice: (c1 + c2)^2 w on its diagonal.
  r1.N_Terms = 3;
  r1.Coefficient = {1.0f, 2.0f, 0.5f};
  r1.Parameter = {1, 1, 3};
  r1.Value = 5.0f;
  r1.Sigma = 0.5f;
  // Its only term has number 0, so it adds nothing to the matrix or vector, yet its misfit counts
  // in chi2: weight 2 / 1^2 times (1 - 0)^2 = 2.
  Linear_Restraint& r2 = g.Linear_Restraints[2];  // all fixed
  r2.N_Terms = 1;
  r2.Coefficient = {1.0f};
  r2.Parameter = {0};
  r2.Value = 1.0f;
  r2.Sigma = 1.0f;
  Arrays().VALX(0) = 0.0f;
  ls::Apply_Linear_Restraints(2.0f);
  // The weight is chi2 / sigma^2 = 2 / 0.25 = 8 and the misfit 5 - 4.5 = 0.5. The diagonal is then
  // 9 x 8 = 72, the vector entry 3 x 8 x 0.5 = 12, and the chi2 of both restraints 8 x 0.25 + 2 =
  // 4.
  const float w = 2.0f / 0.25f, d = 5.0f - (1 + 2 + 1.5f);
  EXPECT_FLOAT_EQ(r1.Calculated, 4.5f);
  EXPECT_FLOAT_EQ(Arrays().RJAC(1, 1), 9.0f * w);
  EXPECT_FLOAT_EQ(Arrays().RJAC(1, 3), 3.0f * 0.5f * w);
  EXPECT_EQ(Arrays().RJAC(3, 1), 0.0f);  // upper triangle only
  EXPECT_FLOAT_EQ(Arrays().VX(1), 3.0f * w * d);
  EXPECT_FLOAT_EQ(g.Chi2_Linear_Restraints, w * d * d + 2.0f * 1.0f);
  // Doubling chi2 doubles the weights.
  Arrays().RJAC.Fill(0.0f);
  ls::Apply_Linear_Restraints(4.0f);
  EXPECT_FLOAT_EQ(Arrays().RJAC(1, 1), 18.0f * w);
}

// A term numbered beyond the parameter arrays (20 here) or below them
// adds nothing and touches neither the vector nor the matrix.
TEST_F(Restraint_Test, ALinearRestraintTermOutsideTheParametersAddsNothing) {
  Global_Control& g = Global();
  g.NREF_Count = 2;
  g.NLIN = 1;
  Arrays().VALX(1) = 1.0f, Arrays().VALX(2) = 2.0f;
  Linear_Restraint& r = g.Linear_Restraints[1];
  r.N_Terms = 3;
  r.Coefficient = {1.0f, 5.0f, 7.0f};
  // Only the first term counts: the calculated value is 1 x 2 = 2 and the misfit 3 - 2 = 1. The
  // coefficients 5 and 7 are there to show up in the sums if the other two were used.
  r.Parameter = {2, 21, -3};
  r.Value = 3.0f;
  r.Sigma = 1.0f;
  ls::Apply_Linear_Restraints(1.0f);
  EXPECT_FLOAT_EQ(r.Calculated, 2.0f);
  EXPECT_FLOAT_EQ(Arrays().VX(2), 1.0f);
  EXPECT_FLOAT_EQ(Arrays().RJAC(2, 2), 1.0f);
  EXPECT_FLOAT_EQ(g.Chi2_Linear_Restraints, 1.0f);
}

TEST_F(Restraint_Test, ALinearRestraintWithoutAPositiveSigmaCarriesNoWeight) {
  Global_Control& g = Global();
  g.NREF_Count = 2;
  g.NLIN = 2;
  Arrays().VALX(1) = 1.0f, Arrays().VALX(2) = 2.0f;
  for (int i : {1, 2}) {
    Linear_Restraint& r = g.Linear_Restraints[i];
    r.N_Terms = 2;
    r.Coefficient = {1.0f, 1.0f};
    r.Parameter = {1, 2};
    r.Value = 4.0f;
    // Zero would divide by zero in the weight, and -1 would pass as a weight of 1 once squared, so
    // the sign has to be tested before squaring. The calculated value 1 + 2 = 3 is still filled
    // in.
    r.Sigma = i == 1 ? 0.0f : -1.0f;
  }
  ls::Apply_Linear_Restraints(1.0f);
  for (int i : {1, 2}) EXPECT_FLOAT_EQ(g.Linear_Restraints[i].Calculated, 3.0f);
  for (int k : {1, 2}) {
    EXPECT_EQ(Arrays().VX(k), 0.0f);
    for (int m : {1, 2}) EXPECT_EQ(Arrays().RJAC(k, m), 0.0f);
  }
  EXPECT_EQ(g.Chi2_Linear_Restraints, 0.0f);
}

TEST_F(Restraint_Test, DistanceAndAngleGradientsAgreeWithCentralDifferences) {
  Phase_Record& ph = Phase(1);
  Distance_Restraint_Record& d = ph.Distance_Restraint[1];
  d.Operator = -3;  // -R(3) x + t
  d.Translation = {1.0f, 0.0f, 1.0f};
  Angle_Restraint_Record& an = ph.Angle_Restraint[1];
  an.Operators = {2, -7};
  an.Translations = {Real3{0.0f, 1.0f, 0.0f}, Real3{1.0f, 1.0f, 0.0f}};
  const ls::Vec3 x1{0.1f, 0.2f, 0.3f}, x2{0.3f, 0.1f, 0.2f}, x3{0.2f, 0.4f, 0.1f};
  float dist, theta;
  ls::Vec3 g1, g2, h1, h2, h3;
  // The symmetry operation comes from the restraint's record, not from an argument. The returned
  // vectors are the distance times its derivatives, which is why they are divided by dist below.
  ls::Restraint_Distance(x1, x2, dist, g1, g2, 1, 1);
  ls::Restraint_Angle(x1, x2, x3, theta, h1, h2, h3, 1, 1);
  const float step = 1e-3f;
  for (int k = 0; k < 3; ++k) {
    // Takes the vector by value, so x1, x2 and x3 keep their starting coordinates for the next
    // component.
    const auto moved = [&](ls::Vec3 v, float s) {
      v[static_cast<std::size_t>(k)] += s;
      return v;
    };
    float up, down;
    // These receive the gradients at the displaced points, which are not used; g1 to h3 must keep
    // those of the starting point.
    ls::Vec3 t1, t2, t3;
    ls::Restraint_Distance(moved(x1, step), x2, up, t1, t2, 1, 1);
    ls::Restraint_Distance(moved(x1, -step), x2, down, t1, t2, 1, 1);
    EXPECT_NEAR(g1[static_cast<std::size_t>(k)] / dist, (up - down) / (2 * step), 2e-3) << k;
    ls::Restraint_Distance(x1, moved(x2, step), up, t1, t2, 1, 1);
    ls::Restraint_Distance(x1, moved(x2, -step), down, t1, t2, 1, 1);
    EXPECT_NEAR(g2[static_cast<std::size_t>(k)] / dist, (up - down) / (2 * step), 2e-3) << k;
    // Degrees per radian. The angle is returned in degrees but its gradients are in radians per
    // unit of coordinate, so the differences are divided by this.
    const float rad = 57.29578f;
    ls::Restraint_Angle(moved(x1, step), x2, x3, up, t1, t2, t3, 1, 1);
    ls::Restraint_Angle(moved(x1, -step), x2, x3, down, t1, t2, t3, 1, 1);
    EXPECT_NEAR(h1[static_cast<std::size_t>(k)], (up - down) / (2 * step) / rad, 5e-3) << k;
    ls::Restraint_Angle(x1, moved(x2, step), x3, up, t1, t2, t3, 1, 1);
    ls::Restraint_Angle(x1, moved(x2, -step), x3, down, t1, t2, t3, 1, 1);
    EXPECT_NEAR(h2[static_cast<std::size_t>(k)], (up - down) / (2 * step) / rad, 5e-3) << k;
    ls::Restraint_Angle(x1, x2, moved(x3, step), up, t1, t2, t3, 1, 1);
    ls::Restraint_Angle(x1, x2, moved(x3, -step), down, t1, t2, t3, 1, 1);
    EXPECT_NEAR(h3[static_cast<std::size_t>(k)], (up - down) / (2 * step) / rad, 5e-3) << k;
  }
  // Inversion through 1/2 1/2 1/2: code -1 with translation (1, 1, 1).
  d.Operator = -1;
  d.Translation = {1.0f, 1.0f, 1.0f};
  ls::Restraint_Distance(x1, x1, dist, g1, g2, 1, 1);
  // The atom and its own image differ by x - (1 - x) = 2x - 1 along each axis, here -4, -3.6 and
  // -2.8 along the three cell edges. The law of cosines with the cell angles then gives about
  // 5.56.
  const float a = 5.0f * (2 * 0.1f - 1), b = 6.0f * (2 * 0.2f - 1), c = 7.0f * (2 * 0.3f - 1);
  const float cg = std::cos(105.0f / 57.29578f), cb = std::cos(95.0f / 57.29578f),
              ca = std::cos(80.0f / 57.29578f);
  EXPECT_NEAR(dist, std::sqrt(a * a + b * b + c * c + 2 * (cg * a * b + cb * a * c + ca * b * c)),
              1e-4f);
}

TEST_F(Restraint_Test, SoftRestraintsWeightsStatisticsAndMultipliers) {
  Phase_Record& ph = Phase(1);
  ph.Dis = 2;
  ph.Ang = 1;
  Distance_Restraint_Record& d = ph.Distance_Restraint[1];
  d.Atom_Numbers = {1, 2};
  d.Operator = 1;
  d.Target = 2.0f;
  d.Sigma = 0.01f;
  // It must be passed over with a warning that names its number, 2, and be left out of the count
  // of applied restraints.
  ph.Distance_Restraint[2].Atom_Numbers = {1, 0};  // a label that was not found
  Angle_Restraint_Record& an = ph.Angle_Restraint[1];
  an.Atom_Numbers = {2, 1, 3};
  an.Operators = {1, 1};
  an.Target = 100.0f;
  an.Sigma = 1.0f;
  // Atom 2's coordinates with multipliers 0.5; atom 1 fixed.
  for (int k = 1; k <= 3; ++k) Engine_Test::Refine_Atom(2, k, 0.5f);
  ls::Soft_Restraints(2.0f);
  float dist;
  ls::Vec3 g1, g2;
  ls::Restraint_Distance({0.1f, 0.2f, 0.3f}, {0.3f, 0.1f, 0.2f}, dist, g1, g2, 1, 1);
  EXPECT_FLOAT_EQ(d.Calculated, dist);
  const float w = 2.0f / (0.01f * 0.01f);
  EXPECT_FLOAT_EQ(w, 20000.0f);
  const float r = 2.0f - dist;
  // The angle's terms of atom 2 come on top: take the distance part apart
  // by the first component of the vector and the matrix.
  const Restraint_Statistics& sd = ph.Restraint_Stats[Restraint_Distance];
  EXPECT_EQ(sd.Applied, 1);
  // With one restraint applied, the mean of w r^2 is that restraint's own term and the root mean
  // square of r is its absolute value.
  EXPECT_NEAR(sd.Mean_wr2, w * r * r, 1e-3 * w * r * r);
  EXPECT_NEAR(sd.Rms_r, std::abs(r), 1e-6);
  EXPECT_EQ(ph.Restraint_Stats[Restraint_Angle].Applied, 1);
  EXPECT_NE(Arrays().RJAC(1, 1), 0.0f);
  EXPECT_EQ(sink::Lines(),
            std::vector<std::string>{" => Warning distance constraint: 2 not applied!"});
  // Without the angle, atom 2's vector entry is w r (0.5 g2_x / d).
  Arrays().VX.Fill(0.0f);
  ph.Ang = 0;
  ls::Soft_Restraints(2.0f);
  EXPECT_NEAR(Arrays().VX(1), w * r * 0.5f * g2[0] / dist, 1e-3f * std::abs(w * r * g2[0] / dist));
}

}  // namespace
