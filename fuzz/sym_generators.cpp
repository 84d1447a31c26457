// Groups from generator texts and from complete operator lists.  The first
// line of the input is the symbol (its first letter the lattice), each
// further line a generator; they are checked, named, and built in modes GEN
// and FIX.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "symmetry/orbx_space_groups.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace S = ORBX_Space_Groups;
  const std::vector<std::string_view> lines =
      Fuzz_Support::Lines(Fuzz_Support::As_Text(data, size));
  if (lines.empty() || lines.size() > 48) return 0;
  const std::string_view symbol = lines[0];
  const std::vector<std::string> generators(lines.begin() + 1, lines.end());
  const int n = static_cast<int>(generators.size());
  S::Reset_Symmetry_Error();
  S::Check_Generator_Texts(generators, n);
  std::string name;
  S::Derive_Group_Symbol(generators, n, name);
  S::SpaceGroup_Record group;
  S::Reset_Symmetry_Error();
  S::Set_SpaceGroup(symbol, group, generators, n, "GEN");
  S::Reset_Symmetry_Error();
  S::Set_SpaceGroup(symbol, group, generators, n, "FIX");
  S::Reset_Symmetry_Error();
  return 0;
}
