// The time report of a run.
#include <chrono>

#include "engine/run/run_messages.h"
#include "engine/run_services/run_files.h"
#include "engine/run_services/run_observer.h"
#include "engine/run_services/run_time.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"

namespace Run_Services {

namespace {

// Counts elapsed time, waits included, on a clock that setting the system time does not move. Its
// zero point is arbitrary, so only the difference of two readings means anything. Multiplying
// before dividing keeps the part below a second: 2500000 microseconds at rate 10000 give 25000
// ticks.
std::int64_t Clock_Ticks(std::int64_t rate) {
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::microseconds>(since).count() * rate / 1000000;
}

// Null stands for the built-in report, which Cpu_Time_Report then writes itself.
Time_Report_Writer& Report_Writer() {
  static Time_Report_Writer writer = nullptr;
  return writer;
}

}  // namespace

Run_Time_State& Run_Time() {
  static Run_Time_State state;
  return state;
}

std::string Seconds_Line(double seconds) {
  return Format_IO::Write("(a,f10.3,a)", "              CPU Time:", seconds, " seconds");
}

std::string Minutes_Line(double seconds) {
  // The 23 blanks match the width of the label in Seconds_Line, so both figures share a column; 90
  // seconds gives 1.500 here.
  return Format_IO::Write("(23x,f10.3,a)", seconds / 60.0, " minutes");
}

// The writer replaced is handed back so that a caller can put it back later; passing null returns
// to Write_Time_Report.
Time_Report_Writer Set_Time_Report_Writer(Time_Report_Writer writer) {
  const Time_Report_Writer previous = Report_Writer();
  Report_Writer() = writer;
  return previous;
}

void Write_Time_Report(double seconds, std::string_view minutes_file_prefix) {
  const int listing = Run_File_Unit(2);
  const int summary = Summary_Unit();
  const std::string time_line = Seconds_Line(seconds);
  Observer().Screen(" ");
  Observer().Screen(" ");
  Observer().Screen(time_line);
  for (int unit : {listing, summary}) {
    File_Units::Write_Line(unit, "");
    File_Units::Write_Line(unit, " ");
    File_Units::Write_Line(unit, time_line);
  }
  const std::string minutes_line = Minutes_Line(seconds);
  Observer().Screen(minutes_line);
  // The prefix goes to the listing and the summary only; the screen has already had the bare line.
  const std::string file_line = std::string(minutes_file_prefix) + minutes_line;
  for (int unit : {listing, summary}) File_Units::Write_Line(unit, file_line);
}

// Kind 1 must come before kind 2, which divides by the rate and subtracts the start that kind 1
// stored. Other kinds do nothing.
void Cpu_Time_Report(int kind) {
  Run_Time_State& t = Run_Time();
  if (kind == 1) {
    t.clock_rate = 10000;
    t.clock_start = Clock_Ticks(t.clock_rate);
  } else if (kind == 2) {
    std::string date, time;
    // Called for its effect on Run_Time(), whose date fields it renews; the two strings are
    // dropped.
    Date_Time_Text(date, time);
    const double seconds = static_cast<double>(Clock_Ticks(t.clock_rate) - t.clock_start) /
                           static_cast<double>(t.clock_rate);
    if (Report_Writer() != nullptr)
      Report_Writer()(seconds);
    else
      Write_Time_Report(seconds);
  }
}

}  // namespace Run_Services
