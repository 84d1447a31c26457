// The reference files of the molecule tests: blocks of "name rows columns"
// followed by the rows (written by the scripts in tools/molecules/).
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace Molecules_Test {

using Rows = std::vector<std::vector<double>>;

// The blocks of tests/data/<file> in their order.
inline std::vector<std::pair<std::string, Rows>> Reference_Blocks(const std::string& file) {
  std::ifstream in(std::string(ORBX_TEST_DATA_DIR) + "/tests/data/" + file);
  EXPECT_TRUE(in.good()) << file;
  std::vector<std::pair<std::string, Rows>> blocks;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream head(line);
    std::string name;
    int rows = 0, cols = 0;
    head >> name >> rows >> cols;
    Rows r(static_cast<std::size_t>(rows), std::vector<double>(static_cast<std::size_t>(cols)));
    for (auto& row : r) {
      for (auto& v : row) in >> v;
    }
    std::getline(in, line);
    blocks.emplace_back(name, std::move(r));
  }
  return blocks;
}

// The first block of that name in the file.
inline const Rows& Block(const std::string& file, const std::string& name) {
  static std::map<std::string, std::vector<std::pair<std::string, Rows>>> files;
  auto it = files.find(file);
  if (it == files.end()) it = files.emplace(file, Reference_Blocks(file)).first;
  for (const auto& [n, rows] : it->second) {
    if (n == name) return rows;
  }
  ADD_FAILURE() << "no block " << name << " in " << file;
  static const Rows none;
  return none;
}

}  // namespace Molecules_Test
