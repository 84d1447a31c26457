// The keyword structure file of the editor's importer: every line of the
// input searched for its keywords.  Labels of at most 6 characters, types
// of at most 2, a group text of at most 20, at most 7 cell numbers, and
// every atom accepted with its three coordinates.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "zintor/zintor_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> lines;
  for (std::string_view line : Fuzz_Support::Lines(Fuzz_Support::As_Text(data, size)))
    lines.emplace_back(line.substr(0, 80));
  const Zintor::Keyword_Structure k = Zintor::Read_Keyword_Structure(lines);
  if (k.cell.size() > 7 || k.space_group.size() > 20 || k.atoms.size() > lines.size())
    __builtin_trap();
  for (const Zintor::Keyword_Structure::Atom& a : k.atoms)
    if (a.label.size() > 6 || a.type.size() > 2) __builtin_trap();
  return 0;
}
