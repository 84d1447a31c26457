// GValtren through the window kit's seam: the start on a file, Run of the
// real valtren (by argument vector) and the view of its listing, Import
// CIF, Save as, New and the spinners, and the boxes of what is missing.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "bond_valence/gvaltren/gvaltren.h"
#include "support/menu_mnemonics.h"
#include "support/test_files.h"
#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"

namespace {

namespace fs = std::filesystem;
namespace wk = Window_Kit;
namespace seam = Window_Kit::Test_Seam;
using namespace GValtren;

// Three atoms, one BVPARM line and a DISTANCE line: the counts and the check box the tests expect
// come from here. Its number texts are not in the form's own layout, so a file that was saved
// again differs from this text.
const std::string Srtio3_Cfl =
    "Title SrTiO3\nCell  3.905 3.905 3.905 90 90 90\nSpgr  P m -3 m\n"
    "Atom Sr Sr+2 0 0 0 0.5 1\nAtom Ti Ti+4 0.5 0.5 0.5 0.3 1\nAtom O O-2 0.5 0.5 0 0.6 1\n"
    "DISTANCE\nBVPARM SR+2 O-2 2.118 0.37\nDMAX 3.5 0\nTOL 20\n";

// Counts the paint events of the widgets it watches.
class Paint_Counter : public QObject {
 public:
  int count = 0;
  // The base class returns false, so the event still goes on to the watched widget; counting a
  // paint does not suppress it.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count;
    return QObject::eventFilter(watched, event);
  }
};

// Hidden widgets are passed over, and null means "not there yet": the timer below simply asks
// again at its next tick.
QWidget* Top_Level_Titled(const QString& title) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle() == title) return w;
  return nullptr;
}

// The action whose text, as the menu shows it (its Alt letter unmarked),
// is `text`.
QAction* Menu_Action(const QString& text) {
  // The mark is removed before comparing, so "&File" is found as "File" and "Re&sults" as
  // "Results". The first match is returned.
  for (QWidget* w : QApplication::topLevelWidgets())
    for (QAction* a : w->findChildren<QAction*>())
      if (QString(a->text()).remove(QChar('&')) == text) return a;
  return nullptr;
}

// An environment variable set (or unset) for one test.
class Env {
 public:
  Env(const char* name, std::optional<std::string> value) : name_(name) {
    // The old value is copied before the variable is changed, because the pointer from getenv need
    // not stay valid after setenv. An empty old_ records that the variable was unset, which
    // differs from set to "".
    if (const char* v = std::getenv(name)) old_ = v;
    if (value) ::setenv(name, value->c_str(), 1); else ::unsetenv(name);
  }
  // Puts the old value back, or unsets the variable if there was none. An Env local to a test is
  // destroyed before the fixture's members, so nested changes of PATH unwind in the right order.
  ~Env() {
    if (old_) ::setenv(name_, old_->c_str(), 1); else ::unsetenv(name_);
  }

 private:
  // The pointer is kept and not the text, so the name must outlive the object; the tests pass
  // string literals.
  const char* name_;
  std::optional<std::string> old_;
};

class GValtren_Window : public ::testing::Test {
 protected:
  // The program forms its file names relative to the current directory, so each test runs inside
  // its own temporary one. The old directory is noted before the change, and the seam's records
  // are cleared so that box counts start at zero.
  void SetUp() override {
    seam::Clear_Records();
    dir = Test_Files::Temp_Dir("gvaltren");
    old = fs::current_path();
    fs::current_path(dir);
    std::ofstream("srtio3.cfl") << Srtio3_Cfl;
  }
  void TearDown() override {
    // The process leaves the directory before it is removed.
    fs::current_path(old);
    fs::remove_all(dir);
  }
  // Scripts the closing of the text view, for which View_File waits. The text is read before the
  // request is posted, while the window still exists. `shown` may be null when the text is not
  // wanted; otherwise it must live until the action has run inside GValtren_Main.
  static void Close_View(std::string* shown) {
    seam::Script_Action([shown] {
      for (const int w : wk::Child_Windows())
        if (wk::Window_Title(w) == "Valtren Text Editor") {
          if (shown) *shown = wk::Pane_Text(w);
          wk::Post_Message({.kind = wk::Message_Kind::Close_Request, .window = w});
        }
    });
  }
  // True if any box so far contains the text, so a test can look for part of a message without
  // fixing its full wording.
  static bool Box_Shown(const std::string& text) {
    for (const auto& b : seam::Shown_Boxes())
      if (b.text.find(text) != std::string::npos) return true;
    return false;
  }
  fs::path dir, old;
  // Unset by default, so that an installation on the test machine does not let Help find a page.
  Env kestrano{"KESTRANO", std::nullopt};
  // VALTREN_DIR must be set before the tests start, as its value goes straight into a std::string.
  // Its directory comes first in the search path, so the valtren found there is the one run.
  Env path{"PATH", std::string(std::getenv("VALTREN_DIR")) + ":/usr/bin:/bin"};
};

TEST_F(GValtren_Window, AFileOnTheCommandLineFillsTheFormAndRunShowsValtrensListing) {
  std::string code, title, dmax, first_atom, listing;
  // Starting values that no form can show: if the scripted action did not run, the checks on 3 and
  // 1 fail.
  long long atoms = -1, bvpar = -1;
  bool distances = false, bv_grid = false;
  // The whole script is queued before GValtren_Main, which does not return until the exit command.
  // The actions therefore store what they see, and the expectations follow after the call.
  seam::Script_Action([&] {
    code = wk::Field_Text(Form_Dialog, Field::Code);
    title = wk::Field_Text(Form_Dialog, Field::Title);
    dmax = wk::Field_Text(Form_Dialog, Field::Dmax);
    atoms = wk::Field_Integer(Form_Dialog, Field::Atom_Count);
    bvpar = wk::Field_Integer(Form_Dialog, Field::Bv_Count);
    first_atom = wk::Cell_Text(Form_Dialog, Field::Atoms, 1, 1);
    distances = wk::Field_Checked(Form_Dialog, Field::Distances);
    bv_grid = wk::Field_Enabled(Form_Dialog, Field::Bv_Grid);
  });
  seam::Script_Menu_Command(Command::Run);
  Close_View(&listing);
  seam::Script_Menu_Command(Command::Exit);
  GValtren_Main({"srtio3.cfl"});
  EXPECT_EQ(code, "srtio3");
  EXPECT_EQ(title, "SrTiO3");
  // "DMAX 3.5 0" is rewritten on loading with six columns a number: " 3.500" and " 0.000" joined.
  EXPECT_EQ(dmax, " 3.500 0.000");
  EXPECT_EQ(atoms, 3);
  EXPECT_EQ(bvpar, 1);
  EXPECT_EQ(first_atom, "Sr Sr+2 0 0 0 0.5 1");
  EXPECT_TRUE(distances && bv_grid);
  // valtren ran on the saved file and its listing was shown.
  ASSERT_TRUE(fs::exists("srtio3.bvs")) << Box_Shown("could not be started");
  EXPECT_EQ(listing, Test_Files::Read_File("srtio3.bvs"));
  EXPECT_NE(listing.find("Ti"), std::string::npos);
  const std::string saved = Test_Files::Read_File("srtio3.cfl");
  // Two blanks: one ends the keyword "DMAX ", the other is the leading blank of the form's text,
  // which is kept on writing.
  EXPECT_NE(saved.find("DMAX  3.500 0.000\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("BVPARM SR+2 O-2 2.118 0.37\n"), std::string::npos) << saved;
}

// A valtren that waits for the window to be served: it writes "started",
// then waits (with a generous bound) for "served" and writes a listing that
// says whether it came.
TEST_F(GValtren_Window, TheWindowIsPaintedAndItsMenusOpenWhileValtrenRuns) {
  fs::create_directories(dir / "bin");
  // The loop's bound is 1200 turns of 0.1 s, about two minutes, after which it writes "starved"
  // and the test fails instead of hanging. "$1" is the code given by Start_Valtren, so the listing
  // becomes srtio3.bvs.
  std::ofstream(dir / "bin" / "valtren")
      << "#!/bin/sh\n: > started\ni=0\n"
      << "while [ ! -e served ] && [ $i -lt 1200 ]; do sleep 0.1; i=$((i+1)); done\n"
      << "if [ -e served ]; then echo served > \"$1.bvs\"; else echo starved > \"$1.bvs\"; fi\n";
  // Without the execute permission the script could not be started.
  fs::permissions(dir / "bin" / "valtren", fs::perms::owner_all);
  // The summary exists so that a Summary File command carried out after the run would open a view
  // and be noticed.
  std::ofstream("srtio3_sum.bvs") << "summary\n";
  Env stub{"PATH", (dir / "bin").string() + ":/usr/bin:/bin"};
  Paint_Counter dialog_paints, menu_paints;
  // Stage 0 waits for the running dialog, 1 for its paint, 2 for the menu's paint; 3 means all
  // were seen. A tick advances by one stage at most, and the paints have to arrive between ticks.
  int stage = 0;
  QTimer timer;
  seam::Script_Action([&] {
    QObject::connect(&timer, &QTimer::timeout, [&] {
      // Nothing is counted until the script has started, so the paints seen belong to the time of
      // the run.
      if (!fs::exists(dir / "started")) return;
      QWidget* running = Top_Level_Titled("Running program Valtren");
      QAction* file = Menu_Action("File");
      if (stage == 0 && running != nullptr && file != nullptr && file->menu() != nullptr) {
        running->installEventFilter(&dialog_paints);
        file->menu()->installEventFilter(&menu_paints);
        // update() only schedules a paint; it is delivered if events are handled while valtren
        // runs, which is the point under test.
        running->update();
        stage = 1;
      } else if (stage == 1 && dialog_paints.count > 0) {
        // popup() returns at once, unlike exec(), so this tick ends and the next one can see the
        // paint.
        file->menu()->popup(QPoint(10, 10));
        stage = 2;
      } else if (stage == 2 && menu_paints.count > 0) {
        file->menu()->hide();
        // A command given during the run: taken then, not run afterwards.
        if (QAction* summary = Menu_Action("Summary File")) summary->trigger();
        // The file is made under another name and then renamed, so "served" appears in one step.
        std::ofstream(dir / "served.tmp") << "";
        fs::rename(dir / "served.tmp", dir / "served");
        stage = 3;
      }
    });
    timer.start(20);
  });
  seam::Script_Menu_Command(Command::Run);
  std::string listing;
  Close_View(&listing);
  std::vector<std::string> views;
  // Runs after the listing was closed. A summary command held back during the run would have
  // opened its own view by now.
  seam::Script_Action([&] {
    timer.stop();
    for (const int w : wk::Child_Windows()) views.push_back(wk::Window_Title(w));
  });
  seam::Script_Menu_Command(Command::Exit);
  GValtren_Main({"srtio3.cfl"});
  EXPECT_EQ(stage, 3);
  // "starved" here would mean that the dialog or the menu was not painted before the script gave
  // up.
  EXPECT_EQ(listing, "served\n");
  EXPECT_TRUE(views.empty());
  EXPECT_EQ(seam::Unanswered_Count(), 0);
}

// Alt and a letter open each entry of the menu bar rather than typing the
// letter into the field that has the focus.
TEST_F(GValtren_Window, EveryEntryOfTheMenuBarOpensByItsAltLetter) {
  seam::Script_Action([] { Menu_Mnemonics::Expect_Alt_Letters(seam::Window_Menu(0)); });
  seam::Script_Menu_Command(Command::Exit);
  GValtren_Main({});
}

TEST_F(GValtren_Window, AnArgumentWithoutADotLoadsNothing) {
  std::string code;
  seam::Script_Action([&] { code = wk::Field_Text(Form_Dialog, Field::Code); });
  seam::Script_Menu_Command(Command::Exit);
  // srtio3.cfl does exist in the directory, so the blank code shows that the missing "." and not a
  // missing file kept it from loading.
  GValtren_Main({"srtio3"});
  EXPECT_EQ(code, "");
  EXPECT_TRUE(seam::Shown_Boxes().empty());
}

TEST_F(GValtren_Window, ImportCifWritesTheCflCopyAndLoadsIt) {
  // The blank in the file name is deliberate: it has to survive into the code and into the name of
  // the CFL copy.
  std::ofstream("perov x.cif") << "data_p\n_cell_length_a 3.905\n_cell_length_b 3.905\n_cell_length_c 3.905\n"
                                << "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
                                << "_symmetry_space_group_name_H-M 'P m -3 m'\nloop_\n_atom_site_label\n"
                                << "_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
                                << "_atom_site_fract_z\nSr Sr2+ 0 0 0\nTi Ti4+ 0.5 0.5 0.5\nO O2- 0.5 0.5 0\n";
  std::string code;
  long long atoms = -1;
  bool distances = false;
  // The answer is queued just ahead of the command, so it is waiting when the file selector opens.
  seam::Script_Action([&] { seam::Queue_File_Answer({(dir / "perov x.cif").string()}); });
  seam::Script_Menu_Command(Command::Import_Cif);
  seam::Script_Action([&] {
    code = wk::Field_Text(Form_Dialog, Field::Code);
    atoms = wk::Field_Integer(Form_Dialog, Field::Atom_Count);
    distances = wk::Field_Checked(Form_Dialog, Field::Distances);
  });
  seam::Script_Menu_Command(Command::Exit);
  GValtren_Main({});
  EXPECT_EQ(code, "perov x_cfl");
  EXPECT_EQ(atoms, 3);
  EXPECT_TRUE(distances);
  const std::string copy = Test_Files::Read_File("perov x_cfl.cfl");
  EXPECT_EQ(copy.substr(0, copy.find('\n')), "Title   CFL-file imported from CIF-file:perov x.cif");
  // DISTANCE is followed directly by DMAX, so the import put no MAP or BVPARM line between them.
  EXPECT_NE(copy.find("\nDISTANCE\nDMAX   3.200  0.000\n"), std::string::npos) << copy;
}

TEST_F(GValtren_Window, SaveAsCancelledWritesNothingNewClearsTheFormAndSpinnersResizeTheGrids) {
  // The flags start as true, the opposite of what New should leave, so an action that did not run
  // is noticed.
  bool bv_grid = true, map = true, atoms_grid = true;
  long long bvpar = -1;
  int rows = -1, atom_rows = -1;
  std::string label;
  seam::Script_Action([] { seam::Queue_File_Cancel(); });
  seam::Script_Menu_Command(Command::Save_As);
  seam::Script_Menu_Command(Command::New);
  seam::Script_Action([&] {
    bv_grid = wk::Field_Enabled(Form_Dialog, Field::Bv_Grid);
    bvpar = wk::Field_Integer(Form_Dialog, Field::Bv_Count);
    map = wk::Field_Checked(Form_Dialog, Field::Map);
    rows = wk::Grid_Rows(Form_Dialog, Field::Bv_Grid);
  });
  // Changing the count sends Field_Changed, and Resize_Form_Grid answers it; the next action
  // checks both the grid's rows and the atoms held in Form().
  seam::Script_Fill(Form_Dialog, {Field::Atom_Count, 4LL});
  seam::Script_Action([&] {
    atom_rows = wk::Grid_Rows(Form_Dialog, Field::Atoms);
    atoms_grid = wk::Field_Enabled(Form_Dialog, Field::Atoms);
    label = std::to_string(static_cast<int>(Form().atoms.size()));
  });
  // Save with empty atom cells and no space group: refused, nothing written.
  seam::Script_Fill(Form_Dialog, {Field::Code, std::string("fresh")});
  seam::Script_Menu_Command(Command::Save);
  seam::Script_Menu_Command(Command::Exit);
  GValtren_Main({"srtio3.cfl"});
  // Compared as a whole: a save would have added the "!" comment lines and rewritten the DMAX and
  // TOL texts.
  EXPECT_EQ(Test_Files::Read_File("srtio3.cfl"), Srtio3_Cfl);
  EXPECT_FALSE(bv_grid);
  EXPECT_EQ(bvpar, 0);
  EXPECT_FALSE(map);
  // New sets the parameter count to 0 and disables the grid, yet the grid keeps three rows.
  EXPECT_EQ(rows, 3);
  EXPECT_EQ(atom_rows, 4);
  EXPECT_TRUE(atoms_grid);
  EXPECT_EQ(label, "4");
  EXPECT_TRUE(Box_Shown("Space Group is not defined"));
  EXPECT_FALSE(fs::exists("fresh.cfl"));
}

// A binary file chosen in Open (the form cleared before the selector):
// the box names the file, the line and the reason, and the file is not
// taken for the form's input, so that the editor does not open it and
// Save does not write over it.
TEST_F(GValtren_Window, OpenOfABinaryFileNamesItAndLeavesItAlone) {
  // The literal is split because "E" is a hexadecimal digit and would otherwise be read as part of
  // the escape.
  std::string random = "\x7f" "ELF";
  // A fixed start value gives the same 600 bytes on every run, and unsigned arithmetic wraps
  // without undefined behaviour. Four bytes are there already, so the loop adds 596.
  for (unsigned x = 12345u; random.size() < 600;) {
    x = x * 1103515245u + 12345u;
    random.push_back(static_cast<char>(x >> 16));
  }
  std::ofstream(dir / "random.cfl", std::ios::binary) << random;
  std::string code, title;
  std::vector<std::string> views;
  seam::Script_Action([&] { seam::Queue_File_Answer({(dir / "random.cfl").string()}); });
  seam::Script_Menu_Command(Command::Open);
  seam::Script_Action([&] {
    code = wk::Field_Text(Form_Dialog, Field::Code);
    title = wk::Field_Text(Form_Dialog, Field::Title);
  });
  seam::Script_Menu_Command(Command::Edit_Input);  // the tool button
  seam::Script_Action([&] {
    for (const int w : wk::Child_Windows()) views.push_back(wk::Window_Title(w));
  });
  seam::Script_Menu_Command(Command::Save);
  seam::Script_Menu_Command(Command::Exit);
  GValtren_Main({"srtio3.cfl"});
  const auto& boxes = seam::Shown_Boxes();
  // Asserted first, since the lines below index the three boxes in the order of Open, Edit_Input
  // and Save.
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].text,
            "binary data, not the text of a structure file (" + (dir / "random.cfl").string() + ", line 1)");
  // Both codes are blank after the refused file, so Code() is empty and the name is just the
  // extension.
  EXPECT_EQ(boxes[1].text, "The file .cfl does not exist!");
  EXPECT_EQ(boxes[2].text, "Codefil is not defined");
  // The program was started on srtio3.cfl, so blank fields show that its data were cleared and not
  // kept beside the refused file.
  EXPECT_EQ(code, "");
  EXPECT_EQ(title, "");
  EXPECT_TRUE(views.empty());
  EXPECT_EQ(Test_Files::Read_File("random.cfl"), random);
}

TEST_F(GValtren_Window, AMissingValtrenAResultAndTheHelpWithoutInstallation) {
  // The directory does not exist, so no valtren can be found by the search path.
  Env only{"PATH", (dir / "nowhere").string()};
  seam::Script_Menu_Command(Command::Run);
  Close_View(nullptr);
  seam::Script_Menu_Command(Command::View_Tpcr);
  seam::Script_Menu_Command(Command::Help);
  seam::Script_Menu_Command(Command::Exit);
  GValtren_Main({"srtio3.cfl"});
  // Run alone gives two boxes: the failed start, then the missing listing, because Run_Command
  // goes on to View_File after Start_Valtren whatever the outcome.
  EXPECT_TRUE(Box_Shown("The program valtren could not be started"));
  EXPECT_TRUE(Box_Shown("The file srtio3.bvs does not exist!"));
  EXPECT_TRUE(Box_Shown("The file ORBX_Restraints.tpcr does not exist!"));
  EXPECT_EQ(seam::Shown_Boxes().size(), 3u);  // the help does nothing without KESTRANO
}

TEST_F(GValtren_Window, HelpShowsTheInstallationsPage) {
  // The installed tree (the menu asks for Valtren.html, the form's button
  // for valtren.html).
  Env installed{"KESTRANO", KESTRANO_TREE};
  bool shown = false;
  seam::Script_Menu_Command(Command::Help);
  seam::Script_Action([&] {
    for (const int w : wk::Child_Windows()) shown = shown || wk::Window_Title(w) == "Valtren and GValtren";
  });
  seam::Script_Menu_Command(Command::Exit);
  GValtren_Main({});
  EXPECT_TRUE(shown);
  EXPECT_TRUE(seam::Shown_Boxes().empty());
}

}  // namespace
