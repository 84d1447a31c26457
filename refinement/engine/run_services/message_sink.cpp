// The recording build of the message services.
#include "engine/run_services/message_sink.h"

#include <cstdio>
#include <deque>

#include "engine/run/run_messages.h"
#include "engine/run_services/stop_request.h"
#include "text_math/file_units.h"
#include "text_math/kit_text.h"

namespace Run_Services {

namespace Message_Sink {

namespace {

struct Sink_State {
  std::vector<Record> records;
  std::deque<std::string> answers;
  bool echo = true;
};

Sink_State& Sink() {
  static Sink_State s;
  return s;
}

// Decides both what Add echoes and what Lines returns, so the two agree; answers, plots and stop
// checks are found in Records only.
bool Is_Line(Call c) { return c == Call::Entry || c == Call::Values || c == Call::Stop_Box; }

}  // namespace

// The echo comes first because the record is moved into the list afterwards and its line could no
// longer be relied on. The flush puts the line out even if the test aborts soon after.
void Add(Record r) {
  if (Sink().echo && Is_Line(r.call)) {
    std::fprintf(stderr, "%s\n", r.line.c_str());
    std::fflush(stderr);
  }
  Sink().records.push_back(std::move(r));
}

// The text is moved out before pop_front destroys its element. An empty queue gives an empty
// string and does not wait.
std::string Next_Answer() {
  auto& answers = Sink().answers;
  if (answers.empty()) return {};
  std::string a = std::move(answers.front());
  answers.pop_front();
  return a;
}

// This is the live list, not a copy: a later Add may move its elements and Clear empties it, so
// references into it should not be held across either.
const std::vector<Record>& Records() { return Sink().records; }

std::vector<std::string> Lines() {
  std::vector<std::string> lines;
  for (const Record& r : Sink().records)
    if (Is_Line(r.call)) lines.push_back(r.line);
  return lines;
}

// Drops unused answers too, but leaves the echo setting as it was.
void Clear() {
  Sink().records.clear();
  Sink().answers.clear();
}

void Queue_Answer(std::string answer) { Sink().answers.push_back(std::move(answer)); }

void Set_Echo(bool echo) { Sink().echo = echo; }

}  // namespace Message_Sink

using Message_Sink::Call;

void Screen_Message_Entry(std::string_view text) {
  Message_Sink::Add(
      {.call = Call::Entry, .text = std::string(text), .line = Message_Line(text, " =>")});
}

void Screen_Message_Values(std::string_view text, int ival, float rval, int kind) {
  Message_Sink::Add({.call = Call::Values,
                     .text = std::string(text),
                     .line = Value_Line(text, ival, rval, kind, "(g12.4)"),
                     .ival = ival,
                     .rval = rval,
                     .kind = kind});
}

void Stop_Warning_Box(std::string_view text) {
  Message_Sink::Add({.call = Call::Stop_Box,
                     .text = std::string(text),
                     .line = std::string(ORBX_Kit::Trim_Right(text))});
}

// The answer is recorded as well as returned, an empty one included, so a test can count how often
// the question was asked.
void Blank_Console_Answer(std::string& answer) {
  answer = Message_Sink::Next_Answer();
  Message_Sink::Add({.call = Call::Answer, .text = answer, .line = answer});
}

void Plot_Progress(int n) { Message_Sink::Add({.call = Call::Plot, .ival = n}); }

// The stop-request file acts as in the windowed build, so that the cycles'
// finish and stop requests can be tested.
void Check_Stop_File(int& cycle) {
  // Recorded before the request is applied, so the record holds the cycle as the caller passed it.
  Message_Sink::Add({.call = Call::Stop_Check, .ival = cycle});
  Apply_Stop_Request(cycle);
}

// Leaves its argument alone and adds no record.
void Check_User_Request(int&) {}

}  // namespace Run_Services
