// The texts that the harmonics and propagation-vector routines read: a cubic
// point-group text (the first line), a lattice text (the second) and a
// space-group symbol (the third), with a propagation vector taken from the
// input's last bytes; the group is built, listed and tested.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/file_units.h"
#include "text_math/kit_text.h"
#include "valence_harmonics/orbx_propagation_vectors.h"
#include "valence_harmonics/orbx_spherical_harmonics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto lines = ORBX_Kit::Split_At(Fuzz_Support::As_Text(data, size), '\n');
  lines.resize(std::max<std::size_t>(lines.size(), 3));
  const std::string cubic(lines[0].substr(0, 20));
  const std::string lattice(lines[1].substr(0, 8));
  const std::string symbol(lines[2].substr(0, 40));
  ORBX_Spherical_Harmonics::Cubic_Harmonic_List lj{};
  int n = 0;
  ORBX_Spherical_Harmonics::pikout_lj_cubic(cubic, lj, n);
  auto component = [&](std::size_t back) {
    return size > back ? static_cast<float>(static_cast<int>(data[size - 1 - back]) - 128) / 24.0f
                       : 0.5f;
  };
  const ORBX_Propagation_Vectors::Vector3 k = {component(0), component(1), component(2)};
  ORBX_Propagation_Vectors::Kvector_Equivalent(k, {0, 0, 0}, lattice);
  ORBX_Propagation_Vectors::Kvector_Opposite_Equivalent(k, lattice);
  ORBX_Space_Groups::SpaceGroup_Record group;
  ORBX_Space_Groups::Set_SpaceGroup(symbol, group);
  if (!ORBX_Space_Groups::Symmetry_Error) {
    ORBX_Propagation_Vectors::Kvector_Group result;
    ORBX_Propagation_Vectors::Calc_Kvector_Group(k, group, result);
    ORBX_Propagation_Vectors::Kvector_Equivalent_In_Group(k, k, result, true);
    const int unit = File_Units::Free_Unit(20, 99);
    File_Units::Open(unit, "/dev/null", {.action = File_Units::Action::Write});
    ORBX_Propagation_Vectors::Write_Kvector_Group(result, unit);
    File_Units::Close(unit);
  }
  return 0;
}
