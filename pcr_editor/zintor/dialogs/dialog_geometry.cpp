// The diffraction geometry of a pattern: the geometry and its Lorentz-
// polarisation option, the instrumental resolution function and its file,
// the intensity correction, the preferred-orientation model and the
// polarisation, absorption and asymmetry corrections.
#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>
#include <string>

#include "engine/data_model/engine_codes.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/data_model/phase_pattern_record.h"
#include "engine/data_model/phase_record.h"
#include "engine/data_model/phase_slot.h"
#include "engine/run_services/run_files.h"
#include "engine/setup_base/resolution_file.h"
#include "os/os.h"
#include "text_math/file_units.h"
#include "text_math/orbx_messages.h"
#include "window_kit/window_kit.h"
#include "zintor/dialogs/dialogs.h"
#include "zintor/zintor.h"

namespace Zintor::Dialogs {

namespace {
namespace wk = Window_Kit;
namespace dm = Data_Model;
namespace msg = ORBX_Messages;
using K = wk::Field_Kind;

constexpr int D = Geometry_Dialog, Geometry_List = 1114, Resolution_Group = 1108,
              Irf_Field = 1185, Browse = 1105, Correction_Group = 1291, Orientation_Group = 1110,
              Sent0_Field = 1183, Rpolarz_Label = 1184, Rpolarz_Field = 1095, Cthm_Field = 1096,
              MuR_Field = 1036, AsyLim_Field = 1037, Absorption_List = 1109;
// Pages count from one. Fields given no page, such as the geometry list in row 0 and the buttons
// in row 9, belong to neither, so both pages can use the rows between for their own fields.
constexpr int Irf_Page = 1, Corrections_Page = 2;
// ILOR by geometry option, IRESO by the buttons of the resolution group.
constexpr std::array<int, 5> Ilor_Of_Option = {0, 1, -1, 2, 3};
// Button b stands for entry b - 1: button 6, "Ireso-1", is IRESO -1, and buttons 7 and 8 are IRESO
// 5 and 6. The order must stay that of the items in Geometry_Layout.
constexpr std::array<int, 8> Ireso_Of_Button = {0, 1, 2, 3, 4, -1, 5, 6};
// Positions in the resolution group, not IRESO codes; they have to move with the items if the
// group is reordered.
constexpr int Tof_Button = 7, Tof_D_Button = 8;
constexpr const char* Mosaic_Text = "Fraction of mosaic-crystal(transmission):";
constexpr const char* Synchrotron_Text = "Polarisation factor (Synchroton):";

// A real written as short as it is exact, as a real field of the kit shows
// it when the field has no decimals of its own.
std::string Shortest_Text(float value) {
  // Ample for the shortest form of any float, which needs about 15 characters, so the result's
  // error code is not looked at.
  char buffer[32];
  // The value must stay a float here: 0.95f is written as 0.95, while the same number widened to
  // double would show the digits of its rounding, 0.949999988...
  const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
  // to_chars writes no closing zero, so the end of the text is taken from the returned pointer.
  return std::string(buffer, r.ptr);
}

wk::Dialog_Layout Geometry_Layout(int p) {
  // The default bounds are so wide that they amount to none; only the two fields in degrees, Sent0
  // and AsyLim, are held to 0 to 360.
  auto real = [](int id, int row, int decimals, double minimum = -1.0e30, double maximum = 1.0e30) {
    return wk::Field{.id = id, .kind = K::Real, .row = row, .column = 1,
                     .page = Corrections_Page, .minimum = minimum, .maximum = maximum,
                     .decimals = decimals};
  };
  auto label = [](int id, const char* text, int row) {
    return wk::Field{.id = id, .kind = K::Label, .text = text, .row = row,
                     .page = Corrections_Page};
  };
  return {
      .id = D,
      .title = "Pattern Diffraction Geometry Information: Pattern " + std::to_string(p % 10),
      .pages = {"IRF", "Corrections"},
      .fields =
          {{.id = Geometry_List, .kind = K::Combo_Box, .row = 0, .column_span = 2,
            .items = {"Bragg-Brentano or Debye-Scherrer  Geometry", "Flat Plate PSD Geometry",
                      "Lorent Polarization NOT perfomed", "Transmission Geometry (Stoe Geometry)",
                      "Special Polarization Correction (Synchrotron)"}},
           {.id = Resolution_Group, .kind = K::Radio_Group,
            .text = "Instrumental Resolution Function", .row = 1, .column_span = 2,
            .page = Irf_Page,
            .items = {"None", "Ireso1", "Ireso2", "Ireso3", "Ireso4", "Ireso-1",
                      "T.O.F. p-Voigt * B-to-b exponentials (or * Ikeda-Carpenter)",
                      "T.O.F. p-Voigt * B-to-b exponentials, TOF against d-spacing"}},
           {.id = 1186, .kind = K::Label, .text = "Name of IRF file:", .row = 2, .page = Irf_Page},
           {.id = Irf_Field, .kind = K::Text, .row = 2, .column = 1, .page = Irf_Page},
           {.id = Browse, .kind = K::Push_Button, .text = "Browse...", .row = 3, .column = 1,
            .page = Irf_Page},
           {.id = Correction_Group, .kind = K::Radio_Group,
            .text = "External Correction of Integrated/Profile Intensities", .row = 1,
            .column_span = 2, .page = Corrections_Page,
            .items = {"None", "Linear Interpolation", "Empirical Function"}},
           {.id = Orientation_Group, .kind = K::Radio_Group, .text = "Preferred Orientation",
            .row = 2, .column_span = 2, .page = Corrections_Page,
            .items = {"Rietveld-Toraya (Exponential Function)", "Modified March's Function",
                      "March-Dollase Multiaxial Function",
                      "March-Dollase Numeric Multiaxial Function"}},
           {.id = 1025, .kind = K::Group_Box, .text = "Others", .row = 3, .row_span = 5,
            .column_span = 2, .page = Corrections_Page},
           label(1190, "Correction for iluminated area exceeding the Sample surface:", 3),
           real(Sent0_Field, 3, 3, 0, 360),
           label(Rpolarz_Label, Mosaic_Text, 4), real(Rpolarz_Field, 4, 4),
           label(1191, "Monochromator Polarization Correction (cos^2ThetaMon):", 5),
           real(Cthm_Field, 5, 4),
           label(1192, "Absorption Correction Coefficient (muR):", 6), real(MuR_Field, 6, 4),
           label(1193, "Peaks below this 2Theta limit are corrected for asymmetry:", 7),
           real(AsyLim_Field, 7, 2, 0, 360),
           {.id = 1050, .kind = K::Group_Box, .text = "Absorption correction (T.O.F.)", .row = 8,
            .column_span = 2, .page = Corrections_Page},
           {.id = Absorption_List, .kind = K::Combo_Box, .row = 8, .column_span = 2,
            .page = Corrections_Page,
            .items = {"None", "Flat plate perpendicular to the incident beam",
                      "Cylindrical sample (Hewat)", "Exponential correction",
                      "Cylindrical  sample (Lobanov)"}},
           {.id = wk::OK_Button, .kind = K::Push_Button, .text = "OK", .row = 9},
           {.id = wk::Cancel_Button, .kind = K::Push_Button, .text = "Cancel", .row = 9,
            .column = 1}},
      .default_button = wk::OK_Button};
}

// The forms of the resolution functions that the picture buttons show:
// the Gaussian and Lorentzian widths as the engine takes them from the
// file's terms, by IRESO (button 2 to 6 of the group).
struct Resolution_Form {
  int button;
  const char* name;  // of the picture file
  const char* gauss;
  const char* lorentz;
};
// One entry for each button from 2 to 6; "None" and the two time-of-flight buttons have no picture
// and keep their item text. The name is also part of the file name, so it must differ from entry
// to entry.
constexpr Resolution_Form Resolution_Forms[] = {
    {2, "1", "HG\u00b2 = U tan\u00b2\u03b8 + V tan\u03b8 + W",
     "HL = X tan\u03b8 + Y / cos\u03b8 + Z"},
    {3, "2", "HG\u00b2 = U tan\u00b2\u03b8 + V tan\u03b8 + W", "HL = (X 2\u03b8 + Y) 2\u03b8 + Z"},
    {4, "3", "HG\u00b2 = (U 2\u03b8 + V) 2\u03b8 + W", "HL = (X 2\u03b8 + Y) 2\u03b8 + Z"},
    {5, "4", "HG, HL interpolated in", "a table of points in 2\u03b8"},
    {6, "m1", "H\u00b2 = U tan\u00b2\u03b8 + V tan\u03b8 + W", "\u03b7 = \u03b7\u2080 + X 2\u03b8"}};
constexpr int Form_Width = 230, Form_Height = 40;

// The picture of a form, drawn into a PNG file beside the settings when
// that is missing; blank when it cannot be drawn.
std::string Resolution_Form_Picture(const Resolution_Form& form) {
  // Without HOME the folder is made under the current directory.
  const std::string folder = OS::Get_Env("HOME").value_or(".") + "/.qvx";
  const std::string path = folder + "/zintor_ireso_" + form.name + ".png";
  // A picture already there is used as it is. After a change to a form's text or to the size, the
  // old file goes on being shown until it is removed or the name changes.
  if (File_Units::File_Exists(path)) return path;
  std::error_code ec;
  // The error code keeps this call from throwing. A folder that cannot be made shows up later,
  // when saving the picture fails and the function returns a blank path.
  std::filesystem::create_directories(folder, ec);
  const int bitmap = wk::Create_Bitmap(Form_Width, Form_Height);
  if (bitmap == 0) return std::string();
  wk::Select_Bitmap(bitmap);
  wk::Set_Area(0.0, 0.0, 1.0, 1.0);
  // Units from 0 to 1 both ways make the text positions below fractions of the picture,
  // independent of its size in pixels.
  wk::Set_Units(0.0, 0.0, 1.0, 1.0);
  wk::Set_Colour(wk::Black);
  wk::Set_Text_Font(wk::Font_Family::Serif, 0.36, false, true);
  // The text state is the kit's: another drawing may have left it centred.
  wk::Set_Text_Angle(0.0);
  wk::Set_Text_Alignment(wk::Text_Across::Left, wk::Text_Upright::Baseline);
  wk::Draw_Text(0.02, 0.58, form.gauss);
  wk::Draw_Text(0.02, 0.1, form.lorentz);
  const bool saved = wk::Save_Bitmap_Png(bitmap, path);
  // Released whether or not the saving worked, so the result is kept in a variable first.
  wk::Destroy_Bitmap(bitmap);
  return saved ? path : std::string();
}

// The profile parameters of the phases that a resolution file supplies.
constexpr int Supplied_By_Resolution[] = {3,  4,  5,  14, 15, 16, 33, 34, 35, 36, 37, 43, 44,
                                          45, 46, 47, 48, 49, 60, 61, 62, 63};

}  // namespace

void Dialog_Geometry(int p) {
  dm::Pattern_Record& r = dm::Pattern(Document(), p);
  const dm::Global_Control& g = dm::Global(Document());
  Load_Dialog_With_Help(Geometry_Layout(p));
  // Stands only when ILOR is outside the known codes; otherwise the next step replaces it by the
  // option of the record.
  if (r.INSTR == dm::Data_Format::Xy_Sigma) wk::Set_Field_Choice(D, Geometry_List, 5);
  if (r.ILOR >= dm::Lorentz_Geometry::No_Correction && r.ILOR <= dm::Lorentz_Geometry::Synchrotron)
    wk::Set_Field_Choice(D, Geometry_List, Choice_Of(Ilor_Of_Option, r.ILOR));
  // Runs at each opening, but after the first successful drawing it only finds the files again.
  for (const Resolution_Form& form : Resolution_Forms)
    wk::Set_Field_Item_Picture(D, Resolution_Group, form.button, Resolution_Form_Picture(form));
  const int button = Choice_Of(Ireso_Of_Button, r.IRESO);
  wk::Set_Field_Choice(D, Resolution_Group, button);
  // Button 1 is "None"; every other button needs a resolution file, so the name and the browse
  // button are open only above it.
  const bool file = button > 1;
  wk::Enable_Field(D, Irf_Field, file);
  wk::Enable_Field(D, Browse, file);
  if (file) wk::Set_Field_Text(D, Irf_Field, r.irf_name);
  // Settled once at opening. Sent0 belongs to 2Theta data and the absorption list to the other
  // units, and both filling and storing go by this flag, so that a closed field is never written
  // to the record.
  const bool two_theta = r.IXUNIT == dm::X_Unit::Two_Theta;
  // The time-of-flight functions are offered for time-of-flight data only,
  // and each for its own peak shape.
  wk::Enable_Field_Item(D, Resolution_Group, Tof_Button,
                        !two_theta && r.NPROF != dm::Profile::Tof_Btb_Gauss_Crossover);
  wk::Enable_Field_Item(D, Resolution_Group, Tof_D_Button,
                        !two_theta && r.NPROF != dm::Profile::Tof_Btb_Gauss);
  // ICORR 0 to 2 are buttons 1 to 3. A value outside is brought to the nearest end, so ICORR 5
  // shows "Empirical Function" and is stored as 2 on OK.
  wk::Set_Field_Choice(D, Correction_Group, std::clamp(r.ICORR, 0, 2) + 1);
  // NORI counts from zero and the buttons from one; a model outside the known range leaves the
  // group without a choice from the record.
  if (r.NORI >= dm::Orientation_Model::Rietveld_Toraya &&
      r.NORI <= dm::Orientation_Model::Multi_Axial_Wright)
    wk::Set_Field_Choice(D, Orientation_Group, r.NORI + 1);
  if (two_theta) wk::Set_Field_Real(D, Sent0_Field, r.Sent0);
  wk::Enable_Field(D, Sent0_Field, two_theta);
  if (g.ICRYG == dm::Run_Kind::Pattern_Refinement) {
    // The fraction of mosaic crystal in the field's four decimals, the
    // polarisation factor with all its digits.
    if (r.ILOR == dm::Lorentz_Geometry::Synchrotron) {
      wk::Set_Field_Text(D, Rpolarz_Label, Synchrotron_Text);
      wk::Set_Field_Text(D, Rpolarz_Field, Shortest_Text(r.Rpolarz));
    } else if (r.ILOR == dm::Lorentz_Geometry::Transmission) {
      wk::Set_Field_Real(D, Rpolarz_Field, r.Rpolarz);
    } else {
      // With the other geometries Rpolarz is not shown. The closed field also tells the storing
      // step below to leave the record's value alone.
      wk::Enable_Field(D, Rpolarz_Field, false);
    }
    wk::Set_Field_Real(D, Cthm_Field, r.Cthm);
    wk::Set_Field_Real(D, MuR_Field, r.muR);
    wk::Set_Field_Real(D, AsyLim_Field, r.AsyLim);
  } else {
    // For the other kinds of run these four are neither filled nor stored.
    for (const int f : {Rpolarz_Field, Cthm_Field, MuR_Field, AsyLim_Field}) wk::Enable_Field(D, f, false);
  }
  // The fifth absorption option stands for Iabscor 4, both ways.
  if (!two_theta && r.Iabscor >= dm::Absorption_Correction::None &&
      r.Iabscor <= dm::Absorption_Correction::Cylinder_Lobanov)
    wk::Set_Field_Choice(D, Absorption_List, r.Iabscor + 1);
  wk::Enable_Field(D, Absorption_List, !two_theta);
  wk::Set_Dialog_Page(D, Irf_Page);
  const auto changed = [&](const wk::Message& m) {
    if (m.value == Resolution_Group) {
      // The same rule as at opening, applied again whenever another button is chosen.
      const bool on = wk::Field_Choice(D, Resolution_Group) > 1;
      wk::Enable_Field(D, Irf_Field, on);
      wk::Enable_Field(D, Browse, on);
    }
    if (m.value == Geometry_List && g.ICRYG == dm::Run_Kind::Pattern_Refinement) {
      const int option = wk::Field_Choice(D, Geometry_List);
      if (option >= 1 && option <= 5) r.ILOR = Ilor_Of_Option[static_cast<std::size_t>(option - 1)];
      // The field serves two quantities: the polarisation factor with option 5, the fraction of
      // mosaic crystal otherwise.
      wk::Set_Field_Text(D, Rpolarz_Label, option == 5 ? Synchrotron_Text : Mosaic_Text);
    }
  };
  const auto pressed = [&](int b) {
    if (b != Browse) return;
    const std::optional<std::string> chosen = wk::Select_File(
        wk::File_Mode::Open, "Instrumental Resolution File|*.irf|", "Kestrano Input Files");
    std::string name = chosen.value_or("");
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (chosen) name = With_Extension_If_Undotted(name, ".irf");
    wk::Set_Field_Text(D, Irf_Field, name);
  };
  // Each turn is one run of the dialog ended by OK. A missing or unreadable resolution file
  // continues the loop, which shows the dialog again with its fields as they are; a complete store
  // ends it by the break, and any other button ends it at once.
  while (Run_Dialog_Steps(D, changed, pressed) == wk::OK_Button) {
    const int option = wk::Field_Choice(D, Geometry_List);
    if (option >= 1 && option <= 5) r.ILOR = Ilor_Of_Option[static_cast<std::size_t>(option - 1)];
    const int chosen = wk::Field_Choice(D, Resolution_Group);
    if (chosen >= 1) r.IRESO = Ireso_Of_Button[static_cast<std::size_t>(chosen - 1)];
    if (chosen > 1) {
      // The name is cut to the width of the record before its trailing blanks go, so that a cut
      // falling after a blank leaves none at the end. A name of blanks alone becomes empty and is
      // refused.
      std::string name = wk::Field_Text(D, Irf_Field).substr(0, dm::Pattern_Record::File_Name_Width);
      while (!name.empty() && name.back() == ' ') name.pop_back();
      r.irf_name = name;
      if (name.empty()) {
        msg::Show_Error_Box("Filename for IRF is neccessary");
        continue;
      }
      // Only for new data is the file read at this point; otherwise just its name is stored.
      if (Editor().new_data) {
        // Cleared first, so that an error left by an earlier opening is not taken for one of this
        // file.
        Run_Services::Run_Files().open_error = 0;
        std::optional<std::string> stop =
            Resolution_File::Read_Resolution_File_Checked(Document(), p);
        // Closed before the result is looked at, so the file does not stay open when the dialog is
        // shown again.
        Resolution_File::Close_Resolution_File();
        // The reader's own message comes first; the error of the opening is used only when the
        // reader gave none.
        if (!stop && Run_Services::Run_Files().open_error != 0) stop = Run_Services::Run_Files().open_message;
        Run_Services::Run_Files().open_error = 0;
        // A file that cannot be read is said, and the dialog stays open.
        if (stop) {
          msg::Show_Error_Box(*stop);
          continue;
        }
        // Reached only when the file was read. The listed values are zeroed for this pattern in
        // all NPHT phase places, not just those in use; other patterns keep theirs.
        for (int i = 1; i <= dm::NPHT; ++i)
          for (const int slot : Supplied_By_Resolution)
            dm::Phase_Pattern(Document(), i, p).Phase_Values[slot] = 0.0f;
      }
    }
    const int correction = wk::Field_Choice(D, Correction_Group);
    // A group with no choice gives 0 and leaves the record as it was; the orientation and
    // absorption choices are guarded in the same way.
    if (correction >= 1) r.ICORR = correction - 1;
    const int orientation = wk::Field_Choice(D, Orientation_Group);
    if (orientation >= 1) r.NORI = orientation - 1;
    if (two_theta) r.Sent0 = wk::Field_Real(D, Sent0_Field);
    if (g.ICRYG == dm::Run_Kind::Pattern_Refinement) {
      // A closed field was never filled from the record, so reading it would overwrite a value the
      // user could not see.
      if (wk::Field_Enabled(D, Rpolarz_Field)) r.Rpolarz = wk::Field_Real(D, Rpolarz_Field);
      r.Cthm = wk::Field_Real(D, Cthm_Field);
      r.muR = wk::Field_Real(D, MuR_Field);
      r.AsyLim = wk::Field_Real(D, AsyLim_Field);
    }
    if (!two_theta) {
      const int a = wk::Field_Choice(D, Absorption_List);
      // The absorption options count from one and Iabscor from zero: the third, "Cylindrical
      // sample (Hewat)", is stored as 2.
      if (a >= 1 && a <= 5) r.Iabscor = a - 1;
    }
    break;
  }
  wk::Unload_Dialog(D);
}

}  // namespace Zintor::Dialogs
