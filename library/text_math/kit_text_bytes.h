// Telling a line of text from bytes of another kind: a reader of a text
// format that is given a binary file (a map, a picture, random data) says
// so and names the line, instead of reading its bytes as empty lines or
// numbers.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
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

// Why a file is no text of the kind a program reads, told in words that
// name what was expected (`kind`: "a scene file", "a Fourier control
// file"): its first line of binary bytes, or a file of no line with more
// than blanks.  A reader that took an empty file would replace the job on
// show with a blank one without a word.
struct Text_Fault {
  std::size_t line = 0;  // from 1; 0 when the fault is the file as a whole
  std::string reason;
  // "junk.smb, line 2: binary data, ...", or "t.inp: an empty file, ...".
  std::string Named(std::string_view file) const {
    return std::string(file) + (line > 0 ? ", line " + std::to_string(line) : std::string()) +
           ": " + reason;
  }
};

template <class Lines>
std::optional<Text_Fault> Text_Fault_Of(const Lines& lines, std::string_view kind) {
  bool blank = true;
  std::size_t number = 0;
  for (const auto& each : lines) {
    const std::string_view line(each);
    ++number;
    if (Holds_Binary_Bytes(line))
      return Text_Fault{number, "binary data, not the text of " + std::string(kind)};
    if (line.find_first_not_of(" \t\r\v\f") != std::string_view::npos) blank = false;
  }
  if (blank) return Text_Fault{0, "an empty file, not " + std::string(kind)};
  return std::nullopt;
}

// A file that one of the suite's writers made (its first line with more
// than blanks is that writer's `first` line) and that holds no line whose
// first word begins with `last_word` (in any case), the line the writer
// ends it with: cut short, as an interrupted copy or a full disk leaves a
// file, its last values lost or cut.  Files written by hand, which need not
// begin with the writer's line, are not judged.
template <class Lines>
std::optional<Text_Fault> Cut_Short_Fault_Of(const Lines& lines, std::string_view first,
                                             std::string_view last_word, std::string_view kind) {
  constexpr std::string_view Blanks = " \t\r\v\f";
  const auto trimmed = [Blanks](std::string_view t) {
    const std::size_t a = t.find_first_not_of(Blanks);
    if (a == std::string_view::npos) return std::string_view{};
    return t.substr(a, t.find_last_not_of(Blanks) - a + 1);
  };
  const auto begins_with = [](std::string_view t, std::string_view word) {
    if (t.size() < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
      const auto a = static_cast<unsigned char>(t[i]), b = static_cast<unsigned char>(word[i]);
      if ((a >= 'A' && a <= 'Z' ? a + 32 : a) != (b >= 'A' && b <= 'Z' ? b + 32 : b)) return false;
    }
    return true;
  };
  std::size_t number = 0, last_text = 0;
  for (const auto& each : lines) {
    const std::string_view line = trimmed(std::string_view(each));
    ++number;
    if (line.empty()) continue;
    if (last_text == 0 && line != trimmed(first)) return std::nullopt;
    last_text = number;
    if (begins_with(line, last_word)) return std::nullopt;
  }
  if (last_text == 0) return std::nullopt;
  return Text_Fault{last_text, "cut short: the file stops here, without the " +
                                   std::string(last_word) + " line " + std::string(kind) +
                                   " ends with"};
}

}  // namespace ORBX_Kit
