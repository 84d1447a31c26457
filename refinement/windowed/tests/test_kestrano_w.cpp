// KestranoW driven as a user drives it: the real main window, menus, text
// pane, dialogs and file selectors on Qt's offscreen platform, answered and
// clicked through the window kit's test seam, on the bundled example.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/pattern_record.h"
#include "engine/global_search/global_search.h"
#include "engine/profiles/profiles.h"
#include "engine/run/front_end_state.h"
#include "engine/run/run_messages.h"
#include "engine/tests/support/engine_test_support.h"
#include "engine/tests/support/simulated_examples.h"
#include "os/os.h"
#include "os/tests/support/wait_for.h"
#include "support/kestrano_w_example.h"
#include "support/pixel_checks.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"
#include "windowed/live_plot.h"
#include "windowed/sequential_windowed.h"
#include "windowed/windowed_main.h"
#include "windowed/windowed_messages.h"

namespace {

namespace fs = std::filesystem;
namespace wk = Window_Kit;
namespace seam = Window_Kit::Test_Seam;
using namespace Windowed_Front_End;

using namespace Kestrano_W_Example;

class Kestrano_W : public ::testing::Test {
 protected:
  Engine_Test::Scratch_Directory scratch;
  Engine_Test::Env_Setting home{"HOME", scratch.Path().string()};
  Engine_Test::Env_Setting installation{"KESTRANO", std::nullopt};
  void SetUp() override { seam::Clear_Records(); }
  void TearDown() override { File_Units::Close_All_Units(); }
  // The program on `args` after what the test has scripted; then the
  // text pane and the mode's check marks are read as the user sees them
  // last, and the user exits.  The program's exit status.
  int Run_Program(const std::vector<std::string>& args) {
    seam::Script_Action([this] {
      pane_ = wk::Pane_Lines(0);
      sequential_checked_ = wk::Menu_Checked(Sequential_Command);
      normal_checked_ = wk::Menu_Checked(Normal_Command);
    });
    seam::Script_Menu_Command(Exit_Command);
    return Windowed_Main(args);
  }
  const std::vector<std::string>& Pane() const { return pane_; }
  std::vector<std::string> pane_;
  bool sequential_checked_ = false, normal_checked_ = false;
};

// The words of a command-line argument and the window's size.
TEST(Windowed_Arguments, CodeOfTheControlFileAndWindowSize) {
  struct Case {
    const char* argument;
    const char* code;
  } cases[] = {
      {"x.pcr", "x"},     {"x.PCR", "x"},     {"x.Pcr", "x"},     {"x.PCr", "x"},
      {"x.pCR", "x.pCR"}, {"x.new", "x.new"}, {"dir/x", "dir/x"}, {"\"my run.pcr\"", "my run"},
      {"a.b.pcr", "a.b"}};
  for (const Case& c : cases) EXPECT_EQ(Code_Of_Argument(c.argument), c.code) << c.argument;
  EXPECT_EQ(Shortened(1920, 0.5f), 960);
  EXPECT_EQ(Shortened(1080, 0.5f), 540);
  EXPECT_EQ(Shortened(1001, 0.7f), 701);
}

// The windowed reading of a series line splits the data code at its last
// point and takes five option characters only.
TEST(Windowed_Arguments, TheSeriesLineAsTheWindowedBuildReadsIt) {
  namespace ss = Sequential_Series;
  const auto s =
      ss::Parse_Series_Line("code run.5.xy 1 3 nnnnN 10 -temp t.dat", ss::Line_Dialect::Windowed);
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->data_root, "run.5");
  EXPECT_EQ(s->data_ext, ".xy");
  EXPECT_EQ(s->numfile, 10);
  EXPECT_EQ(s->temperature_file, "t.dat");
  const auto c = ss::Parse_Series_Line("code run.5.xy 1 3 nnnnN 10", ss::Line_Dialect::Console);
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(c->data_root, "run");
  EXPECT_EQ(c->numfile, 0);
}

// "Load" looks into the head of the chosen control file: a multi-pattern
// file or a job of integrated intensities needs no data file; any other
// job goes through the search by the code and then the data-file selector.
TEST_F(Kestrano_W, LoadAsksForADataFileOnlyWhenTheControlFileNeedsOne) {
  struct Case {
    const char* head;
    bool data_selector;
  } cases[] = {
      {"COMM t\n!Job Npr\n   2   7\n", false}, {"COMM t\n!Job Npr\n   3   7\n", false},
      {"COMM t\n!Job Npr\n  -3   7\n", false}, {"COMM t\nNPATT 2 1 1\n!Job\n   0   7\n", false},
      {"COMM t\n!Job Npr\n  -2   7\n", true},  {"COMM t\n! a remark\nW_PAT 1\n   0   7\n", true}};
  wk::Open_Root_Window({.title = "Kestrano Program"});
  wk::Make_Text_Pane(0, wk::Pane_Mode::Read_Only);
  Set_Message_Pane(0);
  for (const Case& c : cases) {
    seam::Clear_Records();
    Engine_Test::Write_Text_File("x.pcr", c.head);
    seam::Queue_File_Answer({(scratch.Path() / "x.pcr").string()});
    if (c.data_selector) seam::Queue_File_Cancel();
    EXPECT_EQ(Select_Input_Files(), c.data_selector ? -1 : 0) << c.head;
    const auto& selectors = seam::Shown_File_Selectors();
    ASSERT_EQ(selectors.size(), c.data_selector ? 2u : 1u) << c.head;
    EXPECT_EQ(selectors[0].title, "Select input PCR file");
    EXPECT_EQ(selectors[0].filter, "PCR files|*.pcr;*.new|");
    if (c.data_selector) {
      EXPECT_EQ(selectors[1].title, "Select data file");
    }
    EXPECT_EQ(Run_Services::Front_End().pcr_code, "x") << c.head;
    EXPECT_TRUE(seam::Shown_Boxes().empty()) << c.head;
    EXPECT_EQ(seam::Unanswered_Count(), 0);
  }
  // A data file under the code's name is found without a selector; the
  // first of the list wins.
  seam::Clear_Records();
  Engine_Test::Write_Text_File("x.pcr", "COMM t\n   0   7\n");
  Engine_Test::Write_Text_File("x.xrdml", "");
  Engine_Test::Write_Text_File("x.dat", "");
  seam::Queue_File_Answer({(scratch.Path() / "x.pcr").string()});
  EXPECT_EQ(Select_Input_Files(), 0);
  EXPECT_EQ(seam::Shown_File_Selectors().size(), 1u);
  EXPECT_EQ(Run_Services::Front_End().data_ext[1], ".dat");
  wk::Close_Root_Window();
}

// A control file chosen by "Load" that gives no job code is named in the
// box "! Error reading the <file> file !" (that line alone), and the
// selection goes on with its code's data file; the run then stops at the
// control file, saying why with the line, and the program ends.  A ".new"
// file is copied over the ".pcr" of its name first, and that is the file
// read.
TEST_F(Kestrano_W, ALoadedFileThatCannotBeReadIsNamedAndTheRunStopsAtIt) {
  Copy_Example(scratch.Path());
  const fs::path other = scratch.Path() / "other";
  fs::create_directories(other);
  // The head of an executable.
  const std::string elf("\177ELF\2\1\1\0\0\0\0\0\0\0\0\0\3\0>\0\1\0\0\0", 24);
  const struct {
    const char* file;
    std::string text;
    const char* read;  // the file named in the box
  } cases[] = {
      {"elf.pcr", elf, "elf.pcr"},
      {"late.pcr", std::string("COMM t\n!Job\n\0\x01\x02  7\n", 19), "late.pcr"},
      {"title.pcr", "COMM only a title\n", "title.pcr"},
      {"nojob.pcr", "COMM t\n! Job Npr\nNPATT 1 1\n  x   7\n", "nojob.pcr"},
      {"empty.pcr", "", "empty.pcr"},
      {"nacl.new", elf, "nacl.pcr"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    seam::Clear_Records();
    Engine_Test::Write_Text_File(other / c.file, c.text);
    // A data file under each code: the selection needs no selector for it.
    fs::copy_file(scratch.Path() / "nacl.dat", (other / c.file).replace_extension(".dat"),
                  fs::copy_options::overwrite_existing);
    seam::Queue_File_Answer({(other / c.file).string()});
    seam::Script_Menu_Command(Load_Command);
    EXPECT_EQ(Run_Program({}), Run_Services::Fatal_Stop_Status);
    const auto& boxes = seam::Shown_Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].title, "Error Message");
    EXPECT_EQ(boxes[0].text, "! Error reading the " + std::string(c.read) + " file !");
    EXPECT_EQ(boxes[1].title, "Stop/Warning Box");
    EXPECT_EQ(seam::Shown_File_Selectors().size(), 1u);
    // The listing of the run says why it stopped.
    const auto out = Engine_Test::Read_Lines((other / c.read).replace_extension(".out"));
    EXPECT_TRUE(Has(out, " => Run stopped: ")) << c.read;
    EXPECT_EQ(seam::Unanswered_Count(), 0);
    File_Units::Close_All_Units();
    ASSERT_TRUE(OS::Change_Directory(scratch.Path().string()));
  }
  EXPECT_EQ(Engine_Test::Read_Lines(other / "nacl.pcr"),
            Engine_Test::Read_Lines(other / "nacl.new"));
}

// The lines of a text file without those that carry the date, the time
// of day or the CPU time of the run: the listing's and summary's date
// lines, their "Run finished at" line and the CPU-time report (seconds
// and minutes).  No other line differs: both programs print the same
// banner in these files.
std::vector<std::string> Without_Times(const fs::path& file) {
  std::vector<std::string> kept;
  for (const std::string& l : Engine_Test::Read_Lines(file))
    if (l.find("Date:") == std::string::npos && l.find("Run finished at:") == std::string::npos &&
        l.find("CPU Time") == std::string::npos && !l.ends_with(" minutes"))
      kept.push_back(l);
  return kept;
}

// The sequential command chosen and its dialog answered for a series of
// the control file nacl over the data files `data_code` numbered `first`
// to `last`, each run's profile file kept under its own name when
// `save_prf`.
void Answer_Series(const std::string& data_code, long long first, long long last,
                   bool save_prf = false) {
  seam::Script_Menu_Command(Sequential_Command);
  seam::Script_Menu_Command(Load_Command);
  seam::Dialog_Answer answer{.dialog = Sequential_Dialog,
                             .entries = {{Field_Pcr_Code, std::string("nacl")},
                                         {Field_Data_Code, data_code},
                                         {Field_First, first},
                                         {Field_Last, last}}};
  if (save_prf) answer.entries.push_back({Field_Save_Prf, true});
  seam::Queue_Dialog_Answer(std::move(answer));
}

void Expect_Same_File(const fs::path& a, const fs::path& b) {
  const auto la = Without_Times(a), lb = Without_Times(b);
  ASSERT_FALSE(la.empty()) << a;
  EXPECT_EQ(la.size(), lb.size()) << a;
  for (std::size_t i = 0; i < std::min(la.size(), lb.size()); ++i)
    if (la[i] != lb[i]) {
      ADD_FAILURE() << a.filename() << " line " << i + 1 << ":\n" << la[i] << "\n" << lb[i];
      break;
    }
}

// The example given on the command line runs at once, with the program's
// banner and the run's lines in the text pane, and leaves the outputs that
// KestranoC leaves for the same control file and data.
TEST_F(Kestrano_W, TheExampleRunsFromTheCommandLineAsKestranoCRunsIt) {
  const fs::path console = scratch.Path() / "console", windowed = scratch.Path() / "windowed";
  Copy_Example(console);
  Copy_Example(windowed);
  ASSERT_TRUE(OS::Change_Directory(console.string()));
  ASSERT_EQ(OS::Run_Program({std::getenv("KESTRANOC"), "nacl", "nacl.dat", "run"}, true), 0);
  ASSERT_TRUE(OS::Change_Directory(windowed.string()));
  Run_Program({"nacl"});
  const auto pane = Pane();
  EXPECT_TRUE(Has(pane, " =>  ** PROGRAM Kestrano.2k (Version 5.30 - Mar2012-VKR QTM) **"));
  EXPECT_TRUE(Has(pane, " =>              (Multi_Pattern:  Linux-version)"));
  EXPECT_TRUE(Has(pane, " => Normal end, final calculations and writing..."));
  EXPECT_EQ(seam::Unanswered_Count(), 0);
  EXPECT_TRUE(seam::Shown_File_Selectors().empty());
  for (const char* f : {"nacl.out", "nacl.sum", "nacl.prf", "nacl.pcr"})
    Expect_Same_File(windowed / f, console / f);
  // The directory file holds the working directory and the code.
  const auto dir = Engine_Test::Read_Lines(scratch.Path() / ".kestrano_dir");
  ASSERT_EQ(dir.size(), 2u);
  EXPECT_EQ(dir[0], windowed.string() + "/");
  EXPECT_EQ(dir[1], "nacl");
}

// The caption of the plot gives the cycle the run ended at, which the
// pane's last " Writing results for cycle" line names, not the last cycle
// the control file allows: on a command-line start, after a zoom, after a
// resize, after File > Load (which refines again from the new file) and
// after a restore with the right button.
TEST_F(Kestrano_W, TheCaptionShowsTheCycleTheRunEndedAt) {
  namespace lp = Windowed_Live_Plot;
  Copy_Example(scratch.Path());
  std::vector<std::pair<std::string, int>> seen;  // the caption, the run's last cycle
  const auto take = [&seen] {
    int last = 0;
    for (const std::string& l : wk::Pane_Lines(0))
      if (const std::size_t at = l.find(" Writing results for cycle"); at != std::string::npos)
        last = std::stoi(l.substr(at + 26));
    seen.emplace_back(lp::Plot_State().plot_caption, last);
  };
  seam::Script_Action(take);
  seam::Script_Action([] {
    const int w = wk::Drawing_Width(0), h = wk::Drawing_Height(0);
    Drag(0, {{w * 4 / 10, h * 3 / 10}, {w * 6 / 10, h * 7 / 10}});
  });
  seam::Script_Action(take);
  seam::Script_Resize(0, 900, 700);
  seam::Script_Action(take);
  seam::Queue_File_Answer({(scratch.Path() / "nacl.pcr").string()});
  seam::Script_Menu_Command(Load_Command);
  seam::Script_Action(take);
  seam::Script_Action(
      [] { seam::Send_Mouse(0, seam::Mouse_Action::Press, 10, 10, wk::Right_Button); });
  seam::Script_Action(take);
  Run_Program({"nacl"});
  ASSERT_EQ(seen.size(), 5u);
  // The example converges well before the 30 cycles it allows.
  EXPECT_GT(seen[0].second, 1);
  EXPECT_LT(seen[0].second, 30);
  for (const auto& [caption, last] : seen)
    EXPECT_EQ(caption.substr(0, 9), Format_IO::Write("(a,i3)", "Cycle:", last)) << caption;
  EXPECT_EQ(seam::Unanswered_Count(), 0);
}

// Where a point of the plot units falls in the pane, in the frame that the
// limits give: the plot takes 0.15 to 0.85 of the pane each way, its y
// units run from three bands under y_min to one band over y_max.
struct Frame_Map {
  Windowed_Live_Plot::Plot_Limits_Values l;
  int width = 0, height = 0;
  double Px(double x) const { return (0.15 + 0.7 * (x - l.x_min) / (l.x_max - l.x_min)) * width; }
  double Py(double y) const {
    const double lo = l.y_min - 3.0 * l.y_offset, hi = l.y_max + l.y_offset;
    return (0.85 - 0.7 * (y - lo) / (hi - lo)) * height;
  }
  double X_At(double px) const { return l.x_min + (px / width - 0.15) / 0.7 * (l.x_max - l.x_min); }
  double Y_At(double py) const {
    const double lo = l.y_min - 3.0 * l.y_offset, hi = l.y_max + l.y_offset;
    return lo + (1.0 - py / height - 0.15) / 0.7 * (hi - lo);
  }
};

// The plot's colours.
constexpr wk::Colour Observed = wk::Red, Calculated = wk::Black, Difference = wk::Blue,
                     Mark = {0, 128, 0};

// A pixel of the colour (within a smoothed edge's tolerance) within `r`
// pixels of (x, y).
bool Near(const seam::Image& image, double x, double y, wk::Colour colour, int r = 3) {
  for (int dy = -r; dy <= r; ++dy)
    for (int dx = -r; dx <= r; ++dx)
      if (Pixel_Checks::Distance(image.At(static_cast<int>(x) + dx, static_cast<int>(y) + dy),
                                 colour) <= 60)
        return true;
  return false;
}

// A drag with the left button over the plot zooms into the rectangle; the
// picture then shows the observed points, the calculated and difference
// curves and the reflection marks at the places the run's data give.
TEST_F(Kestrano_W, AZoomShowsTheCurvesAndTheMarksWhereTheDataSay) {
  namespace lp = Windowed_Live_Plot;
  Copy_Example(scratch.Path());
  Frame_Map full, zoomed;
  seam::Image image;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  seam::Script_Action([&] {
    full = {lp::Plot_State().Plot_Limits, wk::Drawing_Width(0), wk::Drawing_Height(0)};
    // From 45 % to 55 % of the width (2-theta of about 53 to 67 degrees),
    // and from 20 % to 80 % of the height.
    x0 = full.width * 45 / 100, x1 = full.width * 55 / 100;
    y0 = full.height * 20 / 100, y1 = full.height * 80 / 100;
    Drag(0, {{x0, y0}, {(x0 + x1) / 2, (y0 + y1) / 2}, {x1, y1}});
  });
  seam::Script_Action([&] {
    zoomed = {lp::Plot_State().Plot_Limits, wk::Drawing_Width(0), wk::Drawing_Height(0)};
    image = seam::Grab_Drawing(0);
    // A click without a move ends a zoom and changes nothing.
    seam::Send_Mouse(0, seam::Mouse_Action::Press, x0, y0);
    seam::Send_Mouse(0, seam::Mouse_Action::Release, x0, y0);
  });
  lp::Plot_Limits_Values clicked, restored;
  seam::Script_Action([&] {
    clicked = lp::Plot_State().Plot_Limits;
    // The right button restores the whole pattern.
    seam::Send_Mouse(0, seam::Mouse_Action::Press, x1, y1, wk::Right_Button);
  });
  seam::Script_Action([&] { restored = lp::Plot_State().Plot_Limits; });
  Run_Program({"nacl"});
  ASSERT_GT(full.width, 100);
  ASSERT_EQ(image.width, zoomed.width);
  // The zoom's limits are the corners of the drag in the full frame.
  const double px = (full.l.x_max - full.l.x_min) / (0.7 * full.width);
  const double py = (full.Y_At(0) - full.Y_At(1));
  EXPECT_NEAR(zoomed.l.x_min, full.X_At(x0), 1.5 * px);
  EXPECT_NEAR(zoomed.l.x_max, full.X_At(x1), 1.5 * px);
  EXPECT_NEAR(zoomed.l.y_max, full.Y_At(y0), 1.5 * py);
  EXPECT_NEAR(zoomed.l.y_min, full.Y_At(y1), 1.5 * py);
  EXPECT_NEAR(zoomed.l.y_offset, 0.08f * (zoomed.l.y_max - zoomed.l.y_min), 1e-3f * py);
  EXPECT_EQ(clicked, zoomed.l);
  EXPECT_EQ(restored, full.l);
  EXPECT_NE(full.l, zoomed.l);

  const Data_Model::Dynamic_Arrays& a = Data_Model::Arrays();
  const int npts = Data_Model::Pattern(1).NPTS;
  ASSERT_EQ(npts, 5001);
  // The highest observed point and the highest calculated one inside the
  // zoom, and the difference curve under the pattern at the first.
  int obs = 0, calc = 0;
  for (int i = 1; i <= npts; ++i) {
    const float x = a.TXV(i, 1);
    if (x <= zoomed.l.x_min || x >= zoomed.l.x_max) continue;
    if (a.Y(i, 1) < zoomed.l.y_max && (obs == 0 || a.Y(i, 1) > a.Y(obs, 1))) obs = i;
    if (a.YC(i, 1) < zoomed.l.y_max && (calc == 0 || a.YC(i, 1) > a.YC(calc, 1))) calc = i;
  }
  ASSERT_NE(obs, 0);
  ASSERT_GT(a.Y(obs, 1), zoomed.l.y_min);
  EXPECT_TRUE(Near(image, zoomed.Px(a.TXV(obs, 1)), zoomed.Py(a.Y(obs, 1)), Observed))
      << a.TXV(obs, 1) << " " << a.Y(obs, 1);
  EXPECT_TRUE(Near(image, zoomed.Px(a.TXV(calc, 1)), zoomed.Py(a.YC(calc, 1)), Calculated))
      << a.TXV(calc, 1) << " " << a.YC(calc, 1);
  const float band = zoomed.l.y_min - 2.0f * zoomed.l.y_offset;
  EXPECT_TRUE(Near(image, zoomed.Px(a.TXV(obs, 1)), zoomed.Py(a.Y(obs, 1) + band - a.YC(obs, 1)),
                   Difference));
  // No curve where the data put none: over the highest observed point,
  // half-way to the top of the plot.
  EXPECT_FALSE(Near(image, zoomed.Px(a.TXV(obs, 1)),
                    zoomed.Py(0.5 * (a.Y(obs, 1) + zoomed.l.y_max + zoomed.l.y_offset)), Calculated,
                    1));
  // A green mark under every reflection inside the zoom, between y_min
  // and the difference curve; none half-way between two marks.
  int marks = 0;
  const int count = Profiles::Pattern_Reflection_Count(1);
  for (int j = 1; j <= count; ++j) {
    const float x = a.REFS(j, 2, 1);
    if (x <= zoomed.l.x_min || x >= zoomed.l.x_max) continue;
    bool seen = false;
    for (double y = zoomed.Py(zoomed.l.y_min); y <= zoomed.Py(band); y += 1.0)
      seen = seen || Near(image, zoomed.Px(x), y, Mark, 1);
    EXPECT_TRUE(seen) << "reflection at " << x;
    ++marks;
  }
  EXPECT_GE(marks, 3);
  EXPECT_FALSE(Near(image, zoomed.Px(0.5 * (zoomed.l.x_min + zoomed.l.x_max)) + 0.5,
                    zoomed.Py(zoomed.l.y_min - 0.5f * zoomed.l.y_offset), Mark, 1));
  EXPECT_EQ(seam::Unanswered_Count(), 0);
}

// An annealing run (Ls2 4): the live plot shows the observed integrated
// intensities (red) and those of the configuration at the last
// temperature (black) against sin(theta)/lambda, and the run leaves the
// files KestranoC writes for the same control file.
TEST_F(Kestrano_W, AnAnnealingPlotsObservedAgainstCalculatedIntensities) {
  namespace lp = Windowed_Live_Plot;
  const fs::path data =
      fs::path(ORBX_TEST_DATA_DIR) / ".." / "engine" / "global_search" / "tests" / "data";
  const fs::path console = scratch.Path() / "console", windowed = scratch.Path() / "windowed";
  for (const fs::path& dir : {console, windowed}) {
    fs::create_directories(dir);
    fs::copy_file(data / "live_plot.pcr", dir / "sa.pcr");
    fs::copy_file(data / "annealing.int", dir / "sa.int");
  }
  ASSERT_TRUE(OS::Change_Directory(console.string()));
  ASSERT_EQ(OS::Run_Program({std::getenv("KESTRANOC"), "sa", "sa.int", "run"}, true), 0);
  ASSERT_TRUE(OS::Change_Directory(windowed.string()));
  seam::Image image;
  Frame_Map frame;
  seam::Script_Action([&] {
    frame = {lp::Plot_State().Plot_Limits, wk::Drawing_Width(0), wk::Drawing_Height(0)};
    image = seam::Grab_Drawing(0);
  });
  Run_Program({"sa"});
  for (const char* f : {"sa.anl", "sa.cfg", "sa1.so", "sa.pcr"})
    Expect_Same_File(windowed / f, console / f);
  ASSERT_GT(frame.width, 100);
  const Data_Model::Dynamic_Arrays& a = Data_Model::Arrays();
  const int n = Global_Search::Plot_Point_Count();
  ASSERT_EQ(n, 352);
  // The strongest observation and the strongest calculated value.
  int obs = 1, calc = 1;
  for (int i = 1; i <= n; ++i) {
    if (a.Y(i, 1) > a.Y(obs, 1)) obs = i;
    if (a.YC(i, 1) > a.YC(calc, 1)) calc = i;
  }
  EXPECT_TRUE(Near(image, frame.Px(a.TXV(obs, 1)), frame.Py(a.Y(obs, 1)), Observed))
      << a.TXV(obs, 1) << " " << a.Y(obs, 1);
  EXPECT_TRUE(Near(image, frame.Px(a.TXV(calc, 1)), frame.Py(a.YC(calc, 1)), Calculated))
      << a.TXV(calc, 1) << " " << a.YC(calc, 1);
  // The calculated values are not the observed ones: a random start.
  EXPECT_NE(a.Y(obs, 1), a.YC(obs, 1));
  EXPECT_EQ(seam::Unanswered_Count(), 0);
}

// Dialog 101 sets up a series over three zero-padded data files: each is
// refined in turn from the control file the run before wrote, its
// chi-squared shown on the pane, its profile file kept under its own name,
// and the run's lines written to the log.
TEST_F(Kestrano_W, ASeriesFromTheSequentialDialogRunsEveryFileInTurn) {
  Copy_Example(scratch.Path(), "nacl001.dat");
  for (const char* f : {"nacl002.dat", "nacl003.dat"}) fs::copy_file("nacl001.dat", f);
  Answer_Series("nacl", 1, 3, true);
  Run_Program({});
  ASSERT_EQ(seam::Shown_Dialogs().size(), 1u);
  EXPECT_EQ(seam::Shown_Dialogs()[0].title, "Kestrano Sequential Options");
  EXPECT_TRUE(sequential_checked_);
  EXPECT_FALSE(normal_checked_);
  const auto pane = Pane();
  std::vector<std::string> processed;
  for (const std::string& l : pane)
    if (l.find(" ## Kestrano processing ") != std::string::npos) processed.push_back(l);
  ASSERT_EQ(processed.size(), 3u);
  for (int n = 1; n <= 3; ++n) {
    const std::string& l = processed[static_cast<std::size_t>(n - 1)];
    EXPECT_EQ(l.find("nacl00" + std::to_string(n) + ".dat"), 32u) << l;
    EXPECT_EQ(l.find(": Chi2 = "), 62u) << l;
    EXPECT_TRUE(fs::exists("nacl00" + std::to_string(n) + ".prf"));
  }
  EXPECT_TRUE(Has(pane, " => Number of processed files:       3"));
  EXPECT_TRUE(Has(pane, " => Normal end...Details in nacl.log file"));
  // The runs' lines went to the log, not to the pane.
  EXPECT_FALSE(Has(pane, "Reading control file"));
  File_Units::Flush(Sequential_Series::Log_Unit);
  const auto log = Engine_Test::Read_Lines("nacl.log");
  EXPECT_EQ(Count(log, std::string(80, '-')), 3);
  EXPECT_EQ(Count(log, " => Reading control file *.PCR ..."), 3);
  EXPECT_TRUE(Has(log, " => Analysis of data files of code: nacl"));
  EXPECT_FALSE(fs::exists("nacl.out"));
  EXPECT_FALSE(fs::exists("nacl.sum"));
  EXPECT_EQ(seam::Unanswered_Count(), 0);
}

// A series whose log cannot be written over (an older log no one may
// write) stops before its first run: the box and the pane name the log and
// why, and the older log stays as it was.
TEST_F(Kestrano_W, ASeriesWhoseLogIsWriteProtectedSaysWhy) {
  Copy_Example(scratch.Path(), "nacl001.dat");
  Engine_Test::Write_Text_File("nacl.log", "an older log\n");
  ASSERT_EQ(::chmod("nacl.log", 0444), 0);
  Answer_Series("nacl", 1, 1);
  Run_Program({});
  ASSERT_EQ(seam::Shown_Boxes().size(), 1u);
  const std::string box = seam::Shown_Boxes()[0].text;
  EXPECT_EQ(box.find(" => Error opening file: nacl.log\n => "), 0u) << box;
  EXPECT_NE(box.find("write-protected"), std::string::npos) << box;
  EXPECT_TRUE(Has(Pane(), box.substr(box.find('\n') + 1)));
  EXPECT_EQ(Engine_Test::Read_Lines("nacl.log"), std::vector<std::string>{"an older log"});
  EXPECT_FALSE(fs::exists("nacl001.prf"));
  EXPECT_EQ(seam::Unanswered_Count(), 0);
}

// Cancelling dialog 101 ends the series before it starts: no log, no run.
TEST_F(Kestrano_W, ACancelledSequentialDialogRunsNothing) {
  Copy_Example(scratch.Path());
  seam::Script_Menu_Command(Sequential_Command);
  seam::Script_Menu_Command(Load_Command);
  seam::Queue_Dialog_Answer({.dialog = Sequential_Dialog,
                             .entries = {{Field_Pcr_Code, std::string("nacl")}},
                             .button = wk::Cancel_Button});
  Run_Program({});
  EXPECT_TRUE(Has(Pane(), " =>  Sequential run of Kestrano cancelled!"));
  EXPECT_FALSE(fs::exists("nacl.log"));
  EXPECT_FALSE(fs::exists("nacl.out"));
  EXPECT_EQ(seam::Unanswered_Count(), 0);
}

// "Edit PCR" starts the control-file editor by its command name, zintor,
// on the loaded control file, the code with a blank kept one argument.
TEST_F(Kestrano_W, EditPcrStartsTheEditorOnTheLoadedControlFile) {
  const fs::path bin = scratch.Path() / "bin";
  fs::create_directories(bin);
  Engine_Test::Write_Text_File(bin / "zintor",
                               "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > "
                               "\"$0.part\"\nmv \"$0.part\" \"$0.args\"\n");
  fs::permissions(bin / "zintor", fs::perms::owner_all);
  const char* path = std::getenv("PATH");
  Engine_Test::Env_Setting search{"PATH", bin.string() + ":" + (path ? path : "/usr/bin:/bin")};
  seam::Script_Action([] {
    Run_Services::Front_End().loaded = true;
    Run_Services::Front_End().pcr_code = "my run";
  });
  seam::Script_Menu_Command(Edit_Pcr_Command);
  Run_Program({});
  ASSERT_TRUE(Test_Wait::For_File(bin / "zintor.args"));
  EXPECT_EQ(Engine_Test::Read_Lines(bin / "zintor.args"), std::vector<std::string>{"my run.pcr"});
}

// The menu holds no command to finish the cycles: the stop-request file
// is the way, and a finish request in it ends them after the current
// cycle; the final calculations still write every output.
TEST_F(Kestrano_W, AFinishRequestInTheStopFileEndsTheRunWithEveryOutput) {
  Copy_Example(scratch.Path());
  Engine_Test::Env_Setting stop_file_directory{"KESTRANO", scratch.Path().string()};
  Engine_Test::Write_Text_File("kestrano.tmp", "  KESTRANO FINISH REQUIRED  \n");
  const auto start_pcr = Engine_Test::Read_Lines("nacl.pcr");
  std::vector<std::string> menu;
  seam::Script_Action([&menu] { menu = seam::Menu_Lines(seam::Window_Menu(0)); });
  seam::Queue_File_Answer({(scratch.Path() / "nacl.pcr").string()});
  seam::Script_Menu_Command(Load_Command);
  Run_Program({});
  EXPECT_TRUE(Has(menu, "Load"));
  EXPECT_FALSE(Has(menu, "Finish"));
  EXPECT_FALSE(Has(menu, "40008"));
  const auto pane = Pane();
  EXPECT_TRUE(Has(pane, " => Termination forced by user at cycle       1"));
  EXPECT_TRUE(Has(pane, " => The program proceeds with final calculations"));
  EXPECT_FALSE(Has(pane, " => Writing results for cycle       2"));
  EXPECT_TRUE(Has(pane, " => END   Date:"));
  EXPECT_TRUE(Has(Engine_Test::Read_Lines("nacl.out"), " => Run finished at: "));
  EXPECT_TRUE(Has(Engine_Test::Read_Lines("nacl.sum"), " => Run finished at: "));
  EXPECT_GT(Engine_Test::Read_Lines("nacl.prf").size(), 5001u);
  EXPECT_NE(Engine_Test::Read_Lines("nacl.pcr"), start_pcr);
  EXPECT_EQ(seam::Unanswered_Count(), 0);
}

// "seq" (in any case) on the command line starts a series at once: the
// numbers run downwards when the last is the smaller, the plain names are
// used when the first exists, and the starting control file is kept.
TEST_F(Kestrano_W, ASeriesOnTheCommandLineRunsDownwardsOverPlainNames) {
  Copy_Example(scratch.Path(), "scan1.dat");
  for (const char* f : {"scan2.dat", "scan3.dat"}) fs::copy_file("scan1.dat", f);
  const auto start_pcr = Engine_Test::Read_Lines("nacl.pcr");
  Engine_Test::Write_Text_File("temps.txt",
                               "scan1.dat TSAMP 100\nscan2.dat TSAMP 200\nscan3.dat TSAMP 300\n");
  Run_Program({"SEQ", "nacl", "scan.dat", "3", "1", "nnnnn", "5", "-temp", "temps.txt"});
  std::vector<std::string> processed;
  for (const std::string& l : Pane())
    if (l.find(" ## Kestrano processing ") != std::string::npos)
      processed.push_back(l.substr(32, 9));
  EXPECT_EQ(processed, (std::vector<std::string>{"scan3.dat", "scan2.dat", "scan1.dat"}));
  EXPECT_TRUE(Has(Pane(), "  Command line: nacl scan.dat 3 1 nnnnn 5 -temp temps.txt"));
  // Each run read its sample temperature from the named file: the last,
  // scan1's, is in the caption of the live plot.
  EXPECT_NE(Windowed_Live_Plot::Plot_State().plot_caption.find("Temperature:   100.00"),
            std::string::npos)
      << Windowed_Live_Plot::Plot_State().plot_caption;
  // The count starts at the line's 5.
  EXPECT_TRUE(Has(Pane(), " => Number of processed files:       8"));
  EXPECT_TRUE(sequential_checked_);
  EXPECT_EQ(Engine_Test::Read_Lines("nacl_init_save.pcr"), start_pcr);
  EXPECT_NE(Engine_Test::Read_Lines("nacl.pcr"), start_pcr);
  EXPECT_FALSE(fs::exists("scan1.prf"));
}

// A number without its data file is passed over without a word or a box,
// and the series ends normally; runs that end short (a singular matrix)
// are named and the series ends abnormally, without a box; a run stopped
// by a fault (a data file cut short) names the files the series did not
// reach and shows the fault's box, and the program ends with it.
TEST_F(Kestrano_W, ASeriesPassesOverAMissingFileAndNamesWhatAFaultLeftUndone) {
  const struct {
    const char* what;
    std::vector<std::string> present;  // the data files there, besides scan1.dat
    bool cut_scan2;
    bool singular;  // the control file's runs end on a singular matrix
    std::vector<std::string> lines;
    const char* box_title;
    const char* box_text;
    bool normal_end;
  } cases[] = {
      {"a number without its file", {"scan3.dat"}, false, false,
       {" => Normal end...Details in nacl.log file"}, nullptr, nullptr, true},
      {"runs that end short", {"scan2.dat", "scan3.dat"}, false, true,
       {" => Not refined to its end: scan1.dat (see nacl.log)",
        " => Abnormal end...Details in nacl.log file"},
       nullptr, nullptr, true},
      {"a run stopped by a fault", {"scan3.dat", "scan4.dat"}, true, false,
       {" => The series stopped at scan2.dat: Error on Intensity file, check your instr "
        "parameter!",
        " => Not reached: scan3.dat to scan4.dat"},
       "Stop/Warning Box", " Error on Intensity file, check your instr parameter!", false},
  };
  int n_case = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    seam::Clear_Records();
    const fs::path d = scratch.Path() / ("undone_" + std::to_string(++n_case));
    fs::create_directories(d);
    ASSERT_TRUE(OS::Change_Directory(d.string()));
    Copy_Example(d, "scan1.dat");
    for (const std::string& f : c.present) fs::copy_file("scan1.dat", f);
    if (c.singular) {
      std::string text;
      for (const std::string& l : Engine_Test::Stopping_Control_File(
               Engine_Test::Read_Lines("nacl.pcr"), Engine_Test::Example_Stop::Singular))
        text += l + "\n";
      Engine_Test::Write_Text_File("nacl.pcr", text);
    }
    if (c.cut_scan2) {
      const auto lines = Engine_Test::Read_Lines("scan1.dat");
      std::string text;
      for (std::size_t i = 0; i < 8 && i < lines.size(); ++i) text += lines[i] + "\n";
      Engine_Test::Write_Text_File("scan2.dat", text);
    }
    std::vector<std::string> at_box;
    seam::Queue_Box_Look([&at_box] { at_box = wk::Pane_Lines(0); }, 0);
    const int status =
        Run_Program({"seq", "nacl", "scan.dat", "1", c.cut_scan2 ? "4" : "3", "nnnnn"});
    const auto shown = c.box_title ? at_box : Pane();
    for (const std::string& l : c.lines) EXPECT_TRUE(Has(shown, l)) << l;
    EXPECT_EQ(status, c.normal_end ? 0 : Run_Services::Fatal_Stop_Status);
    EXPECT_FALSE(Has(shown, " => Skipped: scan2.dat not found"));
    if (!c.lines.empty() && c.lines.back().find("Abnormal") != std::string::npos)
      EXPECT_FALSE(Has(shown, " => Normal end...Details in nacl.log file"));
    if (!c.box_title) {
      // No box of the series' own (a singular matrix still shows its box,
      // run by run).
      for (const auto& b : seam::Shown_Boxes()) EXPECT_EQ(b.text, " Singular Matrix!!");
      EXPECT_EQ(seam::Shown_Boxes().empty(), !c.singular);
      File_Units::Close_All_Units();
      continue;
    }
    ASSERT_EQ(seam::Shown_Boxes().size(), 1u);
    EXPECT_EQ(seam::Shown_Boxes()[0].title, c.box_title);
    EXPECT_EQ(seam::Shown_Boxes()[0].text, c.box_text);
    File_Units::Close_All_Units();
  }
  ASSERT_TRUE(OS::Change_Directory(scratch.Path().string()));
}

// A series asked to keep its calculated patterns writes one per data file,
// and the request stays after the series: a plain run after it writes
// none, a later series without the option writes them again.
TEST_F(Kestrano_W, TheRequestToKeepCalculatedPatternsStaysAfterTheSeries) {
  Copy_Example(scratch.Path(), "scan1.dat");
  for (const char* f : {"scan2.dat", "nacl.dat"}) fs::copy_file("scan1.dat", f);
  std::vector<bool> kept;
  const auto take_files = [&kept] {
    for (const char* f : {"scan1.calc", "scan2.calc", "nacl.calc"}) {
      kept.push_back(fs::exists(f));
      fs::remove(f);
    }
  };
  seam::Script_Action(take_files);
  seam::Script_Menu_Command(Normal_Command);
  seam::Queue_File_Answer({(scratch.Path() / "nacl.pcr").string()});
  seam::Script_Menu_Command(Load_Command);
  seam::Script_Action(take_files);
  Answer_Series("scan", 1, 2);
  seam::Script_Action(take_files);
  Run_Program({"seq", "nacl", "scan.dat", "1", "2", "nnnny"});
  EXPECT_EQ(kept, (std::vector<bool>{true, true, false, false, false, false, true, true, false}));
  EXPECT_EQ(seam::Unanswered_Count(), 0);
}

// A run that stops on a fault (a hole in the normal matrix) shows its box
// and keeps the listing that says why, and the program ends with the box,
// its message loop included (what the user scripted after it is never
// done), with a non-zero status.  A singular matrix is no stop: it ends
// the cycles with its box and the parameter named in the listing, as
// KestranoC (which exits with status 1) does, and the window stays in its
// loop; the next run in the same program starts clean and ends normally.
TEST_F(Kestrano_W, AStoppedRunShowsItsBoxAndEndsTheProgram) {
  Copy_Example(scratch.Path());
  const auto pcr = Engine_Test::Read_Lines("nacl.pcr");
  const auto write = [](const std::string& file, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    Engine_Test::Write_Text_File(file, text);
  };
  write("hole.pcr", Engine_Test::Stopping_Control_File(pcr, Engine_Test::Example_Stop::Hole));
  write("singular.pcr",
        Engine_Test::Stopping_Control_File(pcr, Engine_Test::Example_Stop::Singular));
  for (const char* d : {"hole.dat", "singular.dat"}) fs::copy_file("nacl.dat", d);
  const fs::path console = scratch.Path() / "console";
  fs::create_directories(console);
  for (const char* f : {"singular.pcr", "singular.dat"}) fs::copy_file(f, console / f);
  ASSERT_TRUE(OS::Change_Directory(console.string()));
  EXPECT_EQ(OS::Run_Program({std::getenv("KESTRANOC"), "singular", "singular.dat", "c"}, true), 1);
  ASSERT_TRUE(OS::Change_Directory(scratch.Path().string()));

  bool loop_went_on = false;
  seam::Script_Action([&loop_went_on] { loop_went_on = true; });
  EXPECT_EQ(Run_Program({"hole"}), Run_Services::Fatal_Stop_Status);
  EXPECT_FALSE(loop_went_on);
  ASSERT_EQ(seam::Shown_Boxes().size(), 1u);
  EXPECT_EQ(seam::Shown_Boxes()[0].title, "Stop/Warning Box");
  EXPECT_EQ(seam::Shown_Boxes()[0].text, " Hole(s) in the Normal Matrix");
  const auto hole_out = Engine_Test::Read_Lines("hole.out");
  EXPECT_TRUE(Has(hole_out, " => Hole in the matrix!, element  12in the Normal matrix is missing"));
  EXPECT_TRUE(Has(hole_out, " => Run stopped: Hole(s) in the Normal Matrix"));
  EXPECT_TRUE(
      Has(Engine_Test::Read_Lines("hole.sum"), " => Run stopped: Hole(s) in the Normal Matrix"));

  seam::Clear_Records();
  struct Seen {
    bool window = false;
    std::vector<seam::Box_Record> boxes;
  } after_singular;
  seam::Queue_File_Answer({(scratch.Path() / "singular.pcr").string()});
  seam::Script_Menu_Command(Load_Command);
  seam::Script_Action([&after_singular] {
    after_singular.window = wk::Window_Exists(0);
    after_singular.boxes = seam::Shown_Boxes();
  });
  seam::Queue_File_Answer({(scratch.Path() / "nacl.pcr").string()});
  seam::Script_Menu_Command(Load_Command);
  EXPECT_EQ(Run_Program({}), 0);
  EXPECT_TRUE(after_singular.window);
  ASSERT_EQ(after_singular.boxes.size(), 1u);
  EXPECT_EQ(after_singular.boxes[0].text, " Singular Matrix!!");
  for (const fs::path& dir : {scratch.Path(), console}) {
    const std::string want =
        " ==> Singular matrix!!, problem with parameter no.:   12 ->Strain1_ph1_pat1";
    EXPECT_TRUE(Has(Engine_Test::Read_Lines(dir / "singular.out"), want)) << dir;
    EXPECT_TRUE(Has(Engine_Test::Read_Lines(dir / "singular.sum"), want)) << dir;
  }

  // The example after both: no box more, every output whole.
  EXPECT_EQ(seam::Shown_Boxes().size(), 1u);
  EXPECT_TRUE(Has(Pane(), " => Normal end, final calculations and writing..."));
  const auto out = Engine_Test::Read_Lines("nacl.out");
  EXPECT_TRUE(Has(out, " => PCR file code: nacl"));
  EXPECT_FALSE(Has(out, "Run stopped"));
  EXPECT_EQ(Engine_Test::Read_Lines("nacl.sum").back().rfind(" => Run finished at:", 0), 0u);
  EXPECT_GT(Engine_Test::Read_Lines("nacl.prf").size(), 5001u);
  EXPECT_EQ(seam::Unanswered_Count(), 0);
}

// A stop is the last thing the user sees, in both builds: no CPU time
// and no end date after it, on the terminal, on the text pane or in the
// listing, which ends with its note of the stop.  The summary that cannot
// be replaced (a folder of that name) stops the run of the example.
TEST_F(Kestrano_W, AStopIsTheLastThingEitherBuildShows) {
  const auto no_end_lines = [](const std::vector<std::string>& lines) {
    for (const char* end : {"CPU Time", " minutes", "Run finished at", "END   Date"})
      EXPECT_FALSE(Has(lines, end)) << end;
  };
  const std::string stop = " => Error opening file: nacl.sum Unit: 8";
  const fs::path console = scratch.Path() / "console";
  Copy_Example(console);
  fs::create_directories(console / "nacl.sum");
  ASSERT_TRUE(OS::Change_Directory(console.string()));
  const std::string command = "'" + std::string(std::getenv("KESTRANOC")) + "' nacl > terminal.txt";
  EXPECT_EQ(OS::Run_Program({"/bin/sh", "-c", command}, true), Run_Services::Fatal_Stop_Status);
  std::vector<std::string> terminal = Engine_Test::Read_Lines("terminal.txt");
  while (!terminal.empty() && ORBX_Kit::Is_Blank(terminal.back())) terminal.pop_back();
  ASSERT_FALSE(terminal.empty());
  EXPECT_EQ(terminal.back(), stop);
  no_end_lines(terminal);
  const auto out = Engine_Test::Read_Lines("nacl.out");
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back().rfind(" => Run stopped: ", 0), 0u);
  no_end_lines(out);
  ASSERT_TRUE(OS::Change_Directory(scratch.Path().string()));

  Copy_Example(scratch.Path());
  fs::create_directories("nacl.sum");
  std::vector<std::string> at_box;
  seam::Queue_Box_Look([&at_box] { at_box = wk::Pane_Lines(0); }, 0);
  EXPECT_EQ(Run_Program({"nacl"}), Run_Services::Fatal_Stop_Status);
  ASSERT_EQ(seam::Shown_Boxes().size(), 1u);
  EXPECT_EQ(seam::Shown_Boxes()[0].text, stop);
  no_end_lines(at_box);
  no_end_lines(Engine_Test::Read_Lines("nacl.out"));
}

// A run stopped because its control file does not open leaves its open
// error to no later run of the process: the example run after it starts
// clean and ends normally.
TEST_F(Kestrano_W, AnOpenErrorStopsOnlyTheRunThatMetIt) {
  Copy_Example(scratch.Path());
  seam::Queue_File_Cancel();  // the data file of the missing code
  Run_Program({"nope"});
  ASSERT_EQ(seam::Shown_Boxes().size(), 2u);
  EXPECT_EQ(seam::Shown_Boxes()[0].text, "! Error opening the nope.pcr file !");
  EXPECT_EQ(seam::Shown_Boxes()[1].title, "Stop/Warning Box");
  EXPECT_EQ(seam::Shown_Boxes()[1].text, " => Error opening file: nope.pcr Unit: 1");

  seam::Clear_Records();
  Run_Program({"nacl"});
  EXPECT_TRUE(seam::Shown_Boxes().empty());
  EXPECT_TRUE(Has(Pane(), " => Normal end, final calculations and writing..."));
  EXPECT_TRUE(Has(Engine_Test::Read_Lines("nacl.out"), " => PCR file code: nacl"));
  EXPECT_EQ(seam::Unanswered_Count(), 0);
}

// A malformed series on the command line is shown with "Kestrano
// stopped!", and the program ends after that box.
TEST_F(Kestrano_W, AMalformedSeriesLineIsShownAndEndsTheProgram) {
  std::vector<std::string> at_box;
  seam::Queue_Box_Look([&at_box] { at_box = wk::Pane_Lines(0); }, 0);
  EXPECT_EQ(Run_Program({"seq", "code"}), Run_Services::Fatal_Stop_Status);
  EXPECT_TRUE(Has(at_box, "==> Error in command line! cmd_line=code"));
  ASSERT_EQ(seam::Shown_Boxes().size(), 1u);
  EXPECT_EQ(seam::Shown_Boxes()[0].text, "Kestrano stopped!");
  EXPECT_EQ(seam::Shown_Boxes()[0].title, "Stop/Warning Box");
}

}  // namespace

namespace {

// A single-crystal refinement of the scale with the per-cycle plot (Ls2 4)
// on simulated neutron intensities: the live plot shows Fobs (red) and
// Fcalc (black) of every accepted reflection against sin(theta)/lambda, the
// difference (blue) over its base line.
TEST_F(Kestrano_W, ASingleCrystalRunPlotsFobsAndFcalcAgainstSinThetaOverLambda) {
  namespace lp = Windowed_Live_Plot;
  const fs::path data = fs::path(ORBX_TEST_DATA_DIR) / "tests" / "data";
  fs::copy_file(data / "sxtal.pcr", scratch.Path() / "sxtal.pcr");
  fs::copy_file(data / ".." / ".." / ".." / "console" / "tests" / "data" / "sxtal" / "shelx.int",
                scratch.Path() / "sxtal.int");
  Frame_Map map;
  seam::Image image;
  std::string caption;
  seam::Script_Action([&] {
    map = {lp::Plot_State().Plot_Limits, wk::Drawing_Width(0), wk::Drawing_Height(0)};
    image = seam::Grab_Drawing(0);
    caption = lp::Plot_State().plot_caption;
  });
  Run_Program({"sxtal"});
  EXPECT_TRUE(Has(Pane(), " => Normal end, final calculations and writing..."));
  ASSERT_GT(map.width, 100);
  ASSERT_EQ(image.width, map.width);
  EXPECT_EQ(caption.substr(0, 6), "Cycle:");

  // The observed intensities of the data file (h k l F2 sigma ...) by
  // sin(theta)/lambda: every plotted point is one of them, all 388
  // accepted reflections are plotted.
  const Data_Model::Dynamic_Arrays& a = Data_Model::Arrays();
  const int n = Data_Model::Pattern(1).NPTS;
  ASSERT_EQ(n, 388);
  std::vector<float> observed;
  const auto lines = Engine_Test::Read_Lines("sxtal.int");
  for (std::size_t i = 3; i < lines.size(); ++i) observed.push_back(std::stof(lines[i].substr(12, 12)));
  int top = 1;
  for (int i = 1; i <= n; ++i) {
    EXPECT_GT(a.TXV(i, 1), 0.0f) << i;
    EXPECT_LE(a.TXV(i, 1), 0.6f) << i;
    EXPECT_TRUE(std::any_of(observed.begin(), observed.end(),
                            [&](float f) { return std::abs(f - a.Y(i, 1)) <= 0.006f; }))
        << a.Y(i, 1);
    if (a.Y(i, 1) > a.Y(top, 1)) top = i;
  }
  EXPECT_EQ(a.Y(top, 1), *std::max_element(observed.begin(), observed.end()));
  // The refined fit: the strongest calculated value near its observation.
  EXPECT_NEAR(a.YC(top, 1), a.Y(top, 1), 0.1f * a.Y(top, 1));
  // Points, in the frame of the reflections' sin(theta)/lambda with a
  // margin and of the intensities from 0 up: the strongest
  // reflection and a weak one at their places, each in its colour; the
  // base line of the differences across the frame.
  float low = a.TXV(1, 1), high = a.TXV(1, 1);
  for (int i = 1; i <= n; ++i) low = std::min(low, a.TXV(i, 1)), high = std::max(high, a.TXV(i, 1));
  EXPECT_NEAR(map.l.x_min, low - 0.02f, 1e-5f);
  EXPECT_NEAR(map.l.x_max, high + 0.02f, 1e-5f);
  EXPECT_EQ(map.l.y_min, 0.0f);
  int weak = 1;
  for (int i = 1; i <= n; ++i)
    if (a.Y(i, 1) < a.Y(weak, 1)) weak = i;
  const float band = map.l.y_min - 2.0f * map.l.y_offset;
  for (int i : {top, weak, n / 2}) {
    EXPECT_TRUE(Near(image, map.Px(a.TXV(i, 1)), map.Py(a.Y(i, 1)), Observed))
        << a.TXV(i, 1) << " " << a.Y(i, 1);
    EXPECT_TRUE(Near(image, map.Px(a.TXV(i, 1)), map.Py(a.YC(i, 1)), Calculated))
        << a.TXV(i, 1) << " " << a.YC(i, 1);
    EXPECT_TRUE(Near(image, map.Px(a.TXV(i, 1)), map.Py(a.Y(i, 1) + band - a.YC(i, 1)), Difference));
  }
  EXPECT_TRUE(Near(image, map.Px(0.5 * (map.l.x_min + map.l.x_max)), map.Py(band), Difference, 1));
  // Nothing red well above the strongest observation.
  EXPECT_FALSE(Near(image, map.Px(a.TXV(top, 1)),
                    map.Py(0.5 * (a.Y(top, 1) + map.l.y_max + map.l.y_offset)), Observed, 1));
  EXPECT_EQ(seam::Unanswered_Count(), 0);
}

// A wavelength too long for the cell (sin(theta) beyond 1 for the outer
// reflections) leaves the extinction correction at 1 with a warning: both
// builds show it once more after the final outputs, as the last line before
// the CPU-time report.
TEST_F(Kestrano_W, TheExtinctionWarningIsShownAgainJustBeforeTheCpuTime) {
  const fs::path data = fs::path(ORBX_TEST_DATA_DIR) / "tests" / "data";
  fs::copy_file(data / "sxtal.pcr", "sxtal.pcr");
  std::vector<std::string> lines = Engine_Test::Read_Lines(
      data / ".." / ".." / ".." / "console" / "tests" / "data" / "sxtal" / "shelx.int");
  ASSERT_GT(lines.size(), 3u);
  ASSERT_EQ(lines[2].substr(0, 8), "  1.2000");
  lines[2].replace(0, 8, "  3.0000");
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  Engine_Test::Write_Text_File("sxtal.int", text);
  const auto warning_before_time = [](const std::vector<std::string>& shown) {
    const auto time = std::find_if(shown.begin(), shown.end(), [](const std::string& l) {
      return l.find("CPU Time:") != std::string::npos;
    });
    ASSERT_NE(time, shown.end());
    auto before = time;
    while (before != shown.begin() && ORBX_Kit::Is_Blank(*(before - 1))) --before;
    ASSERT_NE(before, shown.begin());
    EXPECT_NE((before - 1)->find("WARNING!: Extinction correction fixed to 1.0 for reflection:"),
              std::string::npos)
        << *(before - 1);
  };
  Run_Program({"sxtal"});
  EXPECT_TRUE(Has(Pane(), " => Normal end, final calculations and writing..."));
  warning_before_time(Pane());
  const std::string command =
      "'" + std::string(std::getenv("KESTRANOC")) + "' sxtal sxtal > terminal.txt";
  ASSERT_EQ(OS::Run_Program({"/bin/sh", "-c", command}, true), 0);
  warning_before_time(Engine_Test::Read_Lines("terminal.txt"));
}

}  // namespace
