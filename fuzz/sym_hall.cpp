// Hall symbols ("-P 2ybc", "P 31 2c (0 0 1)"): each line of the input
// interpreted, looked up in the settings table and built into a group,
// whose Hall symbol is derived again and whose listing is written.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "symmetry/orbx_group_tables.h"
#include "symmetry/orbx_space_groups.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace S = ORBX_Space_Groups;
  const int listing = Fuzz_Support::Listing_Unit();
  for (std::string_view line : Fuzz_Support::Lines(Fuzz_Support::As_Text(data, size))) {
    S::Reset_Symmetry_Error();
    int system = 0, centre = 0, lattice = 0, count = 0, tokens = 0;
    std::vector<S::Int_Matrix3> rotations(S::Max_Working_Operators);
    std::vector<S::Real_Vector3> translations(S::Max_Working_Operators);
    std::string pair;
    S::Real_Vector3 inversion{};
    S::Group_From_Hall(system, centre, lattice, count, rotations, translations, pair, inversion,
                       tokens, line);
    ORBX_Group_Tables::Find_Setting_By_Hall_Symbol(line);
    ORBX_Group_Tables::Find_Setting_By_Composed_Hall(line);
    S::SpaceGroup_Record group;
    S::Set_SpaceGroup(line, group, "HAL");
    if (!S::Symmetry_Error && group.Multiplicity > 0) {
      std::string hall;
      S::Hall_Symbol_From_Operators(group, &hall);
      S::Write_SpaceGroup_Info(group, listing, true);
    }
  }
  S::Reset_Symmetry_Error();
  return 0;
}
