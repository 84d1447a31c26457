// The front-end record and the directory file.
#include "engine/run/front_end_state.h"

#include "os/os.h"
#include "text_math/file_units.h"
#include "text_math/kit_text.h"

namespace Run_Services {

// The record is built on the first call and lives until the program ends; callers share it by
// reference, so a change made through one call shows in the next.
Front_End_State& Front_End() {
  static Front_End_State state;
  return state;
}

std::string Directory_File_Name() {
  const auto home = OS::Get_Env("HOME");
  // A HOME of blanks alone counts as unset, and the empty name returned tells the caller there is
  // no directory file.
  if (!home || ORBX_Kit::Trim_Right(*home).empty()) return {};
  return OS::Join_Path(ORBX_Kit::Trim_Right(*home), ".kestrano_dir");
}

bool Write_Directory_File(std::string_view path, std::string_view work_dir,
                          std::string_view pcr_code) {
  const auto write = [&](int unit) {
    // The code is written only after the directory line succeeds, so the order of the two lines
    // holds.
    return File_Units::Write_Line(unit, ORBX_Kit::Trim_Right(work_dir)) == 0 &&
           File_Units::Write_Line(unit, ORBX_Kit::Trim_Right(pcr_code)) == 0;
  };
  return File_Units::Write_Replacing(path, write) == File_Units::Replace_Status::Replaced;
}

std::optional<std::string> Read_Directory_File(std::string_view path) {
  const int unit = File_Units::Free_Unit();
  if (unit < 0 || !File_Units::File_Exists(path)) return std::nullopt;
  if (File_Units::Open(
          unit, path, {.status = File_Units::Status::Old, .action = File_Units::Action::Read}) != 0)
    return std::nullopt;
  std::string line;
  const int ios = File_Units::Read_Line(unit, line);
  // Closed before the status is tested, so a failed read releases the unit too.
  File_Units::Close(unit);
  if (ios != 0) return std::nullopt;
  return std::string(ORBX_Kit::Trim_Right(line));
}

}  // namespace Run_Services
