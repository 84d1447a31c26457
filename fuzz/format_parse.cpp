// Format texts: parsing, and writing and reading items through them.  The
// first line of the input is the format text, each further line a record.
#include <array>
#include <complex>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "text_math/format_io.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = Fuzz_Support::As_Text(data, size);
  const std::vector<std::string_view> lines = Fuzz_Support::Lines(text);
  const std::string_view format = lines.empty() ? std::string_view() : lines[0];
  const std::span<const std::string_view> records =
      lines.empty() ? std::span<const std::string_view>() : std::span(lines).subspan(1);

  Format_IO::Parse(format);

  // Every kind of item, and a run of integers for the repeats and reversion.
  const std::array<int, 11> counts = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  Format_IO::Write(format, counts);
  Format_IO::Write_Records(format, -7, 2.5f, -1.0e-300, "text", true, std::complex<float>(1, -1),
                           std::int8_t{-2}, std::int64_t{1} << 40, std::string_view());

  std::array<int, 11> ints{};
  std::vector<Format_IO::In_Item> items;
  for (int& v : ints) items.push_back({Format_IO::In_Item::Kind::Int32, &v});
  Format_IO::Read_Records(records, format, items);

  Fuzz_Support::Every_Kind every;
  items = every.Items();
  Format_IO::Read_Records(records, format, items);
  Format_IO::Clear_Error();
  return 0;
}
