// Test support of the scattering-table area: the reference-file reader.
#include "scattering_tables/tests/support/reference_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace Scattering_Test_Support {

// Opens a fixture from the test data directory and splits each data line into the text between two
// double quotes and the numbers on either side of it. A fixture that cannot be opened is recorded
// as a test failure and gives an empty list.
std::string Data_Path(const std::string& name) {
  return std::string(ORBX_TEST_DATA_DIR) + "/tests/data/" + name;
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

std::vector<Reference_Line> Read_Reference(const std::string& name) {
  std::ifstream in(Data_Path(name));
  EXPECT_TRUE(in.good()) << name;
  std::vector<Reference_Line> out;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    Reference_Line r;
    // In `0 26 "FE3 " 1.0` q1 is 5 and q2 is 10, so the label is the 4 characters from 6, blank
    // included.
    const auto q1 = line.find('"'), q2 = line.find('"', q1 + 1);
    r.label = line.substr(q1 + 1, q2 - q1 - 1);
    for (const auto& w : Words(line.substr(0, q1))) r.before.push_back(std::stod(w));
    for (const auto& w : Words(line.substr(q2 + 1))) r.after.push_back(std::stod(w));
    out.push_back(r);
  }
  return out;
}

}  // namespace Scattering_Test_Support
