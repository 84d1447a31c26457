// The hkl generator's dialogs.
#include "hklgen_window.h"

#include <algorithm>
#include <cmath>

#include "fit_selection.h"
#include "hklgen.h"
#include "profile_list.h"
#include "root_window.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/kit_text.h"

namespace Dravelin {

namespace wk = Window_Kit;

namespace {

// Runs the generator's two dialogs: a modal one that takes the space group and instrument
// constants, and a modeless tool that edits the cell and redraws the marks. The tool has two
// states. While stopped, the free cell fields can be typed in; Start reads them, makes marks and
// hands control to the track bars, which scale each parameter from a reference until Stop gives
// the fields back. Cell, reference, divisors and open flag live in HklGen_State(), the marks in
// Generated_Reflections(). The tool's fields must be loaded before the helpers that fill them run.
constexpr int D = HklGen_Dialog;
// The settings dialog shows the instrument constants as its fields first
// show them, with four decimals.
constexpr int Settings_Decimals = 4;

std::string X_Space() { return std::string(ORBX_Kit::Trim(List().X_Space_Name)); }

// The end labels show the reach of the bars: 40 positions over the divisor.
std::string Reach(float divisor) {
  // The 40 is the track bar's maximum in Load_Tool and must follow it. The divisors in use give
  // 20% for 200, 2% for 2000 and 0.4% for 10000, the last being why small values keep a decimal.
  const float percent = 40.0f / divisor * 100.0f;
  char text[16];
  std::snprintf(text, sizeof text, percent >= 1.0f ? "%.0f%%" : "%.1f%%", percent);
  return text;
}

void Set_Labels(int k) {
  const std::string r = Reach(HklGen_State().Divisor[static_cast<std::size_t>(k)]);
  wk::Set_Field_Text(D, HklGen_Left_Label[k], "-" + r);
  wk::Set_Field_Text(D, HklGen_Right_Label[k], "+" + r);
}

// Gives each divisor its coarse value before a bar can move; the record starts them at zero, and
// Track_Bar_Moved divides by them.
void Trackbar_Labels() {
  for (int k = 0; k < 6; ++k) {
    HklGen_State().Divisor[static_cast<std::size_t>(k)] = 200.0f;
    wk::Set_Field_Checked(D, HklGen_Fine_Box[k], false);
    Set_Labels(k);
  }
}

void Put_Cell() {
  for (int k = 0; k < 6; ++k) wk::Set_Field_Real(D, HklGen_Cell_Field[k], HklGen_State().Cell[static_cast<std::size_t>(k)]);
}

// The cell from the fields of the free parameters, the others tied.
void Read_Cell() {
  HklGen_State_Record& s = HklGen_State();
  std::array<bool, 6> free{};
  // With an unknown system nothing is read and the stored cell stays as it was.
  if (!Free_Cell_Parameters(s.Crystal_System, free)) return;
  for (int k = 0; k < 6; ++k)
    if (free[static_cast<std::size_t>(k)]) s.Cell[static_cast<std::size_t>(k)] = wk::Field_Real(D, HklGen_Cell_Field[k]);
  Tie_Cell(s.Crystal_System, s.Cell);
}

// Puts the tool in its stopped state: Start and Change available, bars and fine boxes locked, free
// cell fields open for typing. It ties the stored cell but does not show it, so callers follow it
// with Put_Cell.
void Set_Crystal_System() {
  HklGen_State_Record& s = HklGen_State();
  wk::Enable_Field(D, HklGen_Start, true);
  wk::Enable_Field(D, HklGen_Stop, false);
  wk::Enable_Field(D, HklGen_Change, true);
  wk::Set_Field_Text(D, HklGen_Group_Text, ORBX_Kit::Trim(s.Symbol));
  wk::Set_Field_Text(D, HklGen_System_Text, ORBX_Kit::Trim(s.Crystal_System));
  for (int k = 0; k < 6; ++k) {
    wk::Enable_Field(D, HklGen_Track_Bar[k], false);
    wk::Set_Field_Read_Only(D, HklGen_Fine_Box[k], true);
  }
  std::array<bool, 6> free{};
  if (!Free_Cell_Parameters(s.Crystal_System, free)) return;
  Tie_Cell(s.Crystal_System, s.Cell);
  for (int k = 0; k < 6; ++k) wk::Set_Field_Read_Only(D, HklGen_Cell_Field[k], !free[static_cast<std::size_t>(k)]);
}

// The fields are read first, so typed values count even though no message stored them. The marks
// use the x range now in view, not the whole range of the data.
void Generate(int& error, std::string& message) {
  Read_Cell();
  const Root_State& r = Root();
  HklGen_Generate_Marks(X_Space(), r.View_X_Min, r.View_X_Max, List().Profiles[1], error, message);
}

void Load_Tool() {
  std::vector<wk::Field> f = {
      {.id = 1400, .kind = wk::Field_Kind::Label, .text = "Space group :", .row = 0, .column = 0},
      {.id = HklGen_Group_Text, .kind = wk::Field_Kind::Label, .row = 0, .column = 1},
      {.id = HklGen_Change, .kind = wk::Field_Kind::Push_Button, .text = "Change", .row = 0, .column = 2},
      {.id = 1401, .kind = wk::Field_Kind::Label, .text = "Crystal system :", .row = 1, .column = 0},
      {.id = HklGen_System_Text, .kind = wk::Field_Kind::Label, .row = 1, .column = 1},
      {.id = 1402, .kind = wk::Field_Kind::Label, .text = "0%", .row = 2, .column = 3},
      {.id = 1403, .kind = wk::Field_Kind::Label, .text = "Fine", .row = 2, .column = 5}};
  const char* names[6] = {"a :", "b :", "c :", "alpha :", "beta :", "gamma :"};
  for (int k = 0; k < 6; ++k) {
    const int row = 3 + k;
    const bool length = k < 3;
    f.push_back({.id = 1404 + k, .kind = wk::Field_Kind::Label, .text = names[k], .row = row, .column = 0});
    // Lengths cannot go down to zero here, but angles can; a zero angle is refused later by
    // HklGen_Generate_Marks, which wants all six values positive.
    f.push_back({.id = HklGen_Cell_Field[k], .kind = wk::Field_Kind::Real, .row = row, .column = 1,
                 .minimum = length ? 0.00001 : 0.0, .maximum = length ? 1000.0 : 180.0, .decimals = 3});
    f.push_back({.id = HklGen_Left_Label[k], .kind = wk::Field_Kind::Label, .row = row, .column = 2});
    // Each bar starts in its middle, at the cell as it stands.
    f.push_back({.id = HklGen_Track_Bar[k], .kind = wk::Field_Kind::Track_Bar, .text = "0", .row = row, .column = 3,
                 .minimum = -40, .maximum = 40, .step = 1});
    f.push_back({.id = HklGen_Right_Label[k], .kind = wk::Field_Kind::Label, .row = row, .column = 4});
    f.push_back({.id = HklGen_Fine_Box[k], .kind = wk::Field_Kind::Check_Box, .row = row, .column = 5});
  }
  f.push_back({.id = HklGen_Cell_Frame, .kind = wk::Field_Kind::Group_Box, .text = "Cell parameters", .row = 2,
               .column = 0, .row_span = 7, .column_span = 6});
  f.push_back({.id = HklGen_Start, .kind = wk::Field_Kind::Push_Button, .text = "Start HKL Gen", .row = 9, .column = 0});
  f.push_back({.id = HklGen_Stop, .kind = wk::Field_Kind::Push_Button, .text = "Stop HKL Gen", .row = 9, .column = 1});
  f.push_back({.id = wk::Cancel_Button, .kind = wk::Field_Kind::Push_Button, .text = "Close", .row = 9, .column = 2});
  wk::Load_Dialog({.id = D, .title = "HKL Gen", .fields = f, .default_button = HklGen_Start});
}

// Clears both the open flag, so that the command can load the tool again, and the active flag of
// the marks before the plot is redrawn.
void Close_Tool() {
  wk::Unload_Dialog(D);
  HklGen_State().Open = false;
  Generated_Reflections().Active = false;
  Menu_State_Calculation(0);
  Menu_State_Single();
  Plot_Redraw();
}

void Track_Bar_Moved(int k) {
  HklGen_State_Record& s = HklGen_State();
  const std::string system(ORBX_Kit::Trim_Right(s.Crystal_System));
  const bool tri = system == "Triclinic", mono = system == "Monoclinic", ortho = system == "Orthorhombic";
  const bool uniaxial = system == "Tetragonal" || system == "Trigonal" || system == "Hexagonal";
  const bool cubic = system == "Cubic";
  std::array<bool, 6> known{};
  const bool any = Free_Cell_Parameters(system, known);
  // One entry per row, true where the system leaves that parameter free; this has to agree with
  // Free_Cell_Parameters. For an unknown system all six are false and the cell stays put.
  const bool moves[6] = {any, tri || mono || ortho, any && !cubic, tri, tri || mono, tri};
  const auto p = static_cast<float>(wk::Field_Integer(D, HklGen_Track_Bar[k]));
  // The value is always scaled from the reference, not from the current cell, so repeated moves do
  // not add up. With reference 5 and divisor 200, position 10 gives 5.25 and position 0 gives back
  // 5.
  const auto value = [&s, p](int j) {
    return (p / s.Divisor[static_cast<std::size_t>(j)] + 1.0f) * s.Reference[static_cast<std::size_t>(j)];
  };
  if (moves[k]) {
    s.Cell[static_cast<std::size_t>(k)] = value(k);
    wk::Set_Field_Real(D, HklGen_Cell_Field[k], s.Cell[static_cast<std::size_t>(k)]);
    // Moving a carries its followers along: b for the tetragonal, trigonal and hexagonal systems,
    // b and c for cubic. Their bars are set to the same position so that the rows stay alike.
    if (k == 0 && (uniaxial || cubic))
      for (int j : {1, 2}) {
        if (j == 2 && !cubic) continue;
        wk::Set_Field_Integer(D, HklGen_Track_Bar[j], static_cast<long long>(p));
        s.Cell[static_cast<std::size_t>(j)] = s.Cell[0];
        wk::Set_Field_Real(D, HklGen_Cell_Field[j], s.Cell[0]);
      }
  }
  int error = 0;
  std::string message;
  // The stored cell is used directly instead of the fields: one fine step on a length of 5 is
  // 0.0005, less than the three decimals shown. An error is not displayed, and the previous marks
  // then remain.
  HklGen_Generate_Marks(X_Space(), Root().View_X_Min, Root().View_X_Max, List().Profiles[1], error, message);
  Plot_Redraw();
}

void Fine_Box_Changed(int k) {
  HklGen_State_Record& s = HklGen_State();
  const auto j = static_cast<std::size_t>(k);
  // The current value becomes the new reference and the bar returns to its middle, so changing the
  // scale does not make the cell jump. A length of 5.25 switched to fine then reaches 0.021 to
  // either side.
  s.Reference[j] = s.Cell[j];
  wk::Set_Field_Integer(D, HklGen_Track_Bar[k], 0);
  s.Divisor[j] = wk::Field_Checked(D, HklGen_Fine_Box[k]) ? (k < 3 ? 10000.0f : 2000.0f) : 200.0f;
  Set_Labels(k);
}

}  // namespace

// The error is set to -1 first and cleared on the last line, so each early return counts as a
// refusal and only has to set its message.
void HklGen_Settings(int& error, std::string& message) {
  error = -1;
  message.clear();
  HklGen_State_Record& s = HklGen_State();
  s.Typed_Symbol = std::string(ORBX_Kit::Trim(s.Symbol));
  const std::string x = X_Space();
  if (x != "2theta" && x != "TOF" && x != "d-space" && x != "q-space" && x != "s-space") {
    message = "xspace not permitted for this operation";
    return;
  }
  const int d = HklGen_Settings_Dialog;
  wk::Load_Dialog(
      {.id = d,
       .title = "HKL Gen",
       .fields = {{.id = 1420, .kind = wk::Field_Kind::Label, .text = "Sp. group", .row = 0, .column = 0},
                  {.id = HklGen_Symbol_Field, .kind = wk::Field_Kind::Text, .row = 0, .column = 1},
                  {.id = HklGen_X_Space, .kind = wk::Field_Kind::Radio_Group, .text = "X space", .row = 1,
                   .column = 0, .column_span = 2, .items = {"2theta", "TOF"}},
                  {.id = HklGen_Wavelength, .kind = wk::Field_Kind::Real, .text = "0.0000", .row = 2, .column = 0,
                   .decimals = Settings_Decimals},
                  {.id = 1425, .kind = wk::Field_Kind::Label, .text = ": Wavelength", .row = 2, .column = 1},
                  {.id = HklGen_Dtt1, .kind = wk::Field_Kind::Real, .text = "0.0000", .row = 3, .column = 0,
                   .decimals = Settings_Decimals},
                  {.id = 1426, .kind = wk::Field_Kind::Label, .text = ": dtt1", .row = 3, .column = 1},
                  {.id = HklGen_Dtt2, .kind = wk::Field_Kind::Real, .text = "0.0000", .row = 4, .column = 0,
                   .decimals = Settings_Decimals},
                  {.id = 1427, .kind = wk::Field_Kind::Label, .text = ": dtt2", .row = 4, .column = 1},
                  {.id = wk::OK_Button, .kind = wk::Field_Kind::Push_Button, .text = "OK", .row = 5, .column = 0,
                   .closes = true},
                  {.id = wk::Cancel_Button, .kind = wk::Field_Kind::Push_Button, .text = "Cancel", .row = 5,
                   .column = 1, .closes = true}},
       .default_button = wk::OK_Button});
  wk::Set_Field_Text(d, HklGen_Symbol_Field, s.Typed_Symbol);
  Diffraction_Pattern& p = List().Profiles[1];
  const bool angle = x == "2theta", tof = x == "TOF";
  // Plots in d, q or s need no instrument constants. For those the pattern's own variable just
  // decides which constants are displayed, in locked fields.
  const bool data_tof = ORBX_Kit::Trim(p.Scat_Var) == "TOF";
  // Only the plot's own x-space is offered; d, q and s offer neither.
  wk::Enable_Field(d, HklGen_X_Space, angle || tof);
  wk::Enable_Field_Item(d, HklGen_X_Space, 1, angle);
  wk::Enable_Field_Item(d, HklGen_X_Space, 2, tof);
  wk::Set_Field_Choice(d, HklGen_X_Space, tof || (!angle && data_tof) ? 2 : 1);
  wk::Enable_Field(d, HklGen_Wavelength, angle);
  wk::Enable_Field(d, HklGen_Dtt1, tof);
  wk::Enable_Field(d, HklGen_Dtt2, tof);
  if (tof || (!angle && data_tof)) {
    wk::Set_Field_Real(d, HklGen_Dtt1, p.Lambda1);
    wk::Set_Field_Real(d, HklGen_Dtt2, p.Lambda2);
  } else {
    wk::Set_Field_Real(d, HklGen_Wavelength, p.Lambda1);
  }
  // The fields can be read only while the dialog is loaded, so each way out below takes its values
  // first and then unloads it.
  if (wk::Run_Dialog(d) != wk::OK_Button) {
    wk::Unload_Dialog(d);
    message = "Cancelled";
    return;
  }
  s.Typed_Symbol = ORBX_Kit::Cut_Text(wk::Field_Text(d, HklGen_Symbol_Field), 30);
  if (angle) {
    const float lambda = wk::Field_Real(d, HklGen_Wavelength);
    // Written as a negation so that NaN is refused along with zero and negative values.
    if (!(lambda > 0.0f)) {
      wk::Unload_Dialog(d);
      message = "Bad wavelength";
      return;
    }
    p.Lambda1 = lambda;
  } else if (tof) {
    const float dtt1 = wk::Field_Real(d, HklGen_Dtt1), dtt2 = wk::Field_Real(d, HklGen_Dtt2);
    // The same threshold makes HklGen_Window use the linear law, where a dtt1 of zero or less
    // would give no positive limits.
    if (std::fabs(dtt2) <= 1.0e-20f && !(dtt1 > 0.0f)) {
      wk::Unload_Dialog(d);
      message = "Error: if dtt2=0 then dtt1 must be > 0";
      return;
    }
    p.Lambda1 = dtt1, p.Lambda2 = dtt2;
  }
  wk::Unload_Dialog(d);
  if (ORBX_Kit::Trim(s.Typed_Symbol).empty()) {
    message = "Empty SPGR field";
    return;
  }
  ORBX_Space_Groups::SpaceGroup_Record group;
  ORBX_Space_Groups::Set_SpaceGroup(ORBX_Kit::Trim(s.Typed_Symbol), group);
  s.Crystal_System = ORBX_Kit::Cut_Text(group.Crystal_System, 12);
  std::array<bool, 6> free{};
  if (!Free_Cell_Parameters(s.Crystal_System, free)) {
    message = "Bad SPGR, unknow CrystalSys";
    return;
  }
  // Stores the group's own spelling instead of the typed one; the next settings dialog starts from
  // it.
  s.Symbol = ORBX_Kit::Cut_Text(group.HM_Symbol, 20);
  error = 0;
}

namespace {

// The settings dialog; its refusal shown unless it was cancelled.
bool Settings_Accepted() {
  int error = 0;
  std::string message;
  HklGen_Settings(error, message);
  if (error == 0) return true;
  if (ORBX_Kit::Trim_Right(message) != "Cancelled") Show_Error_Box(message);
  return false;
}

}  // namespace

// The settings come first even when the tool is already open; in that case the command ends after
// them and no second tool is loaded.
void Open_HklGen_Tool() {
  if (!Settings_Accepted()) return;
  HklGen_State_Record& s = HklGen_State();
  if (s.Open) return;
  // Drops marks left from an earlier session, so none show before Start is pressed.
  Generated_Reflections().N_Refl = 0;
  Menu_State_Calculation(4);
  Load_Tool();
  Trackbar_Labels();
  // The tool may reopen with the cell of an earlier session under a new group, so the cell is tied
  // here before Put_Cell shows it.
  Set_Crystal_System();
  Put_Cell();
  wk::Show_Dialog(D);
  s.Open = true;
  Generated_Reflections().Active = true;
}

// The marks are emptied even when the tool is closed. Unlike Close_Tool it neither resets the
// menus nor redraws, which is left to the caller.
void HklGen_Profiles_Reset() {
  Generated_Reflections().N_Refl = 0;
  if (!HklGen_State().Open) return;
  wk::Unload_Dialog(D);
  HklGen_State().Open = false;
  Generated_Reflections().Active = false;
}

void HklGen_Dialog_Handler(const wk::Message& m) {
  HklGen_State_Record& s = HklGen_State();
  if (m.kind == wk::Message_Kind::Close_Request) {
    Close_Tool();
    return;
  }
  if (m.kind == wk::Message_Kind::Push_Button) {
    switch (m.value) {
      case HklGen_Start: {
        int error = 0;
        std::string message;
        Generate(error, message);
        // A refusal returns before any field is switched, so the tool stays stopped and the cell
        // can be corrected.
        if (error != 0) {
          Show_Error_Box(message);
          return;
        }
        Plot_Redraw();
        // Generate has just read and tied the cell, so this reference matches the marks on the
        // plot. It has to be taken before the bars are used, since they scale from it.
        s.Reference = s.Cell;
        std::array<bool, 6> free{};
        Free_Cell_Parameters(s.Crystal_System, free);
        for (int k = 0; k < 6; ++k) {
          wk::Set_Field_Integer(D, HklGen_Track_Bar[k], 0);
          const bool on = free[static_cast<std::size_t>(k)];
          wk::Enable_Field(D, HklGen_Track_Bar[k], on);
          wk::Set_Field_Read_Only(D, HklGen_Fine_Box[k], !on);
          // While the generator runs, all six fields are display only and the bars of the free
          // parameters change the cell.
          wk::Set_Field_Read_Only(D, HklGen_Cell_Field[k], true);
        }
        wk::Enable_Field(D, HklGen_Start, false);
        wk::Enable_Field(D, HklGen_Stop, true);
        wk::Enable_Field(D, HklGen_Change, false);
        Put_Cell();
        return;
      }
      case HklGen_Stop:
        // Stopping keeps the cell reached with the bars and opens its free fields again for
        // typing.
        Set_Crystal_System();
        Put_Cell();
        Plot_Redraw();
        return;
      case HklGen_Change:
        if (!Settings_Accepted()) return;
        Set_Crystal_System();
        Put_Cell();
        return;
      case wk::Cancel_Button: Close_Tool(); return;
      default: return;
    }
  }
  if (m.kind != wk::Message_Kind::Field_Changed) return;
  // Changes of other fields, such as typing in a cell field, match no row and are ignored; the
  // cell fields are read at the next Start.
  for (int k = 0; k < 6; ++k) {
    if (m.value == HklGen_Track_Bar[k]) return Track_Bar_Moved(k);
    if (m.value == HklGen_Fine_Box[k]) return Fine_Box_Changed(k);
  }
}

}  // namespace Dravelin
