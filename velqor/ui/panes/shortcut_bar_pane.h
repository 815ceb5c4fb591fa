#pragma once
// A pane of the shortcut bar: its caption above a stack of captioned trees that fold like an
// accordion. A click released over a tree's caption folds every other unfolded tree and toggles
// that one, so all may end folded; pressing a caption and leaving it before the release does
// nothing (the caption shows pressed only while the cursor is over it).
//
// A pane builds its trees in Build (from Create, once the pane exists); the first tree is then
// the only unfolded one. Clicks on the trees come to OnTreeClick and OnTreeRightClick with the
// item under the cursor (null over empty space). User-interface thread only.
#include <QWidget>
#include <cstdint>
#include <vector>

#include "velqor/ui/panes/pane_items.h"

class CPaneTree;
class QLabel;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

// Which trees are unfolded after a click on the caption of tree `clicked`.
std::vector<bool> FoldAfterCaptionClick(std::vector<bool> unfolded, int clicked);

class CBrenquilShortcutBarPane : public QWidget {
  Q_OBJECT

 public:
  CBrenquilShortcutBarPane(const QString& caption, QWidget* parent);

  // The trees built, then only the first unfolded.
  void Create();

  QString Caption() const;
  int TreeCount() const { return static_cast<int>(sections_.size()); }
  QTreeWidget* Tree(int index) const;
  // -1 for a tree of another pane.
  int IndexOf(const QTreeWidget* tree) const;
  bool IsUnfolded(int index) const;
  QToolButton* CaptionButton(int index) const;
  // The first item of that role (and row id, unless 0) in the pane's trees, in their order; null
  // when there is none.
  QTreeWidgetItem* Item(PaneItem role, int64_t id = 0) const;

  // A click released over the caption of tree `index`.
  void OnCaptionClick(int index);
  // Tree `index` unfolded, the others folded.
  void UnfoldOnly(int index);

  virtual void OnTreeClick(QTreeWidget* tree, QTreeWidgetItem* item) = 0;
  virtual void OnTreeRightClick(QTreeWidget* tree, QTreeWidgetItem* item, const QPoint& globalPos) = 0;

 protected:
  virtual void Build() = 0;
  // A new tree below the others, id 3200 + the number of trees before it, with its caption and
  // the height it takes when unfolded.
  QTreeWidget* AddTree(const QString& caption, int height);

 private:
  struct Section {
    QToolButton* caption;
    CPaneTree* tree;
  };
  void SetUnfolded(const std::vector<bool>& unfolded);

  QLabel* caption_;
  QVBoxLayout* layout_;
  std::vector<Section> sections_;
};
