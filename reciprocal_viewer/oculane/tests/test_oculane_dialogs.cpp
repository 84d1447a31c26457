// Oculane's settings dialogs answered through the window kit's test seam:
// cells, space group, 3D limits, the dynamic cell with its trackbars, the
// plane-angle dialog and the reciprocal-cells dialog.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <regex>
#include <string>

#include "reciprocal_viewer/oculane/oculane_init.h"
#include "reciprocal_viewer/oculane/oculane_main.h"
#include "reciprocal_viewer/oculane/oculane_param.h"
#include "reciprocal_viewer/oculane/oculane_plot.h"
#include "reciprocal_viewer/oculane/tests/oculane_fixtures.h"
#include "reciprocal_viewer/oculane/tests/oculane_window_fixture.h"
#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"

namespace {

namespace fs = std::filesystem;
namespace wk = Window_Kit;
namespace seam = Window_Kit::Test_Seam;
using namespace Oculane;
using namespace Oculane_Fixtures;
using Field = seam::Field_Entry;

// Each test scripts its steps first and then calls Oculane_Main({}), which works through them in
// the order given. Actions store what they read in locals captured by reference, and the checks
// follow the call, so these locals belong in the test body, where they outlive Oculane_Main.
class Oculane_Dialogs : public Window_Test {
 protected:
  // Writes the file at once but only scripts the Open command. If one test calls it several times
  // with the same name, the scripted commands all find the text written last, so different texts
  // need different names.
  void Open(const std::string& name, const std::string& text) {
    // The qualification is needed: this two-argument Open hides the one of Window_Test, and an
    // unqualified call with a single path would not compile.
    Window_Test::Open(Write_File(scratch.Path(), name, text));
  }
};

// Removes blanks, but not tabs, at both ends. A text of blanks alone gives npos for b and must be
// caught first, since substr would throw. For "  P 1 " b is 2 and the last other character is at
// 4, so 4 - 2 + 1 = 3 characters stay.
std::string Trim_Copy(const std::string& t) {
  const auto b = t.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : t.substr(b, t.find_last_not_of(' ') - b + 1);
}

// A copy of the first cell as three lengths and then three angles, the order of a CELL line. Being
// a copy, a value taken in one action is not changed by the dialogs that follow.
std::array<float, 6> Cell_1() {
  const auto& c = State().Cells[0];
  return {c.lengths[0], c.lengths[1], c.lengths[2], c.angles[0], c.angles[1], c.angles[2]};
}

// Three rounds of the same dialog: a good answer, one with too few numbers, and one whose angles
// make no cell. The last two must leave the result of the first in place.
TEST_F(Oculane_Dialogs, CellsAreReadOnlyWhenGivenAndRefusedOnesKeepTheOldCell) {
  Open("c.cfl", "CELL 4 4 4 90 90 90\nSPGR P 1\n");
  seam::Script_Action([] {
    // The answer is queued by an action scripted ahead of the menu command, so that it is waiting
    // when the command opens the dialog. Field 2 is left out on purpose, to see how the count
    // treats a gap.
    seam::Queue_Dialog_Answer({Cell_Dialog,
                               {{Dialog_Field::Cell_1, std::string("5 6 7 90 95 90")},
                                {Dialog_Field::Cell_3, std::string("3 3 3 90 90 90")},
                                {Dialog_Field::Multiple_Cells, true}}});
  });
  seam::Script_Menu_Command(Command::Change_Cells);
  std::array<float, 6> first{};
  int n_cells = 0;
  float third = 0.0f;
  std::string status;
  // Reads the outcome of the first round, then queues the answer for the second. Both must happen
  // before the next Change_Cells command, which would otherwise find no answer.
  seam::Script_Action([&] {
    first = Cell_1();
    n_cells = State().N_Cells;
    third = State().Cells[2].lengths[0];
    status = wk::Status_Text(2);
    seam::Queue_Dialog_Answer({Cell_Dialog, {{Dialog_Field::Cell_1, std::string("5 6 7")}}});
  });
  seam::Script_Menu_Command(Command::Change_Cells);
  std::array<float, 6> after_short{};
  seam::Script_Action([&] {
    after_short = Cell_1();
    // Six numbers, but no cell can have these angles: each angle must be smaller than the sum of
    // the other two, and 170 is more than 10 + 10. The squared volume factor comes to about -3.8.
    seam::Queue_Dialog_Answer(
        {Cell_Dialog, {{Dialog_Field::Cell_1, std::string("5 6 7 10 10 170")}}});
  });
  seam::Script_Menu_Command(Command::Change_Cells);
  std::array<float, 6> after_bad{};
  seam::Script_Action([&] { after_bad = Cell_1(); });
  Oculane_Main({});
  // Exact comparison is right here, as these small whole numbers have exact float values.
  EXPECT_EQ(first, (std::array<float, 6>{5, 6, 7, 90, 95, 90}));
  EXPECT_EQ(n_cells, 3);  // only field 3 filled: cell 2 as it was
  EXPECT_FLOAT_EQ(third, 3.0f);
  // The lengths take 12 characters each with 4 decimals, the angles 8 with 2. Other tests cut the
  // status text at multiples of 12 and rely on this layout.
  EXPECT_EQ(status, "      5.0000      6.0000      7.0000   90.00   95.00   90.00");
  EXPECT_EQ(after_short, first);
  EXPECT_EQ(after_bad, first);
  // An assertion, not an expectation, because the next check indexes the list. The two refused
  // answers should each have brought a box, the one for the missing numbers first.
  ASSERT_GE(seam::Shown_Boxes().size(), 2u);
  EXPECT_NE(
      seam::Shown_Boxes()[0].text.find("6 real numbers should be given for the cell parameters"),
      std::string::npos);
  EXPECT_EQ(seam::Unanswered_Count(), 0);
}

// The count follows the last filled field, not the number of filled ones: an empty field 2 with
// field 3 filled still gives 3. With both fields empty the count of the file stays and does not
// fall to 1.
TEST_F(Oculane_Dialogs, TheFilledFieldsOfTheOtherCellsGiveTheirCount) {
  struct Case {
    const char* name;
    std::string second, third;
    int n_cells;
  };
  const std::vector<Case> cases = {
      {"third emptied: two cells", "5 5 5 90 90 90", "", 2},
      {"second emptied, third kept: three cells", "", "6 6 6 90 90 90", 3},
      {"both emptied: the count stays", "", "", 3},
  };
  const std::string three_cells =
      "CELL 4 4 4 90 90 90\nCELL 5 5 5 90 90 90\nCELL 6 6 6 90 90 90\nSPGR P 1\n";
  // Sized before the actions are scripted, so that each can write its own element by index.
  std::vector<int> counts(cases.size(), 0);
  for (std::size_t k = 0; k < cases.size(); ++k) {
    // Opening the file again brings back three cells, so that no case starts from the count the
    // previous one left.
    Open("c.cfl", three_cells);
    const Case& c = cases[k];
    seam::Script_Action([&c] {
      seam::Queue_Dialog_Answer({Cell_Dialog,
                                 {{Dialog_Field::Cell_2, c.second},
                                  {Dialog_Field::Cell_3, c.third},
                                  {Dialog_Field::Multiple_Cells, true}}});
    });
    seam::Script_Menu_Command(Command::Change_Cells);
    // The loop has ended by the time this runs, so k is captured by value; a reference to it would
    // dangle.
    seam::Script_Action([&counts, k] { counts[k] = State().N_Cells; });
  }
  Oculane_Main({});
  for (std::size_t k = 0; k < cases.size(); ++k)
    EXPECT_EQ(counts[k], cases[k].n_cells) << cases[k].name;
  EXPECT_EQ(seam::Unanswered_Count(), 0);
}

// The first change shows that a valid symbol is taken up, so that the second check cannot pass
// merely because the group never changes. The cell is hexagonal from the start, as P 63/m m c
// requires.
TEST_F(Oculane_Dialogs, AnUnknownSpaceGroupKeepsThePreviousOne) {
  Open("c.cfl", "CELL 4 4 6 90 90 120\nSPGR P 1\n");
  seam::Script_Action([] {
    seam::Queue_Dialog_Answer(
        {Group_Dialog, {{Dialog_Field::Group_Symbol, std::string("P 63/m m c")}}});
  });
  seam::Script_Menu_Command(Command::Change_Group);
  std::string first;
  seam::Script_Action([&] {
    first = wk::Status_Text(4);
    seam::Queue_Dialog_Answer({Group_Dialog, {{Dialog_Field::Group_Symbol, std::string("Q 9 9")}}});
  });
  seam::Script_Menu_Command(Command::Change_Group);
  std::string second;
  seam::Script_Action([&] { second = wk::Status_Text(4); });
  Oculane_Main({});
  EXPECT_EQ(first, "P 63/m m c");
  EXPECT_EQ(second, "P 63/m m c");
  // One box in all: the valid symbol brings none, the unknown one brings a single message.
  EXPECT_EQ(seam::Shown_Boxes().size(), 1u);
}

// D_MIN 2.0 gives default limits of 1/2.0 = 0.5 on either side of zero along each axis. The first
// round types two of the six values, the second asks for the defaults again.
TEST_F(Oculane_Dialogs, TheLimitsAreTypedOrTheDefaults) {
  Open("c.cfl", "CELL 4 4 4 90 90 90\nSPGR P 1\nD_MIN 2.0\n");
  seam::Script_Action([] {
    // The field list is empty and the button is named because the grid entries come last in the
    // answer. Grid rows and columns count from 1: row 3, column 2 is XYZ_Limits[2][1], the upper z
    // limit.
    seam::Queue_Dialog_Answer({Limits_Dialog,
                               {},
                               wk::OK_Button,
                               {{Dialog_Field::Limits_Grid, 1, 1, std::string("-0.1")},
                                {Dialog_Field::Limits_Grid, 3, 2, std::string("0.3")}}});
  });
  seam::Script_Menu_Command(Command::Limits_XYZ);
  std::array<std::array<float, 2>, 3> typed{};
  seam::Script_Action([&] {
    typed = State().XYZ_Limits;
    seam::Queue_Dialog_Answer({Limits_Dialog, {{Dialog_Field::Default_Limits, true}}});
  });
  seam::Script_Menu_Command(Command::Limits_XYZ);
  std::array<std::array<float, 2>, 3> defaults{};
  seam::Script_Action([&] { defaults = State().XYZ_Limits; });
  Oculane_Main({});
  EXPECT_FLOAT_EQ(typed[0][0], -0.1f);
  // This limit was not typed, so it must still have its default.
  EXPECT_FLOAT_EQ(typed[0][1], 0.5f);
  EXPECT_FLOAT_EQ(typed[2][1], 0.3f);
  for (const auto& lim : defaults) EXPECT_EQ(lim, (std::array<float, 2>{-0.5f, 0.5f}));
}

// In the coarse range a bar position is a percentage of the reference length: 25 takes 10 to 12.5.
// With Fine ticked the end position 50 stands for 5%, so the next move gives 12.5 * 1.05 = 13.125.
TEST_F(Oculane_Dialogs, ACubicCellStretchesAllThreeLengthsWithTrackbarA) {
  Open("c.cfl", "CELL 10 10 10 90 90 90\nSPGR P m -3 m\n");
  seam::Script_Menu_Command(Command::Dynamic_Cell);
  std::string minus, plus;
  seam::Script_Action([&] {
    minus = wk::Field_Text(Dynamic_Cell_Dialog, 1513);
    plus = wk::Field_Text(Dynamic_Cell_Dialog, 1524);
  });
  seam::Script_Fill(Dynamic_Cell_Dialog, {1057, 25LL});
  std::array<float, 6> stretched{};
  long long track_b = 0, track_c = 0;
  // Starts at the value the test must not find, so that an action that never ran fails the check.
  // The other flags and track_a are set up in the same way.
  bool b_movable = true;
  // Only the bar of a was moved. The bars of b and c must have followed it to 25, and that of b
  // must be locked, since the cubic group ties the three lengths.
  seam::Script_Action([&] {
    stretched = Cell_1();
    track_b = wk::Field_Integer(Dynamic_Cell_Dialog, 1058);
    track_c = wk::Field_Integer(Dynamic_Cell_Dialog, 1059);
    b_movable = wk::Field_Enabled(Dynamic_Cell_Dialog, 1058);
  });
  // Fine for a: the value reached is the new reference, the bar back at 0.
  seam::Script_Fill(Dynamic_Cell_Dialog, {1507, true});
  std::string fine_minus, fine_plus;
  long long track_a = -1;
  seam::Script_Action([&] {
    fine_minus = wk::Field_Text(Dynamic_Cell_Dialog, 1513);
    fine_plus = wk::Field_Text(Dynamic_Cell_Dialog, 1524);
    track_a = wk::Field_Integer(Dynamic_Cell_Dialog, 1057);
  });
  // Had Fine kept 10 as the reference instead of the 12.5 reached, this move would give 10.5.
  seam::Script_Fill(Dynamic_Cell_Dialog, {1057, 50LL});
  std::array<float, 6> fine{};
  seam::Script_Action([&] { fine = Cell_1(); });
  seam::Script_Button(Dynamic_Cell_Dialog, wk::Cancel_Button);
  bool closed = false;
  seam::Script_Action([&] { closed = !wk::Dialog_Loaded(Dynamic_Cell_Dialog); });
  Oculane_Main({});
  EXPECT_EQ(minus, "-50%");
  EXPECT_EQ(plus, "+50%");
  for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(stretched[k], 12.5f, 1e-4f);
  for (std::size_t k = 3; k < 6; ++k) EXPECT_FLOAT_EQ(stretched[k], 90.0f);
  EXPECT_EQ(track_b, 25);
  EXPECT_EQ(track_c, 25);
  EXPECT_FALSE(b_movable);
  EXPECT_EQ(fine_minus, "-5%");
  EXPECT_EQ(fine_plus, "+5%");
  EXPECT_EQ(track_a, 0);
  for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(fine[k], 12.5f * 1.05f, 1e-3f);
  EXPECT_TRUE(closed);
}

// In this group b is tied to a while c is free. Moving c by -20% gives 6 * 0.8 = 4.8, and moving a
// by +10% gives 4.4 for a and b; c is moved first, so the test also shows that a move of a leaves
// c alone.
TEST_F(Oculane_Dialogs, AHexagonalCellKeepsGammaAndBEqualToA) {
  Open("h.cfl", "CELL 4 4 6 90 90 120\nSPGR P 6/m m m\n");
  seam::Script_Menu_Command(Command::Dynamic_Cell);
  seam::Script_Fill(Dynamic_Cell_Dialog, {1059, -20LL});  // c
  seam::Script_Fill(Dynamic_Cell_Dialog, {1057, 10LL});   // a
  // The Fine box of the tied alpha is read-only: a click leaves it clear.
  seam::Script_Fill(Dynamic_Cell_Dialog, {1509, true});
  std::array<float, 6> cell{};
  std::string alpha_tied;
  bool alpha_ticked = true;
  Vec3 c_star{};
  seam::Script_Action([&] {
    cell = Cell_1();
    alpha_tied = wk::Field_Text(Dynamic_Cell_Dialog, 1521);
    alpha_ticked = wk::Field_Checked(Dynamic_Cell_Dialog, 1509);
    // Index 0 of the cell's vectors is the origin, so index 3 is c*. It shows that the 3D axes are
    // worked out anew with the cell; with c normal to a and b its length is 1/4.8.
    c_star = State().Cell_Vectors_A[0][3];
  });
  // A triclinic group frees alpha, and its Fine box narrows its bar.
  seam::Script_Fill(Dynamic_Cell_Dialog, {1050, std::string("P 1")});
  // The typed symbol takes effect when the edit ends. Without this step the hexagonal group would
  // still tie alpha and the next tick would be refused.
  seam::Script_End_Edit(Dynamic_Cell_Dialog, 1050);
  seam::Script_Fill(Dynamic_Cell_Dialog, {1509, true});
  std::string alpha_fine;
  seam::Script_Action([&] { alpha_fine = wk::Field_Text(Dynamic_Cell_Dialog, 1521); });
  Oculane_Main({});
  EXPECT_NEAR(cell[0], 4.4f, 1e-4f);
  EXPECT_NEAR(cell[1], 4.4f, 1e-4f);
  EXPECT_NEAR(cell[2], 4.8f, 1e-4f);
  EXPECT_FLOAT_EQ(cell[5], 120.0f);
  EXPECT_FALSE(alpha_ticked);
  EXPECT_EQ(alpha_tied, "+50%");
  EXPECT_EQ(alpha_fine, "+25%");
  EXPECT_NEAR(c_star[2], 1.0f / 4.8f, 1e-5f);
}

const std::string Three_Planes_Cfl = "CELL 10 10 10 90 90 90\nSPGR P 1\nD_MIN 2.5\nELDFIL p.eld\n";
// Each row gives the two basis lengths in 1/A, the angle between them and the plane's angle about
// the common x axis. In the second row 0.1414214 at 45 degrees is the diagonal (0.1, 0.1) of a
// square net of 0.1, so the three planes fit one cubic cell of 10 A.
const std::string Three_Planes_Eld =
    "reciprocal_bases\n0.1 0.1 90 0\n0.1 0.1414214 45 90\n0.1 0.1 90 90\nend_reciprocal_bases\n";

// Points are built for the active planes, so the number of 3D points tells whether a choice in the
// dialog reached the drawing: plane 2 alone must give some, the three planes together more.
TEST_F(Oculane_Dialogs, ThePlaneDialogChoosesThePlanesAndIndexesThem) {
  Write_File(scratch.Path(), "p.eld", Three_Planes_Eld);
  Open("p.cfl", Three_Planes_Cfl);
  seam::Script_Menu_Command(Command::ED_Angles);
  seam::Script_Fill(ED_Angles_Dialog, {Dialog_Field::ED_Plane_Number, 2LL});
  // With plane number 2 set before it, this box leaves plane 2 as the one active plane. Check_All
  // must later clear the box as well as activate the planes.
  seam::Script_Fill(ED_Angles_Dialog, {Dialog_Field::ED_All_Except, true});
  std::array<bool, 3> active{};
  int points_one = 0;
  seam::Script_Action([&] {
    for (std::size_t k = 0; k < 3; ++k) active[k] = State().ED_Planes[k].Plane_Active;
    points_one = State().N_Points_3D;
  });
  seam::Script_Fill(ED_Angles_Dialog, {Dialog_Field::ED_Check_All, true});
  bool except_cleared = false;
  int points_all = 0;
  seam::Script_Action([&] {
    except_cleared = !wk::Field_Checked(ED_Angles_Dialog, Dialog_Field::ED_All_Except);
    points_all = State().N_Points_3D;
  });
  seam::Script_Button(ED_Angles_Dialog, Dialog_Field::ED_Calculate_Cell);
  std::string indices, zone, status;
  seam::Script_Action([&] {
    indices = wk::Cell_Text(ED_Angles_Dialog, Dialog_Field::ED_Grid, 1, 5);
    zone = wk::Cell_Text(ED_Angles_Dialog, Dialog_Field::ED_Grid, 1, 6);
    status = wk::Status_Text(2);
  });
  seam::Script_Button(ED_Angles_Dialog, Dialog_Field::Exit_Button);
  bool shown_after = true;
  seam::Script_Action([&] { shown_after = State().EDAngles_Dialog_Shown; });
  Oculane_Main({});
  EXPECT_EQ(active, (std::array<bool, 3>{false, true, false}));
  EXPECT_GT(points_one, 0);
  EXPECT_TRUE(except_cleared);
  EXPECT_GT(points_all, points_one);
  // The pattern fixes the form and not the values, which the next test compares.
  EXPECT_TRUE(std::regex_match(indices, std::regex(R"(\(( +-?\d+){3}\)  \(( +-?\d+){3}\))")))
      << indices;
  // Two groups of three indices at four characters each, an opening and a closing bracket, and the
  // four characters ")  (" between the groups: 30 in all.
  EXPECT_EQ(indices.size(), 1u + 12 + 4 + 12 + 1);
  EXPECT_TRUE(std::regex_match(zone, std::regex(R"(\[( +-?\d+){3}\])"))) << zone;
  EXPECT_EQ(status.substr(0, 12), "     10.0000");
  EXPECT_FALSE(shown_after);
}

// The planes read with a wrong cell: "Calculate Cell" indexes them with the
// cell it finds (a = 10 A) and writes only the plane rows; the status bar and
// the drawn axes, turned by the user, stay as they were.
TEST_F(Oculane_Dialogs, CalculateCellIndexesThePlanesAndLeavesTheView) {
  Write_File(scratch.Path(), "p.eld", Three_Planes_Eld);
  Open("p.cfl", "CELL 6 7 8 90 90 90\nSPGR P 1\nD_MIN 2.5\nELDFIL p.eld\n");
  seam::Script_Menu_Command(Command::ED_Angles);
  std::string status_before, status;
  std::array<Vec3, 4> drawn_before{}, drawn{};
  // The drag makes the drawn axes differ from the computed ones. If they still agreed, an unwanted
  // redraw by Calculate Cell could go unnoticed.
  Turn_Drawn_Cells(status_before, drawn_before);
  seam::Script_Button(ED_Angles_Dialog, Dialog_Field::ED_Calculate_Cell);
  std::array<std::string, 3> indices, zones;
  seam::Script_Action([&] {
    for (int i = 0; i < 3; ++i) {
      indices[static_cast<std::size_t>(i)] =
          wk::Cell_Text(ED_Angles_Dialog, Dialog_Field::ED_Grid, i + 1, 5);
      zones[static_cast<std::size_t>(i)] =
          wk::Cell_Text(ED_Angles_Dialog, Dialog_Field::ED_Grid, i + 1, 6);
    }
    status = wk::Status_Text(2);
    drawn = State().Cell_Vectors_B[0];
  });
  Oculane_Main({});
  EXPECT_TRUE(seam::Shown_Boxes().empty());
  // The limit of 50 tells angles from lengths: values above it are compared with 90, the others
  // with 10. The old lengths 6, 7 and 8 would fail.
  for (float v : Cell_1()) EXPECT_NEAR(v, v > 50.0f ? 90.0f : 10.0f, 1e-3f);
  // Four characters an index, the zone the cross product of the two bases.
  const std::array<std::string, 3> want_indices = {"(   1   0   0)  (   0   0  -1)",
                                                   "(   1   0   0)  (   0  -1   0)",
                                                   "(   1   0   0)  (   1  -1   0)"};
  // For the first row (1 0 0) x (0 0 -1) = [0 1 0]. The diagonal basis is second in the file but
  // is expected in the third grid row, with (1 0 0) x (1 -1 0) = [0 0 -1].
  const std::array<std::string, 3> want_zones = {"[   0   1   0]", "[   0   0  -1]",
                                                 "[   0   0  -1]"};
  EXPECT_EQ(indices, want_indices);
  EXPECT_EQ(zones, want_zones);
  // The first 36 characters are the three lengths. They must still be those of the file, although
  // the first cell in the state now has 10 A.
  EXPECT_EQ(status.substr(0, 36), "      6.0000      7.0000      8.0000") << status;
  EXPECT_EQ(status, status_before);
  // Makes sure that the drag really tilted the drawn a* before the comparison below is relied on.
  ASSERT_GT(std::fabs(drawn_before[1][2]), 1e-3f);
  for (std::size_t v = 0; v < 4; ++v)
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(drawn[v][k], drawn_before[v][k]) << v << k;
}

TEST_F(Oculane_Dialogs, TheReciprocalCellsDialogDrawsAndRangesTheLattices) {
  Write_File(scratch.Path(), "p.eld", Three_Planes_Eld);
  Open("p.cfl", Three_Planes_Cfl);
  seam::Script_Menu_Command(Command::Recip_Cell);
  bool shown = false, lattice = false;
  seam::Script_Action([&] {
    shown = wk::Dialog_Shown(Recip_Cells_Dialog) && State().RecipCells_Dialog_Shown;
    lattice = State().Cell_Shown[0];
  });
  // Column 3 is the third axis, row 1 its lower and row 2 its upper end. The two zeros reduce the
  // drawn lattice to the layer at 0 along c*, while the other axes keep -3 to 3.
  seam::Script_Fill_Cell(Recip_Cells_Dialog, {Dialog_Field::Cell_Range_Grid, 1, 3, 0LL});
  seam::Script_Fill_Cell(Recip_Cells_Dialog, {Dialog_Field::Cell_Range_Grid, 2, 3, 0LL});
  seam::Script_Fill_Cell(Recip_Cells_Dialog, {Dialog_Field::Cells_Moving_Grid, 1, 1, false});
  std::array<int, 6> ranges{};
  bool movable = true;
  seam::Script_Action([&] {
    ranges = State().Cell_Ranges[0];
    movable = State().Cell_Movable[0];
  });
  // Leaving the dialog unticks its menu entry and makes the cell movable again, undoing the tick
  // removed above, but the lattice stays drawn.
  seam::Script_Button(Recip_Cells_Dialog, Dialog_Field::Exit_Button);
  bool unchecked = false, movable_again = false, still_drawn = false;
  seam::Script_Action([&] {
    unchecked = !wk::Menu_Checked(Command::Recip_Cell) && !State().Plot_Recip_Cell;
    movable_again = State().Cell_Movable[0];
    still_drawn = State().Cell_Shown[0];
  });
  Oculane_Main({});
  EXPECT_TRUE(shown);
  EXPECT_TRUE(lattice);
  EXPECT_EQ(ranges, (std::array<int, 6>{-3, 3, -3, 3, 0, 0}));
  EXPECT_FALSE(movable);
  EXPECT_TRUE(unchecked);
  EXPECT_TRUE(movable_again);
  EXPECT_TRUE(still_drawn);
  State().Cell_Ranges[0] = {-3, 3, -3, 3, -3, 3};
}

}  // namespace

namespace {

// The grid has circles 1 to 5 on the left and 6 to 10 on the right. On OK the ticked ones are
// packed together in that order: 1, 3 and 6 become 1, 2 and 3, each with its own colour and
// d-spacing.
TEST_F(Oculane_Dialogs, CirclesAreRenumberedAndTheRightHalfFollowsTheLeft) {
  Open("c.cfl", "CELL 4 4 4 90 90 90\nSPGR P 1\n");
  seam::Script_Action([] {
    auto& s = State();
    s.N_Resolution_Circles = 3;
    s.Resolution_Circles[0] = {Rgb(10, 20, 30), 2.0f};
    s.Resolution_Circles[1] = {Rgb(40, 50, 60), 1.5f};
    s.Resolution_Circles[2] = {Rgb(70, 80, 90), 1.2f};
    // Waiting before the dialog's answer is worked through, because the click on the colour cell
    // opens the chooser while the dialog is still up.
    seam::Queue_Colour_Answer(wk::Colour{1, 2, 3});
    // Circle 2 unticked; circle 6 (right half, row 1) given a colour
    // before it is ticked, and a d-spacing.
    seam::Queue_Dialog_Answer({Circles_Dialog,
                               {},
                               wk::OK_Button,
                               {{Dialog_Field::Circles_Grid, 2, 2, false},
                                {Dialog_Field::Circles_Grid, 1, 10, true},
                                {Dialog_Field::Circles_Grid, 1, 7, true},
                                {Dialog_Field::Circles_Grid, 1, 8, std::string("3.0")}}});
  });
  seam::Script_Menu_Command(Command::Circles_Settings);
  int n = 0;
  std::array<Resolution_Circle, 10> circles{};
  seam::Script_Action([&] {
    n = State().N_Resolution_Circles;
    circles = State().Resolution_Circles;
  });
  Oculane_Main({});
  ASSERT_EQ(n, 3);
  EXPECT_FLOAT_EQ(circles[0].D_Spacing, 2.0f);
  EXPECT_EQ(circles[0].Colour, Rgb(10, 20, 30));
  EXPECT_FLOAT_EQ(circles[1].D_Spacing, 1.2f);
  EXPECT_EQ(circles[1].Colour, Rgb(70, 80, 90));
  EXPECT_FLOAT_EQ(circles[2].D_Spacing, 3.0f);
  EXPECT_EQ(circles[2].Colour, Rgb(1, 2, 3));
  // The one click on a colour cell must open one chooser; ticking circle 6 and typing its
  // d-spacing open none.
  EXPECT_EQ(seam::Shown_Colour_Choosers().size(), 1u);
}

// Two numbers are no direction, so the first answer must leave the view along c*, axis 3. A full
// direction selects axis 4 and a list of the reflections in its zone.
TEST_F(Oculane_Dialogs, TheZoneAxisDialogViewsThePlanePerpendicularToIt) {
  Open("c.cfl", "CELL 4 4 4 90 90 90\nSPGR P 1\n");
  seam::Script_Action([] {
    seam::Queue_Dialog_Answer({Zone_Dialog, {{Dialog_Field::Zone_Direction, std::string("1 1")}}});
  });
  seam::Script_Menu_Command(Command::Zone_Axis);
  int axis_after_short = 0;
  seam::Script_Action([&] { axis_after_short = State().View_Axis; });
  seam::Script_Menu_Command(Command::Zone_Axis);  // back to c*
  // Queued after the command that goes back to c*, so that the answer is there for the next
  // command and not for that one.
  seam::Script_Action([] {
    seam::Queue_Dialog_Answer(
        {Zone_Dialog, {{Dialog_Field::Zone_Direction, std::string("2 0 1")}}});
  });
  seam::Script_Menu_Command(Command::Zone_Axis);
  int axis = 0;
  std::string title;
  bool perpendicular = true;
  seam::Script_Action([&] {
    const auto& s = State();
    axis = s.View_Axis;
    title = s.Plot_Title;
    for (int i = 0; i < s.Plane_List.NRef; ++i) {
      const auto& h = s.Plane_List.Ref[static_cast<std::size_t>(i)].H;
      // The zone law for [2 0 1]: 2h + 0k + 1l = 0. The reflection (1 0 -2) satisfies it, 2 - 2 =
      // 0, while (1 0 0) gives 2 and does not belong to the plane.
      if (2 * h[0] + h[2] != 0) perpendicular = false;
    }
  });
  Oculane_Main({});
  EXPECT_EQ(axis_after_short, 3);
  EXPECT_EQ(axis, 4);
  EXPECT_EQ(title, "View [uvw]= 2   0   1");
  EXPECT_TRUE(perpendicular);
}

}  // namespace

namespace {

// The plane view must follow the bar at once: with a halved from 4 to 2, the reflection (1 0 0)
// moves out from 0.25 to 0.5.
TEST_F(Oculane_Dialogs, TheDynamicCellRedrawsThePlaneViewAndItsCloseBoxClosesIt) {
  Open("c.cfl", "CELL 4 4 4 90 90 90\nSPGR P m -3 m\n");
  seam::Script_Menu_Command(Command::Dynamic_Cell);
  seam::Script_Fill(Dynamic_Cell_Dialog, {1057, -50LL});  // a = 2, the lattice twice as wide
  float first_x = 0.0f;
  seam::Script_Action([&] {
    const auto& s = State();
    // Plane_Cartesian runs parallel to Plane_List.Ref, so the index of the reflection also finds
    // its position. If (1 0 0) is not in the list, first_x stays 0 and the check fails.
    for (int i = 0; i < s.Plane_List.NRef; ++i)
      if (s.Plane_List.Ref[static_cast<std::size_t>(i)].H == Int3{1, 0, 0})
        first_x = s.Plane_Cartesian[static_cast<std::size_t>(i)][0];
  });
  // The title-bar close box of a modeless dialog: the kit's close request.
  seam::Script_Action([] {
    wk::Post_Message({wk::Message_Kind::Close_Request, Dynamic_Cell_Dialog});
  });
  bool closed = false;
  seam::Script_Action([&] { closed = !wk::Dialog_Loaded(Dynamic_Cell_Dialog); });
  Oculane_Main({});
  EXPECT_NEAR(first_x, 0.5f, 1e-5f);
  EXPECT_TRUE(closed);
}

}  // namespace

namespace {

// After D_min goes from 1.0 to 2.0 the limits stay at -1 and are not drawn in to -1/2.0 = -0.5.
// The rest follows one refused and one accepted symbol through the same field.
TEST_F(Oculane_Dialogs, ALargerDMinKeepsTheLimitsAndAnUnknownSymbolKeepsTheGroup) {
  Open("c.cfl", "CELL 4 4 4 90 90 90\nSPGR P m -3 m\n");
  seam::Script_Action([] {
    seam::Queue_Dialog_Answer({Dmin_Dialog, {{Dialog_Field::D_Min, 2.0}}, wk::OK_Button});
  });
  seam::Script_Menu_Command(Command::Change_D_Min);
  float limit = 0.0f, d_min = 0.0f;
  seam::Script_Action([&] {
    limit = State().XYZ_Limits[1][0];
    d_min = State().D_min;
  });
  seam::Script_Menu_Command(Command::Dynamic_Cell);
  // An unknown symbol typed to the end: the library's message, the group
  // kept, and the field shows the group in force again.
  seam::Script_Fill(Dynamic_Cell_Dialog, {1050, std::string("P 6/q")});
  seam::Script_End_Edit(Dynamic_Cell_Dialog, 1050);
  std::string group, shown;
  std::size_t boxes = 0;
  seam::Script_Action([&] {
    group = Trim_Copy(State().Space_Group.HM_Symbol);
    shown = Trim_Copy(wk::Field_Text(Dynamic_Cell_Dialog, 1050));
    // Counted before the bar is moved, so that together with the total at the end it shows that
    // the move added no box.
    boxes = seam::Shown_Boxes().size();
  });
  // A trackbar moved afterwards reads the field again: no second box.
  seam::Script_Fill(Dynamic_Cell_Dialog, {1057, 10LL});
  std::array<float, 6> moved{};
  seam::Script_Action([&] { moved = Cell_1(); });
  seam::Script_Fill(Dynamic_Cell_Dialog, {1050, std::string("P 6/m m m")});
  seam::Script_End_Edit(Dynamic_Cell_Dialog, 1050);
  std::string hexagonal;
  std::array<float, 6> cell{};
  bool c_free = false;
  seam::Script_Action([&] {
    hexagonal = Trim_Copy(State().Space_Group.HM_Symbol);
    cell = Cell_1();
    c_free = wk::Field_Enabled(Dynamic_Cell_Dialog, 1059);
  });
  Oculane_Main({});
  EXPECT_FLOAT_EQ(d_min, 2.0f);
  EXPECT_FLOAT_EQ(limit, -1.0f);  // still -1/1.0
  EXPECT_EQ(group, "P m -3 m");
  EXPECT_EQ(shown, "P m -3 m");
  EXPECT_EQ(boxes, 1u);
  ASSERT_EQ(seam::Shown_Boxes().size(), 1u);
  EXPECT_EQ(seam::Shown_Boxes()[0].title, "Error Message");
  EXPECT_EQ(seam::Shown_Boxes()[0].text,
            " The symbol \"P 6/q\" is neither a tabulated space-group symbol nor a Hall symbol: "
            "Invalid character / in the Hall symbol: P 6/Q");
  // All three lengths follow a to 4 * 1.1 = 4.4, so the refused symbol has not loosened the cubic
  // ties.
  for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(moved[k], 4.4f, 1e-4f);  // the cubic ties
  EXPECT_EQ(hexagonal, "P 6/m m m");
  EXPECT_FLOAT_EQ(cell[5], 120.0f);  // the hexagonal ties at once
  EXPECT_TRUE(c_free);
}

// Each key typed in the symbol field is no group yet, even where the text
// so far names one ("P 6" on the way to "P 6/m m m"): nothing is applied
// and no box is shown until the edit ends.
TEST_F(Oculane_Dialogs, AHalfTypedSymbolChangesNothing) {
  Open("c.cfl", "CELL 4 4 4 90 90 90\nSPGR P m -3 m\n");
  seam::Script_Menu_Command(Command::Dynamic_Cell);
  // The texts are filled in one after another with no Script_End_Edit, as if still being typed.
  // The list has both a text that names a group and one that names none, since neither may be
  // acted on.
  for (const char* typed : {"P", "P ", "P 6", "P 6/", "P 6/q"})
    seam::Script_Fill(Dynamic_Cell_Dialog, {1050, std::string(typed)});
  std::string group, typed;
  std::array<float, 6> cell{};
  bool c_free = true;
  seam::Script_Action([&] {
    group = Trim_Copy(State().Space_Group.HM_Symbol);
    typed = wk::Field_Text(Dynamic_Cell_Dialog, 1050);
    cell = Cell_1();
    c_free = wk::Field_Enabled(Dynamic_Cell_Dialog, 1059);
  });
  Oculane_Main({});
  EXPECT_EQ(group, "P m -3 m");
  // Compared untrimmed: the field must keep what was typed and not fall back to the group in
  // force, as it does once an edit ends with an unknown symbol.
  EXPECT_EQ(typed, "P 6/q");
  EXPECT_EQ(cell, (std::array<float, 6>{4, 4, 4, 90, 90, 90}));
  // c stays locked as in the cubic group; a hexagonal group taken from "P 6" would have freed it.
  EXPECT_FALSE(c_free);
  EXPECT_TRUE(seam::Shown_Boxes().empty());
}

}  // namespace
