// The two tests on atom labels that decide where a rigid group starts.
#include "engine/data_model/atom_label_digits.h"

#include "text_math/format_io.h"
#include "text_math/kit_text.h"

namespace Data_Model {

namespace {

bool Is_Nonzero_Digit(char c) { return c >= '1' && c <= '9'; }

}  // namespace

bool No_Nonzero_Digit(std::string_view text) {
  for (char c : ORBX_Kit::Trim_Right(text))
    if (Is_Nonzero_Digit(c)) return false;
  return true;
}

bool Read_Flag_Digit(std::string_view text) {
  text = ORBX_Kit::Trim_Right(text);
  std::size_t from = 0;
  if (text.size() >= 2 && Is_Nonzero_Digit(text[1]))
    from = 1;
  else if (text.size() >= 3 && Is_Nonzero_Digit(text[2]))
    from = 2;
  else
    return false;
  // Free format: the first value of the rest, ending at a blank, a comma or
  // a slash; "1A" or "1.5" is no integer.
  int n = 0;
  return Format_IO::Read_List(text.substr(from), n) == 0 && n == 1;
}

}  // namespace Data_Model
