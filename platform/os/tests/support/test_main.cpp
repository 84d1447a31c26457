// The main program of every test executable: GoogleTest's, run in a
// working directory of the process's own.  The tests write their files
// relative to the working directory; CTest starts every case in the test's
// build folder, so two runs of one executable side by side (two suites on
// one build tree) would otherwise write the same files.  The folder,
// test_run_<tag> in the starting directory, is removed when every case
// passed and kept for a look otherwise.  A death test's child that runs the
// program again from the start inherits the folder through the environment.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "os/tests/support/run_tag.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  constexpr const char* Variable = "ORBX_TEST_RUN_DIR";
  const bool inherited = std::getenv(Variable) != nullptr;
  std::error_code e;
  const fs::path dir = inherited ? fs::path(std::getenv(Variable))
                                 : fs::current_path() / ("test_run_" + Test_Run::Tag());
  fs::create_directories(dir, e);
  fs::current_path(dir, e);
  if (e) {
    std::fprintf(stderr, "test main: cannot work in %s: %s\n", dir.c_str(), e.message().c_str());
    return 2;
  }
  if (!inherited) ::setenv(Variable, dir.c_str(), 1);
  ::testing::InitGoogleTest(&argc, argv);
  const int status = RUN_ALL_TESTS();
  if (!inherited && status == 0) {
    fs::current_path(dir.parent_path(), e);
    fs::remove_all(dir, e);
  }
  return status;
}
