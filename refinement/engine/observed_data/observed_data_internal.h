// What the format readers of Observed_Data share: the reading of one
// pattern (its record, its columns, the data lines, the listing) and the
// helpers of the frame that every format uses (the point limit, the
// "DATT " line, the stops).
#pragma once

#include <cmath>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data_model/pattern_record.h"
#include "engine/observed_data/observed_data.h"
#include "engine/run_services/run_files.h"
#include "reflections_patterns/orbx_data_lines.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"

namespace Observed_Data::Detail {

using ORBX_Data_Lines::Line_Source;

// The kinds of the run files used here (Run_Services::Open_Run_File).
inline constexpr int Listing_Kind = 2;
inline constexpr int Rpa_Kind = 4;
inline constexpr int Data_File_Kind = 5;

// Line buffers of the formats.
inline constexpr std::size_t Data_Line_Width = Reader_State::Line_Width;
inline constexpr std::size_t Gsas_Line_Width = 80;
inline constexpr std::size_t Xrdml_Line_Width = 256000;

// The threshold below which a count or a deviation counts as empty.
inline constexpr float Empty = 1.0e-5f;

// The reading of pattern p: everything a format reader reads and writes.
struct Reading {
  int p = 0;
  Data_Model::Engine_Records& records;  // the set pattern p is read into
  Data_Model::Pattern_Record& pattern;
  Reader_State& state;
  Line_Source& lines;
  int listing = 0;    // the run's listing (.out)
  int max_point = 0;  // MaxPOINT: rows of every column
  // Column p of the point arrays, MaxPOINT rows each (row i is element i-1).
  std::span<float> TXV, Y, VAR, YC, BK;
  std::span<int> IWW;
  std::optional<Data_Stop> stop;

  // One line, or the records of one formatted write, on the listing.
  void List(std::string_view text) const;
  template <class... A>
  void List_Format(std::string_view format, const A&... a) const {
    File_Units::Write(listing, format, a...);
  }
  // The same on the summary (.sum).
  template <class... A>
  void Summary_Format(std::string_view format, const A&... a) const {
    File_Units::Write(Run_Services::Summary_Unit(), format, a...);
  }

  // The next line of the data file (cut to the format's buffer): 0, -1 at
  // the end of the file, > 0 on a read error.
  int Next(std::string& line) { return lines.Next(line); }

  // The stops.  Each returns false, so that a reader ends with
  // "return r.Fail(...)".
  //
  // The box text after a line naming the data file and its line at fault
  // (and `reason`, a line of its own, when given).
  bool Fail(std::string_view box_text, std::string_view reason = {});
  // The instr-parameter error, the exit of every failed read.
  bool Fail_Instr(std::string_view reason = {}) { return Fail(Instr_Error_Text, reason); }
  // A message line, the line naming the data file and its line, and
  // " Program interrupted" (the readers of the scan documents).
  bool Fail_Message(std::string_view message);
  // Lines of their own (the format-guided reader's error list) and the box.
  bool Fail_Lines(std::vector<std::string> screen_lines, std::string_view box_text);
  // The format-guided reader's error: " Error reading a profile DATA
  // file:", its error lines, then " Program interrupted".
  bool Fail_Format_Reader();

  // The counts of the pattern, refused when they are not finite numbers
  // within ORBX_Data_Lines' limits (Count_Limit; Variance_Limit for
  // variances), with the stop naming the value, its point, the data file
  // and the line that holds it (looked for after first_line, where this
  // pattern's reading began).  Each returns true when all is well.
  //
  // The counts and variances of points 1..NPTS as the reading leaves them
  // (the frame, after every format).
  bool Check_Counts();
  // The first n values of a column as the file gave them, before a format
  // floors or scales them ("count", or "deviation" for read deviations).
  bool Check_Column(std::span<const float> values, std::size_t n, std::string_view what);
  // One value of point `point` (0-based) as the file gave it.
  bool Check_Value(double value, std::size_t point, std::string_view what,
                   double limit = ORBX_Data_Lines::Count_Limit);
  int first_line = 0;

  // The point-limit check: true when n <= MaxPOINT; otherwise the listing
  // and screen lines of the limit and " Too many points ".
  bool Check_Point_Limit(long long n);
  // A pattern needs a point: true when n >= 1, else the instr-parameter
  // error with a line saying so.
  bool Check_Some_Points(long long n);

  // The "DATT " line on the .rpa file when JCIL > 0: NUMOR, the data-set
  // number (DataSetNumber unless given), TSAMP, and `more` appended.
  void Write_Datt() { Write_Datt(state.DataSetNumber); }
  void Write_Datt(int data_set, std::string_view more = {});

  // x(i) = Thmin + (i - 1) * Step for points 1..n.
  void Fill_Constant_Step(int n);
  // The pages of x, the counts and their variances for points 1..n + 1
  // (the x beyond the last) first written on the run's threads, when
  // there are enough of them to pay the threads' start; the values stay.
  void Touch_Point_Columns(int n);
};

// The number of points of a range: the integer part of
// (last - first) / step + addend, or nullopt when that is not a number (a
// step of zero over no range); a value beyond the range of long long is
// clamped, so that the point limit refuses it.
std::optional<long long> Range_Points(float first, float step, float last, float addend);

// The step of a range line: false, with the stop naming the line, for a
// step of zero or a negative one over an ascending range.
bool Check_Range_Step(Reading& r);

// The point count of a range into NPTS, checked (a count that is not a
// number, or below one, is the instr-parameter error; one above MaxPOINT
// the point limit).
bool Set_Range_Points(Reading& r, float addend);

// The blank-separated words of a text (runs of blanks between them).
std::vector<std::string_view> Blank_Separated_Words(std::string_view text);

// NINT: the nearest integer, halves away from zero (clamped).
long long Nearest_Integer(double x);

// The text of a line after the first occurrence of word; nullopt when the
// word is missing.
std::optional<std::string_view> Text_After(std::string_view line, std::string_view word);

// "TSAMP" anywhere in the line: the number after it into TSAMP.  Returns
// false when the word is there and no number follows it (TSAMP is then 0);
// true otherwise (TSAMP unchanged without the word).
bool Read_Tsamp(std::string_view line, float& tsamp);

// Values of a fixed-column format read from the following lines, per_line
// items a line, into the rows of the columns from row `first` (1-based):
// item k of a line goes to column k % columns.size().  Values for rows
// beyond MaxPOINT are read and dropped.  The status of the read; done
// receives the values read before a failure.
int Read_Fixed_Rows(Reading& r, std::string_view format, std::size_t per_line,
                    std::span<const std::span<float>> columns, long long first, long long rows,
                    std::size_t* done = nullptr);
// The same with an integer column first (number of counters, count).
int Read_Counter_Pairs(Reading& r, std::string_view format, std::size_t pairs_per_line,
                       long long rows);

// Variances of counts of several counters: a count <= 1e-5 becomes 1.0, a
// number of counters 0 becomes 1 (below 0 too when below_too),
// VAR = Y * factor / IWW and TXV on the constant step, for points 1..NPTS.
// False, with the stop, when a count is out of range (Check_Column).
bool Counter_Variances(Reading& r, float factor, bool below_too);

// The mean ratio of variance to count over points 1..n, the count at least
// 0.001.
float Mean_Variance_Ratio(const Reading& r, int n);

// Variances of counts (VAR = Y, 1.0 for a count <= 1e-5) for points 1..n.
void Count_Variances(Reading& r, int n);

// The format branches and the readers of their own; each returns false
// after setting the stop.
bool Read_Free_Format(Reading& r);        // INSTR 0
bool Read_Counter_File(Reading& r);       // INSTR 1, 2, 3
bool Read_Synchrotron_Scans(Reading& r);  // INSTR 4, -4
bool Read_Two_Axis_General(Reading& r);   // INSTR 5
bool Read_Fixed_Columns(Reading& r);      // INSTR 6, 7, 8
bool Read_Uxd(Reading& r);                // INSTR 9
bool Read_XY_Sigma(Reading& r);           // INSTR 10
bool Read_Variable_Time(Reading& r);      // INSTR 11, -11
bool Read_Gsas(Reading& r);               // INSTR 12
bool Read_Panalytical(Reading& r);        // INSTR 13, by the extension
bool Read_Jcp(Reading& r);
bool Read_Udf(Reading& r);
bool Read_Csv(Reading& r);
bool Read_Xrdml(Reading& r);
bool Read_Multi_Bank(Reading& r);  // INSTR 14, -14

// The reading of pattern p of records R from the lines of the data unit,
// with the pattern's record and columns and the run's listing.
Reading Start_Reading(Data_Model::Engine_Records& R, int p, Line_Source& lines);

// Runs one reader of its own on pattern p from the open data unit (the
// public Read_..._Data routines): stops the program on its error.
void Run_Own_Reader(int p, bool (*reader)(Reading&), std::size_t line_width);

// Shows the stop's lines and stops the program.
[[noreturn]] void Stop_With(const Data_Stop& stop);

// The pieces of Piece_Rows rows that cover `rows` rows of a column, and
// f(piece, from, to) for each piece [from, to): on the run's threads for a
// long column, on the calling thread alone below four pieces (there the
// threads' start would cost more than the work).
constexpr std::size_t Piece_Rows = std::size_t{1} << 15;
constexpr std::size_t Row_Pieces(std::size_t rows) { return (rows + Piece_Rows - 1) / Piece_Rows; }
void For_Row_Pieces(std::size_t rows,
                    const std::function<void(std::size_t, std::size_t, std::size_t)>& f);

}  // namespace Observed_Data::Detail
