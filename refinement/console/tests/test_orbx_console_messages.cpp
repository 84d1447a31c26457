// The console message routines of the library.
#include "console/orbx_console_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/tests/support/engine_test_support.h"
#include "text_math/file_units.h"

namespace {

using namespace ORBX_Console_Messages;
using Engine_Test::Read_Lines;

// The tests stand in files for the console: unit 6 writes to terminal.txt and unit 5 reads two
// lines from input.txt, so a test can check the output and how much input was taken.
class Library_Console_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    Connect(6, "terminal.txt");
    Engine_Test::Write_Text_File("input.txt", "first\nsecond\n");
    File_Units::Open(5, "input.txt",
                     {.status = File_Units::Status::Old, .action = File_Units::Action::Read});
  }
  // Runs before scratch_ is destroyed, so no unit still has a file open there, and the next test
  // connects 5 and 6 afresh.
  void TearDown() override { File_Units::Close_All_Units(); }
  static void Connect(int unit, const char* name) {
    File_Units::Open(unit, name,
                     {.status = File_Units::Status::Replace, .action = File_Units::Action::Write});
  }
  static std::vector<std::string> Lines_Of(int unit, const char* name) {
    // The unit stays open, so lines still buffered must reach the file before it is read.
    File_Units::Flush(unit);
    return Read_Lines(name);
  }
  Engine_Test::Scratch_Directory scratch_;
};

TEST_F(Library_Console_Test, TheLineRoutines) {
  // The message line keeps its trailing blanks, while the write and print routines below drop
  // theirs.
  Orbelix_Message_Line("Cell" + std::string(16, ' '));
  // Blank text gives two blanks; text that already starts with an arrow gets no second one, but
  // "Refined" becomes " =>Refined".
  Orbelix_Write_Line("    ");
  Orbelix_Write_Line(" => done   ");
  Orbelix_Write_Line("Refined  ");
  Orbelix_Print_Text("  plain text   ");
  EXPECT_EQ(Lines_Of(6, "terminal.txt"),
            (std::vector<std::string>{" => Cell" + std::string(16, ' '), "  ", " => done",
                                      " =>Refined", "  plain text"}));
}

TEST_F(Library_Console_Test, MessagesGoToTheGivenUnit) {
  Connect(34, "log.txt");
  Orbelix_Message_Line("to the log", 34);
  Orbelix_Error_Message("Bad cell  ", 34);
  // The routine's name adds a line ahead of the message, and false lets the call return.
  Orbelix_Error_Message("Bad group", 34, "Set_SpaceGroup  ", false);
  EXPECT_EQ(Lines_Of(34, "log.txt"),
            (std::vector<std::string>{" => to the log", " => Message Error: Bad cell",
                                      " => Error in Subroutine: Set_SpaceGroup",
                                      " => Message Error: Bad group"}));
  EXPECT_TRUE(Lines_Of(6, "terminal.txt").empty());
}

TEST_F(Library_Console_Test, TheWaitReadsOneLine) {
  Orbelix_Wait_Message();
  Orbelix_Wait_Message("Press <enter> ");
  std::string rest;
  EXPECT_EQ(File_Units::Read_Line(5, rest), -1);  // both lines were taken
  EXPECT_EQ(Lines_Of(6, "terminal.txt"), (std::vector<std::string>{" ", " ", "Press <enter> "}));
}

TEST_F(Library_Console_Test, AFatalErrorWaitsForEnterAndEnds) {
  Connect(34, "log.txt");
  // The block runs in a child process, so its output is checked through the files it leaves,
  // without Lines_Of.
  EXPECT_EXIT(
      {
        Orbelix_Error_Message("No memory", 34, std::nullopt, true);
        File_Units::Write_Line(34, "never written");
      },
      ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(Read_Lines("log.txt"),
            (std::vector<std::string>{" => Message Error: No memory",
                                      " => Fatal error: the program stops here."}));
  // The prompt goes to the terminal whatever the unit.
  EXPECT_EQ(Read_Lines("terminal.txt"),
            (std::vector<std::string>{"", " => Press <enter> to finish "}));
}

}  // namespace
