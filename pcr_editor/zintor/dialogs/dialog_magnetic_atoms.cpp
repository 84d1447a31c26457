// The atoms of a magnetic phase (Jbt 1 or -1): label, type, magnetic
// matrix, propagation vector, positions, B and Occ; the moment's real and
// imaginary parts with the magnetic phase; the betas, or, when the
// symmetry is given by basis functions (Isy -2), the coefficients C1 to C9
// and the magnetic phase.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/phase_record.h"
#include "text_math/orbx_messages.h"
#include "window_kit/window_kit.h"
#include "zintor/dialogs/dialogs.h"

namespace Zintor::Dialogs {

namespace {
namespace wk = Window_Kit;
namespace dm = Data_Model;
constexpr int D = Magnetic_Atoms_Dialog;
constexpr int Count = 1356, Atoms_Grid = 1357, Moment_Grid = 1358, Other_Grid = 1272,
              Moment_Text = 1406, Other_Text = 1397;
// The ids that Add_Atom_Buttons gives its buttons; the handler below relies on the two agreeing.
constexpr int Refine_Positions = 1269, Refine_Biso = 1509, Fix_All = 1343;
// Limits both the count field and the number of atoms filled into the grids.
constexpr int Max_Rows = 500;
// Slots of X, Y, Z, B and Occ, in the order of the pairs in the atom grid.
constexpr std::array<int, 5> Position_Slots = {1, 2, 3, 4, 5};
constexpr std::array<int, 7> Moment_Slots = {6, 7, 8, 9, 10, 11, 12};
// C1 to C6 use slots 6 to 11, C7 to C9 slots 13 to 15, and the magnetic phase slot 12. These are
// the same slots that otherwise hold the moments and the betas, so the order here must match the
// columns of the lower grid, and the moment grid must not be stored as well.
constexpr std::array<int, 10> Basis_Slots = {6, 7, 8, 9, 10, 11, 13, 14, 15, 12};
constexpr std::array<int, 3> Beta_Slots = {13, 14, 15};

wk::Dialog_Layout Layout(int phase) {
  using K = wk::Field_Kind;
  std::vector<wk::Grid_Column> atoms = Magnetic_Atom_Columns();
  const std::vector<wk::Grid_Column> moments =
      Value_Box_Columns({"Rx", "Ry", "Rz", "Ix", "Iy", "Iz", "MPhase"});
  // Nine pairs and the magnetic phase make 20 columns, one pair for each entry of Basis_Slots. A
  // phase without basis functions uses only the first six.
  std::vector<wk::Grid_Column> other = Value_Box_Pairs("C", 9);
  other.push_back({.title = "MPhase", .kind = wk::Cell_Kind::Real, .decimals = 5});
  other.push_back({.title = "", .kind = wk::Cell_Kind::Check_Box});
  char title[40];
  std::snprintf(title, sizeof title, "Atoms Information: Phase %4d", phase);
  wk::Dialog_Layout d{
      .id = D,
      .title = title,
      .fields = {{.id = 1007, .kind = K::Label, .text = "Number of Atoms:", .row = 0},
                 Count_Spinner(Count, 0, 1, Max_Rows),
                 {.id = 1015, .kind = K::Label, .text = "List of Atoms", .row = 1},
                 Grid_Field(Atoms_Grid, 2, 3, 6, atoms),
                 {.id = Moment_Text, .kind = K::Label, .text = "Magnetic Parameters", .row = 3},
                 Grid_Field(Moment_Grid, 4, 3, 6, moments),
                 {.id = Other_Text, .kind = K::Label, .text = "Other Parameters", .row = 5},
                 Grid_Field(Other_Grid, 6, 3, 6, other)},
  };
  Add_Atom_Buttons(d, 7, false);
  return d;
}

}  // namespace

void Dialog_Magnetic_Atoms(int phase) {
  const dm::Phase_Record& ph = dm::Phase(Document(), phase);
  // Chosen once for the dialog: it decides the lower grid's titles, its slots and whether the
  // moment grid is in use.
  const bool basis = ph.Isy == dm::Symmetry_Input::Basis_Functions;
  Load_Dialog_With_Help(Layout(phase));
  wk::Set_Field_Colour(D, Count, wk::Yellow);
  if (basis) {
    wk::Set_Field_Text(D, Other_Text, "Basis Functions Coefficients");
    wk::Set_Field_Text(D, Moment_Text, " ");
  } else {
    if (ph.JBT < 0) {
      const char* names[] = {"Re[M]", "Re[Phi]", "Re[Thet]", "Im[M]", "Im[Phi]", "Im[The]"};
      // The six components are in the odd columns 1 to 11. "MPhase" in column 13 keeps its title.
      for (int k = 0; k < 6; ++k) wk::Set_Grid_Column_Label(D, Moment_Grid, 2 * k + 1, names[k]);
    }
    const char* betas[] = {"B11", "B22", "B33"};
    for (int k = 0; k < 3; ++k) wk::Set_Grid_Column_Label(D, Other_Grid, 2 * k + 1, betas[k]);
    // The three betas end with the box in column 6, so the titles of the remaining columns are
    // blanked.
    for (int c = 7; c <= 20; ++c) wk::Set_Grid_Column_Label(D, Other_Grid, c, "");
  }
  // Both arms are converted to a span because the arrays have different lengths and so different
  // types. The arrays are constants that last for the whole run, so the span stays valid.
  const std::span<const int> other_slots =
      basis ? std::span<const int>(Basis_Slots) : std::span<const int>(Beta_Slots);
  const int offset = dm::Phase_Atom_Offset(Document(), phase);
  // The grids follow the count at once.
  const auto size_grids = [&](int n) {
    wk::Enable_Field(D, Atoms_Grid, n > 0);
    wk::Enable_Field(D, Moment_Grid, n > 0 && !basis);
    wk::Enable_Field(D, Other_Grid, n > 0);
    for (const int g : {Atoms_Grid, Moment_Grid, Other_Grid}) {
      wk::Set_Grid_Rows(D, g, n);
      for (int r = 1; r <= n; ++r) wk::Set_Grid_Row_Label(D, g, r, Atom_Row_Label(r));
    }
    // Columns the lower grid does not use take no typing.
    for (int r = 1; r <= n && !basis; ++r)
      for (int c = 7; c <= 20; ++c) wk::Enable_Cell(D, Other_Grid, r, c, false);
  };
  const int nat = std::min(ph.Nat, Max_Rows);
  wk::Set_Field_Integer(D, Count, nat);
  size_grids(nat);
  const Code_Number_Counts counts;
  // Atoms are counted from 1 within the phase, so row i of each grid is atom offset + i of the
  // document.
  for (int i = 1; i <= nat; ++i) {
    const dm::Atom_Param_Record& a = dm::Atom(Document(), offset + i);
    wk::Set_Cell_Text(D, Atoms_Grid, i, 1, a.Atom_Label);
    wk::Set_Cell_Text(D, Atoms_Grid, i, 2, a.Typ);
    wk::Set_Cell_Integer(D, Atoms_Grid, i, 3, a.Mag);
    wk::Set_Cell_Integer(D, Atoms_Grid, i, 4, a.Vek);
    // The pairs start at column 5 here, after label, type, matrix and vector, and at column 1 in
    // the other two grids.
    Fill_Slot_Columns(D, Atoms_Grid, i, 5, offset + i, Position_Slots, counts);
    if (!basis) Fill_Slot_Columns(D, Moment_Grid, i, 1, offset + i, Moment_Slots, counts);
    Fill_Slot_Columns(D, Other_Grid, i, 1, offset + i, other_slots, counts);
  }
  const auto slot_of = [&](int grid, int column) {
    // Columns 2k + 1 and 2k + 2 belong to pair k. In the atom grid two pairs' width of plain
    // columns comes first, so column 5 gives k = 2 and entry 0, slot 1, and column 13 gives k = 6
    // and entry 4, slot 5. The clamps keep the index inside the array for any column.
    const int k = (column - 1) / 2;
    if (grid == Atoms_Grid) return Position_Slots[std::clamp(k - 2, 0, 4)];
    if (grid == Moment_Grid) return Moment_Slots[std::clamp(k, 0, 6)];
    return other_slots[std::clamp<std::size_t>(k, 0, other_slots.size() - 1)];
  };
  const auto changed = [&](const wk::Message& m) {
    if (m.value == Count) size_grids(static_cast<int>(wk::Field_Integer(D, Count)));
    if (m.value == Atoms_Grid || m.value == Moment_Grid || m.value == Other_Grid)
      Refine_Box_Toggled(D, m, [&, grid = m.value](int row, int column) {
        // After the count has been raised, the grid has rows whose atoms are not yet in the phase;
        // they answer 0 instead of reading another record.
        return row <= ph.Nat ? dm::Atom(Document(), offset + row).Atom_Codes[slot_of(grid, column)]
                             : 0.0f;
      });
  };
  const auto pressed = [&](int b) {
    // The count comes from the field and not from the phase, so rows added but not yet stored are
    // set as well.
    const int n = static_cast<int>(wk::Field_Integer(D, Count));
    // Columns 5, 7 and 9 are X, Y and Z; 11 is B and 13 is Occ. Only the display changes until OK.
    if (b == Refine_Positions) Show_Code_Columns(D, Atoms_Grid, n, {5, 7, 9}, "refin");
    if (b == Refine_Biso) Show_Code_Columns(D, Atoms_Grid, n, {11}, "refin");
    if (b != Fix_All) return;
    Show_Code_Columns(D, Atoms_Grid, n, {5, 7, 9, 11, 13}, "fixed");
    // A disabled grid is left out, so the unused moment grid of a basis function phase is not
    // filled with states.
    if (wk::Field_Enabled(D, Moment_Grid))
      Show_Code_Columns(D, Moment_Grid, n, {1, 3, 5, 7, 9, 11, 13}, "fixed");
    if (wk::Field_Enabled(D, Other_Grid)) {
      if (basis)
        Show_Code_Columns(D, Other_Grid, n, {1, 3, 5, 7, 9, 11, 13, 15, 17, 19}, "fixed");
      else
        Show_Code_Columns(D, Other_Grid, n, {1, 3, 5}, "fixed");
    }
  };
  while (Run_Dialog_Steps(D, changed, pressed) == wk::OK_Button) {
    const int wanted = static_cast<int>(wk::Field_Integer(D, Count));
    // The phase is resized before any cell is stored, so that every row has an atom to go to. If
    // the change does not go through, nothing has been written and the dialog runs again.
    if (wanted != ph.Nat && !Set_Phase_Atom_Count(phase, wanted)) continue;
    // Taken after the resize and bounded by the rows of the grid, so neither an atom nor a row
    // that does not exist is used.
    const int n = std::min(ph.Nat, wk::Grid_Rows(D, Atoms_Grid));
    // Each grid is read up to its first cell that cannot be read; each
    // such grid says so once.
    bool atoms_read = true;
    for (int i = 1; i <= n && atoms_read; ++i) {
      dm::Atom_Param_Record& a = dm::Atom(Document(), offset + i);
      // Label and type are cut to the widths of the record's fields.
      a.Atom_Label =
          dm::Cut_Field(wk::Cell_Text(D, Atoms_Grid, i, 1), dm::Atom_Param_Record::Label_Width);
      a.Typ = dm::Cut_Field(wk::Cell_Text(D, Atoms_Grid, i, 2), dm::Atom_Param_Record::Typ_Width);
      const auto mag = wk::Cell_Integer(D, Atoms_Grid, i, 3),
                 vek = wk::Cell_Integer(D, Atoms_Grid, i, 4);
      if (mag) a.Mag = static_cast<int>(*mag);
      if (vek) a.Vek = static_cast<int>(*vek);
      // The slot columns are stored first in this expression because && stops at the first false:
      // an unreadable matrix or vector number then still lets the row's positions be stored before
      // the loop ends.
      atoms_read =
          Store_Slot_Columns(D, Atoms_Grid, i, 5, offset + i, Position_Slots) && mag && vek;
    }
    if (!atoms_read) ORBX_Messages::Show_Error_Box("Some Cells are undefined");
    // Reads one of the lower grids if it is enabled. Passing over the disabled moment grid matters
    // for basis functions, whose coefficients share slots 6 to 12 with it.
    const auto read_grid = [&](int grid, std::span<const int> slots) {
      if (!wk::Field_Enabled(D, grid)) return;
      for (int i = 1; i <= n; ++i)
        if (!Store_Slot_Columns(D, grid, i, 1, offset + i, slots)) {
          ORBX_Messages::Show_Error_Box("Some Cells are undefined");
          return;
        }
    };
    read_grid(Moment_Grid, Moment_Slots);
    read_grid(Other_Grid, other_slots);
    // Once the count is accepted, OK goes through the three grids a single time and the dialog
    // closes, also after a message about undefined cells.
    break;
  }
  wk::Unload_Dialog(D);
}

}  // namespace Zintor::Dialogs
