#pragma once
// The description strip above the description page: "保存", "高级可视化" and "描述图链处理", each
// posting its id to the strip's parent (the view container).
#include <QWidget>

class CMiniDescBar final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 28;

  explicit CMiniDescBar(QWidget* parent = nullptr);
};
