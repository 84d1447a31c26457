// Oculane's electron-diffraction file: its tolerance keywords and plane
// block, read from the input's lines.
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "reciprocal_viewer/oculane/oculane_param.h"
#include "reciprocal_viewer/oculane/oculane_proc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    std::freopen("/dev/null", "w", stdout);  // the error lines of the tolerances
    return true;
  }();
  (void)quiet;
  std::vector<std::string> lines;
  for (std::string_view l : Fuzz_Support::Lines(Fuzz_Support::As_Text(data, size)))
    lines.emplace_back(l);
  Oculane::State().N_ED_Planes = 0;
  Oculane::READ_INPUT_ED(lines);
  return 0;
}
