// Operator texts of ORBX_Space_Groups: each line of the input read by every
// reader of operator texts ("-x+1/2,y,-z", "msym u,-v,w,0.5", "O1_3.564"),
// and consecutive lines multiplied as operators.
#include <array>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "symmetry/orbx_space_groups.h"

// Feeds each line to the readers in turn and checks none of their results, so an input fails by a
// crash or sanitizer report. Within a line the calls share rot, tr, n and text, and the error
// state is reset once per line, not between readers.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace S = ORBX_Space_Groups;
  // Built on the first call and kept for later inputs, since it does not depend on them.
  static const S::SpaceGroup_Record group = [] {
    S::SpaceGroup_Record g;
    S::Set_SpaceGroup("P 21/c", g);
    return g;
  }();
  const std::vector<std::string_view> lines =
      Fuzz_Support::Lines(Fuzz_Support::As_Text(data, size));
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::string_view line = lines[k];
    S::Reset_Symmetry_Error();
    S::Int_Matrix3 rot{};
    S::Real_Vector3 tr{};
    S::Parse_Operator_Text(line, rot, tr, false);
    S::Parse_Operator_Text(line, rot, tr, true);
    float phase = 0;
    S::Read_SymOp_Text(line, rot, phase, true);
    int n = 0;
    S::Parse_Symmetry_Code(line, n, tr);
    std::string text;
    S::Symbol_Of_Operator_Text(line, text);
    std::array<int, 6> code{};
    std::array<float, 6> mult{};
    S::Aniso_Symmetry_Constraints_Text(line, code, mult);
    bool valid = false;
    S::Parse_Generators(line, valid, &text);
    std::vector<std::string> orbit;
    S::Position_Orbit_Texts(group, line, n, orbit);
    // The last line has no successor: three lines give two pairs, 0 with 1 and 1 with 2.
    if (k + 1 < lines.size()) {
      S::Operator_Product_Text(line, lines[k + 1], text);
      S::Operator_Product_Text(line, lines[k + 1], text, false);
    }
  }
  S::Reset_Symmetry_Error();
  return 0;
}
