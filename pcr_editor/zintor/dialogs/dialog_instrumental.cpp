// The instrumental parameters of a pattern with their codes: the zero and
// the two calibration terms, the wavelength of a 2theta pattern or the
// bank angle of a time-of-flight or energy one, and the thermal constants
// of the two-region time-of-flight law (profile function 10).
#include <string>

#include "engine/data_model/engine_codes.h"
#include "engine/data_model/pattern_record.h"
#include "text_math/orbx_messages.h"
#include "window_kit/window_kit.h"
#include "zintor/dialogs/dialogs.h"

namespace Zintor::Dialogs {

namespace {
namespace wk = Window_Kit;
namespace dm = Data_Model;
using K = wk::Field_Kind;
// Ids of the dialog's fields. The handlers below compare messages and pressed buttons with them,
// so each id has to stay distinct within this dialog.
constexpr int D = Instrumental_Dialog, Group = 1345, Main_Grid = 1415, Thermal_Group = 1050,
              Thermal_Grid = 1416, Refine_All = 1342, Fix_All = 1343;

// Each title gives a value column followed by its check box. The grid counts columns from 1, so
// value k (from 0) stands in column 2k + 1 and its box in 2k + 2; four titles make eight columns,
// with values in 1, 3, 5 and 7. The loops below step by 2 because of this.
std::vector<wk::Grid_Column> Columns(std::initializer_list<const char*> titles, int decimals) {
  std::vector<wk::Grid_Column> c;
  for (const char* t : titles) {
    c.push_back({.title = t, .kind = wk::Cell_Kind::Real, .decimals = decimals});
    c.push_back({.title = "Ref", .kind = wk::Cell_Kind::Check_Box});
  }
  return c;
}

// The global parameter shown in a column of the main grid (0: the bank).
int Main_Slot(int column, bool two_theta) {
  // Column 7 alone depends on the unit. Columns 1, 3 and 5 give slots 1, 2 and 3 for every unit.
  if (column == 7) return two_theta ? dm::Global_Slot::Lambda : 0;
  return (column + 1) / 2;
}

}  // namespace

void Dialog_Instrumental_Parameters(int p) {
  // A reference into the document: what the OK loop writes to r changes the pattern itself, with
  // no later copying step.
  dm::Pattern_Record& r = dm::Pattern(Document(), p);
  const int unit = r.IXUNIT;
  const bool two_theta = unit == dm::X_Unit::Two_Theta, tof = unit == dm::X_Unit::Time_Of_Flight;
  // Both conditions are needed: the profile function alone does not show the thermal grid unless
  // the pattern is also time-of-flight.
  const bool thermal = tof && r.NPROF == dm::Profile::Tof_Btb_Gauss_Crossover;
  const int decimals = two_theta ? 6 : 4;
  // These titles are the ones for a 2theta pattern, which is why its branch below changes only the
  // group text.
  std::vector<wk::Grid_Column> main = Columns({"Zero", "Displacement", "Transparency", "Wavelength"}, decimals);
  std::string group = "2Theta/T.O.F. / Energy";
  const auto retitle = [&](std::initializer_list<const char*> titles) {
    int k = 0;
    // The vector counts from 0, so title k goes to entry 2k and the "Ref" titles between them are
    // kept.
    for (const char* t : titles) main[static_cast<std::size_t>(2 * k++)].title = t;
  };
  if (two_theta) {
    group = "2_Theta";
  } else if (thermal) {
    group = "T.O.F. (TOF vs D_Spacing -> Tarvick)";
    retitle({"Zero-epithermal", "Dtt1-epithermal", "Dtt2 (not used)", "2Theta(\xC2\xBA)"});
  } else if (tof) {
    group = "T.O.F. (TOF vs D_Spacing -> quadratic)";
    retitle({"Zero", "Dtt1", "Dtt2", "2Theta(\xC2\xBA)"});
  } else if (unit == dm::X_Unit::Energy) {
    group = "Energy";
    retitle({"Zero", "Energy Pos.1", "Energy Pos.2", "2Theta(\xC2\xBA)"});
  }
  // For any other unit the main grid stays empty, and OK then closes the dialog without storing
  // anything.
  const bool filled = two_theta || tof || unit == dm::X_Unit::Energy;
  // The layout takes the titles and group text chosen above, so it is built after them. The
  // thermal label and grid are part of it for every pattern and are only hidden when not wanted,
  // so the calls that name the thermal grid need no condition of their own.
  Load_Dialog_With_Help(
      {.id = D,
       .title = "Instrumental Parameters Refinement: Pattern " + std::to_string(p % 10) + " ",
       .fields = {{.id = Group, .kind = K::Label, .text = group, .row = 0},
                  {.id = Main_Grid, .kind = K::Grid, .row = 1, .column_span = 3, .columns = main},
                  {.id = Thermal_Group, .kind = K::Label,
                   .text = "T.O.F. (TOF vs D_Spacing -> Tarvick)", .row = 2, .visible = thermal},
                  {.id = Thermal_Grid, .kind = K::Grid, .row = 3, .column_span = 3,
                   .visible = thermal,
                   .columns = Columns({"Zero-thermal", "Dtt1-thermal", "Dtt2-thermal",
                                       "Centre Crossover", "Width Crossover"}, 6)},
                  {.id = Refine_All, .kind = K::Push_Button, .text = "Refine All", .row = 4},
                  {.id = Fix_All, .kind = K::Push_Button, .text = "Fix All", .row = 4, .column = 1},
                  {.id = wk::OK_Button, .kind = K::Push_Button, .text = "OK", .row = 5},
                  {.id = wk::Cancel_Button, .kind = K::Push_Button, .text = "Cancel", .row = 5,
                   .column = 1}},
       .default_button = wk::OK_Button});
  wk::Set_Grid_Row_Label(D, Main_Grid, 1, "Coefficients");
  wk::Set_Grid_Row_Label(D, Thermal_Grid, 1, "Coefficients");
  const Code_Number_Counts counts;
  if (filled) {
    for (int column = 1; column <= 7; column += 2) {
      const int slot = Main_Slot(column, two_theta);
      // The bank angle lives in its own member and has no codeword, so it is shown with a constant
      // state instead of one worked out from a code.
      if (slot == 0)
        Put_Code_Cell(D, Main_Grid, column, 1, r.Bank_Angle, "fixed");
      else
        Put_Code_Cell(D, Main_Grid, column, 1, r.GLB_Value[slot], counts.State(r.GLB_Code[slot]));
    }
    // With no codeword behind the bank angle, its box in column 8 takes no clicks.
    if (!two_theta) wk::Enable_Cell(D, Main_Grid, 1, 8, false);
  }
  // The five thermal constants occupy slots 4 to 8 in title order. For k = 3, "Centre Crossover",
  // the value is in column 7 and slot 7; for k = 4 it is in column 9 and slot 8.
  if (thermal)
    for (int k = 0; k < 5; ++k)
      Put_Code_Cell(D, Thermal_Grid, 2 * k + 1, 1, r.GLB_Value[4 + k], counts.State(r.GLB_Code[4 + k]));
  // A box shows its value in the state of the codeword it keeps.
  const auto changed = [&](const wk::Message& m) {
    if (m.value == Main_Grid)
      Refine_Box_Toggled(D, m, [&](int, int column) {
        // The same mapping as when filling and storing, so the box is matched with the codeword of
        // the value beside it. Slot 0 has no codeword and answers 0.
        const int slot = Main_Slot(column, two_theta);
        return slot == 0 ? 0.0f : r.GLB_Code[slot];
      });
    if (m.value == Thermal_Grid)
      Refine_Box_Toggled(D, m, [&](int, int column) { return r.GLB_Code[4 + (column - 1) / 2]; });
  };
  // The two buttons change only what the grids show. The record's codes follow when OK reads the
  // boxes, so Cancel after "Refine All" leaves the codes as they were.
  const auto pressed = [&](int button) {
    if (button != Refine_All && button != Fix_All) return;
    const char* state = button == Refine_All ? "refin" : "fixed";
    // The value is read back from the cell and not from the record, so numbers typed but not yet
    // stored survive the button. A cell that does not read is passed over.
    for (int column = 1; column <= 7; column += 2)
      if (const std::optional<double> v = wk::Cell_Real(D, Main_Grid, 1, column))
        Put_Code_Cell(D, Main_Grid, column, 1, *v, state);
    if (thermal)
      for (int column = 1; column <= 9; column += 2)
        if (const std::optional<double> v = wk::Cell_Real(D, Thermal_Grid, 1, column))
          Put_Code_Cell(D, Thermal_Grid, column, 1, *v, state);
  };
  // The dialog has one id but two help pages, so it supplies its own help action instead of the
  // single topic that Help_Topic would give.
  const auto help = [&] {
    Show_Help_Topic(r.IXUNIT != dm::X_Unit::Two_Theta ? "dialog_refpatinstrum2.htm"
                                                      : "dialog_refpatinstrum.htm");
  };
  // Cancel, or a return of 0, ends the loop without reading the grids.
  while (Run_Dialog_Steps(D, changed, pressed, help) == wk::OK_Button) {
    if (!filled) break;
    bool read = true;
    // All cells are tried even after one fails. Those that read are stored at once, and a failed
    // one leaves its value and code in the record untouched.
    for (int column = 1; column <= 7; column += 2) {
      const std::optional<double> v = wk::Cell_Real(D, Main_Grid, 1, column);
      const int slot = Main_Slot(column, two_theta);
      if (!v) {
        read = false;
        continue;
      }
      // Only the value is kept for the bank angle; its box is not read.
      if (slot == 0) {
        r.Bank_Angle = static_cast<float>(*v);
        continue;
      }
      r.GLB_Value[slot] = static_cast<float>(*v);
      // The present codeword is passed in along with the box, so the new code can depend on the
      // old one. It must therefore not be cleared first.
      r.GLB_Code[slot] = Refine_Box_To_Code(wk::Cell_Checked(D, Main_Grid, 1, column + 1), r.GLB_Code[slot]);
    }
    if (thermal)
      for (int k = 0; k < 5; ++k) {
        // Value and box columns follow the pairing of Columns: for k = 0 they are 1 and 2, for k =
        // 4 they are 9 and 10.
        const std::optional<double> v = wk::Cell_Real(D, Thermal_Grid, 1, 2 * k + 1);
        if (!v) {
          read = false;
          continue;
        }
        r.GLB_Value[4 + k] = static_cast<float>(*v);
        r.GLB_Code[4 + k] = Refine_Box_To_Code(wk::Cell_Checked(D, Thermal_Grid, 1, 2 * k + 2), r.GLB_Code[4 + k]);
      }
    // One unreadable cell in either grid is enough to show the message and run the dialog again
    // with its fields as the user left them.
    if (read) break;
    ORBX_Messages::Show_Error_Box("Some fields are undefined");
  }
  wk::Unload_Dialog(D);
}

}  // namespace Zintor::Dialogs
