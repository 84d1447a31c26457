// CIF items found by a text search of the lines: the document layer of the
// structure readers.  Each tag is looked for on its own and only the lines
// around it are split into tokens, so that a line the grammar refuses
// elsewhere (an unquoted symbol of several words, an unclosed quote, a lone
// ";") hides no other item of the file.
#include <algorithm>

#include "orbx_structure_input_internal.h"

namespace ORBX_Structure_Input::Internal {

namespace {

// A cheap test before a line is split into tokens: the line holds the tag
// (which begins with "_"), letters in any case.  The rows of a large loop
// hold no "_" at all.
bool Holds_Tag(std::string_view line, std::string_view tag) {
  for (std::size_t i = line.find('_'); i != std::string_view::npos; i = line.find('_', i + 1)) {
    if (line.size() - i < tag.size()) return false;
    if (Starts_With_Nocase(line.substr(i, tag.size()), tag)) return true;
  }
  return false;
}

struct Line_Tokens {
  int line = 0;
  std::vector<Cif_Token> tokens;
  bool whole = true;  // false: a quote that is not closed cut the line short
};

Line_Tokens Tokens_Of(Lines lines, int k) {
  Line_Tokens t;
  t.line = k;
  t.whole = Cif_Line_Tokens(Line(lines, k), k, t.tokens);
  return t;
}

// A token and the tokens of its line.
struct Token_Place {
  Line_Tokens at;
  std::size_t index = 0;
};

std::optional<Token_Place> Find_Tag(Lines lines, int first, int last, std::string_view tag) {
  for (int k = std::max(first, 1); k <= last; ++k) {
    if (!Holds_Tag(Line(lines, k), tag)) continue;
    Line_Tokens t = Tokens_Of(lines, k);
    for (std::size_t i = 0; i < t.tokens.size(); ++i) {
      const Cif_Token& w = t.tokens[i];
      if (w.kind == Cif_Token_Kind::Tag && w.text.size() == tag.size() &&
          Starts_With_Nocase(w.text, tag)) {
        return Token_Place{std::move(t), i};
      }
    }
  }
  return std::nullopt;
}

// The loop_ whose header holds the tag at place: only tags stand between
// them, on the tag's line and the lines above (blank and comment lines
// hold no token).
std::optional<Token_Place> Loop_Head(Lines lines, int first, const Token_Place& place) {
  Line_Tokens t = place.at;
  std::size_t i = place.index;
  for (;;) {
    while (i-- > 0) {
      const Cif_Token_Kind kind = t.tokens[i].kind;
      if (kind == Cif_Token_Kind::Loop) return Token_Place{std::move(t), i};
      if (kind != Cif_Token_Kind::Tag) return std::nullopt;
    }
    if (t.line <= std::max(first, 1)) return std::nullopt;
    t = Tokens_Of(lines, t.line - 1);
    i = t.tokens.size();
  }
}

Cif_Value Value_Of(const Cif_Token& t, int tag_line) {
  return {t.text, t.quoted, t.line, tag_line, t.quote};
}

// How the lines of a loop's rows are read: as the grammar gives them, or
// as the atoms' rows are read (Atom_Rows): a line that begins with "?"
// where a row would begin is passed over, as old writers put one there
// for a row they had nothing for, and a quote not closed on its line is
// part of a plain word.
enum class Row_Lines { Grammar, Atom_Rows };

bool Begins_With_Unknown(std::string_view line) {
  const std::string_view t = Trim_Left(line, ORBX_Kit::Spaces_And_Tabs);
  return !t.empty() && t[0] == '?';
}

// The loop whose loop_ token stands at head: its tags, then its values up to
// the next tag or reserved word, or to last.  fault (when given) receives
// what makes its rows unsure: a quote (read by the grammar) or a text field
// not closed in them (its line), else a last row cut short (the loop's line).
Cif_Loop Read_Loop(Lines lines, const Token_Place& head, int last,
                   std::deque<std::string>& text_fields, Cif_Loop_Fault* fault = nullptr,
                   Row_Lines row_lines = Row_Lines::Grammar) {
  Cif_Loop l;
  l.line = head.at.line;
  bool in_rows = false;
  // False at the token that ends the loop.
  auto take = [&](const Cif_Token& t) {
    if (t.kind == Cif_Token_Kind::Tag && !in_rows) {
      l.tags.push_back(Lower(t.text));
      return true;
    }
    if (t.kind != Cif_Token_Kind::Value || l.tags.empty()) return false;
    if (!in_rows) {
      // Rows usually take a line each: room for the rest of the lines
      // spares the copies of a growing array of a large loop.
      const std::size_t rows = static_cast<std::size_t>(std::max(last - t.line + 1, 1));
      l.values.reserve(std::min<std::size_t>(rows * l.tags.size(), 1u << 22));
    }
    in_rows = true;
    l.values.push_back(Value_Of(t, 0));
    return true;
  };
  bool open = true;
  for (std::size_t i = head.index + 1; open && i < head.at.tokens.size(); ++i) {
    open = take(head.at.tokens[i]);
  }
  const bool atom_rows = row_lines == Row_Lines::Atom_Rows;
  std::vector<Cif_Token> tokens;
  for (int k = head.at.line + 1; open && k <= last; ++k) {
    const bool row_begins = !l.tags.empty() && l.values.size() % l.tags.size() == 0;
    if (atom_rows && row_begins && Begins_With_Unknown(Line(lines, k))) continue;
    tokens.clear();
    std::string error;
    int error_line = 0;
    k = Cif_Tokens_At(lines, k, last, text_fields, tokens, error, error_line,
                      atom_rows ? Open_Quote::Plain_Word : Open_Quote::Error);
    for (std::size_t i = 0; open && i < tokens.size(); ++i) open = take(tokens[i]);
    if (error_line && open && fault && fault->line == 0) *fault = {error, error_line};
  }
  if (fault && fault->line == 0 && !l.tags.empty() && l.values.size() % l.tags.size() != 0) {
    *fault = {"Loop of " + std::to_string(l.tags.size()) + " tags holds " +
                  std::to_string(l.values.size()) + " values, not whole rows",
              l.line};
  }
  return l;
}

}  // namespace

const Cif_Value* Cif_Found::One() const {
  if (values.empty() || (!looped && values.size() != 1)) return nullptr;
  return &values.front();
}

Cif_Found Find_Cif_Tag(Lines lines, int first, int last, std::string_view tag,
                       std::deque<std::string>& text_fields) {
  Cif_Found found;
  last = std::min<int>(last, static_cast<int>(lines.size()));
  const std::optional<Token_Place> place = Find_Tag(lines, first, last, tag);
  if (!place) return found;
  found.line = place->at.line;
  if (const std::optional<Token_Place> head = Loop_Head(lines, first, *place)) {
    found.looped = true;
    const Cif_Loop l = Read_Loop(lines, *head, last, text_fields);
    const int c = l.Column(Lower(tag));
    for (int r = 0; c >= 0 && r < l.Rows(); ++r) found.values.push_back(l.At(r, c));
    return found;
  }
  auto take_words = [&](const std::vector<Cif_Token>& tokens, std::size_t from) {
    for (std::size_t i = from; i < tokens.size() && tokens[i].kind == Cif_Token_Kind::Value; ++i) {
      found.values.push_back(Value_Of(tokens[i], found.line));
    }
  };
  if (place->index + 1 < place->at.tokens.size()) {
    take_words(place->at.tokens, place->index + 1);
    return found;
  }
  // A quote opened after the tag and not closed: no value, rather than the
  // next line's.
  if (!place->at.whole) return found;
  std::vector<Cif_Token> tokens;
  for (int k = found.line + 1; k <= last; ++k) {
    std::string error;
    int error_line = 0;
    Cif_Tokens_At(lines, k, last, text_fields, tokens, error, error_line);
    if (!tokens.empty() || error_line) break;  // not only a blank or comment line
  }
  take_words(tokens, 0);
  return found;
}

bool Find_Cif_Loop(Lines lines, int first, int last, std::string_view tag,
                   std::deque<std::string>& text_fields, Cif_Loop& loop, Cif_Loop_Fault* fault) {
  last = std::min<int>(last, static_cast<int>(lines.size()));
  const std::optional<Token_Place> place = Find_Tag(lines, first, last, tag);
  if (!place) return false;
  const std::optional<Token_Place> head = Loop_Head(lines, first, *place);
  if (!head) return false;
  loop = Read_Loop(lines, *head, last, text_fields, fault, Row_Lines::Atom_Rows);
  return true;
}

std::vector<std::pair<int, int>> Cif_Block_Lines(Lines lines, int count) {
  count = Clamped_Count(count, lines);
  std::vector<std::pair<int, int>> blocks;
  for (int k = 1; k <= count; ++k) {
    const std::string_view s = Trim_Left(Line(lines, k), ORBX_Kit::Spaces_And_Tabs);
    const std::string_view word = s.substr(0, s.find_first_of(ORBX_Kit::Spaces_And_Tabs));
    const bool data = Starts_With_Nocase(word, "data_");
    const bool global = (word.size() == 7 && Starts_With_Nocase(word, "global_")) ||
                        Starts_With_Nocase(word, "data_global");
    if (!data && !global) continue;
    // Blocks of global data before the first structure are no phase.
    if (blocks.empty() && global) continue;
    if (!blocks.empty()) blocks.back().second = k - 1;
    blocks.emplace_back(k, count);
  }
  if (blocks.empty()) blocks.emplace_back(1, count);
  return blocks;
}

}  // namespace ORBX_Structure_Input::Internal
