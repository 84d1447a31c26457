// The windowed build of the refinement engine's message services, on the
// window kit: progress lines go to the text pane of the main window (or,
// while a sequential series runs, to Front_End().message_unit), stops and
// warnings to modal boxes.  The engine calls the interface of
// engine/run/run_messages.h; Check_Stop_File reads the stop-request file
// (engine/run_services/stop_request.h).  The live plot (Plot_Progress) is drawn by
// the windowed program's plot and is not part of this library.
//
// Check_User_Request serves the window kit's pending messages while the
// cycles run, so that the window stays alive; no message ends the cycles
// (the stop-request file does), each waits, in its order, for the
// program's loop.
//
// Also here: the front end's own small routines.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/run/run_fault.h"

namespace Windowed_Front_End {

// The unit number that stands for the text pane: lines written to it
// (Front_End().message_unit) go to the pane, those to any other unit to
// that unit's file.
inline constexpr int Pane_Unit = 6;

// The kit window whose text pane receives the progress lines (the main
// program sets it when it opens its pane; 0, the root window, until then).
void Set_Message_Pane(int window);
int Message_Pane();

// Appends the text without trailing blanks and a line end at the end of the
// pane.
void Append_Pane_Text(std::string_view text);

// A modal box with the text, OK and the exclamation icon, titled "Error
// Message" or the given title (at most 80 characters).
void Error_Message_Box(std::string_view text, std::optional<std::string_view> title = std::nullopt);

// The modal box titled "Stop/Warning Box" with the stop icon and OK: the
// engine's warnings and the box of a run's fault.
void Stop_Box(std::string_view text);

// The stop box of a fatal condition: once the user has pressed OK the
// program ends, with nothing more shown.  The message loop ends (a run
// started from the menu) or is not entered (a run of the command line),
// and Windowed_Main returns Run_Services::Fatal_Stop_Status.
void Stop_Box_Ending_Program(std::string_view text);
// Whether a stop box has ended the program; cleared as the program starts.
bool Program_Stopped();
void Clear_Program_Stop();

// A run ended by `fault`, as the user sees it: the run's files closed
// (Run_Driver::Close_Faulted_Run), the fault's screen lines where the run's
// lines went, and its box, after which the program ends
// (Stop_Box_Ending_Program).
void Show_Run_Fault(const Run_Services::Run_Fault& fault);

// Runs `run` (a run or a series of runs) and shows its fault if it stops.
void Run_Showing_Faults(const std::function<void()>& run);

// Splits a name at its last separator: dir gets the name up to and
// including it (blank when there is none), file the rest without trailing
// blanks.
void Split_Path_Name(std::string_view name, std::string& dir, std::string& file);

}  // namespace Windowed_Front_End
