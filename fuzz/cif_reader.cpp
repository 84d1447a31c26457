// CIF: the structure of the first two data blocks and the item readers.
#include "structure_files/orbx_structure_input.h"
#include "fuzz_support.h"
#include "structure_fuzz_support.h"

namespace SI = ORBX_Structure_Input;

// Splits the text into lines, reads the structure for each phase number, then runs the item
// readers over the same lines. No result is checked.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto lines = Structure_Fuzz::Lines(Fuzz_Support::As_Text(data, size));
  const int n = static_cast<int>(lines.size());
  Structure_Fuzz::Each_Phase([&](int phase, auto& cell, auto& group, auto& atoms) {
    SI::Cif_Get_Structure(lines, n, cell, group, atoms, std::nullopt, phase);
  });
  int start = 1;
  std::string text;
  SI::Cif_Get_Title(lines, start, n, text);
  // Back to the first line before each reader, since the one before may have moved start.
  start = 1;
  SI::Cif_Get_HM(lines, start, n, text);
  start = 1;
  int count = 0;
  std::vector<std::string> symbols;
  std::vector<float> counts;
  SI::Cif_Get_Formula(lines, start, n, count, symbols, &counts);
  start = 1;
  // Reuses count and symbols, which still hold what the formula reader left.
  SI::Cif_Get_Symops(lines, start, n, count, symbols);
  return 0;
}
