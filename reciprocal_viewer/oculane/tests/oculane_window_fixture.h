// The fixture of Oculane's window tests: a scratch directory as HOME, no
// installation directory, the seam's records cleared, the viewer's state
// as at program start with no dialog left open, and the Open command
// answered with a file.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <utility>

#include "reciprocal_viewer/oculane/oculane_init.h"
#include "reciprocal_viewer/oculane/oculane_param.h"
#include "reciprocal_viewer/oculane/oculane_plot.h"
#include "reciprocal_viewer/oculane/tests/oculane_fixtures.h"
#include "window_kit/window_kit.h"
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
    // Each test is a run of its own: the state as the program loads it,
    // not what an earlier test read (a reset keeps the cells, for one).
    Oculane::State() = Oculane::Viewer_State{};
    // The dialogs an earlier test left open beside the window go too.
    for (int dialog :
         {Oculane::Dynamic_Cell_Dialog, Oculane::ED_Angles_Dialog, Oculane::Recip_Cells_Dialog})
      Window_Kit::Unload_Dialog(dialog);
  }
  void TearDown() override { std::filesystem::current_path(previous); }
  void Open(const std::filesystem::path& file) {
    Window_Kit::Test_Seam::Script_Action(
        [file] { Window_Kit::Test_Seam::Queue_File_Answer({file.string()}); });
    Window_Kit::Test_Seam::Script_Menu_Command(Oculane::Command::Open);
  }
  // A Ctrl drag over a quarter of the 3D view's width turns the drawn cells
  // against the points; then the status bar's cell text and cell 1's drawn
  // vectors are kept in `status` and `drawn`.
  static void Turn_Drawn_Cells(std::string& status, std::array<Oculane::Vec3, 4>& drawn) {
    namespace wk = Window_Kit;
    namespace seam = Window_Kit::Test_Seam;
    seam::Script_Action([] {
      const int w = wk::Drawing_Width(0), h = wk::Drawing_Height(0);
      for (auto [action, x] : {std::pair{seam::Mouse_Action::Press, w / 4},
                               {seam::Mouse_Action::Move, w / 2},
                               {seam::Mouse_Action::Release, w / 2}})
        seam::Send_Mouse(0, action, x, h / 2, wk::Left_Button, wk::Held_Ctrl);
    });
    seam::Script_Action([&status, &drawn] {
      status = wk::Status_Text(2);
      drawn = Oculane::State().Cell_Vectors_B[0];
    });
  }
};

}  // namespace Oculane_Fixtures
