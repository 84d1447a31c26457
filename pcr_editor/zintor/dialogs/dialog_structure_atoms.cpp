// The atoms of a structure phase: one row per atom in the atoms grid
// (label, type, x, y, z, Biso and Occ each with its refine box, the kind of
// thermal factor, the species), the betas or form-factor parameters of the
// anisotropic and form-factor atoms in a second grid, and the harmonic
// descriptions of "SASH" atoms (three rows each) in a third.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/data_model/atom_block_records.h"
#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/phase_record.h"
#include "text_math/orbx_messages.h"
#include "window_kit/window_kit.h"
#include "zintor/dialogs/dialogs.h"

namespace Zintor::Dialogs {

namespace {
namespace wk = Window_Kit;
namespace dm = Data_Model;
constexpr int Atom_Count = 1356, Sash_Grid = 1355;
// The atoms and beta grids are numbered apart in the dialog of mode phases.
constexpr int Atoms_Grid(int D) { return D == Mode_Atoms_Dialog ? 1028 : 1353; }
constexpr int Aniso_Grid(int D) { return D == Mode_Atoms_Dialog ? 1064 : 1354; }
// The harmonic descriptions of SASH atoms are edited with the structure
// phases only: a mode phase's keep theirs.
constexpr bool Has_Sash_Grid(int D) { return D != Mode_Atoms_Dialog; }
constexpr int Refine_Positions = 1269, Refine_Biso = 1509, Refine_Baniso = 1510, Fix_All = 1343;
constexpr int First_Value_Column = 3;  // x; then box, y, box, ...
constexpr int Values = 5;
constexpr int Kind_Column = 13, Species_Column = 14;
constexpr int Max_Rows = 500;
constexpr int Aniso_Columns = 28, Sash_Columns = 19;
// The thermal kinds by menu entry (from 1) and their N_t.
enum Kind { No_Kind = 0, Isotropic = 1, Anisotropic = 2, Form_Factor = 3, To_Anisotropic = 4 };
constexpr int Kind_N_t[] = {dm::Atom_Kind::Isotropic, dm::Atom_Kind::Isotropic,
                            dm::Atom_Kind::Anisotropic, dm::Atom_Kind::Form_Factor,
                            dm::Atom_Kind::Anisotropic_From_Biso};

int Kind_Of(int n_t) {
  switch (n_t) {
    case dm::Atom_Kind::Isotropic:
      return Isotropic;
    case dm::Atom_Kind::Anisotropic:
      return Anisotropic;
    case dm::Atom_Kind::Form_Factor:
      return Form_Factor;
    case dm::Atom_Kind::Anisotropic_From_Biso:
      return To_Anisotropic;
    default: return No_Kind;
  }
}

wk::Dialog_Layout Atoms_Layout(int D, int phase) {
  using K = wk::Field_Kind;
  std::vector<wk::Grid_Column> atoms = {{.title = "Label"}, {.title = "Ntyp"}};
  for (const char* name : {"X", "Y", "Z", "B", "Occ"}) {
    atoms.push_back({.title = name, .kind = wk::Cell_Kind::Real, .decimals = 5});
    atoms.push_back({.title = "", .kind = wk::Cell_Kind::Check_Box});
  }
  atoms.push_back({.title = "Therm. Fact.",
                   .kind = wk::Cell_Kind::Choice,
                   .items = {"Isotropic", "Anisotropic", "SpecFormFactor", "BIso -> BAniso"}});
  // The species of a bond-valence phase: up to 20 in a structure phase, 16
  // in a phase of symmetry modes.
  atoms.push_back({.title = "Species",
                   .kind = wk::Cell_Kind::Integer,
                   .minimum = 0,
                   .maximum = D == Mode_Atoms_Dialog ? 16.0 : 20.0});
  std::vector<wk::Grid_Column> aniso;
  const char* titles[] = {"B11/F1", "B22/F2", "B33/F3", "B12/F4", "B13/F5", "B23/F6"};
  for (int k = 1; k <= 14; ++k) {
    char f[8];
    std::snprintf(f, sizeof f, "F%d", k);
    aniso.push_back({.title = k <= 6 ? titles[k - 1] : f, .kind = wk::Cell_Kind::Real, .decimals = 5});
    aniso.push_back({.title = "", .kind = wk::Cell_Kind::Check_Box});
  }
  std::vector<wk::Grid_Column> sash = {
      {.title = "SASH-Type", .kind = wk::Cell_Kind::Choice, .items = {"Spherical", "Cubic"}},
      {.title = "Matrix", .enabled = false}};
  for (const char* j : {"j=1", "j=2", "j=3"})
    sash.push_back({.title = j, .kind = wk::Cell_Kind::Real, .decimals = 4});
  sash.push_back({.title = "N. Coeff.",
                  .kind = wk::Cell_Kind::Integer,
                  .minimum = 0,
                  .maximum = dm::Max_SASH_Terms});
  sash.push_back({.title = "Indices", .enabled = false});
  for (int t = 1; t <= dm::Max_SASH_Terms; ++t)
    sash.push_back({.title = "#" + std::to_string(t), .kind = wk::Cell_Kind::Integer});
  auto button = [](int id, const char* text, int row, int column, bool closes = false) {
    return wk::Field{.id = id, .kind = K::Push_Button, .text = text, .row = row, .column = column,
                     .closes = closes};
  };
  char title[48];
  std::snprintf(title, sizeof title,
                D == Mode_Atoms_Dialog ? "Atoms Information (Symmetry Modes): Phase %4d"
                                       : "Atoms Information: Phase %4d",
                phase);
  wk::Dialog_Layout layout{.id = D,
          .title = title,
          .fields = {{.id = 1357, .kind = K::Label, .text = "Number of Atoms:", .row = 0},
                     {.id = Atom_Count, .kind = K::Integer, .row = 0, .column = 1, .minimum = 0,
                      .maximum = Max_Rows, .step = 1},
                     {.id = 1015, .kind = K::Label, .text = "List of Atoms", .row = 1},
                     {.id = Atoms_Grid(D), .kind = K::Grid, .row = 2, .column_span = 4, .lines = 8,
                      .columns = atoms},
                     {.id = 1352, .kind = K::Label,
                      .text = "Anisotropic Thermal Factors / Form Factors", .row = 3},
                     {.id = Aniso_Grid(D), .kind = K::Grid, .row = 4, .column_span = 4, .lines = 4,
                      .columns = aniso},
                     button(Refine_Positions, "Refine Positions", 7, 0),
                     button(Refine_Biso, "Refine B_iso", 7, 1),
                     button(Refine_Baniso, "Refine B_aniso", 7, 2), button(Fix_All, "Fix All", 7, 3),
                     button(wk::OK_Button, "OK", 8, 0, true),
                     button(wk::Cancel_Button, "Cancel", 8, 1, true)},
          .default_button = wk::OK_Button};
  if (Has_Sash_Grid(D)) {
    layout.fields.push_back({.id = 1011, .kind = K::Label, .text = "Special Form Factor", .row = 5});
    layout.fields.push_back({.id = Sash_Grid, .kind = K::Grid, .row = 6, .column_span = 4, .lines = 6,
                             .columns = sash});
  }
  if (D == Mode_Atoms_Dialog) Add_Mode_Fields(layout, 9);
  return layout;
}

bool Has_Sash_Entry(const dm::Atom_Param_Record& a) {
  return a.Typ == "SASH" && (std::abs(a.N_t) == dm::Atom_Kind::Form_Factor ||
                             std::abs(a.N_t) == dm::Atom_Kind::Form_Factor_Anisotropic);
}

// The thermal kinds and types the atoms grid shows now.
struct Grid_Kinds {
  std::vector<int> kind;  // by row from 0
  std::vector<bool> sash;
  int a = 0, f = 0, s = 0;
};

Grid_Kinds Shown_Kinds(int D, int rows) {
  Grid_Kinds k;
  for (int r = 1; r <= rows; ++r) {
    const int kind = wk::Cell_Choice(D, Atoms_Grid(D), r, Kind_Column);
    const bool sash = Has_Sash_Grid(D) && kind == Form_Factor &&
                      wk::Cell_Text(D, Atoms_Grid(D), r, 2) == "SASH";
    k.kind.push_back(kind);
    k.sash.push_back(sash);
    if (kind == Anisotropic) ++k.a;
    if (kind == Form_Factor) ++k.f;
    if (sash) ++k.s;
  }
  return k;
}

// The B cell of an anisotropic atom shows 0 and takes no typing; the other
// kinds give it back.
void Lock_Biso(int D, int row, bool anisotropic) {
  if (anisotropic) {
    Put_Code_Cell(D, Atoms_Grid(D), 9, row, 0.0, "fixed");
  }
  wk::Enable_Cell(D, Atoms_Grid(D), row, 9, !anisotropic);
  wk::Enable_Cell(D, Atoms_Grid(D), row, 10, !anisotropic);
}

// Titles of the anisotropic grid by the kinds it holds; columns no kind
// uses take no typing.  At opening the form factors keep the short names
// of the layout ("F7"); once the kinds change they are numbered in two
// places ("F 7").
void Title_Aniso_Grid(int D, const Grid_Kinds& k, bool opening) {
  const char* betas[] = {"B11", "B22", "B33", "B12", "B13", "B23"};
  for (int v = 1; v <= 14; ++v) {
    char f[8];
    std::snprintf(f, sizeof f, opening ? "F%d" : "F%2d", v);
    std::string title = f;
    if (v <= 6 && k.f == 0) title = betas[v - 1];
    else if (v <= 6 && k.a > 0) title = std::string(betas[v - 1]) + "/F" + std::to_string(v);
    else if (v > 6 && k.f == 0) title = "";
    wk::Set_Grid_Column_Label(D, Aniso_Grid(D), 2 * v - 1, title);
  }
}

// The stored atom behind row `row` of the anisotropic grid: the row-th
// atom of an anisotropic or form-factor kind.
int Aniso_Row_Atom(const Grid_Kinds& k, int row) {
  int seen = 0;
  for (std::size_t i = 0; i < k.kind.size(); ++i)
    if ((k.kind[i] == Anisotropic || k.kind[i] == Form_Factor) && ++seen == row)
      return static_cast<int>(i) + 1;
  return 0;
}

// The cells of row r that take typing, by the kind it has now (a row may
// have held the other kind before): form factors all fourteen pairs;
// betas their six, and beside form factors the seventh pair too (its cells
// are not read for them).  As the dialog opens, only betas alone close
// their blank seventh pair.
void Lock_Aniso_Row(int D, const Grid_Kinds& k, int r, bool opening) {
  const bool betas = k.kind[Aniso_Row_Atom(k, r) - 1] == Anisotropic;
  const int locked = !betas || (opening && k.f > 0) ? Aniso_Columns + 1 : k.f > 0 ? 15 : 13;
  for (int c = 1; c <= Aniso_Columns; ++c) wk::Enable_Cell(D, Aniso_Grid(D), r, c, c < locked);
}

// Row r from the stored atom behind it.
void Fill_Aniso_Row(int D, int offset, const Grid_Kinds& k, int r, bool opening,
                    const Code_Number_Counts& counts) {
  const int i = Aniso_Row_Atom(k, r);
  wk::Set_Grid_Row_Label(D, Aniso_Grid(D), r, Atom_Row_Label(i));
  const bool betas = k.kind[i - 1] == Anisotropic;
  Fill_Code_Columns(D, Aniso_Grid(D), r, 1, offset + i, betas ? 13 : 19, betas ? 6 : 14, counts);
  if (betas)
    for (int c = 13; c <= Aniso_Columns; ++c) wk::Set_Cell_Text(D, Aniso_Grid(D), r, c, "");
  Lock_Aniso_Row(D, k, r, opening);
}

// Columns and titles by the kinds the grid holds.
void Lay_Out_Aniso_Grid(int D, const Grid_Kinds& k, bool opening) {
  // Betas alone fill six pairs and one blank pair; form factors all 14.
  wk::Set_Grid_Columns(D, Aniso_Grid(D), k.f == 0 ? 14 : Aniso_Columns);
  Title_Aniso_Grid(D, k, opening);
}

void Fill_Aniso_Grid(int D, int offset, const Grid_Kinds& k, bool opening) {
  const int rows = k.a + k.f;
  wk::Set_Grid_Rows(D, Aniso_Grid(D), rows);
  wk::Enable_Field(D, Aniso_Grid(D), rows > 0);
  if (rows == 0) return;
  Lay_Out_Aniso_Grid(D, k, opening);
  const Code_Number_Counts counts;
  for (int r = 1; r <= rows; ++r) Fill_Aniso_Row(D, offset, k, r, opening, counts);
}

// The same rows with an atom turned from betas to form factors or back:
// what is typed in the others stays; that atom's row is filled from its
// record, and the layout follows the kinds.
void Change_Aniso_Kinds(int D, int offset, const Grid_Kinds& was, const Grid_Kinds& now) {
  const bool layout = (was.f == 0) != (now.f == 0) || (was.a == 0) != (now.a == 0);
  if (layout) Lay_Out_Aniso_Grid(D, now, false);
  for (int r = 1; r <= now.a + now.f; ++r) {
    const int i = Aniso_Row_Atom(now, r);
    if (was.kind[i - 1] != now.kind[i - 1]) Fill_Aniso_Row(D, offset, now, r, false, Code_Number_Counts{});
    else if (layout) Lock_Aniso_Row(D, now, r, false);
  }
}

// Row labels and locked cells of the harmonic grid: three rows per entry.
void Size_Sash_Grid(int D, const Grid_Kinds& k) {
  if (!Has_Sash_Grid(D)) return;
  wk::Set_Grid_Rows(D, Sash_Grid, 3 * k.s);
  wk::Enable_Field(D, Sash_Grid, k.s > 0);
  int e = 0;
  for (std::size_t i = 0; i < k.sash.size(); ++i) {
    if (!k.sash[i]) continue;
    ++e;
    wk::Set_Grid_Row_Label(D, Sash_Grid, 3 * e - 2, Atom_Row_Label(static_cast<int>(i) + 1));
    for (int r = 3 * e - 1; r <= 3 * e; ++r)
      for (const int c : {1, 2, 6}) wk::Enable_Cell(D, Sash_Grid, r, c, false);
  }
}

void Fill_Sash_Entry(int D, int e, const dm::SASH_Record& s) {
  const bool spherical = s.Kind == "ylmp";
  const int n = std::clamp(s.N, 0, dm::Max_SASH_Terms);
  const char* names[] = {"l", spherical ? "m" : "j", spherical ? "m" : ""};
  for (int i = 1; i <= 3; ++i) {
    const int row = 3 * e - 3 + i;
    wk::Set_Cell_Choice(D, Sash_Grid, row, 1, spherical ? 1 : 2);
    for (int j = 1; j <= 3; ++j) wk::Set_Cell_Real(D, Sash_Grid, row, 2 + j, s.Frame(i, j));
    if (i == 1) wk::Set_Cell_Integer(D, Sash_Grid, row, 6, s.N);
    wk::Set_Cell_Text(D, Sash_Grid, row, 7, names[i - 1]);
    const bool indices = i < 3 || spherical;
    for (int t = 1; t <= dm::Max_SASH_Terms; ++t) {
      const bool used = indices && t <= n;
      if (used) wk::Set_Cell_Integer(D, Sash_Grid, row, 7 + t, s.Index(i, t));
      wk::Enable_Cell(D, Sash_Grid, row, 7 + t, used);
    }
  }
}

// Reads entry e of the harmonic grid; false when a cell cannot be read.
bool Read_Sash_Entry(int D, int e, dm::SASH_Record& s) {
  s.Kind = wk::Cell_Choice(D, Sash_Grid, 3 * e - 2, 1) == 2 ? "klj" : "ylmp";
  const std::optional<long long> n = wk::Cell_Integer(D, Sash_Grid, 3 * e - 2, 6);
  if (!n) return false;
  s.N = static_cast<int>(std::clamp<long long>(*n, 0, dm::Max_SASH_Terms));
  for (int i = 1; i <= 3; ++i) {
    const int row = 3 * e - 3 + i;
    for (int j = 1; j <= 3; ++j) {
      const std::optional<double> m = wk::Cell_Real(D, Sash_Grid, row, 2 + j);
      if (!m) return false;
      s.Frame(i, j) = static_cast<float>(*m);
    }
    if (i == 3 && s.Kind != "ylmp") break;
    for (int t = 1; t <= s.N; ++t) {
      const std::optional<long long> v = wk::Cell_Integer(D, Sash_Grid, row, 7 + t);
      if (!v) return false;
      s.Index(i, t) = static_cast<int>(*v);
    }
  }
  return true;
}

// The cells of the columns that can be read shown again in the state.
void Show_State(int D, int grid, int rows, std::initializer_list<int> columns, std::string_view state,
                const std::function<bool(int row)>& row_wanted = {}) {
  for (int r = 1; r <= rows; ++r) {
    if (row_wanted && !row_wanted(r)) continue;
    for (const int c : columns)
      if (const std::optional<double> v = wk::Cell_Real(D, grid, r, c))
        Put_Code_Cell(D, grid, c, r, *v, state);
  }
}

bool Bond_Valence_Phase(const dm::Phase_Record& ph) {
  return (ph.Jdi == dm::Coordinate_Output::Bond_Valence_Restraints ||
          ph.Jdi == dm::Coordinate_Output::Bond_Valence) &&
         ph.BVS_Flag == "BVS";
}

// The number of the harmonic description of each atom of the phase (0 for
// an atom without one).
std::vector<int> Phase_Sash_Entries(int phase) {
  int e = Sash_Entries_Before(phase);
  const int offset = dm::Phase_Atom_Offset(Document(), phase);
  std::vector<int> entries;
  for (int a = 1; a <= dm::Phase(Document(), phase).Nat; ++a)
    entries.push_back(Has_Sash_Entry(dm::Atom(Document(), offset + a)) ? ++e : 0);
  return entries;
}

}  // namespace

int Sash_Entries_Before(int phase) {
  int entries = 0;
  for (int h = 1; h < phase && h <= dm::Global(Document()).NPHASE; ++h) {
    if (std::abs(dm::Phase(Document(), h).JBT) == dm::Phase_Job::Profile_Matching_Intensities)
      continue;
    const int offset = dm::Phase_Atom_Offset(Document(), h);
    for (int a = 1; a <= dm::Phase(Document(), h).Nat; ++a)
      if (Has_Sash_Entry(dm::Atom(Document(), offset + a))) ++entries;
  }
  return entries;
}

void Fill_Code_Columns(int dialog, int grid, int row, int first_column, int atom, int first_value,
                       int values, const Code_Number_Counts& counts) {
  const dm::Atom_Param_Record& a = dm::Atom(Document(), atom);
  for (int k = 0; k < values; ++k)
    Put_Code_Cell(dialog, grid, first_column + 2 * k, row, a.Atom_Values[first_value + k],
                  counts.State(a.Atom_Codes[first_value + k]));
}

bool Store_Code_Columns(int dialog, int grid, int row, int first_column, int atom,
                        int first_value, int values) {
  dm::Atom_Param_Record& a = dm::Atom(Document(), atom);
  bool all_read = true;
  for (int k = 0; k < values; ++k) {
    const int column = first_column + 2 * k;
    const std::optional<double> v = wk::Cell_Real(dialog, grid, row, column);
    if (v) a.Atom_Values[first_value + k] = static_cast<float>(*v);
    else all_read = false;
    // Each ticked cell keeps (or is given) its own codeword.
    float& code = a.Atom_Codes[first_value + k];
    code = Refine_Box_To_Code(wk::Cell_Checked(dialog, grid, row, column + 1), code);
  }
  return all_read;
}

void Fill_Structure_Atoms_Grid(int dialog, int grid, int phase, bool species) {
  const int offset = dm::Phase_Atom_Offset(Document(), phase);
  const int nat = dm::Phase(Document(), phase).Nat;
  wk::Set_Grid_Rows(dialog, grid, nat);
  const Code_Number_Counts counts;
  for (int a = 1; a <= nat; ++a) {
    const dm::Atom_Param_Record& atom = dm::Atom(Document(), offset + a);
    wk::Set_Grid_Row_Label(dialog, grid, a, Atom_Row_Label(a));
    wk::Set_Cell_Text(dialog, grid, a, 1, atom.Atom_Label);
    wk::Set_Cell_Text(dialog, grid, a, 2, atom.Typ);
    Fill_Code_Columns(dialog, grid, a, First_Value_Column, offset + a, 1, Values, counts);
    if (const int kind = Kind_Of(atom.N_t)) wk::Set_Cell_Choice(dialog, grid, a, Kind_Column, kind);
    if (species) wk::Set_Cell_Integer(dialog, grid, a, Species_Column, atom.Spc);
  }
}

bool Set_Phase_Atom_Count(int phase, int nat) {
  dm::Global_Control& g = dm::Global(Document());
  if (phase < 1 || phase > g.NPHASE || nat < 0) return false;
  const int used = dm::Phase_Atom_Offset(Document(), g.NPHASE + 1);
  const int old = dm::Phase(Document(), phase).Nat;
  if (used - old + nat > dm::NATS) {
    ORBX_Messages::Show_Error_Box("The phases cannot hold more than " + std::to_string(dm::NATS) +
                                  " atoms together");
    return false;
  }
  // The atoms of the later phases move with the end of this one.
  const int end = dm::Phase_Atom_Offset(Document(), phase) + old;  // last slot of the phase
  const int shift = nat - old;
  if (shift > 0) {
    for (int n = used; n > end; --n) dm::Atom(Document(), n + shift) = dm::Atom(Document(), n);
    for (int n = end + 1; n <= end + shift; ++n) dm::Atom(Document(), n) = dm::Atom_Param_Record{};
  } else if (shift < 0) {
    for (int n = end + 1; n <= used; ++n) dm::Atom(Document(), n + shift) = dm::Atom(Document(), n);
    for (int n = used + shift + 1; n <= used; ++n)
      dm::Atom(Document(), n) = dm::Atom_Param_Record{};
  }
  dm::Phase(Document(), phase).Nat = nat;
  return true;
}

namespace {

void Run_Structure_Atoms(int D, int phase) {
  const dm::Phase_Record& ph = dm::Phase(Document(), phase);
  const bool bond_valence = Bond_Valence_Phase(ph);
  const bool modes = D == Mode_Atoms_Dialog;
  // A mode phase's dialog has no help page, and so no Help button.
  if (modes)
    wk::Load_Dialog(Atoms_Layout(D, phase));
  else
    Load_Dialog_With_Help(Atoms_Layout(D, phase));
  if (modes) Fill_Mode_Grids(phase);
  wk::Set_Field_Colour(D, Atom_Count, wk::Yellow);
  const int nat = std::min(ph.Nat, Max_Rows);
  wk::Set_Field_Integer(D, Atom_Count, nat);
  int offset = dm::Phase_Atom_Offset(Document(), phase);
  Fill_Structure_Atoms_Grid(D, Atoms_Grid(D), phase, bond_valence);
  wk::Enable_Field(D, Atoms_Grid(D), nat > 0);
  const auto lock_species = [&](int rows) {
    for (int r = 1; r <= rows; ++r) wk::Enable_Cell(D, Atoms_Grid(D), r, Species_Column, bond_valence);
  };
  lock_species(nat);
  Grid_Kinds kinds = Shown_Kinds(D, nat);
  for (int r = 1; r <= nat; ++r) Lock_Biso(D, r, kinds.kind[r - 1] == Anisotropic);
  Fill_Aniso_Grid(D, offset, kinds, true);
  Size_Sash_Grid(D, kinds);
  {
    // The phase's harmonic descriptions are numbered after those of the
    // phases before it, as the control file numbers them.
    const std::vector<int> entries = Phase_Sash_Entries(phase);
    int e = 0;
    for (int a = 1; a <= nat; ++a)
      if (kinds.sash[a - 1] && entries[a - 1] > 0 && entries[a - 1] <= dm::Max_SASH_Records)
        ++e, Fill_Sash_Entry(D, e, dm::Atom_Blocks(Document()).SASH[entries[a - 1]]);
  }
  const auto rows = [&] { return static_cast<int>(wk::Field_Integer(D, Atom_Count)); };
  // The stored codeword behind a value cell of the atoms or anisotropic grid.
  const auto stored_code = [&](int grid, int row, int column) -> float {
    if (grid == Atoms_Grid(D)) return dm::Atom(Document(), offset + row).Atom_Codes[(column - 1) / 2];
    const int i = Aniso_Row_Atom(kinds, row);
    if (i == 0) return 0.0f;
    const int first = kinds.kind[i - 1] == Anisotropic ? 13 : 19;
    return dm::Atom(Document(), offset + i).Atom_Codes[first + (column - 1) / 2];
  };
  const auto field_changed = [&](const wk::Message& m) {
    if (modes && Mode_Field_Changed(m, phase)) return;
    if (m.value == Atom_Count) {
      const int n = rows();
      // No atoms: the grids are closed, and keep their rows for a count
      // raised again.
      if (n == 0) {
        wk::Enable_Field(D, Atoms_Grid(D), false);
        wk::Enable_Field(D, Aniso_Grid(D), false);
        if (Has_Sash_Grid(D)) wk::Enable_Field(D, Sash_Grid, false);
        if (modes) Mode_Atom_Count_Changed(n);
        return;
      }
      const int had = wk::Grid_Rows(D, Atoms_Grid(D));
      wk::Set_Grid_Rows(D, Atoms_Grid(D), n);
      for (int r = had + 1; r <= n; ++r) {
        for (int c = 1; c <= 12; ++c) wk::Set_Cell_Text(D, Atoms_Grid(D), r, c, "");
        wk::Set_Grid_Row_Label(D, Atoms_Grid(D), r, Atom_Row_Label(r));
      }
      lock_species(n);
      wk::Enable_Field(D, Atoms_Grid(D), true);
      kinds = Shown_Kinds(D, n);
      wk::Set_Grid_Rows(D, Aniso_Grid(D), kinds.a + kinds.f);
      wk::Enable_Field(D, Aniso_Grid(D), kinds.a + kinds.f > 0);
      Size_Sash_Grid(D, kinds);
      if (modes) Mode_Atom_Count_Changed(n);
      return;
    }
    if (m.value == Aniso_Grid(D)) {
      Refine_Box_Toggled(D, m, [&](int row, int column) { return stored_code(Aniso_Grid(D), row, column); });
      return;
    }
    if (m.value != Atoms_Grid(D)) return;
    if (m.x <= 12)
      Refine_Box_Toggled(D, m, [&](int row, int column) { return stored_code(Atoms_Grid(D), row, column); });
    // The thermal kinds examined again.
    const Grid_Kinds now = Shown_Kinds(D, rows());
    for (int r = 1; r <= rows(); ++r) {
      const bool aniso = now.kind[r - 1] == Anisotropic;
      if (aniso || kinds.kind.size() < static_cast<std::size_t>(r) ||
          kinds.kind[r - 1] == Anisotropic)
        Lock_Biso(D, r, aniso);
    }
    // The beta grid is filled again only for another number of rows.
    if (now.a + now.f != kinds.a + kinds.f) Fill_Aniso_Grid(D, offset, now, false);
    else if (now.a != kinds.a && kinds.kind.size() == now.kind.size())
      Change_Aniso_Kinds(D, offset, kinds, now);
    if (now.s != kinds.s) Size_Sash_Grid(D, now);
    kinds = now;
  };
  const auto pressed = [&](int button) {
    if (modes) Mode_Button(button);
    const int n = rows();
    const auto kind_is = [&](std::initializer_list<int> wanted) {
      return [&, wanted](int r) {
        return std::find(wanted.begin(), wanted.end(), wk::Cell_Choice(D, Atoms_Grid(D), r, Kind_Column)) !=
               wanted.end();
      };
    };
    const int aniso_rows = wk::Field_Enabled(D, Aniso_Grid(D)) ? wk::Grid_Rows(D, Aniso_Grid(D)) : 0;
    const auto aniso_values = [&](std::string_view state) {
      for (int r = 1; r <= aniso_rows; ++r) {
        const int i = Aniso_Row_Atom(kinds, r);
        const int values = i > 0 && kinds.kind[i - 1] == Anisotropic ? 6 : 14;
        for (int v = 1; v <= values; ++v)
          if (const std::optional<double> x = wk::Cell_Real(D, Aniso_Grid(D), r, 2 * v - 1))
            Put_Code_Cell(D, Aniso_Grid(D), 2 * v - 1, r, *x, state);
      }
    };
    switch (button) {
      case Refine_Positions: Show_State(D, Atoms_Grid(D), n, {3, 5, 7}, "refin"); break;
      case Refine_Biso:
        Show_State(D, Atoms_Grid(D), n, {9}, "refin", kind_is({Isotropic, To_Anisotropic}));
        break;
      case Refine_Baniso: aniso_values("refin"); break;
      case Fix_All:
        Show_State(D, Atoms_Grid(D), n, {3, 5, 7, 9, 11}, "fixed");
        aniso_values("fixed");
        break;
      default: break;
    }
  };
  // The modes are stored when the atoms are (the count of vectors refused
  // keeps the dialog open).
  while (Run_Dialog_Steps(D, field_changed, pressed) == wk::OK_Button) {
    if (modes && !Mode_Counts_Accepted()) continue;
    Store_Structure_Atoms(D, phase, bond_valence);
    if (modes) Store_Modes(phase);
    break;
  }
  wk::Unload_Dialog(D);
}

}  // namespace

void Dialog_Structure_Atoms(int phase) { Run_Structure_Atoms(Structure_Atoms_Dialog, phase); }
void Dialog_Mode_Atoms(int phase) { Run_Structure_Atoms(Mode_Atoms_Dialog, phase); }

void Store_Structure_Atoms(int D, int phase, bool bond_valence) {
  const int wanted = static_cast<int>(wk::Field_Integer(D, Atom_Count));
  // The harmonic descriptions of this phase's atoms before the edit.
  const int before = Sash_Entries_Before(phase);
  const std::vector<int> old_entries = Phase_Sash_Entries(phase);
  const int old_count = static_cast<int>(std::count_if(old_entries.begin(), old_entries.end(),
                                                       [](int e) { return e > 0; }));
  if (wanted != dm::Phase(Document(), phase).Nat && !Set_Phase_Atom_Count(phase, wanted)) return;
  const int offset = dm::Phase_Atom_Offset(Document(), phase);
  const int nat = std::min(dm::Phase(Document(), phase).Nat, wk::Grid_Rows(D, Atoms_Grid(D)));
  const Grid_Kinds kinds = Shown_Kinds(D, nat);
  int r = 0;
  for (int a = 1; a <= nat; ++a) {
    dm::Atom_Param_Record& atom = dm::Atom(Document(), offset + a);
    atom.Atom_Label = wk::Cell_Text(D, Atoms_Grid(D), a, 1);
    atom.Typ = wk::Cell_Text(D, Atoms_Grid(D), a, 2);
    // B comes from its cell for every kind: an anisotropic atom's shows
    // the 0 fixed, which it stores.
    const int kind = kinds.kind[a - 1];
    bool all_read = Store_Code_Columns(D, Atoms_Grid(D), a, First_Value_Column, offset + a, 1, Values);
    if (bond_valence) {
      if (const std::optional<long long> s = wk::Cell_Integer(D, Atoms_Grid(D), a, Species_Column))
        atom.Spc = static_cast<int>(*s);
      else all_read = false;
    }
    // An atom of a kind the menu does not offer keeps it.
    if (kind != No_Kind) atom.N_t = Kind_N_t[std::clamp(kind, 0, 4)];
    if (kind == Anisotropic)
      all_read = Store_Code_Columns(D, Aniso_Grid(D), ++r, 1, offset + a, 13, 6) && all_read;
    else if (kind == Form_Factor)
      all_read = Store_Code_Columns(D, Aniso_Grid(D), ++r, 1, offset + a, 19, 14) && all_read;
    if (!all_read) {
      ORBX_Messages::Show_Error_Box("Some cells are undefined (II)");
      break;
    }
  }
  // The phase's harmonic descriptions replace its old ones; those of the
  // later phases move behind them.
  dm::Atom_Block_Records& blocks = dm::Atom_Blocks(Document());
  std::vector<dm::SASH_Record> own;
  int shown = 0;
  bool undefined = false;
  for (int a = 1; a <= dm::Phase(Document(), phase).Nat; ++a) {
    if (!Has_Sash_Entry(dm::Atom(Document(), offset + a))) continue;
    const int old = a <= static_cast<int>(old_entries.size()) ? old_entries[a - 1] : 0;
    own.push_back(old > 0 && old <= dm::Max_SASH_Records ? blocks.SASH[old]
                                                         : dm::SASH_Record{.Kind = "ylmp"});
    if (a <= nat && kinds.sash[a - 1]) {
      ++shown;
      dm::SASH_Record read = own.back();
      if (!undefined && Read_Sash_Entry(D, shown, read)) own.back() = read;
      else if (!undefined) {
        undefined = true;
        ORBX_Messages::Show_Error_Box("Some cells are undefined (III)");
      }
    }
  }
  const int total = blocks.SASH_Count - old_count + static_cast<int>(own.size());
  if (total > dm::Max_SASH_Records) {
    ORBX_Messages::Show_Error_Box("The phases cannot hold more than " +
                                  std::to_string(dm::Max_SASH_Records) + " SASH atoms together");
    return;
  }
  std::vector<dm::SASH_Record> later;
  for (int e = before + old_count + 1; e <= blocks.SASH_Count; ++e) later.push_back(blocks.SASH[e]);
  int slot = before;
  for (const dm::SASH_Record& s : own) blocks.SASH[++slot] = s;
  for (const dm::SASH_Record& s : later) blocks.SASH[++slot] = s;
  for (int k = slot + 1; k <= blocks.SASH_Count; ++k) blocks.SASH[k] = dm::SASH_Record{};
  blocks.SASH_Count = total;
  // Each SASH atom names its description, as the reader numbers them.
  int n = 0;
  for (int h = 1; h <= dm::Global(Document()).NPHASE; ++h) {
    if (std::abs(dm::Phase(Document(), h).JBT) == dm::Phase_Job::Profile_Matching_Intensities)
      continue;
    const int o = dm::Phase_Atom_Offset(Document(), h);
    for (int a = 1; a <= dm::Phase(Document(), h).Nat; ++a)
      if (Has_Sash_Entry(dm::Atom(Document(), o + a))) dm::Atom(Document(), o + a).Spc = ++n;
  }
}

}  // namespace Zintor::Dialogs
