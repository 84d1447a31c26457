// The listing of the magnetic moments against numpy
// (tests/data/moment_listing.txt, tools/structure_viewer/moment_listing.py):
// a sign change by k = 1/2, a phase of 1/4, a hexagonal cell (Mtot of a
// total (1, 1, 0) is 1), two sites and two sets, the translations of the
// default box and a scene without moments.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "structure_viewer/vistrelle/vtl_reader.h"

namespace {

namespace vs = Vtl_Scene;

struct Case {
  std::string scene;
  std::vector<std::string> listing;
};

std::vector<std::pair<std::string, Case>> Read_Cases() {
  std::ifstream in(std::string(ORBX_TEST_DATA_DIR) + "/tests/data/moment_listing.txt");
  EXPECT_TRUE(in);
  std::vector<std::pair<std::string, Case>> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("CASE ", 0) == 0) out.push_back({line.substr(5), {}});
    else if (line.rfind("SCENE ", 0) == 0) out.back().second.scene += line.substr(6) + "\n";
    else if (line.rfind("LIST ", 0) == 0) out.back().second.listing.push_back(line.substr(5));
  }
  return out;
}

// Equal lines, or lines of the same width whose words are equal or numbers
// within a unit of the last printed digit (numpy works in double).
::testing::AssertionResult Same_Line(const std::string& got, const std::string& want) {
  if (got == want) return ::testing::AssertionSuccess();
  auto failure = [&] {
    return ::testing::AssertionFailure() << "\n got  \"" << got << "\"\n want \"" << want << "\"";
  };
  if (got.size() != want.size()) return failure();
  std::istringstream a(got), b(want);
  std::string x, y;
  while (b >> y) {
    if (!(a >> x)) return failure();
    if (x == y) continue;
    char* end_x = nullptr;
    char* end_y = nullptr;
    const double u = std::strtod(x.c_str(), &end_x), v = std::strtod(y.c_str(), &end_y);
    if (*end_x || *end_y || std::fabs(u - v) > 1.001e-3) return failure();
  }
  return ::testing::AssertionSuccess();
}

TEST(Moment_Listing, ListingsMatchNumpy) {
  const auto cases = Read_Cases();
  ASSERT_EQ(cases.size(), 4u);
  for (const auto& [name, c] : cases) {
    SCOPED_TRACE(name);
    vs::Scene s;
    const Vtl_Reader::Read_Result r = Vtl_Reader::Read_Vtl_Text(c.scene, name, s, true);
    ASSERT_TRUE(r.Ok) << r.Message;
    const auto got = vs::Magnetic_Listing(s);
    ASSERT_EQ(got.size(), c.listing.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(Same_Line(got[i], c.listing[i])) << i;
  }
}

TEST(Moment_Listing, ColumnsOfTheBlocksAndTheLinesLeftOut) {
  vs::Scene s;
  // No lattice letter: its line is left out, the blank lines stay.
  ASSERT_TRUE(Vtl_Reader::Read_Vtl_Text("{\nK 0 0 0\nSYMM x,y,z\nMSYM u,v,w,0.0\n"
                                        "MATOM Fe1 Fe 0.5 0.5 0.5\nSKP 1 1 1 2 3 0 0 0 0\n}\n",
                                        "m.vtl", s, true)
                  .Ok);
  const auto l = vs::Magnetic_Listing(s);
  ASSERT_GE(l.size(), 16u);
  EXPECT_EQ(l[0], " ");
  EXPECT_EQ(l[1], " Magnetic k-vectors :");
  EXPECT_EQ(l[3], " ");
  EXPECT_EQ(l[7], " ");
  EXPECT_EQ(l[8].size(), 19u);
  EXPECT_EQ(l[10].size(), 92u);
  EXPECT_EQ(l[12].size(), 110u);  // the translation line
  EXPECT_EQ(l[13].size(), 83u);   // one set's part
  EXPECT_EQ(l[14].size(), 92u);
  EXPECT_EQ(l[15].size(), 92u);   // the total and Mtot
  // Only the translation (0, 0, 0) keeps the centre in the default box.
  EXPECT_EQ(l.size(), 16u);
  EXPECT_EQ(l[15].substr(56), "    1.000    2.000    3.000    3.742");
}

}  // namespace
