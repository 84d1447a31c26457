// Tests of the text module: string routines, number readers, fraction and
// setting texts, the format-guided line reader and keyword files.
#include "text_math/orbx_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "text_math/file_units.h"
#include "text_math/format_io.h"
#include "text_math/kit_text.h"
#include "text_math/orbx_numerics.h"
#include "text_math/tests/support/test_files.h"

using namespace ORBX_Text;

namespace {

using Text_Math_Test_Support::Data_File;

}  // namespace

// ---------------------------------------------------------------------------
// Basic string routines
// ---------------------------------------------------------------------------

TEST(TextBasics, CaseCopiesChangeOnlyAsciiLetters) {
  EXPECT_EQ(Upper_Case_Copy("Cell 5.2 ang"), "CELL 5.2 ANG");
  EXPECT_EQ(Lower_Case_Copy("ATOM Fe1"), "atom fe1");
  // A hex escape in a C++ literal takes in as many hex digits as follow it, so the letters right
  // after these codes must not lie in a to f. The t and the blank end the two escapes here.
  const std::string high = "\xe9t\xc9 z";  // codes above 127 stay as they are
  EXPECT_EQ(Upper_Case_Copy(high), "\xe9T\xc9 Z");
  std::string s = "p 21/c";
  Upper_Case_InPlace(s);
  EXPECT_EQ(s, "P 21/C");
  s = "Fe3+";
  Lower_Case_InPlace(s);
  EXPECT_EQ(s, "fe3+");
}

TEST(TextBasics, SqueezeBlanksKeepsTrimmedLength) {
  // The result is as long as the input without its trailing blanks. The input has 11 characters
  // and 8 after trimming, so "abc" is followed by 5 blanks.
  EXPECT_EQ(Squeeze_Blanks("  a b  c   "), "abc     ");
  // An all-blank string trims to length 0, so nothing is left to pad and the result is empty.
  EXPECT_EQ(Squeeze_Blanks("     "), "");
  EXPECT_EQ(Squeeze_Blanks("a\tb c"), "a\tbc ");  // a tab is not a blank
}

TEST(TextBasics, CutFirstWord) {
  // The line has 14 characters. Cutting "12" and the blanks around it leaves the 7 characters
  // "3.5E2 x", which move to the front and are padded back to 14; rest reports the 7 and wl the 2.
  std::string line = "   12  3.5E2 x";
  int rest = -1, wl = -1;
  std::string word = "junk";
  Cut_First_Word(line, rest, word, wl);
  EXPECT_EQ(word, "12");
  EXPECT_EQ(wl, 2);
  EXPECT_EQ(line, "3.5E2 x       ");  // declared length kept
  EXPECT_EQ(rest, 7);

  // With no word in the line, the word left by the preceding call must be replaced by an empty
  // one, and both lengths are zero.
  line = "    ";
  Cut_First_Word(line, rest, word, wl);
  EXPECT_EQ(word, "");
  EXPECT_EQ(wl, 0);
  EXPECT_EQ(rest, 0);

  line = "7";
  Cut_First_Word(line, rest, word, wl);
  EXPECT_EQ(word, "7");
  EXPECT_EQ(wl, 1);
  // The single word was the whole line, so the line becomes one blank instead of an empty string,
  // while rest is 0 because nothing but padding remains.
  EXPECT_EQ(line, " ");
  EXPECT_EQ(rest, 0);

  line = "a,b\tc";  // commas and tabs belong to the word; the word fills the line
  Cut_First_Word(line, rest, word, wl);
  EXPECT_EQ(word, "a,b\tc");
  EXPECT_EQ(wl, 5);
  EXPECT_EQ(rest, 0);
}

TEST(TextBasics, SubstringCountsAndCuts) {
  EXPECT_EQ(Count_Substring("a,b,,c", ","), 3);
  // Matches do not overlap here: "aaaa" holds "aa" at positions 1 and 3. Find_Substring_Positions
  // further down does count overlapping matches and finds 3 in the same text.
  EXPECT_EQ(Count_Substring("aaaa", "aa"), 2);
  EXPECT_EQ(Count_Substring("abc", "x"), 0);
  EXPECT_EQ(Count_Substring("abc", "  "), 0);

  // The 7 characters before the last backslash are padded with 8 blanks to the 15 of the input.
  // Callers that join the result with other text have to trim it first, as the next check does.
  EXPECT_EQ(Text_Before_Last("C:\\data\\run.dat", "\\"), "C:\\data        ");
  EXPECT_EQ(std::string(ORBX_Kit::Trim_Right(Text_Before_Last("C:\\data\\run.dat", "\\"))),
            "C:\\data");
  // Without the separator the whole text comes back, and here the trailing blanks are dropped,
  // unlike the padded result of a successful cut.
  EXPECT_EQ(Text_Before_Last("run.dat   ", "\\"), "run.dat");

  std::string part;
  Text_After_Last("run.tar.gz", ".", part);
  EXPECT_EQ(part, "gz");
  // The result starts one character after the beginning of the match, not after its end. "XY"
  // begins at position 2 of "aXYb", so the text from position 3 on is returned and the Y stays in
  // it.
  Text_After_Last("aXYb", "XY", part);
  EXPECT_EQ(part, "Yb");
  // A substring that does not occur gives the whole text, which a caller cannot tell from a cut by
  // the result alone.
  Text_After_Last("abc", "q", part);
  EXPECT_EQ(part, "abc");
  Text_After_Last("abc", "  ", part);  // a blank substring: nothing after it, no crash
  EXPECT_EQ(part, "");

  // Same cut as Text_Before_Last with a backslash, but the result carries no padding.
  Text_Before_Last_Backslash("C:\\data\\run.dat", part);
  EXPECT_EQ(part, "C:\\data");
  Text_Before_Last_Backslash("run.dat", part);
  EXPECT_EQ(part, "run.dat");

  std::string ext;
  // The extension begins at the last dot, so "run.tar.gz" gives ".gz". The dot is included unless
  // the third argument is false.
  File_Extension("run.tar.gz", ext);
  EXPECT_EQ(ext, ".gz");
  File_Extension("run.tar.gz", ext, false);
  EXPECT_EQ(ext, "gz");
  // With no dot the extension is empty, whereas Text_After_Last would return the whole name.
  File_Extension("README", ext);
  EXPECT_EQ(ext, "");
}

TEST(TextBasics, PositionsOfCharactersAndSubstrings) {
  std::vector<int> pos;
  int n = -1;
  // Positions count from 1. The commas stand at 2, 5 and 8, and the one at 5 is skipped because it
  // lies between the quotes at 3 and 7.
  Find_Char_Positions("a,\"b,c\",d", ',', pos, n);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(pos, (std::vector<int>{2, 8}));
  // The quote at position 3 is never closed, so the commas at 5 and 7 count as quoted and the one
  // at 2 is left. This call also passes the separator as a string instead of a character.
  Find_Char_Positions("a,\"b,c,d", ",", pos, n);  // an unclosed quote runs to the end
  EXPECT_EQ(n, 1);
  EXPECT_EQ(pos, (std::vector<int>{2}));
  Find_Char_Positions("   ", ",", pos, n);
  EXPECT_EQ(n, 0);

  // The search moves on by one character after a match, so overlapping matches at 1, 2 and 3 are
  // reported.
  Find_Substring_Positions("aaaa", "aa", pos, n);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(pos, (std::vector<int>{1, 2, 3}));
  // The three matches are the three positions of the trimmed text "abc", not the two blanks that
  // end the string.
  Find_Substring_Positions("abc  ", " ", pos, n);  // a blank substring matches everywhere
  EXPECT_EQ(n, 3);
  Find_Substring_Positions("ab", "abc", pos, n);
  EXPECT_EQ(n, 0);
}

TEST(TextBasics, EqualStringSetsIsOneSided) {
  const std::vector<std::string> a = {"x,y,z", "-x,-y,-z"};
  const std::vector<std::string> b = {"-x,-y,-z", "x,y,z"};
  // The same strings in another order are equal, as position in the array does not matter.
  EXPECT_TRUE(Equal_String_Sets(a, 2, b, 2));
  // The counts 2 and 3 differ, which alone makes the result false.
  EXPECT_FALSE(Equal_String_Sets(a, 2, b, 3));
  // Strings of the first array are looked up in the second, not the reverse. Both "A" entries are
  // found in {"A", "B"}, and the unmatched "B" goes unnoticed; with the arguments swapped that "B"
  // is looked up in {"A", "A"} and the result is false.
  EXPECT_TRUE(Equal_String_Sets(std::vector<std::string>{"A", "A"}, 2,
                                std::vector<std::string>{"A", "B"}, 2));
  EXPECT_FALSE(Equal_String_Sets(std::vector<std::string>{"A", "B"}, 2,
                                 std::vector<std::string>{"A", "A"}, 2));
  // Arrays of strings of declared lengths 20 and 40 are never equal.
  const std::vector<std::string> s20 = {std::string("x,y,z").append(15, ' ')};
  // Both texts trim to "x,y,z" but are 20 and 40 characters long, so this checks that the lengths
  // take part in the comparison and not just the trimmed text.
  const std::vector<std::string> s40 = {std::string("x,y,z").append(35, ' ')};
  EXPECT_FALSE(Equal_String_Sets(s20, 1, s40, 1));
  // With a count of zero there is no string left to miss, so the result is true even though the
  // array has an element.
  EXPECT_TRUE(Equal_String_Sets(s20, 0, s20, 0));
}

TEST(TextBasics, FreeUnitNumberSkipsConnectedUnits) {
  std::vector<std::string> names;
  // ASSERT_EQ returns from the function it stands in, here the lambda. A failed open therefore
  // ends the loop and marks the test as failed, but the test body goes on to the next statement.
  auto open_units = [&](int first, int last) {
    for (int u = first; u <= last; ++u) {
      names.push_back("text_unit_" + std::to_string(u) + ".tmp");
      ASSERT_EQ(File_Units::Open(u, names.back(),
                                 {File_Units::Status::Replace, File_Units::Action::Write}),
                0);
    }
  };
  int unit = 0;
  open_units(1, 10);
  Free_Unit_Number(unit);
  // Units 1 to 10 are connected, so the lowest free number is 11.
  EXPECT_EQ(unit, 11);
  // This fills the rest of the range 1 to 499. The search then has no candidate left and reports
  // -1.
  open_units(11, 499);
  Free_Unit_Number(unit);
  EXPECT_EQ(unit, -1);
  // Unit numbers are shared by the whole test program. Other tests expect unit 1 to be free, so a
  // unit left open here would make them fail.
  for (int u = 1; u <= 499; ++u) File_Units::Close(u, true);
  Free_Unit_Number(unit);
  EXPECT_EQ(unit, 1);
}

TEST(TextBasics, ResetClearsTheErrorState) {
  int n = 0;
  float v[2];
  int iv[2];
  GETNUM("x", v, iv, n);
  // This confirms that an error state exists before it is cleared; without it the checks after
  // Reset_Error_Text could pass with nothing to reset.
  ASSERT_TRUE(Text_Error_Flag);
  Reset_Error_Text();
  EXPECT_FALSE(Text_Error_Flag);
  EXPECT_EQ(Text_Error_Message, "");
}

// ---------------------------------------------------------------------------
// Free-format numbers
// ---------------------------------------------------------------------------

TEST(FreeFormatNumbers, ReadsRealsAndIntegersTogether) {
  // Both lists must have the same length, as the count is taken from reals and used to index ints.
  // The integer is the whole part of the mantissa, cut toward zero and without the exponent: "3e2"
  // gives 300.0 and 3, "-2.5" gives -2.5 and -2, "1.5E2" gives 150.0 and 1.
  struct Case {
    const char* line;
    std::vector<float> reals;
    std::vector<int> ints;
  };
  const Case cases[] = {
      {"  1  -2.5 3e2 .5 ", {1.0f, -2.5f, 300.0f, 0.5f}, {1, -2, 3, 0}},
      {"1.0E+05", {100000.0f}, {1}},
      {"1E-3", {0.001f}, {1}},
      {"1E", {1.0f}, {1}},
      {"12.7 -0.5 1.5E2", {12.7f, -0.5f, 150.0f}, {12, 0, 1}},
      {".", {0.0f}, {0}},
      {"E5", {0.0f}, {0}},
      {"   ", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // The arrays are larger than the longest case and filled with 9, so that the loop below can
    // tell a slot cleared to zero from one that was never touched.
    std::vector<float> v(6, 9.0f);
    std::vector<int> iv(6, 9);
    int n = -1;
    Text_Error_Flag = true;  // cleared on entry
    GETNUM(c.line, v, iv, n);
    EXPECT_FALSE(Text_Error_Flag);
    EXPECT_EQ(Text_Error_Message, "");
    // This must be an ASSERT: if the count were larger than expected, the loop below would read
    // past the end of c.reals and c.ints.
    ASSERT_EQ(n, static_cast<int>(c.reals.size()));
    for (int k = 0; k < 6; ++k) {
      EXPECT_FLOAT_EQ(v[k], k < n ? c.reals[k] : 0.0f) << k;
      EXPECT_EQ(iv[k], k < n ? c.ints[k] : 0) << k;
    }
  }
}

TEST(FreeFormatNumbers, SumsDigitContributionsInSinglePrecision) {
  // 0.1 + 0.02 + 0.003 + 0.0004, each term with its own power of ten.
  float v[1];
  int iv[1];
  int n = 0;
  GETNUM("0.1234", v, iv, n);
  // The brackets repeat the order of the sum, left to right from the first decimal on. Float
  // addition rounds after every step, so another grouping could differ in the last bit, and the
  // comparison below allows no difference.
  const float expected = ((0.0f + 1.0f * 0.1f) + 2.0f * (1.0f / 100.0f)) + 3.0f * (1.0f / 1000.0f) +
                         4.0f * (1.0f / 10000.0f);
  EXPECT_EQ(v[0], expected);
  float z[1];
  GETNUM("-", z, iv, n);  // a lone minus is a negative zero
  EXPECT_EQ(n, 1);
  EXPECT_EQ(z[0], 0.0f);
  // Negative zero compares equal to zero, so the check above would also pass for a positive zero.
  // The sign bit tells them apart.
  EXPECT_TRUE(std::signbit(z[0]));
}

TEST(FreeFormatNumbers, ExponentIsARealPowerOfTen) {
  // 10^18 and 10^23 as real powers are the nearest floats; products of
  // squared powers would be one unit off in the last place.
  struct Case {
    const char* line;
    float value;
  };
  const Case cases[] = {
      {"1E18", 1.0e18f}, {"1E+23", 1.0e23f}, {"-1E25", -1.0e25f}, {"1E10", 1.0e10f}};
  for (const auto& c : cases) {
    float v[1];
    int iv[1];
    int n = 0;
    GETNUM(c.line, v, iv, n);
    ASSERT_EQ(n, 1) << c.line;
    // The comparison is exact on purpose of the rule being tested: EXPECT_FLOAT_EQ accepts a
    // distance of up to 4 units in the last place and would let a power that is one unit off pass.
    EXPECT_EQ(v[0], c.value) << c.line;
  }
}

// Exponents and mantissas beyond a float: a zero mantissa stays zero under
// any exponent, more places than a float holds are scaled back, an
// overflow is infinite; no word gives NaN.
TEST(FreeFormatNumbers, ExponentsAndPlacesBeyondAFloat) {
  // This is 10^45, beyond the largest float of about 3.4e38. With "E-40" the value is 10^5, which
  // fits, so mantissa and exponent have to be combined before the size is judged. In the same way
  // 400 nines with "E-400" round to 1, while leading zeros add places but no size.
  const std::string many_places = "1" + std::string(45, '0');
  const std::string many_nines = std::string(400, '9');
  struct Case {
    std::string line;
    float value;
  };
  const Case cases[] = {
      {"E99", 0.0f},
      {"-E99", -0.0f},
      {"0.0E60", 0.0f},
      {"1E99", std::numeric_limits<float>::infinity()},
      {"1E-99", 0.0f},
      {many_places + "E-40", 1.0e5f},
      {many_places + ".5E-45", 1.0f},
      {many_nines + "E-400", 1.0f},
      {"-" + many_places, -std::numeric_limits<float>::infinity()},
      {many_places + "E-99999", 0.0f},
      {std::string(40, '0') + "E300000", 0.0f},
      {std::string(43, '0') + "3E0", 3.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    float v[1] = {9.0f};
    int iv[1];
    int n = 0;
    GETNUM(c.line, v, iv, n);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(v[0], c.value);
    // The sign is compared separately because "-E99" has to give a negative zero, which the value
    // check cannot distinguish from zero.
    EXPECT_EQ(std::signbit(v[0]), std::signbit(c.value));
  }
  // A deviation over more places than a float power of ten reaches.
  float val[1], sig[1];
  int n = 0;
  // The deviation 1E99 reads as infinite, and 10^40, the scale for 40 decimals, is also beyond a
  // float. Dividing one by the other as floats would give NaN, which must not come out.
  Numbers_With_Sigmas("0." + std::string(40, '1') + "(1E99)", val, sig, n);
  ASSERT_EQ(n, 1);
  EXPECT_FALSE(std::isnan(sig[0]));
}

TEST(FreeFormatNumbers, BadWordsStopTheReading) {
  struct Case {
    const char* line;
    int count;
    const char* message;
  };
  // The blank at the end belongs to the message, and the comparison includes it.
  const char* not_number = "The variable cannot be computed as a number in GETNUM ";
  const char* limits = "Limits of digit variable exceeded in GETNUM";
  // The two messages separate words with a character or leading sign that is not accepted from
  // words whose sign or point comes at the wrong place. A plus is refused before the mantissa but
  // accepted in an exponent; commas and tabs do not separate words. The count gives the numbers
  // stored before the failure, so "12 abc 7" gives 1 and the 7 is not reached.
  const Case cases[] = {
      {"12 abc 7", 1, not_number}, {"+5", 0, not_number}, {"1,2", 0, not_number},
      {"3 1-2", 1, limits},        {"1E2.5", 0, limits},  {"2 1E+-3", 1, limits},
      {"1\t2", 0, not_number},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    float v[4] = {9, 9, 9, 9};
    int iv[4] = {9, 9, 9, 9};
    int n = -1;
    GETNUM(c.line, v, iv, n);
    EXPECT_TRUE(Text_Error_Flag);
    EXPECT_EQ(Text_Error_Message, c.message);
    EXPECT_EQ(n, c.count);
    EXPECT_EQ(v[c.count], 0.0f);  // the failing word is not stored
  }
}

TEST(FreeFormatNumbers, MoreNumbersThanTheArraysHold) {
  float v[2];
  int iv[2];
  int n = 0;
  GETNUM("1 2 3", v, iv, n);
  EXPECT_TRUE(Text_Error_Flag);
  // The numbers that fit are kept and counted. The third one raises the error instead of being
  // written past the arrays.
  EXPECT_EQ(n, 2);
  EXPECT_EQ(iv[1], 2);
}

TEST(FreeFormatNumbers, ValuesWithSigmas) {
  std::vector<float> val(4, 9.0f), sig(4, 9.0f);
  int n = -1;
  Numbers_With_Sigmas("0.1234(5) 12(3) 7.5", val, sig, n);
  EXPECT_FALSE(Text_Error_Flag);
  ASSERT_EQ(n, 3);
  EXPECT_FLOAT_EQ(val[0], 0.1234f);
  EXPECT_FLOAT_EQ(val[1], 12.0f);
  EXPECT_FLOAT_EQ(val[2], 7.5f);
  // A deviation counts in units of the last decimal of its value. "0.1234(5)" has four decimals,
  // so 5 becomes 0.0005; "12(3)" has none, so 3 stays 3; a value without brackets gets 0.
  EXPECT_FLOAT_EQ(sig[0], 0.0005f);
  EXPECT_FLOAT_EQ(sig[1], 3.0f);
  EXPECT_EQ(sig[2], 0.0f);
  // The slot behind the last value is cleared as well, so the 9 set before the call is gone.
  EXPECT_EQ(val[3], 0.0f);

  Numbers_With_Sigmas("1.5(0.2)", val, sig, n);  // scaled by the value's decimals
  EXPECT_EQ(n, 1);
  EXPECT_FLOAT_EQ(sig[0], 0.02f);
}

TEST(FreeFormatNumbers, ValuesWithSigmasFailures) {
  struct Case {
    const char* line;
    int count;
    float first;
    const char* message;
  };
  // The message depends on the kind of failure: brackets that are unpaired or in the wrong order
  // give the standard values text, while a part that is empty or no number gives "Bad format".
  // "1.5)2(" has one bracket of each kind and fails on their order.
  const Case cases[] = {
      {"   ", 0, 0.0f, "Blank line"},
      {"1.5(2", 0, 0.0f, "Wrong format using Standard values"},
      {"1.5)2(", 0, 0.0f, "Wrong format using Standard values"},
      {"2 1.5)", 1, 2.0f, "Wrong format using Standard values"},
      {"1.5()", 1, 1.5f, "Bad format"},
      {"x(2)", 0, 0.0f, "Bad format"},
      {"3 abc", 1, 3.0f, "Bad format"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    float val[3], sig[3];
    int n = -1;
    Numbers_With_Sigmas(c.line, val, sig, n);
    EXPECT_TRUE(Text_Error_Flag);
    EXPECT_EQ(Text_Error_Message, c.message);
    // Values read before the failure stay stored and counted. In "1.5()" the value itself was
    // read, so the count is 1 although its deviation is empty; in "x(2)" the value fails and the
    // count is 0.
    EXPECT_EQ(n, c.count);
    EXPECT_FLOAT_EQ(val[0], c.first);
    EXPECT_EQ(sig[0], 0.0f);
  }
}

// ---------------------------------------------------------------------------
// Format-guided line reader
// ---------------------------------------------------------------------------

namespace {

// Copies the first Count entries of the shared message buffer, which are the ones in use.
// Comparing the copy as a vector checks the number of lines together with their texts.
std::vector<std::string> Message_Lines() {
  std::vector<std::string> v;
  for (int k = 0; k < Format_Messages.Count; ++k) v.push_back(Format_Messages.Lines[k]);
  return v;
}

}  // namespace

TEST(FormatReader, BuildsTheFormatOfALine) {
  struct Case {
    const char* fields;
    std::string line;
    const char* format;
    std::string line_after;
  };
  // A number field takes in the blanks before it. In the first line "INTER" is a5, "  0.05" is
  // f6.0, " 0.2" is f4.0, " 2" is i2 and " 1.5" is f4.0, 21 columns in all. A digit in the field
  // letters sets the width of a text, and blanks before a text are skipped with tr. A minus starts
  // a new number, so "12-5" splits into two i2 fields. Fields missing at the line end still get a
  // descriptor.
  const Case cases[] = {
      {"5ffif", "INTER  0.05 0.2 2 1.5", "(a5,f6.0,f4.0,i2,f4.0)", "INTER  0.05 0.2 2 1.5"},
      {"IIF", "  7", "(i3,i1,f1.0)", "  7"},
      {"2I", "  AB 5", "(tr2,a2,i2)", "  AB 5"},
      {"II", "12-5", "(i2,i2)", "12-5"},
      {"II", "1\t2", "(i1,i2)", "1 2"},  // the separating tab becomes a blank
      {"F", "1.5E-3", "(f6.0)", "1.5E-3"},
      {"F", "-1.5d+2", "(f7.0)", "-1.5d+2"},
      {"ii", "1 2", "(i1,i2)", "1 2"},
      {"I", "1 2 3", "(i1)", "1 2 3"},  // letters run out before the line
      {"A", "ABCDEFGHIJKL", "(a10)", "ABCDEFGHIJKL"},
      {"IF3", "7", "(i1,f1.0,tr1,a3)", "7"},
      {"I3", "7 abc  ", "(i1,tr1,a3)", "7 abc  "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fields + std::string(" / ") + c.line);
    std::string line = c.line;
    std::string format = "junk";
    // The reader keeps its line counter and messages between calls, so they are reset for each
    // case; otherwise the counter would not be 1 below.
    Reset_Format_Reader();
    Format_Error_Code = 77;
    // Unit 0 decodes the text already in line instead of reading from a file. The line counter
    // still moves on by one.
    FindFMT(0, line, c.fields, format);
    EXPECT_EQ(Format_Error_Code, 0);
    EXPECT_EQ(format, c.format);
    EXPECT_EQ(line, c.line_after);
    EXPECT_EQ(Format_Line_Number, 1);
    EXPECT_EQ(Format_Messages.Count, 0);
  }
}

TEST(FormatReader, FormatReadsTheLineBack) {
  std::string line = "INTER  0.05 0.2 2 1.5";
  std::string format;
  FindFMT(0, line, "5ffif", format);
  ASSERT_EQ(format, "(a5,f6.0,f4.0,i2,f4.0)");
  std::string word;
  float a = 0, b = 0, c = 0;
  int n = 0;
  // The built format has to split the line into the right values when it is used for reading, so
  // this checks the widths by their effect and not by their spelling.
  ASSERT_EQ(Format_IO::Read(line, format, word, a, b, n, c), 0) << Format_IO::Last_Error();
  EXPECT_EQ(word, "INTER");
  EXPECT_FLOAT_EQ(a, 0.05f);
  EXPECT_FLOAT_EQ(b, 0.2f);
  EXPECT_EQ(n, 2);
  EXPECT_FLOAT_EQ(c, 1.5f);

  line = "  AB 5";
  FindFMT(0, line, "2I", format);
  ASSERT_EQ(Format_IO::Read(line, format, word, n), 0);
  EXPECT_EQ(word, "AB");
  EXPECT_EQ(n, 5);

  line = "  7";  // the missing fields read as zeros and blanks
  FindFMT(0, line, "IIF3", format);
  int m = 9;
  // The variables start with other values, so the zeros and blanks expected below must come from
  // the read.
  word = "xyz";
  ASSERT_EQ(Format_IO::Read(line, format, n, m, a, word), 0);
  EXPECT_EQ(n, 7);
  EXPECT_EQ(m, 0);
  EXPECT_EQ(a, 0.0f);
  EXPECT_EQ(std::string(ORBX_Kit::Trim_Right(word)), "");
}

TEST(FormatReader, EveryErrorCodeQuotesTheLineAndMarksTheColumn) {
  struct Case {
    const char* fields;
    std::string line;
    int code;
    const char* pointer;  // nullptr: no pointer line
    std::size_t format_length;
  };
  // The quoted line starts with a blank and an apostrophe, so column n of the input stands at
  // position n + 2. For "1.5" read as an integer the point is column 2, and " --^" puts the caret
  // at position 4, right below it. Column 1 has its own form, with the dashes after the caret.
  const Case cases[] = {
      {"  ", "1 2", 1, nullptr, 256},
      {"I", "1.5", 3, " --^", 256},
      {"I", ".5", 3, "  ^----", 256},
      {"F", "1..2", 4, " ---^", 256},
      {"F", "1EE2", 4, " ---^", 256},
      {"F", "1E+-2", 4, " ----^", 256},
      {"I", "E5", 5, "  ^----", 256},
      {"IX", "1 2", 6, "  ^----", 256},
      {"I", "12a", 7, " ---^", 256},
      {"I", "", 8, nullptr, 256},     // an empty line: no column reached
      {"I", "\t5", 8, nullptr, 256},  // a tab in column 1: no column reached
      {"I2", "5 \t", 8, " --^", 256},
      {"I", "123", 9, " ---^", 3},  // the caret under the field's last column
      {"2I", "ABC 5", 10, " ---^", 256},
      {"F", "E5", 11, "  ^----", 256},
      {"F", "-E5", 11, " --^", 256},
      {"F", "1E-E", 11, " ----^", 256},
      {"I", "- 5", 12, " --^", 256},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fields + std::string(" / ") + c.line);
    std::string line = c.line;
    std::string format;
    Reset_Format_Reader(11);
    FindFMT(0, line, c.fields, format, std::nullopt, c.format_length);
    EXPECT_EQ(Format_Error_Code, c.code);
    std::vector<std::string> expected = {" " + std::string(Format_Error_Text(c.code))};
    // The quoted text is taken from line after the call, because FindFMT may have turned a tab
    // into a blank. Trailing blanks are not quoted, and an empty line is shown as one blank
    // between the apostrophes.
    std::string shown = std::string(ORBX_Kit::Trim_Right(line));
    if (shown.empty()) shown = " ";
    expected.push_back(" '" + shown + "'");
    if (c.pointer) expected.push_back(c.pointer);
    expected.push_back(" => Please check your input file at line:     12 !");
    EXPECT_EQ(Message_Lines(), expected);
  }
}

TEST(FormatReader, SeparatorMissingExample) {
  std::string line = "ABC 5";
  std::string format;
  Reset_Format_Reader(11);
  FindFMT(0, line, "2I", format);
  EXPECT_EQ(Message_Lines(),
            (std::vector<std::string>{" FindFMT: separator missing !", " 'ABC 5'", " ---^",
                                      " => Please check your input file at line:     12 !"}));
  // On an error the format keeps what was built so far. The text field of width 2 was complete
  // when the C in column 3 was met where a separator was needed.
  EXPECT_EQ(format, "(a2,");
}

TEST(FormatReader, FormatLengthLimit) {
  std::string line = "123";
  std::string format;
  // "(i3)" has exactly 4 characters, so a limit of 4 is just enough. With a limit of 3 the same
  // line ends in code 9, as one of the error cases above shows.
  FindFMT(0, line, "I", format, std::nullopt, 4);
  EXPECT_EQ(Format_Error_Code, 0);
  EXPECT_EQ(format, "(i3)");
}

TEST(FormatReader, ReportOfOtherCodesAndLongLines) {
  Reset_Format_Reader();
  Format_Error_Code = 13;
  // A code without a text of its own is reported by number, and column 0 leaves out the pointer
  // line. The line asking to check the input file is absent too: it comes from FindFMT, not from
  // this routine.
  Report_Format_Error("x", 0);
  EXPECT_EQ(Message_Lines(), (std::vector<std::string>{" FMT decode error number:13", " 'x'"}));
  Format_Error_Code = 100;
  Report_Format_Error("x", 0);
  // The number has room for two digits, so 100 is shown as asterisks. Each of these reports starts
  // again at the first line and replaces the one before it.
  EXPECT_EQ(Format_Messages.Lines[0], " FMT decode error number:**");
  // Read errors are kept as -100 minus the error number, so -105 is shown as 5.
  Format_Error_Code = -105;
  Report_Format_Error("x", 0);
  EXPECT_EQ(Format_Messages.Lines[0], " FindFMT: data line FORTRAN read error nber:   5");
  Format_Error_Code = -1;
  // The count is cleared by hand so that the check below can show that a report for code -1, the
  // end of a file, adds no line.
  Format_Messages.Count = 0;
  Report_Format_Error("x", 3);
  EXPECT_EQ(Format_Messages.Count, 0);

  // A line longer than 129 characters is quoted without apostrophes, cut to
  // 132 characters, and the caret still stands under its column.
  std::string longline(140, '7');
  // Index 59 is column 60, the column passed to the report.
  longline[59] = 'x';
  Format_Error_Code = 7;
  Report_Format_Error(longline, 60);
  ASSERT_EQ(Format_Messages.Count, 3);
  EXPECT_EQ(Format_Messages.Lines[1], " " + longline.substr(0, 131));
  // Without the opening apostrophe the text is shifted by one position instead of two, so one dash
  // fewer is needed: a blank and 59 dashes put the caret at position 61, where the x of column 60
  // is shown.
  EXPECT_EQ(Format_Messages.Lines[2], " " + std::string(59, '-') + "^");
  EXPECT_EQ(Format_Messages.Lines[1][Format_Messages.Lines[2].size() - 1], 'x');

  // A column far beyond any line gives a pointer line of 132 characters.
  Format_Error_Code = 7;
  Report_Format_Error("x", 1000000000);
  ASSERT_EQ(Format_Messages.Count, 3);
  // The caret would stand far behind position 132 and is cut off, leaving the blank and 131
  // dashes. A huge column must not lead to a string of that size.
  EXPECT_EQ(Format_Messages.Lines[2], " " + std::string(131, '-'));

  // At most five lines are kept.
  Reset_Format_Reader();
  // The first five lines are kept and later ones are dropped, so the message nearest to the cause
  // of an error survives.
  for (int k = 0; k < 7; ++k) Append_Format_Message("line " + std::to_string(k));
  EXPECT_EQ(Format_Messages.Count, 5);
  EXPECT_EQ(Format_Messages.Lines[4], "line 4");
  Append_Format_Message(std::string(200, 'y'));
  EXPECT_EQ(Format_Messages.Lines[4], "line 4");
}

TEST(FormatReader, ReadsFromAUnitSkippingCommentsAndEchoing) {
  const int unit = File_Units::Free_Unit(1, 499);
  ASSERT_EQ(File_Units::Open(unit, Data_File("text_findfmt.dat"),
                             {File_Units::Status::Old, File_Units::Action::Read}),
            0);
  // The echo unit must be requested after the data unit is open, since until then the same number
  // would still be free.
  const int echo = File_Units::Free_Unit(1, 499);
  const std::string echo_name = "text_findfmt_echo.tmp";
  ASSERT_EQ(
      File_Units::Open(echo, echo_name, {File_Units::Status::Replace, File_Units::Action::Write}),
      0);

  Reset_Format_Reader();
  std::string line, format;
  // Lines 1-3 are skipped; line 4 starts with a blank and is decoded.
  FindFMT(unit, line, "II", format, echo);
  EXPECT_EQ(Format_Error_Code, 7);
  // The skipped comment and empty lines are counted too, so the number matches the line in the
  // file.
  EXPECT_EQ(Format_Line_Number, 4);
  EXPECT_EQ(line, " !x 1");
  EXPECT_EQ(Format_Messages.Lines[3], " => Please check your input file at line:      4 !");

  // The reader goes on with the next line of the unit after a decoding error. No echo unit is
  // passed this time, so this line does not appear in the echoed text checked below.
  FindFMT(unit, line, "IF", format);
  EXPECT_EQ(Format_Error_Code, 0);
  EXPECT_EQ(format, "(i2,f4.0)");
  EXPECT_EQ(Format_Line_Number, 5);

  // End of file: not fatal, one line appended, the counter keeps the last line.
  Reset_Format_Reader(5);
  // The message put in first shows that the end of the file adds its line to the existing ones.
  // The reports for decoding errors start the buffer anew instead.
  Append_Format_Message("earlier");
  FindFMT(unit, line, "IF", format);
  EXPECT_EQ(Format_Error_Code, -1);
  EXPECT_EQ(Format_Line_Number, 5);
  char expected[80];
  std::snprintf(expected, sizeof expected, " => Non FATAL End of file !,  logical unit: %4d", unit);
  EXPECT_EQ(Message_Lines(), (std::vector<std::string>{"earlier", expected}));
  File_Units::Close(unit);
  // The echo unit is closed before the file is opened again below, so that its output has been
  // written out.
  File_Units::Close(echo);

  std::ifstream in(echo_name);
  std::vector<std::string> echoed;
  for (std::string s; std::getline(in, s);) echoed.push_back(s);
  // The echo holds the skipped lines as well as the line that failed to decode, so it shows the
  // input up to the error.
  EXPECT_EQ(echoed, (std::vector<std::string>{"! comment line", "# another comment", "", " !x 1"}));
  std::remove(echo_name.c_str());
}

TEST(FormatReader, ReadFailureGivesCodeBelowMinusOne) {
  const int unit = File_Units::Free_Unit(1, 499);
  const std::string name = "text_findfmt_wo.tmp";
  // The unit is connected for writing, so the read fails with an error that is not the end of the
  // file.
  ASSERT_EQ(File_Units::Open(unit, name, {File_Units::Status::Replace, File_Units::Action::Write}),
            0);
  Reset_Format_Reader();
  std::string line = "prev", format;
  FindFMT(unit, line, "I", format);
  EXPECT_LT(Format_Error_Code, -100);
  ASSERT_EQ(Format_Messages.Count, 3);  // text, quoted line, check line: no pointer
  char expected[80];
  std::snprintf(expected, sizeof expected, " FindFMT: data line FORTRAN read error nber:%4d",
                -Format_Error_Code - 100);
  EXPECT_EQ(Format_Messages.Lines[0], expected);
  EXPECT_EQ(Format_Messages.Lines[2], " => Please check your input file at line:      1 !");
  File_Units::Close(unit, true);
}

TEST(FormatReader, CounterAndStandaloneSteps) {
  Reset_Format_Reader(3);
  // The counter can be moved by a caller that has read lines itself: 3 plus 4 gives 7.
  Advance_Line_Counter(4);
  EXPECT_EQ(Format_Line_Number, 7);
  int code = 0, j = 0;
  Decode_Field_Letter(code, "I9e", j, 3);
  // Each call handles one character and moves j on by one. A digit is returned as its character
  // code, so '9' gives 57. The fourth call finds the three letters used up and returns 0 with j at
  // 4.
  EXPECT_EQ(code, -1);
  Decode_Field_Letter(code, "I9e", j, 3);
  EXPECT_EQ(code, 57);
  Decode_Field_Letter(code, "I9e", j, 3);
  EXPECT_EQ(code, 62);
  Decode_Field_Letter(code, "I9e", j, 3);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(j, 4);

  // The text has room for 8 characters and the opening bracket takes one. "tr12,a5," needs 8
  // itself, so it is one too long for the 7 that remain. The first argument 53 is the character
  // code of '5', the width of the text field.
  std::string format(8, ' ');
  format.replace(0, 2, "()");
  int pos = 1;
  Format_Error_Code = 0;
  Format_Field_Descriptor(53, 12, pos, format);  // "tr12,a5," does not fit after "("
  EXPECT_EQ(Format_Error_Code, 9);
}

// ---------------------------------------------------------------------------
// Keyword files
// ---------------------------------------------------------------------------

namespace {

// Loads the shared keyword file in two passes: the lines are counted first, then the vector is
// given that size before it is filled. The line numbers expected in the tests below refer to this
// file, so inserting a line there shifts them.
std::vector<std::string> Load_Keyword_File() {
  int n = 0;
  const std::string name = Data_File("text_keywords.cfl");
  Count_File_Lines(name, n);
  std::vector<std::string> lines(static_cast<std::size_t>(n));
  Read_Text_File_Lines(name, n, lines);
  return lines;
}

}  // namespace

TEST(KeywordFiles, CountAndLoadLines) {
  const std::string name = Data_File("text_keywords.cfl");
  int n = -1;
  Count_File_Lines(name, n);
  EXPECT_EQ(n, 11);
  // The marker is compared without regard to case and leading blanks. The marker line is the tenth
  // and is not counted itself, which leaves 9.
  Count_File_Lines(name, n, "end");  // "  End of data" stops the count
  EXPECT_EQ(n, 9);
  Count_File_Lines(name, n, "  ");  // a blank marker counts as none
  EXPECT_EQ(n, 11);
  // A missing file counts as zero lines.
  Count_File_Lines("no_such_file.dat", n);
  EXPECT_EQ(n, 0);

  // The flag is set so that the check after the call proves that a successful load clears it.
  Text_Error_Flag = true;
  std::vector<std::string> lines(12, "keep");
  Read_Text_File_Lines(name, 11, lines);
  EXPECT_FALSE(Text_Error_Flag);
  EXPECT_EQ(lines[0], "! cell 1 2 3");
  // Lines are loaded as they stand, including blanks at both ends; trimming is left to the keyword
  // search.
  EXPECT_EQ(lines[2], "  Title  My Sample  ");
  EXPECT_EQ(lines[10], "after end");
  EXPECT_EQ(lines[11], "keep");                 // beyond n: untouched
  EXPECT_EQ(File_Units::Free_Unit(1, 499), 1);  // the unit was closed
}

TEST(KeywordFiles, LoadFailuresNameTheFile) {
  std::vector<std::string> lines;
  Read_Text_File_Lines("x.dat", 3, lines);
  EXPECT_TRUE(Text_Error_Flag);
  EXPECT_EQ(Text_Error_Message, "The file x.dat does not exist ");

  const std::string name = Data_File("text_keywords.cfl");
  Read_Text_File_Lines(name, 13, lines);  // the file is shorter than announced
  EXPECT_TRUE(Text_Error_Flag);
  EXPECT_EQ(Text_Error_Message, "The file " + name + " ends after line 11 (13 lines expected)");
  // The vector has the announced size even though the file ended early. The 11 lines that exist
  // are kept and the rest are empty.
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[10], "after end");
  EXPECT_EQ(lines[12], "");

  Read_Text_File_Lines(std::string(ORBX_TEST_DATA_DIR) + "/tests/data", 1, lines);  // a directory
  EXPECT_TRUE(Text_Error_Flag);
  // The rest of the message is left open here, so the test looks for the path alone.
  EXPECT_NE(Text_Error_Message.find("/tests/data"), std::string::npos) << Text_Error_Message;
  // The failed loads must release their unit too, otherwise number 1 would still be taken.
  EXPECT_EQ(File_Units::Free_Unit(1, 499), 1);
}

TEST(KeywordFiles, FindValuesAndTexts) {
  const auto lines = Load_Keyword_File();
  ASSERT_EQ(lines.size(), 11u);
  std::vector<float> v(8, 9.0f);
  std::vector<int> iv(8, 9);
  int count = -1;

  // n_ini counts lines from 1. It goes in as the first line to search and comes back as the line
  // where the keyword was found, so a search for a further match has to start one line later.
  int n_ini = 1;
  Find_Key_Values(lines, n_ini, 11, "cell", v, iv, count);
  EXPECT_EQ(count, 6);
  EXPECT_EQ(n_ini, 2);  // the comment line 1 is skipped
  EXPECT_FLOAT_EQ(v[0], 5.1f);
  EXPECT_EQ(iv[5], 120);

  std::string text;
  n_ini = 1;
  Find_Key_Text(lines, n_ini, 11, "cell", text);
  EXPECT_EQ(text, "5.1 5.2 5.3 90 90 120");
  n_ini = 1;
  // The keyword is found whatever its case, and the text after it is returned without outer blanks
  // but with its own case.
  Find_Key_Text(lines, n_ini, 11, "TITLE", text);
  EXPECT_EQ(text, "My Sample");
  EXPECT_EQ(n_ini, 3);

  // '# cell 1' matches unless '#' is the comment character; then 'supercell 4'.
  n_ini = 3;
  Find_Key_Values(lines, n_ini, 11, "cell", v, iv, count);
  EXPECT_EQ(n_ini, 4);
  EXPECT_EQ(iv[0], 1);
  n_ini = 3;
  Find_Key_Values(lines, n_ini, 11, "cell", v, iv, count, '#');
  // The keyword may stand inside a longer word: "cell" is found in "supercell 4", and the value is
  // read from what follows it.
  EXPECT_EQ(n_ini, 5);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(iv[0], 4);

  // The last line searched is n_end.
  n_ini = 3;
  Find_Key_Values(lines, n_ini, 3, "cell", v, iv, count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(n_ini, 3);

  // Find_Key_Values gives its text in lower case, Find_Key_Text as it stands.
  n_ini = 1;
  // An end line beyond the 11 lines loaded is accepted, and the search stops at the last line
  // there is. The text is delivered even though reading numbers from it fails.
  Find_Key_Values(lines, n_ini, 99, "spgr", v, iv, count, std::nullopt, &text);
  EXPECT_EQ(text, "p 21/c");
  EXPECT_TRUE(Text_Error_Flag);  // "p" is not a number: n_ini stays
  EXPECT_EQ(n_ini, 1);
  n_ini = 1;
  Find_Key_Text_Plain(lines, n_ini, 99, "spgr", text);
  EXPECT_EQ(text, "P 21/c");
  n_ini = 1;
  Find_Key_Text(lines, n_ini, 99, "CELL", text, v, iv, count);
  EXPECT_EQ(count, 6);
  EXPECT_EQ(text, "5.1 5.2 5.3 90 90 120");
}

TEST(KeywordFiles, MissingKeywordAndBadNumbers) {
  const auto lines = Load_Keyword_File();
  std::vector<float> v(4, 9.0f);
  std::vector<int> iv(4, 9);
  int count = -1;
  int n_ini = 2;
  std::string text = "untouched";
  Find_Key_Values(lines, n_ini, 11, "zzz", v, iv, count, std::nullopt, &text);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(n_ini, 2);
  // When the keyword is missing, Find_Key_Values leaves the text alone but clears both number
  // arrays. Find_Key_Text below empties its text in the same situation, and neither treats a
  // missing keyword as an error.
  EXPECT_EQ(text, "untouched");
  EXPECT_EQ(v, std::vector<float>(4, 0.0f));
  EXPECT_EQ(iv, std::vector<int>(4, 0));
  Find_Key_Text(lines, n_ini, 11, "zzz", text, v, iv, count);
  EXPECT_EQ(text, "");
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(Text_Error_Flag);

  // 'bad 1 x 3': GETNUM fails on x; Find_Key_Values keeps n_ini.
  n_ini = 1;
  Find_Key_Values(lines, n_ini, 11, "bad", v, iv, count, std::nullopt, &text);
  EXPECT_TRUE(Text_Error_Flag);
  EXPECT_EQ(Text_Error_Message, "The variable cannot be computed as a number in GETNUM ");
  EXPECT_EQ(count, 1);
  EXPECT_EQ(n_ini, 1);
  EXPECT_EQ(text, "1 x 3");
  Find_Key_Text(lines, n_ini, 11, "bad", text, v, iv, count);
  EXPECT_TRUE(Text_Error_Flag);
  EXPECT_EQ(n_ini, 9);
}

TEST(KeywordFiles, ValuesWithSigmasAfterAKeyword) {
  const auto lines = Load_Keyword_File();
  float v[3], s[3];
  int count = -1;
  int n_ini = 1;
  Find_Key_Values_Sigma(lines, n_ini, 11, "_cell_length_a", v, s, count);
  EXPECT_FALSE(Text_Error_Flag);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(n_ini, 6);
  EXPECT_FLOAT_EQ(v[0], 5.4321f);
  EXPECT_FLOAT_EQ(s[0], 0.0012f);
  n_ini = 1;
  Find_Key_Values_Sigma(lines, n_ini, 11, "_cell_length_b", v, s, count);
  EXPECT_TRUE(Text_Error_Flag);
  EXPECT_EQ(Text_Error_Message, "Blank line");
  // As in Find_Key_Values, a failure leaves n_ini where the search began.
  EXPECT_EQ(n_ini, 1);
}

TEST(KeywordFiles, KeywordWithTrailingBlanksMatchesAtTheLineEnd) {
  const std::vector<std::string> lines = {"key", "keyword 2", "key  7"};
  std::string text;
  int n_ini = 1;
  Find_Key_Text(lines, n_ini, 3, "key ", text);
  // The line "key" ends right after the keyword's letters, and the line end counts as the blank
  // the keyword asks for.
  EXPECT_EQ(n_ini, 1);
  n_ini = 2;
  Find_Key_Text(lines, n_ini, 3, "key ", text);
  EXPECT_EQ(n_ini, 3);  // 'keyword 2' lacks the blank after "key"
  EXPECT_EQ(text, "7");
}

TEST(KeywordFiles, SplitWordsQuoted) {
  struct Case {
    std::string text;
    std::size_t size;
    std::vector<std::string> words;
    const char* error;  // nullptr: no error
  };
  // A quoted word keeps its inner and leading blanks but loses trailing ones: "  lead " gives "
  // lead". Splitting stops without an error at an empty pair of quotes, so the b after it is not
  // returned. An unclosed quote and a full word array raise errors, and the words found before are
  // kept.
  const Case cases[] = {
      {"TITLE \"my  sample\" x", 5, {"TITLE", "my  sample", "x"}, nullptr},
      {"a \"b", 5, {"a"}, "Non balanced quotes!"},
      {"a \"\" b", 5, {"a"}, nullptr},
      {"a b c", 2, {"a", "b"}, "Dimension of DIRE exceeded"},
      {"x\"y \" z\"", 5, {"x\"y", " z"}, nullptr},  // only a leading quote opens a word
      {"  \"  lead \"", 5, {"  lead"}, nullptr},
      {"", 5, {}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> words(c.size);
    int n = -1;
    Split_Words_Quoted(c.text, words, n);
    ASSERT_EQ(n, static_cast<int>(c.words.size()));
    for (int k = 0; k < n; ++k) EXPECT_EQ(words[k], c.words[k]);
    // The flag is not reset between cases, so the cases without an error that follow a failing one
    // also show that the call clears it.
    EXPECT_EQ(Text_Error_Flag, c.error != nullptr);
    if (c.error) {
      EXPECT_EQ(Text_Error_Message, c.error);
    }
  }
}

// ---------------------------------------------------------------------------
// Fraction texts
// ---------------------------------------------------------------------------

TEST(FractionTexts, Vectors) {
  struct Case {
    std::array<float, 3> v;
    const char* translation;
    const char* vector;
  };
  // The two routines allow different fractions. 1/12 is written as a fraction in the vector text
  // but as 0.083 in the translation text, which stops at 9. Decimals get three places when
  // positive and four when negative in the translation text. A number too wide for its field
  // becomes asterisks, so 150 is "**" there and 150 in the vector text.
  const Case cases[] = {
      {{0.5f, 0.0f, -0.25f}, "(1/2,0,-1/4)", "(1/2,0,-1/4)"},
      {{0.3333333f, 0.6666667f, 1.0f}, "(1/3,2/3,1)", "(1/3,2/3,1)"},
      {{0.1234f, -0.1234f, 1.5f}, "(0.123,-0.1234,3/2)", "(0.1234,-0.1234,3/2)"},
      {{1.0f / 12.0f, 0.0f, 0.0f}, "(0.083,0,0)", "(1/12,0,0)"},
      {{0.999999f, -2.0f, -0.0f}, "(1,-2,0)", "(1,-2,0)"},
      {{1000.5f, 150.0f, -1000.0f}, "(*******,**,***)", "(1000.5000,150,****)"},
      {{-11.0f / 24.0f, 23.0f / 24.0f, 0.5f}, "(-0.4583,0.958,1/2)", "(-11/24,23/24,1/2)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.translation);
    std::string t;
    Translation_Fraction_Text(c.v, t);
    EXPECT_EQ(t, c.translation);
    Vector_Fraction_Text(c.v, t);
    EXPECT_EQ(t, c.vector);
  }
}

TEST(FractionTexts, SingleValuesKeepTheirSign) {
  struct Case {
    float v;
    const char* number;       // range 24
    const char* translation;  // range 9
  };
  // The limit holds for the numerator too: 11/9 has an allowed denominator, yet the 11 is above 9,
  // so the translation text is +1.222. The plus is put in front of the finished text, which is why
  // 150 gives "+**"; zero gets no sign.
  const Case cases[] = {
      {0.5f, "+1/2", "+1/2"},
      {-0.5f, "-1/2", "-1/2"},
      {1.0f, "+1", "+1"},
      {0.0f, "0", "0"},
      {-2.0f, "-2", "-2"},
      {0.1234f, "+0.1234", "+0.123"},
      {-0.1234f, "-0.1234", "-0.1234"},
      {11.0f / 9.0f, "+11/9", "+1.222"},
      {7.0f / 24.0f, "+7/24", "+0.292"},
      {0.999999f, "+1", "+1"},
      {150.0f, "+150", "+**"},
      {-1000.0f, "****", "***"},
      {1000.5f, "+1000.5000", "+*******"},
      {2.0f / 4.0f, "+1/2", "+1/2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.v);
    std::string t;
    Number_Fraction_Text(c.v, t);
    EXPECT_EQ(t, c.number);
    Translation_Component_Text(c.v, t);
    EXPECT_EQ(t, c.translation);
  }
}

TEST(FractionTexts, FollowTheComparisonTolerance) {
  std::string t;
  ORBX_Numerics::Set_Comparison_Tolerance(0.01f);
  Number_Fraction_Text(0.334f, t);
  // 0.334 is about 0.0007 away from 1/3. That is within the tolerance of 0.01 but not within the
  // default one, which gives the decimal text below.
  EXPECT_EQ(t, "+1/3");
  // The tolerance is shared by the whole program, so it has to be restored or later comparisons
  // would use 0.01.
  ORBX_Numerics::Reset_Comparison_Tolerance();
  Number_Fraction_Text(0.334f, t);
  EXPECT_EQ(t, "+0.3340");
}

// ---------------------------------------------------------------------------
// Basis, origin and setting texts
// ---------------------------------------------------------------------------

TEST(SettingTexts, FractionComponents) {
  struct Case {
    const char* text;
    float value;
    const char* message;  // nullptr: no error
  };
  // A missing number means one, because the coefficient of "a" or "-b" is written without it: "-"
  // gives -1 and blanks give 1. Text after a second slash is ignored, so "1/2/3" is 0.5. The
  // message names the part at fault, and for a quotient beyond a float, such as 1E38/1E-38, that
  // is the denominator.
  const Case cases[] = {
      {"1/2", 0.5f, nullptr},
      {"-3/4", -0.75f, nullptr},
      {"2", 2.0f, nullptr},
      {"-", -1.0f, nullptr},
      {"+", 1.0f, nullptr},
      {"   ", 1.0f, nullptr},
      {"0.25", 0.25f, nullptr},
      {"1/2/3", 0.5f, nullptr},
      {" -1.5e1 ", -15.0f, nullptr},
      {"x", 0.0f, " The provided symbol is illegal: x"},
      {"/2", 0.0f, " The provided symbol is illegal: "},
      {"1/y", 0.0f, " The provided symbol is illegal: y"},
      {"1/0", 0.0f, " The provided symbol is illegal: 0"},
      // beyond a float: never an infinite or NaN component
      {"1E99", 0.0f, " The provided symbol is illegal: 1E99"},
      {"1E99/1E99", 0.0f, " The provided symbol is illegal: 1E99"},
      {"1E38/1E-38", 0.0f, " The provided symbol is illegal: 1E-38"},
      // signs and points without a digit are no number
      {"--1", 0.0f, " The provided symbol is illegal: --1"},
      {"+-1", 0.0f, " The provided symbol is illegal: +-1"},
      {".", 0.0f, " The provided symbol is illegal: ."},
      {".e5", 0.0f, " The provided symbol is illegal: .e5"},
      {"1/-", 0.0f, " The provided symbol is illegal: -"},
      {".5", 0.5f, nullptr},
      {"-2.", -2.0f, nullptr},
      {"1d1", 10.0f, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The error state is cleared so that a failure in the preceding case cannot be taken for one
    // in this case.
    Reset_Error_Text();
    float v = 99.0f;
    Parse_Fraction_Component(c.text, v);
    EXPECT_FLOAT_EQ(v, c.value);
    EXPECT_EQ(Text_Error_Flag, c.message != nullptr);
    EXPECT_EQ(Text_Error_Message, c.message ? c.message : "");
  }
}

TEST(SettingTexts, BasisSymbols) {
  struct Case {
    const char* text;
    const char* symbols;
    std::array<float, 3> coefficients;
    bool error;
  };
  // A term is a number with one symbol, and the symbol may stand before the divisor: in "2b/3" the
  // b is taken out and 2/3 remains. Text without a known symbol, like "q", leaves the coefficients
  // at zero without an error.
  const Case cases[] = {
      {"a-b", "abc", {1, -1, 0}, false},
      {"-a+2c", "abc", {-1, 0, 2}, false},
      {"1/2a+1/2b", "abc", {0.5f, 0.5f, 0}, false},
      {"c/3", "abc", {0, 0, 1.0f / 3.0f}, false},
      {"-a/2+2b/3", "abc", {-0.5f, 2.0f / 3.0f, 0}, false},
      {"-a-b-c", "abc", {-1, -1, -1}, false},
      {"+a+b+c", "abc", {1, 1, 1}, false},
      {"q", "abc", {0, 0, 0}, false},
      {"a+b+c+a+b", "abc", {0, 0, 0}, false},  // more than three signs: no term
      {"x-y", "xyz", {1, -1, 0}, false},
      {"-y", "xyz", {0, -1, 0}, false},
      {"A", "abc", {0, 0, 0}, false},  // symbols are compared exactly
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Reset_Error_Text();
    std::array<float, 3> co{9, 9, 9};
    Parse_Basis_Symbol(c.text, co, c.symbols);
    EXPECT_EQ(Text_Error_Flag, c.error);
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(co[k], c.coefficients[k]) << k;
  }
  Reset_Error_Text();
  std::array<float, 3> co{};
  Parse_Basis_Symbol("a+a", co, "abc");
  EXPECT_TRUE(Text_Error_Flag);
  // Two terms with the same symbol are refused instead of being added to 2, and the message quotes
  // the whole text.
  EXPECT_EQ(Text_Error_Message, " The provided symbol is illegal: a+a");
  EXPECT_FLOAT_EQ(co[0], 1.0f);         // what the first term gave
  Parse_Basis_Symbol("ab", co, "abc");  // a second symbol stays in the number
  EXPECT_EQ(Text_Error_Message, " The provided symbol is illegal: b");
}

TEST(SettingTexts, SettingTexts) {
  using M = Matrix3;
  // Row i holds the i-th part of the setting text and column j the coefficient of the j-th symbol,
  // so "a-b,a+b,c" gives the rows (1,-1,0), (1,1,0) and (0,0,1).
  const M m1 = {{{1, -1, 0}, {1, 1, 0}, {0, 0, 1}}};
  const M m2 = {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
  const M m3 = {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}};
  struct Case {
    const char* text;
    // The first three characters are the axis symbols and the fourth is the separator between
    // matrix and origin.
    const char* symbols;
    M matrix;
    Vector3 origin;
  };
  // Case, blanks, enclosing brackets and the order of the two halves make no difference here.
  // Parse_Basis_Symbol compares symbols exactly, so the folding of case happens in
  // Parse_Setting_Text.
  const Case cases[] = {
      {"a-b,a+b,c;1/2,0,0", "abc;", m1, {0.5f, 0, 0}},
      {"A-B,A+B,C;1/2,0,0", "abc;", m1, {0.5f, 0, 0}},
      {"(-b,a,c;0,0,1/4)", "abc;", m2, {0, 0, 0.25f}},
      {"0,0,1/4;-b,a,c", "abc;", m2, {0, 0, 0.25f}},
      {"y,-x,z|0,0,1/2", "xyz|", m3, {0, 0, 0.5f}},
      {"b,-a,c;0,0,1/2", "abc;", m3, {0, 0, 0.5f}},
      {" a - b , a + b , c ; 1/2 , 0 , 0 ", "abc;", m1, {0.5f, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Text_Error_Flag = true;
    M m{};
    Vector3 o{9, 9, 9};
    Parse_Setting_Text(c.text, m, o, c.symbols);
    EXPECT_FALSE(Text_Error_Flag) << Text_Error_Message;
    for (int i = 0; i < 3; ++i) {
      EXPECT_FLOAT_EQ(o[i], c.origin[i]);
      for (int j = 0; j < 3; ++j) EXPECT_FLOAT_EQ(m[i][j], c.matrix[i][j]) << i << j;
    }
  }
  // The default symbols.
  M m{};
  Vector3 o{};
  // Without a fourth argument the symbols a, b, c and the separator ; apply. The first part is b,
  // so the one in the first row stands in the second column.
  Parse_Setting_Text("b,c,a;0,1/2,0", m, o);
  EXPECT_FALSE(Text_Error_Flag);
  EXPECT_EQ(m[0][1], 1.0f);
  EXPECT_EQ(o[1], 0.5f);
}

TEST(SettingTexts, SettingErrors) {
  struct Case {
    const char* text;
    const char* message;
    Vector3 origin;  // starting from (9, 9, 9)
  };
  // The origin shows how far the parsing came. Without a separator, or with too few components, it
  // keeps its 9s. In "1/2,x,0" the first component is stored, the failing one becomes 0 and the
  // third is not reached. A bad matrix does not stop the origin from being read, so "0,0,0" still
  // arrives.
  const Case cases[] = {
      {"a,b,c", " No appropriate separator (;) is present in the input string:a,b,c", {9, 9, 9}},
      {"a,b,a+a;0,0,0", " Bad matrix setting...:  The provided symbol is illegal: a+a", {0, 0, 0}},
      {"a,b,c;1/2,x,0",
       " Bad origing setting...:  The provided symbol is illegal: x :: 1/2,x,0",
       {0.5f, 0, 9}},
      {"a,b,c;0,--1,0",
       " Bad origing setting...:  The provided symbol is illegal: --1 :: 0,--1,0",
       {0, 0, 9}},
      {"a,b,c;0,.,0", " Bad origing setting...:  The provided symbol is illegal: . :: 0,.,0",
       {0, 0, 9}},
      {"a,b,c;0,0", " Bad origin setting...: 0,0", {9, 9, 9}},
      {"a,b,a+a;0,0", " Bad origin setting...: 0,0", {9, 9, 9}},  // hides the matrix error
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Matrix3 m{};
    Vector3 o{9, 9, 9};
    Parse_Setting_Text(c.text, m, o);
    EXPECT_TRUE(Text_Error_Flag);
    EXPECT_EQ(Text_Error_Message, c.message);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(o[i], c.origin[i]) << i;
  }
  Matrix3 m{};
  // The first row is the text before the first comma and the last row the text after the last
  // comma. With a single comma these are a and b, nothing lies between them, and the middle row is
  // zero.
  Parse_Basis_Matrix("a,b", m, "abc");  // one comma: an empty middle row
  EXPECT_FALSE(Text_Error_Flag);
  EXPECT_EQ(m[0][0], 1.0f);
  EXPECT_EQ(m[1], (std::array<float, 3>{0, 0, 0}));
  EXPECT_EQ(m[2][1], 1.0f);
}

// ---------------------------------------------------------------------------
// Value-with-deviation text, numeric format width, substitution
// ---------------------------------------------------------------------------

TEST(ValueTexts, ValueWithDeviation) {
  struct Case {
    float value, sigma;
    std::size_t length;
    const char* text;
  };
  // The deviation is written in units of the last decimal shown: 0.015 at three decimals is 15,
  // and 3.7 at none is rounded to 4. A zero deviation gives five decimals and no brackets. "
  // 1.235(2)" fits 9 characters exactly; "-1.235(15)" would need 10, so its digits are replaced by
  // an asterisk, and a length of 8 cuts off the closing bracket.
  const Case cases[] = {
      {1.2345f, 0.0023f, Unlimited_Length, " 1.235(2)"},
      {-0.51234f, 0.0004f, Unlimited_Length, "-0.5123(4)"},
      {1.2345f, 0.015f, Unlimited_Length, " 1.235(15)"},
      {12.3f, 3.7f, Unlimited_Length, " 12(4)"},
      {2.5f, 0.0f, Unlimited_Length, " 2.50000"},
      {-2.25f, 0.0f, Unlimited_Length, "-2.25000"},
      {1.2345f, 0.02f, Unlimited_Length, " 1.235(20)"},
      {-1.2345f, 0.015f, 9, "-1.235(*)"},
      {1.2345f, 0.0023f, 9, " 1.235(2)"},
      {1.2345f, 0.0023f, 8, " 1.235(2"},
      {1.2345f, -0.0023f, Unlimited_Length, " 1.235(2)"},  // the size of a negative sigma
      {1234.7f, 25.0f, Unlimited_Length, " 1235(25)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string t;
    Value_Sigma_Text(c.value, c.sigma, t, c.length);
    EXPECT_EQ(t, c.text);
  }
  std::string t;
  Value_Sigma_Text(1.0f, std::nanf(""), t);  // no crash, no digits
  EXPECT_EQ(t, " 1(*)");
  Value_Sigma_Text(1.0e7f, 0.0f, t);
  EXPECT_EQ(t.substr(0, 2), " 1");
  // A large value without a deviation is written with an exponent. The digits between the start
  // and the exponent are not checked.
  EXPECT_NE(t.find("E+07"), std::string::npos) << t;
}

TEST(ValueTexts, NumericFormatWidth) {
  struct Case {
    const char* fmt;
    int ncol;
  };
  // The width is the sum of count times field width, and skipped columns count as well: 3 x 10 + 2
  // + 5 = 37. Text fields are not numeric and make the format illegal. The last case would give 3
  // x 9999 x 99999 = 2999670003, above INT_MAX, so the sum stops there.
  const Case cases[] = {
      {"(3F10.4,2X,I5)", 37},
      {"( 2e12.4 , f8.3 )", 32},
      {"(i4,4x,3f8.2)", 32},
      {"(A10)", 0},
      {"(3F10.4,A4)", 0},
      {"()", 0},
      {"(9999F99999,9999F99999,9999F99999)", INT_MAX},  // absurd counts saturate, no overflow
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fmt);
    Reset_Error_Text();
    int n = -1;
    NumCol_from_NumFmt(c.fmt, n);
    EXPECT_EQ(n, c.ncol);
    // Zero doubles as the error result, so the flag must be set exactly when the width is 0.
    EXPECT_EQ(Text_Error_Flag, c.ncol == 0);
    if (c.ncol == 0) {
      EXPECT_EQ(Text_Error_Message,
                "Illegal format string passed to subroutine:  NumCol_from_NumFmt");
    }
  }
}

TEST(ValueTexts, ReplaceSubstring) {
  struct Case {
    std::string string;
    const char* old_text;
    const char* new_text;
    std::string result;
  };
  // The string keeps its length: shorter results are padded with blanks and longer ones are cut.
  // Inserted text is not searched again, so replacing "a" by "aa" in "aaa" gives six letters and
  // ends.
  const Case cases[] = {
      {"a,b,c     ", ",", ";", "a;b;c     "},
      {"a,b,c     ", ",", ",,", "a,,b,,c   "},
      {"a,b,c", ",", ",,", "a,,b,"},  // cut to the declared length
      {"C:\\x\\y.dat", "\\", "/", "C:/x/y.dat"},
      {"abcabc    ", "bc", "", "aa        "},
      {"a, b  c   ", ",", ", ", "a, b  c   "},  // the join drops the piece blanks
      {"none      ", "x", "y", "none      "},
      {"aaa       ", "a", "aa", "aaaaaa    "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.string + " | " + c.old_text + " -> " + c.new_text);
    std::string s = c.string, w = "junk";
    Replace_Substring(s, c.old_text, c.new_text, w);
    EXPECT_EQ(s, c.result);
    // An empty warning is written when the replacement succeeds, so the old content of w is gone.
    EXPECT_EQ(w, "");
  }
  // Occurrences more than 1024 characters apart give the warning.
  std::string s = "x" + std::string(1100, 'y') + "x";
  std::string w;
  Replace_Substring(s, "x", "xx", w);
  EXPECT_EQ(w, " => Warning! ... string too long to be fetch into the splitted_string");
  // The replacement at the start is still made when the warning is given, so a caller gets a
  // changed string together with the warning.
  EXPECT_EQ(s.substr(0, 3), "xxy");
}
