// Tests of the writers: CFL atom sections, SHELX instruction files (read
// back by the SHELX reader) and the two CIF templates (compared with their
// fixtures, whose reading by gemmi is in cif_template_reference.txt).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "structure_files/orbx_structure_input.h"
// The document layer of this module, tested against gemmi's reading.
#include "../orbx_structure_input_internal.h"
#include "support/atoms_test_support.h"
#include "symmetry/orbx_cell.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/file_units.h"

namespace {

using namespace ORBX_Structure_Input;
namespace SG = ORBX_Space_Groups;

Cell_Type Cell(float a, float b, float c, float al = 90, float be = 90, float ga = 90) {
  Cell_Type cell;
  ORBX_Cell::Build_Cell_Metrics({a, b, c}, {al, be, ga}, cell);
  return cell;
}

SpaceGroup_Record Group(const char* s) {
  SpaceGroup_Record g;
  SG::Set_SpaceGroup(s, g);
  return g;
}

Atom_Array Atoms(std::vector<std::pair<std::string, ORBX_Atoms::Vec3>> list) {
  Atom_Array atoms;
  ORBX_Atoms::Allocate_Atom_List(static_cast<int>(list.size()), atoms);
  for (std::size_t i = 0; i < list.size(); ++i) {
    atoms.atom[i].label = list[i].first;
    atoms.atom[i].chem_symbol = list[i].first.substr(0, list[i].first[1] >= 'a' ? 2 : 1);
    atoms.atom[i].x = list[i].second;
    atoms.atom[i].occ = 1.0f;
  }
  return atoms;
}

// ------------------------------------------------------------------ CFL

// A writing that its reader refused: the error names the field and the
// line, the old file is kept byte for byte, and the ".new" file beside it
// holds the text (what the writer puts into a ".new" file it is given).
void Expect_Set_Aside(const std::function<void(const std::string&)>& write,
                      const Atoms_Test::Temp_Dir& dir, const std::string& extension,
                      const std::string& field, int line) {
  // Both paths stay whole in the message, also in a folder of a long name.
  for (const bool long_path : {false, true}) {
    SCOPED_TRACE(long_path ? "long path" : "short path");
    const auto file = [&](const std::string& name) {
      return long_path ? dir.Long_File(name) : dir.File(name);
    };
    const std::string path = file("kept" + extension), set_aside = file("kept.new"),
                      again = file("again.new");
    const std::string old_text = "TITLE old\nCELL 1 2 3 90 90 90\nEND\n";
    std::ofstream(path, std::ios::binary) << old_text;
    std::remove(set_aside.c_str());
    Reset_Error_Structure_Input();
    write(path);
    EXPECT_TRUE(Structure_Input_Error);
    EXPECT_EQ(Structure_Input_Line, line);
    const std::string head = "The value of " + field + " does not fit its field (line " +
                             std::to_string(line) + "): the new text is in ";
    EXPECT_EQ(Structure_Input_Message, head + set_aside + ", " + path + " is kept");
    EXPECT_EQ(Atoms_Test::Read_File(path), old_text);
    write(again);
    EXPECT_EQ(Atoms_Test::Read_File(set_aside), Atoms_Test::Read_File(again));
    EXPECT_GT(Atoms_Test::Read_Lines(set_aside).size(), 8u);
  }
}

TEST(CflWriterLayout, HeaderWidthsAndAnisotropicLines) {
  Atom_Array atoms = Atoms({{"O1", {0.1f, 0.2f, 0.3f}}, {"Fe1", {0, 0, 0}}});
  atoms.atom[0].x_sigma = {0.0002f, 0, 0};
  auto lines = Atoms_Test::Lines_Written([&](int unit) { Write_CFL_Atoms(atoms, unit); });
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].substr(0, 12), "!      Atom ");    // w = 4: one blank column
  EXPECT_EQ(lines[2].substr(0, 14), "Atom     Fe1  ");  // right-aligned in 5 columns
  EXPECT_EQ(lines[1].substr(19, 14), " 0.10000(20)  ");
  EXPECT_EQ(lines[1].substr(lines[1].size() - 42), "# None" + std::string(36, ' '));

  atoms.atom[1].label = "Fe1abcde";
  atoms.atom[1].thermal_type = "aniso";
  atoms.atom[1].u_type = "b_ij";  // no line for B values
  atoms.atom[0].thermal_type = "aniso";
  atoms.atom[0].u_type = "u_ij";
  atoms.atom[0].u = {0.01f, 0.02f, 0.03f, 0, 0, 0};
  const Cell_Type cell = Cell(5, 5, 5);
  lines = Atoms_Test::Lines_Written([&](int unit) { Write_CFL_Atoms(atoms, unit, &cell); });
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].substr(0, 16), "!          Atom ");  // w = 8: five blank columns
  EXPECT_EQ(lines[2].substr(0, 6), "U_ij  ");
  EXPECT_EQ(lines[3].substr(0, 7), "!Beta  ");
  EXPECT_EQ(lines[4].substr(0, 18), "Atom    Fe1abcde  ");

  lines = Atoms_Test::Lines_Written(
      [&](int unit) { Write_CFL(unit, cell, Group("P m -3 m"), Atom_Array{}); });
  EXPECT_EQ(lines,
            (std::vector<std::string>{
                "!  Automatically generated CFL file (Write_CFL)",
                "!        a           b           c         alpha        beta        gamma",
                "Cell  5.00000     5.00000     5.00000     90.00000    90.00000    90.00000   ",
                "!     Space Group # 221", "Spgr  P m -3 m            ", "!  No atoms ..."}));
}

// ------------------------------------------------------------------ SHELX

// A CFL file replaces an older one only when it reads back: a value whose
// text is longer than its field is cut there (the next field then reads
// otherwise, or the deviation is lost) and keeps the old file byte for byte.
TEST(CflWriterFile, AValueThatDoesNotFitKeepsTheOldFile) {
  struct Case {
    const char* what;
    std::function<void(Cell_Type&, Atom_Array&)> set;
    const char* field;
    int line;  // 6 lines before the atom heading
  };
  const Case cases[] = {
      {"coordinate of 1e6 with a deviation",
       [](Cell_Type&, Atom_Array& a) {
         a.atom[1].x[1] = 1.0e6f;
         a.atom[1].x_sigma[1] = 0.001f;
       },
       "y", 9},
      {"B of 1e6 with a deviation",
       [](Cell_Type&, Atom_Array& a) {
         a.atom[0].biso = 1.0e6f;
         a.atom[0].biso_sigma = 0.02f;
       },
       "Biso", 8},
      {"occupancy of 1e7", [](Cell_Type&, Atom_Array& a) { a.atom[1].occ = -1.0e7f; }, "Occ", 9},
      {"cell edge of 123456.7(1)",
       [](Cell_Type& c, Atom_Array&) {
         c.lengths[0] = 123456.7f;
         c.length_sigmas[0] = 0.01f;
       },
       "a", 4},
      {"angle filling its field",
       [](Cell_Type& c, Atom_Array&) {
         c.angles[1] = 101.5f;
         c.angle_sigmas[1] = 0.00001f;
       },
       "beta", 4},
  };
  Atoms_Test::Temp_Dir dir;
  const SpaceGroup_Record group = Group("P 21/c");
  const auto model = [] {
    Atom_Array atoms = Atoms({{"O1", {0.1f, 0.2f, 0.3f}}, {"Fe1", {0.25f, -0.5f, 0.125f}}});
    atoms.atom[0].x_sigma = {0.0002f, 0.0003f, 0.0001f};
    atoms.atom[0].biso = 0.75f;
    atoms.atom[0].biso_sigma = 0.05f;
    atoms.atom[1].biso = 1.5f;
    return atoms;
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Cell_Type cell = Cell(7.1f, 9.3f, 11.2f, 90, 101.5f, 90);
    Atom_Array atoms = model();
    k.set(cell, atoms);
    Expect_Set_Aside(
        [&](const std::string& file) { Write_CFL_File(file, cell, group, atoms, "kept"); }, dir,
        ".cfl", k.field, k.line);
  }
  const std::string path = dir.File("kept.cfl");
  // Typical values round-trip: the file replaces the old one and reads
  // back with its values and deviations.
  Reset_Error_Structure_Input();
  const Cell_Type cell = Cell(7.1f, 9.3f, 11.2f, 90, 101.5f, 90);
  const Atom_Array atoms = model();
  Write_CFL_File(path, cell, group, atoms, "round trip");
  ASSERT_FALSE(Structure_Input_Error) << Structure_Input_Message;
  Atom_Array back;
  Cell_Type cell_back;
  SpaceGroup_Record group_back;
  Read_Structure_File(path, cell_back, group_back, back, "CFL");
  ASSERT_FALSE(Structure_Input_Error) << Structure_Input_Message;
  EXPECT_EQ(group_back.Group_Number, 14);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(cell_back.lengths[k], cell.lengths[k], 1e-5f);
    EXPECT_NEAR(cell_back.angles[k], cell.angles[k], 1e-4f);
  }
  ASSERT_EQ(back.natoms, 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(back.atom[i].label, atoms.atom[i].label);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(back.atom[i].x[k], atoms.atom[i].x[k], 1e-5f);
      EXPECT_NEAR(back.atom[i].x_sigma[k], atoms.atom[i].x_sigma[k], 1e-6f);
    }
    EXPECT_NEAR(back.atom[i].biso, atoms.atom[i].biso, 1e-4f);
    EXPECT_NEAR(back.atom[i].biso_sigma, atoms.atom[i].biso_sigma, 1e-4f);
    EXPECT_NEAR(back.atom[i].occ, atoms.atom[i].occ, 1e-5f);
  }
}

TEST(ShelxWriter, LinesOfTheInstructionFile) {
  Atoms_Test::Temp_Dir dir;
  const std::string path = dir.File("out.ins");
  const Cell_Type cell = Cell(5.431f, 5.431f, 5.431f);
  Atom_Array atoms = Atoms({{"Si1", {0.125f, 0.125f, 0.125f}}, {"Oxygen1", {0.5f, 0.5f, 0.5f}}});
  atoms.atom[0].occ = 8.0f / 192.0f;
  atoms.atom[1].occ = 0.5f;
  atoms.atom[1].chem_symbol = "O";
  Write_Shx_File(path, 2, "silicon  ", 1.54056f, 8, cell, Group("F d -3 m"), atoms);
  EXPECT_FALSE(File_Units::Unit_Of_File(path) >= 0);  // closed
  const auto lines = Atoms_Test::Read_Lines(path);
  ASSERT_GE(lines.size(), 12u);
  EXPECT_EQ(lines[0], "TITL silicon");
  EXPECT_EQ(lines[1], "CELL  1.54056  5.4310  5.4310  5.4310 90.000 90.000 90.000");
  EXPECT_EQ(lines[1].size(), 58u);
  EXPECT_EQ(lines[2], "ZERR   8       0.0000  0.0000  0.0000  0.000  0.000  0.000");
  EXPECT_EQ(lines[3], "LATT  4");
  std::size_t k = 4;
  while (lines[k].rfind("SYMM ", 0) == 0) {
    EXPECT_EQ(lines[k].size(), 55u);
    ++k;
  }
  EXPECT_EQ(k, 4u + 23u);  // the reduced set of F d -3 m without the identity
  EXPECT_EQ(lines[k], "SFAC Si O");
  EXPECT_EQ(lines[k + 1], "UNIT 8 96");
  EXPECT_EQ(lines[k + 6], "Si1   1    0.12500    0.12500    0.12500   10.04167");
  EXPECT_EQ(lines[k + 7], "Oxyg  2    0.50000    0.50000    0.50000   10.50000");
  EXPECT_EQ(lines.back(), "END ");

  Write_Shx_File(path, 0, "t", 1.0f, 1, cell, Group("F d -3 m:1"), atoms);
  EXPECT_EQ(Atoms_Test::Read_Lines(path).back(), " ERROR: Origin not at -1 ");

  Write_Shx_File(path, 0, "t", 1.0f, 4, cell, Group("P 21 21 21"), atoms);
  const auto p = Atoms_Test::Read_Lines(path);
  const std::vector<std::string> heads = {"TITL", "CELL", "ZERR", "LATT", "SYMM", "SYMM",
                                          "SYMM", "SFAC", "UNIT", "PATT", "HKLF", "END "};
  ASSERT_EQ(p.size(), heads.size());
  for (std::size_t i = 0; i < p.size(); ++i) EXPECT_EQ(p[i].substr(0, 4), heads[i]);
  EXPECT_EQ(p[3], "LATT -1");
}

TEST(ShelxWriter, WrittenFileReadsBack) {
  Atoms_Test::Temp_Dir dir;
  const std::string path = dir.File("round.ins");
  const Cell_Type cell = Cell(7.1f, 9.3f, 11.2f, 90, 101.5f, 90);
  const SpaceGroup_Record group = Group("P 21/c");
  Atom_Array atoms =
      Atoms({{"C1", {0.1f, 0.2f, 0.3f}}, {"O1", {0.0f, 0.5f, 0.5f}}, {"C2", {0.4f, 0.1f, 0.2f}}});
  atoms.atom[1].occ = 0.5f;  // on an inversion centre
  Write_Shx_File(path, 2, "round trip", 0.71073f, 4, cell, group, atoms);
  Atom_Array back;
  Cell_Type cell_back;
  SpaceGroup_Record group_back;
  Read_Structure_File(path, cell_back, group_back, back, "SHX");
  ASSERT_FALSE(Structure_Input_Error) << Structure_Input_Message;
  EXPECT_EQ(group_back.Group_Number, 14);
  EXPECT_NEAR(cell_back.angles[1], 101.5f, 1e-3f);
  ASSERT_EQ(back.natoms, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(back.atom[i].label, atoms.atom[i].label);
    EXPECT_EQ(back.atom[i].chem_symbol, atoms.atom[i].chem_symbol);
    EXPECT_NEAR(back.atom[i].occ, atoms.atom[i].occ, 1e-5f);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(back.atom[i].x[k], atoms.atom[i].x[k], 1e-5f);
  }
  EXPECT_EQ(back.atom[1].mult, 2);
  // An angle that fills its field is kept apart from the one before it.
  EXPECT_EQ(Atoms_Test::Read_Lines(path)[1],
            "CELL  0.71073  7.1000  9.3000 11.2000 90.000 101.500 90.000");
}

// A value its field cannot hold (asterisks), or one that fills its field
// and runs into the one before it, keeps an older instruction file byte for
// byte; the text goes to "<name>.new" and the error names the field.
TEST(ShelxWriter, AValueThatDoesNotFitKeepsTheOldFile) {
  struct Case {
    const char* what;
    std::function<void(Cell_Type&, Atom_Array&)> set;
    const char* field;
    int line;  // of the text written (13 lines before the atoms)
  };
  const Case cases[] = {
      {"coordinate of 1e6", [](Cell_Type&, Atom_Array& a) { a.atom[1].x[0] = 1.0e6f; }, "x", 15},
      {"coordinate filling F11.5", [](Cell_Type&, Atom_Array& a) { a.atom[0].x[0] = 12345.0f; },
       "x", 14},
      {"z of -1e6", [](Cell_Type&, Atom_Array& a) { a.atom[2].x[2] = -1.0e6f; }, "z", 16},
      {"occupancy of 1e6", [](Cell_Type&, Atom_Array& a) { a.atom[0].occ = 1.0e6f; }, "occupancy",
       14},
      {"cell edge of 1e6", [](Cell_Type& c, Atom_Array&) { c.lengths[1] = 1.0e6f; }, "b", 2},
      {"edge deviation of 1e6", [](Cell_Type& c, Atom_Array&) { c.length_sigmas[2] = 1.0e6f; },
       "sigma(c)", 3},
  };
  Atoms_Test::Temp_Dir dir;
  const SpaceGroup_Record group = Group("P 21 21 21");
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Cell_Type cell = Cell(7.1f, 9.3f, 11.2f);
    Atom_Array atoms =
        Atoms({{"C1", {0.1f, 0.2f, 0.3f}}, {"O1", {0.2f, 0.5f, 0.5f}}, {"C2", {0.4f, 0.1f, 0.2f}}});
    k.set(cell, atoms);
    Expect_Set_Aside(
        [&](const std::string& file) {
          Write_Shx_File(file, 2, "kept", 0.71073f, 4, cell, group, atoms);
        },
        dir, ".ins", k.field, k.line);
  }
  const std::string path = dir.File("kept.ins");
  // The values as they were replace the old file and clear no error.
  Reset_Error_Structure_Input();
  Write_Shx_File(path, 2, "kept", 0.71073f, 4, Cell(7.1f, 9.3f, 11.2f), group,
                 Atoms({{"C1", {0.1f, 0.2f, 0.3f}}}));
  EXPECT_FALSE(Structure_Input_Error) << Structure_Input_Message;
  EXPECT_EQ(Atoms_Test::Read_Lines(path).front(), "TITL kept");
}

// ------------------------------------------------------------------ CIF templates

TEST(CifTemplates, PowderProfile) {
  Atoms_Test::Temp_Dir dir;
  const std::string path = dir.File("profile.cif");
  Write_Cif_Powder_Profile(path, 0);
  Write_Cif_Powder_Profile(path, 1);  // the second replaces the first
  EXPECT_EQ(Atoms_Test::Read_File(path),
            Atoms_Test::Read_File(Atoms_Test::Data_File("cif_powder_profile.cif")));
  const auto lines = Atoms_Test::Read_Lines(path);
  EXPECT_EQ(lines[2], "_pd_block_id         1");
  EXPECT_EQ(lines.back().size(), 35u);
  Write_Cif_Powder_Profile(path, 0);
  EXPECT_EQ(Atoms_Test::Read_Lines(path)[2], "_pd_block_id      ?");
}

// A block number too wide for its I3 field would read back as "***", a
// value the CIF grammar takes: the old file stays.
TEST(CifTemplates, ABlockNumberThatDoesNotFitKeepsTheOldFile) {
  Atoms_Test::Temp_Dir dir;
  for (const int number : {1000, -100, 123456}) {
    SCOPED_TRACE(number);
    Expect_Set_Aside([&](const std::string& file) { Write_Cif_Powder_Profile(file, number); }, dir,
                     ".cif", "_pd_block_id", 3);
  }
  const std::string path = dir.File("kept.cif");
  Reset_Error_Structure_Input();
  Write_Cif_Powder_Profile(path, 999);
  EXPECT_FALSE(Structure_Input_Error) << Structure_Input_Message;
  EXPECT_EQ(Atoms_Test::Read_Lines(path)[2], "_pd_block_id       999");
  // A file that cannot be made is named whole.
  const std::string nowhere = dir.Long_File("none/profile.cif");
  Write_Cif_Powder_Profile(nowhere, 1);
  EXPECT_EQ(Structure_Input_Message, "Cannot open the file " + nowhere + " for writing");
}

TEST(CifTemplates, SubmissionForms) {
  Atoms_Test::Temp_Dir dir;
  const std::string path0 = dir.File("form0.cif");
  const std::string path1 = dir.File("form1.cif");
  Write_Cif_Submission_Form(path0, 0, "my_structure  ");
  Write_Cif_Submission_Form(path1, 1, "  ");
  EXPECT_EQ(Atoms_Test::Read_File(path0),
            Atoms_Test::Read_File(Atoms_Test::Data_File("cif_submission_0.cif")));
  EXPECT_EQ(Atoms_Test::Read_File(path1),
            Atoms_Test::Read_File(Atoms_Test::Data_File("cif_submission_1.cif")));
  const std::string form0 = Atoms_Test::Read_File(path0);
  const std::string form1 = Atoms_Test::Read_File(path1);
  EXPECT_NE(form0.find("_exptl_crystal_F_000"), std::string::npos);
  EXPECT_NE(form0.find("_diffrn_standard_refln_index_h"), std::string::npos);
  EXPECT_EQ(form0.find("_pd_"), std::string::npos);
  EXPECT_NE(form1.find("_pd_spec_mounting"), std::string::npos);
  EXPECT_EQ(form1.find("_exptl_crystal_F_000"), std::string::npos);
  EXPECT_NE(form1.find("\ndata_?\n"), std::string::npos);
  for (const std::string& l : Atoms_Test::Split_Lines(form0)) {
    if (l.rfind("_journal_date_", 0) == 0 || l.rfind("_cell_length", 0) == 0) {
      EXPECT_EQ(l.size(), 38u) << l;
      EXPECT_EQ(l[37], '?');
    }
    if (l.rfind("_chemical_formula_sum", 0) == 0) {
      EXPECT_EQ(l.size(), 35u);
    }
    if (l.rfind("#=", 0) == 0) {
      EXPECT_TRUE(l.size() == 78u || l.size() == 79u) << l;
    }
  }
  const std::string form2_path = dir.File("form2.cif");
  Write_Cif_Submission_Form(form2_path, 2, " lead");
  const std::string form2 = Atoms_Test::Read_File(form2_path);
  EXPECT_EQ(form2.find("# 6. "), std::string::npos);
  EXPECT_EQ(form2.find("_pd_"), std::string::npos);
  EXPECT_EQ(form2.find("_exptl_crystal_F_000"), std::string::npos);
  EXPECT_NE(form2.find("\ndata_ lead\n"), std::string::npos);

  // A file the program holds open is closed and rewritten on its unit.
  const int unit = File_Units::Free_Unit(20, 99);
  ASSERT_EQ(File_Units::Open(unit, path0, {File_Units::Status::Old, File_Units::Action::Write}), 0);
  Write_Cif_Submission_Form(path0, 0, "again");
  EXPECT_FALSE(File_Units::Is_Connected(unit));
  EXPECT_NE(Atoms_Test::Read_File(path0).find("\ndata_again\n"), std::string::npos);
}

// Our CIF document of each template against gemmi's: the same blocks, the
// same number of single items and the same loops with their rows.
TEST(CifTemplates, ReadByOurReaderAsByGemmi) {
  std::ifstream in(Atoms_Test::Data_File("cif_template_reference.txt"));
  std::string file, name, w, rows;
  int pairs = 0, loops = 0;
  std::map<std::string, int> block_of_file;
  int checked = 0;
  while (in >> file >> name >> w >> pairs >> w >> loops >> w >> rows) {
    const auto lines = Atoms_Test::Read_Lines(Atoms_Test::Data_File(file));
    const auto doc =
        ORBX_Structure_Input::Internal::Parse_Cif(lines, 1, static_cast<int>(lines.size()));
    ASSERT_TRUE(doc.error.empty()) << file << ": " << doc.error << " line " << doc.error_line;
    const int k = block_of_file[file]++;
    ASSERT_LT(k, static_cast<int>(doc.blocks.size())) << file;
    const auto& block = doc.blocks[k];
    EXPECT_EQ(block.name == "global_" ? "global" : block.name, name == "-" ? "" : name) << file;
    EXPECT_EQ(static_cast<int>(block.items.size()), pairs) << file << " " << name;
    ASSERT_EQ(static_cast<int>(block.loops.size()), loops) << file << " " << name;
    std::string our_rows;
    for (const auto& l : block.loops)
      our_rows += (our_rows.empty() ? "" : ",") + std::to_string(l.Rows());
    EXPECT_EQ(our_rows.empty() ? "-" : our_rows, rows) << file << " " << name;
    ++checked;
  }
  EXPECT_EQ(checked, 5);
}

}  // namespace
