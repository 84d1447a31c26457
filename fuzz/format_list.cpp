// List-directed reading: the input is one record read into items of every
// kind, then into a run of reals.
#include <array>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "text_math/format_io.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view record = Fuzz_Support::As_Text(data, size);
  int n = 0;
  std::int8_t small = 0;
  std::int64_t big = 0;
  float x = 0;
  double y = 0;
  bool b = false;
  std::string word;
  Format_IO::Read_List(record, n, x, word, b, y, small, big);
  std::array<double, 16> values{};
  Format_IO::Read_List(record, values);
  Format_IO::Clear_Error();
  return 0;
}
