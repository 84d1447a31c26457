// ORBX_Text: the text module of the library.
//
// Case copies, blank squeezing, word cutting and substring searches; the
// free-format number reader GETNUM and values with deviations in
// parentheses; fraction texts of reals; basis, origin and setting texts;
// the format-guided line reader FindFMT; keyword files loaded into arrays of
// lines and searched for keywords; value-with-deviation texts, widths of
// numeric formats and substring replacement.
//
// Conventions of this interface
// - Texts are std::string / std::string_view holding the text.  Only the
//   space counts as a blank (a tab is an ordinary character) and the
//   "trimmed length" of a text is its length without trailing spaces.
//   Where a routine depends on a declared (fixed) length, the argument's
//   size is that length, or the length is an explicit parameter; each such
//   routine says which.
// - Every position, index, line number and column that a routine returns,
//   stores or writes in a message counts from 1, as the users see them.
//   Arrays themselves are 0-based C++ containers: the k-th number of a line
//   is element k-1.
// - Reals are single precision (float), integers 32-bit.
// - Failures are reported through Text_Error_Flag / Text_Error_Message
//   (cleared by Reset_Error_Text), and those of the format-guided reader
//   through Format_Error_Code / Format_Messages.  Nothing here throws or
//   stops the program.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text_math/kit_error.h"

namespace ORBX_Text {

// ---------------------------------------------------------------------------
// Error state of the module
// ---------------------------------------------------------------------------

// Longest message kept in Text_Error_Message.
inline constexpr std::size_t Text_Error_Message_Length = ORBX_Kit::Error_Message_Length;

// True after a routine of the module failed; the message of the last
// failure, cut to Text_Error_Message_Length characters.  Both are cleared by Reset_Error_Text and
// by the routines that say they clear them on entry.
inline bool Text_Error_Flag = false;
inline std::string Text_Error_Message;

void Reset_Error_Text();

// ---------------------------------------------------------------------------
// Basic string routines
// ---------------------------------------------------------------------------

// Copies with a-z turned to A-Z (resp. A-Z to a-z); every other character,
// codes above 127 included, is unchanged.  The result has the input's length.
std::string Upper_Case_Copy(std::string_view text);
std::string Lower_Case_Copy(std::string_view text);

// The same conversions in place, up to the trimmed length of text.
void Upper_Case_InPlace(std::string& text);
void Lower_Case_InPlace(std::string& text);

// The non-blank characters of text in their order, followed by as many
// blanks as were removed; the result's length is the trimmed length of text.
std::string Squeeze_Blanks(std::string_view text);

// True when every one of the first count1 strings of list1 occurs among the
// first count2 strings of list2 (a one-sided test), the counts being equal.
// The declared length of a list is the length of its longest string; lists
// of different declared lengths are never equal, and strings are compared
// as if padded with blanks to that length.
bool Equal_String_Sets(std::span<const std::string> list1, int count1,
                       std::span<const std::string> list2, int count2);

// Cuts the first blank-separated word off line.  line keeps its size
// (its declared length): it is left-adjusted, the word removed, and the rest
// left-adjusted again and padded with blanks.  word receives the word,
// word_length its length and rest_length the trimmed length of what remains;
// each output is reset (0 or empty) first.  A blank line gives an empty word.
void Cut_First_Word(std::string& line, int* rest_length = nullptr, std::string* word = nullptr,
                    int* word_length = nullptr);
void Cut_First_Word(std::string& line, int& rest_length, std::string& word, int& word_length);

// Number of non-overlapping occurrences of the trimmed substring in text
// (0 for a blank substring).
int Count_Substring(std::string_view text, std::string_view substring);

// The part of text before the last occurrence of the trimmed substring, in a
// string of the trimmed length of text (the trimmed text when it does not
// occur).
std::string Text_Before_Last(std::string_view text, std::string_view substring);

// part receives text from the character after the first character of the last
// occurrence of the trimmed substring to the end; text itself when the
// substring does not occur, empty for a blank substring.
void Text_After_Last(std::string_view text, std::string_view substring, std::string& part);

// part receives the text before its last backslash; text itself without one.
void Text_Before_Last_Backslash(std::string_view text, std::string& part);

// extension receives name from its last dot (with_dot true) or from the
// character after it (with_dot false) to the end; empty without a dot.
void File_Extension(std::string_view name, std::string& extension, bool with_dot = true);

// n receives the number of occurrences of ch outside double-quoted parts of
// text, positions their 1-based positions in increasing order (resized to n).
// The string form uses the first character of ch (a blank when empty).
void Find_Char_Positions(std::string_view text, char ch, std::vector<int>& positions, int& n);
void Find_Char_Positions(std::string_view text, std::string_view ch, std::vector<int>& positions,
                         int& n);

// n receives the number of 1-based positions at which the trimmed substring
// starts within the trimmed text, overlapping occurrences included; a blank
// substring matches at every position.
void Find_Substring_Positions(std::string_view text, std::string_view substring,
                              std::vector<int>& positions, int& n);

// unit receives the smallest unit from 1 to 499 not connected to a file,
// -1 when all are connected.
void Free_Unit_Number(int& unit);

// ---------------------------------------------------------------------------
// Free-format numbers
// ---------------------------------------------------------------------------

// Reads every blank-separated word of line as a number: iv receives the
// count, vet[0..iv-1] the real values and ivet[0..iv-1] the integer values
// (from the digits before the point, exponent ignored); every other element
// is 0.  Clears the error state on entry; a bad word sets it and ends the
// reading (iv excludes that word).  A line with more numbers than the arrays
// hold fails with "Too many numbers for the arrays in GETNUM" after filling
// them.
void GETNUM(std::string_view line, std::span<float> vet, std::span<int> ivet, int& iv);

// Reads values written with their deviation in parentheses on the last
// digits ("0.1234(5)", "12(3)", "7.5").  n receives the count, values and
// sigmas the numbers (sigma 0 for a value without one).  Clears the error
// state on entry.
void Numbers_With_Sigmas(std::string_view line, std::span<float> values, std::span<float> sigmas,
                         int& n);

// ---------------------------------------------------------------------------
// Fraction texts of reals
// ---------------------------------------------------------------------------

// "(x,y,z)" with each component an integer, a fraction j/k (j <= 9, k <= 9)
// or a decimal ("(1/2,0,-1/4)", "(0.123,-0.1234,3/2)").
void Translation_Fraction_Text(std::span<const float, 3> v, std::string& text);
// The same with fractions up to 24/24 and 4 decimals ("(1/12,0,0)").
void Vector_Fraction_Text(std::span<const float, 3> v, std::string& text);
// One value with its sign, small range: "+1/2", "-2", "+0.123", "-0.1234".
void Translation_Component_Text(float v, std::string& text);
// One value with its sign, range up to 24: "+7/24", "+0.1234".
void Number_Fraction_Text(float v, std::string& text);

// ---------------------------------------------------------------------------
// Basis, origin and setting texts
// ---------------------------------------------------------------------------

using Matrix3 = std::array<std::array<float, 3>, 3>;
using Vector3 = std::array<float, 3>;

// A number or a fraction p/q ("1/2", "-3/4", "2"); blank or "+" gives 1,
// "-" gives -1.  On failure value is 0 and the error state is set; a zero
// denominator fails too.
void Parse_Fraction_Component(std::string_view text, float& value);

// Coefficients of the three symbols (the first three characters of symbols,
// e.g. "abc" or "xyz") in a combination such as "a-b", "-a+2c", "2a/3".
void Parse_Basis_Symbol(std::string_view text, std::span<float, 3> coefficients,
                        std::string_view symbols);

// Three comma-separated combinations into the rows of matrix.  Clears the
// error state on entry.
void Parse_Basis_Matrix(std::string_view text, Matrix3& matrix, std::string_view symbols);

// A setting text "a-b,a+b,c;1/2,0,0" (or origin part first) into matrix and
// origin.  setting_symbols holds the three basis symbols and the separator.
// Clears the error state on entry.
void Parse_Setting_Text(std::string_view text, Matrix3& matrix, Vector3& origin,
                        std::string_view setting_symbols = "abc;");

// ---------------------------------------------------------------------------
// Format-guided line reader
// ---------------------------------------------------------------------------

// Message lines for the caller to print: Lines[0 .. Count-1] are in use.
// Each line holds its text (at most 132 characters, no padding); an unused
// line is empty.
struct Format_Message_Record {
  int Count = 0;
  std::array<std::string, 5> Lines{};
};

inline constexpr std::size_t Format_Message_Length = 132;

// Result of the last call of FindFMT: 0 no error, -1 end of file, below -1
// a read failure with I/O status -code-100, 1..12 a decoding error (see
// Format_Error_Text).  Callers may set codes of their own.
inline int Format_Error_Code = 0;
// The number of the last line read by the reader.
inline int Format_Line_Number = 0;
inline Format_Message_Record Format_Messages{};

// The fixed text of a code from -2 to 12 (empty for any other code).
std::string_view Format_Error_Text(int code);

// Adds one line to Format_Messages (cut to 132 characters; not stored when
// all five lines are in use).
void Append_Format_Message(std::string_view text);

// Default declared length of FindFMT's format argument.
inline constexpr std::size_t Default_Format_Length = 256;

// Builds in format the format text that reads one line field by field, the
// field kinds given by one letter each in fields (I integer, F real, 1-9 and
// A-E text of at most 1-14 characters).  unit < 1 decodes line as passed;
// otherwise the next line of unit that is neither empty nor a comment ("!" or
// "#" in column 1) is read into line, and echoed to echo_unit when that is
// positive.  format_length is the declared length of format (code 9 when the
// format text does not fit).  On return format holds the text built, without
// trailing blanks; it lacks its closing parenthesis after a failure.
void FindFMT(int unit, std::string& line, std::string_view fields, std::string& format,
             std::optional<int> echo_unit = std::nullopt,
             std::size_t format_length = Default_Format_Length);

// Advances j by 1 and gives the code of letter j of fields (0 when j passes
// nfields; 0 and Format_Error_Code 6 for an invalid letter).  j is 1-based.
void Decode_Field_Letter(int& code, std::string_view fields, int& j, int nfields);

// Scans one integer (code -1) or real (code -2) field of line from the
// column after i (columns 1-based; i is the last column consumed); n
// receives the number of characters taken.  A tab that opens the field
// (not in column 1) is replaced in line by a blank.
void Scan_Numeric_Field(int code, std::string& line, int last, int& i, int& n);

// Scans one text field of at most code-48 characters; code receives 48 + the
// width found and n the number of characters skipped before the word.
void Scan_Character_Field(int& code, std::string_view line, int last, int& i, int& n);

// Appends one descriptor and a comma after position pos (1-based, the last
// character written) of format, whose size is its declared length.
void Format_Field_Descriptor(int code, int n, int& pos, std::string& format);

// Writes the message lines of Format_Error_Code: the error text, the quoted
// line and a caret under column i (no caret when i < 1).
void Report_Format_Error(std::string_view line, int i);

// Format_Line_Number becomes start (0 when absent) and Format_Messages is
// emptied; Format_Error_Code is not changed.
void Reset_Format_Reader(std::optional<int> start = std::nullopt);

// Adds n to Format_Line_Number (for lines the caller read by other means).
void Advance_Line_Counter(int n);

// ---------------------------------------------------------------------------
// Keyword files
// ---------------------------------------------------------------------------

// n receives the number of lines of the file (0 when it does not exist or
// cannot be read); with a marker, the lines before the first line that
// begins (after its blanks, in any case) with the trimmed marker.  A blank
// marker counts as no marker.
void Count_File_Lines(std::string_view filename, int& n);
void Count_File_Lines(std::string_view filename, int& n, std::string_view marker);

// lines[0..n-1] receive the first n lines of the file (lines is enlarged to
// n elements when it is shorter; elements beyond n are not touched).  Clears
// the error state on entry.  A missing file gives "The file <name> does not
// exist "; a file that cannot be opened, that holds fewer than n lines or
// whose reading fails gives a message naming the file (and the line).
void Read_Text_File_Lines(std::string_view filename, int n, std::vector<std::string>& lines);

// The keyword finders search lines n_ini to n_end (1-based, at most the
// size of lines) for the first line, not blank and not a comment ("!" or the
// comment character in its first non-blank column), whose lower-case copy
// contains the lower-case keyword (left-adjusted, with its trailing blanks).
// The first word from the match on is cut off and the rest is the value.
// n_ini receives the index of the matching line; it is unchanged when the
// keyword is missing.

// text receives the value as it stands (its case and quotes kept).
void Find_Key_Text_Plain(std::span<const std::string> lines, int& n_ini, int n_end,
                         std::string_view keyword, std::string& text,
                         std::optional<char> comment = std::nullopt);

// As Find_Key_Text_Plain; the second form also reads the numbers of text
// with GETNUM into values, ivalues and count.
void Find_Key_Text(std::span<const std::string> lines, int& n_ini, int n_end,
                   std::string_view keyword, std::string& text,
                   std::optional<char> comment = std::nullopt);
void Find_Key_Text(std::span<const std::string> lines, int& n_ini, int n_end,
                   std::string_view keyword, std::string& text, std::span<float> values,
                   std::span<int> ivalues, int& count, std::optional<char> comment = std::nullopt);

// Reads with GETNUM the numbers after the keyword; text (when given)
// receives the value in lower case.  n_ini moves only when GETNUM succeeds.
void Find_Key_Values(std::span<const std::string> lines, int& n_ini, int n_end,
                     std::string_view keyword, std::span<float> values, std::span<int> ivalues,
                     int& count, std::optional<char> comment = std::nullopt,
                     std::string* text = nullptr);

// Reads the values and deviations after the keyword as Numbers_With_Sigmas
// does.  n_ini moves only when no error was reported.
void Find_Key_Values_Sigma(std::span<const std::string> lines, int& n_ini, int n_end,
                           std::string_view keyword, std::span<float> values,
                           std::span<float> sigmas, int& count,
                           std::optional<char> comment = std::nullopt);

// Splits text into blank-separated words, a word that opens with a double
// quote running to the closing quote (its inner blanks kept).  n receives the
// number of words, words[0..n-1] the words.  Clears the error state on entry.
void Split_Words_Quoted(std::string_view text, std::span<std::string> words, int& n);

// ---------------------------------------------------------------------------
// Value-with-deviation text, numeric format width, substitution
// ---------------------------------------------------------------------------

// Length meaning "as long as the text needs".
inline constexpr std::size_t Unlimited_Length = static_cast<std::size_t>(-1);

// text receives value with its deviation in parentheses on its last digits
// (" 1.235(2)", "-0.5123(4)", " 12(4)"); a positive value gets a leading
// blank.  text_length is the declared length of text: the text is cut there,
// and deviation digits that do not fit become "*".
void Value_Sigma_Text(float value, float sigma, std::string& text,
                      std::size_t text_length = Unlimited_Length);

// ncol receives the number of columns that a numeric format text without
// groups covers ("(3F10.4,2X,I5)" gives 37); on failure 0 and the error
// state is set.
void NumCol_from_NumFmt(std::string_view fmt, int& ncol);

// Replaces every occurrence of old in string by new (old and new with their
// full lengths).  string's size is its declared length: the result is cut or
// blank-padded to it, so pad string to make room for a longer result.
// warning is empty or holds the warning about pieces longer than 1024.
void Replace_Substring(std::string& string, std::string_view old, std::string_view new_text,
                       std::string& warning);

}  // namespace ORBX_Text
