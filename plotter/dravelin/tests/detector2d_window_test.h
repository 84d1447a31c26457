// The frame of the tests that drive Dravelin's 2D mode through the window
// kit's seam: the fixtures' raw-data tree as VKRDATA, the mode entered from
// the main menu, the panel filled and pressed as the user does.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "detector2d_fixtures.h"
#include "engine/tests/support/engine_test_support.h"
#include "plotter/dravelin/detector2d.h"
#include "plotter/dravelin/preferences.h"
#include "plotter/dravelin/root_window.h"
#include "raw_data/orbx_raw_data.h"
#include "text_math/file_units.h"
#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"

namespace Detector2D_Tests {

namespace seam = Window_Kit::Test_Seam;
namespace F = Dravelin::TwoD_Field;

class Mode_Test : public ::testing::Test {
 protected:
  Engine_Test::Scratch_Directory scratch;
  Engine_Test::Env_Setting home{"HOME", (scratch.Path() / "home").string()};
  Engine_Test::Env_Setting installation{"KESTRANO", std::nullopt};
  Engine_Test::Env_Setting data{"VKRDATA", Data_Root().string()};
  Engine_Test::Env_Setting temp{"TMP", scratch.Path().string()};
  void SetUp() override {
    std::filesystem::create_directories(scratch.Path() / "home");
    seam::Clear_Records();
    Dravelin::Preferences() = Dravelin::Plotter_Preferences{};
    Dravelin::TwoD() = Dravelin::TwoD_Mode_State{};
    ORBX_Raw_Data::Data_Dir_Ok = false;
    ORBX_Raw_Data::Temp_Dir_Ok = false;
    ORBX_Raw_Data::Reset_Error_Numor();
  }
  void TearDown() override { File_Units::Close_All_Units(); }
  // Into the mode; the panel's instrument chosen.
  static void Enter(int instrument_item) {
    seam::Script_Menu_Command(40169);
    seam::Script_Fill(Dravelin::TwoD_Panel, {F::Instrument, (long long)instrument_item});
  }
  // Numors first .. last read.
  static void Read(long long first, long long last) {
    seam::Script_Fill(Dravelin::TwoD_Panel, {F::Read_From, first});
    seam::Script_Fill(Dravelin::TwoD_Panel, {F::Read_To, last});
    seam::Script_Button(Dravelin::TwoD_Panel, F::Read);
  }
  // The mode's window closed, then the program left.
  static void Leave_And_Run() {
    seam::Script_Action([] { seam::Click_Close_Box(Dravelin::TwoD().mode_window); });
    seam::Script_Action([] { seam::Queue_Box_Answer(Window_Kit::Pressed_Yes); });
    seam::Script_Menu_Command(Dravelin::Command::Exit);
    Dravelin::Dravelin_Main({});
  }
};

// The pane pixel of a point in the image's plot units.
inline std::array<int, 2> Pane_Pixel(double x, double y) {
  const Dravelin::TwoD_Mode_State& s = Dravelin::TwoD();
  const auto& v = s.views[0].pair;
  namespace P = Dravelin::Layout_Pair;
  const double fx = v[P::Plot_X][0] + (x - v[P::Data_X][0]) / (v[P::Data_X][1] - v[P::Data_X][0]) *
                                          (v[P::Plot_X][1] - v[P::Plot_X][0]);
  const double fy = v[P::Plot_Y][0] + (y - v[P::Data_Y][0]) / (v[P::Data_Y][1] - v[P::Data_Y][0]) *
                                          (v[P::Plot_Y][1] - v[P::Plot_Y][0]);
  const int w = Window_Kit::Drawing_Width(s.graphics_pane),
            h = Window_Kit::Drawing_Height(s.graphics_pane);
  return {int(std::floor(fx * w)), int(std::floor((1.0 - fy) * h))};
}

// A band on the image from one plot-units point to another, released in an
// action of its own (the press switches releases on).
inline void Band(double x0, double y0, double x1, double y1) {
  seam::Script_Action([=] {
    const auto a = Pane_Pixel(x0, y0), b = Pane_Pixel(x1, y1);
    seam::Send_Mouse(Dravelin::TwoD().mode_window, seam::Mouse_Action::Press, a[0], a[1]);
    seam::Send_Mouse(Dravelin::TwoD().mode_window, seam::Mouse_Action::Move, b[0], b[1]);
  });
  seam::Script_Action([=] {
    const auto b = Pane_Pixel(x1, y1);
    seam::Send_Mouse(Dravelin::TwoD().mode_window, seam::Mouse_Action::Release, b[0], b[1]);
  });
}

}  // namespace Detector2D_Tests
