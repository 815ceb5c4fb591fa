/*
 * Paints the view-switch bar and passes its mouse, focus and size events to the theme, which keeps
 * the buttons' places and states. Each size or font change lays the buttons out again with the
 * current font's text widths. A mouse handler repaints only when the theme reports a change, and a
 * completed click is posted as a command to the parent widget.
 */
#include "velqor/ui/workspace/caption_bar.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include "velqor/ui/workspace/command_event.h"
#include "velqor/ui/command_ids.h"

namespace {

// The bar's colours: the switch bar, the row behind it, the borders.
const QColor kBarBackground(173, 209, 255);
const QColor kSecondBackground(227, 239, 255);
const QColor kBorder(101, 147, 201);

}  // namespace

CCaptionBar::CCaptionBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QString::number(workspace_ids::kCaptionBar));
  setMouseTracking(true);
  // Tab focus matters to MouseLeft, which keeps the pressed-inside flag while the bar has the
  // focus.
  setFocusPolicy(Qt::TabFocus);
  setFixedSize(kWidth, kHeight);
  Relayout();
}

void CCaptionBar::Relayout() {
  const QFontMetrics metrics(font());
  // Layout widens any button whose caption plus the margin outruns its set width.
  theme_.Layout(QRect(0, 0, width(), height()), [&](const QString& text) { return metrics.horizontalAdvance(text); });
}

void CCaptionBar::SelectButton(int id) {
  theme_.Select(id);
  update();
}

void CCaptionBar::SetViewName(const QString& name) {
  theme_.SetViewName(name);
  update();
}

void CCaptionBar::SetFirstButtonWidth(int width) {
  theme_.SetFirstButtonWidth(width);
  // A new width moves every later button, so layout runs again before the repaint.
  Relayout();
  update();
}

void CCaptionBar::SetButtonEnabled(int id, bool enabled) {
  if (CCaptionBarThemePart* part = theme_.Part(id)) part->SetEnabled(enabled);
  update();
}

void CCaptionBar::SetButtonVisible(int id, bool visible) {
  if (CCaptionBarThemePart* part = theme_.Part(id)) part->SetVisible(visible);
  update();
}

QRect CCaptionBar::ButtonRect(int id) {
  const CCaptionBarThemePart* part = theme_.Part(id);
  return part ? part->Rect() : QRect();
}

void CCaptionBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Relayout();
}

void CCaptionBar::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange) Relayout();
}

void CCaptionBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kSecondBackground);
  painter.fillRect(QRect(0, 0, width(), CCaptionBarTheme::kButtonHeight), kBarBackground);
  painter.setPen(kBorder);
  painter.drawLine(0, height() - 1, width() - 1, height() - 1);
  for (const CCaptionBarThemePart& part : theme_.Parts()) {
    if (!part.Visible()) continue;
    // Shrinking the box by one pixel keeps drawRect's outline inside the button's rectangle.
    const QRect box = part.Rect().adjusted(0, 0, -1, -1);
    // Pressed counts before hot; a selected button keeps its look with either.
    QColor top(236, 244, 255);
    QColor bottom(196, 221, 255);
    if (part.Has(CCaptionBarThemePart::kSelected)) {
      top = QColor(255, 255, 255);
      bottom = QColor(226, 238, 255);
    }
    // Pressed alone is not enough: a button that is pressed while the mouse is dragged off it
    // shows its plain or selected look.
    if (part.Has(CCaptionBarThemePart::kPressed) && part.Has(CCaptionBarThemePart::kPressedInside)) {
      top = QColor(255, 200, 120);
      bottom = QColor(255, 170, 80);
    } else if (part.Has(CCaptionBarThemePart::kHot)) {
      top = QColor(255, 245, 200);
      bottom = QColor(255, 222, 140);
    }
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    painter.fillRect(box, fill);
    painter.setPen(kBorder);
    painter.drawRect(box);
    QFont font = painter.font();
    font.setBold(part.Has(CCaptionBarThemePart::kSelected));
    painter.setFont(font);
    painter.setPen(part.Enabled() ? palette().color(QPalette::WindowText) : palette().color(QPalette::Disabled, QPalette::WindowText));
    painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, part.Caption());
  }
}

void CCaptionBar::mousePressEvent(QMouseEvent* event) {
  // Only the left button presses; a press outside every visible, enabled button changes nothing.
  if (event->button() == Qt::LeftButton && theme_.MousePress(event->position().toPoint())) update();
}

void CCaptionBar::mouseMoveEvent(QMouseEvent* event) {
  if (theme_.MouseMove(event->position().toPoint())) update();
}

void CCaptionBar::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  bool changed = false;
  const std::optional<int> clicked = theme_.MouseRelease(event->position().toPoint(), &changed);
  // The theme has already selected the button, so the command only tells the parent, the view
  // container, which view to show.
  if (clicked) PostCommand(parentWidget(), *clicked);
  if (changed || clicked) update();
}

void CCaptionBar::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  // Passing the focus state lets a pressed button keep its pressed-inside look while the bar has
  // the focus.
  if (theme_.MouseLeft(hasFocus())) update();
}
