// Hermann-Mauguin symbols and group names: each line of the input read as
// an H-M symbol by the interpreter, the table searches and the constructor
// (by number or symbol, through the table or the Hall symbol), and as a
// Laue-class and point-group name.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "symmetry/orbx_group_tables.h"
#include "symmetry/orbx_space_groups.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace S = ORBX_Space_Groups;
  namespace G = ORBX_Group_Tables;
  for (std::string_view line : Fuzz_Support::Lines(Fuzz_Support::As_Text(data, size))) {
    S::Reset_Symmetry_Error();
    int system = 0, centre = 0, lattice = 0, count = 0;
    std::vector<S::Int_Matrix3> rotations(S::Max_Working_Operators);
    std::vector<S::Real_Vector3> translations(S::Max_Working_Operators);
    std::string symbol;
    S::Group_From_HM_Symbol(system, centre, lattice, count, rotations, translations, symbol, line);
    G::Find_Setting_By_HM_Symbol(line);
    G::Find_Wyckoff_Row(line);
    std::string generators;
    G::Lookup_Standard_Generators(line, generators);
    S::Laue_Class_Number(line);
    S::Point_Group_Number(line);
    S::SpaceGroup_Record group;
    S::Set_SpaceGroup(line, group);
    S::Set_SpaceGroup(line, group, "HMS");
    S::Set_SpaceGroup(line, group, std::nullopt, std::nullopt, std::nullopt, true);
    S::Set_SpaceGroup(line, group, "ITC");
  }
  S::Reset_Symmetry_Error();
  return 0;
}
