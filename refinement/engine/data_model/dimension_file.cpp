// The dimension file: locating it, reading its four limits, and the
// windowed program's "shorten" line.
#include <sched.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <thread>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_limits.h"
#include "engine/run/front_end_state.h"
#include "engine/run/progress_lines.h"
#include "engine/run/run_fault.h"
#include "os/os.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/helper_threads.h"

namespace Data_Model {

Dynamic_Limits& Limits() {
  static Dynamic_Limits limits;
  return limits;
}

namespace {

constexpr std::string_view Dim_File = "kestrano.dim";
constexpr std::size_t Line_Width_Seen = 80;

struct Dim_Line {
  int Dynamic_Limits::*limit;
  std::string_view key;
  int default_value;
  std::string_view first_warning;
  std::string_view second_warning;
};

// The warnings keep their texts' spacing (one blank before "in" on the
// first line, two on the others).
const std::array<Dim_Line, 4> Dim_Lines = {{
    {&Dynamic_Limits::MaxPOINT, "MaxPOINT", Default_MaxPOINT,
     "=>       WARNING: error reading MaxPOINT in file kestrano.dim",
     "                  Standard value MaxPOINT = 70000 adopted"},
    {&Dynamic_Limits::MaxREFLT, "MaxREFLX", Default_MaxREFLT,
     "=>       WARNING: error reading MaxREFLX  in file kestrano.dim",
     "                  Standard value MaxREFLX = 20000 adopted"},
    {&Dynamic_Limits::MaxPARAM, "MaxPARAM", Default_MaxPARAM,
     "=>       WARNING: error reading MaxPARAM  in file kestrano.dim",
     "                  Standard value MaxPARAM = 500 adopted"},
    {&Dynamic_Limits::MaxOVERL, "MaxOVERL", Default_MaxOVERL,
     "=>       WARNING: error reading MaxOVERL  in file kestrano.dim",
     "                  Standard value MaxOVERL = 2024 adopted"},
}};

void Set_Defaults(Dynamic_Limits& limits) {
  for (const auto& l : Dim_Lines) limits.*l.limit = l.default_value;
}

// The value of one line: the text between the first "=" and the first "!"
// of the first 80 characters, read as one integer.
std::optional<int> Line_Value(std::string_view line, int default_value) {
  line = line.substr(0, Line_Width_Seen);
  const std::size_t equals = line.find('=');
  const std::size_t start = equals == std::string_view::npos ? 0 : equals + 1;
  const std::size_t bang = line.find('!');
  if (bang == std::string_view::npos || bang < start) return std::nullopt;
  // A null value ("," or "/") leaves the item as it was: the default.
  int value = default_value;
  if (Format_IO::Read_List(line.substr(start, bang - start), value) != 0) return std::nullopt;
  return value;
}

}  // namespace

std::string Locate_Dim_File() {
  if (File_Units::File_Exists(Dim_File)) return std::string(Dim_File);
  const auto variable = OS::Get_Env("KESTRANO");
  if (!variable) return {};
  // The whole name: a folder deeper than the record's 256 characters
  // would otherwise be missed and the standard dimensions taken silently.
  std::string dir(Cut_Field(*variable, variable->size()));
  if (dir.empty()) return {};
  const std::string& variant = Run_Services::Front_End().os_variant;
  if (variant == "WIN" && dir.back() != '\\') dir += '\\';
  if ((variant == "LIN" || variant == "SOL" || variant == "MAC") && dir.back() != '/') dir += '/';
  const std::string name = dir + std::string(Dim_File);
  return File_Units::File_Exists(name) ? name : std::string();
}

void Read_Dimension_File(std::string_view file_name, Dynamic_Limits& limits) {
  const int unit = File_Units::Open_For_Reading(file_name);
  if (unit < 0) {
    Run_Services::Progress_Line("=>       WARNING: error opening file kestrano.dim");
    Run_Services::Progress_Line("                  Standard dimensions are adopted");
    Set_Defaults(limits);
    return;
  }
  // A file that ends before its fourth line: each missing line counts as
  // an unreadable value.
  std::string line;
  for (const auto& l : Dim_Lines) {
    const bool read = File_Units::Read_Line(unit, line) == 0;
    const std::optional<int> value = read ? Line_Value(line, l.default_value) : std::nullopt;
    if (value) {
      limits.*l.limit = *value;
    } else {
      Run_Services::Progress_Line(l.first_warning);
      Run_Services::Progress_Line(l.second_warning);
      limits.*l.limit = l.default_value;
    }
  }
  File_Units::Close(unit);
}

std::optional<Dimension_Refusal> Dimension_Beyond_Memory(const Dynamic_Limits& limits,
                                                         long long memory) {
  if (memory <= 0) return std::nullopt;
  const double all = Arrays_Bytes(limits);
  if (all <= static_cast<double>(memory)) return std::nullopt;
  std::optional<Dimension_Refusal> largest;
  for (const auto& l : Dim_Lines) {
    Dynamic_Limits without = limits;
    without.*l.limit = 0;
    const Dimension_Refusal share{l.key, limits.*l.limit, all - Arrays_Bytes(without)};
    if (!largest || share.bytes > largest->bytes) largest = share;
  }
  return largest;
}

void Read_Dim_File() {
  const std::string name = Locate_Dim_File();
  if (name.empty()) {
    Set_Defaults(Limits());
    return;
  }
  Read_Dimension_File(name, Limits());
  const long long memory = Usable_Memory();
  const auto refused = Dimension_Beyond_Memory(Limits(), memory);
  if (!refused) return;
  char line[2][Line_Width_Seen * 4];
  std::snprintf(line[0], sizeof line[0], " => Dimension file %s: %s = %lld is beyond the memory",
                name.c_str(), std::string(refused->key).c_str(), refused->value);
  std::snprintf(line[1], sizeof line[1],
                "    its arrays need %.4g bytes; this machine holds %.4g bytes", refused->bytes,
                static_cast<double>(memory));
  Run_Services::Raise_Fault({.Screen_Lines = {line[0], line[1],
                                              "    Reduce it in the dimension file and run again"},
                             .Box_Text = line[0]});
}

std::optional<float> Read_Shorten(std::string_view file_name) {
  const int unit = File_Units::Open_For_Reading(file_name);
  if (unit < 0) return std::nullopt;
  std::optional<float> shorten;
  std::string line;
  while (File_Units::Read_Line(unit, line) == 0) {
    if (line.find("shorten") == std::string::npos) continue;
    const std::size_t equals = line.find('=');
    float value = 0.0f;
    if (equals != std::string::npos &&
        Format_IO::Read_List(std::string_view(line).substr(equals + 1), value) == 0)
      shorten = value;
    break;
  }
  File_Units::Close(unit);
  return shorten;
}

int Requested_Threads() {
  if (const int n = File_Units::Requested_Threads(); n >= 1) return n;
  return Process_Cores();
}

int Process_Cores() {
  // Threads beyond these only wait for a core: a run under taskset or in a
  // container given a few of the machine's processors would start one
  // for each of them.
  static const int cores = [] {
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(CPU_COUNT(&set), 1);
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  }();
  return cores;
}

}  // namespace Data_Model
