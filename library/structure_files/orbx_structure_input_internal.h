// What the sources of ORBX_Structure_Input share: the error setter, the
// syntax layer of keyword files (lines, words, numbers), the document layer
// (keyword lines, block tables) and the CIF syntax and document layers.
#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "structure_files/orbx_structure_input.h"
#include "text_math/kit_text.h"
#include "text_math/read_back_guard.h"

namespace ORBX_Structure_Input::Internal {

// ---------------------------------------------------------------- errors

// Flag, message (cut to Structure_Input_Message_Length characters) and the
// line at fault (0: none).
void Fail(std::string_view message, int line = 0);
// The failure "<before><name><after>" of a message that names a file: the
// text around the name is held to the message's length, the name is kept
// whole (ORBX_Kit::Set_Error_Message), so that a long path still says which
// file it is.
void Fail_Naming(std::string_view before, std::string_view name, std::string_view after = {},
                 int line = 0);
void Clear();

// The outputs of a reader before it reads: the atoms released, the group
// in its reset state (the cell is built or left by the reader).
void Reset_Outputs(SpaceGroup_Record& group, Atom_Array& atoms);
// A caller's line count within the lines given.
inline int Clamped_Count(int line_count, Lines lines) {
  return std::clamp<int>(line_count, 0, static_cast<int>(lines.size()));
}

// ---------------------------------------------------------------- syntax

using ORBX_Kit::Trim;        // blanks at both ends removed
using ORBX_Kit::Trim_Left;   // leading blanks removed
using ORBX_Kit::Trim_Right;  // trailing blanks removed
std::string Upper(std::string_view s);
std::string Lower(std::string_view s);
// The kit's cut and padding to a field width.
inline std::string Cut(std::string_view s, std::size_t width) {
  return ORBX_Kit::Cut_Text(s, width);
}
inline std::string Padded(std::string_view s, std::size_t width) {
  return ORBX_Kit::Padded_To_Width(s, width);
}
// Characters from..to (1-based, inclusive) of s, as far as s reaches.
std::string Columns(std::string_view s, std::size_t from, std::size_t to);
// True when s begins with prefix, letters compared without regard to case.
bool Starts_With_Nocase(std::string_view s, std::string_view prefix);

// The blank-separated words of a text (no quoting).
std::vector<std::string> Words(std::string_view text);
// The numbers of a text read by GETNUM, up to the first word that is not a
// number (capacity: the most that are kept).
std::vector<float> Numbers(std::string_view text, int capacity = 30);
// True when the text is exactly one number; value receives it.
bool One_Number(std::string_view text, float& value);
// Values with optional deviations in parentheses ("0.1234(5)").
struct Values_Sigmas {
  std::vector<float> values;
  std::vector<float> sigmas;
  bool error = false;
};
Values_Sigmas Numbers_With_Sigmas(std::string_view text, int capacity = 30);

// Line k of lines (1-based); empty beyond the array.
std::string_view Line(Lines lines, int k);
// A comment for keyword searches: blank, or its first non-blank character
// "!" (or the extra comment character).
bool Is_Comment_Line(std::string_view line, std::optional<char> comment = std::nullopt);

// The six anisotropic values of an atom and their deviations turned into
// beta values (u_type "beta").  The deviations scale with their values: left
// in U or B units beside beta values they would be written and read back as
// deviations of the beta values.
void To_Beta(Atom_Record& atom, const Cell_Type& cell);

// ---------------------------------------------------------------- keyword lines

// A keyword line: its number and the text after the keyword's word.
struct Keyword_Line {
  int line = 0;  // 0 when not found
  std::string rest;
};

// The first line of first..last that is not a comment and whose first word
// is the keyword (letters in any case).  Aliases: spaceg also as spacegroup,
// wave as wavelength.  Used by the CFL and SHELX readers, where a keyword
// in the middle of a line (a title that holds the word "cell") is text.
Keyword_Line Find_Line_Keyword(Lines lines, int first, int last, std::string_view keyword,
                               std::optional<char> comment = std::nullopt);

// ---------------------------------------------------------------- control files

// The number of phases a control file declares (0 when none; -1 with the
// error set and its line when the number is no int) and the first lines
// (titles) of the phases found after their "Data for PHASE" markers.
int Pcr_Phase_Count(Lines lines, int line_count);
std::vector<int> Pcr_Phase_Starts(Lines lines, int line_count, int n_phases);

// ---------------------------------------------------------------- files

// The unit for a writer: the one the file is open on (closed first), else
// unit 61 when free, else the first free unit.
int Writer_Unit(std::string_view file_name);

// A writer's text over file_name when reader takes it back, else set aside
// in "<name>.new" with the old file kept and the error naming the field
// (through namer) and the line; the caller's error state is kept when the
// file is written.
void Write_Read_Back_Checked(std::string_view file_name, const std::string& text,
                             const Read_Back_Guard::Text_Reader& reader,
                             const Read_Back_Guard::Field_Namer& namer);

// ---------------------------------------------------------------- CIF syntax

enum class Cif_Token_Kind { Data, Global, Loop, Save, Stop, Tag, Value };

struct Cif_Token {
  Cif_Token_Kind kind;
  std::string_view text;  // block name (Data), tag, or value without its quotes
  int line = 0;           // 1-based line where the token starts
  bool quoted = false;    // a quoted string or a text field
  char quote = 0;         // its quote character, ";" for a text field
};

// Tokens of CIF 1.1 text given as lines, handed to sink one by one.  Token
// texts are views into the lines, or into text_fields for the values of
// text fields (joined lines), which must outlive them.  On a syntax error
// (unterminated text field or quoted string) the tokenizer stops, error
// receives the message and error_line its line.
void Cif_Tokens(Lines lines, int first, int last, std::deque<std::string>& text_fields,
                std::string& error, int& error_line, const std::function<void(Cif_Token&)>& sink);

// What a quote that is not closed on its line does: end the line with a
// syntax error, or stand as an ordinary character of a word that ends at
// a blank, the line read on after it (the words of an atom row: a value
// lost there costs that value, not the atoms).
enum class Open_Quote { Error, Plain_Word };

// The tokens of one line of line number k (a line of a text field is not
// told apart), appended to tokens.  False at a quoted value without its
// closing quote, unless it is read as a plain word: the tokens before it
// are kept and error (when given) receives the message.
bool Cif_Line_Tokens(std::string_view line, int k, std::vector<Cif_Token>& tokens,
                     std::string* error = nullptr, Open_Quote open_quote = Open_Quote::Error);

// The tokens that begin at line k, appended to tokens: a text field when
// the line begins with ";" (its text kept in text_fields) with the tokens
// after its closing ";", else those of the line.  A text field not closed
// runs to last.  The result is the last line read.  At a syntax error,
// error and error_line receive it, the tokens before it kept.
int Cif_Tokens_At(Lines lines, int k, int last, std::deque<std::string>& text_fields,
                  std::vector<Cif_Token>& tokens, std::string& error, int& error_line,
                  Open_Quote open_quote = Open_Quote::Error);

// A CIF number with its optional standard uncertainty in parentheses on the
// last digits: "5.4307(2)" gives 5.4307 and 0.0002, "12(3)" 12 and 3,
// "1.5e-3(2)" 0.0015 and 0.0002e-3.  False for anything else ("?", ".", text).
bool Cif_Number(std::string_view text, float& value, float& su);

// ---------------------------------------------------------------- CIF document

// Values are views into the lines the document was parsed from (or into
// its text fields): the lines must outlive the document.
struct Cif_Value {
  std::string_view text;
  bool quoted = false;
  int line = 0;
  int tag_line = 0;  // the line of its tag, for a single item
  char quote = 0;    // its quote character, ";" for a text field
  int Item_Line() const { return tag_line ? tag_line : line; }
  // "?" (unknown) or "." (inapplicable) written without quotes.
  bool Is_Null() const { return !quoted && (text == "?" || text == "."); }
};

struct Cif_Loop {
  std::vector<std::string> tags;  // lower case
  std::vector<Cif_Value> values;  // row after row
  int line = 0;
  int Rows() const { return tags.empty() ? 0 : static_cast<int>(values.size() / tags.size()); }
  int Column(std::string_view tag) const;  // -1 when absent; tag in lower case
  const Cif_Value& At(int row, int column) const { return values[row * tags.size() + column]; }
};

struct Cif_Block {
  std::string name;
  int first_line = 0;
  int last_line = 0;
  std::vector<std::pair<std::string, Cif_Value>> items;  // tag (lower case), value
  std::vector<Cif_Loop> loops;
  // The value of a single item; null when absent.
  const Cif_Value* Item(std::string_view tag) const;
  // The loop that holds the tag, with its column; null when none.
  const Cif_Loop* Loop_Of(std::string_view tag, int* column = nullptr) const;
  // The values of a tag: one value of an item, or the column of a loop.
  std::vector<const Cif_Value*> Values(std::string_view tag) const;
};

struct Cif_Document {
  std::vector<Cif_Block> blocks;
  std::deque<std::string> text_fields;  // the joined lines of text fields
  std::string error;                    // the first grammar error; empty when none
  int error_line = 0;
};

// The document of lines first..last.  Items before the first data_ line go
// into a block without a name.
Cif_Document Parse_Cif(Lines lines, int first, int last);

// ---------------------------------------------------------------- CIF items by lines

// The structure readers find each tag by a text search of the lines instead
// of parsing the whole text: a line that the grammar refuses (an unquoted
// symbol of several words, an unclosed quote, a lone ";") then hides nothing
// else of the file.  Values are the words of the grammar's tokens; those of
// text fields are kept in text_fields, which must outlive them.

// The values of a tag in lines first..last, from the first line that holds
// the tag as a word (letters in any case).  In a loop's header, the tag's
// column of the loop; else the words that follow the tag on its line or,
// when none do, the words of the next line that holds any (a text field
// there is one value), up to the next tag or reserved word.
struct Cif_Found {
  int line = 0;  // the tag's line; 0 when absent
  bool looped = false;
  std::vector<Cif_Value> values;
  // The value of an item of one word, or the first of a loop's column; null
  // for an item of no word or of several.
  const Cif_Value* One() const;
};
Cif_Found Find_Cif_Tag(Lines lines, int first, int last, std::string_view tag,
                       std::deque<std::string>& text_fields);

// What makes the rows of a loop unsure, and its line (0: nothing).
struct Cif_Loop_Fault {
  std::string message;
  int line = 0;
};

// The loop of atom rows whose header holds the tag, found as Find_Cif_Tag
// finds it: its tags (lower case) and, as values, the words after the
// header up to the next tag or reserved word (Rows counts the whole rows).
// A line that begins with "?" where a row would begin is passed over; a
// quote not closed on its line is a character of a word that ends at a
// blank (a value that does not read, not a row lost).  fault (when given)
// receives a text field not closed in the rows, else a last row cut short:
// a value lost or added there moves every later one to another column.
// False when the tag is absent or not in a loop's header.
bool Find_Cif_Loop(Lines lines, int first, int last, std::string_view tag,
                   std::deque<std::string>& text_fields, Cif_Loop& loop,
                   Cif_Loop_Fault* fault = nullptr);

// The first and last lines of the data blocks of lines 1..count, as the
// structure reader numbers them: from the first data_ line that is not
// data_global on, each data_ or global_ line begins a block; without such a
// line the whole text is one block.
std::vector<std::pair<int, int>> Cif_Block_Lines(Lines lines, int count);

}  // namespace ORBX_Structure_Input::Internal
