// The commands of the Calculations menu that smooth, combine and correct
// the loaded profiles, with their dialogs.
#pragma once

#include <string>

#include "profile_adjustments.h"

namespace Dravelin {

inline constexpr int Smoothing_Dialog = 140;
inline constexpr int Smoothing_Over = 1020;       // radio: 1 first profile, 2 all profiles
inline constexpr int Smoothing_New = 1330;        // check: create a new smoothed profile
inline constexpr int Smoothing_Window = 1282;     // integer spinner 1..250
inline constexpr int Smoothing_Label = 1329;
inline constexpr int Smoothing_Efficiency = 1647;  // check: write the efficiency file
inline constexpr int Sum_Dialog = 141;
inline constexpr int Sum_Label = 1338, Sum_Grid = 1331;
// "Selec. All" and "Deselec. All": the ids of profile_adjustments.h.
inline constexpr int Multiply_Dialog = 159;
inline constexpr int Multiply_Grid = 1527;
inline constexpr int Multiply_Shift_Field = 1530, Multiply_Set_Shift = 1528;
inline constexpr int Multiply_Factor_Field = 1531, Multiply_Set_Factor = 1529;
inline constexpr int Multiply_Target_Field = 1666, Multiply_Normalize = 1665;
inline constexpr int Multiply_Apply = 1532, Multiply_Save = 1534, Multiply_Close = 1533;
inline constexpr int Difference_Dialog = 139;
inline constexpr int Difference_A = 1226, Difference_B = 1227;

// Commands 40090 and 40020: errors go to the error box.
void Polynomial_Smoothing();
void Fourier_Filtering();
// Command 40100 (mode 0, the sum) and 40123 (any other mode, the average).
void Sum_Average_Profiles(int mode, int& status, std::string& message);
// Command 40162: status -1 when the dialog closes, message "Cancelled" or
// the error.
void Multiply_Shift_Normalize(int& status, std::string& message);
// Command 40163: status 0 after a correction, -1 with the message.
void Apply_Efficiency_Correction(int& status, std::string& message);
// Command 40101: status 0 with the difference appended, -1 with the message.
void Difference_Profiles(int& status, std::string& message);

}  // namespace Dravelin
