// Changes of the loaded profiles' numbers in place: offset, linear scaling
// of x or y about a reference, the staggering shift of all profiles and the
// normalisation to a common monitor, with the dialogs that ask for them.
// A selection has one entry per loaded profile (entry k - 1 for profile k),
// 1 for chosen.
#pragma once

#include <string>
#include <vector>

namespace Dravelin {

inline constexpr int Offset_Dialog = 105, Scale_X_Dialog_Id = 154, Scale_Y_Dialog_Id = 152;
inline constexpr int Offset_Grid = 1340, Offset_X_Field = 1341, Offset_Y_Field = 1342, Offset_Manual = 1343;
inline constexpr int Scale_X_Grid = 1416, Scale_X_Reference = 1418, Scale_X_Present = 1419,
                     Scale_X_New = 1420, Scale_X_Manual = 1417;
inline constexpr int Scale_Y_Grid = 1412, Scale_Y_Reference = 1413, Scale_Y_Present = 1414,
                     Scale_Y_New = 1415, Scale_Y_Manual = 1411;
inline constexpr int Select_All_Button = 1332, Deselect_All_Button = 1333;
inline constexpr int Shift_Dialog = 143, Shift_X_Field = 1334, Shift_Y_Field = 1335, Shift_Last_X = 1336,
                     Shift_Last_Y = 1337;
inline constexpr int Normalize_Dialog = 146, Average_Monitor_Field = 1345, Normalization_Monitor_Field = 1346;

// x += dx, y += dy (points, ranges, excluded regions) of the chosen profiles.
void Offset_Profiles(const std::vector<int>& selection, float dx, float dy);
// x -> x g + w of the chosen profiles (points, range, excluded regions);
// y -> y g + w (points and range).
void Map_Profiles_X(const std::vector<int>& selection, float g, float w);
void Map_Profiles_Y(const std::vector<int>& selection, float g, float w);
// Profile i moved by (i - 1) (dx, dy), its ranges taken from its points.
void Stagger_Profiles(float dx, float dy);
// Every profile's y brought from its monitor to `monitor`, which becomes
// its monitor.
void Normalize_Profiles(float monitor);

// The dialogs: status 0 or -1 with the reason ("Cancelled" on cancel).
void Offset_Align_Dialog(bool& manual, std::vector<int>& selection, int& status, std::string& message);
void Scale_X_Dialog(bool& manual, std::vector<int>& selection, int& status, std::string& message);
void Scale_Y_Dialog(bool& manual, std::vector<int>& selection, int& status, std::string& message);
void Shift_Profiles_Dialog(int& status, std::string& message);
void Normalize_Monitor_Dialog(int& status, std::string& message);

}  // namespace Dravelin
