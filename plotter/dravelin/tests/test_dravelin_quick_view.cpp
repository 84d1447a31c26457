// The Quick View window as a user drives it: a directory of profile files
// written by KestranoC runs (two layouts), a pair-distribution file and a
// broken one; the scan, browsing, the mouse zoom, the copy into the main
// window and the closing, with the picture checked by its pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "plotter/dravelin/plot_drawing.h"
#include "plotter/dravelin/preferences.h"
#include "plotter/dravelin/profile_list.h"
#include "plotter/dravelin/quick_view.h"
#include "plotter/dravelin/root_window.h"
#include "plotter/dravelin/tests/dravelin_runs.h"
#include "plotter/dravelin/tests/dravelin_window_test.h"
#include "plotter/dravelin/tests/tool_picture_checks.h"
#include "plotter/dravelin/x_space.h"
#include "support/pixel_checks.h"
#include "text_math/kit_text.h"
#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"

namespace {

namespace fs = std::filesystem;
namespace wk = Window_Kit;
namespace seam = Window_Kit::Test_Seam;
namespace qc = Dravelin::QuickView_Command;
using namespace Dravelin;
using namespace Dravelin_Runs;
using seam::Mouse_Action;

class Dravelin_Quick_View : public Dravelin_Tests::Window_Test {
 protected:
  // The profile files of two runs of the example, made by the first test
  // that needs them.
  static inline fs::path runs_dir;
  static const fs::path& Runs() {
    if (runs_dir.empty()) {
      runs_dir = fs::temp_directory_path() / ("dravelin_quick_view_" + std::to_string(::getpid()));
      fs::create_directories(runs_dir);
      fs::copy_file(Run_Example(runs_dir / "r3", Example::Nacl, 3), runs_dir / "nacl3.prf");
      fs::copy_file(Run_Example(runs_dir / "r1", Example::Nacl, 1), runs_dir / "nacl1.prf");
    }
    return runs_dir;
  }
  static void TearDownTestSuite() {
    std::error_code e;
    if (!runs_dir.empty()) fs::remove_all(runs_dir, e);
    runs_dir.clear();
  }

  // a_nacl.prf, b_nacl.prf (the "3111" layout), c_broken.prf, d_pairs.prf
  // (a pair-distribution file) and a file of another kind.
  fs::path Directory() {
    const fs::path d = scratch.Path() / "prfs";
    fs::create_directories(d);
    fs::copy_file(Runs() / "nacl3.prf", d / "a_nacl.prf");
    fs::copy_file(Runs() / "nacl1.prf", d / "b_nacl.prf");
    std::ofstream(d / "c_broken.prf") << "not a profile file\n1 2 3\n";
    fs::copy_file(Data / "cubic_pdf.prf", d / "d_pairs.prf");
    std::ofstream(d / "notes.txt") << "skipped\n";
    return d;
  }
  static int Window() { return QuickView().qv_window; }
  static void Click(int command) {
    seam::Script_Action([command] { seam::Click_Tool_Button(Window(), command); });
  }
  static void Scan(const fs::path& dir) {
    seam::Script_Action([dir] {
      seam::Queue_File_Answer({dir.string()});
      seam::Click_Tool_Button(Window(), qc::Directory);
    });
  }
  static bool Shown(std::string text) {
    std::replace(text.begin(), text.end(), '\r', '\n');
    for (const auto& b : seam::Shown_Boxes())
      if (b.text == text) return true;
    return false;
  }
  // The buttons' states and the position text, as one line.
  static std::string Browsing() {
    const int w = Window();
    return std::string(wk::Tool_Enabled(w, qc::Previous) ? "P" : "-") +
           (wk::Tool_Enabled(w, qc::Next) ? "N" : "-") + (wk::Tool_Enabled(w, qc::To_Main) ? "M" : "-") +
           " " + wk::Window_Status_Text(w, 2);
  }
};

// The window's tool bar: every button a picture of its own (none like those
// of the main window's bars) with its tip (the first three have none), and
// each command, clicked in
// turn, does its part: the scan, the browsing, the copy into the main
// window and the closing.
TEST_F(Dravelin_Quick_View, EveryToolButtonHasItsPictureAndTipAndItsCommandRuns) {
  const fs::path dir = Directory();
  const std::vector<std::pair<int, std::string>> tips = {
      {qc::Directory, ""},
      {qc::Previous, ""},
      {qc::Next, ""},
      {qc::To_Main, "Set PRF file to Main Window"},
      {qc::Close, "Close QuickView PRF window"}};
  std::map<int, seam::Image> pictures, all;
  std::vector<std::string> got_tips, seen;
  int window = 0;
  const auto look = [&] {
    seen.push_back(!wk::Window_Exists(window)
                       ? "closed " + std::to_string(List().nperfiles)
                       : Browsing() + " " + std::to_string(List().nperfiles));
  };
  seam::Script_Menu_Command(qc::Open);
  seam::Script_Action([&] {
    window = Window();
    Dravelin_Tests::Grab_Bar_Pictures(window, {QuickView_Tool_Bar()}, pictures);
    for (const auto& [command, tip] : tips)
      got_tips.push_back(seam::Tool_Button_Tip(window, command));
    all = pictures;
    Dravelin_Tests::Grab_Bar_Pictures(0, Main_Tool_Bars(), all);
  });
  Scan(dir);
  seam::Script_Action(look);
  for (int c : {qc::Next, qc::Previous, qc::To_Main, qc::Close}) {
    Click(c);
    seam::Script_Action(look);
  }
  Run();
  ASSERT_EQ(pictures.size(), tips.size());
  Dravelin_Tests::Expect_Drawn_Pictures_Unlike(pictures);
  EXPECT_EQ(all.size(), pictures.size() + Dravelin_Tests::Bar_Commands(Main_Tool_Bars()).size());
  Dravelin_Tests::Expect_Drawn_Pictures_Unlike(all);
  std::vector<std::string> want_tips;
  for (const auto& t : tips) want_tips.push_back(t.second);
  EXPECT_EQ(got_tips, want_tips);
  EXPECT_EQ(seen, (std::vector<std::string>{"-NM ( 1 / 3 ) 0", "PNM ( 2 / 3 ) 0", "-NM ( 1 / 3 ) 0",
                                            "-NM ( 1 / 3 ) 1", "closed 1"}));
}

TEST_F(Dravelin_Quick_View, ScanListsTheUnreadableFilesAndBrowsesTheValidOnes) {
  const fs::path dir = Directory();
  std::vector<std::string> seen;
  std::string path_1, variable_3, failed;
  bool open_enabled = true;
  seam::Script_Menu_Command(qc::Open);
  seam::Script_Action([&] {
    open_enabled = wk::Menu_Enabled(qc::Open);
    seen.push_back(Browsing());
  });
  Scan(dir);
  seam::Script_Action([&] {
    seen.push_back(Browsing());
    path_1 = wk::Window_Status_Text(Window(), 1);
  });
  for (int c : {qc::Next, qc::Next, qc::Next, qc::Previous}) {
    Click(c);
    seam::Script_Action([&] {
      seen.push_back(Browsing());
      if (QuickView().qv_index == 3) variable_3 = QuickView().qv_profile.Scat_Var;
    });
  }
  int window = 0;
  seam::Script_Action([&] { window = Window(); });
  Click(qc::Close);
  seam::Script_Action([&] {
    seen.push_back(wk::Window_Exists(window) ? "open" : "closed");
    seen.push_back(wk::Menu_Enabled(qc::Open) ? "40030 on" : "40030 off");
  });
  Run();
  EXPECT_FALSE(open_enabled);
  EXPECT_TRUE(Shown("Unkown format files:\r\rc_broken.prf"));
  EXPECT_EQ(seam::Shown_File_Selectors().at(0).title, "Select Directory to Search");
  EXPECT_EQ(path_1, (dir / "a_nacl.prf").string());
  EXPECT_EQ(variable_3, "Distance");
  // A click on the disabled next button at the end does nothing.
  EXPECT_EQ(seen, (std::vector<std::string>{"--- ", "-NM ( 1 / 3 )", "PNM ( 2 / 3 )", "P-M ( 3 / 3 )",
                                            "P-M ( 3 / 3 )", "PNM ( 2 / 3 )", "closed", "40030 on"}));
  EXPECT_FALSE(QuickView().qv_open);
}

// The directories that end a scan, and the limit of 50 files.
TEST_F(Dravelin_Quick_View, ScanOfAnEmptyABrokenAOneFileAndASixtyFileDirectory) {
  const fs::path empty = scratch.Path() / "empty", broken = scratch.Path() / "broken",
                 one = scratch.Path() / "one", many = scratch.Path() / "many";
  for (const fs::path& d : {empty, broken, one, many}) fs::create_directories(d);
  std::ofstream(empty / "a.dat") << "1 2\n";
  std::ofstream(broken / "x.prf") << "garbage\n";
  fs::copy_file(Runs() / "nacl3.prf", one / "only.prf");
  for (int i = 0; i < 60; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%02d.prf", i);
    fs::create_symlink(Runs() / "nacl3.prf", many / name);
  }
  std::vector<std::string> seen;
  seam::Script_Menu_Command(qc::Open);
  for (const fs::path& d : {one, empty, broken, many}) {
    Scan(d);
    seam::Script_Action([&] { seen.push_back(Browsing() + " " + std::to_string(QuickView().qv_count)); });
  }
  Run();
  // (The error box shows its text without the trailing blank.)
  EXPECT_TRUE(Shown("No PRF file in the selected directory"));
  EXPECT_TRUE(Shown("Unkown format files:\r\rx.prf"));
  EXPECT_TRUE(Shown("No valid PRF file in the selected directory"));
  // The empty scans leave the last position text but no list.
  EXPECT_EQ(seen, (std::vector<std::string>{"--M ( 1 / 1 ) 1", "--M ( 1 / 1 ) 0", "--- ( 1 / 1 ) 0",
                                            "-NM ( 1 / 50 ) 50"}));
}

// Where the window's plot area puts a data point.
struct Frame {
  int width = 1, height = 1;
  std::array<float, 4> l{};
  int Px(double x) const { return static_cast<int>(std::floor(width * (0.15 + 0.7 * (x - l[0]) / (l[1] - l[0])))); }
  int Py(double y) const {
    return static_cast<int>(std::floor(height * (1.0 - (0.15 + 0.7 * (y - l[2]) / (l[3] - l[2])))));
  }
  double X(int px) const { return l[0] + (1200.0 * px / width - 180.0) / 840.0 * (l[1] - l[0]); }
  double Y(int py) const {
    return l[2] + (800.0 * (1.0 - static_cast<double>(py) / height) - 120.0) / 560.0 * (l[3] - l[2]);
  }
};

bool Near(const seam::Image& image, int x, int y, int colour, int reach = 2) {
  for (int dy = -reach; dy <= reach; ++dy)
    for (int dx = -reach; dx <= reach; ++dx)
      if (Pixel_Checks::Distance(image.At(x + dx, y + dy), wk::Colour_Of_Number(colour)) <= 40) return true;
  return false;
}

TEST_F(Dravelin_Quick_View, CurvesAndTicksAreDrawnAndTheMouseZoomsAndReturnsToTheFullView) {
  const fs::path dir = Directory();
  seam::Image picture;
  Frame full, zoomed, narrow, back;
  seam::Script_Menu_Command(qc::Open);
  Scan(dir);
  seam::Script_Action([&] {
    picture = seam::Grab_Drawing(Window());
    full = {picture.width, picture.height, QuickView().qv_drawn_limits};
  });
  // A band from 30 % to 60 % across and 40 % to 70 % down.
  seam::Script_Action([&] {
    const int w = wk::Drawing_Width(Window()), h = wk::Drawing_Height(Window());
    seam::Send_Mouse(Window(), Mouse_Action::Press, w * 3 / 10, h * 4 / 10);
    seam::Send_Mouse(Window(), Mouse_Action::Move, w / 2, h / 2);
    seam::Send_Mouse(Window(), Mouse_Action::Move, w * 6 / 10, h * 7 / 10);
  });
  seam::Script_Action([&] { seam::Send_Mouse(Window(), Mouse_Action::Release, wk::Drawing_Width(Window()) * 6 / 10,
                                             wk::Drawing_Height(Window()) * 7 / 10); });
  seam::Script_Action([&] {
    zoomed = {wk::Drawing_Width(Window()), wk::Drawing_Height(Window()), QuickView().qv_drawn_limits};
    // A band one pixel wide: narrower than 0.02 in x.
    seam::Send_Mouse(Window(), Mouse_Action::Press, 200, 100);
  });
  seam::Script_Action([&] { seam::Send_Mouse(Window(), Mouse_Action::Release, 200, 200); });
  seam::Script_Action([&] {
    narrow = {1, 1, QuickView().qv_drawn_limits};
    seam::Send_Mouse(Window(), Mouse_Action::Press, 100, 100, wk::Right_Button);
  });
  seam::Script_Action([&] { back = {1, 1, QuickView().qv_drawn_limits}; });
  Run();
  ASSERT_GT(picture.width, 100);
  const Reference ref = Reference_Of(dir / "a_nacl.prf");
  // The full view: the x range and 20 % of the y range below.
  const auto& r = full.l;
  const float y0 = *std::min_element(ref.yobs.begin(), ref.yobs.end());
  const float y1 = *std::max_element(ref.yobs.begin(), ref.yobs.end());
  EXPECT_NEAR(r[0], ref.x.front(), 1e-3);
  EXPECT_NEAR(r[1], ref.x.back(), 1e-3);
  EXPECT_NEAR(r[3], y1, 1e-2 * (y1 - y0));
  EXPECT_NEAR(r[2], y0 - 0.2 * (y1 - y0), 1e-2 * (y1 - y0));
  // The green ticks of phase 1 at each reflection, between 0.3 d and
  // 0.385 d; none half-way between two far-apart reflections.
  const Plotter_Preferences pr;
  const double d = y0 - 0.14 * (y1 - y0), row = 0.34 * d;
  int inside = 0, found = 0;
  for (const auto& f : ref.reflections) {
    if (f.pos <= r[0] || f.pos >= r[1]) continue;
    ++inside;
    found += Near(picture, full.Px(f.pos), full.Py(row), RGB(0, 128, 0), 1);
  }
  EXPECT_GT(inside, 5);
  EXPECT_EQ(found, inside);
  for (std::size_t j = 1; j < ref.reflections.size(); ++j) {
    const double a = ref.reflections[j - 1].pos, b = ref.reflections[j].pos;
    if (full.Px(b) - full.Px(a) > 20 && a > r[0] && b < r[1]) {
      EXPECT_FALSE(Near(picture, full.Px(0.5 * (a + b)), full.Py(row), RGB(0, 128, 0), 1)) << a;
    }
  }
  // The calculated curve and the difference about d at the points.
  int calc = 0, dif = 0, tried = 0;
  for (std::size_t i = 0; i < ref.x.size(); i += ref.x.size() / 40) {
    ++tried;
    calc += Near(picture, full.Px(ref.x[i]), full.Py(ref.ycalc[i]), pr.Ycalc_Colour);
    dif += Near(picture, full.Px(ref.x[i]), full.Py(d + ref.yobs[i] - ref.ycalc[i]), pr.Ydif_Colour);
  }
  EXPECT_GE(calc, tried - 2);
  EXPECT_GE(dif, tried - 2);
  // The band's corners in data; the narrow band redraws that view, the
  // right button the full one.
  const int w = zoomed.width, h = zoomed.height;
  EXPECT_NEAR(zoomed.l[0], full.X(w * 3 / 10), 1e-3 * (r[1] - r[0]));
  EXPECT_NEAR(zoomed.l[1], full.X(w * 6 / 10), 1e-3 * (r[1] - r[0]));
  EXPECT_NEAR(zoomed.l[2], full.Y(h * 7 / 10), 1e-3 * (r[3] - r[2]));
  EXPECT_NEAR(zoomed.l[3], full.Y(h * 4 / 10), 1e-3 * (r[3] - r[2]));
  EXPECT_EQ(narrow.l, zoomed.l);
  EXPECT_EQ(back.l, full.l);
}

// The axis titles by the kind of profile file: an integrated-intensity
// file is drawn against sin(theta)/lambda, as the main view names it; a
// pair distribution, of no kind the view names, has no axis titles.  Each
// title's ink (under the plot, left of it) lies where a drawing of the
// expected text in the labels' font and colour puts it.
TEST_F(Dravelin_Quick_View, TheAxisTitlesNameWhatEachKindOfProfileFileIsDrawnAgainst) {
  const fs::path dir = scratch.Path() / "kinds";
  fs::create_directories(dir);
  fs::copy_file(Data / "cubic_mono.prf", dir / "a_mono.prf");
  fs::copy_file(Data / "cubic_pdf.prf", dir / "b_pairs.prf");
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"sin(theta)/lambda", "Fcalc. - Fobs."}, {"", ""}};
  std::vector<seam::Image> shown, drawn;
  std::vector<std::string> kinds;
  const auto look = [&](std::size_t k) {
    seam::Script_Action([&, k] {
      shown.push_back(seam::Grab_Drawing(Window()));
      kinds.push_back(std::string(ORBX_Kit::Trim_Right(QuickView().qv_profile.Scat_Var)));
      const Plotter_Preferences& pr = Preferences();
      const int b = wk::Create_Bitmap(shown.back().width, shown.back().height);
      wk::Select_Bitmap(b);
      Whole_Window();
      wk::Set_Background(wk::Colour_Of_Number(pr.QuickView_Background));
      wk::Clear_Drawing();
      wk::Set_Colour(pr.LabelX_Colour);
      Set_Font(pr.LabelX_Font, pr.LabelX_Style, pr.LabelX_Size);
      wk::Set_Text_Alignment(wk::Text_Across::Centre, wk::Text_Upright::Bottom);
      wk::Draw_Text(600, 30, expected[k].first);
      wk::Set_Colour(pr.LabelY_Colour);
      Set_Font(pr.LabelY_Font, pr.LabelY_Style, pr.LabelY_Size);
      wk::Set_Text_Angle(90.0);
      wk::Set_Text_Alignment(wk::Text_Across::Centre, wk::Text_Upright::Centre);
      wk::Draw_Text(40, 400, expected[k].second);
      wk::Set_Text_Angle(0);
      wk::Set_Text_Alignment(wk::Text_Across::Left);
      drawn.push_back(seam::Grab_Bitmap(b));
      wk::Destroy_Bitmap(b);
    });
  };
  seam::Script_Menu_Command(qc::Open);
  Scan(dir);
  look(0);
  Click(qc::Next);
  look(1);
  Run();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(kinds, (std::vector<std::string>{"mono", "Distance"}));
  const wk::Colour ink = wk::Colour_Of_Number(Plotter_Preferences{}.LabelX_Colour);
  // The box and the count of the ink in columns x0..x1 and rows y0..y1.
  const auto box = [&](const seam::Image& a, int x0, int x1, int y0, int y1) {
    Pixel_Checks::Ink_Box b;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        if (Pixel_Checks::Distance(a.At(x, y), ink) <= 60) {
          b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x);
          b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
          ++b.count;
        }
    return b;
  };
  for (std::size_t k = 0; k < 2; ++k) {
    const seam::Image &a = shown[k], &r = drawn[k];
    ASSERT_GT(a.width, 300);
    // Under the tick numbers (below 75 of the 800 units) and left of them
    // (within 90 of the 1200).
    const int under = a.height - a.height * 75 / 800, beside = a.width * 90 / 1200;
    for (const auto& [x0, x1, y0, y1] : {std::array<int, 4>{0, a.width - 1, under, a.height - 1},
                                         std::array<int, 4>{0, beside, 0, a.height - 1}}) {
      const auto got = box(a, x0, x1, y0, y1), want = box(r, x0, x1, y0, y1);
      if (expected[k].first.empty()) {
        EXPECT_EQ(got.count, 0) << "no title for " << kinds[k];
        continue;
      }
      ASSERT_GT(want.count, 30) << expected[k].first;
      EXPECT_NEAR(got.x0, want.x0, 2) << expected[k].first << " / " << expected[k].second;
      EXPECT_NEAR(got.x1, want.x1, 2) << expected[k].first << " / " << expected[k].second;
      EXPECT_NEAR(got.y0, want.y0, 2) << expected[k].first << " / " << expected[k].second;
      EXPECT_NEAR(got.y1, want.y1, 2) << expected[k].first << " / " << expected[k].second;
      EXPECT_NEAR(got.count, want.count, 0.1 * want.count) << expected[k].first << " / " << expected[k].second;
    }
  }
}

// The Quick View's switch of the excluded regions in a whole run: the
// preferences file holds it off, but the start-up's reset of the profile
// list turns it on (an excluded region of the file shown is hatched in
// the Quick View's colour of the regions, read from the file, over the
// whole height); the file read again turns it off (no region drawn); the
// next reset (a new file in the main window) turns it on again.
TEST_F(Dravelin_Quick_View, TheExcludedRegionsSwitchHidesOrShowsThemAndTheResetTurnsItOn) {
  const fs::path dir = Directory();
  const wk::Colour hatch{200, 120, 40};
  Preferences().QuickView_Show_Refl = false;
  Preferences().QuickView_Refl_Colour = wk::Colour_Number(hatch);
  bool error = true;
  std::string message;
  Write_Preferences_File(error, message, "global");
  ASSERT_FALSE(error) << message;
  Preferences() = Plotter_Preferences{};
  std::vector<seam::Image> pictures;
  std::vector<bool> switches;
  const auto draw = [&] {
    QuickView_State& q = QuickView();
    const auto& l = q.qv_full_limits;
    q.qv_companion.N_Excl = 1;
    q.qv_companion.Excl_Low[0] = l[0] + 0.4f * (l[1] - l[0]);
    q.qv_companion.Excl_High[0] = l[0] + 0.6f * (l[1] - l[0]);
    QuickView_Plot_Entry(l[0], l[1], l[2], l[3]);
    pictures.push_back(seam::Grab_Drawing(Window()));
    switches.push_back(Preferences().QuickView_Show_Refl);
  };
  seam::Script_Menu_Command(qc::Open);
  Scan(dir);
  seam::Script_Action([&] {
    draw();
    bool failed = true;
    std::string why;
    Read_Preferences_File(Global_Preferences_File(), failed, why);
    EXPECT_FALSE(failed) << why;
    draw();
    Reset_All_Profiles();
    draw();
  });
  Run();
  ASSERT_EQ(pictures.size(), 3u);
  EXPECT_EQ(switches, (std::vector<bool>{true, false, true}));
  for (std::size_t k = 0; k < 3; ++k) {
    const seam::Image& img = pictures[k];
    const int x0 = static_cast<int>(img.width * (0.15 + 0.7 * 0.4)) + 2,
              x1 = static_cast<int>(img.width * (0.15 + 0.7 * 0.6)) - 2;
    long inside = 0, outside = 0;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) {
        const bool h = Pixel_Checks::Distance(img.At(x, y), hatch) <= 30;
        if (x >= x0 && x <= x1) inside += h;
        else if (x < x0 - 5 || x > x1 + 5) outside += h;  // (beyond its edges' lines)
      }
    EXPECT_EQ(inside > 200, k != 1) << "picture " << k;
    EXPECT_LT(outside, 20) << "picture " << k;
    if (::testing::Test::HasFailure()) seam::Write_Png(img, "quick_view_regions_" + std::to_string(k) + ".png");
  }
}

// A title longer than the window is shortened with an ellipsis: it is
// drawn inside the window with room at both ends.
TEST_F(Dravelin_Quick_View, ALongTitleIsShortenedInsideTheWindow) {
  const fs::path d = scratch.Path() / "long";
  fs::create_directories(d);
  {
    std::ifstream in(Runs() / "nacl3.prf");
    std::ofstream out(d / "long.prf");
    std::string line;
    std::getline(in, line);
    out << std::string(6, ' ') << "A title of a pattern " << std::string(140, 'W') << " CELL: 5.64 5.64 5.64\n";
    while (std::getline(in, line)) out << line << "\n";
  }
  seam::Image picture;
  seam::Script_Menu_Command(qc::Open);
  Scan(d);
  seam::Script_Action([&] { picture = seam::Grab_Drawing(Window()); });
  Run();
  ASSERT_GT(picture.width, 100);
  const wk::Colour title = wk::Colour_Of_Number(Plotter_Preferences{}.Title_Colour);
  int first = picture.width, last = -1;
  for (int y = picture.height / 50; y <= picture.height * 14 / 100; ++y)
    for (int x = 0; x < picture.width; ++x)
      if (Pixel_Checks::Distance(picture.At(x, y), title) <= 40) first = std::min(first, x), last = std::max(last, x);
  EXPECT_GT(last - first, picture.width / 2);
  EXPECT_GT(first, 3);
  EXPECT_LT(last, picture.width - 4);
}

TEST_F(Dravelin_Quick_View, CopyIntoTheMainWindowKeepsTheMergeRuleAndAsksBeforeOverwriting) {
  const fs::path dir = Directory();
  std::vector<std::string> seen;
  const auto look = [&] {
    const Profile_List& l = List();
    seen.push_back(std::to_string(l.nperfiles) + " " + Root().Plot_Mode +
                   (l.nperfiles ? " " + std::string(ORBX_Kit::Trim(l.Companions[1].File_Name)) : ""));
  };
  seam::Script_Menu_Command(qc::Open);
  Scan(dir);
  Click(qc::To_Main);  // a_nacl into the empty main window
  seam::Script_Action(look);
  Click(qc::Next);
  Click(qc::Next);
  Click(qc::To_Main);  // the pair-distribution file is refused
  seam::Script_Action(look);
  Click(qc::Previous);
  seam::Script_Action([] { seam::Queue_Box_Answer(wk::Pressed_No); });
  Click(qc::To_Main);  // b_nacl, not over a_nacl
  seam::Script_Action(look);
  seam::Script_Action([] { seam::Queue_Box_Answer(wk::Pressed_Yes); });
  Click(qc::To_Main);  // b_nacl over a_nacl
  seam::Script_Action(look);
  // Not in the 3D modes.
  seam::Script_Action([] { Root().Plot_Mode = "graph3d"; });
  Click(qc::To_Main);
  seam::Script_Action([&] {
    look();
    Root().Plot_Mode = "single";
  });
  Run();
  EXPECT_EQ(seen, (std::vector<std::string>{"1 single a_nacl.prf", "1 single a_nacl.prf",
                                            "1 single a_nacl.prf", "1 single b_nacl.prf",
                                            "1 graph3d b_nacl.prf"}));
  EXPECT_TRUE(Shown("Unable to add profile to main\rwindow in mode 2D contour, 3D, 3D Surf\ror fitting"));
  EXPECT_TRUE(Shown("The main window contain a PRF profile:\r\ra_nacl.prf\r\rDo you want overwrite this profile?"));
  // The refusal is the x-space rule's for a distance file in 2theta.
  const Merge_Outcome refusal = Merge_Rule("2theta", "Distance");
  ASSERT_EQ(refusal.action, Merge_Action::Refuse);
  EXPECT_TRUE(Shown(std::string(ORBX_Kit::Trim_Right(refusal.message))));
  // The window keeps the file as read.
  EXPECT_EQ(QuickView().qv_companion.File_Name, "b_nacl.prf");
}

TEST_F(Dravelin_Quick_View, TheCloseBoxClosesTheWindowAndOffersTheCommandAgain) {
  std::vector<std::string> seen;
  seam::Image empty;
  seam::Script_Menu_Command(qc::Open);
  int window = 0;
  seam::Script_Action([&] {
    empty = seam::Grab_Drawing(Window());
    window = Window();
    seam::Click_Close_Box(window);
  });
  seam::Script_Action([&] {
    seen.push_back(wk::Window_Exists(window) ? "open" : "closed");
    seen.push_back(wk::Menu_Enabled(qc::Open) ? "on" : "off");
    seen.push_back(QuickView().qv_open ? "qv" : "-");
  });
  // Opened again: a new window, empty.
  seam::Script_Menu_Command(qc::Open);
  seam::Script_Action([&] { seen.push_back(Browsing()); });
  Click(qc::Close);
  Run();
  EXPECT_EQ(seen, (std::vector<std::string>{"closed", "on", "-", "--- "}));
  // The invitation: black letters about the centre on the background.
  ASSERT_GT(empty.width, 100);
  const wk::Colour background = wk::Colour_Of_Number(Plotter_Preferences{}.QuickView_Background);
  EXPECT_TRUE(Pixel_Checks::Pixel_Is(empty, 5, 5, background));
  EXPECT_TRUE(Pixel_Checks::Pixel_Is(empty, empty.width / 2, empty.height / 5, background));
  long ink = 0;
  for (int y = empty.height / 2 - 15; y < empty.height / 2 + 15; ++y)
    for (int x = empty.width / 4; x < 3 * empty.width / 4; ++x)
      ink += Pixel_Checks::Distance(empty.At(x, y), wk::Colour{0, 0, 0}) < 60;
  EXPECT_GT(ink, 50);
}

}  // namespace
