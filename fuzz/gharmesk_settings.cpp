// GHarmesk's settings file (colours, level set, line styles, browser), on
// the lines of the input.
#include "fourier/gharmesk/settings_files.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> lines;
  for (std::string_view l : Fuzz_Support::Lines(Fuzz_Support::As_Text(data, size))) lines.emplace_back(l);
  GHarmesk::Map_View v;
  GHarmesk::Default_Level_Styles(v);
  std::string browser;
  GHarmesk::Read_Settings_Lines(lines, v, browser);
  GHarmesk::Settings_Text(v, browser);
  (void)GHarmesk::Level_Colours(v);
  return 0;
}
