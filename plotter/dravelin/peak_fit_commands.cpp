// The constant-wavelength fit's dialog and run.
#include "peak_fit_commands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fit_selection.h"
#include "peak_fit_cw.h"
#include "peak_fit_tof.h"
#include "profile_list.h"
#include "resolution_file.h"
#include "root_window.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_messages.h"
#include "window_kit/window_kit.h"

namespace Dravelin {

namespace wk = Window_Kit;

namespace {

// Carries a profile fit from dialog to plot, in one version for constant wavelength and one for
// time of flight. A dialog shows the shared fit selection, takes the user's edits back into it and
// packs the values and refine codes into the engine's one flat vector: globals, two background
// heights, then the used peaks in table order. The run counts the peaks, collects the points,
// calls the engine inside the open listing, draws the result and unpacks the vector by the same
// positions.
constexpr float Height_Factor = 1.6064467f;  // intensity / (height x width term)
// Runs of the engine after the first that may follow changes of the values
// held at their bounds.
constexpr int Bound_Rounds = 8;

wk::Grid_Column Real_Column(const char* title, int decimals = -1) {
  return {.title = title, .kind = wk::Cell_Kind::Real, .decimals = decimals};
}
wk::Grid_Column Box_Column() { return {.title = "", .kind = wk::Cell_Kind::Check_Box}; }

// The frame round the fields of a row (across both columns).
wk::Field Frame(int id, const char* caption, int row) {
  return {.id = id, .kind = wk::Field_Kind::Group_Box, .text = caption, .row = row, .column = 0, .column_span = 2};
}

wk::Field Grid(int id, int row, std::vector<wk::Grid_Column> columns, int lines = 1) {
  return {.id = id, .kind = wk::Field_Kind::Grid, .row = row, .column = 0, .column_span = 2,
          .lines = lines, .columns = std::move(columns)};
}

// The columns of a peak grid: the use box, then each value with its box.
struct Peak_Grid {
  // Describes a peak grid once for filling, reading and keeping. Column 1 is the use box; value q
  // sits in column 2 + 2q and its refine box in 3 + 2q, so q = 1 has columns 4 and 5. `fields`
  // gives pointers into the peak it is passed, in column order, and `flag` gives the matching
  // code.
  int dialog = 0, grid = 0, values = 0;
  std::function<std::vector<float*>(Fit_Peak&)> fields;
  std::function<int&(Fit_Peak&, int)> flag;
};

// The table's rows into the grid (rows up to 5 without a peak locked);
// `shown` gives what a value cell shows.
void Fill_Peak_Grid(const Peak_Grid& g, const std::function<float(Fit_Peak&, int)>& shown) {
  Fit_Peak_Table& t = Fit_Selection();
  // At least five rows are made; those past the last peak have all 1 + 2 * values cells disabled,
  // nine for the constant-wavelength grid.
  const int rows = std::max(t.N_Peaks, 5);
  wk::Set_Grid_Rows(g.dialog, g.grid, rows);
  for (int r = 1; r <= rows; ++r) {
    if (r > t.N_Peaks) {
      for (int c = 1; c <= 1 + 2 * g.values; ++c) wk::Enable_Cell(g.dialog, g.grid, r, c, false);
      continue;
    }
    Fit_Peak& p = t.Peaks[static_cast<std::size_t>(r - 1)];
    wk::Set_Cell_Checked(g.dialog, g.grid, r, 1, p.Use > 0);
    for (int q = 0; q < g.values; ++q) {
      wk::Set_Cell_Real(g.dialog, g.grid, r, 2 + 2 * q, shown(p, q));
      wk::Set_Cell_Checked(g.dialog, g.grid, r, 3 + 2 * q, g.flag(p, q) != 0);
    }
  }
}

// The grid's rows back into the table: a row that cannot be read is
// reported and leaves the fit; then the used rows in order into the fit's
// vector from index `first`.  The number of used rows.
int Read_Peak_Grid(const Peak_Grid& g, ORBX_Fitting::Fit_State& s, int first) {
  Fit_Peak_Table& t = Fit_Selection();
  for (int r = 1; r <= t.N_Peaks; ++r) {
    Fit_Peak& p = t.Peaks[static_cast<std::size_t>(r - 1)];
    // Only readable cells are collected, so fewer of them than values means that one or more could
    // not be read; which one does not matter, as the whole row is refused.
    std::vector<float> cells;
    for (int q = 0; q < g.values; ++q)
      if (const auto c = wk::Cell_Real(g.dialog, g.grid, r, 2 + 2 * q)) cells.push_back(static_cast<float>(*c));
    if (static_cast<int>(cells.size()) < g.values) {
      Show_Error_Box(" Error in the Peak parameters on line: " + Format_IO::Write("(i2)", r) + "!");
      // A refused row gets Use 0 and cleared codes but keeps its former values, and reading goes
      // on with the next row, so one bad row costs one peak and not the dialog.
      p.Use = 0;
      for (int q = 0; q < g.values; ++q) g.flag(p, q) = 0;
      continue;
    }
    const auto fields = g.fields(p);
    for (int q = 0; q < g.values; ++q) *fields[static_cast<std::size_t>(q)] = cells[static_cast<std::size_t>(q)];
    p.Use = wk::Cell_Checked(g.dialog, g.grid, r, 1) ? 1 : 0;
    for (int q = 0; q < g.values; ++q) g.flag(p, q) = wk::Cell_Checked(g.dialog, g.grid, r, 3 + 2 * q) ? 1 : 0;
  }
  int n = 0;
  for (int r = 1; r <= t.N_Peaks; ++r) {
    Fit_Peak& p = t.Peaks[static_cast<std::size_t>(r - 1)];
    if (p.Use == 0) continue;
    // The vector's indices count from 1 and its arrays from 0, hence b - 1. With first = 12 and
    // four values, the second used row starts at index 16, array entry 15. Unused rows take no
    // room, so the used peaks lie packed without gaps.
    const int b = first + g.values * n++;
    const auto fields = g.fields(p);
    for (int q = 0; q < g.values; ++q) {
      s.Values[static_cast<std::size_t>(b - 1 + q)] = *fields[static_cast<std::size_t>(q)];
      s.Codes[static_cast<std::size_t>(b - 1 + q)] = static_cast<std::int16_t>(g.flag(p, q));
    }
  }
  return n;
}

// The fitted values of the used peaks back into their table entries.
void Keep_Fitted_Peaks(const Peak_Grid& g, const ORBX_Fitting::Fit_State& s, int first) {
  // Walks the table as Read_Peak_Grid did and advances n for used rows only. Changing Use between
  // the reading and this call would hand values to the wrong peaks.
  Fit_Peak_Table& t = Fit_Selection();
  int n = 0;
  for (int r = 0; r < t.N_Peaks; ++r) {
    Fit_Peak& p = t.Peaks[static_cast<std::size_t>(r)];
    if (p.Use == 0) continue;
    const int b = first + g.values * n++;
    const auto fields = g.fields(p);
    for (int q = 0; q < g.values; ++q) *fields[static_cast<std::size_t>(q)] = s.Values[static_cast<std::size_t>(b - 1 + q)];
  }
}

Peak_Grid CW_Peak_Grid() {
  // The Height field is read from a cell that shows an intensity, so from the reading of the
  // dialog until Keep_Fitted_Values p.Height holds an intensity, not a height.
  return {CW_Fit_Dialog, CW_Fit_Peaks, 4,
          [](Fit_Peak& p) { return std::vector<float*>{&p.Position, &p.Height, &p.Full_Width, &p.Eta_Shift}; },
          [](Fit_Peak& p, int q) -> int& { return p.Refine[static_cast<std::size_t>(q)]; }};
}

// A resolution file chosen and read for a fit dialog; its name in the
// dialog's field (a blank when the choice is cancelled).
bool Chosen_Irf(int dialog, int name_field) {
  const auto chosen = wk::Select_File(wk::File_Mode::Open, "Instrumental Resolution Files|*.irf|",
                                      "Dravelin: TOF Fitting Procedure");
  // A cancelled choice blanks the name field and returns false without a message; a file that
  // cannot be read shows its message. Either way the resolution values are not taken over, as both
  // callers return on false.
  wk::Set_Field_Text(dialog, name_field, chosen ? *chosen : " ");
  if (!chosen || ORBX_Kit::Trim(*chosen).empty()) return false;
  std::string name(ORBX_Kit::Trim(*chosen));
  // The reader is given the name without its ending; the size test keeps a name that is nothing
  // but the ending from becoming empty.
  if (name.size() > 4 && name.substr(name.size() - 4) == ".irf") name.resize(name.size() - 4);
  int status = 0;
  std::string message;
  Read_Irf_File(name, status, message);
  if (status == 0) return true;
  Show_Error_Box(message);
  return false;
}

// Both dialogs need the background line and a peak.
bool Fit_Selection_Ready() {
  // The background line needs both ends and the table an entry; whether a peak is marked as used
  // is not looked at here.
  const Fit_Peak_Table& t = Fit_Selection();
  if (!t.Bgr_Set1 || !t.Bgr_Set2) {
    Show_Error_Box("ERROR: The background line is not yet selected!");
    return false;
  }
  if (t.N_Peaks <= 0) {
    Show_Error_Box("ERROR: No peak has been selected!");
    return false;
  }
  return true;
}

// The dialog's loop: "Load IRF file" loads, "OK" ends when `accept` says
// so, "Cancel" ends; true when it ended by OK.
bool Run_Fit_Dialog(int dialog, int irf_button, const std::function<void()>& load_irf,
                    const std::function<bool()>& accept) {
  // The handler's return value ends the dialog. Loading a file returns false so that the dialog
  // stays open with the new values, and an `accept` that returns false keeps it open after OK.
  // Messages other than button presses are passed over.
  const int pressed = wk::Run_Dialog(dialog, [&](const wk::Message& m) {
    if (m.kind != wk::Message_Kind::Push_Button) return false;
    if (m.value == irf_button) {
      load_irf();
      return false;
    }
    if (m.value == wk::OK_Button) return accept();
    return m.value == wk::Cancel_Button;
  });
  return pressed == wk::OK_Button;
}

void Load_CW_Dialog() {
  // The column order here is the one Peak_Grid computes with: use box, then value and box in turn.
  // A column added or moved must be matched in the grid's fields and flags.
  std::vector<wk::Grid_Column> peak_columns = {Box_Column(), Real_Column("Position", 2), Box_Column(),
                                               Real_Column("Intensity", 2), Box_Column(),
                                               Real_Column("Shift FWHM", 3), Box_Column(),
                                               Real_Column("Shift ETA", 3), Box_Column()};
  // OK and Cancel carry no `closes` mark here, since Run_Fit_Dialog decides when the dialog ends.
  // The order of the output choices matters too: Read_CW_Dialog tests them by number.
  wk::Load_Dialog(
      {.id = CW_Fit_Dialog,
       .title = "Starting parameters for CWL data profile fitting procedure",
       .fields = {{.id = 1611, .kind = wk::Field_Kind::Label, .text = "Number of Cycles:", .row = 0, .column = 0},
                  {.id = CW_Fit_Cycles, .kind = wk::Field_Kind::Integer, .row = 0, .column = 1,
                   .minimum = 0, .maximum = 1000, .step = 1},
                  {.id = CW_Fit_Output, .kind = wk::Field_Kind::Radio_Group, .text = "IRF / IPC File",
                   .row = 1, .column = 0, .column_span = 2,
                   .items = {"None", "Create .IRF File", "Create .IPC File"}},
                  Frame(CW_Fit_Frames[0], "Background Information", 2),
                  Frame(CW_Fit_Frames[1], "Wavelength", 3),
                  Frame(CW_Fit_Frames[2], "General Profile Parameters", 4),
                  Frame(CW_Fit_Frames[3], "Assymetry Parameters", 5),
                  Frame(CW_Fit_Frames[4], "IRF  File", 6),
                  Frame(CW_Fit_Frames[5], "Peaks Parameters", 7),
                  Grid(CW_Fit_Background, 2,
                       {Real_Column("Xmin"), Real_Column("Ymin"), Box_Column(), Real_Column("X max"),
                        Real_Column("Y max"), Box_Column()}),
                  Grid(CW_Fit_Wavelength, 3,
                       {Real_Column("Lambda1"), Real_Column("Lambda2"), Real_Column("I (Ka2/Ka1)"), Box_Column()}),
                  Grid(CW_Fit_Profile, 4,
                       {Real_Column("U"), Box_Column(), Real_Column("V"), Box_Column(), Real_Column("W"),
                        Box_Column(), Real_Column("Z"), Box_Column(), Real_Column("Eta"), Box_Column(),
                        Real_Column("X"), Box_Column()}),
                  Grid(CW_Fit_Asymmetry, 5, {Real_Column("S_L"), Box_Column(), Real_Column("D_L"), Box_Column()}),
                  {.id = CW_Fit_Irf_Name, .kind = wk::Field_Kind::Text, .row = 6, .column = 0},
                  {.id = CW_Fit_Load_Irf, .kind = wk::Field_Kind::Push_Button, .text = "Load IRF file", .row = 6,
                   .column = 1},
                  Grid(CW_Fit_Peaks, 7, peak_columns, 10),
                  {.id = wk::OK_Button, .kind = wk::Field_Kind::Push_Button, .text = "OK", .row = 8, .column = 0},
                  {.id = wk::Cancel_Button, .kind = wk::Field_Kind::Push_Button, .text = "Cancel", .row = 8,
                   .column = 1}},
       .default_button = wk::OK_Button});
}

// A value and its refine box in columns (c, c + 1) of a one-row grid.
void Put_Pair(int grid, int column, float value, int flag) {
  wk::Set_Cell_Real(CW_Fit_Dialog, grid, 1, column, value);
  wk::Set_Cell_Checked(CW_Fit_Dialog, grid, 1, column + 1, flag != 0);
}

void Fill_CW_Dialog() {
  Fit_Peak_Table& t = Fit_Selection();
  const int d = CW_Fit_Dialog;
  wk::Set_Field_Integer(d, CW_Fit_Cycles, t.Cycles);
  // The output choice starts at None for each dialog and is not remembered, unlike the cycles.
  wk::Set_Field_Choice(d, CW_Fit_Output, 1);
  for (int g : {CW_Fit_Background, CW_Fit_Wavelength, CW_Fit_Profile, CW_Fit_Asymmetry}) wk::Set_Grid_Rows(d, g, 1);
  wk::Set_Cell_Real(d, CW_Fit_Background, 1, 1, t.Bgr_X1);
  Put_Pair(CW_Fit_Background, 2, t.Bgr_Y1, t.Bgr_Flag1);
  wk::Set_Cell_Real(d, CW_Fit_Background, 1, 4, t.Bgr_X2);
  Put_Pair(CW_Fit_Background, 5, t.Bgr_Y2, t.Bgr_Flag2);
  wk::Set_Cell_Real(d, CW_Fit_Wavelength, 1, 1, t.Lambda1);
  wk::Set_Cell_Real(d, CW_Fit_Wavelength, 1, 2, t.Lambda2);
  Put_Pair(CW_Fit_Wavelength, 3, t.Ratio, t.Ratio_Flag);
  // Global holds S_L and D_L in entries 0 and 1 and the six profile values from 2 on, in the order
  // of the grid: k = 3 puts Z, entry 5, in columns 7 and 8.
  for (int k = 0; k < 6; ++k) Put_Pair(CW_Fit_Profile, 1 + 2 * k, t.Global[2 + k], t.Global_Flag[2 + k]);
  for (int k = 0; k < 2; ++k) Put_Pair(CW_Fit_Asymmetry, 1 + 2 * k, t.Global[k], t.Global_Flag[k]);
  Fill_Peak_Grid(CW_Peak_Grid(), [](Fit_Peak& p, int q) {
    // The intensity is worked out from height and width: height 1000 and width 0.2 show 1000 *
    // 1.6064467 * 0.2, about 321.29. Keep_Fitted_Values turns it back with the same factor. A
    // width of 0 shows 0.
    const float shown[4] = {p.Position, p.Height * Height_Factor * p.Full_Width, p.Full_Width, p.Eta_Shift};
    return shown[q];
  });
}

// The reals of a one-row grid's columns; false when one is unreadable.
bool Read_Reals(int grid, std::initializer_list<int> columns, std::vector<float>& out) {
  // Stops at the first unreadable cell, so on false `out` holds only the values before it and the
  // callers leave without using it.
  out.clear();
  for (int c : columns) {
    const auto v = wk::Cell_Real(CW_Fit_Dialog, grid, 1, c);
    if (!v) return false;
    out.push_back(static_cast<float>(*v));
  }
  return true;
}
int Box(int grid, int row, int column) { return wk::Cell_Checked(CW_Fit_Dialog, grid, row, column) ? 1 : 0; }

void Load_Irf_Into_Dialog() {
  if (!Chosen_Irf(CW_Fit_Dialog, CW_Fit_Irf_Name)) return;
  const Irf_Resolution& r = Resolution();
  Fit_Peak_Table& t = Fit_Selection();
  const int d = CW_Fit_Dialog;
  // Only the groups the file gave are replaced. Each value goes to the selection and to its cell,
  // because OK reads the cells again and would otherwise bring the old numbers back. The refine
  // boxes are left as they are.
  if (r.Wave_Given) {
    t.Lambda1 = r.Wave[0], t.Lambda2 = r.Wave[1], t.Ratio = r.Wave[2];
    for (int c = 0; c < 3; ++c) wk::Set_Cell_Real(d, CW_Fit_Wavelength, 1, 1 + c, r.Wave[static_cast<std::size_t>(c)]);
  }
  if (r.Asym_Given) {
    t.Global[0] = r.Asym[0], t.Global[1] = r.Asym[1];
    wk::Set_Cell_Real(d, CW_Fit_Asymmetry, 1, 1, r.Asym[0]);
    wk::Set_Cell_Real(d, CW_Fit_Asymmetry, 1, 3, r.Asym[1]);
  }
  if (r.Six_Values_Given) {
    const auto& v = r.Six_Values[0];
    const float uvwzex[6] = {v[0], v[1], v[2], v[5], v[4], v[3]};  // U V W Z Eta0 X
    // The fourth and sixth values change places on the way to the grid: 1, 2, 3, 4, 5, 6 becomes
    // 1, 2, 3, 6, 5, 4.
    for (int k = 0; k < 6; ++k) {
      t.Global[static_cast<std::size_t>(2 + k)] = uvwzex[k];
      wk::Set_Cell_Real(d, CW_Fit_Profile, 1, 1 + 2 * k, uvwzex[k]);
    }
  }
}

// Reads the dialog into the selection and the fit's vector; false with
// the group's message on an unreadable group.
bool Read_CW_Dialog() {
  Fit_Peak_Table& t = Fit_Selection();
  CW_Fit_Work& w = CW_Work();
  ORBX_Fitting::Fit_State& s = w.State;
  const int d = CW_Fit_Dialog;
  const auto set = [&s](int k, float v, int code) {
    s.Values[static_cast<std::size_t>(k - 1)] = v;
    s.Codes[static_cast<std::size_t>(k - 1)] = static_cast<std::int16_t>(code);
  };
  t.Cycles = static_cast<int>(wk::Field_Integer(d, CW_Fit_Cycles));
  w.Conditions.Cycles = t.Cycles;
  const int output = wk::Field_Choice(d, CW_Fit_Output);
  // The choices count from 1, so 1, None, leaves both options off.
  w.IRF_Option = output == 2;
  w.IPC_Option = output == 3;
  std::vector<float> v;
  if (!Read_Reals(CW_Fit_Background, {1, 2, 4, 5}, v)) {
    Show_Error_Box(" Error in the limits of Background definitions!");
    return false;
  }
  // Each group is stored as soon as it is read; when a later one fails, the earlier groups already
  // hold the new values.
  t.Bgr_X1 = v[0], t.Bgr_Y1 = v[1], t.Bgr_X2 = v[2], t.Bgr_Y2 = v[3];
  t.Bgr_Flag1 = Box(CW_Fit_Background, 1, 3), t.Bgr_Flag2 = Box(CW_Fit_Background, 1, 6);
  set(10, t.Bgr_Y1, t.Bgr_Flag1);
  set(11, t.Bgr_Y2, t.Bgr_Flag2);
  // Two background heights follow the nine globals at 10 and 11, so the first peak starts at 10 +
  // NB = 12.
  w.NB = 2;
  if (!Read_Reals(CW_Fit_Wavelength, {1, 2, 3}, v)) {
    Show_Error_Box(" Error in the wavelength fields!");
    return false;
  }
  t.Lambda1 = v[0], t.Lambda2 = v[1], t.Ratio = v[2];
  t.Ratio_Flag = Box(CW_Fit_Wavelength, 1, 4);
  set(CW_Param::Ratio, t.Ratio, t.Ratio_Flag);
  // A first wavelength of 0 gives ratio 0 in place of a division by zero; 1.54060 and 1.54439 give
  // about 1.00246.
  w.Lambda_Ratio = t.Lambda1 != 0.0f ? t.Lambda2 / t.Lambda1 : 0.0f;
  if (!Read_Reals(CW_Fit_Profile, {1, 3, 5, 7, 9, 11}, v)) {
    Show_Error_Box(" Errors in the Profiles parameters!");
    return false;
  }
  for (int k = 0; k < 6; ++k) {
    const auto g = static_cast<std::size_t>(2 + k);
    t.Global[g] = v[static_cast<std::size_t>(k)];
    t.Global_Flag[g] = Box(CW_Fit_Profile, 1, 2 + 2 * k);
    set(CW_Param::U + k, t.Global[g], t.Global_Flag[g]);
  }
  if (!Read_Reals(CW_Fit_Asymmetry, {1, 3}, v)) {
    Show_Error_Box(" Errors in the Asymmetry parameters!");
    return false;
  }
  for (int k = 0; k < 2; ++k) {
    t.Global[static_cast<std::size_t>(k)] = v[static_cast<std::size_t>(k)];
    t.Global_Flag[static_cast<std::size_t>(k)] = Box(CW_Fit_Asymmetry, 1, 2 + 2 * k);
    set(CW_Param::S_L + k, t.Global[static_cast<std::size_t>(k)], t.Global_Flag[static_cast<std::size_t>(k)]);
  }
  // Read last: the count it returns is needed for the parameter names, and rows it refuses are
  // left out of the vector without failing the dialog.
  const int n = Read_Peak_Grid(CW_Peak_Grid(), s, 10 + w.NB);
  Set_XRay_Param_Names(w.NB, n);
  return true;
}

void Line(int unit, std::string_view text) { File_Units::Write_Line(unit, text); }

// Items of the listing before the engine's report.
void Listing_Head(int unit, const ORBX_Powder_Data::Diffraction_Pattern& profile, int npk) {
  const Fit_Peak_Table& t = Fit_Selection();
  const CW_Fit_Work& w = CW_Work();
  const ORBX_Fitting::Fit_State& s = w.State;
  // Both lambdas take 1-based indices and read the vector, not the table, so the listing shows the
  // start values the engine gets.
  const auto value = [&s](int k) { return s.Values[static_cast<std::size_t>(k - 1)]; };
  const auto code = [&s](int k) { return static_cast<int>(s.Codes[static_cast<std::size_t>(k - 1)]); };
  const auto global = [&](const char* label, int k) { Line(unit, Format_IO::Write("(a,f14.6,i3)", label, value(k), code(k))); };
  for (const char* l : {" ", " ", "            ------------------------------------ ",
                        "                  --- PROGRAM: ZOLMA ---", "                 (version 4.0 April - 2009) ",
                        "            ------------------------------------ ", ""})
    Line(unit, l);
  Line(unit, " => TITLE: " + ORBX_Kit::Padded_To_Width(profile.Title, ORBX_Powder_Data::Title_Width));
  Line(unit, "");
  Line(unit, " => 2Theta range, peaks and cycles read ");
  Line(unit, Format_IO::Write("(a,1x,f12.6)", " => 2Theta(init)    :", t.Bgr_X1));
  Line(unit, Format_IO::Write("(a,1x,f12.6)", " => 2Theta(fin )    :", t.Bgr_X2));
  Line(unit, Format_IO::Write("(a,1x,i5)", " => Number of peaks :", npk));
  Line(unit, Format_IO::Write("(a,1x,i5)", " => Number of background points :", w.NB));
  Line(unit, Format_IO::Write("(a,1x,i5)", " => Number of cycles:", w.Conditions.Cycles));
  Line(unit, Format_IO::Write("(a,2f14.6)", " => Wave (A)               :", t.Lambda1, t.Lambda2));
  Line(unit, "");
  Line(unit, " => Global parameters                 Flag");
  global(" => Kalph2/Kalph1 ratio    :", CW_Param::Ratio);
  global(" => Asymmetry parameter S_L:", CW_Param::S_L);
  global(" => Asymmetry parameter D_L:", CW_Param::D_L);
  for (const char* l : {"", "      Profile Parameters for Pseudo-Voigt", "        pV(x) = ETA* L(x) + (1-ETA)* G(x)",
                        "    FWHM = SQRT((U tanT + V) tanT + W) + Z/cosT", "    ETA  = Eta0 + X * 2T ", ""})
    Line(unit, l);
  const char* labels[6] = {" => Parameter  U           :", " => Parameter  V           :",
                           " => Parameter  W           :", " => Parameter  Z           :",
                           " => Parameter Eta0         :", " => Parameter  X           :"};
  for (int k = 0; k < 6; ++k) global(labels[k], CW_Param::U + k);
  Line(unit, "");
  Line(unit, " => Background parameters");
  Line(unit, "      Scatt. Variable     Background  Flag");
  for (int j = 1; j <= w.NB; ++j)
    Line(unit, Format_IO::Write("(2f18.4,i4)", w.Bgr_X[static_cast<std::size_t>(j - 1)], value(9 + j), code(9 + j)));
  Line(unit, "");
  Line(unit, "      Position      Intensity      D-Gamma         D-Eta          Flags");
  Line(unit, "");
  for (int n = 1; n <= npk; ++n) {
    // Four entries a peak after globals and background: with NB = 2 the third peak starts at 12 +
    // 8 = 20.
    const int b = 10 + w.NB + 4 * (n - 1);
    Line(unit, Format_IO::Write("(f14.6,f14.2,2f14.6,5x,4i3)", value(b), value(b + 1), value(b + 2), value(b + 3),
                                code(b), code(b + 1), code(b + 2), code(b + 3)));
  }
  // A nonzero code counts as refined, the same rule Begin_Fit uses for Free_Count, so both numbers
  // agree.
  int free = 0;
  for (int k = 1; k <= s.Param_Count; ++k) free += code(k) != 0;
  Line(unit, "");
  Line(unit, Format_IO::Write("(a,i4)", " => Total number of refined parameters: ", free));
  Line(unit, "");
}

// The instrumental widths of each fitted peak, appended (the file and
// its two header lines made when it does not exist).
void Append_Resolution_Lines(const std::string& file, int npk) {
  const CW_Fit_Work& w = CW_Work();
  std::string text;
  // The heading is written only for a new file; an existing one just gets the peak lines added at
  // its end.
  if (!std::filesystem::exists(file))
    text += "! Resolution function (IRESO=8) : 2theta(deg.)   HG(deg.)   HL(deg.)   S_L   D_L\n" +
            Format_IO::Write("(5x,i3,a)", npk, "    <<<< Include number of points in the following list") + "\n";
  const float s_l = w.State.Values[CW_Param::S_L - 1], d_l = w.State.Values[CW_Param::D_L - 1];
  // Relies on w.Peaks holding the model's terms for the final values; XRay_PeakFit_Run calls the
  // model once more for that. The second bound stops at the terms that exist.
  for (int n = 1; n <= npk && n <= static_cast<int>(w.Peaks.size()); ++n) {
    const CW_Peak_Terms& p = w.Peaks[static_cast<std::size_t>(n - 1)];
    const float pos = w.State.Values[static_cast<std::size_t>(10 + w.NB + 4 * (n - 1) - 1)];
    // Widths are split only for a real width and a mixing value from 1.0e-6 to 1. Other peaks get
    // asterisks in place of both widths, so each fitted peak still has its line.
    if (p.H1 < 1.0e-6f || p.Eta1 > 1.0f || p.Eta1 < 1.0e-6f) {
      text += Format_IO::Write("(1x,f12.6,1x,a,a,2f12.6)", pos, "    ******", "    ******", s_l, d_l) + "\n";
      continue;
    }
    float hg = 0, hl = 0;
    TCH_Voigt_Widths(p.H1, p.Eta1, hg, hl);
    text += Format_IO::Write("(1x,f12.6,1x,4f12.6)", pos, hg, hl, s_l, d_l) + "\n";
  }
  const int unit = File_Units::Free_Unit();
  if (unit < 0 || File_Units::Open(unit, file, {.status = File_Units::Status::Unknown, .action = File_Units::Action::Write,
                                                .access = File_Units::Access::Append}) != 0) {
    Show_Error_Box("Error opening the file " + file);
    return;
  }
  std::size_t from = 0;
  // Each piece of text ends in a line break, so find succeeds on each turn and the loop ends
  // exactly at the end of the text.
  while (from < text.size()) {
    const std::size_t end = text.find('\n', from);
    Line(unit, std::string_view(text).substr(from, end - from));
    from = end + 1;
  }
  File_Units::Close(unit);
}

// The fitted profile in the plot over the range, with the fitted peak
// positions as the reflections of one phase.
void Show_Fit(ORBX_Powder_Data::Diffraction_Pattern& profile, const Fit_Points& f,
              const std::vector<float>& positions) {
  // Ycalc starts as a copy of Y, which makes the difference zero outside the fitted range; the
  // fitted points then overwrite theirs through Index.
  profile.Ycalc.assign(profile.Y.begin(), profile.Y.end());
  for (std::size_t i = 0; i < f.Index.size(); ++i) profile.Ycalc[f.Index[i]] = f.Yc[i];
  profile.Has_Ycalc = profile.Alloc_Ycalc = true;
  // The slot is found by comparing addresses, since the caller passes the profile and not its
  // number.
  for (int k = 1; k <= List().nperfiles; ++k)
    if (&List().Profiles[k] == &profile) List().Rietveld_Flags[k] = true;  // the fit is drawn
  float lo = 1.0e30f, hi = -1.0e30f;
  // Both curves are measured, so a fitted peak higher than the data still fits into the view.
  for (std::size_t i = 0; i < f.Y.size(); ++i) {
    lo = std::min({lo, f.Y[i], f.Yc[i]});
    hi = std::max({hi, f.Y[i], f.Yc[i]});
  }
  const float r = hi - lo;
  const auto npk = positions.size();
  Profile_Companion& c = List().Companions[1];
  c.N_Phases = 1;
  c.N_Refl = static_cast<int>(npk);
  c.Refl_Phase.assign(npk, 1);
  c.Refl_Code.assign(npk, 0);
  c.Refl_Kvec.assign(npk, 0);
  c.Refl_Label.assign(npk, std::string());
  c.Refl_Pos = positions;
  c.Refl_Allocated = true;
  Root_State& root = Root();
  root.View_X_Min = Fit_Selection().Bgr_X1;
  root.View_X_Max = Fit_Selection().Bgr_X2;
  // The space below the data takes the marks and the difference curve. For data from 100 to 1100,
  // r = 1000: the view runs from -200 to 1150, Diff_Zero is -40 and Prf_Zone 140.
  root.View_Y_Min = lo - 0.3f * r;
  root.View_Y_Max = hi + 0.05f * r;
  root.Diff_Zero = lo - 0.14f * r;
  root.Prf_Zone = 0.14f * r;
  root.Show_Ycalc = root.Show_Ydif = root.Show_Reflections = true;
  // The refinement view of one phase for this picture: the calculated and
  // difference curves and the peaks' marks below the pattern.
  Profile_List& l = List();
  // These five values are changed for one drawing only and put back after it; the view limits and
  // Show switches set above stay changed.
  const bool prf = l.Prf_In_Memory;
  const int active = l.ProfilePRFactive, phases = root.N_Phases;
  const float top = root.Tick_Top[0], bottom = root.Tick_Bottom[0];
  l.Prf_In_Memory = true;
  l.ProfilePRFactive = 1;
  root.N_Phases = 1;
  // With r = 1000 the zone is 140 and one part of 28 is 5, so the marks reach from 90 down to 55.
  root.Tick_Top[0] = 0.14f * r - (0.14f * r / 28.0f) * 10.0f;
  root.Tick_Bottom[0] = 0.14f * r - (0.14f * r / 28.0f) * 17.0f;
  plot_graph2d(1, root.View_X_Min, root.View_X_Max, root.View_Y_Min, root.View_Y_Max);
  l.Prf_In_Memory = prf;
  l.ProfilePRFactive = active;
  root.N_Phases = phases;
  root.Tick_Top[0] = top, root.Tick_Bottom[0] = bottom;
}

// The engine on the points, again for as long as it has not converged and
// the user asks it to go on.
// `bounds`, when given, is asked after each converged run whether values
// were moved onto or off their bounds; the engine then runs again (a few
// times at the most).
void Fit_Until_Answered(const ORBX_Fitting::Model_Routine& model, Fit_Points& f,
                        ORBX_Fitting::Fit_Conditions& conditions, ORBX_Fitting::Fit_State& state, int unit,
                        float& chi2, const std::function<bool()>& bounds) {
  const int n = static_cast<int>(f.X.size());
  // rounds is shared by the whole loop, also over runs the user asked for, so `bounds` is
  // consulted eight times at the most.
  for (int rounds = 0;;) {
    ORBX_Fitting::Marquardt_Fit_Driver(model, f.X, f.Y, f.W, f.Yc, n, conditions, state, unit, chi2);
    // The order of the tests counts: `bounds` may change the parameters, so it is asked only after
    // convergence and while rounds remain. True runs the engine again from the present state.
    if (conditions.Converged && bounds && rounds++ < Bound_Rounds && bounds()) continue;
    if (conditions.Converged) break;
    ORBX_Messages::Ask_Question_Box("Convergence not reached!. Do you want continue?");
    // Only button 1 goes on. Any other answer ends the loop with the values reached so far, which
    // are then shown and kept like converged ones.
    if (ORBX_Messages::Last_Pressed_Button() != 1) break;
  }
}

// The used peaks of the selection, or none when the range holds no point
// (refused with its message).
int Used_Peaks() {
  // Counts by Use alone, so it matches the number of peaks packed into the vector as long as the
  // table is unchanged since the dialog.
  int npk = 0;
  const Fit_Peak_Table& t = Fit_Selection();
  for (int r = 0; r < t.N_Peaks; ++r) npk += t.Peaks[static_cast<std::size_t>(r)].Use > 0;
  return npk;
}

std::vector<float> Fitted_Positions(const ORBX_Fitting::Fit_State& s, int first, int stride, int npk) {
  std::vector<float> out;
  // first counts from 1: first 12 and stride 4 read array entries 11, 15, 19 and so on, the
  // position being each peak's first value.
  for (int n = 0; n < npk; ++n) out.push_back(s.Values[static_cast<std::size_t>(first - 1 + stride * n)]);
  return out;
}

// The fitted values back into the selection.
void Keep_Fitted_Values() {
  Fit_Peak_Table& t = Fit_Selection();
  const CW_Fit_Work& w = CW_Work();
  const auto value = [&w](int k) { return w.State.Values[static_cast<std::size_t>(k - 1)]; };
  t.Ratio = value(CW_Param::Ratio);
  // The eight values from S_L on lie side by side in the vector in the order of Global.
  for (int k = 0; k < 8; ++k) t.Global[static_cast<std::size_t>(k)] = value(CW_Param::S_L + k);
  t.Bgr_Y1 = value(10), t.Bgr_Y2 = value(11);
  int n = 0;
  for (int r = 0; r < t.N_Peaks; ++r) {
    Fit_Peak& p = t.Peaks[static_cast<std::size_t>(r)];
    // n counts used peaks, which is also how w.Peaks is indexed, so it must not advance for a
    // skipped row.
    if (p.Use == 0) continue;
    const int b = 10 + w.NB + 4 * n;
    p.Position = value(b);
    p.Full_Width = value(b + 2);
    p.Eta_Shift = value(b + 3);
    // A peak whose width term went to zero takes its whole width instead.
    const float width = p.Full_Width != 0.0f ? p.Full_Width
                        : n < static_cast<int>(w.Peaks.size()) ? w.Peaks[static_cast<std::size_t>(n)].H1 : 0.0f;
    // Undoes the dialog's conversion: intensity 321.29 at width 0.2 is height 1000 again. A width
    // of 0 skips the division.
    if (width != 0.0f) p.Height = value(b + 1) / (width * Height_Factor);
    ++n;
  }
}

// The start both runs share: the used peaks, the points strictly inside
// the range (none: refused with status 1), the size of the vector (the
// globals, the background heights and the peaks' values) and its free
// count.  False when refused.
bool Begin_Fit(Peak_Fit_Work& w, const ORBX_Powder_Data::Diffraction_Pattern& profile, int globals, int per_peak,
               Fit_Points& f, int& status) {
  const Fit_Peak_Table& t = Fit_Selection();
  w.Chi2 = 0.0f;
  w.Conditions.Converged = false;
  w.Conditions.Corr_Threshold = 50;
  w.NPK = Used_Peaks();
  w.Bgr_X = {t.Bgr_X1, t.Bgr_X2};
  f = Points_Inside(profile, t.Bgr_X1, t.Bgr_X2);
  // With no point the engine would have nothing to fit, and the constant-wavelength run reads
  // f.X[0] afterwards, so it depends on this test.
  if (f.X.empty()) {
    Show_Error_Box("ERROR: No point of the profile lies inside the fitting range!");
    status = 1;
    return false;
  }
  ORBX_Fitting::Fit_State& s = w.State;
  // Three used peaks give 9 + 2 + 12 = 23 entries for constant wavelength and 6 + 2 + 18 = 26 for
  // time of flight. NB comes from the dialog, so that has to be read first.
  s.Param_Count = globals + w.NB + per_peak * w.NPK;
  w.Conditions.Free_Count = static_cast<int>(
      std::count_if(s.Codes.begin(), s.Codes.begin() + s.Param_Count, [](std::int16_t c) { return c != 0; }));
  w.P.clear();
  return true;
}

// The listing replaced: its head, then the engine's reports of the fit;
// `after` runs with the listing still open.
void Fit_With_Listing(Peak_Fit_Work& w, const ORBX_Fitting::Model_Routine& model, const std::string& file,
                      const std::function<void(int)>& head, Fit_Points& f, const std::function<void()>& after,
                      const std::function<bool()>& bounds = {}) {
  // The engine writes its report to the same unit, so head, fit and `after` run inside the
  // callback while the file is open.
  const auto written = File_Units::Write_Replacing(file, [&](int unit) {
    head(unit);
    Fit_Until_Answered(model, f, w.Conditions, w.State, unit, w.Chi2, bounds);
    after();
    return true;
  });
  if (written != File_Units::Replace_Status::Replaced) Show_Error_Box("ERROR: the listing " + file + " could not be written");
}

}  // namespace

void XRay_PeakFit_Dialog(int& status) {
  // -1 stands until the whole dialog was read, so a refusal, a Cancel and an unreadable group look
  // the same to the caller, which then starts no fit.
  status = -1;
  if (!Fit_Selection_Ready()) return;
  Load_CW_Dialog();
  Fill_CW_Dialog();
  // OK closes this dialog without a check; the cells are read afterwards, before the unload. An
  // unreadable group therefore ends the command, where the time-of-flight dialog stays open.
  const bool read =
      Run_Fit_Dialog(CW_Fit_Dialog, CW_Fit_Load_Irf, Load_Irf_Into_Dialog, [] { return true; }) && Read_CW_Dialog();
  wk::Unload_Dialog(CW_Fit_Dialog);
  if (read) status = 0;
}

void XRay_PeakFit_Run(std::string_view file_name, ORBX_Powder_Data::Diffraction_Pattern& profile,
                      int& status) {
  CW_Fit_Work& w = CW_Work();
  Fit_Points f;
  if (!Begin_Fit(w, profile, 9, 4, f, status)) return;
  const std::string root = Fit_Root_Name(file_name);
  ORBX_Fitting::Fit_State& s = w.State;
  // Asymmetry counts as on when S_L and D_L together reach 1.0e-5. A D_L at or below that limit is
  // set to exactly 0: S_L 0.02 with D_L 0.000001 is on with DL_Zero.
  w.Asymmetry_On = s.Values[CW_Param::S_L - 1] + s.Values[CW_Param::D_L - 1] >= 1.0e-5f;
  w.DL_Zero = s.Values[CW_Param::D_L - 1] <= 1.0e-5f;
  if (w.DL_Zero) s.Values[CW_Param::D_L - 1] = 0.0f;
  Fit_With_Listing(
      w, XRay_Profile_Model, root + "_pf.out", [&](int unit) { Listing_Head(unit, profile, w.NPK); }, f, [&] {
        // The model's terms of the final values, for the resolution step.
        float y = 0;
        XRay_Profile_Model(1, f.X[0], y, {}, {});
      },
      [&] { return Hold_Mixing_At_Floor(f); });
  Release_Held_Mixing();
  if (w.IRF_Option) Append_Resolution_Lines(root + "_pf.IRF", w.NPK);
  Show_Fit(profile, f, Fitted_Positions(s, 10 + w.NB, 4, w.NPK));
  Keep_Fitted_Values();
}

namespace {

// A time-of-flight peak: position, intensity and the shifts of sigma^2,
// alpha, beta and eta, with their refine flags.
Peak_Grid TOF_Peak_Grid() {
  return {TOF_Fit_Dialog, TOF_Fit_Peaks, 6,
          [](Fit_Peak& p) {
            // Half_X, Half_Y and Full_Width serve as shifts here, not as a half-height point and a
            // width, so a peak entry prepared for one kind of fit does not suit the other.
            return std::vector<float*>{&p.Position, &p.Height, &p.Half_X, &p.Half_Y, &p.Full_Width, &p.Eta_Shift};
          },
          [](Fit_Peak& p, int q) -> int& {
            // The first four codes live in Refine, the last two in Extra: q = 5 is Extra[1].
            return q < 4 ? p.Refine[static_cast<std::size_t>(q)] : p.Extra[static_cast<std::size_t>(q - 4)];
          }};
}

void Load_Tof_Dialog() {
  std::vector<wk::Grid_Column> globals, peaks = {Box_Column()};
  // These names stand in the order of Global entries 2 to 7, and of vector entries 1 to 6; filling
  // and reading go by position alone.
  for (const char* g : {"Alpha", "Beta", "Sig_2", "Sig_1", "Sig_0", "Eta"}) {
    globals.push_back(Real_Column(g));
    globals.push_back(Box_Column());
  }
  for (const char* c : {"TOF_Position", "Intensity", "Shift Sigma", "Shift Alpha", "Shift Beta", "Shift Eta"}) {
    peaks.push_back(Real_Column(c));
    peaks.push_back(Box_Column());
  }
  wk::Load_Dialog(
      {.id = TOF_Fit_Dialog,
       .title = "Starting parameters for TOF data profile fitting procedure",
       .fields = {{.id = 1012, .kind = wk::Field_Kind::Label, .text = "Number of Cycles:", .row = 0, .column = 0},
                  {.id = TOF_Fit_Cycles, .kind = wk::Field_Kind::Integer, .text = "0", .row = 0, .column = 1,
                   .minimum = 0, .maximum = 1000, .step = 1},
                  Frame(1383, "IRF  File", 1),
                  Frame(1019, "Background Information", 2),
                  Frame(1111, "Global Profile Parameters", 4),
                  Frame(1113, "Peaks Parameters", 5),
                  {.id = TOF_Fit_Irf_Name, .kind = wk::Field_Kind::Text, .row = 1, .column = 0},
                  {.id = TOF_Fit_Load_Irf, .kind = wk::Field_Kind::Push_Button, .text = "Load IRF file", .row = 1,
                   .column = 1},
                  Grid(TOF_Fit_Background, 2,
                       {Real_Column("Xmin"), Real_Column("Ymin"), Box_Column(), Real_Column("X max"),
                        Real_Column("Y max"), Box_Column()}),
                  {.id = 1031, .kind = wk::Field_Kind::Label, .text = "d to TOF Coeff:", .row = 3, .column = 0},
                  {.id = TOF_Fit_DTT, .kind = wk::Field_Kind::Real, .text = "0.00", .row = 3, .column = 1},
                  Grid(TOF_Fit_Globals, 4, globals),
                  Grid(TOF_Fit_Peaks, 5, peaks, 10),
                  {.id = wk::OK_Button, .kind = wk::Field_Kind::Push_Button, .text = "OK", .row = 6, .column = 0},
                  {.id = wk::Cancel_Button, .kind = wk::Field_Kind::Push_Button, .text = "Cancel", .row = 6,
                   .column = 1}},
       .default_button = wk::OK_Button});
}

void Fill_Tof_Dialog() {
  Fit_Peak_Table& t = Fit_Selection();
  const int d = TOF_Fit_Dialog;
  wk::Set_Field_Integer(d, TOF_Fit_Cycles, t.Cycles);
  wk::Set_Field_Real(d, TOF_Fit_DTT, t.DTT);
  wk::Set_Grid_Rows(d, TOF_Fit_Background, 1);
  wk::Set_Grid_Rows(d, TOF_Fit_Globals, 1);
  const auto pair = [d](int grid, int column, float value, int flag) {
    wk::Set_Cell_Real(d, grid, 1, column, value);
    wk::Set_Cell_Checked(d, grid, 1, column + 1, flag != 0);
  };
  wk::Set_Cell_Real(d, TOF_Fit_Background, 1, 1, t.Bgr_X1);
  pair(TOF_Fit_Background, 2, t.Bgr_Y1, t.Bgr_Flag1);
  wk::Set_Cell_Real(d, TOF_Fit_Background, 1, 4, t.Bgr_X2);
  pair(TOF_Fit_Background, 5, t.Bgr_Y2, t.Bgr_Flag2);
  // The slots that hold U to X for constant wavelength hold Alpha to Eta here, so the two fits
  // share them and their last values.
  for (int k = 0; k < 6; ++k) pair(TOF_Fit_Globals, 1 + 2 * k, t.Global[static_cast<std::size_t>(2 + k)],
                                   t.Global_Flag[static_cast<std::size_t>(2 + k)]);
  // The intensity is shown as stored, without the height conversion of the other dialog;
  // Keep_Fitted_Peaks writes it back the same way.
  Fill_Peak_Grid(TOF_Peak_Grid(), [](Fit_Peak& p, int q) { return *TOF_Peak_Grid().fields(p)[static_cast<std::size_t>(q)]; });
}

void Load_Tof_Irf() {
  const int d = TOF_Fit_Dialog;
  if (!Chosen_Irf(d, TOF_Fit_Irf_Name)) return;
  const Irf_Resolution& r = Resolution();
  Fit_Peak_Table& t = Fit_Selection();
  if (r.D2tof_Given) {
    t.DTT = r.D2tof[0];
    wk::Set_Field_Real(d, TOF_Fit_DTT, t.DTT);
  }
  if (r.Sigma_Given)
    for (int k = 0; k < 3; ++k) {
      // Sig_2, Sig_1 and Sig_0 are entries 4 to 6 of Global and stand in columns 5, 7 and 9;
      // alpha, beta and eta are not touched by this routine.
      t.Global[static_cast<std::size_t>(4 + k)] = r.Sigma_Coeffs[static_cast<std::size_t>(k)];
      wk::Set_Cell_Real(d, TOF_Fit_Globals, 1, 5 + 2 * k, r.Sigma_Coeffs[static_cast<std::size_t>(k)]);
    }
}

// "OK": the background and global grids (false, with the message, while
// one cannot be read: the dialog stays open).
bool Read_Tof_Head() {
  Fit_Peak_Table& t = Fit_Selection();
  TOF_Fit_Work& w = TOF_Work();
  const int d = TOF_Fit_Dialog;
  t.Cycles = static_cast<int>(wk::Field_Integer(d, TOF_Fit_Cycles));
  w.Conditions.Cycles = t.Cycles;
  t.DTT = wk::Field_Real(d, TOF_Fit_DTT);
  std::vector<float> v;
  const auto reals = [d, &v](int grid, std::initializer_list<int> columns) {
    v.clear();
    for (int c : columns) {
      const auto x = wk::Cell_Real(d, grid, 1, c);
      if (!x) return false;
      v.push_back(static_cast<float>(*x));
    }
    return true;
  };
  if (!reals(TOF_Fit_Background, {1, 2, 4, 5})) {
    Show_Error_Box("Background values were undefined! Please check it!");
    return false;
  }
  t.Bgr_X1 = v[0], t.Bgr_Y1 = v[1], t.Bgr_X2 = v[2], t.Bgr_Y2 = v[3];
  t.Bgr_Flag1 = wk::Cell_Checked(d, TOF_Fit_Background, 1, 3), t.Bgr_Flag2 = wk::Cell_Checked(d, TOF_Fit_Background, 1, 6);
  w.NB = 2;
  w.Bgr_X = {t.Bgr_X1, t.Bgr_X2};
  ORBX_Fitting::Fit_State& s = w.State;
  // Array entries 6 and 7 are vector indices 7 and 8, right after the six globals.
  s.Values[6] = t.Bgr_Y1, s.Codes[6] = static_cast<std::int16_t>(t.Bgr_Flag1);
  s.Values[7] = t.Bgr_Y2, s.Codes[7] = static_cast<std::int16_t>(t.Bgr_Flag2);
  if (!reals(TOF_Fit_Globals, {1, 3, 5, 7, 9, 11})) {
    Show_Error_Box("Profiles values were undefined! Please check it!");
    return false;
  }
  for (int k = 0; k < 6; ++k) {
    // The globals stop in the selection here; Read_Tof_Peaks copies them into the vector once the
    // dialog has ended by OK.
    t.Global[static_cast<std::size_t>(2 + k)] = v[static_cast<std::size_t>(k)];
    t.Global_Flag[static_cast<std::size_t>(2 + k)] = wk::Cell_Checked(d, TOF_Fit_Globals, 1, 2 + 2 * k);
  }
  return true;
}

void Read_Tof_Peaks() {
  Fit_Peak_Table& t = Fit_Selection();
  TOF_Fit_Work& w = TOF_Work();
  ORBX_Fitting::Fit_State& s = w.State;
  for (int k = 0; k < 6; ++k) {
    s.Values[static_cast<std::size_t>(k)] = t.Global[static_cast<std::size_t>(2 + k)];
    s.Codes[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(t.Global_Flag[static_cast<std::size_t>(2 + k)]);
  }
  // The peaks start at NB + 7 = 9, after six globals and two heights. A bad row is dropped with a
  // message and the others still go in.
  const int n = Read_Peak_Grid(TOF_Peak_Grid(), s, w.NB + 7);
  Set_Tof_Param_Names(w.NB, n);
}

void Tof_Listing_Head(int unit, const ORBX_Powder_Data::Diffraction_Pattern& profile, int npk) {
  const Fit_Peak_Table& t = Fit_Selection();
  const TOF_Fit_Work& w = TOF_Work();
  const ORBX_Fitting::Fit_State& s = w.State;
  const auto value = [&s](int k) { return s.Values[static_cast<std::size_t>(k - 1)]; };
  const auto code = [&s](int k) { return static_cast<int>(s.Codes[static_cast<std::size_t>(k - 1)]); };
  for (const char* l : {" ", "            ------------------------------------ ",
                        "                  --- PROGRAM: KERVAT ---", "                 (version 4.0 April - 2009) ",
                        "            ------------------------------------ ", ""})
    Line(unit, l);
  Line(unit, " => TITLE: " + ORBX_Kit::Padded_To_Width(profile.Title, ORBX_Powder_Data::Title_Width));
  Line(unit, "");
  Line(unit, " => TOF range, peaks and cycles read ");
  Line(unit, Format_IO::Write("(a,f14.3)", " => TOF(init)       : ", t.Bgr_X1));
  Line(unit, Format_IO::Write("(a,f14.3)", " => TOF(fin )       : ", t.Bgr_X2));
  Line(unit, Format_IO::Write("(a,i5)", " => Number of peaks : ", npk));
  Line(unit, Format_IO::Write("(a,i5)", " => Number of background points : ", w.NB));
  Line(unit, Format_IO::Write("(a,i5)", " => Number of cycles: ", w.Conditions.Cycles));
  Line(unit, "");
  Line(unit, " => Global parameters          Flag");
  const char* labels[6] = {" => Global-Alpha", " => Global-Beta ", " => Sig-2       ",
                           " => Sig-1       ", " => Sig-0       ", " => Global-Eta  "};
  for (int k = 1; k <= 6; ++k) Line(unit, Format_IO::Write("(a,f14.6,i3)", labels[k - 1], value(k), code(k)));
  Line(unit, "");
  Line(unit, " => Background parameters");
  Line(unit, "      Scatt. Variable     Background  Flag");
  for (int j = 1; j <= w.NB; ++j)
    Line(unit, Format_IO::Write("(2f18.4,i4)", w.Bgr_X[static_cast<std::size_t>(j - 1)], value(6 + j), code(6 + j)));
  Line(unit, "");
  Line(unit, "    Position       Intensity    Shift-Sigma   Shift-alpha    Shift-beta    Shift-Eta       Flags");
  Line(unit, "");
  for (int n = 1; n <= npk; ++n) {
    const int b = w.NB + 7 + 6 * (n - 1);
    Line(unit, Format_IO::Write("(f14.6,f14.2,4f14.6,5x,6i2)", value(b), value(b + 1), value(b + 2), value(b + 3),
                                value(b + 4), value(b + 5), code(b), code(b + 1), code(b + 2), code(b + 3),
                                code(b + 4), code(b + 5)));
  }
  int free = 0;
  for (int k = 1; k <= s.Param_Count; ++k) free += code(k) != 0;
  Line(unit, "");
  Line(unit, Format_IO::Write("(a,i4)", " => Total number of refined parameters: ", free));
  Line(unit, "");
}

}  // namespace

void Tof_PeakFit_Dialog(int& status) {
  status = -1;
  if (!Fit_Selection_Ready()) return;
  Load_Tof_Dialog();
  Fill_Tof_Dialog();
  // The head is read as the `accept` test while the dialog is open, so a bad cell can be
  // corrected; the peaks follow after OK but before the unload, since their cells are still
  // needed.
  if (Run_Fit_Dialog(TOF_Fit_Dialog, TOF_Fit_Load_Irf, Load_Tof_Irf, Read_Tof_Head)) {
    Read_Tof_Peaks();
    status = 0;
  }
  wk::Unload_Dialog(TOF_Fit_Dialog);
}

void Tof_PeakFit_Run(std::string_view file_name, ORBX_Powder_Data::Diffraction_Pattern& profile,
                     int& status) {
  status = 0;
  TOF_Fit_Work& w = TOF_Work();
  Fit_Peak_Table& t = Fit_Selection();
  w.DTT = t.DTT;
  // A zero coefficient is refused before points are collected or a listing is opened.
  if (t.DTT == 0.0f) {
    Show_Error_Box("ERROR: the d to TOF coefficient is zero: give it or load a resolution file!");
    status = 1;
    return;
  }
  Fit_Points f;
  if (!Begin_Fit(w, profile, 6, 6, f, status)) return;
  // No `bounds` routine is passed, so the engine is repeated only when the user asks for it;
  // `after` has nothing to do.
  Fit_With_Listing(
      w, Tof_Profile_Model, Fit_Root_Name(file_name) + "_pf.out",
      [&](int unit) { Tof_Listing_Head(unit, profile, w.NPK); }, f, [] {});
  const ORBX_Fitting::Fit_State& s = w.State;
  Show_Fit(profile, f, Fitted_Positions(s, w.NB + 7, 6, w.NPK));
  // Vector entries 1 to 6 return to Global 2 to 7; entries 0 and 1, the asymmetry pair of the
  // other fit, stay as they were.
  for (int k = 0; k < 6; ++k) t.Global[static_cast<std::size_t>(2 + k)] = s.Values[static_cast<std::size_t>(k)];
  t.Bgr_Y1 = s.Values[6], t.Bgr_Y2 = s.Values[7];
  Keep_Fitted_Peaks(TOF_Peak_Grid(), s, w.NB + 7);
}

void Start_Profile_Fit() {
  Profile_List& l = List();
  if (l.nperfiles < 1) return;
  std::string var(ORBX_Kit::Trim(l.Profiles[1].Scat_Var));
  std::transform(var.begin(), var.end(), var.begin(), [](unsigned char c) { return std::tolower(c); });
  // Only these two variables have a model here. The comparison is made on the trimmed name in
  // lower case, so a name such as 2Theta matches.
  const bool tof = var == "tof";
  if (!tof && var != "2theta") {
    Show_Error_Box("Fitting procedure is not available for this type of data");
    return;
  }
  int status = 0;
  if (tof) Tof_PeakFit_Dialog(status);
  else XRay_PeakFit_Dialog(status);
  // The run takes its start values from the vector the dialog filled, so it starts only when the
  // dialog reported 0.
  if (status != 0) return;
  status = 0;
  if (tof) Tof_PeakFit_Run(l.Companions[1].File_Name, l.Profiles[1], status);
  else XRay_PeakFit_Run(l.Companions[1].File_Name, l.Profiles[1], status);
}

}  // namespace Dravelin
