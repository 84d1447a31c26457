// The main window's side of the x-spaces: the one writer of the present
// x-space with its axis titles and X space menu, the admission of a newly
// read profile, the conversion of every loaded profile, and the dialogs of
// the wavelengths and time-of-flight constants.
#pragma once

#include <string>
#include <string_view>

#include "profile_list.h"

namespace Dravelin {

// Dialogs and their fields.
inline constexpr int Lambda_Prompt_Dialog = 124, Dtt_Prompt_Dialog = 134;
inline constexpr int Prompt_File = 1315, Prompt_Lambda = 1314, Prompt_Dtt1 = 1316,
                     Prompt_Dtt2 = 1317;
inline constexpr int Lambda_Grid_Dialog = 129, Lambda_Grid = 1305, Lambda_Set_Value = 1327;
inline constexpr int Dtt_Grid_Dialog = 135, Dtt_Grid = 1318, Dtt_Set_1 = 1306, Dtt_Set_2 = 1307;
inline constexpr int Set_All_Button = 1328;

// Sets the present x-space, the two axis titles and the X space menu.
void Set_Axis_Titles(std::string_view space, bool marker = false);
// Admits a newly read profile into the present x-space, converting it
// when it joins a derived space; failed false and "noerror" when kept as
// it is, failed false and the message untouched after a conversion, failed
// true and the reason when refused.
void Add_Profile_Checked(Diffraction_Pattern& profile, Profile_Companion& companion, bool& failed,
                         std::string& message);
// Converts every loaded profile into the target space ("2theta", "TOF",
// "d-space", "q-space", "s-space"); ierr 0, or -1 with the reason.
void Convert_XSpace(std::string_view target, int& ierr, std::string& message);
// The checks of every profile before a conversion, with the correction grid.
void Check_All_Wavelengths(int& ierr, std::string& message);
void Check_All_Dtt(int& ierr, std::string& message);
// The menu dialogs: ierr 0 after OK, -1 after Cancel.
void Change_Wavelength_Dialog(int& ierr);
void Change_Dtt_Dialog(int& ierr);
// The prompts of one profile: false when cancelled.
bool Prompt_Profile_Wavelength(Diffraction_Pattern& profile, std::string_view file);
bool Prompt_Profile_Dtt(Diffraction_Pattern& profile, std::string_view file);
// The X space menu's commands (40042, 40043, 40017, 40089, 40081, 40087,
// 40088): false for any other command.
bool X_Space_Command(int command);

}  // namespace Dravelin
