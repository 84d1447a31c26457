// Veskor's four reflection readers: powder intensities, SHELX, free format
// and the CIF reflection loop, and the check that tells a file of no
// reflections (binary data, no text).
#include "calculators/veskor/veskor.h"
#include "fuzz_support.h"
#include "structure_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto lines = Structure_Fuzz::Lines(Fuzz_Support::As_Text(data, size));
  // The readers still see every input: a reader's own stop at a line it
  // cannot read must hold without the check.
  (void)Veskor::Reflection_File_Fault(lines, "fuzz.hkl");
  const int ways[] = {0, 1, 2, 3};
  Fuzz_Support::For_Ways(size, ways, [&](int way) {
    Veskor::Observed_Reflection_Set set;
    std::string title;
    switch (way) {
      case 0: Veskor::Read_Shelx_Reflections(lines, set); break;
      case 1: Veskor::Read_Free_Reflections(lines, set); break;
      case 2: Veskor::Read_Cif_Reflection_Data(lines, set); break;
      default: Veskor::Read_Powder_Reflections(lines, "fuzz.int", 40.0f, 1.5f, title, set); break;
    }
  });
  return 0;
}
