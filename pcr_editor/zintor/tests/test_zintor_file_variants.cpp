// The editor's File Open on the bundled example's control file as users'
// machines and editors hand it over: CRLF line ends, a byte-order mark,
// trailing blanks and tabs, no newline at the end, tabs between the
// values, comment, blank and very long lines.  Each variant opens to the
// model of the plain file: saved unedited, it gives the very file the
// plain one gives.  A variant the reader cannot take (line ends of a lone
// CR, a tab before the first value of a line of numbers) is refused with a
// box, and the file stays as it was.  A file whose name holds blanks and
// letters beyond ASCII opens as well.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/control_file/control_file.h"
#include "engine/control_file/tests/support/pcr_fixtures.h"
#include "text_math/tests/support/text_variants.h"
#include "window_kit/window_kit_test_seam.h"
#include "zintor/zintor.h"

namespace {

namespace seam = Window_Kit::Test_Seam;
namespace fs = std::filesystem;
using namespace Text_Variants;

class Zintor_File_Variants : public Pcr_Fixtures::Reading_Test {
 protected:
  void SetUp() override {
    Pcr_Fixtures::Reading_Test::SetUp();
    seam::Clear_Records();
    Zintor::Editor() = {};
    Zintor::Code().clear();
    Control_File::Hooks() = Control_File::Default_Hooks();
  }
  // Opens `name` holding `text` by File Open; false when it was refused.
  static bool Open(const std::string& name, const std::string& text) {
    seam::Clear_Records();
    std::ofstream(name, std::ios::binary) << text;
    seam::Queue_File_Answer({(fs::current_path() / name).string()});
    Zintor::Open_Pcr();
    return !Zintor::Editor().read_failed && seam::Shown_Boxes().empty();
  }
};

bool Numbers_Line(const std::string& l) {
  return !l.empty() && l[0] == ' ' && l.find_first_of("0123456789") != std::string::npos &&
         l.find_first_of("!<abcdfghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos;
}

TEST_F(Zintor_File_Variants, EveryVariantOpensToThePlainFilesModelOrIsRefused) {
  const fs::path example = EXAMPLE_DIR;
  fs::copy_file(example / "nacl.dat", "nacl.dat", fs::copy_options::overwrite_existing);
  const std::string plain = File_Text(example / "nacl.pcr");
  ASSERT_TRUE(Open("nacl.pcr", plain));
  ASSERT_TRUE(Zintor::Save_Pcr());
  const std::string want = File_Text("nacl.pcr");

  struct Case {
    Variant variant;
    bool reads;
  };
  std::vector<Case> cases;
  for (const Variant& v : Line_End_Variants()) cases.push_back({v, true});
  cases.push_back({{"tabs_between_values",
                    [](const std::string& t) { return Tabs_Between_Words(t, Numbers_Line); }},
                   true});
  cases.push_back({{"comment_and_blank_lines", [](const std::string& t) {
                      return Insert_After(Insert_After(t, "! " + std::string(500, '-'), [](const std::string& l, int) { return l == "!"; }),
                                          "", [](const std::string& l, int) { return l == "!"; });
                    }},
                   true});
  cases.push_back({{"lone_cr", Lone_Cr}, false});
  cases.push_back({{"leading_tab", [](const std::string& t) { return Leading_Tab(t, Numbers_Line); }}, false});

  // Each case in a directory of its own, the file named as the plain one
  // (the saved file names its code).
  const fs::path root = fs::current_path();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variant.name);
    const std::string text = c.variant.rewrite(plain);
    ASSERT_NE(text, plain);
    fs::create_directories(root / c.variant.name);
    fs::current_path(root / c.variant.name);
    const std::string name = "nacl.pcr";
    if (c.reads) {
      ASSERT_TRUE(Open(name, text)) << (seam::Shown_Boxes().empty() ? "" : seam::Shown_Boxes().back().text);
      ASSERT_TRUE(Zintor::Save_Pcr());
      EXPECT_EQ(File_Text(name), want);
    } else {
      EXPECT_FALSE(Open(name, text));
      EXPECT_EQ(File_Text(name), text);
    }
    fs::current_path(root);
  }
  // The saved file names the code on its second line.
  const std::string code = Awkward_Name("nacl");
  ASSERT_TRUE(Open(code + ".pcr", plain));
  ASSERT_TRUE(Zintor::Save_Pcr());
  std::vector<std::string> got = Split(File_Text(code + ".pcr")), expected = Split(want);
  ASSERT_GT(got.size(), 2u);
  EXPECT_EQ(got[1], "! Files => DAT-file: " + code + ",  PCR-file: " + code);
  got.erase(got.begin() + 1);
  expected.erase(expected.begin() + 1);
  EXPECT_EQ(got, expected);
}

}  // namespace
