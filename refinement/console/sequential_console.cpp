// The console's sequential series.
#include "console/sequential_console.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "console/console_messages.h"
#include "engine/data_model/engine_records.h"
#include "engine/run/front_end_state.h"
#include "engine/run/run_messages.h"
#include "engine/run_driver/run_driver.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"

namespace Console_Front_End {

namespace {

namespace rs = Run_Services;
constexpr int Log_Unit = 34;
constexpr std::size_t Max_Extension = 6;

std::string Trim(std::string_view s) {
  const std::size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  const std::size_t e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

void Terminal(std::string_view text, bool end_line = true) {
  if (end_line)
    File_Units::Write_Line(File_Units::Stdout_Unit, text);
  else
    File_Units::Write(File_Units::Stdout_Unit, "(a,$)", std::string(text));
}

void Log(std::string_view text) { File_Units::Write_Line(Log_Unit, text); }

std::string Answer() {
  std::string line;
  Read_Console_Line(line);
  return Trim(line);
}

std::string System_Line(std::string_view os) {
  if (os == "WIN") return "           (WindowsConsole-version - Sequential mode)";
  if (os == "LIN") return "            (LinuxConsole-version - Sequential mode)";
  if (os == "MAC") return "           (MacOS Console-version - Sequential mode)";
  return "                (Console-version - Sequential mode)";
}

// The files of a run kept under the names of its data file: (source, copy).
std::vector<std::pair<std::string, std::string>> Copies(const Series& s, const std::string& name) {
  const std::string& c = s.pcr_code;
  const int nphase = Data_Model::Global().NPHASE;
  std::vector<std::pair<std::string, std::string>> out;
  const bool multi = rs::Front_End().multi_pattern;
  if (s.save_prf) {
    if (!multi) {
      out.emplace_back(c + ".prf", name + ".prf");
    } else {
      for (int i = 1; i <= Data_Model::Global().NPATT; ++i)
        out.emplace_back(c + "_" + std::to_string(i) + ".prf",
                         rs::Front_End().data_name[i] + ".prf");
    }
  }
  for (int j = 1; j <= nphase; ++j) {
    const std::string k = std::to_string(j);
    if (s.save_hkl) {
      if (!multi) {
        out.emplace_back(c + k + ".hkl", name + "_" + k + ".hkl");
      } else {
        for (int i = 1; i <= Data_Model::Global().NPATT; ++i)
          out.emplace_back(c + k + "_" + std::to_string(i) + ".hkl",
                           rs::Front_End().data_name[i] + "_" + k + ".hkl");
      }
    }
    if (s.save_mic) {
      out.emplace_back(c + k + ".mic", name + "_" + k + ".mic");
      out.emplace_back(c + "_strain_" + k + ".str", name + "_strain_" + k + ".str");
      out.emplace_back(c + "_size_" + k + ".siz", name + "_size_" + k + ".siz");
    }
    if (s.save_dis) out.emplace_back(c + "_" + k + ".dis", name + "_" + k + ".dis");
  }
  return out;
}

std::optional<Series> Prompted_Series() {
  Series s;
  Terminal("  ==> Code of the starting *.pcr file (xx for xx.pcr): ", false);
  s.pcr_code = Answer();
  Terminal("  ==> Give the code of data files (yy for yynnn.dat,uxd,acq)  ");
  std::string field = s.pcr_code;
  if (field.size() < 17) field.resize(17, ' ');
  Terminal("                               (<cr> =" + field + "): ", false);
  s.data_root = Answer();
  if (s.data_root.empty()) s.data_root = s.pcr_code;
  const auto number = [](const char* prompt) {
    Terminal(prompt, false);
    int n = 0;
    std::istringstream(Answer()) >> n;
    return n;
  };
  s.first_number = number("  ==> Number of the starting *.dat file: ");
  s.last_number = number("  ==> Number of the     last *.dat file: ");
  const auto yes = [](const char* prompt) {
    Terminal(prompt, false);
    const std::string a = Answer();
    return !a.empty() && (a[0] == 'y' || a[0] == 'Y');
  };
  s.save_prf = yes("  ==> Do you want to save PRF files (<cr>=n)?: ");
  s.save_hkl = yes("  ==> Do you want to save HKL files of each phase (<cr>=n)?: ");
  s.save_mic = yes("  ==> Do you want to save MIC/STR/SIZ files of each phase (<cr>=n)?: ");
  s.save_dis = yes("  ==> Do you want to save DIS files of each phase (<cr>=n)?: ");
  return s;
}

}  // namespace

std::optional<Series> Parse_Series_Line(std::string_view text) {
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
  // The data code is split at its first point: "run.5.dat" has the root
  // "run" and the extension ".5.dat" (cut to six characters).
  const std::size_t point = data.find('.');
  s.data_root = data.substr(0, point);
  if (point != std::string::npos) s.data_ext = data.substr(point, Max_Extension);
  std::istringstream numbers(line);
  if (!(numbers >> s.first_number >> s.last_number)) return std::nullopt;
  std::string rest;
  std::getline(numbers, rest);
  // Five option characters (blanks between them skipped), then a sixth
  // character of its own whatever it is ("n" or "N": no wait at the end).
  bool* options[] = {&s.save_prf, &s.save_hkl, &s.save_mic, &s.save_dis, &s.save_calc};
  std::size_t at = 0;
  for (bool* o : options) {
    while (at < rest.size() && rest[at] == ' ') ++at;
    if (at >= rest.size()) break;
    *o = rest[at] == 'y' || rest[at] == 'Y';
    ++at;
  }
  while (at < rest.size() && rest[at] == ' ') ++at;
  if (at < rest.size()) {
    if (rest[at] == 'n' || rest[at] == 'N') s.wait_at_end = false;
    ++at;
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

void Sequential_Run_Console(std::string_view line) {
  rs::Front_End_State& fe = rs::Front_End();
  fe.message_unit = Log_Unit;
  fe.Numfile = 0;
  std::optional<Series> parsed;
  if (!Trim(line).empty()) {
    parsed = Parse_Series_Line(line);
    if (!parsed) {
      Terminal("  ==> Error in command line! cmd_line=" + std::string(line));
      File_Units::Stop_Program(rs::Fatal_Stop_Status);
    }
  } else {
    parsed = Prompted_Series();
  }
  Series s = *parsed;
  if (s.pcr_code.empty()) return;
  if (s.data_ext.empty() || s.data_ext[0] != '.') s.data_ext.insert(0, ".");
  fe.Numfile = s.numfile;
  const int step = s.last_number < s.first_number ? -1 : 1;

  File_Units::Open_Options o;
  o.status = File_Units::Status::Replace;
  o.action = File_Units::Action::Write;
  if (File_Units::Open(Log_Unit, s.pcr_code + ".log", o) != 0) {
    fe.message_unit = File_Units::Stdout_Unit;
    Console_Stop_Message(" => Error opening file: " + s.pcr_code + ".log", 1);
  }
  Log("");
  Log("");
  const std::string stars = "   " + std::string(58, '*');
  for (const std::string& l :
       {stars, std::string("   ** PROGRAM Kestrano.2k (Version 5.40 - Mar2014-VKR QTM) **"), stars,
        std::string("                  M U L T I -- P A T T E R N"),
        std::string("       Rietveld, Profile Matching & Integrated Intensity"),
        std::string("            Refinement of X-ray and/or Neutron Data"),
        System_Line(fe.os_variant)})
    Log("     " + l);
  Log("");
  Log("                       L O G   F I L E");
  Log("");
  Log("");
  Log(" => Analysis of data files of code: " + s.data_root);
  Log(Format_IO::Write("(a,i4,a,i4)", "    between  numbers ", s.first_number, " and ",
                       s.last_number));
  Log(" => The code of the starting *.pcr file is:" + s.pcr_code);
  Terminal("");

  const std::optional<int> width =
      fe.multi_pattern
          ? std::optional<int>(0)
          : Series_Number_Width(s.data_root, s.data_ext, std::min(s.first_number, s.last_number));
  if (!width) {
    Terminal(" => Abnormal end... Illegal format of names of data files! ");
    Terminal(" => Press <Enter> to close this session ....");
    Answer();
    return;
  }
  const std::string dashes = "    " + std::string(76, '-');
  Terminal("");
  Terminal(dashes);
  Terminal("    -- Running Kestrano (Version 5.40 - Mar2014-VKR QTM) in sequential mode ... ");
  Terminal(dashes);
  Terminal("");

  fe.pcr_code = s.pcr_code;
  fe.sequential_mode = 1;
  for (int n = s.first_number;; n += step) {
    const std::string name = Series_File_Name(s.data_root, n, *width);
    if (fe.multi_pattern || std::filesystem::exists(name + s.data_ext)) {
      fe.data_name[1] = name;
      fe.data_ext[1] = s.data_ext;
      Run_Driver::Run_Refinement();
      ++fe.Numfile;
      // The chi-squared line: the name from column 6, ": Chi2 = " from
      // column 60 (multi-pattern series: the file number, and column 72).
      std::string out(5, ' ');
      if (fe.multi_pattern) {
        out += " ## Kestrano processing sequential multi_pattern file number: " +
               Format_IO::Write("(i3)", fe.Numfile);
        out.resize(71, ' ');
      } else {
        out += " ## Kestrano processing " + name + s.data_ext;
        out.resize(59, ' ');
      }
      out += ": Chi2 = " + Format_IO::Write("(g12.3)", Data_Model::Pattern(1).Agreement.All.Chi2);
      Terminal(out);
      std::error_code ec;
      std::filesystem::remove(s.pcr_code + ".out", ec);
      std::filesystem::remove(s.pcr_code + ".sum", ec);
      for (const auto& [from, to] : Copies(s, name))
        if (std::filesystem::exists(from))
          std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing,
                                     ec);
      Log(std::string(80, '-'));
    }
    if (n == s.last_number) break;
  }
  Terminal("");
  Terminal("");
  Terminal("    ");
  if (fe.Numfile == 0) Terminal(" => No file processed! Check the input code for data files! ");
  Terminal(Format_IO::Write("(a,i5)", " => Number of processed files: ", fe.Numfile));
  Terminal(" => Normal end...Details in " + s.pcr_code + ".log file");
  if (s.wait_at_end) {
    Terminal(" => Press <Enter> to close this session ....");
    Answer();
  }
}

}  // namespace Console_Front_End
