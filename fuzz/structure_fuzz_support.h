// What the fuzz targets of the structure-file readers share: the input as
// the lines of a text file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "structure_files/orbx_structure_input.h"

namespace Structure_Fuzz {

// Lines split at "\n", a carriage return before it dropped, as the file
// units give them.
inline std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (end == text.size() && line.empty()) break;
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// A triclinic cell (only its two matrices) for the molecule conversions.
inline const ORBX_Cell::Cell_Type& Triclinic_Cell() {
  static const ORBX_Cell::Cell_Type cell = [] {
    ORBX_Cell::Cell_Type c;
    c.Cr_Orth_cel = {{{7.1f, -1.87f, -0.80f}, {0, 8.09f, 1.78f}, {0, 0, 8.99f}}};
    c.Orth_Cr_cel = {{{0.1408f, 0.0325f, 0.0061f}, {0, 0.1237f, -0.0245f}, {0, 0, 0.1112f}}};
    return c;
  }();
  return cell;
}

// A reader of phases called for the first two phases, each into fresh
// records: read(phase, cell, group, atoms).
template <class Read>
void Each_Phase(Read read) {
  for (int phase : {1, 2}) {
    ORBX_Structure_Input::Cell_Type cell;
    ORBX_Structure_Input::SpaceGroup_Record group;
    ORBX_Structure_Input::Atom_Array atoms;
    read(phase, cell, group, atoms);
  }
}

}  // namespace Structure_Fuzz
