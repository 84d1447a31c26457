// The console refinement program KestranoC: one run on a control-file code
// given as arguments (code, optionally a data file, and either "lprompt"
// or the name of a log file that then takes every line of the run), or,
// without arguments, the code asked on the terminal and the run repeated
// or another problem asked for after each run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Console_Front_End {

inline constexpr std::size_t Arg_String_Width = 256;
inline constexpr std::size_t Data_Ext_Width = 6;  // a data file's extension, its point included

// A file code or name without its extension: the extension is that of the
// last path component ("nacl.v2/nacl" keeps its point, "../nacl" its dots,
// "runs/a.b.pcr" gives "runs/a.b"; a name that starts with its only point
// has none).
std::string Without_Extension(std::string_view path);

// The arguments joined by single blanks (an argument with a blank in it
// in double quotes), cut to 256 characters.
std::string Join_Arguments(const std::vector<std::string>& args);

// The words of a run's argument line.
struct Run_Arguments {
  std::string code;       // without its extension
  std::string data_name;  // the code itself when no data file is given
  std::string data_ext;   // with its point, at most Data_Ext_Width characters; blank when none
  std::string log_name;   // "lprompt", a log name (without ".log") or blank
};
Run_Arguments Split_Run_Arguments(std::string_view arg_string);

// The banner line that names the system (by os_variant).
std::string System_Line(std::string_view os_variant);

// The program; returns its exit status: 1 when a run stopped on a fault
// (after its listing and summary are written) or ended abnormally.  Stops
// of the front end itself (no input file, a log that cannot be opened)
// end the program directly.
int Console_Main(const std::vector<std::string>& args);

}  // namespace Console_Front_End
