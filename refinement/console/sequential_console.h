// Sequential series of the console program: one run per numbered data
// file with one starting control file, the series given on the argument
// line ("code data first last ynnnn [n] [numfile] [-temp file]") or, when
// the line is blank, asked on the terminal.  Every line of the runs goes
// to the log "<code>.log"; the terminal shows one chi-squared line per
// processed file and the final count.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/run_driver/sequential_series.h"

namespace Console_Front_End {

// The values, the numbering and the steps of a series are shared with the
// windowed build.
using Sequential_Series::Select_Int_Format_Seq;
using Sequential_Series::Series;
using Sequential_Series::Series_File_Name;
using Sequential_Series::Series_Number_Width;

// The series of an argument line as the console reads it; nullopt when the
// line is malformed (no blank after the code or the data code, or numbers
// that cannot be read).
std::optional<Series> Parse_Series_Line(std::string_view line);

// The exit status of the series: 0 when it processed a file and every run
// ended normally (a number without its data file is skipped silently);
// otherwise the status of a failed run, with the last words on the
// terminal saying so.  A malformed line, after its error line, and a run
// stopped by a fault, after one terminal line naming its data file, end
// the program: the fault is raised for Console_Main (whose lines go to the
// log).
int Sequential_Run_Console(std::string_view line);

}  // namespace Console_Front_End
