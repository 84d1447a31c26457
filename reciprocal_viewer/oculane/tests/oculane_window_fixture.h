// The fixture of Oculane's window tests: a scratch directory as HOME, no
// installation directory, the seam's records cleared, and the Open command
// answered with a file.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "reciprocal_viewer/oculane/oculane_init.h"
#include "reciprocal_viewer/oculane/tests/oculane_fixtures.h"
#include "window_kit/window_kit_test_seam.h"

namespace Oculane_Fixtures {

class Window_Test : public ::testing::Test {
 protected:
  Scratch_Directory scratch;
  Env_Setting home{"HOME", (scratch.Path() / "home").string()};
  Env_Setting installation{"KESTRANO", std::nullopt};
  std::filesystem::path previous = std::filesystem::current_path();
  void SetUp() override {
    std::filesystem::create_directories(scratch.Path() / "home");
    Window_Kit::Test_Seam::Clear_Records();
  }
  void TearDown() override { std::filesystem::current_path(previous); }
  void Open(const std::filesystem::path& file) {
    Window_Kit::Test_Seam::Script_Action(
        [file] { Window_Kit::Test_Seam::Queue_File_Answer({file.string()}); });
    Window_Kit::Test_Seam::Script_Menu_Command(Oculane::Command::Open);
  }
};

}  // namespace Oculane_Fixtures
