// The editor's resolution-file template reader: the input's lines read for
// each kind.  At most 60 points and 2 rows are kept, and what is read,
// written and read again is written the same the second time.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "zintor/zintor_templates.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> lines;
  for (std::string_view line : Fuzz_Support::Lines(Fuzz_Support::As_Text(data, size)))
    lines.emplace_back(line);
  const int ireso =
      lines.empty() ? 0 : Zintor::Irf_Ireso_Of_Line(lines.front().substr(0, 150)).value_or(0);
  for (const int kind : {ireso, 1, 4, 5, 6}) {
    const std::optional<Zintor::Irf_Template> t = Zintor::Irf_Template_From_Lines(lines, kind);
    if (!t) {
      if (!lines.empty()) __builtin_trap();
      continue;
    }
    if (t->refused_line > 0) continue;
    if (t->point_count < 0 || t->point_count > Zintor::Irf_Max_Points || t->row_count < 0 ||
        t->row_count > Zintor::Irf_Max_Rows)
      __builtin_trap();
    const std::vector<std::string> once = Zintor::Irf_Template_Lines(*t);
    const auto again = Zintor::Irf_Template_From_Lines(once, kind);
    if (!again) __builtin_trap();
    const std::vector<std::string> twice = Zintor::Irf_Template_Lines(*again);
    const auto third = Zintor::Irf_Template_From_Lines(twice, kind);
    if (!third || Zintor::Irf_Template_Lines(*third) != twice) __builtin_trap();
  }
  return 0;
}
