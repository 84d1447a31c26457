// The windowed message routines on real (offscreen) boxes and panes of the
// window kit, answered through its test seam.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "os/tests/support/run_tag.h"
#include "text_math/file_units.h"
#include "text_math/orbx_messages.h"
#include "text_math/tests/support/test_files.h"
#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"

namespace msg = ORBX_Messages;
namespace wk = Window_Kit;
namespace seam = Window_Kit::Test_Seam;

namespace {

// Unit of the listing in the block tests and in the fatal-error test. The latter holds unit 31
// open at the same time, so the two numbers must differ.
constexpr int Unit = 27;

// Gives each test cleared seam records and a directory of its own. TearDown then requires the
// seam's unanswered count to be zero and undoes what would outlive the test: the information
// window, the open units and the files.
class Messages_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    seam::Clear_Records();
    // Under the build's test directory, and the same in a death test's
    // child process as in the parent.
    dir_ =
        std::filesystem::current_path() /
        (std::string("orbx_messages_") +
         ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + Test_Run::Tag());
    // Does not fail when the directory is already there. That matters for the death test, whose
    // child process runs SetUp again and arrives at the same path as the parent.
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    // Non-fatal on purpose of order: a failed count is reported against the test that just ran,
    // and the cleanup below still takes place.
    EXPECT_EQ(seam::Unanswered_Count(), 0);
    msg::Close_Info_Window();
    // Has to come before the directory is removed, because a file that is still open can usually
    // not be deleted on Windows.
    File_Units::Close_All_Units();
    std::filesystem::remove_all(dir_);
  }
  // Status Replace lets the cases of one test reuse a name, each starting from an empty file. The
  // path is returned because the file is read back by path once the unit is closed.
  std::string Open_Listing(int unit, const char* name) {
    std::string path = (dir_ / name).string();
    File_Units::Open(unit, path,
                     {.status = File_Units::Status::Replace, .action = File_Units::Action::Write});
    return path;
  }
  static std::vector<std::string> Lines_Of(const std::string& path) {
    return Text_Math_Test_Support::Read_Lines(path);
  }
  std::filesystem::path dir_;
};

// Windows of the kit titled "Info Window".
std::vector<int> Info_Windows() {
  std::vector<int> found;
  for (int w : wk::Child_Windows()) {
    // The exact title is the only thing these tests find the window by. A second window with that
    // title gives a second element, which the checks for size 1 would catch.
    if (wk::Window_Title(w) == "Info Window") found.push_back(w);
  }
  return found;
}

// One call and the box it must produce. Text is compared exactly, so blanks count: "  Cell refined
// " must lose its three trailing blanks and keep the two leading ones.
struct Box_Case {
  const char* name;
  std::function<void()> call;
  const char* title;
  const char* text;
  wk::Box_Icon icon;
};

TEST_F(Messages_Test, EachBoxShowsItsTitleIconAndTrimmedText) {
  const Box_Case cases[] = {
      {"info", [] { msg::Show_Info_Box("  Cell refined   "); }, "Information Message",
       "  Cell refined", wk::Box_Icon::Information},
      {"warning", [] { msg::Show_Warning_Box("No atoms"); }, "Warning Message", "No atoms",
       wk::Box_Icon::Exclamation},
      {"error",
       [] { msg::Show_Error_Box("Bad cell parameters", std::nullopt, "Set_Crystal_Cell"); },
       "Error Message", "Bad cell parameters", wk::Box_Icon::Exclamation},
      {"blank error", [] { msg::Show_Error_Box("    "); }, "Error Message", "",
       wk::Box_Icon::Exclamation},
  };
  for (const auto& c : cases) {
    // Without this the boxes of earlier cases would still be recorded, and both the count of 1 and
    // the element [0] would refer to the wrong call.
    seam::Clear_Records();
    c.call();
    ASSERT_EQ(seam::Shown_Boxes().size(), 1u) << c.name;
    const auto& b = seam::Shown_Boxes()[0];
    EXPECT_EQ(b.title, c.title) << c.name;
    EXPECT_EQ(b.text, c.text) << c.name;
    EXPECT_EQ(b.icon, c.icon) << c.name;
    EXPECT_EQ(b.buttons, wk::Box_Buttons::OK) << c.name;
    EXPECT_EQ(b.default_button, 1) << c.name;
    // No answer is queued in this test, yet OK is expected as the pressed button and the
    // unanswered count must stay zero: a box with a single OK button needs no scripted answer.
    EXPECT_EQ(msg::Last_Pressed_Button(), wk::Pressed_OK) << c.name;
  }
}

TEST_F(Messages_Test, QuestionsShowYesNoWithTheirTitleCutAt80AndLeaveTheAnswerToTheKit) {
  // 84 characters, four more than are shown. Cut at 80, the 78 T's and "ab" remain; the differing
  // letters at the end show exactly where the cut falls.
  const std::string long_title = std::string(78, 'T') + "abcdef";
  struct Case {
    bool stop;
    std::optional<std::string> title;
    int answer;
    std::string shown_title;
    wk::Box_Icon icon;
  };
  const Case cases[] = {
      {false, std::nullopt, wk::Pressed_Yes, "", wk::Box_Icon::Question},
      {false, std::string("Exit   "), wk::Pressed_No, "Exit", wk::Box_Icon::Question},
      {false, long_title, wk::Pressed_Yes, std::string(78, 'T') + "ab", wk::Box_Icon::Question},
      {true, std::string("Stop?"), wk::Pressed_No, "Stop?", wk::Box_Icon::Stop},
      {true, std::nullopt, wk::Pressed_Yes, "", wk::Box_Icon::Stop},
  };
  for (const auto& c : cases) {
    seam::Clear_Records();
    // Must precede the call, which shows the box and takes its answer before returning. Both Yes
    // and No occur in the table, so a fixed result could not pass.
    seam::Queue_Box_Answer(c.answer);
    // The view points into c.title, which lives in the cases array and outlasts the call. A case
    // without a title passes nullopt and expects an empty title on the box.
    std::optional<std::string_view> title;
    if (c.title) title = *c.title;
    if (c.stop) {
      msg::Ask_Stop_Question_Box("Are you sure?", title);
    } else {
      msg::Ask_Question_Box("Are you sure?", title);
    }
    ASSERT_EQ(seam::Shown_Boxes().size(), 1u);
    const auto& b = seam::Shown_Boxes()[0];
    EXPECT_EQ(b.title, c.shown_title);
    EXPECT_EQ(b.text, "Are you sure?");
    EXPECT_EQ(b.icon, c.icon);
    EXPECT_EQ(b.buttons, wk::Box_Buttons::Yes_No);
    EXPECT_EQ(b.default_button, 1);
    EXPECT_EQ(msg::Last_Pressed_Button(), c.answer);
  }
}

// A call that receives the unit, with the complete file it must leave: a missing, additional or
// differently padded line fails the comparison.
struct Block_Case {
  const char* name;
  std::function<void(int)> call;
  std::vector<std::string> lines;
};

// An error block ends with a line of two blanks. The routine line follows whenever a routine is
// passed, even an empty one, which gives " **** Subroutine: " with nothing after the colon.
// Passing fatal as false gives the same block as leaving it out.
TEST_F(Messages_Test, MessagesWithAUnitWriteTheirFramedBlock) {
  const Block_Case cases[] = {
      {"info", [](int u) { msg::Show_Info_Box(" Done  ", u); }, {"  ", "   Done", "  "}},
      {"warning",
       [](int u) { msg::Show_Warning_Box("Check the cell   ", u); },
       {" ****", " **** WARNING: Check the cell", " ****"}},
      {"error without routine",
       [](int u) { msg::Show_Error_Box("Bad file", u); },
       {" ****", " **** ERROR: Bad file", " ****", "  "}},
      {"error with routine",
       [](int u) { msg::Show_Error_Box("Bad file", u, "Read_CFL  "); },
       {" ****", " **** ERROR: Bad file", " ****", "  ", " **** Subroutine: Read_CFL"}},
      {"error, fatal false",
       [](int u) { msg::Show_Error_Box("x", u, std::nullopt, false); },
       {" ****", " **** ERROR: x", " ****", "  "}},
      {"blank text",
       [](int u) { msg::Show_Error_Box("   ", u, ""); },
       {" ****", " **** ERROR: ", " ****", "  ", " **** Subroutine: "}},
  };
  for (const auto& c : cases) {
    std::string path = Open_Listing(Unit, "listing.out");
    c.call(Unit);
    // Closing first makes sure the lines have reached the file before it is read by its path.
    File_Units::Close(Unit);
    EXPECT_EQ(Lines_Of(path), c.lines) << c.name;
  }
}

// The fatal flag alone does not stop the program: with nullopt for the unit the call comes back,
// whereas the next test passes the same flag with a unit and expects the process to end.
TEST_F(Messages_Test, FatalErrorWithoutUnitShowsTheBoxAndReturns) {
  msg::Show_Error_Box("Fatal?", std::nullopt, "Some_Routine", true);
  ASSERT_EQ(seam::Shown_Boxes().size(), 1u);
  EXPECT_EQ(seam::Shown_Boxes()[0].text, "Fatal?");
  // reaching here is the point: the program goes on
}

TEST_F(Messages_Test, FatalErrorWithUnitWritesTheBlockFlushesEveryUnitAndStops) {
  // In this style the child is a new process that runs the test again up to EXPECT_EXIT, instead
  // of a fork in the middle of it. The child ends inside the statement and so does not reach
  // TearDown, which would delete the files the parent reads below.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string other = (dir_ / "other.sum").string();
  const std::string listing = (dir_ / "run.out").string();
  // The child closes neither unit, so both files are complete only if the stop itself writes them
  // out. _Exit(3) is reached only when the call returns, and its code then fails the expected 0.
  EXPECT_EXIT(
      {
        File_Units::Open(
            31, other,
            {.status = File_Units::Status::Replace, .action = File_Units::Action::Write});
        File_Units::Write_Line(31, "summary line");
        File_Units::Open(
            Unit, listing,
            {.status = File_Units::Status::Replace, .action = File_Units::Action::Write});
        File_Units::Write_Line(Unit, " cycle 1");
        msg::Show_Error_Box("Singular matrix", Unit, "Invert_Matrix", true);
        std::fputs("still running\n", stderr);
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(0), "");
  // "cycle 1" must still stand ahead of the block: the message is added to what the unit already
  // holds. An empty line separates the routine from the stop notice.
  EXPECT_EQ(Lines_Of(listing),
            (std::vector<std::string>{" cycle 1", " ****", " **** ERROR: Singular matrix", " ****",
                                      "  ", " **** Subroutine: Invert_Matrix", "",
                                      " **** The Program Will Stop Here."}));
  EXPECT_EQ(Lines_Of(other), std::vector<std::string>{"summary line"});
}

TEST_F(Messages_Test, AppendsGoToOnePaneHalfTheScreenHighUntilItIsClosed) {
  msg::Close_Info_Window();  // with no pane open: nothing to close
  EXPECT_TRUE(Info_Windows().empty());

  msg::Append_Info_Window_Text(" Space group: P 21/c   ");
  msg::Append_Info_Window_Text("second line");
  auto panes = Info_Windows();
  ASSERT_EQ(panes.size(), 1u);
  int first = panes[0];
  // Each append adds one line to the same window, with trailing blanks removed and the leading one
  // kept.
  EXPECT_EQ(wk::Pane_Lines(first),
            (std::vector<std::string>{" Space group: P 21/c", "second line"}));
  // lround takes halves away from zero, so a screen 1081 high would give 540.5 and then 541. Width
  // uses 0.8 of the screen in the same manner.
  EXPECT_EQ(wk::Window_Height(first), static_cast<int>(std::lround(0.5 * wk::Screen_Height())));
  EXPECT_EQ(wk::Window_Width(first), static_cast<int>(std::lround(0.8 * wk::Screen_Width())));

  msg::Close_Info_Window();
  EXPECT_FALSE(wk::Window_Exists(first));
  msg::Append_Info_Window_Text("after closing", 1);
  panes = Info_Windows();
  ASSERT_EQ(panes.size(), 1u);
  // A different window number and a single line of text show that the closed window is neither
  // revived nor its old text carried over.
  EXPECT_NE(panes[0], first);
  EXPECT_EQ(wk::Pane_Lines(panes[0]), std::vector<std::string>{"after closing"});
}

TEST_F(Messages_Test, AnOptionOtherThan0Or1OpensTheWindowWithoutAPane) {
  msg::Append_Info_Window_Text("not shown", 2);
  auto panes = Info_Windows();
  ASSERT_EQ(panes.size(), 1u);
  EXPECT_FALSE(wk::Has_Text_Pane(panes[0]));
  msg::Append_Info_Window_Text("nor this", 0);  // the window is open: no pane is made
  // The same window number as before: an append with option 0 reuses the open window and does not
  // replace it with one that has a pane.
  EXPECT_EQ(Info_Windows(), panes);
  EXPECT_FALSE(wk::Has_Text_Pane(panes[0]));
}

TEST_F(Messages_Test, APaneClosedByTheUserIsOpenedAfreshOnTheNextAppend) {
  msg::Append_Info_Window_Text("one");
  int first = Info_Windows().at(0);
  seam::Script_Close(first);  // the user's close box
  wk::Message m;
  do {
    // Other kinds of message may arrive ahead of the close request, so they are read and dropped
    // until it comes.
    m = wk::Wait_Message();
  } while (m.kind != wk::Message_Kind::Close_Request);
  EXPECT_EQ(m.window, first);
  // The window is already gone when the request is delivered, and Close_Info_Window has not been
  // called. The next append therefore has to find out for itself that its window no longer exists.
  EXPECT_FALSE(wk::Window_Exists(first));
  msg::Append_Info_Window_Text("two");
  auto panes = Info_Windows();
  ASSERT_EQ(panes.size(), 1u);
  EXPECT_EQ(wk::Pane_Lines(panes[0]), std::vector<std::string>{"two"});
}

}  // namespace
