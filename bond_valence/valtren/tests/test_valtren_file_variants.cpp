// valtren on a CFL and a CIF file of rutile as users' machines and editors
// hand them over: CRLF line ends, a byte-order mark, trailing blanks and
// tabs, no newline at the end, tabs for blanks, comment and blank lines,
// keywords and item names in any case, very long lines.  Each variant gives
// the listing and summary of the plain file (the listing's echo of the
// input aside); a CFL file of lone-CR line ends (one line to the reader)
// stops the run non-zero without a summary.  A file whose name holds
// blanks and letters beyond ASCII runs as well.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "bond_valence/tests/support/program_run.h"
#include "text_math/tests/support/text_variants.h"

namespace {

namespace fs = std::filesystem;
using namespace Text_Variants;

const std::string Cfl =
    "Title rutile TiO2\n"
    "Cell   4.5937  4.5937  2.9587  90.0 90.0 90.0\n"
    "Spgr P 42/m n m\n"
    "Atom Ti1 TI+4  0.00000 0.00000 0.00000 0.5 0.125\n"
    "Atom O1  O-2   0.30530 0.30530 0.00000 0.5 0.25\n"
    "DMAX 3.0 0.0\n"
    "TOL 300\n";

const std::string Cif =
    "data_rutile\n"
    "_symmetry_space_group_name_H-M 'P 42/m n m'\n"
    "_cell_length_a 4.5937\n_cell_length_b 4.5937\n_cell_length_c 2.9587\n"
    "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
    "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
    "_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_occupancy\n"
    "Ti1 Ti4+ 0.00000 0.00000 0.00000 1\n"
    "O1 O2- 0.30530 0.30530 0.00000 1\n";

// A line's words, in lower case, one blank apart.
std::string Normal(const std::string& line) {
  std::istringstream in(line);
  std::string out;
  for (std::string w; in >> w;) out += (out.empty() ? "" : " ") + Word_Case(w, Letter_Case::Lower);
  return out;
}

bool Keyword_Line(const std::string& l) { return !l.empty() && l[0] != '!'; }
bool Cif_Name_Line(const std::string& l) { return l.rfind("_", 0) == 0 || l.rfind("loop_", 0) == 0; }

class Valtren_File_Variants : public Bond_Valence_Test_Support::Case_Runs {
 protected:
  Valtren_File_Variants() : Case_Runs("VALTREN", "valtren") {}
};

TEST_F(Valtren_File_Variants, EveryVariantGivesThePlainFilesSumsOrStops) {
  // CFL comments begin with "!", CIF ones with "#"; CIF takes a lone CR as
  // the end of a line, the CFL reader does not.
  Keyword_File cfl;
  cfl.keyword = Keyword_Line;
  Keyword_File cif_file;
  cif_file.comment = "# ";
  cif_file.keyword = Cif_Name_Line;
  cif_file.lone_cr_reads = true;
  std::vector<Case> cfl_cases = Keyword_File_Cases(cfl), cif_cases = Keyword_File_Cases(cif_file);
  for (auto* cases : {&cfl_cases, &cif_cases})
    cases->push_back({{"trailing_tab",
                       [](const std::string& t) { return Each_Line(t, [](const std::string& l, int) { return l + "\t"; }); }},
                      true});

  const fs::path root = root_;
  for (const bool cif : {false, true}) {
    const std::string ext = cif ? ".cif" : ".cfl", plain = cif ? Cif : Cfl;
    // The listing's echo of the input: the lines of the plain file and of
    // the variant run.
    std::set<std::string> echo;
    const auto echoed = [&](const std::string& text) {
      for (const std::string& l : Split(Replace_All(Replace_All(text, "\r\n", "\n"), "\r", "\n")))
        echo.insert(Normal(l));
    };
    // (a long line is echoed cut).
    const auto varies = [&](const std::string& l) {
      const std::string n = Normal(l);
      const auto at = echo.lower_bound(n);
      return at != echo.end() && at->starts_with(n);
    };
    const auto run = [&](const std::string& name, const std::string& code, const std::string& text) {
      return Run_Case(name, code + ext, text, {code});
    };
    echoed(plain);
    const fs::path good = root / (cif ? "plain_cif" : "plain_cfl");
    ASSERT_EQ(run(good.filename().string(), "rutile", plain), 0);
    std::vector<std::string> outputs = {"rutile.bvs"};
    if (!cif) outputs.push_back("rutile_sum.bvs");
    For_Each_Case(cif ? cif_cases : cfl_cases, plain, [&](const Case& c, const std::string& text) {
      echoed(text);
      const int rc = run(c.variant.name + (cif ? "_cif" : "_cfl"), "rutile", text);
      if (c.reads) {
        ASSERT_EQ(rc, 0) << File_Text(dir_ / "terminal.txt");
        Expect_Same_Files(good, dir_, outputs, varies, true);
      } else {
        EXPECT_EQ(rc, 1);
        EXPECT_TRUE(Has(Terminal(), " => PROGRAM VALTREN finished in error!"));
        EXPECT_FALSE(fs::exists(dir_ / "rutile_sum.bvs"));
      }
    });
    const std::string code = Awkward_Name("rutile");
    ASSERT_EQ(run(std::string("awkward_name") + ext, code, plain), 0);
    Rename_Outputs(dir_, code, "rutile", outputs);
    Expect_Same_Files(good, dir_, outputs, [&](const std::string& l) {
      return varies(l) || l.find("rutile") != std::string::npos;
    });
  }
}

}  // namespace
