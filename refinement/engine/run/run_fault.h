// The one fault of a refinement run.
//
// A routine of the engine that cannot go on (a singular matrix, a hole in
// the normal matrix, a file that does not read, a request to stop) raises
// a Run_Fault: the lines to show on the screen, the lines for the listing
// and the summary, and the text of the stop box.  Nothing below the front
// ends ends the program or shows the box of a fault; the front end that
// started the run catches it and decides (Run_Driver::Close_Faulted_Run
// writes and closes the run's files, then the console program writes its
// line and the windowed program shows the box, and either ends with
// status 1).
//
// The readers' checked forms return the same record instead of raising it
// (Setup_Stop, Data_Stop), so that tests and fuzz targets read on.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Run_Services {

enum class Fault_Kind {
  // An error of the run's input or of its numbers: the listing and the
  // summary are kept, with the lines that say why.
  Error,
  // The user's request to stop: every file of the run is abandoned, so the
  // files of the run before it stay as they were.
  Interrupted,
  // A fault of the program itself (a slot index outside its table): the
  // files are abandoned as for a crash.
  Internal
};

struct Run_Fault {
  // The order of the first two fields is that of the readers' stop
  // records, which are this record: {{lines}, "box"} builds one.
  std::vector<std::string> Screen_Lines = {};   // shown in order before the box
  std::string Box_Text = {};                    // the stop box (a line on the console)
  std::vector<std::string> Listing_Lines = {};  // for the listing and the summary
  Fault_Kind Kind = Fault_Kind::Error;
  // Whether the console ends the screen lines with the box's text: not when
  // they are the whole report (the three lines of a failed allocation end
  // the program); the listing and the summary name the stop all the same.
  bool Box_On_Console = true;
  bool operator==(const Run_Fault&) const = default;
};

// Raises the fault (throws it); the front end catches it.
[[noreturn]] void Raise_Fault(Run_Fault fault);

// The fault of a stop box alone.
[[noreturn]] inline void Fatal_Stop(std::string_view box_text) {
  Raise_Fault({.Box_Text = std::string(box_text)});
}

}  // namespace Run_Services
