// The typed blocks of a numor file: markers counted and located, one block
// read at a time into the module's block state.
#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>

#include "orbx_raw_data_internal.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"

namespace ORBX_Raw_Data {

namespace {

// Finds the typed blocks of a numor by their marker lines and reads one block at a time into state
// the module shares: Block_Text and N_Block_Text, with Block_Reals or Block_Ints for value blocks.
// Count_Numor_Blocks must run before Index_Numor_Blocks, which sizes its tables from Block_Counts;
// the two line lookups then give the first and last line that a reader takes. The readers begin in
// Start_Block, which resets the error flag and the text, so a block's contents must be used before
// the next read. Line numbers count from 1.
constexpr std::size_t Marker_Width = 10;

// Kind index of a marker line, -1 for any other line.
int Marker_Kind(std::string_view line) {
  // This test also keeps begin() + Marker_Width inside the view.
  if (line.size() < Marker_Width) return -1;
  for (int k = 0; k < Block_Kinds; ++k) {
    const char c = Block_Letters[static_cast<std::size_t>(k)];
    // Only the first ten characters count: ten equal block letters followed by other text still
    // make a marker.
    if (std::all_of(line.begin(), line.begin() + Marker_Width, [c](char x) { return x == c; }))
      return k;
  }
  return -1;
}

// Line i (from 1) of the file, or null beyond it.
const std::string* Line_At(Numor_Lines lines, long long i) {
  // The index is long long so that sums such as first + 1 + t, built from counts in the file, do
  // not overflow before this range test.
  if (i < 1 || i > static_cast<long long>(lines.size())) return nullptr;
  return &lines[static_cast<std::size_t>(i - 1)];
}

std::string Line_Note(const char* what, long long line, char kind) {
  return std::string(" ") + what + " in line " + std::to_string(line) + " of a block " + kind;
}

// The marker test and the count line of a block; false after a failure.
bool Start_Block(Numor_Lines lines, int first, Block_Kind kind, std::span<int> counts) {
  // The flag and the text are reset before the marker is tested, so a failed read leaves no text
  // of the previous block behind.
  Numor_Error = false;
  Block_Text.clear();
  N_Block_Text = 0;
  const char letter = Block_Letters[static_cast<std::size_t>(kind)];
  const std::string* marker = Line_At(lines, first);
  if (!marker || Marker_Kind(*marker) != static_cast<int>(kind)) {
    Internal::Fail(std::string(" A bad Block ") + letter + "-Type has been found");
    return false;
  }
  // A V block passes no counts: its text starts directly after the marker.
  if (counts.empty()) return true;
  const std::string* count_line = Line_At(lines, static_cast<long long>(first) + 1);
  if (!count_line) {
    Internal::Fail(" Impossible to read a line for this block!");
    return false;
  }
  // The number of counts selects the format, so a caller may ask for 1 to 7; two counts use
  // "(2i8)", columns 1 to 8 and 9 to 16.
  static const std::array<std::string, 7> formats = {"(1i8)", "(2i8)", "(3i8)", "(4i8)",
                                                     "(5i8)", "(6i8)", "(7i8)"};
  if (Format_IO::Read(*count_line, formats[counts.size() - 1], counts) > 0) {
    Internal::Fail(Line_Note("A count that is not a number", first + 1LL, letter));
    return false;
  }
  return true;
}

// A count of lines, characters or values below zero is a damaged count
// line: read as none, it would leave the block's fields at their defaults
// as if the file had given them.
bool Counts_Not_Negative(std::initializer_list<int> counts, int first, Block_Kind kind) {
  for (const int c : counts)
    if (c < 0) {
      Internal::Fail(Line_Note("A negative count", first + 1LL,
                               Block_Letters[static_cast<std::size_t>(kind)]));
      return false;
    }
  return true;
}

// Copies the n_t text lines after the count line.  checked: stop at the
// block's last line with `beyond_block` (the R, A and S readers); the
// others stop only at the file's end.
bool Copy_Text(Numor_Lines lines, int first, int last, int n_t, bool checked,
               std::string_view beyond_block) {
  // Set before the copy, so after a failure N_Block_Text holds the announced number while
  // Block_Text holds only the lines that were reached.
  N_Block_Text = n_t;
  for (long long t = 1; t <= n_t; ++t) {
    const long long i = static_cast<long long>(first) + 1 + t;
    const std::string* line = Line_At(lines, i);
    if ((checked && i > last) || !line) {
      Internal::Fail(checked ? beyond_block : " Impossible to read a line for this block!");
      return false;
    }
    Block_Text.emplace_back(Internal::Field(*line, Numor_Line_Width));
  }
  return true;
}

// The value lines of an F, I or J block into values[0..n_v).
template <class T>
bool Read_Values(Numor_Lines lines, int first, int last, int n_v, int per_line,
                 std::string_view field, char letter, std::vector<T>& values, int& n_values) {
  values.clear();
  n_values = 0;
  if (n_v <= 0) return true;
  // A count beyond what the whole file could hold is refused before the
  // table is sized by it.
  if (static_cast<long long>(n_v) > static_cast<long long>(lines.size()) * per_line) {
    Internal::Fail(Line_Note("A count of values beyond the file's length", first + 1LL, letter));
    return false;
  }
  n_values = n_v;
  values.assign(static_cast<std::size_t>(n_v), T{});
  // Rounded up: 12 values at 5 a line need 3 lines and leave last_count = 12 - 5 * 2 = 2. An exact
  // multiple such as 10 gives a last_count of 5, not 0.
  const int n_lines_needed = (n_v + per_line - 1) / per_line;
  const int last_count = n_v - per_line * (n_lines_needed - 1);
  // The buffer holds one line, so per_line must not exceed 10; the callers pass 5, 10 and 8.
  std::array<T, 10> buffer{};
  long long pos = 0;
  // The values follow the text, so N_Block_Text must already be this block's own count, as
  // Copy_Text sets it.
  const long long start = static_cast<long long>(first) + 2 + N_Block_Text;
  const long long end = std::min<long long>(last, static_cast<long long>(lines.size()));
  for (long long i = start; i <= end && pos < n_v; ++i) {
    // The block's last line is read for last_count values at most, and n_v - pos keeps the copy
    // inside the table. Values for which the block has no line keep T{}, while n_values stays n_v.
    const int count =
        static_cast<int>(std::min<long long>(i == last ? last_count : per_line, n_v - pos));
    const std::string format = "(" + std::to_string(count) + std::string(field) + ")";
    std::span<T> items(buffer.data(), static_cast<std::size_t>(count));
    if (Format_IO::Read(lines[static_cast<std::size_t>(i - 1)], format, items) > 0) {
      Internal::Fail(Line_Note("A value that is not a number", i, letter));
      return false;
    }
    std::copy(items.begin(), items.end(), values.begin() + pos);
    pos += count;
  }
  return true;
}

}  // namespace

void Count_Numor_Blocks(Numor_Lines lines, int n_lines) {
  Block_Counts.fill(0);
  // Counting and indexing clip n_lines to the lines held in the same way, so both must be given
  // the same arguments for the counts to match the index.
  const int n = std::min<int>(n_lines, static_cast<int>(lines.size()));
  for (int i = 0; i < n; ++i) {
    const int k = Marker_Kind(lines[static_cast<std::size_t>(i)]);
    if (k >= 0) ++Block_Counts[static_cast<std::size_t>(k)];
  }
}

void Index_Numor_Blocks(Numor_Lines lines, int n_lines) {
  for (auto& kind : Block_Lines) kind.clear();
  // Each kind gets a list as long as the most frequent kind needs; entries past a kind's own count
  // stay {0, 0}.
  const int m = *std::max_element(Block_Counts.begin(), Block_Counts.end());
  if (m == 0) return;
  for (auto& kind : Block_Lines) kind.assign(static_cast<std::size_t>(m), {0, 0});
  const int n = std::min<int>(n_lines, static_cast<int>(lines.size()));
  std::vector<int> kinds(static_cast<std::size_t>(std::max(n, 0)));
  for (int i = 0; i < n; ++i) kinds[static_cast<std::size_t>(i)] = Marker_Kind(lines[static_cast<std::size_t>(i)]);
  for (int k = 0; k < Block_Kinds; ++k) {
    const int c = Block_Counts[static_cast<std::size_t>(k)];
    if (c == 0 || n < 1) continue;
    auto& occ = Block_Lines[static_cast<std::size_t>(k)];
    int j = 1;
    // One pass per kind, with j the occurrence being filled. Markers R at 1, A at 5 and R at 9 in
    // 12 lines give R the ranges 1 to 4 and 9 to 12.
    for (int i = 1; i <= n; ++i) {
      const int kind = kinds[static_cast<std::size_t>(i - 1)];
      auto& entry = occ[static_cast<std::size_t>(j - 1)];
      if (entry[0] == 0) {
        if (kind == k) entry[0] = i;
      } else if (kind >= 0) {
        // A marker of whatever kind closes the open block on the line before it. The break must
        // come before occ is indexed with the new j, which may lie past the list; a marker of the
        // same kind also opens the next occurrence.
        entry[1] = i - 1;
        if (++j > c) break;
        if (kind == k) occ[static_cast<std::size_t>(j - 1)][0] = i;
      }
    }
    // At most one block is still open after the pass, the one that runs to the end of the lines.
    for (int o = 0; o < c; ++o) {
      auto& entry = occ[static_cast<std::size_t>(o)];
      if (entry[0] != 0 && entry[1] == 0) {
        entry[1] = n;
        break;
      }
    }
  }
}

int Block_First_Line(Block_Kind kind, int occurrence) {
  const auto& occ = Block_Lines[static_cast<std::size_t>(kind)];
  // 0 is not a line number, so a reader handed this result fails at its marker test.
  if (occurrence < 1 || occurrence > static_cast<int>(occ.size())) return 0;
  return occ[static_cast<std::size_t>(occurrence - 1)][0];
}

int Block_Last_Line(Block_Kind kind, int occurrence) {
  const auto& occ = Block_Lines[static_cast<std::size_t>(kind)];
  if (occurrence < 1 || occurrence > static_cast<int>(occ.size())) return 0;
  return occ[static_cast<std::size_t>(occurrence - 1)][1];
}

void Read_Block_R(Numor_Lines lines, int first, int last, int& numor, int& value) {
  numor = 0;
  value = 0;
  std::array<int, 3> c{};
  if (!Start_Block(lines, first, Block_Kind::R, c)) return;
  // Set before the text is copied, so both numbers are kept when the text lines fail.
  numor = c[0];
  value = c[2];
  if (!Counts_Not_Negative({c[1]}, first, Block_Kind::R)) return;
  Copy_Text(lines, first, last, c[1], true,
            "  Impossible to read a line for this block!");
}

void Read_Block_A(Numor_Lines lines, int first, int last, int& n_chars, std::string& text,
                  std::size_t width) {
  n_chars = 0;
  text.assign(width, ' ');
  std::array<int, 2> c{};
  if (!Start_Block(lines, first, Block_Kind::A, c)) return;
  if (!Counts_Not_Negative({c[0], c[1]}, first, Block_Kind::A)) return;
  n_chars = c[0];
  const int n_t = c[1];
  // The character data follow the text lines even when the text ran
  // beyond the block; its failure stays reported.
  Copy_Text(lines, first, last, n_t, true, " Impossible to read a line for this block!");
  if (n_chars <= 0) return;
  // Data lines carry 80 characters, rounded up: 80 characters take one line and 100 take two.
  const long long n_data = (static_cast<long long>(n_chars) + 79) / 80;
  const long long start = static_cast<long long>(first) + 2 + n_t;
  for (long long m = 0; m < n_data; ++m) {
    // The data lines are bounded by the end of the file; last limits only the text lines.
    const std::string* line = Line_At(lines, start + m);
    if (!line) {
      Internal::Fail(" Impossible to read a line for this block!");
      return;
    }
    // A last character that is not blank means the text has reached width. The test on m lets the
    // first data line in regardless.
    const bool full = !text.empty() && text.back() != ' ' && text.size() == width;
    if (full && m > 0) break;  // nothing more can enter the text
    std::string next(ORBX_Kit::Trim_Right(text));
    next += ORBX_Kit::Padded_To_Width(*line, Numor_Line_Width);
    next += '\n';
    text = ORBX_Kit::Padded_To_Width(next, width);
  }
}

void Read_Block_S(Numor_Lines lines, int first, int last, int& s1, int& s2, int& s3, int& s4,
                  int& s5) {
  s1 = s2 = s3 = s4 = s5 = 0;
  std::array<int, 6> c{};
  if (!Start_Block(lines, first, Block_Kind::S, c)) return;
  s1 = c[0];
  s2 = c[1];
  s3 = c[2];
  s4 = c[3];
  s5 = c[5];
  // The fifth count is the number of text lines; it is not handed back, and s5 takes the sixth.
  if (!Counts_Not_Negative({c[4]}, first, Block_Kind::S)) return;
  Copy_Text(lines, first, last, c[4], true,
            " Impossible to read a line for this block!");
}

namespace {

// The F, I and J readers: count line, text lines, value lines.
template <class T>
void Read_Value_Block(Numor_Lines lines, int first, int last, Block_Kind kind, int per_line,
                      std::string_view field, std::vector<T>& values, int& n_values) {
  values.clear();
  n_values = 0;
  std::array<int, 2> c{};
  if (!Start_Block(lines, first, kind, c)) return;
  if (!Counts_Not_Negative({c[0], c[1]}, first, kind)) return;
  // The place of the value lines depends on the text lines, so a failed copy ends the read with no
  // values.
  if (!Copy_Text(lines, first, last, c[1], false, {})) return;
  Read_Values(lines, first, last, c[0], per_line, field, Block_Letters[static_cast<std::size_t>(kind)],
              values, n_values);
}

}  // namespace

void Read_Block_F(Numor_Lines lines, int first, int last) {
  // Five fields of 16 columns fill an 80-column line.
  Read_Value_Block(lines, first, last, Block_Kind::F, 5, "f16.8", Block_Reals, N_Block_Reals);
}

void Read_Block_I(Numor_Lines lines, int first, int last) {
  Read_Value_Block(lines, first, last, Block_Kind::I, 10, "i8", Block_Ints, N_Block_Ints);
}

void Read_Block_J(Numor_Lines lines, int first, int last) {
  Read_Value_Block(lines, first, last, Block_Kind::J, 8, "i10", Block_Ints, N_Block_Ints);
}

void Read_Block_V(Numor_Lines lines, int first, int last) {
  if (!Start_Block(lines, first, Block_Kind::V, {})) return;
  const long long end = std::min<long long>(last, static_cast<long long>(lines.size()));
  // With no count line to go by, the text runs to the block's last line or the end of the file,
  // whichever comes first.
  for (long long i = static_cast<long long>(first) + 1; i <= end; ++i)
    Block_Text.emplace_back(Internal::Field(lines[static_cast<std::size_t>(i - 1)], Numor_Line_Width));
  N_Block_Text = static_cast<int>(Block_Text.size());
}

}  // namespace ORBX_Raw_Data
