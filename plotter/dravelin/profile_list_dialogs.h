// The dialogs over the whole list of profiles: delete, sort and show.
#pragma once

#include <vector>

namespace Dravelin {

inline constexpr int Delete_Dialog = 138, Delete_Grid = 1220, Delete_Select_All = 1409, Delete_Deselect_All = 1410;
inline constexpr int Sort_Dialog = 142, Sort_Grid = 1290, Sort_Key_Radio = 1020, Sort_Order_Radio = 1229,
                     Sort_Apply = 1320;
inline constexpr int Show_Dialog = 119, Show_Group = 1032, Show_Ycalc_Box = 1040, Show_Ydif_Box = 1042,
                     Show_Refl_Box = 1044, Show_Grid = 1033, Show_Select_All = 1043, Show_Deselect_All = 1408;

inline constexpr int Play_Dialog = 147, Play_Speed = 1347, Play_Start = 1348, Play_Stop = 1349,
                     Play_First = 1350, Play_Step = 1354, Play_Leave = 1351, Play_Repeat = 1353,
                     Play_Reverse = 1355, Play_Name = 1315, Play_Title = 1352, Play_Position = 1221,
                     Play_Slow_End = 1356, Play_Fast_End = 1357;  // the speed's end labels
inline constexpr int Play_Timer = 147;

void Delete_Profiles();
// The profiles shown one after another, on the kit's timer every 10000 /
// speed milliseconds, or step by step; the display flags and curve styles
// come back on leaving.
void Play_Profiles_Dialog();
// The next position of a step: forward or back, wrapping round with
// "Auto repeat"; 0 when the end is reached without it.
int Next_Play_Position(int position, int count, bool reverse, bool repeat);
void Sort_Profiles_Dialog();
void Sort_Profiles_Grid_Fill();
void ShowProfile_Config();
// The ticked profiles (1-based numbers, increasing) removed, the others
// keeping their order.
void Remove_Profiles(const std::vector<int>& ticked);

}  // namespace Dravelin
