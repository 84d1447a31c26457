// Writing a file under a temporary name and renaming it when complete.
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "orbx_viewer_files_internal.h"

namespace ORBX_Viewer_Files::Internal {

bool Write_Replacing(const std::string& file_name, File_Units::Form form,
                     const std::function<bool(int unit)>& write) {
  // The process number keeps two processes writing the same file from sharing a temporary one, and
  // the common directory lets the rename replace the name without copying.
  const std::string temporary = file_name + ".tmp" + std::to_string(::getpid());
  const int unit = File_Units::Free_Unit();
  File_Units::Open_Options options;
  options.status = File_Units::Status::Replace;
  options.action = File_Units::Action::Write;
  options.form = form;
  options.access = form == File_Units::Form::Unformatted ? File_Units::Access::Stream
                                                         : File_Units::Access::Sequential;
  if (unit < 0 || File_Units::Open(unit, temporary, options) != 0) return false;
  bool ok = write(unit);
  // Close stands before `ok` so that it runs even after a failed write. A failing close also
  // prevents the rename, which leaves the older file in place.
  ok = File_Units::Close(unit) == 0 && ok;
  std::error_code ec;
  if (ok) std::filesystem::rename(temporary, file_name, ec);
  if (!ok || ec) {
    std::filesystem::remove(temporary, ec);
    return false;
  }
  return true;
}

}  // namespace ORBX_Viewer_Files::Internal
