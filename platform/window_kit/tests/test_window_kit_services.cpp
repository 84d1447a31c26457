// The window kit's grids, spinners, track bars and group boxes, and its
// services: timers and the timed wait, message switches, tool bars,
// cursors and the help viewer; real (offscreen) widgets driven through the
// test seam.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/test_files.h"
#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"

namespace wk = Window_Kit;
namespace seam = Window_Kit::Test_Seam;

namespace {

// Each test starts with cleared seam records and gives back what it opened. This matters because
// the kit keeps its windows, timers and message queue in one object that lives as long as the
// process: a window or message left by one test would turn up in the next one's waits and window
// lists.
class Services_Test : public ::testing::Test {
 protected:
  void SetUp() override { seam::Clear_Records(); }
  void TearDown() override {
    EXPECT_EQ(seam::Unanswered_Count(), 0);
    for (int d : {170, 171}) wk::Unload_Dialog(d);
    // Child_Windows returns a list of its own, so closing windows inside the loop does not disturb
    // the numbers being gone through.
    for (int w : wk::Child_Windows()) wk::Close_Window(w);
    wk::Close_Root_Window();
    // Windows closed by the program send no close request, but resizes, exposes and timer ticks
    // from the test may still wait. Emptying the queue here lets a later test expect nothing from
    // a timed wait.
    while (wk::Poll_Message()) {
    }
  }
};

using K = wk::Field_Kind;
using C = wk::Cell_Kind;

// Excluded regions as the pattern dialog has them: a count spinner sizing a
// grid of two real columns, with a check and a choice column besides.
wk::Dialog_Layout Regions_Dialog() {
  // The tests count on these numbers, so a change here changes their expectations. The group box
  // spans rows 0 and 1 and both columns, which puts the spinner and the grid inside it and
  // everything from row 2 on outside. Grid columns are addressed from 1: column 1 has three
  // decimals, column 2 names none, column 6 is disabled, and columns 7 and 8 are the ones with a
  // range.
  return {
      .id = 170,
      .title = "Pattern_Exclude Regions",
      .fields = {{.id = 1180,
                  .kind = K::Group_Box,
                  .text = "Regions",
                  .row = 0,
                  .column = 0,
                  .row_span = 2,
                  .column_span = 2},
                 {.id = 1181,
                  .kind = K::Integer,
                  .text = "2",
                  .row = 0,
                  .column = 1,
                  .minimum = 0,
                  .maximum = 25,
                  .step = 1},
                 {.id = 1182,
                  .kind = K::Grid,
                  .row = 1,
                  .column = 0,
                  .column_span = 2,
                  .lines = 2,
                  .columns = {{.title = "Low bound", .kind = C::Real, .decimals = 3},
                              {.title = "High bound", .kind = C::Real},
                              {.title = "Refine", .kind = C::Check_Box},
                              {.title = "Kind", .kind = C::Choice, .items = {"Linear", "Spline"}},
                              {.title = "Code", .kind = C::Integer},
                              {.title = "Label", .kind = C::Text, .enabled = false},
                              {.title = "Species", .kind = C::Integer, .minimum = 0, .maximum = 20},
                              {.title = "Weight",
                               .kind = C::Real,
                               .decimals = 2,
                               .minimum = 0,
                               .maximum = 1}}},
                 {.id = 1183,
                  .kind = K::Real,
                  .text = "0.5",
                  .row = 2,
                  .column = 0,
                  .minimum = 0,
                  .maximum = 100000,
                  .decimals = 2,
                  .step = 0.5},
                 {.id = 1184,
                  .kind = K::Track_Bar,
                  .text = "40",
                  .row = 2,
                  .column = 1,
                  .minimum = 1,
                  .maximum = 100,
                  .step = 5},
                 {.id = wk::OK_Button,
                  .kind = K::Push_Button,
                  .text = "OK",
                  .row = 3,
                  .column = 0,
                  .closes = true},
                 {.id = wk::Cancel_Button,
                  .kind = K::Push_Button,
                  .text = "Cancel",
                  .row = 3,
                  .column = 1,
                  .closes = true}}};
}

// Rows, columns and choices count from 1 throughout. Reading outside the grid, or reading a cell
// as something it does not hold, gives an empty result instead of an error.
TEST_F(Services_Test, GridCellsAreWrittenAndReadByTheirColumnsKinds) {
  wk::Load_Dialog(Regions_Dialog());
  EXPECT_EQ(wk::Grid_Rows(170, 1182), 2);
  wk::Set_Grid_Rows(170, 1182, 3);
  EXPECT_EQ(wk::Grid_Rows(170, 1182), 3);
  for (int r = 1; r <= 3; ++r) wk::Set_Grid_Row_Label(170, 1182, r, "Region " + std::to_string(r));
  EXPECT_EQ(wk::Grid_Row_Label(170, 1182, 3), "Region 3");
  EXPECT_EQ(wk::Grid_Row_Label(170, 1182, 4), "");  // no such row
  EXPECT_EQ(wk::Grid_Column_Label(170, 1182, 1), "Low bound");
  wk::Set_Grid_Column_Label(170, 1182, 1, "From");
  EXPECT_EQ(wk::Grid_Column_Label(170, 1182, 1), "From");
  EXPECT_EQ(wk::Grid_Column_Label(170, 1182, 9), "");  // no such column

  wk::Set_Cell_Real(170, 1182, 1, 1, 12.5);
  EXPECT_EQ(wk::Cell_Text(170, 1182, 1, 1), "12.500");  // three decimals in that column
  // The comparison two lines down is exact. Widened to double, 0.1f is about 0.10000000149, so
  // reading back 0.1 shows that the cell gives the number its text spells and not the widened
  // float.
  wk::Set_Cell_Real(170, 1182, 1, 2, 0.1f);
  EXPECT_EQ(wk::Cell_Text(170, 1182, 1, 2), "0.1");  // the float as it is
  EXPECT_EQ(wk::Cell_Real(170, 1182, 1, 2), 0.1);
  // The D marks an exponent as E does, so the text reads as 1.5 times 100, which is 150.
  wk::Set_Cell_Text(170, 1182, 2, 1, "1.5D2");
  EXPECT_EQ(wk::Cell_Real(170, 1182, 2, 1), 150.0);
  wk::Set_Cell_Text(170, 1182, 2, 2, "abc");
  EXPECT_EQ(wk::Cell_Real(170, 1182, 2, 2), std::nullopt);  // not a number
  EXPECT_EQ(wk::Cell_Real(170, 1182, 3, 1), std::nullopt);  // empty
  wk::Set_Cell_Integer(170, 1182, 1, 5, -42);
  EXPECT_EQ(wk::Cell_Integer(170, 1182, 1, 5), -42);
  EXPECT_EQ(wk::Cell_Integer(170, 1182, 2, 1), std::nullopt);  // "1.5D2" is no integer

  wk::Set_Cell_Checked(170, 1182, 2, 3, true);
  EXPECT_TRUE(wk::Cell_Checked(170, 1182, 2, 3));
  EXPECT_FALSE(wk::Cell_Checked(170, 1182, 1, 3));
  EXPECT_FALSE(wk::Cell_Checked(170, 1182, 1, 1));  // no check box there
  // Choice 2 is the second item, "Spline". A cell in which nothing was chosen reads 0, as row 1
  // shows below.
  wk::Set_Cell_Choice(170, 1182, 3, 4, 2);
  EXPECT_EQ(wk::Cell_Choice(170, 1182, 3, 4), 2);
  EXPECT_EQ(wk::Cell_Text(170, 1182, 3, 4), "Spline");
  EXPECT_EQ(wk::Cell_Choice(170, 1182, 1, 4), 0);

  EXPECT_FALSE(wk::Cell_Enabled(170, 1182, 1, 6));  // the column's cells are disabled
  EXPECT_TRUE(wk::Cell_Enabled(170, 1182, 1, 1));
  wk::Enable_Cell(170, 1182, 1, 1, false);
  EXPECT_FALSE(wk::Cell_Enabled(170, 1182, 1, 1));

  // Cells beyond the grid and fields that are no grid read empty.
  EXPECT_EQ(wk::Cell_Text(170, 1182, 4, 1), "");
  EXPECT_EQ(wk::Cell_Real(170, 1182, 1, 9), std::nullopt);
  EXPECT_EQ(wk::Grid_Rows(170, 1181), 0);
  // Fewer columns shown hide the last ones, which keep their cells.
  EXPECT_EQ(wk::Grid_Columns(170, 1182), 8);
  // The value in column 5 is read while only three columns are shown, then all eight are brought
  // back: the count changes what is visible, not what is stored.
  wk::Set_Grid_Columns(170, 1182, 3);
  EXPECT_EQ(wk::Grid_Columns(170, 1182), 3);
  EXPECT_EQ(wk::Cell_Integer(170, 1182, 1, 5), -42);
  wk::Set_Grid_Columns(170, 1182, 8);
  EXPECT_EQ(wk::Grid_Columns(170, 1182), 8);
  // Fewer rows drop the last ones only.
  wk::Set_Grid_Rows(170, 1182, 1);
  EXPECT_EQ(wk::Cell_Text(170, 1182, 1, 1), "12.500");
  EXPECT_EQ(wk::Cell_Text(170, 1182, 2, 1), "");
}

// A grid given new columns: those of the kind they had keep what they
// hold and take their new titles and decimals; a column of another kind
// starts empty and reads by its new kind; rows and their labels stay.
TEST_F(Services_Test, AGridGivenNewColumnsKeepsTheCellsOfTheKindsThatStay) {
  wk::Load_Dialog(Regions_Dialog());
  wk::Set_Grid_Row_Label(170, 1182, 2, "Region 2");
  wk::Set_Cell_Real(170, 1182, 1, 1, 12.5);
  wk::Set_Cell_Text(170, 1182, 2, 2, "abc");
  wk::Set_Cell_Checked(170, 1182, 2, 3, true);
  wk::Set_Cell_Choice(170, 1182, 1, 4, 2);
  wk::Set_Cell_Integer(170, 1182, 1, 5, -42);
  // Columns 4 and 5 are hidden before the new definition comes. Their choice and integer must
  // survive it all the same, and the five new columns must all be shown afterwards.
  wk::Set_Grid_Columns(170, 1182, 3);
  // Only column 2 changes its kind, from real to integer, so its "abc" is dropped. Columns 1, 3, 4
  // and 5 keep their kinds and their cells, although 1 and 5 get new titles. The old columns 6 to
  // 8 have no successor.
  wk::Redefine_Grid_Columns(170, 1182,
                            {{.title = "From", .kind = C::Real, .decimals = 1},
                             {.title = "Count", .kind = C::Integer},
                             {.title = "Refine", .kind = C::Check_Box},
                             {.title = "Kind", .kind = C::Choice, .items = {"Linear", "Spline"}},
                             {.title = "N1", .kind = C::Integer}});
  EXPECT_EQ(wk::Grid_Columns(170, 1182), 5);
  EXPECT_EQ(wk::Grid_Rows(170, 1182), 2);
  EXPECT_EQ(wk::Grid_Row_Label(170, 1182, 2), "Region 2");
  std::vector<std::string> titles;
  // The loop goes one column past the new five, so the list must end with an empty title.
  for (int c = 1; c <= 6; ++c) titles.push_back(wk::Grid_Column_Label(170, 1182, c));
  EXPECT_EQ(titles, (std::vector<std::string>{"From", "Count", "Refine", "Kind", "N1", ""}));
  EXPECT_EQ(wk::Cell_Real(170, 1182, 1, 1), 12.5);
  wk::Set_Cell_Real(170, 1182, 2, 1, 0.375);
  EXPECT_EQ(wk::Cell_Text(170, 1182, 2, 1), "0.4");  // one decimal now
  EXPECT_EQ(wk::Cell_Text(170, 1182, 2, 2), "");      // a real column before
  EXPECT_TRUE(wk::Cell_Checked(170, 1182, 2, 3));
  EXPECT_EQ(wk::Cell_Choice(170, 1182, 1, 4), 2);
  EXPECT_EQ(wk::Cell_Integer(170, 1182, 1, 5), -42);  // integer before and after
  wk::Set_Cell_Integer(170, 1182, 2, 2, 7);
  EXPECT_EQ(wk::Cell_Integer(170, 1182, 2, 2), 7);
  EXPECT_EQ(wk::Cell_Text(170, 1182, 1, 6), "");  // no such column now
  // Rows added later have cells of the new kinds.
  wk::Set_Grid_Rows(170, 1182, 3);
  wk::Set_Cell_Checked(170, 1182, 3, 3, true);
  EXPECT_TRUE(wk::Cell_Checked(170, 1182, 3, 3));
  // A cell entry names the grid, the row, the column and the value. The text "12" is typed into
  // the integer column, and the 1 picks the first choice. Row 3 was added after the columns were
  // redefined, so this also shows that typing into new rows follows the new kinds.
  seam::Queue_Dialog_Answer({.dialog = 170, .button = wk::OK_Button,
                             .cells = {{1182, 3, 2, std::string("12")}, {1182, 3, 4, 1LL}}});
  EXPECT_EQ(wk::Run_Dialog(170), wk::OK_Button);
  EXPECT_EQ(wk::Cell_Integer(170, 1182, 3, 2), 12);
  EXPECT_EQ(wk::Cell_Choice(170, 1182, 3, 4), 1);
}

// Begins with the values the layout's texts give: "2" and "40" become integers, and "0.5" is shown
// as "0.50" because the field has two decimals.
TEST_F(Services_Test, TheSeamFillsSpinnersTrackBarsAndCellsOfAModalDialog) {
  wk::Load_Dialog(Regions_Dialog());
  EXPECT_EQ(wk::Field_Integer(170, 1181), 2);
  EXPECT_EQ(wk::Field_Real(170, 1183), 0.5f);
  EXPECT_EQ(wk::Field_Text(170, 1183), "0.50");
  EXPECT_EQ(wk::Field_Integer(170, 1184), 40);
  // The answer is queued before Run_Dialog, since that call returns only when the dialog has been
  // closed. The seam then fills the fields and cells and presses the button while the dialog runs.
  seam::Queue_Dialog_Answer({.dialog = 170,
                             .entries = {{1181, 7LL}, {1183, 12.25}, {1184, 85LL}},
                             .button = wk::OK_Button,
                             .cells = {{1182, 1, 1, 3.5},
                                       {1182, 1, 2, std::string("4.75")},
                                       {1182, 2, 3, true},
                                       {1182, 2, 4, 1LL},
                                       {1182, 2, 5, 17LL}}});
  EXPECT_EQ(wk::Run_Dialog(170), wk::OK_Button);
  EXPECT_EQ(wk::Field_Integer(170, 1181), 7);
  EXPECT_DOUBLE_EQ(wk::Field_Real<double>(170, 1183), 12.25);
  EXPECT_EQ(wk::Field_Integer(170, 1184), 85);
  EXPECT_EQ(wk::Cell_Real(170, 1182, 1, 1), 3.5);
  EXPECT_EQ(wk::Cell_Real(170, 1182, 1, 2), 4.75);
  EXPECT_TRUE(wk::Cell_Checked(170, 1182, 2, 3));
  EXPECT_EQ(wk::Cell_Choice(170, 1182, 2, 4), 1);
  EXPECT_EQ(wk::Cell_Integer(170, 1182, 2, 5), 17);

  // Cells keep to their column's range as they are typed; what the program
  // puts is shown as it is.
  struct Typed {
    // The cell, what is typed into it and the text it must show afterwards. The same table makes
    // the queued entries and checks them, so a new case needs one line only.
    int row, column;
    seam::Field_Value typed;
    std::string shown;
  };
  // A value out of range is replaced by the nearest limit, written with the column's decimals: 1.5
  // in a column from 0 to 1 becomes "1.00". A value within the range stays as typed, so "0.5" is
  // not rewritten as "0.50".
  const std::vector<Typed> typed = {{1, 7, 25LL, "20"},
                                    {2, 7, -3LL, "0"},
                                    {3, 7, std::string("12"), "12"},
                                    {1, 8, 1.5, "1.00"},
                                    {2, 8, std::string("-0.25"), "0.00"},
                                    {3, 8, std::string("0.5"), "0.5"},
                                    {1, 5, 123456LL, "123456"}};  // a column without range
  // The table types into row 3, and the grid has had two rows until now.
  wk::Set_Grid_Rows(170, 1182, 3);
  std::vector<seam::Cell_Entry> cells;
  for (const Typed& t : typed) cells.push_back({1182, t.row, t.column, t.typed});
  seam::Queue_Dialog_Answer({.dialog = 170, .button = wk::OK_Button, .cells = cells});
  EXPECT_EQ(wk::Run_Dialog(170), wk::OK_Button);
  for (const Typed& t : typed) {
    SCOPED_TRACE("row " + std::to_string(t.row) + ", column " + std::to_string(t.column));
    EXPECT_EQ(wk::Cell_Text(170, 1182, t.row, t.column), t.shown);
  }
  // The column's maximum is 20, yet 30 stays: the range limits what is typed, not what the program
  // writes.
  wk::Set_Cell_Integer(170, 1182, 1, 7, 30);
  EXPECT_EQ(wk::Cell_Integer(170, 1182, 1, 7), 30);

  // Spinners and track bars keep to their ranges; steps and ranges change.
  wk::Set_Field_Integer(170, 1181, 99);
  // A spinner, unlike a grid cell, holds the program's own values to its range too: 99 becomes the
  // maximum, 25.
  EXPECT_EQ(wk::Field_Integer(170, 1181), 25);
  // The bar stands at 85 from the dialog's answer, so narrowing the range to 50 has to pull the
  // value down with it.
  wk::Set_Field_Range(170, 1184, 1, 50);
  EXPECT_EQ(wk::Field_Integer(170, 1184), 50);
  wk::Set_Field_Real(170, 1183, 1.0e6);
  EXPECT_EQ(wk::Field_Real(170, 1183), 100000.0f);
  wk::Set_Field_Text(170, 1181, "12");
  EXPECT_EQ(wk::Field_Integer(170, 1181), 12);
  wk::Set_Spinner_Step(170, 1183, 0.25);
  wk::Enable_Field(170, 1183, false);
  EXPECT_FALSE(wk::Field_Enabled(170, 1183));

  // Read-only fields and grids, and a count spinner on yellow.
  for (int field : {1181, 1182, 1183}) {
    EXPECT_FALSE(wk::Field_Read_Only(170, field));
    wk::Set_Field_Read_Only(170, field, true);
    EXPECT_TRUE(wk::Field_Read_Only(170, field));
  }
  // 65535 is 255 plus 255 times 256: full red in the lowest byte, full green in the next and no
  // blue, which makes yellow.
  wk::Set_Field_Colour(170, 1181, wk::Colour_Of_Number(65535));
  EXPECT_EQ(wk::Field_Colour(170, 1181), wk::Yellow);
}

// Membership follows from the layout's rows and columns alone, as no field names its group. The
// spinner at row 0 and the grid at row 1 lie within the box's span; fields from row 2 on report 0,
// and so does the box itself.
TEST_F(Services_Test, FieldsInsideAGroupBoxBelongToIt) {
  wk::Load_Dialog(Regions_Dialog());
  EXPECT_EQ(seam::Field_Group(170, 1181), 1180);
  EXPECT_EQ(seam::Field_Group(170, 1182), 1180);
  EXPECT_EQ(seam::Field_Group(170, 1183), 0);
  EXPECT_EQ(seam::Field_Group(170, wk::OK_Button), 0);
  EXPECT_EQ(seam::Field_Group(170, 1180), 0);
}

TEST_F(Services_Test, EditedCellsAndTurnedSpinnersOfAShownDialogAreMessages) {
  wk::Load_Dialog(Regions_Dialog());
  wk::Show_Dialog(170);
  // The scripted steps are served while the loop below waits. The button comes last, because its
  // message is what ends the loop; without it Wait_Message would never return.
  seam::Script_Fill_Cell(170, {1182, 2, 1, 8.5});
  seam::Script_Fill_Cell(170, {1182, 1, 4, 2LL});
  seam::Script_Fill(170, {1184, 60LL});
  seam::Script_Button(170, wk::OK_Button);
  std::vector<wk::Message> changes;
  for (;;) {
    wk::Message m = wk::Wait_Message();
    if (m.kind == wk::Message_Kind::Field_Changed) changes.push_back(m);
    if (m.kind == wk::Message_Kind::Push_Button) break;
  }
  // Two cells and one track bar make three messages, in the order of the script. A cell's message
  // carries the grid's number as its value, with the column in x and the row in y.
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_EQ(changes[0].value, 1182);
  EXPECT_EQ(changes[0].x, 1);  // column
  EXPECT_EQ(changes[0].y, 2);  // row
  EXPECT_EQ(changes[1].x, 4);
  EXPECT_EQ(changes[1].y, 1);
  EXPECT_EQ(changes[2].value, 1184);
  EXPECT_EQ(wk::Cell_Real(170, 1182, 2, 1), 8.5);
  // Switched off, field changes are not reported.
  wk::Set_Message_Enabled(wk::Message_Kind::Field_Changed, false);
  seam::Script_Fill(170, {1184, 20LL});
  seam::Script_Button(170, wk::OK_Button);
  int changed = 0;
  for (;;) {
    wk::Message m = wk::Wait_Message();
    if (m.kind == wk::Message_Kind::Field_Changed) ++changed;
    if (m.kind == wk::Message_Kind::Push_Button) break;
  }
  // The switch belongs to the whole process, so it is turned on again here; left off, later tests
  // would never see a field change. The track bar has still moved to 20: only the report was held
  // back.
  wk::Set_Message_Enabled(wk::Message_Kind::Field_Changed, true);
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(wk::Field_Integer(170, 1184), 20);
}

TEST_F(Services_Test, TimersTickUntilStoppedAndTheTimedWaitReturnsEmptyHanded) {
  EXPECT_EQ(wk::Wait_Message_For(30), std::nullopt);
  // Timer 1 ticks every 5 ms. No window 3 is open: the number is merely carried in each tick's
  // message, which the loop checks.
  wk::Start_Timer(1, 5, 3);
  int ticks = 0;
  while (ticks < 3) {
    // The two seconds are a limit, not a delay: a timer that never ticks fails the assertion
    // instead of hanging the test.
    auto m = wk::Wait_Message_For(2000);
    ASSERT_TRUE(m);
    if (m->kind != wk::Message_Kind::Timer) continue;
    EXPECT_EQ(m->value, 1);
    EXPECT_EQ(m->window, 3);
    ++ticks;
  }
  wk::Stop_Timer(1);
  // Stopping a timer leaves the ticks it has already queued. They are taken out first, so the 40
  // ms wait that follows, eight intervals long, would catch only new ones.
  while (wk::Poll_Message()) {
  }
  EXPECT_EQ(wk::Wait_Message_For(40), std::nullopt);
  // A message that is waiting comes at once.
  wk::Post_Message({wk::Message_Kind::Menu_Command, 0, 40001, 0, 0});
  auto m = wk::Wait_Message_For(10000);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->value, 40001);
}

TEST_F(Services_Test, ToolBarsAndCursorsKeepTheStateTheProgramGives) {
  wk::Open_Root_Window(
      {.title = "t",
       .tool_bars = {{.buttons = {{40001, "Open", 0}}}, {.buttons = {{40002, "Plot", 0}}}}});
  EXPECT_TRUE(wk::Tool_Bar_Shown(1));
  wk::Show_Tool_Bar(2, false);
  EXPECT_FALSE(wk::Tool_Bar_Shown(2));
  EXPECT_TRUE(wk::Tool_Bar_Shown(1));
  // Bars are numbered from 1 in the order of the layout, so with two of them number 3 does not
  // exist and counts as not shown.
  EXPECT_FALSE(wk::Tool_Bar_Shown(3));
  wk::Show_Tool_Bar(2, true);
  EXPECT_TRUE(wk::Tool_Bar_Shown(2));

  const wk::Cursor_Shape shapes[] = {wk::Cursor_Shape::Move, wk::Cursor_Shape::Cross,
                                     wk::Cursor_Shape::Wait, wk::Cursor_Shape::Arrow};
  wk::Make_Drawing_Pane(0);
  for (auto shape : shapes) {
    wk::Set_Cursor(0, shape);
    EXPECT_EQ(wk::Window_Cursor(0), shape);
  }
  // A window that does not exist reads as having the arrow.
  EXPECT_EQ(wk::Window_Cursor(99), wk::Cursor_Shape::Arrow);
  EXPECT_GT(wk::Screen_Width(), 0);
  EXPECT_GT(wk::Screen_Height(), 0);
}

TEST_F(Services_Test, TheHelpViewerShowsHtmlAndPlainTextFilesInOneWindow) {
  // The process number in the name keeps test runs at the same time out of each other's directory.
  auto dir =
      std::filesystem::temp_directory_path() / ("window_kit_help_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before the viewer opens it.
  std::ofstream(dir / "cycles.html")
      << "<html><head><title>Refinement cycles</title></head>"
         "<body><h1>Cycles</h1><p>The number of cycles of refinement.</p></body></html>";
  std::ofstream(dir / "notes.txt") << "Plain <b>notes</b>\n";

  int w = wk::Show_Help((dir / "cycles.html").string());
  ASSERT_NE(w, 0);
  EXPECT_EQ(wk::Window_Title(w), "Refinement cycles");
  EXPECT_NE(seam::Help_Text(w).find("The number of cycles of refinement."), std::string::npos);
  EXPECT_EQ(seam::Help_Text(w).find("<p>"), std::string::npos);

  // The file is shown as it is: its tags stay visible as text, and with no title inside to use,
  // the window takes the file's name.
  EXPECT_EQ(wk::Show_Help((dir / "notes.txt").string()), w);  // the same window
  EXPECT_EQ(seam::Help_Text(w), "Plain <b>notes</b>\n");
  EXPECT_EQ(wk::Window_Title(w), "notes.txt");

  // A missing file gives 0 and opens nothing, and the viewer from before stays open as the one
  // child window.
  EXPECT_EQ(wk::Show_Help((dir / "missing.html").string()), 0);
  EXPECT_EQ(wk::Child_Windows(), std::vector<int>{w});
  std::filesystem::remove_all(dir);
}

}  // namespace
