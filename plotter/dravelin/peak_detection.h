// The automatic search of background points, peaks and shoulders in the
// part of a profile that the plot shows, on the derivatives of the curve
// resampled twice as densely through a spline; and the satellites, the
// peaks of the residual of a refinement.  A run that finds something
// writes "background.xy" or "peak.aps" in the working directory.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "reflections_patterns/orbx_powder_data.h"

namespace Dravelin {

// The search parameters, edited by the detection dialogs; they keep their
// values for the whole run of the program.
struct Detection_Settings_Record {
  float peak_threshold = 0.02f;
  float shoulder_threshold = 2.0f;
  float bkg_threshold = 0.05f;
  int Peak_Type = 1;  // 1 single, 2 Cu, 3 Mo, 4 Co K-alpha doublets
  int Iterations = 3;
};
Detection_Settings_Record& Detection_Settings();

// What a run found: positions ascending; the intensity of each peak (the
// value of each background point in the background mode) and the
// background under each peak (peak modes only).
struct Detection_Result {
  int count = 0;
  std::vector<float> position, intensity, background;
};

inline constexpr const char* Background_Detection_File = "background.xy";
inline constexpr const char* Peak_Detection_File = "peak.aps";

// Modes: "satellites", "background", anything else searches peaks.  The
// outcome is read from Detection_Error()/Detection_Message(): false means
// success (in the peak modes the count may be 0 when every candidate was
// rejected); on failure the result is left as it came.
void Detect_Peaks_And_Background(const ORBX_Powder_Data::Diffraction_Pattern& profile,
                                 float x_low, float x_high, std::string_view mode,
                                 Detection_Result& result);
bool Detection_Error();
const std::string& Detection_Message();

}  // namespace Dravelin
