// The job dialog: its fields, the reading of the fields into the job with
// its messages, the showing of the job and the enabling rules.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "calculators/common/calculator_dialogs.h"
#include "grenalt_window_internal.h"
#include "os/os.h"
#include "symmetry/orbx_cell_checks.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_messages.h"

namespace Grenalt_Window {

namespace Internal {

// The single state that the dialog routines share. The function-local static is built on the first
// call and lives until the program ends. A reference is returned, so what one routine stores in
// the job is what the next one reads.
Program_State& State() {
  static Program_State s;
  return s;
}

}  // namespace Internal

namespace {

namespace wk = Window_Kit;
using K = wk::Field_Kind;
using Internal::State;
constexpr int D = Job_Dialog;

std::string Trim(std::string_view s) { return std::string(ORBX_Kit::Trim(s)); }
std::string Right_Trim(std::string_view s) { return std::string(ORBX_Kit::Trim_Right(s)); }

using Calculator_Dialogs::Field_At;

// Columns of `width` pixels, narrow enough that every column of a grid
// shows in the half of the window it is given, without a scroll bar.  A
// cell keeps any number as typed: the job's reading judges its range and
// names the group whose number is out of it.
wk::Field Grid(int id, int row, int column, int span, std::vector<std::string> titles, int width,
               wk::Cell_Kind kind = wk::Cell_Kind::Real) {
  // The same cell kind, width and limits go to every column; a grid with mixed columns, such as
  // the atoms, is adjusted afterwards in Job_Dialog_Layout.
  wk::Field f = Field_At(id, K::Grid, "", row, column, span);
  f.lines = 1;
  // The widest finite limits, so that a number such as 200 typed for an angle stays in its cell
  // until Ranged_Cells refuses it with the message of its group.
  constexpr double any = std::numeric_limits<double>::max();
  for (auto& t : titles)
    f.columns.push_back(
        {.title = std::move(t), .kind = kind, .width = width, .minimum = -any, .maximum = any});
  return f;
}

// The job fields that the job commands switch together (besides the
// supercell fields and the atom grid).
constexpr int Job_Fields[] = {Field::Title,      Field::Space_Group, Field::Cell,
                              Field::Supercell,  Field::Atom_Count,  Field::Lambda,
                              Field::Radiation,  Field::UVWX,        Field::Range,
                              Field::Background, Field::Lorentzian,  Field::Gaussian,
                              Field::Work_Directory, Field::Browse,  Field::Data_File,
                              Field::All_Atoms,  Field::Reflection_List};
// Menu commands that make sense only with a job open; Enable_Job_Commands switches them together
// with Job_Fields.
constexpr int Job_Commands[] = {Command::Close, Command::Save, Command::Save_As, Command::Print,
                                Command::Calculate};

using Calculator_Dialogs::Fixed;

// On false the target keeps its former value, which matters because callers pass members of the
// job directly.
bool Real_Field(int field, float& value) { return Calculator_Dialogs::Real_Of_Field(D, field, value); }

// The largest float held as a double, so that a typed number is compared before it is narrowed.
constexpr double Real_Max = std::numeric_limits<float>::max();

// The number of a grid cell as typed; none when it does not read.
std::optional<double> Cell_Number(int field, int row, int column) {
  // Infinities and NaN count as unreadable, so callers can compare the number with limits without
  // a further test.
  const auto v = wk::Cell_Real(D, field, row, column);
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return v;
}

// A cell's number that a real of the job can hold.
bool Real_Cell(int field, int row, int column, float& value) {
  // The size is tested while the number is still a double, since converting one beyond the float
  // range is undefined. A typed 1e39 is refused, the limit being about 3.4e38, and `value` is left
  // as it was.
  const auto v = Cell_Number(field, row, column);
  if (!v || std::fabs(*v) > Real_Max) return false;
  value = static_cast<float>(*v);
  return true;
}

// Returns false in every case, so that a check can show its box and leave in one statement: return
// Fail(...).
bool Fail(const std::string& message) {
  ORBX_Messages::Show_Error_Box(message);
  return false;
}


// The numbers of grid columns, each kept to the range its column states;
// a number outside it is read as one that does not read: false after the
// box of the group.
struct Column_Range {
  // Both limits are inclusive and are compared in double.
  double low, high;
};
// Reads row 1 of a grid, column c + 1 going to values[c]. `values` must have at least as many
// elements as `columns`. On false its leading elements may already be overwritten, so callers hand
// in a local array and copy it to the job only on success.
bool Ranged_Cells(int field, std::span<const Column_Range> columns, std::span<float> values,
                  const std::string& unreadable) {
  // The typed doubles are collected first, so nothing is stored in `values` unless every cell
  // reads.
  std::vector<double> v(columns.size());
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const auto n = Cell_Number(field, 1, static_cast<int>(c) + 1);
    if (!n) return Fail(unreadable);
    v[c] = *n;
  }
  for (std::size_t c = 0; c < columns.size(); ++c) {
    // With the angle limits 0 to 180, 180 passes and 180.5 is refused with the same message as a
    // cell that does not read.
    if (!(v[c] >= columns[c].low && v[c] <= columns[c].high)) return Fail(unreadable);
    values[c] = static_cast<float>(v[c]);
  }
  return true;
}

// In the column order of the cell grid: a, b, c, then the three angles. Zero passes here; the cell
// as a whole is judged afterwards by Cell_Parameters_Fault.
constexpr Column_Range Cell_Ranges[] = {{0.0, Real_Max}, {0.0, Real_Max}, {0.0, Real_Max},
                                        {0.0, 180.0},    {0.0, 180.0},    {0.0, 180.0}};
// For Thmin, Step, Thmax in that order. Only the sign and the float range are judged here; a zero
// step or a range ending below its start is left to Check_Pattern_Range.
constexpr Column_Range Pattern_Ranges[] = {{0.0, Real_Max}, {0.0, Real_Max}, {0.0, Real_Max}};

// Gives the atom grid max(n, shown) rows, of which the first n can be edited. With n = 3, shown =
// 9 and read_only_rest true there are nine rows and rows 4 to 9 are locked; with n = 12 there are
// twelve, all open.
void Set_Atom_Rows(int n, int shown, bool read_only_rest) {
  // The row count is set before the loop, which addresses cells up to the last of these rows.
  wk::Set_Grid_Rows(D, Field::Atoms, std::max(n, shown));
  for (int i = 1; i <= std::max(n, shown); ++i)
    for (int c = 1; c <= 7; ++c) wk::Enable_Cell(D, Field::Atoms, i, c, i <= n || !read_only_rest);
}

// The instrument values, range and sizes of the job into the dialog.
void Show_Instrument(const Grenalt_Job::Job_State& s) {
  // Check_Job_Values reads these same texts back, so the decimals written here set the precision a
  // value keeps after passing through the dialog.
  const Grenalt_Job::Pattern_Job& j = s.job;
  wk::Set_Field_Text(D, Field::Lambda, Fixed("(f12.5)", j.lambda));
  // Choices count from 1 in the order of the radio items: job type 1 (neutrons) is choice 2 and
  // X-rays are choice 1. Check_Job_Values makes the reverse conversion, so the two must change
  // together.
  wk::Set_Field_Choice(D, Field::Radiation, j.job_type == 1 ? 2 : 1);
  const float uvwx[] = {j.U, j.V, j.W, j.X};
  for (int c = 0; c < 4; ++c) wk::Set_Cell_Text(D, Field::UVWX, 1, c + 1, Fixed("(f10.5)", uvwx[c]));
  // The grid's column order is start, step, end, unlike the order of the members in Pattern_Job;
  // the reading uses the same column order.
  wk::Set_Cell_Text(D, Field::Range, 1, 1, Fixed("(f12.2)", j.Thmin));
  wk::Set_Cell_Text(D, Field::Range, 1, 2, Fixed("(f12.4)", j.Step));
  wk::Set_Cell_Text(D, Field::Range, 1, 3, Fixed("(f12.2)", j.Thmax));
  wk::Set_Field_Text(D, Field::Background, Fixed("(f12.3)", s.background));
  wk::Set_Field_Text(D, Field::Lorentzian, Fixed("(f12.3)", j.Lorentzian_Size));
  wk::Set_Field_Text(D, Field::Gaussian, Fixed("(f12.3)", j.Gaussian_Size));
}

}  // namespace

namespace Internal {

// Only describes the dialog; values and enabled states are set later by the routines below. The
// form has twelve columns, 0 to 5 for the job's parameters and 6 to 11 for atoms and output.
wk::Dialog_Layout Job_Dialog_Layout() {
  wk::Dialog_Layout d;
  d.id = D;
  d.title = "Grenalt";
  const auto group = Calculator_Dialogs::Group_At;

  // A real field with its number of decimals, which Field_At has no argument for.
  auto real = [](int id, int row, int column, int decimals) {
    wk::Field f = Field_At(id, K::Real, "", row, column);
    f.decimals = decimals;
    return f;
  };
  // The numbers after a group's text are row, rows, column, columns, while those after a field's
  // text are row, column, span. Thus "Instrumental parameters" with 3, 4, 0, 6 encloses rows 3 to
  // 6 across the left half. Moving a field to another row means adjusting its group too.
  d.fields = {
      group(1001, "Title", 0, 1, 0, 6),
      Field_At(Field::Title, K::Text, "", 0, 0, 6),
      group(1003, "Crystallographic parameters", 1, 2, 0, 6),
      Grid(Field::Cell, 1, 0, 6, {"a", "b", "c", "Alpha", "Beta", "Gamma"}, 64),
      Field_At(1012, K::Label, "Space Group:", 2, 0),
      Field_At(Field::Space_Group, K::Text, "", 2, 1, 2),
      group(1011, "Instrumental parameters", 3, 4, 0, 6),
      Field_At(Field::Radiation, K::Radio_Group, "", 3, 0, 2),
      Field_At(1016, K::Label, "Wavelength:", 3, 2),
      real(Field::Lambda, 3, 3, 5),
      Field_At(1020, K::Label, "FWHM:", 4, 0),
      Grid(Field::UVWX, 4, 1, 5, {"U", "V", "W", "X"}, 70),
      Field_At(1021, K::Label, "Range:", 5, 0),
      Grid(Field::Range, 5, 1, 5, {"T_min", "Step", "T_max"}, 70),
      Field_At(1022, K::Label, "Background level:", 6, 0),
      real(Field::Background, 6, 1, 3),
      group(1024, "Size", 7, 1, 0, 6),
      Field_At(1025, K::Label, "Lorentzian:", 7, 0),
      real(Field::Lorentzian, 7, 1, 3),
      Field_At(1026, K::Label, "Gaussian:", 7, 2),
      real(Field::Gaussian, 7, 3, 3),
      // The atoms and the output beside the rest, so that the form fits a
      // screen of 800 rows with room for several atoms.
      group(1029, "Atoms Information", 0, 6, 6, 6),
      Field_At(Field::Supercell, K::Check_Box, "Activate Merivant calculations", 0, 6, 2),
      Field_At(1030, K::Label, "Random distortion:", 0, 8),
      real(Field::Random_Box, 0, 9, 2),
      Field_At(1027, K::Label, "Merivant:", 1, 6),
      Grid(Field::Supercell_Size, 1, 7, 3, {"N1", "N2", "N3"}, 50, wk::Cell_Kind::Integer),
      Field_At(1032, K::Label, "Number of Atoms:", 2, 6),
      Field_At(Field::Atom_Count, K::Integer, "0", 2, 7),
      Grid(Field::Atoms, 3, 6, 6, {"Label", "Chem", "x/a", "y/b", "z/c", "Biso", "Occ"}, 58),
      group(1040, "Output Information", 6, 3, 6, 6),
      Field_At(1043, K::Label, "Work Directory:", 6, 6),
      Field_At(Field::Work_Directory, K::Text, "", 6, 7, 4),
      Field_At(Field::Browse, K::Push_Button, "Browse...", 6, 11),
      Field_At(1041, K::Label, "Output Data File:", 7, 6),
      Field_At(Field::Data_File, K::Text, "", 7, 7, 4),
      Field_At(Field::All_Atoms, K::Check_Box, "Save a list for all Atoms generated", 8, 6, 3),
      Field_At(Field::Reflection_List, K::Check_Box, "Save a list of Reflections generated", 8, 9,
               3),
  };
  // Sets the properties that the builders above take no argument for, finding each field by its
  // id, so the order of the list does not matter.
  for (auto& f : d.fields) {
    // The order of these items fixes the choice numbers used by Show_Instrument and
    // Check_Job_Values.
    if (f.id == Field::Radiation) f.items = {"X-Rays", "Neutrons"};
    if (f.id == Field::Atom_Count) {
      // This limit also bounds the rows that the atom count callback asks for.
      f.minimum = 0;
      f.maximum = 100;
      f.step = 1;
    }
    if (f.id == Field::Atoms) {
      f.lines = 5;
      // Grid made all seven columns real; label and chemical symbol are text.
      f.columns[0].kind = f.columns[1].kind = wk::Cell_Kind::Text;
      f.columns[0].width = 66;  // labels of up to 20 characters, most of them short
      f.columns[1].width = 44;
      // Three layout rows, 3 to 5, which end just above the output group at row 6.
      f.row_span = 3;
    }
  }
  return d;
}

// Opens or closes the form as a whole. Callers that restore a job must call this first and then
// set the fields that depend on its content, because their states are overwritten here.
void Enable_Job_Commands(bool enabled) {
  for (int c : Job_Commands) wk::Set_Menu_Enabled(c, enabled);
  for (int f : Job_Fields) wk::Enable_Field(D, f, enabled);
  // These three stay disabled even when a job opens: the first two wait for the supercell switch
  // and the atom grid waits for an atom count above zero.
  for (int f : {Field::Random_Box, Field::Supercell_Size, Field::Atoms}) wk::Enable_Field(D, f, false);
  State().job_open = enabled;
}

// Starts a new job: the record is reset first, then the form is opened and blanked. Record and
// form differ until Check_Job_Values next reads the form.
void Default_Job_Values() {
  Grenalt_Job::Job_State& s = State().job;
  Grenalt_Job::Reset_Job_Defaults(s);
  // Reset_Job_Defaults keeps the switches, so a new job has to clear them itself.
  s.supercell = s.all_atoms = s.reflection_list = false;
  s.atoms = {};
  s.group = {};
  s.cell = {};
  Enable_Job_Commands(true);
  // A new job starts from an empty form: the record's defaults stay in the
  // record, and the next reading of the dialog takes what the user typed.
  for (int f : {Field::Title, Field::Space_Group, Field::Random_Box, Field::Lambda, Field::Background,
                Field::Lorentzian, Field::Gaussian})
    wk::Set_Field_Text(D, f, "");
  for (int c = 1; c <= 6; ++c) wk::Set_Cell_Text(D, Field::Cell, 1, c, "");
  for (int c = 1; c <= 4; ++c) wk::Set_Cell_Text(D, Field::UVWX, 1, c, "");
  for (int c = 1; c <= 3; ++c) wk::Set_Cell_Text(D, Field::Range, 1, c, "");
  wk::Set_Field_Choice(D, Field::Radiation, 1);
  for (int c = 1; c <= 3; ++c) wk::Set_Cell_Text(D, Field::Supercell_Size, 1, c, "1");
  wk::Set_Field_Integer(D, Field::Atom_Count, 0);
  // Five empty rows, as many as the grid's visible lines; they cannot be edited until the atom
  // count rises above zero.
  wk::Set_Grid_Rows(D, Field::Atoms, 5);
  for (int i = 1; i <= 5; ++i)
    for (int c = 1; c <= 7; ++c) wk::Set_Cell_Text(D, Field::Atoms, i, c, "");
  wk::Set_Field_Checked(D, Field::Supercell, false);
  wk::Set_Field_Checked(D, Field::All_Atoms, false);
  wk::Set_Field_Checked(D, Field::Reflection_List, false);
  wk::Set_Field_Text(D, Field::Data_File, "");
  // Showing the current directory means that an untouched field leads Check_Job_Values back to the
  // same place.
  wk::Set_Field_Text(D, Field::Work_Directory, OS::Current_Directory());
}

// Follows a change of one field. The supercell box and the atom count only change what can be
// edited here, their values being read later by Check_Job_Values, while the two list switches go
// straight into the job.
void Job_Dialog_Field_Callback(int field) {
  Grenalt_Job::Job_State& s = State().job;
  if (field == Field::Supercell) {
    const bool on = wk::Field_Checked(D, Field::Supercell);
    for (int f : {Field::Random_Box, Field::Supercell_Size, Field::All_Atoms}) wk::Enable_Field(D, f, on);
  } else if (field == Field::Atom_Count) {
    const int n = static_cast<int>(wk::Field_Integer(D, Field::Atom_Count));
    // The grid as a whole is switched first, then Set_Atom_Rows opens the first n rows and locks
    // the rest. At zero the rows are left as they are and only the grid is disabled.
    wk::Enable_Field(D, Field::Atoms, n > 0);
    if (n > 0) Set_Atom_Rows(n, 9, true);
  } else if (field == Field::All_Atoms) {
    s.all_atoms = wk::Field_Checked(D, Field::All_Atoms);
  } else if (field == Field::Reflection_List) {
    s.reflection_list = wk::Field_Checked(D, Field::Reflection_List);
  }
}

}  // namespace Internal

// Takes the form into the job, field by field, and stops at the first fault after showing its box.
// What was read before the fault is already stored, so after false the job may mix new and old
// values; only true means that the form was taken in whole.
bool Check_Job_Values() {
  Grenalt_Job::Job_State& s = State().job;
  Grenalt_Job::Pattern_Job& j = s.job;
  // The title as typed, leading blanks and all (the pattern's title is the
  // one that is left-adjusted).
  j.title = ORBX_Kit::Cut_Field(wk::Field_Text(D, Field::Title), Grenalt_Job::Title_Width);
  const std::string symbol = Trim(wk::Field_Text(D, Field::Space_Group)).substr(0, 40);
  // The error flag is shared by the symmetry routines and is tested after the call, so it is
  // cleared first; one left from an earlier symbol would otherwise refuse a good one.
  ORBX_Space_Groups::Reset_Symmetry_Error();
  ORBX_Space_Groups::Set_SpaceGroup(symbol, s.group);
  // A group that cannot be built would give a pattern of nothing.
  if (symbol.empty() || ORBX_Space_Groups::Symmetry_Error)
    return Fail("The space group \"" + symbol + "\" cannot be built: " +
                Trim(ORBX_Kit::Cut_To_Width(ORBX_Space_Groups::Symmetry_Error_Message, 150)));
  std::array<float, 6> cell{};
  // Read into a local array, so a bad number leaves the job's cell untouched.
  if (!Ranged_Cells(Field::Cell, Cell_Ranges, cell, "Problems reading cell parameters!")) return false;
  const ORBX_Cell::Vec3 lengths{cell[0], cell[1], cell[2]}, angles{cell[3], cell[4], cell[5]};
  // A cell of no volume would give a flat pattern and a listing of no numbers.
  const std::string fault = ORBX_Cell_Checks::Cell_Parameters_Fault(lengths, angles);
  if (!fault.empty()) return Fail("Bad cell parameters: " + fault + "!");
  ORBX_Cell::Build_Cell_Metrics(lengths, angles, s.cell);
  if (ORBX_Cell::Cell_Error)
    return Fail(Trim(ORBX_Cell::Cell_Error_Message) + " (a, b, c, Alpha, Beta, Gamma)!");

  s.supercell = wk::Field_Checked(D, Field::Supercell);
  // With the supercell off, its distortion and dimensions are not read, so blank or odd entries
  // there cannot stop the job and the former values stay.
  if (s.supercell) {
    if (!Real_Field(Field::Random_Box, s.random_box))
      return Fail("Problem reading Random distortion parameter!");
    for (int c = 0; c < 3; ++c) {
      const auto n = wk::Cell_Integer(D, Field::Supercell_Size, 1, c + 1);
      // Each dimension must lie in 1 to 200; an empty cell, 0 or 201 ends the reading.
      if (!n || *n < 1 || *n > 200) return Fail("Problem reading the Merivant dimensions!");
      s.supercell_size[static_cast<std::size_t>(c)] = static_cast<int>(*n);
    }
  }
  const int n = static_cast<int>(wk::Field_Integer(D, Field::Atom_Count));
  if (n <= 0) return Fail("No atoms was defined!");
  // The list is sized before the loop, which writes atom[i - 1] for grid row i.
  ORBX_Atoms::Allocate_Atom_List(n, s.atoms);
  for (int i = 1; i <= n; ++i) {
    auto& a = s.atoms.atom[static_cast<std::size_t>(i - 1)];
    a.label = Trim(wk::Cell_Text(D, Field::Atoms, i, 1)).substr(0, ORBX_Atoms::Label_Width);
    a.chem_symbol = Trim(wk::Cell_Text(D, Field::Atoms, i, 2)).substr(0, ORBX_Atoms::Chem_Symbol_Width);
    a.scatt_symbol = a.chem_symbol;
    bool ok = !a.label.empty() && !a.chem_symbol.empty();
    // The call stands before `&& ok`, so each coordinate is read even when an earlier cell of the
    // row failed; with the operands swapped, the remaining reads would be skipped.
    for (int c = 0; c < 3; ++c) ok = Real_Cell(Field::Atoms, i, c + 3, a.x[c]) && ok;
    ok = Real_Cell(Field::Atoms, i, 6, a.biso) && ok;
    ok = Real_Cell(Field::Atoms, i, 7, a.occ) && ok;
    if (!ok) return Fail("Problem reading atoms parameters!");
    // Needs both the coordinates just read and the group set above, so the space group must be
    // taken in before the atoms.
    a.mult = ORBX_Space_Groups::Site_Multiplicity(a.x, s.group);
  }
  s.atoms.natoms = n;
  if (!Real_Field(Field::Lambda, j.lambda)) return Fail("Problem reading wavelength value!");
  j.job_type = wk::Field_Choice(D, Field::Radiation) == 2 ? 1 : 0;
  float uvwx[4] = {};
  // The four values are gathered locally and assigned together, so a bad cell leaves U, V, W and X
  // as they were.
  for (int c = 0; c < 4; ++c)
    if (!Real_Cell(Field::UVWX, 1, c + 1, uvwx[c])) return Fail("Problem reading UVW, X parameters!");
  j.U = uvwx[0], j.V = uvwx[1], j.W = uvwx[2], j.X = uvwx[3];
  std::array<float, 3> range{};
  if (!Ranged_Cells(Field::Range, Pattern_Ranges, range, "Problem reading Thmin, Step, Thmax parameters!"))
    return false;
  j.Thmin = range[0], j.Step = range[1], j.Thmax = range[2];
  // Must follow the reading of both wavelength and Thmax. For Thmax = 140 and lambda = 1.56, theta
  // is (140 + 10)/2 = 75 degrees and the limit sin(75)/1.56, about 0.619; for Thmax = 175 theta
  // would be 92.5 and is held at 90.
  Grenalt_Job::Derive_Max_Sintl(s);
  if (!Real_Field(Field::Background, s.background)) return Fail("Problem reading Background level!");
  if (!Real_Field(Field::Lorentzian, j.Lorentzian_Size) || !Real_Field(Field::Gaussian, j.Gaussian_Size))
    return Fail("Problem reading Lorentzian/Gaussian size parameter!");
  const std::string dir = Trim(wk::Field_Text(D, Field::Work_Directory)).substr(0, 255);
  // Changes the directory of the whole process, which is where the calculation puts its listing.
  // An empty field leaves it unchanged.
  if (!dir.empty()) OS::Change_Directory(dir);
  std::string data = Trim(wk::Field_Text(D, Field::Data_File)).substr(0, Grenalt_Job::Data_File_Width);
  // A blank field gives a name built on the job's code: for the code "abc" it is "abc_grenalt",
  // and the next step makes it "abc_grenalt.dat".
  if (data.empty()) data = Trim(s.code) + "_grenalt";
  if (data.find(".dat") == std::string::npos) data += ".dat";
  s.data_file = data;
  // The list of all atoms belongs to a supercell; without one the switch keeps its present value.
  if (s.supercell) s.all_atoms = wk::Field_Checked(D, Field::All_Atoms);
  s.reflection_list = wk::Field_Checked(D, Field::Reflection_List);
  return true;
}

// The counterpart of Check_Job_Values: writes the job into the form, with the same grid columns
// and choice numbers.
void Show_Job_Values() {
  const Grenalt_Job::Job_State& s = State().job;
  // Comes first because it sets the enabled state of all job fields; the supercell fields and the
  // atom grid are then corrected from the job's content.
  Internal::Enable_Job_Commands(true);
  wk::Set_Field_Text(D, Field::Title, Right_Trim(s.job.title));
  wk::Set_Field_Text(D, Field::Space_Group, Trim(ORBX_Kit::Cut_To_Width(s.group.HM_Symbol, 20)));
  for (int c = 0; c < 3; ++c) {
    wk::Set_Cell_Text(D, Field::Cell, 1, c + 1, Fixed("(f14.5)", s.cell.lengths[c]));
    wk::Set_Cell_Text(D, Field::Cell, 1, c + 4, Fixed("(f8.3)", s.cell.angles[c]));
  }
  for (int f : {Field::Random_Box, Field::Supercell_Size, Field::All_Atoms}) wk::Enable_Field(D, f, s.supercell);
  if (s.supercell) {
    wk::Set_Field_Checked(D, Field::Supercell, true);
    wk::Set_Field_Text(D, Field::Random_Box, Fixed("(f10.2)", s.random_box));
  }
  for (int c = 0; c < 3; ++c)
    wk::Set_Cell_Text(D, Field::Supercell_Size, 1, c + 1,
                      std::to_string(s.supercell_size[static_cast<std::size_t>(c)]));
  const int n = s.atoms.natoms;
  wk::Set_Field_Integer(D, Field::Atom_Count, n);
  // At least five rows, so that a short list still fills the visible lines of the grid.
  wk::Set_Grid_Rows(D, Field::Atoms, std::max(n, 5));
  wk::Enable_Field(D, Field::Atoms, n > 0);
  if (n > 0) {
    Set_Atom_Rows(n, 5, true);
    for (int i = 1; i <= n; ++i) {
      const auto& a = s.atoms.atom[static_cast<std::size_t>(i - 1)];
      wk::Set_Cell_Text(D, Field::Atoms, i, 1, Trim(a.label));
      wk::Set_Cell_Text(D, Field::Atoms, i, 2, Trim(a.chem_symbol));
      for (int c = 0; c < 3; ++c) wk::Set_Cell_Text(D, Field::Atoms, i, c + 3, Fixed("(f10.4)", a.x[c]));
      wk::Set_Cell_Text(D, Field::Atoms, i, 6, Fixed("(f12.4)", a.biso));
      wk::Set_Cell_Text(D, Field::Atoms, i, 7, Fixed("(f10.4)", a.occ));
    }
  }
  Show_Instrument(s);
  wk::Set_Field_Text(D, Field::Work_Directory, OS::Current_Directory());
  // The job's own data file name comes first, then the default that Check_Job_Values would also
  // build from the code. With neither, the field is left as it is.
  if (!Trim(s.data_file).empty())
    wk::Set_Field_Text(D, Field::Data_File, Trim(s.data_file));
  else if (!Trim(s.code).empty())
    wk::Set_Field_Text(D, Field::Data_File, Trim(s.code) + "_grenalt.dat");
  wk::Set_Field_Checked(D, Field::All_Atoms, s.all_atoms);
  wk::Set_Field_Checked(D, Field::Reflection_List, s.reflection_list);
}

}  // namespace Grenalt_Window
