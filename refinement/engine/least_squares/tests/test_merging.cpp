// Merging of equivalent reflections: the grouping scan, the statistics of a
// group and of the whole set, Friedel pairs by radiation, the sigma floor,
// the merging by calculated intensities and the Fourier records.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/least_squares/merge_equivalents.h"
#include "reflections_patterns/orbx_hkl.h"
#include "symmetry/orbx_space_groups.h"

namespace {

using Least_Squares::Merge_Record;
using Least_Squares::Merge_Records;

// The record g is static, so the returned predicate does not capture it but reads it at call time.
// Every call of By_Group overwrites it for the predicates returned before, so each must be used up
// before the next call, as the tests here do.
Least_Squares::Equivalence By_Group(const char* symbol, bool friedel) {
  static ORBX_Space_Groups::SpaceGroup_Record g;
  ORBX_Space_Groups::Set_SpaceGroup(symbol, g);
  return [friedel](const Merge_Record& a, const Merge_Record& b) {
    return ORBX_Hkl::Hkl_Equivalent_Int({a.h, a.k, a.l}, {b.h, b.k, b.l}, g, friedel);
  };
}

// Fields not named here, such as ic, keep their default; a test that needs them sets them
// afterwards.
Merge_Record R(int h, int k, int l, float y, float sigma, float s) {
  return {.h = h, .k = k, .l = l, .y = y, .sigma = sigma, .s = s};
}

TEST(Merging, ASetSkipsAnotherOfTheSameSinThetaOverLambda) {
  // 300 and 030 one group (Ini 1, Fin 3), 221 its own; the span's three
  // sigmas over Fin - Ini = 2.
  const auto m = Merge_Records({R(3, 0, 0, 100, 2, 0.3f), R(2, 2, 1, 50, 1, 0.3f), R(0, 3, 0, 104, 4, 0.3f)},
                               By_Group("P m -3 m", true));
  ASSERT_EQ(m.groups.size(), 2u);
  const auto& g = m.groups[0];
  EXPECT_EQ(g.neqv, 2);
  EXPECT_EQ(g.ini, 1);
  EXPECT_EQ(g.fin, 3);
  // Weights are 1/sigma^2: (25 + 6.5) / 0.3125 = 100.8.
  const double w1 = 1.0 / 4, w3 = 1.0 / 16, mean = (w1 * 100 + w3 * 104) / (w1 + w3);
  EXPECT_NEAR(g.mean, mean, 1e-4);
  // V = (0.25 * 0.64 + 0.0625 * 10.24) / 0.3125 = 2.56, a spread of 1.6. The span term 7 / 2 = 3.5
  // is larger and becomes the group's sigma; it includes the sigma of 221, which lies inside the
  // span without belonging to the group.
  const double V = (w1 * (mean - 100) * (mean - 100) + w3 * (mean - 104) * (mean - 104)) / (w1 + w3);
  EXPECT_NEAR(g.sigma, std::max((2.0 + 1.0 + 4.0) / 2.0, std::sqrt(V)), 1e-5);
  EXPECT_EQ(m.groups[1].neqv, 1);
  EXPECT_EQ(m.groups[1].sigma, 1.0f);  // a group of one: its sigma
  EXPECT_EQ(m.equivalent, 2);
  // 100 * (0.8 + 3.2) / 204 = 1.96; the lone 221 adds nothing to either sum.
  EXPECT_NEAR(m.r_internal, 100.0 * (std::abs(mean - 100) + std::abs(mean - 104)) / 204.0, 1e-4);
  const double W = w1 + w3;
  // The factor 1 / W cancels in b1 / b2, leaving 100 * sqrt(0.8 / 3176), about 1.59.
  const double b1 = (1 / W) * ((mean - 100) * (mean - 100) / 4 + (mean - 104) * (mean - 104) / 16);
  const double b2 = (1 / W) * (100.0 * 100 / 4 + 104.0 * 104 / 16);
  EXPECT_NEAR(m.r_weighted, 100.0 * std::sqrt(b1 / b2), 1e-4);
  // The mean runs over groups, not reflections: (3.5 + 1) / 2 = 2.25.
  EXPECT_NEAR(m.average_sigma, (g.sigma + 1.0f) / 2.0f, 1e-5);
}

TEST(Merging, FriedelPairsByRadiationAndTheScanWindow) {
  const std::vector<Merge_Record> pair = {R(1, 2, 3, 10, 1, 0.2f), R(-1, -2, -3, 12, 1, 0.2f)};
  // The point group 222 has no inversion, so only the Friedel flag can join hkl and -h-k-l.
  EXPECT_EQ(Merge_Records(pair, By_Group("P 21 21 21", true)).groups.size(), 1u);   // neutrons
  EXPECT_EQ(Merge_Records(pair, By_Group("P 21 21 21", false)).groups.size(), 2u);  // X-rays
  // A sin(theta)/lambda 1e-5 from the leader's stays in the scan, beyond it
  // ends it.
  EXPECT_EQ(Merge_Records({R(1, 0, 0, 1, 1, 0.25f), R(-1, 0, 0, 1, 1, 0.25f + 0.9e-5f)},
                          By_Group("P 21 21 21", true)).groups.size(), 1u);
  // A twofold axis makes 100 and -100 equivalent anyway, so only the distance in s separates them
  // here.
  EXPECT_EQ(Merge_Records({R(1, 0, 0, 1, 1, 0.25f), R(-1, 0, 0, 1, 1, 0.25f + 2e-5f)},
                          By_Group("P 21 21 21", true)).groups.size(), 2u);
  // Nothing to merge.
  const auto none = Merge_Records({}, By_Group("P 1", true));
  EXPECT_TRUE(none.groups.empty());
  EXPECT_EQ(none.r_internal, 0.0f);
  EXPECT_EQ(none.average_sigma, 0.0f);
}

TEST(Merging, ASigmaOfZeroGetsTheFloorAndAWarning) {
  // An unfloored zero sigma would give an infinite weight and a mean that is not finite. With the
  // floor the weights are 2.5e7 and 1, which moves the mean from 200 by about 4e-6.
  const auto m = Merge_Records({R(1, 0, 0, 200, 0, 0.1f), R(-1, 0, 0, 100, 1, 0.1f)},
                               By_Group("P 21 21 21", true));
  ASSERT_EQ(m.groups.size(), 1u);
  EXPECT_TRUE(std::isfinite(m.groups[0].mean));
  EXPECT_NEAR(m.groups[0].mean, 200.0, 1e-3);  // the floor 2e-4 outweighs sigma 1
  ASSERT_EQ(m.floored.size(), 1u);
  EXPECT_NE(m.floored[0].find("WARNING"), std::string::npos);
}

TEST(Merging, CalculatedIntensitiesWithinTheirToleranceMerge) {
  // The predicate ignores the indices, so 100 and 010 merge on ic alone: a difference of 5e-5
  // passes, 2e-4 does not.
  const auto by_ic = [](const Merge_Record& a, const Merge_Record& b) {
    return std::abs(b.ic - a.ic) < 1e-4f;
  };
  auto a = R(1, 0, 0, 10, 1, 0.2f), b = R(0, 1, 0, 11, 1, 0.2f);
  a.ic = 10.00000f, b.ic = 10.00005f;
  EXPECT_EQ(Merge_Records({a, b}, by_ic).groups.size(), 1u);
  b.ic = 10.0002f;
  EXPECT_EQ(Merge_Records({a, b}, by_ic).groups.size(), 2u);
}

TEST(Merging, FourierRecordsReadInTheirLayout) {
  Merge_Record r;
  ASSERT_TRUE(Least_Squares::Read_Fourier_Record(
      "   1  -2   3      1.584886    180.000000      1.586250      0.001586      0.136986", r));
  EXPECT_EQ(r.k, -2);
  EXPECT_FLOAT_EQ(r.fcalc, 1.584886f);
  EXPECT_FLOAT_EQ(r.phase, 180.0f);
  EXPECT_FLOAT_EQ(r.y, 1.586250f);
  EXPECT_FLOAT_EQ(r.sigma, 0.001586f);
  EXPECT_FLOAT_EQ(r.s, 0.136986f);
  // A heading line is refused through the return value.
  EXPECT_FALSE(Least_Squares::Read_Fourier_Record(" Phase no.:   1 Crystal", r));
}

}  // namespace
