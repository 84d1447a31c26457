// The atom lists of the viewer: default looks, vector operations, generated
// sites against gemmi's orbits, the atom list, and the bond search against a
// numpy search over the 27 translations (tools/structure_viewer/).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>

#include "structure_viewer/vistrelle/scene_lists.h"
#include "structure_viewer/vistrelle/tests/support/reference_lines.h"
#include "structure_viewer/vistrelle/vtl_scene.h"

namespace sl = Scene_Lists;
namespace vs = Vtl_Scene;

namespace {

// Symbols match by case: the first letter must be upper case, the second may be either, so "FE" is
// found and "fE" is not. "O2" fails because a one-letter symbol needs a blank after it, and ""
// because it is shorter than Species_Width. "Ne" is listed: its entry is grey too, and only the
// radius 0.38 tells it from an unlisted species.
TEST(Default_Looks, TableFormsAndUnlistedSpecies) {
  struct Case {
    const char* species;
    sl::Colour colour;
    float radius;
  };
  const sl::Colour grey{0.5f, 0.5f, 0.5f, 1.0f};
  const Case cases[] = {
      {"Fe", {0.62f, 0.31f, 0.01f, 1}, 0.75f}, {"FE", {0.62f, 0.31f, 0.01f, 1}, 0.75f},
      {"fe", grey, 1.0f},                      {"fE", grey, 1.0f},
      {"Rb", {0.55f, 0.05f, 0.59f, 1}, 1.70f}, {"RB", {0.55f, 0.05f, 0.59f, 1}, 1.70f},
      {"H ", {0.80f, 0.80f, 0.80f, 1}, 0.37f}, {"D ", grey, 1.0f},
      {"O2", grey, 1.0f},                      {"Ne", grey, 0.38f},
      {"K ", {0.10f, 0.70f, 0.23f, 1}, 1.52f}, {"Rn", {0.35f, 0.35f, 0.59f, 1}, 1.20f},
      {"h ", grey, 1.0f},                      {"", grey, 1.0f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sl::Default_Atom_Colour(c.species), c.colour) << c.species;
    EXPECT_EQ(sl::Default_Atom_Radius(c.species), c.radius) << c.species;
  }
}

// On the z axis the azimuth is set to 0, and the zero vector gets elevation 90. For (0, -3, 4): r
// = 5, azimuth atan2(-3, 0) = -90 degrees, elevation 90 - acos(4 / 5) = 90 - 36.8699 = 53.1301.
TEST(Vector_Operations, AzimuthElevationNormAndDot) {
  struct Case {
    sl::Vec3 u, want;
  };
  const Case cases[] = {{{0, 0, 2}, {2, 0, 90}},          {{0, 0, -2}, {2, 0, -90}},
                        {{1, 1, 0}, {1.414214f, 45, 0}},  {{-1, 0, 0}, {1, 180, 0}},
                        {{0, -3, 4}, {5, -90, 53.1301f}}, {{0, 0, 0}, {0, 0, 90}}};
  for (const Case& c : cases) {
    const sl::Vec3 got = sl::Vector_To_Azimuth_Elevation(c.u);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], c.want[i], 2e-4f) << i;
  }
  EXPECT_EQ(sl::Vector_Dot({1, 2, 3}, {4, 5, 6}), 32.0f);
  // Exact comparison works here because the sum 9 + 16 + 144 = 169 and its root have no rounding;
  // the quotients 3 / 5 and 4 / 5 below do.
  EXPECT_EQ(sl::Vector_Norm({3, 4, 12}), 13.0f);
  const sl::Vec3 n = sl::Vector_Normalize({0, 3, 4});
  EXPECT_FLOAT_EQ(n[1], 0.6f);
  EXPECT_FLOAT_EQ(n[2], 0.8f);
}

// ---- Reference sites and bonds --------------------------------------------------------

struct Ref_Search {
  // Labels, or species when by_species is set.
  std::string n1, n2;
  float dmin = 0, dmax = 0;
  bool by_species = false;
  // Fractional coordinates of the two ends, first end then second; Same_Bond expects the first end
  // to lie in the cell.
  std::vector<std::array<float, 6>> bonds;
};
struct Ref_Case {
  std::string name, group;
  // Three edge lengths, then three angles, as Scene_Of hands them on.
  std::array<float, 6> cell{};
  struct Atom {
    std::string label, species;
    sl::Vec3 x{};
  };
  std::vector<Atom> atoms;
  std::map<std::string, std::vector<sl::Vec3>> sites;
  std::vector<Ref_Search> searches;
};

// Each key after CASE fills the case begun last, so a CASE line has to come first: back() on an
// empty vector is undefined.
std::vector<Ref_Case> Read_Reference() {
  std::vector<Ref_Case> cases;
  Reference_Lines::For_Each_Line("sites_and_bonds.txt", [&](const std::string& key,
                                                            std::istringstream& w,
                                                            std::istream& in) {
    if (key == "CASE") {
      cases.emplace_back();
      w >> cases.back().name;
    } else if (key == "GROUP") {
      // The symbol contains blanks, as in "P m m m", so the rest of the line is taken after
      // skipping the leading ones.
      std::getline(w >> std::ws, cases.back().group);
    } else if (key == "CELL") {
      for (float& c : cases.back().cell) w >> c;
    } else if (key == "ATOM") {
      Ref_Case::Atom a;
      w >> a.label >> a.species >> a.x[0] >> a.x[1] >> a.x[2];
      cases.back().atoms.push_back(a);
    } else if (key == "SITES") {
      std::string label;
      int n = 0;
      w >> label >> n;
      auto& s = cases.back().sites[label];
      // The numbers come from the file's stream, not from the words of this line. The last >>
      // leaves its line end unread, so the next getline gives an empty line whose empty key
      // matches no branch.
      for (int i = 0; i < n; ++i) {
        sl::Vec3 x{};
        in >> x[0] >> x[1] >> x[2];
        s.push_back(x);
      }
    } else if (key == "BONDS") {
      Ref_Search r;
      int n = 0, b = 0;
      w >> r.n1 >> r.n2 >> r.dmin >> r.dmax >> b >> n;
      r.by_species = b != 0;
      for (int i = 0; i < n; ++i) {
        std::array<float, 6> s{};
        for (float& c : s) in >> c;
        r.bonds.push_back(s);
      }
      cases.back().searches.push_back(r);
    }
  });
  return cases;
}

// The scene of a reference case: its cell, group and atoms.
vs::Scene Scene_Of(const Ref_Case& c) {
  vs::Scene s;
  vs::Scene_Set_Cell(s, {c.cell[0], c.cell[1], c.cell[2]}, {c.cell[3], c.cell[4], c.cell[5]});
  // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot stand in a
  // function that returns a scene.
  EXPECT_TRUE(vs::Scene_Set_SpaceGroup(s, c.group)) << c.group;
  for (const auto& a : c.atoms) vs::Atom_List_Append(s, a.label, a.species, a.x, 1.0f, false, {});
  return s;
}

// The largest difference along one axis, in fractions of the cell and not in angstroms, after
// whole cells are taken off. For 0.99995 and 0.00002 the difference 0.99993 rounds to 1, which
// leaves 0.00007.
float Distance_Modulo_Cells(const sl::Vec3& a, const sl::Vec3& b) {
  float m = 0;
  for (int i = 0; i < 3; ++i) {
    const float d = a[i] - b[i];
    m = std::max(m, std::fabs(d - std::round(d)));
  }
  return m;
}

TEST(Generated_Sites, EqualGemmisOrbitOnceModuloLatticeTranslations) {
  const auto cases = Read_Reference();
  ASSERT_EQ(cases.size(), 4u);
  for (const Ref_Case& c : cases) {
    const vs::Scene s = Scene_Of(c);
    for (const sl::Atom_Node& node : s.Atoms.Nodes()) {
      // Entries hold their labels padded with blanks, while the reference keys are bare words, so
      // the label is cut at its first blank.
      const std::string label(node.Entry.Label.substr(0, node.Entry.Label.find(' ')));
      // at() throws for a label without reference sites, where [] would quietly compare with an
      // empty list.
      const auto& want = c.sites.at(label);
      const auto& got = node.Entry.Equivalents;
      EXPECT_EQ(got.size(), want.size()) << c.name << " " << label;
      for (const sl::Vec3& w : want) {
        int matches = 0;
        for (const sl::Vec3& g : got) matches += Distance_Modulo_Cells(g, w) < 2e-4f;
        // Exactly one match per reference site, together with the equal counts above, rules out
        // both duplicated and surplus sites as long as the reference sites differ.
        EXPECT_EQ(matches, 1) << c.name << " " << label << " site " << w[0] << " " << w[1] << " "
                              << w[2];
      }
      // Every site lies in the cell.
      for (const sl::Vec3& g : got)
        for (float x : g) EXPECT_TRUE(x >= 0.0f && x < 1.0f) << c.name << " " << x;
    }
  }
}

// A bond in the reference's canonical forms: shifted so that its first end
// lies in the cell, in either direction.
std::array<std::array<float, 6>, 2> Forms(const std::array<float, 6>& b) {
  std::array<std::array<float, 6>, 2> f{};
  for (int dir = 0; dir < 2; ++dir) {
    const float* u = dir == 0 ? &b[0] : &b[3];
    const float* v = dir == 0 ? &b[3] : &b[0];
    for (int i = 0; i < 3; ++i) {
      // The margin keeps rounding at a cell face from moving the bond by a whole cell: 0.99998
      // gives s = 1 and becomes -0.00002, close to a reference at 0. Both ends move by the same s,
      // so the bond keeps its length and direction.
      const float s = std::floor(u[i] + 5e-5f);
      f[dir][i] = u[i] - s;
      f[dir][i + 3] = v[i] - s;
    }
  }
  return f;
}

// Only the first argument is brought into canonical form; the second must already be in one, or
// equal bonds in different cells compare as different. The limit applies to each fractional
// coordinate.
bool Same_Bond(const std::array<float, 6>& mine, const std::array<float, 6>& ref) {
  for (const auto& f : Forms(mine)) {
    float m = 0;
    for (int i = 0; i < 6; ++i) m = std::max(m, std::fabs(f[i] - ref[i]));
    if (m < 4e-4f) return true;
  }
  return false;
}

TEST(Bond_Search, EqualsTheNumpySearchOverTheTwentySevenTranslations) {
  for (const Ref_Case& c : Read_Reference()) {
    const vs::Scene s = Scene_Of(c);
    for (const Ref_Search& r : c.searches) {
      const auto a = r.by_species ? s.Atoms.Find_Species(r.n1) : s.Atoms.Find(r.n1);
      const auto b = r.by_species ? s.Atoms.Find_Species(r.n2) : s.Atoms.Find(r.n2);
      const auto pairs = sl::Find_Bonds_In_Range(a, b, r.dmin, r.dmax, r.by_species, {},
                                                 vs::Scene_Cr_Orth(s));
      const bool same = r.n1 == r.n2;
      // A group searched against itself gives each unordered pair once, and also each atom with
      // itself, since an atom can be bonded to its own images. Two atoms give 2 x 3 / 2 = 3
      // records.
      EXPECT_EQ(pairs.size(), same ? a.size() * (a.size() + 1) / 2 : a.size() * b.size());
      for (const auto& p : pairs) EXPECT_FALSE(p.Segments.empty());
      // Distinct bonds found, each matched by one of the reference; a pair
      // without a bond holds only its segment of zeros.
      std::vector<std::array<float, 6>> distinct;
      for (const auto& p : pairs)
        for (const auto& seg : p.Segments) {
          // The zero segment only marks a pair without bonds. It must stand alone in its record,
          // and counted as a bond it would spoil the comparison with the reference.
          if (seg == std::array<float, 6>{}) {
            EXPECT_EQ(p.Segments.size(), 1u);
            continue;
          }
          bool known = false;
          // One bond can turn up again from its other end or shifted by a cell. The stored bond is
          // passed through Forms because Same_Bond wants its second argument canonical.
          for (const auto& d : distinct) known = known || Same_Bond(seg, Forms(d)[0]);
          if (!known) distinct.push_back(seg);
        }
      const std::string what = c.name + " " + r.n1 + "-" + r.n2;
      // Equal counts and a match for every reference bond together show that no bond is missing
      // and none is extra.
      EXPECT_EQ(distinct.size(), r.bonds.size()) << what;
      for (const auto& ref : r.bonds) {
        bool found = false;
        for (const auto& d : distinct) found = found || Same_Bond(d, ref);
        EXPECT_TRUE(found) << what << " misses " << ref[0] << " " << ref[1] << " " << ref[2]
                           << " - " << ref[3] << " " << ref[4] << " " << ref[5];
      }
    }
  }
}

// Distances at the limits: one equal to dmin is kept, positions 0.01 A apart
// or closer are never bonded; a pair without bonds keeps its record, with one
// segment of zeros and its colours; a given colour paints both ends.
TEST(Bond_Search, LimitsZeroSegmentAndColours) {
  vs::Scene s;
  // With 2 A edges, B at x = 0.75 and its image at -0.25 are each half an edge from A. Quarters
  // and halves are exact in binary, so the coordinates bring no rounding into a test where dmin
  // equals dmax.
  vs::Scene_Set_Cell(s, {2, 2, 2}, {90, 90, 90});
  vs::Atom_List_Append(s, "A", "C ", {0.25f, 0.5f, 0.5f}, 1, false, {});
  vs::Atom_List_Append(s, "B", "O ", {0.75f, 0.5f, 0.5f}, 1, false, {});
  vs::Atom_List_Append(s, "C", "N ", {0.252f, 0.5f, 0.5f}, 1, false, {});
  const auto A = s.Atoms.Find("A"), B = s.Atoms.Find("B"), C = s.Atoms.Find("C");
  const sl::Mat3 m = vs::Scene_Cr_Orth(s);
  // A - B is 1.0 A exactly, both ways along x.
  auto p = sl::Find_Bonds_In_Range(A, B, 1.0f, 1.0f, false, {}, m);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].Segments.size(), 2u);
  EXPECT_EQ(p[0].Colour1, sl::Default_Atom_Colour("C "));
  EXPECT_EQ(p[0].Colour2, sl::Default_Atom_Colour("O "));
  p = sl::Find_Bonds_In_Range(A, B, 0.5f, 1.0f, false, sl::Colour{1, 0, 1, 1}, m);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].Colour1, (sl::Colour{1, 0, 1, 1}));
  EXPECT_EQ(p[0].Colour2, (sl::Colour{1, 0, 1, 1}));
  // The plain search's order: A's site, then the translation (-1 first).
  EXPECT_EQ(p[0].Segments[0][3], -0.25f);
  EXPECT_EQ(p[0].Segments[1][3], 0.75f);
  // Ranges without a bond: above A - B, A - C 0.004 A apart (never a bond
  // even from dmin 0), dmin above dmax, dmax at or below 0.01 A.
  const sl::Colour green{0.1f, 0.9f, 0.2f, 1};
  const struct {
    const char* what;
    // Refers to the lists B and C above, which outlive the table.
    const std::vector<sl::Atom_Entry>& b;
    float dmin, dmax;
    std::optional<sl::Colour> colour;
  } none[] = {{"above", B, 1.0001f, 1.5f, {}},
              {"same place", C, 0.0f, 0.5f, {}},
              {"dmin>dmax", B, 2.0f, 1.0f, green},
              {"dmax 0.01", B, 0.0f, 0.01f, green},
              {"dmax 0", B, 0.0f, 0.0f, {}}};
  for (const auto& c : none) {
    p = sl::Find_Bonds_In_Range(A, c.b, c.dmin, c.dmax, false, c.colour, m);
    ASSERT_EQ(p.size(), 1u) << c.what;
    ASSERT_EQ(p[0].Segments.size(), 1u) << c.what;
    EXPECT_EQ(p[0].Segments[0], (std::array<float, 6>{})) << c.what;
    EXPECT_EQ(p[0].Colour1, c.colour.value_or(sl::Default_Atom_Colour("C "))) << c.what;
    EXPECT_EQ(p[0].Colour2, c.colour.value_or(c.b[0].Colour_)) << c.what;
  }
  // One record per pair examined, A first: 3 x 3 for two groups, 3 x 4 / 2
  // for one group with itself; the pairs without bonds among them keep
  // their place.
  vs::Scene t;
  vs::Scene_Set_Cell(t, {10, 10, 10}, {90, 90, 90});
  // The three atoms share one label, so Find returns them as one group; with 10 A edges, a step of
  // 0.1 in x is 1 A.
  for (float x : {0.1f, 0.2f, 0.6f})
    vs::Atom_List_Append(t, "Fe1", "Fe", {x, 0.5f, 0.5f}, 1, false, {});
  for (float x : {0.3f, 0.7f, 0.9f})
    vs::Atom_List_Append(t, "O1", "O ", {x, 0.5f, 0.5f}, 1, false, {});
  const auto fe = t.Atoms.Find("Fe1"), o = t.Atoms.Find("O1");
  const sl::Mat3 mt = vs::Scene_Cr_Orth(t);
  auto zero = [](const sl::Bond_Pair& q) {
    return q.Segments.size() == 1 && q.Segments[0] == std::array<float, 6>{};
  };
  p = sl::Find_Bonds_In_Range(fe, o, 0.5f, 1.5f, false, {}, mt);
  ASSERT_EQ(p.size(), 9u);
  // Bonded: Fe 0.2 - O 0.3 and Fe 0.6 - O 0.7 only (1 A each).
  for (int k = 0; k < 9; ++k) EXPECT_EQ(zero(p[k]), k != 3 && k != 7) << k;
  EXPECT_EQ(p[3].Segments[0][3], 0.3f);
  EXPECT_EQ(p[7].Segments[0][3], 0.7f);
  p = sl::Find_Bonds_In_Range(fe, fe, 0.5f, 1.5f, false, {}, mt);
  ASSERT_EQ(p.size(), 6u);
  // (1,1) (2,1) (2,2) (3,1) (3,2) (3,3): only 0.1 - 0.2 is bonded.
  for (int k = 0; k < 6; ++k) EXPECT_EQ(zero(p[k]), k != 1) << k;
  // An empty group forms no pairs, so there is not even a record with a zero segment.
  EXPECT_TRUE(sl::Find_Bonds_In_Range(fe, {}, 0.5f, 1.0f, false, {}, mt).empty());
}

TEST(Atom_List, FindNamesReadWriteAndFlags) {
  vs::Scene s;
  vs::Scene_Set_SpaceGroup(s, "P 1");
  vs::Atom_List_Append(s, "Fe1", "Fe", {1.0f, 2.5f, -0.25f}, 0.75f, false, {});
  vs::Atom_List_Append(s, "H1", "H ", {0.1f, 0.1f, 0.1f}, 0.37f, false, sl::Colour{1, 0, 0, 1});
  vs::Atom_List_Append(s, "Fe1", "Fe", {0.5f, 0.5f, 0.5f}, 0.75f, true, {});
  sl::Atom_List& l = s.Atoms;
  EXPECT_EQ(l.Find("Fe1").size(), 2u);
  EXPECT_TRUE(l.Find("fe1").empty());
  EXPECT_EQ(l.Find_Species("H ").size(), 1u);
  const auto names = l.Names();
  ASSERT_EQ(names.size(), 4u);
  // A name is the species, a blank and the label padded to ten characters; one entry for a new
  // atom follows the three real ones.
  EXPECT_EQ(names[0], "Fe Fe1       ");
  EXPECT_EQ(names[3], "-New atom-   ");
  const sl::Atom_Values v = l.Read(1);
  // Appending brings the position into the cell: 1.0 becomes 0, 2.5 becomes 0.5 and -0.25 becomes
  // 0.75.
  EXPECT_EQ(v.Position, (sl::Vec3{0, 0.5f, 0.75f}));
  EXPECT_TRUE(v.Colour_Is_Default);
  EXPECT_EQ(v.Spare_Value, 0.5f);
  // Read counts from 1. Numbers outside the list, here 0 and 9, give placeholder values instead of
  // failing.
  EXPECT_EQ(l.Read(0).Label, "???       ");
  EXPECT_EQ(l.Read(9).Species, "??");
  // A colour of its own, then the table's again.
  sl::Atom_Changes c;
  c.Colour_ = sl::Colour{0, 0, 1, 1};
  l.Write(1, c, s.Group, false);
  EXPECT_FALSE(l.Read(1).Colour_Is_Default);
  c = {};
  c.Colour_Reset = true;
  c.Position = sl::Vec3{1.25f, 0, 0};
  l.Write(1, c, s.Group, false);
  EXPECT_TRUE(l.Read(1).Colour_Is_Default);
  EXPECT_EQ(l.Read(1).Position[0], 1.25f);  // stored as given
  // Write keeps 1.25 as the position but reduces the generated site to 0.25. Nodes() counts from
  // 0, so its entry 0 is the atom that Read calls 1.
  EXPECT_FLOAT_EQ(l.Nodes()[0].Entry.Equivalents[0][0], 0.25f);
  l.Flag_All(true);
  // Hides every atom and then shows the hydrogens again, so Fe1 stays hidden while H1 is visible.
  l.Flag_Hydrogens(false);
  EXPECT_TRUE(l.Read(1).Hidden);
  EXPECT_FALSE(l.Read(2).Hidden);
  // Numbers outside 1 to 3 remove nothing; removing atom 1 afterwards moves H1 up into its place.
  l.Remove(0);
  l.Remove(4);
  EXPECT_EQ(l.Count(), 3);
  l.Remove(1);
  EXPECT_EQ(l.Read(1).Label, "H1        ");
}

TEST(Atom_Entry, MoleculeModeAndOriginNudge) {
  ORBX_Space_Groups::SpaceGroup_Record g;
  ORBX_Space_Groups::Set_SpaceGroup("P m m m", g);
  const sl::Atom_Entry origin =
      sl::Atom_Entry_Create("O", "O ", {0, 0, 0}, 0.5f, 1, {}, g, false);
  ASSERT_EQ(origin.Equivalent_Count(), 1);
  // An atom exactly on the origin has its site moved by 1e-4 along each axis, and the mirror
  // images still count as one site.
  EXPECT_EQ(origin.Equivalents[0], (sl::Vec3{1e-4f, 1e-4f, 1e-4f}));
  // (0, 1/2, 0) is one site, not two (its nudged image is the same site).
  const sl::Atom_Entry edge =
      sl::Atom_Entry_Create("E", "O ", {0, 0.5f, 0}, 0.5f, 1, {}, g, false);
  EXPECT_EQ(edge.Equivalent_Count(), 1);
  // Coordinates keep their digits and land in [0, 1); one below -10 is kept
  // in (-1, 0], and its site still lies in the cell.
  const sl::Atom_Entry far =
      sl::Atom_Entry_Create("F", "O ", {0.1f, -10.3f, 2.5f}, 0.5f, 1, {}, g, false);
  EXPECT_EQ(far.Position[0], 0.1f);
  EXPECT_NEAR(far.Position[1], -0.3f, 1e-6);
  EXPECT_EQ(far.Position[2], 0.5f);
  // P m m m has eight operators, but z = 1/2 maps onto itself modulo a cell, so only the signs of
  // x and y give new sites: 2 x 2 = 4.
  ASSERT_EQ(far.Equivalent_Count(), 4);
  EXPECT_NEAR(far.Equivalents[0][1], 0.7f, 1e-6);
  const sl::Atom_Entry below =
      sl::Atom_Entry_Create("G", "O ", {-11.0f, -10.0f, -12.75f}, 0.5f, 1, {}, g, false);
  // Whole cells are taken off towards zero: -11 and -10 become 0, and -12.75 becomes -0.75, not
  // 0.25.
  EXPECT_EQ(below.Position, (sl::Vec3{0, 0, -0.75f}));
  // Adding 1 to -1e-9 rounds to exactly 1 in float, which lies outside [0, 1); the result has to
  // be 0.
  EXPECT_EQ(sl::Reduce_Into_Cell({-1e-9f, 1.0f, -0.25f}), (sl::Vec3{0, 0, 0.75f}));
  // With the last argument true the coordinates stay as given, even outside the cell, and the
  // group generates no further sites.
  const sl::Atom_Entry m = sl::Atom_Entry_Create("M", "O ", {1.5f, -2, 3}, 0.5f, 1, {}, g, true);
  EXPECT_EQ(m.Equivalent_Count(), 1);
  EXPECT_EQ(m.Position, (sl::Vec3{1.5f, -2, 3}));
}

}  // namespace
