// The read-back guard of the writers that replace a file their reader reads.
#include "text_math/read_back_guard.h"

#include <algorithm>

#include "text_math/file_units.h"
#include "text_math/format_io.h"

namespace Read_Back_Guard {

namespace {

// Tabs split words here, while Items_Of splits at blanks only, so a tab stays inside an item.
bool Separates(char c) { return c == ' ' || c == '!' || c == '/' || c == '\t'; }

// Columns (from 1) of the runs of characters of `line` that `inside` accepts.
template <class F>
std::vector<Field_Place> Runs(std::string_view line, F inside) {
  std::vector<Field_Place> runs;
  for (std::size_t i = 0; i < line.size();) {
    if (!inside(line[i])) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < line.size() && inside(line[j])) ++j;
    // The index j is one past the run counted from 0, which equals its last column counted from 1:
    // in "  ab", i = 2 and j = 4 give columns 3 to 4. The line number is left 0 for the caller to
    // fill.
    runs.push_back({0, static_cast<int>(i) + 1, static_cast<int>(j)});
    i = j;
  }
  return runs;
}

// Counts the columns shared by both ranges, ends included. Zero means they touch, and a negative
// value is minus the columns between them: 3..5 against 8..9 gives 5 - 8 + 1 = -2. Heading_Word
// relies on this to rank words that overlap nothing.
int Overlap(const Field_Place& a, int first, int last) {
  return std::min(a.last, last) - std::max(a.first, first) + 1;
}

bool Write_Lines(int unit, std::span<const std::string> lines) {
  for (const std::string& l : lines)
    if (File_Units::Write_Line(unit, l) != 0) return false;
  return true;
}

}  // namespace

// A final newline adds no empty line, but empty lines inside are kept: "a\n\nb\n" gives "a", ""
// and "b". An empty text gives no lines.
std::vector<std::string> Lines_Of(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(at));
      break;
    }
    lines.emplace_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

std::optional<Field_Place> Asterisk_Field(std::span<const std::string> lines, int line) {
  if (line < 1 || line > static_cast<int>(lines.size())) return std::nullopt;
  const auto runs =
      Runs(lines[static_cast<std::size_t>(line - 1)], [](char c) { return c == '*'; });
  if (runs.empty()) return std::nullopt;
  // Runs left the line number 0, so the place is built anew. Later runs are ignored: "12 **** **"
  // gives columns 4 to 7.
  return Field_Place{line, runs.front().first, runs.front().last};
}

std::vector<Field_Place> Items_Of(std::span<const std::string> lines, int line) {
  if (line < 1 || line > static_cast<int>(lines.size())) return {};
  std::vector<Field_Place> items =
      Runs(lines[static_cast<std::size_t>(line - 1)], [](char c) { return c != ' '; });
  for (Field_Place& item : items) item.line = line;
  return items;
}

std::string Heading_Word(std::string_view heading, int first, int last) {
  const auto words = Runs(heading, [](char c) { return !Separates(c); });
  if (words.empty()) return {};
  // The word the columns overlap most; with none overlapped, the nearest.
  const Field_Place* best = &words.front();
  // Starting from the first word's own score lets negative scores compete. Only a strictly higher
  // score wins, so a tie goes to the leftmost word: for columns 9..13, words at 7..10 and 12..14
  // both score 2 and the first is kept. Columns 0..0 pick the first word.
  int best_score = Overlap(*best, first, last);
  for (const Field_Place& w : words) {
    const int score = Overlap(w, first, last);
    if (score > best_score) {
      best = &w;
      best_score = score;
    }
  }
  return std::string(heading.substr(static_cast<std::size_t>(best->first - 1),
                                    static_cast<std::size_t>(best->last - best->first + 1)));
}

std::vector<std::string> Heading_Words(std::string_view heading, int first, int last) {
  std::vector<std::string> over;
  // Words that merely touch the columns score 0 and are left out, so the result can be empty where
  // Heading_Word still names the nearest.
  for (const Field_Place& w : Runs(heading, [](char c) { return !Separates(c); }))
    if (Overlap(w, first, last) > 0)
      over.emplace_back(heading.substr(static_cast<std::size_t>(w.first - 1),
                                       static_cast<std::size_t>(w.last - w.first + 1)));
  return over;
}

std::string Set_Aside_Name(std::string_view file_name) {
  const std::size_t slash = file_name.find_last_of('/');
  const std::size_t dot = file_name.find_last_of('.');
  // A dot before the last slash belongs to a directory: "run.1/data" becomes "run.1/data.new", not
  // "run.new".
  const bool has_extension =
      dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
  return std::string(has_extension ? file_name.substr(0, dot) : file_name) + ".new";
}

std::vector<std::string> Result::Report(std::string_view target) const {
  std::vector<std::string> lines;
  // A text the reader took gives no lines even when its write failed, so callers must check
  // outcome for that.
  if (!refusal) return lines;
  lines.push_back(" => The file written for " + std::string(target) + " does not read back" +
                  (refusal->line > 0 ? Format_IO::Write("(a,i0)", ", at its line ", refusal->line)
                                     : std::string()) +
                  ":");
  if (!refusal->message.empty()) lines.push_back("    " + refusal->message);
  if (place.first > 0) {
    const std::string columns = Format_IO::Write("(a,i0,a,i0,a,i0)", "line ", place.line,
                                                 ", columns ", place.first, "-", place.last);
    lines.push_back(field.empty() ? " => A value does not fit its field (" + columns + ")"
                                  : " => The value of " + field + " does not fit its field (" +
                                        columns + ")");
  } else if (!field.empty()) {
    lines.push_back(" => The value of " + field + " does not fit its field (line " +
                    std::to_string(place.line) + ")");
  }
  if (outcome == Outcome::Not_Opened || outcome == Outcome::Not_Written)
    lines.push_back(" => " + file + " cannot be written");
  else if (file != target)
    lines.push_back(" => " + std::string(target) + " is kept as it was; the new values are in " +
                    file);
  return lines;
}

Result Write_Read_Back(std::string_view target, std::string_view set_aside, std::string_view text,
                       const Text_Reader& reader, const Field_Namer& namer,
                       std::optional<int> unit) {
  Result r;
  // Without a reader the text counts as accepted and goes to the target.
  if (reader) r.refusal = reader(text);
  r.file = std::string(r.refusal ? set_aside : target);
  const std::vector<std::string> lines = Lines_Of(text);
  if (r.refusal) {
    // The line is kept even when it holds no asterisks, so the namer can still work from it, with
    // first at 0.
    r.place.line = r.refusal->line;
    if (const auto at = Asterisk_Field(lines, r.refusal->line)) r.place = *at;
    if (namer) r.field = namer(lines, r.place);
  }
  const auto write = [&](int u) { return Write_Lines(u, lines); };
  const File_Units::Replace_Status status = unit ? File_Units::Write_Replacing(*unit, r.file, write)
                                                 : File_Units::Write_Replacing(r.file, write);
  // Write failures are tested before the refusal, so Set_Aside means the text really reached the
  // other file. The refusal stays in the result either way.
  r.outcome = status == File_Units::Replace_Status::Not_Opened    ? Outcome::Not_Opened
              : status == File_Units::Replace_Status::Not_Written ? Outcome::Not_Written
              : r.refusal                                         ? Outcome::Set_Aside
                                                                  : Outcome::Replaced;
  return r;
}

}  // namespace Read_Back_Guard
