// Test support of the text and maths area: fixtures and files read back.
#include "text_math/tests/support/test_files.h"

#include <fstream>
#include <sstream>

namespace Text_Math_Test_Support {

std::string Data_File(std::string_view name) {
  return std::string(ORBX_TEST_DATA_DIR) + "/tests/data/" + std::string(name);
}

std::vector<std::string> Read_Lines(const std::filesystem::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

std::string Read_File(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace Text_Math_Test_Support
