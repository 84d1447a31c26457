// The efficiency-file reader of the plotter's efficiency correction: any
// text, point counts from 0 to 63; a refused file leaves the arrays as
// they were, and no entry is written outside them.
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "plotter/dravelin/profile_calculations.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t n = data[0] & 63u;
  std::vector<std::string> lines(1);
  for (std::size_t i = 1; i < size; ++i) {
    if (data[i] == '\n') lines.emplace_back();
    else lines.back() += static_cast<char>(data[i]);
  }
  std::vector<float> shift(n, 0.0f), efficiency(n, 1.0f);
  int status = 5;
  std::string message;
  Dravelin::Read_Efficiency_Lines(lines, "fuzz.eff", shift, efficiency, status, message);
  if (shift.size() != n || efficiency.size() != n) std::abort();
  if (status == -1) {
    if (message.find("fuzz.eff, line ") == std::string::npos) std::abort();
    for (std::size_t i = 0; i < n; ++i)
      if (shift[i] != 0.0f || efficiency[i] != 1.0f) std::abort();
  } else if (status != 0) {
    std::abort();
  }
  return 0;
}
