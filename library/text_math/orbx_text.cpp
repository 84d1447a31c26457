// ORBX_Text: string routines, number readers, fraction and setting texts,
// the format-guided line reader and keyword files.
#include "text_math/orbx_text.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_error.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_numerics.h"

namespace ORBX_Text {

namespace {

// ---- small text helpers ---------------------------------------------------

constexpr char Tab = '\t';

bool Is_Digit(char c) { return c >= '0' && c <= '9'; }

char To_Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char To_Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Only the space is a blank (the kit's Spaces rule).
using ORBX_Kit::Is_Blank;
using ORBX_Kit::Trim;
using ORBX_Kit::Trim_Left;
using ORBX_Kit::Trim_Right;
using ORBX_Kit::Without_Blanks;

// Moves the leading blanks of s to its end (size kept).
void Left_Adjust(std::string& s) {
  std::size_t k = s.find_first_not_of(' ');
  if (k == std::string::npos || k == 0) return;
  std::rotate(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(k), s.end());
}

std::string Left_Adjusted(std::string_view s) {
  std::string c(s);
  Left_Adjust(c);
  return c;
}

// 1-based position of the first occurrence of c in s (0 when absent).
int Index_Of(std::string_view s, char c) {
  std::size_t k = s.find(c);
  return k == std::string_view::npos ? 0 : static_cast<int>(k) + 1;
}

// Ten to the integer power k in single precision, by repeated squaring
// (negative powers as the reciprocal of the positive one).
float Power_Of_Ten(int k) {
  float base = 10.0f;
  float r = 1.0f;
  long long e = k < 0 ? -static_cast<long long>(k) : k;
  while (e > 0) {
    if (e & 1) r *= base;
    base *= base;
    e >>= 1;
  }
  return k < 0 ? 1.0f / r : r;
}

int Clamp_To_Int(long long v) {
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

using Error = ORBX_Kit::Module_Error<Text_Error_Flag, Text_Error_Message>;

}  // namespace

// ===========================================================================
// Error state and basic string routines
// ===========================================================================

void Reset_Error_Text() { Error::Clear(); }

std::string Upper_Case_Copy(std::string_view text) {
  std::string r(text);
  for (char& c : r) c = To_Upper(c);
  return r;
}

std::string Lower_Case_Copy(std::string_view text) {
  std::string r(text);
  for (char& c : r) c = To_Lower(c);
  return r;
}

void Upper_Case_InPlace(std::string& text) {
  const std::size_t n = Trim_Right(text).size();
  for (std::size_t k = 0; k < n; ++k) text[k] = To_Upper(text[k]);
}

void Lower_Case_InPlace(std::string& text) {
  const std::size_t n = Trim_Right(text).size();
  for (std::size_t k = 0; k < n; ++k) text[k] = To_Lower(text[k]);
}

std::string Squeeze_Blanks(std::string_view text) {
  const std::size_t n = Trim_Right(text).size();
  std::string r = Without_Blanks(text.substr(0, n));
  r.resize(n, ' ');
  return r;
}

bool Equal_String_Sets(std::span<const std::string> list1, int count1,
                       std::span<const std::string> list2, int count2) {
  if (count1 != count2) return false;
  auto declared = [](std::span<const std::string> l) {
    std::size_t m = 0;
    for (const auto& s : l) m = std::max(m, s.size());
    return m;
  };
  if (declared(list1) != declared(list2)) return false;
  if (count1 <= 0) return true;
  const int n1 = std::min<int>(count1, static_cast<int>(list1.size()));
  const int n2 = std::min<int>(count2, static_cast<int>(list2.size()));
  for (int i = 0; i < n1; ++i) {
    bool found = false;
    for (int j = 0; j < n2 && !found; ++j) found = Trim_Right(list1[i]) == Trim_Right(list2[j]);
    if (!found) return false;
  }
  return n1 == count1;  // a count beyond the list cannot be matched
}

void Cut_First_Word(std::string& line, int* rest_length, std::string* word, int* word_length) {
  if (rest_length) *rest_length = 0;
  if (word) word->clear();
  if (word_length) *word_length = 0;
  Left_Adjust(line);
  if (Is_Blank(line)) return;
  const std::size_t blank = line.find(' ');
  if (line.size() == 1 || blank == std::string::npos) {
    // The word fills the whole line.
    if (word) *word = Trim_Right(line);
    if (word_length) *word_length = static_cast<int>(Trim_Right(line).size());
    line.assign(line.size(), ' ');
  } else {
    if (word) *word = line.substr(0, blank);
    if (word_length) *word_length = static_cast<int>(blank);
    std::string rest = line.substr(blank);
    rest.resize(line.size(), ' ');
    line = std::move(rest);
  }
  Left_Adjust(line);
  if (rest_length) *rest_length = static_cast<int>(Trim_Right(line).size());
}

void Cut_First_Word(std::string& line, int& rest_length, std::string& word, int& word_length) {
  Cut_First_Word(line, &rest_length, &word, &word_length);
}

int Count_Substring(std::string_view text, std::string_view substring) {
  const std::string_view sub = Trim_Right(substring);
  if (sub.empty()) return 0;
  std::string_view work = Trim_Right(text);
  int count = 0;
  for (std::size_t k = work.find(sub); k != std::string_view::npos; k = work.find(sub)) {
    ++count;
    work.remove_prefix(k + sub.size());
  }
  return count;
}

std::string Text_Before_Last(std::string_view text, std::string_view substring) {
  const std::size_t n = Trim_Right(text).size();
  const std::size_t k = text.rfind(Trim_Right(substring));
  std::string r(k == std::string_view::npos ? text.substr(0, n) : text.substr(0, std::min(k, n)));
  r.resize(n, ' ');
  return r;
}

void Text_After_Last(std::string_view text, std::string_view substring, std::string& part) {
  const std::size_t k = text.rfind(Trim_Right(substring));
  if (k == std::string_view::npos)
    part = text;
  else if (k >= text.size())
    part.clear();  // a blank substring "occurs" after the last character
  else
    part = text.substr(k + 1);
}

void Text_Before_Last_Backslash(std::string_view text, std::string& part) {
  const std::size_t k = text.rfind('\\');
  part = k == std::string_view::npos ? text : text.substr(0, k);
}

void File_Extension(std::string_view name, std::string& extension, bool with_dot) {
  const std::size_t k = name.rfind('.');
  if (k == std::string_view::npos)
    extension.clear();
  else
    extension = Trim_Right(name.substr(with_dot ? k : k + 1));
}

void Find_Char_Positions(std::string_view text, char ch, std::vector<int>& positions, int& n) {
  n = 0;
  positions.clear();
  const std::size_t last = Trim_Right(text).size();
  for (std::size_t k = 0; k < last; ++k) {
    if (text[k] == '"') {
      // A quoted part runs to the next quote, or to the end of the text.
      std::size_t close = text.find('"', k + 1);
      if (close == std::string_view::npos || close >= last) break;
      k = close;
      continue;
    }
    if (text[k] == ch) {
      positions.push_back(static_cast<int>(k) + 1);
      ++n;
    }
  }
}

void Find_Char_Positions(std::string_view text, std::string_view ch, std::vector<int>& positions,
                         int& n) {
  Find_Char_Positions(text, ch.empty() ? ' ' : ch[0], positions, n);
}

void Find_Substring_Positions(std::string_view text, std::string_view substring,
                              std::vector<int>& positions, int& n) {
  n = 0;
  positions.clear();
  const std::string_view t = Trim_Right(text);
  const std::string_view sub = Trim_Right(substring);
  if (t.empty()) return;
  for (std::size_t p = 0; p + sub.size() <= t.size() && p < t.size(); ++p) {
    if (t.compare(p, sub.size(), sub) == 0) {
      positions.push_back(static_cast<int>(p) + 1);
      ++n;
    }
  }
}

void Free_Unit_Number(int& unit) { unit = File_Units::Free_Unit(1, 499); }

// ===========================================================================
// Free-format numbers
// ===========================================================================

namespace {

constexpr std::string_view Msg_Not_A_Number =
    "The variable cannot be computed as a number in GETNUM ";
constexpr std::string_view Msg_Digit_Limits = "Limits of digit variable exceeded in GETNUM";
constexpr std::string_view Msg_Too_Many_Numbers = "Too many numbers for the arrays in GETNUM";

// Reads one number word (upper case): value the real, ivalue the integer
// from the digits before the point.  False with the error state set when the
// word is not a number.
bool Read_Number_Word(std::string_view w, float& value, int& ivalue) {
  const int nw = static_cast<int>(w.size());
  auto at = [&](int pos) { return w[static_cast<std::size_t>(pos - 1)]; };  // 1-based
  for (int q = 1; q <= nw; ++q) {
    const char c = at(q);
    const bool ok =
        Is_Digit(c) || c == '.' || c == '-' || c == 'E' || (c == '+' && q > 1 && at(q - 1) == 'E');
    if (!ok) {
      Error::Set(Msg_Not_A_Number);
      return false;
    }
  }
  int sign = 1, s = 1;
  if (at(1) == '-') {
    sign = -1;
    s = 2;
  }
  const int e = Index_Of(w, 'E');
  const int m = e > 0 ? e - 1 : nw;
  const int p = Index_Of(w, '.');
  int k = (p > 0 ? p : m + 1) - s - 1;
  int j = k;
  float t = 0.0f;
  long long c = 0;
  for (int q = s; q <= m; ++q) {
    const char ch = at(q);
    if (Is_Digit(ch)) {
      const int d = ch - '0';
      t += static_cast<float>(d) * Power_Of_Ten(k);
      --k;
      if (j >= 0 && c <= LLONG_MAX / 100) c = 10 * c + d;
      --j;
    } else if (ch == '-') {
      Error::Set(Msg_Digit_Limits);
      return false;
    }
    // a point changes neither k nor j
  }
  long long x = 0;
  bool negative_exponent = false;
  if (e > 0) {
    int first = e + 1;
    if (e + 1 <= nw && (at(e + 1) == '-' || at(e + 1) == '+')) {
      negative_exponent = at(e + 1) == '-';
      first = e + 2;
    }
    for (int q = first; q <= nw; ++q) {
      if (!Is_Digit(at(q))) {
        Error::Set(Msg_Digit_Limits);
        return false;
      }
      if (x < 100000) x = 10 * x + (at(q) - '0');
    }
  }
  float v = static_cast<float>(sign) * t;
  if (!std::isfinite(t)) {
    // More places than a float holds ("1" and 45 zeros, "E-40"; or 40
    // leading zeros, whose places are infinite powers of ten): the sum of
    // the places overflowed, and scaling it would give infinity or NaN.
    // The digits are taken again in double precision, from the first
    // significant one, and scaled by the whole power of ten at once.
    long long first = 0;
    double u = 0.0;
    bool seen = false;
    int place = (p > 0 ? p : m + 1) - s - 1;
    for (int q = s; q <= m; ++q) {
      if (!Is_Digit(at(q))) continue;
      const int d = at(q) - '0';
      if (!seen && d != 0) {
        seen = true;
        first = place;
      }
      if (seen) u += d * std::pow(10.0, static_cast<double>(place - first));
      --place;
    }
    const long long power = std::clamp(first + (negative_exponent ? -x : x), -400LL, 400LL);
    v = seen ? static_cast<float>(sign * u * std::pow(10.0, static_cast<double>(power)))
             : static_cast<float>(sign) * 0.0f;
  } else if (e > 0 && t != 0.0f) {
    // The exponent scale is a real power of ten (correctly rounded for every
    // exponent, unlike the repeated products of the mantissa places).  A
    // zero mantissa stays zero: "E99" would otherwise be 0 times infinity.
    const float scale = std::pow(10.0f, static_cast<float>(x));
    v = negative_exponent ? v * (1.0f / scale) : v * scale;
  }
  value = v;
  ivalue = Clamp_To_Int(sign * c);
  return true;
}

}  // namespace

void GETNUM(std::string_view line, std::span<float> vet, std::span<int> ivet, int& iv) {
  Reset_Error_Text();
  iv = 0;
  std::fill(vet.begin(), vet.end(), 0.0f);
  std::fill(ivet.begin(), ivet.end(), 0);
  const std::size_t capacity = std::min(vet.size(), ivet.size());
  const std::string upper = Upper_Case_Copy(line);
  // The words as Cut_First_Word cuts them (runs of characters between
  // spaces, the only blank), taken from a view of the line: cutting each
  // off a copy of the rest made the reading of a line quadratic in its
  // words.
  std::string_view rest = upper;
  for (;;) {
    rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
    if (rest.empty()) return;
    const std::size_t end = std::min(rest.find(' '), rest.size());
    const std::string_view word = rest.substr(0, end);
    rest.remove_prefix(end);
    float v = 0.0f;
    int c = 0;
    if (!Read_Number_Word(word, v, c)) return;
    if (static_cast<std::size_t>(iv) >= capacity) {
      Error::Set(Msg_Too_Many_Numbers);
      return;
    }
    vet[static_cast<std::size_t>(iv)] = v;
    ivet[static_cast<std::size_t>(iv)] = c;
    ++iv;
    if (Is_Blank(rest)) return;
  }
}

namespace {

// Reads a text that must hold exactly one number.
bool Read_One_Number(std::string_view text, float& value) {
  float v[2] = {0.0f, 0.0f};
  int iv_[2] = {0, 0};
  int n = 0;
  GETNUM(text, v, iv_, n);
  value = v[0];
  return !Text_Error_Flag && n == 1;
}

}  // namespace

void Numbers_With_Sigmas(std::string_view line, std::span<float> values, std::span<float> sigmas,
                         int& n) {
  n = 0;
  std::fill(values.begin(), values.end(), 0.0f);
  std::fill(sigmas.begin(), sigmas.end(), 0.0f);
  Reset_Error_Text();
  if (Is_Blank(line)) {
    Error::Set("Blank line");
    return;
  }
  const std::size_t capacity = std::min(values.size(), sigmas.size());
  std::string work = Left_Adjusted(line);
  std::string word;
  int rest = 0, nw = 0;
  while (!Is_Blank(work)) {
    Cut_First_Word(work, rest, word, nw);
    const int a = Index_Of(word, '(');
    const int b = Index_Of(word, ')');
    if (b < a || (a == 0 && b != 0)) {
      Error::Set("Wrong format using Standard values");
      return;
    }
    if (static_cast<std::size_t>(n) >= capacity) {
      Error::Set("Too many values for the arrays in Numbers_With_Sigmas");
      return;
    }
    // A word without parentheses is a value alone; otherwise the value
    // stands before "(" and its deviation between the parentheses.
    const std::size_t slot = static_cast<std::size_t>(n);
    const std::string_view w(word);
    const std::string_view value_text = a == 0 ? w : w.substr(0, static_cast<std::size_t>(a - 1));
    float v = 0.0f;
    if (!Read_One_Number(value_text, v)) {
      Error::Set("Bad format");
      return;
    }
    values[slot] = v;
    ++n;
    if (a == 0) continue;
    float s = 0.0f;
    if (!Read_One_Number(w.substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a - 1)),
                         s)) {
      Error::Set("Bad format");
      return;
    }
    const int p = Index_Of(value_text, '.');
    const int places = p > 0 ? a - p - 1 : 0;
    // Beyond 38 places the float power of ten is infinite (and an infinite
    // deviation over it would be NaN): divide in double precision there.
    sigmas[slot] =
        places <= 38 ? s / Power_Of_Ten(places) : static_cast<float>(s / std::pow(10.0, places));
  }
}

// ===========================================================================
// Format-guided line reader
// ===========================================================================

namespace {

constexpr int Integer_Field = -1;
constexpr int Real_Field = -2;

// Texts of the codes -2 .. 12.
constexpr std::array<std::string_view, 15> Format_Error_Texts = {
    "FindFMT: data line FORTRAN read error nber:",
    "FindFMT: End of file !",
    "FindFMT: no error",
    "FindFMT: empty format descriptor (0 field) !",
    "FindFMT: data string, read error !",
    "FindFMT: integer field found real !",
    "FindFMT: begged dot, sign or 'e' character !",
    "FindFMT: invalid character in an integer field !",
    "FindFMT: invalid field in format descriptor !",
    "FindFMT: invalid character in a numeric field !",
    "FindFMT: 0 character in current field !",
    "FindFMT: format string length exceeded !",
    "FindFMT: separator missing !",
    "FindFMT: incomplete E or D format !",
    "FindFMT: incomplete number !",
};

bool Is_Sign(char c) { return c == '+' || c == '-'; }
bool Is_Exponent_Letter(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }

// Character at 1-based column i of line (a blank beyond its end).
char Column(std::string_view line, int i) {
  return (i >= 1 && static_cast<std::size_t>(i) <= line.size())
             ? line[static_cast<std::size_t>(i - 1)]
             : ' ';
}

// The "Please check" line and the return of a failed FindFMT.
void Report_And_Check(std::string_view line, int i) {
  Report_Format_Error(line, i);
  Append_Format_Message(" => Please check your input file at line: " +
                        Format_IO::Write("(i6)", Format_Line_Number) + " !");
}

}  // namespace

std::string_view Format_Error_Text(int code) {
  if (code < -2 || code > 12) return {};
  return Format_Error_Texts[static_cast<std::size_t>(code + 2)];
}

void Append_Format_Message(std::string_view text) {
  auto& m = Format_Messages;
  if (m.Count >= static_cast<int>(m.Lines.size())) return;
  m.Lines[static_cast<std::size_t>(m.Count)].assign(text.substr(0, Format_Message_Length));
  ++m.Count;
}

void Reset_Format_Reader(std::optional<int> start) {
  Format_Line_Number = start.value_or(0);
  Format_Messages = Format_Message_Record{};
}

void Advance_Line_Counter(int n) { Format_Line_Number += n; }

void Decode_Field_Letter(int& code, std::string_view fields, int& j, int nfields) {
  ++j;
  code = 0;
  if (j > nfields) return;
  const char c = To_Upper(Column(fields, j));
  if (c == 'I')
    code = Integer_Field;
  else if (c == 'F')
    code = Real_Field;
  else if ((c >= '1' && c <= '9') || (c >= 'A' && c <= 'E'))
    code = 48 + (c <= '9' ? c - '0' : c - 'A' + 10);
  else
    Format_Error_Code = 6;
}

void Scan_Numeric_Field(int code, std::string& line, int last, int& i, int& n) {
  const bool real = code == Real_Field;
  const int i0 = i;
  Format_Error_Code = 0;
  n = 0;
  auto fail = [](int error) { Format_Error_Code = error; };
  auto give_back = [&] {  // the character ends the field and is not taken
    --i;
    --n;
  };
  // Reads the next character into c; false at the end of the line, where a
  // field leaves i at its last column.
  auto next = [&](char& c) {
    ++i;
    if (i > last) {
      i = last;
      return false;
    }
    ++n;
    c = Column(line, i);
    return true;
  };
  // Leading part: blanks and signs before the first significant character.
  bool sign_seen = false;
  char c = ' ';
  for (;;) {
    if (!next(c)) return;
    if (c == Tab && n == 1 && i > 1) {
      line[static_cast<std::size_t>(i - 1)] = ' ';
      c = ' ';
    }
    if (c == Tab) {
      if (sign_seen) return fail(12);
      return give_back();
    }
    if (c == ' ') {
      if (sign_seen) return fail(12);
    } else if (Is_Sign(c)) {
      sign_seen = true;
    } else {
      break;
    }
  }
  if (i0 > 1 && n == 1) return fail(10);
  bool point = false;
  if (c == '.') {
    if (!real) return fail(3);
    point = true;
  } else if (Is_Exponent_Letter(c)) {
    return fail(real ? 11 : 5);
  } else if (!Is_Digit(c)) {
    return fail(7);
  }
  // Body of the number; p is the previous character.
  for (char p = c; next(c); p = c) {
    if (c == '.') {
      if (point) return fail(4);
      if (!real) return fail(3);
      point = true;
    } else if (c == ' ' || c == Tab) {
      if (Is_Sign(p)) return fail(12);
      return give_back();
    } else if (Is_Sign(c)) {
      if (Is_Sign(p)) return fail(4);
      if (!(real && Is_Exponent_Letter(p))) return give_back();  // the sign opens the next field
    } else if (Is_Exponent_Letter(c)) {
      if (Is_Sign(p)) return fail(11);
      if (p == c) return fail(4);
    } else if (!Is_Digit(c)) {
      return fail(7);
    }
  }
}

void Scan_Character_Field(int& code, std::string_view line, int last, int& i, int& n) {
  Format_Error_Code = 0;
  n = 0;
  if (i >= last) return;
  const int width = code - 48;
  if (i > 1) {
    ++i;
    const char c = Column(line, i);
    if (c != ' ' && c != Tab) {
      Format_Error_Code = 10;
      return;
    }
    n = 1;
  }
  while (i < last && Column(line, i + 1) == ' ') {
    ++i;
    ++n;
  }
  int k = 0;
  while (i < last && k < width) {
    const char c = Column(line, i + 1);
    if (c == ' ' || c == Tab) break;
    ++i;
    ++k;
  }
  if (k == 0) {
    Format_Error_Code = 8;
    return;
  }
  code = 48 + k;
}

void Format_Field_Descriptor(int code, int n, int& pos, std::string& format) {
  auto put = [&](std::string_view piece) {
    if (static_cast<std::size_t>(pos) + piece.size() > format.size()) {
      Format_Error_Code = 9;
      return false;
    }
    format.replace(static_cast<std::size_t>(pos), piece.size(), piece);
    pos += static_cast<int>(piece.size());
    return true;
  };
  if (code == Integer_Field || code == Real_Field) {
    if (!put(code == Integer_Field ? "i" : "f") || !put(std::to_string(n))) return;
    if (code == Real_Field && !put(".0")) return;
  } else {
    if (n == 0) {
      if (!put("a")) return;
    } else if (!put("tr") || !put(std::to_string(n)) || !put(",a")) {
      return;
    }
    if (!put(std::to_string(code - 48))) return;
  }
  put(",");
}

void Report_Format_Error(std::string_view line, int i) {
  const int code = Format_Error_Code;
  if (code == 0 || code == -1) return;
  Format_Messages.Count = 0;
  if (code < -1)
    Append_Format_Message(" " + std::string(Format_Error_Text(-2)) +
                          Format_IO::Write("(i4)", -code - 100));
  else if (code <= 12)
    Append_Format_Message(" " + std::string(Format_Error_Text(code)));
  else
    Append_Format_Message(" FMT decode error number:" + Format_IO::Write("(i2)", code));

  // The trimmed line, a blank one shown as one blank.
  const int L = std::max<int>(1, static_cast<int>(Trim_Right(line).size()));
  std::string quoted(line.substr(0, static_cast<std::size_t>(L)));
  quoted.resize(static_cast<std::size_t>(L), ' ');
  if (L <= 129)
    Append_Format_Message(" '" + quoted + "'");
  else
    Append_Format_Message(" " + quoted);

  if (i >= 1) {
    // The pointer line is cut to 132 characters anyway: a column beyond the
    // line never builds a longer run of dashes.
    const auto dashes = [](int count) {
      return std::string(static_cast<std::size_t>(std::min<int>(count, Format_Message_Length)),
                         '-');
    };
    if (L <= 129 && i == 1)
      Append_Format_Message("  ^----");
    else if (L <= 129)
      Append_Format_Message(" " + dashes(i) + "^");
    else
      Append_Format_Message(" " + dashes(i - 1) + "^");
  }
}

void FindFMT(int unit, std::string& line, std::string_view fields, std::string& format,
             std::optional<int> echo_unit, std::size_t format_length) {
  // The format is built in a buffer of its declared length and handed back
  // without its trailing blanks.
  std::string buffer(format_length, ' ');
  const std::size_t brackets = std::min<std::size_t>(2, format_length);
  buffer.replace(0, brackets, "()", brackets);
  struct Hand_Back {
    std::string& out;
    std::string& buf;
    // Trim_Right of the buffer, by the one-character search: the buffer is
    // mostly blanks, and the search by a set of characters makes a call
    // for each of them.
    ~Hand_Back() { out.assign(buf, 0, buf.find_last_not_of(' ') + 1); }
  } hand_back{format, buffer};

  int pos = 1;
  Format_Error_Code = 0;
  int i = 0;
  ++Format_Line_Number;

  if (Is_Blank(fields)) {
    Format_Error_Code = 1;
    Report_And_Check(line, i);
    return;
  }
  const std::string letters = Upper_Case_Copy(fields);
  const int nfields = static_cast<int>(Trim_Right(letters).size());

  int last = 0;
  if (unit < 1) {
    last = static_cast<int>(Trim_Right(line).size());
  } else {
    for (;;) {
      std::string record;
      const int ios = File_Units::Read_Line(unit, record);
      if (ios < 0) {
        // No line was read: the counter keeps numbering the last line read.
        --Format_Line_Number;
        Format_Error_Code = -1;
        Append_Format_Message(" => Non FATAL End of file !,  logical unit: " +
                              Format_IO::Write("(i4)", unit));
        return;
      }
      if (ios > 0) {
        Format_Error_Code = -100 - ios;
        Report_And_Check(line, i);
        return;
      }
      line = std::move(record);
      last = static_cast<int>(Trim_Right(line).size());
      if (echo_unit && *echo_unit > 0)
        File_Units::Write_Line(*echo_unit,
                               std::string_view(line).substr(0, static_cast<std::size_t>(last)));
      if (last == 0 || line[0] == '!' || line[0] == '#') {
        ++Format_Line_Number;
        continue;
      }
      break;
    }
  }

  int j = 0;
  int code = 0;
  int n = 0;
  bool first = true;
  while (first || i < last) {
    first = false;
    Decode_Field_Letter(code, letters, j, nfields);
    if (Format_Error_Code != 0) {
      Report_And_Check(line, i);
      return;
    }
    if (code == 0) break;  // the letters ran out before the line
    if (code < 0) {
      Scan_Numeric_Field(code, line, last, i, n);
      if (Format_Error_Code == 0 && n == 0) Format_Error_Code = 8;
    } else {
      Scan_Character_Field(code, line, last, i, n);
    }
    if (Format_Error_Code == 0) Format_Field_Descriptor(code, n, pos, buffer);
    if (Format_Error_Code != 0) {
      Report_And_Check(line, i);
      return;
    }
  }
  if (i >= last) {
    // Fields beyond the end of the line: read as zeros or blanks.
    for (;;) {
      Decode_Field_Letter(code, letters, j, nfields);
      if (Format_Error_Code == 0 && code == 0) break;
      if (Format_Error_Code == 0) Format_Field_Descriptor(code, 1, pos, buffer);
      if (Format_Error_Code != 0) {
        Report_And_Check(line, i);
        return;
      }
    }
  }
  buffer[static_cast<std::size_t>(pos - 1)] = ')';
}

// ===========================================================================
// Keyword files
// ===========================================================================

namespace {

constexpr std::size_t Count_Line_Length = 256;

// Opens an existing file read-only on the first free unit from 1 to 499.
// Returns the unit, 0 when the file does not exist, -1 when no unit is free
// and -2 when the file cannot be opened.
int Open_For_Reading(std::string_view filename) {
  const std::string_view name = Trim_Right(filename);
  const int unit = File_Units::Free_Unit(1, 499);
  if (!File_Units::File_Exists(name)) return 0;
  if (unit < 1) return -1;
  if (File_Units::Open(unit, name, {File_Units::Status::Old, File_Units::Action::Read}) != 0)
    return -2;
  return unit;
}

}  // namespace

void Count_File_Lines(std::string_view filename, int& n) { Count_File_Lines(filename, n, {}); }

void Count_File_Lines(std::string_view filename, int& n, std::string_view marker) {
  n = 0;
  const int unit = Open_For_Reading(filename);
  if (unit <= 0) return;
  const std::string mark = Upper_Case_Copy(Trim_Right(marker));
  std::string line;
  while (File_Units::Read_Line(unit, line) == 0) {
    if (!mark.empty()) {
      if (line.size() > Count_Line_Length) line.resize(Count_Line_Length);
      Left_Adjust(line);
      if (Upper_Case_Copy(std::string_view(line).substr(0, mark.size())) == mark) break;
    }
    ++n;
  }
  File_Units::Close(unit);
}

void Read_Text_File_Lines(std::string_view filename, int n, std::vector<std::string>& lines) {
  Reset_Error_Text();
  const std::string name(Trim_Right(filename));
  const int unit = Open_For_Reading(name);
  if (unit == 0) {
    Error::Set("The file " + name + " does not exist ");
    return;
  }
  if (unit < 0) {
    Error::Set(unit == -1 ? "No free unit to open the file " + name
                          : "The file " + name + " cannot be opened");
    return;
  }
  if (n > 0 && lines.size() < static_cast<std::size_t>(n))
    lines.resize(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) {
    std::string& line = lines[static_cast<std::size_t>(k)];
    const int ios = File_Units::Read_Line(unit, line);
    if (ios == 0) continue;
    // Elements that could not be read are left blank.
    for (int r = k; r < n; ++r) lines[static_cast<std::size_t>(r)].clear();
    if (ios < 0)
      Error::Set("The file " + name + " ends after line " + std::to_string(k) + " (" +
                 std::to_string(n) + " lines expected)");
    else
      Error::Set("Error reading line " + std::to_string(k + 1) + " of the file " + name);
    break;
  }
  File_Units::Close(unit);
}

namespace {

// Searches lines n_ini..n_end for the keyword.  Returns the 1-based index of
// the matching line (0 when none) and the value: the line from the match on
// without its first word, left-adjusted and trimmed, in lower case when
// lower_value is set.
int Find_Key_Line(std::span<const std::string> lines, int n_ini, int n_end,
                  std::string_view keyword, std::optional<char> comment, bool lower_value,
                  std::string& value) {
  std::string key = Lower_Case_Copy(Left_Adjusted(keyword));
  const int last = std::min<int>(n_end, static_cast<int>(lines.size()));
  for (int i = std::max(n_ini, 1); i <= last; ++i) {
    std::string copy = Left_Adjusted(lines[static_cast<std::size_t>(i - 1)]);
    if (Is_Blank(copy) || copy[0] == '!' || (comment && copy[0] == *comment)) continue;
    // The lines behave as blank-padded to any length, so that a keyword
    // with trailing blanks matches at the end of a line.
    copy.append(key.size(), ' ');
    const std::string lower = Lower_Case_Copy(copy);
    const std::size_t k = lower.find(key);
    if (k == std::string::npos) continue;
    std::string rest = (lower_value ? lower : copy).substr(k);
    Cut_First_Word(rest);
    value = Trim_Right(rest);
    return i;
  }
  return 0;
}

}  // namespace

void Find_Key_Text_Plain(std::span<const std::string> lines, int& n_ini, int n_end,
                         std::string_view keyword, std::string& text, std::optional<char> comment) {
  text.clear();
  const int i = Find_Key_Line(lines, n_ini, n_end, keyword, comment, false, text);
  if (i > 0) n_ini = i;
}

void Find_Key_Text(std::span<const std::string> lines, int& n_ini, int n_end,
                   std::string_view keyword, std::string& text, std::optional<char> comment) {
  Find_Key_Text_Plain(lines, n_ini, n_end, keyword, text, comment);
}

void Find_Key_Text(std::span<const std::string> lines, int& n_ini, int n_end,
                   std::string_view keyword, std::string& text, std::span<float> values,
                   std::span<int> ivalues, int& count, std::optional<char> comment) {
  std::fill(values.begin(), values.end(), 0.0f);
  std::fill(ivalues.begin(), ivalues.end(), 0);
  count = 0;
  Find_Key_Text_Plain(lines, n_ini, n_end, keyword, text, comment);
  if (Is_Blank(text)) return;
  GETNUM(text, values, ivalues, count);  // clears the arrays, then stores only the numbers read
}

namespace {

// The numbers after a keyword, read by `read` (GETNUM or
// Numbers_With_Sigmas) from the lower-case value; n_ini moves only when the
// reading reported no error.
template <class Second, class Reader>
void Find_Key_Numbers(std::span<const std::string> lines, int& n_ini, int n_end,
                      std::string_view keyword, std::span<float> values, std::span<Second> second,
                      int& count, std::optional<char> comment, std::string* text, Reader read) {
  count = 0;
  std::fill(values.begin(), values.end(), 0.0f);
  std::fill(second.begin(), second.end(), Second{});
  std::string rest;
  const int i = Find_Key_Line(lines, n_ini, n_end, keyword, comment, true, rest);
  if (i == 0) return;
  read(rest, values, second, count);
  if (text) *text = rest;
  if (!Text_Error_Flag) n_ini = i;
}

}  // namespace

void Find_Key_Values(std::span<const std::string> lines, int& n_ini, int n_end,
                     std::string_view keyword, std::span<float> values, std::span<int> ivalues,
                     int& count, std::optional<char> comment, std::string* text) {
  Find_Key_Numbers(lines, n_ini, n_end, keyword, values, ivalues, count, comment, text, GETNUM);
}

void Find_Key_Values_Sigma(std::span<const std::string> lines, int& n_ini, int n_end,
                           std::string_view keyword, std::span<float> values,
                           std::span<float> sigmas, int& count, std::optional<char> comment) {
  Find_Key_Numbers(lines, n_ini, n_end, keyword, values, sigmas, count, comment, nullptr,
                   Numbers_With_Sigmas);
}

void Split_Words_Quoted(std::string_view text, std::span<std::string> words, int& n) {
  Reset_Error_Text();
  n = 0;
  std::string work(text);
  for (;;) {
    Left_Adjust(work);
    std::string word;
    if (!work.empty() && work[0] == '"') {
      const std::size_t close = work.find('"', 1);
      if (close == std::string::npos) {
        Error::Set("Non balanced quotes!");
        return;
      }
      word = Trim_Right(std::string_view(work).substr(1, close - 1));
      work.erase(0, close + 1);
    } else {
      Cut_First_Word(work, nullptr, &word, nullptr);
    }
    if (word.empty()) return;
    if (static_cast<std::size_t>(n) >= words.size()) {
      Error::Set("Dimension of DIRE exceeded");
      return;
    }
    words[static_cast<std::size_t>(n)] = std::move(word);
    ++n;
  }
}

// ===========================================================================
// Fraction texts of reals
// ===========================================================================

namespace {

// The two ranges of the fraction texts: largest numerator and denominator,
// and the integer and decimal fields for positive and other values.
struct Fraction_Range {
  int largest;
  std::string_view integer_positive, integer_other;
  std::string_view decimal_positive, decimal_other;
};

constexpr Fraction_Range Small_Range = {9, "(i2)", "(i3)", "(f7.3)", "(f8.4)"};
constexpr Fraction_Range Large_Range = {24, "(i3)", "(i4)", "(f9.4)", "(f10.4)"};

// Nearest integer, halves away from zero (the value is known to be near a
// 32-bit integer).
int Nearest_Integer(float v) { return static_cast<int>(std::lround(v)); }

// The text of one value: an integer, a fraction j/k or a decimal, with a
// plus sign for positive values, without blanks.
std::string Value_Fraction_Text(float v, const Fraction_Range& r) {
  std::string t;
  if (ORBX_Numerics::Real_Near_Integer(v)) {
    const int iv = Nearest_Integer(v);
    t = v > 0.0f ? "+" + Format_IO::Write(r.integer_positive, iv)
                 : Format_IO::Write(r.integer_other, iv);
    return Without_Blanks(t);
  }
  const float a = std::fabs(v);
  for (int j = 1; j <= r.largest; ++j)
    for (int k = 2; k <= r.largest; ++k)
      if (ORBX_Numerics::Real_Near_Zero(static_cast<float>(j) / static_cast<float>(k) - a))
        return (v > 0.0f ? "+" : "-") + std::to_string(j) + "/" + std::to_string(k);
  t = v >= 0.0f ? "+" + Format_IO::Write(r.decimal_positive, v)
                : Format_IO::Write(r.decimal_other, v);
  return Without_Blanks(t);
}

std::string Vector_Text(std::span<const float, 3> v, const Fraction_Range& r) {
  std::string t = "(";
  for (std::size_t k = 0; k < 3; ++k) {
    std::string c = Value_Fraction_Text(v[k], r);
    const std::size_t plus = c.find('+');
    if (plus != std::string::npos) c.erase(plus, 1);  // positive components carry no sign
    t += c;
    t += k < 2 ? ',' : ')';
  }
  return t;
}

}  // namespace

void Translation_Fraction_Text(std::span<const float, 3> v, std::string& text) {
  text = Vector_Text(v, Small_Range);
}

void Vector_Fraction_Text(std::span<const float, 3> v, std::string& text) {
  text = Vector_Text(v, Large_Range);
}

void Translation_Component_Text(float v, std::string& text) {
  text = Value_Fraction_Text(v, Small_Range);
}

void Number_Fraction_Text(float v, std::string& text) {
  text = Value_Fraction_Text(v, Large_Range);
}

// ===========================================================================
// Basis, origin and setting texts
// ===========================================================================

namespace {

constexpr std::string_view Msg_Illegal_Symbol = " The provided symbol is illegal: ";

// Reads the first item of text as a free-format real: an optional sign,
// digits with an optional point and an optional exponent, ending at a blank,
// a comma or a slash.  False when there is no such number.
bool Read_Free_Real(std::string_view text, float& value) {
  const std::size_t k = text.find_first_not_of(' ');
  if (k == std::string_view::npos) return false;
  const char c = text[k];
  if (!(Is_Digit(c) || c == '.' || c == '+' || c == '-')) return false;
  const std::size_t end = text.find_first_of(" ,/", k);
  const std::string_view item =
      text.substr(k, end == std::string_view::npos ? std::string_view::npos : end - k);
  if (item.find('*') != std::string_view::npos) return false;  // no repeat counts here
  // The list reader would take a sign or a point without a digit ("--1",
  // ".", ".e5") for zero: the number before its exponent holds a digit.
  std::size_t at = Is_Sign(item[0]) ? 1 : 0;
  bool digit = false, point = false;
  for (; at < item.size() && (Is_Digit(item[at]) || (item[at] == '.' && !point)); ++at) {
    digit = digit || Is_Digit(item[at]);
    point = point || item[at] == '.';
  }
  if (!digit || (at < item.size() && !Is_Exponent_Letter(item[at]) && !Is_Sign(item[at])))
    return false;
  float v = 0.0f;
  if (Format_IO::Read_List(item, v) != 0) return false;
  value = v;
  return true;
}

// Parse_Fraction_Component that tells whether it succeeded.
bool Read_Fraction(std::string_view text, float& value) {
  const std::string_view t = Trim_Right(text);
  if (t.empty() || t == "+") {
    value = 1.0f;
    return true;
  }
  if (t == "-") {
    value = -1.0f;
    return true;
  }
  // Numbers beyond a float ("1E99", "1E99/1E99") are refused like
  // unreadable ones: no coefficient or shift is infinite (or NaN).
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) {
    if (Read_Free_Real(text, value) && std::isfinite(value)) return true;
    value = 0.0f;
    Error::Set(std::string(Msg_Illegal_Symbol) + std::string(t));
    return false;
  }
  const std::string_view num = text.substr(0, slash);
  const std::string_view den = text.substr(slash + 1);
  float p = 0.0f, q = 0.0f;
  if (!Read_Free_Real(num, p) || !std::isfinite(p)) {
    value = 0.0f;
    Error::Set(std::string(Msg_Illegal_Symbol) + std::string(Trim_Right(num)));
    return false;
  }
  // A zero denominator is refused like an unreadable one.
  if (!Read_Free_Real(den, q) || q == 0.0f || !std::isfinite(q) || !std::isfinite(p / q)) {
    value = 0.0f;
    Error::Set(std::string(Msg_Illegal_Symbol) + std::string(Trim_Right(den)));
    return false;
  }
  value = p / q;
  return true;
}

}  // namespace

void Parse_Fraction_Component(std::string_view text, float& value) { Read_Fraction(text, value); }

void Parse_Basis_Symbol(std::string_view text, std::span<float, 3> coefficients,
                        std::string_view symbols) {
  // Signs outside quoted parts cut the text into terms.
  std::vector<int> plus, minus;
  int np = 0, nm = 0;
  Find_Char_Positions(text, '+', plus, np);
  Find_Char_Positions(text, '-', minus, nm);
  std::vector<int> signs(plus);
  signs.insert(signs.end(), minus.begin(), minus.end());
  std::sort(signs.begin(), signs.end());
  const int t = static_cast<int>(signs.size());
  const int len = static_cast<int>(text.size());
  auto piece = [&](int from, int to) {  // 1-based, inclusive
    if (from > to || from > len) return std::string();
    return std::string(
        text.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from + 1)));
  };
  auto sign_start = [&](int q) {  // a "+" is dropped, a "-" opens its term
    const int s = signs[static_cast<std::size_t>(q)];
    return Column(text, s) == '+' ? s + 1 : s;
  };
  auto sign_end = [&](int q) {
    return q + 1 < t ? signs[static_cast<std::size_t>(q + 1)] - 1 : len;
  };
  std::vector<std::string> terms;
  if (t == 0) {
    terms.emplace_back(text);
  } else if (t <= 2) {
    if (signs[0] != 1) terms.push_back(piece(1, signs[0] - 1));
    for (int q = 0; q < t; ++q) terms.push_back(piece(sign_start(q), sign_end(q)));
  } else if (t == 3) {
    terms.push_back(piece(Column(text, signs[0]) == '+' ? 2 : 1, signs[1] - 1));
    for (int q = 1; q < t; ++q) terms.push_back(piece(sign_start(q), sign_end(q)));
  }

  std::fill(coefficients.begin(), coefficients.end(), 0.0f);
  std::array<bool, 3> used{};
  for (const std::string& raw : terms) {
    std::string term = Without_Blanks(raw);
    int k = -1;
    std::size_t p = std::string::npos;
    for (int q = 0; q < 3 && k < 0; ++q) {
      p = term.find(Column(symbols, q + 1));
      if (p != std::string::npos) k = q;
    }
    if (k < 0) continue;
    if (used[static_cast<std::size_t>(k)]) {
      Error::Set(std::string(Msg_Illegal_Symbol) + std::string(Trim_Right(text)));
      return;
    }
    used[static_cast<std::size_t>(k)] = true;
    // A lone symbol or a unit numerator ("a", "a/2", "-a/2") reads as 1.
    const bool next_is_slash = p + 1 < term.size() && term[p + 1] == '/';
    const bool unit = (p == 0 && (term.size() == 1 || next_is_slash)) ||
                      (p > 0 && term[p - 1] == '-' && next_is_slash);
    term[p] = unit ? '1' : ' ';
    float value = 0.0f;
    Read_Fraction(Without_Blanks(term), value);
    coefficients[static_cast<std::size_t>(k)] = value;
  }
}

void Parse_Basis_Matrix(std::string_view text, Matrix3& matrix, std::string_view symbols) {
  Reset_Error_Text();
  // A text without a comma is the third row.
  const std::array<std::string_view, 3> parts = ORBX_Kit::Split_Triplet(text, 2);
  for (std::size_t r = 0; r < 3; ++r)
    Parse_Basis_Symbol(Without_Blanks(parts[r]), matrix[r], symbols);
}

void Parse_Setting_Text(std::string_view text, Matrix3& matrix, Vector3& origin,
                        std::string_view setting_symbols) {
  std::array<char, 4> sym{};  // the three basis symbols and the separator
  for (std::size_t k = 0; k < 4; ++k) sym[k] = Column(setting_symbols, static_cast<int>(k) + 1);
  Reset_Error_Text();

  std::string work(text);
  if (const std::size_t k = work.find('('); k != std::string::npos) work[k] = ' ';
  if (const std::size_t k = work.find(')'); k != std::string::npos) work[k] = ' ';
  work = Lower_Case_Copy(work);
  Left_Adjust(work);

  const std::size_t sep = work.find(sym[3]);
  if (sep == std::string::npos) {
    Error::Set(" No appropriate separator (" + std::string(1, sym[3]) +
               ") is present in the input string:" + std::string(Trim_Right(text)));
    return;
  }
  std::string before = work.substr(0, sep);
  std::string after = work.substr(sep + 1);
  const bool matrix_first = before.find(sym[0]) != std::string::npos;
  const std::string& matrix_part = matrix_first ? before : after;
  const std::string& origin_part = matrix_first ? after : before;

  Parse_Basis_Matrix(matrix_part, matrix, std::string_view(sym.data(), 3));
  if (Text_Error_Flag)
    Error::Set(" Bad matrix setting...: " + std::string(Trim_Right(Text_Error_Message)));

  std::vector<int> commas;
  int nc = 0;
  Find_Char_Positions(origin_part, ',', commas, nc);
  const std::string origin_shown(Trim_Right(origin_part));
  if (nc != 2) {
    Error::Set(" Bad origin setting...: " + origin_shown);
    return;
  }
  const std::size_t c1 = static_cast<std::size_t>(commas[0] - 1);
  const std::size_t c2 = static_cast<std::size_t>(commas[1] - 1);
  const std::string_view o(origin_part);
  const std::array<std::string_view, 3> parts = {o.substr(0, c1), o.substr(c1 + 1, c2 - c1 - 1),
                                                 o.substr(c2 + 1)};
  for (std::size_t k = 0; k < 3; ++k) {
    if (!Read_Fraction(parts[k], origin[k])) {
      Error::Set(" Bad origing setting...: " + std::string(Trim_Right(Text_Error_Message)) +
                 " :: " + origin_shown);
      return;
    }
  }
}

// ===========================================================================
// Value-with-deviation text, numeric format width, substitution
// ===========================================================================

void Value_Sigma_Text(float value, float sigma, std::string& text, std::size_t text_length) {
  auto cut = [&](std::string t) {
    if (text_length != Unlimited_Length && t.size() > text_length) t.resize(text_length);
    return t;
  };
  auto with_sign_room = [](std::string t) { return (!t.empty() && t[0] == '-') ? t : " " + t; };
  const float dev = std::fabs(sigma);
  if (dev < 1.0e-7f) {
    std::string t = std::fabs(value) > 999999.0f ? Format_IO::Write("(1pg15.7)", value)
                                                 : Format_IO::Write("(f14.5)", value);
    text = cut(with_sign_room(std::string(Trim(t))));
    return;
  }
  int d = 0;
  float scaled = dev;
  while (scaled < 2.0f) {
    scaled *= 10.0f;
    ++d;
  }
  std::string digits = "*";
  if (std::isfinite(scaled) && scaled < 1.0e9f) digits = std::to_string(std::lround(scaled));

  std::string v = Format_IO::Write("(f60." + std::to_string(d) + ")", value);
  v = Without_Blanks(v);
  if (d == 0 && !v.empty() && v.back() == '.') v.pop_back();
  v += '(';
  const long long k = static_cast<long long>(v.size());
  const long long room =
      text_length == Unlimited_Length ? LLONG_MAX : static_cast<long long>(text_length) - k - 1;
  std::string t = v;
  if (digits == "*" || static_cast<long long>(digits.size()) > room)
    t += "*)";
  else
    t += digits + ")";
  text = cut(with_sign_room(cut(Without_Blanks(t))));
}

void NumCol_from_NumFmt(std::string_view fmt, int& ncol) {
  std::string work = Without_Blanks(Upper_Case_Copy(fmt));
  work = work.size() >= 2 ? work.substr(1, work.size() - 2) : std::string();
  auto read_count = [](std::string_view t) -> long long {
    int v = 0;
    if (t.empty() || Format_IO::Read_List(t, v) != 0) return 0;
    return v;
  };
  long long columns = 0;  // summed wide: absurd counts cannot overflow
  auto fail = [&]() {
    ncol = 0;
    Error::Set("Illegal format string passed to subroutine:  NumCol_from_NumFmt");
  };
  ncol = 0;
  // Each item of the list is read from a field of ten characters.
  constexpr std::size_t item_width = 10;
  for (std::string_view piece : ORBX_Kit::Split_At(work, ',')) {
    std::string item(ORBX_Kit::Cut_To_Width(piece, item_width));
    if (const std::size_t dot = item.find('.'); dot != std::string::npos) item.resize(dot);
    const std::size_t u = item.find_first_of("FIGEX");
    if (u == std::string::npos) {
      fail();
      return;
    }
    const std::string_view it(item);
    if (u == 0)
      columns += read_count(it.substr(1));
    else if (item[u] == 'X')
      columns += read_count(it.substr(0, u));
    else
      columns += read_count(it.substr(0, u)) * read_count(it.substr(u + 1));
    columns = std::clamp<long long>(columns, INT_MIN, INT_MAX);
  }
  ncol = static_cast<int>(columns);
  if (ncol == 0) fail();
}

void Replace_Substring(std::string& string, std::string_view old, std::string_view new_text,
                       std::string& warning) {
  warning.clear();
  if (old.empty()) return;
  const std::size_t length = string.size();  // the declared length of string
  if (new_text.find(old) == std::string_view::npos) {
    // Replace the first occurrence until none is left.  The bound only
    // guards against texts whose replacements keep rebuilding old.
    const std::size_t bound = 4 * length + 16;
    for (std::size_t guard = 0; guard < bound; ++guard) {
      const std::size_t k = string.find(old);
      if (k == std::string::npos) break;
      std::string r = string.substr(0, k);
      r += new_text;
      r += string.substr(k + old.size());
      r.resize(length, ' ');
      string = std::move(r);
    }
    return;
  }
  // new holds old: split at the occurrences and join with new.
  const std::string_view key = Trim_Right(old);
  if (key.empty()) return;
  constexpr std::size_t Piece_Length = 1024;
  std::vector<std::string> pieces;
  std::size_t start = 0;
  std::size_t previous = std::string::npos;
  for (;;) {
    const std::size_t k = start < string.size() ? string.find(key, start) : std::string::npos;
    const std::size_t end = k == std::string::npos ? string.size() : k;
    std::string p = start < end ? string.substr(start, end - start) : std::string();
    if (p.size() > Piece_Length) p.resize(Piece_Length);
    pieces.push_back(std::move(p));
    if (k == std::string::npos) break;
    if (previous != std::string::npos && k - previous > Piece_Length)
      warning = " => Warning! ... string too long to be fetch into the splitted_string";
    previous = k;
    start = k + old.size();
  }
  std::string r(Trim_Right(pieces[0]));
  const std::string_view joint = Trim_Right(new_text);
  for (std::size_t q = 1; q < pieces.size(); ++q) {
    r += joint;
    r = std::string(Trim_Right(r));
    r += pieces[q];
    r = std::string(Trim_Right(r));
  }
  r.resize(length, ' ');
  string = std::move(r);
}

}  // namespace ORBX_Text
