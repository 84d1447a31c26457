// A display without OpenGL, as two kinds of machine give it: Qt's offscreen
// platform (this test run with QT_QPA_PLATFORM=offscreen) and an X display
// whose GL Qt cannot use (xvfb-run with QT_XCB_GL_INTEGRATION=none, as on a
// remote display without GLX).  The kit makes no GL pane there, and a
// window asked for one goes on showing and serving its messages: a GL
// widget made there crashed at the window's first flush.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/pixel_checks.h"
#include "support/test_files.h"
#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"

namespace wk = Window_Kit;
namespace seam = Window_Kit::Test_Seam;

// The suite is named after the display the build runs it on.
#ifndef DISPLAY_SUITE
#define DISPLAY_SUITE Offscreen_Display
#endif

namespace {

// Lets the window be laid out, exposed and flushed.
void Serve_A_While() {
  for (int k = 0; k < 20; ++k) wk::Wait_Message_For(10);
  while (wk::Poll_Message()) {
  }
}

TEST(DISPLAY_SUITE, NoGLPaneIsMadeAndTheWindowGoesOn) {
  seam::Clear_Records();
  const int w = wk::Open_Child_Window("Model", 200, 160);
  EXPECT_FALSE(wk::GL_Available());
  EXPECT_FALSE(wk::Make_GL_Pane(w));
  EXPECT_FALSE(wk::Has_GL_Pane(w));
  Serve_A_While();
  EXPECT_TRUE(wk::Window_Exists(w));
  EXPECT_FALSE(wk::Select_GL(w));
  wk::Show_GL(w);
  const auto dir = Test_Files::Temp_Dir("window_kit_no_gl");
  EXPECT_FALSE(wk::Save_GL_Png(w, (dir / "frame.png").string()));
  EXPECT_FALSE(std::filesystem::exists(dir / "frame.png"));
  EXPECT_EQ(seam::Grab_GL(w).width, 0);
  // The window's other panes are there as ever.
  wk::Make_Drawing_Pane(w);
  wk::Select_Drawing(w);
  wk::Set_Background(wk::Red);
  wk::Clear_Drawing();
  Serve_A_While();
  const seam::Image picture = seam::Grab_Drawing(w);
  ASSERT_GT(picture.width, 0);
  EXPECT_TRUE(Pixel_Checks::Pixel_Is(picture, picture.width / 2, picture.height / 2, wk::Red));
  wk::Close_Window(w);
  std::filesystem::remove_all(dir);
}

}  // namespace
