// Test support of the symmetry area: the tests' own exact operator and its
// reader, independent of the library's (the tests compare the library's
// groups with them).
#pragma once

#include <array>
#include <compare>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Symmetry_Test_Support {

// x' = R x + t / 24 (t taken modulo 24 when the operator is a group
// element); r holds R row by row.
struct Op {
  std::array<int, 9> r{};
  std::array<int, 3> t{};
  auto operator<=>(const Op&) const = default;
};

int Mod24(int v);
// The translation reduced modulo 24.
Op Reduced(Op a);
// a after b, the translation not reduced.
Op Multiply(const Op& a, const Op& b);
int Det(const std::array<int, 9>& m);
Op Identity();

// Reads an operator or position text such as "-x+1/2,y,-z+3/4", "x-y,x,z",
// "-2x+y,-x-y,z", " x+y+z-15/8,..." or "1/8,y,-y+1/4".  Returns false for
// anything else (a component that is not a sum of signed terms, a fraction
// that is not a whole number of 24ths, a count of components other than 3).
bool Parse_Op(std::string_view text, Op& op);
// The same, the text expected to be one (a failure is a test failure).
Op Op_Of(std::string_view text);

// Closure of a set of operators modulo lattice translations (at most some
// 400 elements: beyond that no space group).
std::set<Op> Closure(const std::vector<Op>& generators);

// The pieces of a list separated by semicolons, as they stand.
std::vector<std::string> Split_At_Semicolons(std::string_view text);
// The operators of a list such as "x,y,z; -x,-y,z".
std::vector<Op> Split_Operator_List(std::string_view text);

}  // namespace Symmetry_Test_Support
