// GStovalen's main window, commands, runs of stovalen and file views.
#include <ctime>
#include <fstream>
#include <sstream>

#include "launchers/gstovalen/gstovalen.h"
#include "os/os.h"
#include "text_math/file_units.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_messages.h"
#include "window_kit/window_kit.h"

namespace GStovalen {

namespace {

namespace wk = Window_Kit;
namespace msg = ORBX_Messages;

const std::string Red_Filter = "Stovalen Input Files (*.red) |*.red|";

std::string Trimmed(std::string_view s) { return std::string(ORBX_Kit::Trim(s)); }

std::string Today() {
  const std::time_t now = std::time(nullptr);
  char text[16];
  std::strftime(text, sizeof text, "%d/%m/%Y", std::localtime(&now));
  return text;
}

void Show_Status() {
  const Front_End_State& fe = Front_End();
  wk::Set_Status_Text(1, "Work Directory:");
  wk::Set_Status_Text(2, fe.Work_Directory);
  wk::Set_Status_Text(3, "Code File:");
  wk::Set_Status_Text(4, fe.Run_Code);
  wk::Set_Status_Text(5, "Date:");
  wk::Set_Status_Text(6, Today());
}

void Enable_File_Commands(bool save, bool print, bool run) {
  wk::Set_Menu_Enabled(Command::Save, save);
  wk::Set_Menu_Enabled(Command::Print, print);
  wk::Set_Menu_Enabled(Command::Run, run);
}

// The code of a file name: its text before the first ".".
std::string Code_Of(std::string_view name) { return std::string(name.substr(0, name.find('.'))); }

// A chosen path: the working directory up to its last separator (made the
// current directory), the file name after it and its code.  False when
// the directory cannot be entered.
bool Take_Path(const std::string& path) {
  Front_End_State& fe = Front_End();
  const std::size_t slash = path.rfind(fe.Dir_Separator);
  bool entered = true;
  if (slash == std::string::npos) {
    fe.Red_Name = Trimmed(path);
  } else {
    fe.Work_Directory = path.substr(0, slash + 1);
    fe.Red_Name = Trimmed(path.substr(slash + 1));
    entered = OS::Change_Directory(fe.Work_Directory);
  }
  fe.Run_Code = Code_Of(fe.Red_Name);
  return entered;
}

// The base of the output files the views show: the OUTFIL of the file as
// it was read (a save writes the code there but leaves this as it was; blank
// after New until a file is read).
std::string Output_Base() { return Trimmed(Red().Red_Output_Base); }

// After a failed read the record goes back to its defaults, and the name
// and code too: a blank job under the refused file's name would offer to
// be saved over that file, and run stovalen on it.  The box named it.
void Read_Failed() {
  Reset_Red_Values();
  Show_Status();
  Show_Red_Values();
  Enable_File_Commands(false, false, false);
  Front_End().Front_End_Status = 0;
  Front_End().Changed = false;
}

// The record is reset before the selector is shown: a cancelled Open
// leaves it reset (and the code blank) while the dialog still shows the
// values it had.
void Open_Command() {
  Front_End_State& fe = Front_End();
  if (!fe.Shown_File) fe.Shown_File = Red();
  Reset_Red_Values();
  const auto path = wk::Select_File(wk::File_Mode::Open, Red_Filter, "Open Stovalen Files");
  if (!path) return;
  fe.Shown_File.reset();
  Take_Path(*path);
  Show_Status();
  Read_Red_File();
  if (Front_End().Front_End_Status != 0) return Read_Failed();
  Show_Red_Values();
  Enable_File_Commands(true, true, true);
  Front_End().Changed = false;
}

// True when the file was written.
bool Save_Command() {
  Front_End_State& fe = Front_End();
  if (fe.Shown_File) {
    Red_File& r = Red();
    r.Red_Output_Base = fe.Shown_File->Red_Output_Base;
    r.Red_Epsilon = fe.Shown_File->Red_Epsilon;
    r.Has_Epsilon = fe.Shown_File->Has_Epsilon;
    r.Red_Warn = fe.Shown_File->Red_Warn;
    r.Has_Warn = fe.Shown_File->Has_Warn;
    fe.Shown_File.reset();
  }
  Check_Red_Values();
  if (fe.Front_End_Status != 0) return false;
  if (!ORBX_Kit::Is_Blank(fe.Run_Code)) fe.Red_Name = Trimmed(fe.Run_Code) + ".red";
  auto path = wk::Select_File(wk::File_Mode::Save_Unasked, Red_Filter, "Save Stovalen Files", fe.Red_Name);
  if (!path) return false;
  if (OS::Extension_Part(*path).empty()) *path += ".red";
  if (File_Units::File_Exists(*path)) {
    wk::Message_Box(wk::Box_Buttons::Yes_No, wk::Box_Icon::Question,
                    "The file " + *path + " exists. Do you want to replace it?", "Save Stovalen Files");
    if (wk::Last_Box_Button() != wk::Pressed_Yes) return false;
  }
  if (path->find(fe.Dir_Separator) != std::string::npos) {
    const bool entered = Take_Path(*path);
    Show_Status();
    // Written nowhere else than where the user chose.
    if (!entered) {
      msg::Show_Error_Box("Save procedure was impossible for the Input Stovalen File! (" + *path + ")");
      return false;
    }
  } else {
    fe.Red_Name = Trimmed(*path);
  }
  // Save and Run are on since the dialog was edited, and a save leaves
  // Print as it was: on only once a file has been read.
  Write_Red_File();
  if (fe.Front_End_Status != 0) return false;
  fe.Changed = false;
  return true;
}

void Run_Command() {
  Front_End_State& fe = Front_End();
  if (fe.Changed && !Save_Command()) return;  // stovalen reads the file as saved
  const std::string code = Trimmed(fe.Run_Code);
  if (code.empty()) {
    msg::Show_Info_Box("The input file passed to Stovalen program was empty!");
    return;
  }
  wk::Set_Cursor(0, wk::Cursor_Shape::Wait);
  // While stovalen runs the windows stay painted; what the user does
  // meanwhile is dropped.
  const int status = OS::Run_Program_Serving({"stovalen", code}, [] {
    while (wk::Poll_Message()) {
    }
  });
  wk::Set_Cursor(0, wk::Cursor_Shape::Arrow);
  if (status == -1) {
    msg::Show_Error_Box(
        "The program stovalen could not be started: it is not part of this suite; put it on the "
        "search path (PATH)");
    return;
  }
  View_Text_File(Output_Base() + ".out");
}

void Manual_Command() {
  const Front_End_State& fe = Front_End();
  if (ORBX_Kit::Is_Blank(fe.Install_Directory)) return;  // no installation, no manual
  const std::string file = OS::Join_Path(OS::Join_Path(Trimmed(fe.Install_Directory), "Html"),
                                         "stovalen.html");
  if (wk::Show_Help(file) == 0) msg::Show_Error_Box("The help page " + file + " cannot be shown");
}

// The About box's icon, painted once for the run.
int About_Icon() {
  static int icon = 0;
  if (icon == 0 || !wk::Bitmap_Exists(icon))
    icon = wk::Lettered_Strip({{"GS", {40, 90, 170}}}, 32, wk::White);
  return icon;
}

void About_Command() {
  using wk::Field_Kind;
  wk::Load_Dialog(
      {.id = About_Dialog,
       .title = "About...",
       .fields = {
           {.id = 2001, .kind = Field_Kind::Picture, .row = 0, .column = 0, .row_span = 2},
           {.id = 1001, .kind = Field_Kind::Label, .text = "GStovalen", .row = 0, .column = 1},
           {.id = 1046, .kind = Field_Kind::Label, .text = "Authors:", .row = 2, .column = 1},
           {.id = 1005,
            .kind = Field_Kind::Label,
            .text = "The Kestrano Suite developers",
            .row = 3,
            .column = 1},
           {.id = 1007, .kind = Field_Kind::Label, .text = "", .row = 4, .column = 1},
           {.id = 1047, .kind = Field_Kind::Label, .row = 5, .column = 1},
           {.id = wk::OK_Button,
            .kind = Field_Kind::Push_Button,
            .text = "OK",
            .row = 6,
            .column = 1,
            .closes = true}}});
  wk::Set_Field_Bitmap(About_Dialog, 2001, About_Icon());
  wk::Set_Field_Type(About_Dialog, 1001, 12.0, true, wk::Black);
  wk::Set_Field_Type(About_Dialog, 1047, 0.0, false, wk::Blue);
  wk::Set_Field_Text(About_Dialog, 1047, "Version: July - 2010");
  wk::Run_Dialog(About_Dialog);
  wk::Unload_Dialog(About_Dialog);
}

void Print_Command() {
  const std::string name = Trimmed(Front_End().Red_Name);
  if (name.empty()) return;
  std::ifstream in(name, std::ios::binary);
  if (!in) {
    msg::Show_Error_Box("The file " + name + " cannot be read for printing");
    return;
  }
  std::stringstream text;
  text << in.rdbuf();
  wk::Print_Text(text.str(), name);
}

// True when the program may end: nothing unsaved, or the user said so.
bool May_Leave() {
  if (!Front_End().Changed) return true;
  wk::Message_Box(wk::Box_Buttons::Yes_No_Cancel, wk::Box_Icon::Question,
                  "The values of the dialog have not been saved. Save them before leaving?", "Exit");
  const int answer = wk::Last_Box_Button();
  if (answer == wk::Pressed_No) return true;
  if (answer == wk::Pressed_Yes) return Save_Command();
  return false;
}

void Take_Command_Line(const std::vector<std::string>& arguments) {
  Front_End_State& fe = Front_End();
  fe.Run_Code.clear();
  fe.Red_Name.clear();
  fe.Work_Directory.clear();
  if (!arguments.empty()) fe.Red_Name = arguments[0];
  const std::size_t slash = fe.Red_Name.rfind(fe.Dir_Separator);
  if (slash != std::string::npos) {
    fe.Work_Directory = fe.Red_Name.substr(0, slash + 1);
    fe.Red_Name = Trimmed(fe.Red_Name.substr(slash + 1));
  }
  if (fe.Work_Directory.empty()) {
    fe.Work_Directory = OS::Current_Directory();
  } else if (!OS::Change_Directory(fe.Work_Directory)) {
    msg::Show_Error_Box("The directory " + fe.Work_Directory + " cannot be entered");
  }
  if (!ORBX_Kit::Is_Blank(fe.Red_Name)) fe.Run_Code = Code_Of(Trimmed(fe.Red_Name));
}

// The tool bar's buttons with their tips and pictures of their own.
wk::Tool_Bar Main_Tool_Bar() {
  const wk::Colour files{40, 90, 170}, run{40, 130, 60}, quit{170, 60, 40};
  wk::Tool_Bar bar{.buttons = {{Command::New, "New Data"},
                               // The string table gives Open no help text: its button
                               // shows the command's name, as a button without one does.
                               {Command::Open, "Open"},
                               {Command::Save, "Save a Stovalen File"},
                               {Command::Print, "Print a Stovalen File"},
                               {0, ""},
                               {Command::Run, "Run a calculation task"},
                               {Command::View_Final, "View the final Output Information"},
                               {0, ""},
                               {Command::Exit, "Quit of the Program"}},
                   .image_size = 16};
  wk::Set_Lettered_Pictures(bar, {{"N", files}, {"O", files}, {"S", files}, {"P", files},
                                  {"R", run}, {"V", run}, {"E", quit}});
  return bar;
}

void Open_Main_Window() {
  using wk::Item;
  wk::Open_Root_Window(
      {.title = "GStovalen",
       .menu = {wk::Popup("&File", {Item(Command::New, "New"), Item(Command::Open, "Open"),
                                    Item(Command::Save, "Save"), wk::Separator(),
                                    Item(Command::Print, "Print"), wk::Separator(),
                                    Item(Command::Exit, "Exit")}),
                Item(Command::Run, "&Run"),
                wk::Popup("&View", {Item(Command::View_Out, "Output File *.out"),
                                    Item(Command::View_Red, "Input file *.red"),
                                    Item(Command::View_Int, "Intensity File *.int"),
                                    Item(Command::View_Rej, "Rejected reflections *.rej")}),
                wk::Popup("&Help", {Item(Command::Manual, "Manual"), wk::Separator(),
                                    Item(Command::About, "About ...")})},
       .tool_bars = {Main_Tool_Bar()},
       .status_parts = {1000, 5500, 650, 1400, 420},
       .left = 15,
       .top = 15,
       .no_maximise = true});
  Load_Main_Dialog();
  // The window keeps the kit's size of 80 % of the screen: on a small
  // screen the input dialog scrolls in it.
  wk::Embed_Dialog(Main_Dialog, 0, true);
  Show_Status();
  Front_End().Install_Directory = OS::Get_Env("KESTRANO").value_or("");
}

}  // namespace

Front_End_State& Front_End() {
  static Front_End_State state;
  return state;
}

void Reset_Red_Values() {
  Reset_Red_Record(Red());
  Front_End().Run_Code.clear();
  Front_End().Red_Name.clear();
}

void Read_Red_File() {
  const std::string name = Trimmed(Front_End().Red_Name);
  const Red_Read_Result r = Read_Red_Path(name, Red());
  if (r.ok) return;
  std::string where = " (file " + name;
  if (r.line > 0) where += ", line " + std::to_string(r.line);
  msg::Show_Error_Box(r.message + where + ")");
  Front_End().Front_End_Status = -1;
}

void Write_Red_File() {
  Front_End_State& fe = Front_End();
  const std::string name = Trimmed(fe.Red_Name);
  // Stovalen is run with the code: its outputs are named by it.
  const std::string text = Red_Text(Red(), Trimmed(fe.Run_Code));
  const auto status = File_Units::Write_Replacing(name, [&text](int unit) {
    std::string_view rest = text;
    while (!rest.empty()) {
      const std::size_t end = rest.find('\n');
      if (File_Units::Write_Line(unit, rest.substr(0, end)) != 0) return false;
      rest.remove_prefix(end + 1);
    }
    return true;
  });
  if (status != File_Units::Replace_Status::Replaced) {
    msg::Show_Error_Box("Save procedure was impossible for the Input Stovalen File! (" + name + ")");
    fe.Front_End_Status = -1;
  }
}

void View_Text_File(const std::string& name) {
  const std::string file = Trimmed(name);
  const int window = File_Units::File_Exists(file) ? wk::Open_Text_File_Window("Stovalen Text Editor", file) : 0;
  if (window == 0) {
    msg::Show_Info_Box("The file " + file + " does not exist!");
    return;
  }
  // Only a close request counts while a file is shown; it ends the view.
  wk::Wait_For_Window_Close(window);
}

void Stovalen_Push_Button(int button) {
  if (button == Field::Help_Request) return Manual_Command();
  if (button != Field::Browse) return;
  const auto file = wk::Select_File(wk::File_Mode::Open, "Reflection Files (*.hkl) |*.hkl|*.int|",
                                    "Select Reflections Files");
  if (!file) return;
  OS::Change_Directory(OS::Directory_Part(*file));
  wk::Set_Field_Text(Main_Dialog, Field::Input_File, *file);
  Front_End().Changed = true;
  wk::Set_Menu_Enabled(Command::Save, true);
  wk::Set_Menu_Enabled(Command::Run, true);
}

void Stovalen_Menu_Command(int command) {
  Front_End_State& fe = Front_End();
  switch (command) {
    case Command::New:
      fe.Shown_File.reset();
      Reset_Red_Values();
      Enable_File_Commands(false, false, false);
      Show_Red_Values();
      fe.Changed = false;
      break;
    case Command::Open: Open_Command(); break;
    case Command::Save: Save_Command(); break;
    case Command::Print: Print_Command(); break;
    case Command::Exit:
      if (May_Leave()) fe.Front_End_Status = -1;
      break;
    case Command::Run: Run_Command(); break;
    case Command::Manual: Manual_Command(); break;
    case Command::About: About_Command(); break;
    case Command::View_Out: View_Text_File(Output_Base() + ".out"); break;
    case Command::View_Red: View_Text_File(Trimmed(fe.Run_Code) + ".red"); break;
    case Command::View_Int: View_Text_File(Output_Base() + ".int"); break;
    case Command::View_Rej: View_Text_File(Output_Base() + ".rej"); break;
    default: break;
  }
}

int Stovalen_Main(const std::vector<std::string>& arguments) {
  Front_End_State& fe = Front_End();
  fe = Front_End_State{};
  Reset_Red_Record(Red());
  fe.System_Tag = "UNIX";
  fe.Dir_Separator = OS::Separator();
  Take_Command_Line(arguments);
  Open_Main_Window();
  Enable_File_Commands(false, false, false);
  if (!ORBX_Kit::Is_Blank(fe.Red_Name)) {
    Read_Red_File();
    if (fe.Front_End_Status != 0) {
      Read_Failed();
    } else {
      Enable_File_Commands(true, true, true);
    }
  }
  Show_Red_Values();
  fe.Changed = false;
  for (;;) {
    const wk::Message m = wk::Wait_Message();
    if (m.kind == wk::Message_Kind::Menu_Command) {
      Stovalen_Menu_Command(m.value);
      if (fe.Front_End_Status == -1) break;
      fe.Front_End_Status = 0;
    } else if (m.kind == wk::Message_Kind::Field_Changed && m.window == Main_Dialog) {
      Stovalen_Field_Changed(m.value, m.value);
    } else if (m.kind == wk::Message_Kind::Push_Button && m.window == Main_Dialog) {
      Stovalen_Push_Button(m.value);
    } else if (m.kind == wk::Message_Kind::Close_Request && m.window == 0) {
      if (May_Leave()) break;
    }
  }
  wk::Close_Root_Window();
  return 0;
}

}  // namespace GStovalen
