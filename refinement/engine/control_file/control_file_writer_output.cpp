// The file the writer replaces: written whole under a temporary name in the
// same directory and renamed over the old file only when every line is
// written and the file is closed, so that a failure keeps the old control
// file and leaves no half-written one.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "control_file_writer_internal.h"
#include "engine/control_file/control_file_writer.h"
#include "engine/run/front_end_state.h"
#include "engine/run/reading_errors.h"
#include "text_math/file_units.h"

namespace Control_File {

namespace {

// The text as the file `target`, replacing it only when complete.  (The
// other writers of whole files have their own copy of this rule until the
// file-unit layer offers one.)
bool Replace_File(const std::string& target, const std::string& text) {
  const std::string temporary = target + ".tmp" + std::to_string(::getpid());
  const int unit = File_Units::Free_Unit();
  if (unit < 1 || File_Units::Open(unit, temporary,
                                   {.status = File_Units::Status::Replace,
                                    .action = File_Units::Action::Write}) != 0)
    return false;
  bool written = true;
  std::size_t from = 0;
  while (written && from < text.size()) {
    std::size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    written = File_Units::Write_Line(unit, std::string_view(text).substr(from, end - from)) == 0;
    from = end + 1;
  }
  const bool closed = File_Units::Close(unit) == 0;
  std::error_code error;
  if (written && closed) std::filesystem::rename(temporary, target, error);
  if (!written || !closed || error) {
    std::filesystem::remove(temporary, error);
    return false;
  }
  return true;
}

}  // namespace

bool Write_Pcr_File() {
  const int nxt = Data_Model::Global().NXT;
  if (nxt == 0) return true;
  const std::string code(Writer::Trim_Right(Run_Services::Front_End().pcr_code));
  const std::string target = code + (nxt == 1 ? ".pcr" : ".new");
  const std::string text = Render_Pcr_File();
  if (!Replace_File(target, text)) {
    Run_Services::Set_Reading_Error({"Error opening file: " + target});
    return false;
  }
  return true;
}

}  // namespace Control_File
