// The console message routines of the module library.
#include "console/orbx_console_messages.h"

#include <cstdio>
#include <string>

#include "engine/data_model/engine_limits.h"
#include "engine/run/run_messages.h"
#include "text_math/file_units.h"

namespace ORBX_Console_Messages {

namespace {

using ORBX_Kit::Trim_Right;
constexpr int Terminal = File_Units::Stdout_Unit;

// Writes the text without ending the line: on the terminal stream as it is
// (flushed, so the prompt shows before the program waits); on a unit that
// is connected to a file, as a record of its own.
void Write_Prompt(std::string_view text) {
  if (File_Units::Unit_File_Name(Terminal) != "*") {
    File_Units::Write_Line(Terminal, text);
    return;
  }
  File_Units::Flush(Terminal);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

// One line of standard input, dropped; the end of the input ends the wait.
void Wait_For_Enter() {
  std::string line;
  File_Units::Read_Line(File_Units::Stdin_Unit, line);
}

}  // namespace

void Orbelix_Message_Line(std::string_view text, std::optional<int> unit) {
  File_Units::Write_Line(unit.value_or(Terminal), " => " + std::string(text));
}

void Orbelix_Write_Line(std::string_view text) {
  const std::string line = Run_Services::Message_Line(text, " =>");
  File_Units::Write_Line(Terminal, line.empty() ? "  " : line);
}

void Orbelix_Wait_Message(std::optional<std::string_view> text) {
  File_Units::Write_Line(Terminal, " ");
  if (text) Write_Prompt(*text);
  Wait_For_Enter();
}

void Orbelix_Print_Text(std::string_view text) {
  File_Units::Write_Line(Terminal, Trim_Right(text));
}

void Orbelix_Error_Message(std::string_view message, std::optional<int> unit,
                           std::optional<std::string_view> routine, std::optional<bool> fatal) {
  const int u = unit.value_or(Terminal);
  if (routine)
    File_Units::Write_Line(u, " => Error in Subroutine: " + std::string(Trim_Right(*routine)));
  File_Units::Write_Line(u, " => Message Error: " + std::string(Trim_Right(message)));
  if (!fatal.value_or(false)) return;
  File_Units::Write_Line(u, " => Fatal error: the program stops here.");
  File_Units::Write_Line(Terminal, "");
  Write_Prompt(" => Press <enter> to finish ");
  Wait_For_Enter();
  File_Units::Stop_Program(1);
}

}  // namespace ORBX_Console_Messages
