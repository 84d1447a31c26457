// The frame of the tests that drive GHarmesk's windows through the window
// kit's seam: a scratch directory as HOME and working directory, the
// Fourier program on the PATH, and the program run on the test's script.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/tests/support/engine_test_support.h"
#include "fourier/gharmesk/gharmesk_window.h"
#include "text_math/file_units.h"
#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"

namespace GHarmesk_Tests {

namespace fs = std::filesystem;

inline fs::path Fourier_Data(const std::string& name) {
  return fs::path(ORBX_TEST_DATA_DIR) / ".." / "fourier" / "tests" / "data" / name;
}

inline std::string Path_With_Fourier() {
  const char* fourier = std::getenv("FOURIER");
  const char* path = std::getenv("PATH");
  return (fourier ? fs::path(fourier).parent_path().string() + ":" : std::string()) + (path ? path : "");
}

class Window_Test : public ::testing::Test {
 protected:
  Engine_Test::Scratch_Directory scratch;
  Engine_Test::Env_Setting home{"HOME", (scratch.Path() / "home").string()};
  Engine_Test::Env_Setting installation{"KESTRANO", std::nullopt};
  Engine_Test::Env_Setting path{"PATH", Path_With_Fourier()};
  fs::path start = fs::current_path();
  fs::path work() const { return scratch.Path() / "work"; }
  void SetUp() override {
    fs::create_directories(scratch.Path() / "home");
    fs::create_directories(work());
    fs::current_path(work());
    Window_Kit::Test_Seam::Clear_Records();
  }
  void TearDown() override {
    File_Units::Close_All_Units();
    fs::current_path(start);
  }
  // The program on `args` after what the test has scripted; then Exit.
  void Run(const std::vector<std::string>& args = {}) {
    Window_Kit::Test_Seam::Script_Menu_Command(GHarmesk::Command::Exit);
    GHarmesk::GHarmesk_Main(args);
  }
};

}  // namespace GHarmesk_Tests
