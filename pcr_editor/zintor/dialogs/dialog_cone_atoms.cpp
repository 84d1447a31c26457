// The atoms of a phase with moments on cones: label, type, x, y, z, Biso
// and Occ in grid 1360; moment, cone angle, magnetic phase and the two
// angles of the cone axis in grid 1440; each value with its refine box.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/phase_record.h"
#include "text_math/orbx_messages.h"
#include "window_kit/window_kit.h"
#include "zintor/dialogs/dialogs.h"

namespace Zintor::Dialogs {

namespace {
namespace wk = Window_Kit;
namespace dm = Data_Model;
// Edits the atoms of one phase in two grids that run in step: row a of both belongs to the atom at
// offset + a in the document. The first grid holds the atom's parameters 1 to 5 after two text
// columns, the second its parameters 6 to 10. The spinner and the buttons change only the display.
// On OK the atom count is settled first, then each row is stored, and the dialog runs again if a
// cell could not be read.
constexpr int Count = 1356, Positions_Grid = 1360, Moments_Grid = 1440, Refine_Positions = 1269,
              Refine_Biso = 1509, Fix_All = 1343;
constexpr int Max_Rows = 500;

wk::Dialog_Layout Cone_Layout(int phase) {
  // Two text columns come first, so the values X to Occ fall in columns 3, 5, 7, 9 and 11 with
  // their boxes in 4 to 12. The second grid has no text columns and its values start at column 1.
  // Button and callback code relies on these positions.
  std::vector<wk::Grid_Column> first = {{.title = "Label"}, {.title = "NTyp"}};
  for (const char* name : {"X", "Y", "Z", "B", "Occ"}) {
    first.push_back({.title = name, .kind = wk::Cell_Kind::Real, .decimals = 5});
    first.push_back({.title = "", .kind = wk::Cell_Kind::Check_Box});
  }
  std::vector<wk::Grid_Column> second;
  for (const char* name : {"Moment", "Beta", "Phase", "Cone (Phi)", "Cone (Theta)"}) {
    second.push_back({.title = name, .kind = wk::Cell_Kind::Real, .decimals = 5});
    second.push_back({.title = "", .kind = wk::Cell_Kind::Check_Box});
  }
  char title[40];
  std::snprintf(title, sizeof title, "Atoms Information: Phase %4d", phase);
  using K = wk::Field_Kind;
  auto button = [](int id, const char* text, int row, int column) {
    return wk::Field{.id = id, .kind = K::Push_Button, .text = text, .row = row, .column = column};
  };
  return {.id = Cone_Atoms_Dialog,
          .title = title,
          .fields = {{.id = 1357, .kind = K::Label, .text = "Number of Atoms:", .row = 0},
                     {.id = Count, .kind = K::Integer, .row = 0, .column = 1, .minimum = 0,
                      .maximum = Max_Rows, .step = 1},
                     {.id = 1015, .kind = K::Label, .text = "List of Atoms", .row = 1},
                     {.id = Positions_Grid, .kind = K::Grid, .row = 2, .column_span = 3,
                      .lines = 8, .columns = first},
                     {.id = Moments_Grid, .kind = K::Grid, .row = 3, .column_span = 3,
                      .lines = 8, .columns = second},
                     button(Refine_Positions, "Refine Positions", 4, 0),
                     button(Refine_Biso, "Refine B_iso", 4, 1), button(Fix_All, "Fix All", 4, 2),
                     button(wk::OK_Button, "OK", 5, 0), button(wk::Cancel_Button, "Cancel", 5, 1)},
          .default_button = wk::OK_Button};
}

void Size_Grids(int rows) {
  // Both grids get the same number of rows, since a row number must mean the same atom in each.
  for (const int grid : {Positions_Grid, Moments_Grid}) {
    wk::Set_Grid_Rows(Cone_Atoms_Dialog, grid, rows);
    wk::Enable_Field(Cone_Atoms_Dialog, grid, rows > 0);
    for (int r = 1; r <= rows; ++r) {
      char label[24];
      std::snprintf(label, sizeof label, "Atom #%3d", r);
      wk::Set_Grid_Row_Label(Cone_Atoms_Dialog, grid, r, label);
    }
  }
}

// The cells of the columns that can be read shown again in the state.
void Show_State(int grid, std::initializer_list<int> columns, std::string_view state) {
  // The rows are taken from the grid, so those added with the spinner but not yet in the document
  // are included.
  const int rows = wk::Grid_Rows(Cone_Atoms_Dialog, grid);
  // The cell is read by row and column but written by column and row. One that cannot be read is
  // passed over and keeps its look.
  for (int r = 1; r <= rows; ++r)
    for (const int c : columns)
      if (const std::optional<double> v = wk::Cell_Real(Cone_Atoms_Dialog, grid, r, c))
        Put_Code_Cell(Cone_Atoms_Dialog, grid, c, r, *v, state);
}

}  // namespace

void Dialog_Cone_Atoms(int phase) {
  const int D = Cone_Atoms_Dialog;
  Load_Dialog_With_Help(Cone_Layout(phase));
  wk::Set_Field_Colour(D, Count, wk::Yellow);
  const int nat = std::min(dm::Phase(Document(), phase).Nat, Max_Rows);
  wk::Set_Field_Integer(D, Count, nat);
  Size_Grids(nat);
  const int offset = dm::Phase_Atom_Offset(Document(), phase);
  const Code_Number_Counts counts;
  for (int a = 1; a <= nat; ++a) {
    const dm::Atom_Param_Record& atom = dm::Atom(Document(), offset + a);
    wk::Set_Cell_Text(D, Positions_Grid, a, 1, atom.Atom_Label);
    wk::Set_Cell_Text(D, Positions_Grid, a, 2, atom.Typ);
    Fill_Code_Columns(D, Positions_Grid, a, 3, offset + a, 1, 5, counts);
    Fill_Code_Columns(D, Moments_Grid, a, 1, offset + a, 6, 5, counts);
  }
  const auto field_changed = [&](const wk::Message& m) {
    // Only the grids change size here; the document's atom count waits for OK.
    if (m.value == Count) Size_Grids(static_cast<int>(wk::Field_Integer(D, Count)));
    // A box ticked or cleared recolours its value at once.
    if (m.value == Positions_Grid)
      Refine_Box_Toggled(D, m, [&](int row, int column) {
        // Columns 3 and 4 give parameter 1, columns 11 and 12 give parameter 5.
        return dm::Atom(Document(), offset + row).Atom_Codes[(column - 1) / 2];
      });
    if (m.value == Moments_Grid)
      Refine_Box_Toggled(D, m, [&](int row, int column) {
        // The same halving, shifted by 6: column 1 gives parameter 6 and column 10 gives parameter
        // 10.
        return dm::Atom(Document(), offset + row).Atom_Codes[6 + (column - 1) / 2];
      });
  };
  const auto pressed = [&](int button) {
    // Columns 3, 5 and 7 are X, Y and Z; column 9 below is B.
    if (button == Refine_Positions) Show_State(Positions_Grid, {3, 5, 7}, "refin");
    if (button == Refine_Biso) Show_State(Positions_Grid, {9}, "refin");
    if (button == Fix_All) {
      Show_State(Positions_Grid, {3, 5, 7, 9, 11}, "fixed");
      Show_State(Moments_Grid, {1, 3, 5, 7, 9}, "fixed");
    }
  };
  for (;;) {
    if (Run_Dialog_Steps(D, field_changed, pressed) != wk::OK_Button) break;
    const int wanted = static_cast<int>(wk::Field_Integer(D, Count));
    // The count must be changed before the cells are stored, because the loop below runs to the
    // phase's new Nat. If the change is refused, the dialog is shown again with nothing stored
    // from the grids.
    if (wanted != dm::Phase(Document(), phase).Nat && !Set_Phase_Atom_Count(phase, wanted))
      continue;
    bool all_read = true;
    for (int a = 1; a <= dm::Phase(Document(), phase).Nat; ++a) {
      dm::Atom_Param_Record& atom = dm::Atom(Document(), offset + a);
      atom.Atom_Label = wk::Cell_Text(D, Positions_Grid, a, 1);
      atom.Typ = wk::Cell_Text(D, Positions_Grid, a, 2);
      // Each store runs before the && is weighed, so a failure in one grid or row does not hold
      // back the others.
      all_read = Store_Code_Columns(D, Positions_Grid, a, 3, offset + a, 1, 5) && all_read;
      all_read = Store_Code_Columns(D, Moments_Grid, a, 1, offset + a, 6, 5) && all_read;
    }
    if (all_read) break;
    ORBX_Messages::Show_Error_Box("Some Cells are undefined");
  }
  wk::Unload_Dialog(D);
}

}  // namespace Zintor::Dialogs
