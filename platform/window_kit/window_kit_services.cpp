// The help viewer and the colour chooser of the window kit.
#include <QColorDialog>
#include <QFile>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>

#include "window_kit_internal.h"

namespace Window_Kit {
namespace Internal {
namespace {

// Shows help files in one child window, whose number is kept here and used again, and asks the
// user for a colour. Show_Help opens the file first, so a name that cannot be read returns 0 and
// leaves the window alone; a window closed since the last call is opened anew.
int help_window = 0;

}  // namespace
}  // namespace Internal

using namespace Internal;

int Show_Help(std::string_view file_name) {
  Ensure_Started();
  const QString name = To_Q(Trim_Right(file_name));
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly)) return 0;
  const QByteArray content = file.readAll();
  file.close();
  // 0 stands for no help window opened yet. It has its own test because 0 is also the number of
  // the main window, which may well exist.
  if (!Window_Exists(help_window) || help_window == 0) {
    help_window = Open_Child_Window("Help", 720, 640);
    auto* browser = new QTextBrowser;
    browser->setOpenExternalLinks(false);
    Set_Window_Content(help_window, browser);
  }
  auto* browser = Window_Widget(help_window)->findChild<QTextBrowser*>();
  if (!browser) return 0;
  const QFileInfo info(name);
  const QString suffix = info.suffix().toLower();
  if (suffix == QLatin1String("htm") || suffix == QLatin1String("html")) {
    // As a source, so that its links and pictures are found beside it.
    browser->setSource(QUrl::fromLocalFile(info.absoluteFilePath()), QTextDocument::HtmlResource);
  } else {
    browser->setPlainText(QString::fromUtf8(content));
  }
  // Read after the content is set; a text without a title falls back to its file name.
  const QString title = browser->documentTitle();
  Set_Window_Title(help_window, From_Q(title.isEmpty() ? info.fileName() : title));
  Window_Widget(help_window)->raise();
  return help_window;
}

std::optional<Colour> Choose_Colour(Colour initial, std::string_view title) {
  Ensure_Started();
  QColorDialog dialog(To_Q_Colour(initial), Root());
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  dialog.setWindowTitle(title.empty() ? QStringLiteral("Colour") : To_Q(title));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return From_Q_Colour(dialog.selectedColor());
}

}  // namespace Window_Kit
