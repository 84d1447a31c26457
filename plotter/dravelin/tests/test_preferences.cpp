// The preferences file: its 59 lines written, read back and written again
// alike, the file of an earlier version, and each tested read's message.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/data_model/global_control.h"
#include "engine/tests/support/engine_test_support.h"
#include "plotter/dravelin/configuration.h"
#include "plotter/dravelin/preferences.h"

namespace {

using namespace Dravelin;
namespace fs = std::filesystem;

class Preferences_File : public ::testing::Test {
 protected:
  Engine_Test::Scratch_Directory scratch;
  Engine_Test::Env_Setting home{"HOME", scratch.Path().string()};
  void SetUp() override { Preferences() = Plotter_Preferences{}; }
  fs::path Global() const { return scratch.Path() / ".qvx" / "drvwo050.set"; }
  // A file of the default record, as lines.
  std::vector<std::string> Default_Lines() const { return Preferences_Lines(Plotter_Preferences{}); }
  void Write(const std::vector<std::string>& lines) const {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    Engine_Test::Write_Text_File("p.set", text);
  }
  std::pair<bool, std::string> Read() const {
    bool error = false;
    std::string message;
    Read_Preferences_File("p.set", error, message);
    return {error, message};
  }
};

TEST_F(Preferences_File, WriteReadWriteGivesTheSame59LinesInTheFolderItCreates) {
  Plotter_Preferences& p = Preferences();
  p.Main_Width = 1024;
  p.Confirm_Exit = false;
  p.Text_Editor = "emacs -nw";
  p.Kestrano_Exe = "KestranoC";
  p.Console_Prefix = "konsole -e";
  p.Profile_Styles[11].Marker_Type = 7;
  p.Profile_Styles[3].Match_Colour = false;
  p.Title_Single = "One pattern";
  p.Excl_Colour = RGB(255, 255, 255);
  p.Contour_Colours[19] = 42;
  p.Hide_Negative = false;
  p.QuickView_Refl_Colour = 7;
  const Plotter_Preferences written = p;
  ASSERT_FALSE(fs::exists(scratch.Path() / ".qvx"));
  bool error = true;
  std::string message;
  Write_Preferences_File(error, message, "global");
  ASSERT_FALSE(error) << message;
  const std::vector<std::string> first = Engine_Test::Read_Lines(Global());
  ASSERT_EQ(first.size(), 59u);
  EXPECT_EQ(first[0], "<<<<< Preferences setting file (do not edit and modify) >>>>>");
  EXPECT_EQ(first[1], "Dravelin-2006 Version: 0.50 June 2013");
  EXPECT_EQ(first[3], " 1024  500   8571010  16711680  F");
  EXPECT_EQ(first[7].size(), 200u);  // the editor with its blanks
  EXPECT_EQ(first[13], "KestranoC");
  p = Plotter_Preferences{};
  Read_Preferences_File(Global().string(), error, message);
  ASSERT_FALSE(error) << message;
  EXPECT_EQ(Preferences_Lines(p), Preferences_Lines(written));
  Write_Preferences_File(error, message, "global");
  EXPECT_EQ(Engine_Test::Read_Lines(Global()), first);
}

TEST_F(Preferences_File, AnEarlierVersionsFileWithoutTheProgramLinesReads) {
  std::vector<std::string> lines = Default_Lines();
  lines[7] = "vi";
  lines.erase(lines.begin() + 13, lines.begin() + 15);
  Write(lines);
  Preferences().Kestrano_Exe = "KestranoW";
  const auto [error, message] = Read();
  EXPECT_FALSE(error) << message;
  EXPECT_EQ(Preferences().Text_Editor, "vi");
  EXPECT_EQ(Preferences().Kestrano_Exe, "KestranoW");
  EXPECT_EQ(Preferences().Console_Prefix, "xterm -e");
}

TEST_F(Preferences_File, EachTestedReadStopsWithItsMessage) {
  // (lines kept, or the line made unreadable, and the message).
  struct Case {
    int keep;     // lines kept from the top (0: all)
    int bad;      // the line (1-based) made unreadable (0: none)
    const char* message;
  } cases[] = {
      {-1, 0, "Error reading line 1 of header"},
      {1, 0, "Error reading line 2 of header"},
      {2, 0, "Error reading line 1 of main window preferences values"},
      {3, 0, "Error reading main window preferences values"},
      {0, 4, "Error reading main window preferences values"},
      {4, 0, "Error reading title section environment"},
      {12, 0, "Error reading enviroment preferences values"},
      {13, 0, "Error reading enviroment preferences values"},
      {15, 0, "Error reading title section profiles data"},
      {0, 17, "Error reading setting of profiles data"},
      {0, 28, "Error reading setting of profiles data"},
      {28, 0, "Error reading title section graphic 2D"},
      {0, 38, "Error reading graphic 2D preferences values"},
      {0, 43, "Error reading PRF preferences values"},
      {0, 48, "Error reading graphic 2D contour preferences values"},
      {0, 51, "Error reading graphic 3D preferences values"},
      {0, 55, "Error reading graphic 3D Surface preferences values"},
      {58, 0, "Error reading QuickView preferences values"},
      {0, 59, "Error reading QuickView preferences values"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message + std::string(" ") + std::to_string(c.keep) + "/" + std::to_string(c.bad));
    std::vector<std::string> lines = Default_Lines();
    if (c.keep == -1) lines.clear();
    if (c.keep > 0) lines.resize(c.keep);
    if (c.bad > 0) lines[c.bad - 1] = "   abc";
    Write(lines);
    const auto [error, message] = Read();
    EXPECT_TRUE(error);
    EXPECT_EQ(message, c.message);
  }
  bool error = false;
  std::string message;
  Read_Preferences_File("none.set", error, message);
  EXPECT_TRUE(error);
  EXPECT_EQ(message, "Unable to read setting file");
}

TEST_F(Preferences_File, UntestedLinesLeaveTheirValuesAndUnknownProgramsShiftTheLines) {
  std::vector<std::string> lines = Default_Lines();
  lines[32] = "       abc         1         1         1        99";  // line 33
  Write(lines);
  Preferences().Title_Colour = 5;
  Preferences().Title_Size = 6;
  auto [error, message] = Read();
  EXPECT_FALSE(error) << message;
  EXPECT_EQ(Preferences().Title_Colour, 5);
  EXPECT_EQ(Preferences().Title_Size, 6);
  // A program line that names neither refinement program is taken as the
  // prefix, and the lines after it one place late.
  lines = Default_Lines();
  lines[13] = "myrefiner";
  Write(lines);
  std::tie(error, message) = Read();
  EXPECT_TRUE(error);
  EXPECT_EQ(message, "Error reading setting of profiles data");
}

// Lines 17 to 28, the twelve profile rows: line and marker colours are
// red, blue, yellow, green, magenta and cyan at full strength, twice.
TEST_F(Preferences_File, TheProfileRowsDefaultToSixFullColoursTwice) {
  const std::vector<std::string> lines = Default_Lines();
  const char* const colours[] = {"     255", "16711680", "   65535",
                                 "   65280", "16711935", "16776960"};
  for (int row = 0; row < 12; ++row) {
    SCOPED_TRACE(row + 1);
    const std::string& line = lines[std::size_t(16 + row)];
    EXPECT_EQ(line.substr(2, 8), colours[row % 6]);   // the line's colour
    EXPECT_EQ(line.substr(32, 8), colours[row % 6]);  // its markers'
  }
}

TEST_F(Preferences_File, DefaultsRestoreTheGraphicFieldsOnly) {
  Plotter_Preferences& p = Preferences();
  p.Main_Width = 640;
  p.Text_Editor = "kate";
  p.Title_Multi = "mine";
  p.Profile_Styles[0].Line_Colour = 3;
  Set_Default_Preferences();
  EXPECT_EQ(p.Main_Width, 640);
  EXPECT_EQ(p.Text_Editor, "kate");
  EXPECT_EQ(p.Title_Multi, "Plot multi file");
  EXPECT_EQ(p.Profile_Styles[0].Line_Colour, RGB(255, 0, 0));
  EXPECT_EQ(p.Profile_Styles[7].Line_Colour, RGB(0, 0, 255));
  EXPECT_EQ(p.Contour_Colours[0], RGB(0, 0, 191));
}

}  // namespace
