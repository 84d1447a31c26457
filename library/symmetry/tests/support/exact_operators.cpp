// Test support of the symmetry area: the tests' own exact operator.
#include "symmetry/tests/support/exact_operators.h"

#include <gtest/gtest.h>

#include <cctype>

namespace Symmetry_Test_Support {

// Exact integer arithmetic on symmetry operators, with translations counted in 24ths so that
// comparisons need no tolerance. Text becomes an Op through Parse_Op, or through Op_Of, which
// records a test failure if the text is refused. Multiply leaves translations unreduced; Closure
// passes its products through Reduced, because the set compares raw integers and 25 and 1 would
// count as two elements. The second addition in Mod24 is for negative input, where % keeps the
// sign: -5 gives -5, then 19.
int Mod24(int v) { return ((v % 24) + 24) % 24; }

Op Reduced(Op a) {
  for (int& v : a.t) v = Mod24(v);
  return a;
}

Op Multiply(const Op& a, const Op& b) {
  Op c;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      int s = 0;
      for (int k = 0; k < 3; ++k) s += a.r[3 * i + k] * b.r[3 * k + j];
      c.r[3 * i + j] = s;
    }
    // b acts first, so the translation of the product is a.t plus a's matrix applied to b.t.
    int s = a.t[i];
    for (int k = 0; k < 3; ++k) s += a.r[3 * i + k] * b.t[k];
    c.t[i] = s;
  }
  return c;
}

int Det(const std::array<int, 9>& m) {
  return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
         m[2] * (m[3] * m[7] - m[4] * m[6]);
}

Op Identity() {
  Op e;
  e.r = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  return e;
}

bool Parse_Op(std::string_view text, Op& op) {
  op = Op{};
  std::vector<std::string> comps;
  std::string cur;
  for (char c : text) {
    if (c == ',') {
      comps.push_back(cur);
      cur.clear();
    } else if (c != ' ') {
      cur += c;
    }
  }
  comps.push_back(cur);
  if (comps.size() != 3) return false;
  for (int i = 0; i < 3; ++i) {
    const std::string& s = comps[i];
    if (s.empty()) return false;
    std::size_t p = 0;
    while (p < s.size()) {
      int sign = 1;
      if (s[p] == '+' || s[p] == '-') {
        sign = s[p] == '-' ? -1 : 1;
        ++p;
      } else if (p != 0) {
        // A term after the first must open with a sign, so "xy" stops at the y.
        return false;
      }
      int num = 0, digits = 0;
      while (p < s.size() && std::isdigit(static_cast<unsigned char>(s[p]))) {
        num = 10 * num + (s[p++] - '0');
        ++digits;
      }
      if (p < s.size() && (s[p] == 'x' || s[p] == 'y' || s[p] == 'z')) {
        // The letters have consecutive codes, so the difference is the column. Adding lets a
        // repeated letter accumulate: "x+x" gives 2.
        op.r[3 * i + (s[p] - 'x')] += sign * (digits ? num : 1);
        ++p;
      } else if (digits && p < s.size() && s[p] == '/') {
        ++p;
        int den = 0, dd = 0;
        while (p < s.size() && std::isdigit(static_cast<unsigned char>(s[p]))) {
          den = 10 * den + (s[p++] - '0');
          ++dd;
        }
        // 3/8 passes because 72 divides by 8 and gives 9; 1/5 leaves a remainder of 4 and is
        // refused.
        if (!dd || den == 0 || (24 * num) % den) return false;
        op.t[i] += sign * 24 * num / den;
      } else if (digits) {
        op.t[i] += sign * 24 * num;
      } else {
        return false;
      }
    }
  }
  return true;
}

Op Op_Of(std::string_view text) {
  Op op;
  EXPECT_TRUE(Parse_Op(text, op)) << text;
  return op;
}

std::set<Op> Closure(const std::vector<Op>& generators) {
  std::set<Op> group{Identity()};
  std::vector<Op> todo{Identity()};
  while (!todo.empty()) {
    Op a = todo.back();
    todo.pop_back();
    for (const Op& g : generators) {
      Op c = Reduced(Multiply(g, a));
      // A product already in the set is not queued again, which ends the loop for a finite group.
      if (group.insert(c).second) {
        todo.push_back(c);
        if (group.size() > 400) return group;  // not a space group
      }
    }
  }
  return group;
}

std::vector<std::string> Split_At_Semicolons(std::string_view text) {
  // Starting with one piece means an empty text gives one empty piece, which Parse_Op refuses.
  std::vector<std::string> pieces(1);
  for (char c : text) {
    if (c == ';')
      pieces.emplace_back();
    else
      pieces.back() += c;
  }
  return pieces;
}

std::vector<Op> Split_Operator_List(std::string_view text) {
  std::vector<Op> ops;
  for (const std::string& piece : Split_At_Semicolons(text)) ops.push_back(Op_Of(piece));
  return ops;
}

}  // namespace Symmetry_Test_Support
