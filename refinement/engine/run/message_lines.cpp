// The line rule and the value lines that every build of the message
// services writes.
#include <string>

#include "engine/run/run_messages.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"

namespace Run_Services {

bool Has_Own_Prefix(std::string_view text) {
  return (!text.empty() && text[0] == '=') || (text.size() > 1 && text[1] == '=');
}

std::string Message_Line(std::string_view text, std::string_view prefix) {
  const std::string_view t = ORBX_Kit::Trim_Right(text);
  if (t.empty()) return {};
  if (Has_Own_Prefix(t)) return std::string(t);
  std::string line(prefix);
  line += t;
  return line;
}

std::string Value_Line(std::string_view text, int ival, float rval, int kind,
                       std::string_view real_format) {
  std::string line = Has_Own_Prefix(text) ? "   " : " =>";
  line += ORBX_Kit::Trim_Right(text);
  if (kind == 1 || kind == 3) line += Format_IO::Write("(i8)", ival);
  if (kind == 3) line += "and ";
  if (kind == 2 || kind == 3) line += Format_IO::Write(real_format, rval);
  // The windowed build holds the line in a 132-character buffer; the
  // engine's texts stay below that, and a longer line is written whole
  // rather than cut.
  return std::string(ORBX_Kit::Trim_Right(line));
}

}  // namespace Run_Services
