// Dravelin on a real X server (xvfb-run, Qt's xcb platform) with the
// profile file of a KestranoC run loaded from its command line: what the
// screen shows of the plot, read back from the X server and held against
// the drawing pane's own rendering.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/tests/support/engine_test_support.h"
#include "plotter/dravelin/detector2d.h"
#include "plotter/dravelin/detector2d_window.h"
#include "plotter/dravelin/generic_mode.h"
#include "plotter/dravelin/preferences.h"
#include "plotter/dravelin/profile_list.h"
#include "plotter/dravelin/profile_list_dialogs.h"
#include "plotter/dravelin/quick_view.h"
#include "plotter/dravelin/root_window.h"
#include "plotter/dravelin/tests/dravelin_runs.h"
#include "plotter/dravelin/tool_pictures.h"
#include "support/pixel_checks.h"
#include "text_math/file_units.h"
#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"

namespace {

namespace fs = std::filesystem;
namespace wk = Window_Kit;
namespace seam = Window_Kit::Test_Seam;
using namespace Dravelin;

const fs::path Start_Directory = fs::current_path();

// The top rows of a window's picture on the screen and of its own
// rendering: where a window without a menu shows its tool bar.
seam::Screen_Picture Tool_Bar_Rows(int window) {
  seam::Screen_Picture p = seam::Grab_Window_On_Screen(window);
  const int rows = 2 * Tool_Picture_Size;
  for (seam::Image* i : {&p.screen, &p.own}) {
    i->height = std::min(i->height, rows);
    i->pixels.resize(static_cast<std::size_t>(i->width) * static_cast<std::size_t>(i->height));
  }
  return p;
}

TEST(Dravelin_Screen, TheProfileFileOnTheScreenIsThePlotsOwnDrawing) {
  Engine_Test::Scratch_Directory scratch;
  Engine_Test::Env_Setting home{"HOME", scratch.Path().string()};
  Engine_Test::Env_Setting installation{"KESTRANO", std::nullopt};
  const fs::path prf = Dravelin_Runs::Run_Example(scratch.Path() / "run",
                                                  Dravelin_Runs::Example::Two_Phase, 3);
  seam::Screen_Picture picture;
  int loaded = 0;
  seam::Script_Action([&] {
    loaded = List().nperfiles;
    picture = seam::Grab_Drawing_On_Screen(0);
  });
  seam::Script_Action([] { seam::Queue_Box_Answer(wk::Pressed_Yes); });
  seam::Script_Menu_Command(Command::Exit);
  Dravelin_Main({prf.string()});
  File_Units::Close_All_Units();
  ASSERT_EQ(loaded, 1);
  ASSERT_GT(picture.screen.width, 100);
  EXPECT_EQ(picture.screen.width, picture.own.width);
  EXPECT_EQ(Pixel_Checks::Differing_Classes(picture.screen, picture.own, 1), 0);
  // The observed points, the calculated and difference curves and the
  // reflection ticks in their colours.
  const Plotter_Preferences p;
  EXPECT_GT(Pixel_Checks::Pixels_Of(picture.screen, wk::Colour_Of_Number(p.Profile_Styles[0].Marker_Colour), 40), 50);
  EXPECT_GT(Pixel_Checks::Pixels_Of(picture.screen, wk::Colour_Of_Number(p.Ycalc_Colour), 40), 50);
  EXPECT_GT(Pixel_Checks::Pixels_Of(picture.screen, wk::Colour_Of_Number(p.Ydif_Colour), 40), 50);
  EXPECT_GT(Pixel_Checks::Pixels_Of(picture.screen, wk::Colour_Of_Number(p.Refl_Colour), 40), 20);
  if (::testing::Test::HasFailure()) {
    seam::Write_Png(picture.screen, (Start_Directory / "dravelin_plot_screen.png").string());
    seam::Write_Png(picture.own, (Start_Directory / "dravelin_plot_own.png").string());
  }
}


// The main file opened from the command line and the main dialogs and
// windows on the screen: the About box with its icon, the Quick View
// window, the playing dialog, the 2D-detector mode's panel and title
// screen.  Each is
// painted (text and lines, as its own rendering shows it), lies within the
// screen, and the tool bars show all their buttons.
TEST(Dravelin_Screen, TheMainFileAndTheMainDialogsArePaintedOnTheScreen) {
  Engine_Test::Scratch_Directory scratch;
  Engine_Test::Env_Setting home{"HOME", scratch.Path().string()};
  Engine_Test::Env_Setting installation{"KESTRANO", std::nullopt};
  seam::Clear_Records();
  const fs::path prf = Dravelin_Runs::Run_Example(scratch.Path() / "run",
                                                  Dravelin_Runs::Example::Two_Phase, 3);
  std::map<std::string, seam::Screen_Picture> shown;
  std::map<std::string, std::pair<int, int>> sizes;
  std::vector<int> hidden;
  bool bar_at_entry = true;
  std::size_t menu_rows = 0;
  int below_bars = 0;
  const auto size = [&sizes](const std::string& name, int window) {
    sizes[name] = {wk::Window_Width(window), wk::Window_Height(window)};
  };
  seam::Script_Action([&] {
    shown["plot"] = seam::Grab_Drawing_On_Screen(0);
    size("main", 0);
    const std::vector<wk::Tool_Bar> bars = Main_Tool_Bars();
    for (std::size_t k = 0; k < bars.size(); ++k)
      for (const wk::Tool_Button& t : bars[k].buttons)
        if (t.command && wk::Tool_Bar_Shown(static_cast<int>(k) + 1) && !seam::Tool_Button_Reachable(0, t.command))
          hidden.push_back(t.command);
    seam::Queue_Dialog_Answer({.dialog = About_Dialog, .look = [&] { shown["about"] = seam::Grab_Dialog_On_Screen(About_Dialog); }});
  });
  seam::Script_Menu_Command(40018);
  seam::Script_Menu_Command(40030);
  seam::Script_Action([&] {
    shown["quick view"] = seam::Grab_Drawing_On_Screen(QuickView().qv_window);
    shown["quick view bar"] = Tool_Bar_Rows(QuickView().qv_window);
    for (const wk::Tool_Button& t : QuickView_Tool_Bar().buttons)
      if (t.command && !seam::Tool_Button_Reachable(QuickView().qv_window, t.command))
        hidden.push_back(t.command);
    size("quick view", QuickView().qv_window);
    seam::Click_Close_Box(QuickView().qv_window);
  });
  // The playing dialog's picture buttons (its menu item is enabled first:
  // the file holds one profile).
  seam::Script_Action([] { wk::Set_Menu_Enabled(40158, true); });
  seam::Script_Menu_Command(40158);
  seam::Script_Action([&] { shown["playing"] = seam::Grab_Dialog_On_Screen(Play_Dialog); });
  seam::Script_Button(Play_Dialog, Play_Leave);
  seam::Script_Menu_Command(40169);
  seam::Script_Action([&] {
    // The panel as far as the window shows it (it scrolls below).
    shown["2d panel"] = seam::Grab_Dialog_On_Screen(TwoD_Panel);
    const int rows = std::min(shown["2d panel"].screen.height, wk::Drawing_Height(TwoD().mode_window) - 4);
    for (seam::Image* i : {&shown["2d panel"].screen, &shown["2d panel"].own}) {
      i->pixels.resize(static_cast<std::size_t>(i->width) * static_cast<std::size_t>(std::max(rows, 0)));
      i->height = std::max(rows, 0);
    }
    shown["2d title"] = seam::Grab_Drawing_On_Screen(TwoD().mode_window);
    // No numor read yet: the mode's tool bar is not shown (see the 2D
    // mode's screen tests for it after a read).
    bar_at_entry = wk::Window_Tool_Bar_Shown(TwoD().mode_window);
    size("2d", TwoD().mode_window);
    seam::Click_Close_Box(TwoD().mode_window);
  });
  // The generic graphics mode's welcome screen under its menu and tool bar.
  seam::Script_Menu_Command(40179);
  seam::Script_Action([&] {
    const int w = Generic().generic_window;
    shown["generic"] = seam::Grab_Drawing_On_Screen(w);
    size("generic", w);
    menu_rows = seam::Menu_Lines(seam::Window_Menu(w)).size();
    for (int c : {40200, 40203, 40198, 40201, 40205})
      if (!seam::Tool_Button_Reachable(w, c)) hidden.push_back(c);
    // The menu bar and the tool bar take the room above the pane.
    below_bars = wk::Window_Height(w) - wk::Drawing_Height(w);
    seam::Click_Close_Box(w);
  });
  seam::Script_Action([] { seam::Queue_Box_Answer(wk::Pressed_Yes); });
  seam::Script_Menu_Command(Command::Exit);
  Dravelin_Main({prf.string()});
  File_Units::Close_All_Units();
  EXPECT_EQ(hidden, std::vector<int>{});
  EXPECT_FALSE(bar_at_entry);
  for (const auto& [name, s] : sizes) {
    EXPECT_LE(s.first, wk::Screen_Width()) << name;
    EXPECT_LE(s.second, wk::Screen_Height()) << name;
  }
  EXPECT_EQ(sizes["2d"], (std::pair<int, int>{1000, 650}));
  EXPECT_EQ(sizes["generic"], (std::pair<int, int>{1000, 600}));
  EXPECT_EQ(menu_rows, 14u);
  EXPECT_GT(below_bars, 40);
  std::string names;
  for (const auto& [name, p] : shown) names += name + ";";
  ASSERT_EQ(names,
            "2d panel;2d title;about;generic;playing;plot;quick view;quick view bar;");
  for (const auto& [name, p] : shown) {
    ASSERT_GT(p.screen.width, 50) << name;
    ASSERT_GT(p.screen.height, 30) << name;
    EXPECT_LE(p.screen.width, wk::Screen_Width()) << name;
    EXPECT_LE(p.screen.height, wk::Screen_Height()) << name;
    EXPECT_GT(Pixel_Checks::Ink_Pixels(p.screen), 300) << name;
    EXPECT_LT(Pixel_Checks::Pixels_Of(p.screen, wk::Black, 8), p.screen.width * p.screen.height / 4) << name;
    EXPECT_LT(Pixel_Checks::Differing_Ink_Share(p), 0.05) << name;
    if (::testing::Test::HasFailure()) {
      std::string file = name;
      std::replace(file.begin(), file.end(), ' ', '_');
      seam::Write_Png(p.screen, (Start_Directory / ("dravelin_" + file + "_screen.png")).string());
      seam::Write_Png(p.own, (Start_Directory / ("dravelin_" + file + "_own.png")).string());
    }
  }
  // The Quick View bar's enabled buttons in their colours: the folder of
  // the scan and the cross of the closing (the others are greyed until a
  // scan, as are all of the 2D bar's until numors are read).
  EXPECT_GT(Pixel_Checks::Pixels_Of(shown["quick view bar"].screen, wk::Colour{230, 190, 70}, 30),
            20);
  EXPECT_GT(Pixel_Checks::Pixels_Of(shown["quick view bar"].screen, wk::Colour{210, 0, 0}, 40), 5);
  // The play button's green and the stop button's red.
  EXPECT_GT(Pixel_Checks::Pixels_Of(shown["playing"].screen, wk::Colour{0, 150, 0}, 40), 20);
  EXPECT_GT(Pixel_Checks::Pixels_Of(shown["playing"].screen, wk::Colour{210, 0, 0}, 40), 20);
  // The title screen's lines in blue, whole.
  EXPECT_GT(Pixel_Checks::Pixels_Of(shown["2d title"].screen, wk::Blue, 60), 500);
  EXPECT_GT(Pixel_Checks::Pixels_Of(shown["generic"].screen, wk::Blue, 60), 500);
}

}  // namespace
