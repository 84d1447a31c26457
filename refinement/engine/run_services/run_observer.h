// The observer of a run: every line the cycle loop shows or lists and the
// hooks it calls after each cycle go through one Run_Observer, so that the
// stages of a cycle compute and return their results and only the loop's
// report turns them into text; the set-up, the readers and the outputs
// send their progress lines to the same observer (Observer()).  The front ends and the tests each
// give one to the run (Run_Driver::Run_Refinement, Least_Squares::
// Lsq_Cycles); Message_Observer() is the observer of the message build the
// program links (its screen lines, boxes, plot and stop checks) with the
// run's listing and summary units.
#pragma once

#include <string>
#include <string_view>

namespace Run_Services {

class Run_Observer {
 public:
  virtual ~Run_Observer() = default;
  // A progress or warning line; a line of a text and a number (kinds as
  // Screen_Message_Values).
  virtual void Screen(std::string_view text);
  virtual void Screen_Values(std::string_view text, int ival, float rval, int kind);
  // A warning box; the run goes on.
  virtual void Warning_Box(std::string_view text);
  // A line of the listing (".out"), of the summary (".sum"), of standard
  // output (the matrix listings that ask for it).
  virtual void Listing(const std::string& line);
  virtual void Summary(const std::string& line);
  virtual void Terminal(const std::string& line);
  // The hooks after a cycle: the live plot, the stop-request file and the
  // user's request to finish (which may set `cycle` past NCY).
  virtual void Plot(int n);
  virtual void Stop_File(int& cycle);
  virtual void User_Request(int& cycle);
};

// The observer of the linked message build.
Run_Observer& Message_Observer();

// The observer of the run in progress: the one given to the run
// (Run_Driver::Run_Refinement, Least_Squares::Lsq_Cycles) while it runs,
// else Message_Observer().  The set-up, the readers and the outputs send
// their progress and warning lines to it.
Run_Observer& Observer();

// Makes an observer the run's for the extent of the scope (the one before
// it comes back at its end); the progress lines of the modules below this
// one (Progress_Line, engine/run/progress_lines.h) go to it meanwhile.
class Observer_Scope {
 public:
  explicit Observer_Scope(Run_Observer& observer);
  ~Observer_Scope();
  Observer_Scope(const Observer_Scope&) = delete;
  Observer_Scope& operator=(const Observer_Scope&) = delete;

 private:
  Run_Observer* previous_;
  void (*previous_sink_)(std::string_view);
};

}  // namespace Run_Services
