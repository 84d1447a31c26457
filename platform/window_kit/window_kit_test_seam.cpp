// The window kit's test seam: an application-wide watcher that answers the
// modal windows the kit shows, and a script of user actions played whenever
// the program waits for a message.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "window_kit/window_kit_test_seam.h"
#include "window_kit_internal.h"

namespace Window_Kit::Test_Seam {
namespace {

using namespace Window_Kit::Internal;

struct Seam_State {
  std::deque<int> box_answers;
  std::deque<Dialog_Answer> dialog_answers;
  std::deque<std::optional<std::vector<std::string>>> file_answers;
  std::deque<std::function<void()>> script;
  std::vector<Box_Record> boxes;
  std::vector<Dialog_Record> dialogs;
  std::vector<File_Record> files;
  int unanswered = 0;
  int dry_waits = 0;
};

Seam_State& Seam() {
  static Seam_State state;
  return state;
}

// Runs `act` on the widget once the modal loop that shows it is running.
template <class W, class F>
void Later(W* widget, F act) {
  QPointer<W> guarded(widget);
  QTimer::singleShot(0, widget, [guarded, act] {
    if (guarded) act(guarded.data());
  });
}

void Answer_Box(QMessageBox* box) {
  auto& s = Seam();
  Box_Record r;
  r.title = From_Q(box->windowTitle());
  r.text = From_Q(box->text());
  r.icon = Kit_Icon(box->icon());
  r.buttons = Kit_Buttons(box->standardButtons()).value_or(Box_Buttons::OK);
  auto order = Box_Button_Order(r.buttons);
  if (QPushButton* d = box->defaultButton()) {
    auto standard = box->standardButton(d);
    for (std::size_t k = 0; k < order.size(); ++k) {
      if (order[k] == standard) r.default_button = static_cast<int>(k) + 1;
    }
  }
  s.boxes.push_back(r);

  QAbstractButton* press = nullptr;
  if (box->standardButtons() == QMessageBox::Ok) {
    press = box->button(QMessageBox::Ok);
  } else if (!s.box_answers.empty()) {
    int answer = s.box_answers.front();
    s.box_answers.pop_front();
    for (auto b : order) {
      if (Pressed_Value(b) == answer) press = box->button(b);
    }
  }
  if (!press) ++s.unanswered;
  QPointer<QAbstractButton> button(press);
  Later(box, [button](QMessageBox* b) {
    if (button) {
      button->click();
    } else {
      b->reject();
    }
  });
}

std::string Value_Text(const Field_Value& value) {
  if (auto* t = std::get_if<std::string>(&value)) return *t;
  if (auto* i = std::get_if<long long>(&value)) return std::to_string(*i);
  if (auto* r = std::get_if<double>(&value)) {
    char buffer[64];
    auto res = std::to_chars(buffer, buffer + sizeof buffer, *r);
    return std::string(buffer, res.ptr);
  }
  return std::get<bool>(value) ? "1" : "0";
}

int Value_Choice(const Field_Value& value) {
  if (auto* i = std::get_if<long long>(&value)) return static_cast<int>(*i);
  if (auto* b = std::get_if<bool>(&value)) return *b ? 1 : 0;
  return 0;
}

// Types or chooses a value in a field as the user would (the widget
// reports the change).
void Fill(QWidget* dialog, const Field_Entry& entry) {
  QWidget* w = dialog->findChild<QWidget*>(Field_Object_Name(entry.field));
  if (!w) return;
  if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    edit->setText(To_Q(Value_Text(entry.value)));
  } else if (auto* area = qobject_cast<QPlainTextEdit*>(w)) {
    area->setPlainText(To_Q(Value_Text(entry.value)));
  } else if (auto* check = qobject_cast<QCheckBox*>(w)) {
    auto* b = std::get_if<bool>(&entry.value);
    check->setChecked(b ? *b : Value_Choice(entry.value) != 0);
  } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
    combo->setCurrentIndex(Value_Choice(entry.value) - 1);
  } else if (auto* list = qobject_cast<QListWidget*>(w)) {
    int c = Value_Choice(entry.value);
    if (c >= 1 && c <= list->count()) list->item(c - 1)->setSelected(true);
  } else if (auto* group = w->findChild<QButtonGroup*>()) {
    if (QAbstractButton* b = group->button(Value_Choice(entry.value))) b->click();
  }
}

QPushButton* Dialog_Button(QWidget* dialog, int button) {
  return dialog->findChild<QPushButton*>(Field_Object_Name(button));
}

void Answer_Dialog(QDialog* dialog, int id) {
  auto& s = Seam();
  s.dialogs.push_back({id, From_Q(dialog->windowTitle())});
  std::optional<Dialog_Answer> answer;
  for (auto it = s.dialog_answers.begin(); it != s.dialog_answers.end(); ++it) {
    if (it->dialog == id) {
      answer = *it;
      s.dialog_answers.erase(it);
      break;
    }
  }
  if (!answer) ++s.unanswered;
  Later(dialog, [answer](QDialog* d) {
    if (!answer) {
      d->reject();
      return;
    }
    for (const auto& entry : answer->entries) Fill(d, entry);
    QPushButton* b = answer->button != 0 ? Dialog_Button(d, answer->button) : nullptr;
    if (b) {
      b->click();
    } else {
      d->reject();
    }
  });
}

void Answer_File_Selector(QFileDialog* selector) {
  auto& s = Seam();
  File_Record r;
  r.title = From_Q(selector->windowTitle());
  r.filter = From_Q(selector->property(Filter_Property).toString());
  r.mode = static_cast<File_Mode>(selector->property(Mode_Property).toInt());
  s.files.push_back(r);
  std::optional<std::vector<std::string>> answer;
  if (s.file_answers.empty()) {
    ++s.unanswered;
  } else {
    answer = s.file_answers.front();
    s.file_answers.pop_front();
  }
  Later(selector, [answer](QFileDialog* f) {
    if (!answer || answer->empty()) {
      f->reject();
      return;
    }
    if (answer->size() == 1) {
      f->selectFile(To_Q(answer->front()));
    } else {
      QStringList quoted;
      for (const auto& name : *answer) quoted << QLatin1Char('"') + To_Q(name) + QLatin1Char('"');
      if (auto* edit = f->findChild<QLineEdit*>()) edit->setText(quoted.join(QLatin1Char(' ')));
    }
    static_cast<QDialog*>(f)->accept();  // the selector's own check of the choice runs
  });
}

class Watcher : public QObject {
 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() != QEvent::Show || !object->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(object);
    if (!w->isWindow() || !w->isModal()) return false;
    if (auto* box = qobject_cast<QMessageBox*>(w)) {
      Answer_Box(box);
    } else if (auto* selector = qobject_cast<QFileDialog*>(w)) {
      Answer_File_Selector(selector);
    } else if (auto* dialog = qobject_cast<QDialog*>(w)) {
      QVariant id = dialog->property(Dialog_Id_Property);
      if (id.isValid()) Answer_Dialog(dialog, id.toInt());
    }
    return false;
  }
};

// The user's next move when the program waits with nothing pending.
bool Idle() {
  auto& s = Seam();
  if (!s.script.empty()) {
    auto action = std::move(s.script.front());
    s.script.pop_front();
    s.dry_waits = 0;
    action();
    return true;
  }
  if (++s.dry_waits > 3 || !Root()) {
    std::fputs("window kit test seam: the program waits for a message and the script is used up\n",
               stderr);
    std::abort();
  }
  Root()->close();
  return true;
}

// Offscreen windows cannot do everything a screen's can; Qt says so on
// every try, which is of no interest to a test.
QtMessageHandler qt_handler = nullptr;
void Quiet_Handler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.startsWith(QLatin1String("This plugin does not support"))) return;
  if (qt_handler) qt_handler(type, context, text);
}

void Install() {
  static bool done = false;
  if (done) return;
  done = true;
  qt_handler = qInstallMessageHandler(Quiet_Handler);
  qApp->installEventFilter(new Watcher);
  Set_Idle_Hook(Idle);
}

// The seam is in place as soon as a test that links it starts the kit (the
// hook is set before main); every seam routine starts the kit.
const bool installed_at_start = [] {
  Set_Start_Hook(Install);
  return true;
}();

}  // namespace

void Queue_Box_Answer(int button) {
  Ensure_Started();
  Seam().box_answers.push_back(button);
}

void Queue_Dialog_Answer(Dialog_Answer answer) {
  Ensure_Started();
  Seam().dialog_answers.push_back(std::move(answer));
}

void Queue_File_Answer(std::vector<std::string> files) {
  Ensure_Started();
  Seam().file_answers.emplace_back(std::move(files));
}

void Queue_File_Cancel() {
  Ensure_Started();
  Seam().file_answers.emplace_back(std::nullopt);
}

const std::vector<Box_Record>& Shown_Boxes() { return Seam().boxes; }
const std::vector<Dialog_Record>& Shown_Dialogs() { return Seam().dialogs; }
const std::vector<File_Record>& Shown_File_Selectors() { return Seam().files; }
int Unanswered_Count() { return Seam().unanswered; }

void Clear_Records() {
  Ensure_Started();
  Seam() = Seam_State{};
}

void Script_Menu_Command(int command) {
  Ensure_Started();
  Seam().script.push_back([command] {
    if (QAction* a = Command_Action(command)) a->trigger();
  });
}

void Script_Button(int dialog, int button) {
  Ensure_Started();
  Seam().script.push_back([dialog, button] {
    QWidget* d = Dialog_Widget(dialog);
    if (QPushButton* b = d ? Dialog_Button(d, button) : nullptr) b->click();
  });
}

void Script_Fill(int dialog, Field_Entry entry) {
  Ensure_Started();
  Seam().script.push_back([dialog, entry] {
    if (QWidget* d = Dialog_Widget(dialog)) Fill(d, entry);
  });
}

void Script_Close(int window) {
  Ensure_Started();
  Seam().script.push_back([window] {
    if (QWidget* w = Window_Widget(window)) w->close();
  });
}

void Script_Resize(int window, int width, int height) {
  Ensure_Started();
  Seam().script.push_back([window, width, height] {
    if (QWidget* w = Window_Widget(window)) w->resize(width, height);
  });
}

void Script_Action(std::function<void()> action) {
  Ensure_Started();
  Seam().script.push_back(std::move(action));
}

}  // namespace Window_Kit::Test_Seam

#if defined(__SANITIZE_ADDRESS__)
// LeakSanitizer asks every program for its own suppressions.  fontconfig,
// which Qt's font database loads once per process, keeps its configuration
// and pattern caches until the process ends; they are not leaks of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
