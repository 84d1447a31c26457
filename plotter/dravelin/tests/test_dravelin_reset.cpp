// What returns the plotter to a clean state, in the running program: the
// fitting selection emptied by the commands that empty it, and the Reset
// command's list after which every profile loaded is shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/tests/support/engine_test_support.h"
#include "plotter/dravelin/fit_selection.h"
#include "plotter/dravelin/profile_list.h"
#include "plotter/dravelin/profile_list_dialogs.h"
#include "plotter/dravelin/quick_view.h"
#include "plotter/dravelin/root_window.h"
#include "plotter/dravelin/tests/dravelin_window_test.h"
#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"

namespace {

namespace fs = std::filesystem;
namespace wk = Window_Kit;
namespace seam = Window_Kit::Test_Seam;
using namespace Dravelin;

class Dravelin_Reset : public Dravelin_Tests::Window_Test {
 protected:
  // A flat pattern at height `y` over 10 ... 90 degrees.
  fs::path Flat_Pattern(const std::string& name, int y) {
    return Xy_Pattern(
        name, name, 400, [](int i) { return std::to_string(10.0 + 0.2 * i); },
        [y](int) { return std::to_string(y); });
  }
  static int Count_In_Rows(const seam::Image& image, wk::Colour c, int y0, int y1) {
    int n = 0;
    for (int y = std::max(0, y0); y <= std::min(image.height - 1, y1); ++y)
      for (int x = 0; x < image.width; ++x) n += image.At(x, y) == c;
    return n;
  }
};

// Every field a fit or the clicks can leave behind, set away from its
// reset value.
void Fill_Every_Field(Fit_Peak_Table& t) {
  t.N_Peaks = 3;
  t.Cycles = 7;
  t.Bgr_X1 = 1, t.Bgr_Y1 = 2, t.Bgr_X2 = 3, t.Bgr_Y2 = 4;
  t.Bgr_Set1 = t.Bgr_Set2 = true;
  t.Lambda1 = 1.54f, t.Lambda2 = 1.544f, t.Ratio = 0.5f;
  t.Global.fill(2.5f);
  t.Global_Flag.fill(1);
  t.Ratio_Flag = t.Bgr_Flag1 = t.Bgr_Flag2 = 1;
  t.DTT = 6000;
  for (Fit_Peak& p : t.Peaks) {
    p.Label = "peak 12345";
    p.Position = 20, p.Height = 300, p.Half_X = 19.9f, p.Half_Y = 150, p.Full_Width = 0.2f;
    p.Defined = p.Width_Defined = true;
    p.Refine = {0, 0, 0, 0};
    p.Eta_Shift = 0.4f;
    p.Use = 0;
    p.Extra = {1, 2, 3};
  }
  Fit_Peak_Limit = 12;
}

// The commands that empty the fitting selection (Profile fitting "Enable"
// and "Clear all", and "Disabled", which enters the single mode): no peak,
// the second limit and the number of cycles 30, both background ends at
// (0, 0) and unset, the fit's other values and flags 0; each of the 100
// records blank, unplaced, with its four refinement switches on, its use
// flag on and its further integers 0.
TEST_F(Dravelin_Reset, TheCommandsThatEmptyTheFittingSelectionGiveTheResetValues) {
  const fs::path pattern = Flat_Pattern("a.xy", 100);
  const int commands[] = {40095, 40146, 40099};
  std::vector<Fit_Peak_Table> after;
  std::vector<int> limits;
  for (const int c : commands) {
    seam::Script_Action([] { Fill_Every_Field(Fit_Selection()); });
    seam::Script_Menu_Command(c);
    seam::Script_Action([&] {
      after.push_back(Fit_Selection());
      limits.push_back(Fit_Peak_Limit);
    });
  }
  Run({pattern.string()});
  ASSERT_EQ(after.size(), std::size(commands));
  for (std::size_t k = 0; k < after.size(); ++k) {
    const Fit_Peak_Table& t = after[k];
    SCOPED_TRACE("command " + std::to_string(commands[k]));
    EXPECT_EQ(limits[k], 30);
    EXPECT_EQ(t.N_Peaks, 0);
    EXPECT_EQ(t.Cycles, 30);
    EXPECT_EQ((std::array<float, 4>{t.Bgr_X1, t.Bgr_Y1, t.Bgr_X2, t.Bgr_Y2}),
              (std::array<float, 4>{}));
    EXPECT_FALSE(t.Bgr_Set1);
    EXPECT_FALSE(t.Bgr_Set2);
    EXPECT_EQ((std::array<float, 4>{t.Lambda1, t.Lambda2, t.Ratio, t.DTT}),
              (std::array<float, 4>{}));
    EXPECT_EQ(t.Global, (std::array<float, 8>{}));
    EXPECT_EQ(t.Global_Flag, (std::array<int, 8>{}));
    EXPECT_EQ((std::array<int, 3>{t.Ratio_Flag, t.Bgr_Flag1, t.Bgr_Flag2}), (std::array<int, 3>{}));
    int wrong = 0;
    for (const Fit_Peak& p : t.Peaks)
      wrong += p.Label != "          " || p.Position != 0 || p.Height != 0 || p.Half_X != 0 ||
               p.Half_Y != 0 || p.Full_Width != 0 || p.Eta_Shift != 0 || p.Defined ||
               p.Width_Defined || p.Refine != std::array<int, 4>{1, 1, 1, 1} || p.Use != 1 ||
               p.Extra != std::array<int, 3>{};
    EXPECT_EQ(wrong, 0);
  }
}

// Profile 2 hidden through the Show dialog, then Reset and the same three
// files opened again: all three are shown and profile 2 is drawn in its
// colour.  The recent files after the first opening: a slot holding a
// name reads "3. " and the name and can be chosen; an empty one reads
// "4. <Empty>" and cannot.
TEST_F(Dravelin_Reset, AfterResetEveryProfileLoadedIsShown) {
  const std::vector<std::string> files = {Flat_Pattern("a.xy", 100).string(),
                                          Flat_Pattern("b.xy", 500).string(),
                                          Flat_Pattern("c.xy", 900).string()};
  const wk::Colour blue{0, 0, 255};  // the line colour of profile 2
  std::vector<seam::Image> pictures;
  std::vector<bool> shown_hidden, shown_after;
  std::string slot3, slot4;
  bool slot3_enabled = false, slot4_enabled = true;
  const auto grab = [&] { pictures.push_back(seam::Grab_Drawing(0)); };
  seam::Script_Action([&] { seam::Queue_File_Answer(files); });
  seam::Script_Menu_Command(40014);
  seam::Script_Action([&] {
    grab();
    slot3 = wk::Menu_Text(40068);
    slot4 = wk::Menu_Text(40069);
    slot3_enabled = wk::Menu_Enabled(40068);
    slot4_enabled = wk::Menu_Enabled(40069);
    seam::Queue_Dialog_Answer({Show_Dialog, {}, wk::OK_Button, {{Show_Grid, 2, 3, false}}});
    seam::Queue_Dialog_Answer({Show_Dialog, {}, wk::Cancel_Button});  // "Apply", then "Return"
  });
  seam::Script_Menu_Command(40023);
  seam::Script_Action([&] {
    grab();
    shown_hidden = {List().Profile_Shown[1], List().Profile_Shown[2], List().Profile_Shown[3]};
  });
  seam::Script_Menu_Command(40019);
  seam::Script_Action([&] { seam::Queue_File_Answer(files); });
  seam::Script_Menu_Command(40014);
  seam::Script_Action([&] {
    grab();
    shown_after = {List().Profile_Shown[1], List().Profile_Shown[2], List().Profile_Shown[3]};
  });
  Run();
  ASSERT_EQ(pictures.size(), 3u);
  EXPECT_EQ(shown_hidden, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(shown_after, (std::vector<bool>{true, true, true}));
  // The rows of profile 2's flat curve: the blue row of the first picture
  // (its legend entry, kept while the profile is hidden, lies elsewhere).
  int curve_row = 0;
  for (int y = 0, most = 0; y < pictures[0].height; ++y)
    if (const int n = Count_In_Rows(pictures[0], blue, y, y); n > most) most = n, curve_row = y;
  std::vector<int> on_curve;
  for (const seam::Image& p : pictures)
    on_curve.push_back(Count_In_Rows(p, blue, curve_row - 3, curve_row + 3));
  EXPECT_GT(on_curve[0], 200);
  EXPECT_LT(on_curve[1], 5);
  EXPECT_GT(on_curve[2], 200);
  EXPECT_EQ(on_curve[2], on_curve[0]);
  if (::testing::Test::HasFailure())
    for (std::size_t k = 0; k < pictures.size(); ++k)
      seam::Write_Png(pictures[k], "reset_shown_" + std::to_string(k) + ".png");
  // The first opening, from the last name to the first: the first name
  // was added last and heads the list.
  EXPECT_EQ(slot3, "3. " + files[2]);
  EXPECT_TRUE(slot3_enabled);
  EXPECT_EQ(slot4, "4. <Empty>");
  EXPECT_FALSE(slot4_enabled);
}

// Reset with the Quick View open: the view is no longer open, and its
// window goes with the flag, so the view can be opened again from the
// menu (a window left behind would have nobody reading its messages).
TEST_F(Dravelin_Reset, ResetLeavesTheQuickViewClosed) {
  bool open_before = false, open_after = true, window_after = true, menu_after = false;
  int window = 0;
  seam::Script_Menu_Command(40030);
  seam::Script_Action([&] {
    open_before = QuickView().qv_open;
    window = QuickView().qv_window;
  });
  seam::Script_Menu_Command(40019);
  seam::Script_Action([&] {
    open_after = QuickView().qv_open;
    window_after = wk::Window_Exists(window);
    menu_after = wk::Menu_Enabled(40030);
  });
  Run();
  EXPECT_TRUE(open_before);
  EXPECT_FALSE(open_after);
  EXPECT_FALSE(window_after);
  EXPECT_TRUE(menu_after);
}

}  // namespace
