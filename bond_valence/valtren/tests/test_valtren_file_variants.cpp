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

bool Any(const std::string&) { return true; }
bool Keyword_Line(const std::string& l) { return !l.empty() && l[0] != '!'; }
bool Cif_Name_Line(const std::string& l) { return l.rfind("_", 0) == 0 || l.rfind("loop_", 0) == 0; }

// Each case runs in a directory of its own under the test's.
class Valtren_File_Variants : public Bond_Valence_Test_Support::Program_Run {
 protected:
  Valtren_File_Variants() : Program_Run("VALTREN", "valtren") {}
  void SetUp() override {
    Program_Run::SetUp();
    root_ = dir_;
  }
  void TearDown() override {
    dir_ = root_;
    Program_Run::TearDown();
  }
  fs::path root_;
};

TEST_F(Valtren_File_Variants, EveryVariantGivesThePlainFilesSumsOrStops) {
  struct Case {
    Variant variant;
    bool cfl, cif;  // the files it applies to
    bool reads;
  };
  std::vector<Case> cases;
  for (const Variant& v : Line_End_Variants()) cases.push_back({v, true, true, true});
  cases.push_back({{"tabs", [](const std::string& t) { return Tabs_Between_Words(t, Any); }}, true, true, true});
  cases.push_back({{"leading_tab", [](const std::string& t) { return Leading_Tab(t, Any); }}, true, true, true});
  cases.push_back({{"trailing_tab",
                    [](const std::string& t) { return Each_Line(t, [](const std::string& l, int) { return l + "\t"; }); }},
                   true, true, true});
  cases.push_back({{"blank_lines", [](const std::string& t) {
                      return Insert_After(t, "", [](const std::string&, int n) { return n % 2 == 1; });
                    }},
                   true, true, true});
  cases.push_back({{"cfl_comments", [](const std::string& t) {
                      return Insert_After(t, "! a comment " + std::string(300, '-'), [](const std::string&, int n) { return n % 3 == 1; });
                    }},
                   true, false, true});
  cases.push_back({{"cif_comments", [](const std::string& t) {
                      return Insert_After(t, "# a comment " + std::string(300, '-'), [](const std::string&, int n) { return n % 3 == 1; });
                    }},
                   false, true, true});
  for (const auto& [name, letters] :
       {std::pair{"upper_case", Letter_Case::Upper}, std::pair{"lower_case", Letter_Case::Lower},
        std::pair{"mixed_case", Letter_Case::Mixed}}) {
    cases.push_back({{std::string("cfl_") + name,
                      [l = letters](const std::string& t) { return First_Word_Case(t, l, Keyword_Line); }},
                     true, false, true});
    cases.push_back({{std::string("cif_") + name,
                      [l = letters](const std::string& t) { return First_Word_Case(t, l, Cif_Name_Line); }},
                     false, true, true});
  }
  // CIF takes a lone CR as the end of a line; the CFL reader does not.
  cases.push_back({{"lone_cr_cif", Lone_Cr}, false, true, true});
  cases.push_back({{"lone_cr_cfl", Lone_Cr}, true, false, false});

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
      dir_ = root / name;
      fs::create_directories(dir_);
      std::ofstream(dir_ / (code + ext), std::ios::binary) << text;
      return Run({code});
    };
    echoed(plain);
    const fs::path good = root / (cif ? "plain_cif" : "plain_cfl");
    ASSERT_EQ(run(good.filename().string(), "rutile", plain), 0);
    std::vector<std::string> outputs = {"rutile.bvs"};
    if (!cif) outputs.push_back("rutile_sum.bvs");
    for (const Case& c : cases) {
      if (cif ? !c.cif : !c.cfl) continue;
      SCOPED_TRACE(c.variant.name + ext);
      const std::string text = c.variant.rewrite(plain);
      echoed(text);
      const int rc = run(c.variant.name + (cif ? "_cif" : "_cfl"), "rutile", text);
      if (c.reads) {
        ASSERT_EQ(rc, 0) << Text_Variants::File_Text(dir_ / "terminal.txt");
        Expect_Same_Files(good, dir_, outputs, varies, true);
      } else {
        EXPECT_EQ(rc, 1);
        EXPECT_TRUE(Has(Terminal(), " => PROGRAM VALTREN finished in error!"));
        EXPECT_FALSE(fs::exists(dir_ / "rutile_sum.bvs"));
      }
    }
    const std::string code = Awkward_Name("rutile");
    ASSERT_EQ(run(std::string("awkward_name") + ext, code, plain), 0);
    for (const std::string& f : outputs) {
      ASSERT_TRUE(fs::exists(dir_ / (code + f.substr(6)))) << f;
      fs::rename(dir_ / (code + f.substr(6)), dir_ / f);
    }
    Expect_Same_Files(good, dir_, outputs, [&](const std::string& l) {
      return varies(l) || l.find("rutile") != std::string::npos;
    });
  }
}

}  // namespace
