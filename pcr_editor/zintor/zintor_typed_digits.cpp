// The digits a user typed in the control file beyond those its writer
// writes.  The writer gives every value a fixed number of decimals (an
// occupancy F10.5), so a file read and saved unedited would lose the
// sixth decimal of an occupancy typed 0.020833.  After a reading, each line
// of the writer's text is paired with the file's line that holds the same
// values; where the file's value has more decimals and rounds to the
// writer's, the file's digits are kept for that line, right-aligned in the
// writer's field.  Save then writes those digits wherever the writer's
// line is still the same: the values of that line were not edited (an
// edit that does not change the writer's digits is none, as the dialogs
// show the writer's digits).
#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zintor/zintor_files.h"

namespace Zintor {

namespace {

// How far ahead of the last pair the file's line of a writer's line is
// looked for: the lines the writer adds or drops (defaults, comments) are
// few and together.
constexpr std::size_t Look_Ahead = 40;

struct Token {
  std::size_t first = 0, end = 0;  // [first, end) of the line
};

std::vector<Token> Tokens_Of(std::string_view line) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i == line.size()) break;
    const std::size_t first = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    tokens.push_back({first, i});
  }
  return tokens;
}

// The decimals of a number in fixed notation (a sign, digits, one point),
// -1 for any other text.
int Fixed_Decimals(std::string_view t) {
  std::size_t i = t.starts_with('-') || t.starts_with('+') ? 1 : 0;
  int digits = 0, decimals = -1;
  for (; i < t.size(); ++i) {
    if (t[i] >= '0' && t[i] <= '9') {
      ++digits;
      if (decimals >= 0) ++decimals;
    } else if (t[i] == '.' && decimals < 0) {
      decimals = 0;
    } else {
      return -1;
    }
  }
  return digits > 0 ? decimals : -1;
}

bool Number_Of(std::string_view t, double& value) {
  if (t.starts_with('+')) t.remove_prefix(1);
  const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
  return error == std::errc() && end == t.data() + t.size();
}

// The writer's line with the file's digits, when the file's line holds the
// same values: the writer's line itself when no value has digits more;
// nothing when the lines hold other values or other words.
std::optional<std::string> Paired(const std::string& written, std::string_view typed) {
  const std::vector<Token> w = Tokens_Of(written), t = Tokens_Of(typed);
  if (w.size() != t.size()) return std::nullopt;
  std::string kept = written;
  for (std::size_t k = 0; k < w.size(); ++k) {
    const std::string_view a = std::string_view(written).substr(w[k].first, w[k].end - w[k].first);
    const std::string_view b = typed.substr(t[k].first, t[k].end - t[k].first);
    if (a == b) continue;
    double va = 0.0, vb = 0.0;
    if (!Number_Of(a, va) || !Number_Of(b, vb)) return std::nullopt;
    if (va == vb) continue;
    const int decimals = Fixed_Decimals(a);
    if (decimals < 0 || Fixed_Decimals(b) <= decimals) return std::nullopt;
    // The writer rounds the single-precision value read from the file's
    // digits: they differ from its text by half its last digit at most.
    const double half = 0.5 * std::pow(10.0, -decimals);
    if (std::abs(va - vb) > half * (1.0 + 1e-6) + std::abs(va) * 1.2e-7) return std::nullopt;
    // Right-aligned where the writer's number ends, a blank after the
    // value before it; digits that do not fit stay the writer's.
    const std::size_t room = w[k].end - (k == 0 ? 0 : w[k - 1].end + 1);
    if (b.size() > room) continue;
    kept.replace(w[k].first, w[k].end - w[k].first, w[k].end - w[k].first, ' ');
    kept.replace(w[k].end - b.size(), b.size(), b);
  }
  return kept;
}

bool Holds_Values(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t");
  return first != std::string_view::npos && line[first] != '!';
}

std::vector<std::string> Lines_Of(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    lines.emplace_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

}  // namespace

std::vector<Typed_Line> Typed_Lines(std::span<const std::string> file_lines,
                                    std::string_view written_text) {
  std::vector<std::string_view> typed;
  for (const std::string& line : file_lines)
    if (Holds_Values(line)) typed.push_back(line);
  std::vector<Typed_Line> kept;
  std::size_t next = 0;
  for (const std::string& line : Lines_Of(written_text)) {
    if (!Holds_Values(line)) continue;
    for (std::size_t k = next; k < typed.size() && k <= next + Look_Ahead; ++k)
      if (const std::optional<std::string> pair = Paired(line, typed[k])) {
        if (*pair != line) kept.push_back({line, *pair});
        next = k + 1;
        break;
      }
  }
  return kept;
}

std::string With_Typed_Lines(std::string_view written_text, const std::vector<Typed_Line>& typed,
                             std::vector<Typed_Line>* used) {
  if (used) used->clear();
  std::string text;
  std::size_t next = 0;
  for (const std::string& line : Lines_Of(written_text)) {
    std::size_t k = next;
    while (k < typed.size() && typed[k].written != line) ++k;
    if (k < typed.size()) {
      text += typed[k].kept;
      if (used) used->push_back(typed[k]);
      next = k + 1;
    } else {
      text += line;
    }
    text += '\n';
  }
  return text;
}

}  // namespace Zintor
