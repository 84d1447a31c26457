// The CIF items Veskor reads: the cell setting, the wavelength (also in
// loop form) and the place of the reflection loop.
#include "calculators/veskor/veskor.h"
#include "fuzz_support.h"
#include "structure_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto lines = Structure_Fuzz::Lines(Fuzz_Support::As_Text(data, size));
  std::string value;
  Veskor::Read_Cif_Cell_Wave(lines, "symmetry", value);
  Veskor::Read_Cif_Cell_Wave(lines, "wave", value);
  bool found = false, cosines = false;
  Veskor::Read_Cif_Line_Item(lines, "_cell_length_a", found);
  Veskor::Read_Cif_Reflections(lines, cosines);
  return 0;
}
