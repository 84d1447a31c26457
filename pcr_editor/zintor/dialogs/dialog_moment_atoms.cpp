// The atoms of the magnetic phases whose atoms each have a kind (N_t): the
// phases with form factors (Jbt 10, -10: species, betas or form-factor
// parameters) and those with displacement vectors (Jbt 15, -15: betas and
// up to six displacement vectors per atom).  One grid of atoms, one of the
// moments of the magnetic kinds, one of betas (or form factors), and for
// Jbt 15 one of displacement vectors.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/data_model/atom_param_record.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/phase_record.h"
#include "text_math/orbx_messages.h"
#include "window_kit/window_kit.h"
#include "zintor/dialogs/dialogs.h"

namespace Zintor::Dialogs {

namespace {
namespace wk = Window_Kit;
namespace dm = Data_Model;
constexpr int Count = 1356;
constexpr int Refine_Positions = 1269, Refine_Biso = 1509, Refine_Baniso = 1510, Fix_All = 1343;
// Columns 1 to 4 of the atoms grid are plain cells and 5 to 14 are five pairs of a value and its
// check box, so the two columns Layout pushes after Magnetic_Atom_Columns land in 15 and 16. If
// the number of columns before them changes, both constants must move with it.
constexpr int Max_Rows = 500, Kind_Column = 15, Last_Column = 16;
// The slot lists are indices into Atom_Codes in column order: pair p of a grid, counted from 0,
// uses entry p. The moment value in column 5 is pair 2 and so uses slot 8.
constexpr std::array<int, 5> Position_Slots = {1, 2, 3, 4, 5};
constexpr std::array<int, 7> Moment_Slots = {6, 7, 8, 9, 10, 11, 12};
constexpr std::array<int, 6> Beta_Slots = {13, 14, 15, 16, 17, 18};
// These slots overlap the ones the displacement vectors use (19 to 60), so the meaning of slot 19
// and up depends on the dialog the phase belongs to.
constexpr std::array<int, 14> Form_Slots = {19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
// Also the stride from one vector to the next in Atom_Codes.
constexpr int Displacement_Values = 7;

// The grids of one of the two dialogs.
struct Grids {
  // Field ids within the dialog. Code that uses displacements tests it for 0 first, which lets the
  // form-factor dialog share the same functions without that grid.
  int dialog, atoms, moments, second, displacements;  // displacements 0: none
  bool form_factors;                                  // the second grid holds form factors too
};
constexpr Grids Form_Factor_Grids{Form_Factor_Atoms_Dialog, 1362, 1363, 1364, 0, true};
constexpr Grids Displacement_Grids{Displacement_Atoms_Dialog, 1365, 1366, 1367, 1368, false};

bool Has_Moment(int n_t) { return dm::Moment_Kind(n_t); }
bool Has_Betas(int n_t) {
  return n_t == dm::Atom_Kind::Anisotropic || n_t == dm::Atom_Kind::Moment_Anisotropic;
}
bool Has_Form_Factor(int n_t) {
  return n_t == dm::Atom_Kind::Form_Factor || n_t == dm::Atom_Kind::Form_Factor_Anisotropic;
}

// Gives the second grid its widest form, 28 columns. Row counts, final titles and the narrower
// form for betas are set after loading by Shape_Grids, once the kinds of the atoms are known.
wk::Dialog_Layout Layout(const Grids& g, int phase) {
  using K = wk::Field_Kind;
  std::vector<wk::Grid_Column> atoms = Magnetic_Atom_Columns();
  atoms.push_back({.title = "Therm. Fact.",
                   .kind = wk::Cell_Kind::Choice,
                   .items = {"Isotropic", "Magnetic", "Anisotropic", "Mag + Aniso", "Form Factor",
                             "Biso -> BAniso"}});
  atoms.push_back({.title = g.form_factors ? "Species" : "Ndvk", .kind = wk::Cell_Kind::Integer});
  const std::vector<wk::Grid_Column> moments =
      Value_Box_Columns({"RX/RM", "RY/RPHI", "RZ/RTHET", "IX/IM", "IY/IPHI", "IZ/ITHET", "MPhase"});
  std::vector<wk::Grid_Column> second;
  const char* titles[] = {"B11/F1", "B22/F2", "B33/F3", "B12/F4", "B13/F5", "B23/F6"};
  // Each turn adds a value column and the check box that goes with it, so value k stands in column
  // 2k - 1 and its box in column 2k.
  for (int k = 1; k <= 14; ++k) {
    second.push_back({.title = k <= 6 ? titles[k - 1] : "F" + std::to_string(k),
                      .kind = wk::Cell_Kind::Real,
                      .decimals = 5});
    second.push_back({.title = "", .kind = wk::Cell_Kind::Check_Box});
  }
  std::vector<wk::Grid_Column> displacements =
      Value_Box_Columns({"Dx", "Dy", "Dz", "Dxi", "Dyi", "Dzi", "DPhas"});
  // Seven value and box pairs take columns 1 to 14, so these two become columns 15 and 16, the
  // numbers that the filling and storing loops use directly.
  for (const char* t : {"Dep", "Dvek"})
    displacements.push_back(
        {.title = t, .kind = wk::Cell_Kind::Integer, .minimum = 0, .maximum = 100});
  // The fixed text takes 25 characters and an int at most 11, so the longest title with its
  // terminator needs 37 of the 40 bytes.
  char title[40];
  std::snprintf(title, sizeof title, "Atoms Information: Phase %4d", phase);
  wk::Dialog_Layout d{
      .id = g.dialog,
      .title = title,
      .fields = {{.id = 1007, .kind = K::Label, .text = "Number of Atoms:", .row = 0},
                 Count_Spinner(Count, 0, 1, Max_Rows),
                 {.id = 1015, .kind = K::Label, .text = "List of Atoms", .row = 1},
                 Grid_Field(g.atoms, 2, 4, 6, atoms),
                 Grid_Field(g.moments, 3, 4, 4, moments),
                 Grid_Field(g.second, 4, 4, 4, second)},
  };
  Add_Atom_Buttons(d, 6, true);
  // Goes in layout row 5, which stays free in the form-factor dialog.
  if (g.displacements) d.fields.push_back(Grid_Field(g.displacements, 5, 4, 4, displacements));
  return d;
}

// The kinds the atoms grid shows (N_t = option - 1; -1 for no option).
std::vector<int> Shown_Kinds(const Grids& g, int rows) {
  // The kinds come from the cells and not from the records, so a choice that is not stored yet
  // already shapes the other grids. Atom r lands at index r - 1.
  std::vector<int> kinds;
  for (int r = 1; r <= rows; ++r)
    kinds.push_back(wk::Cell_Choice(g.dialog, g.atoms, r, Kind_Column) - 1);
  return kinds;
}

// Titles of the second grid by the kinds it holds.
void Title_Second_Grid(const Grids& g, bool betas, bool forms) {
  const char* b[] = {"B11", "B22", "B33", "B12", "B13", "B23"};
  // Value v is labelled at column 2v - 1, so v = 4 names column 7: "B12" with betas alone, "F4"
  // with form factors alone, "B12/F4" when the grid holds both. Past the sixth value there is no
  // beta, so the title is blank unless form factors are present.
  for (int v = 1; v <= 14; ++v) {
    std::string title = "F" + std::to_string(v);
    if (v <= 6 && !forms)
      title = b[v - 1];
    else if (v <= 6 && betas)
      title = std::string(b[v - 1]) + "/F" + std::to_string(v);
    else if (v > 6 && !forms)
      title = "";
    wk::Set_Grid_Column_Label(g.dialog, g.second, 2 * v - 1, title);
  }
}

// Gives a grid one row per entry of row_atoms and labels it with the atom behind it. An empty list
// disables the grid, and the storing code relies on this: it skips a disabled grid.
void Size_Grid(const Grids& g, int grid, const std::vector<int>& row_atoms) {
  const int rows = static_cast<int>(row_atoms.size());
  wk::Enable_Field(g.dialog, grid, rows > 0);
  wk::Set_Grid_Rows(g.dialog, grid, rows);
  for (int r = 1; r <= rows; ++r) {
    const int i = row_atoms[r - 1];
    wk::Set_Grid_Row_Label(
        g.dialog, grid, r,
        grid == g.displacements ? Atom_Row_Label(i) : "Atom #" + std::to_string(i));
  }
}

// The rows of the moment, second and displacement grids for the kinds and
// vector counts the atoms grid shows: the atom behind each row.
struct Row_Atoms {
  // Atom numbers count from 1 within the phase and ascend. An atom appears once per vector in
  // displacements: vector counts 0, 2, 1 give the rows 2, 2, 3.
  std::vector<int> moments, second, displacements;
  bool betas = false, forms = false;
};

// Needs vectors to be as long as kinds when the dialog has a displacement grid; without that grid
// vectors is not read. The storing code walks the atoms in the same ascending order, and that is
// what ties a row back to its atom.
Row_Atoms Rows_For(const Grids& g, const std::vector<int>& kinds, const std::vector<int>& vectors) {
  Row_Atoms r;
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    const int i = static_cast<int>(k) + 1;
    if (Has_Moment(kinds[k])) r.moments.push_back(i);
    // In the displacement dialog a form-factor kind gets no row here, because slots 19 and up hold
    // vectors there.
    const bool form = g.form_factors && Has_Form_Factor(kinds[k]);
    if (Has_Betas(kinds[k]) || form) r.second.push_back(i);
    r.betas = r.betas || Has_Betas(kinds[k]);
    r.forms = r.forms || form;
    if (g.displacements)
      for (int v = 0; v < std::clamp(vectors[k], 0, Max_Rows); ++v) r.displacements.push_back(i);
  }
  return r;
}

// Sizes the dependent grids and adapts the second one to its content. It does not fill any values,
// so the first filling comes after it in Run_Moment_Atoms.
void Shape_Grids(const Grids& g, const Row_Atoms& rows) {
  Size_Grid(g, g.moments, rows.moments);
  Size_Grid(g, g.second, rows.second);
  if (!rows.second.empty()) {
    // Betas alone fill six pairs and one blank pair; form factors all 14.
    wk::Set_Grid_Columns(g.dialog, g.second, rows.forms ? 28 : 14);
    Title_Second_Grid(g, rows.betas, rows.forms);
    // Without form factors the second grid holds the six betas alone.
    for (std::size_t r = 1; r <= rows.second.size(); ++r)
      for (int c = 13; c <= 28; ++c)
        wk::Enable_Cell(g.dialog, g.second, static_cast<int>(r), c, rows.forms);
  }
  if (g.displacements) Size_Grid(g, g.displacements, rows.displacements);
}

// Runs either dialog from loading to unloading. The atoms grid is filled first, its kinds and
// vector counts then decide the rows of the other grids, and those are filled last. While the
// dialog runs, changed keeps the rows in step and pressed serves the refine and fix buttons. OK
// checks the counts, resizes the phase and stores section by section; leaving by another button
// stores nothing.
void Run_Moment_Atoms(const Grids& g, int phase) {
  const int D = g.dialog;
  // A reference into the document, so ph.Nat read after Set_Phase_Atom_Count is the phase's
  // current count and not the one at loading.
  const dm::Phase_Record& ph = dm::Phase(Document(), phase);
  Load_Dialog_With_Help(Layout(g, phase));
  wk::Set_Field_Colour(D, Count, wk::Yellow);
  const std::vector<std::string> headings = Moment_Headings(ph.JBT, ph.Isy, g.form_factors);
  // Relabels the six component columns 1, 3, 5, 7, 9 and 11. The seventh value keeps the title
  // "MPhase" from the layout.
  for (int k = 0; k < 6; ++k) wk::Set_Grid_Column_Label(D, g.moments, 2 * k + 1, headings[k]);
  const int offset = dm::Phase_Atom_Offset(Document(), phase);
  const int nat = std::min(ph.Nat, Max_Rows);
  wk::Set_Field_Integer(D, Count, nat);
  wk::Set_Grid_Rows(D, g.atoms, nat);
  wk::Enable_Field(D, g.atoms, nat > 0);
  const Code_Number_Counts counts;
  std::vector<int> vectors;
  for (int i = 1; i <= nat; ++i) {
    const dm::Atom_Param_Record& a = dm::Atom(Document(), offset + i);
    wk::Set_Grid_Row_Label(D, g.atoms, i, Atom_Row_Label(i));
    wk::Set_Cell_Text(D, g.atoms, i, 1, a.Atom_Label);
    wk::Set_Cell_Text(D, g.atoms, i, 2, a.Typ);
    wk::Set_Cell_Integer(D, g.atoms, i, 3, a.Mag);
    wk::Set_Cell_Integer(D, g.atoms, i, 4, a.Vek);
    Fill_Slot_Columns(D, g.atoms, i, 5, offset + i, Position_Slots, counts);
    // Menu options count from 1 and kinds from 0. A kind outside 0 to 5 has no option, so none is
    // set and the storing code can tell that N_t must stay as it is.
    if (a.N_t >= 0 && a.N_t <= 5) wk::Set_Cell_Choice(D, g.atoms, i, Kind_Column, a.N_t + 1);
    wk::Set_Cell_Integer(D, g.atoms, i, Last_Column, g.form_factors ? a.Spc : a.Nki);
    vectors.push_back(a.Nki);
  }
  // Must follow the loop above, since the kinds are read back from the cells it has just set.
  std::vector<int> kinds = Shown_Kinds(g, nat);
  Row_Atoms rows = Rows_For(g, kinds, vectors);
  Shape_Grids(g, rows);
  if (nat == 0)
    for (const int grid : {g.moments, g.second, g.displacements})
      if (grid) wk::Enable_Field(D, grid, false);
  for (std::size_t r = 1; r <= rows.moments.size(); ++r)
    Fill_Slot_Columns(D, g.moments, static_cast<int>(r), 1, offset + rows.moments[r - 1],
                      Moment_Slots, counts);
  for (std::size_t r = 1; r <= rows.second.size(); ++r) {
    const int i = rows.second[r - 1];
    // Form factors and betas share the columns of this grid but not the slots: column 1 is slot 19
    // for a form-factor atom and slot 13 for one with betas.
    const bool form = Has_Form_Factor(kinds[i - 1]);
    Fill_Slot_Columns(D, g.second, static_cast<int>(r), 1, offset + i,
                      form ? std::span<const int>(Form_Slots) : std::span<const int>(Beta_Slots),
                      counts);
  }
  if (g.displacements) {
    // Counts rows across the atoms, while k restarts with each atom.
    int r = 0;
    for (int i = 1; i <= nat; ++i)
      for (int k = 1; k <= std::clamp(vectors[i - 1], 0, dm::Max_K_Lines); ++k) {
        ++r;
        const dm::Atom_Param_Record& a = dm::Atom(Document(), offset + i);
        // Vector k starts seven slots after the one before it: k = 1 covers slots 19 to 25, k = 6
        // covers 54 to 60.
        const int first = 19 + Displacement_Values * (k - 1);
        Fill_Code_Columns(D, g.displacements, r, 1, offset + i, first, Displacement_Values, counts);
        wk::Set_Cell_Integer(D, g.displacements, r, 15, a.K_Line_Mag[k]);
        wk::Set_Cell_Integer(D, g.displacements, r, 16, a.K_Line_Vek[k]);
      }
  }
  // The stored codeword behind a value cell of each grid.
  const auto stored = [&](int grid, int row, int column) -> float {
    // A value and its box share one pair number: columns 5 and 6 both give 2. In the atoms grid
    // the pairs start at column 5, so one more is taken off there and column 5 reaches slot 1.
    const int k = (column - 1) / 2;
    // Turns a grid row into the atom's index in the document. The result is 0 for a row outside
    // the list, which the callers answer with a codeword of 0.
    const auto atom = [&](const std::vector<int>& list) {
      return row >= 1 && row <= static_cast<int>(list.size()) ? offset + list[row - 1] : 0;
    };
    if (grid == g.atoms)
      return row <= ph.Nat ? dm::Atom(Document(), offset + row).Atom_Codes[std::clamp(k - 1, 1, 5)]
                           : 0.0f;
    if (grid == g.moments) {
      const int a = atom(rows.moments);
      return a ? dm::Atom(Document(), a).Atom_Codes[Moment_Slots[std::clamp(k, 0, 6)]] : 0.0f;
    }
    if (grid == g.second) {
      const int a = atom(rows.second);
      return a ? dm::Atom(Document(), a)
                     .Atom_Codes[(Has_Form_Factor(dm::Atom(Document(), a).N_t) ? 19 : 13) +
                                 std::clamp(k, 0, 13)]
               : 0.0f;
    }
    // A displacement row: the atom's vector number is the rows before it
    // that belong to the same atom.
    const int a = atom(rows.displacements);
    if (!a) return 0.0f;
    // Counts the rows up to and including this one that belong to the same atom. With rows for
    // atoms 2, 2, 3, row 2 gives vector 2, whose values start at slot 26.
    int vector = 0;
    for (int q = 1; q <= row; ++q)
      vector += rows.displacements[q - 1] == rows.displacements[row - 1];
    return dm::Atom(Document(), a)
        .Atom_Codes[19 + Displacement_Values * (vector - 1) + std::clamp(k, 0, 6)];
  };
  // Rebuilds the rows from what the atoms grid shows now. The lambda stored holds rows by
  // reference, so it looks up the new rows from then on. In the form-factor dialog the last column
  // is a species, and Rows_For ignores the values collected from it.
  const auto reshape = [&](int n) {
    kinds = Shown_Kinds(g, n);
    std::vector<int> shown_vectors;
    for (int r = 1; r <= n; ++r)
      shown_vectors.push_back(
          static_cast<int>(wk::Cell_Integer(D, g.atoms, r, Last_Column).value_or(0)));
    rows = Rows_For(g, kinds, shown_vectors);
    Shape_Grids(g, rows);
  };
  // Changes that alter which rows exist are handled first and return. What remains in the four
  // grids goes to Refine_Box_Toggled, which gets the stored codeword through the callback.
  const auto changed = [&](const wk::Message& m) {
    if (m.value == Count) {
      const int n = static_cast<int>(wk::Field_Integer(D, Count));
      wk::Enable_Field(D, g.atoms, n > 0);
      wk::Set_Grid_Rows(D, g.atoms, n);
      for (int r = 1; r <= n; ++r) wk::Set_Grid_Row_Label(D, g.atoms, r, Atom_Row_Label(r));
      reshape(n);
      return;
    }
    // The last column changes the rows only where it holds the number of vectors.
    if (m.value == g.atoms && (m.x == Kind_Column || (m.x == Last_Column && g.displacements))) {
      reshape(static_cast<int>(wk::Field_Integer(D, Count)));
      return;
    }
    if (m.value == g.atoms || m.value == g.moments || m.value == g.second ||
        (g.displacements && m.value == g.displacements))
      Refine_Box_Toggled(
          D, m, [&, grid = m.value](int row, int column) { return stored(grid, row, column); });
  };
  const auto pressed = [&](int b) {
    const int n = static_cast<int>(wk::Field_Integer(D, Count));
    // Puts the given state on the value cells of a grid, stepping by two to pass over the check
    // boxes. An id of 0 or a disabled grid is skipped, and so is a cell that does not give a
    // number. The column argument is the last value column: 27 for fourteen pairs, 13 for seven,
    // 11 for six.
    const auto all_values = [&](int grid, int columns, std::string_view state) {
      if (!grid || !wk::Field_Enabled(D, grid)) return;
      for (int r = 1; r <= wk::Grid_Rows(D, grid); ++r)
        for (int c = 1; c <= columns; c += 2)
          if (const auto v = wk::Cell_Real(D, grid, r, c)) Put_Code_Cell(D, grid, c, r, *v, state);
    };
    switch (b) {
      case Refine_Positions:
        Show_Code_Columns(D, g.atoms, n, {5, 7, 9}, "refin");
        break;
      case Refine_Biso:
        Show_Code_Columns(D, g.atoms, n, {11}, "refin");
        break;
      case Refine_Baniso:
        all_values(g.second, g.form_factors ? 27 : 11, "refin");
        break;
      case Fix_All:
        Show_Code_Columns(D, g.atoms, n, {5, 7, 9, 11, 13}, "fixed");
        all_values(g.moments, 13, "fixed");
        all_values(g.second, g.form_factors ? 27 : 11, "fixed");
        all_values(g.displacements, 13, "fixed");
        break;
      default:
        break;
    }
  };
  // A continue below returns to the dialog, which is still loaded with the user's entries.
  while (Run_Dialog_Steps(D, changed, pressed) == wk::OK_Button) {
    // Both checks come before anything is stored from the cells, so a refused count leaves the
    // atom records as they were.
    const int wanted = static_cast<int>(wk::Field_Integer(D, Count));
    // An atom's displacement vectors fill its slots 19 to 60: six at most.
    bool too_many = false;
    for (int r = 1; g.displacements && r <= std::min(wanted, wk::Grid_Rows(D, g.atoms)); ++r)
      too_many =
          too_many || wk::Cell_Integer(D, g.atoms, r, Last_Column).value_or(0) > dm::Max_K_Lines;
    if (too_many) {
      ORBX_Messages::Show_Error_Box("An atom holds at most " + std::to_string(dm::Max_K_Lines) +
                                    " displacement vectors");
      continue;
    }
    // The phase must have its new number of atoms before the loops below write to their records.
    // If that fails the user goes back to the dialog.
    if (wanted != ph.Nat && !Set_Phase_Atom_Count(phase, wanted)) continue;
    const int n = std::min(ph.Nat, wk::Grid_Rows(D, g.atoms));
    // Each section ends at its first cell that cannot be read, with the
    // message; the next section is still read.
    const auto undefined = [] { ORBX_Messages::Show_Error_Box("Some Cells are undefined"); };
    for (int i = 1; i <= n; ++i) {
      dm::Atom_Param_Record& a = dm::Atom(Document(), offset + i);
      a.Atom_Label =
          dm::Cut_Field(wk::Cell_Text(D, g.atoms, i, 1), dm::Atom_Param_Record::Label_Width);
      a.Typ = dm::Cut_Field(wk::Cell_Text(D, g.atoms, i, 2), dm::Atom_Param_Record::Typ_Width);
      const auto mag = wk::Cell_Integer(D, g.atoms, i, 3), vek = wk::Cell_Integer(D, g.atoms, i, 4),
                 last = wk::Cell_Integer(D, g.atoms, i, Last_Column);
      if (mag) a.Mag = static_cast<int>(*mag);
      if (vek) a.Vek = static_cast<int>(*vek);
      if (last) (g.form_factors ? a.Spc : a.Nki) = static_cast<int>(*last);
      // An atom of a kind the menu does not offer keeps it.
      if (const int option = wk::Cell_Choice(D, g.atoms, i, Kind_Column); option >= 1)
        a.N_t = option - 1;
      // Store_Slot_Columns stands first in the condition so that the row's values are stored even
      // when one of the three integers is missing. Atoms stored before the failing one keep their
      // new values.
      if (!Store_Slot_Columns(D, g.atoms, i, 5, offset + i, Position_Slots) || !mag || !vek ||
          !last) {
        undefined();
        break;
      }
    }
    // Stores a grid whose rows stand for a subset of the atoms. The subset comes from the N_t just
    // stored, so the atoms section has to run first; r advances only for atoms that wanted_atom
    // accepts, which repeats the order of Rows_For.
    const auto read_rows = [&](int grid, auto wanted_atom, auto slots_of) {
      if (!grid || !wk::Field_Enabled(D, grid)) return;
      int r = 0;
      for (int i = 1; i <= n; ++i) {
        if (!wanted_atom(dm::Atom(Document(), offset + i))) continue;
        if (++r > wk::Grid_Rows(D, grid) ||
            !Store_Slot_Columns(D, grid, r, 1, offset + i,
                                slots_of(dm::Atom(Document(), offset + i)))) {
          undefined();
          return;
        }
      }
    };
    read_rows(
        g.moments, [](const dm::Atom_Param_Record& a) { return Has_Moment(a.N_t); },
        [](const dm::Atom_Param_Record&) { return std::span<const int>(Moment_Slots); });
    read_rows(
        g.second,
        [&](const dm::Atom_Param_Record& a) {
          return Has_Betas(a.N_t) || (g.form_factors && Has_Form_Factor(a.N_t));
        },
        [](const dm::Atom_Param_Record& a) {
          return Has_Form_Factor(a.N_t) ? std::span<const int>(Form_Slots)
                                        : std::span<const int>(Beta_Slots);
        });
    if (g.displacements && wk::Field_Enabled(D, g.displacements)) {
      int r = 0;
      bool read = true;
      for (int i = 1; i <= n && read; ++i) {
        dm::Atom_Param_Record& a = dm::Atom(Document(), offset + i);
        // Uses the Nki stored by the atoms section above, so r passes over as many rows as the
        // atom has vectors.
        for (int k = 1; k <= std::clamp(a.Nki, 0, dm::Max_K_Lines) && read; ++k) {
          ++r;
          const auto dep = wk::Cell_Integer(D, g.displacements, r, 15),
                     dvek = wk::Cell_Integer(D, g.displacements, r, 16);
          // The row number is tested first, so nothing is stored into the value slots from a row
          // past the end of the grid. A false result ends both loops through their conditions.
          read = r <= wk::Grid_Rows(D, g.displacements) &&
                 Store_Code_Columns(D, g.displacements, r, 1, offset + i,
                                    19 + Displacement_Values * (k - 1), Displacement_Values) &&
                 dep && dvek;
          if (dep) a.K_Line_Mag[k] = static_cast<int>(*dep);
          if (dvek) a.K_Line_Vek[k] = static_cast<int>(*dvek);
        }
      }
      if (!read) undefined();
    }
    // Reached after a message about undefined cells too: the dialog closes with what could be
    // read.
    break;
  }
  wk::Unload_Dialog(D);
}

}  // namespace

// Returns six headings, as Run_Moment_Atoms indexes 0 to 5. A positive jbt gives Cartesian
// components. For the others, isy = -2 with basis set gives coefficients, and the rest are polar:
// jbt = -10 with isy = -2 gives "C1" to "C6" in the form-factor dialog, while jbt = -15 gives
// "Re[m]" and so on, since that dialog passes basis as false.
std::vector<std::string> Moment_Headings(int jbt, int isy, bool basis) {
  if (jbt > 0) return {"Re[x]", "Re[y]", "Re[z]", "Im[x]", "Im[y]", "Im[z]"};
  if (basis && isy == -2) return {"C1", "C2", "C3", "C4", "C5", "C6"};
  return {"Re[m]", "Re[Phi]", "Re[Thet]", "Im[m]", "Im[Phi]", "Im[Thet]"};
}

void Dialog_Form_Factor_Atoms(int phase) { Run_Moment_Atoms(Form_Factor_Grids, phase); }
void Dialog_Displacement_Atoms(int phase) { Run_Moment_Atoms(Displacement_Grids, phase); }

}  // namespace Zintor::Dialogs
