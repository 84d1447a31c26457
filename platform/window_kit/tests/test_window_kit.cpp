// The window kit on real (offscreen) Qt widgets, driven through its test
// seam as a user would drive it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>

#include "support/test_files.h"
#include "window_kit/window_kit.h"
#include "window_kit/window_kit_internal.h"
#include "window_kit/window_kit_test_seam.h"

namespace wk = Window_Kit;
namespace seam = Window_Kit::Test_Seam;

namespace {

class Window_Kit_Test : public ::testing::Test {
 protected:
  void SetUp() override { seam::Clear_Records(); }
  void TearDown() override {
    EXPECT_EQ(seam::Unanswered_Count(), 0);
    wk::Close_Root_Window();
    for (int w : wk::Child_Windows()) wk::Close_Window(w);
    while (wk::Poll_Message()) {
    }
  }
};

std::filesystem::path Temp_Dir() { return Test_Files::Temp_Dir("window_kit_test"); }
using Test_Files::Read_File;

wk::Menu Test_Menu() {
  return {wk::Popup("&File",
                    {wk::Item(40001, "Load", "Load a file"), wk::Item(40007, "Edit PCR"),
                     wk::Separator(), wk::Item(40004, "Exit")},
                    40100),
          wk::Popup("Mode", {wk::Check_Item(40005, "Sequential", false),
                             wk::Check_Item(40006, "Normal", true)})};
}

TEST_F(Window_Kit_Test, MenuCommandsReachTheirHandlersAndCloseRequestRunsExit) {
  wk::Open_Root_Window(
      {.title = "Kestrano Program", .width = 640, .height = 480, .menu = Test_Menu()});
  EXPECT_EQ(wk::Window_Title(0), "Kestrano Program");
  wk::Set_Menu_Enabled(40007, false);

  std::vector<int> ran;
  wk::Loop_Handlers h;
  h.commands[40001] = [&] { ran.push_back(40001); };
  h.commands[40005] = [&] {
    ran.push_back(40005);
    wk::Set_Menu_Checked(40005, true);
    wk::Set_Menu_Checked(40006, false);
  };
  h.commands[40007] = [&] { ran.push_back(40007); };
  h.commands[40004] = [&] {
    ran.push_back(40004);
    wk::End_Message_Loop();
  };
  h.exit_command = 40004;
  int others = 0;
  h.other = [&](const wk::Message& m) {
    if (m.kind == wk::Message_Kind::Menu_Command) ++others;
  };

  seam::Script_Menu_Command(40001);
  seam::Script_Menu_Command(40007);  // greyed: the click does nothing
  seam::Script_Menu_Command(40005);
  seam::Script_Menu_Command(40006);  // no handler: goes to `other`
  // then the script is used up and the seam closes the root window
  wk::Run_Message_Loop(h);

  EXPECT_EQ(ran, (std::vector<int>{40001, 40005, 40004}));
  EXPECT_EQ(others, 1);
  EXPECT_TRUE(wk::Menu_Checked(40005));
  EXPECT_FALSE(wk::Menu_Checked(40006));
}

TEST_F(Window_Kit_Test, MenuStateByNumberCoversItemsPopupsAndToolButtons) {
  wk::Open_Root_Window({.title = "t",
                        .menu = Test_Menu(),
                        .tool_bars = {{.buttons = {{40001, "Open Data File", 1},
                                                   {0, "", 0},
                                                   {40102, "GHarmesk Program", 2}}}}});
  // Each menu state change by number, read back.
  wk::Set_Menu_Text(40001, "Load...");
  EXPECT_EQ(wk::Menu_Text(40001), "Load...");
  wk::Set_Menu_Enabled(40100, false);  // the whole File popup
  EXPECT_FALSE(wk::Menu_Enabled(40100));
  EXPECT_TRUE(wk::Menu_Enabled(40001));
  wk::Set_Menu_Enabled(40001, false);  // the menu item and its tool button
  EXPECT_FALSE(wk::Menu_Enabled(40001));
  EXPECT_TRUE(wk::Menu_Enabled(40102));
  EXPECT_EQ(wk::Menu_Text(40102), "GHarmesk Program");
  EXPECT_EQ(wk::Menu_Text(99999), "");
  EXPECT_FALSE(wk::Menu_Enabled(99999));

  // A popup refilled (recent files): the old entries are gone, the new ones send.
  wk::Set_Popup_Items(40100, {wk::Item(40038, "1. a.dat"), wk::Item(40067, "2. b.dat")});
  EXPECT_EQ(wk::Menu_Text(40001), "");
  EXPECT_EQ(wk::Menu_Text(40067), "2. b.dat");
  wk::Set_Menu_Enabled(40100, true);
  seam::Script_Menu_Command(40067);
  seam::Script_Menu_Command(40102);  // a tool button alone
  std::vector<int> got;
  wk::Run_Message_Loop({.commands = {{40067, [&] { got.push_back(40067); }},
                                     {40102, [&] { got.push_back(40102); }}}});
  EXPECT_EQ(got, (std::vector<int>{40067, 40102}));
}

// A command of the menu bar's own row that has a tool button too: the bar
// shows its words, not the button's picture, and it follows the command's
// states and sends it as the button does.
TEST_F(Window_Kit_Test, AMenuBarItemWithAToolButtonShowsItsWordsAndSharesItsStates) {
  wk::Open_Root_Window(
      {.title = "t",
       .menu = {wk::Popup("&File", {wk::Item(40001, "Load", "Load a file")}),
                wk::Item(40008, "&Run", "Run it"), wk::Check_Item(40009, "&Mode", false)},
       .tool_bars = {{.buttons = {wk::Painted_Button(40001, "Load", "L", 0x804020),
                                  wk::Painted_Button(40008, "Run", "R", 0x208040),
                                  wk::Painted_Button(40009, "Mode", "M", 0x204080)}}}});
  QMenuBar* bar = wk::Internal::Root()->menuBar();
  std::vector<std::string> words;
  for (QAction* a : bar->actions()) {
    EXPECT_TRUE(a->icon().isNull()) << a->text().toStdString();
    words.push_back(a->text().toStdString());
  }
  EXPECT_EQ(words, (std::vector<std::string>{"&File", "&Run", "&Mode"}));
  for (int command : {40001, 40008, 40009})
    EXPECT_GT(seam::Tool_Button_Picture(0, command).width, 0) << command;
  EXPECT_EQ(seam::Menu_Path(40008), "&Run");

  wk::Set_Menu_Text(40008, "&Go");
  wk::Set_Menu_Enabled(40009, false);
  EXPECT_EQ(seam::Menu_Lines(seam::Window_Menu(0)),
            (std::vector<std::string>{"0 &File", "  40001 Load | Load a file", "40008 &Go | Run it",
                                      "40009 &Mode (off)"}));
  wk::Set_Menu_Enabled(40009, true);
  // Clicks on the bar's own items, the greyed one first.
  wk::Set_Menu_Enabled(40008, false);
  bar->actions()[1]->trigger();
  wk::Set_Menu_Enabled(40008, true);
  bar->actions()[1]->trigger();
  bar->actions()[2]->trigger();
  seam::Script_Action([] { wk::End_Message_Loop(); });
  std::vector<int> got;
  wk::Run_Message_Loop({.other = [&](const wk::Message& m) {
    if (m.kind == wk::Message_Kind::Menu_Command) got.push_back(m.value);
  }});
  EXPECT_EQ(got, (std::vector<int>{40008, 40009}));
  // The check mark is the program's: the click left it, on the bar as well.
  EXPECT_FALSE(wk::Menu_Checked(40009));
  EXPECT_FALSE(bar->actions()[2]->isChecked());
}

TEST_F(Window_Kit_Test, StatusBarPartsHoldTheirTexts) {
  wk::Open_Root_Window({.title = "t", .status_parts = {4500, 1500, 1500, 1500}});
  wk::Set_Status_Text(1, "abc");
  wk::Set_Status_Text(5, " Elevation : 22.00");
  wk::Set_Status_Text(6, "beyond the parts");
  EXPECT_EQ(wk::Status_Text(1), "abc");
  EXPECT_EQ(wk::Status_Text(5), " Elevation : 22.00");
  EXPECT_EQ(wk::Status_Text(2), "");
  EXPECT_EQ(wk::Status_Text(6), "");
  wk::Set_Status_Parts({6400, 900});
  EXPECT_EQ(wk::Status_Text(1), "");
}

// A root window of a fixed size stands where it is put and keeps its size
// when the user drags its border; one without stays resizable.
TEST_F(Window_Kit_Test, ARootWindowOfAFixedSizeKeepsItAtItsCorner) {
  for (const bool fixed : {true, false}) {
    SCOPED_TRACE(fixed ? "fixed" : "resizable");
    wk::Open_Root_Window({.title = "t",
                          .width = 400,
                          .height = 300,
                          .status_parts = {100, 100},
                          .left = 15,
                          .top = 15,
                          .fixed_size = fixed});
    EXPECT_EQ(seam::Window_Corner(0), (std::pair<int, int>{15, 15}));
    EXPECT_EQ(seam::Window_Fixed_Size(0), fixed);
    // No sizing border on a fixed window: its status bar has no grip.
    bool grip = false;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* main = qobject_cast<QMainWindow*>(top); main && main->isVisible())
        grip = main->statusBar()->isSizeGripEnabled();
    EXPECT_EQ(grip, !fixed);
    const int width = wk::Window_Width(0);
    seam::Resize_Window(0, width + 100, 350);
    EXPECT_EQ(wk::Window_Width(0) == width, fixed);
  }
}

TEST_F(Window_Kit_Test, ARootWindowWithoutAMaximiseButtonIsSizedByTheUser) {
  for (const bool no_maximise : {true, false}) {
    SCOPED_TRACE(no_maximise ? "no maximise" : "plain");
    wk::Open_Root_Window({.title = "t", .width = 400, .height = 300, .no_maximise = no_maximise});
    EXPECT_EQ(seam::Window_Maximisable(0), !no_maximise);
    EXPECT_FALSE(seam::Window_Fixed_Size(0));
    seam::Resize_Window(0, 500, 350);
    EXPECT_EQ(wk::Window_Width(0), 500);
    EXPECT_EQ(wk::Window_Height(0), 350);
  }
}

struct Box_Case {
  wk::Box_Buttons buttons;
  wk::Box_Icon icon;
  int answer;   // queued (ignored for OK-only boxes)
  int pressed;  // what the kit records
};

TEST_F(Window_Kit_Test, MessageBoxesShowWhatTheyAreGivenAndRecordThePressedButton) {
  const Box_Case cases[] = {
      {wk::Box_Buttons::OK, wk::Box_Icon::Information, -1, wk::Pressed_OK},
      {wk::Box_Buttons::Yes_No, wk::Box_Icon::Question, wk::Pressed_Yes, wk::Pressed_Yes},
      {wk::Box_Buttons::Yes_No, wk::Box_Icon::Stop, wk::Pressed_No, wk::Pressed_No},
      {wk::Box_Buttons::Yes_No_Cancel, wk::Box_Icon::Exclamation, wk::Pressed_Cancel,
       wk::Pressed_Cancel},
      {wk::Box_Buttons::OK_Cancel, wk::Box_Icon::None, wk::Pressed_OK, wk::Pressed_OK},
  };
  for (const auto& c : cases) {
    seam::Clear_Records();
    if (c.answer >= 0) seam::Queue_Box_Answer(c.answer);
    int r = wk::Message_Box(c.buttons, c.icon, "first line\rsecond <b>line</b>   ", "Title  ", 1);
    EXPECT_EQ(r, c.pressed);
    EXPECT_EQ(wk::Last_Box_Button(), c.pressed);
    ASSERT_EQ(seam::Shown_Boxes().size(), 1u);
    const auto& b = seam::Shown_Boxes()[0];
    EXPECT_EQ(b.title, "Title");
    EXPECT_EQ(b.text, "first line\nsecond <b>line</b>");
    EXPECT_EQ(b.icon, c.icon);
    EXPECT_EQ(b.buttons, c.buttons);
    EXPECT_EQ(b.default_button, 1);
  }
}

// A box of a short text is still as wide as its caption needs in the
// application's font, with room left beside it for a title bar's window
// icon and three buttons, each at least one and a half lines wide.
TEST_F(Window_Kit_Test, ASmallMessageBoxIsAsWideAsItsCaption) {
  const char* const captions[] = {"Information Message", "Select Graphic Format File",
                                  "Stop/Warning Box", "Error Message"};
  const QFontMetrics metrics(QApplication::font());
  for (const char* caption : captions) {
    seam::Clear_Records();
    wk::Message_Box(wk::Box_Buttons::OK, wk::Box_Icon::Information, "Done.", caption);
    ASSERT_EQ(seam::Shown_Boxes().size(), 1u);
    const int needed = metrics.horizontalAdvance(QString::fromUtf8(caption));
    EXPECT_GE(seam::Shown_Boxes()[0].width, needed + 6 * metrics.height()) << caption;
  }
}

TEST_F(Window_Kit_Test, AQuestionWithNoAnswerQueuedIsCancelledAndCounted) {
  int r = wk::Message_Box(wk::Box_Buttons::Yes_No, wk::Box_Icon::Question, "Go on?", "", 2);
  EXPECT_EQ(r, wk::Pressed_Cancel);
  EXPECT_EQ(seam::Unanswered_Count(), 1);
  EXPECT_EQ(seam::Shown_Boxes().at(0).default_button, 2);
  seam::Clear_Records();  // the fixture expects none
}

// A dialog of every common field kind, on two tab pages.
wk::Dialog_Layout Phase_Dialog() {
  using K = wk::Field_Kind;
  return {
      .id = 150,
      .title = "Phase",
      .pages = {"General", "Profile"},
      .fields =
          {
              {.id = 1001, .kind = K::Label, .text = "Name", .row = 0, .column = 0, .page = 1},
              {.id = 1002, .kind = K::Text, .text = "phase 1", .row = 0, .column = 1, .page = 1},
              {.id = 1003,
               .kind = K::Integer,
               .text = "1",
               .row = 1,
               .column = 1,
               .page = 1,
               .minimum = 0,
               .maximum = 16},
              {.id = 1004,
               .kind = K::Real,
               .text = "0.5",
               .row = 2,
               .column = 1,
               .page = 1,
               .minimum = 0,
               .maximum = 1},
              {.id = 1005,
               .kind = K::Check_Box,
               .text = "Magnetic",
               .row = 3,
               .column = 0,
               .page = 1},
              {.id = 1006,
               .kind = K::Radio_Group,
               .text = "Job",
               .row = 0,
               .column = 0,
               .page = 2,
               .items = {"Rietveld", "Profile matching", "Integrated intensities"}},
              {.id = 1007,
               .kind = K::Combo_Box,
               .row = 1,
               .column = 0,
               .page = 2,
               .items = {"Gaussian", "Lorentzian", "Pseudo-Voigt"}},
              {.id = 1008,
               .kind = K::List_Box,
               .row = 2,
               .column = 0,
               .page = 2,
               .items = {"a", "b", "c", "d"},
               .multiple = true},
              {.id = 1009,
               .kind = K::Read_Only_Text,
               .text = "line 1\nline 2",
               .row = 3,
               .column = 0,
               .page = 2,
               .lines = 3},
              {.id = wk::OK_Button,
               .kind = K::Push_Button,
               .text = "OK",
               .row = 0,
               .column = 0,
               .closes = true},
              {.id = wk::Cancel_Button,
               .kind = K::Push_Button,
               .text = "Cancel",
               .row = 0,
               .column = 1,
               .closes = true},
          },
      .default_button = wk::OK_Button};
}

// A page's tab caption is set and read back; a push button given a picture
// shows its text as its tip.
TEST_F(Window_Kit_Test, PageCaptionsAndTheTipOfAPictureButton) {
  wk::Load_Dialog(Phase_Dialog());
  EXPECT_EQ(wk::Dialog_Page_Text(150, 2), "Profile");
  wk::Set_Dialog_Page_Text(150, 2, "Peak shape");
  EXPECT_EQ(wk::Dialog_Page_Text(150, 2), "Peak shape");
  EXPECT_EQ(wk::Dialog_Page_Text(150, 1), "General");
  wk::Set_Dialog_Page_Text(150, 3, "none");
  EXPECT_EQ(wk::Dialog_Page_Text(150, 3), "");
  EXPECT_EQ(seam::Field_Tip(150, wk::OK_Button), "");
  const int bitmap = wk::Create_Bitmap(8, 8);
  ASSERT_GT(bitmap, 0);
  ASSERT_TRUE(wk::Set_Field_Bitmap(150, wk::OK_Button, bitmap));
  EXPECT_EQ(seam::Field_Tip(150, wk::OK_Button), "OK");
  wk::Destroy_Bitmap(bitmap);
  wk::Unload_Dialog(150);
}

// Pictures given in a dialog's table: each choice of a push-like radio
// group, a push-like check box and a push button show their own bitmap,
// their texts become their tips, a choice without one keeps its text, and
// new items of the group keep the pictures.
TEST_F(Window_Kit_Test, ButtonsAndChoicesShowTheBitmapsOfTheirTable) {
  using K = wk::Field_Kind;
  const auto square = [](wk::Colour c) {
    return wk::Painted_Strip(1, 16, wk::White, [c](int) {
      wk::Set_Colour(c);
      wk::Set_Fill(wk::Fill_Style::Solid);
      wk::Draw_Rectangle(0.25, 0.25, 0.75, 0.75);
    });
  };
  const int red = square({200, 0, 0}), green = square({0, 160, 0}), blue = square({0, 0, 200});
  const int grey = square({90, 90, 90});
  ASSERT_GT(red * green * blue * grey, 0);
  wk::Field modes{.id = 10, .kind = K::Radio_Group, .items = {"Turn", "Grow", "Move"}};
  modes.push_like = true;
  modes.item_pictures = {red, 0, green};
  wk::Field reading{.id = 11, .kind = K::Check_Box, .text = "Follow", .column = 1};
  reading.push_like = true;
  reading.picture = blue;
  wk::Field middle{.id = 12, .kind = K::Push_Button, .text = "Middle", .column = 2};
  middle.picture = grey;
  wk::Load_Dialog({.id = 151, .fields = {modes, reading, middle}});
  const seam::Image r = seam::Grab_Bitmap(red), g = seam::Grab_Bitmap(green);
  const seam::Image b = seam::Grab_Bitmap(blue), k = seam::Grab_Bitmap(grey);
  // The kit keeps copies: the bitmaps may go.
  for (int bitmap : {red, green, blue, grey}) wk::Destroy_Bitmap(bitmap);
  const auto same = [](const seam::Image& x, const seam::Image& y) {
    return x.width == y.width && x.height == y.height && x.pixels == y.pixels && x.width > 0;
  };
  EXPECT_TRUE(same(seam::Field_Item_Picture(151, 10, 1), r));
  EXPECT_EQ(seam::Field_Item_Picture(151, 10, 2).width, 0);
  EXPECT_TRUE(same(seam::Field_Item_Picture(151, 10, 3), g));
  EXPECT_EQ(seam::Field_Item_Tip(151, 10, 1), "Turn");
  EXPECT_EQ(seam::Field_Item_Tip(151, 10, 2), "");
  EXPECT_EQ(seam::Field_Item_Tip(151, 10, 3), "Move");
  EXPECT_TRUE(same(seam::Field_Picture(151, 11), b));
  EXPECT_EQ(seam::Field_Tip(151, 11), "Follow");
  EXPECT_TRUE(same(seam::Field_Picture(151, 12), k));
  EXPECT_EQ(seam::Field_Tip(151, 12), "Middle");
  EXPECT_TRUE(seam::Field_Push_Like(151, 10));
  EXPECT_TRUE(seam::Field_Push_Like(151, 11));
  wk::Set_Field_Items(151, 10, {"Spin", "Scale", "Shift"});
  EXPECT_TRUE(same(seam::Field_Item_Picture(151, 10, 1), r));
  EXPECT_TRUE(same(seam::Field_Item_Picture(151, 10, 3), g));
  EXPECT_EQ(seam::Field_Item_Tip(151, 10, 3), "Shift");
  EXPECT_EQ(wk::Field_Items(151, 10), (std::vector<std::string>{"Spin", "Scale", "Shift"}));
  // A picture button still reports its press and its state.
  seam::Queue_Dialog_Answer({.dialog = 151, .entries = {{10, 3LL}, {11, true}}, .button = 12});
  wk::Run_Dialog(151, [](const wk::Message& m) { return m.kind == wk::Message_Kind::Push_Button; });
  EXPECT_EQ(wk::Last_Dialog_Button(), 12);
  EXPECT_EQ(wk::Field_Choice(151, 10), 3);
  EXPECT_TRUE(wk::Field_Checked(151, 11));
  wk::Unload_Dialog(151);
}

// A page's tab hidden and shown again by number; the page chosen before
// the other is hidden stays on show.
TEST_F(Window_Kit_Test, PageTabsAreHiddenAndShownByNumber) {
  wk::Load_Dialog(Phase_Dialog());
  EXPECT_TRUE(wk::Dialog_Page_Shown(150, 1));
  EXPECT_TRUE(wk::Dialog_Page_Shown(150, 2));
  EXPECT_FALSE(wk::Dialog_Page_Shown(150, 3));  // no such page
  wk::Set_Dialog_Page(150, 2);
  wk::Show_Dialog_Page(150, 1, false);
  EXPECT_FALSE(wk::Dialog_Page_Shown(150, 1));
  EXPECT_TRUE(wk::Dialog_Page_Shown(150, 2));
  int page = 0;
  bool first_shown = true;
  seam::Queue_Dialog_Answer({.dialog = 150, .button = wk::OK_Button, .look = [&] {
                               page = wk::Dialog_Page(150);
                               first_shown = wk::Dialog_Page_Shown(150, 1);
                             }});
  EXPECT_EQ(wk::Run_Dialog(150), wk::OK_Button);
  EXPECT_EQ(page, 2);
  EXPECT_FALSE(first_shown);
  wk::Show_Dialog_Page(150, 1, true);
  EXPECT_TRUE(wk::Dialog_Page_Shown(150, 1));
  EXPECT_EQ(wk::Dialog_Page(150), 2);
  wk::Unload_Dialog(150);
}

TEST_F(Window_Kit_Test, DialogDefinedAsDataIsFilledByTheUserAndReadBackById) {
  wk::Load_Dialog(Phase_Dialog());
  // Values the program puts in before showing it.
  wk::Set_Field_Choice(150, 1006, 1);
  wk::Set_Field_Choice(150, 1007, 3);
  EXPECT_EQ(wk::Field_Text(150, 1002), "phase 1");
  EXPECT_EQ(wk::Field_Integer(150, 1003), 1);
  EXPECT_FLOAT_EQ(wk::Field_Real(150, 1004), 0.5f);
  EXPECT_EQ(wk::Field_Text(150, 1009), "line 1\nline 2");

  seam::Queue_Dialog_Answer({.dialog = 150,
                             .entries = {{1002, std::string("Si")},
                                         {1003, 3LL},
                                         {1004, 0.25},
                                         {1005, true},
                                         {1006, 2LL},
                                         {1007, 2LL},
                                         {1008, 2LL},
                                         {1008, 4LL}},
                             .button = wk::OK_Button});
  EXPECT_EQ(wk::Run_Dialog(150), wk::OK_Button);
  EXPECT_EQ(wk::Last_Dialog_Button(), wk::OK_Button);
  ASSERT_EQ(seam::Shown_Dialogs().size(), 1u);
  EXPECT_EQ(seam::Shown_Dialogs()[0].title, "Phase");

  EXPECT_EQ(wk::Field_Text(150, 1002), "Si");
  EXPECT_EQ(wk::Field_Integer(150, 1003), 3);
  EXPECT_FLOAT_EQ(wk::Field_Real(150, 1004), 0.25f);
  EXPECT_TRUE(wk::Field_Checked(150, 1005));
  EXPECT_EQ(wk::Field_Choice(150, 1006), 2);
  EXPECT_EQ(wk::Field_Text(150, 1006), "Profile matching");
  EXPECT_EQ(wk::Field_Choice(150, 1007), 2);
  EXPECT_EQ(wk::Field_Text(150, 1007), "Lorentzian");
  EXPECT_EQ(wk::Field_Selection(150, 1008), (std::vector<int>{2, 4}));
  wk::Unload_Dialog(150);
  EXPECT_FALSE(wk::Dialog_Loaded(150));
  EXPECT_EQ(wk::Field_Text(150, 1002), "");
}

// A radio group's notes stand under their choices, and stay so, once each,
// when the choices are given anew.
TEST_F(Window_Kit_Test, RadioGroupNotesStandUnderTheirChoices) {
  using K = wk::Field_Kind;
  wk::Load_Dialog({.id = 152,
                   .title = "Radiation",
                   .fields = {{.id = 1001,
                               .kind = K::Radio_Group,
                               .text = "Kind",
                               .items = {"X-rays", "Neutrons", "Electrons"},
                               .item_notes = {"", "Nuclear"}}}});
  wk::Show_Dialog(152);  // a hidden group lays out nothing
  for (int round = 0; round < 2; ++round) {
    const std::vector<seam::Laid_Caption> notes = seam::Field_Captions(152, 1001);
    ASSERT_EQ(notes.size(), 1u) << round;
    EXPECT_EQ(notes[0].text, "Nuclear");
    const seam::Place second = seam::Field_Item_Place(152, 1001, 2);
    const seam::Place third = seam::Field_Item_Place(152, 1001, 3);
    EXPECT_GE(notes[0].place.y, second.y + second.height) << round;
    EXPECT_LE(notes[0].place.y + notes[0].place.height, third.y) << round;
    wk::Set_Field_Items(152, 1001, {"X-rays", "Neutrons", "Muons"});
    while (wk::Poll_Message()) {
    }  // the new choices shown and laid out, as the program's loop would
  }
  EXPECT_EQ(seam::Laid_Out_Captions(152), (std::vector<std::string>{"Nuclear"}));
  wk::Unload_Dialog(152);
}

// Captions are often given no id of their own: each still stands at its
// place (an id held one field, so all but the last were lost).
TEST_F(Window_Kit_Test, CaptionsSharingAnIdAreEachLaidOut) {
  using K = wk::Field_Kind;
  wk::Load_Dialog({.id = 151,
                   .title = "Cell",
                   .fields = {{.id = 0, .kind = K::Label, .text = "a", .row = 0, .column = 0},
                              {.id = 1002, .kind = K::Text, .text = "5.4", .row = 0, .column = 1},
                              {.id = 0, .kind = K::Label, .text = "b", .row = 1, .column = 0},
                              {.id = 1003, .kind = K::Text, .text = "5.4", .row = 1, .column = 1},
                              {.id = 1010,
                               .kind = K::Group_Box,
                               .text = "Angles",
                               .row = 2,
                               .column = 0,
                               .row_span = 1,
                               .column_span = 2},
                              {.id = 0, .kind = K::Label, .text = "alpha", .row = 2, .column = 0},
                              {.id = 1004, .kind = K::Text, .text = "90", .row = 2, .column = 1}}});
  EXPECT_EQ(seam::Laid_Out_Captions(151), (std::vector<std::string>{"a", "b", "alpha"}));
  EXPECT_EQ(seam::Field_Group(151, 1004), 1010);
  EXPECT_EQ(wk::Field_Text(151, 1003), "5.4");
  wk::Unload_Dialog(151);
}

TEST_F(Window_Kit_Test, NumberFieldsKeepToTheirRangeAndIgnoreNonNumbers) {
  wk::Load_Dialog(Phase_Dialog());
  struct Case {
    int field;
    const char* typed;
    double expected;
    std::optional<double> read;  // what a reading that checks the field gives
  };
  const Case cases[] = {
      {1003, "40", 16, {}},  {1003, "-2", 0, {}},          {1003, "7", 7, 7},          {1003, "", 5, {}},
      {1004, "1.5", 1, {}},  {1004, "2.5d-1", 0.25, 0.25}, {1004, "+.75", 0.75, 0.75}, {1004, "abc", 0.125, {}},
      {1004, "1", 1, 1.0},   {1004, "-1e-9", 0, {}},
  };
  for (const auto& c : cases) {
    // The last value the program set stands in for a text that is no number.
    if (c.field == 1003) wk::Set_Field_Integer(150, c.field, 5);
    if (c.field == 1004) wk::Set_Field_Real(150, c.field, 0.125f);
    seam::Queue_Dialog_Answer({150, {{c.field, std::string(c.typed)}}, wk::OK_Button});
    wk::Run_Dialog(150);
    EXPECT_DOUBLE_EQ(wk::Field_Real<double>(150, c.field), c.expected) << c.typed;
    EXPECT_EQ(wk::Field_Number_Read(150, c.field), c.read) << c.typed;
  }
  wk::Set_Field_Real(150, 1004, 0.1f);
  EXPECT_EQ(wk::Field_Text(150, 1004), "0.1");
}

// A text field of a maximum length keeps that many characters of what the
// program puts in and of what the user types; a field without one keeps
// all.
TEST_F(Window_Kit_Test, ATextFieldOfAMaximumLengthKeepsNoMoreThanItsCharacters) {
  using K = wk::Field_Kind;
  wk::Load_Dialog(
      {.id = 151,
       .title = "Zone",
       .fields = {
           {.id = 1001, .kind = K::Text, .text = "GMX", .row = 0, .max_length = 2},
           {.id = 1002, .kind = K::Text, .text = "GMX", .row = 1},
           {.id = wk::OK_Button, .kind = K::Push_Button, .text = "OK", .row = 2, .closes = true}}});
  EXPECT_EQ(wk::Field_Text(151, 1001), "GM");
  EXPECT_EQ(wk::Field_Text(151, 1002), "GMX");
  wk::Set_Field_Text(151, 1001, "ABCD");
  EXPECT_EQ(wk::Field_Text(151, 1001), "AB");
  seam::Queue_Dialog_Answer(
      {.dialog = 151, .entries = {{1001, std::string("XYZ")}, {1002, std::string("XYZ")}}});
  wk::Run_Dialog(151);
  EXPECT_EQ(wk::Field_Text(151, 1001), "XY");
  EXPECT_EQ(wk::Field_Text(151, 1002), "XYZ");
  seam::Queue_Dialog_Answer({.dialog = 151, .entries = {{1001, std::string("K")}}});
  wk::Run_Dialog(151);
  EXPECT_EQ(wk::Field_Text(151, 1001), "K");
  wk::Unload_Dialog(151);
}

// The type a field is given is what the seam reads back of it.
TEST_F(Window_Kit_Test, AFieldShowsTheTypeItIsGiven) {
  wk::Load_Dialog(Phase_Dialog());
  const seam::Type_Record before = seam::Field_Type(150, 1001);
  EXPECT_FALSE(before.bold);
  wk::Set_Field_Type(150, 1001, 12.0, true, wk::Blue);
  const seam::Type_Record after = seam::Field_Type(150, 1001);
  EXPECT_DOUBLE_EQ(after.points, 12.0);
  EXPECT_TRUE(after.bold);
  EXPECT_EQ(after.text, wk::Blue);
  wk::Unload_Dialog(150);
}

TEST_F(Window_Kit_Test, ModalDialogHandlerSeesButtonsAndChangesAndDecidesTheEnd) {
  auto layout = Phase_Dialog();
  layout.fields.push_back(
      {.id = 1010, .kind = wk::Field_Kind::Push_Button, .text = "Apply", .row = 1, .column = 0});
  wk::Load_Dialog(layout);
  wk::Enable_Field(150, 1003, false);
  wk::Show_Field(150, 1009, false);
  EXPECT_FALSE(wk::Field_Enabled(150, 1003));
  EXPECT_FALSE(wk::Field_Shown(150, 1009));
  EXPECT_TRUE(wk::Field_Shown(150, 1002));

  std::vector<std::pair<wk::Message_Kind, int>> seen;
  int asked = -1;
  seam::Queue_Dialog_Answer({150, {{1005, true}}, 1010});  // tick, then Apply
  seam::Queue_Box_Answer(wk::Pressed_Yes);
  int r = wk::Run_Dialog(150, [&](const wk::Message& m) {
    seen.emplace_back(m.kind, m.value);
    if (m.kind == wk::Message_Kind::Field_Changed && m.value == 1005) {
      wk::Enable_Field(150, 1003, wk::Field_Checked(150, 1005));
    }
    if (m.kind == wk::Message_Kind::Push_Button && m.value == 1010) {
      // a question from inside the dialog decides whether it ends
      asked = wk::Message_Box(wk::Box_Buttons::Yes_No, wk::Box_Icon::Question, "Apply?", "");
      return asked == wk::Pressed_Yes;
    }
    return false;
  });
  EXPECT_EQ(asked, wk::Pressed_Yes);
  EXPECT_EQ(r, 1010);
  EXPECT_TRUE(wk::Field_Enabled(150, 1003));
  EXPECT_EQ(seen,
            (std::vector<std::pair<wk::Message_Kind, int>>{{wk::Message_Kind::Field_Changed, 1005},
                                                           {wk::Message_Kind::Push_Button, 1010}}));
}

// A read-only check box is the user's to look at only: a click and the
// space bar leave its tick and send no change, while the program still
// sets it; its box is drawn otherwise than an editable one's.  Made
// editable again, the same click ticks it.
TEST_F(Window_Kit_Test, AReadOnlyCheckBoxRefusesTheUsersClickAndKeys) {
  wk::Load_Dialog(Phase_Dialog());
  wk::Show_Dialog(150);
  while (wk::Poll_Message()) {
  }
  QWidget* dialog = wk::Internal::Dialog_Widget(150);
  ASSERT_NE(dialog, nullptr);
  auto* box = dialog->findChild<QCheckBox*>(wk::Internal::Field_Object_Name(1005));
  ASSERT_NE(box, nullptr);
  // The indicator's middle, where the box's fill shows.
  const auto middle = [box] {
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect r = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    return box->grab().toImage().pixelColor(r.center());
  };
  const QColor editable = middle();
  const auto click = [box] {
    const QPointF at = box->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, at, box->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, box->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(box, &press);
    QApplication::sendEvent(box, &release);
  };
  const auto space = [box] {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(box, &press);
    QApplication::sendEvent(box, &release);
  };

  wk::Set_Field_Read_Only(150, 1005, true);
  EXPECT_TRUE(wk::Field_Read_Only(150, 1005));
  const QColor read_only = middle();
  EXPECT_NE(read_only, editable);
  for (const bool ticked : {false, true}) {
    wk::Set_Field_Checked(150, 1005, ticked);
    click();
    space();
    EXPECT_EQ(wk::Field_Checked(150, 1005), ticked);
  }
  int changes = 0;
  while (std::optional<wk::Message> m = wk::Poll_Message()) {
    if (m->kind == wk::Message_Kind::Field_Changed) ++changes;
  }
  EXPECT_EQ(changes, 0);

  wk::Set_Field_Read_Only(150, 1005, false);
  EXPECT_FALSE(wk::Field_Read_Only(150, 1005));
  EXPECT_EQ(middle(), editable);
  click();
  EXPECT_FALSE(wk::Field_Checked(150, 1005));
  space();
  EXPECT_TRUE(wk::Field_Checked(150, 1005));
  while (std::optional<wk::Message> m = wk::Poll_Message()) {
    if (m->kind == wk::Message_Kind::Field_Changed && m->value == 1005) ++changes;
  }
  EXPECT_EQ(changes, 2);
  wk::Unload_Dialog(150);
}

// The seam plays the user: what it types or ticks in a read-only field is
// refused, and no change is reported; the same entries in the editable
// fields are taken.
TEST_F(Window_Kit_Test, TheSeamTypesNothingIntoAReadOnlyField) {
  wk::Load_Dialog(Phase_Dialog());
  const std::vector<seam::Field_Entry> entries = {
      {1002, std::string("Si")}, {1003, 3LL}, {1004, 0.25}, {1005, true}};
  for (const bool read_only : {true, false}) {
    SCOPED_TRACE(read_only ? "read-only" : "editable");
    for (const auto& e : entries) wk::Set_Field_Read_Only(150, e.field, read_only);
    seam::Queue_Dialog_Answer({.dialog = 150, .entries = entries});
    int changes = 0;
    wk::Run_Dialog(150, [&](const wk::Message& m) {
      if (m.kind == wk::Message_Kind::Field_Changed) ++changes;
      return m.kind == wk::Message_Kind::Push_Button;
    });
    EXPECT_EQ(changes, read_only ? 0 : 4);
    EXPECT_EQ(wk::Field_Text(150, 1002), read_only ? "phase 1" : "Si");
    EXPECT_EQ(wk::Field_Integer(150, 1003), read_only ? 1 : 3);
    EXPECT_FLOAT_EQ(wk::Field_Real(150, 1004), read_only ? 0.5f : 0.25f);
    EXPECT_EQ(wk::Field_Checked(150, 1005), !read_only);
  }
  wk::Unload_Dialog(150);
}

// A tree view: items numbered as inserted, children under their parent
// with their labels and data; refilled from nothing; the seam's choice of
// an item reaches the handler as a change, and the selection is read back.
TEST_F(Window_Kit_Test, TreeViewItemsAreNumberedAndTheSeamSelectsOne) {
  wk::Load_Dialog({.id = 160,
                   .title = "Tree",
                   .fields = {{.id = 1600, .kind = wk::Field_Kind::Tree_View, .row = 0, .column = 0},
                              {.id = wk::OK_Button, .kind = wk::Field_Kind::Push_Button, .text = "OK",
                               .row = 1, .column = 0, .closes = true}}});
  EXPECT_EQ(wk::Insert_Tree_Item(160, 1600, 5, "orphan"), 0);  // no such parent
  const int a = wk::Insert_Tree_Item(160, 1600, 0, "a.dat", 1, 0);
  const int b = wk::Insert_Tree_Item(160, 1600, 0, "b.dat", 2, 0);
  const int a1 = wk::Insert_Tree_Item(160, 1600, a, "( 1)", 1, 1);
  const int b1 = wk::Insert_Tree_Item(160, 1600, b, "( 1) b", 2, 1);
  EXPECT_EQ(std::vector<int>({a, b, a1, b1}), std::vector<int>({1, 2, 3, 4}));
  EXPECT_EQ(wk::Tree_Item_Count(160, 1600), 4);
  EXPECT_EQ(wk::Tree_Item_Parent(160, 1600, b1), b);
  EXPECT_EQ(wk::Tree_Item_Parent(160, 1600, a), 0);
  EXPECT_EQ(wk::Tree_Item_Label(160, 1600, b1), "( 1) b");
  EXPECT_EQ(wk::Tree_Item_Data(160, 1600, b1), (std::array<int, 2>{2, 1}));
  EXPECT_EQ(wk::Tree_Selection(160, 1600), 0);
  wk::Set_Tree_Item_Expanded(160, 1600, a, true);
  EXPECT_TRUE(wk::Tree_Item_Expanded(160, 1600, a));
  EXPECT_FALSE(wk::Tree_Item_Expanded(160, 1600, b));
  wk::Set_Tree_Selection(160, 1600, a1);
  EXPECT_EQ(wk::Tree_Selection(160, 1600), a1);
  seam::Queue_Dialog_Answer({160, {{1600, 4LL}}, wk::OK_Button});
  std::vector<int> changes;
  wk::Run_Dialog(160, [&](const wk::Message& m) {
    if (m.kind == wk::Message_Kind::Field_Changed) changes.push_back(wk::Tree_Selection(160, 1600));
    return m.kind == wk::Message_Kind::Push_Button;
  });
  EXPECT_EQ(changes, std::vector<int>{4});
  EXPECT_EQ(wk::Tree_Selection(160, 1600), 4);
  wk::Clear_Tree(160, 1600);
  EXPECT_EQ(wk::Tree_Item_Count(160, 1600), 0);
  EXPECT_EQ(wk::Tree_Selection(160, 1600), 0);
  EXPECT_EQ(wk::Insert_Tree_Item(160, 1600, 0, "again"), 1);
  wk::Unload_Dialog(160);
}

// A tab bar: its tabs chosen by number, a greyed tab that the user cannot
// choose, the choice of a tab reaching the handler as a change; a radio
// group's item greyed alike.
TEST_F(Window_Kit_Test, TabBarTabsAndRadioItemsAreChosenAndGreyedByNumber) {
  using K = wk::Field_Kind;
  wk::Load_Dialog(
      {.id = 161,
       .title = "Tabs",
       .fields = {{.id = 1610, .kind = K::Tab_Bar, .items = {"Pattern 1", "Pattern 2", "Pattern 3"}},
                  {.id = 1611, .kind = K::Radio_Group, .row = 1, .items = {"a", "b"}},
                  {.id = 1612, .kind = K::Push_Button, .text = "Apply", .row = 2},
                  {.id = wk::OK_Button, .kind = K::Push_Button, .text = "OK", .row = 2,
                   .column = 1}}});
  EXPECT_EQ(wk::Field_Items(161, 1610),
            (std::vector<std::string>{"Pattern 1", "Pattern 2", "Pattern 3"}));
  EXPECT_EQ(wk::Field_Choice(161, 1610), 1);
  wk::Set_Field_Choice(161, 1610, 3);
  EXPECT_EQ(wk::Field_Choice(161, 1610), 3);
  EXPECT_EQ(wk::Field_Text(161, 1610), "Pattern 3");
  wk::Enable_Field_Item(161, 1610, 2, false);
  wk::Enable_Field_Item(161, 1611, 2, false);
  EXPECT_FALSE(wk::Field_Item_Enabled(161, 1610, 2));
  EXPECT_TRUE(wk::Field_Item_Enabled(161, 1610, 1));
  EXPECT_FALSE(wk::Field_Item_Enabled(161, 1610, 4));
  EXPECT_FALSE(wk::Field_Item_Enabled(161, 1611, 2));
  EXPECT_TRUE(wk::Field_Item_Enabled(161, 1611, 1));
  // The greyed tab is not taken; the first one is.
  seam::Queue_Dialog_Answer({161, {{1610, 2LL}}, 1612});
  seam::Queue_Dialog_Answer({161, {{1610, 1LL}}, wk::OK_Button});
  std::vector<int> changes;
  wk::Run_Dialog(161, [&](const wk::Message& m) {
    if (m.kind == wk::Message_Kind::Field_Changed) changes.push_back(wk::Field_Choice(161, 1610));
    return m.kind == wk::Message_Kind::Push_Button && m.value == wk::OK_Button;
  });
  EXPECT_EQ(changes, std::vector<int>{1});
  EXPECT_EQ(wk::Field_Choice(161, 1610), 1);
  wk::Unload_Dialog(161);
}

TEST_F(Window_Kit_Test, CloseBoxOfAModalDialogCountsAsCancel) {
  wk::Load_Dialog(Phase_Dialog());
  seam::Queue_Dialog_Answer({150, {{1002, std::string("changed")}}, 0});
  EXPECT_EQ(wk::Run_Dialog(150), wk::Cancel_Button);
  wk::Load_Dialog({.id = 151,
                   .title = "No cancel",
                   .fields = {{.id = wk::OK_Button,
                               .kind = wk::Field_Kind::Push_Button,
                               .text = "OK",
                               .closes = true}}});
  seam::Queue_Dialog_Answer({151, {}, 0});
  EXPECT_EQ(wk::Run_Dialog(151), 0);
  // Naming as the default a Cancel button that the dialog lacks gives it none.
  wk::Load_Dialog({.id = 152,
                   .title = "Default without field",
                   .fields = {{.id = wk::OK_Button,
                               .kind = wk::Field_Kind::Push_Button,
                               .text = "OK",
                               .closes = true}},
                   .default_button = wk::Cancel_Button});
  seam::Queue_Dialog_Answer({152, {}, 0});
  EXPECT_EQ(wk::Run_Dialog(152), 0);
}

TEST_F(Window_Kit_Test, ModelessAndEmbeddedDialogsSendTheirMessagesThroughTheLoop) {
  wk::Open_Root_Window({.title = "Editor of PCR Files"});
  wk::Load_Dialog(
      {.id = 181,
       .fields = {{.id = 1002, .kind = wk::Field_Kind::Push_Button, .text = "General"}}});
  wk::Embed_Dialog(181, 0);
  wk::Load_Dialog(Phase_Dialog());
  wk::Show_Dialog(150);
  EXPECT_TRUE(wk::Dialog_Shown(150));

  seam::Script_Button(181, 1002);
  seam::Script_Fill(150, {1007, 3LL});
  seam::Script_Button(150, wk::OK_Button);  // closes: hides the dialog
  std::vector<wk::Message> got;
  wk::Run_Message_Loop({.other = [&](const wk::Message& m) {
    if (m.kind == wk::Message_Kind::Push_Button || m.kind == wk::Message_Kind::Field_Changed) {
      got.push_back(m);
    }
  }});
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].kind, wk::Message_Kind::Push_Button);
  EXPECT_EQ(got[0].window, 181);
  EXPECT_EQ(got[0].value, 1002);
  EXPECT_EQ(got[1].kind, wk::Message_Kind::Field_Changed);
  EXPECT_EQ(got[1].window, 150);
  EXPECT_EQ(got[1].value, 1007);
  EXPECT_EQ(got[2].value, wk::OK_Button);
  EXPECT_FALSE(wk::Dialog_Shown(150));
  EXPECT_EQ(wk::Field_Choice(150, 1007), 3);
}

// A text field that reports when the edit is done: the keys typed report
// nothing, Enter or leaving the field reports the change once, and the
// program's own text is no edit of the user's, nor is what is left typed
// when the dialog closes.  A plain text field beside it still reports
// every change.
TEST_F(Window_Kit_Test, ATextFieldReportingWhenDoneReportsOnceAtTheEndOfTheEdit) {
  using K = wk::Field_Kind;
  wk::Open_Root_Window({.title = "Symbols"});
  wk::Field done{.id = 1003, .kind = K::Text, .text = "P 1", .row = 1};
  done.report_when_done = true;
  wk::Load_Dialog({.id = 182,
                   .fields = {{.id = 1002, .kind = K::Text, .text = "plain"},
                              done,
                              {.id = wk::Cancel_Button,
                               .kind = K::Push_Button,
                               .text = "Close",
                               .row = 2,
                               .closes = true}}});
  wk::Show_Dialog(182);

  const auto leave = [] {
    QWidget* edit = wk::Internal::Field_Widget(182, 1003);
    ASSERT_NE(edit, nullptr);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &out);
  };
  seam::Script_Fill(182, {1003, std::string("P 6/")});
  seam::Script_Fill(182, {1003, std::string("P 6/m")});
  seam::Script_End_Edit(182, 1003);  // reported: "P 6/m"
  seam::Script_End_Edit(182, 1003);  // nothing changed since
  seam::Script_Action(leave);        // nor here
  seam::Script_Action([] { wk::Set_Field_Text(182, 1003, "P 2"); });
  seam::Script_End_Edit(182, 1003);  // the program's text: nothing
  seam::Script_Fill(182, {1003, std::string("P 3")});
  seam::Script_Action(leave);        // reported: "P 3"
  seam::Script_Fill(182, {1002, std::string("ab")});  // reported at once
  seam::Script_Fill(182, {1003, std::string("P 5")});
  seam::Script_Button(182, wk::Cancel_Button);  // closes the dialog
  seam::Script_Action(leave);                   // what was left typed: nothing
  std::vector<std::pair<int, std::string>> got;
  wk::Run_Message_Loop({.other = [&](const wk::Message& m) {
    if (m.kind == wk::Message_Kind::Field_Changed)
      got.emplace_back(m.value, wk::Field_Text(m.window, m.value));
  }});
  EXPECT_EQ(got, (std::vector<std::pair<int, std::string>>{
                     {1003, "P 6/m"}, {1003, "P 3"}, {1002, "ab"}}));
  wk::Unload_Dialog(182);
}

TEST_F(Window_Kit_Test, FileSelectorsReturnTheChoiceAndRecordTitleAndFilter) {
  auto dir = Temp_Dir();
  for (const char* n : {"x.pcr", "y.pcr", "x.dat"}) std::ofstream(dir / n) << "1\n";
  const std::string filter = "PCR files|*.pcr;*.new|";

  seam::Queue_File_Answer({(dir / "x.pcr").string()});
  auto one = wk::Select_File(wk::File_Mode::Open, filter, "Select input PCR file", dir.string());
  ASSERT_TRUE(one);
  EXPECT_EQ(*one, (dir / "x.pcr").string());

  seam::Queue_File_Cancel();
  EXPECT_FALSE(wk::Select_File(wk::File_Mode::Open, filter, "again"));

  seam::Queue_File_Answer({(dir / "x.pcr").string(), (dir / "y.pcr").string()});
  auto many = wk::Select_Files("Data files|*.dat; *.pcr|", "Select data files", dir.string());
  EXPECT_EQ(many, (std::vector<std::string>{(dir / "x.pcr").string(), (dir / "y.pcr").string()}));

  seam::Queue_File_Answer({(dir / "new.sum").string()});
  auto saved = wk::Select_File(wk::File_Mode::Save, "Summary|*.sum|", "Save as", dir.string());
  ASSERT_TRUE(saved);
  EXPECT_EQ(*saved, (dir / "new.sum").string());

  ASSERT_EQ(seam::Shown_File_Selectors().size(), 4u);
  EXPECT_EQ(seam::Shown_File_Selectors()[0].title, "Select input PCR file");
  EXPECT_EQ(seam::Shown_File_Selectors()[0].filter, filter);
  EXPECT_EQ(seam::Shown_File_Selectors()[3].mode, wk::File_Mode::Save);
  EXPECT_TRUE(seam::Shown_Boxes().empty());  // a new name is not asked about
  std::filesystem::remove_all(dir);
}

// A name of no file: an Open selector refuses it with its own box and
// stays open (here for a cancel); an Open_Unchecked one returns it.
TEST_F(Window_Kit_Test, OnlyAnUncheckedOpenSelectorReturnsANameOfNoFile) {
  auto dir = Temp_Dir();
  const std::string missing = (dir / "missing.dat").string();
  struct Case {
    wk::File_Mode mode;
    std::optional<std::string> chosen;
    std::size_t boxes;
  };
  for (const Case& c : {Case{wk::File_Mode::Open, std::nullopt, 1},
                        Case{wk::File_Mode::Open_Unchecked, missing, 0}}) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    seam::Clear_Records();
    seam::Queue_File_Answer({missing});
    if (c.boxes > 0) seam::Queue_File_Cancel();
    EXPECT_EQ(wk::Select_File(c.mode, "Data|*.dat|", "Open", dir.string()), c.chosen);
    EXPECT_EQ(seam::Shown_Boxes().size(), c.boxes);
    ASSERT_EQ(seam::Shown_File_Selectors().size(), 1u);
    EXPECT_EQ(seam::Shown_File_Selectors()[0].mode, c.mode);
    EXPECT_EQ(seam::Unanswered_Count(), 0);
  }
  EXPECT_FALSE(std::filesystem::exists(missing));
  std::filesystem::remove_all(dir);
}

// A save selector on a file that exists asks whether to replace it: Yes
// returns it; No leaves the selector open for another name or a cancel.  A
// Save_Unasked selector returns the file at once.
TEST_F(Window_Kit_Test, ASaveSelectorAsksBeforeItReturnsAFileThatExists) {
  auto dir = Temp_Dir();
  std::ofstream(dir / "x.dat") << "1\n";
  const std::string x = (dir / "x.dat").string(), y = (dir / "y.dat").string();
  struct Case {
    const char* name;
    wk::File_Mode mode;
    std::vector<int> box_answers;
    bool then_other_name;  // else a cancel after a No
    std::optional<std::string> chosen;
    std::size_t boxes;
  };
  const Case cases[] = {
      {"yes", wk::File_Mode::Save, {wk::Pressed_Yes}, false, x, 1},
      {"no, then another name", wk::File_Mode::Save, {wk::Pressed_No}, true, y, 1},
      {"no, then cancel", wk::File_Mode::Save, {wk::Pressed_No}, false, std::nullopt, 1},
      {"no twice, then cancel", wk::File_Mode::Save, {wk::Pressed_No, wk::Pressed_No}, false, std::nullopt, 2},
      {"unasked", wk::File_Mode::Save_Unasked, {}, false, x, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seam::Clear_Records();
    seam::Queue_File_Answer({x});
    for (std::size_t k = 1; k < c.box_answers.size(); ++k) seam::Queue_File_Answer({x});
    for (int a : c.box_answers) seam::Queue_Box_Answer(a);
    if (c.mode == wk::File_Mode::Save && c.box_answers.back() == wk::Pressed_No) {
      if (c.then_other_name) seam::Queue_File_Answer({y});
      else seam::Queue_File_Cancel();
    }
    EXPECT_EQ(wk::Select_File(c.mode, "Data|*.dat|", "Save as", dir.string()), c.chosen);
    ASSERT_EQ(seam::Shown_Boxes().size(), c.boxes);
    for (const auto& b : seam::Shown_Boxes()) {
      EXPECT_EQ(b.title, "Save as");
      EXPECT_NE(b.text.find("x.dat"), std::string::npos) << b.text;
      EXPECT_EQ(b.buttons, wk::Box_Buttons::Yes_No);
    }
    EXPECT_EQ(seam::Shown_File_Selectors().size(), 1u);
    EXPECT_EQ(seam::Unanswered_Count(), 0);
  }
  std::filesystem::remove_all(dir);
}

TEST_F(Window_Kit_Test, TextPaneTakesLinesAndInsertionsAndSavesWhatItHolds) {
  int w = wk::Open_Child_Window("Listing", 0, 300);
  EXPECT_EQ(wk::Window_Height(w), 300);
  EXPECT_EQ(wk::Window_Width(w), static_cast<int>(std::lround(0.8 * wk::Screen_Width())));
  EXPECT_FALSE(wk::Has_Text_Pane(w));
  wk::Make_Text_Pane(w);
  wk::Add_Pane_Line(w, " => first");
  wk::Insert_Pane_Text(w, wk::Pane_Text_Length(w) + 1, "second\r\nthird\r");
  wk::Insert_Pane_Text(w, 1, "0");
  EXPECT_EQ(wk::Pane_Text(w), "0 => first\nsecond\nthird\n");
  EXPECT_EQ(wk::Pane_Lines(w), (std::vector<std::string>{"0 => first", "second", "third"}));
  EXPECT_EQ(wk::Pane_Text_Length(w), 24);

  auto dir = Temp_Dir();
  ASSERT_TRUE(wk::Save_Pane_Text(w, (dir / "pane.txt").string()));
  EXPECT_EQ(Read_File(dir / "pane.txt"), "0 => first\nsecond\nthird\n");
  EXPECT_FALSE(wk::Save_Pane_Text(w, (dir / "no_such_dir" / "pane.txt").string()));
  std::filesystem::remove_all(dir);
}

TEST_F(Window_Kit_Test, UserClosingAChildWindowIsReportedAndTheWindowIsGone) {
  wk::Open_Root_Window({.title = "t"});
  int w = wk::Open_Child_Window("Info Window");
  wk::Make_Text_Pane(w, wk::Pane_Mode::Read_Only);
  EXPECT_EQ(wk::Child_Windows(), std::vector<int>{w});
  seam::Script_Close(w);
  seam::Script_Resize(0, 500, 400);
  std::vector<wk::Message> got;
  wk::Run_Message_Loop({.other = [&](const wk::Message& m) { got.push_back(m); }});
  EXPECT_FALSE(wk::Window_Exists(w));
  EXPECT_FALSE(wk::Has_Text_Pane(w));
  wk::Add_Pane_Line(w, "lost");  // a closed window takes nothing, and does not crash
  auto closed = std::find_if(got.begin(), got.end(), [w](const wk::Message& m) {
    return m.kind == wk::Message_Kind::Close_Request && m.window == w;
  });
  EXPECT_NE(closed, got.end());
  auto resized = std::find_if(got.rbegin(), got.rend(), [](const wk::Message& m) {
    return m.kind == wk::Message_Kind::Resize && m.window == 0;
  });
  ASSERT_NE(resized, got.rend());
  EXPECT_EQ(resized->x, 500);
  EXPECT_EQ(resized->y, 400);
}

TEST_F(Window_Kit_Test, ChildToolBarSendsCommandsWithItsWindowAndKeepsItsOwnStates) {
  wk::Open_Root_Window({.title = "t", .menu = {wk::Item(40001, "Same number")},
                        .status_parts = {5000}});
  const int w = wk::Open_Child_Window({.title = "Viewer",
                                       .width = 400,
                                       .height = 300,
                                       .tool_bar = {.buttons = {{40001, "Next"}, {0}, {40002, "Close"}}},
                                       .status_parts = {8000}});
  wk::Make_Drawing_Pane(w);
  EXPECT_EQ(wk::Window_Title(w), "Viewer");
  // The pane sits between the bars and is smaller than the window.
  EXPECT_GT(wk::Drawing_Height(w), 0);
  EXPECT_LT(wk::Drawing_Height(w), wk::Window_Height(w));
  wk::Set_Tool_Enabled(w, 40002, false);
  EXPECT_FALSE(wk::Tool_Enabled(w, 40002));
  EXPECT_TRUE(wk::Tool_Enabled(w, 40001));
  EXPECT_TRUE(wk::Menu_Enabled(40001));  // the root's item of that number is apart
  EXPECT_FALSE(wk::Tool_Enabled(w, 40003));
  wk::Set_Window_Status_Text(w, 1, "path/file.prf");
  wk::Set_Window_Status_Text(w, 2, "( 1 / 3 )");
  wk::Set_Window_Status_Text(w, 3, "no third part");
  wk::Set_Status_Text(1, "root");
  EXPECT_EQ(wk::Window_Status_Text(w, 1), "path/file.prf");
  EXPECT_EQ(wk::Window_Status_Text(w, 2), "( 1 / 3 )");
  EXPECT_EQ(wk::Window_Status_Text(w, 3), "");
  EXPECT_EQ(wk::Status_Text(1), "root");
  seam::Script_Tool_Button(w, 40002);  // disabled: no message
  seam::Script_Tool_Button(w, 40001);
  seam::Script_Menu_Command(40001);
  seam::Script_Action([] { wk::End_Message_Loop(); });
  std::vector<std::pair<int, int>> commands;
  wk::Run_Message_Loop({.other = [&](const wk::Message& m) {
    if (m.kind == wk::Message_Kind::Menu_Command) commands.emplace_back(m.window, m.value);
  }});
  EXPECT_EQ(commands, (std::vector<std::pair<int, int>>{{w, 40001}, {0, 40001}}));
  wk::Close_Window(w);
  EXPECT_FALSE(wk::Tool_Enabled(w, 40001));
  EXPECT_EQ(wk::Window_Status_Text(w, 1), "");
}

TEST_F(Window_Kit_Test, ChildMenuSendsCommandsWithItsWindowAndSharesStatesWithItsToolButtons) {
  wk::Open_Root_Window({.title = "t", .menu = {wk::Item(40001, "Same number")}});
  const int w = wk::Open_Child_Window(
      {.title = "Viewer",
       .width = 400,
       .height = 300,
       .menu = {wk::Popup("File", {wk::Item(40001, "Open ...", "Open a file"), wk::Separator(),
                                   wk::Popup("Export as...", {wk::Item(40002, "Picture")}),
                                   wk::Check_Item(40003, "Grid", true)}),
                wk::Popup("Options", {wk::Item(40004, "Preferences")})},
       .tool_bar = {.buttons = {{40001, "Open a file"}, {40005, "Reload"}}}});
  wk::Make_Drawing_Pane(w);
  EXPECT_EQ(seam::Menu_Lines(seam::Window_Menu(w)),
            (std::vector<std::string>{"0 File", "  40001 Open ... | Open a file", "  -",
                                      "  0 Export as...", "    40002 Picture",
                                      "  40003 Grid (checked)", "0 Options",
                                      "  40004 Preferences"}));
  EXPECT_EQ(seam::Menu_Lines(seam::Window_Menu(0)), (std::vector<std::string>{"40001 Same number"}));
  // The pane sits under the menu bar.
  EXPECT_LT(wk::Drawing_Height(w), wk::Window_Height(w));
  // The item and the button of one number are one command of the window.
  wk::Set_Tool_Enabled(w, 40001, false);
  EXPECT_EQ(seam::Menu_Lines(seam::Window_Menu(w))[1], "  40001 Open ... | Open a file (off)");
  EXPECT_FALSE(wk::Tool_Enabled(w, 40001));
  EXPECT_TRUE(wk::Menu_Enabled(40001));
  wk::Set_Tool_Enabled(w, 40001, true);
  wk::Set_Tool_Checked(w, 40003, false);
  EXPECT_FALSE(wk::Tool_Checked(w, 40003));
  wk::Set_Tool_Enabled(w, 40004, false);
  seam::Script_Tool_Button(w, 40004);  // disabled: no message
  seam::Script_Tool_Button(w, 40002);
  seam::Script_Tool_Button(w, 40003);
  seam::Script_Tool_Button(w, 40001);
  seam::Script_Tool_Button(w, 40005);
  seam::Script_Menu_Command(40001);
  seam::Script_Action([] { wk::End_Message_Loop(); });
  std::vector<std::pair<int, int>> commands;
  wk::Run_Message_Loop({.other = [&](const wk::Message& m) {
    if (m.kind == wk::Message_Kind::Menu_Command) commands.emplace_back(m.window, m.value);
  }});
  EXPECT_EQ(commands, (std::vector<std::pair<int, int>>{
                          {w, 40002}, {w, 40003}, {w, 40001}, {w, 40005}, {0, 40001}}));
  EXPECT_FALSE(wk::Tool_Checked(w, 40003));  // the click left the program's mark
  wk::Close_Window(w);
  EXPECT_TRUE(seam::Window_Menu(w).empty());
}

}  // namespace

namespace {

// A fatal stop can come from deep inside the loops: the kit needs no
// shutdown of its own, so ending the process there is clean.
TEST(Window_Kit_Stop, ExitFromInsideAModalDialogEndsTheProgramCleanly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        wk::Open_Root_Window({.title = "t"});
        wk::Load_Dialog(
            {.id = 120, .fields = {{.id = 7, .kind = wk::Field_Kind::Push_Button, .text = "Run"}}});
        seam::Queue_Dialog_Answer({120, {}, 7});
        wk::Run_Dialog(120, [](const wk::Message&) -> bool {
          wk::Message_Box(wk::Box_Buttons::OK, wk::Box_Icon::Exclamation, "fatal", "Error Message");
          std::exit(0);
        });
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
