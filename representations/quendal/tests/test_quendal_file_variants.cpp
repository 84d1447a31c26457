// quendal on a file of its keywords as users' machines and editors hand
// it over: CRLF line ends, a byte-order mark before its first keyword,
// trailing blanks, no newline at the end, tabs for blanks, indented lines,
// comment and blank lines, keywords in any case, very long lines.  Each
// variant gives the very listing and block file of the plain file; line
// ends of a lone CR (one line to the reader: the title) stop the run with
// status 1, its listing saying what is missing.  A file whose name holds
// blanks and letters beyond ASCII runs as well.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "os/os.h"
#include "text_math/tests/support/text_variants.h"

namespace {

namespace fs = std::filesystem;
using namespace Text_Variants;

const std::string Smb =
    "TITLE P 21/c at (0,0,1/2)\nSPGR  P 21/c\nKVEC   0.0000  0.0000  0.5000 Z\nBASIR AXIAL\n"
    "ATOM Fe1 Fe 0.1 0.2 0.3\n";

bool Any(const std::string&) { return true; }

TEST(QuendalFileVariants, EveryVariantGivesThePlainFilesListingsOrStops) {
  const fs::path root = fs::temp_directory_path() / ("quendal_variants_" + std::to_string(getpid()));
  fs::remove_all(root);
  const char* exe = std::getenv("QUENDAL");
  ASSERT_NE(exe, nullptr);
  const auto run = [&](const std::string& name, const std::string& code, const std::string& text) {
    const fs::path dir = root / name;
    fs::create_directories(dir);
    std::ofstream(dir / (code + ".smb"), std::ios::binary) << text;
    const fs::path here = fs::current_path();
    fs::current_path(dir);
    const int rc = OS::Run_Program_To_File({exe, code}, (dir / "terminal.txt").string());
    fs::current_path(here);
    return rc;
  };
  ASSERT_EQ(run("plain", "p21c", Smb), 0);
  const std::vector<std::string> outputs = {"p21c.qdl", "p21c.zk"};
  struct Case {
    Variant variant;
    bool reads;
  };
  std::vector<Case> cases;
  for (const Variant& v : Line_End_Variants()) cases.push_back({v, true});
  cases.push_back({{"tabs", [](const std::string& t) { return Tabs_Between_Words(t, Any); }}, true});
  cases.push_back({{"leading_tab", [](const std::string& t) { return Leading_Tab(t, Any); }}, true});
  cases.push_back({{"comment_and_blank_lines", [](const std::string& t) {
                      return Insert_After(Insert_After(t, "! " + std::string(300, '+'), [](const std::string&, int n) { return n % 2 == 1; }),
                                          "", [](const std::string&, int n) { return n == 3; });
                    }},
                   true});
  // (The file's keywords are in capitals.)
  for (const auto& [name, letters] :
       {std::pair{"lower_case", Letter_Case::Lower}, std::pair{"mixed_case", Letter_Case::Mixed}})
    cases.push_back({{name, [l = letters](const std::string& t) { return First_Word_Case(t, l, Any); }}, true});
  cases.push_back({{"lone_cr", Lone_Cr}, false});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.variant.name);
    const std::string text = c.variant.rewrite(Smb);
    ASSERT_NE(text, Smb);
    const int rc = run(c.variant.name, "p21c", text);
    if (c.reads) {
      ASSERT_EQ(rc, 0) << File_Text(root / c.variant.name / "terminal.txt");
      Expect_Same_Files(root / "plain", root / c.variant.name, outputs);
    } else {
      EXPECT_EQ(rc, 1);
      EXPECT_NE(File_Text(root / c.variant.name / "p21c.qdl").find("no KVEC keyword given"), std::string::npos);
    }
  }
  const std::string code = Awkward_Name("p21c");
  ASSERT_EQ(run("awkward_name", code, Smb), 0);
  for (const std::string& f : outputs) {
    ASSERT_TRUE(fs::exists(root / "awkward_name" / (code + f.substr(4)))) << f;
    fs::rename(root / "awkward_name" / (code + f.substr(4)), root / "awkward_name" / f);
  }
  Expect_Same_Files(root / "plain", root / "awkward_name", outputs,
                    [&](const std::string& l) { return l.find(code) != std::string::npos || l.find("p21c") != std::string::npos; });
  if (!HasFailure()) fs::remove_all(root);
}

}  // namespace
