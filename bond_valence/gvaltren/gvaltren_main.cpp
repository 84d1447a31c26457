// GValtren's main window: its menu, tool bar and status bar around the form,
// the commands, the runs of valtren and the views of its files.
#include "bond_valence/gvaltren/gvaltren.h"
#include "os/os.h"
#include "text_math/file_units.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_messages.h"
#include "window_kit/window_kit.h"

namespace GValtren {

namespace {

namespace wk = Window_Kit;
namespace msg = ORBX_Messages;
using ORBX_Kit::Trim;

// State of one session beside the form data. Menu_Command sets leave and GValtren_Main's loop
// tests it, so an exit command takes effect once its handler has returned.
struct Program_State {
  std::string install_dir;  // KESTRANO, blank when unset
  bool leave = false;
};
// The one instance is built on the first call and handed out by reference, so that assignments
// such as Program().leave = true reach the object the main loop reads.
Program_State& Program() {
  static Program_State p;
  return p;
}

// Base name of the input and result files: the file code, or the path code when the file code is
// blank after trimming. With file_code "srtio3" the callers form "srtio3.cfl" and "srtio3.bvs";
// with both codes blank the result is empty and a caller asks for ".cfl".
std::string Code() {
  const Bvs_Form_Data& f = Form();
  return std::string(Trim(Trim(f.file_code).empty() ? f.path_code : f.file_code));
}

// A text file in a child window, until a window is asked to close.
void View_File(const std::string& name) {
  // 0 stands for "no window", so a missing file takes the same way out as a window that did not
  // open, and the wait below gets a real window number.
  const int window = File_Units::File_Exists(name) ? wk::Open_Text_File_Window("Valtren Text Editor", name) : 0;
  if (window == 0) {
    msg::Show_Info_Box("The file " + name + " does not exist!");
    return;
  }
  wk::Wait_For_Window_Close(window);
}

// valtren on the code, by argument vector, waited for under dialog 105.
// The windows stay painted and the menus open meanwhile; the commands the
// user gives before valtren ends are dropped.
void Start_Valtren() {
  // The code goes to valtren as one element of the argument vector, so a name with a blank, such
  // as "perov x_cfl", arrives as a single argument.
  const std::string code = std::string(ORBX_Kit::Cut_To_Width(Code(), 80));
  wk::Set_Cursor(0, wk::Cursor_Shape::Wait);
  wk::Set_Status_Text(1, "Valtren Program is running...");
  wk::Load_Dialog({.id = Running_Dialog,
                   .title = "Running program Valtren",
                   .fields = {{.id = 1001, .kind = wk::Field_Kind::Label,
                               .text = "The program   Valtren   is running"}}});
  wk::Set_Field_Type(Running_Dialog, 1001, 18.0, true, {255, 0, 0});
  wk::Show_Dialog(Running_Dialog);
  // The callback empties the message queue without passing anything to Menu_Command; a second Run
  // chosen meanwhile therefore starts nothing.
  const int status = OS::Run_Program_Serving({"valtren", code}, [] {
    while (wk::Poll_Message()) {
    }
  });
  // Dialog, cursor and status text are put back before the status is looked at, so the error box
  // does not appear over the running notice.
  wk::Unload_Dialog(Running_Dialog);
  wk::Set_Cursor(0, wk::Cursor_Shape::Arrow);
  wk::Set_Status_Text(1, "");
  if (status == -1)
    msg::Show_Error_Box("The program valtren could not be started: it is not installed or not on the search path");
}

void Run_Command() {
  // The order matters: the form is taken over first, then written, and valtren starts only if both
  // succeed, since it reads the file and not the form.
  if (Get_Form_Data() && Write_Valtren_Cfl()) {
    Start_Valtren();
    View_File(Code() + ".bvs");
  }
  // The form shows what the input file now holds.
  Load_Cfl_Into_Form();
}

// Without an installation directory the command ends silently. Otherwise the page lies in its Html
// directory, under a name whose first letter depends on whether the form's button or the menu
// asked.
void Help_Command(bool from_button) {
  const std::string dir(Trim(Program().install_dir));
  if (dir.empty()) return;
  const std::string file =
      OS::Join_Path(OS::Join_Path(dir, "Html"), from_button ? "valtren.html" : "Valtren.html");
  if (wk::Show_Help(file) == 0) msg::Show_Error_Box("The help page " + file + " cannot be shown");
}

// Menu entries and tool buttons share these command numbers, so both arrive here; a number without
// a case does nothing.
void Menu_Command(int command) {
  switch (command) {
    case Command::New: New_Form(); break;
    case Command::Open: Open_Cfl_File(); break;
    case Command::Import_Cif: Import_Cif_File(); break;
    case Command::Save:
      // Nothing follows the write here, so its result is not used; Run_Command does test it before
      // starting valtren.
      if (Get_Form_Data()) Write_Valtren_Cfl();
      break;
    case Command::Save_As: Save_Valtren_Cfl_As(); break;
    case Command::Run: Run_Command(); break;
    // Two numbers for one view: the first belongs to the Results menu, the second to the tool bar.
    case Command::View_Bvs:
    case Command::View_Results: View_File(Code() + ".bvs"); break;
    case Command::View_Tpcr: View_File("ORBX_Restraints.tpcr"); break;
    case Command::View_Summary: View_File(Code() + "_sum.bvs"); break;
    case Command::Edit_Input: View_File(Code() + ".cfl"); break;
    case Command::Help: Help_Command(false); break;
    case Command::File_Exit:
    case Command::Exit: Program().leave = true; break;
    default: break;
  }
}

void Open_Main_Window() {
  using wk::Item;
  wk::Open_Root_Window(
      {.title = "Valtren GU-Interface",
       .menu = {wk::Popup("&File", {Item(Command::New, "New"), Item(Command::Open, "Open..."),
                                   Item(Command::Import_Cif, "Import CIF"), Item(Command::Save, "Save"),
                                   Item(Command::Save_As, "Save as ..."), wk::Separator(),
                                   Item(Command::File_Exit, "Exit")}),
                Item(Command::Run, "&Run"),
                wk::Popup("Re&sults", {Item(Command::View_Bvs, "BVS Files"), Item(Command::View_Tpcr, "TPCR Files"),
                                      Item(Command::View_Summary, "Summary File")}),
                Item(Command::Help, "&Help"), Item(Command::Exit, "E&xit")},
       .tool_bars = {{.buttons = {{Command::New, "New Data"},
                                  {Command::Open, "Open File"},
                                  {Command::Import_Cif, "Import a CIF file"},
                                  {Command::Save, "Save data on File"},
                                  {Command::Save_As, "Save Data File as..."},
                                  {0, ""},
                                  {Command::Run, "Run Valtren program"},
                                  {Command::View_Results, "View results of Valtren calculations"},
                                  {0, ""},
                                  {Command::Help, "Help"},
                                  {Command::Edit_Input, "Edit current input file"},
                                  {0, ""},
                                  {Command::Exit, "Quit of program"}},
                      .image_size = 16}},
       .status_parts = {6000, 3000}});
  // The form is loaded before it is embedded in window 0, the root window. Its messages still
  // carry Form_Dialog as their window, which the main loop relies on.
  Load_Form_Dialog();
  wk::Embed_Dialog(Form_Dialog, 0);
}

}  // namespace

int GValtren_Main(const std::vector<std::string>& arguments) {
  // State and form are reset at entry; a second call in the same process, as in the tests, would
  // otherwise find leave still true and skip the loop.
  Program() = Program_State{};
  Bvs_Form_Data& f = Form();
  Clear_Form_Data(f);
  // An argument without "." loads nothing.
  if (!arguments.empty() && arguments[0].find('.') != std::string::npos) {
    f.path_code = arguments[0].substr(0, arguments[0].find('.'));
    // For "data/srtio3.cfl" the path code is "data/srtio3" and the file code "srtio3"; without a
    // "/" the two are equal.
    const std::size_t slash = f.path_code.rfind('/');
    f.file_code = slash == std::string::npos ? f.path_code : f.path_code.substr(slash + 1);
  }
  Open_Main_Window();
  // An unset variable becomes an empty string, which Help_Command takes as "no help installed".
  Program().install_dir = OS::Get_Env("KESTRANO").value_or("");
  Show_Form_Data();
  if (!Trim(f.path_code).empty()) Load_Cfl_Into_Form();
  // Switched on after the form's first filling and off again before the root window closes; the
  // loop uses these messages for the two count fields, whose number tells Resize_Form_Grid which
  // grid to change.
  wk::Set_Message_Enabled(wk::Message_Kind::Field_Changed, true);
  while (!Program().leave) {
    const wk::Message m = wk::Wait_Message();
    if (m.kind == wk::Message_Kind::Menu_Command) {
      Menu_Command(m.value);
    } else if (m.kind == wk::Message_Kind::Push_Button && m.window == Form_Dialog) {
      if (m.value == Field::Help) Help_Command(true);
      if (m.value == Field::Browse) Browse_Directory();
    } else if (m.kind == wk::Message_Kind::Field_Changed && m.window == Form_Dialog) {
      if (m.value == Field::Atom_Count || m.value == Field::Bv_Count) Resize_Form_Grid(m.value);
    } else if (m.kind == wk::Message_Kind::Close_Request && m.window == 0) {
      break;
    }
  }
  wk::Set_Message_Enabled(wk::Message_Kind::Field_Changed, false);
  wk::Close_Root_Window();
  return 0;
}

}  // namespace GValtren
