// Running the refinement program on the control file, and showing the
// files of a run.
#include <algorithm>
#include <filesystem>

#include "engine/control_file/control_file_writer.h"
#include "engine/data_model/global_control.h"
#include "engine/data_model/pattern_record.h"
#include "os/os.h"
#include "text_math/file_units.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_messages.h"
#include "window_kit/window_kit.h"
#include "zintor/zintor.h"

namespace Zintor {

namespace {

namespace wk = Window_Kit;
namespace fs = std::filesystem;

std::string Without_Directory(const std::string& name) {
  const std::size_t slash = name.find_last_of('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The external editor of the settings is one program, blanks in its path
// included; a setting written in double quotes is that program too.
std::string Editor_Program(std::string_view setting) {
  std::string_view program = ORBX_Kit::Trim(setting);
  if (program.size() >= 2 && program.front() == '"' && program.back() == '"')
    program = program.substr(1, program.size() - 2);
  return std::string(program);
}

// The file in the child editor window (or the external editor), waited
// for until the user closes it.
void Show_File(const std::string& file) {
  const Editor_State& e = Editor();
  const std::string editor = Editor_Program(e.external_editor);
  if (!editor.empty()) {
    Start_Command({editor, file}, true, Without_Directory(file));
    return;
  }
  const int window = wk::Open_Child_Window("External Zintor Text Editor");
  wk::Make_Text_Pane(window);
  std::string text, line;
  const int unit = file.empty() ? -1 : File_Units::Open_For_Reading(file);
  if (unit > 0) {
    while (File_Units::Read_Line(unit, line) == 0) text += line + "\n";
    File_Units::Close(unit);
  }
  wk::Set_Pane_Text(window, text);
  for (;;) {
    const wk::Message m = wk::Wait_Message();
    if (m.kind == wk::Message_Kind::Close_Request && (m.window == window || m.window == 0)) break;
  }
  if (wk::Window_Exists(window)) wk::Close_Window(window);
}

}  // namespace

void Run_Refinement_Program() {
  Editor_State& e = Editor();
  // A file that was not read completely is not run either: the run would
  // refine the file while the editor holds something else.
  if (e.read_failed) {
    ORBX_Messages::Show_Error_Box(
        "The control file was not read completely: the refinement program is not run on it");
    return;
  }
  std::string run_code = Code();
  if (run_code.empty()) {
    const std::optional<std::string> chosen = wk::Select_File(
        wk::File_Mode::Open, "Kestrano Input File|*.pcr|", "Kestrano Files (PCR)");
    if (!chosen) return;
    const std::string folder = Up_To_Last_Separator(*chosen);
    if (!folder.empty()) OS::Change_Directory(folder);
    run_code = Up_To_Last_Dot(*chosen);
  }
  // The program reads the file, so the model goes there first when it is
  // due (Write_Back_Due).  With no file open only a model made
  // by New is offered a name: the empty editor holds nothing of the
  // user's, and asking to save it would only offer to write an empty
  // model, perhaps over the file just chosen to run.
  if (!Code().empty() ? Write_Back_Due() : !e.saved && e.new_data) Save_Pcr();
  std::string data;
  const Data_Model::Global_Control& g = Data_Model::Global(Document());
  if (g.Single_Pattern_Layout && !File_Units::File_Exists(run_code + ".dat") &&
      !File_Units::File_Exists(run_code + ".int") && !File_Units::File_Exists(run_code + ".csv") &&
      std::abs(Data_Model::Pattern(Document(), 1).JOBTYP) <= 1) {
    const std::optional<std::string> chosen =
        wk::Select_File(wk::File_Mode::Open, "Kestrano Data File|*.dat;*.int;*.csv|",
                        "Kestrano Files (DAT, INT, etc)");
    if (chosen) data = Up_To_Last_Dot(*chosen);
  }
  std::vector<std::string> command = Command_Words(e.refinement_program);
  if (command.empty()) command = {"KestranoC"};
  command.push_back(Without_Directory(run_code));
  if (!data.empty()) command.push_back(Without_Directory(data));
  Start_Command(command, true, Without_Directory(run_code));
  ORBX_Messages::Ask_Question_Box("Re-load PCR File?");
  if (ORBX_Messages::Last_Pressed_Button() == 1) Load_Pcr();
}

std::string Find_File_By_Extension(std::string_view extension) {
  const std::string code = Code();
  const std::string dir = Up_To_Last_Separator(code);
  const std::string stem = code.substr(dir.empty() ? 0 : dir.size() + 1);
  std::vector<std::string> names;
  std::error_code ignored;
  for (const fs::directory_entry& entry :
       fs::directory_iterator(dir.empty() ? fs::path(".") : fs::path(dir), ignored)) {
    const std::string name = entry.path().filename().string();
    const std::string tail = "." + std::string(extension);
    if (name.size() >= stem.size() + tail.size() && name.starts_with(stem) &&
        name.ends_with(tail))
      names.push_back(dir.empty() ? name : dir + "/" + name);
  }
  std::sort(names.begin(), names.end());
  return names.empty() ? std::string() : names.front();
}

void View_File_By_Extension(std::string_view extension) {
  Show_File(Find_File_By_Extension(extension));
}

void View_Unsaved_Pcr() {
  const std::string name = "Unsaved.pcr";
  std::string text;
  try {
    text = With_Typed_Lines(Model_Text(), Editor().typed_lines);
  } catch (...) {
    ORBX_Messages::Show_Error_Box("The model cannot be written");
    return;
  }
  if (!File_Units::Write_Replacing_Text(name, text)) {
    ORBX_Messages::Show_Error_Box("The file " + name + " cannot be written");
    return;
  }
  Show_File(name);
  std::error_code ignored;
  fs::remove(name, ignored);
}

}  // namespace Zintor
