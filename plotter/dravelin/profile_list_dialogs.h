// The dialogs over the whole list of profiles: delete, sort and show.
#pragma once

#include <vector>

namespace Dravelin {

inline constexpr int Delete_Dialog = 138, Delete_Grid = 1220, Delete_Select_All = 1409, Delete_Deselect_All = 1410;
inline constexpr int Sort_Dialog = 142, Sort_Grid = 1290, Sort_Key_Radio = 1020, Sort_Order_Radio = 1229,
                     Sort_Apply = 1320;
inline constexpr int Show_Dialog = 119, Show_Group = 1032, Show_Ycalc_Box = 1040, Show_Ydif_Box = 1042,
                     Show_Refl_Box = 1044, Show_Grid = 1033, Show_Select_All = 1043, Show_Deselect_All = 1408;

void Delete_Profiles();
void Sort_Profiles_Dialog();
void Sort_Profiles_Grid_Fill();
void ShowProfile_Config();
// The ticked profiles (1-based numbers, increasing) removed, the others
// keeping their order.
void Remove_Profiles(const std::vector<int>& ticked);

}  // namespace Dravelin
