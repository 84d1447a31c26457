// The structure importers on committed CIF and SHELX files, checked against
// independent readings of the same files (gemmi for CIF, cctbx's SHELX
// reader for .ins; tools/pcr_editor/make_import_reference.py): each import
// is saved and the engine's control-file reader reads the saved file back,
// so that what is compared is what the refinement program will read.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/control_file/control_file.h"
#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/run/front_end_state.h"
#include "engine/tests/support/engine_test_support.h"
#include "text_math/file_units.h"
#include "window_kit/window_kit_test_seam.h"
#include "zintor/tests/zintor_test_support.h"
#include "zintor/zintor.h"

namespace {

namespace fs = std::filesystem;
namespace seam = Window_Kit::Test_Seam;
namespace dm = Data_Model;
using namespace Zintor;

// Checks the importers by running each on a file in the scratch folder and then looking at the
// document, the code and the boxes shown, which the editor and the test seam share as global
// state. The reference test turns a block of import_reference.txt into a Reference_File, imports
// the matching fixture and compares the two twice, before and after a save and reload. Operators
// are compared as sets of whole-number keys, so neither their order nor float noise matters. The
// other tests write small inputs of their own for defaults, refusals and limits. Records must be
// cleared between imports wherever a box count is checked.
const fs::path Data_Dir = IMPORT_DATA_DIR;

// One atom line of the reference, its fields read in this order. Six zero betas mark an isotropic
// atom; the comparison has no other flag for it.
struct Reference_Atom {
  std::string label, type;
  std::array<double, 3> x{};
  double occ = 0, biso = 0;
  std::array<double, 6> beta{};
};
using Operator_Key = std::array<int, 12>;  // rotation rows, translation in 24ths
struct Reference_File {
  std::array<double, 6> cell{};
  std::set<Operator_Key> ops;
  std::vector<Reference_Atom> atoms;
};

// Finds the block that starts with a "file" line naming `name` and reads its cell, op and atom
// lines. An unknown name gives a record with no atoms, which the caller must test for.
Reference_File Reference_Of(const std::string& name) {
  std::ifstream in(Data_Dir / "import_reference.txt");
  std::string line;
  Reference_File r;
  bool inside = false;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key == "file") {
      std::string f;
      s >> f;
      // The next "file" line ends the wanted block, so all lines of one file must stand together
      // in the reference.
      if (inside) break;
      inside = f == name;
      continue;
    }
    if (!inside) continue;
    if (key == "cell") {
      for (double& v : r.cell) s >> v;
    } else if (key == "op") {
      Operator_Key k{};
      for (int& v : k) s >> v;
      r.ops.insert(k);
    } else if (key == "atom") {
      Reference_Atom a;
      s >> a.label >> a.type >> a.x[0] >> a.x[1] >> a.x[2] >> a.occ >> a.biso;
      for (double& b : a.beta) s >> b;
      r.atoms.push_back(a);
    }
  }
  return r;
}

// Turns the group's first Multiplicity operators into keys of the same form as the reference: nine
// rotation entries row by row, then three translations.
std::set<Operator_Key> Operators_Of(const ORBX_Space_Groups::SpaceGroup_Record& g) {
  std::set<Operator_Key> ops;
  for (int k = 0; k < g.Multiplicity; ++k) {
    const auto& op = g.Operators[static_cast<std::size_t>(k)];
    Operator_Key key{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) key[static_cast<std::size_t>(3 * i + j)] = op.Rotation[i][j];
    for (int i = 0; i < 3; ++i) {
      // Rounding takes out float error: a third stored as 0.333333 gives 7.999992, hence 8.
      const int t = static_cast<int>(std::lround(op.Translation[i] * 24.0));
      // Brings the translation into 0 to 23, since % keeps the sign in C++: -1/3 gives -8, then
      // 16, the same key as 2/3.
      key[static_cast<std::size_t>(9 + i)] = ((t % 24) + 24) % 24;
    }
    ops.insert(key);
  }
  return ops;
}

// The cut to four characters comes first, then digits and charge signs are dropped: "Fe3+" gives
// "Fe" and "O2-" gives "O".
std::string Blanked_Type(std::string t) {
  t = t.substr(0, 4);
  std::string out;
  for (const char c : t)
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != '+' && c != '-') out += c;
  return out;
}

std::string Upper(std::string t) {
  // The cast to unsigned char is needed because toupper is undefined for negative char values.
  for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return t;
}

class Zintor_Import : public Zintor_Test_Support::Editor_Test {
 protected:
  // The fixture copied into the scratch folder, its code made the editor's.
  void Use_Fixture(const std::string& name) {
    fs::copy_file(Data_Dir / name, scratch.Path() / name, fs::copy_options::overwrite_existing);
    // The code is the full path without its extension; the importers find the .cif, .ins or .res
    // from it.
    Code() = (scratch.Path() / fs::path(name).stem()).string();
  }
  // Saved and read back by the engine's reader.
  void Save_And_Read_Back() {
    // A failed ASSERT leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop as well.
    ASSERT_TRUE(Save_Pcr()) << (seam::Shown_Boxes().empty() ? "" : seam::Shown_Boxes()[0].text);
    // The code is set aside and put back around the reset, so that Load_Pcr looks for the file
    // just saved.
    const std::string code = Code();
    Editor() = {};
    Code() = code;
    Load_Pcr();
    ASSERT_FALSE(Editor().read_failed)
        << (seam::Shown_Boxes().empty() ? "" : seam::Shown_Boxes().back().text);
  }
};

// Each fixture: cell, every operator of the group, and per atom the label
// cut to 6, the type, x y z, Occ = m occ / M, Biso and the betas, as the
// independent reading gives them, after the save and the engine's reading.
TEST_F(Zintor_Import, CifAndShelxFilesAgreeWithTheReferenceReadings) {
  struct Case {
    const char* file;
    bool shelx;
  } cases[] = {{"pbnm_charged.cif", false},
               {"hall_only.cif", false},
               {"operators_only.cif", false},
               {"sphalerite.ins", true},
               {"monoclinic_h.ins", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Boxes pile up over the cases; without this, one case's box would fail the next.
    seam::Clear_Records();
    Use_Fixture(c.file);
    if (c.shelx)
      Import_Shelx_Structure();
    else
      Import_Cif_Structure();
    ASSERT_TRUE(seam::Shown_Boxes().empty()) << seam::Shown_Boxes()[0].text;
    EXPECT_EQ(dm::Global(Zintor::Document()).NPATT, 1);
    EXPECT_EQ(dm::Global(Zintor::Document()).NPHASE, 1);
    const Reference_File ref = Reference_Of(c.file);
    // No atoms means the fixture has no block in the reference, and the comparison would have
    // nothing to check.
    ASSERT_FALSE(ref.atoms.empty());
    // The model as imported, then as the engine reads the saved file (the
    // file keeps five decimals of a beta).
    for (const double beta_tolerance : {2e-6, 5.1e-6}) {
      // The tolerance also tells the passes apart: the first looks at the imported model, the
      // second saves and reloads before looking. Rounding to five decimals shifts a beta by at
      // most 5e-6, as 0.123456 kept as 0.12346 is off by 4e-6, so 5.1e-6 leaves a little room.
      if (beta_tolerance > 2e-6) { ASSERT_NO_FATAL_FAILURE(Save_And_Read_Back()); }
      SCOPED_TRACE(beta_tolerance > 2e-6 ? "read back" : "imported");
      const dm::Phase_Pattern_Record& pp = dm::Phase_Pattern(Zintor::Document(), 1, 1);
      EXPECT_EQ(pp.Phase_Contributes, 1);
      // The model's arrays count from 1 here, the reference's from 0.
      for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(pp.Cell_Constants[k + 1], ref.cell[static_cast<std::size_t>(k)], 1e-4) << k;
      // Gathered before the count is checked, so that a mismatch prints which atoms were found.
      std::string labels;
      for (int i = 1; i <= dm::Phase(Zintor::Document(), 1).Nat; ++i)
        labels += dm::Atom(Zintor::Document(), i).Atom_Label + " ";
      // Must be fatal: the loop below indexes the reference atoms by the model's count.
      ASSERT_EQ(dm::Phase(Zintor::Document(), 1).Nat, static_cast<int>(ref.atoms.size())) << labels;
      for (int i = 1; i <= dm::Phase(Zintor::Document(), 1).Nat; ++i) {
        const Reference_Atom& r = ref.atoms[static_cast<std::size_t>(i - 1)];
        const dm::Atom_Param_Record& a = dm::Atom(Zintor::Document(), i);
        SCOPED_TRACE(r.label);
        EXPECT_EQ(a.Atom_Label, r.label);
        EXPECT_EQ(Upper(a.Typ), Upper(Blanked_Type(r.type)));
        for (int k = 0; k < 3; ++k)
          EXPECT_NEAR(a.Atom_Values[k + 1], r.x[static_cast<std::size_t>(k)], 1e-5);
        // Slot 5 holds the occupancy and slot 4 Biso, the reverse of their order in the reference
        // line.
        EXPECT_NEAR(a.Atom_Values[5], r.occ, 2e-5);
        EXPECT_NEAR(a.Atom_Values[4], r.biso, 1e-3);
        const bool aniso =
            std::any_of(r.beta.begin(), r.beta.end(), [](double b) { return b != 0; });
        // N_t is 2 for an atom with betas, which then fill slots 13 to 18, and 0 for an isotropic
        // one.
        EXPECT_EQ(a.N_t, aniso ? 2 : 0);
        if (aniso) {
          for (int k = 0; k < 6; ++k)
            EXPECT_NEAR(a.Atom_Values[13 + k], r.beta[static_cast<std::size_t>(k)],
                        beta_tolerance)
                << k;
        }
      }
    }
    // The group the engine builds from the saved symbol has the file's
    // operators.
    EXPECT_EQ(Operators_Of(dm::Phase(Zintor::Document(), 1).Phase_SpaceGroup), ref.ops)
        << dm::Phase(Zintor::Document(), 1).SG_Symbol;
  }
}

// The title goes to the phase as it stands and to the document with "COMM " before it. The one
// wavelength fills both Lambda1 and Lambda2.
TEST_F(Zintor_Import, TheShelxImportKeepsTheWavelengthAndTitle) {
  Use_Fixture("monoclinic_h.ins");
  Import_Shelx_Structure();
  EXPECT_EQ(dm::Global(Zintor::Document()).Title, "COMM a P21/c molecule with riding hydrogens");
  EXPECT_EQ(dm::Phase(Zintor::Document(), 1).Phase_Title, "a P21/c molecule with riding hydrogens");
  EXPECT_FLOAT_EQ(dm::Pattern(Zintor::Document(), 1).Lambda1, 1.54178f);
  EXPECT_FLOAT_EQ(dm::Pattern(Zintor::Document(), 1).Lambda2, 1.54178f);
  EXPECT_FLOAT_EQ(dm::Pattern(Zintor::Document(), 1).Ratio[2], 1.0f);
  EXPECT_TRUE(dm::Global(Zintor::Document()).Single_Pattern_Layout);
}

// A .res is read only when no .ins of the code exists; a missing file
// blanks the code.
TEST_F(Zintor_Import, TheInsFileWinsOverTheResAndAMissingFileBlanksTheCode) {
  Use_Fixture("sphalerite.ins");
  // Both files now share one stem with different titles, so the phase title tells which was read.
  Engine_Test::Write_Text_File(scratch.Path() / "sphalerite.res",
                               "TITL from the res\nCELL 1.0 3 3 3 90 90 90\nEND\n");
  Import_Shelx_Structure();
  EXPECT_EQ(dm::Phase(Zintor::Document(), 1).Phase_Title, "sphalerite in F-43m");
  fs::remove(scratch.Path() / "sphalerite.ins");
  Import_Shelx_Structure();
  EXPECT_EQ(dm::Phase(Zintor::Document(), 1).Phase_Title, "from the res");
  Code() = (scratch.Path() / "none").string();
  Import_Cif_Structure();
  // Nothing cleared the records in this test, so a count of one also shows that the two imports
  // above raised no box.
  ASSERT_EQ(seam::Shown_Boxes().size(), 1u);
  EXPECT_EQ(seam::Shown_Boxes()[0].text, "The required input file wasn't found");
  EXPECT_TRUE(Code().empty());
  EXPECT_EQ(dm::Phase(Zintor::Document(), 1).Phase_Title, "from the res");  // the model as it was
}

// A positive code adds the inversion, listed first; the size of the number picks the centring
// translations. Thus 2 gives the inversion and the body centring, while -6 gives one translation
// alone. The identity is not listed, so -1 gives an empty list, and 8 adds no centring. The
// vectors are compared in order.
TEST(Zintor_Lattice, OperatorsOfTheShelxLatticeCodes) {
  struct Case {
    int latt;
    std::vector<std::string> ops;
  } cases[] = {
      {1, {"-X,-Y,-Z"}},
      {-1, {}},
      {2, {"-X,-Y,-Z", "X+1/2,Y+1/2,Z+1/2"}},
      {3, {"-X,-Y,-Z", "X+2/3,Y+1/3,Z+1/3", "X+1/3,Y+2/3,Z+2/3"}},
      {-4, {"X,Y+1/2,Z+1/2", "X+1/2,Y,Z+1/2", "X+1/2,Y+1/2,Z"}},
      {5, {"-X,-Y,-Z", "X,Y+1/2,Z+1/2"}},
      {-6, {"X+1/2,Y,Z+1/2"}},
      {7, {"-X,-Y,-Z", "X+1/2,Y+1/2,Z"}},
      {8, {"-X,-Y,-Z"}},
      {-8, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Shelx_Lattice_Operators(c.latt), c.ops) << c.latt;
}

// The keyword file: what its lines give, and its refusals.
TEST_F(Zintor_Import, TheKeywordFile) {
  struct Case {
    const char* text;
    const char* box;  // "" none
    // Above 0, the atom count to expect; 0 leaves the count unchecked in the loop; below 0, a file
    // that does not exist is imported instead.
    int atoms;
  } cases[] = {
      {"title  Spinel test   \ncell 8.08 8.08 8.08 90 90 90\nspgr F d -3 m\n"
       "atom Mg1_long Mg 0.125 0.125 0.125 0.5 0.25\n! atom X1 X 0 0 0\n"
       " atom X2 X 0 0 0\natom O1 O 0.26 0.26 0.26\natom Bad B 0.1 0.2\n"
       "atom Al1 Alx 0.5 0.5 0.5 0.7\n",
       "", 3},
      {"cell 1 2 3 90 90 90 7\natom A A 0 0 0\n", "Cannot read Cell parameters!", 0},
      {" cell 1 2 3 90 90 90\natom A A 0 0 0\n", "Cannot read Cell parameters!", 0},
      {"", "No lines could be read", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    seam::Clear_Records();
    Engine_Test::Write_Text_File(scratch.Path() / "s.cfl", c.text);
    if (c.atoms >= 0) Import_Keyword_Structure((scratch.Path() / "s.cfl").string());
    else Import_Keyword_Structure((scratch.Path() / "missing.cfl").string());
    if (*c.box) {
      ASSERT_EQ(seam::Shown_Boxes().size(), 1u);
      EXPECT_EQ(seam::Shown_Boxes()[0].text, c.box);
    } else {
      EXPECT_TRUE(seam::Shown_Boxes().empty());
    }
    if (c.atoms > 0) {
      // Of the six atom lines three count: the one after "!", the one with a leading blank and the
      // one with only two coordinates are passed over.
      EXPECT_EQ(dm::Phase(Zintor::Document(), 1).Nat, c.atoms);
    }
  }
  // The first case in detail.
  seam::Clear_Records();
  // Later cases overwrote s.cfl in the loop, so the first text is written again.
  Engine_Test::Write_Text_File(scratch.Path() / "s.cfl", cases[0].text);
  Import_Keyword_Structure((scratch.Path() / "s.cfl").string());
  EXPECT_EQ(dm::Global(Zintor::Document()).Title, "COMM Spinel test");
  EXPECT_EQ(dm::Phase(Zintor::Document(), 1).SG_Symbol, "F d -3 m");
  EXPECT_FLOAT_EQ(dm::Phase_Pattern(Zintor::Document(), 1, 1).Cell_Constants[1], 8.08f);
  const dm::Atom_Param_Record& mg = dm::Atom(Zintor::Document(), 1);
  // Labels are cut to six characters: "Mg1_long" becomes "Mg1_lo".
  EXPECT_EQ(mg.Atom_Label, "Mg1_lo");
  EXPECT_EQ(mg.Typ, "Mg");
  // The two numbers after the coordinates go to slots 4 and 5 in that order. Each one left out
  // becomes 1, as O1 shows for both and Al1 for the second.
  EXPECT_FLOAT_EQ(mg.Atom_Values[4], 0.5f);
  EXPECT_FLOAT_EQ(mg.Atom_Values[5], 0.25f);
  EXPECT_EQ(dm::Atom(Zintor::Document(), 2).Atom_Label, "O1");
  EXPECT_FLOAT_EQ(dm::Atom(Zintor::Document(), 2).Atom_Values[4], 1.0f);
  EXPECT_FLOAT_EQ(dm::Atom(Zintor::Document(), 2).Atom_Values[5], 1.0f);
  EXPECT_EQ(dm::Atom(Zintor::Document(), 3).Typ, "Al");
  EXPECT_FLOAT_EQ(dm::Atom(Zintor::Document(), 3).Atom_Values[4], 0.7f);
  EXPECT_FLOAT_EQ(dm::Atom(Zintor::Document(), 3).Atom_Values[5], 1.0f);
  // A cell refused after the reset: the model has the title, one pattern,
  // one phase and no atoms.
  seam::Clear_Records();
  Engine_Test::Write_Text_File(scratch.Path() / "s.cfl", "title T\ncell 1 2 3\natom A A 0 0 0\n");
  Import_Keyword_Structure((scratch.Path() / "s.cfl").string());
  EXPECT_EQ(dm::Global(Zintor::Document()).Title, "COMM T");
  EXPECT_EQ(dm::Global(Zintor::Document()).NPATT, 1);
  // The atom line after the refused cell is not taken in.
  EXPECT_EQ(dm::Phase(Zintor::Document(), 1).Nat, 0);
}

// More atoms than the atom table holds, or more operators than the
// importers read, are refused and the model kept.
TEST_F(Zintor_Import, TooManyAtomsOrOperatorsAreRefused) {
  std::string big = "title big\ncell 10 10 10 90 90 90\nspgr P 1\n";
  // C0 to C830 make 831 atoms, one above the limit.
  for (int k = 0; k < 831; ++k) big += "atom C" + std::to_string(k) + " C 0.1 0.2 0.3\n";
  Engine_Test::Write_Text_File(scratch.Path() / "big.cfl", big);
  Import_Keyword_Structure((scratch.Path() / "big.cfl").string());
  ASSERT_EQ(seam::Shown_Boxes().size(), 1u);
  EXPECT_NE(seam::Shown_Boxes()[0].text.find("at most 830"), std::string::npos);
  std::string cif = "data_x\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n"
                    "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
                    "loop_\n_symmetry_equiv_pos_as_xyz\n";
  // One more than the 192 allowed. The lines are all alike, so the limit applies to the operators
  // listed, not to the distinct ones.
  for (int k = 0; k < 193; ++k) cif += "'x,y,z'\n";
  cif += "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
         "C1 0 0 0\n";
  Engine_Test::Write_Text_File(scratch.Path() / "many.cif", cif);
  // Drops the box of the atom refusal, which would otherwise make the count below two.
  seam::Clear_Records();
  Code() = (scratch.Path() / "many").string();
  Import_Cif_Structure();
  ASSERT_EQ(seam::Shown_Boxes().size(), 1u);
  EXPECT_NE(seam::Shown_Boxes()[0].text.find("at most 192"), std::string::npos);
}

}  // namespace
