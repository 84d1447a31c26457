// What the pattern-file writers share: the shown position of a reflection
// (one rule for the zero and shift corrections in every file), the names
// of the files built from the run's code, and the bounds of the output.
#pragma once

#include <string>
#include <string_view>

#include "engine/data_model/record_declarations.h"

namespace Pattern_Files::Internal {

// The position at which reflection j of pattern p is drawn: its calculated
// position with the zero and shift corrections of the pattern's x unit
// (2theta: Zero and the displacement terms of the pattern and the phase;
// time of flight: the peak position of the profiles; energy: Dtt2/d^2,
// with Zero when `with_energy_zero`).
float Shown_Position(Data_Model::Engine_Records& R, int p, int j, bool with_energy_zero);

// The run's code, "_" and the pattern number when the run has several
// patterns, then `extension` (".pl1", ".agr").
std::string Run_File_Name(Data_Model::Engine_Records& R, int p, std::string_view extension);

// A real truncated toward zero into an integer, clipped to the integer range
// (NaN gives 0), so that a huge or undefined intensity writes asterisks
// rather than an undefined value.
int Truncated(double v);

// The date "dd/mm/yyyy" and the time "hh:mm:ss.s" of Date_Time_Text's two
// texts (the seconds cut, not rounded, to one decimal).
void Plot_Date_Time(std::string_view date8, std::string_view time10, std::string& date,
                    std::string& time);

}  // namespace Pattern_Files::Internal
