/*
 * Passes the command line unchanged to Tesquin_Main, whose result becomes the exit status.
 */
#include "bond_valence/tesquin/tesquin.h"

int main(int argc, char** argv) { return Tesquin::Tesquin_Main(argc, argv); }
