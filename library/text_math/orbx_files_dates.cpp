// Directory check and date stamps.
#include "text_math/orbx_files_dates.h"

#include <ctime>

#include "os/os.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"

namespace ORBX_Files_Dates {

// The trailing blanks are cut by hand, so a text of nothing but blanks ends with n at 0 and leaves
// before dir.back() is called, which needs a non-empty string.
bool Check_Directory(std::string_view name) {
  std::size_t n = name.size();
  while (n > 0 && name[n - 1] == ' ') --n;
  if (n == 0) return false;
  std::string dir(name.substr(0, n));
  if (dir.back() != OS::Separator()) dir += OS::Separator();
  return File_Units::Directory_Exists(dir);
}

Clock_Reading Read_Clock() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm t{};
  localtime_r(&ts.tv_sec, &t);
  // std::tm counts years from 1900 and months from 0, so 121 and 2 become 2021 and 3. The
  // nanoseconds are truncated, not rounded: 999999999 gives 999, which still fits the three-digit
  // field.
  return {t.tm_year + 1900,
          t.tm_mon + 1,
          t.tm_mday,
          t.tm_hour,
          t.tm_min,
          t.tm_sec,
          static_cast<int>(ts.tv_nsec / 1000000)};
}

namespace {

// The date and time after a lead text: "<lead>dd/mm/yyyy  Time: hh:mm:ss.sss".
std::string Stamp(std::string_view lead_format, const Clock_Reading& c) {
  // The lead is spliced in as a format item, so callers pass it with its own single quotes.
  std::string format = "(";
  format += lead_format;
  format += ",i2.2,'/',i2.2,'/',i4.4,'  Time: ',i2.2,':',i2.2,':',i2.2,'.',i3.3)";
  return Format_IO::Write(format, c.day, c.month, c.year, c.hour, c.minute, c.second,
                          c.millisecond);
}

}  // namespace

void Write_Date_Time(const Clock_Reading& now, std::optional<int> unit, std::string* text) {
  if (unit) {
    File_Units::Write_Line(*unit, "");
    File_Units::Write_Line(*unit, Stamp("' => Date: '", now));
  }
  if (text) {
    std::string s = Stamp("'#   Date: '", now);
    // A text of length 20 keeps just "#   Date: 05/03/2021"; the time is cut off.
    if (!text->empty()) s.resize(text->size(), ' ');
    *text = std::move(s);
  }
}

void Write_Date_Time() {}
void Write_Date_Time(int unit) { Write_Date_Time(Read_Clock(), unit, nullptr); }
void Write_Date_Time(std::string& text) { Write_Date_Time(Read_Clock(), std::nullopt, &text); }
void Write_Date_Time(int unit, std::string& text) { Write_Date_Time(Read_Clock(), unit, &text); }

}  // namespace ORBX_Files_Dates
