// The library's message routines: information, questions, warnings and
// errors shown to the user, and a scrolling "Info Window" pane for progress
// lines.
//
// Two builds share this interface and a program links one of them: the
// windowed build (orbx_messages_windowed.cpp) shows modal message boxes of
// the window kit; the console build writes lines to the terminal.
//
// Texts may carry trailing blanks (they are dropped wherever a text is shown
// or written); leading blanks stay.  Where a unit is given, the message is
// also written to that file unit as a framed block, one record per line,
// each beginning with one blank column:
//
//   Show_Info_Box      " ", " <text>", " "
//   Show_Warning_Box   "****", "**** WARNING: <text>", "****"
//   Show_Error_Box     "****", "**** ERROR: <text>", "****", " ",
//                      then "**** Subroutine: <routine>" when a routine is
//                      named, then, when fatal, an empty line and
//                      "**** The Program Will Stop Here."
//
// Show_Error_Box with a unit and fatal true ends the program after the box
// is closed and the block written: every file unit is flushed and closed
// and the program stops with exit status 0.  Without a unit the routine
// name and the fatal flag are ignored.  No other routine stops the program.
//
// The two question routines do not return the answer: the button that
// closed the last box is kept by the kit and read with Last_Pressed_Button
// (1 Yes or OK, 2 No, 0 Cancel); callers act when it is 1.
#pragma once

#include <optional>
#include <string_view>

namespace ORBX_Messages {

// Box "Information Message": OK only, information icon.
void Show_Info_Box(std::string_view text, std::optional<int> unit = std::nullopt);

// Yes/No box with the question icon; the title is cut after 80 characters
// (blank when absent).
void Ask_Question_Box(std::string_view text, std::optional<std::string_view> title = std::nullopt);

// Box "Warning Message": OK only, exclamation icon.
void Show_Warning_Box(std::string_view text, std::optional<int> unit = std::nullopt);

// Yes/No box with the stop icon; the title is cut after 80 characters.
void Ask_Stop_Question_Box(std::string_view text,
                           std::optional<std::string_view> title = std::nullopt);

// Box "Error Message": OK only, exclamation icon.
void Show_Error_Box(std::string_view text, std::optional<int> unit = std::nullopt,
                    std::optional<std::string_view> routine = std::nullopt,
                    std::optional<bool> fatal = std::nullopt);

// Appends the text as one line to the "Info Window" pane, opening the pane
// (half the screen high) on the first call.  Option 0 makes an editable
// pane, 1 a read-only one; any other option opens the window without a
// pane, so nothing is shown in it.
void Append_Info_Window_Text(std::string_view text, int option = 0);

// Closes the "Info Window" pane; the next append opens a new, empty one.
void Close_Info_Window();

// The button that closed the last message box: 1 Yes or OK, 2 No, 0 Cancel.
int Last_Pressed_Button();

}  // namespace ORBX_Messages
