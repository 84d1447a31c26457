// The Restraints dialog: range limits of refined parameters with their
// annealing steps, linear restraints between parameters, and the soft
// distance, angle and moment restraints of a phase.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/phase_record.h"
#include "engine/setup_base/parameter_names.h"
#include "text_math/format_io.h"
#include "text_math/orbx_messages.h"
#include "window_kit/window_kit.h"
#include "zintor/dialogs/dialogs.h"

namespace Zintor::Dialogs {

namespace {
namespace wk = Window_Kit;
namespace dm = Data_Model;
namespace msg = ORBX_Messages;

// Edits range limits, linear restraints and the restraints of one phase at a time in grids, and
// converts between the numbers in the records and the list entries in the cells. One object holds
// the list of parameter names and the number of the phase on show. Running it loads the layout,
// fills the grids and repeats the dialog until OK can store everything or another button ends it.
// Each store routine checks all its rows before it writes any. The rotation list and its two
// conversions lie outside the unnamed namespace, so other sources can link to them.
constexpr int D = Restraints_Dialog;
// Each count field is paired with a grid: a change of the count resizes the grid, and the count
// tells the store routines how many rows to read.
constexpr int Limit_Count = 1214, Limit_Grid = 1215, Linear_Count = 1371, Linear_Grid = 1427;
constexpr int Phase_Spin = 1507, Phase_Name = 1254;
constexpr int Distance_Count = 1256, Distance_Grid = 1320, Angle_Count = 1257, Angle_Grid = 1319,
              Moment_Count = 1258, Moment_Grid = 1261;
// The count fields go up to 100, but a grid gets at most this many rows. A count of 60 shows 50
// rows and is refused when it is stored.
constexpr int Grid_Rows_Held = 50;
// The tab pages, from 1: range limits, linear restraints, distances, angles, moments.
constexpr int Distance_Page = 3, Angle_Page = 4, Moment_Page = 5;

// Decides whether a phase uses moment or angle restraints. Filling and storing both ask here, so
// they agree on which of the two counts is forced to 0.
bool Moment_Phase(int phase) {
  const int jbt = std::abs(dm::Phase(Document(), phase).JBT);
  return jbt == dm::Phase_Job::Magnetic || jbt == dm::Phase_Job::Magnetic_Spherical;
}

// Removes blanks only, not tabs. A text of blanks alone becomes empty, which the callers use to
// recognise a blank name or cell.
std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(s.begin());
  return s;
}

std::string Relation_Label(int r) { return "Relation #" + std::to_string(r); }

}  // namespace

// The order is bound to the arithmetic of Operator_Entry and Entry_Operator. Counted from 1, entry
// 1 is blank, 2 and 27 are headings, 3 to 26 are operators 1 to 24, and 28 to 39 are operators 25
// to 36. The list is built once, so the reference returned stays valid.
const std::vector<std::string>& Rotation_Part_List() {
  static const std::vector<std::string> list = {
      " ",           "Non-Hexagonal Frames", "( x, y, z)",    "(-x,-y, z)",    "(-x, y,-z)",
      "( x,-y,-z)",  "( z, x, y)",           "( z,-x,-y)",    "(-z,-x, y)",    "(-z, x,-y)",
      "( y, z, x)",  "(-y, z,-x)",           "( y,-z,-x)",    "(-y,-z, x)",    "( y, x,-z)",
      "(-y,-x,-z)",  "( y,-x, z)",           "(-y, x, z)",    "( x, z,-y)",    "(-x, z, y)",
      "(-x,-z,-y)",  "( x,-z, y)",           "( z, y,-x)",    "( z,-y, x)",    "(-z, y, x)",
      "(-z,-y,-x)",  "Hexagonal Frames",     "( x,    y, z)", "(  -y, x-y, z)", "(-x+y,-x  , z)",
      "(-x   ,   -y, z)", "(   y,-x+y, z)",  "( x-y, x  , z)", "(    y, x  ,-z)", "( x-y,   -y,-z)",
      "(-x   ,-x+y,-z)", "(   -y,-x   ,-z)", "(-x+y,   y,-z)", "( x   , x-y,-z)"};
  return list;
}

// Turns a signed operator number into a list entry and a centre flag. Operator -3 gives entry 5
// with the centre set, and 25 gives 28, one further on because of the second heading. 0 and sizes
// above 36 give the blank entry.
Rotation_Entry Operator_Entry(int op) {
  const int a = std::abs(op);
  const int entry = a >= 1 && a <= 24 ? a + 2 : a >= 25 && a <= 36 ? a + 3 : 1;
  // The blank entry never carries a centre, even if the number was negative.
  return {entry, op < 0 && entry > 1};
}

// The reverse of Operator_Entry: entry 5 with the centre set gives -3, and entry 30 without it
// gives 27. The blank entry and the two headings are no operators and give nullopt.
std::optional<int> Entry_Operator(int entry, bool centre) {
  int op = 0;
  if (entry >= 3 && entry <= 26) op = entry - 2;
  else if (entry >= 28 && entry <= 39) op = entry - 3;
  else return std::nullopt;
  return centre ? -op : op;
}

namespace {

// Moves restraints between the records and the grids. Rows, columns and list choices count from 1,
// as the record arrays do, while the vectors count from 0; most of the offsets of one come from
// that.
class Restraints {
 public:
  // The blank name goes in first so that entry 1 can mean "no variable". The order of the families
  // matters too, because the search by name takes the first match.
  Restraints() {
    variables_.push_back(std::string(Control_File::Parameter_Name_Width, ' '));
    for (const Code_Family f :
         {Code_Family::Global, Code_Family::Atomic, Code_Family::Profile, Code_Family::Kvector})
      for (const std::string& n : Build_Name_List(f)) variables_.push_back(n);
  }

  // The dialog has to be loaded before any field is filled, and the constructor has to have built
  // the name list that the layout copies into its columns.
  void Run() {
    Load_Dialog_With_Help(Layout());
    for (const int spin : {Limit_Count, Linear_Count, Distance_Count, Angle_Count, Moment_Count})
      wk::Set_Field_Colour(D, spin, wk::Yellow);
    Fill_Limits();
    Fill_Linear();
    const int phases = dm::Global(Document()).NPHASE;
    // The first phase is shown at the start. Without phases there is no record to show, so the
    // phase fields and their three pages are closed and only the first two pages can be used.
    if (phases >= 1) {
      wk::Set_Field_Colour(D, Phase_Spin, wk::Yellow);
      wk::Set_Field_Integer(D, Phase_Spin, 1);
      Fill_Phase(1);
    } else {
      for (const int f : {Phase_Spin, Distance_Count, Distance_Grid, Angle_Count, Angle_Grid,
                          Moment_Count, Moment_Grid})
        wk::Enable_Field(D, f, false);
      for (const int p : {Distance_Page, Angle_Page, Moment_Page})
        wk::Enable_Dialog_Page(D, p, false);
    }
    // If a store routine refuses the input, the dialog runs again with what was typed still in the
    // grids. A button other than OK leaves the loop without storing the grids on show.
    for (;;) {
      const int button = Run_Dialog_Steps(
          D, [&](const wk::Message& m) { Changed(m); }, [](int) {});
      if (button != wk::OK_Button) break;
      // The tests stop at the first refusal, so the user gets one message at a time. Without
      // phases Store_Phase is skipped, as phase_ is still 1 and names no record.
      if (Store_Limits() && Store_Linear() && (phases < 1 || Store_Phase(phase_))) break;
    }
    wk::Unload_Dialog(D);
  }

 private:
  // Entry n of a variable list is element n - 1 here.
  std::vector<std::string> variables_;
  // The phase whose restraints are in the grids, and the one that Store_Phase is told to write.
  // Fill_Phase sets it.
  int phase_ = 1;

  // The order of the columns is a contract: the fill and store routines address cells by column
  // number, so a column put in or moved here has to be followed there.
  wk::Dialog_Layout Layout() const {
    using K = wk::Field_Kind;
    using C = wk::Cell_Kind;
    // The maximum is only the bound of the field; what can really be stored is tested later by
    // Count_Held.
    auto spin = [](int id, int row, int page, double max) {
      return wk::Field{.id = id, .kind = K::Integer, .row = row, .column = 1, .page = page,
                       .minimum = 0, .maximum = max, .step = 1};
    };
    auto label = [](int id, const char* text, int row, int page) {
      return wk::Field{.id = id, .kind = K::Label, .text = text, .row = row, .page = page};
    };
    auto grid = [](int id, int page, std::vector<wk::Grid_Column> columns) {
      return wk::Field{.id = id, .kind = K::Grid, .row = 3, .column_span = 3, .page = page,
                       .lines = 8, .columns = std::move(columns)};
    };
    const wk::Grid_Column variable{.title = "Variable", .kind = C::Choice, .items = variables_};
    std::vector<wk::Grid_Column> linear = {{.title = "Name"},
                                           {.title = "N. Coeff", .kind = C::Integer},
                                           {.title = "Value", .kind = C::Real, .decimals = 5},
                                           {.title = "Sigma", .kind = C::Real, .decimals = 5}};
    // Term i has its coefficient in column 3 + 2i and its variable in column 4 + 2i, after the
    // four fixed columns: term 1 uses columns 5 and 6, term 2 uses 7 and 8.
    for (int i = 1; i <= dm::Max_Restraint_Terms; ++i) {
      linear.push_back({.title = "Coeff " + std::to_string(i), .kind = C::Real, .decimals = 5});
      wk::Grid_Column v = variable;
      v.title = "Variable " + std::to_string(i);
      linear.push_back(v);
    }
    const wk::Grid_Column rotation{.title = "Rotation Part #2", .kind = C::Choice,
                                   .items = Rotation_Part_List()};
    // Only the title differs, so both rotation columns share the entry numbers that Operator_Entry
    // gives.
    wk::Grid_Column rotation3 = rotation;
    rotation3.title = "Rotarion Part #3";
    // The numbers given to the fields as their page follow the order of the titles in pages. The
    // phase field has a maximum of at least 1, so that its range is not reversed when the file has
    // no phase.
    return {
        .id = D,
        .title = "Restraints Information",
        .pages = {"Range Limits  Relations", "Linear Restraints Relations",
                  "Atoms distance restraints", "Atoms angle restraints",
                  "Magnetic momements restraints"},
        .fields =
            {{.id = 1506, .kind = K::Label, .text = "Phase:", .row = 0},
             {.id = Phase_Spin,
              .kind = K::Integer,
              .row = 0,
              .column = 1,
              .minimum = 1,
              .maximum = static_cast<double>(std::max(dm::Global(Document()).NPHASE, 1)),
              .step = 1},
             {.id = Phase_Name, .kind = K::Label, .row = 1, .column_span = 3},
             label(1216, "Number of  Range Limiting relations:", 2, 1),
             spin(Limit_Count, 2, 1, 100),
             grid(Limit_Grid, 1,
                  {variable,
                   {.title = "Low Limit", .kind = C::Real, .decimals = 5},
                   {.title = "High Limit", .kind = C::Real, .decimals = 5},
                   {.title = "Step", .kind = C::Real, .decimals = 5},
                   {.title = "BP", .kind = C::Check_Box}}),
             label(1372, "Number of linear restrains:", 2, 2),
             spin(Linear_Count, 2, 2, 100),
             grid(Linear_Grid, 2, linear),
             label(1259, "Number of Distance Restraints:", 2, 3),
             spin(Distance_Count, 2, 3, 100),
             grid(Distance_Grid, 3,
                  {{.title = "Atom #1"},
                   {.title = "Atom #2"},
                   rotation,
                   {.title = "C", .kind = C::Check_Box},
                   {.title = "Traslation #2"},
                   {.title = "Distance", .kind = C::Real, .decimals = 4},
                   {.title = "Sigma", .kind = C::Real, .decimals = 4}}),
             label(1260, "Number of Angle Restraints:", 2, 4),
             spin(Angle_Count, 2, 4, 100),
             grid(Angle_Grid, 4,
                  {{.title = "Atom #1"},
                   {.title = "Atom #2"},
                   {.title = "Atom #3"},
                   rotation,
                   {.title = "C", .kind = C::Check_Box},
                   rotation3,
                   {.title = "C", .kind = C::Check_Box},
                   {.title = "Traslation #2"},
                   {.title = "Traslation #3"},
                   {.title = "Angle", .kind = C::Real, .decimals = 4},
                   {.title = "Sigma", .kind = C::Real, .decimals = 4}}),
             label(1262, "Number of Magnetic Moment Restraints:", 2, 5),
             spin(Moment_Count, 2, 5, 100),
             grid(Moment_Grid, 5,
                  {{.title = "Atom"},
                   {.title = "Moment", .kind = C::Real, .decimals = 5},
                   {.title = "Sigma", .kind = C::Real, .decimals = 5}}),
             {.id = wk::OK_Button, .kind = K::Push_Button, .text = "OK", .row = 4, .closes = true},
             {.id = wk::Cancel_Button,
              .kind = K::Push_Button,
              .text = "Cancel",
              .row = 4,
              .column = 1,
              .closes = true}},
        .default_button = wk::OK_Button};
  }

  // The list entry of parameter number p: one phase, the first entry that
  // holds its name; several, the first equal to it; else the blank one.
  int Entry_Of_Number(int p) const {
    const dm::Dynamic_Arrays& a = dm::Arrays();
    // NAMPAR has no name for such a number, so the cell shows the blank entry.
    if (p < 1 || p > a.NAMPAR.Size()) return 1;
    const std::string name = Trimmed(std::string(a.NAMPAR(p).View()));
    // With one phase it is enough that a list name contains the recorded one, so a recorded name
    // that is shorter than the list's still matches.
    const bool one_phase = dm::Global(Document()).NPHASE == 1;
    // The search starts after the blank name, and an empty recorded name skips it: as a substring
    // it would match the first entry.
    for (std::size_t k = 1; k < variables_.size() && !name.empty(); ++k)
      if (one_phase ? variables_[k].find(name) != std::string::npos : Trimmed(variables_[k]) == name)
        return static_cast<int>(k) + 1;
    // A name the list does not hold (a file's own shorter name): the first
    // entry whose codeword carries the number.
    for (std::size_t k = 1; k < variables_.size(); ++k)
      if (Chosen_Number(static_cast<int>(k) + 1) == p) return static_cast<int>(k) + 1;
    // Nothing matched. The row then shows no variable, and storing refuses it until one is chosen.
    return 1;
  }

  // The parameter number of a chosen entry; nullopt for the blank entry or
  // a name that designates no refined codeword.
  std::optional<int> Chosen_Number(int entry) const {
    // Covers both the blank entry 1 and a choice of 0.
    if (entry < 2 || entry > static_cast<int>(variables_.size())) return std::nullopt;
    // The number is taken from the codeword that the name designates at this moment, not from a
    // table kept with the list.
    const float* code = Named_Code(variables_[entry - 1]);
    if (!code) return std::nullopt;
    const int n = Split_Code(*code).number;
    // The upper bound matters because Store_Limits uses the number as an index into VLIM1 and
    // VLIM2. A number below 1 means that the parameter is not refined.
    if (n < 1 || n > dm::Arrays().VLIM1.Size()) return std::nullopt;
    return n;
  }

  // Sets the rows of a grid and puts every variable cell back to the blank entry. It therefore has
  // to run before the cells are filled, as the fill routines do.
  void Size_Grid(int grid, int count, const std::vector<int>& variable_columns, bool relations) {
    wk::Enable_Field(D, grid, count > 0);
    // With a count of 0 the grid is greyed and its rows are left as they are.
    if (count <= 0) return;
    const int rows = std::min(count, Grid_Rows_Held);
    wk::Set_Grid_Rows(D, grid, rows);
    for (int r = 1; r <= rows; ++r) {
      if (relations) wk::Set_Grid_Row_Label(D, grid, r, Relation_Label(r));
      for (const int c : variable_columns) wk::Set_Cell_Choice(D, grid, r, c, 1);
    }
  }

  // Gives 6, 8, 10 and so on, the variable columns that Layout places at 4 + 2i.
  std::vector<int> Linear_Variable_Columns() const {
    std::vector<int> c;
    for (int i = 1; i <= dm::Max_Restraint_Terms; ++i) c.push_back(4 + 2 * i);
    return c;
  }

  void Fill_Limits() {
    const dm::Global_Control& g = dm::Global(Document());
    const dm::Dynamic_Arrays& a = dm::Arrays();
    // NRELL is cut to the size of ILI, so that the loop below does not read past the arrays.
    const int n = std::min<long long>(g.NRELL, a.ILI.Size());
    wk::Set_Field_Integer(D, Limit_Count, n);
    Size_Grid(Limit_Grid, n, {1}, true);
    for (int r = 1; r <= std::min(n, Grid_Rows_Held); ++r) {
      const int p = a.ILI(r);
      wk::Set_Cell_Choice(D, Limit_Grid, r, 1, Entry_Of_Number(p));
      // The two limits are kept by parameter number, whereas step and flag are kept by row. A
      // number outside the array leaves the limit cells unfilled.
      if (p >= 1 && p <= a.VLIM1.Size()) {
        wk::Set_Cell_Real(D, Limit_Grid, r, 2, a.VLIM1(p));
        wk::Set_Cell_Real(D, Limit_Grid, r, 3, a.VLIM2(p));
      }
      // The sign of the Step cell carries the VX flag: a DVX of 0.05 is shown as -0.05 when VX is
      // 1 and as 0.05 when it is 0. VX is a float, hence the threshold instead of a test for
      // equality.
      wk::Set_Cell_Real(D, Limit_Grid, r, 4, a.VX(r) > 0.01f ? -a.DVX(r) : a.DVX(r));
      wk::Set_Cell_Checked(D, Limit_Grid, r, 5, a.JPOUT(r) != 0);
    }
  }

  void Fill_Linear() {
    const dm::Global_Control& g = dm::Global(Document());
    // The clamp keeps the index within the fixed array of restraints, even if NLIN is negative or
    // too large.
    const int n = std::clamp(g.NLIN, 0, dm::N_LINC);
    wk::Set_Field_Integer(D, Linear_Count, n);
    Size_Grid(Linear_Grid, n, Linear_Variable_Columns(), true);
    for (int r = 1; r <= n; ++r) {
      const dm::Linear_Restraint& l = g.Linear_Restraints[r];
      wk::Set_Cell_Text(D, Linear_Grid, r, 1, l.Identifier);
      wk::Set_Cell_Integer(D, Linear_Grid, r, 2, l.N_Terms);
      wk::Set_Cell_Real(D, Linear_Grid, r, 3, l.Value);
      wk::Set_Cell_Real(D, Linear_Grid, r, 4, l.Sigma);
      for (int i = 1; i <= dm::Max_Restraint_Terms; ++i) {
        // The cells of terms beyond the count are closed: with 2 terms, columns 9 and 10 of the
        // third and all later ones take no input.
        if (i > l.N_Terms) {
          wk::Enable_Cell(D, Linear_Grid, r, 3 + 2 * i, false);
          wk::Enable_Cell(D, Linear_Grid, r, 4 + 2 * i, false);
          continue;
        }
        wk::Set_Cell_Real(D, Linear_Grid, r, 3 + 2 * i, l.Coefficient[i]);
        // The record holds a parameter number and the cell a list entry; Chosen_Number turns it
        // back when the row is stored.
        wk::Set_Cell_Choice(D, Linear_Grid, r, 4 + 2 * i, Entry_Of_Number(l.Parameter[i]));
      }
    }
  }

  // Puts the three components into one cell, from which Read_Translation reads them back. The
  // components are indexed from 1.
  static std::string Translation_Text(const dm::Real3& t, const char* format) {
    return Format_IO::Write(format, t[1], t[2], t[3]);
  }

  // Replaces what the phase grids show without storing it, so the caller has to store the phase on
  // show first. phase_ is set here so that a later store goes to the same phase.
  void Fill_Phase(int h) {
    phase_ = h;
    const dm::Phase_Record& ph = dm::Phase(Document(), h);
    wk::Set_Field_Text(D, Phase_Name, ph.Phase_Title);
    const int dis = std::clamp(ph.Dis, 0, dm::NCONST);
    wk::Set_Field_Integer(D, Distance_Count, dis);
    // These grids have no variable columns to blank and no relation labels, hence the empty list
    // and false.
    Size_Grid(Distance_Grid, dis, {}, false);
    for (int j = 1; j <= std::min(dis, Grid_Rows_Held); ++j) {
      const dm::Distance_Restraint_Record& r = ph.Distance_Restraint[j];
      wk::Set_Cell_Text(D, Distance_Grid, j, 1, r.Atom1);
      wk::Set_Cell_Text(D, Distance_Grid, j, 2, r.Atom2);
      // An operator of 0 shows as the blank entry, which Read_Operator will not accept until a
      // rotation is chosen.
      const Rotation_Entry e = Operator_Entry(r.Operator);
      wk::Set_Cell_Choice(D, Distance_Grid, j, 3, e.entry);
      wk::Set_Cell_Checked(D, Distance_Grid, j, 4, e.centre);
      wk::Set_Cell_Text(D, Distance_Grid, j, 5, Translation_Text(r.Translation, "(3f9.4)"));
      wk::Set_Cell_Real(D, Distance_Grid, j, 6, r.Target);
      wk::Set_Cell_Real(D, Distance_Grid, j, 7, r.Sigma);
    }
    // A phase holds angle or moment restraints, never both: the other
    // page is closed.
    const bool moments = Moment_Phase(h);
    wk::Enable_Dialog_Page(D, Angle_Page, !moments);
    wk::Enable_Dialog_Page(D, Moment_Page, moments);
    wk::Enable_Field(D, Angle_Count, !moments);
    wk::Enable_Field(D, Moment_Count, moments);
    // For a magnetic phase the angle count is shown as 0 whatever the record holds, and Size_Grid
    // then greys the grid.
    const int ang = moments ? 0 : std::clamp(ph.Ang, 0, dm::NCONST);
    wk::Set_Field_Integer(D, Angle_Count, ang);
    Size_Grid(Angle_Grid, ang, {}, false);
    for (int j = 1; j <= std::min(ang, Grid_Rows_Held); ++j) {
      const dm::Angle_Restraint_Record& r = ph.Angle_Restraint[j];
      wk::Set_Cell_Text(D, Angle_Grid, j, 1, r.Atom1);
      wk::Set_Cell_Text(D, Angle_Grid, j, 2, r.Atom2);
      wk::Set_Cell_Text(D, Angle_Grid, j, 3, r.Atom3);
      // The two operators belong to the second and third atom. For k = 1 the rotation, centre and
      // translation are in columns 4, 5 and 8; for k = 2 they are in 6, 7 and 9.
      for (int k = 1; k <= 2; ++k) {
        const Rotation_Entry e = Operator_Entry(r.Operators[k]);
        wk::Set_Cell_Choice(D, Angle_Grid, j, 2 + 2 * k, e.entry);
        wk::Set_Cell_Checked(D, Angle_Grid, j, 3 + 2 * k, e.centre);
        wk::Set_Cell_Text(D, Angle_Grid, j, 7 + k, Translation_Text(r.Translations[k], "(3f11.5)"));
      }
      wk::Set_Cell_Real(D, Angle_Grid, j, 10, r.Target);
      wk::Set_Cell_Real(D, Angle_Grid, j, 11, r.Sigma);
    }
    // The mirror of the angle count: 0 unless the phase is magnetic.
    const int mom = moments ? std::clamp(ph.Mom, 0, dm::NCONST) : 0;
    wk::Set_Field_Integer(D, Moment_Count, mom);
    Size_Grid(Moment_Grid, mom, {}, false);
    for (int j = 1; j <= std::min(mom, Grid_Rows_Held); ++j) {
      const dm::Moment_Restraint_Record& r = ph.Moment_Restraint[j];
      wk::Set_Cell_Text(D, Moment_Grid, j, 1, r.Item);
      wk::Set_Cell_Real(D, Moment_Grid, j, 2, r.Target);
      wk::Set_Cell_Real(D, Moment_Grid, j, 3, r.Sigma);
    }
  }

  // Handles the count fields and the phase field; a change in any other field is ignored. The
  // value is read as an integer before it is known which field changed, and is used only in the
  // cases where it is a count or a phase number.
  void Changed(const wk::Message& m) {
    const int n = static_cast<int>(wk::Field_Integer(D, m.value));
    switch (m.value) {
      case Limit_Count: Size_Grid(Limit_Grid, n, {1}, true); break;
      case Linear_Count: Size_Grid(Linear_Grid, n, Linear_Variable_Columns(), true); break;
      case Distance_Count: Size_Grid(Distance_Grid, n, {}, false); break;
      case Angle_Count: Size_Grid(Angle_Grid, n, {}, false); break;
      case Moment_Count: Size_Grid(Moment_Grid, n, {}, false); break;
      case Phase_Spin:
        // The phase shown is stored before another is shown; one that
        // cannot be stored stays.
        if (n == phase_) break;
        // Storing comes first because Fill_Phase overwrites the grids. If the rows are refused,
        // the phase field is set back to phase_, so that number and grids still belong together.
        if (Store_Phase(phase_))
          Fill_Phase(std::clamp(n, 1, dm::Global(Document()).NPHASE));
        else wk::Set_Field_Integer(D, Phase_Spin, phase_);
        break;
      default: break;
    }
  }

  // A count the grid or the records cannot hold is said.
  static bool Count_Held(int n, int limit, const std::string& what) {
    // A count equal to the limit is accepted; a negative one passes as well, since only the upper
    // bound is tested.
    if (n <= limit) return true;
    msg::Show_Info_Box("At most " + std::to_string(limit) + " " + what + " can be given");
    return false;
  }

  // Reads and checks all rows into a local list, then writes them. A fault in the last row thus
  // leaves NRELL and the arrays as they were.
  bool Store_Limits() {
    const int n = static_cast<int>(wk::Field_Integer(D, Limit_Count));
    dm::Dynamic_Arrays& a = dm::Arrays();
    // The limit is the smaller of the grid's rows and the size of ILI, because the rows are read
    // from the one and written to the other.
    if (!Count_Held(n, std::min<long long>(Grid_Rows_Held, a.ILI.Size()), "range-limit relations"))
      return false;
    // A checked row on its way from the grid to the arrays.
    struct Row {
      // The parameter number, already known to lie within VLIM1.
      int p;
      double low, high, step;
      bool bound;
    };
    std::vector<Row> rows;
    for (int r = 1; r <= n; ++r) {
      // The number is looked up again from the chosen name; a blank entry or a parameter without a
      // refined codeword is refused.
      const std::optional<int> p = Chosen_Number(wk::Cell_Choice(D, Limit_Grid, r, 1));
      if (!p) {
        msg::Show_Info_Box(Relation_Label(r) + ": the variable is not a refined parameter");
        return false;
      }
      const auto low = wk::Cell_Real(D, Limit_Grid, r, 2), high = wk::Cell_Real(D, Limit_Grid, r, 3),
                 step = wk::Cell_Real(D, Limit_Grid, r, 4);
      // A cell without a value gives an empty optional, and the row is refused instead of being
      // taken as 0.
      if (!low || !high || !step) {
        msg::Show_Info_Box("There are some fields undefined");
        return false;
      }
      rows.push_back({*p, *low, *high, *step, wk::Cell_Checked(D, Limit_Grid, r, 5)});
    }
    dm::Global(Document()).NRELL = n;
    for (int r = 1; r <= n; ++r) {
      const Row& row = rows[r - 1];
      a.ILI(r) = row.p;
      // Indexed by parameter and not by row: if two rows name the same variable, the limits of the
      // later row remain for both.
      a.VLIM1(row.p) = static_cast<float>(row.low);
      a.VLIM2(row.p) = static_cast<float>(row.high);
      // Undoes the sign convention of Fill_Limits: a step of -0.05 is stored as DVX 0.05 with VX
      // 1, and 0.05 as the same DVX with VX 0.
      a.DVX(r) = static_cast<float>(std::fabs(row.step));
      a.VX(r) = row.step < 0.0 ? 1.0f : 0.0f;
      a.JPOUT(r) = row.bound ? 1 : 0;
    }
    return true;
  }

  // Works like Store_Limits: the restraints are gathered in a list, and NLIN and the records
  // change only when every row has passed.
  bool Store_Linear() {
    const int n = static_cast<int>(wk::Field_Integer(D, Linear_Count));
    if (!Count_Held(n, dm::N_LINC, "linear restraints")) return false;
    std::vector<dm::Linear_Restraint> rows;
    for (int r = 1; r <= n; ++r) {
      // Starts from the record in place, so that whatever the grid does not give, such as terms
      // beyond the count, is kept.
      dm::Linear_Restraint l = dm::Global(Document()).Linear_Restraints[r];
      l.Identifier = wk::Cell_Text(D, Linear_Grid, r, 1).substr(0, dm::Linear_Restraint::Identifier_Width);
      const auto terms = wk::Cell_Integer(D, Linear_Grid, r, 2);
      const auto value = wk::Cell_Real(D, Linear_Grid, r, 3), sigma = wk::Cell_Real(D, Linear_Grid, r, 4);
      if (!terms || !value || !sigma) {
        msg::Show_Info_Box("There are some fields undefined");
        return false;
      }
      // A number of terms outside the range is brought to its nearest end without a message, so -1
      // becomes 0.
      l.N_Terms = static_cast<int>(std::clamp<long long>(*terms, 0, dm::Max_Restraint_Terms));
      l.Value = static_cast<float>(*value);
      l.Sigma = static_cast<float>(*sigma);
      // Only the terms counted are read; cells further to the right may be empty without the row
      // being refused.
      for (int i = 1; i <= l.N_Terms; ++i) {
        const auto c = wk::Cell_Real(D, Linear_Grid, r, 3 + 2 * i);
        if (!c) {
          msg::Show_Info_Box("There are some fields undefined");
          return false;
        }
        // Stored as a parameter number, so the restraint does not depend on the order of the list.
        const std::optional<int> p = Chosen_Number(wk::Cell_Choice(D, Linear_Grid, r, 4 + 2 * i));
        if (!p) {
          msg::Show_Info_Box(Relation_Label(r) + ": variable " + std::to_string(i) +
                             " is not a refined parameter");
          return false;
        }
        l.Coefficient[i] = static_cast<float>(*c);
        l.Parameter[i] = *p;
      }
      rows.push_back(l);
    }
    dm::Global(Document()).NLIN = n;
    for (int r = 1; r <= n; ++r) dm::Global(Document()).Linear_Restraints[r] = rows[r - 1];
    return true;
  }

  // An operator from its list cell and its centre box.
  static bool Read_Operator(int grid, int row, int column, int& op) {
    // The centre box is expected in the column just after the rotation, which Layout keeps for all
    // three rotation columns.
    const std::optional<int> o = Entry_Operator(wk::Cell_Choice(D, grid, row, column),
                                                wk::Cell_Checked(D, grid, row, column + 1));
    // Blank and heading entries end here, and op is left unchanged.
    if (!o) {
      msg::Show_Info_Box("Option no valid");
      return false;
    }
    op = *o;
    return true;
  }

  static bool Read_Translation(int grid, int row, int column, dm::Real3& t) {
    const std::string text = wk::Cell_Text(D, grid, row, column);
    // Cleared first, so that nothing of the old record remains if the cell is blank; a blank cell
    // is valid input.
    t = {};
    if (Trimmed(text).empty()) return true;
    // A result other than 0 means that the text could not be read as three numbers.
    if (Format_IO::Read_List(text, t[1], t[2], t[3]) != 0) {
      msg::Show_Info_Box("Three reals are expected");
      return false;
    }
    return true;
  }

  // Puts the values into out in the order of the columns given, so the callers find target and
  // sigma at 0 and 1. After a refusal out may hold only part of them and must not be used.
  static bool Read_Reals(int grid, int row, std::initializer_list<int> columns, std::vector<float>& out,
                         const char* message = "There are some fields undefined") {
    out.clear();
    for (const int c : columns) {
      const auto v = wk::Cell_Real(D, grid, row, c);
      if (!v) {
        msg::Show_Info_Box(message);
        return false;
      }
      out.push_back(static_cast<float>(*v));
    }
    return true;
  }

  // Writes the distance restraints and either the angle or the moment restraints of phase h. The
  // grids must be showing that phase, because the rows are taken from them whatever h is.
  bool Store_Phase(int h) {
    dm::Phase_Record& ph = dm::Phase(Document(), h);
    const int dis = static_cast<int>(wk::Field_Integer(D, Distance_Count));
    // The kind of restraint that the phase does not use gets a count of 0, and that 0 is also what
    // the record receives below.
    const int ang = Moment_Phase(h) ? 0 : static_cast<int>(wk::Field_Integer(D, Angle_Count));
    const int mom = Moment_Phase(h) ? static_cast<int>(wk::Field_Integer(D, Moment_Count)) : 0;
    // Both the rows of the grid and the size of the record arrays bound the counts.
    const int held = std::min(Grid_Rows_Held, dm::NCONST);
    if (!Count_Held(dis, held, "distance restraints") || !Count_Held(ang, held, "angle restraints") ||
        !Count_Held(mom, held, "moment restraints"))
      return false;
    std::vector<dm::Distance_Restraint_Record> distances;
    std::vector<float> v;
    for (int j = 1; j <= dis; ++j) {
      // A copy of the present record is changed, not the record itself, so a row refused later
      // does no harm to it.
      dm::Distance_Restraint_Record r = ph.Distance_Restraint[j];
      // Atom names are cut to four characters.
      r.Atom1 = wk::Cell_Text(D, Distance_Grid, j, 1).substr(0, 4);
      r.Atom2 = wk::Cell_Text(D, Distance_Grid, j, 2).substr(0, 4);
      // Evaluation stops at the first cell that is refused, so one message appears for a faulty
      // row.
      if (!Read_Operator(Distance_Grid, j, 3, r.Operator) ||
          !Read_Translation(Distance_Grid, j, 5, r.Translation) || !Read_Reals(Distance_Grid, j, {6, 7}, v))
        return false;
      r.Target = v[0], r.Sigma = v[1];
      distances.push_back(r);
    }
    std::vector<dm::Angle_Restraint_Record> angles;
    for (int j = 1; j <= ang; ++j) {
      dm::Angle_Restraint_Record r = ph.Angle_Restraint[j];
      r.Atom1 = wk::Cell_Text(D, Angle_Grid, j, 1).substr(0, 4);
      r.Atom2 = wk::Cell_Text(D, Angle_Grid, j, 2).substr(0, 4);
      r.Atom3 = wk::Cell_Text(D, Angle_Grid, j, 3).substr(0, 4);
      // Uses the same column formulas as Fill_Phase; the two have to be changed together.
      for (int k = 1; k <= 2; ++k)
        if (!Read_Operator(Angle_Grid, j, 2 + 2 * k, r.Operators[k]) ||
            !Read_Translation(Angle_Grid, j, 7 + k, r.Translations[k]))
          return false;
      if (!Read_Reals(Angle_Grid, j, {10, 11}, v)) return false;
      r.Target = v[0], r.Sigma = v[1];
      angles.push_back(r);
    }
    std::vector<dm::Moment_Restraint_Record> moments;
    for (int j = 1; j <= mom; ++j) {
      dm::Moment_Restraint_Record r = ph.Moment_Restraint[j];
      // The item is cut to two characters, unlike the atom names above.
      r.Item = wk::Cell_Text(D, Moment_Grid, j, 1).substr(0, 2);
      if (!Read_Reals(Moment_Grid, j, {2, 3}, v, "Fields undefined")) return false;
      r.Target = v[0], r.Sigma = v[1];
      moments.push_back(r);
    }
    // From here on nothing can be refused, so counts and rows change together.
    ph.Dis = dis;
    ph.Ang = ang;
    ph.Mom = mom;
    // Record j comes from element j - 1; records beyond the count are not cleared, and the count
    // alone ends the list.
    for (int j = 1; j <= dis; ++j) ph.Distance_Restraint[j] = distances[j - 1];
    for (int j = 1; j <= ang; ++j) ph.Angle_Restraint[j] = angles[j - 1];
    for (int j = 1; j <= mom; ++j) ph.Moment_Restraint[j] = moments[j - 1];
    return true;
  }
};

}  // namespace

// A new object for each opening, so the list of names is built again from the document as it then
// is.
void Dialog_Restraints() {
  Restraints dialog;
  dialog.Run();
}

}  // namespace Zintor::Dialogs
