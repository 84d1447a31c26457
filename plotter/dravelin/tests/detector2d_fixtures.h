// The 2D mode's fixtures (tools/plotter/detector2d_fixtures.py): the
// raw-data tree of synthetic numors and the numpy references beside it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace Detector2D_Tests {

inline std::filesystem::path Data_Root() {
  const char* d = std::getenv("DETECTOR2D_DATA");
  return d ? std::filesystem::path(d)
           : std::filesystem::path(ORBX_TEST_DATA_DIR) / "tests" / "data" / "detector2d";
}

// A reference file: one key a line followed by its numbers.
struct Reference {
  std::map<std::string, std::vector<double>> values;
  const std::vector<double>& operator[](const std::string& key) const {
    static const std::vector<double> none;
    auto it = values.find(key);
    return it == values.end() ? none : it->second;
  }
};

inline Reference Read_Reference(const std::string& name) {
  Reference r;
  std::ifstream in(Data_Root() / "refs" / name);
  std::string line;
  std::map<std::string, int> seen;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    // Repeated keys (hkl, pixel_line, ...) are numbered from 1.
    const int n = ++seen[key];
    if (n > 1 || key == "hkl" || key == "pixel_line" || key == "axis_line")
      key += "#" + std::to_string(n);
    std::vector<double> v;
    double x = 0;
    while (words >> x) v.push_back(x);
    r.values[key] = v;
  }
  return r;
}

}  // namespace Detector2D_Tests
