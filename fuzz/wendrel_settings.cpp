// Wendrel's settings file "wkn.set" on any text: the settings read keep
// their widths and at most four tools, and written and read again give the
// same settings.
#include "fuzz_support.h"
#include "launchers/wendrel/wendrel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> lines;
  for (std::string_view l : Fuzz_Support::Lines(Fuzz_Support::As_Text(data, size))) lines.emplace_back(l);
  Wendrel::Wendrel_Settings s;
  Wendrel::Parse_Wendrel_Settings(lines, s);
  if (s.tool_count < 0 || s.tool_count > Wendrel::Max_User_Tools) __builtin_trap();
  if (s.editor.size() > Wendrel::Wendrel_Settings::Path_Width ||
      s.behaviour.size() > Wendrel::Wendrel_Settings::Behaviour_Width)
    __builtin_trap();
  for (const auto& t : s.tools)
    if (t.command.size() > Wendrel::User_Tool::Command_Width ||
        t.label.size() > Wendrel::User_Tool::Label_Width)
      __builtin_trap();
  Wendrel::Wendrel_Settings again;
  Wendrel::Parse_Wendrel_Settings(Wendrel::Settings_Lines(s, s.last_directory), again);
  if (!(again == s)) __builtin_trap();
  return 0;
}
