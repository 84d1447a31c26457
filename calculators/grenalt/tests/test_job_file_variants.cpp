// Grenalt's job file (a CFL structure with the pattern's instructions) as
// users' machines and editors hand it over: CRLF line ends, a byte-order
// mark, trailing blanks and tabs, no newline at the end, tabs for blanks in
// the structure's lines, indented lines, comment and blank lines, keywords
// in any case, very long lines.  (The instructions keep their values in
// the columns after a keyword field of seven: a tab there is no column
// count, and is not among the variants.)  Each variant is read to the same job and calculates the very
// data file and listing of the plain file; line ends of a lone CR (one
// line to the reader) are refused with a message before any file is
// written.  A job file whose name holds blanks and letters beyond ASCII is
// read as well.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "calculators/grenalt/grenalt_job.h"
#include "calculators/test_support/calculator_test_support.h"
#include "text_math/tests/support/text_variants.h"

namespace {

namespace fs = std::filesystem;
using namespace Text_Variants;

const std::string Job =
    "Title  Test job srtio3\n"
    "Cell 3.90000 3.90000 3.90000 90.00000 90.00000 90.00000\n"
    "Spgr  P m -3 m\n"
    "Jobtype   Neutrons\n"
    "Lambda     1.91000\n"
    "UVWX      0.03000       -0.01000        0.10000        0.00100\n"
    "Pattern     5.00000     0.10000   120.00000\n"
    "Backgd       35.000\n"
    "Size_LG    2000.00   3000.00\n"
    "Reflist\n"
    "Atom Sr     Sr   0.500000 0.500000 0.500000 0.4400 1.0000\n"
    "Atom Ti     Ti   0.000000 0.000000 0.000000 0.3400 1.0000\n"
    "Atom O      O    0.500000 0.000000 0.000000 0.5300 3.0000\n";

bool Structure_Line(const std::string& l) {
  return l.rfind("Cell", 0) == 0 || l.rfind("Spgr", 0) == 0 || l.rfind("Atom", 0) == 0;
}
bool Keyword_Line(const std::string& l) { return !l.empty() && l[0] != '!'; }

// Reads the job file `name` and calculates its pattern in the current
// directory: the message of a refusal, "" when both files were written.
std::string Calculate(const std::string& name) {
  Grenalt_Job::Job_State s;
  Grenalt_Job::Reset_Job_Defaults(s);
  s.job_file = name;
  std::string message;
  if (Grenalt_Job::Read_Pattern_Job(s, message) != 0) return message.empty() ? "not read" : message;
  s.code = "job";
  s.data_file = "job_grenalt.dat";
  Grenalt_Job::Pattern_Result r;
  if (!Grenalt_Job::Calc_Powder_Pattern(s, r, message)) return message.empty() ? "not calculated" : message;
  return "";
}

TEST(GrenaltJobFileVariants, EveryVariantCalculatesThePlainFilesPatternOrIsRefused) {
  Calculator_Test::Scratch_Dir scratch("job_variants");
  const fs::path root = fs::current_path();
  const auto run = [&](const std::string& dir, const std::string& file, const std::string& text) {
    fs::create_directories(root / dir);
    fs::current_path(root / dir);
    std::ofstream(file, std::ios::binary) << text;
    const std::string message = Calculate(file);
    fs::current_path(root);
    return message;
  };
  ASSERT_EQ(run("plain", "job.cfl", Job), "");
  const std::vector<std::string> outputs = {"job_grenalt.dat", "job.powder"};

  // Tabs in the structure's lines only; indented lines too.
  Keyword_File file;
  file.tabs = Structure_Line;
  file.comment_after = [](const std::string&, int n) { return n % 3 == 0; };
  file.keyword = Keyword_Line;
  std::vector<Case> cases = Keyword_File_Cases(file);
  cases.push_back({{"indented", [](const std::string& t) {
                      return Each_Line(t, [](const std::string& l, int) { return "   " + l; });
                    }},
                   true});
  cases.push_back({{"trailing_tab",
                    [](const std::string& t) { return Each_Line(t, [](const std::string& l, int) { return l + "\t"; }); }},
                   true});
  For_Each_Case(cases, Job, [&](const Case& c, const std::string& text) {
    const std::string message = run(c.variant.name, "job.cfl", text);
    if (c.reads) {
      ASSERT_EQ(message, "");
      Expect_Same_Files(root / "plain", root / c.variant.name, outputs);
    } else {
      EXPECT_NE(message, "");
      EXPECT_FALSE(fs::exists(root / c.variant.name / "job_grenalt.dat"));
      EXPECT_FALSE(fs::exists(root / c.variant.name / "job.powder"));
    }
  });

  const std::string name = Awkward_Name("job") + ".cfl";
  ASSERT_EQ(run("awkward_name", name, Job), "");
  Expect_Same_Files(root / "plain", root / "awkward_name", outputs);
}

}  // namespace
