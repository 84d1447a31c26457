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

bool Any(const std::string&) { return true; }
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
  const auto [good, good_rc] = run("plain", "nacl", inp, fou);
  ASSERT_EQ(good_rc, 0) << Read_File(good / "nacl.fout");

  struct Case {
    Variant variant;
    bool control, reflections;  // the files it applies to
    bool reads;
  };
  std::vector<Case> cases;
  for (const Variant& v : Line_End_Variants()) cases.push_back({v, true, true, true});
  cases.push_back({{"tabs", [](const std::string& t) { return Tabs_Between_Words(t, Any); }}, true, true, true});
  cases.push_back({{"leading_tab", [](const std::string& t) { return Leading_Tab(t, Not_Comment); }}, true, true, true});
  cases.push_back({{"comment_lines",
                    [](const std::string& t) {
                      return Insert_After(t, "! " + std::string(500, '='), [](const std::string&, int n) { return n % 3 == 1; });
                    }},
                   true, true, true});
  cases.push_back({{"blank_lines",
                    [](const std::string& t) {
                      return Insert_After(t, "", [](const std::string&, int n) { return n % 4 == 2; });
                    }},
                   true, true, true});
  for (const auto& [name, letters] :
       {std::pair{"upper_case", Letter_Case::Upper}, std::pair{"lower_case", Letter_Case::Lower},
        std::pair{"mixed_case", Letter_Case::Mixed}})
    cases.push_back({{name, [l = letters](const std::string& t) { return First_Word_Case(t, l, Not_Comment); }},
                     true, false, true});
  cases.push_back({{"lone_cr", Lone_Cr}, true, true, false});

  for (const Case& c : cases) {
    for (const bool control : {true, false}) {
      if (control ? !c.control : !c.reflections) continue;
      SCOPED_TRACE(c.variant.name + (control ? " of the control file" : " of the reflection file"));
      const std::string i = control ? c.variant.rewrite(inp) : inp;
      const std::string f = control ? fou : c.variant.rewrite(fou);
      const auto [dir, rc] = run(c.variant.name + (control ? "_inp" : "_fou"), "nacl", i, f);
      if (c.reads) {
        ASSERT_EQ(rc, 0) << Read_File(dir / "nacl.fout");
        Expect_Same_Files(good, dir, Outputs, Clock);
      } else {
        EXPECT_EQ(rc, 1);
        EXPECT_TRUE(Contains(Read_File(dir / "nacl.fout"), "Fourier Program finished in Error"));
        EXPECT_FALSE(fs::exists(dir / "nacl.bin"));
      }
    }
  }

  // A name with blanks and letters beyond ASCII: the same files under it
  // (the lines that name them aside).
  const std::string code = Awkward_Name("nacl");
  const auto [dir, rc] = run("awkward_name", code, inp, fou);
  ASSERT_EQ(rc, 0) << Read_File(dir / (code + ".fout"));
  for (const std::string& f : Outputs) {
    ASSERT_TRUE(fs::exists(dir / (code + f.substr(4)))) << f;
    fs::rename(dir / (code + f.substr(4)), dir / f);
  }
  Expect_Same_Files(good, dir, Outputs, [&](const std::string& l) {
    return Clock(l) || l.find(code) != std::string::npos || l.find("nacl") != std::string::npos;
  });
}

}  // namespace
