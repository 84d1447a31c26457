// The date-and-time text that heads the listings and files of a run.
#include <ctime>

#include "engine/run_services/run_time.h"
#include "text_math/format_io.h"

namespace Run_Services {

// Formats a reading given by the caller and also stores it in Run_Time(), so each call replaces
// the date kept there.
void Date_Time_Text(const ORBX_Files_Dates::Clock_Reading& now, int minutes_from_utc,
                    std::string& date, std::string& time) {
  Run_Time_State& t = Run_Time();
  // The order is that of the Fortran DATE_AND_TIME values, with the offset from UTC in fourth
  // place.
  t.date_values = {now.year, now.month,  now.day,    minutes_from_utc,
                   now.hour, now.minute, now.second, now.millisecond};
  // 5 March 2024 gives "20240305", and 14:07:09 with 45 milliseconds gives "140709.045" below.
  date = Format_IO::Write("(i4.4,2i2.2)", now.year, now.month, now.day);
  time = Format_IO::Write("(3i2.2,'.',i3.3)", now.hour, now.minute, now.second, now.millisecond);
  t.date_text = Format_IO::Write(
      "('    Date: ',i2.2,'/',i2.2,'/',i4.4,'  Time: ',i2.2,':',i2.2,':',i2.2,'.',i3.3)", now.day,
      now.month, now.year, now.hour, now.minute, now.second, now.millisecond);
}

void Date_Time_Text(std::string& date, std::string& time) {
  const ORBX_Files_Dates::Clock_Reading now = ORBX_Files_Dates::Read_Clock();
  const std::time_t seconds = std::time(nullptr);
  std::tm local{};
  localtime_r(&seconds, &local);
  // tm_gmtoff is in seconds east of UTC, summer time included: 7200 becomes 120 minutes.
  Date_Time_Text(now, static_cast<int>(local.tm_gmtoff / 60), date, time);
}

}  // namespace Run_Services
