// The dimension file: locating it, the four limits, the warnings of
// unreadable values, and the "shorten" line.
#include "engine/data_model/dynamic_limits.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/run/front_end_state.h"
#include "engine/run_services/message_sink.h"
#include "engine/run_services/run_observer.h"
#include "engine/tests/support/engine_test_support.h"

namespace {

using namespace Data_Model;
namespace sink = Run_Services::Message_Sink;
using Engine_Test::Env_Setting;
using Engine_Test::Scratch_Directory;
using Engine_Test::Write_Text_File;

// The four values all differ from the defaults 70000, 20000, 500 and 2024, so a limit that was
// read can't be mistaken for one that was adopted. Each line keeps its "!", because a value
// without one is refused.
const char* const Good_File =
    "MaxPOINT  = 50000     ! Maximum number of data points per pattern\n"
    "MaxREFLX  = 12000     ! Maximum number of reflections per pattern\n"
    "MaxPARAM  =   300     ! Maximum number of refinable parameters\n"
    "MaxOVERL  =  1024     ! Maximum number of overlapping reflections\n";

// The warning texts are compared character by character, so their spacing counts: the first line
// has no blank before "=>" but the second has one, and MaxPOINT is followed by one blank where the
// other three keys have two.
const std::vector<std::string> Point_Warning = {
    "=>       WARNING: error reading MaxPOINT in file kestrano.dim",
    " =>                  Standard value MaxPOINT = 70000 adopted"};
const std::vector<std::string> Reflection_Warning = {
    "=>       WARNING: error reading MaxREFLX  in file kestrano.dim",
    " =>                  Standard value MaxREFLX = 20000 adopted"};
const std::vector<std::string> Parameter_Warning = {
    "=>       WARNING: error reading MaxPARAM  in file kestrano.dim",
    " =>                  Standard value MaxPARAM = 500 adopted"};
const std::vector<std::string> Overlap_Warning = {
    "=>       WARNING: error reading MaxOVERL  in file kestrano.dim",
    " =>                  Standard value MaxOVERL = 2024 adopted"};

// Keeps the order of its arguments. The result is compared as a sequence, so pass the warnings in
// the order of the file's lines.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// One dimension file with the limits and messages it must give. Cases leave NPAT out of the
// expected limits, since the file doesn't set it; the loop fills it in. Empty lines mean that the
// reading must be silent.
struct Dim_Case {
  const char* name;
  std::string content;
  Dynamic_Limits expected;
  std::vector<std::string> lines;
};

// The scratch directory is also the working directory of a test: files written under a bare name
// such as "install/kestrano.dim" are found again through scratch_.Path().
class Dimension_File_Test : public ::testing::Test {
 protected:
  // The message lines and os_variant are state of the process, and the tests compare the whole
  // list of lines. Both are therefore set anew for each test; one test below leaves "LIN" for
  // other systems.
  void SetUp() override {
    sink::Set_Echo(false);
    sink::Clear();
    Run_Services::Front_End().os_variant = "LIN";
  }
  Scratch_Directory scratch_;
};

TEST_F(Dimension_File_Test, ContentsGiveTheLimitsOrTheirWarnings) {
  // Two cases hang on the "!". "MaxPARAM = 40" has none, so 500 is adopted. In the 80-character
  // case, 14 characters and 70 blanks put the "!" in column 85, where it is not seen, so the
  // readable 100 is refused in the same way. A lone comma is a null value as in Fortran
  // list-directed input: it gives the default, but without a warning.
  const Dim_Case cases[] = {
      {"four good lines",
       Good_File,
       {.MaxPOINT = 50000, .MaxREFLT = 12000, .MaxPARAM = 300, .MaxOVERL = 1024},
       {}},
      {"third line without a comment",
       "MaxPOINT = 5000 ! p\nMaxREFLX = 600 ! r\nMaxPARAM = 40\nMaxOVERL = 70 ! o\n",
       {.MaxPOINT = 5000, .MaxREFLT = 600, .MaxPARAM = 500, .MaxOVERL = 70},
       Parameter_Warning},
      {"lines in another order set the limits by position",
       "MaxREFLX = 11 ! r\nMaxPOINT = 22 ! p\nMaxOVERL = 33 ! o\nMaxPARAM = 44 ! x\n",
       {.MaxPOINT = 11, .MaxREFLT = 22, .MaxPARAM = 33, .MaxOVERL = 44},
       {}},
      {"a fifth line is for other readers",
       std::string(Good_File) + "shorten = 0.65 ! window\n",
       {.MaxPOINT = 50000, .MaxREFLT = 12000, .MaxPARAM = 300, .MaxOVERL = 1024},
       {}},
      {"words and reals are no integers",
       "MaxPOINT = many ! p\nMaxREFLX = 12.5 ! r\nMaxPARAM = 7e3 ! x\nMaxOVERL = 9 ! o\n",
       {.MaxPOINT = 70000, .MaxREFLT = 20000, .MaxPARAM = 500, .MaxOVERL = 9},
       Join({Point_Warning, Reflection_Warning, Parameter_Warning})},
      {"a comment before the equals sign leaves no value",
       "MaxPOINT ! = 100\nMaxREFLX = 200 ! r\nMaxPARAM = 300 ! x\nMaxOVERL = 400 ! o\n",
       {.MaxPOINT = 70000, .MaxREFLT = 200, .MaxPARAM = 300, .MaxOVERL = 400},
       Point_Warning},
      {"values beyond 32 bits are unreadable",
       "MaxPOINT = 3000000000 ! p\nMaxREFLX = 99999999999999999999 ! r\n"
       "MaxPARAM = -2147483648 ! x\nMaxOVERL = 2147483647 ! o\n",
       {.MaxPOINT = 70000, .MaxREFLT = 20000, .MaxPARAM = -2147483648, .MaxOVERL = 2147483647},
       Join({Point_Warning, Reflection_Warning})},
      {"no equals sign: the value runs from the start of the line",
       "50000 ! p\n 600 ! r\n-5 ! negative values pass\n0 ! o\n",
       {.MaxPOINT = 50000, .MaxREFLT = 600, .MaxPARAM = -5, .MaxOVERL = 0},
       {}},
      {"a file that ends early",
       "MaxPOINT = 100 ! p\nMaxREFLX = 200 ! r\n",
       {.MaxPOINT = 100, .MaxREFLT = 200, .MaxPARAM = 500, .MaxOVERL = 2024},
       Join({Parameter_Warning, Overlap_Warning})},
      {"an empty file",
       "",
       {},
       Join({Point_Warning, Reflection_Warning, Parameter_Warning, Overlap_Warning})},
      {"only the first 80 characters are seen",
       "MaxPOINT = 100" + std::string(70, ' ') +
           "! p\nMaxREFLX = 200 ! r\nMaxPARAM = 3 ! x\n"
           "MaxOVERL = 4 ! o\n",
       {.MaxPOINT = 70000, .MaxREFLT = 200, .MaxPARAM = 3, .MaxOVERL = 4},
       Point_Warning},
      {"a null value keeps the default without a warning",
       "MaxPOINT = , ! p\nMaxREFLX = 200 ! r\nMaxPARAM = 3 ! x\nMaxOVERL = 4 ! o\n",
       {.MaxPOINT = 70000, .MaxREFLT = 200, .MaxPARAM = 3, .MaxOVERL = 4},
       {}},
      {"Windows line ends",
       "MaxPOINT = 10 ! p\r\nMaxREFLX = 20 ! r\r\nMaxPARAM = 30 ! x\r\n"
       "MaxOVERL = 40 ! o\r\n",
       {.MaxPOINT = 10, .MaxREFLT = 20, .MaxPARAM = 30, .MaxOVERL = 40},
       {}},
  };
  for (const Dim_Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one test, so SetUp does not run between them; without this, the warnings of
    // earlier cases would be counted again.
    sink::Clear();
    Write_Text_File("kestrano.dim", c.content);
    // No case expects -1, so a limit that the reader leaves unset shows up, including one that
    // should fall back to its default. NPAT = 5 must come through unchanged.
    Dynamic_Limits limits{
        .NPAT = 5, .MaxPOINT = -1, .MaxREFLT = -1, .MaxPARAM = -1, .MaxOVERL = -1};
    Read_Dimension_File("kestrano.dim", limits);
    Dynamic_Limits expected = c.expected;
    expected.NPAT = 5;
    EXPECT_EQ(limits, expected);
    EXPECT_EQ(sink::Lines(), c.lines);
  }
}

TEST_F(Dimension_File_Test, AFileThatCannotBeOpenedGivesTheDefaultsWithTwoLines) {
  std::filesystem::create_directory("kestrano.dim");  // exists, but is no file to read
  // The values 1 to 4 must all be replaced: a file that can't be read resets the limits to the
  // defaults instead of keeping what the caller passed in.
  Dynamic_Limits limits{.MaxPOINT = 1, .MaxREFLT = 2, .MaxPARAM = 3, .MaxOVERL = 4};
  Read_Dimension_File("kestrano.dim", limits);
  EXPECT_EQ(limits, Dynamic_Limits{});
  EXPECT_EQ(sink::Lines(),
            (std::vector<std::string>{"=>       WARNING: error opening file kestrano.dim",
                                      " =>                  Standard dimensions are adopted"}));
}

// Warnings have one destination at a time: the observer while its scope lives, the message sink
// otherwise. The same failed reading is made once inside the scope and once after it.
TEST_F(Dimension_File_Test, UnderARunsObserverTheWarningsGoToTheObserver) {
  struct Lines : Run_Services::Run_Observer {
    std::vector<std::string> screen;
    void Screen(std::string_view text) override { screen.emplace_back(text); }
  } observer;
  std::filesystem::create_directory("kestrano.dim");
  Dynamic_Limits limits;
  {
    // The inner block ends the scope before the second reading; observer itself must outlive it,
    // as its lines are checked afterwards.
    Run_Services::Observer_Scope scope(observer);
    Read_Dimension_File("kestrano.dim", limits);
  }
  // The observer gets the second line without its leading " =>". The first line begins with "=>"
  // and no blank before it, and arrives whole.
  EXPECT_EQ(observer.screen,
            (std::vector<std::string>{"=>       WARNING: error opening file kestrano.dim",
                                      "                  Standard dimensions are adopted"}));
  EXPECT_TRUE(sink::Lines().empty());
  // Once the scope has ended the lines go to the message build again.
  Read_Dimension_File("kestrano.dim", limits);
  // The observer still has the two lines of the first reading, and the sink has only the two of
  // the second.
  EXPECT_EQ(observer.screen.size(), 2u);
  EXPECT_EQ(sink::Lines().size(), 2u);
}

TEST_F(Dimension_File_Test, WithoutAnyFileTheDefaultsComeSilently) {
  Env_Setting unset("KESTRANO", std::nullopt);
  // Values unlike the defaults prove that Read_Dim_File resets the four limits even when it finds
  // no file, rather than returning early. NPAT keeps its 2.
  Limits() = {.NPAT = 2, .MaxPOINT = 1, .MaxREFLT = 2, .MaxPARAM = 3, .MaxOVERL = 4};
  Read_Dim_File();
  EXPECT_EQ(Limits(), (Dynamic_Limits{.NPAT = 2}));
  EXPECT_TRUE(sink::Lines().empty());
}

TEST_F(Dimension_File_Test, TheWorkingDirectoryCopyWinsOverTheInstallationCopy) {
  std::filesystem::create_directory("install");
  // Lines of bare numbers are enough, because without an equals sign the value starts at the
  // beginning of the line. The digits tell the copies apart: 1 to 4 for the installation, 5 to 8
  // for the working directory.
  Write_Text_File("install/kestrano.dim", "1 !\n2 !\n3 !\n4 !\n");
  Write_Text_File("kestrano.dim", "5 !\n6 !\n7 !\n8 !\n");
  Env_Setting dir("KESTRANO", (scratch_.Path() / "install").string());
  // The working directory's copy is returned as the bare file name, not as a full path.
  EXPECT_EQ(Locate_Dim_File(), "kestrano.dim");
  Read_Dim_File();
  EXPECT_EQ(Limits().MaxPOINT, 5);
  EXPECT_EQ(Limits().MaxOVERL, 8);
}

// No kestrano.dim is written to the working directory here, so the search has to go on to the
// directory named by KESTRANO.
TEST_F(Dimension_File_Test, TheInstallationDirectoryGetsTheSeparatorOfItsSystem) {
  std::filesystem::create_directory("install");
  Write_Text_File("install/kestrano.dim", "1 !\n2 !\n3 !\n4 !\n");
  const std::string dir = (scratch_.Path() / "install").string();
  // An installation in a folder deeper than 256 characters is found whole.
  const std::string deep =
      (scratch_.Path() / std::string(200, 'i') / std::string(100, 'j')).string();
  // The long path is made of two names, 200 and 100 characters, because common file systems take
  // at most 255 bytes for a single name.
  std::filesystem::create_directories(deep);
  Write_Text_File(deep + "/kestrano.dim", "1 !\n2 !\n3 !\n4 !\n");
  struct Case {
    std::string variable;
    const char* variant;
    std::string located;
  };
  // A separator already present is not doubled, trailing blanks are cut before the file name is
  // added, and a variable of blanks alone counts as no directory. An empty result means that no
  // file was found.
  const Case cases[] = {
      {dir, "LIN", dir + "/kestrano.dim"},
      {dir + "/", "MAC", dir + "/kestrano.dim"},
      {dir + "   ", "SOL", dir + "/kestrano.dim"},
      // On a "WIN" system a backslash is appended: no such file here.
      {dir, "WIN", ""},
      {"   ", "LIN", ""},
      {deep, "LIN", deep + "/kestrano.dim"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variable + " " + c.variant);
    Env_Setting variable("KESTRANO", c.variable);
    // The separator follows this setting and not the system the test runs on, which is how the
    // "WIN" case can be tried here.
    Run_Services::Front_End().os_variant = c.variant;
    EXPECT_EQ(Locate_Dim_File(), c.located);
  }
  Run_Services::Front_End().os_variant = "LIN";
  Env_Setting variable("KESTRANO", dir);
  Read_Dim_File();
  // NPAT is compared with itself, since other tests may have left any value in the process's
  // limits; only the four limits read from the file are checked.
  EXPECT_EQ(
      Limits(),
      (Dynamic_Limits{
          .NPAT = Limits().NPAT, .MaxPOINT = 1, .MaxREFLT = 2, .MaxPARAM = 3, .MaxOVERL = 4}));
}

TEST_F(Dimension_File_Test, ShortenComesFromTheFirstLineThatNamesIt) {
  struct Case {
    const char* name;
    std::string content;
    std::optional<float> shorten;
  };
  // The first line naming the key settles the result even when it can't be read: "shorten = x"
  // gives no value, and the 0.9 on the next line is not tried.
  const Case cases[] = {
      {"after the limits", std::string(Good_File) + "shorten  = 0.65   ! screen\n", 0.65f},
      {"the first line decides", "shorten = 0.5\nshorten = 0.9\n", 0.5f},
      {"a first line without a number", "shorten = x\nshorten = 0.9\n", std::nullopt},
      {"no equals sign", "shorten 0.8\n", std::nullopt},
      {"no such line", Good_File, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write_Text_File("kestrano.dim", c.content);
    EXPECT_EQ(Read_Shorten("kestrano.dim"), c.shorten);
  }
  // A missing file gives the same empty result as a file without the key.
  EXPECT_EQ(Read_Shorten("missing.dim"), std::nullopt);
}

// The bytes of the arrays that grow with each limit against a machine's
// memory: the limit whose arrays pass it is named with its value.
TEST(Dimension_Memory, ALimitWhoseArraysPassTheMemoryIsNamed) {
  const long long GB = 1LL << 30;
  const Dynamic_Limits defaults{};
  // The default limits need only some 13 MB of arrays, far below 1 GB.
  EXPECT_EQ(Dimension_Beyond_Memory(defaults, 1 * GB), std::nullopt);
  EXPECT_EQ(Dimension_Beyond_Memory(defaults, 0), std::nullopt);  // memory unknown
  // The key is spelled as in the dimension file, so field MaxREFLT is reported as "MaxREFLX". The
  // last case depends on NPAT: 20000000 points at 36 bytes are 0.72 GB for one pattern, but about
  // 51 GB for 80.
  struct Case {
    Dynamic_Limits limits;
    std::string_view key;
    long long value;
  } cases[] = {
      {{.MaxPOINT = 2147483647}, "MaxPOINT", 2147483647},
      {{.MaxREFLT = 400000000}, "MaxREFLX", 400000000},
      {{.MaxPARAM = 100000}, "MaxPARAM", 100000},  // the normal matrix: 40 GB
      {{.MaxPARAM = 10, .MaxOVERL = 2000000000}, "MaxOVERL", 2000000000},
      {{.NPAT = 80, .MaxPOINT = 20000000}, "MaxPOINT", 20000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key));
    const auto refused = Dimension_Beyond_Memory(c.limits, 16 * GB);
    // Must be an ASSERT: the lines below dereference the optional, which is undefined when it is
    // empty.
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->key, c.key);
    EXPECT_EQ(refused->value, c.value);
    EXPECT_GT(refused->bytes, 16.0 * GB);
    // The same limits on a machine large enough pass.
    EXPECT_EQ(Dimension_Beyond_Memory(c.limits, static_cast<long long>(Arrays_Bytes(c.limits)) + 1),
              std::nullopt);
  }
  // MaxPOINT alone: five point columns of four bytes, KR of eight and the
  // variances' two columns of four.
  Dynamic_Limits one = defaults;
  // All other limits are equal in both sets, so their bytes cancel and the difference is that of
  // the points alone: 1000 times 36 bytes. The variances have two columns even for a single
  // pattern.
  one.MaxPOINT = 1000;
  Dynamic_Limits none = defaults;
  none.MaxPOINT = 0;
  EXPECT_DOUBLE_EQ(Arrays_Bytes(one) - Arrays_Bytes(none), 1000.0 * (4 * 5 + 8 + 4 * 2));
  // Two limits each below the memory but together above it: the larger share.
  const Dynamic_Limits both{.MaxPOINT = 200000000, .MaxREFLT = 20000000};
  const auto refused = Dimension_Beyond_Memory(both, 8 * GB);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->key, "MaxPOINT");  // 6.4 GB against some 6 GB of MaxREFLX
}

// The whole dimension file: the machine's own memory refuses a MaxPOINT of
// 2^31 - 1 (some 60 GB of arrays).
TEST(Dimension_Memory, TheUsableMemoryRefusesTheLargestMaxPOINT) {
  const long long memory = Usable_Memory();
  // Zero stands for an unknown memory, which refuses nothing, so the check below would have no
  // meaning with it.
  ASSERT_GT(memory, 0);
  Dynamic_Limits l;
  l.MaxPOINT = 2147483647;
  // A machine with enough memory accepts this limit, so the refusal can't be tested there.
  if (Arrays_Bytes(l) <= static_cast<double>(memory)) GTEST_SKIP() << "a machine that holds it";
  const auto refused = Dimension_Beyond_Memory(l, memory);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->key, "MaxPOINT");
}

}  // namespace

// Nothing after the fourth line is read: a "Threads" line, or any other
// unreadable one, gives no warning and changes no limit.  The threads of
// the point stage are those KESTRANO_THREADS asks for, else the cores.
TEST_F(Dimension_File_Test, NoLineAfterTheFourthIsRead) {
  const std::string limits = "MaxPOINT = 10 ! p\nMaxREFLX = 20 ! r\nMaxPARAM = 30 ! x\n"
                             "MaxOVERL = 40 ! o\n";
  // The tails are a readable value, an unreadable one, and a second MaxPOINT. The last would turn
  // 10 into 99 if reading went past the fourth line.
  for (const std::string tail : {"Threads = 3 ! point stage\n", "Threads = many !\n",
                                 "MaxPOINT = 99 ! again\nno value here\n"}) {
    SCOPED_TRACE(tail);
    sink::Clear();
    Write_Text_File("kestrano.dim", limits + tail);
    Dynamic_Limits read;
    Read_Dimension_File("kestrano.dim", read);
    EXPECT_EQ(read, (Dynamic_Limits{.MaxPOINT = 10, .MaxREFLT = 20, .MaxPARAM = 30,
                                    .MaxOVERL = 40}));
    EXPECT_TRUE(sink::Lines().empty());
    // The variable is removed first, because the environment the tests are started from may
    // already set it.
    const Engine_Test::Env_Setting unset{"KESTRANO_THREADS", std::nullopt};
    EXPECT_EQ(Requested_Threads(), Process_Cores());
    const Engine_Test::Env_Setting three{"KESTRANO_THREADS", "3"};
    // The count changes from the cores to 3 within one process, so the variable is read at each
    // call; a value kept from the first call would fail here.
    EXPECT_EQ(Requested_Threads(), 3);
  }
}
