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
  // (The file's keywords are in capitals.)
  Keyword_File file;
  file.keyword = Every_Line;
  file.capitals = true;
  For_Each_Case(Keyword_File_Cases(file), Smb, [&](const Case& c, const std::string& text) {
    const int rc = run(c.variant.name, "p21c", text);
    if (c.reads) {
      ASSERT_EQ(rc, 0) << File_Text(root / c.variant.name / "terminal.txt");
      Expect_Same_Files(root / "plain", root / c.variant.name, outputs);
    } else {
      EXPECT_EQ(rc, 1);
      EXPECT_NE(File_Text(root / c.variant.name / "p21c.qdl").find("no KVEC keyword given"), std::string::npos);
    }
  });
  const std::string code = Awkward_Name("p21c");
  ASSERT_EQ(run("awkward_name", code, Smb), 0);
  Rename_Outputs(root / "awkward_name", code, "p21c", outputs);
  Expect_Same_Files(root / "plain", root / "awkward_name", outputs,
                    [&](const std::string& l) { return l.find(code) != std::string::npos || l.find("p21c") != std::string::npos; });
  if (!HasFailure()) fs::remove_all(root);
}

}  // namespace
