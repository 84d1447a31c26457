// The refinement program's sequential mode as the plotter starts it: the
// run's parameters, the argument text the mode reads ("cyc", the control
// file's code, the data files' code, the first and last numbers, five Y/N
// switches and an optional temperature file) and the argument vector that
// starts the program (no shell).
#pragma once

#include <string>

#include "external_programs.h"

namespace Dravelin {

struct Sequential_Run {
  std::string pcr_code;   // the control file without its extension
  std::string data_code;  // the numbered data files' code [.ext]
  long long first = 1, last = 2;
  bool save_prf = false, save_hkl = false, save_mic = false, save_dis = false, calc_files = false;
  std::string temperature_file;  // blank: none
};

// "cyc <code> <data> <first (I6)> <last (I6)> Y|N ×5 [-temp <file>]", each
// piece's trailing blanks removed as it is appended.
std::string Sequential_Arguments(const Sequential_Run& run);
// The refinement program of the preferences with the same arguments, one
// word each (a name with blanks stays one argument; the numbers whole); a
// console build gets a sixth switch "N": no prompt for Enter at the end.
Program_Start Sequential_Start(const Sequential_Run& run);

}  // namespace Dravelin
