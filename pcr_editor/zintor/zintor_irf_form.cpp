// The form of the resolution-file template: a title, the kind IRESO and a
// page of keyword lines for that kind, saved as "<name>.irf" or loaded
// from it.  The form works on the file alone, never on the model.
//
// The time-of-flight page has its own JOBT box and job list (1601, 1565):
// one dialog holds the three pages, so the pages cannot share control
// numbers.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/data_model/engine_codes.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/orbx_messages.h"
#include "window_kit/window_kit.h"
#include "zintor/zintor.h"
#include "zintor/zintor_templates.h"

namespace Zintor {

namespace {

namespace wk = Window_Kit;
namespace msg = ORBX_Messages;
constexpr int D = Irf_Template_Dialog_Id;
// Controls shown whatever page is open; the ones that follow belong to a single page.
constexpr int Name_Field = 1460, Browse = 1105, Load = 1459, Save = 1458, Title = 1463,
              Ireso_Spin = 1488, Exit = 1486;
// These numbers follow the order of the page titles in Irf_Layout; moving a title means moving its
// number too.
constexpr int Cw_Page = 1, Tof_Page = 2, Table_Page = 3;
// Constant wavelength.
constexpr int Jobt = 1501, Job_List = 1465, Prof = 1467, Profile_List = 1470, Shapes = 1461,
              Wave = 1466, Waves = 1469, Geom = 1496, Geometry_List = 1499, Geometry_Value = 1500,
              Thrg = 1502, Thrg_Grid = 1503, Cthm = 1494, Cthm_Value = 1497, Rkk = 1495,
              Rkk_Value = 1498, Asym = 1468, Asym_Grid = 1471, Uvw = 1484, Uvw_Grid = 1485;
// Time of flight.
constexpr int Tof_Jobt = 1601, Tof_Job_List = 1565, Twoth = 1475, Twoth_Value = 1481,
              Tofrg = 1504, Tofrg_Grid = 1505, D2tof = 1472, D2tof_Grid = 1480, Sigma = 1476,
              Sigma_Grid = 1482, Gamma = 1477, Gamma_Grid = 1483, D2tot = 1474,
              D2tot_Grid = 1462, Alfbe = 1478, Alfbe_Grid = 1464, Alfbt = 1479,
              Alfbt_Grid = 1473;
// Table.
constexpr int Point_Spin = 1493, Point_Grid = 1489, Table_Rows = 30;

// Each pair is a keyword's box and the one control it opens. PROF and GEOM are absent because
// their lists also decide whether a second control is usable; Field_Changed treats them apart.
constexpr std::pair<int, int> Cw_Switches[] = {{Wave, Waves},        {Asym, Asym_Grid},
                                               {Uvw, Uvw_Grid},      {Cthm, Cthm_Value},
                                               {Rkk, Rkk_Value},     {Thrg, Thrg_Grid},
                                               {Jobt, Job_List}};
constexpr std::pair<int, int> Tof_Switches[] = {
    {Tof_Jobt, Tof_Job_List}, {Twoth, Twoth_Value}, {Tofrg, Tofrg_Grid},
    {D2tof, D2tof_Grid},      {Sigma, Sigma_Grid},  {Gamma, Gamma_Grid},
    {D2tot, D2tot_Grid},      {Alfbe, Alfbe_Grid},  {Alfbt, Alfbt_Grid}};

// The position in this list, counted from 1, is the job number stored in the template, so the
// order is part of the file's meaning. Both the constant-wavelength and time-of-flight pages show
// the same six.
const std::vector<std::string> Job_Texts = {"X-Ray",  "X-Ray - Pattern calculation",
                                            "Neutron", "Neutron - Pattern Calculation",
                                            "T.O.F.", "T.O.F. - Pattern Calculation"};
// Sorted for reading, not by profile code: Irf_Profile_Code and Irf_Profile_Entry translate
// between position and code. A text moved or added here has to be matched there and in Tch_Entry.
const std::vector<std::string> Profile_Texts = {
    "Cauchy (Lorentzian)",
    "Gaussian",
    "Modified 1 Lorentzian",
    "Modified 2 Lorentzian",
    "Numerical profile",
    "Pearson VII",
    "Pseudo-Voigt",
    "Pseudo-Voigt * Axial divergence asymmetry",
    "Split pseudo-Voigt",
    "Thompson-Cox-Hastings pseudo-Voigt * Axial divergence asymmetry",
    "Tripled pseudo-Voigt",
    "T.O.F. pseudo-Voigt * Exponential function",
    "T.O.F. pseudo-Voigt * D-Spacing"};
// The position counted from 1 is the geometry number stored in the template. Geometry_Has_Value
// also names entries 3, 4 and 6 by position.
const std::vector<std::string> Geometry_Texts = {
    "Bragg-Bretano (BB)",      "Debye-Scherrer (DS)",
    "Synchroton (BB, DS)",     "Flat plate PSD Geometry",
    "Transmission bisecting Geometry", "Transmission fixed Geometry"};
// Position of the Thompson-Cox-Hastings text in Profile_Texts. That profile takes no shape values
// here, so its choice closes the shapes grid and keeps the cells from being read.
constexpr int Tch_Entry = 10;

// The edit descriptor each grid value shown is written in: a grid's for all
// its columns (column 0) or for one column.  The values of the other grids
// are shown with the decimals of their columns.
struct Shown_Format {
  int control;
  const char* format;
  // 0 stands for every column; real columns count from 1.
  int column = 0;
};
constexpr Shown_Format Shown_Formats[] = {{Shapes, "(g12.5)"},      {Waves, "(f11.5)"},
                                          {Thrg_Grid, "(f8.2)", 1}, {Thrg_Grid, "(g12.4)", 2},
                                          {Thrg_Grid, "(f8.2)", 3}, {Asym_Grid, "(g12.4)"},
                                          {Uvw_Grid, "(g12.5)"},    {Tofrg_Grid, "(g12.5)"}};
// The single values loaded (bank angle, geometry value, monochromator term,
// polarization factor) are shown with four decimals: shown by significant
// digits a large value would lose its last ones, and Save writes back what
// is shown.
constexpr const char* Single_Value_Format = "(f10.4)";

const char* Format_Of(int control, int column = 0) {
  // The first entry that matches wins. The second column of Thrg_Grid passes over the "(f8.2)"
  // entry of column 1 and gets "(g12.4)", while a grid not listed, such as Sigma_Grid, gives null
  // and Put_Cells then uses the column's own decimals.
  for (const Shown_Format& f : Shown_Formats)
    if (f.control == control && (f.column == 0 || f.column == column)) return f.format;
  return nullptr;
}

// Entries 3, 4 and 6 are the synchrotron, flat plate and fixed transmission geometries; for the
// others the value field is closed and its content is not read.
bool Geometry_Has_Value(int entry) { return entry == 3 || entry == 4 || entry == 6; }

wk::Grid_Column Real_Column(std::string title, int decimals = 5) {
  return {.title = std::move(title), .kind = wk::Cell_Kind::Real, .decimals = decimals};
}

std::vector<wk::Grid_Column> Real_Columns(std::initializer_list<const char*> titles,
                                          int decimals = 5) {
  std::vector<wk::Grid_Column> c;
  for (const char* t : titles) c.push_back(Real_Column(t, decimals));
  return c;
}

// Builds the whole dialog as data: the file and general rows shared by all kinds, then the fields
// of each page. The boxes carry the keyword as their text, and each keyword's control stands
// beside its box in column 1. The ids given here are the ones that the reading, showing and
// switching code looks up.
wk::Dialog_Layout Irf_Layout() {
  using K = wk::Field_Kind;
  std::vector<wk::Field> f = {
      {.id = 1015, .kind = K::Group_Box, .text = "IRF File", .row = 0, .column_span = 6},
      {.id = Name_Field, .kind = K::Text, .row = 0, .column_span = 3},
      {.id = Browse, .kind = K::Push_Button, .text = "Browse", .row = 0, .column = 3},
      {.id = Load, .kind = K::Push_Button, .text = "Load", .row = 0, .column = 4},
      {.id = Save, .kind = K::Push_Button, .text = "Save", .row = 0, .column = 5},
      {.id = 1025, .kind = K::Group_Box, .text = "General", .row = 1, .column_span = 5},
      {.id = 1024, .kind = K::Label, .text = "TITLE", .row = 1},
      {.id = Title, .kind = K::Text, .row = 1, .column = 1, .column_span = 2},
      {.id = 1026, .kind = K::Label, .text = "IRESO", .row = 1, .column = 3},
      {.id = Ireso_Spin, .kind = K::Integer, .row = 1, .column = 4, .minimum = -1, .maximum = 6,
       .step = 1},
      {.id = Exit, .kind = K::Push_Button, .text = "Exit", .row = 1, .column = 5}};
  auto box = [](int id, const char* text, int page, int row) {
    return wk::Field{.id = id, .kind = K::Check_Box, .text = text, .row = row, .page = page};
  };
  auto grid = [](int id, int page, int row, std::vector<wk::Grid_Column> columns, int lines = 1) {
    return wk::Field{.id = id, .kind = K::Grid, .row = row, .column = 1, .column_span = 4,
                     .page = page, .lines = lines, .columns = std::move(columns)};
  };
  auto real = [](int id, int page, int row) {
    return wk::Field{.id = id, .kind = K::Real, .row = row, .column = 1, .page = page,
                     .decimals = 5};
  };
  auto list = [](int id, int page, int row, std::vector<std::string> items) {
    return wk::Field{.id = id, .kind = K::Combo_Box, .row = row, .column = 1, .column_span = 3,
                     .page = page, .items = std::move(items)};
  };
  const int P = Cw_Page;
  // The fields are taken by value because the elements of an initializer list are constant and
  // could not be moved from.
  for (wk::Field x :
       {box(Jobt, "JOBT", P, 3), list(Job_List, P, 3, Job_Texts), box(Prof, "PROF", P, 4),
        list(Profile_List, P, 4, Profile_Texts),
        grid(Shapes, P, 5, Real_Columns({"Shape_1", "Shape_2", "Shape_3"})),
        box(Wave, "WAVE", P, 6), grid(Waves, P, 6, Real_Columns({"Lambda1", "Lambda2", "Ratio"})),
        box(Geom, "GEOM", P, 7), list(Geometry_List, P, 7, Geometry_Texts),
        real(Geometry_Value, P, 8), box(Thrg, "THRG", P, 9),
        grid(Thrg_Grid, P, 9, Real_Columns({"Th_min", "Step", "Th_max"}, 4)),
        box(Cthm, "CTHM", P, 10), real(Cthm_Value, P, 10), box(Rkk, "RKK", P, 11),
        real(Rkk_Value, P, 11), box(Asym, "ASYM", P, 12),
        grid(Asym_Grid, P, 12, Real_Columns({"S_L", "D_L"})), box(Uvw, "UVW", P, 13),
        grid(Uvw_Grid, P, 13,
             Real_Columns({"U_ins", "V_ins", "W_ins", "X_ins", "Y_ins", "Z_ins"}), 2)})
    f.push_back(std::move(x));
  const int T = Tof_Page;
  for (wk::Field x :
       {box(Tof_Jobt, "JOBT", T, 3), list(Tof_Job_List, T, 3, Job_Texts),
        box(Twoth, "TWOTH", T, 4), real(Twoth_Value, T, 4), box(Tofrg, "TOFRG", T, 5),
        grid(Tofrg_Grid, T, 5, Real_Columns({"TOF_min", "Step", "TOF_max"})),
        box(D2tof, "D2TOF", T, 6), grid(D2tof_Grid, T, 6, Real_Columns({"Dtt1_i", "Dtt2_i"})),
        box(Sigma, "SIGMA", T, 7),
        grid(Sigma_Grid, T, 7, Real_Columns({"Sig2_i", "Sig1_i", "Sig0_i"})),
        box(Gamma, "GAMMA", T, 8),
        grid(Gamma_Grid, T, 8, Real_Columns({"Gamma2_i", "Gamma1_i", "Gamma0_i"})),
        box(D2tot, "D2TOT", T, 9),
        grid(D2tot_Grid, T, 9, Real_Columns({"Dtt1t_i", "Dtt2t_i", "Xcross_i", "Width"})),
        box(Alfbe, "ALFBE", T, 10),
        grid(Alfbe_Grid, T, 10, Real_Columns({"Alfa0_i", "Beta0_i", "Alfa1_i", "Beta1_i"})),
        box(Alfbt, "ALFBT", T, 11),
        grid(Alfbt_Grid, T, 11, Real_Columns({"Alfa0t_i", "Beta0t_i", "Alfa1t_i", "Beta1t_i"}))})
    f.push_back(std::move(x));
  std::vector<wk::Grid_Column> table;
  // Each row shows two points side by side, so the columns N, 2Theta, HG and HL come twice: 1 to 4
  // and 5 to 8. The 30 rows thus have room for 60 points.
  for (int half = 0; half < 2; ++half) {
    table.push_back({.title = "N", .kind = wk::Cell_Kind::Text});
    for (const char* t : {"2Theta", "HG(2Th)", "HL(2Th)"}) table.push_back(Real_Column(t, 4));
  }
  f.push_back({.id = 1492, .kind = K::Label, .text = "N. of Points:", .row = 3,
               .page = Table_Page});
  f.push_back({.id = Point_Spin, .kind = K::Integer, .row = 3, .column = 1, .page = Table_Page,
               .minimum = 0, .maximum = Irf_Max_Points, .step = 1});
  f.push_back(grid(Point_Grid, Table_Page, 4, table, Table_Rows));
  return {.id = D,
          .title = "Visualize | Create | Modify Instrumental Resolution File",
          .pages = {"X-Ray / Neutron (CW)", "T.O.F.", "Gaussian - Lorentzian Table"},
          .fields = std::move(f),
          .default_button = Exit};
}

// A field or cell without a readable number counts as 0.
float Field_Value(int field) {
  float v = 0.0f;
  // Read_List returns 0 when it has read a number; any other status gives 0 instead of a partly
  // read value.
  return Format_IO::Read_List(wk::Field_Text(D, field), v) == 0 ? v : 0.0f;
}
// Keeps an unreadable or blank cell apart from a typed 0, which Cell_Or_Zero does not. The second
// resolution row depends on that difference.
std::optional<float> Cell_Value(int grid, int row, int column) {
  const std::optional<double> v = wk::Cell_Real(D, grid, row, column);
  if (!v) return std::nullopt;
  return static_cast<float>(*v);
}
float Cell_Or_Zero(int grid, int row, int column) {
  return Cell_Value(grid, row, column).value_or(0.0f);
}
template <std::size_t N>
void Read_Cells(int grid, std::array<float, N>& values, int count = static_cast<int>(N)) {
  // Reads the first row only, the array from 0 and the columns from 1.
  for (int c = 0; c < count; ++c) values[static_cast<std::size_t>(c)] = Cell_Or_Zero(grid, 1, c + 1);
}
// A keyword's box, and its cells when it is ticked.
template <std::size_t N>
void Keyword_Cells(int box, bool& present, int grid, std::array<float, N>& values,
                   int count = static_cast<int>(N)) {
  present = wk::Field_Checked(D, box);
  // With the box unticked the values keep the template's defaults, whatever is still typed in the
  // closed grid.
  if (present) Read_Cells(grid, values, count);
}
template <std::size_t N>
void Put_Cells(int grid, const std::array<float, N>& values, int row = 1,
               int count = static_cast<int>(N)) {
  for (int c = 0; c < count; ++c) {
    const float v = values[static_cast<std::size_t>(c)];
    // A grid with a listed format gets finished text; the others get the number and the column's
    // decimals.
    if (const char* format = Format_Of(grid, c + 1))
      wk::Set_Cell_Text(D, grid, row, c + 1, Format_IO::Write(format, v));
    else
      wk::Set_Cell_Real(D, grid, row, c + 1, v);
  }
}
void Put_Value(int field, float value) {
  wk::Set_Field_Text(D, field, Format_IO::Write(Single_Value_Format, value));
}
void Clear_Grid(int grid, int rows, int columns) {
  // Needed before a template is shown, so that cells it does not fill keep nothing of the one
  // shown before.
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= columns; ++c) wk::Set_Cell_Text(D, grid, r, c, "");
}

// The job of a list as the writer takes it (0: none or beyond the list).
int Job_Of(int list) {
  const int choice = wk::Field_Choice(D, list);
  return choice >= 1 && choice <= 6 ? choice : 0;
}

// The template as the form shows it; nullopt when the job does not fit.
std::optional<Irf_Template> Template_Of_Form() {
  // Only the page of the chosen IRESO is read. Whatever was typed on the other pages stays in the
  // form but does not reach the template or the file.
  Irf_Template t;
  t.title = wk::Field_Text(D, Title).substr(0, 150);
  t.ireso = static_cast<int>(wk::Field_Integer(D, Ireso_Spin));
  const Irf_Kind kind = Irf_Kind_Of(t.ireso);
  if (kind == Irf_Kind::Constant_Wavelength) {
    t.jobt = wk::Field_Checked(D, Jobt);
    if (t.jobt) t.job = Job_Of(Job_List);
    t.prof = wk::Field_Checked(D, Prof);
    if (t.prof) {
      const int entry = wk::Field_Choice(D, Profile_List);
      t.profile_code = Irf_Profile_Code(entry);
      // The shapes grid is closed for this profile, and cells left from an earlier choice must not
      // slip into the template.
      if (entry != Tch_Entry) Read_Cells(Shapes, t.shapes);
    }
    Keyword_Cells(Thrg, t.thrg, Thrg_Grid, t.range);
    Keyword_Cells(Wave, t.wave, Waves, t.wavelengths);
    Keyword_Cells(Asym, t.asym, Asym_Grid, t.asym_values);
    t.geom = wk::Field_Checked(D, Geom);
    if (t.geom) {
      const int entry = wk::Field_Choice(D, Geometry_List);
      // Without a choice the geometry is 0, the same convention as Job_Of.
      t.geometry = entry >= 1 && entry <= 6 ? entry : 0;
      if (Geometry_Has_Value(entry)) t.geometry_value = Field_Value(Geometry_Value);
    }
    t.cthm = wk::Field_Checked(D, Cthm);
    if (t.cthm) t.cthm_value = Field_Value(Cthm_Value);
    t.rkk = wk::Field_Checked(D, Rkk);
    if (t.rkk) t.rkk_value = Field_Value(Rkk_Value);
    t.rows_present = wk::Field_Checked(D, Uvw);
    if (t.rows_present) {
      for (int c = 0; c < 6; ++c) t.rows[0][static_cast<std::size_t>(c)] = Cell_Or_Zero(Uvw_Grid, 1, c + 1);
      t.row_count = 1;
      // The first cell of the second row decides whether that row exists: a readable number there,
      // even 0, makes row_count 2 and the row's other blank cells count as 0. With it blank the
      // whole row is left out.
      if (Cell_Value(Uvw_Grid, 2, 1)) {
        for (int c = 0; c < 6; ++c)
          t.rows[1][static_cast<std::size_t>(c)] = Cell_Or_Zero(Uvw_Grid, 2, c + 1);
        t.row_count = 2;
      }
    }
  } else if (kind == Irf_Kind::Table) {
    // The clamp keeps the loop inside the points array whatever number the field returns.
    t.point_count = std::clamp(static_cast<int>(wk::Field_Integer(D, Point_Spin)), 0, Irf_Max_Points);
    for (int k = 1; k <= t.point_count; ++k) {
      // Odd points stand in the left half and even ones in the right: point 3 is read from row 2,
      // columns 2 to 4, point 4 from row 2, columns 6 to 8. Columns 1 and 5 hold only the running
      // number and are passed over.
      const int row = (k + 1) / 2, first = k % 2 == 1 ? 2 : 6;
      for (int c = 0; c < 3; ++c)
        t.points[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(c)] =
            Cell_Or_Zero(Point_Grid, row, first + c);
    }
  } else if (kind == Irf_Kind::Time_Of_Flight) {
    t.jobt = wk::Field_Checked(D, Tof_Jobt);
    if (t.jobt) t.job = Job_Of(Tof_Job_List);
    t.twoth = wk::Field_Checked(D, Twoth);
    if (t.twoth) t.bank_angle = Field_Value(Twoth_Value);
    Keyword_Cells(Tofrg, t.tofrg, Tofrg_Grid, t.range);
    // The second D2TOF cell is read only for the Tof_Shifts kind; for the other time-of-flight
    // kinds it keeps the template's default even when something is typed there.
    Keyword_Cells(D2tof, t.d2tof, D2tof_Grid, t.d2tof_values,
                  t.ireso == Data_Model::Resolution_Kind::Tof_Shifts ? 2 : 1);
    Keyword_Cells(Sigma, t.sigma, Sigma_Grid, t.sigma_values);
    Keyword_Cells(Gamma, t.gamma, Gamma_Grid, t.gamma_values);
    Keyword_Cells(D2tot, t.d2tot, D2tot_Grid, t.d2tot_values);
    Keyword_Cells(Alfbe, t.alfbe, Alfbe_Grid, t.alfbe_values);
    Keyword_Cells(Alfbt, t.alfbt, Alfbt_Grid, t.alfbt_values);
  }
  // The check stands at the end because it needs both the kind and the job. A refused job gives
  // nullopt, and Write_Irf_Template then leaves the file on disk untouched.
  if (t.jobt && !Irf_Job_Fits(t.ireso, t.job)) {
    msg::Show_Error_Box(std::string(Irf_Job_Refused));
    return std::nullopt;
  }
  return t;
}

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  // Blank text ends here, since the substr below counts on finding a character that is not a
  // blank.
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Only the page of the kind is usable, and shown; no kind leaves the
// pages as they are.
void Show_Page_Of(int ireso) {
  int page = 0;
  switch (Irf_Kind_Of(ireso)) {
    case Irf_Kind::Constant_Wavelength: page = Cw_Page; break;
    case Irf_Kind::Table: page = Table_Page; break;
    case Irf_Kind::Time_Of_Flight: page = Tof_Page; break;
    // Returns before a page is closed, so an IRESO without a kind does not leave the form with no
    // usable page.
    case Irf_Kind::None: return;
  }
  for (const int p : {Cw_Page, Tof_Page, Table_Page}) wk::Enable_Dialog_Page(D, p, p == page);
  wk::Set_Dialog_Page(D, page);
}

// Opens just the cells that n points need and blanks the rest, so lowering the count discards the
// points beyond it. With n = 5, r is 3: rows 1 and 2 are open in full, row 3 only in columns 1 to
// 4. With n = 6 row 3 is open in full.
void Set_Point_Rows(int n) {
  if (n < 1) {
    // With no points the grid is only closed; its cells keep their text.
    wk::Enable_Field(D, Point_Grid, false);
    return;
  }
  wk::Enable_Field(D, Point_Grid, true);
  const int r = (n + 1) / 2;
  for (int row = 1; row <= Table_Rows; ++row)
    for (int c = 1; c <= 8; ++c) {
      const bool open = row < r || (row == r && (c <= 4 || n % 2 == 0));
      if (!open) wk::Set_Cell_Text(D, Point_Grid, row, c, "");
      wk::Enable_Cell(D, Point_Grid, row, c, open);
    }
}

// Keeps the controls in step with the boxes and lists while the user types. It is called from the
// message handler of Irf_Template_Dialog for each changed field and never ends the dialog.
void Field_Changed(int field) {
  if (field == Ireso_Spin) {
    const int v = static_cast<int>(wk::Field_Integer(D, Ireso_Spin));
    // The page shown before stays open after the message, so nothing typed on it is hidden.
    if (Irf_Kind_Of(v) == Irf_Kind::None)
      msg::Show_Error_Box("Zero value is not permitted");
    else
      Show_Page_Of(v);
    return;
  }
  for (const auto& [box, control] : Cw_Switches)
    if (field == box) wk::Enable_Field(D, control, wk::Field_Checked(D, box));
  for (const auto& [box, control] : Tof_Switches)
    if (field == box) wk::Enable_Field(D, control, wk::Field_Checked(D, box));
  if (field == Prof) {
    const bool on = wk::Field_Checked(D, Prof);
    wk::Enable_Field(D, Profile_List, on);
    // Two conditions hold for the shapes: PROF is ticked and the profile chosen takes shape
    // values. Ticking PROF again with entry 10 still chosen leaves them closed.
    wk::Enable_Field(D, Shapes, on && wk::Field_Choice(D, Profile_List) != Tch_Entry);
  }
  if (field == Profile_List)
    wk::Enable_Field(D, Shapes, wk::Field_Choice(D, Profile_List) != Tch_Entry);
  if (field == Geom || field == Geometry_List) {
    // A change in the geometry list counts as ticked, because the list is usable only while GEOM
    // is. The value field then follows the entry: from 1 to 4 it opens, from 4 to 5 it closes.
    const bool on = field == Geometry_List || wk::Field_Checked(D, Geom);
    if (field == Geom) wk::Enable_Field(D, Geometry_List, on);
    wk::Enable_Field(D, Geometry_Value,
                     on && Geometry_Has_Value(wk::Field_Choice(D, Geometry_List)));
  }
  if (field == Point_Spin) Set_Point_Rows(static_cast<int>(wk::Field_Integer(D, Point_Spin)));
}

// Fills the page of the kind from a template read.
void Show_Template(const Irf_Template& t, int ireso) {
  wk::Set_Field_Text(D, Title, t.title);
  wk::Set_Field_Integer(D, Ireso_Spin, ireso);
  const auto show_box = [](int box, int control, bool present) {
    wk::Set_Field_Checked(D, box, present);
    wk::Enable_Field(D, control, present);
  };
  switch (Irf_Kind_Of(ireso)) {
    case Irf_Kind::Constant_Wavelength: {
      show_box(Jobt, Job_List, t.jobt);
      // Choice 0 empties the list, so a job from the template shown before does not stay visible.
      wk::Set_Field_Choice(D, Job_List, t.jobt ? t.job : 0);
      show_box(Prof, Profile_List, t.prof);
      const int entry = t.prof ? Irf_Profile_Entry(t.profile_code) : 0;
      wk::Set_Field_Choice(D, Profile_List, entry);
      // Here the code from the file is compared, not the list position, so the test does not
      // depend on how Irf_Profile_Entry maps it.
      wk::Enable_Field(D, Shapes,
                       t.prof && t.profile_code != Data_Model::Profile::Tch_Pseudo_Voigt);
      Clear_Grid(Shapes, 1, 3);
      if (t.prof && t.profile_code != Data_Model::Profile::Tch_Pseudo_Voigt)
        Put_Cells(Shapes, t.shapes);
      show_box(Wave, Waves, t.wave);
      Clear_Grid(Waves, 1, 3);
      if (t.wave) Put_Cells(Waves, t.wavelengths);
      show_box(Thrg, Thrg_Grid, t.thrg);
      Clear_Grid(Thrg_Grid, 1, 3);
      if (t.thrg) Put_Cells(Thrg_Grid, t.range);
      show_box(Geom, Geometry_List, t.geom);
      wk::Enable_Field(D, Geometry_Value, t.geom);
      wk::Set_Field_Choice(D, Geometry_List, t.geom ? t.geometry : 0);
      wk::Set_Field_Text(D, Geometry_Value, "");
      if (t.geom) Put_Value(Geometry_Value, t.geometry_value);
      show_box(Cthm, Cthm_Value, t.cthm);
      wk::Set_Field_Text(D, Cthm_Value, "");
      if (t.cthm) Put_Value(Cthm_Value, t.cthm_value);
      show_box(Rkk, Rkk_Value, t.rkk);
      wk::Set_Field_Text(D, Rkk_Value, "");
      if (t.rkk) Put_Value(Rkk_Value, t.rkk_value);
      show_box(Asym, Asym_Grid, t.asym);
      Clear_Grid(Asym_Grid, 1, 2);
      if (t.asym) Put_Cells(Asym_Grid, t.asym_values);
      show_box(Uvw, Uvw_Grid, t.rows_present);
      Clear_Grid(Uvw_Grid, 2, 6);
      // The template's rows count from 0 and the grid's from 1. With a row_count of 1 the second
      // line stays blank, which Template_Of_Form reads back as a single row.
      for (int r = 0; r < t.row_count; ++r) Put_Cells(Uvw_Grid, t.rows[static_cast<std::size_t>(r)], r + 1);
      break;
    }
    case Irf_Kind::Table: {
      wk::Set_Field_Integer(D, Point_Spin, t.point_count);
      // The grid is cleared and its cells opened for the new count before the points go in; the
      // other way round the clearing would wipe them.
      Clear_Grid(Point_Grid, Table_Rows, 8);
      Set_Point_Rows(t.point_count);
      for (int k = 1; k <= t.point_count; ++k) {
        // The same two-halves layout as in Template_Of_Form, but the first column is one lower
        // because the running number is written too: point 4 puts its number in row 2, column 5,
        // and its values in columns 6 to 8.
        const int row = (k + 1) / 2, first = k % 2 == 1 ? 1 : 5;
        wk::Set_Cell_Text(D, Point_Grid, row, first, Format_IO::Write("(i2)", k));
        for (int c = 0; c < 3; ++c)
          wk::Set_Cell_Text(
              D, Point_Grid, row, first + 1 + c,
              Format_IO::Write("(f10.4)", t.points[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(c)]));
      }
      break;
    }
    case Irf_Kind::Time_Of_Flight: {
      show_box(Tof_Jobt, Tof_Job_List, t.jobt);
      wk::Set_Field_Choice(D, Tof_Job_List, t.jobt ? t.job : 0);
      show_box(Twoth, Twoth_Value, t.twoth);
      wk::Set_Field_Text(D, Twoth_Value, "");
      if (t.twoth) Put_Value(Twoth_Value, t.bank_angle);
      // The width to clear comes from the array, so a grid and its template values need the same
      // number of columns.
      const auto grid = [&](int box, int g, bool present, const auto& values) {
        show_box(box, g, present);
        Clear_Grid(g, 1, static_cast<int>(values.size()));
        if (present) Put_Cells(g, values);
      };
      grid(Tofrg, Tofrg_Grid, t.tofrg, t.range);
      grid(D2tof, D2tof_Grid, t.d2tof, t.d2tof_values);
      grid(Sigma, Sigma_Grid, t.sigma, t.sigma_values);
      grid(Gamma, Gamma_Grid, t.gamma, t.gamma_values);
      grid(D2tot, D2tot_Grid, t.d2tot, t.d2tot_values);
      grid(Alfbe, Alfbe_Grid, t.alfbe, t.alfbe_values);
      grid(Alfbt, Alfbt_Grid, t.alfbt, t.alfbt_values);
      break;
    }
    case Irf_Kind::None: break;
  }
}

std::string Name_Of_Field() {
  // The name is cut to 255 characters before it is trimmed. An empty result has already been
  // reported here, so the callers just do nothing with it.
  const std::string name = Trimmed(wk::Field_Text(D, Name_Field).substr(0, 255));
  if (name.empty()) msg::Show_Error_Box("You need introduce the name of the IRF file");
  return name;
}

}  // namespace

void Write_Irf_Template(const std::string& name) {
  // The form is turned into a template before the file is opened, so a job that does not fit
  // leaves an existing file as it was.
  const std::optional<Irf_Template> t = Template_Of_Form();
  if (!t) return;
  std::string file = name;
  while (!file.empty() && file.back() == ' ') file.pop_back();
  // The name must come without its extension. Blanks at its end are removed first, so they do not
  // end up between the name and ".irf".
  file += ".irf";
  if (!File_Units::Write_Replacing(file, Irf_Template_Lines(*t)))
    msg::Show_Error_Box("The file " + file + " cannot be written");
}

void Read_Irf_Template(const std::string& name, int ireso) {
  std::string file = name;
  while (!file.empty() && file.back() == ' ') file.pop_back();
  file += ".irf";
  // Tested first so that a missing file gets its own message and not the one for a file that
  // cannot be interpreted.
  if (!File_Units::File_Exists(file)) {
    msg::Show_Error_Box("The resolution file " + file + " does not exist");
    return;
  }
  // The kind comes from the caller because it decides how the lines are understood;
  // Irf_Template_Dialog takes it from the file's first line.
  const std::optional<Irf_Template> t = Irf_Template_From_Lines(Read_File_Lines(file), ireso);
  if (!t) {
    msg::Show_Error_Box("Error reading IRF File! ");
    return;
  }
  // A refused point count stops the loading before the form is touched, and the message names the
  // line.
  if (t->refused_line > 0) {
    msg::Show_Error_Box(Irf_Point_Count_Refusal(file, t->refused_line));
    return;
  }
  // Only a notice: the template is still shown, with the points and rows that fit. Saving the form
  // under the same name afterwards writes just those.
  if (t->passed_over > 0)
    msg::Show_Error_Box("The resolution file " + file + " holds more than " +
                        std::to_string(Irf_Max_Points) + " points or " +
                        std::to_string(Irf_Max_Rows) +
                        " resolution rows: the form shows the first of them");
  Show_Template(*t, ireso);
}

// Runs the form until Exit. Each pass of the loop waits for one button, while changes of fields
// are handled inside the wait, so Save and Load always find the controls in step with the boxes.
void Irf_Template_Dialog() {
  wk::Load_Dialog(Irf_Layout());
  wk::Set_Grid_Row_Label(D, Uvw_Grid, 1, "Lambda1");
  wk::Set_Grid_Row_Label(D, Uvw_Grid, 2, "Lambda2");
  // The boxes start unticked, so the controls they open start closed; Field_Changed opens them one
  // by one.
  for (const int c : {Job_List, Profile_List, Geometry_List, Shapes, Waves, Thrg_Grid, Asym_Grid,
                      Uvw_Grid, Geometry_Value, Cthm_Value, Rkk_Value})
    wk::Enable_Field(D, c, false);
  // The lists open with no entry chosen: a JOBT or GEOM ticked without a
  // choice writes its comment line alone, not the first entry's line.
  for (const int list : {Job_List, Profile_List, Geometry_List, Tof_Job_List})
    wk::Set_Field_Choice(D, list, 0);
  wk::Set_Field_Integer(D, Ireso_Spin, 1);
  wk::Set_Field_Integer(D, Point_Spin, 0);
  // Must match the IRESO set just above, otherwise the page open at the start would not be the one
  // that Save reads.
  Show_Page_Of(1);
  for (;;) {
    // Returning true ends the wait and hands the button to the code below; false keeps the dialog
    // running.
    const int button = wk::Run_Dialog(D, [](const wk::Message& m) {
      if (m.kind == wk::Message_Kind::Push_Button) return true;
      if (m.kind == wk::Message_Kind::Field_Changed) Field_Changed(m.value);
      return false;
    });
    // Exit leaves at once, without asking about or saving what was typed.
    if (button == Exit) break;
    // Only Exit closes the form: the close box and Escape leave it open
    // with what was typed, which a stray close would lose unsaved.  A
    // dialog gone with the program's end is not shown again.
    if (!wk::Dialog_Loaded(D)) break;
    if (button == Browse) {
      const std::optional<std::string> chosen =
          wk::Select_File(wk::File_Mode::Open, "Name of Instrumental Resolution File|*.irf|",
                          "Template Files for Kestrano");
      // A cancelled choice blanks the name field. A chosen file loses its extension, since Save
      // and Load add ".irf" themselves.
      wk::Set_Field_Text(D, Name_Field, chosen ? Up_To_Last_Dot(*chosen) : std::string());
    } else if (button == Save) {
      const std::string name = Name_Of_Field();
      if (!name.empty()) Write_Irf_Template(name);
    } else if (button == Load) {
      const std::string name = Name_Of_Field();
      if (name.empty()) continue;
      const std::vector<std::string> lines = Read_File_Lines(name + ".irf");
      // A file that is missing or has no lines counts as IRESO 0 here and goes on to
      // Read_Irf_Template, which reports it. An empty optional means something else: the first
      // line was there but was refused.
      const std::optional<int> ireso =
          lines.empty() ? 0 : Irf_Ireso_Of_Line(lines.front().substr(0, 150));
      if (!ireso) {
        msg::Show_Error_Box(Irf_Ireso_Refusal(name + ".irf"));
        continue;
      }
      // The form changes to the kind of the file before the values are shown, so they appear on
      // the page that is open. A file that states no kind leaves the spin field and page alone at
      // this point.
      if (*ireso != Data_Model::Resolution_Kind::None) {
        wk::Set_Field_Integer(D, Ireso_Spin, *ireso);
        Show_Page_Of(*ireso);
      }
      Read_Irf_Template(name, *ireso);
    }
  }
  wk::Unload_Dialog(D);
}

}  // namespace Zintor
