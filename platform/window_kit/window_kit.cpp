// The window kit's core: start-up, the message queue and loop, the root
// window with its menu, tool bars and status bar, child windows and text
// panes.
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QScreen>
#include <QStatusBar>
#include <QTextCursor>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <clocale>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <type_traits>

#include "window_kit_internal.h"

namespace Window_Kit {
namespace Internal {
namespace {

// The root window: its close box asks the program (the close request is a
// message, the window stays), and its size changes and showing are
// messages too.
class Root_Window : public QMainWindow {
 public:
  // A window of a fixed size keeps the size it opened at, or the size its
  // content needs when that is more, whatever its content becomes.  An
  // empty size: the window takes the size its content asks for.
  void Keep_Size(QSize size) {
    // The size is stored before it is applied, because Fix_Size reads it. Set_Window_Content calls
    // Fix_Size again whenever the content is replaced, so the rule holds for later content too.
    kept_ = size;
    Fix_Size();
  }
  void Fix_Size() {
    // The stored size has three states. Invalid, as a default QSize is, leaves the window to the
    // user. Valid but empty, such as 0 by 0, follows the content's size hint. Anything else is the
    // size to keep.
    if (!kept_.isValid()) return;
    // An earlier call has fixed both limits at the old size. They are lifted before the content is
    // asked for its hints.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QSize wanted = kept_.isEmpty() ? sizeHint() : kept_;
    // The larger value is taken in each direction: a kept size of 400 by 300 with content that
    // needs 500 by 200 gives 500 by 300.
    setFixedSize(wanted.expandedTo(minimumSizeHint()));
  }

 protected:
  // Content shown after it was set (an embedded dialog) asks for its size
  // only then.
  bool event(QEvent* event) override {
    const bool done = QMainWindow::event(event);
    // The base class handles the layout request first, so the hint is read from the updated
    // layout. Windows with a real kept size do not react here.
    if (event->type() == QEvent::LayoutRequest && kept_.isValid() && kept_.isEmpty()) Fix_Size();
    return done;
  }
  void closeEvent(QCloseEvent* event) override {
    // Ignoring the event keeps the window open. It goes only when the program calls
    // Close_Root_Window, usually in answer to this message.
    event->ignore();
    Queue_Message({Message_Kind::Close_Request, 0, 0, 0, 0});
  }
  void resizeEvent(QResizeEvent* event) override {
    QMainWindow::resizeEvent(event);
    Queue_Message({Message_Kind::Resize, 0, 0, width(), height()});
  }
  void showEvent(QShowEvent* event) override {
    QMainWindow::showEvent(event);
    Queue_Message({Message_Kind::Expose, 0, 0, 0, 0});
  }

 private:
  QSize kept_;  // invalid: the user sizes the window
};

// A tool bar's buttons: separators, and for each command the action that
// `action_of` gives, with its tip and its square of the strip picture.
// A tool button's painted picture: its text, as large as fits, in white
// on a rounded square of its colour.
QIcon Painted_Picture(const Tool_Button& button, int size) {
  QPixmap picture(size, size);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  // The colour number holds red in its lowest byte, then green, then blue: 255 is pure red and
  // 65280 pure green.
  const int c = button.picture_colour;
  p.setBrush(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(QRectF(0.5, 0.5, size - 1.0, size - 1.0), size / 6.0, size / 6.0);
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setBold(true);
  // The text starts at nine sixteenths of the picture's size, 13 pixels for a picture of 24, and
  // shrinks one pixel at a time until it leaves a margin. It stops at 6 pixels even if the text is
  // still too wide.
  font.setPixelSize(std::max(6, size * 9 / 16));
  const QString text = To_Q(button.picture_text);
  while (font.pixelSize() > 6 && QFontMetrics(font).horizontalAdvance(text) > size - 2)
    font.setPixelSize(font.pixelSize() - 1);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, text);
  return QIcon(picture);
}

// Serves both the root window's bars and a child window's. The caller's `action_of` decides
// whether a button shares an existing command or gets a new action, and the tip and picture are
// then set on whichever it returns. A shared menu command therefore carries the button's picture
// as well.
void Fill_Tool_Bar(QToolBar* bar, const Tool_Bar& tool_bar,
                   const std::function<QAction*(const Tool_Button&)>& action_of) {
  bar->setMovable(false);
  bar->setIconSize(QSize(tool_bar.image_size, tool_bar.image_size));
  if (tool_bar.tight) bar->setStyleSheet(QStringLiteral("QToolBar { spacing: 0px; } QToolButton { padding: 1px; }"));
  // A strip file goes before a strip bitmap. When neither gives a picture, the strip stays null
  // and buttons with a picture text get a painted picture instead.
  QPixmap strip;
  if (!tool_bar.strip_picture.empty()) {
    strip.load(To_Q(tool_bar.strip_picture));
  } else if (const QImage* image = tool_bar.strip_bitmap > 0 ? Bitmap_Image(tool_bar.strip_bitmap) : nullptr) {
    strip = QPixmap::fromImage(*image);
  }
  for (const auto& button : tool_bar.buttons) {
    if (button.command == 0) {
      bar->addSeparator();
      continue;
    }
    QAction* action = action_of(button);
    action->setToolTip(To_Q(button.tip));
    if (button.image > 0 && !strip.isNull()) {
      // Images count from 1 and lie side by side: image 3 in a strip of 16-pixel squares is cut
      // out from x = 32.
      action->setIcon(QIcon(strip.copy((button.image - 1) * tool_bar.image_size, 0,
                                       tool_bar.image_size, tool_bar.image_size)));
    } else if (!button.picture_text.empty()) {
      action->setIcon(Painted_Picture(button, tool_bar.image_size));
    }
    bar->addAction(action);
  }
}

// A menu item's settings on its action.
void Set_Up_Action(QAction* action, const Menu_Item& item) {
  action->setStatusTip(To_Q(item.help));
  // An item given as checked is made checkable as well, since a QAction that is not checkable does
  // not show as checked.
  action->setCheckable(item.checkable || item.checked);
  action->setChecked(item.checked);
  action->setEnabled(item.enabled);
}

using Action_Maker = std::function<QAction*(const Menu_Item&, QObject*)>;
// Declared ahead of its body because Child_Window fills its menus with it, while the body needs
// State(), which can only follow Child_Window.
template <class Bar>
void Fill_Menu(Bar* bar, const std::vector<Menu_Item>& items, const Action_Maker& action_of,
               bool register_popups);

// A status bar's parts: one label per width (in ten-thousandths), and one
// more for the rest when they add up to less.
std::vector<QPointer<QLabel>> Fill_Status_Bar(QStatusBar* bar, const std::vector<int>& widths) {
  std::vector<QPointer<QLabel>> labels;
  std::vector<int> parts = widths;
  int used = 0;
  for (int w : widths) used += w;
  // With widths 3000 and 2000 a third part of 5000 is added, and it can be written to as part 3.
  // Without it the two labels would stretch over the whole bar.
  if (used < 10000) parts.push_back(10000 - used);
  for (int width : parts) {
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    // A minimum of one pixel lets a label be narrower than its text, so a long status text cannot
    // force the window wider.
    label->setMinimumWidth(1);
    bar->addWidget(label, std::max(1, width));
    labels.emplace_back(label);
  }
  return labels;
}

// A child window: a frame whose one content widget fills it.
class Child_Window : public QWidget {
 public:
  // With the Qt::Window flag the widget is a window of its own although it has a parent; the
  // parent still deletes it when the root window goes. The number is positive while the kit knows
  // the window and -1 once it is closed, and the event handlers queue messages only while it is
  // positive.
  Child_Window(int number, QWidget* parent) : QWidget(parent, Qt::Window), number_(number) {
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
  }
  void Set_Content(QWidget* content) {
    // The old content is deleted later, when events are next served, so it still exists for the
    // rest of this call and for a handler of its own that may have led here.
    if (content_) content_->deleteLater();
    content_ = content;
    // Between the window's own tool bar and status bar, when it has them.
    auto* box = static_cast<QVBoxLayout*>(layout());
    // The tool bar, when there is one, sits at index 0, so the content goes to 1. A status bar
    // added earlier is pushed down and stays last. The stretch of 1 gives the content all the
    // spare height.
    box->insertWidget(tool_bar_ ? 1 : 0, content, 1);
  }
  void Forget() { number_ = -1; }  // closed by the program: no message
  int Number() const { return number_; }
  // The tool bar and status bar of a window opened with a layout.
  void Add_Menu(const Menu& menu);
  void Add_Tool_Bar(const Tool_Bar& tool_bar);
  void Add_Status_Bar(const std::vector<int>& widths);
  QAction* Tool_Action(int command) {
    auto it = tools_.find(command);
    return it == tools_.end() ? nullptr : it->second.data();
  }
  QMenuBar* Menu_Bar() const { return menu_bar_.data(); }
  QToolBar* Own_Tool_Bar() const { return tool_bar_.data(); }
  QLabel* Status_Label(int part) {
    if (part < 1 || part > static_cast<int>(status_.size())) return nullptr;
    return status_[static_cast<std::size_t>(part - 1)].data();
  }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    if (number_ > 0) Queue_Message({Message_Kind::Resize, number_, 0, width(), height()});
  }
  void showEvent(QShowEvent* event) override {
    QWidget::showEvent(event);
    if (number_ > 0) Queue_Message({Message_Kind::Expose, number_, 0, 0, 0});
  }

 private:
  int number_;
  QPointer<QWidget> content_;
  QAction* New_Child_Action(int command, const QString& text, QObject* parent);

  QPointer<QMenuBar> menu_bar_;
  QPointer<QToolBar> tool_bar_;
  std::map<int, QPointer<QAction>> tools_;  // menu items and tool buttons by command
  std::vector<QPointer<QLabel>> status_;
};

// The whole state of this part of the kit, held once for the process. Widgets and actions are kept
// as QPointer, because Qt may delete them through their parents; such an entry then reads as null,
// so lookups must allow for a number that is still listed with nothing behind it.
struct Kit_State {
  bool started = false;
  int argc = 0;
  std::vector<std::string> arg_store;
  // These pointers lead into the strings of arg_store, which must not be changed or grown once
  // they are taken.
  std::vector<char*> argv;
  std::vector<std::string> arguments;
  QApplication* application = nullptr;  // lives until the process ends

  std::deque<Message> queue;
  std::vector<bool> loop_stop;  // one flag per running Run_Message_Loop
  std::function<bool()> idle_hook;
  std::function<void()> poll_hook;
  std::function<void()> start_hook;
  std::function<bool(int)> pause_hook;

  std::set<Message_Kind> switched_off;
  std::map<int, QPointer<QTimer>> timers;

  QPointer<Root_Window> root;
  std::map<int, QPointer<QAction>> actions;
  std::map<int, QPointer<QMenu>> popups;
  std::vector<QPointer<QLabel>> status_labels;
  std::vector<QPointer<QToolBar>> tool_bars;

  std::map<int, QPointer<Child_Window>> children;
  std::map<int, Pane_Set> panes;  // by window number, 0 the root window
  // Only ever goes up, also when the root window is closed, so the number of a closed child never
  // comes to mean a newer window.
  int next_child = 1;
};

Kit_State& State() {
  static Kit_State state;
  return state;
}

}  // namespace

void Child_Window::closeEvent(QCloseEvent* event) {
  // Unlike the root window, a child closed by the user really closes. It is taken out of the
  // tables at once, so by the time the program reads the close request the window no longer
  // exists. After Forget the number is -1 and none of this happens: Close_Window has cleared the
  // tables itself.
  if (number_ > 0) {
    Queue_Message({Message_Kind::Close_Request, number_, 0, 0, 0});
    State().children.erase(number_);
    State().panes.erase(number_);
    number_ = -1;
  }
  event->accept();
}

// A command of the child window: its messages carry the window's number.
QAction* Child_Window::New_Child_Action(int command, const QString& text, QObject* parent) {
  auto* action = new QAction(text, parent);
  action->setData(command);
  // Check marks are the program's (Set_Tool_Checked): a click leaves them.
  QObject::connect(action, &QAction::triggered, this, [this, action, command](bool checked) {
    // Qt has already toggled the mark when the signal comes, and `checked` is the new state;
    // setting its opposite brings the old one back. Signals are blocked so that the correction is
    // not reported as another change.
    if (action->isCheckable()) {
      QSignalBlocker block(action);
      action->setChecked(!checked);
    }
    if (number_ > 0) Queue_Message({Message_Kind::Menu_Command, number_, command, 0, 0});
  });
  tools_[command] = action;
  return action;
}

void Child_Window::Add_Menu(const Menu& menu) {
  auto* bar = new QMenuBar(this);
  // Popups are not registered here, since the table of popup numbers belongs to the root window.
  // Set_Menu_Enabled and its relatives therefore do not reach a child window's popups.
  Fill_Menu(bar, menu, [this](const Menu_Item& item, QObject* parent) {
    QAction* action = New_Child_Action(item.command, To_Q(item.text), parent);
    Set_Up_Action(action, item);
    return action;
  }, false);
  layout()->setMenuBar(bar);
  menu_bar_ = bar;
}

void Child_Window::Add_Tool_Bar(const Tool_Bar& tool_bar) {
  auto* bar = new QToolBar(this);
  // Tool_Action finds a menu item only if the menu was added before the tool bar. In the other
  // order a button with the same number would get an action of its own, and the menu item would
  // then replace it in the table.
  Fill_Tool_Bar(bar, tool_bar, [this, bar](const Tool_Button& button) {
    // A button with a menu item's number is that item.
    if (QAction* item = Tool_Action(button.command)) return item;
    // A button without a tip has no text either: nothing to show over it.
    const QString text = To_Q(button.tip);
    return New_Child_Action(button.command, text, bar);
  });
  static_cast<QVBoxLayout*>(layout())->insertWidget(0, bar);
  tool_bar_ = bar;
}

void Child_Window::Add_Status_Bar(const std::vector<int>& widths) {
  auto* bar = new QStatusBar(this);
  bar->setSizeGripEnabled(false);
  status_ = Fill_Status_Bar(bar, widths);
  layout()->addWidget(bar);
}

QAction* Child_Tool_Action(int window, int command) {
  auto it = State().children.find(window);
  if (it == State().children.end() || !it->second) return nullptr;
  return it->second->Tool_Action(command);
}

namespace {
QLabel* Child_Status_Label(int window, int part) {
  auto it = State().children.find(window);
  if (it == State().children.end() || !it->second) return nullptr;
  return it->second->Status_Label(part);
}
}  // namespace

// Public calls that need the application go through here, so a program may begin with any of them.
// A start made this way has no command line.
void Ensure_Started() {
  if (!State().started) Start(0, nullptr);
}

QString To_Q(std::string_view text) {
  // The length is passed along because a string_view need not end in a null character.
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string From_Q(const QString& text) { return text.toStdString(); }

std::string_view Trim_Right(std::string_view text) {
  // Only blanks are removed, not tabs or line ends. The result is a view into the caller's text
  // and must not outlive it; a text of blanks alone gives an empty view.
  auto end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

std::string Unix_Line_Ends(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // A carriage return becomes a line feed and swallows a line feed right after it, so "a\r\nb\rc"
  // becomes "a\nb\nc" with no empty line in between.
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] == '\r') {
      out += '\n';
      if (k + 1 < text.size() && text[k + 1] == '\n') ++k;
    } else {
      out += text[k];
    }
  }
  return out;
}

void Queue_Message(const Message& message) {
  // A kind that is switched off is dropped here for good; switching it on again does not bring it
  // back.
  if (State().switched_off.count(message.kind)) return;
  auto& queue = State().queue;
  bool mergeable = message.kind == Message_Kind::Resize || message.kind == Message_Kind::Expose;
  // Resizes and exposes are merged per window. Three resizes of window 2 before the program looks
  // leave one message with the last size, in the place of the first. The other kinds are queued
  // one by one, so timer ticks pile up while nobody takes them.
  if (mergeable) {
    for (auto& waiting : queue) {
      if (waiting.kind == message.kind && waiting.window == message.window) {
        waiting = message;
        return;
      }
    }
  }
  queue.push_back(message);
}

void Set_Idle_Hook(std::function<bool()> hook) { State().idle_hook = std::move(hook); }

void Set_Poll_Hook(std::function<void()> hook) { State().poll_hook = std::move(hook); }

void Set_Pause_Hook(std::function<bool(int)> hook) { State().pause_hook = std::move(hook); }

void Set_Start_Hook(std::function<void()> hook) {
  // The hook runs at once when the application already exists; otherwise it is kept for the end of
  // Start. One hook is kept, so a later one replaces it.
  if (State().started) {
    hook();
  } else {
    State().start_hook = std::move(hook);
  }
}

QMainWindow* Root() { return State().root.data(); }

QWidget* Window_Widget(int window) {
  if (window == 0) return State().root.data();
  auto it = State().children.find(window);
  return it == State().children.end() ? nullptr : it->second.data();
}

Pane_Set* Panes_Of(int window) {
  // The check comes first because the lookup below makes an empty entry when there is none, and a
  // closed window must not get one. The pointer holds until the window closes or its content is
  // replaced, as both erase the entry.
  if (!Window_Widget(window)) return nullptr;
  return &State().panes[window];
}

QPlainTextEdit* New_Text_Pane(Pane_Mode mode) {
  auto* pane = new QPlainTextEdit;
  pane->setFont(Fixed_Pitch_Font());
  pane->setLineWrapMode(QPlainTextEdit::NoWrap);
  pane->setReadOnly(mode == Pane_Mode::Read_Only);
  return pane;
}

QAction* Command_Action(int command) {
  auto it = State().actions.find(command);
  return it == State().actions.end() ? nullptr : it->second.data();
}

QString Field_Object_Name(int field) { return QStringLiteral("field_%1").arg(field); }

// Replaces everything in the window and forgets its panes. Callers must therefore record a new
// pane after this call, not before, as Make_Text_Pane does. On false the window was not there and
// the content has not been taken over: it still belongs to the caller.
bool Set_Window_Content(int window, QWidget* content) {
  auto& s = State();
  if (window == 0) {
    if (!s.root) return false;
    s.root->setCentralWidget(content);
    s.root->Fix_Size();
  } else {
    auto it = s.children.find(window);
    if (it == s.children.end() || !it->second) return false;
    it->second->Set_Content(content);
  }
  s.panes.erase(window);
  return true;
}

namespace {

QPlainTextEdit* Pane(int window) {
  Pane_Set* panes = Panes_Of(window);
  return panes ? panes->text.data() : nullptr;
}

int Default_Size(int requested, int screen) {
  // A size below 1 means four fifths of the screen: 1536 on a screen 1920 wide.
  return requested >= 1 ? requested : static_cast<int>(std::lround(0.8 * screen));
}

// A popup registered by its number; null when none.
QMenu* Popup_Menu(int popup) {
  auto it = State().popups.find(popup);
  return it == State().popups.end() ? nullptr : it->second.data();
}

QSize Screen_Size() {
  Ensure_Started();
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry().size() : QSize(0, 0);
}

// ---- menus ----

QAction* New_Action(int command, const Menu_Item& item, QObject* parent) {
  auto* action = new QAction(To_Q(item.text), parent);
  action->setData(command);
  Set_Up_Action(action, item);
  // Check marks are the program's: a click does not change them.
  QObject::connect(action, &QAction::triggered, action, [action, command](bool checked) {
    if (action->isCheckable()) {
      QSignalBlocker block(action);
      action->setChecked(!checked);
    }
    Queue_Message({Message_Kind::Menu_Command, 0, command, 0, 0});
  });
  // The table keeps one action per command, the last one made. Build_Tool_Bar looks here first, so
  // a button with a menu item's number becomes that same action.
  State().actions[command] = action;
  return action;
}

QAction* Root_Action(const Menu_Item& item, QObject* parent) {
  return New_Action(item.command, item, parent);
}

// A menu bar draws an item's picture in place of its words, and a command
// on the tool bar too carries the button's picture; so the bar holds a
// stand-in without a picture that follows the command's words and states
// and passes clicks on to it.
QAction* Menu_Bar_Stand_In(QAction* command, QMenuBar* bar) {
  auto* stand_in = new QAction(bar);
  auto follow = [stand_in, command] {
    stand_in->setText(command->text());
    stand_in->setData(command->data());
    stand_in->setStatusTip(command->statusTip());
    stand_in->setCheckable(command->isCheckable());
    stand_in->setChecked(command->isChecked());
    stand_in->setEnabled(command->isEnabled());
    stand_in->setVisible(command->isVisible());
  };
  follow();
  // Later changes made through Set_Menu_Text, Set_Menu_Checked and the like act on the command;
  // this connection carries them over to the entry the user sees.
  QObject::connect(command, &QAction::changed, stand_in, follow);
  // The click's own toggle of a check mark is undone: the marks are the program's.
  QObject::connect(stand_in, &QAction::triggered, command, [command, follow] {
    command->trigger();
    follow();
  });
  return stand_in;
}

// The entries of a popup (QMenu) or of a menu bar (QMenuBar, which shows
// no separators); `action_of` makes an item's action.  Popup numbers are
// registered for the root window's menu only.
template <class Bar>
void Fill_Menu(Bar* bar, const std::vector<Menu_Item>& items, const Action_Maker& action_of,
               bool register_popups) {
  for (const auto& item : items) {
    // What an item becomes depends on what is filled in: items of its own make it a popup, a text
    // alone makes it a command, and neither makes it a separator. A popup given with an empty list
    // thus becomes a plain command, and Set_Popup_Items will not find it.
    if (!item.items.empty()) {
      QMenu* popup = bar->addMenu(To_Q(item.text));
      popup->menuAction()->setStatusTip(To_Q(item.help));
      popup->setEnabled(item.enabled);
      if (register_popups && item.command != 0) State().popups[item.command] = popup;
      Fill_Menu(popup, item.items, action_of, register_popups);
    } else if (!item.text.empty()) {
      QAction* action = action_of(item, bar);
      if constexpr (std::is_same_v<Bar, QMenuBar>) action = Menu_Bar_Stand_In(action, bar);
      bar->addAction(action);
    } else if constexpr (std::is_same_v<Bar, QMenu>) {
      bar->addSeparator();
    }
  }
}
void Build_Tool_Bar(QMainWindow* window, const Tool_Bar& tool_bar) {
  // A break before the first bar is not needed, as it starts a row anyway.
  if (tool_bar.own_row && !State().tool_bars.empty()) window->addToolBarBreak();
  QToolBar* bar = window->addToolBar(QString());
  State().tool_bars.emplace_back(bar);
  Fill_Tool_Bar(bar, tool_bar, [bar](const Tool_Button& button) {
    QAction* action = Command_Action(button.command);
    // The root window's menu must be filled before its tool bars, or commands shared by both would
    // not be found here and would be made twice.
    return action ? action : New_Action(button.command, Item(button.command, button.tip, button.hint), bar);
  });
}

void Forget_Actions(QMenu* menu) {
  for (QAction* action : menu->actions()) {
    if (action->menu()) Forget_Actions(action->menu());
    // The table is searched by action and not by number, because the number may since have passed
    // to another action, which has to stay. Submenus are gone through first.
    for (auto it = State().actions.begin(); it != State().actions.end();) {
      it = (it->second == action) ? State().actions.erase(it) : std::next(it);
    }
  }
}

}  // namespace
}  // namespace Internal

using namespace Internal;

// ---- start-up ---------------------------------------------------------------

void Start(int argc, char** argv) {
  auto& s = State();
  if (s.started) return;
  // Set before anything else, so that a hook calling back into the kit during start-up does not
  // start it again. The first call decides the arguments; later ones are ignored.
  s.started = true;
  if (argc < 1 || argv == nullptr) {
    s.arg_store = {"kestrano"};
  } else {
    s.arg_store.assign(argv, argv + argc);
  }
  // The pointers are taken only once all the strings are in place, since adding to arg_store could
  // move them. The list ends in a null pointer, as a C argument list does.
  for (auto& a : s.arg_store) s.argv.push_back(a.data());
  s.argv.push_back(nullptr);
  s.argc = static_cast<int>(s.arg_store.size());
  // QApplication keeps a reference to the count and uses the argument list for as long as it
  // lives, so both are held in the state and not on the stack. It also lowers the count when it
  // removes its own options, which the loop below relies on.
  s.application = new QApplication(s.argc, s.argv.data());
  // Qt sets the locale from the environment; numbers are read and written
  // with the point everywhere in the suite.
  std::setlocale(LC_NUMERIC, "C");
  // The program ends when it decides to, not when its last window closes
  // (that would also end the loops of open modal boxes).
  QApplication::setQuitOnLastWindowClosed(false);
  // Qt takes its own options out of the command line; what is left is ours.
  for (int k = 1; k < s.argc; ++k) s.arguments.emplace_back(s.argv[static_cast<std::size_t>(k)]);
  if (s.start_hook) s.start_hook();
}

const std::vector<std::string>& Arguments() {
  Ensure_Started();
  return State().arguments;
}

int Screen_Width() { return Screen_Size().width(); }

int Screen_Height() { return Screen_Size().height(); }

// ---- messages ---------------------------------------------------------------

namespace {

// Serves the events that are pending (windows closed meanwhile are deleted
// first), without waiting.
void Serve_Pending_Events() {
  // Qt does not deliver deferred deletions from a plain processEvents call, so they are sent
  // explicitly. Without this, closed windows would pile up in a program that only waits and polls.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Text written to a pane is served at most this often: a run writes many
// lines a second, and painting the pane for each would cost more than the
// run.
constexpr qint64 Pane_Serve_Interval_Ms = 40;

struct Screen_Service {
  bool serving = false;
  QElapsedTimer since;  // the last service
};

Screen_Service& Screen() {
  static Screen_Service service;
  return service;
}

}  // namespace

void Internal::Serve_Screen(bool throttled) {
  Screen_Service& s = Screen();
  // Painting or a timer served below may itself write to a pane and come back here. The flag turns
  // that inner call away, so services do not nest.
  if (s.serving || !State().started) return;
  // The first write is served at once, as the clock has not started. After a service ending at 0
  // ms, writes at 10 and 30 ms are only stored, and one at 45 ms paints all three. What comes
  // after the last service is painted at the next wait or poll.
  if (throttled && s.since.isValid() && s.since.elapsed() < Pane_Serve_Interval_Ms) return;
  s.serving = true;
  // The user's input stays in the window system until the program next
  // waits or polls, so no command of the user's starts inside the
  // computation that wrote; what is served is layouts, paints, exposes
  // and timers, which only queue messages.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  s.since.start();
  s.serving = false;
}

namespace {

// The queue must not be empty; the callers check that first.
Message Take_Message() {
  Message m = State().queue.front();
  State().queue.pop_front();
  return m;
}

}  // namespace

Message Wait_Message() {
  Ensure_Started();
  Internal::End_Bitmap_Painting();
  auto& s = State();
  for (;;) {
    // Waiting messages come before new events, so a program working through a backlog gets it in
    // order. When nothing waits, pending events are served, then the idle hook is asked, and only
    // then does the program sleep.
    if (!s.queue.empty()) break;
    Serve_Pending_Events();
    if (!s.queue.empty()) break;
    // True from the hook means to look again without sleeping, so a hook that always returned true
    // would keep the processor busy for as long as no message came.
    if (s.idle_hook && s.idle_hook()) continue;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return Take_Message();
}

std::optional<Message> Poll_Message() {
  Ensure_Started();
  Internal::End_Bitmap_Painting();
  auto& s = State();
  if (s.queue.empty()) Serve_Pending_Events();
  // The poll hook is called only when there is nothing else to give. Events are served once more
  // after it, so a message it causes is returned by this same call.
  if (s.queue.empty() && s.poll_hook) {
    s.poll_hook();
    Serve_Pending_Events();
  }
  if (s.queue.empty()) return std::nullopt;
  return Take_Message();
}

std::optional<Message> Wait_Message_For(int milliseconds) {
  Ensure_Started();
  Internal::End_Bitmap_Painting();
  auto& s = State();
  // A negative time counts as zero, which still serves the pending events once before giving up.
  // An event that queues no message sends the loop round again with the time that is left: 18 ms
  // when 12 of 30 are gone.
  QDeadlineTimer deadline(std::max(0, milliseconds));
  while (s.queue.empty()) {
    Serve_Pending_Events();
    if (!s.queue.empty() || deadline.hasExpired()) break;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents,
                                    static_cast<int>(deadline.remainingTime()));
  }
  if (s.queue.empty()) return std::nullopt;
  return Take_Message();
}

void Pause(int milliseconds) {
  Ensure_Started();
  Internal::End_Bitmap_Painting();
  // A hook that returns true takes the place of the whole pause. Otherwise paints and timers go on
  // being served, while clicks and keys are left until the program next waits or polls.
  if (State().pause_hook && State().pause_hook(milliseconds)) return;
  QDeadlineTimer deadline(std::max(0, milliseconds));
  while (!deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents,
                                    static_cast<int>(deadline.remainingTime()));
}

// Goes straight into the queue, past the switches and the merging of Queue_Message: a posted
// message arrives even if its kind is switched off.
void Post_Message(const Message& message) { State().queue.push_back(message); }

void Set_Message_Enabled(Message_Kind kind, bool enabled) {
  if (enabled) {
    State().switched_off.erase(kind);
  } else {
    State().switched_off.insert(kind);
  }
}

bool Message_Enabled(Message_Kind kind) { return State().switched_off.count(kind) == 0; }

void Start_Timer(int timer, int milliseconds, int window) {
  Ensure_Started();
  // Starting a number that is already running replaces that timer, with its interval and window,
  // instead of adding a second one.
  Stop_Timer(timer);
  auto* t = new QTimer(QCoreApplication::instance());
  // Qt fires a timer of 0 ms whenever it has nothing else to do, which would flood the queue; 1 ms
  // is the least.
  t->setInterval(std::max(1, milliseconds));
  QObject::connect(t, &QTimer::timeout, t, [timer, window] {
    Queue_Message({Message_Kind::Timer, window, timer, 0, 0});
  });
  State().timers[timer] = t;
  t->start();
}

void Stop_Timer(int timer) {
  auto& timers = State().timers;
  auto it = timers.find(timer);
  if (it == timers.end()) return;
  if (it->second) {
    it->second->stop();
    // The timer is deleted later, so it may be stopped from within its own tick. Ticks already in
    // the queue stay there and are still delivered.
    it->second->deleteLater();
  }
  timers.erase(it);
}

void Run_Message_Loop(const Loop_Handlers& handlers) {
  auto& s = State();
  s.loop_stop.push_back(false);
  // Loops can be nested, as a handler may start one of its own. Each keeps its flag by index,
  // since the vector may move when an inner loop adds to it.
  const std::size_t level = s.loop_stop.size() - 1;
  while (!s.loop_stop[level]) {
    Message m = Wait_Message();
    if (m.kind == Message_Kind::Menu_Command) {
      // The command is looked up by its number alone, so a child window's command reaches the same
      // handler as the root window's. A command without a handler falls through to `other`.
      auto it = handlers.commands.find(m.value);
      if (it != handlers.commands.end() && it->second) {
        it->second();
        continue;
      }
    } else if (m.kind == Message_Kind::Close_Request && m.window == 0) {
      // The root window's close box acts as the program's exit command when that has a handler,
      // and the loop goes on unless the handler ends it, which lets the program refuse. Without
      // such a handler the loop simply ends.
      auto it = handlers.commands.find(handlers.exit_command);
      if (handlers.exit_command != 0 && it != handlers.commands.end() && it->second) {
        it->second();
      } else {
        End_Message_Loop();
      }
      continue;
    }
    if (handlers.other) handlers.other(m);
  }
  s.loop_stop.pop_back();
}

void End_Message_Loop() {
  auto& s = State();
  // Ends the innermost loop, after the message being handled. Outer loops go on, and with no loop
  // running nothing happens.
  if (!s.loop_stop.empty()) s.loop_stop.back() = true;
}

// ---- root window ------------------------------------------------------------

Menu_Item Item(int command, std::string text, std::string help) {
  Menu_Item item;
  item.command = command;
  item.text = std::move(text);
  item.help = std::move(help);
  return item;
}

Menu_Item Check_Item(int command, std::string text, bool checked, std::string help) {
  Menu_Item item = Item(command, std::move(text), std::move(help));
  item.checkable = true;
  item.checked = checked;
  return item;
}

Menu_Item Popup(std::string text, std::vector<Menu_Item> items, int popup, std::string help) {
  Menu_Item item;
  // The popup's own number is kept in the field a command would use. With 0 the popup is not
  // registered and cannot be changed later.
  item.command = popup;
  item.text = std::move(text);
  item.help = std::move(help);
  item.items = std::move(items);
  return item;
}

Menu_Item Separator() { return Menu_Item{}; }

void Open_Root_Window(const Root_Window_Layout& layout) {
  Ensure_Started();
  auto& s = State();
  Close_Root_Window();
  auto* root = new Root_Window;
  // Recorded before the parts are built, because Set_Status_Parts finds the window through the
  // state and would do nothing without it.
  s.root = root;
  root->setWindowTitle(To_Q(layout.title));
  if (layout.fixed_size || layout.no_maximise) {
    // The list of frame buttons is written out in full, as customised hints show only what is
    // named; the maximise button is left out of it.
    Qt::WindowFlags frame = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                            Qt::WindowCloseButtonHint;
    if (layout.fixed_size) frame |= Qt::MSWindowsFixedSizeDialogHint;
    root->setWindowFlags(frame);
  }
  root->setWindowFlag(Qt::WindowStaysOnTopHint, layout.stays_on_top);
  root->resize(Default_Size(layout.width, Screen_Width()),
               Default_Size(layout.height, Screen_Height()));
  if (layout.left >= 0 && layout.top >= 0) root->move(layout.left, layout.top);
  Fill_Menu(root->menuBar(), layout.menu, Root_Action, true);
  for (const auto& bar : layout.tool_bars) Build_Tool_Bar(root, bar);
  if (!layout.status_parts.empty()) Set_Status_Parts(layout.status_parts);
  root->setCentralWidget(new QWidget);
  if (layout.fixed_size) {
    // With neither width nor height given, the empty size makes the window follow its content.
    // When just one is given, the other is four fifths of the screen and the result is kept.
    root->Keep_Size(layout.width < 1 && layout.height < 1 ? QSize(0, 0) : root->size());
    // A window of a fixed size has no sizing border: its status bar, when
    // it has one, shows no grip.  (Asking the window for its bar would give
    // it one.)
    if (!layout.status_parts.empty()) root->statusBar()->setSizeGripEnabled(false);
  }
  root->show();
}

void Close_Root_Window() {
  auto& s = State();
  if (!s.root) return;
  Root_Window* root = s.root;
  // The state is cleared before the window goes, so calls made from now on find no root window.
  // Children are made to forget their numbers first, since otherwise their closing would queue
  // messages for windows the program no longer has.
  s.root = nullptr;
  s.actions.clear();
  s.popups.clear();
  s.status_labels.clear();
  s.tool_bars.clear();
  for (auto& [number, child] : s.children) {
    if (child) child->Forget();
  }
  s.children.clear();
  s.panes.clear();
  root->hide();
  root->deleteLater();
}

void Set_Menu_Enabled(int command, bool enabled) {
  if (QAction* a = Command_Action(command)) a->setEnabled(enabled);
  // Commands and popups are looked up by the same number, and either may be absent. A popup is set
  // together with its menu action, the entry that opens it and the one Menu_Enabled reads.
  if (QMenu* popup = Popup_Menu(command)) {
    popup->setEnabled(enabled);
    popup->menuAction()->setEnabled(enabled);
  }
}

void Set_Menu_Checked(int command, bool checked) {
  if (QAction* a = Command_Action(command)) {
    a->setCheckable(true);
    a->setChecked(checked);
  }
}

void Set_Menu_Text(int command, std::string_view text) {
  if (QAction* a = Command_Action(command)) a->setText(To_Q(text));
  if (QMenu* popup = Popup_Menu(command)) popup->setTitle(To_Q(text));
}

bool Menu_Enabled(int command) {
  if (QAction* a = Command_Action(command)) return a->isEnabled();
  QMenu* popup = Popup_Menu(command);
  return popup && popup->menuAction()->isEnabled();
}

bool Menu_Checked(int command) {
  QAction* a = Command_Action(command);
  return a && a->isChecked();
}

std::string Menu_Text(int command) {
  if (QAction* a = Command_Action(command)) return From_Q(a->text());
  QMenu* popup = Popup_Menu(command);
  return popup ? From_Q(popup->title()) : std::string{};
}

void Set_Popup_Items(int popup, const std::vector<Menu_Item>& items) {
  QMenu* menu = Popup_Menu(popup);
  if (!menu) return;
  // Done before the menu is cleared, while its actions can still be walked through.
  Forget_Actions(menu);
  menu->clear();
  Fill_Menu(menu, items, Root_Action, true);
}

void Set_Status_Parts(const std::vector<int>& widths) {
  auto& s = State();
  if (!s.root) return;
  QStatusBar* bar = s.root->statusBar();
  for (auto& label : s.status_labels) {
    if (label) {
      // The old labels go with their texts, so a program that changes the parts has to write the
      // texts again.
      bar->removeWidget(label);
      label->deleteLater();
    }
  }
  s.status_labels = Fill_Status_Bar(bar, widths);
}

void Set_Status_Text(int part, std::string_view text) {
  auto& labels = State().status_labels;
  if (part < 1 || part > static_cast<int>(labels.size())) return;
  if (auto& label = labels[static_cast<std::size_t>(part - 1)]) label->setText(To_Q(text));
}

std::string Status_Text(int part) {
  auto& labels = State().status_labels;
  if (part < 1 || part > static_cast<int>(labels.size())) return {};
  auto& label = labels[static_cast<std::size_t>(part - 1)];
  return label ? From_Q(label->text()) : std::string{};
}

void Show_Tool_Bar(int bar, bool shown) {
  auto& bars = State().tool_bars;
  if (bar < 1 || bar > static_cast<int>(bars.size())) return;
  auto& b = bars[static_cast<std::size_t>(bar - 1)];
  // Hidden is asked and not visible, because a bar that is not hidden still counts as invisible
  // while its window is not shown. A bar already in the wanted state is left alone, which saves
  // the new layout below.
  if (!b || b->isHidden() == !shown) return;
  b->setVisible(shown);
  // The window is laid out again at once: a picture drawn next is drawn
  // for the drawing pane's new size, not stretched to it afterwards (the
  // pane's size changes without the window's, so no resize comes).
  if (QMainWindow* window = Root(); window && window->layout()) window->layout()->activate();
}

bool Tool_Bar_Shown(int bar) {
  auto& bars = State().tool_bars;
  if (bar < 1 || bar > static_cast<int>(bars.size())) return false;
  auto& b = bars[static_cast<std::size_t>(bar - 1)];
  return b && !b->isHidden();
}

namespace {
// One table serves both directions: Set_Cursor looks up the Qt shape, and Window_Cursor goes back.
// A shape not listed here becomes the arrow either way.
struct Cursor_Pair {
  Cursor_Shape kit;
  Qt::CursorShape qt;
};
constexpr Cursor_Pair Cursors[] = {{Cursor_Shape::Arrow, Qt::ArrowCursor},
                                   {Cursor_Shape::Cross, Qt::CrossCursor},
                                   {Cursor_Shape::Wait, Qt::WaitCursor},
                                   {Cursor_Shape::Move, Qt::SizeAllCursor},
                                   {Cursor_Shape::Hand, Qt::PointingHandCursor},
                                   {Cursor_Shape::Text, Qt::IBeamCursor},
                                   {Cursor_Shape::Size_Horizontal, Qt::SizeHorCursor},
                                   {Cursor_Shape::Size_Vertical, Qt::SizeVerCursor}};
}  // namespace

void Set_Cursor(int window, Cursor_Shape shape) {
  QWidget* w = Window_Widget(window);
  if (!w) return;
  Qt::CursorShape qt = Qt::ArrowCursor;
  for (const auto& c : Cursors) {
    if (c.kit == shape) qt = c.qt;
  }
  w->setCursor(qt);
  // Panes set cursors of their own (the text pane its I-beam); the one
  // the program chose goes over the drawing.
  if (QWidget* surface = Drawing_Surface(window)) surface->setCursor(qt);
}

Cursor_Shape Window_Cursor(int window) {
  QWidget* w = Window_Widget(window);
  if (!w) return Cursor_Shape::Arrow;
  for (const auto& c : Cursors) {
    if (c.qt == w->cursor().shape()) return c.kit;
  }
  return Cursor_Shape::Arrow;
}

// ---- child windows ------------------------------------------------------------

int Open_Child_Window(std::string_view title, int width, int height) {
  Ensure_Started();
  auto& s = State();
  int number = s.next_child++;
  auto* window = new Child_Window(number, s.root.data());
  window->setWindowTitle(To_Q(title));
  window->resize(Default_Size(width, Screen_Width()), Default_Size(height, Screen_Height()));
  s.children[number] = window;
  window->show();
  return number;
}

int Open_Child_Window(const Child_Window_Layout& layout) {
  Ensure_Started();
  auto& s = State();
  int number = s.next_child++;
  auto* window = new Child_Window(number, s.root.data());
  window->setWindowTitle(To_Q(layout.title));
  window->resize(Default_Size(layout.width, Screen_Width()),
                 Default_Size(layout.height, Screen_Height()));
  // The order counts: the menu comes before the tool bar so that buttons can share its items.
  // Content put in later finds its place between the two bars.
  if (!layout.menu.empty()) window->Add_Menu(layout.menu);
  if (!layout.tool_bar.buttons.empty()) window->Add_Tool_Bar(layout.tool_bar);
  if (!layout.status_parts.empty()) window->Add_Status_Bar(layout.status_parts);
  s.children[number] = window;
  window->show();
  return number;
}

void Set_Tool_Enabled(int window, int command, bool enabled) {
  if (QAction* a = Child_Tool_Action(window, command)) a->setEnabled(enabled);
}

void Show_Window_Tool_Bar(int window, bool shown) {
  auto it = State().children.find(window);
  if (it == State().children.end() || !it->second) return;
  if (QToolBar* bar = it->second->Own_Tool_Bar()) bar->setVisible(shown);
}

bool Window_Tool_Bar_Shown(int window) {
  auto it = State().children.find(window);
  if (it == State().children.end() || !it->second) return false;
  const QToolBar* bar = it->second->Own_Tool_Bar();
  return bar && !bar->isHidden();
}

bool Tool_Enabled(int window, int command) {
  QAction* a = Child_Tool_Action(window, command);
  return a && a->isEnabled();
}

void Set_Tool_Checked(int window, int command, bool checked) {
  if (QAction* a = Child_Tool_Action(window, command)) {
    a->setCheckable(true);
    a->setChecked(checked);
  }
}

bool Tool_Checked(int window, int command) {
  QAction* a = Child_Tool_Action(window, command);
  return a && a->isChecked();
}

void Set_Window_Status_Text(int window, int part, std::string_view text) {
  if (QLabel* label = Child_Status_Label(window, part)) label->setText(To_Q(text));
}

std::string Window_Status_Text(int window, int part) {
  QLabel* label = Child_Status_Label(window, part);
  return label ? From_Q(label->text()) : std::string{};
}

void Close_Window(int window) {
  if (window == 0) {
    Close_Root_Window();
    return;
  }
  auto& s = State();
  auto it = s.children.find(window);
  if (it == s.children.end()) return;
  // The pointer is copied before the entry is erased. With the tables cleared and the number
  // forgotten, the close below queues no close request: that message is only for windows the user
  // closes.
  QPointer<Child_Window> w = it->second;
  s.children.erase(it);
  s.panes.erase(window);
  if (w) {
    w->Forget();
    w->close();
  }
}

bool Window_Exists(int window) { return Window_Widget(window) != nullptr; }

std::vector<int> Child_Windows() {
  std::vector<int> numbers;
  for (const auto& [number, child] : State().children) {
    if (child) numbers.push_back(number);
  }
  return numbers;
}

void Set_Window_Title(int window, std::string_view title) {
  if (QWidget* w = Window_Widget(window)) w->setWindowTitle(To_Q(title));
}

std::string Window_Title(int window) {
  QWidget* w = Window_Widget(window);
  return w ? From_Q(w->windowTitle()) : std::string{};
}

int Window_Width(int window) {
  QWidget* w = Window_Widget(window);
  return w ? w->width() : 0;
}

int Window_Height(int window) {
  QWidget* w = Window_Widget(window);
  return w ? w->height() : 0;
}

// ---- text panes ---------------------------------------------------------------

int Open_Text_File_Window(std::string_view title, std::string_view file_name, Pane_Mode mode) {
  std::ifstream in{std::string(file_name), std::ios::binary};
  // Returns before a window is opened. The 0 cannot be mistaken for a child window, whose numbers
  // start at 1.
  if (!in) return 0;
  std::ostringstream text;
  text << in.rdbuf();
  const int window = Open_Child_Window(title);
  Make_Text_Pane(window, mode);
  Set_Pane_Text(window, text.str());
  return window;
}

void Wait_For_Window_Close(int window) {
  for (;;) {
    const Message m = Wait_Message();
    // Other messages that arrive meanwhile are taken and dropped. The root window's close box ends
    // the wait as well; the child is then still open, which is why it is closed below.
    if (m.kind == Message_Kind::Close_Request && (m.window == window || m.window == 0)) break;
  }
  if (Window_Exists(window)) Close_Window(window);
}

void Make_Text_Pane(int window, Pane_Mode mode) {
  if (!Window_Widget(window)) return;
  QPlainTextEdit* pane = New_Text_Pane(mode);
  Set_Window_Content(window, pane);
  Panes_Of(window)->text = pane;
}

bool Has_Text_Pane(int window) { return Pane(window) != nullptr; }

void Insert_Pane_Text(int window, int position, std::string_view text) {
  QPlainTextEdit* pane = Pane(window);
  if (!pane) return;
  QTextDocument* doc = pane->document();
  // Qt counts the final paragraph end as a character, so an empty document has 1 and its text
  // length is 0.
  const int end = doc->characterCount() - 1;
  // Positions count from 1 and are held within the text: 0 or less inserts at the start, and
  // anything past the end appends.
  const int at = std::clamp(position - 1, 0, end);
  QTextCursor cursor(doc);
  cursor.setPosition(at);
  cursor.insertText(To_Q(Unix_Line_Ends(text)));
  // Compared with the end as it was before the insertion. Only appended text scrolls the pane, so
  // an insertion further up leaves the view where the user has it.
  if (at == end) {
    pane->moveCursor(QTextCursor::End);
    pane->ensureCursorVisible();
  }
  Serve_Screen(true);
}

void Add_Pane_Line(int window, std::string_view line) {
  std::string text(line);
  text += '\n';
  // One past the length is the end in positions that count from 1: with 5 characters, position 6
  // becomes offset 5. The line is thus appended and scrolled into view.
  Insert_Pane_Text(window, Pane_Text_Length(window) + 1, text);
}

void Set_Pane_Text(int window, std::string_view text) {
  QPlainTextEdit* pane = Pane(window);
  if (!pane) return;
  pane->setPlainText(To_Q(Unix_Line_Ends(text)));
  Serve_Screen(true);
}

int Pane_Text_Length(int window) {
  QPlainTextEdit* pane = Pane(window);
  return pane ? pane->document()->characterCount() - 1 : 0;
}

std::string Pane_Text(int window) {
  QPlainTextEdit* pane = Pane(window);
  return pane ? From_Q(pane->toPlainText()) : std::string{};
}

std::vector<std::string> Pane_Lines(int window) {
  std::vector<std::string> lines;
  std::string text = Pane_Text(window);
  std::size_t start = 0;
  // The text "a\n\nb\n" gives "a", an empty line and "b". The line feed at the end closes the last
  // line and does not add an empty one.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

bool Save_Pane_Text(int window, std::string_view file_name) {
  if (!Pane(window)) return false;
  // QSaveFile writes to a temporary file and puts it in place of the old one only at commit, so a
  // failed write leaves an existing file as it was.
  QSaveFile file(To_Q(file_name));
  if (!file.open(QIODevice::WriteOnly)) return false;
  std::string text = Pane_Text(window);
  if (file.write(text.data(), static_cast<qint64>(text.size())) !=
      static_cast<qint64>(text.size())) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

}  // namespace Window_Kit
