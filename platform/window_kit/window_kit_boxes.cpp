// Message boxes and file selectors of the window kit.
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QScreen>
#include <QSpacerItem>

#include <algorithm>

#include "window_kit_internal.h"

namespace Window_Kit {
namespace Internal {

std::vector<QMessageBox::StandardButton> Box_Button_Order(Box_Buttons buttons) {
  switch (buttons) {
    case Box_Buttons::OK:
      return {QMessageBox::Ok};
    case Box_Buttons::OK_Cancel:
      return {QMessageBox::Ok, QMessageBox::Cancel};
    case Box_Buttons::Yes_No:
      return {QMessageBox::Yes, QMessageBox::No};
    case Box_Buttons::Yes_No_Cancel:
      return {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
    case Box_Buttons::Retry_Cancel:
      return {QMessageBox::Retry, QMessageBox::Cancel};
  }
  return {QMessageBox::Ok};
}

namespace {
constexpr Box_Buttons All_Box_Buttons[] = {Box_Buttons::OK, Box_Buttons::OK_Cancel,
                                           Box_Buttons::Yes_No, Box_Buttons::Yes_No_Cancel,
                                           Box_Buttons::Retry_Cancel};
struct Icon_Pair {
  Box_Icon kit;
  QMessageBox::Icon qt;
};
constexpr Icon_Pair Icons[] = {{Box_Icon::None, QMessageBox::NoIcon},
                               {Box_Icon::Stop, QMessageBox::Critical},
                               {Box_Icon::Question, QMessageBox::Question},
                               {Box_Icon::Exclamation, QMessageBox::Warning},
                               {Box_Icon::Information, QMessageBox::Information}};
}  // namespace

Box_Icon Kit_Icon(QMessageBox::Icon icon) {
  for (const auto& p : Icons) {
    if (p.qt == icon) return p.kit;
  }
  return Box_Icon::None;
}

std::optional<Box_Buttons> Kit_Buttons(QMessageBox::StandardButtons buttons) {
  for (Box_Buttons kind : All_Box_Buttons) {
    QMessageBox::StandardButtons set;
    for (auto b : Box_Button_Order(kind)) set |= b;
    if (set == buttons) return kind;
  }
  return std::nullopt;
}

int Pressed_Value(QMessageBox::StandardButton button) {
  switch (button) {
    case QMessageBox::Ok:
    case QMessageBox::Yes:
    case QMessageBox::Retry:
      return Pressed_Yes;
    case QMessageBox::No:
      return Pressed_No;
    default:
      return Pressed_Cancel;
  }
}

namespace {

QMessageBox::Icon Qt_Icon(Box_Icon icon) {
  for (const auto& p : Icons) {
    if (p.kit == icon) return p.qt;
  }
  return QMessageBox::NoIcon;
}

int last_box_button = Pressed_Cancel;

// The room a title bar takes beside its caption, in the caption font's
// line heights: the window icon and the minimise, maximise and close
// buttons, about two lines wide each.
constexpr int Title_Bar_Room = 8;

// A box of a short text is as wide as its caption: Qt leaves only a few
// pixels beside it, and a desktop's title bar, whose face is not known
// here (taken as the application's in bold), cut it short ("Infor...
// sage").  Never wider than the screen.
void Leave_Room_For_Caption(QMessageBox& box) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid || box.windowTitle().isEmpty()) return;
  QFont font = QApplication::font();
  font.setBold(true);
  const QFontMetrics metrics(font);
  int width = metrics.horizontalAdvance(box.windowTitle()) + Title_Bar_Room * metrics.height();
  if (const QScreen* screen = box.screen())
    width = std::min(width, screen->availableGeometry().width());
  const QMargins margins = grid->contentsMargins();
  width -= margins.left() + margins.right();
  if (width <= 0) return;
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                grid->rowCount(), 0, 1, grid->columnCount());
}

// "Data files|*.dat; *.int|All|*|" -> "Data files (*.dat *.int)", "All (*)".
QStringList Name_Filters(std::string_view filter) {
  QStringList parts = To_Q(filter).split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype k = 0; k + 1 < parts.size(); k += 2) {
    QStringList patterns;
    for (const QString& p : parts[k + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      QString t = p.trimmed();
      if (!t.isEmpty()) patterns << t;
    }
    if (patterns.isEmpty()) continue;
    filters << QStringLiteral("%1 (%2)").arg(parts[k].trimmed(), patterns.join(QLatin1Char(' ')));
  }
  return filters;
}

QStringList Run_File_Dialog(QFileDialog::FileMode file_mode, bool save, File_Mode mode,
                            std::string_view filter, std::string_view title,
                            std::string_view start) {
  Ensure_Started();
  QFileDialog dialog(Root(), To_Q(title));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(file_mode);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // A save selector asks before an existing file is chosen, unless the
  // program asks in its own words.
  if (mode == File_Mode::Save_Unasked) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (mode == File_Mode::Directory) dialog.setOption(QFileDialog::ShowDirsOnly);
  QStringList filters = Name_Filters(filter);
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  dialog.setProperty(Filter_Property, To_Q(filter));
  dialog.setProperty(Mode_Property, static_cast<int>(mode));
  QString from = To_Q(Trim_Right(start));
  dialog.setProperty(Start_Property, from);
  if (!from.isEmpty()) {
    QFileInfo info(from);
    if (info.isDir()) {
      dialog.setDirectory(from);
    } else {
      if (info.dir().exists()) dialog.setDirectory(info.dir());
      dialog.selectFile(info.fileName());
    }
  }
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles();
}

}  // namespace
}  // namespace Internal

using namespace Internal;

int Message_Box(Box_Buttons buttons, Box_Icon icon, std::string_view text, std::string_view title,
                int default_button) {
  Ensure_Started();
  QMessageBox box(Root());
  box.setWindowTitle(To_Q(Trim_Right(title)));
  box.setTextFormat(Qt::PlainText);
  box.setText(To_Q(Unix_Line_Ends(Trim_Right(text))));
  box.setIcon(Qt_Icon(icon));
  auto order = Box_Button_Order(buttons);
  QMessageBox::StandardButtons set;
  for (auto b : order) set |= b;
  box.setStandardButtons(set);
  if (default_button >= 1 && default_button <= static_cast<int>(order.size())) {
    box.setDefaultButton(order[static_cast<std::size_t>(default_button - 1)]);
  }
  Leave_Room_For_Caption(box);
  // The windows behind the box are brought up to date first: a box shown
  // by a computation on the GUI thread comes after changes that no loop
  // has served yet.
  Serve_Screen(false);
  box.exec();
  last_box_button = Pressed_Value(box.standardButton(box.clickedButton()));
  return last_box_button;
}

int Last_Box_Button() { return last_box_button; }

std::optional<std::string> Select_File(File_Mode mode, std::string_view filter,
                                       std::string_view title, std::string_view start) {
  const bool save = mode == File_Mode::Save || mode == File_Mode::Save_Unasked;
  QFileDialog::FileMode file_mode = QFileDialog::ExistingFile;
  if (save || mode == File_Mode::Open_Unchecked) file_mode = QFileDialog::AnyFile;
  if (mode == File_Mode::Directory) file_mode = QFileDialog::Directory;
  QStringList chosen = Run_File_Dialog(file_mode, save, mode, filter, title, start);
  if (chosen.isEmpty()) return std::nullopt;
  return From_Q(chosen.front());
}

std::vector<std::string> Select_Files(std::string_view filter, std::string_view title,
                                      std::string_view start) {
  QStringList chosen =
      Run_File_Dialog(QFileDialog::ExistingFiles, false, File_Mode::Open, filter, title, start);
  std::vector<std::string> names;
  for (const QString& c : chosen) names.push_back(From_Q(c));
  return names;
}

}  // namespace Window_Kit
