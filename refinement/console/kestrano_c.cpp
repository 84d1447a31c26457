// KestranoC, the console refinement program.
#include <string>
#include <vector>

#include "console/console_main.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return Console_Front_End::Console_Main(args);
}
