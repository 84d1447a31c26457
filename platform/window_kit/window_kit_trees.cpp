// Tree-view fields of dialogs: items under one another, numbered in the
// order inserted.
#include <QTreeWidget>

#include "window_kit_internal.h"

namespace Window_Kit {
namespace Internal {
namespace {

// Keeps the items of a dialog's tree field reachable by number, from 1 in the order inserted,
// wherever they sit in the tree. The dialog and field numbers are looked up as a Kit_Tree, whose
// list turns an item number into a Qt item; the number stored on the item itself leads back from
// Qt's parent and selection to the caller's numbering. Zero stands for no item, and for the top
// level when inserting. Calls that name no tree or item do nothing or give zero, false or empty
// text.
constexpr int Number_Role = Qt::UserRole;
constexpr int Data_Role = Qt::UserRole + 1;

class Kit_Tree : public QTreeWidget {
 public:
  explicit Kit_Tree(std::function<void()> changed) {
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QTreeWidget::itemSelectionChanged, this, std::move(changed));
  }
  // The widget owns the items; these pointers hold good only while the list is emptied together
  // with the widget.
  std::vector<QTreeWidgetItem*> items;  // by number - 1
  QTreeWidgetItem* Item(int number) const {
    return number >= 1 && number <= static_cast<int>(items.size()) ? items[number - 1] : nullptr;
  }
};

Kit_Tree* Find_Tree(int dialog, int field) { return dynamic_cast<Kit_Tree*>(Field_Widget(dialog, field)); }

QTreeWidgetItem* Find_Item(int dialog, int field, int item) {
  Kit_Tree* tree = Find_Tree(dialog, field);
  return tree ? tree->Item(item) : nullptr;
}

}  // namespace

QWidget* Make_Tree(std::function<void()> changed) { return new Kit_Tree(std::move(changed)); }

// Signals stay on here, so a changed selection runs the tree's callback, which Set_Tree_Selection
// holds back. A number that names no item clears the selection and still gives true; false means
// the widget is no tree.
bool Select_Tree_Item(QWidget* widget, int item) {
  auto* tree = dynamic_cast<Kit_Tree*>(widget);
  if (!tree) return false;
  QTreeWidgetItem* it = tree->Item(item);
  if (it) tree->setCurrentItem(it);
  else tree->clearSelection();
  return true;
}

}  // namespace Internal

using namespace Internal;

void Clear_Tree(int dialog, int field) {
  Kit_Tree* tree = Find_Tree(dialog, field);
  if (!tree) return;
  QSignalBlocker block(tree);
  tree->clear();
  tree->items.clear();
}

int Insert_Tree_Item(int dialog, int field, int parent, std::string_view label, int data_1, int data_2) {
  Kit_Tree* tree = Find_Tree(dialog, field);
  if (!tree || (parent != 0 && !tree->Item(parent))) return 0;
  QSignalBlocker block(tree);
  auto* item = parent == 0 ? new QTreeWidgetItem(tree) : new QTreeWidgetItem(tree->Item(parent));
  item->setText(0, To_Q(label));
  // With two items present the new one gets 3 and lands in items[2], where Item(3) finds it.
  const int number = static_cast<int>(tree->items.size()) + 1;
  item->setData(0, Number_Role, number);
  item->setData(0, Data_Role, QList<QVariant>{data_1, data_2});
  tree->items.push_back(item);
  return number;
}

int Tree_Item_Count(int dialog, int field) {
  Kit_Tree* tree = Find_Tree(dialog, field);
  return tree ? static_cast<int>(tree->items.size()) : 0;
}

int Tree_Item_Parent(int dialog, int field, int item) {
  QTreeWidgetItem* it = Find_Item(dialog, field, item);
  // A top-level item has no Qt parent and so gives 0, as an unknown item does.
  return it && it->parent() ? it->parent()->data(0, Number_Role).toInt() : 0;
}

std::string Tree_Item_Label(int dialog, int field, int item) {
  QTreeWidgetItem* it = Find_Item(dialog, field, item);
  return it ? From_Q(it->text(0)) : std::string{};
}

std::array<int, 2> Tree_Item_Data(int dialog, int field, int item) {
  QTreeWidgetItem* it = Find_Item(dialog, field, item);
  if (!it) return {0, 0};
  const QList<QVariant> d = it->data(0, Data_Role).toList();
  return {d.value(0).toInt(), d.value(1).toInt()};
}

void Set_Tree_Selection(int dialog, int field, int item) {
  Kit_Tree* tree = Find_Tree(dialog, field);
  if (!tree) return;
  QSignalBlocker block(tree);
  Select_Tree_Item(tree, item);
}

int Tree_Selection(int dialog, int field) {
  Kit_Tree* tree = Find_Tree(dialog, field);
  if (!tree) return 0;
  // Asks for the selected items, not the current one, because clearSelection leaves the current
  // item set.
  const QList<QTreeWidgetItem*> selected = tree->selectedItems();
  return selected.isEmpty() ? 0 : selected.front()->data(0, Number_Role).toInt();
}

void Set_Tree_Item_Expanded(int dialog, int field, int item, bool expanded) {
  if (QTreeWidgetItem* it = Find_Item(dialog, field, item)) it->setExpanded(expanded);
}

bool Tree_Item_Expanded(int dialog, int field, int item) {
  QTreeWidgetItem* it = Find_Item(dialog, field, item);
  return it && it->isExpanded();
}

}  // namespace Window_Kit
