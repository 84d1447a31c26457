// The options of a simulated-annealing run.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/data_model/global_control.h"
#include "window_kit/window_kit.h"
#include "zintor/dialogs/dialogs.h"

namespace Zintor::Dialogs {

namespace {
namespace wk = Window_Kit;
namespace dm = Data_Model;
// Edits the simulated-annealing values held in the document's Global_Control record. The layout is
// built first and loaded, then the stored values are copied into its fields, and while the dialog
// runs a change handler keeps the fields that depend on others in step. Field values go back to
// the record only when the run ends with OK, so any other button leaves the record as it was. The
// switch grid is filled by one helper, both at loading and whenever its count changes. All field
// reads have to come before the dialog is unloaded.
constexpr int D = SA_Options_Dialog;
constexpr int Algorithm = 1220, Initial = 1223, T_Ini = 1221, Anneal = 1285, Num_Temps = 1224,
              Accept = 1225, Accept_Label = 1009, Cycles = 1226, Excluded = 1227, Solutions = 1217,
              References = 1218, Seed = 1029, Scale_Box = 1219, Swap_Box = 1228, Swap = 1229,
              Switch_Count = 1230, Switch_Grid = 1231;
// NAlgor by the list's entry (from 1), and back.
constexpr int Algorithm_Of_Entry[] = {0, 2, 0, 1};
// Gives the list entry, counted from 1, for a stored NAlgor, and 0 for a value that has no entry.
// It must stay the inverse of the table above: NAlgor 2 gives entry 1, and element 1 of the table
// is 2 again. Element 0 of the table is only a filler.
int Entry_Of_Algorithm(int nalgor) {
  return nalgor == 2 ? 1 : nalgor == 0 ? 2 : nalgor == 1 ? 3 : 0;
}
// The Accept field has two meanings, so its label is swapped between these texts: the percentage
// for entry 1 (NAlgor 2), the step for the two Corana entries.
const char* const Percentage_Text = "Percentage of accepted configurations for convergence:";
const char* const Step_Text = "Lowest admissible average step for convergence:";

wk::Dialog_Layout Layout() {
  using K = wk::Field_Kind;
  auto label = [](int id, const char* text, int row) {
    return wk::Field{.id = id, .kind = K::Label, .text = text, .row = row};
  };
  // The bounds are given per field, and column 1 puts the field beside the label of the same row.
  auto integer = [](int id, int row, int lo, int hi) {
    return wk::Field{.id = id,
                     .kind = K::Integer,
                     .row = row,
                     .column = 1,
                     .minimum = double(lo),
                     .maximum = double(hi),
                     .step = 1};
  };
  // Sets no bounds, unlike the integer fields; Accept is read back with its sign, so a negative
  // number has a meaning there.
  auto real = [](int id, int row) {
    return wk::Field{.id = id, .kind = K::Real, .row = row, .column = 1, .decimals = 3};
  };
  wk::Dialog_Layout d{
      .id = D,
      .title = "Simulated Annealing Options",
      .fields = {
          {.id = 1050,
           .kind = K::Label,
           .text = "General Conditions for Simulated Annealing",
           .row = 0},
          label(1201, "Algorithm:", 1),
          {.id = Algorithm,
           .kind = K::Combo_Box,
           .row = 1,
           .column = 1,
           .items = {"Conventional Algorithm with Fixed Steps",
                     "Corana Algorithm using the whole interval as initial step (Adaptative Steps)",
                     "Corana Algorithm using the interval given by the user as initial step "
                     "(Adaptative Steps)"}},
          label(1202, "Initial Configuration:", 2),
          {.id = Initial,
           .kind = K::Combo_Box,
           .row = 2,
           .column = 1,
           .items = {"Initial configuration is given by user", "Random configuration"}},
          label(1203, "Starting Temperature:", 3),
          real(T_Ini, 3),
          label(1204, "Cooling rate:", 4),
          real(Anneal, 4),
          label(1205, "Max. number of tested Temperatures:", 5),
          integer(Num_Temps, 5, 0, 10000),
          label(Accept_Label, Percentage_Text, 6),
          real(Accept, 6),
          label(1206,
                "Number of Montecarlo cycles per Temperature: (>10-20 times the number of free "
                "parameters)",
                7),
          integer(Cycles, 7, 0, 10000),
          label(1207, "Number of Montecarlo cycles excluded from average calculations:", 8),
          integer(Excluded, 8, 0, 1000),
          label(1208, "Number of select best solutions (lower R-factor):", 9),
          integer(Solutions, 9, 1, 1000),
          label(1209, "Number of reflections to be used in the current run:", 10),
          integer(References, 10, 0, 10000),
          label(1210, "Seed for Random number Generator (Optional):", 11),
          integer(Seed, 11, 0, 1000000),
          {.id = Scale_Box,
           .kind = K::Check_Box,
           .text = "Scale factor calculated automatically",
           .row = 12},
          {.id = Swap_Box,
           .kind = K::Check_Box,
           .text = "Allow interchange of atoms in S.A. Algorithm each",
           .row = 13},
          integer(Swap, 13, 0, 10000),
          {.id = 1015, .kind = K::Label, .text = "Magnetic Structures", .row = 14},
          label(1033, "(Useful only when basis functions of Irreducible representations are used)",
                15),
          label(1211, "Number of coefficients to be switched between real or pure imaginary:", 16),
          integer(Switch_Count, 16, 0, dm::Max_Switch_Coefficients),
          {.id = Switch_Grid,
           .kind = K::Grid,
           .row = 17,
           .column_span = 2,
           .lines = 4,
           .columns = {{.title = "", .kind = wk::Cell_Kind::Check_Box}}}}};
  Add_OK_Cancel(d, 18);
  return d;
}

// The switch grid of `n` rows, labelled and ticked from the stored flags.
void Fill_Switch_Grid(int n) {
  // The ticks come from the record and not from the grid, so each new count shows the stored flags
  // again.
  const dm::Global_Control& g = dm::Global(Document());
  wk::Enable_Field(D, Switch_Grid, n > 0);
  // For a count of 0 the grid is only disabled; its rows are left as they are.
  if (n == 0) return;
  wk::Set_Grid_Rows(D, Switch_Grid, n);
  for (int i = 1; i <= n; ++i) {
    wk::Set_Grid_Row_Label(D, Switch_Grid, i, "Coefficient #" + std::to_string(i));
    // The limit is tested before the list is read, so a row past the last stored flag shows
    // unticked instead of reading beyond the list. Flags are indexed from 1, like the rows.
    wk::Set_Cell_Checked(D, Switch_Grid, i, 1,
                         i <= dm::Max_Switch_Coefficients && g.RealImag_Switch_List[i] != 0);
  }
}

}  // namespace

void Dialog_SA_Options() {
  dm::Global_Control& g = dm::Global(Document());
  Load_Dialog_With_Help(Layout());
  wk::Set_Field_Colour(D, Switch_Count, wk::Yellow);
  // Both start disabled and are enabled further down only if the record has a swap interval or a
  // switch count.
  wk::Enable_Field(D, Swap, false);
  wk::Enable_Field(D, Switch_Grid, false);
  // Entry 0 means an unknown NAlgor, and no choice is set for it. If the choice is still outside 1
  // to 3 on OK, the stored NAlgor is kept.
  if (const int e = Entry_Of_Algorithm(g.NAlgor)) wk::Set_Field_Choice(D, Algorithm, e);
  // The layout starts with the percentage text, so only the two other algorithms need the label
  // changed.
  if (g.NAlgor == 0 || g.NAlgor == 1) wk::Set_Field_Text(D, Accept_Label, Step_Text);
  if (g.InitConf == 0 || g.InitConf == 1) wk::Set_Field_Choice(D, Initial, g.InitConf == 1 ? 1 : 2);
  // ISwap is both the switch and the number: 0 means off, anything else ticks the box and is shown
  // as the interval.
  if (g.ISwap != 0) {
    wk::Set_Field_Checked(D, Swap_Box, true);
    wk::Enable_Field(D, Swap, true);
    wk::Set_Field_Integer(D, Swap, g.ISwap);
  }
  // The field's minimum is 1, so a smaller stored count is shown as 1.
  wk::Set_Field_Integer(D, Solutions, std::max(g.Nsolu, 1));
  wk::Set_Field_Integer(D, References, g.Num_Ref);
  wk::Set_Field_Real(D, T_Ini, g.T_ini);
  wk::Set_Field_Real(D, Anneal, g.Anneal);
  wk::Set_Field_Integer(D, Num_Temps, g.NumTemps);
  wk::Set_Field_Integer(D, Cycles, g.Nconfg);
  // The file's sign of Accept is shown with it.
  wk::Set_Field_Real(D, Accept, g.Accept_Negative ? -std::fabs(g.Accept) : g.Accept);
  wk::Set_Field_Integer(D, Excluded, g.NumThCyc);
  wk::Set_Field_Checked(D, Scale_Box, g.Nscalef != 0);
  // Seeds below 1 are shown as 0. The shown number is kept for the comparison on OK: a stored -5
  // shows 0, and if the field still holds 0 then, -5 stays in the record.
  const int seed = g.Seed_Random >= 1 ? g.Seed_Random : 0;
  wk::Set_Field_Integer(D, Seed, seed);
  if (g.Var_Real_Imag != 0) {
    wk::Set_Field_Integer(D, Switch_Count, g.Var_Real_Imag);
    Fill_Switch_Grid(std::clamp(g.Var_Real_Imag, 0, dm::Max_Switch_Coefficients));
  }
  // The message's value is the id of the field that changed, so each test below serves one field.
  const auto changed = [&](const wk::Message& m) {
    if (m.value == Swap_Box) wk::Enable_Field(D, Swap, wk::Field_Checked(D, Swap_Box));
    if (m.value == Algorithm)
      wk::Set_Field_Text(D, Accept_Label,
                         wk::Field_Choice(D, Algorithm) == 1 ? Percentage_Text : Step_Text);
    // The clamp keeps the row count within the flags the record can hold, whatever number is being
    // typed.
    if (m.value == Switch_Count)
      Fill_Switch_Grid(std::clamp(static_cast<int>(wk::Field_Integer(D, Switch_Count)), 0,
                                  dm::Max_Switch_Coefficients));
  };
  if (Run_Dialog_Steps(D, changed, [](int) {}) == wk::OK_Button) {
    const int entry = wk::Field_Choice(D, Algorithm);
    // The range test also guards the table index.
    if (entry >= 1 && entry <= 3) g.NAlgor = Algorithm_Of_Entry[entry];
    const int initial = wk::Field_Choice(D, Initial);
    if (initial >= 1) g.InitConf = initial == 1 ? 1 : 0;
    // Clearing the box stores 0, so the number typed beside it is not kept.
    g.ISwap = wk::Field_Checked(D, Swap_Box) ? static_cast<int>(wk::Field_Integer(D, Swap)) : 0;
    g.Num_Ref = static_cast<int>(wk::Field_Integer(D, References));
    g.Nscalef = wk::Field_Checked(D, Scale_Box) ? 1 : 0;
    g.Nsolu = static_cast<int>(wk::Field_Integer(D, Solutions));
    g.T_ini = wk::Field_Real(D, T_Ini);
    g.Anneal = wk::Field_Real(D, Anneal);
    g.NumTemps = static_cast<int>(wk::Field_Integer(D, Num_Temps));
    g.Nconfg = static_cast<int>(wk::Field_Integer(D, Cycles));
    // Splits the typed number into size and sign, the reverse of how it was shown: -0.25 is stored
    // as 0.25 with Accept_Negative set, and appears as -0.25 next time.
    const float accept = wk::Field_Real(D, Accept);
    g.Accept = std::fabs(accept);
    g.Accept_Negative = accept < 0.0f;
    g.NumThCyc = static_cast<int>(wk::Field_Integer(D, Excluded));
    if (const int typed = static_cast<int>(wk::Field_Integer(D, Seed)); typed != seed)
      g.Seed_Random = typed;
    // A count of 0 keeps the stored switches; the records hold at most 12.
    const int r =
        std::min(static_cast<int>(wk::Field_Integer(D, Switch_Count)), dm::Max_Switch_Coefficients);
    // Only the first r flags are written; with r = 3, flags 4 and up keep their old values.
    if (r > 0) {
      g.Var_Real_Imag = r;
      for (int i = 1; i <= r; ++i)
        g.RealImag_Switch_List[i] = wk::Cell_Checked(D, Switch_Grid, i, 1) ? 1 : 0;
    }
  }
  wk::Unload_Dialog(D);
}

}  // namespace Zintor::Dialogs
