// Pellucor: reads the magnetic space-group data base once and answers the
// menu's queries on the console; its reports also go to Pellucor_debug.txt.
#include <iostream>
#include <sstream>
#include <string>

#include "console_tools/pellucor/magnetic_database.h"
#include "text_math/file_units.h"

namespace {

constexpr const char* Log_Name = "Pellucor_debug.txt";

}  // namespace

int main() {
  static Pellucor::Magnetic_Group_Table table;
  std::cout << " ... Reading database ....\n";
  std::string message;
  if (!Pellucor::Read_Magnetic_Db(table, message, std::cout)) {
    std::cout << " ... Error reading the database ....\n" << message << "\n ... Press <cr> to finish";
    std::cout.flush();
    std::string line;
    std::getline(std::cin, line);
    return 1;
  }
  std::cout << " ... done ....\n";
  // The log of the session replaces the older one whole when the session
  // ends (by the rule of every program's outputs: a file the user may not
  // write is kept), and a log that cannot be written is told.
  std::ostringstream log;
  int status = Pellucor::Pellucor_Main(std::cin, std::cout, log, table);
  if (!File_Units::Write_Replacing_Text(Log_Name, log.str())) {
    std::cout << " => The report log " << Log_Name
              << " cannot be written: " << File_Units::Last_Error() << "\n";
    status = 1;
  }
  if (!std::cout.flush()) {
    std::cerr << " => The terminal output of Pellucor could not be written\n";
    status = 1;
  }
  return status;
}
