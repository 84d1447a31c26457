// The main window's commands that start programs and documents: the file
// selector where the command asks for a file, then the start; a program
// or document that is not there is named in a box.  Also the plotter's own
// text editor, which the editor commands open when the preferences say so.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "configuration.h"
#include "external_programs.h"
#include "os/os.h"
#include "preferences.h"
#include "root_window.h"
#include "text_math/file_units.h"
#include "text_math/kit_text.h"

namespace Dravelin {

namespace fs = std::filesystem;
namespace wk = Window_Kit;

bool Program_Found(const std::string& program) { return OS::Program_Found(program); }

int Run_Program_Waited(const std::vector<std::string>& argv) {
  return OS::Run_Program_Serving(argv, [] {
    while (wk::Poll_Message()) {
    }
  });
}

void Start_External(const Program_Start& start) {
  if (!start.document.empty() && !File_Units::File_Exists(start.document))
    return Show_Error_Box("Document not found: " + start.document);
  if (start.argv.empty() || start.argv[0].empty())
    return Show_Error_Box("No program is set for this command.");
  // A program behind a console prefix is named when it is not there, not
  // left to the console window to report.
  const std::string& program = start.argv[std::min(start.program, start.argv.size() - 1)];
  if (!Program_Found(program)) return Show_Error_Box("Unable to start the program: " + program);
  const int rc = start.wait ? Run_Program_Waited(start.argv) : OS::Run_Program(start.argv, false);
  if (rc == -1) Show_Error_Box("Unable to start the program: " + start.argv[0]);
}

bool Copy_To_Ito_Input(const std::string& file) {
  std::error_code e;
  std::filesystem::copy_file(file, "ito_inp.dat", std::filesystem::copy_options::overwrite_existing, e);
  if (e) Show_Error_Box("Unable to copy " + file + " to ito_inp.dat");
  return !e;
}

void Number_Captions(std::vector<wk::Field>& fields, int first) {
  for (wk::Field& f : fields)
    if (f.id == 0) f.id = first++;
}

void Open_Internal_Editor(std::string_view file) {
  if (Text_Editor_Window != 0 && wk::Window_Exists(Text_Editor_Window)) wk::Close_Window(Text_Editor_Window);
  std::string text;
  const std::string name(ORBX_Kit::Trim(file));
  if (!name.empty()) {
    std::ifstream in(name, std::ios::binary);
    if (!in) return Show_Error_Box("Unable to read the file: " + name);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  Text_Editor_Window = wk::Open_Child_Window("Dravelin text editor", 600, 400);
  wk::Make_Text_Pane(Text_Editor_Window);
  wk::Set_Pane_Text(Text_Editor_Window, text);
}

bool Run_External_Command(int command) {
  if ((command == 40107 || command == 40104) && Preferences().Use_Internal_Editor) {
    Open_Internal_Editor(command == 40104 ? Start().Last_Pcr_File : std::string{});
    return true;
  }
  if (command == 40098 || command == 40191 || command == 40160 || command == 40177) {
    Peak_List_Command(command);
    return true;
  }
  std::string file;
  if (const auto selector = External_Selector(command)) {
    const auto chosen = wk::Select_File(wk::File_Mode::Open, selector->filter, selector->title);
    if (!chosen) return true;
    file = std::string(ORBX_Kit::Trim(*chosen));
    if (command == 40192 && !Copy_To_Ito_Input(file)) return true;
  }
  const auto start = External_Start(command, file);
  if (!start) return false;
  Start_External(*start);
  return true;
}

}  // namespace Dravelin
