// The pair lines of the bond-valence tables: any lines, applied to the
// tables of a small species set, either set pairs or leave an error.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bond_valence_sums/orbx_bond_valence.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text = Fuzz_Support::As_Text(data, size);
  std::vector<std::string> lines;
  while (!text.empty() && lines.size() < 64) {
    const std::size_t end = text.find('\n');
    lines.emplace_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  using namespace ORBX_Bond_Valence;
  Bvs_Atom_List a;
  a.N_Cations = 2;
  a.N_Anions = 2;
  a.N_Species = 4;
  a.Species = {"FE+3", "QQ+2", "O-2", "S-1"};
  Reset_Error_Bvs();
  Set_Bond_Valence_Table(a, static_cast<int>(lines.size()), lines);
  Reset_Error_Bvs();
  Set_Bond_Valence_Pairs(a, static_cast<int>(lines.size()) + 3, lines);
  Reset_Error_Bvs();
  return 0;
}
