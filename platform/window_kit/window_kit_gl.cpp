// OpenGL panes of the window kit (QOpenGLWidget): the GL target, its
// messages and its picture, and whether the display can have them.
#include <QLoggingCategory>
#include <QOffscreenSurface>
#include <QOpenGLFramebufferObject>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QSurfaceFormat>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>
#include <optional>

#include "window_kit_internal.h"

namespace Window_Kit {
namespace Internal {
namespace {

// A compatibility context, so that the fixed-function pipeline the viewers
// use is there; depth for their scenes.
QSurfaceFormat Pane_Format() {
  QSurfaceFormat format;
  format.setVersion(2, 1);
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setDepthBufferSize(24);
  return format;
}

class GL_Pane : public Message_Pane<QOpenGLWidget, false> {
 public:
  explicit GL_Pane(int window) : Message_Pane(window) {
    setFormat(Pane_Format());
    // The frame stays in the pane's buffer until the program draws again.
    setUpdateBehavior(QOpenGLWidget::PartialUpdate);
  }

  bool Ready() const { return ready_ && context() && context()->isValid(); }
  std::function<void()> painter;
  std::unique_ptr<QOpenGLFramebufferObject> bitmap;  // the off-screen target, when one is made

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

// Qt's GL widget can be shown only on platforms that compose widgets
// through its GL back end; elsewhere (the offscreen platform, even where it
// has GLX) it only warns when it is made, and the first flush of its
// window then crashes.  That warning is the one word Qt gives of it, so a
// widget is made, never shown, with the warnings caught.
bool Widget_Warned = false;
QtMessageHandler Outer_Handler = nullptr;

void Catch_Widget_Warning(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtWarningMsg && text.startsWith(QStringLiteral("QOpenGLWidget"))) {
    Widget_Warned = true;
    return;
  }
  if (Outer_Handler) Outer_Handler(type, context, text);
}

bool Platform_Shows_GL_Widgets() {
  QLoggingCategory* category = QLoggingCategory::defaultCategory();
  const bool warnings_were_on = category->isWarningEnabled();
  category->setEnabled(QtWarningMsg, true);
  Widget_Warned = false;
  Outer_Handler = qInstallMessageHandler(Catch_Widget_Warning);
  {
    QWidget holder;
    QOpenGLWidget probe(&holder);
  }
  qInstallMessageHandler(Outer_Handler);
  category->setEnabled(QtWarningMsg, warnings_were_on);
  return !Widget_Warned;
}

bool Context_Can_Be_Made() {
  QOpenGLContext context;
  context.setFormat(Pane_Format());
  if (!context.create()) return false;
  QOffscreenSurface surface;
  surface.setFormat(context.format());
  surface.create();
  if (!surface.isValid() || !context.makeCurrent(&surface)) return false;
  context.doneCurrent();
  return true;
}

GL_Pane* GL_Of(int window) {
  Pane_Set* panes = Panes_Of(window);
  return panes ? dynamic_cast<GL_Pane*>(panes->gl.data()) : nullptr;
}

}  // namespace
}  // namespace Internal

using namespace Internal;

bool GL_Available() {
  Ensure_Started();
  static std::optional<bool> found;
  if (!found) found = Platform_Shows_GL_Widgets() && Context_Can_Be_Made();
  const bool available = *found && !GL_Refused;
  static bool told = false;
  if (!available && !told) {
    told = true;
    std::fprintf(stderr, "%.*s (Qt platform %s)\n", static_cast<int>(No_GL_Text.size()),
                 No_GL_Text.data(), qPrintable(QGuiApplication::platformName()));
  }
  return available;
}

bool Make_GL_Pane(int window) {
  if (!Window_Widget(window) || !GL_Available()) return false;
  auto* pane = new GL_Pane(window);
  Set_Window_Content(window, pane);
  Panes_Of(window)->gl = pane;
  return true;
}

bool Internal::Set_GL_Pane_Over(int window, QWidget* below) {
  if (!Window_Widget(window) || !GL_Available()) return false;
  auto* pane = new GL_Pane(window);
  auto* holder = new QWidget;
  auto* column = new QVBoxLayout(holder);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(pane, 1);
  column->addWidget(below, 0);
  Set_Window_Content(window, holder);
  Panes_Of(window)->gl = pane;
  return true;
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

bool Begin_GL_Bitmap(int window, int width, int height) {
  GL_Pane* pane = GL_Of(window);
  if (!pane || !pane->Ready() || width < 1 || height < 1) return false;
  pane->makeCurrent();
  pane->bitmap = std::make_unique<QOpenGLFramebufferObject>(
      width, height, QOpenGLFramebufferObject::CombinedDepthStencil);
  if (!pane->bitmap->isValid() || !pane->bitmap->bind()) {
    pane->bitmap.reset();
    return false;
  }
  return true;
}

bool End_GL_Bitmap(int window, std::string_view bmp_file) {
  GL_Pane* pane = GL_Of(window);
  if (!pane || !pane->bitmap) return false;
  pane->makeCurrent();
  pane->context()->functions()->glFinish();
  const QImage picture = pane->bitmap->toImage().convertToFormat(QImage::Format_RGB32);
  pane->bitmap->release();
  pane->bitmap.reset();
  pane->doneCurrent();
  return Write_Image(picture, bmp_file, "BMP");
}

bool GL_Picture(int window, std::vector<std::uint32_t>& cells, int& width, int& height) {
  GL_Pane* pane = GL_Of(window);
  if (!pane || !pane->Ready()) return false;
  Image_Cells(pane->grabFramebuffer(), cells, width, height);
  return width > 0 && height > 0;
}

}  // namespace Window_Kit
