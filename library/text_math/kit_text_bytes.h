// Telling a line of text from bytes of another kind: a reader of a text
// format that is given a binary file (a map, a picture, random data) says
// so and names the line, instead of reading its bytes as empty lines or
// numbers.
#pragma once

#include <cstddef>
#include <string_view>

namespace ORBX_Kit {

// True when the line holds a byte that no text file of the suite's formats
// has: a NUL or another control character other than tab, carriage
// return, line feed, vertical tab and form feed, or DEL.  Bytes above 127
// (UTF-8, Latin-1) are text.
constexpr bool Holds_Binary_Bytes(std::string_view line) {
  for (const char ch : line) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c < 0x20 && c != '\t' && c != '\r' && c != '\n' && c != '\v' && c != '\f') || c == 0x7F)
      return true;
  }
  return false;
}

}  // namespace ORBX_Kit
