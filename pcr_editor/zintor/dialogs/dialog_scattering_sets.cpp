// The user's scattering sets of a pattern: analytic rows (symbol, the
// anomalous terms or the scattering length, the coefficients) or
// tabulated sets (a header row and one point per row).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/pattern_record.h"
#include "text_math/orbx_messages.h"
#include "window_kit/window_kit.h"
#include "zintor/dialogs/dialogs.h"

namespace Zintor::Dialogs {

namespace {
namespace wk = Window_Kit;
namespace dm = Data_Model;
constexpr int D = Scattering_Sets_Dialog;
constexpr int Total = 1188, Analytic_Box = 1189, Analytic_Count = 1186, Analytic_Grid = 1193,
              Table_Box = 1192, Table_Count = 1297, Table_Grid = 1194;
constexpr int Analytic_Columns = 12, Max_Sets = dm::N_SPE;
// The points a set holds; the writer adds the end mark (-100.0).
constexpr int Max_Points = dm::Max_Scat_Table_Points;
constexpr int Max_Table_Rows = 500;

wk::Dialog_Layout Layout(int pattern) {
  using K = wk::Field_Kind;
  std::vector<wk::Grid_Column> analytic = {{.title = "Symbol"}};
  for (const char* t : {"Df' / b", "Df\"", "A1 / A", "B1 / a", "A2 / B", "B2 / b", "A3 / C",
                        "B3 / c", "A4 / D", "B4", "C"})
    analytic.push_back({.title = t, .kind = wk::Cell_Kind::Real, .decimals = 5});
  std::vector<wk::Grid_Column> table = {{.title = "Symbol"}};
  for (const char* t : {"Df'", "Df\"", "Sin_T/L", "Value"})
    table.push_back({.title = t, .kind = wk::Cell_Kind::Real, .decimals = 5});
  wk::Dialog_Layout d{
      .id = D,
      .title = "User given Scattering Sets: Pattern " + std::to_string(pattern % 10),
      .fields = {
          {.id = 1187, .kind = K::Label, .text = "Total Number of Scattering Sets:", .row = 0},
          {.id = Total, .kind = K::Integer, .row = 0, .column = 1},
          {.id = Analytic_Box,
           .kind = K::Check_Box,
           .text = "Analytical Function / Df',Df'' + internal exponential expansion coefficients",
           .row = 1},
          Count_Spinner(Analytic_Count, 1, 1, Max_Sets),
          Grid_Field(Analytic_Grid, 2, 2, 6, analytic),
          {.id = Table_Box, .kind = K::Check_Box, .text = "Tabulated Form Factors", .row = 3},
          Count_Spinner(Table_Count, 3, 1, Max_Sets),
          Grid_Field(Table_Grid, 4, 2, 8, table)}};
  Add_OK_Cancel(d, 5);
  return d;
}

bool Filled(int grid, int row, int column) {
  return !ORBX_Kit::Trim(wk::Cell_Text(D, grid, row, column)).empty();
}

float Real_Cell(int grid, int row, int column) {
  return static_cast<float>(wk::Cell_Real(D, grid, row, column).value_or(0.0));
}

void Put_Real(int grid, int row, int column, float v) {
  wk::Set_Cell_Real(D, grid, row, column, v);
}

// A grid grows with its count at once (the rows a count asks for are
// there when OK reads them); rows typed are kept.
void Size_Grid(int grid, int rows) {
  wk::Set_Grid_Rows(D, grid, std::max(rows, wk::Grid_Rows(D, grid)));
}

}  // namespace

std::optional<int> Scattering_Kind_Of_Cells(int filled) {
  switch (filled) {
    case 2:
      return 0;
    case 3:
      return 2;
    case 10:
      return 1;
    case Analytic_Columns:
      return 0;
    default:
      return std::nullopt;
  }
}

void Dialog_Scattering_Sets(int pattern) {
  dm::Pattern_Record& r = dm::Pattern(Document(), pattern);
  Load_Dialog_With_Help(Layout(pattern));
  wk::Set_Field_Colour(D, Analytic_Count, wk::Yellow);
  wk::Set_Field_Colour(D, Table_Count, wk::Yellow);
  const int n = std::min(std::abs(r.NSCAT), Max_Sets);
  const bool neutron = std::abs(r.JOBTYP) == dm::Job_Type::Neutron ||
                       std::abs(r.JOBTYP) == dm::Job_Type::Neutron_Calculation;
  wk::Set_Field_Integer(D, Total, n);
  // The sets by the grid that shows them.
  int analytic = 0, tabulated = 0, table_row = 0;
  std::vector<int> table_kinds;  // a tabulated magnetic form factor stays one
  for (int d = 1; d <= n; ++d) {
    const dm::Scat_Entry_Record& e = r.Scat_Entry[d];
    const bool table = r.NSCAT < 0 && e.Kind != 2 && !(neutron && e.Kind == 0);
    if (!table) {
      const int row = ++analytic;
      wk::Set_Grid_Rows(D, Analytic_Grid, row);
      wk::Set_Cell_Text(D, Analytic_Grid, row, 1, e.Name);
      Put_Real(Analytic_Grid, row, 2, e.Values[1]);
      if (e.Kind == 0 && neutron) continue;
      Put_Real(Analytic_Grid, row, 3, e.Values[2]);
      const int coefficients = e.Kind == 1 ? 7 : e.Kind == 0 ? 9 : 0;
      for (int j = 1; j <= coefficients; ++j)
        Put_Real(Analytic_Grid, row, 3 + j, e.Coefficients[j]);
      continue;
    }
    ++tabulated;
    table_kinds.push_back(e.Kind);
    const int points = std::clamp(e.Point_Count, 0, Max_Points);
    wk::Set_Grid_Rows(D, Table_Grid, table_row + std::max(points, 1) + 1);
    wk::Set_Cell_Text(D, Table_Grid, table_row + 1, 1, e.Name);
    Put_Real(Table_Grid, table_row + 1, 2, e.Values[1]);
    Put_Real(Table_Grid, table_row + 1, 3, e.Values[2]);
    for (int m = 1; m <= points; ++m) {
      Put_Real(Table_Grid, table_row + m, 4, e.Table_X[m]);
      Put_Real(Table_Grid, table_row + m, 5, e.Table_Y[m]);
    }
    // A blank row between two sets.
    table_row += std::max(points, 1) + 1;
  }
  const auto enable = [&] {
    const bool a = wk::Field_Checked(D, Analytic_Box), t = wk::Field_Checked(D, Table_Box);
    wk::Enable_Field(D, Analytic_Count, a);
    wk::Enable_Field(D, Analytic_Grid, a && wk::Field_Integer(D, Analytic_Count) > 0);
    wk::Enable_Field(D, Table_Count, t);
    wk::Enable_Field(D, Table_Grid, t && wk::Field_Integer(D, Table_Count) > 0);
  };
  wk::Set_Field_Checked(D, Analytic_Box, analytic > 0);
  wk::Set_Field_Checked(D, Table_Box, tabulated > 0);
  wk::Set_Field_Integer(D, Analytic_Count, analytic);
  wk::Set_Field_Integer(D, Table_Count, tabulated);
  enable();
  const auto changed = [&](const wk::Message& m) {
    // One kind at a time: the control file's sign of the count admits one.
    // A box cleared by hand keeps its count, which OK reads; the kind that
    // another box replaces has none left.
    const auto replace = [](int box, int count) {
      wk::Set_Field_Checked(D, box, false);
      wk::Set_Field_Integer(D, count, 0);
    };
    if (m.value == Analytic_Box && wk::Field_Checked(D, Analytic_Box))
      replace(Table_Box, Table_Count);
    if (m.value == Table_Box && wk::Field_Checked(D, Table_Box))
      replace(Analytic_Box, Analytic_Count);
    if (m.value == Analytic_Count)
      Size_Grid(Analytic_Grid, static_cast<int>(wk::Field_Integer(D, Analytic_Count)));
    if (m.value == Table_Count)
      Size_Grid(Table_Grid,
                std::min(Max_Table_Rows,
                         static_cast<int>(wk::Field_Integer(D, Table_Count)) * (Max_Points + 1)));
    enable();
  };
  while (Run_Dialog_Steps(D, changed, [](int) {}) == wk::OK_Button) {
    const int a = static_cast<int>(wk::Field_Integer(D, Analytic_Count));
    const int t = static_cast<int>(wk::Field_Integer(D, Table_Count));
    if (a > 0 && t > 0) {
      ORBX_Messages::Show_Error_Box(
          "Analytic and tabulated scattering sets cannot be given together");
      continue;
    }
    if (a + t > Max_Sets) {
      ORBX_Messages::Show_Error_Box("A pattern holds at most 16 scattering sets");
      continue;
    }
    if (t == 0) {
      const int rows = wk::Grid_Rows(D, Analytic_Grid);
      for (int row = 1; row <= a; ++row) {
        int filled = 0;
        while (row <= rows && filled < Analytic_Columns && Filled(Analytic_Grid, row, filled + 1))
          ++filled;
        // A scattering length alone belongs to a neutron pattern, nine
        // coefficients to an X-ray one: the file holds nothing else for them.
        const std::optional<int> kind = Scattering_Kind_Of_Cells(filled);
        if (!kind || (filled == 2 && !neutron) || (filled == Analytic_Columns && neutron)) {
          ORBX_Messages::Show_Error_Box("Format is incompatible");
          continue;
        }
        dm::Scat_Entry_Record& e = r.Scat_Entry[row];
        e.Name = dm::Cut_Field(wk::Cell_Text(D, Analytic_Grid, row, 1),
                               dm::Scat_Entry_Record::Name_Width);
        e.Kind = *kind;
        e.Values[1] = Real_Cell(Analytic_Grid, row, 2);
        // A neutron length alone keeps its imaginary part, which the row
        // does not show.
        if (filled >= 3) e.Values[2] = Real_Cell(Analytic_Grid, row, 3);
        e.Coefficients = {};
        for (int j = 1; j + 3 <= filled; ++j)
          e.Coefficients[j] = Real_Cell(Analytic_Grid, row, 3 + j);
      }
      r.NSCAT = a;
      break;
    }
    // Tabulated: a set begins on a row whose symbol is filled and takes
    // the points of that row and the rows below up to the next symbol.
    std::vector<dm::Scat_Entry_Record> sets;
    bool too_many = false;
    const int rows = std::min(wk::Grid_Rows(D, Table_Grid), Max_Table_Rows);
    for (int row = 1; row <= rows; ++row) {
      if (Filled(Table_Grid, row, 1)) {
        if (static_cast<int>(sets.size()) == t) break;
        dm::Scat_Entry_Record e;
        e.Name =
            dm::Cut_Field(wk::Cell_Text(D, Table_Grid, row, 1), dm::Scat_Entry_Record::Name_Width);
        e.Values[1] = Real_Cell(Table_Grid, row, 2);
        e.Values[2] = Real_Cell(Table_Grid, row, 3);
        if (sets.size() < table_kinds.size()) e.Kind = table_kinds[sets.size()];
        sets.push_back(e);
      }
      if (sets.empty() || !Filled(Table_Grid, row, 4) || !Filled(Table_Grid, row, 5)) continue;
      const float x = Real_Cell(Table_Grid, row, 4);
      if (std::fabs(x + 100.0f) < 1e-4f) continue;  // an end mark typed is the set's end
      dm::Scat_Entry_Record& e = sets.back();
      if (e.Point_Count == Max_Points) {
        too_many = true;
        continue;
      }
      ++e.Point_Count;
      e.Table_X[e.Point_Count] = x;
      e.Table_Y[e.Point_Count] = Real_Cell(Table_Grid, row, 5);
    }
    if (too_many) {
      ORBX_Messages::Show_Error_Box(
          "A tabulated scattering set holds at most 60 points, the end mark included");
      continue;
    }
    const bool empty =
        static_cast<int>(sets.size()) < t ||
        std::any_of(sets.begin(), sets.end(), [](const auto& e) { return e.Point_Count == 0; });
    for (std::size_t k = 0; k < sets.size(); ++k) r.Scat_Entry[static_cast<int>(k) + 1] = sets[k];
    if (empty) {
      ORBX_Messages::Show_Error_Box("Input values are incorrect");
      continue;
    }
    r.NSCAT = -t;
    break;
  }
  wk::Unload_Dialog(D);
}

}  // namespace Zintor::Dialogs
