// Wendrel's reading of the dimension file kestrano.dim on any text: the
// lines written back keep every line, and read again give the same values.
#include "fuzz_support.h"
#include "launchers/wendrel/wendrel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> lines;
  for (std::string_view l : Fuzz_Support::Lines(Fuzz_Support::As_Text(data, size)))
    lines.emplace_back(l);
  const Wendrel::Dim_File d = Wendrel::Read_Dim_Lines(lines);
  const std::vector<std::string> written = Wendrel::Dim_Lines_Written(d);
  if (written.size() != d.lines.size()) __builtin_trap();
  const Wendrel::Dim_File again = Wendrel::Read_Dim_Lines(written);
  if (again.points != d.points || again.reflections != d.reflections ||
      again.parameters != d.parameters || again.overlaps != d.overlaps)
    __builtin_trap();
  return 0;
}
