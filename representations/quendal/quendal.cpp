// Quendal, the console representation-analysis program.
#include "quendal_analysis.h"

int main(int argc, char** argv) { return Quendal::Quendal_Main(argc, argv); }
