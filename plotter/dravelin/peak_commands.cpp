// The detection commands and their dialogs.
#include "peak_commands.h"

#include <algorithm>

#include "background_file.h"
#include "fit_selection.h"
#include "peak_detection.h"
#include "peak_lists.h"
#include "profile_list.h"
#include "root_window.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_messages.h"
#include "text_math/orbx_numerics.h"
#include "window_kit/window_kit.h"

namespace Dravelin {

namespace wk = Window_Kit;

namespace {

// Runs the detection of peaks, satellites and background points from the user's command to the
// stored selection. A dialog is built from small field makers, shown with the shared detection
// settings and, on OK, written back to them; the search then runs on profile 1 over the x range in
// view, and its result is copied into the peak or background table. A table is overwritten only
// after the search succeeded and the count fits. The fit command goes further and turns the found
// peaks into start values for a profile fit.
wk::Field Real_Field(int id, const char* label, int row) {
  return {.id = id, .kind = wk::Field_Kind::Real, .text = label, .row = row, .column = 0};
}
wk::Field Label(int id, const char* text, int row) {
  return {.id = id, .kind = wk::Field_Kind::Label, .text = text, .row = row, .column = 1};
}
wk::Field Closing(int id, const char* text, int row, int column) {
  return {.id = id, .kind = wk::Field_Kind::Push_Button, .text = text, .row = row, .column = column,
          .closes = true};
}

// Dialog 148 (peaks) or 149 (background only).
bool Ask_Settings(bool peaks) {
  Detection_Settings_Record& s = Detection_Settings();
  const int id = peaks ? Peak_Detection_Dialog : Background_Detection_Dialog;
  std::vector<wk::Field> fields;
  int row = 0;
  if (peaks) {
    fields.push_back(Real_Field(Detect_Peak_Threshold, "", row));
    // Field and label share a row, and row++ on the label moves on only after both are placed; the
    // label's id is the field's plus 100, so 1356 pairs with 1456.
    fields.push_back(Label(Detect_Peak_Threshold + 100, ": peak_threshold", row++));
    fields.push_back(Real_Field(Detect_Shoulder_Threshold, "", row));
    fields.push_back(Label(Detect_Shoulder_Threshold + 100, ": shoulder_threshold", row++));
  }
  fields.push_back(Real_Field(Detect_Bkg_Threshold, "", row));
  fields.push_back(Label(Detect_Bkg_Threshold + 100, ": bkg_threshold", row++));
  fields.push_back({.id = Detect_Iterations, .kind = wk::Field_Kind::Integer, .row = row, .column = 0,
                    .minimum = 0, .maximum = 100, .step = 1});
  fields.push_back(Label(Detect_Iterations + 100, ": Iterations", row++));
  if (peaks)
    fields.push_back({.id = Detect_Peak_Type, .kind = wk::Field_Kind::Radio_Group, .text = "Peak type",
                      .row = row++, .column = 0, .column_span = 2,
                      .items = {"Single peaks", "doublets: (Cu-Ka)", "doublets: (Mo-Ka)",
                                "doublets: (Co-Ka)"}});
  fields.push_back(Closing(wk::OK_Button, "OK", row, 0));
  fields.push_back(Closing(wk::Cancel_Button, "Cancel", row, 1));
  wk::Load_Dialog({.id = id,
                   .title = peaks ? "Peaks detection condition" : "Background detect condition",
                   .fields = fields,
                   .default_button = wk::OK_Button});
  if (peaks) {
    wk::Set_Field_Real(id, Detect_Peak_Threshold, s.peak_threshold);
    wk::Set_Field_Real(id, Detect_Shoulder_Threshold, s.shoulder_threshold);
    wk::Set_Field_Choice(id, Detect_Peak_Type, std::clamp(s.Peak_Type, 1, 4));
  }
  wk::Set_Field_Real(id, Detect_Bkg_Threshold, s.bkg_threshold);
  wk::Set_Field_Integer(id, Detect_Iterations, s.Iterations);
  const bool ok = wk::Run_Dialog(id) == wk::OK_Button;
  // Fields are copied out only for OK, so a cancelled dialog changes no setting, and before
  // Unload_Dialog, while the dialog they are read from still exists.
  if (ok) {
    if (peaks) {
      s.peak_threshold = wk::Field_Real(id, Detect_Peak_Threshold);
      s.shoulder_threshold = wk::Field_Real(id, Detect_Shoulder_Threshold);
      s.Peak_Type = std::clamp(wk::Field_Choice(id, Detect_Peak_Type), 1, 4);
    }
    s.bkg_threshold = wk::Field_Real(id, Detect_Bkg_Threshold);
    s.Iterations = static_cast<int>(wk::Field_Integer(id, Detect_Iterations));
  }
  wk::Unload_Dialog(id);
  return ok;
}

// The wavelengths of the fit from the peak type.
void Set_Fit_Wavelengths(int peak_type) {
  // Doublets carry fixed wavelength pairs with a second line half as strong: type 2 gives 1.54060
  // and 1.54439 with ratio 0.5. The default case reads profile 1, so a profile must be loaded
  // before the call.
  Fit_Peak_Table& f = Fit_Selection();
  switch (peak_type) {
    case 2: f.Lambda1 = 1.54060f, f.Lambda2 = 1.54439f, f.Ratio = 0.5f; break;
    case 3: f.Lambda1 = 0.70926f, f.Lambda2 = 0.71354f, f.Ratio = 0.5f; break;
    case 4: f.Lambda1 = 1.78892f, f.Lambda2 = 1.79285f, f.Ratio = 0.5f; break;
    default: f.Lambda1 = f.Lambda2 = List().Profiles[1].Lambda1, f.Ratio = 1.0f; break;
  }
}

// Runs the detection on profile 1 over the plotted x range.
bool Detect(const char* mode, Detection_Result& result, std::string& message) {
  if (List().nperfiles < 1) {
    message = "ERROR: No profile loaded";
    return false;
  }
  Detect_Peaks_And_Background(List().Profiles[1], Root().View_X_Min, Root().View_X_Max, mode, result);
  // The search reports failure through the shared error state, not a return value, so it is read
  // right after the call and before another run resets it.
  if (!Detection_Error()) return true;
  message = Detection_Message();
  return false;
}

// Dialog 148, the wavelengths of the peak type (peaks only) and the
// detection into Peak_List; false with the message.
bool Detect_Into_Peak_List(bool satellites, std::string& message) {
  message.clear();
  if (!Ask_Settings(true)) {
    message = "Cancelled";
    return false;
  }
  // Satellites leave the wavelengths of the fit alone. The count is tested here because Detect
  // makes its own check only later, and a single-peak type would read profile 1.
  if (!satellites && List().nperfiles >= 1) Set_Fit_Wavelengths(Detection_Settings().Peak_Type);
  Detection_Result result;
  if (!Detect(satellites ? "satellites" : " ", result, message)) return false;
  // Tested before the table is touched, so too many peaks leave the former list whole. A count of
  // 0 passes and empties the list through N_Peaks.
  if (result.count > Max_Peaks) {
    message = "Maximum number of peaks reached!";
    return false;
  }
  Peak_Table& t = Peaks();
  t.N_Peaks = result.count;
  for (int i = 0; i < result.count; ++i) {
    const auto k = static_cast<std::size_t>(i);
    t.Peak_Pos[k] = result.position[k];
    t.Peak_Int[k] = result.intensity[k];
    t.Peak_Bgr[k] = result.background[k];
  }
  return true;
}

void Peak_Command(bool satellites, int& status, std::string& message) {
  status = Detect_Into_Peak_List(satellites, message) ? 0 : -1;
}

}  // namespace

bool Ask_Peak_Detection_Settings() { return Ask_Settings(true); }

void Auto_Peak_Detection(int& status, std::string& message) { Peak_Command(false, status, message); }
void Auto_Satellite_Detection(int& status, std::string& message) { Peak_Command(true, status, message); }

void Auto_Peaks_For_Fit() {
  Profile_List& l = List();
  if (l.nperfiles < 1) return;
  const Diffraction_Pattern& p = l.Profiles[1];
  Fit_Peak_Table& f = Fit_Selection();
  // Npts may differ from the vector lengths, so the smallest of the three bounds the lookup. end_y
  // takes the observed Y at the point the bisection gives, clamped to 1..n and shifted by one for
  // the 0-based vector; no points give a height of 0.
  const int n = std::min<int>(p.Npts, static_cast<int>(std::min(p.X.size(), p.Y.size())));
  const auto end_y = [&p, n](float x) {
    if (n < 1) return 0.0f;
    const int j = std::clamp(ORBX_Numerics::Bisect_Interval_Index(p.X, n, x), 1, n);
    return p.Y[static_cast<std::size_t>(j - 1)];
  };
  f.Bgr_X1 = Root().View_X_Min, f.Bgr_X2 = Root().View_X_Max;
  f.Bgr_Y1 = end_y(f.Bgr_X1), f.Bgr_Y2 = end_y(f.Bgr_X2);
  f.Bgr_Set1 = f.Bgr_Set2 = true;
  std::string message;
  if (!Detect_Into_Peak_List(false, message)) {
    // Leaving the dialog is the user's choice and stays silent; other messages reach the error
    // box.
    if (ORBX_Kit::Trim_Right(message) != "Cancelled") Show_Error_Box(ORBX_Kit::Trim(ORBX_Kit::Cut_Text(message, 80)));
    return;
  }
  Peak_Table& t = Peaks();
  if (t.N_Peaks > static_cast<int>(f.Peaks.size())) {
    ORBX_Messages::Show_Info_Box("The maximum number of peaks to fit was reached!");
    t.N_Peaks = static_cast<int>(f.Peaks.size());
  }
  if (t.N_Peaks == 0) return;
  std::string var(ORBX_Kit::Trim(p.Scat_Var));
  std::transform(var.begin(), var.end(), var.begin(), [](unsigned char c) { return std::tolower(c); });
  for (int i = 0; i < t.N_Peaks; ++i) {
    const auto k = static_cast<std::size_t>(i);
    Fit_Peak& e = f.Peaks[k];
    e.Position = t.Peak_Pos[k];
    e.Height = t.Peak_Int[k];
    e.Defined = true;
    if (var == "2theta") {
      const float w = ORBX_Powder_Data::Pattern_Interpolate_At(p, t.Peak_Pos[k], t.Peak_Int[k], t.Peak_Bgr[k]);
      e.Half_X = t.Peak_Pos[k] - 0.5f * w;
      // The half-height point lies on the left flank: a peak at 30 with width 0.2, height 500 and
      // background 100 gives Half_X 29.9 and Half_Y 300.
      e.Half_Y = t.Peak_Bgr[k] + 0.5f * (t.Peak_Int[k] - t.Peak_Bgr[k]);
      e.Full_Width = w;
      e.Width_Defined = true;
    } else if (var == "tof") {
      // For time of flight these three fields hold the shifts of sigma, alpha and beta in the
      // fit's peak grid, so zero starts them without a shift.
      e.Half_X = e.Half_Y = e.Full_Width = 0.0f;
      e.Width_Defined = false;
    }
  }
  f.N_Peaks = t.N_Peaks;
}

void Auto_Background_Detection(int& status, std::string& message) {
  status = -1;
  message.clear();
  if (!Ask_Settings(false)) {
    message = "Cancelled";
    return;
  }
  Detection_Result result;
  if (!Detect("background", result, message)) return;
  if (result.count > Max_Background_Points) {
    message = "Max num. points for background";
    return;
  }
  Background_Table& t = Background_Points();
  t.N_Bgr_Points = result.count;
  for (int i = 0; i < result.count; ++i) {
    t.Bgr_Pos[static_cast<std::size_t>(i)] = result.position[static_cast<std::size_t>(i)];
    // In background mode the intensity vector carries the background heights; the result's
    // background vector is empty.
    t.Bgr_Value[static_cast<std::size_t>(i)] = result.intensity[static_cast<std::size_t>(i)];
  }
  status = 0;
}

}  // namespace Dravelin
