// The hkl generator in the running program: the settings dialog answered
// through the window kit's seam, the modeless tool window's buttons, cell
// fields, track bars and Fine boxes driven as a user would.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/tests/support/engine_test_support.h"
#include "plotter/dravelin/fit_selection.h"
#include "plotter/dravelin/hklgen.h"
#include "plotter/dravelin/hklgen_window.h"
#include "plotter/dravelin/profile_list.h"
#include "plotter/dravelin/root_window.h"
#include "plotter/dravelin/tests/dravelin_window_test.h"
#include "window_kit/window_kit_test_seam.h"

namespace {

namespace seam = Window_Kit::Test_Seam;
namespace wk = Window_Kit;
namespace fs = std::filesystem;
using namespace Dravelin;

class Dravelin_HklGen : public Dravelin_Tests::Window_Test {
 protected:
  fs::path Pattern() {
    return Xy_Pattern("ramp.xy", "ramp", 2200, [](int i) { return std::to_string(5.0 + 0.05 * i); },
                      [](int i) { return std::to_string(100 + i); });
  }
  // Scripts the opening of the tool on a view of 10..110 degrees with the
  // group and the wavelength of copper.
  static void Script_Open(const std::string& symbol) {
    seam::Script_Action([symbol] {
      Root().View_X_Min = 10.0f;
      Root().View_X_Max = 110.0f;
      seam::Queue_Dialog_Answer(
          {.dialog = HklGen_Settings_Dialog,
           .entries = {{HklGen_Symbol_Field, symbol}, {HklGen_Wavelength, 1.5406}}});
    });
    seam::Script_Menu_Command(40154);
  }
};

// A cubic group: only a is read and moved; b and c follow its track bar.
// The bar's end positions reach 1.2 and, with the Fine box, 1.004 times
// the reference, and the end labels say so.
TEST_F(Dravelin_HklGen, CubicCellFollowsTheTrackBarOfA) {
  const fs::path file = Pattern();
  std::vector<float> started, moved, fine_marks;
  std::array<float, 6> cell_moved{}, cell_fine{};
  long long b_bar = 0, a_bar_fine = 1;
  std::string left, right, left_fine;
  Script_Open("F m -3 m");
  // Before Start every bar stands at its middle: the cell as it is.
  std::vector<long long> bars_at_open;
  std::vector<int> frames;
  seam::Script_Action([&] {
    for (int k = 0; k < 6; ++k) bars_at_open.push_back(wk::Field_Integer(HklGen_Dialog, HklGen_Track_Bar[k]));
    // The cell's rows in the frame "Cell parameters".
    for (int k = 0; k < 6; ++k) frames.push_back(seam::Field_Group(HklGen_Dialog, HklGen_Track_Bar[k]));
  });
  seam::Script_Fill(HklGen_Dialog, {HklGen_Cell_Field[0], 4.0495});
  seam::Script_Fill(HklGen_Dialog, {HklGen_Cell_Field[1], 7.0});  // read-only for a cubic group
  seam::Script_Button(HklGen_Dialog, HklGen_Start);
  seam::Script_Action([&] {
    started = Generated_Reflections().Position;
    left = wk::Field_Text(HklGen_Dialog, HklGen_Left_Label[0]);
    right = wk::Field_Text(HklGen_Dialog, HklGen_Right_Label[0]);
  });
  seam::Script_Fill(HklGen_Dialog, {HklGen_Track_Bar[0], 40LL});
  seam::Script_Action([&] {
    moved = Generated_Reflections().Position;
    cell_moved = HklGen_State().Cell;
    b_bar = wk::Field_Integer(HklGen_Dialog, HklGen_Track_Bar[1]);
  });
  seam::Script_Fill(HklGen_Dialog, {HklGen_Fine_Box[0], true});
  seam::Script_Fill(HklGen_Dialog, {HklGen_Track_Bar[0], 40LL});
  seam::Script_Action([&] {
    cell_fine = HklGen_State().Cell;
    a_bar_fine = wk::Field_Integer(HklGen_Dialog, HklGen_Track_Bar[0]);
    left_fine = wk::Field_Text(HklGen_Dialog, HklGen_Left_Label[0]);
    fine_marks = Generated_Reflections().Position;
  });
  seam::Script_Button(HklGen_Dialog, HklGen_Stop);
  seam::Script_Action([&] { EXPECT_EQ(Generated_Reflections().Position, fine_marks); });  // Stop keeps the marks
  seam::Script_Button(HklGen_Dialog, wk::Cancel_Button);
  seam::Script_Action([&] {
    EXPECT_FALSE(HklGen_State().Open);
    EXPECT_EQ(Root().Calculation_Sub_Mode, 0);
  });
  Run({file.string()});
  EXPECT_EQ(bars_at_open, std::vector<long long>(6, 0));
  EXPECT_EQ(frames, std::vector<int>(6, HklGen_Cell_Frame));
  EXPECT_EQ(HklGen_State().Symbol.substr(0, 8), "F m -3 m");
  ASSERT_EQ(started.size(), 6u);  // 111 200 220 311 222 400
  EXPECT_NEAR(started[0], 38.47f, 0.01f);
  EXPECT_EQ(left, "-20%");
  EXPECT_EQ(right, "+20%");
  EXPECT_NEAR(cell_moved[0], 1.2f * 4.0495f, 1e-4f);
  EXPECT_EQ(cell_moved[1], cell_moved[0]);
  EXPECT_EQ(cell_moved[2], cell_moved[0]);
  EXPECT_EQ(b_bar, 40);
  ASSERT_FALSE(moved.empty());
  const double d111 = 4.0495 * 1.2 / std::sqrt(3.0);
  EXPECT_NEAR(moved[0], 2.0 * std::asin(1.5406 / (2 * d111)) * 180.0 / M_PI, 0.01);
  // The Fine box makes the moved a the reference: +40 gives 1.004 times it.
  EXPECT_NEAR(cell_fine[0], 1.004f * cell_moved[0], 1e-4f);
  EXPECT_EQ(a_bar_fine, 40);
  EXPECT_EQ(left_fine, "-0.4%");
}

// The Fine boxes are read-only while the tool is stopped, and after Start
// only those of the free parameters (a and c of a hexagonal group) take a
// click: a click on another leaves it clear and its divisor at 200.
TEST_F(Dravelin_HklGen, OnlyTheFineBoxesOfTheFreeParametersTakeAClickWhileRunning) {
  const fs::path file = Pattern();
  struct Seen {
    std::array<bool, 6> read_only{}, ticked{};
    std::array<float, 6> divisor{};
  };
  const auto look = [](Seen& seen) {
    for (int k = 0; k < 6; ++k) {
      const auto j = static_cast<std::size_t>(k);
      seen.read_only[j] = wk::Field_Read_Only(HklGen_Dialog, HklGen_Fine_Box[k]);
      seen.ticked[j] = wk::Field_Checked(HklGen_Dialog, HklGen_Fine_Box[k]);
      seen.divisor[j] = HklGen_State().Divisor[j];
    }
  };
  Seen stopped, running;
  Script_Open("P 63/m m c");
  seam::Script_Fill(HklGen_Dialog, {HklGen_Cell_Field[0], 3.2094});
  seam::Script_Fill(HklGen_Dialog, {HklGen_Cell_Field[2], 5.2105});
  seam::Script_Fill(HklGen_Dialog, {HklGen_Fine_Box[1], true});
  seam::Script_Action([&] { look(stopped); });
  seam::Script_Button(HklGen_Dialog, HklGen_Start);
  for (int k = 0; k < 6; ++k) seam::Script_Fill(HklGen_Dialog, {HklGen_Fine_Box[k], true});
  seam::Script_Action([&] { look(running); });
  seam::Script_Button(HklGen_Dialog, wk::Cancel_Button);
  Run({file.string()});
  EXPECT_EQ(stopped.read_only, (std::array<bool, 6>{true, true, true, true, true, true}));
  EXPECT_EQ(stopped.ticked, (std::array<bool, 6>{}));
  EXPECT_EQ(stopped.divisor, (std::array<float, 6>{200, 200, 200, 200, 200, 200}));
  EXPECT_EQ(running.read_only, (std::array<bool, 6>{false, true, false, true, true, true}));
  EXPECT_EQ(running.ticked, (std::array<bool, 6>{true, false, true, false, false, false}));
  EXPECT_EQ(running.divisor, (std::array<float, 6>{10000, 200, 10000, 200, 200, 200}));
}

// The settings dialog shows the wavelength, dtt1 and dtt2 with the four
// decimals its fields start with, whatever their values, and offers only
// the x-space of the plot (none for d, q or s).
TEST_F(Dravelin_HklGen, TheSettingsShowTheInstrumentConstantsWithFourDecimalsAndOnlyThePlotsXSpace) {
  const fs::path file = Pattern();
  struct Case {
    const char* x_space;
    float first, second;  // the first profile's wavelength or dtt1, and dtt2
    const char *wavelength, *dtt1, *dtt2;
    std::array<bool, 2> radios;  // "2theta" and "TOF" enabled
  };
  const Case cases[] = {{"2theta", 0.0f, 0.0f, "0.0000", "0.0000", "0.0000", {true, false}},
                        {"2theta", 1.5406f, 0.0f, "1.5406", "0.0000", "0.0000", {true, false}},
                        {"TOF", 6000.5f, -1.25f, "0.0000", "6000.5000", "-1.2500", {false, true}},
                        {"d-space", 1.5406f, 0.0f, "1.5406", "0.0000", "0.0000", {false, false}}};
  std::vector<std::array<std::string, 3>> shown;
  std::vector<std::array<bool, 2>> radios;
  for (const Case& c : cases) {
    seam::Script_Action([&] {
      List().X_Space_Name = c.x_space;
      List().Profiles[1].Lambda1 = c.first;
      List().Profiles[1].Lambda2 = c.second;
      seam::Queue_Dialog_Answer(
          {.dialog = HklGen_Settings_Dialog, .button = wk::Cancel_Button, .look = [&] {
             const int d = HklGen_Settings_Dialog;
             shown.push_back({wk::Field_Text(d, HklGen_Wavelength), wk::Field_Text(d, HklGen_Dtt1),
                              wk::Field_Text(d, HklGen_Dtt2)});
             const auto usable = [d](int item) {
               return wk::Field_Enabled(d, HklGen_X_Space) && wk::Field_Item_Enabled(d, HklGen_X_Space, item);
             };
             radios.push_back({usable(1), usable(2)});
           }});
    });
    seam::Script_Menu_Command(40154);
  }
  Run({file.string()});
  ASSERT_EQ(shown.size(), std::size(cases));
  for (std::size_t k = 0; k < shown.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(shown[k],
              (std::array<std::string, 3>{cases[k].wavelength, cases[k].dtt1, cases[k].dtt2}));
    EXPECT_EQ(radios[k], cases[k].radios);
  }
}

// A window of 0..90 degrees fails at Start with its message; the settings
// refuse a wavelength of 0 (the file gives none), a blank symbol and a
// group they cannot build.
TEST_F(Dravelin_HklGen, StartAndSettingsRefusals) {
  const fs::path file = Pattern();
  seam::Script_Action([&] {
    Root().View_X_Min = 0.0f;
    Root().View_X_Max = 90.0f;
    seam::Queue_Dialog_Answer({.dialog = HklGen_Settings_Dialog, .entries = {{HklGen_Symbol_Field, std::string("P 1")}}});
    seam::Queue_Dialog_Answer({.dialog = HklGen_Settings_Dialog, .entries = {{HklGen_Symbol_Field, std::string(" ")}, {HklGen_Wavelength, 1.5406}}});
    seam::Queue_Dialog_Answer({.dialog = HklGen_Settings_Dialog, .entries = {{HklGen_Symbol_Field, std::string("Q 7 7")}, {HklGen_Wavelength, 1.5406}}});
    seam::Queue_Dialog_Answer({.dialog = HklGen_Settings_Dialog, .entries = {{HklGen_Symbol_Field, std::string("P 63/m m c")}, {HklGen_Wavelength, 1.5406}}});
  });
  for (int k = 0; k < 4; ++k) seam::Script_Menu_Command(40154);
  seam::Script_Button(HklGen_Dialog, HklGen_Start);
  seam::Script_Action([&] {
    EXPECT_TRUE(HklGen_State().Open);
    EXPECT_EQ(HklGen_State().Cell[5], 120.0f);
    EXPECT_EQ(HklGen_State().Cell[1], HklGen_State().Cell[0]);
  });
  // Reset frees the profiles and closes the tool window.
  seam::Script_Menu_Command(Command::Reset);
  seam::Script_Action([&] {
    EXPECT_FALSE(HklGen_State().Open);
    EXPECT_FALSE(wk::Dialog_Loaded(HklGen_Dialog));
  });
  Run({file.string()});
  EXPECT_TRUE(Box_Was_Shown("Bad wavelength"));
  EXPECT_TRUE(Box_Was_Shown("Empty SPGR field"));
  EXPECT_TRUE(Box_Was_Shown("Bad SPGR, unknow CrystalSys"));
  EXPECT_TRUE(Box_Was_Shown("Error liminf*limsup < 0.0001"));
}

}  // namespace
