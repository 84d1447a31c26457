// Dravelin driven as a user drives it: the real main window, its menus,
// boxes, dialogs and file selectors on Qt's offscreen platform, answered
// through the window kit's test seam; the profile files of KestranoC runs
// opened from the File menu and saved as XY against the reference parser.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/tests/support/engine_test_support.h"
#include "os/os.h"
#include "os/tests/support/wait_for.h"
#include "plotter/dravelin/background_file.h"
#include "plotter/dravelin/configuration.h"
#include "plotter/dravelin/detector2d.h"
#include "plotter/dravelin/generic_files.h"
#include "plotter/dravelin/pdf_job_file.h"
#include "plotter/dravelin/peak_detection.h"
#include "plotter/dravelin/peak_lists.h"
#include "plotter/dravelin/preferences.h"
#include "plotter/dravelin/profile_list.h"
#include "plotter/dravelin/root_window.h"
#include "plotter/dravelin/tests/dravelin_runs.h"
#include "plotter/dravelin/tests/dravelin_window_test.h"
#include "plotter/dravelin/tests/tool_picture_checks.h"
#include "support/pixel_checks.h"
#include "text_math/file_units.h"
#include "text_math/kit_text.h"
#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"

namespace {

namespace fs = std::filesystem;
namespace wk = Window_Kit;
namespace seam = Window_Kit::Test_Seam;
namespace pd = ORBX_Powder_Data;
using namespace Dravelin;
using namespace Dravelin_Runs;

const fs::path Powder = Source / "library/reflections_patterns/tests/data/powder";

class Dravelin_Window : public Dravelin_Tests::Window_Test {
 protected:
  // A command given whatever the present mode's menu offers (the menu
  // states are tested on their own): its item is enabled first.
  static void Script_Any_Command(int command) {
    seam::Script_Action([command] { wk::Set_Menu_Enabled(command, true); });
    seam::Script_Menu_Command(command);
  }
  static std::vector<std::string> Box_Texts() {
    std::vector<std::string> t;
    for (const auto& b : seam::Shown_Boxes()) t.push_back(b.text);
    return t;
  }
  // Texts as the boxes show them: a carriage return breaks the line.
  static bool Shown(std::string text) {
    std::replace(text.begin(), text.end(), '\r', '\n');
    const auto t = Box_Texts();
    return std::find(t.begin(), t.end(), text) != t.end();
  }
  // The list filled up to `count` entries with copies of its first.
  static void Copies_Of_The_First_Up_To(int count) {
    Profile_List& l = List();
    for (int k = 2; k <= count; ++k) {
      l.Profiles[k] = l.Profiles[1];
      l.Companions[k] = l.Companions[1];
    }
    l.nperfiles = count;
  }
  // A free-format pattern file of n points from x0 by step.
  static void Free_File(const fs::path& name, float x0, float step, int n, float scale = 1.0f) {
    std::string text = Format_Head(x0, step, x0 + step * (n - 1));
    for (int i = 0; i < n; ++i) text += " " + std::to_string(scale * (100 + 10 * i)) + "\n";
    Engine_Test::Write_Text_File(name, text);
  }
  // An XY file with sigma of n points.
  static void Xy_File(const fs::path& name, float x0, float step, int n) {
    std::string text = "XYDATA\nTITLE made up\n";
    for (int i = 0; i < n; ++i)
      text += std::to_string(x0 + step * i) + " " + std::to_string(100 + 10 * i) + " 10\n";
    Engine_Test::Write_Text_File(name, text);
  }
  static std::string Format_Head(float a, float b, float c) {
    char h[80];
    std::snprintf(h, sizeof h, "%10.4f%10.4f%10.4f  made up\n", a, b, c);
    return h;
  }
};

TEST_F(Dravelin_Window, StartsEmptyWithItsTitleMenusAndTheFirstRunsBoxes) {
  std::string title, recent;
  bool recent_enabled = true;
  int width = 0;
  seam::Script_Action([&] {
    title = wk::Window_Title(0);
    recent = wk::Menu_Text(Command::Recent_1);
    recent_enabled = wk::Menu_Enabled(Command::Recent_1);
    width = wk::Window_Width(0);
  });
  Run();
  EXPECT_EQ(title, "Dravelin-2006 Version: 0.50-2012");
  EXPECT_EQ(recent, "1. <Empty>");
  EXPECT_FALSE(recent_enabled);
  EXPECT_EQ(width, 800);
  ASSERT_GE(seam::Shown_Boxes().size(), 3u);
  EXPECT_EQ(seam::Shown_Boxes()[0].text, "Kestrano path not found...");
  EXPECT_EQ(seam::Shown_Boxes()[1].title, "Loading preferences file");
  EXPECT_EQ(seam::Shown_Boxes()[1].text,
            "WARNING: No preferences file.\nDefault preferences will be used\n"
            "Go to <Options> menu, click on <Preferences>\nand then on <Save global preferences>");
  EXPECT_EQ(seam::Shown_Boxes().back().text, "Are you sure?");
  EXPECT_EQ(seam::Shown_Boxes().back().default_button, 2);
  // Exit wrote the directory file and the recent files.
  EXPECT_EQ(Engine_Test::Read_Lines(scratch.Path() / "home/.qvx/dravelin.dir"),
            std::vector<std::string>{scratch.Path().string()});
  EXPECT_EQ(Engine_Test::Read_Lines(scratch.Path() / "dravelin.mlf").size(), 5u);
}

// The boxes of the installation step are shown as it meets them, before the
// main window opens: no installation, and each directory file that exists
// but cannot be opened (held open on another unit here).
TEST_F(Dravelin_Window, TheInstallationsBoxesShowBeforeTheMainWindowOpens) {
  struct Case {
    const char* file;  // under HOME; none: no installation
    const char* text;
    const char* title;
  } cases[] = {
      {nullptr, "Kestrano path not found...", "Warning"},
      {".qvx/wkn.set", "The file: wkn.set, cannot be opened!", "Error Message"},
      {".qvx/dravelin.dir", "The file: dravelin.dir, cannot be opened!", "Error Message"},
      {".kestrano_dir", "The file: .kestrano_dir, cannot be opened!", "Error Message"},
  };
  fs::create_directories(scratch.Path() / "suite");
  fs::create_directories(scratch.Path() / "home/.qvx");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    seam::Clear_Records();
    Engine_Test::Env_Setting suite{
        "KESTRANO",
        c.file ? std::optional<std::string>((scratch.Path() / "suite").string()) : std::nullopt};
    int held = -1;
    if (c.file) {
      const fs::path f = scratch.Path() / "home" / c.file;
      Engine_Test::Write_Text_File(f, scratch.Path().string() + "\n");
      held = File_Units::Open_For_Reading(f.string());
      ASSERT_GE(held, 0);
    }
    bool looked = false, main_window = true;
    seam::Queue_Box_Look(
        [&] {
          looked = true;
          main_window = wk::Window_Exists(0);
        },
        10);
    Run();
    if (held >= 0) File_Units::Close(held);
    if (c.file) fs::remove(scratch.Path() / "home" / c.file);
    OS::Change_Directory(scratch.Path().string());
    ASSERT_FALSE(seam::Shown_Boxes().empty());
    EXPECT_EQ(seam::Shown_Boxes()[0].text, c.text);
    EXPECT_EQ(seam::Shown_Boxes()[0].title, c.title);
    EXPECT_TRUE(looked);
    EXPECT_FALSE(main_window);
  }
}

TEST_F(Dravelin_Window, NoToTheExitQuestionKeepsTheProgramButTheDirectoryFileIsWritten) {
  seam::Queue_Box_Answer(wk::Pressed_No);
  seam::Script_Menu_Command(Command::Exit);
  bool written = false;
  seam::Script_Action([&] { written = fs::exists(scratch.Path() / "home/.qvx/dravelin.dir"); });
  Run();
  EXPECT_TRUE(written);
  const std::vector<std::string> texts = Box_Texts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Are you sure?"), 2);
  EXPECT_FALSE(fs::exists(scratch.Path() / "dravelin.mlf.tmp"));
}

TEST_F(Dravelin_Window, APreferencesFileSetsTheWindowAndABadOneSaysWhy) {
  Preferences().Main_Width = 640;
  Preferences().Main_Height = 480;
  Preferences().Confirm_Exit = false;
  bool error = true;
  std::string message;
  Write_Preferences_File(error, message, "global");
  ASSERT_FALSE(error);
  Preferences() = Plotter_Preferences{};
  int width = 0;
  seam::Script_Action([&] { width = wk::Window_Width(0); });
  seam::Script_Menu_Command(Command::Exit);  // no question: Confirm_Exit is off
  Dravelin_Main({"none.dat", "1024", "768"});
  EXPECT_EQ(width, 640);
  EXPECT_FALSE(Shown("Are you sure?"));
  // An unreadable file: the defaults, and the size of the command line.
  Engine_Test::Write_Text_File(scratch.Path() / "home/.qvx/drvwo050.set", "only\n");
  seam::Clear_Records();
  seam::Script_Action([&] { width = wk::Window_Width(0); });
  Run({"none.dat", "1024", "abc"});
  EXPECT_EQ(width, 1024);
  EXPECT_TRUE(
      Shown("ERROR: loading preferences file.\rError reading line 2 of header\r"
            "Default preferences will be used"));
}

// Every command of the menus and tool bars reaches its handler, and they
// carry the numbers acted on and the four only shown, no other.
TEST_F(Dravelin_Window, EveryMenuCommandReachesItsHandler) {
  // No program the commands start is found.
  fs::create_directories(scratch.Path() / "no programs");
  Engine_Test::Env_Setting path("PATH", (scratch.Path() / "no programs").string());
  seam::Script_Action(
      [&] { Preferences().Install_Directory = (scratch.Path() / "no programs").string(); });
  std::set<int> commands;
  std::function<void(const wk::Menu&)> walk = [&](const wk::Menu& m) {
    for (const auto& i : m) {
      if (i.command) commands.insert(i.command);
      walk(i.items);
    }
  };
  walk(Main_Menu());
  for (const auto& b : Main_Tool_Bars())
    for (const auto& t : b.buttons)
      if (t.command) commands.insert(t.command);
  // Acted on here (the recent files and the end come last).
  std::set<int> own = {40002, 40005, 40010, 40009, 40014, 40015, 40016, 40018, 40019, 40021, 40038,
                       40067, 40068, 40069, 40070, 40093, 40094, 40095, 40096, 40097, 40099, 40102,
                       40105, 40106, 40109, 40110, 40111, 40113, 40116, 40118, 40119, 40133, 40136,
                       40137, 40138, 40139, 40144, 40145, 40146, 40147, 40148, 40157, 40208, 40209,
                       // the excluded-region dialogs
                       40034, 40151,
                       // the changes of the profiles' numbers
                       40149, 40124, 40115, 40141, 40026,
                       // the dialogs over the list
                       40037, 40025, 40023, 40158,
                       // the runs of the refinement and pair-distribution programs
                       // and the latter's job file
                       40135, 40207, 40213,
                       // the plot and its x-space
                       40017, 40027, 40042, 40043, 40044, 40081, 40087, 40088, 40089, 40122,
                       // the Quick View window
                       40030,
                       // the calculations that smooth, combine and correct
                       40020, 40090, 40100, 40101, 40123, 40162, 40163,
                       // the views of a pattern series, the generic graphics
                       // mode and the sequential run
                       40022, 40028, 40031, 40125, 40155, 40161, 40179,
                       // the peak searches and the profile fitting
                       40092, 40159, 40180, 40150, 40194,
                       // the hkl generator
                       40154,
                       // the preferences dialog
                       40033,
                       // the 2D-detector mode (left at once, at the end)
                       40169,
                       // the numor commands
                       40210, 40211, 40212};
  // Those that start programs and documents (none is found here).
  for (int c : {40076, 40079, 40080, 40082, 40084, 40085, 40086, 40108, 40117, 40121, 40128,
                40129, 40130, 40132, 40134, 40142, 40156, 40178, 40188, 40192, 40193, 40197})
    own.insert(c);
  // Those that write a peak list for an indexing program, and the editors.
  for (int c : {40098, 40104, 40107, 40160, 40177, 40191}) own.insert(c);
  const std::set<int> silent = {40112, 40140, 40143, 40153};
  const fs::path prf = Data / "cubic_mono.prf";
  for (int c : commands)
    if (c != Command::Exit && c != Command::Reset && c != 40169) {
      Script_Any_Command(c);
      if (c == 40033) seam::Script_Button(115, wk::Cancel_Button);  // the preferences' Exit
      // The generic graphics mode keeps its own loop until its window closes.
      if (c == 40155 || c == 40179)
        seam::Script_Action([] {
          if (wk::Window_Exists(Generic().generic_window))
            seam::Click_Close_Box(Generic().generic_window);
        });
    }
  // The 2D mode gives the main window back empty: last.
  Script_Any_Command(40169);
  seam::Script_Action([] { seam::Click_Close_Box(TwoD().mode_window); });
  seam::Script_Menu_Command(Command::Reset);
  Run({prf.string()});
  // The menus and tool bars carry these numbers and no other.
  std::set<int> known = own;
  known.insert(silent.begin(), silent.end());
  EXPECT_EQ(commands, known);
  // The About dialog, the file selectors and the dialogs of the own
  // commands were shown.
  std::set<int> dialogs;
  for (const auto& d : seam::Shown_Dialogs()) dialogs.insert(d.dialog);
  EXPECT_TRUE(dialogs.count(About_Dialog));
  EXPECT_TRUE(dialogs.count(Xys_Dialog));
  EXPECT_TRUE(Shown("No background points has been selected"));
}

// A command number that no menu, tool bar or handler knows does nothing:
// no box, dialog or file selector, and the list and the mode stay.  No
// item carries such a number, so the message goes to the handler as the
// loop hands it on.
TEST_F(Dravelin_Window, ACommandNumberOutsideTheTableIsIgnored) {
  std::size_t boxes = 0, dialogs = 0, selectors = 0;
  int count = 0;
  std::string mode;
  seam::Script_Action([&] {
    boxes = seam::Shown_Boxes().size();
    dialogs = seam::Shown_Dialogs().size();
    selectors = seam::Shown_File_Selectors().size();
    count = List().nperfiles;
    mode = Root().Plot_Mode;
  });
  seam::Script_Action([] {
    for (int c : {40003, 40001, 40999})
      ihand_winroot({.kind = wk::Message_Kind::Menu_Command, .window = 0, .value = c});
  });
  seam::Script_Action([&] {
    EXPECT_EQ(seam::Shown_Boxes().size(), boxes);
    EXPECT_EQ(seam::Shown_Dialogs().size(), dialogs);
    EXPECT_EQ(seam::Shown_File_Selectors().size(), selectors);
    EXPECT_EQ(List().nperfiles, count);
    EXPECT_EQ(Root().Plot_Mode, mode);
  });
  Run({(Data / "cubic_mono.prf").string()});
  EXPECT_EQ(count, 1);
}

// Every tool button shows a picture of its own, 16 pixels square and
// drawn, and the About box its icon; in each mode the bars shown hold all
// their buttons in the window's width (none only behind the extension).
TEST_F(Dravelin_Window, ToolButtonsShowTheirPicturesAndFitTheWindow) {
  Free_File(scratch.Path() / "p.dat", 5.0f, 1.0f, 96);
  std::map<int, seam::Image> pictures;
  std::map<std::string, std::vector<int>> hidden;
  seam::Image about;
  const auto reach = [&hidden](const std::string& mode, std::initializer_list<std::size_t> bars) {
    hidden[mode];
    const std::vector<wk::Tool_Bar> all = Main_Tool_Bars();
    for (std::size_t b : bars)
      for (const auto& t : all[b].buttons)
        if (t.command && !seam::Tool_Button_Reachable(0, t.command)) hidden[mode].push_back(t.command);
  };
  seam::Script_Action([&] {
    Dravelin_Tests::Grab_Bar_Pictures(0, Main_Tool_Bars(), pictures);
    reach("none", {0});
    seam::Queue_Dialog_Answer(
        {.dialog = About_Dialog, .look = [&] { about = seam::Field_Picture(About_Dialog, About_Icon_Field); }});
  });
  seam::Script_Menu_Command(40018);
  seam::Script_Action([&] {
    seam::Queue_File_Answer({(scratch.Path() / "p.dat").string()});
    seam::Queue_Dialog_Answer({.dialog = Format_Dialog, .entries = {{Format_Radio_Group, 1LL}}});
  });
  seam::Script_Menu_Command(40014);
  seam::Script_Action([&] { reach(Root().Plot_Mode, {1, 3}); });
  Run({});
  EXPECT_EQ(hidden, (std::map<std::string, std::vector<int>>{{"none", {}}, {"single", {}}}));
  Dravelin_Tests::Expect_Drawn_Pictures_Unlike(pictures);
  EXPECT_EQ(about.width, 48);
  int drawn = 0;
  for (std::uint32_t px : about.pixels) drawn += (px & 0xFFFFFFu) != 0xEFEFEFu;
  EXPECT_GT(drawn, 500);
}

// A data file holds no calculated values: its profile is drawn without a
// calculated line (the pattern's array is there, all zeros).
TEST_F(Dravelin_Window, AProfileWithoutCalculatedValuesDrawsNoCalculatedLine) {
  Free_File(scratch.Path() / "p.dat", 5.0f, 1.0f, 96);
  const wk::Colour green{0, 200, 0};
  seam::Image picture;
  seam::Script_Action([&] {
    Preferences().Ycalc_Colour = RGB(0, 200, 0);
    seam::Queue_File_Answer({(scratch.Path() / "p.dat").string()});
    seam::Queue_Dialog_Answer({.dialog = Format_Dialog, .entries = {{Format_Radio_Group, 1LL}}});
  });
  seam::Script_Menu_Command(40014);
  seam::Script_Action([&] { picture = seam::Grab_Drawing(0); });
  Run({});
  ASSERT_EQ(List().nperfiles, 1);
  EXPECT_FALSE(List().Rietveld_Flags[1]);
  EXPECT_EQ(Pixel_Checks::Pixels_Of(picture, green, 30), 0);
}

TEST_F(Dravelin_Window, ViewNavigationMovesTheLimitsByTheirShares) {
  Free_File(scratch.Path() / "p.dat", 5.0f, 1.0f, 96);
  struct Step {
    int command;
    float x0, x1;
  };
  std::vector<std::array<float, 4>> seen;
  const auto look = [&] {
    seen.push_back({Root().View_X_Min, Root().View_X_Max, Root().View_Y_Min, Root().View_Y_Max});
  };
  seam::Queue_Dialog_Answer({.dialog = Format_Dialog, .entries = {{Format_Radio_Group, 1LL}}});
  seam::Script_Action([&] {
    Root().View_X_Min = 10;
    Root().View_X_Max = 20;
    Root().View_Y_Min = 0;
    Root().View_Y_Max = 1000;
  });
  for (int c : {Command::Right, Command::Left, Command::Expand, Command::Contract, Command::Go_Up,
                Command::Go_Down, Command::All_Left, Command::All_Right}) {
    seam::Script_Menu_Command(c);
    seam::Script_Action(look);
  }
  Run({(scratch.Path() / "p.dat").string()});
  ASSERT_EQ(seen.size(), 8u);
  EXPECT_FLOAT_EQ(seen[0][0], 11);
  EXPECT_FLOAT_EQ(seen[0][1], 21);
  EXPECT_FLOAT_EQ(seen[1][0], 10);
  EXPECT_FLOAT_EQ(seen[2][0], 10.5f);
  EXPECT_FLOAT_EQ(seen[2][1], 19.5f);
  EXPECT_NEAR(seen[3][0], 10.05f, 1e-4);
  EXPECT_FLOAT_EQ(seen[4][2], -50);
  EXPECT_FLOAT_EQ(seen[4][3], 950);
  EXPECT_FLOAT_EQ(seen[5][2], 0);
  EXPECT_FLOAT_EQ(seen[6][0], 5);  // the data begin at 5
  EXPECT_FLOAT_EQ(seen[7][1], 100);
}

struct Layout_Case {
  const char* name;
  Example example;
  int prf;
};

class Dravelin_Runs_Window : public Dravelin_Window,
                             public ::testing::WithParamInterface<Layout_Case> {};

// KestranoC's profile file opened from the File menu and saved as XY: the
// ".xys" holds the corrected x and y of the reference parser, the list the
// reflections with its phases, indices, codes and labels.
TEST_P(Dravelin_Runs_Window, TheProfileFileOfARunOpensAndSavesAsXY) {
  const fs::path prf = Run_Example(scratch.Path() / "run", GetParam().example, GetParam().prf);
  const Reference ref = Reference_Of(prf);
  const fs::path xys = scratch.Path() / "saved";
  seam::Queue_File_Answer({prf.string()});
  seam::Script_Menu_Command(Command::Open_Prf);
  seam::Script_Action([&] {
    ASSERT_EQ(List().nperfiles, 1);
    Expect_Matches(List().Profiles[1], List().Companions[1], ref);
    EXPECT_TRUE(List().Prf_In_Memory);
    EXPECT_EQ(Root().Plot_Mode, "single");
    seam::Queue_Dialog_Answer({.dialog = Xys_Dialog});
    seam::Queue_File_Answer({xys.string()});
  });
  seam::Script_Menu_Command(Command::Save_Xys);
  Run();
  EXPECT_EQ(seam::Unanswered_Count(), 0);
  EXPECT_EQ(Start().Recent_Files[0], prf.string());
  const std::vector<std::string> lines = Engine_Test::Read_Lines(xys.string() + ".xys");
  ASSERT_EQ(lines.size(), 6 + ref.x.size());
  EXPECT_EQ(lines[3], "! File name: " + xys.string());
  for (std::size_t i = 0; i < ref.x.size(); ++i) {
    std::istringstream w(lines[6 + i]);
    double x, y, s;
    w >> x >> y >> s;
    ASSERT_NEAR(x, ref.x[i], 0.6e-4) << i;
    ASSERT_NEAR(y, ref.yobs[i], 0.6e-3) << i;
  }
  // The library's reader reads the saved file.
  pd::Diffraction_Pattern back;
  pd::Read_Pattern_File(xys.string() + ".xys", back, "XYSIGMA");
  ASSERT_FALSE(pd::Pattern_Error) << pd::Pattern_Error_Message;
  EXPECT_EQ(back.Npts, static_cast<int>(ref.x.size()));
}

INSTANTIATE_TEST_SUITE_P(Layouts, Dravelin_Runs_Window,
                         ::testing::Values(Layout_Case{"NaclPlus3", Example::Nacl, 3},
                                           Layout_Case{"NaclMinus3", Example::Nacl, -3},
                                           Layout_Case{"Nacl3111", Example::Nacl, 1},
                                           Layout_Case{"TwoPhasePlus3", Example::Two_Phase, 3},
                                           Layout_Case{"TwoPhaseMinus3", Example::Two_Phase, -3},
                                           Layout_Case{"TwoPhase3111", Example::Two_Phase, 1}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Dravelin_Window, ASecondProfileFileReplacesTheShownOneOnlyOnYes) {
  const fs::path a = Data / "cubic_mono.prf", b = Data / "cubic_pdf.prf";
  std::vector<std::string> names;
  int count = 0;
  const auto look = [&] {
    count = List().nperfiles;
    names.push_back(List().Companions[1].File_Name);
  };
  seam::Queue_File_Answer({b.string()});
  seam::Queue_Box_Answer(wk::Pressed_No);
  seam::Script_Menu_Command(Command::Open_Prf);
  seam::Script_Action(look);
  seam::Script_Action([&] {
    // A shown profile-file profile whose place was lost is found again
    // (the program does not stop).
    List().ProfilePRFactive = 0;
    seam::Queue_File_Answer({b.string()});
    seam::Queue_Box_Answer(wk::Pressed_Yes);
  });
  seam::Script_Menu_Command(Command::Open_Prf);
  seam::Script_Action(look);
  Run({a.string()});
  EXPECT_EQ(count, 1);
  EXPECT_EQ(names, (std::vector<std::string>{"cubic_mono.prf", "cubic_pdf.prf"}));
  EXPECT_TRUE(
      Shown("The main window contain a PRF profile:\r\rcubic_mono.prf\r\r"
            "Do you want overwrite this profile?"));
  // Both went to the head of the recent files, even the one kept out.
  EXPECT_EQ(Start().Recent_Files[0], b.string());
  EXPECT_EQ(Start().Recent_Files[1], a.string());
  EXPECT_EQ(Start().Recent_Files[2], "-");
}

TEST_F(Dravelin_Window, ABadProfileFileLeavesTheListAsItWas) {
  Engine_Test::Write_Text_File(scratch.Path() / "igor.prf", "IGOR\nWAVES\n");
  seam::Queue_File_Answer({(scratch.Path() / "igor.prf").string()});
  seam::Script_Menu_Command(Command::Open_Prf);
  int count = -1;
  seam::Script_Action([&] { count = List().nperfiles; });
  Run();
  EXPECT_EQ(count, 0);
  // The reader's message alone.
  EXPECT_TRUE(Shown("ERROR: file type IGOR"));
  EXPECT_EQ(Start().Recent_Files[0], "-");
}

// A fixture of each format of dialog 104 loads what the library's reader
// reads of it.
TEST_F(Dravelin_Window, EachFormatOfTheDialogLoadsWhatTheLibraryReads) {
  const std::vector<std::pair<const char*, const char*>> files = {
      {"free.dat", "FreeFormat"},
      {"psd_qb3.dat", "QB3"},
      {"nls.dat", "NLS"},
      {"instrument_hb6.dat", "HB6"},
      {"qa7.dat", "QA7"},
      {"old_qa7.dat", "QA7OLD"},
      {"dmc.dat", "DMC"},
      {"socabim_counts.uxd", "SOCABIM"},
      {"xysigma.xys", "XYSIGMA"},
      {"gsas_std.gsa", "GSAS"},
      {"gsas_tof.gsa", "GSASTOF"},
      {"scan.xrdml", "PANALYTICAL"},
      {"time_variable.dat", "TIMEVARIABLE"},
      {"isis.his", "ISIS"}};
  std::vector<int> counts;
  std::vector<std::vector<float>> ys;
  for (std::size_t k = 0; k < files.size(); ++k) {
    // Under a name that the selector's filter shows.
    const std::string name = files[k].first;
    const fs::path f = scratch.Path() / (name == "isis.his" ? "isis.dat" : name);
    fs::copy_file(Powder / name, f);
    seam::Script_Action([&, f, k] {
      seam::Queue_File_Answer({f.string()});
      if (k + 1 != 9)  // an ".xy" name needs no dialog
        seam::Queue_Dialog_Answer(
            {.dialog = Format_Dialog,
             .entries = {{Format_Radio_Group, static_cast<long long>(k + 1)}}});
    });
    seam::Script_Menu_Command(Command::Open_Pattern);
    seam::Script_Action([&] {
      counts.push_back(List().nperfiles);
      ys.push_back(List().nperfiles ? List().Profiles[List().nperfiles].Y : std::vector<float>{});
    });
    seam::Script_Menu_Command(Command::Reset);
  }
  Run();
  EXPECT_EQ(seam::Unanswered_Count(), 0);
  ASSERT_EQ(counts.size(), files.size());
  for (std::size_t k = 0; k < files.size(); ++k) {
    SCOPED_TRACE(files[k].first);
    if (k + 1 == 14) {
      std::vector<pd::Diffraction_Pattern> banks(7);
      int n = 7;
      pd::Read_Pattern_Multi((Powder / files[k].first).string(), banks, n, "ISIS");
      EXPECT_EQ(counts[k], n);
      EXPECT_EQ(ys[k], banks[n - 1].Y);
      continue;
    }
    pd::Diffraction_Pattern p;
    pd::Read_Pattern_File((Powder / files[k].first).string(), p, files[k].second);
    ASSERT_FALSE(pd::Pattern_Error);
    EXPECT_EQ(counts[k], 1);
    p.Y.resize(p.Npts);
    EXPECT_EQ(ys[k], p.Y);
  }
}

TEST_F(Dravelin_Window, ASelectionOpensFromItsLastNameAndXYSkipsTheDialog) {
  for (const char* n : {"a.dat", "b.dat", "c.dat"}) Free_File(scratch.Path() / n, 10, 0.5f, 20);
  Xy_File(scratch.Path() / "d.xy", 10, 0.5f, 20);
  std::vector<std::string> order;
  bool uniform = false;
  seam::Queue_File_Answer({(scratch.Path() / "a.dat").string(), (scratch.Path() / "b.dat").string(),
                           (scratch.Path() / "c.dat").string()});
  seam::Queue_Dialog_Answer({.dialog = Format_Dialog, .entries = {{Format_Radio_Group, 1LL}}});
  seam::Script_Menu_Command(Command::Open_Pattern);
  seam::Script_Action([&] {
    for (int k = 1; k <= List().nperfiles; ++k) order.push_back(List().Companions[k].File_Name);
    uniform = List().Uniform_Profiles;
    seam::Queue_File_Answer({(scratch.Path() / "d.xy").string()});
  });
  seam::Script_Menu_Command(Command::Open_Pattern);
  int after = 0;
  seam::Script_Action([&] { after = List().nperfiles; });
  Run();
  EXPECT_EQ(order, (std::vector<std::string>{"c.dat", "b.dat", "a.dat"}));
  EXPECT_TRUE(uniform);
  EXPECT_EQ(after, 4);
  EXPECT_EQ(std::count_if(seam::Shown_Dialogs().begin(), seam::Shown_Dialogs().end(),
                          [](const auto& d) { return d.dialog == Format_Dialog; }),
            1);
}

TEST_F(Dravelin_Window, TheChecksAndTheCapacityGiveTheirMessages) {
  // Decreasing abscissas, and a file of no points.
  Engine_Test::Write_Text_File(scratch.Path() / "down.dat",
                               Format_Head(20, -0.5f, 10) + " 1 2 3\n");
  Free_File(scratch.Path() / "ok.dat", 10, 0.5f, 20);
  Free_File(scratch.Path() / "ok2.dat", 10, 0.5f, 20);
  std::vector<std::string> opened;
  const auto open = [&](const std::string& n) {
    seam::Script_Action([&, n] {
      seam::Queue_File_Answer({(scratch.Path() / n).string()});
      seam::Queue_Dialog_Answer({.dialog = Format_Dialog, .entries = {{Format_Radio_Group, 1LL}}});
    });
    seam::Script_Menu_Command(Command::Open_Pattern);
  };
  open("down.dat");
  int count = -1;
  seam::Script_Action([&] { count = List().nperfiles; });
  // A list holding 1999 profiles takes one more.
  open("ok.dat");
  seam::Script_Action([&] { Copies_Of_The_First_Up_To(1999); });
  open("ok2.dat");
  open("ok2.dat");
  int last = 0;
  seam::Script_Action([&] { last = List().nperfiles; });
  seam::Script_Menu_Command(Command::Reset);
  Run();
  EXPECT_EQ(count, 0);
  EXPECT_EQ(last, 2000);
  const auto t = Box_Texts();
  EXPECT_TRUE(std::any_of(t.begin(), t.end(), [](const std::string& s) {
    return s == "ERROR Opening file: down.dat\nxmin value >= xmax value" ||
           s == "ERROR Opening file: down.dat\nx(1)>=x(npts)" ||
           s.rfind("ERROR in file: down.dat", 0) == 0;
  }));
  EXPECT_TRUE(Shown(Capacity_Message));
}

TEST_F(Dravelin_Window, ABufferEntryThatFailsDropsOnlyItself) {
  Free_File(scratch.Path() / "a.dat", 10, 0.5f, 20);
  Free_File(scratch.Path() / "c.dat", 10, 0.5f, 20, 2.0f);
  Engine_Test::Write_Text_File(scratch.Path() / "set.buf",
                               "! three runs\nTITLE Three runs\na.dat\n" +
                                   (scratch.Path() / "missing.dat").string() + "\nc.dat\n");
  std::vector<std::string> names;
  bool uniform = false;
  seam::Queue_File_Answer({(scratch.Path() / "set.buf").string()});
  seam::Queue_Dialog_Answer({.dialog = Format_Dialog, .entries = {{Format_Radio_Group, 1LL}}});
  seam::Script_Menu_Command(Command::Open_Buffer);
  seam::Script_Action([&] {
    for (int k = 1; k <= List().nperfiles; ++k) names.push_back(List().Companions[k].File_Name);
    uniform = List().Uniform_Profiles;
    seam::Queue_File_Answer({(scratch.Path() / "again").string()});
  });
  seam::Script_Menu_Command(Command::Save_Buffer);
  Run();
  EXPECT_EQ(names, (std::vector<std::string>{"a.dat", "c.dat"}));
  EXPECT_TRUE(uniform);
  EXPECT_EQ(Preferences().Title_Multi, "Three runs");
  const auto t = Box_Texts();
  EXPECT_TRUE(std::any_of(t.begin(), t.end(), [](const std::string& s) {
    return s.rfind("ERROR Opening file: missing.dat\n", 0) == 0;
  }));
  // Saved again: the loaded data files by their directory and name.
  EXPECT_EQ(Engine_Test::Read_Lines(scratch.Path() / "again.buf"),
            (std::vector<std::string>{"/a.dat", "/c.dat"}));
  EXPECT_EQ(Start().Recent_Files[0], (scratch.Path() / "set.buf").string());
}

// The buffer's entries are taken as the pattern reader gives them, without
// the openers' checks of the points; at the capacity the reading ends at
// once and leaves the uniform flag as it was.
TEST_F(Dravelin_Window, ABufferTakesItsEntriesUncheckedAndStopsAtTheCapacity) {
  Xy_File(scratch.Path() / "down.xy", 20, -0.5f, 20);  // decreasing abscissas
  Xy_File(scratch.Path() / "ok.xy", 10, 0.5f, 20);
  Engine_Test::Write_Text_File(scratch.Path() / "two.buf", "down.xy\nok.xy\n");
  const auto open = [&] {
    seam::Script_Action([&] {
      seam::Queue_File_Answer({(scratch.Path() / "two.buf").string()});
      seam::Queue_Dialog_Answer({.dialog = Format_Dialog, .entries = {{Format_Radio_Group, 9LL}}});
    });
    seam::Script_Menu_Command(Command::Open_Buffer);
  };
  open();
  std::vector<std::string> names;
  seam::Script_Action([&] {
    for (int k = 1; k <= List().nperfiles; ++k) names.push_back(List().Companions[k].File_Name);
  });
  // 1999 profiles, loaded as one uniform set: the second entry is one too many.
  seam::Script_Action([&] {
    Copies_Of_The_First_Up_To(1999);
    List().Uniform_Profiles = true;
  });
  open();
  int last = 0;
  bool uniform = false;
  seam::Script_Action([&] {
    last = List().nperfiles;
    uniform = List().Uniform_Profiles;
  });
  seam::Script_Menu_Command(Command::Reset);
  Run();
  EXPECT_EQ(names, (std::vector<std::string>{"down.xy", "ok.xy"}));
  EXPECT_FALSE(Box_Was_Shown("ERROR Opening file: down.xy"));
  EXPECT_EQ(last, 2000);
  EXPECT_TRUE(Shown(Capacity_Message));
  EXPECT_TRUE(uniform);
}

TEST_F(Dravelin_Window, ExportsOfTheShownProfileAndWithoutOne) {
  Free_File(scratch.Path() / "a.dat", 10, 0.5f, 25);
  seam::Script_Menu_Command(Command::Save_Dat);  // nothing loaded yet
  seam::Script_Action([&] {
    seam::Queue_File_Answer({(scratch.Path() / "a.dat").string()});
    seam::Queue_Dialog_Answer({.dialog = Format_Dialog, .entries = {{Format_Radio_Group, 1LL}}});
  });
  seam::Script_Menu_Command(Command::Open_Pattern);
  seam::Script_Action([&] { seam::Queue_File_Answer({(scratch.Path() / "out").string()}); });
  seam::Script_Menu_Command(Command::Save_Dat);
  // The same name again: No keeps the file.
  seam::Script_Action([&] {
    seam::Queue_File_Answer({(scratch.Path() / "out.dat").string()});
    seam::Queue_Box_Answer(wk::Pressed_No);
  });
  seam::Script_Menu_Command(Command::Save_Dat);
  Run();
  EXPECT_TRUE(Shown("No profile is shown: there is nothing to export."));
  EXPECT_TRUE(Shown("The file exist,\rDo you want overwrite it?"));
  const std::vector<std::string> dat = Engine_Test::Read_Lines(scratch.Path() / "out.dat");
  ASSERT_EQ(dat.size(), 4u);  // the header and 25 values in lines of 10
  EXPECT_EQ(dat[0], "      10.000000       0.500000      22.000000  made up");
  EXPECT_EQ(dat[1].substr(0, 16), " 100.000 110.000");  // up to 340: three decimals
}

TEST_F(Dravelin_Window, TheCommandLinesFileQuotedOrOfAnyCaseOfExtension) {
  fs::create_directories(scratch.Path() / "my runs");
  fs::copy_file(Data / "cubic_mono.prf", scratch.Path() / "my runs/cubic mono.prf");
  Xy_File(scratch.Path() / "data.XY", 10, 0.5f, 20);
  int count = 0;
  std::string kind;
  seam::Script_Action([&] {
    count = List().nperfiles;
    kind = count ? List().Companions[1].File_Kind : "";
  });
  Run({"\"my runs/cubic mono.prf\""});
  EXPECT_EQ(count, 1) << ::testing::PrintToString(Box_Texts());
  EXPECT_EQ(kind, "MONO");
  seam::Clear_Records();
  seam::Script_Action([&] { count = List().nperfiles; });
  Run({"data.XY"});
  EXPECT_EQ(count, 1);
  seam::Clear_Records();
  Run({"noextension"});
  EXPECT_TRUE(Shown("ERROR: Unkown Data File format"));
}

TEST_F(Dravelin_Window, CopyProfileAddsACopyOfTheFirstProfile) {
  int count = 0;
  std::string title, name, kind, first;
  seam::Script_Menu_Command(Command::Copy_Profile);
  seam::Script_Action([&] {
    count = List().nperfiles;
    title = List().Profiles[2].Title;
    name = List().Companions[2].File_Name;
    kind = List().Companions[2].File_Kind;
    first = List().Companions[1].File_Name;
  });
  Run({(Data / "cubic_mono.prf").string()});
  EXPECT_EQ(count, 2);
  EXPECT_EQ(title, "Copy of cubic_mono.prf");
  EXPECT_EQ(name, "<copy>");
  EXPECT_EQ(kind, "COPY");
  EXPECT_EQ(first, "cubic_mono.prf");
}

TEST_F(Dravelin_Window, TheCalculationSubModesSetTheirPromptsAndFlags) {
  std::vector<std::string> prompts;
  const auto look = [&] { prompts.push_back(wk::Status_Text(1)); };
  for (int c : {40096, 40093, 40094, 40138, 40144, 40145, 40095, 40099}) {
    Script_Any_Command(c);
    seam::Script_Action(look);
  }
  std::string mode;
  seam::Script_Action([&] { mode = Root().Plot_Mode; });
  Script_Any_Command(40138);
  bool insert = false, del = true;
  seam::Script_Action([&] {
    insert = Root().Bgr_Insert_Mode;
    del = Root().Bgr_Delete_Mode;
    mode += " " + Root().Plot_Mode;
  });
  Run({(Data / "cubic_mono.prf").string()});
  EXPECT_EQ(prompts, (std::vector<std::string>{
                         "Peaks allocation: ", "Peaks allocation: Insert peak",
                         "Peaks allocation: Delete peak",
                         "Background allocation: ", "Background allocation: Insert point",
                         "Background allocation: Delete point",
                         "Select the range for fitting procedure on two Background points", " "}));
  EXPECT_EQ(mode, "single calculation");
  EXPECT_FALSE(insert);
  EXPECT_FALSE(del);
}

TEST_F(Dravelin_Window, TheClipBoardClearsAndClosesFromTheMainLoop) {
  std::string after_clear;
  bool open_after = true, loaded_after = true;
  seam::Script_Action([] {
    Open_ClipBoard_Dialog();
    wk::Set_Field_Text(ClipBoard_Dialog, ClipBoard_Text, "  10.5000 (  1  1  1) ph: 1");
  });
  seam::Script_Button(ClipBoard_Dialog, ClipBoard_Clear);
  seam::Script_Action([&] { after_clear = wk::Field_Text(ClipBoard_Dialog, ClipBoard_Text); });
  seam::Script_Button(ClipBoard_Dialog, ClipBoard_Close);
  seam::Script_Action([&] {
    open_after = Start().ClipBoard_Is_Open;
    loaded_after = wk::Dialog_Loaded(ClipBoard_Dialog);
  });
  Run();
  EXPECT_EQ(std::string(ORBX_Kit::Trim(after_clear)), "");
  EXPECT_FALSE(open_after);
  EXPECT_FALSE(loaded_after);
}

TEST_F(Dravelin_Window, ARelativeNameIsTakenFromWhereTheProgramStarted) {
  // The last working directory differs from the start-up directory.
  Engine_Test::Env_Setting suite{"KESTRANO", (scratch.Path() / "home").string()};
  fs::create_directories(scratch.Path() / "home/.qvx");
  fs::create_directories(scratch.Path() / "elsewhere");
  Engine_Test::Write_Text_File(scratch.Path() / "home/.qvx/dravelin.dir",
                               (scratch.Path() / "elsewhere").string() + "\n");
  fs::copy_file(Data / "cubic_mono.prf", scratch.Path() / "here.prf");
  int count = 0;
  fs::path during;
  seam::Script_Action([&] {
    count = List().nperfiles;
    during = fs::current_path();
  });
  Run({"here.prf"});
  EXPECT_EQ(during, scratch.Path());
  EXPECT_EQ(count, 1);
  EXPECT_FALSE(Shown("Kestrano path not found..."));
}

TEST_F(Dravelin_Window, RecentFilesOpenByTheCaseOfTheirExtension) {
  fs::copy_file(Data / "cubic_mono.prf", scratch.Path() / "r.prf");
  Engine_Test::Write_Text_File(scratch.Path() / "dravelin.mlf",
                               (scratch.Path() / "r.prf").string() + "\nx.xye\nData.Dat\nnoext\n");
  std::string first_item;
  int count = 0;
  seam::Script_Action([&] { first_item = wk::Menu_Text(Command::Recent_1); });
  for (int c : {40067, 40068, 40069}) seam::Script_Menu_Command(c);
  seam::Script_Menu_Command(Command::Recent_1);
  seam::Script_Action([&] { count = List().nperfiles; });
  Run();
  EXPECT_EQ(first_item, "1. " + (scratch.Path() / "r.prf").string());
  const std::vector<std::string> texts = Box_Texts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Unknown file extension"), 2);
  EXPECT_TRUE(Shown("Bad name: without extension"));
  EXPECT_EQ(count, 1);
}

// The plot shows the profile file: observed, calculated and difference in
// their colours and the ticks of the reflections.
TEST_F(Dravelin_Window, TheProfileFileIsDrawnInItsColours) {
  const fs::path prf = Run_Example(scratch.Path() / "run", Example::Nacl, 3);
  seam::Image picture;
  seam::Script_Action([&] { picture = seam::Grab_Drawing(0); });
  Run({prf.string()});
  ASSERT_GT(picture.width, 100);
  const Plotter_Preferences p;
  EXPECT_GT(Pixel_Checks::Pixels_Of(picture, wk::Colour_Of_Number(p.Ycalc_Colour), 40), 50);
  EXPECT_GT(Pixel_Checks::Pixels_Of(picture, wk::Colour_Of_Number(p.Ydif_Colour), 40), 50);
  EXPECT_GT(Pixel_Checks::Pixels_Of(picture, wk::Colour_Of_Number(p.Refl_Colour), 40), 20);
  EXPECT_GT(
      Pixel_Checks::Pixels_Of(picture, wk::Colour_Of_Number(p.Profile_Styles[0].Marker_Colour), 40),
      20);
}

}  // namespace

// Raw two-axis files written by tools/plotter/twoaxis_fixtures.py, opened
// from the File menu with and without the efficiency correction: every
// detector's points equal the script's single-precision arithmetic.
struct Raw_Reference {
  std::string name;
  int detectors = 0, npts = 0;
  float lambda = 0, tsamp = 0;
  std::map<char, std::vector<std::vector<float>>> rows;  // 'X', 'R', 'C' by detector
};

std::vector<Raw_Reference> Raw_Fixtures(const fs::path& dir) {
  EXPECT_EQ(OS::Run_Program({"/usr/bin/python3",
                             (Source / "tools/plotter/twoaxis_fixtures.py").string(), dir.string()},
                            true),
            0);
  std::vector<Raw_Reference> out;
  for (const std::string& line : Engine_Test::Read_Lines(dir / "twoaxis_reference.txt")) {
    std::istringstream w(line);
    std::string tag;
    w >> tag;
    if (tag == "FILE") {
      out.emplace_back();
      w >> out.back().name >> out.back().detectors >> out.back().npts >> out.back().lambda >>
          out.back().tsamp;
    } else if (!tag.empty()) {
      int k = 0;
      w >> k;
      std::vector<float> v;
      for (float f; w >> f;) v.push_back(f);
      out.back().rows[tag[0]].push_back(v);
    }
  }
  return out;
}

TEST_F(Dravelin_Window, RawTwoAxisFilesGiveOneProfilePerDetectorAsTheScriptComputes) {
  const std::vector<Raw_Reference> refs = Raw_Fixtures(scratch.Path());
  ASSERT_EQ(refs.size(), 3u);
  // Each file twice: corrected for the efficiencies, then not.
  std::vector<std::string> filters;
  for (const bool correct : {true, false})
    for (const Raw_Reference& r : refs) {
      seam::Script_Action([&, correct] {
        seam::Queue_File_Answer({(scratch.Path() / r.name).string()});
        seam::Queue_Dialog_Answer(
            {.dialog = Raw_Data_Dialog, .entries = {{Raw_Efficiency_Radio, correct ? 1LL : 2LL}}});
      });
      seam::Script_Menu_Command(Command::Open_Raw);
    }
  Profile_List seen;
  seam::Script_Action([&] { seen = List(); });
  seam::Script_Menu_Command(Command::Reset);
  Run();
  ASSERT_EQ(seen.nperfiles, 2 * (50 + 70 + 20)) << ::testing::PrintToString(Box_Texts());
  EXPECT_EQ(seam::Shown_File_Selectors().at(0).filter,
            "Input RawData File (*.7kx,*.hd2,*.7kxo)|*.7kx;*.hd2|");
  EXPECT_EQ(seam::Shown_File_Selectors().at(0).title, "Select RawData file to open");
  EXPECT_EQ(seam::Shown_Dialogs().at(0).title, "Raw Data (Efficiency Correction)");
  int n = 0;
  for (const bool correct : {true, false})
    for (const Raw_Reference& r : refs)
      for (int k = 1; k <= r.detectors; ++k) {
        ++n;
        const Diffraction_Pattern& p = seen.Profiles[n];
        const Profile_Companion& c = seen.Companions[n];
        char title[80];
        std::snprintf(title, sizeof title, "Detector No. %6d of %s", k, r.name.c_str());
        ASSERT_EQ(p.Title, title);
        EXPECT_EQ(p.Scat_Var, "2theta");
        EXPECT_EQ(p.Lambda1, r.lambda);
        EXPECT_EQ(p.Lambda2, r.lambda);
        EXPECT_EQ(p.TSample, r.tsamp);
        EXPECT_EQ(c.File_Name, r.name);
        EXPECT_EQ(c.File_Dir, scratch.Path().string());
        EXPECT_EQ(c.File_Kind, "RAW");
        ASSERT_EQ(p.Npts, r.npts);
        EXPECT_EQ(p.X, r.rows.at('X')[k - 1]) << r.name << " detector " << k;
        EXPECT_EQ(p.Y, r.rows.at(correct ? 'C' : 'R')[k - 1]) << r.name << " detector " << k;
        EXPECT_EQ(p.Xmin, *std::min_element(p.X.begin(), p.X.end()));
        EXPECT_EQ(p.Xmax, *std::max_element(p.X.begin(), p.X.end()));
        EXPECT_EQ(p.Ymin, *std::min_element(p.Y.begin(), p.Y.end()));
        EXPECT_EQ(p.Ymax, *std::max_element(p.Y.begin(), p.Y.end()));
      }
  EXPECT_EQ(seam::Unanswered_Count(), 0);
}

TEST_F(Dravelin_Window, ARawFileRefusedLeavesTheListAsItWas) {
  Raw_Fixtures(scratch.Path());
  // A bad data line names itself and the file.
  std::vector<std::string> lines = Engine_Test::Read_Lines(scratch.Path() / "scan.7kxo");
  lines[14] = "5.1 1 2 three";
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  Engine_Test::Write_Text_File(scratch.Path() / "bad.7kxo", text);
  // A huge angle less a huge negative shift: a point beyond the range of
  // reals, which no plot can scale to.
  lines = Engine_Test::Read_Lines(scratch.Path() / "scan.7kxo");
  lines[4] = "0 -3e38 18*0";
  lines[12] = "3e38 20*1 2";
  text.clear();
  for (const std::string& l : lines) text += l + "\n";
  Engine_Test::Write_Text_File(scratch.Path() / "huge.7kxo", text);
  const auto open = [&](const std::string& name) {
    seam::Script_Action([&, name] {
      seam::Queue_File_Answer({(scratch.Path() / name).string()});
      seam::Queue_Dialog_Answer({.dialog = Raw_Data_Dialog});
    });
    seam::Script_Menu_Command(Command::Open_Raw);
  };
  int after_bad = -1, after_huge = -1, after_tof = -1;
  open("bad.7kxo");
  seam::Script_Action([&] { after_bad = List().nperfiles; });
  open("huge.7kxo");
  seam::Script_Action([&] { after_huge = List().nperfiles; });
  // A profile of another x-space already shown: none of the file's profiles stays.
  seam::Script_Action([&] {
    Profile_List& l = List();
    l.Profiles[1] = Diffraction_Pattern{};
    l.Profiles[1].Scat_Var = "TOF";
    l.nperfiles = 1;
    l.X_Space_Name = "TOF";
  });
  open("scan.7kxo");
  seam::Script_Action([&] { after_tof = List().nperfiles; });
  seam::Script_Menu_Command(Command::Reset);
  Run();
  EXPECT_EQ(after_bad, 0);
  EXPECT_EQ(after_huge, 0);
  EXPECT_EQ(after_tof, 1);
  // The reader's message alone, trimmed.
  EXPECT_TRUE(Shown("ERROR: Reading line #13: the point of detector 2 is beyond the range of reals"));
  EXPECT_TRUE(Shown("ERROR: Reading line #15: bank angle, counts and temperature"));
  EXPECT_TRUE(
      Shown("Present space: TOF, file in 2theta,\r"
            "It is not possible to merge different scattering variables"));
}

// A selector's name of one file may end in a NUL and one character more,
// which go; two names apart by NULs are refused and nothing is read.
TEST_F(Dravelin_Window, ARawFileNamedWithATrailingNulOpensAndTwoNamesAreRefused) {
  Raw_Fixtures(scratch.Path());
  const std::string scan = (scratch.Path() / "scan.7kxo").string();
  const std::string nul(1, '\0');
  struct Case {
    std::string given;
    int added;
  };
  const std::vector<Case> cases = {{scan + nul + "X", 20},
                                   {scan + nul + nul, 20},
                                   {scan + nul + "X ", 20},
                                   {scratch.Path().string() + nul + "scan.7kxo" + nul + "scan.7kx", 0},
                                   {scan + nul + "XY", 0}};
  std::vector<int> counts;
  for (const Case& c : cases) {
    // The kit's selector hands over only names that exist: the command's
    // opener is given the name as another selector may give it.
    seam::Script_Action([&, c] {
      seam::Queue_Dialog_Answer({.dialog = Raw_Data_Dialog});
      Open_TwoAxis_Raw_File(c.given);
      counts.push_back(List().nperfiles);
    });
  }
  seam::Script_Menu_Command(Command::Reset);
  Run();
  ASSERT_EQ(counts.size(), cases.size());
  int before = 0;
  for (std::size_t k = 0; k < cases.size(); ++k) {
    EXPECT_EQ(counts[k] - before, cases[k].added) << "case " << k;
    before = counts[k];
  }
  const std::vector<std::string> texts = Box_Texts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Trying to select more than one file!"), 2)
      << ::testing::PrintToString(texts);
}

// The programs and documents the main window starts, against stub
// programs (in the installation directory and on PATH) that record their
// argument vectors.
class Dravelin_Programs : public Dravelin_Window {
 protected:
  fs::path inst = scratch.Path() / "inst dir", bin = scratch.Path() / "bin",
           records = scratch.Path() / "records";
  Engine_Test::Env_Setting path{"PATH", (scratch.Path() / "bin").string() + ":/usr/bin:/bin"};
  Engine_Test::Env_Setting record_dir{"STUB_RECORDS", (scratch.Path() / "records").string()};
  void SetUp() override {
    Dravelin_Window::SetUp();
    for (const fs::path& d : {inst, inst / "docs", bin, records}) fs::create_directories(d);
    for (const char* s : {"zintor", "gharmesk", "gvaltren", "vistrelle", "gquendal", "dicvol06",
                          "treor90", "ito15", "lumbrest", "numbrel"})
      Stub(inst / s);
    for (const char* s : {"xterm", "konqueror", "gedit", "firefox", "acroread"}) Stub(bin / s);
    for (const char* d :
         {"dravelin-2006_news.txt", "kestrano.ins", "zk_frame.htm", "Kestrano_Manual.pdf",
          "Manual_Vistrelle.pdf", "KestranoC.inf", "Kestrano_News.htm"})
      Engine_Test::Write_Text_File(inst / "docs" / d, "doc\n");
  }
  // A program that writes its name and arguments, one a line, to
  // $STUB_RECORDS/<its name>, complete or not at all.
  static void Stub(const fs::path& p) {
    Engine_Test::Write_Text_File(
        p,
        "#!/bin/sh\nr=\"$STUB_RECORDS/$(basename \"$0\")\"\n"
        "{ printf '%s\\n' \"$0\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$r.tmp\"\n"
        "mv \"$r.tmp\" \"$r\"\n");
    fs::permissions(p, fs::perms::owner_all);
  }
  // The record of the stub `name`, waited for (it runs beside the
  // plotter), then removed.
  std::vector<std::string> Record_Of(const std::string& name) {
    const fs::path r = records / name;
    if (!Test_Wait::For_File(r)) return {"(no record of " + name + ")"};
    std::vector<std::string> lines = Engine_Test::Read_Lines(r);
    fs::remove(r);
    return lines;
  }
};

TEST_F(Dravelin_Programs, EachCommandStartsItsArgumentVector) {
  const fs::path data = scratch.Path() / "my data";
  fs::create_directories(data);
  fs::create_directories(scratch.Path() / "in put");
  fs::create_directories(scratch.Path() / "input");
  for (const char* f : {"lab6.pcr", "lab6.inp", "lab61.vtl"})
    Engine_Test::Write_Text_File(data / f, "x\n");
  const std::string pcr = (data / "lab6.pcr").string(), i = inst.string() + "/",
                    b = bin.string() + "/", docs = inst.string() + "/docs/";
  const std::string spaced = (scratch.Path() / "in put/a.inp").string(),
                    plain = (scratch.Path() / "input/a.inp").string(),
                    ito = (scratch.Path() / "peaks list.ito").string();
  const std::string dic = (scratch.Path() / "in put/peaks.dic").string(),
                    sat = (scratch.Path() / "in put/peaks.sat").string();
  for (const std::string& f : {ito, dic, sat, spaced, plain})
    Engine_Test::Write_Text_File(f, "peaks\n");
  struct Case {
    int command;
    std::string file;  // the selector's answer
    std::string stub;
    std::vector<std::string> argv;
  };
  const Identity& id = Program_Identity();
  const std::vector<Case> cases = {
      {40128, "", "xterm", {b + "xterm"}},
      {40132, "", "konqueror", {b + "konqueror"}},
      {40142, "", "gquendal", {i + "gquendal"}},
      {40130, "", "firefox", {b + "firefox", id.Web_Site_Address}},
      {40079, "", "firefox", {b + "firefox", id.Download_Address}},
      {40080, "", "firefox", {b + "firefox", id.Download_Address}},
      // The last control file, with a blank in its directory: one argument.
      {40117, "", "zintor", {i + "zintor", pcr}},
      {40134, "", "gharmesk", {i + "gharmesk", (data / "lab6.inp").string()}},
      {40129, "", "gvaltren", {i + "gvaltren"}},  // no lab6.cfl
      {40108, "", "vistrelle", {i + "vistrelle", (data / "lab61.vtl").string()}},
      {40104, "", "gedit", {b + "gedit", pcr}},
      {40107, "", "gedit", {b + "gedit"}},
      // Documents: the installation directory's blank stays inside the path.
      {40076, "", "gedit", {b + "gedit", docs + "dravelin-2006_news.txt"}},
      {40082, "", "gedit", {b + "gedit", docs + "kestrano.ins"}},
      {40084, "", "firefox", {b + "firefox", docs + "zk_frame.htm"}},
      {40085, "", "acroread", {b + "acroread", docs + "Kestrano_Manual.pdf"}},
      {40086, "", "acroread", {b + "acroread", docs + "Manual_Vistrelle.pdf"}},
      {40121, "", "gedit", {b + "gedit", docs + "KestranoC.inf"}},
      {40156, "", "firefox", {b + "firefox", docs + "Kestrano_News.htm"}},
      // A chosen file; the console prefix goes in front as its two words.
      {40188, dic, "dicvol06", {i + "dicvol06", dic}},
      {40193, plain, "treor90", {i + "treor90", plain}},
      {40192, ito, "ito15", {i + "ito15", "ito_inp.dat"}},
      {40178, sat, "xterm", {b + "xterm", "-e", i + "lumbrest", sat}},
      {40197, spaced, "xterm", {b + "xterm", "-e", i + "numbrel", "-fil", spaced}},
      {40197, plain, "numbrel", {i + "numbrel", "-fil", plain}},
  };
  seam::Script_Action([&] {
    Preferences().Install_Directory = inst.string();
    Preferences().Use_Internal_Editor = false;
    Start().Last_Pcr_File = pcr;
  });
  std::vector<std::vector<std::string>> seen(cases.size());
  for (std::size_t k = 0; k < cases.size(); ++k) {
    if (!cases[k].file.empty())
      seam::Script_Action([&, k] { seam::Queue_File_Answer({cases[k].file}); });
    seam::Script_Menu_Command(cases[k].command);
    seam::Script_Action([&, k] { seen[k] = Record_Of(cases[k].stub); });
  }
  Run();
  for (std::size_t k = 0; k < cases.size(); ++k)
    EXPECT_EQ(seen[k], cases[k].argv) << cases[k].command;
  EXPECT_EQ(Engine_Test::Read_Lines(scratch.Path() / "ito_inp.dat"),
            std::vector<std::string>{"peaks"});
  EXPECT_EQ(seam::Unanswered_Count(), 0);
  ASSERT_GE(seam::Shown_File_Selectors().size(), 1u);
  EXPECT_EQ(seam::Shown_File_Selectors()[0].title, "Run DICVOL06 program");
  EXPECT_EQ(seam::Shown_File_Selectors()[0].filter,
            "Select DICVOL06 file (*.dic)|*.dic;*.dic04;*.dic06|");
}

TEST_F(Dravelin_Programs, AMissingProgramOrDocumentIsNamedInABox) {
  fs::remove(inst / "gquendal");
  fs::remove(inst / "docs/kestrano.ins");
  seam::Script_Action([&] { Preferences().Install_Directory = inst.string(); });
  seam::Script_Menu_Command(40142);
  seam::Script_Menu_Command(40082);
  // A cancelled selector starts nothing.
  seam::Script_Action([] { seam::Queue_File_Cancel(); });
  seam::Script_Menu_Command(40188);
  Run();
  EXPECT_TRUE(Shown("Unable to start the program: " + (inst / "gquendal").string()));
  EXPECT_TRUE(Shown("Document not found: " + (inst / "docs/kestrano.ins").string()));
  EXPECT_TRUE(fs::is_empty(records));
}

// A stub that records its arguments only after a while: a waiting command
// that returned finds the record there at once.
void Slow_Stub(const fs::path& p) {
  Engine_Test::Write_Text_File(
      p,
      "#!/bin/sh\nsleep 0.3\nr=\"$STUB_RECORDS/$(basename \"$0\")\"\n"
      "{ printf '%s\\n' \"$0\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$r.tmp\"\n"
      "mv \"$r.tmp\" \"$r\"\n");
  fs::permissions(p, fs::perms::owner_all);
}

// The four "Save peaks" commands for the indexing programs write their
// file from the dialog's answers and run the program found on PATH on it
// (the three indexing programs waited for), then the runs of the
// refinement and pair-distribution programs, each an argument vector.
TEST_F(Dravelin_Programs, ThePeakListProgramsAndTheRunsStartTheirArgumentVectors) {
  for (const char* s : {"dicvol06", "treor90", "ito15"}) Slow_Stub(bin / s);
  Stub(bin / "lumbrest");
  for (const char* s : {"kestranoc", "trovask"}) Stub(inst / s);
  const fs::path work = scratch.Path() / "in put";
  fs::create_directories(work);
  Free_File(work / "lab6.dat", 10, 0.5f, 40);
  Engine_Test::Write_Text_File(work / "job.cfl", "TITLE job\n");
  Engine_Test::Write_Text_File(work / "lab6.pcr", "COMM lab6\n");
  const std::string out = (work / "my peaks").string(), i = inst.string() + "/",
                    b = bin.string() + "/";
  struct Case {
    int command;
    std::function<void()> answers;
    std::string stub;
    std::vector<std::string> argv;
    bool waits;
  };
  const std::vector<Case> cases = {
      {40098,
       [&] {
         seam::Queue_Dialog_Answer(
             {.dialog = 150, .entries = {{1386, std::string("LaB6 peaks")}, {1384, 2LL}}});
         seam::Queue_File_Answer({out});
         seam::Queue_Box_Answer(wk::Pressed_Yes);
       },
       "dicvol06",
       {b + "dicvol06", out + ".dic"},
       true},
      {40191,
       [&] {
         seam::Queue_Dialog_Answer({.dialog = 168, .entries = {{1609, 0.0}}});
         seam::Queue_File_Answer({out});
         seam::Queue_Box_Answer(wk::Pressed_Yes);
       },
       "treor90",
       {b + "treor90", out + ".inp"},
       true},
      {40160,
       [&] {
         seam::Queue_Dialog_Answer({.dialog = 167});
         seam::Queue_File_Answer({out});
         seam::Queue_Box_Answer(wk::Pressed_Yes);
       },
       "ito15",
       {b + "ito15", "ito_inp.dat"},
       true},
      // The console prefix's two words in front; the program not waited for.
      {40177,
       [&] {
         seam::Queue_Dialog_Answer({.dialog = 164, .entries = {{1571, 3LL}}});
         seam::Queue_File_Answer({out});
         seam::Queue_Box_Answer(wk::Pressed_Yes);
       },
       "xterm",
       {b + "xterm", "-e", "lumbrest", out + ".sat"},
       false},
      // The console refinement program on the control file's code and data.
      {40135,
       [&] { seam::Queue_File_Answer({(work / "lab6.pcr").string()}); },
       "xterm",
       {b + "xterm", "-e", i + "kestranoc", "lab6", "lab6", "lprompt"},
       true},
      {40207,
       [&] { seam::Queue_File_Answer({(work / "job.cfl").string()}); },
       "xterm",
       {b + "xterm", "-e", i + "trovask", "job.cfl"},
       true},
      // The job file prepared in its dialog, then run.
      {40213,
       [&] {
         seam::Queue_Dialog_Answer(
             {.dialog = Pdf_Dialog,
              .entries = {{Pdf_Cell_Field, std::string("5.64 5.64 5.64 90 90 90")},
                          {Pdf_Group_Field, std::string("F m -3 m")},
                          {Pdf_Atoms_Field, std::string("Atom Na Na 0 0 0 0.5 1\n")},
                          {Pdf_Output, (work / "nacl pdf.cfl").string()}},
              .button = Pdf_Run});
       },
       "xterm",
       {b + "xterm", "-e", i + "trovask", "nacl pdf.cfl"},
       true},
      // A sequential run: its arguments one word each, no console prefix.
      {40161,
       [&] {
         seam::Queue_Dialog_Answer({151,
                                    {{1326, std::string("my run/lab6")},
                                     {1407, std::string("pat")},
                                     {1401, 1LL},
                                     {1402, 3LL},
                                     {1403, false}},
                                    wk::OK_Button});
       },
       "kestranoc",
       {i + "kestranoc", "cyc", "my run/lab6", "pat", "1", "3", "N", "N", "N", "N", "N", "N"},
       true},
  };
  const fs::path here = fs::current_path();
  fs::current_path(work);  // where ito_inp.dat goes
  seam::Script_Action([&] {
    seam::Queue_File_Answer({(work / "lab6.dat").string()});
    seam::Queue_Dialog_Answer({.dialog = Format_Dialog, .entries = {{Format_Radio_Group, 1LL}}});
  });
  seam::Script_Menu_Command(Command::Open_Pattern);
  std::string dicvol_wave;
  seam::Script_Action([&] {
    Preferences().Install_Directory = inst.string();
    Preferences().Kestrano_Exe = "kestranoc";
    Detection_Settings().Peak_Type = 3;  // Mo doublets
    Peak_Table& t = Peaks();
    t.N_Peaks = 3;
    const float pos[] = {12.25f, 20.5f, 31.75f};
    for (int k = 0; k < 3; ++k) {
      t.Peak_Pos[k] = pos[k];
      t.Peak_Int[k] = 100.0f * (k + 1);
      t.Peak_Bgr[k] = 5.0f;
    }
  });
  std::vector<std::vector<std::string>> seen(cases.size());
  std::vector<bool> there_at_once(cases.size());
  std::vector<std::string> status_1(cases.size());
  for (std::size_t k = 0; k < cases.size(); ++k) {
    seam::Script_Action(cases[k].answers);
    seam::Script_Menu_Command(cases[k].command);
    seam::Script_Action([&, k] {
      there_at_once[k] = fs::exists(records / cases[k].stub);
      seen[k] = Record_Of(cases[k].stub);
      status_1[k] = wk::Status_Text(1);
    });
    if (cases[k].command != 40177) continue;
    // No to the question leaves the written file and starts nothing.
    seam::Script_Action([&] {
      seam::Queue_Dialog_Answer({.dialog = 168});
      seam::Queue_File_Answer({(work / "kept").string()});
      seam::Queue_Box_Answer(wk::Pressed_No);
    });
    seam::Script_Menu_Command(40191);
  }
  Run();
  fs::current_path(here);
  Peaks() = Peak_Table{};
  Detection_Settings() = Detection_Settings_Record{};
  for (std::size_t k = 0; k < cases.size(); ++k) {
    EXPECT_EQ(seen[k], cases[k].argv) << cases[k].command;
    // The status bar is not where a run's arguments are shown.
    EXPECT_EQ(status_1[k].find("cyc"), std::string::npos) << status_1[k];
    if (cases[k].waits) {
      EXPECT_TRUE(there_at_once[k]) << cases[k].command;
    }
  }
  // The files the programs got: the dialogs' presets and answers.
  const auto dic = Engine_Test::Read_Lines(out + ".dic");
  ASSERT_EQ(dic.size(), 15u);
  EXPECT_EQ(dic[6], "! WAVE:  0.70926  0.71354  0.50000");
  EXPECT_EQ(dic[7], " LaB6 peaks");
  EXPECT_EQ(dic[8].substr(0, 8), "   2   2");  // two lines used, 2-theta
  EXPECT_EQ(dic[10].substr(0, 9), "  0.70926");
  const auto inp = Engine_Test::Read_Lines(out + ".inp");
  EXPECT_EQ(std::count_if(inp.begin(), inp.end(),
                          [](const std::string& l) { return l.rfind("  MONO=", 0) == 0; }),
            0);
  EXPECT_NE(std::find(inp.begin(), inp.end(), "  WAVE= 0.70926,"), inp.end());
  EXPECT_EQ(Engine_Test::Read_Lines(work / "ito_inp.dat"), Engine_Test::Read_Lines(out + ".ito"));
  EXPECT_EQ(Engine_Test::Read_Lines(out + ".ito")[1].substr(20, 10), "   0.71354");
  const auto sat = Engine_Test::Read_Lines(out + ".sat");
  EXPECT_NE(std::find(sat.begin(), sat.end(), "NO-OUTPUT"), sat.end());
  EXPECT_EQ(sat[2], "! Data file : " + (work / "lab6.dat").string());
  EXPECT_TRUE(fs::exists(work / "kept.inp"));
  EXPECT_TRUE(fs::is_empty(records));
  EXPECT_EQ(seam::Unanswered_Count(), 0);
  EXPECT_TRUE(Shown("Error loading PRF file ..."));  // the stubs write no profile file
}

// A peak-list program or a program behind the console prefix that is not
// there is named; a cancelled dialog writes nothing.
TEST_F(Dravelin_Programs, AMissingPeakListProgramIsNamedAndACancelWritesNothing) {
  Free_File(scratch.Path() / "a.dat", 10, 0.5f, 20);
  seam::Script_Action([&] {
    seam::Queue_File_Answer({(scratch.Path() / "a.dat").string()});
    seam::Queue_Dialog_Answer({.dialog = Format_Dialog, .entries = {{Format_Radio_Group, 1LL}}});
  });
  seam::Script_Menu_Command(Command::Open_Pattern);
  seam::Script_Action([&] {
    Preferences().Install_Directory = inst.string();
    Peaks().N_Peaks = 1;
    Peaks().Peak_Pos[0] = 12.5f;
    seam::Queue_Dialog_Answer({.dialog = 150});
    seam::Queue_File_Answer({(scratch.Path() / "p.dic").string()});
    seam::Queue_Box_Answer(wk::Pressed_Yes);
  });
  seam::Script_Menu_Command(40098);  // dicvol06 is not on PATH
  seam::Script_Action([&] {
    fs::remove(inst / "lumbrest");
    seam::Queue_File_Answer({(scratch.Path() / "p.dic").string()});
  });
  seam::Script_Menu_Command(40178);
  seam::Script_Action(
      [] { seam::Queue_Dialog_Answer({.dialog = 167, .button = wk::Cancel_Button}); });
  seam::Script_Menu_Command(40160);
  Run();
  Peaks() = Peak_Table{};
  EXPECT_TRUE(Shown("Unable to start the program: dicvol06"));
  EXPECT_TRUE(Shown("Unable to start the program: " + (inst / "lumbrest").string()));
  EXPECT_TRUE(fs::exists(scratch.Path() / "p.dic"));
  EXPECT_FALSE(fs::exists(scratch.Path() / "a.ito"));
  EXPECT_FALSE(Shown("Cancelled"));
  EXPECT_TRUE(fs::is_empty(records));
}

// The indexing dialogs open anew each time: an answer given once is not
// carried into the next use, the spacing group offers only the angle and
// the d-spacing, and each radio group opens on a choice.
TEST_F(Dravelin_Programs, PeakListDialogsOpenInTheirOwnStateEachTime) {
  Free_File(scratch.Path() / "a.dat", 10, 0.5f, 20);
  struct Seen {
    int choice = -1;
    bool checked = false;
    std::vector<bool> enabled;
  };
  std::vector<Seen> dicvol, lumbrest;
  const auto look_dicvol = [&] {
    Seen v{.choice = wk::Field_Choice(150, 1020)};
    for (int item = 1; item <= 4; ++item) v.enabled.push_back(wk::Field_Item_Enabled(150, 1020, item));
    dicvol.push_back(v);
  };
  const auto look_lumbrest = [&] {
    lumbrest.push_back({.choice = wk::Field_Choice(164, 1571), .checked = wk::Field_Checked(164, 1574)});
  };
  seam::Script_Action([&] {
    seam::Queue_File_Answer({(scratch.Path() / "a.dat").string()});
    seam::Queue_Dialog_Answer({.dialog = Format_Dialog, .entries = {{Format_Radio_Group, 1LL}}});
  });
  seam::Script_Menu_Command(Command::Open_Pattern);
  for (int use = 0; use < 2; ++use) {
    seam::Script_Action([&] {
      Preferences().Install_Directory = inst.string();
      Peaks().N_Peaks = 1;
      Peaks().Peak_Pos[0] = 12.5f;
      List().Profiles[1].Scat_Var = "Energy";
      seam::Queue_Dialog_Answer({.dialog = 150, .entries = {{1020, 3LL}}, .look = look_dicvol});
      seam::Queue_File_Cancel();
    });
    seam::Script_Menu_Command(40098);
    seam::Script_Action([&] {
      seam::Queue_Dialog_Answer(
          {.dialog = 164, .entries = {{1571, 2LL}, {1574, true}}, .look = look_lumbrest});
      seam::Queue_File_Cancel();
    });
    seam::Script_Menu_Command(40177);
  }
  Run();
  Peaks() = Peak_Table{};
  ASSERT_EQ(dicvol.size(), 2u);
  ASSERT_EQ(lumbrest.size(), 2u);
  EXPECT_EQ(dicvol[0].enabled, (std::vector<bool>{false, true, true, false}));
  EXPECT_EQ(dicvol[1].enabled, dicvol[0].enabled);
  // Neither group opens without a choice: a card written for a profile of
  // another scattering variable still carries a spacing of 1 to 4.
  EXPECT_EQ(dicvol[0].choice, 2);
  EXPECT_EQ(dicvol[1].choice, dicvol[0].choice);
  EXPECT_EQ(lumbrest[0].choice, 1);
  EXPECT_EQ(lumbrest[1].choice, lumbrest[0].choice);
  EXPECT_FALSE(lumbrest[0].checked);
  EXPECT_FALSE(lumbrest[1].checked);
}

// The writer's answers before any dialog: no peaks, then a layout word it
// does not know (the words are compared exactly).
TEST(Dravelin_Peak_List_Writer, NoPeaksOrAnUnknownLayoutWriteNothing) {
  int status = 0;
  std::string message, name = "x";
  seam::Clear_Records();
  Peaks() = Peak_Table{};
  Write_Peak_List("DicvolFormat", status, message, &name);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(message, "No peaks has been selected");
  EXPECT_EQ(name, " ");
  Peaks().N_Peaks = 1;
  for (const char* word : {"dicvolFormat", "LumbrestFormat", "TreorFormat "}) {
    Write_Peak_List(word, status, message);
    EXPECT_EQ(status, -1) << word;
    EXPECT_EQ(message, "File format unknow!") << word;
  }
  Peaks() = Peak_Table{};
  EXPECT_TRUE(seam::Shown_Dialogs().empty());
}

// With the internal editor chosen, the editor commands open the plotter's
// own editor window, on the last control file or empty.
TEST_F(Dravelin_Programs, TheInternalEditorOpensOnTheControlFileOrEmpty) {
  const fs::path pcr = scratch.Path() / "my data" / "lab6.pcr";
  fs::create_directories(pcr.parent_path());
  Engine_Test::Write_Text_File(pcr, "COMM lab6\n! a control file\n");
  std::string title, text_of_file, text_empty;
  int width = 0;
  seam::Script_Action([&] {
    Preferences().Use_Internal_Editor = true;
    Start().Last_Pcr_File = pcr.string();
  });
  seam::Script_Menu_Command(40104);
  seam::Script_Action([&] {
    title = wk::Window_Title(Text_Editor_Window);
    width = wk::Window_Width(Text_Editor_Window);
    text_of_file = wk::Pane_Text(Text_Editor_Window);
  });
  seam::Script_Menu_Command(40107);
  seam::Script_Action([&] {
    text_empty = wk::Pane_Text(Text_Editor_Window);
    seam::Click_Close_Box(Text_Editor_Window);
  });
  Run();
  EXPECT_EQ(title, "Dravelin text editor");
  EXPECT_GT(width, 0);
  EXPECT_EQ(text_of_file, "COMM lab6\n! a control file\n");
  EXPECT_EQ(text_empty, "");
  EXPECT_EQ(Text_Editor_Window, 0);
  EXPECT_TRUE(fs::is_empty(records));
}

TEST_F(Dravelin_Window, TheSelectedPeaksSaveAsAFreeList) {
  Free_File(scratch.Path() / "a.dat", 10, 0.5f, 20);
  const std::string out = (scratch.Path() / "peak.aps").string();
  seam::Script_Menu_Command(40010);  // no peaks yet
  seam::Script_Action([&] {
    seam::Queue_File_Answer({(scratch.Path() / "a.dat").string()});
    seam::Queue_Dialog_Answer({.dialog = Format_Dialog, .entries = {{Format_Radio_Group, 1LL}}});
  });
  seam::Script_Menu_Command(Command::Open_Pattern);
  seam::Script_Action([&] {
    Peaks().N_Peaks = 1;
    Peaks().Peak_Pos[0] = 12.5f;
    Peaks().Peak_Int[0] = 300.25f;
    Peaks().Peak_Bgr[0] = 7.0f;
    seam::Queue_File_Answer({out});
  });
  seam::Script_Menu_Command(40010);
  Run();
  Peaks() = Peak_Table{};
  EXPECT_TRUE(Shown("No peaks has been selected"));
  const std::vector<std::string> lines = Engine_Test::Read_Lines(out);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "! Data file : " + (scratch.Path() / "a.dat").string());
  EXPECT_EQ(lines[3], "       12.50000      300.25000        7.00000");
}

// Every save command asks before it replaces a file, in its own words, with
// "No" preselected; "No" leaves the file as it was, "Yes" replaces it.
TEST_F(Dravelin_Window, EverySaveAsksBeforeReplacingAFileAndNoKeepsIt) {
  struct Save_Case {
    int command;
    const char* file;
    const char* title;
    wk::Box_Icon icon;
    bool asks_range;  // the ".xys" export's range dialog comes first
  };
  const Save_Case cases[] = {
      {Command::Save_Background, "points.bgr", "Over Write this file?", wk::Box_Icon::Stop, false},
      {40010, "peaks.aps", "Over Write this file?", wk::Box_Icon::Question, false},
      {Command::Save_Buffer, "set.buf", "Over Write BUF file?", wk::Box_Icon::Stop, false},
      {Command::Save_Dat, "out.dat", "Overwrite DAT file?", wk::Box_Icon::Stop, false},
      {Command::Save_Xys, "out.xys", "Overwrite XY file?", wk::Box_Icon::Stop, true},
  };
  Free_File(scratch.Path() / "a.dat", 10, 0.5f, 20);
  seam::Queue_File_Answer({(scratch.Path() / "a.dat").string()});
  seam::Queue_Dialog_Answer({.dialog = Format_Dialog, .entries = {{Format_Radio_Group, 1LL}}});
  seam::Script_Menu_Command(Command::Open_Pattern);
  seam::Script_Action([] {
    Peaks().N_Peaks = 1;
    Peaks().Peak_Pos[0] = 12.5f;
    Background_Points().N_Bgr_Points = 1;
    Background_Points().Bgr_Pos[0] = 11.0f;
  });
  // Each command twice on a file already there: answered No, then Yes.
  const auto output = [&](const Save_Case& c, int answer) {
    return (scratch.Path() / ((answer == wk::Pressed_No ? "no_" : "yes_") + std::string(c.file))).string();
  };
  for (const Save_Case& c : cases) {
    for (const int answer : {wk::Pressed_No, wk::Pressed_Yes}) {
      const std::string out = output(c, answer);
      Engine_Test::Write_Text_File(out, "kept\n");
      seam::Script_Action([&c, out, answer] {
        if (c.asks_range) seam::Queue_Dialog_Answer({.dialog = Xys_Dialog});
        seam::Queue_File_Answer({out});
        seam::Queue_Box_Answer(answer);
      });
      Script_Any_Command(c.command);
    }
  }
  Run();
  Peaks() = Peak_Table{};
  Background_Points() = Background_Table{};
  std::vector<seam::Box_Record> asked;
  for (const seam::Box_Record& b : seam::Shown_Boxes())
    if (b.text == "The file exist,\nDo you want overwrite it?") asked.push_back(b);
  for (const Save_Case& c : cases) {
    EXPECT_EQ(Engine_Test::Read_Lines(output(c, wk::Pressed_No)), std::vector<std::string>{"kept"}) << c.title;
    EXPECT_NE(Engine_Test::Read_Lines(output(c, wk::Pressed_Yes)), std::vector<std::string>{"kept"}) << c.title;
  }
  ASSERT_EQ(asked.size(), 2 * std::size(cases)) << ::testing::PrintToString(Box_Texts());
  for (std::size_t k = 0; k < asked.size(); ++k) {
    const Save_Case& c = cases[k / 2];
    EXPECT_EQ(asked[k].title, c.title);
    EXPECT_EQ(asked[k].icon, c.icon) << c.title;
    EXPECT_EQ(asked[k].buttons, wk::Box_Buttons::Yes_No) << c.title;
    EXPECT_EQ(asked[k].default_button, 2) << c.title;
  }
}
