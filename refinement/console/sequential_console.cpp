// The console's sequential series.
#include "console/sequential_console.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "console/console_messages.h"
#include "engine/run/front_end_state.h"
#include "engine/run/run_messages.h"
#include "engine/run_driver/run_driver.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"

namespace Console_Front_End {

namespace {

namespace rs = Run_Services;

void Terminal(std::string_view text, bool end_line = true) {
  if (end_line)
    File_Units::Write_Line(File_Units::Stdout_Unit, text);
  else
    File_Units::Write(File_Units::Stdout_Unit, "(a,$)", std::string(text));
}

std::string Answer() {
  std::string line;
  Read_Console_Line(line);
  return std::string(ORBX_Kit::Trim(line));
}

std::string System_Line(std::string_view os) {
  if (os == "WIN") return "           (WindowsConsole-version - Sequential mode)";
  if (os == "LIN") return "            (LinuxConsole-version - Sequential mode)";
  if (os == "MAC") return "           (MacOS Console-version - Sequential mode)";
  return "                (Console-version - Sequential mode)";
}

// The series asked on the terminal; nothing when the input ends before
// the code of the control file, as nobody is there to answer.
std::optional<Series> Prompted_Series() {
  Series s;
  Terminal("  ==> Code of the starting *.pcr file (xx for xx.pcr): ", false);
  std::string code;
  if (!Read_Console_Line(code)) {
    Terminal("");
    return std::nullopt;
  }
  s.pcr_code = std::string(ORBX_Kit::Trim(code));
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

std::optional<Series> Parse_Series_Line(std::string_view line) {
  return Sequential_Series::Parse_Series_Line(line, Sequential_Series::Line_Dialect::Console);
}

int Sequential_Run_Console(std::string_view line) {
  namespace ss = Sequential_Series;
  rs::Front_End_State& fe = rs::Front_End();
  fe.message_unit = ss::Log_Unit;
  fe.Numfile = 0;
  std::optional<Series> parsed;
  if (!std::string(ORBX_Kit::Trim(line)).empty()) {
    parsed = Parse_Series_Line(line);
    if (!parsed) {
      // The line says it all: the program ends after it, failing, with no
      // further text.
      Terminal("  ==> Error in command line! cmd_line=" + std::string(line));
      fe.message_unit = File_Units::Stdout_Unit;
      rs::Raise_Fault({.Box_Text = "Kestrano stopped!", .Box_On_Console = false});
    }
  } else {
    parsed = Prompted_Series();
    if (!parsed) {
      Terminal(" => End of input before the code of the starting *.pcr file: no series was run");
      return rs::Fatal_Stop_Status;
    }
  }
  Series s = *parsed;
  if (s.pcr_code.empty()) return 0;
  if (s.data_ext.empty() || s.data_ext[0] != '.') s.data_ext.insert(0, ".");

  // The program's banner, five columns further left (the log indents it).
  std::vector<std::string> banner;
  for (int n = 1; n <= 6; ++n)
    banner.emplace_back(ORBX_Kit::Trim_Right(Run_Driver::Banner_Line(n)).substr(5));
  banner.push_back(System_Line(fe.os_variant));
  if (!ss::Open_Series_Log(s, banner)) {
    fe.message_unit = File_Units::Stdout_Unit;
    Console_Message(" => " + File_Units::Last_Error());
    Console_Stop_Message(" => Error opening file: " + s.pcr_code + ".log", 1);
  }
  Terminal("");

  const std::optional<int> width =
      fe.multi_pattern
          ? std::optional<int>(0)
          : Series_Number_Width(s.data_root, s.data_ext, std::min(s.first_number, s.last_number));
  if (!width) {
    // Nothing of the series was done, and the program fails.
    Terminal(" => Abnormal end... Illegal format of names of data files! ");
    Terminal(" => Press <Enter> to close this session ....");
    Answer();
    return rs::Fatal_Stop_Status;
  }
  const std::string dashes = "    " + std::string(76, '-');
  Terminal("");
  Terminal(dashes);
  Terminal("    -- Running Kestrano (Version 5.40 - Mar2014-VKR QTM) in sequential mode ... ");
  Terminal(dashes);
  Terminal("");

  fe.sequential_mode = 1;
  const ss::Series_Gaps gaps =
      ss::Run_Series_Files(s, *width, [](const std::string& chi2_line) { Terminal(chi2_line); });
  if (gaps.fault) {
    // The run that stopped ends the program, as any run's fault does, its
    // lines in the log.  The terminal has one line: where the series ended
    // and why, and the log to read (or why the log could not be written).
    Terminal(ss::Stop_Line(gaps.stopped_at, *gaps.fault) +
             (gaps.log_failure.empty() ? " (see " + s.pcr_code + ".log)"
                                       : " (" + gaps.log_failure + ")"));
    rs::Raise_Fault(*gaps.fault);
  }
  Terminal("");
  Terminal("");
  Terminal("    ");
  if (fe.Numfile == 0) Terminal(" => No file processed! Check the input code for data files! ");
  for (const std::string& l : ss::Gap_Lines(gaps, s.pcr_code)) Terminal(l);
  Terminal(Format_IO::Write("(a,i5)", " => Number of processed files: ", fe.Numfile));
  // A run that did not end normally, a log not written whole, or no file
  // at all make the end abnormal, and the last words say so as the exit
  // status does.
  const bool normal = fe.Numfile > 0 && gaps.short_runs.empty() && gaps.log_failure.empty();
  const std::string details =
      gaps.log_failure.empty() ? "Details in " + s.pcr_code + ".log file" : std::string();
  Terminal((normal ? " => Normal end..." : " => Abnormal end...") + details);
  if (s.wait_at_end) {
    Terminal(" => Press <Enter> to close this session ....");
    Answer();
  }
  return normal ? 0 : rs::Fatal_Stop_Status;
}

}  // namespace Console_Front_End
