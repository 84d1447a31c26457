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
#include "fourier/gharmesk/control_file.h"
#include "fourier/gharmesk/gharmesk_window.h"
#include "text_math/file_units.h"
#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"

namespace GHarmesk_Tests {

namespace fs = std::filesystem;

inline fs::path Fourier_Data(const std::string& name) {
  return fs::path(ORBX_TEST_DATA_DIR) / ".." / "fourier" / "tests" / "data" / name;
}

// The p21c reflections of the Fourier tests and a control file for them
// on a grid of n^3 points, in `dir`.
inline bool Write_P21c_Control(const fs::path& dir, int n) {
  fs::copy_file(Fourier_Data("p21c.fou"), dir / "p21c.fou");
  GHarmesk::Map_Input_Data d;
  ORBX_Cell::Build_Cell_Metrics({7.512f, 9.184f, 8.093f}, {90, 104.6f, 90}, d.Cell);
  d.Title = "p21c";
  d.Spg_Symbol = "P 1 21/C 1";
  d.Refl_File = "p21c.fou";
  d.Refl_Columns = {1, 2, 3, 4, 5, 0, 6, 7, 8};
  d.Grid = {n, n, n};
  return GHarmesk::Write_Map_Control_File((dir / "p21c.inp").string(), d);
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
