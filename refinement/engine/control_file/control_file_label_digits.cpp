// The two tests on atom labels that decide where a rigid group starts; the
// writer, the Monte Carlo output and the run set-up apply the same tests,
// so that all of them agree on the heads of the groups.
#include "control_file_internal.h"

namespace Control_File {

namespace {

bool Is_Nonzero_Digit(char c) { return c >= '1' && c <= '9'; }

}  // namespace

bool No_Nonzero_Digit(std::string_view text) {
  for (char c : Trim_Right(text))
    if (Is_Nonzero_Digit(c)) return false;
  return true;
}

bool Read_Flag_Digit(std::string_view text) {
  text = Trim_Right(text);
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

}  // namespace Control_File
