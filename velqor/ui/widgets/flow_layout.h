#pragma once
// A layout that places its widgets in a row and wraps them onto further rows when the row is too
// narrow, so that a strip of buttons never cuts a button's text in a narrow window. Hidden widgets
// take no place.
#include <QLayout>
#include <vector>

class CFlowLayout final : public QLayout {
 public:
  explicit CFlowLayout(int spacing = 6);
  ~CFlowLayout() override;

  void addItem(QLayoutItem* item) override;
  int count() const override { return int(items_.size()); }
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;

  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  // One row of every item.
  QSize sizeHint() const override;
  // The widest item.
  QSize minimumSize() const override;
  void setGeometry(const QRect& rect) override;

 private:
  // Lays the items out in `rect` (placing them when `place`); the height the rows take.
  int Arrange(const QRect& rect, bool place) const;

  std::vector<QLayoutItem*> items_;
  int spacing_;
};
