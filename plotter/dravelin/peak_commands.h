// The detection commands of the Calculations menu: peaks, satellites and
// background points found in the plotted range replace the selections.
#pragma once

#include <string>

namespace Dravelin {

inline constexpr int Peak_Detection_Dialog = 148;
inline constexpr int Background_Detection_Dialog = 149;
inline constexpr int Detect_Peak_Threshold = 1356;
inline constexpr int Detect_Shoulder_Threshold = 1357;
inline constexpr int Detect_Bkg_Threshold = 1358;
inline constexpr int Detect_Iterations = 1359;
inline constexpr int Detect_Peak_Type = 1020;  // radio: single, Cu, Mo, Co doublets

// Commands 40092, 40180 and 40159: status 0 with the selection replaced,
// -1 with the message ("Cancelled" when the dialog was left).
void Auto_Peak_Detection(int& status, std::string& message);
void Auto_Satellite_Detection(int& status, std::string& message);
void Auto_Background_Detection(int& status, std::string& message);
// Command 40194: the plotted range as the fitting range with its
// background line through the observed ends, and the peaks detected in it
// as the peaks to fit (at most 100).  Errors go to the error box.
void Auto_Peaks_For_Fit();
// Dialog 148: the settings shown and, on "OK", stored; false on Cancel.
bool Ask_Peak_Detection_Settings();

}  // namespace Dravelin
