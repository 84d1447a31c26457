// The texts of the bond-valence module: pair lines (any lines, applied to
// the tables of a small species set, either set pairs or leave an error)
// and the probe species of the map (the first line), mapped on a small grid.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "bond_valence_sums/orbx_bond_valence.h"
#include "fuzz_support.h"
#include "symmetry/orbx_cell.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/kit_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> lines;
  for (const auto line : ORBX_Kit::Split_At(Fuzz_Support::As_Text(data, size), '\n'))
    if (lines.size() < 64) lines.emplace_back(line);
  using namespace ORBX_Bond_Valence;
  Bvs_Atom_List a;
  Allocate_Bvs_Atom_List(3, a);
  const char* symbols[] = {"Fe", "Li", "O"};
  const float charges[] = {3, 1, -2};
  for (int i = 0; i < 3; ++i) {
    a.Atom[i].label = std::string(symbols[i]) + "1";
    a.Atom[i].chem_symbol = symbols[i];
    a.Atom[i].charge = charges[i];
    a.Atom[i].occ = 1;
    a.Atom[i].x = {0.5f * static_cast<float>(i == 2), 0.5f * static_cast<float>(i == 1), 0};
  }
  Set_Species_Charges(a);
  Reset_Error_Bvs();
  Set_Bond_Valence_Table(a, static_cast<int>(lines.size()), lines);
  Reset_Error_Bvs();
  Set_Bond_Valence_Pairs(a, static_cast<int>(lines.size()) + 3, lines);
  Reset_Error_Bvs();
  Set_Bond_Valence_Table(a);
  ORBX_Cell::Cell_Type cell;
  ORBX_Cell::Build_Cell_Metrics({4, 4, 4}, {90, 90, 90}, cell);
  ORBX_Space_Groups::SpaceGroup_Record group;
  ORBX_Space_Groups::Set_SpaceGroup("P 1", group);
  const std::string code =
      (Fuzz_Support::Scratch_Directory() / ("map_" + std::to_string(size))).string();
  Calc_Bvs_Map(a, group, cell, code, 2, 2, 2, lines.empty() ? "" : lines[0], 2.5f);
  std::remove((code + ".map").c_str());
  Reset_Error_Bvs();
  return 0;
}
