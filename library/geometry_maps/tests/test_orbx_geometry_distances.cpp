// Tests of the distance searches of the geometry module: the coordination
// arrays and the listing of distances and angles (against gemmi's
// neighbours of NaCl, corundum, quartz, a P 21/c molecule and four
// structures with atoms near 0, near 1 and outside the cell in oblique
// cells), their layouts, capacities and updates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "geometry_maps/orbx_geometry.h"
#include "support/structures.h"
#include "text_math/file_units.h"

using namespace ORBX_Geometry;
using Test_Support::Reference_Structure;

namespace {

struct Found {
  std::string label;
  Vec3 x;
  float d;
};

// The neighbours of atom i (1-based) in the coordination arrays, placed by
// their operator and translation.
std::vector<Found> Neighbours_Of(const Reference_Structure& s, int i) {
  std::vector<Found> out;
  const auto a = static_cast<std::size_t>(i - 1);
  for (int e = 0; e < Coordination_Info.Neighbour_Count[a]; ++e) {
    const int k = Coordination_Info.Neighbour_Atom[a][e];
    const int j = Coordination_Info.Neighbour_Operator[a][e];
    const Vec3 t = Coordination_Info.Neighbour_Shift[a][e];
    const Vec3 xx =
        ORBX_Space_Groups::Apply_Symmetry_Op(s.group.Operators[j - 1], s.atoms.atom[k - 1].x);
    out.push_back({s.atoms.atom[k - 1].label,
                   {xx[0] + t[0], xx[1] + t[1], xx[2] + t[2]},
                   Coordination_Info.Neighbour_Distance[a][e]});
  }
  return out;
}

// Every reference neighbour is found once, at the same place and
// distance, and nothing else is.
void Expect_Same_Neighbours(const Reference_Structure& s, const std::string& label,
                            const std::vector<Found>& ours) {
  const auto& ref = s.neighbours.at(label);
  EXPECT_EQ(ours.size(), ref.size()) << s.name << " " << label;
  for (const auto& r : ref) {
    int matches = 0;
    for (const Found& f : ours) {
      const bool same = f.label == r.label && std::fabs(f.x[0] - r.x[0]) < 2e-4f &&
                        std::fabs(f.x[1] - r.x[1]) < 2e-4f && std::fabs(f.x[2] - r.x[2]) < 2e-4f;
      if (same) {
        ++matches;
        EXPECT_NEAR(f.d, r.d, 2e-4f) << s.name << " " << label << "-" << r.label;
      }
    }
    EXPECT_EQ(matches, 1) << s.name << " " << label << "-" << r.label << " at " << r.x[0] << " "
                          << r.x[1] << " " << r.x[2];
  }
}

}  // namespace

TEST(Coordination, AgreesWithGemmiNeighbourSearch) {
  for (const Reference_Structure& s : Test_Support::Read_Structures()) {
    int max = 0;
    Allocate_Coordination(s.atoms.natoms, s.group.Multiplicity, 3.5f, max);
    Reset_Error_Geom();
    Compute_Coordination(max, 3.5f, s.cell, s.group, s.atoms);
    EXPECT_FALSE(Err_Geom) << s.name << ": " << Err_Geom_Mess;
    for (int i = 1; i <= s.atoms.natoms; ++i)
      Expect_Same_Neighbours(s, s.atoms.atom[i - 1].label, Neighbours_Of(s, i));
  }
}

TEST(DistanceListing, FindsTheSameDistancesAsGemmi) {
  // The listing searches the reduced operators (with the inversion) and the
  // centring translations: the same neighbours, each with its translation
  // including the centring part.
  for (const Reference_Structure& s : Test_Support::Read_Structures()) {
    Write_Distances_Around(3.5f, 0.0f, s.cell, s.group, s.atoms);
    EXPECT_FALSE(Err_Geom) << s.name;
    for (int i = 1; i <= s.atoms.natoms; ++i) {
      const auto& ref = s.neighbours.at(s.atoms.atom[i - 1].label);
      std::vector<float> ours, theirs;
      for (int e = 0; e < Coordination_Info.Neighbour_Count[i - 1]; ++e) {
        ours.push_back(Coordination_Info.Neighbour_Distance[i - 1][e]);
        EXPECT_EQ(Coordination_Info.Neighbour_Operator[i - 1][e], 0);
        EXPECT_EQ(Coordination_Info.Neighbour_Sigma[i - 1][e], 0.0f);
      }
      for (const auto& r : ref) theirs.push_back(r.d);
      std::sort(ours.begin(), ours.end());
      std::sort(theirs.begin(), theirs.end());
      ASSERT_EQ(ours.size(), theirs.size()) << s.name << " atom " << i;
      for (std::size_t k = 0; k < ours.size(); ++k) EXPECT_NEAR(ours[k], theirs[k], 2e-4f);
    }
  }
}

TEST(Coordination, OneAtomCubicCellAndLimits) {
  Cell_Type cell;
  ORBX_Cell::Build_Cell_Metrics({4, 4, 4}, {90, 90, 90}, cell);
  ORBX_Space_Groups::SpaceGroup_Record p1;
  ORBX_Space_Groups::Set_SpaceGroup("P 1", p1);
  const auto atoms = Test_Support::Atoms({{"X", {0, 0, 0}}});
  int max = 0;
  Allocate_Coordination(1, 1, 4.5f, max);
  EXPECT_EQ(max, 1423);  // (4.5 / 0.4)^3 truncated
  Compute_Coordination(max, 4.5f, cell, p1, atoms);
  ASSERT_EQ(Coordination_Info.Neighbour_Count[0], 6);
  const std::vector<Vec3> shifts = {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1},
                                    {0, 0, 1},  {0, 1, 0},  {1, 0, 0}};
  for (int e = 0; e < 6; ++e) {
    EXPECT_EQ(Coordination_Info.Neighbour_Atom[0][e], 1);
    EXPECT_EQ(Coordination_Info.Neighbour_Operator[0][e], 1);
    EXPECT_NEAR(Coordination_Info.Neighbour_Distance[0][e], 4.0f, 1e-5f);
    EXPECT_EQ(Coordination_Info.Neighbour_Shift[0][e], shifts[e]);
  }
  Compute_Coordination(max, 3.9f, cell, p1, atoms);
  EXPECT_EQ(Coordination_Info.Neighbour_Count[0], 0);
  // More neighbours than the room: reported, not written past.
  Reset_Error_Geom();
  Compute_Coordination(5, 4.5f, cell, p1, atoms);
  EXPECT_TRUE(Err_Geom);
  EXPECT_EQ(Coordination_Info.Neighbour_Count[0], 0);
  // Arrays set up for fewer atoms than the list.
  Reset_Error_Geom();
  const auto two = Test_Support::Atoms({{"X", {0, 0, 0}}, {"Y", {0.5f, 0.5f, 0.5f}}});
  Compute_Coordination(max, 4.5f, cell, p1, two);
  EXPECT_TRUE(Err_Geom);
  Deallocate_Coordination();
  EXPECT_EQ(Coordination_Info.Num_Centres, 0);
  EXPECT_EQ(Coordination_Info.Max_Neighbours, 0);
  Allocate_Coordination(0, 1, 0.3f, max);
  EXPECT_EQ(max, 0);
}

TEST(Coordination, SpecialPositionGivesOneEntryWithTheLowerOperator) {
  // x on a two-fold axis of P 2: operators 1 and 2 give the same image.
  Cell_Type cell;
  ORBX_Cell::Build_Cell_Metrics({4, 5, 6}, {90, 100, 90}, cell);
  ORBX_Space_Groups::SpaceGroup_Record p2;
  ORBX_Space_Groups::Set_SpaceGroup("P 1 2 1", p2);
  const auto atoms = Test_Support::Atoms({{"A", {0, 0.3f, 0}}, {"B", {0.2f, 0.1f, 0.3f}}});
  int max = 0;
  Allocate_Coordination(2, 2, 4.2f, max);
  Compute_Coordination(max, 4.2f, cell, p2, atoms);
  for (int e = 0; e < Coordination_Info.Neighbour_Count[0]; ++e) {
    if (Coordination_Info.Neighbour_Atom[0][e] == 1) {
      EXPECT_EQ(Coordination_Info.Neighbour_Operator[0][e], 1);
    }
  }
  // Every position once per atom pair.
  std::vector<Vec3> seen;
  for (int e = 0; e < Coordination_Info.Neighbour_Count[0]; ++e) {
    if (Coordination_Info.Neighbour_Atom[0][e] != 1) continue;
    const Vec3 t = Coordination_Info.Neighbour_Shift[0][e];
    const Vec3 x = ORBX_Space_Groups::Apply_Symmetry_Op(
        p2.Operators[Coordination_Info.Neighbour_Operator[0][e] - 1], atoms.atom[0].x);
    const Vec3 p = {x[0] + t[0], x[1] + t[1], x[2] + t[2]};
    for (const Vec3& q : seen) {
      EXPECT_GT(std::fabs(p[0] - q[0]) + std::fabs(p[1] - q[1]) + std::fabs(p[2] - q[2]), 0.001f);
    }
    seen.push_back(p);
  }
}

TEST(Coordination, UpdateAroundAMovedAtom) {
  Cell_Type cell;
  ORBX_Cell::Build_Cell_Metrics({10, 10, 10}, {90, 90, 90}, cell);
  ORBX_Space_Groups::SpaceGroup_Record p1;
  ORBX_Space_Groups::Set_SpaceGroup("P 1", p1);
  auto atoms = Test_Support::Atoms({{"A", {0.1f, 0.1f, 0.1f}},
                                    {"B", {0.3f, 0.1f, 0.1f}},
                                    {"C", {0.6f, 0.6f, 0.6f}},
                                    {"D", {0.6f, 0.8f, 0.6f}}});
  int max = 0;
  Allocate_Coordination(4, 1, 2.5f, max);
  Compute_Coordination(max, 2.5f, cell, p1, atoms);
  EXPECT_EQ(Coordination_Info.Neighbour_Count[0], 1);
  EXPECT_EQ(Coordination_Info.Neighbour_Count[1], 1);
  EXPECT_EQ(Coordination_Info.Neighbour_Count[2], 1);
  const Vec3 old_shift = Coordination_Info.Neighbour_Shift[0][0];
  // B moves next to C and D: A loses it, C and D gain it.
  atoms.atom[1].x = {0.6f, 0.7f, 0.6f};
  Update_Coordination_Around(2, max, 2.5f, cell, p1, atoms);
  EXPECT_EQ(Coordination_Info.Neighbour_Count[0], 0);
  EXPECT_EQ(Coordination_Info.Neighbour_Count[1], 2);
  EXPECT_EQ(Coordination_Info.Neighbour_Count[2], 2);
  EXPECT_EQ(Coordination_Info.Neighbour_Count[3], 2);
  // The moved-away entry of A keeps its former translation.
  EXPECT_EQ(Coordination_Info.Neighbour_Shift[0][0], old_shift);
  // The same as a fresh search, translations aside.
  std::vector<int> counts = Coordination_Info.Neighbour_Count;
  Compute_Coordination(max, 2.5f, cell, p1, atoms);
  EXPECT_EQ(counts, Coordination_Info.Neighbour_Count);
}

namespace {

std::vector<std::string> Listing(float dmax, float dangl, const Reference_Structure& s,
                                 const std::string& file) {
  const int u = File_Units::Free_Unit();
  EXPECT_EQ(File_Units::Open(u, file, {.status = File_Units::Status::Replace}), 0);
  Write_Distances_Around(dmax, dangl, s.cell, s.group, s.atoms, u);
  File_Units::Close(u);
  return Test_Support::File_Lines(file);
}

}  // namespace

TEST(DistanceListing, LayoutOfNaCl) {
  const auto structures = Test_Support::Read_Structures();
  const Reference_Structure& nacl = structures.at(0);
  ASSERT_EQ(nacl.name, "NaCl");
  const auto lines = Listing(3.0f, 3.0f, nacl, "nacl_distances.lis");
  const auto golden = Test_Support::File_Lines(Test_Support::Data_Path("nacl_distances.lis"));
  EXPECT_EQ(lines, golden);
  // The operators combined with the inversion: 24 entries, two to a line.
  ASSERT_GT(lines.size(), 14u);
  EXPECT_EQ(lines[1], " => Symmetry operators combined with inversion centre:");
  EXPECT_EQ(lines[2].size(), 80u);
  EXPECT_EQ(lines[2].substr(0, 14), " => SYMM(25): ");
  EXPECT_EQ(lines[2].substr(35, 14), " => SYMM(26): ");
  // A distance line: the numbers in columns 2-13, the labels at 17 and 25,
  // the distance in 32-40, the position in 44-67, the translation from 70
  // and the operator from 85.
  const auto d = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("(Na1  )-(Cl1  )") != std::string::npos;
  });
  ASSERT_NE(d, lines.end());
  EXPECT_EQ(d->substr(16, 5), "Na1  ");
  EXPECT_EQ(d->substr(24, 5), "Cl1  ");
  EXPECT_EQ(d->substr(31, 9), "   2.8201");
  EXPECT_EQ(d->substr(69, 1), "(");
  EXPECT_GE(d->size(), 85u);
}

TEST(DistanceListing, NoAnglesWithoutTheirLimitAndTooManyDistances) {
  const auto structures = Test_Support::Read_Structures();
  const auto lines = Listing(3.5f, 0.0f, structures.at(1), "corundum_noangles.lis");
  for (const auto& l : lines) EXPECT_EQ(l.find("Angles around"), std::string::npos);
  // More neighbours than the room: in a cell of 0.5 A, about 113 images lie
  // within 1.5 A, the room is (1.5 / 0.4)^3 = 52.  Labels longer than 5
  // characters are cut in the message.
  Cell_Type tiny;
  ORBX_Cell::Build_Cell_Metrics({0.5f, 0.5f, 0.5f}, {90, 90, 90}, tiny);
  ORBX_Space_Groups::SpaceGroup_Record p1;
  ORBX_Space_Groups::Set_SpaceGroup("P 1", p1);
  const auto atoms = Test_Support::Atoms({{"Oxygen1", {0, 0, 0}}});
  Write_Distances_Around(1.5f, 0.0f, tiny, p1, atoms);
  EXPECT_TRUE(Err_Geom);
  EXPECT_EQ(Err_Geom_Mess, " => Too many distances around atom: Oxyge");
  EXPECT_EQ(Coordination_Info.Neighbour_Count[0], 0);
  EXPECT_EQ(Coordination_Info.Neighbour_Atom[0].size(), 52u);
  Cell_Type cell;
  ORBX_Cell::Build_Cell_Metrics({2, 2, 2}, {90, 90, 90}, cell);
  Write_Distances_Around(2.1f, 0.0f, cell, p1, atoms);
  EXPECT_FALSE(Err_Geom);
  EXPECT_EQ(Coordination_Info.Neighbour_Count[0], 6);
}
