// The main window's commands that start programs and documents: the file
// selector where the command asks for a file, then the start; a program
// or document that is not there is named in a box.
#include <filesystem>
#include <system_error>

#include "external_programs.h"
#include "os/os.h"
#include "preferences.h"
#include "root_window.h"
#include "text_math/file_units.h"
#include "text_math/kit_text.h"

namespace Dravelin {

namespace wk = Window_Kit;

void Start_External(const Program_Start& start) {
  if (!start.document.empty() && !File_Units::File_Exists(start.document))
    return Show_Error_Box("Document not found: " + start.document);
  if (start.argv.empty() || start.argv[0].empty())
    return Show_Error_Box("No program is set for this command.");
  if (OS::Run_Program(start.argv, start.wait) == -1)
    Show_Error_Box("Unable to start the program: " + start.argv[0]);
}

bool Copy_To_Ito_Input(const std::string& file) {
  std::error_code e;
  std::filesystem::copy_file(file, "ito_inp.dat", std::filesystem::copy_options::overwrite_existing, e);
  if (e) Show_Error_Box("Unable to copy " + file + " to ito_inp.dat");
  return !e;
}

bool Run_External_Command(int command) {
  // The internal editor window comes later; the outside editor starts now.
  if ((command == 40107 || command == 40104) && Preferences().Use_Internal_Editor) return false;
  // The peak lists for the indexing programs are started by their writer.
  if (command == 40098 || command == 40191 || command == 40160 || command == 40177) return false;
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
