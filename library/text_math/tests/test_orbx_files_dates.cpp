/*
 * Checks the directory test and the date stamp against a real file system and clock. A fixture
 * gives each test its own temporary directory, where the tests create the files they look at. Most
 * stamp checks pass in a fixed clock reading, so the expected text is exact; the last one reads
 * the live clock and can check only the shape and the date.
 */
#include "text_math/orbx_files_dates.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "text_math/file_units.h"
#include "text_math/tests/support/test_files.h"

namespace fs = std::filesystem;
using namespace ORBX_Files_Dates;

namespace {

class FilesDates : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X's in place, so the template must be a writable string, and dir
    // is taken from it only afterwards.
    std::string tmpl = (fs::temp_directory_path() / "files_dates_XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(FilesDates, CheckDirectory) {
  std::ofstream(dir / "plain.dat") << "x";
  fs::create_directory(dir / "data");
  const std::string d = (dir / "data").string();
  struct Case {
    std::string name;
    bool exists;
  } cases[] = {
      {d, true},
      {d + "/", true},
      {d + "   ", true},  // trailing blanks do not count
      {(dir / "missing").string(), false},
      {(dir / "plain.dat").string(), false},  // a file is not a directory
      {"", false},
      {"    ", false},
      {"/", true},
  };
  for (const auto& c : cases) EXPECT_EQ(Check_Directory(c.name), c.exists) << "'" << c.name << "'";
}

TEST_F(FilesDates, StampTextIsFixedLength) {
  const Clock_Reading now{2021, 3, 5, 9, 7, 41, 250};
  // The stamp is 40 characters long. An empty string receives all of it, a longer one keeps its
  // length and is padded with blanks (132 - 40 = 92), and one of 20 is cut right after the year.
  struct Case {
    std::size_t length;
    std::string expected;
  } cases[] = {
      {0, "#   Date: 05/03/2021  Time: 09:07:41.250"},
      {40, "#   Date: 05/03/2021  Time: 09:07:41.250"},
      {132, "#   Date: 05/03/2021  Time: 09:07:41.250" + std::string(92, ' ')},
      {20, "#   Date: 05/03/2021"},
  };
  for (const auto& c : cases) {
    // The '?' filler would show up in the comparison if any old character survived the write.
    std::string text(c.length, '?');
    Write_Date_Time(now, std::nullopt, &text);
    EXPECT_EQ(text, c.expected);
  }
  std::string text;
  Write_Date_Time(Clock_Reading{1999, 12, 31, 23, 59, 59, 999}, std::nullopt, &text);
  EXPECT_EQ(text, "#   Date: 31/12/1999  Time: 23:59:59.999");
}

// One call serves both targets with different prefixes: " => " on the unit, "#   " in the string.
TEST_F(FilesDates, UnitGetsAnEmptyLineThenTheDateLine) {
  const std::string file = (dir / "listing.out").string();
  ASSERT_EQ(File_Units::Open(30, file, {File_Units::Status::Replace}), 0);
  File_Units::Write_Line(30, "before");
  std::string text;
  Write_Date_Time(Clock_Reading{2021, 3, 5, 9, 7, 41, 250}, 30, &text);
  File_Units::Close(30);
  EXPECT_EQ(Text_Math_Test_Support::Read_File(file),
            "before\n\n => Date: 05/03/2021  Time: 09:07:41.250\n");
  EXPECT_EQ(text, "#   Date: 05/03/2021  Time: 09:07:41.250");
}

TEST_F(FilesDates, LiveClockStamp) {
  const Clock_Reading before = Read_Clock();
  std::string text;
  Write_Date_Time(text);
  const Clock_Reading after = Read_Clock();
  // "#   Date: dd/mm/yyyy  Time: hh:mm:ss.sss": fixed characters and digits.
  const std::string shape = "#   Date: 99/99/9999  Time: 99:99:99.999";
  // Stops the test on a wrong length, since the loop and the substr offsets below index into text.
  ASSERT_EQ(text.size(), shape.size()) << text;
  for (std::size_t k = 0; k < shape.size(); ++k) {
    if (shape[k] == '9')
      EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(text[k]))) << text;
    else
      EXPECT_EQ(text[k], shape[k]) << text;
  }
  const int day = std::stoi(text.substr(10, 2)), month = std::stoi(text.substr(13, 2)),
            year = std::stoi(text.substr(16, 4));
  // Midnight may pass between the two readings, so the stamped date has to agree with just one of
  // them, compared as a whole date.
  const bool matches_before = day == before.day && month == before.month && year == before.year;
  const bool matches_after = day == after.day && month == after.month && year == after.year;
  EXPECT_TRUE(matches_before || matches_after) << text;
}

}  // namespace
