/*
 * Hands the command line to Valtren_Main and returns its exit status.
 */
#include "bond_valence/valtren/valtren_main.h"

int main(int argc, char** argv) { return Valtren::Valtren_Main(argc, argv); }
