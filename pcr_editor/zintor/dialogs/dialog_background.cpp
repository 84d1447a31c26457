// The background of a pattern: its kind and the origin of its polynomial,
// its excluded regions, its points (typed or imported from a ".bgr" file)
// and the coefficients of its analytic kinds.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/data_model/engine_limits.h"
#include "engine/data_model/pattern_record.h"
#include "text_math/file_units.h"
#include "text_math/orbx_messages.h"
#include "text_math/orbx_text.h"
#include "window_kit/window_kit.h"
#include "zintor/dialogs/dialogs.h"
#include "zintor/zintor.h"

namespace Zintor::Dialogs {

namespace {
namespace wk = Window_Kit;
namespace dm = Data_Model;
namespace msg = ORBX_Messages;
using K = wk::Field_Kind;

int Signed_Nba(const dm::Pattern_Record& r) { return r.NBCKGD * (r.NBCKGD_Sign < 0 ? -1 : 1); }
void Set_Signed_Nba(dm::Pattern_Record& r, int n) {
  r.NBCKGD = std::abs(n);
  r.NBCKGD_Sign = n < 0 ? -1 : 1;
}
std::string Pattern_Word(int p) { return "Pattern " + std::to_string(p % 10); }

wk::Field Button(int id, const char* text, int row, int column) {
  return {.id = id, .kind = K::Push_Button, .text = text, .row = row, .column = column};
}

// ---- background type ---------------------------------------------------------------

constexpr int Type_Dialog = 118, Kinds = 1015, Origin = 1180, Window_Spin = 1112,
              File_Name = 1178, Browse = 1105;
// The kinds in the order of the group's buttons.
enum Kind_Choice { Poly6 = 1, Poly12, Debye, Cosine, Fourier, File, Linear, Splines };

int Choice_Of(int nba) {
  if (nba == dm::Background::Polynomial) return Poly6;
  if (nba == dm::Background::From_File) return File;
  if (nba > dm::Background::From_File) return Linear;
  if (nba == dm::Background::Debye_Polynomial) return Debye;
  if (nba == dm::Background::Fourier_Filtered) return Fourier;
  if (nba == dm::Background::Polynomial_12) return Poly12;
  if (nba == dm::Background::Cosine_Series) return Cosine;
  return Splines;
}

void Kind_Controls(int choice) {
  wk::Enable_Field(Type_Dialog, Window_Spin, choice == Fourier);
  wk::Enable_Field(Type_Dialog, File_Name, choice == File);
  wk::Enable_Field(Type_Dialog, Browse, choice == File);
}

// ---- excluded regions --------------------------------------------------------------

constexpr int Regions_Dialog = 119, Region_Count = 1181, Region_Grid = 1182, Max_Regions = 25;

void Size_Regions(int n) {
  wk::Enable_Field(Regions_Dialog, Region_Grid, n > 0);
  if (n <= 0) return;
  wk::Set_Grid_Rows(Regions_Dialog, Region_Grid, n);
  for (int k = 1; k <= n; ++k)
    wk::Set_Grid_Row_Label(Regions_Dialog, Region_Grid, k, "Region " + std::to_string(k));
}

// ---- points ------------------------------------------------------------------------

constexpr int Points_Dialog = 127, Methods = 1198, Linear_Choice = 1, Splines_Choice = 2,
              Point_Count = 1200, Point_Grid = 1201, Refine_All = 1342, Fix_All = 1343,
              Import = 1506;

void Points_Mode(bool linear) {
  wk::Enable_Field(Points_Dialog, Refine_All, linear);
  wk::Enable_Field(Points_Dialog, Fix_All, linear);
  const int rows = wk::Grid_Rows(Points_Dialog, Point_Grid);
  for (int r = 1; r <= rows; ++r) wk::Enable_Cell(Points_Dialog, Point_Grid, r, 3, linear);
}

void Size_Points(int n, bool linear) {
  wk::Set_Grid_Rows(Points_Dialog, Point_Grid, std::max(n, 0));
  char label[8];
  for (int r = 1; r <= n; ++r) {
    std::snprintf(label, sizeof label, "%3d", r);
    wk::Set_Grid_Row_Label(Points_Dialog, Point_Grid, r, label);
  }
  Points_Mode(linear);
}

void Fill_Points(int p, int n, bool linear) {
  const dm::Pattern_Record& r = dm::Pattern(Document(), p);
  const Code_Number_Counts counts;
  for (int k = 1; k <= std::min(n, dm::IBACP); ++k) {
    wk::Set_Cell_Real(Points_Dialog, Point_Grid, k, 1, r.Bkg_Position[k]);
    const int g = dm::Global_Slot::Bkg_Point(k);
    if (linear)
      Put_Code_Cell(Points_Dialog, Point_Grid, 2, k, r.GLB_Value[g], counts.State(r.GLB_Code[g]));
    else
      wk::Set_Cell_Real(Points_Dialog, Point_Grid, k, 2, r.GLB_Value[g]);
  }
}

bool Too_Many_Points(int n) {
  if (n <= dm::IBACP) return false;
  msg::Show_Error_Box("A pattern holds at most " + std::to_string(dm::IBACP) +
                      " background points");
  return true;
}

// ---- coefficients ------------------------------------------------------------------

constexpr int Parameters_Dialog = 128, Poly_Grid = 1042, Debye_Low = 1106, Debye_High = 1197,
              Debye_Group = 1202, Poly_Group = 1203;

// The grids a kind uses, each with the global parameter of its first
// value and how many values it shows.
struct Grid_Use {
  int grid, first_slot, values;
};
std::vector<Grid_Use> Grids_Of(int nba) {
  switch (nba) {
    case dm::Background::Cosine_Series:
    case dm::Background::Polynomial_12:
      return {{Debye_Low, 14, 6}, {Debye_High, 20, 6}};
    case dm::Background::Debye_Polynomial:
      return {{Poly_Grid, 14, 6}, {Debye_Low, 26, 6}, {Debye_High, 32, 6}};
    case dm::Background::Polynomial:
      return {{Poly_Grid, 14, 6}};
    case dm::Background::From_File:
      return {{Poly_Grid, 14, 4}};
    default: return {};
  }
}

std::vector<wk::Grid_Column> Coefficient_Columns(char letter, int first) {
  std::vector<wk::Grid_Column> c;
  for (int k = 0; k < 6; ++k) {
    c.push_back({.title = std::string(1, letter) + "_" + std::to_string(first + k),
                 .kind = wk::Cell_Kind::Real, .decimals = 5});
    c.push_back({.title = "Ref", .kind = wk::Cell_Kind::Check_Box});
  }
  return c;
}

}  // namespace

void Dialog_Background(int p) {
  dm::Pattern_Record& r = dm::Pattern(Document(), p);
  Load_Dialog_With_Help(
      {.id = Type_Dialog,
       .title = "Background Information",
       .fields = {{.id = Kinds, .kind = K::Radio_Group, .text = "Background Mode", .row = 0,
                   .column_span = 3,
                   .items = {" 6-Coefficients polynomial function",
                             "12-Coefficients polynomial function",
                             "Debye-like (12-coeff.)+ polynomial functions (6-coeff)",
                             "12-Coefficients Fourier-cosine series", "Fourier Filtering",
                             "Background File transformed by 4-coefficients expression",
                             "Linear Interpolation between a set background points with "
                             "refinable heights",
                             "Interpolation by cubic splines"}},
                  {.id = 1179, .kind = K::Label, .text = "Origin of the polynomial:", .row = 1},
                  {.id = Origin, .kind = K::Real, .row = 1, .column = 1, .decimals = 3},
                  {.id = 1111, .kind = K::Label, .text = "Number of points taken for Fourier Filter:",
                   .row = 2},
                  {.id = Window_Spin, .kind = K::Real, .row = 2, .column = 1, .minimum = 0,
                   .maximum = 100000, .decimals = 2, .step = 0.5},
                  {.id = File_Name, .kind = K::Text, .row = 3, .column_span = 2},
                  Button(Browse, "Browse...", 3, 2), Button(wk::OK_Button, "OK", 4, 0),
                  Button(wk::Cancel_Button, "Cancel", 4, 1)},
       .default_button = wk::OK_Button});
  wk::Set_Field_Real(Type_Dialog, Origin, r.Bkpos);
  const int nba = Signed_Nba(r);
  wk::Set_Field_Choice(Type_Dialog, Kinds, Choice_Of(nba));
  Kind_Controls(Choice_Of(nba));
  if (nba == dm::Background::Fourier_Filtered)
    wk::Set_Field_Real(Type_Dialog, Window_Spin, r.Fourier_Window);
  const int button = Run_Dialog_Steps(
      Type_Dialog,
      [](const wk::Message& m) {
        if (m.value == Kinds) Kind_Controls(wk::Field_Choice(Type_Dialog, Kinds));
      },
      [](int pressed) {
        if (pressed != Browse) return;
        const std::optional<std::string> chosen = wk::Select_File(
            wk::File_Mode::Open, "Name of Background Data File|*.bac|", "Kestrano Input Files");
        std::string name = chosen.value_or("");
        while (!name.empty() && name.back() == ' ') name.pop_back();
        if (chosen) name = With_Extension_If_Undotted(name, ".bac");
        wk::Set_Field_Text(Type_Dialog, File_Name, name);
      });
  if (button == wk::OK_Button) {
    r.Bkpos = wk::Field_Real(Type_Dialog, Origin);
    switch (wk::Field_Choice(Type_Dialog, Kinds)) {
      case Poly6: Set_Signed_Nba(r, 0); break;
      case Poly12: Set_Signed_Nba(r, -3); break;
      case Debye: Set_Signed_Nba(r, -1); break;
      case Cosine: Set_Signed_Nba(r, -4); break;
      case Fourier:
        Set_Signed_Nba(r, -2);
        r.Fourier_Window = wk::Field_Real(Type_Dialog, Window_Spin);
        break;
      case File: Set_Signed_Nba(r, 1); break;
      case Linear:
        Set_Signed_Nba(r, nba > dm::Background::From_File ? nba : 10);
        break;
      case Splines: Set_Signed_Nba(r, nba <= -5 ? nba : -10); break;
      default: break;
    }
  }
  wk::Unload_Dialog(Type_Dialog);
}

void Dialog_Excluded_Regions(int p) {
  dm::Pattern_Record& r = dm::Pattern(Document(), p);
  Load_Dialog_With_Help(
      {.id = Regions_Dialog,
       .title = "Exclude Regions: " + Pattern_Word(p),
       .fields = {{.id = 1183, .kind = K::Label, .text = "Number of excluded Regions:", .row = 0},
                  {.id = Region_Count, .kind = K::Integer, .row = 0, .column = 1, .minimum = 0,
                   .maximum = Max_Regions, .step = 1},
                  {.id = Region_Grid, .kind = K::Grid, .row = 1, .column_span = 2,
                   .lines = Max_Regions,
                   .columns = {{.title = "Low bound", .kind = wk::Cell_Kind::Real, .decimals = 2},
                               {.title = "High bound", .kind = wk::Cell_Kind::Real,
                                .decimals = 2}}},
                  Button(wk::OK_Button, "OK", 2, 0), Button(wk::Cancel_Button, "Cancel", 2, 1)},
       .default_button = wk::OK_Button});
  wk::Set_Field_Colour(Regions_Dialog, Region_Count, wk::Yellow);
  const int n = std::clamp(r.NEXCRG, 0, Max_Regions);
  wk::Set_Field_Integer(Regions_Dialog, Region_Count, n);
  Size_Regions(n);
  for (int k = 1; k <= n; ++k) {
    wk::Set_Cell_Real(Regions_Dialog, Region_Grid, k, 1, r.Excl_Low[k]);
    wk::Set_Cell_Real(Regions_Dialog, Region_Grid, k, 2, r.Excl_High[k]);
  }
  const auto changed = [](const wk::Message& m) {
    if (m.value == Region_Count)
      Size_Regions(static_cast<int>(wk::Field_Integer(Regions_Dialog, Region_Count)));
  };
  while (Run_Dialog_Steps(Regions_Dialog, changed, [](int) {}) == wk::OK_Button) {
    r.NEXCRG = static_cast<int>(wk::Field_Integer(Regions_Dialog, Region_Count));
    if (r.NEXCRG < 1) break;
    bool read = true;
    for (int column = 1; column <= 2 && read; ++column)
      for (int k = 1; k <= r.NEXCRG; ++k) {
        const std::optional<double> v = wk::Cell_Real(Regions_Dialog, Region_Grid, k, column);
        if (!v) {
          read = false;
          break;
        }
        (column == 1 ? r.Excl_Low : r.Excl_High)[k] = static_cast<float>(*v);
      }
    if (read) break;
    msg::Show_Error_Box("Cells are undefined. Please check it!");
  }
  wk::Unload_Dialog(Regions_Dialog);
}

void Dialog_Background_Points(int p) {
  dm::Pattern_Record& r = dm::Pattern(Document(), p);
  const int nba = Signed_Nba(r);
  const std::string title =
      (nba < 1 ? "Interpolation by Cubic splines between a set of Background Points: "
               : "Linear interpolation between a set of Background Points: ") +
      Pattern_Word(p);
  Load_Dialog_With_Help(
      {.id = Points_Dialog,
       .title = title,
       .fields = {{.id = Methods, .kind = K::Radio_Group, .text = "Interpolation Method",
                   .row = 0, .column_span = 3,
                   .items = {"Linear Interpolation", "Cubic Splines Interpolation"}},
                  {.id = 1202, .kind = K::Label, .text = "Number of Points:", .row = 1},
                  {.id = Point_Count, .kind = K::Integer, .row = 1, .column = 1, .minimum = 2,
                   .maximum = 1000, .step = 1},
                  {.id = Point_Grid, .kind = K::Grid, .row = 2, .column_span = 3, .lines = 10,
                   .columns = {{.title = "2Theta", .kind = wk::Cell_Kind::Real, .decimals = 3},
                               {.title = "Counts", .kind = wk::Cell_Kind::Real, .decimals = 3},
                               {.title = "Ref", .kind = wk::Cell_Kind::Check_Box}}},
                  Button(Refine_All, "Refine All", 3, 0), Button(Fix_All, "Fix All", 3, 1),
                  Button(Import, "Import from Background File", 3, 2),
                  Button(wk::OK_Button, "OK", 4, 0), Button(wk::Cancel_Button, "Cancel", 4, 1)},
       .default_button = wk::OK_Button});
  wk::Set_Field_Colour(Points_Dialog, Point_Count, wk::Colour{255, 255, 0});
  bool linear = nba > 0;
  wk::Set_Field_Choice(Points_Dialog, Methods, linear ? Linear_Choice : Splines_Choice);
  const int n = std::min(std::abs(nba), dm::IBACP);
  wk::Set_Field_Integer(Points_Dialog, Point_Count, n);
  Size_Points(n, linear);
  Fill_Points(p, n, linear);
  const auto changed = [&](const wk::Message& m) {
    const int count = static_cast<int>(wk::Field_Integer(Points_Dialog, Point_Count));
    if (m.value == Point_Grid && m.x == 3 && linear) {
      // The box of a point: its value shown in the state it now gives.
      if (const std::optional<double> v = wk::Cell_Real(Points_Dialog, Point_Grid, m.y, 2))
        Put_Code_Cell(Points_Dialog, Point_Grid, 2, m.y, *v,
                      wk::Cell_Checked(Points_Dialog, Point_Grid, m.y, 3) ? "refin" : "fixed");
    } else if (m.value == Point_Count) {
      Size_Points(count, linear);
    } else if (m.value == Methods) {
      if (wk::Field_Choice(Points_Dialog, Methods) == Linear_Choice) {
        if (count < 2) {
          msg::Show_Error_Box("You need 2 points as minimum");
          return;
        }
        linear = true;
        Points_Mode(true);
      } else {
        if (count < 5) {
          msg::Show_Error_Box("You need 5 points as minimum");
          return;
        }
        linear = false;
        Points_Mode(false);
      }
    }
  };
  const auto pressed = [&](int button) {
    if (button == Refine_All || button == Fix_All) {
      const int rows = wk::Grid_Rows(Points_Dialog, Point_Grid);
      for (int k = 1; k <= rows; ++k)
        if (const std::optional<double> v = wk::Cell_Real(Points_Dialog, Point_Grid, k, 2))
          Put_Code_Cell(Points_Dialog, Point_Grid, 2, k, *v,
                        button == Refine_All ? "refin" : "fixed");
      return;
    }
    if (button != Import) return;
    const std::optional<std::string> chosen =
        wk::Select_File(wk::File_Mode::Open, "Background Input File|*.bgr|",
                        "Importing Background File", ("." + std::string(1, Editor().separator) + "*.bgr").substr(0, 250));
    if (!chosen) return;
    const std::vector<Background_File_Point> points =
        Read_Background_File_Lines(chosen->empty() ? std::vector<std::string>() : Read_File_Lines(*chosen, 150));
    // More points than a pattern holds: nothing is imported.
    if (Too_Many_Points(static_cast<int>(points.size()))) return;
    bool third = false;
    for (std::size_t k = 0; k < points.size(); ++k) {
      const int t = static_cast<int>(k) + 1;
      r.Bkg_Position[t] = points[k].position;
      r.GLB_Value[dm::Global_Slot::Bkg_Point(t)] = points[k].height;
      r.GLB_Code[dm::Global_Slot::Bkg_Point(t)] = points[k].code;
      third = third || points[k].has_code;
    }
    const int t = static_cast<int>(points.size());
    linear = !(third || t == 0);
    wk::Set_Field_Choice(Points_Dialog, Methods, linear ? Linear_Choice : Splines_Choice);
    wk::Set_Field_Integer(Points_Dialog, Point_Count, t);
    Size_Points(t, linear);
    Fill_Points(p, t, linear);
  };
  while (Run_Dialog_Steps(Points_Dialog, changed, pressed) == wk::OK_Button) {
    const int count = static_cast<int>(wk::Field_Integer(Points_Dialog, Point_Count));
    if (Too_Many_Points(count)) continue;
    const bool linear_chosen = wk::Field_Choice(Points_Dialog, Methods) == Linear_Choice;
    // Fewer points than the method needs would store another kind of
    // background (-4 and above are analytic kinds, 1 a background file).
    if (count < (linear_chosen ? 2 : 5)) {
      msg::Show_Error_Box(linear_chosen ? "You need 2 points as minimum"
                                        : "You need 5 points as minimum");
      continue;
    }
    bool read = true;
    for (int k = 1; k <= count; ++k) {
      const std::optional<double> x = wk::Cell_Real(Points_Dialog, Point_Grid, k, 1);
      const std::optional<double> y = wk::Cell_Real(Points_Dialog, Point_Grid, k, 2);
      if (x) r.Bkg_Position[k] = static_cast<float>(*x);
      if (y) r.GLB_Value[dm::Global_Slot::Bkg_Point(k)] = static_cast<float>(*y);
      if (linear_chosen)
        r.GLB_Code[dm::Global_Slot::Bkg_Point(k)] =
            wk::Cell_Checked(Points_Dialog, Point_Grid, k, 3) ? 1.0f : 0.0f;
      read = read && x && y;
    }
    if (!read) {
      msg::Show_Error_Box("Some fields are undefined");
      continue;
    }
    Set_Signed_Nba(r, linear_chosen ? count : -count);
    break;
  }
  wk::Unload_Dialog(Points_Dialog);
}

void Dialog_Background_Parameters(int p) {
  dm::Pattern_Record& r = dm::Pattern(Document(), p);
  const int nba = Signed_Nba(r);
  std::string title;
  switch (nba) {
    case dm::Background::Cosine_Series:
      title = "12 Coefficients Fourier-Cosine series background: ";
      break;
    case dm::Background::Polynomial_12:
      title = "12 Coefficients Polynomial Background: ";
      break;
    case dm::Background::Debye_Polynomial:
      title = "Debye-like (12 Coeff.) + Polynomial Function: ";
      break;
    case dm::Background::Polynomial:
      title = "6 Coefficients Polynomial Background: ";
      break;
    case dm::Background::From_File:
      title = "Background read from file and transformed by 4 coefficients expression: ";
      break;
    default: break;
  }
  if (!title.empty()) title += Pattern_Word(p);
  Load_Dialog_With_Help(
      {.id = Parameters_Dialog,
       .title = title.empty() ? "Background Definition Parameters" : title,
       .fields = {{.id = Poly_Group, .kind = K::Label, .text = "Background Polynomial", .row = 0},
                  {.id = Poly_Grid, .kind = K::Grid, .row = 1, .column_span = 3,
                   .columns = Coefficient_Columns('a', 0)},
                  {.id = Debye_Group, .kind = K::Label, .text = "Debye Polynomial", .row = 2},
                  {.id = Debye_Low, .kind = K::Grid, .row = 3, .column_span = 3,
                   .columns = Coefficient_Columns('d', 0)},
                  {.id = Debye_High, .kind = K::Grid, .row = 4, .column_span = 3,
                   .columns = Coefficient_Columns('d', 6)},
                  Button(Refine_All, "Refine All", 5, 0), Button(Fix_All, "Fix All", 5, 1),
                  Button(wk::OK_Button, "OK", 6, 0), Button(wk::Cancel_Button, "Cancel", 6, 1)},
       .default_button = wk::OK_Button});
  const int D = Parameters_Dialog;
  wk::Set_Grid_Row_Label(D, Poly_Grid, 1, "Coefficients");
  wk::Set_Grid_Row_Label(D, Debye_Low, 1, "Coefficents");
  wk::Set_Grid_Row_Label(D, Debye_High, 1, "Coefficents");
  if (nba == dm::Background::Cosine_Series || nba == dm::Background::Polynomial_12) {
    wk::Set_Field_Text(D, Debye_Group, "Background Polynomial");
    wk::Set_Field_Text(D, Poly_Group, " ");
    wk::Enable_Field(D, Poly_Grid, false);
  } else if (nba == dm::Background::Polynomial || nba == dm::Background::From_File) {
    wk::Set_Field_Text(D, Debye_Group, " ");
    wk::Enable_Field(D, Debye_Low, false);
    wk::Enable_Field(D, Debye_High, false);
  }
  if (nba == dm::Background::From_File)
    for (int c = 9; c <= 12; ++c) wk::Enable_Cell(D, Poly_Grid, 1, c, false);
  const std::vector<Grid_Use> grids = Grids_Of(nba);
  const auto show = [&](std::optional<std::string_view> state) {
    const Code_Number_Counts counts;
    for (const Grid_Use& u : grids)
      for (int k = 1; k <= u.values; ++k) {
        const int g = u.first_slot + k - 1;
        Put_Code_Cell(D, u.grid, 2 * k - 1, 1, r.GLB_Value[g],
                      state ? *state : std::string_view(counts.State(r.GLB_Code[g])));
      }
  };
  show(std::nullopt);
  const auto changed = [&](const wk::Message& m) {
    for (const Grid_Use& u : grids)
      if (m.value == u.grid && m.x % 2 == 0 && m.x / 2 <= u.values)
        Show_Box_State(D, u.grid, 1, m.x - 1, [&] { return r.GLB_Code[u.first_slot + m.x / 2 - 1]; });
  };
  const auto pressed = [&](int button) {
    if (button == Refine_All) show("refin");
    if (button == Fix_All) show("fixed");
  };
  while (Run_Dialog_Steps(D, changed, pressed) == wk::OK_Button) {
    bool read = true;
    for (const Grid_Use& u : grids)
      for (int k = 1; k <= u.values; ++k) {
        const int g = u.first_slot + k - 1;
        const std::optional<double> v = wk::Cell_Real(D, u.grid, 1, 2 * k - 1);
        if (v) r.GLB_Value[g] = static_cast<float>(*v);
        else read = false;
        r.GLB_Code[g] = Refine_Box_To_Code(wk::Cell_Checked(D, u.grid, 1, 2 * k), r.GLB_Code[g]);
      }
    if (read) break;
    msg::Show_Error_Box("Some fields are undefined");
  }
  wk::Unload_Dialog(D);
}

}  // namespace Zintor::Dialogs
