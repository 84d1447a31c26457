// The input-data dialog: eight pages of one control file's values.
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "fourier/gharmesk/gharmesk_window.h"
#include "gharmesk_window_internal.h"
#include "symmetry/orbx_group_tables.h"
#include "text_math/format_io.h"
#include "text_math/orbx_messages.h"
#include "text_math/orbx_text.h"
#include "window_kit/window_kit.h"

namespace GHarmesk {

namespace wk = Window_Kit;

namespace {

// Builds the tabbed input dialog, fills it from the session's Map_Input_Data and stores the typed
// values back there. Input_Data_Dialog drives it: Layout describes the fields, Init_Pages or
// Write_Pages fills them, and while the dialog runs Modify keeps dependent fields in step and
// Button serves the file selectors. On OK, Read_Page takes the pages in Page_Order and the first
// one that fails keeps the dialog open. The space-group table must be filled before the group
// fields are written, changed or read, because these work with row numbers in it.
constexpr int D = Dialog::Input_Data;

// Field ids of the pages.
namespace F {
constexpr int Title = 1147, Code = 1028, Work_Dir = 1078, Output = 1049, Binary = 1063, Change = 1082;
// The six ids must stay consecutive and in this order: the loops reach the fields as A + i for i
// from 0 to 5, and Write_Pages also as Alpha + i for the three angles.
constexpr int A = 1008, B = 1009, C = 1010, Alpha = 1011, Beta = 1012, Gamma = 1013;
constexpr int Spg_By = 1021, Spg_Number = 1020, Spg_HM = 1017, Spg_Hall = 1018;
// Nx, Ny and Nz must be consecutive too, as the grid loops address them as Nx + i.
constexpr int Kind = 1016, F000 = 1014, Scale = 1015, Grid_By = 1019, Nx = 1025, Ny = 1026, Nz = 1027;
constexpr int Atoms_By = 1003, Atoms_File = 1006, Atoms_Browse = 1271, Atom_Count = 1268, Atom_Grid = 1007;
constexpr int Refl_File = 1050, Refl_Browse = 1272, S_Min = 1077, S_Max = 1149, Sigma = 1150;
constexpr int Column_Sort = 1151, Limits = 1152;
// These ids do not run in sequence, so the loops go through this array. Its order is that of
// Refl_Columns (h, k, l, Fo, Fc, sigma, phase, A, B); a swap here would store a column number
// under the wrong quantity.
constexpr std::array<int, 9> Columns = {1130, 1132, 1133, 1134, 1135, 1140, 1131, 1136, 1137};
constexpr int Peaks_On = 1031, Peak_Count = 1030, Peaks_File = 1123;
constexpr int List_Atoms = 1064, Geometry = 1118, Dmin = 1119, Dmax = 1122, Angle = 1126;
}  // namespace F

// Tab pages by page number, in the handlers' order.
constexpr std::array<int, 8> Page_Order = {102, 103, 104, 106, 118, 115, 109, 105};
// Turns a page number into the tab's position counted from 1, so 104, the third entry, gives 3. A
// number that is not in Page_Order gives 0.
int Tab_Of(int page) {
  for (std::size_t i = 0; i < Page_Order.size(); ++i)
    if (Page_Order[i] == page) return static_cast<int>(i) + 1;
  return 0;
}

// Describes the whole dialog as data. Fields with page 0 (title, OK, Cancel) belong to no tab; the
// others carry the tab number from 1 to 8, which has to agree with the position of the page in
// Page_Order.
wk::Dialog_Layout Layout() {
  using K = wk::Field_Kind;
  // Makes a text field together with its label one column to the left. The label's id is the
  // field's id times ten plus one, so field 1028 gets label 10281, which keeps label ids apart
  // from the four-digit field ids.
  auto text = [](int id, int page, int row, const char* label, int col = 1) {
    return std::vector<wk::Field>{{.id = id * 10 + 1, .kind = K::Label, .text = label, .row = row, .column = col - 1, .page = page},
                                  {.id = id, .kind = K::Text, .row = row, .column = col, .page = page}};
  };
  auto real = [](int id, int page, int row, int col, double lo, double hi, int decimals) {
    return wk::Field{.id = id, .kind = K::Real, .row = row, .column = col, .page = page,
                     .minimum = lo, .maximum = hi, .decimals = decimals};
  };
  auto label = [](int id, int page, int row, int col, const char* t) {
    return wk::Field{.id = id, .kind = K::Label, .text = t, .row = row, .column = col, .page = page};
  };
  auto spinner = [](int id, int page, int row, int col, double lo, double hi) {
    return wk::Field{.id = id, .kind = K::Integer, .row = row, .column = col, .page = page,
                     .minimum = lo, .maximum = hi, .step = 1};
  };
  std::vector<wk::Field> f;
  auto add = [&](std::vector<wk::Field> v) { f.insert(f.end(), v.begin(), v.end()); };
  f.push_back(label(11471, 0, 0, 0, "Title:"));
  f.push_back({.id = F::Title, .kind = K::Text, .row = 0, .column = 1, .column_span = 3});
  // 1 Data files.
  add(text(F::Code, 1, 0, "Codefile:"));
  add(text(F::Work_Dir, 1, 1, "Work Directory:"));
  f.push_back({.id = F::Change, .kind = K::Push_Button, .text = "Change...", .row = 1, .column = 2, .page = 1});
  add(text(F::Output, 1, 2, "Output file:"));
  f.push_back({.id = F::Binary, .kind = K::Check_Box, .text = "Binary file", .row = 3, .column = 1, .page = 1});
  // 2 Cell.
  const char* cell_names[] = {"a:", "b:", "c:", "alpha:", "beta:", "gamma:"};
  // One loop serves two kinds of value: the first three rows are lengths up to 200 with four
  // decimals, the last three are angles up to 150 with three decimals.
  for (int i = 0; i < 6; ++i) {
    f.push_back(label(10080 + i, 2, i, 0, cell_names[i]));
    f.push_back(real(F::A + i, 2, i, 1, 0, i < 3 ? 200 : 150, i < 3 ? 4 : 3));
  }
  // 3 Space group.
  f.push_back({.id = F::Spg_By, .kind = K::Radio_Group, .row = 0, .column = 0, .row_span = 3, .page = 3,
               .items = {"Number on International Tables:", "Hermann-Mauguin Symbol:", "Hall Symbol:"}});
  f.push_back(spinner(F::Spg_Number, 3, 0, 1, 0, 230));
  f.push_back({.id = F::Spg_HM, .kind = K::Combo_Box, .row = 1, .column = 1, .page = 3});
  f.push_back({.id = F::Spg_Hall, .kind = K::Combo_Box, .row = 2, .column = 1, .page = 3});
  // 4 Fourier calculations.
  f.push_back({.id = F::Kind, .kind = K::List_Box, .row = 0, .column = 0, .column_span = 2, .page = 4,
               .items = {"Fobs Synthesis", "Fcal Synthesis", "(Fo-Fc) Difference", "Fobs Patterson",
                         "Fcal Patterson", "A,B User defined"}});
  f.push_back(label(10140, 4, 1, 0, "F000:"));
  f.push_back(real(F::F000, 4, 1, 1, -1e30, 1e30, -1));
  f.push_back(label(10150, 4, 2, 0, "Scale:"));
  f.push_back(real(F::Scale, 4, 2, 1, -1e30, 1e30, -1));
  f.push_back({.id = F::Grid_By, .kind = K::Radio_Group, .row = 3, .column = 0, .page = 4,
               .items = {"Automatic", "User defined"}});
  const char* grid_names[] = {"Nx:", "Ny:", "Nz:"};
  for (int i = 0; i < 3; ++i) {
    f.push_back(label(10250 + i, 4, 4 + i, 0, grid_names[i]));
    f.push_back(spinner(F::Nx + i, 4, 4 + i, 1, 0, 1000));
  }
  // 5 Atoms.
  f.push_back({.id = F::Atoms_By, .kind = K::Radio_Group, .row = 0, .column = 0, .row_span = 3, .page = 5,
               .items = {"Not using atoms", "Atoms in a file", "Atoms list"}});
  f.push_back({.id = F::Atoms_File, .kind = K::Text, .row = 1, .column = 1, .page = 5});
  f.push_back({.id = F::Atoms_Browse, .kind = K::Push_Button, .text = "Browse", .row = 1, .column = 2, .page = 5});
  f.push_back(label(12680, 5, 2, 1, "Number of Atoms:"));
  f.push_back(spinner(F::Atom_Count, 5, 2, 2, 0, Max_Atoms));
  f.push_back({.id = F::Atom_Grid, .kind = K::Grid, .row = 3, .column = 0, .column_span = 3, .page = 5,
               .columns = {{"Label"}, {"x/a", wk::Cell_Kind::Real, 4}, {"y/b", wk::Cell_Kind::Real, 4},
                           {"z/c", wk::Cell_Kind::Real, 4}, {"Occ", wk::Cell_Kind::Real, 4},
                           {"B", wk::Cell_Kind::Real, 4}}});
  // 6 Reflections.
  add(text(F::Refl_File, 6, 0, "Reflection file:"));
  f.push_back({.id = F::Refl_Browse, .kind = K::Push_Button, .text = "Browse", .row = 0, .column = 2, .page = 6});
  // The column numbers in one framed group, the limits in another beside it.
  auto group = [](int id, const char* caption, int column, int rows) {
    return wk::Field{.id = id, .kind = K::Group_Box, .text = caption, .row = 1, .column = column,
                     .row_span = rows, .column_span = 2, .page = 6};
  };
  f.push_back(group(F::Column_Sort, "Column Sort", 0, 9));
  const char* col_names[] = {"h", "k", "l", "Fo", "Fc", "SFo", "Ph", "A", "B"};
  // Labels and spinners go to rows 1 to 9, the same rows the "Column Sort" frame spans; another
  // quantity would need a larger span as well.
  for (int i = 0; i < 9; ++i) {
    f.push_back(label(11300 + i, 6, 1 + i, 0, col_names[i]));
    f.push_back(spinner(F::Columns[static_cast<std::size_t>(i)], 6, 1 + i, 1, 0, 10));
  }
  f.push_back(group(F::Limits, "Limits", 2, 3));
  const std::pair<int, const char*> limits[] = {{F::S_Min, "S min:"}, {F::S_Max, "S max:"}, {F::Sigma, "Sigma:"}};
  for (int i = 0; i < 3; ++i) {
    f.push_back(label(10770 + i, 6, 1 + i, 2, limits[i].second));
    f.push_back(real(limits[i].first, 6, 1 + i, 3, -1e30, 1e30, 3));
  }
  // 7 Peaks.
  f.push_back({.id = F::Peaks_On, .kind = K::Check_Box, .text = "Active search procedure", .row = 0, .page = 7});
  f.push_back(label(10300, 7, 1, 0, "Numer of peaks to found:"));
  f.push_back(spinner(F::Peak_Count, 7, 1, 1, 0, 10000));
  f.push_back(label(11230, 7, 2, 0, "Peaks File:"));
  f.push_back({.id = F::Peaks_File, .kind = K::Text, .row = 2, .column = 1, .page = 7});
  // 8 Output information.
  f.push_back({.id = F::List_Atoms, .kind = K::Check_Box, .text = "List atoms on Unit cell", .row = 0, .page = 8});
  f.push_back({.id = F::Geometry, .kind = K::Check_Box, .text = "Geometric Calculations", .row = 1, .page = 8});
  f.push_back(label(11190, 8, 2, 0, "For interatomic distances: d min"));
  f.push_back(real(F::Dmin, 8, 2, 1, -1e30, 1e30, 3));
  f.push_back(label(11220, 8, 3, 0, "d max"));
  f.push_back(real(F::Dmax, 8, 3, 1, -1e30, 1e30, 3));
  f.push_back(label(11260, 8, 4, 0, "For interatomic angles: d max"));
  f.push_back(real(F::Angle, 8, 4, 1, -1e30, 1e30, 3));
  f.push_back({.id = wk::OK_Button, .kind = K::Push_Button, .text = "OK", .row = 20, .column = 1});
  f.push_back({.id = wk::Cancel_Button, .kind = K::Push_Button, .text = "Cancel", .row = 20, .column = 2});
  // The captions stand in the order of Page_Order, because Tab_Of turns a page number into a
  // position in this list: page 106 is fourth there and opens "Fourier Calculations".
  return {.id = D,
          .title = "Input Data",
          .pages = {"Data Files", "Cell Parameters", "Space Group", "Fourier Calculations", "Atoms",
                    "Reflections", "Search Peaks", "Output Information"},
          .fields = std::move(f),
          .default_button = wk::OK_Button,
          .rows_above_pages = 1};
}

// Shows the message, raises the session's Error_Flag and returns false, so that a reader can
// report and leave in one statement. Input_Data_Dialog lowers the flag again once it has seen the
// failure.
bool Fail(const char* message) {
  ORBX_Messages::Show_Error_Box(message);
  Session().State.Error_Flag = true;
  return false;
}

// Fills the table and loads both symbol lists from it in one pass, so entry n of either list is
// table row n. Modify and Read_Page rely on this when they use a list choice directly as a row
// number counted from 1. Sorting or filtering one list alone would break the link.
void Fill_Group_Lists() {
  ORBX_Group_Tables::Fill_SpaceGroup_Settings_Table();
  std::vector<std::string> hm, hall;
  for (const auto& row : ORBX_Group_Tables::SpaceGroup_Settings_Table()) {
    hm.push_back(row.HM_Symbol);
    hall.push_back(row.Hall_Symbol);
  }
  wk::Set_Field_Items(D, F::Spg_HM, hm);
  wk::Set_Field_Items(D, F::Spg_Hall, hall);
  // No row is chosen until a group is known.
  wk::Set_Field_Choice(D, F::Spg_HM, 0);
  wk::Set_Field_Choice(D, F::Spg_Hall, 0);
}

// Shows at least three rows, even when there are fewer atoms, and opens only the first n for
// typing: n = 0 gives three closed rows, n = 2 gives two open and one closed, n = 5 gives five
// open rows.
void Atom_Grid_Rows(int n) {
  const int rows = std::max(n, 3);
  wk::Set_Grid_Rows(D, F::Atom_Grid, rows);
  for (int r = 1; r <= rows; ++r) {
    // "Atom " and the number left-justified in three places.
    wk::Set_Grid_Row_Label(D, F::Atom_Grid, r,
                           "Atom " + ORBX_Kit::Padded_To_Width(std::to_string(r), 3));
    for (int c = 1; c <= 6; ++c) wk::Enable_Cell(D, F::Atom_Grid, r, c, r <= n);
  }
}

// Opens the fields that go with the chosen source: 1 none, 2 the file name and its button, 3 the
// count and the grid. The grid also needs a count above zero, which is read from the dialog, so
// the count field must be set before this is called.
void Enable_Atom_Sources(int choice) {
  wk::Enable_Field(D, F::Atoms_File, choice == 2);
  wk::Enable_Field(D, F::Atoms_Browse, choice == 2);
  wk::Enable_Field(D, F::Atom_Count, choice == 3);
  wk::Enable_Field(D, F::Atom_Grid, choice == 3 && wk::Field_Integer(D, F::Atom_Count) > 0);
}

// Leaves exactly the field of the chosen radio item open: 1 number, 2 Hermann-Mauguin symbol, 3
// Hall symbol. The closed ones still show the matching group, because Modify updates them.
void Spg_Radio(int choice) {
  wk::Enable_Field(D, F::Spg_Number, choice == 1);
  wk::Enable_Field(D, F::Spg_HM, choice == 2);
  wk::Enable_Field(D, F::Spg_Hall, choice == 3);
}

// ---- init and write -----------------------------------------------------------

void Init_Pages() {
  Session().Input.Got_Cell = false;
  for (int id : {F::Code, F::Work_Dir, F::Output}) wk::Set_Field_Text(D, id, "");
  for (int i = 0; i < 6; ++i) wk::Set_Field_Text(D, F::A + i, "");
  Fill_Group_Lists();
  wk::Set_Field_Choice(D, F::Spg_By, 1);
  Spg_Radio(1);
  wk::Enable_Field(D, F::Spg_HM, false);
  wk::Set_Field_Choice(D, F::Kind, 1);
  wk::Set_Field_Real(D, F::F000, 0.0f);
  wk::Set_Field_Real(D, F::Scale, 1.0f);
  wk::Set_Field_Choice(D, F::Grid_By, 1);
  for (int i = 0; i < 3; ++i) wk::Enable_Field(D, F::Nx + i, false);
  wk::Set_Field_Choice(D, F::Atoms_By, 1);
  Enable_Atom_Sources(1);
  Atom_Grid_Rows(0);
  // Starting column numbers in the order of F::Columns: h, k, l in columns 1 to 3, then Fo, Fc,
  // sigma and phase in 4 to 7, with 0 for A and B. They stay closed, like the limits below, until
  // Modify sees a reflection file.
  const std::array<int, 9> defaults{1, 2, 3, 4, 5, 6, 7, 0, 0};
  for (int i = 0; i < 9; ++i) {
    wk::Set_Field_Integer(D, F::Columns[static_cast<std::size_t>(i)], defaults[static_cast<std::size_t>(i)]);
    wk::Enable_Field(D, F::Columns[static_cast<std::size_t>(i)], false);
  }
  for (int id : {F::S_Min, F::S_Max, F::Sigma}) {
    wk::Set_Field_Real(D, id, 0.0f);
    wk::Enable_Field(D, id, false);
  }
  wk::Enable_Field(D, F::Peak_Count, false);
  for (int id : {F::Dmin, F::Dmax, F::Angle}) wk::Enable_Field(D, id, false);
}

// Fills every page from the session's record, the reverse of Read_Page. A new value in the record
// needs a line in both, or it will not survive a pass through the dialog.
void Write_Pages() {
  const Map_Input_Data& d = Session().Input;
  wk::Set_Field_Text(D, F::Code, d.Code);
  wk::Set_Field_Checked(D, F::Binary, d.Binary_Output);
  wk::Set_Field_Text(D, F::Work_Dir, d.Work_Directory);
  wk::Set_Field_Text(D, F::Output, d.Output_File);
  for (int i = 0; i < 3; ++i) {
    // The format pads the number to ten places, so the blanks are trimmed off: a length of 5.43 is
    // shown as "5.4300", an angle of 90 as "90.000".
    wk::Set_Field_Text(D, F::A + i, Trimmed(Format_IO::Write("(f10.4)", d.Cell.lengths[i])));
    wk::Set_Field_Text(D, F::Alpha + i, Trimmed(Format_IO::Write("(f10.3)", d.Cell.angles[i])));
  }
  Fill_Group_Lists();
  wk::Set_Field_Choice(D, F::Spg_By, 2);
  Spg_Radio(2);
  // The symbol itself is turned to upper case, then looked up.
  Session().Input.Spg_Symbol = ORBX_Text::Upper_Case_Copy(Session().Input.Spg_Symbol);
  const std::string symbol = std::string(Trimmed(d.Spg_Symbol)).substr(0, 12);
  int row = 0;
  const auto& table = ORBX_Group_Tables::SpaceGroup_Settings_Table();
  // The first row with the same trimmed symbol wins, and row is its index plus one, so that 0 can
  // mean that nothing was found.
  for (std::size_t i = 0; i < table.size(); ++i)
    if (Trimmed(table[i].HM_Symbol) == Trimmed(symbol)) {
      row = static_cast<int>(i) + 1;
      break;
    }
  if (row > 0) {
    wk::Set_Field_Integer(D, F::Spg_Number, table[static_cast<std::size_t>(row - 1)].SG_Number);
    wk::Set_Field_Choice(D, F::Spg_HM, row);
    wk::Set_Field_Choice(D, F::Spg_Hall, row);
  } else {
    ORBX_Messages::Show_Error_Box("Space Group undetermined");
  }
  // The list has six entries, so a kind outside 1 to 6 is moved to the nearest one: 0 selects the
  // first, 9 the last.
  wk::Set_Field_Choice(D, F::Kind, std::clamp(d.Fourier_Kind, 1, 6));
  wk::Set_Field_Real(D, F::F000, d.F000);
  wk::Set_Field_Real(D, F::Scale, d.Scale);
  // A single zero division is enough to make the grid automatic; the three numbers are shown only
  // when all are nonzero. Read_Page applies the same rule when it stores them.
  const bool automatic = d.Grid[0] == 0 || d.Grid[1] == 0 || d.Grid[2] == 0;
  wk::Set_Field_Choice(D, F::Grid_By, automatic ? 1 : 2);
  for (int i = 0; i < 3; ++i) {
    wk::Enable_Field(D, F::Nx + i, !automatic);
    if (!automatic) wk::Set_Field_Integer(D, F::Nx + i, d.Grid[static_cast<std::size_t>(i)]);
  }
  const int n = d.Atoms.natoms;
  // A file name takes precedence over atoms held in the record: five atoms and a file name give
  // choice 2, five atoms without a name give 3, and neither gives 1. The grid is filled for choice
  // 3 only.
  const int choice = n == 0 && Trimmed(d.Atoms_File).empty() ? 1 : !Trimmed(d.Atoms_File).empty() ? 2 : 3;
  wk::Set_Field_Choice(D, F::Atoms_By, choice);
  wk::Set_Field_Text(D, F::Atoms_File, d.Atoms_File);
  wk::Set_Field_Integer(D, F::Atom_Count, choice == 3 ? n : 0);
  Atom_Grid_Rows(choice == 3 ? n : 0);
  if (choice == 3)
    for (int i = 0; i < n; ++i) {
      const auto& a = d.Atoms.atom[static_cast<std::size_t>(i)];
      wk::Set_Cell_Text(D, F::Atom_Grid, i + 1, 1, a.label);
      const float values[5] = {a.x[0], a.x[1], a.x[2], a.occ, a.biso};
      for (int c = 0; c < 5; ++c) wk::Set_Cell_Real(D, F::Atom_Grid, i + 1, c + 2, values[c]);
    }
  // Called after the count has been written above, because the state of the grid depends on the
  // count field.
  Enable_Atom_Sources(choice);
  wk::Set_Field_Text(D, F::Refl_File, d.Refl_File);
  wk::Set_Field_Real(D, F::S_Min, d.S_Min);
  wk::Set_Field_Real(D, F::S_Max, d.S_Max);
  wk::Set_Field_Real(D, F::Sigma, d.Sigma_Cut);
  for (int i = 0; i < 9; ++i) wk::Set_Field_Integer(D, F::Columns[static_cast<std::size_t>(i)], d.Refl_Columns[static_cast<std::size_t>(i)]);
  // The box follows the peak count, not Peaks_Active, so a record with a count of zero opens with
  // the search switched off.
  wk::Set_Field_Checked(D, F::Peaks_On, d.Peak_Count != 0);
  wk::Enable_Field(D, F::Peak_Count, d.Peak_Count != 0);
  if (d.Peak_Count != 0) {
    wk::Set_Field_Integer(D, F::Peak_Count, d.Peak_Count);
    wk::Set_Field_Text(D, F::Peaks_File, Trimmed(d.Code) + ".pks");
  }
  // List_Code is a sum of 1 for the atom list and 2 for the geometry. Code 1 ticks the first box,
  // 2 the second and 3 both; the distance fields are open from 2 upwards.
  wk::Set_Field_Checked(D, F::List_Atoms, d.List_Code == 1 || d.List_Code == 3);
  wk::Set_Field_Checked(D, F::Geometry, d.List_Code >= 2);
  for (int id : {F::Dmin, F::Dmax, F::Angle}) wk::Enable_Field(D, id, d.List_Code >= 2);
  if (d.List_Code >= 2) {
    wk::Set_Field_Real(D, F::Dmin, d.Dist_Dmin);
    wk::Set_Field_Real(D, F::Dmax, d.Dist_Dmax);
    wk::Set_Field_Real(D, F::Angle, d.Angle_Dmax);
  }
}

// ---- read ------------------------------------------------------------------------

bool Read_Page(int page) {
  Map_Input_Data& d = Session().Input;
  switch (page) {
    case 102:
      d.Code = Trimmed(wk::Field_Text(D, F::Code));
      d.Work_Directory = Trimmed(wk::Field_Text(D, F::Work_Dir));
      d.Binary_Output = wk::Field_Checked(D, F::Binary);
      d.Output_File = Trimmed(wk::Field_Text(D, F::Output));
      if (d.Code.empty()) return Fail("Some fields are undefined on Data File Dialog");
      return true;
    case 103: {
      // All six numbers are collected before the cell is touched, so a bad field leaves the
      // earlier cell whole.
      std::array<float, 6> v{};
      for (int i = 0; i < 6; ++i)
        if (!Read_Real_Field(D, F::A + i, v[static_cast<std::size_t>(i)]))
          return Fail("Some fields are undefined on Cell parameters");
      d.Cell.lengths = {v[0], v[1], v[2]};
      d.Cell.angles = {v[3], v[4], v[5]};
      return true;
    }
    case 104: {
      // Cleared first, so that an empty symbol after the lookup means no group was chosen,
      // whichever of the three ways was used.
      d.Spg_Symbol.clear();
      const auto& table = ORBX_Group_Tables::SpaceGroup_Settings_Table();
      const int by = wk::Field_Choice(D, F::Spg_By);
      // A number may belong to several rows, one for each setting; the first row in table order
      // supplies the symbol. To store another setting the user has to choose by symbol.
      if (by == 1) {
        int number = 0;
        if (Read_Integer_Field(D, F::Spg_Number, number))
          for (const auto& row : table)
            if (row.SG_Number == number) {
              d.Spg_Symbol = Trimmed(row.HM_Symbol);
              break;
            }
      } else {
        // Either list gives the same row number, and the Hermann-Mauguin symbol of that row is
        // stored even when the choice was made by Hall symbol.
        const int row = wk::Field_Choice(D, by == 2 ? F::Spg_HM : F::Spg_Hall);
        if (row >= 1 && row <= static_cast<int>(table.size()))
          d.Spg_Symbol = Trimmed(table[static_cast<std::size_t>(row - 1)].HM_Symbol);
      }
      if (d.Spg_Symbol.empty()) return Fail("The SpaceGroup Information is undefined");
      return true;
    }
    case 106: {
      // Zeroed first, so that the automatic choice, which reads no divisions, leaves 0, 0, 0 in
      // the record.
      d.Grid = {};
      d.Fourier_Kind = std::max(wk::Field_Choice(D, F::Kind), 1);
      if (!Read_Real_Field(D, F::F000, d.F000) || !Read_Real_Field(D, F::Scale, d.Scale))
        return Fail("Some fields on Fourier FFT are undefined");
      if (wk::Field_Choice(D, F::Grid_By) == 2)
        for (int i = 0; i < 3; ++i)
          if (!Read_Integer_Field(D, F::Nx + i, d.Grid[static_cast<std::size_t>(i)]))
            return Fail("Some fields on Fourier FFT are undefined");
      // A partly filled grid counts as automatic: 64, 0, 32 is stored as 0, 0, 0.
      if (d.Grid[0] == 0 || d.Grid[1] == 0 || d.Grid[2] == 0) d.Grid = {};
      return true;
    }
    case 118: {
      const int by = wk::Field_Choice(D, F::Atoms_By);
      if (by == 1) {
        d.Got_Atoms = false;
      } else if (by == 2) {
        d.Atoms_File = Trimmed(wk::Field_Text(D, F::Atoms_File));
        if (d.Atoms_File.empty()) return Fail("Some fields on Atoms informations are undefined");
      } else if (by == 3) {
        int n = 0;
        if (!Read_Integer_Field(D, F::Atom_Count, n)) return Fail("Some fields on Atoms informations are undefined");
        d.Atoms_File.clear();  // the list replaces an earlier atoms file
        if (n <= 0) {
          d.Atoms.natoms = 0;
          return true;
        }
        // The atoms are gathered in a separate list that replaces the record's only when every row
        // is complete, so a missing label or number leaves the earlier atoms in place.
        ORBX_Atoms::Atom_Array list;
        ORBX_Atoms::Allocate_Atom_List(n, list);
        for (int i = 1; i <= n; ++i) {
          auto& a = list.atom[static_cast<std::size_t>(i - 1)];
          a.label = Trimmed(wk::Cell_Text(D, F::Atom_Grid, i, 1)).substr(0, 20);
          float v[5];
          for (int c = 0; c < 5; ++c) {
            // Column 1 holds the label, so the five values x, y, z, occupancy and B come from
            // columns 2 to 6. An empty cell or label ends the reading of the page.
            const auto x = wk::Cell_Real(D, F::Atom_Grid, i, c + 2);
            if (!x || a.label.empty()) return Fail("Some fields on Atoms informations are undefined");
            v[c] = static_cast<float>(*x);
          }
          a.x = {v[0], v[1], v[2]};
          a.occ = v[3];
          a.biso = v[4];
        }
        d.Atoms = std::move(list);
      }
      return true;
    }
    case 115:
      d.Refl_File = Trimmed(wk::Field_Text(D, F::Refl_File));
      if (d.Refl_File.empty()) return Fail("You need select a reflection file");
      if (!Read_Real_Field(D, F::S_Min, d.S_Min) || !Read_Real_Field(D, F::S_Max, d.S_Max) ||
          !Read_Real_Field(D, F::Sigma, d.Sigma_Cut))
        return Fail("Some fields are undefined on Reflections Information");
      for (int i = 0; i < 9; ++i)
        if (!Read_Integer_Field(D, F::Columns[static_cast<std::size_t>(i)], d.Refl_Columns[static_cast<std::size_t>(i)]))
          return Fail("Some fields are undefined on Reflections Information");
      return true;
    case 109:
      // Set to zero before the box is looked at, so an unticked search is stored as no peaks, and
      // Write_Pages shows it unticked again.
      d.Peak_Count = 0;
      d.Peaks_Active = wk::Field_Checked(D, F::Peaks_On);
      if (d.Peaks_Active && !Read_Integer_Field(D, F::Peak_Count, d.Peak_Count))
        return Fail("Some fields are undefined on Peaks Dialog");
      return true;
    case 105: {
      // Builds the sum that Write_Pages takes apart: both boxes ticked give 1 + 2 = 3. The three
      // distances are read only with the geometry ticked; otherwise the record keeps its earlier
      // ones.
      int code = wk::Field_Checked(D, F::List_Atoms) ? 1 : 0;
      if (wk::Field_Checked(D, F::Geometry)) {
        code += 2;
        if (!Read_Real_Field(D, F::Dmin, d.Dist_Dmin) || !Read_Real_Field(D, F::Dmax, d.Dist_Dmax) ||
            !Read_Real_Field(D, F::Angle, d.Angle_Dmax))
          return Fail("Some fields are undefined on List Information");
      }
      d.List_Code = code;
      return true;
    }
  }
  return true;
}

// ---- modify and buttons ----------------------------------------------------------

void Modify(int field) {
  const auto& table = ORBX_Group_Tables::SpaceGroup_Settings_Table();
  switch (field) {
    case F::Spg_HM:
    case F::Spg_Hall: {
      // The row number is valid in both lists, so it is copied straight to the other one. With no
      // row chosen the group number goes to 0.
      const int row = wk::Field_Choice(D, field);
      wk::Set_Field_Choice(D, field == F::Spg_HM ? F::Spg_Hall : F::Spg_HM, row);
      wk::Set_Field_Integer(D, F::Spg_Number,
                            row >= 1 && row <= static_cast<int>(table.size()) ? table[static_cast<std::size_t>(row - 1)].SG_Number : 0);
      break;
    }
    case F::Spg_Number: {
      // Selects the first row of the typed group in both lists. A number without a row, such as 0,
      // leaves row at 0 and clears both choices.
      const long long n = wk::Field_Integer(D, F::Spg_Number);
      int row = 0;
      for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].SG_Number == n) {
          row = static_cast<int>(i) + 1;
          break;
        }
      wk::Set_Field_Choice(D, F::Spg_HM, row);
      wk::Set_Field_Choice(D, F::Spg_Hall, row);
      break;
    }
    case F::Spg_By:
      Spg_Radio(wk::Field_Choice(D, F::Spg_By));
      break;
    case F::Grid_By:
      for (int i = 0; i < 3; ++i) wk::Enable_Field(D, F::Nx + i, wk::Field_Choice(D, F::Grid_By) == 2);
      break;
    case F::Atoms_By:
      Enable_Atom_Sources(wk::Field_Choice(D, F::Atoms_By));
      break;
    case F::Atom_Count: {
      const int n = static_cast<int>(wk::Field_Integer(D, F::Atom_Count));
      // At a count of zero the grid is only closed; its rows and their contents stay as they were
      // until a positive count sets them anew.
      wk::Enable_Field(D, F::Atom_Grid, n > 0);
      if (n > 0) Atom_Grid_Rows(n);
      break;
    }
    case F::Peaks_On: {
      const bool on = wk::Field_Checked(D, F::Peaks_On);
      wk::Enable_Field(D, F::Peak_Count, on);
      const std::string code = Trimmed(wk::Field_Text(D, F::Code));
      // The name is the code plus ".pks", so code "test" gives "test.pks", and "codefil" stands in
      // while the code is blank. Unticking the box empties the field.
      wk::Set_Field_Text(D, F::Peaks_File, on ? (code.empty() ? "codefil" : code) + ".pks" : "");
      break;
    }
    case F::Geometry:
      for (int id : {F::Dmin, F::Dmax, F::Angle}) wk::Enable_Field(D, id, wk::Field_Checked(D, F::Geometry));
      break;
    case F::Refl_File:
      // A reflection file unlocks the column numbers and limits that Init_Pages closed.
      for (int id : F::Columns) wk::Enable_Field(D, id, true);
      for (int id : {F::S_Min, F::S_Max, F::Sigma}) wk::Enable_Field(D, id, true);
      break;
  }
}

// A file taken from a selector: its directory becomes the current one, as
// the next selector and any relative name start there.
std::optional<std::string> Chosen_File(std::string_view filter, std::string_view title, const std::string& start) {
  auto file = wk::Select_File(wk::File_Mode::Open, filter, title, start);
  if (file) {
    // The error code makes a failed change of directory go unreported instead of throwing; the
    // chosen file is returned in either case.
    std::error_code ec;
    const std::filesystem::path dir = std::filesystem::path(*file).parent_path();
    if (!dir.empty()) std::filesystem::current_path(dir, ec);
  }
  return file;
}

void Button(int button) {
  const std::string work = Trimmed(Session().Input.Work_Directory);
  // The selectors start in the working directory held in the record, not in the one shown on the
  // page. The slash marks it as a directory; a blank name is passed on as an empty start.
  const std::string start = work.empty() ? std::string() : work + "/";
  if (button == F::Change) {
    if (const auto dir = wk::Select_File(wk::File_Mode::Directory, "", "Working Directory", work))
      wk::Set_Field_Text(D, F::Work_Dir, *dir);
  } else if (button == F::Atoms_Browse) {
    if (const auto file = Chosen_File("Fourier Atoms File|*.atm|", "Load Atoms File", start))
      wk::Set_Field_Text(D, F::Atoms_File, *file);
  } else if (button == F::Refl_Browse) {
    if (const auto file = Chosen_File("Fourier Reflections File|*.fou|", "Load Reflections File", start)) {
      wk::Set_Field_Text(D, F::Refl_File, *file);
      // Called directly so that a name picked in the selector opens the column and limit fields
      // just as a typed one does.
      Modify(F::Refl_File);
    }
  }
}

}  // namespace

// Accepts the text only if the whole of it is one finite number: "1.5" passes, while "1.5x",
// "nan", a blank field and a number too large for a float are refused. On refusal value keeps what
// it had, so callers may pass fields of the record directly.
bool Read_Real_Field(int dialog, int field, float& value) {
  const std::string t = Trimmed(wk::Field_Text(dialog, field));
  if (t.empty()) return false;
  char* end = nullptr;
  const float v = std::strtof(t.c_str(), &end);
  if (end == nullptr || *end != '\0' || !std::isfinite(v)) return false;
  value = v;
  return true;
}

// Works like Read_Real_Field for decimal integers: "12" passes, "1.5" fails because the conversion
// stops at the point, and a blank field fails instead of counting as zero.
bool Read_Integer_Field(int dialog, int field, int& value) {
  const std::string t = Trimmed(wk::Field_Text(dialog, field));
  if (t.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(t.c_str(), &end, 10);
  if (end == nullptr || *end != '\0') return false;
  value = static_cast<int>(v);
  return true;
}

void Input_Data_Dialog(int page) {
  GHarmesk_Session& s = Session();
  // For an existing file the mark is lowered here and raised again only by OK, so after the call
  // it tells whether this dialog was confirmed. Page 0 leaves it alone.
  if (page != 0) s.State.Modified = false;
  wk::Load_Dialog(Layout());
  // The peaks file's name follows the code; it is shown, not typed.
  wk::Set_Field_Read_Only(D, F::Peaks_File, true);
  if (page == 0) Init_Pages();
  else Write_Pages();
  // The title field shows the current title (the Title command too).
  wk::Set_Field_Text(D, F::Title, page == 0 ? std::string() : Trimmed(s.Input.Title));
  // Only a positive page selects a tab; any other nonzero value still shows the current record but
  // leaves the dialog on its opening tab.
  if (page > 0) wk::Set_Dialog_Page(D, Tab_Of(page));
  // The handler returns true to end the dialog and false to keep it running. Cancel ends it at
  // once without reading a field, while OK has to get through every page first.
  const int button = wk::Run_Dialog(D, [&](const wk::Message& m) {
    if (m.kind == wk::Message_Kind::Field_Changed) {
      Modify(m.value);
      return false;
    }
    if (m.kind != wk::Message_Kind::Push_Button) return false;
    if (m.value == wk::Cancel_Button) return true;
    if (m.value != wk::OK_Button) {
      Button(m.value);
      return false;
    }
    // The title lies outside the tabs and has no Read_Page case, so it is stored here, before the
    // pages and without any check.
    s.Input.Title = Trimmed(wk::Field_Text(D, F::Title));
    for (int p : Page_Order)
      if (!Read_Page(p)) {
        // The user has already seen the message and can correct the field, so the flag must not
        // remain up for code that runs after the dialog.
        s.State.Error_Flag = false;
        return false;
      }
    return true;
  });
  if (button == wk::OK_Button) {
    if (page != 0) s.State.Modified = true;
    // The table can go only now, because Read_Page looks up the space group in it during OK.
    // Fill_Group_Lists asks for it again at the next opening.
    ORBX_Group_Tables::Remove_SpaceGroup_Settings_Table();
  } else {
    s.State.Cancelled = true;
  }
  wk::Unload_Dialog(D);
}

}  // namespace GHarmesk
