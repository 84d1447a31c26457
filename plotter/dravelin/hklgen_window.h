// The hkl generator's settings dialog and its modeless tool window with the
// cell fields and the track bars that scale them.
#pragma once

#include <string>

#include "window_kit/window_kit.h"

namespace Dravelin {

inline constexpr int HklGen_Dialog = 156, HklGen_Settings_Dialog = 157;
inline constexpr int HklGen_Symbol_Field = 1424, HklGen_X_Space = 1020;  // radio: 2theta, TOF
inline constexpr int HklGen_Wavelength = 1421, HklGen_Dtt1 = 1422, HklGen_Dtt2 = 1435;
inline constexpr int HklGen_Cell_Frame = 1442;  // the group box round the cell rows
// The rows a, b, c, alpha, beta, gamma.
inline constexpr int HklGen_Cell_Field[6] = {1423, 1425, 1427, 1429, 1432, 1433};
inline constexpr int HklGen_Track_Bar[6] = {1426, 1428, 1430, 1431, 1434, 1436};
inline constexpr int HklGen_Fine_Box[6] = {1507, 1508, 1510, 1509, 1511, 1512};
inline constexpr int HklGen_Left_Label[6] = {1513, 1514, 1516, 1515, 1518, 1517};
inline constexpr int HklGen_Right_Label[6] = {1524, 1523, 1522, 1521, 1520, 1519};
inline constexpr int HklGen_Group_Text = 1439, HklGen_System_Text = 1440, HklGen_Change = 1441;
inline constexpr int HklGen_Start = 1437, HklGen_Stop = 1438;

// Dialog 157: error 0, or -1 with the message ("Cancelled" on Cancel).
void HklGen_Settings(int& error, std::string& message);
// Command 40154.
void Open_HklGen_Tool();
// After all profiles went: the tool window, when open, is unloaded.
void HklGen_Profiles_Reset();
// One message of dialog 156 from the main loop.
void HklGen_Dialog_Handler(const Window_Kit::Message& message);

}  // namespace Dravelin
