// The front-end record and the directory file.
#include "engine/run/front_end_state.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/tests/support/engine_test_support.h"

namespace {

using namespace Run_Services;
using Engine_Test::Read_Lines;

TEST(Front_End_State_Test, StartsWithTheValuesOfThisSystem) {
  // The record comes by reference and is shared with the run driver, so these values hold only
  // while nothing earlier in the process has changed them.
  const Front_End_State& fe = Front_End();
  EXPECT_EQ(fe.os_word, "UNIX");
  EXPECT_EQ(fe.os_variant, "LIN");
  EXPECT_EQ(fe.dir_separator, '/');
  EXPECT_EQ(fe.message_unit, 6);
  EXPECT_FLOAT_EQ(fe.shorten, 0.7f);
}

TEST(Front_End_State_Test, TheDirectoryFileRoundTripsItsFirstLine) {
  Engine_Test::Scratch_Directory scratch;
  // Trailing blanks are dropped from both lines on writing, while the blank inside "run 7" is
  // kept; reading gives back the first line alone.
  ASSERT_TRUE(Write_Directory_File("dirfile", "/data/run 7/   ", "lab6   "));
  EXPECT_EQ(Read_Lines("dirfile"), (std::vector<std::string>{"/data/run 7/", "lab6"}));
  EXPECT_EQ(Read_Directory_File("dirfile"), "/data/run 7/");
  // Written again, the file is replaced whole; no temporary stays behind.
  ASSERT_TRUE(Write_Directory_File("dirfile", "/x/", "y"));
  EXPECT_EQ(Read_Lines("dirfile"), (std::vector<std::string>{"/x/", "y"}));
  // rfind from position 0 gives 0 only for a name that begins with "dirfile.tmp", so a leftover
  // with any ending after that is caught.
  for (const auto& e : std::filesystem::directory_iterator("."))
    EXPECT_NE(e.path().filename().string().rfind("dirfile.tmp", 0), 0u) << e.path();
}

TEST(Front_End_State_Test, AMissingOrEmptyDirectoryFileGivesNothing) {
  Engine_Test::Scratch_Directory scratch;
  EXPECT_EQ(Read_Directory_File("none"), std::nullopt);
  Engine_Test::Write_Text_File("empty", "");
  EXPECT_EQ(Read_Directory_File("empty"), std::nullopt);
  // A failed write is reported by the return value, with no exception to catch.
  EXPECT_FALSE(Write_Directory_File("no/such/dir/file", "a", "b"));
}

TEST(Front_End_State_Test, TheDirectoryFileLivesInTheHomeDirectory) {
  {
    // The block destroys this setting before the next one for HOME is made, so the two never
    // overlap.
    Engine_Test::Env_Setting home("HOME", "/home/someone");
    EXPECT_EQ(Directory_File_Name(), "/home/someone/.kestrano_dir");
  }
  Engine_Test::Env_Setting home("HOME", std::nullopt);
  EXPECT_EQ(Directory_File_Name(), "");
}

}  // namespace
