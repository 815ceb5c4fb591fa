#pragma once
// One tree of a pane: buttons and lines at the root, no header, a height it asks for when it is
// unfolded. It reports a click of the left or right button with the item under the cursor (null
// over empty space), as the pane acts on the item that was hit, not on the selection.
#include <QTreeWidget>

class CPaneTree final : public QTreeWidget {
  Q_OBJECT

 public:
  CPaneTree(int height, QWidget* parent);

  int PreferredHeight() const { return height_; }
  QSize sizeHint() const override;

 Q_SIGNALS:
  void leftClicked(QTreeWidgetItem* item);
  void rightClicked(QTreeWidgetItem* item, const QPoint& globalPos);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  const int height_;
};
