// GValtren: the windowed front end of the bond-valence program.
#include <string>
#include <vector>

#include "bond_valence/gvaltren/gvaltren.h"

int main(int argc, char** argv) {
  return GValtren::GValtren_Main(std::vector<std::string>(argv + 1, argv + argc));
}
