// The profile parameters of a phase in a pattern, each with its code: the
// scale and overall displacement, the cell, the widths and shapes (titled
// by the profile function and, for time of flight, by their own names),
// the asymmetry or exponential-decay terms and the preferred orientation.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/data_model/engine_codes.h"
#include "engine/data_model/pattern_record.h"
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
using K = wk::Field_Kind;
// Ids of the fields in the dialog. The handlers below tell the fields apart by comparing a
// message's value with these numbers, so no two may be equal.
constexpr int D = Profile_Dialog, Factors = 1266, Cell = 1378, Fwhm = 1381, Shape = 1380,
              Second_Box = 1104, Second = 1222, Sl_Dl = 1383, Asym = 1382, Asym_T = 1384,
              Pref = 1068, Axis_Count = 1511, Steps = 1512, Axes = 1069, Refine_All = 1342,
              Fix_All = 1343;
// Page numbers count from 1 in the order of the titles given to .pages. Refine All and Fix All
// pick their grids by them, so a page that moves needs its number moved too.
constexpr int Fwhm_Page = 1, Asym_Page = 2, Pref_Page = 3;

// A value cell of a grid (row 1) and the profile parameter it shows.
struct Cell_Use {
  // The column is that of the value; its Ref box sits at column + 1. The slot indexes both
  // Phase_Values and Phase_Codes, so one number ties a cell to its value and its codeword.
  int grid, column, slot;
};

// Each title yields two columns, a value and its Ref box. Title i, counted from 0, thus has its
// value in column 2i + 1 and its box in 2i + 2: with U, V, W the value of W is in column 5 and its
// box in 6. The Cell_Use tables and the loops that step by two rest on this.
std::vector<wk::Grid_Column> Value_Columns(const std::vector<std::string>& titles, int decimals) {
  std::vector<wk::Grid_Column> c;
  for (const std::string& t : titles) {
    c.push_back({.title = t, .kind = wk::Cell_Kind::Real, .decimals = decimals});
    c.push_back({.title = "Ref", .kind = wk::Cell_Kind::Check_Box});
  }
  return c;
}

// One line is the default because Cell_Use addresses row 1; the grid of preferred-orientation axes
// asks for more.
wk::Field Grid(int id, int page, int row, std::vector<wk::Grid_Column> columns, int lines = 1) {
  return {.id = id, .kind = K::Grid, .row = row, .column_span = 3, .page = page,
          .lines = lines, .columns = std::move(columns)};
}

// The titles of the shape grid and the parameters of its columns by Npr
// (constant wavelength and energy).
struct Shape_Row {
  // Both vectors need four entries, since the loops over the shape grid index 0 to 3 without
  // looking at the size. Unused columns therefore carry a blank title and slot 0.
  std::vector<std::string> titles;
  std::vector<int> slots;  // 0: a column that shows nothing
};
// Gives the titles and slots for a profile when the pattern is not time of flight; for time of
// flight the caller replaces the result. The default branch compares npr by size, so it depends on
// the numeric order of the profile codes.
Shape_Row Shape_Of(int npr) {
  switch (npr) {
    case dm::Profile::Triple_Pseudo_Voigt:
      return {{"Eta_0", "X", "Y", "Shp1"}, {17, 15, 16, 41}};
    case dm::Profile::Pseudo_Voigt:
    case dm::Profile::Asymmetric_Pseudo_Voigt:
      return {{"Eta_0", "X", " ", " "}, {17, 15, 0, 0}};
    case dm::Profile::Pearson_Vii:
      return {{"m_0", "X", "Y", " "}, {17, 15, 16, 0}};
    case dm::Profile::Tch_Pseudo_Voigt:
      return {{"X", "Y", "SZ", " "}, {15, 16, 51, 0}};
    case dm::Profile::Numerical:
    case dm::Profile::Tof_Btb_Gauss:
    case dm::Profile::Tof_Btb_Gauss_Crossover:
      return {{"Shp1", "Shp2", " ", " "}, {41, 42, 0, 0}};
    // The split profile puts its left terms in slots 17 and 15 and its right ones in 49 and 50.
    // Slots 46 to 48, and 41 and 42, are shown in the FWHM grid for this profile, so no slot
    // appears twice.
    case dm::Profile::Split_Pseudo_Voigt:
      return {{"Eta_0l", "X_l", "Eta_0r", "X_r "}, {17, 15, 49, 50}};
    default:
      if (npr >= dm::Profile::Tof_Btb_Pseudo_Voigt)
        return {{"Shape", "Shape #1", "Shape #2", "Shape #3"}, {0, 0, 0, 0}};
      return {{" ", " ", " ", " "}, {0, 0, 0, 0}};
  }
}

}  // namespace

// Works in four stages: it decides which cells apply to the unit and the profile, loads the
// dialog, fills it from the records, then runs it until OK reads back without a gap or another
// button ends it. The same Cell_Use lists drive the filling, the Ref boxes and the reading back,
// so a parameter added to a list takes part in all three.
void Dialog_Profile_Parameters(int phase, int pattern) {
  dm::Phase_Pattern_Record& pp = dm::Phase_Pattern(Document(), phase, pattern);
  dm::Pattern_Record& r = dm::Pattern(Document(), pattern);
  // These are read once: the layout and the lists are built from them and stay fixed while the
  // dialog is open.
  const int unit = r.IXUNIT, npr = pp.Npr, nori = r.NORI;
  const bool tof = unit == dm::X_Unit::Time_Of_Flight;

  // The cells each page shows, and so reads back.
  std::vector<Cell_Use> fwhm_cells = {{Fwhm, 1, 3}, {Fwhm, 3, 4}, {Fwhm, 5, 5}, {Fwhm, 7, 34}};
  // Titles and cells must stay in step: title i belongs to the Cell_Use whose column is 2i + 1.
  std::vector<std::string> fwhm_titles = {"U", "V", "W", "IG"};
  Shape_Row shape = Shape_Of(npr);
  std::vector<Cell_Use> shape_cells;
  // One flag for each shape parameter. It decides both whether the cells are open and whether the
  // value is shown and stored.
  std::vector<bool> shape_on(4, true);
  if (tof) {
    fwhm_titles = {"Sig_2", "Sig_1", "Sig_0", "Z1", "Gam_2", "Gam_1", "Gam_0", "LStr", "LSiz"};
    // Appends Gam_2 to LSiz behind the first four widths: k = 0 gives column 9 and slot 46, k = 4
    // gives column 17 and slot 50.
    for (int k = 0; k < 5; ++k) fwhm_cells.push_back({Fwhm, 9 + 2 * k, 46 + k});
    // For time of flight the first shape column shows slot 17 as Extinc. Abs1 and Abs2 get slots
    // 41 and 42 just for the profiles tested next; otherwise their slot is 0 and they show
    // nothing.
    shape = {{"Extinc", "Abs1", "Abs2", " "}, {17, 0, 0, 0}};
    if (npr == dm::Profile::Triple_Pseudo_Voigt || npr >= dm::Profile::Numerical)
      shape.slots = {17, 41, 42, 0};
    shape_on[3] = false;
  } else if (npr == dm::Profile::Split_Pseudo_Voigt) {
    // The first four slots keep the left widths and IG; the right widths and two shape terms
    // follow in columns 9 to 17.
    fwhm_titles = {"Ul", "Vl", "Wl", "IG", "U_r", "V_r", "W_r", "Shp1", "Shp2"};
    // The first pair is spelled out so that the type of the braced list can be deduced; the others
    // then convert to it.
    for (const auto& [column, slot] : {std::pair{9, 46}, {11, 47}, {13, 48}, {15, 41}, {17, 42}})
      fwhm_cells.push_back({Fwhm, column, slot});
  }
  if (!tof) {
    // Number of shape parameters that stay open, which is also the index of the first one to
    // close. Pearson VII gives 3, so m_0, X and Y are open and the blank fourth is closed. It must
    // agree with the slots in Shape_Of, and the comparisons rely on the order of the profile
    // codes.
    const int off_from =
        npr <= dm::Profile::Modified_Lorentzian_2 ? 0
        : (npr == dm::Profile::Pseudo_Voigt || npr == dm::Profile::Asymmetric_Pseudo_Voigt ||
           (npr >= dm::Profile::Numerical && npr <= dm::Profile::Tof_Btb_Gauss_Crossover))
            ? 2
        : (npr == dm::Profile::Pearson_Vii || npr == dm::Profile::Tch_Pseudo_Voigt) ? 3
                                                                                    : 4;
    for (int k = off_from; k < 4; ++k) shape_on[static_cast<std::size_t>(k)] = false;
  }
  // A column joins the list if it has a slot and is open, which keeps slot 0 out of the reads and
  // writes. Pseudo-Voigt with slots 17, 15, 0, 0 yields two cells, column 1 with slot 17 and
  // column 3 with slot 15.
  for (int k = 0; k < 4; ++k)
    if (shape.slots[static_cast<std::size_t>(k)] != 0 && shape_on[static_cast<std::size_t>(k)])
      shape_cells.push_back({Shape, 2 * k + 1, shape.slots[static_cast<std::size_t>(k)]});
  std::vector<std::string> asym_titles = {"Asym1", "Asym2", "Asym3", "Asym4"};
  // Just the titles change with the unit; the four values stay in slots 14, 35, 36 and 37.
  if (unit != dm::X_Unit::Two_Theta)
    asym_titles = {"Alph0", "Beta0", "Alph1",
                   npr == dm::Profile::Tof_Btb_Pseudo_Voigt ? "kappa" : "Beta1"};
  std::vector<Cell_Use> asym_cells = {{Asym, 1, 14}, {Asym, 3, 35}, {Asym, 5, 36}, {Asym, 7, 37}};
  const bool thermal = unit != dm::X_Unit::Two_Theta && npr == dm::Profile::Tof_Btb_Gauss_Crossover;
  // The second row of decay terms occupies slots 60 to 63: k = 3 is column 7 and slot 63.
  if (tof && npr == dm::Profile::Tof_Btb_Gauss_Crossover)
    for (int k = 0; k < 4; ++k) asym_cells.push_back({Asym_T, 2 * k + 1, 60 + k});
  const bool sl_dl =
      npr == dm::Profile::Tch_Pseudo_Voigt || npr == dm::Profile::Asymmetric_Pseudo_Voigt;
  // S_L and D_L share slots 41 and 42 with the Shp1 and Shp2 of other profiles. Shape_Of lists
  // neither slot for these two profiles.
  if (sl_dl) asym_cells.push_back({Sl_Dl, 1, 41}), asym_cells.push_back({Sl_Dl, 3, 42});

  // This grid does not follow the value-and-box pairing of Value_Columns: the three indices have
  // no box, so the values with codes are in columns 4 and 6 and their boxes in 5 and 7. The
  // handlers treat it apart for that reason.
  std::vector<wk::Grid_Column> axes = {{.title = "h", .kind = wk::Cell_Kind::Real, .decimals = 2},
                                       {.title = "k", .kind = wk::Cell_Kind::Real, .decimals = 2},
                                       {.title = "l", .kind = wk::Cell_Kind::Real, .decimals = 2},
                                       {.title = "MD-r", .kind = wk::Cell_Kind::Real, .decimals = 6},
                                       {.title = "Ref", .kind = wk::Cell_Kind::Check_Box},
                                       {.title = "Fraction", .kind = wk::Cell_Kind::Real, .decimals = 6},
                                       {.title = "Ref", .kind = wk::Cell_Kind::Check_Box}};
  // The scale and overall B in the general form with five significant
  // digits; the cell's lengths with 6 decimals, its angles with 3.
  std::vector<wk::Grid_Column> factor_columns = Value_Columns({"Scale", "Overall B-factor"}, 5);
  for (wk::Grid_Column& c : factor_columns)
    if (c.kind == wk::Cell_Kind::Real) c.significant = 5;
  std::vector<wk::Grid_Column> cell_columns = Value_Columns({"a", "b", "c"}, 6);
  // The angles go behind the lengths, so that cell constant k has its value in column 2k - 1:
  // alpha, k = 4, is in column 7 and gamma in column 11.
  for (wk::Grid_Column& c : Value_Columns({"alpha", "beta", "gamma"}, 3)) cell_columns.push_back(c);
  char caption[48];
  // Just the last digit of the pattern number is shown, so pattern 12 reads as 2. A caption too
  // long for the buffer is cut, not overrun.
  std::snprintf(caption, sizeof caption, "Profile Parameters: Phase %2d   Pattern %d ", phase,
                pattern % 10);
  // The layout holds the same grids whatever the profile or unit. Those that do not apply are
  // disabled afterwards, so ids and rows stay constant.
  Load_Dialog_With_Help(
      {.id = D,
       .title = caption,
       .pages = {"FWHM / Shape Parameters",
                 unit != dm::X_Unit::Two_Theta ? "Exponential Decay Parameters"
                                               : "Asymmetry Parameters",
                 "Preferred Orientation"},
       .fields =
           {{.id = 1017, .kind = K::Label, .text = "Factors", .row = 0},
            {.id = Factors,
             .kind = K::Grid,
             .row = 0,
             .column = 1,
             .column_span = 2,
             .columns = factor_columns},
            {.id = 1025, .kind = K::Label, .text = "Cell Parameters", .row = 1},
            {.id = Cell,
             .kind = K::Grid,
             .row = 1,
             .column = 1,
             .column_span = 2,
             .columns = cell_columns},
            {.id = 1007, .kind = K::Label, .text = "FWHM Parameters", .row = 2, .page = Fwhm_Page},
            Grid(Fwhm, Fwhm_Page, 3, Value_Columns(fwhm_titles, 6)),
            {.id = 1010, .kind = K::Label, .text = "Shape Parameters", .row = 4, .page = Fwhm_Page},
            Grid(Shape, Fwhm_Page, 5, Value_Columns(shape.titles, 6)),
            {.id = Second_Box,
             .kind = K::Check_Box,
             .text = "Refine FWHM for second wavelength",
             .row = 6,
             .page = Fwhm_Page},
            Grid(Second, Fwhm_Page, 7, Value_Columns({"U2", "V2", "W2"}, 6)),
            Grid(Sl_Dl, Asym_Page, 2, Value_Columns({"S_L", "D_L"}, 6)),
            Grid(Asym, Asym_Page, 3, Value_Columns(asym_titles, 6)),
            Grid(Asym_T, Asym_Page, 4,
                 Value_Columns(
                     thermal ? std::vector<std::string>{"Alph0T", "Beta0T", "Alph1T", "Beta1T"}
                             : std::vector<std::string>{"P5", "P6", "P7", "P8"},
                     6)),
            Grid(Pref, Pref_Page, 2, Value_Columns({"G1", "G2"}, 6)),
            {.id = 1513,
             .kind = K::Label,
             .text = "N. of Preferred Orientations:",
             .row = 3,
             .page = Pref_Page},
            {.id = Axis_Count,
             .kind = K::Integer,
             .row = 3,
             .column = 1,
             .page = Pref_Page,
             .minimum = 0,
             .maximum = dm::Max_PO_Axes,
             .step = 1},
            {.id = 1514,
             .kind = K::Label,
             .text = "Integration Step:",
             .row = 4,
             .page = Pref_Page},
            {.id = Steps,
             .kind = K::Integer,
             .row = 4,
             .column = 1,
             .page = Pref_Page,
             .minimum = 0,
             .maximum = 100000,
             .step = 1},
            Grid(Axes, Pref_Page, 5, axes, dm::Max_PO_Axes),
            {.id = Refine_All, .kind = K::Push_Button, .text = "Refine All", .row = 6},
            {.id = Fix_All, .kind = K::Push_Button, .text = "Fix All", .row = 6, .column = 1},
            {.id = wk::OK_Button, .kind = K::Push_Button, .text = "OK", .row = 7},
            {.id = wk::Cancel_Button,
             .kind = K::Push_Button,
             .text = "Cancel",
             .row = 7,
             .column = 1}},
       .default_button = wk::OK_Button});
  Title_Single_Rows(D, {{Factors, "Coefficients"}, {Cell, "Coefficients"}, {Fwhm, "Coefficients"},
                        {Shape, "Coefficients"}, {Second, "Coefficients"}, {Sl_Dl, "Coefficients"},
                        {Asym, "Coefficients"}, {Asym_T, "Coefficents"}, {Pref, "Coefficients"}});
  wk::Set_Field_Colour(D, Axis_Count, wk::Yellow);
  const Code_Number_Counts counts;
  // Shows one parameter in row 1: its value, and the state that counts derives from the codeword
  // in the same slot.
  const auto put = [&](const Cell_Use& u) {
    Put_Code_Cell(D, u.grid, u.column, 1, pp.Phase_Values[u.slot], counts.State(pp.Phase_Codes[u.slot]));
  };
  const std::vector<Cell_Use> factor_cells = {{Factors, 1, 1}, {Factors, 3, 2}};
  for (const Cell_Use& u : factor_cells) put(u);
  // The cell needs its own loop because its values are in Cell_Constants while its codes are in
  // Phase_Codes from 6 on: k = 1 is column 1 with code 6, k = 6 is column 11 with code 11.
  for (int k = 1; k <= 6; ++k)
    Put_Code_Cell(D, Cell, 2 * k - 1, 1, pp.Cell_Constants[k], counts.State(pp.Phase_Codes[5 + k]));
  for (const Cell_Use& u : fwhm_cells) put(u);
  // The value and its Ref box open and close together: k = 1 covers columns 3 and 4.
  for (int k = 0; k < 4; ++k)
    for (const int c : {2 * k + 1, 2 * k + 2})
      wk::Enable_Cell(D, Shape, 1, c, shape_on[static_cast<std::size_t>(k)]);
  for (const Cell_Use& u : shape_cells) put(u);
  const std::vector<Cell_Use> second_cells = {{Second, 1, 43}, {Second, 3, 44}, {Second, 5, 45}};
  if (tof) {
    wk::Enable_Field(D, Second_Box, false);
    wk::Enable_Field(D, Second, false);
  } else if (r.Lambda2_UVW == 1) {
    // The flag belongs to the pattern's record, not to the phase, so the phases of a pattern share
    // it.
    wk::Set_Field_Checked(D, Second_Box, true);
    for (const Cell_Use& u : second_cells) put(u);
  }
  wk::Enable_Field(D, Asym_T, thermal);
  wk::Enable_Field(D, Sl_Dl, sl_dl);
  for (const Cell_Use& u : asym_cells) put(u);
  const std::vector<Cell_Use> pref_cells = {{Pref, 1, 12}, {Pref, 3, 13}};
  for (const Cell_Use& u : pref_cells) put(u);
  const bool multi_axial = nori >= 2;
  // Opens the rows of the first n axes and closes the rest. The Fraction box of the last open axis
  // stays closed: with n = 3 rows 1 to 3 are open except column 7 of row 3. With n = 0 the whole
  // grid is closed.
  const auto open_axes = [&](int n) {
    for (int j = 1; j <= dm::Max_PO_Axes; ++j)
      for (int c = 1; c <= 7; ++c) wk::Enable_Cell(D, Axes, j, c, j <= n && !(j == n && c == 7));
  };
  if (multi_axial) {
    // The count from the record is held within the rows of the grid before it is used as a loop
    // bound.
    const int n = std::clamp(pp.naxes, 0, dm::Max_PO_Axes);
    wk::Set_Field_Integer(D, Axis_Count, n);
    if (nori == dm::Orientation_Model::Multi_Axial_Wright)
      wk::Set_Field_Integer(D, Steps, pp.N_Int_steps);
    else wk::Enable_Field(D, Steps, false);
    for (int j = 1; j <= n; ++j) {
      for (int c = 1; c <= 3; ++c) wk::Set_Cell_Real(D, Axes, j, c, pp.PO_Axis_Hkl(c, j));
      // Axis j keeps its MD-r in slot 83 + 2j and its fraction in 84 + 2j: axis 1 has 85 and 86,
      // axis 2 has 87 and 88.
      Put_Code_Cell(D, Axes, 4, j, pp.Phase_Values[83 + 2 * j], counts.State(pp.Phase_Codes[83 + 2 * j]));
      Put_Code_Cell(D, Axes, 6, j, pp.Phase_Values[84 + 2 * j], counts.State(pp.Phase_Codes[84 + 2 * j]));
    }
    open_axes(n);
  } else {
    wk::Set_Field_Integer(D, Axis_Count, 1);
    wk::Enable_Field(D, Axis_Count, false);
    wk::Enable_Field(D, Steps, false);
    for (int c = 1; c <= 3; ++c) wk::Set_Cell_Real(D, Axes, 1, c, pp.PO_Axis_Hkl(c, 1));
    // The whole grid is closed first and the three index cells of row 1 opened after it; the other
    // order would close them again.
    open_axes(0);
    for (int c = 1; c <= 3; ++c) wk::Enable_Cell(D, Axes, 1, c, true);
  }
  wk::Set_Dialog_Page(D, Fwhm_Page);

  // In a message, value is the id of the field, x the column and y the row of the cell.
  const auto changed = [&](const wk::Message& m) {
    if (m.value == Second_Box) {
      wk::Enable_Field(D, Second, wk::Field_Checked(D, Second_Box));
    } else if (m.value == Axis_Count) {
      open_axes(static_cast<int>(wk::Field_Integer(D, Axis_Count)));
    } else if (m.value == Axes) {
      // Boxes here are in odd columns, with the value one to the left. A click on column 7 of row
      // 2 redraws column 6 and looks up the code in slot 84 + 4 = 88.
      if ((m.x == 5 || m.x == 7) && m.y >= 1 && m.y <= dm::Max_PO_Axes)
        Show_Box_State(D, Axes, m.y, m.x - 1,
                       [&] { return pp.Phase_Codes[(m.x == 5 ? 83 : 84) + 2 * m.y]; });
    } else if (m.x % 2 == 0 && m.x > 0) {
      // A box shows its value in the state of the codeword it keeps.
      Show_Box_State(D, m.value, 1, m.x - 1, [&] {
        // Box column 2k belongs to cell constant k, whose code is 5 + k. The beta box is column
        // 10, so k = 5 and the code is 10.
        if (m.value == Cell) return pp.Phase_Codes[5 + m.x / 2];
        const std::vector<Cell_Use>* const lists[] = {&factor_cells, &fwhm_cells, &shape_cells,
                                                      &second_cells, &asym_cells, &pref_cells};
        for (const std::vector<Cell_Use>* cells : lists)
          for (const Cell_Use& u : *cells)
            if (u.grid == m.value && u.column == m.x - 1) return pp.Phase_Codes[u.slot];
        // A box whose column has no Cell_Use has no codeword. The literal must have the type of
        // the codes, since the lambda's return type is deduced from each return.
        return 0.0f;
      });
    }
  };
  const auto pressed = [&](int button) {
    if (button != Refine_All && button != Fix_All) return;
    // The buttons change what the cells show, not the codewords; those are written when OK reads
    // the boxes.
    const char* state = button == Refine_All ? "refin" : "fixed";
    // Puts the value of each open cell back in the new state, taking every second column from
    // first on. Closed grids, closed cells and cells without a readable number are passed over, so
    // callers need not check which apply.
    const auto reshow = [&](int grid, int columns, int rows = 1, int first = 1) {
      if (!wk::Field_Enabled(D, grid)) return;
      for (int row = 1; row <= rows; ++row)
        for (int c = first; c <= columns; c += 2)
          if (wk::Cell_Enabled(D, grid, row, c))
            if (const std::optional<double> v = wk::Cell_Real(D, grid, row, c))
              Put_Code_Cell(D, grid, c, row, *v, state);
    };
    reshow(Factors, 3);
    reshow(Cell, 11);
    // The buttons show the angles again with the lengths' 6 decimals.
    for (int c = 7; c <= 11; c += 2)
      if (wk::Field_Enabled(D, Cell) && wk::Cell_Enabled(D, Cell, 1, c))
        if (const std::optional<double> v = wk::Cell_Real(D, Cell, 1, c)) {
          char text[64];
          // to_chars writes no terminating null, so the length of the text comes from the returned
          // pointer.
          const std::to_chars_result written =
              std::to_chars(text, text + sizeof text, *v, std::chars_format::fixed, 6);
          wk::Set_Cell_Text(D, Cell, 1, c,
                            std::string_view(text, static_cast<std::size_t>(written.ptr - text)));
        }
    // Beyond the factors and the cell, which are treated whatever the page, the buttons act just
    // on the page in view.
    switch (wk::Dialog_Page(D)) {
      case Fwhm_Page:
        reshow(Fwhm, static_cast<int>(fwhm_titles.size()) * 2);
        reshow(Shape, 8);
        reshow(Second, 6);
        break;
      case Asym_Page:
        reshow(Sl_Dl, 4);
        reshow(Asym, 8);
        reshow(Asym_T, 8);
        break;
      case Pref_Page:
        // The page's own codes: G1, G2 and the MD-r and fraction of the
        // axes in use.
        reshow(Pref, 4);
        reshow(Axes, 6, dm::Max_PO_Axes, 4);
        break;
      default: break;
    }
  };
  // Reads on after an undefined cell, storing those that do have a number, and returns false if
  // there was a gap. The old codeword is handed over together with the box, so the new code can
  // depend on both.
  const auto store = [&](const std::vector<Cell_Use>& cells) {
    bool read = true;
    for (const Cell_Use& u : cells) {
      const std::optional<double> v = wk::Cell_Real(D, u.grid, 1, u.column);
      if (!v) {
        read = false;
        continue;
      }
      pp.Phase_Values[u.slot] = static_cast<float>(*v);
      pp.Phase_Codes[u.slot] =
          Refine_Box_To_Code(wk::Cell_Checked(D, u.grid, 1, u.column + 1), pp.Phase_Codes[u.slot]);
    }
    return read;
  };
  // Time-of-flight and energy patterns have a page of their own.
  const auto help = [&] {
    Show_Help_Topic(r.IXUNIT != dm::X_Unit::Two_Theta ? "dialog_refphapatprofiletof.htm"
                                                      : "dialog_refphapatprofile.htm");
  };
  // Each failed check shows its message and continues, which runs the dialog again with the fields
  // as they stand. The loop ends at the break after the last check, or at once when the button is
  // not OK.
  while (Run_Dialog_Steps(D, changed, pressed, help) == wk::OK_Button) {
    if (!store(factor_cells)) {
      ORBX_Messages::Show_Error_Box("Undefine Scale or Overall Displacement parameters");
      continue;
    }
    bool cell_read = true;
    for (int k = 1; k <= 6; ++k) {
      const std::optional<double> v = wk::Cell_Real(D, Cell, 1, 2 * k - 1);
      if (!v) {
        cell_read = false;
        continue;
      }
      pp.Cell_Constants[k] = static_cast<float>(*v);
      pp.Phase_Codes[5 + k] = Refine_Box_To_Code(wk::Cell_Checked(D, Cell, 1, 2 * k), pp.Phase_Codes[5 + k]);
    }
    if (!cell_read) {
      ORBX_Messages::Show_Error_Box("Undefine Cell parameters");
      continue;
    }
    bool page_read = store(fwhm_cells);
    // store stands on the left of && so that the shape cells are read even when the widths had a
    // gap.
    page_read = store(shape_cells) && page_read;
    if (!tof) {
      // The flag is set before it is tested, so the second widths are required just when the box
      // is checked now. Time of flight leaves the flag as it was.
      r.Lambda2_UVW = wk::Field_Checked(D, Second_Box) ? 1 : 0;
      if (r.Lambda2_UVW == 1) page_read = store(second_cells) && page_read;
    }
    if (!page_read) {
      ORBX_Messages::Show_Error_Box("Some fields are undefined (1)");
      continue;
    }
    if (!store(asym_cells)) {
      ORBX_Messages::Show_Error_Box("Some fields are undefined (2)");
      continue;
    }
    bool axes_read = true;
    if (multi_axial) {
      // The count is stored first because it bounds the loop below: rows beyond it are neither
      // read nor required.
      pp.naxes = static_cast<int>(wk::Field_Integer(D, Axis_Count));
      if (nori == dm::Orientation_Model::Multi_Axial_Wright)
        pp.N_Int_steps = static_cast<int>(wk::Field_Integer(D, Steps));
      for (int j = 1; j <= pp.naxes; ++j) {
        for (int c = 1; c <= 3; ++c) {
          const std::optional<double> v = wk::Cell_Real(D, Axes, j, c);
          if (v) pp.PO_Axis_Hkl(c, j) = static_cast<float>(*v);
          else axes_read = false;
        }
        // Column 4 is the MD-r and column 6 the fraction, each with its box one to the right; for
        // axis 3 they go to slots 89 and 90.
        for (const int c : {4, 6}) {
          const int slot = (c == 4 ? 83 : 84) + 2 * j;
          const std::optional<double> v = wk::Cell_Real(D, Axes, j, c);
          if (!v) {
            axes_read = false;
            continue;
          }
          pp.Phase_Values[slot] = static_cast<float>(*v);
          pp.Phase_Codes[slot] = Refine_Box_To_Code(wk::Cell_Checked(D, Axes, j, c + 1), pp.Phase_Codes[slot]);
        }
      }
    } else {
      // With a single axis just its direction is read; naxes and the step count are not touched.
      for (int c = 1; c <= 3; ++c) {
        const std::optional<double> v = wk::Cell_Real(D, Axes, 1, c);
        if (v) pp.PO_Axis_Hkl(c, 1) = static_cast<float>(*v);
        else axes_read = false;
      }
    }
    // G1 and G2 are read for both kinds of model, and read even if an axis was incomplete.
    axes_read = store(pref_cells) && axes_read;
    if (!axes_read) {
      ORBX_Messages::Show_Error_Box("Some fields are undefined (3)");
      continue;
    }
    break;
  }
  // Reached after OK and after Cancel alike, so the dialog is unloaded once on either way out.
  wk::Unload_Dialog(D);
}

}  // namespace Zintor::Dialogs
