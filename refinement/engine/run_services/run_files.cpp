// Open_Run_File: the table of the files of a run by kind.
#include "engine/run_services/run_files.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/pattern_record.h"
#include "engine/run/front_end_state.h"
#include "engine/run/run_fault.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"

namespace Run_Services {

namespace {

using File_Units::Access;
using File_Units::Action;
using File_Units::Open_Options;
using File_Units::Status;

constexpr Open_Options Old_Read{.status = Status::Old, .action = Action::Read};
constexpr Open_Options Old_Readwrite{.status = Status::Old, .action = Action::Readwrite};
constexpr Open_Options Replace_Write{.status = Status::Replace, .action = Action::Write};
constexpr Open_Options Replace_Readwrite{.status = Status::Replace, .action = Action::Readwrite};
constexpr Open_Options Old_Append{
    .status = Status::Old, .action = Action::Write, .access = Access::Append};

constexpr std::size_t Message_Line_Width = 132;
constexpr std::size_t Suffix_Width = 4;
constexpr int Summary_Table_Unit = 8;

// The unit of each kind in the table.
const std::map<int, int> Kind_Units = {
    {-12, 12}, {-1, 1},  {1, 1},   {2, 7},   {3, 3},   {4, 2},   {5, 4},   {6, 15},  {7, 9},
    {8, 10},   {9, 11},  {10, 16}, {11, 17}, {12, 12}, {13, 13}, {14, 14}, {15, 18}, {16, 19},
    {17, 21},  {18, 22}, {19, 23}, {20, 24}, {21, 25}, {22, 26}, {24, 29}, {25, 31}, {26, 32}};

// What this routine has opened, unit by unit, and the unit each kind used
// last.
struct Unit_Book {
  std::map<int, std::string> opened;
  std::set<int> replacing;  // the units of `opened` written under a temporary name
  std::map<int, int> kind_unit;
  int summary_unit = Summary_Table_Unit;
};

Unit_Book& Book() {
  static Unit_Book book;
  return book;
}

// The kind's own unit unless another part of the program holds it.
int Resolve_Unit(int unit) {
  if (!File_Units::Is_Connected(unit)) return unit;
  const auto it = Book().opened.find(unit);
  if (it != Book().opened.end() && File_Units::Unit_File_Name(unit) == it->second) return unit;
  const int free = File_Units::Free_Unit();
  return free < 0 ? unit : free;
}

// A directory where a replaced file goes lets its temporary file open and
// is only found when the run's outputs are renamed, after all the work; it
// is looked for as the file opens instead.
bool Directory_In_The_Way(const std::string& name) {
  std::error_code ec;
  return std::filesystem::is_directory(name, ec);
}

// One try: the name into open_name, opened on the kind's unit (or a free
// one); true when connected.
bool Try_Open(int table_unit, const std::string& name, const Open_Options& options) {
  Run_File_State& s = Run_Files();
  s.open_name = name;
  const int unit = Resolve_Unit(table_unit);
  s.open_unit = unit;
  if (options.status == Status::Replace && Directory_In_The_Way(name)) return false;
  // A file the run replaces is written under a temporary name and renamed
  // when its unit closes, so a run that dies halfway leaves the older file.
  const int status = options.status == Status::Replace
                         ? File_Units::Open_Replacing(unit, name, options)
                         : File_Units::Open(unit, name, options);
  if (status != 0) return false;
  Book().opened[unit] = File_Units::Unit_File_Name(unit);
  if (options.status == Status::Replace)
    Book().replacing.insert(unit);
  else
    Book().replacing.erase(unit);
  return true;
}

// A failure text of the kinds that build it in a 132-character line.
void Fail_With_Line(std::string_view text) {
  Run_File_State& s = Run_Files();
  s.open_error = -1;
  s.open_message = std::string(Data_Model::Cut_Field(text, Message_Line_Width));
}

std::string Unit_Text(int unit) { return Format_IO::Write("(a,i2)", " Unit:", unit); }

bool In_Pattern_Range(int d) { return d >= 1 && d <= Data_Model::Pattern_Slots; }

// The texts of the names.
struct Name_Parts {
  std::string C, D, E, S, K;
};

Name_Parts Parts_Of(int d, int k) {
  const Front_End_State& fe = Front_End();
  Name_Parts n;
  n.C = ORBX_Kit::Trim_Right(fe.pcr_code);
  if (In_Pattern_Range(d)) {
    n.D = ORBX_Kit::Trim_Right(fe.data_name[d]);
    n.E = ORBX_Kit::Trim_Left(ORBX_Kit::Trim_Right(fe.data_ext[d]));
  }
  n.S = Run_Files().file_suffix;
  n.K = std::to_string(k);
  return n;
}

void Rebuild_Suffix(int d) {
  Run_File_State& s = Run_Files();
  if (!s.suffix_on)
    s.file_suffix.clear();
  else
    s.file_suffix = std::string(
        Data_Model::Cut_Field(d >= 1 ? "_" + std::to_string(d) : std::string("_"), Suffix_Width));
}

// The tries of one kind in order; the first that opens ends the call.
bool Open_In_Order(int unit, const std::vector<std::string>& names, const Open_Options& options) {
  for (const auto& name : names)
    if (Try_Open(unit, name, options)) return true;
  return false;
}

bool Open_Data_File(int d, int unit, const Name_Parts& n) {
  // The extension being tried goes into data_ext(d) first, so that after
  // a successful open it names the format that worked.
  Front_End_State& fe = Front_End();
  auto set_ext = [&](std::string_view ext) {
    if (In_Pattern_Range(d)) fe.data_ext[d] = std::string(ext);
  };
  std::string first = n.E;
  if (first.empty()) {
    first = ".dat";
    set_ext(first);
  }
  if (Try_Open(unit, n.D + first, Old_Read)) return true;
  for (std::string_view ext : {".uxd", ".acq", ".csv", ".udf", ".jcp", ".xrdml"}) {
    set_ext(ext);
    if (Try_Open(unit, n.D + std::string(ext), Old_Read)) return true;
  }
  return false;
}

bool Open_Reflection_Input(const Data_Model::Engine_Records& R, int d, int unit,
                           const Name_Parts& n) {
  Run_File_State& s = Run_Files();
  s.alt_hkl_input = false;
  const bool integrated = In_Pattern_Range(d) && R.Patterns[d].Int_Flag;
  if (Try_Open(unit, integrated ? n.D + n.E : n.C + n.K + n.S + ".hkl", Old_Readwrite)) return true;
  for (const std::string& name :
       {n.D + n.S + ".int", "hkl" + n.K + n.S + ".hkl", n.C + n.K + n.S + ".int"}) {
    s.alt_hkl_input = true;
    if (Try_Open(unit, name, Old_Readwrite)) return true;
  }
  return false;
}

// Appends to an existing file, creates a missing one.
bool Open_Appending(int unit, const std::string& name) {
  return Try_Open(unit, name, File_Units::File_Exists(name) ? Old_Append : Replace_Write);
}

}  // namespace

Run_File_State& Run_Files() {
  static Run_File_State state;
  return state;
}

void Open_Run_Output(int unit, const std::string& name, File_Units::Open_Options options) {
  options.status = Status::Replace;
  if (Directory_In_The_Way(name))
    Fatal_Stop(" => Error opening file: " + name + " Cannot write file '" + name +
               "': Is a directory");
  if (File_Units::Open_Replacing(unit, name, options) != 0)
    Fatal_Stop(" => Error opening file: " + name + " " + File_Units::Last_Error());
}

void Open_Error_Message(int unit) {
  Run_File_State& s = Run_Files();
  s.open_message =
      " => Error opening file: " + std::string(ORBX_Kit::Trim_Right(s.open_name)) + Unit_Text(unit);
  s.open_error = -1;
}

int Run_File_Unit(int kind) {
  const auto used = Book().kind_unit.find(kind);
  if (used != Book().kind_unit.end()) return used->second;
  const auto table = Kind_Units.find(kind);
  return table == Kind_Units.end() ? 0 : table->second;
}

int Summary_Unit() { return Book().summary_unit; }

void Close_Run_Files(bool keep_listings) {
  Unit_Book& book = Book();
  for (const auto& [unit, name] : book.opened) {
    if (!File_Units::Is_Connected(unit) || File_Units::Unit_File_Name(unit) != name) continue;
    const bool listing = unit == Run_File_Unit(2) || unit == book.summary_unit;
    // Close(unit, true) removes a replacing file's temporary name only;
    // a file read in place is closed as it is.
    const bool abandon = book.replacing.contains(unit) && !(keep_listings && listing);
    File_Units::Close(unit, abandon);
  }
}

void Open_Run_File(const Data_Model::Engine_Records& R, int kind, int d, int k) {
  Run_File_State& s = Run_Files();
  if (kind == 1000) {
    s.suffix_on = true;
    return;
  }
  Rebuild_Suffix(d);
  const auto table = Kind_Units.find(kind);
  if (table == Kind_Units.end()) {
    Fail_With_Line(" => Illegal option nopf: " + std::to_string(kind));
    return;
  }
  const int unit = table->second;
  const Name_Parts n = Parts_Of(d, k);
  if (kind == 2) {
    if (!Try_Open(unit, n.C + ".out", Replace_Write)) return Open_Error_Message(unit);
    Book().kind_unit[kind] = s.open_unit;
    if (!Try_Open(Summary_Table_Unit, n.C + ".sum", Replace_Write))
      return Open_Error_Message(Summary_Table_Unit);
    Book().summary_unit = s.open_unit;
    return;
  }
  bool opened = false;
  std::optional<std::string> failure;  // the kind's own text, else the open-error text
  switch (kind) {
    case -12:
      opened = Open_In_Order(unit, {n.C + n.S + ".bac", n.D + ".bac"}, Replace_Readwrite);
      failure = " => Error opening a BAC-file: " + n.D + ".bac";
      break;
    case -1:
      opened = Try_Open(unit, n.C + ".new", Old_Readwrite);
      break;
    case 1:
      opened = Try_Open(unit, n.C + ".pcr", Old_Readwrite);
      break;
    case 3:
      opened = Try_Open(unit, n.C + ".sym", Replace_Write);
      break;
    case 4:
      opened = Open_Appending(unit, n.C + ".rpa");
      break;
    case 5:
      opened = Open_Data_File(d, unit, n);
      failure =
          " ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with CODEFIL=" + n.D +
          Unit_Text(unit);
      break;
    case 6:
      opened = Open_Reflection_Input(R, d, unit, n);
      failure = " => Error opening a (hkl)-file: " + n.C + n.K + ".hkl," + "hkl" + n.K + ".hkl," +
                n.D + n.S + ".int" + Unit_Text(unit);
      break;
    case 7:
      opened = Try_Open(unit, n.C + n.S + ".fou", Replace_Readwrite);
      break;
    case 8:
      opened = Try_Open(unit, n.C + n.S + ".hkl", Replace_Write);
      break;
    case 9:
      opened = Open_Appending(unit, n.C + ".sav");
      break;
    case 10:
      // After a kind-6 call that found another program's input, the output
      // goes to a name of its own, so that the input is not overwritten.
      opened = Try_Open(unit,
                        s.alt_hkl_input ? "hkl_out" + n.K + n.S + ".hkl" : n.C + n.K + n.S + ".hkl",
                        Replace_Write);
      break;
    case 11:
      opened =
          Try_Open(unit, n.C + n.S + (k <= -2 ? std::to_string(-k) : "") + ".prf", Replace_Write);
      break;
    case 12: {
      const std::string own = n.C + n.S + ".bac", pattern = n.D + ".bac";
      const std::string name = File_Units::File_Exists(own)       ? own
                               : File_Units::File_Exists(pattern) ? pattern
                                                                  : std::string();
      opened = !name.empty() && Try_Open(unit, name, Old_Read);
      failure = " => Error opening a BAC-file: " + own + "   - or - " + pattern;
      break;
    }
    case 13: {
      const std::string irf = In_Pattern_Range(d)
                                  ? std::string(ORBX_Kit::Trim_Right(R.Patterns[d].irf_name))
                                  : std::string();
      // A blank name would open the unit's default file: it is no name.
      if (!irf.empty() && Try_Open(unit, irf, Old_Read)) break;
      // Written whole, without the unit and without the " => " prefix.
      s.open_error = -1;
      s.open_message = "Error opening Instrumental Resolution File: " + irf;
      return;
    }
    case 14:
      opened = Try_Open(unit, n.C + ".sim", Replace_Write);
      break;
    case 15:
      opened = Try_Open(unit, n.C + n.K + ".sch", Replace_Write);
      break;
    case 16:
      opened = Try_Open(unit, n.C + ".new", Replace_Write);
      break;
    case 17:
      opened = Try_Open(unit, n.C + (d == 0 ? ".ins" : ".inp"), Replace_Write);
      break;
    case 18:
      opened = Try_Open(unit, n.C + n.K + ".atm", Replace_Write);
      break;
    case 19:
      opened = Try_Open(unit, n.C + n.K + n.S + ".sub", Replace_Write);
      break;
    case 20:
      opened = Open_In_Order(unit, {n.C + ".shp", "global.shp"}, Old_Read);
      break;
    case 21:
      opened = Open_In_Order(unit, {n.C + n.S + ".cor", "cor" + n.S + ".cor"}, Old_Read);
      break;
    case 22:
      opened = Try_Open(unit, n.C + n.K + (d <= 1 ? "" : n.S) + "_cltr.int", Replace_Write);
      break;
    case 24:
      opened = Try_Open(unit, n.C + n.K + n.S + ".mic", Replace_Write);
      break;
    case 25:
      opened = Try_Open(unit, n.C + ".spf", Replace_Write);
      break;
    case 26:
      opened = Try_Open(unit, "edma.input", Replace_Write);
      break;
  }
  if (kind == 13 || opened) {
    Book().kind_unit[kind] = s.open_unit;
    return;
  }
  if (failure)
    Fail_With_Line(*failure);
  else
    Open_Error_Message(unit);
}

void Open_Run_File(int kind, int d, int k) { Open_Run_File(Data_Model::Records(), kind, d, k); }

std::string Data_File_Name(int p, std::string_view ending) {
  const Front_End_State& fe = Front_End();
  const std::string name(ORBX_Kit::Trim_Right(fe.data_name[p]));
  const int npat = std::min(Data_Model::Limits().NPAT, Data_Model::Pattern_Slots);
  for (int q = 1; q <= npat; ++q)
    if (q != p && ORBX_Kit::Trim_Right(fe.data_name[q]) == name)
      return name + "_" + std::to_string(p) + std::string(ending);
  return name + std::string(ending);
}

}  // namespace Run_Services
