// Grenalt's main window, menu and tool bar, the message loop and its
// commands: New, Template, Open, Close, Save, Save as, Pattern
// Calculation (and the plotter on its data file), View Results, Manual.
#include "calculators/grenalt/grenalt_window.h"

#include <string>

#include "grenalt_window_internal.h"
#include "os/os.h"
#include "text_math/file_units.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_messages.h"
#include "window_kit/window_kit.h"

namespace Grenalt_Window {

namespace {

namespace wk = Window_Kit;
namespace msg = ORBX_Messages;
using Internal::State;

constexpr char Job_Filter[] = "Powder Pattern Calculation File|*.cfl;*.cif|";

std::string Trim(std::string_view s) { return std::string(ORBX_Kit::Trim(s)); }

wk::Root_Window_Layout Main_Window() {
  using wk::Item;
  wk::Root_Window_Layout w;
  w.title = "Grenalt";
  // The whole job with the atoms and output beside it, on a screen of
  // 1280 x 800 with the window's frame.
  w.width = 1000;
  w.height = 720;
  w.menu = {
      wk::Popup("&File",
                {Item(Command::New, "New", "New File"), Item(Command::Template, "Template"),
                 Item(Command::Open, "Open", "Open File"), Item(Command::Close, "Close", "Close File"),
                 wk::Separator(), Item(Command::Save, "Save", "Save file"),
                 Item(Command::Save_As, "Save as ...", "Save as ..."), wk::Separator(),
                 Item(Command::Print, "Print", "Print file"), wk::Separator(),
                 Item(Command::Exit, "Exit", "Exit")},
                40001, "File"),
      Item(Command::Calculate, "&Pattern Calculation", "Pattern calculation"),
      Item(Command::View_Results, "&View Results"),
      wk::Popup("&Help", {Item(Command::About, "About", "About..."), Item(Command::Manual, "Manual", "Manual")},
                40010, "Help"),
  };
  w.tool_bars = {{.buttons = {{Command::New, "New File"},
                              {Command::Open, "Open file"},
                              {Command::Close, "Close file"},
                              {Command::Save, "Save file"},
                              {Command::Print, "Print file"},
                              {0, ""},
                              {Command::Calculate, "Pattern calculation"},
                              {0, ""},
                              {Command::Manual, "Help"},
                              {0, ""},
                              {Command::Exit, "Exit of the program"}}}};
  return w;
}

// The name after the last separator, and the code: the name up to its last ".".
void Name_Job(const std::string& path, Grenalt_Job::Job_State& s) {
  const auto slash = path.rfind('/');
  if (slash != std::string::npos) OS::Change_Directory(path.substr(0, slash + 1));
  s.job_file = slash == std::string::npos ? path : path.substr(slash + 1);
  const auto dot = s.job_file.rfind('.');
  s.code = dot == std::string::npos ? s.job_file : s.job_file.substr(0, dot);
  s.data_file.clear();
}

// The job named in `scratch` (a copy of the job, renamed) read and shown:
// it becomes the job only when it reads.  A file that does not read
// leaves the job shown before as it was, with its name, its directory and
// the dialog as the user left it.
void Read_And_Show(Grenalt_Job::Job_State& scratch, const std::string& directory_before) {
  std::string message;
  if (Grenalt_Job::Read_Pattern_Job(scratch, message) == 1) {
    msg::Show_Error_Box(message);
    OS::Change_Directory(directory_before);
    // Without a job open the dialog shows the job's values, its commands
    // and fields enabled, as after any Open.
    if (!State().job_open) Show_Job_Values();
    return;
  }
  State().job = std::move(scratch);
  Show_Job_Values();
}

void Open_Job() {
  const auto chosen = wk::Select_File(wk::File_Mode::Open, Job_Filter, "Powder Pattern Calculation",
                                      OS::Join_Path(OS::Current_Directory(), "*.cfl"));
  // A cancelled selector leaves the program as it was.
  if (!chosen) return;
  const std::string directory = OS::Current_Directory();
  Grenalt_Job::Job_State scratch = State().job;
  Name_Job(Trim(*chosen), scratch);
  Read_And_Show(scratch, directory);
}

void Template() {
  const auto chosen = wk::Select_File(wk::File_Mode::Save, "CFL file|*.cfl;*.cif|",
                                      "Saving Template for Powder Pattern Calculation",
                                      "SrTiO3_Template.cfl");
  if (!chosen) return;
  const std::string directory = OS::Current_Directory();
  Grenalt_Job::Job_State scratch = State().job;
  std::string message;
  const std::string path = Trim(*chosen);
  const auto slash = path.rfind('/');
  if (slash != std::string::npos) OS::Change_Directory(path.substr(0, slash + 1));
  if (!Grenalt_Job::Write_Pattern_Template(scratch, slash == std::string::npos ? path : path.substr(slash + 1),
                                           message)) {
    msg::Show_Error_Box(message);
    OS::Change_Directory(directory);
    return;
  }
  Read_And_Show(scratch, directory);
}

// Writes the job: to <code>.cfl, the job's own file, without a question,
// or to a file the user names when the code is blank (the selector asks
// before it takes a file that exists).  False when nothing was written.
bool Write_Job() {
  Grenalt_Job::Job_State& s = State().job;
  std::string name;
  if (!Trim(s.code).empty()) {
    name = Trim(s.code) + ".cfl";
  } else {
    const auto chosen = wk::Select_File(wk::File_Mode::Save, Job_Filter, "Powder Pattern Calculation");
    if (!chosen) return false;
    const std::string path = Trim(*chosen);
    const auto slash = path.rfind('/');
    name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (slash != std::string::npos) OS::Change_Directory(path.substr(0, slash + 1));
  }
  std::string message;
  if (!Grenalt_Job::Write_Pattern_Job(s, name, message)) {
    msg::Show_Error_Box(message);
    return false;
  }
  return true;
}

void Plot_With_Dravelin() {
  const std::string data = Trim(State().job.data_file);
  if (!File_Units::File_Exists(data)) {
    msg::Show_Error_Box("Sorry, the file " + data + " was not found");
    return;
  }
  const std::string& plotter = State().plotter;
  if (OS::Run_Program({plotter, data}, false) == -1)
    msg::Show_Error_Box("The plotter " + plotter +
                        " could not be started: it is not installed or not on the search path");
}

void Calculate() {
  if (!Check_Job_Values()) return;
  Grenalt_Job::Pattern_Result r;
  std::string message;
  if (!Grenalt_Job::Calc_Powder_Pattern(State().job, r, message)) {
    msg::Show_Error_Box(message);
    return;
  }
  Plot_With_Dravelin();
}

void View_Results() {
  const std::string name = Trim(State().job.code) + ".powder";
  std::vector<std::string> lines;
  const int unit = File_Units::Open_For_Reading(name);
  if (!File_Units::File_Exists(name) || unit < 0) {
    msg::Show_Info_Box("The file " + name + " does not exist!");
    return;
  }
  std::string text, line;
  while (File_Units::Read_Line(unit, line) == 0) text += line + "\n";
  File_Units::Close(unit);
  const int w = wk::Open_Child_Window("Grenalt Text Editor");
  wk::Make_Text_Pane(w, wk::Pane_Mode::Editable);
  wk::Set_Pane_Text(w, text);
  // The editor's own loop: the main window waits, and a close request of
  // either window closes the editor alone.
  for (;;) {
    const wk::Message m = wk::Wait_Message();
    if (m.kind == wk::Message_Kind::Close_Request && (m.window == w || m.window == 0)) break;
  }
  wk::Close_Window(w);
}

void Manual() {
  const std::string dir = Trim(OS::Get_Env("KESTRANO").value_or(""));
  if (dir.empty()) {
    msg::Show_Info_Box("The manual cannot be shown: KESTRANO does not name the installation directory");
    return;
  }
  const std::string file = OS::Join_Path(OS::Join_Path(dir, "Html"), "grenalt.html");
  if (wk::Show_Help(file) == 0) msg::Show_Error_Box("The help page " + file + " cannot be shown");
}

// The command; true when the program is to end.
bool Menu_Command(int command) {
  switch (command) {
    case Command::New: Internal::Default_Job_Values(); break;
    case Command::Template: Template(); break;
    case Command::Open: Open_Job(); break;
    case Command::Close:
      if (!Check_Job_Values()) break;
      Write_Job();
      Internal::Default_Job_Values();
      Internal::Enable_Job_Commands(false);
      break;
    case Command::Save:
      if (Check_Job_Values()) Write_Job();
      break;
    case Command::Save_As:
      if (Check_Job_Values()) {
        State().job.code.clear();
        Write_Job();
      }
      break;
    case Command::Exit: return true;
    case Command::Calculate: Calculate(); break;
    case Command::View_Results: View_Results(); break;
    case Command::Manual: Manual(); break;
    case Command::About:
      msg::Show_Info_Box("Grenalt: powder patterns calculated from a structure (Kestrano suite)");
      break;
    default: break;
  }
  return false;
}

void Select_Work_Directory() {
  const std::string current = OS::Current_Directory();
  const auto chosen =
      wk::Select_File(wk::File_Mode::Directory, "", "Selecting Work Directory for Grenalt", current);
  wk::Set_Field_Text(Job_Dialog, Field::Work_Directory, Trim(chosen ? *chosen : current));
}

}  // namespace

Grenalt_Job::Job_State& Job() { return State().job; }
bool Job_Open() { return State().job_open; }
std::string& Plotter_Program() { return State().plotter; }

int Grenalt_Main() {
  const std::string plotter = State().plotter;
  State() = Internal::Program_State{};
  State().plotter = plotter;
  wk::Open_Root_Window(Main_Window());
  wk::Load_Dialog(Internal::Job_Dialog_Layout());
  // The radiation group offers X-rays until a job says otherwise.
  wk::Set_Field_Choice(Job_Dialog, Field::Radiation, 1);
  wk::Embed_Dialog(Job_Dialog, 0);
  Grenalt_Job::Reset_Job_Defaults(State().job);
  Internal::Enable_Job_Commands(false);
  wk::Set_Message_Enabled(wk::Message_Kind::Field_Changed, true);
  while (true) {
    const wk::Message m = wk::Wait_Message();
    if (m.kind == wk::Message_Kind::Close_Request && m.window == 0) break;
    if (m.kind == wk::Message_Kind::Menu_Command) {
      if (Menu_Command(m.value)) break;
    } else if (m.window == Job_Dialog && m.kind == wk::Message_Kind::Push_Button &&
               m.value == Field::Browse) {
      Select_Work_Directory();
    } else if (m.window == Job_Dialog && m.kind == wk::Message_Kind::Field_Changed) {
      Internal::Job_Dialog_Field_Callback(m.value);
    }
  }
  wk::Unload_Dialog(Job_Dialog);
  wk::Close_Root_Window();
  return 0;
}

}  // namespace Grenalt_Window
