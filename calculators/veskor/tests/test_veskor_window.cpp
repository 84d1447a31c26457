// Veskor driven as a user drives it: the real dialog on Qt's offscreen
// platform, answered through the window kit's test seam.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "calculators/test_support/calculator_test_support.h"
#include "calculators/veskor/veskor_window.h"
#include "text_math/orbx_messages.h"
#include "text_math/orbx_text.h"
#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"

namespace {

namespace fs = std::filesystem;
namespace wk = Window_Kit;
namespace seam = Window_Kit::Test_Seam;
using namespace Veskor;
using Calculator_Test::Scratch_Dir;

// Stands for the running main dialog in the field calls and button presses of the tests below.
constexpr int D = Main_Dialog;

// Gives the same empty string for a window that is not open and for one without text, so a test
// that expects "" accepts either. The tests call it from a scripted action queued between Run and
// Exit, while the dialog is still up.
std::string Info_Text() {
  for (int w : wk::Child_Windows())
    if (wk::Window_Title(w) == "Info Window") return wk::Pane_Text(w);
  return {};
}

// The tests share one process, so the seam's records, the KESTRANO variable and open child windows
// would carry over from one test to the next. SetUp resets the first two and TearDown closes the
// windows.
class Veskor_Window : public ::testing::Test {
 protected:
  void SetUp() override {
    // Several tests assert the exact number of boxes shown, which a record left by an earlier test
    // would upset.
    seam::Clear_Records();
    ::unsetenv("KESTRANO");
  }
  void TearDown() override {
    // An Info Window left open would be found by its title in the next test's Info_Text.
    ORBX_Messages::Close_Info_Window();
    for (int w : wk::Child_Windows()) wk::Close_Window(w);
  }
  // Writes into the current directory, so a Scratch_Dir has to exist before the call. copy_file
  // throws when the target is already there, so a name can be copied once per directory. The
  // absolute path returned serves as the answer to a file dialog.
  std::string Copy(const std::string& name) {
    fs::copy_file(Calculator_Test::Data(name), name);
    return (fs::current_path() / name).string();
  }
};

TEST_F(Veskor_Window, WithoutArgumentTheDialogShowsTheDefaults) {
  Scratch_Dir dir("veskor_w_defaults");
  // Each number and flag starts at a value other than the expected one, so the checks fail if the
  // scripted action never runs.
  int system = 0, format = 0;
  bool centred = false, sigma_on = false, angle_on = true;
  std::string threshold, cell;
  // Scripted steps are queued first and carried out in order inside Veskor_Main, which returns
  // only when the dialog has ended. The lambdas write to locals by reference, so the results are
  // checked after that return.
  seam::Script_Action([&] {
    system = wk::Field_Choice(D, Field::System);
    format = wk::Field_Choice(D, Field::Format);
    centred = wk::Field_Checked(D, Field::Centred);
    threshold = wk::Field_Text(D, Field::Threshold);
    cell = wk::Field_Text(D, Field::Cell);
    sigma_on = wk::Field_Enabled(D, Field::Sigma);
    angle_on = wk::Field_Enabled(D, Field::Max_Angle);
  });
  EXPECT_EQ(Veskor_Main({}), 0);
  // Choices count from 1: the default system 'M' shows as 1, and format code 0 (SHELX) also shows
  // as 1.
  EXPECT_EQ(system, 1);
  EXPECT_EQ(format, 1);
  EXPECT_TRUE(centred);
  EXPECT_EQ(threshold, "3.00");
  EXPECT_EQ(cell, "");
  // Sigma goes with single-crystal data and the maximum angle with powder data, so only one of the
  // two is enabled. The powder Browse test expects the reverse.
  EXPECT_TRUE(sigma_on);
  EXPECT_FALSE(angle_on);
}

TEST_F(Veskor_Window, KeywordFileInADirectoryFillsTheDialogAndRunWritesTheReport) {
  Scratch_Dir dir("veskor_w_keywords");
  fs::create_directories("job");
  fs::copy_file(Calculator_Test::Data("pnma_powder.int"), "job/pnma.int");
  // FILE gives a bare name, which is found only because the program changes to the directory of
  // its argument before it reads the data. The lower-case "syst o" checks that keywords and
  // letters are taken in either case.
  Calculator_Test::Write_File("job/pnma.cfl",
                              "TITL Pnma powder\nFILE pnma.int\nsyst o\nCENT Y\nPOWD\n"
                              "LAMB 1.5406\nCELL 7.48 5.62 5.33 90 90 90\nANGM 60\nDFWH 1.5\n");
  std::string code, cell, lambda;
  int system = 0, format = 0;
  seam::Script_Action([&] {
    code = wk::Field_Text(D, Field::Code);
    cell = wk::Field_Text(D, Field::Cell);
    lambda = wk::Field_Text(D, Field::Lambda);
    system = wk::Field_Choice(D, Field::System);
    format = wk::Field_Choice(D, Field::Format);
  });
  seam::Script_Button(D, Field::Run);
  std::string info;
  // Queued after Run and before Exit, so it sees the text the run left in the Info Window.
  seam::Script_Action([&] { info = Info_Text(); });
  seam::Script_Button(D, Field::Exit);
  // The argument has no extension: ".cfl" is added to the name, and "pnma" also becomes the code.
  EXPECT_EQ(Veskor_Main({(fs::current_path() / "job" / "pnma").string()}), 0);
  EXPECT_EQ(code, "pnma");
  // A cell from a keyword file is written in columns of eight characters, four decimals for the
  // axes and three for the angles, hence the two leading blanks.
  EXPECT_EQ(cell, "  7.4800  5.6200  5.3300  90.000  90.000  90.000");
  EXPECT_EQ(lambda, "1.5406");
  EXPECT_EQ(system, 2);
  EXPECT_EQ(format, 4);
  // The change of directory outlasts the run, which is why the report is read by its bare name on
  // the next line.
  EXPECT_EQ(fs::current_path().filename(), "job");
  const auto report = Calculator_Test::Lines("pnma.spg");
  ASSERT_FALSE(report.empty());
  EXPECT_NE(info.find(" => LIST OF POSSIBLE SPACE GROUPS, a total of  24 groups are possible"),
            std::string::npos);
  EXPECT_NE(info.find("        62                   P n m a"), std::string::npos);
  EXPECT_TRUE(seam::Shown_Boxes().empty());
}

// Axes of 100 Å and more fill their whole field: the cell text still reads
// back as the six numbers, and Run takes them.
TEST_F(Veskor_Window, ACellWithLongAxesReadsBackFromTheDialog) {
  Scratch_Dir dir("veskor_w_long_axes");
  const std::string hkl = Copy("p21c.hkl");
  // With four decimals 105.25 becomes "105.2500", eight characters, and 1234.5 becomes
  // "1234.5000", nine. In columns of eight with nothing between them these would run into their
  // neighbours.
  Calculator_Test::Write_File("long.cfl",
                              "FILE p21c.hkl\nSYST M\nCELL 10.5 105.25 1234.5 90 100.5 90\n");
  std::string cell;
  seam::Script_Action([&] { cell = wk::Field_Text(D, Field::Cell); });
  seam::Script_Button(D, Field::Run);
  seam::Script_Button(D, Field::Exit);
  EXPECT_EQ(Veskor_Main({"long"}), 0);
  std::vector<float> v(8);
  std::vector<int> iv(8);
  int n = 0;
  // The vectors have room for more than six numbers, so a text that splits wrongly shows up in n.
  // The assertion on n comes before the values are compared.
  ORBX_Text::GETNUM(cell, v, iv, n);
  ASSERT_EQ(n, 6) << cell;
  const float want[] = {10.5f, 105.25f, 1234.5f, 90.0f, 100.5f, 90.0f};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(v[i], want[i], 1e-3) << cell;
  // Reporting each box as a failure puts its text in the test output, which a bare check for an
  // empty list would not.
  for (const auto& b : seam::Shown_Boxes()) ADD_FAILURE() << b.text;
}

TEST_F(Veskor_Window, KeywordFileErrorsStopBeforeTheDialog) {
  Scratch_Dir dir("veskor_w_keyword_errors");
  Calculator_Test::Write_File("bad.cfl", "SYST Q\n");
  // No script is queued, as neither run should reach the dialog. "bad" is completed to "bad.cfl",
  // while "missing.cfl" has a dot and is used as it stands.
  EXPECT_NE(Veskor_Main({"bad"}), 0);
  EXPECT_NE(Veskor_Main({"missing.cfl"}), 0);
  // The records add up over both runs, so the boxes are indexed in the order of the calls.
  ASSERT_EQ(seam::Shown_Boxes().size(), 2u);
  EXPECT_EQ(seam::Shown_Boxes()[0].text, "Illegal crystal system: Q");
  EXPECT_EQ(seam::Shown_Boxes()[1].text, "Error opening the file: missing.cfl");
  EXPECT_TRUE(seam::Shown_Dialogs().empty());
}

TEST_F(Veskor_Window, BrowseReadsCifAndThenAnHklFileWithoutTheCifFlag) {
  Scratch_Dir dir("veskor_w_browse");
  const std::string cif = Copy("p21c_cif.cif");
  const std::string hkl = Copy("p21c.hkl");
  std::string code, cell, lambda;
  int format_after_cif = 0, system = 0, format_after_hkl = 0;
  // The answer has to be waiting before Browse is pressed, because the file dialog opens within
  // that press.
  seam::Script_Action([&] { seam::Queue_File_Answer({cif}); });
  seam::Script_Button(D, Field::Browse);
  seam::Script_Action([&] {
    code = wk::Field_Text(D, Field::Code);
    lambda = wk::Field_Text(D, Field::Lambda);
    format_after_cif = wk::Field_Choice(D, Field::Format);
    system = wk::Field_Choice(D, Field::System);
    cell = wk::Field_Text(D, Field::Cell);
    // A run on the CIF's reflections.
  });
  seam::Script_Button(D, Field::Run);
  seam::Script_Action([&] { seam::Queue_File_Answer({hkl}); });
  seam::Script_Button(D, Field::Browse);
  seam::Script_Action([&] {
    format_after_hkl = wk::Field_Choice(D, Field::Format);
    // Gives the second run a report name of its own, so both reports can be read once the dialog
    // has ended.
    wk::Set_Field_Text(D, Field::Code, "second");
  });
  seam::Script_Button(D, Field::Run);
  EXPECT_EQ(Veskor_Main({}), 0);
  EXPECT_EQ(code, "p21c_cif");
  EXPECT_EQ(lambda, "0.71073");
  EXPECT_EQ(format_after_cif, 3);
  EXPECT_EQ(system, 1);
  EXPECT_NE(cell.find("5.91000"), std::string::npos) << cell;
  // The choice has to fall back from 3 (CIF) to 1 (SHELX), or the second run would read the .hkl
  // file as a CIF.
  EXPECT_EQ(format_after_hkl, 1);
  // Both runs accepted P 1 21/c 1 first: the second read the SHELX layout.
  // The CIF's cell (beta 104.3) fits the settings of the unique axis b
  // alone: the 71 others of the system (gemmi's rotations on the same
  // metric) are not tested.
  for (const char* report : {"p21c_cif.spg", "second.spg"}) {
    // Whole lines are compared, so a shift of a single column in the report fails the test.
    const auto lines = Calculator_Test::Lines(report);
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "        14                   P 1 21/c 1            -P 2ybc              39"
                        "        0"),
              lines.end())
        << report;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "    Not fitting the cell metric :  71"),
              lines.end())
        << report;
  }
  for (const auto& b : seam::Shown_Boxes()) ADD_FAILURE() << b.text;
}

TEST_F(Veskor_Window, BrowseOnPowderIntensitiesTakesTheHeaderValues) {
  Scratch_Dir dir("veskor_w_browse_powder");
  const std::string powder = Copy("pnma_powder.int");
  int format = 0;
  bool angle_on = false, sigma_on = true;
  std::string lambda, cell, code;
  seam::Script_Action([&] { seam::Queue_File_Answer({powder}); });
  seam::Script_Button(D, Field::Browse);
  seam::Script_Action([&] {
    format = wk::Field_Choice(D, Field::Format);
    angle_on = wk::Field_Enabled(D, Field::Max_Angle);
    sigma_on = wk::Field_Enabled(D, Field::Sigma);
    lambda = wk::Field_Text(D, Field::Lambda);
    cell = wk::Field_Text(D, Field::Cell);
    code = wk::Field_Text(D, Field::Code);
    // The file supplies wavelength and cell, but the system and the angle are set by hand. With
    // these the run matches the keyword-file test on the same data, and the same 24 groups are
    // expected.
    wk::Set_Field_Choice(D, Field::System, 2);
    wk::Set_Field_Text(D, Field::Max_Angle, "60");
  });
  seam::Script_Button(D, Field::Run);
  EXPECT_EQ(Veskor_Main({}), 0);
  EXPECT_EQ(format, 4);
  EXPECT_TRUE(angle_on);
  EXPECT_FALSE(sigma_on);
  EXPECT_EQ(lambda, "1.5406");
  // A cell taken from the powder file appears without the padded columns of a keyword-file cell.
  EXPECT_EQ(cell, "7.4800 5.6200 5.3300 90 90 90");
  EXPECT_EQ(code, "pnma_powder");
  const auto lines = Calculator_Test::Lines("pnma_powder.spg");
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      " => LIST OF POSSIBLE SPACE GROUPS, a total of  24 groups are possible"),
            lines.end());
  for (const auto& b : seam::Shown_Boxes()) ADD_FAILURE() << b.text;
}

TEST_F(Veskor_Window, RunRefusalsAndTooFewGoodReflectionsLeaveTheProgramRunning) {
  Scratch_Dir dir("veskor_w_refusals");
  // Two reflections can be read without error but are too few for the test, so this file reaches
  // the refusal that comes after reading.
  Calculator_Test::Write_File("few.hkl",
                              "   1   0   0  100.00    1.00\n   2   0   0  100.00    1.00\n");
  const std::string hkl = Copy("p21c.hkl");
  seam::Script_Action([] {
    // Five numbers, one short of a cell: the first run stops at the cell although the file name is
    // valid.
    wk::Set_Field_Text(D, Field::Cell, "5 6 7 90 90");
    wk::Set_Field_Text(D, Field::File, "few.hkl");
  });
  seam::Script_Button(D, Field::Run);
  seam::Script_Action([] {
    // The cell is now complete, so the empty file name is what the second run refuses.
    wk::Set_Field_Text(D, Field::Cell, "5 6 7 90 90 90");
    wk::Set_Field_Text(D, Field::File, "");
  });
  seam::Script_Button(D, Field::Run);
  seam::Script_Action([] {
    wk::Set_Field_Text(D, Field::File, "few.hkl");
    wk::Set_Field_Text(D, Field::Code, "few");
    // Queued ahead of the Run press, so the answer is ready when the third run raises its box.
    seam::Queue_Box_Answer(wk::Pressed_Yes);
  });
  seam::Script_Button(D, Field::Run);
  seam::Script_Action([] {
    wk::Set_Field_Text(D, Field::File, "p21c.hkl");
    wk::Set_Field_Text(D, Field::Code, "good");
  });
  seam::Script_Button(D, Field::Run);
  EXPECT_EQ(Veskor_Main({}), 0);
  const auto& boxes = seam::Shown_Boxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].text, "Bad Cell Parameters!");
  EXPECT_EQ(boxes[1].text, "Please, Check your Input Information. Try again!");
  EXPECT_EQ(boxes[2].icon, wk::Box_Icon::Stop);
  EXPECT_NE(boxes[2].text.find("Too few GOOD reflections!"), std::string::npos);
  // The fourth run can write this report only if the dialog survived the three refusals before it.
  EXPECT_FALSE(Calculator_Test::Lines("good.spg").empty());
}

// A value outside the range its field states, a text that is no number
// and six numbers that make no cell are refused with a box naming the
// field: no run, no report, nothing in the Info Window.
TEST_F(Veskor_Window, RunRefusesValuesOutsideTheirFieldsAndCellsThatAreNone) {
  struct Case {
    int field;
    const char* text;
    int format;           // 1: SHELX single crystal, 4: powder
    const char* message;  // how the box begins
  };
  // Each text is matched against the start of the box. The upper limit 0.34028E+39 is the largest
  // float, so 1e40 is out of range although it is a well-formed number, whereas "1.54x" is refused
  // for its trailing letter.
  const Case cases[] = {
      {Field::Threshold, "-5", 1,
       "Intensity observed Def. (% Max. Intensity): -5 is outside the field's range, 0 to "
       "0.34028E+39\nPlease, Check your Input Information. Try again!"},
      {Field::Max_Angle, "-5", 4, "Max. Scattering Variable: -5 is outside the field's range"},
      {Field::Fwhm, "-0.5", 4,
       "Min. FWHM distance between 2 adjacent reflections: -0.5 is outside"},
      {Field::Lambda, "1.54x", 4, "Lambda: \"1.54x\" is not a number"},
      {Field::Threshold, "1e40", 1, "Intensity observed Def. (% Max. Intensity): 1e40 is outside"},
      {Field::Cell, "5.9 7.4 8.1 200 90 90", 1,
       "Bad Cell Parameters! \"5.9 7.4 8.1 200 90 90\" is no cell"},
      {Field::Cell, "7.48 5.62 -5.33 90 90 90", 4, "Bad Cell Parameters! "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.field) + " " + c.text);
    // A fresh directory for each case: Copy would throw on files already there, and a report from
    // an earlier case would be mistaken for this one's.
    Scratch_Dir dir("veskor_w_ranges");
    Copy("p21c.hkl");
    Copy("pnma_powder.int");
    // SetUp runs once for the whole test, not once per case, so the box count is reset here.
    seam::Clear_Records();
    std::string info;
    seam::Script_Action([&] {
      wk::Set_Field_Text(D, Field::Code, "refused");
      wk::Set_Field_Text(D, Field::Cell, "7.48 5.62 5.33 90 90 90");
      wk::Set_Field_Text(D, Field::Lambda, "1.5406");
      wk::Set_Field_Choice(D, Field::System, 2);
      wk::Set_Field_Choice(D, Field::Format, c.format);
      wk::Set_Field_Text(D, Field::File, c.format == 4 ? "pnma_powder.int" : "p21c.hkl");
      wk::Set_Field_Text(D, Field::Max_Angle, "60");
      // Set last, over a form that is otherwise valid, so this one value is the cause of the
      // refusal. Any earlier and the valid entries above could overwrite it.
      wk::Set_Field_Text(D, c.field, c.text);
    });
    seam::Script_Button(D, Field::Run);
    seam::Script_Action([&] { info = Info_Text(); });
    seam::Script_Button(D, Field::Exit);
    EXPECT_EQ(Veskor_Main({}), 0);
    ASSERT_EQ(seam::Shown_Boxes().size(), 1u);
    // rfind with position 0 can match only at the start, so a result of 0 means the box begins
    // with the message.
    EXPECT_EQ(seam::Shown_Boxes()[0].text.rfind(c.message, 0), 0u) << seam::Shown_Boxes()[0].text;
    EXPECT_FALSE(fs::exists("refused.spg"));
    EXPECT_EQ(info, "");
  }
}

// Random bytes (as a picture or a packed file chosen by mistake has them).
std::string Random_Bytes(std::size_t n) {
  std::string bytes;
  std::uint32_t x = 12345u;
  for (std::size_t i = 0; i < n; ++i) {
    x = x * 1664525u + 1013904223u;
    // Takes the top byte, since the low bits of such a generator repeat after short periods. The
    // first step gives x = 87628868 and so the byte 5, a control character that no text line
    // holds.
    bytes += static_cast<char>(x >> 24);
  }
  return bytes;
}

// Browse on a file that holds no reflections (random bytes, nothing, blank
// lines) refuses it with a box naming the file, the line and the reason,
// and the dialog keeps the job it showed; Run on such a file typed into
// the file field names it too and writes no report.
TEST_F(Veskor_Window, BrowseAndRunRefuseAFileThatHoldsNoReflections) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;  // what follows the file's name
  };
  const Case cases[] = {
      {"noise.hkl", Random_Bytes(2000),
       ", line 1: binary data, not the text of a reflections file"},
      {"lines.hkl", "   1   0   0  100.00    1.00\n" + Random_Bytes(300),
       ", line 2: binary data, not the text of a reflections file"},
      {"picture.cif", Random_Bytes(500), ", line 1: binary data"},
      {"empty.hkl", "", ", line 1: the file ends without a line of text: it holds no reflections"},
      {"blank.hkl", "\n   \n", ", line 3: the file ends without a line of text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch_Dir dir("veskor_w_no_reflections");
    const std::string good = Copy("p21c_cif.cif");
    // Binary mode keeps the bytes as they are. The temporary stream closes at the end of the
    // statement, so the file is complete before the dialog opens it.
    std::ofstream(c.name, std::ios::binary) << c.bytes;
    const std::string bad = (fs::current_path() / c.name).string();
    seam::Clear_Records();
    std::vector<std::string> before, after;
    int format_before = 0, format_after = 0;
    // Appends the texts in the order File, Code, Cell, Lambda, so index 1 is the code in the check
    // further down.
    const auto fields = [](std::vector<std::string>& v, int& format) {
      for (int id : {Field::File, Field::Code, Field::Cell, Field::Lambda})
        v.push_back(wk::Field_Text(D, id));
      format = wk::Field_Choice(D, Field::Format);
    };
    // A good CIF is loaded first, so that there is a job the refused Browse could have damaged.
    seam::Script_Action([&] { seam::Queue_File_Answer({good}); });
    seam::Script_Button(D, Field::Browse);
    seam::Script_Action([&] {
      fields(before, format_before);
      seam::Queue_File_Answer({bad});
    });
    seam::Script_Button(D, Field::Browse);
    seam::Script_Action([&] {
      fields(after, format_after);
      wk::Set_Field_Text(D, Field::File, bad);
      // Run goes by the chosen format and not by the extension, so even picture.cif is put through
      // as SHELX here.
      wk::Set_Field_Choice(D, Field::Format, 1);
    });
    seam::Script_Button(D, Field::Run);
    seam::Script_Button(D, Field::Exit);
    EXPECT_EQ(Veskor_Main({}), 0);
    EXPECT_EQ(after, before);
    EXPECT_EQ(format_after, format_before);
    // Shows that the first Browse took effect; without it, two equally blank sets of fields would
    // pass the comparison above.
    EXPECT_EQ(before.at(1), "p21c_cif");
    const auto& boxes = seam::Shown_Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    for (const auto& box : boxes)
      EXPECT_NE(box.text.find(c.message), std::string::npos) << box.text;
    // Browse names the file by the full path it was given, at the start of the box. For the box
    // from Run the bare name anywhere in the text is enough.
    EXPECT_EQ(boxes[0].text.rfind(bad, 0), 0u) << boxes[0].text;
    EXPECT_NE(boxes[1].text.find(c.name), std::string::npos) << boxes[1].text;
    // The code is still that of the good CIF, so this is the name a report from the refused Run
    // would have had.
    EXPECT_FALSE(fs::exists("p21c_cif.spg"));
  }
}

// A keyword file of binary data is refused before the dialog, naming the
// file and the line.
TEST_F(Veskor_Window, AKeywordFileOfBinaryDataStopsBeforeTheDialog) {
  Scratch_Dir dir("veskor_w_binary_keywords");
  std::ofstream("noise.cfl", std::ios::binary) << "SYST O\nTHRE 2\n" << Random_Bytes(400);
  EXPECT_NE(Veskor_Main({"noise.cfl"}), 0);
  ASSERT_EQ(seam::Shown_Boxes().size(), 1u);
  EXPECT_EQ(seam::Shown_Boxes()[0].text.rfind(
                "noise.cfl, line 3: binary data, not the text of a keyword file", 0),
            0u)
      << seam::Shown_Boxes()[0].text;
  EXPECT_TRUE(seam::Shown_Dialogs().empty());
}

TEST_F(Veskor_Window, HelpShowsTheProjectsPageOrSaysWhy) {
  Scratch_Dir dir("veskor_w_help");
  // First of three runs: SetUp has removed KESTRANO, so Help has no directory to look in.
  seam::Script_Button(D, Field::Help);
  EXPECT_EQ(Veskor_Main({}), 0);
  ::setenv("KESTRANO", (fs::current_path() / "install").c_str(), 1);
  // KESTRANO now names a directory that was never created, so this press is the one that raises
  // the box.
  seam::Script_Button(D, Field::Help);
  EXPECT_EQ(Veskor_Main({}), 0);
  // The installed tree.
  ::setenv("KESTRANO", KESTRANO_TREE, 1);
  std::string help;
  seam::Script_Button(D, Field::Help);
  // Read while the dialog still runs. The texts of all child windows are joined, so the test need
  // not know which of them holds the page.
  seam::Script_Action([&] {
    for (int w : wk::Child_Windows()) help += seam::Help_Text(w);
  });
  EXPECT_EQ(Veskor_Main({}), 0);
  // Without KESTRANO nothing happens; a page that is not there is told.
  ASSERT_EQ(seam::Shown_Boxes().size(), 1u);
  // Only the end of the path is compared, because the scratch directory before it is not fixed.
  EXPECT_NE(seam::Shown_Boxes()[0].text.find("install/Html/veskor.html cannot be shown"),
            std::string::npos);
  EXPECT_NE(help.find("Veskor manual"), std::string::npos);
}

}  // namespace
