// OpenGL panes of the window kit on a real X server (xvfb-run) with Mesa's
// software renderer: a coloured triangle drawn by the fixed-function
// pipeline, read back by its pixels.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <filesystem>

#include "support/pixel_checks.h"
#include "support/test_files.h"
#include "window_kit/window_kit.h"
#include "window_kit/window_kit_test_seam.h"

namespace wk = Window_Kit;
namespace seam = Window_Kit::Test_Seam;
using Pixel_Checks::Differing_Pixels;
using Pixel_Checks::Pixel_Is;

namespace {

class GL_Test : public ::testing::Test {
 protected:
  void SetUp() override { seam::Clear_Records(); }
  void TearDown() override {
    for (int w : wk::Child_Windows()) wk::Close_Window(w);
    while (wk::Poll_Message()) {
    }
  }

  // A window with a GL pane of 200 x 160 pixels, waited for until its
  // context is there.
  int GL_Window() {
    int w = wk::Open_Child_Window("Model", 200, 160);
    EXPECT_TRUE(wk::Make_GL_Pane(w));
    for (int k = 0; k < 200 && !wk::Select_GL(w); ++k) wk::Wait_Message_For(10);
    EXPECT_TRUE(wk::Select_GL(w)) << "no GL context";
    return w;
  }
};

// Blue background; a red triangle over the lower left half of the pane
// (the corners (-1, -1), (1, -1) and (-1, 1) of the view); a green
// point-sized square near the top right corner, in front.
void Draw_Triangle() {
  glViewport(0, 0, 200, 160);
  glDisable(GL_LIGHTING);
  glEnable(GL_DEPTH_TEST);
  glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-1, 1, -1, 1, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glBegin(GL_TRIANGLES);
  glColor3f(1.0f, 0.0f, 0.0f);
  glVertex3f(-1.0f, -1.0f, 0.0f);
  glVertex3f(1.0f, -1.0f, 0.0f);
  glVertex3f(-1.0f, 1.0f, 0.0f);
  glEnd();
  glBegin(GL_QUADS);
  glColor3f(0.0f, 1.0f, 0.0f);
  glVertex3f(0.7f, 0.7f, 0.5f);
  glVertex3f(0.9f, 0.7f, 0.5f);
  glVertex3f(0.9f, 0.9f, 0.5f);
  glVertex3f(0.7f, 0.9f, 0.5f);
  glEnd();
}

void Expect_Triangle(const seam::Image& got) {
  ASSERT_EQ(got.width, 200);
  ASSERT_EQ(got.height, 160);
  EXPECT_TRUE(Pixel_Is(got, 10, 150, wk::Red));    // lower left
  EXPECT_TRUE(Pixel_Is(got, 60, 100, wk::Red));    // inside, near the middle
  EXPECT_TRUE(Pixel_Is(got, 190, 150, wk::Blue));  // lower right, outside
  EXPECT_TRUE(Pixel_Is(got, 110, 70, wk::Blue));   // past the long edge
  EXPECT_TRUE(Pixel_Is(got, 180, 16, wk::Green));  // the square, top right
  EXPECT_TRUE(Pixel_Is(got, 190, 4, wk::Blue));
}

TEST_F(GL_Test, APainterDrawsTheTriangleWheneverThePaneIsPainted) {
  int w = GL_Window();
  int painted = 0;
  wk::Set_GL_Painter(w, [&] {
    ++painted;
    Draw_Triangle();
  });
  Expect_Triangle(seam::Grab_GL(w));
  EXPECT_GE(painted, 1);
}

TEST_F(GL_Test, AFrameDrawnBetweenSelectAndShowStaysInThePane) {
  int w = GL_Window();
  ASSERT_TRUE(wk::Select_GL(w));
  Draw_Triangle();
  wk::Show_GL(w);
  while (wk::Poll_Message()) {
  }
  const seam::Image got = seam::Grab_GL(w);
  Expect_Triangle(got);

  // Its PNG picture reads back as grabbed.
  auto file = Test_Files::Temp_Dir("window_kit_gl") / "frame.png";
  ASSERT_TRUE(wk::Save_GL_Png(w, file.string()));
  auto read = seam::Read_Png(file.string());
  ASSERT_TRUE(read);
  EXPECT_EQ(Differing_Pixels(*read, got, 0), 0);
  std::filesystem::remove_all(file.parent_path());
}

TEST_F(GL_Test, APaneWithoutGLAndAClosedWindowRefuseTheGLTarget) {
  int w = wk::Open_Child_Window("Plot", 100, 100);
  wk::Make_Drawing_Pane(w);
  EXPECT_FALSE(wk::Has_GL_Pane(w));
  EXPECT_FALSE(wk::Select_GL(w));
  int g = GL_Window();
  EXPECT_TRUE(wk::Has_GL_Pane(g));
  wk::Close_Window(g);
  EXPECT_FALSE(wk::Select_GL(g));
  EXPECT_FALSE(wk::Save_GL_Png(g, "unused.png"));
}

// The seam refuses GL as a display without it does (the programs' tests
// see their answer to one here), until the records are cleared.
TEST_F(GL_Test, ARefusedDisplayHasNoGLPanesUntilTheRecordsAreCleared) {
  EXPECT_TRUE(wk::GL_Available());
  seam::Refuse_GL(true);
  EXPECT_FALSE(wk::GL_Available());
  const int w = wk::Open_Child_Window("Model", 200, 160);
  EXPECT_FALSE(wk::Make_GL_Pane(w));
  EXPECT_FALSE(wk::Has_GL_Pane(w));
  for (int k = 0; k < 20; ++k) wk::Wait_Message_For(10);
  EXPECT_FALSE(wk::Select_GL(w));
  seam::Clear_Records();
  EXPECT_TRUE(wk::GL_Available());
  const int g = GL_Window();
  ASSERT_TRUE(wk::Select_GL(g));
  Draw_Triangle();
  wk::Show_GL(g);
  while (wk::Poll_Message()) {
  }
  Expect_Triangle(seam::Grab_GL(g));
}

TEST_F(GL_Test, PointerAndWheelMessagesOfAGLPaneCarryPanePixels) {
  int w = GL_Window();
  while (wk::Poll_Message()) {
  }
  seam::Send_Mouse(w, seam::Mouse_Action::Press, 30, 40, wk::Left_Button);
  seam::Send_Mouse(w, seam::Mouse_Action::Move, 35, 44);
  seam::Send_Mouse(w, seam::Mouse_Action::Release, 35, 44, wk::Left_Button);
  seam::Send_Mouse(w, seam::Mouse_Action::Wheel_Away, 35, 44);
  seam::Send_Key(w, wk::Key_Up);
  std::vector<wk::Message> got;
  while (auto m = wk::Poll_Message()) {
    if (m->window == w && m->kind != wk::Message_Kind::Expose &&
        m->kind != wk::Message_Kind::Resize) {
      got.push_back(*m);
    }
  }
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0].kind, wk::Message_Kind::Mouse_Down);
  EXPECT_EQ(got[0].x, 30);
  EXPECT_EQ(got[0].y, 40);
  EXPECT_EQ(got[1].kind, wk::Message_Kind::Mouse_Move);
  EXPECT_EQ(got[2].kind, wk::Message_Kind::Mouse_Up);
  EXPECT_EQ(got[3].value, wk::Wheel_Away);
  EXPECT_EQ(got[4].kind, wk::Message_Kind::Key);
  EXPECT_EQ(got[4].value, wk::Key_Up);
}

}  // namespace
