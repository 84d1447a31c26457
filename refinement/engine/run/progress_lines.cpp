// The sink of the progress lines below the run's observer.
#include "engine/run/progress_lines.h"

#include "engine/run/run_messages.h"

namespace Run_Services {

namespace {

Progress_Sink& Sink_In_Force() {
  static Progress_Sink sink = nullptr;
  return sink;
}

}  // namespace

void Progress_Line(std::string_view text) {
  const Progress_Sink sink = Sink_In_Force();
  if (sink != nullptr)
    sink(text);
  else
    Screen_Message_Entry(text);
}

Progress_Sink Set_Progress_Sink(Progress_Sink sink) {
  const Progress_Sink previous = Sink_In_Force();
  Sink_In_Force() = sink;
  return previous;
}

}  // namespace Run_Services
