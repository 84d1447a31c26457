// Lumbrest: propagation vectors from a list of satellite peaks.
#include <iostream>

#include "console_tools/lumbrest/lumbrest.h"

int main(int argc, char** argv) { return Lumbrest::Lumbrest_Main(argc, argv, std::cin, std::cout); }
