// SHELX instruction files: the structure and the item readers.
#include "structure_files/orbx_structure_input.h"
#include "fuzz_support.h"
#include "structure_fuzz_support.h"

namespace SI = ORBX_Structure_Input;

// Splits the input into lines and hands the same lines to both readers. Nothing they return is
// checked, so an input fails by a crash or sanitizer report.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto lines = Structure_Fuzz::Lines(Fuzz_Support::As_Text(data, size));
  const int n = static_cast<int>(lines.size());
  SI::Cell_Type cell;
  SI::SpaceGroup_Record group;
  SI::Atom_Array atoms;
  SI::Shx_Get_Structure(lines, n, cell, group, atoms);
  // An empty input gives n = 0, and this reader is still called, with start past the end.
  int start = 1, count = 0;
  std::vector<std::string> elements;
  std::vector<float> units;
  SI::Shx_Get_Sfac_Unit(lines, start, n, count, elements, &units);
  return 0;
}
