// Tests of the CIF reader: the fixtures of known structures against what
// gemmi and cctbx read in them (tests/data/cif_reference.txt, written by
// tools/structure_files/make_cif_fixtures.py), the CIF grammar, the order of the
// symmetry sources, data blocks and the item readers.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "structure_files/orbx_structure_input.h"
#include "support/atoms_test_support.h"
#include "symmetry/orbx_cell.h"
#include "symmetry/orbx_space_groups.h"

namespace {

using namespace ORBX_Structure_Input;
namespace SG = ORBX_Space_Groups;

using Read_Result = Atoms_Test::Structure;

Read_Result Read_Cif_Text(const std::string& text, int phase = 1) {
  Read_Result r;
  const std::vector<std::string> lines = Atoms_Test::Split_Lines(text);
  Reset_Error_Structure_Input();
  SG::Reset_Symmetry_Error();
  Cif_Get_Structure(lines, static_cast<int>(lines.size()), r.cell, r.group, r.atoms, std::nullopt,
                    phase);
  return r;
}

// ------------------------------------------------------------------ references

struct Ref_Site {
  std::string label, element;
  float x[3], occ, u_iso;
  float u[6];
};

struct Ref_Structure {
  std::string file;
  int block = 1;
  float cell[6], su[6];
  int number = 0, order = 0;
  std::vector<Ref_Site> sites;
};

std::vector<Ref_Structure> Load_References() {
  std::ifstream in(Atoms_Test::Data_File("cif_reference.txt"));
  std::vector<Ref_Structure> refs;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key == "file") {
      refs.emplace_back();
      s >> refs.back().file >> refs.back().block;
    } else if (key == "cell") {
      for (float& v : refs.back().cell) s >> v;
    } else if (key == "cell_su") {
      for (float& v : refs.back().su) s >> v;
    } else if (key == "group") {
      s >> refs.back().number >> refs.back().order;
    } else if (key == "site") {
      // Labels may hold a blank ("Ge 2"): the element is the first word
      // that names one, the rest are numbers.
      std::vector<std::string> w;
      std::string t;
      while (s >> t) w.push_back(t);
      Ref_Site site;
      const std::size_t numbers = w.size() - 11;
      for (std::size_t i = 0; i + 1 < numbers; ++i) site.label += (i ? " " : "") + w[i];
      site.element = w[numbers - 1];
      site.x[0] = std::stof(w[numbers]);
      site.x[1] = std::stof(w[numbers + 1]);
      site.x[2] = std::stof(w[numbers + 2]);
      site.occ = std::stof(w[numbers + 3]);
      site.u_iso = std::stof(w[numbers + 4]);
      for (int i = 0; i < 6; ++i) site.u[i] = std::stof(w[numbers + 5 + i]);
      refs.back().sites.push_back(site);
    }
  }
  return refs;
}

TEST(CifReferences, CellsGroupsAndSitesAgreeWithGemmiAndCctbx) {
  const auto refs = Load_References();
  ASSERT_EQ(refs.size(), 7u);
  for (const Ref_Structure& ref : refs) {
    SCOPED_TRACE(ref.file + " block " + std::to_string(ref.block));
    Read_Result r;
    SG::Reset_Symmetry_Error();
    // The global block of a multi-block file is not a phase: gemmi's block
    // 2 is our phase 1.
    const int phase = ref.file == "cif_awkward_multiblock.cif" ? ref.block - 1 : 1;
    Read_Structure_File(Atoms_Test::Data_File(ref.file), r.cell, r.group, r.atoms, "CIF", phase);
    ASSERT_FALSE(Structure_Input_Error) << Structure_Input_Message;
    ASSERT_FALSE(SG::Symmetry_Error) << SG::Symmetry_Error_Message;
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(r.cell.lengths[i], ref.cell[i], 1e-4f);
      EXPECT_NEAR(r.cell.angles[i], ref.cell[3 + i], 1e-3f);
      EXPECT_NEAR(r.cell.length_sigmas[i], ref.su[i], 1e-7f);
      EXPECT_NEAR(r.cell.angle_sigmas[i], ref.su[3 + i], 1e-6f);
    }
    EXPECT_EQ(r.group.Group_Number, ref.number);
    EXPECT_EQ(r.group.Multiplicity, ref.order);
    ASSERT_EQ(r.atoms.natoms, static_cast<int>(ref.sites.size()));
    for (std::size_t k = 0; k < ref.sites.size(); ++k) {
      const Ref_Site& s = ref.sites[k];
      const Atom_Record& a = r.atoms.atom[k];
      SCOPED_TRACE(s.label);
      EXPECT_EQ(a.label, s.label);
      EXPECT_EQ(a.chem_symbol, s.element);
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(a.x[i], s.x[i], 1e-6f);
      // Occupancies are kept times the site multiplicity over the general one.
      EXPECT_NEAR(a.occ * r.group.Multiplicity / a.mult, s.occ, 1e-5f);
      if (a.thermal_type == "aniso") {
        const auto u = ORBX_Cell::Aniso_Beta_to_U(a.u, r.cell);
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(u[i], s.u[i], 2e-6f) << i;
      } else {
        EXPECT_NEAR(a.u_equiv, s.u_iso, 2e-6f);
        EXPECT_NEAR(a.biso, 78.95683f * s.u_iso, 2e-4f);
      }
    }
  }
}

TEST(CifReferences, DeviationsOfCoordinatesAndDisplacements) {
  Read_Result r;
  Read_Structure_File(Atoms_Test::Data_File("cif_p21c_aniso.cif"), r.cell, r.group, r.atoms, "cif");
  ASSERT_FALSE(Structure_Input_Error) << Structure_Input_Message;
  ASSERT_EQ(r.atoms.natoms, 5);
  EXPECT_NEAR(r.atoms.atom[2].x_sigma[0], 0.00017f, 1e-8f);             // C1
  EXPECT_NEAR(r.atoms.atom[3].biso_sigma, 78.95683f * 0.0006f, 1e-6f);  // C1A, isotropic
  // O1 U23: the deviation is converted with its value.
  EXPECT_NEAR(ORBX_Cell::Aniso_Beta_to_U(r.atoms.atom[0].u_sigma, r.cell)[5], 0.0003f, 1e-8f);
  // The anisotropic row of C1 goes to C1, not to C1A: labels are whole.
  EXPECT_EQ(r.atoms.atom[2].thermal_type, "aniso");
  EXPECT_EQ(r.atoms.atom[3].thermal_type, "isotr");
}

// ------------------------------------------------------------------ grammar

const char* const Atoms_Loop =
    "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
    "O1 0.1 0.2 0.3\n";
const char* const Cell_Items =
    "_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n_cell_angle_beta 100\n";

TEST(CifGrammar, ValuesAsTheGrammarGivesThem) {
  const std::vector<std::string> lines =
      Atoms_Test::Read_Lines(Atoms_Test::Data_File("cif_awkward_syntax.cif"));
  int start = 1;
  std::string text;
  Cif_Get_Title(lines, start, static_cast<int>(lines.size()), text);
  EXPECT_EQ(text, "Silicon and germanium   on the");
  EXPECT_EQ(start, 4);
  start = 1;
  Cif_Get_Chemical_Name(lines, start, static_cast<int>(lines.size()), text);
  EXPECT_EQ(text, "silicon germanide");
  start = 1;
  Cif_Get_HM(lines, start, static_cast<int>(lines.size()), text);
  EXPECT_EQ(text, "");  // unquoted: no symbol
  start = 1;
  Cif_Get_Hall(lines, start, static_cast<int>(lines.size()), text);
  EXPECT_EQ(text, "-F 4vw 2vw 3");
  start = 1;
  float w = 0;
  Cif_Get_Wavelength(lines, start, static_cast<int>(lines.size()), w);
  EXPECT_FLOAT_EQ(w, 1.54056f);
  int z = 0;
  start = 1;
  Cif_Get_Z(lines, start, static_cast<int>(lines.size()), z);
  EXPECT_EQ(z, 8);

  Read_Result r =
      Read_Cif_Text(Atoms_Test::Read_File(Atoms_Test::Data_File("cif_awkward_syntax.cif")));
  ASSERT_FALSE(Structure_Input_Error) << Structure_Input_Message;
  ASSERT_EQ(r.atoms.natoms, 2);
  EXPECT_EQ(r.atoms.atom[0].label, "Si1");  // a row over three lines
  EXPECT_EQ(r.atoms.atom[1].label, "Ge 2");
  EXPECT_EQ(r.atoms.atom[1].scatt_symbol, "Ge4+");
  EXPECT_EQ(r.atoms.atom[1].chem_symbol, "Ge");
  EXPECT_FLOAT_EQ(r.atoms.atom[1].occ_sigma, 0.01f);
  EXPECT_FLOAT_EQ(r.atoms.atom[1].biso, 0.0f);  // "." : no value
  EXPECT_EQ(r.atoms.atom[0].mult, 8);           // "?" occupancy reads as 1
  EXPECT_FLOAT_EQ(r.atoms.atom[0].occ, 8.0f / 192.0f);
}

// The rows of the atoms' loops are read only when they can be trusted: a
// value lost or added in a row moves every later one to another column.
TEST(CifGrammar, SyntaxErrorsNameTheirLine) {
  struct Case {
    const char* rows;
    const char* message;
  };
  const Case cases[] = {
      {"A 0.1 0.2 0.3\nB 0.1\n",
       " CIF syntax: Loop of 4 tags holds 6 values, not whole rows (line 2)"},
      // A quote not closed is a character of its word: here the row is
      // still one value short.
      {"A 0.1 0.2 0.3\nB 0.1 'x\n",
       " CIF syntax: Loop of 4 tags holds 7 values, not whole rows (line 2)"},
      {"A 0.1 0.2\n;\n0.3\n", " CIF syntax: Text field opened by \";\" is not closed (line 8)"},
      {"A 0.1 0.2 0.3\nloop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11\nA\n",
       " CIF syntax: Loop of 2 tags holds 1 values, not whole rows (line 8)"},
  };
  for (const Case& c : cases) {
    Read_Result r = Read_Cif_Text(
        std::string("data_x\nloop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
                    "_atom_site_fract_z\n") +
        c.rows + "_symmetry_space_group_name_Hall 'P 1'\n");
    EXPECT_TRUE(Structure_Input_Error) << c.rows;
    EXPECT_EQ(Structure_Input_Message, c.message);
    EXPECT_EQ(r.atoms.natoms, 0);
  }
}

// A line the grammar refuses outside the atoms' loops hides nothing else of
// its block: each item is found by a text search of the lines.
TEST(CifGrammar, LinesTheGrammarRefusesHideNothingElse) {
  const char* const lines[] = {
      "_chemical_formula_sum Si O2",              // two values for one item
      "_symmetry_space_group_name_H-M P 1 21 1",  // and no symbol
      "_some_item 'unclosed",
      ";",  // a text field that runs to the end of the file
      "_publ_section_title\n;\nno end",
      "this_is_a_stray value",
      "_diffrn_ambient_temperature",  // a tag without its value
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    Read_Result r = Read_Cif_Text(std::string("data_x\n") + line +
                                  "\n_cell_length_a 5.1(2)\n_cell_length_b 6.2\n"
                                  "_cell_length_c 7.3\n_cell_angle_beta 100.5(3)\n"
                                  "_symmetry_space_group_name_Hall '-P 2ybc'\n" +
                                  Atoms_Loop);
    ASSERT_FALSE(Structure_Input_Error) << Structure_Input_Message;
    EXPECT_FLOAT_EQ(r.cell.lengths[0], 5.1f);
    EXPECT_FLOAT_EQ(r.cell.length_sigmas[0], 0.2f);
    EXPECT_FLOAT_EQ(r.cell.angles[1], 100.5f);
    EXPECT_EQ(r.group.Group_Number, 14);
    ASSERT_EQ(r.atoms.natoms, 1);
    EXPECT_EQ(r.atoms.atom[0].label, "O1");
    EXPECT_FLOAT_EQ(r.atoms.atom[0].x[2], 0.3f);
  }
}

// ------------------------------------------------------------------ symmetry sources

TEST(CifSymmetry, OperatorsThenHallThenHermannMauguin) {
  struct Case {
    std::string items;
    int number;
  };
  const std::string ops21c =
      "loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n-x,y+1/2,-z+1/2\n-x,-y,-z\nx,-y+1/2,z+1/2\n";
  const std::string symop = "loop_\n_space_group_symop_operation_xyz\n'x, y, z'\n'-x, -y, -z'\n";
  const Case cases[] = {
      {ops21c + "_symmetry_space_group_name_H-M 'P 1'\n_symmetry_space_group_name_Hall 'P 1'\n",
       14},
      {symop + "_symmetry_equiv_pos_as_xyz x,y,z\n", 2},  // the newer tag first
      {"_symmetry_space_group_name_Hall '-P 2ybc'\n_symmetry_space_group_name_H-M 'P 1'\n", 14},
      {"_space_group_name_Hall '-P 2yn'\n_symmetry_space_group_name_H-M 'P 1'\n", 14},
      {"_symmetry_space_group_name_Hall ?\n_symmetry_space_group_name_H-M 'P 1 21/c 1'\n", 14},
      {"_space_group_name_H-M_alt 'P 21/c'\n", 14},
      {"_symmetry_space_group_name_Hall 'not a symbol'\n_space_group_name_H-M_alt 'P -1'\n", 2},
  };
  for (const Case& c : cases) {
    Read_Result r = Read_Cif_Text("data_t\n" + std::string(Cell_Items) + c.items + Atoms_Loop);
    EXPECT_FALSE(Structure_Input_Error) << c.items << Structure_Input_Message;
    EXPECT_EQ(r.group.Group_Number, c.number) << c.items;
  }
  Read_Cif_Text("data_t\n" + std::string(Cell_Items) + Atoms_Loop);
  EXPECT_EQ(Structure_Input_Message, " => No Space Group/No Symmetry information in this file ");
}

// Old setting letters after the Hermann-Mauguin symbol, Hall items read as
// Hall symbols, and a group that no item gives: each the only symmetry of
// its file.  The atom O1 at 0.1 0.2 0.3 lies on a general position, so its
// occupancy is scaled to 1 when a group is found.
TEST(CifSymmetry, SettingLettersHallItemsAndGroupsNotFound) {
  struct Case {
    const char* item;
    int number;  // 0: no group
    int order;
    const char* hm;             // the setting read
    const char* two_fold = "";  // the second operator, where the setting is in no table
  };
  const Case cases[] = {
      {"_symmetry_space_group_name_H-M 'R -3 c H'", 167, 36, "R -3 c"},
      {"_symmetry_space_group_name_H-M 'F d -3 m S'", 227, 192, "F d -3 m"},
      {"_symmetry_space_group_name_H-M 'R -3 m R'", 166, 12, "R -3 m:r"},
      {"_space_group_name_H-M_alt 'P 4/n m m Z1'", 129, 16, "P 4/n m m:1"},
      {"_symmetry_space_group_name_Hall 'P 2'", 3, 2, "P 1 1 2"},
      {"_space_group_name_Hall 'C 2'", 0, 4, "", "-x,-y,z"},
      {"_symmetry_space_group_name_H-M 'X 9 q'", 0, 0, ""},
      {"_symmetry_space_group_name_Hall 'Q 9'", 0, 0, ""},
      {"_symmetry_space_group_name_Hall 'P 2'\n_symmetry_space_group_name_H-M 'P 1 2 1'", 3, 2,
       "P 1 1 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    Read_Result r =
        Read_Cif_Text("data_t\n" + std::string(Cell_Items) + c.item + "\n" + Atoms_Loop);
    ASSERT_EQ(r.atoms.natoms, 1);
    if (c.order == 0) {
      EXPECT_TRUE(Structure_Input_Error);
      EXPECT_EQ(Structure_Input_Message.rfind(" => No space group from \"", 0), 0u)
          << Structure_Input_Message;
      EXPECT_EQ(Structure_Input_Line, 6);  // the symmetry item's line
      continue;
    }
    EXPECT_FALSE(Structure_Input_Error) << Structure_Input_Message;
    EXPECT_EQ(r.group.Group_Number, c.number);
    EXPECT_EQ(r.group.Multiplicity, c.order);
    std::string hm = r.group.HM_Symbol;
    while (!hm.empty() && hm.back() == ' ') hm.pop_back();
    EXPECT_EQ(hm, c.hm);
    if (*c.two_fold) {
      ASSERT_GE(r.group.Operator_Texts.size(), 2u);
      EXPECT_EQ(r.group.Operator_Texts[1], c.two_fold);
    }
    EXPECT_FLOAT_EQ(r.atoms.atom[0].occ, 1.0f);
  }
}

// H-M symbols as real files write them, each the only symmetry of its file.
// A symbol not in quotes is none: "P 1 21 1" read as its first word would
// be another group.
TEST(CifSymmetry, HM_Forms_From_Real_Files) {
  struct Case {
    const char* symbol;
    int number;  // 0: no symbol
    int order;
  };
  const Case cases[] = {{"'F d -3 m :2'", 227, 192},
                        {"'F d -3 m:2'", 227, 192},
                        {"'R -3 m :H'", 166, 36},
                        {"'R -3 m :R'", 166, 12},
                        {"'P 21/c'", 14, 4},
                        {"'P 1 21/c 1'", 14, 4},
                        {"\"P 42/n b c\"", 133, 16},
                        {"Fd-3m", 0, 0},
                        {"P21/c", 0, 0},
                        {"P1", 0, 0},
                        {"P 1 21 1", 0, 0}};
  for (const Case& c : cases) {
    Read_Result r = Read_Cif_Text("data_t\n" + std::string(Cell_Items) +
                                  "_symmetry_space_group_name_H-M " + c.symbol + "\n" + Atoms_Loop);
    if (c.number == 0) {
      EXPECT_EQ(Structure_Input_Message, " => No Space Group/No Symmetry information in this file ")
          << c.symbol;
      continue;
    }
    EXPECT_FALSE(SG::Symmetry_Error) << c.symbol << ": " << SG::Symmetry_Error_Message;
    EXPECT_EQ(r.group.Group_Number, c.number) << c.symbol;
    EXPECT_EQ(r.group.Multiplicity, c.order) << c.symbol;
  }
}

// ------------------------------------------------------------------ blocks

TEST(CifBlocks, GlobalBlockIsNoPhaseAndTooManyBlocksFail) {
  const std::string block =
      std::string(Cell_Items) + "_symmetry_space_group_name_Hall 'P 1'\n" + Atoms_Loop;
  const std::string file = "data_global\n_publ_section_title x\ndata_a\n" + block + "data_b\n" +
                           "_cell_length_a 9\n" + "_symmetry_space_group_name_Hall 'P 1'\n" +
                           Atoms_Loop;
  Read_Result a = Read_Cif_Text(file, 1);
  EXPECT_FLOAT_EQ(a.cell.lengths[0], 5.0f);
  Read_Result b = Read_Cif_Text(file, 2);
  EXPECT_FLOAT_EQ(b.cell.lengths[0], 9.0f);
  EXPECT_FLOAT_EQ(b.cell.lengths[1], 1.0f);  // absent items keep their defaults
  EXPECT_FLOAT_EQ(b.cell.angles[1], 90.0f);
  Read_Cif_Text(file, 3);
  EXPECT_EQ(Structure_Input_Message, " Error reading atoms");

  std::string many;
  for (int i = 0; i < 21; ++i) many += "data_b" + std::to_string(i) + "\n" + block;
  Read_Cif_Text(many);
  EXPECT_EQ(Structure_Input_Message, " => Too many phases in this file ");
  // Without any data_ line the whole text is one block.
  Read_Result c = Read_Cif_Text(block);
  EXPECT_FALSE(Structure_Input_Error) << Structure_Input_Message;
  EXPECT_EQ(c.atoms.natoms, 1);
}

TEST(CifBlocks, AtomsWithoutCoordinatesAndFailuresNamingFileAndLine) {
  Read_Cif_Text("data_t\n" + std::string(Cell_Items) +
                "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\nA 1 2\n");
  EXPECT_EQ(Structure_Input_Message, " Error reading atoms");
  Atoms_Test::Temp_Dir dir;
  const std::string path = dir.File("bad.cif");
  Read_Result r;
  // A path longer than a message is kept whole with the line after it.
  for (const std::string& named : {path, dir.Long_File("bad.cif")}) {
    Atoms_Test::Write_File(named,
                           "data_t\n_cell_length_a 5\nloop_\n_atom_site_label\n_atom_site_fract_x\n"
                           "_atom_site_fract_y\n_atom_site_fract_z\nA 0 0\n;\nopen\n");
    Read_Structure_File(named, r.cell, r.group, r.atoms, "CIF");
    EXPECT_EQ(
        Structure_Input_Message,
        " CIF syntax: Text field opened by \";\" is not closed (line 9) (" + named + ", line 9)");
    EXPECT_EQ(Structure_Input_Line, 9);
  }
  // A cell that can be none is refused at its first item.
  for (const char* cell : {"_cell_length_a 0\n_cell_length_b 5\n_cell_length_c 5\n",
                           "_cell_length_a 5\n_cell_length_b -5\n_cell_length_c 5\n",
                           "_cell_length_a 5\n_cell_angle_alpha 10\n_cell_angle_beta 10\n"
                           "_cell_angle_gamma 170\n"}) {
    Atoms_Test::Write_File(path, std::string("data_t\n") + cell +
                                     "loop_\n_atom_site_label\n_atom_site_fract_x\n"
                                     "_atom_site_fract_y\n_atom_site_fract_z\nA 0 0 0\n");
    Read_Structure_File(path, r.cell, r.group, r.atoms, "CIF");
    EXPECT_EQ(Structure_Input_Message, " Bad Cell Parameters... (" + path + ", line 2)") << cell;
  }
}

// Lines of the atoms' loops that old writers leave there: a "?" line
// where a row begins holds no atom, and a quote not closed on its line
// costs the value it opens, not the other atoms.
TEST(CifBlocks, UnknownLinesAndOpenQuotesInAtomRows) {
  struct Case {
    const char* rows;
    std::vector<std::string> labels;
    std::array<float, 3> x_of_second;
    float u_of_second;
  };
  const Case cases[] = {
      {"Si1 0.1 0.2 0.3 0.01\n?\nC1 0.5 0.5 0.5 0.02\n", {"Si1", "C1"}, {0.5f, 0.5f, 0.5f}, 0.02f},
      {"?\nSi1 0.1 0.2 0.3 0.01\n  ? ? ? ? ?\nC1 0.5 0.5 0.5 0.02\n",
       {"Si1", "C1"},
       {0.5f, 0.5f, 0.5f},
       0.02f},
      // Within a row "?" is an unknown value.
      {"Si1 0.1 0.2 0.3 0.01\nC1 0.5 0.5\n? 0.02\n", {"Si1", "C1"}, {0.5f, 0.5f, 0.0f}, 0.02f},
      {"Si1 0.1 0.2 0.3 0.01\nN1 0.3 'bad 0.5 0.03\nC1 0.5 0.5 0.5 0.02\n",
       {"Si1", "N1", "C1"},
       {0.3f, 0.0f, 0.5f},
       0.03f},
      {"Si1 0.1 0.2 0.3 0.01\nN1 0.3 \"bad 0.5 0.03 # note\nC1 0.5 0.5 0.5 0.02\n",
       {"Si1", "N1", "C1"},
       {0.3f, 0.0f, 0.5f},
       0.03f},
      {"Si1 0.1 0.2 0.3 0.01\nN1 0.3 0.4 0.5 'x'y\n", {"Si1", "N1"}, {0.3f, 0.4f, 0.5f}, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    Read_Result r = Read_Cif_Text(
        std::string("data_t\n") + Cell_Items +
        "_symmetry_space_group_name_Hall '-P 1'\nloop_\n_atom_site_label\n_atom_site_fract_x\n"
        "_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n" +
        c.rows +
        "loop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11\n_atom_site_aniso_U_22\n"
        "_atom_site_aniso_U_33\n_atom_site_aniso_U_12\n_atom_site_aniso_U_13\n"
        "_atom_site_aniso_U_23\n?\nSi1 0.01 'x 0.03 0 0 0\n");
    ASSERT_FALSE(Structure_Input_Error) << Structure_Input_Message;
    ASSERT_EQ(r.atoms.natoms, static_cast<int>(c.labels.size()));
    for (int i = 0; i < r.atoms.natoms; ++i) EXPECT_EQ(r.atoms.atom[i].label, c.labels[i]);
    const Atom_Record& second = r.atoms.atom[1];
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(second.x[i], c.x_of_second[i]);
    EXPECT_FLOAT_EQ(second.u_equiv, c.u_of_second);
    // The anisotropic row after a "?" line, its open quote read as 0.
    const Atom_Record& si = r.atoms.atom[0];
    ASSERT_EQ(si.thermal_type, "aniso");
    const auto u = ORBX_Cell::Aniso_Beta_to_U(si.u, r.cell);
    EXPECT_NEAR(u[0], 0.01f, 1e-6f);
    EXPECT_NEAR(u[1], 0.0f, 1e-6f);
    EXPECT_NEAR(u[2], 0.03f, 1e-6f);
  }
}

TEST(CifBlocks, OccupancyDefaultsAndScaling) {
  Read_Result r = Read_Cif_Text(
      "data_t\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n"
      "_symmetry_space_group_name_Hall '-P 2 2'\n"
      "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
      "_atom_site_fract_z\n_atom_site_occupancy\n"
      "A 0.1 0.2 0.3 ?\nB 0 0 0.3 0.5\nC 0.1 0.2 0.3 0\n");
  ASSERT_EQ(r.atoms.natoms, 3);
  EXPECT_FLOAT_EQ(r.atoms.atom[0].occ, 1.0f);  // general position of P m m m... -P 2 2 is mmm
  EXPECT_FLOAT_EQ(r.atoms.atom[1].occ, 0.5f * r.atoms.atom[1].mult / r.group.Multiplicity);
  EXPECT_FLOAT_EQ(r.atoms.atom[2].occ, 1.0f);  // zero: the site's share instead
}

// ------------------------------------------------------------------ item readers

TEST(CifItems, FormulaCellAndOperators) {
  struct Case {
    const char* value;
    std::vector<std::string> symbols;
    std::vector<float> counts;
  };
  const Case cases[] = {{"'C12 H22 O11'", {"C", "H", "O"}, {12, 22, 11}},
                        {"'Cu Cl2'", {"Cu", "Cl"}, {1, 2}},
                        {"'Si O2'", {"Si", "O"}, {1, 2}},
                        {"'Fe0.5 Mg1.5 Si O4'", {"Fe", "Mg", "Si", "O"}, {0.5f, 1.5f, 1, 4}},
                        {"?", {}, {}},
                        // Only a formula in single quotes is read.
                        {"Si O2", {}, {}},
                        {"C12H22O11", {}, {}},
                        {"\"Si O2\"", {}, {}},
                        {"\n'Cu Cl2'", {"Cu", "Cl"}, {1, 2}},  // on the next line
                        {"\n;\nSi O2\n;", {}, {}},           // a text field
                        {"'Si O2' # the formula", {"Si", "O"}, {1, 2}}};
  for (const Case& c : cases) {
    const auto lines =
        Atoms_Test::Split_Lines(std::string("data_f\n_chemical_formula_sum ") + c.value);
    int start = 1, n = -1;
    std::vector<std::string> symbols;
    std::vector<float> counts;
    Cif_Get_Formula(lines, start, static_cast<int>(lines.size()), n, symbols, &counts);
    ASSERT_EQ(n, static_cast<int>(c.symbols.size())) << c.value;
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(symbols[i], c.symbols[i]);
      EXPECT_FLOAT_EQ(counts[i], c.counts[i]);
    }
  }
  const auto lines = Atoms_Test::Read_Lines(Atoms_Test::Data_File("cif_p21c_aniso.cif"));
  int start = 1;
  std::array<float, 6> cell{}, dev{};
  Cif_Get_Cell(lines, start, static_cast<int>(lines.size()), cell, &dev);
  EXPECT_FLOAT_EQ(cell[4], 101.527f);
  EXPECT_FLOAT_EQ(dev[4], 0.003f);
  // Each item is searched over the whole range: a first block without a
  // cell does not hide the cell of the next; the first value of an item
  // written twice is taken.
  const auto two_blocks = Atoms_Test::Split_Lines(
      "data_global\n_x 1\ndata_a\n_cell_length_a 5.431(3)\n_cell_length_b 6\n"
      "_cell_length_c 7\n_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
      "_cell_length_a 5\n");
  start = 1;
  Cif_Get_Cell(two_blocks, start, static_cast<int>(two_blocks.size()), cell, &dev);
  EXPECT_EQ(cell, (std::array<float, 6>{5.431f, 6, 7, 90, 90, 90}));
  EXPECT_FLOAT_EQ(dev[0], 0.003f);
  EXPECT_EQ(start, 9);  // the line of _cell_angle_gamma
  int n = 0;
  std::vector<std::string> ops;
  start = 1;
  Cif_Get_Symops(lines, start, static_cast<int>(lines.size()), n, ops);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(ops[0], "x,y,z");
  EXPECT_EQ(start, 18);  // after the blank line that ends the operators
}

// The operator reader leaves start after the blank line that ends its loop,
// else on the item's line; without the item start stays.
TEST(CifItems, OperatorsMoveStartPastTheirLoop) {
  struct Case {
    const char* text;
    int start_in, count, start_out;
  };
  const Case cases[] = {
      {"data_x\n_cell_length_a 5\nloop_\n_symmetry_equiv_pos_as_xyz\n'x,y,z'\n'-x,-y,-z'\n\n"
       "loop_\n_atom_site_label\n",
       1, 2, 8},
      {"data_x\nloop_\n_symmetry_equiv_pos_as_xyz\n'x,y,z'\n'-x,-y,-z'\n", 1, 2, 3},
      {"data_x\n_symmetry_equiv_pos_as_xyz 'x,y,z'\n  \n", 1, 1, 4},
      {"data_x\nloop_\n_space_group_symop_operation_xyz\n'x,y,z'\n\n", 1, 1, 6},
      {"data_x\n_cell_length_a 5\n\n", 2, 0, 2},
      // A number before each quoted operator: only the quoted part is taken.
      {"data_x\nloop_\n_symmetry_equiv_pos_as_xyz\n1 'x,y,z'\n2 '-x,-y,-z'\n\n", 1, 2, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto lines = Atoms_Test::Split_Lines(c.text);
    int start = c.start_in, n = -1;
    std::vector<std::string> ops;
    Cif_Get_Symops(lines, start, static_cast<int>(lines.size()), n, ops);
    EXPECT_EQ(n, c.count);
    EXPECT_EQ(start, c.start_out);
  }
}

// The item readers find each item by a text search of the lines: a line
// the grammar refuses anywhere in the range hides none of them.
TEST(CifItems, LinesTheGrammarRefusesHideNoItem) {
  const char* const bad_lines[] = {"_some_item 'unclosed", ";", "_chemical_formula_sum Si O2",
                                   "_cell_length_a 4 5", "_publ_section_title\n;\nno end"};
  for (const char* bad : bad_lines) {
    SCOPED_TRACE(bad);
    const auto lines = Atoms_Test::Split_Lines(
        std::string("data_x\n_publ_section_title 'Test title'\n") + bad +
        "\n_chemical_name_common 'quartz'\n_symmetry_space_group_name_Hall '-P 2ybc'\n"
        "_diffrn_radiation_wavelength 1.5406\n_cell_formula_units_Z 4\n"
        "_cell_length_a 5.1(2)\n_cell_length_b 6.2\n_cell_length_c 7.3\n_cell_angle_alpha 90\n"
        "_cell_angle_beta 100.5(3)\n_cell_angle_gamma 90\nloop_\n_symmetry_equiv_pos_as_xyz\n"
        "'x,y,z'\n'-x,y+1/2,-z+1/2'\n'-x,-y,-z'\n'x,-y+1/2,z+1/2'\n\n" +
        Atoms_Loop);
    const int n = static_cast<int>(lines.size());
    const int bad_line_count = static_cast<int>(Atoms_Test::Split_Lines(bad).size());
    int start = 1;
    std::string text;
    Cif_Get_Title(lines, start, n, text);
    EXPECT_EQ(text, "Test title");
    start = 1;
    Cif_Get_Chemical_Name(lines, start, n, text);
    EXPECT_EQ(text, "quartz");
    start = 1;
    Cif_Get_Hall(lines, start, n, text);
    EXPECT_EQ(text, "-P 2ybc");
    start = 1;
    float w = 0;
    Cif_Get_Wavelength(lines, start, n, w);
    EXPECT_FLOAT_EQ(w, 1.5406f);
    start = 1;
    int z = 0;
    Cif_Get_Z(lines, start, n, z);
    EXPECT_EQ(z, 4);
    start = 1;
    std::array<float, 6> cell{}, dev{};
    Cif_Get_Cell(lines, start, n, cell, &dev);
    // An item written twice is read from its first line, where two
    // numbers give no value.
    const bool twice = std::string(bad) == "_cell_length_a 4 5";
    EXPECT_EQ(cell, (std::array<float, 6>{twice ? 1 : 5.1f, 6.2f, 7.3f, 90, 100.5f, 90}));
    EXPECT_FLOAT_EQ(dev[0], twice ? 0.0f : 0.2f);
    EXPECT_EQ(start, 12 + bad_line_count);  // the line of _cell_angle_gamma
    start = 1;
    int count = 0;
    std::vector<std::string> ops;
    Cif_Get_Symops(lines, start, n, count, ops);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(ops[3], "x,-y+1/2,z+1/2");
    start = 1;
    Atom_Array atoms;
    Reset_Error_Structure_Input();
    Cif_Get_Atoms(lines, start, n, atoms);
    EXPECT_FALSE(Structure_Input_Error) << Structure_Input_Message;
    ASSERT_EQ(atoms.natoms, 1);
    EXPECT_FLOAT_EQ(atoms.atom[0].x[1], 0.2f);
  }
}

TEST(CifItems, HermannMauguinSettingSuffix) {
  struct Case {
    const char* written;
    const char* read;
  };
  const Case cases[] = {
      {"'P 4/n m m Z1'", "P 4/n m m :1"}, {"'R -3 m R'", "R -3 m :R"}, {"'F d -3 m Z'", "F d -3 m"},
      {"'R -3 m HR'", "R -3 m"},          {"'P 21/c'", "P 21/c"},      {"'P 1'", "P 1"},
      {"'F d -3 m :2'", "F d -3 m :2"},   {"'R 3 c HS'", "R 3 c"},
      {"\"P 42/n b c\"", "P 42/n b c"},
      // Only a quoted symbol is read.
      {"P 21/c", ""},                     {"P1", ""},                  {"?", ""},
      {"\n 'P 21 21 21'", "P 21 21 21"}};  // on the next line
  for (const Case& c : cases) {
    const auto lines =
        Atoms_Test::Split_Lines(std::string("data_f\n_symmetry_space_group_name_H-M ") + c.written);
    int start = 1;
    std::string symbol;
    Cif_Get_HM(lines, start, static_cast<int>(lines.size()), symbol);
    EXPECT_EQ(symbol, c.read) << c.written;
    EXPECT_EQ(start, 2) << c.written;
  }
  // A line the grammar refuses before the items hides neither of them, and
  // the newer item name is read when the older one is absent.
  const auto lines = Atoms_Test::Split_Lines(
      "data_f\n_x 'open\n_cell_length_a 4 5\n_chemical_formula_sum 'Si O2'\n"
      "_space_group_name_H-M_alt 'R -3 m R'\n");
  int start = 1;
  std::string symbol;
  Cif_Get_HM(lines, start, static_cast<int>(lines.size()), symbol);
  EXPECT_EQ(symbol, "R -3 m :R");
  EXPECT_EQ(start, 5);
  start = 1;
  int n = 0;
  std::vector<std::string> symbols;
  std::vector<float> counts;
  Cif_Get_Formula(lines, start, static_cast<int>(lines.size()), n, symbols, &counts);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(symbols[0], "Si");
  EXPECT_FLOAT_EQ(counts[1], 2.0f);
  EXPECT_EQ(start, 4);
}

}  // namespace
