// Time services of a run: the time report at its end, the date-and-time
// text of its listings, and the seed of the engine's uniform random
// numbers.
//
// The time of a run is measured on a monotonic clock of 1/10000-second
// ticks held in 64 bits, so it runs on through midnight, month ends and
// runs of any length.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "text_math/orbx_files_dates.h"

namespace Run_Services {

struct Run_Time_State {
  static constexpr std::size_t Date_Text_Width = 70;
  std::int64_t clock_start = 0;
  std::int64_t clock_rate = 10000;  // ticks per second
  // year, month, day, minutes from UTC, hour, minute, second, millisecond
  // of the last date query
  std::array<int, 8> date_values{};
  std::string date_text;  // "    Date: dd/mm/yyyy  Time: hh:mm:ss.sss"
};

Run_Time_State& Run_Time();

// Kind 1 sets the start mark; kind 2 writes the report of the time since
// then, by the writer of the linked build (Set_Time_Report_Writer; else
// Write_Time_Report as the windowed build writes it); any other kind does
// nothing.
void Cpu_Time_Report(int kind);
// The report itself: two blank message lines and the seconds line through
// the message services, then on the listing and the summary (the units of
// Open_Run_File kind 2) an empty line, a line holding one blank and the
// seconds line; then the minutes line to all three, on the listing and the
// summary after `minutes_file_prefix` (the console writes it there as it
// shows it, after " => ").
void Write_Time_Report(double seconds, std::string_view minutes_file_prefix = {});
// The report of kind 2 of a build whose lines differ; returns the writer
// before it (null: Write_Time_Report).
using Time_Report_Writer = void (*)(double seconds);
Time_Report_Writer Set_Time_Report_Writer(Time_Report_Writer writer);
// "              CPU Time:" and the seconds in F10.3, " seconds"; 23 blanks,
// the minutes in F10.3, " minutes".
std::string Seconds_Line(double seconds);
std::string Minutes_Line(double seconds);

// The date as 8 digits year-month-day and the time as hhmmss.sss; sets
// date_values and date_text.
void Date_Time_Text(std::string& date, std::string& time);
// The same from a given reading of the clock and offset from UTC.
void Date_Time_Text(const ORBX_Files_Dates::Clock_Reading& now, int minutes_from_utc,
                    std::string& date, std::string& time);

// Seeds the engine's uniform generator: from the clock when seed[0] is 0,
// else from seed[0] and seed[1] (the same two values give the same
// sequence).  The span holds at least two values.
void Init_Random_Seed(std::span<const int> seed);
// The next uniform random number on (0, 1): L'Ecuyer's combined
// multiplicative congruential generator (multipliers 40014 and 40692,
// moduli 2147483563 and 2147483399).
float Random_Uniform();

}  // namespace Run_Services
