// What the sources of Veskor's engine share.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "calculators/veskor/veskor.h"
#include "text_math/kit_text.h"

namespace Veskor::Internal {

inline std::string Trim(std::string_view s) { return std::string(ORBX_Kit::Trim(s)); }
inline std::string Right_Trim(std::string_view s) { return std::string(ORBX_Kit::Trim_Right(s)); }

// Columns first..last (1-based) of a line, as far as it reaches.
inline std::string Columns(std::string_view line, std::size_t first, std::size_t last = 100000) {
  if (line.size() < first) return {};
  return std::string(line.substr(first - 1, last - first + 1));
}

// Every line of a text file (without line ends; a CR before the LF is
// dropped); false when it cannot be opened.
bool Read_Lines(std::string_view file_name, std::vector<std::string>& lines);

}  // namespace Veskor::Internal

// The blocks of a test's report, added to the window and file lines of
// the result in the order a run writes them.
namespace Veskor::Report {
// Banner, conditions, title and the heading of the reflection list.
void Header(const Veskor_Settings& s, const System_Range& sys, Test_Result& r);
// One reflection of the list (file only).
void Reflection(const Observed_Reflection_Set::Reflection& x, bool powder, Test_Result& r);
// Counts, the minimum, the number tested and the accepted settings.
void Summary(bool powder, Test_Result& r);
}  // namespace Veskor::Report
