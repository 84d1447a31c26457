// The dialogs that edit the profiles' excluded regions: the administration
// dialog (a tree of the profiles and their regions, with deletions) and the
// insertion of one region into the profiles the user ticks.
#pragma once

#include <string>

namespace Dravelin {

inline constexpr int Excl_Admin_Dialog = 110;
inline constexpr int Excl_Tree = 1319, Excl_Insert_Button = 1324, Excl_Delete_Button = 1322,
                     Excl_Delete_All_Button = 1323;
inline constexpr int Excl_Insert_Dialog = 121;
inline constexpr int Excl_Grid = 1228, Excl_From = 1225, Excl_To = 1224, Excl_Select_All = 1332,
                     Excl_Deselect_All = 1333;

// The administration dialog until the user leaves it.
void ExclRegions_Admin();
// The insertion dialog once, proposing the bounds x1 and x2 (in either
// order): status 0 when the region went to the ticked profiles, -1 with
// the reason ("Cancelled" among them) otherwise.
void ExclRegions_Insert(float x1, float x2, int& status, std::string& message);
// The tree of the administration dialog rebuilt from the profile list.
void ExclRegions_Tree_Refill();
// The label of region j (from 1) of a tree: "( 1)     30.0000 /     32.5000".
std::string Excluded_Region_Label(int j, float low, float high);
// Region j (from 1) of profile k removed, the later ones moving down; with
// j = 0 every region of the profile, the bounds cleared.
void Delete_Excluded_Region(int k, int j);

}  // namespace Dravelin
