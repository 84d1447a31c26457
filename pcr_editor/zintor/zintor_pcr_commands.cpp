// The File commands on the control file, its reading and writing through
// the engine, and the watch for changes made by other programs.

#include "engine/control_file/control_file_writer.h"
#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/data_model/engine_records.h"
#include "engine/data_model/global_control.h"
#include "engine/run/front_end_state.h"
#include "engine/run/reading_errors.h"
#include "engine/run/run_fault.h"
#include "os/os.h"
#include "text_math/file_units.h"
#include "text_math/orbx_messages.h"
#include "window_kit/window_kit.h"
#include "zintor/zintor.h"
#include "zintor_internal.h"

#include <memory>
#include <utility>

namespace Zintor {

namespace {

namespace wk = Window_Kit;
namespace msg = ORBX_Messages;
constexpr std::string_view Pcr_Filter = "Kestrano Input File|*.pcr|";
constexpr std::string_view Pcr_Title = "Kestrano Files (PCR)";
constexpr std::string_view Not_Written =
    "The control file was not read completely: it is not written over";

std::string Pcr_Name() { return Code() + ".pcr"; }

std::string Without_Folder(const std::string& name) {
  const std::size_t slash = name.find_last_of('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

void Blank_Model() {
  Data_Model::Global_Control& g = Data_Model::Global(Document());
  Reset_Pcr_Defaults();
  Run_Services::Front_End().data_name.fill("");
  g.NPATT = 0;
  g.NPHASE = 0;
  g.NXT = 1;
  g.Aut = true;
}

// No document: the blank model without a code, the commands on a file
// disabled, `status` in the status bar's name part.
void Empty_Document(const std::string& status) {
  Editor_State& e = Editor();
  e.saved = false;
  e.new_data = false;
  e.read_failed = false;
  e.file_replaced = false;
  e.baseline.clear();
  e.typed_lines.clear();
  e.stamp = {};
  Code().clear();
  Blank_Model();
  Set_Main_Buttons_State(false);
  Set_File_Menu_State(false);
  Show_Status_Text();
  wk::Set_Status_Text(1, status);
  Show_Main_Picture();
}

// The job the window shows while another control file is read over it:
// the records, the arrays and the front end's names the reader fills, the
// editor's marks and folders, the working directory.  Given back whole
// when that file cannot be read, so that the window never shows the
// reader's half-read records, nor one file's records under another's
// name; dropped after a good reading.
class Shown_Job {
 public:
  Shown_Job()
      : records_(std::make_unique<Data_Model::Engine_Records>(Document())),
        limits_(Data_Model::Limits()),
        front_end_(Run_Services::Front_End()),
        editor_(Editor()),
        directory_(OS::Current_Directory()),
        error_code_(Run_Services::Error_Code()),
        messages_(Run_Services::Message_Buffer()),
        line_number_(ORBX_Text::Format_Line_Number) {}
  Shown_Job(const Shown_Job&) = delete;
  Shown_Job& operator=(const Shown_Job&) = delete;

  // The arrays go aside just before the reading, which makes its own.
  void Set_Arrays_Aside() { std::swap(arrays_, Data_Model::Arrays()); }
  // Whether the file of the code now is the one of the job kept (its own
  // file read again, after another program rewrote it).
  bool Same_File() const {
    return Code() == front_end_.pcr_code && OS::Current_Directory() == directory_;
  }
  void Give_Back() {
    if (OS::Current_Directory() != directory_) OS::Change_Directory(directory_);
    Document() = std::move(*records_);
    std::swap(arrays_, Data_Model::Arrays());
    Data_Model::Limits() = limits_;
    Run_Services::Front_End() = front_end_;
    Editor() = editor_;
    Run_Services::Error_Code() = error_code_;
    Run_Services::Message_Buffer() = messages_;
    ORBX_Text::Format_Line_Number = line_number_;
  }

 private:
  std::unique_ptr<Data_Model::Engine_Records> records_;
  Data_Model::Dynamic_Arrays arrays_{};
  Data_Model::Dynamic_Limits limits_;
  Run_Services::Front_End_State front_end_;
  Editor_State editor_;
  std::string directory_;
  int error_code_;
  ORBX_Text::Format_Message_Record messages_;
  int line_number_;
};

// Load on the file of the code, `before` the job shown until the code
// named that file.
void Load_Over(Shown_Job& before) {
  Editor_State& e = Editor();
  e.saved = false;
  e.new_data = false;
  e.stamp = {};
  if (Code().empty()) return;
  if (!File_Units::File_Exists(Pcr_Name())) {
    msg::Show_Error_Box("The required input file wasn't found");
    Empty_Document(" ");
    return;
  }
  e.stamp = File_Stamp(Pcr_Name());
  before.Set_Arrays_Aside();
  if (const std::optional<std::string> refusal = Read_Control_File(true)) {
    const bool same_file = before.Same_File();
    const Pcr_File_Stamp seen = e.stamp;
    before.Give_Back();
    // The file the job was read from is gone, replaced by one that does
    // not read: it is written over only by an edit or a Save of the job.
    if (same_file) {
      Editor().stamp = seen;
      Editor().file_replaced = true;
    }
    // With no job before (the start, after Close) the form stays blank.
    if (Code().empty() && !Editor().new_data)
      Empty_Document(" ");
    else
      Show_Status_Text();
    msg::Show_Error_Box(*refusal);
    return;
  }
  Number_Codes_After_Reading();
  e.read_failed = false;
  e.file_replaced = false;
  e.baseline = Model_Text();
  e.typed_lines = Typed_Lines(Read_File_Lines(Pcr_Name()), e.baseline);
  Set_Main_Buttons_State(true);
  Set_File_Menu_State(true);
  Set_Editor_Menu_State();
  Show_Status_Text();
  Show_Main_Picture();
}

// Writes the model as "<code>.pcr" through the engine's writer (under a
// temporary name, renamed when complete); false with the box after a
// failure.
bool Write_Sequence() {
  bool written = false;
  std::string text, report;
  try {
    text = Render_Model(&written, &report);
  } catch (const Run_Services::Run_Fault& fault) {
    msg::Show_Error_Box(fault.Box_Text);
    return false;
  }
  if (!written) {
    const ORBX_Text::Format_Message_Record& m = Run_Services::Message_Buffer();
    if (report.empty() && m.Count > 0) report = m.Lines[0];
    msg::Show_Error_Box(report.empty() ? "The control file could not be written"
                                       : "The control file was not written:\r" + report);
    Run_Services::Error_Code() = 0;
    return false;
  }
  Editor().baseline = text;
  Editor().read_failed = false;
  Editor().file_replaced = false;
  return true;
}

// The chosen name of a save-file dialog, its folder made the working
// directory; nullopt when cancelled.
std::optional<std::string> Choose_Save_Name() {
  const Editor_State& e = Editor();
  const std::string start = e.last_directory.empty() ? "" : e.last_directory + e.separator;
  std::optional<std::string> chosen = wk::Select_File(wk::File_Mode::Save, Pcr_Filter, Pcr_Title, start);
  if (!chosen) return std::nullopt;
  const std::string folder = Up_To_Last_Separator(*chosen);
  if (!folder.empty()) OS::Change_Directory(folder);
  return chosen;
}

}  // namespace

void New_Pcr() {
  Editor_State& e = Editor();
  e.saved = false;
  e.new_data = true;
  e.read_failed = false;
  e.file_replaced = false;
  e.baseline.clear();
  e.typed_lines.clear();
  Code().clear();
  if (!Data_Model::Arrays().Arrays_Allocated) {
    Data_Model::Read_Dim_File();
    Data_Model::Allocate_Arrays();
  }
  Blank_Model();
  Data_Model::Global(Document()).Title = "COMM ";
  Data_Model::Global(Document()).Single_Pattern_Layout = true;
  Set_Main_Buttons_State(true);
  Set_File_Menu_State(true);
  Show_Status_Text();
  Show_Main_Picture();
}

void Open_Pcr() {
  Editor_State& e = Editor();
  const std::string start = e.last_directory.empty()
                                ? std::string("*.pcr")
                                : e.last_directory + e.separator + "*.pcr";
  const std::optional<std::string> chosen =
      wk::Select_File(wk::File_Mode::Open, Pcr_Filter, Pcr_Title, start);
  if (!chosen) return;
  Shown_Job before;
  const std::string folder = Up_To_Last_Separator(*chosen);
  if (!folder.empty()) OS::Change_Directory(folder);
  e.last_directory = folder;
  // The chosen folder is the working directory: the code names the file
  // in it, as the refinement program takes it.
  Code() = Up_To_Last_Dot(Without_Folder(*chosen));
  Load_Over(before);
}

void Load_Pcr_Of(const std::string& code) {
  Shown_Job before;
  Code() = code;
  Load_Over(before);
}

void Load_Pcr() {
  Shown_Job before;
  Load_Over(before);
}

void Reload_Pcr() {
  Editor_State& e = Editor();
  e.saved = false;
  if (Code().empty()) return;
  // Quiet, as the command reads: a failure leaves the model marked.
  const bool good = !Read_Control_File(false);
  e.read_failed = !good;
  if (good) {
    e.file_replaced = false;
    Number_Codes_After_Reading();
    e.baseline = Model_Text();
    e.typed_lines = Typed_Lines(Read_File_Lines(Pcr_Name()), e.baseline);
  } else {
    e.baseline.clear();
    e.typed_lines.clear();
  }
  Set_File_Menu_State(true);
  Set_Editor_Menu_State();
  Show_Status_Text();
}

void Close_Pcr() {
  Editor_State& e = Editor();
  // Close never drops an edit (Write_Back_Due).
  if (e.read_failed) {
    msg::Show_Info_Box(std::string(Not_Written));
  } else if (Write_Back_Due()) {
    Save_Pcr();
  }
  Empty_Document(" ");
}

bool Save_Pcr() {
  Editor_State& e = Editor();
  if (e.read_failed) {
    msg::Show_Error_Box(std::string(Not_Written));
    return false;
  }
  if (Code().empty()) {
    const std::optional<std::string> chosen = Choose_Save_Name();
    if (!chosen) return false;
    Code() = Up_To_Last_Dot(Without_Folder(*chosen));
  }
  if (!Write_Sequence()) return false;
  e.saved = true;
  e.stamp = File_Stamp(Pcr_Name());
  return true;
}

void Save_Pcr_As() {
  Editor_State& e = Editor();
  if (e.read_failed) {
    msg::Show_Error_Box(std::string(Not_Written));
    return;
  }
  // A cancelled dialog writes nothing: the user asked for another name and
  // then stepped back, which is no request to write over the file under
  // its present name (Save does that); a copy kept on purpose as it is
  // stays so.
  const std::optional<std::string> chosen = Choose_Save_Name();
  if (!chosen) return;
  e.last_directory = Up_To_Last_Separator(*chosen);
  Code() = Up_To_Last_Dot(Without_Folder(*chosen));
  if (Write_Sequence()) e.stamp = File_Stamp(Pcr_Name());
  Show_Status_Text();
}

void Print_File() {
  const std::optional<std::string> chosen = wk::Select_File(
      wk::File_Mode::Open, "Kestrano Files|*.pcr;*.out|", "Print Kestrano Files");
  if (!chosen) return;
  std::string text, line;
  const int unit = File_Units::Open_For_Reading(*chosen);
  if (unit <= 0) {
    msg::Show_Error_Box("The file " + *chosen + " cannot be read");
    return;
  }
  while (File_Units::Read_Line(unit, line) == 0) text += line + "\n";
  File_Units::Close(unit);
  wk::Print_Text(text, *chosen);
}

void Check_Pcr_Modified() {
  Editor_State& e = Editor();
  if (Code().empty()) return;
  const Pcr_File_Stamp now = File_Stamp(Pcr_Name());
  if (now[0] <= 0 || e.stamp[0] <= 0) return;
  bool newer = false;
  for (int k = 1; k <= 6; ++k) {
    if (now[k] < e.stamp[k]) return;
    if (now[k] > e.stamp[k]) {
      newer = true;
      break;
    }
  }
  if (!newer && now[0] == e.stamp[0]) return;
  msg::Ask_Question_Box("The PCR File was modified by external program\r\nRe-load PCR File?");
  const bool reload = msg::Last_Pressed_Button() == 1;
  if (reload) Load_Pcr();
  Editor().stamp = now;
}

}  // namespace Zintor
