// The guard of every writer that replaces a file its own reader reads: the
// text made is read back by that reader before anything is replaced.  A
// text the reader takes replaces the file (through File_Units'
// Write_Replacing, so a failed write also keeps the old one); a text it
// refuses leaves the old file as it was and goes to a file set aside
// ("<code>.new"), and the result names the line, the columns and, through
// the writer's namer, the field that made the reader refuse it.
//
// A fixed-column writer that meets a value too wide for its field writes
// asterisks in it (the Fortran rule that Format_IO keeps); a value that
// fills its field whole runs into the field before it.  Both are the usual
// reasons for a refusal, so the guard looks for asterisks on the refused
// line and hands their columns to the namer.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Read_Back_Guard {

// What a reader says of a text it does not take: the line it stopped at
// (from 1; 0 when it does not tell) and its message.
struct Refusal {
  int line = 0;
  std::string message;
};

// Reads a text as the file it would become: nothing when it takes it whole.
using Text_Reader = std::function<std::optional<Refusal>(std::string_view text)>;

// Columns of a line of the text, from 1; first 0 when no column is known.
struct Field_Place {
  int line = 0;
  int first = 0;
  int last = 0;
};

// The name of the field at a place of the text's lines (empty: unknown).
using Field_Namer =
    std::function<std::string(std::span<const std::string> lines, const Field_Place& place)>;

enum class Outcome {
  Replaced,     // the reader took the text: the target holds it
  Set_Aside,    // the reader refused it: the target is kept, the text is in set_aside
  Not_Opened,   // the file to hold the text could not be opened
  Not_Written,  // nor written
};

struct Result {
  Outcome outcome = Outcome::Not_Written;
  std::string file;                // the file written, or the one that could not be
  std::optional<Refusal> refusal;  // why the text was set aside
  Field_Place place;               // where the value at fault stands
  std::string field;               // its field's name, when the namer knows it

  // The lines that tell a listing what happened to a refused text (none
  // when the text replaced the target).
  std::vector<std::string> Report(std::string_view target) const;
};

// Writes `text` (one record per line) over `target` when `reader` takes it,
// else to `set_aside` (which may be the target itself: the text is written
// there in any case).  `unit` is the unit to write on (the first free one
// when absent).
Result Write_Read_Back(std::string_view target, std::string_view set_aside, std::string_view text,
                       const Text_Reader& reader, const Field_Namer& namer = {},
                       std::optional<int> unit = std::nullopt);

// The lines of a text (without their line ends).
std::vector<std::string> Lines_Of(std::string_view text);

// The first run of asterisks on a line of the text: a value that did not
// fit its field.  Nothing when the line has none.
std::optional<Field_Place> Asterisk_Field(std::span<const std::string> lines, int line);

// The word of a heading line (words separated by blanks, "!" and "/") that
// stands over the columns first..last: the one they overlap most, else the
// nearest.  Empty when the heading has no word.
std::string Heading_Word(std::string_view heading, int first, int last);

// The words of a heading line that the columns first..last overlap, in
// their order.
std::vector<std::string> Heading_Words(std::string_view heading, int first, int last);

// The runs of non-blanks of line `line` of the text (its items as a
// list-directed reader splits them), with their columns.
std::vector<Field_Place> Items_Of(std::span<const std::string> lines, int line);

// The "<code>.new" name of a file: its extension replaced by ".new".
std::string Set_Aside_Name(std::string_view file_name);

}  // namespace Read_Back_Guard
