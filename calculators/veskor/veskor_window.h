// Veskor's windowed front end: the one dialog through which everything is
// entered (Browse, Run, Help, Exit), shown in the root window, and the
// Info Window in which the runs write their reports.
#pragma once

#include <string>
#include <vector>

#include "calculators/veskor/veskor.h"

namespace Veskor {

inline constexpr int Main_Dialog = 102;

// Field ids of the dialog.
namespace Field {
inline constexpr int Code = 1008, Title = 1018, Cell = 1020, Lambda = 1022, System = 1005,
                     Centred = 1006, File = 1002, Browse = 1003, Format = 1024, Threshold = 1012,
                     Sigma = 1027, Max_Angle = 1010, Fwhm = 1015, Run = 1028, Exit = 1029, Help = 9;
}

// The program: start-up, the optional keyword file (first argument), the
// dialog's loop until Exit or the close request.  Returns the exit status.
int Veskor_Main(const std::vector<std::string>& arguments);

// The settings of the running program (for the tests).
Veskor_Settings& Settings();

// Writes the settings into the dialog's fields.
void Show_Cell_Fields();
// Reads the fields back into the settings; false (after the box) when the
// cell or another field cannot be read.
bool Check_Cell_Fields();

}  // namespace Veskor
