// The control file as lines: whole lines, lines put back, lines of numbers
// and the debug listing.
#include "engine/control_file/control_file.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "engine/data_model/engine_limits.h"
#include "engine/run/reading_errors.h"
#include "text_math/file_units.h"
#include "text_math/kit_text.h"

namespace Control_File {

bool Pcr_Lines::Open_Debug_Listing(std::string_view title) {
  Close_Debug_Listing();
  // Written in place, line by line as the file is read, so that it shows
  // how far a reading that fails came; an older listing that cannot be
  // written over (one made write-protected) stops the reading instead of
  // being lost or left silently old.
  const int unit = File_Units::Free_Unit();
  if (unit < 1 || File_Units::Check_May_Write_Over(Debug_Listing_Name) != 0 ||
      File_Units::Open(unit, Debug_Listing_Name,
                       {File_Units::Status::Replace, File_Units::Action::Readwrite}) != 0) {
    const std::string why = unit < 1 ? "Too many units open at once" : File_Units::Last_Error();
    Run_Services::Set_Reading_Error(
        {" => Error opening file: " + std::string(Debug_Listing_Name), " => " + why}, -2);
    return false;
  }
  debug_unit_ = unit;
  File_Units::Write_Line(debug_unit_, ORBX_Kit::Trim_Right(title));
  return true;
}

void Pcr_Lines::Close_Debug_Listing() {
  if (debug_unit_ > 0) File_Units::Close(debug_unit_);
  debug_unit_ = 0;
}

bool Pcr_Lines::Line(std::string& text, std::size_t width, bool listed, int* status) {
  std::string record;
  const int ios = File_Units::Read_Line(unit_, record);
  if (status) *status = ios;
  last_listed_ = false;
  if (ios != 0) return false;
  // Blanks and tabs that an editor left at the end of a line are no part of
  // its text (a title, a name); trailing blanks alone are kept as read.
  const std::size_t end = record.find_last_not_of(ORBX_Kit::Spaces_And_Tabs) + 1;
  if (record.find('\t', end) != std::string::npos) record.resize(end);
  if (record.size() > width) record.resize(width);
  ORBX_Text::Advance_Line_Counter(1);
  if (listed && debug_unit_ > 0) {
    File_Units::Write_Line(debug_unit_, ORBX_Kit::Trim_Right(record));
    last_listed_ = true;
  }
  text = std::move(record);
  return true;
}

void Pcr_Lines::Put_Back() {
  File_Units::Backspace(unit_);
  ORBX_Text::Advance_Line_Counter(-1);
  // The next write replaces the record, so that the line is listed once.
  if (last_listed_ && debug_unit_ > 0) File_Units::Backspace(debug_unit_);
  last_listed_ = false;
}

bool Pcr_Lines::Field_Read_Failed() {
  // The line reader built the format from the fields it found; a value
  // that still does not read (a number beyond the range of its item) is a
  // fault of the line.
  Run_Services::Set_Reading_Error(
      {" " + Format_IO::Last_Error(), " => Please check your input file at line: " +
                                          Format_IO::Write("(i6)", ORBX_Text::Format_Line_Number) +
                                          " !"},
      Format_IO::Status_Bad_Value);
  return false;
}

bool Pcr_Lines::Fields_Not_Found() {
  // The line reader takes "NaN" and "Inf" for no numbers: say what they are.
  if (ORBX_Text::Format_Error_Code > 0) {
    std::size_t at = 0;
    for (int field = 1;; ++field) {
      at = line_.find_first_not_of(" \t,", at);
      if (at == std::string::npos) break;
      const std::size_t end = std::min(line_.find_first_of(" \t,", at), line_.size());
      std::string_view word = std::string_view(line_).substr(at, end - at);
      if (!word.empty() && (word[0] == '+' || word[0] == '-')) word.remove_prefix(1);
      const std::string lower = ORBX_Text::Lower_Case_Copy(word);
      if (lower == "nan" || lower == "inf" || lower == "infinity") return Non_Finite_Field(field);
      at = end;
    }
  }
  return false;
}

bool Pcr_Lines::Non_Finite_Field(int field) {
  // A text read in memory (the writer's check) has no file to name.
  const std::string file(ORBX_Kit::Trim_Right(File_Units::Unit_File_Name(unit_)));
  Run_Services::Set_Reading_Error(
      {" => The number in field " + std::to_string(field) + " of line " +
           std::to_string(ORBX_Text::Format_Line_Number) +
           (file.empty() ? std::string() : " of file " + file) + " is not finite (NaN or infinity)",
       " => Please check your input file at line: " +
           Format_IO::Write("(i6)", ORBX_Text::Format_Line_Number) + " !"},
      Format_IO::Status_Bad_Value);
  return false;
}

}  // namespace Control_File
