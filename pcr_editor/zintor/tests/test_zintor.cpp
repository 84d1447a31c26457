// Zintor driven as a user drives it, on Qt's offscreen platform through the
// window kit's test seam: the command line, the File commands and what they
// write, the dialogs' edits as the engine's reader finds them, the code
// cells, the settings file and the tools, the watch, and runs of the
// refinement program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/control_file/control_file.h"
#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/slot_operations.h"
#include "engine/run/front_end_state.h"
#include "engine/tests/support/engine_test_support.h"
#include "os/os.h"
#include "os/tests/support/wait_for.h"
#include "text_math/file_units.h"
#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"
#include "zintor/dialogs/dialogs.h"
#include "zintor/tests/zintor_test_support.h"
#include "zintor/zintor.h"

namespace {

namespace fs = std::filesystem;
namespace wk = Window_Kit;
namespace seam = Window_Kit::Test_Seam;
namespace dm = Data_Model;
using namespace Zintor;

const fs::path Pcr_Dir = PCR_DIR;
const fs::path Example_Dir = EXAMPLE_DIR;

using Zintor_Test_Support::File_Text;
using Zintor_Test_Support::Shown;

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

bool Any_Box_Has(const std::string& part) {
  for (const seam::Box_Record& b : seam::Shown_Boxes())
    if (b.text.find(part) != std::string::npos) return true;
  return false;
}

class Zintor_Test : public Zintor_Test_Support::Editor_Test {
 protected:
  Engine_Test::Env_Setting installation{"KESTRANO", std::nullopt};
  // The fixture "cw_single" (one pattern, one phase of two atoms) as
  // "<code>.pcr".
  std::string Write_Cw_Single(const std::string& code = "cw") {
    const std::string text = File_Text(Pcr_Dir / "cw_single.pcr");
    Engine_Test::Write_Text_File(code + ".pcr", text);
    return text;
  }
  // The file "<code>.pcr" opened afresh, as the editor starts on it.
  void Reopen(const std::string& code) {
    Editor() = {};
    Code().clear();
    Load_Pcr_Of(code);
  }
  // A stand-in refinement program that writes its first argument to "ran"
  // in the folder it runs in.
  fs::path Write_Run_Recorder() {
    const fs::path stub = scratch.Path() / "refinement_stand_in";
    Engine_Test::Write_Text_File(stub, "#!/bin/sh\nprintf '%s\\n' \"$1\" > ran\n");
    fs::permissions(stub, fs::perms::owner_all);
    return stub;
  }
  // The program on `args`; the script queued before runs, then the user
  // closes the main window.
  void Run_Zintor(const std::vector<std::string>& args) { Zintor_Main(args); }
};

// ---- names and command texts -------------------------------------------------------

TEST(Zintor_Names, CodeOfTheArgumentAndWordsOfACommand) {
  struct Code_Case {
    const char* argument;
    const char* code;
  } codes[] = {{"../x/run1.b.pcr", "run1"},
               {"C:\\data\\abc.pcr", "abc"},
               {"abc", "abc"},
               {"dir/x.pcr", "x"}};
  for (const Code_Case& c : codes) EXPECT_EQ(Code_Of_Argument(c.argument), c.code) << c.argument;
  EXPECT_EQ(Up_To_Last_Dot("/a.b/c.d.pcr"), "/a.b/c.d");
  EXPECT_EQ(Up_To_Last_Dot("/a.b/c"), "/a.b/c");
  EXPECT_EQ(Up_To_Last_Separator("c.pcr"), "");
  struct Words_Case {
    const char* text;
    std::vector<std::string> words;
  } words[] = {{"notepad x.txt", {"notepad", "x.txt"}},
               {"  \"my editor\"   \"a b.txt\" -n ", {"my editor", "a b.txt", "-n"}},
               {"run\"x y\"z", {"runx yz"}},
               {"", {}},
               {"a;rm -rf b", {"a;rm", "-rf", "b"}}};
  for (const Words_Case& c : words) EXPECT_EQ(Command_Words(c.text), c.words) << c.text;
}

// A line of the writer's text and the file's line read: the digits the
// file has beyond the writer's decimals are kept, in the writer's field,
// only for the same words and values rounded alike, and where they fit.
TEST(Zintor_Typed_Digits, WhichDigitsALineKeeps) {
  struct Case {
    const char* written;
    const char* file;
    const char* kept;  // "" when the writer's line stays as it is
  } cases[] = {
      {"Na1    NA      0.64000   0.02083   0", "Na1 NA\t0.64 0.020833 0",
       "Na1    NA      0.64000  0.020833   0"},
      {"  1.00000   0.33333", "1.0 0.3333333333", ""},  // does not fit its field
      {"  1.00000   0.33333", "1.0 0.3333333", "  1.00000 0.3333333"},
      {"   0.02083", "0.020900", ""},         // another value
      {"Na1   0.02083", "Na2 0.020833", ""},  // another word
      {"   0.02083", "2.0833E-02", ""},       // not typed in fixed notation
      {"   11.00", "11.0", ""},               // the same value
      {"!  0.02083", "!  0.020833", ""},      // a comment
  };
  for (const Case& c : cases) {
    const std::vector<std::string> file = {c.file};
    const std::vector<Typed_Line> typed = Typed_Lines(file, std::string(c.written) + "\n");
    if (*c.kept == '\0') {
      EXPECT_TRUE(typed.empty()) << c.written << " / " << c.file;
    } else {
      EXPECT_EQ(typed, (std::vector<Typed_Line>{{c.written, c.kept}})) << c.file;
    }
  }
  // A line the writer adds between two it pairs; a line of the writer's
  // that is no longer one of them (its value edited) stays the writer's.
  const std::vector<std::string> file = {"A  0.020833", "! a comment", "B  0.500001"};
  const std::vector<Typed_Line> typed = Typed_Lines(file, "A  0.02083\nC  1.00000\nB  0.50000\n");
  ASSERT_EQ(typed,
            (std::vector<Typed_Line>{{"A  0.02083", "A 0.020833"}, {"B  0.50000", "B 0.500001"}}));
  std::vector<Typed_Line> used;
  EXPECT_EQ(With_Typed_Lines("A  0.02083\nB  0.25000\n", typed, &used), "A 0.020833\nB  0.25000\n");
  EXPECT_EQ(used, std::vector<Typed_Line>{typed[0]});
}

// ---- code cells ---------------------------------------------------------------------

TEST_F(Zintor_Test, CodeCellStatesAndTheRefineBox) {
  Write_Cw_Single();
  Reopen("cw");
  ASSERT_FALSE(Editor().read_failed);
  // No codeword in the model but those a case stores.
  for (int n = 1; n <= 2; ++n) dm::Atom(Zintor::Document(), n).Atom_Codes.fill(0.0f);
  dm::Pattern(Zintor::Document(), 1).GLB_Code.fill(0.0f);
  dm::Phase_Pattern(Zintor::Document(), 1, 1).Phase_Codes.fill(0.0f);
  struct Case {
    float code;
    std::vector<float> stored;  // codewords put into atom 1
    const char* state;
  } cases[] = {{0.0005f, {}, "fixed"},
               {0.0f, {}, "fixed"},
               {-1.0f, {}, "refin"},
               {1.0005f, {}, "refin"},
               {5.0f, {}, "refin"},
               {21.0f, {21.0f}, "refin"},
               {21.0f, {21.0f, 22.0f}, "refco"},
               {21.0f, {21.0f, -20.5f}, "refco"},
               {19.5f, {19.5f, 19.5f}, "refin"}};
  for (const Case& c : cases) {
    dm::Atom(Zintor::Document(), 1).Atom_Codes.fill(0.0f);
    for (std::size_t k = 0; k < c.stored.size(); ++k)
      dm::Atom(Zintor::Document(), 1).Atom_Codes[static_cast<int>(k) + 1] = c.stored[k];
    EXPECT_EQ(Dialogs::Code_Cell_State(c.code), c.state) << c.code;
    EXPECT_EQ(Dialogs::Code_Number_Counts().State(c.code), c.state) << c.code;
  }
  EXPECT_EQ(Dialogs::Refine_Box_To_Code(true, 31.0f), 31.0f);
  EXPECT_EQ(Dialogs::Refine_Box_To_Code(true, -31.0f), -31.0f);
  EXPECT_EQ(Dialogs::Refine_Box_To_Code(true, 0.0f), 1.0f);
  EXPECT_EQ(Dialogs::Refine_Box_To_Code(false, 31.0f), 0.0f);
}

// ---- settings and tools ----------------------------------------------------------------

TEST(Zintor_Settings, TheReadingRule) {
  const std::string long_tool =
      "Tools = " + std::string(70, 'x') + " Text= Late";  // "Text=" past column 80
  struct Case {
    std::vector<std::string> lines;
    std::string editor, program;
    std::vector<std::pair<std::string, std::string>> tools;  // command line, text
  } cases[] = {
      {{"  Tools Defined = notepad x.txt Text= Notes"}, "", "", {{"notepad x.txt", "Notes"}}},
      {{"Tools = calc"}, "", "", {{"calc", "calc"}}},
      {{"editor = vi", "EditorPath = emacs", "! Kestrano = no", "  Kestrano = KestranoC -q"},
       "emacs",
       "KestranoC -q",
       {}},
      {{"Tools without sign", "Tools = a Text= A"}, "", "", {{"a", "A"}}},
      {{long_tool}, "", "", {{std::string(70, 'x') + " T", std::string(20, 'x')}}},
  };
  for (const Case& c : cases) {
    Editor() = {};
    Read_Settings_Lines(c.lines);
    EXPECT_EQ(Editor().external_editor, c.editor);
    EXPECT_EQ(Editor().refinement_program, c.program);
    ASSERT_EQ(Editor().tool_count, static_cast<int>(c.tools.size())) << c.lines.front();
    for (std::size_t k = 0; k < c.tools.size(); ++k) {
      EXPECT_EQ(Editor().tools[k].command_line, c.tools[k].first);
      EXPECT_EQ(Editor().tools[k].text, c.tools[k].second);
    }
  }
  // An eleventh tool stops the reading: the first ten stay.
  std::vector<std::string> eleven;
  for (int k = 1; k <= 11; ++k) eleven.push_back("Tools = t" + std::to_string(k));
  eleven.push_back("Editor = late");
  Editor() = {};
  Read_Settings_Lines(eleven);
  EXPECT_EQ(Editor().tool_count, 10);
  EXPECT_EQ(Editor().tools[9].command_line, "t10");
  EXPECT_EQ(Editor().external_editor, "");
}

TEST_F(Zintor_Test, TheSettingsFileInHomeWithItsExactLines) {
  Read_Zintor_Settings();  // no file: the console program
  EXPECT_EQ(Editor().refinement_program, "KestranoC");
  EXPECT_EQ(Editor().help_dir, "/zintor_htman/");
  Editor().refinement_program.clear();  // a file without the line
  Editor().external_editor = "gedit";
  Editor().browser = "firefox";
  Read_Settings_Lines({"Tools = calc Text= Calculator", "Tools = xterm"});
  Write_Zintor_Settings();
  const std::string expected =
      "! External ASCII Editor for Zintor\n  Editor = gedit\n \n"
      "! Executable Kestrano program\n  Kestrano = KestranoW\n \n"
      "! Browser for Linux version\n  Browser = firefox\n \n"
      "! Last Directory Worked\n  LastDirectory = " +
      OS::Current_Directory() +
      "\n \n! External Programs\n"
      "  Tools Defined = calc Text= Calculator\n"
      "  Tools Defined = xterm Text= xterm\n \n";
  EXPECT_EQ(File_Text(scratch.Path() / ".qvx" / "zintor.set"), expected);
  Editor() = {};
  Read_Zintor_Settings();
  EXPECT_EQ(Editor().external_editor, "gedit");
  EXPECT_EQ(Editor().refinement_program, "KestranoW");
  EXPECT_EQ(Editor().last_directory, OS::Current_Directory());
  ASSERT_EQ(Editor().tool_count, 2);
  EXPECT_EQ(Editor().tools[1].command_line, "xterm");
}

// On Unix the browser the settings name shows the help pages: the manual
// and a dialog's topic reach it as its last word, and the program goes on
// without waiting for it.
TEST_F(Zintor_Test, TheBrowserOfTheSettingsShowsTheHelpPages) {
  Engine_Test::Env_Setting install{"KESTRANO", scratch.Path().string()};
  fs::create_directories("zintor_htman");
  for (const char* page : {"index.htm", "dialog_general.htm"})
    Engine_Test::Write_Text_File(std::string("zintor_htman/") + page, "<html></html>\n");
  fs::create_directory("shown pages");
  fs::create_directories(".qvx");
  Engine_Test::Write_Text_File(".qvx/zintor.set",
                               "! Browser for Linux version\n  Browser = cp -t \"shown pages\"\n");
  Write_Cw_Single();
  seam::Script_Menu_Command(40020);
  seam::Queue_Dialog_Answer({.dialog = Dialogs::General_Dialog, .button = Dialogs::Help_Button});
  seam::Queue_Dialog_Answer({.dialog = Dialogs::General_Dialog, .button = wk::Cancel_Button});
  seam::Script_Button(Main_Dialog, 1002);
  Run_Zintor({"cw.pcr"});
  EXPECT_TRUE(Test_Wait::For_File("shown pages/index.htm"));
  EXPECT_TRUE(Test_Wait::For_File("shown pages/dialog_general.htm"));
  EXPECT_TRUE(seam::Shown_Boxes().empty()) << Shown();
}

// Three tools A, B, C: the numbers 40043, 40145, 40146, the menu in the
// order A, C, B; a tool starts by its words, a missing one is named.
TEST_F(Zintor_Test, UserToolsInTheMenuAndTheirStart) {
  Open_Main_Window();
  Read_Settings_Lines({"Tools = touch made_by_a Text= A", "Tools = no-such-tool-x1 Text= B",
                       "Tools = touch \"c file\" Text= C"});
  std::vector<std::string> order;
  for (const wk::Menu_Item& item : User_Tools_Menu_Items()) order.push_back(item.text);
  EXPECT_EQ(order, (std::vector<std::string>{"A", "C", "B"}));
  Build_User_Tools_Menu();
  EXPECT_EQ(Editor().tools[0].command, 40043);
  EXPECT_EQ(Editor().tools[1].command, 40145);
  EXPECT_EQ(Editor().tools[2].command, 40146);
  EXPECT_EQ(wk::Menu_Text(40043), "A");
  EXPECT_EQ(wk::Menu_Text(40145), "B");
  EXPECT_EQ(wk::Menu_Text(40146), "C");
  EXPECT_TRUE(wk::Menu_Enabled(40042));
  Check_User_Tools(40043);
  Check_User_Tools(40146);
  Test_Wait::Until([] { return fs::exists("made_by_a") && fs::exists("c file"); });
  EXPECT_TRUE(fs::exists("made_by_a"));
  EXPECT_TRUE(fs::exists("c file"));
  EXPECT_FALSE(Any_Box_Has("no-such-tool-x1"));
  Check_User_Tools(40145);
  EXPECT_TRUE(Any_Box_Has("\"no-such-tool-x1\""));
  wk::Close_Root_Window();
}

// ---- the program and its File commands -------------------------------------------------

// `Zintor cw.pcr` opens the file: the status bar shows it; closed without
// an edit and not saved since it was read, the file is written back in the
// writer's layout.
TEST_F(Zintor_Test, TheCommandLineOpensTheFileAndAnUneditedCloseWritesItBack) {
  // The file in a layout of its own: a comment the writer drops.
  const std::string original = Replaced(File_Text(Pcr_Dir / "cw_single.pcr"), "refine\n!\n",
                                        "refine\n! a comment of the user's\n");
  Engine_Test::Write_Text_File("cw.pcr", original);
  std::vector<std::string> status;
  bool general_enabled = false;
  std::string written;
  seam::Script_Action([&] {
    for (int part = 1; part <= 3; ++part) status.push_back(wk::Status_Text(part));
    general_enabled = wk::Field_Enabled(Main_Dialog, 1002);
    written = Model_Text();
  });
  seam::Script_Menu_Command(40041);  // Close
  seam::Script_Action([&] {
    for (int part = 1; part <= 3; ++part) status.push_back(wk::Status_Text(part));
  });
  Run_Zintor({"dir/cw.pcr"});
  EXPECT_EQ(status, (std::vector<std::string>{"cw", "Profiles:  1", "Phases:  1", " ",
                                              "Profiles:  0", "Phases:  0"}));
  EXPECT_TRUE(general_enabled);
  EXPECT_NE(written, original);
  EXPECT_EQ(File_Text("cw.pcr"), written);
  EXPECT_TRUE(seam::Shown_Boxes().empty());
  EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
}

// Saved, then edited: Close writes the edit too.
TEST_F(Zintor_Test, CloseAfterSaveWritesTheEditMadeSince) {
  Write_Cw_Single();
  seam::Script_Menu_Command(40008);  // Save
  seam::Queue_Dialog_Answer(
      {.dialog = Dialogs::General_Dialog, .entries = {{1023, std::string("Changed")}}});
  seam::Script_Button(Main_Dialog, 1002);
  seam::Script_Menu_Command(40041);  // Close
  Run_Zintor({"cw.pcr"});
  EXPECT_NE(File_Text("cw.pcr").find("COMM Changed"), std::string::npos);
  EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
}

// The program without a file: the file commands and the main buttons
// greyed, the User Defined popup too (no tool); the date and time of the
// status bar in two-character fields; Tarvessa and Pleonor under
// construction, 40043 without tools nothing; the About box's labels; New
// enables the commands, the Editor entries follow the files of the code
// ("<code>1.int" counts for the "int" entry).
TEST_F(Zintor_Test, TheMainWindowWithoutAFileAndAfterNew) {
  struct Seen {
    bool close = true, save = true, run = true, editor = true, user = true, general = true;
    std::string date, time;
  };
  Seen before, after_new;
  const auto look = [](Seen& v) {
    return [&v] {
      v = {.close = wk::Menu_Enabled(40041),
           .save = wk::Menu_Enabled(40008),
           .run = wk::Menu_Enabled(40013),
           .editor = wk::Menu_Enabled(40002),
           .user = wk::Menu_Enabled(40042),
           .general = wk::Field_Enabled(Main_Dialog, 1002),
           .date = wk::Status_Text(4),
           .time = wk::Status_Text(5)};
    };
  };
  std::string about_version, about_date;
  seam::Script_Action(look(before));
  for (const int command : {40038, 40040, 40043}) seam::Script_Menu_Command(command);
  seam::Queue_Dialog_Answer({.dialog = About_Dialog, .look = [&] {
                               about_version = wk::Field_Text(About_Dialog, 1351);
                               about_date = wk::Field_Text(About_Dialog, 1312);
                             }});
  seam::Script_Menu_Command(40021);
  seam::Script_Menu_Command(40006);
  seam::Script_Action(look(after_new));
  bool int_entry = false, out_entry = true;
  seam::Script_Action([&] {
    Code() = "cw";
    Engine_Test::Write_Text_File("cw1.int", "");
    Set_Editor_Menu_State();
    int_entry = wk::Menu_Enabled(40031);
    out_entry = wk::Menu_Enabled(40025);
    Code().clear();
  });
  Run_Zintor({});
  EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
  EXPECT_FALSE(before.close || before.save || before.run || before.editor || before.user ||
               before.general);
  EXPECT_TRUE(after_new.close && after_new.save && after_new.run && after_new.editor &&
              after_new.general);
  EXPECT_FALSE(after_new.user);
  // dd/mm/yyyy and hh:mm:ss, a blank before a single digit.
  const auto digit_or_blank = [](char c) { return c == ' ' || (c >= '0' && c <= '9'); };
  ASSERT_EQ(before.date.size(), 10u) << before.date;
  EXPECT_TRUE(before.date[2] == '/' && before.date[5] == '/') << before.date;
  ASSERT_EQ(before.time.size(), 8u) << before.time;
  EXPECT_TRUE(before.time[2] == ':' && before.time[5] == ':') << before.time;
  for (const int k : {0, 1, 3, 4}) EXPECT_TRUE(digit_or_blank(before.date[k])) << before.date;
  for (const int k : {0, 1, 3, 4, 6, 7}) EXPECT_TRUE(digit_or_blank(before.time[k])) << before.time;
  ASSERT_EQ(seam::Shown_Boxes().size(), 2u) << Shown();
  for (const seam::Box_Record& b : seam::Shown_Boxes()) {
    EXPECT_EQ(b.title, "Information Message");
    EXPECT_EQ(b.text, "Sorry! This option is under construction!");
  }
  EXPECT_EQ(about_version, "Zintor (version 2.00)");
  EXPECT_EQ(about_date, "Apr-2005");
  EXPECT_TRUE(int_entry);
  EXPECT_FALSE(out_entry);
}

// A missing file: the error box, the code blank, nothing enabled.
TEST_F(Zintor_Test, AMissingFileOnTheCommandLine) {
  bool save_enabled = true;
  seam::Script_Action([&] { save_enabled = wk::Menu_Enabled(40008); });
  Run_Zintor({"none.pcr"});
  ASSERT_EQ(seam::Shown_Boxes().size(), 1u);
  EXPECT_EQ(seam::Shown_Boxes()[0].text, "The required input file wasn't found");
  EXPECT_FALSE(save_enabled);
  EXPECT_EQ(Code(), "");
}

// A file that cannot be read, opened while another file is open and named
// on the command line: one box naming the file, the line and the reason
// (the reader's own lines kept, what they leave out added); opened over a
// job, that job stays whole with its name, its commands (the run among
// them) at hand, and Close writes it, not the other file; at the start the
// form stays blank with every command on a file greyed.
TEST_F(Zintor_Test, AFileThatCannotBeReadIsRefusedByNameAndTheJobBeforeStays) {
  const std::string good = File_Text(Pcr_Dir / "cw_single.pcr");
  std::string head;  // up to the phase's name, which never comes
  for (std::size_t at = 0, line = 0; line < 39; ++line) {
    const std::size_t end = good.find('\n', at) + 1;
    head += good.substr(at, end - at);
    at = end;
  }
  const struct Case {
    const char* what;
    std::string text;
    std::string box;
  } cases[] = {
      {"a value that is not a number", Replaced(good, " 10  0.0005 1.00", " 10  zero.5 1.00"),
       " FindFMT: invalid character in a numeric field !\n"
       " ' 10  zero.5 1.00  1.00  1.00  1.00    10.0000   0.050000   120.0000   0.000   0.000'\n"
       " ------^\n"
       " => Please check your input file at line:     16 !\n"
       " => Control file bad.pcr"},
      {"an empty file", "",
       "  Error reading the *.PCR at the first line\n"
       " => Control file bad.pcr: no line could be read"},
      {"a file that ends before the phase", head,
       " Error reading the phase name in PCR file. Phase:   1\n"
       " => Control file bad.pcr: the last line read is line 39"},
      {"binary data", std::string("COMM x\n\x89PNG\r\n\x1a\n\0\0\0\rIHDR\n!\n", 21),
       "bad.pcr, line 3: binary data, not the text of a control file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    seam::Clear_Records();
    Write_Cw_Single();
    Engine_Test::Write_Text_File("bad.pcr", c.text);
    const fs::path stub = Write_Run_Recorder();
    fs::remove("ran");
    std::string status, code, job_before, job_after;
    int phases = -1;
    bool save_enabled = false, run_enabled = false, general_enabled = false;
    seam::Script_Action([&] {
      Editor().refinement_program = "\"" + stub.string() + "\"";
      job_before = Model_Text();
    });
    seam::Queue_File_Answer({(scratch.Path() / "bad.pcr").string()});
    seam::Script_Menu_Command(40007);  // Open
    seam::Script_Action([&] {
      status = wk::Status_Text(1);
      code = Code();
      job_after = Model_Text();
      save_enabled = wk::Menu_Enabled(40008);
      run_enabled = wk::Menu_Enabled(40013);
      general_enabled = wk::Field_Enabled(Main_Dialog, 1002);
    });
    seam::Queue_Box_Answer(wk::Pressed_No);  // re-load after the run
    seam::Script_Menu_Command(40013);  // Run
    seam::Script_Menu_Command(40041);  // Close
    Run_Zintor({"cw.pcr"});
    ASSERT_GE(seam::Shown_Boxes().size(), 1u) << Shown();
    EXPECT_EQ(seam::Shown_Boxes()[0].text, c.box) << Shown();
    EXPECT_EQ(status, "cw");
    EXPECT_EQ(code, "cw");
    EXPECT_FALSE(job_before.empty());
    EXPECT_EQ(job_after, job_before);
    EXPECT_TRUE(save_enabled);
    EXPECT_TRUE(run_enabled);
    EXPECT_TRUE(general_enabled);
    EXPECT_EQ(File_Text("ran"), "cw\n");
    EXPECT_EQ(File_Text("bad.pcr"), c.text);
    EXPECT_EQ(File_Text("cw.pcr"), job_before);

    // Named at the start: the same box, and nothing to write or run.
    seam::Clear_Records();
    seam::Script_Action([&] {
      status = wk::Status_Text(1);
      code = Code();
      phases = dm::Global(Zintor::Document()).NPHASE;
      save_enabled = wk::Menu_Enabled(40008);
      run_enabled = wk::Menu_Enabled(40013);
      general_enabled = wk::Field_Enabled(Main_Dialog, 1002);
    });
    Run_Zintor({"bad.pcr"});
    ASSERT_EQ(seam::Shown_Boxes().size(), 1u) << Shown();
    EXPECT_EQ(seam::Shown_Boxes()[0].text, c.box);
    EXPECT_EQ(status, " ");
    EXPECT_EQ(code, "");
    EXPECT_EQ(phases, 0);
    EXPECT_FALSE(save_enabled);
    EXPECT_FALSE(run_enabled);
    EXPECT_FALSE(general_enabled);
    EXPECT_EQ(File_Text("bad.pcr"), c.text);
  }
}

// The open file rewritten by another program into one the reader finds
// faults in, read again: Save, Close and a run refuse to write or run the
// partial model.
TEST_F(Zintor_Test, AFailedReadingAgainWritesAndRunsNothing) {
  const std::string good = Write_Cw_Single();
  const std::string bad = Replaced(good, " 10  0.0005 1.00", " 10  zero.5 1.00");
  const fs::path stub = Write_Run_Recorder();
  seam::Script_Action([&] {
    Editor().refinement_program = "\"" + stub.string() + "\"";
    // Of the same size and date as the file read, so that the watch for
    // changes made by other programs does not ask about it.
    const fs::file_time_type date = fs::last_write_time("cw.pcr");
    Engine_Test::Write_Text_File("cw.pcr", bad);
    fs::last_write_time("cw.pcr", date);
  });
  seam::Script_Menu_Command(40036);  // Reload
  seam::Script_Menu_Command(40008);  // Save
  seam::Script_Menu_Command(40013);  // Run
  seam::Script_Menu_Command(40041);  // Close
  Run_Zintor({"cw.pcr"});
  // Reload reads quietly: the refusals are the only boxes.
  ASSERT_EQ(seam::Shown_Boxes().size(), 3u) << Shown();
  for (int k : {0, 2})
    EXPECT_NE(seam::Shown_Boxes()[k].text.find("it is not written over"), std::string::npos)
        << Shown();
  EXPECT_EQ(seam::Shown_Boxes()[1].text,
            "The control file was not read completely: the refinement program is not run on it");
  EXPECT_FALSE(fs::exists("ran"));
  EXPECT_EQ(File_Text("cw.pcr"), bad);
}

// The open file rewritten by another program into one that does not read,
// and read again at the watch's question: the box names it, the job shown
// stays, and neither Close nor a run writes it over the other program's
// text unless the job is edited; Save still does.
TEST_F(Zintor_Test, ARewriteThatDoesNotReadKeepsTheJobAndIsNotWrittenOverUnasked) {
  const std::string good = Write_Cw_Single();
  const std::string bad = Replaced(good, " 10  0.0005 1.00", " 10  zero.5 1.00");
  const fs::path stub = Write_Run_Recorder();
  std::string job_before, job_after, code;
  seam::Script_Action([&] {
    Editor().refinement_program = "\"" + stub.string() + "\"";
    job_before = Model_Text();
    const fs::file_time_type date = fs::last_write_time("cw.pcr");
    Engine_Test::Write_Text_File("cw.pcr", bad);
    fs::last_write_time("cw.pcr", date + std::chrono::seconds(10));
  });
  seam::Queue_Box_Answer(wk::Pressed_Yes);  // re-load the file rewritten
  seam::Script_Resize(0, 900, 700);          // any message: the watch follows it
  seam::Script_Action([&] {
    job_after = Model_Text();
    code = Code();
  });
  seam::Queue_Box_Answer(wk::Pressed_No);  // re-load after the run
  seam::Script_Menu_Command(40013);        // Run
  seam::Script_Menu_Command(40041);        // Close
  Run_Zintor({"cw.pcr"});
  ASSERT_GE(seam::Shown_Boxes().size(), 2u) << Shown();
  EXPECT_NE(seam::Shown_Boxes()[0].text.find("modified by external program"), std::string::npos);
  EXPECT_NE(seam::Shown_Boxes()[1].text.find(" => Control file cw.pcr"), std::string::npos)
      << Shown();
  EXPECT_EQ(code, "cw");
  EXPECT_EQ(job_after, job_before);
  EXPECT_EQ(File_Text("ran"), "cw\n");
  EXPECT_EQ(File_Text("cw.pcr"), bad);

  // Saved on purpose, the job replaces the file.
  seam::Clear_Records();
  Engine_Test::Write_Text_File("cw.pcr", good);
  Load_Pcr_Of("cw");
  Engine_Test::Write_Text_File("cw.pcr", bad);
  Load_Pcr();
  EXPECT_EQ(seam::Shown_Boxes().size(), 1u) << Shown();
  EXPECT_TRUE(Save_Pcr());
  EXPECT_EQ(File_Text("cw.pcr"), job_before);
}

// A stop of the reader (here the dimension file asks for more memory than
// the machine has) shows its message and leaves the editor running.
TEST_F(Zintor_Test, AStopOfTheReaderShowsItsMessageAndTheEditorGoesOn) {
  const std::string original = Write_Cw_Single();
  Engine_Test::Write_Text_File("kestrano.dim",
                               "MaxPOINT  =  2000000000 !\nMaxREFLX  =  2000000000 !\n");
  bool went_on = false;
  seam::Script_Action([&] { went_on = true; });
  seam::Script_Menu_Command(40041);
  Run_Zintor({"cw.pcr"});
  EXPECT_TRUE(went_on);
  ASSERT_FALSE(seam::Shown_Boxes().empty());
  EXPECT_FALSE(seam::Shown_Boxes()[0].text.empty());
  EXPECT_EQ(File_Text("cw.pcr"), original);
}

// The General dialog's title and job kind, saved: the reader finds them,
// and the file is the one before with those two changes.
TEST_F(Zintor_Test, GeneralDialogEditsTitleAndJobKind) {
  Write_Cw_Single();
  seam::Queue_Dialog_Answer({.dialog = Dialogs::General_Dialog,
                             .entries = {{1023, std::string("Edited title")}, {1079, 2LL}}});
  seam::Script_Button(Main_Dialog, 1002);
  seam::Script_Menu_Command(40008);
  Run_Zintor({"cw.pcr"});
  const std::string saved = File_Text("cw.pcr");
  // The same edit by hand on the model as opened.
  Write_Cw_Single("hand");
  Reopen("hand");
  dm::Global(Zintor::Document()).Title = "COMM Edited title";
  dm::Global(Zintor::Document()).ICRYG = 1;
  EXPECT_EQ(saved, Replaced(Model_Text(), "DAT-file: hand,  PCR-file: hand",
                            "DAT-file: cw,  PCR-file: cw"));
  Reopen("cw");
  EXPECT_EQ(dm::Global(Zintor::Document()).Title, "COMM Edited title");
  EXPECT_EQ(dm::Global(Zintor::Document()).ICRYG, 1);
}

// Cycles, Eps and IDUM through the Refinement dialog; then the structure
// atoms grid: a ticked box refines the value, a cleared one fixes it.
TEST_F(Zintor_Test, RefinementDialogAndTheAtomsGrid) {
  Write_Cw_Single();
  seam::Queue_Dialog_Answer({.dialog = Dialogs::Refinement_Dialog,
                             .entries = {{1045, 25LL}, {1049, 0.25}, {1041, 3LL}},
                             .button = 1034});
  seam::Queue_Dialog_Answer({.dialog = Dialogs::Structure_Atoms_Dialog,
                             .cells = {{1353, 1, 12, true}, {1353, 1, 10, false}}});
  seam::Queue_Dialog_Answer({.dialog = Dialogs::Refinement_Dialog});
  seam::Script_Button(Main_Dialog, 1030);
  seam::Script_Menu_Command(40008);
  Run_Zintor({"cw.pcr"});
  EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
  Reopen("cw");
  const dm::Global_Control& g = dm::Global(Zintor::Document());
  EXPECT_EQ(g.NCY, 25);
  EXPECT_FLOAT_EQ(g.Eps, 0.25f);
  EXPECT_EQ(g.IDUM, 2);
  EXPECT_NE(dm::Atom(Zintor::Document(), 1).Atom_Codes[5], 0.0f);  // Occ of Na refined
  EXPECT_EQ(dm::Atom(Zintor::Document(), 1).Atom_Codes[4], 0.0f);  // Biso of Na fixed
  EXPECT_NE(dm::Atom(Zintor::Document(), 2).Atom_Codes[4], 0.0f);  // Biso of Cl as it was
}

// Patterns added, weighted and deleted; an eighth is refused: Add at
// seven patterns keeps them and shows the seventh.
TEST_F(Zintor_Test, PatternsAddedWeightedDeletedAndAnEighthRefused) {
  Write_Cw_Single();
  const auto press = [](int button) {
    seam::Queue_Dialog_Answer({.dialog = Dialogs::Patterns_Dialog, .button = button});
  };
  for (int k = 0; k < 7; ++k) press(1138);  // Add: six new patterns, then the eighth
  seam::Queue_Dialog_Answer(
      {.dialog = Dialogs::Patterns_Dialog, .entries = {{1132, 0.5}}, .button = 1136});  // First
  press(1140);  // Next: pattern 2; the weight typed on pattern 7 kept for it
  press(1139);  // Delete pattern 2: pattern 7 becomes pattern 6
  press(wk::OK_Button);
  int patterns_shown = 0;
  // The reader of a file of several patterns looks for their data file;
  // the added patterns have none named yet.
  Engine_Test::Write_Text_File("cw.int", "");
  Engine_Test::Write_Text_File(".int", "");
  seam::Script_Button(Main_Dialog, 1004);
  seam::Script_Action([&] { patterns_shown = dm::Global(Zintor::Document()).NPATT; });
  seam::Script_Menu_Command(40008);
  Run_Zintor({"cw.pcr"});
  EXPECT_EQ(patterns_shown, 6);
  // The eighth Add keeps the seven and shows the last, without a word.
  EXPECT_FALSE(Any_Box_Has("at most 7 patterns"));
  Reopen("cw");
  ASSERT_FALSE(Editor().read_failed) << Shown();
  EXPECT_EQ(dm::Global(Zintor::Document()).NPATT, 6);
  EXPECT_FALSE(dm::Global(Zintor::Document()).Single_Pattern_Layout);
  // The reader normalises the weights to a sum of 1.
  EXPECT_NEAR(dm::Pattern(Zintor::Document(), 6).W_PAT / dm::Pattern(Zintor::Document(), 5).W_PAT,
              0.5f, 2e-3f);
}

// A file of more patterns than the editor holds is refused when it is
// opened, with the limits named, and the editor is left empty, so that
// nothing can write over the file.
TEST_F(Zintor_Test, AFileOfMorePatternsThanTheEditorHoldsIsRefusedAndKept) {
  Write_Cw_Single();
  Reopen("cw");
  ASSERT_FALSE(Editor().read_failed) << Shown();
  dm::Global(Zintor::Document()).Single_Pattern_Layout = false;
  for (int n = 1; n < 8; ++n) {
    ASSERT_TRUE(dm::Copy_Pattern(Zintor::Document(), 1));
    dm::Global(Zintor::Document()).NPATT = n + 1;
    dm::Limits().NPAT = n + 1;
  }
  const std::string eight = Model_Text();
  Engine_Test::Write_Text_File("eight.pcr", eight);
  Engine_Test::Write_Text_File("cw.int", "");
  seam::Clear_Records();
  Reopen("eight");
  ASSERT_EQ(seam::Shown_Boxes().size(), 1u) << Shown();
  EXPECT_EQ(seam::Shown_Boxes()[0].text,
            "The control file eight.pcr holds 8 patterns: the editor holds at most 7 patterns and "
            "800 non-atomic parameters per phase and pattern; the file is left as it is");
  EXPECT_EQ(Code(), "");
  EXPECT_EQ(dm::Global(Zintor::Document()).NPATT, 0);
  seam::Queue_File_Cancel();
  Close_Pcr();
  EXPECT_EQ(File_Text("eight.pcr"), eight);

  // A phase whose special reflections reach beyond the editor's
  // parameters: 97 slots of its own and 141 reflections of five.
  seam::Clear_Records();
  Reopen("cw");
  ASSERT_FALSE(Editor().read_failed) << Shown();
  dm::Global(Zintor::Document()).Single_Pattern_Layout = false;
  dm::Phase_Pattern_Record& pp = dm::Phase_Pattern(Zintor::Document(), 1, 1);
  pp.Nsp_Ref = 141;
  pp.Special_Reflections.assign(141, {});
  for (int k = 0; k < 141; ++k) pp.Special_Reflections[static_cast<std::size_t>(k)].h = k + 1;
  const std::string many = Model_Text();
  Engine_Test::Write_Text_File("many.pcr", many);
  Reopen("many");
  ASSERT_EQ(seam::Shown_Boxes().size(), 1u) << Shown();
  EXPECT_EQ(seam::Shown_Boxes()[0].text,
            "The control file many.pcr holds 802 non-atomic parameters for phase 1 in pattern 1: "
            "the editor holds at most 7 patterns and 800 non-atomic parameters per phase and "
            "pattern; the file is left as it is");
  EXPECT_EQ(File_Text("many.pcr"), many);
}

// Phases: a copy added behind the last one and deleted again, then the
// kind of calculation changed.  The name and the kind are typed on the
// phase on show when OK is pressed: OK alone stores them, and what was typed
// before Add would have been dropped with the phase left.
TEST_F(Zintor_Test, PhasesAddedDeletedAndTheirJbt) {
  Write_Cw_Single();
  seam::Queue_Dialog_Answer({.dialog = Dialogs::Phases_Dialog, .button = 1138});  // Add
  seam::Queue_Dialog_Answer({.dialog = Dialogs::Phases_Dialog, .button = 1139});  // Delete 2
  seam::Queue_Dialog_Answer({.dialog = Dialogs::Phases_Dialog,
                             .entries = {{1239, std::string("Rock salt")}, {1270, 4LL}}});
  seam::Script_Button(Main_Dialog, 1005);
  seam::Script_Menu_Command(40008);
  Run_Zintor({"cw.pcr"});
  EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
  Reopen("cw");
  ASSERT_FALSE(Editor().read_failed);
  EXPECT_EQ(dm::Global(Zintor::Document()).NPHASE, 1);
  EXPECT_EQ(dm::Phase(Zintor::Document(), 1).JBT, 2);
  EXPECT_EQ(dm::Phase(Zintor::Document(), 1).Phase_Title.substr(0, 9), "Rock salt");
}

// Save As cancelled writes nothing; chosen, it writes the new file and the
// code follows it.
TEST_F(Zintor_Test, SaveAsCancelledWritesNothing) {
  const std::string original = Write_Cw_Single();
  seam::Queue_Dialog_Answer(
      {.dialog = Dialogs::General_Dialog, .entries = {{1023, std::string("Changed")}}});
  seam::Script_Button(Main_Dialog, 1002);
  seam::Queue_File_Cancel();
  seam::Script_Menu_Command(40009);
  seam::Queue_File_Answer({(scratch.Path() / "other.pcr").string()});
  seam::Script_Menu_Command(40009);
  std::string code_after;
  seam::Script_Action([&] { code_after = Code(); });
  Run_Zintor({"cw.pcr"});
  EXPECT_EQ(File_Text("cw.pcr"), original);
  EXPECT_EQ(code_after, "other");
  EXPECT_NE(File_Text("other.pcr").find("COMM Changed"), std::string::npos);
}

// Exit with unsaved changes asks; No leaves the file as it was.
TEST_F(Zintor_Test, ExitAsksAboutUnsavedChanges) {
  const std::string original = Write_Cw_Single();
  seam::Queue_Dialog_Answer(
      {.dialog = Dialogs::General_Dialog, .entries = {{1023, std::string("Changed")}}});
  seam::Script_Button(Main_Dialog, 1002);
  seam::Queue_Box_Answer(wk::Pressed_No);
  Run_Zintor({"cw.pcr"});
  ASSERT_EQ(seam::Shown_Boxes().size(), 1u);
  EXPECT_NE(seam::Shown_Boxes()[0].text.find("unsaved changes"), std::string::npos);
  EXPECT_EQ(File_Text("cw.pcr"), original);
  EXPECT_TRUE(fs::exists(scratch.Path() / ".qvx" / "zintor.set"));
}

// A phase switched to profile matching keeps codes on its atoms that the
// numbering leaves out: the text of the model is the same at every writing
// (Close and Exit compare it with the text last saved).
TEST_F(Zintor_Test, TheTextOfAModelDoesNotChangeByWritingIt) {
  Write_Cw_Single();
  Reopen("cw");
  dm::Phase(Zintor::Document(), 1).JBT = 2;
  const std::string first = Model_Text();
  EXPECT_EQ(Model_Text(), first);
  ASSERT_TRUE(Save_Pcr());
  EXPECT_EQ(File_Text("cw.pcr"), first);
  EXPECT_FALSE(Model_Changed());
}

// The bundled example gives its two atoms the occupancy 0.020833, one
// digit more than the writer's five decimals.  Saved unedited, each line
// that holds such a value keeps the digits typed, in the writer's columns,
// and every other line is the writer's; an edited occupancy is written by
// the writer, the other atom's keeps its digits; the saved file reads back
// to the values typed.
TEST_F(Zintor_Test, SaveKeepsTheDigitsTypedInTheFileForValuesNotEdited) {
  struct Case {
    const char* name;
    std::vector<seam::Cell_Entry> atoms;  // typed in the structure atoms grid; none: no edit
    std::string na1, cl1;                 // the occupancy each line ends up with
  } cases[] = {{"unedited", {}, "0.020833", "0.020833"},
               {"Na1 edited", {{1353, 1, 11, 0.25}}, "0.25000", "0.020833"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seam::Clear_Records();
    fs::copy_file(Example_Dir / "nacl.pcr", "nacl.pcr", fs::copy_options::overwrite_existing);
    fs::copy_file(Example_Dir / "nacl.dat", "nacl.dat", fs::copy_options::overwrite_existing);
    if (!c.atoms.empty()) {
      seam::Queue_Dialog_Answer({.dialog = Dialogs::Refinement_Dialog, .button = 1034});
      seam::Queue_Dialog_Answer({.dialog = Dialogs::Structure_Atoms_Dialog, .cells = c.atoms});
      seam::Queue_Dialog_Answer({.dialog = Dialogs::Refinement_Dialog});
      seam::Script_Button(Main_Dialog, 1030);
    }
    std::string written;
    seam::Script_Action([&] { written = Model_Text(); });
    seam::Script_Menu_Command(40008);  // Save
    Run_Zintor({"nacl.pcr"});
    EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
    EXPECT_TRUE(seam::Shown_Boxes().empty()) << Shown();
    // The writer's lines with the occupancies expected right-aligned in
    // their fields.
    std::vector<std::string> expected;
    std::istringstream lines(written);
    for (std::string line; std::getline(lines, line);) expected.push_back(line);
    for (std::string& line : expected)
      for (const auto& [label, occupancy] : {std::pair{"Na1 ", c.na1}, std::pair{"Cl1 ", c.cl1}})
        if (line.starts_with(label)) {
          const std::size_t at =
              line.find(c.atoms.empty() || label[0] == 'C' ? "0.02083" : "0.25000");
          ASSERT_NE(at, std::string::npos) << line;
          const std::size_t end = at + 7;
          line.replace(end - occupancy.size(), occupancy.size(), occupancy);
        }
    EXPECT_EQ(Engine_Test::Read_Lines("nacl.pcr"), expected);
    Reopen("nacl");
    EXPECT_EQ(dm::Atom(Zintor::Document(), 2).Atom_Values[5], 0.020833f);
  }
}

// Raising the atoms of a phase moves the later phases' atoms behind them;
// lowering moves them back; a total above 830 is refused.
TEST_F(Zintor_Test, TheAtomsOfAPhaseGrowAndShrinkAndTheLaterPhasesMove) {
  Write_Cw_Single();
  Reopen("cw");
  dm::Copy_Phase(Zintor::Document(), 1);
  dm::Global(Zintor::Document()).NPHASE = 2;
  dm::Atom(Zintor::Document(), 3).Atom_Label = "Na2";
  const auto labels = [] {
    std::vector<std::string> l;
    for (int n = 1; n <= dm::Phase_Atom_Offset(Zintor::Document(), 3); ++n)
      l.push_back(dm::Atom(Zintor::Document(), n).Atom_Label);
    return l;
  };
  ASSERT_TRUE(Dialogs::Set_Phase_Atom_Count(1, 4));
  EXPECT_EQ(labels(), (std::vector<std::string>{"Na", "Cl", "", "", "Na2", "Cl"}));
  EXPECT_EQ(dm::Phase_Atom_Offset(Zintor::Document(), 2), 4);
  ASSERT_TRUE(Dialogs::Set_Phase_Atom_Count(1, 1));
  EXPECT_EQ(labels(), (std::vector<std::string>{"Na", "Na2", "Cl"}));
  EXPECT_FALSE(Dialogs::Set_Phase_Atom_Count(1, 829));
  EXPECT_EQ(dm::Phase(Zintor::Document(), 1).Nat, 1);
  EXPECT_TRUE(Any_Box_Has("830"));
  EXPECT_TRUE(Dialogs::Set_Phase_Atom_Count(1, 828));
  EXPECT_EQ(dm::Atom(Zintor::Document(), 830).Atom_Label, "Cl");
}

// The Refinement dialog reaches every phase: the atoms of phase 10.
TEST_F(Zintor_Test, TheRefinementDialogReachesPhasesBeyondTheEighth) {
  Write_Cw_Single();
  Reopen("cw");
  for (int k = 2; k <= 10; ++k) {
    dm::Copy_Phase(Zintor::Document(), 1);
    dm::Global(Zintor::Document()).NPHASE = k;
  }
  Open_Main_Window();
  seam::Queue_Dialog_Answer(
      {.dialog = Dialogs::Refinement_Dialog, .entries = {{1093, 10LL}}, .button = 1034});
  seam::Queue_Dialog_Answer(
      {.dialog = Dialogs::Structure_Atoms_Dialog, .button = wk::Cancel_Button});
  seam::Queue_Dialog_Answer({.dialog = Dialogs::Refinement_Dialog, .button = wk::Cancel_Button});
  Main_Button(1030);
  EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
  ASSERT_EQ(seam::Shown_Dialogs().size(), 3u);
  EXPECT_EQ(seam::Shown_Dialogs()[1].title, "Atoms Information: Phase   10");
  wk::Close_Root_Window();
}

// Add on an inner phase appends the new phase, which is what its slot
// holds: the later ones stay.
TEST_F(Zintor_Test, AddOnAnInnerPhaseKeepsTheLaterPhases) {
  Write_Cw_Single();
  Reopen("cw");
  dm::Copy_Phase(Zintor::Document(), 1);
  dm::Global(Zintor::Document()).NPHASE = 2;
  dm::Phase(Zintor::Document(), 2).Phase_Title = "Second";
  dm::Phase(Zintor::Document(), 3).Phase_Title = "Third";
  const int atoms = dm::Phase_Atom_Offset(Zintor::Document(), 3) + dm::Phase(Zintor::Document(), 3).Nat;
  Open_Main_Window();
  seam::Queue_Dialog_Answer({.dialog = Dialogs::Phases_Dialog, .button = 1138});  // on phase 1
  seam::Queue_Dialog_Answer({.dialog = Dialogs::Phases_Dialog});
  Main_Button(1005);
  EXPECT_EQ(dm::Global(Zintor::Document()).NPHASE, 3);
  EXPECT_EQ(dm::Phase(Zintor::Document(), 2).Phase_Title, "Second");
  EXPECT_EQ(dm::Phase(Zintor::Document(), 3).Phase_Title, "Third");
  EXPECT_EQ(dm::Phase_Atom_Offset(Zintor::Document(), 4), atoms);
  wk::Close_Root_Window();
}

// KestranoC on the file the editor saved after an edit ends as on a copy
// edited by hand (the file as the editor saves it unedited, its cycles
// changed in the text).
TEST_F(Zintor_Test, TheRefinementProgramRunsTheEditedFileAsAHandEditedCopy) {
  const char* kestrano = std::getenv("KESTRANOC");
  ASSERT_NE(kestrano, nullptr);
  for (const char* dir : {"editor", "hand"}) {
    fs::create_directory(dir);
    fs::copy_file(Example_Dir / "nacl.dat", fs::path(dir) / "nacl.dat");
    fs::copy_file(Example_Dir / "nacl.pcr", fs::path(dir) / "nacl.pcr");
  }
  ASSERT_TRUE(OS::Change_Directory("hand"));
  Code() = "nacl";
  Load_Pcr();
  ASSERT_TRUE(Save_Pcr());
  Engine_Test::Write_Text_File(
      "nacl.pcr", Replaced(File_Text("nacl.pcr"), "\n 30  0.10  1.00", "\n  4  0.10  1.00"));
  ASSERT_TRUE(OS::Change_Directory(scratch.Path().string()));
  Editor() = {};
  Code().clear();
  seam::Queue_File_Answer({(scratch.Path() / "editor" / "nacl.pcr").string()});
  seam::Script_Menu_Command(40007);
  seam::Queue_Dialog_Answer({.dialog = Dialogs::Refinement_Dialog, .entries = {{1045, 4LL}}});
  seam::Script_Button(Main_Dialog, 1030);
  seam::Script_Menu_Command(40008);
  Run_Zintor({});
  ASSERT_TRUE(OS::Change_Directory(scratch.Path().string()));
  EXPECT_EQ(File_Text("editor/nacl.pcr"), File_Text("hand/nacl.pcr"));
  // A file without a chi-squared gets none from the editor.
  EXPECT_EQ(File_Text("editor/nacl.pcr").find("Chi2"), std::string::npos);
  std::vector<std::string> finals;
  for (const char* dir : {"editor", "hand"}) {
    ASSERT_TRUE(OS::Change_Directory((scratch.Path() / dir).string()));
    EXPECT_EQ(OS::Run_Program({kestrano, "nacl"}, true), 0) << dir;
    const std::string written = fs::exists("nacl.new") ? "nacl.new" : "nacl.pcr";
    finals.push_back(File_Text(written));
  }
  ASSERT_TRUE(OS::Change_Directory(scratch.Path().string()));
  EXPECT_EQ(finals[0], finals[1]);
  EXPECT_NE(finals[0].find("\n  4 "), std::string::npos);
}

// The cone atoms: moments and cone axes in their own grid; Fix All clears
// every box before OK stores; a new row left empty keeps the dialog open.
TEST_F(Zintor_Test, TheAtomsWithMomentsOnCones) {
  Write_Cw_Single();
  Reopen("cw");
  dm::Phase(Zintor::Document(), 1).JBT = 5;
  dm::Atom(Zintor::Document(), 1).Atom_Codes[6] = 91.0f;
  Open_Main_Window();
  const int D = Dialogs::Cone_Atoms_Dialog;
  std::string group;
  seam::Queue_Dialog_Answer(
      {.dialog = D, .button = 1343, .look = [&] { group = wk::Field_Text(D, 1015); }});  // Fix All
  seam::Queue_Dialog_Answer(
      {.dialog = D,
       .cells = {{1440, 1, 1, 3.5}, {1440, 1, 2, true}, {1440, 2, 9, 45.0}, {1440, 2, 10, true}}});
  Dialogs::Dialog_Cone_Atoms(1);
  EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
  EXPECT_EQ(seam::Shown_Dialogs().at(0).title, "Atoms Information: Phase    1");
  EXPECT_EQ(group, "List of Atoms");
  EXPECT_FLOAT_EQ(dm::Atom(Zintor::Document(), 1).Atom_Values[6], 3.5f);
  EXPECT_EQ(dm::Atom(Zintor::Document(), 1).Atom_Codes[6],
            91.0f);  // ticked again: its own codeword
  EXPECT_FLOAT_EQ(dm::Atom(Zintor::Document(), 2).Atom_Values[10], 45.0f);
  EXPECT_EQ(dm::Atom(Zintor::Document(), 2).Atom_Codes[10], 1.0f);  // refined, not yet numbered
  EXPECT_EQ(dm::Atom(Zintor::Document(), 1).Atom_Codes[4], 0.0f);   // Biso of Na fixed by Fix All
  EXPECT_EQ(dm::Atom(Zintor::Document(), 2).Atom_Codes[4], 0.0f);

  seam::Clear_Records();
  seam::Queue_Dialog_Answer({.dialog = D, .entries = {{1356, 3LL}}});
  seam::Queue_Dialog_Answer({.dialog = D, .button = wk::Cancel_Button});
  Dialogs::Dialog_Cone_Atoms(1);
  EXPECT_TRUE(Any_Box_Has("Some Cells are undefined")) << Shown();
  EXPECT_EQ(seam::Shown_Dialogs().size(), 2u);
  wk::Close_Root_Window();
}

// The profile data of a pattern on its three pages: data file, format,
// kind of data and wavelengths, the scattering variable, the range and the
// peak shape, as the reader finds them after Save.
TEST_F(Zintor_Test, ProfileDataOfAPattern) {
  Write_Cw_Single();
  seam::Queue_Dialog_Answer({.dialog = Dialogs::Patterns_Dialog, .button = 1022});
  seam::Queue_Dialog_Answer({.dialog = Dialogs::Profile_Data_Dialog,
                             .entries = {{1099, std::string("other_data.dat")},
                                         {1100, 7LL},   // free format: Ins 0
                                         {1153, 5LL},   // pattern calculation, neutrons: 3
                                         {1159, 1.5406},
                                         {1160, 1.5444},
                                         {1161, 0.25},
                                         {1165, 12.0},
                                         {1166, 118.5},
                                         {1167, 0.05},
                                         {1107, 6LL}}});  // Pearson VII: 6
  seam::Queue_Dialog_Answer({.dialog = Dialogs::Patterns_Dialog});
  seam::Script_Button(Main_Dialog, 1004);
  seam::Script_Menu_Command(40008);
  Run_Zintor({"cw.pcr"});
  EXPECT_EQ(seam::Unanswered_Count(), 0) << Shown();
  Reopen("cw");
  ASSERT_FALSE(Editor().read_failed) << Shown();
  const dm::Pattern_Record& r = dm::Pattern(Zintor::Document(), 1);
  EXPECT_EQ(r.INSTR, 0);
  EXPECT_EQ(r.JOBTYP, 3);
  EXPECT_EQ(r.NPROF, 6);
  EXPECT_FLOAT_EQ(r.Lambda1, 1.5406f);
  EXPECT_FLOAT_EQ(r.Lambda2, 1.5444f);
  EXPECT_FLOAT_EQ(r.Ratio[2], 0.25f);
  EXPECT_FLOAT_EQ(r.Thmin, 12.0f);
  EXPECT_FLOAT_EQ(r.Thmax, 118.5f);
  EXPECT_FLOAT_EQ(r.Step, 0.05f);
  EXPECT_NE(File_Text("cw.pcr").find("other_data"), std::string::npos);
}

// A job kind the General dialog does not offer (2 and 4) stays unless the
// user picks another one.
TEST_F(Zintor_Test, AJobKindNotOfferedIsKeptByTheGeneralDialog) {
  Write_Cw_Single();
  Reopen("cw");
  Open_Main_Window();
  for (const int kind : {2, 4}) {
    dm::Global(Zintor::Document()).ICRYG = kind;
    seam::Queue_Dialog_Answer({.dialog = Dialogs::General_Dialog});
    Dialogs::Dialog_General();
    EXPECT_EQ(dm::Global(Zintor::Document()).ICRYG, kind);
  }
  EXPECT_TRUE(Any_Box_Has("Option not available in Zintor"));
  seam::Queue_Dialog_Answer({.dialog = Dialogs::General_Dialog, .entries = {{1079, 3LL}}});
  Dialogs::Dialog_General();
  EXPECT_EQ(dm::Global(Zintor::Document()).ICRYG, 3);
  wk::Close_Root_Window();
}

// The external editor named in the settings shows a run's file: the whole
// setting is the program, blanks in its folder's name included (written
// in double quotes or not), started with the file's name alone and waited
// for.
TEST_F(Zintor_Test, TheExternalEditorIsOneProgramWhoseOnlyArgumentIsTheFile) {
  Write_Cw_Single("run1");
  Engine_Test::Write_Text_File("run1.out", "listing\n");
  Code() = "run1";
  fs::create_directory("my ed");
  const fs::path editor = scratch.Path() / "my ed" / "ed.sh";
  Engine_Test::Write_Text_File(
      editor, "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > shown.txt\n"
              "cat \"$1\" >> shown.txt\n");
  fs::permissions(editor, fs::perms::owner_all);
  for (const std::string& setting :
       {editor.string(), "  " + editor.string() + "   ", "\"" + editor.string() + "\""}) {
    SCOPED_TRACE(setting);
    seam::Clear_Records();
    fs::remove("shown.txt");
    Editor().external_editor = setting;
    View_File_By_Extension("out");
    EXPECT_EQ(File_Text("shown.txt"), "[run1.out]listing\n");
    EXPECT_TRUE(seam::Shown_Boxes().empty()) << Shown();
  }
}

// A job the rest of the model does not fit (an X-ray job over neutron
// scattering lengths) gives a text that would not read back: nothing is
// written, and the box says why.
TEST_F(Zintor_Test, AnEditThatWouldNotReadBackIsNotWritten) {
  const std::string original = Write_Cw_Single();
  Reopen("cw");
  Open_Main_Window();
  dm::Pattern(Zintor::Document(), 1).JOBTYP = 0;
  EXPECT_FALSE(Save_Pcr());
  EXPECT_EQ(File_Text("cw.pcr"), original);
  ASSERT_EQ(seam::Shown_Boxes().size(), 1u);
  EXPECT_NE(seam::Shown_Boxes()[0].text.find("does not read back, at its line"), std::string::npos)
      << Shown();
  EXPECT_FALSE(Editor().saved);
  wk::Close_Root_Window();
}

// ---- the watch ---------------------------------------------------------------------------

TEST_F(Zintor_Test, TheWatchAsksOnceForALaterWriteNeverForAnOlderOne) {
  Write_Cw_Single();
  Reopen("cw");
  const auto questions = [] {
    int n = 0;
    for (const seam::Box_Record& b : seam::Shown_Boxes())
      n += b.text.find("modified by external program") != std::string::npos;
    return n;
  };
  const fs::file_time_type t0 = fs::last_write_time("cw.pcr");
  struct Step {
    std::chrono::seconds shift;  // of the date, from the first one
    bool grow;                   // the size changes
    int questions;               // asked so far
  } steps[] = {{std::chrono::seconds(0), false, 0},
               {std::chrono::seconds(10), false, 1},
               {std::chrono::seconds(10), false, 1},
               {std::chrono::seconds(-100), false, 1},
               {std::chrono::seconds(10), true, 2}};
  for (const Step& s : steps) {
    if (s.grow) std::ofstream("cw.pcr", std::ios::app) << "!\n";
    fs::last_write_time("cw.pcr", t0 + s.shift);
    seam::Queue_Box_Answer(wk::Pressed_No);
    Check_Pcr_Modified();
    EXPECT_EQ(questions(), s.questions) << s.shift.count();
  }
  fs::remove("cw.pcr");
  Check_Pcr_Modified();
  EXPECT_EQ(questions(), 2);
}

// ---- runs and views ----------------------------------------------------------------------

// The refinement program runs on the file by argument vector and is waited
// for; then the re-load question.  A missing program is named, and the
// question still comes.
TEST_F(Zintor_Test, RunTheRefinementProgramThenTheReloadQuestion) {
  const char* kestrano = std::getenv("KESTRANOC");
  ASSERT_NE(kestrano, nullptr);
  fs::copy_file(Example_Dir / "nacl.pcr", "nacl.pcr");
  fs::copy_file(Example_Dir / "nacl.dat", "nacl.dat");
  Code() = "nacl";
  Load_Pcr();
  ASSERT_FALSE(Editor().read_failed);
  Editor().refinement_program = std::string("\"") + kestrano + "\"";
  seam::Queue_Box_Answer(wk::Pressed_No);
  Run_Refinement_Program();
  EXPECT_TRUE(fs::exists("nacl.out"));
  ASSERT_FALSE(seam::Shown_Boxes().empty());
  EXPECT_EQ(seam::Shown_Boxes().back().text, "Re-load PCR File?");

  seam::Clear_Records();
  Editor().refinement_program = "no-such-refinement-x2";
  seam::Queue_Box_Answer(wk::Pressed_No);
  Run_Refinement_Program();
  ASSERT_EQ(seam::Shown_Boxes().size(), 2u);
  EXPECT_NE(seam::Shown_Boxes()[0].text.find("no-such-refinement-x2"), std::string::npos);
  EXPECT_EQ(seam::Shown_Boxes()[1].text, "Re-load PCR File?");
}

// A stand-in refinement program that writes the count of its arguments
// and then each argument on a line of "arguments" in the folder it runs in.
fs::path Write_Argument_Recorder(const fs::path& dir) {
  const fs::path stub = dir / "argument_recorder";
  Engine_Test::Write_Text_File(
      stub, "#!/bin/sh\n{ echo $#; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > arguments\n");
  fs::permissions(stub, fs::perms::owner_all);
  return stub;
}

// The data-file dialog of a run: asked for only in the classical layout of
// a refinement against observed data (|Job| <= 1) when none of the code's
// .dat, .int and .csv exists, with its own filter and title; the chosen
// name goes without folder and extension, the working folder stays.  A
// run code or data file with a blank reaches the program as one argument
// each (words, not a shell line, so no quotes are added to the name).
TEST_F(Zintor_Test, TheDataFileDialogAndNamesWithBlanks) {
  struct Case {
    const char* code;
    int job;
    bool classical;
    const char* existing;  // a file of the run beside the control file, or ""
    bool asked;            // the data-file dialog comes
    bool chosen;           // and the user chooses "other dir/my data.dat"
    std::vector<std::string> arguments;
  } cases[] = {
      {"my run", 1, true, "", true, true, {"my run", "my data"}},
      {"cw", 0, true, "", true, true, {"cw", "my data"}},
      {"cw", -1, true, "", true, false, {"cw"}},
      {"cw", 1, true, "cw.dat", false, false, {"cw"}},
      {"cw", 1, true, "cw.int", false, false, {"cw"}},
      {"cw", 1, true, "cw.csv", false, false, {"cw"}},
      {"cw", 2, true, "", false, false, {"cw"}},
      {"cw", 3, true, "", false, false, {"cw"}},
      {"cw", -3, true, "", false, false, {"cw"}},
      {"cw", 1, false, "", false, false, {"cw"}},
  };
  const fs::path stub = Write_Argument_Recorder(scratch.Path());
  const fs::path data_dir = scratch.Path() / "other dir";
  fs::create_directory(data_dir);
  Engine_Test::Write_Text_File(data_dir / "my data.dat", "");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " job " + std::to_string(c.job) + " " + c.existing);
    ASSERT_TRUE(OS::Change_Directory(scratch.Path().string()));
    for (const char* f : {"cw.dat", "cw.int", "cw.csv", "arguments"}) fs::remove(f);
    Write_Cw_Single(c.code);
    if (*c.existing) Engine_Test::Write_Text_File(c.existing, "");
    Reopen(c.code);
    ASSERT_FALSE(Editor().read_failed);
    dm::Pattern(Zintor::Document(), 1).JOBTYP = c.job;
    dm::Global(Zintor::Document()).Single_Pattern_Layout = c.classical;
    Editor().saved = true;  // the run itself writes nothing here
    Editor().refinement_program = "\"" + stub.string() + "\"";
    seam::Clear_Records();
    if (c.asked && c.chosen) seam::Queue_File_Answer({(data_dir / "my data.dat").string()});
    if (c.asked && !c.chosen) seam::Queue_File_Cancel();
    seam::Queue_Box_Answer(wk::Pressed_No);
    Run_Refinement_Program();
    EXPECT_EQ(seam::Unanswered_Count(), 0);
    const std::vector<seam::File_Record>& files = seam::Shown_File_Selectors();
    ASSERT_EQ(files.size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(files[0].title, "Kestrano Files (DAT, INT, etc)");
      EXPECT_EQ(files[0].filter, "Kestrano Data File|*.dat;*.int;*.csv|");
      EXPECT_EQ(files[0].mode, wk::File_Mode::Open);
    }
    EXPECT_EQ(fs::current_path(), scratch.Path());
    std::string expected = std::to_string(c.arguments.size()) + "\n";
    for (const std::string& a : c.arguments) expected += a + "\n";
    EXPECT_EQ(File_Text("arguments"), expected);
    ASSERT_FALSE(seam::Shown_Boxes().empty()) << Shown();
    EXPECT_EQ(seam::Shown_Boxes().back().text, "Re-load PCR File?");
  }
}

// A run writes the open file first when it was not saved since it was
// read, edited or not, and when it was edited after a save; a file saved
// and not edited since is run as it is.
TEST_F(Zintor_Test, ARunWritesTheFileFirstUnlessSavedAndUneditedSince) {
  const fs::path stub = Write_Argument_Recorder(scratch.Path());
  const std::string original = Replaced(File_Text(Pcr_Dir / "cw_single.pcr"), "refine\n!\n",
                                        "refine\n! a comment of the user's\n");
  struct Case {
    bool saved, edited, written;
  } cases[] = {{false, false, true}, {true, true, true}, {true, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.saved) + std::to_string(c.edited));
    Engine_Test::Write_Text_File("cw.pcr", original);
    Engine_Test::Write_Text_File("cw.dat", "");
    Reopen("cw");
    ASSERT_FALSE(Editor().read_failed) << Shown();
    if (c.edited) dm::Global(Zintor::Document()).Title = "COMM Changed";
    Editor().saved = c.saved;
    const std::string model = Model_Text();
    Editor().refinement_program = "\"" + stub.string() + "\"";
    seam::Clear_Records();
    seam::Queue_Box_Answer(wk::Pressed_No);
    Run_Refinement_Program();
    EXPECT_EQ(File_Text("cw.pcr"), c.written ? model : original);
    EXPECT_EQ(File_Text("arguments"), "1\ncw\n");
  }
}

// A run right after New asks first for the file to run, then for a name
// to save the new model under; the run is of the file chosen first, from
// its folder, whether or not the new model could be written.  With a data file beside it no data-file dialog comes.
TEST_F(Zintor_Test, ARunAfterNewAsksForTheFileToRunThenForTheNewModelsName) {
  const fs::path stub = Write_Argument_Recorder(scratch.Path());
  const fs::path jobs = scratch.Path() / "the jobs";
  fs::create_directory(jobs);
  const std::string text = File_Text(Pcr_Dir / "cw_single.pcr");
  Engine_Test::Write_Text_File(jobs / "first run.pcr", text);
  Engine_Test::Write_Text_File(jobs / "first run.dat", "");
  Open_Main_Window();
  New_Pcr();
  Editor().refinement_program = "\"" + stub.string() + "\"";
  seam::Clear_Records();
  seam::Queue_File_Answer({(jobs / "first run.pcr").string()});
  seam::Queue_File_Answer({(jobs / "new model.pcr").string()});
  seam::Queue_Box_Answer(wk::Pressed_No);
  Run_Refinement_Program();
  EXPECT_EQ(seam::Unanswered_Count(), 0);
  const std::vector<seam::File_Record>& files = seam::Shown_File_Selectors();
  ASSERT_EQ(files.size(), 2u) << Shown();
  EXPECT_EQ(files[0].title, "Kestrano Files (PCR)");
  EXPECT_EQ(files[0].filter, "Kestrano Input File|*.pcr|");
  EXPECT_EQ(files[0].mode, wk::File_Mode::Open);
  EXPECT_EQ(files[1].mode, wk::File_Mode::Save);
  EXPECT_EQ(File_Text(jobs / "arguments"), "1\nfirst run\n");
  EXPECT_EQ(File_Text(jobs / "first run.pcr"), text);
  // A model of no pattern does not read back, so it is not written as
  // "new model.pcr"; the run goes on with the file chosen first.
  EXPECT_EQ(Code(), "new model");
  ASSERT_FALSE(seam::Shown_Boxes().empty()) << Shown();
  EXPECT_EQ(seam::Shown_Boxes().back().text, "Re-load PCR File?");
  wk::Close_Root_Window();
}

// While the refinement program runs, the window is served: a picture put
// into the main dialog is painted, and a menu command chosen meanwhile
// (Close) is taken and dropped.  The stand-in program ends only once the
// window was served twice: a wait that serves nothing would let it run to
// its bound and write no record.
TEST_F(Zintor_Test, TheWindowIsServedWhileTheRefinementProgramRuns) {
  Write_Cw_Single();
  Engine_Test::Write_Text_File("cw.dat", "");
  const fs::path stub = scratch.Path() / "slow_refinement";
  Engine_Test::Write_Text_File(
      stub,
      "#!/bin/sh\ni=0\nwhile [ ! -e go ] && [ $i -lt 6000 ]; do sleep 0.01; i=$((i+1)); done\n"
      "[ -e go ] && printf '%s\\n' \"$1\" > ran\n");
  fs::permissions(stub, fs::perms::owner_all);
  seam::Image magenta{.width = 60, .height = 60};
  magenta.pixels.assign(60 * 60, 0xFFFF00FFu);
  ASSERT_TRUE(seam::Write_Png(magenta, "magenta.png"));
  bool ran_before_served = true;
  seam::Screen_Picture painted;
  std::string code_after;
  seam::Script_Action([&] { Editor().refinement_program = "\"" + stub.string() + "\""; });
  seam::Script_Menu_Command(40013);
  seam::Script_While_Polled([&] {
    ran_before_served = fs::exists("ran");
    wk::Set_Field_Picture(Main_Dialog, Main_Picture, "magenta.png");
    seam::Click_Menu_Command(40041);
  });
  seam::Script_While_Polled([&] {
    painted = seam::Grab_Dialog_On_Screen(Main_Dialog);
    std::ofstream("go") << "go";
  });
  seam::Queue_Box_Answer(wk::Pressed_No);  // re-load after the run
  seam::Script_Action([&] { code_after = Code(); });
  Run_Zintor({"cw.pcr"});
  EXPECT_EQ(seam::Polled_Script_Left(), 0);
  EXPECT_FALSE(ran_before_served);
  EXPECT_EQ(File_Text("ran"), "cw\n");
  int shown = 0;
  for (const std::uint32_t p : painted.own.pixels) shown += p == 0xFFFF00FFu;
  EXPECT_GT(shown, 1000);
  EXPECT_EQ(code_after, "cw");  // the Close of the wait was dropped
  ASSERT_FALSE(seam::Shown_Boxes().empty()) << Shown();
  EXPECT_EQ(seam::Shown_Boxes().back().text, "Re-load PCR File?");
}

// While the refinement program runs, the status bar and the caption say
// so, and a command chosen meanwhile (Close) is not lost without a word:
// the status bar tells why it waits.  Both are back when the run ends.
// The stand-in program waits on a pipe that the test lets go once it has
// looked, so nothing hangs on timing.
TEST_F(Zintor_Test, ARunInProgressIsShownAndACommandChosenMeanwhileIsToldToWait) {
  Write_Cw_Single();
  Engine_Test::Write_Text_File("cw.dat", "");
  const fs::path gate = scratch.Path() / "gate";
  ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
  // Opened for reading and writing, the pipe never blocks the test, and the
  // program's read waits until the test writes.
  const int gate_fd = ::open(gate.c_str(), O_RDWR);
  ASSERT_GE(gate_fd, 0);
  fs::create_directory(scratch.Path() / "bin");
  const fs::path stub = scratch.Path() / "bin" / "KestranoC";
  Engine_Test::Write_Text_File(stub, "#!/bin/sh\nread go < '" + gate.string() +
                                         "'\nprintf '%s\\n' \"$1\" > ran\n");
  fs::permissions(stub, fs::perms::owner_all);
  std::vector<std::string> seen;
  const auto look = [&seen] {
    seen.push_back(wk::Status_Text(1));
    seen.push_back(wk::Window_Title(0));
  };
  seam::Script_Action([&] { Editor().refinement_program = "\"" + stub.string() + "\""; });
  seam::Script_Menu_Command(40013);
  seam::Script_While_Polled([&] {
    look();
    seam::Click_Menu_Command(40041);  // Close, while the program runs
  });
  seam::Script_While_Polled([&] {
    look();
    ASSERT_EQ(::write(gate_fd, "go\n", 3), 3);
  });
  seam::Queue_Box_Answer(wk::Pressed_No);  // re-load after the run
  seam::Script_Action([&] {
    look();
    seen.push_back(Code());
  });
  Run_Zintor({"cw.pcr"});
  ::close(gate_fd);
  EXPECT_EQ(seam::Polled_Script_Left(), 0);
  EXPECT_EQ(File_Text("ran"), "cw\n");
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "KestranoC is running on cw",
                      "Editor of PCR Files - KestranoC is running on cw",
                      "KestranoC is running on cw: wait for it to end",
                      "Editor of PCR Files - KestranoC is running on cw",
                      "cw", "Editor of PCR Files", "cw"}));
  ASSERT_FALSE(seam::Shown_Boxes().empty()) << Shown();
  EXPECT_EQ(seam::Shown_Boxes().back().text, "Re-load PCR File?");
}

// Without an external editor a run's file is shown in the child editor
// window, titled as such: the first of "<code>*.<ext>" (here a per-pattern
// file before a later one), an empty pane when none matches.
TEST_F(Zintor_Test, TheChildWindowShowsTheFirstFileOfTheCodeAndExtension) {
  Engine_Test::Write_Text_File("run1.out", "first\n");
  Engine_Test::Write_Text_File("run2.out", "second\n");
  Engine_Test::Write_Text_File("other.sum", "not of the code\n");
  Code() = "run";
  struct Case {
    const char* extension;
    const char* shown;
  } cases[] = {{"out", "first\n"}, {"sum", ""}};
  for (const Case& c : cases) {
    std::string shown = "unread", title;
    seam::Script_Action([&] {
      const std::vector<int> windows = wk::Child_Windows();
      ASSERT_FALSE(windows.empty());
      shown = wk::Pane_Text(windows.back());
      title = wk::Window_Title(windows.back());
      wk::Post_Message({.kind = wk::Message_Kind::Close_Request, .window = windows.back()});
    });
    View_File_By_Extension(c.extension);
    EXPECT_EQ(shown, c.shown) << c.extension;
    EXPECT_EQ(title, "External Zintor Text Editor");
    EXPECT_TRUE(wk::Child_Windows().empty());
  }
}

// "Unsaved.pcr" holds the model while it is shown and is deleted after.
TEST_F(Zintor_Test, TheUnsavedFileIsShownAndDeleted) {
  Write_Cw_Single();
  Reopen("cw");
  std::string shown;
  bool existed = false;
  seam::Script_Action([&] {
    const std::vector<int> windows = wk::Child_Windows();
    ASSERT_FALSE(windows.empty());
    shown = wk::Pane_Text(windows.back());
    existed = fs::exists("Unsaved.pcr");
    wk::Post_Message({.kind = wk::Message_Kind::Close_Request, .window = windows.back()});
  });
  View_Unsaved_Pcr();
  EXPECT_TRUE(existed);
  EXPECT_EQ(shown, Model_Text());
  EXPECT_FALSE(fs::exists("Unsaved.pcr"));
}

// Without a file the main dialog shows the built-in picture: a fitted
// pattern of the given size, its observed points red, its profile black.
TEST_F(Zintor_Test, TheBuiltInPicture) {
  Open_Main_Window();
  const std::string file = Built_In_Picture();
  EXPECT_EQ(file, (scratch.Path() / ".qvx" / "zintor_picture.png").string());
  const std::optional<seam::Image> image = seam::Read_Png(file);
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->width, 321);
  EXPECT_EQ(image->height, 238);
  int red = 0, black = 0, white = 0;
  for (int y = 0; y < image->height; ++y)
    for (int x = 0; x < image->width; ++x) {
      const wk::Colour c = image->At(x, y);
      red += c == wk::Red;
      black += c == wk::Black;
      white += c == wk::White;
    }
  EXPECT_GT(red, 100);
  EXPECT_GT(black, 100);
  EXPECT_GT(white, image->width * image->height / 2);
  wk::Close_Root_Window();
}

// The tool bar's pictures: one strip of 17 squares of 24 pixels, each
// drawn (its middle is not the white of an empty bitmap).
TEST_F(Zintor_Test, TheToolBarPictures) {
  const std::optional<seam::Image> strip = seam::Read_Png(Tool_Bar_Pictures());
  ASSERT_TRUE(strip.has_value());
  EXPECT_EQ(strip->width, 17 * 24);
  EXPECT_EQ(strip->height, 24);
  for (int k = 0; k < 17; ++k) EXPECT_NE(strip->At(24 * k + 3, 3), wk::White) << k;
}

}  // namespace
