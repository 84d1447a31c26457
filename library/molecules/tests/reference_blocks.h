// What the molecule tests share: the reference files (blocks of "name rows
// columns" followed by the rows, written by the scripts in tools/molecules/),
// their matrices and cells, element symbols, a stale error flag.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "molecules/orbx_molecules.h"
#include "scattering_tables/orbx_element_data.h"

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

// A 3 x 3 matrix from rows first .. first + 2 of a block.
inline ORBX_Molecules::Mat3 Matrix(const Rows& r, std::size_t first = 0) {
  ORBX_Molecules::Mat3 m{};
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t j = 0; j < 3; ++j) m[i][j] = static_cast<float>(r[first + i][j]);
  }
  return m;
}

// The cell of the blocks cr_orth and orth_cr of a file (only its two
// matrices: all the conversions read).
inline ORBX_Cell::Cell_Type Reference_Cell(const std::string& file) {
  ORBX_Cell::Cell_Type cell;
  cell.Cr_Orth_cel = Matrix(Block(file, "cr_orth"));
  cell.Orth_Cr_cel = Matrix(Block(file, "orth_cr"));
  return cell;
}

// The element symbol of an atomic number as a molecule's atom type ("C",
// "Fe").
inline std::string Symbol_Of(int z) {
  ORBX_Element_Data::Fill_Element_Table();
  std::string s = ORBX_Element_Data::Element_Table[static_cast<std::size_t>(z - 1)].Symbol;
  if (s[1] == ' ') s.resize(1);
  return s;
}

// Leaves the module's error flag set, as an earlier failure would.
inline void Stale_Flag() {
  ORBX_Molecules::Molecule_Record m;
  ORBX_Molecules::Cartesian_to_Spherical(m);
  ASSERT_TRUE(ORBX_Molecules::Molecules_Error);
}

}  // namespace Molecules_Test
