// The time report, the date text and the random seed.
#include "engine/run_services/run_time.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/data_model/engine_records.h"
#include "engine/run/front_end_state.h"
#include "engine/run_services/message_sink.h"
#include "engine/run_services/run_files.h"
#include "engine/tests/support/engine_test_support.h"
#include "text_math/file_units.h"

namespace {

using namespace Run_Services;
namespace sink = Run_Services::Message_Sink;

// Checks the time report from its text to its destinations, then the date text and the random
// generator. The line functions only format; Write_Time_Report sends their text to the message
// sink and the open listing units, and Cpu_Time_Report supplies the measured time. The clock, the
// sink and the generator are process-wide, so tests set the state they depend on. The numbers take
// ten places: 75.5 / 60 prints as 1.258 after five blanks, and 300000.250 fills the field.
TEST(Run_Time_Test, TheLinesOfTheReport) {
  EXPECT_EQ(Seconds_Line(75.5), "              CPU Time:    75.500 seconds");
  EXPECT_EQ(Minutes_Line(75.5), std::string(23, ' ') + "     1.258 minutes");
  // Runs longer than the 214748 seconds at which a 32-bit tick count
  // would wrap.
  EXPECT_EQ(Seconds_Line(300000.25), "              CPU Time:300000.250 seconds");
}

TEST(Run_Time_Test, TheReportGoesToThePaneTheListingAndTheSummary) {
  Engine_Test::Scratch_Directory scratch;
  sink::Set_Echo(false);
  Front_End().pcr_code = "run";
  // Kind 2 opens both run.out and run.sum, the two files the report is written to.
  Open_Run_File(2, 1, 1);
  Write_Time_Report(75.5);
  File_Units::Close_All_Units();
  // The whole pane is compared, so nothing else may have been written to it. Its lines are the
  // file's lines with " =>" in front: 23 blanks and the 5 that pad the number make the 28 of the
  // minutes line.
  EXPECT_EQ(sink::Lines(),
            (std::vector<std::string>{"", "", " =>              CPU Time:    75.500 seconds",
                                      " =>" + std::string(28, ' ') + "1.258 minutes"}));
  const std::vector<std::string> file = {"", " ", "              CPU Time:    75.500 seconds",
                                         std::string(23, ' ') + "     1.258 minutes"};
  EXPECT_EQ(Engine_Test::Read_Lines("run.out"), file);
  EXPECT_EQ(Engine_Test::Read_Lines("run.sum"), file);
}

TEST(Run_Time_Test, TheClockMeasuresFromTheStartMark) {
  sink::Set_Echo(false);
  sink::Clear();
  // Kind 1 sets the start mark, and kind 2 reports the time since then without moving it.
  Cpu_Time_Report(1);
  const auto start = Run_Time().clock_start;
  Cpu_Time_Report(3);  // other kinds do nothing
  EXPECT_TRUE(sink::Records().empty());
  EXPECT_EQ(Run_Time().clock_rate, 10000);
  Cpu_Time_Report(2);
  EXPECT_EQ(Run_Time().clock_start, start);
  ASSERT_EQ(sink::Lines().size(), 4u);
  // The measured time varies, so only the fixed text and one blank are compared; the blank is
  // there for any time below 100000 seconds.
  EXPECT_EQ(sink::Lines()[2].substr(0, 27), " =>              CPU Time: ");
  EXPECT_NE(Run_Time().date_values[0], 0);
}

TEST(Run_Time_Test, TheDateText) {
  std::string date, time;
  Date_Time_Text(
      {.year = 2014, .month = 3, .day = 5, .hour = 9, .minute = 7, .second = 2, .millisecond = 345},
      60, date, time);
  EXPECT_EQ(date, "20140305");
  EXPECT_EQ(time, "090702.345");
  EXPECT_EQ(Run_Time().date_text, "    Date: 05/03/2014  Time: 09:07:02.345");
  // The second argument, 60, lands between the day and the hour.
  EXPECT_EQ(Run_Time().date_values, (std::array<int, 8>{2014, 3, 5, 60, 9, 7, 2, 345}));
  // This form takes the current time, so only the lengths can be checked.
  Date_Time_Text(date, time);
  EXPECT_EQ(date.size(), 8u);
  EXPECT_EQ(time.size(), 10u);
}

// Takes the next n numbers of the shared generator; the order of calls therefore matters.
std::vector<float> Draws(int n) {
  std::vector<float> v;
  for (int i = 0; i < n; ++i) v.push_back(Random_Uniform());
  return v;
}

TEST(Run_Time_Test, TheSeedGivesTheSameSequenceOrOneFromTheClock) {
  const std::array<int, 2> fixed = {123, 456};
  Init_Random_Seed(fixed);
  const auto first = Draws(100);
  // Seeding again with the same pair must replay the sequence from its start.
  Init_Random_Seed(fixed);
  EXPECT_EQ(Draws(100), first);
  for (float u : first) {
    EXPECT_GT(u, 0.0f);
    EXPECT_LT(u, 1.0f);
  }
  // The first draw by hand: s1 = 40014 * 123 mod 2147483563 = 4921722,
  // s2 = 40692 * 456 mod 2147483399 = 18555552, z = s1 - s2 + 2147483562.
  EXPECT_FLOAT_EQ(first[0], static_cast<float>(2133849732.0 / 2147483563.0));
  // A pair of zeros asks for a seed from the clock; two seedings in quick succession must still
  // differ.
  const std::array<int, 2> clock = {0, 0};
  Init_Random_Seed(clock);
  const auto a = Draws(10);
  Init_Random_Seed(clock);
  EXPECT_NE(Draws(10), a);
}

}  // namespace
