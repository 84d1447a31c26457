// KestranoW, the windowed refinement program: start-up (system words,
// installation and working directories, the directory file, the window's
// size from the dimension file), the main window with its menu, its text
// pane for the progress lines and its graphics pane for the live plot, the
// command line (a control-file code and a data file, or a sequential
// series after "seq" or "cyc"), and the message loop with the menu, the
// zoom of the plot and the repaint.
//
// The program's logic lives here so that tests drive it through the window
// kit's test seam; main() only starts the kit and calls Windowed_Main.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Windowed_Front_End {

// Menu 30001 and its commands.
inline constexpr int Main_Menu = 30001;
inline constexpr int Load_Command = 40001;
inline constexpr int Run_Command = 40003;
inline constexpr int Exit_Command = 40004;
inline constexpr int Sequential_Command = 40005;
inline constexpr int Normal_Command = 40006;
inline constexpr int Edit_Pcr_Command = 40007;

// The program on the given command-line arguments (those after the
// program's name); returns its exit status: 0 when the user exits,
// Run_Services::Fatal_Stop_Status when a stop box has ended it.
int Windowed_Main(const std::vector<std::string>& args);

// The run that the menu mode asks for: a sequential series, or one run with
// the live plot after the program's banner on the text pane.
void Start_Run_Windowed();

// The menu command "Load": the control file and, unless the control file
// names its own data, the data file.  0 when a control file was chosen, -1
// when either selector was cancelled (or a ".new" file could not be copied
// whole).  A control file that does not open or read is named in a box and
// taken all the same: the run then stops at it.
int Select_Input_Files();

// The control-file code of a command-line argument: the text between the
// first and the last double quote when it has one, and the extension cut
// when it is "pcr" in one of the spellings "pcr", "PCR", "Pcr", "PCr".
std::string Code_Of_Argument(std::string_view argument);

// The window's size on a screen: each side times `shorten`, rounded.
int Shortened(int screen_pixels, float shorten);

}  // namespace Windowed_Front_End
