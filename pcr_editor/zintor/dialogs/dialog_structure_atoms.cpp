// The atoms of a structure phase: one grid row per atom (label, type, then
// x, y, z, Biso and Occ each with its refine box).
#include <algorithm>
#include <string>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/phase_record.h"
#include "text_math/orbx_messages.h"
#include "window_kit/window_kit.h"
#include "zintor/dialogs/dialogs.h"

namespace Zintor::Dialogs {

namespace {
namespace wk = Window_Kit;
namespace dm = Data_Model;
constexpr int Atoms_Grid = 1100, Atom_Count = 1101;
constexpr int First_Value_Column = 3;  // x; then box, y, box, ...
constexpr int Values = 5;

wk::Dialog_Layout Atoms_Layout(int phase) {
  std::vector<wk::Grid_Column> columns = {{.title = "Label"}, {.title = "Type"}};
  for (const char* name : {"X", "Y", "Z", "Biso", "Occ"}) {
    columns.push_back({.title = name, .kind = wk::Cell_Kind::Real, .decimals = 5});
    columns.push_back({.title = "Ref", .kind = wk::Cell_Kind::Check_Box});
  }
  return {.id = Structure_Atoms_Dialog,
          .title = "Atoms of Phase " + std::to_string(phase),
          .fields = {{.id = 1102, .kind = wk::Field_Kind::Label, .text = "Number of atoms:",
                      .row = 0},
                     {.id = Atom_Count, .kind = wk::Field_Kind::Integer, .row = 0, .column = 1,
                      .minimum = 0, .maximum = dm::NATS, .step = 1},
                     {.id = Atoms_Grid, .kind = wk::Field_Kind::Grid, .row = 1, .column_span = 2,
                      .lines = 10, .columns = columns},
                     {.id = wk::OK_Button, .kind = wk::Field_Kind::Push_Button, .text = "OK",
                      .row = 2, .closes = true},
                     {.id = wk::Cancel_Button, .kind = wk::Field_Kind::Push_Button,
                      .text = "Cancel", .row = 2, .column = 1, .closes = true}},
          .default_button = wk::OK_Button};
}
}  // namespace

void Fill_Code_Columns(int dialog, int grid, int row, int first_column, int atom, int first_value,
                       int values, const Code_Number_Counts& counts) {
  const dm::Atom_Param_Record& a = dm::Atom(atom);
  for (int k = 0; k < values; ++k)
    Put_Code_Cell(dialog, grid, first_column + 2 * k, row, a.Atom_Values[first_value + k],
                  counts.State(a.Atom_Codes[first_value + k]));
}

bool Store_Code_Columns(int dialog, int grid, int row, int first_column, int atom,
                        int first_value, int values) {
  dm::Atom_Param_Record& a = dm::Atom(atom);
  bool all_read = true;
  for (int k = 0; k < values; ++k) {
    const int column = first_column + 2 * k;
    const std::optional<double> v = wk::Cell_Real(dialog, grid, row, column);
    if (v) a.Atom_Values[first_value + k] = static_cast<float>(*v);
    else all_read = false;
    // Each ticked cell keeps (or is given) its own codeword.
    float& code = a.Atom_Codes[first_value + k];
    code = Refine_Box_To_Code(wk::Cell_Checked(dialog, grid, row, column + 1), code);
  }
  return all_read;
}

void Fill_Structure_Atoms_Grid(int dialog, int grid, int phase) {
  const int offset = dm::Phase_Atom_Offset(phase);
  const int nat = dm::Phase(phase).Nat;
  wk::Set_Grid_Rows(dialog, grid, nat);
  const Code_Number_Counts counts;
  for (int a = 1; a <= nat; ++a) {
    const dm::Atom_Param_Record& atom = dm::Atom(offset + a);
    wk::Set_Cell_Text(dialog, grid, a, 1, atom.Atom_Label);
    wk::Set_Cell_Text(dialog, grid, a, 2, atom.Typ);
    Fill_Code_Columns(dialog, grid, a, First_Value_Column, offset + a, 1, Values, counts);
  }
}

bool Set_Phase_Atom_Count(int phase, int nat) {
  dm::Global_Control& g = dm::Global();
  if (phase < 1 || phase > g.NPHASE || nat < 0) return false;
  const int used = dm::Phase_Atom_Offset(g.NPHASE + 1);
  const int old = dm::Phase(phase).Nat;
  if (used - old + nat > dm::NATS) {
    ORBX_Messages::Show_Error_Box("The phases cannot hold more than " + std::to_string(dm::NATS) +
                                  " atoms together");
    return false;
  }
  // The atoms of the later phases move with the end of this one.
  const int end = dm::Phase_Atom_Offset(phase) + old;  // last slot of the phase
  const int shift = nat - old;
  if (shift > 0) {
    for (int n = used; n > end; --n) dm::Atom(n + shift) = dm::Atom(n);
    for (int n = end + 1; n <= end + shift; ++n) dm::Atom(n) = dm::Atom_Param_Record{};
  } else if (shift < 0) {
    for (int n = end + 1; n <= used; ++n) dm::Atom(n + shift) = dm::Atom(n);
    for (int n = used + shift + 1; n <= used; ++n) dm::Atom(n) = dm::Atom_Param_Record{};
  }
  dm::Phase(phase).Nat = nat;
  return true;
}

void Dialog_Structure_Atoms(int phase) {
  const int D = Structure_Atoms_Dialog;
  wk::Load_Dialog(Atoms_Layout(phase));
  wk::Set_Field_Colour(D, Atom_Count, wk::Yellow);
  wk::Set_Field_Integer(D, Atom_Count, dm::Phase(phase).Nat);
  Fill_Structure_Atoms_Grid(D, Atoms_Grid, phase);
  const int button = wk::Run_Dialog(D, [&](const wk::Message& m) {
    if (m.kind == wk::Message_Kind::Field_Changed && m.value == Atom_Count)
      wk::Set_Grid_Rows(D, Atoms_Grid, static_cast<int>(wk::Field_Integer(D, Atom_Count)));
    return m.kind == wk::Message_Kind::Push_Button &&
           (m.value == wk::OK_Button || m.value == wk::Cancel_Button);
  });
  if (button == wk::OK_Button) {
    const int wanted = static_cast<int>(wk::Field_Integer(D, Atom_Count));
    if (wanted != dm::Phase(phase).Nat) Set_Phase_Atom_Count(phase, wanted);
    const int offset = dm::Phase_Atom_Offset(phase);
    const int nat = std::min(dm::Phase(phase).Nat, wk::Grid_Rows(D, Atoms_Grid));
    bool undefined = false;
    for (int a = 1; a <= nat; ++a) {
      dm::Atom_Param_Record& atom = dm::Atom(offset + a);
      atom.Atom_Label = wk::Cell_Text(D, Atoms_Grid, a, 1);
      atom.Typ = wk::Cell_Text(D, Atoms_Grid, a, 2);
      if (!Store_Code_Columns(D, Atoms_Grid, a, First_Value_Column, offset + a, 1, Values))
        undefined = true;
    }
    if (undefined) ORBX_Messages::Show_Error_Box("Some fields are undefined");
  }
  wk::Unload_Dialog(D);
}

}  // namespace Zintor::Dialogs
