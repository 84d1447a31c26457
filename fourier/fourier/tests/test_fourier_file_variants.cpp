// The fourier program on the control and reflection files of the NaCl
// listing as users' machines and editors hand them over: CRLF line ends,
// a byte-order mark, trailing blanks, no newline at the end, tabs for
// blanks, comment and blank lines, keywords in any case, very long lines.
// Each variant gives the very listing, binary map, peaks, VTK and PDB
// files of the plain files; line ends of a lone CR (the whole file read as
// one line) stop the run non-zero without a map.  A control file whose
// name holds blanks and letters beyond ASCII runs as well.
#include <gtest/gtest.h>

#include "fourier/fourier/tests/fourier_test_support.h"
#include "text_math/tests/support/text_variants.h"

namespace {

using namespace Fourier_Test;
using namespace Text_Variants;

const std::vector<std::string> Outputs = {"nacl.fout", "nacl.bin", "nacl.pks", "nacl.vts", "nacl.pdb"};

bool Clock(const std::string& line) {
  return line.rfind(" !****  Date: ", 0) == 0 || line.rfind("       Cpu Time: ", 0) == 0;
}

bool Not_Comment(const std::string& l) { return !l.empty() && l[0] != '!'; }

TEST(Fourier_File_Variants, EveryVariantGivesThePlainFilesMapsOrStops) {
  const fs::path root = Scratch_Dir();
  const std::string inp = Read_File(Data_Dir() / "nacl_listing.inp");
  const std::string fou = Read_File(Data_Dir() / "nacl.fou");
  const auto run = [&](const std::string& name, const std::string& code, const std::string& i,
                       const std::string& f) {
    const fs::path dir = root / name;
    fs::create_directories(dir);
    Write_File(dir / (code + ".inp"), i);
    Write_File(dir / "nacl.fou", f);
    return std::make_pair(dir, Run_Fourier(dir, {code}));
  };
  const auto plain_run = run("plain", "nacl", inp, fou);
  const fs::path good = plain_run.first;
  ASSERT_EQ(plain_run.second, 0) << Read_File(good / "nacl.fout");

  // Keywords in any case in the control file; comment and blank lines and
  // indented lines in both files.
  Keyword_File control;
  control.leading_tab = Not_Comment;
  control.keyword = Not_Comment;
  Keyword_File reflections;
  reflections.leading_tab = Not_Comment;
  for (const bool is_control : {true, false}) {
    SCOPED_TRACE(is_control ? "the control file" : "the reflection file");
    const std::string& plain = is_control ? inp : fou;
    For_Each_Case(Keyword_File_Cases(is_control ? control : reflections), plain,
                  [&](const Case& c, const std::string& text) {
                    const auto [dir, rc] = run(c.variant.name + (is_control ? "_inp" : "_fou"), "nacl",
                                               is_control ? text : inp, is_control ? fou : text);
                    if (c.reads) {
                      ASSERT_EQ(rc, 0) << Read_File(dir / "nacl.fout");
                      Expect_Same_Files(good, dir, Outputs, Clock);
                    } else {
                      EXPECT_EQ(rc, 1);
                      EXPECT_TRUE(Contains(Read_File(dir / "nacl.fout"), "Fourier Program finished in Error"));
                      EXPECT_FALSE(fs::exists(dir / "nacl.bin"));
                    }
                  });
  }

  // A name with blanks and letters beyond ASCII: the same files under it
  // (the lines that name them aside).
  const std::string code = Awkward_Name("nacl");
  const auto [dir, rc] = run("awkward_name", code, inp, fou);
  ASSERT_EQ(rc, 0) << Read_File(dir / (code + ".fout"));
  Rename_Outputs(dir, code, "nacl", Outputs);
  Expect_Same_Files(good, dir, Outputs, [&](const std::string& l) {
    return Clock(l) || l.find(code) != std::string::npos || l.find("nacl") != std::string::npos;
  });
}

}  // namespace
