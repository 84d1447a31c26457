// Test support of the symmetry area: the reader of the committed reference
// data of the space groups, computed by independent crystallographic
// libraries (tools/group_tables_reference, tools/space_group_reference).
#pragma once

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "symmetry/tests/support/exact_operators.h"

namespace Symmetry_Test_Support {

// tests/data/group_tables_reference.txt: one group by Hall symbol.
struct Reference_Group {
  int number = 0;
  int order = 0;
  int centrings = 0;
  std::vector<Op> sym_ops;                  // one lattice point
  std::vector<std::array<int, 3>> centres;  // centring vectors in 24ths
  std::set<Op> all;                         // every operation mod lattice
};

struct Group_Tables_Reference {
  std::map<std::string, Reference_Group> groups;  // by Hall symbol
  std::map<int, std::vector<int>> wyckoff;        // orbit sizes by Wyckoff row
  std::map<int, std::string> schoenflies;         // spglib's form, by number
};

// tests/data/space_group_reference.txt: the classes of one group by Hall
// symbol.
struct Reference_Classes {
  int centro = -1;  // centrosymmetry code
  std::string pg, laue, system;
};

// tests/data/space_group_symbol_forms.txt: a symbol as users write it, the
// settings-table row it is written from, and the group gemmi and cctbx read
// from it, as the Hall symbol of a row of the table ("-" where the package
// reads none).
struct Symbol_Form {
  int row = 0;
  std::string form, gemmi, cctbx;
};

// Each file read once.
const Group_Tables_Reference& Group_Tables_Reference_Data();
const std::map<std::string, Reference_Classes>& Space_Group_Reference_Data();
const std::vector<Symbol_Form>& Symbol_Form_Reference_Data();

}  // namespace Symmetry_Test_Support
