// The console build of the message services: the terminal (unit 6, here
// connected to a file), the log unit, the stop, the answer line and the
// time report.
#include "console/console_messages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/data_model/dynamic_arrays.h"
#include "engine/data_model/dynamic_limits.h"
#include "engine/run/front_end_state.h"
#include "engine/run/run_messages.h"
#include "engine/run_services/run_files.h"
#include "engine/tests/support/engine_test_support.h"
#include "text_math/file_units.h"

namespace {

using namespace Console_Front_End;
using Engine_Test::Read_Lines;

class Console_Messages_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    Run_Services::Front_End().message_unit = 6;
    Connect(6, "terminal.txt");
  }
  void TearDown() override { File_Units::Close_All_Units(); }
  static void Connect(int unit, const char* name) {
    File_Units::Open(unit, name,
                     {.status = File_Units::Status::Replace, .action = File_Units::Action::Write});
  }
  static std::vector<std::string> Terminal() {
    File_Units::Flush(6);
    return Read_Lines("terminal.txt");
  }
  Engine_Test::Scratch_Directory scratch_;
};

TEST_F(Console_Messages_Test, LinesFollowTheRuleWithTheConsolePrefix) {
  Run_Services::Screen_Message_Entry(" The program proceeds with final calculations");
  Run_Services::Screen_Message_Entry(" => The code of the starting *.pcr file is: ");
  Run_Services::Screen_Message_Entry("    ");
  Run_Services::Screen_Message_Values(" Value", 0, 12345.678f, 2);
  Run_Services::Screen_Message_Values(" Cycle", 7, 0.25f, 3);
  EXPECT_EQ(Terminal(), (std::vector<std::string>{
                            " =>  The program proceeds with final calculations",
                            " => The code of the starting *.pcr file is:", "  ",
                            " => Value      12345.6777", " => Cycle       7and           0.2500"}));
}

TEST_F(Console_Messages_Test, WithALogEveryLineGoesThereAndNoneToTheTerminal) {
  Connect(34, "run.log");
  Run_Services::Front_End().message_unit = 34;
  Console_Message(" one");
  Console_Message_Values(" two", 2, 0.0f, 1);
  Console_Stop_Message(" no stop", 0);
  File_Units::Flush(34);
  EXPECT_EQ(Read_Lines("run.log"),
            (std::vector<std::string>{" =>  one", " => two       2", " =>  no stop"}));
  EXPECT_TRUE(Terminal().empty());
}

// The engine's box is a warning line; a run's fault gives its screen lines
// and its box as lines and the program's exit status; the front end's own
// stop ends the program after its line.
TEST_F(Console_Messages_Test, AFaultGivesItsLinesAndTheExitStatusAStopEndsTheProgram) {
  Connect(34, "run.log");
  Run_Services::Front_End().message_unit = 34;
  Run_Services::Stop_Warning_Box(" a warning");
  EXPECT_EQ(Console_Fault({.Screen_Lines = {" Error reading the PCR file:", "=> line 3"},
                           .Box_Text = " Program interrupted"}),
            1);
  // The stop is a fault that the program's main ends on (Console_Main).
  EXPECT_EXIT(
      {
        try {
          Console_Stop_Message(" No input file", 1);
          File_Units::Write_Line(34, "never written");
        } catch (const Run_Services::Run_Fault& fault) {
          std::exit(Console_Fault(fault));
        }
      },
      ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(
      Read_Lines("run.log"),
      (std::vector<std::string>{" =>  a warning", " =>  Error reading the PCR file:", "=> line 3",
                                " =>  Program interrupted", " =>  No input file"}));
  EXPECT_TRUE(Terminal().empty());
}

// A failed allocation ends the terminal with the report's three lines: the
// name of the array is in the first, and the box is the listing's and the
// summary's only.
TEST_F(Console_Messages_Test, AFailedAllocationEndsWithTheReportsThreeLines) {
  namespace dm = Data_Model;
  dm::Limits() = {.NPAT = 1, .MaxPOINT = 10, .MaxREFLT = 5, .MaxPARAM = 4, .MaxOVERL = 3};
  dm::Set_Allocation_Limit(dm::Arrays().Array_Bytes_Held);
  std::optional<Run_Services::Run_Fault> fault;
  try {
    dm::Allocate_Arrays();
  } catch (const Run_Services::Run_Fault& f) {
    fault = f;
  }
  dm::Set_Allocation_Limit(std::nullopt);
  ASSERT_TRUE(fault);
  EXPECT_EQ(fault->Box_Text, " Error allocating NAMPAR");
  EXPECT_EQ(Console_Fault(*fault), 1);
  EXPECT_EQ(Terminal(),
            (std::vector<std::string>{" => Error allocating NAMPAR",
                                      " =>     Already allocated memory:   97726916 bytes",
                                      " =>     Deallocation of memory and stop proceeds"}));
}

TEST_F(Console_Messages_Test, TheAnswerIsALineOfStandardInput) {
  Engine_Test::Write_Text_File("answers.txt", "lab6.dat\n");
  File_Units::Open(5, "answers.txt",
                   {.status = File_Units::Status::Old, .action = File_Units::Action::Read});
  std::string answer = "old answer";
  Run_Services::Blank_Console_Answer(answer);
  EXPECT_EQ(answer, "lab6.dat");
  // At the end of the input an unattended run gets a blank answer.
  Read_Console_Line(answer);
  EXPECT_EQ(answer, "");
}

// The console reads no stop-request file: a finish or a stop request in it
// changes nothing.
TEST_F(Console_Messages_Test, ThePlotAndStopHooksChangeNothing) {
  const Engine_Test::Env_Setting installation{"KESTRANO", std::nullopt};
  for (const char* request : {"KESTRANO FINISH REQUIRED\n", "KESTRANO STOP REQUIRED\n"}) {
    Engine_Test::Write_Text_File("kestrano.tmp", request);
    int cycle = 3;
    Run_Services::Check_Stop_File(cycle);
    Run_Services::Plot_Progress(cycle);
    EXPECT_EQ(cycle, 3) << request;
  }
  EXPECT_TRUE(Terminal().empty());
}

TEST_F(Console_Messages_Test, TheTimeReportUsesTheConsoleLines) {
  Run_Services::Front_End().pcr_code = "run";
  Run_Services::Open_Run_File(2, 1, 1);
  Cpu_Time_Console(1);
  Cpu_Time_Console(2);
  File_Units::Close_All_Units();
  const auto lines = Read_Lines("terminal.txt");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "  ");
  EXPECT_EQ(lines[1], "  ");
  EXPECT_EQ(lines[2].substr(0, 28), " =>               CPU Time: ");
  EXPECT_EQ(lines[3].substr(0, 27), " => " + std::string(23, ' '));
  // The listing and the summary: the seconds line as the windowed build
  // writes it, the minutes line as the terminal shows it.
  for (const char* file : {"run.out", "run.sum"}) {
    const auto written = Read_Lines(file);
    ASSERT_EQ(written.size(), 4u) << file;
    EXPECT_EQ(written[2].substr(0, 24), "              CPU Time: ") << file;
    EXPECT_EQ(written[3], lines[3]) << file;
  }
}

}  // namespace
