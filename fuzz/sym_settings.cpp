// Setting changes.  The first line names a group (number or symbol), the
// second is a setting text ("a-b,a+b,c;1/2,0,0") applied to it by the
// non-conventional setting change and by similar_SG, the third two
// convention names ("IT ML") for the tabulated change.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "symmetry/orbx_space_groups.h"
#include "text_math/orbx_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace S = ORBX_Space_Groups;
  const std::vector<std::string_view> lines =
      Fuzz_Support::Lines(Fuzz_Support::As_Text(data, size));
  if (lines.size() < 2) return 0;
  S::Reset_Symmetry_Error();
  S::SpaceGroup_Record group;
  S::Set_SpaceGroup(lines[0], group);
  if (S::Symmetry_Error || group.Multiplicity == 0) {
    S::Reset_Symmetry_Error();
    return 0;
  }
  ORBX_Text::Matrix3 m{};
  ORBX_Text::Vector3 origin{};
  ORBX_Text::Parse_Setting_Text(lines[1], m, origin);
  if (!ORBX_Text::Text_Error_Flag) {
    S::Real_Matrix3 matrix{};
    S::Real_Vector3 shift{};
    for (int i = 0; i < 3; ++i) {
      shift[i] = origin[static_cast<std::size_t>(i)];
      for (int j = 0; j < 3; ++j)
        matrix[i][j] = m[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
    }
    std::string text;
    S::Setting_Change_Text(matrix, shift, text, "IT");
    S::NonConv_SpaceGroup_Record changed;
    S::Setting_Change_NonConv(matrix, shift, group, changed);
    S::SpaceGroup_Record copy;
    if (!S::Symmetry_Error) S::Copy_NonConv_SpaceGroup(changed, copy);
    S::Reset_Symmetry_Error();
    S::SpaceGroup_Record similar;
    S::similar_SG(matrix, shift, group, similar, "IT");
  }
  ORBX_Text::Reset_Error_Text();
  if (lines.size() > 2) {
    const std::string_view conventions = lines[2];
    const std::size_t cut = conventions.find(' ');
    std::string text1, text2;
    S::Reset_Symmetry_Error();
    S::Change_Setting_Tabulation(conventions.substr(0, cut),
                                 cut == std::string_view::npos ? "" : conventions.substr(cut + 1),
                                 group, text1, text2);
  }
  S::Reset_Symmetry_Error();
  return 0;
}
