// Oculane's settings dialogs: cells, space group, resolution, the 3D view's
// limits, the dynamic change of the cell, the electron-diffraction planes
// and the reciprocal cells drawn.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "reciprocal_viewer/oculane/oculane_init.h"
#include "reciprocal_viewer/oculane/oculane_plot.h"
#include "reciprocal_viewer/oculane/oculane_proc.h"
#include "symmetry/orbx_cell.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/format_io.h"
#include "text_math/orbx_messages.h"
#include "text_math/orbx_text.h"
#include "window_kit/window_kit.h"

namespace Oculane {

namespace {

namespace wk = Window_Kit;

// Places a closing button in row 9, below the rows used by the fields of the dialogs that call it.
// The closes flag sets it apart from Modeless_Button, which leaves that flag at its default.
wk::Field Button(int id, const char* text, int column) {
  wk::Field f{id, wk::Field_Kind::Push_Button, text, 9, column};
  f.closes = true;
  return f;
}

// Five decimals is a starting value: callers that need another precision overwrite decimals on the
// returned field, as the circle dialog (2) and the dynamic cell dialog (4 or 3) do.
wk::Field Real_Field(int id, int row, int column = 1) {
  wk::Field f{id, wk::Field_Kind::Real, "", row, column};
  f.decimals = 5;
  return f;
}

// Labels share id 0, so they cannot be addressed later. A label whose text changes at run time,
// such as the range labels of the dynamic dialog, has to be built with an id of its own.
wk::Field Label(const std::string& text, int row, int column, int span = 1) {
  return {0, wk::Field_Kind::Label, text, row, column, 1, span};
}

wk::Field Modeless_Button(int id, const char* text, int row, int column) {
  return {id, wk::Field_Kind::Push_Button, text, row, column};
}

// Cuts blanks at both ends and keeps the inner ones: "  P 21  " has b = 2 and its last non-blank
// at 5, so four characters, "P 21", remain. Tabs are not cut. A text of blanks alone has to return
// early, because substr would throw with b at npos.
std::string Trimmed(std::string t) {
  const auto b = t.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return t.substr(b, t.find_last_not_of(' ') - b + 1);
}

// Fortran-style layout with lengths to five decimals and angles to three. DIALOG_CELL parses this
// same text again on OK, so even an untouched line rebuilds the cell from the rounded numbers.
// Lengths below 10000 leave at least one blank in their 11 characters, which keeps neighbouring
// numbers apart.
std::string Cell_Line(const ORBX_Cell::Cell_Type& c) {
  return Format_IO::Write("(3f11.5,3f10.3)", c.lengths[0], c.lengths[1], c.lengths[2], c.angles[0],
                          c.angles[1], c.angles[2]);
}

// Six numbers of a text, or none.
std::optional<std::array<float, 6>> Six_Numbers(const std::string& text) {
  std::array<float, 6> v{};
  std::array<int, 6> iv{};
  int n = 0;
  ORBX_Text::GETNUM(text, v, iv, n);
  // The count n decides, not the values, since v starts as zeros and a short line would otherwise
  // pass as a cell with zero angles.
  if (n < 6) return std::nullopt;
  return v;
}

// Rebuilds the cell from six numbers; the library's message and the old
// cell when it refuses them.
void Build_Or_Restore(ORBX_Cell::Cell_Type& cell, const std::array<float, 6>& v,
                      const ORBX_Cell::Cell_Type& old) {
  // The error flag is library-wide state that outlives a call, so it is cleared first; a flag left
  // by an earlier refusal would make a good cell look refused.
  ORBX_Cell::Reset_Cell_Error();
  ORBX_Cell::Build_Cell_Metrics({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, cell);
  // Written as a negated "greater than" so that a NaN volume, for which each ordered comparison is
  // false, is refused along with zero and negative ones.
  if (ORBX_Cell::Cell_Error || !(cell.volume > 0.0f)) {
    ORBX_Messages::Show_Error_Box(ORBX_Cell::Cell_Error_Message.empty()
                                      ? std::string("The cell parameters give no cell")
                                      : ORBX_Cell::Cell_Error_Message);
    cell = old;
  }
}

// The space group from a symbol; the library's message and the old group
// when it refuses it.
void Set_Group_Or_Restore(const std::string& symbol) {
  Viewer_State& s = State();
  // Set_SpaceGroup writes straight into the shared state, so the copy has to be taken before the
  // call for the old group to be restorable.
  const auto old = s.Space_Group;
  ORBX_Space_Groups::Reset_Symmetry_Error();
  ORBX_Space_Groups::Set_SpaceGroup(symbol, s.Space_Group);
  if (ORBX_Space_Groups::Symmetry_Error) {
    ORBX_Messages::Show_Error_Box(ORBX_Space_Groups::Symmetry_Error_Message);
    s.Space_Group = old;
  }
}

}  // namespace

// Returns 0 when OK was pressed and -1 otherwise. The 0 says nothing about acceptance: a refused
// line has shown its message and left the old cell, and the status is still 0. The fields must be
// read before Unload_Dialog.
int DIALOG_CELL() {
  Viewer_State& s = State();
  wk::Dialog_Layout layout{Cell_Dialog, "Unit Cell Parameters", {}, {}, wk::OK_Button};
  layout.fields = {Label("Cell Parameters (1)", 0, 0),
                   {Dialog_Field::Cell_1, wk::Field_Kind::Text, "", 0, 1},
                   Label("Cell Parameters (2)", 1, 0),
                   {Dialog_Field::Cell_2, wk::Field_Kind::Text, "", 1, 1},
                   Label("Cell Parameters (3)", 2, 0),
                   {Dialog_Field::Cell_3, wk::Field_Kind::Text, "", 2, 1},
                   {Dialog_Field::Multiple_Cells, wk::Field_Kind::Check_Box,
                    "Use multiple unit cells for 3d representations. If not checked only the first "
                    "cell parameters are read.",
                    3, 0, 1, 2},
                   Button(wk::OK_Button, "OK", 0),
                   Button(wk::Cancel_Button, "Cancel", 1)};
  wk::Load_Dialog(layout);
  wk::Set_Field_Text(Cell_Dialog, Dialog_Field::Cell_1, Cell_Line(s.Cells[0]));
  // Copied before the dialog can change anything, as Build_Cell_Metrics later writes into
  // s.Cells[0] itself.
  const auto old = s.Cells[0];
  if (s.N_Cells > 1) wk::Set_Field_Text(Cell_Dialog, Dialog_Field::Cell_2, Cell_Line(s.Cells[1]));
  if (s.N_Cells > 2) wk::Set_Field_Text(Cell_Dialog, Dialog_Field::Cell_3, Cell_Line(s.Cells[2]));
  int status = -1;
  if (wk::Run_Dialog(Cell_Dialog) == wk::OK_Button) {
    status = 0;
    const bool multiple = wk::Field_Checked(Cell_Dialog, Dialog_Field::Multiple_Cells);
    const std::string first = wk::Field_Text(Cell_Dialog, Dialog_Field::Cell_1);
    // A blank first line keeps cell 1 without a message; a line with some text but fewer than six
    // numbers brings up the error box.
    if (!Trimmed(first).empty()) {
      if (const auto v = Six_Numbers(first))
        Build_Or_Restore(s.Cells[0], *v, old);
      else
        ORBX_Messages::Show_Error_Box("6 real numbers should be given for the cell parameters");
    }
    if (multiple) {
      const int fields[2] = {Dialog_Field::Cell_2, Dialog_Field::Cell_3};
      for (int k = 0; k < 2; ++k) {
        const std::string t = wk::Field_Text(Cell_Dialog, fields[k]);
        // Blank and short lines are both skipped silently here, unlike the first line. With Cell_2
        // filled and Cell_3 emptied, the pass k = 0 sets N_Cells to 2 and the pass k = 1 skips, so
        // a former count of 3 ends as 2.
        const auto v = Trimmed(t).empty() ? std::nullopt : Six_Numbers(t);
        if (!v) continue;
        // Each cell read counts the cells up to it: an emptied last field drops its cell.
        Build_Or_Restore(s.Cells[static_cast<std::size_t>(k + 1)], *v, old);
        s.N_Cells = k + 2;
      }
    }
    s.N_Cells = std::max(s.N_Cells, 1);
  }
  // Runs after Cancel too, so the reciprocal vectors and the status bar are refreshed from
  // whatever cell now stands.
  RECIP_CELL_3D();
  WRITE_CELL_STATUSBAR(s.Cells[0]);
  wk::Unload_Dialog(Cell_Dialog);
  return status;
}

// Returns 0 on OK and -1 otherwise. As with the cell dialog, 0 is also returned when the symbol
// was blank or refused and the old group stayed.
int DIALOG_SPACEGROUP() {
  Viewer_State& s = State();
  wk::Dialog_Layout layout{Group_Dialog, "Space Group", {}, {}, wk::OK_Button};
  layout.fields = {Label("Space Group Symbol or number", 0, 0),
                   {Dialog_Field::Group_Symbol, wk::Field_Kind::Text, "", 0, 1},
                   Button(wk::OK_Button, "OK", 0),
                   Button(wk::Cancel_Button, "Cancel", 1)};
  wk::Load_Dialog(layout);
  wk::Set_Field_Text(Group_Dialog, Dialog_Field::Group_Symbol,
                     Trimmed(s.Space_Group.HM_Symbol).substr(0, 20));
  int status = -1;
  if (wk::Run_Dialog(Group_Dialog) == wk::OK_Button) {
    status = 0;
    // The text is cut to 30 characters before trimming, so leading blanks count towards that
    // length.
    const std::string t =
        Trimmed(wk::Field_Text(Group_Dialog, Dialog_Field::Group_Symbol).substr(0, 30));
    if (!t.empty()) Set_Group_Or_Restore(t);
  }
  WRITE_SPGR_STATUSBAR(s.Space_Group);
  wk::Unload_Dialog(Group_Dialog);
  return status;
}

int DIALOG_DMIN() {
  Viewer_State& s = State();
  using namespace Dialog_Field;
  wk::Dialog_Layout layout{Dmin_Dialog, "Resolution and Wavelength", {}, {}, wk::OK_Button};
  layout.fields = {{0, wk::Field_Kind::Label, "D_Min (Angstroms)", 0, 0},
                   Real_Field(D_Min, 0),
                   {0, wk::Field_Kind::Label, "D_Max (Angstroms)", 1, 0},
                   Real_Field(D_Max, 1),
                   {0, wk::Field_Kind::Label, "Wavelength", 2, 0},
                   Real_Field(Wavelength, 2),
                   Button(wk::OK_Button, "OK", 0),
                   Button(wk::Cancel_Button, "Cancel", 1)};
  wk::Load_Dialog(layout);
  wk::Set_Field_Real(Dmin_Dialog, D_Min, s.D_min);
  wk::Set_Field_Real(Dmin_Dialog, D_Max, s.D_max);
  wk::Set_Field_Real(Dmin_Dialog, Wavelength, s.Wavelength);
  // Kept to tell whether the resolution became finer, which decides below whether the view limits
  // are reset.
  const float old = s.D_min;
  int status = -1;
  if (wk::Run_Dialog(Dmin_Dialog) == wk::OK_Button) {
    status = 0;
    const float d_min = wk::Field_Real(Dmin_Dialog, D_Min);
    // A resolution that is not a positive d-spacing would give no lattice
    // and divisions by zero: the old one stays.
    if (d_min > 0.0f) s.D_min = d_min;
    s.D_max = wk::Field_Real(Dmin_Dialog, D_Max);
    s.Wavelength = wk::Field_Real(Dmin_Dialog, Wavelength);
    // A smaller D_min reaches further out in reciprocal space, so the box is widened to hold the
    // new points: going from 1.0 to 0.5 sets each axis to -2..2. This replaces limits the user had
    // typed. A larger or equal D_min leaves the limits as they are.
    if (s.D_min < old)
      for (auto& lim : s.XYZ_Limits) lim = {-1.0f / s.D_min, 1.0f / s.D_min};
  }
  wk::Unload_Dialog(Dmin_Dialog);
  return status;
}

// Edits the box, in reciprocal Angstroms, that bounds the 3D view. Returns 0 on OK and -1
// otherwise. Grid rows and columns count from 1 while XYZ_Limits counts from 0, hence the + 1 in
// each cell access.
int DIALOG_LIMITS_XYZ() {
  Viewer_State& s = State();
  using namespace Dialog_Field;
  wk::Dialog_Layout layout{Limits_Dialog, "XYZ Limits", {}, {}, wk::OK_Button};
  wk::Field grid{Limits_Grid, wk::Field_Kind::Grid, "", 1, 0, 1, 2};
  grid.lines = 3;
  grid.columns = {{"Minimum", wk::Cell_Kind::Real}, {"Maximum", wk::Cell_Kind::Real}};
  layout.fields = {{0, wk::Field_Kind::Label,
                    "Limits in reciprocal Angstroms along Cartesian XYZ axes.                "
                    "Default values:( -1/dmin, +1/dmin)",
                    0, 0, 1, 2},
                   grid,
                   {Default_Limits, wk::Field_Kind::Check_Box, "Default Values", 2, 0},
                   Button(wk::OK_Button, "OK", 0),
                   Button(wk::Cancel_Button, "Cancel", 1)};
  wk::Load_Dialog(layout);
  wk::Set_Grid_Rows(Limits_Dialog, Limits_Grid, 3);
  static constexpr const char* Rows[] = {"X", "Y", "Z"};
  for (int r = 0; r < 3; ++r) {
    wk::Set_Grid_Row_Label(Limits_Dialog, Limits_Grid, r + 1, Rows[r]);
    for (int c = 0; c < 2; ++c)
      wk::Set_Cell_Real(Limits_Dialog, Limits_Grid, r + 1, c + 1,
                        s.XYZ_Limits[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
  }
  int status = -1;
  if (wk::Run_Dialog(Limits_Dialog) == wk::OK_Button) {
    status = 0;
    // The check box wins over the grid: numbers typed in the cells are ignored when it is ticked.
    // With D_min = 0.8 each axis becomes -1.25..1.25.
    if (wk::Field_Checked(Limits_Dialog, Default_Limits)) {
      for (auto& lim : s.XYZ_Limits) lim = {-1.0f / s.D_min, 1.0f / s.D_min};
    } else {
      // A cell that yields no number keeps the limit it had, so the grid may be filled in part.
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
          if (const auto v = wk::Cell_Real(Limits_Dialog, Limits_Grid, r + 1, c + 1))
            s.XYZ_Limits[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] =
                static_cast<float>(*v);
    }
  }
  wk::Unload_Dialog(Limits_Dialog);
  return status;
}

// ---- the dynamic change of cell 1 ---------------------------------------------------

namespace {

// Working values of the dynamic cell dialog, kept between its callbacks. Index k means a, b, c,
// alpha, beta, gamma in every array here and in the field id tables below, so their orders must
// stay in step.
struct Dynamic_Cell_State {
  std::array<float, 6> cell{5, 5, 5, 90, 90, 90};
  // What a trackbar at position 0 stands for. Moves are reckoned from it and not from the last
  // value, so repeated moves do not add up.
  std::array<float, 6> reference{5, 5, 5, 90, 90, 90};
  // Trackbar steps that make up 100% of the reference: with 100 one step is 1%, with 1000 it is
  // 0.1%.
  std::array<float, 6> divisor{100, 100, 100, 100, 100, 100};
  std::string system;
};
// The static object outlives the dialog, so values from an earlier opening are still there until
// DYNAMICCELL_INITVALUES overwrites them.
Dynamic_Cell_State& Dynamic() {
  static Dynamic_Cell_State d;
  return d;
}

// Fields of the six parameters a, b, c, alpha, beta, gamma.
constexpr std::array<int, 6> Value_Fields{1051, 1052, 1053, 1054, 1055, 1056};
constexpr std::array<int, 6> Track_Fields{1057, 1058, 1059, 1060, 1061, 1062};
// These ids do not rise with k: c has 1510 and alpha 1509. The label tables are out of order too,
// so a field has to be found by its position in the table and not by arithmetic on its id.
constexpr std::array<int, 6> Fine_Fields{1507, 1508, 1510, 1509, 1511, 1512};
constexpr std::array<int, 6> Minus_Labels{1513, 1514, 1516, 1515, 1518, 1517};
constexpr std::array<int, 6> Plus_Labels{1524, 1523, 1522, 1521, 1520, 1519};
constexpr int Symbol_Field = 1050;

// The range a trackbar end reaches: 50 steps over the divisor.
std::string Range_Text(float divisor) {
  // The 50 is the trackbar's end position set in DIALOG_DYNAMIC_CELL, and the two must change
  // together. A divisor of 100 gives "50%", 1000 gives "5%" and 200 gives "25%".
  std::ostringstream t;
  t << 50.0f / divisor * 100.0f << "%";
  return t.str();
}

void Put_Range_Labels(int k) {
  const std::string range = Range_Text(Dynamic().divisor[static_cast<std::size_t>(k)]);
  wk::Set_Field_Text(Dynamic_Cell_Dialog, Minus_Labels[static_cast<std::size_t>(k)], "-" + range);
  wk::Set_Field_Text(Dynamic_Cell_Dialog, Plus_Labels[static_cast<std::size_t>(k)], "+" + range);
}

// Which parameters move freely in the crystal system.
std::array<bool, 6> Free_Parameters(const std::string& system) {
  if (system == "Triclinic") return {true, true, true, true, true, true};
  // Monoclinic is taken with b as the unique axis, so beta, index 4, is the free angle.
  if (system == "Monoclinic") return {true, true, true, false, true, false};
  if (system == "Orthorhombic") return {true, true, true, false, false, false};
  if (system == "Tetragonal" || system == "Trigonal" || system == "Hexagonal")
    return {true, false, true, false, false, false};
  if (system == "Cubic") return {true, false, false, false, false, false};
  // An unknown or empty system gives all false, which DYNAMICCELL_CONFIGDIALOG takes as the sign
  // that it is not known.
  return {};
}

// Counterpart of Free_Parameters: what that table marks as not free is set here, so a change to
// one needs the same change in the other. Hexagonal turns 5, 6, 8, 80, 80, 80 into 5, 5, 8, 90,
// 90, 120. Triclinic and unknown systems pass through unchanged.
void Apply_Ties(std::array<float, 6>& c, const std::string& system) {
  if (system == "Monoclinic") {
    c[3] = c[5] = 90.0f;
  } else if (system == "Orthorhombic") {
    c[3] = c[4] = c[5] = 90.0f;
  } else if (system == "Tetragonal") {
    c[1] = c[0];
    c[3] = c[4] = c[5] = 90.0f;
  } else if (system == "Trigonal" || system == "Hexagonal") {
    c[1] = c[0];
    c[3] = c[4] = 90.0f;
    c[5] = 120.0f;
  } else if (system == "Cubic") {
    c[1] = c[2] = c[0];
    c[3] = c[4] = c[5] = 90.0f;
  }
}

// The name is compared exactly with words such as "Cubic", so padding blanks have to go first.
std::string Group_System() { return Trimmed(State().Space_Group.Crystal_System); }

}  // namespace

// Fills the fields from the shared state, not from Dynamic(), so the dialog shows the cell and
// group in force.
void DYNAMICCELL_PUTDIALOGVALUES() {
  const Viewer_State& s = State();
  wk::Set_Field_Text(Dynamic_Cell_Dialog, Symbol_Field,
                     Trimmed(s.Space_Group.HM_Symbol).substr(0, 20));
  const auto& c = s.Cells[0];
  const std::array<float, 6> v{c.lengths[0], c.lengths[1], c.lengths[2],
                               c.angles[0],  c.angles[1],  c.angles[2]};
  for (std::size_t k = 0; k < 6; ++k)
    wk::Set_Field_Real(Dynamic_Cell_Dialog, Value_Fields[k], v[k]);
}

// Needs the dialog loaded, as it writes to its fields. It has to run before
// DYNAMICCELL_CONFIGDIALOG, which applies the ties to the d.cell filled here.
void DYNAMICCELL_INITVALUES() {
  Dynamic_Cell_State& d = Dynamic();
  for (std::size_t k = 0; k < 6; ++k) {
    wk::Set_Field_Checked(Dynamic_Cell_Dialog, Fine_Fields[k], false);
    d.divisor[k] = 100.0f;
    Put_Range_Labels(static_cast<int>(k));
  }
  d.system = Group_System();
  DYNAMICCELL_PUTDIALOGVALUES();
  const auto& c = State().Cells[0];
  d.cell = {c.lengths[0], c.lengths[1], c.lengths[2], c.angles[0], c.angles[1], c.angles[2]};
  // The current cell becomes the centre of the trackbars, so position 0 stands for the unchanged
  // parameters.
  d.reference = d.cell;
}

void DYNAMICCELL_CONFIGDIALOG() {
  Dynamic_Cell_State& d = Dynamic();
  wk::Set_Field_Text(Dynamic_Cell_Dialog, Symbol_Field,
                     Trimmed(State().Space_Group.HM_Symbol).substr(0, 20));
  d.system = Group_System();
  // Everything is locked first and the free parameters are opened afterwards, so a parameter that
  // was free in the former system does not stay open in the new one.
  for (std::size_t k = 0; k < 6; ++k) {
    wk::Enable_Field(Dynamic_Cell_Dialog, Track_Fields[k], false);
    wk::Set_Field_Read_Only(Dynamic_Cell_Dialog, Fine_Fields[k], true);
  }
  const std::array<bool, 6> free = Free_Parameters(d.system);
  const bool known = std::any_of(free.begin(), free.end(), [](bool f) { return f; });
  // In an unknown system the trackbars stay disabled and the value fields keep the state they had.
  if (!known) return;
  for (std::size_t k = 0; k < 6; ++k) {
    wk::Set_Field_Read_Only(Dynamic_Cell_Dialog, Value_Fields[k], !free[k]);
    if (free[k]) {
      wk::Enable_Field(Dynamic_Cell_Dialog, Value_Fields[k], true);
      wk::Enable_Field(Dynamic_Cell_Dialog, Track_Fields[k], true);
      wk::Set_Field_Read_Only(Dynamic_Cell_Dialog, Fine_Fields[k], false);
    }
  }
  // Changes the working copy and, below, the fields, but not s.Cells[0]; the shared cell follows
  // when DYNAMICCELL_GETDIALOGVALUES next reads those fields.
  Apply_Ties(d.cell, d.system);
  // The tied fields show the values they are tied to.
  for (std::size_t k = 0; k < 6; ++k)
    if (!free[k]) wk::Set_Field_Real(Dynamic_Cell_Dialog, Value_Fields[k], d.cell[k]);
}

// Carries the dialog's fields into the shared state: group first, then the system it implies, then
// the tied cell and its reciprocal vectors. A refused symbol or cell is dealt with in the helpers,
// which show the message and restore the old one, so it does not come out through error or
// message.
void DYNAMICCELL_GETDIALOGVALUES(bool& error, std::string& message) {
  Viewer_State& s = State();
  Dynamic_Cell_State& d = Dynamic();
  error = true;
  message.clear();
  const std::string symbol =
      Trimmed(wk::Field_Text(Dynamic_Cell_Dialog, Symbol_Field).substr(0, 80));
  // The group is looked up again just when the text differs from the one in force, which spares
  // the work on each trackbar move.
  if (!symbol.empty() && symbol != Trimmed(s.Space_Group.HM_Symbol)) Set_Group_Or_Restore(symbol);
  d.system = Group_System();
  for (std::size_t k = 0; k < 6; ++k)
    d.cell[k] = wk::Field_Real(Dynamic_Cell_Dialog, Value_Fields[k]);
  // Ties come after reading, so a tied field holding an outdated number cannot reach the cell: in
  // a cubic group b and c are taken from a whatever their fields say.
  Apply_Ties(d.cell, d.system);
  const auto old = s.Cells[0];
  Build_Or_Restore(s.Cells[0], d.cell, old);
  s.N_Cells = std::max(s.N_Cells, 1);
  // Copied before RECIP_CELL_3D, so the turn applied below is the one that held on entry, whatever
  // that call does to the state.
  const Mat3 turned = s.Cell_Matrix;
  RECIP_CELL_3D();
  // Cell 1 keeps the orientation the view has turned it to.
  for (std::size_t j = 1; j < 4; ++j) {
    // A copy of the vector, because all three components of the product need the unturned values.
    // Each t[r] is row r of the matrix times v.
    const Vec3 v = s.Cell_Vectors_B[0][j];
    Vec3 t{};
    for (std::size_t r = 0; r < 3; ++r)
      t[r] = turned[r][0] * v[0] + turned[r][1] * v[1] + turned[r][2] * v[2];
    s.Cell_Vectors_B[0][j] = t;
  }
  s.Cell_Vectors_A[0] = s.Cell_Vectors_B[0];
  WRITE_CELL_STATUSBAR(s.Cells[0]);
  error = false;
}

// Loads, fills, configures and then shows the dialog, in that order, since the two middle steps
// write to its fields. It is not unloaded here; later input arrives through the Dynamic_Cell_
// handlers below.
void DIALOG_DYNAMIC_CELL() {
  wk::Dialog_Layout layout{Dynamic_Cell_Dialog, "Dynamic Change of Unit Cell", {}, {}, 0};
  // The symbol is applied once it is typed in full, not at every key.
  wk::Field symbol{Symbol_Field, wk::Field_Kind::Text, "", 0, 1, 1, 2};
  symbol.report_when_done = true;
  layout.fields = {Label("Space group :", 0, 0), symbol, Label("Cell parameters", 1, 0),
                   Label("0%", 1, 3), Label("Fine", 1, 5)};
  static constexpr const char* Names[] = {"a :", "b :", "c :", "alpha :", "beta :", "gamma :"};
  for (std::size_t k = 0; k < 6; ++k) {
    // Rows 0 and 1 hold the symbol and the headings, so the six parameters take rows 2 to 7 and
    // the Close button row 8.
    const int row = static_cast<int>(k) + 2;
    layout.fields.push_back(Label(Names[k], row, 0));
    wk::Field value = Real_Field(Value_Fields[k], row);
    value.decimals = k < 3 ? 4 : 3;
    // Bounds keep lengths above zero and angles within 1 to 179 degrees, away from the flat angles
    // 0 and 180; c is allowed to be far shorter than a and b.
    value.minimum = k < 3 ? (k == 2 ? 0.00001 : 0.5) : 1.0;
    value.maximum = k < 3 ? 1000.0 : 179.0;
    layout.fields.push_back(value);
    layout.fields.push_back({Minus_Labels[k], wk::Field_Kind::Label, "", row, 2});
    wk::Field track{Track_Fields[k], wk::Field_Kind::Track_Bar, "0", row, 3};
    // The ends at 50 steps on each side are what Range_Text counts on for the percentages beside
    // the bar.
    track.minimum = -50;
    track.maximum = 50;
    track.step = 1;
    layout.fields.push_back(track);
    layout.fields.push_back({Plus_Labels[k], wk::Field_Kind::Label, "", row, 4});
    layout.fields.push_back({Fine_Fields[k], wk::Field_Kind::Check_Box, "", row, 5});
  }
  layout.fields.push_back(Modeless_Button(wk::Cancel_Button, "Close", 8, 5));
  wk::Load_Dialog(layout);
  DYNAMICCELL_INITVALUES();
  DYNAMICCELL_CONFIGDIALOG();
  wk::Show_Dialog(Dynamic_Cell_Dialog);
}

// Works out the new value, writes it to the fields and lets DYNAMICCELL_GETDIALOGVALUES read them
// back, so dragging and typing reach the cell by the same path. Ids that belong to no trackbar are
// ignored.
void Dynamic_Cell_Track_Moved(int field) {
  Dynamic_Cell_State& d = Dynamic();
  const auto it = std::find(Track_Fields.begin(), Track_Fields.end(), field);
  if (it == Track_Fields.end()) return;
  const auto k = static_cast<std::size_t>(it - Track_Fields.begin());
  const auto pos = static_cast<int>(wk::Field_Integer(Dynamic_Cell_Dialog, field));
  // With a reference of 5 and position 10, a divisor of 100 gives 5 * 1.1 = 5.5, and the fine
  // divisor 1000 gives 5.05. The position is cast to float, since an integer division would drop
  // the fraction.
  const float value = d.reference[k] * (static_cast<float>(pos) / d.divisor[k] + 1.0f);
  const std::string& sys = d.system;
  const bool tri = sys == "Triclinic", mono = sys == "Monoclinic", ortho = sys == "Orthorhombic";
  const bool four_six = sys == "Tetragonal" || sys == "Trigonal" || sys == "Hexagonal";
  const bool cubic = sys == "Cubic";
  auto put = [&](std::size_t j, float v) {
    wk::Set_Field_Real(Dynamic_Cell_Dialog, Value_Fields[j], v);
  };
  bool moves = false;
  // The same freedoms as in Free_Parameters, spelt out by index; the two have to agree, or an
  // enabled trackbar would have no effect.
  switch (k) {
    case 0:
      moves = tri || mono || ortho || four_six || cubic;
      break;
    case 1:
      moves = tri || mono || ortho;
      break;
    case 2:
      moves = tri || mono || ortho || four_six;
      break;
    case 3:
    case 5:
      moves = tri;
      break;
    case 4:
      moves = tri || mono;
      break;
    default:
      break;
  }
  if (moves) {
    put(k, value);
    // Moving a drags the tied lengths along: b for the four- and six-fold systems, b and c for
    // cubic. Apply_Ties would fix the cell alone, but the fields and trackbars of b and c would
    // still show the old values.
    if (k == 0 && (four_six || cubic)) {
      wk::Set_Field_Integer(Dynamic_Cell_Dialog, Track_Fields[1], pos);
      put(1, value);
      if (cubic) {
        wk::Set_Field_Integer(Dynamic_Cell_Dialog, Track_Fields[2], pos);
        put(2, value);
      }
    }
  }
  bool error = false;
  std::string message;
  DYNAMICCELL_GETDIALOGVALUES(error, message);
}

void Dynamic_Cell_Symbol_Typed() {
  // The typed symbol is applied first, so that the ties and field states
  // follow the new group.  A refused one has shown the library's message;
  // the field then shows the group kept, which the second read leaves be.
  bool error = false;
  std::string message;
  DYNAMICCELL_GETDIALOGVALUES(error, message);
  // Going from a tetragonal 5, 5, 8 to a cubic group, the first read ties c to 5 in d.cell, this
  // call writes 5 into the c field and locks it, and the second read finds fields that agree with
  // the cell.
  DYNAMICCELL_CONFIGDIALOG();
  DYNAMICCELL_GETDIALOGVALUES(error, message);
}

// Ticking and unticking both recentre the trackbar on the present value, so changing the step size
// does not make the parameter jump. With reference 5 and position 20 the cell holds 6; after
// ticking, 6 is the reference and one step is 0.006.
void Dynamic_Cell_Fine_Toggled(int field) {
  Dynamic_Cell_State& d = Dynamic();
  const auto it = std::find(Fine_Fields.begin(), Fine_Fields.end(), field);
  if (it == Fine_Fields.end()) return;
  const auto k = static_cast<std::size_t>(it - Fine_Fields.begin());
  d.reference[k] = d.cell[k];
  wk::Set_Field_Integer(Dynamic_Cell_Dialog, Track_Fields[k], 0);
  const bool fine = wk::Field_Checked(Dynamic_Cell_Dialog, field);
  // A fine step is 0.1% for lengths and 0.5% for angles; a normal step is 1% for both.
  d.divisor[k] = fine ? (k < 3 ? 1000.0f : 200.0f) : 100.0f;
  Put_Range_Labels(static_cast<int>(k));
}

// ---- the electron-diffraction planes and the reciprocal cells ------------------------------

void DIALOG_ED_ANGLES() {
  const Viewer_State& s = State();
  using namespace Dialog_Field;
  wk::Dialog_Layout layout{ED_Angles_Dialog, "Angles between ED reciprocal planes", {}, {}, 0};
  wk::Field grid{ED_Grid, wk::Field_Kind::Grid, "", 1, 0, 1, 4};
  grid.lines = Max_ED_Planes;
  grid.columns = {{"Label of the Reciprocal Plane", wk::Cell_Kind::Text},
                  {"Basis Vectors", wk::Cell_Kind::Text},
                  {"", wk::Cell_Kind::Check_Box},
                  {"Angle", wk::Cell_Kind::Real},
                  {"Indices of basis vectors", wk::Cell_Kind::Text},
                  {"Zone Axis", wk::Cell_Kind::Text}};
  wk::Field spin{ED_Plane_Number, wk::Field_Kind::Integer, "1", 3, 2};
  spin.minimum = 1;
  spin.step = 1;
  layout.fields = {
      Label("Check box for visualize the plane. Change the angle at your will.", 0, 0, 4),
      grid,
      {ED_Check_All, wk::Field_Kind::Check_Box, "Check All", 2, 0},
      {ED_All_Except, wk::Field_Kind::Check_Box, "UnCheck all except plane #", 3, 0, 1, 2},
      spin,
      Label("Calculate unit cell and index all the planes", 4, 0, 2),
      Modeless_Button(ED_Calculate_Cell, "Calculate Cell", 4, 2),
      Modeless_Button(Exit_Button, "Exit", 4, 3)};
  wk::Load_Dialog(layout);
  // All rows exist and carry a number, while the loop below fills those of the planes present,
  // capped so that a larger N_ED_Planes cannot run past the grid.
  wk::Set_Grid_Rows(ED_Angles_Dialog, ED_Grid, Max_ED_Planes);
  for (int i = 0; i < Max_ED_Planes; ++i)
    wk::Set_Grid_Row_Label(ED_Angles_Dialog, ED_Grid, i + 1, std::to_string(i + 1));
  for (int i = 0; i < std::min(s.N_ED_Planes, Max_ED_Planes); ++i) {
    const ED_Plane& p = s.ED_Planes[static_cast<std::size_t>(i)];
    std::string label = s.Plane_Labels[static_cast<std::size_t>(i)];
    // A label of blanks alone works too: find_last_not_of gives npos, npos + 1 wraps to 0, and the
    // label becomes empty.
    label = label.substr(0, label.find_last_not_of(' ') + 1);
    wk::Set_Cell_Text(ED_Angles_Dialog, ED_Grid, i + 1, 1, label);
    wk::Set_Cell_Text(ED_Angles_Dialog, ED_Grid, i + 1, 2,
                      Format_IO::Write("(2f8.4,f8.2)", p.U1_Length, p.U2_Length, p.Basis_Angle));
    wk::Set_Cell_Checked(ED_Angles_Dialog, ED_Grid, i + 1, 3, p.Plane_Active);
    wk::Set_Cell_Real(ED_Angles_Dialog, ED_Grid, i + 1, 4, p.Reference_Angle);
  }
  wk::Show_Dialog(ED_Angles_Dialog);
}

// Stores the grid in the planes first and then has GEN_CARTESIAN_ED work on them, so its points
// follow the new flags and angles.
void READ_DIALOG_ED_ANGLES() {
  Viewer_State& s = State();
  using namespace Dialog_Field;
  for (int i = 0; i < std::min(s.N_ED_Planes, Max_ED_Planes); ++i) {
    ED_Plane& p = s.ED_Planes[static_cast<std::size_t>(i)];
    p.Plane_Active = wk::Cell_Checked(ED_Angles_Dialog, ED_Grid, i + 1, 3);
    // The angle is taken for ticked planes alone; an unticked plane keeps its former angle, and so
    // does a ticked one whose cell holds no finite number.
    if (p.Plane_Active)
      if (const auto a = wk::Cell_Real(ED_Angles_Dialog, ED_Grid, i + 1, 4))
        if (std::isfinite(*a)) p.Reference_Angle = static_cast<float>(*a);
  }
  GET_ROTMAT();
  GEN_CARTESIAN_ED(s.ED_Planes, s.N_ED_Planes, s.D_min, &s.View_Matrix);
}

void DIALOG_RECIP_CELLS() {
  const Viewer_State& s = State();
  using namespace Dialog_Field;
  wk::Dialog_Layout layout{Recip_Cells_Dialog, "Reciprocal Cells Settings", {}, {}, 0};
  // Builds a one-row grid with six check boxes; the loop further down sets the first three at
  // most, one for each cell present.
  auto check_grid = [](int id, int row) {
    wk::Field g{id, wk::Field_Kind::Grid, "", row, 1, 1, 3};
    g.lines = 1;
    for (int c = 1; c <= 6; ++c) g.columns.push_back({std::to_string(c), wk::Cell_Kind::Check_Box});
    return g;
  };
  wk::Field ranges{Cell_Range_Grid, wk::Field_Kind::Grid, "", 2, 1, 1, 3};
  ranges.lines = 6;
  ranges.columns = {
      {"X", wk::Cell_Kind::Integer}, {"Y", wk::Cell_Kind::Integer}, {"Z", wk::Cell_Kind::Integer}};
  layout.fields = {Label("Plotting Units Cells", 0, 0),
                   check_grid(Cells_Shown_Grid, 0),
                   Label("Movement Selection", 1, 0),
                   check_grid(Cells_Moving_Grid, 1),
                   Label("Cell-1 (range)\nCell-2 (range)\nCell-3 (range)", 2, 0),
                   ranges,
                   Modeless_Button(Exit_Button, "Exit", 3, 3)};
  wk::Load_Dialog(layout);
  wk::Set_Grid_Rows(Recip_Cells_Dialog, Cell_Range_Grid, 6);
  for (int c = 0; c < 3; ++c) {
    wk::Set_Grid_Row_Label(Recip_Cells_Dialog, Cell_Range_Grid, 2 * c + 1,
                           "Cell-" + std::to_string(c + 1) + " Min");
    wk::Set_Grid_Row_Label(Recip_Cells_Dialog, Cell_Range_Grid, 2 * c + 2,
                           "Cell-" + std::to_string(c + 1) + " Max");
  }
  for (int c = 0; c < std::clamp(s.N_Cells, 0, 3); ++c) {
    wk::Set_Cell_Checked(Recip_Cells_Dialog, Cells_Shown_Grid, 1, c + 1,
                         s.Cell_Shown[static_cast<std::size_t>(c)]);
    wk::Set_Cell_Checked(Recip_Cells_Dialog, Cells_Moving_Grid, 1, c + 1,
                         s.Cell_Movable[static_cast<std::size_t>(c)]);
  }
  // Cell_Ranges holds, for each cell, the pairs min, max of X, Y and Z in one row of six. The
  // maximum of Z for cell 2 has c = 1, axis = 2, end = 1: grid row 4, column 3, and index 5.
  for (int c = 0; c < 3; ++c)
    for (int axis = 0; axis < 3; ++axis)
      for (int end = 0; end < 2; ++end)
        wk::Set_Cell_Integer(
            Recip_Cells_Dialog, Cell_Range_Grid, 2 * c + end + 1, axis + 1,
            s.Cell_Ranges[static_cast<std::size_t>(c)][static_cast<std::size_t>(2 * axis + end)]);
  wk::Show_Dialog(Recip_Cells_Dialog);
}

// Reads back the ranges of the cells present; the check grids are not read here. The index
// arithmetic undoes that of DIALOG_RECIP_CELLS: row 4 gives cell (4 - 1) / 2 = 1 and, being even,
// the maximum. Ranges are held to -25..25, clamped as long long before the cast so that a huge
// entry cannot wrap. Cells without an integer keep their old range.
void READ_DIALOG_RECIP_CELLS() {
  Viewer_State& s = State();
  using namespace Dialog_Field;
  for (int axis = 0; axis < 3; ++axis)
    for (int row = 1; row <= 2 * std::clamp(s.N_Cells, 0, 3); ++row)
      if (const auto v = wk::Cell_Integer(Recip_Cells_Dialog, Cell_Range_Grid, row, axis + 1))
        s.Cell_Ranges[static_cast<std::size_t>((row - 1) / 2)]
                     [static_cast<std::size_t>(2 * axis + (row % 2 == 0))] =
            static_cast<int>(std::clamp<long long>(*v, -25, 25));
}

}  // namespace Oculane

// ---- resolution circles and the zone axis ------------------------------------------------

namespace Oculane {

void DIALOG_RESOLUTION_CIRCLES() {
  Viewer_State& s = State();
  using namespace Dialog_Field;
  // Colours are edited in this copy, so leaving with Cancel keeps the circles as they were.
  std::array<int, 10> colours{};
  for (std::size_t k = 0; k < 10; ++k) colours[k] = s.Resolution_Circles[k].Colour;
  wk::Dialog_Layout layout{Circles_Dialog, "Resolution Circles Plot", {}, {}, wk::OK_Button};
  wk::Field d_min = Real_Field(Circles_D_Min, 0);
  d_min.decimals = 2;
  d_min.minimum = 0.0;
  wk::Field grid{Circles_Grid, wk::Field_Kind::Grid, "", 1, 0, 1, 2};
  grid.lines = 5;
  // Ten circles sit in five rows as two halves of five columns: number, use box, D, colour patch
  // and a box that opens the colour choice. An offset of 0 or 5 selects the half.
  for (int half = 0; half < 2; ++half) {
    grid.columns.push_back({"", wk::Cell_Kind::Text, -1, {}, false});
    grid.columns.push_back({"", wk::Cell_Kind::Check_Box});
    grid.columns.push_back({"D", wk::Cell_Kind::Real, 2});
    grid.columns.push_back({"Color", wk::Cell_Kind::Text, -1, {}, false});
    grid.columns.push_back({"", wk::Cell_Kind::Check_Box});
  }
  layout.fields = {Label("Resolution d_min:", 0, 0), d_min, grid, Button(wk::OK_Button, "OK", 0),
                   Button(wk::Cancel_Button, "Cancel", 1)};
  wk::Load_Dialog(layout);
  wk::Set_Field_Real(Circles_Dialog, Circles_D_Min, s.D_min);
  wk::Set_Grid_Rows(Circles_Dialog, Circles_Grid, 5);
  for (int row = 1; row <= 5; ++row) {
    wk::Set_Cell_Text(Circles_Dialog, Circles_Grid, row, 1, Format_IO::Write("(i2)", row));
    wk::Set_Cell_Text(Circles_Dialog, Circles_Grid, row, 6, Format_IO::Write("(i2)", row + 5));
  }
  // Circle numbers from 1 to 10 become a row and a column offset: circle 7 gives row 2, offset 5.
  auto place = [](int j) { return std::pair<int, int>{j <= 5 ? j : j - 5, j <= 5 ? 0 : 5}; };
  for (int j = 1; j <= std::clamp(s.N_Resolution_Circles, 0, 10); ++j) {
    const auto [row, off] = place(j);
    const auto& c = s.Resolution_Circles[static_cast<std::size_t>(j - 1)];
    wk::Set_Cell_Checked(Circles_Dialog, Circles_Grid, row, off + 2, true);
    wk::Set_Cell_Real(Circles_Dialog, Circles_Grid, row, off + 3, c.D_Spacing);
    wk::Set_Cell_Colour(Circles_Dialog, Circles_Grid, row, off + 4, wk::Colour_Of_Number(c.Colour));
  }
  const wk::Colour plain = wk::Colour{255, 255, 255};
  // Returning true ends the dialog, which just OK and Cancel do; grid changes are handled and
  // return false.
  auto handler = [&](const wk::Message& m) {
    if (m.kind == wk::Message_Kind::Push_Button)
      return m.value == wk::OK_Button || m.value == wk::Cancel_Button;
    if (m.kind != wk::Message_Kind::Field_Changed || m.value != Circles_Grid) return false;
    const int column = m.x, row = m.y;
    const int off = column > 5 ? 5 : 0;
    // Inverse of place, counted from 0: a click in row 2, column 10 has offset 5 and circle 6, the
    // seventh. A bad row may wrap in this cast, so the test on the next line has to stand before
    // any use as an index.
    const auto circle = static_cast<std::size_t>(row + off - 1);
    if (row < 1 || row > 5 || circle >= 10) return false;
    if (column - off == 2) {
      const bool used = wk::Cell_Checked(Circles_Dialog, Circles_Grid, row, column);
      wk::Set_Cell_Colour(Circles_Dialog, Circles_Grid, row, off + 4,
                          used ? wk::Colour_Of_Number(colours[circle]) : plain);
    } else if (column - off == 5 && wk::Cell_Checked(Circles_Dialog, Circles_Grid, row, column)) {
      // This box serves as a button. Unticking it at once lets the next click tick it again, and
      // the test above ignores a change that leaves it unticked.
      wk::Set_Cell_Checked(Circles_Dialog, Circles_Grid, row, column, false);
      if (const auto chosen = wk::Choose_Colour(wk::Colour_Of_Number(colours[circle]))) {
        colours[circle] = Rgb(chosen->red, chosen->green, chosen->blue);
        wk::Set_Cell_Colour(Circles_Dialog, Circles_Grid, row, off + 4, *chosen);
      }
    }
    return false;
  };
  if (wk::Run_Dialog(Circles_Dialog, handler) == wk::OK_Button) {
    const float d = wk::Field_Real(Circles_Dialog, Circles_D_Min);
    if (d > 0.0f) s.D_min = d;
    // Used circles are packed without gaps: ticking numbers 2 and 7 fills entries 0 and 1 and
    // gives a count of 2, so the next opening shows them as 1 and 2. The colour is looked up by
    // the old place and moves along. A ticked circle without a finite D is dropped.
    int n = 0;
    for (int off : {0, 5})
      for (int row = 1; row <= 5; ++row) {
        if (!wk::Cell_Checked(Circles_Dialog, Circles_Grid, row, off + 2)) continue;
        const auto v = wk::Cell_Real(Circles_Dialog, Circles_Grid, row, off + 3);
        if (!v || !std::isfinite(*v)) continue;
        s.Resolution_Circles[static_cast<std::size_t>(n)] = {
            colours[static_cast<std::size_t>(row + off - 1)], static_cast<float>(*v)};
        ++n;
      }
    s.N_Resolution_Circles = n;
  }
  wk::Unload_Dialog(Circles_Dialog);
}

// Returns 0 when a plane basis was found and stored, 1 when three numbers gave none, and -1 on
// Cancel or when fewer than three numbers were typed. The state changes in the first case alone.
int VIEW_ZONE_AXIS() {
  Viewer_State& s = State();
  using namespace Dialog_Field;
  wk::Dialog_Layout layout{Zone_Dialog, "Zone Axis Direction", {}, {}, wk::OK_Button};
  layout.fields = {Label("Direction [uvw]:", 0, 0),
                   {Zone_Direction, wk::Field_Kind::Text, "", 0, 1},
                   Button(wk::OK_Button, "OK", 0),
                   Button(wk::Cancel_Button, "Cancel", 1)};
  wk::Load_Dialog(layout);
  int status = -1;
  if (wk::Run_Dialog(Zone_Dialog) == wk::OK_Button) {
    const std::string text = wk::Field_Text(Zone_Dialog, Zone_Direction).substr(0, 40);
    std::array<float, 6> v{};
    std::array<int, 6> iv{};
    int n = 0;
    if (!Trimmed(text).empty()) ORBX_Text::GETNUM(text, v, iv, n);
    if (n >= 3) {
      // Indices are cut towards zero, not rounded, so "1.9 0 0" means [1 0 0].
      const Int3 axis{static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2])};
      ORBX_Cell::Plane_Basis basis;
      bool found = false;
      // A zero direction has no plane, so the lattice search is skipped and found stays false,
      // which leads to status 1. An entry such as "0.5 0 0" ends here as well after the cut.
      if (axis != Int3{0, 0, 0})
        ORBX_Cell::Plane_Lattice_Basis(s.D_min, axis, s.Cells[0], basis, found);
      if (found) {
        // The axis stored is the one returned with the basis, not the typed one, so that it
        // belongs with the two basis vectors set beside it.
        s.Zone_Axis = basis.n;
        s.Zone_Basis_1 = basis.v1;
        s.Zone_Basis_2 = basis.v2;
        s.View_Axis = 4;
        status = 0;
      } else {
        status = 1;
      }
    }
  }
  wk::Unload_Dialog(Zone_Dialog);
  return status;
}

}  // namespace Oculane
