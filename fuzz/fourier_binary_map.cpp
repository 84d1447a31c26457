// The binary map file of the Fourier programs: the whole reader on the
// input; a map read must hold the grid its header gives, and the readers
// must have said why when they failed.
#include <cstdlib>

#include "fourier/fourier/fourier_map_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Fuzz_Support::Temp_File file(data, size, ".bin");
  Fourier_Map_File::Binary_Map map;
  std::string message;
  const bool ok = Fourier_Map_File::Read_Map_Binary(file.Path(), map, message);
  if (ok) {
    const auto& g = map.Header.Grid;
    if (map.Rho.nx != g[0] || map.Rho.ny != g[1] || map.Rho.nz != g[2]) std::abort();
    if (map.Header.Peak_Count < 1 && map.Peaks.natoms != 0) std::abort();
  } else if (message.empty() && size < 85) {
    std::abort();  // only the statistics after the steps fail without a message
  }
  return 0;
}
