// The error list of a reading.
#include "engine/run/reading_errors.h"

#include "text_math/kit_text.h"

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

std::array<std::string, 2> Lone_Carriage_Return_Lines(std::string_view file_name) {
  return {" => The file " + std::string(ORBX_Kit::Trim_Right(file_name)) +
              " has lines that end in a carriage return alone (no line feed)",
          " => Save it with line feeds (LF or CR LF) at the ends of its lines and run again"};
}

}  // namespace Run_Services
