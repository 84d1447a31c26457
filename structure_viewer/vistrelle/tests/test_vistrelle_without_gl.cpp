// Vistrelle on displays without OpenGL, where it crashed at its window's
// first flush: Qt's offscreen platform (this test run with
// QT_QPA_PLATFORM=offscreen) and an X display whose GL Qt cannot use
// (xvfb-run with QT_XCB_GL_INTEGRATION=none, as on a remote display without
// GLX).  Whole runs of the viewer's main program, with a scene file and
// without: it says in a box that there is no 3D view and goes on, the scene
// read, shown in the dialogs and saved; Export Graphics says why it makes
// no picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "structure_viewer/vistrelle/vistrelle_dialogs.h"
#include "structure_viewer/vistrelle/vistrelle_window.h"
#include "structure_viewer/vistrelle/vtl_reader.h"
#include "support/menu_mnemonics.h"
#include "support/test_files.h"
#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"

// The suite is named after the display the build runs it on.
#ifndef DISPLAY_SUITE
#define DISPLAY_SUITE Vistrelle_Offscreen
#endif

namespace {

namespace fs = std::filesystem;
namespace wk = Window_Kit;
namespace seam = Window_Kit::Test_Seam;
namespace dlg = Vistrelle::Dialogs;
using Vistrelle::Viewer;

const char* Rock_Salt =
    "CELL 5.64 5.64 5.64 90 90 90\n"
    "SPACEG F m -3 m\n"
    "BOX -0.1 1.1 -0.1 1.1 -0.1 0.1\n"
    "ATOM Na1 NA 0 0 0 RADIUS 0.8 COLOR 1 0 0 1\n"
    "ATOM Cl1 CL 0.5 0.5 0.5\n"
    "BOND Na1 Cl1 0.0 3.0\n";

std::vector<std::string> Box_Texts() {
  std::vector<std::string> t;
  for (const auto& b : seam::Shown_Boxes()) t.push_back(b.text);
  return t;
}

class DISPLAY_SUITE : public ::testing::Test {
 protected:
  void SetUp() override {
    seam::Clear_Records();
    dir_ = Test_Files::Temp_Dir("vistrelle_without_gl");
    std::ofstream(dir_ / "rocksalt.vtl") << Rock_Salt;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(DISPLAY_SUITE, ASceneFileIsReadShownInTheDialogsAndSaved) {
  const fs::path saved = dir_ / "saved.vtl";
  int atoms = 0;
  bool dialog_shown = false;
  std::string label;
  std::vector<std::string> items;
  seam::Script_Action([&] { atoms = Viewer().Scene.Atoms.Count(); });
  seam::Script_Menu_Command(Vistrelle::Command::Atoms);
  seam::Script_Action([&] {
    dialog_shown = wk::Dialog_Shown(dlg::Id::Atoms);
    items = wk::Field_Items(dlg::Id::Atoms, dlg::Field::Atom_List);
    label = wk::Field_Text(dlg::Id::Atoms, dlg::Field::Atom_Label);
  });
  seam::Script_Action([&] { seam::Queue_File_Answer({saved.string()}); });
  seam::Script_Menu_Command(Vistrelle::Command::Save_As);
  seam::Script_Menu_Command(Vistrelle::Command::Export_Graphics);
  seam::Script_Menu_Command(Vistrelle::Command::Exit);
  Vistrelle::Vistrelle_Main({(dir_ / "rocksalt.vtl").string()});

  EXPECT_FALSE(wk::Has_GL_Pane(0));
  EXPECT_EQ(Box_Texts(),
            (std::vector<std::string>{std::string(wk::No_GL_Text), std::string(wk::No_GL_Text)}));
  EXPECT_EQ(atoms, 2);
  EXPECT_TRUE(dialog_shown);
  // The two atoms and the entry for a new one; the page shows the last atom.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0], "NA Na1       ");
  EXPECT_EQ(label, "Cl1");
  // Only Save as asked for a file: Export Graphics said why it makes none.
  ASSERT_EQ(seam::Shown_File_Selectors().size(), 1u);
  EXPECT_EQ(seam::Shown_File_Selectors()[0].mode, wk::File_Mode::Save);
  Vtl_Scene::Scene back;
  const Vtl_Reader::Read_Result r = Vtl_Reader::Read_Vtl_File(saved.string(), back, true);
  ASSERT_TRUE(r.Ok) << r.Message;
  EXPECT_EQ(back.Atoms.Count(), 2);
  EXPECT_EQ(seam::Unanswered_Count(), 0);
}

TEST_F(DISPLAY_SUITE, WithoutAFileTheUserOpensOne) {
  int atoms = -1;
  seam::Script_Action([&] { seam::Queue_File_Answer({(dir_ / "rocksalt.vtl").string()}); });
  seam::Script_Menu_Command(Vistrelle::Command::Open);
  seam::Script_Action([&] { atoms = Viewer().Scene.Atoms.Count(); });
  seam::Script_Menu_Command(Vistrelle::Command::Exit);
  Vistrelle::Vistrelle_Main({});
  EXPECT_EQ(Box_Texts(), std::vector<std::string>{std::string(wk::No_GL_Text)});
  EXPECT_EQ(atoms, 2);
  EXPECT_EQ(seam::Unanswered_Count(), 0);
  ASSERT_EQ(seam::Shown_File_Selectors().size(), 1u);
  EXPECT_EQ(seam::Shown_File_Selectors()[0].title, "Open Vistrelle files");
  EXPECT_EQ(seam::Shown_File_Selectors()[0].filter, "Vistrelle Input File (*.vtl or *.cfl))|*.vtl;*.cfl|");
}

// Alt and a letter open each entry of the menu bar (Alt+C the crystal
// structure's menu).
TEST_F(DISPLAY_SUITE, EveryEntryOfTheMenuBarOpensByItsAltLetter) {
  seam::Script_Action([] { Menu_Mnemonics::Expect_Alt_Letters(seam::Window_Menu(0)); });
  seam::Script_Menu_Command(Vistrelle::Command::Exit);
  Vistrelle::Vistrelle_Main({});
}

// The menu's New and the file bar's New File are there and start nothing:
// no box, no file selector, the scene and its file as they were.
TEST_F(DISPLAY_SUITE, NewAndNewFileAreOfferedAndStartNothing) {
  std::string path;
  std::vector<std::string> file_bar;
  int atoms = -1;
  std::string file;
  std::vector<std::string> by_number;
  seam::Script_Action([&] {
    path = seam::Menu_Path(Vistrelle::Command::New);
    file_bar = seam::Tool_Button_Tips(0, 1);
    // The file bar's buttons carry their own numbers, 40115 to 40121.
    for (int c : {40115, 40117, 40118, 40119, 40120, 40121}) by_number.push_back(seam::Tool_Button_Tip(0, c));
  });
  seam::Script_Menu_Command(Vistrelle::Command::New);
  seam::Script_Menu_Command(Vistrelle::Command::New_File);
  seam::Script_Action([&] {
    atoms = Viewer().Scene.Atoms.Count();
    file = Viewer().File_Name;
  });
  seam::Script_Menu_Command(Vistrelle::Command::Exit);
  Vistrelle::Vistrelle_Main({(dir_ / "rocksalt.vtl").string()});
  EXPECT_EQ(path, "&File > &New");
  EXPECT_EQ(file_bar, (std::vector<std::string>{"New File", "Open File", "Reload File", "Save File",
                                                "Save as ...", "Edit *.vtl file"}));
  EXPECT_EQ(by_number, file_bar);
  EXPECT_EQ(Box_Texts(), std::vector<std::string>{std::string(wk::No_GL_Text)});
  EXPECT_TRUE(seam::Shown_File_Selectors().empty());
  EXPECT_EQ(atoms, 2);
  EXPECT_EQ(file, (dir_ / "rocksalt.vtl").string());
}

// The panel's five buttons (the three mouse modes, re-centring and
// continuous reading) each show a picture of their own, none blank, with
// their captions as tips.
TEST_F(DISPLAY_SUITE, ThePanelButtonsShowPicturesOfTheirOwnWithTheirCaptionsAsTips) {
  struct Shown {
    std::string name;
    seam::Image picture;
    std::string tip;
  };
  std::vector<Shown> shown;
  seam::Script_Action([&] {
    const char* modes[] = {"rotate", "zoom", "pan"};
    for (int k = 1; k <= 3; ++k)
      shown.push_back({modes[k - 1],
                       seam::Field_Item_Picture(dlg::Id::Panel, dlg::Field::Mouse_Mode, k),
                       seam::Field_Item_Tip(dlg::Id::Panel, dlg::Field::Mouse_Mode, k)});
    shown.push_back({"centre", seam::Field_Picture(dlg::Id::Panel, dlg::Field::Recentre),
                     seam::Field_Tip(dlg::Id::Panel, dlg::Field::Recentre)});
    shown.push_back({"continuous", seam::Field_Picture(dlg::Id::Panel, dlg::Field::Continuous),
                     seam::Field_Tip(dlg::Id::Panel, dlg::Field::Continuous)});
  });
  seam::Script_Menu_Command(Vistrelle::Command::Exit);
  Vistrelle::Vistrelle_Main({});
  ASSERT_EQ(shown.size(), 5u);
  const std::vector<std::string> tips = {"Rotate", "Zoom", "Pan", "Centre", "Read continuous"};
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const seam::Image& p = shown[i].picture;
    EXPECT_EQ(shown[i].tip, tips[i]) << shown[i].name;
    ASSERT_GT(p.width * p.height, 0) << shown[i].name;
    // Not one colour all over: something is drawn on the background.
    const auto first = p.pixels.front();
    EXPECT_TRUE(std::any_of(p.pixels.begin(), p.pixels.end(), [first](auto c) {
      return c != first;
    })) << shown[i].name;
    for (std::size_t j = 0; j < i; ++j)
      EXPECT_NE(p.pixels, shown[j].picture.pixels) << shown[i].name << " and " << shown[j].name;
  }
}

// At start the splash picture stands, modeless, centred on the screen a
// little low, through a pause of two seconds (taken at once under the
// seam), before the panel is shown; then it is hidden.
TEST_F(DISPLAY_SUITE, TheSplashStandsThroughItsPauseAndIsThenHidden) {
  bool up = false, panel_up = true, up_after = true;
  std::pair<int, int> corner{-1, -1};
  seam::Queue_Pause_Look([&] {
    up = wk::Dialog_Shown(dlg::Id::Splash);
    corner = seam::Window_Corner(dlg::Id::Splash);
    panel_up = wk::Dialog_Shown(dlg::Id::Panel);
  });
  seam::Script_Action([&] { up_after = wk::Dialog_Shown(dlg::Id::Splash); });
  seam::Script_Menu_Command(Vistrelle::Command::Exit);
  Vistrelle::Vistrelle_Main({});
  EXPECT_EQ(seam::Pauses_Taken(), std::vector<int>{2000});
  EXPECT_TRUE(up);
  EXPECT_FALSE(panel_up);
  EXPECT_EQ(corner, (std::pair<int, int>{(wk::Screen_Width() - 483) / 2,
                                         (wk::Screen_Height() - 427) / 2 + 42}));
  EXPECT_FALSE(up_after);
}

// The drawing panel of the main window: its radio buttons choose the mouse
// mode, its button centres the structure again, its check box turns
// continuous reading on and off, and its status field shows the file name
// or "READ CONTINUOUS".  There is no menu for these.
TEST_F(DISPLAY_SUITE, ThePanelChoosesTheModeRecentresAndReadsContinuously) {
  using Vistrelle::Mouse_Mode;
  const std::string file = (dir_ / "rocksalt.vtl").string();
  struct Row {
    const char* what;
    std::function<void()> act;
    Mouse_Mode mode;
    bool continuous;
    std::string status;
  };
  auto fill = [](int field, seam::Field_Value v) {
    return [=] { seam::Script_Fill(dlg::Id::Panel, {field, v}); };
  };
  const std::vector<Row> rows = {
      {"at start", [] {}, Mouse_Mode::Rotate, false, file},
      {"zoom", fill(dlg::Field::Mouse_Mode, 2LL), Mouse_Mode::Zoom, false, file},
      {"pan", fill(dlg::Field::Mouse_Mode, 3LL), Mouse_Mode::Pan, false, file},
      {"continuous on", fill(dlg::Field::Continuous, true), Mouse_Mode::Pan, true, "READ CONTINUOUS"},
      {"continuous off", fill(dlg::Field::Continuous, false), Mouse_Mode::Pan, false, file},
      {"rotate", fill(dlg::Field::Mouse_Mode, 1LL), Mouse_Mode::Rotate, false, file},
  };
  struct Seen {
    Mouse_Mode mode;
    bool continuous;
    std::string status;
  };
  std::vector<Seen> seen;
  for (const Row& r : rows) {
    r.act();
    seam::Script_Action([&] {
      seen.push_back({Viewer().Mode, Viewer().Continuous_Read,
                      wk::Field_Text(dlg::Id::Panel, dlg::Field::Status)});
    });
  }
  bool embedded = false;
  std::array<int, 2> pan_before{}, pan_after{1, 1};
  std::string view_menu = "not looked at";
  bool push_like = false;
  seam::Script_Action([&] {
    embedded = wk::Dialog_Shown(dlg::Id::Panel);
    // The mode choices and the continuous box are buttons that stay pressed.
    push_like = seam::Field_Push_Like(dlg::Id::Panel, dlg::Field::Mouse_Mode) &&
                seam::Field_Push_Like(dlg::Id::Panel, dlg::Field::Continuous);
    view_menu = seam::Menu_Path(dlg::Field::Mouse_Mode);
    Viewer().Scene.View.Pan = {4, -3};
    pan_before = Viewer().Scene.View.Pan;
  });
  seam::Script_Button(dlg::Id::Panel, dlg::Field::Recentre);
  seam::Script_Action([&] { pan_after = Viewer().Scene.View.Pan; });
  seam::Script_Menu_Command(Vistrelle::Command::Exit);
  Vistrelle::Vistrelle_Main({file});
  EXPECT_TRUE(embedded);
  EXPECT_TRUE(push_like);
  EXPECT_EQ(view_menu, "");
  EXPECT_EQ(pan_before, (std::array<int, 2>{4, -3}));
  EXPECT_EQ(pan_after, (std::array<int, 2>{0, 0}));
  ASSERT_EQ(seen.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(seen[i].mode, rows[i].mode) << rows[i].what;
    EXPECT_EQ(seen[i].continuous, rows[i].continuous) << rows[i].what;
    EXPECT_EQ(seen[i].status, rows[i].status) << rows[i].what;
  }
}

// About shows its dialog modal: the program's name and version, and the
// loop goes on once its OK closes it.
TEST_F(DISPLAY_SUITE, AboutShowsItsDialogUntilItIsClosed) {
  std::vector<std::string> texts;
  bool up_after = true;
  seam::Queue_Dialog_Answer({.dialog = dlg::Id::About, .button = wk::OK_Button, .look = [&] {
    texts = seam::Laid_Out_Captions(dlg::Id::About);
  }});
  seam::Script_Menu_Command(Vistrelle::Command::About);
  seam::Script_Action([&] { up_after = wk::Dialog_Shown(dlg::Id::About); });
  seam::Script_Menu_Command(Vistrelle::Command::Exit);
  Vistrelle::Vistrelle_Main({});
  ASSERT_EQ(seam::Shown_Dialogs().size(), 1u);
  EXPECT_EQ(seam::Shown_Dialogs()[0].dialog, dlg::Id::About);
  EXPECT_EQ(seam::Shown_Dialogs()[0].title, "About Vistrelle");
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Vistrelle Ver-2.0"), texts.end());
  EXPECT_FALSE(up_after);
  EXPECT_EQ(Box_Texts(), std::vector<std::string>{std::string(wk::No_GL_Text)});
  EXPECT_EQ(seam::Unanswered_Count(), 0);
}

// The manual with a blank installation directory: no help window, and a box
// that says why.
TEST_F(DISPLAY_SUITE, TheManualWithoutAnInstallationSaysWhy) {
  ::setenv("KESTRANO", "  ", 1);
  std::size_t windows = 99;
  seam::Script_Menu_Command(Vistrelle::Command::Manual);
  seam::Script_Action([&] { windows = wk::Child_Windows().size(); });
  seam::Script_Menu_Command(Vistrelle::Command::Exit);
  Vistrelle::Vistrelle_Main({});
  ::unsetenv("KESTRANO");
  EXPECT_EQ(windows, 0u);
  EXPECT_EQ(Box_Texts(),
            (std::vector<std::string>{
                std::string(wk::No_GL_Text),
                "The manual cannot be shown: KESTRANO does not name the installation directory"}));
}

}  // namespace
