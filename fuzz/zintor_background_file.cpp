// The editor's import of a background file (".bgr"): every line of the
// input read.  A point per line of two or three numbers, never more
// points than lines, a code only where a third number stood.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "zintor/zintor_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> lines;
  for (std::string_view line : Fuzz_Support::Lines(Fuzz_Support::As_Text(data, size)))
    lines.emplace_back(line);
  const auto points = Zintor::Read_Background_File_Lines(lines);
  if (points.size() > lines.size()) __builtin_trap();
  for (const auto& p : points)
    if (!p.has_code && p.code != 0.0f) __builtin_trap();
  return 0;
}
