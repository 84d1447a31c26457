// ISIS multi-bank profile files, into a list of seven patterns.
#include <array>

#include "powder_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace pd = ORBX_Powder_Data;
  Fuzz_Support::Temp_File file(data, size, ".his");
  std::array<pd::Diffraction_Pattern, 7> list;
  int n = static_cast<int>(list.size());
  pd::Read_Pattern_Multi(file.Path(), list, n, "ISIS");
  if (n > static_cast<int>(list.size())) std::abort();
  for (const auto& p : list) Powder_Fuzz::Check(p);
  return 0;
}
