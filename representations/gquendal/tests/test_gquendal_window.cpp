// GQuendal driven through the window kit's test seam: the form saved and
// read back, the data-base block, Run starting quendal and showing its
// listing, the boxes of a missing quendal or data base, help, Save as and
// Open then Cancel.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <thread>

#include "os/tests/support/wait_for.h"
#include "representations/gquendal/gquendal_window.h"
#include "support/menu_mnemonics.h"
#include "support/tool_pictures.h"
#include "text_math/tests/support/text_variants.h"
#include "window_kit/window_kit_test_seam.h"

namespace {

namespace fs = std::filesystem;
namespace wk = Window_Kit;
namespace seam = Window_Kit::Test_Seam;
using namespace GQuendal;

std::vector<std::string> Lines(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> r;
  for (std::string l; std::getline(in, l);) r.push_back(l);
  return r;
}

bool Has(const std::vector<std::string>& lines, const std::string& t) {
  for (const auto& l : lines)
    if (l.find(t) != std::string::npos) return true;
  return false;
}

class GQuendal_Window : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::path(::testing::TempDir()) / ("gquendal_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    here_ = fs::current_path();
    fs::current_path(dir_);
    seam::Clear_Records();
    const char* p = std::getenv("PATH");
    path_ = p ? p : "";
    const char* q = std::getenv("QUENDAL_DIR");
    ::setenv("PATH", ((q ? std::string(q) : std::string(".")) + ":" + path_).c_str(), 1);
    const char* db = std::getenv("PIR_DATA");
    ::setenv("KESTRANO", db ? fs::path(db).parent_path().c_str() : ".", 1);
  }
  void TearDown() override {
    ::setenv("PATH", path_.c_str(), 1);
    ::unsetenv("KESTRANO");
    fs::current_path(here_);
    fs::remove_all(dir_);
  }
  // The form filled as a user does.
  static void Fill(const std::string& code, const std::string& group, std::array<double, 3> k,
                   const std::vector<std::pair<std::string, std::array<double, 3>>>& atoms, bool axial = true) {
    seam::Script_Fill(Form_Dialog, {Code_Field, code});
    seam::Script_Fill(Form_Dialog, {Title_Field, std::string("A test")});
    seam::Script_Fill(Form_Dialog, {Group_Field, group});
    for (int c = 0; c < 3; ++c) seam::Script_Fill_Cell(Form_Dialog, {Kvec_Grid, 1, c + 1, k[static_cast<std::size_t>(c)]});
    seam::Script_Fill(Form_Dialog, {Zone_Field, std::string("E")});
    seam::Script_Fill(Form_Dialog, {Vector_Radio, static_cast<long long>(axial ? 2 : 1)});
    seam::Script_Fill(Form_Dialog, {Atom_Count_Field, static_cast<long long>(atoms.size())});
    for (std::size_t i = 0; i < atoms.size(); ++i) {
      const int row = static_cast<int>(i) + 1;
      seam::Script_Fill_Cell(Form_Dialog, {Atom_Grid, row, 1, atoms[i].first});
      for (int c = 0; c < 3; ++c) seam::Script_Fill_Cell(Form_Dialog, {Atom_Grid, row, c + 2, atoms[i].second[static_cast<std::size_t>(c)]});
    }
  }
  fs::path dir_, here_;
  std::string path_;
};

TEST_F(GQuendal_Window, Save_Writes_What_Reads_Back_And_Run_Shows_The_Listing) {
  Fill("fe", "P 21/c", {0.5, 0.0, 0.5}, {{"Fe_10", {0.1, 0.2, 0.3}}, {"Co", {0.0, 0.0, 0.0}}});
  seam::Script_Menu_Command(Save_Command);
  std::vector<std::string> editor;
  std::string title;
  seam::Script_Menu_Command(Run_Command);
  seam::Script_Action([&] {
    const int w = State().Editor_Window;
    title = wk::Window_Title(w);
    editor = wk::Pane_Lines(w);
  });
  seam::Script_Action([] { wk::Post_Message({wk::Message_Kind::Close_Request, State().Editor_Window}); });
  EXPECT_EQ(GQuendal_Main({}), 0);
  const auto smb = Lines(dir_ / "fe.smb");
  Smb_Form_Data f;
  std::vector<std::string> notes;
  Read_Smb_Lines(smb, "fe.smb", f, notes);
  EXPECT_EQ(f.Group_Text, "P 21/c");
  EXPECT_EQ(f.K, (std::array<float, 3>{0.5f, 0.0f, 0.5f}));
  EXPECT_EQ(f.Polar_Flag, 0);
  ASSERT_EQ(f.Atom_Count, 2);
  EXPECT_EQ(f.Atoms[0].Label, "Fe_10");
  EXPECT_FLOAT_EQ(f.Atoms[0].X[2], 0.3f);
  EXPECT_EQ(title, "Quendal Text Editor");
  EXPECT_TRUE(Has(editor, " => Number of elements of G_k:   4"));
  EXPECT_TRUE(fs::exists(dir_ / "fe.zk"));
  EXPECT_EQ(seam::Unanswered_Count(), 0);
}

// quendal behind a stand-in that holds the run until the test lets it go,
// which the test does only from inside GQuendal's own thread once the
// user's drag of the window's border and a menu click have been answered
// during the run (the window keeping its fixed size).  A
// window that is not served while it waits never gets there; the stand-in
// then gives up after a minute and says so.
TEST_F(GQuendal_Window, The_Window_Is_Served_While_Quendal_Runs) {
  const fs::path bin = dir_ / "bin";
  fs::create_directories(bin);
  const char* q = std::getenv("QUENDAL_DIR");
  ASSERT_NE(q, nullptr);
  {
    std::ofstream stub(bin / "quendal");
    stub << "#!/bin/sh\n: > started.tmp && mv started.tmp started\ni=0\n"
            "while [ ! -f released ]; do\n  i=$((i+1)); [ $i -gt 1200 ] && { : > gave_up; break; }\n"
            "  sleep 0.05\ndone\nexec \"" << (fs::path(q) / "quendal").string() << "\" \"$@\"\n";
  }
  fs::permissions(bin / "quendal", fs::perms::owner_all);
  ::setenv("PATH", (bin.string() + ":" + path_).c_str(), 1);
  bool served = false;
  int width = 0, opened_width = -1;
  std::size_t windows_during_run = 99;
  std::thread user([&] {
    if (!Test_Wait::For_File(dir_ / "started")) return;
    seam::Act_When_Served([&] {
      served = true;
      seam::Resize_Window(0, 900, 700);
      seam::Click_Menu_Command(Qdl_Command);
      seam::Act_When_Served([&] {
        width = wk::Window_Width(0);
        windows_during_run = wk::Child_Windows().size();
        std::ofstream(dir_ / "released");
      });
    });
  });
  seam::Script_Action([&] { opened_width = wk::Window_Width(0); });
  Fill("fe", "P 21/c", {0.5, 0.0, 0.5}, {{"Fe", {0.1, 0.2, 0.3}}});
  seam::Script_Menu_Command(Run_Command);
  std::vector<std::string> editor;
  seam::Script_Action([&] { editor = wk::Pane_Lines(State().Editor_Window); });
  seam::Script_Action([] { wk::Post_Message({wk::Message_Kind::Close_Request, State().Editor_Window}); });
  EXPECT_EQ(GQuendal_Main({}), 0);
  user.join();
  EXPECT_TRUE(served);
  EXPECT_FALSE(fs::exists(dir_ / "gave_up"));
  EXPECT_EQ(width, opened_width);
  // The listing asked for during the run was not shown then; the run's own
  // listing was, once it ended.
  EXPECT_EQ(windows_during_run, 0u);
  EXPECT_TRUE(Has(editor, " => Number of elements of G_k:   4"));
  EXPECT_TRUE(seam::Shown_Boxes().empty());
}

// Alt and a letter open each entry of the menu bar (Alt+F the File menu)
// rather than typing the letter into the field that has the focus.
TEST_F(GQuendal_Window, Every_Entry_Of_The_Menu_Bar_Opens_By_Its_Alt_Letter) {
  seam::Script_Action([] { Menu_Mnemonics::Expect_Alt_Letters(seam::Window_Menu(0)); });
  EXPECT_EQ(GQuendal_Main({}), 0);
}

TEST_F(GQuendal_Window, Every_Tool_Button_Has_A_Picture_Of_Its_Own_And_Its_Tip) {
  seam::Script_Action([] {
    Tool_Pictures::Expect_Pictures_And_Tips(
        0,
        {{New_Command, "New Data"}, {Open_Command, "Open File"}, {Save_Command, "Save data on File"},
         {Save_As_Command, "Save Data File as..."}, {Run_Command, "Run Quendal program"},
         {View_Command, "View results of Quendal calculations"}, {Help_Command, "Help"},
         {Edit_Command, "Edit current input file"}, {Exit_Top, "Quit of program"}},
        16);
    // The buttons without a menu item have a hint of their own.
    EXPECT_EQ(seam::Tool_Button_Hint(0, View_Command), "View Calculations");
    EXPECT_EQ(seam::Tool_Button_Hint(0, Run_Command), "Run Calculations");
  });
  EXPECT_EQ(GQuendal_Main({}), 0);
}

TEST_F(GQuendal_Window, Full_Group_Block_From_The_Data_Base) {
  Fill("fg", "P 21 21 21", {0.0, 0.0, 0.0}, {{"Mn", {0.1, 0.2, 0.3}}});
  seam::Script_Fill(Form_Dialog, {Full_Irreps_Box, true});
  seam::Script_Menu_Command(Save_Command);
  EXPECT_EQ(GQuendal_Main({}), 0);
  const auto smb = Lines(dir_ / "fg.smb");
  EXPECT_TRUE(Has(smb, "FULL_GROUP_IR    4   4  1  1  1  1"));
  EXPECT_EQ(seam::Shown_Boxes().size(), 0u);
}

// At a k on a line (the twofold screw axis of P 21/c) the block comes from
// the data base's records with a parameter, and Quendal run from the
// window on it finds, irrep by irrep, as many basis functions of the atom
// as on its own computed path.
TEST_F(GQuendal_Window, Full_Group_Block_At_A_K_On_A_Line_Runs_As_The_Computed_Path) {
  // The number of basis functions of each irrep, summed over the sites
  // into which the group of k splits the atom's orbit.
  const auto counts = [](const std::vector<std::string>& zk) {
    std::map<int, int> c;
    int irrep = 0;
    for (const auto& l : zk) {
      if (l.rfind(" => Basis functions of Representation IRrep(", 0) == 0) irrep = std::stoi(l.substr(45, 2));
      if (l.rfind("    Number of basis functions:", 0) == 0) c[irrep] += std::stoi(l.substr(30));
    }
    return c;
  };
  for (const bool full : {true, false}) {
    Fill(full ? "line" : "own", "P 21/c", {0.0, 0.3, 0.0}, {{"Fe", {0.1, 0.2, 0.3}}});
    seam::Script_Fill(Form_Dialog, {Full_Irreps_Box, full});
    seam::Script_Menu_Command(Save_Command);
    seam::Script_Menu_Command(Run_Command);
    seam::Script_Action([] { wk::Post_Message({wk::Message_Kind::Close_Request, State().Editor_Window}); });
  }
  EXPECT_EQ(GQuendal_Main({}), 0);
  EXPECT_TRUE(Has(Lines(dir_ / "line.smb"), "FULL_GROUP_IR    4   2  2  2"));
  const auto line = Lines(dir_ / "line.zk"), own = Lines(dir_ / "own.zk");
  EXPECT_FALSE(counts(own).empty());
  EXPECT_EQ(counts(line), counts(own));
  EXPECT_TRUE(Has(Lines(dir_ / "line.qdl"), "  LIST OF READ GROUP OPERATORS AND PHYSICALLY IRREPS"));
  EXPECT_EQ(seam::Shown_Boxes().size(), 0u);
}

TEST_F(GQuendal_Window, Missing_Quendal_Or_Data_Base_Gets_A_Box) {
  ::setenv("PATH", "/nonexistent", 1);
  Fill("m", "P 21/c", {0.0, 0.0, 0.0}, {});
  seam::Script_Menu_Command(Run_Command);
  seam::Script_Action([] { ::setenv("KESTRANO", "/nonexistent", 1); });
  seam::Script_Fill(Form_Dialog, {Full_Irreps_Box, true});
  seam::Script_Fill(Form_Dialog, {Code_Field, std::string("n")});
  seam::Script_Menu_Command(Save_Command);
  // GQuendal goes on: a later Save without the data base works.
  seam::Script_Fill(Form_Dialog, {Full_Irreps_Box, false});
  seam::Script_Menu_Command(Save_Command);
  // Read before the program starts: KESTRANO is taken at start-up.
  ::setenv("KESTRANO", "/nonexistent", 1);
  EXPECT_EQ(GQuendal_Main({}), 0);
  const auto& boxes = seam::Shown_Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "The program quendal cannot be started: it is not found on the search path (PATH)");
  EXPECT_NE(boxes[1].text.find("/nonexistent/PIR_data.txt"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir_ / "m.smb"));
  EXPECT_TRUE(fs::exists(dir_ / "n.smb"));
}

// A field left blank or a cell that is no number: Save, Save as and Run
// show the box of each check that fails, in the order of the checks, and
// write nothing.
TEST_F(GQuendal_Window, Missing_Fields_Get_Their_Boxes_And_Stop_Every_Write) {
  const std::string code = "Codefil isn't defined", group = "Space Group isn't defined",
                    k = "K-Vector isn't defined", zone = "Brillouin zone isn't defined",
                    atoms = "Maybe some cells on Atoms informations aren't defined";
  struct Case {
    const char* what;
    std::function<void()> spoil;
    std::vector<std::string> boxes;
  };
  const auto fill = [](int field, const std::string& text) {
    return [=] { seam::Script_Fill(Form_Dialog, {field, text}); };
  };
  const auto cell = [](int grid, int row, int column, const std::string& text) {
    return [=] { seam::Script_Fill_Cell(Form_Dialog, {grid, row, column, text}); };
  };
  const Case cases[] = {
      {"code blank", fill(Code_Field, "  "), {code}},
      {"group blank", fill(Group_Field, ""), {group}},
      {"a k cell empty", cell(Kvec_Grid, 1, 2, ""), {k}},
      {"a k cell no number", cell(Kvec_Grid, 1, 3, "half"), {k}},
      {"zone blank", fill(Zone_Field, " "), {zone}},
      {"an atom's label blank", cell(Atom_Grid, 2, 1, ""), {atoms}},
      {"two atom cells no number, one box",
       [] {
         seam::Script_Fill_Cell(Form_Dialog, {Atom_Grid, 1, 2, std::string("x")});
         seam::Script_Fill_Cell(Form_Dialog, {Atom_Grid, 2, 4, std::string("")});
       },
       {atoms}},
      {"everything missing",
       [] {
         seam::Script_Fill(Form_Dialog, {Code_Field, std::string("")});
         seam::Script_Fill(Form_Dialog, {Group_Field, std::string("")});
         seam::Script_Fill_Cell(Form_Dialog, {Kvec_Grid, 1, 1, std::string("")});
         seam::Script_Fill(Form_Dialog, {Zone_Field, std::string("")});
         seam::Script_Fill_Cell(Form_Dialog, {Atom_Grid, 1, 1, std::string("")});
       },
       {code, group, k, zone, atoms}},
  };
  for (const Case& c : cases)
    for (const int command : {Save_Command, Save_As_Command, Run_Command}) {
      SCOPED_TRACE(std::string(c.what) + ", command " + std::to_string(command));
      seam::Clear_Records();
      for (const char* f : {"bad.smb", "other.smb", "bad.qdl", "bad.zk"}) fs::remove(dir_ / f);
      Fill("bad", "P 21/c", {0.5, 0.0, 0.5}, {{"Fe_1", {0.1, 0.2, 0.3}}, {"Fe_2", {0.9, 0.8, 0.7}}});
      c.spoil();
      if (command == Save_As_Command) seam::Queue_File_Answer({(dir_ / "other.smb").string()});
      seam::Script_Menu_Command(command);
      EXPECT_EQ(GQuendal_Main({}), 0);
      std::vector<std::string> shown;
      for (const auto& b : seam::Shown_Boxes()) {
        shown.push_back(b.text);
        EXPECT_EQ(b.title, "Error Message");
      }
      EXPECT_EQ(shown, c.boxes);
      EXPECT_FALSE(fs::exists(dir_ / "bad.smb"));
      EXPECT_FALSE(fs::exists(dir_ / "other.smb"));
      EXPECT_FALSE(fs::exists(dir_ / "bad.qdl"));
    }
  // The same form untouched is written.
  seam::Clear_Records();
  Fill("bad", "P 21/c", {0.5, 0.0, 0.5}, {{"Fe_1", {0.1, 0.2, 0.3}}, {"Fe_2", {0.9, 0.8, 0.7}}});
  seam::Script_Menu_Command(Save_Command);
  EXPECT_EQ(GQuendal_Main({}), 0);
  EXPECT_TRUE(seam::Shown_Boxes().empty());
  EXPECT_TRUE(fs::exists(dir_ / "bad.smb"));
}

TEST_F(GQuendal_Window, Help_Save_As_And_Open_Cancel) {
  const fs::path install = dir_ / "install";
  fs::create_directories(install / "Html");
  const char* help = std::getenv("HELP_DIR");
  fs::copy_file(fs::path(help ? help : ".") / "quendal.html", install / "Html" / "quendal.html");
  ::setenv("KESTRANO", install.c_str(), 1);
  std::string help_text;
  seam::Script_Menu_Command(Help_Command);
  seam::Script_Action([&] {
    for (int w : wk::Child_Windows()) help_text += seam::Help_Text(w);
  });
  Fill("first", "P -1", {0.0, 0.0, 0.0}, {{"Cu", {0.0, 0.0, 0.0}}});
  seam::Queue_File_Answer({(dir_ / "other.smb").string()});
  seam::Script_Menu_Command(Save_As_Command);
  std::string code_after_save_as;
  seam::Script_Action([&] { code_after_save_as = wk::Field_Text(Form_Dialog, Code_Field); });
  // Open then Cancel keeps the paths: the results of "other" still show.
  seam::Queue_File_Cancel();
  seam::Script_Menu_Command(Open_Command);
  std::string code_after_cancel;
  seam::Script_Action([&] { code_after_cancel = State().Code_Of_Files; });
  // Open of the file saved reads it back.
  seam::Queue_File_Answer({(dir_ / "other.smb").string()});
  seam::Script_Menu_Command(Open_Command);
  std::string group_after_open;
  seam::Script_Action([&] { group_after_open = wk::Field_Text(Form_Dialog, Group_Field); });
  EXPECT_EQ(GQuendal_Main({}), 0);
  EXPECT_NE(help_text.find("Quendal and GQuendal"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir_ / "other.smb"));
  EXPECT_FALSE(fs::exists(dir_ / "first.smb"));
  EXPECT_EQ(code_after_save_as, "first");
  EXPECT_EQ(code_after_cancel, (dir_ / "other").string());
  EXPECT_EQ(group_after_open, "P -1");
}

// The window opens at its corner with the size of its form, which the user
// cannot change (no sizing border, no maximise button).
TEST_F(GQuendal_Window, The_Window_Opens_At_Its_Corner_With_A_Fixed_Size) {
  std::pair<int, int> corner{-1, -1};
  bool fixed = false;
  seam::Script_Action([&] {
    corner = seam::Window_Corner(0);
    fixed = seam::Window_Fixed_Size(0);
  });
  EXPECT_EQ(GQuendal_Main({}), 0);
  EXPECT_EQ(corner, (std::pair<int, int>{15, 15}));
  EXPECT_TRUE(fixed);
}

// The client area is the form at the size its layout asks for: the form
// is not cut below the least size that lays out its fields, and no blank
// band lies beside or below it; a drag of the border changes nothing.
TEST_F(GQuendal_Window, The_Window_Takes_The_Size_Of_Its_Form) {
  seam::Embedded_Sizes opened, dragged;
  seam::Script_Action([&] { opened = seam::Embedded_Dialog_Sizes(Form_Dialog); });
  seam::Script_Resize(0, 1200, 1000);
  seam::Script_Action([&] { dragged = seam::Embedded_Dialog_Sizes(Form_Dialog); });
  EXPECT_EQ(GQuendal_Main({}), 0);
  using Size = std::pair<int, int>;
  for (const auto& s : {opened, dragged}) {
    const Size form{s.width, s.height};
    EXPECT_EQ(form, Size(s.own_width, s.own_height));
    EXPECT_EQ(form, Size(s.client_width, s.client_height));
    EXPECT_GE(s.width, s.least_width);
    EXPECT_GE(s.height, s.least_height);
    EXPECT_GT(s.least_height, 0);
  }
  EXPECT_EQ(Size(dragged.width, dragged.height), Size(opened.width, opened.height));
}

// A file named at start is read where it lies, and the program stays in
// the folder it was started in, where Save writes; a file opened through
// the selector makes its folder the working one, where the next Save writes.
TEST_F(GQuendal_Window, Only_A_File_Chosen_In_A_Selector_Changes_The_Working_Folder) {
  fs::create_directories(dir_ / "elsewhere");
  fs::create_directories(dir_ / "opened");
  std::ofstream(dir_ / "elsewhere" / "e.smb") << "TITLE e\nSPGR P 1\nKVEC 0 0 0 GM\n";
  std::ofstream(dir_ / "opened" / "o.smb") << "TITLE o\nSPGR P -1\nKVEC 0 0 0 GM\n";
  std::string folder_at_start, folder_after_open;
  seam::Script_Action([&] { folder_at_start = wk::Field_Text(Form_Dialog, Directory_Field); });
  seam::Script_Menu_Command(Save_Command);
  seam::Queue_File_Answer({(dir_ / "opened" / "o.smb").string()});
  seam::Script_Menu_Command(Open_Command);
  seam::Script_Action([&] { folder_after_open = wk::Field_Text(Form_Dialog, Directory_Field); });
  seam::Script_Fill(Form_Dialog, {Title_Field, std::string("o saved")});
  seam::Script_Menu_Command(Save_Command);
  // The save selector of Save as makes its folder the working one too.
  fs::create_directories(dir_ / "saved");
  seam::Queue_File_Answer({(dir_ / "saved" / "as.smb").string()});
  seam::Script_Menu_Command(Save_As_Command);
  std::string folder_after_save_as;
  seam::Script_Action([&] { folder_after_save_as = fs::current_path().string(); });
  EXPECT_EQ(GQuendal_Main({(dir_ / "elsewhere" / "e.smb").string()}), 0);
  EXPECT_EQ(fs::path(folder_after_save_as), dir_ / "saved");
  EXPECT_TRUE(fs::exists(dir_ / "saved" / "as.smb"));
  EXPECT_EQ(fs::path(folder_at_start), dir_);
  EXPECT_TRUE(Has(Lines(dir_ / "e.smb"), "TITLE e"));
  EXPECT_EQ(Lines(dir_ / "elsewhere" / "e.smb").size(), 3u);  // as it was
  EXPECT_EQ(fs::path(folder_after_open), dir_ / "opened");
  EXPECT_TRUE(Has(Lines(dir_ / "opened" / "o.smb"), "TITLE o saved"));
  EXPECT_FALSE(fs::exists(dir_ / "o.smb"));
  EXPECT_TRUE(seam::Shown_Boxes().empty());
}

// The atom grid at start, after a file of two atoms, after New and under
// the atom-count spinner: its rows, the labels of some of them, and
// whether it takes input.
TEST_F(GQuendal_Window, The_Atom_Grid_Rows_At_Start_And_After_Each_Change) {
  struct Look {
    int rows;
    std::vector<std::string> labels;  // rows 1 to 4 (and beyond the grid: "")
    bool enabled;
  };
  auto look = [] {
    Look l{wk::Grid_Rows(Form_Dialog, Atom_Grid), {}, wk::Field_Enabled(Form_Dialog, Atom_Grid)};
    for (int r : {1, 2, 3, 4, 24})
      l.labels.push_back(wk::Grid_Row_Label(Form_Dialog, Atom_Grid, r));
    return l;
  };
  std::ofstream(dir_ / "two.smb")
      << "TITLE two\nSPGR P 1\nKVEC 0 0 0 GM\nATOM Fe Fe 0.1 0.2 0.3\nATOM O O 0.5 0.5 0.5\n";
  std::vector<Look> looks;
  seam::Script_Action([&] { looks.push_back(look()); });
  seam::Queue_File_Answer({(dir_ / "two.smb").string()});
  seam::Script_Menu_Command(Open_Command);
  seam::Script_Action([&] { looks.push_back(look()); });
  seam::Script_Menu_Command(New_Command);
  seam::Script_Action([&] { looks.push_back(look()); });
  seam::Script_Fill(Form_Dialog, {Atom_Count_Field, 4LL});
  seam::Script_Action([&] { looks.push_back(look()); });
  seam::Script_Fill(Form_Dialog, {Atom_Count_Field, 0LL});
  seam::Script_Action([&] { looks.push_back(look()); });
  EXPECT_EQ(GQuendal_Main({}), 0);
  const std::vector<Look> wanted = {
      {24, {"Atom #1", "Atom #2", "Atom #3", "", ""}, false},       // at start
      {2, {"Atom #1", "Atom #2", "", "", ""}, true},                // two atoms read
      {2, {"Atom #1", "Atom #2", "", "", ""}, false},               // New: greyed, rows kept
      {4, {"Atom #1", "Atom #2", "Atom #3", "Atom #4", ""}, true},  // spinner at 4
      {3, {"Atom #1", "Atom #2", "Atom #3", "", ""}, false}};       // spinner at 0
  ASSERT_EQ(looks.size(), wanted.size());
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(looks[i].rows, wanted[i].rows);
    EXPECT_EQ(looks[i].labels, wanted[i].labels);
    EXPECT_EQ(looks[i].enabled, wanted[i].enabled);
  }
  EXPECT_TRUE(seam::Shown_Boxes().empty());
}

// Save as writes the chosen file but leaves the code shown in the form, so
// that the next Save writes under that code again.
TEST_F(GQuendal_Window, Save_As_Leaves_The_Code_Of_The_Form_For_The_Next_Save) {
  std::ofstream(dir_ / "r.smb") << "TITLE first title\nSPGR P 1\nKVEC 0 0 0 GM\n";
  seam::Queue_File_Answer({(dir_ / "other.smb").string()});
  seam::Script_Menu_Command(Save_As_Command);
  std::string code_shown;
  seam::Script_Action([&] { code_shown = wk::Field_Text(Form_Dialog, Code_Field); });
  seam::Script_Fill(Form_Dialog, {Title_Field, std::string("second title")});
  seam::Script_Menu_Command(Save_Command);
  EXPECT_EQ(GQuendal_Main({(dir_ / "r.smb").string()}), 0);
  EXPECT_EQ(code_shown, "r");
  EXPECT_TRUE(Has(Lines(dir_ / "other.smb"), "TITLE first title"));
  EXPECT_TRUE(Has(Lines(dir_ / "r.smb"), "TITLE second title"));
  EXPECT_TRUE(seam::Shown_Boxes().empty());
}

// The zone label's field takes two characters, as the label has: a third
// one typed is not taken, and the file holds the two.
TEST_F(GQuendal_Window, The_Zone_Field_Takes_Two_Characters) {
  Fill("z", "P 1", {0.0, 0.0, 0.0}, {});
  seam::Script_Fill(Form_Dialog, {Zone_Field, std::string("GMX")});
  std::string zone;
  seam::Script_Action([&] { zone = wk::Field_Text(Form_Dialog, Zone_Field); });
  seam::Script_Menu_Command(Save_Command);
  EXPECT_EQ(GQuendal_Main({}), 0);
  EXPECT_EQ(zone, "GM");
  EXPECT_TRUE(Has(Lines(dir_ / "z.smb"), "KVEC   0.0000  0.0000  0.0000 GM"));
}

// A binary file, an empty one, one of blank lines and a text of no Quendal
// lines, each opened over a file read before: the box names the file (and
// the line), the form keeps what it showed and Save goes on writing the
// file read before.
TEST_F(GQuendal_Window, A_Binary_Empty_Or_Random_File_Is_Named_And_The_Form_Stays) {
  std::ofstream(dir_ / "good.smb") << "TITLE good\nSPGR P 21/c\nKVEC 0.5 0.0 0.5 E\nATOM Fe Fe 0.1 0.2 0.3\n";
  std::ofstream(dir_ / "junk.smb", std::ios::binary) << std::string("TITLE junk\n\x7f" "ELF\x02\x01\0\0\n", 19);
  std::ofstream(dir_ / "empty.smb").flush();
  std::ofstream(dir_ / "blank.smb") << "\n   \n\t\n";
  std::ofstream(dir_ / "words.smb") << "! notes\n\nThe quick brown fox\njumps over 3 dogs\n";
  const std::vector<std::string> files = {"good.smb", "junk.smb", "empty.smb", "blank.smb",
                                          "words.smb"};
  std::vector<std::string> titles, groups, codes;
  std::vector<long long> atoms;
  for (const std::string& f : files) {
    seam::Queue_File_Answer({(dir_ / f).string()});
    seam::Script_Menu_Command(Open_Command);
    seam::Script_Action([&] {
      titles.push_back(wk::Field_Text(Form_Dialog, Title_Field));
      groups.push_back(wk::Field_Text(Form_Dialog, Group_Field));
      codes.push_back(State().Code_Of_Files);
      atoms.push_back(wk::Field_Integer(Form_Dialog, Atom_Count_Field));
    });
  }
  seam::Script_Menu_Command(Save_Command);
  EXPECT_EQ(GQuendal_Main({}), 0);
  std::vector<std::string> boxes;
  for (const auto& b : seam::Shown_Boxes()) boxes.push_back(b.text);
  EXPECT_EQ(boxes, (std::vector<std::string>{
                       "junk.smb, line 2: binary data, not the text of a Quendal input file",
                       "empty.smb: an empty file, not a Quendal input file",
                       "blank.smb: an empty file, not a Quendal input file",
                       "words.smb, line 3: \"The quick brown fox\" is not a line of a Quendal "
                       "input file, and no "
                       "line of the file is (TITLE, SPGR, GEN, KVEC, BASIR, ATOM or SUBL)"}));
  const std::size_t n = files.size();
  EXPECT_EQ(titles, std::vector<std::string>(n, "good"));
  EXPECT_EQ(groups, std::vector<std::string>(n, "P 21/c"));
  EXPECT_EQ(codes, std::vector<std::string>(n, "good"));
  EXPECT_EQ(atoms, std::vector<long long>(n, 1));
  EXPECT_TRUE(Has(Lines(dir_ / "good.smb"), "SPGR  P 21/c"));
  EXPECT_FALSE(Has(Lines(dir_ / "junk.smb"), "SPGR"));
  EXPECT_TRUE(Lines(dir_ / "empty.smb").empty());
}

// A file named on the command line that is not there: the box of its own
// words, and an empty form.
TEST_F(GQuendal_Window, A_Missing_File_At_Start_Gets_Its_Box) {
  std::string title = "unset";
  seam::Script_Action([&] { title = wk::Field_Text(Form_Dialog, Title_Field); });
  EXPECT_EQ(GQuendal_Main({(dir_ / "missing.smb").string()}), 0);
  std::vector<std::string> boxes;
  for (const auto& b : seam::Shown_Boxes()) boxes.push_back(b.text);
  EXPECT_EQ(boxes, std::vector<std::string>{"File not exists"});
  EXPECT_EQ(title, "");
}

// Open of a name with no file behind it (typed in the selector): the same
// box as at start, and the form and the paths of the file read before.
TEST_F(GQuendal_Window, A_Missing_File_Chosen_In_Open_Gets_Its_Box_And_The_Form_Stays) {
  std::ofstream(dir_ / "kept.smb") << "TITLE kept\nSPGR P -1\nKVEC 0 0 0 GM\n";
  seam::Queue_File_Answer({(dir_ / "nothere.smb").string()});
  seam::Script_Menu_Command(Open_Command);
  std::string title = "unset", code, path;
  seam::Script_Action([&] {
    title = wk::Field_Text(Form_Dialog, Title_Field);
    code = State().Code_Of_Files;
    path = State().Path_Without_Extension;
  });
  EXPECT_EQ(GQuendal_Main({(dir_ / "kept.smb").string()}), 0);
  std::vector<std::pair<std::string, std::string>> boxes;
  for (const auto& b : seam::Shown_Boxes()) boxes.emplace_back(b.title, b.text);
  EXPECT_EQ(
      boxes,
      (std::vector<std::pair<std::string, std::string>>{{"Error Message", "File not exists"}}));
  EXPECT_EQ(title, "kept");
  EXPECT_EQ(code, "kept");
  EXPECT_EQ(path, (dir_ / "kept").string());
  EXPECT_EQ(seam::Unanswered_Count(), 0);
}

// Open of a file of keywords as users' machines and editors hand it over
// (CRLF line ends, a byte-order mark, trailing blanks, no newline at the
// end, tabs for blanks, indented, comment and blank lines, keywords in any
// case, line ends of a lone CR): the form of the plain file.
TEST_F(GQuendal_Window, Every_Variant_Of_A_File_Opens_To_The_Plain_Files_Form) {
  using namespace Text_Variants;
  const std::string plain =
      "TITLE P 21/c at Z\nSPGR P 21/c\nKVEC 0.0 0.0 0.5 Z\nBASIR AXIAL\nATOM Fe1 Fe 0.1 0.2 0.3\n"
      "ATOM O1 O 0.25 0.5 0.75\n";
  const auto form_text = [] {
    const Smb_Form_Data& f = State().Form;
    std::string t = f.Title + "|" + f.Group_Text + "|" + f.Zone_Label + "|" + std::to_string(f.Polar_Flag) +
                    std::to_string(f.Atom_Count);
    for (float k : f.K) t += " " + std::to_string(k);
    for (int a = 0; a < f.Atom_Count; ++a) {
      t += " " + f.Atoms[static_cast<std::size_t>(a)].Label;
      for (float x : f.Atoms[static_cast<std::size_t>(a)].X) t += " " + std::to_string(x);
    }
    return t;
  };
  Keyword_File file;
  file.keyword = Every_Line;
  file.capitals = true;
  file.lone_cr_reads = true;
  const std::vector<Case> cases = Keyword_File_Cases(file);
  std::map<std::string, std::string> forms;
  const auto open = [&](const std::string& name, const std::string& text) {
    std::ofstream(dir_ / (name + ".smb"), std::ios::binary) << text;
    seam::Queue_File_Answer({(dir_ / (name + ".smb")).string()});
    seam::Script_Menu_Command(Open_Command);
    seam::Script_Action([&, name] { forms[name] = form_text(); });
  };
  open("plain", plain);
  For_Each_Case(cases, plain, [&](const Case& c, const std::string& text) { open(c.variant.name, text); });
  open(Awkward_Name("plain"), plain);
  EXPECT_EQ(GQuendal_Main({}), 0);
  EXPECT_TRUE(seam::Shown_Boxes().empty());
  ASSERT_NE(forms["plain"].find("P 21/c"), std::string::npos) << forms["plain"];
  for (const Case& c : cases) EXPECT_TRUE(forms[c.variant.name] == forms["plain"] && c.reads) << c.variant.name << ": " << forms[c.variant.name];
  EXPECT_EQ(forms[Awkward_Name("plain")], forms["plain"]);
}

}  // namespace
