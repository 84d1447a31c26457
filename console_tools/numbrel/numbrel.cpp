// Numbrel: raw numors turned into pattern files, header listings and HKL
// volumes.
#include <iostream>

#include "console_tools/numbrel/numbrel.h"

int main(int argc, char** argv) { return Numbrel::Numbrel_Main(argc, argv, std::cin, std::cout); }
