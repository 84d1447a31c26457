// The file the writer replaces: written whole under a temporary name in the
// same directory and renamed over the old file only when every line is
// written and the file is closed, so that a failure keeps the old control
// file and leaves no half-written one.
#include <string>

#include "control_file_writer_internal.h"
#include "engine/control_file/control_file_writer.h"
#include "engine/run/front_end_state.h"
#include "engine/run/reading_errors.h"
#include "text_math/file_units.h"

namespace Control_File {

bool Write_Pcr_File() {
  const int nxt = Data_Model::Global().NXT;
  if (nxt == 0) return true;
  const std::string code(Writer::Trim_Right(Run_Services::Front_End().pcr_code));
  const std::string target = code + (nxt == 1 ? ".pcr" : ".new");
  const std::string text = Render_Pcr_File();
  if (!File_Units::Write_Replacing_Text(target, text)) {
    Run_Services::Set_Reading_Error({"Error opening file: " + target});
    return false;
  }
  return true;
}

}  // namespace Control_File
