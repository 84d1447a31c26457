// Text helpers shared by the writers of the final outputs.
#pragma once

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace Final_Output::Internal {

inline std::string Trim(std::string_view s) {
  const std::size_t e = s.find_last_not_of(' ');
  return e == std::string_view::npos ? std::string() : std::string(s.substr(0, e + 1));
}
// Without leading and trailing blanks.
inline std::string Left(std::string_view s) {
  const std::size_t b = s.find_first_not_of(' ');
  return b == std::string_view::npos ? std::string() : Trim(s.substr(b));
}
// Blank-padded to n characters (a longer text is kept whole).
inline std::string Pad(std::string_view s, std::size_t n) {
  std::string r(s);
  r.resize(std::max(n, r.size()), ' ');
  return r;
}

// The file of `lines`, written whole under a temporary name and renamed
// over `name`; a file that cannot be written stops the run naming it.
void Write_Whole_File(const std::string& name, const std::vector<std::string>& lines);

// The direct cell of a phase in a pattern (a, b, c, alpha, beta, gamma)
// and the deviations of its refined parameters (0 for fixed ones).
void Phase_Cell_Of(int phase, int pattern, std::array<float, 6>& cell, std::array<float, 6>& sigma);

}  // namespace Final_Output::Internal
