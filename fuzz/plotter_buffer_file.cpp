// The plotter's buffer files: headers, body lines and the blank line that
// ends them; every entry names a path.
#include <cstdlib>

#include "fuzz_support.h"
#include "plotter/dravelin/buffer_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> lines;
  for (std::string_view l : Fuzz_Support::Lines(Fuzz_Support::As_Text(data, size)))
    lines.emplace_back(l);
  const Dravelin::Buffer_Contents b = Dravelin::Parse_Buffer(lines, "/buf");
  if (b.entries.size() + static_cast<std::size_t>(b.header_lines) > lines.size()) std::abort();
  for (const Dravelin::Buffer_Entry& e : b.entries)
    if (e.path.empty() || e.name.size() > 256) std::abort();
  if (b.title && b.title->size() > 50) std::abort();
  return 0;
}
