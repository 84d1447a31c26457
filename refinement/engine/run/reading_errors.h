// The error state of a reading of the control file and of the run set-up
// that follows it: an error code (0 none) and the error list, which the run
// driver prints under " Error reading the PCR file:" (or " Error during
// treating the content of the PCR file:") before it stops the run.
//
// They are the error code and the message list of the library's
// format-guided line reader (ORBX_Text::FindFMT), which every line of
// numbers of the control file goes through: its faults and the reader's own
// land in one list.  A reader's own fault replaces the list and sets the
// code to 100, as a rule.
#pragma once

#include <array>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "text_math/orbx_text.h"

namespace Run_Services {

inline int& Error_Code() { return ORBX_Text::Format_Error_Code; }
inline ORBX_Text::Format_Message_Record& Message_Buffer() { return ORBX_Text::Format_Messages; }

// The list becomes `lines` (each cut to 132 characters, at most five) and
// the code `code`.
void Set_Reading_Error(std::initializer_list<std::string_view> lines, int code = 100);
// One line more at the end of the list (not stored when it is full); the
// code becomes `code`.
void Append_Reading_Error(std::string_view line, int code = 100);

// The lines of the error list.
std::span<const std::string> Reading_Error_Lines();
// Where the messages of a failed reading of the control file `file_name`
// leave the user to look when none of them names the file: a line naming
// it and, when none names a line ("at line: 12", ", line 12"), its last
// line read (the end of the file, a value that does not read) or that no
// line could be read.  Nothing when a message names the file.
std::optional<std::string> Reading_Place_Line(std::string_view file_name,
                                              std::span<const std::string> messages);

// The two lines that refuse a text file whose lines end in a lone carriage
// return (File_Units::Has_Lone_Carriage_Returns), naming the file.
std::array<std::string, 2> Lone_Carriage_Return_Lines(std::string_view file_name);

}  // namespace Run_Services
