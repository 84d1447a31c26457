// The plotter's start-up and its one message loop.
#include <algorithm>
#include <cctype>

#include "configuration.h"
#include "os/os.h"
#include "preferences.h"
#include "profile_list.h"
#include "quick_view.h"
#include "hklgen_window.h"
#include "root_window.h"
#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_messages.h"
#include "tool_pictures.h"

namespace Dravelin {

namespace wk = Window_Kit;

namespace {

std::string Unquoted(std::string s) {
  if (!s.empty() && s.front() == '"') s.front() = ' ';
  const std::size_t last = s.find_last_not_of(' ');
  if (last != std::string::npos && s[last] == '"') s[last] = ' ';
  return std::string(ORBX_Kit::Trim(s));
}

// An argument read as an integer, or the default.
int Size_Argument(const std::string& a, int fallback) {
  int v = 0;
  const std::string t(ORBX_Kit::Trim(ORBX_Kit::Cut_Text(a, 30)));
  if (t.empty() || t.find_first_not_of("+-0123456789") != std::string::npos ||
      Format_IO::Read_List(t, v) != 0)
    return fallback;
  return v;
}

void Open_Command_Line_File(const std::string& file) {
  OS::Change_Directory(Start().Startup_Directory);
  const std::size_t dot = file.rfind('.');
  if (dot == std::string::npos) {
    wk::Message_Box(wk::Box_Buttons::OK, wk::Box_Icon::Information,
                    "ERROR: Unkown Data File format", "Dravelin-2006");
    return;
  }
  std::string ext = ORBX_Kit::Padded_To_Width(file.substr(dot + 1, 3), 3);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (ext == "prf") {
    Open_Prf_File(file);
    Plot_ReMake();
  } else if (ext == "dat" || ext == "xys" || ext == "xy ") {
    Open_Pattern_Files(file);
    Plot_ReMake();
  }
}

}  // namespace

void Dravelin_Main(const std::vector<std::string>& args) {
  std::string command_line_file = args.empty() ? "" : Unquoted(args[0]);
  init_configure();
  Plotter_Preferences& p = Preferences();
  int width = p.Main_Width, height = p.Main_Height;
  if (args.size() >= 3) {
    width = Size_Argument(args[1], p.Main_Width);
    height = Size_Argument(args[2], p.Main_Height);
  }
  Locate_Installation([](const Start_Message& b) {
    if (b.kind == Start_Message::Kind::Warning)
      wk::Message_Box(wk::Box_Buttons::OK, wk::Box_Icon::Exclamation, b.text, b.title);
    else
      Show_Error_Box(b.text);
  });
  Set_Default_Preferences();
  const std::string settings = Global_Preferences_File();
  bool found = File_Units::File_Exists(settings), failed = false;
  std::string message;
  if (!found) {
    Set_Default_Preferences();
  } else {
    bool error = false;
    Read_Preferences_File(settings, error, message);
    if (error) {
      Set_Default_Preferences();
      failed = true;
    } else {
      width = p.Main_Width;
      height = p.Main_Height;
    }
  }
  const Identity& id = Program_Identity();
  std::vector<wk::Tool_Bar> bars = Main_Tool_Bars();
  for (wk::Tool_Bar& b : bars) b.strip_bitmap = Tool_Picture_Strip();
  wk::Open_Root_Window({.title = id.Program_Name + " " + id.Program_Version + "-2012",
                        .width = width,
                        .height = height,
                        .menu = Main_Menu(),
                        .tool_bars = bars,
                        .status_parts = {4500, 1500, 1500, 1500}});
  wk::Make_Drawing_Pane(0);
  Load_Recent_Files();
  Update_Recent_Files_Menu();
  if (!found)
    wk::Message_Box(wk::Box_Buttons::OK, wk::Box_Icon::Information,
                    "WARNING: No preferences file.\rDefault preferences will be used\r"
                    "Go to <Options> menu, click on <Preferences>\r"
                    "and then on <Save global preferences>",
                    "Loading preferences file");
  else if (failed)
    wk::Message_Box(wk::Box_Buttons::OK, wk::Box_Icon::Information,
                    "ERROR: loading preferences file.\r" +
                        std::string(ORBX_Kit::Trim_Right(message)) +
                        "\rDefault preferences will be used",
                    "Loading preferences file");
  Plot_Empty_Window();
  Reset_All_Profiles();
  Menu_State_None();
  Plot_Empty_Window();
  wk::Select_Drawing(0);
  if (!command_line_file.empty()) Open_Command_Line_File(command_line_file);

  Root().Running = true;
  while (Root().Running) {
    const wk::Message m = wk::Wait_Message();
    // Each message to the handler of its window; those of any other
    // window are dropped.
    if (m.window == 0)
      ihand_winroot(m);
    else if (Text_Editor_Window != 0 && m.window == Text_Editor_Window)
      Close_Child_Window(m);
    else if (QuickView().qv_open && m.window == QuickView().qv_window)
      ihand_winqvprf(m);
    else if (m.window == ClipBoard_Dialog)
      Clipboard_Dialog_Handler(m);
    else if (m.window == HklGen_Dialog)
      HklGen_Dialog_Handler(m);
  }
}

}  // namespace Dravelin
