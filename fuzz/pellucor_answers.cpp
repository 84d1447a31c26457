// Pellucor's menu on any answers, over its own data base: every session
// ends (at option 0, an empty option or the end of the answers) with 0 or
// 1.
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "console_tools/pellucor/magnetic_database.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Pellucor::Magnetic_Group_Table table = [] {
    Pellucor::Magnetic_Group_Table t;
    std::ifstream in(PELLUCOR_DATA);
    std::string message;
    if (!Pellucor::Read_Magnetic_Db_Text(in, PELLUCOR_DATA, t, message)) std::abort();
    return t;
  }();
  std::istringstream in{std::string(Fuzz_Support::As_Text(data, size))};
  std::ostringstream out, log;
  const int status = Pellucor::Pellucor_Main(in, out, log, table);
  if (status != 0 && status != 1) std::abort();
  return 0;
}
