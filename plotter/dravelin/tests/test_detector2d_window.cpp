// Dravelin's 2D mode driven through the window kit's seam offscreen: the
// panel's reading, search and navigation, the pictures by their pixels,
// the mouse's read-out, zoom and cross section, the omega scan and the exit.
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "detector2d_window_test.h"
#include "os/os.h"
#include "plotter/dravelin/detector2d_window.h"
#include "plotter/dravelin/preferences_dialog.h"
#include "plotter/dravelin/root_window.h"
#include "plotter/dravelin/tests/tool_picture_checks.h"
#include "support/pixel_checks.h"

namespace {

using namespace Dravelin;
using namespace Detector2D_Tests;
namespace wk = Window_Kit;

std::vector<std::string> Box_Texts() {
  std::vector<std::string> t;
  for (const auto& b : seam::Shown_Boxes()) t.push_back(b.text);
  return t;
}
bool Box_Shown(const std::string& text) {
  for (const auto& t : Box_Texts())
    if (t == text) return true;
  return false;
}

// Offscreen there is no OpenGL: the 3D surface view says so and stays off,
// and a zone drawn then is shown as an image alone.
TEST_F(Mode_Test, WithoutOpenGLTheSurfaceViewSaysSoAndStaysOff) {
  int side_view = -1, surface_window = 0;
  bool checked = true;
  Enter(3);
  Read(101, 101);
  seam::Script_Action([] { seam::Click_Tool_Button(TwoD().mode_window, 40182); });
  seam::Script_Action([&] {
    side_view = TwoD().side_view;
    checked = wk::Tool_Checked(TwoD().mode_window, 40182);
  });
  Band(18, 7, 21, 10);
  seam::Script_Action([&] { surface_window = TwoD().surface_window; });
  Leave_And_Run();
  EXPECT_TRUE(Box_Shown(std::string(wk::No_GL_Text)));
  EXPECT_EQ(side_view, 0);
  EXPECT_FALSE(checked);
  EXPECT_LE(surface_window, 0);
  EXPECT_EQ(seam::Unanswered_Count(), 0);
}

// The mode's tool bar: every button a picture of its own (none like those
// of the main window's bars) with its tip, and each command, clicked in
// turn, leaves the view, side view, scale and selection tool it chooses,
// the check marks kept in step.
TEST_F(Mode_Test, EveryToolButtonHasItsPictureAndTipAndItsCommandRuns) {
  const std::vector<std::pair<int, std::string>> tips = {{40189, "Contour Plot"},
                                                         {40190, "Omega Scan"},
                                                         {40181, "Cross Section Plot"},
                                                         {40182, "3D Plot"},
                                                         {40183, "Linear intensity scale"},
                                                         {40184, "Root square intensity scale"},
                                                         {40185, "Logarithimic intensity scale"},
                                                         {40186, "rectangle select"},
                                                         {40187, "line select"}};
  // Command clicked, then display kind, side view, intensity scale,
  // selection tool and the checked buttons.
  struct Step {
    int command;
    std::string state;
  };
  const std::vector<Step> steps = {
      {40190, "1 0 0 0 40183 40186 40190"},        // the omega scan
      {40189, "0 0 0 0 40183 40186 40189"},        // the image again
      {40181, "0 1 0 1 40181 40183 40187 40189"},  // cross sections, by a line
      {40181, "0 0 0 0 40183 40186 40189"},        // and off
      {40182, "0 0 0 0 40183 40186 40189"},        // no OpenGL offscreen: a box, no change
      {40185, "0 0 1 0 40185 40186 40189"},        // logarithmic
      {40184, "0 0 2 0 40184 40186 40189"},        // square root
      {40183, "0 0 0 0 40183 40186 40189"},        // linear
      {40186, "0 0 0 0 40183 40186 40189"},        // the tools only show the choice
      {40187, "0 0 0 0 40183 40186 40189"},
  };
  const auto state = [] {
    const TwoD_Mode_State& s = TwoD();
    std::string t = std::to_string(s.display_kind) + " " + std::to_string(s.side_view) + " " +
                    std::to_string(s.intensity_scale) + " " + std::to_string(s.select_tool);
    for (int c = 40181; c <= 40190; ++c)
      if (wk::Tool_Checked(s.mode_window, c)) t += " " + std::to_string(c);
    return t;
  };
  std::map<int, seam::Image> pictures, all;
  std::vector<std::string> got_tips, seen;
  Enter(3);
  seam::Script_Action([&] {
    const int w = TwoD().mode_window;
    Dravelin_Tests::Grab_Bar_Pictures(w, {TwoD_Mode_Tool_Bar()}, pictures);
    for (const auto& [command, tip] : tips) got_tips.push_back(seam::Tool_Button_Tip(w, command));
    all = pictures;
    Dravelin_Tests::Grab_Bar_Pictures(0, Main_Tool_Bars(), all);
  });
  Read(101, 101);
  for (const Step& step : steps) {
    seam::Script_Action([c = step.command] { seam::Click_Tool_Button(TwoD().mode_window, c); });
    seam::Script_Action([&] { seen.push_back(state()); });
  }
  Leave_And_Run();
  ASSERT_EQ(pictures.size(), tips.size());
  Dravelin_Tests::Expect_Drawn_Pictures_Unlike(pictures);
  EXPECT_EQ(all.size(), pictures.size() + Dravelin_Tests::Bar_Commands(Main_Tool_Bars()).size());
  Dravelin_Tests::Expect_Drawn_Pictures_Unlike(all);
  std::vector<std::string> want_tips, want_states;
  for (const auto& t : tips) want_tips.push_back(t.second);
  for (const Step& step : steps) want_states.push_back(step.state);
  EXPECT_EQ(got_tips, want_tips);
  EXPECT_EQ(seen, want_states);
  EXPECT_TRUE(Box_Shown(std::string(wk::No_GL_Text)));
}

TEST_F(Mode_Test, ReadsARangeWithGapsAndStepsThroughNumorsAndFrames) {
  struct Seen {
    long long first = 0, last = 0, from = 0, to = 0;
    int read = 0, numor = 0, frame = 0, frames_field = 0;
    std::string header, reflection, scan;
    std::vector<int> numors, frames;
  } seen;
  const auto note_numor = [&] { seen.numors.push_back(TwoD().current_numor); };
  const auto note_frame = [&] { seen.frames.push_back(TwoD().current_frame); };
  bool bar_before_read = true, bar_after_read = false;
  Enter(3);
  seam::Script_Action([&] {
    bar_before_read = wk::Window_Tool_Bar_Shown(TwoD().mode_window);
    seen.first = wk::Field_Integer(TwoD_Panel, F::First_Found);
    seen.last = wk::Field_Integer(TwoD_Panel, F::Last_Found);
    seen.from = wk::Field_Integer(TwoD_Panel, F::Read_From);
    seen.to = wk::Field_Integer(TwoD_Panel, F::Read_To);
  });
  Read(101, 104);
  seam::Script_Action([&] {
    const TwoD_Mode_State& s = TwoD();
    bar_after_read = wk::Window_Tool_Bar_Shown(s.mode_window);
    seen.read = s.numors_read;
    seen.numor = s.current_numor;
    seen.frame = s.current_frame;
    seen.frames_field = int(wk::Field_Integer(TwoD_Panel, F::Frames));
    seen.header = wk::Field_Text(TwoD_Panel, F::Header);
    seen.reflection = wk::Field_Text(TwoD_Panel, F::Reflection);
    seen.scan = wk::Field_Text(TwoD_Panel, F::Scan_Type);
  });
  for (int b : {F::Next_Numor, F::Next_Numor, F::Next_Numor, F::Previous_Numor, F::First_Numor,
                F::Last_Numor}) {
    seam::Script_Button(TwoD_Panel, b);
    seam::Script_Action(note_numor);
  }
  for (int b : {F::First_Frame, F::Previous_Frame, F::Next_Frame, F::Last_Frame, F::Next_Frame,
                F::Strongest}) {
    seam::Script_Button(TwoD_Panel, b);
    seam::Script_Action(note_frame);
  }
  std::string mode_after;
  Leave_And_Run();
  EXPECT_FALSE(bar_before_read);  // the tool bar comes with the first read
  EXPECT_TRUE(bar_after_read);
  EXPECT_EQ(seen.first, 101);
  EXPECT_EQ(seen.last, 104);
  EXPECT_EQ(seen.from, 101);
  EXPECT_EQ(seen.to, 102);  // the file at the middle of the listing
  EXPECT_EQ(seen.read, 3);  // 103 is missing
  EXPECT_EQ(seen.numor, 101);
  EXPECT_EQ(seen.frame, 3);  // the strongest pixel's frame
  EXPECT_EQ(seen.frames_field, 5);
  EXPECT_EQ(seen.header.substr(0, 6), "exp-2d");
  EXPECT_EQ(seen.reflection.substr(0, 12), " ===> hkl: (");
  EXPECT_EQ(seen.scan, "omega");
  EXPECT_EQ(seen.numors, (std::vector<int>{102, 104, 104, 102, 101, 104}));
  // Numor 104's strongest pixel is in its frame 3 too; frames stay in 1..5.
  const auto& f = seen.frames;
  ASSERT_EQ(f.size(), 6u);
  EXPECT_EQ(f[0], 1);
  EXPECT_EQ(f[1], 1);
  EXPECT_EQ(f[2], 2);
  EXPECT_EQ(f[3], 5);
  EXPECT_EQ(f[4], 5);
  EXPECT_TRUE(Box_Shown(" Leaving 2D mode"));
  EXPECT_EQ(Root().Plot_Mode, "none");
  EXPECT_EQ(TwoD().mode_window, -1);
  EXPECT_EQ(seam::Unanswered_Count(), 0);
}

// Numors 601 and 620 alone: the next numor is more lookups away than are
// made, and the failed step leaves the numor and its frame as they were.
TEST_F(Mode_Test, AFailedStepToTheNextNumorKeepsTheNumorAndItsFrame) {
  const std::filesystem::path gap = scratch.Path() / "gap";
  std::filesystem::create_directories(gap);
  for (int numor : {601, 620}) {
    std::ifstream in(Data_Root() / "data" / "QH" / "000101");
    std::ofstream out(gap / ("000" + std::to_string(numor)));
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
      if (n == 2) line = "     " + std::to_string(numor) + "       0       0";
      out << line << '\n';
    }
  }
  struct Seen {
    int numor = 0, index = 0, frame = 0, frames = 0;
    long long field = 0;
  } before, after;
  const auto note = [](Seen& seen) {
    const TwoD_Mode_State& s = TwoD();
    seen = {s.current_numor, s.current_index, s.current_frame, s.frame_count,
            wk::Field_Integer(TwoD_Panel, F::Frame)};
  };
  Enter(3);
  seam::Script_Action([=] { seam::Queue_File_Answer({gap.string()}); });
  seam::Script_Button(TwoD_Panel, F::Choose_Directory);
  Read(601, 620);
  seam::Script_Button(TwoD_Panel, F::Next_Frame);
  seam::Script_Action([&] { note(before); });
  seam::Script_Button(TwoD_Panel, F::Next_Numor);
  seam::Script_Action([&] { note(after); });
  Leave_And_Run();
  EXPECT_TRUE(
      Box_Shown("Searched Numor is not loaded in the list, change the range and re-start reading!"));
  EXPECT_EQ(before.numor, 601);
  EXPECT_EQ(before.frame, 4);  // one past the strongest pixel's frame
  EXPECT_EQ(before.field, 4);
  const auto fields = [](const Seen& v) {
    return std::vector<long long>{v.numor, v.index, v.frame, v.frames, v.field};
  };
  EXPECT_EQ(fields(after), fields(before));  // numor, index, frame, frames, frame field
}

TEST_F(Mode_Test, SearchGivesTheDirectoryOrTheMessagesOfYearCycleAndMissingNumors) {
  std::string directory;
  long long from = 0, to = 0, numor_after = 0;
  int year_after = 0, cycle_after = 0;
  Enter(3);
  // A cycle without a year.
  seam::Script_Fill(TwoD_Panel, {F::Numor, 104LL});
  seam::Script_Fill(TwoD_Panel, {F::Cycle, 1LL});
  seam::Script_Button(TwoD_Panel, F::Search);
  // Year 2026, cycle 1.
  seam::Script_Fill(TwoD_Panel, {F::Year, (long long)(2026 - 1973 + 2)});
  seam::Script_Button(TwoD_Panel, F::Search);
  seam::Script_Action([&] {
    directory = wk::Field_Text(TwoD_Panel, F::Directory);
    from = wk::Field_Integer(TwoD_Panel, F::Read_From);
    to = wk::Field_Integer(TwoD_Panel, F::Read_To);
  });
  // A numor that is nowhere.
  seam::Script_Fill(TwoD_Panel, {F::Numor, 999LL});
  seam::Script_Button(TwoD_Panel, F::Search);
  seam::Script_Action([&] {
    numor_after = wk::Field_Integer(TwoD_Panel, F::Numor);
    year_after = wk::Field_Choice(TwoD_Panel, F::Year);
    cycle_after = wk::Field_Choice(TwoD_Panel, F::Cycle);
  });
  // An empty range.
  seam::Script_Fill(TwoD_Panel, {F::Read_From, 104LL});
  seam::Script_Fill(TwoD_Panel, {F::Read_To, 101LL});
  seam::Script_Action([] {
    wk::Set_Field_Range(TwoD_Panel, F::Read_From, 1, 1000);
    wk::Set_Field_Range(TwoD_Panel, F::Read_To, 1, 1000);
    wk::Set_Field_Integer(TwoD_Panel, F::Read_From, 104);
    wk::Set_Field_Integer(TwoD_Panel, F::Read_To, 101);
  });
  seam::Script_Button(TwoD_Panel, F::Read);
  Leave_And_Run();
  EXPECT_TRUE(Box_Shown("Please, Select a Year and the Reactor cycle on the respective list!!"));
  EXPECT_EQ(directory, (Data_Root() / "261" / "qh" / "qh_0").string() + "/");
  EXPECT_EQ(from, 104);
  EXPECT_EQ(to, 104);
  EXPECT_TRUE(Box_Shown("Given Numor not found! Please check it!"));
  EXPECT_EQ(numor_after, 1);
  EXPECT_EQ(year_after, 1);
  EXPECT_EQ(cycle_after, 8);
  EXPECT_TRUE(Box_Shown("No Numors for allocating are present!!!"));
  EXPECT_EQ(TwoD().numors_read, 0);
}

// For each fill type an action of the loop that sets the type and the
// number of fill colours and draws.
void Each_Fill(std::initializer_list<int> types, int colours,
               const std::function<void(int)>& draw) {
  for (int type : types) {
    seam::Script_Action([=] {
      Preferences().Contour_Type = type;
      Preferences().Contour_Granularity = colours;
      draw(type);
    });
  }
}

TEST_F(Mode_Test, TheHotPixelsCellHasTheTopColourAtItsPlaceInEveryFill) {
  struct Shot {
    int type;
    wk::Colour hot, cold;
    std::string title;
  };
  std::vector<Shot> shots;
  int granularity = 0, levels = 0;
  Enter(3);
  Read(101, 101);
  Each_Fill({5, 4, 3}, 6, [&](int type) {
    Preferences().Contour_Levels = 2;
    TwoD_Redraw();
    const seam::Image img = seam::Grab_Drawing(TwoD().mode_window);
    const auto hot = Pane_Pixel(20, 9), cold = Pane_Pixel(2, 30);
    shots.push_back({type, img.At(hot[0], hot[1]), img.At(cold[0], cold[1]), TwoD().plot_title});
    if (type == 5)
      granularity = Preferences().Contour_Granularity, levels = Preferences().Contour_Levels;
  });
  Leave_And_Run();
  ASSERT_EQ(shots.size(), 3u);
  // Six fill colours give four; "# Levels" 2 gives 3.
  EXPECT_EQ(granularity, 4);
  EXPECT_EQ(levels, 3);
  const Plotter_Preferences d;
  EXPECT_EQ(shots[0].hot, wk::Colour_Of_Number(d.Contour_Colours[3]));
  EXPECT_EQ(shots[0].cold, wk::Colour_Of_Number(d.Contour_Colours[0]));
  for (int k : {1, 2}) {
    EXPECT_EQ(shots[k].hot, wk::Colour_Of_Number(d.Contour_Max_Z_Colour)) << shots[k].type;
    EXPECT_EQ(shots[k].cold, wk::Colour_Of_Number(d.Contour_Min_Z_Colour)) << shots[k].type;
  }
  EXPECT_EQ(shots[0].title, "2D contour plot, Numor:     101  Frame:   3");
}

// The title, the axis titles and the numbers of the image, each in its
// own colour from the preferences, at its place: the title from the left,
// the x title at the right, the y title from the bottom.
TEST_F(Mode_Test, TheImagesTitlesAndNumbersHaveTheirOwnColoursAndPlaces) {
  const wk::Colour red{220, 0, 0}, green{0, 160, 0}, blue{0, 0, 220}, magenta{200, 0, 200},
      orange{240, 140, 0};
  seam::Image img;
  std::array<int, 2> low{}, high{};
  Enter(3);
  Read(101, 101);
  seam::Script_Action([&] {
    Plotter_Preferences& p = Preferences();
    p.Contour_Type = 4;
    p.Title_Colour = wk::Colour_Number(red), p.Title_Position = 2;
    p.LabelX_Colour = wk::Colour_Number(green), p.LabelX_Position = 4, p.LabelX_Size = 20;
    p.LabelY_Colour = wk::Colour_Number(blue), p.LabelY_Position = 10, p.LabelY_Size = 20;  // "Bott/Rot+"
    p.ScaleX_Colour = wk::Colour_Number(magenta);
    p.ScaleY_Colour = wk::Colour_Number(orange);
    TwoD_Redraw();
    img = seam::Grab_Drawing(TwoD().mode_window);
    namespace P = Layout_Pair;
    const auto& v = TwoD().views[0].pair;
    low = Pane_Pixel(v[P::Data_X][0], v[P::Data_Y][0]);
    high = Pane_Pixel(v[P::Data_X][1], v[P::Data_Y][1]);
  });
  Leave_And_Run();
  ASSERT_GT(img.width, 100);
  const auto count = [&img](wk::Colour c, int x0, int y0, int x1, int y1) {
    long n = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, img.height); ++y)
      for (int x = std::max(x0, 0); x < std::min(x1, img.width); ++x)
        n += Pixel_Checks::Distance(img.At(x, y), c) <= 60;
    return n;
  };
  // The first and last column and row of a colour within a box.
  const auto extent = [&img](wk::Colour c, int x0, int y0, int x1, int y1) {
    std::array<int, 4> e{img.width, -1, img.height, -1};
    for (int y = std::max(y0, 0); y < std::min(y1, img.height); ++y)
      for (int x = std::max(x0, 0); x < std::min(x1, img.width); ++x)
        if (Pixel_Checks::Distance(img.At(x, y), c) <= 60)
          e = {std::min(e[0], x), std::max(e[1], x), std::min(e[2], y), std::max(e[3], y)};
    return e;
  };
  const int w = img.width, h = img.height;
  // The title over the area from its left edge; the x numbers under it,
  // and under them the x title ending at its right edge; the y numbers
  // left of it, and left of them the y title from its bottom edge up.
  EXPECT_GT(count(red, 0, 0, w, high[1]), 50);
  EXPECT_NEAR(extent(red, 0, 0, w, high[1])[0], low[0], 4);
  EXPECT_GT(count(magenta, low[0] - 10, low[1], high[0] + 10, h), 50);
  const auto x_title = extent(green, 0, low[1], w, h);
  EXPECT_NEAR(x_title[1], high[0], 4);
  EXPECT_GT(x_title[2], extent(magenta, 0, low[1], w, h)[3]);
  EXPECT_GT(count(orange, 0, high[1] - 10, low[0], low[1] + 10), 50);
  const auto y_title = extent(blue, 0, 0, low[0], h);
  EXPECT_NEAR(y_title[3], low[1], 4);
  EXPECT_LT(y_title[1], extent(orange, 0, 0, low[0], h)[0]);
  // None of them in another's place, and none in the pen's black.
  EXPECT_EQ(count(red, 0, low[1], w, h) + count(green, 0, 0, w, high[1]), 0);
  EXPECT_EQ(count(wk::Black, 1, 1, low[0] - 2, h - 1) + count(wk::Black, 1, low[1] + 2, w - 1, h - 1), 0);
  if (::testing::Test::HasFailure()) seam::Write_Png(img, "detector_texts.png");
}

// The y title at each of its nine places: T, C, B put it at the top, the
// centre or the bottom of the plot's left edge; V stands its letters
// upright one under the other (a column a letter wide), R and 9 turn it
// to read down and up (a column a line wide), "PIXEL" (capitals, more
// ink) at its end.  The x title underlined (style 4) has one run of its
// colour as long as its text; plain, the gaps between words break it.
TEST_F(Mode_Test, TheYTitleStandsAndReadsAsItsPositionSaysAndTheXTitleIsUnderlined) {
  const wk::Colour blue{0, 0, 220}, green{0, 160, 0};
  struct Shot {
    int position, x_style;
    seam::Image img;
    std::array<int, 2> low, high;
  };
  std::vector<Shot> shots;
  Enter(3);
  Read(101, 101);
  seam::Script_Action([&] {
    for (int position = 2; position <= 10; ++position)
      for (int x_style : {1, 4}) {
        if (x_style == 4 && position != 5) continue;
        Plotter_Preferences& p = Preferences();
        p.Contour_Type = 4;
        p.LabelY_Colour = wk::Colour_Number(blue), p.LabelY_Position = position, p.LabelY_Size = 15;
        p.LabelX_Colour = wk::Colour_Number(green), p.LabelX_Style = x_style;
        TwoD_Redraw();
        namespace P = Layout_Pair;
        const auto& v = TwoD().views[0].pair;
        shots.push_back({position, x_style, seam::Grab_Drawing(TwoD().mode_window),
                         Pane_Pixel(v[P::Data_X][0], v[P::Data_Y][0]),
                         Pane_Pixel(v[P::Data_X][1], v[P::Data_Y][1])});
      }
  });
  Leave_And_Run();
  ASSERT_EQ(shots.size(), 10u);
  for (const Shot& s : shots) {
    SCOPED_TRACE(testing::Message() << "y position " << s.position << " x style " << s.x_style);
    const seam::Image& img = s.img;
    // The blue ink left of the plot.
    int x0 = img.width, x1 = -1, y0 = img.height, y1 = -1;
    double rows = 0, ink = 0;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < s.low[0]; ++x)
        if (Pixel_Checks::Distance(img.At(x, y), blue) <= 60) {
          x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
          rows += y, ink += 1;
        }
    ASSERT_GT(ink, 50);
    const double line = 0.03 * img.height;  // size 15: 2 x 15 thousandths
    const int where = (s.position - 2) / 3, letters = (s.position - 2) % 3;
    const double expected = where == 0 ? y0 - s.high[1]
                            : where == 1 ? 0.5 * (y0 + y1) - 0.5 * (s.low[1] + s.high[1])
                                         : y1 - s.low[1];
    EXPECT_NEAR(expected, 0.0, 8);
    if (letters == 0) {
      EXPECT_LT(x1 - x0, 1.2 * line);
      EXPECT_GT(y1 - y0, 14 * line);  // 16 letters a line apart
    } else {
      EXPECT_LT(x1 - x0, 1.1 * line);
      EXPECT_GT(y1 - y0, 4 * (x1 - x0));
    }
    // Where "PIXEL" is: its end up when it reads up, down otherwise.
    EXPECT_EQ(rows / ink < 0.5 * (y0 + y1), letters == 2);
    // The x title's longest run of green under the plot.
    int gx0 = img.width, gx1 = -1, longest = 0;
    for (int y = s.low[1]; y < img.height; ++y)
      for (int x = 0, run = 0; x < img.width; ++x) {
        const bool g = Pixel_Checks::Distance(img.At(x, y), green) <= 60;
        if (g) gx0 = std::min(gx0, x), gx1 = std::max(gx1, x);
        run = g ? run + 1 : 0;
        longest = std::max(longest, run);
      }
    ASSERT_GT(gx1 - gx0, 50);
    EXPECT_EQ(longest > 0.9 * (gx1 - gx0), s.x_style == 4) << longest << " of " << gx1 - gx0;
    if (::testing::Test::HasFailure())
      seam::Write_Png(img, "detector_y_title_" + std::to_string(s.position) + ".png");
  }
}

// The colour of a value by the fills' rules: ten blended steps (3), the
// blend itself (4), the first set whose bound zmin + k span / n is not
// below the value (5).
wk::Colour Fill_Colour(int type, double v, double zmin, double zmax, const Plotter_Preferences& p) {
  const double span = zmax > zmin ? zmax - zmin : 1.0;
  const auto blend = [&](double t) {
    const wk::Colour a = wk::Colour_Of_Number(p.Contour_Min_Z_Colour),
                     b = wk::Colour_Of_Number(p.Contour_Max_Z_Colour);
    t = std::clamp(t, 0.0, 1.0);
    const auto mix = [t](int x, int y) { return int(std::lround(x + t * (y - x))); };
    return wk::Colour{mix(a.red, b.red), mix(a.green, b.green), mix(a.blue, b.blue)};
  };
  if (type == 3) return blend(std::floor(std::min((v - zmin) / span, 0.999) * 10.0) / 9.0);
  if (type == 4) return blend((v - zmin) / span);
  const int n = p.Contour_Granularity;
  int k = 1;
  while (k < n && v > zmin + k * span / n) ++k;
  return wk::Colour_Of_Number(p.Contour_Colours[std::size_t(k - 1)]);
}

// The pane's picture of a 32 x 32 image with the pane pixels of its cells'
// centres and the values drawn.
struct Fill_Shot {
  int type = 0;
  seam::Image picture;
  std::vector<float> values;
  std::array<std::array<int, 2>, 32 * 32> place{};
};
Fill_Shot Take_Fill_Shot(int type) {
  Fill_Shot s{type, seam::Grab_Drawing(TwoD().mode_window), TwoD().image};
  // The plot spans the pixels' centres: of the cells at its sides, the
  // halves inside it are looked at.
  const auto inside = [](int k) { return std::clamp(double(k), 1.25, 31.75); };
  for (int r = 1; r <= 32; ++r)
    for (int c = 1; c <= 32; ++c)
      s.place[std::size_t((r - 1) * 32 + c - 1)] = Pane_Pixel(inside(c), inside(r));
  return s;
}
// The cells whose colour is not their value's (the first row and column
// lie under the axes' ticks; the graded fill goes through a table of 1024
// steps).
int Wrong_Cells(const Fill_Shot& s, const Plotter_Preferences& p) {
  if (s.values.size() != 32u * 32u) return -1;
  const auto [lo, hi] = std::minmax_element(s.values.begin(), s.values.end());
  const int slack = s.type == 4 ? 1 : 0;
  int wrong = 0;
  for (int r = 2; r <= 32; ++r)
    for (int c = 2; c <= 32; ++c) {
      const std::size_t k = std::size_t((r - 1) * 32 + c - 1);
      const wk::Colour want = Fill_Colour(s.type, s.values[k], *lo, *hi, p);
      const wk::Colour got = s.picture.At(s.place[k][0], s.place[k][1]);
      wrong += std::abs(got.red - want.red) > slack || std::abs(got.green - want.green) > slack ||
               std::abs(got.blue - want.blue) > slack;
    }
  return wrong;
}

TEST_F(Mode_Test, EveryCellOfAFillHasTheColourOfItsValueAndSteppingKeepsThePicture) {
  struct Shot {
    int scale;
    Fill_Shot stepped;
    seam::Image fresh;
  };
  std::vector<Shot> shots;
  Enter(3);
  Read(101, 101);
  // Linear, logarithm and square root; the stepped fill, the graded, the
  // ten steps and the line contours.
  for (int scale : {40183, 40185, 40184}) {
    for (int type : {5, 4, 3, 1}) {
      seam::Script_Action([=] {
        Preferences().Contour_Type = type;
        Preferences().Contour_Granularity = 8;
        TwoD().current_frame = 1;
        seam::Click_Tool_Button(TwoD().mode_window, scale);
      });
      // Frames 2 and 3 (the hot pixels'), as the panel steps.
      seam::Script_Button(TwoD_Panel, F::Next_Frame);
      seam::Script_Button(TwoD_Panel, F::Next_Frame);
      seam::Script_Action([&, scale, type] {
        Shot s{scale, Take_Fill_Shot(type), {}};
        // The same frame drawn from nothing.
        wk::Destroy_Bitmap(TwoD().bitmap);
        TwoD_Redraw();
        s.fresh = seam::Grab_Drawing(TwoD().mode_window);
        shots.push_back(std::move(s));
      });
    }
  }
  Leave_And_Run();
  ASSERT_EQ(shots.size(), 12u);
  Plotter_Preferences p;
  p.Contour_Granularity = 8;
  for (const Shot& s : shots) {
    const std::string what = std::to_string(s.scale) + " type " + std::to_string(s.stepped.type);
    const seam::Image& stepped = s.stepped.picture;
    ASSERT_EQ(stepped.width, s.fresh.width) << what;
    ASSERT_EQ(stepped.height, s.fresh.height) << what;
    std::size_t differ = 0;
    for (std::size_t k = 0; k < stepped.pixels.size(); ++k)
      differ += stepped.pixels[k] != s.fresh.pixels[k];
    EXPECT_EQ(differ, 0u) << what;
    if (s.stepped.type != 1) { EXPECT_EQ(Wrong_Cells(s.stepped, p), 0) << what; }
    // The hot pixel is the largest value at every scale.
    const std::vector<float>& v = s.stepped.values;
    EXPECT_EQ(std::max_element(v.begin(), v.end()) - v.begin(), (9 - 1) * 32 + 20 - 1) << what;
  }
}

// Whole values 0 .. 16 over 8 sets of 2 and ten steps of 1.6: many lie on
// the bounds, which belong to the lower set.
TEST_F(Mode_Test, ValuesOnTheBoundsOfTheSetsAndStepsHaveTheLowerColour) {
  std::vector<Fill_Shot> shots;
  std::vector<float> ramp(32 * 32);
  for (int r = 1; r <= 32; ++r)
    for (int c = 1; c <= 32; ++c) ramp[std::size_t((r - 1) * 32 + c - 1)] = float((c + 3 * r) % 17);
  Enter(3);
  Read(101, 101);
  Each_Fill({5, 3, 4}, 8, [&](int type) {
    TwoD().image = ramp;
    Draw_TwoD_Image(1, 32, 1, 32);
    shots.push_back(Take_Fill_Shot(type));
  });
  Leave_And_Run();
  ASSERT_EQ(shots.size(), 3u);
  Plotter_Preferences p;
  p.Contour_Granularity = 8;
  for (const Fill_Shot& s : shots) EXPECT_EQ(Wrong_Cells(s, p), 0) << "type " << s.type;
}

// The plot of a detector of 32 pixels spans 1 to 32, the pixels' centres:
// the columns at its sides show half their cells.  Each picture replaces
// the one before: after redraws one bitmap of the pane's size is alive.
TEST_F(Mode_Test, ThePlotSpansThePixelsCentresAndOneBitmapStaysAlive) {
  std::array<float, 2> data_x{}, data_y{};
  std::vector<int> runs;
  int pane_bitmaps = -1;
  Enter(3);
  Read(101, 101);
  Each_Fill({5}, 4, [&](int) {
    // Columns of 0 and 1 in turn: the stepped fill's lowest and top sets.
    for (int r = 1; r <= 32; ++r)
      for (int c = 1; c <= 32; ++c) TwoD().image[std::size_t((r - 1) * 32 + c - 1)] = float(c % 2);
    Draw_TwoD_Image(1, 32, 1, 32);
    Draw_TwoD_Image(1, 32, 1, 32);
    Draw_TwoD_Image(1, 32, 1, 32);
    namespace P = Layout_Pair;
    data_x = TwoD().views[0].pair[P::Data_X];
    data_y = TwoD().views[0].pair[P::Data_Y];
    // The colour runs along a row between two ticks, inside the plot's
    // frame from its left side to its right one.
    const seam::Image picture = seam::Grab_Drawing(TwoD().mode_window);
    const auto plot_x = TwoD().views[0].pair[P::Plot_X];
    const int row = Pane_Pixel(1, 17.25)[1];
    const int left = int(std::floor(plot_x[0] * picture.width)),
              right = int(std::floor(plot_x[1] * picture.width));
    std::uint32_t last = 0;
    for (int x = left + 1; x < right; ++x) {
      const std::uint32_t c = picture.pixels[std::size_t(row) * picture.width + x];
      if (runs.empty() || c != last) runs.push_back(0);
      ++runs.back();
      last = c;
    }
    const int w = wk::Drawing_Width(TwoD().graphics_pane), h = wk::Drawing_Height(TwoD().graphics_pane);
    pane_bitmaps = 0;
    std::vector<std::uint32_t> cells;
    for (int b = 1; b <= TwoD().bitmap + 64; ++b) {
      int bw = 0, bh = 0;
      pane_bitmaps += wk::Bitmap_Cells(b, cells, bw, bh) && bw == w && bh == h;
    }
  });
  Leave_And_Run();
  EXPECT_EQ(data_x, (std::array<float, 2>{1, 32}));
  EXPECT_EQ(data_y, (std::array<float, 2>{1, 32}));
  ASSERT_EQ(runs.size(), 32u) << ::testing::PrintToString(runs);
  // Thirty whole cells and two halves across the plot.
  const double cell = double(std::accumulate(runs.begin(), runs.end(), 0)) / 31.0;
  for (int k : {0, 31}) EXPECT_NEAR(runs[std::size_t(k)], cell / 2, 1.5) << k;
  for (int k = 1; k < 31; ++k) EXPECT_NEAR(runs[std::size_t(k)], cell, 1.5) << k;
  EXPECT_EQ(pane_bitmaps, 1);
}

// The pixels of `a` not of colour `under` with no pixel of their colour in
// `b` within one pixel either way.
std::size_t Pixels_Not_Near(const seam::Image& a, const seam::Image& b, std::uint32_t under) {
  std::size_t far = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const std::uint32_t c = a.pixels[std::size_t(y) * a.width + x];
      if (c == under) continue;
      bool near = false;
      for (int v = std::max(y - 1, 0); v <= std::min(y + 1, b.height - 1) && !near; ++v)
        for (int u = std::max(x - 1, 0); u <= std::min(x + 1, b.width - 1) && !near; ++u)
          near = b.pixels[std::size_t(v) * b.width + u] == c;
      far += !near;
    }
  return far;
}

// The pixels in which two pictures differ (all of them for pictures of
// different sizes).
std::size_t Pixels_Differing(const seam::Image& a, const seam::Image& b) {
  if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size())
    return std::max(a.pixels.size(), b.pixels.size()) + 1;
  std::size_t n = 0;
  for (std::size_t k = 0; k < a.pixels.size(); ++k) n += a.pixels[k] != b.pixels[k];
  return n;
}

// The line contours of the QM8 numor's hot frame (segments of a pixel or
// less) set straight into the picture lie within one pixel of those
// QPainter strokes: each pixel of a line has one of its colour so near in
// the other picture (where lines crowd, the plot's colour between them
// may be covered in one and not in the other).
TEST_F(Mode_Test, LineContoursSetIntoThePictureLieWithinAPixelOfThoseStroked) {
  seam::Image set, stroked;
  std::size_t lines = 0;
  std::uint32_t under = 0;
  Enter(6);
  Read(401, 401);
  seam::Script_Action([&] {
    Preferences().Contour_Type = 1;
    TwoD().current_frame = 2;
    TwoD_Redraw();
    set = seam::Grab_Drawing(TwoD().mode_window);
    wk::Test_Seam::Set_Segment_Setting(false);
    TwoD_Redraw();
    stroked = seam::Grab_Drawing(TwoD().mode_window);
    wk::Test_Seam::Set_Segment_Setting(true);
    const wk::Colour c = wk::Colour_Of_Number(Preferences().Contour_Foreground);
    under = 0xFF000000u | std::uint32_t(c.red) << 16 | std::uint32_t(c.green) << 8 |
            std::uint32_t(c.blue);
    for (std::uint32_t p : set.pixels) lines += p == 0xFF000000u;  // levels 3 .. 10
  });
  Leave_And_Run();
  ASSERT_EQ(set.width, stroked.width);
  ASSERT_EQ(set.height, stroked.height);
  ASSERT_GT(set.width, 100);
  std::size_t differ = 0;
  for (std::size_t k = 0; k < set.pixels.size(); ++k) differ += set.pixels[k] != stroked.pixels[k];
  EXPECT_GT(lines, 1000u);
  EXPECT_GT(differ, 0u);  // the two rules do differ
  EXPECT_EQ(Pixels_Not_Near(set, stroked, under), 0u);
  EXPECT_EQ(Pixels_Not_Near(stroked, set, under), 0u);
}

// The line contours set straight into the picture as the cells are
// walked are the picture of their segments' lists drawn level by level:
// the QM8 numor's hot frame whole (segments of a pixel or less), and a
// zone of cells wider than two pixels, which the lists draw.
TEST_F(Mode_Test, LineContoursSetAtOnceAreThePictureOfTheirListsDrawnLevelByLevel) {
  struct Pair {
    seam::Image at_once, lists;
  };
  std::vector<Pair> pairs;
  std::size_t lines = 0;
  Enter(6);
  Read(401, 401);
  seam::Script_Action([&] {
    Preferences().Contour_Type = 1;
    TwoD().current_frame = 2;
    for (const bool zoomed : {false, true}) {
      Pair p;
      for (const bool at_once : {true, false}) {
        wk::Test_Seam::Set_Segment_Sets_Setting(at_once);
        TwoD_Redraw();
        if (zoomed) Draw_TwoD_Image(100, 140, 50, 80);
        (at_once ? p.at_once : p.lists) = seam::Grab_Drawing(TwoD().mode_window);
      }
      wk::Test_Seam::Set_Segment_Sets_Setting(true);
      pairs.push_back(std::move(p));
    }
    for (std::uint32_t px : pairs[0].at_once.pixels) lines += px == 0xFF000000u;  // levels 3 .. 10
  });
  Leave_And_Run();
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_GT(lines, 1000u);
  for (const Pair& p : pairs) {
    ASSERT_GT(p.at_once.width, 100);
    ASSERT_EQ(p.at_once.width, p.lists.width);
    ASSERT_EQ(p.at_once.height, p.lists.height);
    std::size_t differ = 0;
    for (std::size_t k = 0; k < p.at_once.pixels.size(); ++k) differ += p.at_once.pixels[k] != p.lists.pixels[k];
    EXPECT_EQ(differ, 0u);
  }
}

// The same on frames made to part the rules: values exactly on the levels
// (0 .. 100 in steps of 5, the levels at 5, 15, .., 95), every cell a
// saddle (a checkerboard of 0 and 100) and plateaus on a level among
// noise; each set at once (not left to the lists) and the picture of the
// lists drawn level by level, pixel for pixel.
TEST_F(Mode_Test, LineContoursSetAtOnceOnLevelsAndSaddlesAreThoseOfTheirLists) {
  struct Frame {
    const char* what;
    std::function<float(int, int)> count;  // of column c and row r, from 0
  };
  const Frame frames[] = {
      {"values on the levels", [](int c, int r) { return float((c * 3 + r * 7) % 21 * 5); }},
      {"saddles", [](int c, int r) { return (c + r) % 2 == 0 ? 0.0f : 100.0f; }},
      {"plateaus on a level",
       [](int c, int r) {
         if ((c / 16 + r / 8) % 3 == 0) return 15.0f;
         return float((c * 7 + r * 13) % 101);
       }},
  };
  struct Result {
    std::string what;
    bool at_once = false;
    seam::Image at_once_picture, lists;
    std::size_t lines = 0;
  };
  std::vector<Result> results;
  Enter(6);
  Read(401, 401);
  seam::Script_Action([&] {
    Preferences().Contour_Type = 1;
    TwoD_Mode_State& s = TwoD();
    s.current_frame = 2;
    for (const Frame& f : frames) {
      auto& counts = s.numors[std::size_t(s.current_index - 1)].counts;
      for (int r = 0; r < s.pixels_y; ++r)
        for (int c = 0; c < s.pixels_x; ++c)
          counts(r * s.pixels_x + c, s.current_frame - 1) = f.count(c, r);
      counts(0, s.current_frame - 1) = 0.0f;  // the range 0 .. 100
      counts(1, s.current_frame - 1) = 100.0f;
      ++s.numors_generation;
      Result res;
      res.what = f.what;
      s.contours_set.serial = 0;
      TwoD_Redraw();
      res.at_once =
          wk::Segment_Sets_Serial() != 0 && wk::Segment_Sets_Serial() == s.contours_set.serial;
      res.at_once_picture = seam::Grab_Drawing(s.mode_window);
      wk::Test_Seam::Set_Segment_Sets_Setting(false);
      TwoD_Redraw();
      res.lists = seam::Grab_Drawing(s.mode_window);
      wk::Test_Seam::Set_Segment_Sets_Setting(true);
      for (std::uint32_t px : res.lists.pixels) res.lines += px == 0xFF000000u;  // levels 3 .. 10
      results.push_back(std::move(res));
    }
  });
  Leave_And_Run();
  ASSERT_EQ(results.size(), std::size(frames));
  for (const Result& r : results) {
    SCOPED_TRACE(r.what);
    EXPECT_TRUE(r.at_once);
    EXPECT_GT(r.lines, 1000u);
    ASSERT_GT(r.at_once_picture.width, 100);
    EXPECT_EQ(Pixels_Differing(r.at_once_picture, r.lists), 0u);
  }
}

// The line contours of a picture drawn again with nothing changed are set
// from the pixels kept of them and are those drawn afresh; a change of the
// frame, of the values, of the levels (the range) or of the zone shows in
// the next picture, which is the one drawn afresh.
TEST_F(Mode_Test, LineContoursKeptAreThoseDrawnAfreshAndAChangeShowsInTheNextPicture) {
  using Draw = std::function<void()>;
  struct Step {
    const char* what;
    std::function<void()> change;
    Draw draw;
  };
  const Draw whole = [] { TwoD_Redraw(); };
  const Draw zone = [] { Draw_TwoD_Image(40, 600, 10, 250); };
  const auto Largest_Count = [] {
    const auto& image = TwoD().image;
    return *std::max_element(image.begin(), image.end());
  };
  // Counts of the current frame set (the counts read again).
  const auto set_counts = [](int c0, int c1, int r0, int r1, float value) {
    TwoD_Mode_State& s = TwoD();
    auto& counts = s.numors[std::size_t(s.current_index - 1)].counts;
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c)
        counts((r - 1) * s.pixels_x + c - 1, s.current_frame - 1) = value;
    ++s.numors_generation;
  };
  const Step steps[] = {
      // (Frame 1 has too few segments a level to be set at once.)
      {"the other frame", [] { TwoD().current_frame = 1; }, whole},
      {"the hot frame again", [] { TwoD().current_frame = 2; }, whole},
      {"a block of values inside the range",
       [&] { set_counts(400, 460, 100, 140, Largest_Count() / 2); }, whole},
      {"a higher peak (other levels)",
       [&] { set_counts(300, 300, 60, 60, 4 * Largest_Count() + 10); }, whole},
      {"the intensity scale", [] { TwoD_Toolbar_Command(40185); }, whole},
      {"the zone", [] {}, zone},
  };
  struct Result {
    std::string what;
    std::uint64_t serial_first = 0, serial_again = 0;
    seam::Image got, fresh;
    std::size_t lines_changed = 0;
    bool set_at_once = true;
  };
  std::vector<Result> results;
  Enter(6);
  Read(401, 401);
  seam::Script_Action([&] {
    Preferences().Contour_Type = 1;
    TwoD().current_frame = 2;
    const auto grab = [] { return seam::Grab_Bitmap(TwoD().bitmap); };
    // The pixels of the plot, off its frame, that differ.
    const auto plot_differs = [](const seam::Image& a, const seam::Image& b) {
      const auto& area = TwoD().plot_area;
      std::size_t n = 0;
      for (int y = int((1 - area[3]) * a.height) + 2; y < int((1 - area[1]) * a.height) - 2; ++y)
        for (int x = int(area[0] * a.width) + 2; x < int(area[2] * a.width) - 2; ++x)
          n += a.pixels[std::size_t(y) * a.width + x] != b.pixels[std::size_t(y) * b.width + x];
      return n;
    };
    const auto afresh = [&](const Draw& draw) {
      TwoD().contours_set.serial = 0;
      draw();
      return grab();
    };
    Result first;
    first.what = "nothing";
    whole();
    first.serial_first = TwoD().contours_set.serial;
    whole();
    first.serial_again = TwoD().contours_set.serial;
    first.got = grab();
    first.fresh = afresh(whole);
    results.push_back(std::move(first));
    seam::Image before = results.back().fresh;
    for (const Step& step : steps) {
      Result r;
      r.what = step.what;
      step.change();
      step.draw();
      r.got = grab();
      r.set_at_once =
          wk::Segment_Sets_Serial() != 0 && wk::Segment_Sets_Serial() == TwoD().contours_set.serial;
      r.fresh = afresh(step.draw);
      r.lines_changed = plot_differs(before, r.got);
      before = r.fresh;
      results.push_back(std::move(r));
    }
  });
  Leave_And_Run();
  ASSERT_EQ(results.size(), std::size(steps) + 1);
  EXPECT_NE(results[0].serial_first, 0u);
  EXPECT_EQ(results[0].serial_again, results[0].serial_first);  // set from the pixels kept
  for (const Result& r : results) {
    SCOPED_TRACE(r.what);
    ASSERT_GT(r.got.width, 100);
    EXPECT_EQ(Pixels_Differing(r.got, r.fresh), 0u);
    if (&r != &results[0]) {
      EXPECT_GT(r.lines_changed, 50u);
      EXPECT_EQ(r.set_at_once, r.what != "the other frame");
    }
  }
}

TEST_F(Mode_Test, TheCursorReadsOutPixelIntensityAndHklAndTheMouseZoomsAndCuts) {
  const Reference r = Read_Reference("000101.ref");
  std::array<std::string, 4> status;
  std::array<float, 4> zoomed{}, reset{};
  bool section_open = false;
  float section_low = 1;
  Enter(3);
  Read(101, 101);
  seam::Script_Action([&] {
    const auto p = Pane_Pixel(20, 9);
    seam::Send_Mouse(TwoD().mode_window, seam::Mouse_Action::Move, p[0], p[1]);
  });
  seam::Script_Action([&] {
    for (int k = 0; k < 4; ++k) status[k] = wk::Window_Status_Text(TwoD().mode_window, k + 1);
  });
  // Zoom by a band from (5, 6) to (15, 20), then back by the right button.
  Band(5, 6, 15, 20);
  seam::Script_Action([&] {
    zoomed = TwoD().shown;
    const auto c = Pane_Pixel(10, 10);
    seam::Send_Mouse(TwoD().mode_window, seam::Mouse_Action::Press, c[0], c[1], wk::Right_Button);
  });
  seam::Script_Action([&] { reset = TwoD().shown; });
  // A cross section along a line.
  seam::Script_Action([] { seam::Click_Tool_Button(TwoD().mode_window, 40181); });
  Band(3, 4, 28, 25);
  seam::Script_Action([&] {
    section_open =
        TwoD().cross_section_window > 0 && wk::Window_Exists(TwoD().cross_section_window);
    section_low = TwoD().views[2].pair[Layout_Pair::Data_Y][0];
  });
  Leave_And_Run();
  EXPECT_EQ(status[1], " Int=    5000.00");
  EXPECT_EQ(status[2].substr(0, 4), " X= ");
  float x = 0, y = 0;
  ASSERT_EQ(std::sscanf(status[2].c_str(), " X= %f", &x), 1);
  ASSERT_EQ(std::sscanf(status[3].c_str(), " Y= %f", &y), 1);
  EXPECT_NEAR(x, 20, 0.5);
  EXPECT_NEAR(y, 9, 0.5);
  std::array<float, 3> h{};
  ASSERT_EQ(std::sscanf(status[0].c_str(), " Last (h,k,l)-real :%10f%10f%10f", &h[0], &h[1], &h[2]),
            3)
      << status[0];
  for (int a = 0; a < 3; ++a) EXPECT_NEAR(h[a], r["hkl#2"][3 + a], 6e-4);
  EXPECT_NEAR(zoomed[0], 5, 0.6);
  EXPECT_NEAR(zoomed[1], 15, 0.6);
  EXPECT_NEAR(zoomed[2], 6, 0.6);
  EXPECT_NEAR(zoomed[3], 20, 0.6);
  EXPECT_EQ(reset, (std::array<float, 4>{1, 32, 1, 32}));
  EXPECT_TRUE(section_open);
  EXPECT_LE(section_low, 0.0f);
  EXPECT_FALSE(wk::Window_Exists(TwoD().cross_section_window));
}

// A resize of the cross-section window redraws both the section and the
// image: a pane painted over before the resize shows the image again.
TEST_F(Mode_Test, AResizeOfTheCrossSectionWindowRedrawsTheImageToo) {
  seam::Image before, painted, after;
  Enter(3);
  Read(101, 101);
  seam::Script_Action([] { seam::Click_Tool_Button(TwoD().mode_window, 40181); });
  Band(3, 4, 28, 25);
  seam::Script_Action([&] {
    before = seam::Grab_Drawing(TwoD().mode_window);
    wk::Select_Drawing(TwoD().graphics_pane);
    wk::Set_Area(0, 0, 1, 1);
    wk::Set_Units(0, 0, 1, 1);
    wk::Set_Colour(wk::Colour{0, 255, 0});
    wk::Set_Fill(wk::Fill_Style::Solid);
    wk::Draw_Rectangle(0, 0, 1, 1);
    painted = seam::Grab_Drawing(TwoD().mode_window);
    seam::Resize_Window(TwoD().cross_section_window, 260, 320);
  });
  seam::Script_Action([&] { after = seam::Grab_Drawing(TwoD().mode_window); });
  Leave_And_Run();
  const auto green = [](const seam::Image& img) {
    int n = 0;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) n += img.At(x, y) == wk::Colour{0, 255, 0};
    return n;
  };
  ASSERT_GT(green(painted), painted.width * painted.height / 4);
  EXPECT_LT(green(after), green(painted) / 100);
  EXPECT_EQ(after.width, before.width);
}

TEST_F(Mode_Test, OmegaScanIsThePerFrameSumAndReciprocalViewsHaveTheirTitles) {
  const Reference r = Read_Reference("000101.ref");
  std::vector<float> omega;
  float omega_low = 1, omega_high = 0;
  bool frame_enabled = true;
  std::vector<std::string> titles, axes;
  int slices = 0;
  Enter(3);
  Read(101, 101);
  seam::Script_Action([] { seam::Click_Tool_Button(TwoD().mode_window, 40190); });
  seam::Script_Action([&] {
    omega = TwoD().omega_values;
    omega_low = TwoD().views[1].pair[Layout_Pair::Data_Y][0];
    omega_high = TwoD().views[1].pair[Layout_Pair::Data_Y][1];
    frame_enabled = wk::Field_Enabled(TwoD_Panel, F::Frame);
  });
  seam::Script_Action([] { seam::Click_Tool_Button(TwoD().mode_window, 40189); });
  seam::Script_Fill(TwoD_Panel, {F::Space, 2LL});
  seam::Script_Action([&] {
    titles.push_back(TwoD().plot_title);
    axes.push_back(TwoD().x_title + "|" + TwoD().y_title);
    slices = int(wk::Field_Integer(TwoD_Panel, F::Frames));
  });
  // The last slice: the frame field follows the slices, not the numor's frames.
  int last_slice = 0;
  long long last_field = 0;
  seam::Script_Button(TwoD_Panel, F::Last_Frame);
  seam::Script_Action([&] {
    last_slice = TwoD().current_frame;
    last_field = wk::Field_Integer(TwoD_Panel, F::Frame);
  });
  seam::Script_Fill(TwoD_Panel, {F::H_View, 1LL});
  seam::Script_Button(TwoD_Panel, F::Accept_View);
  seam::Script_Action([&] {
    titles.push_back(TwoD().plot_title);
    axes.push_back(TwoD().x_title + "|" + TwoD().y_title);
  });
  seam::Script_Fill(TwoD_Panel, {F::H_View, 2LL});
  seam::Script_Button(TwoD_Panel, F::Accept_View);
  seam::Script_Action([&] { axes.push_back(TwoD().x_title + "|" + TwoD().y_title); });
  seam::Script_Fill(TwoD_Panel, {F::H_View, 1LL});
  seam::Script_Button(TwoD_Panel, F::Accept_View);
  seam::Script_Button(TwoD_Panel, F::Projection);
  seam::Script_Action([&] { titles.push_back(TwoD().plot_title); });
  Leave_And_Run();
  ASSERT_EQ(omega.size(), r["omega_sums"].size());
  for (std::size_t k = 0; k < omega.size(); ++k) EXPECT_EQ(omega[k], r["omega_sums"][k]);
  // The frames' counts from 0.9 of the smallest to 1.1 of the largest.
  EXPECT_FLOAT_EQ(omega_low, 0.9f * *std::min_element(omega.begin(), omega.end()));
  EXPECT_FLOAT_EQ(omega_high, 1.1f * *std::max_element(omega.begin(), omega.end()));
  EXPECT_FALSE(frame_enabled);
  ASSERT_EQ(titles.size(), 3u);
  EXPECT_EQ(slices, int(r["grid_n"][2]));
  EXPECT_EQ(last_slice, slices);
  EXPECT_EQ(last_field, slices);
  char cut[80];
  std::snprintf(cut, sizeof cut, "Reciprocal Space contour plot cut at qL:%8.3f", r["grid_min"][2]);
  EXPECT_EQ(titles[0], cut);
  std::snprintf(cut, sizeof cut, "Reciprocal Space contour plot cut at qH:%8.3f", r["grid_min"][0]);
  EXPECT_EQ(titles[1], cut);
  EXPECT_EQ(titles[2], "Reciprocal Space contour plot projection along H:");
  EXPECT_EQ(axes, (std::vector<std::string>{" H-(r.l.u.)| K-(r.l.u.)", " K-(r.l.u.)| L-(r.l.u.)",
                                            " H-(r.l.u.)| L-(r.l.u.)"}));
}

// A typed UB is the one used from the next numor change (or read) on, in
// place of each numor's own; the edit shows it in a fixed-pitch face; a
// text of which a row does not read is refused with its box and leaves
// the typed matrix in use.
TEST_F(Mode_Test, ATypedUbTakesEffectAtTheNextNumorAndABadOneIsRefused) {
  ORBX_Raw_Data::Matrix3 used_at_once{}, used_typed{}, used_after_bad{};
  bool fixed_pitch = false, given_after_bad = false;
  Enter(3);
  Read(101, 102);
  seam::Script_Action([&] {
    seam::Queue_Dialog_Answer({.dialog = TwoD_UB_Dialog,
                               .entries = {{F::UB_Text, std::string("1 0 0\n0 2 0\n0 0 4")}},
                               .look = [&] { fixed_pitch = seam::Field_Fixed_Pitch(TwoD_UB_Dialog, F::UB_Text); }});
  });
  seam::Script_Button(TwoD_Panel, F::Read_UB);
  seam::Script_Action([&] { used_at_once = ORBX_Raw_Data::Current_Orient.UB; });
  seam::Script_Button(TwoD_Panel, F::Next_Numor);
  seam::Script_Action([&] { used_typed = ORBX_Raw_Data::Current_Orient.UB; });
  seam::Script_Action([] {
    seam::Queue_Dialog_Answer({TwoD_UB_Dialog, {{F::UB_Text, std::string("1 2")}}});
  });
  seam::Script_Button(TwoD_Panel, F::Read_UB);
  seam::Script_Button(TwoD_Panel, F::Previous_Numor);
  seam::Script_Action([&] {
    used_after_bad = ORBX_Raw_Data::Current_Orient.UB;
    given_after_bad = TwoD().user_ub_given;
  });
  Leave_And_Run();
  EXPECT_TRUE(fixed_pitch);
  EXPECT_FLOAT_EQ(used_at_once[0][0], -0.099f);  // the numor's own until the next read
  EXPECT_EQ(used_typed[1][1], 2.0f);
  EXPECT_EQ(used_typed[2][2], 4.0f);
  EXPECT_TRUE(Box_Shown(" Error reading the UB-Matrix"));
  EXPECT_TRUE(given_after_bad);
  EXPECT_EQ(used_after_bad[1][1], 2.0f);
}

// The typed UB is part of the mode's state: a second visit still shows
// and uses it.  The mode's window is 1000 x 650 on each visit.
TEST_F(Mode_Test, ATypedUbIsKeptBetweenVisitsAndTheWindowKeepsItsSize) {
  ORBX_Raw_Data::Matrix3 used_again{};
  bool given_again = false;
  std::vector<std::pair<int, int>> sizes;
  // The columns of the first and last blue pixel of each title line.
  std::vector<std::array<int, 3>> extents;  // first, last, pane width
  const auto size = [&] {
    const int w = TwoD().mode_window;
    sizes.emplace_back(wk::Window_Width(w), wk::Window_Height(w));
    const seam::Image img = seam::Grab_Drawing(w);
    for (double at : {0.6, 0.5, 0.2}) {
      std::array<int, 3> e{img.width, -1, img.width};
      const int middle = static_cast<int>((1.0 - at) * img.height);
      for (int y = middle - img.height / 30; y <= middle + img.height / 30; ++y)
        for (int x = 0; x < img.width; ++x)
          if (Pixel_Checks::Distance(img.At(x, y), wk::Blue) <= 60) e = {std::min(e[0], x), std::max(e[1], x), img.width};
      extents.push_back(e);
    }
  };
  Enter(3);
  seam::Script_Action(size);
  Read(101, 101);
  seam::Script_Action([] {
    seam::Queue_Dialog_Answer({TwoD_UB_Dialog, {{F::UB_Text, std::string("1 0 0\n0 2 0\n0 0 4")}}});
  });
  seam::Script_Button(TwoD_Panel, F::Read_UB);
  seam::Script_Action([] { seam::Click_Close_Box(TwoD().mode_window); });
  seam::Script_Menu_Command(40169);
  seam::Script_Action(size);
  seam::Script_Action([&] { given_again = TwoD().user_ub_given; });
  Read(101, 101);
  seam::Script_Action([&] { used_again = ORBX_Raw_Data::Current_Orient.UB; });
  Leave_And_Run();
  EXPECT_TRUE(given_again);
  EXPECT_EQ(used_again[1][1], 2.0f);
  EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{1000, 650}, {1000, 650}}));
  // Each title line is drawn whole, inside the pane.
  ASSERT_EQ(extents.size(), 6u);
  for (const auto& e : extents) {
    EXPECT_GT(e[0], 4);
    EXPECT_LT(e[1], e[2] - 5);
    EXPECT_GT(e[1] - e[0], e[2] / 10);
  }
}

TEST_F(Mode_Test, AnInstrumentFileSetsTheDetectorAndItsWindowGivesTheHklOfNumpy) {
  const Reference r = Read_Reference("000301.ref");
  int pixels = 0, pixels_at_choice = -1;
  bool search_at_choice = true;
  std::string shown_file, hkl_text, name;
  seam::Script_Menu_Command(40169);
  seam::Script_Fill(TwoD_Panel, {F::Use_Instrument_File, true});
  seam::Script_Action(
      [] { seam::Queue_File_Answer({(Data_Root() / "instruments" / "qhnew.inst").string()}); });
  seam::Script_Button(TwoD_Panel, F::Choose_Instrument_File);
  // Choosing the file names it; the instrument chosen next takes its detector.
  seam::Script_Action([&] {
    pixels_at_choice = TwoD().pixels_x * TwoD().pixels_y;
    search_at_choice = wk::Field_Enabled(TwoD_Panel, F::Search);
    shown_file = wk::Field_Text(TwoD_Panel, F::Instrument_File);
  });
  seam::Script_Fill(TwoD_Panel, {F::Instrument, 3LL});
  seam::Script_Action([&] {
    pixels = TwoD().pixels_x * TwoD().pixels_y;
    name = TwoD().instrument_name;
    seam::Queue_File_Answer({(Data_Root() / "262" / "qh" / "qh_0").string()});
  });
  seam::Script_Button(TwoD_Panel, F::Choose_Directory);
  Read(301, 301);
  seam::Script_Action([&] {
    const auto p = Pane_Pixel(70, 40);
    seam::Send_Mouse(TwoD().mode_window, seam::Mouse_Action::Move, p[0], p[1]);
  });
  seam::Script_Action([&] { hkl_text = wk::Window_Status_Text(TwoD().mode_window, 1); });
  Leave_And_Run();
  EXPECT_EQ(pixels_at_choice, 0);
  EXPECT_FALSE(search_at_choice);
  EXPECT_EQ(pixels, 128 * 128);
  EXPECT_EQ(name, "QH");
  EXPECT_EQ(shown_file, (Data_Root() / "instruments" / "qhnew.inst").string());
  std::array<float, 3> h{};
  ASSERT_EQ(std::sscanf(hkl_text.c_str(), " Last (h,k,l)-real :%10f%10f%10f", &h[0], &h[1], &h[2]),
            3)
      << hkl_text;
  for (int a = 0; a < 3; ++a) EXPECT_NEAR(h[a], r["hkl#2"][3 + a], 6e-4);
}

// A second visit keeps what was read but starts with the panel's controls
// off and without the tool bar; a read in that visit brings the tool bar
// back with the marks of the choices reset.
TEST_F(Mode_Test, ASecondVisitKeepsTheNumorsAndStartsAtTheTitleScreenWithTheChoicesReset) {
  struct Visit {
    bool drawn = true;
    int scale = -1, side = -1, read = 0, instrument = 0, numor = 0;
    std::vector<int> enabled;
    bool bar = true, bar_after_read = false;
    std::vector<int> marks;
  } second;
  const int off_at_entry[] = {F::Numor,          F::Year,       F::Cycle,       F::Search,
                              F::Directory,      F::Choose_Directory,           F::Read_From,
                              F::Read_To,        F::Read,       F::Space,       F::H_View,
                              F::Accept_View,    F::Projection,
                              F::Read_UB,        F::First_Numor, F::Previous_Numor,
                              F::Next_Numor,     F::Last_Numor, F::Display_Numor,
                              F::First_Frame,    F::Previous_Frame, F::Next_Frame,
                              F::Last_Frame,     F::Strongest,  F::Frame,       F::Header,
                              F::Title,          F::Reflection, F::Angles,      F::Frames,
                              F::Wavelength,     F::Scan_Type};
  Enter(3);
  Read(101, 104);
  seam::Script_Action([] { seam::Click_Tool_Button(TwoD().mode_window, 40185); });
  seam::Script_Action([] { seam::Click_Tool_Button(TwoD().mode_window, 40187); });
  seam::Script_Action([] { seam::Click_Tool_Button(TwoD().mode_window, 40181); });
  seam::Script_Action([] { seam::Click_Close_Box(TwoD().mode_window); });
  seam::Script_Menu_Command(40169);
  seam::Script_Action([&] {
    const TwoD_Mode_State& s = TwoD();
    second.drawn = s.plot_drawn;
    second.scale = s.intensity_scale;
    second.side = s.side_view;
    second.read = s.numors_read;
    second.numor = s.current_numor;
    second.instrument = wk::Field_Choice(TwoD_Panel, F::Instrument);
    for (int f : off_at_entry)
      if (wk::Field_Enabled(TwoD_Panel, f)) second.enabled.push_back(f);
    second.bar = wk::Window_Tool_Bar_Shown(s.mode_window);
  });
  seam::Script_Fill(TwoD_Panel, {F::Instrument, 3LL});
  Read(101, 104);
  seam::Script_Action([&] {
    second.bar_after_read = wk::Window_Tool_Bar_Shown(TwoD().mode_window);
    for (int c = 40181; c <= 40190; ++c)
      if (wk::Tool_Checked(TwoD().mode_window, c)) second.marks.push_back(c);
  });
  Leave_And_Run();
  EXPECT_FALSE(second.drawn);
  EXPECT_EQ(second.scale, 0);
  EXPECT_EQ(second.side, 0);
  EXPECT_EQ(second.read, 3);
  EXPECT_EQ(second.numor, 101);
  EXPECT_EQ(second.instrument, 3);
  EXPECT_EQ(second.enabled, std::vector<int>{});
  EXPECT_FALSE(second.bar);
  EXPECT_TRUE(second.bar_after_read);
  // Contour plot, linear scale, rectangle selection.
  EXPECT_EQ(second.marks, (std::vector<int>{40183, 40186, 40189}));
}

// The instrument's data directory listed is the working directory, the
// one of relative names the user types next.
TEST_F(Mode_Test, ChoosingAnInstrumentMakesItsDataDirectoryTheWorkingDirectory) {
  std::string listed, working;
  Enter(3);
  seam::Script_Action([&] {
    listed = std::string(ORBX_Kit::Trim(ORBX_Raw_Data::Instrm_Directory));
    working = OS::Current_Directory();
  });
  Leave_And_Run();
  ASSERT_FALSE(listed.empty());
  std::error_code e;
  EXPECT_TRUE(std::filesystem::equivalent(listed, working, e)) << listed << " / " << working;
}

// A data directory chosen after another: its own first and last numbers,
// and the read range set from them even when no name is a number (the
// range of the directory before does not hold them back).
TEST_F(Mode_Test, ADirectoryWithoutNumorsSetsTheReadRangeFromItsOwnListing) {
  const auto dir = scratch.Path() / "names", none = scratch.Path() / "nonum";
  std::filesystem::create_directories(dir);
  std::filesystem::create_directories(none);
  for (const char* n : {"0123", "readme", "0456"}) Engine_Test::Write_Text_File(dir / n, "x\n");
  for (const char* n : {"alpha", "beta"}) Engine_Test::Write_Text_File(none / n, "x\n");
  std::vector<std::array<long long, 4>> seen;
  const auto look = [&] {
    seen.push_back({wk::Field_Integer(TwoD_Panel, F::First_Found), wk::Field_Integer(TwoD_Panel, F::Last_Found),
                    wk::Field_Integer(TwoD_Panel, F::Read_From), wk::Field_Integer(TwoD_Panel, F::Read_To)});
  };
  Enter(3);
  for (const auto& d : {dir, none}) {
    seam::Script_Action([d] { seam::Queue_File_Answer({d.string()}); });
    seam::Script_Button(TwoD_Panel, F::Choose_Directory);
    seam::Script_Action(look);
  }
  Leave_And_Run();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], (std::array<long long, 4>{123, 456, 123, 123}));
  EXPECT_EQ(seen[1], (std::array<long long, 4>{2147483647, -1, 2147483647, -1}));
}

// The year list holds its hundred entries, the blank ones after the
// current year too; view 1 holds the engine's units.
TEST_F(Mode_Test, TheYearListIsWhole) {
  std::vector<std::string> years;
  std::array<float, 2> units_x{}, units_y{};
  Enter(3);
  seam::Script_Action([&] {
    years = wk::Field_Items(TwoD_Panel, F::Year);
    units_x = TwoD().views[0].pair[Layout_Pair::Units_X];
    units_y = TwoD().views[0].pair[Layout_Pair::Units_Y];
  });
  Leave_And_Run();
  ASSERT_EQ(years.size(), 100u);
  EXPECT_EQ(years[0], "----");
  EXPECT_EQ(years[1], "1973");
  EXPECT_EQ(years.back(), "");
  // View 1 holds the engine's units from the entry on.
  EXPECT_EQ(units_x, (std::array<float, 2>{0, 1200}));
  EXPECT_EQ(units_y, (std::array<float, 2>{0, 800}));
}

// The title screen's banner has characters 0.05 of the pane wide: its 13
// characters span about 0.65 of the width, whatever the pane's shape.
TEST_F(Mode_Test, TheTitleScreenBannerHasItsCharacterWidth) {
  seam::Image shown;
  Enter(3);
  seam::Script_Action([&] { shown = seam::Grab_Drawing(TwoD().graphics_pane); });
  Leave_And_Run();
  int left = shown.width, right = -1;
  for (int y = int(shown.height * 0.34); y < int(shown.height * 0.46); ++y)
    for (int x = 0; x < shown.width; ++x)
      if (Pixel_Checks::Distance(shown.At(x, y), wk::Blue) <= 80) left = std::min(left, x), right = std::max(right, x);
  ASSERT_GT(right, left);
  const double span = double(right - left + 1) / shown.width;
  EXPECT_GT(span, 0.60);
  EXPECT_LT(span, 0.68);
}

// The panel's Preferences button at the title screen: the dialog opens for
// the contour mode, the plot mode stays so after it, and with nothing
// drawn yet the title screen stays (no empty image in its place).
TEST_F(Mode_Test, PreferencesAtTheTitleScreenLeaveTheContourModeAndTheTitleScreen) {
  std::string mode;
  bool drawn = true;
  Enter(3);
  seam::Script_Button(TwoD_Panel, F::Preferences);
  seam::Script_Button(Preferences_Dialog_Id, Pref::Exit);
  seam::Script_Action([&] {
    mode = Root().Plot_Mode;
    drawn = TwoD().plot_drawn;
  });
  Leave_And_Run();
  EXPECT_EQ(mode, "graph_2dcontour");
  EXPECT_FALSE(drawn);
}

TEST_F(Mode_Test, QC9IsRefusedAndQHnewIsTheLargerDetector) {
  int pixels = 0;
  std::string name;
  Enter(2);
  Read(1, 1);
  seam::Script_Fill(TwoD_Panel, {F::Instrument, 4LL});
  seam::Script_Action([&] {
    pixels = TwoD().pixels_x * TwoD().pixels_y;
    name = TwoD().instrument_name;
  });
  Leave_And_Run();
  EXPECT_TRUE(
      Box_Shown(" QC9 numors are powder data: the 2D mode reads the single-crystal "
                "detectors QH, QJ2 and QM8"));
  EXPECT_EQ(pixels, 128 * 128);
  EXPECT_EQ(name, "QH");
}

}  // namespace
