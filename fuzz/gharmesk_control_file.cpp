// GHarmesk's lenient reader of Fourier control files, on the lines of the
// input.
#include "fourier/gharmesk/control_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> lines;
  for (std::string_view l : Fuzz_Support::Lines(Fuzz_Support::As_Text(data, size))) lines.emplace_back(l);
  GHarmesk::Map_Input_Data d;
  std::string message;
  if (GHarmesk::Read_Map_Control_Lines(lines, d, message)) {
    // What was read is written so that it reads back.
    const std::string text = GHarmesk::Map_Control_Text(d);
    std::vector<std::string> again;
    for (std::string_view l : Fuzz_Support::Lines(text)) again.emplace_back(l);
    GHarmesk::Map_Input_Data e;
    if (!GHarmesk::Read_Map_Control_Lines(again, e, message)) __builtin_trap();
  }
  return 0;
}
