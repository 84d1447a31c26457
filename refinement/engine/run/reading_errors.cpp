// The error list of a reading.
#include "engine/run/reading_errors.h"

namespace Run_Services {

void Set_Reading_Error(std::initializer_list<std::string_view> lines, int code) {
  Message_Buffer() = ORBX_Text::Format_Message_Record{};
  for (std::string_view line : lines) ORBX_Text::Append_Format_Message(line);
  Error_Code() = code;
}

void Append_Reading_Error(std::string_view line, int code) {
  ORBX_Text::Append_Format_Message(line);
  Error_Code() = code;
}

}  // namespace Run_Services
