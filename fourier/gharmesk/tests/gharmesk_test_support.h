// Support of GHarmesk's tests: the reference map and its values from
// scipy and scikit-image (tools/fourier/make_gharmesk_references.py), and a
// session holding that map on a hexagonal cell.
#pragma once

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fourier/gharmesk/gharmesk_data.h"
#include "fourier/gharmesk/map_model.h"
#include "symmetry/orbx_cell.h"

namespace GHarmesk_Test {

inline std::string Data_Path(const std::string& name) {
  return std::string(ORBX_TEST_DATA_DIR) + "/tests/data/" + name;
}

// The blocks of the reference file by the first word after "# ".
inline std::map<std::string, std::vector<double>> Reference_Blocks() {
  std::map<std::string, std::vector<double>> blocks;
  std::ifstream in(Data_Path("map_references.txt"));
  std::string line, key;
  while (std::getline(in, line)) {
    if (line.rfind("# ", 0) == 0) {
      std::istringstream w(line.substr(2));
      w >> key;
      continue;
    }
    std::istringstream values(line);
    for (double x; values >> x;) blocks[key].push_back(x);
  }
  return blocks;
}

// The reference map (12 x 10 x 8) on a = b = 6, c = 7, gamma = 120.
inline void Load_Reference_Map(GHarmesk::GHarmesk_Session& s) {
  const auto blocks = Reference_Blocks();
  ORBX_Cell::Build_Cell_Metrics({6, 6, 7}, {90, 90, 120}, s.Input.Cell, "A");
  s.Input.Grid = {12, 10, 8};
  GHarmesk::Allocate_Map_Arrays(s.Map, s.Input.Grid);
  const auto& m = blocks.at("map");
  for (std::size_t i = 0; i < m.size(); ++i) s.Map.Rho.values[i] = static_cast<float>(m[i]);
  s.Map.Map_Lim = {0, 1, 0, 1, 0, 1};
  s.Map.Map_Step = {1.0f / 12, 1.0f / 10, 1.0f / 8};
  double sum = 0, sq = 0;
  for (float x : s.Map.Rho.values) {
    sum += x;
    sq += double(x) * x;
  }
  const double n = static_cast<double>(s.Map.Rho.values.size());
  s.Map.Rho_Mean = static_cast<float>(sum / n);
  s.Map.Rho_Sigma = static_cast<float>(std::sqrt(sq / n - (sum / n) * (sum / n)));
  GHarmesk::Build_Closed_Grid(s.Map, s.Input.Cell);
}

}  // namespace GHarmesk_Test
