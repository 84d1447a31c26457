// The helpers of the frame that every format reader uses: listing lines,
// the stops, the point limit, the "DATT " line, ranges and the rows of the
// point columns.
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_codes.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/run/front_end_state.h"
#include "engine/run/run_messages.h"
#include "engine/run_services/run_files.h"
#include "engine/run_services/run_observer.h"
#include "observed_data_internal.h"
#include "text_math/helper_threads.h"
#include "text_math/orbx_text.h"

namespace Observed_Data::Detail {

namespace {

// The ".rpa" file of the run, opened for appending on its first use.
int Rpa_Unit(const Data_Model::Engine_Records& R, int p) {
  const std::string name =
      std::string(ORBX_Kit::Trim_Right(Run_Services::Front_End().pcr_code)) + ".rpa";
  // The unit is looked up by file name first, so later data sets append through the unit already
  // open and only the first call reaches Open_Run_File.
  int unit = File_Units::Unit_Of_File(name);
  if (unit >= 0) return unit;
  auto& files = Run_Services::Run_Files();
  // Cleared beforehand, so a nonzero value after the call can only come from this opening.
  files.open_error = 0;
  Run_Services::Open_Run_File(R, Rpa_Kind, p, 0);
  if (files.open_error != 0) {
    // The data are read all the same; the user is told that the lines are
    // missing.
    Run_Services::Observer().Screen(files.open_message);
    // The failure has been shown and is cleared here. The -1 makes Write_Datt leave out its line
    // while the reading goes on.
    files.open_error = 0;
    return -1;
  }
  return Run_Services::Run_File_Unit(Rpa_Kind);
}

// Where the reading stands in the data file, for the first detail line.
std::string Location(const Line_Source& lines) {
  std::string text = " => Data file: " + File_Units::Unit_File_Name(lines.Unit());
  if (!lines.At_End())
    return lines.Line() == 0 ? text : text + ", line " + std::to_string(lines.Line());
  if (lines.Line() == 0) return text + ", end of file before any line";
  return text + ", end of file after line " + std::to_string(lines.Line());
}

}  // namespace

void Reading::List(std::string_view text) const { File_Units::Write_Line(listing, text); }

// The place in the file comes first and the reason, if there is one, second; Fail_Message puts its
// message ahead of the place instead.
bool Reading::Fail(std::string_view box_text, std::string_view reason) {
  std::vector<std::string> screen{Location(lines)};
  if (!reason.empty()) screen.emplace_back(reason);
  return Fail_Lines(std::move(screen), box_text);
}

bool Reading::Fail_Message(std::string_view message) {
  return Fail_Lines({std::string(message), Location(lines)}, Program_Interrupted_Text);
}

// Only records the stop; Run_Own_Reader raises it after the reader has returned. The constant
// false lets a reader end with "return r.Fail(...)". A second call would replace the first stop.
bool Reading::Fail_Lines(std::vector<std::string> screen_lines, std::string_view box_text) {
  stop = Data_Stop{std::move(screen_lines), std::string(box_text)};
  return false;
}

bool Reading::Fail_Format_Reader() {
  // The format reader numbers the line but does not know the file.
  std::vector<std::string> screen{" Error reading a profile DATA file:", Location(lines)};
  const auto& messages = ORBX_Text::Format_Messages;
  for (int k = 0; k < messages.Count; ++k)
    screen.push_back(messages.Lines[static_cast<std::size_t>(k)]);
  return Fail_Lines(std::move(screen), Program_Interrupted_Text);
}

bool Reading::Check_Value(double value, std::size_t point, std::string_view what, double limit) {
  if (ORBX_Data_Lines::Count_In_Range(value, limit)) return true;
  const std::string file = File_Units::Unit_File_Name(lines.Unit());
  // The line is looked up again from the file name and first_line, because a column is checked
  // after it was read, when the reading already stands further on. A result of 0 or less leaves
  // the line out of the message.
  const int line = ORBX_Data_Lines::Line_Of_Count_Out_Of_Range(file, first_line);
  std::string where = " => Data file: " + file;
  if (line > 0) where += ", line " + std::to_string(line);
  return Fail_Lines(
      {std::move(where), " => " + ORBX_Data_Lines::Count_Fault_Text(what, value, point, limit)},
      Program_Interrupted_Text);
}

namespace {

// The first of the first n values out of range, a long column's pieces
// looked over on the run's threads: the first piece that holds one names
// it.
std::optional<std::size_t> First_Out_Of_Range(std::span<const float> values, std::size_t n,
                                              double limit) {
  n = std::min(n, values.size());
  // One slot per piece, so the threads never write to the same element. The value n means that the
  // piece holds nothing out of range.
  std::vector<std::size_t> first(Row_Pieces(n), n);
  For_Row_Pieces(n, [&](std::size_t q, std::size_t from, std::size_t to) {
    // The index found counts from the start of the piece, so the start is added back: index 3 in a
    // piece starting at row 1000 is row 1003.
    if (const auto i = ORBX_Data_Lines::First_Count_Out_Of_Range(values.subspan(from, to - from),
                                                                 to - from, limit))
      first[q] = from + *i;
  });
  // The slots stand in row order, so the first one below n is the lowest row at fault, whichever
  // thread finished first.
  for (const std::size_t i : first)
    if (i < n) return i;
  return std::nullopt;
}

}  // namespace

bool Reading::Check_Column(std::span<const float> values, std::size_t n, std::string_view what) {
  const auto i = First_Out_Of_Range(values, n, ORBX_Data_Lines::Count_Limit);
  // With nothing found the column passes. Otherwise Check_Value tests that one value again and
  // builds the message with its file and line.
  return !i || Check_Value(values[*i], *i, what);
}

bool Reading::Check_Counts() {
  // A negative NPTS is taken as an empty column; converted directly it would become a huge
  // unsigned number.
  const auto n = static_cast<std::size_t>(std::max(pattern.NPTS, 0));
  if (!Check_Column(Y, n, "count")) return false;
  const auto i = First_Out_Of_Range(VAR, n, ORBX_Data_Lines::Variance_Limit);
  return !i || Check_Value(VAR[*i], *i, "variance", ORBX_Data_Lines::Variance_Limit);
}

// Takes the count as long long so that it can be compared before it is narrowed to the int of
// NPTS.
bool Reading::Check_Point_Limit(long long n) {
  if (n <= max_point) return true;
  // Counts of 5 columns, widened so that a larger one keeps a blank before
  // it (a limit of 70000 would run into the words before it).
  const auto field = [](long long v) {
    // 8000 has four digits and gets i5; 123456 has six and gets i7.
    const int width = std::max(5, static_cast<int>(std::to_string(v).size()) + 1);
    return "i" + std::to_string(width);
  };
  // The "/22x" breaks the listing text into two lines; the screen gets the same words as one line
  // below.
  List_Format("(a," + field(max_point) + ",a/22x," + field(n) + ",a)", " => Program can handle",
              max_point, " points, ", n, " points were input");
  const std::string line =
      Format_IO::Write("(a," + field(max_point) + ",a," + field(n) + ",a)",
                       " => Program can handle", max_point, " points, ", n, " points were input");
  // The data file first, at the line where the reading stands.
  return Fail_Lines({Location(lines), line}, Too_Many_Points_Text);
}

bool Reading::Check_Some_Points(long long n) {
  if (n >= 1) return true;
  return Fail_Instr(" => The data give no point");
}

void Reading::Write_Datt(int data_set, std::string_view more) {
  if (!Data_Model::Rpa_File(Data_Model::Global(records).JCIL)) return;
  const int unit = Rpa_Unit(records, p);
  if (unit < 0) return;
  File_Units::Write_Line(
      unit, Format_IO::Write("(a,i8,i4,f12.2)", "DATT ", pattern.NUMOR, data_set, pattern.TSAMP) +
                std::string(more));
}

// Each x is computed from its own index, not from the x before it. Rounding errors do not add up
// along the column, and the pieces can be filled in any order. With Thmin 10 and step 0.5, row 4
// gets 12.
void Reading::Fill_Constant_Step(int n) {
  const float first = pattern.Thmin, step = pattern.Step;
  const std::span<float> x = TXV;
  For_Row_Pieces(static_cast<std::size_t>(std::max(std::min(n, max_point), 0)),
                 [&](std::size_t, std::size_t from, std::size_t to) {
                   for (std::size_t i = from; i < to; ++i)
                     x[i] = first + static_cast<float>(static_cast<int>(i)) * step;
                 });
}

// Calls f with the piece number, its first row and the row after its last. Calls may run at the
// same time and in any order, so f must write only to what belongs to its own piece.
void For_Row_Pieces(std::size_t rows,
                    const std::function<void(std::size_t, std::size_t, std::size_t)>& f) {
  const std::size_t pieces = Row_Pieces(rows);
  std::atomic<std::size_t> next{0};
  // One helper is asked for per four pieces, up to the requested threads: 10 pieces ask for 2,
  // fewer than 4 ask for none.
  File_Units::Run_On_Helpers(
      static_cast<int>(std::min<std::size_t>(
          pieces / 4,
          static_cast<std::size_t>(Data_Model::Requested_Threads()))),
      [&] {
        // The atomic counter hands each piece number out once, so a quick thread simply takes more
        // pieces. The last piece is cut off at rows.
        for (std::size_t q = next++; q < pieces; q = next++)
          f(q, q * Piece_Rows, std::min(rows, (q + 1) * Piece_Rows));
      });
}

void Reading::Touch_Point_Columns(int n) {
  // Below some hundred kilobytes a column's faults cost less than the
  // threads' start.
  constexpr std::size_t Touched_Rows = std::size_t{1} << 16;
  // One row more than n is counted, but never beyond max_point.
  const auto rows = static_cast<std::size_t>(std::clamp(n + 1, 0, max_point));
  if (rows < Touched_Rows) return;
  const std::array<std::span<std::byte>, 3> columns = {std::as_writable_bytes(TXV.first(rows)),
                                                       std::as_writable_bytes(Y.first(rows)),
                                                       std::as_writable_bytes(VAR.first(rows))};
  Data_Model::First_Touch(columns, Data_Model::Requested_Threads());
}

// An addend of 1.5 counts the first point and rounds to the nearest: from 10 to 20 by 0.5 gives 20
// + 1.5 = 21.5, cut to 21 points.
std::optional<long long> Range_Points(float first, float step, float last, float addend) {
  const float q = (last - first) / step + addend;
  // Zero divided by zero ends here. A nonzero range over a zero step gives an infinity instead,
  // which the clamp turns into a finite count, since converting it to an integer directly would be
  // undefined.
  if (std::isnan(q)) return std::nullopt;
  constexpr float Largest = 1.0e15f;
  return static_cast<long long>(std::clamp(q, -Largest, Largest));
}

bool Check_Range_Step(Reading& r) {
  const auto& pat = r.pattern;
  // A step of zero (or one that is not a number) gives no points to count;
  // a negative one with the range ascending gives none.
  if (!(pat.Step != 0.0f) || !std::isfinite(pat.Step))
    return r.Fail_Instr(" => The step of the pattern is zero");
  // A negative step with a descending range passes: from 20 to 10 by -0.5 also counts 21 points.
  if (pat.Step < 0.0f && pat.Thmax > pat.Thmin)
    return r.Fail_Instr(" => The step of the pattern is negative, its range ascending");
  return true;
}

// Needs Thmin, Step and Thmax already set. NPTS is written only after all checks have passed, and
// the limit check guarantees that the count fits an int.
bool Set_Range_Points(Reading& r, float addend) {
  auto& pat = r.pattern;
  if (!Check_Range_Step(r)) return false;
  const auto n = Range_Points(pat.Thmin, pat.Step, pat.Thmax, addend);
  if (!n) return r.Fail_Instr(" => The range of the pattern gives no point (a step of zero)");
  if (!r.Check_Some_Points(*n) || !r.Check_Point_Limit(*n)) return false;
  pat.NPTS = static_cast<int>(*n);
  return true;
}

// The words are views into text, which must outlive them. Only blanks separate, so a tab stays
// inside a word; an empty or blank text gives no words.
std::vector<std::string_view> Blank_Separated_Words(std::string_view text) {
  std::vector<std::string_view> words;
  for (std::size_t i = text.find_first_not_of(' '); i != std::string_view::npos;
       i = text.find_first_not_of(' ', i)) {
    // The last word may have no blank after it; find then returns npos, which is cut to the end of
    // the text.
    const std::size_t e = std::min(text.find(' ', i), text.size());
    words.push_back(text.substr(i, e - i));
    i = e;
  }
  return words;
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
long long Nearest_Integer(double x) {
  if (std::isnan(x)) return 0;
  constexpr double Largest = 1.0e15;
  return static_cast<long long>(std::round(std::clamp(x, -Largest, Largest)));
}

// An absent word gives nullopt, while a word at the very end of the line gives an empty view;
// Read_Tsamp depends on this difference.
std::optional<std::string_view> Text_After(std::string_view line, std::string_view word) {
  const std::size_t k = line.find(word);
  if (k == std::string_view::npos) return std::nullopt;
  return line.substr(k + word.size());
}

// A line without the word is no error: the result is true and tsamp stays as it was. False means
// that the word is there but no number could be read after it.
bool Read_Tsamp(std::string_view line, float& tsamp) {
  const auto rest = Text_After(line, "TSAMP");
  if (!rest) return true;
  // The number may follow a comma ("TSAMP, 295.5"), which a list-directed
  // read would take for an empty value.
  std::string_view value = ORBX_Kit::Trim_Left(*rest);
  if (!value.empty() && value[0] == ',') value.remove_prefix(1);
  if (ORBX_Data_Lines::Read_Number(value, tsamp)) return true;
  tsamp = 0.0f;
  return false;
}

int Read_Fixed_Rows(Reading& r, std::string_view format, std::size_t per_line,
                    std::span<const std::span<float>> columns, long long first, long long rows,
                    std::size_t* done) {
  std::vector<Format_IO::In_Item> items;
  items.reserve(static_cast<std::size_t>(rows) * columns.size());
  // Values beyond max_point must still be read to keep the lines in step, so they get places of
  // their own. With first 11, 10 rows and a max_point of 15, rows 16 to 20 go here, 5 per column.
  std::vector<float> dropped(static_cast<std::size_t>(
      std::max(0LL, first + rows - 1 - r.max_point) * static_cast<long long>(columns.size())));
  std::size_t d = 0;
  for (long long j = first; j < first + rows; ++j)
    for (const auto& c : columns)
      Format_IO::detail::add_in(
          items, j <= r.max_point ? c[static_cast<std::size_t>(j - 1)] : dropped[d++]);
  return r.lines.Read_Fixed(Format_IO::Parse(format), items, per_line, done);
}

int Read_Counter_Pairs(Reading& r, std::string_view format, std::size_t pairs_per_line,
                       long long rows) {
  std::vector<Format_IO::In_Item> items;
  items.reserve(2 * static_cast<std::size_t>(rows));
  const std::size_t beyond = static_cast<std::size_t>(std::max(0LL, rows - r.max_point));
  std::vector<int> dropped_counters(beyond);
  std::vector<float> dropped_counts(beyond);
  for (long long j = 1; j <= rows; ++j) {
    const std::size_t i = static_cast<std::size_t>(j - 1);
    // For a row within max_point this subtraction wraps to a huge number, but the conditionals
    // below then never use it as an index.
    const std::size_t b = static_cast<std::size_t>(j - 1 - r.max_point);
    Format_IO::detail::add_in(items, j <= r.max_point ? r.IWW[i] : dropped_counters[b]);
    Format_IO::detail::add_in(items, j <= r.max_point ? r.Y[i] : dropped_counts[b]);
  }
  return r.lines.Read_Fixed(Format_IO::Parse(format), items, 2 * pairs_per_line);
}

bool Counter_Variances(Reading& r, float factor, bool below_too) {
  // The counts are checked as read, before the loop replaces any of them.
  if (!r.Check_Column(r.Y, static_cast<std::size_t>(std::max(r.pattern.NPTS, 0)), "count"))
    return false;
  for (int i = 0; i < r.pattern.NPTS; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    if (r.Y[k] <= Empty) r.Y[k] = 1.0f;
    // A counter of zero would divide by zero below; negative ones are replaced only when below_too
    // is set. A count of 400 with factor 1 and 4 counters gets the variance 100.
    if (r.IWW[k] == 0 || (below_too && r.IWW[k] < 0)) r.IWW[k] = 1;
    r.VAR[k] = r.Y[k] * factor / static_cast<float>(r.IWW[k]);
  }
  r.Fill_Constant_Step(r.pattern.NPTS);
  return true;
}

// The floor of 0.001 keeps an empty count from dividing by zero. n must be at least 1, as the sum
// is divided by it.
float Mean_Variance_Ratio(const Reading& r, int n) {
  float sum = 0.0f;
  for (int i = 0; i < n; ++i)
    sum += r.VAR[static_cast<std::size_t>(i)] / std::max(r.Y[static_cast<std::size_t>(i)], 0.001f);
  return sum / static_cast<float>(n);
}

// The variance of a count is the count itself, or 1 where it is not above Empty. Unlike
// Counter_Variances, this leaves Y unchanged.
void Count_Variances(Reading& r, int n) {
  for (int i = 0; i < n; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    r.VAR[k] = r.Y[k] > Empty ? r.Y[k] : 1.0f;
  }
}

void Stop_With(const Data_Stop& stop) { Run_Services::Raise_Fault(stop); }

Reading Start_Reading(Data_Model::Engine_Records& R, int p, Line_Source& lines) {
  auto& arrays = Data_Model::Arrays();
  return Reading{.p = p,
                 .records = R,
                 .pattern = Data_Model::Pattern(R, p),
                 .state = Reader(),
                 .lines = lines,
                 .listing = Run_Services::Run_File_Unit(Listing_Kind),
                 .max_point = Data_Model::Limits().MaxPOINT,
                 .TXV = arrays.TXV.Column(p),
                 .Y = arrays.Y.Column(p),
                 .VAR = arrays.VAR.Column(p),
                 .YC = arrays.YC.Column(p),
                 .BK = arrays.BK.Column(p),
                 .IWW = arrays.IWW.Column(p),
                 .stop = std::nullopt};
}

// The line number is taken over from the shared state and handed back, so numbering continues from
// where the state stood.
void Run_Own_Reader(int p, bool (*reader)(Reading&), std::size_t line_width) {
  Reader_State& state = Reader();
  Line_Source lines(Run_Services::Run_File_Unit(Data_File_Kind), line_width);
  lines.Set_Line(state.Line_Count);
  Reading r = Start_Reading(Data_Model::Records(), p, lines);
  const bool ok = reader(r);
  // Stored before a stop is raised, so the state holds the line reached even when the reader
  // fails.
  state.Line_Count = lines.Line();
  // A reader may return false only after a Fail call has set the stop, since it is dereferenced
  // here unchecked.
  if (!ok) Stop_With(*r.stop);
}

}  // namespace Observed_Data::Detail

namespace Observed_Data {

void Read_Uxd_Data(int p) { Detail::Run_Own_Reader(p, Detail::Read_Uxd, Detail::Data_Line_Width); }
void Read_Gsas_Data(int p) {
  Detail::Run_Own_Reader(p, Detail::Read_Gsas, Detail::Gsas_Line_Width);
}
void Read_Jcp_Data(int p) { Detail::Run_Own_Reader(p, Detail::Read_Jcp, Detail::Data_Line_Width); }
void Read_Udf_Data(int p) { Detail::Run_Own_Reader(p, Detail::Read_Udf, Detail::Data_Line_Width); }
void Read_Csv_Data(int p) { Detail::Run_Own_Reader(p, Detail::Read_Csv, Detail::Data_Line_Width); }
void Read_Xrdml_Data(int p) {
  Detail::Run_Own_Reader(p, Detail::Read_Xrdml, Detail::Xrdml_Line_Width);
}

}  // namespace Observed_Data
