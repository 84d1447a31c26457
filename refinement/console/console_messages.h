// The console build of the refinement engine's message services: every
// line is one record on Front_End().message_unit (6 the terminal, 34 the
// log of a sequential series or of a run with a log name, which then takes
// every line instead of the terminal).  The engine calls the interface of
// engine/run/run_messages.h; in this build
//
//   Screen_Message_Entry   runs Console_Message
//   Screen_Message_Values  Console_Message_Values
//   Stop_Warning_Box       Console_Stop_Message (a warning: stop 0)
//   Blank_Console_Answer   Read_Console_Line
//   Plot_Progress          Plot_Progress_Stub
//   Check_Stop_File        Check_Stop_File_Stub
//
// and Cpu_Time_Report (engine/run_services/run_time.h) writes its lines through
// Console_Message and this build's report writer (the minutes line after
// " => " on the listing and the summary too), which makes it the console's
// time report.
#pragma once

#include <string>
#include <string_view>

#include "engine/run/run_fault.h"

namespace Console_Front_End {

// A text with "=" as its first or second character as it stands, any other
// after " => " (blank, "=", ">", blank); an all-blank text as two blanks.
void Console_Message(std::string_view text);
// " =>" (or three blanks), the text, then by kind: 1 the integer (I8), 2
// the real (F16.4), 3 the integer, "and " and the real.
void Console_Message_Values(std::string_view text, int ival, float rval, int kind);
// The line of Console_Message; with stop not 0 the program's own stop: the
// fault of that box text (Run_Services::Fatal_Stop), which Console_Main
// ends the program on (its line, the run's files, exit status 1).
void Console_Stop_Message(std::string_view text, int stop);
// The fault's screen lines and its box text (unless the fault keeps it
// off the console) as lines of Console_Message.
void Console_Fault_Lines(const Run_Services::Run_Fault& fault);
// The end of a run stopped by a fault: the run's files closed
// (Run_Driver::Close_Faulted_Run), then Console_Fault_Lines; the exit
// status of the program (Run_Services::Fatal_Stop_Status).
int Console_Fault(const Run_Services::Run_Fault& fault);
// Blanks answer and reads one line of standard input into it; at the end
// of the input (an unattended run) the answer stays blank and the result
// is false.
bool Read_Console_Line(std::string& answer);
// The console draws no plot and reads no stop-request file: the control
// file's per-cycle options 4 and -4 cost nothing and change nothing here.
void Plot_Progress_Stub(int n);
void Check_Stop_File_Stub(int& cycle);
// The time report of Run_Services::Cpu_Time_Report on this build's lines.
void Cpu_Time_Console(int kind);

}  // namespace Console_Front_End
