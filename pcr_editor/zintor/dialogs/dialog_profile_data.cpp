// The profile data of a pattern on three pages: the data file and its
// format; the kind of data with the wavelengths (an anode's lines chosen
// from a list); the scattering variable with the range and step, the
// calculation range of a reflection and the default peak shape.
#include <array>
#include <cmath>
#include <string>

#include "engine/data_model/engine_codes.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/run/front_end_state.h"
#include "text_math/file_units.h"
#include "window_kit/window_kit.h"
#include "zintor/dialogs/dialogs.h"
#include "zintor/zintor.h"

namespace Zintor::Dialogs {

namespace {
namespace wk = Window_Kit;
namespace dm = Data_Model;
using K = wk::Field_Kind;

constexpr int D = Profile_Data_Dialog;
constexpr int Data_File = 1099, Browse = 1105, Format_Group = 1100, Job_Group = 1153,
              Anode_List = 1207, Lambda1 = 1159, Lambda2 = 1160, Ratio = 1161,
              Shape_List = 1107, Shape_File_Group = 1286, Variable_Group = 1162, Min_Label = 1098,
              Max_Label = 1130, Min_Field = 1165, Max_Field = 1166, Step_Field = 1167,
              Wdt_Field = 1168, Psd_Field = 1169;
constexpr int File_Page = 1, Kind_Page = 2, Shape_Page = 3;
// The extension's width counts its dot, so ".xrdml" fits exactly.
constexpr int Name_Width = 255, Extension_Width = 6;
// Upper limits of the range fields: the first while the scattering variable is 2theta, the second
// for time of flight and energy.
constexpr double Angle_Limit = 360.0, Other_Limit = 1.0e16;

// Ins by button of the format group, JOBTYP by button of the kind group,
// NPROF by option of the peak-shape list.
constexpr std::array<int, 16> Ins_Of_Button = {1, 6, 2, 3, 7, 8, 0, 5, 12, 9, 4, -4, 11, 10, 13, 14};
// The button whose Ins is 0; it is shown when the record's INSTR is not in the table.
constexpr int Free_Format_Button = 7;
// The position in each table is the button number less one, so the order must match the items in
// the layout. The two T.O.F. buttons, 3 and 6, hold the negative values -1 and -3.
constexpr std::array<int, 6> Job_Of_Button = {0, 1, -1, 2, 3, -3};
// Has one entry for each of the 14 items in the peak-shape list, in the same order. A new shape
// needs its text and its number at the same place.
constexpr std::array<int, 14> Nprof_Of_Option = {1, 0, 2, 3, 8, 6, 5, 12, 11, 7, 4, 9, 10, 13};
// Option 5 is NPROF 8 in the table above; it must move if the list is reordered.
constexpr int Numerical_Profile_Option = 5;

// The anodes' K-alpha1 and K-alpha2 lines (angstroms) by option 2 to 8 of
// the anode list; option 1 is the user's own wavelengths.
struct Anode {
  const char* name;
  float alpha1, alpha2;
};
// The order fixes the option numbers, as entry k is option k + 2: Cu, at k = 2, is option 4.
constexpr std::array<Anode, 7> Anodes = {{{"Cr", 2.28988f, 2.29428f},
                                          {"Fe", 1.93631f, 1.94043f},
                                          {"Cu", 1.54059f, 1.54431f},
                                          {"Mo", 0.70932f, 0.71360f},
                                          {"Ag", 0.55942f, 0.56380f},
                                          {"Co", 1.78919f, 1.79321f},
                                          {"Ni", 1.65805f, 1.66199f}}};
constexpr float Anode_Ratio = 0.5f;
constexpr float Anode_Match = 1.0e-4f;

// Builds the layout alone and touches no record. The order of the items in the groups and lists is
// part of the data, because the choices are translated by position through the tables above.
wk::Dialog_Layout Profile_Data_Layout(int p) {
  auto label = [](int id, const char* text, int row, int page) {
    return wk::Field{.id = id, .kind = K::Label, .text = text, .row = row, .page = page};
  };
  // A number field in the second column with a minimum of 0; the caller gives its decimals and
  // maximum.
  auto real = [](int id, int row, int page, int decimals, double maximum) {
    return wk::Field{.id = id, .kind = K::Real, .row = row, .column = 1, .page = page,
                     .minimum = 0.0, .maximum = maximum, .decimals = decimals};
  };
  // The user's own wavelengths come first, which is why the anodes start at option 2.
  std::vector<std::string> anodes = {"User Defined"};
  for (const Anode& a : Anodes) anodes.emplace_back(a.name);
  return {
      .id = D,
      .title = "Profile Data Information: Pattern " + std::to_string(p % 10),
      .pages = {"Data File / Format", "Refinement / Simulation", "Pattern Calculation/Peak Shape"},
      .fields =
          {label(1200, "Data File:", 0, File_Page),
           {.id = Data_File, .kind = K::Text, .row = 0, .column = 1, .page = File_Page},
           {.id = Browse, .kind = K::Push_Button, .text = "Browse...", .row = 1, .column = 1,
            .page = File_Page},
           {.id = Format_Group, .kind = K::Radio_Group, .text = "Format", .row = 2,
            .column_span = 2, .page = File_Page,
            .items = {"QA7/QC9 (Old Format)", "QA7/QC9/7KX/HC8", "QB3 (Old Format)", "QB3/QN5",
                      "QF/QN5L", "DMC/HRPD (P.S.I.)", "Free Format (2thetaI, step, 2ThetaF)",
                      "Two Axis Instrument, HB6", "GSAS Format", "Socabim Software",
                      "Synchroton (Brookhaven)", "Synchroton (DBWS Software)",
                      "Variable Time X-ray Data", "X,Y,SIGMA (XYDATA)", "X'Celerator (PANalytical)",
                      "ISIS multi-bank normalized"}},
           {.id = Job_Group, .kind = K::Radio_Group, .text = "Simulation / Refinement Data",
            .row = 0, .column_span = 2, .page = Kind_Page,
            .items = {"X-Ray", "Neutron - CW (Nuclear and Magnetic)",
                      "Neutron - T.O.F (Nuclear and Magnetic)", "Pattern Calculation (X-Ray)",
                      "Pattern Calculation (Neutron - CW)",
                      "Pattern Calculation (Neutron - T.O.F.)"}},
           {.id = 1015, .kind = K::Group_Box, .text = "Wavelength", .row = 1, .row_span = 4,
            .column_span = 2, .page = Kind_Page},
           {.id = Anode_List, .kind = K::Combo_Box, .row = 1, .column_span = 2, .page = Kind_Page,
            .items = anodes},
           label(1490, "Lambda1:", 2, Kind_Page), real(Lambda1, 2, Kind_Page, 6, 50.0),
           label(1491, "Lambda2:", 3, Kind_Page), real(Lambda2, 3, Kind_Page, 6, 50.0),
           label(1492, "Ratio:", 4, Kind_Page), real(Ratio, 4, Kind_Page, 4, 10.0),
           {.id = Shape_List, .kind = K::Combo_Box, .text = "Peak Shape", .row = 0,
            .column_span = 2, .page = Shape_Page,
            .items = {"Cauchy (Lorentzian)", "Gaussian", "Modified 1 Lorentzian",
                      "Modified 2 Lorentzian", "Numerical profile", "Pearson VII", "Pseudo-Voigt",
                      "Pseudo-Voigt * Axial divergence asymmetry", "Split pseudo-Voigt",
                      "Thompson-Cox-Hastings pseudo-Voigt * Axial divergence asymmetry",
                      "Tripled pseudo-Voigt", "T.O.F. p-Voigt * B-t-B exponential",
                      "T.O.F. p-Voigt * B-t-B exponential, TOF against d-spacing",
                      "T.O.F. Ikeda-Carpenter * pVoigt"}},
           {.id = Shape_File_Group, .kind = K::Radio_Group, .row = 1, .column_span = 2,
            .page = Shape_Page, .items = {"Codefil.SHP", "Global.SHP"}},
           {.id = Variable_Group, .kind = K::Radio_Group, .text = "Scattering Variable", .row = 2,
            .column_span = 2, .page = Shape_Page,
            .items = {"2Theta", "T.O.F. (microseconds)", "Energy (keV)"}},
           label(Min_Label, "Theta_min:", 3, Shape_Page),
           real(Min_Field, 3, Shape_Page, 4, Angle_Limit),
           label(Max_Label, "Theta_max:", 4, Shape_Page),
           real(Max_Field, 4, Shape_Page, 4, Angle_Limit),
           label(1131, "Step:", 5, Shape_Page), real(Step_Field, 5, Shape_Page, 4, Angle_Limit),
           label(1132, "Range of calculation of a single reflection in units of FWHM:", 6,
                 Shape_Page),
           real(Wdt_Field, 6, Shape_Page, 4, 1.0e30),
           label(1133, "Incident beam angle at sample surface (\u00ba):", 7, Shape_Page),
           real(Psd_Field, 7, Shape_Page, 3, Angle_Limit),
           {.id = wk::OK_Button, .kind = K::Push_Button, .text = "OK", .row = 8},
           {.id = wk::Cancel_Button, .kind = K::Push_Button, .text = "Cancel", .row = 8,
            .column = 1}},
      .default_button = wk::OK_Button};
}

// The extension of the first of "<code>.dat", ".csv" and ".xrdml" that
// exists; blank when none does.
std::string Guessed_Extension() {
  // The order is the preference: if both the .dat and the .csv file exist, .dat is returned.
  for (const char* ext : {".dat", ".csv", ".xrdml"})
    if (File_Units::File_Exists(Code() + ext)) return ext;
  return std::string();
}

// The labels, the ranges and the fields that follow the scattering
// variable (button 1 2theta, 2 time of flight, 3 energy).
void Show_Variable(int variable) {
  const bool angle = variable == 1;
  // A variable other than 1 or 2 gets the energy labels.
  wk::Set_Field_Text(D, Min_Label, angle ? "Theta_min:" : variable == 2 ? "TOF_min:" : "E_min:");
  wk::Set_Field_Text(D, Max_Label, angle ? "Theta_max:" : variable == 2 ? "TOF_max:" : "E_max:");
  // The incident angle applies to 2theta, so its field is closed for the other variables.
  wk::Enable_Field(D, Psd_Field, angle);
  // Replaces the limits set by the layout, including the larger one of Wdt_Field, and must follow
  // each change of the variable.
  for (const int f : {Min_Field, Max_Field, Step_Field, Wdt_Field, Psd_Field})
    wk::Set_Field_Range(D, f, 0.0, angle ? Angle_Limit : Other_Limit);
}

void Enable_Wavelengths(bool on) {
  for (const int f : {Lambda1, Lambda2, Ratio, Anode_List}) wk::Enable_Field(D, f, on);
}

void Show_Wavelengths(const dm::Pattern_Record& r) {
  wk::Set_Field_Real(D, Lambda1, r.Lambda1);
  wk::Set_Field_Real(D, Lambda2, r.Lambda2);
  // The ratio is shown without its sign, as the field's minimum is 0.
  wk::Set_Field_Real(D, Ratio, std::fabs(r.Ratio[2]));
}

}  // namespace

// Fills the dialog from the pattern's record and the front-end state, runs it once, and writes
// back if OK ended it. Until then the handlers change fields and never the record, so Cancel
// leaves the data as it was.
void Dialog_Profile_Data(int p) {
  dm::Pattern_Record& r = dm::Pattern(Document(), p);
  const dm::Global_Control& g = dm::Global(Document());
  Run_Services::Front_End_State& fe = Run_Services::Front_End();
  Load_Dialog_With_Help(Profile_Data_Layout(p));
  const std::string guessed = Guessed_Extension();
  // With a single-pattern layout the data file is named after the code, with the extension found
  // on disk; otherwise each pattern has its own name and extension in the front-end state.
  // Trailing blanks are then dropped, so a blank name shows as empty.
  std::string shown = g.Single_Pattern_Layout ? Code() + guessed : fe.data_name[p] + fe.data_ext[p];
  while (!shown.empty() && shown.back() == ' ') shown.pop_back();
  wk::Set_Field_Text(D, Data_File, shown);
  // Choice_Of turns a stored number into its button, counted from 1: INSTR 6 stands second in the
  // table and gives button 2. A result that is not positive means the number is not there.
  const int format = Choice_Of(Ins_Of_Button, r.INSTR);
  wk::Set_Field_Choice(D, Format_Group, format > 0 ? format : Free_Format_Button);
  const int job = Choice_Of(Job_Of_Button, r.JOBTYP);
  wk::Set_Field_Choice(D, Job_Group, job > 0 ? job : 1);
  // Taken once at opening, from the run kind and the unit in the record. It decides whether the
  // wavelengths are filled in now and whether they are stored on OK.
  const bool wavelengths =
      g.ICRYG == dm::Run_Kind::Pattern_Refinement && r.IXUNIT == dm::X_Unit::Two_Theta;
  Enable_Wavelengths(wavelengths);
  if (wavelengths) {
    Show_Wavelengths(r);
    int anode = 1;
    // Compares just the first line, so a known alpha1 selects the anode even if Lambda2 or the
    // ratio differ from the table.
    for (std::size_t k = 0; k < Anodes.size(); ++k)
      if (std::fabs(Anodes[k].alpha1 - r.Lambda1) <= Anode_Match) anode = static_cast<int>(k) + 2;
    wk::Set_Field_Choice(D, Anode_List, anode);
  }
  // Units other than time of flight and energy are shown as 2theta.
  const int variable = r.IXUNIT == dm::X_Unit::Time_Of_Flight ? 2
                       : r.IXUNIT == dm::X_Unit::Energy       ? 3
                                                              : 1;
  wk::Set_Field_Choice(D, Variable_Group, variable);
  // The limits are set before the values go in: a time-of-flight maximum of 20000 lies far above
  // the 360 of the layout.
  Show_Variable(variable);
  if (variable == 1) wk::Set_Field_Real(D, Psd_Field, r.PSD);
  wk::Set_Field_Real(D, Min_Field, r.Thmin);
  wk::Set_Field_Real(D, Max_Field, r.Thmax);
  wk::Set_Field_Real(D, Step_Field, r.Step);
  if (g.ICRYG == dm::Run_Kind::Pattern_Refinement)
    wk::Set_Field_Real(D, Wdt_Field, r.Wdt);
  else wk::Enable_Field(D, Wdt_Field, false);
  // Closed first and opened again just for the numerical profile, the one shape that uses a shape
  // file here.
  wk::Enable_Field(D, Shape_File_Group, false);
  // An NPROF that is not in the table leaves the list without a choice made here.
  if (const int shape = Choice_Of(Nprof_Of_Option, r.NPROF)) {
    wk::Set_Field_Choice(D, Shape_List, shape);
    if (shape == Numerical_Profile_Option) {
      wk::Enable_Field(D, Shape_File_Group, true);
      // The pattern code's own shape file is preferred; without it the global one is selected.
      wk::Set_Field_Choice(D, Shape_File_Group, File_Units::File_Exists(Code() + ".shp") ? 1 : 2);
    }
  }
  wk::Set_Dialog_Page(D, File_Page);
  // Starts as the name on show and then follows each file chosen, so the next Browse begins from
  // the latest one.
  std::string browsed = shown;
  const auto changed = [&](const wk::Message& m) {
    if (m.value == Variable_Group) {
      const int v = wk::Field_Choice(D, Variable_Group);
      Show_Variable(v);
      // The wavelengths open again when the user returns to 2theta, but just in a pattern
      // refinement.
      Enable_Wavelengths(v == 1 && g.ICRYG == dm::Run_Kind::Pattern_Refinement);
    } else if (m.value == Anode_List) {
      const int anode = wk::Field_Choice(D, Anode_List);
      if (anode == 1) {
        // Going back to the user's own wavelengths restores those of the record, which still holds
        // the values from before the dialog.
        Show_Wavelengths(r);
      } else if (anode >= 2 && anode <= static_cast<int>(Anodes.size()) + 1) {
        // Options count from 1 and the first is not an anode, hence the 2: option 4 is entry 2,
        // Cu, and fills in 1.54059, 1.54431 and the ratio 0.5.
        const Anode& a = Anodes[static_cast<std::size_t>(anode - 2)];
        wk::Set_Field_Real(D, Lambda1, a.alpha1);
        wk::Set_Field_Real(D, Lambda2, a.alpha2);
        wk::Set_Field_Real(D, Ratio, Anode_Ratio);
      }
    } else if (m.value == Shape_List) {
      wk::Enable_Field(D, Shape_File_Group,
                       wk::Field_Choice(D, Shape_List) == Numerical_Profile_Option);
    }
  };
  const auto pressed = [&](int b) {
    if (b != Browse) return;
    const std::optional<std::string> chosen =
        wk::Select_File(wk::File_Mode::Open, "Name of Profile Data|*.dat;*.csv;*.xrdml|",
                        "Kestrano Input Files", browsed);
    // No file was chosen, so the name on show stays.
    if (!chosen) return;
    browsed = *chosen;
    browsed = With_Extension_If_Undotted(browsed, guessed);
    wk::Set_Field_Text(D, Data_File, browsed);
  };
  if (Run_Dialog_Steps(D, changed, pressed) == wk::OK_Button) {
    // The name is cut to its width before the trailing blanks are removed, so blanks left at the
    // cut go too.
    std::string name = wk::Field_Text(D, Data_File).substr(0, Name_Width);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    // Splits at the last dot, which stays with the extension: "run.2.dat" becomes "run.2" and
    // ".dat". Joining the two parts gives the name back, as is done when the dialog opens.
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) {
      fe.data_name[p] = name.substr(0, dot);
      fe.data_ext[p] = name.substr(dot, Extension_Width);
    } else {
      fe.data_name[p] = name;
    }
    // A group without a choice returns less than 1; the record then keeps its number, and the
    // index below never becomes negative.
    if (const int b = wk::Field_Choice(D, Format_Group); b >= 1)
      r.INSTR = Ins_Of_Button[static_cast<std::size_t>(b - 1)];
    if (const int b = wk::Field_Choice(D, Job_Group); b >= 1)
      r.JOBTYP = Job_Of_Button[static_cast<std::size_t>(b - 1)];
    // The fields are filled at opening under this same condition. Without the test, fields that
    // were never filled would overwrite the record's wavelengths.
    if (wavelengths) {
      r.Lambda1 = wk::Field_Real(D, Lambda1);
      r.Lambda2 = wk::Field_Real(D, Lambda2);
      r.Ratio[2] = wk::Field_Real(D, Ratio);
    }
    const int v = wk::Field_Choice(D, Variable_Group);
    r.IXUNIT = v == 2   ? dm::X_Unit::Time_Of_Flight
               : v == 3 ? dm::X_Unit::Energy
                        : dm::X_Unit::Two_Theta;
    // Tests the unit just stored, not the one at opening, so IXUNIT must be set first. For the
    // other variables the field is closed and PSD keeps its value.
    if (r.IXUNIT == dm::X_Unit::Two_Theta) r.PSD = wk::Field_Real(D, Psd_Field);
    r.Thmin = wk::Field_Real(D, Min_Field);
    r.Thmax = wk::Field_Real(D, Max_Field);
    r.Step = wk::Field_Real(D, Step_Field);
    // Same condition as when the field was filled; in other runs it is closed and Wdt stays.
    if (g.ICRYG == dm::Run_Kind::Pattern_Refinement) r.Wdt = wk::Field_Real(D, Wdt_Field);
    // The upper bound is the size of the table. With no choice in the list NPROF is left alone, so
    // a number the list does not know survives an OK.
    if (const int s = wk::Field_Choice(D, Shape_List); s >= 1 && s <= 14)
      r.NPROF = Nprof_Of_Option[static_cast<std::size_t>(s - 1)];
  }
  wk::Unload_Dialog(D);
}

}  // namespace Zintor::Dialogs
