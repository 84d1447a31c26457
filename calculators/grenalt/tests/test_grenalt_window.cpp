// Grenalt driven as a user drives it: the real main window and job dialog
// on Qt's offscreen platform through the window kit's test seam, with a
// stand-in plotter on the search path.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QTableWidget>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>

#include "calculators/grenalt/grenalt_window.h"
#include "support/menu_mnemonics.h"
#include "calculators/test_support/calculator_test_support.h"
#include "calculators/test_support/window_sizes.h"
#include "os/tests/support/wait_for.h"
#include "text_math/orbx_messages.h"
#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"

namespace {

namespace fs = std::filesystem;
namespace wk = Window_Kit;
namespace seam = Window_Kit::Test_Seam;
using namespace Grenalt_Window;
using Calculator_Test::Scratch_Dir;

constexpr int D = Job_Dialog;

class Grenalt_Window_Test : public ::testing::Test {
 protected:
  std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  void SetUp() override {
    seam::Clear_Records();
    ::unsetenv("KESTRANO");
    Plotter_Program() = "Dravelin";
  }
  void TearDown() override {
    ::setenv("PATH", old_path.c_str(), 1);
    for (int w : wk::Child_Windows()) wk::Close_Window(w);
  }
  // A plotter on the search path that puts its arguments in place whole,
  // then runs until the test lets it end (plotter_release, its folder gone,
  // or two minutes) and leaves plotter_done as it ends: a caller that waited
  // for it would find plotter_done there.
  void Stand_In_Plotter() {
    fs::create_directories("bin");
    Calculator_Test::Write_File(
        "bin/Dravelin",
        "#!/bin/sh\necho \"$@\" > \"$PWD/plotter_args.part\"\n"
        "mv \"$PWD/plotter_args.part\" \"$PWD/plotter_args\"\n"
        "i=0\nwhile [ ! -e \"$PWD/plotter_release\" ] && [ -d \"$PWD\" ] && [ $i -lt 1200 ]; do\n"
        "  sleep 0.1; i=$((i+1))\ndone\n"
        "touch \"$PWD/plotter_done\" 2>/dev/null\n");
    fs::permissions("bin/Dravelin", fs::perms::owner_all);
    ::setenv("PATH", ((fs::current_path() / "bin").string() + ":" + old_path).c_str(), 1);
  }
  // Lets a stand-in plotter end, whatever became of the test, and waits
  // until it has, so that the scratch folder is left to be removed.
  struct Plotter_Release {
    fs::path folder = fs::current_path();
    ~Plotter_Release() {
      Calculator_Test::Write_File((folder / "plotter_release").string(), "");
      if (fs::exists(folder / "plotter_args")) Test_Wait::For_File(folder / "plotter_done");
    }
  };
  static void Template(const std::string& name = "SrTiO3_Template.cfl") {
    seam::Script_Action(
        [name] { seam::Queue_File_Answer({(fs::current_path() / name).string()}); });
    seam::Script_Menu_Command(Command::Template);
  }
};

TEST_F(Grenalt_Window_Test, TemplateShowsTheJobAndCalculateStartsThePlotterWithoutWaiting) {
  Scratch_Dir dir("grenalt_w_template");
  Stand_In_Plotter();
  const Plotter_Release release;
  bool close_before = true, close_after = false;
  std::string group, a, step;
  int atoms = 0, rows = 0, radiation = 0;
  seam::Script_Action([&] { close_before = wk::Menu_Enabled(Command::Close); });
  Template();
  seam::Script_Action([&] {
    close_after = wk::Menu_Enabled(Command::Close);
    group = wk::Field_Text(D, Field::Space_Group);
    a = wk::Cell_Text(D, Field::Cell, 1, 1);
    step = wk::Cell_Text(D, Field::Range, 1, 2);
    atoms = static_cast<int>(wk::Field_Integer(D, Field::Atom_Count));
    rows = wk::Grid_Rows(D, Field::Atoms);
    radiation = wk::Field_Choice(D, Field::Radiation);
  });
  seam::Script_Menu_Command(Command::Calculate);
  EXPECT_EQ(Grenalt_Main(), 0);
  EXPECT_FALSE(close_before);
  EXPECT_TRUE(close_after);
  EXPECT_EQ(group, "P m -3 m");
  EXPECT_EQ(a, "3.90000");
  EXPECT_EQ(step, "0.0500");
  EXPECT_EQ(atoms, 3);
  EXPECT_EQ(rows, 5);
  EXPECT_EQ(radiation, 2);
  EXPECT_TRUE(fs::exists("SrTiO3_Template_grenalt.dat"));
  EXPECT_TRUE(fs::exists("SrTiO3_Template.powder"));
  for (const auto& b : seam::Shown_Boxes()) ADD_FAILURE() << b.text;
  // The plotter got the data file as its one argument and was not waited
  // for: it is still running.
  EXPECT_FALSE(fs::exists("plotter_done"));
  ASSERT_TRUE(Test_Wait::For_File("plotter_args"));
  const auto args = Calculator_Test::Lines("plotter_args");
  ASSERT_EQ(args.size(), 1u);
  EXPECT_EQ(args[0], "SrTiO3_Template_grenalt.dat");
}

// Alt and a letter open each entry of the menu bar.
TEST_F(Grenalt_Window_Test, EveryEntryOfTheMenuBarOpensByItsAltLetter) {
  seam::Script_Action([] { Menu_Mnemonics::Expect_Alt_Letters(seam::Window_Menu(0)); });
  EXPECT_EQ(Grenalt_Main(), 0);
}

TEST_F(Grenalt_Window_Test, AMissingPlotterIsNamedInABox) {
  Scratch_Dir dir("grenalt_w_no_plotter");
  Plotter_Program() = "no-such-plotter-here";
  Template();
  seam::Script_Menu_Command(Command::Calculate);
  EXPECT_EQ(Grenalt_Main(), 0);
  ASSERT_EQ(seam::Shown_Boxes().size(), 1u);
  EXPECT_NE(seam::Shown_Boxes()[0].text.find("no-such-plotter-here"), std::string::npos);
  EXPECT_TRUE(fs::exists("SrTiO3_Template_grenalt.dat"));
}

TEST_F(Grenalt_Window_Test, EveryUnreadableGroupOfFieldsStopsWithItsMessage) {
  struct Case {
    const char* message;
    std::function<void()> spoil;
  };
  const auto supercell = [] {
    wk::Set_Field_Checked(D, Field::Supercell, true);
    wk::Set_Field_Text(D, Field::Random_Box, "0.1");
  };
  const Case cases[] = {
      {"Problems reading cell parameters!", [] { wk::Set_Cell_Text(D, Field::Cell, 1, 5, "x"); }},
      {"Problem reading Random distortion parameter!",
       [] {
         wk::Set_Field_Checked(D, Field::Supercell, true);
         wk::Set_Field_Text(D, Field::Random_Box, "");
       }},
      {"Problem reading the Merivant dimensions!",
       [&] {
         supercell();
         wk::Set_Cell_Text(D, Field::Supercell_Size, 1, 2, "");
       }},
      {"No atoms was defined!", [] { wk::Set_Field_Integer(D, Field::Atom_Count, 0); }},
      {"Problem reading atoms parameters!", [] { wk::Set_Cell_Text(D, Field::Atoms, 2, 4, "q"); }},
      {"Problem reading wavelength value!", [] { wk::Set_Field_Text(D, Field::Lambda, "abc"); }},
      {"Problem reading UVW, X parameters!", [] { wk::Set_Cell_Text(D, Field::UVWX, 1, 3, ""); }},
      {"Problem reading Thmin, Step, Thmax parameters!",
       [] { wk::Set_Cell_Text(D, Field::Range, 1, 2, ""); }},
      {"Problem reading Background level!", [] { wk::Set_Field_Text(D, Field::Background, ""); }},
      {"Problem reading Lorentzian/Gaussian size parameter!",
       [] { wk::Set_Field_Text(D, Field::Gaussian, "big"); }},
      {"The space group \"Q 9 9\" cannot be built",
       [] { wk::Set_Field_Text(D, Field::Space_Group, "Q 9 9"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    Scratch_Dir dir("grenalt_w_checks");
    seam::Clear_Records();
    Plotter_Program() = "no-such-plotter-here";
    Template();
    seam::Script_Action(c.spoil);
    seam::Script_Menu_Command(Command::Calculate);
    EXPECT_EQ(Grenalt_Main(), 0);
    ASSERT_EQ(seam::Shown_Boxes().size(), 1u);
    EXPECT_EQ(seam::Shown_Boxes()[0].text.rfind(c.message, 0), 0u) << seam::Shown_Boxes()[0].text;
    EXPECT_FALSE(fs::exists("SrTiO3_Template_grenalt.dat"));
    EXPECT_FALSE(fs::exists("SrTiO3_Template.powder"));
  }
}

// Values typed outside the range their column states, read as a number
// that does not read, with the group's message, and cells that are no
// cells: Pattern Calculation and Save are refused with the box, and
// nothing is calculated or written.  The largest real a job holds is the
// edge: a number beyond it reads as one that does not read, one below it
// is taken as typed.
TEST_F(Grenalt_Window_Test, ACellOrRangeOutsideItsFieldsIsRefusedAndNothingIsWritten) {
  struct Case {
    int field, column;
    const char* typed;
    const char* calculate;  // the box of Pattern Calculation
    const char* save;       // the box of Save
  };
  const char* edge_a = "Bad cell parameters: the edge a is not above 0!";
  const Case cases[] = {
      {Field::Cell, 1, "0", edge_a, edge_a},
      {Field::Cell, 1, "-5.64", "Problems reading cell parameters!", "Problems reading cell parameters!"},
      {Field::Cell, 5, "200", "Problems reading cell parameters!", "Problems reading cell parameters!"},
      {Field::Cell, 6, "0", "Bad cell parameters: the angle gamma is not between 0 and 180 degrees!",
       "Bad cell parameters: the angle gamma is not between 0 and 180 degrees!"},
      {Field::Range, 1, "-2", "Problem reading Thmin, Step, Thmax parameters!",
       "Problem reading Thmin, Step, Thmax parameters!"},
      {Field::Range, 2, "-1", "Problem reading Thmin, Step, Thmax parameters!",
       "Problem reading Thmin, Step, Thmax parameters!"},
      {Field::Cell, 2, "1e300", "Problems reading cell parameters!", "Problems reading cell parameters!"},
      {Field::Cell, 3, "3.5e38", "Problems reading cell parameters!", "Problems reading cell parameters!"},
      {Field::Range, 3, "3.5e38", "Problem reading Thmin, Step, Thmax parameters!",
       "Problem reading Thmin, Step, Thmax parameters!"},
      {Field::Cell, 2, "2e30", "Too many reflections in the range: the cell of volume",
       "The job file SrTiO3_Template.cfl was not written: a value of its Cell line does not fit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Scratch_Dir dir("grenalt_w_cell");
    seam::Clear_Records();
    Plotter_Program() = "no-such-plotter-here";
    Template();
    seam::Script_Fill_Cell(D, {c.field, 1, c.column, std::string(c.typed)});
    seam::Script_Menu_Command(Command::Calculate);
    seam::Script_Menu_Command(Command::Save);
    EXPECT_EQ(Grenalt_Main(), 0);
    const auto& boxes = seam::Shown_Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text.rfind(c.calculate, 0), 0u) << boxes[0].text;
    EXPECT_EQ(boxes[1].text.rfind(c.save, 0), 0u) << boxes[1].text;
    EXPECT_FALSE(fs::exists("SrTiO3_Template_grenalt.dat"));
    EXPECT_FALSE(fs::exists("SrTiO3_Template.powder"));
    const auto lines = Calculator_Test::Lines("SrTiO3_Template.cfl");
    ASSERT_GT(lines.size(), 1u);
    EXPECT_EQ(lines[1], "Cell     3.900   3.900  3.900   90.0  90.0  90.0");
  }
}

// Clicks in the job dialog, one after another, and what each leaves
// enabled: the supercell box opens its three fields, the number of atoms
// sizes the atom grid (at least 9 rows, those past the count read-only),
// and the two list boxes set their switches at once.
TEST_F(Grenalt_Window_Test, ClicksInTheJobDialogEnableTheFieldsTheyRule) {
  Scratch_Dir dir("grenalt_w_rules");
  struct Seen {
    bool random = false, size = false, all_box = false, grid = false;
    int rows = 0, editable = 0;  // rows whose seven cells are all enabled, counted from the top
    bool all_atoms = false, reflections = false, supercell = false;
  };
  struct Step {
    const char* what;
    std::vector<seam::Field_Entry> clicks;
    Seen want;
  };
  const Step steps[] = {
      // The template's job: no supercell, 3 atoms in a grid of 5 rows.
      {"as shown", {}, {false, false, false, true, 5, 3, false, false, false}},
      {"supercell checked", {{Field::Supercell, true}}, {true, true, true, true, 5, 3, false, false, false}},
      {"all atoms checked", {{Field::All_Atoms, true}}, {true, true, true, true, 5, 3, true, false, false}},
      {"four atoms", {{Field::Atom_Count, 4LL}}, {true, true, true, true, 9, 4, true, false, false}},
      {"eight atoms", {{Field::Atom_Count, 8LL}}, {true, true, true, true, 9, 8, true, false, false}},
      {"twelve atoms", {{Field::Atom_Count, 12LL}}, {true, true, true, true, 12, 12, true, false, false}},
      {"back to two", {{Field::Atom_Count, 2LL}}, {true, true, true, true, 9, 2, true, false, false}},
      {"no atoms", {{Field::Atom_Count, 0LL}}, {true, true, true, false, 9, 2, true, false, false}},
      {"reflections checked", {{Field::Reflection_List, true}}, {true, true, true, false, 9, 2, true, true, false}},
      {"supercell cleared", {{Field::Supercell, false}}, {false, false, false, false, 9, 2, true, true, false}},
      {"all atoms cleared", {{Field::All_Atoms, false}}, {false, false, false, false, 9, 2, false, true, false}},
      {"reflections cleared", {{Field::Reflection_List, false}}, {false, false, false, false, 9, 2, false, false, false}},
  };
  std::vector<Seen> seen;
  Template();
  for (const Step& st : steps) {
    for (const seam::Field_Entry& e : st.clicks) seam::Script_Fill(D, e);
    seam::Script_Action([&] {
      Seen x;
      x.random = wk::Field_Enabled(D, Field::Random_Box);
      x.size = wk::Field_Enabled(D, Field::Supercell_Size);
      x.all_box = wk::Field_Enabled(D, Field::All_Atoms);
      x.grid = wk::Field_Enabled(D, Field::Atoms);
      x.rows = wk::Grid_Rows(D, Field::Atoms);
      bool top = true;
      for (int r = 1; r <= x.rows; ++r) {
        bool all = true, none = true;
        for (int c = 1; c <= 7; ++c) {
          const bool on = wk::Cell_Enabled(D, Field::Atoms, r, c);
          all = all && on;
          none = none && !on;
        }
        // Rows are editable from the top, then read-only to the end.
        if (all && top) ++x.editable;
        else if (!none || all) x.editable = -100;
        else top = false;
      }
      x.all_atoms = Job().all_atoms;
      x.reflections = Job().reflection_list;
      x.supercell = Job().supercell;
      seen.push_back(x);
    });
  }
  seam::Script_Menu_Command(Command::Exit);
  EXPECT_EQ(Grenalt_Main(), 0);
  ASSERT_EQ(seen.size(), std::size(steps));
  for (std::size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(steps[i].what);
    const Seen& w = steps[i].want;
    const Seen& g = seen[i];
    EXPECT_EQ(g.random, w.random);
    EXPECT_EQ(g.size, w.size);
    EXPECT_EQ(g.all_box, w.all_box);
    EXPECT_EQ(g.grid, w.grid);
    EXPECT_EQ(g.rows, w.rows);
    EXPECT_EQ(g.editable, w.editable);
    EXPECT_EQ(g.all_atoms, w.all_atoms);
    EXPECT_EQ(g.reflections, w.reflections);
    // Checking the box only opens fields: the job's switch is read later.
    EXPECT_EQ(g.supercell, w.supercell);
  }
  for (const auto& b : seam::Shown_Boxes()) ADD_FAILURE() << b.text;
}

// New clears the dialog of the job shown (the template's, with the
// supercell and both lists checked) and selects X-rays, as the dialog does
// at start; the record keeps its own defaults (neutrons, 1.56), and the
// job read from the dialog next is the one the dialog holds.
TEST_F(Grenalt_Window_Test, CancelledOpenKeepsTheProgramAndNewClearsTheDialog) {
  Scratch_Dir dir("grenalt_w_open");
  bool open_after_cancel = true, ran_after = false;
  int radiation_at_start = 0;
  seam::Script_Action([&] { radiation_at_start = wk::Field_Choice(D, Field::Radiation); });
  seam::Script_Action([] { seam::Queue_File_Cancel(); });
  seam::Script_Menu_Command(Command::Open);
  seam::Script_Action([&] {
    open_after_cancel = Job_Open();
    ran_after = true;
  });
  Template();
  for (const int box : {Field::Supercell, Field::All_Atoms, Field::Reflection_List})
    seam::Script_Fill(D, {box, true});
  seam::Script_Menu_Command(Command::New);
  std::vector<std::string> shown;
  int job_type = 0;
  float lambda = 0;
  std::string title;
  seam::Script_Action([&] {
    auto text = [&](const char* what, int field) { shown.push_back(what + ("=" + wk::Field_Text(D, field))); };
    auto cells = [&](const char* what, int field, int columns) {
      std::string v = what + std::string("=");
      for (int c = 1; c <= columns; ++c) v += "[" + wk::Cell_Text(D, field, 1, c) + "]";
      shown.push_back(v);
    };
    text("title", Field::Title);
    text("group", Field::Space_Group);
    cells("cell", Field::Cell, 6);
    text("lambda", Field::Lambda);
    shown.push_back("radiation=" + std::to_string(wk::Field_Choice(D, Field::Radiation)));
    cells("uvwx", Field::UVWX, 4);
    cells("range", Field::Range, 3);
    text("background", Field::Background);
    text("lorentzian", Field::Lorentzian);
    text("gaussian", Field::Gaussian);
    text("random", Field::Random_Box);
    cells("supercell", Field::Supercell_Size, 3);
    shown.push_back("atoms=" + std::to_string(wk::Field_Integer(D, Field::Atom_Count)));
    cells("atom 1", Field::Atoms, 7);
    text("data file", Field::Data_File);
    shown.push_back("work directory is current=" +
                    std::to_string(wk::Field_Text(D, Field::Work_Directory) == fs::current_path().string()));
    shown.push_back("checked=" + std::to_string(wk::Field_Checked(D, Field::Supercell)) +
                    std::to_string(wk::Field_Checked(D, Field::All_Atoms)) +
                    std::to_string(wk::Field_Checked(D, Field::Reflection_List)));
    shown.push_back("enabled=" + std::to_string(wk::Field_Enabled(D, Field::Lambda)) +
                    std::to_string(wk::Field_Enabled(D, Field::Radiation)) +
                    std::to_string(wk::Field_Enabled(D, Field::Random_Box)) +
                    std::to_string(wk::Field_Enabled(D, Field::Atoms)) +
                    std::to_string(wk::Menu_Enabled(Command::Calculate)));
    job_type = Job().job.job_type;
    lambda = Job().job.lambda;
    title = Job().job.title;
    // The user types a job into the cleared dialog, the radiation left as New chose it.
    wk::Set_Field_Text(D, Field::Title, "Typed after New");
    wk::Set_Field_Text(D, Field::Space_Group, "P m -3 m");
    for (int c = 1; c <= 6; ++c) wk::Set_Cell_Text(D, Field::Cell, 1, c, c <= 3 ? "4" : "90");
    wk::Set_Field_Integer(D, Field::Atom_Count, 1);
    const char* atom[] = {"Fe", "Fe", "0", "0", "0", "0.5", "1"};
    for (int c = 1; c <= 7; ++c) wk::Set_Cell_Text(D, Field::Atoms, 1, c, atom[c - 1]);
    wk::Set_Field_Text(D, Field::Lambda, "1.54");
    for (int c = 1; c <= 4; ++c) wk::Set_Cell_Text(D, Field::UVWX, 1, c, "0.01");
    const char* range[] = {"10", "0.1", "100"};
    for (int c = 1; c <= 3; ++c) wk::Set_Cell_Text(D, Field::Range, 1, c, range[c - 1]);
    for (const int f : {Field::Background, Field::Lorentzian, Field::Gaussian}) wk::Set_Field_Text(D, f, "100");
    seam::Queue_File_Answer({(fs::current_path() / "typed.cfl").string()});
  });
  seam::Script_Menu_Command(Command::Save_As);
  EXPECT_EQ(Grenalt_Main(), 0);
  EXPECT_EQ(radiation_at_start, 1) << "X-Rays is selected before any job";
  EXPECT_TRUE(ran_after);
  EXPECT_FALSE(open_after_cancel);
  const std::vector<std::string> want = {
      "title=", "group=", "cell=[][][][][][]", "lambda=", "radiation=1", "uvwx=[][][][]", "range=[][][]",
      "background=", "lorentzian=", "gaussian=", "random=", "supercell=[1][1][1]", "atoms=0",
      "atom 1=[][][][][][][]", "data file=", "work directory is current=1", "checked=000", "enabled=11001"};
  EXPECT_EQ(shown, want);
  EXPECT_EQ(job_type, 1);
  EXPECT_FLOAT_EQ(lambda, 1.56f);
  EXPECT_EQ(title, "Default Powder Pattern (neutrons)");
  for (const auto& b : seam::Shown_Boxes()) ADD_FAILURE() << b.text;
  const auto lines = Calculator_Test::Lines("typed.cfl");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Jobtype   X-rays"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Lambda      1.54000"), lines.end());
}

TEST_F(Grenalt_Window_Test, OpenReadsWhatSaveWroteAndCloseWritesTheJobWithoutAsking) {
  Scratch_Dir dir("grenalt_w_save");
  Template("job.cfl");
  seam::Script_Action([] {
    wk::Set_Cell_Text(D, Field::Range, 1, 2, "0.025");
    wk::Set_Field_Text(D, Field::Title, "A title kept");
  });
  seam::Script_Menu_Command(Command::Save);
  seam::Script_Menu_Command(Command::New);
  seam::Script_Action([] { seam::Queue_File_Answer({(fs::current_path() / "job.cfl").string()}); });
  seam::Script_Menu_Command(Command::Open);
  std::string step, title;
  seam::Script_Action([&] {
    step = wk::Cell_Text(D, Field::Range, 1, 2);
    title = wk::Field_Text(D, Field::Title);
    wk::Set_Field_Text(D, Field::Title, "Changed");
  });
  seam::Script_Menu_Command(Command::Close);
  bool open = true;
  seam::Script_Action([&] { open = Job_Open(); });
  EXPECT_EQ(Grenalt_Main(), 0);
  EXPECT_EQ(step, "0.0250");
  EXPECT_EQ(title, "A title kept");
  EXPECT_FALSE(open);
  EXPECT_TRUE(seam::Shown_Boxes().empty());
  // Close wrote the job's own file, the changed title with it.
  const auto lines = Calculator_Test::Lines("job.cfl");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "Title  Changed");
}

// Open of a file that does not read (binary data, a cell that is no cell),
// from another folder, over the template job: the box names the file, the
// line and the reason, and the job shown before stays, with its name, its
// folder and its output names; Save and Calculate go on with it.  Without
// a job open, the failed Open still opens the dialog's job.
TEST_F(Grenalt_Window_Test, AJobFileThatDoesNotReadLeavesTheJobShownBefore) {
  std::string random = "\x7f" "ELF";
  for (unsigned x = 777u; random.size() < 600;) {
    x = x * 1103515245u + 12345u;
    random.push_back(static_cast<char>(x >> 16));
  }
  struct Case {
    const char* name;
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {"random.cfl", random, "binary data, not the text of a structure file (random.cfl, line 1)"},
      {"flat.cfl", "Title flat\nCell 0 5 5 90 90 90\nSpgr P 1\nAtom O O 0 0 0 0.5 1\n",
       "Bad Cell Parameters... (flat.cfl, line 2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch_Dir dir("grenalt_w_bad_open");
    seam::Clear_Records();
    Plotter_Program() = "no-such-plotter-here";
    const fs::path home = fs::current_path();
    fs::create_directories("other");
    {
      std::ofstream out(home / "other" / c.name, std::ios::binary);
      out << c.text;
    }
    Template();
    seam::Script_Action([&] {
      wk::Set_Field_Text(D, Field::Title, "Typed, not yet saved");
      seam::Queue_File_Answer({(home / "other" / c.name).string()});
    });
    seam::Script_Menu_Command(Command::Open);
    std::string title, group, code, data, folder;
    long long atoms = 0;
    seam::Script_Action([&] {
      title = wk::Field_Text(D, Field::Title);
      group = wk::Field_Text(D, Field::Space_Group);
      atoms = wk::Field_Integer(D, Field::Atom_Count);
      data = wk::Field_Text(D, Field::Data_File);
      code = Job().code;
      folder = fs::current_path().string();
    });
    seam::Script_Menu_Command(Command::Save);
    seam::Script_Menu_Command(Command::Calculate);
    EXPECT_EQ(Grenalt_Main(), 0);
    ASSERT_GE(seam::Shown_Boxes().size(), 1u);
    EXPECT_EQ(seam::Shown_Boxes()[0].text, c.message);
    EXPECT_EQ(title, "Typed, not yet saved");
    EXPECT_EQ(group, "P m -3 m");
    EXPECT_EQ(atoms, 3);
    EXPECT_EQ(data, "SrTiO3_Template_grenalt.dat");
    EXPECT_EQ(code, "SrTiO3_Template");
    EXPECT_EQ(folder, home.string());
    EXPECT_EQ(Job().job.title, "Typed, not yet saved");
    EXPECT_EQ(Job().atoms.natoms, 3);
    const auto saved = Calculator_Test::Lines("SrTiO3_Template.cfl");
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(saved[0], "Title  Typed, not yet saved");
    EXPECT_TRUE(fs::exists("SrTiO3_Template_grenalt.dat"));
    EXPECT_FALSE(fs::exists("other/random_grenalt.dat"));
    EXPECT_FALSE(fs::exists("random_grenalt.dat"));
    std::ifstream in(home / "other" / c.name, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.text);
  }
  Scratch_Dir dir("grenalt_w_bad_first_open");
  seam::Clear_Records();
  Calculator_Test::Write_File("flat.cfl", cases[1].text);
  seam::Script_Action([] { seam::Queue_File_Answer({(fs::current_path() / "flat.cfl").string()}); });
  seam::Script_Menu_Command(Command::Open);
  bool open = false;
  seam::Script_Action([&] { open = Job_Open(); });
  EXPECT_EQ(Grenalt_Main(), 0);
  EXPECT_TRUE(open);
  ASSERT_EQ(seam::Shown_Boxes().size(), 1u);
  EXPECT_EQ(Job().code, "");
}

// Template and Save as onto a file that exists, chosen in the save
// selector: the selector asks; Yes replaces the file, No (then Cancel)
// leaves it as it was.  Each asks once.
TEST_F(Grenalt_Window_Test, TemplateAndSaveAsAskBeforeReplacingAChosenFile) {
  const std::string mine = "Title  mine\n";
  struct Case {
    const char* name;
    int command;
    int answer;
    bool replaced;
  };
  const Case cases[] = {
      {"template, yes", Command::Template, wk::Pressed_Yes, true},
      {"template, no", Command::Template, wk::Pressed_No, false},
      {"save as, yes", Command::Save_As, wk::Pressed_Yes, true},
      {"save as, no", Command::Save_As, wk::Pressed_No, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch_Dir dir("grenalt_w_replace");
    seam::Clear_Records();
    if (c.command == Command::Save_As) Template("job.cfl");
    Calculator_Test::Write_File("mine.cfl", mine);
    seam::Script_Action([&] {
      seam::Queue_File_Answer({(fs::current_path() / "mine.cfl").string()});
      seam::Queue_Box_Answer(c.answer);
      if (c.answer == wk::Pressed_No) seam::Queue_File_Cancel();
    });
    seam::Script_Menu_Command(c.command);
    EXPECT_EQ(Grenalt_Main(), 0);
    ASSERT_EQ(seam::Shown_Boxes().size(), 1u);
    EXPECT_NE(seam::Shown_Boxes()[0].text.find("mine.cfl"), std::string::npos) << seam::Shown_Boxes()[0].text;
    EXPECT_EQ(seam::Unanswered_Count(), 0);
    const auto lines = Calculator_Test::Lines("mine.cfl");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0] != "Title  mine", c.replaced) << lines[0];
    EXPECT_EQ(lines.size() > 1, c.replaced);
  }
}

// The title is taken from its field and shown there as typed, leading
// blanks and all; the job file writes it without its trailing blanks, and
// the pattern's title, which heads the data file, is left-adjusted.
TEST_F(Grenalt_Window_Test, ATitleKeepsItsLeadingBlanksAndThePatternLeftAdjustsIt) {
  Scratch_Dir dir("grenalt_w_title");
  Stand_In_Plotter();
  const Plotter_Release release;
  Template("job.cfl");
  seam::Script_Action([] { wk::Set_Field_Text(D, Field::Title, "   An indented title   "); });
  seam::Script_Menu_Command(Command::Save);
  std::string taken, shown;
  seam::Script_Action([&] {
    taken = Job().job.title;
    Job().job.title = "  Shown indented";
    Show_Job_Values();
    shown = wk::Field_Text(D, Field::Title);
    wk::Set_Field_Text(D, Field::Title, "   An indented title");
  });
  seam::Script_Menu_Command(Command::Calculate);
  EXPECT_EQ(Grenalt_Main(), 0);
  for (const auto& b : seam::Shown_Boxes()) ADD_FAILURE() << b.text;
  // The plotter was started on the data file (and is let go at the end).
  ASSERT_TRUE(Test_Wait::For_File("plotter_args"));
  EXPECT_EQ(taken, "   An indented title");
  EXPECT_EQ(shown, "  Shown indented");
  const auto job = Calculator_Test::Lines("job.cfl");
  ASSERT_FALSE(job.empty());
  EXPECT_EQ(job[0], "Title     An indented title");
  const auto data = Calculator_Test::Lines("job_grenalt.dat");
  ASSERT_FALSE(data.empty());
  EXPECT_EQ(data[0].rfind("!An indented title  => lambda,Ls,Gs: ", 0), 0u) << data[0];
}

TEST_F(Grenalt_Window_Test, ViewResultsAndTheManual) {
  Scratch_Dir dir("grenalt_w_view");
  seam::Script_Menu_Command(Command::View_Results);
  seam::Script_Menu_Command(Command::Manual);
  EXPECT_EQ(Grenalt_Main(), 0);
  ASSERT_EQ(seam::Shown_Boxes().size(), 2u);
  EXPECT_EQ(seam::Shown_Boxes()[0].text, "The file .powder does not exist!");
  EXPECT_NE(seam::Shown_Boxes()[1].text.find("KESTRANO"), std::string::npos);

  seam::Clear_Records();
  fs::create_directories("install/Html");
  fs::copy_file(std::string(GRENALT_HTML_DIR) + "/grenalt.html", "install/Html/grenalt.html");
  ::setenv("KESTRANO", (fs::current_path() / "install").c_str(), 1);
  Plotter_Program() = "no-such-plotter-here";
  Template();
  seam::Script_Menu_Command(Command::Calculate);
  seam::Script_Menu_Command(Command::View_Results);
  // While the listing is shown the main window waits: a command chosen
  // meanwhile is dropped, and a close request closes the editor alone.
  seam::Script_Menu_Command(Command::New);
  std::string listing, help;
  int editor = 0;
  seam::Script_Action([&] {
    for (int w : wk::Child_Windows()) {
      if (wk::Window_Title(w) == "Grenalt Text Editor") {
        listing = wk::Pane_Text(w);
        editor = w;
      }
    }
    seam::Click_Close_Box(0);
  });
  bool editor_after = true;
  std::string title_after;
  seam::Script_Action([&] {
    editor_after = wk::Window_Exists(editor);
    title_after = Job().job.title;
  });
  seam::Script_Menu_Command(Command::Manual);
  seam::Script_Action([&] {
    for (int w : wk::Child_Windows()) help += seam::Help_Text(w);
  });
  EXPECT_EQ(Grenalt_Main(), 0);
  EXPECT_NE(listing.find("CALCULATION OF NEUTRON POWDER DIFFRACTION PATTERN"), std::string::npos);
  EXPECT_FALSE(editor_after);
  EXPECT_FALSE(title_after.empty()) << "New, chosen while the listing was shown, was dropped";
  EXPECT_NE(help.find("Grenalt manual"), std::string::npos);
}

}  // namespace

namespace {

// The window with a job fits a 1280 x 800 screen (a title bar and a panel
// beside it), and its atoms grid shows several rows.
TEST_F(Grenalt_Window_Test, TheWindowFitsASmallScreenAndTheAtomsGridShowsRows) {
  Scratch_Dir dir("grenalt_w_size");
  Calculator_Test::Window_Sizes sizes;
  int grid_rows_shown = 0;
  Template();
  seam::Script_Action([&] {
    sizes = Calculator_Test::Shown_Window_Sizes();
    for (QWidget* top : QApplication::topLevelWidgets())
      for (QTableWidget* grid : top->findChildren<QTableWidget*>())
        if (top->isVisible() && grid->columnCount() == 7 && grid->rowCount() > 0) {
          const int row = grid->verticalHeader()->defaultSectionSize();
          grid_rows_shown = grid->viewport()->height() / std::max(1, row);
        }
  });
  seam::Script_Menu_Command(Command::Exit);
  EXPECT_EQ(Grenalt_Main(), 0);
  EXPECT_GT(sizes.min_height, 0);
  EXPECT_LE(sizes.min_width, Calculator_Test::Screen_Width);
  EXPECT_LE(sizes.min_height, Calculator_Test::Screen_Height_Left);
  EXPECT_LE(sizes.height, Calculator_Test::Screen_Height_Left);
  EXPECT_GE(grid_rows_shown, 4);
}

// The cell, FWHM and atom grids show all their columns at the window's
// size, with no scroll bar: Beta and Gamma, X, Biso and Occ in sight.
TEST_F(Grenalt_Window_Test, EveryGridShowsAllItsColumnsWithoutAScrollBar) {
  Scratch_Dir dir("grenalt_w_grids");
  std::vector<std::pair<int, seam::Grid_Layout>> grids;
  Template();
  seam::Script_Action([&] {
    for (int g : {Field::Cell, Field::UVWX, Field::Range, Field::Atoms, Field::Supercell_Size})
      grids.emplace_back(g, seam::Grid_Place(D, g));
  });
  EXPECT_EQ(Grenalt_Main(), 0);
  ASSERT_EQ(grids.size(), 5u);
  for (const auto& [field, g] : grids) {
    SCOPED_TRACE(field);
    ASSERT_FALSE(g.column_widths.empty());
    int sum = 0;
    for (int w : g.column_widths) sum += w;
    EXPECT_LE(sum, g.viewport_width);
    EXPECT_FALSE(g.scroll_bar_shown);
  }
}

}  // namespace
