// Format texts: parsing, and writing and reading a few items through them.
#include <string>

#include "fuzz_support.h"
#include "text_math/format_io.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = Fuzz_Support::As_Text(data, size);
  // A format text up to the first newline, a record after it.
  const std::size_t cut = text.find('\n');
  const std::string_view format = text.substr(0, cut);
  const std::string_view record = cut == std::string_view::npos ? "" : text.substr(cut + 1);
  Format_IO::Parse(format);
  Format_IO::Clear_Error();
  int n = 0;
  float x = 0.0f;
  std::string word;
  Format_IO::Read(record, format, n, x, word);
  Format_IO::Clear_Error();
  return 0;
}
