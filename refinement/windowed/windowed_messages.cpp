// The windowed build of the message services.
#include "windowed/windowed_messages.h"

#include <vector>

#include "engine/data_model/engine_limits.h"
#include "engine/run/front_end_state.h"
#include "engine/run/run_messages.h"
#include "engine/run_driver/run_driver.h"
#include "engine/run_services/stop_request.h"
#include "os/os.h"
#include "text_math/file_units.h"
#include "window_kit/window_kit.h"

namespace Windowed_Front_End {

namespace {

namespace wk = Window_Kit;

constexpr std::size_t Title_Width = 80;

int& Pane_Window() {
  static int window = 0;
  return window;
}

bool& Stopped() {
  static bool stopped = false;
  return stopped;
}

// A line to the pane, or a record to the message unit ("  " for an empty
// line, as a record may not be empty there).
void Send_Line(const std::string& line) {
  const int unit = Run_Services::Front_End().message_unit;
  if (unit == Pane_Unit)
    Append_Pane_Text(line);
  else
    File_Units::Write_Line(unit, line.empty() ? "  " : line);
}

}  // namespace

void Set_Message_Pane(int window) { Pane_Window() = window; }
int Message_Pane() { return Pane_Window(); }

void Append_Pane_Text(std::string_view text) {
  const int pane = Pane_Window();
  std::string line(ORBX_Kit::Trim_Right(text));
  line += "\r\n";
  wk::Insert_Pane_Text(pane, wk::Pane_Text_Length(pane) + 1, line);
}

void Error_Message_Box(std::string_view text, std::optional<std::string_view> title) {
  const std::string_view t = title ? Data_Model::Cut_Field(*title, Title_Width) : "Error Message";
  wk::Message_Box(wk::Box_Buttons::OK, wk::Box_Icon::Exclamation, text, t, 1);
}

void Stop_Box(std::string_view text) {
  wk::Message_Box(wk::Box_Buttons::OK, wk::Box_Icon::Stop, text, "Stop/Warning Box", 1);
}

void Stop_Box_Ending_Program(std::string_view text) {
  Stop_Box(text);
  Stopped() = true;
  // Inside the message loop (a run started from the menu) the loop ends
  // with the command; before it (a run of the command line) it is never
  // entered.
  wk::End_Message_Loop();
}

bool Program_Stopped() { return Stopped(); }

void Clear_Program_Stop() { Stopped() = false; }

void Show_Run_Fault(const Run_Services::Run_Fault& fault) {
  Run_Driver::Close_Faulted_Run(fault);
  for (const std::string& line : fault.Screen_Lines) Run_Services::Screen_Message_Entry(line);
  Stop_Box_Ending_Program(fault.Box_Text);
}

void Run_Showing_Faults(const std::function<void()>& run) {
  try {
    run();
  } catch (const Run_Services::Run_Fault& fault) {
    Show_Run_Fault(fault);
  }
}

void Split_Path_Name(std::string_view name, std::string& dir, std::string& file) {
  const std::string_view n = ORBX_Kit::Trim_Right(name);
  const std::size_t cut = n.rfind(OS::Separator());
  if (cut == std::string_view::npos) {
    dir.clear();
    file = n;
    return;
  }
  dir = n.substr(0, cut + 1);
  file = n.substr(cut + 1);
}

}  // namespace Windowed_Front_End

// The interface of the engine, on this build.
namespace Run_Services {

void Screen_Message_Entry(std::string_view text) {
  Windowed_Front_End::Send_Line(Message_Line(text, " =>"));
}

void Screen_Message_Values(std::string_view text, int ival, float rval, int kind) {
  Windowed_Front_End::Send_Line(Value_Line(text, ival, rval, kind, "(g12.4)"));
}

void Stop_Warning_Box(std::string_view text) { Windowed_Front_End::Stop_Box(text); }

void Blank_Console_Answer(std::string& answer) { answer.clear(); }

void Check_Stop_File(int& cycle) { Apply_Stop_Request(cycle); }

void Check_User_Request(int&) {
  namespace wk = Window_Kit;
  std::vector<wk::Message> waiting;
  while (const std::optional<wk::Message> m = wk::Poll_Message()) waiting.push_back(*m);
  for (const wk::Message& m : waiting) wk::Post_Message(m);
}

}  // namespace Run_Services
