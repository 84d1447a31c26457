// OpenGL panes of the window kit (QOpenGLWidget): the GL target, its
// messages and its picture.
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QSurfaceFormat>

#include "window_kit_internal.h"

namespace Window_Kit {
namespace Internal {
namespace {

class GL_Pane : public Message_Pane<QOpenGLWidget, false> {
 public:
  explicit GL_Pane(int window) : Message_Pane(window) {
    // A compatibility context, so that the fixed-function pipeline the
    // viewers use is there; depth for their scenes.
    QSurfaceFormat format;
    format.setVersion(2, 1);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    setFormat(format);
    // The frame stays in the pane's buffer until the program draws again.
    setUpdateBehavior(QOpenGLWidget::PartialUpdate);
  }

  bool Ready() const { return ready_ && context() && context()->isValid(); }
  std::function<void()> painter;

 protected:
  void initializeGL() override { ready_ = true; }
  void resizeGL(int, int) override {
    // A new size is a new buffer: without a painter the program must draw.
    if (!painter) Queue_Message({Message_Kind::Expose, window_, 0, 0, 0});
  }
  void paintGL() override {
    if (painter) painter();
  }

 private:
  bool ready_ = false;
};

GL_Pane* GL_Of(int window) {
  Pane_Set* panes = Panes_Of(window);
  return panes ? dynamic_cast<GL_Pane*>(panes->gl.data()) : nullptr;
}

}  // namespace
}  // namespace Internal

using namespace Internal;

void Make_GL_Pane(int window) {
  if (!Window_Widget(window)) return;
  auto* pane = new GL_Pane(window);
  Set_Window_Content(window, pane);
  Panes_Of(window)->gl = pane;
}

bool Has_GL_Pane(int window) { return GL_Of(window) != nullptr; }

void Set_GL_Painter(int window, std::function<void()> painter) {
  if (GL_Pane* pane = GL_Of(window)) {
    pane->painter = std::move(painter);
    pane->update();
  }
}

bool Select_GL(int window) {
  GL_Pane* pane = GL_Of(window);
  if (!pane || !pane->Ready()) return false;
  pane->makeCurrent();
  return true;
}

void Show_GL(int window) {
  GL_Pane* pane = GL_Of(window);
  if (!pane || !pane->Ready()) return;
  pane->makeCurrent();
  pane->context()->functions()->glFlush();
  pane->doneCurrent();
  pane->update();
}

bool Save_GL_Png(int window, std::string_view file_name) {
  GL_Pane* pane = GL_Of(window);
  if (!pane || !pane->Ready()) return false;
  return Write_Png(pane->grabFramebuffer(), file_name);
}

}  // namespace Window_Kit
