// tesquin on a CFL file of a molecule, its cell and frame as users'
// machines and editors hand it over: CRLF line ends, a byte-order mark,
// trailing blanks and tabs, no newline at the end, tabs for blanks,
// comment and blank lines, keywords in any case, very long lines.  Each
// variant gives the rigid-body file of the plain file; line ends of a lone
// CR (one line to the reader) stop the run non-zero, leaving no rigid-body
// file.  A file whose name holds blanks and letters beyond ASCII runs as
// well.
#include <gtest/gtest.h>

#include <filesystem>

#include "bond_valence/tests/support/program_run.h"
#include "text_math/tests/support/text_variants.h"

namespace {

namespace fs = std::filesystem;
using namespace Text_Variants;

const std::string Cfl =
    "Title ketone\n"
    "Cell 10.0 11.0 12.0 90.0 100.0 90.0\n"
    "MOLE 4 ketone F\n"
    "C1 C 0.1 0.2 0.3 0 0 0 1.5 1.0\n"
    "O1 O 0.2 0.2 0.3 0 0 0 1.5 1.0\n"
    "C2 C 0.1 0.3 0.3 0 0 0 1.5 1.0\n"
    "C3 C 0.05 0.2 0.4 0 0 0 1.5 1.0\n"
    "XYZ_Frame 0.5 0.5 0.5 1 0 0 0 1 0 0 0 1\n";

bool Keyword_Line(const std::string& l) {
  for (const char* k : {"Title", "Cell", "MOLE", "XYZ_Frame"})
    if (l.rfind(k, 0) == 0) return true;
  return false;
}

class Tesquin_File_Variants : public Bond_Valence_Test_Support::Case_Runs {
 protected:
  Tesquin_File_Variants() : Case_Runs("TESQUIN", "tesquin") {}
};

TEST_F(Tesquin_File_Variants, EveryVariantGivesThePlainFilesBlocksOrStops) {
  ASSERT_EQ(Run_Case("plain", "ketone.cfl", Cfl, {"ketone"}), 0);
  const fs::path good = dir_;
  // Comments and blank lines ahead of the molecule's block; keywords in any
  // case.
  Keyword_File file;
  file.comment_after = [](const std::string&, int n) { return n <= 2; };
  file.blank_after = [](const std::string&, int n) { return n == 1; };
  file.keyword = Keyword_Line;
  std::vector<Case> cases = Keyword_File_Cases(file);
  cases.push_back({{"trailing_tab",
                    [](const std::string& t) { return Each_Line(t, [](const std::string& l, int) { return l + "\t"; }); }},
                   true});
  For_Each_Case(cases, Cfl, [&](const Case& c, const std::string& text) {
    const int rc = Run_Case(c.variant.name, "ketone.cfl", text, {"ketone"});
    if (c.reads) {
      ASSERT_EQ(rc, 0) << File_Text(dir_ / "terminal.txt");
      Expect_Same_Files(good, dir_, {"ketone.tpcr"});
    } else {
      EXPECT_EQ(rc, 1);
      EXPECT_TRUE(Has(Terminal(), " => No molecule is loaded!... program interrupted!"));
      EXPECT_FALSE(fs::exists(dir_ / "ketone.tpcr"));
    }
  });

  const std::string code = Awkward_Name("ketone");
  ASSERT_EQ(Run_Case("awkward_name", code + ".cfl", Cfl, {code}), 0);
  ASSERT_TRUE(fs::exists(dir_ / (code + ".tpcr")));
  fs::rename(dir_ / (code + ".tpcr"), dir_ / "ketone.tpcr");
  Expect_Same_Files(good, dir_, {"ketone.tpcr"});
}

}  // namespace
