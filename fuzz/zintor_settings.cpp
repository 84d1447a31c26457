// The editor's settings file "zintor.set": every line of the input read
// by the reading rule.  At most ten tools, menu texts of at most 20
// characters, and the values written read back as they were.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "zintor/zintor_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> lines;
  for (std::string_view line : Fuzz_Support::Lines(Fuzz_Support::As_Text(data, size)))
    lines.emplace_back(line);
  Zintor::Editor_State& e = Zintor::Editor();
  e = {};
  Zintor::Read_Settings_Lines(lines);
  if (e.tool_count < 0 || e.tool_count > Zintor::Max_User_Tools) __builtin_trap();
  for (int k = 0; k < e.tool_count; ++k)
    if (e.tools[k].text.size() > 20) __builtin_trap();
  const Zintor::Editor_State first = e;
  e = {};
  Zintor::Read_Settings_Lines(Zintor::Settings_Lines(first));
  if (e.external_editor != first.external_editor || e.browser != first.browser ||
      e.last_directory != first.last_directory ||
      e.refinement_program != first.refinement_program)
    __builtin_trap();
  return 0;
}
