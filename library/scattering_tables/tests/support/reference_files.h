// Test support of the scattering-table area: the reader of its reference
// files, computed by independent packages (tools/scattering_tables).
#pragma once

#include <string>
#include <vector>

namespace Scattering_Test_Support {

// A fixture of the area's tests: tests/data/<name>.
std::string Data_Path(const std::string& name);
// The blank-separated words of a text.
std::vector<std::string> Words(const std::string& text);

// A reference line: numbers, one quoted label, numbers.
struct Reference_Line {
  std::vector<double> before, after;
  std::string label;
};
// The lines of a reference file; blank lines and "#" comments are skipped.
std::vector<Reference_Line> Read_Reference(const std::string& name);

}  // namespace Scattering_Test_Support
