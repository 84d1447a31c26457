// The head of a control file as the launcher reads it before it starts a
// refinement: whether the run needs a data file of its code.  No window.
#include <cmath>

#include "launchers/wendrel/wendrel.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"

namespace Wendrel {

bool No_Data_File_Needed(const std::string& pcr) {
  const int unit = File_Units::Open_For_Reading(pcr);
  if (unit <= 0) return false;
  bool none = false;
  std::string line;
  for (int read = 0; read < 5 && !none && File_Units::Read_Line(unit, line) == 0; ++read) {
    const std::string head = line.substr(0, 20);
    if (head.find("NPATT") != std::string::npos) {
      none = true;
    } else if (head.find("!Job") != std::string::npos && File_Units::Read_Line(unit, line) == 0) {
      float job = 0.0f;
      if (Format_IO::Read_List(line, job) == 0 && std::abs(job) > 1.0f) none = true;
    }
  }
  File_Units::Close(unit);
  return none;
}

}  // namespace Wendrel
