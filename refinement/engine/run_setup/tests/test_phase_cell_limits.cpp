// Limits of refined cell parameters as limits of the reciprocal metric
// coefficients; local axes from atom information; the orthonormal frame.
#include <gtest/gtest.h>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/run_setup/phase_setup.h"
#include "phase_setup_fixture.h"
#include "symmetry/orbx_cell.h"

namespace {

using namespace Data_Model;

class Cell_Limits_Test : public Phase_Setup_Test::Phase_Setup_Fixture {
 protected:
  static void Cell(int phase, int pattern, std::array<float, 6> cell) {
    for (int m = 1; m <= 6; ++m) Phase_Pattern(phase, pattern).Cell_Constants[m] = cell[m - 1];
  }
  // Limit entry k on parameter n, which is cell slot `slot` of (phase,
  // pattern) (0: no cell slot).
  static void Limit(int k, int n, float low, float high) {
    Arrays().ILI(k) = n;
    Arrays().VLIM1(n) = low;
    Arrays().VLIM2(n) = high;
    Global().NRELL = std::max(Global().NRELL, k);
  }
};

TEST_F(Cell_Limits_Test, LengthLimitsBecomeReciprocalCoefficients) {
  Cell(1, 1, {4.0f, 4.0f, 6.0f, 90.0f, 90.0f, 90.0f});
  Phase_Pattern(1, 1).Phase_Numbers[6] = 3;  // a
  Phase_Pattern(1, 1).Phase_Numbers[7] = 3;  // b = a
  Phase_Pattern(1, 1).Phase_Numbers[8] = 4;  // c
  Limit(1, 3, 3.9f, 4.1f);
  Limit(2, 4, 5.9f, 6.1f);
  Limit(3, 7, -1.0f, 1.0f);  // not a cell parameter
  bool found = false;
  Run_Setup::Convert_Cell_Limits(found);
  EXPECT_TRUE(found);
  EXPECT_NEAR(Arrays().VLIM1(3), 1.0f / (4.1f * 4.1f), 1e-6f);
  EXPECT_NEAR(Arrays().VLIM2(3), 1.0f / (3.9f * 3.9f), 1e-6f);
  EXPECT_NEAR(Arrays().VLIM1(4), 1.0f / (6.1f * 6.1f), 1e-6f);
  EXPECT_NEAR(Arrays().VLIM2(4), 1.0f / (5.9f * 5.9f), 1e-6f);
  EXPECT_FLOAT_EQ(Arrays().VLIM1(7), -1.0f);
  EXPECT_FLOAT_EQ(Arrays().VLIM2(7), 1.0f);
  // The bounds of the phase in the control file's slot order 6..11.
  const auto& b = Phase(1).Cell_Limits;
  const float expected[2][6] = {{3.9f, 3.9f, 5.9f, 90.0f, 90.0f, 90.0f},
                                {4.1f, 4.1f, 6.1f, 90.0f, 90.0f, 90.0f}};
  for (int m = 1; m <= 6; ++m) {
    EXPECT_FLOAT_EQ(b(1, m), expected[0][m - 1]) << m;
    EXPECT_FLOAT_EQ(b(2, m), expected[1][m - 1]) << m;
  }
}

// A limit on the fourth cell parameter (slot 9, alpha) only: its F
// coefficient 2 G*(2,3) of both cells, the lengths at their current values
// (NumPy's inverse of the metric tensor).
TEST_F(Cell_Limits_Test, FourthParameterOnly) {
  Cell(1, 1, {5.0f, 6.0f, 7.0f, 90.0f, 100.0f, 90.0f});
  Phase_Pattern(1, 1).Phase_Numbers[9] = 2;
  Limit(1, 2, 80.0f, 100.0f);
  bool found = false;
  Run_Setup::Convert_Cell_Limits(found);
  EXPECT_TRUE(found);
  EXPECT_NEAR(Arrays().VLIM1(2), 0.0087996443f, 2e-7f);
  EXPECT_NEAR(Arrays().VLIM2(2), -0.0087996443f, 2e-7f);
  EXPECT_FLOAT_EQ(Phase(1).Cell_Limits(1, 1), 5.0f);
  EXPECT_FLOAT_EQ(Phase(1).Cell_Limits(2, 4), 100.0f);
}

// A cell parameter shared by two patterns is converted from the limits of
// the control file both times.
TEST_F(Cell_Limits_Test, SharedParameterConvertedFromTheGivenLimits) {
  Global().NPATT = 2;
  Pattern(2).Pattern_Used = 1;
  Phase_Pattern(1, 2).Phase_Contributes = 1;
  for (int p = 1; p <= 2; ++p) {
    Cell(1, p, {4.0f, 5.0f, 6.0f, 90.0f, 90.0f, 90.0f});
    Phase_Pattern(1, p).Phase_Numbers[6] = 5;
  }
  Limit(1, 5, 3.9f, 4.1f);
  bool found = false;
  Run_Setup::Convert_Cell_Limits(found);
  EXPECT_NEAR(Arrays().VLIM1(5), 1.0f / (4.1f * 4.1f), 1e-6f);
  EXPECT_NEAR(Arrays().VLIM2(5), 1.0f / (3.9f * 3.9f), 1e-6f);
}

TEST_F(Cell_Limits_Test, NoCellParameterLimited) {
  Cell(1, 1, {4.0f, 5.0f, 6.0f, 90.0f, 90.0f, 90.0f});
  Limit(1, 9, 0.1f, 0.2f);
  bool found = true;
  Run_Setup::Convert_Cell_Limits(found);
  EXPECT_FALSE(found);
  EXPECT_FLOAT_EQ(Arrays().VLIM1(9), 0.1f);
  EXPECT_FLOAT_EQ(Phase(1).Cell_Limits(1, 1), 0.0f);
}

class Local_Axes_Test : public Phase_Setup_Test::Phase_Setup_Fixture {
 protected:
  void SetUp() override {
    Phase_Setup_Fixture::SetUp();
    ORBX_Cell::Build_Cell_Metrics({10.0f, 10.0f, 10.0f}, {90.0f, 90.0f, 90.0f},
                                  Phase(1).Phase_Cell);
    const char* labels[] = {"Cu1", "O1", "O2", "O3"};
    const float xyz[4][3] = {{0, 0, 0}, {0.1f, 0, 0}, {0, 0.1f, 0}, {0.1f, 0.1f, 0}};
    Phase(1).Nat = 4;
    for (int i = 1; i <= 4; ++i) {
      Atom(i).Atom_Label = labels[i - 1];
      for (int j = 1; j <= 3; ++j) Atom(i).Atom_Values[j] = xyz[i - 1][j - 1];
    }
  }
};

TEST_F(Local_Axes_Test, FrameFromTwoAtomPairs) {
  // Pair 1: Cu1 -> O1 along x; pair 2: Cu1 -> O2 along y.
  struct Case {
    const char* line;
    int a, b, c;
  };
  const Case cases[] = {{"1 2 Cu1 O1 Cu1 O2", 1, 2, 3},
                        {"1 3 Cu1 O1 Cu1 O2", 1, 3, 2},
                        {"2 3 Cu1 O1 Cu1 O2", 2, 3, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.line);
    Run_Setup::Matrix3 r{};
    Run_Setup::Local_Axes_From_Atoms(0, 1, k.line, r);
    // Column a along x, column c along z = x cross y, column b = z cross x.
    const std::array<float, 3> x = {1, 0, 0}, y = {0, 1, 0}, z = {0, 0, 1};
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(r[i][k.a - 1], x[i], 1e-6f);
      EXPECT_NEAR(r[i][k.b - 1], y[i], 1e-6f);
      EXPECT_NEAR(r[i][k.c - 1], z[i], 1e-6f);
    }
  }
  EXPECT_TRUE(Lines().empty());
}

TEST_F(Local_Axes_Test, UnusableLinesLeaveTheUnitMatrix) {
  const char* lines[] = {"2 2 Cu1 O1 Cu1 O2", "0 1 Cu1 O1 Cu1 O2", "x 1 Cu1 O1 Cu1 O2",
                         "1 2 Cu1 O1 Cu1 O9", "1 2 Cu1 O1 Cu1 O1", "1 2 Cu1 Cu1 Cu1 O2",
                         "1 2 Cu1 O1 Cu1"};
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    Run_Setup::Matrix3 r{};
    r[0][1] = 5.0f;
    Run_Setup::Local_Axes_From_Atoms(0, 1, line, r);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_FLOAT_EQ(r[i][j], i == j ? 1.0f : 0.0f);
    const auto out = Lines();
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[1],
              "  => WARNING! The given atom information cannot be used for calculating the "
              "rotation matrix");
    EXPECT_EQ(out[2], std::string("     The input line is:") + line +
                          " -> The rotation matrix is fixed to be the unit matrix");
  }
  // The line keeps its leading blanks; only the trailing ones go.
  Run_Setup::Matrix3 r{};
  Run_Setup::Local_Axes_From_Atoms(0, 1, "   2 2 Cu1 O1 Cu1 O2   ", r);
  EXPECT_EQ(Lines().at(2), "     The input line is:   2 2 Cu1 O1 Cu1 O2 -> The rotation matrix is "
                           "fixed to be the unit matrix");
}

// Pairs along one line in an oblique cell: the cross product is rounding
// noise only, and the line gives the warning rather than a frame.
TEST_F(Local_Axes_Test, ParallelPairsOfAnObliqueCell) {
  ORBX_Cell::Build_Cell_Metrics({5.0f, 6.0f, 7.0f}, {90.0f, 100.0f, 90.0f}, Phase(1).Phase_Cell,
                                "A");
  const float xyz[4][3] = {{0, 0, 0}, {0, 0, 0}, {0.4f, 0.1f, 0.2f}, {0.1f, 0.5f, 0.3f}};
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 3; ++j) Atom(i).Atom_Values[j] = xyz[i - 1][j - 1];
  const char* lines[] = {"1 2 O1 O2 O1 O2", "1 2 O1 O3 O1 O3", "1 2 O1 O2 O2 O1"};
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    Run_Setup::Matrix3 r{};
    Run_Setup::Local_Axes_From_Atoms(0, 1, line, r);
    EXPECT_EQ(r, (Run_Setup::Matrix3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));
    const std::vector<std::string> warning = {
        "",
        "  => WARNING! The given atom information cannot be used for calculating the rotation "
        "matrix",
        std::string("     The input line is:") + line +
            " -> The rotation matrix is fixed to be the unit matrix",
        ""};
    EXPECT_EQ(Lines(), warning);
  }
}

TEST_F(Local_Axes_Test, OrthonormalFrame) {
  Run_Setup::Vector3 u = {2, 0, 0}, v = {1, 1, 0}, w{};
  int flag = -1;
  Run_Setup::Orthonormal_Frame(u, v, w, flag);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(u, (Run_Setup::Vector3{1, 0, 0}));
  EXPECT_EQ(v, (Run_Setup::Vector3{0, 1, 0}));
  EXPECT_EQ(w, (Run_Setup::Vector3{0, 0, 1}));
  // v parallel to u: the flag, u normalised, w the zero-length product.
  u = {0, 3, 0};
  v = {0, -1, 0};
  Run_Setup::Orthonormal_Frame(u, v, w, flag);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(u, (Run_Setup::Vector3{0, 1, 0}));
  EXPECT_EQ(w, (Run_Setup::Vector3{0, 0, 0}));
  // u of no length: nothing changes.
  u = {0, 0, 0};
  v = {1, 2, 3};
  Run_Setup::Orthonormal_Frame(u, v, w, flag);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(v, (Run_Setup::Vector3{1, 2, 3}));
}

}  // namespace
