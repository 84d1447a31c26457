// Every control file of the engine reader's tests, opened by the editor's
// File Open and saved unedited: the file saved is the engine writer's text
// of the records as the editor holds them, and the engine's reader reads
// it back into the same records.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/control_file/control_file.h"
#include "engine/control_file/control_file_writer.h"
#include "engine/control_file/tests/support/pcr_fixtures.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/setup_base/codewords.h"
#include "engine/tests/support/engine_test_support.h"
#include "text_math/tests/support/text_variants.h"
#include "window_kit/window_kit_test_seam.h"
#include "zintor/zintor.h"

namespace {

namespace seam = Window_Kit::Test_Seam;
namespace fs = std::filesystem;

using Text_Variants::File_Text;

class Zintor_Round_Trip : public Pcr_Fixtures::Reading_Test {
 protected:
  void SetUp() override {
    Pcr_Fixtures::Reading_Test::SetUp();
    seam::Clear_Records();
    Zintor::Editor() = {};
    Zintor::Code().clear();
  }
};

// Opened, saved unedited, read again: the saved text is the writer's text
// of the model as opened, the reading gives the records the editor held,
// and a second save gives the same bytes.
TEST_F(Zintor_Round_Trip, EveryReaderFixtureOpensAndSavesUnchanged) {
  for (const Pcr_Fixtures::Fixture& f : Pcr_Fixtures::All()) {
    SCOPED_TRACE(f.name);
    seam::Clear_Records();
    for (const std::string& c : f.companions)
      fs::copy_file(Pcr_Fixtures::Data_Dir() / c, c, fs::copy_options::overwrite_existing);
    std::ofstream(f.name + ".pcr", std::ios::binary) << Pcr_Fixtures::Text(f);
    Control_File::Hooks() = Pcr_Fixtures::Fixture_Hooks(f);
    seam::Queue_File_Answer({(fs::current_path() / (f.name + ".pcr")).string()});
    Zintor::Open_Pcr();
    ASSERT_FALSE(Zintor::Editor().read_failed)
        << (seam::Shown_Boxes().empty() ? "" : seam::Shown_Boxes().back().text);
    EXPECT_TRUE(seam::Shown_Boxes().empty());
    const std::string as_opened = Zintor::Model_Text();
    const auto opened = std::make_unique<Data_Model::Engine_Records>(Zintor::Document());

    ASSERT_TRUE(Zintor::Save_Pcr());
    const std::string saved = File_Text(f.name + ".pcr");
    EXPECT_EQ(saved, as_opened);
    EXPECT_TRUE(*opened == Zintor::Document()) << "saving changed the model";

    // The engine's reader on the saved file, with the adjustment the
    // editor makes after every reading (codes numbered afresh).
    ASSERT_EQ(Pcr_Fixtures::Read(Zintor::Document(), f, saved), 0)
        << Pcr_Fixtures::Error_Lines().front();
    Run_Setup::Decode_Codewords(Zintor::Document());
    Run_Setup::Make_Codewords(Zintor::Document());
    EXPECT_EQ(Zintor::Model_Text(), saved);
    const auto reread = std::make_unique<Data_Model::Engine_Records>(Zintor::Document());
    Pcr_Fixtures::Apply_Writing(*opened, *reread);
    // The highest number the last decoding met is its bookkeeping, not the
    // file's.
    reread->Global.Maximum_Lcode = opened->Global.Maximum_Lcode;
    EXPECT_EQ(Pcr_Fixtures::Differences(*opened, *reread), std::vector<std::string>{});

    // Opened again by the editor and saved: the same bytes.
    Control_File::Hooks() = Pcr_Fixtures::Fixture_Hooks(f);
    Zintor::Load_Pcr();
    ASSERT_FALSE(Zintor::Editor().read_failed);
    ASSERT_TRUE(Zintor::Save_Pcr());
    EXPECT_EQ(File_Text(f.name + ".pcr"), saved);
    Control_File::Hooks() = Control_File::Default_Hooks();
  }
}

// The bundled example's control file as users' machines and editors hand
// it over: CRLF line ends, a byte-order mark, trailing blanks and tabs, no
// newline at the end, tabs between the values, comment, blank and very
// long lines.  Each variant opens to the model of the plain file: saved
// unedited, it gives the very file the plain one gives.  A variant the
// reader cannot take (line ends of a lone CR, a tab before the first value
// of a line of numbers) is refused with a box, and the file stays as it
// was.  A file whose name holds blanks and letters beyond ASCII opens as
// well.
TEST_F(Zintor_Round_Trip, EveryVariantOfAControlFileOpensToThePlainFilesModelOrIsRefused) {
  using namespace Text_Variants;
  // Opens `name` holding `text` by File Open; false when it was refused.
  const auto open = [](const std::string& name, const std::string& text) {
    seam::Clear_Records();
    std::ofstream(name, std::ios::binary) << text;
    seam::Queue_File_Answer({(fs::current_path() / name).string()});
    Zintor::Open_Pcr();
    return !Zintor::Editor().read_failed && seam::Shown_Boxes().empty();
  };
  const fs::path example = EXAMPLE_DIR;
  const std::string plain = File_Text(example / "nacl.pcr");
  const fs::path root = fs::current_path();
  fs::create_directories(root / "plain");
  fs::current_path(root / "plain");
  ASSERT_TRUE(open("nacl.pcr", plain));
  ASSERT_TRUE(Zintor::Save_Pcr());
  const std::string want = File_Text("nacl.pcr");
  fs::current_path(root);

  // Each case in a directory of its own, the file named as the plain one
  // (the saved file names its code).
  For_Each_Case(Engine_Test::Control_File_Cases(), plain, [&](const Case& c, const std::string& text) {
    fs::create_directories(root / c.variant.name);
    fs::current_path(root / c.variant.name);
    if (c.reads) {
      EXPECT_TRUE(open("nacl.pcr", text)) << (seam::Shown_Boxes().empty() ? "" : seam::Shown_Boxes().back().text);
      EXPECT_TRUE(Zintor::Save_Pcr());
      EXPECT_EQ(File_Text("nacl.pcr"), want);
    } else {
      EXPECT_FALSE(open("nacl.pcr", text));
      EXPECT_EQ(File_Text("nacl.pcr"), text);
    }
    fs::current_path(root);
  });
  // The saved file names the code on its second line.
  const std::string code = Awkward_Name("nacl");
  ASSERT_TRUE(open(code + ".pcr", plain));
  ASSERT_TRUE(Zintor::Save_Pcr());
  std::vector<std::string> got = Split(File_Text(code + ".pcr")), expected = Split(want);
  ASSERT_GT(got.size(), 2u);
  EXPECT_EQ(got[1], "! Files => DAT-file: " + code + ",  PCR-file: " + code);
  got.erase(got.begin() + 1);
  expected.erase(expected.begin() + 1);
  EXPECT_EQ(got, expected);
}

}  // namespace
