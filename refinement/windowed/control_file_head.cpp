// The heads of control files as the windowed front end reads them.
#include "windowed/control_file_head.h"

#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>

#include "text_math/file_units.h"
#include "text_math/kit_text_bytes.h"

namespace Windowed_Front_End {

namespace {

// Both readings open the file on a unit, go down its lines from the top and return one
// Control_File_Head by value, closing the unit once it was opened. The scan looks for marker text
// anywhere in a line and stops without giving a reason; the load reading goes by where a line
// stands and what it begins with, and notes a fault with its line number.
constexpr int Head_Lines_Scanned = 10;

std::optional<int> First_Integer(const std::string& line) {
  int value = 0;
  // Extraction ends at the first character that cannot belong to the integer: "2 0 1" and "2.5"
  // both give 2, while a blank line, "abc" or a number too large for int gives nullopt.
  if (std::istringstream(line) >> value) return value;
  return std::nullopt;
}

}  // namespace

Control_File_Head Scan_Head_For_Command_Line(std::string_view file_name) {
  Control_File_Head head;
  const int unit = File_Units::Open_For_Reading(file_name);
  if (unit < 0) return head;
  head.opened = true;
  std::string line;
  for (int n = 0; n < Head_Lines_Scanned && File_Units::Read_Line(unit, line) == 0; ++n) {
    if (line.find("NPATT") != std::string::npos) {
      head.multi_pattern = true;
      break;
    }
    if (line.find("!Job") == std::string::npos) continue;
    std::string next;
    if (File_Units::Read_Line(unit, next) != 0) break;
    // The line after "!Job" counts towards the limit and is tested for a job code only. A "!Job"
    // on the tenth line still has the eleventh read.
    ++n;
    const std::optional<int> job = First_Integer(next);
    if (job && (std::abs(*job) == 2 || std::abs(*job) == 3)) {
      head.multi_pattern = head.own_data = true;
      break;
    }
  }
  File_Units::Close(unit);
  return head;
}

Control_File_Head Read_Head_For_Load(std::string_view file_name) {
  Control_File_Head head;
  const int unit = File_Units::Open_For_Reading(file_name);
  if (unit < 0) {
    head.fault =
        File_Units::Last_Error().empty() ? "it cannot be opened" : File_Units::Last_Error();
    return head;
  }
  head.opened = true;
  const auto fail = [&head](int line, std::string what) {
    head.fault_line = line;
    head.fault = std::move(what);
  };
  std::string line;
  int n = 0;
  for (;;) {
    const int ios = File_Units::Read_Line(unit, line);
    if (ios > 0) {
      // n counts the lines already read, so the one that failed is n + 1.
      fail(n + 1, File_Units::Last_Error());
      break;
    }
    if (ios < 0) {
      if (n == 0)
        fail(0, "the file is empty");
      else
        fail(n, "the file ends here, before the line of the job code");
      break;
    }
    ++n;
    if (ORBX_Kit::Holds_Binary_Bytes(line)) {
      fail(n, "binary data, not the text of a control file");
      break;
    }
    if (n == 1) {
      head.title_read = true;
      continue;
    }
    if (line.starts_with("!") || line.starts_with("W_PAT")) continue;
    if (line.starts_with("NPATT")) {
      head.multi_pattern = true;
      continue;
    }
    head.job = First_Integer(line);
    if (!head.job) fail(n, "the first line of values holds no job code (an integer)");
    break;
  }
  File_Units::Close(unit);
  return head;
}

}  // namespace Windowed_Front_End
