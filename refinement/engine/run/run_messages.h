// The message services of the refinement engine: one interface, three
// builds.  Engine code calls only the routines below; a program links one
// build:
//
//   refinement_windowed   the text pane and the modal boxes of the window kit
//   refinement_console    the terminal, or the log file of a console run
//   run_message_sink      tests: records every message and answer
//
// Line rule of every build: a text whose first or second character is "="
// is written as it is; any other text gets a prefix, " =>" in the windowed
// build and " => " on the console.  Trailing blanks are never written; an
// all-blank text is an empty line in the pane and a record of two blanks on
// a file unit.  Lines go to the text pane when Front_End().message_unit is 6
// in the windowed build, otherwise to that file unit.
//
// The shared pieces of the builds (the line rule and the value lines) are
// here too, so that the three builds write the same texts.
#pragma once

#include <string>
#include <string_view>

#include "engine/run/run_fault.h"
#include "text_math/file_units.h"

namespace Run_Services {

// ---- the interface (defined by the build a program links) --------------------

// One progress or warning line.
void Screen_Message_Entry(std::string_view text);
// One line of a text and a number: kind 1 the integer, 2 the real, 3 the
// integer, "and " and the real; any other kind the text alone.
void Screen_Message_Values(std::string_view text, int ival, float rval, int kind);
// Shows the text (a modal box titled "Stop/Warning Box" in the windowed
// build, a line on the console) and returns: a warning.  A stop is a
// Run_Fault (run_fault.h), whose box the front end shows.
void Stop_Warning_Box(std::string_view text);
// The answer to the one question the engine asks (the data file of pattern
// 1): blank in the windowed build, a line of standard input on the console.
void Blank_Console_Answer(std::string& answer);
// The per-cycle hooks of the cycle loops: the live plot and the
// stop-request file (nothing on the console).
void Plot_Progress(int n);
void Check_Stop_File(int& cycle);
// The user's request, made while the cycles run, to end them after the
// current cycle (the windowed build's menu command): sets `cycle` past
// NCY.  Called after every cycle whatever the control file asks; nothing
// on the console.
void Check_User_Request(int& cycle);

// ---- shared by the builds ----------------------------------------------------

// Exit status of a program whose run stopped on a fault or ended
// abnormally.
inline constexpr int Fatal_Stop_Status = 1;

// True when the text's first or second character is "=": it is written as
// it stands, without prefix.
bool Has_Own_Prefix(std::string_view text);
// The line of the line rule: the text without trailing blanks, after
// `prefix` unless Has_Own_Prefix (empty for an all-blank text).
std::string Message_Line(std::string_view text, std::string_view prefix);
// The value line of Screen_Message_Values: " =>" (or three blanks for a
// text with its own prefix), the text without trailing blanks, then the
// numbers by kind: integers in 8 characters (I8), reals by `real_format`
// ("(g12.4)" windowed, "(f16.4)" console); trailing blanks dropped.
std::string Value_Line(std::string_view text, int ival, float rval, int kind,
                       std::string_view real_format);

}  // namespace Run_Services
