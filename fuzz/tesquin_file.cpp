// Tesquin's whole run on any input file: it ends with 0 or 1, and a run
// that ends with 1 leaves the output file of an earlier run as it was.
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "bond_valence/tesquin/tesquin.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = (Fuzz_Support::Enter_Directory("tesquin_file"), true);
  (void)ready;
  {
    std::ofstream f("mol.cfl", std::ios::binary);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const std::string earlier = "an earlier output\n";
  std::ofstream("mol.tpcr") << earlier;
  char program[] = "tesquin", input[] = "mol.cfl";
  char* argv[] = {program, input, nullptr};
  const int status = Tesquin::Tesquin_Main(2, argv);
  if (status != 0 && status != 1) std::abort();
  if (status == 1) {
    std::ifstream in("mol.tpcr");
    std::stringstream s;
    s << in.rdbuf();
    if (s.str() != earlier) std::abort();
  }
  return 0;
}
