// GValtren's form data: the lines it writes, its reading of a file's lines
// (keywords in column 1 on four characters, the number texts rewritten),
// and the codes of a file name.
#include <gtest/gtest.h>

#include "bond_valence/gvaltren/gvaltren_form.h"

#include <algorithm>

#include "text_math/format_io.h"

namespace {

using namespace GValtren;

Bvs_Form_Data Srtio3() {
  Bvs_Form_Data f;
  f.file_code = f.path_code = "srtio3";
  f.title = "  SrTiO3 cubic ";
  f.cell_text = "3.905 3.905 3.905 90 90 90";
  f.space_group = "P m -3 m";
  f.atoms = {"Sr Sr+2 0 0 0 0.5 1", "Ti Ti+4 0.5 0.5 0.5 0.3 1", "O O-2 0.5 0.5 0 0.6 1"};
  f.distances = f.map = true;
  f.map_text = "16 16 16 O-2 2.5";
  f.bvpar = {"SR+2 O-2 2.118 0.37"};
  f.bvpar_given = true;
  return f;
}

TEST(GValtren_Form, TheLinesWritten) {
  EXPECT_EQ(Valtren_Cfl_Lines(Srtio3()),
            (std::vector<std::string>{"Title SrTiO3 cubic",
                                      "!   Unit cell parameters:  a, b, c, Alpha, Beta, Gamma",
                                      "Cell  3.905 3.905 3.905 90 90 90",
                                      "!     Space Group",
                                      "Spgr  P m -3 m",
                                      "!  Atom-strings in the order: Label, Species, x, y, z, Biso, Occ [,2*Spin, charge]",
                                      "Atom Sr Sr+2 0 0 0 0.5 1",
                                      "Atom Ti Ti+4 0.5 0.5 0.5 0.3 1",
                                      "Atom O O-2 0.5 0.5 0 0.6 1",
                                      "!   Valtren instructions ",
                                      "DISTANCE ",
                                      "MAP 16 16 16 O-2 2.5",
                                      "BVPARM SR+2 O-2 2.118 0.37",
                                      "DMAX   3.200  0.000",
                                      "TOL     20.00"}));
  // A new form: no atom lines, no flags.
  Bvs_Form_Data empty;
  const auto lines = Valtren_Cfl_Lines(empty);
  EXPECT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[5], "!   Valtren instructions ");
}

TEST(GValtren_Form, TheLinesReadBackAndWrittenAgain) {
  const Bvs_Form_Data f = Srtio3();
  const auto first = Valtren_Cfl_Lines(f);
  Bvs_Form_Data g;
  Read_Form_Lines(first, 3, g);
  EXPECT_EQ(g.title, "SrTiO3 cubic");
  EXPECT_EQ(g.atoms, f.atoms);
  EXPECT_EQ(g.bvpar, f.bvpar);
  EXPECT_TRUE(g.bvpar_given && g.distances && g.map && !g.restraints);
  EXPECT_EQ(g.map_text, f.map_text);
  // The number texts as the reader rewrites them; then a fixed point.
  EXPECT_EQ(g.dmax_text, " 3.200 0.000");
  EXPECT_EQ(g.tol_text, "  20.000");
  g.file_code = "srtio3";
  const auto second = Valtren_Cfl_Lines(g);
  Bvs_Form_Data h;
  Read_Form_Lines(second, 3, h);
  h.file_code = "srtio3";
  EXPECT_EQ(Valtren_Cfl_Lines(h), second);
}

TEST(GValtren_Form, ReadingRulesOfEachKeyword) {
  struct Case {
    std::vector<std::string> lines;
    int atoms;
    std::string dmax, tol, cell, title, map_text;
    bool distances, restraints, map;
    std::vector<std::string> atom_texts, bvpar;
  };
  const Case cases[] = {
      // one number of DMAX gives both defaults; TOL 0 stays 0
      {{"DMAX 4.5", "TOL 0"}, 0, " 3.200 0.000", "   0.000", "", "", "", false, false, false, {}, {}},
      // an indented keyword is not GValtren's; TOLERANCE is no TOL
      {{"  DMAX 4 1", "TOLERANCE 5"}, 0, "  3.200  0.000", "   20.00", "", "", "", false, false, false, {}, {}},
      // DIST alone, REST; MAP keeps its case; VDIST is not kept
      {{"DIST", "rest", "MAP 8 8 8 Fe+3 3", "VDIST"}, 0, "  3.200  0.000", "   20.00", "", "", "8 8 8 Fe+3 3", true,
       true, true, {}, {}},
      // the cell upper-cased, the title in its case from column 6
      {{"cell 5.4 5.4 5.4 90 90 90 a", "title  My title"}, 0, "  3.200  0.000", "   20.00",
       "5.4 5.4 5.4 90 90 90 A", "My title", "", false, false, false, {}, {}},
      // atoms up to the reader's count; parameters upper-cased after the first blank
      {{"Atom Fe Fe+3 0 0 0", "ATOM O O-2 .5 .5 .5", "bvparm fe+3 o-2 1.76 0.37"}, 1, "  3.200  0.000",
       "   20.00", "", "", "", false, false, false, {"Fe Fe+3 0 0 0"}, {"FE+3 O-2 1.76 0.37"}},
  };
  for (const Case& c : cases) {
    Bvs_Form_Data f;
    Read_Form_Lines(c.lines, c.atoms, f);
    const std::string what = c.lines.front();
    EXPECT_EQ(f.dmax_text, c.dmax) << what;
    EXPECT_EQ(f.tol_text, c.tol) << what;
    EXPECT_EQ(f.cell_text, c.cell) << what;
    EXPECT_EQ(f.title, c.title) << what;
    EXPECT_EQ(f.map_text, c.map_text) << what;
    EXPECT_EQ(f.distances, c.distances) << what;
    EXPECT_EQ(f.restraints, c.restraints) << what;
    EXPECT_EQ(f.map, c.map) << what;
    EXPECT_EQ(f.atoms, c.atom_texts) << what;
    EXPECT_EQ(f.bvpar, c.bvpar) << what;
  }
}

// Distances of 10 Å and more fill the six columns of their field: the
// text written back still reads as the two numbers.
TEST(GValtren_Form, LongDistancesReadBackFromTheWrittenLine) {
  Bvs_Form_Data f;
  const std::vector<std::string> lines = {"DMAX 12.5 10.25"};
  Read_Form_Lines(lines, 0, f);
  const auto written = Valtren_Cfl_Lines(f);
  const auto dmax_line = std::find_if(written.begin(), written.end(),
                                      [](const std::string& l) { return l.rfind("DMAX ", 0) == 0; });
  ASSERT_NE(dmax_line, written.end());
  float dmax = 0, dangl = 0;
  ASSERT_EQ(Format_IO::Read_List(dmax_line->substr(5), dmax, dangl), 0) << *dmax_line;
  EXPECT_FLOAT_EQ(dmax, 12.5f);
  EXPECT_FLOAT_EQ(dangl, 10.25f);
  // The common values keep the six-column layout.
  Read_Form_Lines(std::vector<std::string>{"DMAX 3.2 2.5"}, 0, f);
  EXPECT_EQ(f.dmax_text, " 3.200 2.500");
}

TEST(GValtren_Form, CodesOfAFileName) {
  const std::pair<const char*, std::array<const char*, 2>> cases[] = {
      {"abc.cfl", {"abc", "abc"}},
      {"/data/run.1/abc.cfl", {"/data/run.1/abc", "abc"}},
      {"/data/run.1/abc", {"/data/run.1/abc", "abc"}},
      {"abc", {"abc", "abc"}},
  };
  for (const auto& [name, codes] : cases) {
    Bvs_Form_Data f;
    Codes_From_Name(name, f);
    EXPECT_EQ(f.path_code, codes[0]) << name;
    EXPECT_EQ(f.file_code, codes[1]) << name;
  }
}

}  // namespace
