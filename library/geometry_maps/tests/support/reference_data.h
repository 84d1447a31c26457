// Test support of the geometry and density-map area: the reference files
// under tests/data (one record per line, a tag and blank-separated fields,
// "#" comments), read in file order, and the grids they carry.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geometry_maps/orbx_density_grids.h"

namespace Test_Support {

inline std::string Data_Path(const std::string& name) {
  return std::string(ORBX_TEST_DATA_DIR) + "/tests/data/" + name;
}

struct Record {
  std::string tag;
  std::vector<std::string> fields;
  double Number(std::size_t k) const { return std::stod(fields.at(k)); }
};

inline std::vector<Record> Read_Records(const std::string& name) {
  std::vector<Record> records;
  std::ifstream in(Data_Path(name));
  EXPECT_TRUE(in.good()) << "missing reference file " << name;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    Record r;
    words >> r.tag;
    std::string w;
    while (words >> w) r.fields.push_back(w);
    records.push_back(r);
  }
  return records;
}

// The grid that starts at record `at` ("grid n1 n2 [n3]" and its "values"
// lines, first index fastest); `at` moves past it.  A 2D grid has nz = 1.
inline ORBX_Density_Grids::Map_Values Read_Grid(const std::vector<Record>& records,
                                                std::size_t& at) {
  const Record& g = records.at(at++);
  EXPECT_EQ(g.tag, "grid");
  const int nx = std::stoi(g.fields.at(0)), ny = std::stoi(g.fields.at(1));
  const int nz = g.fields.size() > 2 ? std::stoi(g.fields.at(2)) : 1;
  ORBX_Density_Grids::Map_Values m(nx, ny, nz);
  std::size_t k = 0;
  while (at < records.size() && records[at].tag == "values") {
    for (const auto& f : records[at].fields) m.values.at(k++) = std::stof(f);
    ++at;
  }
  EXPECT_EQ(k, m.values.size());
  return m;
}

}  // namespace Test_Support
