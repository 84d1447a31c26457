// Tests of the distances with deviations and the restraints file: the
// deviation against finite differences, the file and CIF block against
// golden files, the file read back and written again, repeats, capacities
// and the failure path.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../orbx_geometry_internal.h"
#include "geometry_maps/orbx_geometry.h"
#include "support/structures.h"
#include "text_math/file_units.h"

using namespace ORBX_Geometry;
using Test_Support::Reference_Structure;

namespace {

std::string Contents(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The molecule of the distance reference, with deviations, in a cell with
// deviations (frame A, the frame of the cell derivatives).
Reference_Structure Molecule() {
  auto all = Test_Support::Read_Structures();
  Reference_Structure s = all.at(3);
  EXPECT_EQ(s.name, "molecule");
  ORBX_Cell::Build_Cell_Metrics(s.cell.lengths, s.cell.angles, s.cell, "A",
                                ORBX_Cell::Vec3{0.002f, 0.003f, 0.0025f},
                                ORBX_Cell::Vec3{0.0f, 0.02f, 0.0f});
  for (auto& a : s.atoms.atom) a.x_sigma = {0.0004f, 0.0003f, 0.0005f};
  return s;
}

struct Outputs {
  std::vector<std::string> listing, cif;
};

Outputs Restraints(const Reference_Structure& s, float dmax, float dangl,
                   const std::string& restraints, bool with_listing = true) {
  // The listing and the CIF of each case apart: CTest runs the cases side
  // by side in one folder.
  const std::string listing = restraints + ".lis", geometry = restraints + ".cif";
  const int lun = File_Units::Free_Unit();
  File_Units::Open(lun, listing, {.status = File_Units::Status::Replace});
  const int cons = File_Units::Free_Unit(lun + 1);
  const int cif = File_Units::Free_Unit(cons + 1);
  File_Units::Open(cif, geometry, {.status = File_Units::Status::Replace});
  Write_Restraints_File(dmax, dangl, s.cell, s.group, s.atoms,
                        with_listing ? std::optional<int>(lun) : std::nullopt, cons, cif,
                        restraints);
  File_Units::Close(lun);
  File_Units::Close(cif);
  EXPECT_FALSE(File_Units::Is_Connected(cons));
  return {Test_Support::File_Lines(listing), Test_Support::File_Lines(geometry)};
}

}  // namespace

TEST(DistanceWithSigma, AgreesWithFiniteDifferences) {
  const Vec3 lengths = {6.1f, 7.3f, 8.2f}, angles = {84.0f, 103.0f, 97.0f};
  const Vec3 ls = {0.003f, 0.004f, 0.002f}, as = {0.05f, 0.03f, 0.04f};
  Cell_Type cell;
  ORBX_Cell::Build_Cell_Metrics(lengths, angles, cell, "A", ls, as);
  Cell_Derivatives der{};
  ORBX_Cell::Cartesian_Matrix_Derivatives(cell, der, "A");
  const Vec3 x0 = {0.12f, 0.34f, 0.56f}, x1 = {0.41f, 0.22f, 0.73f};
  const Vec3 s0 = {0.001f, 0.002f, 0.0015f}, s1 = {0.0005f, 0.001f, 0.002f};
  float d = 0, sigma = 0;
  Distance_With_Sigma(cell, der, x0, x1, s0, s1, d, sigma);
  // Central differences in double precision of d(x0, x1, cell parameters).
  auto distance = [](const std::array<double, 6>& p, const std::array<double, 3>& a,
                     const std::array<double, 3>& b) {
    Cell_Type c;
    ORBX_Cell::Build_Cell_Metrics(
        {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])},
        {static_cast<float>(p[3]), static_cast<float>(p[4]), static_cast<float>(p[5])}, c, "A");
    double r2 = 0;
    for (int i = 0; i < 3; ++i) {
      double r = 0;
      for (int j = 0; j < 3; ++j) r += c.Cr_Orth_cel[i][j] * (b[j] - a[j]);
      r2 += r * r;
    }
    return std::sqrt(r2);
  };
  const std::array<double, 6> p = {lengths[0], lengths[1], lengths[2],
                                   angles[0],  angles[1],  angles[2]};
  const std::array<double, 3> a = {x0[0], x0[1], x0[2]}, b = {x1[0], x1[1], x1[2]};
  double var = 0;
  for (int k = 0; k < 3; ++k) {
    auto ap = a, am = a, bp = b, bm = b;
    const double h = 1e-3;
    ap[k] += h;
    am[k] -= h;
    bp[k] += h;
    bm[k] -= h;
    const double ga = (distance(p, ap, b) - distance(p, am, b)) / (2 * h);
    const double gb = (distance(p, a, bp) - distance(p, a, bm)) / (2 * h);
    var += ga * ga * s0[k] * s0[k] + gb * gb * s1[k] * s1[k];
  }
  const std::array<double, 6> sp = {ls[0], ls[1], ls[2], as[0], as[1], as[2]};
  for (int k = 0; k < 6; ++k) {
    auto pp = p, pm = p;
    const double h = k < 3 ? 1e-2 : 0.2;
    pp[k] += h;
    pm[k] -= h;
    const double g = (distance(pp, a, b) - distance(pm, a, b)) / (2 * h);
    var += g * g * sp[k] * sp[k];
  }
  EXPECT_NEAR(d, distance(p, a, b), 1e-5);
  EXPECT_NEAR(sigma, std::sqrt(var), 2e-3 * std::sqrt(var));
  // Zero deviations: zero.
  Cell_Type plain;
  ORBX_Cell::Build_Cell_Metrics(lengths, angles, plain, "A");
  Distance_With_Sigma(plain, der, x0, x1, {0, 0, 0}, {0, 0, 0}, d, sigma);
  EXPECT_EQ(sigma, 0.0f);
}

TEST(RestraintsFile, GoldenFilesAndTheArrays) {
  const Reference_Structure s = Molecule();
  const Outputs out = Restraints(s, 3.5f, 2.6f, "molecule.tpcr");
  EXPECT_FALSE(Err_Geom) << Err_Geom_Mess;
  EXPECT_EQ(Test_Support::File_Lines("molecule.tpcr"),
            Test_Support::File_Lines(Test_Support::Data_Path("molecule.tpcr")));
  EXPECT_EQ(out.cif, Test_Support::File_Lines(Test_Support::Data_Path("molecule_geometry.cif")));
  EXPECT_EQ(out.listing,
            Test_Support::File_Lines(Test_Support::Data_Path("molecule_restraints.lis")));
  // All six arrays are filled: operators 1..4 and deviations above 0.
  for (int i = 0; i < s.atoms.natoms; ++i) {
    EXPECT_EQ(Coordination_Info.Neighbour_Count[i],
              static_cast<int>(s.neighbours.at(s.atoms.atom[i].label).size()));
    for (int e = 0; e < Coordination_Info.Neighbour_Count[i]; ++e) {
      EXPECT_GE(Coordination_Info.Neighbour_Operator[i][e], 1);
      EXPECT_LE(Coordination_Info.Neighbour_Operator[i][e], 4);
      EXPECT_GT(Coordination_Info.Neighbour_Sigma[i][e], 0.0f);
    }
  }
  // Written under a temporary name beside it: nothing of that is left.
  for (const auto& e : std::filesystem::directory_iterator("."))
    EXPECT_NE(e.path().filename().string().rfind("molecule.tpcr.tmp", 0), 0u) << e.path();
}

TEST(RestraintsFile, ReadBackAndWrittenAgainIsTheSameFile) {
  const Reference_Structure s = Molecule();
  Restraints(s, 3.5f, 2.6f, "roundtrip.tpcr", false);
  Restraints_Document doc;
  ASSERT_TRUE(Read_Restraints_File("roundtrip.tpcr", doc)) << Err_Geom_Mess;
  EXPECT_EQ(doc.Angle_Blocks.size(), 6u);
  EXPECT_FALSE(doc.Distances.empty());
  EXPECT_EQ(doc.Distances.size(), doc.DFIX.size());
  const int u = File_Units::Free_Unit();
  File_Units::Open(u, "roundtrip_again.tpcr", {.status = File_Units::Status::Replace});
  Write_Restraints_Document(doc, u);
  File_Units::Close(u);
  EXPECT_EQ(Contents("roundtrip.tpcr"), Contents("roundtrip_again.tpcr"));
}

// Carriage returns that reach the last column of a DFIX or AFIX line: the
// line kept reads back the same from the file written of it.
TEST(RestraintsFile, CarriageReturnsAtTheEndOfAKeptLineReadBack) {
  const Reference_Structure s = Molecule();
  Restraints(s, 3.5f, 2.6f, "returns.tpcr", false);
  auto lines = Test_Support::File_Lines("returns.tpcr");
  int edited = 0;
  for (auto& l : lines)
    if ((l.rfind("DFIX ", 0) == 0 || l.rfind("AFIX ", 0) == 0) && edited < 2) {
      l = std::string(ORBX_Kit::Trim_Right(l));
      l.resize(120, ' ');
      l += std::string(20, '\r');
      ++edited;
    }
  ASSERT_EQ(edited, 2);
  {
    std::ofstream out("returns.tpcr");
    for (const auto& l : lines) out << l << "\n";
  }
  Restraints_Document doc, back;
  ASSERT_TRUE(Read_Restraints_File("returns.tpcr", doc)) << Err_Geom_Mess;
  const int u = File_Units::Free_Unit();
  File_Units::Open(u, "returns_again.tpcr", {.status = File_Units::Status::Replace});
  Write_Restraints_Document(doc, u);
  File_Units::Close(u);
  ASSERT_TRUE(Read_Restraints_File("returns_again.tpcr", back)) << Err_Geom_Mess;
  EXPECT_EQ(back.DFIX, doc.DFIX);
  EXPECT_EQ(back.AFIX, doc.AFIX);
}

TEST(RestraintsFile, RepeatsByAtomPairAndPrintedValues) {
  // NaCl: every Na-Cl distance is the same; one distance line and one DFIX
  // line, while the CIF loop lists all six bonds of Na.
  const auto all = Test_Support::Read_Structures();
  const Reference_Structure& nacl = all.at(0);
  const Outputs out = Restraints(nacl, 3.0f, 0.0f, "nacl.tpcr", false);
  Restraints_Document doc;
  ASSERT_TRUE(Read_Restraints_File("nacl.tpcr", doc)) << Err_Geom_Mess;
  EXPECT_EQ(doc.Distances.size(), 1u);
  EXPECT_EQ(doc.DFIX.size(), 1u);
  // No angles below dangl = 0: no help lines, no AFIX lines.
  EXPECT_TRUE(doc.Angle_Blocks.empty());
  EXPECT_TRUE(doc.AFIX.empty());
  int bonds = 0;
  for (const auto& l : out.cif) bonds += l.rfind("Na1   Cl1", 0) == 0;
  EXPECT_EQ(bonds, 6);
}

TEST(RestraintsFile, CapacityIsCountedNotOverwritten) {
  // Sixty atoms in general positions of P 1: far more than 500 different
  // distances.
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  std::vector<std::pair<std::string, std::array<float, 3>>> list;
  for (int k = 0; k < 60; ++k)
    list.push_back({"C" + std::to_string(k + 1), {u(rng), u(rng), u(rng)}});
  Reference_Structure s;
  ORBX_Cell::Build_Cell_Metrics({9, 10, 11}, {90, 90, 90}, s.cell);
  ORBX_Space_Groups::Set_SpaceGroup("P 1", s.group);
  s.atoms = Test_Support::Atoms(list);
  Restraints(s, 5.5f, 2.5f, "many.tpcr", false);
  Restraints_Document doc;
  ASSERT_TRUE(Read_Restraints_File("many.tpcr", doc)) << Err_Geom_Mess;
  EXPECT_EQ(static_cast<int>(doc.Distances.size()), Max_Restraint_Lines);
  EXPECT_GT(doc.Distances_Left_Out, 0);
  // The 500th line is the 500th distinct distance found, not a later one.
  const auto lines = Test_Support::File_Lines("many.tpcr");
  EXPECT_NE(lines.back().find("left out"), std::string::npos);
}

TEST(RestraintsFile, TooManyDistancesStillCompletesTheFiles) {
  Reference_Structure s;
  ORBX_Cell::Build_Cell_Metrics({0.5f, 0.5f, 0.5f}, {90, 90, 90}, s.cell);
  ORBX_Space_Groups::Set_SpaceGroup("P 1", s.group);
  s.atoms = Test_Support::Atoms({{"X", {0, 0, 0}}});
  const Outputs out = Restraints(s, 1.5f, 0.0f, "overflow.tpcr");
  EXPECT_TRUE(Err_Geom);
  EXPECT_EQ(Err_Geom_Mess, " => Too many distances around atom:   X  ");
  Restraints_Document doc;
  EXPECT_TRUE(Read_Restraints_File("overflow.tpcr", doc)) << Err_Geom_Mess;
  EXPECT_FALSE(out.cif.empty());
  EXPECT_EQ(out.cif.front(), " ");
}

TEST(RestraintsFile, ReaderNamesFileAndLine) {
  const Reference_Structure s = Molecule();
  Restraints(s, 3.5f, 2.6f, "broken.tpcr", false);
  auto lines = Test_Support::File_Lines("broken.tpcr");
  // A distance line that does not read.
  std::size_t k = 0;
  while (k < lines.size() && lines[k].find(" At1   At2") != 0) ++k;
  ASSERT_LT(k + 1, lines.size());
  lines[k + 1] = "  C1    C2   xx";
  {
    std::ofstream out("broken.tpcr");
    for (const auto& l : lines) out << l << "\n";
  }
  Restraints_Document doc;
  EXPECT_FALSE(Read_Restraints_File("broken.tpcr", doc));
  EXPECT_TRUE(Err_Geom);
  EXPECT_NE(Err_Geom_Mess.find("broken.tpcr, line " + std::to_string(k + 2)), std::string::npos)
      << Err_Geom_Mess;
  EXPECT_FALSE(Read_Restraints_File("no_such_file.tpcr", doc));
  EXPECT_NE(Err_Geom_Mess.find("no_such_file.tpcr"), std::string::npos);
}

// A file whose lines hold values their columns cannot hold again (a
// translation of -500000 read from a free field, a distance of 1e7) is
// refused naming the line, so that whatever reads writes back readably.
TEST(RestraintsFile, ValuesThatDoNotFitTheirColumnsAreRefused) {
  const Reference_Structure s = Molecule();
  Restraints(s, 3.5f, 2.6f, "wide.tpcr", false);
  const auto lines = Test_Support::File_Lines("wide.tpcr");
  std::size_t angle = 0, distance = 0;
  while (angle < lines.size() && lines[angle].rfind("=> Help", 0) != 0) ++angle;
  while (distance < lines.size() && lines[distance].find(" At1   At2") != 0) ++distance;
  ASSERT_LT(angle + 1, lines.size());
  ASSERT_LT(distance + 1, lines.size());
  struct Case {
    const char* what;
    std::size_t line;
    std::size_t column;  // 0-based start of the field replaced
    std::string field;
  } cases[] = {{"a translation of the angle line", angle + 1, 48, "-500000."},
               {"a distance", distance + 1, 2 + 15 + 30 + 5, "1.0e+07"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto edited = lines;
    ASSERT_GE(edited[c.line].size(), c.column + c.field.size()) << edited[c.line];
    edited[c.line].replace(c.column, c.field.size(), c.field);
    {
      std::ofstream out("wide.tpcr");
      for (const auto& l : edited) out << l << "\n";
    }
    Restraints_Document doc;
    EXPECT_FALSE(Read_Restraints_File("wide.tpcr", doc)) << edited[c.line];
    EXPECT_NE(Err_Geom_Mess.find("does not fit its columns"), std::string::npos) << Err_Geom_Mess;
    EXPECT_NE(Err_Geom_Mess.find("wide.tpcr, line " + std::to_string(c.line + 1)), std::string::npos)
        << Err_Geom_Mess;
  }
}

// A translation of -5000 does not fit the columns of its line and is
// written as asterisks that the reader refuses: the file written before is
// kept, the new lines go to the ".new" file and the listing names the field.
TEST(RestraintsFile, ALineThatDoesNotReadBackKeepsTheFile) {
  const Reference_Structure s = Molecule();
  Restraints(s, 3.5f, 2.6f, "kept.tpcr", false);
  Restraints_Document doc;
  ASSERT_TRUE(Read_Restraints_File("kept.tpcr", doc)) << Err_Geom_Mess;
  ASSERT_FALSE(doc.Distances.empty());
  ASSERT_FALSE(doc.Angle_Blocks.empty());
  ASSERT_FALSE(doc.Angle_Blocks.front().Lines.empty());
  const std::string old_text = Contents("kept.tpcr");
  struct Case {
    const char* what;
    std::function<void(Restraints_Document&)> set;
  };
  const Case cases[] = {
      {"distance", [](Restraints_Document& d) { d.Distances.front().T[0] = -5000.0f; }},
      {"angle",
       [](Restraints_Document& d) { d.Angle_Blocks.front().Lines.front().T1[0] = -5000.0f; }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::filesystem::remove("kept.new");
    Restraints_Document bad = doc;
    k.set(bad);
    Reset_Error_Geom();
    const int lun = File_Units::Free_Unit();
    File_Units::Open(lun, "kept.lis", {.status = File_Units::Status::Replace});
    const int unit = File_Units::Free_Unit(lun + 1);
    const Read_Back_Guard::Result r =
        Internal::Write_Restraints_Checked(bad, "kept.tpcr", unit, lun);
    File_Units::Close(lun);
    EXPECT_EQ(r.outcome, Read_Back_Guard::Outcome::Set_Aside);
    EXPECT_EQ(r.field, "T1");
    EXPECT_EQ(Contents("kept.tpcr"), old_text);
    EXPECT_EQ(Contents("kept.new"), Internal::Restraints_Text(bad));
    EXPECT_TRUE(Err_Geom);
    EXPECT_NE(Err_Geom_Mess.find("kept.new"), std::string::npos) << Err_Geom_Mess;
    bool named = false;
    for (const std::string& l : Test_Support::File_Lines("kept.lis"))
      named = named || l.find(" => The value of T1 does not fit its field") == 0;
    EXPECT_TRUE(named);
  }
  // The document as read replaces the file.
  Reset_Error_Geom();
  const int unit = File_Units::Free_Unit();
  EXPECT_EQ(Internal::Write_Restraints_Checked(doc, "kept.tpcr", unit, 0).outcome,
            Read_Back_Guard::Outcome::Replaced);
  EXPECT_FALSE(Err_Geom);
}
