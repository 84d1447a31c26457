// The selected peaks written for an indexing program: the dialog of the
// program's run parameters, the save selector and the overwrite question,
// then the file; the four commands of "Save peaks" then offer to run the
// program on it.
#include <ctime>
#include <string>
#include <vector>

#include "configuration.h"
#include "external_programs.h"
#include "pattern_exports.h"
#include "peak_detection.h"
#include "peak_lists.h"
#include "profile_list.h"
#include "root_window.h"
#include "text_math/file_units.h"
#include "text_math/kit_text.h"
#include "window_kit/window_kit.h"

namespace Dravelin {

namespace wk = Window_Kit;

namespace {

using K = wk::Field_Kind;

// Turns the selected peaks into an input file for one of four indexing programs and then offers to
// run that program. A menu command picks a format; the peak table and the format are checked,
// presets are taken from profile 1, a dialog lets the user change them, and a file name is chosen.
// The file is written only after these steps, so cancelling leaves the disk as it was. Every
// dialog follows the same order: build the fields, load, fill in, run, read back, unload.
inline constexpr int Lumbrest_Dialog = 164, Dicvol_Dialog = 150, Ito_Dialog = 167,
                     Treor_Dialog = 168;
namespace Lumbrest_Field {
inline constexpr int Title = 1565, Space_Group = 1566, Cell = 1567, Tolerance = 1568,
                     K_Range = 1569, Divisions = 1570, Output = 1571, Special_K = 1574,
                     Wavelength = 1575;
}
namespace Dicvol_Field {
// Cubic and Amax each begin a run of consecutive ids reached as base + k: 1360 to 1365 for the six
// systems and 1366 to 1378 for the thirteen reals. No other field may take an id inside these
// runs.
inline constexpr int Title = 1386, Lines = 1384, Spacing = 1020, Cubic = 1360, Amax = 1366,
                     Impurities = 1379, Zero_Search = 1380, Zero_Refinement = 1381,
                     Dicvol06 = 1593;
}
namespace Ito_Field {
inline constexpr int Title = 1594, Wavelength = 1598, Zero = 1602;
}
namespace Treor_Field {
inline constexpr int Title = 1603, Spacing = 1604, Edge = 1607, Volume = 1608, Beta = 1609,
                     Zero = 1610, Wavelength = 1611, Fom = 1613;
}

wk::Field Caption(std::string text, int row, int column = 0) {
  // A caption has no id of its own here; each dialog passes its finished list through
  // Number_Captions before loading it.
  return {.kind = K::Label, .text = std::move(text), .row = row, .column = column};
}
wk::Field Entry(int id, K kind, int row, int column, int span = 1) {
  return {.id = id, .kind = kind, .row = row, .column = column, .column_span = span};
}
void Add_Buttons(std::vector<wk::Field>& f, int row) {
  f.push_back({.id = wk::OK_Button, .kind = K::Push_Button, .text = "OK", .row = row,
               .column = 0, .closes = true});
  f.push_back({.id = wk::Cancel_Button, .kind = K::Push_Button, .text = "Cancel", .row = row,
               .column = 1, .closes = true});
}
// Runs a loaded dialog: true for OK; the dialog stays loaded for reading.
bool Answered(int dialog) {
  if (wk::Run_Dialog(dialog) == wk::OK_Button) return true;
  // Any answer other than OK ends the dialog here. After true the caller has to unload it, once
  // the last field has been read.
  wk::Unload_Dialog(dialog);
  return false;
}

std::string Trimmed(std::string_view s) { return std::string(ORBX_Kit::Trim(s)); }

// Profile 1's file name with its ending from the last "." replaced.
std::string Default_Name(std::string_view ending) {
  const std::string name = Trimmed(List().Companions[1].File_Name);
  const std::size_t dot = name.rfind('.');
  // "scan.v2.xy" with ".dic" gives "scan.v2.dic"; a name without a dot just gets the ending added.
  return (dot == std::string::npos ? name : name.substr(0, dot)) + std::string(ending);
}

std::string Data_File_Line() {
  const Profile_Companion& c = List().Companions[1];
  return Trimmed(c.File_Dir) + Program_Identity().Path_Separator + Trimmed(c.File_Name);
}

std::string Date_Now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return Peak_File_Date(local);
}

// The save selector, the extension of a name typed without one and the
// overwrite question; empty when cancelled.
std::string Chosen_Output(std::string_view filter, std::string_view title,
                          std::string_view default_name, std::string_view extension) {
  const auto chosen = wk::Select_File(wk::File_Mode::Save_Unasked, filter, title, default_name);
  if (!chosen) return {};
  const std::string name =
      extension.empty() ? std::string(ORBX_Kit::Trim_Right(*chosen)) : With_Extension(*chosen, extension);
  // Tested on the final name, after the extension has been added, so the question concerns the
  // very file that would be written. A refusal returns the same empty name as a cancelled
  // selector.
  if (File_Units::File_Exists(name) &&
      wk::Message_Box(wk::Box_Buttons::Yes_No, wk::Box_Icon::Question,
                      "The file exist,\rDo you want overwrite it?", "Over Write this file?",
                      2) != wk::Pressed_Yes)
    return {};
  return name;
}

// ---- the dialogs --------------------------------------------------------------

bool Ask_Lumbrest(Lumbrest_Input& in) {
  namespace L = Lumbrest_Field;
  std::vector<wk::Field> f;
  // The order of this table is shared with the two pointer arrays further down, which are matched
  // to it by index; a new row needs its place in all three and a higher loop limit.
  const std::pair<int, const char*> texts[] = {{L::Title, "Title"},
                                               {L::Space_Group, "Lattice Type"},
                                               {L::Cell, "Cell"},
                                               {L::Tolerance, "Tolerance"},
                                               {L::K_Range, "K range (kxmin,kxmax, ...)"},
                                               {L::Divisions, "Number of Points (Na* Nb* Nc*)"},
                                               {L::Wavelength, "Wavelength (CW) / Dtt1(TOF)"}};
  int row = 0;
  for (const auto& [id, label] : texts) {
    f.push_back(Caption(label, row));
    // The row advances only here, after the caption, so both land on the same line of the dialog.
    f.push_back(Entry(id, K::Text, row++, 1, 2));
  }
  wk::Field output = Entry(L::Output, K::Radio_Group, row++, 0, 3);
  output.items = {"Short Output", "Long Output", "No output of intermediate calculations"};
  f.push_back(output);
  f.push_back({.id = L::Special_K, .kind = K::Check_Box, .text = "Search only special k-vectors",
               .row = row++, .column = 0, .column_span = 3});
  Add_Buttons(f, row);
  Number_Captions(f);
  wk::Load_Dialog({.id = Lumbrest_Dialog, .title = "Input parameters for LUMBREST", .fields = f,
                   .default_button = wk::OK_Button});
  const std::string* values[] = {&in.title,    &in.space_group, &in.cell,      &in.tolerance,
                                 &in.k_range,  &in.divisions,   &in.wavelength};
  for (std::size_t k = 0; k < 7; ++k) wk::Set_Field_Text(Lumbrest_Dialog, texts[k].first, *values[k]);
  wk::Set_Field_Choice(Lumbrest_Dialog, L::Output, 1);  // the group opens on the short output
  // On Cancel the input is returned untouched, because the fields are copied into it only after
  // OK.
  if (!Answered(Lumbrest_Dialog)) return false;
  // The same members as above in the same order, now writable, to take the answers back.
  std::string* fields[] = {&in.title,   &in.space_group, &in.cell,      &in.tolerance,
                           &in.k_range, &in.divisions,   &in.wavelength};
  for (std::size_t k = 0; k < 7; ++k)
    *fields[k] = ORBX_Kit::Cut_Text(wk::Field_Text(Lumbrest_Dialog, texts[k].first), 80);
  in.output = wk::Field_Choice(Lumbrest_Dialog, L::Output);
  in.special_k = wk::Field_Checked(Lumbrest_Dialog, L::Special_K);
  wk::Unload_Dialog(Lumbrest_Dialog);
  return true;
}

bool Ask_Dicvol(Dicvol_Input& in) {
  namespace V = Dicvol_Field;
  std::vector<wk::Field> f;
  f.push_back(Caption("Title", 0));
  f.push_back(Entry(V::Title, K::Text, 0, 1, 3));
  f.push_back(Caption("# of lines used", 1));
  f.push_back(Entry(V::Lines, K::Integer, 1, 1));
  wk::Field spacing = Entry(V::Spacing, K::Radio_Group, 2, 0, 4);
  spacing.items = {"Theta Bragg", "2-theta angle", "d-spacing", "Q specified"};
  f.push_back(spacing);
  const char* systems[] = {"Cubic", "Tetragonal", "Hexagonal", "Orthorhombic", "Monoclinic", "Triclinic"};
  // Three boxes to a row: k = 4, Monoclinic, lands in row 4, column 1.
  for (int k = 0; k < 6; ++k)
    f.push_back({.id = V::Cubic + k, .kind = K::Check_Box, .text = systems[k], .row = 3 + k / 3,
                 .column = k % 3});
  const char* reals[] = {"Amax", "Bmax", "Cmax", "BEmin", "BEmax", "VOLmin", "VOLmax",
                         "Wavelength", "Molecular weight", "Density", "Density error", "EPS", "FOM"};
  // Two caption and entry pairs to a row: k = 7, Wavelength, has its caption in row 8, column 2
  // and its entry in column 3. The last one, k = 12, is in row 11, which leaves row 12 for the
  // impurity lines.
  for (int k = 0; k < 13; ++k) {
    f.push_back(Caption(reals[k], 5 + k / 2, 2 * (k % 2)));
    f.push_back(Entry(V::Amax + k, K::Real, 5 + k / 2, 2 * (k % 2) + 1));
  }
  f.push_back(Caption("Maximum impurity lines", 12));
  f.push_back(Entry(V::Impurities, K::Integer, 12, 1));
  f.push_back({.id = V::Zero_Search, .kind = K::Check_Box, .text = "A priori search of zero shift", .row = 13});
  f.push_back({.id = V::Zero_Refinement, .kind = K::Check_Box, .text = "Zero shift refinement", .row = 13, .column = 1});
  f.push_back({.id = V::Dicvol06, .kind = K::Check_Box, .text = "DicVOL06 option", .row = 13, .column = 2});
  Add_Buttons(f, 14);
  Number_Captions(f);
  wk::Load_Dialog({.id = Dicvol_Dialog, .title = "Input parameters for DICVOL", .fields = f,
                   .default_button = wk::OK_Button});
  const int d = Dicvol_Dialog;
  wk::Set_Field_Text(d, V::Title, in.title);
  wk::Set_Field_Integer(d, V::Lines, in.lines);
  // Theta and Q are offered but cannot be chosen; the group opens on the
  // 2-theta angle, and a spacing of 0 leaves it there.
  wk::Enable_Field_Item(d, V::Spacing, 1, false);
  wk::Enable_Field_Item(d, V::Spacing, 4, false);
  wk::Set_Field_Choice(d, V::Spacing, in.itype != 0 ? in.itype : 2);
  for (int k = 0; k < 6; ++k) wk::Set_Field_Checked(d, V::Cubic + k, in.systems[static_cast<std::size_t>(k)] != 0);
  // Used twice, to fill the fields before the dialog and to store the answers after it. The order
  // has to follow the captions in reals, since the index also selects the field id.
  float* values[] = {&in.amax,   &in.bmax,    &in.cmax,    &in.bemin,         &in.bemax,
                     &in.volmin, &in.volmax,  &in.wave,    &in.weight,        &in.density,
                     &in.density_error, &in.eps, &in.fom};
  for (int k = 0; k < 13; ++k) wk::Set_Field_Real(d, V::Amax + k, *values[k]);
  wk::Set_Field_Integer(d, V::Impurities, in.impurities);
  wk::Set_Field_Checked(d, V::Zero_Search, in.zero_search != 0);
  wk::Set_Field_Checked(d, V::Zero_Refinement, in.zero_refinement != 0);
  wk::Set_Field_Checked(d, V::Dicvol06, in.dicvol06 != 0);
  if (!Answered(d)) return false;
  in.title = ORBX_Kit::Cut_Text(wk::Field_Text(d, V::Title), 30);
  in.lines = static_cast<int>(wk::Field_Integer(d, V::Lines));
  in.itype = wk::Field_Choice(d, V::Spacing);
  // The program flags are kept as integers, so a ticked box becomes 1 and an empty one 0.
  for (int k = 0; k < 6; ++k) in.systems[static_cast<std::size_t>(k)] = wk::Field_Checked(d, V::Cubic + k) ? 1 : 0;
  for (int k = 0; k < 13; ++k) *values[k] = wk::Field_Real(d, V::Amax + k);
  in.impurities = static_cast<int>(wk::Field_Integer(d, V::Impurities));
  in.zero_search = wk::Field_Checked(d, V::Zero_Search) ? 1 : 0;
  in.zero_refinement = wk::Field_Checked(d, V::Zero_Refinement) ? 1 : 0;
  in.dicvol06 = wk::Field_Checked(d, V::Dicvol06) ? 1 : 0;
  wk::Unload_Dialog(d);
  return true;
}

bool Ask_Ito(Ito_Input& in) {
  namespace I = Ito_Field;
  std::vector<wk::Field> f = {Caption("Title", 0),           Entry(I::Title, K::Text, 0, 1, 2),
                              Caption("Wavelength (A):", 1), Entry(I::Wavelength, K::Real, 1, 1),
                              Caption("zero shift:", 2),     Entry(I::Zero, K::Real, 2, 1)};
  Add_Buttons(f, 3);
  Number_Captions(f);
  wk::Load_Dialog({.id = Ito_Dialog, .title = "Input parameters for ITO", .fields = f,
                   .default_button = wk::OK_Button});
  wk::Set_Field_Text(Ito_Dialog, I::Title, in.title);
  wk::Set_Field_Real(Ito_Dialog, I::Wavelength, in.wave);
  wk::Set_Field_Real(Ito_Dialog, I::Zero, in.zero);
  // The answers are copied after this test only, so a cancelled dialog leaves the presets in
  // place.
  if (!Answered(Ito_Dialog)) return false;
  in.title = ORBX_Kit::Cut_Text(wk::Field_Text(Ito_Dialog, I::Title), 30);
  in.wave = wk::Field_Real(Ito_Dialog, I::Wavelength);
  in.zero = wk::Field_Real(Ito_Dialog, I::Zero);
  wk::Unload_Dialog(Ito_Dialog);
  return true;
}

bool Ask_Treor(Treor_Input& in) {
  namespace T = Treor_Field;
  std::vector<wk::Field> f = {Caption("Title", 0), Entry(T::Title, K::Text, 0, 1, 3)};
  wk::Field spacing = Entry(T::Spacing, K::Radio_Group, 1, 0, 4);
  spacing.items = {"Theta Bragg (\u00ba)", "2Theta angle (\u00ba)", "d- spacing (A)"};
  f.push_back(spacing);
  // Ids are paired with their captions because the display order is not the id order: Wavelength,
  // 1611, stands before Zero, 1610. The values array below has to follow this display order.
  const std::pair<int, const char*> reals[] = {{T::Edge, "Cell edge max (A):"},
                                               {T::Volume, "Vol_max (A**3):"},
                                               {T::Beta, "Beta_max (\u00ba):"},
                                               {T::Wavelength, "Wavelength (A):"},
                                               {T::Zero, "Zero shift:"},
                                               {T::Fom, "F.O.M.:"}};
  int row = 2;
  for (const auto& [id, label] : reals) {
    f.push_back(Caption(label, row));
    f.push_back(Entry(id, K::Real, row++, 1));
  }
  Add_Buttons(f, row);
  Number_Captions(f);
  wk::Load_Dialog({.id = Treor_Dialog, .title = "Input paramaters for TREOR", .fields = f,
                   .default_button = wk::OK_Button});
  const int d = Treor_Dialog;
  wk::Set_Field_Text(d, T::Title, in.title);
  wk::Set_Field_Choice(d, T::Spacing, in.spacing);
  float* values[] = {&in.edge, &in.volume, &in.beta, &in.wave, &in.zero, &in.fom};
  for (std::size_t k = 0; k < 6; ++k) wk::Set_Field_Real(d, reals[k].first, *values[k]);
  if (!Answered(d)) return false;
  in.title = ORBX_Kit::Cut_Text(wk::Field_Text(d, T::Title), 30);
  in.spacing = wk::Field_Choice(d, T::Spacing);
  for (std::size_t k = 0; k < 6; ++k) *values[k] = wk::Field_Real(d, reals[k].first);
  wk::Unload_Dialog(d);
  return true;
}

// The lines of a program's input, its selector and the file's name; false
// when the user cancelled.
struct Output_Plan {
  std::vector<std::string> lines;
  // Stays empty when the selector was cancelled or the overwrite refused, which is how Plan_Output
  // recognises both cases.
  std::string name;
  // The message for a failed write; the lumbrest branch replaces it with its own text.
  const char* failure = "Unable to write peaks data file!";
};

bool Plan_Output(std::string_view format, Output_Plan& plan) {
  const Peak_Table& t = Peaks();
  const Diffraction_Pattern& p = List().Profiles[1];
  const int peak_type = Detection_Settings().Peak_Type;
  // The last branch takes any format not named before it as TREOR, so the caller has to refuse
  // unknown formats first.
  if (format == "lumbrestFormat") {
    Lumbrest_Input in = Lumbrest_Preset(p.Title, Trimmed(p.Scat_Var), p.Lambda1);
    if (!Ask_Lumbrest(in)) return false;
    plan.name = Chosen_Output("lumbrest data file (*.sat)|*.sat|", "Save Satellites Data File",
                              "lumbrest.sat", ".sat");
    plan.failure = "Unable to write Satellites data file!";
    // Built even when no name was chosen; the plan is then dropped by the caller because the
    // function returns false.
    plan.lines = Lumbrest_Lines(t, in, Trimmed(p.Scat_Var), List().X_Space_Name, Data_File_Line(), Date_Now());
  } else if (format == "DicvolFormat") {
    Dicvol_Input in;
    in.title = Trimmed(p.Title);
    // Offers all selected peaks as the number of lines to use; the user can change it in the
    // dialog.
    in.lines = t.N_Peaks;
    const std::string scat = Trimmed(p.Scat_Var);
    // Gives 2 for "2theta", 4 for "TOF" and 0 for anything else. The dialog shows a 0 as choice 2,
    // and after OK the choice read back replaces it.
    in.itype = scat == "2theta" ? 2 : scat == "TOF" ? 4 : 0;
    in.wave = Preset_Wavelength(peak_type, p.Lambda1, false);
    if (!Ask_Dicvol(in)) return false;
    plan.name = Chosen_Output("DicVol06 data file (*.dic)|*.dic;*.dic04;*.dic06|", "DicVol06 Data File",
                              Default_Name(".dic"), ".dic");
    plan.lines = Dicvol_Lines(t, in, Dicvol_Wave_Line(peak_type, p.Lambda1), List().Companions[1].File_Name,
                              p.Instrument, Date_Now());
  } else if (format == "ItoFormat") {
    Ito_Input in{.title = Trimmed(p.Title), .wave = Preset_Wavelength(peak_type, p.Lambda1, true), .zero = 0};
    if (!Ask_Ito(in)) return false;
    plan.name = Chosen_Output("Ito 15 data file (*.ito)|*.ito|", "Ito15 Data File", Default_Name(".ito"), ".ito");
    plan.lines = Ito_Lines(t, in);
  } else {
    Treor_Input in{.title = Trimmed(p.Title), .wave = Preset_Wavelength(peak_type, p.Lambda1, false)};
    if (!Ask_Treor(in)) return false;
    plan.name = Chosen_Output("Treor90 data file (*.inp)|*.inp|", "Treor90 Data File", Default_Name(".inp"), ".inp");
    plan.lines = Treor_Lines(t, in);
  }
  return !plan.name.empty();
}

}  // namespace

void Write_Peak_List(std::string_view format, int& status, std::string& message, std::string* file_name) {
  // Failure is assumed from the start, so each early return below needs to set only the message.
  status = -1;
  // The pointer may be null when the caller has no use for the name. Otherwise the name is a
  // single blank until one of the four program files has been written.
  if (file_name) *file_name = " ";
  if (Peaks().N_Peaks == 0) {
    message = "No peaks has been selected";
    return;
  }
  // The free format sets status and message by itself and never reaches the plan, so the file name
  // stays blank for it.
  if (format == "FreeFormat") return Write_Free_Peak_List(status, message);
  // This test has to come before Plan_Output, which would treat an unknown format as TREOR.
  if (format != "lumbrestFormat" && format != "DicvolFormat" && format != "ItoFormat" &&
      format != "TreorFormat") {
    message = "File format unknow!";
    return;
  }
  Output_Plan plan;
  if (!Plan_Output(format, plan)) {
    // Peak_List_Command compares this exact text to tell a cancelled dialog from an error, so the
    // two places must change together.
    message = "Cancelled";
    return;
  }
  if (!File_Units::Write_Replacing(plan.name, plan.lines)) {
    message = plan.failure;
    return;
  }
  status = 0;
  // On success the message carries the name of the written file instead of an error text.
  message = plan.name;
  if (file_name) *file_name = plan.name;
}

void Peak_List_Command(int command) {
  struct Offer {
    int command;
    const char *format, *title, *question;
  };
  static const Offer offers[] = {
      {40098, "DicvolFormat", "Running DICVOL06", "Do you want to run DICVOL06?"},
      {40191, "TreorFormat", "Running TREOR90", "Do you want to run TREOR90?"},
      {40160, "ItoFormat", "Running ITO15", "Do you want to run ITO15?"},
      {40177, "lumbrestFormat", "Running Lumbrest", "Do you want to run Lumbrest?"}};
  // A command that is not in the table matches no entry, and the function ends without doing
  // anything.
  for (const Offer& o : offers) {
    if (o.command != command) continue;
    int status = -1;
    std::string message, written;
    Write_Peak_List(o.format, status, message, &written);
    if (status != 0) {
      // The user's own Cancel is passed over silently; other failures are shown.
      if (message != "Cancelled") Show_Error_Box(message);
      return;
    }
    // The file is already written at this point, so answering No only skips the run and keeps the
    // file.
    if (wk::Message_Box(wk::Box_Buttons::Yes_No, wk::Box_Icon::Question, o.question, o.title, 2) !=
        wk::Pressed_Yes)
      return;
    // Only the ITO command needs this extra copy of the written file, and the program is not
    // started when the copy reports failure.
    if (command == 40160 && !Copy_To_Ito_Input(written)) return;
    // External_Start may return no value, in which case nothing is launched and the command simply
    // ends.
    if (const auto start = External_Start(command, written)) Start_External(*start);
    return;
  }
}

}  // namespace Dravelin
