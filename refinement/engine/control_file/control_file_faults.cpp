// The reader's faults: the error list and code of the reading.
#include "control_file_internal.h"
#include "engine/run/reading_errors.h"

namespace Control_File {

// Records faults in the shared reading error state and returns false, so that a reader can report
// and fail in one return statement.
bool Fault(std::initializer_list<std::string_view> lines) {
  Run_Services::Set_Reading_Error(lines);
  return false;
}

bool Fault_At_Line(std::string_view text) {
  // The number comes from the shared line counter, so the fault must be raised before another line
  // is read.
  return Fault({text, " => Please check your input file at line: " +
                          Format_IO::Write("(i6)", ORBX_Text::Format_Line_Number) + " !"});
}

bool End_Of_File_Fault(const Pcr_Lines& lines) {
  Run_Services::Append_Reading_Error(
      " => Non FATAL End of file !,  logical unit: " + Format_IO::Write("(i4)", lines.Unit()), -1);
  return false;
}

std::string With_Number(std::string_view text, int n, std::string_view width) {
  // The width is a bare descriptor that gets its parentheses here: "i3" with 2 appends two blanks
  // and the digit.
  return std::string(text) + Format_IO::Write("(" + std::string(width) + ")", n);
}

}  // namespace Control_File
