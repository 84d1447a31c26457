// Test support of the geometry area: the structures of the distance
// reference (tests/data/distances_reference.txt, from gemmi), as cells,
// groups and atom lists, with gemmi's neighbours of every atom; the lines a
// listing wrote to a file.
#pragma once

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "atoms_files/orbx_atoms.h"
#include "reference_data.h"
#include "symmetry/orbx_cell.h"
#include "symmetry/orbx_space_groups.h"

namespace Test_Support {

// Turns the reference file into structures that tests can compare with computed distances. Records
// are taken in file order, each belonging to the latest structure record, while atoms gather in a
// side list that is converted when the structure ends. Neighbours are filed under the label of
// their central atom.
struct Reference_Neighbour {
  std::string label;
  std::array<float, 3> x{};
  float d = 0;
};

struct Reference_Structure {
  std::string name;
  ORBX_Cell::Cell_Type cell;
  ORBX_Space_Groups::SpaceGroup_Record group;
  ORBX_Atoms::Atom_Array atoms;
  std::map<std::string, std::vector<Reference_Neighbour>> neighbours;  // by central label
};

inline ORBX_Atoms::Atom_Array Atoms(
    const std::vector<std::pair<std::string, std::array<float, 3>>>& list) {
  ORBX_Atoms::Atom_Array a;
  ORBX_Atoms::Allocate_Atom_List(static_cast<int>(list.size()), a);
  for (std::size_t k = 0; k < list.size(); ++k) {
    a.atom[k].label = list[k].first;
    a.atom[k].x = list[k].second;
  }
  return a;
}

inline std::vector<Reference_Structure> Read_Structures() {
  std::vector<Reference_Structure> out;
  std::vector<std::pair<std::string, std::array<float, 3>>> atoms;
  // The atom list is allocated to its exact size, so it can be built only once all atoms of a
  // structure are read. The first call finds no structure and just clears.
  auto finish = [&]() {
    if (!out.empty()) out.back().atoms = Atoms(atoms);
    atoms.clear();
  };
  for (const Record& r : Read_Records("distances_reference.txt")) {
    if (r.tag == "structure") {
      finish();
      out.emplace_back();
      out.back().name = r.fields.at(0);
      std::string symbol = r.fields.at(1);
      // The file's fields are split at blanks, so symbols carry underscores instead; a setting
      // after a colon is cut off. R_-3_m:H becomes R -3 m.
      for (char& c : symbol)
        if (c == '_') c = ' ';
      if (const auto colon = symbol.find(':'); colon != std::string::npos) symbol.resize(colon);
      ORBX_Space_Groups::Set_SpaceGroup(symbol, out.back().group);
      EXPECT_FALSE(ORBX_Space_Groups::Symmetry_Error) << symbol;
    } else if (r.tag == "cell") {
      ORBX_Cell::Build_Cell_Metrics(
          {static_cast<float>(r.Number(0)), static_cast<float>(r.Number(1)),
           static_cast<float>(r.Number(2))},
          {static_cast<float>(r.Number(3)), static_cast<float>(r.Number(4)),
           static_cast<float>(r.Number(5))},
          out.back().cell);
    } else if (r.tag == "atom") {
      atoms.push_back({r.fields.at(0),
                       {static_cast<float>(r.Number(1)), static_cast<float>(r.Number(2)),
                        static_cast<float>(r.Number(3))}});
    } else if (r.tag == "neighbour") {
      // The entry is created by its first neighbour, so an atom without any has no key in the map.
      out.back().neighbours[r.fields.at(0)].push_back(
          {r.fields.at(1),
           {static_cast<float>(r.Number(2)), static_cast<float>(r.Number(3)),
            static_cast<float>(r.Number(4))},
           static_cast<float>(r.Number(5))});
    }
  }
  // No structure record follows the last structure, so its atoms are stored here.
  finish();
  return out;
}

// A file that cannot be opened gives an empty list, the same as an empty file.
inline std::vector<std::string> File_Lines(const std::string& name) {
  std::ifstream in(name);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

}  // namespace Test_Support
