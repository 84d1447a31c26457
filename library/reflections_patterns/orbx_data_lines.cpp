// ORBX_Data_Lines: lines of a unit cut to a reader's buffer, list-directed
// values running over lines, fixed-column fields line by line.
#include "reflections_patterns/orbx_data_lines.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <thread>

#include "text_math/file_units.h"
#include "text_math/file_units_batch.h"
#include "text_math/helper_threads.h"

namespace ORBX_Data_Lines {

namespace {

// The most numbers a line gives on the way of plain lines.
constexpr std::size_t Plain_Per_Line = 32;
// The longest line a batch of counts makes room for at once (longer ones
// grow the batch's text).
constexpr std::size_t Bytes_A_Line = 128;

}  // namespace

Line_Source::Line_Source(int unit, std::size_t width) : unit_(unit), width_(width) {}

std::optional<std::size_t> Plain_Numbers(std::string_view line, std::span<float> out) {
  const char* p = line.data();
  const char* const end = p + line.size();
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  std::size_t count = 0;
  bool integers = true;
  while (count < out.size()) {
    while (p < end && blank(*p)) ++p;
    if (p == end) break;
    // A sign other than minus, and the words (INF, NAN), go the general way.
    const char first = *p == '-' && p + 1 < end ? p[1] : *p;
    if (!((first >= '0' && first <= '9') || first == '.')) return std::nullopt;
    // A field of digits alone (a count, most often) is an integer below
    // 10^18, exact in 64 bits: its value rounded once to single precision
    // is the one from_chars gives.  After a field that is not, the line's
    // other fields are taken to be alike and go to from_chars straight.
    if (integers) {
      const char* const digits = p + (*p == '-' ? 1 : 0);
      const char* d = digits;
      std::int64_t whole = 0;
      while (d < end && d - digits < 18 && static_cast<unsigned>(*d - '0') < 10)
        whole = whole * 10 + (*d++ - '0');
      if (d > digits && (d == end || blank(*d))) {
        const float v = static_cast<float>(whole);
        out[count++] = digits == p ? v : -v;
        p = d;
        continue;
      }
      integers = false;
    }
    const auto r = std::from_chars(p, end, out[count], std::chars_format::general);
    if (r.ec != std::errc() || (r.ptr != end && !blank(*r.ptr))) return std::nullopt;
    p = r.ptr;
    ++count;
  }
  return count;
}

int Line_Source::Load() {
  // One read of the rest of the file; lines are cut to the width as they
  // are served.
  File_Units::Read_Records(unit_, text_, starts_);
  loaded_ = true;
  next_ = 0;
  line_ = 0;
  at_end_ = false;
  return static_cast<int>(starts_.size()) - 1;
}

std::string_view Line_Source::loaded_line(std::size_t k) const {
  const std::string_view line =
      std::string_view(text_).substr(starts_[k], starts_[k + 1] - starts_[k] - 1);
  return width_ > 0 ? line.substr(0, width_) : line;
}

int Line_Source::next_raw(std::string& line) {
  if (!loaded_) {
    return File_Units::Read_Line(unit_, line);
  }
  if (next_ + 1 >= starts_.size()) return -1;
  line.assign(loaded_line(next_++));
  return 0;
}

int Line_Source::Next(std::string& line) {
  const int s = next_raw(line);
  if (s == -1) at_end_ = true;
  if (s != 0) return s;
  ++line_;
  if (width_ > 0 && line.size() > width_) line.resize(width_);
  return 0;
}

int Line_Source::Next(std::string_view& line) {
  if (!loaded_) {
    const int s = Next(spare_);
    line = spare_;
    return s;
  }
  if (next_ + 1 >= starts_.size()) {
    at_end_ = true;
    return -1;
  }
  line = loaded_line(next_++);
  ++line_;
  return 0;
}

int Line_Source::Back() {
  if (loaded_) {
    if (at_end_)
      at_end_ = false;
    else if (next_ > 0)
      --next_, --line_;
    return 0;
  }
  if (at_end_) {
    at_end_ = false;
    return File_Units::Backspace(unit_);
  }
  if (line_ > 0) --line_;
  return File_Units::Backspace(unit_);
}

int Line_Source::Rewind() {
  line_ = 0;
  at_end_ = false;
  next_ = 0;
  return loaded_ ? 0 : File_Units::Rewind(unit_);
}

namespace {

bool list_separator(char c) { return c == ' ' || c == ',' || c == '/' || c == '\t'; }

// How many items a list-directed read takes from one record, and whether a
// '/' ends the read there; the same grammar as Format_IO::Read_List_Items
// (null values between commas and r* repeats count as items).
std::size_t list_slots(std::string_view rec, bool& slash) {
  std::size_t i = 0, n = rec.size(), slots = 0;
  slash = false;
  auto skip_blanks = [&] {
    while (i < n && (rec[i] == ' ' || rec[i] == '\t')) ++i;
  };
  skip_blanks();
  while (i < n) {
    if (rec[i] == '/') {
      slash = true;
      return slots;
    }
    if (rec[i] == ',') {
      ++slots;
      ++i;
      skip_blanks();
      continue;
    }
    std::size_t j = i, rep = 1;
    while (j < n && rec[j] >= '0' && rec[j] <= '9') ++j;
    if (j > i && j < n && rec[j] == '*') {
      rep = 0;
      for (std::size_t k = i; k < j && rep < (1u << 30); ++k) rep = rep * 10 + (rec[k] - '0');
      i = j + 1;
      if (i >= n || list_separator(rec[i])) {
        slots += rep;
        skip_blanks();
        if (i < n && rec[i] == ',') ++i, skip_blanks();
        continue;
      }
    }
    if (rec[i] == '\'' || rec[i] == '"') {
      const char q = rec[i++];
      while (i < n && rec[i] != q) ++i;
      if (i < n) ++i;
    } else {
      while (i < n && !list_separator(rec[i])) ++i;
    }
    slots += rep;
    skip_blanks();
    if (i < n && rec[i] == ',') ++i, skip_blanks();
  }
  return slots;
}

}  // namespace

int Line_Source::Read_Free(std::span<const Format_IO::In_Item> items, std::size_t* done) {
  std::size_t got = 0;
  int status = 0;
  while (got < items.size()) {
    status = next_raw(raw_);
    if (status == -1) at_end_ = true;
    if (status != 0) break;
    ++line_;
    // A line of plain numbers for single-precision items: the values the
    // list reader gives, without it.  A line with more numbers than the
    // items that take them here (a different item follows) goes the
    // general way.
    std::array<float, 33> plain;
    std::size_t reals = 0;
    while (reals + 1 < plain.size() && got + reals < items.size() &&
           items[got + reals].kind == Format_IO::In_Item::Kind::Real4)
      ++reals;
    if (reals > 0) {
      const bool fills = got + reals == items.size();
      const auto n = Plain_Numbers(raw_, std::span<float>(plain.data(), fills ? reals : reals + 1));
      if (n && *n <= reals) {
        for (std::size_t k = 0; k < *n; ++k) *static_cast<float*>(items[got + k].p) = plain[k];
        got += *n;
        continue;
      }
    }
    bool slash = false;
    const std::size_t k = std::min(list_slots(raw_, slash), items.size() - got);
    if (k > 0) {
      status = Format_IO::Read_List_Items(raw_, items.subspan(got, k));
      if (status != 0) break;
      got += k;
    }
    if (slash) break;
  }
  if (done) *done = got;
  return status;
}

bool Line_Source::free_line(std::string_view line, std::span<float> values, std::size_t& got,
                            int& status) {
  std::array<float, Plain_Per_Line + 1> plain;
  const std::size_t reals = std::min(Plain_Per_Line, values.size() - got);
  const bool fills = got + reals == values.size();
  const auto n = Plain_Numbers(line, std::span<float>(plain.data(), fills ? reals : reals + 1));
  if (n && *n <= reals) {
    std::copy_n(plain.begin(), *n, values.begin() + static_cast<std::ptrdiff_t>(got));
    got += *n;
    return true;
  }
  bool slash = false;
  const std::size_t k = std::min(list_slots(line, slash), values.size() - got);
  if (k > 0) {
    const std::vector<Format_IO::In_Item> items = Items_Of(values.subspan(got, k));
    status = Format_IO::Read_List_Items(line, items);
    if (status != 0) return false;
    got += k;
  }
  return !slash;
}

void Line_Source::give_back(std::size_t lines, bool after_end) {
  if (loaded_) {
    next_ -= lines;  // the end of the loaded text is no line
    return;
  }
  for (std::size_t k = lines + (after_end ? 1 : 0); k > 0; --k) File_Units::Backspace(unit_);
}

int Line_Source::Read_Free_Reals(std::span<float> values, std::size_t* done) {
  // Lines are read ahead only where what they give can be put back: the
  // loaded text, or a file stepped back over line by line.  A batch holds
  // as many lines as the values left fill at the most numbers a line of
  // the last batch gave (at first the most a plain line gives), so that
  // on lines alike the values take the whole batch and none goes back.
  // Batches are kept small enough that their buffers are written again
  // from batch to batch, not fresh pages each time, and the next batch is
  // read while the threads parse the last one.
  constexpr std::size_t Min_Batch = 1024, Max_Batch = std::size_t{1} << 13;
  constexpr std::size_t Lines_A_Piece = 256;
  const bool ahead = loaded_ || File_Units::Steps_Back_Over_Records(unit_);
  std::size_t got = 0, per_line = Plain_Per_Line;
  int status = 0;
  // A batch's lines one after the other in `text`, each ended by '\n',
  // line k's end of line just before ends[k], and the status of the read
  // that took them.
  struct Batch {
    std::string text;
    std::vector<std::size_t> ends;
    int status = 0;
  };
  std::array<Batch, 2> batches;
  Batch* batch = &batches[0];
  Batch* next = &batches[1];
  bool next_read = false;
  std::size_t longest = 0;
  const auto read_batch = [&](Batch& b, std::size_t want) {
    b.text.clear();
    b.ends.clear();
    // Room for lines of up to Bytes_A_Line at once (after a batch, of the
    // longest line it held): growing a long text copies it.
    b.text.reserve(want * (longest > 0 ? std::min(Bytes_A_Line, longest) : Bytes_A_Line));
    b.ends.reserve(want);
    b.status = 0;
    if (loaded_) {
      while (b.ends.size() < want && (b.status = next_raw(raw_)) == 0) {
        b.text += raw_;
        b.text += '\n';
        b.ends.push_back(b.text.size());
      }
    } else {
      // The records straight from the unit's buffer, one copy.
      b.status = File_Units::Append_Records(unit_, want, b.text, b.ends);
    }
  };
  // Of each line of a batch its plain numbers (-1 when it is not plain)
  // and where their values start in `numbers`: a piece's values one after
  // the other in room for the numbers a line the batch expects (made once
  // and kept while it is large enough, written by the threads).
  std::vector<std::size_t> starts;
  std::vector<int> counts;
  std::unique_ptr<float[]> numbers;
  std::size_t room = 0;
  while (got < values.size()) {
    const std::size_t left = values.size() - got;
    const std::size_t want =
        ahead && left > Plain_Per_Line ? std::min(Max_Batch, left / per_line) : 0;
    if (!next_read && want < Min_Batch) {
      // Line by line, as Read_Free reads.
      status = next_raw(raw_);
      if (status == -1) at_end_ = true;
      if (status != 0) break;
      ++line_;
      if (!free_line(raw_, values, got, status)) break;
      continue;
    }
    if (next_read)
      std::swap(batch, next);
    else
      read_batch(*batch, want);
    next_read = false;
    const Batch& b = *batch;
    const std::size_t read = b.ends.size();
    for (std::size_t k = 0, from = 0; k < read; from = b.ends[k++])
      longest = std::max(longest, b.ends[k] - from);
    const auto line_of = [&b](std::size_t k) {
      const std::size_t from = k == 0 ? 0 : b.ends[k - 1];
      return std::string_view(b.text).substr(from, b.ends[k] - 1 - from);
    };
    // The batch after it, when this one reads on and its lines, alike,
    // would leave a batch's worth of values.
    std::size_t next_want = 0;
    if (b.status == 0 && left - std::min(left, read * per_line) > Plain_Per_Line) {
      next_want = std::min(Max_Batch, (left - read * per_line) / per_line);
      if (next_want < Min_Batch) next_want = 0;
    }
    // Each line's plain numbers, read as a line of many values left reads
    // them, pieces of lines on the threads.
    counts.assign(read, -1);
    starts.resize(read);
    // A piece's values in room for as many a line as the batch expects: a
    // line whose values would run past it is left to the reading in order
    // (the room touched is then about the values' own size).
    const std::size_t pieces = (read + Lines_A_Piece - 1) / Lines_A_Piece;
    const std::size_t piece_room = Lines_A_Piece * per_line;
    if (room < pieces * piece_room) {
      room = pieces * piece_room;
      numbers.reset(new float[room]);
    }
    std::atomic<std::size_t> next_piece{0};
    const std::thread::id reader = std::this_thread::get_id();
    const auto parse = [&] {
      // This thread reads the next batch first, the others parse meanwhile.
      if (next_want > 0 && std::this_thread::get_id() == reader) {
        read_batch(*next, next_want);
        next_read = true;
      }
      std::array<float, Plain_Per_Line + 1> plain;
      for (std::size_t q = next_piece++; q < pieces; q = next_piece++) {
        std::size_t at = q * piece_room;
        const std::size_t piece_end = at + piece_room;
        for (std::size_t k = q * Lines_A_Piece; k < std::min(read, (q + 1) * Lines_A_Piece); ++k) {
          const auto n = Plain_Numbers(line_of(k), plain);
          if (!n || *n > Plain_Per_Line || at + *n > piece_end) continue;
          counts[k] = static_cast<int>(*n);
          starts[k] = at;
          std::copy_n(plain.begin(), *n, numbers.get() + at);
          at += *n;
        }
      }
    };
    File_Units::Run_On_Helpers(
        static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(threads_), pieces)), parse);
    // The lines in order, each as Read_Free takes it.
    std::size_t taken = 0, most = 0;
    bool stopped = false;
    while (taken < read && got < values.size()) {
      const std::size_t k = taken++;
      ++line_;
      if (values.size() - got > Plain_Per_Line && counts[k] >= 0) {
        const auto n = static_cast<std::size_t>(counts[k]);
        std::copy_n(numbers.get() + starts[k], n,
                    values.begin() + static_cast<std::ptrdiff_t>(got));
        got += n;
        most = std::max(most, n);
        continue;
      }
      if (!free_line(line_of(k), values, got, status)) {
        stopped = true;
        break;
      }
    }
    if (stopped || got == values.size()) {
      // The lines read beyond the last taken (those of the next batch too),
      // and the end of the file met after them, go back.
      if (next_read)
        give_back(read - taken + next->ends.size(), next->status == -1);
      else
        give_back(read - taken, b.status == -1);
      break;
    }
    if (b.status != 0) {
      status = b.status;
      if (status == -1) at_end_ = true;
      break;
    }
    if (most > 0) per_line = most;
  }
  if (done) *done = got;
  return status;
}

int Line_Source::Read_Fixed(const Format_IO::Format_Handle& format,
                            std::span<const Format_IO::In_Item> items, std::size_t per_line,
                            std::size_t* done) {
  std::size_t got = 0;
  int status = 0;
  while (got < items.size()) {
    status = Next(raw_);
    if (status != 0) break;
    const std::size_t k = std::min(per_line, items.size() - got);
    std::string_view rec[1] = {raw_};
    status = Format_IO::Read_Records(rec, format, items.subspan(got, k));
    if (status != 0) break;
    got += k;
  }
  if (done) *done = got;
  return status;
}

// ---- the counts of a pattern ------------------------------------------------

bool Count_In_Range(double value, double limit) {
  return std::isfinite(value) && std::abs(value) <= limit;
}

std::optional<std::size_t> First_Count_Out_Of_Range(std::span<const float> values, std::size_t n,
                                                    double limit) {
  n = std::min(n, values.size());
  // Whole blocks are first looked over without a branch a value, which the
  // compiler turns into vector code; only a block holding a value out of
  // range, and the values after the last whole block, are walked value by
  // value. `!(|v| <= limit)` holds for NaN too, and `|v| == inf` for an
  // infinite value under an infinite limit.
  constexpr std::size_t Block = 256;
  const float* const v = values.data();
  std::size_t start = 0;
  for (; start + Block <= n; start += Block) {
    int out = 0;  // an int, not a bool: a bool keeps the loop scalar
    for (std::size_t i = 0; i < Block; ++i) {
      const double a = std::fabs(static_cast<double>(v[start + i]));
      out |= static_cast<int>(!(a <= limit)) |
             static_cast<int>(a == std::numeric_limits<double>::infinity());
    }
    if (out == 0) continue;
    for (std::size_t i = start; i < start + Block; ++i)
      if (!Count_In_Range(v[i], limit)) return i;
  }
  for (std::size_t i = start; i < n; ++i)
    if (!Count_In_Range(v[i], limit)) return i;
  return std::nullopt;
}

namespace {

// The value of a word that reads wholly as a number (Fortran's exponent
// letter D taken as E); nullopt when it does not.
std::optional<double> Number_Of(std::string word) {
  if (word.empty()) return std::nullopt;
  const bool numeric_start = std::isdigit(static_cast<unsigned char>(word[0])) ||
                             word[0] == '+' || word[0] == '-' || word[0] == '.';
  if (numeric_start)
    for (char& c : word)
      if (c == 'd' || c == 'D') c = 'e';
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(word.c_str(), &end);
  if (end != word.c_str() + word.size()) return std::nullopt;
  // strtod gives HUGE_VAL with ERANGE beyond double precision, and a small
  // value with ERANGE below it (a count of zero, in range).
  if (errno == ERANGE && std::abs(v) < 1.0) return 0.0;
  return v;
}

bool Separator(char c) {
  return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '<' || c == '>' || c == '"' ||
         c == '\'' || c == '=' || c == '\r' || c == '\0';
}

// A word between separators that reads wholly as a number out of range.
bool Word_Out_Of_Range(const std::string& line) {
  std::size_t k = 0;
  while (k < line.size()) {
    while (k < line.size() && Separator(line[k])) ++k;
    const std::size_t start = k;
    while (k < line.size() && !Separator(line[k])) ++k;
    if (k == start) continue;
    const auto v = Number_Of(line.substr(start, k - start));
    if (v && !Count_In_Range(*v)) return true;
  }
  return false;
}

// A number out of range anywhere in the line, the numbers read one after
// the other from wherever one starts (fixed-column fields run together:
// "10   NaN10", "1-1.E16").
bool Run_Out_Of_Range(const std::string& line) {
  const char* at = line.c_str();
  const char* const end = at + line.size();
  while (at < end) {
    char* stop = nullptr;
    errno = 0;
    const double v = std::strtod(at, &stop);
    if (stop == at) {
      ++at;
      continue;
    }
    if (!(errno == ERANGE && std::abs(v) < 1.0) && !Count_In_Range(v)) return true;
    at = stop;
  }
  return false;
}

int First_Line_Where(std::string_view file_name, int after, bool (*test)(const std::string&)) {
  std::ifstream in{std::string(file_name), std::ios::binary};
  std::string line;
  for (int number = 1; std::getline(in, line); ++number)
    if (number > after && test(line)) return number;
  return 0;
}

}  // namespace

int Line_Of_Count_Out_Of_Range(std::string_view file_name, int after) {
  // Words that are numbers first; numbers run together only when no line
  // holds such a word (a heading word such as "Info" reads as a number
  // there).
  const int line = First_Line_Where(file_name, after, Word_Out_Of_Range);
  return line > 0 ? line : First_Line_Where(file_name, after, Run_Out_Of_Range);
}

std::string Count_Fault_Text(std::string_view what, double value, std::size_t point,
                             double limit) {
  char shown[96];
  std::snprintf(shown, sizeof shown, " %g of point %zu is not a finite number within +-%g", value,
                point + 1, limit);
  return std::string(what) + shown;
}

}  // namespace ORBX_Data_Lines
