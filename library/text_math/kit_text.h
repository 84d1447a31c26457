// The library's kit of small text helpers: trimming by a named blank rule,
// cutting and padding to a field width, splitting at a separator.
//
// Every library area uses these instead of a copy of its own.  Views into a
// text stay inside it: an empty result of a trim still points into the text
// it came from (the format layer copies texts by their data pointer).
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ORBX_Kit {

// ---------------------------------------------------------------------------
// Blank rules: the characters a text treats as blanks
// ---------------------------------------------------------------------------

// The suite's texts: only the space is a blank (a tab is an ordinary
// character).
inline constexpr std::string_view Spaces = " ";
// Texts typed by users into table look-ups, where a tab counts as a blank.
inline constexpr std::string_view Spaces_And_Tabs = " \t";
// Fixed text fields of binary blocks: a field that was never set holds NUL
// bytes.
inline constexpr std::string_view Spaces_And_Nuls{" \0", 2};

constexpr std::string_view Trim_Left(std::string_view s, std::string_view blanks = Spaces) {
  const std::size_t k = s.find_first_not_of(blanks);
  return k == std::string_view::npos ? s.substr(0, 0) : s.substr(k);
}

constexpr std::string_view Trim_Right(std::string_view s, std::string_view blanks = Spaces) {
  const std::size_t k = s.find_last_not_of(blanks);
  return k == std::string_view::npos ? s.substr(0, 0) : s.substr(0, k + 1);
}

constexpr std::string_view Trim(std::string_view s, std::string_view blanks = Spaces) {
  return Trim_Right(Trim_Left(s, blanks), blanks);
}

constexpr bool Is_Blank(std::string_view s, std::string_view blanks = Spaces) {
  return s.find_first_not_of(blanks) == std::string_view::npos;
}

// A line of a free-format file (keywords, names and numbers between
// blanks), where users' editors put tabs for blanks: each tab becomes one
// blank.  Fixed-column files keep their tabs (a tab there is no column
// count).
inline std::string& Tabs_To_Blanks(std::string& line) {
  for (char& c : line)
    if (c == '\t') c = ' ';
  return line;
}

// The text without any of its blanks (inner ones too).
inline std::string Without_Blanks(std::string_view s, std::string_view blanks = Spaces) {
  std::string r;
  r.reserve(s.size());
  for (char c : s)
    if (blanks.find(c) == std::string_view::npos) r += c;
  return r;
}

// ---------------------------------------------------------------------------
// Field widths
// ---------------------------------------------------------------------------

// The first `width` characters: what a fixed field of that width keeps of a
// text written into it.
constexpr std::string_view Cut_To_Width(std::string_view s, std::size_t width) {
  return s.substr(0, width);
}

// The same as a string of its own.
inline std::string Cut_Text(std::string_view s, std::size_t width) {
  return std::string(Cut_To_Width(s, width));
}

// The text as a field of exactly `width` characters: cut, or padded with
// blanks.
inline std::string Padded_To_Width(std::string_view s, std::size_t width) {
  std::string r(Cut_To_Width(s, width));
  r.resize(width, ' ');
  return r;
}

// What a field of `width` characters keeps of a text written into it,
// without its trailing blanks.
constexpr std::string_view Cut_Field(std::string_view s, std::size_t width,
                                     std::string_view blanks = Spaces) {
  return Trim_Right(Cut_To_Width(s, width), blanks);
}

// What a left-adjusted field of `width` characters holds of a text, as text:
// leading blanks dropped, cut to the width, trailing blanks dropped.
constexpr std::string_view Field_Text(std::string_view s, std::size_t width,
                                      std::string_view blanks = Spaces) {
  return Cut_Field(Trim_Left(s, blanks), width, blanks);
}

// ---------------------------------------------------------------------------
// Splitting
// ---------------------------------------------------------------------------

// The pieces of a text between the separators, as they stand (n separators
// give n + 1 pieces, empty ones included).
inline std::vector<std::string_view> Split_At(std::string_view s, char separator) {
  std::vector<std::string_view> pieces;
  for (std::size_t p = 0;;) {
    const std::size_t e = s.find(separator, p);
    if (e == std::string_view::npos) {
      pieces.push_back(s.substr(p));
      return pieces;
    }
    pieces.push_back(s.substr(p, e - p));
    p = e + 1;
  }
}

// The three fields of a triplet such as "x,-y,z+1/2" or "a-b,a+b,c": before
// the first comma, between the first and the last, after the last (the
// middle field is empty when there is one comma).  A text without a comma
// is the field numbered `lone` (0, 1 or 2), the other two empty.
inline std::array<std::string_view, 3> Split_Triplet(std::string_view s, std::size_t lone = 0) {
  std::array<std::string_view, 3> f{};
  const std::size_t first = s.find(',');
  if (first == std::string_view::npos) {
    f[lone < 3 ? lone : 2] = s;
    return f;
  }
  const std::size_t last = s.rfind(',');
  f[0] = s.substr(0, first);
  if (last > first) f[1] = s.substr(first + 1, last - first - 1);
  f[2] = s.substr(last + 1);
  return f;
}

}  // namespace ORBX_Kit
