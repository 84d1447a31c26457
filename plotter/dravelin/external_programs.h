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
  std::size_t program = 0;     // where in argv the program stands (after a prefix's words)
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

// The refinement program on a control file's code and its data argument
// (blank: none): the windowed build (the configured name "KestranoW", or
// one starting with "w") by itself, any other behind the console prefix's
// words and followed by "lprompt".
Program_Start Refinement_Start(std::string_view code, std::string_view data);
// The pair-distribution program on a job file, behind the console prefix.
Program_Start Pdf_Program_Start(std::string_view job_file);

// A program of the installation: the installation directory and the name
// (a name with a directory of its own as it stands).
std::string Program_Path(std::string_view name);

// The words of a command field ("xterm -e" gives "xterm" and "-e").
std::vector<std::string> Command_Words(std::string_view field);

}  // namespace Dravelin
