// Veskor's keyword file.
#include "calculators/veskor/veskor.h"
#include "fuzz_support.h"
#include "structure_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto lines = Structure_Fuzz::Lines(Fuzz_Support::As_Text(data, size));
  // The keywords are applied over a full set of defaults, so the reader never starts from an unset
  // record.
  Veskor::Veskor_Settings s = Veskor::Default_Settings();
  Veskor::Apply_Veskor_Cfl(lines, s);
  return 0;
}
