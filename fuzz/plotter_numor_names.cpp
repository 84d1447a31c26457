// The 2D mode's numor numbers read from the names of a data directory's
// files, one name a line: a name gives its integer or -1, and an integer
// it gives is written back to the same number.
#include <string>

#include "fuzz_support.h"
#include "plotter/dravelin/detector2d.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (std::string_view line : Fuzz_Support::Lines(Fuzz_Support::As_Text(data, size))) {
    const int n = Dravelin::Numor_Of_File_Name(line);
    if (n != -1 && Dravelin::Numor_Of_File_Name(std::to_string(n)) != n) __builtin_trap();
  }
  return 0;
}
