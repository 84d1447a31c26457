// The symmetry-mode part of the atoms dialog of a mode phase (Jbt 6, -6):
// the polarisation vectors of the modes and the mode amplitudes, each with
// its refine box and its output option.  The atoms themselves are shown as
// in a structure phase.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "engine/data_model/engine_limits.h"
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
constexpr int D = Mode_Atoms_Dialog;
constexpr int Vector_Count = 1062, Vector_Grid = 1065, Mode_Count = 1061, Mode_Grid = 1066,
              Refine_Modes = 1060, Fix_Modes = 1063;
// The 97 is the number Store_Modes adds to the amplitudes to get the phase's parameter count, so
// the largest number of modes brings that count just to MPAR.
constexpr int Max_Vectors = 500, Max_Modes = dm::MPAR - 97;

// Sets the number of rows and labels them from 1, as in "Mode #  7". With 0 rows there is nothing
// to label.
void Size_Rows(int grid, int rows, const char* word) {
  wk::Set_Grid_Rows(D, grid, rows);
  for (int r = 1; r <= rows; ++r) {
    char label[24];
    std::snprintf(label, sizeof label, "%s%3d", word, r);
    wk::Set_Grid_Row_Label(D, grid, r, label);
  }
}

int Shown(int field) { return static_cast<int>(wk::Field_Integer(D, field)); }

}  // namespace

// Appends the mode fields to a layout begun elsewhere, taking the rows from `row` to row + 5. It
// has to be done before that layout is loaded, as the other functions here address these fields by
// number.
void Add_Mode_Fields(wk::Dialog_Layout& layout, int row) {
  using K = wk::Field_Kind;
  auto real6 = [](const char* t) {
    return wk::Grid_Column{.title = t, .kind = wk::Cell_Kind::Real, .decimals = 6};
  };
  // Fill_Mode_Grids and Store_Modes go by these column numbers: 1 to 3 for mode, atom and irrep, 4
  // to 7 for the vector and its coefficient.
  std::vector<wk::Grid_Column> vectors = {{.title = "Mode Number", .kind = wk::Cell_Kind::Integer},
                                          {.title = "Atom Label"},
                                          {.title = "Irrep Label"},
                                          real6("Vx"),
                                          real6("Vy"),
                                          real6("Vz"),
                                          real6("Coefficient")};
  // Column 2 is the amplitude and 3 its refine box, the pair that the code routines work on;
  // column 4 takes an output option from 0 to 2.
  std::vector<wk::Grid_Column> modes = {{.title = "Label Amplitude"},
                                        real6("Amplitude"),
                                        {.title = "", .kind = wk::Cell_Kind::Check_Box},
                                        {.title = "VTL Output",
                                         .kind = wk::Cell_Kind::Integer,
                                         .minimum = 0,
                                         .maximum = 2}};
  for (wk::Field f :
       {wk::Field{.id = 1079, .kind = K::Label, .text = "Symmetry Modes Information", .row = row},
        wk::Field{
            .id = 1012, .kind = K::Label, .text = "Number of Polarisation Vectors", .row = row + 1},
        Count_Spinner(Vector_Count, row + 1, 1, Max_Vectors),
        Grid_Field(Vector_Grid, row + 2, 4, 5, vectors),
        wk::Field{.id = 1011, .kind = K::Label, .text = "Number of Symmetry Modes", .row = row + 3},
        Count_Spinner(Mode_Count, row + 3, 1, Max_Modes),
        Grid_Field(Mode_Grid, row + 4, 4, 5, modes),
        wk::Field{.id = Refine_Modes,
        .kind = K::Push_Button,
        .text = "Refine Mode Amplitudes",
        .row = row + 5},
        wk::Field{.id = Fix_Modes,
        .kind = K::Push_Button,
        .text = "Fix All",
        .row = row + 5,
        .column = 1}})
    layout.fields.push_back(f);
}

// Shows the vectors and amplitudes of the phase. The amplitudes are parameters of a pattern, and
// those of pattern 1 are used, here as in Store_Modes.
void Fill_Mode_Grids(int phase) {
  const dm::Phase_Record& ph = dm::Phase(Document(), phase);
  const dm::Phase_Pattern_Record& pp = dm::Phase_Pattern(Document(), phase, 1);
  wk::Set_Field_Colour(D, Vector_Count, wk::Yellow);
  wk::Set_Field_Colour(D, Mode_Count, wk::Yellow);
  const int nv = std::min(static_cast<int>(ph.Mode_Vectors.size()), Max_Vectors);
  wk::Set_Field_Integer(D, Vector_Count, nv);
  Size_Rows(Vector_Grid, nv, "Vector #");
  for (int r = 1; r <= nv; ++r) {
    // The vector list counts from 0 and the rows from 1, while the amplitude names and flags below
    // are indexed by the row number itself.
    const dm::Mode_Vector_Record& v = ph.Mode_Vectors[r - 1];
    wk::Set_Cell_Integer(D, Vector_Grid, r, 1, v.Nm);
    wk::Set_Cell_Text(D, Vector_Grid, r, 2, v.Atm);
    wk::Set_Cell_Text(D, Vector_Grid, r, 3, v.Irrep);
    int c = 4;
    for (const float x : {v.Vx, v.Vy, v.Vz, v.Coeff}) wk::Set_Cell_Real(D, Vector_Grid, r, c++, x);
  }
  // Held between 0 and the limit, so that a count out of range in the record neither asks for
  // negative rows nor runs past the slots.
  const int nm = std::clamp(ph.Num_Amplitudes, 0, Max_Modes);
  wk::Set_Field_Integer(D, Mode_Count, nm);
  Size_Rows(Mode_Grid, nm, "Mode #");
  const Code_Number_Counts counts;
  for (int j = 1; j <= nm; ++j) {
    const int slot = dm::Phase_Slot::Further(j);
    wk::Set_Cell_Text(D, Mode_Grid, j, 1, ph.Amplitude_Name[j]);
    Put_Code_Cell(D, Mode_Grid, 2, j, pp.Phase_Values[slot], counts.State(pp.Phase_Codes[slot]));
    wk::Set_Cell_Integer(D, Mode_Grid, j, 4, ph.Amplitude_Flags[j]);
  }
}

// Tells the caller whether the message was for this part: true for the two counts and the two
// grids, false for another field. A change in the vector grid is claimed but needs nothing done.
bool Mode_Field_Changed(const wk::Message& m, int phase) {
  // The grids follow their counts at once.
  if (m.value == Vector_Count)
    Size_Rows(Vector_Grid, Shown(Vector_Count), "Vector #");
  else if (m.value == Mode_Count)
    Size_Rows(Mode_Grid, Shown(Mode_Count), "Mode #");
  else if (m.value == Mode_Grid) {
    // Every amplitude is shown again by its own box: refined or fixed, as
    // the amplitudes' numbers are given again when they are stored.
    const int stored = std::clamp(dm::Phase(Document(), phase).Num_Amplitudes, 0, Max_Modes);
    // Goes no further than both the stored amplitudes and the rows allow: with 6 stored and the
    // count just raised to 8, rows 7 and 8 are left alone; with it lowered to 4, the first 4 are
    // shown again.
    for (int j = 1; j <= std::min(stored, wk::Grid_Rows(D, Mode_Grid)); ++j)
      if (const std::optional<double> v = wk::Cell_Real(D, Mode_Grid, j, 2))
        Put_Code_Cell(D, Mode_Grid, 2, j, *v, wk::Cell_Checked(D, Mode_Grid, j, 3) ? "refin" : "fixed");
  } else
    return m.value == Vector_Grid;
  return true;
}

// Shuts the vector grid at a change in the number of atoms, whatever the new number, and the
// amplitudes too when no atom is left. Neither is opened again here.
void Mode_Atom_Count_Changed(int atoms) {
  wk::Enable_Field(D, Vector_Grid, false);
  if (atoms == 0) wk::Enable_Field(D, Mode_Grid, false);
}

// Puts the amplitudes in column 2 into one state, over as many rows as the count field shows. A
// button of another part of the dialog matches neither test and does nothing.
void Mode_Button(int button) {
  if (button == Refine_Modes) Show_Code_Columns(D, Mode_Grid, Shown(Mode_Count), {2}, "refin");
  if (button == Fix_Modes) Show_Code_Columns(D, Mode_Grid, Shown(Mode_Count), {2}, "fixed");
}

// A check on the count of vectors alone: it stores nothing, and a phase with no amplitudes passes.
bool Mode_Counts_Accepted() {
  if (Shown(Vector_Count) > 0) return true;
  // The control file's reader takes no phase of modes without vectors.
  ORBX_Messages::Show_Error_Box("A phase of symmetry modes needs at least one polarisation vector");
  return false;
}

// Writes the two grids back to the phase and to pattern 1. It reports no failure to its caller: an
// unreadable cell brings a message and ends the reading of that grid, and the records from that
// row on keep what they had.
void Store_Modes(int phase) {
  dm::Phase_Record& ph = dm::Phase(Document(), phase);
  dm::Phase_Pattern_Record& pp = dm::Phase_Pattern(Document(), phase, 1);
  const int nv = std::min(Shown(Vector_Count), wk::Grid_Rows(D, Vector_Grid));
  std::vector<dm::Mode_Vector_Record> vectors;
  for (int r = 1; r <= nv; ++r) {
    dm::Mode_Vector_Record v;
    const auto nm = wk::Cell_Integer(D, Vector_Grid, r, 1);
    v.Atm = dm::Cut_Field(wk::Cell_Text(D, Vector_Grid, r, 2), dm::Mode_Vector_Record::Atm_Width);
    v.Irrep =
        dm::Cut_Field(wk::Cell_Text(D, Vector_Grid, r, 3), dm::Mode_Vector_Record::Irrep_Width);
    std::optional<double> x[4];
    for (int c = 0; c < 4; ++c) x[c] = wk::Cell_Real(D, Vector_Grid, r, 4 + c);
    // A row counts only as a whole: with one number missing, nothing of it is taken, not even the
    // labels read above.
    if (!nm || !x[0] || !x[1] || !x[2] || !x[3]) {
      ORBX_Messages::Show_Error_Box("Some cells are undefined (III)");
      break;
    }
    v.Nm = static_cast<int>(*nm);
    v.Vx = static_cast<float>(*x[0]), v.Vy = static_cast<float>(*x[1]),
    v.Vz = static_cast<float>(*x[2]);
    v.Coeff = static_cast<float>(*x[3]);
    vectors.push_back(v);
  }
  // The vectors not read keep their records (the count stays as typed).
  for (std::size_t k = vectors.size();
       k < ph.Mode_Vectors.size() && k < static_cast<std::size_t>(nv); ++k)
    vectors.push_back(ph.Mode_Vectors[k]);
  // The list is replaced as one. Say 10 vectors are asked for, row 4 cannot be read and the phase
  // had 6: rows 1 to 3 are new, records 4 to 6 are kept, and N_vector_modes becomes 6, the length
  // of the list.
  ph.Mode_Vectors = vectors;
  ph.N_vector_modes = static_cast<int>(vectors.size());
  const int nm = std::min(Shown(Mode_Count), wk::Grid_Rows(D, Mode_Grid));
  ph.Num_Amplitudes = ph.Furth = Shown(Mode_Count);
  for (int j = 1; j <= nm; ++j) {
    const int slot = dm::Phase_Slot::Further(j);
    ph.Amplitude_Name[j] =
        dm::Cut_Field(wk::Cell_Text(D, Mode_Grid, j, 1), dm::Phase_Record::Amplitude_Name_Width);
    const auto value = wk::Cell_Real(D, Mode_Grid, j, 2);
    const auto option = wk::Cell_Integer(D, Mode_Grid, j, 4);
    // Unlike a vector, an amplitude is stored piece by piece: the name, the code and whichever of
    // value and option can be read are taken even from the row that ends the loop.
    if (value) pp.Phase_Values[slot] = static_cast<float>(*value);
    pp.Phase_Codes[slot] =
        Refine_Box_To_Code(wk::Cell_Checked(D, Mode_Grid, j, 3), pp.Phase_Codes[slot]);
    if (option) ph.Amplitude_Flags[j] = static_cast<int>(*option);
    if (!value || !option) {
      ORBX_Messages::Show_Error_Box("Some cells are undefined (IV)");
      break;
    }
  }
  // Follows the new number of amplitudes, so it comes after Furth is set: 12 amplitudes give 109.
  ph.Phase_Param_Count = 97 + ph.Furth;
}

}  // namespace Zintor::Dialogs
