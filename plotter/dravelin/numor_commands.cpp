// The numor commands: dialog 182 and Numbrel's input file, numors loaded
// as profiles, the instrument dialog 180 and the header viewer.
#include "numor_commands.h"

#include <filesystem>
#include <functional>
#include <system_error>
#include <vector>

#include "configuration.h"
#include "file_openers.h"
#include "numor_files.h"
#include "os/os.h"
#include "profile_list.h"
#include "raw_data/orbx_raw_data.h"
#include "root_window.h"
#include "text_math/file_units.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_messages.h"
#include "text_math/orbx_text.h"
#include "window_kit/window_kit.h"

namespace Dravelin {

namespace wk = Window_Kit;
namespace rd = ORBX_Raw_Data;
namespace pd = ORBX_Powder_Data;
namespace fs = std::filesystem;
namespace F = Numor_Field;

namespace {

constexpr const char* Numor_Filter = "Numor Data File |*.*;*.Z|";
constexpr const char* Numor_Selector_Title = "Select Numors to open";

std::string& Raw_Dir() { return Start().Raw_Data_Directory; }

// ---- dialog 182 ---------------------------------------------------------------

wk::Field Label(int id, std::string text, int row, int column, int span = 1) {
  return {.id = id, .kind = wk::Field_Kind::Label, .text = std::move(text), .row = row,
          .column = column, .column_span = span};
}

void Load_Numor_Dialog() {
  using K = wk::Field_Kind;
  std::vector<wk::Field> f = {
      Label(1010, "Instrument Name:", 0, 0),
      {.id = F::Instrument, .kind = K::Combo_Box, .row = 0, .column = 1},
      Label(1009, "Data Directory", 1, 0),
      {.id = F::Data_Dir, .kind = K::Text, .row = 1, .column = 1, .column_span = 2},
      {.id = F::Browse_Data, .kind = K::Push_Button, .text = ".Browse...", .row = 1, .column = 3},
      Label(1011, "Initial Numor", 2, 0),
      {.id = F::First, .kind = K::Integer, .row = 2, .column = 1, .minimum = 0,
       .maximum = 2147483647.0},
      Label(1012, "Final Numor", 2, 2),
      {.id = F::Final, .kind = K::Integer, .row = 2, .column = 3, .minimum = 0,
       .maximum = 2147483647.0},
      {.id = F::Compressed, .kind = K::Radio_Group, .row = 3, .column = 0, .column_span = 2,
       .items = {"Un-Compressed", "Compressed"}},
      {.id = F::Save_Only, .kind = K::Check_Box, .text = "Save only the Numbrel file", .row = 3,
       .column = 2, .column_span = 2},
      {.id = 1001, .kind = K::Group_Box, .text = "Items for running Numbrel for powder instruments",
       .row = 4, .column = 0, .row_span = 9, .column_span = 4},
      {.id = F::Save_File, .kind = K::Check_Box, .text = "Save file to run Numbrel       File Name:",
       .row = 4, .column = 0, .column_span = 2},
      {.id = F::File_Name, .kind = K::Text, .text = "numbrel.inp", .row = 4, .column = 2,
       .column_span = 2},
      Label(1016, "Directory for saving input file for Numbrel and data files", 5, 0, 4),
      {.id = F::Save_Dir, .kind = K::Text, .row = 6, .column = 0, .column_span = 3},
      {.id = F::Browse_Save, .kind = K::Push_Button, .text = ".Browse..", .row = 6, .column = 3},
      Label(1013, "Monitor for normalization in Numbrel", 7, 0, 2),
      {.id = F::Monitor, .kind = K::Real, .text = "10000.00", .row = 7, .column = 2,
       .decimals = 2},
      Label(1015, "Format of the data files", 8, 0),
      {.id = F::Format, .kind = K::Radio_Group, .row = 8, .column = 1, .column_span = 3,
       .items = {"X,Y, Sigma", "Inst=5 Format"}},
      {.id = F::Code_On, .kind = K::Check_Box, .text = "Prepend a CodeFile to names     Codefile:",
       .row = 9, .column = 0, .column_span = 2},
      {.id = F::Code, .kind = K::Text, .row = 9, .column = 2, .column_span = 2},
      {.id = F::Label_T, .kind = K::Check_Box,
       .text = "Append the Temperature (in 0.01K) to the name of the files", .row = 10,
       .column = 0, .column_span = 4},
      {.id = F::Add_Mode, .kind = K::Radio_Group, .row = 11, .column = 0, .column_span = 2,
       .items = {"Save each Numor independently", "Add blocks of N Numors",
                 "Add Numors into a single file",
                 "Adds Numors with temperatures within a range of +/- dT"}},
      Label(1025, "Number of numors in each block to be added:", 11, 2),
      {.id = F::Add_Block, .kind = K::Integer, .text = "0", .row = 11, .column = 3, .step = 1.0},
      Label(1014, "Temperature interval to add numors (in K)", 12, 2),
      {.id = F::Add_Dt, .kind = K::Real, .text = "0.500", .row = 12, .column = 3, .decimals = 3},
      {.id = wk::OK_Button, .kind = K::Push_Button, .text = "OK", .row = 13, .column = 2},
      {.id = wk::Cancel_Button, .kind = K::Push_Button, .text = "Cancel", .row = 13, .column = 3}};
  wk::Load_Dialog({.id = Numor_Dialog,
                   .title = "VKR 2-axes Diffractometer and Numors",
                   .fields = std::move(f),
                   .default_button = F::Browse_Save});
  wk::Set_Field_Items(Numor_Dialog, F::Instrument, {"QB3", "QN5", "QC9", "QF", "QA7", "MERLO"});
  wk::Set_Field_Choice(Numor_Dialog, F::Instrument, 1);
  wk::Set_Field_Integer(Numor_Dialog, F::First, 0);
  wk::Set_Field_Integer(Numor_Dialog, F::Final, 0);
  wk::Set_Field_Choice(Numor_Dialog, F::Compressed, 1);
  wk::Set_Field_Real(Numor_Dialog, F::Monitor, 10000.0f);
  wk::Set_Field_Choice(Numor_Dialog, F::Format, 1);
  wk::Set_Field_Choice(Numor_Dialog, F::Add_Mode, 1);
  wk::Set_Field_Integer(Numor_Dialog, F::Add_Block, 0);
  wk::Set_Field_Real(Numor_Dialog, F::Add_Dt, 0.5f);
}

std::string Field(int field) { return std::string(ORBX_Kit::Trim(wk::Field_Text(Numor_Dialog, field))); }

// A directory chosen into the field; the chosen directory becomes the
// current one.  False when the selector was cancelled.
bool Browse_Directory(int field, const char* title) {
  const auto chosen = wk::Select_File(wk::File_Mode::Directory, "", title, Field(field));
  if (!chosen) return false;
  const std::string dir(ORBX_Kit::Trim(*chosen));
  wk::Set_Field_Text(Numor_Dialog, field, dir);
  OS::Change_Directory(dir);
  return true;
}

// The option line into the input file, and the box that says what was
// written.
void Save_Numbrel_File(const Numor_Choice& c, const std::string& save_dir) {
  Numbrel_Request q;
  q.Instrument = c.Instrument;
  q.Data_Dir = c.Data_Dir;
  q.First_Numor = c.First_Numor;
  q.Final_Numor = c.Final_Numor;
  q.Monitor = wk::Field_Real(Numor_Dialog, F::Monitor);
  q.Format = wk::Field_Choice(Numor_Dialog, F::Format);
  q.Code_On = wk::Field_Checked(Numor_Dialog, F::Code_On);
  q.Label_Temperature = wk::Field_Checked(Numor_Dialog, F::Label_T);
  q.Add_Mode = wk::Field_Choice(Numor_Dialog, F::Add_Mode);
  if (q.Code_On) q.Code = ORBX_Kit::Cut_Text(Field(F::Code), Numbrel_Code_Width);
  if (q.Add_Mode == 2) q.Add_Block = static_cast<int>(wk::Field_Integer(Numor_Dialog, F::Add_Block));
  if (q.Add_Mode == 4) q.Add_Dt = wk::Field_Real(Numor_Dialog, F::Add_Dt);
  std::string line, message;
  if (!Numbrel_Option_Line(q, line, message)) {
    Show_Error_Box(message + ": the input file for Numbrel is not written");
    return;
  }
  const std::string name = ORBX_Kit::Cut_Text(Field(F::File_Name), 40);
  const std::string file = save_dir.empty() ? name : OS::Join_Path(save_dir, name);
  if (!File_Units::Write_Replacing_Text(file, line + "\n")) {
    Show_Error_Box("The input file for Numbrel " + file + " could not be written");
    return;
  }
  std::string text = "Input File for Numbrel: " + file + " has been created \r";
  if (!save_dir.empty()) text += "The directory to store data files is: \r" + save_dir + "\r";
  text += "The written command line is: \r" + line;
  ORBX_Messages::Show_Info_Box(text);
}

// ---- dialog 180 ---------------------------------------------------------------

struct Instrument_Group_Lists {
  std::vector<std::string> types;
  std::vector<std::string> names_1, names_2;  // empty names_2: the list stays
};

const std::vector<Instrument_Group_Lists>& Instrument_Lists() {
  static const std::vector<Instrument_Group_Lists> lists = {
      {{"Powder Diffractometers", "Single-crystal Diffractometers"},
       {"QA7", "QB3", "QC9", "QF", "QN5", "MERLO"},
       {"MORVANT", "QE", "QH", "QJ2", "QK6", "QM8", "QP1", "Bellwardentix", "ZEPHANO"}},
      {{"Large-scale structure Diffractometers", "Reflectometers"},
       {"QR2", "QL4", "QT5", "VORP-III"},
       {"Trunwelda", "QS8", "PELSIN"}},
      {{"Time of Flight Spectrometers", "High-resolution Spectometers"},
       {"WS7", "WT2", "WU9", "QG", "TANKO"},
       {"WX31", "WX47", "WX68", "WX86", "WX94"}},
      {{"Three-axis Spectrometers", " "}, {"WR3", "WV5", "WX52", "WX73", "WZ15", "WZ38"}, {}}};
  return lists;
}

void Fill_Instrument_Names(int group, int type) {
  const auto& lists = Instrument_Lists();
  if (group < 1 || group > static_cast<int>(lists.size())) return;
  const Instrument_Group_Lists& g = lists[static_cast<std::size_t>(group - 1)];
  const std::vector<std::string>& names = type == 2 ? g.names_2 : g.names_1;
  if (names.empty()) return;
  wk::Set_Field_Items(Instrument_Dialog, Instrument_Name, names);
  wk::Set_Field_Choice(Instrument_Dialog, Instrument_Name, 1);
}

void Fill_Instrument_Types(int group) {
  const auto& lists = Instrument_Lists();
  if (group < 1 || group > static_cast<int>(lists.size())) return;
  wk::Set_Field_Items(Instrument_Dialog, Instrument_Type,
                      lists[static_cast<std::size_t>(group - 1)].types);
  wk::Set_Field_Choice(Instrument_Dialog, Instrument_Type, 1);
  Fill_Instrument_Names(group, 1);
}

// ---- loading numors -------------------------------------------------------------

enum class Load_End { Next, End_Command, Full };

// The library's message of a numor that could not be read, trimmed.
void Show_Numor_Error() {
  Show_Error_Box(std::string(ORBX_Kit::Trim(rd::Numor_Error_Message)));
  rd::Reset_Error_Numor();
}

// One numor into the next list entry.  `unpacked` names the temporary
// copy to remove once read (empty when the numor was not packed);
// `companion_name` goes into the companion and `recent` heads the recent
// files.
Load_End Load_One_Numor(const std::string& path, const std::string& instrument,
                        const std::string& unpacked, const std::string& companion_name,
                        const std::string& recent) {
  Profile_List& l = List();
  rd::Powder_Numor_Record num;
  rd::Read_Powder_Numor(path, instrument, num);
  if (!unpacked.empty()) {
    std::error_code ec;
    fs::remove(unpacked, ec);
  }
  if (rd::Numor_Error) {
    Show_Numor_Error();
    return Load_End::End_Command;
  }
  if (l.nperfiles >= Profile_Capacity) {
    ORBX_Messages::Show_Info_Box(Capacity_Message);
    return Load_End::Full;
  }
  const int n = l.nperfiles + 1;
  Diffraction_Pattern& p = l.Profiles[n];
  const std::vector<rd::Powder_Numor_Record> one{num};
  rd::Add_Powder_Numors(one, 1, {true}, p);
  // A numor the library cannot add (an instrument without an adding
  // scheme, a numor without cells) leaves an empty pattern, which the
  // tests of a new profile report; should one pass them all the same, the
  // library's reason is given.
  const bool refused = rd::Numor_Error;
  const std::string why(ORBX_Kit::Trim(rd::Numor_Error_Message));
  rd::Reset_Error_Numor();
  if (!Profile_Passes(p, path, "ERROR in file: ")) {
    Profile_Reset(p);
    return Load_End::Next;
  }
  if (refused) {
    Show_Error_Box("ERROR Opening file: " + path + "\r" + why);
    Profile_Reset(p);
    return Load_End::Next;
  }
  Fill_Companion(l.Companions[n], companion_name, "", "DATA",
                 ORBX_Kit::Cut_Text(ORBX_Kit::Trim_Right(num.instrument), rd::Numor_Instrument_Width));
  Admit(n, recent);
  return Load_End::Next;
}

// The name as the companion and the recent files keep it: without ".Z".
std::string Without_Z(std::string name) {
  const std::size_t z = name.rfind(".Z");
  if (z != std::string::npos) name.erase(z);
  return name;
}

// One numor of a command: its file, and the name that its companion and
// the recent files keep (empty: the path read).
struct Numor_Source {
  std::string path, name;
};

// The list replaced by the numors source(0) ... source(count - 1), in that
// order; then the kind of the last profile and the one-loading mark, unless
// a numor that could not be read or unpacked ended the command.
void Load_Numors(int count, const std::string& instrument,
                 const std::function<Numor_Source(int)>& source) {
  Profile_List& l = List();
  l.nperfiles = 0;
  for (int k = 0; k < count; ++k) {
    const Numor_Source s = source(k);
    std::string path = s.path, unpacked;
    if (Is_Compressed_Numor(path)) {
      std::string message;
      if (!Unpack_Compressed_Numor(path, unpacked, message)) return Show_Error_Box(message);
      path = unpacked;
    }
    const std::string name = s.name.empty() ? path : s.name;
    const Load_End end = Load_One_Numor(path, instrument, unpacked, name, name);
    if (end == Load_End::End_Command) return;
    if (end == Load_End::Full) break;
  }
  if (l.nperfiles >= 1)
    pd::Set_Pattern_Kind(l.Profiles[l.nperfiles], l.nperfiles <= 20 ? "RIETV" : "DATA");
  l.Uniform_Profiles = true;
}

// A selection of numor files: the directory of the first, which tells
// the instrument, and the paths chosen with their names.
struct Numor_Selection {
  std::string directory;
  std::vector<std::string> paths, names;
};

// The file selector of several numors; the chosen directory becomes the
// current one.  Empty names when cancelled.
Numor_Selection Select_Numors() {
  Numor_Selection s;
  const std::vector<std::string> files = wk::Select_Files(Numor_Filter, Numor_Selector_Title);
  if (files.empty()) return s;
  s.directory = OS::Directory_Part(ORBX_Kit::Trim(files.front()));
  for (const std::string& f : files) {
    s.paths.emplace_back(ORBX_Kit::Trim(f));
    s.names.push_back(OS::File_Part(s.paths.back()));
  }
  OS::Change_Directory(s.directory);
  return s;
}

// The numor files chosen and their instrument, told by their directory or
// asked; false when the user cancels either.
bool Choose_Numors(Numor_Selection& s, std::string& inst) {
  rd::Set_Data_Directory();
  s = Select_Numors();
  if (s.names.empty()) return false;
  inst = Instrument_From_Directory(s.directory);
  if (ORBX_Kit::Is_Blank(inst)) inst = Ask_Instrument_Name();
  return !ORBX_Kit::Is_Blank(inst);
}

void Enter_Numor_Commands() {
  if (Raw_Dir().empty()) {
    Raw_Dir() = OS::Current_Directory();
    if (Raw_Dir().empty() || Raw_Dir().back() != OS::Separator()) Raw_Dir() += OS::Separator();
  }
}

bool Is_Powder_Instrument(const std::string& code) {
  return code == "QB3" || code == "QN5" || code == "QF" || code == "QA7" || code == "QC9";
}

bool Is_SXTAL_Instrument(const std::string& code) { return code == "QH" || code == "QM8"; }

}  // namespace

const std::string& Raw_Data_Directory() { return Raw_Dir(); }

Numor_Choice Write_Numbrel_Input() {
  Numor_Choice c;
  // The range of the browsed directories, over every browse of this dialog.
  int browsed_first = 999999, browsed_last = 0;
  Load_Numor_Dialog();
  const wk::Dialog_Handler handler = [&](const wk::Message& m) {
    if (m.kind != wk::Message_Kind::Push_Button) return false;
    switch (m.value) {
      case F::Browse_Data:
        if (Browse_Directory(F::Data_Dir, "Select Data Directory")) {
          Numor_Range_Of_Directory(Field(F::Data_Dir), browsed_first, browsed_last);
          wk::Set_Field_Integer(Numor_Dialog, F::First, browsed_first);
          wk::Set_Field_Integer(Numor_Dialog, F::Final, browsed_last);
        }
        return false;
      case F::Browse_Save:
        Browse_Directory(F::Save_Dir, "Select Directory to store dat files and Numbrel input file");
        return false;
      case wk::OK_Button:
      case wk::Cancel_Button: return true;
      default: return false;
    }
  };
  const int button = wk::Run_Dialog(Numor_Dialog, handler);
  if (button == wk::OK_Button) {
    const std::vector<std::string> items = wk::Field_Items(Numor_Dialog, F::Instrument);
    const int k = wk::Field_Choice(Numor_Dialog, F::Instrument);
    if (k >= 1 && k <= static_cast<int>(items.size()))
      c.Instrument = ORBX_Kit::Cut_Text(items[static_cast<std::size_t>(k - 1)], Numor_Instrument_Width);
    c.Data_Dir = ORBX_Kit::Cut_Text(Field(F::Data_Dir), rd::Directory_Width);
    c.First_Numor = static_cast<int>(wk::Field_Integer(Numor_Dialog, F::First));
    c.Final_Numor = static_cast<int>(wk::Field_Integer(Numor_Dialog, F::Final));
    const std::string save_dir = Field(F::Save_Dir);
    if (c.Final_Numor < c.First_Numor) {
      ORBX_Messages::Show_Info_Box("No Numors for allocating are present!!!");
    } else {
      c.Compressed = wk::Field_Choice(Numor_Dialog, F::Compressed) == 2;
      if (wk::Field_Checked(Numor_Dialog, F::Save_Only)) {
        c.Save_Only = true;
        wk::Set_Field_Checked(Numor_Dialog, F::Save_File, true);
      }
      if (wk::Field_Checked(Numor_Dialog, F::Save_File)) Save_Numbrel_File(c, save_dir);
    }
  }
  wk::Unload_Dialog(Numor_Dialog);
  return c;
}

std::string Ask_Instrument_Name(std::size_t width) {
  using K = wk::Field_Kind;
  std::vector<std::string> groups = {"Diffraction (DIF)", "Large Scale Structures (LSS)",
                                     "Time of Flight (TOF / HR)", "Triple Axis (TAS)"};
  wk::Load_Dialog(
      {.id = Instrument_Dialog,
       .title = "VKR Instrument",
       .fields = {Label(1008, "Instrument Group:", 0, 0),
                  {.id = Instrument_Group, .kind = K::Combo_Box, .row = 0, .column = 1,
                   .items = groups},
                  Label(1031, "Instrument Type:", 1, 0),
                  {.id = Instrument_Type, .kind = K::Combo_Box, .row = 1, .column = 1},
                  Label(1010, "Instrument Name:", 2, 0),
                  {.id = Instrument_Name, .kind = K::Combo_Box, .row = 2, .column = 1},
                  {.id = wk::OK_Button, .kind = K::Push_Button, .text = "OK", .row = 3, .column = 0},
                  {.id = wk::Cancel_Button, .kind = K::Push_Button, .text = "Cancel", .row = 3,
                   .column = 1}},
       .default_button = wk::OK_Button});
  wk::Set_Field_Choice(Instrument_Dialog, Instrument_Group, 1);
  Fill_Instrument_Types(1);
  std::string name;
  const wk::Dialog_Handler handler = [&](const wk::Message& m) {
    if (m.kind == wk::Message_Kind::Field_Changed) {
      const int group = wk::Field_Choice(Instrument_Dialog, Instrument_Group);
      if (m.value == Instrument_Group) Fill_Instrument_Types(group);
      else if (m.value == Instrument_Type)
        Fill_Instrument_Names(group, wk::Field_Choice(Instrument_Dialog, Instrument_Type));
      return false;
    }
    if (m.kind != wk::Message_Kind::Push_Button) return false;
    if (m.value == wk::OK_Button) {
      const std::vector<std::string> items = wk::Field_Items(Instrument_Dialog, Instrument_Name);
      const int k = wk::Field_Choice(Instrument_Dialog, Instrument_Name);
      if (k >= 1 && k <= static_cast<int>(items.size()))
        name = ORBX_Kit::Cut_Text(items[static_cast<std::size_t>(k - 1)], width);
      return true;
    }
    return m.value == wk::Cancel_Button;
  };
  if (wk::Run_Dialog(Instrument_Dialog, handler) != wk::OK_Button) name.clear();
  wk::Unload_Dialog(Instrument_Dialog);
  return name;
}

void Open_Instrument_Numors() {
  rd::Set_Data_Directory();
  const Numor_Choice c = Write_Numbrel_Input();
  if (ORBX_Kit::Is_Blank(c.Instrument) || c.Save_Only || c.Final_Numor < c.First_Numor) return;
  if (c.Final_Numor > Largest_Numor_File) {
    Show_Error_Box("The numor " + std::to_string(c.Final_Numor) +
                   " does not fit a file name of six digits");
    return;
  }
  const std::string dir(ORBX_Kit::Trim(c.Data_Dir));
  // The companion keeps the path read (the unpacked copy of a ".Z").
  Load_Numors(c.Final_Numor - c.First_Numor + 1, c.Instrument, [&](int k) {
    const std::string name = Numor_File_Name(c.First_Numor + k) + (c.Compressed ? ".Z" : "");
    return Numor_Source{OS::Join_Path(dir, name), ""};
  });
}

void Open_Numor_Files() {
  Numor_Selection s;
  std::string inst;
  if (!Choose_Numors(s, inst)) return;
  Load_Numors(static_cast<int>(s.paths.size()), inst, [&](int k) {
    const auto u = static_cast<std::size_t>(k);
    return Numor_Source{s.paths[u], Without_Z(s.names[u])};
  });
}

void View_Numor_Header() {
  Numor_Selection s;
  std::string inst;
  if (!Choose_Numors(s, inst)) return;
  const std::string code =
      ORBX_Text::Upper_Case_Copy(ORBX_Kit::Trim(ORBX_Kit::Cut_To_Width(inst, Numor_Instrument_Width)));
  const std::string header_file = Raw_Data_Directory() + Header_File_Name;
  // A numor that cannot be read ends the command after the file is
  // closed: the blocks written before it stay in the file, unshown.
  bool read_failed = false;
  const auto write = [&](int unit) {
    if (!Is_Powder_Instrument(code) && !Is_SXTAL_Instrument(code)) {
      ORBX_Messages::Show_Info_Box("Impossible to read Numor of Instrument " +
                                   ORBX_Text::Upper_Case_Copy(ORBX_Kit::Trim(inst)));
      return true;
    }
    for (const std::string& chosen : s.paths) {
      std::string path = chosen, unpacked;
      if (Is_Compressed_Numor(path)) {
        std::string message;
        if (!Unpack_Compressed_Numor(path, unpacked, message)) {
          Show_Error_Box(message);
          return false;
        }
        path = unpacked;
      }
      if (Is_Powder_Instrument(code)) {
        rd::Powder_Numor_Record num;
        rd::Read_Powder_Numor(path, code, num, true);
        if (!rd::Numor_Error) rd::Write_Powder_Numor_Header(num, unit);
      } else {
        rd::SXTAL_Numor_Record num;
        rd::Read_SXTAL_Numor(path, code, num, true);
        if (!rd::Numor_Error) rd::Write_SXTAL_Numor_Info(num, unit);
      }
      if (!unpacked.empty()) {
        std::error_code ec;
        fs::remove(unpacked, ec);
      }
      if (rd::Numor_Error) {
        read_failed = true;
        return true;
      }
    }
    return true;
  };
  const File_Units::Replace_Status status = File_Units::Write_Replacing(header_file, write);
  if (read_failed) return Show_Numor_Error();
  if (status == File_Units::Replace_Status::Not_Opened)
    return Show_Error_Box("The header file " + header_file + " could not be written");
  if (status != File_Units::Replace_Status::Replaced) return;
  const int window =
      wk::Open_Text_File_Window("Internal Viewer Window", header_file, wk::Pane_Mode::Read_Only);
  if (window != 0) wk::Wait_For_Window_Close(window);
  std::error_code ec;
  fs::remove(header_file, ec);
}

bool Numor_Command(int command) {
  switch (command) {
    case Command::View_Numor_Header: Enter_Numor_Commands(); View_Numor_Header(); return true;
    case Command::Open_Instrument_Numors:
      Enter_Numor_Commands();
      Open_Instrument_Numors();
      Plot_ReMake();
      return true;
    case Command::Open_Numor_Files:
      Enter_Numor_Commands();
      Open_Numor_Files();
      Plot_ReMake();
      return true;
    default: return false;
  }
}

}  // namespace Dravelin
