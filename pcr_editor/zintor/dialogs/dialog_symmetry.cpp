// The symmetry of a phase: generated from its symbol, typed in as operators
// with their magnetic and displacement matrices, or given by the basis
// functions of irreducible representations; and the time reversal of
// magnetic operators.  OK rebuilds the phase's symmetry lines.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/data_model/engine_codes.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/format_io.h"
#include "text_math/orbx_messages.h"
#include "window_kit/window_kit.h"
#include "zintor/dialogs/dialogs.h"

namespace Zintor::Dialogs {

namespace {
namespace wk = Window_Kit;
namespace dm = Data_Model;
namespace sg = ORBX_Space_Groups;
using K = wk::Field_Kind;
// Field ids of the dialog, with D the dialog id passed first to the window-kit calls below. The
// layout, the fill functions and OK all address a field by these constants.
constexpr int D = Symmetry_Dialog, Symbol = 1233, Mode_List = 1236, Automatic = 1246,
              Laue_List = 1235, Centric = 1238, Operator_Count = 1234, Operators = 1237,
              Inversion_Tr = 1248, Magnetic_Count = 1240, Magnetic_Grid = 1241,
              Displacement_Count = 1249, Displacement_Grid = 1242, Basis_Count = 1251,
              Basis_Grid = 1244, Irrep_Count = 1250, Complex_Box = 1252, Irrep_Grid = 1243;
// Page numbers count from 1 in the order of the layout's page titles, so a reordered title list
// needs these changed with it.
constexpr int Operators_Page = 1, Matrices_Page = 2, Irreps_Page = 3;

// Strips blanks only, not tabs, from both ends. An empty or all-blank text gives an empty string,
// which OK uses to tell that a cell was not filled.
std::string Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// Used to compare symbols without regard to case. The cast to unsigned char is needed because
// toupper is undefined for negative char values.
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Turns the place in the mode list into the signed code kept in Isy: 1 gives 0, 2 gives -1 and 3
// gives -2. Any other place also gives 0, so OK checks the range before calling it. Filling goes
// the other way with the absolute code plus 1, so the list's items must stay in this order.
int Mode_Of_Position(int position) { return position == 2 ? -1 : position == 3 ? -2 : 0; }

// Builds the static description only; contents and enabling come later from the fill functions.
// Rows are numbered per page, so row 2 occurs on all three pages. The order of the Laue list
// matters, since the chosen place is itself the number stored in the phase's Laue.
wk::Dialog_Layout Symmetry_Layout() {
  // Counts start at 0, so a spinner cannot give the negative count that marks complex basis
  // functions; that sign comes from the check box. The wide default maximum is narrowed at OK by
  // the limit on symmetry lines, while the basis count is held to NBASIS here.
  const auto spin = [](int id, int page, int row, int maximum = 100000) {
    return wk::Field{.id = id, .kind = K::Integer, .row = row, .column = 1, .page = page,
                     .minimum = 0, .maximum = static_cast<double>(maximum), .step = 1};
  };
  const auto label = [](int id, const char* text, int page, int row) {
    return wk::Field{.id = id, .kind = K::Label, .text = text, .row = row, .page = page};
  };
  const auto grid = [](int id, int page, int row, std::vector<wk::Grid_Column> columns) {
    return wk::Field{.id = id, .kind = K::Grid, .row = row, .column_span = 3, .page = page,
                     .lines = 8, .columns = std::move(columns)};
  };
  return {
      .id = D,
      .title = "Symmetry Information",
      .pages = {"Symmetry operators", "Magnetic/Displacement Operators",
                "Irreducible representations"},
      .fields =
          {{.id = 1258, .kind = K::Group_Box, .text = "Space Group Properties", .row = 0,
            .row_span = 2, .column_span = 3},
           {.id = 1239, .kind = K::Label, .text = "Spacegroup:", .row = 0},
           {.id = Symbol, .kind = K::Text, .row = 0, .column = 1},
           {.id = Mode_List, .kind = K::Combo_Box, .row = 1, .column_span = 2,
            .items = {"Generated automatically from the symbol", "User defined",
                      "Basis functions of the irreducible representations of the propagation "
                      "vector group"}},
           {.id = Automatic, .kind = K::Push_Button, .text = "Symm.Op. Automatic", .row = 1,
            .column = 2},
           {.id = Laue_List, .kind = K::Combo_Box, .row = 2, .page = Operators_Page,
            .items = {"-1", "2/m", "mmm", "4/m", "4/mmm", "-3 R", "-3m R", "-3", "-3m1", "-31m",
                      "6/m", "6/mmm", "m3", "m3m"}},
           {.id = Centric, .kind = K::Check_Box, .text = "Centrosymmetric Case", .row = 2,
            .column = 1, .page = Operators_Page},
           label(1253, "Number of Symmetry Operators:", Operators_Page, 3),
           spin(Operator_Count, Operators_Page, 3),
           grid(Operators, Operators_Page, 4,
                {{.title = "Num"}, {.title = "Symmetry"}, {.title = "TR", .kind = wk::Cell_Kind::Check_Box},
                 {.title = "Num"}, {.title = "Symmetry"}, {.title = "TR", .kind = wk::Cell_Kind::Check_Box}}),
           {.id = Inversion_Tr, .kind = K::Check_Box, .text = "Time Reversal for Inversion operator",
            .row = 5, .page = Operators_Page},
           label(1259, "TR=Time reversal associated to symmetry operator", Operators_Page, 6),
           label(1254, "Number of Magnetic Rotation Matrices for each symmetry operator:",
                 Matrices_Page, 2),
           spin(Magnetic_Count, Matrices_Page, 2),
           grid(Magnetic_Grid, Matrices_Page, 3,
                {{.title = "Num"}, {.title = "Rotation"},
                 {.title = "Phase", .kind = wk::Cell_Kind::Real, .decimals = 3}}),
           label(1255, "Number of Atomic Displacement rotation matrices for each symmetry operator:",
                 Matrices_Page, 4),
           spin(Displacement_Count, Matrices_Page, 4),
           grid(Displacement_Grid, Matrices_Page, 5,
                {{.title = "Num"}, {.title = "Displacement"},
                 {.title = "Phase", .kind = wk::Cell_Kind::Real, .decimals = 3}}),
           label(1256, "Number of Atomic basis functions:", Irreps_Page, 2),
           spin(Basis_Count, Irreps_Page, 2, dm::NBASIS),
           grid(Basis_Grid, Irreps_Page, 3,
                {{.title = "Num"},
                 {.title = "Coefficient Ci Type", .kind = wk::Cell_Kind::Choice,
                  .items = {"Real", "Imaginary"}}}),
           label(1257, "Number of Irreducible Representations:", Irreps_Page, 4),
           spin(Irrep_Count, Irreps_Page, 4),
           {.id = Complex_Box, .kind = K::Check_Box, .text = "Complex basis functions", .row = 5,
            .page = Irreps_Page},
           grid(Irrep_Grid, Irreps_Page, 6, {{.title = "Num"}, {.title = "Expresion"}}),
           {.id = wk::OK_Button, .kind = K::Push_Button, .text = "OK", .row = 7},
           {.id = wk::Cancel_Button, .kind = K::Push_Button, .text = "Cancel", .row = 7,
            .column = 1}},
      .default_button = wk::OK_Button};
}

// The working copies of the dialog.
struct Working {
  // Signed as in Isy. Some tests below take the absolute value and others the sign as well, so the
  // sign must be kept.
  int mode = 0;
  std::string symbol;
  // Operators, magnetic matrices or representations, and displacement matrices per phase entry. A
  // negative nmag means complex basis functions, with its absolute value as the count.
  int nsym = 0, nmag = 0, ndep = 0;
};

// Sizes a grid and enables it. With no rows, or a negative product of counts, the grid is only
// disabled and keeps the rows it had; a caller that wants it emptied must set the rows itself.
void Rows(int grid, int rows) {
  wk::Enable_Field(D, grid, rows > 0);
  if (rows > 0) wk::Set_Grid_Rows(D, grid, rows);
}

// Time-reversal marks belong to a magnetic phase whose symbol is followed
// by its magnetic symmetry.
bool Edits_Time_Reversal(const dm::Phase_Record& ph, int jbt) {
  // The absolute value lets both signs of a job kind qualify.
  return (std::abs(jbt) == dm::Phase_Job::Nuclear_Magnetic ||
          std::abs(jbt) == dm::Phase_Job::Displacement_Modes) &&
         ph.Mag_Mark == 1;
}

// The operators of the symbol are shown, not typed; typed operators take
// typing; the time-reversal boxes take it wherever the marks are edited.
void Open_Operator_Cells(const dm::Phase_Record& ph, int jbt, int mode) {
  // Each grid row holds two operators: columns 1 to 3 are number, text and reversal box of the odd
  // one, columns 4 to 6 those of the even one.
  const bool typed = mode != dm::Symmetry_Input::Symbol;
  const bool reversal = Edits_Time_Reversal(ph, jbt);
  // Works on the rows present now, so it has to run after the grid is sized and again whenever
  // rows are added.
  for (int row = 1; row <= wk::Grid_Rows(D, Operators); ++row)
    for (const int c : {2, 5}) {
      wk::Enable_Cell(D, Operators, row, c, typed);
      wk::Enable_Cell(D, Operators, row, c + 1, reversal);
    }
}

// Clears and disables the page first, then opens what the mode uses. Symbol mode shows a group
// worked out from the working symbol; the other modes show the counts and flags of the phase
// record. Operator texts for typed modes are put in later by Fill_Symmetry_Dialog from the stored
// lines.
void Fill_Operators_Page(int h, int jbt, const Working& w) {
  const dm::Phase_Record& ph = dm::Phase(Document(), h);
  wk::Set_Field_Checked(D, Centric, false);
  wk::Set_Field_Integer(D, Operator_Count, 0);
  wk::Set_Field_Checked(D, Inversion_Tr, false);
  // A mode refilled shows nothing of the one before it.
  wk::Set_Grid_Rows(D, Operators, 0);
  for (const int f : {Laue_List, Centric, Operator_Count, Operators, Inversion_Tr}) wk::Enable_Field(D, f, false);
  int rows = 0;
  if (w.mode == dm::Symmetry_Input::Symbol) {
    sg::SpaceGroup_Record group;
    sg::Set_SpaceGroup(w.symbol, group);
    wk::Set_Field_Choice(D, Laue_List, sg::Laue_Class_Number(group.Laue_Class));
    wk::Set_Field_Checked(D, Centric, group.Centrosymmetry_Code == 2);
    // The number shown is the group's multiplicity, whereas the grid lists the reduced operators,
    // and it is their count that OK stores in Nsym.
    wk::Set_Field_Integer(D, Operator_Count, group.Multiplicity);
    // The count is limited to the texts actually held, which keeps the index k - 1 below within
    // the vector.
    const int n = std::clamp(group.Reduced_Count, 0, static_cast<int>(group.Operator_Texts.size()));
    rows = (n + 1) / 2;
    Rows(Operators, rows);
    // Two operators go on a row: with n = 5 there are 3 rows, operator 4 lands in row 2 from
    // column 4 and operator 5 in row 3 from column 1.
    for (int k = 1; k <= n; ++k) {
      const int row = (k + 1) / 2, first = k % 2 == 1 ? 1 : 4;
      wk::Set_Cell_Text(D, Operators, row, first, std::to_string(k));
      wk::Set_Cell_Text(D, Operators, row, first + 1, group.Operator_Texts[static_cast<std::size_t>(k - 1)]);
    }
  } else {
    for (const int f : {Laue_List, Centric, Operator_Count}) wk::Enable_Field(D, f, true);
    wk::Set_Field_Integer(D, Operator_Count, ph.Nsym);
    rows = (ph.Nsym + 1) / 2;
    Rows(Operators, rows);
    wk::Set_Field_Checked(D, Centric, ph.Cen == dm::Centrosymmetry::Centric);
    wk::Set_Field_Choice(D, Laue_List, ph.Laue);
  }
  Open_Operator_Cells(ph, jbt, w.mode);
  if (Edits_Time_Reversal(ph, jbt)) {
    wk::Enable_Field(D, Inversion_Tr, true);
    // A mark of -1 ticks the box. Operator 4, for example, has its box in row 2, column 6. The
    // marks are indexed from 1 and read no further than N_EQ.
    for (int i = 1; i <= std::min(ph.Nsym, dm::N_EQ); ++i)
      wk::Set_Cell_Checked(D, Operators, (i + 1) / 2, i % 2 == 1 ? 3 : 6, ph.Time_Reversal[i] == -1);
    // The inversion's mark sits directly after those of the operators, so with 8 operators it is
    // entry 9 and it moves when Nsym changes. The bound lets it use entry N_EQ + 1 at most.
    if (ph.Cen != dm::Centrosymmetry::Acentric && ph.Nsym < dm::N_EQ + 1)
      wk::Set_Field_Checked(D, Inversion_Tr, ph.Time_Reversal[ph.Nsym + 1] == -1);
  }
}

// Brings the whole dialog into line with the working mode, and is called at the start, on a change
// of mode and by the Automatic button. Pages are opened first, then the operators page is filled,
// then the grids of the other pages are sized, and last the stored lines are written into them.
// Sizing must come before the lines, because a line whose row does not exist is skipped.
void Fill_Symmetry_Dialog(int h, int jbt, const Working& w) {
  const dm::Phase_Record& ph = dm::Phase(Document(), h);
  const int mode = std::abs(w.mode);
  // The pages the mode uses: the operators always, the matrices for user
  // operators and for basis functions outside a Jbt 1 phase, the
  // representations for basis functions; a page left unusable gives way
  // to the operators.
  const bool matrices =
      mode == dm::Symmetry_Input::Operators ||
      (mode == dm::Symmetry_Input::Shubnikov && std::abs(jbt) != dm::Phase_Job::Magnetic);
  const bool irreps = w.mode == dm::Symmetry_Input::Basis_Functions;
  wk::Enable_Dialog_Page(D, Operators_Page, true);
  wk::Enable_Dialog_Page(D, Matrices_Page, matrices);
  wk::Enable_Dialog_Page(D, Irreps_Page, irreps);
  if (!wk::Dialog_Page_Enabled(D, wk::Dialog_Page(D))) wk::Set_Dialog_Page(D, Operators_Page);
  wk::Set_Field_Choice(D, Mode_List, mode + 1);
  wk::Enable_Field(D, Automatic, mode == dm::Symmetry_Input::Symbol);
  // An empty working symbol leaves the text field as it is.
  if (!w.symbol.empty()) wk::Set_Field_Text(D, Symbol, w.symbol);
  Fill_Operators_Page(h, jbt, w);
  for (const int f : {Magnetic_Count, Magnetic_Grid, Displacement_Count, Displacement_Grid,
                      Basis_Count, Basis_Grid, Irrep_Count, Complex_Box, Irrep_Grid})
    wk::Enable_Field(D, f, false);
  if (matrices) {
    wk::Enable_Field(D, Magnetic_Count, true);
    wk::Set_Field_Integer(D, Magnetic_Count, w.nmag);
    // One row for each matrix of each operator, grouped by operator: 2 matrices for 4 operators
    // make 8 rows.
    Rows(Magnetic_Grid, w.nmag * w.nsym);
    if (mode == dm::Symmetry_Input::Operators &&
        std::abs(jbt) == dm::Phase_Job::Displacement_Modes) {
      wk::Enable_Field(D, Displacement_Count, true);
      wk::Set_Field_Integer(D, Displacement_Count, w.ndep);
      Rows(Displacement_Grid, w.ndep * w.nsym);
    }
  }
  if (irreps) {
    wk::Enable_Field(D, Basis_Count, true);
    wk::Set_Field_Integer(D, Basis_Count, ph.N_Bas);
    Rows(Basis_Grid, ph.N_Bas);
    for (int i = 1; i <= std::min(ph.N_Bas, dm::NBASIS); ++i) {
      wk::Set_Cell_Text(D, Basis_Grid, i, 1, std::to_string(i));
      // The flag counts from 0 and the choice from 1, so flag 0 shows "Real" and flag 1
      // "Imaginary"; OK subtracts the 1 again.
      wk::Set_Cell_Choice(D, Basis_Grid, i, 2, ph.Coef_Imag_Flags[i] + 1);
    }
    if (std::abs(jbt) == dm::Phase_Job::Magnetic) {
      wk::Enable_Field(D, Irrep_Count, true);
      wk::Enable_Field(D, Complex_Box, true);
      wk::Set_Field_Integer(D, Irrep_Count, std::abs(w.nmag));
      wk::Set_Field_Checked(D, Complex_Box, w.nmag < 0);
      // Complex functions need two rows each, real and imaginary: 4 operators with nmag = -3 give
      // 4 * 2 * 3 = 24 rows, and with nmag = 3 only 12.
      Rows(Irrep_Grid, w.nsym * (w.nmag < 0 ? 2 : 1) * std::abs(w.nmag));
    }
  }
  if (w.mode != dm::Symmetry_Input::Generator_Operators &&
      w.mode != dm::Symmetry_Input::Basis_Functions)
    return;
  // The stored lines into the grids.
  int k = 0, mag_row = 0, dep_row = 0, real_row = 0, imag_row = 0;
  const bool complex = w.nmag < 0;
  // k is the number of the latest SYMM line, and the matrix or basis lines after it are labelled
  // with that number. This relies on each operator's lines following its SYMM line, the order in
  // which OK writes them.
  for (const std::string& line : ph.Sym_Lines) {
    // The text starts after the first blank; a line with no blank gives an empty text.
    const std::size_t blank = line.find(' ');
    const std::string text = Trim(
        blank == std::string::npos
            ? std::string()
            : line.substr(blank + 1, w.mode == dm::Symmetry_Input::Generator_Operators ? 80 : 120));
    const std::string key = line.substr(0, 4);
    if (key == "SYMM") {
      ++k;
      const int row = (k + 1) / 2, first = k % 2 == 1 ? 1 : 4;
      if (row <= wk::Grid_Rows(D, Operators)) {
        wk::Set_Cell_Text(D, Operators, row, first, std::to_string(k));
        wk::Set_Cell_Text(D, Operators, row, first + 1, text);
      }
    } else if (w.mode == dm::Symmetry_Input::Generator_Operators &&
               (key == "MSYM" || key == "DSYM")) {
      const int grid = key == "MSYM" ? Magnetic_Grid : Displacement_Grid;
      // These row counters run on across operators instead of restarting at each one, as the
      // matching counters do at OK.
      const int row = key == "MSYM" ? ++mag_row : ++dep_row;
      if (row > wk::Grid_Rows(D, grid)) continue;
      // The matrix itself contains commas, so the phase is split off at the last one: "u,v,w,0.25"
      // gives matrix "u,v,w" and phase 0.250. With no comma the whole text is the matrix, and a
      // phase that cannot be read leaves its cell untouched.
      const std::size_t comma = text.find_last_of(',');
      wk::Set_Cell_Text(D, grid, row, 1, std::to_string(k));
      wk::Set_Cell_Text(D, grid, row, 2, comma == std::string::npos ? text : text.substr(0, comma));
      float phase = 0.0f;
      if (comma != std::string::npos && Format_IO::Read_List(text.substr(comma + 1), phase) == 0)
        wk::Set_Cell_Text(D, grid, row, 3, Format_IO::Write("(f8.3)", phase));
    } else if (w.mode == dm::Symmetry_Input::Basis_Functions && (key == "BASR" || key == "BASI")) {
      // Real basis functions fill consecutive rows, as OK reads them;
      // complex ones alternate real and imaginary rows.
      const int row = !complex ? ++real_row : key == "BASR" ? 2 * (++real_row) - 1 : 2 * (++imag_row);
      // For complex functions the second BASR line goes to row 3 and the second BASI line to row
      // 4; for real ones the second BASR line goes to row 2.
      if (row > wk::Grid_Rows(D, Irrep_Grid)) continue;
      wk::Set_Cell_Text(D, Irrep_Grid, row, 1, std::to_string(k));
      wk::Set_Cell_Text(D, Irrep_Grid, row, 2, text);
    }
  }
}

}  // namespace

// Works with a copy of the mode, symbol and counts while the dialog runs; the handlers change only
// that copy and the fields. When OK is pressed the fields are read again, so the record follows
// what is shown and not the copy. The job kind comes as an argument and is used throughout in
// place of one taken from the record.
void Dialog_Symmetry(int h, int jbt) {
  dm::Phase_Record& ph = dm::Phase(Document(), h);
  Load_Dialog_With_Help(Symmetry_Layout());
  for (const int f : {Symbol, Operator_Count, Magnetic_Count, Displacement_Count, Irrep_Count, Basis_Count})
    wk::Set_Field_Colour(D, f, wk::Yellow);
  Working w{.mode = ph.Isy, .symbol = Trim(ph.SG_Symbol), .nsym = ph.Nsym, .nmag = ph.MagMat,
            .ndep = ph.DepMat};
  // Kept unchanged for comparison, both to re-enable the Automatic button and to detect a new
  // symbol at OK.
  const std::string start_symbol = w.symbol;
  Fill_Symmetry_Dialog(h, jbt, w);
  wk::Set_Dialog_Page(D, Operators_Page);
  // The handlers hold references to the working copy, so edits last from one pass of the loop
  // below to the next.
  const auto changed = [&](const wk::Message& m) {
    switch (m.value) {
      case Mode_List:
        // The symbol must be read before the refill, which writes the working symbol back into the
        // field and would otherwise overwrite what was just typed.
        w.symbol = Trim(wk::Field_Text(D, Symbol));
        w.mode = Mode_Of_Position(wk::Field_Choice(D, Mode_List));
        Fill_Symmetry_Dialog(h, jbt, w);
        // The refill enables Automatic only in symbol mode; a symbol that differs from the
        // starting one enables it in the other modes too.
        if (Upper(w.symbol) != Upper(start_symbol)) wk::Enable_Field(D, Automatic, true);
        break;
      case Operator_Count:
        w.nsym = static_cast<int>(wk::Field_Integer(D, Operator_Count));
        Rows(Operators, (w.nsym + 1) / 2);
        // Rows just added have not had their cells opened or closed for this mode yet.
        Open_Operator_Cells(ph, jbt, w.mode);
        break;
      case Magnetic_Count:
        w.nmag = static_cast<int>(wk::Field_Integer(D, Magnetic_Count));
        Rows(Magnetic_Grid, w.nmag * w.nsym);
        break;
      case Displacement_Count:
        w.ndep = static_cast<int>(wk::Field_Integer(D, Displacement_Count));
        Rows(Displacement_Grid, w.ndep * w.nsym);
        break;
      case Basis_Count: Rows(Basis_Grid, static_cast<int>(wk::Field_Integer(D, Basis_Count))); break;
      case Irrep_Count:
      // The count and the check box are handled together because nmag carries both: 3
      // representations with the box ticked become -3.
      case Complex_Box: {
        const int n = static_cast<int>(wk::Field_Integer(D, Irrep_Count));
        const bool complex = wk::Field_Checked(D, Complex_Box);
        w.nmag = complex ? -n : n;
        Rows(Irrep_Grid, (complex ? 2 : 1) * n * w.nsym);
        break;
      }
      default: break;
    }
  };
  const auto pressed = [&](int button) {
    if (button != Automatic) return;
    w.symbol = Trim(wk::Field_Text(D, Symbol));
    w.mode = Mode_Of_Position(wk::Field_Choice(D, Mode_List));
    Fill_Symmetry_Dialog(h, jbt, w);
    // The refill may have enabled the button again, so this has to follow it. It then stays
    // disabled until a change in the mode list refills the dialog.
    wk::Enable_Field(D, Automatic, false);
  };
  // Leaving the body with continue shows the dialog again with its entries kept; break ends it
  // after a successful OK. Any button other than OK ends the loop without entering the body.
  while (Run_Dialog_Steps(D, changed, pressed) == wk::OK_Button) {
    // Cut to the width of the record's symbol field, and this shortened symbol is also the one
    // looked up below.
    const std::string symbol = Trim(wk::Field_Text(D, Symbol)).substr(0, dm::Phase_Record::SG_Symbol_Width);
    const int position = wk::Field_Choice(D, Mode_List);
    // With no valid choice in the list the phase keeps its present mode.
    const int mode = position >= 1 && position <= 3 ? Mode_Of_Position(position) : ph.Isy;
    const int nsym = static_cast<int>(wk::Field_Integer(D, Operator_Count));
    // Both stay 0 unless the mode uses them, so values left in fields of another mode are not
    // taken over.
    int nmag = 0, ndep = 0;
    if (std::abs(mode) == dm::Symmetry_Input::Operators) {
      nmag = static_cast<int>(wk::Field_Integer(D, Magnetic_Count));
      if (std::abs(jbt) == dm::Phase_Job::Displacement_Modes)
        ndep = static_cast<int>(wk::Field_Integer(D, Displacement_Count));
    } else if (std::abs(mode) == dm::Symmetry_Input::Shubnikov) {
      nmag = static_cast<int>(wk::Field_Integer(D, Irrep_Count));
      if (wk::Field_Checked(D, Complex_Box)) nmag = -nmag;
    }
    // The lines the counts need, before anything is stored.
    long long lines = 0;
    // Each operator needs its SYMM line plus one line per matrix: 8 operators with 2 magnetic and
    // 1 displacement matrix need 32. The arithmetic is in long long because spinner values up to
    // 100000 would overflow an int when multiplied.
    if (std::abs(mode) == dm::Symmetry_Input::Operators)
      lines = static_cast<long long>(nmag + ndep + 1) * nsym;
    // Complex functions take a BASR and a BASI line each: 4 operators with nmag = -3 need 4 * 7 =
    // 28 lines, and with nmag = 3 only 4 * 4 = 16. Without representations just the SYMM lines
    // remain.
    if (std::abs(mode) == dm::Symmetry_Input::Shubnikov && std::abs(jbt) == dm::Phase_Job::Magnetic)
      lines = nmag < 1 ? static_cast<long long>(nsym) * (1 + 2LL * std::abs(nmag))
                       : static_cast<long long>(nsym) * (nmag + 1);
    if (lines > dm::Max_Sym_Lines) {
      ORBX_Messages::Show_Error_Box("These counts need " + std::to_string(lines) +
                                    " symmetry lines: a phase holds at most " +
                                    std::to_string(dm::Max_Sym_Lines));
      continue;
    }
    ph.SG_Symbol = symbol;
    // For this job kind a really different symbol, not merely other letter case, clears Irf in
    // every pattern slot, whether or not the slot is in use.
    if (Upper(symbol) != Upper(start_symbol) &&
        std::abs(jbt) == dm::Phase_Job::Profile_Matching_Scale)
      for (int p = 1; p <= dm::Pattern_Slots; ++p) dm::Phase_Pattern(Document(), h, p).Irf = 0;
    ph.Isy = mode;
    // Symbol mode sets only Nsym afterwards, so its matrix counts stay at 0.
    ph.Nsym = ph.MagMat = ph.DepMat = 0;
    bool read = true;
    // Lines are gathered here and replace the phase's own only once all cells have been read, so
    // an incomplete grid leaves the stored lines as they were.
    std::vector<std::string> built;
    const auto operator_text = [&](int t) {
      return Trim(wk::Cell_Text(D, Operators, (t + 1) / 2, t % 2 == 1 ? 2 : 5));
    };
    // Here the operators come from the symbol and not from the grid, and the stored symmetry lines
    // and Laue number are left alone.
    if (mode == dm::Symmetry_Input::Symbol) {
      sg::SpaceGroup_Record group;
      sg::Set_SpaceGroup(symbol, group);
      ph.Nsym = group.Reduced_Count;
      ph.Cen = group.Centrosymmetry_Code;
    } else {
      const int laue = wk::Field_Choice(D, Laue_List);
      // No choice in the list keeps the Laue number the phase already has.
      if (laue > 0) ph.Laue = laue;
      ph.Cen = wk::Field_Checked(D, Centric) ? 2 : 1;
      ph.Nsym = nsym;
      ph.MagMat = nmag;
      ph.DepMat = ndep;
      int mag_row = 0, dep_row = 0, irrep_row = 0;
      // Joins matrix and phase with a comma, the form that filling splits at the last comma. A
      // blank matrix or an unreadable phase clears the read flag; the 0.0 written then is never
      // stored, since the built lines are dropped.
      const auto matrix_line = [&](const char* key, int grid, int row) {
        const std::string text = Trim(wk::Cell_Text(D, grid, row, 2));
        const std::optional<double> phase = wk::Cell_Real(D, grid, row, 3);
        if (text.empty() || !phase) read = false;
        return std::string(key) + text + "," + Format_IO::Write("(f6.3)", phase.value_or(0.0));
      };
      // Basis functions outside a magnetic job have no representation grid open, so no lines are
      // built and the stored ones stay.
      const bool lines_built = std::abs(mode) == dm::Symmetry_Input::Operators ||
                               std::abs(jbt) == dm::Phase_Job::Magnetic;
      for (int t = 1; t <= nsym && lines_built; ++t) {
        const std::string op = operator_text(t);
        if (op.empty()) read = false;
        // The SYMM line goes before its matrices or basis functions, because filling numbers those
        // rows by the SYMM line they follow.
        built.push_back("SYMM " + op);
        if (std::abs(mode) == dm::Symmetry_Input::Operators) {
          for (int m = 0; m < nmag; ++m) built.push_back(matrix_line("MSYM ", Magnetic_Grid, ++mag_row));
          for (int m = 0; m < ndep; ++m) built.push_back(matrix_line("DSYM ", Displacement_Grid, ++dep_row));
        } else {
          for (int m = 0; m < std::abs(nmag); ++m) {
            // The row advances before each read, so complex functions take their real part from an
            // odd row and the imaginary part from the next even one.
            const std::string real = Trim(wk::Cell_Text(D, Irrep_Grid, ++irrep_row, 2));
            if (real.empty()) read = false;
            built.push_back("BASR " + real);
            if (nmag < 0) {
              const std::string imag = Trim(wk::Cell_Text(D, Irrep_Grid, ++irrep_row, 2));
              if (imag.empty()) read = false;
              built.push_back("BASI " + imag);
            }
          }
        }
      }
      if (std::abs(mode) == dm::Symmetry_Input::Shubnikov) {
        // The bound keeps the flag index within 1 to NBASIS; a row with no choice counts as real.
        ph.N_Bas = std::clamp(static_cast<int>(wk::Field_Integer(D, Basis_Count)), 0, dm::NBASIS);
        for (int i = 1; i <= ph.N_Bas; ++i)
          ph.Coef_Imag_Flags[i] = std::max(wk::Cell_Choice(D, Basis_Grid, i, 2) - 1, 0);
      }
      if (!read) {
        ORBX_Messages::Show_Info_Box("Symmetry Operators undefined");
        continue;
      }
      if (lines_built) {
        ph.Sym_Lines = built;
        // The count is kept beside the vector and must be set together with it. With no operators
        // both become empty.
        ph.Sym_Line_Count = static_cast<int>(built.size());
      }
    }
    // Comes after Nsym and Cen are stored, because they decide how many marks are read and whether
    // the inversion has one. The test uses the job kind passed in, as when the boxes were opened.
    if (Edits_Time_Reversal(ph, jbt)) {
      // An unticked box stores 1, not 0.
      for (int i = 1; i <= std::min(ph.Nsym, dm::N_EQ); ++i)
        ph.Time_Reversal[i] = wk::Cell_Checked(D, Operators, (i + 1) / 2, i % 2 == 1 ? 3 : 6) ? -1 : 1;
      if (ph.Cen != dm::Centrosymmetry::Acentric && ph.Nsym < dm::N_EQ + 1)
        ph.Time_Reversal[ph.Nsym + 1] = wk::Field_Checked(D, Inversion_Tr) ? -1 : 1;
    }
    break;
  }
  // Reached after both OK and Cancel, so the dialog is unloaded either way.
  wk::Unload_Dialog(D);
}

}  // namespace Zintor::Dialogs
