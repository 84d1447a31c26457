// The window kit's test seam: an application-wide watcher that answers the
// modal windows the kit shows, and a script of user actions played whenever
// the program waits for a message.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QColorDialog>
#include <QComboBox>
#include <QTabBar>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QListWidget>
#include <QMouseEvent>
#include <QOpenGLWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QSvgRenderer>
#include <QTabWidget>
#include <QToolBar>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <thread>
#include <tuple>

#include "window_kit/window_kit_test_seam.h"
#include "window_kit_internal.h"

namespace Window_Kit::Test_Seam {
namespace {

using namespace Window_Kit::Internal;

// Plays the user, so that a program of the kit can run under a test. Answers, looks and scripted
// actions wait in queues of one shared state; an event filter notices a modal window as it is
// shown, records it and posts its answer to run inside that window's own loop. When the program
// waits for a message the next scripted action is played, and once the script is used up the main
// window is closed. Other routines send pointer and key events, or read menus, fields, layouts and
// pixels back. An answer has to be queued before its window is shown.
struct Seam_State {
  std::deque<int> box_answers;
  std::deque<Dialog_Answer> dialog_answers;
  std::deque<std::optional<std::vector<std::string>>> file_answers;
  std::deque<std::optional<Colour>> colour_answers;
  std::deque<std::optional<std::string>> print_answers;
  std::deque<std::function<void()>> script;
  std::deque<std::function<void()>> polled_script;
  std::deque<std::function<void()>> pause_looks;
  std::vector<int> pauses;
  std::deque<std::pair<std::function<void()>, int>> box_looks;  // the look, its delay in ms
  // The looks at modal dialogs: the dialog, the look, its delay in ms.
  std::deque<std::tuple<int, std::function<void()>, int>> dialog_looks;
  // Set just while a box's look runs, so that Grab_Box_On_Screen knows which box is meant; null at
  // other times.
  QPointer<QMessageBox> looked_at;
  std::vector<Box_Record> boxes;
  std::vector<Dialog_Record> dialogs;
  std::vector<File_Record> files;
  std::vector<Colour_Record> colours;
  std::vector<std::string> prints;
  // The buttons Send_Mouse has pressed and not yet released. They carry over from call to call, so
  // that a move between a press and a release is reported as a drag.
  Qt::MouseButtons held = Qt::NoButton;
  // Windows that found no usable answer. A cancel queued on purpose does not count.
  int unanswered = 0;
  // Waits in a row that found the script empty; playing an action sets it back to 0.
  int dry_waits = 0;
  // A dialog shown again and again with no answer queued: a form that
  // stays open after its cancel waits for a button the test never queued.
  int dialog_unanswered = 0, unanswered_in_a_row = 0;
};

// Built at first use. Clear_Records assigns a fresh value into this same object, so references
// handed out by Shown_Boxes and its like stay valid but then show empty lists.
Seam_State& Seam() {
  static Seam_State state;
  return state;
}

// The next queued answer of a kind (each is a value or nullopt, a cancel);
// none queued counts the window as unanswered and cancels it too.
template <class Answer>
std::optional<Answer> Take_Answer(std::deque<std::optional<Answer>>& answers) {
  // Starts as nullopt, which is also what a queued cancel holds. The caller sees the same value
  // for a cancel and for an empty queue; the count of unanswered windows tells the two apart.
  std::optional<Answer> answer;
  if (answers.empty()) {
    ++Seam().unanswered;
  } else {
    answer.swap(answers.front());
    answers.pop_front();
  }
  return answer;
}

// Runs `act` on the widget once the modal loop that shows it is running.
template <class W, class F>
void Later(W* widget, F act) {
  QPointer<W> guarded(widget);
  // The watcher sees the Show event before exec has entered its loop, so closing the window right
  // there would come too early. A timer of 0 ms fires from the loop itself, and with the widget as
  // its context it is dropped if the widget is destroyed first.
  QTimer::singleShot(0, widget, [guarded, act] {
    if (guarded) act(guarded.data());
  });
}

// Records the box, chooses the button and posts the press. A box with OK alone takes nothing from
// the queue, so a test queues answers just for boxes with a choice. An answer that fits none of
// the box's buttons is still used up; the box then counts as unanswered and is rejected.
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
      // Counted from 1 in the kit's button order: when the second button is the default, k is 1
      // and 2 is recorded.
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
  // The box takes its size as it is shown, after this watcher has seen it.
  const std::size_t record = s.boxes.size() - 1;
  auto answer = [button, record](QMessageBox* b) {
    // Found by index and checked, because the list may have grown or been emptied by Clear_Records
    // between the show and this call; a pointer into the vector would not survive that.
    if (record < Seam().boxes.size()) Seam().boxes[record].width = b->width();
    if (button) {
      button->click();
    } else {
      b->reject();
    }
  };
  if (s.box_looks.empty()) {
    Later(box, answer);
    return;
  }
  // The button was settled above, before the look runs, so an answer queued by the look goes to a
  // later box. The box stays open and unpressed for the delay, then the look runs, then the press.
  std::function<void()> look = std::move(s.box_looks.front().first);
  const int milliseconds = s.box_looks.front().second;
  s.box_looks.pop_front();
  QPointer<QMessageBox> guarded(box);
  QTimer::singleShot(milliseconds, box, [guarded, look, answer] {
    if (!guarded) return;
    Seam().looked_at = guarded;
    look();
    Seam().looked_at = nullptr;
    answer(guarded.data());
  });
}

// The text a user would type for the value. A real gets the shortest digits that read back as the
// same number, whatever the locale: 0.1 gives "0.1" and 2.0 gives "2". A truth value gives "1" or
// "0".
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

// The value as a number, for spinners and sliders. Text goes through the kit's own parser, and
// text it gets no number from counts as 0.
double Value_Number(const Field_Value& value) {
  if (auto* i = std::get_if<long long>(&value)) return static_cast<double>(*i);
  if (auto* r = std::get_if<double>(&value)) return *r;
  if (auto* b = std::get_if<bool>(&value)) return *b ? 1.0 : 0.0;
  return Parse_Number(To_Q(std::get<std::string>(value)), false).value_or(0.0);
}

// The number of an item, counted from 1. Text and reals name no item and give 0, which a combo box
// in Fill turns into index -1, that is, no current item.
int Value_Choice(const Field_Value& value) {
  if (auto* i = std::get_if<long long>(&value)) return static_cast<int>(*i);
  if (auto* b = std::get_if<bool>(&value)) return *b ? 1 : 0;
  return 0;
}

// Types or chooses a value in a field as the user would (the widget
// reports the change).  A read-only edit, spinner or check box takes
// nothing, as it takes no typing or click of the user's; a read-only list
// still lets an item be chosen.
void Fill(QWidget* dialog, const Field_Entry& entry) {
  // Fields are found by the object name made from their number; an entry for a field the dialog
  // does not have is passed over without a word.
  QWidget* w = dialog->findChild<QWidget*>(Field_Object_Name(entry.field));
  if (!w) return;
  if (!qobject_cast<QAbstractItemView*>(w) &&
      Field_Read_Only(dialog->property(Dialog_Id_Property).toInt(), entry.field)) {
    return;
  }
  // Tried before the casts below: when it reports the choice as made, no other kind of widget is
  // considered.
  if (Select_Tree_Item(w, Value_Choice(entry.value))) return;
  if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    // This raises textChanged but not editingFinished. A test that needs the field to be left as
    // well follows with End_Edit or Script_End_Edit.
    edit->setText(To_Q(Value_Text(entry.value)));
  } else if (auto* area = qobject_cast<QPlainTextEdit*>(w)) {
    area->setPlainText(To_Q(Value_Text(entry.value)));
  } else if (auto* check = qobject_cast<QCheckBox*>(w)) {
    auto* b = std::get_if<bool>(&entry.value);
    // A truth value is taken as it is; a whole number checks the box when it is not 0.
    check->setChecked(b ? *b : Value_Choice(entry.value) != 0);
  } else if (auto* spin = qobject_cast<QSpinBox*>(w)) {
    spin->setValue(static_cast<int>(Value_Number(entry.value)));
  } else if (auto* real = qobject_cast<QDoubleSpinBox*>(w)) {
    real->setValue(Value_Number(entry.value));
  } else if (auto* slider = qobject_cast<QSlider*>(w)) {
    slider->setValue(static_cast<int>(Value_Number(entry.value)));
  } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
    // The kit counts items from 1 and Qt from 0: choice 3 becomes index 2.
    combo->setCurrentIndex(Value_Choice(entry.value) - 1);
  } else if (auto* bar = qobject_cast<QTabBar*>(w)) {
    // A greyed tab cannot be chosen.
    const int c = Value_Choice(entry.value);
    if (c >= 1 && c <= bar->count() && bar->isTabEnabled(c - 1)) bar->setCurrentIndex(c - 1);
  } else if (auto* list = qobject_cast<QListWidget*>(w)) {
    int c = Value_Choice(entry.value);
    // The range test above matters, since item() returns null for a row that does not exist.
    if (c >= 1 && c <= list->count()) list->item(c - 1)->setSelected(true);
  } else if (auto* group = w->findChild<QButtonGroup*>()) {
    // The buttons' ids in the group are the item numbers. A click, rather than setting the state,
    // sends the clicked signal and has no effect on a disabled button.
    if (QAbstractButton* b = group->button(Value_Choice(entry.value))) b->click();
  }
}

// Types or chooses a value in a grid cell as the user would.
void Fill_Cell(QWidget* dialog, const Cell_Entry& entry) {
  auto* table = dialog->findChild<QTableWidget*>(Field_Object_Name(entry.field));
  if (!table) return;
  // Rows and columns count from 1 in an entry and from 0 in the table: row 1, column 2 is cell (0,
  // 1). A list placed in the cell comes before the cell's item, and a cell with neither is left
  // alone.
  const int r = entry.row - 1;
  const int c = entry.column - 1;
  if (auto* combo = qobject_cast<QComboBox*>(table->cellWidget(r, c))) {
    combo->setCurrentIndex(Value_Choice(entry.value) - 1);
  } else if (QTableWidgetItem* item = table->item(r, c)) {
    if (auto* b = std::get_if<bool>(&entry.value)) {
      // A truth value sets the check mark of the cell; any other value replaces its text.
      item->setCheckState(*b ? Qt::Checked : Qt::Unchecked);
    } else {
      item->setText(To_Q(Value_Text(entry.value)));
    }
  }
}

QPushButton* Dialog_Button(QWidget* dialog, int button) {
  return dialog->findChild<QPushButton*>(Field_Object_Name(button));
}

// Takes the oldest answer queued for this dialog and leaves those for others in place. Order
// therefore matters among the answers for one dialog, not between dialogs, which helps when one
// dialog opens another.
std::optional<Dialog_Answer> Take_Dialog_Answer(int id) {
  auto& s = Seam();
  for (auto it = s.dialog_answers.begin(); it != s.dialog_answers.end(); ++it) {
    if (it->dialog == id) {
      Dialog_Answer answer = *it;
      s.dialog_answers.erase(it);
      return answer;
    }
  }
  return std::nullopt;
}

// Fills the fields and presses the button; a dialog that stays open after
// the press (its handler went on) takes the next answer queued for it.
void Apply_Dialog_Answer(QDialog* dialog, int id, std::optional<Dialog_Answer> answer) {
  // The answer is applied in a fixed order: the look first, so that it sees the fields as the
  // program set them, then the fields, then the grid cells, then the button.
  Later(dialog, [id, answer](QDialog* d) {
    if (!answer) {
      d->reject();
      return;
    }
    if (answer->look) answer->look();
    for (const auto& entry : answer->entries) Fill(d, entry);
    for (const auto& cell : answer->cells) Fill_Cell(d, cell);
    // Button 0, or a number the dialog has no push button for, rejects the dialog. Its fields have
    // been filled by then, so their change handlers have run.
    QPushButton* b = answer->button != 0 ? Dialog_Button(d, answer->button) : nullptr;
    if (!b) {
      d->reject();
      return;
    }
    // The press may close the dialog and even destroy it, so it is touched again only through this
    // guard.
    QPointer<QDialog> guard(d);
    b->click();
    if (!guard || !guard->isVisible()) return;
    if (std::optional<Dialog_Answer> next = Take_Dialog_Answer(id)) {
      // Recorded as a further showing, since no new Show event comes for a dialog that stayed
      // open. The next answer goes through Later again, so the handler of this press has returned
      // before it is applied. With no answer left the dialog stays open and is not counted.
      Seam().dialogs.push_back({id, From_Q(guard->windowTitle())});
      Apply_Dialog_Answer(guard, id, next);
    }
  });
}

// Records the dialog, takes its answer and posts it, after a look if one is queued for this
// dialog. Without an answer the dialog is rejected, and the loop guard below counts it.
void Answer_Dialog(QDialog* dialog, int id) {
  auto& s = Seam();
  s.dialogs.push_back({id, From_Q(dialog->windowTitle())});
  std::optional<Dialog_Answer> answer = Take_Dialog_Answer(id);
  if (answer) {
    s.unanswered_in_a_row = 0;
  } else {
    ++s.unanswered;
    // Counts showings of the same dialog without an answer. Another unanswered dialog starts again
    // at 1, and an answered dialog sets the count to 0. The 51st in a row ends the process with a
    // message, where the test would otherwise run for ever.
    s.unanswered_in_a_row = s.dialog_unanswered == id ? s.unanswered_in_a_row + 1 : 1;
    s.dialog_unanswered = id;
    if (s.unanswered_in_a_row > 50) {
      std::fprintf(stderr,
                   "window kit test seam: dialog %d is shown again and again after its cancel "
                   "and no answer is queued for it\n",
                   id);
      std::abort();
    }
  }
  // The first look queued for this dialog is used, whether or not an answer was found, so a dialog
  // about to be rejected can be looked at too.
  const auto look = std::find_if(s.dialog_looks.begin(), s.dialog_looks.end(),
                                 [id](const auto& l) { return std::get<0>(l) == id; });
  if (look == s.dialog_looks.end()) {
    Apply_Dialog_Answer(dialog, id, answer);
    return;
  }
  std::function<void()> see = std::move(std::get<1>(*look));
  const int milliseconds = std::get<2>(*look);
  s.dialog_looks.erase(look);
  // The answer is already taken and held by the timer's call. The look may close or destroy the
  // dialog, hence the second test of the guard before the answer is applied.
  QPointer<QDialog> guarded(dialog);
  QTimer::singleShot(milliseconds, dialog, [guarded, id, see, answer] {
    if (!guarded) return;
    see();
    if (guarded) Apply_Dialog_Answer(guarded.data(), id, answer);
  });
}

// Picks the files and confirms; a selector that stays open after the
// confirmation (its question whether to replace a file answered No) takes
// the next answer queued for a selector, as the user then picks another
// file or cancels.
void Apply_File_Answer(QFileDialog* f, const std::optional<std::vector<std::string>>& answer) {
  // An empty list of files is treated as a cancel.
  if (!answer || answer->empty()) {
    f->reject();
    return;
  }
  if (answer->size() == 1) {
    f->selectFile(To_Q(answer->front()));
  } else {
    // Several files are typed into the name field, each in quotes as the selector expects: a.txt
    // and b.txt become "a.txt" "b.txt".
    QStringList quoted;
    for (const auto& name : *answer) quoted << QLatin1Char('"') + To_Q(name) + QLatin1Char('"');
    if (auto* edit = f->findChild<QLineEdit*>()) edit->setText(quoted.join(QLatin1Char(' ')));
  }
  QPointer<QFileDialog> guard(f);
  // QFileDialog makes accept protected, while QDialog has it public. The cast gets past that, and
  // the virtual call still runs the file dialog's own version.
  static_cast<QDialog*>(f)->accept();  // the selector's own check of the choice runs
  // Each round takes one more answer. When the queue is empty Take_Answer gives nothing, the
  // selector is rejected and the rounds end.
  if (guard && guard->isVisible()) Apply_File_Answer(guard, Take_Answer(Seam().file_answers));
}

void Answer_File_Selector(QFileDialog* selector) {
  auto& s = Seam();
  File_Record r;
  r.title = From_Q(selector->windowTitle());
  // The filter, the mode and the starting place are read from properties carried by the selector,
  // not from the state of its widgets.
  r.filter = From_Q(selector->property(Filter_Property).toString());
  r.mode = static_cast<File_Mode>(selector->property(Mode_Property).toInt());
  r.start = From_Q(selector->property(Start_Property).toString());
  s.files.push_back(r);
  const std::optional<std::vector<std::string>> answer = Take_Answer(s.file_answers);
  Later(selector, [answer](QFileDialog* f) { Apply_File_Answer(f, answer); });
}

// Records the title and the colour the chooser opened with, then posts the answer. The current
// colour must be set before accept, because accept makes it the selected colour, which
// Choose_Colour reads.
void Answer_Colour_Chooser(QColorDialog* chooser) {
  auto& s = Seam();
  s.colours.push_back({From_Q(chooser->windowTitle()), From_Q_Colour(chooser->currentColor())});
  const std::optional<Colour> answer = Take_Answer(s.colour_answers);
  Later(chooser, [answer](QColorDialog* c) {
    if (!answer) {
      c->reject();
      return;
    }
    c->setCurrentColor(To_Q_Colour(*answer));
    c->accept();
  });
}

// An answer is the name of a PDF file; printing then goes to that file and needs no printer. A
// cancel or an empty queue rejects the dialog.
void Answer_Print_Dialog(QPrintDialog* dialog) {
  auto& s = Seam();
  s.prints.push_back(From_Q(dialog->windowTitle()));
  const std::optional<std::string> answer = Take_Answer(s.print_answers);
  Later(dialog, [answer](QPrintDialog* d) {
    if (!answer) {
      d->reject();
      return;
    }
    d->printer()->setOutputFormat(QPrinter::PdfFormat);
    d->printer()->setOutputFileName(To_Q(*answer));
    // Past the dialog's own accept, which would take its widgets' printer
    // settings over the file chosen here.
    d->done(QDialog::Accepted);
  });
}

// Installed on the application, so it is offered the events of every object there; it reacts to
// modal windows being shown and lets the event go on by returning false. A window hidden and shown
// again is answered and recorded again. Dialogs that are not modal pass by here and are worked by
// script actions instead.
class Watcher : public QObject {
 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() != QEvent::Show || !object->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(object);
    if (!w->isWindow() || !w->isModal()) return false;
    // The special kinds come first because each of them is a QDialog too and would otherwise end
    // in the last branch.
    if (auto* box = qobject_cast<QMessageBox*>(w)) {
      Answer_Box(box);
    } else if (auto* selector = qobject_cast<QFileDialog*>(w)) {
      Answer_File_Selector(selector);
    } else if (auto* chooser = qobject_cast<QColorDialog*>(w)) {
      Answer_Colour_Chooser(chooser);
    } else if (auto* print = qobject_cast<QPrintDialog*>(w)) {
      Answer_Print_Dialog(print);
    } else if (auto* dialog = qobject_cast<QDialog*>(w)) {
      QVariant id = dialog->property(Dialog_Id_Property);
      // A dialog without the kit's number has no answer queue of its own and is left to itself.
      if (id.isValid()) Answer_Dialog(dialog, id.toInt());
    }
    return false;
  }
};

// The user's next move when the program waits with nothing pending.
bool Idle() {
  auto& s = Seam();
  if (!s.script.empty()) {
    // Taken off the queue before it runs: the action may open a modal window or make the program
    // wait again, which comes back into this function and must find the following action at the
    // front.
    auto action = std::move(s.script.front());
    s.script.pop_front();
    s.dry_waits = 0;
    action();
    return true;
  }
  // With the script used up, the first three waits close the main window, giving the program
  // several chances to end, for example after a question on closing. The fourth wait in a row
  // aborts, as does the first when there is no main window.
  if (++s.dry_waits > 3 || !Root()) {
    std::fputs("window kit test seam: the program waits for a message and the script is used up\n",
               stderr);
    std::abort();
  }
  Root()->close();
  return true;
}

// The user's next move while the program polls (it waits for another
// program and serves its windows meanwhile).
void Polled() {
  auto& s = Seam();
  // An empty script is no error here, unlike in Idle: a program that polls goes on by itself.
  if (s.polled_script.empty()) return;
  auto action = std::move(s.polled_script.front());
  s.polled_script.pop_front();
  action();
}

// Offscreen windows cannot do everything a screen's can; Qt says so on
// every try, which is of no interest to a test.
QtMessageHandler qt_handler = nullptr;
// Drops messages with this one beginning and hands the others to the handler that was in place
// before Install.
void Quiet_Handler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.startsWith(QLatin1String("This plugin does not support"))) return;
  if (qt_handler) qt_handler(type, context, text);
}

// Puts the filter, the message handler and the hooks in place once per process. A second run would
// make Quiet_Handler its own predecessor, and it would call itself without end.
void Install() {
  static bool done = false;
  if (done) return;
  done = true;
  qt_handler = qInstallMessageHandler(Quiet_Handler);
  qApp->installEventFilter(new Watcher);
  Set_Idle_Hook(Idle);
  Set_Poll_Hook(Polled);
  // The hook does not sleep. It notes the length asked for, serves pending events and plays one
  // look, so a test sees the pauses without spending their time.
  Set_Pause_Hook([](int milliseconds) {
    Seam().pauses.push_back(milliseconds);
    // User input stays queued during a pause, so the program does not receive it in the middle of
    // its work.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (!Seam().pause_looks.empty()) {
      // Removed from the queue before it is called, so that the look may itself queue the next
      // one.
      const std::function<void()> look = std::move(Seam().pause_looks.front());
      Seam().pause_looks.pop_front();
      look();
    }
    return true;
  });
}

// The seam is in place as soon as a test that links it starts the kit (the
// hook is set before main); every seam routine starts the kit.
const bool installed_at_start = [] {
  Set_Start_Hook(Install);
  return true;
}();

}  // namespace

void Queue_Pause_Look(std::function<void()> look) {
  Ensure_Started();
  Seam().pause_looks.push_back(std::move(look));
}

const std::vector<int>& Pauses_Taken() { return Seam().pauses; }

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

// The program gets the same result as with no answer queued, but Unanswered_Count does not rise.
void Queue_File_Cancel() {
  Ensure_Started();
  Seam().file_answers.emplace_back(std::nullopt);
}

// These are the live lists, which go on growing as windows are shown. Copy one to keep it beyond
// Clear_Records.
const std::vector<Box_Record>& Shown_Boxes() { return Seam().boxes; }
const std::vector<Dialog_Record>& Shown_Dialogs() { return Seam().dialogs; }
const std::vector<File_Record>& Shown_File_Selectors() { return Seam().files; }
const std::vector<Colour_Record>& Shown_Colour_Choosers() { return Seam().colours; }
const std::vector<std::string>& Shown_Print_Dialogs() { return Seam().prints; }

void Queue_Colour_Answer(std::optional<Colour> colour) {
  Ensure_Started();
  Seam().colour_answers.push_back(colour);
}

void Queue_Print_Answer(std::optional<std::string> pdf_file) {
  Ensure_Started();
  Seam().print_answers.push_back(std::move(pdf_file));
}
int Unanswered_Count() { return Seam().unanswered; }

// Starts a test afresh: queues, scripts, records, counts and held buttons go together, so call it
// before queuing anything. The drawing switches further down and the setting that ignores real
// pointer events keep their values.
void Clear_Records() {
  Ensure_Started();
  Seam() = Seam_State{};
  GL_Refused = false;
  // Qualified because the seam has a routine of the same name, which returns a pair by value and
  // cannot be assigned through.
  Internal::Last_Hardcopy_Size() = {};
  Internal::Hardcopy_Size_Setting() = {};
}

void Refuse_GL(bool refused) { GL_Refused = refused; }

// The command is looked up when the action is played, not when it is queued, so its menu may be
// made in between. A command that does not exist by then uses up its turn without effect.
void Script_Menu_Command(int command) {
  Ensure_Started();
  Seam().script.push_back([command] { Click_Menu_Command(command); });
}

void Click_Menu_Command(int command) {
  if (QAction* a = Command_Action(command)) a->trigger();
}

void Resize_Window(int window, int width, int height) {
  if (QWidget* w = Window_Widget(window)) w->resize(width, height);
}

// Posted to the application object, so it runs the next time events are delivered, also inside a
// modal loop. A scripted action, by contrast, waits until the program has nothing pending.
void Act_When_Served(std::function<void()> action) {
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(action), Qt::QueuedConnection);
}

namespace {
// Window 0 is the main window, whose commands are looked up by number alone; a child window's tool
// bar has actions of its own.
QAction* Window_Tool_Action(int window, int command) {
  return window == 0 ? Command_Action(command) : Child_Tool_Action(window, command);
}
Image Image_Of(const QImage& picture) {
  Image out;
  Image_Cells(picture, out.pixels, out.width, out.height);
  return out;
}
}  // namespace

Image Tool_Button_Picture(int window, int command) {
  QAction* a = Window_Tool_Action(window, command);
  QWidget* w = Window_Widget(window);
  if (!a || !w || a->icon().isNull()) return {};
  // The size used when no tool bar of the window holds the action; otherwise the bar's icon size
  // decides, so that the picture is the one the button shows.
  QSize size(16, 16);
  for (QToolBar* bar : w->findChildren<QToolBar*>())
    if (bar->actions().contains(a)) size = bar->iconSize();
  return Image_Of(a->icon().pixmap(size).toImage());
}

std::string Tool_Button_Tip(int window, int command) {
  const QAction* a = Window_Tool_Action(window, command);
  return a ? From_Q(a->toolTip()) : std::string();
}

std::string Tool_Button_Hint(int window, int command) {
  const QAction* a = Window_Tool_Action(window, command);
  return a ? From_Q(a->statusTip()) : std::string();
}

// The number is tried as a window first and as a dialog second. The corner is that of the frame,
// title bar included; (0, 0) is also the result when neither exists.
std::pair<int, int> Window_Corner(int window) {
  const QWidget* w = Window_Widget(window);
  if (!w) w = Dialog_Widget(window);
  if (!w) return {0, 0};
  const QPoint at = w->frameGeometry().topLeft();
  return {at.x(), at.y()};
}

bool Window_Stays_On_Top(int window) {
  const QWidget* w = Window_Widget(window);
  return w && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

// Applies to a dialog that is, or lies inside, the main window's central widget; any other gives
// an empty record. The four pairs are the present size, the size the layout wishes for, the least
// size, and the room in the central widget.
Embedded_Sizes Embedded_Dialog_Sizes(int dialog) {
  QWidget* d = Dialog_Widget(dialog);
  QMainWindow* root = Root();
  QWidget* client = root ? root->centralWidget() : nullptr;
  if (!d || !client || (d != client && !client->isAncestorOf(d))) return {};
  // Layout requests are posted events, so sizes read before they are delivered could be out of
  // date.
  QCoreApplication::sendPostedEvents();
  if (QLayout* l = root->layout()) l->activate();
  const QSize own = d->sizeHint(), least = d->minimumSizeHint();
  return {d->width(),    d->height(),    own.width(),     own.height(),
          least.width(), least.height(), client->width(), client->height()};
}

bool Window_Maximisable(int window) {
  const QWidget* w = Window_Widget(window);
  if (!w) return false;
  // Without hints of its own a window has the window system's frame, with
  // its maximise button.
  const Qt::WindowFlags f = w->windowFlags();
  return !f.testFlag(Qt::CustomizeWindowHint) || f.testFlag(Qt::WindowMaximizeButtonHint);
}

// Both signs are needed: no maximise button, and a least size equal to the greatest.
bool Window_Fixed_Size(int window) {
  const QWidget* w = Window_Widget(window);
  return w && !Window_Maximisable(window) && w->minimumSize() == w->maximumSize();
}

// A button's icon is tried before a label's picture. A field with neither, or with an empty one,
// gives an empty image.
Image Field_Picture(int dialog, int field) {
  QWidget* d = Dialog_Widget(dialog);
  if (auto* button = d ? d->findChild<QAbstractButton*>(Field_Object_Name(field)) : nullptr) {
    if (button->icon().isNull()) return {};
    return Image_Of(button->icon().pixmap(button->iconSize()).toImage());
  }
  auto* label = d ? d->findChild<QLabel*>(Field_Object_Name(field)) : nullptr;
  if (!label || label->pixmap().isNull()) return {};
  return Image_Of(label->pixmap().toImage());
}

std::string Field_Tip(int dialog, int field) {
  QWidget* d = Dialog_Widget(dialog);
  QWidget* w = d ? d->findChild<QWidget*>(Field_Object_Name(field)) : nullptr;
  return w ? From_Q(w->toolTip()) : std::string();
}

namespace {
// The item number is the button's id in the group, the same number Fill clicks by.
QAbstractButton* Field_Item_Button(int dialog, int field, int item) {
  QWidget* w = Field_Widget(dialog, field);
  auto* group = w ? w->findChild<QButtonGroup*>() : nullptr;
  return group ? group->button(item) : nullptr;
}
}  // namespace

Image Field_Item_Picture(int dialog, int field, int item) {
  QAbstractButton* b = Field_Item_Button(dialog, field, item);
  if (!b || b->icon().isNull()) return {};
  return Image_Of(b->icon().pixmap(b->iconSize()).toImage());
}

std::string Field_Item_Tip(int dialog, int field, int item) {
  QAbstractButton* b = Field_Item_Button(dialog, field, item);
  return b ? From_Q(b->toolTip()) : std::string();
}

// True when the button is visible and lies wholly within its bar. In a bar 200 pixels wide, a
// button 24 wide at x = 190 ends at 213 and does not count.
bool Tool_Button_Reachable(int window, int command) {
  QAction* a = Window_Tool_Action(window, command);
  QWidget* w = Window_Widget(window);
  if (!a || !w) return false;
  // Lets a pending resize and layout take effect before the buttons' places are read.
  QCoreApplication::processEvents();
  for (QToolBar* bar : w->findChildren<QToolBar*>()) {
    if (bar->isHidden() || !bar->actions().contains(a)) continue;
    QWidget* button = bar->widgetForAction(a);
    if (button && button->isVisible() && bar->rect().contains(button->geometry())) return true;
  }
  return false;
}

void Script_While_Polled(std::function<void()> action) {
  Ensure_Started();
  Seam().polled_script.push_back(std::move(action));
}

int Polled_Script_Left() { return static_cast<int>(Seam().polled_script.size()); }

namespace {
// Reads the menu back from the live actions, so the texts, checks and greyed items are the present
// ones. A submenu is read by the same function, to any depth.
Menu Menu_Of(const QList<QAction*>& actions) {
  Menu menu;
  for (QAction* a : actions) {
    if (a->isSeparator()) {
      menu.push_back(Separator());
    } else if (QMenu* popup = a->menu()) {
      menu.push_back(Popup(From_Q(a->text()), Menu_Of(popup->actions()), 0, From_Q(a->statusTip())));
      menu.back().enabled = a->isEnabled();
    } else {
      Menu_Item item = Item(a->data().toInt(), From_Q(a->text()), From_Q(a->statusTip()));
      item.checkable = a->isCheckable();
      item.checked = a->isChecked();
      item.enabled = a->isEnabled();
      menu.push_back(std::move(item));
    }
  }
  return menu;
}

// Writes an item as its command number, text, help and state, two spaces further in for each
// level. At depth 1, command 12 "Open" with help "Opens a file", when greyed, gives "  12 Open |
// Opens a file (off)". An item without text is written as "-".
void Add_Menu_Lines(const Menu& menu, int depth, std::vector<std::string>& lines) {
  for (const auto& item : menu) {
    std::string line(static_cast<std::size_t>(2 * depth), ' ');
    if (item.text.empty()) {
      lines.push_back(line + "-");
      continue;
    }
    line += std::to_string(item.command) + " " + item.text;
    if (!item.help.empty()) line += " | " + item.help;
    if (!item.enabled) line += " (off)";
    if (item.checked) line += " (checked)";
    lines.push_back(line);
    Add_Menu_Lines(item.items, depth + 1, lines);
  }
}
}  // namespace

std::vector<std::string> Menu_Lines(const Menu& menu) {
  std::vector<std::string> lines;
  Add_Menu_Lines(menu, 0, lines);
  return lines;
}

Menu Window_Menu(int window) {
  QWidget* w = Window_Widget(window);
  QMenuBar* bar = w ? w->findChild<QMenuBar*>() : nullptr;
  return bar ? Menu_Of(bar->actions()) : Menu{};
}

void Click_Tool_Button(int window, int command) {
  if (QAction* a = Child_Tool_Action(window, command)) a->trigger();
}

void Script_Tool_Button(int window, int command) {
  Ensure_Started();
  Seam().script.push_back([window, command] { Click_Tool_Button(window, command); });
}

// Presses a button of a dialog that is open when the script reaches this action; if the dialog or
// button is missing, the turn passes without effect. Modal dialogs are answered through
// Queue_Dialog_Answer instead.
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

// Sends the Return key straight to the edit, which needs no focus for it. This makes the edit
// report that editing is finished, which setting its text does not.
void End_Edit(int dialog, int field) {
  QWidget* d = Dialog_Widget(dialog);
  auto* edit = d ? d->findChild<QLineEdit*>(Field_Object_Name(field)) : nullptr;
  if (!edit) return;
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QCoreApplication::sendEvent(edit, &press);
  QCoreApplication::sendEvent(edit, &release);
}

void Script_End_Edit(int dialog, int field) {
  Ensure_Started();
  Seam().script.push_back([dialog, field] { End_Edit(dialog, field); });
}

// Closes by way of the close event, so the program's handler can ask a question or refuse, as with
// the real close box.
void Click_Close_Box(int window) {
  if (QWidget* w = Window_Widget(window)) w->close();
}

void Script_Close(int window) {
  Ensure_Started();
  Seam().script.push_back([window] { Click_Close_Box(window); });
}

void Script_Resize(int window, int width, int height) {
  Ensure_Started();
  Seam().script.push_back([window, width, height] { Resize_Window(window, width, height); });
}

void Script_Action(std::function<void()> action) {
  Ensure_Started();
  Seam().script.push_back(std::move(action));
}

void Script_Fill_Cell(int dialog, Cell_Entry entry) {
  Ensure_Started();
  Seam().script.push_back([dialog, entry] {
    if (QWidget* d = Dialog_Widget(dialog)) Fill_Cell(d, entry);
  });
}

namespace {

Qt::MouseButton Qt_Button(int button) {
  switch (button) {
    case Left_Button:
      return Qt::LeftButton;
    case Middle_Button:
      return Qt::MiddleButton;
    case Right_Button:
      return Qt::RightButton;
    default:
      return Qt::NoButton;
  }
}

struct Key_Pair {
  int kit;
  Qt::Key qt;
};
// The way back from the table the panes use to read keys. There both Return and the keypad's Enter
// give Key_Enter; here Key_Enter is sent as Return.
constexpr Key_Pair Keys[] = {
    {Key_Left, Qt::Key_Left},    {Key_Right, Qt::Key_Right},    {Key_Up, Qt::Key_Up},
    {Key_Down, Qt::Key_Down},    {Key_Page_Up, Qt::Key_PageUp}, {Key_Page_Down, Qt::Key_PageDown},
    {Key_Home, Qt::Key_Home},    {Key_End, Qt::Key_End},        {Key_Escape, Qt::Key_Escape},
    {Key_Enter, Qt::Key_Return}, {Key_Delete, Qt::Key_Delete},  {Key_Backspace, Qt::Key_Backspace},
    {Key_Tab, Qt::Key_Tab}};

// Converted to plain ARGB first, so pictures of different formats can be compared number by
// number. Rows are read through constScanLine and packed without gaps: pixel (2, 1) of a picture
// 10 wide is at index 12. A null picture gives an empty image.
Image From_Q_Image(const QImage& picture) {
  Image image;
  if (picture.isNull()) return image;
  const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
  image.width = argb.width();
  image.height = argb.height();
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  for (int y = 0; y < image.height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(argb.constScanLine(y));
    std::copy(row, row + image.width,
              image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width);
  }
  return image;
}

}  // namespace

// Sends one pointer event to the window's drawing surface at once, without waiting for the script.
// A window without such a surface is ignored.
void Send_Mouse(int window, Mouse_Action action, int x, int y, int button, int keys) {
  // From here on the panes drop events that come from the window system, so a real pointer over
  // the window cannot disturb the test. Events sent by sendEvent are not spontaneous and still
  // pass.
  Scripted_Pointer_Only = true;
  QWidget* pane = Drawing_Surface(window);
  if (!pane) return;
  auto& held = Seam().held;
  // The middle of the pixel. The panes round down, so x = 10 is sent as 10.5 and arrives as 10.
  const QPointF at(x + 0.5, y + 0.5);
  const QPointF global = pane->mapToGlobal(at);
  const Qt::MouseButton b = Qt_Button(button);
  if (action == Mouse_Action::Wheel_Away || action == Mouse_Action::Wheel_Towards) {
    // 120 is one notch of the wheel, which the panes turn into exactly one message. The keys
    // argument plays no part for the wheel.
    QWheelEvent wheel(at, global, QPoint(),
                      QPoint(0, action == Mouse_Action::Wheel_Away ? 120 : -120), held,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(pane, &wheel);
    return;
  }
  QEvent::Type type = QEvent::MouseMove;
  Qt::MouseButton changed = Qt::NoButton;
  switch (action) {
    case Mouse_Action::Press:
      type = QEvent::MouseButtonPress;
      changed = b;
      // Changed before the event is built, because Qt counts a button among those held in its own
      // press event and no longer in its release event.
      held |= b;
      break;
    case Mouse_Action::Release:
      type = QEvent::MouseButtonRelease;
      changed = b;
      held &= ~Qt::MouseButtons(b);
      break;
    case Mouse_Action::Double_Click:
      type = QEvent::MouseButtonDblClick;
      changed = b;
      break;
    default:
      break;
  }
  // Ctrl and Shift come from the keys argument; the buttons held come from the shared state and
  // not from keys.
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
  if (keys & Held_Ctrl) modifiers |= Qt::ControlModifier;
  if (keys & Held_Shift) modifiers |= Qt::ShiftModifier;
  QMouseEvent event(type, at, at, global, changed, held, modifiers);
  QCoreApplication::sendEvent(pane, &event);
}

// Sends a press and a release to the window's drawing surface. A key from the table or a function
// key goes without text; any other number is taken as a character's code.
void Send_Key(int window, int key) {
  QWidget* pane = Drawing_Surface(window);
  if (!pane) return;
  int qt = 0;
  QString text;
  for (const auto& k : Keys) {
    if (k.kit == key) qt = k.qt;
  }
  // Function keys follow one another in both numberings, so the distance from F1 carries over:
  // Key_F1 + 2 becomes F3.
  if (key >= Key_F1 && key < Key_F1 + 12) qt = Qt::Key_F1 + (key - Key_F1);
  if (qt == 0) {
    // Qt's key codes for letters are those of the capitals, while the text keeps the case. For 97
    // the text is "a" and the key code 65; Queue_Key_Message reads the text and reports 97 again.
    text = QString::fromUcs4(reinterpret_cast<const char32_t*>(&key), 1);
    qt = text.toUpper().front().unicode();
  }
  QKeyEvent press(QEvent::KeyPress, qt, Qt::NoModifier, text);
  QCoreApplication::sendEvent(pane, &press);
  QKeyEvent release(QEvent::KeyRelease, qt, Qt::NoModifier, text);
  QCoreApplication::sendEvent(pane, &release);
}

void Script_Mouse(int window, Mouse_Action action, int x, int y, int button, int keys) {
  Script_Action([=] { Send_Mouse(window, action, x, y, button, keys); });
}

void Script_Key(int window, int key) {
  Script_Action([=] { Send_Key(window, key); });
}

// Outside the picture the answer is Black, so a test for black should check the size first. The
// opacity is dropped: 0xFF2040C0 gives 32, 64, 192.
Colour Image::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return Black;
  const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
  return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
          static_cast<int>(p & 0xFF)};
}

// Paints the pane's figures afresh into a picture, so it works for a hidden window too. It does
// not show what the screen holds; Grab_Drawing_On_Screen does.
Image Grab_Drawing(int window) {
  Ensure_Started();
  return From_Q_Image(Render_Pane(window));
}

// Fetching the image ends any painting still open on the bitmap, which also carries out a clear
// that was put off.
Image Grab_Bitmap(int bitmap) {
  QImage* image = Bitmap_Image(bitmap);
  return image ? From_Q_Image(*image) : Image{};
}

Image Grab_GL(int window) {
  Pane_Set* panes = Panes_Of(window);
  auto* pane = panes ? qobject_cast<QOpenGLWidget*>(panes->gl.data()) : nullptr;
  return pane ? From_Q_Image(pane->grabFramebuffer()) : Image{};
}

std::optional<Image> Read_Png(std::string_view file_name) {
  Ensure_Started();
  QImage picture;
  // The format is given, so a picture of another kind is refused even when its name ends in .png.
  // Read_Picture lets Qt find the format.
  if (!picture.load(To_Q(file_name), "PNG")) return std::nullopt;
  return From_Q_Image(picture);
}

std::optional<Image> Read_Picture(std::string_view file_name) {
  Ensure_Started();
  QImage picture;
  if (!picture.load(To_Q(file_name))) return std::nullopt;
  return From_Q_Image(picture);
}

// The image must hold at least width times height pixels, because rows are copied without a check.
bool Write_Png(const Image& image, std::string_view file_name) {
  Ensure_Started();
  QImage picture(image.width, image.height, QImage::Format_ARGB32);
  for (int y = 0; y < image.height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(picture.scanLine(y));
    std::copy_n(image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width, image.width,
                row);
  }
  // Qualified because this function's own name hides the kit's, which takes a QImage.
  return Window_Kit::Internal::Write_Png(picture, file_name);
}

std::optional<Image> Render_Svg(std::string_view file_name, int width, int height) {
  Ensure_Started();
  QSvgRenderer renderer(To_Q(file_name));
  if (!renderer.isValid()) return std::nullopt;
  QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
  // White behind the drawing, so that its transparent parts come out like paper.
  picture.fill(Qt::white);
  QPainter painter(&picture);
  renderer.render(&painter);
  painter.end();
  return From_Q_Image(picture);
}

// Climbs from the field to the nearest group box that is a field itself and returns its number, or
// 0 when there is none. The prefix "field_" has six characters, so "field_105" gives 105.
int Field_Group(int dialog, int field) {
  QWidget* w = Field_Widget(dialog, field);
  for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget()) {
    if (qobject_cast<QGroupBox*>(p) && p->objectName().startsWith(QLatin1String("field_"))) {
      return p->objectName().mid(6).toInt();
    }
  }
  return 0;
}

bool Field_Fixed_Pitch(int dialog, int field) {
  QWidget* w = Field_Widget(dialog, field);
  return w && Has_One_Advance(w->font());
}

bool Field_Push_Like(int dialog, int field) {
  QWidget* w = Field_Widget(dialog, field);
  if (!w) return false;
  // Drawn as push buttons: no button of the field keeps an indicator.
  const auto no_indicator = [](QAbstractButton* b, QStyle::SubElement e) {
    // The style is asked how wide the indicator would be for this very button; no width means that
    // none is drawn.
    QStyleOptionButton option;
    option.initFrom(b);
    return b->style()->subElementRect(e, &option, b).width() <= 0;
  };
  if (auto* check = qobject_cast<QCheckBox*>(w)) return no_indicator(check, QStyle::SE_CheckBoxIndicator);
  const auto radios = w->findChildren<QRadioButton*>();
  // Without this test a field that has no radio buttons would pass the loop and count as drawn
  // that way.
  if (radios.isEmpty()) return false;
  for (QRadioButton* r : radios)
    if (!no_indicator(r, QStyle::SE_RadioButtonIndicator)) return false;
  return true;
}

Type_Record Field_Type(int dialog, int field) {
  QWidget* w = Field_Widget(dialog, field);
  if (!w) return {};
  // The size is -1 when the font was set in pixels instead of points.
  return {w->font().pointSizeF(), w->font().bold(),
          From_Q_Colour(w->palette().color(QPalette::WindowText))};
}

namespace {

// True when the layout or one nested in it places the widget.
bool Places(QLayout* layout, QWidget* widget) {
  if (!layout) return false;
  // indexOf finds just the layout's own items, so nested layouts are searched one by one. An item
  // that is a widget or a space has no layout and ends at the null test above.
  if (layout->indexOf(widget) >= 0) return true;
  for (int i = 0; i < layout->count(); ++i)
    if (Places(layout->itemAt(i)->layout(), widget)) return true;
  return false;
}

}  // namespace

namespace {

// The widget's place in the dialog's own coordinates. The dialog is first brought to the size its
// layout wishes for, so asking for a place can change the size of a dialog on show.
Place Place_In_Dialog(QWidget* dialog, QWidget* w) {
  if (!dialog || !w) return {};
  if (QLayout* l = dialog->layout()) l->activate();
  dialog->adjustSize();
  const QPoint at = w->mapTo(dialog, QPoint(0, 0));
  return {at.x(), at.y(), w->width(), w->height()};
}

}  // namespace

// Lists the tips of buttons a tool bar holds but does not show, as when the window is too narrow
// for them. Hidden bars, separators and actions hidden themselves are passed over.
std::vector<std::string> Tool_Buttons_Out_Of_Sight(int window) {
  std::vector<std::string> commands;
  QWidget* w = Window_Widget(window);
  if (!w) return commands;
  // Pending events first, then the window's layout, then each bar's: a bar can place its buttons
  // only once it has its own width.
  QCoreApplication::sendPostedEvents();
  if (QLayout* l = w->layout()) l->activate();
  for (QToolBar* bar : w->findChildren<QToolBar*>()) {
    if (bar->isHidden()) continue;
    if (QLayout* l = bar->layout()) l->activate();
    for (QAction* a : bar->actions()) {
      if (a->isSeparator() || !a->isVisible()) continue;
      QWidget* button = bar->widgetForAction(a);
      if (!button || !button->isVisible()) commands.push_back(From_Q(a->toolTip()));
    }
  }
  return commands;
}

namespace {

bool Path_To(const QList<QAction*>& actions, const QAction* wanted, std::string& path) {
  for (QAction* a : actions) {
    // A menu bar's own item stands in for the command's action, by its number.
    const bool stand_in = !a->menu() && a->data().isValid() && a->data() == wanted->data();
    if (a == wanted || stand_in) {
      path = From_Q(a->text());
      return true;
    }
    // The path is built from its end. The command found sets its own text, and each menu on the
    // way back puts its text in front: "Open", then "Recent > Open", then "File > Recent > Open".
    if (QMenu* popup = a->menu(); popup && Path_To(popup->actions(), wanted, path)) {
      path = From_Q(a->text()) + " > " + path;
      return true;
    }
  }
  return false;
}

}  // namespace

std::string Menu_Path(int command) {
  auto* root = qobject_cast<QMainWindow*>(Window_Widget(0));
  const QAction* wanted = Command_Action(command);
  std::string path;
  if (!root || !wanted || !Path_To(root->menuBar()->actions(), wanted, path)) return {};
  return path;
}

std::pair<int, int> Last_Hardcopy_Size() {
  const QSize size = Internal::Last_Hardcopy_Size();
  return {size.width(), size.height()};
}

// Bars count from 1, and just those directly in the window are taken. A separator gives an empty
// text, so that positions in the list match those in the bar.
std::vector<std::string> Tool_Button_Tips(int window, int bar) {
  std::vector<std::string> tips;
  QWidget* w = Window_Widget(window);
  const auto bars = w ? w->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly) : QList<QToolBar*>{};
  if (bar < 1 || bar > bars.size()) return tips;
  for (QAction* a : bars[bar - 1]->actions()) tips.push_back(a->isSeparator() ? "" : From_Q(a->toolTip()));
  return tips;
}

Place Field_Place(int dialog, int field) {
  return Place_In_Dialog(Dialog_Widget(dialog), Field_Widget(dialog, field));
}

// Gives the widths of the columns beside that of the viewport, so a test can tell whether the
// columns fit without scrolling.
Grid_Layout Grid_Place(int dialog, int field) {
  Grid_Layout g;
  auto* grid = qobject_cast<QTableWidget*>(Field_Widget(dialog, field));
  if (!grid) return g;
  for (int c = 0; c < grid->columnCount(); ++c) g.column_widths.push_back(grid->columnWidth(c));
  g.viewport_width = grid->viewport()->width();
  g.scroll_bar_shown = grid->horizontalScrollBar()->isVisible();
  return g;
}

Place Pages_Place(int dialog) {
  QWidget* d = Dialog_Widget(dialog);
  return Place_In_Dialog(d, d ? d->findChild<QTabWidget*>() : nullptr);
}

// Leaves out a label that no layout of its parent places, since such a label may exist without
// having a spot of its own in the dialog.
std::vector<std::string> Laid_Out_Captions(int dialog) {
  std::vector<std::string> texts;
  QWidget* d = Dialog_Widget(dialog);
  if (!d) return texts;
  for (QLabel* label : d->findChildren<QLabel*>()) {
    QWidget* holder = label->parentWidget();
    if (holder && Places(holder->layout(), label)) texts.push_back(From_Q(label->text()));
  }
  return texts;
}

Place Field_Item_Place(int dialog, int field, int item) {
  QWidget* w = Field_Widget(dialog, field);
  auto* group = w ? w->findChild<QButtonGroup*>() : nullptr;
  return Place_In_Dialog(Dialog_Widget(dialog), group ? group->button(item) : nullptr);
}

std::vector<Laid_Caption> Field_Captions(int dialog, int field) {
  std::vector<Laid_Caption> captions;
  QWidget* w = Field_Widget(dialog, field);
  if (!w) return captions;
  for (QLabel* label : w->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
    if (Places(w->layout(), label))
      captions.push_back({From_Q(label->text()), Place_In_Dialog(Dialog_Widget(dialog), label)});
  }
  return captions;
}

std::string Help_Text(int window) {
  QWidget* w = Window_Widget(window);
  auto* browser = w ? w->findChild<QTextBrowser*>() : nullptr;
  return browser ? From_Q(browser->toPlainText()) : std::string{};
}

namespace {

// The screen's pixels under `widget` beside its own rendering.  A window
// the program has just shown is painted only once the window system has
// mapped and exposed it, which a loaded machine can delay by seconds: the
// grab waits for the exposure (with a generous bound), then paints the
// widget at once, so that what it sends the server precedes the request
// that reads the screen back.
Screen_Picture On_Screen(QWidget* widget) {
  if (!widget || !widget->isVisible()) return {};
  const auto exposed = [widget] {
    const QWindow* w = widget->window()->windowHandle();
    return w && w->isExposed();
  };
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Sleeps a little between rounds so as not to take the processor from the window system. After
  // 60 seconds the grab goes ahead even without the exposure.
  while (!exposed() && std::chrono::steady_clock::now() < end) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  QCoreApplication::sendPostedEvents();
  // repaint paints before it returns, where update would just post a request.
  widget->repaint();
  QScreen* screen = widget->screen();
  // The part of the widget that shows (a dialog that scrolls in its window
  // shows only the part in view).
  const QRect part = widget->visibleRegion().boundingRect();
  if (part.isEmpty()) return {};
  const QPoint at = widget->mapToGlobal(part.topLeft());
  const QPixmap shown = screen->grabWindow(0, at.x(), at.y(), part.width(), part.height());
  // Both pictures cover the same part of the widget, so they can be compared pixel by pixel.
  return {From_Q_Image(shown.toImage()), From_Q_Image(widget->grab(part).toImage())};
}

}  // namespace

Screen_Picture Grab_Text_Pane_On_Screen(int window) {
  Pane_Set* panes = Panes_Of(window);
  QPlainTextEdit* pane = panes ? panes->text.data() : nullptr;
  Screen_Picture p = On_Screen(pane);
  if (p.screen.pixels.empty()) return p;
  // What the pane should show as a run writes to it: its text in a pane of
  // its size, kind and font, laid out and scrolled to the last line.
  QPlainTextEdit fresh;
  // The copy is shown below so that it is laid out like a pane in use, and this keeps it from
  // appearing on the screen.
  fresh.setAttribute(Qt::WA_DontShowOnScreen);
  fresh.setFont(pane->font());
  fresh.setLineWrapMode(pane->lineWrapMode());
  fresh.setReadOnly(pane->isReadOnly());
  fresh.setPlainText(pane->toPlainText());
  fresh.resize(pane->size());
  fresh.show();
  QCoreApplication::sendPostedEvents(&fresh);
  // Done after the posted events, when the text has its lines, so that the scroll position fits
  // the final layout.
  fresh.moveCursor(QTextCursor::End);
  fresh.ensureCursorVisible();
  p.own = From_Q_Image(fresh.grab().toImage());
  return p;
}

Screen_Picture Grab_Window_On_Screen(int window) { return On_Screen(Window_Widget(window)); }

namespace {

// The frame is measured too, so a window whose title bar lies beyond the edge does not count as
// inside.
bool Inside_Screen(QWidget* w) {
  if (!w || !w->isVisible()) return false;
  QCoreApplication::sendPostedEvents();
  const QScreen* screen = w->screen();
  return screen && screen->geometry().contains(w->frameGeometry());
}

}  // namespace

bool Window_Inside_Screen(int window) { return Inside_Screen(Window_Widget(window)); }
bool Dialog_Inside_Screen(int dialog) { return Inside_Screen(Dialog_Widget(dialog)); }

Screen_Picture Grab_Drawing_On_Screen(int window) {
  Pane_Set* panes = Panes_Of(window);
  Screen_Picture p = On_Screen(panes ? panes->drawing.data() : nullptr);
  // In place of the widget's own rendering, the figures are painted afresh. A difference then
  // shows what a partial repaint left behind on the screen.
  if (!p.screen.pixels.empty()) p.own = Grab_Drawing(window);
  return p;
}

// Gives a picture only when called from a look queued by Queue_Box_Look, because no box is noted
// outside one.
Screen_Picture Grab_Box_On_Screen() { return On_Screen(Seam().looked_at.data()); }

Screen_Picture Grab_Dialog_On_Screen(int dialog) { return On_Screen(Dialog_Widget(dialog)); }

// The look goes to the next box shown, even one with OK alone, which takes no queued answer. A
// negative delay counts as 0.
void Queue_Box_Look(std::function<void()> look, int milliseconds) {
  Ensure_Started();
  Seam().box_looks.emplace_back(std::move(look), std::max(0, milliseconds));
}

void Queue_Dialog_Look(int dialog, std::function<void()> look, int milliseconds) {
  Ensure_Started();
  Seam().dialog_looks.emplace_back(dialog, std::move(look), std::max(0, milliseconds));
}

// Paints before it returns, so the cost or result of one repaint can be taken without an event
// loop.
void Repaint_Now(int window) {
  Pane_Set* panes = Panes_Of(window);
  if (panes && panes->drawing) panes->drawing->repaint();
}

struct Direct_Polyline::Parts {
  QPolygonF points;
  QImage picture;
  bool clipped = false;
};

// Prepares a line drawn by QPainter alone, past the kit's routines. The points are built here so
// that Paint does nothing but paint; when x and y differ in length, the surplus is ignored.
Direct_Polyline::Direct_Polyline(std::span<const double> x, std::span<const double> y, int width,
                                 int height, bool clipped)
    : parts_(std::make_unique<Parts>()) {
  parts_->clipped = clipped;
  const std::size_t n = std::min(x.size(), y.size());
  for (std::size_t k = 0; k < n; ++k) parts_->points << QPointF(x[k], y[k]);
  // The offscreen screen's backing stores are opaque 32-bit pictures.
  parts_->picture = QImage(width, height, QImage::Format_RGB32);
}

// Defined here, where Parts is a complete type, as its unique_ptr needs in order to delete it.
Direct_Polyline::~Direct_Polyline() = default;

void Direct_Polyline::Paint() {
  QPainter painter(&parts_->picture);
  painter.fillRect(parts_->picture.rect(), Qt::white);
  // The clip is as large as the picture and cuts nothing off, but the painter then works with a
  // clip set.
  if (parts_->clipped) painter.setClipRect(QRectF(parts_->picture.rect()));
  painter.setPen(QPen(Qt::black, 1));
  painter.drawPolyline(parts_->points);
}

Image Direct_Polyline::Picture() const { return From_Q_Image(parts_->picture); }

void Set_Marker_Stamping(bool on) { Stamp_Markers = on; }

void Set_Column_Thinning(bool on) { Thin_Polyline_Columns = on; }

void Set_Segment_Setting(bool on) { Set_Segment_Pixels = on; }

void Set_Segment_Sets_Setting(bool on) { Set_Segment_Sets_At_Once = on; }

void Set_Text_Keeping(bool on) { Keep_Texts = on; }

// Switched off, a delayed clear no longer keeps to the pixels drawn since the last one, and
// Put_Bitmap repaints the whole pane. Like the switches above, it holds for the whole kit until
// set again.
void Set_Drawn_Tracking(bool on) { Track_Drawn_Pixels = on; }

struct Direct_Image::Parts {
  QImage cells;
  QImage picture;
};

Direct_Image::Direct_Image(std::span<const std::uint32_t> cells, int width, int height,
                           int target_width, int target_height)
    : parts_(std::make_unique<Parts>()) {
  // At least one pixel each way, since a QImage without an area is null.
  parts_->cells = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32);
  // Rows are copied only when there are cells enough for the whole picture: 4 by 3 needs 12.
  for (int r = 0; r < height && cells.size() >= std::size_t(width) * std::size_t(height); ++r)
    std::memcpy(parts_->cells.scanLine(r), cells.data() + std::size_t(r) * std::size_t(width),
                std::size_t(width) * sizeof(std::uint32_t));
  parts_->picture = QImage(target_width, target_height, QImage::Format_RGB32);
}

Direct_Image::~Direct_Image() = default;

void Direct_Image::Paint() {
  QPainter painter(&parts_->picture);
  // Stretches the cells over the whole target. The painter keeps its default hints, so the cells
  // are not smoothed into one another.
  painter.drawImage(QRectF(parts_->picture.rect()), parts_->cells);
}

}  // namespace Window_Kit::Test_Seam

#if defined(__SANITIZE_ADDRESS__)
// LeakSanitizer asks every program for its own suppressions.  fontconfig,
// which Qt's font database loads once per process, keeps its configuration
// and pattern caches until the process ends; they are not leaks of ours.
// (The kit's own tests name the other libraries of that kind in
// tests/lsan_suppressions.txt.)
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
