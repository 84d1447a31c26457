// The console main program.
#include "console/console_main.h"

#include <malloc.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <sstream>
#include <system_error>
#include <thread>

#include "console/console_messages.h"
#include "console/sequential_console.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/run/front_end_state.h"
#include "engine/run/run_messages.h"
#include "engine/run_driver/run_driver.h"
#include "os/os.h"
#include "text_math/file_units.h"
#include "text_math/kit_text.h"

namespace Console_Front_End {

namespace {

namespace rs = Run_Services;
constexpr int Log_Unit = 34;

std::string Lower3(std::string_view s) {
  std::string t(s.substr(0, 3));
  for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return t;
}

void Banner() {
  for (int n = 1; n <= 6; ++n) Console_Message(ORBX_Kit::Trim_Right(Run_Driver::Banner_Line(n)));
  Console_Message(System_Line(rs::Front_End().os_variant));
  Console_Message(" ");
}

void Write_Terminal(std::string_view text, bool end_line = true) {
  if (end_line)
    File_Units::Write_Line(File_Units::Stdout_Unit, text);
  else
    File_Units::Write(File_Units::Stdout_Unit, "(a,$)", std::string(text));
}

// The series of an argument line that starts with the word "seq" or
// "cyc" (any word beginning so): the words after it; blank when nothing
// follows, so that the series is asked on the terminal.
std::string Series_Line(const std::string& arg_string) {
  std::istringstream words(arg_string);
  std::string word, line;
  words >> word;
  while (words >> word) line += (line.empty() ? "" : " ") + word;
  return line;
}

std::string Read_Terminal_Line() {
  std::string line;
  Read_Console_Line(line);
  return line;
}

}  // namespace

std::string Join_Arguments(const std::vector<std::string>& args) {
  std::string s;
  for (const std::string& a : args) {
    if (!s.empty()) s += ' ';
    s += a.find(' ') != std::string::npos ? "\"" + a + "\"" : a;
  }
  s = std::string(ORBX_Kit::Trim(s));
  if (s.size() > Arg_String_Width) s.resize(Arg_String_Width);
  return s;
}

std::string Without_Extension(std::string_view path) {
  return std::string(path.substr(0, path.size() - OS::Extension_Part(path).size()));
}

Run_Arguments Split_Run_Arguments(std::string_view line) {
  Run_Arguments r;
  std::string rest = std::string(ORBX_Kit::Trim(line)), code, data;
  const auto next_word = [](std::string& text) {
    text = std::string(ORBX_Kit::Trim(text));
    std::string word;
    if (!text.empty() && text[0] == '"') {
      const std::size_t end = text.find('"', 1);
      word = text.substr(1, end == std::string::npos ? std::string::npos : end - 1);
      text = end == std::string::npos ? std::string() : text.substr(end + 1);
    } else {
      const std::size_t blank = text.find(' ');
      word = text.substr(0, blank);
      text = blank == std::string::npos ? std::string() : text.substr(blank + 1);
    }
    text = std::string(ORBX_Kit::Trim(text));
    return word;
  };
  code = next_word(rest);
  data = next_word(rest);
  r.log_name = rest;
  r.code = Without_Extension(code);
  if (data.empty()) {
    r.data_name = r.code;
  } else {
    const std::string ext = OS::Extension_Part(data);
    r.data_name = data.substr(0, data.size() - ext.size());
    r.data_ext = ext.substr(0, Data_Ext_Width);
  }
  return r;
}

std::string System_Line(std::string_view os) {
  if (os == "WIN") return "                 (Multi_Pattern: WindowsConsole-version)";
  if (os == "LIN") return "                     (Multi_Pattern: Linux-version)";
  if (os == "MAC") return "                     (Multi_Pattern: MacIntosh-version)";
  if (os == "SOL") return "                     (Multi_Pattern: Solaris-version)";
  return "                     (Multi_Pattern: generic-version)";
}

namespace {

// The program without its handling of a run's fault; the exit status of a
// program whose runs all returned (1 when one ended abnormally).
int Console_Program(const std::vector<std::string>& args) {
  rs::Front_End_State& fe = rs::Front_End();
  int status = 0;
  std::string arg_string = Join_Arguments(args);
  fe.message_unit = File_Units::Stdout_Unit;
  // This program runs on Linux: its banner names the system it runs on.
  fe.os_variant = "LIN";
  bool lprompt = false;
  const bool from_arguments = !arg_string.empty();
  std::string answer = "s";
  bool prompt = arg_string.empty();

  if (!prompt && (Lower3(arg_string) == "cyc" || Lower3(arg_string) == "seq")) {
    fe.sequential_mode = 1;
    fe.multi_pattern = arg_string.find("multi_pattern") != std::string::npos;
    const int series_status = Sequential_Run_Console(Series_Line(arg_string));
    Console_Stop_Message(" END ", 0);
    return series_status;
  }
  for (;;) {
    if (prompt) {
      Banner();
      Write_Terminal("  ==> Give the code of the files (xx for xx.pcr): ", false);
      std::string code = std::string(ORBX_Kit::Trim(Read_Terminal_Line()));
      if (code.empty()) Console_Stop_Message("  No input file has been provided! ", 1);
      fe.data_name[1].clear();
      fe.data_ext[1].clear();
      if (Lower3(code) == "cyc" || Lower3(code) == "seq") {
        const int series_status = Sequential_Run_Console("");
        Console_Stop_Message(" END ", 0);
        return series_status;
      }
      // The code is taken as typed (only a code given as an argument loses
      // its extension); the data file is left blank: the reader of the
      // control file asks for it when the file does not name it.
      fe.pcr_code = code;
    } else {
      const Run_Arguments r = Split_Run_Arguments(arg_string);
      fe.pcr_code = r.code;
      fe.data_name[1] = r.data_name;
      fe.data_ext[1] = r.data_ext;
      std::string log = r.log_name;
      if (log == "lprompt") {
        lprompt = true;
      } else if (!log.empty()) {
        while (!log.empty() && (log.back() == '\n' || log.back() == ' ')) log.pop_back();
        log += ".log";
        Banner();
        Console_Message("                       PCR file: " + r.code + ".pcr");
        Console_Message("                       DAT file: " + r.data_name +
                        (r.data_ext.empty() ? ".dat" : r.data_ext));
        Console_Message("    Kestrano log-output in file: " + log);
        File_Units::Open_Options o;
        o.status = File_Units::Status::Replace;
        o.action = File_Units::Action::Write;
        if (File_Units::Check_May_Write_Over(log) != 0 || File_Units::Open(Log_Unit, log, o) != 0) {
          Console_Message(" => " + File_Units::Last_Error());
          Console_Stop_Message(" => Error opening file: " + log, 1);
        }
        fe.message_unit = Log_Unit;
      }
      Banner();
    }
    fe.sequential_mode = 0;
    fe.Numfile = 0;
    while (answer == "s" || answer == "S") {
      // The console's observer is that of its message build: the terminal
      // or the log.
      // A run that ended short, or whose control file had to be set aside,
      // is a failure.  The run works on the process's records, which the
      // cycles use.
      if (Run_Driver::Run_Refinement(Data_Model::Records(), std::nullopt, rs::Message_Observer()) !=
          Run_Driver::Run_End::Normal)
        status = rs::Fatal_Stop_Status;
      // The files the run took, on the terminal even when the run's lines
      // went to the log.
      Write_Terminal(" ");
      Write_Terminal(" => Data Files : ");
      const int patterns = std::clamp(Data_Model::Global().NPATT, 1, rs::Data_File_Slots);
      for (int p = 1; p <= patterns; ++p)
        Write_Terminal("            - " + fe.data_name[p] + fe.data_ext[p]);
      Write_Terminal(" => PCR  File  : " + fe.pcr_code);
      if (from_arguments) {
        answer = "q";
        break;
      }
      Write_Terminal(" => Do you want to continue (<cr>=N)? ");
      Write_Terminal("         (s:same, a:another problem): ", false);
      // The first character as typed: " s" is no "s".
      answer = Read_Terminal_Line().substr(0, 1);
    }
    if (answer == "a" || answer == "A") {
      answer = "s";
      arg_string.clear();
      prompt = true;
      continue;
    }
    break;
  }
  if (lprompt) {
    Write_Terminal("  ==> Please press <Enter> to finish ...  ", false);
    Read_Terminal_Line();
  }
  Console_Stop_Message(" END ", 0);
  return status;
}

// Every run has ended, its files written and renamed: the memory goes
// back to the system on the run's threads, not page by page on this one as
// the program ends (the heap keeps tens of megabytes of free pages after a
// long run).  The heap's free pages on a thread of their own, the arrays'
// pages on the others meanwhile.  On one thread this gains nothing.
void Give_Back_Memory() {
  const int threads =
      std::min(Data_Model::Requested_Threads(), Data_Model::Process_Cores());
  if (threads <= 1) return;
  std::optional<std::thread> trim;
  try {
    const File_Units::Signal_Block blocked;
    trim.emplace([] { ::malloc_trim(0); });
  } catch (const std::system_error&) {
    // refused: the heap's pages are freed as the program ends
  }
  Data_Model::Release_Arrays_On_Threads(threads - (trim ? 1 : 0));
  if (trim) trim->join();
}

// The heap keeps what a run frees for the run's next allocations, in place:
// the threads' heaps grow in steps of Heap_Step, not a page at a time (each
// step a change of the mappings that holds every other thread's page
// faults back), blocks of up to Heap_Block come from the heaps, not from
// mappings of their own (each given back at its release, with the other
// processors told to forget it), and the heaps keep their free pages (taken
// anew, each would be cleared again by the system at its first write).
// What a run has freed goes back to the system as the program ends
// (Give_Back_Memory).
void Keep_Freed_Memory() {
  constexpr int Heap_Step = 16 << 20, Heap_Block = 32 << 20, Kept_Free = 256 << 20;
  ::mallopt(M_TOP_PAD, Heap_Step);
  ::mallopt(M_MMAP_THRESHOLD, Heap_Block);
  ::mallopt(M_TRIM_THRESHOLD, Kept_Free);
}

}  // namespace

int Console_Main(const std::vector<std::string>& args) {
  Keep_Freed_Memory();
  // A run's fault ends the program here: its listing and summary say why,
  // and the exit status says that it failed.
  try {
    const int status = Console_Program(args);
    Give_Back_Memory();
    return status;
  } catch (const rs::Run_Fault& fault) {
    return Console_Fault(fault);
  }
}

}  // namespace Console_Front_End
