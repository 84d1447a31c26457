// ORBX_Console_Messages: the console build of the module library's message
// routines, linked by the console programs (the console refinement program,
// the console Fourier program, the raw-data retrieval program).  Lines go
// to the terminal (unit 6) or to a given unit; where a windowed program
// would wait for a button, these wait for the Enter key.
#pragma once

#include <optional>
#include <string_view>

namespace ORBX_Console_Messages {

// " => " and the whole text, trailing blanks included, as one record on the
// unit (6 when absent).
void Orbelix_Message_Line(std::string_view text, std::optional<int> unit = std::nullopt);
// One record on the terminal: two blanks for a blank text; a text with "="
// as its first or second character up to its last non-blank; any other
// after " =>".
void Orbelix_Write_Line(std::string_view text);
// A record holding one blank, then the text (when given) without ending the
// line, then one line of standard input read and dropped.
void Orbelix_Wait_Message(std::optional<std::string_view> text = std::nullopt);
// The text up to its last non-blank, as one record on the terminal.
void Orbelix_Print_Text(std::string_view text);
// " => Error in Subroutine: <routine>" when a routine is named, then
// " => Message Error: <message>" on the unit (6 when absent).  When fatal:
// " => Fatal error: the program stops here." on the unit, an empty line
// and " => Press <enter> to finish " on the terminal, a line of standard
// input waited for (or its end), and the program ends with exit status 1.
void Orbelix_Error_Message(std::string_view message, std::optional<int> unit = std::nullopt,
                           std::optional<std::string_view> routine = std::nullopt,
                           std::optional<bool> fatal = std::nullopt);

}  // namespace ORBX_Console_Messages
