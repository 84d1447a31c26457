// Valtren's instruction scan over the lines of a bond-valence input file:
// whatever the lines, the kept values stay within their limits.
#include <cmath>
#include <cstdlib>

#include "bond_valence/valtren/valtren_input.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> lines;
  for (std::string_view l : Fuzz_Support::Lines(Fuzz_Support::As_Text(data, size))) lines.emplace_back(l);
  Valtren::Valtren_Options o;
  Valtren::Read_Valtren_Instructions(lines, o);
  if (static_cast<int>(o.Bv_Lines.size()) > Valtren::Max_Bv_Lines) std::abort();
  for (const auto& l : o.Bv_Lines)
    if (l.size() > Valtren::Bv_Line_Width) std::abort();
  if (o.map.species.size() > 4) std::abort();
  if (!(o.tolerance >= 0.001f) && !std::isnan(o.tolerance)) std::abort();
  return 0;
}
