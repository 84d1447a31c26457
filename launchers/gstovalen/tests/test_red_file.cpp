// The ".red" control file: a whole file read and written back line for
// line, the key rules of the reader, the twin block and its errors.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "launchers/gstovalen/red_file.h"
#include "text_math/tests/support/text_variants.h"

namespace {

using namespace GStovalen;

// Every line the writer knows, in its order and layout (a twin block of
// three domains included).
const std::string Full_File =
    "TITLE Ni3TeO6 at 2 K\n"
    "INPFIL ni_2K.hkl\n"
    "OUTFIL ni\n"
    "CELL     5.108000    5.108000   13.756000     90.0000     90.0000    120.0000\n"
    "SPGR R 3\n"
    "WAVE      2.36000\n"
    "HKL_T    4\n"
    "TRANSF       1.0000      0.0000      0.0000      0.0000      1.0000      0.0000"
    "      0.0000      0.0000      1.0000\n"
    "NFRDL \n"
    "SCALE    1.000    \n"
    "POWDER \n"
    "EPSIL       0.0500\n"
    "WARN       3.0000\n"
    "KVEC       0.0000      0.0000      1.5000\n"
    "DOMAIN \n"
    "TWIN \n"
    "TWIN_nam obverse-reverse\n"
    "TWIN_typ    2\n"
    "TWIN_trf       0.0000      1.0000      0.0000      1.0000      0.0000      0.0000"
    "      0.0000      0.0000     -1.0000\n"
    "TWIN_mat       1.0000      0.0000      0.0000      0.0000      1.0000      0.0000"
    "      0.0000      0.0000      1.0000\n"
    "TWIN_mat      -1.0000      0.0000      0.0000      0.0000     -1.0000      0.0000"
    "      0.0000      0.0000      1.0000\n"
    "TWIN_mat       0.0000      1.0000      0.0000      1.0000      0.0000      0.0000"
    "      0.0000      0.0000     -1.0000\n"
    "TWIN_ubm       0.1000      0.2000      0.3000      0.4000      0.5000      0.6000"
    "      0.7000      0.8000      0.9000\n"
    "TWIN_mac D10\n"
    "TWIN_spg R -3 m\n"
    "TWIN_end \n";

// Goes from text to record to text to record. The text comparison catches a line that is lost or
// laid out differently, and the record comparison covers the fields that have no check of their
// own.
TEST(Red_File, AWholeFileReadThenWrittenGivesItsLinesBackAndReadsToTheSameRecord) {
  Red_File red;
  const Red_Read_Result r = Read_Red_Text(Full_File, red);
  ASSERT_TRUE(r.ok) << r.message << " line " << r.line;
  EXPECT_EQ(red.Red_Title, "Ni3TeO6 at 2 K");
  EXPECT_EQ(red.Red_Output_Base, "ni");
  EXPECT_FLOAT_EQ(red.Red_Cell[2], 13.756f);
  EXPECT_EQ(red.Red_Hkl_Kind, 4);
  // The NFRDL line switches off a flag that is on by default; the case without that line, further
  // down, checks the other side.
  EXPECT_FALSE(red.Red_Friedel);
  EXPECT_TRUE(red.Has_Epsilon && red.Has_Warn && red.Red_Powder && red.Red_Average_Domains);
  EXPECT_EQ(red.Twin_Count, 3);
  // Matrices keep the file's order and its run of nine numbers: index 1 is the second TWIN_mat
  // line, whose first number is -1, and index 2 is the third, whose second number is 1.
  EXPECT_FLOAT_EQ(red.Twin_Matrices[1][0], -1.0f);
  EXPECT_FLOAT_EQ(red.Twin_Matrices[2][1], 1.0f);
  EXPECT_FLOAT_EQ(red.Twin_Transform[8], -1.0f);
  EXPECT_EQ(red.Twin_Diffractometer, "D10");
  EXPECT_EQ(red.Twin_Space_Group, "R -3 m");
  EXPECT_EQ(Red_Text(red, red.Red_Output_Base), Full_File);
  Red_File again;
  ASSERT_TRUE(Read_Red_Text(Red_Text(red, "ni"), again).ok);
  EXPECT_EQ(again, red);
}

// The base name comes from the second argument, not from the record, which is empty here. Optional
// items such as CELL, SCALE and the twin block leave no line at all.
TEST(Red_File, AFileOfDefaultsHasTheLinesThatAreAlwaysWritten) {
  EXPECT_EQ(Red_Text(Red_File{}, "run1"), "TITLE \nINPFIL \nOUTFIL run1\nHKL_T    0\n");
}

// A case sets either check or error. Without an error, check is called, and calling an empty
// std::function throws, so only the failing cases may pass nullptr for it.
struct Read_Case {
  const char* what;
  std::string text;
  std::function<void(const Red_File&)> check;
  const char* error = nullptr;  // the message, when the read fails
  int line = 0;
};

// Each case read into a fresh record: its values checked, or its message
// and line (a failed twin block leaves the record without its twin).
void Expect_Reads(const std::vector<Read_Case>& cases) {
  // Every message carries the case's description, since all cases fail on the same source lines.
  for (const Read_Case& c : cases) {
    Red_File red;
    const Red_Read_Result r = Read_Red_Text(c.text, red);
    if (c.error) {
      EXPECT_FALSE(r.ok) << c.what;
      EXPECT_EQ(r.message, c.error) << c.what;
      EXPECT_EQ(r.line, c.line) << c.what;
      // Holds for errors outside a twin block too, as the record starts without a twin.
      EXPECT_FALSE(red.Red_Twin) << c.what;
    } else {
      EXPECT_TRUE(r.ok) << c.what << ": " << r.message;
      c.check(red);
    }
  }
}

// Five characters decide: TRANSFORM and TRANS share the key TRANS, while in KVEC0.5 the fifth
// character is 0 where the key has a blank, so the line is ignored. A key of four letters
// therefore needs the blank behind it.
TEST(Red_File, TheReaderMatchesKeysByTheirFirstFiveCharactersInAnyCase) {
  const std::vector<Read_Case> cases = {
      {"a title in lower case", "title  Nickel oxide\n",
       [](const Red_File& r) { EXPECT_EQ(r.Red_Title, "Nickel oxide"); }},
      {"a long keyword and a short one", "TRANSFORM 0 1 0 1 0 0 0 0 -1\nTRANS 1 0 0 0 1 0 0 0 2\n",
       [](const Red_File& r) {
         EXPECT_TRUE(r.Has_Transform);
         // The first line gives 0 and -1 for these two elements, the second 1 and 2, so a reader
         // that kept the first would fail on both.
         EXPECT_FLOAT_EQ(r.Red_Transform[0], 1.0f);  // the last line wins
         EXPECT_FLOAT_EQ(r.Red_Transform[8], 2.0f);
       }},
      {"numbers separated by commas", "CELL 5.43,5.43,5.43,90,90,90\n",
       [](const Red_File& r) {
         // Element 5 is the last of the six numbers, so it is right only if each comma was taken
         // as a separator.
         EXPECT_TRUE(r.Has_Cell);
         EXPECT_FLOAT_EQ(r.Red_Cell[5], 90.0f);
       }},
      {"a four-letter key without its blank", "KVEC0.5 0 0\n",
       [](const Red_File& r) { EXPECT_FALSE(r.Has_K_Vector); }},
      {"an indented line, a comment and an empty line", "  CELL 1 2 3 90 90 90\n!CELL 1 1 1 90 90 90\n\n",
       [](const Red_File& r) { EXPECT_FALSE(r.Has_Cell); }},
      {"no NFRDL line", "TITLE x\n", [](const Red_File& r) { EXPECT_TRUE(r.Red_Friedel); }},
      {"a file name after the first blank", "INPFILE   my data.hkl  \n",
       [](const Red_File& r) { EXPECT_EQ(r.Red_Input_File, "my data.hkl"); }},
      {"a warning level right after its keyword", "WARN 2.5\n",
       [](const Red_File& r) {
         EXPECT_TRUE(r.Has_Warn);
         EXPECT_FLOAT_EQ(r.Red_Warn, 2.5f);
       }},
      {"a line of another key", "COMMENT whatever\nSPGR P n m a\n",
       [](const Red_File& r) { EXPECT_EQ(r.Red_Space_Group, "P n m a"); }},
      {"a propagation vector of two numbers", "TITLE x\nKVEC 0.5 0\n", nullptr,
       "Error reading the propagation vector!", 2},
      {"a cell of letters", "CELL a b c\n", nullptr, "Error reading the numbers of CELL!", 1},
      {"a kind of file beyond the list", "HKL_T 12\n", nullptr,
       "HKL_T should be a kind from 0 to 9!", 1},
  };
  Expect_Reads(cases);
}

// Inside the block the rules differ from those outside: TWIN_NAM in capitals is not TWIN_nam,
// though title in lower case is TITLE. A comment after ! is cut from TWIN_mac but stays part of
// the name in TWIN_nam.
TEST(Red_File, TheTwinBlockComparesItsItemsWithCaseAndCutsCommentsFromValues) {
  const std::vector<Read_Case> cases = {
      {"items in capitals are ignored, lines after # are skipped",
       "TWIN\nTWIN_NAM capitals\n# TWIN_nam hidden\nTWIN_nam  kept ! with its comment\nTWIN_end\n",
       [](const Red_File& r) {
         EXPECT_TRUE(r.Red_Twin);
         EXPECT_EQ(r.Twin_Name, "kept ! with its comment");
       }},
      {"a comment after the diffractometer, cut to 20 characters",
       "TWIN\nTWIN_mac a-rather-long-diffractometer name ! where\n",
       [](const Red_File& r) {
         // The first 20 characters end in the middle of the word, at diffra; the comment lies
         // beyond the cut.
         EXPECT_EQ(r.Twin_Diffractometer, "a-rather-long-diffra");
         EXPECT_TRUE(r.Red_Twin);  // the block may end with the file
       }},
      {"matrices in file order, TWIN_end ends the block",
       "TWIN\nTWIN_mat 1 0 0 0 1 0 0 0 1\nTWIN_mat 2 0 0 0 2 0 0 0 2\nTWIN_end\nTITLE after\n",
       [](const Red_File& r) {
         // Element 4 is the middle of the nine numbers, 2 in the second matrix. The title shows
         // that the lines after TWIN_end go back to the ordinary keys.
         EXPECT_EQ(r.Twin_Count, 2);
         EXPECT_FLOAT_EQ(r.Twin_Matrices[1][4], 2.0f);
         EXPECT_EQ(r.Red_Title, "after");
       }},
      {"a twin type of 4", "TWIN\nTWIN_typ 4\n", nullptr, "Illegal TWIN_typ: It should be 1,2 or 3!",
       2},
      {"a twin type that is no number", "TWIN\nTWIN_typ x\n", nullptr,
       "Error reading the TWIN law file, item: TWIN_typ", 2},
      {"a matrix of eight numbers", "TWIN\nTWIN_typ 1\nTWIN_mat 1 0 0 0 1 0 0 0 ! eight\n", nullptr,
       "Error reading the TWIN law file, item: TWIN_mat", 3},
      {"a UB matrix of letters", "TWIN\nTWIN_ubm a\n", nullptr,
       "Error reading the TWIN law file, item: TWIN_ubm", 2},
      {"a transformation of two numbers", "TWIN\nTWIN_trf 1 2\n", nullptr,
       "Error reading the TWIN law file, item: TWIN_trf", 2},
  };
  Expect_Reads(cases);
}

// A text whose field ends inside a run of carriage returns (a file saved
// with doubled line ends, or cut by the field's width): the record written
// from it reads back to the same record.
TEST(Red_File, TextsEndingInCarriageReturnsReadBackToTheSameRecord) {
  // The letter a and 19 carriage returns fill the 20 characters of TWIN_mac exactly, so the cut
  // drops the tail and leaves a value ending in carriage returns. They must be trimmed after the
  // cut, not only at the end of the line.
  const std::string text =
      "TITLE x\r\r\nSPGR P 1\r\r\nTWIN\nTWIN_mac a" + std::string(19, '\r') + "tail\n"
      "TWIN_spg \rP -1\r\r\nTWIN_end\n";
  Red_File red;
  ASSERT_TRUE(Read_Red_Text(text, red).ok);
  EXPECT_EQ(red.Red_Title, "x");
  EXPECT_EQ(red.Red_Space_Group, "P 1");
  EXPECT_EQ(red.Twin_Diffractometer, "a");
  const std::string once = Red_Text(red, "code");
  Red_File again;
  ASSERT_TRUE(Read_Red_Text(once, again).ok);
  again.Red_Output_Base.clear();  // the writer was given its own base
  EXPECT_EQ(again, red);
  // Writing the second record gives the same text, so repeated saving does not change the file any
  // further.
  EXPECT_EQ(Red_Text(again, "code"), once);
}

TEST(Red_File, MoreThanTwentyFourTwinDomainsAreRejectedWithTheLineThatOverflows) {
  std::string text = "TWIN\n";
  for (int n = 0; n < 25; ++n) text += "TWIN_mat 1 0 0 0 1 0 0 0 1\n";
  Red_File red;
  const Red_Read_Result r = Read_Red_Text(text, red);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.line, 26);
  // The matrix that overflows is not counted, so the count stays within the capacity of the
  // record.
  EXPECT_EQ(red.Twin_Count, Max_Twin_Domains);
}

// The results are 12 characters wide with four significant digits. From 0.1 up to 10000 the number
// is in fixed point with four blanks behind it, as in the SCALE line of Full_File; 0.05 and 12346
// lie outside and get an exponent, the latter rounded to 0.1235E+05.
TEST(Red_File, TheGeneralFormatWritesFixedPointOrAnExponentByTheMagnitude) {
  EXPECT_EQ(G12_4(1.0f), "   1.000    ");
  EXPECT_EQ(G12_4(0.05f), "  0.5000E-01");
  EXPECT_EQ(G12_4(1234.5f), "   1234.    ");  // four significant digits
  EXPECT_EQ(G12_4(12346.0f), "  0.1235E+05");
}

TEST(Red_File, AMissingFileIsNamedByItsMessage) {
  Red_File red;
  const Red_Read_Result r = Read_Red_Path("no_such_file.red", red);
  EXPECT_FALSE(r.ok);
  // The text is compared letter by letter, so a change to the message has to be made here as well.
  EXPECT_EQ(r.message, "Cannot Found the Input Stovalen File!");
}

}  // namespace

// The whole file as users' machines and editors hand it over (CRLF line
// ends, a byte-order mark, trailing blanks, no newline at the end, tabs
// between keywords and values, comment and blank lines, line ends of a
// lone CR), read from its file: the record of the plain file.  (Keywords stand in column 1: an
// indented line is a comment.)
TEST(Red_File, EveryVariantOfAFileReadsToThePlainFilesRecord) {
  using namespace Text_Variants;
  // The process id keeps test programs running side by side off each other's file. Binary mode
  // leaves the carriage returns as given, and the temporary stream closes the file at the end of
  // its statement, before it is read. EXPECT is used because ASSERT cannot stand in a lambda that
  // returns a value.
  const auto read = [](const std::string& text) {
    const std::string name = ::testing::TempDir() + "variant_" + std::to_string(getpid()) + ".red";
    std::ofstream(name, std::ios::binary) << text;
    Red_File red;
    const Red_Read_Result r = Read_Red_Path(name, red);
    std::remove(name.c_str());
    EXPECT_TRUE(r.ok) << r.message << " line " << r.line;
    return red;
  };
  // The reference goes through a file as well, so a variant differs from it in its text alone.
  const Red_File want = read(Full_File);
  std::vector<Variant> variants = Line_End_Variants();
  // The predicate accepts every word, so no line is spared the tabs.
  variants.push_back({"tabs", [](const std::string& t) { return Tabs_Between_Words(t, [](const std::string&) { return true; }); }});
  // The comment is over 300 characters long, which also tries the reader with a line longer than
  // any in the file.
  variants.push_back({"comment_lines", [](const std::string& t) {
                        return Insert_After(t, "! " + std::string(300, '*'), [](const std::string&, int n) { return n % 3 == 0; });
                      }});
  variants.push_back({"blank_lines", [](const std::string& t) {
                        return Insert_After(t, "", [](const std::string&, int n) { return n % 4 == 1; });
                      }});
  variants.push_back({"lone_cr", Lone_Cr});
  // The indented line carries a real keyword; were it read, the title of the record would change
  // and the comparison would fail.
  variants.push_back({"indented_comments", [](const std::string& t) {
                        return Insert_After(t, "   TITLE not a title", [](const std::string&, int n) { return n == 2; });
                      }});
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.name);
    const std::string text = v.rewrite(Full_File);
    // A rewrite that changed nothing would pass the next check without testing anything.
    ASSERT_NE(text, Full_File);
    EXPECT_EQ(read(text), want);
  }
  // Ties the reference to the plain text: had each read lost the same item, the comparisons above
  // would still agree.
  EXPECT_EQ(Red_Text(want, want.Red_Output_Base), Full_File);
}
