// Control files: the structure of the first two phases, and the phases
// found by the splitting routine (which reads the file by name).
#include "structure_files/orbx_structure_input.h"
#include "fuzz_support.h"
#include "structure_fuzz_support.h"

namespace SI = ORBX_Structure_Input;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto lines = Structure_Fuzz::Lines(Fuzz_Support::As_Text(data, size));
  const int n = static_cast<int>(lines.size());
  Structure_Fuzz::Each_Phase([&](int phase, auto& cell, auto& group, auto& atoms) {
    SI::Pcr_Get_Structure(lines, n, cell, group, atoms, std::nullopt, phase);
  });
  Fuzz_Support::Temp_File file(data, size, ".pcr");
  std::array<std::string, 4> names;
  std::array<std::array<int, 2>, 4> ranges{};
  int count = 0;
  SI::Split_Structure_File(file.Path(), count, names, ranges);
  return 0;
}
