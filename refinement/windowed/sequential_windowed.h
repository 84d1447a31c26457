// Sequential series of the windowed program: one run per numbered data
// file with one starting control file, given on an argument line (the
// command line or the saved series line) or, when the line is blank, in
// the dialog "Kestrano Sequential Options".  The runs write their lines to
// the log "<code>.log"; the text pane shows one chi-squared line per
// processed file and the final count.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/run_driver/sequential_series.h"
#include "window_kit/window_kit.h"

namespace Windowed_Front_End {

// Dialog 101 and its fields.
inline constexpr int Sequential_Dialog = 101;
inline constexpr int Field_Starting_Group = 1010;
inline constexpr int Field_Pcr_Code = 1007;
inline constexpr int Field_Browse = 1002;
inline constexpr int Field_Data_Group = 1006;
inline constexpr int Field_Data_Code = 1009;
inline constexpr int Field_Extension_Label = 1008;
inline constexpr int Field_Extension = 1011;
inline constexpr int Field_First_Label = 1012;
inline constexpr int Field_First = 1014;
inline constexpr int Field_Last_Label = 1013;
inline constexpr int Field_Last = 1015;
inline constexpr int Field_Options_Group = 1016;
inline constexpr int Field_Save_Prf = 1017;
inline constexpr int Field_Save_Hkl = 1018;
inline constexpr int Field_Save_Mic = 1019;
inline constexpr int Field_Save_Dis = 1020;
inline constexpr int Field_Save_Calc = 1001;

const Window_Kit::Dialog_Layout& Sequential_Dialog_Layout();

// The series of the dialog, or nullopt when the user cancelled it.  Browse
// puts the chosen control file, cut before its last point, into the code
// field; a blank extension becomes ".dat".
std::optional<Sequential_Series::Series> Sequential_Options_Dialog();

// The whole series; a malformed argument line ends the program after
// "Kestrano stopped!".
void Sequential_Run_Windowed(std::string_view line);

}  // namespace Windowed_Front_End
