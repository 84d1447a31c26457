// Grid fields of dialogs: tables of typed columns, read and written by
// cell.
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <algorithm>
#include <cmath>
#include <utility>

#include "window_kit_internal.h"

namespace Window_Kit {
namespace Internal {
namespace {

// What a real cell shows for a value, in its column's form.
std::string Cell_Number_Text(const Grid_Column& c, double value, bool single) {
  // A positive `significant` wins over `decimals`: with significant 4 and decimals 2 the cell
  // shows the general form with 4 digits and the 2 is not looked at.
  return c.significant > 0 ? General_Number_Text(value, c.significant, single)
                           : Number_Text(value, c.decimals, single);
}

// Number cells take only what may become a number while it is typed.
class Cell_Editor_Delegate : public QStyledItemDelegate {
 public:
  Cell_Editor_Delegate(const std::vector<Grid_Column>& columns, QObject* parent)
      : QStyledItemDelegate(parent), columns_(columns) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    // The base class picks the editor; only a line edit gets a validator, and another editor, or
    // none, is handed back as it came.
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    auto* edit = qobject_cast<QLineEdit*>(editor);
    const auto c = static_cast<std::size_t>(index.column());
    if (!edit || c >= columns_.size()) return editor;
    // Each part of both patterns may be absent, so "-" or "1e" matches whole and can be left in
    // the cell. Code that reads a cell must therefore expect text that is no number.
    if (columns_[c].kind == Cell_Kind::Integer) {
      edit->setValidator(
          new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[+-]?\\d*")), edit));
    } else if (columns_[c].kind == Cell_Kind::Real) {
      edit->setValidator(new QRegularExpressionValidator(
          QRegularExpression(QStringLiteral("[+-]?\\d*\\.?\\d*([eEdD][+-]?\\d*)?")), edit));
    }
    return editor;
  }

 private:
  // This refers to the grid's own vector and is no copy. Set_Columns changes that vector in place,
  // so an editor opened afterwards follows the new kinds.
  const std::vector<Grid_Column>& columns_;
};

// Columns and rows count from 0 inside the grid and from 1 in `changed_` and in the kit's
// functions. Those functions block signals while they write a cell, so `changed_` reports the
// user's edits and not the program's.
class Kit_Grid : public QTableWidget {
 public:
  Kit_Grid(const Field& field, std::function<void(int, int)> changed)
      : columns_(field.columns), changed_(std::move(changed)) {
    setColumnCount(static_cast<int>(columns_.size()));
    // The column count has to be set first: header labels are given only to columns that exist.
    Title_Columns();
    setItemDelegate(new Cell_Editor_Delegate(columns_, this));
    Set_Rows(std::max(0, field.lines));
    // A field of 0 lines starts with no rows but still asks for the height of one.
    shown_rows_ = std::max(1, field.lines);
    // The range is enforced before the report, so a handler that reads the cell back gets the
    // bounded number. With a range of 1 to 10, a typed 25 is already 10 when `changed_` runs.
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
      Keep_In_Range(item);
      changed_(item->row() + 1, item->column() + 1);
    });
  }

  // Takes a column counted from 1; hidden columns count too. The pointer holds only until
  // Set_Columns replaces the definitions.
  const Grid_Column* Column(int column) const {
    if (column < 1 || column > static_cast<int>(columns_.size())) return nullptr;
    return &columns_[static_cast<std::size_t>(column - 1)];
  }

  // A number typed beyond its column's range becomes the nearer bound, as
  // a spinner field keeps to its range.
  void Keep_In_Range(QTableWidgetItem* item) {
    const Grid_Column* c = Column(item->column() + 1);
    if (!c || (c->kind != Cell_Kind::Integer && c->kind != Cell_Kind::Real)) return;
    const bool integer = c->kind == Cell_Kind::Integer;
    const std::optional<double> v = Parse_Number(item->text(), integer);
    // Text that does not parse is left as typed; only a number outside the bounds is rewritten.
    // The clamp below needs a minimum that is not above the maximum.
    if (!v || (*v >= c->minimum && *v <= c->maximum)) return;
    const double bound = std::clamp(*v, c->minimum, c->maximum);
    // Without the block setText would emit itemChanged again and the one edit would be reported
    // twice.
    QSignalBlocker block(this);
    item->setText(integer ? QString::number(std::llround(bound))
                          : To_Q(Cell_Number_Text(*c, bound, false)));
  }

  // A grid of few lines asks for the height of those lines (with its
  // header and a scroll bar), not for the scroll area's general height.
  QSize sizeHint() const override {
    QSize hint = QTableWidget::sizeHint();
    const int rows = verticalHeader()->defaultSectionSize() * shown_rows_;
    const int height = rows + horizontalHeader()->sizeHint().height() +
                       horizontalScrollBar()->sizeHint().height() + 2 * frameWidth();
    // With rows of 30 pixels, 3 lines, a header of 25, a scroll bar of 15 and a frame of 1, the
    // height is 90 + 25 + 15 + 2 = 132. A grid of many lines keeps the general height and scrolls.
    hint.setHeight(std::min(hint.height(), height));
    return hint;
  }

  // New rows get one cell of their column's kind in each column; rows are
  // added and removed at the end only, so a choice cell keeps its row.
  void Set_Rows(int rows) {
    QSignalBlocker block(this);
    const int old = rowCount();
    setRowCount(rows);
    // When rows are taken away this loop does not run, and the table deletes the cells cut off.
    // The column count includes hidden columns, so their cells exist when they are shown again.
    for (int r = old; r < rows; ++r)
      for (int c = 0; c < columnCount(); ++c) Make_Cell(r, c);
  }

  // New columns, all shown: a column of the kind it had (a choice column
  // with the same items) keeps its cells, the others get empty ones.
  void Set_Columns(const std::vector<Grid_Column>& columns) {
    QSignalBlocker block(this);
    // The old definitions are kept aside because `kept` compares them with the new ones already in
    // `columns_`.
    const std::vector<Grid_Column> old = std::exchange(columns_, columns);
    const auto kept = [&](std::size_t c) {
      return c < old.size() && old[c].kind == columns_[c].kind &&
             (columns_[c].kind != Cell_Kind::Choice || old[c].items == columns_[c].items);
    };
    setColumnCount(static_cast<int>(columns_.size()));
    for (int c = 0; c < columnCount(); ++c) {
      setColumnHidden(c, false);
      if (kept(static_cast<std::size_t>(c))) continue;
      for (int r = 0; r < rowCount(); ++r) {
        // A combo box left from a choice column would go on covering the cell, and Set_Cell_Text
        // and Cell_Text would still use it before the item.
        removeCellWidget(r, c);
        Make_Cell(r, c);
      }
    }
    Title_Columns();
  }

 private:
  // Also run by Set_Columns, so titles replace labels given by Set_Grid_Column_Label. A width of 0
  // or less leaves the column as wide as it is.
  void Title_Columns() {
    QStringList titles;
    for (const auto& c : columns_) titles << To_Q(c.title);
    setHorizontalHeaderLabels(titles);
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      if (columns_[c].width > 0) setColumnWidth(static_cast<int>(c), columns_[c].width);
    }
  }

  // An empty cell of its column's kind.
  void Make_Cell(int r, int c) {
    const Grid_Column& column = columns_[static_cast<std::size_t>(c)];
    auto* item = new QTableWidgetItem;
    if (column.kind == Cell_Kind::Check_Box) {
      // The editable flag is left out, so a check box cell opens no text editor.
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
      item->setCheckState(Qt::Unchecked);
    }
    if (!column.enabled) item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
    setItem(r, c, item);
    // A choice cell has both an item and a combo box over it: the item carries the enabled flag
    // and the colours, the combo box the value.
    if (column.kind == Cell_Kind::Choice) {
      auto* combo = new QComboBox;
      for (const auto& choice : column.items) combo->addItem(To_Q(choice));
      // A combo box selects its first entry as it is filled; -1 makes the cell start with nothing
      // chosen. This comes before the connection, so it is not reported.
      combo->setCurrentIndex(-1);
      combo->setEnabled(column.enabled);
      // The row and column are fixed here for the life of the combo box, which is why rows may not
      // be inserted or moved above it.
      connect(combo, &QComboBox::currentIndexChanged, this, [this, r, c] { changed_(r + 1, c + 1); });
      setCellWidget(r, c, combo);
    }
  }

  std::vector<Grid_Column> columns_;
  std::function<void(int, int)> changed_;
  // Set once from the field's lines; later calls of Set_Rows do not change the height asked for.
  int shown_rows_ = 1;
};

// Null when the field is missing or is no grid, and the functions below then do nothing or return
// an empty value.
Kit_Grid* Find_Grid(int dialog, int field) {
  return dynamic_cast<Kit_Grid*>(Field_Widget(dialog, field));
}

// Row and column count from 1; the table returns null for a position it does not have, such as row
// 0.
QTableWidgetItem* Cell(int dialog, int field, int row, int column) {
  Kit_Grid* grid = Find_Grid(dialog, field);
  return grid ? grid->item(row - 1, column - 1) : nullptr;
}

QComboBox* Choice_Cell(int dialog, int field, int row, int column) {
  Kit_Grid* grid = Find_Grid(dialog, field);
  return grid ? qobject_cast<QComboBox*>(grid->cellWidget(row - 1, column - 1)) : nullptr;
}

// Unblocked, the write would run Keep_In_Range and `changed_` as if the user had typed. A number
// set by the program is therefore neither bounded nor reported. The model's own signals still
// pass, so the view repaints.
void Set_Cell_Quietly(QTableWidgetItem* item, const QString& text) {
  QSignalBlocker block(item->tableWidget());
  item->setText(text);
}

void Set_Real_Cell(int dialog, int field, int row, int column, double value, bool single) {
  QTableWidgetItem* item = Cell(dialog, field, row, column);
  if (!item) return;
  // The column is sure to exist here, since a cell was found in it and the table has one column
  // for each definition.
  const Grid_Column* c = Find_Grid(dialog, field)->Column(column);
  Set_Cell_Quietly(item, To_Q(Cell_Number_Text(*c, value, single)));
}

}  // namespace

QWidget* Make_Grid(const Field& field, std::function<void(int, int)> changed) {
  return new Kit_Grid(field, std::move(changed));
}

}  // namespace Internal

using namespace Internal;

// Rows cut off lose their contents: going from 5 to 3 and back to 5 gives two empty rows.
void Set_Grid_Rows(int dialog, int field, int rows) {
  if (Kit_Grid* grid = Find_Grid(dialog, field)) grid->Set_Rows(std::max(0, rows));
}

int Grid_Rows(int dialog, int field) {
  Kit_Grid* grid = Find_Grid(dialog, field);
  return grid ? grid->rowCount() : 0;
}

// Columns are hidden, not removed, so their cells keep their contents and can still be read and
// written. A number above the column count shows them all.
void Set_Grid_Columns(int dialog, int field, int columns) {
  Kit_Grid* grid = Find_Grid(dialog, field);
  if (!grid) return;
  for (int c = 0; c < grid->columnCount(); ++c) grid->setColumnHidden(c, c >= columns);
}

void Redefine_Grid_Columns(int dialog, int field, const std::vector<Grid_Column>& columns) {
  if (Kit_Grid* grid = Find_Grid(dialog, field)) grid->Set_Columns(columns);
}

// Counts the shown columns up to the first hidden one, which matches Set_Grid_Columns because that
// hides from the end: 5 columns cut to 3 give 3.
int Grid_Columns(int dialog, int field) {
  Kit_Grid* grid = Find_Grid(dialog, field);
  if (!grid) return 0;
  int shown = 0;
  while (shown < grid->columnCount() && !grid->isColumnHidden(shown)) ++shown;
  return shown;
}

void Set_Grid_Row_Label(int dialog, int field, int row, std::string_view label) {
  Kit_Grid* grid = Find_Grid(dialog, field);
  // The table takes over a header item only for a row it has, so the range is checked before one
  // is made.
  if (!grid || row < 1 || row > grid->rowCount()) return;
  grid->setVerticalHeaderItem(row - 1, new QTableWidgetItem(To_Q(label)));
}

std::string Grid_Row_Label(int dialog, int field, int row) {
  Kit_Grid* grid = Find_Grid(dialog, field);
  if (!grid || row < 1 || row > grid->rowCount()) return {};
  const QTableWidgetItem* item = grid->verticalHeaderItem(row - 1);
  // A row never given a label has no header item; the number Qt draws there is not returned.
  return item ? From_Q(item->text()) : std::string{};
}

void Set_Grid_Column_Label(int dialog, int field, int column, std::string_view label) {
  Kit_Grid* grid = Find_Grid(dialog, field);
  if (!grid || !grid->Column(column)) return;
  grid->setHorizontalHeaderItem(column - 1, new QTableWidgetItem(To_Q(label)));
}

std::string Grid_Column_Label(int dialog, int field, int column) {
  Kit_Grid* grid = Find_Grid(dialog, field);
  if (!grid || !grid->Column(column)) return {};
  const QTableWidgetItem* item = grid->horizontalHeaderItem(column - 1);
  return item ? From_Q(item->text()) : std::string{};
}

void Set_Cell_Text(int dialog, int field, int row, int column, std::string_view text) {
  if (QComboBox* combo = Choice_Cell(dialog, field, row, column)) {
    QSignalBlocker block(combo);
    // Text that matches no entry exactly gives -1, which clears the choice.
    combo->setCurrentIndex(combo->findText(To_Q(text)));
  } else if (QTableWidgetItem* item = Cell(dialog, field, row, column)) {
    Set_Cell_Quietly(item, To_Q(text));
  }
}

std::string Cell_Text(int dialog, int field, int row, int column) {
  if (QComboBox* combo = Choice_Cell(dialog, field, row, column)) {
    return From_Q(combo->currentText());
  }
  QTableWidgetItem* item = Cell(dialog, field, row, column);
  return item ? From_Q(item->text()) : std::string{};
}

void Set_Cell_Integer(int dialog, int field, int row, int column, long long value) {
  if (QTableWidgetItem* item = Cell(dialog, field, row, column)) {
    Set_Cell_Quietly(item, QString::number(value));
  }
}

std::optional<long long> Cell_Integer(int dialog, int field, int row, int column) {
  QTableWidgetItem* item = Cell(dialog, field, row, column);
  if (!item) return std::nullopt;
  std::optional<double> v = Parse_Number(item->text(), true);
  if (!v) return std::nullopt;
  // The number passes through a double, which holds every integer up to 2^53 exactly.
  return std::llround(*v);
}

void Set_Cell_Real(int dialog, int field, int row, int column, float value) {
  // As a double, 0.1f is 0.100000001490116; `true` lets a column with no fixed digits show the
  // shortest text that reads back as the same float, 0.1.
  Set_Real_Cell(dialog, field, row, column, static_cast<double>(value), true);
}

void Set_Cell_Real(int dialog, int field, int row, int column, double value) {
  Set_Real_Cell(dialog, field, row, column, value, false);
}

std::optional<double> Cell_Real(int dialog, int field, int row, int column) {
  QTableWidgetItem* item = Cell(dialog, field, row, column);
  return item ? Parse_Number(item->text(), false) : std::nullopt;
}

void Set_Cell_Checked(int dialog, int field, int row, int column, bool checked) {
  if (QTableWidgetItem* item = Cell(dialog, field, row, column)) {
    QSignalBlocker block(item->tableWidget());
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  }
}

bool Cell_Checked(int dialog, int field, int row, int column) {
  QTableWidgetItem* item = Cell(dialog, field, row, column);
  return item && (item->flags() & Qt::ItemIsUserCheckable) && item->checkState() == Qt::Checked;
}

void Set_Cell_Choice(int dialog, int field, int row, int column, int choice) {
  if (QComboBox* combo = Choice_Cell(dialog, field, row, column)) {
    QSignalBlocker block(combo);
    // With 3 entries, choice 2 selects index 1, while 0 or 4 clears the choice.
    combo->setCurrentIndex(choice >= 1 && choice <= combo->count() ? choice - 1 : -1);
  }
}

int Cell_Choice(int dialog, int field, int row, int column) {
  QComboBox* combo = Choice_Cell(dialog, field, row, column);
  // Nothing chosen is index -1 and so reads as 0, the same as a cell without a combo box.
  return combo ? combo->currentIndex() + 1 : 0;
}

void Enable_Cell(int dialog, int field, int row, int column, bool enabled) {
  QTableWidgetItem* item = Cell(dialog, field, row, column);
  if (!item) return;
  // A change of flags or colour also counts as a change of the item, so it is blocked like a
  // change of text.
  QSignalBlocker block(item->tableWidget());
  item->setFlags(enabled ? item->flags() | Qt::ItemIsEnabled : item->flags() & ~Qt::ItemIsEnabled);
  // Cell_Enabled reads only the item's flag, so the combo box must be switched along with it.
  if (QComboBox* combo = Choice_Cell(dialog, field, row, column)) combo->setEnabled(enabled);
}

bool Cell_Enabled(int dialog, int field, int row, int column) {
  QTableWidgetItem* item = Cell(dialog, field, row, column);
  return item && (item->flags() & Qt::ItemIsEnabled);
}

void Set_Cell_Colour(int dialog, int field, int row, int column, Colour background) {
  if (QTableWidgetItem* item = Cell(dialog, field, row, column)) {
    QSignalBlocker block(item->tableWidget());
    item->setBackground(To_Q_Colour(background));
  }
}

}  // namespace Window_Kit

namespace Window_Kit {

void Set_Cell_Text_Colour(int dialog, int field, int row, int column, Colour text) {
  if (QTableWidgetItem* item = Cell(dialog, field, row, column)) {
    QSignalBlocker block(item->tableWidget());
    item->setForeground(To_Q_Colour(text));
  }
}

Colour Cell_Text_Colour(int dialog, int field, int row, int column) {
  if (QTableWidgetItem* item = Cell(dialog, field, row, column)) {
    // A cell whose text colour was never set has a default brush, which reads as black whatever
    // the palette draws.
    const QColor c = item->foreground().color();
    return {c.red(), c.green(), c.blue()};
  }
  return {};
}

}  // namespace Window_Kit
