// The inputs for other structure programs on phases built here: the SHELX
// instruction file of P -1, P 1 and I 4/m m m, read back by the library's
// SHELX reader (cell, LATT and SYMM giving gemmi's group, SFAC/UNIT, the
// atoms and Uiso), the Fourier template, and the Superflip and EDMA files
// of F m -3 m (the 192 operators equal gemmi's).  Every file is also held
// against its golden copy (ORBX_WRITE_GOLDEN=1 writes them anew).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/final_output/final_output.h"
#include "engine/run/front_end_state.h"
#include "engine/tests/support/calculation_fixture.h"
#include "engine/tests/support/engine_test_support.h"
#include "engine/tests/support/fault_text.h"
#include "structure_files/orbx_structure_input.h"
#include "symmetry/orbx_space_groups.h"

namespace {

using namespace Data_Model;
namespace fs = std::filesystem;

// Holds the reference data of these tests: the operator lists, the shelxfile reading, and in its
// golden folder the kept copies that Expect_Golden compares with or writes.
const fs::path Data = fs::path(ORBX_TEST_DATA_DIR) / "tests/data";

// An operator as integers: 12 times each matrix element and each
// translation (mod 12), comparable whatever the text's order of terms.
using Op_Key = std::array<int, 12>;
// Reads an operator term by term into three rows of four integers, three matrix elements and then
// the translation. For example "1/2-x,y,z+1/4" gives -12 0 0 6, 0 12 0 0 and 0 0 12 3, the same
// key as "-x+1/2,y,1/4+z".
Op_Key Parse_Op(std::string t) {
  Op_Key k{};
  std::string s;
  // Blanks go and capitals become small, so the SHELX, Superflip and gemmi spellings of one
  // operator meet in one form.
  for (char c : t)
    if (c != ' ') s += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::size_t row = 0, i = 0;
  // The index may reach the length of the text, because the end of the text closes the last row
  // just as a comma closes the others.
  while (i <= s.size() && row < 3) {
    if (i == s.size() || s[i] == ',') {
      ++row, ++i;
      continue;
    }
    int sign = 1;
    if (s[i] == '+' || s[i] == '-') sign = s[i++] == '-' ? -1 : 1;
    if (s[i] == 'x' || s[i] == 'y' || s[i] == 'z') {
      k[row * 4 + static_cast<std::size_t>(s[i] - 'x')] += 12 * sign;
      ++i;
    } else {
      // A term that is no letter must start with an integer; std::stoi throws on anything else,
      // which fails the test instead of giving a wrong key.
      std::size_t used = 0;
      const int num = std::stoi(s.substr(i), &used);
      i += used;
      int den = 1;
      if (i < s.size() && s[i] == '/') {
        ++i;
        den = std::stoi(s.substr(i), &used);
        i += used;
      }
      // The product is formed before the integer division, so halves, thirds, quarters and sixths
      // come out exact. The second modulo brings negative values into 0 to 11: -1/4 gives -3 and
      // then 9. Matrix elements are not reduced, as their sign matters.
      k[row * 4 + 3] = (((k[row * 4 + 3] + sign * 12 * num / den) % 12) + 12) % 12;
    }
  }
  return k;
}
// Collects the operators listed under one group as a set, so that order does not count in a
// comparison. A symbol that is not in the list gives an empty set, which no written group equals.
std::set<Op_Key> Gemmi_Group(const std::string& symbol) {
  std::set<Op_Key> ops;
  bool in = false;
  for (const std::string& l : Engine_Test::Read_Lines(Data / "group_operators.txt")) {
    // The symbol itself holds blanks, so it is taken as everything between "group " and the last
    // blank of the line; the word after that blank is dropped.
    if (l.rfind("group ", 0) == 0) {
      in = l.substr(6, l.rfind(' ') - 6) == symbol;
      continue;
    }
    if (in) ops.insert(Parse_Op(l));
  }
  return ops;
}

// The occupation is the control file's Occ, a chemical occupancy times the site multiplicity over
// the general one. A full site of multiplicity 2 in a group of 32 operators has 2/32 = 1/16.
struct Atom_Spec {
  std::string label, species;
  float x, y, z, biso, occ;
  int n_t = 0;
  std::array<float, 6> beta{};
};

// Build sets up a fresh one-phase run, the test then calls the writer, and the files are read back
// by their relative names. Build must come before each call of the writer, since it also sets the
// pcr_code from which most of the file names are made.
class Structure_Program_Inputs : public Engine_Test::Quiet_Test<> {
 protected:
  Engine_Test::Scratch_Directory scratch;

  // Phase 1 in `symbol` with `atoms`, pattern `pattern` (of `npat`) of
  // wavelength 0.7107.
  static void Build(const std::string& symbol, const std::array<float, 6>& cell,
                    const std::vector<Atom_Spec>& atoms, int fou, int npat = 1, int pattern = 1) {
    Engine_Test::Fresh_Run({.NPAT = npat});
    Global().NPHASE = 1;
    Global().Title = "COMM Test structure " + symbol;
    Run_Services::Front_End().pcr_code = "abc";
    Pattern_Record& pr = Pattern(pattern);
    pr.Lambda1 = 0.7107f;
    pr.JFOU = fou;
    Phase_Record& ph = Phase(1);
    ph.SG_Symbol = symbol;
    ph.Nat = static_cast<int>(atoms.size());
    ORBX_Space_Groups::SpaceGroup_Record g;
    ORBX_Space_Groups::Set_SpaceGroup(symbol, g, std::nullopt, std::nullopt, std::nullopt);
    ph.Phase_SpaceGroup = g;
    // Nsym counts the operators left when centring and inversion are taken out: 192 operators with
    // 4 centrings and Cen 2 leave 24.
    ph.Cen = g.Centrosymmetry_Code == 1 ? 1 : 2;
    ph.Nsym = g.Multiplicity / (std::max(1, g.Centring_Count) * ph.Cen);
    for (int k = 1; k <= 6; ++k)
      Phase_Pattern(1, pattern).Cell_Constants[k] = cell[static_cast<std::size_t>(k - 1)];
    std::vector<std::string> species;
    for (std::size_t i = 0; i < atoms.size(); ++i) {
      const Atom_Spec& s = atoms[i];
      Atom_Param_Record& a = Atom(static_cast<int>(i) + 1);
      a.Atom_Label = s.label;
      a.Typ = s.species;
      a.N_t = s.n_t;
      // Slots 1 to 3 hold the coordinates, 4 Biso, 5 the occupation and 13 to 18 the six betas.
      a.Atom_Values[1] = s.x, a.Atom_Values[2] = s.y, a.Atom_Values[3] = s.z;
      a.Atom_Values[4] = s.biso, a.Atom_Values[5] = s.occ;
      for (int k = 0; k < 6; ++k) a.Atom_Values[13 + k] = s.beta[static_cast<std::size_t>(k)];
      ORBX_Space_Groups::Real_Vector3 x{s.x, s.y, s.z};
      a.Site_Multiplicity = ORBX_Space_Groups::Site_Multiplicity(x, g);
      // Species are numbered from 1 in the order they first appear, so atoms of one species share
      // an index: FE, o, MN+2, FE, FE get 1, 2, 3, 1, 1.
      auto it = std::find(species.begin(), species.end(), s.species);
      // The iterator is taken anew after push_back, which may move the vector's storage and leave
      // the old one invalid.
      if (it == species.end()) species.push_back(s.species), it = species.end() - 1;
      const int t = static_cast<int>(it - species.begin()) + 1;
      a.Atom_Species_Index(1, pattern) = t;
      pr.Species.Label[t].Set(s.species);
    }
  }

  // Compares a written file with its kept copy line by line. With ORBX_WRITE_GOLDEN set to 1 it
  // overwrites the copy and returns without comparing anything, so such a run says nothing about
  // the golden text.
  static void Expect_Golden(const std::string& file, const std::string& golden) {
    const auto lines = Engine_Test::Read_Lines(file);
    const fs::path kept = Data / "golden" / golden;
    if (const char* w = std::getenv("ORBX_WRITE_GOLDEN"); w && std::string(w) == "1") {
      std::ofstream out(kept);
      for (const std::string& l : lines) out << l << '\n';
      return;
    }
    const auto expected = Engine_Test::Read_Lines(kept);
    // Equal lengths are required first because the loop indexes both lists by the same number. A
    // failure here leaves this function only; the calling test goes on with its other checks.
    ASSERT_EQ(lines.size(), expected.size()) << golden;
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << golden << ":" << i + 1;
  }
};

// One structure with what its instruction file must say: latt is the signed LATT number, negative
// for a group without a centre, and unit the atoms per cell in the order of the species. The name
// also picks the golden file.
struct Shelx_Case {
  std::string name, symbol;
  std::array<float, 6> cell;
  std::vector<Atom_Spec> atoms;
  int latt;
  std::vector<int> unit;
};

TEST_F(Structure_Program_Inputs, ShelxFilesReadBackByTheLibrarysReader) {
  const std::vector<Shelx_Case> cases = {
      {"p-1", "P -1", {5.1f, 6.2f, 7.3f, 91.0f, 102.0f, 95.0f},
       {{"Fe1", "FE", 0.1f, 0.2f, 0.3f, 0.78957f, 1.0f}, {"O1", "O", 0.3f, 0.25f, 0.1f, 1.0f, 1.0f}},
       1, {2, 2}},
      {"p1", "P 1", {5.1f, 6.2f, 7.3f, 91.0f, 102.0f, 95.0f},
       {{"Fe1", "FE", 0.0f, 0.0f, 0.0f, 0.5f, 1.0f}, {"Fe2", "FE", 0.5f, 0.5f, 0.5f, 0.5f, 1.0f}},
       -1, {2}},
      // Occ 1/16 on a site of multiplicity 2 in 32 counts 2; the second
      // atom's 3.9999 atoms per cell count 4.
      {"i4mmm", "I 4/m m m", {4.0f, 4.0f, 9.0f, 90.0f, 90.0f, 90.0f},
       {{"Ba1", "BA", 0.0f, 0.0f, 0.0f, 0.6f, 1.0f / 16.0f},
        {"Cu1", "CU", 0.0f, 0.5f, 0.25f, 0.0f, 3.9999f / 32.0f, 2, {0.01f, 0.01f, 0.003f, 0, 0, 0}}},
       2, {2, 4}},
  };
  // The contents follow from occupation times group multiplicity, summed over a species. In P -1
  // each full atom gives 1 x 2 = 2; in P 1 the two iron atoms share one entry, 1 + 1 = 2.
  for (const Shelx_Case& c : cases) {
    Build(c.symbol, c.cell, c.atoms, 2);
    Final_Output::Write_Structure_Program_Inputs(Data_Model::Records(), 1);
    Expect_Golden("abc.ins", c.name + ".ins");
    const auto lines = Engine_Test::Read_Lines("abc.ins");
    using namespace ORBX_Structure_Input;
    ORBX_Cell::Cell_Type cell;
    ORBX_Space_Groups::SpaceGroup_Record g;
    ORBX_Atoms::Atom_Array atoms;
    // The reader reports errors through this flag and not through its arguments, so it is cleared
    // before each call to keep one case from failing the next.
    Structure_Input_Error = false;
    Shx_Get_Structure(lines, static_cast<int>(lines.size()), cell, g, atoms);
    ASSERT_FALSE(Structure_Input_Error) << c.name << ": " << Structure_Input_Message;
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_NEAR(cell.lengths[k], c.cell[k], 1e-4) << c.name;
      EXPECT_NEAR(cell.angles[k], c.cell[3 + k], 1e-4) << c.name;
    }
    std::set<Op_Key> read;
    for (const std::string& t : g.Operator_Texts) read.insert(Parse_Op(t));
    // Comparing keys and not texts lets the file's operators, expanded by the reader from LATT and
    // SYMM, differ from gemmi's in order and spelling.
    EXPECT_EQ(read, Gemmi_Group(c.symbol)) << c.name;
    int start = 1, latt = 0, count = 0;
    Shx_Get_Latt(lines, start, static_cast<int>(lines.size()), latt);
    EXPECT_EQ(latt, c.latt) << c.name;
    std::vector<std::string> elements;
    std::vector<float> counts;
    // The search for SFAC and UNIT begins at the first line again, whatever the LATT search left
    // in start.
    start = 1;
    Shx_Get_Sfac_Unit(lines, start, static_cast<int>(lines.size()), count, elements, &counts);
    ASSERT_EQ(counts.size(), c.unit.size()) << c.name;
    // The counts must be whole numbers exactly, so 3.9999 atoms per cell have to be written as 4
    // and not merely come close to it.
    for (std::size_t k = 0; k < counts.size(); ++k) EXPECT_EQ(counts[k], c.unit[k]) << c.name << k;
    ASSERT_EQ(atoms.natoms, static_cast<int>(c.atoms.size())) << c.name;
    for (std::size_t i = 0; i < c.atoms.size(); ++i) {
      const auto& a = atoms.atom[i];
      EXPECT_EQ(a.label, c.atoms[i].label);
      EXPECT_NEAR(a.x[0], c.atoms[i].x, 1e-5);
      EXPECT_NEAR(a.x[2], c.atoms[i].z, 1e-5);
      // The tolerance covers the rounding of Uiso to five decimals: half a unit, 0.000005, times 8
      // pi^2 = 78.957 is about 0.0004 in Biso.
      if (c.atoms[i].n_t == 0) EXPECT_NEAR(a.biso, c.atoms[i].biso, 1e-3) << a.label;
      else EXPECT_EQ(a.thermal_type, "aniso") << a.label;
    }
  }
}

// shelxfile's reading of the golden files (tools/final_output/
// read_shelx_files.py) gives the values the files were written from.
TEST(Shelxfile_Reading, GivesTheCellLatticeContentAndAtomsWritten) {
  // Each "file" line names the instruction file to which the following lines belong. Those lines
  // stay in order, which the indices below rely on: cell, latt, sfac, unit, and then the atoms
  // from index 4.
  std::map<std::string, std::vector<std::vector<std::string>>> files;
  std::string file;
  for (const std::string& l : Engine_Test::Read_Lines(Data / "shelxfile_reading.txt")) {
    std::istringstream w(l);
    std::vector<std::string> v;
    for (std::string t; w >> t;) v.push_back(t);
    if (v.at(0) == "file") file = v.at(1);
    else files[file].push_back(v);
  }
  const auto& p1 = files.at("p-1.ins");
  EXPECT_EQ(p1[0], (std::vector<std::string>{"cell", "5.1000", "6.2000", "7.3000", "91.0000", "102.0000", "95.0000"}));
  EXPECT_EQ(p1[1][1], "1");
  EXPECT_EQ(files.at("p1.ins")[1][1], "-1");
  EXPECT_EQ(files.at("i4mmm.ins")[1][1], "2");
  EXPECT_EQ(files.at("i4mmm.ins")[2], (std::vector<std::string>{"sfac", "Ba", "Cu"}));
  EXPECT_EQ(files.at("i4mmm.ins")[3], (std::vector<std::string>{"unit", "2", "4"}));
  // Biso 0.78957 is Uiso 0.01; the anisotropic Cu1 has U33 0.003 c*^-2 / 2 pi^2.
  EXPECT_EQ(p1[4][5], "0.01000");
  const auto& cu = files.at("i4mmm.ins")[5];
  EXPECT_EQ(cu[1], "Cu1");
  // In a right-angled cell with c = 9, c*^-2 is 81, so the expected U33 is 0.243 / 19.739 =
  // 0.01231.
  EXPECT_NEAR(std::stod(cu[7]), 0.003 * 81.0 / 19.739208, 1e-5);
}

// Both files carry the same symmetry and composition blocks, so one loop checks them. Each ion has
// Occ 1/48, and 192 / 48 = 4 gives the Na4 and Cl4 of the composition.
TEST_F(Structure_Program_Inputs, SuperflipAndEdmaListEveryOperatorOfFm3m) {
  Build("F m -3 m", {5.64f, 5.64f, 5.64f, 90.0f, 90.0f, 90.0f},
        {{"Na1", "NA", 0.0f, 0.0f, 0.0f, 0.6f, 1.0f / 48.0f},
         {"Cl1", "CL", 0.5f, 0.5f, 0.5f, 0.8f, 1.0f / 48.0f}},
        7);
  Final_Output::Write_Structure_Program_Inputs(Data_Model::Records(), 1);
  Expect_Golden("abc.spf", "fm-3m.spf");
  Expect_Golden("edma.input", "fm-3m_edma.input");
  for (const char* file : {"abc.spf", "edma.input"}) {
    const auto l = Engine_Test::Read_Lines(file);
    const auto first = std::find(l.begin(), l.end(), "symmetry");
    const auto last = std::find(l.begin(), l.end(), "endsymmetry");
    ASSERT_NE(first, l.end());
    // Counting the lines as well as comparing the sets matters: a set would hide an operator
    // written twice.
    ASSERT_EQ(last - first - 1, 192) << file;
    std::set<Op_Key> ops;
    for (auto it = first + 1; it != last; ++it) {
      EXPECT_EQ(it->size(), 48u);
      std::string t;
      std::istringstream w(*it);
      // The three parts of an operator are parted by blanks here, while Parse_Op ends a row at a
      // comma, so the parts are joined with commas first.
      for (std::string p; w >> p;) t += (t.empty() ? "" : ",") + p;
      ops.insert(Parse_Op(t));
    }
    EXPECT_EQ(ops, Gemmi_Group("F m -3 m")) << file;
    // Every type is led by two blanks, the first one too; the empty lines
    // are empty.
    EXPECT_NE(std::find(l.begin(), l.end(), "composition   Na4  Cl4"), l.end()) << file;
    ASSERT_GE(l.size(), 2u);
    EXPECT_EQ(l[1], "") << file;
    // This counts the lines made of one single blank, which would look empty in an editor but are
    // not.
    EXPECT_EQ(std::count(l.begin(), l.end(), " "), 0) << file;
  }
  const auto spf = Engine_Test::Read_Lines("abc.spf");
  EXPECT_NE(std::find(spf.begin(), spf.end(), "fbegin  abc.fou"), spf.end());
}

// All atoms lie in P 1, so the occupations are the counts: iron gives 1 + 0.5 + 1.5 = 3. In
// "Mn+21" the type Mn+2 is followed directly by its count 1.
TEST_F(Structure_Program_Inputs, SuperflipCompositionOfMixedTypes) {
  // FE gives Fe, a one-letter o gives O, MN+2 gives Mn+2; two atoms of one
  // type add up under the first one's place.
  Build("P 1", {5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f},
        {{"Fe1", "FE", 0.0f, 0.0f, 0.0f, 0.5f, 1.0f},
         {"O1", "o", 0.5f, 0.0f, 0.0f, 0.5f, 1.0f},
         {"Mn1", "MN+2", 0.0f, 0.5f, 0.0f, 0.5f, 1.0f},
         {"Fe2", "FE", 0.5f, 0.5f, 0.0f, 0.5f, 0.5f},
         {"Fe3", "FE", 0.0f, 0.0f, 0.5f, 0.5f, 1.5f}},
        7);
  Final_Output::Write_Structure_Program_Inputs(Data_Model::Records(), 1);
  for (const char* file : {"abc.spf", "edma.input"}) {
    const auto l = Engine_Test::Read_Lines(file);
    EXPECT_NE(std::find(l.begin(), l.end(), "composition   Fe3  O1  Mn+21"), l.end()) << file;
  }
}

// Only pattern 3 gets a cell, species and Fou here, so the composition shows that the writer takes
// them from the pattern it is asked for. With several patterns the number joins the file name,
// abc_3.fou instead of abc.fou; a Fou of -7 also asks for these files.
TEST_F(Structure_Program_Inputs, SuperflipOfTheThirdOfThreePatternsNamesItsReflectionFile) {
  Build("P 1", {5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f}, {{"Fe1", "FE", 0, 0, 0, 0.5f, 1.0f}}, -7, 3, 3);
  Final_Output::Write_Structure_Program_Inputs(Data_Model::Records(), 3);
  const auto spf = Engine_Test::Read_Lines("abc.spf");
  EXPECT_NE(std::find(spf.begin(), spf.end(), "fbegin  abc_3.fou"), spf.end());
  EXPECT_NE(std::find(spf.begin(), spf.end(), "composition   Fe1"), spf.end());
  EXPECT_TRUE(fs::exists("edma.input"));
}

// With no atoms there is no content to sum, and the writer puts a fixed sample line, marked as a
// comment, in place of the composition.
TEST_F(Structure_Program_Inputs, SuperflipWithoutAtomsWritesTheCompositionComment) {
  Build("P 1", {5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f}, {}, -7);
  Final_Output::Write_Structure_Program_Inputs(Data_Model::Records(), 1);
  for (const char* file : {"abc.spf", "edma.input"}) {
    const auto l = Engine_Test::Read_Lines(file);
    EXPECT_NE(std::find(l.begin(), l.end(), "#composition C62 H46 N14 (cell content !)"), l.end())
        << file;
  }
}

TEST_F(Structure_Program_Inputs, FourierTemplatesByFou) {
  // Fou 4 names the columns fo fc phase; 3 A B fo; 5 none.
  const std::map<int, std::string> form = {
      {3, "Form    h k l   A  B  fo "}, {4, "Form    h k l fo fc phase"}, {5, ""}};
  // An empty text in the map means that the template must have no Form line at all. The map runs
  // in rising order, so the abc.inp read after the loop is the one of Fou 5.
  for (const auto& [fou, line] : form) {
    Build("F m -3 m", {5.64f, 5.64f, 5.64f, 90.0f, 90.0f, 90.0f},
          {{"Fe1", "FE", 0.0f, 0.0f, 0.0f, 0.6f, 0.7f / 48.0f},
           {"Co1", "CO", 0.0f, 0.0f, 0.0f, 0.6f, 0.3f / 48.0f},
           {"O1", "O", 0.5f, 0.5f, 0.5f, 0.8f, 1.0f / 48.0f}},
          fou);
    Final_Output::Write_Structure_Program_Inputs(Data_Model::Records(), 1);
    const auto l = Engine_Test::Read_Lines("abc.inp");
    const bool has = std::any_of(l.begin(), l.end(), [](const std::string& s) { return s.rfind("Form", 0) == 0; });
    EXPECT_EQ(has, !line.empty()) << fou;
    if (!line.empty()) { EXPECT_NE(std::find(l.begin(), l.end(), line), l.end()) << fou; }
    if (fou == 4) Expect_Golden("abc.inp", "fm-3m_fou4.inp");
  }
  // The mixed first site keeps 0.7 and 0.3.
  const auto l = Engine_Test::Read_Lines("abc.inp");
  // The occupancy comes back from Occ as 0.3/48 x 192 / 4 = 0.3, with 4 the multiplicity of the
  // site. The two atoms sharing that site keep their own lines.
  EXPECT_NE(std::find(l.begin(), l.end(), "Atom  Co1      0.00000   0.00000   0.00000   0.30000"), l.end());
  EXPECT_NE(std::find(l.begin(), l.end(), "Scan   5"), l.end());
  // The empty lines between the entries hold nothing.
  EXPECT_EQ(l.at(3), "");
  EXPECT_EQ(std::count(l.begin(), l.end(), " "), 0);
}

// The folder in the code name does not exist, so the file cannot be opened. The run must stop with
// the path in its message and must not create the folder.
TEST_F(Structure_Program_Inputs, AnInputThatCannotBeWrittenStopsTheRunNamingIt) {
  Build("P 1", {5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f}, {{"Fe1", "FE", 0, 0, 0, 0.5f, 1.0f}}, 2);
  Run_Services::Front_End().pcr_code = "missing/abc";
  const std::string text = Engine_Test::Fault_Text(
      [] { Final_Output::Write_Structure_Program_Inputs(Data_Model::Records(), 1); });
  EXPECT_NE(text.find("missing/abc.ins"), std::string::npos) << text;
  EXPECT_FALSE(fs::exists("missing"));
}

}  // namespace
