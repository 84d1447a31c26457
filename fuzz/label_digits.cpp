// The label tests of rigid groups and the integer format of numbered
// texts: each line of the input is a label, and an integer read from the
// input's first bytes chooses a format.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/control_file/control_file.h"
#include "fuzz_support.h"
#include "text_math/kit_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (std::string_view label : ORBX_Kit::Split_At(Fuzz_Support::As_Text(data, size), '\n')) {
    Control_File::No_Nonzero_Digit(label);
    Control_File::Read_Flag_Digit(label);
  }
  int n = 0;
  std::memcpy(&n, data, std::min(size, sizeof n));
  std::string format;
  int digits = 0;
  Control_File::Select_Int_Format(n, format, &digits);
  return 0;
}
