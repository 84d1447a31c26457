// The displacement eigen-analysis of an atom against numpy's LAPACK
// eigen-decomposition of the same tensors (tests/data/eigen_reference.txt,
// from tools/results/make_eigen_reference.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/data_model/engine_records.h"
#include "engine/data_model/phase_record.h"
#include "engine/results/cycle_results.h"
#include "engine/tests/support/calculation_fixture.h"
#include "engine/tests/support/engine_test_support.h"
#include "symmetry/orbx_cell.h"

namespace {

// Reads tensors with their reference axes from a text file, runs the engine's analysis on each one
// and checks the listing it prints. Results are taken from the printed lines by fixed line index
// and column, so a change in the listing's layout breaks these tests as surely as a change in the
// numbers. Two further tests feed in diagonal tensors on a 10 A cubic cell, whose answers can be
// worked out by hand.
struct Axis {
  double lambda;
  std::array<double, 3> angles;
};
struct Case {
  std::array<float, 6> cell{};
  std::array<float, 6> beta{};
  std::vector<Axis> axes;
  double u_equiv = 0, b_equiv = 0;
};

// Lines are dispatched on their first word, and lines with another tag are skipped. Axis and equiv
// lines attach to the latest case, so a case line must come before them.
std::vector<Case> Read_Reference() {
  std::ifstream in(std::string(ORBX_TEST_DATA_DIR) + "/tests/data/eigen_reference.txt");
  EXPECT_TRUE(in.good());
  std::vector<Case> cases;
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string tag;
    w >> tag;
    if (tag == "case") {
      cases.emplace_back();
      for (float& v : cases.back().cell) w >> v;
      for (float& v : cases.back().beta) w >> v;
    } else if (tag == "axis") {
      Axis a{};
      w >> a.lambda >> a.angles[0] >> a.angles[1] >> a.angles[2];
      cases.back().axes.push_back(a);
    } else if (tag == "equiv") {
      w >> cases.back().u_equiv >> cases.back().b_equiv;
    }
  }
  return cases;
}

class Eigen_Test : public Engine_Test::Quiet_Test<> {
 protected:
  void SetUp() override {
    Quiet_Test::SetUp();
    Engine_Test::Fresh_Run({.NPAT = 1});
  }
  // The cell metrics go into phase 1 before the analysis runs, and the capture of unit 7 must
  // already exist when the listing is written.
  static std::vector<std::string> Analyse(const std::array<float, 6>& cell,
                                          const std::array<float, 6>& beta) {
    ORBX_Cell::Build_Cell_Metrics({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]},
                                  Data_Model::Phase(1).Phase_Cell);
    Engine_Test::Unit_Capture listing(7);
    Results::Displacement_Eigen_Analysis(Data_Model::Records(), 1, beta);
    return listing.Lines();
  }
};

// Blanking every '-' also drops minus signs, so this suits only rows without negative values, such
// as the R.M.S. and angle rows (angles run from 0 to 180). Reading stops at the first token that
// is not a number.
std::vector<double> Numbers(const std::string& line) {
  std::string s = line;
  std::replace(s.begin(), s.end(), '-', ' ');  // the "----" separators
  std::istringstream w(s);
  std::vector<double> v;
  for (double x; w >> x;) v.push_back(x);
  return v;
}

TEST_F(Eigen_Test, AxesAmplitudesAndAnglesAgreeWithTheReference) {
  const std::vector<Case> cases = Read_Reference();
  ASSERT_EQ(cases.size(), 5u);
  for (const Case& c : cases) {
    const auto lines = Analyse(c.cell, c.beta);
    // Guards the fixed indices below. A tensor with a negative eigenvalue would stop here, as its
    // listing has 11 lines.
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[1], "    U-Eigen Value (A**2) ----      Eigen vector(Orth. syst.)");
    EXPECT_EQ(lines[9], "     R.M.S. in ANGSTROMS ------       Angles with A, B, C");
    // Eigenvalues come in the order of the diagonalisation: match each to
    // the reference axis of the nearest eigenvalue.
    for (int i = 0; i < 3; ++i) {
      const double lambda = std::stod(lines[2 + i].substr(5, 10));
      const auto row = Numbers(lines[10 + i]);
      ASSERT_EQ(row.size(), 4u) << lines[10 + i];
      const Axis* best = &c.axes[0];
      for (const Axis& a : c.axes)
        if (std::abs(a.lambda - lambda) < std::abs(best->lambda - lambda)) best = &a;
      // Five decimals are printed, so rounding alone can cost 5e-6.
      EXPECT_NEAR(lambda, best->lambda, 6e-6);
      EXPECT_NEAR(row[0], std::sqrt(best->lambda), 6e-6);
      // A degenerate eigenvalue has no unique axis; a simple one has, up
      // to its sign (angles t or 180 - t).
      const bool simple = std::all_of(c.axes.begin(), c.axes.end(), [&](const Axis& a) {
        return &a == best || std::abs(a.lambda - best->lambda) > 1e-6;
      });
      if (!simple) continue;
      // The first angle settles the sign for all three: a printed 150 against a reference of 30
      // differs by 120, so the row is compared with 180 - t.
      const bool flipped = std::abs(row[1] - best->angles[0]) > 1.0;
      for (int j = 0; j < 3; ++j)
        EXPECT_NEAR(row[1 + j], flipped ? 180.0 - best->angles[j] : best->angles[j], 0.01)
            << lines[10 + i];
    }
    // Column 47 lies just past the label's colon.
    EXPECT_NEAR(std::stod(lines[6].substr(47)), c.u_equiv, 1e-4);
    EXPECT_NEAR(std::stod(lines[7].substr(47)), c.b_equiv, 1e-4);
  }
}

TEST_F(Eigen_Test, AnIsotropicCubicTensorListsItsAxesAlongTheEdges) {
  // Each eigenvalue is 10 x 1e-4 x 10^2 / (2 pi^2) = 0.005066; its root is 0.07118, and Bequiv = 8
  // pi^2 x 0.005066 = 0.4.
  const auto lines = Analyse({10, 10, 10, 90, 90, 90}, {10, 10, 10, 0, 0, 0});
  const std::vector<std::string> want = {
      "",
      "    U-Eigen Value (A**2) ----      Eigen vector(Orth. syst.)",
      "        0.00507          ----    1.00000    0.00000    0.00000",
      "        0.00507          ----    0.00000    1.00000    0.00000",
      "        0.00507          ----    0.00000    0.00000    1.00000",
      "",
      "    Isotropic temperature factor Uequiv(A**2):   0.0051",
      "    Isotropic temperature factor Bequiv(A**2):   0.4000",
      "",
      "     R.M.S. in ANGSTROMS ------       Angles with A, B, C",
      "        0.07118          ----      0.000     90.000     90.000",
      "        0.07118          ----     90.000      0.000     90.000",
      "        0.07118          ----     90.000     90.000      0.000",
      " "};
  EXPECT_EQ(lines, want);
}

TEST_F(Eigen_Test, ANegativeEigenvalueIsReportedAndEndsTheAnalysisAfterTheEquivalents) {
  const auto lines = Analyse({10, 10, 10, 90, 90, 90}, {10, 10, -10, 0, 0, 0});
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[5], "");
  EXPECT_EQ(lines[6], "   -> Matrix U non-positive definite! ");
  // Uequiv from the signed eigenvalues: (1 + 1 - 1) x 0.005066 / 3.
  EXPECT_EQ(lines[8], "    Isotropic temperature factor Uequiv(A**2):   0.0017");
  // 8 pi^2 times the unrounded Uequiv, 0.4 / 3.
  EXPECT_EQ(lines[9], "    Isotropic temperature factor Bequiv(A**2):   0.1333");
  EXPECT_EQ(lines.back(), "");
}

}  // namespace
