/*
 * Draws a check box's undetermined state as an empty box crossed by a short dash, and hands every
 * other element and state to the proxied style unchanged. The empty box is not drawn here: the
 * base style draws it from a copy of the option set to off, and the dash is then painted over it
 * in the text colour.
 */
#include "velqor/ui/widgets/unchanged_tick_style.h"

#include <QPainter>
#include <QStyleOption>

// Parenting only ties the style's lifetime to the owner; with no base style given, QProxyStyle
// draws with the application's style.
CUnchangedTickStyle::CUnchangedTickStyle(QObject* owner) { setParent(owner); }

void CUnchangedTickStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                        const QWidget* widget) const {
  if (element != PE_IndicatorCheckBox || !(option->state & State_NoChange)) {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    return;
  }
  // The empty box (the style draws it from a button's option), then the dash across its middle half.
  const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
  if (!button) {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    return;
  }
  QStyleOptionButton empty(*button);
  // Clearing NoChange and setting Off makes the base style draw an unticked box.
  empty.state = (empty.state & ~State_NoChange) | State_Off;
  QProxyStyle::drawPrimitive(element, &empty, painter, widget);
  const QRect box = option->rect;
  const QPalette::ColorGroup group = option->state & State_Enabled ? QPalette::Active : QPalette::Disabled;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->setPen(QPen(option->palette.color(group, QPalette::Text), 2));
  const int y = box.center().y();
  // The dash spans the middle half of the box: a 16-pixel box at x 0 gives 0 + 4 + 1 = 5 on the
  // left and 15 - 4 = 11 on the right.
  painter->drawLine(box.left() + box.width() / 4 + 1, y, box.right() - box.width() / 4, y);
  painter->restore();
}
