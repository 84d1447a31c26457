// The two tests on atom labels that decide where a rigid group starts.  The
// control-file reader, its writer, the Monte Carlo output and the run
// set-up apply the same tests, so that all of them agree on the heads of
// the groups: a label starts a group when it holds no digit 1-9, or when
// the integer read from its second (else third) character on, where that
// character is a digit 1-9, is exactly 1.
#pragma once

#include <string_view>

namespace Data_Model {

bool No_Nonzero_Digit(std::string_view text);
bool Read_Flag_Digit(std::string_view text);

}  // namespace Data_Model
