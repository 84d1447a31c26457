// The read-back guard: a text its reader takes replaces the file, one it
// refuses is set aside with the place and the name of the field at fault;
// the heading words and asterisk runs the writers name fields by.
#include "text_math/read_back_guard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_files.h"
#include "text_math/file_units.h"

namespace {

namespace guard = Read_Back_Guard;

// A reader of lines of integers: it refuses the first line that is not one.
std::optional<guard::Refusal> Integers(std::string_view text) {
  const std::vector<std::string> lines = guard::Lines_Of(text);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    // A heading must be passed over before the digit test, which its letters would fail. The
    // emptiness test comes first so that the first character is read only where there is one.
    if (!lines[k].empty() && lines[k][0] == '!') continue;
    // Only blanks and digits pass, so a sign, a decimal point or a run of asterisks refuses the
    // line, while an empty line is taken.
    if (lines[k].find_first_not_of(" 0123456789") != std::string::npos)
      return guard::Refusal{static_cast<int>(k) + 1, "not a line of integers"};
  }
  return std::nullopt;
}

// Names a field by the word of the first line that stands over its columns. The overlap may be
// partial: asterisks in columns 3-5 yield `NCY`, which occupies columns 4-6 of its heading.
std::string Namer(std::span<const std::string> lines, const guard::Field_Place& at) {
  return guard::Heading_Word(lines[0], at.first, at.last);
}

class Read_Back : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number and the test name together keep tests that run at the same time out of
    // each other's directory, which `TearDown` removes whole.
    dir_ = std::filesystem::path(::testing::TempDir()) /
           ("read_back_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    target_ = (dir_ / "file.pcr").string();
    set_aside_ = (dir_ / "file.new").string();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
  std::string target_, set_aside_;
};

TEST_F(Read_Back, ATextTheReaderTakesReplacesTheFile) {
  ASSERT_TRUE(File_Units::Write_Replacing_Text(target_, "old\n"));
  const guard::Result r =
      guard::Write_Read_Back(target_, set_aside_, "!  A   B\n  1   2\n", Integers, Namer);
  EXPECT_EQ(r.outcome, guard::Outcome::Replaced);
  EXPECT_EQ(Text_Math_Test_Support::Read_File(target_), "!  A   B\n  1   2\n");
  EXPECT_FALSE(std::filesystem::exists(set_aside_));
  EXPECT_TRUE(r.Report(target_).empty());
}

TEST_F(Read_Back, ARefusedTextIsSetAsideWithItsField) {
  // The earlier content gives the test something to lose: finding "old" afterwards proves that the
  // refused text never reached the target.
  ASSERT_TRUE(File_Units::Write_Replacing_Text(target_, "old\n"));
  const std::string text = "!  NCY   Eps  R_at\n  *** 10   2\n";
  const guard::Result r = guard::Write_Read_Back(target_, set_aside_, text, Integers, Namer);
  EXPECT_EQ(r.outcome, guard::Outcome::Set_Aside);
  EXPECT_EQ(Text_Math_Test_Support::Read_File(target_), "old\n");
  EXPECT_EQ(Text_Math_Test_Support::Read_File(set_aside_), text);
  EXPECT_EQ(r.place.line, 2);
  EXPECT_EQ(r.place.first, 3);
  EXPECT_EQ(r.place.last, 5);
  EXPECT_EQ(r.field, "NCY");
  const std::vector<std::string> report = r.Report(target_);
  // This check is fatal because the lines below index the report up to entry 3.
  ASSERT_EQ(report.size(), 4u);
  EXPECT_EQ(report[0],
            " => The file written for " + target_ + " does not read back, at its line 2:");
  EXPECT_EQ(report[1], "    not a line of integers");
  EXPECT_EQ(report[2], " => The value of NCY does not fit its field (line 2, columns 3-5)");
  EXPECT_EQ(report[3],
            " => " + target_ + " is kept as it was; the new values are in " + set_aside_);
  // No file under a temporary name is left beside them.
  for (const auto& e : std::filesystem::directory_iterator(dir_))
    EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
}

TEST_F(Read_Back, AFileThatCannotBeWrittenIsSaid) {
  // The directory `no_such` is never created, so neither the target nor the set-aside file, here
  // the same path, can be written.
  const std::string missing = (dir_ / "no_such" / "file.pcr").string();
  const guard::Result r = guard::Write_Read_Back(missing, missing, "1\n", Integers);
  EXPECT_NE(r.outcome, guard::Outcome::Replaced);
  EXPECT_NE(r.outcome, guard::Outcome::Set_Aside);
  EXPECT_EQ(r.file, missing);
}

TEST(Read_Back_Names, HeadingWordsAsterisksAndItems) {
  // The words occupy columns 2-4, 7-9, 12-15, 21-25 and 27-30, the slash in column 26 parting the
  // last two. A field beyond the end of the heading, such as 40-44, takes the last word.
  const std::string heading = "!NCY  Eps  R_at     Thmin/Step";
  struct Case {
    int first, last;
    const char* word;
  } cases[] = {{1, 3, "NCY"},     {5, 9, "Eps"},    {11, 15, "R_at"},
               {17, 25, "Thmin"}, {26, 30, "Step"}, {40, 44, "Step"}};
  for (const Case& c : cases) EXPECT_EQ(guard::Heading_Word(heading, c.first, c.last), c.word);
  // Columns 3-12 only touch the end of `NCY` and the start of `R_at`, yet both words come back
  // whole.
  EXPECT_EQ(guard::Heading_Words(heading, 3, 12), (std::vector<std::string>{"NCY", "Eps", "R_at"}));
  EXPECT_EQ(guard::Heading_Word("!   ", 1, 3), "");

  const std::vector<std::string> lines = {"  1.0 ****** 2", " 3  4"};
  const auto at = guard::Asterisk_Field(lines, 1);
  ASSERT_TRUE(at);
  EXPECT_EQ(at->first, 7);
  EXPECT_EQ(at->last, 12);
  EXPECT_FALSE(guard::Asterisk_Field(lines, 2));
  EXPECT_FALSE(guard::Asterisk_Field(lines, 3));
  const auto items = guard::Items_Of(lines, 2);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1].first, 5);
  // Only a dot in the last path component starts an extension, so the dots in `b.c` and `a.b` stay
  // untouched.
  EXPECT_EQ(guard::Set_Aside_Name("a/b.c/code.pcr"), "a/b.c/code.new");
  EXPECT_EQ(guard::Set_Aside_Name("a.b/code"), "a.b/code.new");
}

}  // namespace
