// Oculane's input file and the files it names: the input as the keyword
// file itself, or as the reflection, spot or angles file of a fixed one.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_support.h"
#include "reciprocal_viewer/oculane/oculane_param.h"
#include "reciprocal_viewer/oculane/oculane_proc.h"

namespace {

const char* const Ways[] = {
    "",  // the input is the keyword file
    "CELL 5.64 5.64 5.64 90 90 90\nSPGR F m -3 m\nATOM Na1 NA 0 0 0 0.6 1\nHKLFIL input.dat\n",
    "CELL 4 4 4 90 90 90\nSPGR P 1\nHKLFIL input.dat\nREFFIL input.dat\n",
    "CELL 4 4 4 90 90 90\nSPGR P 1\nDIFGEOM 2\nANGFIL input.dat\n",
    "CELL 4 4 4 90 90 90\nSPGR P 1\nDIFGEOM 4\nANGFIL input.dat\n",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    std::filesystem::current_path(Fuzz_Support::Scratch_Directory());
    std::freopen("/dev/null", "w", stdout);  // the banner of every reading
    return true;
  }();
  (void)quiet;
  Fuzz_Support::Temp_File input(data, size, ".dat");
  Fuzz_Support::For_Ways(size, Ways, [&](const char* keyword_file) {
    Oculane::INIT_GLOBAL_PARAMETERS();
    if (*keyword_file == '\0') {
      Oculane::State().Input_File = "input.dat";
    } else {
      std::ofstream("keywords.cfl") << keyword_file;
      Oculane::State().Input_File = "keywords.cfl";
    }
    Oculane::READ_INPUT_FILE();
  });
  return 0;
}
