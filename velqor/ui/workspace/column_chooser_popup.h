#pragma once
// The column chooser as the seller sees it: a popup with "恢复默认列" above a checkable list of the
// columns. It stays open through any number of choices, reporting each one, until the seller
// closes it (a click outside, Esc); Exec waits for that, so the caller saves once afterwards.
#include <QFrame>
#include <vector>

#include "velqor/ui/workspace/column_chooser.h"

class QListView;
class QStandardItemModel;
class QToolButton;

class CColumnChooserPopup : public QFrame {
  Q_OBJECT

 public:
  explicit CColumnChooserPopup(QWidget* parent);

  // The entries shown, each checked as given. A choice does not flip a check by itself: the owner
  // sets the entries again from the columns the choice left.
  void SetEntries(const std::vector<CGoodsColumnChooser::Entry>& entries);
  std::vector<CGoodsColumnChooser::Entry> Entries() const;
  // Shows the popup with its top-left corner at the screen point (moved left or up as far as it
  // must to stay on the screen) and returns once it closed.
  void Exec(const QPoint& at);

  QListView* List() const { return list_; }
  QToolButton* RestoreButton() const { return restore_; }

 signals:
  // A column's entry (its field id) or "恢复默认列" (its command id) was chosen.
  void chosen(int id);
  void hidden();

 protected:
  void hideEvent(QHideEvent* event) override;

 private:
  QToolButton* restore_;
  QListView* list_;
  QStandardItemModel* model_;
};
