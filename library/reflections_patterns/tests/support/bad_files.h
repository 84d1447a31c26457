// Files that hold no pattern, for the tables of every reader of powder data
// (the library's and the engine's): lines of junk, NUL bytes, binary bytes
// (a fixed pseudo-random sequence) and an empty file; and a count's field of
// a fixture replaced by a value out of range.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Bad_Files {

// (kind, text) of each file.
inline std::vector<std::pair<std::string, std::string>> No_Pattern_Texts() {
  std::string nul(40, '\0');
  nul += "\n" + std::string(40, '\0');
  std::string binary;
  std::uint32_t x = 12345u;
  for (int i = 0; i < 600; ++i) {
    x = x * 1103515245u + 12345u;
    binary += static_cast<char>(x >> 24);
  }
  const std::string junk =
      "this is no data file\nnor is this\n% & * @\nwords words\nmore\n"
      "and more\nand yet more\nlast line\n";
  return {{"junk", junk}, {"NUL bytes", nul}, {"binary", binary}, {"empty", ""}};
}

// The values of a count no pattern may hold: not finite, beyond single
// precision, beyond the count limit (with a decimal point, so that a
// fixed-column field with implied decimals reads it as written).
inline const std::vector<std::string>& Counts_Out_Of_Range() {
  static const std::vector<std::string> values = {"Inf",  "-Inf",  "NaN",   "1e38",
                                                  "1e39", "1e300", "-1.e16"};
  return values;
}

// `line` with `value` in place of the first occurrence of `field`: a field
// with leading blanks (a fixed-column one) takes the value right-aligned in
// its width; a value wider than the field, or one in place of a field
// without blanks (a free-format one), is put one blank apart from what
// precedes it.  A leading comma of the field is kept.  The line unchanged
// when the field is not in it.
inline std::string With_Value(const std::string& line, const std::string& field,
                              const std::string& value) {
  const std::size_t at = line.find(field);
  if (at == std::string::npos) return line;
  const bool comma = !field.empty() && field[0] == ',';
  const std::size_t width = field.size() - (comma ? 1 : 0);
  std::string put = value.size() <= width ? std::string(width - value.size(), ' ') + value
                                          : (comma ? value : " " + value);
  if (comma) put = "," + put;
  return line.substr(0, at) + put + line.substr(at + field.size());
}

}  // namespace Bad_Files
