// Tests of the distances of a whole cell with the neighbouring matrix, the
// distances listed with their operators, and atoms carried into a new
// setting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "geometry_maps/orbx_geometry.h"
#include "support/structures.h"
#include "text_math/file_units.h"

using namespace ORBX_Geometry;

namespace {

Cell_Type Cubic(float a) {
  Cell_Type cell;
  ORBX_Cell::Build_Cell_Metrics({a, a, a}, {90, 90, 90}, cell);
  return cell;
}

SpaceGroup_Record Group(const std::string& symbol) {
  SpaceGroup_Record g;
  ORBX_Space_Groups::Set_SpaceGroup(symbol, g);
  EXPECT_FALSE(ORBX_Space_Groups::Symmetry_Error) << symbol;
  return g;
}

ORBX_Atoms::Cell_Atoms_Record One_Atom(const std::string& label, float dmax) {
  ORBX_Atoms::Cell_Atoms_Record rec;
  ORBX_Atoms::Allocate_Cell_Atoms(1, 1, dmax, rec);
  rec.labels[0] = label;
  rec.xyz[0] = {0, 0, 0};
  return rec;
}

std::vector<std::string> Written(const std::string& file, const std::function<void(int)>& write) {
  const int u = File_Units::Free_Unit();
  File_Units::Open(u, file, {.status = File_Units::Status::Replace});
  write(u);
  File_Units::Close(u);
  return Test_Support::File_Lines(file);
}

}  // namespace

TEST(P1Dist, OneAtomInACubicCell) {
  const Cell_Type cell = Cubic(3);
  const SpaceGroup_Record pm3m = Group("P m -3 m");
  ASSERT_EQ(pm3m.Multiplicity, 48);
  auto rec = One_Atom("Fe_1", 3.1f);
  ASSERT_EQ(rec.neighbour_capacity, 17);
  int distinct = 0;
  const auto lines =
      Written("p1dist.lis", [&](int u) { distinct = P1_dist(3.1f, cell, pm3m, rec, u); });
  EXPECT_FALSE(Err_Geom) << Err_Geom_Mess;
  EXPECT_EQ(rec.n_neighbours[0], 6);
  const std::vector<Vec3> order = {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1},
                                   {0, 0, 1},  {0, 1, 0},  {1, 0, 0}};
  for (int m = 0; m < 6; ++m) {
    EXPECT_EQ(rec.neighbour_index[m], 1);
    EXPECT_NEAR(rec.neighbour_dist[m], 3.0f, 1e-5f);
    EXPECT_EQ(rec.neighbour_trans[m], order[m]);
  }
  EXPECT_EQ(distinct, 1);
  EXPECT_EQ(rec.distance_labels[0], "Fe  Fe  ");
  // The distance line and the matrix block.
  const auto d = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("(Fe_1  )-(Fe_1  )") != std::string::npos;
  });
  ASSERT_NE(d, lines.end());
  EXPECT_EQ(d->substr(0, 9), "    1   1");
  EXPECT_EQ(d->substr(30, 10), "    3.0000");
  EXPECT_EQ(d->substr(61, 24), " -1.0000  0.0000  0.0000");
  const auto m = std::find(lines.begin(), lines.end(), " Neighbouring matrix");
  ASSERT_NE(m, lines.end());
  EXPECT_EQ(*(m + 3), "       1");
  EXPECT_EQ(*(m + 5), "  1    6");
  // Without an underscore the labels never match: six distinct distances.
  auto plain = One_Atom("Fe1", 3.1f);
  EXPECT_EQ(P1_dist(3.1f, cell, pm3m, plain), 6);
}

TEST(P1Dist, CoordinationLimitSlotsAndTinyLimit) {
  const Cell_Type cell = Cubic(0.9f);
  const SpaceGroup_Record p1 = Group("P 1");
  // Below 0.96504 A the limit is 0: the first distance ends the search.
  auto rec = One_Atom("A_1", 0.95f);
  EXPECT_EQ(P1_dist(0.95f, cell, p1, rec), -1);
  EXPECT_TRUE(Err_Geom);
  EXPECT_EQ(Err_Geom_Mess, "Too many connected atoms! in sub. P1_dist");
  // Below 0.001 A nothing is accepted.
  auto none = One_Atom("A_1", 0.0005f);
  EXPECT_EQ(P1_dist(0.0005f, cell, p1, none), 0);
  EXPECT_EQ(none.n_neighbours[0], 0);
  // A record allocated for a shorter distance than the search: its slots
  // are reported, not written past.
  auto small = One_Atom("A_1", 1.0f);
  EXPECT_EQ(small.neighbour_capacity, 1);
  EXPECT_EQ(P1_dist(1.9f, Cubic(1.0f), p1, small), -1);
  EXPECT_NE(Err_Geom_Mess.find("slots"), std::string::npos);
}

TEST(SymmetryDistances, OperatorBlockAndLines) {
  const auto atoms = Test_Support::Atoms({{"Si1", {0.1f, 0.2f, 0.3f}}});
  struct Case {
    const char* symbol;
    std::vector<std::string> block;  // the lines after the title
  };
  const Case cases[] = {
      // Odd numbers in columns 1-34, even ones from column 36.
      {"P m m m",
       {" => SYMM( 5): -x,-y,-z              => SYMM( 6): -x,y,z",
        " => SYMM( 7): x,-y,z                => SYMM( 8): x,y,-z", ""}},
      {"P -1", {"                                    => SYMM( 2): -x,-y,-z", ""}},
  };
  for (const Case& c : cases) {
    const SpaceGroup_Record g = Group(c.symbol);
    const auto lines = Written(
        "symdist.lis", [&](int u) { Write_Symmetry_Distances(u, 4.0f, Cubic(4), g, atoms); });
    ASSERT_GT(lines.size(), c.block.size());
    EXPECT_EQ(lines[0], " => Symmetry operators combined with inversion centre:");
    for (std::size_t k = 0; k < c.block.size(); ++k) {
      EXPECT_EQ(lines[k + 1].size(), 80u);
      std::string t = lines[k + 1];
      t.erase(t.find_last_not_of(' ') + 1);
      EXPECT_EQ(t, c.block[k]) << c.symbol;
    }
  }
  // Without the centre at the origin: no block, only the reduced operators.
  const auto lines = Written("symdist2.lis", [&](int u) {
    Write_Symmetry_Distances(u, 4.0f, Cubic(4), Group("P 2 2 2"), atoms);
  });
  EXPECT_EQ(lines[0], "");
  for (const auto& l : lines) {
    if (l.find("(Si1  )-(Si1  )") != std::string::npos) {
      EXPECT_LE(std::stoi(l.substr(9, 4)), 4);
    }
  }
}

namespace {

ORBX_Atoms::Atom_Equiv_List Orbit_List(
    const std::vector<std::pair<std::string, std::vector<Vec3>>>& atoms) {
  ORBX_Atoms::Atom_Equiv_List list;
  for (const auto& [label, sites] : atoms) {
    ORBX_Atoms::Atom_Equiv_Record r;
    r.n_pos = static_cast<int>(sites.size());
    for (std::size_t k = 0; k < sites.size(); ++k) {
      r.labels.push_back(label + "_" + std::to_string(k + 1));
      r.xyz.push_back(sites[k]);
    }
    list.atom.push_back(r);
  }
  list.natoms = static_cast<int>(list.atom.size());
  return list;
}

}  // namespace

TEST(ChangeSetting, DoubledCellIdentityAndSingular) {
  const SpaceGroup_Record p1 = Group("P 1");
  const Mat3 D2 = {{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  for (std::optional<std::string_view> code :
       {std::optional<std::string_view>(), std::optional<std::string_view>("IT"),
        std::optional<std::string_view>("It")}) {
    Atom_Array out;
    Change_Setting_SG(p1, Orbit_List({{"X", {{0.1f, 0.2f, 0.3f}}}}), D2, {0, 0, 0}, out, code);
    ASSERT_EQ(out.natoms, 2);
    EXPECT_EQ(out.atom[0].label, "X");
    EXPECT_EQ(out.atom[1].label, "Xa");
    EXPECT_NEAR(out.atom[0].x[0], 0.05f, 1e-6f);
    EXPECT_NEAR(out.atom[1].x[0], 0.55f, 1e-6f);
    EXPECT_EQ(out.atom[1].mult, 1);
    EXPECT_EQ(out.atom[1].occ, 1.0f);
  }
  // Identity in the group that made the orbits: one atom per entry with its
  // orbit size and occupancy; a long base label is cut to 12 characters.
  const SpaceGroup_Record p21c = Group("P 1 21/c 1");
  std::vector<Vec3> orbit;
  for (int j = 0; j < p21c.Multiplicity; ++j)
    orbit.push_back(Reduce_Point_Into_Cell(
        ORBX_Space_Groups::Apply_Symmetry_Op(p21c.Operators[j], {0.1f, 0.2f, 0.3f})));
  const Mat3 I = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  Atom_Array out;
  Change_Setting_SG(p21c,
                    Orbit_List({{"ABCDEFGHIJKLMNOP", orbit}, {"O1", {{0, 0, 0}, {0, 0.5f, 0.5f}}}}),
                    I, {0, 0, 0}, out);
  ASSERT_EQ(out.natoms, 2);
  EXPECT_EQ(out.atom[0].label, "ABCDEFGHIJKL");
  EXPECT_EQ(out.atom[0].mult, 4);
  EXPECT_EQ(out.atom[0].occ, 1.0f);
  EXPECT_EQ(out.atom[1].mult, 2);
  EXPECT_EQ(out.atom[1].occ, 0.5f);
  // A singular basis: the error and an empty list; a later success keeps it.
  Reset_Error_Geom();
  const Mat3 S = {{{1, 0, 0}, {0, 0, 0}, {0, 0, 1}}};
  Change_Setting_SG(p1, Orbit_List({{"X", {{0.1f, 0.2f, 0.3f}}}}), S, {0, 0, 0}, out);
  EXPECT_TRUE(Err_Geom);
  EXPECT_EQ(Err_Geom_Mess, "Inversion Matrix Failed on: Change_Setting_SG");
  EXPECT_EQ(out.natoms, 0);
  Change_Setting_SG(p1, Orbit_List({{"X", {{0.1f, 0.2f, 0.3f}}}}), D2, {0, 0, 0}, out);
  EXPECT_TRUE(Err_Geom);
  EXPECT_EQ(out.natoms, 2);
  // No entries: no room for points.
  Change_Setting_SG(p1, Orbit_List({}), D2, {0, 0, 0}, out);
  EXPECT_EQ(Err_Geom_Mess, " Error allocating PL for        0 values");
}

TEST(ChangeSetting, DebugListingAndOrbitLetters) {
  // A 3 x 3 x 4 supercell in P 1: 36 points, one orbit each; the orbits past
  // the 27th are numbered and reported.
  const SpaceGroup_Record p1 = Group("P 1");
  const Mat3 big = {{{3, 0, 0}, {0, 3, 0}, {0, 0, 4}}};
  Atom_Array out;
  Reset_Error_Geom();
  Change_Setting_SG(p1, Orbit_List({{"Fe1", {{0.1f, 0.2f, 0.3f}}}}), big, {0, 0, 0}, out,
                    std::nullopt, true);
  ASSERT_EQ(out.natoms, 36);
  EXPECT_EQ(out.atom[1].label, "Fe1a");
  EXPECT_EQ(out.atom[26].label, "Fe1z");
  EXPECT_EQ(out.atom[27].label, "Fe1_28");
  EXPECT_TRUE(Err_Geom);
  const auto lines = Test_Support::File_Lines("similar_debug.lis");
  ASSERT_EQ(lines.size(), 3u + 36u);
  EXPECT_EQ(lines[0], "  Debugging RAZIVAR calculations  ");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3].substr(0, 4), "   1");
  EXPECT_EQ(lines[3].substr(4, 25), "  Atom: Fe1          at (");
}
