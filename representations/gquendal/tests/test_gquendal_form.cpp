// GQuendal's .smb files: what Save writes reads back to the same form, the
// group line by the kind of its text, the SUBL blocks by runs of site
// names, the options as written, the data-base block or its warning, and
// the labels and limits of the atoms.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "representations/gquendal/gquendal_form.h"

namespace {

using namespace GQuendal;

Smb_Form_Data Form(const std::vector<std::pair<std::string, std::array<float, 3>>>& atoms, int subl = 0) {
  Smb_Form_Data f;
  f.Title = "A title";
  f.Group_Text = "P 21/c";
  f.K = {0.5f, 0.0f, 0.5f};
  f.Zone_Label = "E";
  f.Polar_Flag = 0;
  f.Cell_Flag = 1;
  f.Sublattice_Flag = subl;
  for (const auto& [label, x] : atoms) f.Atoms[static_cast<std::size_t>(f.Atom_Count++)] = {label, x};
  return f;
}

std::string Db_Directory() {
  const char* p = std::getenv("PIR_DATA");
  return p ? std::filesystem::path(p).parent_path().string() + "/" : std::string("./");
}

TEST(GQuendal_Form, Save_Reads_Back_The_Same_Values) {
  for (const int subl : {0, 1}) {
    const Smb_Form_Data f = Form({{"Fe_1", {0.1f, 0.2f, 0.3f}}, {"Fe_2", {0.123456f, 0.5f, 0.0f}}, {"O_10", {0.25f, 0.25f, 0.25f}}}, subl);
    bool loaded = false;
    std::string why;
    const auto lines = Smb_Lines(f, std::nullopt, loaded, why);
    Smb_Form_Data g;
    std::vector<std::string> notes;
    Read_Smb_Lines(lines, "x.smb", g, notes);
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(g.Title, f.Title);
    EXPECT_EQ(g.Group_Text, f.Group_Text);
    EXPECT_EQ(g.K, f.K);
    EXPECT_EQ(g.Zone_Label, "E");
    EXPECT_EQ(g.Polar_Flag, 0);
    EXPECT_EQ(g.Cell_Flag, 1);
    EXPECT_EQ(g.Sublattice_Flag, subl);
    ASSERT_EQ(g.Atom_Count, 3);
    EXPECT_EQ(g.Atoms[1].Label, subl ? "Fe_2" : "Fe_2");
    EXPECT_EQ(g.Atoms[2].Label, subl ? "O_1" : "O_10");
    EXPECT_FLOAT_EQ(g.Atoms[1].X[0], 0.12346f);  // five decimals
  }
}

// The file read with its lines in another order (the atoms first, the
// title last, BASIR before KVEC) fills the form the same way.
TEST(GQuendal_Form, Another_Order_Of_The_Lines_Reads_The_Same_Form) {
  for (const int subl : {0, 1}) {
    SCOPED_TRACE(subl ? "sublattices" : "atoms");
    const Smb_Form_Data f = Form({{"Fe_1", {0.1f, 0.2f, 0.3f}}, {"Fe_2", {0.6f, 0.5f, 0.0f}}, {"O_1", {0.25f, 0.25f, 0.25f}}}, subl);
    bool loaded = false;
    std::string why;
    const auto lines = Smb_Lines(f, std::nullopt, loaded, why);
    ASSERT_GT(lines.size(), 4u);
    ASSERT_EQ(lines[2].substr(0, 4), "KVEC");
    std::vector<std::string> other(lines.begin() + 4, lines.end());
    for (std::size_t i : {3, 2, 1, 0}) other.push_back(lines[i]);
    Smb_Form_Data a, b;
    std::vector<std::string> notes;
    Read_Smb_Lines(lines, "x.smb", a, notes);
    Read_Smb_Lines(other, "x.smb", b, notes);
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(b.Title, a.Title);
    EXPECT_EQ(b.Group_Text, a.Group_Text);
    EXPECT_EQ(b.K, a.K);
    EXPECT_EQ(b.Zone_Label, a.Zone_Label);
    EXPECT_EQ(b.Polar_Flag, a.Polar_Flag);
    EXPECT_EQ(b.Cell_Flag, a.Cell_Flag);
    EXPECT_EQ(b.Sublattice_Flag, a.Sublattice_Flag);
    ASSERT_EQ(b.Atom_Count, a.Atom_Count);
    for (int i = 0; i < a.Atom_Count; ++i) {
      EXPECT_EQ(b.Atoms[static_cast<std::size_t>(i)].Label, a.Atoms[static_cast<std::size_t>(i)].Label);
      EXPECT_EQ(b.Atoms[static_cast<std::size_t>(i)].X, a.Atoms[static_cast<std::size_t>(i)].X);
    }
  }
}

// A key is the line's first four characters in any case: "Gen", "gEN" and
// "spgr" lines give the group as "GEN" and "SPGR" lines do.
TEST(GQuendal_Form, Keys_Are_Read_In_Any_Case) {
  const struct {
    const char* line;
    const char* group;
  } cases[] = {{"GEN x,y,z;-x,y,-z", "x,y,z;-x,y,-z"},
               {"Gen x,y,z;-x,y,-z", "x,y,z;-x,y,-z"},
               {"  gEN -x,-y,-z", "-x,-y,-z"},
               {"spgr P 21/c", "P 21/c"},
               {"GENR x,y,z", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Smb_Form_Data f;
    std::vector<std::string> notes;
    Read_Smb_Lines({"TITLE t", c.line, "KVEC 0 0 0 GM"}, "x.smb", f, notes);
    EXPECT_EQ(f.Group_Text, c.group);
  }
}

TEST(GQuendal_Form, Lines_As_Written) {
  bool loaded = false;
  std::string why;
  Smb_Form_Data f = Form({{"Fe_1", {0.1f, 0.2f, 0.3f}}, {"O_1", {0, 0, 0}}, {"Fe_2", {0.5f, 0.5f, 0.5f}}}, 1);
  auto lines = Smb_Lines(f, std::nullopt, loaded, why);
  const std::vector<std::string> want = {"TITLE A title",       "SPGR  P 21/c",
                                         "KVEC   0.5000  0.0000  0.5000 E", "BASIR AXIAL CEL",
                                         "SUBL Fe       1",    "At     0.10000  0.20000  0.30000",
                                         "SUBL O        1",    "At     0.00000  0.00000  0.00000",
                                         "SUBL Fe       1",    "At     0.50000  0.50000  0.50000"};
  EXPECT_EQ(lines, want);
  f.Group_Text = "-x,y+1/2,-z+1/2;-x,-y,-z";
  f.Sublattice_Flag = 0;
  f.Polar_Flag = 1;
  f.Cell_Flag = 0;
  lines = Smb_Lines(f, std::nullopt, loaded, why);
  EXPECT_EQ(lines[1], "GEN  -x,y+1/2,-z+1/2;-x,-y,-z");
  EXPECT_EQ(lines[3], "BASIR");
  EXPECT_EQ(lines[4], "ATOM Fe_1 Fe_1  0.10000  0.20000  0.30000");
  Smb_Form_Data g;
  std::vector<std::string> notes;
  Read_Smb_Lines(lines, "x.smb", g, notes);
  EXPECT_EQ(g.Group_Text, f.Group_Text);
  // The options are read case-sensitively; a KVEC line without its label
  // leaves k as it was.
  Read_Smb_Lines({"BASIR axial cel", "KVEC 0.1 0.2 0.3"}, "x.smb", g, notes);
  EXPECT_EQ(g.Polar_Flag, 1);
  EXPECT_EQ(g.Cell_Flag, 0);
  EXPECT_EQ(g.K, f.K);
  // The form asks for the whole word AXIAL, where quendal takes AXI.
  Read_Smb_Lines({"BASIR AXI CEL"}, "x.smb", g, notes);
  EXPECT_EQ(g.Polar_Flag, 1);
  EXPECT_EQ(g.Cell_Flag, 1);
}

TEST(GQuendal_Form, Atoms_Beyond_The_Form_Are_Told) {
  std::vector<std::string> lines = {"SPGR P 1", "KVEC 0 0 0 GM", "SUBL Cu 12"};
  for (int i = 0; i < 12; ++i) lines.push_back("POS 0." + std::to_string(i) + " 0 0");
  Smb_Form_Data g;
  std::vector<std::string> notes;
  Read_Smb_Lines(lines, "many.smb", g, notes);
  EXPECT_EQ(g.Atom_Count, Max_Form_Atoms);
  EXPECT_EQ(g.Atoms[9].Label, "Cu_10");
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0], "The form holds 10 atoms: the atom Cu_11 of many.smb, line 14, and those after it are left out");
}

TEST(GQuendal_Form, A_Count_Beyond_The_File_Reads_The_Lines_There_Are) {
  const std::pair<const char*, int> cases[] = {{"3", 2}, {"4e9", 2}, {"nan", 0}, {"-2", 0}};
  for (const auto& [count, atoms] : cases) {
    Smb_Form_Data g;
    std::vector<std::string> notes;
    Read_Smb_Lines({"SPGR P 1", std::string("SUBL Cu ") + count, "POS 0.1 0 0", "POS 0.2 0 0"}, "x.smb", g,
                   notes);
    EXPECT_EQ(g.Atom_Count, atoms) << count;
  }
}

TEST(GQuendal_Form, Full_Group_Block_Or_Its_Warning) {
  Smb_Form_Data f = Form({{"Fe_1", {0.1f, 0.2f, 0.3f}}});
  f.K = {0, 0, 0};
  f.Full_Irreps = true;
  bool loaded = false;
  std::string why;
  auto lines = Smb_Lines(f, Db_Directory(), loaded, why);
  EXPECT_TRUE(loaded) << why;
  EXPECT_EQ(lines[2], "! Put the number of operators, irreps and dimensions of each irrep   P 21/c");
  EXPECT_EQ(lines[3], "! Operators of the setting P 21/c (Hall symbol -P 2ybc)");
  EXPECT_EQ(lines[4], "FULL_GROUP_IR    4   4  1  1  1  1");
  Smb_Form_Data g;
  std::vector<std::string> notes;
  Read_Smb_Lines(lines, "x.smb", g, notes);
  EXPECT_TRUE(g.Full_Irreps);
  EXPECT_EQ(g.Atom_Count, 1);
  // No block at this k (the line of threefold axes of P m -3 m holds
  // irreps whose matrix lines Quendal would cut): the warning line, and the
  // form reads back without the full irreps.
  f.Group_Text = "P m -3 m";
  f.K = {0.2f, 0.2f, 0.2f};
  lines = Smb_Lines(f, Db_Directory(), loaded, why);
  EXPECT_EQ(lines[2], "! Warning! The writing of the Irreps from the database PIR_data failed! ");
  EXPECT_FALSE(why.empty());
  Read_Smb_Lines(lines, "x.smb", g, notes);
  EXPECT_FALSE(g.Full_Irreps);
  // A missing data base is told, and the file is still written.
  loaded = false;
  lines = Smb_Lines(f, std::string("/nonexistent/"), loaded, why);
  EXPECT_NE(why.find("/nonexistent/PIR_data.txt"), std::string::npos);
  EXPECT_EQ(lines.back(), "ATOM Fe_1 Fe_1  0.10000  0.20000  0.30000");
}

}  // namespace
