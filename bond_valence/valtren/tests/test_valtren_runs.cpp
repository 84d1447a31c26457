// Whole runs of valtren on CFL and CIF files the tests write: bond-valence
// sums against pymatgen's (tests/data/valtren_bvs_reference.txt, made by
// tools/bond_valence/make_valtren_reference.py), the restraints and map
// files, the messages of the runs that stop, and the prompt.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "structure_files/orbx_structure_input.h"
#include "bond_valence/tests/support/program_run.h"
#include "bond_valence_sums/orbx_bond_valence.h"
#include "geometry_maps/orbx_geometry.h"
#include "reflections_patterns/tests/support/reference_data.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/format_io.h"
#include "text_math/tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;
using Text_Math_Test_Support::Read_Lines;

struct Ref_Atom {
  std::string label, element;
  int charge;
  std::array<float, 3> x;
  float occupancy = -1;  // as the CFL file gives it; < 0: the site's own
};
// A summary row: the neighbours of the other charge sign, their mean
// distance and the sum.
struct Ref_Row {
  float coord, mean_distance, sum;
};
struct Ref_Structure {
  std::array<float, 6> cell;
  std::string group;
  std::vector<Ref_Atom> atoms;
  std::vector<std::string> pairs;  // "CA+2 O-2 1.978017 0.31"
  std::map<std::string, float> sums;
  std::map<std::string, Ref_Row> rows;
  std::set<std::string> no_rows;  // atoms without a bond
};

std::string Ion(const std::string& element, int charge) {
  std::string s = element;
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s + (charge > 0 ? "+" : "-") + std::to_string(std::abs(charge));
}

std::map<std::string, Ref_Structure> Reference(float& radius,
                                               const char* file = "valtren_bvs_reference.txt") {
  const auto ref = Test_Support::Read_Reference(file);
  radius = std::stof(ref.at("radius")[0][0]);
  std::map<std::string, Ref_Structure> out;
  for (const auto& r : ref.at("struct")) {
    auto& s = out[r[0]];
    for (int i = 0; i < 6; ++i) s.cell[i] = std::stof(r[1 + i]);
    s.group = r[7];
    std::replace(s.group.begin(), s.group.end(), '_', ' ');
  }
  std::map<std::string, std::map<std::string, int>> charge;
  for (const auto& r : ref.at("atom")) {
    Ref_Atom a{r[1], r[2], std::stoi(r[3]), {std::stof(r[4]), std::stof(r[5]), std::stof(r[6])}};
    if (r.size() > 7) a.occupancy = std::stof(r[7]);
    charge[r[0]][r[2]] = a.charge;
    out[r[0]].atoms.push_back(a);
  }
  for (const auto& r : ref.at("pair")) {
    const std::string line = Ion(r[1], charge[r[0]][r[1]]) + " " + Ion(r[2], charge[r[0]][r[2]]) +
                             " " + r[3] + " " + r[4];
    auto& p = out[r[0]].pairs;
    if (std::find(p.begin(), p.end(), line) == p.end()) p.push_back(line);
  }
  auto records = [&](const char* key) {
    return ref.count(key) ? ref.at(key) : std::decay_t<decltype(ref.at(key))>{};
  };
  for (const auto& r : records("bvsum")) out[r[0]].sums[r[1]] = std::stof(r[2]);
  for (const auto& r : records("row"))
    out[r[0]].rows[r[1]] = {std::stof(r[2]), std::stof(r[3]), std::stof(r[4])};
  for (const auto& r : records("norow")) out[r[0]].no_rows.insert(r[1]);
  return out;
}

// The occupancy a CFL file gives a site: its multiplicity over the general one.
float Occupancy(const Ref_Structure& s, const Ref_Atom& a) {
  ORBX_Space_Groups::SpaceGroup_Record g;
  ORBX_Space_Groups::Set_SpaceGroup(s.group, g);
  return static_cast<float>(ORBX_Space_Groups::Site_Multiplicity(a.x, g)) /
         static_cast<float>(g.Multiplicity);
}

std::vector<std::string> Cfl(const Ref_Structure& s, const std::vector<std::string>& instructions) {
  std::vector<std::string> l = {"Title test structure",
                                Format_IO::Write("(a,6f10.4)", "Cell ", s.cell), "Spgr " + s.group};
  for (const auto& a : s.atoms)
    l.push_back(Format_IO::Write("(a,a,1x,a,3f9.5,2f9.5)", "Atom ", a.label,
                                 Ion(a.element, a.charge), a.x, 0.5f,
                                 a.occupancy < 0 ? Occupancy(s, a) : a.occupancy));
  l.insert(l.end(), instructions.begin(), instructions.end());
  return l;
}

std::vector<std::string> Cif(const Ref_Structure& s) {
  std::vector<std::string> l = {"data_test", "_symmetry_space_group_name_H-M '" + s.group + "'"};
  const char* names[] = {"a", "b", "c", "alpha", "beta", "gamma"};
  for (int i = 0; i < 6; ++i)
    l.push_back(std::string(i < 3 ? "_cell_length_" : "_cell_angle_") + names[i] + " " +
                Format_IO::Write("(f10.4)", s.cell[i]));
  l.insert(l.end(), {"loop_", "_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x",
                     "_atom_site_fract_y", "_atom_site_fract_z", "_atom_site_occupancy"});
  for (const auto& a : s.atoms)
    l.push_back(a.label + " " + a.element + Format_IO::Write("(3f9.5)", a.x) + " 1");
  return l;
}

// The BVSum column of a summary file, by label.
std::map<std::string, float> Summary_Sums(const std::vector<std::string>& lines) {
  static const std::regex row(R"(^\s+(\S+)\s+\d+\.\d+\s+.*\s(-?\d+\.\d+)\(\s*\d+\)\s*$)");
  std::map<std::string, float> out;
  std::smatch m;
  for (const auto& l : lines)
    if (std::regex_match(l, m, row)) out[m[1]] = std::stof(m[2]);
  return out;
}

// The rows of a summary file by label: coordination, mean distance, sum.
std::map<std::string, Ref_Row> Summary_Rows(const std::vector<std::string>& lines) {
  static const std::regex row(
      R"(^\s+(\S+)\s+(\d+\.\d+)\s+(\d+\.\d+)\(\s*\d+\)\s+\S+\s+\S+\s+(-?\d+\.\d+)\(\s*\d+\)\s*$)");
  std::map<std::string, Ref_Row> out;
  std::smatch m;
  for (const auto& l : lines)
    if (std::regex_match(l, m, row))
      out[m[1]] = {std::stof(m[2]), std::stof(m[3]), std::stof(m[4])};
  return out;
}

class Valtren_Run : public Bond_Valence_Test_Support::Program_Run {
 protected:
  Valtren_Run() : Program_Run("VALTREN", "valtren") {}
  int Run(const std::string& code) { return Program_Run::Run({code}); }
};

std::vector<std::string> Pymatgen_Instructions(const Ref_Structure& s, float radius) {
  std::vector<std::string> l = {Format_IO::Write("(a,f6.2,a)", "DMAX ", radius, " 0.0"), "TOL 300"};
  for (const auto& p : s.pairs) l.push_back("BVPAR " + p);
  return l;
}

void Expect_Sums(const std::string& name, const Ref_Structure& s,
                 const std::map<std::string, float>& got) {
  for (const auto& [label, want] : s.sums) {
    ASSERT_TRUE(got.count(label)) << name << " " << label;
    EXPECT_NEAR(got.at(label), want, 0.005) << name << " " << label;
  }
}

TEST_F(Valtren_Run, CflSumsEqualPymatgenWithItsPairParameters) {
  float radius = 0;
  for (const auto& [name, s] : Reference(radius)) {
    Write(name + ".cfl", Cfl(s, Pymatgen_Instructions(s, radius)));
    ASSERT_EQ(Run(name), 0) << name;
    Expect_Sums(name, s, Summary_Sums(Lines(name + "_sum.bvs")));
    // The summary reaches the terminal, printed by valtren itself.
    const auto term = Terminal();
    EXPECT_TRUE(
        Has(term, "  Title: Summary of Bond-Valence calculations for file: " + name + ".cfl"));
    Expect_Sums(name, s, Summary_Sums(term));
    EXPECT_EQ(term.back(), " => Results in File: " + name + ".bvs");
    const auto bvs = Lines(name + ".bvs");
    EXPECT_EQ(bvs.back(), " => Normal End of: PROGRAM VALTREN ");
    EXPECT_TRUE(Has(bvs, "  {--- BONDS DISTRIBUTIONS (UP TO  " +
                             Format_IO::Write("(f5.3)", radius) + " ) ---}"));
    // The space group goes to the terminal only.
    EXPECT_FALSE(Has(bvs, " => SYMM(  1): x,y,z"));
    EXPECT_TRUE(Has(term, " => SYMM(  1): x,y,z"));
  }
}

TEST_F(Valtren_Run, CifGivesACflFileThatCompletedGivesPymatgensSums) {
  float radius = 0;
  for (const auto& [name, s] : Reference(radius)) {
    // Lines the CIF grammar refuses (two values for one item, a quote not
    // closed) hide nothing else of the file.
    auto cif = Cif(s);
    cif.insert(cif.begin() + 1, {"_chemical_formula_sum Ti O2", "_journal_coden_ASTM 'open"});
    Write(name + ".cif", cif);
    ASSERT_EQ(Run(name), 0) << name;
    const auto term = Terminal();
    EXPECT_TRUE(Has(term, " => A CFL-file has been generated from CIF -> CFL_file.cfl")) << name;
    EXPECT_FALSE(Has(term, "Summary of Bond-Valence")) << name;
    const auto bvs = Lines(name + ".bvs");
    EXPECT_TRUE(Has(bvs, " => Data obtained from CIF file: " + name + ".cif"));
    EXPECT_TRUE(Has(bvs, "Distances less than")) << name;  // listed for every CIF
    auto cfl = Lines("CFL_file.cfl");
    ASSERT_FALSE(cfl.empty());
    EXPECT_EQ(cfl[0], "Title  CFL-file generated from CIF file: " + name + ".cif");
    // The user gives the charges and the instructions.
    std::size_t k = 0;
    for (auto& l : cfl)
      if (l.rfind("Atom", 0) == 0) {
        const auto hash = l.find('#');
        ASSERT_NE(hash, std::string::npos) << l;
        const auto end = l.find_last_not_of(' ', hash - 1) + 1;
        const auto begin = l.find_last_of(' ', end - 1) + 1;
        l.replace(begin, end - begin, std::to_string(s.atoms.at(k++).charge) + ".0");
      }
    EXPECT_EQ(k, s.atoms.size());
    for (const auto& i : Pymatgen_Instructions(s, radius)) cfl.push_back(i);
    Write(name + "_given.cfl", cfl);
    ASSERT_EQ(Run(name + "_given"), 0) << name;
    Expect_Sums(name, s, Summary_Sums(Lines(name + "_given_sum.bvs")));
  }
}

// The structures a user's file may hold at the edges: one atom, atoms on
// special positions of cubic and hexagonal groups, triclinic cells with
// angles near 60 and 120 degrees, settings other than the standard one
// (P 1 1 21/a, C 2/m in its I setting, R -3 on hexagonal and on
// rhombohedral axes), occupancies of 0 (taken as the site's own), a cell of
// 100 A; each run under a code with a blank as well.  The coordination,
// mean distance and sum of every atom equal those of gemmi's sites with
// pymatgen's sums (tests/data/valtren_edge_reference.txt, made by
// tools/bond_valence/make_valtren_edge_reference.py).
TEST_F(Valtren_Run, EdgeCaseStructuresGivePymatgensSums) {
  float radius = 0;
  const auto ref = Reference(radius, "valtren_edge_reference.txt");
  ASSERT_GE(ref.size(), 10u);
  for (const auto& [name, s] : ref) {
    for (const std::string code : {name, name + " copy"}) {
      SCOPED_TRACE(code);
      Write(code + ".cfl", Cfl(s, Pymatgen_Instructions(s, radius)));
      ASSERT_EQ(Run(code), 0);
      const auto bvs = Lines(code + ".bvs");
      ASSERT_FALSE(bvs.empty());
      EXPECT_EQ(bvs.back(), " => Normal End of: PROGRAM VALTREN ");
      const auto got = Summary_Rows(Lines(code + "_sum.bvs"));
      EXPECT_EQ(got.size(), s.rows.size());
      for (const auto& [label, want] : s.rows) {
        ASSERT_TRUE(got.count(label)) << label;
        EXPECT_NEAR(got.at(label).coord, want.coord, 0.005) << label;
        EXPECT_NEAR(got.at(label).mean_distance, want.mean_distance, 2e-4) << label;
        EXPECT_NEAR(got.at(label).sum, want.sum, 0.002) << label;
      }
      for (const auto& label : s.no_rows) EXPECT_FALSE(got.count(label)) << label;
    }
  }
}

TEST_F(Valtren_Run, RestraintsAndMapFiles) {
  float radius = 0;
  const auto ref = Reference(radius);
  const auto& s = ref.at("rutile");
  Write("rut.cfl", Cfl(s, {"RESTRAINTS", "MAP 8 8 6 TI+4 3.0", "DMAX 2.5 2.5"}));
  ASSERT_EQ(Run("rut"), 0);
  ORBX_Geometry::Restraints_Document doc;
  ASSERT_TRUE(ORBX_Geometry::Read_Restraints_File((dir_ / "ORBX_Restraints.tpcr").string(), doc))
      << ORBX_Geometry::Err_Geom_Mess;
  EXPECT_FALSE(doc.Distances.empty());
  EXPECT_TRUE(fs::exists(dir_ / "rut.map"));
  EXPECT_GT(fs::file_size(dir_ / "rut.map"), 0u);
  EXPECT_TRUE(Has(Lines("rut.bvs"), "Distances less than"));  // restraints list the distances
  // A map of no grid points is refused in so many words, and none is written.
  Write("flat.cfl", Cfl(s, {"MAP 8 0 6 TI+4 3.0"}));
  ASSERT_EQ(Run("flat"), 1);
  const std::string no_map = " => MAP needs at least one division along a, b and c: no map is made";
  EXPECT_TRUE(Has(Terminal(), no_map));
  EXPECT_TRUE(Has(Lines("flat.bvs"), no_map));
  EXPECT_FALSE(fs::exists(dir_ / "flat.map"));
}

TEST_F(Valtren_Run, Messages) {
  float radius = 0;
  const auto ref = Reference(radius);
  auto rutile = ref.at("rutile");
  auto uncharged = rutile;
  uncharged.atoms[1].charge = 0;
  struct Case {
    std::string what, code;
    std::vector<std::string> cfl;
    int status;
    std::string terminal, listing;  // listing empty: no listing file
  };
  auto plain = Cfl(rutile, {});
  auto zero = Cfl(uncharged, {});
  for (auto& l : zero) l = std::regex_replace(l, std::regex(" O-0 "), " O ");
  auto bad_pair = Cfl(rutile, {"BVPAR TI+4"});
  const std::vector<Case> cases = {
      {"missing file", "nothing", {}, 1, " File: nothing.cfl (or .cif) does'nt exist!", ""},
      {"code with extension", "abc.cfl", {}, 1, " File: abc.cfl.cfl (or .cif) does'nt exist!", ""},
      {"reader error",
       "broken",
       {"Title x", "Cell 1 2", "Spgr Q 9 9", "Atom"},
       1,
       " => PROGRAM VALTREN finished in error!",
       ""},
      {"charge 0", "nocharge", zero, 0, " => Normal End of: PROGRAM VALTREN ",
       " => Bond-Valence calculations imposible: ionic charges must be provided!"},
      {"bad pair line", "badpair", bad_pair, 1,
       "    Setting Table: ", " => PROGRAM VALTREN finished in error!"},
      {"a group that cannot be built",
       "nogroup",
       {"Title x", "Cell 5 5 5 60 60 60", "Spgr R -3 R", "Atom Al1 AL+3 0.35 0.35 0.35 0.5 0",
        "Atom O1 O-2 0.55 -0.05 0.25 0.5 0"},
       1,
       " => The space group of nogroup.cfl cannot be built: The symbol \"R -3 R\" is neither a "
       "tabulated space-group symbol nor a Hall symbol: Wrong rotation order R in the Hall "
       "symbol: R -3 R",
       ""},
      {"a map probe without parameters", "probe", Cfl(rutile, {"MAP 8 8 6 LI+1 3.0"}), 1,
       "The point atom LI+1 is not in the Species Table", " => PROGRAM VALTREN finished in error!"},
      {"normal end", "plain", plain, 0, " => Results in File: plain.bvs",
       " => Normal End of: PROGRAM VALTREN "},
  };
  for (const Case& c : cases) {
    if (!c.cfl.empty()) Write(c.code == "abc.cfl" ? "abc.cfl" : c.code + ".cfl", c.cfl);
    if (c.code == "abc.cfl") Write("abc.cfl", plain);
    EXPECT_EQ(Run(c.code), c.status) << c.what;
    EXPECT_TRUE(Has(Terminal(), c.terminal)) << c.what;
    if (c.listing.empty()) {
      EXPECT_FALSE(fs::exists(dir_ / (c.code + ".bvs"))) << c.what;
    } else {
      const auto bvs = Lines(c.code + ".bvs");
      EXPECT_TRUE(Has(bvs, c.listing)) << c.what;
    }
  }
  // Without charges the distances and distributions are still there.
  const auto bvs = Lines("nocharge.bvs");
  EXPECT_TRUE(Has(bvs, "BONDS DISTRIBUTIONS"));
  EXPECT_EQ(bvs.back(), " => Normal End of: PROGRAM VALTREN ");
}

TEST_F(Valtren_Run, TheEndOfTheInputAtThePromptEndsInError) {
  EXPECT_EQ(Run_With_Input({}, {}), 1);
  EXPECT_TRUE(Has(Terminal(), " => End of the input before the code of the file was given"));
}

TEST_F(Valtren_Run, PromptWithAnEmptyAnswerWritesOnlyTheBanner) {
  EXPECT_EQ(Run_With_Input({}, {""}), 0);
  const auto term = Terminal();
  ASSERT_FALSE(term.empty());
  EXPECT_EQ(term.back(), " => Code of the file xx.cfl(cif) (give xx): ");
  EXPECT_TRUE(Has(term, "                      ====== PROGRAM VALTREN ======"));
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir_)) files += e.path().extension() == ".bvs";
  EXPECT_EQ(files, 0);
  // An answer is a code.
  float radius = 0;
  Write("ans.cfl", Cfl(Reference(radius).at("perovskite"), {}));
  EXPECT_EQ(Run_With_Input({}, {"ans"}), 0);
  EXPECT_TRUE(fs::exists(dir_ / "ans_sum.bvs"));
}

TEST_F(Valtren_Run, DistributionAndDistortionBlocksOfRutile) {
  float radius = 0;
  Write("rutile.cfl", Cfl(Reference(radius).at("rutile"), {"VDIST", "DMAX 3.0 0.0"}));
  ASSERT_EQ(Run("rutile"), 0);
  const auto bvs = Lines("rutile.bvs");
  const auto want = Read_Lines(std::string(ORBX_TEST_DATA_DIR) + "/tests/data/rutile_blocks.txt");
  ASSERT_FALSE(want.empty());
  std::size_t at = 0;
  while (at < bvs.size() && bvs[at] != want[0]) ++at;
  ASSERT_LE(at + want.size(), bvs.size());
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(bvs[at + i], want[i]) << "line " << i + 1;
}

TEST_F(Valtren_Run, InternalTableGivesTheLibrarySums) {
  float radius = 0;
  const auto ref = Reference(radius);
  for (const std::string name : {"corundum", "catio3"}) {
    Write(name + ".cfl", Cfl(ref.at(name), {"DMAX 3.0 0.0", "TOL 25"}));
    ASSERT_EQ(Run(name), 0) << name;
    // The same structure through the library alone.
    ORBX_Cell::Cell_Type cell;
    ORBX_Space_Groups::SpaceGroup_Record group;
    ORBX_Atoms::Atom_Array atoms;
    ORBX_Structure_Input::Read_Structure_File((dir_ / (name + ".cfl")).string(), cell, group, atoms,
                                              "CFL");
    ASSERT_FALSE(ORBX_Structure_Input::Structure_Input_Error);
    ORBX_Geometry::Write_Restraints_File(3.0f, 0.0f, cell, group, atoms);
    ORBX_Bond_Valence::Bvs_Atom_List list;
    ORBX_Bond_Valence::Allocate_Bvs_Atom_List(atoms.natoms, list);
    for (int i = 0; i < atoms.natoms; ++i) list.Atom[i] = atoms.atom[i];
    ORBX_Bond_Valence::Set_Species_Charges(list, group.Multiplicity, 25.0f);
    ORBX_Bond_Valence::Set_Bond_Valence_Table(list);
    const std::string code = (dir_ / (name + "_library")).string();
    Text_Math_Test_Support::Written_Lines(
        [&](int u) { ORBX_Bond_Valence::Calc_BVS(list, u, {.File_Code = code}); });
    const auto got = Lines(name + "_sum.bvs");
    const auto want = Lines(name + "_library_sum.bvs");
    ASSERT_EQ(got.size(), want.size()) << name;
    for (std::size_t i = 2; i < got.size(); ++i)
      EXPECT_EQ(got[i], want[i]) << name << " line " << i + 1;
  }
}

// A partly inverted spinel (8a: 0.75 Mg + 0.25 Al, 16d: 0.875 Al + 0.125
// Mg) written in several atom orders, a partly occupied site first among
// them: every order gives the sums, effective coordinations and indices of
// tests/data/spinel_reference.txt (gemmi's sites, numpy's sums with the
// published parameters; tools/bond_valence/make_spinel_reference.py), and
// the angles of the cations' bonds are those of numpy to the printed digit,
// the trans angles of the octahedron 180.00000.
TEST_F(Valtren_Run, SpinelSumsIndicesAndAnglesInAnyAtomOrder) {
  const auto ref = Test_Support::Read_Reference("spinel_reference.txt");
  const std::string a = ref.at("cell")[0][0];
  std::map<std::string, std::string> atom_line;
  std::vector<std::string> labels;
  for (const auto& r : ref.at("atom")) {
    // The CFL occupancy: the site's fraction times its multiplicity over 192.
    const float occ = std::stof(r[5]) * std::stof(r[6]) / 192.0f;
    atom_line[r[0]] = "Atom " + r[0] + " " + r[1] + " " + r[2] + " " + r[3] + " " + r[4] + " 0.5 " +
                      Format_IO::Write("(f10.7)", occ);
    labels.push_back(r[0]);
  }
  std::map<std::string, std::vector<double>> angles;
  for (const auto& r : ref.at("angle")) angles[r[0]].push_back(std::stod(r[1]));
  const std::vector<std::vector<std::string>> orders = {
      {"O1", "Mg1", "Al2", "Al1", "Mg2"},
      {"Mg1", "Al2", "Al1", "Mg2", "O1"},
      {"Mg2", "O1", "Al1", "Al2", "Mg1"},
      {"Al2", "Mg2", "O1", "Mg1", "Al1"},
  };
  const std::regex gii(
      R"(^ =>  (Old|Normalized)\s.*?GII(\((a|b|c)\))?.*=\s*(-?\d+\.\d+) (/100|%)$)");
  const std::regex angle(
      R"(^\s+\(\s*(\S+)\s*\)-\(\s*(\S+)\s*\)-\(\s*(\S+)\s*\):\s*(\d+\.\d+)\s*$)");
  std::vector<std::string> first_indices;
  for (const auto& order : orders) {
    SCOPED_TRACE(order.front() + " first");
    std::vector<std::string> cfl = {"Title spinel", "Cell " + a + " " + a + " " + a + " 90 90 90",
                                    "Spgr F d -3 m"};
    for (const auto& label : order) cfl.push_back(atom_line.at(label));
    cfl.insert(cfl.end(), {"DISTANCE", "DMAX 2.6 2.2", "TOL 20"});
    Write("spinel.cfl", cfl);
    ASSERT_EQ(Run("spinel"), 0);
    const auto summary = Lines("spinel_sum.bvs");
    const auto rows = Summary_Rows(summary);
    for (const auto& r : ref.at("bvsum")) {
      ASSERT_TRUE(rows.count(r[0])) << r[0];
      EXPECT_NEAR(rows.at(r[0]).coord, std::stof(r[1]), 0.005) << r[0];
      EXPECT_NEAR(rows.at(r[0]).sum, std::stof(r[2]), 0.0015) << r[0];
    }
    std::vector<std::string> indices;
    std::map<std::string, float> index;
    std::smatch m;
    for (const auto& l : summary)
      if (std::regex_match(l, m, gii)) {
        indices.push_back(l);
        index[m[3].matched ? m[3].str() : "old"] = std::stof(m[4]);
      }
    ASSERT_EQ(indices.size(), 4u);
    for (const auto& r : ref.at("gii")) EXPECT_NEAR(index.at(r[0]), std::stof(r[1]), 0.006) << r[0];
    if (first_indices.empty()) first_indices = indices;
    EXPECT_EQ(indices, first_indices);
    // The angles at each cation, from its block of the listing.
    std::string block;
    std::map<std::string, int> seen;
    for (const auto& l : Lines("spinel.bvs")) {
      const auto at = l.find("-  Angles around atom: ");
      if (at != std::string::npos) {
        std::istringstream w(l.substr(at + 23));
        w >> block;
        continue;
      }
      if (!std::regex_match(l, m, angle) || m[2] != block || !angles.count(block)) continue;
      const double got = std::stod(m[4]);
      double nearest = 1e9;
      for (double want : angles.at(block)) nearest = std::min(nearest, std::fabs(got - want));
      EXPECT_LE(nearest, 1.5e-5) << l;
      if (got > 179.0) EXPECT_EQ(m[4].str(), "180.00000") << l;
      ++seen[block];
    }
    EXPECT_EQ(seen["Al1"], 15);  // the pairs of six bonds
    EXPECT_EQ(seen["Mg2"], 15);
    EXPECT_EQ(seen["Mg1"], 6);
  }
}

}  // namespace

namespace {

// A line of the input file that does not read: the message, then the file
// and the line.  A structure line or a BVPAR line stops the run non-zero
// with no summary, map or restraints file; a DMAX, TOL or MAP line whose
// values do not read gives its defaults and says so; a map that cannot be
// made names its MAP line after the reason.
TEST_F(Valtren_Run, ABadLineIsToldWithItsFileAndLine) {
  const std::vector<std::string> rutile = {"Title rutile", "Cell 4.594 4.594 2.959 90 90 90",
                                           "Spgr P 42/m n m", "Atom Ti1 TI+4 0 0 0 0.5 0",
                                           "Atom O1 O-2 0.3053 0.3053 0 0.5 0"};
  struct Case {
    std::string what;
    std::vector<std::pair<std::size_t, std::string>> edits;  // line number (from 1) and its text
    int status;
    std::vector<std::string> told;  // on the terminal, and in the listing when there is one
    bool summed = false;            // a run in error after its sums: their file stands
  };
  const std::string good_pair = "BVPAR TI+4 O-2 1.815 0.37";
  const std::vector<Case> cases = {
      {"a cell number that does not read",
       {{2, "Cell 4.594 4.594 2.9x9 90 90 90"}},
       1,
       {"Bad Cell Parameters... (bad.cfl, line 2)"}},
      {"coordinates cut short",
       {{4, "Atom Ti1 TI+4 0 0"}},
       1,
       {"Error reading Coordinates of atom:Ti1 (bad.cfl, line 4)"}},
      {"a pair line without its values",
       {{6, good_pair}, {7, "BVPAR TI+4 O-2"}},
       1,
       {"    Setting Table: Cation-Anion d0 and B0 parameters must be provided",
        " => At line 7 of bad.cfl: BVPAR TI+4 O-2"}},
      {"a pair parameter that does not read",
       {{6, "DISTANCE"}, {7, "BVPAR TI+4 O-2 1.8x 0.37"}},
       1,
       {"    Setting Table: Pair line 1: d0 and B0 must be numbers, B0 above 0",
        " => At line 7 of bad.cfl: BVPAR TI+4 O-2 1.8x 0.37"}},
      {"a distance that does not read",
       {{6, "DMAX 3.x 0"}},
       0,
       {" => Warning: the values of a DMAX, TOL or MAP line do not read: its defaults are used",
        " => At line 6 of bad.cfl: DMAX 3.x 0"}},
      // The defaults name no probe: the map is not made, and the run says so.
      {"a map without its divisions",
       {{6, "TOL 30"}, {7, "MAP 8 8"}},
       1,
       {" => At line 7 of bad.cfl: MAP 8 8", "The point atom      is not in the Species Table"},
       true},
      // A map line that reads but names a probe the structure has not.
      {"a map probe that is no species of the structure",
       {{6, "MAP 8 8 6 LI+1 3.0"}},
       1,
       {"The point atom LI+1 is not in the Species Table",
        " => At line 6 of bad.cfl: MAP 8 8 6 LI+1 3.0"},
       true},
      {"a map grid beyond memory",
       {{6, "MAP 1000000000 1000000000 1000000000 TI+4 3.5"}},
       1,
       {" => A MAP of more than 16777216 grid points cannot be made",
        " => At line 6 of bad.cfl: MAP 1000000000 1000000000 1000000000 TI+4 3.5"}},
      {"a map of no grid points",
       {{6, "MAP 8 0 6 TI+4 3.0"}},
       1,
       {" => MAP needs at least one division along a, b and c: no map is made",
        " => At line 6 of bad.cfl: MAP 8 0 6 TI+4 3.0"}},
      {"a distance beyond what a listing can show",
       {{6, "DISTANCE"}, {7, "DMAX 1e9 0"}},
       1,
       {" => DMAX gives a distance beyond 30.0 angstrom: no distance is listed",
        " => At line 7 of bad.cfl: DMAX 1e9 0"}},
      {"an angle distance beyond it",
       {{6, "DMAX 3.2 45"}},
       1,
       {" => DMAX gives a distance beyond 30.0 angstrom: no distance is listed",
        " => At line 6 of bad.cfl: DMAX 3.2 45"}},
      {"an anion the table lacks",
       {{5, "Atom O1 Q-2 0.3053 0.3053 0 0.5 0"}},
       1,
       {"    Setting Table: Anion not found on the internal list: Q-2",
        " => At line 5 of bad.cfl: Atom O1 Q-2 0.3053 0.3053 0 0.5 0"}},
      {"a cation the table lacks",
       {{4, "Atom Ti1 QQ+4 0 0 0 0.5 0"}},
       1,
       {"    Setting Table: Cation not found on the internal list: QQ+4",
        " => At line 4 of bad.cfl: Atom Ti1 QQ+4 0 0 0 0.5 0"}},
      {"a cell of zero edges",
       {{2, "Cell 0 0 0 90 90 90"}},
       1,
       {"Bad Cell Parameters... (bad.cfl, line 2)"}},
      {"a cell of a negative edge",
       {{2, "Cell -4.594 4.594 2.959 90 90 90"}},
       1,
       {"Bad Cell Parameters... (bad.cfl, line 2)"}},
      {"cell angles that make no cell",
       {{2, "Cell 4.594 4.594 2.959 10 10 170"}},
       1,
       {"Bad Cell Parameters... (bad.cfl, line 2)"}},
      {"a cell edge that is not a number",
       {{2, "Cell 4.594 nan 2.959 90 90 90"}},
       1,
       {"Bad Cell Parameters... (bad.cfl, line 2)"}},
      {"a space group that cannot be built",
       {{3, "Spgr Q 9"}},
       1,
       {" => The space group of bad.cfl cannot be built: The symbol \"Q 9\" is neither a "
        "tabulated space-group symbol nor a Hall symbol: its first letter is none of the lattice "
        "letters P, A, B, C, I, R, F",
        " => At line 3 of bad.cfl: Spgr Q 9"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::vector<std::string> cfl = rutile;
    for (const auto& [line, text] : c.edits) {
      if (cfl.size() < line) cfl.resize(line);
      cfl[line - 1] = text;
    }
    Write("bad.cfl", cfl);
    EXPECT_EQ(Run("bad"), c.status);
    const auto terminal = Terminal();
    const bool listing = std::filesystem::exists(dir_ / "bad.bvs");
    for (const std::string& line : c.told) {
      EXPECT_TRUE(Has(terminal, line)) << line;
      if (listing) EXPECT_TRUE(Has(Lines("bad.bvs"), line)) << line;
    }
    // The message first, then the file and the line.
    auto from = terminal.begin();
    for (const std::string& line : c.told) {
      from = std::find_if(from, terminal.end(),
                          [&](const std::string& l) { return l.find(line) != std::string::npos; });
      ASSERT_NE(from, terminal.end()) << line << ": not after the lines before it";
    }
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    if (c.status != 0) {
      EXPECT_TRUE(Has(terminal, " => PROGRAM VALTREN finished in error!"));
    }
    if (c.status != 0 && !c.summed) {
      for (const char* output : {"bad_sum.bvs", "bad.map", "ORBX_Restraints.tpcr"})
        EXPECT_FALSE(std::filesystem::exists(dir_ / output)) << output;
    } else {
      EXPECT_TRUE(listing);
      EXPECT_TRUE(std::filesystem::exists(dir_ / "bad_sum.bvs"));
    }
  }
}

}  // namespace
