// Wendrel through the window kit's seam: the settings file read and
// written back, the start-up arguments, the File menu, every program
// command against stub programs that record their argument vectors, the
// manuals and pages, the Settings and Run-a-Script dialogs, and the
// dimension file read back by the engine's reader.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/data_model/dynamic_limits.h"
#include "launchers/tests/launcher_stubs.h"
#include "launchers/wendrel/wendrel.h"
#include "support/menu_mnemonics.h"
#include "support/test_files.h"
#include "support/tool_pictures.h"
#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"

namespace {

namespace fs = std::filesystem;
namespace wk = Window_Kit;
namespace seam = Window_Kit::Test_Seam;
using namespace Wendrel;
using Launcher_Stubs::Write_File;
using Test_Files::Read_File;
using Strings = std::vector<std::string>;

// 28 lines and the block of four tools: keys in their case, values with
// blanks, a tool without "Text=".
std::string Settings_File(const fs::path& last) {
  // The layout is exactly the writer's, with a line of one blank after each setting, because a
  // test compares the file byte for byte after a read and a write. LastDirectory has to stay the
  // last setting: its absence is what marks a file as cut short.
  return "! External ASCII Editor for the Toolbar\n  Editor = /opt/my editor/edit\n \n"
         "! Executable Kestrano program\n  Kestrano = KestranoC\n \n"
         "! Executable Dravelin program\n  Dravelin = Dravelin\n \n"
         "! Browser program version\n  Browser = mybrowser\n \n"
         "! PDF Viewer program\n  PDFViewer = okular\n \n"
         "! PS Viewer program version\n  PSViewer = gv\n \n"
         "! Behaviour of the toolbar (Always on Top - onTop, or Expose)\n  Behaviour = onTop\n \n"
         "! Prefix for launching console programs\n  Prefix = myterm -e\n \n"
         "! External Programs\n"
         "  Tools Defined = /usr/bin/tool one Text= First tool\n"
         "  Tools Defined = tool2 Text= Second\n"
         "  Tools Defined = tool3 Text= Third\n"
         "  Tools Defined = tool4 Text= tool4\n \n"
         "! Last Working Directory\n  LastDirectory = " +
         last.string() + "\n \n";
}

// The file names of the suite's programs that the launcher starts, as the
// build makes them (SUITE_PROGRAMS, separated by colons).
Strings Suite_Programs() {
  // The terminating null is treated as one more separator, so the last name is stored before the
  // loop ends. Empty words are dropped: "a::b" gives a and b, and an unset or empty variable gives
  // an empty list.
  Strings names;
  const char* list = std::getenv("SUITE_PROGRAMS");
  std::string word;
  for (const char* c = list ? list : ""; ; ++c) {
    if (*c == ':' || *c == '\0') {
      if (!word.empty()) names.push_back(word);
      word.clear();
      if (*c == '\0') break;
    } else {
      word += *c;
    }
  }
  return names;
}

// Gives each test its own work, install, bin and home folders, with the environment pointing into
// them. Settings() and State() are shared by the whole process, so SetUp puts them back to their
// defaults before filling in the paths.
class Wendrel_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    seam::Clear_Records();
    fs::create_directories(Work());
    fs::create_directories(Install());
    // The suite's programs stand in under the names the build gives them,
    // so that a name the launcher starts that no build makes is caught.
    for (const std::string& p : Suite_Programs()) Launcher_Stubs::Write_Stub(Bin(), p);
    // These are the programs that do not come from the suite's list: other makers' programs, the
    // terminal, the editor, the browser and a user's tool.
    for (const char* p : {"dicvol06", "treor90", "dravelin-2006", "tarvessa", "myterm", "myedit",
                          "mybrowser", "tool2"})
      Launcher_Stubs::Write_Stub(Bin(), p);
    // The reset has to come before the lines below, which would otherwise be wiped out again.
    Settings() = Wendrel_Settings{};
    State() = Wendrel_State{};
    Settings().installation_directory = Install().string() + "/";
    Settings().help_directory = Install().string() + "/Html/";
    Settings().docs_directory = Install().string() + "/Docs/";
    Settings().dimension_file = Install().string() + "/kestrano.dim";
    Settings().console_prefix = "myterm -e";
    // The process directory and the one held in State() are set together, since the launcher uses
    // both; the state's copy ends in a slash.
    fs::current_path(Work());
    State().working_directory = Work().string() + "/";
  }
  fs::path Work() const { return scratch.Path() / "work"; }
  fs::path Install() const { return scratch.Path() / "install"; }
  // The settings file lives under the scratch HOME, never the real one.
  fs::path Settings_File_Path() const { return scratch.Path() / "home" / ".qvx" / "wkn.set"; }
  fs::path Bin() const { return scratch.Path() / "bin"; }
  // Matches .args anywhere in the name, so records with a STUB_CASE suffix such as zintor.args.7
  // go too, while the stubs themselves stay.
  void Forget_Starts() const {
    for (const auto& e : fs::directory_iterator(Bin()))
      if (e.path().filename().string().find(".args") != std::string::npos) fs::remove(e.path());
  }
  // The texts come in the order the boxes were shown, so a comparison with a list checks the order
  // and the number of boxes as well.
  Strings Box_Texts() const {
    Strings t;
    for (const auto& b : seam::Shown_Boxes()) t.push_back(b.text);
    return t;
  }
  // Must stay the first member: the variables below are built from its path. Members are destroyed
  // in reverse, so the environment is restored before the folder is removed.
  Launcher_Stubs::Scratch scratch;
  Launcher_Stubs::Env kestrano{"KESTRANO", (scratch.Path() / "install").string()};
  Launcher_Stubs::Env home{"HOME", (scratch.Path() / "home").string()};
  Launcher_Stubs::Env path{"PATH", Launcher_Stubs::Path_With(scratch.Path() / "bin")};
};

// Follows one settings file through reading, the start-up state and writing, and checks that
// neither the text nor the decoy file in the installation changes.
TEST_F(Wendrel_Test, TheSettingsFileReadThenWrittenIsUnchangedAndItsLastDirectoryIsEntered) {
  const std::string text = Settings_File(Work());
  Write_File(Settings_File_Path(), text);
  // KESTRANO names the installation; a wkn.set there is not the launcher's.
  const std::string other = "  Kestrano = KestranoW\n  LastDirectory = /\n";
  Write_File(Install() / "wkn.set", other);
  // Starts outside Work(), so that finding the process there afterwards shows that LastDirectory
  // was followed.
  fs::current_path(scratch.Path());
  Read_Wendrel_Settings();
  const Wendrel_Settings& s = Settings();
  EXPECT_EQ(s.editor, "/opt/my editor/edit");
  EXPECT_EQ(s.refinement_program, "KestranoC");
  EXPECT_EQ(s.console_prefix, "myterm -e");
  EXPECT_EQ(s.behaviour, "onTop");
  ASSERT_EQ(s.tool_count, 4);
  EXPECT_EQ(s.tools[0].command, "/usr/bin/tool one");
  EXPECT_EQ(s.tools[0].label, "First tool");
  EXPECT_EQ(s.dimension_file, Install().string() + "/kestrano.dim");
  EXPECT_EQ(fs::current_path(), Work());
  // Without arguments the state takes the directory the process is in, which the settings have
  // just changed.
  Reset_Wendrel_State({});
  EXPECT_EQ(State().working_directory, Work().string() + "/");
  Write_Wendrel_Settings();
  EXPECT_EQ(Read_File(Settings_File_Path()), text);
  EXPECT_EQ(Read_File(Install() / "wkn.set"), other);
}

// A settings file that is binary, empty or cut short (its LastDirectory
// line lost) is not read: a box at start names it and says what is wrong,
// the launcher runs on its defaults, and the file is not replaced at exit
// unless the user has set the settings (Settings, OK).
TEST_F(Wendrel_Test, ABinaryEmptyOrCutShortSettingsFileIsToldAndKeptAndTheDefaultsServe) {
  const std::string whole = Settings_File(Work());
  const std::string cut = whole.substr(0, whole.find("  Behaviour")) + "  Behav";
  const std::string file = (Settings_File_Path()).string();
  struct Case {
    std::string name, text, box;
    bool save = false;
  };
  const std::vector<Case> cases = {
      {"binary", std::string("! External ASCII Editor for the Toolbar\n\0\x01\x02\xff\n", 44),
       file + ", line 2: binary data, not the text of Wendrel's settings file"},
      {"empty", "", file + ": an empty file, not Wendrel's settings file"},
      {"cut short", cut,
       file + ", line 20: cut short: the file stops here, without the LastDirectory line Wendrel's "
              "settings file ends with"},
      {"cut short, then set", cut,
       file + ", line 20: cut short: the file stops here, without the "
              "LastDirectory line Wendrel's settings file ends with",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, boxes[0] would still be the box of the case before.
    seam::Clear_Records();
    Write_File(Settings_File_Path(), c.text);
    std::string program, prefix;
    // The values are taken while the launcher runs and before the Settings command of the last
    // case, so they show what was in force after the start.
    seam::Script_Action([&] {
      program = Settings().refinement_program;
      prefix = Settings().console_prefix;
    });
    if (c.save) {
      // The answer has to be waiting when the command on the next line opens the dialog. With no
      // entries and no button named, the case stands for leaving the dialog with OK.
      seam::Script_Action([] { seam::Queue_Dialog_Answer({.dialog = Settings_Dialog}); });
      seam::Script_Menu_Command(Command::Settings);
    }
    seam::Script_Menu_Command(Command::Exit);
    Wendrel_Main({});
    const Strings boxes = Box_Texts();
    // Stops the case before boxes[0] is read from an empty list.
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0],
              c.box +
                  "; the settings are the defaults, and the file is kept as it is until the "
                  "settings are set or saved (Settings)");
    // The cut file still holds a whole Kestrano line naming KestranoC, so KestranoW shows that
    // nothing is taken from a damaged file, not even its good part.
    EXPECT_EQ(program, "KestranoW");
    // SetUp had set this to myterm -e, so the start has put the defaults over the earlier values
    // as well.
    EXPECT_EQ(prefix, "xterm -e");
    const std::string after = Read_File(Settings_File_Path());
    // After OK in Settings the file is written anew and ends with its LastDirectory line; in the
    // other cases it must keep every byte.
    if (c.save)
      EXPECT_NE(after.find("  LastDirectory = "), std::string::npos) << after;
    else
      EXPECT_EQ(after, c.text);
  }
}

TEST_F(Wendrel_Test, WithoutKestranoTheSettingsLiveInTheHiddenFolderUnderHome) {
  // Hides the fixture's value for this test only; the destructor puts it back before the fixture
  // restores its own.
  Launcher_Stubs::Env unset{"KESTRANO", std::nullopt};
  Read_Wendrel_Settings();
  // With no installation to name, the dimension file is a bare name, looked up in the current
  // directory.
  EXPECT_EQ(Settings().dimension_file, "kestrano.dim");
  Reset_Wendrel_State({});
  // Called with this argument, the save is confirmed by the box that is checked at the end.
  Write_Wendrel_Settings("dialog_box");
  const fs::path file = Settings_File_Path();
  ASSERT_TRUE(fs::exists(file));
  const std::string text = Read_File(file);
  EXPECT_EQ(text.find("! External Programs"), std::string::npos);  // no tools, no block
  EXPECT_NE(text.find("  Prefix = xterm -e\n"), std::string::npos);
  EXPECT_NE(text.find("  LastDirectory = " + Work().string() + "\n"), std::string::npos);
  EXPECT_EQ(Box_Texts(),
            Strings{" Preferences have been saved in " + file.string() + " setting file"});
}

TEST_F(Wendrel_Test, KeysAreMatchedWithCaseAndBlankValuesFollowTheirRules) {
  Wendrel_Settings s;
  // Preset so that the blank Editor line is seen to clear the value; had the line been skipped, vi
  // would remain.
  s.editor = "vi";
  Parse_Wendrel_Settings(
      {"  editor = emacs",
       "  Editor = ", "  Prefix = ", "  Browser =", "Tools Defined = /a/very/long/tool/name/indeed",
       "Tools Defined = b Text= B", "Tools Defined = c Text= C", "Tools Defined = d Text= D",
       "Tools Defined = e Text= E", "Tools without equals"},
      s);
  EXPECT_EQ(s.editor, "");  // "editor" in lower case is no key; an empty Editor is the built-in one
  // A blank prefix or browser falls back to its default, whereas a blank editor stays blank.
  EXPECT_EQ(s.console_prefix, "xterm -e");
  EXPECT_EQ(s.browser, "firefox");
  ASSERT_EQ(s.tool_count, 4);  // the fifth is ignored
  // A tool without "Text=" takes the first 20 characters of its command as its label; the command
  // itself is kept whole.
  EXPECT_EQ(s.tools[0].label, "/a/very/long/tool/na");
  EXPECT_EQ(s.tools[0].command, "/a/very/long/tool/name/indeed");
  EXPECT_EQ(s.tools[3].command, "d");
}

// A name is split at its first dot, so a.b.c gives the code a and the type b.c. With two arguments
// the first one counts; with three none is taken and the state stays without a file.
TEST_F(Wendrel_Test, TheStartUpArgumentNamesTheDirectoryCodeAndType) {
  struct Case {
    Strings arguments;
    std::string directory, name, code, type;
  };
  const std::string sub = (Work() / "sub").string();
  fs::create_directories(sub);
  const std::vector<Case> cases = {
      // The type is taken as given, not in upper case.
      {{sub + "/run1.pcr"}, sub + "/", "run1.pcr", "run1", "pcr"},
      {{"a.b.c"}, Work().string() + "/", "a.b.c", "a", "b.c"},
      {{"Fe3O4.Dat"}, Work().string() + "/", "Fe3O4.Dat", "Fe3O4", "Dat"},
      {{"README", "second"}, Work().string() + "/", "README", "README", ""},
      {{"x.pcr", "y", "z"}, Work().string() + "/", "", "", ""},
  };
  for (const Case& c : cases) {
    // Puts the process back so that a case does not depend on where the one before left it.
    fs::current_path(Work());
    Reset_Wendrel_State(c.arguments);
    EXPECT_EQ(State().working_directory, c.directory) << c.arguments[0];
    EXPECT_EQ(State().file_name, c.name) << c.arguments[0];
    EXPECT_EQ(State().code, c.code) << c.arguments[0];
    EXPECT_EQ(State().type, c.type) << c.arguments[0];
  }
  // A name of 80 characters is shortened to 75: the first 5, three dots and the last 67. One of
  // exactly 75 is shown as it is.
  const std::string eighty(80, 'd');
  EXPECT_EQ(Directory_Display(eighty), "ddddd..." + std::string(67, 'd'));
  EXPECT_EQ(Directory_Display(std::string(75, 'e')), std::string(75, 'e'));
}

// The script runs in order: look at the menus, open the editor on the current file, close it,
// refuse to quit once, then agree. Each answer is queued in an action ahead of the close that asks
// for it.
TEST_F(Wendrel_Test, TheMainWindowShowsItsStatusAndTheFileMenuTheKindsTheDirectoryHolds) {
  Write_File(Work() / "run1.pcr", "x\n");
  Write_File(Work() / "run1.out", "x\n");
  Strings status;
  std::vector<int> enabled;
  // Both start at the opposite of what is expected, so the checks fail if the action never runs.
  bool xy = false, tools = true;
  std::string tool_text;
  seam::Script_Action([&] {
    // Status panes are numbered from 1, so pane p ends up in status[p - 1].
    for (int p = 1; p <= 8; ++p) status.push_back(wk::Status_Text(p));
    for (const File_Kind& k : File_Kinds())
      if (k.pattern && wk::Menu_Enabled(k.command)) enabled.push_back(k.command);
    xy = wk::Menu_Enabled(40059);
    tools = wk::Menu_Enabled(Command::Tools_Popup);
    tool_text = wk::Menu_Text(40117);
  });
  // The built-in editor on the current file, closed: the launcher goes on.
  seam::Script_Menu_Command(Command::Editor);
  std::string edited;
  seam::Script_Action([&] { edited = wk::Pane_Text(State().editor_window); });
  // The request goes to the editor's own window. The launcher must outlive it, as the two closes
  // after it are meant for the main window.
  seam::Script_Action([] {
    wk::Post_Message({.kind = wk::Message_Kind::Close_Request, .window = State().editor_window});
  });
  seam::Script_Action([] { seam::Queue_Box_Answer(wk::Pressed_No); });
  seam::Script_Close(0);  // answered No: the launcher goes on
  seam::Script_Action([] { seam::Queue_Box_Answer(wk::Pressed_Yes); });
  seam::Script_Close(0);
  Wendrel_Main({"run1.pcr"});
  // The indexing below needs all eight panes, so the test stops here if the action did not run.
  ASSERT_EQ(status.size(), 8u);
  EXPECT_EQ(status[0], "Working Directory:");
  EXPECT_EQ(status[1], Directory_Display(Work().string() + "/"));
  // The panes alternate between captions and values; joined, they check five panes at once.
  EXPECT_EQ(status[2] + status[3] + status[4] + status[5] + status[6],
            "Code File:run1Type:pcrDate:");
  // Only the width is checked, as the date changes with the day the test runs.
  EXPECT_EQ(status[7].size(), 10u);
  // The order is that of File_Kinds(), not of the numbers. Just the two kinds with a file in the
  // directory are enabled, for run1.pcr and run1.out.
  EXPECT_EQ(enabled, (std::vector<int>{40024, 40018}));
  EXPECT_TRUE(xy);
  EXPECT_FALSE(tools);
  EXPECT_EQ(tool_text, "---- Not Defined ----");
  // One question for each close of the main window; closing the editor asks nothing.
  ASSERT_EQ(seam::Shown_Boxes().size(), 2u);
  EXPECT_EQ(seam::Shown_Boxes()[0].text, "Do you really want to quit the Kestrano Suite toolbar ?");
  EXPECT_TRUE(fs::exists(Settings_File_Path()));  // written at exit
  EXPECT_EQ(edited, "x\n");
  // The number is reset to 0 when the editor closes, so it can tell whether one is open.
  EXPECT_EQ(State().editor_window, 0);
}

// Every button of the tool bar shows a picture of its own, painted (a
// square of colour with white letters on it), keeps its tip and sends its
// command; "onTop" in the settings keeps the window above the others.
// Alt and a letter open each entry of the menu bar (Alt+P the Programs).
TEST_F(Wendrel_Test, EveryEntryOfTheMenuBarOpensByItsAltLetter) {
  // The menus can be examined only while the launcher runs, so the check sits in an action and
  // Exit follows it.
  seam::Script_Action([] { Menu_Mnemonics::Expect_Alt_Letters(seam::Window_Menu(0)); });
  seam::Script_Menu_Command(Command::Exit);
  Wendrel_Main({});
}

TEST_F(Wendrel_Test, EveryToolButtonHasItsPictureTipAndCommandAndTheWindowItsCornerAndOnTop) {
  // The tips are compared exactly, double blanks included. The four empty ones belong to the
  // user's tools, as no tool is defined here.
  const Tool_Pictures::Buttons buttons = {
      {40005, "Search Input Files"}, {40003, "Run Editor"}, {40006, "Run Stovalen"},
      {40007, "Run Veskor"}, {40102, "Run DICVOL"}, {40109, "Run TREOR-90"},
      {40118, "Run  lumbrest"}, {40103, "Run Zintor"}, {40119, "Zintor 2.0"},
      {40104, "Run Kestrano"}, {40108, "Run  Dravelin"}, {40111, "Run Dravelin-2006"},
      {40107, "Run Vistrelle"}, {40105, "Run GHarmesk"}, {40101, "Run Valtren"},
      {40110, "Run Quendal"}, {40113, "Run Crystallographic Calculator"},
      {40106, "Info about  XLENS"}, {40117, ""}, {40112, ""}, {40114, ""}, {40115, ""},
      {40011, "Help"}, {40013, "Connect to the Kestrano Web"}};
  // This one-line file has no LastDirectory, yet it is expected to be read without complaint: the
  // first box below is the one from Help.
  Write_File(Settings_File_Path(), "  Behaviour = onTop\n");
  bool on_top = false, reachable = true;
  std::pair<int, int> corner{-1, -1};
  seam::Script_Action([&] {
    on_top = seam::Window_Stays_On_Top(0);
    corner = seam::Window_Corner(0);
    Tool_Pictures::Expect_Pictures_And_Tips(0, buttons, 32);
    // One button out of reach turns the flag false for good, whatever the later ones give.
    for (const auto& b : buttons) reachable = reachable && seam::Tool_Button_Reachable(0, b.first);
    seam::Click_Menu_Command(Command::Help);  // the button's action
  });
  seam::Script_Menu_Command(Command::Exit);
  Wendrel_Main({});
  EXPECT_TRUE(on_top);
  EXPECT_TRUE(reachable);
  EXPECT_EQ(corner, (std::pair<int, int>{10, 10}));
  ASSERT_FALSE(seam::Shown_Boxes().empty());
  EXPECT_EQ(seam::Shown_Boxes()[0].text, "Sorry, It is under construction!");
  // "Expose" leaves the window among the others.
  Write_File(Settings_File_Path(), "  Behaviour = Expose\n");
  // Clears the script and boxes of the first run before the launcher is started a second time.
  seam::Clear_Records();
  // Set to the opposite of the expected value, so that an action that never runs is not taken for
  // a pass.
  on_top = true;
  seam::Script_Action([&] { on_top = seam::Window_Stays_On_Top(0); });
  seam::Script_Menu_Command(Command::Exit);
  Wendrel_Main({});
  EXPECT_FALSE(on_top);
}

// One command against the stubs: the files of the directory, the current
// file, and the program and argument vector it starts.
struct Start_Case {
  // One row of the table below. A box also means that no start is expected, so the test does not
  // wait for a record in that case.
  const char* what;
  int command;
  std::string file;  // the current file ("" none)
  Strings files;     // in the working directory
  std::string program;
  Strings arguments;
  std::string refinement = "KestranoW";
  const char* box = nullptr;  // the box shown first
};

// Each command looks for the file with the current code and its own ending, and passes it only if
// it is there. Console programs appear as arguments of myterm, behind the -e of the prefix. For
// the refinement, KestranoW is started directly with the code, while KestranoC runs in the console
// with the code twice and lprompt.
TEST_F(Wendrel_Test, EveryProgramCommandStartsItsProgramWithTheFileOfTheCode) {
  const std::vector<Start_Case> cases = {
      {"no current code", 40110, "", {"run1.smb"}, "gquendal", {}},
      {"the code's .smb", 40110, "run1.pcr", {"run1.smb"}, "gquendal", {"run1.smb"}},
      {"the run11.vtl fallback",
       40107,
       "run1.pcr",
       {"run11.vtl", "run1.cfl"},
       "vistrelle",
       {"run11.vtl"}},
      {"the .sat behind the console prefix",
       40118,
       "run1.pcr",
       {"run1.sat"},
       "myterm",
       {"-e", "lumbrest", "run1.sat"}},
      {"a name with a blank", 40006, "my run.red", {"my run.red"}, "gstovalen", {"my run.red"}},
      {"a .red missing", 40006, "run1.pcr", {}, "gstovalen", {}},
      {"the editor's control file", 40103, "run1.pcr", {"run1.pcr"}, "zintor", {"run1.pcr"}},
      {"the Fourier front end's .bin", 40105, "run1.pcr", {"run1.bin"}, "gharmesk", {"run1.bin"}},
      {"the bond-valence front end's .cfl",
       40101,
       "run1.pcr",
       {"run1.cfl"},
       "gvaltren",
       {"run1.cfl"}},
      {"a program without files", 40007, "run1.pcr", {"run1.pcr"}, "veskor", {}},
      {"the calculator", 40113, "run1.pcr", {}, "tarvessa", {}},
      {"the indexing program in a console",
       40102,
       "run1.pcr",
       {"run1.dic"},
       "myterm",
       {"-e", "dicvol06", "run1.dic"}},
      {"the other indexing program",
       40109,
       "run1.pcr",
       {"run1.inp"},
       "myterm",
       {"-e", "treor90", "run1.inp"}},
      {"the plotter on _1.prf",
       40108,
       "run1.pcr",
       {"run1_1.prf", "run1.dat"},
       "Dravelin",
       {"run1_1.prf"}},
      {"the plotter without a file of its own",
       40108,
       "run1.pcr",
       {"run1.xy"},
       "Dravelin",
       {},
       "KestranoW",
       "Sorry, good file for Dravelin not found!"},
      {"the other plotter on .xy", 40111, "run1.pcr", {"run1.xy"}, "dravelin-2006", {"run1.xy"}},
      {"the windowed refinement with data",
       40104,
       "run1.pcr",
       {"run1.pcr", "run1.dat"},
       "KestranoW",
       {"run1"}},
      {"the console refinement with data",
       40104,
       "run1.pcr",
       {"run1.pcr", "run1.xrdml"},
       "myterm",
       {"-e", "KestranoC", "run1", "run1", "lprompt"},
       "KestranoC"},
      {"the refinement without a control file",
       40104,
       "run1.dat",
       {"run1.dat"},
       "KestranoC",
       {},
       "KestranoC"},
      {"the console refinement without a code",
       40104,
       "",
       {},
       "myterm",
       {"-e", "KestranoC"},
       "KestranoC"},
  };
  int number = 0;
  for (const Start_Case& c : cases) {
    // Gives each round its own record name, such as zintor.args.7, so a stub of an earlier round
    // that starts late cannot write into this one's record.
    const Launcher_Stubs::Env case_name{"STUB_CASE", std::to_string(++number)};
    Forget_Starts();
    seam::Clear_Records();
    // A file left from the case before could be picked up as the file of the code and change the
    // arguments.
    for (const auto& e : fs::directory_iterator(Work())) fs::remove(e.path());
    for (const std::string& f : c.files) Write_File(Work() / f, "! file\n");
    // An empty file name means no current code, so Take_File_Name is not called and the fresh
    // state stays as it is.
    State() = Wendrel_State{.working_directory = Work().string() + "/"};
    if (!c.file.empty()) Take_File_Name(c.file);
    Settings().refinement_program = c.refinement;
    Wendrel_Command(c.command);
    // A start is waited for where the case expects one (no box).
    EXPECT_EQ(Launcher_Stubs::Recorded_Arguments(Bin(), c.program, c.box == nullptr), c.arguments)
        << c.what;
    // Also checks that a case without a box shows none, for instance when a file is missing but
    // the program starts all the same.
    EXPECT_EQ(Box_Texts(), c.box ? Strings{c.box} : Strings{}) << c.what;
  }
}

// The number below the !Job line decides: 2 in run1.pcr needs no data, 0 in run3.pcr does.
// run2.pcr, with its NPATT line, starts without a question too.
TEST_F(Wendrel_Test, TheRefinementProgramAsksForADataFileOnlyWhenTheControlFileNeedsOne) {
  Write_File(Work() / "run1.pcr", "COMM a calculation\n!Job Npr Nph\n   2   5   1\n");
  Write_File(Work() / "run2.pcr", "COMM\nNPATT 1\n");
  Write_File(Work() / "run3.pcr", "COMM\n!Job\n 0 5\n");
  Write_File(Work() / "other" / "scan 1.dat", "1 2\n");
  // Restores the directory and the state on each call, since choosing a data file may have changed
  // both.
  const auto start = [&](const std::string& file) {
    Forget_Starts();
    fs::current_path(Work());
    State() = Wendrel_State{.working_directory = Work().string() + "/"};
    Take_File_Name(file);
    // The command runs before the selectors are looked at, so the wait is skipped as soon as any
    // selector has been shown in this test.
    Wendrel_Command(Command::Refinement);
    // Once a selector was shown, only a later answer starts the program.
    return Launcher_Stubs::Recorded_Arguments(Bin(), "KestranoW",
                                              seam::Shown_File_Selectors().empty());
  };
  EXPECT_EQ(start("run1.pcr"), Strings{"run1"});
  EXPECT_EQ(start("run2.pcr"), Strings{"run2"});
  EXPECT_TRUE(seam::Shown_File_Selectors().empty());
  seam::Queue_File_Cancel();
  EXPECT_EQ(start("run3.pcr"), Strings{});
  // An empty argument list would also come from a start without arguments; this check rules that
  // out.
  EXPECT_FALSE(Launcher_Stubs::Was_Started(Bin(), "KestranoW"));
  seam::Queue_File_Answer({(Work() / "other" / "scan 1.dat").string()});
  // The result is dropped because this call no longer waits; the line below reads the record
  // again, waiting for it.
  start("run3.pcr");
  // The chosen file lies in another folder, yet it is passed by its name alone, and its blank does
  // not split it into two arguments.
  EXPECT_EQ(Launcher_Stubs::Recorded_Arguments(Bin(), "KestranoW"),
            (Strings{"run3", "scan 1.dat"}));
  EXPECT_EQ(State().data_file, "scan 1.dat");
  // One selector from the cancelled start and one from the answered one.
  ASSERT_EQ(seam::Shown_File_Selectors().size(), 2u);
  EXPECT_EQ(seam::Shown_File_Selectors()[1].title, "Select data file");
}

TEST_F(Wendrel_Test, AMissingProgramGetsABoxNamingItAndTheInstalledEditorBuildIsLookedFor) {
  // No stub has this name, so the start must fail and give the first box.
  Settings().refinement_program = "KestranoX";
  Take_File_Name("run1.pcr");
  Wendrel_Command(Command::Refinement);
  // The build is not installed yet, so this gives the second box; the same command after the stub
  // is written starts it.
  Wendrel_Command(40119);
  // The stub goes into the installation folder, which is not on the test's PATH, so it is found
  // only by looking there.
  Launcher_Stubs::Write_Stub(Install(), "nzintor");
  Write_File(Work() / "run1.pcr", "x\n");
  Wendrel_Command(40119);
  // Without its control file the refinement program starts by itself.
  EXPECT_EQ(
      Box_Texts(),
      (Strings{"The program KestranoX could not be started: it is not installed or not on PATH",
               "Sorry, this version of Zintor is not implemented yet!"}));
  EXPECT_EQ(Launcher_Stubs::Recorded_Arguments(Install(), "nzintor"), Strings{"run1.pcr"});
}

// The programs of other makers that the tool bar starts by name: missing,
// each box says that it is not the suite's and where to set it, and
// nothing is started (not even the console window they would run in).
TEST_F(Wendrel_Test, AProgramOfAnotherMakerThatIsMissingIsSaidNotToBePartOfTheSuite) {
  Take_File_Name("run1.pcr");
  Write_File(Work() / "run1.xy", "! file\n");
  for (const char* p : {"dravelin-2006", "tarvessa", "dicvol06", "treor90"}) fs::remove(Bin() / p);
  // The order of the commands is the order of the boxes expected below.
  for (const int c : {40111, 40113, 40102, 40109}) Wendrel_Command(c);
  const std::string tail =
      " could not be started: it is not part of this suite; set its path in Settings (External "
      "Programs) or put it on the search path (PATH)";
  EXPECT_EQ(Box_Texts(), (Strings{"The program dravelin-2006" + tail, "The program tarvessa" + tail,
                                  "The program dicvol06" + tail, "The program treor90" + tail}));
  // The two indexing programs run behind the console prefix, so the program itself has to be
  // looked for before the terminal is opened.
  EXPECT_FALSE(Launcher_Stubs::Was_Started(Bin(), "myterm"));
}

TEST_F(Wendrel_Test, ToolsTheEditorManualsAndPagesStartWhatTheSettingsName) {
  Settings().tool_count = 1;
  // The label comes first, then the command: the menu shows Second and the program started is
  // tool2.
  Settings().tools[0] = {"Second", "tool2"};
  Settings().editor = "myedit";
  Settings().browser = "mybrowser";
  Take_File_Name("my run.red");
  Wendrel_Command(40117);
  Wendrel_Command(Command::Editor);
  EXPECT_EQ(Launcher_Stubs::Recorded_Arguments(Bin(), "tool2"), Strings{});
  // An empty argument list is also what a program that never started gives, so the start is
  // checked separately.
  EXPECT_TRUE(Launcher_Stubs::Was_Started(Bin(), "tool2"));
  EXPECT_EQ(Launcher_Stubs::Recorded_Arguments(Bin(), "myedit"), Strings{"my run.red"});
  // A page of the installation in the help viewer; a missing one is named.
  Write_File(Install() / "Html" / "stovalen.html", "<html><body>Stovalen manual</body></html>");
  Wendrel_Command(40047);
  bool shown = false;
  // The number of the help window is not known here, so all child windows are searched for the
  // text of the page.
  for (const int w : wk::Child_Windows())
    shown = shown || seam::Help_Text(w).find("Stovalen manual") != std::string::npos;
  EXPECT_TRUE(shown);
  Wendrel_Command(40092);
  const std::string zintor = Install().string() + "/Html/zintor.html";
  // The list holds a single text, so the page that exists, opened before, must not have shown a
  // box.
  EXPECT_EQ(Box_Texts(),
            Strings{"The page " + zintor + " does not exist: the manuals are not installed there"});
  // The product's news page of the installation, in the browser.
  Write_File(Install() / "Html" / "kestrano_news.html", "<html>news</html>");
  Wendrel_Command(Command::News_Web);
  EXPECT_EQ(Launcher_Stubs::Recorded_Arguments(Bin(), "mybrowser"),
            Strings{Install().string() + "/Html/kestrano_news.html"});
}

// The dialog is answered twice: button 1047 leads to the file selector, which takes the queued
// path, and OK then starts the chosen script.
TEST_F(Wendrel_Test, RunAScriptStartsTheChosenFileAsOneArgumentBehindThePrefix) {
  Write_File(Work() / "scripts" / "my script.sh", "echo\n");
  const std::string script = (Work() / "scripts" / "my script.sh").string();
  seam::Queue_File_Answer({script});
  seam::Queue_Dialog_Answer({.dialog = Script_Dialog, .entries = {}, .button = 1047});
  seam::Queue_Dialog_Answer({.dialog = Script_Dialog, .entries = {}, .button = wk::OK_Button});
  Wendrel_Command(Command::Run_Script);
  // The script's path contains a blank and still arrives as one argument, behind the -e from the
  // prefix.
  EXPECT_EQ(Launcher_Stubs::Recorded_Arguments(Bin(), "myterm"), (Strings{"-e", script}));
  EXPECT_EQ(fs::current_path(), Work() / "scripts");
  // The last directory stored is the working directory, not where the
  // script's folder took the process.
  Write_Wendrel_Settings();
  EXPECT_NE(Read_File(Settings_File_Path()).find("  LastDirectory = " + Work().string() + "\n"),
            std::string::npos);
}

TEST_F(Wendrel_Test, TheSettingsDialogClosesUpTheToolsAndRenamesTheMenu) {
  std::string first, second, third;
  // Both flags start at the opposite of the expected value, so a script that does not run is
  // noticed.
  bool popup = false, third_enabled = true;
  seam::Script_Action([] {
    seam::Queue_Dialog_Answer({.dialog = Settings_Dialog,
                               .entries = {{1020, std::string("tool2")},
                                           {1023, std::string("Second")},
                                           {1028, std::string("/usr/bin/four")},
                                           {1031, std::string("")},
                                           {1045, std::string("konsole -e")},
                                           {1032, false}},
                               .button = wk::OK_Button});
  });
  seam::Script_Menu_Command(Command::Settings);
  // Runs between Settings and Exit, so it sees the menu as the dialog left it, without a restart.
  seam::Script_Action([&] {
    first = wk::Menu_Text(40117);
    second = wk::Menu_Text(40112);
    third = wk::Menu_Text(40114);
    third_enabled = wk::Menu_Enabled(40114);
    popup = wk::Menu_Enabled(Command::Tools_Popup);
  });
  seam::Script_Menu_Command(Command::Exit);
  Wendrel_Main({});
  EXPECT_EQ(first, "Second");
  // The second tool has an empty label, so its menu entry is empty but counts as defined; the
  // third shows the text of a free place.
  EXPECT_EQ(second, "");
  EXPECT_EQ(third, "---- Not Defined ----");
  EXPECT_FALSE(third_enabled);
  EXPECT_TRUE(popup);
  // The tools typed in are stored without a gap, so /usr/bin/four is tools[1] and the count is 2.
  EXPECT_EQ(Settings().tool_count, 2);
  EXPECT_EQ(Settings().tools[1].command, "/usr/bin/four");
  const std::string saved = Read_File(Settings_File_Path());
  EXPECT_NE(saved.find("  Prefix = konsole -e\n"), std::string::npos);
  EXPECT_NE(
      saved.find("  Tools Defined = tool2 Text= Second\n  Tools Defined = /usr/bin/four Text= \n"),
      std::string::npos);
}

// The first answer presses button 1038 and picks a program in the selector; the second types a
// prefix and cancels. The choice made through the selector stays, the typed text is dropped.
TEST_F(Wendrel_Test, AProgramChosenWithBrowseStaysAfterCancelAndCountsAsWindowedByItsName) {
  Launcher_Stubs::Write_Stub(Bin(), "wfit.exe");
  seam::Queue_Dialog_Answer({.dialog = Settings_Dialog, .entries = {}, .button = 1038});
  seam::Queue_File_Answer({(Bin() / "wfit.exe").string()});
  seam::Queue_Dialog_Answer({.dialog = Settings_Dialog,
                             .entries = {{1045, std::string("typed, then dropped")}},
                             .button = wk::Cancel_Button});
  Wendrel_Command(Command::Settings);
  EXPECT_EQ(Settings().refinement_program, "wfit.exe");  // its name, without the directory
  EXPECT_EQ(Settings().console_prefix, "myterm -e");
  Write_File(Work() / "run1.pcr", "x\n");
  Write_File(Work() / "run1.dat", "x\n");
  Take_File_Name("run1.pcr");
  Wendrel_Command(Command::Refinement);
  // Given the code alone and started directly, as KestranoW is; a console program would have been
  // recorded by myterm instead.
  EXPECT_EQ(Launcher_Stubs::Recorded_Arguments(Bin(), "wfit.exe"), Strings{"run1"});
}

TEST_F(Wendrel_Test, TheDimensionDialogWritesTheDefaultsAndAChangedValueReadsBackInTheEngine) {
  // No dimension file exists yet and nothing is entered, so OK writes the defaults.
  seam::Queue_Dialog_Answer({.dialog = Dimension_Dialog, .entries = {}, .button = wk::OK_Button});
  Wendrel_Command(Command::Dimensions);
  const fs::path dim = Install() / "kestrano.dim";
  EXPECT_EQ(Read_File(dim),
            "MaxPOINT  =  50000    ! Maximum number of data points per pattern\n"
            "MaxREFLX  =  20000    ! Maximum number of reflections\n"
            "MaxPARAM  =    300    ! Maximum number of free parameters\n"
            "MaxOVERL  =   2000    ! Maximum number of reflections contributing to a point\n"
            "shorten   =  0.700    ! Control the size of the window corresponding to the KestranoW "
            "program\n");
  // A file of the user's: a misspelt key, a narrow field, more lines.
  std::string mine =
      "MaxPOINTS = 120000 ! points\nMaxREFLX  = 20000     ! reflections\n"
      "MaxPARAM=300!p\nMaxOVERL  =  2000     ! overlaps\n! a comment\n"
      "shorten   =  0.7      ! window\n";
  // Forty more lines show that the file is kept at full length and not cut after the known keys.
  for (int i = 0; i < 40; ++i) mine += "! line " + std::to_string(i) + "\n";
  Write_File(dim, mine);
  seam::Queue_Dialog_Answer({.dialog = Dimension_Dialog,
                             .entries = {{1049, 123456789LL}, {1050, 4000LL}, {1052, 0.55}},
                             .button = wk::OK_Button});
  Wendrel_Command(Command::Dimensions);
  const std::string written = Read_File(dim);
  // Only the number fields are rewritten; keys, comments and the order of the lines stay the
  // user's. Numbers are set to the right in seven columns, so 4000 gets three blanks and 0.550
  // two. 123456789 needs nine and takes them behind one blank, and the field of MaxPARAM grows to
  // make room.
  EXPECT_EQ(written.substr(0, written.find("! line 0")),
            "MaxPOINTS = 120000 ! points\nMaxREFLX  = 123456789 ! reflections\n"
            "MaxPARAM=   4000 !p\nMaxOVERL  =   2000    ! overlaps\n! a comment\n"
            "shorten   =  0.550    ! window\n");
  EXPECT_NE(written.find("! line 39\n"), std::string::npos);  // every line is kept
  // Puts a moderate number back before the engine reads the file, which also shows that the wide
  // field can be narrowed again.
  seam::Queue_Dialog_Answer(
      {.dialog = Dimension_Dialog, .entries = {{1049, 30000LL}}, .button = wk::OK_Button});
  Wendrel_Command(Command::Dimensions);
  fs::current_path(scratch.Path());  // no dimension file here: the installation's is read
  Data_Model::Read_Dim_File();
  // Comes from the line spelt MaxPOINTS, which neither the dialog nor the engine may pass over.
  EXPECT_EQ(Data_Model::Limits().MaxPOINT, 120000);
  EXPECT_EQ(Data_Model::Limits().MaxREFLT, 30000);
  EXPECT_EQ(Data_Model::Limits().MaxPARAM, 4000);
  EXPECT_EQ(Data_Model::Limits().MaxOVERL, 2000);
  // A value that could not be read becomes 0 and fails the comparison, instead of being taken from
  // an empty optional.
  EXPECT_FLOAT_EQ(Data_Model::Read_Shorten(dim.string()).value_or(0.0f), 0.55f);
  // Cancel leaves the file as it is.
  const std::string before = Read_File(dim);
  seam::Queue_Dialog_Answer(
      {.dialog = Dimension_Dialog, .entries = {{1048, 7LL}}, .button = wk::Cancel_Button});
  Wendrel_Command(Command::Dimensions);
  EXPECT_EQ(Read_File(dim), before);
}

// A word just before the comment does not join the number written over
// the field: the lines written read back the same values.
TEST(Wendrel_Dimension_Lines, AWordBeforeTheCommentDoesNotJoinTheNumber) {
  const std::vector<std::string> lines = {"MaxPOINT  = 50000 ! points", "MaxREFLX  = 20000 ! r",
                                          "MaxPARAM   =  4    M!", "MaxOVERL  =  2000  x!"};
  const Dim_File d = Read_Dim_Lines(lines);
  EXPECT_EQ(d.parameters, 4);
  EXPECT_EQ(d.overlaps, 2000);
  const std::vector<std::string> written = Dim_Lines_Written(d);
  // The number takes seven columns after the equals sign and a blank follows, which covers the
  // eighth column, where the M stood. Had it been left there, it would touch the 4 on the next
  // read.
  EXPECT_EQ(written[2], "MaxPARAM   =      4 !");  // the field is the number's
  const Dim_File again = Read_Dim_Lines(written);
  EXPECT_EQ(again.parameters, 4);
  EXPECT_EQ(again.overlaps, 2000);
}

// Choosing a file sets the directory, code and type; choosing a directory moves only the
// directory.
TEST_F(Wendrel_Test, ChoosingAFileOrADirectoryMovesTheWorkingDirectoryAndKeepsTheCode) {
  Write_File(Work() / "b" / "a.b.cfl", "x\n");
  Write_File(Work() / "c" / "run9.sum", "x\n");
  seam::Queue_File_Answer({(Work() / "b" / "a.b.cfl").string()});
  Wendrel_Command(40035);
  EXPECT_EQ(State().working_directory, (Work() / "b").string() + "/");
  EXPECT_EQ(State().code, "a");
  // Unlike a start-up argument, a chosen file has its type cut to three characters and put in
  // upper case: b.cfl becomes B.C.
  EXPECT_EQ(State().type, "B.C");
  EXPECT_EQ(fs::current_path(), Work() / "b");
  seam::Queue_File_Answer({(Work() / "c").string()});
  Wendrel_Command(Command::Working_Directory);
  EXPECT_EQ(State().working_directory, (Work() / "c").string() + "/");
  // The new directory holds run9.sum, but the code is not taken from it.
  EXPECT_EQ(State().code, "a");
  // The launcher's main loop never runs here, so the file was written by the command itself and
  // not at exit.
  EXPECT_NE(
      Read_File(Settings_File_Path()).find("  LastDirectory = " + (Work() / "c").string() + "\n"),
      std::string::npos);
  Wendrel_Command(Command::Remove_File);
  EXPECT_EQ(State().code, "");
  // Removing the file clears the code but leaves the name, so code that asks for a current file
  // should not rely on the name alone.
  EXPECT_EQ(State().file_name, "a.b.cfl");
}

}  // namespace
