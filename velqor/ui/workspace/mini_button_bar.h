#pragma once
// The editor's button strip: "保存", "修改", "新增" and "取消", each posting its id to the strip's
// parent (the view container, which turns them into the editor's save, edit, new and cancel).
// The container's strip has "新增" first and "保存" third (CTbMiniBtnBar).
#include <QWidget>

class QToolButton;

class CMiniBtnBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 28;

  explicit CMiniBtnBar(QWidget* parent = nullptr) : CMiniBtnBar(false, parent) {}

  QToolButton* Button(int id) const;

 protected:
  // With `newFirst` the places of "保存" and "新增" are exchanged.
  CMiniBtnBar(bool newFirst, QWidget* parent);
};

class CTbMiniBtnBar final : public CMiniBtnBar {
  Q_OBJECT

 public:
  explicit CTbMiniBtnBar(QWidget* parent = nullptr) : CMiniBtnBar(true, parent) {}
};
