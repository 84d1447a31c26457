// Tests of the formatted I/O layer.  The golden files hold cases printed by
// gfortran's run-time (tools/format_golden): every case is checked exactly.
#include "text_math/format_io.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "text_math/kit_text.h"
#include "text_math/tests/support/test_files.h"

using namespace Format_IO;

namespace {

// "[text]" -> text
std::string bracketed(const std::string& line, std::size_t from) {
  std::size_t a = line.find('[', from);
  std::size_t b = line.rfind(']');
  if (a == std::string::npos || b == std::string::npos || b < a) return {};
  return line.substr(a + 1, b - a - 1);
}

// Calls on_line(line, number) for every line of a golden file that is not
// blank or a comment.
template <class F>
void for_each_line(const char* name, F on_line) {
  std::ifstream in(Text_Math_Test_Support::Data_File(name));
  std::string line;
  int no = 0;
  while (std::getline(in, line)) {
    ++no;
    if (!line.empty() && line[0] != '#') on_line(line, no);
  }
}

std::uint64_t hex(const std::string& s) { return std::stoull(s, nullptr, 16); }

std::string token(const std::string& line, int k) {
  std::istringstream in(line);
  std::string t;
  for (int i = 0; i <= k; ++i) in >> t;
  return t;
}

// ---------------------------------------------------------------- writing
struct Write_Case {
  int line = 0;
  std::string format;
  std::vector<Out_Item> items;
  std::vector<std::string> texts;  // storage of the text items
  std::vector<std::string> out;
};

std::vector<Write_Case> load_write_cases() {
  std::vector<Write_Case> cases;
  Write_Case c;
  for_each_line("format_golden.txt", [&](const std::string& line, int no) {
    if (line.rfind("CASE ", 0) == 0) {
      c = Write_Case{};
      c.line = no;
      c.format = line.substr(5);
      c.texts.reserve(16);
    } else if (line.rfind("R4 ", 0) == 0) {
      float f = std::bit_cast<float>(static_cast<std::uint32_t>(hex(token(line, 1))));
      c.items.push_back({Out_Item::Kind::Real4, 0, static_cast<double>(f), {}});
    } else if (line.rfind("R8 ", 0) == 0) {
      c.items.push_back({Out_Item::Kind::Real8, 0, std::bit_cast<double>(hex(token(line, 1))), {}});
    } else if (line.rfind("I ", 0) == 0) {
      c.items.push_back({Out_Item::Kind::Integer, std::stoll(line.substr(2)), 0.0, {}});
    } else if (line.rfind("L ", 0) == 0) {
      c.items.push_back({Out_Item::Kind::Logical, line[2] == 'T' ? 1 : 0, 0.0, {}});
    } else if (line.rfind("A ", 0) == 0) {
      c.texts.push_back(bracketed(line, 0));
      c.items.push_back({Out_Item::Kind::Text, 0, 0.0, {}});
    } else if (line.rfind("OUT ", 0) == 0) {
      c.out.push_back(bracketed(line, 0));
    } else if (line == "END") {
      std::size_t t = 0;
      for (auto& it : c.items)
        if (it.kind == Out_Item::Kind::Text) it.t = c.texts[t++];
      cases.push_back(std::move(c));
      c = Write_Case{};
    }
  });
  return cases;
}

std::string describe(const std::vector<std::string>& recs) {
  std::string s;
  for (auto& r : recs) s += "[" + r + "]";
  return s;
}

TEST(FormatIOGolden, WritesEveryCaseAsGfortran) {
  auto cases = load_write_cases();
  ASSERT_GT(cases.size(), 500u);
  int failures = 0;
  for (const auto& c : cases) {
    auto got = Write_Records(c.format, std::span<const Out_Item>(c.items));
    if (got != c.out) {
      if (++failures <= 60)
        ADD_FAILURE() << "line " << c.line << " " << c.format << ": expected " << describe(c.out)
                      << " got " << describe(got);
    }
  }
  EXPECT_EQ(failures, 0) << "of " << cases.size() << " cases";
}

// Write (joined by '\n') and Write_Records agree on multi-record output.
TEST(FormatIOGolden, JoinedRecordsMatchRecordList) {
  EXPECT_EQ(Write("(i3/i3)", 1, 2), "  1\n  2");
  EXPECT_EQ(Write("(2i3)", 1, 2, 3), "  1  2\n  3");
}

// ---------------------------------------------------------------- reading
struct Read_Case {
  int line = 0;
  std::string format;
  std::vector<std::string> recs;
  int ios = 0;
  std::vector<std::string> kinds;   // R4 R8 I4 I8 L A
  std::vector<std::string> values;  // expected value text (hex bits for reals)
};

std::vector<Read_Case> load_read_cases() {
  std::vector<Read_Case> cases;
  Read_Case c;
  for_each_line("format_golden_read.txt", [&](const std::string& line, int no) {
    if (line.rfind("READ ", 0) == 0) {
      c = Read_Case{};
      c.line = no;
      c.format = line.substr(5);
    } else if (line.rfind("REC ", 0) == 0) {
      c.recs.push_back(bracketed(line, 0));
    } else if (line.rfind("IOS ", 0) == 0) {
      c.ios = std::stoi(line.substr(4));
    } else if (line == "END") {
      cases.push_back(std::move(c));
      c = Read_Case{};
    } else if (line.rfind("A ", 0) == 0) {
      c.kinds.push_back("A");
      c.values.push_back(std::string(ORBX_Kit::Trim_Right(bracketed(line, 0))));
    } else {
      c.kinds.push_back(token(line, 0));
      c.values.push_back(token(line, 1));
    }
  });
  return cases;
}

// Item storage for one read case, initialised as the generator does.
struct Read_Items {
  std::vector<float> r4;
  std::vector<double> r8;
  std::vector<std::int32_t> i4;
  std::vector<std::int64_t> i8;
  bool l[20] = {};
  std::vector<std::string> a;
  std::vector<In_Item> items;

  explicit Read_Items(const std::vector<std::string>& kinds) {
    r4.reserve(20), r8.reserve(20), i4.reserve(20), i8.reserve(20), a.reserve(20);
    int nl = 0;
    for (const auto& k : kinds) {
      if (k == "R4")
        items.push_back({In_Item::Kind::Real4, &r4.emplace_back(-999.0f)});
      else if (k == "R8")
        items.push_back({In_Item::Kind::Real8, &r8.emplace_back(-999.0)});
      else if (k == "I4")
        items.push_back({In_Item::Kind::Int32, &i4.emplace_back(-999)});
      else if (k == "I8")
        items.push_back({In_Item::Kind::Int64, &i8.emplace_back(-999)});
      else if (k == "L")
        items.push_back({In_Item::Kind::Logical, &l[nl++]});
      else
        items.push_back({In_Item::Kind::Text, &a.emplace_back("?")});
    }
  }
  // The value of item k as the golden file writes it.
  std::string value(std::size_t k) const {
    const In_Item& it = items[k];
    char buf[40];
    switch (it.kind) {
      case In_Item::Kind::Real4:
        std::snprintf(buf, sizeof buf, "%08X",
                      std::bit_cast<std::uint32_t>(*static_cast<float*>(it.p)));
        return buf;
      case In_Item::Kind::Real8:
        std::snprintf(buf, sizeof buf, "%016llX",
                      static_cast<unsigned long long>(
                          std::bit_cast<std::uint64_t>(*static_cast<double*>(it.p))));
        return buf;
      case In_Item::Kind::Int32:
        return std::to_string(*static_cast<std::int32_t*>(it.p));
      case In_Item::Kind::Int64:
        return std::to_string(*static_cast<std::int64_t*>(it.p));
      case In_Item::Kind::Logical:
        return *static_cast<bool*>(it.p) ? "T" : "F";
      default:
        return *static_cast<std::string*>(it.p);
    }
  }
};

bool same_nan_class(const std::string& a, const std::string& b, const std::string& kind) {
  // Any NaN payload is the same NaN.
  if (kind == "R8") {
    double x = std::bit_cast<double>(hex(a)), y = std::bit_cast<double>(hex(b));
    return std::isnan(x) && std::isnan(y);
  }
  if (kind == "R4") {
    float x = std::bit_cast<float>(static_cast<std::uint32_t>(hex(a)));
    float y = std::bit_cast<float>(static_cast<std::uint32_t>(hex(b)));
    return std::isnan(x) && std::isnan(y);
  }
  return false;
}

TEST(FormatIOGolden, ReadsEveryCaseAsGfortran) {
  auto cases = load_read_cases();
  ASSERT_GT(cases.size(), 150u);
  int failures = 0;
  for (const auto& c : cases) {
    std::vector<std::string> kinds;
    for (auto& k : c.kinds)
      kinds.push_back(k == "I4" || k == "I8" || k == "R4" || k == "R8" || k == "L" ? k : "A");
    Read_Items items(kinds);
    std::vector<std::string_view> recs(c.recs.begin(), c.recs.end());
    int ios;
    if (c.format == "*")
      ios = Read_List_Items(recs[0], items.items);
    else
      ios = Read_Records(recs, c.format, items.items);
    std::string why;
    int want = c.ios > 0 ? 1 : c.ios;
    int have = ios > 0 ? 1 : ios;
    if (want != have) why = "status " + std::to_string(ios) + " expected " + std::to_string(c.ios);
    // After a failed conversion the items are not compared.
    if (why.empty() && c.ios <= 0) {
      for (std::size_t k = 0; k < kinds.size(); ++k) {
        std::string v = items.value(k);
        if (v != c.values[k] && !same_nan_class(v, c.values[k], kinds[k]))
          why += " item " + std::to_string(k + 1) + " " + v + " expected " + c.values[k];
      }
    }
    if (!why.empty() && ++failures <= 60)
      ADD_FAILURE() << "line " << c.line << " " << c.format << " [" << c.recs[0] << "]: " << why;
  }
  EXPECT_EQ(failures, 0) << "of " << cases.size() << " cases";
}

// ---------------------------------------------------------------- API

TEST(FormatIO, ReadsTheFieldsThatALineReaderDescribes) {
  std::string word;
  float a = 0, b = 0, c = 0;
  int n = 0;
  int ios = Read("INTER 0.05 0.2 2 1.5", "(a5,f6.0,f4.0,i2,f4.0)", word, a, b, n, c);
  EXPECT_EQ(ios, 0);
  EXPECT_EQ(word, "INTER");
  EXPECT_EQ(a, 0.05f);
  EXPECT_EQ(b, 0.2f);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(c, 1.5f);
}

TEST(FormatIO, WritesContainersComplexAndTextItems) {
  std::vector<int> v{1, 2, 3};
  std::array<double, 2> d{0.5, -1.25};
  std::complex<float> z(1.5f, -2.0f);
  EXPECT_EQ(Write("(3i2,2f6.2)", v, d), " 1 2 3  0.50 -1.25");
  EXPECT_EQ(Write("('z=',2f5.1)", z), "z=  1.5 -2.0");
  std::string s = "abc";
  std::string_view sv = "de";
  EXPECT_EQ(Write("(a,a3,a)", s, sv, "fg"), "abc defg");
  EXPECT_EQ(Write("(l2,1x,l1)", true, false), " T F");
  // An empty text without storage writes nothing under A and blanks under Aw.
  EXPECT_EQ(Write("('<',a,'|',a3,'>')", std::string_view{}, std::string_view{}), "<|   >");
}

TEST(FormatIO, WriteIntoAppendsRecordsAndHandlesAreReused) {
  Format_Handle h = Parse("(f12.5)");
  ASSERT_TRUE(h);
  EXPECT_EQ(Parse("(f12.5)"), h);  // cached
  std::string out = "x:";
  Out_Item items[2] = {{Out_Item::Kind::Real8, 0, 1.5, {}}, {Out_Item::Kind::Real8, 0, -2.0, {}}};
  Write_Into(out, h, items);
  EXPECT_EQ(out, "x:     1.50000\n    -2.00000");
  EXPECT_EQ(Write_Records(h, items), (std::vector<std::string>{"     1.50000", "    -2.00000"}));
}

// The quick digits of F editing are those of std::to_chars on a large table
// of values and decimals: random magnitudes from 1e-12 to 1e19, floats,
// exact halves at every number of decimals (ties to even), integers,
// subnormals and values about the 2^64 bound of the quick way.
TEST(FormatIO, QuickFixedDigitsAreThoseOfToChars) {
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  const auto next = [&] {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    return state;
  };
  const auto uniform = [&] { return static_cast<double>(next() >> 11) * 0x1p-53; };
  int quick = 0, cases = 0;
  const auto check = [&](double ax, int prec) {
    char a[400], b[400];
    char* end = detail::Fixed_Chars(a, ax, prec);
    ++cases;
    if (end == nullptr) return;
    ++quick;
    const auto r = std::to_chars(b, b + sizeof b, ax, std::chars_format::fixed, prec);
    ASSERT_EQ(std::string(a, end), std::string(b, r.ptr)) << ax << " with " << prec;
  };
  for (int n = 0; n < 200000; ++n) {
    const int prec = static_cast<int>(next() % 10);
    const double magnitude = std::pow(10.0, -12.0 + 31.0 * uniform());
    check(magnitude * uniform(), prec);
    check(static_cast<double>(static_cast<float>(magnitude * uniform())), prec);
    // (2m + 1) / 2^(prec + 1): exactly half way between two outputs.
    const double odd = static_cast<double>(2 * (next() % (std::uint64_t{1} << 40)) + 1);
    check(std::ldexp(odd, -(prec + 1)), prec);
    check(static_cast<double>(next() % 100000000000ull), prec);
  }
  for (int prec = 0; prec <= 9; ++prec) {
    for (double x : {0.0, 5e-324, 2.2250738585072014e-308, 0.5, 1.5, 2.5, 0.05, 0.25, 0.125,
                     9.5, 99.5, 1e15, 1.8446744073709552e19 / std::pow(10.0, prec)})
      for (double ax : {x, std::nextafter(x, 0.0), std::nextafter(x, 1e300)}) check(ax, prec);
  }
  // Most cases take the quick way; beyond it (the largest values and more
  // decimals) it gives way.
  EXPECT_GT(quick, cases * 3 / 4);
  char c[400];
  EXPECT_EQ(detail::Fixed_Chars(c, 1.0, 10), nullptr);
  EXPECT_EQ(detail::Fixed_Chars(c, 1e19, 2), nullptr);
}

// F editing about the quick digits: ties, negatives, a leading zero dropped
// in a narrow field, asterisks for values too wide.
TEST(FormatIO, FixedFieldsRoundTiesToEvenAndFillWideValuesWithAsterisks) {
  const struct {
    const char* format;
    double x;
    const char* text;
  } cases[] = {
      {"(f8.2)", 0.125, "    0.12"},    {"(f8.2)", 0.375, "    0.38"},
      {"(f8.2)", -0.125, "   -0.12"},   {"(f4.2)", 0.125, "0.12"},
      {"(f3.2)", 0.125, ".12"},         {"(f3.2)", -0.125, "***"},
      {"(f4.2)", -0.125, "-.12"},       {"(f8.4)", -1e-5, " -0.0000"},
      {"(f5.1)", 99999.0, "*****"},     {"(f6.1)", 9999.96, "******"},
      {"(f7.1)", 9999.96, "10000.0"},   {"(f12.4)", 2.5f, "      2.5000"},
      {"(f8.0)", 2.5, "      2."},      {"(f8.0)", 3.5, "      4."},
      {"(f12.9)", 1.0 / 3.0, " 0.333333333"}, {"(f12.4)", 123456.78125, " 123456.7812"},
      {"(f0.3)", -0.0625, "-.062"},     {"(f10.3)", 1.0e17, "**********"},
  };
  for (const auto& c : cases) EXPECT_EQ(Write(c.format, c.x), c.text) << c.format << " " << c.x;
}

// An F field of a given width is the shortest text of the value (its F0.d
// text) with the zero before the point put back when there is room,
// right-justified, or asterisks when even the shortest does not fit: on
// random doubles and floats of every magnitude, exact ties, negative
// zero, values past 2^64 at their decimals, infinities and NaN, for
// widths 1-24, decimals 0-9 and each sign mode.
TEST(FormatIO, FixedFieldsOfAWidthAreTheShortestTextFitted) {
  std::uint64_t state = 0x2545F4914F6CDD1Dull;
  const auto next = [&] {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    return state;
  };
  const auto uniform = [&] { return static_cast<double>(next() >> 11) * 0x1p-53; };
  const char* const modes[] = {"", "sp,", "ss,"};
  const auto check = [&](double x, int w, int d, int mode) {
    const std::string m = modes[mode], dd = std::to_string(d);
    std::string shortest = Write("(" + m + "f0." + dd + ")", x), full = shortest;
    const std::size_t point = shortest.find('.');
    if (point != std::string::npos && shortest.find_first_of("0123456789") > point && d > 0)
      full.insert(point, "0");
    std::string want = full.size() <= static_cast<std::size_t>(w)       ? full
                       : shortest.size() <= static_cast<std::size_t>(w) ? shortest
                                                                        : std::string(w, '*');
    if (!std::isfinite(x)) want = Write("(" + m + "1p,f" + std::to_string(w) + "." + dd + ")", x);
    want.insert(0, static_cast<std::size_t>(w) - want.size(), ' ');
    ASSERT_EQ(Write("(" + m + "f" + std::to_string(w) + "." + dd + ")", x), want)
        << x << " in f" << w << "." << d << " " << m;
  };
  for (int n = 0; n < 40000; ++n) {
    const int w = 1 + static_cast<int>(next() % 24), d = static_cast<int>(next() % 10),
              mode = static_cast<int>(next() % 3);
    const double magnitude = std::pow(10.0, -12.0 + 34.0 * uniform());
    const double sign = next() % 2 ? -1.0 : 1.0;
    check(sign * magnitude * uniform(), w, d, mode);
    check(sign * static_cast<double>(static_cast<float>(magnitude * uniform())), w, d, mode);
    // Half way between two outputs at d decimals.
    const double odd = static_cast<double>(2 * (next() % (std::uint64_t{1} << 30)) + 1);
    check(sign * std::ldexp(odd, -(d + 1)), w, d, mode);
  }
  for (int d = 0; d <= 9; ++d)
    for (int w = 1; w <= 24; ++w)
      for (double x : {0.0, -0.0, 0.5, -0.5, 9.5, 99.96, -1e-7, 1.8446744073709552e19,
                       std::pow(10.0, w), std::nextafter(std::pow(10.0, w), 0.0), 1e300,
                       HUGE_VAL, -HUGE_VAL, std::nan("")})
        for (int mode = 0; mode < 3; ++mode) check(x, w, d, mode);
}

TEST(FormatIO, ReadsArraysAcrossRecordsByReversion) {
  std::vector<float> x(5, -1.0f);
  std::string_view recs[2] = {"  1.0  2.0  3.0", "  4.0  5.0"};
  std::vector<In_Item> items;
  for (auto& e : x) items.push_back({In_Item::Kind::Real4, &e});
  EXPECT_EQ(Read_Records(recs, "(3f5.1)", items), 0);
  EXPECT_EQ(x, (std::vector<float>{1, 2, 3, 4, 5}));
  // A third record is missing: end of records, the values read are kept.
  std::vector<float> y(7, -1.0f);
  items.clear();
  for (auto& e : y) items.push_back({In_Item::Kind::Real4, &e});
  EXPECT_EQ(Read_Records(recs, "(3f5.1)", items), Status_End);
  EXPECT_EQ(y[5], 0.0f);  // second record padded with blanks
  EXPECT_EQ(y[6], -1.0f);
}

TEST(FormatIO, TextItemsTakeTheFieldWithoutTrailingBlanks) {
  std::string a, b, c;
  EXPECT_EQ(Read("ab   cdefgh  ", "(a5,a3,a)", a, b, c), 0);
  EXPECT_EQ(a, "ab");
  EXPECT_EQ(b, "cde");
  EXPECT_EQ(c, "fgh");  // A alone: the rest of the record
  EXPECT_EQ(Read("xy", "(a5)", a), 0);
  EXPECT_EQ(a, "xy");
}

TEST(FormatIO, FloatFieldsRoundOnceFromTheDecimalText) {
  // 1 + 2^-24 + 2^-60 lies just above the halfway point between two floats:
  // rounding through double first would give 1.0f.
  float f = 0;
  EXPECT_EQ(Read("1.000000059604644776", "(f20.0)", f), 0);
  EXPECT_EQ(f, std::nextafter(1.0f, 2.0f));
  EXPECT_EQ(Read("   1234567", "(f10.3)", f), 0);  // implied point
  EXPECT_EQ(f, 1234.567f);
}

// Format texts that must be refused, with a message.
TEST(FormatIO, RejectsBadFormatTexts) {
  const char* bad[] = {"(i5",   "(f10)", "(e12)",  "(q5)",   "(i5,(x)",  "('abc)",
                       "(0i5)", "(2t5)", "(l)",    "(a0)",   "(i)",      "(f6.)",
                       "(-i5)", "(3)",   "(e0.3)", "(2tl3)", "(g12.4e)", "(5h ab)"};
  for (const char* f : bad) {
    Clear_Error();
    EXPECT_FALSE(Parse(f)) << f;
    EXPECT_NE(Last_Error().find("Format error"), std::string::npos) << f;
    EXPECT_LE(Last_Error().size(), 150u);
    int n = 0;
    EXPECT_EQ(Read("1", f, n), Status_Format_Error) << f;
    EXPECT_EQ(Write(f, 1), "") << f;
  }
  // Accepted forms: no outer parentheses, blanks and case, P without comma.
  for (const char* f : {"i5", " ( I 5 , 2 X ) ", "(1PE12.4)", "(-2p,f8.3)", "(3/)", "(x,a)",
                        "(i5) text after the format"})
    EXPECT_TRUE(Parse(f)) << f << ": " << Last_Error();
}

TEST(FormatIO, ItemsThatDoNotMatchTheirDescriptor) {
  Clear_Error();
  EXPECT_EQ(Write("(i5)", 1.5), "*****");
  EXPECT_NE(Last_Error().find("item 1"), std::string::npos);
  EXPECT_EQ(Write("(f6.1)", 3), "   3.0");  // an integer under F converts
  EXPECT_EQ(Write("(i3)", true), "***");
  // A format without data descriptors cannot take items.
  Clear_Error();
  EXPECT_EQ(Write("('x')", 1), "x");
  EXPECT_FALSE(Last_Error().empty());
  int n = 0;
  EXPECT_EQ(Read("1", "('x')", n), Status_Format_Error);
  std::string s;
  EXPECT_EQ(Read("12", "(i2)", s), Status_Bad_Value);
  EXPECT_EQ(Read("12", "(a2)", n), Status_Bad_Value);
}

// Fields that do not hold a value of their item: positive status, the
// message names the item and the field, earlier items are kept.
TEST(FormatIO, BadInputFields) {
  struct Case {
    const char* rec;
    const char* fmt;
  } cases[] = {
      {"  1.5", "(i5)"},  {"   1x", "(i5)"}, {"99999999999", "(i11)"}, {"1.2.3", "(f5.0)"},
      {"1.5e", "(f4.0)"}, {"abc", "(f3.0)"}, {"  x", "(l3)"},          {"   ", "(l3)"},
      {"1e5x", "(e4.0)"}, {"  -  ", "(i5)"}, {"1-", "(f2.0)"},
  };
  for (const auto& c : cases) {
    int first = -7, n = -7;
    double x = -7;
    bool b = false;
    std::string f = std::string("(i1,") + std::string(c.fmt).substr(1);
    std::string rec = std::string("5") + c.rec;
    int ios;
    if (std::strchr(c.fmt, 'i'))
      ios = Read(rec, f, first, n);
    else if (std::strchr(c.fmt, 'l'))
      ios = Read(rec, f, first, b);
    else
      ios = Read(rec, f, first, x);
    EXPECT_GT(ios, 0) << c.rec << " " << c.fmt;
    EXPECT_EQ(first, 5);
    EXPECT_NE(Last_Error().find("item 2"), std::string::npos) << Last_Error();
  }
  std::int8_t small = 0;
  EXPECT_EQ(Read("200", "(i3)", small), Status_Bad_Value);
  std::int16_t mid = 0;
  EXPECT_EQ(Read("-32768", "(i6)", mid), 0);
  EXPECT_EQ(mid, -32768);
}

// B, O and Z fields give the bit pattern of their integer item; a value
// wider than the item is an overflow, never a silent success.
TEST(FormatIO, RadixFieldsWriteTheItemsBitPattern) {
  // As gfortran writes integer(1), (2), (4) and (8) items.
  EXPECT_EQ(Write("(b8)", std::int8_t{-2}), "11111110");
  EXPECT_EQ(Write("(o6)", std::int16_t{-1}), "177777");
  EXPECT_EQ(Write("(z8)", std::int32_t{-1}), "FFFFFFFF");
  EXPECT_EQ(Write("(z10.9)", std::int32_t{-1}), " 0FFFFFFFF");
  EXPECT_EQ(Write("(z16)", std::int64_t{-1}), "FFFFFFFFFFFFFFFF");
}

TEST(FormatIO, RadixFieldsReadBitPatterns) {
  struct Case {
    const char* rec;
    const char* fmt;
    int bytes;  // size of the item
    int ios;
    long long value;
  } cases[] = {
      {"FFFFFFFF", "(z8)", 4, 0, -1},
      {"7fffffff", "(z8)", 4, 0, 2147483647},
      {"ff", "(z2)", 1, 0, -1},
      {" 17", "(o3)", 2, 0, 15},
      {"1010", "(b4)", 8, 0, 10},
      {"FFFFFFFFFFFFFFFF", "(z16)", 4, 0, -1},  // a 64-bit pattern of a 32-bit value
      {"1ff", "(z3)", 1, Status_Bad_Value, 7},
      {"1FFFFFFFF", "(z9)", 4, Status_Bad_Value, 7},
      {"1FFFFFFFFFFFFFFFF", "(z17)", 8, Status_Bad_Value, 7},
      {"1012", "(b4)", 8, Status_Bad_Value, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fmt) + " " + c.rec);
    std::int8_t i1 = 7;
    std::int16_t i2 = 7;
    std::int32_t i4 = 7;
    std::int64_t i8 = 7;
    Clear_Error();
    const int ios = c.bytes == 1   ? Read(c.rec, c.fmt, i1)
                    : c.bytes == 2 ? Read(c.rec, c.fmt, i2)
                    : c.bytes == 4 ? Read(c.rec, c.fmt, i4)
                                   : Read(c.rec, c.fmt, i8);
    const long long got = c.bytes == 1 ? i1 : c.bytes == 2 ? i2 : c.bytes == 4 ? i4 : i8;
    EXPECT_EQ(ios, c.ios) << Last_Error();
    EXPECT_EQ(got, c.value);  // a failed field leaves its item as it was
    EXPECT_EQ(Last_Error().empty(), c.ios == 0) << Last_Error();
  }
}

TEST(FormatIO, ListDirectedReading) {
  int i = 0, j = 0, k = 0;
  double x = 0;
  std::string s;
  bool l = false;
  EXPECT_EQ(Read_List("  3, 'it''s', 2.5d0 .t.", i, s, x, l), 0);
  EXPECT_EQ(i, 3);
  EXPECT_EQ(s, "it's");
  EXPECT_EQ(x, 2.5);
  EXPECT_TRUE(l);
  i = j = k = 9;
  EXPECT_EQ(Read_List("1 2", i, j, k), Status_End);  // fewer values than items
  EXPECT_EQ(i, 1);
  EXPECT_EQ(j, 2);
  EXPECT_EQ(k, 9);
  EXPECT_EQ(Read_List("4 / 5", i, j), 0);  // '/' ends the list
  EXPECT_EQ(i, 4);
  EXPECT_EQ(j, 2);
  EXPECT_EQ(Read_List("x 5", i, j), Status_Bad_Value);
  EXPECT_EQ(Read_List("'a' 5", i, j), Status_Bad_Value);
  EXPECT_EQ(Read_List("0*5", i), Status_Bad_Value);
  EXPECT_EQ(Read_List("'abc", s), Status_Bad_Value);
  std::vector<float> v(4, 0.0f);
  EXPECT_EQ(Read_List("2*1.5 2*", std::span<float>(v)), 0);
  EXPECT_EQ(v, (std::vector<float>{1.5f, 1.5f, 0.0f, 0.0f}));
  EXPECT_EQ(Read_List("word 7", s, i), 0);  // an undelimited text
  EXPECT_EQ(s, "word");
}

// Writing then reading back gives the value for every width that holds it.
TEST(FormatIO, WrittenValuesReadBack) {
  const double values[] = {0.0, 1.5, -2.25, 123456.789, 1.0e-7, -9.87654321e12};
  for (double v : values) {
    for (const char* f : {"(es24.16)", "(e24.16e3)", "(g24.17)", "(d24.16)"}) {
      double back = 0;
      std::string s = Write(f, v);
      EXPECT_EQ(Read(s, f, back), 0) << s;
      EXPECT_EQ(back, v) << f << " " << s;
    }
    float fv = static_cast<float>(v), fb = 0;
    std::string s = Write("(es16.8)", fv);
    EXPECT_EQ(Read(s, "(es16.8)", fb), 0);
    EXPECT_EQ(fb, fv) << s;
  }
}

// A non-text item under A fills the field with asterisks, however wide.
TEST(FormatIO, NonTextItemUnderAWideAField) {
  for (int w : {5, 1199, 1200, 1300, 1000000}) {
    Clear_Error();
    const std::string f = "(i1,a" + std::to_string(w) + ",i1)";
    EXPECT_EQ(Write(f, 7, 0, 8), "7" + std::string(static_cast<std::size_t>(w), '*') + "8") << f;
    EXPECT_NE(Last_Error().find("item 2 of type INTEGER"), std::string::npos) << Last_Error();
  }
}

// Reversion resumes at the last outermost group: a format written without
// its outer parentheses writes and reads as the same format with them.
TEST(FormatIO, FormatsWithoutOuterParenthesesRevertAsWithThem) {
  EXPECT_EQ(Write("i1,2((i1))", 1, 2, 3, 4, 5), "123\n45");
  const char* formats[] = {"i1,2((i1))", "i1,2(1x,(i1)),'|'", "2(i1),(i1,(i1))",
                           "i1,(2(i1),3(i1,:,'-'))"};
  const int values[11] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  const std::string_view recs[3] = {"1234567", "2345678", "3456789"};
  for (const char* bare : formats) {
    SCOPED_TRACE(bare);
    const std::string paren = std::string("(") + bare + ")";
    EXPECT_EQ(Write(bare, values), Write(paren, values));
    for (std::size_t count : {5, 11}) {
      std::vector<int> a(count, -1), b(count, -1);
      auto read = [&](const std::string& f, std::vector<int>& v) {
        std::vector<In_Item> items;
        for (int& x : v) items.push_back({In_Item::Kind::Int32, &x});
        return Read_Records(recs, f, items);
      };
      EXPECT_EQ(read(bare, a), read(paren, b));
      EXPECT_EQ(a, b);
    }
  }
}

// A record appended after others is the record written alone, whether its
// fields go at the end of the text, over what it wrote already (T, TL) or
// past it (X, T), by items made in place or from a range.
TEST(FormatIO, AnAppendedRecordIsTheRecordWrittenAlone) {
  const std::vector<float> range = {1.5f, -2.25f};
  struct Case {
    const char* format;
    std::string alone, appended;
  };
  std::string text = "earlier line\n";
  std::vector<Case> cases;
  const auto both = [&](const char* format, const auto&... a) {
    const std::size_t from = text.size();
    Append(text, Parse(format), a...);
    cases.push_back({format, Write(format, a...), text.substr(from)});
    text += '\n';
  };
  both("(f12.4,4(a,f8.2))", 12.5f, "\t", 3.25, "\t", -1.0f, "\t", 0.0f, "\t", 1e6f);
  both("(a,tl3,a,i4)", "abcdef", "XY", 42);
  both("(i3,5x,a,t2,l2,t20,a)", -7, "mid", true, "end");
  both("(a,2f7.2,a)", "v", range, "|");
  both("(2(a,i2),/,a)", "p", 1, "q", 22, "next record");
  ASSERT_EQ(cases.size(), 5u);
  for (const Case& c : cases) EXPECT_EQ(c.appended, c.alone) << c.format;
  EXPECT_EQ(cases[1].alone, "abcXY  42");
  EXPECT_EQ(cases[2].alone, "  T     mid        end");
  EXPECT_EQ(text.substr(0, 13), "earlier line\n");
}

// Groups that only move the column cost one step however often they
// repeat, and do what the repeats do, the start of the record being the
// left limit of TL; output that no item pays for (literals, records) and
// records beyond any layout end the call with a message.
TEST(FormatIO, RepeatedPositioningAndItsLimits) {
  Clear_Error();
  EXPECT_EQ(Write("(100000(100000(1x)))"), "");
  EXPECT_EQ(Last_Error(), "");
  EXPECT_EQ(Write("(99999(99999(tr1)),t1,a)", "ok"), "ok");
  EXPECT_EQ(Write("(a,100(tl1),'|')", "abc"), "|bc");
  EXPECT_EQ(Write("(a,4(2x,2(tl3,x)),'|')", "abcdefgh"), "a|cdefgh");
  EXPECT_EQ(Write("(99999(2(sp),1p),i2,f5.1)", 1, 0.25), "+1 +2.5");
  int n = -1, m = -1;
  EXPECT_EQ(Read("123456789", "(99999(99999(tr1)),t3,i2)", n), 0);
  EXPECT_EQ(n, 34);
  EXPECT_EQ(Read("123456789", "(i1,99999(99999(tr1)),i1)", n, m), 0);
  EXPECT_EQ(m, 0);  // far past the end of the record: blanks
  EXPECT_EQ(Read("123", "(100000(10000(1x)))", n), Status_Format_Error);
  EXPECT_NE(Last_Error().find("no data edit descriptor"), std::string::npos);
  EXPECT_EQ(Read("1", "(99999(99999(/)),i1)", n), Status_End);
  for (const char* f : {"(100000(100000('x')))", "(99999(99999(/)))", "(i1,99999(99999('x')))",
                        "(99999(99999(tr9)),i1)", "(99999(99999(1x)),'x')", "(99999(99999(1x,/)))",
                        "(i1,99999(99999(2x,tl1,/,sp)))"}) {
    Clear_Error();
    EXPECT_LE(Write(f, 1).size(), 2u << 20) << f;
    EXPECT_NE(Last_Error().find("Format error"), std::string::npos) << f;
    EXPECT_EQ(Write_Records(f, 1).size() <= (2u << 20), true) << f;
  }
  EXPECT_EQ(Read("12", "(99999(99999('ab')),i1)", n), Status_Format_Error);
  EXPECT_EQ(Read("12", "(99999(99999(x,'a')),i1)", n), Status_Format_Error);
}

// By the run-time's rule the positions that X, TR and T move over at the end
// of a record are no part of it; Record_Tail::Blanks keeps them, up to the
// column where the write stopped, record by record.
TEST(FormatIO, RecordTailBlanksKeepsThePositionsMovedOverAtTheEnd) {
  struct Case {
    const char* format;
    std::vector<int> items;
    std::vector<std::string> cut, blanks;
  };
  const std::vector<Case> cases = {
      {"(i4,5x)", {7}, {"   7"}, {"   7     "}},
      {"(t28,'H max = ',i4,5x,'H min = ',i4,5x)",
       {3, 0},
       {std::string(27, ' ') + "H max =    3     H min =    0"},
       {std::string(27, ' ') + "H max =    3     H min =    0     "}},
      {"(i2,t10)", {1}, {" 1"}, {" 1       "}},
      {"(i2,tr3)", {1}, {" 1"}, {" 1   "}},
      // The write stops at a data descriptor without an item.
      {"(i2,5x,i2)", {1}, {" 1"}, {" 1     "}},
      {"(i2,3x/i2,2x)", {1, 2}, {" 1", " 2"}, {" 1   ", " 2  "}},
      // Back over written characters: nothing is cut.
      {"(i4,tl2)", {1234}, {"1234"}, {"1234"}},
      {"(i2,1x)", {1, 2}, {" 1", " 2"}, {" 1 ", " 2 "}},
      {"(3x)", {}, {""}, {"   "}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Write_Records(c.format, c.items), c.cut) << c.format;
    EXPECT_EQ(Write_Records(Record_Tail::Blanks, c.format, c.items), c.blanks) << c.format;
  }
  // A tail beyond the longest record is refused as any field is.
  Clear_Error();
  EXPECT_EQ(Write_Records(Record_Tail::Blanks, "(i1,100000(100000(1x)))", 1),
            std::vector<std::string>{"1"});
  EXPECT_NE(Last_Error().find("record longer than"), std::string::npos);
}

// "$" leaves the last record of a write to a unit open, wherever the write
// met it; a write that stops before it (at a data descriptor without an
// item), a text write and a read are as without it.
TEST(FormatIO, ADollarLeavesTheLastRecordOpen) {
  struct Case {
    const char* format;
    std::vector<std::string> records;
    bool last_ends;
  } cases[] = {
      {"(a,$)", {"  ==> code: "}, false},
      {"(a)", {"  ==> code: "}, true},
      {"($,a)", {"  ==> code: "}, false},
      {"(a/'next',$)", {"  ==> code: ", "next"}, false},
      {"(a,a,$)", {"  ==> code: "}, true},
  };
  for (const Case& c : cases) {
    const Unit_Records w = Write_Unit_Records(Record_Tail::Cut, c.format, "  ==> code: ");
    EXPECT_EQ(w.records, c.records) << c.format;
    EXPECT_EQ(w.last_ends, c.last_ends) << c.format;
  }
  EXPECT_EQ(Write("(i3,$)", 7), "  7");
  EXPECT_EQ(Write_Records("(i3,$)", 7), std::vector<std::string>{"  7"});
  int n = 0;
  EXPECT_EQ(Read(" 42", "(i3,$)", n), 0);
  EXPECT_EQ(n, 42);
}

}  // namespace
