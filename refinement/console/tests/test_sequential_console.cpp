// The console's sequential series: the argument line, the numbering of the
// data files (plain or zero-padded names), and a series in which no data
// file exists, with its log and its final lines on the terminal (unit 6,
// here a file).
#include "console/sequential_console.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/run/front_end_state.h"
#include "engine/tests/support/engine_test_support.h"
#include "text_math/file_units.h"

namespace {

using namespace Console_Front_End;

TEST(Series_Line, TheValuesOfAnArgumentLine) {
  struct Case {
    const char* line;
    const char* root;
    const char* ext;
    int first, last;
    const char* options;  // prf hkl mic dis calc
    bool wait;
    int numfile;
    const char* temperature;
  } cases[] = {
      {"code data 1 5 ynnnn n 3", "data", ".dat", 1, 5, "yNNNN", false, 3, ""},
      // The "1" of "10" is the sixth option; the number is read from "0".
      {"code data 1 5 nnnnn 10", "data", ".dat", 1, 5, "NNNNN", true, 0, ""},
      {"code run 12 10 y n Y n n", "run", ".dat", 12, 10, "yNyNN", true, 0, ""},
      {"code run.5.xy 1 3 nnnnN n 7 -temp  temps.dat", "run", ".5.xy", 1, 3, "NNNNN", false, 7,
       "temps.dat"},
      {"code data.xrdml_long 1 2", "data", ".xrdml", 1, 2, "NNNNN", true, 0, ""},
  };
  for (const Case& c : cases) {
    const std::optional<Series> s = Parse_Series_Line(c.line);
    ASSERT_TRUE(s.has_value()) << c.line;
    EXPECT_EQ(s->pcr_code, "code") << c.line;
    EXPECT_EQ(s->data_root, c.root) << c.line;
    EXPECT_EQ(s->data_ext, c.ext) << c.line;
    EXPECT_EQ(s->first_number, c.first) << c.line;
    EXPECT_EQ(s->last_number, c.last) << c.line;
    const bool want[] = {c.options[0] == 'y', c.options[1] == 'y', c.options[2] == 'y',
                         c.options[3] == 'y', c.options[4] == 'y'};
    const bool got[] = {s->save_prf, s->save_hkl, s->save_mic, s->save_dis, s->save_calc};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(got[i], want[i]) << c.line << " option " << i;
    EXPECT_EQ(s->wait_at_end, c.wait) << c.line;
    EXPECT_EQ(s->numfile, c.numfile) << c.line;
    EXPECT_EQ(s->temperature_file, c.temperature) << c.line;
  }
  for (const char* bad : {"code", "code data", "code data x 5", "code data 1"})
    EXPECT_FALSE(Parse_Series_Line(bad).has_value()) << bad;
}

TEST(Series_Line, NumberFormatsByDigits) {
  struct Case {
    int n;
    const char* format;
    int width;
  } cases[] = {{1, "(a,i1)", 1},        {9, "(a,i1)", 1},         {10, "(a,i2)", 2},
               {99999999, "(a,i8)", 8}, {100000000, "(a,i9)", 9}, {0, "(a,i9)", 9},
               {-3, "(a,i9)", 9}};
  for (const Case& c : cases) {
    int w = 0;
    EXPECT_EQ(Select_Int_Format_Seq(c.n, &w), c.format) << c.n;
    EXPECT_EQ(w, c.width) << c.n;
  }
  EXPECT_EQ(Series_File_Name("run", 7, 0), "run7");
  EXPECT_EQ(Series_File_Name("run", 7, 4), "run0007");
  EXPECT_EQ(Series_File_Name("run", 12345, 4), "run12345");
}

class Series_Test : public ::testing::Test {
 protected:
  Engine_Test::Scratch_Directory scratch;
  void TearDown() override { File_Units::Close_All_Units(); }
};

TEST_F(Series_Test, PlainOrZeroPaddedNamesAreFoundFromTheSmallestNumber) {
  for (int n = 5; n <= 9; ++n)
    Engine_Test::Write_Text_File("run000" + std::to_string(n) + ".dat", "x\n");
  EXPECT_EQ(Series_Number_Width("run", ".dat", 5), 4);
  Engine_Test::Write_Text_File("scan3.xy", "x\n");
  EXPECT_EQ(Series_Number_Width("scan", ".xy", 3), 0);
  EXPECT_EQ(Series_Number_Width("none", ".dat", 1), std::nullopt);
  // Zero padding is looked for only in widths above the number's digits.
  Engine_Test::Write_Text_File("big12.dat", "x\n");
  EXPECT_EQ(Series_Number_Width("big", ".dat", 12), 0);
}

TEST_F(Series_Test, NoNamingOfTheDataFilesEndsTheSeriesAfterTheEnterPrompt) {
  File_Units::Open(6, "terminal.txt",
                   {.status = File_Units::Status::Replace, .action = File_Units::Action::Write});
  EXPECT_EQ(Sequential_Run_Console("code missing 1 3 nnnnn n"), 1);
  File_Units::Flush(6);
  File_Units::Flush(34);
  // After the empty line of the opened log, the two lines alone.
  EXPECT_EQ(Engine_Test::Read_Lines("terminal.txt"),
            (std::vector<std::string>{"",
                                      " => Abnormal end... Illegal format of names of data files! ",
                                      " => Press <Enter> to close this session ...."}));
  // The log was opened first, with its banner and the series.
  const auto log = Engine_Test::Read_Lines("code.log");
  ASSERT_EQ(log.size(), 16u);
  EXPECT_EQ(log[2], "        " + std::string(58, '*'));
  EXPECT_EQ(log[8], "                 (LinuxConsole-version - Sequential mode)");
  EXPECT_EQ(log[10], "                       L O G   F I L E");
  EXPECT_EQ(log[13], " => Analysis of data files of code: missing");
  EXPECT_EQ(log[14], "    between  numbers    1 and    3");
  EXPECT_EQ(log[15], " => The code of the starting *.pcr file is:code");
  EXPECT_EQ(Run_Services::Front_End().message_unit, 34);
}

}  // namespace
