#pragma once
// The shortcut bar: one pane shown at a time above a column of items, one item per pane with its
// icon and caption; choosing an item shows its pane. Each item carries its id as objectName.
#include <QWidget>
#include <vector>

class QButtonGroup;
class QStackedWidget;
class QToolButton;

class CShortcutBar final : public QWidget {
  Q_OBJECT

 public:
  // The room the shown pane has at the least.
  static constexpr int kMinClientHeight = 300;

  explicit CShortcutBar(QWidget* parent);

  // An item for the pane, below the items added before; the bar takes the pane into its stack.
  void AddItem(int id, QWidget* pane, const QString& caption, const QIcon& icon);
  void SelectItem(QWidget* pane);
  QWidget* SelectedPane() const;
  QToolButton* Item(QWidget* pane) const;

 private:
  struct Entry {
    QWidget* pane;
    QToolButton* item;
  };

  QStackedWidget* stack_;
  QWidget* items_;
  QButtonGroup* group_;
  std::vector<Entry> entries_;
};
