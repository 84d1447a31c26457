// Dialogs of the window kit: built from their tables, shown modal, modeless
// or inside a window, and read and written by field id.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QHBoxLayout>
#include <QIcon>
#include <QRadioButton>
#include <QTabBar>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>

#include "window_kit_internal.h"

namespace Window_Kit {
namespace Internal {
namespace {

// Builds each dialog of the kit from a layout table and keeps it in one registry keyed by dialog
// id, where the free functions look it up again on each call. A dialog holds a map from field id
// to its widget, limits and last number, and readers and writers choose their action by the
// widget's actual class. User actions come through Qt signals into Deliver, which passes them to
// the handler of a running modal dialog or to the program's queue. Values put by the program are
// set with signals blocked, so they send no message. Load_Dialog must come first: on an unknown
// dialog or field, setters do nothing and getters return an empty or default value.
struct Field_Entry {
  Field_Kind kind = Field_Kind::Label;
  QPointer<QWidget> widget;
  QPointer<QButtonGroup> group;  // radio groups
  std::vector<std::string> item_notes;  // radio groups: the captions under the choices
  std::vector<QPixmap> item_pictures;   // radio groups: the pictures of the choices (null: none)
  double minimum = -1.0e30;
  double maximum = 1.0e30;
  int decimals = -1;
  double last_value = 0.0;  // integer and real fields: the last value set
  bool closes = false;
};

// Decides where messages go and which calls are allowed. A dialog starts Hidden and returns to it
// after Run_Dialog or Hide_Dialog, while a modeless one closed by its user keeps Modeless. Nothing
// here leaves Embedded again, so an embedded dialog can no longer be run, shown on its own or
// moved.
enum class Use { Hidden, Modal, Modeless, Embedded };

// One loaded dialog with its state. The layout's widgets belong to Qt's parent tree, so the
// entries hold them through QPointer and see null once a widget is gone.
class Kit_Dialog : public QDialog {
 public:
  Kit_Dialog(int dialog_id, QWidget* parent) : QDialog(parent), id(dialog_id) {
    setProperty(Dialog_Id_Property, dialog_id);
  }

  // Routes one message of the dialog: to the running modal dialog's
  // handler, or to the program's queue.
  void Deliver(const Message& m) {
    // While the dialog runs modally nothing is queued: the handler sees the message at once,
    // inside the signal of the widget that caused it.
    if (use == Use::Modal) {
      bool end = false;
      if (handler && *handler) {
        // The handler's answer alone decides whether the dialog ends; the closes mark of a button
        // counts only when there is no handler.
        end = (*handler)(m);
      } else if (m.kind == Message_Kind::Push_Button) {
        auto it = fields.find(m.value);
        end = it != fields.end() && it->second.closes;
      }
      if (end) {
        // Any message may end the dialog, but only a push button leaves its id as the result. A
        // handler that ends it on a field change makes Run_Dialog return 0.
        closing_button = m.kind == Message_Kind::Push_Button ? m.value : 0;
        // Leaves the event loop of exec(), so Run_Dialog carries on after it.
        done(QDialog::Accepted);
      }
      return;
    }
    Queue_Message(m);
    // A modeless dialog queues the button message before it hides, so the program still learns
    // which button closed it. An embedded dialog only queues: its closing buttons do not hide it.
    if (use == Use::Modeless && m.kind == Message_Kind::Push_Button) {
      auto it = fields.find(m.value);
      if (it != fields.end() && it->second.closes) hide();
    }
  }

  void reject() override {  // Escape and the title-bar close box
    // The result is Cancel_Button only if the dialog really has a field of that id, otherwise 0.
    // The handler is not asked here, so it cannot hold a modal dialog open against Escape.
    closing_button = fields.count(Cancel_Button) ? Cancel_Button : 0;
    if (use == Use::Modal) {
      QDialog::reject();
    } else if (use == Use::Modeless) {
      // In the other two states neither branch runs, so Escape in an embedded dialog does not make
      // it vanish from its window.
      Queue_Message({Message_Kind::Close_Request, id, 0, 0, 0});
      hide();
    }
  }

  int id;
  // A std::map, so that references to entries stay valid while further fields are added;
  // Load_Dialog fills an entry through such a reference.
  std::map<int, Field_Entry> fields;
  QPointer<QTabWidget> tabs;
  // Off until Send_Page_Changes asks for the messages.
  bool page_changes = false;
  Use use = Use::Hidden;
  // Borrowed from the caller of Run_Dialog and set only while exec() runs.
  const Dialog_Handler* handler = nullptr;
  int closing_button = 0;
  int default_button = 0;
};

// The registry of loaded dialogs. A dialog that Qt destroys together with its parent leaves a null
// QPointer behind, which Find_Dialog reports just like an id that was never loaded.
std::map<int, QPointer<Kit_Dialog>>& Dialogs() {
  static std::map<int, QPointer<Kit_Dialog>> dialogs;
  return dialogs;
}

// The result of the latest run that got as far as exec(); a refused Run_Dialog leaves it alone.
int last_dialog_button = 0;

Kit_Dialog* Find_Dialog(int dialog) {
  auto it = Dialogs().find(dialog);
  return it == Dialogs().end() ? nullptr : it->second.data();
}

// Returns an entry only while its widget exists, so callers use e->widget without a check of their
// own. The pointer leads into the dialog's map and must not be kept past the unloading of the
// dialog.
Field_Entry* Find_Field(int dialog, int field) {
  Kit_Dialog* d = Find_Dialog(dialog);
  if (!d) return nullptr;
  auto it = d->fields.find(field);
  if (it == d->fields.end() || !it->second.widget) return nullptr;
  return &it->second;
}

}  // namespace

// ---- numbers in edit fields ----

std::string Number_Text(double value, int decimals, bool single) {
  // With decimals >= 0 the form is fixed: 3.14159 with 2 gives "3.14". Otherwise std::to_chars
  // writes the fewest digits that read back to the same number, and may choose an exponent for it,
  // as in "1e+30".
  char buffer[64];
  std::to_chars_result r{};
  if (decimals >= 0) {
    r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  } else if (single) {
    // Shortest for the float, not for the double it was widened to: 0.1f gives "0.1" here, where
    // the double path would give "0.10000000149011612".
    r = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(value));
  } else {
    r = std::to_chars(buffer, buffer + sizeof buffer, value);
  }
  return std::string(buffer, r.ptr);
}

// Writes a number with a given count of significant digits, in fixed form when its size allows and
// otherwise as 0.ddddE+xx. With 4 digits, 12.34 gives "12.34", 0.5 gives "0.5000" and 0.05 gives
// "0.5000E-01".
std::string General_Number_Text(double value, int significant, bool single) {
  const double v = single ? static_cast<double>(static_cast<float>(value)) : value;
  // At least one digit, so that the decimals passed on below do not become negative.
  const int d = std::max(1, significant);
  // Zero has no exponent to decide by, so it is always fixed: "0.000" for 4 digits. The literal
  // 0.0 also drops the sign of a negative zero.
  if (v == 0.0) return Number_Text(0.0, d - 1, false);
  // Infinity and NaN have no digits to count and come out as to_chars spells them.
  if (!std::isfinite(v)) return Number_Text(v, -1, false);
  // Rounded to d digits first: that decides between the two forms.
  char buffer[64];
  // Taking the exponent after rounding matters at the edge: 9999.6 with 4 digits becomes
  // 1.000e+04, so x is 4 and the result "0.1000E+05". The unrounded exponent 3 would choose the
  // fixed form and print the five digits "10000".
  const std::to_chars_result r =
      std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific, d - 1);
  const std::string mantissa(buffer, r.ptr);  // [-]d.ddde[+-]xx
  const std::size_t e = mantissa.find('e');
  const int x = std::atoi(mantissa.c_str() + e + 1);
  // x is the power of ten of the first digit. Fixed form covers 0.1 up to below 10 to the power d;
  // d - 1 - x decimals keep d significant digits, so for d = 4, 12.34 (x = 1) gets 2 decimals and
  // 0.5 (x = -1) gets 4.
  if (x >= -1 && x <= d - 1) return Number_Text(v, d - 1 - x, false);
  std::string digits;
  for (std::size_t i = 0; i < e; ++i)
    if (mantissa[i] >= '0' && mantissa[i] <= '9') digits += mantissa[i];
  // The point moves from behind the first digit to before it, so the exponent grows by one:
  // 5.000e-02 becomes 0.5000E-01.
  const int exponent = x + 1;
  std::string power = std::to_string(std::abs(exponent));
  // At least two exponent digits; a three-digit exponent keeps all of its own.
  if (power.size() < 2) power.insert(0, "0");
  return std::string(v < 0 ? "-" : "") + "0." + digits + "E" + (exponent < 0 ? "-" : "+") + power;
}

// What an integer or a real field shows for a value.
std::string Field_Number_Text(Field_Kind kind, double value, int decimals, bool single) {
  // Integer fields round to the nearest whole number, halves away from zero, and ignore decimals
  // and single.
  return kind == Field_Kind::Integer ? std::to_string(std::llround(value))
                                     : Number_Text(value, decimals, single);
}

// The number an edit field holds, or nullopt when its text is not one.
// Exponents may be written with D as well as E.
std::optional<double> Parse_Number(const QString& text, bool integer) {
  std::string t = From_Q(text.trimmed());
  // std::from_chars accepts a minus sign but no leading plus, so the plus is taken off first.
  if (!t.empty() && t.front() == '+') t.erase(0, 1);
  if (t.empty()) return std::nullopt;
  if (integer) {
    long long v = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    // The whole text must be used up. "12abc" and, for an integer, "3.0" give nullopt instead of
    // their leading number, and so does a value too large for the type.
    if (r.ec != std::errc{} || r.ptr != t.data() + t.size()) return std::nullopt;
    return static_cast<double>(v);
  }
  // std::from_chars knows only E, so "1.5D3" is turned into "1.5e3" and read as 1500.
  for (char& c : t) {
    if (c == 'd' || c == 'D') c = 'e';
  }
  double v = 0.0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  if (r.ec != std::errc{} || r.ptr != t.data() + t.size()) return std::nullopt;
  return v;
}

QColor To_Q_Colour(Colour colour) { return QColor(colour.red, colour.green, colour.blue); }

Colour From_Q_Colour(const QColor& colour) { return {colour.red(), colour.green(), colour.blue()}; }

namespace {

// What an integer or a real field shows for a value.
std::string Field_Number_Text(Field_Kind kind, double value, int decimals, bool single) {
  return kind == Field_Kind::Integer ? std::to_string(std::llround(value))
                                     : Number_Text(value, decimals, single);
}

// A real spinner shows its value as the kit's real fields do (as short as
// exact, or with fixed decimals) and reads D exponents too.
class Real_Spinner : public QDoubleSpinBox {
 public:
  explicit Real_Spinner(int decimals) : decimals_(decimals) {
    // The spinner rounds its value to its decimals: keep all of them and
    // show only what the field asks for.
    setDecimals(15);
  }
  QString textFromValue(double value) const override {
    // Always uses the single-precision form, so a float such as 0.1f set into the spinner shows as
    // "0.1".
    return To_Q(Number_Text(value, decimals_, true));
  }
  double valueFromText(const QString& text) const override {
    // Half-typed text such as "1e" is no number; the spinner then keeps its present value.
    return Parse_Number(text, false).value_or(value());
  }
  QValidator::State validate(QString& text, int&) const override {
    // Text that could still grow into a number, such as "-", "1e" or nothing, must count as
    // Intermediate: if it were Invalid, the spinner would refuse the keystroke and such numbers
    // could not be typed at all.
    if (Parse_Number(text, false)) return QValidator::Acceptable;
    static const QRegularExpression partial(
        QStringLiteral("^\\s*[+-]?\\d*\\.?\\d*([eEdD][+-]?\\d*)?\\s*$"));
    return partial.match(text).hasMatch() ? QValidator::Intermediate : QValidator::Invalid;
  }

 private:
  int decimals_;
};

// A check box that can be made read-only, as edits can: the user's clicks
// and keys leave its state, which the program still sets.  Qt's check box
// has no such state, and a disabled one would grey its caption and hide
// from the user that it still counts; its box is drawn on the dialog's
// grey instead, so that it does not look clickable.
class Kit_Check_Box : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;
  void Set_Read_Only(bool read_only) {
    read_only_ = read_only;
    // The state changes how paintEvent draws the box, so a repaint is needed.
    update();
  }
  bool Read_Only() const { return read_only_; }

 protected:
  // Every way of toggling (mouse, space bar, shortcut) passes here.
  void nextCheckState() override {
    // setChecked does not come through here, which is why Set_Field_Checked still works on a
    // read-only box.
    if (!read_only_) QCheckBox::nextCheckState();
  }
  // Nor is the box shown pressed under the pointer.
  bool hitButton(const QPoint& at) const override {
    return !read_only_ && QCheckBox::hitButton(at);
  }
  void paintEvent(QPaintEvent*) override {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    if (read_only_) {
      option.state |= QStyle::State_ReadOnly;
      // Changes only this copy of the option, so the widget's own palette stays as it was, and
      // clearing the read-only state restores the normal look.
      option.palette.setColor(QPalette::Base, option.palette.color(QPalette::Window));
    }
    painter.drawControl(QStyle::CE_CheckBox, option);
  }

 private:
  bool read_only_ = false;
};

// Spinner and slider ranges are of int; the kit's open limits (1e30) are
// cut to them.
int Int_Limit(double v) {
  // Converting a double outside the range of int is undefined behaviour, so the clamp must come
  // before the cast: 1e30 becomes 2147483647.
  return static_cast<int>(std::clamp(v, double(std::numeric_limits<int>::min()),
                                     double(std::numeric_limits<int>::max())));
}

// The number a field stands for, which is always a usable one. An edit whose text does not parse,
// such as "-", gives the value last set by the program, and anything outside the limits is brought
// to the nearer one: with 1 to 10, the text "50" reads as 10.
double Field_Number(const Field_Entry& e) {
  std::optional<double> v;
  QWidget* w = e.widget.data();
  if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    v = Parse_Number(edit->text(), e.kind == Field_Kind::Integer);
  } else if (auto* spin = qobject_cast<QSpinBox*>(w)) {
    v = spin->value();
  } else if (auto* real = qobject_cast<QDoubleSpinBox*>(w)) {
    v = real->value();
  } else if (auto* slider = qobject_cast<QSlider*>(w)) {
    v = slider->value();
  }
  double x = v ? *v : e.last_value;
  return std::clamp(x, e.minimum, e.maximum);
}

// ---- building ----

QStringList To_Q_List(const std::vector<std::string>& items) {
  QStringList list;
  for (const auto& item : items) list << To_Q(item);
  return list;
}

// Marks the caption labels made by Fill_Radio_Group, so that a refill finds them and removes no
// other label.
constexpr const char* Item_Note_Name = "item_note";
constexpr const char* Push_Like_Property = "kit_push_like";

// Buttons of this class in the widget (or the widget itself) drawn as push
// buttons: no indicator, raised, sunk while chosen.
void Make_Push_Like(QWidget* w, const char* button_class) {
  // The class name goes into the style sheet as its selector, so that for a radio group the rule
  // set on the group box reaches the radio buttons inside it, also those made by a later refill.
  const QString c = QString::fromLatin1(button_class);
  w->setStyleSheet(c + QStringLiteral("::indicator { width: 0px; height: 0px; }") + c +
                   QStringLiteral(" { border: 2px outset #a0a0a0; border-radius: 3px; padding: 3px 8px;"
                                  " background: #e8e8e8; }") +
                   c + QStringLiteral(":checked { border-style: inset; background: #c0c0c0; }"));
  w->setProperty(Push_Like_Property, true);
}

// The button shows the picture in place of its text, which becomes its tip.
void Show_Button_Picture(QAbstractButton* b, const QPixmap& picture) {
  // When a second picture is put on the same button its text is already empty; the test keeps the
  // first tip from being lost, which Field_Items still needs as the text of the choice.
  if (!b->text().isEmpty()) b->setToolTip(b->text());
  b->setText(QString());
  b->setIcon(QIcon(picture));
  b->setIconSize(picture.size());
}

// A copy of a kit bitmap (null for 0 or no such bitmap).
QPixmap Bitmap_Copy(int bitmap) {
  const QImage* image = bitmap > 0 ? Bitmap_Image(bitmap) : nullptr;
  return image ? QPixmap::fromImage(*image) : QPixmap();
}

// Replaces the choices of a radio group. Ids run from 1 in the order of the items, and notes and
// pictures belong to choices by position; both lists may be shorter than the items. The box must
// already have its layout.
void Fill_Radio_Group(QGroupBox* box, QButtonGroup* group, const std::vector<std::string>& items,
                      const std::vector<std::string>& notes, const std::vector<QPixmap>& pictures) {
  for (QAbstractButton* b : group->buttons()) {
    // The button leaves the group at once, which frees its id for the new choice, but is deleted
    // later: a refill can be called from a handler that runs inside this button's own signal.
    group->removeButton(b);
    b->deleteLater();
  }
  for (QLabel* note : box->findChildren<QLabel*>(Item_Note_Name, Qt::FindDirectChildrenOnly)) {
    box->layout()->removeWidget(note);
    // Deletion waits for the event loop, so the old note is hidden now to keep it from showing
    // through the new choices.
    note->hide();
    note->deleteLater();
  }
  std::size_t k = 0;
  for (const auto& item : items) {
    auto* radio = new QRadioButton(To_Q(item), box);
    // k is raised here, so from this line on it is the 1-based number of the choice and k - 1 its
    // place in notes and pictures.
    group->addButton(radio, static_cast<int>(++k));
    box->layout()->addWidget(radio);
    if (k <= pictures.size() && !pictures[k - 1].isNull())
      Show_Button_Picture(radio, pictures[k - 1]);
    if (k > notes.size() || notes[k - 1].empty()) continue;
    // In line with the choice's text: past the indicator and its gap.
    auto* note = new QLabel(To_Q(notes[k - 1]), box);
    note->setObjectName(Item_Note_Name);
    note->setTextFormat(Qt::PlainText);
    const QStyle* style = radio->style();
    const int indent = style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, radio) +
                       style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, radio);
    note->setContentsMargins(indent, 0, 0, 0);
    box->layout()->addWidget(note);
  }
}

// Makes the widget of one field and connects it to Deliver. Start values and items are put in
// before the signal is connected, so building a dialog sends no messages. The widget is returned
// without a parent; Load_Dialog's grids adopt it. The entry's kind must be set before; last_value
// and the radio data are filled in here.
QWidget* Make_Field(Kit_Dialog* d, const Field& f, Field_Entry& e) {
  const int id = f.id;
  // Holds the id by value, since the layout table need not outlive the loading of the dialog.
  auto changed = [d, id] { d->Deliver({Message_Kind::Field_Changed, d->id, id, 0, 0}); };
  QWidget* w = nullptr;
  switch (f.kind) {
    case Field_Kind::Label: {
      auto* label = new QLabel(To_Q(f.text));
      label->setTextFormat(Qt::PlainText);
      w = label;
      break;
    }
    case Field_Kind::Text:
    case Field_Kind::Read_Only_Text: {
      // Only an editable text of at most one line becomes a line edit. Read-only text and text of
      // several lines share the plain text edit, with room for at least 3 lines.
      if (f.kind == Field_Kind::Text && f.lines <= 1) {
        auto* edit = new QLineEdit;
        if (f.max_length > 0) edit->setMaxLength(f.max_length);
        edit->setText(To_Q(f.text));
        if (f.fixed_pitch) edit->setFont(Fixed_Pitch_Font());
        if (f.report_when_done) {
          // Only the user's typing marks the edit (the program's own
          // texts are put with the signals blocked); Enter or leaving the
          // field reports it once.  What is left typed in a dialog that is
          // closed is dropped: its window losing the focus reports nothing.
          auto typed = std::make_shared<bool>(false);
          QObject::connect(edit, &QLineEdit::textChanged, d, [typed] { *typed = true; });
          QObject::connect(edit, &QLineEdit::editingFinished, d, [typed, changed, d] {
            // The flag is cleared before the report goes out. If the handler opens another window,
            // this field loses the focus and editingFinished comes again; it then finds the flag
            // down and reports nothing twice.
            const bool report = *typed && d->isVisible();
            *typed = false;
            if (report) changed();
          });
        } else {
          QObject::connect(edit, &QLineEdit::textChanged, d, changed);
        }
        w = edit;
      } else {
        auto* edit = new QPlainTextEdit(To_Q(f.text));
        if (f.fixed_pitch) edit->setFont(Fixed_Pitch_Font());
        edit->setReadOnly(f.kind == Field_Kind::Read_Only_Text);
        const int lines = std::max(f.lines, 3);
        edit->setMinimumHeight(edit->fontMetrics().lineSpacing() * lines + 12);
        QObject::connect(edit, &QPlainTextEdit::textChanged, d, changed);
        w = edit;
      }
      break;
    }
    case Field_Kind::Integer:
    case Field_Kind::Real: {
      std::optional<double> start = Parse_Number(To_Q(f.text), f.kind == Field_Kind::Integer);
      // Text that is no number starts the field at zero, or at the limit nearest to zero: with
      // limits 5 to 10 an empty text gives 5.
      e.last_value =
          std::clamp(start.value_or(std::clamp(0.0, f.minimum, f.maximum)), f.minimum, f.maximum);
      // A positive step turns a number field into a spinner; without one it is a plain edit.
      if (f.step > 0.0 && f.kind == Field_Kind::Integer) {
        auto* spin = new QSpinBox;
        spin->setRange(Int_Limit(f.minimum), Int_Limit(f.maximum));
        // A step below one half would round to 0 and the arrows would do nothing, so an integer
        // step is at least 1.
        spin->setSingleStep(std::max(1, static_cast<int>(std::lround(f.step))));
        spin->setValue(static_cast<int>(std::llround(e.last_value)));
        QObject::connect(spin, &QSpinBox::valueChanged, d, changed);
        w = spin;
        break;
      }
      if (f.step > 0.0) {
        auto* spin = new Real_Spinner(f.decimals);
        spin->setRange(f.minimum, f.maximum);
        spin->setSingleStep(f.step);
        spin->setValue(e.last_value);
        QObject::connect(spin, &QDoubleSpinBox::valueChanged, d, changed);
        w = spin;
        break;
      }
      auto* edit = new QLineEdit;
      const bool integer = f.kind == Field_Kind::Integer;
      QRegularExpression pattern(integer ? QStringLiteral("[+-]?\\d*")
                                         : QStringLiteral("[+-]?\\d*\\.?\\d*([eEdD][+-]?\\d*)?"));
      // Besides whole numbers the pattern lets through the stages of typing one, such as "-", ""
      // or "1e". The edit can therefore hold text that is no number, and readers must go through
      // Parse_Number. Limits are not checked while typing either.
      edit->setValidator(new QRegularExpressionValidator(pattern, edit));
      edit->setText(To_Q(Field_Number_Text(f.kind, e.last_value, f.decimals, true)));
      QObject::connect(edit, &QLineEdit::textChanged, d, changed);
      w = edit;
      break;
    }
    case Field_Kind::Check_Box: {
      auto* box = new Kit_Check_Box(To_Q(f.text));
      QObject::connect(box, &QCheckBox::toggled, d, changed);
      if (f.push_like) Make_Push_Like(box, "QCheckBox");
      if (const QPixmap picture = Bitmap_Copy(f.picture); !picture.isNull())
        Show_Button_Picture(box, picture);
      w = box;
      break;
    }
    case Field_Kind::Radio_Group: {
      auto* box = new QGroupBox(To_Q(f.text));
      if (f.push_like) Make_Push_Like(box, "QRadioButton");
      if (f.across) new QHBoxLayout(box);
      else new QVBoxLayout(box);
      auto* group = new QButtonGroup(box);
      e.group = group;
      e.item_notes = f.item_notes;
      for (int bitmap : f.item_pictures) e.item_pictures.push_back(Bitmap_Copy(bitmap));
      Fill_Radio_Group(box, group, f.items, e.item_notes, e.item_pictures);
      // A change of choice toggles two buttons, the old one off and the new one on. Only the
      // second is passed on, so the program gets one message.
      QObject::connect(group, &QButtonGroup::idToggled, d, [changed](int, bool on) {
        if (on) changed();
      });
      w = box;
      break;
    }
    case Field_Kind::Tab_Bar: {
      auto* bar = new QTabBar;
      for (const auto& item : f.items) bar->addTab(To_Q(item));
      bar->setDrawBase(true);
      QObject::connect(bar, &QTabBar::currentChanged, d, changed);
      w = bar;
      break;
    }
    case Field_Kind::Combo_Box: {
      auto* combo = new QComboBox;
      combo->addItems(To_Q_List(f.items));
      QObject::connect(combo, &QComboBox::currentIndexChanged, d, changed);
      w = combo;
      break;
    }
    case Field_Kind::List_Box: {
      auto* list = new QListWidget;
      list->setSelectionMode(f.multiple ? QAbstractItemView::MultiSelection
                                        : QAbstractItemView::SingleSelection);
      list->addItems(To_Q_List(f.items));
      QObject::connect(list, &QListWidget::itemSelectionChanged, d, changed);
      w = list;
      break;
    }
    case Field_Kind::Push_Button: {
      auto* button = new QPushButton(To_Q(f.text));
      // In a dialog Qt makes push buttons auto-default, and Enter could then press whichever has
      // the focus or comes first. Only the layout's default button is to have that role; Show_As
      // gives it.
      button->setAutoDefault(false);
      if (const QPixmap picture = Bitmap_Copy(f.picture); !picture.isNull())
        Show_Button_Picture(button, picture);
      QObject::connect(button, &QPushButton::clicked, d, [d, id] {
        d->Deliver({Message_Kind::Push_Button, d->id, id, 0, 0});
      });
      w = button;
      break;
    }
    case Field_Kind::Picture: {
      auto* label = new QLabel;
      if (!f.text.empty()) label->setPixmap(QPixmap(To_Q(f.text)));
      w = label;
      break;
    }
    case Field_Kind::Group_Box: {
      auto* box = new QGroupBox(To_Q(f.text));
      // Load_Dialog places fields into this layout and casts it to QGridLayout, so a group box
      // must have one of this type.
      new QGridLayout(box);
      w = box;
      break;
    }
    case Field_Kind::Grid:
      // The grid reports row first, while the message carries the column before the row.
      w = Make_Grid(f, [d, id](int row, int column) {
        d->Deliver({Message_Kind::Field_Changed, d->id, id, column, row});
      });
      break;
    case Field_Kind::Tree_View:
      w = Make_Tree(changed);
      if (f.fixed_pitch) w->setFont(Fixed_Pitch_Font());
      break;
    case Field_Kind::Track_Bar: {
      auto* slider = new QSlider(Qt::Horizontal);
      slider->setRange(Int_Limit(f.minimum), Int_Limit(f.maximum));
      const int step = std::max(1, static_cast<int>(std::lround(f.step)));
      slider->setSingleStep(step);
      slider->setPageStep(step);
      slider->setTickPosition(QSlider::TicksBelow);
      slider->setTickInterval(step);
      std::optional<double> start = Parse_Number(To_Q(f.text), true);
      // Without a readable number the slider starts at its minimum, unlike the number fields,
      // which start at or near zero.
      e.last_value = std::clamp(start.value_or(f.minimum), f.minimum, f.maximum);
      slider->setValue(Int_Limit(e.last_value));
      QObject::connect(slider, &QSlider::valueChanged, d, changed);
      w = slider;
      break;
    }
  }
  w->setObjectName(Field_Object_Name(id));
  w->setEnabled(f.enabled);
  // Called only to hide. The widget has no parent yet, so setVisible(true) would open it as a
  // window of its own. A field hidden explicitly stays hidden when its dialog is shown.
  if (!f.visible) w->setVisible(false);
  return w;
}

void Set_Line_Edit_Quietly(QLineEdit* edit, const std::string& text) {
  QSignalBlocker block(edit);
  edit->setText(To_Q(text));
}

// The common path of the number setters. A value from a float (single) shows with the float's
// short digits. A spinner or slider cuts the value to its range, while an edit shows it as given;
// reading through Field_Number applies the limits in either case.
void Set_Number(int dialog, int field, double value, bool single) {
  Field_Entry* e = Find_Field(dialog, field);
  if (!e) return;
  QWidget* w = e->widget.data();
  // Without the block the program's own value would come back to it as a Field_Changed message.
  QSignalBlocker block(w);
  if (auto* spin = qobject_cast<QSpinBox*>(w)) {
    spin->setValue(Int_Limit(std::round(value)));
  } else if (auto* real = qobject_cast<QDoubleSpinBox*>(w)) {
    real->setValue(single ? static_cast<double>(static_cast<float>(value)) : value);
  } else if (auto* slider = qobject_cast<QSlider*>(w)) {
    slider->setValue(Int_Limit(std::round(value)));
  } else if (auto* edit = qobject_cast<QLineEdit*>(w);
             edit && (e->kind == Field_Kind::Integer || e->kind == Field_Kind::Real)) {
    Set_Line_Edit_Quietly(edit, Field_Number_Text(e->kind, value, e->decimals, single));
  } else {
    // Leaves before last_value is touched when the widget holds no number.
    return;
  }
  e->last_value = value;
}

void Show_As(Kit_Dialog* d, Use use) {
  // Set before the dialog appears, so that its first messages already take the right route.
  d->use = use;
  if (d->default_button == 0) return;
  // Looked up, not indexed: a default button that is no field of the
  // dialog must not become a field (it would count as its Cancel button).
  auto it = d->fields.find(d->default_button);
  if (it == d->fields.end()) return;
  if (auto* b = qobject_cast<QPushButton*>(it->second.widget.data())) b->setDefault(true);
}

}  // namespace

QWidget* Dialog_Widget(int dialog) { return Find_Dialog(dialog); }

QWidget* Field_Widget(int dialog, int field) {
  Field_Entry* e = Find_Field(dialog, field);
  return e ? e->widget.data() : nullptr;
}

}  // namespace Internal

using namespace Internal;

void Load_Dialog(const Dialog_Layout& layout) {
  Ensure_Started();
  // Loading an id again replaces the old dialog. Its registry entry goes at once, although the old
  // object is deleted only later, so the id is free for the new one.
  Unload_Dialog(layout.id);
  auto* d = new Kit_Dialog(layout.id, Root());
  d->setWindowTitle(To_Q(layout.title));
  d->default_button = layout.default_button;
  auto* outer = new QVBoxLayout(d);
  QGridLayout* above = nullptr;
  if (layout.rows_above_pages > 0 && !layout.pages.empty()) {
    // The dialog is stacked from top to bottom: the rows above the pages, the tabs, then the grid
    // for fields that belong to neither.
    above = new QGridLayout;
    outer->addLayout(above);
  }
  std::vector<QGridLayout*> page_grids;
  if (!layout.pages.empty()) {
    d->tabs = new QTabWidget;
    for (const auto& name : layout.pages) {
      auto* page = new QWidget;
      page_grids.push_back(new QGridLayout(page));
      d->tabs->addTab(page, To_Q(name));
    }
    // Connected after the pages are added, because adding the first one already changes the
    // current page. Pages count from 1 in messages, tab indexes from 0.
    QObject::connect(d->tabs, &QTabWidget::currentChanged, d, [d](int index) {
      if (d->page_changes) d->Deliver({Message_Kind::Page_Changed, d->id, index + 1, 0, 0});
    });
    outer->addWidget(d->tabs);
  }
  auto* grid = new QGridLayout;
  outer->addLayout(grid);
  // Each field of the layout gets its widget, also fields that share an id
  // (captions are often given none): the id finds the last of them.
  std::vector<QWidget*> made;
  made.reserve(layout.fields.size());
  for (const auto& f : layout.fields) {
    // With a shared id the later field takes over the entry, so the id reaches only the last one;
    // the earlier widgets are still placed through made.
    Field_Entry& e = d->fields[f.id];
    e.kind = f.kind;
    e.minimum = f.minimum;
    e.maximum = f.maximum;
    e.decimals = f.decimals;
    e.closes = f.closes;
    e.widget = Make_Field(d, f, e);
    made.push_back(e.widget);
  }
  // A field goes into the smallest group box (of its page) whose cells hold
  // its own first cell, at its place relative to the box; the others into
  // their page.
  auto holds = [](const Field& box, const Field& f) {
    // A group box may sit only in a box of larger area. That keeps two boxes with the same cells
    // from each holding the other, which would make a loop of parents.
    const bool smaller = f.kind != Field_Kind::Group_Box ||
                         std::max(1, f.row_span) * std::max(1, f.column_span) <
                             std::max(1, box.row_span) * std::max(1, box.column_span);
    // Only the field's first cell is tested, so one that starts in the box and spans beyond it
    // still goes inside. Spans of 0 count as 1.
    return box.kind == Field_Kind::Group_Box && &box != &f && smaller && box.page == f.page &&
           f.row >= box.row && f.row < box.row + std::max(1, box.row_span) &&
           f.column >= box.column && f.column < box.column + std::max(1, box.column_span);
  };
  auto area = [](const Field& box) {
    return std::max(1, box.row_span) * std::max(1, box.column_span);
  };
  for (std::size_t i = 0; i < layout.fields.size(); ++i) {
    const Field& f = layout.fields[i];
    const Field* group = nullptr;
    for (const auto& box : layout.fields) {
      // Of nested boxes the innermost wins; between boxes of equal area the first in the table is
      // kept.
      if (holds(box, f) && (!group || area(box) < area(*group))) group = &box;
    }
    QGridLayout* target = grid;
    int row = f.row;
    int column = f.column;
    if (group) {
      // Found by position in the table rather than by id, since the id may be shared with a later
      // field. The position is the same in made, which was filled in table order.
      target = static_cast<QGridLayout*>(
          made[static_cast<std::size_t>(group - layout.fields.data())]->layout());
      // A field at row 3, column 2 inside a box at row 2, column 1 goes to cell 1, 1 of the box's
      // own grid.
      row -= group->row;
      column -= group->column;
    } else if (f.page >= 1 && f.page <= static_cast<int>(page_grids.size())) {
      // Pages are numbered from 1. A field whose page does not exist falls through to the grid
      // under the tabs.
      target = page_grids[static_cast<std::size_t>(f.page - 1)];
    } else if (above && f.page == 0 && f.row < layout.rows_above_pages) {
      target = above;
    }
    // Also makes the widget a child of the one that owns the grid, which settles its ownership.
    target->addWidget(made[i], row, column, std::max(1, f.row_span), std::max(1, f.column_span));
  }
  Dialogs()[layout.id] = d;
}

void Unload_Dialog(int dialog) {
  auto it = Dialogs().find(dialog);
  if (it == Dialogs().end()) return;
  if (Kit_Dialog* d = it->second.data()) {
    // Hiding a running modal dialog ends its exec(), so Run_Dialog comes back. Deletion is
    // deferred because this may be called from the dialog's own handler, with its code still on
    // the stack.
    d->hide();
    d->deleteLater();
  }
  Dialogs().erase(it);
}

bool Dialog_Loaded(int dialog) { return Find_Dialog(dialog) != nullptr; }

// Shows the dialog and waits until it ends. Returns the id of the button that closed it, or 0 if
// it ended otherwise, is not loaded or is embedded in a window.
int Run_Dialog(int dialog, const Dialog_Handler& handler) {
  // Guarded, because the handler or the program's other code may unload the dialog while exec()
  // runs.
  QPointer<Kit_Dialog> d = Find_Dialog(dialog);
  if (!d || d->use == Use::Embedded) return 0;
  Show_As(d, Use::Modal);
  // Only the address is kept; the reference is valid for the whole of exec() and the pointer is
  // cleared straight after it.
  d->handler = &handler;
  d->closing_button = 0;
  d->exec();
  if (!d) return last_dialog_button = 0;
  d->handler = nullptr;
  d->use = Use::Hidden;
  last_dialog_button = d->closing_button;
  return last_dialog_button;
}

int Last_Dialog_Button() { return last_dialog_button; }

void Show_Dialog(int dialog) {
  Kit_Dialog* d = Find_Dialog(dialog);
  // A running modal dialog must stay Modal: switching it over would send its messages to the queue
  // instead of to its handler.
  if (!d || d->use == Use::Modal || d->use == Use::Embedded) return;
  Show_As(d, Use::Modeless);
  d->setModal(false);
  d->show();
  // Brings a dialog that is already open in front of the others.
  d->raise();
}

void Embed_Dialog(int dialog, int window, bool scrolls) {
  Kit_Dialog* d = Find_Dialog(dialog);
  if (!d || d->use == Use::Modal || !Window_Widget(window)) return;
  // Takes away the dialog's nature as a top-level window, so that it can live inside another
  // widget. Changing the flags hides a widget in Qt, hence the show() at the end.
  d->setWindowFlags(Qt::Widget);
  Show_As(d, Use::Embedded);
  if (scrolls) {
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area now owns the dialog. If it is destroyed with its window, the registry's
    // QPointer turns null and the dialog counts as not loaded.
    scroll->setWidget(d);
    Set_Window_Content(window, scroll);
  } else {
    Set_Window_Content(window, d);
  }
  d->show();
}

bool Make_GL_Pane_Over_Dialog(int window, int dialog) {
  Kit_Dialog* d = Find_Dialog(dialog);
  // All conditions are tested before the dialog is changed, so after a false result it can still
  // be shown in the ordinary way.
  if (!d || d->use == Use::Modal || !Window_Widget(window) || !GL_Available()) return false;
  d->setWindowFlags(Qt::Widget);
  Show_As(d, Use::Embedded);
  Set_GL_Pane_Over(window, d);
  d->show();
  return true;
}

void Embed_Dialog_Beside_Drawing(int dialog, int window, double dialog_share) {
  Kit_Dialog* d = Find_Dialog(dialog);
  if (!d || d->use == Use::Modal || !Window_Widget(window)) return;
  d->setWindowFlags(Qt::Widget);
  Show_As(d, Use::Embedded);
  auto* splitter = new QSplitter(Qt::Horizontal);
  auto* pane = new Drawing_Pane(window);
  // A dialog taller or wider than its share of the window scrolls there,
  // so that the window keeps the size it was opened at.
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(d);
  // Its whole width, beside its vertical scroll bar.
  scroll->setMinimumWidth(d->minimumSizeHint().width() + scroll->verticalScrollBar()->sizeHint().width());
  splitter->addWidget(scroll);
  splitter->addWidget(pane);
  const int parts = 1000;
  // The share is held between 5 and 95 percent so that neither side vanishes: 0.25 gives parts of
  // 250 and 750, and 0 gives 50 and 950.
  const int share = static_cast<int>(std::clamp(dialog_share, 0.05, 0.95) * parts);
  splitter->setStretchFactor(0, share);
  splitter->setStretchFactor(1, parts - share);
  // The sizes count as proportions, which the splitter fits to its real width; the stretch factors
  // keep roughly the same division when the window is resized.
  splitter->setSizes({share, parts - share});
  Set_Window_Content(window, splitter);
  Panes_Of(window)->drawing = pane;
  d->show();
}

void Hide_Dialog(int dialog) {
  Kit_Dialog* d = Find_Dialog(dialog);
  if (!d) return;
  if (d->use == Use::Modal) {
    // Run_Dialog returns this 0, so the program can tell its own closing from a button.
    d->closing_button = 0;
    d->done(QDialog::Rejected);
    return;
  }
  // An embedded dialog matches neither case and stays in its window.
  if (d->use == Use::Modeless) {
    d->hide();
    d->use = Use::Hidden;
  }
}

void Move_Dialog(int dialog, int x, int y) {
  // An embedded dialog is placed by the layout of its window, so a move is ignored.
  if (Kit_Dialog* d = Find_Dialog(dialog); d && d->use != Use::Embedded) d->move(x, y);
}

bool Dialog_Shown(int dialog) {
  Kit_Dialog* d = Find_Dialog(dialog);
  return d && d->isVisible();
}

// What the text means depends on the widget: the caption of a label, button or group box, the
// content of an edit, the value of a spinner or slider, or the item to choose in a list or combo
// box.
void Set_Field_Text(int dialog, int field, std::string_view text) {
  Field_Entry* e = Find_Field(dialog, field);
  if (!e) return;
  QWidget* w = e->widget;
  QSignalBlocker block(w);
  QString t = To_Q(text);
  if (auto* label = qobject_cast<QLabel*>(w)) {
    label->setText(t);
  } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    // In a number edit the text appears as given even if it is no number, but the fallback value
    // changes only when it parses.
    if (e->kind != Field_Kind::Text) {
      std::optional<double> v = Parse_Number(t, e->kind == Field_Kind::Integer);
      if (v) e->last_value = *v;
    }
    edit->setText(t);
  } else if (auto* area = qobject_cast<QPlainTextEdit*>(w)) {
    area->setPlainText(To_Q(Unix_Line_Ends(text)));
  } else if (qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QSlider*>(w)) {
    // Fields other than Real take whole numbers only, so "2.5" leaves an integer spinner as it is.
    std::optional<double> v = Parse_Number(t, e->kind != Field_Kind::Real);
    if (v) Set_Number(dialog, field, *v, false);
  } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    button->setText(t);
  } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
    // findText gives -1 for an unknown text, which leaves the combo box without a choice. A list
    // box in the same case keeps its selection.
    combo->setCurrentIndex(combo->findText(t));
  } else if (auto* list = qobject_cast<QListWidget*>(w)) {
    auto found = list->findItems(t, Qt::MatchExactly);
    if (!found.isEmpty()) list->setCurrentItem(found.front());
  } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
    box->setTitle(t);
  }
}

std::string Field_Text(int dialog, int field) {
  Field_Entry* e = Find_Field(dialog, field);
  if (!e) return {};
  QWidget* w = e->widget;
  if (auto* label = qobject_cast<QLabel*>(w)) return From_Q(label->text());
  if (auto* edit = qobject_cast<QLineEdit*>(w)) return From_Q(edit->text());
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) return From_Q(spin->text());
  if (auto* slider = qobject_cast<QSlider*>(w)) return std::to_string(slider->value());
  if (auto* area = qobject_cast<QPlainTextEdit*>(w)) return From_Q(area->toPlainText());
  if (auto* button = qobject_cast<QAbstractButton*>(w)) return From_Q(button->text());
  if (auto* combo = qobject_cast<QComboBox*>(w)) return From_Q(combo->currentText());
  if (auto* bar = qobject_cast<QTabBar*>(w)) return From_Q(bar->tabText(bar->currentIndex()));
  if (auto* list = qobject_cast<QListWidget*>(w)) {
    return list->currentItem() ? From_Q(list->currentItem()->text()) : std::string{};
  }
  // Has to come before the test for QGroupBox, since a radio group's widget is one too. Reading
  // gives the chosen item's text, although Set_Field_Text writes the title.
  if (e->group) {
    QAbstractButton* b = e->group->checkedButton();
    return b ? From_Q(b->text()) : std::string{};
  }
  if (auto* box = qobject_cast<QGroupBox*>(w)) return From_Q(box->title());
  return {};
}

void Set_Field_Integer(int dialog, int field, long long value) {
  Set_Number(dialog, field, static_cast<double>(value), false);
}

long long Field_Integer(int dialog, int field) {
  Field_Entry* e = Find_Field(dialog, field);
  // Other kinds give 0, even a Real field that holds a number.
  if (!e || (e->kind != Field_Kind::Integer && e->kind != Field_Kind::Track_Bar)) return 0;
  return std::llround(Field_Number(*e));
}

void Set_Field_Real(int dialog, int field, float value) {
  // Marked as single, so that an edit shows the digits of the float: 0.1f as "0.1".
  Set_Number(dialog, field, static_cast<double>(value), true);
}

void Set_Field_Real(int dialog, int field, double value) {
  Set_Number(dialog, field, value, false);
}

double Field_Real_Value(int dialog, int field) {
  Field_Entry* e = Find_Field(dialog, field);
  if (!e || (e->kind != Field_Kind::Real && e->kind != Field_Kind::Integer)) return 0.0;
  return Field_Number(*e);
}

// The strict counterpart of Field_Real_Value: no fallback and no clamping. With limits 1 to 10,
// the typed text "50" gives nullopt here and 10 there, so the program can tell a bad entry from a
// good one.
std::optional<double> Field_Number_Read(int dialog, int field) {
  Field_Entry* e = Find_Field(dialog, field);
  if (!e || (e->kind != Field_Kind::Real && e->kind != Field_Kind::Integer)) return std::nullopt;
  std::optional<double> v;
  QWidget* w = e->widget.data();
  if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    v = Parse_Number(edit->text(), e->kind == Field_Kind::Integer);
  } else {
    v = Field_Number(*e);  // spinners and sliders hold only numbers of their range
  }
  if (!v || *v < e->minimum || *v > e->maximum) return std::nullopt;
  return v;
}

void Set_Field_Checked(int dialog, int field, bool checked) {
  Field_Entry* e = Find_Field(dialog, field);
  auto* box = e ? qobject_cast<QCheckBox*>(e->widget.data()) : nullptr;
  if (!box) return;
  // Stops the toggled signal, so that setting the box does not report a change to the program.
  QSignalBlocker block(box);
  box->setChecked(checked);
}

bool Field_Checked(int dialog, int field) {
  Field_Entry* e = Find_Field(dialog, field);
  auto* box = e ? qobject_cast<QCheckBox*>(e->widget.data()) : nullptr;
  return box && box->isChecked();
}

void Set_Field_Items(int dialog, int field, const std::vector<std::string>& items) {
  Field_Entry* e = Find_Field(dialog, field);
  if (!e) return;
  QWidget* w = e->widget;
  QSignalBlocker block(w);
  if (auto* combo = qobject_cast<QComboBox*>(w)) {
    combo->clear();
    combo->addItems(To_Q_List(items));
  } else if (auto* bar = qobject_cast<QTabBar*>(w)) {
    while (bar->count() > 0) bar->removeTab(bar->count() - 1);
    for (const auto& item : items) bar->addTab(To_Q(item));
  } else if (auto* list = qobject_cast<QListWidget*>(w)) {
    list->clear();
    list->addItems(To_Q_List(items));
  } else if (auto* box = qobject_cast<QGroupBox*>(w); box && e->group) {
    // The button group is an object of its own and sends its own signals, so blocking the box
    // alone does not silence it.
    QSignalBlocker block_group(e->group.data());
    // The notes and pictures of the original layout are used again by position, whatever the new
    // items say.
    Fill_Radio_Group(box, e->group, items, e->item_notes, e->item_pictures);
  }
}

std::vector<std::string> Field_Items(int dialog, int field) {
  Field_Entry* e = Find_Field(dialog, field);
  std::vector<std::string> items;
  if (!e) return items;
  if (auto* combo = qobject_cast<QComboBox*>(e->widget.data())) {
    for (int k = 0; k < combo->count(); ++k) items.push_back(From_Q(combo->itemText(k)));
  } else if (auto* bar = qobject_cast<QTabBar*>(e->widget.data())) {
    for (int k = 0; k < bar->count(); ++k) items.push_back(From_Q(bar->tabText(k)));
  } else if (auto* list = qobject_cast<QListWidget*>(e->widget.data())) {
    for (int k = 0; k < list->count(); ++k) items.push_back(From_Q(list->item(k)->text()));
  } else if (e->group) {
    // A choice shown as a picture keeps its text as its tip.
    for (QAbstractButton* b : e->group->buttons())
      items.push_back(
          From_Q(b->text().isEmpty() && !b->icon().isNull() ? b->toolTip() : b->text()));
  }
  return items;
}

// Chooses an item by its number from 1. Any number outside the items clears the choice, except on
// a tab bar, which keeps its current tab.
void Set_Field_Choice(int dialog, int field, int choice) {
  Field_Entry* e = Find_Field(dialog, field);
  if (!e) return;
  QWidget* w = e->widget;
  QSignalBlocker block(w);
  if (auto* combo = qobject_cast<QComboBox*>(w)) {
    combo->setCurrentIndex(choice >= 1 && choice <= combo->count() ? choice - 1 : -1);
  } else if (auto* bar = qobject_cast<QTabBar*>(w)) {
    if (choice >= 1 && choice <= bar->count()) bar->setCurrentIndex(choice - 1);
  } else if (auto* list = qobject_cast<QListWidget*>(w)) {
    // In a list with multiple selection the earlier items would otherwise stay selected beside the
    // new one.
    list->clearSelection();
    list->setCurrentRow(choice >= 1 && choice <= list->count() ? choice - 1 : -1);
  } else if (e->group) {
    QSignalBlocker block_group(e->group.data());
    if (QAbstractButton* b = e->group->button(choice)) {
      b->setChecked(true);
    } else {
      // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
      // while all of them are cleared.
      e->group->setExclusive(false);
      for (QAbstractButton* other : e->group->buttons()) other->setChecked(false);
      e->group->setExclusive(true);
    }
  }
}

int Field_Choice(int dialog, int field) {
  Field_Entry* e = Find_Field(dialog, field);
  if (!e) return 0;
  // Qt's -1 for no choice becomes 0 by the same step that turns index 0 into item 1.
  if (auto* combo = qobject_cast<QComboBox*>(e->widget.data())) return combo->currentIndex() + 1;
  if (auto* bar = qobject_cast<QTabBar*>(e->widget.data())) return bar->currentIndex() + 1;
  if (qobject_cast<QListWidget*>(e->widget.data())) {
    auto selected = Field_Selection(dialog, field);
    return selected.empty() ? 0 : selected.front();
  }
  // checkedId() is -1 when nothing is chosen, and the ids start at 1, so 0 is free to mean none.
  if (e->group) return std::max(0, e->group->checkedId());
  return 0;
}

void Set_Field_Selection(int dialog, int field, const std::vector<int>& choices) {
  Field_Entry* e = Find_Field(dialog, field);
  auto* list = e ? qobject_cast<QListWidget*>(e->widget.data()) : nullptr;
  if (!list) {
    // A field that is no list box can take one choice only: the first of the list, or none if it
    // is empty.
    Set_Field_Choice(dialog, field, choices.empty() ? 0 : choices.front());
    return;
  }
  QSignalBlocker block(list);
  list->clearSelection();
  for (int c : choices) {
    // Numbers outside the list are skipped and the others still selected.
    if (c >= 1 && c <= list->count()) list->item(c - 1)->setSelected(true);
  }
}

std::vector<int> Field_Selection(int dialog, int field) {
  Field_Entry* e = Find_Field(dialog, field);
  auto* list = e ? qobject_cast<QListWidget*>(e->widget.data()) : nullptr;
  if (!list) {
    // Field_Choice calls back here only for list boxes, which do not reach this branch, so the two
    // do not call each other without end.
    int c = Field_Choice(dialog, field);
    return c > 0 ? std::vector<int>{c} : std::vector<int>{};
  }
  std::vector<int> selected;
  for (int k = 0; k < list->count(); ++k) {
    if (list->item(k)->isSelected()) selected.push_back(k + 1);
  }
  return selected;
}

void Set_Field_Range(int dialog, int field, double minimum, double maximum) {
  Field_Entry* e = Find_Field(dialog, field);
  if (!e) return;
  // The minimum must not exceed the maximum, because Field_Number passes both to std::clamp. The
  // text of a plain edit is not rewritten; the new limits take effect when it is next read.
  e->minimum = minimum;
  e->maximum = maximum;
  QWidget* w = e->widget.data();
  // A spinner or slider whose value falls outside the new range moves it to the limit; blocked,
  // this sends no message.
  QSignalBlocker block(w);
  if (auto* spin = qobject_cast<QSpinBox*>(w)) {
    spin->setRange(Int_Limit(minimum), Int_Limit(maximum));
  } else if (auto* real = qobject_cast<QDoubleSpinBox*>(w)) {
    real->setRange(minimum, maximum);
  } else if (auto* slider = qobject_cast<QSlider*>(w)) {
    slider->setRange(Int_Limit(minimum), Int_Limit(maximum));
  }
}

void Set_Spinner_Step(int dialog, int field, double step) {
  Field_Entry* e = Find_Field(dialog, field);
  // Steps of zero or less are ignored, leaving the old step in force. This cannot turn a plain
  // edit into a spinner either, as that is settled when the field is made.
  if (!e || step <= 0.0) return;
  QWidget* w = e->widget.data();
  if (auto* spin = qobject_cast<QSpinBox*>(w)) {
    spin->setSingleStep(std::max(1, static_cast<int>(std::lround(step))));
  } else if (auto* real = qobject_cast<QDoubleSpinBox*>(w)) {
    real->setSingleStep(step);
  } else if (auto* slider = qobject_cast<QSlider*>(w)) {
    slider->setSingleStep(std::max(1, static_cast<int>(std::lround(step))));
  }
}

void Set_Field_Read_Only(int dialog, int field, bool read_only) {
  Field_Entry* e = Find_Field(dialog, field);
  if (!e) return;
  QWidget* w = e->widget.data();
  if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    edit->setReadOnly(read_only);
  } else if (auto* area = qobject_cast<QPlainTextEdit*>(w)) {
    area->setReadOnly(read_only);
  } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
    spin->setReadOnly(read_only);
  } else if (auto* table = qobject_cast<QAbstractItemView*>(w)) {
    // Item views have no read-only state in Qt. Their edit triggers stand in for it, and
    // Field_Read_Only reads the state back from them, while selecting and scrolling go on working.
    table->setEditTriggers(read_only ? QAbstractItemView::NoEditTriggers
                                     : QAbstractItemView::AllEditTriggers);
  } else if (auto* box = dynamic_cast<Kit_Check_Box*>(w)) {
    box->Set_Read_Only(read_only);
  }
}

bool Field_Read_Only(int dialog, int field) {
  Field_Entry* e = Find_Field(dialog, field);
  if (!e) return false;
  QWidget* w = e->widget.data();
  if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->isReadOnly();
  if (auto* area = qobject_cast<QPlainTextEdit*>(w)) return area->isReadOnly();
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) return spin->isReadOnly();
  if (auto* table = qobject_cast<QAbstractItemView*>(w)) {
    return table->editTriggers() == QAbstractItemView::NoEditTriggers;
  }
  // Needs dynamic_cast: Kit_Check_Box declares no Q_OBJECT, so qobject_cast cannot tell it from
  // other check boxes.
  if (auto* box = dynamic_cast<Kit_Check_Box*>(w)) return box->Read_Only();
  return false;
}

Colour Field_Colour(int dialog, int field) {
  Field_Entry* e = Find_Field(dialog, field);
  return e ? From_Q_Colour(e->widget->palette().color(QPalette::Base)) : White;
}

void Set_Field_Colour(int dialog, int field, Colour background) {
  Field_Entry* e = Find_Field(dialog, field);
  if (!e) return;
  QPalette palette = e->widget->palette();
  // Edits and lists paint their background with Base, labels and boxes with Window, so both roles
  // are set. Field_Colour reads Base back.
  palette.setColor(QPalette::Base, To_Q_Colour(background));
  palette.setColor(QPalette::Window, To_Q_Colour(background));
  e->widget->setPalette(palette);
  // A label does not paint its background by itself, so the colour would not show without this.
  e->widget->setAutoFillBackground(true);
}

void Set_Field_Type(int dialog, int field, double points, bool bold, Colour text) {
  Field_Entry* e = Find_Field(dialog, field);
  if (!e) return;
  QFont font = e->widget->font();
  // A size of 0 or less keeps the present one, so weight and colour can be changed alone.
  if (points > 0.0) font.setPointSizeF(points);
  font.setBold(bold);
  e->widget->setFont(font);
  QPalette palette = e->widget->palette();
  // Labels draw their text with WindowText and edits with Text, so the colour goes to both roles.
  palette.setColor(QPalette::WindowText, To_Q_Colour(text));
  palette.setColor(QPalette::Text, To_Q_Colour(text));
  e->widget->setPalette(palette);
}

bool Set_Field_Picture(int dialog, int field, std::string_view image_file) {
  Field_Entry* e = Find_Field(dialog, field);
  auto* label = e ? qobject_cast<QLabel*>(e->widget.data()) : nullptr;
  if (!label || e->kind != Field_Kind::Picture) return false;
  QPixmap picture;
  // Loaded into a separate pixmap first, so a file that cannot be read leaves the old picture in
  // place.
  if (!picture.load(To_Q(image_file))) return false;
  label->setPixmap(picture);
  return true;
}

bool Set_Field_Bitmap(int dialog, int field, int bitmap) {
  // Push buttons and picture fields accept a bitmap; any other kind, or an unknown bitmap, gives
  // false and changes nothing.
  Field_Entry* e = Find_Field(dialog, field);
  const QImage* image = Bitmap_Image(bitmap);
  if (!e || !image) return false;
  if (auto* button = qobject_cast<QPushButton*>(e->widget.data());
      button && e->kind == Field_Kind::Push_Button) {
    Show_Button_Picture(button, QPixmap::fromImage(*image));
    return true;
  }
  auto* label = qobject_cast<QLabel*>(e->widget.data());
  if (!label || e->kind != Field_Kind::Picture) return false;
  label->setPixmap(QPixmap::fromImage(*image));
  return true;
}

bool Set_Field_Item_Picture(int dialog, int field, int item, std::string_view image_file) {
  Field_Entry* e = Find_Field(dialog, field);
  // The item number is the button's id in the group, counted from 1; an unknown one gives null and
  // so false.
  QAbstractButton* b = e && e->group ? e->group->button(item) : nullptr;
  QPixmap picture;
  if (!b || !picture.load(To_Q(image_file))) return false;
  Show_Button_Picture(b, picture);
  return true;
}

bool Field_Item_Has_Picture(int dialog, int field, int item) {
  Field_Entry* e = Find_Field(dialog, field);
  QAbstractButton* b = e && e->group ? e->group->button(item) : nullptr;
  return b && !b->icon().isNull();
}

void Enable_Field(int dialog, int field, bool enabled) {
  if (Field_Entry* e = Find_Field(dialog, field)) e->widget->setEnabled(enabled);
}

bool Field_Enabled(int dialog, int field) {
  Field_Entry* e = Find_Field(dialog, field);
  // Qt counts a widget as disabled when one of its parents is, so a field in a disabled group box
  // gives false even if it was enabled itself.
  return e && e->widget->isEnabled();
}

void Enable_Field_Item(int dialog, int field, int item, bool enabled) {
  Field_Entry* e = Find_Field(dialog, field);
  if (!e) return;
  if (auto* bar = qobject_cast<QTabBar*>(e->widget.data())) {
    // A disabled tab or choice stays visible but can no longer be picked by the user.
    if (item >= 1 && item <= bar->count()) bar->setTabEnabled(item - 1, enabled);
  } else if (e->group) {
    if (QAbstractButton* b = e->group->button(item)) b->setEnabled(enabled);
  }
}

bool Field_Item_Enabled(int dialog, int field, int item) {
  Field_Entry* e = Find_Field(dialog, field);
  if (!e) return false;
  if (auto* bar = qobject_cast<QTabBar*>(e->widget.data()))
    return item >= 1 && item <= bar->count() && bar->isTabEnabled(item - 1);
  QAbstractButton* b = e->group ? e->group->button(item) : nullptr;
  return b && b->isEnabled();
}

void Show_Field(int dialog, int field, bool visible) {
  if (Field_Entry* e = Find_Field(dialog, field)) e->widget->setVisible(visible);
}

bool Field_Shown(int dialog, int field) {
  Field_Entry* e = Find_Field(dialog, field);
  // Asks whether the field itself was hidden, not whether it is on the screen. A field on a page
  // that is not in front, or in a dialog not yet shown, still counts as shown.
  return e && !e->widget->isHidden();
}

void Set_Dialog_Page(int dialog, int page) {
  Kit_Dialog* d = Find_Dialog(dialog);
  // Signals are not blocked here, unlike in the field setters: with page changes switched on, a
  // switch made by the program sends Page_Changed as well.
  if (d && d->tabs && page >= 1 && page <= d->tabs->count()) d->tabs->setCurrentIndex(page - 1);
}

int Dialog_Page(int dialog) {
  Kit_Dialog* d = Find_Dialog(dialog);
  // Counts from 1; a dialog without pages gives 0.
  return d && d->tabs ? d->tabs->currentIndex() + 1 : 0;
}

void Send_Page_Changes(int dialog, bool on) {
  if (Kit_Dialog* d = Find_Dialog(dialog)) d->page_changes = on;
}

void Enable_Dialog_Page(int dialog, int page, bool enabled) {
  Kit_Dialog* d = Find_Dialog(dialog);
  // Like the other page functions, ignores page numbers outside 1 to the number of tabs.
  if (d && d->tabs && page >= 1 && page <= d->tabs->count()) d->tabs->setTabEnabled(page - 1, enabled);
}

bool Dialog_Page_Enabled(int dialog, int page) {
  Kit_Dialog* d = Find_Dialog(dialog);
  return d && d->tabs && page >= 1 && page <= d->tabs->count() && d->tabs->isTabEnabled(page - 1);
}

void Show_Dialog_Page(int dialog, int page, bool shown) {
  Kit_Dialog* d = Find_Dialog(dialog);
  // Only the tab is hidden. The page keeps its number and its fields, so the numbers of the others
  // do not shift.
  if (d && d->tabs && page >= 1 && page <= d->tabs->count()) d->tabs->setTabVisible(page - 1, shown);
}

bool Dialog_Page_Shown(int dialog, int page) {
  Kit_Dialog* d = Find_Dialog(dialog);
  // Tells whether the tab is hidden, whether or not the dialog itself is open.
  return d && d->tabs && page >= 1 && page <= d->tabs->count() && d->tabs->isTabVisible(page - 1);
}

void Set_Dialog_Page_Text(int dialog, int page, std::string_view text) {
  Kit_Dialog* d = Find_Dialog(dialog);
  if (d && d->tabs && page >= 1 && page <= d->tabs->count())
    d->tabs->setTabText(page - 1, To_Q(text));
}

std::string Dialog_Page_Text(int dialog, int page) {
  Kit_Dialog* d = Find_Dialog(dialog);
  if (!d || !d->tabs || page < 1 || page > d->tabs->count()) return {};
  return From_Q(d->tabs->tabText(page - 1));
}

void Set_Dialog_Title(int dialog, std::string_view title) {
  if (Kit_Dialog* d = Find_Dialog(dialog)) d->setWindowTitle(To_Q(title));
}

std::string Dialog_Title(int dialog) {
  const Kit_Dialog* d = Find_Dialog(dialog);
  return d ? From_Q(d->windowTitle()) : std::string();
}

}  // namespace Window_Kit
