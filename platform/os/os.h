// The operating-system layer: environment, installation and temporary
// directories, paths, and starting programs.  Everything in the suite
// that touches these goes through here.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OS {

// The operating-system word of the suite: "UNIX" on Linux.
std::string_view OS_Word();
// The directory separator of this operating system ('/').
char Separator();

// Environment variable, or nullopt when it is not set (an empty value is
// returned as empty text).
std::optional<std::string> Get_Env(std::string_view name);

// The installation directory: the directory named by KESTRANO when it is
// set and not empty; otherwise the hidden folder ".qvx" under HOME.  Ends
// without a separator.  Empty when neither can be found.
std::string Installation_Directory();

// The temporary directory: TEMP, then TMP, then USERPROFILE (the first
// that is set and not empty), then "/tmp".  Ends without a separator.
std::string Temporary_Directory();
// A new empty file of this user's alone (mode 600) in the temporary
// directory, named `prefix`, six random characters and `suffix`: no other
// file, nor a link someone left under a name we could have guessed, is
// written through it.  The caller removes it.  Empty when it cannot be made.
std::string New_Temporary_File(std::string_view prefix, std::string_view suffix = {});

// Paths.
std::string Join_Path(std::string_view directory, std::string_view name);
std::string Directory_Part(std::string_view path);  // "a/b/c.pcr" -> "a/b"
std::string File_Part(std::string_view path);       // "a/b/c.pcr" -> "c.pcr"
std::string Stem_Part(std::string_view path);       // "a/b/c.pcr" -> "c"
std::string Extension_Part(std::string_view path);  // "a/b/c.pcr" -> ".pcr"
std::string Current_Directory();
bool Change_Directory(std::string_view path);

// Starts a program by an argument vector (argv[0] is the program, looked
// up on PATH when it has no separator); never through a shell.  With
// wait = true returns the program's exit status (128 + the signal number
// when a signal ended it, -1 when it could not be started); with
// wait = false returns 0 once it has started (-1 when it could not be):
// such a program runs in its own process group, is not a child of the
// caller and is reaped by the system when it ends.
int Run_Program(const std::vector<std::string>& argv, bool wait);
// The same, waited for, polling the program every `interval_ms`
// milliseconds and calling `serve` between the polls (a windowed program
// keeps its windows painted while it waits): the program's exit status as
// Run_Program gives it, -1 when it could not be started.
int Run_Program_Serving(const std::vector<std::string>& argv, const std::function<void()>& serve,
                        int interval_ms = 100);
// Whether `program` names a program that Run_Program could start: a name
// with a separator an executable file there, any other one found on PATH.
bool Program_Found(std::string_view program);
// The words of a command setting, split at blanks and tabs, for an argument
// vector: "xterm -e" gives "xterm" and "-e"; a part in double quotes is
// (part of) one word with its blanks kept and without its quotes, so
// "\"/opt/my tools/edit\" -w" gives "/opt/my tools/edit" and "-w".
std::vector<std::string> Command_Words(std::string_view text);
// The same, waited for, with the program's standard output written to the
// file `output` (created, or emptied, with permissions 0600): its exit
// status, or -1 when it could not be started or the file not opened.
int Run_Program_To_File(const std::vector<std::string>& argv, const std::string& output);

}  // namespace OS
