// The detection commands of the Calculations menu in the running program:
// dialogs 148 and 149 answered through the window kit's seam, the
// selections they fill and the files they write.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/tests/support/engine_test_support.h"
#include "plotter/dravelin/background_file.h"
#include "plotter/dravelin/fit_selection.h"
#include "plotter/dravelin/peak_commands.h"
#include "plotter/dravelin/peak_detection.h"
#include "plotter/dravelin/peak_lists.h"
#include "plotter/dravelin/root_window.h"
#include "plotter/dravelin/tests/dravelin_runs.h"
#include "plotter/dravelin/tests/dravelin_window_test.h"
#include "window_kit/window_kit_test_seam.h"

namespace {

namespace seam = Window_Kit::Test_Seam;
namespace fs = std::filesystem;
using namespace Dravelin;

class Dravelin_Peak_Commands : public Dravelin_Tests::Window_Test {
 protected:
  std::vector<float> find, truth;
  // The synthetic pattern as an XYDATA file in the scratch directory; its
  // reference positions kept.
  fs::path Pattern(const std::string& name) {
    std::string text = "XYDATA\nTITLE synthetic\n!\n!\n!\n!\n";  // the five header lines
    for (const std::string& line : Engine_Test::Read_Lines(Dravelin_Runs::Data / name)) {
      std::istringstream in(line);
      std::string key;
      if (std::isalpha(static_cast<unsigned char>(line[0]))) {
        in >> key;
        std::vector<float>& to = key == "FIND" ? find : key == "TRUE" ? truth : scrap;
        for (float v; in >> v;) to.push_back(v);
        continue;
      }
      float x, y;
      in >> x >> y;
      text += line.substr(0, line.find(' ', line.find(' ') + 1)) + " " + std::to_string(std::sqrt(y)) + "\n";
    }
    const fs::path file = scratch.Path() / (name.substr(0, name.size() - 4) + ".xy");
    Engine_Test::Write_Text_File(file, text);
    return file;
  }
  static std::vector<float> Peak_Positions() {
    const Peak_Table& t = Peaks();
    return {t.Peak_Pos.begin(), t.Peak_Pos.begin() + t.N_Peaks};
  }
  static void Expect_Near(const std::vector<float>& got, const std::vector<float>& want, float tolerance) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], tolerance) << "peak " << i;
  }

 private:
  std::vector<float> scrap;
};

// Peaks, then background points, over the whole plotted pattern: the
// peaks equal scipy's within one step, each command fills its own list
// and writes its own file, in the working directory.
TEST_F(Dravelin_Peak_Commands, PeakAndBackgroundDetectionFillTheSelectionsAndWriteTheFiles) {
  const fs::path file = Pattern("peak_search_resolved.txt");
  fs::path cwd;
  std::vector<float> peaks_after_background;
  int background_points = 0;
  seam::Script_Action([&] {
    cwd = fs::current_path();
    Detection_Settings() = Detection_Settings_Record{};
    Peaks().N_Peaks = 0;
    Background_Points().N_Bgr_Points = 0;
    seam::Queue_Dialog_Answer({.dialog = Peak_Detection_Dialog, .entries = {{Detect_Peak_Type, 1LL}}});
  });
  seam::Script_Menu_Command(40096);  // Peak detection > Enable
  seam::Script_Menu_Command(40092);
  seam::Script_Menu_Command(40097);
  seam::Script_Menu_Command(40138);  // Background > Enable
  seam::Script_Action([&] {
    EXPECT_FALSE(fs::exists(Background_Detection_File));
    seam::Queue_Dialog_Answer({.dialog = Background_Detection_Dialog,
                               .entries = {{Detect_Bkg_Threshold, 0.05}, {Detect_Iterations, 3LL}}});
  });
  seam::Script_Menu_Command(40159);
  seam::Script_Action([&] {
    peaks_after_background = Peak_Positions();
    background_points = Background_Points().N_Bgr_Points;
  });
  // "Clear all" of the peak detection empties the peak list.
  seam::Script_Menu_Command(40139);
  seam::Script_Menu_Command(40096);
  seam::Script_Menu_Command(40147);
  seam::Script_Action([&] { EXPECT_EQ(Peaks().N_Peaks, 0); });
  Run({file.string()});
  EXPECT_FALSE(Box_Was_Shown("peak")) << seam::Shown_Boxes().back().text;
  Expect_Near(peaks_after_background, find, 0.02f);
  const auto aps = Engine_Test::Read_Lines(cwd / Peak_Detection_File);
  ASSERT_EQ(aps.size(), 3 + find.size());
  EXPECT_EQ(aps[0].rfind("! Data file: ", 0), 0u);
  EXPECT_NE(aps[0].find("peak_search_resolved.xy"), std::string::npos);
  for (std::size_t i = 3; i < aps.size(); ++i) {
    EXPECT_EQ(aps[i].size(), 45u);
    EXPECT_NEAR(std::stof(aps[i].substr(0, 15)), find[i - 3], 0.02f);
  }
  const auto xy = Engine_Test::Read_Lines(cwd / Background_Detection_File);
  EXPECT_GE(background_points, 30);
  ASSERT_EQ(xy.size(), 3u + static_cast<std::size_t>(background_points));
  for (std::size_t i = 3; i < xy.size(); ++i) EXPECT_EQ(xy[i].size(), 30u);
}

// Cu doublets: the dialog's peak type drops the K-alpha2 companions and
// gives the fit its wavelengths; the settings stay for the next command.
// Cancel then changes neither the settings nor the list; a range of three
// points fails with the detection's message in the error box.
TEST_F(Dravelin_Peak_Commands, DoubletTypeCancelAndTooNarrowARange) {
  const fs::path file = Pattern("peak_search_doublets.txt");
  std::vector<float> after_cu, after_cancel, after_failure;
  Detection_Settings_Record settings;
  seam::Script_Action([&] {
    Detection_Settings() = Detection_Settings_Record{};
    Fit_Selection().Lambda1 = 0;
    seam::Queue_Dialog_Answer({.dialog = Peak_Detection_Dialog,
                               .entries = {{Detect_Peak_Type, 2LL}, {Detect_Shoulder_Threshold, 2.5}}});
  });
  seam::Script_Menu_Command(40096);
  seam::Script_Menu_Command(40092);
  seam::Script_Action([&] {
    after_cu = Peak_Positions();
    EXPECT_FLOAT_EQ(Fit_Selection().Lambda1, 1.54060f);
    EXPECT_FLOAT_EQ(Fit_Selection().Lambda2, 1.54439f);
    EXPECT_FLOAT_EQ(Fit_Selection().Ratio, 0.5f);
    seam::Queue_Dialog_Answer({.dialog = Peak_Detection_Dialog,
                               .entries = {{Detect_Peak_Type, 1LL}, {Detect_Peak_Threshold, 0.5}},
                               .button = Window_Kit::Cancel_Button});
  });
  seam::Script_Menu_Command(40092);
  seam::Script_Action([&] {
    after_cancel = Peak_Positions();
    settings = Detection_Settings();
    Root().View_X_Min = 50.0f;
    Root().View_X_Max = 50.05f;
    seam::Queue_Dialog_Answer({.dialog = Peak_Detection_Dialog});
  });
  seam::Script_Menu_Command(40092);
  seam::Script_Action([&] { after_failure = Peak_Positions(); });
  Run({file.string()});
  Expect_Near(after_cu, truth, 0.02f);
  EXPECT_EQ(after_cancel, after_cu);
  EXPECT_EQ(after_failure, after_cu);
  EXPECT_EQ(settings.Peak_Type, 2);
  EXPECT_FLOAT_EQ(settings.shoulder_threshold, 2.5f);
  EXPECT_FLOAT_EQ(settings.peak_threshold, 0.02f);
  EXPECT_FALSE(Box_Was_Shown("Cancelled"));
  EXPECT_TRUE(Box_Was_Shown("The number of determined background points is too low, peak search impossible!"));
}

}  // namespace
