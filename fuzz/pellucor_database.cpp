// The magnetic-group data base reader on any text: it ends with a message or
// a table, and every group it kept gives its reports in both layouts.
#include <sstream>

#include "console_tools/pellucor/magnetic_database.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in{std::string(Fuzz_Support::As_Text(data, size))};
  Pellucor::Magnetic_Group_Table table;
  std::string message;
  const bool ok = Pellucor::Read_Magnetic_Db_Text(in, "fuzz.txt", table, message);
  if (!ok && message.size() < 2) __builtin_trap();
  std::ostringstream out;
  for (int g = 1; g <= static_cast<int>(table.Groups.size()); ++g)
    for (int hex = 0; hex < 2; ++hex) {
      ORBX_Space_Groups::Hexagonal_Axes_Flag = hex == 1;
      Pellucor::Write_Group_Report(table, g, out, hex == 1, hex == 0);
    }
  return 0;
}
