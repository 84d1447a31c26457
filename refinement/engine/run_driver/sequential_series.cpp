// The steps of a sequential series that both front ends share.
#include "engine/run_driver/sequential_series.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "engine/run/front_end_state.h"
#include "engine/run/run_messages.h"
#include "engine/run_driver/run_driver.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"

namespace Sequential_Series {

namespace {

namespace rs = Run_Services;

std::string Trim(std::string_view s) { return std::string(ORBX_Kit::Trim(s)); }

// The first write to the log that failed, since the log was opened.
std::string& Log_Failure() {
  static std::string failure;
  return failure;
}

void Log(std::string_view text) {
  if (File_Units::Write_Line(Log_Unit, text) != 0 && Log_Failure().empty())
    Log_Failure() = File_Units::Last_Error();
}

}  // namespace

std::string Stop_Line(const std::string& data_file, const rs::Run_Fault& fault) {
  std::string_view why = ORBX_Kit::Trim(fault.Box_Text);
  if (why.starts_with("=>")) why = ORBX_Kit::Trim(why.substr(2));
  return " => The series stopped at " + data_file + ": " + std::string(why);
}

std::optional<Series> Parse_Series_Line(std::string_view text, Line_Dialect dialect) {
  Series s;
  std::string line = Trim(text);
  std::size_t blank = line.find(' ');
  if (blank == std::string::npos) return std::nullopt;
  s.pcr_code = line.substr(0, blank);
  line = Trim(line.substr(blank));
  blank = line.find(' ');
  if (blank == std::string::npos) return std::nullopt;
  const std::string data = line.substr(0, blank);
  line = Trim(line.substr(blank));
  // The console splits the data code at its first point ("run.5.dat": the
  // root "run", the extension ".5.dat" cut to six characters), the windowed
  // build at its last ("run.5" and ".dat"); either point in the last
  // component of a path only ("v2.1/run" has no extension).
  const std::size_t slash = data.rfind('/');
  const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
  std::size_t point = dialect == Line_Dialect::Console ? data.find('.', name) : data.rfind('.');
  if (point != std::string::npos && point < name) point = std::string::npos;
  s.data_root = data.substr(0, point);
  if (point != std::string::npos) s.data_ext = data.substr(point, Extension_Width);
  std::istringstream numbers(line);
  if (!(numbers >> s.first_number >> s.last_number)) return std::nullopt;
  std::string rest;
  std::getline(numbers, rest);
  bool* options[] = {&s.save_prf, &s.save_hkl, &s.save_mic, &s.save_dis, &s.save_calc};
  std::size_t at = 0;
  for (bool* o : options) {
    while (at < rest.size() && rest[at] == ' ') ++at;
    if (at >= rest.size()) break;
    *o = rest[at] == 'y' || rest[at] == 'Y';
    ++at;
  }
  if (dialect == Line_Dialect::Console) {
    // A sixth character of its own whatever it is ("n" or "N": no wait at
    // the end), so that "10" after the options gives the count 0.
    while (at < rest.size() && rest[at] == ' ') ++at;
    if (at < rest.size()) {
      if (rest[at] == 'n' || rest[at] == 'N') s.wait_at_end = false;
      ++at;
    }
  }
  rest = rest.substr(std::min(at, rest.size()));
  const std::size_t temp = rest.find("-temp");
  if (temp != std::string::npos) {
    s.temperature_file = Trim(rest.substr(temp + 5));
    rest = rest.substr(0, temp);
  }
  std::istringstream(rest) >> s.numfile;
  return s;
}

std::string Select_Int_Format_Seq(int n, int* width) {
  int w = 9;
  if (n > 0) {
    long long limit = 10;
    for (w = 1; w < 9 && n >= limit; ++w) limit *= 10;
  }
  if (width != nullptr) *width = w;
  return "(a,i" + std::to_string(w) + ")";
}

std::string Series_File_Name(std::string_view data_root, int n, int width) {
  if (width <= 0) return Format_IO::Write(Select_Int_Format_Seq(n), std::string(data_root), n);
  std::string digits = std::to_string(n);
  if (static_cast<int>(digits.size()) < width)
    digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
  return std::string(data_root) + digits;
}

std::optional<int> Series_Number_Width(std::string_view data_root, std::string_view data_ext,
                                       int m) {
  const std::string ext(data_ext);
  if (std::filesystem::exists(Series_File_Name(data_root, m, 0) + ext)) return 0;
  int d = 0;
  Select_Int_Format_Seq(m, &d);
  for (int w = 8; w > d; --w)
    if (std::filesystem::exists(Series_File_Name(data_root, m, w) + ext)) return w;
  return std::nullopt;
}

bool Open_Series_Log(const Series& s, const std::vector<std::string>& banner) {
  File_Units::Open_Options o;
  o.status = File_Units::Status::Replace;
  o.action = File_Units::Action::Write;
  // Written in place, so that the user may follow the series in it; a
  // write-protected older log is kept all the same.
  const std::string name = s.pcr_code + ".log";
  if (File_Units::Check_May_Write_Over(name) != 0 || File_Units::Open(Log_Unit, name, o) != 0)
    return false;
  Log_Failure().clear();
  Log("");
  Log("");
  for (const std::string& l : banner) Log("     " + l);
  Log("");
  Log("                       L O G   F I L E");
  Log("");
  Log("");
  Log(" => Analysis of data files of code: " + s.data_root);
  Log(Format_IO::Write("(a,i4,a,i4)", "    between  numbers ", s.first_number, " and ",
                       s.last_number));
  Log(" => The code of the starting *.pcr file is:" + s.pcr_code);
  return true;
}

std::string Chi2_Line(std::string_view file_name, bool multi_pattern, int numfile, float chi2) {
  // A name that reaches the chi-squared column is overwritten from there.
  std::string out(5, ' ');
  std::size_t column = 59;
  if (multi_pattern) {
    out += " ## Kestrano processing sequential multi_pattern file number: " +
           Format_IO::Write("(i3)", numfile);
    column = 71;
  } else {
    out += " ## Kestrano processing " + std::string(file_name);
  }
  out.resize(column, ' ');
  return out + ": Chi2 = " + Format_IO::Write("(g12.3)", chi2);
}

std::vector<std::pair<std::string, std::string>> Series_Copies(const Series& s,
                                                               const std::string& name) {
  const std::string& c = s.pcr_code;
  const rs::Front_End_State& fe = rs::Front_End();
  const int nphase = Data_Model::Global().NPHASE;
  const int npatt = Data_Model::Global().NPATT;
  // The files of a pattern carry its number when the run has several
  // patterns (the banks of one data file too); the copies keep it.
  const bool numbered = Data_Model::Limits().NPAT > 1;
  const auto suffix = [&](int i) { return numbered ? "_" + std::to_string(i) : std::string(); };
  const int patterns = numbered ? npatt : 1;
  // The copy of a pattern's file: named after the pattern's own data file
  // in a multi-pattern series, after the one data file of the run otherwise.
  const auto copy_name = [&](int i) {
    return fe.multi_pattern ? fe.data_name[i] : name + suffix(i);
  };
  std::vector<std::pair<std::string, std::string>> out;
  if (s.save_prf)
    for (int i = 1; i <= patterns; ++i)
      out.emplace_back(c + suffix(i) + ".prf", copy_name(i) + ".prf");
  for (int j = 1; j <= nphase; ++j) {
    const std::string k = std::to_string(j);
    if (s.save_hkl)
      for (int i = 1; i <= patterns; ++i)
        out.emplace_back(c + k + suffix(i) + ".hkl", copy_name(i) + "_" + k + ".hkl");
    if (s.save_mic) {
      for (int i = 1; i <= patterns; ++i)
        out.emplace_back(c + k + suffix(i) + ".mic", name + "_" + k + suffix(i) + ".mic");
      out.emplace_back(c + "_strain_" + k + ".str", name + "_strain_" + k + ".str");
      out.emplace_back(c + "_size_" + k + ".siz", name + "_size_" + k + ".siz");
    }
    if (s.save_dis) out.emplace_back(c + "_" + k + ".dis", name + "_" + k + ".dis");
  }
  return out;
}

Series_Gaps Run_Series_Files(const Series& s, int number_width,
                             const std::function<void(const std::string&)>& show) {
  Series_Gaps gaps;
  rs::Front_End_State& fe = rs::Front_End();
  fe.pcr_code = s.pcr_code;
  fe.Numfile = s.numfile;
  // The temperature file named on the argument line is read by the set-up
  // of every run of the series.
  fe.temp_file = s.temperature_file;
  // The request to keep the calculated patterns stays after the series;
  // the final outputs heed it only while a series runs.
  if (s.save_calc) fe.keep_calc_patterns = true;
  const int step = s.last_number < s.first_number ? -1 : 1;
  const auto data_file = [&](int n) {
    return Series_File_Name(s.data_root, n, number_width) + s.data_ext;
  };
  for (int n = s.first_number;; n += step) {
    const std::string name = Series_File_Name(s.data_root, n, number_width);
    // A number without its data file is passed over silently: a series is
    // often asked over a range with holes.
    if (fe.multi_pattern || std::filesystem::exists(name + s.data_ext)) {
      fe.data_name[1] = name;
      fe.data_ext[1] = s.data_ext;
      fe.message_unit = Log_Unit;
      Run_Driver::Run_End end = Run_Driver::Run_End::Normal;
      try {
        end = Run_Driver::Run_Refinement();
      } catch (const rs::Run_Fault& fault) {
        gaps.stopped_at = name + s.data_ext;
        gaps.fault = fault;
        Log(Stop_Line(gaps.stopped_at, fault));
        if (n != s.last_number) {
          gaps.first_not_reached = data_file(n + step);
          gaps.last_not_reached = data_file(s.last_number);
          Log(" => Not reached: " + gaps.first_not_reached +
              (n + step == s.last_number ? "" : " to " + gaps.last_not_reached));
        }
        break;
      }
      if (end != Run_Driver::Run_End::Normal) {
        gaps.short_runs.push_back(name + s.data_ext);
        Log(" => The run of " + name + s.data_ext + " did not end normally");
      }
      ++fe.Numfile;
      show(Chi2_Line(name + s.data_ext, fe.multi_pattern, fe.Numfile,
                     Data_Model::Pattern(1).Agreement.All.Chi2));
      fe.message_unit = Log_Unit;
      std::error_code ec;
      std::filesystem::remove(s.pcr_code + ".out", ec);
      std::filesystem::remove(s.pcr_code + ".sum", ec);
      // A copy that cannot be written whole leaves the older one and ends
      // the series, naming the file.
      for (const auto& [from, to] : Series_Copies(s, name))
        if (std::filesystem::exists(from) && !File_Units::Copy_Replacing(from, to))
          rs::Fatal_Stop(" => " + File_Units::Last_Error());
      Log(std::string(80, '-'));
    }
    if (n == s.last_number) break;
  }
  // The log stays open for the program's last lines; what it holds so far
  // is written out now, and a write to it that failed (a full disk) is
  // told by the front end, whose series then did not do its whole job.
  if (File_Units::Is_Connected(Log_Unit) && File_Units::Flush(Log_Unit) != 0 &&
      Log_Failure().empty())
    Log_Failure() = File_Units::Last_Error();
  gaps.log_failure = Log_Failure();
  return gaps;
}

std::vector<std::string> Gap_Lines(const Series_Gaps& gaps, std::string_view pcr_code) {
  std::vector<std::string> lines;
  for (const std::string& name : gaps.short_runs)
    lines.push_back(" => Not refined to its end: " + name + " (see " + std::string(pcr_code) +
                    ".log)");
  if (gaps.fault) {
    lines.push_back(Stop_Line(gaps.stopped_at, *gaps.fault));
    if (!gaps.first_not_reached.empty())
      lines.push_back(
          " => Not reached: " + gaps.first_not_reached +
          (gaps.last_not_reached == gaps.first_not_reached ? "" : " to " + gaps.last_not_reached));
  }
  if (!gaps.log_failure.empty()) lines.push_back(" => " + gaps.log_failure);
  return lines;
}

}  // namespace Sequential_Series
