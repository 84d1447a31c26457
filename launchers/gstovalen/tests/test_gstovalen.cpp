// GStovalen through the window kit's seam: the start-up on a file, the six
// checks and the field rules of the input dialog, Save, Run of a stub
// stovalen that records its arguments, the views of its output files, and
// the boxes of the failures (after which the program goes on).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "launchers/gstovalen/gstovalen.h"
#include "launchers/tests/launcher_stubs.h"
#include "support/menu_mnemonics.h"
#include "support/test_files.h"
#include "support/tool_pictures.h"
#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"

namespace {

namespace fs = std::filesystem;
namespace wk = Window_Kit;
namespace seam = Window_Kit::Test_Seam;
using namespace GStovalen;
using Test_Files::Read_File;

// Each window test first queues its steps (actions, typed fields, menu commands, answers to boxes
// and selectors), then calls Stovalen_Main, which plays them in the order queued while its loop
// runs. Values seen on the way are copied into locals by the queued actions and compared after
// Stovalen_Main returns, since the dialog's state belongs to the running loop. Two tests skip the
// loop: they load the main dialog themselves, set its fields and call the check or field-change
// functions directly. The queues, the records of shown boxes, Red() and Front_End() are shared by
// the process, so they are cleared or reset between runs that must not affect each other.
const std::string Ni_Red =
    "TITLE Nickel\nINPFIL ni.hkl\nOUTFIL nickel_out\nCELL 3.52 3.52 3.52 90 90 90\nSPGR F m -3 m\n"
    "WAVE 1.5\nHKL_T 1\nWARN 2.5\nEPSIL 0.1\n";

// A stovalen that records its arguments and writes the three output files
// of the base it is given.
const std::string Stovalen_Outputs =
    "printf 'listing of %s\\n' \"$1\" > nickel_out.out\n"
    "printf 'intensities\\n' > nickel_out.int\nprintf 'rejected\\n' > nickel_out.rej\n";

// The order of the members matters: they are initialised as declared, and the initialiser of
// `path` already calls scratch.Path(), so `scratch` must stay above it. KESTRANO is unset for the
// whole test unless a test sets it again with an Env of its own.
class GStovalen_Window : public ::testing::Test {
 protected:
  // Starts from empty records, because boxes and queued steps left by an earlier test would shift
  // the indexes that the tests use. The control file is written anew each time, since several
  // tests save over it.
  void SetUp() override {
    seam::Clear_Records();
    Launcher_Stubs::Write_File(scratch.Path() / "data" / "ni.red", Ni_Red);
  }
  fs::path Data() const { return scratch.Path() / "data"; }
  fs::path Bin() const { return scratch.Path() / "bin"; }
  // The answers of a Save over an existing file: its name in the
  // selector, then Yes to replacing it.
  static void Script_Save_Answers(const fs::path& file) {
    // The path is captured by copy: callers pass a temporary such as Data() / "ni.red", which is
    // gone long before the action runs inside Stovalen_Main. The answers are queued only when this
    // step is reached, so the helper must be called before the command that opens the selector, be
    // it Save or a Run that saves first.
    seam::Script_Action([file] {
      seam::Queue_File_Answer({file.string()});
      seam::Queue_Box_Answer(wk::Pressed_Yes);  // replace the file
    });
  }
  // Closes the file view that is open (the window that is not the root).
  static void Script_View_Close(std::string* shown) {
    // The pointer is copied into the action, so the string it points to must outlive
    // Stovalen_Main; nullptr closes the view without keeping its text. The text is taken before
    // the close request is posted, while the pane still exists. Child windows with another title
    // are left open.
    seam::Script_Action([shown] {
      for (const int w : wk::Child_Windows()) {
        if (wk::Window_Title(w) != "Stovalen Text Editor") continue;
        if (shown) *shown = wk::Pane_Text(w);
        wk::Post_Message({.kind = wk::Message_Kind::Close_Request, .window = w});
      }
    });
  }
  std::vector<std::string> Box_Texts() const {
    std::vector<std::string> t;
    for (const auto& b : seam::Shown_Boxes()) t.push_back(b.text);
    return t;
  }
  Launcher_Stubs::Scratch scratch;
  Launcher_Stubs::Env kestrano{"KESTRANO", std::nullopt};
  Launcher_Stubs::Env path{"PATH", Launcher_Stubs::Path_With(scratch.Path() / "bin")};
};

TEST_F(GStovalen_Window, TheWindowStandsAtItsCornerAndEveryToolButtonHasAPictureAndItsTip) {
  // A corner of -1, -1 cannot pass the check at the end, so the test also fails if the scripted
  // action was not run.
  std::pair<int, int> corner{-1, -1};
  seam::Script_Action([&] {
    corner = seam::Window_Corner(0);
    Tool_Pictures::Expect_Pictures_And_Tips(
        0,
        {{Command::New, "New Data"}, {Command::Open, ""},
         {Command::Save, "Save a Stovalen File"}, {Command::Print, "Print a Stovalen File"},
         {Command::Run, "Run a calculation task"},
         {Command::View_Final, "View the final Output Information"},
         {Command::Exit, "Quit of the Program"}},
        16);
    // The string table gives Open no help text: the button shows its name.
    EXPECT_EQ(seam::Tool_Button_Tip(0, Command::Open), "Open");
  });
  Stovalen_Main({});
  EXPECT_EQ(corner, (std::pair<int, int>{15, 15}));
}

// The user sizes the window, which has a minimise button but no maximise
// button.
TEST_F(GStovalen_Window, TheWindowIsSizedByTheUserAndHasNoMaximiseButton) {
  // Both flags start at the opposite of what is expected, so an action that is not run cannot pass
  // as a success.
  bool maximisable = true, fixed = true;
  std::pair<int, int> size;
  seam::Script_Action([&] {
    maximisable = seam::Window_Maximisable(0);
    fixed = seam::Window_Fixed_Size(0);
  });
  // The resize stands between two actions: the first reads the window's properties, and the second
  // reads the size after the resize has been played. Reading the size in the first action would
  // give the start-up size.
  seam::Script_Resize(0, 700, 500);
  seam::Script_Action([&] { size = {wk::Window_Width(0), wk::Window_Height(0)}; });
  Stovalen_Main({});
  EXPECT_FALSE(maximisable);
  EXPECT_FALSE(fixed);
  EXPECT_EQ(size, (std::pair<int, int>{700, 500}));
}

// Alt and a letter open each entry of the menu bar (Alt+F the File menu)
// rather than typing the letter into the field that has the focus.
TEST_F(GStovalen_Window, EveryEntryOfTheMenuBarOpensByItsAltLetter) {
  seam::Script_Action([] { Menu_Mnemonics::Expect_Alt_Letters(seam::Window_Menu(0)); });
  Stovalen_Main({});
}

TEST_F(GStovalen_Window, AFileOnTheCommandLineIsShownAndRunSavesNothingAndViewsTheListing) {
  // The stub writes fixed names, nickel_out.*, but puts its first argument into the listing. The
  // test can therefore tell apart the two names in play: the argument is the code `ni`, from
  // ni.red, while the views open files named after the OUTFIL line.
  Launcher_Stubs::Write_Stub(Bin(), "stovalen", Stovalen_Outputs);
  std::string status, cell, listing, intensities;
  bool save = false, run = false;
  seam::Script_Action([&] {
    status = wk::Status_Text(2) + "|" + wk::Status_Text(4);
    cell = wk::Field_Text(Main_Dialog, Field::Cell);
    save = wk::Menu_Enabled(Command::Save);
    run = wk::Menu_Enabled(Command::Run);
  });
  // No view command follows Run, yet a view is closed next: Run opens the listing itself once the
  // program has ended. View_Int below needs its own command.
  seam::Script_Menu_Command(Command::Run);
  Script_View_Close(&listing);
  seam::Script_Menu_Command(Command::View_Int);
  Script_View_Close(&intensities);
  Stovalen_Main({(Data() / "ni.red").string()});
  EXPECT_EQ(status, Data().string() + "/|ni");
  // The three lengths take 12 columns each with six decimals, the angles 12 columns each with
  // four, and two more blanks separate the groups: seven blanks stand before the first 90.0000 and
  // five before the others.
  EXPECT_EQ(cell, "    3.520000    3.520000    3.520000       90.0000     90.0000     90.0000");
  EXPECT_TRUE(save && run);
  EXPECT_EQ(Launcher_Stubs::Recorded_Arguments(Bin(), "stovalen"), std::vector<std::string>{"ni"});
  EXPECT_EQ(listing, "listing of ni\n");
  EXPECT_EQ(intensities, "intensities\n");
  // The program has moved to the directory of the control file. The stub depends on this, since it
  // writes nickel_out.out and the others by relative names.
  EXPECT_EQ(fs::current_path(), Data());
  // The text of Ni_Red is not in the layout the program writes (WAVE 1.5 has neither the padding
  // nor the decimals), so equal bytes show that the file was not rewritten, even with the same
  // values.
  EXPECT_EQ(Read_File(Data() / "ni.red"), Ni_Red);  // nothing was changed, nothing saved
}

TEST_F(GStovalen_Window, RunAfterAnEditSavesFirstWithTheCodeAsOutfilKeepingWarn) {
  Launcher_Stubs::Write_Stub(Bin(), "stovalen", Stovalen_Outputs);
  // The typed title makes the values differ from the file, which is what makes Run save before it
  // starts the program. The answers for that save have to be queued ahead of the Run command,
  // because its selector opens while Run is being handled.
  seam::Script_Fill(Main_Dialog, {Field::Title, std::string("Nickel at 10 K")});
  Script_Save_Answers(Data() / "ni.red");
  seam::Script_Menu_Command(Command::Run);
  Script_View_Close(nullptr);
  Stovalen_Main({(Data() / "ni.red").string()});
  const std::string saved = Read_File(Data() / "ni.red");
  EXPECT_NE(saved.find("TITLE Nickel at 10 K\n"), std::string::npos) << saved;
  // OUTFIL was nickel_out in the file that was read; the save replaces it by the code `ni`.
  EXPECT_NE(saved.find("OUTFIL ni\n"), std::string::npos) << saved;
  // WARN comes back in the writer's layout: the key, a blank, then 2.5 in 12 columns with four
  // decimals, giving seven blanks before 2.5000. The value has to be carried over from the file
  // read, as the dialog has no field for it.
  EXPECT_NE(saved.find("WARN       2.5000\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("EPSIL       0.1000\n"), std::string::npos) << saved;
  EXPECT_TRUE(Launcher_Stubs::Was_Started(Bin(), "stovalen"));
}

// my.sample.red has the code my: Save writes it as OUTFIL over the file's
// own, Run passes it, the input view looks for my.red, and the output views
// keep the OUTFIL the file was read with.
TEST_F(GStovalen_Window, ANameOfSeveralPointsIsSavedAndRunByItsCode) {
  Launcher_Stubs::Write_File(Data() / "my.sample.red", Ni_Red);
  Launcher_Stubs::Write_Stub(Bin(), "stovalen", Stovalen_Outputs);
  seam::Script_Fill(Main_Dialog, {Field::Title, std::string("Sample")});
  Script_Save_Answers(Data() / "my.sample.red");
  seam::Script_Menu_Command(Command::Save);
  std::string code, listing;
  // Reads the code between Save and Run, so it shows what the save left behind and what Run is
  // about to pass. The code is the name up to its first point: my.sample.red gives `my`, not
  // `my.sample`.
  seam::Script_Action([&] { code = Front_End().Run_Code; });
  seam::Script_Menu_Command(Command::Run);
  Script_View_Close(&listing);
  seam::Script_Menu_Command(Command::View_Red);
  Stovalen_Main({(Data() / "my.sample.red").string()});
  EXPECT_EQ(code, "my");
  const std::string saved = Read_File(Data() / "my.sample.red");
  EXPECT_NE(saved.find("OUTFIL my\n"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("nickel_out"), std::string::npos) << saved;
  EXPECT_EQ(Launcher_Stubs::Recorded_Arguments(Bin(), "stovalen"), std::vector<std::string>{"my"});
  // The stub wrote this text to nickel_out.out, although the saved file now says OUTFIL my.
  // Finding it shows that the view used the base kept from the read; a view based on the new
  // OUTFIL would look for my.out, which does not exist.
  EXPECT_EQ(listing, "listing of my\n");
  const auto texts = Box_Texts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), "The file my.red does not exist!");
}

TEST_F(GStovalen_Window, AMissingStovalenGetsABoxNamingItAndAMissingViewToo) {
  // Narrows the search path to the scratch bin directory, where this test puts no stub. A stovalen
  // installed on the machine that runs the test is thus not found by mistake.
  Launcher_Stubs::Env only{"PATH", Bin().string()};
  seam::Script_Menu_Command(Command::Run);
  seam::Script_Menu_Command(Command::View_Rej);
  Stovalen_Main({(Data() / "ni.red").string()});
  const auto texts = Box_Texts();
  ASSERT_EQ(texts.size(), 2u);
  // Stovalen comes from another maker: the box says so, and where it goes.
  EXPECT_EQ(texts[0],
            "The program stovalen could not be started: it is not part of this suite; put it on "
            "the search path (PATH)");
  // The name in the box is built from the OUTFIL base, nickel_out, and not from the code `ni`. The
  // file is absent because nothing was run to write it.
  EXPECT_EQ(texts[1], "The file nickel_out.rej does not exist!");
}

TEST_F(GStovalen_Window, AFileThatCannotBeReadGetsABoxAndTheProgramGoesOn) {
  Launcher_Stubs::Write_File(Data() / "bad.red", "TITLE x\nKVEC 0.5\n");
  // The start values are the reverse of the expected ones, so the test fails if the loop ends
  // before the action is played.
  bool asked = false, save = true;
  seam::Script_Action([&] {
    asked = true;
    save = wk::Menu_Enabled(Command::Save);
  });
  Stovalen_Main({(Data() / "bad.red").string()});
  EXPECT_TRUE(asked);  // the loop ran after the failure
  EXPECT_FALSE(save);
  EXPECT_EQ(Box_Texts(), std::vector<std::string>{
                             "Error reading the propagation vector! (file bad.red, line 2)"});
}

TEST_F(GStovalen_Window, AFailedOpenOrSaveGetsABoxAndTheProgramGoesOn) {
  Launcher_Stubs::Write_File(Data() / "broken.red", "TWIN\nTWIN_typ 7\n");
  seam::Script_Action([this] { seam::Queue_File_Answer({(Data() / "broken.red").string()}); });
  seam::Script_Menu_Command(Command::Open);
  bool run = true;
  seam::Script_Action([&] { run = wk::Menu_Enabled(Command::Run); });
  seam::Script_Menu_Command(Command::Open);  // the file of the command line again
  seam::Script_Action([this] { seam::Queue_File_Answer({(Data() / "ni.red").string()}); });
  seam::Script_Menu_Command(Command::Open);
  // Saved where no directory is: the file cannot be written.
  seam::Script_Fill(Main_Dialog, {Field::Code, std::string("")});
  // The directory `gone` is not created by the test, so opening the file for writing fails there,
  // whatever the values are.
  seam::Script_Action([this] { seam::Queue_File_Answer({(Data() / "gone" / "x.red").string()}); });
  seam::Script_Menu_Command(Command::Save);
  std::string title;
  seam::Script_Action([&] { title = wk::Field_Text(Main_Dialog, Field::Title); });
  seam::Script_Action([] { seam::Queue_Box_Answer(wk::Pressed_No); });
  Stovalen_Main({});
  EXPECT_FALSE(run);
  EXPECT_EQ(title, "Nickel");  // the dialog still holds the file's values
  const auto texts = Box_Texts();
  // At least two boxes are asked for, not exactly two: the test pins the first two and lets later
  // ones pass, such as a question on leaving.
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[0], "Illegal TWIN_typ: It should be 1,2 or 3! (file broken.red, line 2)");
  EXPECT_NE(texts[1].find("Save procedure was impossible for the Input Stovalen File!"), std::string::npos);
}

// Files that are no control file at all, each opened over ni.red: a box
// names the file, the line and the reason; the form is blank (Open resets
// the record before its selector) and no job is left under the refused
// file's name, so that neither Save nor Run can reach it.
TEST_F(GStovalen_Window, ABinaryEmptyOrKeywordlessFileIsRefusedWithABoxAndLeavesNoJob) {
  struct Case {
    std::string name, text, box;
  };
  // In the first text, \x7f stands in a literal of its own because the E after it would otherwise
  // be read as another hex digit. The length 18 is given because the text holds zero bytes, at
  // which a plain C string would end; it counts the 17 characters written and the closing zero.
  // The boxes of the other three files name no line, as those failures concern the file as a
  // whole.
  const std::vector<Case> cases = {
      {"program.red",
       std::string("\x7f"
                   "ELF\x02\x01\x01\0\0\0\0\0\n\x03\0>\0",
                   18),
       "binary data, not the text of a data-reduction control file (file program.red, line 1)"},
      {"empty.red", "", "an empty file, not a data-reduction control file (file empty.red)"},
      {"blank.red", "\n   \n\t\n",
       "an empty file, not a data-reduction control file (file blank.red)"},
      {"letter.red", "Dear user,\n  this is a letter.\n! not a keyword in it\n",
       "no line starts with a keyword of a data-reduction control file (TITLE, INPFIL, OUTFIL, "
       "CELL, "
       "SPGR, WAVE, HKL_T, KVEC, TWIN, ...) (file letter.red)"},
  };
  struct Seen {
    std::string title, code, status_code;
    bool save = true, print = true, run = true;
  };
  std::vector<Seen> seen;
  // The loop only queues steps; the program runs once, after it, and plays all cases in a row.
  // Each case opens ni.red first, so that a title, code or enabled command left over from a good
  // file would show up after the refused one. The case is captured by copy, while `seen` is filled
  // by reference and must live until the run is over.
  for (const Case& c : cases) {
    Launcher_Stubs::Write_File(Data() / c.name, c.text);
    seam::Script_Action([this, c] { seam::Queue_File_Answer({(Data() / "ni.red").string()}); });
    seam::Script_Menu_Command(Command::Open);
    seam::Script_Action([this, c] { seam::Queue_File_Answer({(Data() / c.name).string()}); });
    seam::Script_Menu_Command(Command::Open);
    seam::Script_Action([&] {
      seen.push_back({wk::Field_Text(Main_Dialog, Field::Title), Front_End().Run_Code,
                      wk::Status_Text(4), wk::Menu_Enabled(Command::Save),
                      wk::Menu_Enabled(Command::Print), wk::Menu_Enabled(Command::Run)});
    });
  }
  Stovalen_Main({});
  std::vector<std::string> want;
  for (const Case& c : cases) want.push_back(c.box);
  // The whole list is compared, so this also shows that opening ni.red before each case raised no
  // box.
  EXPECT_EQ(Box_Texts(), want);
  ASSERT_EQ(seen.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(seen[i].title, "");
    EXPECT_EQ(seen[i].code, "");
    EXPECT_EQ(seen[i].status_code, "");
    EXPECT_FALSE(seen[i].save || seen[i].print || seen[i].run);
    // Refusing a file must not touch it: its bytes are compared with those the test wrote, zero
    // bytes included.
    EXPECT_EQ(Read_File(Data() / cases[i].name), cases[i].text);
  }
}

TEST_F(GStovalen_Window, ACancelledOpenResetsTheRecordAndSavingTheDialogKeepsItsFilesLines) {
  Launcher_Stubs::Write_Stub(Bin(), "stovalen", Stovalen_Outputs);
  seam::Script_Action([] { seam::Queue_File_Cancel(); });
  seam::Script_Menu_Command(Command::Open);
  bool reset = false;
  std::string title, code = "x";
  seam::Script_Action([&] {
    // The defaulted comparison covers each field of the record, so a field added to Red_File is
    // checked here without a change to the test.
    reset = Red() == Red_File{};
    code = Front_End().Run_Code;
    title = wk::Field_Text(Main_Dialog, Field::Title);
  });
  // The cancelled Open has emptied the code, so Run stops with a box instead of starting the stub,
  // which is in place and would have recorded a start.
  seam::Script_Menu_Command(Command::Run);  // no code: nothing is started
  Script_Save_Answers(Data() / "ni.red");
  seam::Script_Menu_Command(Command::Save);
  Stovalen_Main({(Data() / "ni.red").string()});
  EXPECT_TRUE(reset);
  EXPECT_EQ(code, "");
  EXPECT_EQ(title, "Nickel");  // the dialog still shows the file
  EXPECT_FALSE(Launcher_Stubs::Was_Started(Bin(), "stovalen"));
  ASSERT_FALSE(Box_Texts().empty());
  EXPECT_EQ(Box_Texts()[0], "The input file passed to Stovalen program was empty!");
  // What the dialog shows is saved with the lines it has no field for.
  const std::string saved = Read_File(Data() / "ni.red");
  // The record was reset by the cancelled Open, so these lines cannot come from Red() as it stood
  // then. The title is taken from the dialog, while WARN and EPSIL must have been kept apart from
  // the record for the save to write them.
  EXPECT_NE(saved.find("TITLE Nickel\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("OUTFIL ni\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("WARN       2.5000\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("EPSIL       0.1000\n"), std::string::npos) << saved;
}

// Save leaves Print as it was: off for a job typed from nothing until a
// file is read, on for a file read at start.
TEST_F(GStovalen_Window, SaveLeavesPrintAsItWas) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string states;  // save, print and run after the save
  };
  const Case cases[] = {{"a new job", {}, "101"},
                        {"a file read at start", {(Data() / "ni.red").string()}, "111"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The program runs twice within one test, so the records are cleared for each case; otherwise
    // the count of unanswered steps could include those of the run before.
    seam::Clear_Records();
    seam::Script_Fill(Main_Dialog, {Field::Title, std::string("fresh")});
    // A new job starts without a cell and the checks reject an empty one, so the save needs six
    // numbers here to get through.
    seam::Script_Fill(Main_Dialog, {Field::Cell, std::string("1 2 3 90 90 90")});
    seam::Script_Fill(Main_Dialog, {Field::Input_File, std::string("x.hkl")});
    const fs::path saved = Data() / (c.arguments.empty() ? "new.red" : "ni.red");
    // Whether the file exists is asked when the step is played, just before the save. For new.red
    // no question about replacing comes up, so a Yes queued for it would be left over and make the
    // count of unanswered steps differ from 0.
    seam::Script_Action([saved] {
      seam::Queue_File_Answer({saved.string()});
      if (fs::exists(saved)) seam::Queue_Box_Answer(wk::Pressed_Yes);  // replace the file
    });
    seam::Script_Menu_Command(Command::Save);
    std::string states;
    seam::Script_Action([&] {
      // The order of the commands gives the order of the digits: "101" means Save on, Print off,
      // Run on.
      for (const int command : {Command::Save, Command::Print, Command::Run})
        states += wk::Menu_Enabled(command) ? "1" : "0";
    });
    Stovalen_Main(c.arguments);
    EXPECT_EQ(states, c.states);
    EXPECT_NE(Read_File(saved).find("TITLE fresh\n"), std::string::npos);
    EXPECT_EQ(seam::Unanswered_Count(), 0);
  }
}

// The About box: the program's name in 12-point bold beside its icon, and
// the version in blue.
TEST_F(GStovalen_Window, TheAboutBoxShowsTheNameInBoldTheIconAndTheVersionInBlue) {
  seam::Type_Record name, version;
  std::string name_text, version_text;
  seam::Image icon;
  // The look function runs while the dialog is open, which is when its fields can be read; it
  // copies them into the locals checked below. It must be queued before the About command that
  // opens the dialog.
  seam::Queue_Dialog_Answer({.dialog = About_Dialog, .look = [&] {
                               name = seam::Field_Type(About_Dialog, 1001);
                               version = seam::Field_Type(About_Dialog, 1047);
                               name_text = wk::Field_Text(About_Dialog, 1001);
                               version_text = wk::Field_Text(About_Dialog, 1047);
                               icon = seam::Field_Picture(About_Dialog, 2001);
                             }});
  seam::Script_Menu_Command(Command::About);
  Stovalen_Main({});
  EXPECT_EQ(name_text, "GStovalen");
  EXPECT_DOUBLE_EQ(name.points, 12.0);
  EXPECT_TRUE(name.bold);
  EXPECT_EQ(version_text, "Version: July - 2010");
  EXPECT_EQ(version.text, wk::Blue);
  EXPECT_FALSE(version.bold);
  EXPECT_GT(icon.width, 0);
  EXPECT_GT(icon.height, 0);
  EXPECT_EQ(seam::Shown_Dialogs().at(0).title, "About...");
  EXPECT_EQ(seam::Unanswered_Count(), 0);
}

TEST_F(GStovalen_Window, ClosingTheWindowAsksAboutUnsavedValuesAndYesSavesThem) {
  seam::Script_Fill(Main_Dialog, {Field::Space_Group, std::string("P 1")});
  // The two box answers are taken in order: the first Yes agrees to save, the second agrees to
  // replace ni.red. Between them the selector takes its file name.
  seam::Script_Action([this] {
    seam::Queue_Box_Answer(wk::Pressed_Yes);  // save before leaving
    seam::Queue_File_Answer({(Data() / "ni.red").string()});
    seam::Queue_Box_Answer(wk::Pressed_Yes);  // replace the file
  });
  seam::Script_Close(0);
  Stovalen_Main({(Data() / "ni.red").string()});
  EXPECT_NE(Read_File(Data() / "ni.red").find("SPGR P 1\n"), std::string::npos);
}

TEST_F(GStovalen_Window, TheManualIsTheInstallationsOwnPageAndWithoutKestranoNothingHappens) {
  // The value -1 tells an action that was not run from a run that found no windows, which gives 0.
  int windows = -1;
  seam::Script_Menu_Command(Command::Manual);  // KESTRANO unset
  seam::Script_Button(Main_Dialog, Field::Help_Request);
  seam::Script_Action([&] { windows = static_cast<int>(wk::Child_Windows().size()); });
  Stovalen_Main({});
  EXPECT_TRUE(Box_Texts().empty());
  EXPECT_EQ(windows, 0);
  seam::Clear_Records();
  // The directory is made first because copy_file does not create missing parents. The page is put
  // in the Html directory under the path that KESTRANO is set to next, which is where the program
  // is expected to look.
  fs::create_directories(scratch.Path() / "Html");
  fs::copy_file(fs::path(ORBX_TEST_DATA_DIR) / "Html" / "stovalen.html",
                scratch.Path() / "Html" / "stovalen.html");
  Launcher_Stubs::Env installed{"KESTRANO", scratch.Path().string()};
  std::string shown;
  seam::Script_Menu_Command(Command::Manual);
  seam::Script_Action([&] {
    for (const int w : wk::Child_Windows()) shown += seam::Help_Text(w);
  });
  Stovalen_Main({});
  EXPECT_NE(shown.find("the data-reduction front end"), std::string::npos);
  EXPECT_TRUE(seam::Shown_Boxes().empty());
}

TEST_F(GStovalen_Window, PrintSendsTheFileToThePrinter) {
  const fs::path pdf = scratch.Path() / "printed.pdf";
  seam::Script_Action([pdf] { seam::Queue_Print_Answer(pdf.string()); });
  seam::Script_Menu_Command(Command::Print);
  Stovalen_Main({(Data() / "ni.red").string()});
  ASSERT_EQ(seam::Shown_Print_Dialogs().size(), 1u);
  // The size shows that a document was written, not what it contains. If no file was made,
  // file_size throws and the test fails as well.
  EXPECT_GT(fs::file_size(pdf), 500u);
}

TEST_F(GStovalen_Window, ExitAsksAboutUnsavedValuesAndNoLeavesTheFileAsItWas) {
  seam::Script_Fill(Main_Dialog, {Field::Title, std::string("changed")});
  // The two exits take different answers: Cancel keeps the loop running, so the second Exit is
  // reached and asks again, and No then leaves without saving. Had Cancel ended the program, one
  // box would have been shown instead of two.
  seam::Script_Action([] { seam::Queue_Box_Answer(wk::Pressed_Cancel); });
  seam::Script_Menu_Command(Command::Exit);  // cancelled: the program goes on
  seam::Script_Action([] { seam::Queue_Box_Answer(wk::Pressed_No); });
  seam::Script_Menu_Command(Command::Exit);
  Stovalen_Main({(Data() / "ni.red").string()});
  ASSERT_EQ(seam::Shown_Boxes().size(), 2u);
  EXPECT_EQ(seam::Shown_Boxes()[1].buttons, wk::Box_Buttons::Yes_No_Cancel);
  EXPECT_EQ(Read_File(Data() / "ni.red"), Ni_Red);
}

// The dialog's checks on values put into its fields, one case each.
struct Check_Case {
  // One row of the table. `grid` holds one text per twin domain, and its size is also the domain
  // count that is set. With a `message` the case must be rejected with that text; without one it
  // must be accepted and `check` is called, so such a case has to supply it, as calling an empty
  // std::function throws.
  const char* what;
  std::vector<std::pair<int, std::string>> texts;
  bool twin = false;
  std::vector<std::string> grid{};
  const char* message = nullptr;  // the rejection, or nullptr
  std::function<void(const Red_File&, const std::string&)> check{};
};

TEST_F(GStovalen_Window, TheChecksRejectWhatCannotBeReadAndTheRulesOfTheFieldsHold) {
  // A valid cell for the cases that test another field: without it they would be rejected for the
  // cell instead of the fault they are about.
  const std::string cell = "5.43 5.43 5.43 90 90 90";
  const std::vector<Check_Case> cases = {
      {"five cell numbers", {{Field::Cell, "5.43 5.43 5.43 90 90"}}, false, {},
       "Bad Cell Parameters were introduced!"},
      {"an empty cell", {{Field::Cell, ""}}, false, {}, "Bad Cell Parameters were introduced!"},
      {"ten transformation numbers", {{Field::Cell, cell}, {Field::Transform, "1 0 0 0 1 0 0 0 1 0"}},
       false, {}, "Incorrect Transformation Matrix!"},
      {"two k-vector numbers", {{Field::Cell, cell}, {Field::K_Vector, "0.5 0"}}, false, {},
       "Incorrect Propagation Vector!"},
      // Words are cut at blanks only: numbers joined by commas are no numbers.
      {"a k vector of commas", {{Field::Cell, cell}, {Field::K_Vector, "0.5,0,0.5"}}, false, {},
       "Incorrect Propagation Vector!"},
      {"a cell of commas", {{Field::Cell, "5.43,5.43,5.43,90,90,90"}}, false, {},
       "Bad Cell Parameters were introduced!"},
      {"a transformation of commas",
       {{Field::Cell, cell}, {Field::Transform, "1,0,0 0,1,0 0,0,1"}}, false, {},
       "Incorrect Transformation Matrix!"},
      {"an input file name longer than its line keeps",
       {{Field::Cell, cell}, {Field::Input_File, "/data/" + std::string(120, 'x') + ".hkl"}}, false,
       {}, "The name of the input file is too long: at most 125 characters!"},
      {"an input file name of 125 characters",
       {{Field::Cell, cell}, {Field::Input_File, std::string(121, 'y') + ".hkl"}}, false, {}, nullptr,
       [](const Red_File& r, const std::string& text) {
         // 121 letters and the four of ".hkl" make 125, the longest name allowed. With the seven
         // columns of "INPFIL " that fills the 132 columns the reader takes, so the name must come
         // back whole from the written text. The case before it has 6 + 120 + 4 = 130 characters
         // and is rejected.
         EXPECT_EQ(r.Red_Input_File.size(), 125u);
         Red_File back;
         ASSERT_TRUE(Read_Red_Text(text, back).ok);
         EXPECT_EQ(back.Red_Input_File, r.Red_Input_File);
       }},
      {"a twin matrix of three numbers", {{Field::Cell, cell}}, true, {"1 0 0", ""},
       "Bad TWIN Matrix parameters!"},
      {"a UB matrix of letters", {{Field::Cell, cell}, {Field::Twin_UB, "a b c"}}, true, {"", ""},
       "Bad UB Matrix parameters!"},
      {"a UB transformation of two numbers", {{Field::Cell, cell}, {Field::Twin_UB_Transform, "1 2"}},
       true, {"", ""}, "Bad UB-Tranf Vector parameters!"},
      {"a blank transformation and an emptied wavelength",
       {{Field::Cell, cell}, {Field::Transform, ""}, {Field::Wavelength, ""}}, false, {}, nullptr,
       [](const Red_File& r, const std::string& text) {
         // An emptied field means that the value is absent, not zero: the flag is cleared and the
         // writer leaves the line out.
         EXPECT_FALSE(r.Has_Transform);
         EXPECT_FALSE(r.Has_Wavelength);
         EXPECT_EQ(text.find("TRANSF"), std::string::npos);
         EXPECT_EQ(text.find("WAVE"), std::string::npos);
       }},
      {"a k-vector with the domains averaged", {{Field::Cell, cell}, {Field::K_Vector, "0.5 0 0.5"}},
       false, {}, nullptr,
       [](const Red_File& r, const std::string& text) {
         EXPECT_TRUE(r.Has_K_Vector);
         EXPECT_NE(text.find("KVEC       0.5000      0.0000      0.5000\nDOMAIN \n"),
                   std::string::npos) << text;
       }},
      {"two twin domains, the second blank", {{Field::Cell, cell}}, true, {"1 0 0 0 1 0 0 0 1", ""},
       nullptr,
       [](const Red_File& r, const std::string& text) {
         // The blank second row still counts as a domain. It becomes a matrix of zeros and is
         // written as such, so the count and the number of matrices in the file stay equal.
         EXPECT_EQ(r.Twin_Count, 2);
         EXPECT_EQ(r.Twin_Matrices[1], Matrix9{});
         EXPECT_EQ(text.find("TWIN_trf"), std::string::npos);
         EXPECT_NE(text.find("TWIN_mat       0.0000      0.0000      0.0000"), std::string::npos);
       }},
  };
  for (const Check_Case& c : cases) {
    // Each case gets a freshly loaded dialog, with the record and the front-end state at their
    // defaults, so nothing typed for one case reaches the next. Show_Red_Values comes after the
    // resets, as it fills the fields from the record.
    Load_Main_Dialog();
    seam::Clear_Records();
    Reset_Red_Record(Red());
    Front_End() = Front_End_State{};
    Show_Red_Values();
    wk::Set_Field_Checked(Main_Dialog, Field::Average_Domains, true);
    for (const auto& [field, text] : c.texts) wk::Set_Field_Text(Main_Dialog, field, text);
    wk::Set_Field_Checked(Main_Dialog, Field::Twin, c.twin);
    wk::Set_Field_Integer(Main_Dialog, Field::Domains, static_cast<long long>(c.grid.size()));
    // The grid keeps at least three rows, and the rows must be there before the cells are filled.
    // Rows and columns count from 1, hence n + 1 below.
    wk::Set_Grid_Rows(Main_Dialog, Field::Twin_Grid, std::max<int>(3, c.grid.size()));
    for (std::size_t n = 0; n < c.grid.size(); ++n)
      wk::Set_Cell_Text(Main_Dialog, Field::Twin_Grid, static_cast<int>(n) + 1, 1, c.grid[n]);
    Check_Red_Values();
    if (c.message) {
      EXPECT_EQ(Front_End().Front_End_Status, 1) << c.what;
      ASSERT_EQ(seam::Shown_Boxes().size(), 1u) << c.what;
      EXPECT_EQ(seam::Shown_Boxes()[0].text, c.message) << c.what;
    } else {
      EXPECT_EQ(Front_End().Front_End_Status, 0) << c.what;
      EXPECT_TRUE(seam::Shown_Boxes().empty()) << c.what;
      c.check(Red(), Red_Text(Red(), "x"));
    }
    wk::Unload_Dialog(Main_Dialog);
  }
}

TEST_F(GStovalen_Window, TheDomainCountAndTheAveragedDomainsFollowTheEdits) {
  Load_Main_Dialog();
  Reset_Red_Record(Red());
  Show_Red_Values();
  // Without a propagation vector the box cannot be ticked.
  wk::Set_Field_Text(Main_Dialog, Field::K_Vector, "0.5 0");
  Stovalen_Field_Changed(Field::K_Vector, Field::Cell);
  wk::Set_Field_Checked(Main_Dialog, Field::Average_Domains, true);
  Stovalen_Field_Changed(Field::Average_Domains, Field::Average_Domains);
  EXPECT_FALSE(wk::Field_Checked(Main_Dialog, Field::Average_Domains));
  wk::Set_Field_Text(Main_Dialog, Field::K_Vector, "0.5 0 0");
  Stovalen_Field_Changed(Field::K_Vector, Field::Cell);
  wk::Set_Field_Checked(Main_Dialog, Field::Average_Domains, true);
  Stovalen_Field_Changed(Field::Average_Domains, Field::Average_Domains);
  EXPECT_TRUE(wk::Field_Checked(Main_Dialog, Field::Average_Domains));
  // The spinner stepped up to 5, then down.
  wk::Set_Field_Checked(Main_Dialog, Field::Twin, true);
  Stovalen_Field_Changed(Field::Twin, Field::Twin);
  // The count goes up one at a time, as a spinner does, with a call after each step. The rows grow
  // with it beyond three: five domains give five rows.
  for (int n = 1; n <= 5; ++n) {
    wk::Set_Field_Integer(Main_Dialog, Field::Domains, n);
    Stovalen_Field_Changed(Field::Domains, Field::Domains);
  }
  EXPECT_EQ(wk::Grid_Rows(Main_Dialog, Field::Twin_Grid), 5);
  EXPECT_TRUE(wk::Cell_Enabled(Main_Dialog, Field::Twin_Grid, 3, 1));
  const auto step_to = [](int n) {
    wk::Set_Field_Integer(Main_Dialog, Field::Domains, n);
    Stovalen_Field_Changed(Field::Domains, Field::Domains);
  };
  step_to(4);
  EXPECT_EQ(wk::Grid_Rows(Main_Dialog, Field::Twin_Grid), 4);
  step_to(3);
  wk::Set_Cell_Text(Main_Dialog, Field::Twin_Grid, 3, 1, "1 0 0 0 1 0 0 0 1");
  // Going from 3 to 2 keeps three rows, the minimum, so row 3 is not removed but disabled and
  // emptied. Its text was set just before, which shows that the matrix of a dropped domain does
  // not stay in the grid.
  step_to(2);
  EXPECT_EQ(wk::Grid_Rows(Main_Dialog, Field::Twin_Grid), 3);
  EXPECT_FALSE(wk::Cell_Enabled(Main_Dialog, Field::Twin_Grid, 3, 1));
  EXPECT_EQ(wk::Cell_Text(Main_Dialog, Field::Twin_Grid, 3, 1), "");
  step_to(3);
  EXPECT_TRUE(wk::Cell_Enabled(Main_Dialog, Field::Twin_Grid, 3, 1));
  // The record follows the edit at once: no call of Check_Red_Values was made here.
  EXPECT_EQ(Red().Twin_Count, 3);
  wk::Unload_Dialog(Main_Dialog);
}

// The output views follow the OUTFIL read from a file: after New there is
// none until a file is read, whatever the saved file holds.
TEST_F(GStovalen_Window, NewThenSaveWritesTheCodeAsOutfilAndTheOutputViewsWaitForARead) {
  // This file exists, yet the output view must not find it: after New the base is empty, so the
  // view asks for ".out" although the saved OUTFIL is fresh.
  Launcher_Stubs::Write_File(Data() / "fresh.out", "listing\n");
  seam::Script_Menu_Command(Command::New);
  seam::Script_Fill(Main_Dialog, {Field::Code, std::string("fresh")});
  seam::Script_Fill(Main_Dialog, {Field::Cell, std::string("4 4 4 90 90 90")});
  seam::Script_Action([this] { seam::Queue_File_Answer({(Data() / "fresh.red").string()}); });
  seam::Script_Menu_Command(Command::Save);
  std::string shown;
  seam::Script_Menu_Command(Command::View_Red);
  Script_View_Close(&shown);
  seam::Script_Menu_Command(Command::View_Out);
  Stovalen_Main({});
  EXPECT_EQ(Box_Texts(), std::vector<std::string>{"The file .out does not exist!"});
  const std::string saved = Read_File(Data() / "fresh.red");
  // TITLE and INPFIL are written even when empty, while the blank space group leaves no line. The
  // wavelength and scale of 1 come from the new form, as the record's own defaults are 0. In the
  // file the six cell numbers take 12 columns each, without the two extra blanks the dialog shows,
  // and the scale has four digits followed by four blanks.
  EXPECT_EQ(saved, "TITLE \nINPFIL \nOUTFIL fresh\n"
                   "CELL     4.000000    4.000000    4.000000     90.0000     90.0000     90.0000\n"
                   "WAVE      1.00000\nHKL_T    0\nSCALE    1.000    \n");
  EXPECT_EQ(shown, saved);
  EXPECT_EQ(seam::Shown_File_Selectors().at(0).title, "Save Stovalen Files");
}

}  // namespace
