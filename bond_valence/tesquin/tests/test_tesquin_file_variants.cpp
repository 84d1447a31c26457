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
#include <fstream>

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

bool Any(const std::string&) { return true; }
bool Keyword_Line(const std::string& l) {
  for (const char* k : {"Title", "Cell", "MOLE", "XYZ_Frame"})
    if (l.rfind(k, 0) == 0) return true;
  return false;
}

// Each case runs in a directory of its own under the test's.
class Tesquin_File_Variants : public Bond_Valence_Test_Support::Program_Run {
 protected:
  Tesquin_File_Variants() : Program_Run("TESQUIN", "tesquin") {}
  void SetUp() override {
    Program_Run::SetUp();
    root_ = dir_;
  }
  void TearDown() override {
    dir_ = root_;
    Program_Run::TearDown();
  }
  int Run_Case(const std::string& name, const std::string& code, const std::string& text) {
    dir_ = root_ / name;
    fs::create_directories(dir_);
    std::ofstream(dir_ / (code + ".cfl"), std::ios::binary) << text;
    return Run({code});
  }
  fs::path root_;
};

TEST_F(Tesquin_File_Variants, EveryVariantGivesThePlainFilesBlocksOrStops) {
  ASSERT_EQ(Run_Case("plain", "ketone", Cfl), 0);
  const fs::path good = dir_;
  struct Case {
    Variant variant;
    bool reads;
  };
  std::vector<Case> cases;
  for (const Variant& v : Line_End_Variants()) cases.push_back({v, true});
  cases.push_back({{"tabs", [](const std::string& t) { return Tabs_Between_Words(t, Any); }}, true});
  cases.push_back({{"leading_tab", [](const std::string& t) { return Leading_Tab(t, Any); }}, true});
  cases.push_back({{"trailing_tab",
                    [](const std::string& t) { return Each_Line(t, [](const std::string& l, int) { return l + "\t"; }); }},
                   true});
  cases.push_back({{"comment_and_blank_lines", [](const std::string& t) {
                      return Insert_After(Insert_After(t, "! " + std::string(400, '*'), [](const std::string&, int n) { return n <= 2; }),
                                          "", [](const std::string&, int n) { return n == 1; });
                    }},
                   true});
  for (const auto& [name, letters] :
       {std::pair{"upper_case", Letter_Case::Upper}, std::pair{"lower_case", Letter_Case::Lower},
        std::pair{"mixed_case", Letter_Case::Mixed}})
    cases.push_back({{name, [l = letters](const std::string& t) { return First_Word_Case(t, l, Keyword_Line); }}, true});
  cases.push_back({{"lone_cr", Lone_Cr}, false});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.variant.name);
    const std::string text = c.variant.rewrite(Cfl);
    ASSERT_NE(text, Cfl);
    const int rc = Run_Case(c.variant.name, "ketone", text);
    if (c.reads) {
      ASSERT_EQ(rc, 0) << File_Text(dir_ / "terminal.txt");
      Expect_Same_Files(good, dir_, {"ketone.tpcr"});
    } else {
      EXPECT_EQ(rc, 1);
      EXPECT_TRUE(Has(Terminal(), " => No molecule is loaded!... program interrupted!"));
      EXPECT_FALSE(fs::exists(dir_ / "ketone.tpcr"));
    }
  }

  const std::string code = Awkward_Name("ketone");
  ASSERT_EQ(Run_Case("awkward_name", code, Cfl), 0);
  ASSERT_TRUE(fs::exists(dir_ / (code + ".tpcr")));
  fs::rename(dir_ / (code + ".tpcr"), dir_ / "ketone.tpcr");
  Expect_Same_Files(good, dir_, {"ketone.tpcr"});
}

}  // namespace
