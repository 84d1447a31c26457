// The windowed build of the message services on real (offscreen) panes and
// boxes of the window kit, answered through its test seam.
#include "windowed/windowed_messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/data_model/global_control.h"
#include "engine/run/front_end_state.h"
#include "engine/run/run_messages.h"
#include "engine/tests/support/engine_test_support.h"
#include "os/tests/support/run_tag.h"
#include "text_math/file_units.h"
#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"

namespace {

namespace wk = Window_Kit;
namespace seam = Window_Kit::Test_Seam;
using namespace Windowed_Front_End;

// Gives each test a read-only text pane that receives the messages, empty box records and a
// directory of its own. Tests call the message services and then read back what reached the pane,
// the log or the recorded boxes. The message unit decides between pane and log, so SetUp puts it
// back to 6 after a test that changed it.
class Windowed_Messages_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    seam::Clear_Records();
    pane_ = wk::Open_Child_Window("Kestrano");
    wk::Make_Text_Pane(pane_, wk::Pane_Mode::Read_Only);
    Set_Message_Pane(pane_);
    Run_Services::Front_End().message_unit = 6;
    // A directory of the test's own that a death test's second run finds
    // as the first left it.
    dir_ = std::filesystem::path(::testing::TempDir()) /
           ("windowed_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
            Test_Run::Tag());
    // Succeeds also when the directory is already there, as it is for a second run under the same
    // name.
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    EXPECT_EQ(seam::Unanswered_Count(), 0);
    // Units are closed before the directory goes, so that no file in it is still open when it is
    // removed. The error code keeps a failed removal from throwing out of TearDown.
    File_Units::Close_All_Units();
    wk::Close_Window(pane_);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  int pane_ = 0;
  std::filesystem::path dir_;
};

// The line rule: a text that already begins with " => " is kept, any other gets " =>" put before
// it, so "Letters" has no blank after the arrow. Trailing blanks are cut, and a blank message
// gives an empty line without arrow. Append_Pane_Text adds no arrow but cuts the blanks too.
TEST_F(Windowed_Messages_Test, LinesGoToThePaneByTheLineRule) {
  Run_Services::Screen_Message_Entry(" The program proceeds with final calculations");
  Run_Services::Screen_Message_Entry(" => The code of the starting *.pcr file is: ");
  Run_Services::Screen_Message_Entry("Letters");
  Run_Services::Screen_Message_Entry("   ");
  // The last argument chooses the values written: 1 the integer, 2 the real, 3 both joined by
  // "and". The integer takes eight columns, so 7 follows seven blanks.
  Run_Services::Screen_Message_Values(" Termination forced by user at cycle", 7, 0.0f, 1);
  Run_Services::Screen_Message_Values(" Cycle", 7, 0.25f, 3);
  Append_Pane_Text("appended   ");
  EXPECT_EQ(wk::Pane_Lines(pane_),
            (std::vector<std::string>{" => The program proceeds with final calculations",
                                      " => The code of the starting *.pcr file is:", " =>Letters",
                                      "", " => Termination forced by user at cycle       7",
                                      " => Cycle       7and   0.2500", "appended"}));
}

// With unit 34 as the message unit the same calls write to the log and leave the pane empty. An
// empty message becomes a record of two blanks here, unlike the empty line of the pane.
TEST_F(Windowed_Messages_Test, DuringASeriesLinesAreRecordsOfTheLog) {
  const std::string log = (dir_ / "series.log").string();
  File_Units::Open(34, log,
                   {.status = File_Units::Status::Replace, .action = File_Units::Action::Write});
  Run_Services::Front_End().message_unit = 34;
  Run_Services::Screen_Message_Entry(" first");
  Run_Services::Screen_Message_Entry("");
  Run_Services::Screen_Message_Values(" value", 0, 12.5f, 2);
  // Closed before reading, so that all records are in the file.
  File_Units::Close(34);
  EXPECT_EQ(Engine_Test::Read_Lines(log),
            (std::vector<std::string>{" => first", "  ", " => value   12.50"}));
  EXPECT_TRUE(wk::Pane_Lines(pane_).empty());
}

TEST_F(Windowed_Messages_Test, TheStopBoxWaitsForOkAndTheRunGoesOn) {
  Run_Services::Stop_Warning_Box(" Warning: few reflections    ");
  ASSERT_EQ(seam::Shown_Boxes().size(), 1u);
  const auto& box = seam::Shown_Boxes()[0];
  EXPECT_EQ(box.title, "Stop/Warning Box");
  // Only trailing blanks are cut; the leading one stays.
  EXPECT_EQ(box.text, " Warning: few reflections");
  EXPECT_EQ(box.icon, wk::Box_Icon::Stop);
  EXPECT_EQ(box.buttons, wk::Box_Buttons::OK);
  EXPECT_EQ(box.default_button, 1);
}

// A run's fault shows its lines in the pane and its box, after which the
// program ends.
TEST_F(Windowed_Messages_Test, ARunFaultShowsItsLinesAndBoxAndEndsTheProgram) {
  // Cleared first, so that the stop found at the end comes from this fault.
  Clear_Program_Stop();
  bool after = false;
  Run_Showing_Faults([&after] {
    Run_Services::Raise_Fault(
        {.Screen_Lines = {" Error reading the PCR file:"}, .Box_Text = " Program interrupted"});
    after = true;
  });
  // The fault leaves the lambda at Raise_Fault, while Run_Showing_Faults itself returns to the
  // test.
  EXPECT_FALSE(after);
  ASSERT_EQ(seam::Shown_Boxes().size(), 1u);
  EXPECT_EQ(seam::Shown_Boxes()[0].title, "Stop/Warning Box");
  EXPECT_EQ(seam::Shown_Boxes()[0].text, " Program interrupted");
  EXPECT_EQ(seam::Shown_Boxes()[0].icon, wk::Box_Icon::Stop);
  const auto lines = wk::Pane_Lines(pane_);
  EXPECT_NE(std::find(lines.begin(), lines.end(), " => Error reading the PCR file:"), lines.end());
  EXPECT_TRUE(Program_Stopped());
}

TEST_F(Windowed_Messages_Test, ErrorBoxesHaveTheirTitle) {
  Error_Message_Box("No data file  ");
  // Titles are cut to 80 characters: of the 85 letters 80 remain. Without a second argument the
  // title is "Error Message".
  Error_Message_Box("Bad name", std::string(85, 'T') + "   ");
  Error_Message_Box("Short", "Input   ");
  ASSERT_EQ(seam::Shown_Boxes().size(), 3u);
  EXPECT_EQ(seam::Shown_Boxes()[0].title, "Error Message");
  EXPECT_EQ(seam::Shown_Boxes()[0].text, "No data file");
  EXPECT_EQ(seam::Shown_Boxes()[0].icon, wk::Box_Icon::Exclamation);
  EXPECT_EQ(seam::Shown_Boxes()[1].title, std::string(80, 'T'));
  EXPECT_EQ(seam::Shown_Boxes()[2].title, "Input");
}

// The directory keeps its closing separator, so directory and file joined give the name back
// without its trailing blanks.
TEST_F(Windowed_Messages_Test, PathNamesSplitAtTheLastSeparator) {
  struct Case {
    const char* name;
    const char* dir;
    const char* file;
  };
  const Case cases[] = {{"/data/runs/lab6.pcr   ", "/data/runs/", "lab6.pcr"},
                        {"lab6.pcr", "", "lab6.pcr"},
                        {"/lab6", "/", "lab6"},
                        {"dir/", "dir/", ""}};
  for (const Case& c : cases) {
    // Filled beforehand, so that an empty part proves the call overwrites old contents.
    std::string dir = "x", file = "y";
    Split_Path_Name(c.name, dir, file);
    EXPECT_EQ(dir, c.dir) << c.name;
    EXPECT_EQ(file, c.file) << c.name;
  }
}

TEST_F(Windowed_Messages_Test, TheWindowedBuildNeverAsks) {
  std::string answer = "lab6.dat";
  Run_Services::Blank_Console_Answer(answer);
  EXPECT_EQ(answer, "");
}

TEST_F(Windowed_Messages_Test, AFinishRequestEndsTheCyclesAfterTheCurrentOne) {
  Engine_Test::Env_Setting install("KESTRANO", dir_.string());
  std::filesystem::remove(dir_ / "kestrano.tmp");  // left by an earlier run of the test
  Data_Model::Global().NCY = 10;
  int cycle = 3;
  Run_Services::Check_Stop_File(cycle);
  EXPECT_EQ(cycle, 3);
  Engine_Test::Write_Text_File(dir_ / "kestrano.tmp", "  KESTRANO FINISH REQUIRED\n");
  Run_Services::Check_Stop_File(cycle);
  // The cycle is set to NCY + 1, here 10 + 1 = 11, which puts it past the last cycle. Before the
  // file existed it stayed 3.
  EXPECT_EQ(cycle, 11);
  // The request stays until the user removes it.
  cycle = 1;
  Run_Services::Check_Stop_File(cycle);
  EXPECT_EQ(cycle, 11);
  EXPECT_TRUE(seam::Shown_Boxes().empty());
}

// A stop request stops the run with an interruption, whose box the
// program shows before it goes on.
TEST_F(Windowed_Messages_Test, AStopRequestStopsTheRunWithAnInterruption) {
  Engine_Test::Env_Setting install("KESTRANO", dir_.string());
  Engine_Test::Write_Text_File(dir_ / "kestrano.tmp", "KESTRANO STOP REQUIRED\n");
  int cycle = 2;
  // Called directly first, to see the kind and text of the fault; no box is shown on this path.
  try {
    Run_Services::Check_Stop_File(cycle);
    ADD_FAILURE() << "the stop request did not stop the run";
  } catch (const Run_Services::Run_Fault& fault) {
    EXPECT_EQ(fault.Kind, Run_Services::Fault_Kind::Interrupted);
    EXPECT_EQ(fault.Box_Text, "KESTRANO INTERRUPTED");
  }
  // The request file is still there, so the second call faults again, and this time its box is
  // shown. That makes exactly one box, and the cycle number is untouched by both calls.
  Run_Showing_Faults([&cycle] { Run_Services::Check_Stop_File(cycle); });
  ASSERT_EQ(seam::Shown_Boxes().size(), 1u);
  EXPECT_EQ(seam::Shown_Boxes()[0].text, "KESTRANO INTERRUPTED");
  EXPECT_EQ(cycle, 2);
}

}  // namespace
