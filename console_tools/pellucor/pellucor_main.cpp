// Pellucor: reads the magnetic space-group data base once and answers the
// menu's queries on the console; its reports also go to Pellucor_debug.txt.
#include <fstream>
#include <iostream>
#include <string>

#include "console_tools/pellucor/magnetic_database.h"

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
  std::ofstream log("Pellucor_debug.txt");
  if (!log) {
    std::cout << " => The report log Pellucor_debug.txt cannot be created\n";
    return 1;
  }
  return Pellucor::Pellucor_Main(std::cin, std::cout, log, table);
}
