// Parameter limits: the first quantity of a parameter clipped at a limit,
// later quantities moved by the clipped shift, and the warning listing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/results/cycle_results.h"
#include "engine/tests/support/calculation_fixture.h"
#include "engine/tests/support/engine_test_support.h"

namespace {

using Data_Model::Arrays;

// Drives Apply_Parameter_Shift on single parameters of a fresh one-pattern run, then checks the
// text that Report_Parameters_Out_Of_Limits makes from the clipped ones. The two calls share state
// in Arrays(): the limits go in first, a shift leaves its clipped size in SHF and an entry in
// JPOUT, and the caller's counter n carries the number of entries on to the report.
class Limits_Test : public Engine_Test::Quiet_Test<> {
 protected:
  void SetUp() override {
    Quiet_Test::SetUp();
    Engine_Test::Fresh_Run({.NPAT = 1, .MaxPARAM = 1200});
  }
  // Limits lo..hi on parameter k, cleared for a new cycle.
  static void Limit(int k, float lo, float hi) {
    Arrays().NUMPAR(k) = 1;
    Arrays().VLIM1(k) = lo;
    Arrays().VLIM2(k) = hi;
    // With IANA back at zero the next shift counts as the first quantity of k, so the case table
    // can use parameter 3 again and again.
    Arrays().IANA(k) = 0;
  }
};

TEST_F(Limits_Test, ShiftsMeetTheLimitsOnTheFirstQuantityOnly) {
  struct Case {
    const char* what;
    float lo, hi, value, shift, want, want_shf;
    // The sign tells which limit was met: 0.95 + 0.10 passes 1 and gives 3, 0.2 - 0.5 passes 0 and
    // gives -3.
    int clipped;  // JPOUT(1), 0 when nothing is clipped
  } cases[] = {
      {"above the upper limit", 0.0f, 1.0f, 0.95f, 0.10f, 1.0f, 0.05f, 3},
      {"below the lower limit", 0.0f, 1.0f, 0.2f, -0.5f, 0.0f, -0.2f, -3},
      {"exactly at the lower limit is inside", 0.0f, 1.0f, 0.5f, -0.5f, 0.0f, -0.5f, 0},
      {"exactly at the upper limit is inside", 0.0f, 1.0f, 0.5f, 0.5f, 1.0f, 0.5f, 0},
      {"inside", -1.0f, 1.0f, 0.1f, 0.2f, 0.3f, 0.2f, 0},
  };
  for (const Case& c : cases) {
    Limit(3, c.lo, c.hi);
    float v = c.value;
    int n = 0;
    Results::Apply_Parameter_Shift(v, c.shift, 1.0f, 3, n);
    EXPECT_FLOAT_EQ(v, c.want) << c.what;
    // 1 - 0.95 in float is not exactly 0.05f, so the shift is compared with a tolerance.
    EXPECT_FLOAT_EQ(Arrays().SHF(3), c.want_shf) << c.what;
    EXPECT_EQ(n, c.clipped != 0 ? 1 : 0) << c.what;
    if (c.clipped != 0) {
      EXPECT_EQ(Arrays().JPOUT(1), c.clipped) << c.what;
    }
  }
}

TEST_F(Limits_Test, ALaterQuantityMovesByTheClippedShiftAndIsNotCountedAgain) {
  Limit(7, 0.0f, 1.0f);
  float first = 0.95f, second = 2.0f;
  int n = 0;
  Results::Apply_Parameter_Shift(first, 0.10f, 1.0f, 7, n);
  // The caller forms the shift with the later quantity's own multiplier;
  // the clipped shift of the first quantity replaces it.
  Results::Apply_Parameter_Shift(second, 0.05f, 0.5f, 7, n);
  EXPECT_FLOAT_EQ(first, 1.0f);
  // 2.0 + 0.05 * 0.5, the clipped shift times this quantity's multiplier; the shift passed in
  // would give 2.05.
  EXPECT_FLOAT_EQ(second, 2.025f);
  EXPECT_EQ(n, 1);
}

TEST_F(Limits_Test, AParameterWithoutLimitsTakesItsWholeShift) {
  Arrays().NUMPAR(2) = 0;
  float v = 5.0f;
  int n = 0;
  Results::Apply_Parameter_Shift(v, 100.0f, 1.0f, 2, n);
  EXPECT_FLOAT_EQ(v, 105.0f);
  EXPECT_EQ(n, 0);
}

TEST_F(Limits_Test, TheWarningListsEveryClippedParameterWithItsLimit) {
  Limit(4, 0.0f, 1.0f);
  // A four-digit number overflows the three-character field of the listing, which then shows
  // asterisks.
  Limit(1000, -2.0f, 2.0f);
  float a = 0.95f, b = 0.0f;
  int n = 0;
  Results::Apply_Parameter_Shift(a, 0.1f, 1.0f, 4, n);
  Results::Apply_Parameter_Shift(b, -3.0f, 1.0f, 1000, n);
  ASSERT_EQ(n, 2);
  // Both captures must be open before the report writes to units 7 and 8.
  Engine_Test::Unit_Capture listing(7), summary(8);
  Results::Report_Parameters_Out_Of_Limits(true, n);
  const std::vector<std::string> want = {
      "",
      " => WARNING!! the following parameters have gone out of limits!",
      "",
      "  -> Parameter no.:   4 Fixed to:     1.0000",
      "  -> Parameter no.: *** Fixed to:    -2.0000",
      " "};
  EXPECT_EQ(listing.Lines(), want);
  EXPECT_EQ(summary.Lines(), want);
}

TEST_F(Limits_Test, TheWarningGoesToTheListingAloneWithoutTheSummary) {
  Limit(4, 0.0f, 1.0f);
  float a = 2.0f;
  int n = 0;
  Results::Apply_Parameter_Shift(a, 0.1f, 1.0f, 4, n);
  Engine_Test::Unit_Capture listing(7), summary(8);
  Results::Report_Parameters_Out_Of_Limits(false, n);
  // One clipped parameter gives one line between the three heading lines and the closing one.
  EXPECT_EQ(listing.Lines().size(), 5u);
  EXPECT_TRUE(summary.Lines().empty());
}

}  // namespace
