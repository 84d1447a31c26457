// The detection commands and their dialogs.
#include "peak_commands.h"

#include <algorithm>

#include "background_file.h"
#include "fit_selection.h"
#include "peak_detection.h"
#include "peak_lists.h"
#include "profile_list.h"
#include "root_window.h"
#include "window_kit/window_kit.h"

namespace Dravelin {

namespace wk = Window_Kit;

namespace {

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
  if (!Detection_Error()) return true;
  message = Detection_Message();
  return false;
}

void Peak_Command(bool satellites, int& status, std::string& message) {
  status = -1;
  message.clear();
  if (!Ask_Settings(true)) {
    message = "Cancelled";
    return;
  }
  if (!satellites && List().nperfiles >= 1) Set_Fit_Wavelengths(Detection_Settings().Peak_Type);
  Detection_Result result;
  if (!Detect(satellites ? "satellites" : " ", result, message)) return;
  if (result.count > Max_Peaks) {
    message = "Maximum number of peaks reached!";
    return;
  }
  Peak_Table& t = Peaks();
  t.N_Peaks = result.count;
  for (int i = 0; i < result.count; ++i) {
    const auto k = static_cast<std::size_t>(i);
    t.Peak_Pos[k] = result.position[k];
    t.Peak_Int[k] = result.intensity[k];
    t.Peak_Bgr[k] = result.background[k];
  }
  status = 0;
}

}  // namespace

bool Ask_Peak_Detection_Settings() { return Ask_Settings(true); }

void Auto_Peak_Detection(int& status, std::string& message) { Peak_Command(false, status, message); }
void Auto_Satellite_Detection(int& status, std::string& message) { Peak_Command(true, status, message); }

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
    t.Bgr_Value[static_cast<std::size_t>(i)] = result.intensity[static_cast<std::size_t>(i)];
  }
  status = 0;
}

}  // namespace Dravelin
