// The texts of data files as the whole-run tests write them: values in a
// layout of the one edit-descriptor layer, items a given number to a line,
// and the CRLF line ends of files from Windows machines.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "text_math/format_io.h"

namespace Console_Test {

// Values written in a format ("(f9.4,i8)").
inline std::string Written(const char* format, auto... v) { return Format_IO::Write(format, v...); }

// Lines of `per_line` items each, item i of n written by `item`, the last
// line holding the rest.
inline std::string Rows(std::size_t n, std::size_t per_line,
                        const std::function<std::string(std::size_t)>& item) {
  std::string t;
  for (std::size_t i = 0; i < n; ++i) {
    t += item(i);
    if (i % per_line == per_line - 1 || i + 1 == n) t += "\n";
  }
  return t;
}

// The text with CRLF line ends.
inline std::string With_Crlf(const std::string& text) {
  std::string t;
  for (char c : text) {
    if (c == '\n') t += '\r';
    t += c;
  }
  return t;
}

}  // namespace Console_Test
