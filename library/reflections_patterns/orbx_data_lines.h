// ORBX_Data_Lines: the syntax layer of line-oriented data files.
//
// The readers of powder patterns (the library's ORBX_Powder_Data and the
// refinement engine's observed-data readers) take a data file as a
// sequence of lines of a numbered unit, each cut to the reader's line
// buffer, and read values from them in the two ways of the Fortran
// run-time: list-directed (numbers separated by blanks or commas, running
// over as many lines as needed, the rest of the last line skipped) and by
// a fixed-column format applied line after line.  Line_Source keeps the
// number of the last line read, so that a caller can name the line at
// fault in its own message; what a failure means is the caller's.
//
// Options of each caller: the width of its line buffer (lines cut to it),
// the line count it starts from (a file shared by several readings goes on
// counting), and whether the rest of the unit is loaded into memory first
// (one pass over the file, then lines served from memory).
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text_math/format_io.h"

namespace ORBX_Data_Lines {

// The first fields of a line, blank-separated (tabs count as blanks), when
// each is a plain number - digits with an optional minus sign, point and E
// exponent, in the range of single precision - up to out.size() of them:
// their count, or nothing when one of them is not plain.  Such a field
// reads to the same value under any Fortran edit descriptor and under the
// list reader (all round correctly), so the readers take this path first
// and give any other line (a plus sign, a D exponent, a comma, a slash, a
// repeat count, a value beyond single precision, a word) to their general
// reading, which also gives its messages.  out holds the values read even
// when nothing is returned.
std::optional<std::size_t> Plain_Numbers(std::string_view line, std::span<float> out);

class Line_Source {
 public:
  // width: the reader's line buffer; longer lines are cut to it, as a
  // buffer of that length holds them (0: no limit).
  Line_Source(int unit, std::size_t width);

  // Reads the rest of the unit into memory (each line cut to the width);
  // Next, Back and Rewind then serve those lines.  Returns the number of
  // lines read (up to the end of the file or a read error).
  int Load();

  // The next line: 0, -1 at the end of the file, > 0 on a read error.
  int Next(std::string& line);
  // The same, as a view: into the loaded text after Load (no copy), else
  // into a buffer of the source; valid until the next call.
  int Next(std::string_view& line);
  // Back to the start of the last line read (after the end of the file:
  // back before the end only, as BACKSPACE does).
  int Back();
  int Rewind();

  int Unit() const { return unit_; }
  // Number of the last line read (1-based; 0 before the first).
  int Line() const { return line_; }
  // The count to go on from (a reading that continues another's, or lines
  // read from the unit by other means).
  void Set_Line(int line) { line_ = line; }
  // The last read met the end of the file.
  bool At_End() const { return at_end_; }

  // A list-directed read of items from the following lines: values are
  // separated by blanks or commas and may run over several lines; what is
  // left of the last line is skipped.  Returns 0, -1 (end of file) or a
  // positive status (a bad value); done receives the items stored.
  int Read_Free(std::span<const Format_IO::In_Item> items, std::size_t* done = nullptr);
  template <class... A>
  int Read_Free_Values(A&... a) {
    Format_IO::detail::Item_List<Format_IO::In_Item> list;
    (Format_IO::detail::add_in(list, a), ...);
    return Read_Free(list.span());
  }

  // Read_Free of single-precision values alone (the counts of a pattern):
  // the same values, status, done, line count and position in the unit as
  // Read_Free of their items.  The lines are read ahead in batches and the
  // plain numbers of a batch read on up to Set_Threads threads; the lines
  // read ahead beyond the last one the values take are given back to the
  // unit (or to the loaded text).
  int Read_Free_Reals(std::span<float> values, std::size_t* done = nullptr);
  // Threads of Read_Free_Reals (1 unless set).
  void Set_Threads(int threads) { threads_ = threads > 1 ? threads : 1; }

  // Reads items by a fixed-column format, per_line items to a line (the
  // last line may hold fewer).  Returns 0, -1 or a positive status; done
  // receives the items stored before a failure.
  int Read_Fixed(const Format_IO::Format_Handle& format, std::span<const Format_IO::In_Item> items,
                 std::size_t per_line, std::size_t* done = nullptr);

 private:
  int unit_;
  std::size_t width_;
  int threads_ = 1;
  int line_ = 0;
  bool at_end_ = false;
  std::string raw_;
  std::string spare_;  // the line of a view when nothing is loaded
  // The loaded lines, whole: line k is text_[starts_[k], starts_[k+1] - 1).
  bool loaded_ = false;
  std::string text_;
  std::vector<std::size_t> starts_;
  std::size_t next_ = 0;

  int next_raw(std::string& line);
  // One line of a list-directed read into values from got on: Read_Free's
  // step of a line for single-precision items; false when the read ends.
  bool free_line(std::string_view line, std::span<float> values, std::size_t& got, int& status);
  // Gives the last `lines` lines read back to where they came from, and
  // the end of the file met after them when `after_end`.
  void give_back(std::size_t lines, bool after_end);
  std::string_view loaded_line(std::size_t k) const;  // cut to the width
};

// Items for a list of reals or integers (the element type decides).
template <class T>
std::vector<Format_IO::In_Item> Items_Of(std::span<T> values) {
  std::vector<Format_IO::In_Item> items;
  items.reserve(values.size());
  for (T& v : values) Format_IO::detail::add_in(items, v);
  return items;
}

// Reads one real (or integer) list-directed from a text: true when it
// reads; value is left as it was otherwise (also for a blank text).
template <class T>
bool Read_Number(std::string_view text, T& value) {
  T v{};
  if (text.find_first_not_of(" \t") == std::string_view::npos) return false;
  if (Format_IO::Read_List(text, v) != 0) return false;
  value = v;
  return true;
}


// ---- the counts of a pattern ------------------------------------------------
//
// Every reader of powder data, the library's and the engine's, refuses a
// pattern whose counts (or their deviations or variances) are not finite or
// exceed Count_Limit in magnitude.  The agreement factors and the normal
// equations sum squares of counts over all points in single precision; a
// count of 1e15 squared (1e30) summed over 1e8 points stays below the
// largest single-precision value (3.4e38), while counts near that value
// already give infinite or undefined sums (and a text such as "1e39" does
// not fit single precision at all).
inline constexpr double Count_Limit = 1.0e15;

// Variances are squares of deviations: their bound is the square.
inline constexpr double Variance_Limit = Count_Limit * Count_Limit;

// True for a finite value of magnitude at most limit.
bool Count_In_Range(double value, double limit = Count_Limit);

// The 0-based index of the first of the first n values that is out of
// range; nullopt when all are in range.
std::optional<std::size_t> First_Count_Out_Of_Range(std::span<const float> values, std::size_t n,
                                                    double limit = Count_Limit);

// The line of the named file (1-based) that holds the first number beyond
// Count_Limit (or not finite), looking at the lines after `after`: a word
// between blanks, commas, semicolons, quotes or markup that reads wholly as
// a number (also "NaN", "Inf", "1D39"), else one that starts as such a
// number (fixed-column fields run together: "NaN10"); 0 when no line holds
// one.  A reading that has found such a count names its line so.
int Line_Of_Count_Out_Of_Range(std::string_view file_name, int after = 0);

// What is wrong, for the caller's message with its location: "<what>
// <value> of point <i> is not a finite number within +-<limit>", `what`
// naming the value ("count", "variance"), point 0-based.
std::string Count_Fault_Text(std::string_view what, double value, std::size_t point,
                             double limit = Count_Limit);

}  // namespace ORBX_Data_Lines
