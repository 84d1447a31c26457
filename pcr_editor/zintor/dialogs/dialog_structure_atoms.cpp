// The atoms of a structure phase: one grid row per atom (label, type, then
// x, y, z, Biso and Occ each with its refine box).
#include <string>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/phase_record.h"
#include "text_math/orbx_messages.h"
#include "window_kit/window_kit.h"
#include "zintor/dialogs/dialogs.h"

namespace Zintor::Dialogs {

namespace {
namespace wk = Window_Kit;
namespace dm = Data_Model;
constexpr int Atoms_Grid = 1100;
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
          .fields = {{.id = Atoms_Grid, .kind = wk::Field_Kind::Grid, .row = 0, .column_span = 2,
                      .lines = 10, .columns = columns},
                     {.id = wk::OK_Button, .kind = wk::Field_Kind::Push_Button, .text = "OK",
                      .row = 1, .closes = true},
                     {.id = wk::Cancel_Button, .kind = wk::Field_Kind::Push_Button,
                      .text = "Cancel", .row = 1, .column = 1, .closes = true}},
          .default_button = wk::OK_Button};
}
}  // namespace

void Fill_Structure_Atoms_Grid(int dialog, int grid, int phase) {
  const int offset = dm::Phase_Atom_Offset(phase);
  const int nat = dm::Phase(phase).Nat;
  wk::Set_Grid_Rows(dialog, grid, nat);
  const Code_Number_Counts counts;
  for (int a = 1; a <= nat; ++a) {
    const dm::Atom_Param_Record& atom = dm::Atom(offset + a);
    wk::Set_Cell_Text(dialog, grid, a, 1, atom.Atom_Label);
    wk::Set_Cell_Text(dialog, grid, a, 2, atom.Typ);
    for (int k = 1; k <= Values; ++k)
      Put_Code_Cell(dialog, grid, First_Value_Column + 2 * (k - 1), a, atom.Atom_Values[k],
                    counts.State(atom.Atom_Codes[k]));
  }
}

void Dialog_Structure_Atoms(int phase) {
  const int D = Structure_Atoms_Dialog;
  wk::Load_Dialog(Atoms_Layout(phase));
  Fill_Structure_Atoms_Grid(D, Atoms_Grid, phase);
  if (wk::Run_Dialog(D) == wk::OK_Button) {
    const int offset = dm::Phase_Atom_Offset(phase);
    const int nat = dm::Phase(phase).Nat;
    bool undefined = false;
    for (int a = 1; a <= nat; ++a) {
      dm::Atom_Param_Record& atom = dm::Atom(offset + a);
      atom.Atom_Label = wk::Cell_Text(D, Atoms_Grid, a, 1);
      atom.Typ = wk::Cell_Text(D, Atoms_Grid, a, 2);
      for (int k = 1; k <= Values; ++k) {
        const int column = First_Value_Column + 2 * (k - 1);
        const std::optional<double> v = wk::Cell_Real(D, Atoms_Grid, a, column);
        if (v) atom.Atom_Values[k] = static_cast<float>(*v);
        else undefined = true;
        // Each ticked cell keeps (or is given) its own codeword.
        atom.Atom_Codes[k] =
            Refine_Box_To_Code(wk::Cell_Checked(D, Atoms_Grid, a, column + 1), atom.Atom_Codes[k]);
      }
    }
    if (undefined) ORBX_Messages::Show_Error_Box("Some fields are undefined");
  }
  wk::Unload_Dialog(D);
}

}  // namespace Zintor::Dialogs
