// The background-points file.
#include "background_file.h"

#include "profile_list.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"

namespace Dravelin {

// The table is a function-local static: it is built zeroed on the first call, and later calls
// return that same object, so a change made through the reference is seen by every caller.
Background_Table& Background_Points() {
  static Background_Table t;
  return t;
}

std::vector<std::string> Background_Lines(const Background_Table& t) {
  const Profile_List& l = List();
  const Profile_Companion& c = l.Companions[1];
  std::vector<std::string> out = {
      "! Data file : " + std::string(ORBX_Kit::Trim(c.File_Dir)) + "/" +
          std::string(ORBX_Kit::Trim(c.File_Name)),
      "! Format    : " + std::string(ORBX_Kit::Trim(l.Profiles[1].Instrument)),
      "! Position      Background_value"};
  // The loop stops at the array size as well as at the count: a count of 350 gives 300 lines and
  // no read past the arrays.
  for (int k = 0; k < t.N_Bgr_Points && k < Max_Background_Points; ++k)
    out.push_back(Format_IO::Write("(2f15.5)", t.Bgr_Pos[k], t.Bgr_Value[k]));
  return out;
}

}  // namespace Dravelin
