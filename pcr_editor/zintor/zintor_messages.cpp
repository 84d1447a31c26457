// The editor's build of the engine's message services: the control-file
// reader's progress lines and warnings are not shown (the loading command
// reports the reader's errors, and its stops are caught there).
#include "engine/run/run_messages.h"

namespace Run_Services {

void Screen_Message_Entry(std::string_view) {}
void Screen_Message_Values(std::string_view, int, float, int) {}
void Stop_Warning_Box(std::string_view) {}
void Blank_Console_Answer(std::string& answer) { answer.clear(); }
void Plot_Progress(int) {}
void Check_Stop_File(int&) {}
void Check_User_Request(int&) {}

}  // namespace Run_Services
