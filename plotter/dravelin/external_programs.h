// The programs and documents that the main window starts: the suite's
// programs on the last control file or on a chosen file, the indexing
// programs on a written peak list, the editor, browser, viewers, terminal
// and file explorer.  Each start is an argument vector, never a command
// line for a shell: a file name with blanks stays one argument, and a
// prefix such as "xterm -e" goes in front as its words.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Dravelin {

struct Program_Start {
  std::vector<std::string> argv;
  bool wait = false;           // the main window waits for the program's end
  std::string document;        // the document opened (its path), if any
};

// What command c starts, nullopt for a command that starts nothing here.
// `file` is the file chosen in the command's selector or written by the
// peak-list writer; the Ito commands pass "ito_inp.dat" (the caller copies
// the file there first).
std::optional<Program_Start> External_Start(int command, std::string_view file = {});

// The commands that ask for a file first: their selector's filter and
// title; nullopt for the others.
struct Selector_Texts {
  std::string filter, title;
};
std::optional<Selector_Texts> External_Selector(int command);

// The words of a command field ("xterm -e" gives "xterm" and "-e").
std::vector<std::string> Command_Words(std::string_view field);

}  // namespace Dravelin
