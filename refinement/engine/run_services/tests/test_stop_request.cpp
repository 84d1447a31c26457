// The stop-request file.
#include "engine/run_services/stop_request.h"

#include <gtest/gtest.h>

#include "engine/tests/support/engine_test_support.h"

namespace {

using namespace Run_Services;

// Checks how the stop-request file is read and where it is looked for. The first test writes one
// content after another into the same file and compares the request read back; the second changes
// KESTRANO and compares the path. Neither applies a request to a cycle count.
TEST(Stop_Request_Test, OnlyTheFirstLineAsWrittenCounts) {
  Engine_Test::Scratch_Directory scratch;
  struct Case {
    const char* name;
    const char* content;
    Stop_Request request;
  };
  const Case cases[] = {
      {"finish", "KESTRANO FINISH REQUIRED\n", Stop_Request::Finish},
      {"stop", "KESTRANO STOP REQUIRED\n", Stop_Request::Stop},
      {"blanks around", "    KESTRANO FINISH REQUIRED     \nx\n", Stop_Request::Finish},
      {"no line end", "KESTRANO STOP REQUIRED", Stop_Request::Stop},
      {"Windows line end", "KESTRANO STOP REQUIRED\r\n", Stop_Request::Stop},
      {"lower case", "kestrano finish required\n", Stop_Request::None},
      {"a request on the second line", "\nKESTRANO STOP REQUIRED\n", Stop_Request::None},
      {"another first line", "please stop\nKESTRANO STOP REQUIRED\n", Stop_Request::None},
      {"inner blanks differ", "KESTRANO  STOP REQUIRED\n", Stop_Request::None},
      {"no line", "", Stop_Request::None},
  };
  for (const Case& c : cases) {
    Engine_Test::Write_Text_File("kestrano.tmp", c.content);
    EXPECT_EQ(Read_Stop_Request("kestrano.tmp"), c.request) << c.name;
  }
  EXPECT_EQ(Read_Stop_Request("missing.tmp"), Stop_Request::None);
  // A directory exists under its name but cannot be read as a file, so it counts as no request.
  std::filesystem::create_directory("dir.tmp");
  EXPECT_EQ(Read_Stop_Request("dir.tmp"), Stop_Request::None);
}

TEST(Stop_Request_Test, TheFileIsInTheInstallationDirectory) {
  {
    // Each setting has its own block, so that it ends before the next begins.
    Engine_Test::Env_Setting unset("KESTRANO", std::nullopt);
    EXPECT_EQ(Stop_Request_File(), "kestrano.tmp");
  }
  {
    Engine_Test::Env_Setting blank("KESTRANO", "   ");
    EXPECT_EQ(Stop_Request_File(), "kestrano.tmp");
  }
  // The trailing blanks must go before the file name is joined on.
  Engine_Test::Env_Setting dir("KESTRANO", "/opt/kestrano  ");
  EXPECT_EQ(Stop_Request_File(), "/opt/kestrano/kestrano.tmp");
}

}  // namespace
