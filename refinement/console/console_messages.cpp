// The console build of the message services.
#include "console/console_messages.h"

#include "engine/data_model/engine_limits.h"
#include "engine/run/front_end_state.h"
#include "engine/run/run_messages.h"
#include "engine/run_driver/run_driver.h"
#include "engine/run_services/run_time.h"
#include "text_math/file_units.h"

namespace Console_Front_End {

namespace {

int Unit() { return Run_Services::Front_End().message_unit; }

// The console writes the minutes line of the time report to the listing
// and the summary as it shows it, after " => ".
void Console_Time_Report(double seconds) { Run_Services::Write_Time_Report(seconds, " => "); }

// A program that links this build takes its time report for every run.
[[maybe_unused]] const bool Time_Report_Set =
    (Run_Services::Set_Time_Report_Writer(&Console_Time_Report), true);

}  // namespace

void Console_Message(std::string_view text) {
  const std::string line = Run_Services::Message_Line(text, " => ");
  File_Units::Write_Line(Unit(), line.empty() ? "  " : line);
}

void Console_Message_Values(std::string_view text, int ival, float rval, int kind) {
  File_Units::Write_Line(Unit(), Run_Services::Value_Line(text, ival, rval, kind, "(f16.4)"));
}

void Console_Stop_Message(std::string_view text, int stop) {
  // The program's own stop ends it in Console_Main, which writes the line.
  if (stop != 0) Run_Services::Fatal_Stop(text);
  Console_Message(text);
}

void Console_Fault_Lines(const Run_Services::Run_Fault& fault) {
  for (const std::string& line : fault.Screen_Lines) Console_Message(line);
  if (fault.Box_On_Console) Console_Message(fault.Box_Text);
}

int Console_Fault(const Run_Services::Run_Fault& fault) {
  Run_Driver::Close_Faulted_Run(fault);
  Console_Fault_Lines(fault);
  return Run_Services::Fatal_Stop_Status;
}

bool Read_Console_Line(std::string& answer) {
  answer.clear();
  std::string line;
  if (File_Units::Read_Line(File_Units::Stdin_Unit, line) != 0) return false;
  answer = line;
  return true;
}

void Plot_Progress_Stub(int) {}

void Check_Stop_File_Stub(int&) {}

void Cpu_Time_Console(int kind) { Run_Services::Cpu_Time_Report(kind); }

}  // namespace Console_Front_End

// The interface of the engine, on this build.
namespace Run_Services {

void Screen_Message_Entry(std::string_view text) { Console_Front_End::Console_Message(text); }

void Screen_Message_Values(std::string_view text, int ival, float rval, int kind) {
  Console_Front_End::Console_Message_Values(text, ival, rval, kind);
}

void Stop_Warning_Box(std::string_view text) { Console_Front_End::Console_Stop_Message(text, 0); }

void Blank_Console_Answer(std::string& answer) { Console_Front_End::Read_Console_Line(answer); }

void Plot_Progress(int n) { Console_Front_End::Plot_Progress_Stub(n); }

void Check_Stop_File(int& cycle) { Console_Front_End::Check_Stop_File_Stub(cycle); }

void Check_User_Request(int&) {}

}  // namespace Run_Services
