// The progress and warning lines of the modules below the run's observer
// (the records, their dimensions and slot operations): Progress_Line sends
// a line to the sink in force.  The run's observer (Run_Services::
// Observer_Scope) makes itself the sink while a run has one, so that these
// lines reach the observer the front end or a test gave, as every other
// progress line does; with no sink the line goes to the linked message
// build (Screen_Message_Entry).
#pragma once

#include <string_view>

namespace Run_Services {

void Progress_Line(std::string_view text);

using Progress_Sink = void (*)(std::string_view text);
// Makes `sink` the one in force (nullptr: the message build); returns the
// one before, for the caller to restore.
Progress_Sink Set_Progress_Sink(Progress_Sink sink);

}  // namespace Run_Services
