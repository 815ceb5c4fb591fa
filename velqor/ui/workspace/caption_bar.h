#pragma once
// The view-switch caption bar above the goods views: three buttons (list, editor, description),
// drawn here with their hot, pressed and selected looks. A click selects the button and posts its
// id to the bar's parent, the view container.
#include <QWidget>

#include "velqor/ui/workspace/caption_bar_theme.h"

class CCaptionBar final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 272;
  static constexpr int kHeight = 28;

  explicit CCaptionBar(QWidget* parent = nullptr);

  // Only the button of that id (1004, 1005 or 1007) is selected; redrawn at once.
  void SelectButton(int id);
  // The three captions from a view name of at least two characters; redrawn at once.
  void SetViewName(const QString& name);
  void SetFirstButtonWidth(int width);
  void SetButtonEnabled(int id, bool enabled);
  void SetButtonVisible(int id, bool visible);

  CCaptionBarTheme& Theme() { return theme_; }
  // The button's rectangle in the bar (tests click there).
  QRect ButtonRect(int id);

  QSize sizeHint() const override { return QSize(kWidth, kHeight); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void Relayout();

  CCaptionBarTheme theme_;
};
