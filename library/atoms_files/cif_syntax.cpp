// CIF 1.1 tokens: reserved words (data_, loop_, global_, save_, stop_),
// tags, unquoted values, values in single or double quotes (closed by the
// quote followed by white space or the end of the line), text fields
// between lines that begin with ";", and "#" comments.
#include "orbx_structure_input_internal.h"

namespace ORBX_Structure_Input::Internal {

namespace {

bool Is_Space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

Cif_Token Classify(std::string word, int line) {
  const std::string low = Lower(word);
  if (low.rfind("data_", 0) == 0) return {Cif_Token_Kind::Data, word.substr(5), line, false};
  if (low == "global_") return {Cif_Token_Kind::Global, std::string(), line, false};
  if (low == "loop_") return {Cif_Token_Kind::Loop, std::string(), line, false};
  if (low.rfind("save_", 0) == 0) return {Cif_Token_Kind::Save, word.substr(5), line, false};
  if (low == "stop_") return {Cif_Token_Kind::Stop, std::string(), line, false};
  if (word[0] == '_') return {Cif_Token_Kind::Tag, std::move(word), line, false};
  return {Cif_Token_Kind::Value, std::move(word), line, false};
}

}  // namespace

std::vector<Cif_Token> Cif_Tokens(Lines lines, int first, int last, std::string& error,
                                  int& error_line) {
  std::vector<Cif_Token> tokens;
  error.clear();
  error_line = 0;
  last = std::min<int>(last, static_cast<int>(lines.size()));
  for (int k = std::max(first, 1); k <= last; ++k) {
    const std::string_view s = Line(lines, k);
    std::size_t i = 0;
    if (!s.empty() && s[0] == ';') {
      // A text field runs to the next line that begins with ";"; its value
      // is the text between, the first line's rest included.
      std::string text(s.substr(1));
      const int start = k;
      bool closed = false;
      while (++k <= last) {
        const std::string_view t = Line(lines, k);
        if (!t.empty() && t[0] == ';') {
          closed = true;
          break;
        }
        text += '\n';
        text += t;
      }
      if (!closed) {
        error = "Text field opened by \";\" is not closed";
        error_line = start;
        return tokens;
      }
      tokens.push_back({Cif_Token_Kind::Value, std::move(text), start, true});
      i = 1;  // the closing line goes on after its ";"
    }
    const std::string_view line = Line(lines, k);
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
        if (j >= line.size()) {
          error = std::string("Quoted value without its closing ") + (c == '"' ? "\"" : "'");
          error_line = k;
          return tokens;
        }
        tokens.push_back(
            {Cif_Token_Kind::Value, std::string(line.substr(i + 1, j - i - 1)), k, true});
        i = j + 1;
        continue;
      }
      std::size_t j = i;
      while (j < line.size() && !Is_Space(line[j])) ++j;
      tokens.push_back(Classify(std::string(line.substr(i, j - i)), k));
      i = j;
    }
  }
  return tokens;
}

}  // namespace ORBX_Structure_Input::Internal
