// The frame of the tests that drive Dravelin's main window through the
// window kit's seam: a scratch directory as HOME, no installation, the
// default preferences, and the program run on the test's script.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/tests/support/engine_test_support.h"
#include "plotter/dravelin/preferences.h"
#include "plotter/dravelin/root_window.h"
#include "text_math/file_units.h"
#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"

namespace Dravelin_Tests {

class Window_Test : public ::testing::Test {
 protected:
  Engine_Test::Scratch_Directory scratch;
  Engine_Test::Env_Setting home{"HOME", (scratch.Path() / "home").string()};
  Engine_Test::Env_Setting installation{"KESTRANO", std::nullopt};
  void SetUp() override {
    std::filesystem::create_directories(scratch.Path() / "home");
    Window_Kit::Test_Seam::Clear_Records();
    Dravelin::Preferences() = Dravelin::Plotter_Preferences{};
  }
  void TearDown() override { File_Units::Close_All_Units(); }
  // An XY pattern file `name` in the scratch directory: points x(i), y(i)
  // with sigma 10 for i = 0 ... last, under the title `title`.
  std::filesystem::path Xy_Pattern(const std::string& name, const std::string& title, int last,
                                   const std::function<std::string(int)>& x,
                                   const std::function<std::string(int)>& y) {
    std::string text = "XYDATA\nTITLE " + title + "\n!\n!\n!\n!\n";
    for (int i = 0; i <= last; ++i) text += x(i) + " " + y(i) + " 10\n";
    const std::filesystem::path file = scratch.Path() / name;
    Engine_Test::Write_Text_File(file, text);
    return file;
  }
  // The texts of the boxes shown, in order.
  static std::vector<std::string> Box_Texts() {
    std::vector<std::string> t;
    for (const auto& b : Window_Kit::Test_Seam::Shown_Boxes()) t.push_back(b.text);
    return t;
  }
  // Whether a box showing `text` was shown.
  static bool Box_Was_Shown(const std::string& text) {
    for (const auto& b : Window_Kit::Test_Seam::Shown_Boxes())
      if (b.text.find(text) != std::string::npos) return true;
    return false;
  }
  // The program on `args` after what the test has scripted; the user then
  // leaves it and answers Yes to "Are you sure?".
  void Run(const std::vector<std::string>& args = {}) {
    Window_Kit::Test_Seam::Script_Action(
        [] { Window_Kit::Test_Seam::Queue_Box_Answer(Window_Kit::Pressed_Yes); });
    Window_Kit::Test_Seam::Script_Menu_Command(Dravelin::Command::Exit);
    Dravelin::Dravelin_Main(args);
  }
};

}  // namespace Dravelin_Tests
