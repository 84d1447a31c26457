// The density part of GHarmesk's ASCII maps (title, GRID line,
// DENSITY_MAP line and values), on the lines of the input.
#include "fourier/gharmesk/map_model.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> lines;
  for (std::string_view l : Fuzz_Support::Lines(Fuzz_Support::As_Text(data, size))) lines.emplace_back(l);
  std::string title, message;
  std::array<int, 3> grid{};
  std::vector<float> values;
  // Grids the input cannot fill are refused before they are made.
  if (size < 4096) GHarmesk::Parse_Map_Ascii_Lines(lines, title, grid, values, message);
  return 0;
}
