// Wendrel, the suite's launcher tool bar: a working directory and a current
// file in it, from which the menu and the tool bar start the suite's
// programs (each with the current code and the first file of that code the
// program reads), outside programs, user tools, manuals and pages; its
// settings file "wkn.set"; and the refinement program's dimension file.
//
// Every program is started by an argument vector, never through a shell:
// a file name with blanks stays one argument, and the console prefix
// ("xterm -e") goes in front as its words.  The launcher never waits for
// what it starts.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Wendrel {

struct User_Tool {
  static constexpr std::size_t Label_Width = 20;
  std::string label{};
  static constexpr std::size_t Command_Width = 80;
  std::string command{};
  bool operator==(const User_Tool&) const = default;
};

inline constexpr int Max_User_Tools = 4;

struct Wendrel_Settings {
  std::string os_word = "LINU";
  char separator = '/';
  static constexpr std::size_t Path_Width = 512;
  std::string installation_directory{};  // KESTRANO with its separator; blank when unset
  std::string help_directory{}, docs_directory{};
  std::string dimension_file = "kestrano.dim";
  std::string settings_file{};
  std::string editor{}, refinement_program = "KestranoW", plotter = "dravelin",
                        browser = "firefox", pdf_viewer{}, ps_viewer{},
                        console_prefix = "xterm -e", last_directory{};
  static constexpr std::size_t Behaviour_Width = 10;
  std::string behaviour = "Expose";
  int tool_count = 0;
  std::array<User_Tool, Max_User_Tools> tools{};
  // Why the settings file was not read (binary, empty, cut short), naming
  // it; empty when it was read or is missing.  While set, the file is left
  // as it is until the user sets the settings (Settings, OK) or saves them,
  // so that nothing replaces it unasked.
  std::string file_fault{};
  bool operator==(const Wendrel_Settings&) const = default;
};

struct Wendrel_State {
  std::string working_directory{};  // ends with the separator
  std::string file_name{};          // with its extension, without its directory
  std::string code{};               // the name before its first "."
  std::string type{};               // up to three characters after it
  std::string data_file{};          // chosen for the refinement program
  bool exit = false;
  int editor_window = 0;  // the built-in editor's window, 0 when none is open
};

Wendrel_Settings& Settings();
Wendrel_State& State();

// ---- the settings file ----

// The values of a settings file's lines into `s` (the defaults stay for
// keys that are missing); the last directory is only stored.
void Parse_Wendrel_Settings(const std::vector<std::string>& lines, Wendrel_Settings& s);
// The lines of the settings file, "LastDirectory" holding `last_directory`.
std::vector<std::string> Settings_Lines(const Wendrel_Settings& s, std::string_view last_directory);
// Defaults, environment and the file; enters the last directory.
void Read_Wendrel_Settings();
// Rewrites the file; a mode beginning with "dialog_box" then says where.
// A file that was not read (`file_fault`) is left as it is but by that mode.
void Write_Wendrel_Settings(std::string_view mode = {});
// The working state from the command line's arguments.
void Reset_Wendrel_State(const std::vector<std::string>& arguments);
// Writes a file of lines, replacing it whole once complete; false when it
// cannot be written (an older file then stays as it was).
bool Write_Lines(const std::string& path, const std::vector<std::string>& lines);
// The one settings file: wkn.set in the hidden folder .qvx under HOME.
std::string Settings_Path();
// A directory with the separator at its end (trimmed; empty stays empty).
std::string With_Separator(std::string_view dir, char separator);
// A working directory as status-bar part 2 shows it.
std::string Directory_Display(std::string_view directory);

// ---- working directory, current file, File menu ----

struct File_Kind {
  int command;
  const char* text;
  const char* pattern;  // counted for the enabled state; nullptr: always enabled
  const char* filter;
};
const std::vector<File_Kind>& File_Kinds();
void Refresh_File_Menu();
void Select_Suite_File();
void Select_File_Of_Kind(std::string_view filter);
void Clear_Current_File();
void Select_Working_Directory();
// The current file's parts from a file name: a file chosen in a selector
// has its type in upper case, the file of the command line its type as
// given.
enum class Type_Case { Upper, As_Given };
void Take_File_Name(std::string_view name, Type_Case type_case = Type_Case::Upper);
void Show_File_Status();

// ---- commands and starts ----

namespace Command {
inline constexpr int Search_Files = 40005, Editor = 40003, Exit = 40009, Settings = 40010,
                     Help = 40011, Updates = 40013, About = 40014, News_Web = 40016,
                     Working_Directory = 40043, Remove_File = 40055, Run_Script = 40070,
                     Dimensions = 40071, Refinement = 40104, Xlens = 40106;
inline constexpr std::array<int, Max_User_Tools> Tools = {40117, 40112, 40114, 40115};
inline constexpr int Tools_Popup = 40116;
}  // namespace Command

// Starts `program` with `arguments` (each one argument), behind the
// console prefix's words when `console`; a missing program gets a box
// naming it.  A blank program starts nothing.  False when nothing started.
bool Run_Program(std::string_view program, const std::vector<std::string>& arguments = {},
                 bool console = false);
// Starts an argument vector as it stands (nothing when empty), with the
// box of a program that cannot be started.
bool Start_Argv(const std::vector<std::string>& argv);
void Edit_File(std::string_view file);
void Open_Web_Page(std::string_view page);
void Wendrel_Command(int command);
void Set_Tool_Items();

// ---- dialogs ----

inline constexpr int Dimension_Dialog = 101, About_Dialog = 102, Script_Dialog = 103,
                     Settings_Dialog = 108;
void Tools_Setup_Dialog();
void Select_User_Script();
void Show_About_Box();

// The dimension file: its lines and the five values the dialog shows.
struct Dim_File {
  std::vector<std::string> lines{};
  int points = 50000, reflections = 20000, parameters = 300, overlaps = 2000;
  float fraction = 0.7f;
};
Dim_File Read_Dim_Lines(const std::vector<std::string>& lines);
// Whether a control file without a data file of its code needs none: its
// head (the first five lines) names its patterns (NPATT) or its job is a
// calculation (|job| > 1).  False for a file that cannot be read.
bool No_Data_File_Needed(const std::string& pcr);
std::vector<std::string> Dim_Lines_Written(const Dim_File& d);
void Write_Dim_File();

// ---- the program ----

int Wendrel_Main(const std::vector<std::string>& arguments);

}  // namespace Wendrel
