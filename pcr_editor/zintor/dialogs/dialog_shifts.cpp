// The hkl-dependent peak shifts of a phase in a pattern: Shift1 to Shift3
// with their codes and one formulation by ModS: an axis vector, rules on
// the reflection indices, or the terms of a Laue class.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "engine/control_file/microstructure_labels.h"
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
namespace msg = ORBX_Messages;

// Edits a phase's hkl-dependent shifts: whether they are in use, the formulation number ModS with
// its axis vector or index rules, and the values and codes kept in the phase-pattern slots.
// Loading picks a page from ModS, and storing works the other way, taking ModS from the page shown
// when OK is pressed. The list of terms for the chosen Laue class is shared by the lambdas of the
// dialog: it labels the grid, maps columns to slots and must be rebuilt whenever the class
// changes. OK repeats the dialog until the input can be stored, while any other closing button
// leaves without storing.
constexpr int D = Shifts_Dialog, In_Use = 1386, Shift_Grid = 1259, Axis_Grid = 1260, Rules_Grid = 1277,
              Class_Combo = 1284, Terms_Grid = 1412, Refine_All = 1342, Fix_All = 1343;
// The widest class, \"-1\", has 42 columns, which make 21 pairs of value and box.
constexpr int Max_Terms = 21;
// Numbered from 1 in the order of the layout's page titles; the same numbers are passed to the
// page calls and compared with their result.
enum Page { Axis = 1, Rules, General };

// A class's terms fill its columns in value and box pairs; the cubic
// classes hold three terms in four pairs, the last one left unused.
struct Shift_Class {
  // The ModS number stored for the class. Loading tests for a rule count before it looks for a
  // class, so -102 is taken as a class only while Max_Shift_Conditions is below 102.
  int mods;
  const char* text;
  // Counts grid columns, not terms: 26 columns are 13 pairs.
  int columns;
};
// The order fixes the combo box entries: entry e is element e - 1. The table has 15 rows, and the
// loops and range tests below use 15 as a literal, so a new class needs those changed too.
constexpr Shift_Class Classes[] = {{101, "-1", 42},    {102, "1 2/m 1", 26}, {-102, "1 1 2/m", 26},
                                   {103, "mmm", 18},   {104, "4/m", 12},     {105, "4/mmm", 12},
                                   {106, "-3R", 12},   {107, "-3mR", 12},    {108, "-3H", 10},
                                   {109, "-3m1", 10},  {110, "-31m", 10},    {111, "6/m", 10},
                                   {112, "6/mmm", 10}, {113, "m3", 8},       {114, "m3m", 8}};

wk::Dialog_Layout Layout(int phase, int pattern) {
  using K = wk::Field_Kind;
  // A two-digit phase and a one-digit pattern give 33 characters; snprintf cuts whatever would
  // pass 47.
  char caption[48];
  std::snprintf(caption, sizeof caption, "HKL Shifts: Phase %2d   Pattern %1d ", phase, pattern);
  std::vector<std::string> classes;
  for (const Shift_Class& c : Classes) classes.push_back(c.text);
  // The order matters to the code below, which uses fixed numbers: columns 1 to 5 hold n1 to n5,
  // column 6 the shift and column 7 its box.
  std::vector<wk::Grid_Column> rules;
  for (const char* t : {"n1", "n2", "n3", "n4", "n5"}) rules.push_back({.title = t, .kind = wk::Cell_Kind::Integer});
  rules.push_back({.title = "Shift", .kind = wk::Cell_Kind::Real, .decimals = 5});
  rules.push_back({.title = "", .kind = wk::Cell_Kind::Check_Box});
  wk::Dialog_Layout d{.id = D,
          .title = caption,
          .pages = {"Shift Axis Vector", "Rules for Shifts on Bragg Pos.", "General Shift Formulation"},
          .fields = {{.id = In_Use, .kind = K::Check_Box, .text = "Shift Parameters in use", .row = 0},
                     {.id = 1050, .kind = K::Label, .text = "hkl-dependent shift parameters", .row = 1},
                     {.id = Shift_Grid, .kind = K::Grid, .row = 2, .column_span = 3, .columns = Value_Box_Pairs("Shf", 3)},
                     {.id = Axis_Grid, .kind = K::Grid, .row = 3, .column_span = 3, .page = Axis,
                      .columns = {{.title = "Sh1", .kind = wk::Cell_Kind::Real, .decimals = 4},
                                  {.title = "Sh2", .kind = wk::Cell_Kind::Real, .decimals = 4},
                                  {.title = "Sh3", .kind = wk::Cell_Kind::Real, .decimals = 4}}},
                     {.id = 1011, .kind = K::Label, .text = "n1 H+ n2 K+ n3 L=n4 N + n5", .row = 3, .page = Rules},
                     {.id = Rules_Grid, .kind = K::Grid, .row = 4, .column_span = 3, .page = Rules,
                      .lines = 10, .columns = rules},
                     {.id = 1010, .kind = K::Label, .text = "Laue Class:", .row = 3, .page = General},
                     {.id = Class_Combo, .kind = K::Combo_Box, .row = 3, .column = 1, .page = General,
                      .items = classes},
                     {.id = Terms_Grid, .kind = K::Grid, .row = 4, .column_span = 3, .page = General,
                      .columns = Value_Box_Pairs("D", Max_Terms)}}};
  Add_Code_Buttons(d, 6);
  return d;
}

}  // namespace

// Flattens the term lines of a class into one list of names and slots. The names of a line take
// consecutive slots from its first: if that is 20, three names get 20, 21 and 22. An empty list
// tells the dialog that ModS names no class.
std::vector<Named_Slot> Shift_Coefficients(int mods) {
  std::vector<Named_Slot> terms;
  for (const Control_File::Coefficient_Line& line : Control_File::Shift_Term_Lines(mods)) {
    const std::vector<std::string> names = Control_File::Coefficient_Names({line});
    for (std::size_t j = 0; j < names.size(); ++j)
      terms.push_back({names[j], line.first + static_cast<int>(j)});
  }
  return terms;
}

void Dialog_Shift_Parameters(int phase, int pattern) {
  dm::Phase_Record& ph = dm::Phase(Document(), phase);
  dm::Phase_Pattern_Record& pp = dm::Phase_Pattern(Document(), phase, pattern);
  Load_Dialog_With_Help(Layout(phase, pattern));
  Title_Single_Rows(D, {{Shift_Grid, "Coefficents"}, {Axis_Grid, "Parameters"}, {Terms_Grid, "Coefficients"}});
  // All rule rows are made at once, whatever number is stored, so that new rules can be typed and
  // storing can read each row.
  wk::Set_Grid_Rows(D, Rules_Grid, dm::Max_Shift_Conditions);
  for (int i = 1; i <= dm::Max_Shift_Conditions; ++i)
    wk::Set_Grid_Row_Label(D, Rules_Grid, i, "#" + std::to_string(i));
  int mods = ph.ModS;
  std::vector<Named_Slot> terms;
  // Makes the class numbered m the current one. Term k owns columns 2k - 1 and 2k, so term 3 has
  // its value in column 5 and its box in column 6; pairs beyond the last term lose their name and
  // are disabled. The cell values are not changed here.
  const auto label_terms = [&](int m) {
    terms = Shift_Coefficients(m);
    for (int k = 1; k <= Max_Terms; ++k) {
      const bool used = k <= static_cast<int>(terms.size());
      wk::Set_Grid_Column_Label(D, Terms_Grid, 2 * k - 1, used ? terms[k - 1].name : " ");
      wk::Enable_Cell(D, Terms_Grid, 1, 2 * k - 1, used);
      wk::Enable_Cell(D, Terms_Grid, 1, 2 * k, used);
    }
    for (int e = 0; e < 15; ++e)
      if (Classes[e].mods == m) {
        wk::Set_Field_Choice(D, Class_Combo, e + 1);
        wk::Set_Grid_Columns(D, Terms_Grid, Classes[e].columns);
      }
  };
  // No page can be chosen while the shifts are not in use, nor when their
  // ModS names no formulation; the page shown stays the one it was.
  const auto enable_pages = [&](bool on) {
    const int page = wk::Dialog_Page(D);
    for (const int p : {Axis, Rules, General}) wk::Enable_Dialog_Page(D, p, on);
    wk::Set_Dialog_Page(D, page);
  };
  const auto enable = [&](bool on) {
    for (const int f : {Shift_Grid, Axis_Grid, Rules_Grid, Class_Combo, Terms_Grid}) wk::Enable_Field(D, f, on);
    enable_pages(on);
  };
  const Code_Number_Counts counts;
  // Shows a slot's value and the state of its code; the column given is that of the value.
  // Put_Code_Cell takes the column before the row, the reverse of the order used here.
  const auto put = [&](int grid, int row, int column, int slot) {
    Put_Code_Cell(D, grid, column, row, pp.Phase_Values[slot], counts.State(pp.Phase_Codes[slot]));
  };
  if (ph.Sol == 0) {
    enable(false);
    wk::Set_Dialog_Page(D, Axis);
  } else {
    wk::Set_Field_Checked(D, In_Use, true);
    for (int k = 1; k <= 3; ++k) put(Shift_Grid, 1, 2 * k - 1, dm::Phase_Slot::Axis_Shift(k));
    // Both 1 and -1 load as an axis vector, but storing writes -1.
    if (std::abs(mods) == 1) {
      wk::Set_Dialog_Page(D, Axis);
      for (int k = 1; k <= 3; ++k) wk::Set_Cell_Real(D, Axis_Grid, 1, k, ph.Shift_Axis[k]);
    } else if (mods <= -2 && mods >= -dm::Max_Shift_Conditions) {
      wk::Set_Dialog_Page(D, Rules);
      for (int i = 1; i <= -mods; ++i) {
        for (int k = 1; k <= 5; ++k) wk::Set_Cell_Integer(D, Rules_Grid, i, k, ph.Shift_Cond(k, i));
        put(Rules_Grid, i, 6, dm::Phase_Slot::Shift(i));
      }
    } else if (!Shift_Coefficients(mods).empty()) {
      wk::Set_Dialog_Page(D, General);
      // Has to run before the loop, which walks the terms it fills in.
      label_terms(mods);
      for (std::size_t k = 0; k < terms.size(); ++k) put(Terms_Grid, 1, 2 * static_cast<int>(k) + 1, terms[k].slot);
    } else {
      wk::Set_Dialog_Page(D, Axis);
      wk::Enable_Field(D, Axis_Grid, false);
      enable_pages(false);
    }
  }
  // On the other paths no class has been set yet, so the first one prepares the general page in
  // case the user turns to it.
  if (terms.empty()) label_terms(Classes[0].mods);
  const auto changed = [&](const wk::Message& m) {
    if (m.value == In_Use) enable(wk::Field_Checked(D, In_Use));
    if (m.value == Class_Combo) {
      const int e = wk::Field_Choice(D, Class_Combo);
      if (e >= 1 && e <= 15) label_terms(Classes[e - 1].mods);
    }
    // Columns 5 and 6 both give (c + 1) / 2 = 3, so a value and its box lead to the same slot.
    if (m.value == Shift_Grid)
      Refine_Box_Toggled(D, m, [&](int, int c) { return pp.Phase_Codes[dm::Phase_Slot::Axis_Shift((c + 1) / 2)]; });
    if (m.value == Rules_Grid && m.x == 7)
      Refine_Box_Toggled(D, m, [&](int row, int) { return pp.Phase_Codes[dm::Phase_Slot::Shift(row)]; });
    if (m.value == Terms_Grid)
      Refine_Box_Toggled(D, m, [&](int, int c) {
        // A column past the last term has no slot, and 0 is returned for it instead of indexing
        // beyond the list.
        const int k = (c + 1) / 2;
        return k <= static_cast<int>(terms.size()) ? pp.Phase_Codes[terms[k - 1].slot] : 0.0f;
      });
  };
  // Shows one state for the cells on display: Shift1 to Shift3 and the rules or terms of the
  // current page. The stored codes stay untouched until OK reads the boxes.
  const auto show_all = [&](std::string_view state) {
    const auto again = [&](int grid, int row, int column) {
      // Disabled cells, such as the unused cubic pair, and cells without a number are passed over.
      if (wk::Cell_Enabled(D, grid, row, column))
        if (const auto v = wk::Cell_Real(D, grid, row, column)) Put_Code_Cell(D, grid, column, row, *v, state);
    };
    if (wk::Field_Enabled(D, Shift_Grid))
      for (int k = 1; k <= 3; ++k) again(Shift_Grid, 1, 2 * k - 1);
    if (!wk::Field_Checked(D, In_Use)) return;
    if (wk::Dialog_Page(D) == Rules)
      for (int i = 1; i <= dm::Max_Shift_Conditions; ++i) again(Rules_Grid, i, 6);
    if (wk::Dialog_Page(D) == General)
      for (std::size_t k = 0; k < terms.size(); ++k) again(Terms_Grid, 1, 2 * static_cast<int>(k) + 1);
  };
  // The values of value columns into slots, codes by their boxes.
  const auto read = [&](int grid, int row, int column, int slot) {
    const auto v = wk::Cell_Real(D, grid, row, column);
    // An empty cell is reported before anything is written, so its slot keeps both value and code.
    if (!v) return false;
    pp.Phase_Values[slot] = static_cast<float>(*v);
    // The old code is handed over with the box, so the new code can depend on both.
    pp.Phase_Codes[slot] = Refine_Box_To_Code(wk::Cell_Checked(D, grid, row, column + 1), pp.Phase_Codes[slot]);
    return true;
  };
  // Returns true when the dialog may close and false when it has to stay open after an error
  // message.
  const auto store = [&]() {
    ph.Sol = wk::Field_Checked(D, In_Use) ? 1 : 0;
    // With the shifts out of use only Sol changes; ModS and the values remain for a later time.
    if (ph.Sol == 0) return true;
    for (int k = 1; k <= 3; ++k)
      if (!read(Shift_Grid, 1, 2 * k - 1, dm::Phase_Slot::Axis_Shift(k))) {
        msg::Show_Error_Box("Some cells are undefined");
        return false;
      }
    switch (wk::Dialog_Page(D)) {
      case Axis:
        ph.ModS = -1;
        for (int k = 1; k <= 3; ++k) {
          const auto v = wk::Cell_Real(D, Axis_Grid, 1, k);
          if (!v) {
            msg::Show_Error_Box("Some cells are undefined in axis vector");
            return false;
          }
          ph.Shift_Axis[k] = static_cast<float>(*v);
        }
        return true;
      case Rules: {
        int rules = 0;
        // Rules are taken from the top and end at the first incomplete row: with rows 1 to 3 and 5
        // filled and row 4 blank, three rules are stored and row 5 is not read.
        for (int i = 1; i <= dm::Max_Shift_Conditions; ++i) {
          int n[5];
          bool complete = true;
          // Stops at the first empty index, leaving the rest of n unset; n is copied only when all
          // five were read.
          for (int k = 0; k < 5 && complete; ++k) {
            const auto v = wk::Cell_Integer(D, Rules_Grid, i, k + 1);
            complete = v.has_value();
            if (v) n[k] = static_cast<int>(*v);
          }
          // The shift is tested here too, before the indices are copied, so the read below finds a
          // number and its result needs no test.
          if (!complete || !wk::Cell_Real(D, Rules_Grid, i, 6)) break;
          for (int k = 0; k < 5; ++k) ph.Shift_Cond(k + 1, i) = n[k];
          read(Rules_Grid, i, 6, dm::Phase_Slot::Shift(i));
          rules = i;
        }
        // One rule would give ModS -1, which means an axis vector, so at least two are required.
        if (rules < 2) {
          msg::Show_Error_Box("Insufficient number of relations");
          return false;
        }
        ph.ModS = -rules;
        return true;
      }
      case General: {
        const int e = wk::Field_Choice(D, Class_Combo);
        if (e >= 1 && e <= 15) ph.ModS = Classes[e - 1].mods;
        for (std::size_t k = 0; k < terms.size(); ++k)
          if (!read(Terms_Grid, 1, 2 * static_cast<int>(k) + 1, terms[k].slot)) {
            msg::Show_Error_Box("Some Cells are undefined");
            break;
          }
        return true;
      }
      default: return true;
    }
  };
  for (;;) {
    const int button = Run_Dialog_Steps(D, changed, [&](int b) {
      if (b == Refine_All) show_all("refin");
      if (b == Fix_All) show_all("fixed");
    });
    // The button is tested first, so nothing is stored unless it was OK.
    if (button != wk::OK_Button || store()) break;
  }
  wk::Unload_Dialog(D);
}

}  // namespace Zintor::Dialogs
