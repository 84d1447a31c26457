// Helpers shared by the writers of the final outputs.
#pragma once

#include <string>
#include <string_view>

#include "engine/run/run_fault.h"
#include "engine/run_services/run_files.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"

namespace Final_Output::Detail {

// Opens a run file by kind; a file that cannot be opened stops the run
// with the message that names it.
inline void Open_Checked(int kind, int d, int k) {
  Run_Services::Open_Run_File(kind, d, k);
  if (Run_Services::Run_Files().open_error != 0)
    Run_Services::Fatal_Stop(Run_Services::Run_Files().open_message);
}

// A record that cannot be written (a full disk, a file-size limit) stops
// the run with a message naming the file; the replacing opens then leave
// the older file in place.
inline void Write_Failed(int unit) {
  Run_Services::Fatal_Stop(" => Error writing file: " + File_Units::Unit_File_Name(unit) +
                           " Unit:" + std::to_string(unit) + " " + File_Units::Last_Error());
}
inline void Put(int unit, std::string_view line) {
  if (File_Units::Write_Line(unit, line) != 0) Write_Failed(unit);
}
template <class... A>
void Put(int unit, std::string_view layout, const A&... a) {
  for (const std::string& r : Format_IO::Write_Records(layout, a...)) Put(unit, std::string_view(r));
}
// Closes a unit whose file is complete; a close that fails (the last
// buffered records not written) stops the run like a write.
inline void Close_Checked(int unit) {
  if (!File_Units::Is_Connected(unit)) return;
  const std::string name = File_Units::Unit_File_Name(unit);
  if (File_Units::Close(unit) != 0)
    Run_Services::Fatal_Stop(" => Error writing file: " + name + " Unit:" + std::to_string(unit));
}

}  // namespace Final_Output::Detail
