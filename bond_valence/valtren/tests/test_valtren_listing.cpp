// The distortion and distribution listings: measures of a regular and of a
// real octahedron against numpy and scipy, the three-vertex polyhedron, the
// vertices Valtren leaves out, and the grouping and overflows of the bond
// distributions.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>

#include "bond_valence/valtren/valtren_listing.h"
#include "geometry_maps/orbx_geometry.h"
#include "reflections_patterns/tests/support/reference_data.h"
#include "text_math/tests/support/test_files.h"

namespace {

namespace BV = ORBX_Bond_Valence;
using Text_Math_Test_Support::Written_Lines;

// x holds fractional coordinates. The sign of charge matters: neighbours with the same sign as the
// central atom are not vertices of its polyhedron.
struct Site {
  std::string label, species;
  float charge;
  ORBX_Atoms::Vec3 x;
};

// atoms and list hold the same sites in the same order, so one atom number is valid in both. The
// neighbours are not kept here but in the shared ORBX_Geometry::Coordination_Info, so a listing
// must run before another Make or Set_Neighbours replaces them.
struct Structure {
  ORBX_Cell::Cell_Type cell;
  ORBX_Space_Groups::SpaceGroup_Record group;
  ORBX_Atoms::Atom_Array atoms;
  BV::Bvs_Atom_List list;
};

Structure Make(const std::array<float, 6>& c, const std::string& group, const std::vector<Site>& sites,
               float dmax) {
  Structure s;
  ORBX_Cell::Build_Cell_Metrics({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, s.cell);
  ORBX_Space_Groups::Set_SpaceGroup(group, s.group);
  ORBX_Atoms::Allocate_Atom_List(static_cast<int>(sites.size()), s.atoms);
  for (std::size_t i = 0; i < sites.size(); ++i) {
    auto& a = s.atoms.atom[i];
    a.label = sites[i].label;
    a.chem_symbol = sites[i].species;
    a.charge = sites[i].charge;
    a.x = sites[i].x;
    a.occ = 1.0f;
  }
  // This step leaves the neighbours within dmax in Coordination_Info. It needs the cell, group and
  // atoms complete, and must come before a listing is written.
  ORBX_Geometry::Write_Restraints_File(dmax, 0.0f, s.cell, s.group, s.atoms);
  BV::Allocate_Bvs_Atom_List(s.atoms.natoms, s.list);
  for (int i = 0; i < s.atoms.natoms; ++i) s.list.Atom[i] = s.atoms.atom[i];
  // The error flag is shared, so it is cleared first; the check below then reports only what
  // Set_Species_Charges finds for this structure.
  BV::Reset_Error_Bvs();
  BV::Set_Species_Charges(s.list, s.group.Multiplicity, 20.0f);
  EXPECT_FALSE(BV::Err_Bvs) << BV::Err_Bvs_Mess;
  return s;
}

// The numbers after each label of the block of the first central atom, by
// label.
std::map<std::string, std::vector<float>> Values(const std::vector<std::string>& lines) {
  std::map<std::string, std::vector<float>> v;
  int centres = 0;
  for (const auto& l : lines) {
    // Stops at the second central atom, whose lines would otherwise overwrite the first one's
    // values under the same labels.
    if (l.rfind(" Central Atom", 0) == 0 && ++centres > 1) break;
    const auto colon = l.find(": ");
    // Heading lines are dropped by the capital in "Central"; " Distance of the central atom to
    // Centroid:" has a small letter and is kept.
    if (colon == std::string::npos || l.find("Central") != std::string::npos) continue;
    std::istringstream in(l.substr(colon + 2));
    std::vector<float> x;
    float f;
    while (in >> f) x.push_back(f);
    // The key keeps its leading and inner blanks and ends with the colon, so lookups must match
    // the listing exactly. Reading stops at the first word that is no number: "undefined" leaves
    // an empty vector under its label, which must not be indexed. A label met twice keeps its last
    // line.
    v[l.substr(0, colon + 1)] = x;
  }
  return v;
}

std::vector<std::string> Distortion(const Structure& s) {
  return Written_Lines([&](int u) { Valtren::Polyhedra_Distortion(s.list, s.group, s.cell, u); });
}

TEST(PolyhedraDistortion, RegularOctahedronHasNoDistortion) {
  // Half of the 4 A edge puts six O at 2 A from Ti. The limit of 2.5 A leaves out the Ti at 4 A
  // and, around O1, the other O at 2.83 A.
  const auto s = Make({4, 4, 4, 90, 90, 90}, "P m -3 m",
                      {{"Ti1", "Ti", 4, {0, 0, 0}}, {"O1", "O", -2, {0.5f, 0, 0}}}, 2.5f);
  const auto lines = Distortion(s);
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[2], "  ---- Distortion for Coordination Polyhedra ----");
  const auto v = Values(lines);
  EXPECT_EQ(v.at(" Coordination number:")[0], 6);
  // An octahedron of circumradius r has the volume 4/3 r^3, so r = 2 gives 10.667, the same as the
  // idealized one.
  EXPECT_NEAR(v.at(" Volume of  coordination Polyhedron:")[0], 4.0 / 3.0 * 8, 0.002);
  EXPECT_NEAR(v.at(" Volume of the idealized Polyhedron:")[0], 4.0 / 3.0 * 8, 0.002);
  EXPECT_NEAR(v.at(" Volume   discrepancy factor (v%)  :")[0], 0, 0.001);
  EXPECT_NEAR(v.at(" Linear eccentricity:")[0], 0, 0.001);
  EXPECT_NEAR(v.at(" Volume eccentricity:")[0], 0, 0.001);
  EXPECT_NEAR(v.at(" Linear  asphericity:")[0], 0, 0.001);
  EXPECT_NEAR(v.at(" Linear   sphericity:")[0], 1, 0.001);
  EXPECT_NEAR(v.at(" Volume   sphericity:")[0], 1, 0.001);
  // The anion O1 sees only two Ti: no polyhedron, no block.
  int centres = 0;
  for (const auto& l : lines) centres += l.rfind(" Central Atom", 0) == 0;
  EXPECT_EQ(centres, 1);
}

TEST(PolyhedraDistortion, RutileOctahedronAgreesWithScipy) {
  const auto ref = Test_Support::Read_Reference("distortion_reference.txt");
  // Takes number i of the first record stored under the key.
  auto r = [&](const std::string& k, int i = 0) { return std::stof(ref.at(k)[0][i]); };
  // The limit of 3.2 A also takes in the Ti neighbours at 2.9587 A along c; the coordination
  // number shows that they are not counted as vertices.
  const auto s = Make({4.5937f, 4.5937f, 2.9587f, 90, 90, 90}, "P 42/m n m",
                      {{"Ti1", "Ti", 4, {0, 0, 0}}, {"O1", "O", -2, {0.30478f, 0.30478f, 0}}}, 3.2f);
  const auto lines = Distortion(s);
  const auto v = Values(lines);
  EXPECT_EQ(v.at(" Coordination number:")[0], r("vertices"));
  EXPECT_NEAR(v.at(" Volume of  coordination Polyhedron:")[0], r("volume"), 0.002);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(v.at(" Centroid   coordinates:")[i], r("centroid", i), 1e-4);
    EXPECT_NEAR(v.at(" Baricenter coordinates:")[i], r("barycenter", i), 1e-4);
  }
  EXPECT_NEAR(v.at(" Distance of the central atom to Centroid:")[0], r("delta"), 0.001);
  EXPECT_NEAR(v.at(" Linear eccentricity:")[0], r("linear_eccentricity"), 0.001);
  EXPECT_NEAR(v.at(" Linear  asphericity:")[0], r("linear_asphericity"), 0.001);
  EXPECT_NEAR(v.at(" Volume eccentricity:")[0], r("volume_eccentricity"), 0.001);
  EXPECT_NEAR(v.at(" Volume  asphericity:")[0], r("volume_asphericity"), 0.001);
  EXPECT_NEAR(v.at(" Volume   discrepancy factor (v%)  :")[0], r("discrepancy"), 0.002);
  // Taken from the lines themselves, because Values would keep the last line with this label and
  // the first is wanted. The label with its blank is 33 characters long, hence the substr below.
  bool mean = false;
  for (const auto& l : lines)
    if (l.rfind(" Average distance from Centroid: ", 0) == 0 && !mean) {
      mean = true;
      EXPECT_NEAR(std::stof(l.substr(33)), r("dm"), 0.001) << l;
    }
  EXPECT_TRUE(mean);
}

TEST(PolyhedraDistortion, IdealVolumeCoefficientsAreThoseOfRegularPolyhedra) {
  // Unit circumradius: tetrahedron 8/(9 sqrt 3), octahedron 4/3,
  // icosahedron (5/12)(3 + sqrt 5) a^3 with a = 4/sqrt(10 + 2 sqrt 5).
  const double a = 4.0 / std::sqrt(10 + 2 * std::sqrt(5.0));
  EXPECT_NEAR(Valtren::Ideal_Volume_Coefficient(4), 8 / (9 * std::sqrt(3.0)), 1e-6);
  EXPECT_NEAR(Valtren::Ideal_Volume_Coefficient(6), 4.0 / 3.0, 1e-6);
  EXPECT_NEAR(Valtren::Ideal_Volume_Coefficient(12), 5.0 / 12.0 * (3 + std::sqrt(5.0)) * a * a * a, 1e-4);
  // The value for 5 is that of a trigonal bipyramid, sqrt(3)/2 = 0.8660254.
  const std::map<int, float> table = {{5, 0.8660254f}, {7, 1.58509f}, {8, 1.81571f},
                                      {9, 2.0437f},    {10, 2.24f},   {11, 2.4f}};
  for (const auto& [k, c] : table) EXPECT_FLOAT_EQ(Valtren::Ideal_Volume_Coefficient(k), c) << k;
  // Outside the tabulated 4 to 12 vertices the coefficient is 0, which leaves no ideal volume to
  // compare with.
  EXPECT_EQ(Valtren::Ideal_Volume_Coefficient(3), 0.0f);
  EXPECT_EQ(Valtren::Ideal_Volume_Coefficient(13), 0.0f);
}

// Coordination arrays set by hand: atom 1 at the origin of a P1 cell with
// the given neighbours (atom number, translation).
void Set_Neighbours(const std::vector<std::pair<int, ORBX_Atoms::Vec3>>& nb,
                    const ORBX_Cell::Cell_Type& cell, const ORBX_Atoms::Atom_Array& atoms) {
  // Clears the neighbours that Make found, so that only those given by hand remain.
  auto& co = ORBX_Geometry::Coordination_Info;
  co = {};
  co.Num_Centres = atoms.natoms;
  co.Max_Neighbours = static_cast<int>(nb.size());
  // Every atom gets an entry, but only index 0, atom 1, receives neighbours; the other centres
  // stay at zero.
  co.Neighbour_Count.assign(atoms.natoms, 0);
  co.Neighbour_Atom.assign(atoms.natoms, {});
  co.Neighbour_Operator.assign(atoms.natoms, {});
  co.Neighbour_Distance.assign(atoms.natoms, {});
  co.Neighbour_Sigma.assign(atoms.natoms, {});
  co.Neighbour_Shift.assign(atoms.natoms, {});
  co.Neighbour_Count[0] = static_cast<int>(nb.size());
  for (const auto& [j, t] : nb) {
    ORBX_Atoms::Vec3 d{};
    // Atom numbers count from 1 and the arrays from 0, hence j - 1. The difference is fractional,
    // and the matrix below turns it into angstroms: 0.137 along a 10 A edge gives 1.37 A.
    for (int c = 0; c < 3; ++c) d[c] = atoms.atom[j - 1].x[c] + t[c] - atoms.atom[0].x[c];
    float len = 0;
    for (int r = 0; r < 3; ++r) {
      float e = 0;
      for (int c = 0; c < 3; ++c) e += cell.Cr_Orth_cel[r][c] * d[c];
      len += e * e;
    }
    // These five arrays grow together: the same position in each describes one neighbour. Operator
    // 1 is the identity, the only one in P 1.
    co.Neighbour_Atom[0].push_back(j);
    co.Neighbour_Operator[0].push_back(1);
    co.Neighbour_Distance[0].push_back(std::sqrt(len));
    co.Neighbour_Sigma[0].push_back(0);
    co.Neighbour_Shift[0].push_back(t);
  }
}

TEST(PolyhedraDistortion, ThreeVerticesGiveAnUndefinedDiscrepancy) {
  // A planar BO3 triangle, and a cation neighbour that never is a vertex.
  auto s = Make({10, 10, 10, 90, 90, 90}, "P 1",
                {{"B1", "B", 3, {0, 0, 0}},
                 {"O1", "O", -2, {0.137f, 0, 0}},
                 {"O2", "O", -2, {-0.0685f, 0.11865f, 0}},
                 {"O3", "O", -2, {-0.0685f, -0.11865f, 0}},
                 {"B2", "B", 3, {0, 0, 0.14f}}},
                1.0f);
  // B2 lies 1.4 A from B1, so four atoms are around the centre while only the three O become
  // vertices. The planar triangle has no volume and three vertices have no ideal coefficient, so
  // the discrepancy would be 0/0; the listing must print "undefined" and no NaN.
  Set_Neighbours({{2, {0, 0, 0}}, {3, {0, 0, 0}}, {4, {0, 0, 0}}, {5, {0, 0, 0}}}, s.cell, s.atoms);
  const auto lines = Distortion(s);
  const auto v = Values(lines);
  EXPECT_EQ(v.at(" Atoms around for which distances are calculated:")[0], 4);
  EXPECT_EQ(v.at(" Coordination number:")[0], 3);
  EXPECT_NEAR(v.at(" Volume of  coordination Polyhedron:")[0], 0, 1e-6);
  bool undefined = false;
  for (const auto& l : lines) {
    EXPECT_EQ(l.find("NaN"), std::string::npos) << l;
    EXPECT_EQ(l.find("nan"), std::string::npos) << l;
    if (l == " Volume   discrepancy factor (v%)  :  undefined") undefined = true;
  }
  EXPECT_TRUE(undefined);
  EXPECT_NEAR(v.at(" Linear eccentricity:")[0], 0, 0.001);
}

TEST(PolyhedraDistortion, VertexLineColumns) {
  const auto s = Make({4, 4, 4, 90, 90, 90}, "P m -3 m",
                      {{"Ti1", "Ti", 4, {0, 0, 0}}, {"O1long", "O", -2, {0.5f, 0, 0}}}, 2.5f);
  const auto lines = Distortion(s);
  int n = 0;
  for (const auto& l : lines)
    if (l.rfind("   O1long", 0) == 0) {
      ++n;
      // Guards the substr at 142 below, which throws on a line shorter than that.
      ASSERT_GE(l.size(), 152u) << l;
      // Three blanks and the six letters of the label fill columns 0 to 8; from 9 on only numbers
      // may stand, so a long label must not push into them.
      EXPECT_EQ(l.substr(9, 24).find_first_not_of(" 0123456789.-"), std::string::npos) << l;
      EXPECT_NEAR(std::stof(l.substr(142)), 2.0f, 1e-4) << l;
    }
  EXPECT_EQ(n, 6);
}

std::vector<std::string> Distributions(const ORBX_Atoms::Atom_Array& atoms) {
  return Written_Lines([&](int u) { Valtren::Bond_Distributions(atoms, 3.2f, u); });
}

TEST(BondDistributions, GroupsWithinAThousandthOfTheFirstDistance) {
  auto s = Make({10, 10, 10, 90, 90, 90}, "P 1",
                {{"Fe1", "Fe", 3, {0, 0, 0}},
                 {"O1", "O", -2, {0.2f, 0, 0}},
                 {"O2", "O", -2, {0, 0.20008f, 0}},
                 {"O3", "O", -2, {0, 0, 0.20015f}}},
                1.0f);
  // The distances are 2.0000, 2.0008 and 2.0015. The second is within 0.001 of the first and joins
  // it. The third is within 0.001 of the second but 0.0015 from the first, so it opens a new
  // group: the comparison is with the first of the group, not the previous one.
  Set_Neighbours({{2, {0, 0, 0}}, {3, {0, 0, 0}}, {4, {0, 0, 0}}}, s.cell, s.atoms);
  const auto lines = Distributions(s.atoms);
  const std::vector<std::string> want = {
      "",
      "  ---------------------------------------------",
      "  {--- BONDS DISTRIBUTIONS (UP TO  3.200 ) ---}",
      "  ---------------------------------------------",
      "",
      " Bond type: FE - O       Num:    3",
      "  Num. Bonds         Distance",
      "     2                  2.0000",
      "     1                  2.0015",
  };
  EXPECT_EQ(lines, want);
}

TEST(BondDistributions, OverflowTexts) {
  // Twenty-one element symbols.
  static const char* el[] = {"H", "Li", "Be", "B", "C", "N", "O", "F", "Na", "Mg", "Al",
                             "Si", "P", "S", "Cl", "K", "Ca", "Sc", "Ti", "V", "Cr"};
  ORBX_Atoms::Atom_Array many;
  ORBX_Atoms::Allocate_Atom_List(21, many);
  for (int i = 0; i < 21; ++i) many.atom[i].chem_symbol = el[i];
  // No neighbours at all: the number of different symbols alone brings the message.
  ORBX_Geometry::Coordination_Info = {};
  auto lines = Distributions(many);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.back(), "Overflow the number of different species the program can use");
  EXPECT_EQ(lines[lines.size() - 2], "");

  // 8001 distances of one pair.
  ORBX_Atoms::Atom_Array two;
  ORBX_Atoms::Allocate_Atom_List(2, two);
  two.atom[0].chem_symbol = "Fe";
  two.atom[1].chem_symbol = "O";
  auto& co = ORBX_Geometry::Coordination_Info;
  co.Num_Centres = 2;
  // One more than the 8000 the message names. The counts must agree with the lengths of the
  // vectors below, and each neighbour is atom 2, the O. Operators, sigmas and shifts stay empty
  // from the reset above.
  co.Neighbour_Count = {8001, 0};
  co.Neighbour_Atom = {std::vector<int>(8001, 2), {}};
  co.Neighbour_Distance = {std::vector<float>(8001, 2.0f), {}};
  lines = Distributions(two);
  ASSERT_GE(lines.size(), 2u);
  // Here a blank line follows the message, whereas the species message above is the last line and
  // has the blank before it.
  EXPECT_EQ(lines[lines.size() - 2],
            "Overflow the number of distances the program can handle:   8000");
  EXPECT_EQ(lines.back(), "");
}

}  // namespace
