// The cell, scale factors and extinction of a phase refined against the
// integrated intensities of a pattern, the last two with their codes.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/data_model/phase_pattern_record.h"
#include "text_math/orbx_messages.h"
#include "window_kit/window_kit.h"
#include "zintor/dialogs/dialogs.h"

namespace Zintor::Dialogs {

namespace {
namespace wk = Window_Kit;
namespace dm = Data_Model;

// Ids of the dialog and its three grids, used both in the layout and to tell which grid a message
// came from.
constexpr int D = Intensities_Dialog, Cell_Grid = 1267, Scale_Grid = 1359, Extinction_Grid = 1369;
// These must equal the ids that Add_Code_Buttons gives its buttons, since the button handler
// compares against them.
constexpr int Refine_All = 1342, Fix_All = 1343;

// The slot of scale factor k (1 to 6): the sixth is slot 12, slots 6 to 11
// hold the cell's codes.
int Scale_Slot(int k) { return k <= 5 ? k : 12; }
// Parameters 1 to 7 take slots 13 to 19, directly after slot 12 of the sixth scale factor, so the
// two groups do not overlap.
int Extinction_Slot(int k) { return 12 + k; }

// Builds the layout only; rows, row labels and values are set once the dialog is loaded.
wk::Dialog_Layout Layout(int phase, int pattern) {
  using K = wk::Field_Kind;
  // The caption is copied into the layout's title below, so this local buffer need not outlive the
  // function.
  char caption[64];
  std::snprintf(caption, sizeof caption, "Integrate Intensities: Phase %2d    Pattern %1d ", phase, pattern);
  std::vector<wk::Grid_Column> cell;
  for (const char* t : {"a", "b", "c"})
    cell.push_back(
        {.title = t, .kind = wk::Cell_Kind::Real, .decimals = 5, .minimum = 0, .maximum = 1000});
  for (const char* t : {"alpha", "beta", "gamma"})
    cell.push_back(
        {.title = t, .kind = wk::Cell_Kind::Real, .decimals = 2, .minimum = 0, .maximum = 180});
  // The codes' values in the general form, five significant digits.
  const auto general = [](std::vector<wk::Grid_Column> columns) {
    // The columns arrive by value, so the change is made to a copy that is then returned. Check
    // box columns are left as they are.
    for (wk::Grid_Column& c : columns)
      if (c.kind == wk::Cell_Kind::Real) c.significant = 5;
    return columns;
  };
  wk::Dialog_Layout d{
      .id = D,
      .title = caption,
      .fields = {{.id = 1025, .kind = K::Label, .text = "Cell Parameters", .row = 0},
                 {.id = Cell_Grid, .kind = K::Grid, .row = 1, .column_span = 2, .columns = cell},
                 {.id = 1015, .kind = K::Label, .text = "Scale Factors", .row = 2},
                 {.id = Scale_Grid,
                  .kind = K::Grid,
                  .row = 3,
                  .column_span = 2,
                  .columns = general(Value_Box_Pairs("", 6))},
                 {.id = 1017, .kind = K::Label, .text = "Extintion Parameters", .row = 4},
                 {.id = Extinction_Grid,
                  .kind = K::Grid,
                  .row = 5,
                  .column_span = 2,
                  .columns = general(Value_Box_Pairs("", 7))}}};
  // The buttons take row 6, below the extinction grid in row 5, and OK and Cancel take row 7.
  Add_Code_Buttons(d, 6);
  return d;
}

}  // namespace

void Dialog_Integrated_Intensities(int phase, int pattern) {
  // A reference to the record of this phase in this pattern: store() writes through it directly.
  dm::Phase_Pattern_Record& pp = dm::Phase_Pattern(Document(), phase, pattern);
  Load_Dialog_With_Help(Layout(phase, pattern));
  // Each grid has a single row, which is created before its label and cells are set.
  for (const int g : {Cell_Grid, Scale_Grid, Extinction_Grid}) {
    wk::Set_Grid_Rows(D, g, 1);
    wk::Set_Grid_Row_Label(D, g, 1, "Coefficients");
  }
  // The cell constants are shown as plain values: their grid has no boxes, so column k is constant
  // k.
  for (int k = 1; k <= 6; ++k) wk::Set_Cell_Real(D, Cell_Grid, 1, k, pp.Cell_Constants[k]);
  const Code_Number_Counts counts;
  // One routine serves both coded grids; the slot function tells them apart. Value k goes to
  // column 2k - 1, so the sixth scale factor is shown in column 11 from slot 12, and the first
  // extinction parameter in column 1 from slot 13.
  const auto show = [&](int grid, int count, int (*slot)(int)) {
    for (int k = 1; k <= count; ++k)
      Put_Code_Cell(D, grid, 2 * k - 1, 1, pp.Phase_Values[slot(k)], counts.State(pp.Phase_Codes[slot(k)]));
  };
  show(Scale_Grid, 6, Scale_Slot);
  show(Extinction_Grid, 7, Extinction_Slot);
  // Shows every readable value again in the given state without touching the record. The last
  // value columns are 11 = 2 * 6 - 1 and 13 = 2 * 7 - 1; both have to follow if the number of
  // pairs in a grid changes.
  const auto all = [&](std::string_view state) {
    for (const int g : {Scale_Grid, Extinction_Grid})
      for (int c = 1; c <= (g == Scale_Grid ? 11 : 13); c += 2)
        if (const auto v = wk::Cell_Real(D, g, 1, c)) Put_Code_Cell(D, g, c, 1, *v, state);
  };
  const auto changed = [&](const wk::Message& m) {
    // (column + 1) / 2 turns a grid column back into the parameter's number: columns 11 and 12
    // both give 6, hence slot 12.
    if (m.value == Scale_Grid)
      Refine_Box_Toggled(D, m, [&](int, int column) { return pp.Phase_Codes[Scale_Slot((column + 1) / 2)]; });
    if (m.value == Extinction_Grid)
      Refine_Box_Toggled(D, m, [&](int, int column) { return pp.Phase_Codes[Extinction_Slot((column + 1) / 2)]; });
  };
  // The groups in turn, each cell that reads stored at once; the first
  // group with a cell that does not keeps the dialog open, and the groups
  // after it are not read.
  const auto store = [&]() {
    // Stays true only if every cell tried so far could be read; it is carried across the groups.
    bool read = true;
    for (int k = 1; k <= 6; ++k)
      if (const auto v = wk::Cell_Real(D, Cell_Grid, 1, k))
        pp.Cell_Constants[k] = static_cast<float>(*v);
      else
        read = false;
    for (const auto& [grid, count, slot] : {std::tuple{Scale_Grid, 6, &Scale_Slot},
                                            std::tuple{Extinction_Grid, 7, &Extinction_Slot}}) {
      // Tested before each group, so an unreadable cell length leaves the scale factors and
      // extinction parameters in the record as they were, while an unreadable scale factor still
      // lets the other scale factors be stored.
      if (!read) return false;
      for (int k = 1; k <= count; ++k) {
        const auto v = wk::Cell_Real(D, grid, 1, 2 * k - 1);
        if (!v) {
          read = false;
          continue;
        }
        pp.Phase_Values[slot(k)] = static_cast<float>(*v);
        // The code is both input and result of the conversion, so the reference lets the old
        // codeword be read before it is replaced.
        float& code = pp.Phase_Codes[slot(k)];
        code = Refine_Box_To_Code(wk::Cell_Checked(D, grid, 1, 2 * k), code);
      }
    }
    return read;
  };
  // The dialog is left in two ways: by Cancel or a return of 0, which skip store(), or by OK once
  // store() has read everything. After a failed store() it runs again with its cells unchanged.
  for (;;) {
    const int button = Run_Dialog_Steps(D, changed, [&](int b) {
      if (b == Refine_All) all("refin");
      if (b == Fix_All) all("fixed");
    });
    if (button != wk::OK_Button) break;
    if (store()) break;
    ORBX_Messages::Show_Error_Box("Some fields are undefined");
  }
  wk::Unload_Dialog(D);
}

}  // namespace Zintor::Dialogs
