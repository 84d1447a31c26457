// The observer of the linked message build.
#include "engine/run_services/run_observer.h"

#include "engine/run_services/run_files.h"
#include "engine/run/progress_lines.h"
#include "engine/run/run_messages.h"
#include "text_math/file_units.h"

namespace Run_Services {

void Run_Observer::Screen(std::string_view text) { Screen_Message_Entry(text); }

void Run_Observer::Screen_Values(std::string_view text, int ival, float rval, int kind) {
  Screen_Message_Values(text, ival, rval, kind);
}

void Run_Observer::Warning_Box(std::string_view text) { Stop_Warning_Box(text); }

void Run_Observer::Listing(const std::string& line) {
  File_Units::Write_Line(Run_File_Unit(2), line);
}

// The summary takes only the lines that say why a run ended abnormally;
// a test that sets the records up without a summary leaves it out.
void Run_Observer::Summary(const std::string& line) {
  if (File_Units::Is_Connected(Summary_Unit())) File_Units::Write_Line(Summary_Unit(), line);
}

void Run_Observer::Terminal(const std::string& line) {
  File_Units::Write_Line(File_Units::Stdout_Unit, line);
}

void Run_Observer::Plot(int n) { Plot_Progress(n); }

void Run_Observer::Stop_File(int& cycle) { Check_Stop_File(cycle); }

void Run_Observer::User_Request(int& cycle) { Check_User_Request(cycle); }

Run_Observer& Message_Observer() {
  static Run_Observer observer;
  return observer;
}

namespace {

Run_Observer*& Current_Observer() {
  static Run_Observer* current = nullptr;
  return current;
}

}  // namespace

Run_Observer& Observer() {
  Run_Observer* const current = Current_Observer();
  return current != nullptr ? *current : Message_Observer();
}

Observer_Scope::Observer_Scope(Run_Observer& observer)
    : previous_(Current_Observer()),
      previous_sink_(Set_Progress_Sink([](std::string_view text) { Observer().Screen(text); })) {
  Current_Observer() = &observer;
}

Observer_Scope::~Observer_Scope() {
  Current_Observer() = previous_;
  Set_Progress_Sink(previous_sink_);
}

}  // namespace Run_Services
