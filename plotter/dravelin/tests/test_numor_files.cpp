// The numor commands' computations: Numbrel's option line (read back by
// Numbrel's own parser), the instrument of a data directory, the numor
// range of a directory and the unpacking of ".Z" numors.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "console_tools/numbrel/numbrel.h"
#include "engine/tests/support/engine_test_support.h"
#include "plotter/dravelin/numor_files.h"
#include "raw_data/orbx_raw_data.h"

namespace {

namespace fs = std::filesystem;
using namespace Dravelin;

// The expected text leaves out -ins and -dir, because the scratch directory has another path in
// each run; the loop puts both in front before it compares.
struct Line_Case {
  const char* what;
  Numbrel_Request request;
  std::string expected;  // the part after -dir "<dir>"
};

// Each request goes both ways: the written line is compared character by character, then parsed,
// and the parsed options are compared with the request. A change of format must therefore suit
// writer and parser alike.
TEST(Numbrel_Option_Line, WritesTheOptionsInOrderAndNumbrelReadsThemBack) {
  Engine_Test::Scratch_Directory scratch;
  // The blank and the hyphen in the name check that the quoted path comes back from the parser as
  // one value.
  const std::string dir = (scratch.Path() / "raw data-1").string();
  fs::create_directories(dir);
  // Puts blanks around the directory, which the expected line does not have, so every case also
  // checks that they are trimmed.
  const auto base = [&](Numbrel_Request q) {
    q.Data_Dir = "  " + dir + " ";
    return q;
  };
  // The final numor is right-aligned in seven characters after one blank: 85553 follows three
  // blanks, 3 follows seven, and 1234567 just one. The monitor 123456789.5f is written as
  // 123456792.00 because floats of that size are 8 apart.
  const std::vector<Line_Case> cases = {
      {"all numors added, the monitor of the dialog",
       base({.Instrument = "QC9", .First_Numor = 85544, .Final_Numor = 85553, .Add_Mode = 3}),
       " -num 85544   85553 -nor 10000.00 -fmt 1 -add"},
      {"no monitor at 99, code, temperature label, blocks of N",
       base({.Instrument = "MERL", .First_Numor = 7, .Final_Numor = 1234567, .Monitor = 99.0f,
             .Format = 2, .Code_On = true, .Code = " ymn2 ", .Label_Temperature = true,
             .Add_Mode = 2, .Add_Block = 5}),
       " -num 7 1234567 -fmt 2 -cod \"ymn2\" -lab T -add N 5"},
      {"a temperature window; the widest numors and monitor",
       base({.Instrument = "QA7", .First_Numor = 1234567, .Final_Numor = 2345678,
             .Monitor = 123456789.5f, .Add_Mode = 4, .Add_Dt = 0.25f}),
       " -num 1234567 2345678 -nor 123456792.00 -fmt 1 -add T 0.250"},
      {"each numor alone adds nothing",
       base({.Instrument = "QB3", .First_Numor = 1, .Final_Numor = 3, .Monitor = 5000.0f,
             .Add_Mode = 1}),
       " -num 1       3 -nor 5000.00 -fmt 1"},
  };
  for (const Line_Case& c : cases) {
    std::string line, message;
    ASSERT_TRUE(Numbrel_Option_Line(c.request, line, message)) << c.what << ": " << message;
    EXPECT_EQ(line, "-ins " + c.request.Instrument + " -dir \"" + dir + "\"" + c.expected) << c.what;
    // Numbrel reads what the dialog wrote.
    Numbrel::Numbrel_Options opt;
    std::ostringstream terminal;
    // A result other than 0 ends the test here, with the parser's own output in the failure text.
    ASSERT_EQ(Numbrel::Parse_Numbrel_Options(line, opt, terminal), 0) << c.what << terminal.str();
    const Numbrel_Request& q = c.request;
    EXPECT_EQ(opt.Instrument, q.Instrument) << c.what;
    // The parser hands the directory back with a closing slash that the option line does not have.
    EXPECT_EQ(opt.Data_Dir, dir + "/") << c.what;
    ASSERT_EQ(opt.Numor_Blocks, 1) << c.what;
    EXPECT_EQ(opt.Numor_Range[0][0], q.First_Numor) << c.what;
    EXPECT_EQ(opt.Numor_Range[0][1], q.Final_Numor) << c.what;
    // A monitor of 99 or less writes no -nor, and the parsed value is then -1: the second case,
    // with 99, checks this limit.
    EXPECT_EQ(opt.Norm_Monitor, q.Monitor > 99.0f ? q.Monitor : -1.0f) << c.what;
    EXPECT_EQ(opt.Out_Format, q.Format) << c.what;
    // Without -cod the parsed code is the instrument's name; with it, " ymn2 " comes back without
    // its blanks.
    EXPECT_EQ(opt.Code, q.Code_On ? "ymn2" : q.Instrument) << c.what;
    EXPECT_EQ(opt.Label_Temperature, q.Label_Temperature) << c.what;
    EXPECT_EQ(opt.Add_Numors, q.Add_Mode != 1) << c.what;
    if (q.Add_Mode == 2) { EXPECT_EQ(opt.Add_Block, q.Add_Block) << c.what; }
    // The window is nonzero in mode 4 only; the other modes must leave it at 0 even though they
    // may add numors.
    EXPECT_EQ(opt.Temp_Window, q.Add_Mode == 4 ? q.Add_Dt : 0.0f) << c.what;
  }
}

TEST(Numbrel_Option_Line, AValueThatDoesNotFitItsFieldIsRefusedNeverJoinedOrStarred) {
  // This request fits as it stands, so each refusal below comes from the one change made to it.
  const Numbrel_Request ok{.Instrument = "QB3", .Data_Dir = "/raw", .First_Numor = 1,
                           .Final_Numor = 2};
  // The last member is the beginning of the expected message, not the whole of it.
  struct Bad {
    const char* what;
    Numbrel_Request q;
    const char* says;
  };
  std::vector<Bad> bad;
  // The change is made on a copy, so no case sees the values of an earlier one.
  const auto with = [&](const char* what, auto change, const char* says) {
    Numbrel_Request q = ok;
    change(q);
    bad.push_back({what, q, says});
  };
  with("a final numor of eight digits", [](Numbrel_Request& q) { q.Final_Numor = 12345678; },
       "The numors 1 to 12345678 do not fit");
  with("a first numor of nine digits",
       [](Numbrel_Request& q) { q.First_Numor = 123456789, q.Final_Numor = 123456790; },
       "The numors 123456789 to 123456790 do not fit");
  with("a monitor of ten digits", [](Numbrel_Request& q) { q.Monitor = 2.0e10f; },
       "The monitor ");
  with("a block of 10000 numors",
       [](Numbrel_Request& q) { q.Add_Mode = 2, q.Add_Block = 10000; },
       "The number of numors in each block, 10000, does not fit");
  // -3 would fit in the width that 9999 takes, so a check of the number of characters alone would
  // not refuse it.
  with("a negative block", [](Numbrel_Request& q) { q.Add_Mode = 2, q.Add_Block = -3; },
       "The number of numors in each block, -3, does not fit");
  with("a temperature interval of 10000 K",
       [](Numbrel_Request& q) { q.Add_Mode = 4, q.Add_Dt = 10000.0f; },
       "The temperature interval ");
  // A double quote inside the value would end the quoted part of the option line too early.
  with("a code with a double quote",
       [](Numbrel_Request& q) { q.Code_On = true, q.Code = "a\"b"; }, "The code a\"b holds");
  with("a directory with a double quote", [](Numbrel_Request& q) { q.Data_Dir = "/r\"aw"; },
       "The data directory /r\"aw holds");
  for (const Bad& b : bad) {
    // The old text shows that a refusal empties the line instead of leaving an earlier one to be
    // used.
    std::string line = "old", message;
    EXPECT_FALSE(Numbrel_Option_Line(b.q, line, message)) << b.what;
    EXPECT_EQ(line, "") << b.what;
    // Searching backwards from position 0 can match at the start only, so this tests that the
    // message begins with the given words.
    EXPECT_EQ(message.rfind(b.says, 0), 0u) << b.what << ": " << message;
    EXPECT_NE(message.find("option line of Numbrel"), std::string::npos) << message;
  }
  // The largest values that fit.
  Numbrel_Request q = ok;
  // Eight digits are still refused when both numors are equal; below, both come down to 9999999,
  // the largest number of seven digits.
  q.First_Numor = 99999999;
  q.Final_Numor = 99999999;
  std::string line, message;
  EXPECT_FALSE(Numbrel_Option_Line(q, line, message));
  q.Final_Numor = 9999999;
  q.First_Numor = 9999999;
  q.Add_Mode = 2;
  q.Add_Block = 9999;
  ASSERT_TRUE(Numbrel_Option_Line(q, line, message)) << message;
  EXPECT_EQ(line, "-ins QB3 -dir \"/raw\" -num 9999999 9999999 -nor 10000.00 -fmt 1 -add N 9999");
}

TEST(Numor_Files, TheInstrumentOfADirectoryFollowsItsMarkerComponent) {
  // The component after a marker is the instrument, cut to four characters with its case kept.
  // Markers here are data, data-1 and numbers above 0 of at least three characters: in
  // /x/12/qb3/123/qa7 the 12 is passed over, 123 is taken and the result is qa7.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/store/data/qb3/cycle", "qb3"},
      {"/x/123/qb3", "qb3"},
      {"/x/data-1/QN5", "QN5"},
      {"/x/data-1/merlo/sub", "merl"},      // cut to four characters
      {"/x/dataset/qb3", ""},               // "dataset" is no marker
      {"/x/12/qb3/123/qa7", "qa7"},         // "12" has two characters
      {"/x/000/qb3", ""},                   // zero is not above 0
      {"/x/+12/qb3", "qb3"},                // read as a number: 12
      {"/x/1,2/qb3", "qb3"},                // the number before the comma
      {"/x/1 2/qb3", "qb3"},                // the number before the blank
      {"/x/-12/qb3", ""},                   // below 0
      {"/x/12a/qb3", ""},                   // no number
      {"/x/,12/qb3", ""},                   // no value before the comma
      {"/x/data", ""},                      // nothing after the marker
      {"/x/\"a/data/b\"/data/qf", "qf"},    // quoted parts keep their separators
      {"/data/b\"/dax/\"a", "b\"/d"},        // a quoted separator does not end it
      {"/x/data/\"q/b\"/z", "\"q/b"},
      {"  /data/qc9/  ", "qc9"},
      {"/x/data/ qb3/y", " qb3"},             // the component as it stands
      {"data/qb3", ""},                     // components after a separator only
      {"", ""},
  };
  for (const auto& [dir, inst] : cases) EXPECT_EQ(Instrument_From_Directory(dir), inst) << dir;
}

TEST(Numor_Files, NumorNamesAndTheRangeOfADirectory) {
  // Names are filled with zeros to six digits, so 85544 becomes 085544.
  EXPECT_EQ(Numor_File_Name(85544), "085544");
  EXPECT_EQ(Numor_File_Name(0), "000000");
  EXPECT_TRUE(Is_Compressed_Numor("/raw/085544.Z"));
  EXPECT_FALSE(Is_Compressed_Numor("/raw.Zeta/085544"));  // the name only counts
  Engine_Test::Scratch_Directory scratch;
  // Names such as 12.txt and -00001 must not count: either would bring the first numor below the
  // expected 123.
  for (const char* name : {"085544", "085560.Z", "123", "readme", "12.txt", "-00001", "9999999999"})
    Engine_Test::Write_Text_File(scratch.Path() / name, "x\n");
  fs::create_directories(scratch.Path() / "000001");  // a directory is not a numor
  // The range is passed in and updated, so it starts reversed, and the first numor found can
  // replace both ends.
  int first = 999999, last = 0;
  Numor_Range_Of_Directory(scratch.Path().string(), first, last);
  EXPECT_EQ(first, 123);
  EXPECT_EQ(last, 999999);  // "9999999999" gives its first six digits
  // A later browse only widens the range.
  Numor_Range_Of_Directory((scratch.Path() / "none").string(), first, last);
  // A directory that does not exist leaves both ends as they were.
  EXPECT_EQ(first, 123);
  EXPECT_EQ(last, 999999);
}

TEST(Numor_Files, AFailedUnpackingNamesTheFileAndLeavesNothingBehind) {
  Engine_Test::Scratch_Directory scratch;
  const fs::path temp = scratch.Path() / "temp";
  // The directory must exist before the last check, since fs::is_empty throws for a missing path.
  fs::create_directories(temp);
  Engine_Test::Env_Setting env{"TEMP", temp.string()};
  ORBX_Raw_Data::Set_Data_Directory();
  // Plain text under a .Z name makes the unpacking itself fail, although the file is there and can
  // be read.
  Engine_Test::Write_Text_File(scratch.Path() / "085544.Z", "not packed\n");
  // The starting value x shows that a failure clears the output name.
  std::string unpacked = "x", message;
  EXPECT_FALSE(Unpack_Compressed_Numor((scratch.Path() / "085544.Z").string(), unpacked, message));
  EXPECT_EQ(unpacked, "");
  EXPECT_NE(message.find((scratch.Path() / "085544.Z").string()), std::string::npos) << message;
  EXPECT_NE(message.find("Unpacking failed"), std::string::npos) << message;
  // The failure is told by the return value and the message; the shared error flag must be clear
  // afterwards.
  EXPECT_FALSE(ORBX_Raw_Data::Numor_Error);
  EXPECT_TRUE(fs::is_empty(temp));
}

}  // namespace
