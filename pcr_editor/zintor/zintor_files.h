// The editor Zintor's files and model without its window: the editor's
// state, the names it forms, the settings file, the control file read and
// written through the engine, and the structure and background files it
// imports.  The window's commands over them are in zintor.h; the
// resolution-file templates in zintor_templates.h.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data_model/record_declarations.h"

namespace Zintor {

// Size in bytes, then year, month, day, hour, minute and second of the
// last write in local time; the size is -1 for a missing file.
using Pcr_File_Stamp = std::array<long long, 7>;

struct User_Tool {
  int command = 0;           // the menu command given to the tool
  std::string text;          // menu text, at most 20 characters
  std::string command_line;  // at most 80 characters
};
inline constexpr int Max_User_Tools = 10;
// The editor holds at most this many patterns, and this many non-atomic
// parameters of each phase in each pattern.
inline constexpr int Max_Editor_Patterns = 7;
inline constexpr int Max_Editor_Phase_Parameters = 800;

// A line of the writer's text of the model, and the same line with the
// digits the control file read gave its values beyond the writer's
// decimals (see Typed_Lines).
struct Typed_Line {
  std::string written, kept;
  bool operator==(const Typed_Line&) const = default;
};

struct Editor_State {
  bool saved = false;     // set by Save only
  bool new_data = false;  // a model made by New
  Pcr_File_Stamp stamp{};
  // The model does not hold the whole control file (its reading failed).
  bool read_failed = false;
  // "<code>.pcr" is no longer the file the model was read from: another
  // program rewrote it into one that could not be read, and the model
  // shown is the one before.
  bool file_replaced = false;
  // The writer's text of the model as last read or saved; empty for a
  // model never read or saved.
  std::string baseline;
  // The lines of the baseline that Save writes with the digits typed in
  // the file, as long as the model's text keeps them.
  std::vector<Typed_Line> typed_lines;

  std::string os_word = "UNIX";
  char separator = '/';
  std::string install_dir, help_dir, external_editor, browser, refinement_program,
      last_directory;
  // The program that shows the help pages (the settings' browser, on
  // Unix); blank: the window kit's own viewer.
  std::string help_browser;
  int tool_count = 0;
  std::array<User_Tool, Max_User_Tools> tools{};
};
Editor_State& Editor();

// The document: the editor's own records of the control file it edits,
// read and written by the engine's reader and writer on them.  The
// process's records (Data_Model::Records()) are not the editor's: a run
// is a program of its own.
Data_Model::Engine_Records& Document();

// The control-file code (the engine's): blank when no file is open.
std::string& Code();

// ---- names and lines of files ------------------------------------------------

// The code of the first argument: its directory dropped, cut before its
// first "." ("../x/run1.b.pcr" gives "run1").
std::string Code_Of_Argument(std::string_view argument);
// The name up to its last "." (whole when it has none); up to its last
// separator (blank when it has none).
std::string Up_To_Last_Dot(std::string_view name);
// A name chosen in a file selector with `extension` added when it holds
// no "." anywhere (a point in a folder's name counts).
std::string With_Extension_If_Undotted(std::string name, std::string_view extension);
std::string Up_To_Last_Separator(std::string_view name);
// A command text split into words at blanks, a quoted part ("a b") kept
// together without its quotes.
std::vector<std::string> Command_Words(std::string_view text);
// The lines of a file without their line ends, each cut to `width`
// characters; empty for a file that is missing, cannot be read or is empty.
std::vector<std::string> Read_File_Lines(const std::string& name,
                                         std::size_t width = std::string::npos);

// ---- the model -----------------------------------------------------------------

// The lines of the writer's text of a model just read from `file_lines`
// that the file gives with more digits: each paired, in order, with the
// file's line of the same words and values, and given the digits of each
// value that the file has beyond the writer's decimals and that round to
// the writer's, right-aligned in the writer's field where they fit.
// Comment lines are not paired.
std::vector<Typed_Line> Typed_Lines(std::span<const std::string> file_lines,
                                    std::string_view written_text);
// The writer's text with each line that is one of `typed` (in their
// order) given its digits; `used` gets those lines.
std::string With_Typed_Lines(std::string_view written_text, const std::vector<Typed_Line>& typed,
                             std::vector<Typed_Line>* used = nullptr);

// The engine's defaults on the records, keeping the title, the number of
// patterns, Aut and the layout flag.
void Reset_Pcr_Defaults();
// The writer's text of the current model (Save writes it with the digits
// typed in the file, With_Typed_Lines).
std::string Model_Text();
// The model differs from what was last read or saved.
bool Model_Changed();
// Whether Close and a run write the model over "<code>.pcr" first: a file
// not saved since it was read is written back, edited or not (in the
// writer's layout), and one saved and edited since; a file that another
// program replaced by one that does not read only when the model was
// edited, so that the other program's text is not lost unasked.
bool Write_Back_Due();

// The control file "<code>.pcr" read into the records by the engine's
// reader, as Open, Load and Reload read it: the records reset to the
// defaults first (with `load`, the data-file names blanked too).  Nothing
// when the whole file was read; else the text of the refusal (the file
// holds binary data or cannot be opened, the reader's errors, its stop, or
// more patterns or parameters than the editor holds), which names the
// file and the line where the reader's own messages do not.
std::optional<std::string> Read_Control_File(bool load);
// After a good reading: the codes numbered afresh.  The file's Aut is
// kept: switched on for a file that numbers its codes itself, the next
// reading would number them anew and lose some of them.
void Number_Codes_After_Reading();
// The stamp of a file as the watch reads it.
Pcr_File_Stamp File_Stamp(const std::string& file_name);

// ---- settings -------------------------------------------------------------------

// "<HOME>/.qvx/zintor.set".
std::string Settings_Path();
void Read_Zintor_Settings();
// The settings read from the lines of a settings file: a line's key is
// its first five characters after its leading blanks ("Edito", "Kestr",
// "Brows", "LastD", "Tools"); "!" and blank lines are skipped; a value is
// the text after the first "=" (the whole line without one).  A Tools line
// is read as 80 characters, its command line before "Text=" and its menu
// text (20 characters) after it; an eleventh tool ends the reading.  Paths
// are kept whole.
void Read_Settings_Lines(const std::vector<std::string>& lines);
// The lines of the settings file as written for the settings `e`.
std::vector<std::string> Settings_Lines(const Editor_State& e);
void Write_Zintor_Settings();

// ---- structure and background files ---------------------------------------------

// What a keyword file gives: the text after the first "title", the numbers
// after "cell" (up to 7 read, so that a seventh is seen), the "spgr" text
// (20 characters) and each "atom" line with three coordinates or more
// (label cut to 6, type to 2, Biso and Occ 1.0 when not given).  Lines
// that start with a blank or "!" hold no keyword.
struct Keyword_Structure {
  struct Atom {
    std::string label, type;
    std::array<float, 3> x{};
    float biso = 1.0f, occ = 1.0f;
  };
  std::string title;
  std::vector<float> cell;
  std::string space_group;
  std::vector<Atom> atoms;
};
Keyword_Structure Read_Keyword_Structure(const std::vector<std::string>& lines);
// The points of a background file (".bgr"): every line, after its leading
// blanks, that is not blank, does not start with "!" and holds two or
// three numbers gives a point (position, height, code when given).
struct Background_File_Point {
  float position = 0.0f, height = 0.0f, code = 0.0f;
  bool has_code = false;
};
std::vector<Background_File_Point> Read_Background_File_Lines(const std::vector<std::string>& lines);

}  // namespace Zintor
