// KestranoW on a real X server (xvfb-run, Qt's xcb platform): what the
// screen shows of the text pane, the stop box and the live plot, read back
// from the X server and held against each widget's own rendering.  The
// offscreen tests read the widgets' contents; these see whether the screen
// was ever given them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/tests/support/engine_test_support.h"
#include "os/os.h"
#include "support/kestrano_w_example.h"
#include "support/pixel_checks.h"
#include "text_math/file_units.h"
#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"
#include "windowed/sequential_windowed.h"
#include "windowed/windowed_main.h"

namespace {

namespace fs = std::filesystem;
namespace wk = Window_Kit;
namespace seam = Window_Kit::Test_Seam;
using namespace Windowed_Front_End;
using namespace Kestrano_W_Example;

// Where the pictures of a failed check are left (the test's own directory
// goes with it): the directory the test starts in.
const fs::path Start_Directory = fs::current_path();

void Keep_Picture(const seam::Image& image, const std::string& name) {
  seam::Write_Png(image, (Start_Directory / (name + ".png")).string());
}

// The example's control file, with the x coordinate of Na1 refined too:
// the atom sits on a centre of symmetry, where no intensity depends on it,
// so the normal matrix of cycle 1 is singular.
void Write_Singular_Example() {
  std::vector<std::string> lines = Engine_Test::Read_Lines(Example / "nacl.pcr");
  std::string text;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    std::string l = lines[k];
    if (l.find("!Number of refined parameters") != std::string::npos)
      l = "      12    !Number of refined parameters";
    if (k > 0 && lines[k - 1].starts_with("Na1 "))
      l = "                 121.00     0.00     0.00     0.00     0.00";
    text += l + "\n";
  }
  Engine_Test::Write_Text_File("nacl.pcr", text);
  fs::copy_file(Example / "nacl.dat", "nacl.dat", fs::copy_options::overwrite_existing);
}

long Colours_In(const seam::Image& image) {
  return static_cast<long>(
      std::set<std::uint32_t>(image.pixels.begin(), image.pixels.end()).size());
}

class Kestrano_W_Screen : public ::testing::Test {
 protected:
  Engine_Test::Scratch_Directory scratch;
  Engine_Test::Env_Setting home{"HOME", scratch.Path().string()};
  Engine_Test::Env_Setting installation{"KESTRANO", std::nullopt};
  void SetUp() override {
    seam::Clear_Records();
    ASSERT_TRUE(OS::Change_Directory(scratch.Path().string()));
  }
  void TearDown() override { File_Units::Close_All_Units(); }
};

// A singular matrix in cycle 1 stops the cycles with the "Stop/Warning
// Box": while it is up the screen shows it painted, with its text, and the
// text pane shows the run's lines up to the singular matrix.
TEST_F(Kestrano_W_Screen, TheStopBoxAndTheTextPaneArePaintedWhileTheBoxIsUp) {
  Write_Singular_Example();
  seam::Screen_Picture box, pane;
  std::vector<std::string> lines;
  seam::Queue_Box_Look([&] {
    box = seam::Grab_Box_On_Screen();
    pane = seam::Grab_Text_Pane_On_Screen(0);
    lines = wk::Pane_Lines(0);
  });
  // When the run has stopped, the pane still shows its last lines.
  seam::Screen_Picture after;
  seam::Script_Action([&] { after = seam::Grab_Text_Pane_On_Screen(0); });
  seam::Script_Menu_Command(Exit_Command);
  Windowed_Main({"nacl"});
  ASSERT_GE(seam::Shown_Boxes().size(), 1u);
  EXPECT_EQ(seam::Shown_Boxes()[0].title, "Stop/Warning Box");
  EXPECT_TRUE(Has(lines, "==> Singular matrix!!, problem with X_Na1_ph1 no.:"));
  ASSERT_GT(box.screen.width, 20);
  ASSERT_GT(pane.screen.width, 20);
  // The box: not a black rectangle, but its icon, text and button as it
  // renders them itself.
  EXPECT_GT(Colours_In(box.screen), 8);
  EXPECT_LT(Pixel_Checks::Pixels_Of(box.screen, wk::Black, 8),
            box.screen.width * box.screen.height / 4);
  EXPECT_LT(Pixel_Checks::Differing_Ink_Share(box), 0.05);
  // The pane: the lines it holds, scrolled to the last one, as on screen.
  EXPECT_LT(Pixel_Checks::Differing_Ink_Share(pane), 0.05);
  EXPECT_LT(Pixel_Checks::Differing_Ink_Share(after), 0.05);
  if (::testing::Test::HasFailure()) {
    Keep_Picture(box.screen, "kestrano_w_box_screen");
    Keep_Picture(box.own, "kestrano_w_box_own");
    Keep_Picture(pane.screen, "kestrano_w_pane_screen");
    Keep_Picture(pane.own, "kestrano_w_pane_own");
  }
}

// After a run that drew the live plot at every cycle, the screen shows the
// plot as the kit renders its figures itself: the same colour in every
// place (within a pixel), and none of the colours that exclusive-or
// drawing leaves where a curve moved between two cycles.  So again after
// a second run over the first one's picture, and after a zoom.
TEST_F(Kestrano_W_Screen, TheLivePlotOnTheScreenIsTheCleanDrawingOfTheCurrentCurves) {
  Copy_Example(".");
  std::vector<seam::Screen_Picture> pictures;
  const auto grab = [&] { pictures.push_back(seam::Grab_Drawing_On_Screen(0)); };
  seam::Script_Action(grab);
  seam::Script_Menu_Command(Run_Command);
  seam::Script_Action(grab);
  seam::Script_Action([] {
    const int w = wk::Drawing_Width(0), h = wk::Drawing_Height(0);
    Drag(
        0,
        {{w * 30 / 100, h * 10 / 100}, {w * 40 / 100, h * 50 / 100}, {w * 45 / 100, h * 80 / 100}});
  });
  seam::Script_Action(grab);
  seam::Script_Menu_Command(Exit_Command);
  Windowed_Main({"nacl"});
  ASSERT_EQ(pictures.size(), 3u);
  for (std::size_t k = 0; k < pictures.size(); ++k) {
    const seam::Screen_Picture& p = pictures[k];
    ASSERT_GT(p.screen.width, 100) << k;
    EXPECT_EQ(Pixel_Checks::Fringe_Pixels(p.screen), 0) << k;
    EXPECT_EQ(Pixel_Checks::Fringe_Pixels(p.own), 0) << k;
    EXPECT_EQ(Pixel_Checks::Differing_Classes(p.screen, p.own, 1), 0) << k;
    // The picture has the curves: red observed points, the blue difference
    // curve and the green marks.
    EXPECT_GT(Pixel_Checks::Pixels_Of(p.screen, wk::Red, 60), 100) << k;
    EXPECT_GT(Pixel_Checks::Pixels_Of(p.screen, wk::Blue, 60), 100) << k;
    if (::testing::Test::HasFailure()) {
      Keep_Picture(p.screen, "kestrano_w_plot_screen_" + std::to_string(k));
      Keep_Picture(p.own, "kestrano_w_plot_own_" + std::to_string(k));
    }
  }
}

// The dialog of a series ("Kestrano Sequential Options") is painted on the
// screen as it renders itself, with its labels and fields, whole on the
// screen; the series is then cancelled.
TEST_F(Kestrano_W_Screen, TheSequentialDialogIsPaintedWholeOnTheScreen) {
  Copy_Example(scratch.Path());
  seam::Screen_Picture dialog;
  seam::Queue_Dialog_Look(Sequential_Dialog,
                          [&] { dialog = seam::Grab_Dialog_On_Screen(Sequential_Dialog); });
  seam::Queue_Dialog_Answer({.dialog = Sequential_Dialog, .button = wk::Cancel_Button});
  seam::Script_Menu_Command(Sequential_Command);
  seam::Script_Menu_Command(Load_Command);
  seam::Script_Menu_Command(Exit_Command);
  Windowed_Main({});
  ASSERT_EQ(seam::Shown_Dialogs().size(), 1u);
  EXPECT_EQ(seam::Shown_Dialogs()[0].title, "Kestrano Sequential Options");
  ASSERT_GT(dialog.screen.width, 100);
  ASSERT_GT(dialog.screen.height, 100);
  EXPECT_EQ(dialog.screen.width, dialog.own.width);
  EXPECT_EQ(dialog.screen.height, dialog.own.height);
  EXPECT_GT(Colours_In(dialog.screen), 8);
  EXPECT_GT(Pixel_Checks::Ink_Pixels(dialog.screen), 500);
  EXPECT_LT(Pixel_Checks::Differing_Ink_Share(dialog), 0.05);
  if (::testing::Test::HasFailure()) {
    Keep_Picture(dialog.screen, "kestrano_w_sequential_screen");
    Keep_Picture(dialog.own, "kestrano_w_sequential_own");
  }
}

}  // namespace
