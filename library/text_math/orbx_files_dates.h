// Directory check and date stamps.
//
// Check_Directory tells whether a directory exists (the raw-data readers
// test their data directories with it).  Write_Date_Time stamps a listing
// or a file header with the local date and time:
//   on a unit:  an empty line, then " => Date: 05/03/2021  Time: 09:07:41.250"
//   as text:    "#   Date: 05/03/2021  Time: 09:07:41.250" (40 characters)
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ORBX_Files_Dates {

// True when `name` (trailing blanks ignored) names an existing directory;
// a separator is appended before the inquiry when the name lacks one.
// False for a blank name.
bool Check_Directory(std::string_view name);

// One reading of the local clock.
struct Clock_Reading {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};
Clock_Reading Read_Clock();

// The stamp text goes into a fixed-length text: a non-empty `text` keeps
// its length (the stamp is cut or blank-padded to it); an empty one
// receives the whole 40-character stamp.
void Write_Date_Time();                             // nothing is produced
void Write_Date_Time(int unit);                     // the two records on `unit`
void Write_Date_Time(std::string& text);            // the stamp text only
void Write_Date_Time(int unit, std::string& text);  // both, from one reading
// As above, from a given reading of the clock.
void Write_Date_Time(const Clock_Reading& now, std::optional<int> unit, std::string* text);

}  // namespace ORBX_Files_Dates
