// Test support of the reflections area: what the printed lines of the
// reflection conditions (Search_Extinctions, Sorvanti's report) say, read
// back from their text alone: the zone "(  0  k  l)", "(h 0 0)",
// "(  h  -h   0 l)" (four hexagonal indices, the third dropped) or any
// other of linear forms in h, k, l, and the condition "k+l=2n", "h=4n",
// "-h+k+l=3n" or "h,k,l same parity".
#pragma once

#include <array>
#include <cctype>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Test_Support {

using Hkl = std::array<int, 3>;

struct Condition_Line {
  std::vector<std::array<int, 3>> zone;  // components: coefficients of h, k, l
  std::array<int, 3> condition{};        // coefficients of the sum
  int modulus = 0;                       // the sum a multiple of it; 0: same parity
};

// A linear form such as "-2h", "h+l", "0" into coefficients; false when the
// text is not one.
inline bool Linear_Form(std::string_view t, std::array<int, 3>& c) {
  c = {0, 0, 0};
  if (t == "0") return true;
  std::size_t p = 0;
  while (p < t.size()) {
    int sign = 1;
    if (t[p] == '+' || t[p] == '-') sign = t[p++] == '-' ? -1 : 1;
    int m = 0, digits = 0;
    while (p < t.size() && std::isdigit(static_cast<unsigned char>(t[p]))) {
      m = 10 * m + (t[p++] - '0');
      ++digits;
    }
    if (p >= t.size()) return false;
    const std::size_t letter = std::string_view("hkl").find(t[p++]);
    if (letter == std::string_view::npos) return false;
    c[letter] += sign * (digits ? m : 1);
  }
  return true;
}

// The condition of a printed line; false for lines that hold none (titles,
// rules, "no ... condition").
inline bool Parse_Condition_Line(std::string_view line, Condition_Line& out) {
  const std::size_t open = line.find('('), close = line.find(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open)
    return false;
  // The zone: blank-separated components (three, or four hexagonal ones).
  std::vector<std::string> parts;
  std::string cur;
  for (char ch : line.substr(open + 1, close - open - 1)) {
    if (ch == ' ') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += ch;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  if (parts.size() == 4) parts.erase(parts.begin() + 2);
  if (parts.size() != 3) return false;
  out = Condition_Line{};
  for (const std::string& p : parts) {
    std::array<int, 3> c{};
    if (!Linear_Form(p, c)) return false;
    out.zone.push_back(c);
  }
  // The condition: the first word after the zone.
  std::string_view rest = line.substr(close + 1);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  const std::string_view word = rest.substr(0, rest.find(' '));
  if (rest.rfind("h,k,l same parity", 0) == 0) {
    out.modulus = 0;
    return true;
  }
  const std::size_t eq = word.find('=');
  if (eq == std::string_view::npos || word.size() < eq + 3 || word.back() != 'n') return false;
  if (!Linear_Form(word.substr(0, eq), out.condition)) return false;
  out.modulus = std::atoi(std::string(word.substr(eq + 1, word.size() - eq - 2)).c_str());
  return out.modulus > 1;
}

// Whether the condition forbids the reflection r: r lies in the zone (each
// letter's value read off a component that holds it alone) and breaks the
// condition.
inline bool Forbids(const Condition_Line& c, const Hkl& r) {
  std::array<int, 3> value{};
  std::array<bool, 3> used{}, known{};
  for (const auto& z : c.zone)
    for (int j = 0; j < 3; ++j) used[j] = used[j] || z[j] != 0;
  for (int j = 0; j < 3; ++j) {
    if (!used[j]) continue;
    for (std::size_t i = 0; i < c.zone.size() && !known[j]; ++i) {
      const auto& z = c.zone[i];
      if (z[j] == 0 || z[(j + 1) % 3] != 0 || z[(j + 2) % 3] != 0) continue;
      if (r[i] % z[j] != 0) return false;
      value[j] = r[i] / z[j];
      known[j] = true;
    }
    if (!known[j]) return false;
  }
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& z = c.zone[i];
    if (z[0] * value[0] + z[1] * value[1] + z[2] * value[2] != r[i]) return false;
  }
  if (c.modulus == 0) {
    const bool odd0 = value[0] % 2 != 0;
    return !(odd0 == (value[1] % 2 != 0) && odd0 == (value[2] % 2 != 0));
  }
  const int s = c.condition[0] * value[0] + c.condition[1] * value[1] + c.condition[2] * value[2];
  return s % c.modulus != 0;
}

// The reflections of the box -n..n that the printed lines forbid.
inline std::set<Hkl> Forbidden_By(const std::vector<std::string>& lines, int n) {
  std::vector<Condition_Line> conditions;
  for (const std::string& l : lines) {
    Condition_Line c;
    if (Parse_Condition_Line(l, c)) conditions.push_back(c);
  }
  std::set<Hkl> forbidden;
  for (int h = -n; h <= n; ++h)
    for (int k = -n; k <= n; ++k)
      for (int l = -n; l <= n; ++l)
        for (const Condition_Line& c : conditions)
          if (Forbids(c, {h, k, l})) {
            forbidden.insert({h, k, l});
            break;
          }
  return forbidden;
}

}  // namespace Test_Support
