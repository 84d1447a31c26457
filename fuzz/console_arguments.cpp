// The argument lines of the console refinement program: any line splits into
// a code, a data file and a log name, whatever its quotes and points, and
// reads as a sequential series or is refused.
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/console_main.h"
#include "console/sequential_console.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string line = Console_Front_End::Join_Arguments({text, text});
  const Console_Front_End::Run_Arguments r = Console_Front_End::Split_Run_Arguments(line);
  if (r.data_ext.size() > 6) __builtin_trap();
  Console_Front_End::Split_Run_Arguments(text);
  if (const auto series = Console_Front_End::Parse_Series_Line(text))
    if (series->data_ext.size() > 6) __builtin_trap();
  return 0;
}
