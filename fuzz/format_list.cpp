// List-directed reading: the input is one record read into items of every
// kind, then into a run of reals.
#include <array>

#include "fuzz_support.h"
#include "text_math/format_io.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view record = Fuzz_Support::As_Text(data, size);
  Fuzz_Support::Every_Kind every;
  Format_IO::Read_List_Items(record, every.Items());
  std::array<double, 16> values{};
  Format_IO::Read_List(record, values);
  Format_IO::Clear_Error();
  return 0;
}
