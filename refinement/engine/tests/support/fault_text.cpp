// The text of a run's fault (a test links run_message_sink to use it).
#include "fault_text.h"

#include <algorithm>

#include "engine/run_services/message_sink.h"
#include "engine/run/run_fault.h"
#include "engine/run/run_messages.h"
#include "text_math/kit_text.h"

namespace Engine_Test {

// Runs a callback and turns the Run_Fault it throws into one text, with the lines the message sink
// recorded during the call ahead of the fault's own.
std::string Fault_Text(const std::function<void()>& run) {
  namespace sink = Run_Services::Message_Sink;
  const std::size_t first = sink::Records().size();
  try {
    run();
  } catch (const Run_Services::Run_Fault& fault) {
    std::string text;
    const auto& records = sink::Records();
    // If run() cleared the sink, fewer records than before may be left, and the min keeps the
    // start in range. With 5 records before and 8 after, indexes 5 to 7 are read.
    for (std::size_t i = std::min(first, records.size()); i < records.size(); ++i)
      if (records[i].call == sink::Call::Entry || records[i].call == sink::Call::Values ||
          records[i].call == sink::Call::Stop_Box)
        text += records[i].line + "\n";
    for (const std::string& line : fault.Screen_Lines)
      text += Run_Services::Message_Line(line, " =>") + "\n";
    text += std::string(ORBX_Kit::Trim_Right(fault.Box_Text)) + "\n";
    return text;
  }
  return "no fault was raised";
}

}  // namespace Engine_Test
