// The test build of the message services: every message, box and answer is
// recorded, with the line that the windowed pane would show; answers to
// the console question are taken from a queue.  Each line is also written
// to standard error, so that the log of a failed test shows what the run
// said.  A stop is the run's fault (run_fault.h), which the test catches.
//
// Linked by tests and fuzz targets in place of a front end's build.  The
// stop-request check reads the stop-request file as the windowed build
// does.
#pragma once

#include <string>
#include <vector>

namespace Run_Services::Message_Sink {

enum class Call { Entry, Values, Stop_Box, Answer, Plot, Stop_Check };

struct Record {
  Call call = Call::Entry;
  std::string text{};  // the text as given
  std::string line{};  // the line as the windowed pane shows it
  int ival = 0;
  float rval = 0.0f;
  int kind = 0;  // of Values
};

const std::vector<Record>& Records();
// The lines of the Entry, Values and Stop_Box records, in order.
std::vector<std::string> Lines();
void Clear();
// Answers to Blank_Console_Answer, taken in order (blank when none is left).
void Queue_Answer(std::string answer);
// Whether lines also go to standard error (on unless turned off).
void Set_Echo(bool echo);

// The build's own: one record more, and the next queued answer.
void Add(Record r);
std::string Next_Answer();

}  // namespace Run_Services::Message_Sink
