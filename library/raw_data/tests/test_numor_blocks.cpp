// The typed blocks of numor files: markers, indexing and each block kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "raw_data/orbx_raw_data.h"

namespace rd = ORBX_Raw_Data;

namespace {

// Ten equal letters make a marker, and text after the tenth does not spoil it: the test below
// counts Marker('A') + "xyz" as an A block.
std::string Marker(char c) { return std::string(10, c); }

// An 8-column integer field line.
std::string Ints(std::initializer_list<long long> v, int width = 8) {
  std::string s;
  for (long long x : v) {
    std::string f = std::to_string(x);
    // Each value is right-justified in its field. It must fit the width, since the subtraction is
    // unsigned and a longer number would ask for a huge run of blanks; 99999999 just fills eight
    // columns.
    s += std::string(static_cast<std::size_t>(width) - f.size(), ' ') + f;
  }
  return s;
}

TEST(NumorBlocks, CountsAndIndexesMarkersOfEveryKind) {
  const std::vector<std::string> lines = {Marker('R'), Ints({1, 0, 0}), Marker('A') + "xyz",
                                          Ints({0, 0}), "RRRRRRRRR ", Marker('R'), Ints({2, 0, 0}),
                                          "last"};
  rd::Count_Numor_Blocks(lines, static_cast<int>(lines.size()));
  // The counts stand in a fixed order of kinds, with R first and A second: two R blocks, one A
  // block and none of the other five.
  EXPECT_EQ(rd::Block_Counts, (std::array<int, 7>{2, 1, 0, 0, 0, 0, 0}));
  rd::Index_Numor_Blocks(lines, static_cast<int>(lines.size()));
  EXPECT_EQ(rd::Block_First_Line(rd::Block_Kind::R, 1), 1);
  EXPECT_EQ(rd::Block_Last_Line(rd::Block_Kind::R, 1), 2);
  EXPECT_EQ(rd::Block_First_Line(rd::Block_Kind::A, 1), 3);
  EXPECT_EQ(rd::Block_Last_Line(rd::Block_Kind::A, 1), 5);  // nine R's and a blank: no marker
  EXPECT_EQ(rd::Block_First_Line(rd::Block_Kind::R, 2), 6);
  EXPECT_EQ(rd::Block_Last_Line(rd::Block_Kind::R, 2), 8);
  // Lines count from 1, so 0 can stand for a block that is not there.
  EXPECT_EQ(rd::Block_First_Line(rd::Block_Kind::F, 1), 0);
}

TEST(NumorBlocks, FileWithoutMarkersLeavesNoIndex) {
  const std::vector<std::string> lines = {"plain", "text"};
  rd::Count_Numor_Blocks(lines, 2);
  EXPECT_EQ(rd::Block_Counts, (std::array<int, 7>{}));
  rd::Index_Numor_Blocks(lines, 2);
  // The index is shared by the whole namespace, so this also holds when an earlier test in the
  // same process has filled it.
  for (const auto& k : rd::Block_Lines) EXPECT_TRUE(k.empty());
  EXPECT_EQ(rd::Block_First_Line(rd::Block_Kind::R, 1), 0);
}

struct Value_Case {
  // It becomes the last part of the test's name, so it must be unique among the cases and keep to
  // letters, digits and underscores, as GoogleTest asks.
  const char* name;
  char kind;
  std::vector<std::string> lines;  // the whole block, marker first
  std::vector<double> expected;    // values, in order
  const char* error;               // message, or null
};

std::string Reals(std::initializer_list<const char*> fields) {
  std::string s;
  // Five fields of 16 columns fill an 80-column line. A field's text may have at most 16
  // characters, for the same unsigned subtraction as in Ints.
  for (const char* f : fields) s += std::string(16 - std::string(f).size(), ' ') + f;
  return s;
}

class ValueBlocks : public ::testing::TestWithParam<Value_Case> {};

TEST_P(ValueBlocks, ReadAsTheLayoutSays) {
  const Value_Case& c = GetParam();
  const int last = static_cast<int>(c.lines.size());
  // The error flag and its message are shared state, so what the previous case left must go before
  // this one is judged.
  rd::Reset_Error_Numor();
  std::vector<double> got;
  if (c.kind == 'F') {
    rd::Read_Block_F(c.lines, 1, last);
    for (float v : rd::Block_Reals) got.push_back(v);
    EXPECT_EQ(rd::N_Block_Reals, static_cast<int>(rd::Block_Reals.size()));
  } else {
    if (c.kind == 'I') rd::Read_Block_I(c.lines, 1, last);
    if (c.kind == 'J') rd::Read_Block_J(c.lines, 1, last);
    for (int v : rd::Block_Ints) got.push_back(v);
  }
  if (c.error) {
    EXPECT_TRUE(rd::Numor_Error);
    EXPECT_EQ(rd::Numor_Error_Message, c.error);
    // A refused block is judged by its message alone; what the reader left in the value lists is
    // not compared.
    return;
  }
  EXPECT_FALSE(rd::Numor_Error) << rd::Numor_Error_Message;
  // A difference in length has to end the test here, since the loop uses the same index on both
  // lists.
  ASSERT_EQ(got.size(), c.expected.size());
  // The tolerance is absolute for small values and relative for large ones: 3.0 may differ by
  // 4e-6.
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_NEAR(got[i], c.expected[i], 1e-6 * (1 + std::abs(c.expected[i]))) << i;
}

// The second line of a block gives the number of values, then the number of text lines that stand
// between it and the values. A real written without a decimal point has eight implied decimals, so
// "300000000" gives 3.0 and "2" gives 2e-8, while "1.0E2" gives 100.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValueBlocks,
    ::testing::Values(
        // n_v = 12 over three lines: the last line gives its first two fields.
        Value_Case{"F12", 'F',
                   {Marker('F'), Ints({12, 1}), "names",
                    Reals({"1.5", "2", "300000000", "-4.25", "5"}),
                    Reals({"6", "7", "8", "9", "10"}), Reals({"11", "12", "99", "99", "99"})},
                   {1.5, 2e-8, 3.0, -4.25, 5e-8, 6e-8, 7e-8, 8e-8, 9e-8, 10e-8, 11e-8, 12e-8},
                   nullptr},
        // Blank fields read as 0; an inner blank is ignored.
        Value_Case{"FBlank", 'F',
                   {Marker('F'), Ints({5, 0}), Reals({"", "1 .5", "", "2.0", "1.0E2"})},
                   {0, 1.5, 0, 2.0, 100.0},
                   nullptr},
        // n_v = 10 over two lines: five each.
        Value_Case{"F10", 'F',
                   {Marker('F'), Ints({10, 0}), Reals({"1.", "2.", "3.", "4.", "5."}),
                    Reals({"6.", "7.", "8.", "9.", "10."})},
                   {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
                   nullptr},
        // Missing value lines leave zeros and no error; the block's last
        // line gives the values of a last line (7 - 5 = 2).
        Value_Case{"FShort", 'F',
                   {Marker('F'), Ints({7, 0}), Reals({"1.", "2.", "3.", "4.", "5."})},
                   {1, 2, 0, 0, 0, 0, 0},
                   nullptr},
        // I: 25 values over lines of 10, 10, 5; surplus lines store nothing.
        Value_Case{"I25", 'I',
                   {Marker('I'), Ints({25, 0}), Ints({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
                    Ints({11, 12, 13, 14, 15, 16, 17, 18, 19, 20}),
                    Ints({21, 22, 23, 24, 25, 26, 27}), Ints({99})},
                   {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                    23, 24, 25},
                   nullptr},
        // J: eight integers in fields of ten.
        Value_Case{"J9", 'J',
                   {Marker('J'), Ints({9, 1}), "t",
                    Ints({100, 200, 300, 400, 500, 600, 700, 800}, 10), Ints({1234567890}, 10)},
                   {100, 200, 300, 400, 500, 600, 700, 800, 1234567890},
                   nullptr},
        Value_Case{"BadMarker", 'I', {Marker('F'), Ints({1, 0}), Ints({1})}, {},
                   " A bad Block I-Type has been found"},
        Value_Case{"NotANumber", 'I', {Marker('I'), Ints({2, 0}), "       1     abc"}, {},
                   " A value that is not a number in line 3 of a block I"},
        Value_Case{"BadCount", 'F', {Marker('F'), "      x1       0"}, {},
                   " A count that is not a number in line 2 of a block F"},
        Value_Case{"CountBeyondFile", 'J', {Marker('J'), Ints({99999999, 0})}, {},
                   " A count of values beyond the file's length in line 2 of a block J"},
        Value_Case{"TextBeyondFile", 'F', {Marker('F'), Ints({1, 3}), "a"}, {},
                   " Impossible to read a line for this block!"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(NumorBlocks, RBlockGivesNumberAndTextChecksItsEnd) {
  const std::vector<std::string> lines = {Marker('R'), Ints({12345, 2, 7}), "one", "two",
                                          Marker('A')};
  int numor = 0, value = 0;
  rd::Read_Block_R(lines, 1, 4, numor, value);
  EXPECT_FALSE(rd::Numor_Error);
  EXPECT_EQ(numor, 12345);
  EXPECT_EQ(value, 7);
  EXPECT_EQ(rd::Block_Text, (std::vector<std::string>{"one", "two"}));
  rd::Read_Block_R(lines, 1, 3, numor, value);
  EXPECT_TRUE(rd::Numor_Error);
  EXPECT_EQ(rd::Numor_Error_Message, "  Impossible to read a line for this block!");
  // The numbers are read before the text, so the numor survives an error in the text lines.
  EXPECT_EQ(numor, 12345);
  rd::Read_Block_R(lines, 5, 5, numor, value);
  EXPECT_EQ(rd::Numor_Error_Message, " A bad Block R-Type has been found");
  // With a wrong marker no number is read, and the output is set to 0 rather than left at 12345.
  EXPECT_EQ(numor, 0);
}

TEST(NumorBlocks, ABlockCharacterDataAndShortBlocks) {
  const std::string data = "QA7 abcdefghij0123456789012345678";
  const std::vector<std::string> lines = {Marker('A'), Ints({80, 1}), "text line", data};
  int n = 0;
  std::string text;
  rd::Read_Block_A(lines, 1, 4, n, text);
  EXPECT_FALSE(rd::Numor_Error);
  EXPECT_EQ(n, 80);
  // The data line has 33 characters and the text comes back with the 80 declared, so the next
  // check compares a prefix.
  ASSERT_EQ(text.size(), 80u);
  EXPECT_EQ(text.substr(0, data.size()), data);
  // n_c = 0: a blank text, N_Block_Text as declared.
  const std::vector<std::string> empty = {Marker('A'), Ints({0, 1}), "t"};
  rd::Read_Block_A(empty, 1, 3, n, text);
  // The text still has its 80 columns, and nothing of the previous call's data is left in it.
  EXPECT_EQ(text, std::string(80, ' '));
  EXPECT_EQ(rd::N_Block_Text, 1);
  // n_t = 2 in a block of three lines.
  const std::vector<std::string> short_block = {Marker('A'), Ints({0, 2}), "t"};
  rd::Read_Block_A(short_block, 1, 3, n, text);
  EXPECT_TRUE(rd::Numor_Error);
  EXPECT_EQ(rd::Numor_Error_Message, " Impossible to read a line for this block!");
  // A longer text joins the data lines with line feeds.
  const std::vector<std::string> two = {Marker('A'), Ints({100, 0}), "first", "second"};
  rd::Read_Block_A(two, 1, 4, n, text, 200);
  // Each data line is padded to 80 columns before the next is joined. "first" takes positions 0 to
  // 79, the line feed 80, and "second" starts at 81.
  EXPECT_EQ(text.substr(0, 80), std::string("first") + std::string(75, ' '));
  EXPECT_EQ(text[80], '\n');
  EXPECT_EQ(text.substr(81, 6), "second");
}

TEST(NumorBlocks, SAndVBlocks) {
  const std::vector<std::string> lines = {Marker('S'), Ints({1, 2, 3, 4, 1, 6}), "s text",
                                          Marker('V'), "v1", "v2"};
  int s1, s2, s3, s4, s5;
  rd::Read_Block_S(lines, 1, 3, s1, s2, s3, s4, s5);
  EXPECT_FALSE(rd::Numor_Error);
  // The fifth of the six integers is the number of text lines and is not handed out, so s5
  // receives the sixth, 6.
  EXPECT_EQ((std::array<int, 5>{s1, s2, s3, s4, s5}), (std::array<int, 5>{1, 2, 3, 4, 6}));
  EXPECT_EQ(rd::Block_Text, (std::vector<std::string>{"s text"}));
  rd::Read_Block_V(lines, 4, 6);
  // A V block has no line of counts: every line after its marker is text, and it replaces the text
  // of the S block read before.
  EXPECT_EQ(rd::Block_Text, (std::vector<std::string>{"v1", "v2"}));
}

TEST(NumorRecords, SetUpAndLists) {
  rd::Powder_Numor_Record num;
  rd::Init_Powder_Numor(num, 3, 0, 5);
  EXPECT_EQ(num.frame_params.rows(), 3);
  EXPECT_EQ(num.frame_params.cols(), 5);
  // With no pixels there is nothing to count, yet the frame parameters keep their 3 by 5 table.
  EXPECT_TRUE(num.counts.empty());
  rd::Init_Powder_Numor(num, 3, 10);
  // Without a number of frames the frame parameters are not allocated, and the 3 by 5 table of the
  // previous call is gone.
  EXPECT_TRUE(num.frame_params.empty());
  EXPECT_EQ(num.n_angles, 3);
  EXPECT_EQ(num.n_pixels, 10);
  std::vector<rd::Powder_Numor_Record> list;
  rd::Allocate_Powder_Numors(0, 0, 0, 0, list);
  EXPECT_TRUE(list.empty());
  rd::Allocate_Powder_Numors(4, 2, 1, 3, list);
  ASSERT_EQ(list.size(), 4u);
  // The rows of counts come from the argument right after the number of records, whereas
  // Init_Powder_Numor takes the pixels after the angles. All are plain integers, so the compiler
  // would not notice a swap.
  EXPECT_EQ(list[3].counts.rows(), 2);
  // A negative number of records empties the list of four instead of leaving it as it was.
  rd::Allocate_Powder_Numors(-1, 0, 0, 0, list);
  EXPECT_TRUE(list.empty());
  rd::Set_Uncompress_Command(std::string(600, 'x'));
  // A command longer than 512 characters is cut without an error.
  EXPECT_EQ(rd::Uncompress_Command.size(), 512u);
  rd::Numor_Error = true;
  rd::Numor_Error_Message = "x";
  rd::Reset_Error_Numor();
  EXPECT_FALSE(rd::Numor_Error);
  EXPECT_TRUE(rd::Numor_Error_Message.empty());
}

}  // namespace
