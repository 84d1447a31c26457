// The windowed main program: start-up, command line and message loop.
#include "windowed/windowed_main.h"

#include <cmath>

#include "engine/data_model/dynamic_limits.h"
#include "engine/run/front_end_state.h"
#include "engine/run/run_messages.h"
#include "os/os.h"
#include "text_math/file_units.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_text.h"
#include "window_kit/window_kit.h"
#include "windowed/control_file_head.h"
#include "windowed/live_plot.h"
#include "windowed/sequential_windowed.h"
#include "windowed/windowed_messages.h"
#include "windowed_main_internal.h"

namespace Windowed_Front_End {

namespace {

namespace wk = Window_Kit;
namespace rs = Run_Services;
using namespace Internal;

// Fills the shared Run_Services::Front_End() state, opens the main window, and then serves the
// menu until the program ends. With arguments, a run or a series is carried out before the message
// loop is entered; without them the loop starts at once. The menu handlers and the command line
// pass their choices on through that one state, so directories, control-file code and data name
// must be set before a run starts. A fatal stop reaches Windowed_Main as a flag, not as an
// exception.
constexpr int Main_Window = 0;
constexpr float Default_Shorten = 0.7f;
// The text pane takes the upper third of the main window, the live plot
// the rest.
constexpr double Text_Share = 0.35;

wk::Menu Main_Menu_Items() {
  return {wk::Popup("&File",
                    {wk::Item(Load_Command, "Load"), wk::Item(Edit_Pcr_Command, "Edit PCR"),
                     wk::Item(Run_Command, "Run"), wk::Separator(), wk::Item(Exit_Command, "Exit")},
                    Main_Menu),
          wk::Popup("&Mode", {wk::Check_Item(Normal_Command, "Normal", true),
                              wk::Check_Item(Sequential_Command, "Sequential", false)})};
}

// The head of a control file named on the command line: does it name
// its own data?
void Scan_Control_File_Head(const std::string& code) {
  rs::Front_End_State& fe = rs::Front_End();
  const Control_File_Head head = Scan_Head_For_Command_Line(code + ".pcr");
  // The box does not end the start: the head's multi-pattern flag is still taken over and the
  // caller goes on to its run.
  if (!head.opened) Error_Message_Box("! Error opening the " + code + ".pcr file !");
  fe.multi_pattern = head.multi_pattern;
  if (head.own_data) fe.data_name[1] = code;
}

// The text of an argument between its first and last double quote.
std::string Unquoted(std::string_view argument) {
  const std::size_t first = argument.find('"');
  const std::size_t last = argument.rfind('"');
  if (first == std::string_view::npos) return std::string(argument);
  // The argument "a b" with its quotes has them at 0 and 4, so three characters from 1 remain. A
  // lone quote makes both positions equal and gives an empty text.
  return std::string(argument.substr(first + 1, last > first ? last - first - 1 : 0));
}

void Start_Up(std::size_t argument_count) {
  rs::Front_End_State& fe = rs::Front_End();
  fe.message_unit = Pane_Unit;
  fe.seq_line.clear();
  for (std::string& e : fe.data_ext) e.clear();
  fe.shorten = Default_Shorten;
  // This program runs on Linux: the kit's system is "UNIX", variant "LIN".
  fe.os_word = std::string(OS::OS_Word());
  fe.os_variant = fe.os_word == "WIND" ? "WIN" : "LIN";
  fe.dir_separator = OS::Separator();
  const std::optional<std::string> home = OS::Get_Env(fe.os_word == "WIND" ? "KESTRANO" : "HOME");
  // An unset variable gives a blank directory, which With_Separator leaves blank; the two file
  // names below then carry no directory.
  fe.install_dir = With_Separator(std::string(ORBX_Kit::Trim(home.value_or(""))));
  fe.dir_file = fe.install_dir + (fe.os_word == "WIND" ? "kestrano.dir" : ".kestrano_dir");
  fe.dim_file = fe.install_dir + "kestrano.dim";
  if (File_Units::File_Exists(fe.dim_file))
    fe.shorten = Data_Model::Read_Shorten(fe.dim_file).value_or(Default_Shorten);

  fe.work_dir.clear();
  if (argument_count == 0) {
    if (const std::optional<std::string> dir = rs::Read_Directory_File(fe.dir_file)) {
      fe.work_dir = With_Separator(std::string(ORBX_Kit::Trim(*dir)));
      fe.dir_file_open = true;
    } else {
      // The existence test comes first, so a directory file that is there but gave no directory is
      // not overwritten.
      fe.dir_file_open =
          File_Units::File_Exists(fe.dir_file) || rs::Write_Directory_File(fe.dir_file, "", "");
    }
  } else {
    fe.work_dir = With_Separator(OS::Current_Directory());
    // With arguments the file starts with blank entries; Write_Directory fills them in on Run or
    // Exit.
    fe.dir_file_open = rs::Write_Directory_File(fe.dir_file, "", "");
  }
  // Later file names are built without a directory and rely on this change; a blank work_dir
  // leaves the process where it is.
  if (!ORBX_Kit::Is_Blank(fe.work_dir)) OS::Change_Directory(fe.work_dir);

  wk::Open_Root_Window({.title = "Kestrano Program",
                        .width = Shortened(wk::Screen_Width(), fe.shorten),
                        .height = Shortened(wk::Screen_Height(), fe.shorten),
                        .menu = Main_Menu_Items()});
  wk::Make_Split_Panes(Main_Window, wk::Split::Text_Above, Text_Share, wk::Pane_Mode::Read_Only);
  Set_Message_Pane(Main_Window);
  Windowed_Live_Plot::Set_Plot_Window(Main_Window);
  fe.data_name[1].clear();
  fe.data_ext[1].clear();
}

// Needs at least one argument, as args[0] is read unchecked; Windowed_Main calls it under that
// condition.
void Command_Line(const std::vector<std::string>& args) {
  rs::Front_End_State& fe = rs::Front_End();
  fe.arg_buffer = args[0];
  // Three letters decide, in either case, so "SEQ" and "sequential" both start a series.
  const std::string word = ORBX_Text::Lower_Case_Copy(fe.arg_buffer.substr(0, 3));
  if (word == "cyc" || word == "seq") {
    std::string line;
    // The arguments "seq", "a", "b" give the line "a b".
    for (std::size_t i = 1; i < args.size(); ++i) line += (i > 1 ? " " : "") + args[i];
    fe.seq_line = ORBX_Kit::Trim(line);
    fe.sequential_mode = 1;
    Show_Mode(true);
    if (fe.seq_line.find("multi_pattern") != std::string::npos) fe.multi_pattern = true;
    Run_Showing_Faults([&fe] { Sequential_Run_Windowed(fe.seq_line); });
    // Reached after a fault too, because Run_Showing_Faults catches it; plot messages and the
    // editor command are ignored until this is set.
    fe.loaded = true;
    return;
  }
  // A name relative to the working directory is put behind it; a full
  // path is taken as it stands.
  std::string name = Code_Of_Argument(fe.arg_buffer);
  // With work_dir "/home/u/" the argument "job.pcr" becomes "/home/u/job", which splits into the
  // directory "/home/u/" and the code "job".
  if (!name.starts_with(OS::Separator())) name = fe.work_dir + name;
  std::string dir, code;
  Split_Path_Name(name, dir, code);
  fe.work_dir = dir;
  fe.pcr_code = code;
  if (!dir.empty()) OS::Change_Directory(dir);

  // Must follow the directory change, since the code has no path, and precede the data search,
  // which a multi-pattern file skips.
  Scan_Control_File_Head(fe.pcr_code);
  if (!fe.multi_pattern) {
    bool found = false;
    if (args.size() >= 2) {
      Set_Data_File(Unquoted(args[1]), true);
      found = File_Units::File_Exists(fe.data_name[1] + fe.data_ext[1]) ||
              File_Units::File_Exists(fe.data_name[1] + ".int");
    }
    // The selector is the last resort, after the named file and the search by code.
    if (!found && !Find_Data_File_By_Code(fe.pcr_code)) Choose_Data_File();
  }
  fe.sequential_mode = 0;
  Show_Mode(false);
  Start_Run_Windowed();
  fe.loaded = true;
}

void Write_Directory() {
  const rs::Front_End_State& fe = rs::Front_End();
  if (fe.dir_file_open) rs::Write_Directory_File(fe.dir_file, fe.work_dir, fe.pcr_code);
}

}  // namespace

std::string Code_Of_Argument(std::string_view argument) {
  std::string code = Unquoted(argument);
  // The last point counts: "job.v2.pcr" gives "job.v2", while "job.dat" stays whole.
  const std::size_t point = code.rfind('.');
  if (point != std::string::npos) {
    const std::string ext = code.substr(point + 1, 3);
    if (ext == "pcr" || ext == "PCR" || ext == "Pcr" || ext == "PCr") code.resize(point);
  }
  return code;
}

int Shortened(int screen_pixels, float shorten) {
  // Rounding matters because 0.7f lies just below 0.7: 1000 pixels give 699.99999, which a plain
  // cast would turn into 699 instead of 700.
  return static_cast<int>(std::lround(static_cast<double>(screen_pixels) * shorten));
}

int Windowed_Main(const std::vector<std::string>& args) {
  rs::Front_End_State& fe = rs::Front_End();
  // The flag is static and outlives a call, so a second call in the same process would otherwise
  // start as stopped.
  Clear_Program_Stop();
  Start_Up(args.size());
  if (!args.empty()) Command_Line(args);

  wk::Loop_Handlers loop;
  loop.commands[Load_Command] = [&fe] {
    if (fe.sequential_mode == 0) {
      // A cancelled selection returns -1 and starts nothing.
      if (Select_Input_Files() == 0) {
        Start_Run_Windowed();
        fe.loaded = true;
      }
    } else {
      fe.seq_line.clear();
      Run_Showing_Faults([&fe] { Sequential_Run_Windowed(fe.seq_line); });
      fe.loaded = true;
    }
  };
  loop.commands[Edit_Pcr_Command] = [&fe] {
    // The control-file editor, started by argument vector and not waited
    // for; a code with blanks stays one argument.
    if (fe.loaded)
      OS::Run_Program({"zintor", std::string(ORBX_Kit::Trim_Right(fe.pcr_code)) + ".pcr"}, false);
  };
  // Switching the mode starts nothing; the next Load or Run reads sequential_mode.
  loop.commands[Sequential_Command] = [&fe] {
    Show_Mode(true);
    fe.sequential_mode = 1;
  };
  loop.commands[Normal_Command] = [&fe] {
    Show_Mode(false);
    fe.sequential_mode = 0;
  };
  loop.commands[Run_Command] = [] {
    // Written before the run, so the directory and code are kept even when the run ends the
    // program.
    Write_Directory();
    Start_Run_Windowed();
  };
  loop.commands[Exit_Command] = [] {
    Write_Directory();
    wk::End_Message_Loop();
  };
  loop.exit_command = Exit_Command;
  loop.other = Plot_Message;
  // A fault on the command line has set the flag before any loop existed to be ended, so the loop
  // must be skipped here.
  if (!Program_Stopped()) wk::Run_Message_Loop(loop);
  wk::Close_Root_Window();
  // Asked again because a run started from the menu may have set the flag inside the loop.
  return Program_Stopped() ? rs::Fatal_Stop_Status : 0;
}

}  // namespace Windowed_Front_End
