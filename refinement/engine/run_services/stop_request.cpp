// Reading the stop-request file.
#include "engine/run_services/stop_request.h"

#include "engine/data_model/engine_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/run/run_messages.h"
#include "os/os.h"
#include "text_math/file_units.h"

namespace Run_Services {

namespace {

constexpr std::string_view File_Name = "kestrano.tmp";
constexpr std::size_t Line_Width = 256;

}  // namespace

// An unset or blank KESTRANO gives the bare file name, which resolves against the working
// directory.
std::string Stop_Request_File() {
  const auto dir = OS::Get_Env("KESTRANO");
  // A view into the text held by `dir`, which must therefore outlive it.
  const std::string_view d = dir ? ORBX_Kit::Trim_Right(*dir) : std::string_view{};
  if (d.empty()) return std::string(File_Name);
  return std::string(d) + OS::Separator() + std::string(File_Name);
}

// A missing file, no free unit, or a failed open or read all count as no request, so the run goes
// on.
Stop_Request Read_Stop_Request(std::string_view file_name) {
  if (!File_Units::File_Exists(file_name)) return Stop_Request::None;
  const int unit = File_Units::Free_Unit();
  if (unit < 0 || File_Units::Open(
                      unit, file_name,
                      {.status = File_Units::Status::Old, .action = File_Units::Action::Read}) != 0)
    return Stop_Request::None;
  std::string line;
  const int ios = File_Units::Read_Line(unit, line);
  // Closed before the read status is tested, so that a failed read also frees the unit.
  File_Units::Close(unit);
  if (ios != 0) return Stop_Request::None;
  // Cut before trimming: text past column 256 is ignored, and an empty line stays empty.
  const std::string_view request =
      ORBX_Kit::Trim_Right(ORBX_Kit::Trim_Left(std::string_view(line).substr(0, Line_Width)));
  // The whole trimmed text must match, capitals included.
  if (request == "KESTRANO STOP REQUIRED") return Stop_Request::Stop;
  if (request == "KESTRANO FINISH REQUIRED") return Stop_Request::Finish;
  return Stop_Request::None;
}

void Apply_Stop_Request(int& cycle) {
  switch (Read_Stop_Request(Stop_Request_File())) {
    case Stop_Request::Stop:
      Raise_Fault({.Box_Text = "KESTRANO INTERRUPTED", .Kind = Fault_Kind::Interrupted});
      break;
    case Stop_Request::Finish:
      // With NCY = 10 the caller's cycle becomes 11, past the last one.
      cycle = Data_Model::Global().NCY + 1;
      break;
    case Stop_Request::None:
      break;
  }
}

}  // namespace Run_Services
