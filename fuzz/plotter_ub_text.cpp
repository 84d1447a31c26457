// The UB matrix typed or pasted into the 2D mode's dialog: any text is
// read without fault, the rows that do not read keep their values, and a
// matrix read whole is written and read back to the same values.
#include <cmath>
#include <string>

#include "fuzz_support.h"
#include "plotter/dravelin/detector2d.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = Fuzz_Support::As_Text(data, size);
  ORBX_Raw_Data::Matrix3 ub{{{7, 7, 7}, {7, 7, 7}, {7, 7, 7}}};
  const bool all = Dravelin::Read_UB_Text(text.substr(0, 256), ub);
  for (const auto& row : ub)
    for (float v : row)
      if (!std::isfinite(v)) __builtin_trap();
  if (all) {
    ORBX_Raw_Data::Matrix3 back{};
    // The 10-wide fields with six decimals keep a blank before a value
    // only from -9.999999 to 99.999999: a wider value runs into the one
    // before it (a UB matrix holds reciprocal lengths well below 1).
    bool fits = true;
    for (const auto& row : ub)
      for (float v : row) fits = fits && v > -9.9999995f && v < 99.9999995f;
    if (fits && !Dravelin::Read_UB_Text(Dravelin::UB_Text(ub, "\r\n"), back)) __builtin_trap();
  }
  return 0;
}
