// Valtren's instruction scan: keywords by their first letters in any case
// and indentation, the defaults of unreadable values, overriding and
// accumulating lines.
#include <gtest/gtest.h>

#include "bond_valence/valtren/valtren_input.h"

namespace {

using Valtren::Read_Valtren_Instructions;
using Valtren::Valtren_Options;

Valtren_Options Scan(const std::vector<std::string>& lines) {
  Valtren_Options o;
  Read_Valtren_Instructions(lines, o);
  return o;
}

TEST(ValtrenInstructions, NumbersAndTheirDefaults) {
  struct Case {
    std::string line;
    float dmax, dangl, tol;
  };
  const std::vector<Case> cases = {
      {"DMAX 3.5 2.1", 3.5f, 2.1f, 20.0f},
      {"   dmax 3.5, 2.1", 3.5f, 2.1f, 20.0f},  // indented, lower case, comma
      {"DMAX 3.5", 3.2f, 0.0f, 20.0f},         // a single number: both defaults
      {"DMAX abc", 3.2f, 0.0f, 20.0f},
      {"TOL 15", 3.2f, 0.0f, 15.0f},
      {"TOL 0", 3.2f, 0.0f, 20.0f},  // below 0.001
      {"TOLERANCE 15", 3.2f, 0.0f, 20.0f},
      {"TOL", 3.2f, 0.0f, 20.0f},
      {"!DMAX 5 5", 3.2f, 0.0f, 20.0f},  // a comment
  };
  for (const Case& c : cases) {
    const auto o = Scan({c.line});
    EXPECT_FLOAT_EQ(o.dmax, c.dmax) << c.line;
    EXPECT_FLOAT_EQ(o.dangl, c.dangl) << c.line;
    EXPECT_FLOAT_EQ(o.tolerance, c.tol) << c.line;
  }
}

TEST(ValtrenInstructions, FlagsAndMap) {
  auto o = Scan({"Title x", "DISTANCE", "  restraints", "Vdist", "MAP 10 12 14 li+1 3.5"});
  EXPECT_TRUE(o.Distances);
  EXPECT_TRUE(o.Restraints);
  EXPECT_TRUE(o.Distortion);
  EXPECT_TRUE(o.Map);
  EXPECT_EQ(o.map.na, 10);
  EXPECT_EQ(o.map.nb, 12);
  EXPECT_EQ(o.map.nc, 14);
  EXPECT_EQ(o.map.species, "LI+1");
  EXPECT_FLOAT_EQ(o.map.drmax, 3.5f);
  EXPECT_EQ(o.Title, " X");  // from column 6 of the upper-cased line

  o = Scan({"DISTAN", "MAP 10 12 14 LI+1"});  // no radius: all five defaults
  EXPECT_TRUE(o.Distances);
  EXPECT_TRUE(o.Map);
  EXPECT_EQ(o.map.na, 32);
  EXPECT_EQ(o.map.nc, 32);
  EXPECT_EQ(o.map.species, "");
  EXPECT_FLOAT_EQ(o.map.drmax, 4.0f);

  o = Scan({"DIST", "REST", "VDIS"});  // too short for Valtren
  EXPECT_FALSE(o.Distances);
  EXPECT_FALSE(o.Restraints);
  EXPECT_FALSE(o.Distortion);
}

TEST(ValtrenInstructions, LaterLinesOverrideAndPairLinesAccumulate) {
  std::vector<std::string> lines = {"DMAX 3.0 1.0", "DMAX 4.0 2.0", "TOL 10", "TOL 12",
                                    "BVPARM fe+3  O-2 1.760 0.37", "BVPAR Mn+2 O-2 1.790"};
  auto o = Scan(lines);
  EXPECT_FLOAT_EQ(o.dmax, 4.0f);
  EXPECT_FLOAT_EQ(o.dangl, 2.0f);
  EXPECT_FLOAT_EQ(o.tolerance, 12.0f);
  EXPECT_TRUE(o.Bvpar);
  ASSERT_EQ(o.Bv_Lines.size(), 2u);
  EXPECT_EQ(o.Bv_Lines[0], "FE+3  O-2 1.760 0.37");
  EXPECT_EQ(o.Bv_Lines[1], "MN+2 O-2 1.790");

  // Fifteen lines are kept, the rest counted.
  lines.clear();
  for (int i = 0; i < 17; ++i) lines.push_back("BVPAR X" + std::to_string(i) + " O-2 1.7");
  o = Scan(lines);
  ASSERT_EQ(o.Bv_Lines.size(), 15u);
  EXPECT_EQ(o.Bv_Lines[14], "X14 O-2 1.7");
  EXPECT_EQ(o.Bv_Lines_Ignored, 2);
}

}  // namespace
