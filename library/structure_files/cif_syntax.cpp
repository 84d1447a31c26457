// CIF 1.1 tokens: reserved words (data_, loop_, global_, save_, stop_),
// tags, unquoted values, values in single or double quotes (closed by the
// quote followed by white space or the end of the line), text fields
// between lines that begin with ";", and "#" comments.
#include <charconv>
#include <cmath>

#include "orbx_structure_input_internal.h"

namespace ORBX_Structure_Input::Internal {

namespace {

bool Is_Space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// True when word begins with the lower-case prefix, letters in any case.
bool Has_Prefix(std::string_view word, std::string_view prefix) {
  if (word.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const char c = word[i] >= 'A' && word[i] <= 'Z' ? static_cast<char>(word[i] + 32) : word[i];
    if (c != prefix[i]) return false;
  }
  return true;
}

Cif_Token Classify(std::string_view word, int line) {
  if (word[0] == '_') return {Cif_Token_Kind::Tag, word, line, false};
  // Reserved words begin with the letters d, g, l or s and end in "_" or
  // carry a name after it; every other word is a value.
  if (word.size() >= 5 && word.find('_') != std::string_view::npos) {
    if (Has_Prefix(word, "data_")) return {Cif_Token_Kind::Data, word.substr(5), line, false};
    if (word.size() == 7 && Has_Prefix(word, "global_"))
      return {Cif_Token_Kind::Global, {}, line, false};
    if (word.size() == 5 && Has_Prefix(word, "loop_"))
      return {Cif_Token_Kind::Loop, {}, line, false};
    if (Has_Prefix(word, "save_")) return {Cif_Token_Kind::Save, word.substr(5), line, false};
    if (word.size() == 5 && Has_Prefix(word, "stop_"))
      return {Cif_Token_Kind::Stop, {}, line, false};
  }
  return {Cif_Token_Kind::Value, word, line, false};
}

bool Is_Digit(char c) { return c >= '0' && c <= '9'; }

// The text field that opens at line k: text receives the first line's rest
// and the lines up to the next line that begins with ";" (closed) or to
// last (not closed), joined by new lines.  The result is the closing line,
// or last.
int Text_Field(Lines lines, int k, int last, std::string& text, bool& closed) {
  text = std::string(Line(lines, k).substr(1));
  closed = false;
  while (++k <= last) {
    const std::string_view t = Line(lines, k);
    if (!t.empty() && t[0] == ';') {
      closed = true;
      return k;
    }
    text += '\n';
    text += t;
  }
  return last;
}

}  // namespace

bool Cif_Number(std::string_view t, float& value, float& su) {
  value = su = 0.0f;
  // mantissa: [+-] digits [. digits] | [+-] . digits; exponent: e [+-] digits
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  const std::size_t digits_from = i;
  while (i < t.size() && Is_Digit(t[i])) ++i;
  int decimals = 0;
  bool any = i > digits_from;
  if (i < t.size() && t[i] == '.') {
    ++i;
    const std::size_t f = i;
    while (i < t.size() && Is_Digit(t[i])) ++i;
    decimals = static_cast<int>(i - f);
    any = any || decimals > 0;
  }
  if (!any) return false;
  int exponent = 0;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
    const std::size_t e = j;
    while (j < t.size() && Is_Digit(t[j])) ++j;
    if (j == e) return false;
    const auto r =
        std::from_chars(t.data() + (t[i + 1] == '+' ? i + 2 : i + 1), t.data() + j, exponent);
    if (r.ec != std::errc()) return false;
    i = j;
  }
  const std::size_t number_end = i;
  if (i < t.size()) {
    if (t[i] != '(' || t.back() != ')') return false;
    const std::string_view d = t.substr(i + 1, t.size() - i - 2);
    if (d.empty()) return false;
    for (char c : d) {
      if (!Is_Digit(c)) return false;
    }
    double s = 0.0;
    for (char c : d) s = 10.0 * s + (c - '0');
    const int scale = exponent - decimals;
    static constexpr double Powers[] = {1.0, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8};
    su = static_cast<float>(scale <= 0 && scale >= -8 ? s * Powers[-scale]
                                                      : s * std::pow(10.0, scale));
  }
  const char* from = t.data() + (t[0] == '+' ? 1 : 0);
  double v = 0.0;
  const auto r = std::from_chars(from, t.data() + number_end, v);
  if (r.ec != std::errc() || r.ptr != t.data() + number_end) return false;
  value = static_cast<float>(v);
  return std::isfinite(value);
}

bool Cif_Line_Tokens(std::string_view line, int k, std::vector<Cif_Token>& tokens,
                     std::string* error, Open_Quote open_quote) {
  std::size_t i = 0;
  while (i < line.size()) {
    if (Is_Space(line[i])) {
      ++i;
      continue;
    }
    const char c = line[i];
    if (c == '#') break;
    if (c == '\'' || c == '"') {
      std::size_t j = i + 1;
      while (j < line.size() &&
             !(line[j] == c && (j + 1 == line.size() || Is_Space(line[j + 1])))) {
        ++j;
      }
      if (j >= line.size() && open_quote == Open_Quote::Plain_Word) {
        j = i;
        while (j < line.size() && !Is_Space(line[j])) ++j;
        tokens.push_back({Cif_Token_Kind::Value, line.substr(i, j - i), k, false});
        i = j;
        continue;
      }
      if (j >= line.size()) {
        if (error)
          *error = std::string("Quoted value without its closing ") + (c == '"' ? "\"" : "'");
        return false;
      }
      tokens.push_back({Cif_Token_Kind::Value, line.substr(i + 1, j - i - 1), k, true, c});
      i = j + 1;
      continue;
    }
    std::size_t j = i;
    while (j < line.size() && !Is_Space(line[j])) ++j;
    tokens.push_back(Classify(line.substr(i, j - i), k));
    i = j;
  }
  return true;
}

int Cif_Tokens_At(Lines lines, int k, int last, std::deque<std::string>& text_fields,
                  std::vector<Cif_Token>& tokens, std::string& error, int& error_line,
                  Open_Quote open_quote) {
  std::string_view line = Line(lines, k);
  if (!line.empty() && line[0] == ';') {
    // A text field runs to the next line that begins with ";"; its value
    // is the text between, the first line's rest included.
    std::string text;
    bool closed = false;
    const int start = k;
    k = Text_Field(lines, k, last, text, closed);
    text_fields.push_back(std::move(text));
    tokens.push_back({Cif_Token_Kind::Value, text_fields.back(), start, true, ';'});
    if (!closed) {
      error = "Text field opened by \";\" is not closed";
      error_line = start;
      return k;
    }
    line = Line(lines, k).substr(1);  // the closing line goes on after its ";"
  }
  if (!Cif_Line_Tokens(line, k, tokens, &error, open_quote)) error_line = k;
  return k;
}

void Cif_Tokens(Lines lines, int first, int last, std::deque<std::string>& text_fields,
                std::string& error, int& error_line, const std::function<void(Cif_Token&)>& sink) {
  error.clear();
  error_line = 0;
  last = std::min<int>(last, static_cast<int>(lines.size()));
  std::vector<Cif_Token> tokens;
  for (int k = std::max(first, 1); k <= last; ++k) {
    tokens.clear();
    k = Cif_Tokens_At(lines, k, last, text_fields, tokens, error, error_line);
    for (Cif_Token& t : tokens) sink(t);
    if (error_line) return;
  }
}

}  // namespace ORBX_Structure_Input::Internal
