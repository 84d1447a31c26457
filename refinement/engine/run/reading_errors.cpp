// The error list of a reading.
#include "engine/run/reading_errors.h"

#include <algorithm>
#include <cctype>

#include "text_math/kit_text.h"

namespace Run_Services {

namespace {

// Whether a message names its line: "line" followed by a number ("at
// line: 12", ", line 12").
bool Names_A_Line(std::string_view message) {
  const std::string l = ORBX_Text::Lower_Case_Copy(message);
  for (std::size_t at = l.find("line"); at != std::string::npos; at = l.find("line", at + 1)) {
    const std::size_t digit = l.find_first_not_of(": ", at + 4);
    // At least one colon or blank must stand between the word and the digit. In "at line: 12" the
    // word starts at 3 and the digit is found at 9, past 7, so it counts; "line12" does not.
    if (digit != std::string::npos && digit > at + 4 &&
        std::isdigit(static_cast<unsigned char>(l[digit])))
      return true;
  }
  return false;
}

}  // namespace

void Set_Reading_Error(std::initializer_list<std::string_view> lines, int code) {
  // The list is emptied first because the appends below add to this same shared record.
  Message_Buffer() = ORBX_Text::Format_Message_Record{};
  for (std::string_view line : lines) ORBX_Text::Append_Format_Message(line);
  Error_Code() = code;
}

void Append_Reading_Error(std::string_view line, int code) {
  ORBX_Text::Append_Format_Message(line);
  Error_Code() = code;
}

std::span<const std::string> Reading_Error_Lines() {
  const ORBX_Text::Format_Message_Record& buffer = Message_Buffer();
  // The clamp keeps the span inside the array whatever Count holds; a negative count gives an
  // empty span. The result is a view of the shared record, so a later Set_Reading_Error changes
  // what it shows.
  return std::span<const std::string>(buffer.Lines)
      .first(static_cast<std::size_t>(std::clamp(buffer.Count, 0, static_cast<int>(buffer.Lines.size()))));
}

std::optional<std::string> Reading_Place_Line(std::string_view file_name,
                                              std::span<const std::string> messages) {
  bool line_named = false;
  for (const std::string& l : messages) {
    // An empty file name is found in any message, so it gives nullopt as soon as there is one.
    if (l.find(file_name) != std::string::npos) return std::nullopt;
    line_named = line_named || Names_A_Line(l);
  }
  const int line = ORBX_Text::Format_Line_Number;
  return " => Control file " + std::string(file_name) +
         (line_named  ? std::string()
          : line > 0 ? ": the last line read is line " + std::to_string(line)
                     : ": no line could be read");
}

std::array<std::string, 2> Lone_Carriage_Return_Lines(std::string_view file_name) {
  return {" => The file " + std::string(ORBX_Kit::Trim_Right(file_name)) +
              " has lines that end in a carriage return alone (no line feed)",
          " => Save it with line feeds (LF or CR LF) at the ends of its lines and run again"};
}

}  // namespace Run_Services
