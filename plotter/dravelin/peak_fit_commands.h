// "Start Refinement" of the profile fitting: the starting-values dialog of
// the constant-wavelength fit and the run that writes its listing, its
// resolution lines and shows the fitted profile.
#pragma once

#include <string_view>

#include "reflections_patterns/orbx_powder_data.h"

namespace Dravelin {

inline constexpr int CW_Fit_Dialog = 170;
inline constexpr int CW_Fit_Cycles = 1612;
inline constexpr int CW_Fit_Output = 1621;  // radio: None, .IRF, .IPC
inline constexpr int CW_Fit_Background = 1624, CW_Fit_Wavelength = 1614;
inline constexpr int CW_Fit_Profile = 1615, CW_Fit_Asymmetry = 1619;
inline constexpr int CW_Fit_Irf_Name = 1632, CW_Fit_Load_Irf = 1050;
inline constexpr int CW_Fit_Peaks = 1625;
// The frames of the background, wavelength, profile, asymmetry, resolution
// file and peak rows.
inline constexpr int CW_Fit_Frames[6] = {1640, 1641, 1642, 1643, 1644, 1645};

// status 0 when OK was pressed and every group could be read, -1 otherwise.
void XRay_PeakFit_Dialog(int& status);
// status 1 when no point lies inside the range (nothing else is done).
void XRay_PeakFit_Run(std::string_view file_name, ORBX_Powder_Data::Diffraction_Pattern& profile,
                      int& status);
inline constexpr int TOF_Fit_Dialog = 178;
inline constexpr int TOF_Fit_Cycles = 1051, TOF_Fit_Irf_Name = 1035, TOF_Fit_Load_Irf = 1050;
inline constexpr int TOF_Fit_Background = 1052, TOF_Fit_DTT = 1631, TOF_Fit_Globals = 1053;
inline constexpr int TOF_Fit_Peaks = 1630;

void Tof_PeakFit_Dialog(int& status);
// status 1 when no point lies inside the range or DTT is 0 (nothing else
// is done).
void Tof_PeakFit_Run(std::string_view file_name, ORBX_Powder_Data::Diffraction_Pattern& profile,
                     int& status);
// Command 40150 on the first profile's scattering variable.
void Start_Profile_Fit();

}  // namespace Dravelin
