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
#include "engine/run_setup/codewords.h"
#include "window_kit/window_kit_test_seam.h"
#include "zintor/zintor.h"

namespace {

namespace seam = Window_Kit::Test_Seam;
namespace fs = std::filesystem;

std::string File_Text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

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
    const auto opened = std::make_unique<Data_Model::Engine_Records>(Data_Model::Records());

    ASSERT_TRUE(Zintor::Save_Pcr());
    const std::string saved = File_Text(f.name + ".pcr");
    EXPECT_EQ(saved, as_opened);
    EXPECT_TRUE(*opened == Data_Model::Records()) << "saving changed the model";

    // The engine's reader on the saved file, with the adjustment the
    // editor makes after every reading (codes numbered afresh).
    ASSERT_EQ(Pcr_Fixtures::Read(f, saved), 0) << Pcr_Fixtures::Error_Lines().front();
    Run_Setup::Decode_Codewords();
    Run_Setup::Make_Codewords();
    EXPECT_EQ(Zintor::Model_Text(), saved);
    const auto reread = std::make_unique<Data_Model::Engine_Records>(Data_Model::Records());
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

}  // namespace
