// The installation paths, the directory files read at start-up and written
// at exit, and the recent-file list.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/tests/support/engine_test_support.h"
#include "os/os.h"
#include "plotter/dravelin/configuration.h"
#include "plotter/dravelin/preferences.h"

namespace {

using namespace Dravelin;
namespace fs = std::filesystem;

// Checks how Locate_Installation, the recent-file list and Save_Last_Directory turn environment
// variables and small text files into the program-wide state behind Start() and Preferences().
// Each test writes its files into a scratch tree, makes the call, then compares that state and the
// process's current directory. The scratch member must stay first, since both environment settings
// build their values from its path. That state outlives a single test, so SetUp calls
// init_configure before each one, and the tests count on starting with the scratch directory as
// the current one.
class Configuration : public ::testing::Test {
 protected:
  Engine_Test::Scratch_Directory scratch;
  Engine_Test::Env_Setting home{"HOME", (scratch.Path() / "home").string()};
  Engine_Test::Env_Setting kestrano{"KESTRANO", (scratch.Path() / "suite").string()};
  fs::path Qvx() const { return scratch.Path() / "home" / ".qvx"; }
  void SetUp() override {
    fs::create_directories(scratch.Path() / "home");
    fs::create_directories(scratch.Path() / "suite");
    fs::create_directories(scratch.Path() / "work");
    fs::create_directories(scratch.Path() / "other");
    init_configure();
  }
};

TEST_F(Configuration, WithoutTheInstallationVariableNoDirectoryFileIsRead) {
  Engine_Test::Env_Setting unset{"KESTRANO", std::nullopt};
  fs::create_directories(Qvx());
  // The file names a directory that exists, so the empty Last_Directory below shows that it was
  // not read, not that its content was rejected.
  Engine_Test::Write_Text_File(Qvx() / "dravelin.dir", (scratch.Path() / "work").string() + "\n");
  const auto boxes = Locate_Installation();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Warning");
  EXPECT_EQ(boxes[0].text, "Kestrano path not found...");
  EXPECT_EQ(Preferences().Install_Directory, "");
  EXPECT_EQ(Start().Last_Directory, "");
  EXPECT_EQ(fs::current_path(), scratch.Path());
}

TEST_F(Configuration, TheInstallationLosesItsSeparatorAndTheLastDirectoryBecomesCurrent) {
  Engine_Test::Env_Setting slash{"KESTRANO", (scratch.Path() / "suite").string() + "/"};
  ASSERT_FALSE(fs::exists(Qvx()));
  init_configure();
  Engine_Test::Write_Text_File(scratch.Path() / "home" / "placeholder", "");
  fs::create_directories(Qvx());
  Engine_Test::Write_Text_File(Qvx() / "dravelin.dir", (scratch.Path() / "work").string() + "\n");
  EXPECT_TRUE(Locate_Installation().empty());
  EXPECT_EQ(Preferences().Install_Directory, (scratch.Path() / "suite").string());
  EXPECT_EQ(Start().Settings_Directory, Qvx().string());
  EXPECT_EQ(fs::current_path(), scratch.Path() / "work");
}

TEST_F(Configuration, TheSettingsFolderIsCreatedOnTheFirstRun) {
  ASSERT_FALSE(fs::exists(Qvx()));
  Locate_Installation();
  EXPECT_TRUE(fs::is_directory(Qvx()));
  // The second call meets a folder that already exists and must still report its path.
  Locate_Installation();
  EXPECT_EQ(Start().Settings_Directory, Qvx().string());
}

TEST_F(Configuration, TheLaunchersLastDirectoryComesBeforeThePlottersOwn) {
  fs::create_directories(Qvx());
  Engine_Test::Write_Text_File(Qvx() / "dravelin.dir", (scratch.Path() / "work").string() + "\n");
  // The key is matched here in lower case, indented and after a comment and a blank line. The
  // later LASTD line must not replace the value already found.
  Engine_Test::Write_Text_File(Qvx() / "wkn.set", "! launcher settings\n\n  Editor = gedit\n"
                                                  "   lastdirectory = " +
                                                      (scratch.Path() / "other").string() +
                                                      "\nLASTD = /nowhere\n");
  Locate_Installation();
  EXPECT_EQ(Start().Last_Directory, (scratch.Path() / "other").string());
  EXPECT_EQ(fs::current_path(), scratch.Path() / "other");
  // A launcher file without the key: the plotter's own is not read either.
  OS::Change_Directory(scratch.Path().string());
  Engine_Test::Write_Text_File(Qvx() / "wkn.set", "  Editor = gedit\n");
  Locate_Installation();
  // The earlier call left "other" here, so the empty value also shows that a new call clears the
  // old result.
  EXPECT_EQ(Start().Last_Directory, "");
  EXPECT_EQ(fs::current_path(), scratch.Path());
}

TEST_F(Configuration, TheRefinementProgramsDirectoryFileGivesItsLastControlFile) {
  struct Case {
    const char* text;
    const char* pcr;
  } cases[] = {
      {"/data/\nlab6\n", "/data/lab6"},
      {"/data/\n/other/lab6.pcr\n", "/other/lab6.pcr"},
      {"/data\nlab6\n", "/data/lab6"},
      {"/data/\n", ""},
      {"/data/\n   \n", ""},
  };
  // The first line is a directory and the second a file name: "/data" and "lab6" join as
  // "/data/lab6" with one separator, while an absolute second line stands alone. The cases share
  // one state, so the empty results also prove that the preceding path is dropped.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Where the windowed refinement program writes it on this system.
    Engine_Test::Write_Text_File(scratch.Path() / "home" / ".kestrano_dir", c.text);
    Locate_Installation();
    EXPECT_EQ(Start().Last_Pcr_File, c.pcr);
  }
}

TEST_F(Configuration, RecentFilesLoadSaveAndMoveToTheHead) {
  Engine_Test::Write_Text_File(scratch.Path() / "dravelin.mlf", "a.prf\nb.dat\nc.buf\n");
  Load_Recent_Files();
  auto& r = Start().Recent_Files;
  // Slots that the file does not fill hold "-".
  EXPECT_EQ(r, (std::array<std::string, 5>{"a.prf", "b.dat", "c.buf", "-", "-"}));
  Add_Recent_File("c.buf");
  // A name already listed trades places with the head: c.buf and a.prf swap while b.dat keeps slot
  // 2.
  EXPECT_EQ(r, (std::array<std::string, 5>{"c.buf", "b.dat", "a.prf", "-", "-"}));
  Add_Recent_File("c.buf");
  EXPECT_EQ(r[0], "c.buf");
  for (const char* n : {"d", "e", "f"}) Add_Recent_File(n);
  // New names push the others down instead: after d the list is d, c.buf, b.dat, a.prf, "-"; e
  // takes up the last free slot and f drops a.prf.
  EXPECT_EQ(r, (std::array<std::string, 5>{"f", "e", "d", "c.buf", "b.dat"}));
  Save_Recent_Files();
  EXPECT_EQ(Engine_Test::Read_Lines(scratch.Path() / "dravelin.mlf"),
            (std::vector<std::string>{"f", "e", "d", "c.buf", "b.dat"}));
  // A path over 200 characters is compared whole but kept cut, so it never
  // matches its own entry: added twice, it fills entries 1 and 2.
  const std::string long_path = "/" + std::string(240, 'p');
  Add_Recent_File(long_path);
  Add_Recent_File(long_path);
  EXPECT_EQ(r, (std::array<std::string, 5>{long_path.substr(0, 200), long_path.substr(0, 200), "f",
                                           "e", "d"}));
}

TEST_F(Configuration, ExitWritesTheCurrentDirectoryIntoTheDirectoryFile) {
  // Must come first: it creates the settings folder that the directory file is written to, which
  // nothing else in this test does.
  Locate_Installation();
  OS::Change_Directory((scratch.Path() / "work").string());
  EXPECT_TRUE(Save_Last_Directory());
  EXPECT_EQ(Engine_Test::Read_Lines(Qvx() / "dravelin.dir"),
            std::vector<std::string>{(scratch.Path() / "work").string()});
}

}  // namespace
