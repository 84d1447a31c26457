// lumbrest's main on a file of satellite peaks as users' machines and
// editors hand it over: CRLF line ends, a byte-order mark before its first
// keyword, trailing blanks, no newline at the end, tabs for blanks,
// indented lines, comment and blank lines, keywords in any case, very long
// lines, line ends of a lone CR.  Each variant gives the very listing of
// the plain file (its CPU times aside); a comment inside the counted list
// of peaks stops the run with status 1 and a listing that says so.  A file whose name holds
// blanks and letters beyond ASCII runs as well.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "console_tools/lumbrest/lumbrest.h"
#include "text_math/tests/support/text_variants.h"

namespace {

namespace fs = std::filesystem;
using namespace Text_Variants;

bool Keyword_Line(const std::string& l) { return !l.empty() && l[0] != '!' && l[0] != ' '; }
bool Cpu_Time(const std::string& l) { return l.find("CPU-") != std::string::npos; }

// Runs the program's main on `file` in `dir`: its exit status.
int Run_In(const fs::path& dir, const std::string& file) {
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  std::string name = file;
  char program[] = "lumbrest";
  char* argv[] = {program, name.data(), nullptr};
  std::istringstream in("\n");
  std::ostringstream terminal;
  const int status = Lumbrest::Lumbrest_Main(2, argv, in, terminal);
  fs::current_path(here);
  return status;
}

TEST(LumbrestFileVariants, EveryVariantGivesThePlainFilesListingOrStops) {
  const fs::path root = fs::temp_directory_path() / ("lumbrest_variants_" + std::to_string(getpid()));
  fs::remove_all(root);
  // The peaks from their first keyword (no comment before it).
  std::string plain = File_Text(fs::path(LUMBREST_TESTS) / "data" / "mono.sat");
  plain = plain.substr(plain.find("TITLE"));
  const auto run = [&](const std::string& name, const std::string& file, const std::string& text) {
    fs::create_directories(root / name);
    std::ofstream(root / name / file, std::ios::binary) << text;
    return Run_In(root / name, file);
  };
  ASSERT_EQ(run("plain", "mono.sat", plain), 0);
  // Comment and blank lines between the keyword lines, not inside the
  // counted list of peaks: a line there is read as a peak and stops the
  // run, naming its line.  (The file's keywords are in capitals.)
  const auto between_keywords = [](const std::string& l, int) {
    return Keyword_Line(l) && l.find("_LIST") == std::string::npos;
  };
  Keyword_File peaks;
  peaks.comment_after = peaks.blank_after = between_keywords;
  peaks.keyword = Keyword_Line;
  peaks.capitals = true;
  peaks.lone_cr_reads = true;
  std::vector<Case> cases = Keyword_File_Cases(peaks);
  cases.push_back({{"comment_in_the_list", [](const std::string& t) {
                      return Insert_After(t, "! a comment", [](const std::string& l, int) {
                        return l.find("_LIST") != std::string::npos;
                      });
                    }},
                   false});
  For_Each_Case(cases, plain, [&](const Case& c, const std::string& text) {
    const int status = run(c.variant.name, "mono.sat", text);
    if (c.reads) {
      ASSERT_EQ(status, 0);
      Expect_Same_Files(root / "plain", root / c.variant.name, {"mono.kup"}, Cpu_Time);
    } else {
      EXPECT_EQ(status, 1);
      EXPECT_EQ(File_Text(root / c.variant.name / "mono.kup").find("Total CPU-Time"),
                std::string::npos);
    }
  });
  const std::string file = Awkward_Name("mono") + ".sat";
  ASSERT_EQ(run("awkward_name", file, plain), 0);
  Rename_Outputs(root / "awkward_name", Awkward_Name("mono"), "mono", {"mono.kup"});
  Expect_Same_Files(root / "plain", root / "awkward_name", {"mono.kup"}, Cpu_Time);
  if (!HasFailure()) fs::remove_all(root);
}

}  // namespace
