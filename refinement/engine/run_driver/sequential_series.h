// Sequential series of refinement runs: one starting control file refined
// against a numbered series of data files, one run per existing file.
// The runs chain through the control file, which the final outputs write
// back, so each data file starts from the result of the one before.  Both
// front ends run their series through these steps; what differs between
// them (where the series comes from, the banners, where the chi-squared
// lines go, the reading of the argument line) is given by the caller.
//
// The argument line: code, data-file code, first and last number, five
// option characters (PRF, HKL, MIC/STR/SIZ, DIS, CALC; "y" or "Y" sets one,
// blanks between them skipped), an optional starting file count, and
// optionally "-temp" and a temperature file.  The console line has a sixth
// option character after the five ("n" or "N": do not wait at the end).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/run/run_fault.h"

namespace Sequential_Series {

// The log of a series, "<code>.log", on this unit.
inline constexpr int Log_Unit = 34;
inline constexpr std::size_t Extension_Width = 6;

struct Series {
  std::string pcr_code;
  std::string data_root;
  std::string data_ext = ".dat";  // with its point
  int first_number = 0, last_number = 0;
  bool save_prf = false, save_hkl = false, save_mic = false, save_dis = false, save_calc = false;
  bool wait_at_end = true;  // console only
  int numfile = 0;
  std::string temperature_file;
};

// How a front end reads the argument line.  The windowed build splits the
// data-file code at its last point and takes five option characters; the
// console build splits it at its first point and takes a sixth.
enum class Line_Dialect { Windowed, Console };

// The series of an argument line; nullopt when the line is malformed (no
// blank after the code or the data code, or numbers that cannot be read).
std::optional<Series> Parse_Series_Line(std::string_view line, Line_Dialect dialect);

// The format that writes a text and n with as many digits as n has, and
// that width: "(a,i1)" for 1 to 9 ... "(a,i8)" up to 99999999, "(a,i9)"
// for larger numbers and for n <= 0.
std::string Select_Int_Format_Seq(int n, int* width = nullptr);

// The data name of file n of a series: data_root and n, written with its
// own digits (width 0) or right-aligned with leading zeros in `width`.
std::string Series_File_Name(std::string_view data_root, int n, int width);

// The width of the numbers of a series whose smallest number is m: 0 when
// the plain name exists, else the first width from 8 down to the digits of
// m + 1 whose zero-padded name exists; nullopt when none does.
std::optional<int> Series_Number_Width(std::string_view data_root, std::string_view data_ext,
                                       int m);

// Opens the log on Log_Unit (replaced) and writes two empty lines, the
// front end's banner lines (each after five blanks), an empty line, the
// "L O G   F I L E" heading and the lines that name the series; false when
// the log cannot be opened.
bool Open_Series_Log(const Series& s, const std::vector<std::string>& banner);

// The chi-squared line of a processed file: the data file's name (or, in
// a multi-pattern series, the file count) from column 6, then ": Chi2 = "
// and the chi-squared of pattern 1.
std::string Chi2_Line(std::string_view file_name, bool multi_pattern, int numfile, float chi2);

// The files of the last run kept under the names of its data file:
// (source, copy), by the save options.
std::vector<std::pair<std::string, std::string>> Series_Copies(const Series& s,
                                                               const std::string& name);

// What a series left undone: the data files whose run did not end normally (diverged, or a control
// file set aside), each by its name with the extension; the run that a
// fault stopped, which ends the series, with the fault and the first and
// last data file of the numbers after it; and why the log could not be
// written whole.
struct Series_Gaps {
  std::vector<std::string> short_runs;
  std::string stopped_at;
  std::optional<Run_Services::Run_Fault> fault;
  std::string first_not_reached, last_not_reached;  // blank when the fault was at the last number
  std::string log_failure;
  bool Empty() const {
    return short_runs.empty() && !fault && log_failure.empty();
  }
};

// The line that names the data file of the run a fault stopped and the
// fault's text (without the arrow it may begin with).
std::string Stop_Line(const std::string& data_file, const Run_Services::Run_Fault& fault);

// The lines that tell what a series left undone, one per file or range of
// files, for the terminal or the text pane (none when the series was whole).
std::vector<std::string> Gap_Lines(const Series_Gaps& gaps, std::string_view pcr_code);

// Runs the series: for each number from first to last (downwards when the
// last is smaller) whose data file exists (every number in a multi-pattern
// series), one run with the messages on the log, the file count raised,
// the chi-squared line given to `show`, the listing and the summary
// deleted, the chosen files copied and a line of dashes in the log.  The
// front end's file count starts at s.numfile.  A number without its data
// file is returned (the log says nothing of it); a run that ends short
// gets a line in the log and is returned.
// A run stopped by a fault ends the series: the fault is returned, not
// raised, with the numbers the series did not reach, for the front end to
// close the run (Run_Driver::Close_Faulted_Run) and to tell.  A write to
// the log that failed (the series' own lines, or the log written out at
// the end) is returned too.
Series_Gaps Run_Series_Files(const Series& s, int number_width,
                             const std::function<void(const std::string&)>& show);

}  // namespace Sequential_Series
