// Test support: the forms in which users' text files reach the programs.
// Files come from Windows machines, editors and other programs: CRLF line
// ends, a lone CR, a UTF-8 byte-order mark, trailing blanks, no newline at
// the end, tabs for blanks, comment and blank lines, keywords in any case,
// very long lines.  Each variant is a rewriting of a good file's text; a
// program's table test runs the real program on the good file and on each
// variant, and expects either the good file's results or a clear stop.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace Text_Variants {

using Rewrite = std::function<std::string(const std::string&)>;

struct Variant {
  std::string name;
  Rewrite rewrite;
};

// The lines of a text, without their line ends (a last line without its
// newline is still a line).
inline std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(from, end - from));
    from = end + 1;
  }
  return lines;
}

inline std::string Join(const std::vector<std::string>& lines) {
  std::string t;
  for (const std::string& l : lines) t += l + "\n";
  return t;
}

// Every line (number from 1) rewritten by `line`.
inline std::string Each_Line(const std::string& text,
                             const std::function<std::string(const std::string&, int)>& line) {
  std::vector<std::string> lines = Split(text);
  for (std::size_t i = 0; i < lines.size(); ++i) lines[i] = line(lines[i], static_cast<int>(i + 1));
  return Join(lines);
}

inline std::string Replace_All(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

inline std::string Crlf(const std::string& text) { return Replace_All(text, "\n", "\r\n"); }
// Line ends of a lone carriage return (the old Macintosh convention).
inline std::string Lone_Cr(const std::string& text) { return Replace_All(text, "\n", "\r"); }
inline std::string Byte_Order_Mark(const std::string& text) { return "\xEF\xBB\xBF" + text; }
inline std::string No_Final_Newline(const std::string& text) {
  std::string t = text;
  while (!t.empty() && t.back() == '\n') t.pop_back();
  return t;
}
// Blanks and a tab after every line that holds something.
inline std::string Trailing_Blanks(const std::string& text) {
  return Each_Line(text, [](const std::string& l, int) { return l.empty() ? l : l + "   \t "; });
}
// Every run of blanks between two words of the lines where `where` holds
// replaced by one tab (leading blanks kept).
inline std::string Tabs_Between_Words(const std::string& text,
                                      const std::function<bool(const std::string&)>& where) {
  return Each_Line(text, [&](const std::string& l, int) {
    if (!where(l)) return l;
    std::string out;
    std::size_t i = 0;
    while (i < l.size() && l[i] == ' ') out += l[i++];
    while (i < l.size()) {
      if (l[i] != ' ') {
        out += l[i++];
        continue;
      }
      std::size_t j = i;
      while (j < l.size() && l[j] == ' ') ++j;
      if (j < l.size()) out += '\t';
      i = j;
    }
    return out;
  });
}
// The lines where `where` holds that hold a word indented by one tab (in
// place of their leading blanks, if any).
inline std::string Leading_Tab(const std::string& text,
                               const std::function<bool(const std::string&)>& where) {
  return Each_Line(text, [&](const std::string& l, int) {
    const std::size_t word = l.find_first_not_of(' ');
    if (!where(l) || word == std::string::npos) return l;
    return "\t" + l.substr(word);
  });
}
// The first word of the lines where `where` holds in upper, lower or mixed
// case ("mIxEd").
enum class Letter_Case { Upper, Lower, Mixed };
inline std::string Word_Case(const std::string& word, Letter_Case c) {
  std::string w = word;
  for (std::size_t i = 0; i < w.size(); ++i) {
    const unsigned char u = static_cast<unsigned char>(w[i]);
    const bool up = c == Letter_Case::Upper || (c == Letter_Case::Mixed && i % 2 == 1);
    w[i] = static_cast<char>(up ? std::toupper(u) : std::tolower(u));
  }
  return w;
}
inline std::string First_Word_Case(const std::string& text, Letter_Case c,
                                   const std::function<bool(const std::string&)>& where) {
  return Each_Line(text, [&](const std::string& l, int) {
    if (!where(l)) return l;
    const std::size_t a = l.find_first_not_of(" \t");
    if (a == std::string::npos) return l;
    std::size_t b = l.find_first_of(" \t", a);
    if (b == std::string::npos) b = l.size();
    return l.substr(0, a) + Word_Case(l.substr(a, b - a), c) + l.substr(b);
  });
}
// `extra` inserted after the lines where `where` holds.
inline std::string Insert_After(const std::string& text, const std::string& extra,
                                const std::function<bool(const std::string&, int)>& where) {
  std::vector<std::string> out;
  int n = 0;
  for (const std::string& l : Split(text)) {
    out.push_back(l);
    if (where(l, ++n)) out.push_back(extra);
  }
  return Join(out);
}

// The variants that no reader of lines may tell from the good file.
inline std::vector<Variant> Line_End_Variants() {
  return {
      {"crlf", Crlf},
      {"byte_order_mark", Byte_Order_Mark},
      {"byte_order_mark_crlf", [](const std::string& t) { return Byte_Order_Mark(Crlf(t)); }},
      {"trailing_blanks", Trailing_Blanks},
      {"no_final_newline", No_Final_Newline},
      {"crlf_no_final_newline", [](const std::string& t) { return No_Final_Newline(Crlf(t)); }},
  };
}

// Every byte of a file ("" for a missing one).
inline std::string File_Text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The files of a run on a variant hold what those of the run on the good
// file hold, line by line, but for the lines where `varies` holds (dates,
// times, the echo of the input), which both lose before they are compared;
// with `any_case` letters compare in any case (a variant of keywords in
// another case, echoed).
inline void Expect_Same_Files(const std::filesystem::path& good, const std::filesystem::path& variant,
                              const std::vector<std::string>& files,
                              const std::function<bool(const std::string&)>& varies = nullptr,
                              bool any_case = false) {
  const auto kept = [&](const std::filesystem::path& path) {
    std::vector<std::string> lines;
    for (std::string& l : Split(File_Text(path))) {
      if (varies && varies(l)) continue;
      if (any_case)
        for (char& c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      lines.push_back(std::move(l));
    }
    return lines;
  };
  for (const std::string& f : files) {
    SCOPED_TRACE(f);
    ASSERT_TRUE(std::filesystem::exists(variant / f));
    const std::vector<std::string> want = kept(good / f), got = kept(variant / f);
    for (std::size_t i = 0; i < std::min(want.size(), got.size()); ++i)
      if (got[i] != want[i]) {
        ADD_FAILURE() << "compared line " << i + 1 << ":\n  good:    " << want[i] << "\n  variant: " << got[i];
        break;
      }
    EXPECT_EQ(got.size(), want.size());
  }
}

// One row of a program's table: a variant, and whether the program reads
// it as the plain file (otherwise it stops, saying so).
struct Case {
  Variant variant;
  bool reads;
};

inline bool Every_Line(const std::string&) { return true; }

// What a keyword file allows: which lines may have tabs for blanks, or a
// tab before their first word; the comment lines it takes and where, and
// where blank lines; which lines open with a keyword (that reads in any
// case; null: keywords of one case only) and whether the plain file's are
// in capitals already.
struct Keyword_File {
  std::function<bool(const std::string&)> tabs = Every_Line;
  std::function<bool(const std::string&)> leading_tab = Every_Line;
  std::string comment = "! ";
  std::function<bool(const std::string&, int)> comment_after = [](const std::string&, int n) {
    return n % 3 == 1;
  };
  std::function<bool(const std::string&, int)> blank_after = [](const std::string&, int n) {
    return n % 4 == 2;
  };
  std::function<bool(const std::string&)> keyword = nullptr;
  bool capitals = false;
  // The reader takes lone-CR line ends (the file read whole, or CIF).
  bool lone_cr_reads = false;
};

// The rows every keyword file has: the line-end variants, tabs, a leading
// tab, comment lines (one of them very long) and blank lines, keywords in
// other cases (all read as the plain file), and line ends of a lone CR
// (one line to a reader of records: it stops).
inline std::vector<Case> Keyword_File_Cases(const Keyword_File& f) {
  std::vector<Case> cases;
  for (const Variant& v : Line_End_Variants()) cases.push_back({v, true});
  if (f.tabs) cases.push_back({{"tabs", [=](const std::string& t) { return Tabs_Between_Words(t, f.tabs); }}, true});
  if (f.leading_tab)
    cases.push_back({{"leading_tab", [=](const std::string& t) { return Leading_Tab(t, f.leading_tab); }}, true});
  if (!f.comment.empty())
    cases.push_back({{"comment_lines", [=](const std::string& t) {
                        return Insert_After(t, f.comment + std::string(300, '-'), f.comment_after);
                      }},
                     true});
  if (f.blank_after)
    cases.push_back({{"blank_lines", [=](const std::string& t) { return Insert_After(t, "", f.blank_after); }}, true});
  if (f.keyword) {
    std::vector<std::pair<std::string, Letter_Case>> kinds = {{"lower_case", Letter_Case::Lower},
                                                              {"mixed_case", Letter_Case::Mixed}};
    if (!f.capitals) kinds.push_back({"upper_case", Letter_Case::Upper});
    for (const auto& [name, letters] : kinds)
      cases.push_back({{name, [=, l = letters](const std::string& t) { return First_Word_Case(t, l, f.keyword); }}, true});
  }
  cases.push_back({{"lone_cr", Lone_Cr}, f.lone_cr_reads});
  return cases;
}

// `check` on every case with its text, under the case's name; a variant
// must change the plain text.
inline void For_Each_Case(const std::vector<Case>& cases, const std::string& plain,
                          const std::function<void(const Case&, const std::string& text)>& check) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variant.name);
    const std::string text = c.variant.rewrite(plain);
    EXPECT_NE(text, plain);
    check(c, text);
  }
}

// The outputs of a run on the file of code `code` renamed to those of
// `stem` (the names of the plain run: `outputs`, each `stem` and a suffix).
inline void Rename_Outputs(const std::filesystem::path& dir, const std::string& code,
                           const std::string& stem, const std::vector<std::string>& outputs) {
  for (const std::string& f : outputs) {
    const std::filesystem::path from = dir / (code + f.substr(stem.size()));
    ASSERT_TRUE(std::filesystem::exists(from)) << from;
    std::filesystem::rename(from, dir / f);
  }
}

// A file name with a blank and letters beyond ASCII, for a program's main
// input.
inline std::string Awkward_Name(const std::string& stem) { return "my files \xC3\xA9t\xC3\xA9 " + stem; }

}  // namespace Text_Variants
