// What the sources of the windowed main program share.
#pragma once

#include <string>
#include <string_view>

#include "window_kit/window_kit.h"

namespace Windowed_Front_End::Internal {

// The data file of pattern 1 by the code's own name: the first of
// "<code>.dat", ".uxd", ".int", "1.int", ".udf", ".csv", ".xrdml" that
// exists sets the front end's data name (the code) and extension; false
// when none exists.
bool Find_Data_File_By_Code(const std::string& code);

// The data-file selector: on OK the chosen name sets the working
// directory, the data name and the extension (at most six characters with
// its point); on cancel both are blank and the result is false.
bool Choose_Data_File();

// Splits a data-file name at its last point into the front end's data name
// and extension of pattern 1 (".dat" when there is no point, when
// `default_dat`).
void Set_Data_File(std::string_view name, bool default_dat);

// Appends the separator when the directory is not blank and lacks it.
std::string With_Separator(std::string dir);

// The mode of the menu: "Sequential" or "Normal" checked.
void Show_Mode(bool sequential);

// The messages of the plot pane in the main loop: a left-button drag
// zooms, the right button restores the full range, an expose repaints the
// last picture and a resize draws it again.  Only once a control file is
// loaded.
void Plot_Message(const Window_Kit::Message& m);

}  // namespace Windowed_Front_End::Internal
