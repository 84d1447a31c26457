// Numbrel's option lines on any text: a line is refused or gives options
// whose instrument, directory and numor ranges are set and in order.
#include <sstream>

#include "console_tools/numbrel/numbrel.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Numbrel::Numbrel_Options opt;
  std::ostringstream terminal;
  const std::string line(Fuzz_Support::As_Text(data, size));
  if (Numbrel::Parse_Numbrel_Options(line, opt, terminal) != 0) return 0;
  if (opt.Instrument.empty() || opt.Instrument.size() > 4) __builtin_trap();
  if (opt.Data_Dir.empty() || opt.Data_Dir.back() != '/') __builtin_trap();
  if (opt.Numor_Blocks < 1 || opt.Numor_Blocks > Numbrel::Max_Numor_Blocks) __builtin_trap();
  for (int b = 0; b < opt.Numor_Blocks; ++b) {
    const auto& r = opt.Numor_Range[static_cast<std::size_t>(b)];
    if (r[0] < 1 || r[1] < r[0]) __builtin_trap();
  }
  if (opt.Code.empty() || opt.Code.size() > 40) __builtin_trap();
  if (opt.Add_Numors && opt.Temp_Window != 0.0f && !(opt.Temp_Window >= 0.01f)) __builtin_trap();
  return 0;
}
