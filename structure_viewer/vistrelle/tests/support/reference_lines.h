// The reference files of tools/structure_viewer/: lines of a keyword and
// its values, some followed by blocks of numbers.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace Reference_Lines {

// Calls take(key, values, rest) for every line of tests/data/<name>: the
// line's first word, a stream of its other words, and the file's stream for
// the numbers that follow the line.
inline void For_Each_Line(
    const std::string& name,
    const std::function<void(const std::string&, std::istringstream&, std::istream&)>& take) {
  std::ifstream in(std::string(ORBX_TEST_DATA_DIR) + "/tests/data/" + name);
  EXPECT_TRUE(in) << name;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    take(key, words, in);
  }
}

}  // namespace Reference_Lines
