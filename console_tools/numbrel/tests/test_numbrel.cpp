// Numbrel on the numors of tools/console_tools/make_numbrel_data.py: the
// option lines, the groups and names, whole runs writing pattern files
// (plain and compressed numors, listings, instruction files, the list file),
// the QC9 vertical integration and the HKL volume against numpy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "console_tools/numbrel/numbrel.h"
#include "library/raw_data/tests/support/compressed_numor.h"
#include "os/os.h"
#include "raw_data/orbx_four_circle.h"
#include "raw_data/orbx_raw_data.h"
#include "reflections_patterns/orbx_powder_data.h"
#include "text_math/tests/support/text_variants.h"

namespace fs = std::filesystem;
using namespace Numbrel;

namespace {

// The fixture below moves the working directory to a temporary one before a test starts, so
// NUMBREL_TESTS has to be an absolute path. A relative one would be looked up inside that
// temporary directory and no numor would be found.
const std::string Data = std::string(NUMBREL_TESTS) + "/data";

// Binary mode keeps every byte, carriage returns included, so the result also serves for the size
// and offset checks on the .bin files. A file that cannot be opened gives an empty string and no
// error; where an empty file is the expected result, the test has to ask for its existence as
// well.
std::string Read_Text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Splits at the newline only, so a carriage return stays at the end of its line. A newline at the
// very end adds no empty line: "a\n\nb\n" gives "a", "" and "b". Empty text gives no lines at all,
// which is why callers assert the size before they index.
std::vector<std::string> Lines_Of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// A pattern file without its FILE line (which names the file itself).
std::string Pattern_Text(const fs::path& p) {
  std::string t;
  // rfind with position 0 can only match at the start of the line, so it is a prefix test that
  // does not search the rest. Each kept line gets a newline again, whether or not the last one had
  // it in the file.
  for (const std::string& l : Lines_Of(Read_Text(p)))
    if (l.rfind("FILE:", 0) != 0) t += l + "\n";
  return t;
}

// Compares whole lines, blanks included; a line that merely contains the text does not count.
// Prompts that leave the cursor on their line share it with the next message, so the tests look
// for those with find on the whole text instead.
bool Has_Line(const std::string& text, const std::string& line) {
  for (const std::string& l : Lines_Of(text))
    if (l == line) return true;
  return false;
}

// Each test runs in a directory of its own, which is the working directory
// while it runs.
class NumbrelRun : public ::testing::Test {
 protected:
  fs::path dir, old;
  // The process number and the test name together make the directory name, so tests running at the
  // same time in several processes do not write into each other's files. The working directory is
  // remembered first, since TearDown has to return to it.
  void SetUp() override {
    old = fs::current_path();
    dir = fs::temp_directory_path() /
          ("numbrel_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier process of the same number may have left under this name. Several
    // tests check that a file is absent or that the directory is empty, and leftovers would upset
    // them. Removing a directory that is not there is no error.
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::current_path(dir);
  }
  // The order matters: the process leaves the directory before it is removed. Otherwise it would
  // stand in a directory that no longer exists, and the current_path() call in the next SetUp
  // would fail.
  void TearDown() override {
    fs::current_path(old);
    fs::remove_all(dir);
  }
  // The program on these words; its terminal text in `out`.
  int Run(std::vector<std::string> words, const std::string& answers = "") {
    // The program name takes the place of argv[0], as in a real start. It has to go in before the
    // pointers are collected, because the insertion moves the strings and would leave earlier
    // pointers dangling.
    words.insert(words.begin(), "numbrel");
    std::vector<char*> argv;
    // The pointers lead into the strings of `words`, which is this function's own copy; it can be
    // altered and it lives until Numbrel_Main has returned.
    for (auto& w : words) argv.push_back(w.data());
    std::istringstream in(answers);
    std::ostringstream t;
    const int status = Numbrel_Main(static_cast<int>(argv.size()), argv.data(), in, t);
    // Replaces the text of the run before, so after several runs in one test the checks on `out`
    // speak of the last one only.
    out = t.str();
    return status;
  }
  std::string out;
};

// Builds the expected sum straight from the library calls, without the program's option lines and
// grouping. A test that compares a written pattern with it therefore checks which numors the
// program put together and how it wrote them. All numors are marked active, so each file in the
// list enters the sum.
ORBX_Powder_Data::Diffraction_Pattern Sum_Of(const std::vector<std::string>& files,
                                             const char* code) {
  std::vector<ORBX_Raw_Data::Powder_Numor_Record> numors(files.size());
  for (std::size_t i = 0; i < files.size(); ++i)
    ORBX_Raw_Data::Read_Powder_Numor(files[i], code, numors[i]);
  ORBX_Powder_Data::Diffraction_Pattern p;
  ORBX_Raw_Data::Add_Powder_Numors(numors, static_cast<int>(numors.size()),
                                   std::vector<bool>(numors.size(), true), p);
  return p;
}

// The points of a pattern file (from its tenth line on) against a reference
// of x, y and the variance of y a line (lines of fewer numbers, such as a
// count of points, are passed over); `count` points in both.
void Expect_Points_Equal_Reference(const fs::path& file, const fs::path& reference,
                                   std::size_t count) {
  const auto lines = Lines_Of(Read_Text(file));
  // An ASSERT in a helper leaves only the helper; the calling test goes on after it.
  ASSERT_GT(lines.size(), 9u) << file;
  std::vector<std::array<double, 3>> got;
  for (std::size_t i = 9; i < lines.size(); ++i) {
    std::istringstream in(lines[i]);
    std::array<double, 3> v{};
    // A line counts as a point when three numbers can be read from its start. A line with fewer is
    // dropped without a message, so a damaged point shows up in the final comparison of the
    // counts.
    if (in >> v[0] >> v[1] >> v[2]) got.push_back(v);
  }
  std::ifstream ref(reference);
  std::string line;
  std::size_t k = 0;
  while (std::getline(ref, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    double x = 0, y = 0, variance = 0;
    if (!(in >> x >> y >> variance)) continue;
    // Has to stop here when the reference holds more points than the file, as the next lines would
    // read past the end of `got`.
    ASSERT_LT(k, got.size());
    EXPECT_NEAR(got[k][0], x, 1e-5) << k;
    // The tolerance is absolute up to 1 and relative above it: y = 0.5 may be off by 0.00001, y =
    // 5000 by 0.05.
    EXPECT_NEAR(got[k][1], y, 1e-5 * std::max(1.0, y)) << k;
    // The third column of the pattern file is a standard deviation while the reference holds the
    // variance, hence the root: a variance of 400 is compared as 20, with a tolerance of 0.0002.
    EXPECT_NEAR(got[k][2], std::sqrt(variance), 1e-5 * std::max(1.0, std::sqrt(variance))) << k;
    ++k;
  }
  // Both counts are needed. The loop runs over the reference alone, so a missing or short
  // reference would pass it without comparing anything, and surplus points in the file would go
  // unseen.
  EXPECT_EQ(k, count);
  EXPECT_EQ(got.size(), count);
}

}  // namespace

// ---------------------------------------------------------------------------
// Option lines
// ---------------------------------------------------------------------------

TEST_F(NumbrelRun, OptionLinesAndTheirFaults) {
  // This directory is for the last case, where a quoted name holds a blank, a hyphen and a blank:
  // the hyphen inside the quotes must not be taken for the start of an option.
  fs::create_directories("raw - data");
  // The parse only needs the calibration file to be there; the case that names it gives 0 although
  // "x" is no calibration. The stream is a temporary, closed at the end of the statement, so the
  // file is complete before anything reads it.
  std::ofstream("cal.txt") << "x\n";
  struct Case {
    const char* line;
    int result;
    const char* message;  // the error line, "" for none
  };
  // The first three lines show that the option words may be in either case and that a range may be
  // given backwards, 20 to 10. Five numbers after -num are refused as a wrong number of blocks,
  // while eleven are answered as if none had been written. The faulty -dex, -yc and -ins lines are
  // refused with result 1 and no text.
  const Case cases[] = {
      {"-ins qb3 -dir . -num 5", 0, ""},
      {"-INS QB3 -DIR . -NUM 5", 0, ""},
      {"-ins qb3 -dir . -num 20 10", 0, ""},
      {"-ins qb3 -dir . -num 1 10 20 30 40", 1, "The number of blocks for Numors are wrong!"},
      {"-ins qb3 -dir . -num 0 10", 1, "Numors numbers are not valid!"},
      {"-ins qb3 -num 5", 1, "Directory Data for Numors for Windows System have to be written!"},
      {"-dir . -num 5", 1, "Instrument name was not provided!"},
      {"-ins qb3 -dir .", 1, "No numors were written!"},
      {"-ins qb3 -dir . -num 1 2 3 4 5 6 7 8 9 10 11", 1, "No numors were written!"},
      {"-ins qb3 -dir . -num 5 -add X", 1,
       "The correct format for 'add' is: -add T dT  or -add N n"},
      {"-ins qb3 -dir . -num 5 -add T", 1, "The correct format for 'add' is: -add T dT "},
      {"-ins qb3 -dir . -num 5 -add N x", 1, "The correct format for 'add' is: -add N n "},
      {"-ins qb3 -dir . -num 5 -foo 3", 1, " Command line: -foo 3"},
      {"-ins qb3 -dir . -num 5 -fil x", 1, " Command line: -fil x"},
      {"-ins qb3 -dir . -num 5 -fmt", 1, "Code not valid for Output Format!"},
      {"-ins qb3 -dir . -num 5 -lab K", 1, "At the moment the only option is -label T"},
      {"-ins qb3 -dir . -num 5 -cod", 1, "The Codefile is empty!"},
      {"-ins qb3 -dir . -num 5 -nor", 1, "A value for Monitor normalization shoulb be given!"},
      {"-ins qb3 -dir . -num 5 -cal nowhere.cal", 1,
       "  The calibration file is not found in nowhere.cal"},
      {"-ins qb3 -dir . -num 5 -cal cal.txt", 0, ""},
      {"-ins qb3 -dir . -num 5 -det", 1, "Need the number of detector!"},
      {"-ins qc9 -dir . -num 5 -per", 1,
       "The instruction -per needs a value for percentage of contributing vertical cells for QC9!"},
      {"-ins qb3 -dir /no/such/place -num 5", 1, "  The Directory /no/such/place/  doesn't exist!"},
      {"-ins qb3 -dir . -num 5 -dex 5", 1, ""},
      {"-ins qb3 -dir . -num 5 -yc 2014", 1, ""},
      {"-ins -dir . -num 5", 1, ""},
      {"ins qb3", 1, "Not valid arguments on the command line"},
      {"-ins qb3 -dir \"raw - data\" -num 5 -inf -ver", 0, ""},
  };
  for (const Case& c : cases) {
    // Each case starts from fresh options, because a parse leaves some values of the line before
    // in place, as OptionValues shows. With a shared object the result of a case would depend on
    // its position in the table.
    Numbrel_Options opt;
    std::ostringstream t;
    EXPECT_EQ(Parse_Numbrel_Options(c.line, opt, t), c.result) << c.line;
    // The expected text is the entire output, prefix and newline included. An empty message
    // therefore demands that nothing is printed, also for the cases whose result is 1.
    const std::string want =
        *c.message ? std::string(" => Message Error: ") + c.message + "\n" : std::string();
    EXPECT_EQ(t.str(), want) << c.line;
  }
}

TEST_F(NumbrelRun, OptionValues) {
  // One object serves all the lines of this test on purpose: the later checks look at which values
  // survive from one parse to the next.
  Numbrel_Options o;
  std::ostringstream t;
  ASSERT_EQ(Parse_Numbrel_Options("-INS QB3 -DIR . -NUM 5", o, t), 0);
  EXPECT_EQ(o.Instrument, "QB3");
  // Without -cod the code is the instrument word as it was typed. It is QB3 here, and the runs
  // further down that say -ins qb3 write files beginning with qb3_.
  EXPECT_EQ(o.Code, "QB3");
  // The closing slash is added by the parse, so a numor's file name can be appended directly.
  EXPECT_EQ(o.Data_Dir, "./");
  EXPECT_EQ(o.Numor_Blocks, 1);
  // A single number makes a range that begins and ends with it: 5 becomes 5 to 5.
  EXPECT_EQ(o.Numor_Range[0], (std::array<int, 2>{5, 5}));

  // A negative third number is no step but a sieve: -3 is stored as the value 3 with
  // Skip_Multiples set, and the multiples of 3 between 100 and 200 are to be left out. The range
  // itself stays 100 to 200.
  ASSERT_EQ(Parse_Numbrel_Options("-ins qb3 -dir . -num 100 200 -3", o, t), 0);
  EXPECT_EQ(o.Numor_Range[0], (std::array<int, 2>{100, 200}));
  EXPECT_TRUE(o.Skip_Multiples);
  EXPECT_EQ(o.Skip_Value, 3);

  ASSERT_EQ(Parse_Numbrel_Options(
                "-ins qb3 -dir . -num 1 10 3 -add T 0.001 -fmt 2 -nor 1000 -cod \"my run\"", o, t),
            0);
  EXPECT_EQ(o.Numor_Step, 3);
  // The line asks for a window of 0.001 and gets 0.01: a window that narrow is raised.
  EXPECT_FLOAT_EQ(o.Temp_Window, 0.01f);
  EXPECT_TRUE(o.Add_Numors);
  EXPECT_TRUE(o.Format_Given);
  EXPECT_EQ(o.Out_Format, 2);
  EXPECT_FLOAT_EQ(o.Norm_Monitor, 1000.0f);
  // The quotes keep the blank inside the code, and they are not part of the stored value.
  EXPECT_EQ(o.Code, "my run");

  ASSERT_EQ(Parse_Numbrel_Options(
                "-ins qc9 -dir . -num 1 2 3 4 -dex 5 200 7 -per 31.25 -add N 0 -yc 2014 7", o, t),
            0);
  // Four numbers are two blocks, 1 to 2 and 3 to 4; an even count is read as pairs, where three
  // numbers are a range and its step.
  EXPECT_EQ(o.Numor_Blocks, 2);
  EXPECT_EQ(o.Numor_Range[1], (std::array<int, 2>{3, 4}));
  // The count is that of the numbers written, 5, 200 and 7, although 200 marks no tube. The flags
  // are indexed from 0, so detector 5 is flag 4 and detector 7 is flag 6, and only two flags are
  // set.
  EXPECT_EQ(o.Excluded_Count, 3);
  EXPECT_TRUE(o.Excluded_Detectors[4] && o.Excluded_Detectors[6]);
  EXPECT_EQ(std::count(o.Excluded_Detectors.begin(), o.Excluded_Detectors.end(), true), 2);
  EXPECT_FLOAT_EQ(o.Vertical_Percent, 31.25f);
  // -add N 0 is taken as blocks of one numor, not refused.
  EXPECT_EQ(o.Add_Block, 1);
  EXPECT_EQ(o.Year, 2014);
  // The pair 2014 7 is marked as not valid, yet the year is stored and the line as a whole is
  // accepted. Code that uses Year has to look at this flag.
  EXPECT_FALSE(o.Year_Cycle_Valid);
  // Kept from line to line; reset ones are not.
  ASSERT_EQ(Parse_Numbrel_Options("-ins qh -dir . -num 9", o, t), 0);
  EXPECT_FLOAT_EQ(o.Vertical_Percent, 31.25f);
  EXPECT_EQ(o.Add_Block, 1);
  EXPECT_TRUE(o.Excluded_Detectors[4]);
  EXPECT_FALSE(o.Add_Numors);
  EXPECT_FALSE(o.Powder);
  EXPECT_EQ(o.Numor_Step, 1);

  // The UB matrix file: rows and a wavelength; a missing one is said.
  std::ofstream("ub.raf") << "0.1 0 0\n0 0.1 0\n0 0 0.1\n1.25\n";
  // The fourth line of the file is the wavelength, and UB_Wave_Given tells that it was there. The
  // three lines before it fill the matrix row by row.
  ASSERT_EQ(Parse_Numbrel_Options("-ins qh -dir . -num 9 -mat ub.raf", o, t), 0);
  EXPECT_TRUE(o.UB_From_File);
  EXPECT_TRUE(o.UB_Wave_Given);
  EXPECT_FLOAT_EQ(o.UB_Wave, 1.25f);
  EXPECT_FLOAT_EQ(o.UB_Matrix[2][2], 0.1f);
  std::ofstream("bad.raf") << "0.1 0 0\n0 x 0\n";
  // A new stream for each message, because the whole text is compared and the old stream would
  // still hold what earlier parses wrote.
  std::ostringstream t2;
  // An unreadable matrix does not refuse the line. The result is still 0, the message says that
  // the numor's own matrix will be used, and UB_From_File goes back to false although the parse
  // before had set it.
  ASSERT_EQ(Parse_Numbrel_Options("-ins qh -dir . -num 9 -mat bad.raf", o, t2), 0);
  EXPECT_FALSE(o.UB_From_File);
  EXPECT_EQ(
      t2.str(),
      " => Message Error:   Error reading the UB-matrix!, Numor UB-matrix will be used ... \n");
  std::ostringstream t3;
  // -mat without a name falls back on ubfrom.raf. The test's directory has no such file, so the
  // message is the one for a missing file, not the one for an unreadable file.
  ASSERT_EQ(Parse_Numbrel_Options("-ins qh -dir . -num 9 -mat", o, t3), 0);
  EXPECT_EQ(o.UB_File, "ubfrom.raf");
  EXPECT_EQ(t3.str(),
            " => Message Error:   The UB-matrix file does not exist!, Numor UB-matrix will be used "
            "... \n");
}

// The UB matrix file as users' machines and editors hand it over (CRLF
// line ends, a byte-order mark, trailing blanks, no newline at the end,
// tabs for blanks, a leading tab, line ends of a lone CR): the matrix and
// wavelength of the plain file.
TEST_F(NumbrelRun, EveryVariantOfTheUbFileReadsAsThePlainOne) {
  using namespace Text_Variants;
  const std::string plain =
      "  0.1234  0.0000 -0.0101\n  0.0000  0.1000  0.0000\n  0.0020  0.0000  0.0987\n  1.2500\n";
  // Writes the text as a file, parses a line that names it and returns matrix and wavelength
  // together, so that one comparison covers both. Binary mode is essential: a text mode that
  // translates line ends would alter the very bytes under test. Fresh options each time keep a
  // matrix from an earlier variant from standing in for one that was not read.
  const auto read = [](const std::string& text) {
    std::ofstream("variant.raf", std::ios::binary) << text;
    Numbrel_Options o;
    std::ostringstream t;
    EXPECT_EQ(Parse_Numbrel_Options("-ins qh -dir . -num 9 -mat variant.raf", o, t), 0);
    EXPECT_EQ(t.str(), "");
    EXPECT_TRUE(o.UB_From_File && o.UB_Wave_Given);
    return std::make_pair(o.UB_Matrix, o.UB_Wave);
  };
  const auto want = read(plain);
  // Pins one value of the plain file first. Without it all the variants could agree with a reading
  // that is itself wrong.
  EXPECT_FLOAT_EQ(want.first[0][2], -0.0101f);
  Keyword_File file;
  file.comment.clear();
  file.blank_after = nullptr;
  file.lone_cr_reads = true;
  For_Each_Case(Keyword_File_Cases(file), plain, [&](const Case& c, const std::string& text) {
    // The floats are compared exactly, not within a tolerance, so a variant has to give the very
    // same matrix and wavelength. c.reads must hold too: no variant in the list may be one that is
    // expected not to read.
    EXPECT_TRUE(read(text) == want && c.reads);
  });
}

TEST(Numbrel, UsageText) {
  std::ostringstream t;
  Numbrel_Usage(t);
  const auto lines = Lines_Of(t.str());
  // Has to be an ASSERT, since the lines below are picked by index up to 49.
  ASSERT_EQ(lines.size(), 50u);
  EXPECT_EQ(lines[1], "  NUMBREL PROGRAM");
  EXPECT_EQ(lines[15],
            "                               If step < 0 the multiples of |nstep| are skipped");
  EXPECT_EQ(lines[46], "  numbrel  -fil run_qa7");
  EXPECT_EQ(lines[49], "  ");
}

// ---------------------------------------------------------------------------
// Groups and names
// ---------------------------------------------------------------------------

TEST(Numbrel, GroupsOfNumors) {
  // `groups` gives for each numor the group it belongs to, counted from 1, with 0 for a numor in
  // no group. `count` is the number of groups that are to be made, which can be lower than the
  // highest number in `groups`.
  struct Case {
    const char* what;
    bool add;
    int block;
    float window;
    std::vector<float> temps;
    std::vector<int> groups;
    int count;
  };
  // Five numors in blocks of 2 get groups 1 1 2 2 3 but a count of 2: the fifth has a number, and
  // no file will be made for it. With windows of 1, 13.2 gets group 0 although it lies only 0.8
  // above the 12.4 of group 2, so a window does not simply reach 1 beyond its first member. One
  // sum of everything counts as one group even when no numor was read.
  const Case cases[] = {
      {"one file each", false, 0, 0.0f, {5, 6, 7}, {1, 2, 3}, 3},
      {"blocks of 2, the last incomplete", true, 2, 0.0f, {1, 2, 3, 4, 5}, {1, 1, 2, 2, 3}, 2},
      {"windows of +-1", true, 0, 1.0f, {10.0f, 10.5f, 12.4f, 13.2f}, {1, 1, 2, 0}, 2},
      {"equal temperatures", true, 0, 1.0f, {300, 300, 300}, {1, 1, 1}, 1},
      {"equal temperatures, a narrow window", true, 0, 0.1f, {300, 300}, {1, 1}, 1},
      {"all in one sum", true, 0, 0.0f, {1, 50}, {1, 1}, 1},
      {"nothing read", true, 0, 1.0f, {}, {}, 0},
      {"nothing read, all in one sum", true, 0, 0.0f, {}, {}, 1},
  };
  for (const Case& c : cases) {
    Numbrel_Options o;
    o.Add_Numors = c.add;
    o.Add_Block = c.block;
    o.Temp_Window = c.window;
    const Numor_Grouping g = Group_Numors(o, c.temps);
    EXPECT_EQ(g.Numor_Group, c.groups) << c.what;
    EXPECT_EQ(g.Group_Count, c.count) << c.what;
  }
}

TEST(Numbrel, OutputNames) {
  struct Case {
    bool label, add, fmt_given;
    int fmt, det, group, numor;
    float t_set;
    const char* name;
  };
  // Temperatures are rounded to whole degrees, a half upwards: 300.4 gives 0300, 1.6 gives 0002
  // and 12.5 gives 0013. A sum without a temperature label is named after its group, so group 7
  // gives 000007 and the numor is ignored. A number too wide for its field turns into asterisks,
  // as 1234567 does in six places and -3 in four. Format 7 leaves the name without an extension.
  const Case cases[] = {
      {false, false, false, 1, 0, 1, 12345, 0.0f, "qb3_012345.xys"},
      {true, true, false, 1, 0, 1, 1, 300.4f, "qb3_0300.xys"},
      {true, true, false, 1, 0, 2, 1, 1.6f, "qb3_0002.xys"},
      {true, true, false, 1, 0, 2, 1, 12.5f, "qb3_0013.xys"},
      {false, false, true, 2, 3, 1, 12345, 0.0f, "qb3_012345_Det_003.dat"},
      {false, true, true, 0, 0, 7, 1, 0.0f, "qb3_000007.dat"},
      {false, false, true, 7, 0, 1, 12345, 0.0f, "qb3_012345"},
      {false, false, false, 1, 0, 1, 1234567, 0.0f, "qb3_******.xys"},
      {true, false, false, 1, 0, 1, 1, -3.0f, "qb3_****.xys"},
  };
  for (const Case& c : cases) {
    Numbrel_Options o;
    o.Code = "qb3";
    o.Label_Temperature = c.label;
    o.Add_Numors = c.add;
    o.Format_Given = c.fmt_given;
    o.Out_Format = c.fmt;
    o.Detector = c.det;
    EXPECT_EQ(Output_File_Name(o, c.group, c.numor, c.t_set), c.name);
  }
}

// ---------------------------------------------------------------------------
// Whole runs
// ---------------------------------------------------------------------------

TEST_F(NumbrelRun, TemperatureWindowsSumAndWriteOneFileEach) {
  // Four numors with a window of 1 have to fall into two pairs, and each pair gives one file named
  // after its temperature.
  ASSERT_EQ(Run({"-ins", "qb3", "-dir", Data + "/qb3", "-num", "101", "104", "-add", "T", "1",
                 "-lab", "T"}),
            0)
      << out;
  const auto want1 = Sum_Of({Data + "/qb3/000101", Data + "/qb3/000102"}, "QB3");
  const auto want2 = Sum_Of({Data + "/qb3/000103", Data + "/qb3/000104"}, "QB3");
  // The expected sums go through the same writer as the program's, so the two texts can be
  // compared character by character once the FILE line is left out.
  ORBX_Powder_Data::Write_Pattern_XYSigma("want1.xys", want1);
  ORBX_Powder_Data::Write_Pattern_XYSigma("want2.xys", want2);
  EXPECT_EQ(Pattern_Text("qb3_0010.xys"), Pattern_Text("want1.xys"));
  EXPECT_EQ(Pattern_Text("qb3_0013.xys"), Pattern_Text("want2.xys"));
  EXPECT_TRUE(Has_Line(out, " => Writing file: qb3_0010.xys")) << out;
  // Two groups are too few for the list of file names, which a run writes from six groups on.
  EXPECT_FALSE(fs::exists("qb3.buf"));
  EXPECT_EQ(Lines_Of(out).back(), " => Press <enter> to finish ");
}

TEST_F(NumbrelRun, ANumorOutsideEveryWindowStopsTheRun) {
  // The same range as in the test before with numor 105 added, which fits neither window. That one
  // numor is enough to refuse the whole run.
  EXPECT_EQ(Run({"-ins", "qb3", "-dir", Data + "/qb3", "-num", "101", "105", "-add", "T", "1"}), 1);
  EXPECT_TRUE(Has_Line(
      out, " => Message Error: Some Numors weren't selected to be added in a particular range"))
      << out;
  EXPECT_TRUE(Has_Line(out, "Numor: 000102  Interval:     1"));
  EXPECT_TRUE(Has_Line(out, "Numor: 000105  Interval:     0"));
  // The check comes before any writing: not even the two complete windows have left a file.
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(NumbrelRun, CompressedNumorsAreUnpackedByTheLibraryAndNothingIsLeft) {
  fs::create_directories("raw");
  for (int n = 101; n <= 105; ++n) {
    // Only the .Z files are in raw, so the program can read these numors in no other way than by
    // unpacking them.
    Numor_Test::Compress(Data + "/qb3/000" + std::to_string(n),
                         "raw/000" + std::to_string(n) + ".Z");
  }
  // The name is the one that an unpacked 000101.Z would take in the working directory, so a copy
  // unpacked there would overwrite this text.
  std::ofstream("000101") << "a file of the user's own\n";  // must not be touched
  // The unpacked copies go to a temporary directory of the test's own.
  fs::create_directories("tmp");
  const char* const temp = std::getenv("TEMP");
  // The value is copied into a string because the pointer from getenv need not stay valid once
  // setenv has changed the variable. The optional keeps an unset variable apart from one that is
  // set but empty.
  const std::optional<std::string> temp_before = temp ? std::optional<std::string>(temp) : std::nullopt;
  ::setenv("TEMP", (dir / "tmp").c_str(), 1);
  // The status is kept and only asserted after TEMP has its old value again. An ASSERT that fails
  // leaves the test at once, and the variable would stay changed for the tests that follow in this
  // process.
  const int status =
      Run({"-ins", "qb3", "-dir", "raw", "-num", "101", "105", "-add", "N", "2", "-fmt", "0"});
  if (temp_before) ::setenv("TEMP", temp_before->c_str(), 1); else ::unsetenv("TEMP");
  ASSERT_EQ(status, 0) << out;
  EXPECT_TRUE(fs::is_empty("tmp"));
  // Blocks of 2 over 101 to 105 are 101 with 102 and 103 with 104. The first block is checked in
  // full, the second only for its file.
  const auto want = Sum_Of({Data + "/qb3/000101", Data + "/qb3/000102"}, "QB3");
  ORBX_Powder_Data::Write_Pattern_Free("want.dat", want);
  EXPECT_EQ(Pattern_Text("qb3_000001.dat"), Pattern_Text("want.dat"));
  EXPECT_TRUE(fs::exists("qb3_000002.dat"));
  EXPECT_FALSE(fs::exists("qb3_000003.dat"));  // numor 105 is in no complete block
  EXPECT_EQ(Read_Text("000101"), "a file of the user's own\n");
  for (int n = 102; n <= 105; ++n) EXPECT_FALSE(fs::exists("000" + std::to_string(n)));

  // With the data in the working directory the unpacked numor stays.
  fs::remove("000101");
  // Now the compressed numor lies in the directory the program works in, and the plain file of the
  // same name has been removed so that a 000101 found afterwards can only come from the unpacking.
  fs::copy_file("raw/000101.Z", "000101.Z");
  ASSERT_EQ(Run({"-ins", "qb3", "-dir", ".", "-num", "101"}), 0) << out;
  EXPECT_EQ(Read_Text("000101"), Read_Text(Data + "/qb3/000101"));
  EXPECT_TRUE(fs::exists("qb3_000101.xys"));
}

// A numor that is there but does not read: its message names the file, the
// others are written, and the run ends saying what it skipped, exit 1.
TEST_F(NumbrelRun, ANumorThatDoesNotReadIsNamedAndTheRunFails) {
  fs::create_directories("raw");
  fs::copy_file(Data + "/qb3/000101", "raw/000101");
  std::ofstream("raw/000102") << "this is no numor\n";
  // Stands for the result of an earlier run. A numor that is skipped must neither overwrite nor
  // delete it, as the last check of this test confirms.
  std::ofstream("qb3_000102.xys") << "an older pattern\n";
  EXPECT_EQ(Run({"-ins", "qb3", "-dir", "raw", "-num", "101", "102"}), 1) << out;
  EXPECT_TRUE(Has_Line(out, " => Message Error: This numor does not correspond with QB3 Format "
                            "(file raw/000102)"))
      << out;
  EXPECT_TRUE(Has_Line(out, " => Message Error:  Numors that could not be read were skipped: 000102"))
      << out;
  EXPECT_TRUE(fs::exists("qb3_000101.xys"));
  EXPECT_EQ(Read_Text("qb3_000102.xys"), "an older pattern\n");
}

TEST_F(NumbrelRun, SixGroupsOrMoreListTheirFilesAndMissingNumorsAreSaid) {
  fs::create_directories("raw");
  // Numbers 106 to 108 are copies of numor 101 under other file names, and 104 is left out. That
  // makes seven numors that can be read, one group each, which is enough for the list of names.
  for (int n = 101; n <= 108; ++n)
    if (n != 104)
      fs::copy_file(Data + "/qb3/000" + std::to_string(n <= 105 ? n : 101),
                    "raw/000" + std::to_string(n));
  // A numor asked for and missing is left out; the run says so and fails.
  ASSERT_EQ(Run({"-ins", "qb3", "-dir", "raw", "-num", "101", "108", "-cod", "run a"}), 1) << out;
  EXPECT_TRUE(Has_Line(out, " => Message Error: The Numor raw/000104 doesn't exist")) << out;
  EXPECT_TRUE(Has_Line(out, " => Message Error:  Numors that could not be read were skipped: 000104"))
      << out;
  // The names in the list carry the numor number held inside the file, not the one in the file's
  // name. The copies at 106, 107 and 108 therefore all appear as 000101. The missing 104 has no
  // line.
  EXPECT_EQ(Read_Text("run a.buf"),
            "run a_000101.xys\nrun a_000102.xys\nrun a_000103.xys\nrun a_000105.xys\n"
            "run a_000101.xys\nrun a_000101.xys\nrun a_000101.xys\n");
  // Five groups write no list.
  fs::remove("run a.buf");
  // The range 101 to 106 without 104 leaves five groups, one below the limit. The status is still
  // 1 because of the missing numor.
  ASSERT_EQ(Run({"-ins", "qb3", "-dir", "raw", "-num", "101", "106"}), 1) << out;
  EXPECT_FALSE(fs::exists("qb3.buf"));
}

// Six numors of a single crystal are six groups: the list file of output
// names is made before the HKL volume, and stays empty (no pattern file).
TEST_F(NumbrelRun, SixSingleCrystalGroupsMakeAnEmptyListOfNames) {
  fs::create_directories("raw");
  // Odd numbers get a copy of 301 and even ones a copy of 302, so two data files make six groups.
  for (int n = 301; n <= 306; ++n)
    fs::copy_file(Data + "/qh/000" + std::to_string(n % 2 == 1 ? 301 : 302),
                  "raw/000" + std::to_string(n));
  // An old list of the same name must be emptied by the run; otherwise its names would look like
  // the results of this one.
  std::ofstream("qh.buf") << "an older list\n";
  // No answers are given to the questions about the volume, so none is written. The status is not
  // looked at here, as only the list file matters.
  Run({"-ins", "qh", "-dir", "raw", "-num", "301", "306"}, "");
  EXPECT_TRUE(Has_Line(out, " => Now we have to construct I(qh,qk,ql)")) << out;
  // The existence is asserted first because Read_Text gives an empty string for a missing file
  // too, and the next check would pass without any list.
  ASSERT_TRUE(fs::exists("qh.buf"));
  EXPECT_EQ(Read_Text("qh.buf"), "");
}

// A sum of no numor read (none there, or none of a readable instrument) is
// done by its instrument's method, which says why nothing is written.
TEST_F(NumbrelRun, ASumOfNoNumorReadSaysWhyNothingIsWritten) {
  fs::create_directories("raw");
  fs::copy_file(Data + "/qb3/000101", "raw/000101");
  fs::copy_file(Data + "/qb3/000102", "raw/000102");
  struct Case {
    std::vector<std::string> args;
    std::string line;
  };
  // For QR2 the numors asked for are there, but the instrument cannot be treated. For the other
  // two the numbers 200 and 201 do not exist, so the sum has nothing in it. QB3 and QC9 are summed
  // by different methods whose messages differ in one word, "was" and "is".
  const Case cases[] = {
      {{"-ins", "qr2", "-dir", "raw", "-num", "101", "102", "-add"}, " => Not yet implemented"},
      {{"-ins", "qb3", "-dir", "raw", "-num", "200", "201", "-add"},
       " => Message Error:  Number of Numors in the List was zero!"},
      {{"-ins", "qc9", "-dir", "raw", "-num", "200", "201", "-add"},
       " => Message Error:  Number of Numors in the List is zero!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    EXPECT_EQ(Run(c.args), 1) << out;
    EXPECT_TRUE(Has_Line(out, c.line)) << out;
    EXPECT_EQ(out.find("Writing file"), std::string::npos) << out;
  }
}

// Every numor asked for and there has its line in the header listing, one
// that does not read as well, under the number it was asked for; the short
// line is that of a powder numor.
TEST_F(NumbrelRun, ANumorThatDoesNotReadHasItsListingLine) {
  struct Case {
    std::string instrument, good;
    std::size_t width_failed;  // of the line of the numor that does not read
  };
  // The widths are built up field by field: 8 for the number and twice 34 for texts give 76 for
  // QB3. A single crystal line adds three groups of 3 x 8 + 2 and a field of 12, which gives 166.
  const Case cases[] = {{"qb3", "101", 8u + 34 + 34},
                        {"qh", "301", 8u + 34 + 34 + 3 * (3 * 8 + 2) + 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.instrument);
    const std::string raw = "raw_" + c.instrument;
    fs::create_directories(raw);
    const int good = std::stoi(c.good);
    fs::copy_file(Data + "/" + c.instrument + "/000" + c.good, raw + "/000" + c.good);
    std::ofstream(raw + "/000" + std::to_string(good + 1)) << "this is no numor\n";
    EXPECT_EQ(
        Run({"-ins", c.instrument, "-dir", raw, "-num", c.good, std::to_string(good + 1), "-inf"}),
        1)
        << out;
    const auto lines = Lines_Of(Read_Text("info_data_" + c.instrument + ".inf"));
    // Four heading lines come first, then one line for each numor, so indexes 4 and 5 are the
    // numor that reads and the one that does not.
    ASSERT_EQ(lines.size(), 6u) << Read_Text("info_data_" + c.instrument + ".inf");
    EXPECT_EQ(lines[4].substr(0, 8), "     " + c.good);
    EXPECT_EQ(lines[5].substr(0, 8), "     " + std::to_string(good + 1));
    EXPECT_EQ(lines[5].size(), c.width_failed) << lines[5];
    EXPECT_TRUE(Has_Line(out, lines[5]));
  }
}

TEST_F(NumbrelRun, HeaderListing) {
  ASSERT_EQ(
      Run({"-ins", "qb3", "-dir", Data + "/qb3", "-num", "101", "103", "-inf", "-yc", "2026", "3"}),
      0)
      << out;
  const auto lines = Lines_Of(Read_Text("info_data_qb3.inf"));
  // Four heading lines and the three numors 101 to 103.
  ASSERT_EQ(lines.size(), 7u);
  // Cycle and year go through the same six-digit field as the numors: 3 appears as 000003 and 2026
  // as 002026.
  EXPECT_EQ(lines[0],
            "  INFORMATION ABOUT NUMORS 000101 TO 000103 OF CYCLE000003 AND YEAR 002026 FROM QB3");
  EXPECT_EQ(lines[1], "  " + std::string(67, '='));
  EXPECT_EQ(lines[2], " ");
  EXPECT_EQ(lines[4].substr(0, 8), "     101");
  EXPECT_EQ(lines[4].substr(8, 2 + 32), "  QB3 numor 101                   ");
  // The full line of a powder numor is 132 characters wide. The one for a numor that does not read
  // stops after the two text fields, at 76.
  EXPECT_EQ(lines[4].size(), 8u + 34 + 34 + 8 + 12 + 24 + 12);
  EXPECT_TRUE(Has_Line(out, lines[4]));
  EXPECT_TRUE(
      Has_Line(out, " => The information about read Numors are in file: info_data_qb3.inf"));
  EXPECT_EQ(out.find("Total CPU-time"), std::string::npos);
}

TEST_F(NumbrelRun, InstructionFiles) {
  // A directory with a "-" is quoted in an instruction line.
  std::ofstream("run_qb3") << "-ins qb3 -dir \"" << Data << "/qb3\" -num 101 -cod a\n"
                           << "-ins qb3 -dir \"" << Data << "/qb3\" -num 102 -cod b\n\n"
                           << "-ins qb3 -dir \"" << Data << "/qb3\" -num 103 -cod c\n";
  // The blank line in the file ends the processing, so the instruction after it is not carried out
  // and no file c_000103.xys appears. The blank line is counted itself: two instructions and the
  // blank make the 3 processed lines.
  ASSERT_EQ(Run({"-fil", "run_qb3"}), 0) << out;
  EXPECT_TRUE(fs::exists("a_000101.xys") && fs::exists("b_000102.xys"));
  EXPECT_FALSE(fs::exists("c_000103.xys"));
  EXPECT_TRUE(Has_Line(out, " => Number of processed lines:  3"));
  EXPECT_TRUE(Has_Line(out, " => No more lines in run_qb3 to process"));

  // An invalid line ends the run: the later lines are not done.
  std::ofstream("run_bad") << "-ins qb3 -dir . -num 1 2 3 4 5\n-ins qb3 -dir \"" << Data
                           << "/qb3\" -num 101 -cod z\n";
  // The first line fails in the parse because five numbers form no blocks. The run stops there,
  // although the second line would be valid by itself.
  EXPECT_EQ(Run({"-fil", "run_bad"}), 1);
  EXPECT_TRUE(Has_Line(out, " => The input cmdline was: -ins qb3 -dir . -num 1 2 3 4 5"));
  EXPECT_FALSE(fs::exists("z_000101.xys"));

  // The three ways an instruction file can fail each have a message of their own: no name given,
  // no such file, and a file without any line.
  EXPECT_EQ(Run({"-fil"}), 1);
  EXPECT_TRUE(Has_Line(out, " => Message Error:  Need the name of the file for Instructions!!"));
  EXPECT_EQ(Run({"-fil", "nowhere"}), 1);
  EXPECT_TRUE(
      Has_Line(out, " => Message Error:  File with instructions to run the program not found!"));
  std::ofstream("empty");
  EXPECT_EQ(Run({"-fil", "empty"}), 1);
  EXPECT_TRUE(
      Has_Line(out, " => Message Error:  Problems reading the instructions to run the program!"));
  // A start without arguments is no error: it prints the usage text and ends with 0.
  EXPECT_EQ(Run({}), 0);
  EXPECT_TRUE(Has_Line(out, "  NUMBREL PROGRAM"));
}

// QA7 numors added with a monitor to normalise to and no calibration: the
// rebinned pattern of tools/raw_data/make_numors.py (scipy splines of the
// counts scaled to that monitor frame by frame), not the raw counts under a
// MONITOR line that claims the normalisation.
TEST_F(NumbrelRun, QA7NumorsNormalisedToAMonitorWithoutCalibration) {
  const std::string raw = std::string(RAW_DATA_TESTS) + "/data";
  fs::create_directories("qa7");
  // The files are copied under six-digit names because the program builds the file name from the
  // number asked for: 70001 is looked for as 070001.
  fs::copy_file(raw + "/qa7_1.num", "qa7/070001");
  fs::copy_file(raw + "/qa7_2.num", "qa7/070002");
  ASSERT_EQ(Run({"-ins", "qa7", "-dir", "qa7", "-num", "70001", "70002", "-add", "-nor", "1000"}),
            0)
      << out;
  // The line is taken with at(), so a pattern file that is missing or too short raises an
  // exception that fails the test instead of reading beyond the end.
  EXPECT_EQ(Lines_Of(Read_Text("qa7_000001.xys")).at(6),
            "! MONITOR & N POINTS      1000.00     300");
  Expect_Points_Equal_Reference("qa7_000001.xys", raw + "/rebin_qa7_norm.ref", 300);
}

// Two QN5 numors added with their calibration and normalised to a monitor:
// the numpy sum of tools/raw_data/make_qn5_sum_reference.py, each cell's
// counts divided by its efficiency, and the variance of that sum, the
// counts divided by the square of the efficiency.
TEST_F(NumbrelRun, QN5NumorsAddedWithCalibrationEqualNumpy) {
  const std::string raw = std::string(RAW_DATA_TESTS) + "/data";
  fs::create_directories("qn5");
  // The same numor is put under two numbers, so the sum holds every count twice, and the monitor
  // of 200000.00 checked below is twice that of one copy.
  fs::copy_file(raw + "/qn5.num", "qn5/055555");
  fs::copy_file(raw + "/qn5.num", "qn5/055556");
  ASSERT_EQ(Run({"-ins", "qn5", "-dir", "qn5", "-cal", raw + "/cal_qn5.txt", "-num", "55555",
                 "55556", "-add", "-nor", "100000"}),
            0)
      << out;
  // The summed monitor stays in the pattern beside the counts normalised.
  EXPECT_EQ(Lines_Of(Read_Text("qn5_000001.xys")).at(6),
            "! MONITOR & N POINTS    200000.00    1600");
  Expect_Points_Equal_Reference("qn5_000001.xys", raw + "/qn5_sum_cal.ref", 1600);
}

TEST_F(NumbrelRun, TheRealProgramRunsToItsEnd) {
  // Starts the built program itself through a shell, which the other tests that call Numbrel_Main
  // do not cover. Its input comes from /dev/null, so the closing prompt meets the end of input at
  // once and cannot hold up the test. The paths are in single quotes for the shell.
  const std::string script = "cd '" + dir.string() + "' && '" + NUMBREL_PROGRAM +
                             "' -ins qb3 -dir '" + Data +
                             "/qb3' -num 101 102 -add > term.txt < /dev/null";
  EXPECT_EQ(OS::Run_Program({"/bin/sh", "-c", script}, true), 0);
  EXPECT_TRUE(fs::exists("qb3_000001.xys"));
  EXPECT_NE(Read_Text("term.txt").find(" => Total CPU-time: "), std::string::npos);
  // The line has no -dir and is refused; what is checked is that the failure reaches the shell as
  // exit status 1.
  const std::string bad =
      "cd '" + dir.string() + "' && '" + NUMBREL_PROGRAM + "' -ins qb3 -num 1 < /dev/null > t2.txt";
  EXPECT_EQ(OS::Run_Program({"/bin/sh", "-c", bad}, true), 1);
}

// Whole runs of the program on numors and instruction files the test
// writes: a numor missing or damaged is named and the run fails; an
// instruction file from another editor (CRLF or lone CR line ends, tabs
// for blanks) runs as the plain one, and a line it refuses is named.
TEST_F(NumbrelRun, WholeRunsOnNumorsAndInstructionFiles) {
  const std::string plain = Read_Text(Data + "/qb3/000101");
  // Numor 102 with the count line of its first F block (50 values) made
  // negative.
  std::string negative = Read_Text(Data + "/qb3/000102");
  // The heading row of F characters is part of the search text, so that the match is the count
  // line of a block and not some data line with the same numbers.
  const std::string count = "FFFFFFFFFF\n      50       0\n";
  // replace throws when the text was not found, so the position is asserted before it is used.
  ASSERT_NE(negative.find(count), std::string::npos);
  // The minus sign takes the place of one blank. The line keeps its length and the count stays in
  // its columns, so the sign is the only thing wrong with the file.
  negative.replace(negative.find(count), count.size(), "FFFFFFFFFF\n     -50       0\n");
  struct Case {
    std::string name;
    std::map<std::string, std::string> files;  // written in the run's directory
    std::string args;                            // after the program's name
    int status;
    std::vector<std::string> lines;              // lines of the terminal text
    std::vector<std::string> written, not_written;
  };
  const std::string run_1 = "-ins qb3 -dir raw -num 101 -cod a";
  const std::string run_2 = "-ins qb3 -dir raw -num 102 -cod b";
  // Several cases store numor 101 under the file name 000102 too, and its output is then
  // b_000101.xys, since the number comes from inside the file. The CRLF file ends in a blank line
  // and counts 3 processed lines; the one with lone CR has none and counts 2. In the refused case
  // the first line has already written its file when the second one stops the run, so only
  // b_000101.xys must be missing.
  const std::vector<Case> cases = {
      {"a numor missing",
       {{"raw/000101", plain}},
       "-ins qb3 -dir raw -num 101 102",
       1,
       {" => Message Error: The Numor raw/000102 doesn't exist",
        " => Message Error:  Numors that could not be read were skipped: 000102"},
       {"qb3_000101.xys"},
       {}},
      {"a negative count of values",
       {{"raw/000101", plain}, {"raw/000102", negative}},
       "-ins qb3 -dir raw -num 101 102",
       1,
       {" => Message Error:  A negative count in line 12 of a block F in file raw/000102",
        " => Message Error:  Numors that could not be read were skipped: 000102"},
       {"qb3_000101.xys"},
       {"qb3_000102.xys"}},
      {"CRLF line ends",
       {{"raw/000101", plain}, {"raw/000102", plain}, {"run", run_1 + "\r\n" + run_2 + "\r\n\r\n"}},
       "-fil run",
       0,
       {" => Number of processed lines:  3"},
       {"a_000101.xys", "b_000101.xys"},
       {}},
      {"lone CR line ends",
       {{"raw/000101", plain}, {"raw/000102", plain}, {"run", run_1 + "\r" + run_2 + "\r"}},
       "-fil run",
       0,
       {" => Number of processed lines:  2"},
       {"a_000101.xys", "b_000101.xys"},
       {}},
      {"tabs between the words",
       {{"raw/000101", plain}, {"run", "-ins\tqb3\t-dir\traw\t-num\t101\t-cod\ta\n"}},
       "-fil run",
       0,
       {" => No more lines in run to process"},
       {"a_000101.xys"},
       {}},
      // Any word holding -fil asks for the file that the second argument names.
      {"-fil with more letters",
       {{"raw/000101", plain}, {"run", run_1 + "\n"}},
       "-filx run",
       0,
       {" => No more lines in run to process"},
       {"a_000101.xys"},
       {}},
      {"a line refused",
       {{"raw/000101", plain},
        {"run", run_1 + "\n-ins qb3 -dir raw -num 1 2 3 4 5\n" + run_2 + "\n"}},
       "-fil run",
       1,
       {" => Message Error: The number of blocks for Numors are wrong!",
        " => The input cmdline was: -ins qb3 -dir raw -num 1 2 3 4 5", " => Line 2 of run"},
       {"a_000101.xys"},
       {"b_000101.xys"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The index of the case is the distance of its address from the start of the vector, which
    // works because `c` is a reference into `cases` and not a copy. A directory for each case
    // keeps the files and term.txt of one from answering for another.
    const fs::path here = dir / ("case_" + std::to_string(&c - cases.data()));
    fs::create_directories(here / "raw");
    // Needs the raw directory made just before. Binary mode writes the CRLF and lone CR line ends
    // exactly as they stand in the table.
    for (const auto& [name, text] : c.files) std::ofstream(here / name, std::ios::binary) << text;
    // The arguments stay outside the quotes on purpose, so that the shell splits them into words.
    // Errors go into the same file as the normal text, and the expected lines may be in either.
    const std::string script = "cd '" + here.string() + "' && '" + NUMBREL_PROGRAM + "' " + c.args +
                               " > term.txt 2>&1 < /dev/null";
    EXPECT_EQ(OS::Run_Program({"/bin/sh", "-c", script}, true), c.status);
    const std::string term = Read_Text(here / "term.txt");
    for (const std::string& l : c.lines) EXPECT_TRUE(Has_Line(term, l)) << l << "\n" << term;
    for (const std::string& f : c.written) EXPECT_TRUE(fs::exists(here / f)) << f;
    for (const std::string& f : c.not_written) EXPECT_FALSE(fs::exists(here / f)) << f;
  }
}

// ---------------------------------------------------------------------------
// QC9
// ---------------------------------------------------------------------------

TEST_F(NumbrelRun, VerticalIntegrationEqualsNumpy) {
  std::vector<ORBX_Raw_Data::Powder_Numor_Record> numors(2);
  ORBX_Raw_Data::Read_Powder_Numor(Data + "/qc9/000201", "QC9", numors[0]);
  ORBX_Raw_Data::Read_Powder_Numor(Data + "/qc9/000202", "QC9", numors[1]);
  ASSERT_FALSE(ORBX_Raw_Data::Numor_Error) << ORBX_Raw_Data::Numor_Error_Message;
  std::array<bool, QC9_Tubes> excluded{};
  // Flags 4 and 6 are tubes 5 and 7, the same two that QC9RunWritesThePatternAndTheImage leaves
  // out with -dex 5 7; both tests use one reference file.
  excluded[4] = excluded[6] = true;
  ORBX_Powder_Data::Diffraction_Pattern p;
  QC9_Tables tables;
  std::ostringstream t;
  Vertical_Integration(numors, 2, {true, true}, excluded, p, tables, t, std::nullopt, 50.0f);
  ASSERT_FALSE(ORBX_Raw_Data::Numor_Error) << ORBX_Raw_Data::Numor_Error_Message;
  // 50 percent of 128 cells are 64, taken about the middle: 32 cells are left out at each end and
  // 33 to 96 remain.
  EXPECT_TRUE(Has_Line(t.str(), " => Vertical Integration between cells:   33  96")) << t.str();
  // The reference has a heading line, the number of points and then a row for each point:
  // position, intensity, variance and the number of contributions.
  std::ifstream ref(Data + "/qc9_integration.ref");
  std::string head;
  std::getline(ref, head);
  int n = 0;
  ref >> n;
  ASSERT_EQ(p.Npts, n);
  EXPECT_FLOAT_EQ(p.Step, 0.42f);
  int checked = 0;
  for (int j = 0; j < n; ++j) {
    double x, y, s2;
    int cnt;
    ref >> x >> y >> s2 >> cnt;
    EXPECT_FLOAT_EQ(p.X[static_cast<std::size_t>(j)], static_cast<float>(x)) << j;
    EXPECT_EQ(p.Ncount[static_cast<std::size_t>(j)], cnt) << j;
    EXPECT_NEAR(p.Y[static_cast<std::size_t>(j)], y, 2e-5 * std::max(1.0, std::abs(y))) << j;
    // Sigma holds the variance while the pattern is in memory, so it is compared with s2 directly.
    // The root is found only in the written file, where Expect_Points_Equal_Reference allows for
    // it.
    EXPECT_NEAR(p.Sigma[static_cast<std::size_t>(j)], s2, 2e-5 * std::max(1.0, std::abs(s2))) << j;
    checked += y > 0;
  }
  // Makes sure that the comparison was about real intensities. A reference of zeros would agree
  // with an empty pattern.
  EXPECT_GT(checked, 300);
  // The image: 128 cells, 384 grid points, little-endian integers.
  const std::string image = Read_Text("qc9.bin");
  ASSERT_EQ(image.size(), 8u + 4u * 128 * 384);
  // The numbers are copied out byte by byte with memcpy because a string's buffer need not be
  // aligned for integers. The values come out in the byte order of the machine, so the checks
  // expect a little-endian one.
  std::int32_t cells = 0, points = 0;
  std::memcpy(&cells, image.data(), 4);
  std::memcpy(&points, image.data() + 4, 4);
  EXPECT_EQ(cells, 128);
  EXPECT_EQ(points, 384);
  EXPECT_EQ(p.Kind, "neutron");
  // The sum of the two numors bears the title of the first.
  EXPECT_EQ(p.Title, "QC9 numor 201");
}

TEST_F(NumbrelRun, VerticalIntegrationBandsAndFaults) {
  std::vector<ORBX_Raw_Data::Powder_Numor_Record> numors(1);
  ORBX_Raw_Data::Read_Powder_Numor(Data + "/qc9/000201", "QC9", numors[0]);
  // The band never gets narrower than the two middle cells: 1 percent of 128 would be little more
  // than one cell, and 0 and negative values also give 64 to 65. Above 100 percent it stays at the
  // whole tube, 1 to 128.
  const std::pair<float, const char*> bands[] = {{100.0f, "   1 128"}, {50.0f, "  33  96"},
                                                 {1.0f, "  64  65"},   {0.0f, "  64  65"},
                                                 {-5.0f, "  64  65"},  {200.0f, "   1 128"}};
  for (const auto& [percent, cells] : bands) {
    ORBX_Powder_Data::Diffraction_Pattern p;
    QC9_Tables tables;
    std::ostringstream t;
    Vertical_Integration(numors, 1, {true}, {}, p, tables, t, std::nullopt, percent);
    EXPECT_TRUE(Has_Line(t.str(), std::string(" => Vertical Integration between cells: ") + cells))
        << percent;
  }
  // Every tube left out: the image and the pattern are zeros.
  std::array<bool, QC9_Tubes> all;
  // An array declared without a value holds undefined flags, so it has to be filled before use.
  all.fill(true);
  ORBX_Powder_Data::Diffraction_Pattern p;
  QC9_Tables tables;
  std::ostringstream t;
  Vertical_Integration(numors, 1, {true}, all, p, tables, t);
  ASSERT_FALSE(ORBX_Raw_Data::Numor_Error);
  // The largest point being 0 shows that nothing positive is left in the pattern; leaving out
  // every tube is accepted and is not an error.
  EXPECT_EQ(*std::max_element(p.Y.begin(), p.Y.end()), 0.0f);

  // Takes the numors by value, so a case can hand in a changed copy and leave `numors` as it was
  // read. Each call starts with a new pattern, and the check on Npts demands that a refused
  // integration puts no points into it.
  const auto fails = [&](std::vector<ORBX_Raw_Data::Powder_Numor_Record> list,
                         std::vector<bool> active, const std::string& message) {
    ORBX_Powder_Data::Diffraction_Pattern q;
    Vertical_Integration(list, static_cast<int>(list.size()), active, {}, q, tables, t);
    EXPECT_TRUE(ORBX_Raw_Data::Numor_Error);
    EXPECT_EQ(ORBX_Raw_Data::Numor_Error_Message, message);
    EXPECT_EQ(q.Npts, 0);
  };
  fails({}, {}, " Number of Numors in the List is zero!");
  // One numor is in the list but it is not active, which has a message of its own beside that of
  // the empty list.
  fails(numors, {false}, " Number of active Numors in the List was zero!");
  auto wide = numors;
  wide[0].frame_params(3, 2) += 1.0f;  // frames 0.25 and 1.25 degrees apart
  fails(wide, {true},
        " The number of frames and step for each frame are incompatible with this routine!");
  auto silent = numors;
  // The frame index counts from 0 and the message from 1: index 1 is reported as frame 2. A
  // monitor of 0 has to be refused because the counts could not be scaled to it.
  silent[0].frame_params(1, 1) = 0.0f;
  fails(silent, {true}, " Frame 2 of numor 000201 has a monitor of 0");
  auto small = numors;
  // A table of 36 by 3 is far too small for the 128 x 128 cells of a frame. The size has to be
  // checked before the cells are read, or the integration would reach beyond the table.
  small[0].counts = ORBX_Raw_Data::Real_Table(36, 3);
  fails(small, {true},
        " The numor 000201 does not hold the 128 x 128 cells and the bank angle of QC9 for every "
        "frame");
}

TEST_F(NumbrelRun, QC9RunWritesThePatternAndTheImage) {
  ASSERT_EQ(Run({"-ins", "qc9", "-dir", Data + "/qc9", "-num", "201", "202", "-add", "-per", "50",
                 "-dex", "5", "7"}),
            0)
      << out;
  EXPECT_TRUE(fs::exists("qc9.bin"));
  ORBX_Powder_Data::Diffraction_Pattern p;
  // Reads the written file back through the library, so that the file is shown to be a valid
  // pattern as well as to hold the right numbers.
  ORBX_Powder_Data::Read_Pattern_File("qc9_000001.xys", p, "XYSIGMA");
  ASSERT_FALSE(ORBX_Powder_Data::Pattern_Error) << ORBX_Powder_Data::Pattern_Error_Report();
  EXPECT_EQ(p.Npts, 383);
  // The numpy integration of the same numors, tube angles on a grid point
  // included.
  Expect_Points_Equal_Reference("qc9_000001.xys", Data + "/qc9_integration.ref", 383);

  // With a calibration the cell table is written: 128, 128, then the
  // efficiencies times 1000 of the active cells, cell fastest.
  const std::string cal_file =
      std::string(NUMBREL_TESTS) + "/../../../library/raw_data/tests/data/cal_qc9.txt";
  ASSERT_EQ(Run({"-ins", "qc9", "-dir", Data + "/qc9", "-num", "201", "-cal", cal_file}), 0) << out;
  EXPECT_TRUE(Has_Line(out, " => Calibration file: " + cal_file)) << out;
  ORBX_Raw_Data::Detector_Calibration cal;
  ORBX_Raw_Data::Read_Calibration_File(cal_file, "QC9", cal);
  const std::string table = Read_Text("calib_qc9.bin");
  // Two integers for the sizes and one for each of the 128 x 128 cells, 4 bytes each: 65544 bytes.
  ASSERT_EQ(table.size(), 4u * (2 + 128 * 128));
  int differ = 0, active = 0;
  for (int d = 0; d < 128; ++d)
    for (int c = 0; c < 128; ++c) {
      std::int32_t v = 0;
      // The cells of a tube lie next to each other after the 8 bytes of sizes. For d = 1 and c = 2
      // the offset is 8 + 4 x 130 = 528.
      std::memcpy(&v, table.data() + 8 + 4 * (d * 128 + c), 4);
      const bool on = cal.active(c, d);
      active += on;
      // The efficiency is stored as a whole number of thousandths, so 0.9876 becomes 988. A cell
      // that is not active must be 0, whatever its efficiency is.
      differ += v != (on ? static_cast<std::int32_t>(std::lround(1000.0 * cal.effic(c, d))) : 0);
    }
  EXPECT_EQ(differ, 0);
  // The two bounds make sure that the calibration has both active and inactive cells; otherwise
  // one branch of the comparison above would go untested.
  EXPECT_GT(active, 1000);
  EXPECT_LT(active, 128 * 128);
}

// ---------------------------------------------------------------------------
// HKL volume
// ---------------------------------------------------------------------------

TEST_F(NumbrelRun, HklVolumeEqualsNumpyBinning) {
  // The first line is a comment and the next four are kept as text. `lo`, `hi` and `div` are typed
  // in as answers, so the program and the reference work on the same box; the values of the cells
  // follow and are read in the loop below.
  std::ifstream ref(Data + "/qh_volume.ref");
  std::string comment, lo, hi, div, pixels;
  std::getline(ref, comment);
  std::getline(ref, lo);
  std::getline(ref, hi);
  std::getline(ref, div);
  std::getline(ref, pixels);
  // A box outside the range and one out of order are asked again.
  const std::string answers = "-99 -99 -99\n" + hi + "\n" + hi + "\n" + lo + "\n" + lo + "\n" + hi +
                              "\n0 1 1\n" + div + "\n\n";
  // The answers in order: a box starting at -99, which is out of range; the limits exchanged,
  // which is out of order; the right box; a division with a 0 in it; the right division; and a
  // blank line. Each wrong answer is followed by a full new one, because the program asks for the
  // pair again.
  ASSERT_EQ(Run({"-ins", "qh", "-dir", Data + "/qh", "-num", "301", "302"}, answers), 0) << out;
  // The prompts leave the cursor on their line.
  EXPECT_NE(out.find(" => Enter (h,k,l)max:  => Warning! given hmin,hmax out of range!\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find(" => Warning! All hmin components have to be lower than hmax components!\n"),
            std::string::npos);
  EXPECT_TRUE(Has_Line(out, " => Now we have to construct I(qh,qk,ql)"));
  // The volume is written without a word: the steps are the last lines of
  // the group, the run's end comes next.
  const auto said = Lines_Of(out);
  // Looks for the line by its beginning only, since the steps that follow on it are computed
  // numbers.
  const auto steps = std::find_if(said.begin(), said.end(), [](const std::string& l) {
    return l.rfind("      h-steps(1/angstr) : ", 0) == 0;
  });
  ASSERT_NE(steps, said.end()) << out;
  // The line after the steps is read next, so it has to exist.
  ASSERT_NE(steps + 1, said.end()) << out;
  EXPECT_EQ((steps + 1)->rfind(" => Total CPU-time: ", 0), 0u) << out;
  const std::string file = Read_Text("Z_hkl_000301_000302.bin");
  // The cells start at byte 116, and 7 x 6 x 5 = 210 of them with 4 bytes each make a file of 956
  // bytes.
  ASSERT_EQ(file.size(), 116u + 4u * 7 * 6 * 5);
  EXPECT_EQ(file.substr(0, 80), std::string("Z_HKL Binary File") + std::string(63, ' '));
  std::int32_t m[3];
  // The three sizes fill bytes 104 to 115, directly before the first cell.
  std::memcpy(m, file.data() + 104, 12);
  EXPECT_EQ(m[0], 7);
  EXPECT_EQ(m[1], 6);
  EXPECT_EQ(m[2], 5);
  int same = 0, filled = 0;
  double sum_ours = 0, sum_ref = 0;
  // File and reference are walked through in the same flat order, so a volume written with its
  // axes exchanged would fail although it held the same values.
  for (int k = 0; k < 7 * 6 * 5; ++k) {
    float v;
    std::memcpy(&v, file.data() + 116 + 4 * k, 4);
    double r;
    ref >> r;
    same += std::abs(v - r) <= 1e-3 * std::max(1.0, std::abs(r));
    filled += r > 0;
    sum_ours += v;
    sum_ref += r;
  }
  // Keeps the test from passing on a volume that is nearly all zeros, where most cells would agree
  // without any pixel in them.
  EXPECT_GT(filled, 20);
  // Pixels that fall on a cell boundary may go either way between the
  // single-precision geometry and numpy's double precision.
  EXPECT_GE(same, 7 * 6 * 5 - 6);
  // Up to 6 of the 210 cells may differ by any amount in the check above, so the total has to
  // agree within 1 percent as well.
  EXPECT_NEAR(sum_ours, sum_ref, 0.01 * sum_ref);
}

TEST_F(NumbrelRun, HklVolumeAnswersEndingWriteNothing) {
  // One answer is given and then the input ends. The program has to take that as a refusal and end
  // with status 1; it must not go on asking or use a box that was only half set.
  EXPECT_EQ(Run({"-ins", "qh", "-dir", Data + "/qh", "-num", "301", "302"}, "0 0 0\n"), 1);
  EXPECT_TRUE(Has_Line(
      out,
      " => Message Error:  The answers ended before the HKL volume was set: no volume written"))
      << out;
  EXPECT_FALSE(fs::exists("Z_hkl_000301_000302.bin"));
}

TEST(Numbrel, PixelMapGivesTheScanPositions) {
  // An omega, a phi and a q scan on each kind of detector.
  ORBX_Raw_Data::Set_UB_Setting_Matrices(1.1f, ORBX_Raw_Data::Default_UB);
  for (int kind = 1; kind <= 3; ++kind) {
    // The detector geometry is shared state too and is set anew for each kind, before the map and
    // Scan_Positions use it.
    ORBX_Four_Circle::Set_Detector_Window(760.0f, 2.5f, 1.56f, 64, 24, kind);
    for (const char* scan : {"omega", "phi", "q-scan"}) {
      ORBX_Raw_Data::SXTAL_Numor_Record r;
      ORBX_Raw_Data::Init_SXTAL_Numor(r, 7, 64 * 24, 3);
      r.scan_type = scan;
      r.angles = {10.0f, 20.0f, 30.0f, 40.0f, 0.0f};
      // Each of the rows 3 to 6 gets its own value in each frame, for example 5 x 4 + 1.5 x 2 = 23
      // for row 4 in the third frame. A scan that took its angle from the wrong row or frame would
      // give other positions.
      for (int f = 0; f < 3; ++f)
        for (int a = 3; a < 7; ++a)
          r.frame_params(a, f) = 5.0f * static_cast<float>(a) + 1.5f * static_cast<float>(f);
      Pixel_Hkl_Map map;
      double worst = 0;
      for (int f = 1; f <= 3; ++f) {
        // The frame is set once and then serves all the pixels below, so Hkl must not be asked
        // before Set_Frame has been called for that frame.
        map.Set_Frame(r, f);
        // Steps of 5 and 7 take 5 by 10 pixels out of the 24 by 64, among them the first and the
        // last in q.
        for (int p = 1; p <= 24; p += 5)
          for (int q = 1; q <= 64; q += 7) {
            ORBX_Four_Circle::Vec3 z{};
            // Scan_Positions counts the pixels from 0 and Hkl counts them from 1, hence the two
            // subtractions. The frame is counted from 1 in both calls.
            ORBX_Four_Circle::Scan_Positions(p - 1, q - 1, f, r, z);
            const auto h = map.Hkl(p, q);
            for (int i = 0; i < 3; ++i) {
              // The expected index is row i of the inverse UB matrix times the position vector,
              // added up in double precision to keep rounding in the test itself small.
              double want = 0;
              for (int k = 0; k < 3; ++k)
                want += ORBX_Raw_Data::Current_Orient
                            .UBinv[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] *
                        z[static_cast<std::size_t>(k)];
              worst = std::max(worst, std::abs(want - h[static_cast<std::size_t>(i)]));
            }
          }
      }
      // Only the largest deviation over all frames, pixels and the three indices is kept, so a
      // failure is reported once for each detector kind and scan and not once for each pixel.
      EXPECT_LT(worst, 2e-5) << kind << " " << scan;
    }
  }
}
