// Three short lists of refinable values, each a value cell with its refine
// box: the micro-absorption coefficients of a pattern, the propagation
// vectors of a phase, and the further parameters of a phase in a pattern.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"
#include "text_math/orbx_messages.h"
#include "window_kit/window_kit.h"
#include "zintor/dialogs/dialogs.h"

namespace Zintor::Dialogs {

namespace {
namespace wk = Window_Kit;
namespace dm = Data_Model;
// Lets the user edit three kinds of refinable values straight in the document's records, each
// value cell paired with a refine box that stands for its codeword. Every dialog is laid out,
// filled from the record and then run in a loop. The callbacks handed to Run_Dialog_Steps change
// only what is shown. The cells go into the record after OK, and when one of them cannot be read
// an error box appears and the dialog runs again. Leaving by another button ends the loop without
// reading the cells.
constexpr int Refine_All = 1342, Fix_All = 1343;
constexpr int Micro_Box = 1344, Micro_Grid = 1103;
constexpr int Vector_Count = 1347, Minus_K_Box = 1348, Vector_Grid = 1349;
constexpr int Further_Count = 1274, Further_Grid = 1350;
// These limits bound both the spinners and the clamps on counts taken from records and fields, so
// the two uses cannot drift apart.
constexpr int Max_Vectors = 50, Max_Further = 100;
constexpr int Micro_Flag = 1;  // the micro-absorption bit of MORE (2: background profiles)

// Reads a value cell and its box into a value and its codeword; false
// (the value kept) when the cell cannot be read.
bool Read_Code_Cell(int dialog, int grid, int row, int column, float& value, float& code) {
  // The box sits one column right of its value. Its codeword is worked out from the old codeword
  // and the tick, and is updated even when the value cell cannot be read.
  const auto v = wk::Cell_Real(dialog, grid, row, column);
  if (v) value = static_cast<float>(*v);
  code = Refine_Box_To_Code(wk::Cell_Checked(dialog, grid, row, column + 1), code);
  return v.has_value();
}

// A count spinner that sizes its grid: rows labelled `word` + number,
// the grid (and the others given) disabled at 0.
void Size_Count_Grid(int dialog, int grid, int rows, const char* word,
                     std::initializer_list<int> with = {}) {
  wk::Enable_Field(dialog, grid, rows > 0);
  for (const int f : with) wk::Enable_Field(dialog, f, rows > 0);
  wk::Set_Grid_Rows(dialog, grid, rows);
  // Rows count from 1, so three rows labelled with "Vec #" read "Vec #1" to "Vec #3".
  for (int r = 1; r <= rows; ++r) wk::Set_Grid_Row_Label(dialog, grid, r, word + std::to_string(r));
}

}  // namespace

void Dialog_Micro_Absorption(int pattern) {
  constexpr int D = Micro_Absorption_Dialog;
  using K = wk::Field_Kind;
  // A reference to the document's own record: what is read after OK lands there directly, with no
  // copying back.
  dm::Pattern_Record& r = dm::Pattern(Document(), pattern);
  const std::vector<wk::Grid_Column> columns = Value_Box_Columns({"P0", "Cp", "Tau"});
  wk::Dialog_Layout layout{
      .id = D,
      .title = "Micro-absorption parameters: Pattern " + std::to_string(pattern % 10),
      .fields = {
          {.id = Micro_Box,
           .kind = K::Check_Box,
           .text = "Active Microabsorption option",
           .row = 0},
          {.id = Micro_Grid, .kind = K::Grid, .row = 1, .column_span = 2, .columns = columns}}};
  Add_Code_Buttons(layout, 2);
  Load_Dialog_With_Help(layout);
  wk::Set_Grid_Rows(D, Micro_Grid, 1);
  wk::Set_Grid_Row_Label(D, Micro_Grid, 1, "Coefficients");
  // One index k serves value, codeword and column: coefficient k is in column 2k + 1 and its box
  // in 2k + 2, so P0, Cp and Tau take columns 1, 3 and 5.
  constexpr int Slots[] = {dm::Global_Slot::P0, dm::Global_Slot::Cp, dm::Global_Slot::Tau};
  const bool active = (r.MORE & Micro_Flag) != 0;
  wk::Set_Field_Checked(D, Micro_Box, active);
  wk::Enable_Field(D, Micro_Grid, active);
  // The stored coefficients are put into the cells only when the pattern has the option active.
  // Ticking the box later enables the grid but does not fill it.
  if (active) {
    const Code_Number_Counts counts;
    // Put_Code_Cell takes the column before the row, while Read_Code_Cell takes the row first.
    for (int k = 0; k < 3; ++k)
      Put_Code_Cell(D, Micro_Grid, 2 * k + 1, 1, r.GLB_Value[Slots[k]],
                    counts.State(r.GLB_Code[Slots[k]]));
  }
  const auto changed = [&](const wk::Message& m) {
    // Integer division brings a value column and its box to the same slot: columns 3 and 4 both
    // give 1, which is Cp.
    if (m.value == Micro_Grid)
      Refine_Box_Toggled(D, m,
                         [&](int, int column) { return r.GLB_Code[Slots[(column - 1) / 2]]; });
    if (m.value == Micro_Box) wk::Enable_Field(D, Micro_Grid, wk::Field_Checked(D, Micro_Box));
  };
  const auto pressed = [&](int b) {
    // The grid is enabled exactly while the option box is ticked, so with the option off the two
    // buttons do nothing.
    if (!wk::Field_Enabled(D, Micro_Grid)) return;
    if (b == Refine_All) Show_Code_Columns(D, Micro_Grid, 1, {1, 3, 5}, "refin");
    if (b == Fix_All) Show_Code_Columns(D, Micro_Grid, 1, {1, 3, 5}, "fixed");
  };
  while (Run_Dialog_Steps(D, changed, pressed) == wk::OK_Button) {
    // With the option off the cells are not read at all. Only the one bit is cleared, so a MORE of
    // 3 becomes 2, and the coefficients and their codewords stay in the record.
    if (!wk::Field_Checked(D, Micro_Box)) {
      r.MORE &= ~Micro_Flag;
      break;
    }
    bool all_read = true;
    // The read stands left of && so that it runs for every coefficient. The other way round, the
    // first failure would skip the cells after it.
    for (int k = 0; k < 3; ++k)
      all_read = Read_Code_Cell(D, Micro_Grid, 1, 2 * k + 1, r.GLB_Value[Slots[k]],
                                r.GLB_Code[Slots[k]]) &&
                 all_read;
    // The bit is set only once all three coefficients were read; other bits stay, so a MORE of 2
    // becomes 3.
    if (all_read) {
      r.MORE |= Micro_Flag;
      break;
    }
    ORBX_Messages::Show_Error_Box("Some fields are undefined");
  }
  wk::Unload_Dialog(D);
}

void Dialog_Propagation_Vectors(int phase) {
  constexpr int D = Propagation_Vectors_Dialog;
  using K = wk::Field_Kind;
  dm::Phase_Record& ph = dm::Phase(Document(), phase);
  // The components with the seven decimals the control file gives them,
  // so that a vector such as 1/3 is kept as it was.
  const std::vector<wk::Grid_Column> columns = Value_Box_Columns({"X", "Y", "Z"}, 7);
  char title[48];
  std::snprintf(title, sizeof title, "Propagation vectors: Phase %2d", phase);
  wk::Dialog_Layout layout{
      .id = D,
      .title = title,
      .fields = {
          {.id = 1346, .kind = K::Label, .text = "Number of Propagation vectors:", .row = 0},
          Count_Spinner(Vector_Count, 0, 1, Max_Vectors),
          {.id = Minus_K_Box, .kind = K::Check_Box, .text = "-k is added to the list", .row = 1},
          Grid_Field(Vector_Grid, 2, 2, 6, columns)}};
  Add_Code_Buttons(layout, 3);
  Load_Dialog_With_Help(layout);
  wk::Set_Field_Colour(D, Vector_Count, wk::Yellow);
  const bool pairs = ph.Nvk_Pair_Flag == "Y";
  // With the flag at "Y" the stored count includes the opposites, so an Nvk of 4 shows as 2
  // vectors. The clamp keeps the rows within the spinner's range.
  const int n = std::clamp(pairs ? ph.Nvk / 2 : ph.Nvk, 0, Max_Vectors);
  wk::Set_Field_Integer(D, Vector_Count, n);
  wk::Set_Field_Checked(D, Minus_K_Box, n > 0 && pairs);
  Size_Count_Grid(D, Vector_Grid, n, "Vec #", {Minus_K_Box});
  const Code_Number_Counts counts;
  // Vectors and components both count from 1, and component c has its value in column 2c - 1: Z of
  // vector 2 is in row 2, column 5.
  for (int v = 1; v <= n; ++v)
    for (int c = 1; c <= 3; ++c)
      Put_Code_Cell(D, Vector_Grid, 2 * c - 1, v, ph.Kvec_Values(v, c),
                    counts.State(ph.Kvec_Codes(v, c)));
  const auto changed = [&](const wk::Message& m) {
    if (m.value == Vector_Grid)
      Refine_Box_Toggled(D, m, [&](int row, int column) {
        // The spinner can ask for more rows than the record has codewords for, so a row beyond
        // N_EQ counts as codeword 0 instead of being looked up. Components count from 1 here:
        // columns 1 and 2 give 1, columns 5 and 6 give 3.
        return row <= dm::N_EQ ? ph.Kvec_Codes(row, (column + 1) / 2) : 0.0f;
      });
    if (m.value == Vector_Count)
      Size_Count_Grid(D, Vector_Grid, static_cast<int>(wk::Field_Integer(D, Vector_Count)), "Vec #",
                      {Minus_K_Box});
  };
  const auto pressed = [&](int b) {
    // The row count comes from the spinner, not the record, so rows added since the dialog opened
    // are included.
    const int rows = static_cast<int>(wk::Field_Integer(D, Vector_Count));
    if (b == Refine_All) Show_Code_Columns(D, Vector_Grid, rows, {1, 3, 5}, "refin");
    if (b == Fix_All) Show_Code_Columns(D, Vector_Grid, rows, {1, 3, 5}, "fixed");
  };
  while (Run_Dialog_Steps(D, changed, pressed) == wk::OK_Button) {
    const int count =
        std::clamp(static_cast<int>(wk::Field_Integer(D, Vector_Count)), 0, Max_Vectors);
    // Set afresh from the spinner on each OK, so a second try after an error does not double a
    // count that was already doubled below.
    ph.Nvk = count;
    bool all_read = true;
    for (int v = 1; v <= count; ++v)
      for (int c = 1; c <= 3; ++c)
        all_read = Read_Code_Cell(D, Vector_Grid, v, 2 * c - 1, ph.Kvec_Values(v, c),
                                  ph.Kvec_Codes(v, c)) &&
                   all_read;
    // The list holds the vectors followed by their opposites.
    if (count > 0 && wk::Field_Checked(D, Minus_K_Box)) {
      ph.Nvk_Pair_Flag = "Y";
      // With 3 vectors the count becomes 6 and the opposite of vector 2 is entry 5. Opening the
      // dialog again halves the count to 3.
      ph.Nvk = 2 * count;
      for (int v = 1; v <= count; ++v)
        for (int c = 1; c <= 3; ++c) {
          ph.Kvec_Values(count + v, c) = -ph.Kvec_Values(v, c);
          // The codeword changes sign along with the value, so the opposite stays tied to its
          // vector but moves the other way.
          ph.Kvec_Codes(count + v, c) = -ph.Kvec_Codes(v, c);
        }
    } else {
      // Also taken when the count is 0, even if the disabled box is still ticked.
      ph.Nvk_Pair_Flag = "N";
    }
    if (all_read) break;
    ORBX_Messages::Show_Error_Box("Some fields are undefined");
  }
  wk::Unload_Dialog(D);
}

void Dialog_Further_Parameters(int phase, int pattern) {
  constexpr int D = Further_Parameters_Dialog;
  using K = wk::Field_Kind;
  dm::Phase_Record& ph = dm::Phase(Document(), phase);
  // The count and the names belong to the phase, the values and codewords to the phase in this
  // pattern. A change of count or name therefore holds for the phase's other patterns too.
  dm::Phase_Pattern_Record& pp = dm::Phase_Pattern(Document(), phase, pattern);
  char title[64];
  std::snprintf(title, sizeof title, "Futher Parameters: Phase %2d   Pattern %1d", phase,
                pattern % 10);
  wk::Dialog_Layout layout{
      .id = D,
      .title = title,
      .fields = {{.id = 1273, .kind = K::Label, .text = "Number of Parameters:", .row = 0},
                 Count_Spinner(Further_Count, 0, 1, Max_Further),
                 {.id = Further_Grid,
                  .kind = K::Grid,
                  .row = 1,
                  .column_span = 2,
                  .lines = 6,
                  .columns = {{.title = "Name"},
                              {.title = "Coefficients", .kind = wk::Cell_Kind::Real, .decimals = 4},
                              {.title = "", .kind = wk::Cell_Kind::Check_Box}}}}};
  Add_Code_Buttons(layout, 2);
  Load_Dialog_With_Help(layout);
  wk::Set_Field_Colour(D, Further_Count, wk::Yellow);
  const int n = std::clamp(ph.Furth, 0, Max_Further);
  wk::Set_Field_Integer(D, Further_Count, n);
  Size_Count_Grid(D, Further_Grid, n, "Parameter #");
  const Code_Number_Counts counts;
  for (int r = 1; r <= n; ++r) {
    wk::Set_Cell_Text(D, Further_Grid, r, 1, ph.Amplitude_Name[r]);
    // Names are found by the row number itself, values and codewords by the slot that Further
    // gives for that row.
    const int slot = dm::Phase_Slot::Further(r);
    Put_Code_Cell(D, Further_Grid, 2, r, pp.Phase_Values[slot], counts.State(pp.Phase_Codes[slot]));
  }
  const auto changed = [&](const wk::Message& m) {
    // The box is column 3, right of the value in column 2.
    if (m.value == Further_Grid && m.x == 3 && m.y >= 1)
      Show_Box_State(D, Further_Grid, m.y, 2, [&] {
        // Rows past MPAR - 97 are treated as having codeword 0, which keeps the lookup within the
        // slots.
        return m.y <= dm::MPAR - 97 ? pp.Phase_Codes[dm::Phase_Slot::Further(m.y)] : 0.0f;
      });
    if (m.value == Further_Count)
      Size_Count_Grid(D, Further_Grid, static_cast<int>(wk::Field_Integer(D, Further_Count)),
                      "Parameter #");
  };
  const auto pressed = [&](int b) {
    const int rows = static_cast<int>(wk::Field_Integer(D, Further_Count));
    if (b == Refine_All) Show_Code_Columns(D, Further_Grid, rows, {2}, "refin");
    if (b == Fix_All) Show_Code_Columns(D, Further_Grid, rows, {2}, "fixed");
  };
  while (Run_Dialog_Steps(D, changed, pressed) == wk::OK_Button) {
    // The count is stored before the cells because the loop below runs up to it.
    ph.Furth = std::clamp(static_cast<int>(wk::Field_Integer(D, Further_Count)), 0, Max_Further);
    // The total follows the spinner: 5 further parameters give 102.
    ph.Phase_Param_Count = 97 + ph.Furth;
    // The further parameters of a phase of symmetry modes are its mode
    // amplitudes.
    if (std::abs(ph.JBT) == dm::Phase_Job::Symmetry_Modes) ph.Num_Amplitudes = ph.Furth;
    bool all_read = true;
    for (int r = 1; r <= ph.Furth; ++r) {
      // The name is cut to the width of its field in the record before it is stored.
      ph.Amplitude_Name[r] = dm::Cut_Field(wk::Cell_Text(D, Further_Grid, r, 1),
                                           dm::Phase_Record::Amplitude_Name_Width);
      const int slot = dm::Phase_Slot::Further(r);
      // Read first, then combined, so that a failed row does not keep later rows from being
      // stored.
      all_read =
          Read_Code_Cell(D, Further_Grid, r, 2, pp.Phase_Values[slot], pp.Phase_Codes[slot]) &&
          all_read;
    }
    if (all_read) break;
    ORBX_Messages::Show_Error_Box("Some fields are undefined");
  }
  wk::Unload_Dialog(D);
}

}  // namespace Zintor::Dialogs
